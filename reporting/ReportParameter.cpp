/*
 * Parses a parameter string into lines "@Name=Value" and reads typed values from them. The
 * constructor splits the text and hands each item to Add, which keeps the lines in order and an
 * index from the upper-cased name to its first line. The typed getters all rest on Value, which
 * returns the raw text, and most go through GetString, which takes off the double quotes. The
 * static functions write values in the form the getters read, so both sides have to change
 * together.
 */
#include "ReportParameter.h"

#include "Exceptions.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// Splits at commas outside quotes. A double or single quote opens a quoted
// stretch that the same quote closes; leading blanks and line breaks are
// skipped and a line break also ends an item.
QStringList splitItems(const QString &text) {
  QStringList items;
  QString current;
  // The quote character that opened the current stretch, or null outside quotes.
  QChar quote;
  bool atStart = true;
  // Empty items are dropped, so doubled commas and a line break after a comma add nothing.
  const auto finish = [&] {
    if (!current.isEmpty())
      items << current;
    current.clear();
    atStart = true;
  };
  for (const QChar c : text) {
    if (!quote.isNull()) {
      current += c;
      // A doubled quote inside a text closes the stretch and opens it again at once, so commas
      // after it are still protected. Both quote characters stay in the item for GetString to
      // resolve.
      if (c == quote)
        quote = QChar();
      continue;
    }
    if (c == QLatin1Char(',')) {
      finish();
      continue;
    }
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      finish();
      continue;
    }
    if (atStart && c == QLatin1Char(' '))
      continue;
    atStart = false;
    if (c == QLatin1Char('"') || c == QLatin1Char('\''))
      quote = c;
    current += c;
  }
  finish();
  return items;
}

} // namespace

TReportParameter::TReportParameter(const QString &paramStr) {
  for (const QString &item : splitItems(paramStr)) {
    // Only the first "=" separates, so "@A=x=y" has the value "x=y". An item without "=" is kept
    // with an empty value: Exists is then true and IsEmpty too.
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? item : item.left(eq);
    Add(name, eq < 0 ? QString() : item.mid(eq + 1));
  }
}

// The form used for comparing names: " from" and "@From" both become "@FROM".
QString TReportParameter::key(const QString &name) {
  const QString trimmed = name.trimmed();
  return (trimmed.startsWith(QLatin1Char('@')) ? trimmed : QLatin1Char('@') + trimmed).toUpper();
}

QString TReportParameter::Item(const QString &name, const QString &value) {
  return (name.startsWith(QLatin1Char('@')) ? name : QLatin1Char('@') + name) + QLatin1Char('=') + value;
}

void TReportParameter::Add(const QString &name, const QString &value) {
  const QString k = key(name);
  // A repeated name is added to the lines but does not move the index, so after Add("A", "1") and
  // Add("A", "2") Value still gives "1".
  if (!m_first.contains(k))
    m_first.insert(k, int(m_lines.size()));
  m_lines << Item(name.trimmed(), value);
}

