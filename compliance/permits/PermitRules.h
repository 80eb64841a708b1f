#pragma once

// The worked-out values of a building permit: the report year of its
// essential safety measures and the text of its place.

#include <QDate>
#include <QString>
#include <QVariant>

struct TAesmrDates {
  // The next report's due date; invalid without a due date.
  QDate NextDue;
  // The start of the report year in which today falls (today without a due
  // date): where the plan of the permit's measures starts.
  QDate PlanStart;
};

// The day with month and day of date in year; 29 February in a year
// without it is 28 February.
QDate SameDayIn(int year, QDate date);

// The next due date of the yearly report due on due's month and day, as
// of today: this year's, or next year's once today is past it.
TAesmrDates AesmrDates(QDate due, QDate today);

// The place as the permit shows it: the site, building and level each on a
// line of their own (CR LF), the room after the level with " - " (only when
// there is a level). A null name stands for a key that is not set.
QString PermitLocationText(const QVariant &site, const QVariant &building, const QVariant &level,
                           const QVariant &room);
