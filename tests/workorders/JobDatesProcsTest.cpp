// The server's due dates of a job: by priority in all time and in working
// time (working hours, weekends, public holidays), the response date in the
// issued-to company's hours, the attendance date, the default site of a
// client, the sale invoice's due date and the late-date colours. Each as a
// table of cases, called as a logged-in user; none answers a session that
// has not logged in.

#include "JobsFixture.h"

#include "Exceptions.h"

namespace {

using ::PrintTo;

// Mon 2026-12-21 .. Fri 2026-12-25 (Christmas, a public holiday) is the
// week most cases run in. The organisation works 09:00 to 17:00; company
// 21 07:00 to 15:00, company 22 keeps no hours, company 23 hours that end
// before they start.
class JobDatesProcsTest : public JobsTest {
protected:
  // Derived fixtures call this before adding their own sites, tenants or jobs, because those rows
  // refer to companies 24 to 26 inserted here. New rows need ids that are still free in both
  // places.
  void SetUp() override {
    JobsTest::SetUp();
    // The priorities carry the cases' arithmetic. As the expected dates show, units 1 to 5 count
    // as minutes, hours, days, weeks and months, and a NULL unit has a different default in each
    // column group: days for DaysOffset (priority 1), minutes for ResponseTimeMins (priority 3),
    // hours for AttendanceOffset (priority 2). An offset of 0 means no due date, not one due at
    // once. The holiday has a day and a month but no year. Of the opening hours only the time of
    // day shows in the results, not the 1899 date.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (20, 'Organisation'), (21, 'Early Birds'),
  (22, 'No Hours'), (23, 'Night Shift'), (24, 'Client One'), (25, 'Client Two'), (26, 'Client Three');
UPDATE "Company" SET "NormalHourStartTime" = '1899-12-30 09:00', "NormalHourEndTime" = '1899-12-30 17:00'
WHERE "CompanyID" = 20;
UPDATE "Company" SET "NormalHourStartTime" = '1899-12-30 07:00', "NormalHourEndTime" = '1899-12-30 15:00'
WHERE "CompanyID" = 21;
UPDATE "Company" SET "NormalHourStartTime" = '1899-12-30 18:00', "NormalHourEndTime" = '1899-12-30 06:00'
WHERE "CompanyID" = 23;
INSERT INTO "PublicHoliday" ("PublicHolidayID", "PublicHolidayDesc", "Day", "Month") VALUES (1, 'Christmas Day', 25, 12);
INSERT INTO "LU_JobPriority" ("JobPriorityID", "JobPriorityDesc", "DaysOffset", "RequiredUnitID", "BusinessHours",
  "ResponseTimeMins", "ResponseUnitID", "ResponseBusinessHours", "AttendanceOffset", "AttendanceUnitID",
  "AttendanceBusinessHours") VALUES
  (1, 'Two days', 2, NULL, false, 0, NULL, false, 0, NULL, false),
  (2, 'Three working days', 3, 3, true, 0, NULL, false, 5, NULL, false),
  (3, 'Four working hours', 4, 2, true, 120, NULL, true, 0, NULL, false),
  (4, 'Ninety minutes', 90, 1, false, 0, NULL, false, 0, NULL, false),
  (5, 'A working week', 1, 4, true, 0, NULL, false, 1, 3, true),
  (6, 'A working month', 1, 5, true, 30, 1, false, 0, NULL, false),
  (7, 'No times', 0, NULL, false, 0, NULL, false, 0, NULL, false);
)SQL"));
    // Makes company 20 the organisation whose hours apply where no other company's do. Moving its
    // 09:00 to 17:00 shifts the working-hour cases, including the response cases of companies 22
    // and 23, which fall back on it.
    SetOption(QStringLiteral("CompanyID"), QStringLiteral("20"));
  }

  // The one value a function call gives, as text ("<null>" for null).
  QString Call(const QString &sql, const SqlParams &params) {
    const auto rows = Rows(Client(), sql, params);
    return rows.size() == 1 ? rows.first().value(QStringLiteral("v")) : QStringLiteral("<rows %1>").arg(rows.size());
  }
  // Ids and timestamps alike travel as text, which is why most statements cast their placeholders.
  // A null pointer becomes an SQL NULL, so a table can leave an argument empty with nullptr.
  static SqlParam Param(const char *value) {
    return value ? SqlParam::Text(QByteArray(value)) : SqlParam::Null();
  }
};