void TReportParameter::Remove(const QString &name) {
  const QString k = key(name);
  QStringList kept;
  for (const QString &line : std::as_const(m_lines))
    if (key(line.section(QLatin1Char('='), 0, 0)) != k)
      kept << line;
  // Dropping lines shifts the positions of those behind them, so lines and index are rebuilt
  // together through Add.
  m_lines.clear();
  m_first.clear();
  for (const QString &line : kept)
    Add(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
}

bool TReportParameter::Exists(const QString &name) const { return m_first.contains(key(name)); }

QString TReportParameter::Value(const QString &name) const {
  const auto it = m_first.constFind(key(name));
  if (it == m_first.cend())
    return {};
  const QString &line = m_lines.at(*it);
  // Each line was made by Item and so contains an "=".
  return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

bool TReportParameter::IsEmpty(const QString &name) const { return Value(name).isEmpty(); }

int TReportParameter::GetInteger(const QString &name) const {
  // Reading through GetString lets a quoted number pass too. An absent name gives 0 like an empty
  // value; use Exists to tell them apart.
  const QString value = GetString(name).trimmed();
  if (value.isEmpty())
    return 0;
  bool ok = false;
  // The conversion also fails beyond the 32-bit range, so 2147483648 throws here but is read by
  // GetLargeInt.
  const int result = value.toInt(&ok);
  if (!ok)
    throw Exception(QStringLiteral("'%1' is not a valid integer value for %2.").arg(value, key(name)));
  return result;
}

qint64 TReportParameter::GetLargeInt(const QString &name) const {
  const QString value = GetString(name).trimmed();
  if (value.isEmpty())
    return 0;
  bool ok = false;
  const qint64 result = value.toLongLong(&ok);
  if (!ok)
    throw Exception(QStringLiteral("'%1' is not a valid integer value for %2.").arg(value, key(name)));
  return result;
}

double TReportParameter::GetFloat(const QString &name) const {
  const QString value = GetString(name).trimmed();
  if (value.isEmpty())
    return 0;
  bool ok = false;
  const double result = QLocale::c().toDouble(value, &ok);
  if (!ok)
    throw Exception(QStringLiteral("'%1' is not a valid number for %2.").arg(value, key(name)));
  return result;
}

bool TReportParameter::GetBoolean(const QString &name) const {
  const QString value = Value(name).toUpper();
  // Other words, such as YES, read as false and raise no error.
  return value == QLatin1String("TRUE") || value == QLatin1String("1");
}

QString TReportParameter::GetString(const QString &name) const {
  const QString value = Value(name);
  // The length test keeps a lone quote character whole, as it both starts and ends the value.
  // Single quotes are not taken off.
  if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
    return value;
  QString inner = value.mid(1, value.size() - 2);
  inner.replace(QLatin1String("\"\""), QLatin1String("\""));
  return inner;
}

QDateTime TReportParameter::GetDateTime(const QString &name) const {
  const QString value = GetString(name);
  if (value.isEmpty())
    return {};
  QString datePart = value;
  QString timePart;
  if (value.contains(QLatin1Char(' '))) {
    // Once there is a blank, both halves must be present; otherwise the date part stays empty and
    // is refused below.
    const QStringList halves = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    datePart = halves.size() > 1 ? halves.at(0) : QString();
    timePart = halves.size() > 1 ? halves.at(1) : QString();
  }
  const QStringList d = datePart.split(QRegularExpression(QStringLiteral("[-/]")));
  QDate date;
  // Parts that are not numbers convert to 0, which gives no valid date. "5/3/2024" fails as well,
  // since 2024 is taken for the day.
  if (d.size() >= 3)
    date = QDate(d.at(0).toInt(), d.at(1).toInt(), d.at(2).toInt());
  if (!date.isValid())
    throw Exception(QStringLiteral("'%1' is not a valid date and time for %2.").arg(value, key(name)));
  QTime time(0, 0);
  const QStringList t = timePart.split(QLatin1Char(':'));
  // Without a colon in the time part the result is midnight. Seconds are ignored.
  if (t.size() >= 2) {
    time = QTime(t.at(0).toInt(), t.at(1).toInt());
    if (!time.isValid())
      throw Exception(QStringLiteral("'%1' is not a valid date and time for %2.").arg(value, key(name)));
  }
  return QDateTime(date, time);
}

QString TReportParameter::QuoteText(const QString &text) {
  QString doubled = text;
  // The text a"b becomes "a""b", which GetString turns back into a"b.
  doubled.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString TReportParameter::FormatDateTime(const QDateTime &value) {
  return value.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

// Fifteen significant digits hide binary rounding, so 0.1 + 0.2 is written as 0.3.
QString TReportParameter::FormatNumber(double value) { return QLocale::c().toString(value, 'g', 15); }
