// The contract form's functions on the server as clients reach them: the
// duplicate-schedule, expiry and work-type checks, the counts, and what a
// user without the contract form's rights and a session before login are
// refused.

#include "RecordFormFixture.h"

#include "Connection.h"
#include "PgResult.h"

#include <gtest/gtest.h>

namespace {

constexpr const char *kContractClerkPassword = "Clerk#2026";

// Contract 501 holds schedule 301 once in year 91 and rate periods 601
// (July 2024 to June 2025, work type 3 in it) and 602 (the year after);
// 502 holds schedule 301 twice in year 91; 503 finished in 2020 with 301
// still active on it. Coolair does air conditioning only. Schedule 301 maintains assets 81 and 82; one job was
// raised under 501 and one bought under it.
const char *const kContractProcsData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (12, 'Coolair');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Campus', 12);
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") VALUES (31, 'Chiller');
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "SiteID", "AssetTypeID") VALUES
  (81, 'A-81', 'Chiller 1', 41, 31), (82, 'A-82', 'Chiller 2', 41, 31);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "ServiceProviderCompanyID", "ClientID") VALUES
  (301, 'Campus plant', 41, 12, 12);
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "OrderIndex") VALUES
  (401, 301, 81, 1), (402, 301, 82, 2);
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate") VALUES
  (91, '2024/25', '2024-07-01', '2025-06-30');
INSERT INTO "LU_WorkType" ("WorkTypeID", "WorkTypeDesc") VALUES (3, 'Air Conditioning'), (4, 'Fire Services');
INSERT INTO "CompanyWorkType" ("CompanyWorkTypeID", "CompanyID", "WorkTypeID") VALUES (1, 12, 3);
INSERT INTO "Contract" ("ContractID", "ContractDescription", "StartDate", "FinishDate", "ClientCompanyID") VALUES
  (501, 'Campus plant', '2024-07-01', '2030-06-30', 12), (502, 'Twice', '2024-07-01', '2030-06-30', 12),
  (503, 'Long over', '2019-01-01', '2020-12-31', 12);
INSERT INTO "ContractSchedule" ("ContractScheduleID", "ContractID", "ScheduleID", "FinancialYearID") VALUES
  (801, 501, 301, 91), (802, 502, 301, 91), (803, 502, 301, 91), (804, 503, 301, 91);
INSERT INTO "ContractDate" ("ContractDateID", "ContractID", "StartDate", "FinishDate") VALUES
  (601, 501, '2024-07-01', '2025-06-30'), (602, 501, '2025-07-01', '2026-06-30');
INSERT INTO "ContractDateWorkType" ("ContractWorkTypeID", "ContractDateID", "WorkTypeID") VALUES (701, 601, 3);
)SQL";

class ContractProcsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kContractProcsData));
    Sql(QStringLiteral("INSERT INTO \"LU_JobStatus\" (\"JobStatusID\", \"OrderNo\", \"JobStatusDescription\") "
                       "VALUES (1, 1, 'New'); "
                       "INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"ContractID\", \"PurchaseContractID\") "
                       "VALUES (9001, 1, 501, NULL), (9002, 1, NULL, 501), (9003, 1, 502, NULL)"));
  }
  std::unique_ptr<TADOConnection> Clerk(bool denied) {
    return OrdinaryClient(QStringLiteral("contract_clerk"), QString::fromLatin1(kContractClerkPassword),
                          denied ? QStringList{QStringLiteral("TContractDetailFrm"), QStringLiteral("TMainFrm")}
                                 : QStringList{});
  }
  static QString Value(TADOConnection &c, const QString &sql) { return QString::fromUtf8(c.Exec(sql).Value(0, 0)); }
};

struct ContractCheckCase {
  const char *label;
  const char *call;
  const char *result;
};

class ContractCheckTest : public ContractProcsTest, public ::testing::WithParamInterface<ContractCheckCase> {};