// ---------------------------------------------------------------- required

struct RequiredCase {
  // Labels become part of the test name, so each must be non-null, unique within its table and
  // made of letters and digits only, as GoogleTest requires.
  const char *label;
  const char *received;
  const char *priority;
  // Written with seconds, as the database prints a timestamp, although the inputs leave them out.
  const char *due; // null: no due date
};

// Working time counts only open hours on working days. Priority 3 adds four hours: from Thursday
// 24 December 16:00 one hour is used by 17:00, Friday is the holiday, the weekend is skipped, and
// the other three run from Monday 09:00 to 12:00. Working days keep the time of day: three from
// Friday 18 December are the 21st, 22nd and 23rd, at 10:00. A working month is a calendar month
// moved on to a working day: 25 November gives 25 December, a holiday, hence Monday the 28th.
const RequiredCase kRequiredCases[] = {
    {"DaysInAllTime", "2026-12-18 10:00", "1", "2026-12-20 10:00:00"},
    {"WorkingDaysSkipTheWeekend", "2026-12-18 10:00", "2", "2026-12-23 10:00:00"},
    {"WorkingDaysSkipAPublicHoliday", "2026-12-23 10:00", "2", "2026-12-29 10:00:00"},
    {"WorkingHoursWithinADay", "2026-12-21 10:00", "3", "2026-12-21 14:00:00"},
    {"WorkingHoursGoOnTheNextMorning", "2026-12-21 15:00", "3", "2026-12-22 11:00:00"},
    {"WorkingHoursStartAtOpening", "2026-12-21 06:00", "3", "2026-12-21 13:00:00"},
    {"WorkingHoursSkipHolidayAndWeekend", "2026-12-24 16:00", "3", "2026-12-28 12:00:00"},
    {"WorkingHoursFromAWeekendStartMonday", "2026-12-19 12:00", "3", "2026-12-21 13:00:00"},
    {"MinutesInAllTime", "2026-12-19 23:00", "4", "2026-12-20 00:30:00"},
    {"AWorkingWeekIsFiveWorkingDays", "2026-12-18 10:00", "5", "2026-12-28 10:00:00"},
    {"AWorkingMonthEndsOnAWorkingDay", "2026-11-25 10:00", "6", "2026-12-28 10:00:00"},
    {"APriorityWithoutTimeGivesNone", "2026-12-18 10:00", "7", nullptr},
    {"NoReceivedDateGivesNone", nullptr, "1", nullptr},
    {"NoPriorityGivesNone", "2026-12-18 10:00", nullptr, nullptr},
    {"AnUnknownPriorityGivesNone", "2026-12-18 10:00", "999", nullptr},
};

// Mixes in WithParamInterface rather than deriving from TestWithParam, because JobDatesProcsTest
// is already a GoogleTest fixture and a second Test base would be ambiguous. The other
// parameterised fixtures do the same.
class RequiredDateTest : public JobDatesProcsTest, public ::testing::WithParamInterface<RequiredCase> {};

// Arguments are passed by name, so the parameter names of the server function are under test too:
// renaming one there breaks every case here.
TEST_P(RequiredDateTest, IsDueByThePriority) {
  const RequiredCase &c = GetParam();
  EXPECT_EQ(Call(QStringLiteral("SELECT \"RequiredDate\" AS v FROM \"Job_CalculateRequiredDate\"("
                                "\"ReceivedDate\" => $1::timestamp, \"JobPriorityID\" => $2::integer)"),
                 {Param(c.received), Param(c.priority)}),
            QString::fromLatin1(c.due ? c.due : "<null>"));
}

