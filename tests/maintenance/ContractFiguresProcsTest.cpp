// A contract's schedule figures on the server as the contract form's user
// reaches them inside the form's edit: spreading budgets over the months by
// the dates, frequency and rises, what populating keeps and applying
// replaces, invoiced months, copying to the next year, the matrix, and what
// a user without the contract form's rights, a user not editing the
// contract and a session before login are refused.

#include "RecordFormFixture.h"

#include "Connection.h"
#include "PgResult.h"

#include <gtest/gtest.h>

namespace {

// Runs the server's contract figure functions on a real database and compares the months they
// store with worked figures. SetUp loads a small set of years, schedules and one contract; a test
// then changes the contract through Sql, opens a user's connection with Editor, calls the
// functions through Call and reads twelve months back as one text with Months. Editor comes after
// the Sql changes, since it starts the transaction and asks for the record lock the writing
// functions need. Months reads on that same connection, so it sees figures not yet committed. The
// closing tests expect refusals instead and compare the stored rows before and after.
constexpr const char *kContractFiguresPassword = "Contracts#2026";

// Financial years from 1 July (9001: 2024-25, 9002: 2025-26, 9003:
// 2026-27). Schedule 301 holds asset 81, whose monthly check costs 100 an
// item; schedule 302 holds nothing. Purchase contract 700 runs through the
// first year and is edited by contract_editor.
const char *const kContractFiguresData = R"SQL(
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate") VALUES
  (9001, 'FY 2024-25', '2024-07-01', '2025-06-30'), (9002, 'FY 2025-26', '2025-07-01', '2026-06-30'),
  (9003, 'FY 2026-27', '2026-07-01', '2027-06-30');
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'City Council');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Civic Centre', 11);
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc") VALUES (71, 'Mechanical');
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") VALUES (31, 'Chiller');
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES
  (91, 'Monthly', 30), (93, 'Quarterly', 91);
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID") VALUES (61, 31, 91);
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "SiteID", "AssetTypeID") VALUES (81, 'A-81', 'Chiller', 41, 31);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "ServiceTypeID", "ScheduleStartDate") VALUES
  (301, 'Civic plant', 41, 71, '2024-07-01'), (302, 'Civic lifts', 41, 71, '2024-07-01');
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "OrderIndex") VALUES (401, 301, 81, 1);
INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID",
                                          "FrequencyID", "BudgetCostPerItem") VALUES (501, 301, 61, 91, 100);
INSERT INTO "LU_ReviewType" ("ReviewTypeID", "ReviewTypeDesc", "CPI") VALUES (5, 'CPI (all groups)', true);
INSERT INTO "sa_CPISetting" ("CPISettingID", "ChangeDate") VALUES (1, '2024-06-01'), (2, '2025-06-15');
INSERT INTO "sa_CPISettingIndex" ("CPISettingID", "ReviewTypeID", "CPIIndex") VALUES (1, 5, 120), (2, 5, 124.2);
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'Open')
  ON CONFLICT DO NOTHING;
INSERT INTO "Contract" ("ContractID", "ContractDescription", "StartDate", "FinishDate", "RecordLockedBy") VALUES
  (700, 'Civic maintenance', '2024-07-01', '2025-06-30', 'contract_editor');
)SQL";

// The twelve months of a schedule's row in a year, in cents.
const QString kContractFiguresMonths = QStringLiteral(
    "SELECT coalesce((SELECT array_to_string(ARRAY[\"M1\", \"M2\", \"M3\", \"M4\", \"M5\", \"M6\", \"M7\", \"M8\", "
    "\"M9\", \"M10\", \"M11\", \"M12\"]::numeric(19,2)[], ',') FROM \"ContractSchedule\" "
    "WHERE \"ContractID\" = 700 AND \"ScheduleID\" = $1 AND \"FinancialYearID\" = $2), 'none')");

// The seed leaves the contract's FrequencyID, IncAmount and CPISettingID out, so a case that does
// not set them expects the plain monthly budget with no rise. Changing those seed values would
// shift the expected figures of nearly all the tests built on this fixture.
class ContractFiguresProcsTest : public RecordFormTest {
protected:
  // The base fixture's set-up has to run first, because Sql, which loads the data here, belongs to
  // it.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kContractFiguresData));
  }
  // A user of the contract form; denied the forms named. Inside the edit of
  // contract 700 when editing.
  std::unique_ptr<TADOConnection> Editor(const QStringList &denied = {}, bool editing = true,
                                         const QString &name = QStringLiteral("contract_editor")) {
    auto c = OrdinaryClient(name, QString::fromLatin1(kContractFiguresPassword), denied);
    // The transaction opens before the lock is asked for, so the lock and the figures written
    // afterwards belong to one edit, and nothing here commits it. The lock request goes through
    // FailureState with its result dropped: a user denied the form is refused the lock but still
    // gets a connection with which to try the functions.
    c->BeginTrans();
    // Refused to a user who may not edit contracts.
    if (editing)
      FailureState(*c, QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Contract', 700)"));
    return c;
  }
  // Reads contract 700 only. A year without a row gives "none", which differs from a row of zeros
  // ("0.00,0.00,..."), so a test can tell a year outside the dates from an empty one. The query
  // takes the row as a single value, so two rows for the same schedule and year would make
  // PostgreSQL raise an error instead of picking one.
  static QString Months(TADOConnection &c, qint64 schedule, qint64 year) {
    const PgResult r = c.Exec(kContractFiguresMonths, {SqlParam::Text(QByteArray::number(schedule)),
                                                       SqlParam::Text(QByteArray::number(year))});
    return QString::fromUtf8(r.Value(0, 0));
  }
  // For statements run for their effect. The result is dropped, so a test that needs a returned
  // message or figure calls Exec itself.
  static void Call(TADOConnection &c, const QString &sql) { c.Exec(sql); }
};

