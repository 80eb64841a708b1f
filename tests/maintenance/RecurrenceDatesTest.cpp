// The server's expansion of a recurrence into the dates it falls on: every
// kind of recurrence the editor can store, windows and end dates, and the
// recurrences that cannot be expanded.

#include "Exceptions.h"
#include "RecordFormFixture.h"

#include <QDate>
#include <QStringList>

namespace {

// Asks the server function TaskSchedule_ExpandDates for the dates of a recurrence and compares
// them, in order, with a written list. A Recurrence holds the function's arguments as plain
// values, and Dates sends them and collects the answer. One set of cases expects dates, the other
// expects the call to throw EDatabaseError with an exact message. Both sets use Dates, so they
// exercise the same statement.
struct Recurrence {
  // 0 is daily, 1 weekly and 2 monthly; another value is refused.
  int freq;
  // The step in days, weeks or months, according to freq. It must be 1 or more.
  int recur;
  // Its meaning follows freq and option: a mask of weekdays for weekly, a day from 1 to 31 for
  // monthly without option, and a position from First to Last for monthly with option. The daily
  // cases pass 0.
  int recurSub;
  // For monthly only: true picks a day by position and kind, such as the last Sunday, and false
  // picks it by number.
  bool option;
  int subFreq;
  const char *start;
  const char *end; // null: no end date
  // The window to list, both ends included and each optional. Without an end date, to must be
  // given, or nothing would bound the list.
  const char *from = nullptr;
  const char *to = nullptr;
};

struct DatesCase {
  const char *label;
  Recurrence r;
  QStringList dates; // expected, in order
};

struct RefusedCase {
  const char *label;
  Recurrence r;
  // Compared with the whole text of the error, so a new wording on the server has to be made here
  // too.
  const char *message;
};

class RecurrenceDatesTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // Logs in only after the base class has set itself up, since the login works on what that
    // prepares.
    LogIn(QStringLiteral("planner"));
  }
  QStringList Dates(const Recurrence &r) {
    // A missing date goes as SQL NULL. An empty text would fail the cast to date before the
    // function could judge it.
    const auto date = [](const char *text) {
      return text ? SqlParam::Text(QByteArray(text)) : SqlParam::Null();
    };
    // The values travel as text and are cast in the statement. Arguments are passed by name, so
    // the function's parameter order does not matter, but the list of values must follow $1 to $9.
    const PgResult rows = dm->ADOConnection->Exec(
        QStringLiteral("SELECT \"ScheduleDate\"::text FROM \"TaskSchedule_ExpandDates\"("
                       "\"Freq\" => $1::integer, \"Recur\" => $2::integer, \"RecurSub\" => $3::integer, "
                       "\"RecurSubOption\" => $4::boolean, \"RecurSubFreq\" => $5::integer, "
                       "\"StartDate\" => $6::date, \"EndDate\" => $7::date, \"FromDate\" => $8::date, "
                       "\"ToDate\" => $9::date)"),
        {SqlParam::Text(QByteArray::number(r.freq)), SqlParam::Text(QByteArray::number(r.recur)),
         SqlParam::Text(QByteArray::number(r.recurSub)), SqlParam::Text(r.option ? "true" : "false"),
         SqlParam::Text(QByteArray::number(r.subFreq)), date(r.start), date(r.end), date(r.from), date(r.to)});
    QStringList dates;
    // The rows are not sorted here, so comparing the lists also checks the order the server gives.
    for (int i = 0; i < rows.Rows(); ++i)
      dates << QString::fromUtf8(rows.Value(i, 0));
    return dates;
  }
};

class RecurrenceDates : public RecurrenceDatesTest, public ::testing::WithParamInterface<DatesCase> {};

TEST_P(RecurrenceDates, FallOnTheDaysTheRecurrenceNames) { EXPECT_EQ(Dates(GetParam().r), GetParam().dates); }

