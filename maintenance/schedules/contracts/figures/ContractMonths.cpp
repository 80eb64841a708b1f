/*
 * Works out dates for the contract form without reading or writing any data. One part gives the
 * months of a financial year and which of them are locked; the other takes the contract's two
 * dates after a change and returns a pair to write back, with an error text when the typed date
 * was refused. The caller shows the error and stores the dates. TintByYearStatus stands apart and
 * only colours a grid.
 */
#include "ContractMonths.h"

#include <QAbstractItemView>
#include <QLocale>

// Months count from 1, so month 1 is the year's start itself and month 12 lies eleven months on:
// from 1 July 2024 that is 1 June 2025.
QDate TContractMonths::MonthStart(const QDate &yearStart, int k) {
  return yearStart.addMonths(k - 1);
}

QString TContractMonths::Caption(const QDate &monthStart) {
  // The first three letters of the month's name, whatever the locale's own
  // abbreviation ("June" in some English locales).
  return QLocale().monthName(monthStart.month(), QLocale::LongFormat).left(3) + QLatin1Char(' ') +
         QString::number(monthStart.year());
}

std::array<bool, TContractMonths::kMonths> TContractMonths::Locked(const QDate &yearStart, const QDate &contractStart,
                                                                   const QDate &contractFinish,
                                                                   const QDate &lastInvoice) {
  // A month is judged by its first day alone. In a year from 1 July 2024, a contract starting 15
  // July locks July, and a last invoice of 1 September locks July and August but not September. A
  // finish of 10 March 2025 leaves March open and locks April onwards.
  std::array<bool, kMonths> locked{};
  for (int k = 1; k <= kMonths; ++k) {
    const QDate start = MonthStart(yearStart, k);
    bool lock = false;
    if (contractStart.isValid() && start < contractStart)
      lock = true;
    else if (lastInvoice.isValid() && start < lastInvoice)
      lock = true;
    if (contractFinish.isValid() && contractFinish < start)
      lock = true;
    locked[size_t(k - 1)] = lock;
  }
  return locked;
}

namespace {
// The length of a contract the form fills in.
constexpr int kContractDays = 364;
} // namespace

TContractDates TContractMonths::StartChanged(const QDate &start, const QDate &finish) {
  TContractDates dates{start, finish};
  // A missing finish is filled in silently: a start of 1 July 2024 gives 30 June 2025.
  if (!finish.isValid() && start.isValid())
    dates.Finish = start.addDays(kContractDays);
  if (!start.isValid()) {
    dates.Error = QStringLiteral("Start Date cannot be empty");
    dates.Start = finish.isValid() ? finish.addDays(-kContractDays) : QDate();
  } else if (dates.Finish < start) {
    // The finish is known to be valid here, since a missing one was just set later than the start.
    // The start is moved and the finish kept: with a finish of 30 June 2025, a start of 1 August
    // 2025 goes back to 1 July 2024. Equal dates pass.
    dates.Error = QStringLiteral("Start Date must be earlier than the Finish Date");
    dates.Start = finish.addDays(-kContractDays);
  }
  return dates;
}

TContractDates TContractMonths::FinishChanged(const QDate &start, const QDate &finish) {
  TContractDates dates{start, finish};
  if (!start.isValid() && finish.isValid())
    dates.Start = finish.addDays(-kContractDays);
  if (!finish.isValid()) {
    dates.Error = QStringLiteral("Finish Date cannot be empty");
    dates.Finish = start.isValid() ? start.addDays(kContractDays) : QDate();
  } else if (dates.Start > finish) {
    // The mirror of StartChanged: here the start is kept and the finish moved. With a start of 1
    // July 2024, a finish of 1 June 2024 becomes 30 June 2025.
    dates.Error = QStringLiteral("Finish Date must be later than the Start Date");
    dates.Finish = start.addDays(kContractDays);
  }
  return dates;
}

void TintByYearStatus(QAbstractItemView *grid, int status) {
  QPalette palette = grid->palette();
  if (status == 0)
    palette.setColor(QPalette::Base, QColor(170, 212, 170));
  else if (status == -1)
    palette.setColor(QPalette::Base, QColor(212, 212, 212));
  else if (status == 1)
    palette.setColor(QPalette::Base, Qt::white);
  grid->setPalette(palette);
}
