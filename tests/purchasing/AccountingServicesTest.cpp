// The server side of the chart of accounts as the other subsystems and the
// account picker reach it: the data module's services, the picker's list,
// and who may change the chart or the send log.

#include "AccountsFixture.h"

#include <gtest/gtest.h>

namespace {

// Returns the first column of every row, in the order the server sends them. The connection is a
// parameter so that a session that is not logged in can be asked as well.
QStringList Codes(TADOConnection &c, const QString &sql) {
  const PgResult r = c.Exec(sql);
  QStringList codes;
  for (int row = 0; row < r.Rows(); ++row)
    codes << QString::fromUtf8(r.Value(row, 0));
  return codes;
}

// --- the picker's list ------------------------------------------------------

struct ListCase {
  const char *label;
  const char *arguments; // named arguments of Account_DetailedList_All
  QStringList codes;
};

class AccountListTest : public AccountsTest, public ::testing::WithParamInterface<ListCase> {};

// The arguments are pasted between the function's parentheses, so an empty string calls it with
// its defaults. The query has no ORDER BY, yet the lists are compared in order: the function
// itself has to return the accounts sorted by code.
TEST_P(AccountListTest, ListsTheActiveAccountsTheFiltersMatch) {
  const ListCase &c = GetParam();
  EXPECT_EQ(Codes(*dm->ADOConnection,
                  QStringLiteral("SELECT \"AccountCode\" FROM \"Account_DetailedList_All\"(%1)")
                      .arg(QString::fromLatin1(c.arguments))),
            c.codes);
}

// Values 12 and 22 together name 51-300, which is inactive, so the two-segment case is empty.
// '200' occurs inside two active codes but starts none. '4_' would find the 41 accounts if the
// underscore counted as a LIKE wildcard. Asking for inactive accounts returns those alone, not
// both kinds.
INSTANTIATE_TEST_SUITE_P(
    Filters, AccountListTest,
    ::testing::Values(
        ListCase{"no_filter_leaves_out_inactive", "", {"41-200", "41-300", "51-200"}},
        ListCase{"segment_value", "\"AccountSegmentID2\" => 21", {"41-200", "51-200"}},
        ListCase{"two_segments", "\"AccountSegmentID1\" => 12, \"AccountSegmentID2\" => 22", {}},
        ListCase{"code_from_its_start", "\"AccountCode\" => '41'", {"41-200", "41-300"}},
        ListCase{"code_not_inside", "\"AccountCode\" => '200'", {}},
        ListCase{"description_anywhere_any_case", "\"AccountDescription\" => 'north'", {"41-200", "51-200"}},
        ListCase{"wildcards_are_literal", "\"AccountCode\" => '4_'", {}},
        ListCase{"empty_texts_match_all", "\"AccountCode\" => '', \"AccountDescription\" => ''",
                 {"41-200", "41-300", "51-200"}},
        ListCase{"inactive_asked_for", "\"InActive\" => true", {"51-300"}}),
    [](const auto &info) { return std::string(info.param.label); });

// The code filter '41-3' leaves just 41-300, so one row shows its code split over the segment
// columns.
TEST_F(AccountsTest, ListCarriesEachSegmentsCode) {
  const PgResult r = dm->ADOConnection->Exec(QStringLiteral(
      "SELECT \"AccountSegmentCode1\", \"AccountSegmentCode2\", \"AccountSegmentCode3\", \"AccountDescription\" "
      "FROM \"Account_DetailedList_All\"(\"AccountCode\" => '41-3')"));
  // Stops the test here when the row is missing, since the reads below need row 0.
  ASSERT_EQ(r.Rows(), 1);
  EXPECT_EQ(QString::fromUtf8(r.Value(0, 0)), QStringLiteral("41"));
  EXPECT_EQ(QString::fromUtf8(r.Value(0, 1)), QStringLiteral("300"));
  // The column for a third segment exists even though the account has only two; it is null, not an
  // empty text.
  EXPECT_TRUE(r.IsNull(0, 2));
  EXPECT_EQ(QString::fromUtf8(r.Value(0, 3)), QStringLiteral("Sales-South"));
}

TEST_F(AccountsTest, DebtorSegmentValueOfACustomer) {
  // Value 22 is region 300. Customer 57 is tied to it and gets it back, while 58 is tied to
  // nothing and Scalar reports "<null>".
  Sql(QStringLiteral("UPDATE \"LU_AccountSegment\" SET \"CompanyTenantID\" = 57 WHERE \"AccountSegmentID\" = 22"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"AccountSegmentID\" FROM \"Account_GetAccountSegmentID_ByDebtor\"(57)")),
            QStringLiteral("22"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"AccountSegmentID\" FROM \"Account_GetAccountSegmentID_ByDebtor\"(58)")),
            QStringLiteral("<null>"));
}