// These numbers are sent to the server as they are, so the enumerators cannot be renumbered for
// convenience.
enum { Daily = 0, Weekly = 1, Monthly = 2 };
// Bits of the weekly mask, doubling from Monday. Mon | Wed is 1 + 4 = 5. Only the days the cases
// need are named.
enum { Mon = 1, Tue = 2, Wed = 4, Sun = 64 };
// Positions count from 0, and Last follows Fourth as 4.
enum { First = 0, Second = 1, Third = 2, Fourth = 3, Last = 4 };
// Single weekdays count on from Monday at 0. After them come any day (7), Monday to Friday (8) and
// Saturday or Sunday (9).
enum { KindTuesday = 1, KindFriday = 4, KindSunday = 6, KindDay = 7, KindWeekday = 8, KindWeekend = 9 };

// The month of the start sets the rhythm even when its own date is too early. The second Tuesday
// of January 2024 is the 9th, before the start on the 20th, so a step of three months first gives
// 9 April and then July and October. Weekday positions count Monday to Friday only: June 2024
// begins on a Saturday, so its first weekday is Monday the 3rd and its second the 4th.
INSTANTIATE_TEST_SUITE_P(
    Recurrences, RecurrenceDates,
    ::testing::Values(
        // 2024-03-04 is a Monday: two weeks hold two Mondays and two Wednesdays.
        DatesCase{"WeeklyMondayWednesdayOverTwoWeeks",
                  {Weekly, 1, Mon | Wed, false, 0, "2024-03-04", "2024-03-17"},
                  {"2024-03-04", "2024-03-06", "2024-03-11", "2024-03-13"}},
        // Weeks count from the Monday of the start's week, not from the start.
        DatesCase{"EveryOtherWeekOnSunday",
                  {Weekly, 2, Sun, false, 0, "2024-03-06", "2024-04-07"},
                  {"2024-03-10", "2024-03-24", "2024-04-07"}},
        DatesCase{"WeeklyDaysBeforeTheStartAreSkipped",
                  {Weekly, 1, Mon | Wed, false, 0, "2024-03-05", "2024-03-11"},
                  {"2024-03-06", "2024-03-11"}},
        DatesCase{"EveryThirdDayUntilTheEndDate",
                  {Daily, 3, 0, false, 0, "2024-01-30", "2024-02-08"},
                  {"2024-01-30", "2024-02-02", "2024-02-05", "2024-02-08"}},
        // The window starts between two dates: the rhythm stays the start's.
        DatesCase{"NoEndDateWithinAWindow",
                  {Daily, 3, 0, false, 0, "2024-01-30", nullptr, "2024-02-03", "2024-02-10"},
                  {"2024-02-05", "2024-02-08"}},
        DatesCase{"AnEndDateBeforeTheWindowsEnd",
                  {Daily, 7, 0, false, 0, "2024-03-01", "2024-03-10", nullptr, "2024-12-31"},
                  {"2024-03-01", "2024-03-08"}},
        DatesCase{"AWindowAfterTheEndDateIsEmpty",
                  {Daily, 1, 0, false, 0, "2024-03-01", "2024-03-10", "2024-04-01", "2024-04-30"},
                  {}},
        DatesCase{"MonthlyTheLastWeekday",
                  {Monthly, 1, Last, true, KindWeekday, "2024-01-01", "2024-06-30"},
                  {"2024-01-31", "2024-02-29", "2024-03-29", "2024-04-30", "2024-05-31", "2024-06-28"}},
        DatesCase{"Day31FallsOnTheLastDayOfShortMonths",
                  {Monthly, 1, 31, false, 0, "2023-01-15", "2023-04-30"},
                  {"2023-01-31", "2023-02-28", "2023-03-31", "2023-04-30"}},
        DatesCase{"Day31InALeapFebruary",
                  {Monthly, 1, 31, false, 0, "2024-02-01", "2024-02-29"},
                  {"2024-02-29"}},
        DatesCase{"ADayOfTheMonthBeforeTheStartWaitsForTheNextMonth",
                  {Monthly, 2, 10, false, 0, "2024-01-15", "2024-06-30"},
                  {"2024-03-10", "2024-05-10"}},
        DatesCase{"SecondTuesdayEveryThreeMonths",
                  {Monthly, 3, Second, true, KindTuesday, "2024-01-20", "2024-12-31"},
                  {"2024-04-09", "2024-07-09", "2024-10-08"}},
        DatesCase{"FirstWeekendDay",
                  {Monthly, 1, First, true, KindWeekend, "2024-06-01", "2024-07-31"},
                  {"2024-06-01", "2024-07-06"}},
        DatesCase{"TheLastSunday",
                  {Monthly, 1, Last, true, KindSunday, "2024-03-01", "2024-04-30"},
                  {"2024-03-31", "2024-04-28"}},
        DatesCase{"TheFourthFriday",
                  {Monthly, 1, Fourth, true, KindFriday, "2024-02-01", "2024-03-31"},
                  {"2024-02-23", "2024-03-22"}},
        DatesCase{"TheThirdDay",
                  {Monthly, 1, Third, true, KindDay, "2024-05-01", "2024-06-30"},
                  {"2024-05-03", "2024-06-03"}},
        DatesCase{"TheSecondWeekdayOfAMonthStartingOnSaturday",
                  {Monthly, 1, Second, true, KindWeekday, "2024-06-01", "2024-06-30"},
                  {"2024-06-04"}},
        DatesCase{"TheLastDay",
                  {Monthly, 1, Last, true, KindDay, "2024-02-10", "2024-03-31"},
                  {"2024-02-29", "2024-03-31"}}),
    [](const auto &info) { return std::string(info.param.label); });

