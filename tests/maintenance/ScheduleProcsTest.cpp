// The schedule form's functions on the server as clients reach them: one
// provider per frequency, the assets a schedule may take, and what a user
// without the schedule form's rights and a session before login are refused.

#include "RecordFormFixture.h"

#include "Connection.h"
#include "PgResult.h"

#include <gtest/gtest.h>

namespace {

constexpr const char *kSchedulePlannerPassword = "Planner#2026";

// Site 41 holds assets 81 (type 31) and 84 (type 32), site 42 asset 85;
// schedule 301 at site 41 has asset 81 and the checks 501 (frequency 91,
// provider 12) and 502 (frequency 92, provider 12); schedule 302 is another
// of site 41.
const char *const kScheduleProcsData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'City Council'), (12, 'Coolair'), (13, 'Liftco');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Civic Centre', 11), (42, 'Depot', 11);
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") VALUES (31, 'Chiller'), (32, 'Lift');
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES
  (91, 'Monthly check', 30), (92, 'Yearly check', 365);
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID") VALUES
  (61, 31, 91), (62, 31, 92), (63, 32, 91);
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "SiteID", "AssetTypeID") VALUES
  (81, 'A-81', 'Chiller', 41, 31), (84, 'A-84', 'Lift', 41, 32), (85, 'A-85', 'Depot chiller', 42, 31);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "ServiceProviderCompanyID", "ClientID") VALUES
  (301, 'Civic plant', 41, 12, 11), (302, 'Civic lifts', 41, 13, 11);
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "OrderIndex") VALUES (401, 301, 81, 1);
INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID",
                                          "FrequencyID", "ServiceProviderCompanyID") VALUES
  (501, 301, 61, 91, 12), (502, 301, 62, 92, 12);
)SQL";

// Loads the seed for every test here and supplies the two means by which they act as a client:
// Planner opens the client's own connection and First reads an answer from it. Calls without a
// connection argument, such as Sql and Scalar, do not run on the planner's connection.
class ScheduleProcsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kScheduleProcsData));
  }
  // With denied, the two form names are withheld from the user's rights; the empty list withholds
  // nothing. The caller owns the connection and must hold it for as long as it runs statements.
  std::unique_ptr<TADOConnection> Planner(bool denied) {
    return OrdinaryClient(QStringLiteral("schedule_planner"), QString::fromLatin1(kSchedulePlannerPassword),
                          denied ? QStringList{QStringLiteral("TScheduleDetailsFrm"), QStringLiteral("TMainFrm")}
                                 : QStringList{});
  }
  // Joins the rows in the order the server returns them. No row gives an empty text, so an
  // expected 84 proves both that the asset is there and that it is alone.
  static QString First(TADOConnection &c, const QString &sql) {
    const PgResult r = c.Exec(sql);
    QStringList rows;
    for (int row = 0; row < r.Rows(); ++row)
      rows << QString::fromUtf8(r.Value(row, 0));
    return rows.join(QLatin1Char(','));
  }
};

struct ScheduleFrequencyProviderCase {
  const char *label;
  const char *change; // run on the checks first
  // PostgreSQL's text for a boolean, t or f.
  const char *valid;
};

class ScheduleFrequencyProviderTest : public ScheduleProcsTest,
                                      public ::testing::WithParamInterface<ScheduleFrequencyProviderCase> {};

TEST_P(ScheduleFrequencyProviderTest, OneFrequencyHasOneServiceProvider) {
  const ScheduleFrequencyProviderCase &c = GetParam();
  Sql(QString::fromLatin1(c.change));
  auto planner = Planner(false);
  EXPECT_EQ(First(*planner, QStringLiteral("SELECT \"Valid\" FROM \"Schedule_CheckServiceProviderForFrequency\"(301)")),
            QString::fromLatin1(c.valid));
}