// --- the data module's services ---------------------------------------------

TEST_F(AccountsTest, CompanyTaxCodeAndRate) {
  // Company 7 uses tax code 1, whose rate is 10; company 8 has none and must get a rate of 0
  // rather than an error.
  Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\", \"TaxCodeID\") VALUES "
                     "(7, 'Harbour Cleaning', 1), (8, 'No Tax Pty', NULL)"));
  EXPECT_EQ(dm->GetCompanyTaxCodeID(7), 1);
  EXPECT_DOUBLE_EQ(dm->GetCompanyTaxRate(7), 10.0);
  EXPECT_DOUBLE_EQ(dm->GetCompanyTaxRate(8), 0.0);
}

// The last argument decides which account of the service type is used: with 0 it is the expense
// account, 3 (51-200), and with 9 the revenue account, 1 (41-200). A service type that does not
// exist, 6 here, gives an empty code.
TEST_F(AccountsTest, ServiceTypeAccountCodeForCostsAndForSales) {
  Sql(QStringLiteral("INSERT INTO \"LU_ServiceType\" (\"ServiceTypeID\", \"ServiceTypeDesc\", \"ExpenseID\", "
                     "\"RevenueID\") VALUES (5, 'Cleaning', 3, 1)"));
  EXPECT_EQ(dm->CalculateAccountCode(5, 0, 0, 0), QStringLiteral("51-200"));
  EXPECT_EQ(dm->CalculateAccountCode(5, 0, 0, 9), QStringLiteral("41-200"));
  EXPECT_EQ(dm->CalculateAccountCode(6, 0, 0, 0), QString());
}

// CheckWebServiceStatus answers true when nothing is logged or the last result is not 0, and false
// once the last result is 0. CheckWebServiceTransmission is false with nothing logged and true
// after a 0. The steps build on each other, so their order matters.
TEST_F(AccountsTest, SendLogKeepsTheLastAnswerPerFormActionAndRecord) {
  const QString form = QStringLiteral("Site Details"), action = QStringLiteral("Creating site");
  EXPECT_TRUE(dm->CheckWebServiceStatus(form, action, 4));
  EXPECT_FALSE(dm->CheckWebServiceTransmission(form, action, 4));
  dm->UpdateWebServiceStatus(form, action, 4, 5);
  EXPECT_TRUE(dm->CheckWebServiceStatus(form, action, 4));
  dm->UpdateWebServiceStatus(form, action, 4, 0);
  EXPECT_FALSE(dm->CheckWebServiceStatus(form, action, 4));
  EXPECT_TRUE(dm->CheckWebServiceTransmission(form, action, 4));
  // The 0 logged for record 4 must not count for record 5 or for another form: form, action and
  // record together identify an entry.
  EXPECT_TRUE(dm->CheckWebServiceStatus(form, action, 5));
  EXPECT_TRUE(dm->CheckWebServiceStatus(QStringLiteral("Company Details"), action, 4));
  // A later result replaces the earlier one, so a 1 after the 0 turns the status back to true.
  dm->UpdateWebServiceStatus(form, action, 4, 1);
  EXPECT_TRUE(dm->CheckWebServiceStatus(form, action, 4));
}

TEST_F(AccountsTest, SelectedAccountingPackage) {
  // Without the option the function returns no row at all, rather than some default package.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"AccountingPackage_Selected\"()")), QStringLiteral("0"));
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("1"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PackageName\" FROM \"AccountingPackage_Selected\"()")),
            QStringLiteral("Great Plains"));
}

TEST_F(AccountsTest, FinancialYearsAroundTheCurrentOne) {
  // Clears the years already in the table, so that the counts below come from the two calls alone.
  Sql(QStringLiteral("DELETE FROM \"LU_FinancialYear\""));
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"FinancialYear_Popluate\"(7, 1, 1)"));
  // The first argument is the starting month, the other two say how many years to add on either
  // side of the current one. The first call makes 1 + 1 + 1 = 3 years. This one covers three as
  // well, but two of them exist already and are not repeated, so four remain.
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"FinancialYear_Popluate\"(7, 0, 2)"));
  // Only month and day are compared, which keeps the expected text valid in whatever year the test
  // runs.
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT string_agg(to_char(\"StartDate\", 'MM-DD') || '/' || to_char(\"EndDate\", 'MM-DD'), ' ' "
                "ORDER BY \"StartDate\") FROM \"LU_FinancialYear\"")),
            QStringLiteral("07-01/06-30 07-01/06-30 07-01/06-30 07-01/06-30"));
  // Exactly one year may contain today; two would mean an overlap and none a gap.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_FinancialYear\" "
                                  "WHERE current_date BETWEEN \"StartDate\" AND \"EndDate\"")),
            QStringLiteral("1"));
}

