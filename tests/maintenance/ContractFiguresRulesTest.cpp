// The rules of a contract's figures that need no server: where each month
// of a financial year starts and how its column is captioned, which months
// are locked, and the bands of a matrix whose columns the database names.

#include "BandedGrid.h"
#include "DataSet.h"
#include "Money.h"
#include "ColumnTotals.h"
#include "contracts/figures/ContractMonths.h"

#include <QApplication>
#include <QLocale>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Checks the month, lock and date rules and the building of banded columns on plain values,
// without a server. The rules are tables of cases: a test turns a case's texts into dates with
// this helper, calls TContractMonths and compares the answer. A null text becomes an invalid
// QDate, which stands for a date left empty. Locked months and bands are first written out as
// short texts, so a failure shows the whole pattern at once. The last grid test builds a real
// widget and so needs a running QApplication.
QDate ContractRulesDate(const char *text) { return text ? QDate::fromString(QString::fromLatin1(text), Qt::ISODate) : QDate(); }

struct ContractMonthStartCase {
  const char *label;
  const char *yearStart;
  // Counted from 1 within the financial year and not the calendar: for a year from 1 July, 7 is
  // January and 12 is June.
  int month;
  const char *start;
  const char *caption;
};

class ContractMonthStartTest : public ::testing::TestWithParam<ContractMonthStartCase> {};

TEST_P(ContractMonthStartTest, MonthStartsAndCaptions) {
  const ContractMonthStartCase &c = GetParam();
  // The captions hold month names, so the locale is fixed to make "Jul 2024" come out the same on
  // any machine. The setting is for the whole process and stays in place after the test.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
  const QDate start = TContractMonths::MonthStart(ContractRulesDate(c.yearStart), c.month);
  EXPECT_EQ(start, ContractRulesDate(c.start));
  EXPECT_EQ(TContractMonths::Caption(start), QString::fromLatin1(c.caption));
}

// Months are counted from the year's start, not from the month before. From 31 January, month 2 is
// cut to 28 February, but month 3 is 31 March again; stepping on from February would give 28
// March.
INSTANTIATE_TEST_SUITE_P(
    Months, ContractMonthStartTest,
    ::testing::Values(ContractMonthStartCase{"first_of_july", "2024-07-01", 1, "2024-07-01", "Jul 2024"},
                      ContractMonthStartCase{"july_year_ends_in_june", "2024-07-01", 12, "2025-06-01", "Jun 2025"},
                      ContractMonthStartCase{"crosses_the_new_year", "2024-07-01", 7, "2025-01-01", "Jan 2025"},
                      // A day February lacks is its last: February keeps a
                      // column and March is not captioned twice.
                      ContractMonthStartCase{"end_of_january_to_february", "2025-01-31", 2, "2025-02-28", "Feb 2025"},
                      ContractMonthStartCase{"end_of_january_in_a_leap_year", "2024-01-31", 2, "2024-02-29", "Feb 2024"},
                      ContractMonthStartCase{"end_of_january_to_march", "2025-01-31", 3, "2025-03-31", "Mar 2025"}),
    [](const auto &info) { return std::string(info.param.label); });

struct ContractMonthLockCase {
  const char *label;
  const char *contractStart;
  const char *contractFinish;
  // The date of the last invoice, or null when nothing has been invoiced.
  const char *lastInvoice;
  const char *locked; // "x" a locked month, "." a writable one, M1 first
};

class ContractMonthLockTest : public ::testing::TestWithParam<ContractMonthLockCase> {};

TEST_P(ContractMonthLockTest, LockedMonths) {
  const ContractMonthLockCase &c = GetParam();
  // The year is fixed at 1 July 2024, so the first mark is July and the twelfth June.
  const auto locked = TContractMonths::Locked(QDate(2024, 7, 1), ContractRulesDate(c.contractStart),
                                              ContractRulesDate(c.contractFinish), ContractRulesDate(c.lastInvoice));
  QString marks;
  for (bool lock : locked)
    marks += lock ? QLatin1Char('x') : QLatin1Char('.');
  EXPECT_EQ(marks, QString::fromLatin1(c.locked));
}