// --- spreading the budget ------------------------------------------------------------------

struct ContractSpreadCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char *label;
  // Run through Sql before the editor's transaction starts. A case that changes nothing passes
  // "SELECT 1", and a case may hold two statements parted by a semicolon, as the rounding cases do
  // to change the budget cost too.
  const char *contract; // a change of contract 700 first
  // The year whose row is compared. Populate fills all the years the dates cross, so one change of
  // the contract can be checked in its first year (9001) and again in a later one (9002 or 9003).
  qint64 year;
  // The text Months returns, M1 (July) first and to the cent, or "none" where no row may exist.
  const char *months;
};

// The fixture is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ContractSpreadTest : public ContractFiguresProcsTest,
                           public ::testing::WithParamInterface<ContractSpreadCase> {};

// Naming schedule 301 in the call is what puts it on the contract: the seed has no
// ContractSchedule row, so the figures read afterwards were all made by this one Populate.
TEST_P(ContractSpreadTest, PopulateSpreadsTheSchedulesBudget) {
  const ContractSpreadCase &c = GetParam();
  Sql(QString::fromLatin1(c.contract));
  auto editor = Editor();
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_Populate\"(700, 301)"));
  // Compared as text, so it matters which month takes a stray cent. 10.05 risen by 3 % is 10.3515
  // a month. Without a frequency the expected months are the steps of a running total rounded to
  // the cent: 31.05 after three months and 41.41 after four make M4 10.36, and 93.16 to 103.52
  // does the same for M10. With a monthly frequency, 124.22 / 12 gives 10.35 for eleven months and
  // the last takes what is left, 124.22 - 113.85 = 10.37.
  EXPECT_EQ(Months(*editor, 301, c.year), QString::fromLatin1(c.months));
}

