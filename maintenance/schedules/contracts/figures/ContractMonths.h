#pragma once

#include <QDate>
#include <QString>
#include <array>

class QAbstractItemView;

// A contract's dates after one of them changed: the other filled in or the
// changed one put back, 364 days apart, and the error to show (empty: none).
struct TContractDates {
  QDate Start;
  QDate Finish;
  QString Error{};
};

// The twelve months of a contract's financial year as the schedule figures
// M1 ... M12 have them: where each starts, its column caption, and whether
// its figure may still be changed.
class TContractMonths {
public:
  static constexpr int kMonths = 12;

  // The start of month k (1 ... 12) of a year starting on yearStart. A day
  // the target month lacks is that month's last day (31 January plus one
  // month is the end of February), so every month keeps a column of its
  // own.
  static QDate MonthStart(const QDate &yearStart, int k);
  // "Jul 2024": the month's short name in the locale and the year.
  static QString Caption(const QDate &monthStart);
  // Which months are locked: those starting before the contract's start
  // or before its last invoice date, and those starting after its finish.
  // A null date locks nothing.
  // The dates once the start or the finish changed.
  static TContractDates StartChanged(const QDate &start, const QDate &finish);
  static TContractDates FinishChanged(const QDate &start, const QDate &finish);
  static std::array<bool, kMonths> Locked(const QDate &yearStart, const QDate &contractStart,
                                          const QDate &contractFinish, const QDate &lastInvoice);
};

// Tints a grid of a financial year's figures by the year's status: green
// the current year (0), grey one gone by (-1), white one to come (1); any
// other status leaves it as it is.
void TintByYearStatus(QAbstractItemView *grid, int status);