TEST_P(ContractCheckTest, TheChecksAnswerForTheContract) {
  auto clerk = Clerk(false);
  EXPECT_EQ(Value(*clerk, QString::fromLatin1(GetParam().call)), QString::fromLatin1(GetParam().result));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ContractCheckTest,
    ::testing::Values(
        ContractCheckCase{"once_per_year", "SELECT \"HasDuplicates\" FROM \"Contract_CheckDuplicateSchedules_ByContractID\"(501)", "f"},
        ContractCheckCase{"twice_in_a_year", "SELECT \"HasDuplicates\" FROM \"Contract_CheckDuplicateSchedules_ByContractID\"(502)", "t"},
        ContractCheckCase{"running", "SELECT \"Expired\" FROM \"Contract_CheckContractExpired_ByContractID\"(501)", "f"},
        ContractCheckCase{"finished_with_active_schedules", "SELECT \"Expired\" FROM \"Contract_CheckContractExpired_ByContractID\"(503)", "t"},
        ContractCheckCase{"same_work_type_same_period", "SELECT \"Valid\" FROM \"ContractDateWorkType_Check\"(601, NULL, 3)", "f"},
        ContractCheckCase{"the_row_itself", "SELECT \"Valid\" FROM \"ContractDateWorkType_Check\"(601, 701, 3)", "t"},
        ContractCheckCase{"another_work_type", "SELECT \"Valid\" FROM \"ContractDateWorkType_Check\"(601, NULL, 4)", "t"},
        ContractCheckCase{"a_later_period", "SELECT \"Valid\" FROM \"ContractDateWorkType_Check\"(602, NULL, 3)", "t"},
        ContractCheckCase{"suppliers_work_types_dropped_down",
                          "SELECT string_agg(\"WorkTypeID\"::text, ',') FROM \"Contract_ListWorkType_ByCompanyID\"(12, false, true)", "3"},
        ContractCheckCase{"every_work_type_sold", "SELECT string_agg(\"WorkTypeID\"::text, ',') FROM \"Contract_ListWorkType_ByCompanyID\"(12, true, true)", "3,4"},
        ContractCheckCase{"every_work_type_unfiltered_so_stored_ones_show",
                          "SELECT string_agg(\"WorkTypeID\"::text, ',') FROM \"Contract_ListWorkType_ByCompanyID\"(12, false, false)", "3,4"},
        ContractCheckCase{"jobs_raised_and_bought", "SELECT \"Count\" FROM \"Contract_JobHistoryCount_ByContractID\"(501)", "2"},
        ContractCheckCase{"assets_of_the_schedules", "SELECT \"Count\" FROM \"ContractDate_AssetCount_ByContractID\"(501)", "2"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- attacks -------------------------------------------------------------------------------

// Every call and write that changes a contract, as a client sends it.
const char *const kContractWrites[] = {
    "SELECT \"Contract_SetSchedulesInActive_ByContractID\"(503)",
    "INSERT INTO \"ContractDate\" (\"ContractDateID\", \"ContractID\") VALUES (699, 501)",
    "UPDATE \"Contract\" SET \"ContractDescription\" = 'Taken' WHERE \"ContractID\" = 501",
    "DELETE FROM \"ContractDateWorkType\" WHERE \"ContractWorkTypeID\" = 701",
};

const QString kContractState = QStringLiteral(
    "SELECT (SELECT string_agg(\"ContractScheduleID\" || ':' || \"InActive\", ',' ORDER BY 1) FROM "
    "\"ContractSchedule\") || '|' || (SELECT string_agg(\"ContractDateID\"::text, ',' ORDER BY 1) FROM "
    "\"ContractDate\") || '|' || (SELECT string_agg(\"ContractDescription\", ',' ORDER BY \"ContractID\") FROM "
    "\"Contract\") || '|' || (SELECT count(*) FROM \"ContractDateWorkType\")");

TEST_F(ContractProcsTest, AUserWithoutTheContractFormsRightsChangesNothing) {
  const QString before = Scalar(kContractState);
  auto denied = Clerk(true);
  for (const char *call : kContractWrites)
    EXPECT_FALSE(FailureState(*denied, QString::fromLatin1(call)).isEmpty()) << call;
  EXPECT_EQ(Scalar(kContractState), before);
  // With the rights the same call does its work.
  auto clerk = Clerk(false);
  EXPECT_EQ(FailureState(*clerk, QString::fromLatin1(kContractWrites[0])), QString());
  EXPECT_NE(Scalar(kContractState), before);
}

TEST_F(ContractProcsTest, ASessionThatHasNotLoggedInIsRefusedEveryFunction) {
  const QString before = Scalar(kContractState);
  auto stranger = ClientNotLoggedIn();
  QStringList calls;
  for (const char *call : kContractWrites)
    calls << QString::fromLatin1(call);
  for (const char *read :
       {"Contract_Detail_ByContractID(501)", "ContractDate_ByContractID(501)",
        "ContractDateWorkType_Details_ByContractDateID(601)",
        "ContractDateWorkTypeRate_Details_ByContractDateWorkTypeID(701)", "Contract_MarkupCostType_ByContractID(501)",
        "Contract_MarkupCostTypeRate_ByContractMarkupCostTypeID(1)", "LU_ContractType_All()",
        "LU_ContractStatus_All()", "LU_ContractCategory_All()", "LU_CPIType()", "LU_Frequency_MonthlyOrLonger()",
        "Contract_Address_ByCompanyID(12)", "Contract_ListDocument_ByContractID(501)",
        "Contract_ListWorkType_ByCompanyID(12, false, false)", "Contract_CheckDuplicateSchedules_ByContractID(501)",
        "Contract_CheckContractExpired_ByContractID(503)", "ContractDateWorkType_Check(601, NULL, 3)",
        "Contract_JobHistoryCount_ByContractID(501)", "ContractDate_AssetCount_ByContractID(501)"}) {
    const QString text = QString::fromLatin1(read);
    const int paren = text.indexOf(QLatin1Char('('));
    calls << QStringLiteral("SELECT * FROM \"%1\"%2").arg(text.left(paren), text.mid(paren));
  }
  for (const QString &call : calls)
    EXPECT_FALSE(FailureState(*stranger, call).isEmpty()) << call.toStdString();
  // The search's view reads the tables as its reader, who sees no row.
  EXPECT_EQ(Value(*stranger, QStringLiteral("SELECT count(*) FROM \"ContractSearch\"")), QStringLiteral("0"));
  EXPECT_EQ(Scalar(kContractState), before);
}

} // namespace