class RefusedRecurrences : public RecurrenceDatesTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRecurrences, AreRefusedWithTheirReason) {
  try {
    // The dates are ignored because the call has to throw. If it returns, the next line records
    // the failure and the test still goes on to its last check.
    Dates(GetParam().r);
    ADD_FAILURE() << "expanded";
  } catch (const EDatabaseError &e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8(GetParam().message));
  }
  // The connection is usable afterwards.
  EXPECT_EQ(Dates({Daily, 1, 0, false, 0, "2024-01-01", "2024-01-02"}).size(), 2);
}

// Several cases sit just past a limit: day 32, day kind 10 after KindWeekend, frequency 3 after
// Monthly, and an end one day before the start. The others are valid but for the value named in
// their label, so that one reason alone can be reported.
INSTANTIATE_TEST_SUITE_P(
    BadInput, RefusedRecurrences,
    ::testing::Values(
        RefusedCase{"EndBeforeStart", {Daily, 1, 0, false, 0, "2024-03-10", "2024-03-09"},
                    "The end date of the schedule is before its start date."},
        RefusedCase{"ZeroDays", {Daily, 0, 0, false, 0, "2024-03-01", "2024-03-09"},
                    "The schedule must recur every 1 day(s) or more."},
        RefusedCase{"NegativeWeeks", {Weekly, -2, Mon, false, 0, "2024-03-01", "2024-03-09"},
                    "The schedule must recur every 1 week(s) or more."},
        RefusedCase{"ZeroMonths", {Monthly, 0, 1, false, 0, "2024-03-01", "2024-03-09"},
                    "The schedule must recur every 1 month(s) or more."},
        RefusedCase{"WeeklyWithoutADay", {Weekly, 1, 0, false, 0, "2024-03-01", "2024-03-09"},
                    "Please tick at least one day of the week."},
        RefusedCase{"Day32", {Monthly, 1, 32, false, 0, "2024-03-01", "2024-05-09"},
                    "The day of the month must be from 1 to 31."},
        RefusedCase{"UnknownDayKind", {Monthly, 1, First, true, 10, "2024-03-01", "2024-05-09"},
                    "Please choose which day of the month the schedule falls on."},
        RefusedCase{"UnknownFrequency", {3, 1, 0, false, 0, "2024-03-01", "2024-05-09"},
                    "The schedule must occur daily, weekly or monthly."},
        RefusedCase{"NoStartDate", {Daily, 1, 0, false, 0, nullptr, "2024-05-09"},
                    "Please enter a start date for the schedule."},
        RefusedCase{"NoEndAndNoLastDate", {Daily, 1, 0, false, 0, "2024-03-01", nullptr},
                    "A schedule without an end date needs the last date to list."}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
