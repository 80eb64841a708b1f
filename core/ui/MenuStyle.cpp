/*
 * Paints the items of popup menus and menu bars itself and leaves every other control to the base
 * proxy style. drawControl chooses the painting method by element, and both methods take their
 * tints from MenuColors, fed with the palette's highlight and the depth of the screen the widget
 * is on. The colour helpers are plain functions without state, and ApplyMenuStyle hands the one
 * shared style object to menus.
 */
#include "MenuStyle.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QWidget>

// The divisor is numerator / denominator, so 3 and 2 mean 1.5: a channel of 100 becomes 100 + 155
// * 2 / 3 = 203. The numerator must not be zero, and a denominator above it would push channels
// past 255. The result is opaque, whatever the alpha of the colour passed in.
QColor TintColor(const QColor &color, int numerator, int denominator) {
  // Trunc((255 - c) / (n / d)) = (255 - c) * d / n in integers.
  const auto tint = [&](int c) { return c + (255 - c) * denominator / numerator; };
  return QColor(tint(color.red()), tint(color.green()), tint(color.blue()));
}

TMenuColors MenuColors(const QColor &highlight, int bitsPerPixel) {
  if (bitsPerPixel < 16)
    return {highlight, highlight, highlight, Qt::white};
  // A larger divisor stays closer to the highlight. A channel of 0 becomes 127 with 2/1, 204 with
  // 5/4 and 170 with 3/2.
  return {TintColor(highlight, 2, 1), TintColor(highlight, 5, 4), TintColor(highlight, 3, 2), Qt::black};
}

int ScreenDepth(const QWidget *widget) {
  QScreen *screen = widget ? widget->screen() : nullptr;
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  // Without any screen 32 is assumed, which makes MenuColors choose the tints.
  return screen ? screen->depth() : 32;
}

int ColorDepthClass(int bitsPerPixel) {
  switch (bitsPerPixel) {
  case 1: return 0;
  case 4: return 1;
  case 15: return 3;
  case 16: return 4;
  case 24:
  case 32: return 5;
  // Depths not listed, 8 for example, land in class 2, which LightenColor leaves unchanged.
  default: return 2;
  }
}

QColor LightenColor(const QColor &color, int colorDepthClass) {
  if (colorDepthClass != 4 && colorDepthClass != 5)
    return color;
  return TintColor(color, 3, 2);
}

TMenuStyle::TMenuStyle() : QProxyStyle() {}

void TMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const {
  // The cast gives null for an option of another type, so such a call goes to the base style even
  // for the two menu elements.
  const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
  if (item && element == CE_MenuItem)
    drawMenuItem(*item, painter, widget);
  else if (item && element == CE_MenuBarItem)
    drawMenuBarItem(*item, painter, widget);
  else
    QProxyStyle::drawControl(element, option, painter, widget);
}

namespace {

// Caption and shortcut of an item as the menu hands them over ("&Save\tCtrl+S").
std::pair<QString, QString> captionAndShortcut(const QStyleOptionMenuItem &item) {
  // Only the first tab splits the text; without one the shortcut is empty and drawMenuItem draws
  // none.
  const qsizetype tab = item.text.indexOf(QLatin1Char('\t'));
  if (tab < 0)
    return {item.text, {}};
  return {item.text.left(tab), item.text.mid(tab + 1)};
}

void frame(QPainter *painter, const QRect &rect, const QColor &color) {
  painter->setPen(color);
  painter->setBrush(Qt::NoBrush);
  // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, so it is
  // shrunk to keep the frame within the item.
  painter->drawRect(rect.adjusted(0, 0, -1, -1));
}

} // namespace