// Months are not split by days: a start on 15 October still gives October 100.00, and a finish on
// 10 March still gives March 100.00. Rises compound, so 100 at 10 % is 110.00 in the second year
// and 121.00 in the third. The CPI case rises by the ratio of the two index values, 124.2 / 120 =
// 1.035, hence 103.50 and not 110.00. A quarterly frequency gathers three months into the first of
// them, giving 300.00 in M1, M4, M7 and M10.
INSTANTIATE_TEST_SUITE_P(
    Figures, ContractSpreadTest,
    ::testing::Values(
        ContractSpreadCase{"each_month_its_checks_due", "SELECT 1", 9001,
                           "100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00"},
        ContractSpreadCase{"nothing_before_the_start",
                           "UPDATE \"Contract\" SET \"StartDate\" = '2024-10-15' WHERE \"ContractID\" = 700", 9001,
                           "0.00,0.00,0.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00"},
        ContractSpreadCase{"nothing_after_the_finish",
                           "UPDATE \"Contract\" SET \"FinishDate\" = '2025-03-10' WHERE \"ContractID\" = 700", 9001,
                           "100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,0.00,0.00,0.00"},
        ContractSpreadCase{"a_year_outside_the_dates_has_no_row", "SELECT 1", 9002, "none"},
        ContractSpreadCase{"the_next_year_rises_by_the_increase",
                           "UPDATE \"Contract\" SET \"FinishDate\" = '2026-06-30', \"IncAmount\" = 10 "
                           "WHERE \"ContractID\" = 700",
                           9002, "110.00,110.00,110.00,110.00,110.00,110.00,110.00,110.00,110.00,110.00,110.00,110.00"},
        ContractSpreadCase{"every_year_the_dates_cross_gets_a_row",
                           "UPDATE \"Contract\" SET \"FinishDate\" = '2027-06-30', \"IncAmount\" = 10 "
                           "WHERE \"ContractID\" = 700",
                           9003, "121.00,121.00,121.00,121.00,121.00,121.00,121.00,121.00,121.00,121.00,121.00,121.00"},
        ContractSpreadCase{"the_first_year_does_not_rise",
                           "UPDATE \"Contract\" SET \"FinishDate\" = '2026-06-30', \"IncAmount\" = 10 "
                           "WHERE \"ContractID\" = 700",
                           9001, "100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00"},
        ContractSpreadCase{"a_cpi_type_rises_by_its_index_not_the_increase",
                           "UPDATE \"Contract\" SET \"FinishDate\" = '2026-06-30', \"IncAmount\" = 10, "
                           "\"CPISettingID\" = 5 WHERE \"ContractID\" = 700",
                           9002, "103.50,103.50,103.50,103.50,103.50,103.50,103.50,103.50,103.50,103.50,103.50,103.50"},
        ContractSpreadCase{"a_quarterly_contract_pays_every_third_month",
                           "UPDATE \"Contract\" SET \"FrequencyID\" = 93 WHERE \"ContractID\" = 700", 9001,
                           "300.00,0.00,0.00,300.00,0.00,0.00,300.00,0.00,0.00,300.00,0.00,0.00"},
        // 10.05 a month risen by 3 %: 124.218 for the year, 124.22 rounded
        // once whether a frequency pays it or each month keeps its own.
        ContractSpreadCase{"rounded_once_for_the_year_without_a_frequency",
                           "UPDATE \"Contract\" SET \"FinishDate\" = '2026-06-30', \"IncAmount\" = 3 "
                           "WHERE \"ContractID\" = 700; "
                           "UPDATE \"ScheduleAssetTypeFrequency\" SET \"BudgetCostPerItem\" = 10.05",
                           9002, "10.35,10.35,10.35,10.36,10.35,10.35,10.35,10.35,10.35,10.36,10.35,10.35"},
        ContractSpreadCase{"rounded_once_for_the_year_with_a_monthly_frequency",
                           "UPDATE \"Contract\" SET \"FinishDate\" = '2026-06-30', \"IncAmount\" = 3, "
                           "\"FrequencyID\" = 91 WHERE \"ContractID\" = 700; "
                           "UPDATE \"ScheduleAssetTypeFrequency\" SET \"BudgetCostPerItem\" = 10.05",
                           9002, "10.35,10.35,10.35,10.35,10.35,10.35,10.35,10.35,10.35,10.35,10.35,10.37"},
        // 33.3333 a month: rounded once, a quarter is 100.00; rounded per
        // month it would be 99.99.
        ContractSpreadCase{"rounded_once_for_the_year",
                           "UPDATE \"Contract\" SET \"FrequencyID\" = 93 WHERE \"ContractID\" = 700; "
                           "UPDATE \"ScheduleAssetTypeFrequency\" SET \"BudgetCostPerItem\" = 33.3333",
                           9001, "100.00,0.00,0.00,100.00,0.00,0.00,100.00,0.00,0.00,100.00,0.00,0.00"}),
    [](const auto &info) { return std::string(info.param.label); });

// Sets the two functions against each other on the same row. Populate fills in what is missing and
// leaves a typed figure alone; ApplyFigures works the figures out again and overwrites it.
TEST_F(ContractFiguresProcsTest, PopulateKeepsTypedFiguresAndApplyFiguresReplacesThem) {
  auto editor = Editor();
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_Populate\"(700, 301)"));
  // Typed in the figures grid, saved through the server's writer.
  Call(*editor, QStringLiteral("SELECT count(*) FROM \"ContractSchedule\" s, \"sa_Row_Update\"('ContractSchedule', "
                               "'{ContractScheduleID}', ARRAY[s.\"ContractScheduleID\"::text], '{M5}', '{999}', "
                               "'{}', '{}', '{}') w WHERE s.\"ContractID\" = 700"));
  // A null schedule means the schedules already on the contract. Running Populate a second time
  // must not touch M5, so 999.00 stays among the 100.00s.
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_Populate\"(700, NULL)"));
  EXPECT_EQ(Months(*editor, 301, 9001),
            QStringLiteral("100.00,100.00,100.00,100.00,999.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00"));
  // The same row after ApplyFigures: M5 goes from 999.00 back to the budget's 100.00, and the
  // other months come out as they were.
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_ApplyFigures\"(700, NULL)"));
  EXPECT_EQ(Months(*editor, 301, 9001),
            QStringLiteral("100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00"));
  // The finish moved into a second year: its row is made, the first's stay.
  Call(*editor, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('Contract', '{ContractID}', '{700}', '{FinishDate}', "
                               "'{2025-09-30}', '{}', '{}', '{}')"));
  // Schedule 301 is on the contract already, so the null form is enough to make its row for 9002.
  // The contract now ends on 30 September 2025, so July to September get 100.00 and the other nine
  // months 0.00; with no increase set, the second year does not rise.
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_Populate\"(700, NULL)"));
  EXPECT_EQ(Months(*editor, 301, 9002),
            QStringLiteral("100.00,100.00,100.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00"));
}

