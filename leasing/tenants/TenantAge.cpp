#include "TenantAge.h"

namespace {

struct TDayMonthYear {
  int Day, Month, Year;
};

// A month's last day counts as day 0 of the month after it, so that the
// 31st of one month and the 30th of a shorter one are a whole month apart.
TDayMonthYear Counted(QDate date) {
  TDayMonthYear d{date.day(), date.month(), date.year()};
  if (date.day() == date.daysInMonth()) {
    d.Day = 0;
    if (++d.Month > 12) {
      d.Month = 1;
      ++d.Year;
    }
  }
  return d;
}

} // namespace

QString TenantAgeText(QDate dateOfBirth, QDate today) {
  if (!dateOfBirth.isValid() || !today.isValid())
    return {};
  const QDate earlier = qMin(dateOfBirth, today);
  const QDate later = qMax(dateOfBirth, today);
  const TDayMonthYear from = Counted(earlier);
  TDayMonthYear to = Counted(later);
  if (to.Day < from.Day) {
    if (--to.Month < 1) {
      to.Month = 12;
      --to.Year;
    }
  }
  if (to.Month < from.Month) {
    to.Month += 12;
    --to.Year;
  }
  return QStringLiteral("%1 Yr - %2 Mth").arg(to.Year - from.Year).arg(to.Month - from.Month);
}