// Years that start in another month than the ones already there would share
// days with them: population leaves them out and the table refuses them.
TEST_F(AccountsTest, FinancialYearsNeverOverlap) {
  Sql(QStringLiteral("DELETE FROM \"LU_FinancialYear\""));
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"FinancialYear_Popluate\"(7, 1, 1)"));
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"FinancialYear_Popluate\"(1, 1, 1)"));
  // Every January year around today shares months with a July year.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_FinancialYear\"")), QStringLiteral("3"));
  // Joining on the smaller ID compares each pair once and no year with itself. Both comparisons
  // include the end dates, so two years sharing a single day would be counted.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_FinancialYear\" a JOIN \"LU_FinancialYear\" b "
                                  "ON a.\"FinancialYearID\" < b.\"FinancialYearID\" "
                                  "AND a.\"StartDate\" <= b.\"EndDate\" AND b.\"StartDate\" <= a.\"EndDate\"")),
            QStringLiteral("0"));
  // Inserts straight into the table, past the populating function, to show that the table has its
  // own guard. 23P01 is PostgreSQL's state for a violated exclusion constraint.
  auto owner = Connect();
  EXPECT_EQ(FailureState(*owner,
                         QStringLiteral("INSERT INTO \"LU_FinancialYear\" (\"FinancialYearID\", \"Caption\", "
                                        "\"StartDate\", \"EndDate\") VALUES (99, 'Calendar', "
                                        "make_date(extract(year FROM current_date)::integer, 1, 1), "
                                        "make_date(extract(year FROM current_date)::integer, 12, 31))")),
            QStringLiteral("23P01"));
}

// --- the department segment -------------------------------------------------

TEST_F(AccountsTest, DepartmentSegmentFollowsTheDepartmentsAndTheirCodes) {
  // Puts the whole department segment on one line, ordered by code. concat_ws skips nulls, so the
  // CASE without an ELSE adds nothing to an active value.
  const QString values = QStringLiteral(
      "SELECT string_agg(concat_ws(' ', \"AccountSegmentCode\", \"AccountSegmentDesc\", "
      "CASE WHEN \"Inactive\" THEN '(inactive)' END), ' | ' ORDER BY \"AccountSegmentCode\") "
      "FROM \"LU_AccountSegment\" WHERE \"SegmentID\" = 2");
  const auto sync = [this] { dm->ADOConnection->Exec(QStringLiteral("SELECT \"Account_SyncDepartment\"()")); };
  EXPECT_THROW(sync(), EDatabaseError); // no segment chosen yet
  SetOption(QStringLiteral("AccountDepartmentSegmentID"), QStringLiteral("2"));
  // Each department tests one rule. Code 300 already exists as a value and just takes the
  // department's description. A department without a code gives no value. Two departments share
  // MNT, which makes one value, described by the first. FIN belongs to an inactive company and so
  // arrives inactive.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName", "InActive") VALUES (900, 'Harbour Works', false), (910, 'Old Co', true);
INSERT INTO "CompanyDepartment" ("CompanyDepartmentID", "CompanyID", "DepartmentCode", "DepartmentDesc") VALUES
  (901, 900, 'MNT', 'Maintenance'), (902, 900, '300', 'South office'), (903, 900, NULL, 'No code'),
  (904, 900, 'MNT', 'Second with the same code'), (911, 910, 'FIN', 'Finance');
)SQL"));
  sync();
  EXPECT_EQ(Scalar(values), QStringLiteral("200 North | 300 South office | FIN Finance (inactive) | MNT Maintenance"));
  // Renamed, recoded and deleted departments: the values follow, the one of
  // the department gone stays for the accounts that use it, inactive.
  Sql(QStringLiteral("UPDATE \"CompanyDepartment\" SET \"DepartmentDesc\" = 'Works', \"DepartmentCode\" = 'WRK' "
                     "WHERE \"CompanyDepartmentID\" = 901; DELETE FROM \"CompanyDepartment\" "
                     "WHERE \"CompanyDepartmentID\" = 902"));
  sync();
  // Recoding department 901 creates WRK and leaves MNT to 904, whose description now shows. 300
  // lost its department and turns inactive, while 200, which never had one, stays active.
  EXPECT_EQ(Scalar(values), QStringLiteral("200 North | 300 South office (inactive) | FIN Finance (inactive) | "
                                           "MNT Second with the same code | WRK Works"));
}