// Providers are compared within a frequency, not over the schedule: 12 on frequency 91 and 13 on
// 92 pass, 12 and 13 both on 91 fail. A check without a provider beside one with provider 12 also
// fails, so a null counts as a difference, which a plain count of distinct providers would miss.
// SELECT 1 changes nothing and leaves the seed as the base case.
INSTANTIATE_TEST_SUITE_P(
    Checks, ScheduleFrequencyProviderTest,
    ::testing::Values(
        ScheduleFrequencyProviderCase{"one_each", "SELECT 1", "t"},
        ScheduleFrequencyProviderCase{"two_frequencies_two_providers",
                                      "UPDATE \"ScheduleAssetTypeFrequency\" SET \"ServiceProviderCompanyID\" = 13 "
                                      "WHERE \"ScheduleAssetTypeFrequencyID\" = 502",
                                      "t"},
        ScheduleFrequencyProviderCase{"two_on_one_frequency",
                                      "INSERT INTO \"ScheduleAssetTypeFrequency\" (\"ScheduleAssetTypeFrequencyID\", "
                                      "\"ScheduleID\", \"AssetTypeFrequencyID\", \"FrequencyID\", "
                                      "\"ServiceProviderCompanyID\") VALUES (503, 301, 63, 91, 13)",
                                      "f"},
        ScheduleFrequencyProviderCase{"one_without_provider",
                                      "INSERT INTO \"ScheduleAssetTypeFrequency\" (\"ScheduleAssetTypeFrequencyID\", "
                                      "\"ScheduleID\", \"AssetTypeFrequencyID\", \"FrequencyID\") "
                                      "VALUES (503, 301, 63, 91)",
                                      "f"}),
    [](const auto &info) { return std::string(info.param.label); });

// Site 41 has assets 81 and 84, and schedule 301 already holds 81, which leaves 84; asset 85 is at
// site 42.
TEST_F(ScheduleProcsTest, AScheduleIsOfferedTheSitesAssetsItDoesNotHold) {
  auto planner = Planner(false);
  EXPECT_EQ(First(*planner, QStringLiteral("SELECT \"AssetID\" FROM \"Asset_List_BySiteIDAssetSystemID\"(41, NULL, 301)")),
            QStringLiteral("84"));
  // The schedule passed as second argument is left out of its own site's list, so of 301 and 302
  // only 302 comes back.
  EXPECT_EQ(First(*planner, QStringLiteral("SELECT \"ScheduleID\" FROM \"Schedule_List_BySiteID\"(41, 301)")),
            QStringLiteral("302"));
}

// --- attacks -------------------------------------------------------------------------------

// Every call that changes a schedule, as a client sends it.
const char *const kScheduleWrites[] = {
    "SELECT \"ScheduleAsset_Add_ByScheduleIDAssetID\"(301, 84, 12)",
    "SELECT \"ScheduleAsset_Remove_ByScheduleIDAssetID\"(401)",
    "SELECT \"ScheduleAsset_AttachToNewSchedule\"(401, 301, 302)",
    "SELECT \"ScheduleAssetTypeFrequency_Delete\"(501)",
    "SELECT \"Schedule_SyncAssetServiceProvider\"(301)",
};

// What the schedule's rows read as, to see that nothing changed.
const QString kScheduleState = QStringLiteral(
    "SELECT (SELECT string_agg(\"ScheduleID\" || ':' || \"AssetID\", ',' ORDER BY 1) FROM \"ScheduleAsset\") || '|' || "
    "(SELECT string_agg(\"ScheduleAssetTypeFrequencyID\"::text, ',' ORDER BY 1) FROM \"ScheduleAssetTypeFrequency\") "
    "|| '|' || (SELECT coalesce(string_agg(\"ServiceProviderCompanyID\"::text, ',' ORDER BY \"AssetID\"), '') "
    "FROM \"Asset\")");