// A start or finish moved within a year takes in months that were outside
// the dates: they get their figures at once.
struct ContractDateMoveCase {
  const char *label;
  // Sets the narrower dates through Sql, before the editor's transaction and before any figures
  // exist.
  const char *before;
  // Widens the dates again, this time by the editor through the server's row writer, as a save in
  // the form would.
  const char *after;
  const char *months;
};

class ContractDateMoveTest : public ContractFiguresProcsTest,
                             public ::testing::WithParamInterface<ContractDateMoveCase> {};

// Two kinds of month must be told apart after the move: one holding 0.00 because it lay outside
// the dates, which now gets its figure, and one holding a typed figure, which stays. For the
// earlier start, October to 1 August, M2 and M3 go from 0.00 to 100.00, M6 keeps 999.00, and M1
// stays 0.00 because July is still before the start.
TEST_P(ContractDateMoveTest, TheMonthsTakenInGetTheirFigures) {
  const ContractDateMoveCase &c = GetParam();
  Sql(QString::fromLatin1(c.before));
  auto editor = Editor();
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_Populate\"(700, 301)"));
  // The row's key is made by the server, so the statement finds it: the function in FROM is called
  // with the key of the ContractSchedule row beside it, once per row found. The count is there
  // just to give the statement a result.
  Call(*editor, QStringLiteral("SELECT count(*) FROM \"ContractSchedule\" s, \"sa_Row_Update\"('ContractSchedule', "
                               "'{ContractScheduleID}', ARRAY[s.\"ContractScheduleID\"::text], '{M6}', '{999}', "
                               "'{}', '{}', '{}') w WHERE s.\"ContractID\" = 700"));
  Call(*editor, QString::fromLatin1(c.after));
  // Moving the date changes the contract alone; this call is what brings the months up to date
  // with it.
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_Populate\"(700, NULL)"));
  EXPECT_EQ(Months(*editor, 301, 9001), QString::fromLatin1(c.months));
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ContractDateMoveTest,
    ::testing::Values(
        ContractDateMoveCase{"an_earlier_start",
                             "UPDATE \"Contract\" SET \"StartDate\" = '2024-10-15' WHERE \"ContractID\" = 700",
                             "SELECT * FROM \"sa_Row_Update\"('Contract', '{ContractID}', '{700}', '{StartDate}', "
                             "'{2024-08-01}', '{}', '{}', '{}')",
                             "0.00,100.00,100.00,100.00,100.00,999.00,100.00,100.00,100.00,100.00,100.00,100.00"},
        ContractDateMoveCase{"a_later_finish",
                             "UPDATE \"Contract\" SET \"FinishDate\" = '2025-03-10' WHERE \"ContractID\" = 700",
                             "SELECT * FROM \"sa_Row_Update\"('Contract', '{ContractID}', '{700}', '{FinishDate}', "
                             "'{2025-05-31}', '{}', '{}', '{}')",
                             "100.00,100.00,100.00,100.00,100.00,999.00,100.00,100.00,100.00,100.00,100.00,0.00"}),
    [](const auto &info) { return std::string(info.param.label); });

// ApplyFigures, which otherwise overwrites, has to stop at invoiced months. The last invoice is
// dated 2024-09-01: July and August start before that day and keep 1.00, while September starts on
// it, is still open and goes from 1.00 to 100.00.
TEST_F(ContractFiguresProcsTest, InvoicedMonthsKeepTheirFiguresAndLockUpToTheInvoiceDate) {
  // The first year's row was billed for August on 1 September.
  Sql(QStringLiteral(
      "UPDATE \"Contract\" SET \"SalesContract\" = true WHERE \"ContractID\" = 700; "
      "INSERT INTO \"ContractSchedule\" (\"ContractScheduleID\", \"ContractID\", \"ScheduleID\", "
      "\"FinancialYearID\", \"M1\", \"M2\", \"M3\") VALUES (900001, 700, 301, 9001, 1, 1, 1); "
      "INSERT INTO \"SaleInvoice\" (\"SaleInvoiceID\", \"InvoiceNo\", \"SaleInvoiceStatusID\", \"InvoiceDate\") "
      "VALUES (8801, 'S-1', 1, '2024-09-01'); "
      "INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceID\", \"ContractScheduleID\", \"ContractMonth\", "
      "\"TotalExcGST\", \"TotalIncGST\") VALUES (8801, 900001, 2, 1, 1)"));
  auto editor = Editor();
  // This date, not the billed ContractMonth, sets how far the months are locked, so it is checked
  // by itself before the figures that depend on it.
  EXPECT_EQ(QString::fromUtf8(editor->Exec(QStringLiteral(
                "SELECT \"InvoiceDate\"::text FROM \"Contract_GetLastInvoiceDate_ByContractID\"(700)")).Value(0, 0)),
            QStringLiteral("2024-09-01"));
  // Asks for all the contract's schedules to be worked out again, the widest overwrite there is,
  // so the months that survive do so because they are locked.
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_ApplyFigures\"(700, NULL)"));
  EXPECT_EQ(Months(*editor, 301, 9001),
            QStringLiteral("1.00,1.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00,100.00"));
  // The sales matrix shows the month's budget against what was invoiced.
  const PgResult september = editor->Exec(QStringLiteral(
      "SELECT string_agg(\"FieldName\" || '=' || \"Value\"::numeric(19,2), ',' ORDER BY \"FieldOrder\") "
      "FROM \"Contract_FinancialMatrix_ByContractID\"(700, 9001) WHERE \"Month\" = 9"));
  EXPECT_EQ(QString::fromUtf8(september.Value(0, 0)),
            QStringLiteral("SalesBudget=100.00,SalesActual=1.00,SalesVar=99.00,ExtraSales=0.00"));
}

