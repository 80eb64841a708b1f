#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

// The text in which report parameters travel from the dialogs to the engine
// (and are stored with schedules): items "name=value" separated by commas
// that stand outside quotes. Names get "@" put in front when they lack it
// and are matched without case; the first item of a name wins.
class TReportParameter {
public:
  explicit TReportParameter(const QString &paramStr = QString());

  // Appends @Name=Value without looking for an earlier item of that name.
  void Add(const QString &name, const QString &value);
  // Drops every item of that name.
  void Remove(const QString &name);
  bool Exists(const QString &name) const;
  // The value is empty or the name absent.
  bool IsEmpty(const QString &name) const;
  // 0 when empty; a value that is no whole number is an error naming it.
  int GetInteger(const QString &name) const;
  // The same for a record's key, which may lie beyond the integer range.
  qint64 GetLargeInt(const QString &name) const;
  // "TRUE" or "1" without regard to case.
  bool GetBoolean(const QString &name) const;
  // The value without one pair of surrounding double quotes, doubled quotes
  // inside made single.
  QString GetString(const QString &name) const;
  // Invalid when empty; "yyyy-mm-dd hh:nn" (or with "/"), seconds 0. A date
  // part that is not year, month and day is an error naming the item.
  QDateTime GetDateTime(const QString &name) const;
  // A number with "." as its decimal point, whatever the locale.
  double GetFloat(const QString &name) const;

  // The items as lines "@Name=Value", in order.
  QStringList Lines() const { return m_lines; }
  QString Value(const QString &name) const;

  // Values as the dialogs write them: a text in double quotes with its
  // quotes doubled, a date and time in the invariant form, a number with
  // "." as decimal point.
  static QString QuoteText(const QString &text);
  static QString FormatDateTime(const QDateTime &value);
  static QString FormatNumber(double value);
  // "@name=value" with "@" added when missing.
  static QString Item(const QString &name, const QString &value);

private:
  static QString key(const QString &name);
  QStringList m_lines;
  QHash<QString, int> m_first; // upper-cased name -> first line
};
