// Survey schedules on the server as clients reach them: the weekday packing
// both ways, the dates a schedule falls on, the survey alerts and the jobs
// made from them, and what a user without rights and a session before
// login are refused.

#include "SurveyScheduleFixture.h"

#include "Connection.h"
#include "PgResult.h"

namespace {

// --- the weekday packing -------------------------------------------------------------------

TEST_F(SurveyScheduleTest, EveryWeekdayCombinationPacksAndUnpacksToItself) {
  // Each query keeps just the rows that survive the round trip, so a day lost or added on the way
  // shows as a count below 128, the number of subsets of seven days.
  auto surveyor = Surveyor(false);
  // Every set of weekdays, unpacked and packed again, and packed from its
  // seven ticks and unpacked again.
  EXPECT_EQ(Column(*surveyor, QStringLiteral(R"SQL(
SELECT count(*) FROM generate_series(0, 127) AS m(packed)
CROSS JOIN LATERAL "Survey_GetRecurringDayField"(m.packed) g
CROSS JOIN LATERAL "Survey_CalRecurringDayField"(g."Monday", g."Tuesday", g."Wednesday", g."Thursday", g."Friday",
                                                 g."Saturday", g."Sunday") c
WHERE c."RecurringDay" = m.packed)SQL")),
            QStringLiteral("128"));
  // Here b.bits merely enumerates the seven ticks and makes no claim about which day has which bit
  // in the packed value. The DISTINCT also catches two sets of days that pack to the same number,
  // which a plain count of rows would not show.
  EXPECT_EQ(Column(*surveyor, QStringLiteral(R"SQL(
SELECT count(DISTINCT c."RecurringDay") FROM generate_series(0, 127) AS b(bits)
CROSS JOIN LATERAL "Survey_CalRecurringDayField"(b.bits & 1 <> 0, b.bits & 2 <> 0, b.bits & 4 <> 0, b.bits & 8 <> 0,
                                                 b.bits & 16 <> 0, b.bits & 32 <> 0, b.bits & 64 <> 0) c
CROSS JOIN LATERAL "Survey_GetRecurringDayField"(c."RecurringDay") g
WHERE (g."Monday", g."Tuesday", g."Wednesday", g."Thursday", g."Friday", g."Saturday", g."Sunday")
    = (b.bits & 1 <> 0, b.bits & 2 <> 0, b.bits & 4 <> 0, b.bits & 8 <> 0, b.bits & 16 <> 0, b.bits & 32 <> 0,
       b.bits & 64 <> 0))SQL")),
            QStringLiteral("128"));
}

struct SurveyWeekdayCase {
  // GoogleTest appends it to the test's name, so it must be unique within its suite and hold
  // nothing but letters, digits and underscores. The labels of the other case tables below follow
  // the same rule.
  const char *label;
  // Exactly seven characters, each 0 or 1: the test reads positions 0 to 6 and compares the whole
  // string with what the server gives back.
  const char *ticks; // Monday to Sunday, 1 ticked
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test beside the one SurveyScheduleTest already has.
class SurveyWeekdayTest : public SurveyScheduleTest, public ::testing::WithParamInterface<SurveyWeekdayCase> {};

// The sweeps above report a bare count; a failure here names the set of days and shows which tick
// changed.
TEST_P(SurveyWeekdayTest, TheTickedDaysComeBackTicked) {
  const SurveyWeekdayCase &c = GetParam();
  auto surveyor = Surveyor(false);
  const auto tick = [&c](int day) { return Text(c.ticks[day] == '1' ? "true" : "false"); };
  // A boolean cast to int prints as 0 or 1, so concat rebuilds the ticks string. For "1000100", $1
  // and $5 are true and the rest false, and the row must read "1000100" again. The columns are
  // picked by day name, so their order in the function's result does not matter.
  EXPECT_EQ(Column(*surveyor,
                   QStringLiteral("SELECT concat(g.\"Monday\"::int, g.\"Tuesday\"::int, g.\"Wednesday\"::int, "
                                  "g.\"Thursday\"::int, g.\"Friday\"::int, g.\"Saturday\"::int, g.\"Sunday\"::int) "
                                  "FROM \"Survey_CalRecurringDayField\"($1, $2, $3, $4, $5, $6, $7) c "
                                  "CROSS JOIN LATERAL \"Survey_GetRecurringDayField\"(c.\"RecurringDay\") g"),
                   {tick(0), tick(1), tick(2), tick(3), tick(4), tick(5), tick(6)}),
            QString::fromLatin1(c.ticks));
}

INSTANTIATE_TEST_SUITE_P(Weekdays, SurveyWeekdayTest,
                         ::testing::Values(SurveyWeekdayCase{"None", "0000000"}, SurveyWeekdayCase{"Monday", "1000000"},
                                           SurveyWeekdayCase{"Tuesday", "0100000"},
                                           SurveyWeekdayCase{"Wednesday", "0010000"},
                                           SurveyWeekdayCase{"Thursday", "0001000"},
                                           SurveyWeekdayCase{"Friday", "0000100"},
                                           SurveyWeekdayCase{"Saturday", "0000010"},
                                           SurveyWeekdayCase{"Sunday", "0000001"},
                                           SurveyWeekdayCase{"MondayFriday", "1000100"},
                                           SurveyWeekdayCase{"Weekend", "0000011"},
                                           SurveyWeekdayCase{"Weekdays", "1111100"},
                                           SurveyWeekdayCase{"Every", "1111111"}),
                         [](const ::testing::TestParamInfo<SurveyWeekdayCase> &info) {
                           return std::string(info.param.label);
                         });

// Seven days fill 0 to 127, so 128 is the first value too large and -1 the first too small; 32767
// is the largest smallint. The function answers 22023, PostgreSQL's invalid parameter value, while
// the row update is stopped with 23514, a check violation, so a bad value cannot be stored by
// going round the function.
TEST_F(SurveyScheduleTest, APackedValueThatIsNoSetOfWeekdaysIsRefused) {
  auto surveyor = Surveyor(false);
  for (const char *packed : {"128", "-1", "32767"})
    EXPECT_EQ(FailureState(*surveyor, QStringLiteral("SELECT * FROM \"Survey_GetRecurringDayField\"($1::integer)"),
                           {Text(packed)}),
              QStringLiteral("22023"))
        << packed;
  // The table takes no such value either.
  EXPECT_EQ(FailureState(*surveyor,
                         QStringLiteral("SELECT * FROM \"sa_Row_Update\"('SurveySchedule', '{SurveyScheduleID}', '{91}', "
                                        "'{RecurringDay}', '{128}', '{}', '{}', '{}')")),
            QStringLiteral("23514"));
}

// --- the dates a schedule falls on -----------------------------------------------------------

struct SurveyDateCase {
  const char *label;
  // Sets the unit that the interval counts in: 0 is a single date, the start itself, 1 counts
  // days, 2 weeks and 3 months.
  int recurring;
  // Months are counted from the start date, not from the previous occurrence, and cut to the
  // length of the month reached. From 29 February 2024, twelve months give 28 February 2025 and
  // thirteen give 29 March 2025, so one short month does not move the later dates. From 31
  // January, three months give 30 April and six give 31 July.
  int interval;
  // 17 is Monday (1) plus Friday (16). With a weekly recurrence, 0 stands for the weekday of the
  // start date.
  int days; // packed weekdays
  const char *start;
  // A null pointer leaves the schedule without an end. An end date can itself be an occurrence, as
  // the daily case stopping on 12 March shows.
  const char *end;
  // The day asked about counts too: the daily schedule asked on 15 March answers 15 March.
  const char *onOrBefore;
  const char *last; // "<null>": none
};

// 6 January 2025 is a Monday, so a fortnightly schedule from it with days 17 falls on the 6th,
// 10th, 20th and 24th. Weeks run Monday to Sunday: both Wednesday the 15th and Sunday the 19th lie
// in the week left out and give Friday the 10th. A start on Wednesday the 8th drops the Monday of
// its own week, so nothing has fallen due by the 9th and the first date is Friday the 10th.
const SurveyDateCase kSurveyDates[] = {
    {"NoneBeforeItsDate", 0, 1, 0, "2025-03-10", nullptr, "2025-03-09", "<null>"},
    {"NoneOnItsDateOnly", 0, 1, 0, "2025-03-10", nullptr, "2025-09-01", "2025-03-10"},
    {"DailyEveryDay", 1, 1, 0, "2025-03-10", nullptr, "2025-03-15", "2025-03-15"},
    {"DailyEveryThirdDay", 1, 3, 0, "2025-03-10", nullptr, "2025-03-15", "2025-03-13"},
    {"DailyStopsAtTheEnd", 1, 1, 0, "2025-03-10", "2025-03-12", "2025-04-01", "2025-03-12"},
    {"FortnightlyOffWeekGivesTheFridayBefore", 2, 2, 17, "2025-01-06", nullptr, "2025-01-15", "2025-01-10"},
    {"FortnightlyOnWeekMonday", 2, 2, 17, "2025-01-06", nullptr, "2025-01-20", "2025-01-20"},
    {"FortnightlySundayOfTheOffWeek", 2, 2, 17, "2025-01-06", nullptr, "2025-01-19", "2025-01-10"},
    {"WeeklyWithoutDaysTakesTheStartsWeekday", 2, 1, 0, "2025-01-08", nullptr, "2025-01-20", "2025-01-15"},
    {"WeeklyDaysBeforeAMidweekStartDoNotCount", 2, 1, 17, "2025-01-08", nullptr, "2025-01-09", "<null>"},
    {"WeeklyFirstFridayAfterAMidweekStart", 2, 1, 17, "2025-01-08", nullptr, "2025-01-10", "2025-01-10"},
    {"MonthlyFrom29FebruaryInMarch", 3, 1, 0, "2024-02-29", nullptr, "2024-03-30", "2024-03-29"},
    {"MonthlyFrom29FebruaryBeforeTheNext", 3, 1, 0, "2024-02-29", nullptr, "2024-04-28", "2024-03-29"},
    {"MonthlyFrom29FebruaryInAShortFebruary", 3, 1, 0, "2024-02-29", nullptr, "2025-02-28", "2025-02-28"},
    {"MonthlyFrom29FebruaryBackOnThe29th", 3, 1, 0, "2024-02-29", nullptr, "2025-03-29", "2025-03-29"},
    {"QuarterlyFrom31JanuaryInApril", 3, 3, 0, "2025-01-31", nullptr, "2025-05-15", "2025-04-30"},
    {"QuarterlyFrom31JanuaryInJuly", 3, 3, 0, "2025-01-31", nullptr, "2025-07-31", "2025-07-31"},
    {"YearlyFrom29February", 3, 12, 0, "2024-02-29", nullptr, "2026-03-01", "2026-02-28"},
};

class SurveyDateTest : public SurveyScheduleTest, public ::testing::WithParamInterface<SurveyDateCase> {};

TEST_P(SurveyDateTest, TheLastDateIsTheSchedules) {
  const SurveyDateCase &c = GetParam();
  // All five columns are written together, so no case depends on the recurrence or end date the
  // fixture gave schedule 91.
  Sql(QStringLiteral("UPDATE \"SurveySchedule\" SET \"Recurring\" = $1, \"RecurringInterval\" = $2, "
                     "\"RecurringDay\" = $3, \"StartDate\" = $4::timestamp, \"EndDate\" = $5::timestamp "
                     "WHERE \"SurveyScheduleID\" = 91"),
      {Int(c.recurring), Int(c.interval), Int(c.days), Text(c.start), Text(c.end)});
  auto surveyor = Surveyor(false);
  // A SQL NULL arrives from Column as the text "<null>", which lets the cases without a date be
  // compared like the others.
  EXPECT_EQ(Column(*surveyor, QStringLiteral("SELECT \"SurveySchedule_LastDate\"(91, $1::date)"), {Text(c.onOrBefore)}),
            QString::fromLatin1(c.last));
}

INSTANTIATE_TEST_SUITE_P(Recurrences, SurveyDateTest, ::testing::ValuesIn(kSurveyDates),
                         [](const ::testing::TestParamInfo<SurveyDateCase> &info) {
                           return std::string(info.param.label);
                         });

// --- alerts and their jobs ---------------------------------------------------------------------

const QString kSurveyAlerts = QStringLiteral(
    "SELECT concat_ws(':', a.\"AlertLinkID\", a.\"ScheduleDesc\", a.\"SurveyName\", a.\"SiteName\", a.\"AlertDate\") "
    "FROM \"SurveySchedule_Alerts\"($1::date) a");
// The arguments are passed by name, so renaming a parameter of the function breaks these calls
// even if its types and order stay the same.
const QString kCreateSurveyJob =
    QStringLiteral("SELECT \"JobID\" FROM \"Alert_CreateJob_Survey\"(\"SurveyScheduleLocationID\" => $1, "
                   "\"ScheduleDate\" => $2::date)");

struct SurveyAlertCase {
  const char *label;
  // The test always runs it, so a case that needs no change holds the harmless "SELECT 1".
  const char *change; // SQL run first
  const char *today;
  // Location, schedule, survey, site and date joined by colons. An empty string means that no
  // alert is listed.
  const char *alerts;
};

// A location shows its latest due date at most, never a backlog. JobCreationDay moves the day of
// listing, not the date listed: with -3 the 24th already appears on the 21st, and with 3 the 20th
// is not yet listed on the 22nd, so the 10th still stands. In the last case the job for the 20th
// leaves the list empty, although the 10th never had a job.
const SurveyAlertCase kSurveyAlertCases[] = {
    {"TheLatestDateDue", "SELECT 1", "2025-01-22",
     "92:Ridge audits:Fire audit:Ridge Tower:2025-01-20"},
    {"NothingBeforeTheStart", "SELECT 1", "2025-01-05", ""},
    {"ACreateDayBeforeListsTheDateEarly",
     "UPDATE \"SurveySchedule\" SET \"JobCreationDay\" = -3 WHERE \"SurveyScheduleID\" = 91", "2025-01-21",
     "92:Ridge audits:Fire audit:Ridge Tower:2025-01-24"},
    {"ACreateDayAfterListsTheDateLate",
     "UPDATE \"SurveySchedule\" SET \"JobCreationDay\" = 3 WHERE \"SurveyScheduleID\" = 91", "2025-01-22",
     "92:Ridge audits:Fire audit:Ridge Tower:2025-01-10"},
    {"AnInactiveLocationIsLeftOut",
     "UPDATE \"SurveyScheduleLocation\" SET \"InActive\" = true WHERE \"SurveyScheduleLocationID\" = 92",
     "2025-01-22", ""},
    {"AnInactiveScheduleIsLeftOut",
     "UPDATE \"SurveySchedule\" SET \"InActive\" = true WHERE \"SurveyScheduleID\" = 91", "2025-01-22", ""},
    {"AJobOfALaterDateCoversEarlierOnes",
     "INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\") VALUES (7001, 1); "
     "INSERT INTO \"SurveyScheduleLocationJob\" VALUES (92, '2025-01-20', 7001)",
     "2025-01-22", ""},
};

class SurveyAlertTest : public SurveyScheduleTest, public ::testing::WithParamInterface<SurveyAlertCase> {};

TEST_P(SurveyAlertTest, ListTheLocationsWhoseLatestDateIsDue) {
  const SurveyAlertCase &c = GetParam();
  // The change has to be in place before the alerts are read, since they are worked out from the
  // rows as they stand.
  Sql(QString::fromLatin1(c.change));
  auto surveyor = Surveyor(false);
  EXPECT_EQ(Column(*surveyor, kSurveyAlerts, {Text(c.today)}), QString::fromLatin1(c.alerts));
}

INSTANTIATE_TEST_SUITE_P(Alerts, SurveyAlertTest, ::testing::ValuesIn(kSurveyAlertCases),
                         [](const ::testing::TestParamInfo<SurveyAlertCase> &info) {
                           return std::string(info.param.label);
                         });

TEST_F(SurveyScheduleTest, TodaysAlertsAreThoseOfTheCurrentDate) {
  // A daily schedule that began yesterday falls on today whatever day the test runs, and still
  // does if midnight passes between this update and the query.
  Sql(QStringLiteral("UPDATE \"SurveySchedule\" SET \"StartDate\" = current_date - 1, \"Recurring\" = 1, "
                     "\"RecurringInterval\" = 1 WHERE \"SurveyScheduleID\" = 91"));
  auto surveyor = Surveyor(false);
  EXPECT_EQ(Column(*surveyor, QStringLiteral("SELECT \"AlertDate\" = current_date FROM \"Alert_Survey\"()")),
            QStringLiteral("t"));
}

TEST_F(SurveyScheduleTest, AnAlertsJobIsTheSurveyAtItsPlaceForItsDateAndLeavesTheList) {
  // Tenant 61 and level 73 give the job values of its own to carry over, so each place column
  // checked below has a different number. With ControlledByID null the job is still expected to go
  // to company 52.
  Sql(QStringLiteral("UPDATE \"SurveySchedule\" SET \"CompanyTenantID\" = 61, \"ControlledByID\" = NULL "
                     "WHERE \"SurveyScheduleID\" = 91; "
                     "UPDATE \"SurveyScheduleLocation\" SET \"SiteBuildingLevelID\" = 73 "
                     "WHERE \"SurveyScheduleLocationID\" = 92"));
  auto surveyor = Surveyor(false);
  const QString job = Column(*surveyor, kCreateSurveyJob, {Int(92), Text("2025-01-20")});
  // The queries below look the job up by this ID, so without one there is nothing further to
  // check.
  ASSERT_FALSE(job.isEmpty());
  // concat_ws skips NULL arguments together with their separator, so a column left unfilled
  // shortens the string and fails the comparison. The job's text is the survey's name followed by
  // the schedule's, and the last item is true when the job was entered by the user "surveyor".
  EXPECT_EQ(Column(*surveyor,
                   QStringLiteral("SELECT concat_ws('|', j.\"JobStatusID\", j.\"ClientCompanyID\", j.\"CompanyTenantID\", "
                                  "j.\"SiteID\", j.\"BuildingSiteID\", j.\"SiteBuildingLevelID\", j.\"IssuedToCompanyID\", "
                                  "j.\"RequiredDate\"::date, j.\"SurveyScheduleLocationID\", j.\"JobDesc\", "
                                  "j.\"EnteredBy\" = (SELECT u.\"UserID\" FROM \"sa_User\" u WHERE u.\"UserName\" = "
                                  "'surveyor')) FROM \"Job\" j WHERE j.\"JobID\" = $1::bigint"),
                   {Text(job.toLatin1().constData())}),
            QStringLiteral("1|51|61|71|72|73|52|2025-01-20|92|Fire audit - Ridge audits|t"));
  // On this day the 20th would be listed if it had no job, as the first alert case shows, so the
  // empty answer comes from the job just made.
  EXPECT_EQ(Column(*surveyor, kSurveyAlerts, {Text("2025-01-22")}), QString());
  // The schedule's job history lists it.
  EXPECT_EQ(Column(*surveyor, QStringLiteral("SELECT concat_ws('|', h.\"JobID\", h.\"SiteName\", h.\"BuildingName\", "
                                             "h.\"JobStatusDescription\") "
                                             "FROM \"SurveySchedule_JobHistory_ByScheduleID\"(91) h")),
            job + QStringLiteral("|Ridge Tower|North Wing|New"));
  // The next date is listed once it is due.
  EXPECT_EQ(Column(*surveyor, kSurveyAlerts, {Text("2025-01-24")}),
            QStringLiteral("92:Ridge audits:Fire audit:Ridge Tower:2025-01-24"));
}

struct SurveyJobRefusalCase {
  const char *label;
  const char *change;
  int location;
  // A null pointer passes no date at all, which is refused with the same state as a date the
  // schedule does not fall on.
  const char *date;
  // The SQLSTATE tells the reasons apart: 23514 for a date that does not belong to the schedule,
  // P0002 for a location that is absent or inactive, or whose schedule is inactive, and 23505 for
  // a date that already has its job.
  const char *state;
};

// 30 December 2024 is a Monday, a weekday the schedule does use, so its weekday alone would not
// rule it out.
const SurveyJobRefusalCase kSurveyJobRefusals[] = {
    {"ADateTheScheduleDoesNotFallOn", "SELECT 1", 92, "2025-01-15", "23514"},
    {"NoDate", "SELECT 1", 92, nullptr, "23514"},
    {"ADateBeforeTheStart", "SELECT 1", 92, "2024-12-30", "23514"},
    {"ALocationThatDoesNotExist", "SELECT 1", 999, "2025-01-20", "P0002"},
    {"AnInactiveLocation",
     "UPDATE \"SurveyScheduleLocation\" SET \"InActive\" = true WHERE \"SurveyScheduleLocationID\" = 92", 92,
     "2025-01-20", "P0002"},
    {"AnInactiveSchedule", "UPDATE \"SurveySchedule\" SET \"InActive\" = true WHERE \"SurveyScheduleID\" = 91", 92,
     "2025-01-20", "P0002"},
    {"ADateThatHasItsJob",
     "INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\") VALUES (7001, 1); "
     "INSERT INTO \"SurveyScheduleLocationJob\" VALUES (92, '2025-01-20', 7001)",
     92, "2025-01-20", "23505"},
};

class SurveyJobRefusalTest : public SurveyScheduleTest, public ::testing::WithParamInterface<SurveyJobRefusalCase> {};

TEST_P(SurveyJobRefusalTest, MakesNoJob) {
  const SurveyJobRefusalCase &c = GetParam();
  Sql(QString::fromLatin1(c.change));
  // Counted after the change, because the case of a date that has its job inserts job 7001 itself:
  // there the count is 1 before and after, not 0.
  const QString jobs = Scalar(QStringLiteral("SELECT count(*) FROM \"Job\""));
  auto surveyor = Surveyor(false);
  EXPECT_EQ(FailureState(*surveyor, kCreateSurveyJob, {Int(c.location), Text(c.date)}), QString::fromLatin1(c.state));
  // An error alone would not show that nothing was left behind, so the jobs are counted again.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")), jobs);
}

INSTANTIATE_TEST_SUITE_P(Refusals, SurveyJobRefusalTest, ::testing::ValuesIn(kSurveyJobRefusals),
                         [](const ::testing::TestParamInfo<SurveyJobRefusalCase> &info) {
                           return std::string(info.param.label);
                         });

// --- rights ------------------------------------------------------------------------------

TEST_F(SurveyScheduleTest, AUserWithoutTheRightsChangesNothingAndMakesNoJob) {
  // The argument true asks for the user without the rights; the other tests pass false.
  auto surveyor = Surveyor(true);
  for (const QString &change :
       {QStringLiteral("UPDATE \"SurveySchedule\" SET \"ScheduleName\" = 'x' WHERE \"SurveyScheduleID\" = 91"),
        QStringLiteral("INSERT INTO \"SurveySchedule\" (\"SurveyScheduleID\", \"ScheduleName\") VALUES (93, 'x')"),
        QStringLiteral("DELETE FROM \"SurveyScheduleLocation\" WHERE \"SurveyScheduleLocationID\" = 92")})
    EXPECT_NE(FailureState(*surveyor, change), QString()) << change.toStdString();
  // The alerts are listed to every user, as the other kinds are; only their jobs need the right.
  EXPECT_EQ(FailureState(*surveyor, kSurveyAlerts, {Text("2025-01-22")}), QString());
  EXPECT_EQ(FailureState(*surveyor, QStringLiteral("SELECT * FROM \"Alert_Survey\"()")), QString());
  // 42501 is PostgreSQL's insufficient privilege. The same location and date do make a job for a
  // user with the rights, so the refusal is not about the date.
  EXPECT_EQ(FailureState(*surveyor, kCreateSurveyJob, {Int(92), Text("2025-01-20")}), QStringLiteral("42501"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")), QStringLiteral("0"));
  // The loop above accepts any error, so these counts settle that the rows are untouched: no
  // schedule was renamed or added as 'x', and the one location is still there.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SurveySchedule\" WHERE \"ScheduleName\" = 'x'")),
            QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SurveyScheduleLocation\"")), QStringLiteral("1"));
}

TEST_F(SurveyScheduleTest, OnlyTheServerRecordsWhichDateAJobWasMadeFor) {
  // Even a user holding every right: a date marked as done would hide its
  // alert.
  Sql(QStringLiteral("INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\") VALUES (7001, 1)"));
  // Job 7001 already exists, and location 92 does fall on 20 January, so the refusal cannot be
  // blamed on an unknown job or a wrong date.
  auto surveyor = Surveyor(false);
  EXPECT_NE(FailureState(*surveyor, QStringLiteral("INSERT INTO \"SurveyScheduleLocationJob\" "
                                                   "VALUES (92, '2025-01-20', 7001)")),
            QString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SurveyScheduleLocationJob\"")), QStringLiteral("0"));
}

TEST_F(SurveyScheduleTest, ASessionBeforeLoginGetsNothing) {
  // The calls include the weekday functions, which only convert their arguments: they too must
  // fail before login, not just those that read or write schedules.
  auto anonymous = ClientNotLoggedIn();
  for (const QString &call :
       {QStringLiteral("SELECT * FROM \"SurveySchedule_Details_ByScheduleID\"(91)"),
        QStringLiteral("SELECT * FROM \"SurveySchedule_Survey_ByScheduleID\"(91)"),
        QStringLiteral("SELECT * FROM \"SurveySchedule_JobHistory_ByScheduleID\"(91)"),
        QStringLiteral("SELECT * FROM \"SurveySchedule_PlaceNames\"(71, 72, 73, NULL)"),
        QStringLiteral("SELECT * FROM \"Survey_List_All\"()"),
        QStringLiteral("SELECT * FROM \"Survey_CalRecurringDayField\"(true, false, false, false, true, false, false)"),
        QStringLiteral("SELECT * FROM \"Survey_GetRecurringDayField\"(17)"),
        QStringLiteral("SELECT \"SurveySchedule_LastDate\"(91, '2025-01-22')"),
        QStringLiteral("SELECT * FROM \"SurveySchedule_Alerts\"('2025-01-22')"),
        QStringLiteral("SELECT * FROM \"Alert_Survey\"()"),
        QStringLiteral("SELECT * FROM \"Alert_CreateJob_Survey\"(92, '2025-01-20')"),
        QStringLiteral("INSERT INTO \"SurveySchedule\" (\"SurveyScheduleID\") VALUES (93)")})
    EXPECT_NE(FailureState(*anonymous, call), QString()) << call.toStdString();
  // A plain read of the table raises no error; it simply finds no rows, although schedule 91
  // exists. That is why it is checked by its count and not in the loop above.
  EXPECT_EQ(Column(*anonymous, QStringLiteral("SELECT count(*) FROM \"SurveySchedule\"")), QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")), QStringLiteral("0"));
}

} // namespace