// The sales matrix counts what billed the contract's schedules (routine)
// and its jobs' lines of no schedule (extra), on invoices dated in the
// year; another contract's job and an invoice of another year are not its.
TEST_F(ContractFiguresProcsTest, TheSalesMatrixCountsWhatTheContractBilledInTheYear) {
  // Each line on the invoices tests one rule. On the invoice of 10 September, 40 bills this
  // contract's schedule and 25 its job 7001; 99 belongs to job 7002 and 11 to schedule row 900002,
  // both of contract 701. The 7 bills the right schedule but is dated 5 July 2025, after the
  // year's end.
  Sql(QStringLiteral(
      "UPDATE \"Contract\" SET \"SalesContract\" = true WHERE \"ContractID\" = 700; "
      "INSERT INTO \"Contract\" (\"ContractID\", \"ContractDescription\", \"SalesContract\") "
      "  VALUES (701, 'Other', true); "
      "INSERT INTO \"ContractSchedule\" (\"ContractScheduleID\", \"ContractID\", \"ScheduleID\", "
      "  \"FinancialYearID\", \"M3\") VALUES (900001, 700, 301, 9001, 60), (900002, 701, 301, 9001, 80); "
      "INSERT INTO \"LU_JobView\" (\"JobViewID\", \"JobViewDescription\", \"OrderNo\") VALUES (1, 'All', 1) "
      "  ON CONFLICT DO NOTHING; "
      "INSERT INTO \"LU_JobStatus\" (\"JobStatusID\", \"OrderNo\", \"JobStatusDescription\", \"JobViewID\") "
      "  VALUES (1, 1, 'New', 1) ON CONFLICT DO NOTHING; "
      "INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"CallerName\", \"ContractID\") "
      "  VALUES (7001, 1, 'Clerk', 700), (7002, 1, 'Clerk', 701); "
      "INSERT INTO \"SaleInvoice\" (\"SaleInvoiceID\", \"InvoiceNo\", \"SaleInvoiceStatusID\", \"InvoiceDate\") "
      "  VALUES (8801, 'S-1', 1, '2024-09-10'), (8802, 'S-2', 1, '2025-07-05'); "
      "INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceID\", \"ContractScheduleID\", \"ContractMonth\", \"JobID\", "
      "  \"TotalExcGST\", \"TotalIncGST\") VALUES "
      "  (8801, 900001, 3, NULL, 40, 44), (8801, NULL, NULL, 7001, 25, 27.5), (8801, NULL, NULL, 7002, 99, 99), "
      "  (8801, 900002, 3, NULL, 11, 11), (8802, 900001, 1, NULL, 7, 7)"));
  auto editor = Editor();
  // Month here is the calendar month, so 9 is September, which the schedule row keeps in M3. The
  // amounts are those without GST: 40 and not 44, 25 and not 27.50. The variance is budget less
  // routine sales, 60 - 40 = 20; extra sales are left out of it.
  const PgResult september = editor->Exec(QStringLiteral(
      "SELECT string_agg(\"FieldName\" || '=' || \"Value\"::numeric(19,2), ',' ORDER BY \"FieldOrder\") "
      "FROM \"Contract_FinancialMatrix_ByContractID\"(700, 9001) WHERE \"Month\" = 9"));
  EXPECT_EQ(QString::fromUtf8(september.Value(0, 0)),
            QStringLiteral("SalesBudget=60.00,SalesActual=40.00,SalesVar=20.00,ExtraSales=25.00"));
  // Adds up all the months, so an amount wrongly counted in another month would show here: 40 + 25
  // = 65, where letting in the July 2025 invoice would make it 72.
  const PgResult year = editor->Exec(QStringLiteral(
      "SELECT sum(\"Value\")::numeric(19,2) FROM \"Contract_FinancialMatrix_ByContractID\"(700, 9001) "
      "WHERE \"FieldName\" IN ('SalesActual', 'ExtraSales')"));
  EXPECT_EQ(QString::fromUtf8(year.Value(0, 0)), QStringLiteral("65.00"));
}

