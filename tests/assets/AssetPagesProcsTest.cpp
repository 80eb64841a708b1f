// The server side of the asset form's readings, service places and history
// pages: who may write them, nothing before login, the place checks of a
// service, and one condition change per edit.

#include "AssetRegisterFixture.h"

#include "Connection.h"

namespace {

// The label becomes the last part of the test's name, so gtest needs it unique and made of
// letters, digits and underscores only.
struct PageWriteCase {
  const char *label;
  const char *sql;
};

// Each statement must be valid in itself, as it is run once to be refused and once to succeed.
// "Reading" needs reading 601 and "ServiceDelete" needs service 501, both inserted by SetUp below;
// the new rows use 700 to keep clear of them.
const PageWriteCase kPageWrites[] = {
    {"ReadingType", R"(INSERT INTO "AssetReading" ("AssetReadingID", "AssetID", "ReadingTypeID") VALUES (700, 41, 1))"},
    {"Reading", R"(INSERT INTO "AssetReadingValue" ("AssetReadingValueID", "AssetReadingID", "ReadingValue")
                   VALUES (700, 601, 5))"},
    {"ServiceInsert", R"(SELECT "Asset_Service_Insert"(41, 21, 211, NULL, NULL))"},
    {"ServiceDelete", R"(SELECT "Asset_Service_Delete"(501))"},
};

class AssetPageRightsTest : public AssetRegisterTest, public ::testing::WithParamInterface<PageWriteCase> {
protected:
  // The base SetUp has to run first: the rows added here refer to asset 41, which this class does
  // not insert.
  void SetUp() override {
    AssetRegisterTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "AssetReading" ("AssetReadingID", "AssetID", "ReadingTypeID") VALUES (601, 41, 1);
INSERT INTO "AssetService" ("AssetServiceID", "AssetID", "SiteID") VALUES (501, 41, 21);
)SQL"));
  }
};

// Running the same SQL with and without the rights shows that the refusal comes from the rights
// and not from a mistake in the statement.
TEST_P(AssetPageRightsTest, OnlyAUserWithTheFormsRightsChangesThem) {
  {
    // 42501 is PostgreSQL's insufficient_privilege. Any other state would mean that the statement
    // failed for a different reason.
    auto denied = AssetClerk(true);
    EXPECT_EQ(FailureState(*denied, QString::fromUtf8(GetParam().sql)), QStringLiteral("42501"));
  }
  // The refusal rests on the rows of level 3. They are deleted for all users, and the login that
  // follows is expected to pass.
  Sql(QStringLiteral("DELETE FROM \"sa_SecurityRight\" WHERE \"SecurityLevel\" = 3"));
  auto allowed = NotLoggedIn();
  ASSERT_EQ(CheckLogin(*allowed, QStringLiteral("asset_clerk"), QStringLiteral("Register#2026"))
                .value(QStringLiteral("Success")),
            QStringLiteral("1"));
  // FailureState gives the SQLSTATE of a failed statement, so an empty string means that it
  // succeeded.
  EXPECT_EQ(FailureState(*allowed, QString::fromUtf8(GetParam().sql)), QString());
}

INSTANTIATE_TEST_SUITE_P(Tables, AssetPageRightsTest, ::testing::ValuesIn(kPageWrites),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(AssetRegisterTest, TheConditionHistoryIsWrittenByTheServerOnly) {
  auto clerk = AssetClerk(false);
  // The clerk may change the asset, as the update below shows, yet a direct insert into its
  // history is refused.
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("INSERT INTO \"AssetConditionHistory\" (\"AssetID\", "
                                                "\"ToAssetConditionID\") VALUES (41, 2)")),
            QStringLiteral("42501"));
  // The user's change of condition writes it all the same.
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('Asset', '{AssetID}', '{41}', '{AssetConditionID}', '{3}', '{}', '{}', '{}')")),
            QString());
  // The text reads user, colon, old condition, '>', new condition. The asset had no condition
  // before, so "-" stands for the old one and the result is "asset_clerk:->3". Without coalesce
  // the NULL would make the whole text NULL.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ChangedBy\" || ':' || coalesce(\"FromAssetConditionID\"::text, '-') || '>' "
                                  "|| \"ToAssetConditionID\" FROM \"AssetConditionHistory\" WHERE \"AssetID\" = 41")),
            QStringLiteral("asset_clerk:->3"));
}

TEST_F(AssetRegisterTest, NothingOfTheAssetPagesBeforeLogin) {
  auto c = NotLoggedIn();
  // Any SQLSTATE counts as a refusal here, so this list has to follow when a function is renamed
  // or its arguments change.
  for (const char *sql : {R"(SELECT * FROM "LU_ReadingType_List_All"())",
                          R"(SELECT * FROM "AssetReading_Details_ByAssetID"(41))",
                          R"(SELECT * FROM "AssetReadingValue_Details_ByAssetReadingID"(1))",
                          R"(SELECT * FROM "Asset_ListServices_ByAssetID"(41))",
                          R"(SELECT "Asset_Service_Insert"(41, 21, NULL, NULL, NULL))",
                          R"(SELECT "Asset_Service_Delete"(1))",
                          R"(SELECT * FROM "Asset_JobList_ByAssetID"(41))",
                          R"(SELECT * FROM "Asset_JobCostList_ByJobID"(1))",
                          R"(SELECT * FROM "Asset_Efficiency_ByAssetID"(41))",
                          R"(SELECT * FROM "Asset_DefectCost_ByAssetID"(41))",
                          R"(SELECT * FROM "AssetTypeFrequency_List_ByAssetID"(41))",
                          R"(SELECT * FROM "AssetTypeFrequencyCheck_List_ByAssetTypeFrequencyID"(51))",
                          R"(SELECT * FROM "AssetConditionHistory_List_ByAssetID"(41))",
                          R"(SELECT * FROM "Asset_GetRoomHistory_ByAssetID"(41))"})
    EXPECT_NE(FailureState(*c, QString::fromUtf8(sql)), QString()) << sql;
  // A table may either refuse the read or show no rows. When the row has no "n", the default "0"
  // stands in, so both outcomes pass and only a visible row fails.
  for (const char *table : {"AssetReading", "AssetReadingValue", "AssetService", "AssetConditionHistory"})
    EXPECT_EQ(Row(*c, QStringLiteral("SELECT count(*) AS n FROM \"%1\"").arg(QLatin1String(table)))
                  .value(QStringLiteral("n"), QStringLiteral("0")),
              QStringLiteral("0"))
        << table;
}