// The calls name seeded rows that fit together, such as asset 84 at the schedule's own site, so
// that the site rule cannot be what refuses them.
TEST_F(ScheduleProcsTest, AUserWithoutTheScheduleFormsRightsChangesNothing) {
  // Read on the fixture's connection, so the result does not depend on what the denied user may
  // see. In the state text a null part would make the whole null through ||; the coalesce covers
  // assets that have no provider.
  const QString before = Scalar(kScheduleState);
  auto denied = Planner(true);
  // FailureState gives the SQLSTATE of a failed statement and an empty text when it succeeds, so a
  // call that quietly does nothing fails here too.
  for (const char *call : kScheduleWrites)
    EXPECT_FALSE(FailureState(*denied, QString::fromLatin1(call)).isEmpty()) << call;
  EXPECT_EQ(Scalar(kScheduleState), before);
}

TEST_F(ScheduleProcsTest, ASessionThatHasNotLoggedInIsRefusedEveryFunction) {
  const QString before = Scalar(kScheduleState);
  auto stranger = ClientNotLoggedIn();
  QStringList calls;
  for (const char *call : kScheduleWrites)
    calls << QString::fromLatin1(call);
  // The reading functions must fail as well: an empty answer does not count as refused. That
  // matters for job 1, which the seed does not hold, so that a mere missing row cannot pass for a
  // refusal.
  calls << QStringLiteral("SELECT * FROM \"Schedule_Details_ByScheduleID\"(301)")
        << QStringLiteral("SELECT * FROM \"ScheduleAsset_Details_ByScheduleID\"(301)")
        << QStringLiteral("SELECT * FROM \"Schedule_CheckServiceProviderForFrequency\"(301)")
        << QStringLiteral("SELECT * FROM \"Schedule_CheckUsedOnContract_ByScheduleID\"(301)")
        << QStringLiteral("SELECT \"Schedule_UpdateContractInactive_ByScheduleID\"(301)")
        << QStringLiteral("SELECT * FROM \"Schedule_List_BySiteID\"(41, 301)")
        << QStringLiteral("SELECT * FROM \"Asset_List_BySiteIDAssetSystemID\"(41, NULL, 301)")
        << QStringLiteral("SELECT * FROM \"Schedule_JobList_ByScheduleID\"(301)")
        << QStringLiteral("SELECT * FROM \"Schedule_Job_CheckPurchaseInvoiceExists\"(1)")
        << QStringLiteral("SELECT * FROM \"Schedule_Job_CheckSalesInvoiceExists\"(1)")
        << QStringLiteral("SELECT * FROM \"Company_List_ServiceProvider\"()")
        << QStringLiteral("SELECT * FROM \"AssetTypeFrequency_List_All\"()");
  for (const QString &call : calls)
    EXPECT_FALSE(FailureState(*stranger, call).isEmpty()) << call.toStdString();
  EXPECT_EQ(Scalar(kScheduleState), before);
}

// The planner has the form's rights here, so what refuses the calls is the rule that an asset and
// its schedule share a site. 23514 is PostgreSQL's check_violation.
TEST_F(ScheduleProcsTest, AnAssetOfAnotherSiteIsNotTakenNorMovedToAnotherSitesSchedule) {
  // Gives site 42 a schedule, as the seed only has schedules at site 41.
  Sql(QStringLiteral("INSERT INTO \"Schedule\" (\"ScheduleID\", \"ScheduleDesc\", \"SiteID\") VALUES (303, 'Depot', 42)"));
  auto planner = Planner(false);
  EXPECT_EQ(FailureState(*planner, QStringLiteral("SELECT \"ScheduleAsset_Add_ByScheduleIDAssetID\"(301, 85, 12)")),
            QStringLiteral("23514"));
  EXPECT_EQ(FailureState(*planner, QStringLiteral("SELECT \"ScheduleAsset_AttachToNewSchedule\"(401, 301, 303)")),
            QStringLiteral("23514"));
  // An asset taken would read 301:85 beside 301:81, and one moved 303:81. With one row expected
  // the order needs no stating.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"ScheduleID\" || ':' || \"AssetID\", ',') FROM \"ScheduleAsset\"")),
            QStringLiteral("301:81"));
}

} // namespace
