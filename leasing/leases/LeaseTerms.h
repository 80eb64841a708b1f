#pragma once

#include <QDate>
#include <QString>

// Years, months and days between two dates as a lease counts them.
struct TCalendarDifference {
  int Years = 0;
  int Months = 0;
  int Days = 0;
};

// The calendar difference between two dates, in either order: a date on
// the last day of its month counts as day 0 of the next month.
TCalendarDifference CalendarDifference(QDate date1, QDate date2);

// The term of a lease from its start to its expiry, both days included:
// "5 Yr - 0 Mth - 0 Day"; empty unless both dates are set.
QString LeaseTermsText(QDate start, QDate expiry);