void TMenuStyle::drawMenuItem(const QStyleOptionMenuItem &item, QPainter *painter, const QWidget *widget) const {
  const QRect r = item.rect;
  const bool rightToLeft = item.direction == Qt::RightToLeft;
  // QRect::right() is the last pixel inside, hence the + 1: an item over pixels 0 to 99 gets its
  // column at 80 to 99.
  const QRect glyph = rightToLeft ? QRect(r.right() - GlyphWidth + 1, r.top(), GlyphWidth, r.height())
                                  : QRect(r.left(), r.top(), GlyphWidth, r.height());
  const QRect textArea = rightToLeft ? r.adjusted(0, 0, -GlyphWidth, 0) : r.adjusted(GlyphWidth, 0, 0, 0);
  const QColor highlight = item.palette.color(QPalette::Highlight);
  const TMenuColors colors = MenuColors(highlight, ScreenDepth(widget));
  const bool enabled = item.state & State_Enabled;
  const bool selected = (item.state & State_Selected) && item.menuItemType != QStyleOptionMenuItem::Separator;

  painter->save();
  painter->fillRect(textArea, Qt::white);
  painter->fillRect(glyph, item.palette.color(QPalette::Window));
  QColor textColor = enabled ? QColor(Qt::black) : QColor(Qt::gray);
  // Has to follow the two ground fills, as it covers both areas, and precede the check mark and
  // text. A disabled item is framed too but keeps its grey text.
  if (selected) {
    painter->fillRect(r, colors.Tint15);
    frame(painter, r, highlight);
    if (enabled)
      textColor = colors.SelectedText;
  }
  if (item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked) {
    painter->fillRect(glyph, selected ? colors.Tint2 : colors.Tint125);
    frame(painter, glyph, highlight);
    // An item with an icon shows its checked state by the tinted, framed column alone, since the
    // icon takes the mark's place.
    if (item.icon.isNull()) {
      QStyleOption check(item);
      check.rect = QRect(0, 0, 12, 12);
      check.rect.moveCenter(glyph.center());
      check.state = State_On | State_Enabled;
      check.palette.setColor(QPalette::Text, item.palette.color(QPalette::ButtonText));
      check.palette.setColor(QPalette::WindowText, item.palette.color(QPalette::ButtonText));
      proxy()->drawPrimitive(PE_IndicatorMenuCheckMark, &check, painter, widget);
    }
  }
  if (!item.icon.isNull())
    item.icon.paint(painter, QRect(glyph.topLeft() + QPoint(2, 1), QSize(16, 16)),
                    Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);

  if (item.menuItemType == QStyleOptionMenuItem::Separator) {
    const int y = r.top() + r.height() / 2;
    painter->setPen(SeparatorColor);
    painter->drawLine(r.left() + 10, y, r.right() - 2, y);
    painter->restore();
    // Separators leave before any text is drawn, so they need a restore of their own to match the
    // save above.
    return;
  }
  const bool isDefault = item.menuItemType == QStyleOptionMenuItem::DefaultItem;
  QFont font = item.font;
  font.setFamily(QStringLiteral("Tahoma"));
  font.setBold(isDefault);
  painter->setFont(font);
  painter->setPen(textColor);
  const auto [caption, shortcut] = captionAndShortcut(item);
  const QRect textRect = textArea.adjusted(0, 2, 0, 0);
  const int flags = Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine;
  painter->drawText(textRect, flags | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft), QLatin1Char(' ') + caption);
  // Caption and shortcut share one rectangle and are aligned to opposite sides. The default item
  // goes without its shortcut.
  if (!isDefault && !shortcut.isEmpty())
    painter->drawText(textRect, flags | (rightToLeft ? Qt::AlignLeft : Qt::AlignRight), shortcut + QLatin1Char(' '));
  painter->restore();
}

void TMenuStyle::drawMenuBarItem(const QStyleOptionMenuItem &item, QPainter *painter, const QWidget *widget) const {
  const QRect r = item.rect;
  const QColor highlight = item.palette.color(QPalette::Highlight);
  const TMenuColors colors = MenuColors(highlight, ScreenDepth(widget));
  const bool enabled = item.state & State_Enabled;
  // Unlike in drawMenuItem, a disabled item gets no highlight at all here.
  const bool selected = item.state & (State_Selected | State_Sunken) && item.state & State_Enabled;

  painter->save();
  painter->fillRect(r, item.palette.color(QPalette::Window));
  QColor textColor = enabled ? QColor(Qt::black) : QColor(Qt::gray);
  if (selected) {
    painter->fillRect(r, colors.Tint15);
    frame(painter, r, highlight);
    textColor = colors.SelectedText;
  }
  painter->setPen(textColor);
  QFont font = item.font;
  font.setFamily(QStringLiteral("Tahoma"));
  painter->setFont(font);
  painter->drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, item.text);
  painter->restore();
}

TMenuStyle *MenuStyle() {
  // The application deletes the style as its child; the QPointer then turns null, so a later call
  // builds a new one instead of returning a dangling pointer.
  static QPointer<TMenuStyle> style;
  if (!style) {
    style = new TMenuStyle;
    style->setParent(qApp);
  }
  return style;
}

void ApplyMenuStyle(QWidget *menuOrMenuBar) {
  // QWidget::setStyle takes no ownership, which is why one object can serve many menus.
  if (menuOrMenuBar && menuOrMenuBar->style() != MenuStyle())
    menuOrMenuBar->setStyle(MenuStyle());
}