// The generator names each case by its label instead of its index, giving for example
// Cases/RequiredDateTest.IsDueByThePriority/DaysInAllTime, so rows can be reordered without
// changing test names.
INSTANTIATE_TEST_SUITE_P(Cases, RequiredDateTest, ::testing::ValuesIn(kRequiredCases),
                         [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- response

struct ResponseCase {
  const char *label;
  // The issued-to company, whose hours count only when the priority's response is in working time.
  const char *company;
  const char *priority;
  const char *from;
  const char *due;
};

// Priority 3 allows 120 working minutes. Company 21 closes at 15:00, so from 14:00 one hour is
// left that day and the other ends at 08:00, an hour after it opens at 07:00. Company 23 has hours
// from 18:00 to 06:00, which count as none, so the organisation's apply: 16:00 to 17:00, then
// 09:00 to 10:00 the next day. Priority 6 is not in working time for its response, so its 30
// minutes run past midnight on a Saturday.
const ResponseCase kResponseCases[] = {
    {"InTheCompanysOwnHours", "21", "3", "2026-12-21 14:00", "2026-12-22 08:00:00"},
    {"InTheOrganisationsHoursWhenTheCompanyKeepsNone", "22", "3", "2026-12-21 14:00", "2026-12-21 16:00:00"},
    {"HoursEndingBeforeTheyStartAreNoHours", "23", "3", "2026-12-21 16:00", "2026-12-22 10:00:00"},
    {"MinutesOfAUnitInAllTime", "21", "6", "2026-12-19 23:50", "2026-12-20 00:20:00"},
    {"NoCompanyGivesNone", nullptr, "3", "2026-12-21 14:00", nullptr},
    {"APriorityWithoutResponseGivesNone", "21", "1", "2026-12-21 14:00", nullptr},
};

class ResponseDateTest : public JobDatesProcsTest, public ::testing::WithParamInterface<ResponseCase> {};

// The null company case expects no date even though the organisation's hours exist: the fallback
// is for a company without hours, not for a missing company.
TEST_P(ResponseDateTest, IsDueInTheIssuedToCompanysTime) {
  const ResponseCase &c = GetParam();
  EXPECT_EQ(Call(QStringLiteral("SELECT \"RequiredDate\" AS v FROM \"Job_CalculateResponseRequiredDate\"("
                                "\"CompanyID\" => $1::integer, \"JobPriorityID\" => $2::integer, "
                                "\"FromDate\" => $3::timestamp)"),
                 {Param(c.company), Param(c.priority), Param(c.from)}),
            QString::fromLatin1(c.due ? c.due : "<null>"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ResponseDateTest, ::testing::ValuesIn(kResponseCases),
                         [](const auto &info) { return std::string(info.param.label); });

// -------------------------------------------------------------- attendance

struct AttendanceCase {
  const char *label;
  const char *priority;
  const char *from;
  const char *due;
};

// Priority 2 counts its required date in working days but its attendance in all time, so five
// hours from Friday 22:00 end on Saturday at 03:00. Priority 5 adds one working day: from Thursday
// 24 December it passes the holiday and the weekend and lands on Monday the 28th at the same time
// of day.
const AttendanceCase kAttendanceCases[] = {
    {"HoursByDefaultInAllTime", "2", "2026-12-18 22:00", "2026-12-19 03:00:00"},
    {"AWorkingDayAfterAHoliday", "5", "2026-12-24 10:00", "2026-12-28 10:00:00"},
    {"APriorityWithoutAttendanceGivesNone", "1", "2026-12-18 22:00", nullptr},
    {"NoPriorityGivesNone", nullptr, "2026-12-18 22:00", nullptr},
};

class AttendanceDateTest : public JobDatesProcsTest, public ::testing::WithParamInterface<AttendanceCase> {};

TEST_P(AttendanceDateTest, IsDueByThePriority) {
  const AttendanceCase &c = GetParam();
  EXPECT_EQ(Call(QStringLiteral("SELECT \"RequiredDate\" AS v FROM \"Job_CalculateAttendanceRequiredDate\"("
                                "\"JobPriorityID\" => $1::integer, \"FromDate\" => $2::timestamp)"),
                 {Param(c.priority), Param(c.from)}),
            QString::fromLatin1(c.due ? c.due : "<null>"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AttendanceDateTest, ::testing::ValuesIn(kAttendanceCases),
                         [](const auto &info) { return std::string(info.param.label); });

// Leaves out the start argument and uses priority 2, whose attendance is five hours in all time,
// so the result does not depend on the weekday or hour of the run. PostgreSQL keeps localtimestamp
// fixed within a transaction, so the subtraction in the same statement can be compared exactly,
// with no tolerance. The second check ties the text column to the date column, to the minute.
TEST_F(JobDatesProcsTest, DueDatesComeFromNowWhenNoStartIsGivenAndAreWrittenOut) {
  const auto row = Rows(Client(), QStringLiteral("SELECT \"RequiredDate\" - localtimestamp(0) AS span, "
                                                 "\"RequiredDateString\" = to_char(\"RequiredDate\", "
                                                 "'YYYY-MM-DD HH24:MI') AS written "
                                                 "FROM \"Job_CalculateAttendanceRequiredDate\"(2)"))
                       .first();
  // The span is an interval printed by the database, to whole seconds because both sides are; a
  // fraction left in the due date would show up here.
  EXPECT_EQ(row.value(QStringLiteral("span")), QStringLiteral("05:00:00"));
  // PostgreSQL writes a true boolean as the text t.
  EXPECT_EQ(row.value(QStringLiteral("written")), QStringLiteral("t"));
}

// ------------------------------------------------------------ default site

struct DefaultSiteCase {
  const char *label;
  const char *client;
  // The tenant is optional; when it has an active site, that site goes before any search of the
  // client's own.
  const char *tenant;
  const char *site; // "site|building"
};

// A site or building is proposed only when exactly one active candidate remains. Client 25 has
// sites 32 and 33, so it gets none by itself, but tenant 51 points to 33, whose single building is
// 43. Tenant 52 points to site 30, which is inactive, so client 24 falls back to 31, with building
// 41 because 40 is inactive. Client 26 has one site with two active buildings, so only the site is
// filled.
const DefaultSiteCase kDefaultSiteCases[] = {
    {"TheClientsOnlyActiveSiteAndBuilding", "24", nullptr, "31|41"},
    {"NoneWhenTheClientHasTwoSites", "25", nullptr, "<null>|<null>"},
    {"TheSiteButNoBuildingWhenItHasTwo", "26", nullptr, "34|<null>"},
    {"TheTenantsSiteBeforeTheClients", "25", "51", "33|43"},
    {"TheClientsSiteWhenTheTenantsIsInactive", "24", "52", "31|41"},
    {"NoneWithoutAClient", nullptr, nullptr, "<null>|<null>"},
};

class DefaultSiteTest : public JobDatesProcsTest, public ::testing::WithParamInterface<DefaultSiteCase> {
protected:
  // The inactive rows 30 and 40 matter as much as the active ones: without them the cases would
  // not show that closed sites and buildings are left out of the count.
  void SetUp() override {
    JobDatesProcsTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID", "InActive") VALUES
  (31, 'One', 24, false), (30, 'One Closed', 24, true), (32, 'Two A', 25, false), (33, 'Two B', 25, false),
  (34, 'Three', 26, false);
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName", "InActive") VALUES
  (41, 31, 'Main', false), (40, 31, 'Old', true), (43, 33, 'Only', false), (44, 34, 'East', false),
  (45, 34, 'West', false);
INSERT INTO "LU_Entity" ("EntityID", "EntityDesc") VALUES ('E1', 'Owner');
UPDATE "Company" SET "EntityID" = 'E1' WHERE "CompanyID" IN (24, 25);
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "EntityID", "SiteID") VALUES
  (51, 25, 'Tenant of B', 'E1', 33), (52, 24, 'Tenant elsewhere', 'E1', 30);
)SQL"));
  }
};

// Both ids are joined into one text so that Call can compare them at once. PostgreSQL's concat
// skips nulls, so each id gets its own coalesce to keep a missing one visible.
TEST_P(DefaultSiteTest, IsTheOnlyCandidate) {
  const DefaultSiteCase &c = GetParam();
  EXPECT_EQ(Call(QStringLiteral("SELECT concat(coalesce(\"SiteID\"::text, '<null>'), '|', "
                                "coalesce(\"SiteBuildingID\"::text, '<null>')) AS v FROM \"Job_CalculateDefaultSite\"("
                                "\"CompanyID\" => $1::integer, \"CompanyTenantID\" => $2::integer)"),
                 {Param(c.client), Param(c.tenant)}),
            QString::fromLatin1(c.site));
}

INSTANTIATE_TEST_SUITE_P(Cases, DefaultSiteTest, ::testing::ValuesIn(kDefaultSiteCases),
                         [](const auto &info) { return std::string(info.param.label); });

// ------------------------------------------------------- sale invoice due

struct InvoiceDueCase {
  const char *label;
  int job;
  const char *due;
};

// The term is added to the day of the invoice and the time is dropped: 1 December 15:30 plus 30
// days is 31 December 00:00, and plus the tenant's 14 days is 15 December. Job 64's client has no
// term, so the day itself is due. Job 69 is never inserted, yet still has to give one row with a
// null.
const InvoiceDueCase kInvoiceDueCases[] = {
    {"NoneBeforeTheJobIsInvoiced", 61, nullptr},
    {"TheClientsTermFromTheDayInvoiced", 62, "2026-12-31 00:00:00"},
    {"TheTenantsTermBeforeTheClients", 63, "2026-12-15 00:00:00"},
    {"TheDayInvoicedWithoutATerm", 64, "2026-12-01 00:00:00"},
    {"NoneForAJobThatIsNot", 69, nullptr},
};

class SaleInvoiceDueDateTest : public JobDatesProcsTest, public ::testing::WithParamInterface<InvoiceDueCase> {
protected:
  // Jobs 62 and 63 differ only in the tenant, so the difference in their due dates comes from the
  // tenant's term alone.
  void SetUp() override {
    JobDatesProcsTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_PaymentTerm" ("PaymentTermID", "PaymentTermDesc", "Days") VALUES (71, '30 days', 30), (72, '14 days', 14);
UPDATE "Company" SET "PaymentTermID" = 71 WHERE "CompanyID" = 24;
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "PaymentTermID") VALUES (53, 24, 'Quick', 72);
INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "CompanyTenantID", "InvoiceDate") VALUES
  (61, 1, 24, NULL, NULL), (62, 1, 24, NULL, '2026-12-01 15:30'), (63, 1, 24, 53, '2026-12-01 15:30'),
  (64, 1, 25, NULL, '2026-12-01 15:30');
)SQL"));
  }
};

TEST_P(SaleInvoiceDueDateTest, FollowsThePaymentTerm) {
  const InvoiceDueCase &c = GetParam();
  EXPECT_EQ(Call(QStringLiteral("SELECT \"DueDate\" AS v FROM \"Job_GetSalesInvoiceDueDate\"(\"JobID\" => $1)"),
                 {Int(c.job)}),
            QString::fromLatin1(c.due ? c.due : "<null>"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SaleInvoiceDueDateTest, ::testing::ValuesIn(kInvoiceDueCases),
                         [](const auto &info) { return std::string(info.param.label); });

// -------------------------------------------------------------- late dates

struct LateCase {
  const char *label;
  // Selects both the pair of arguments to fill and the result row to read, so it must match a name
  // in the test's field list exactly.
  const char *field;
  const char *due;
  const char *done;
  const char *colour; // "32768" green, "255" red, "<null>" plain
};

// The boundary differs by field. A response at its due moment is already red, while attendance and
// completion at that moment are still green. A missing due leaves a response plain but turns an
// attendance or a sale payment red. The supplier's payment is compared by the moment, so 16:00 on
// a due day stored as 00:00 is late; the sale's is compared by the day, so 23:00 on the due day is
// in time and 00:10 the next day is not.
const LateCase kLateCases[] = {
    {"ResponseBeforeItsDueIsGreen", "ResponseReceived", "2026-12-21 10:00", "2026-12-21 09:59", "32768"},
    {"ResponseAtItsDueMomentIsRed", "ResponseReceived", "2026-12-21 10:00", "2026-12-21 10:00", "255"},
    {"ResponseWithoutADueIsPlain", "ResponseReceived", nullptr, "2026-12-21 10:00", "<null>"},
    {"ResponseNotYetReceivedIsGreen", "ResponseReceived", "2026-12-21 10:00", nullptr, "32768"},
    {"AttendedOnThePlannedMomentIsGreen", "AttendedDate", "2026-12-21 10:00", "2026-12-21 10:00", "32768"},
    {"AttendedAfterThePlanIsRed", "AttendedDate", "2026-12-21 10:00", "2026-12-21 10:01", "255"},
    {"AttendedWithoutAPlanIsRed", "AttendedDate", nullptr, "2026-12-21 10:00", "255"},
    {"CompletedWhenRequiredIsGreen", "CompletedDate", "2026-12-21 10:00", "2026-12-21 10:00", "32768"},
    {"CompletedLateIsRed", "CompletedDate", "2026-12-21 10:00", "2026-12-22 08:00", "255"},
    {"NeitherRequiredNorCompletedIsGreen", "CompletedDate", nullptr, nullptr, "32768"},
    {"QuoteInTimeIsGreen", "QuoteReceivedDate", "2026-12-21 10:00", "2026-12-20 10:00", "32768"},
    {"QuoteLateIsRed", "QuoteReceivedDate", "2026-12-21 10:00", "2026-12-22 10:00", "255"},
    {"SupplierPaidInTimeIsGreen", "SupplierInvoicePaidDate", "2026-12-21 00:00", "2026-12-20 16:00", "32768"},
    {"SupplierPaidLateIsRed", "SupplierInvoicePaidDate", "2026-12-21 00:00", "2026-12-21 16:00", "255"},
    {"SalePaidLateOnItsDueDayIsGreen", "SaleInvoicePaidDate", "2026-12-21 00:00", "2026-12-21 23:00", "32768"},
    {"SalePaidTheDayAfterIsRed", "SaleInvoicePaidDate", "2026-12-21 00:00", "2026-12-22 00:10", "255"},
    {"SalePaidWithoutADueDateIsRed", "SaleInvoicePaidDate", nullptr, "2026-12-22 00:10", "255"},
};

class LateDateColourTest : public JobDatesProcsTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateDateColourTest, MarksTheDoneDate) {
  const LateCase &c = GetParam();
  // The due and done pairs in the order of the function's parameters.
  const QStringList fields{QStringLiteral("ResponseReceived"), QStringLiteral("AttendedDate"),
                           QStringLiteral("CompletedDate"), QStringLiteral("QuoteReceivedDate"),
                           QStringLiteral("SupplierInvoicePaidDate"), QStringLiteral("SaleInvoicePaidDate")};
  // Ends up with thirteen values: six pairs for $1 to $12, then the field name for $13. Pairs of
  // the fields not under test stay null. For AttendedDate, for example, only $3 and $4 can carry
  // values.
  SqlParams params;
  for (const QString &field : fields) {
    const bool tested = field == QLatin1String(c.field);
    // The sale invoice's pair is (due, paid) like the others.
    params.push_back(Param(tested ? c.due : nullptr));
    params.push_back(Param(tested ? c.done : nullptr));
  }
  // Must be added after the loop, since the placeholders are bound by position.
  params.push_back(SqlParam::Text(QByteArray(c.field)));
  EXPECT_EQ(Call(QStringLiteral("SELECT coalesce(\"Colour\"::text, '<null>') AS v FROM \"Job_LateDateColours\"("
                                "$1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) WHERE \"FieldName\" = $13"),
                 params),
            QString::fromLatin1(c.colour));
}

INSTANTIATE_TEST_SUITE_P(Cases, LateDateColourTest, ::testing::ValuesIn(kLateCases),
                         [](const auto &info) { return std::string(info.param.label); });

// ------------------------------------------------------------ before login

struct RefusedCase {
  const char *label;
  const char *sql;
};

// Each statement has to be valid apart from the login, or the database would report another error
// than the refusal. The ids need not exist: job 62, for one, is inserted only by the sale invoice
// fixture.
const RefusedCase kRefusedCases[] = {
    {"RequiredDate", "SELECT * FROM \"Job_CalculateRequiredDate\"(now()::timestamp, 1)"},
    {"ResponseDate", "SELECT * FROM \"Job_CalculateResponseRequiredDate\"(21, 3)"},
    {"AttendanceDate", "SELECT * FROM \"Job_CalculateAttendanceRequiredDate\"(2)"},
    {"DefaultSite", "SELECT * FROM \"Job_CalculateDefaultSite\"(24, NULL)"},
    {"SaleInvoiceDueDate", "SELECT * FROM \"Job_GetSalesInvoiceDueDate\"(62)"},
    {"LateColours", "SELECT * FROM \"Job_LateDateColours\"(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                    "NULL, NULL, NULL, NULL)"},
    {"WorkingDay", "SELECT \"Job_IsWorkingDay\"(current_date)"},
    {"NotificationList", "SELECT * FROM \"JobNotification_List_ByJobID\"(1)"},
    {"NotificationCount", "SELECT * FROM \"JobNotification_Count_ByJobID\"(1)"},
    {"NotificationSend", "SELECT \"JobNotification_Send\"(1)"},
};

class RefusedBeforeLoginTest : public JobDatesProcsTest, public ::testing::WithParamInterface<RefusedCase> {};

// Uses a separate session instead of Client(), and compares the whole message, so a call that
// fails for another reason does not pass as a refusal.
TEST_P(RefusedBeforeLoginTest, SaysToLogInFirst) {
  const auto session = NotLoggedIn();
  EXPECT_EQ(Refusal(*session, QString::fromLatin1(GetParam().sql)), QStringLiteral("You are not logged in."));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedBeforeLoginTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
