/*
 * Converts between colour integers, colour texts and QColor. Fixed names and numbers in a text are
 * first reduced to the integer form and go through StoredColour, so the byte order is decoded in
 * one place; desktop names bypass it and take their colour from the palette. What cannot be read
 * gives an invalid QColor instead of an error.
 */
#include "StoredColour.h"

#include <QApplication>
#include <QHash>
#include <QPalette>

QColor StoredColour(const QVariant &value) {
  if (value.isNull() || !value.isValid())
    return {};
  bool ok = false;
  const qint64 c = value.toLongLong(&ok);
  if (!ok || c < 0)
    return {};
  // Red comes from the lowest byte: 33023 is 0x0080FF, which gives red 255, green 128 and blue 0.
  // Bits above the lowest 24 are ignored.
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int StoredColourValue(const QColor &colour) {
  if (!colour.isValid())
    return 0;
  return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

namespace {
// The fixed colours of the classic set, as 0x00BBGGRR.
const QHash<QString, int> &fixedColourNames() {
  // The keys are in lower case because the caller lowers the name before the lookup; a key with a
  // capital would not be found.
  static const QHash<QString, int> names{
      {QStringLiteral("clblack"), 0x000000},     {QStringLiteral("clmaroon"), 0x000080},
      {QStringLiteral("clgreen"), 0x008000},     {QStringLiteral("clolive"), 0x008080},
      {QStringLiteral("clnavy"), 0x800000},      {QStringLiteral("clpurple"), 0x800080},
      {QStringLiteral("clteal"), 0x808000},      {QStringLiteral("clgray"), 0x808080},
      {QStringLiteral("clsilver"), 0xC0C0C0},    {QStringLiteral("clred"), 0x0000FF},
      {QStringLiteral("cllime"), 0x00FF00},      {QStringLiteral("clyellow"), 0x00FFFF},
      {QStringLiteral("clblue"), 0xFF0000},      {QStringLiteral("clfuchsia"), 0xFF00FF},
      {QStringLiteral("claqua"), 0xFFFF00},      {QStringLiteral("clwhite"), 0xFFFFFF},
      {QStringLiteral("clmoneygreen"), 0xC0DCC0}, {QStringLiteral("clskyblue"), 0xF0CAA6},
      {QStringLiteral("clcream"), 0xF0FBFF},     {QStringLiteral("clmedgray"), 0xA4A0A0},
      {QStringLiteral("clltgray"), 0xC0C0C0},    {QStringLiteral("cldkgray"), 0x808080}};
  return names;
}

// The desktop's colours of the set, from the application's palette.
QColor desktopColour(const QString &lowerName) {
  static const QHash<QString, QPalette::ColorRole> roles{
      {QStringLiteral("clbtnface"), QPalette::Button},       {QStringLiteral("clwindow"), QPalette::Base},
      {QStringLiteral("clwindowtext"), QPalette::Text},      {QStringLiteral("clbtntext"), QPalette::ButtonText},
      {QStringLiteral("clhighlight"), QPalette::Highlight},
      {QStringLiteral("clhighlighttext"), QPalette::HighlightedText},
      {QStringLiteral("clinfobk"), QPalette::ToolTipBase},   {QStringLiteral("clinfotext"), QPalette::ToolTipText},
      {QStringLiteral("clbtnshadow"), QPalette::Dark},       {QStringLiteral("clbtnhighlight"), QPalette::Light}};
  const auto role = roles.constFind(lowerName);
  if (role == roles.constEnd())
    return {};
  // The palette is read at each call, so a changed one takes effect at once; only the table of
  // roles is static.
  return QApplication::palette().color(*role);
}
} // namespace

QColor StoredColourText(const QString &text) {
  const QString t = text.trimmed();
  if (t.isEmpty())
    return {};
  if (t.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) {
    const QString lower = t.toLower();
    const auto fixed = fixedColourNames().constFind(lower);
    if (fixed != fixedColourNames().constEnd())
      return StoredColour(*fixed);
    // A text that begins with "cl" is not tried as a number: a name in neither table ends here as
    // an invalid colour.
    return desktopColour(lower);
  }
  bool ok = false;
  // "$0000FF" and "255" both give 255, pure red; a lone "$" leaves nothing to convert and is
  // refused.
  const qint64 value = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
  if (!ok || value < 0 || value > 0xFFFFFF)
    return {};
  return StoredColour(value);
}