TEST_F(ContractFiguresProcsTest, CopyCostsToTheNextYearRisesThemAndSaysSo) {
  // The finish moves into 2025-26 so that the copied months fall inside the contract's dates; the
  // copy keeps to them.
  Sql(QStringLiteral("UPDATE \"Contract\" SET \"FinishDate\" = '2026-06-30' WHERE \"ContractID\" = 700"));
  auto editor = Editor();
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_Populate\"(700, 301)"));
  // Populate has just made rows for both years. The second year's row is deleted here, so the
  // 110.50 found later must come from the copy and not from the budget.
  Call(*editor, QStringLiteral("SELECT count(*) FROM \"ContractSchedule\" s, \"sa_Row_Delete\"('ContractSchedule', "
                               "'{ContractScheduleID}', ARRAY[s.\"ContractScheduleID\"::text]) d "
                               "WHERE s.\"FinancialYearID\" = 9002"));
  // The third argument is a percentage: 100.00 risen by 10.5 % is 110.50. The message counts
  // schedules, not months, and names the year copied to.
  const PgResult r = editor->Exec(
      QStringLiteral("SELECT \"Message\" FROM \"Action_Contract_CopyCostsNextFY\"(700, 9001, 10.5)"));
  EXPECT_EQ(QString::fromUtf8(r.Value(0, 0)), QStringLiteral("The figures of 1 schedule(s) were copied to FY 2025-26."));
  EXPECT_EQ(Months(*editor, 301, 9002),
            QStringLiteral("110.50,110.50,110.50,110.50,110.50,110.50,110.50,110.50,110.50,110.50,110.50,110.50"));
  // Year 9003 is the last in the seed, so there is no year to copy to. The function answers with a
  // message instead of failing.
  const PgResult last = editor->Exec(
      QStringLiteral("SELECT \"Message\" FROM \"Action_Contract_CopyCostsNextFY\"(700, 9003, 0)"));
  EXPECT_EQ(QString::fromUtf8(last.Value(0, 0)), QStringLiteral("There is no financial year after this one."));
}

// A contract from 1 August 2024 to 15 March 2026: July 2025 is inside the
// dates though July 2024 was not, and April to June 2026 are after them.
// The next year's rows are there from populating, or made by the copy:
// July then has nothing to keep and takes the budget's figure.
struct ContractCopyNextYearCase {
  const char *label;
  // Decides whether the target row exists: "SELECT 1" leaves the row Populate made, and the other
  // case deletes it so that the copy has to make its own.
  const char *before; // run by the editor before the copy
};

class ContractCopyNextYearTest : public ContractFiguresProcsTest,
                                 public ::testing::WithParamInterface<ContractCopyNextYearCase> {};

// Both cases must end in the same twelve figures. July 2025 stays at the budget's 100.00, because
// July 2024 lay before the start and has no figure to pass on. August to March copy 100.00 risen
// by 10 % to 110.00, and April to June are 0.00 because the contract ends on 15 March 2026.
TEST_P(ContractCopyNextYearTest, KeepsToTheContractsDates) {
  Sql(QStringLiteral("UPDATE \"Contract\" SET \"StartDate\" = '2024-08-01', \"FinishDate\" = '2026-03-15' "
                     "WHERE \"ContractID\" = 700"));
  auto editor = Editor();
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_Populate\"(700, 301)"));
  // Gives June 2025 a figure of its own. Risen by 10 % it would be 339.91, so a copy that ignored
  // the finish date would show plainly in M12 of the next year, where 0.00 is expected.
  Call(*editor, QStringLiteral("SELECT count(*) FROM \"ContractSchedule\" s, \"sa_Row_Update\"('ContractSchedule', "
                               "'{ContractScheduleID}', ARRAY[s.\"ContractScheduleID\"::text], '{M12}', '{309.01}', "
                               "'{}', '{}', '{}') w WHERE s.\"FinancialYearID\" = 9001"));
  Call(*editor, QString::fromLatin1(GetParam().before));
  // The message is not checked in this test; what counts is the row the copy leaves behind.
  editor->Exec(QStringLiteral("SELECT \"Message\" FROM \"Action_Contract_CopyCostsNextFY\"(700, 9001, 10)"));
  EXPECT_EQ(Months(*editor, 301, 9002),
            QStringLiteral("100.00,110.00,110.00,110.00,110.00,110.00,110.00,110.00,110.00,0.00,0.00,0.00"));
}

INSTANTIATE_TEST_SUITE_P(
    NextYear, ContractCopyNextYearTest,
    ::testing::Values(ContractCopyNextYearCase{"onto_the_rows_populated", "SELECT 1"},
                      ContractCopyNextYearCase{"onto_rows_the_copy_makes",
                                               "SELECT count(*) FROM \"ContractSchedule\" s, \"sa_Row_Delete\"("
                                               "'ContractSchedule', '{ContractScheduleID}', "
                                               "ARRAY[s.\"ContractScheduleID\"::text]) d "
                                               "WHERE s.\"FinancialYearID\" = 9002"}),
    [](const auto &info) { return std::string(info.param.label); });