// --- the place a service names ------------------------------------------------------------

struct ServicePlaceCase {
  const char *label;
  // Pasted as SQL text between the brackets of the call, which is why NULL can be written out.
  const char *arguments; // asset, site, building, level, room
  const char *stored;    // the keys stored, or empty when refused
};

// Building 211 belongs to site 21, so naming it under site 22 is refused. A place may stop at any
// depth, but it must have a site and may not skip a step: room 21111 without its level is refused
// even though its building is right.
const ServicePlaceCase kServicePlaces[] = {
    {"WholeSite", "41, 22, NULL, NULL, NULL", "22/-/-/-"},
    {"Building", "41, 21, 211, NULL, NULL", "21/211/-/-"},
    {"Room", "41, 21, 211, 2111, 21111", "21/211/2111/21111"},
    {"BuildingOfAnotherSite", "41, 22, 211, NULL, NULL", ""},
    {"RoomWithoutLevel", "41, 21, 211, NULL, 21111", ""},
    {"NoSite", "41, NULL, NULL, NULL, NULL", ""},
};

class AssetServicePlaceTest : public AssetRegisterTest, public ::testing::WithParamInterface<ServicePlaceCase> {};

TEST_P(AssetServicePlaceTest, AServiceNamesOnePlace) {
  auto clerk = AssetClerk(false);
  const QString failure =
      FailureState(*clerk, QStringLiteral("SELECT \"Asset_Service_Insert\"(%1)").arg(QLatin1String(GetParam().arguments)));
  // concat_ws leaves out NULLs, so the inner coalesce keeps the positions: site 22 alone gives
  // "22/-/-/-" and not "22". With no service string_agg is NULL, which the outer coalesce turns
  // into the empty text of a refused case. A second row would show up after a comma.
  const QString stored = Scalar(QStringLiteral(
      "SELECT coalesce(string_agg(concat_ws('/', \"SiteID\", coalesce(\"SiteBuildingID\"::text, '-'), "
      "coalesce(\"SiteBuildingLevelID\"::text, '-'), coalesce(\"SiteBuildingLevelRoomID\"::text, '-')), ','), '') "
      "FROM \"AssetService\" WHERE \"AssetID\" = 41"));
  EXPECT_EQ(stored, QString::fromUtf8(GetParam().stored));
  // The call must fail exactly when nothing is expected to be stored. This catches a refusal that
  // reports no error as well as an error raised after the row was kept.
  EXPECT_EQ(failure.isEmpty(), *GetParam().stored != '\0') << failure.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Places, AssetServicePlaceTest, ::testing::ValuesIn(kServicePlaces),
                         [](const auto &info) { return std::string(info.param.label); });

// --- condition history ----------------------------------------------------------------------

TEST_F(AssetRegisterTest, OneEditMakesOneConditionChangeAndAChangeBackMakesNone) {
  auto clerk = AssetClerk(false);
  // Both assets start from condition 2, so that the way back to it can be tested.
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"AssetConditionID\" = 2 WHERE \"AssetID\" IN (41, 42)"));
  // Setting the start may itself have written history; the table is emptied so that only the edits
  // below are counted.
  Sql(QStringLiteral("DELETE FROM \"AssetConditionHistory\""));
  // The transaction is what makes several updates one edit.
  clerk->Exec(QStringLiteral("BEGIN"));
  // Asset 41 goes 2, 4, 5, 3. Only the first and last values may remain, as one change from 2 to
  // 3.
  for (int condition : {4, 5, 3})
    ServerWriter::Update(*clerk, QStringLiteral("Asset"), QStringLiteral("AssetID"), QStringLiteral("41"),
                         {QStringLiteral("AssetConditionID")}, {condition});
  // Asset 42 goes 2, 4, 2 and ends where it began, so it must leave no row.
  for (int condition : {4, 2})
    ServerWriter::Update(*clerk, QStringLiteral("Asset"), QStringLiteral("AssetID"), QStringLiteral("42"),
                         {QStringLiteral("AssetConditionID")}, {condition});
  clerk->Exec(QStringLiteral("COMMIT"));
  // The list gives the conditions by name, 2 being Good and 3 Fair. A row for a step in between
  // would add a second pair after a comma.
  EXPECT_EQ(Row(*clerk, QStringLiteral("SELECT string_agg(coalesce(\"FromAssetCondition\", '-') || '>' || "
                                       "\"ToAssetCondition\", ',') AS v FROM \"AssetConditionHistory_List_ByAssetID\"(41)"))
                .value(QStringLiteral("v")),
            QStringLiteral("Good>Fair"));
  EXPECT_EQ(Count("AssetConditionHistory", QStringLiteral("\"AssetID\" = 42")), QStringLiteral("0"));
}

} // namespace
