/*
 * Works on plain dates and nullable names alone, so neither a form nor a database is needed.
 */
#include "PermitRules.h"

QDate SameDayIn(int year, QDate date) {
  if (!date.isValid())
    return {};
  const QDate same(year, date.month(), date.day());
  return same.isValid() ? same : QDate(year, date.month(), 28);
}

TAesmrDates AesmrDates(QDate due, QDate today) {
  if (!due.isValid())
    return {QDate(), today};
  int year = today.year();
  // Due 31 March 2020, today 1 April 2024: this year's day is past, so the next is 31 March 2025
  // and the plan starts 31 March 2024. On 31 March itself the year stays.
  if (today > SameDayIn(year, due))
    ++year;
  return {SameDayIn(year, due), SameDayIn(year - 1, due)};
}

QString PermitLocationText(const QVariant &site, const QVariant &building, const QVariant &level,
                           const QVariant &room) {
  static const QString kLineEnd = QStringLiteral("\r\n");
  QString text;
  if (!site.isNull())
    text += site.toString() + kLineEnd;
  if (!building.isNull())
    text += building.toString() + kLineEnd;
  if (!level.isNull())
    text += level.toString();
  if (!room.isNull()) {
    if (!level.isNull())
      text += QStringLiteral(" - ");
    text += room.toString();
  }
  return text;
}
