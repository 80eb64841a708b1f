/*
 * Works out a lease's term in years, months and days by subtracting calendar fields and borrowing
 * from the next larger unit.
 */
#include "LeaseTerms.h"

#include <utility>

TCalendarDifference CalendarDifference(QDate date1, QDate date2) {
  if (date1 > date2)
    std::swap(date1, date2);
  int day1 = date1.day(), month1 = date1.month(), year1 = date1.year();
  int day2 = date2.day(), month2 = date2.month(), year2 = date2.year();
  if (day1 == date1.daysInMonth()) {
    day1 = 0;
    // 31 December becomes day 0 of month 13; against 15 January the year borrow below makes
    // January 13 too, giving 0 months, 15 days.
    ++month1;
  }
  if (day2 == date2.daysInMonth()) {
    day2 = 0;
    ++month2;
  }
  TCalendarDifference result;
  if (day2 < day1) {
    if (--month2 < 1) {
      month2 = 12;
      --year2;
    }
    result.Days = day2 + QDate(year2, month2, 1).daysInMonth() - day1;
  } else
    result.Days = day2 - day1;
  if (month2 < month1) {
    month2 += 12;
    --year2;
  }
  result.Months = month2 - month1;
  result.Years = year2 - year1;
  return result;
}

QString LeaseTermsText(QDate start, QDate expiry) {
  if (!start.isValid() || !expiry.isValid())
    return {};
  // With the extra day, 1 January 2020 to 31 December 2024 gives exactly 5 years.
  const TCalendarDifference d = CalendarDifference(start, expiry.addDays(1));
  return QStringLiteral("%1 Yr - %2 Mth - %3 Day").arg(d.Years).arg(d.Months).arg(d.Days);
}