// --- site budgets after a change of service types ---------------------------

TEST_F(AccountsTest, ServiceTypeChangesReachTheSitesBudgetsKeepingTheirAmounts) {
  // Site 31 has a budget year with amounts for service type 41, and site 32 has no budget at all.
  // The service types are changed after those rows exist, so the rows for 42 and 43 are missing
  // until the function below adds them.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (31, 'Budgeted'), (32, 'Without budgets');
INSERT INTO "LU_BudgetCategory" ("BudgetCategoryID", "BudgetCategoryDesc") VALUES (1, 'Maintenance');
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc", "IncludeInBudget", "IncludeInOutgoing") VALUES
  (41, 'Cleaning', true, true), (42, 'Security', false, false);
INSERT INTO "SiteBudgetYear" ("SiteBudgetYearID", "SiteID", "FinancialYearID", "Budget") VALUES (1, 31, 1, 5000);
INSERT INTO "SiteBudgetServiceType" ("SiteBudgetServiceTypeID", "SiteID", "FinancialYearID", "BudgetCategoryID",
  "ServiceTypeID", "Budget") VALUES (1, 31, 1, 1, 41, 1200);
INSERT INTO "SiteBudget" ("SiteBudgetID", "SiteID", "FinancialYearID", "ServiceTypeID", "Budget")
  VALUES (1, 31, 1, 41, 300);
-- A new service type, and one changed to count in budgets and outgoings.
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc", "IncludeInBudget", "IncludeInOutgoing") VALUES
  (43, 'Gardening', true, false);
UPDATE "LU_ServiceType" SET "IncludeInBudget" = true, "IncludeInOutgoing" = true WHERE "ServiceTypeID" = 42;
)SQL"));
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"ServiceType_PopulateBudgetAndOutgoing\"()"));
  // Types 42 and 43 now count in budgets and get rows without an amount, shown as "-", while the
  // 1200 of type 41 is kept. Site 32 gets nothing because it has no budget year.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat(\"SiteID\", ':', \"ServiceTypeID\", '=', "
                                  "coalesce(\"Budget\"::text, '-')), ' ' ORDER BY \"SiteID\", \"ServiceTypeID\") "
                                  "FROM \"SiteBudgetServiceType\"")),
            QStringLiteral("31:41=1200.00 31:42=- 31:43=-"));
  // This table follows the outgoings flag: 42 was switched on and is added, 43 has it off and is
  // left out.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat(\"SiteID\", ':', \"ServiceTypeID\", '=', "
                                  "coalesce(\"Budget\"::text, '-')), ' ' ORDER BY \"SiteID\", \"ServiceTypeID\") "
                                  "FROM \"SiteBudget\"")),
            QStringLiteral("31:41=300.00 31:42=-"));
  // The function fills in service types for existing years only; it must not open a budget year
  // for site 32.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SiteBudgetYear\"")), QStringLiteral("1"));
}

// Value 21 is region 200, used by accounts 1 and 3 (41-200 and 51-200). Both have a budget row, so
// a budget that was left behind, or that blocked the deletion, would show. The accounts of region
// 300 must survive, including the inactive one.
TEST_F(AccountsTest, DeletingASegmentValueDeletesItsAccountsAndBudgets) {
  Sql(QStringLiteral("INSERT INTO \"AccountBudget\" (\"AccountBudgetID\", \"AccountID\", \"FinancialYearID\", "
                     "\"Budget\") VALUES (1, 1, 1, 1200), (2, 3, 1, 500)"));
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"LU_AccountSegment_Delete\"(21)"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"AccountCode\", ' ' ORDER BY 1) FROM \"Account\"")),
            QStringLiteral("41-300 51-300"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"AccountBudget\"")), QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_AccountSegment\" WHERE \"AccountSegmentID\" = 21")),
            QStringLiteral("0"));
}

// --- who may do what --------------------------------------------------------

enum class Who { NotLoggedIn, Ordinary, Denied };

// One statement, the kind of session that runs it, and the SQLSTATE it must end with. 42501 is
// PostgreSQL's state for insufficient privilege.
struct AccessCase {
  const char *label;
  Who who;
  const char *sql;
  const char *state; // "" when it succeeds
};