// Contract 700 is a purchase contract as seeded, so the matrix returns other fields than for a
// sales contract. The names are "band|column" pairs, the form BandedFields splits for the grid,
// and the budget's column carries the name of the schedule's service type, Mechanical.
TEST_F(ContractFiguresProcsTest, ThePurchaseMatrixNamesItsBandsAndColumns) {
  auto editor = Editor();
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_Populate\"(700, 301)"));
  // FieldOrder, not the name, sets the order of the columns, so the joined text checks names,
  // amounts and order together. With nothing bought, the actuals are 0.00 and the routine variance
  // is the whole budget.
  const PgResult fields = editor->Exec(QStringLiteral(
      "SELECT string_agg(\"FieldName\" || '=' || \"Value\"::numeric(19,2), ',' ORDER BY \"FieldOrder\"), "
      "max(\"ChargeMonthDesc\") FROM \"Contract_FinancialMatrix_ByContractID\"(700, 9001) WHERE \"Month\" = 7"));
  EXPECT_EQ(QString::fromUtf8(fields.Value(0, 0)),
            QStringLiteral("Budget|Mechanical=100.00,Actual|Routine=0.00,Actual|Non Routine=0.00,Var|Routine=100.00"));
  EXPECT_EQ(QString::fromUtf8(fields.Value(0, 1)), QStringLiteral("Jul 2024"));
  // The months must all be there even though nothing was spent in them, or the grid would lack
  // rows.
  const PgResult rows = editor->Exec(QStringLiteral(
      "SELECT count(DISTINCT \"Month\") FROM \"Contract_FinancialMatrix_ByContractID\"(700, 9001)"));
  EXPECT_EQ(QString::fromUtf8(rows.Value(0, 0)), QStringLiteral("12"));
}

// Follows two schedules through their life on a contract: offered, added, disabled, deleted.
// Disabling keeps the row and marks it inactive; deleting takes it away.
TEST_F(ContractFiguresProcsTest, AddRemoveAndDisableSchedules) {
  auto editor = Editor();
  // Joins the first column in the order the server returns it. The queries passed in have no ORDER
  // BY, so the expected texts also fix the functions' own order.
  const auto list = [&](const QString &sql) {
    const PgResult r = editor->Exec(sql);
    QStringList ids;
    for (int row = 0; row < r.Rows(); ++row)
      ids << QString::fromUtf8(r.Value(row, 0));
    return ids.join(QLatin1Char(','));
  };
  // Lists the schedules that can still be added. It offers both at first and is empty once both
  // are on the contract.
  EXPECT_EQ(list(QStringLiteral("SELECT \"ScheduleID\" FROM \"Contract_Schedule\"(700)")), QStringLiteral("302,301"));
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_Populate\"(700, 301)"));
  // Schedule 302 has no assets and so no budget, yet it must get its row; otherwise it would still
  // be offered in the list checked next.
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_Populate\"(700, 302)"));
  EXPECT_EQ(list(QStringLiteral("SELECT \"ScheduleID\" FROM \"Contract_Schedule\"(700)")), QString());
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_Disable\"(700, 302)"));
  EXPECT_EQ(list(QStringLiteral("SELECT \"ScheduleID\" || ':' || \"InActive\" || ':' || \"ContractType\" || ':' || "
                                "\"LDescription\" FROM \"ContractDateItem_Details_ByContractDateID\"(700, 9001)")),
            QStringLiteral("302:true:Purchase:Civic lifts,301:false:Purchase:Civic plant"));
  // Deletes the active schedule. The one left is 302, which shows that a disabled schedule still
  // counts as being on the contract.
  Call(*editor, QStringLiteral("SELECT \"Contract_Schedule_Delete\"(700, 301)"));
  EXPECT_EQ(list(QStringLiteral("SELECT \"ScheduleID\" FROM \"Contract_List_Schedule\"(700)")), QStringLiteral("302"));
}

// --- attacks -------------------------------------------------------------------------------

const char *const kContractFigureWrites[] = {
    "SELECT \"Contract_Schedule_Populate\"(700, 302)",
    "SELECT \"Contract_Schedule_Populate\"(700, NULL)",
    "SELECT \"Contract_Schedule_ApplyFigures\"(700, NULL)",
    "SELECT \"Contract_Schedule_Write\"(700, NULL, true)",
    "SELECT \"Contract_Schedule_Delete\"(700, 301)",
    "SELECT \"Contract_Schedule_Disable\"(700, 301)",
    "SELECT * FROM \"Action_Contract_CopyCostsNextFY\"(700, 9001, 5)",
};