// A month is judged by its first day. It is locked when that day is before the contract's start,
// after its finish or before the last invoice. An invoice of 1 September locks July and August;
// one of 2 September locks September too. A finish on 1 March leaves March open, since it starts
// on that very day. An empty date locks nothing.
INSTANTIATE_TEST_SUITE_P(
    Locks, ContractMonthLockTest,
    ::testing::Values(
        ContractMonthLockCase{"whole_year_open", "2024-07-01", "2025-06-30", nullptr, "............"},
        ContractMonthLockCase{"started_mid_month", "2024-07-15", "2025-06-30", nullptr, "x..........."},
        ContractMonthLockCase{"invoiced_to_september", "2024-07-01", "2025-06-30", "2024-09-01", "xx.........."},
        ContractMonthLockCase{"invoiced_mid_september", "2024-07-01", "2025-06-30", "2024-09-02", "xxx........."},
        ContractMonthLockCase{"finished_in_march", "2024-07-01", "2025-03-10", nullptr, ".........xxx"},
        ContractMonthLockCase{"finished_on_a_month_start", "2024-07-01", "2025-03-01", nullptr, ".........xxx"},
        ContractMonthLockCase{"no_dates", nullptr, nullptr, nullptr, "............"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- bands of a matrix ---------------------------------------------------------------------

QString ContractBandsText(const std::vector<TBandedColumn> &columns) {
  QStringList bands;
  // Writes a band as its text with its captions in brackets, so columns without a band show as
  // "(Year,Month)".
  for (const TGridStrip::TSpan &span : BandedSpans(columns)) {
    QStringList captions;
    // A span's Last is its last column and not one past it, hence the "<=".
    for (int c = span.First; c <= span.Last; ++c)
      captions << columns[size_t(c)].Caption;
    bands << span.Text + QLatin1Char('(') + captions.join(QLatin1Char(',')) + QLatin1Char(')');
  }
  return bands.join(QLatin1Char(' '));
}

struct ContractBandsCase {
  const char *label;
  // The field names as a matrix returns them. Plain ones such as Year are passed too, to show that
  // they make no column of their own.
  QStringList fields;
  const char *bands;
};

class ContractBandsTest : public ::testing::TestWithParam<ContractBandsCase> {};

TEST_P(ContractBandsTest, BandsOfTheFieldNames) {
  const ContractBandsCase &c = GetParam();
  // The members are band, caption and field name. The leading columns are added by hand with an
  // empty band, because BandedFields yields just the fields with a bar; "Month" is the caption and
  // ChargeMonthDesc the field shown.
  std::vector<TBandedColumn> columns{{QString(), QStringLiteral("Year"), QStringLiteral("Year")},
                                     {QString(), QStringLiteral("Month"), QStringLiteral("ChargeMonthDesc")}};
  for (TBandedColumn &column : BandedFields(c.fields))
    columns.push_back(std::move(column));
  EXPECT_EQ(ContractBandsText(columns), QString::fromLatin1(c.bands));
}

// Only neighbours share a band, so A|w after B|z opens a second A. A dropped field does not part
// its neighbours: x and y stay in one band though Other stood between them. "A|x|1" gives band A
// and caption "x|1".
INSTANTIATE_TEST_SUITE_P(
    Matrix, ContractBandsTest,
    ::testing::Values(
        ContractBandsCase{"a_band_comes_back_as_its_own",
                          {"Year", "Month", "ChargeMonthDesc", "A|x", "A|y", "B|z", "A|w"},
                          "(Year,Month) A(x,y) B(z) A(w)"},
        ContractBandsCase{"a_field_without_a_bar_is_not_shown",
                          {"Year", "Month", "ChargeMonthDesc", "A|x", "Other", "A|y"},
                          "(Year,Month) A(x,y)"},
        ContractBandsCase{"split_at_the_first_bar", {"A|x|1", "A|y"}, "(Year,Month) A(x|1,y)"}),
    [](const auto &info) { return std::string(info.param.label); });

// The grid lays its columns out from the list, bands above and sums below.
TEST(ContractBandedGridTest, ColumnsBandsAndSumsFollowTheList) {
  TMemTable table;
  table.AddField(QStringLiteral("ChargeMonthDesc"), TFieldType::ftString, 20);
  table.AddField(QStringLiteral("A|x"), TFieldType::ftCurrency);
  table.AddField(QStringLiteral("B|z"), TFieldType::ftCurrency);
  table.Open();
  // Two rows with different amounts, 10.50 and 21.00, so the sum checked below, 31.50, cannot be
  // mistaken for a single row's value.
  for (int month = 1; month <= 2; ++month) {
    table.Append();
    table.FieldByName(QStringLiteral("ChargeMonthDesc")).SetValue(QStringLiteral("M%1").arg(month));
    table.FieldByName(QStringLiteral("A|x")).SetAsCurrency(TMoney::FromDouble(10.5 * month));
    table.FieldByName(QStringLiteral("B|z")).SetAsCurrency(TMoney::FromDouble(1));
    table.Post();
  }
  TBandedGrid grid(&table);
  std::vector<TBandedColumn> columns{{QString(), QStringLiteral("Month"), QStringLiteral("ChargeMonthDesc")}};
  for (TBandedColumn &column : BandedFields({QStringLiteral("A|x"), QStringLiteral("B|z")}))
    columns.push_back(std::move(column));
  grid.SetColumns(columns);
  QAbstractItemModel *model = grid.View()->model();
  // Stops the test if the columns are not as listed, since the checks that follow address them by
  // number.
  ASSERT_EQ(model->columnCount(), 3);
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("x"));
  EXPECT_EQ(grid.Bands()->Text(2), QStringLiteral("B"));
  EXPECT_EQ(grid.Totals()->Total(QStringLiteral("A|x")).value<TMoney>(), TMoney::FromDouble(31.5));
  // A text column has no sum, which shows as an invalid value and not as zero.
  EXPECT_FALSE(grid.Totals()->Total(QStringLiteral("ChargeMonthDesc")).isValid());
}

} // namespace

namespace {

struct ContractDatesCase {
  const char *label;
  // Says which date the user has just changed, and so which of the two rules runs. That date is
  // the one corrected when the pair does not fit.
  bool startChanged;
  const char *start;
  const char *finish;
  const char *newStart;
  const char *newFinish;
  const char *error;
};

class ContractDatesTest : public ::testing::TestWithParam<ContractDatesCase> {};

// The dates are compared even when an error is expected, because the rule hands back a usable pair
// along with its message.
TEST_P(ContractDatesTest, DateRules) {
  const ContractDatesCase &c = GetParam();
  const TContractDates dates =
      c.startChanged ? TContractMonths::StartChanged(ContractRulesDate(c.start), ContractRulesDate(c.finish))
                     : TContractMonths::FinishChanged(ContractRulesDate(c.start), ContractRulesDate(c.finish));
  EXPECT_EQ(dates.Start, ContractRulesDate(c.newStart));
  EXPECT_EQ(dates.Finish, ContractRulesDate(c.newFinish));
  EXPECT_EQ(dates.Error, QString::fromLatin1(c.error));
}

// A contract's default length is a year less a day: a start of 1 July 2024 gives a finish of 30
// June 2025, and the same step back from that finish gives the start. A changed date that is empty
// or on the wrong side of the other is replaced this way, so a start of 1 August 2025 goes back to
// 1 July 2024. Equal dates pass, whatever the wording of the messages suggests.
INSTANTIATE_TEST_SUITE_P(
    Dates, ContractDatesTest,
    ::testing::Values(
        ContractDatesCase{"new_start_fills_the_finish", true, "2024-07-01", nullptr, "2024-07-01", "2025-06-30", ""},
        ContractDatesCase{"start_after_the_finish", true, "2025-08-01", "2025-06-30", "2024-07-01", "2025-06-30",
                          "Start Date must be earlier than the Finish Date"},
        ContractDatesCase{"equal_dates_are_accepted", true, "2025-06-30", "2025-06-30", "2025-06-30", "2025-06-30", ""},
        ContractDatesCase{"start_emptied", true, nullptr, "2025-06-30", "2024-07-01", "2025-06-30",
                          "Start Date cannot be empty"},
        ContractDatesCase{"finish_before_the_start", false, "2024-07-01", "2024-06-01", "2024-07-01", "2025-06-30",
                          "Finish Date must be later than the Start Date"},
        ContractDatesCase{"new_finish_fills_the_start", false, nullptr, "2025-06-30", "2024-07-01", "2025-06-30", ""},
        ContractDatesCase{"finish_emptied", false, "2024-07-01", nullptr, "2024-07-01", "2025-06-30",
                          "Finish Date cannot be empty"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