class ChartAccessTest : public AccountsTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(ChartAccessTest, RefusesWhatTheSessionMayNotDo) {
  const AccessCase &c = GetParam();
  // A denied user is an ordinary login created with the flag set, so the two differ in rights
  // alone; the session that is not logged in comes from its own helper.
  auto connection = c.who == Who::NotLoggedIn ? NotLoggedIn() : OrdinaryUser(c.who == Who::Denied);
  EXPECT_EQ(StateOf(*connection, QString::fromLatin1(c.sql)), QString::fromLatin1(c.state));
}

// Shared by the anonymous, ordinary and denied cases, so that a different outcome can only come
// from the session.
const char *const kNewAccount =
    "INSERT INTO \"Account\" (\"AccountID\", \"AccountCode\", \"AccountDescription\") VALUES (9, '99', 'New')";

// Functions refuse a session without a login outright, but a plain SELECT on the table succeeds,
// hence the empty state for "anonymous_reads_no_table". Denied users lose changes to the chart and
// tax codes but can still list accounts. Ordinary users may send a site, yet cannot reach the log,
// the stored requests or the queue function directly.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChartAccessTest,
    ::testing::Values(
        AccessCase{"anonymous_lists_nothing", Who::NotLoggedIn, "SELECT * FROM \"Account_DetailedList_All\"()",
                   "42501"},
        AccessCase{"anonymous_reads_no_table", Who::NotLoggedIn, "SELECT count(*) FROM \"Account\"", ""},
        AccessCase{"anonymous_sends_nothing", Who::NotLoggedIn, "SELECT * FROM \"WebServiceOut_CreateUpdateUser\"(1)",
                   "42501"},
        AccessCase{"anonymous_logs_nothing", Who::NotLoggedIn,
                   "SELECT \"WebService_UpdateStatus\"('User Details', 'Create Update User', 1, 0)", "42501"},
        AccessCase{"anonymous_changes_no_account", Who::NotLoggedIn, kNewAccount, "42501"},
        AccessCase{"user_lists_accounts", Who::Ordinary, "SELECT * FROM \"Account_DetailedList_All\"()", ""},
        AccessCase{"user_with_the_right_adds_an_account", Who::Ordinary, kNewAccount, ""},
        AccessCase{"user_sends_a_record", Who::Ordinary, "SELECT * FROM \"WebServiceOut_CreateSite\"(1)", ""},
        // A user is sent by the users form's Save: only one who may maintain users.
        AccessCase{"user_sends_no_user", Who::Ordinary, "SELECT * FROM \"WebServiceOut_CreateUpdateUser\"(1)", "42501"},
        AccessCase{"user_cannot_forge_the_log", Who::Ordinary,
                   "INSERT INTO \"WebServiceLog\" (\"FormCaption\", \"ActionName\", \"RecordID\", \"Result\") "
                   "VALUES ('User Details', 'Create Update User', 1, 0)",
                   "42501"},
        AccessCase{"user_cannot_read_the_requests", Who::Ordinary, "SELECT * FROM \"WebServiceOutgoing\"", "42501"},
        AccessCase{"user_cannot_call_the_queue", Who::Ordinary,
                   "SELECT * FROM \"WebService_QueueRequest\"('X', 'Account', 'AccountID', 1)", "42501"},
        AccessCase{"denied_user_adds_no_account", Who::Denied, kNewAccount, "42501"},
        AccessCase{"denied_user_changes_no_account", Who::Denied, "UPDATE \"Account\" SET \"InActive\" = true",
                   "42501"},
        AccessCase{"denied_user_deletes_no_segment_value", Who::Denied, "SELECT \"LU_AccountSegment_Delete\"(21)",
                   "42501"},
        AccessCase{"denied_user_adds_no_tax_code", Who::Denied,
                   "INSERT INTO \"LU_TaxCode\" (\"TaxCodeID\", \"Description\") VALUES (5, 'Free')", "42501"},
        AccessCase{"denied_user_still_lists_accounts", Who::Denied, "SELECT * FROM \"Account_DetailedList_All\"()",
                   ""}),
    [](const auto &info) { return std::string(info.param.label); });

// Complements the access case in which the same session may read the table without an error:
// success alone does not show that the rows are hidden, so the result itself has to be empty.
TEST_F(AccountsTest, AnonymousSessionSeesNoAccountRows) {
  auto c = NotLoggedIn();
  EXPECT_EQ(Codes(*c, QStringLiteral("SELECT \"AccountCode\" FROM \"Account\"")), QStringList());
}

} // namespace