// Functions that change nothing. Unlike the writes, they must work for a user who may open
// contracts but not edit them, so they are checked against readsRefused. A new reading function
// belongs in this list to be covered by both refusal tests.
const char *const kContractFigureReads[] = {
    "SELECT * FROM \"ContractDateItem_Details_ByContractDateID\"(700, 9001)",
    "SELECT * FROM \"Contract_List_Schedule\"(700)",
    "SELECT * FROM \"Contract_Schedule\"(700)",
    "SELECT * FROM \"Contract_Schedule_Figures\"(700, NULL)",
    "SELECT * FROM \"Contract_FinancialMatrix_ByContractID\"(700, 9001)",
    "SELECT * FROM \"FinancialYear_CalculateStatus\"(9001)",
    "SELECT * FROM \"Contract_GetOneOffAllocation_ByContractID\"(700, 9001)",
    "SELECT * FROM \"Contract_GetLastInvoiceDate_ByContractID\"(700)",
    "SELECT * FROM \"Contract_PurchaseActuals\"(700, '2024-07-01', '2025-06-30')",
    "SELECT * FROM \"Contract_SalesActuals\"(700, '2024-07-01', '2025-06-30')",
};

// Turns the table into one ordered text, so two states can be compared as strings whatever order
// the rows are stored in. An empty table gives "none", and a row made by a call that should have
// been refused would change the text.
const QString kContractFiguresState = QStringLiteral(
    "SELECT coalesce(string_agg(\"ScheduleID\" || ':' || \"FinancialYearID\" || ':' || \"InActive\" || ':' || "
    "\"M1\" || ':' || \"M12\", ',' ORDER BY \"ScheduleID\", \"FinancialYearID\"), 'none') FROM \"ContractSchedule\"");

struct ContractFiguresAttackCase {
  const char *label;
  // Forms the user has no rights to. Denying TContractDetailFrm stops the writes; the reads are
  // refused once TMainFrm is denied as well.
  QStringList denied;
  // False leaves out the lock request, which gives a user with the form's rights who has not begun
  // an edit.
  bool editing;
  // The seed stores contract_editor in the contract's RecordLockedBy. The two cases without rights
  // use that same name, so being named as the lock's holder must not be enough to write.
  const char *name;
  // Whether the reading functions fail too. The writes are expected to fail in all the cases, so
  // they need no flag.
  bool readsRefused;
};

class ContractFiguresAttackTest : public ContractFiguresProcsTest,
                                  public ::testing::WithParamInterface<ContractFiguresAttackCase> {};

// The calls share one transaction, and the reads come after writes that failed. PostgreSQL refuses
// further statements in a failed transaction, so the cases where reads succeed rely on
// FailureState leaving the transaction usable.
TEST_P(ContractFiguresAttackTest, ChangesNothing) {
  const ContractFiguresAttackCase &c = GetParam();
  // Puts a real row in place, so that Delete, Disable and ApplyFigures have something to act on
  // and are not refused merely for want of a row.
  Sql(QStringLiteral("INSERT INTO \"ContractSchedule\" (\"ContractScheduleID\", \"ContractID\", \"ScheduleID\", "
                     "\"FinancialYearID\", \"M1\", \"M12\") VALUES (900001, 700, 301, 9001, 5, 6)"));
  const QString before = Scalar(kContractFiguresState);
  // For a user without the form's rights the lock request inside Editor is refused as well, so the
  // calls below run with neither the rights nor the lock.
  auto client = Editor(c.denied, c.editing, QString::fromLatin1(c.name));
  for (const char *call : kContractFigureWrites)
    EXPECT_FALSE(FailureState(*client, QString::fromLatin1(call)).isEmpty()) << call;
  for (const char *call : kContractFigureReads)
    EXPECT_EQ(FailureState(*client, QString::fromLatin1(call)).isEmpty(), !c.readsRefused) << call;
  client->RollbackTrans();
  EXPECT_EQ(Scalar(kContractFiguresState), before);
}

INSTANTIATE_TEST_SUITE_P(
    Users, ContractFiguresAttackTest,
    ::testing::Values(
        ContractFiguresAttackCase{"without_the_contract_forms_rights", {"TContractDetailFrm"}, true,
                                  "contract_editor", false},
        ContractFiguresAttackCase{"without_the_right_to_open_contracts", {"TContractDetailFrm", "TMainFrm"}, true,
                                  "contract_editor", true},
        ContractFiguresAttackCase{"not_editing_the_contract", {}, false, "contract_viewer", false}),
    [](const auto &info) { return std::string(info.param.label); });

// Here the reads must fail along with the writes, even those open to a user who may not edit. No
// transaction is begun, so the state read at the end would show a change that any of the calls had
// managed to store.
TEST_F(ContractFiguresProcsTest, ASessionThatHasNotLoggedInIsRefusedEveryFunction) {
  const QString before = Scalar(kContractFiguresState);
  auto stranger = ClientNotLoggedIn();
  for (const char *call : kContractFigureWrites)
    EXPECT_FALSE(FailureState(*stranger, QString::fromLatin1(call)).isEmpty()) << call;
  for (const char *call : kContractFigureReads)
    EXPECT_FALSE(FailureState(*stranger, QString::fromLatin1(call)).isEmpty()) << call;
  EXPECT_EQ(Scalar(kContractFiguresState), before);
}

} // namespace
