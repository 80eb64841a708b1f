// The asset register's server side as clients reach it: the depreciation
// years written by the server, the refused parent loops, the rights of the
// asset tables and the gate before login, and the lists of the form.

#include "AssetRegisterFixture.h"

#include "Connection.h"

namespace {

// --- depreciation -------------------------------------------------------------------------

struct DeprCase {
  const char *label;
  // Prices and percentages are kept as text and bound as such, so no floating point value comes
  // between the case and the database.
  const char *purchase;
  const char *percent;
  // True takes the percentage from the closing value of the year before, false from the purchase
  // price: at 20 percent of 1000 the second year is 160 and not 200.
  bool dv;
  const char *start;      // the depreciation start date
  // It lowers the value to start from, but not the yearly amount: with 600 left of 1000 at 10
  // percent, each year still takes 100 and six years remain.
  const char *opening;    // the opening book value; null: the purchase price
  const char *disposal;   // null: kept
  const char *sale;
  // Null leaves the option as the fixture has it.
  const char *rounding;   // the program option RoundingType
  // The first years as "amount/closing", the number of years, the book
  // value today (2026-12-15 and later: 2020 to 2025 and before are over)
  // and loss/recovered/gain.
  const char *firstYears;
  // Counts all years written, while firstYears may name just the first few.
  int years;
  // In the order DeprClaim, DeprRefund, DeprCapital, with "-" for NULL. An asset that is kept has
  // "-/-/-".
  const char *disposalFigures;
};

// From 2020-07-01 the first year has 184 of 366 days, so 100 becomes 50.2732: 50.27, or 50.28 when
// rounded up. The rest spills into an 11th year. A start in 2013 lies two years before the first
// row, which therefore opens at 800 and closes at 700. Both disposals stop at a book value of 700:
// sold for 500 the loss is 200; sold for 1200, 300 is recovered up to the price of 1000 and 200 is
// gain. Diminishing value never reaches zero and is cut off at 30 years.
const DeprCase kDeprCases[] = {
    {"PrimeCostFullYears", "1000", "10", false, "2020-01-01", nullptr, nullptr, nullptr, nullptr,
     "100.0000/900.0000,100.0000/800.0000,100.0000/700.0000", 10, "-/-/-"},
    {"DiminishingValueNeverEnds", "1000", "20", true, "2020-01-01", nullptr, nullptr, nullptr, nullptr,
     "200.0000/800.0000,160.0000/640.0000,128.0000/512.0000,102.4000/409.6000,81.9200/327.6800,65.5400/262.1400", 30,
     "-/-/-"},
    {"FirstYearCountsItsDays", "1000", "10", false, "2020-07-01", nullptr, nullptr, nullptr, nullptr,
     "50.2700/949.7300,100.0000/849.7300", 11, "-/-/-"},
    {"FirstYearRoundedUp", "1000", "10", false, "2020-07-01", nullptr, nullptr, nullptr, "1",
     "50.2800/949.7200,100.0000/849.7200", 11, "-/-/-"},
    {"StartsBeforeTheFirstFinancialYear", "1000", "10", false, "2013-01-01", nullptr, nullptr, nullptr, nullptr,
     "100.0000/700.0000,100.0000/600.0000", 8, "-/-/-"},
    {"OpeningBookValue", "1000", "10", false, "2020-01-01", "600", nullptr, nullptr, nullptr,
     "100.0000/500.0000,100.0000/400.0000", 6, "-/-/-"},
    {"DisposedAtALoss", "1000", "10", false, "2020-01-01", nullptr, "2022-12-31", "500", nullptr,
     "100.0000/900.0000,100.0000/800.0000,100.0000/700.0000", 3, "200.0000/0.0000/0.0000"},
    {"DisposedAtAGain", "1000", "10", false, "2020-01-01", nullptr, "2022-12-31", "1200", nullptr,
     "100.0000/900.0000,100.0000/800.0000,100.0000/700.0000", 3, "0.0000/300.0000/200.0000"},
};

class AssetDeprTest : public AssetRegisterTest, public ::testing::WithParamInterface<DeprCase> {};

// The inputs go straight into asset 42, then the clerk has the years generated. The checks move
// from the first years to the total, the book value and the disposal figures, and end with a
// second run.
TEST_P(AssetDeprTest, TheServerWritesTheYears) {
  const DeprCase &c = GetParam();
  // Must be set before the years are generated, since it changes their amounts.
  if (c.rounding)
    SetOption(QStringLiteral("RoundingType"), QString::fromUtf8(c.rounding));
  // A null pointer becomes SQL NULL. Empty text would not do, because it is no valid number or
  // date.
  const auto opt = [](const char *text) { return text ? SqlParam::Text(text) : SqlParam::Null(); };
  // All seven columns are written in every case, so nothing the fixture gave asset 42 can leak
  // into the figures.
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"PurchasePrice\" = $1, \"DeprPercent\" = $2, \"DeprDV\" = $3, "
                     "\"DeprStartDate\" = $4, \"DeprAdjustment\" = $5, \"DisposalDate\" = $6, \"SalePrice\" = $7 "
                     "WHERE \"AssetID\" = 42"),
      {SqlParam::Text(c.purchase), SqlParam::Text(c.percent), SqlParam::Text(c.dv ? "true" : "false"),
       SqlParam::Text(c.start), opt(c.opening), opt(c.disposal), opt(c.sale)});
  auto clerk = AssetClerk(false);
  // Everything below reads what this call wrote, so a failure ends the test here.
  ASSERT_EQ(FailureState(*clerk, QStringLiteral("SELECT \"Asset_GenerateDepr_ByAssetID\"(42)")), QString());
  // The pairs are separated by commas: two commas mean three years to compare.
  const int shown = int(QString::fromUtf8(c.firstYears).count(QLatin1Char(',')) + 1);
  // The inner query picks the earliest years and the aggregate sorts them again, since the order
  // of a subquery is not guaranteed to reach string_agg.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(d.\"AmountDepr\" || '/' || d.\"EndBookValue\", ',' ORDER BY "
                                  "d.\"Year\") FROM (SELECT * FROM \"AssetDepr\" WHERE \"AssetID\" = 42 ORDER BY "
                                  "\"Year\" LIMIT $1) d"),
                   {SqlParam::Text(QByteArray::number(shown))}),
            QString::fromUtf8(c.firstYears));
  // Catches years missing or left over beyond those compared above.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"AssetDepr\" WHERE \"AssetID\" = 42")),
            QString::number(c.years));
  // The book value today is the closing value of the last year that ended.
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT a.\"DepreciatedPrice\" = coalesce((SELECT d.\"EndBookValue\" FROM \"AssetDepr\" d "
                "WHERE d.\"AssetID\" = 42 AND d.\"Claimed\" ORDER BY d.\"Year\" DESC LIMIT 1), "
                "coalesce(a.\"DeprAdjustment\", a.\"PurchasePrice\")) FROM \"Asset\" a WHERE a.\"AssetID\" = 42")),
            QStringLiteral("t"));
  // Each figure has its own coalesce, because one NULL would turn the whole joined text into NULL.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(\"DeprClaim\"::text, '-') || '/' || coalesce(\"DeprRefund\"::text, "
                                  "'-') || '/' || coalesce(\"DeprCapital\"::text, '-') FROM \"Asset\" WHERE "
                                  "\"AssetID\" = 42")),
            QString::fromUtf8(c.disposalFigures));
  // Generating again replaces the years.
  ASSERT_EQ(FailureState(*clerk, QStringLiteral("SELECT \"Asset_GenerateDepr_ByAssetID\"(42)")), QString());
  // Had the second run added to the first, a case of 10 years would now count 20.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"AssetDepr\" WHERE \"AssetID\" = 42")),
            QString::number(c.years));
}

INSTANTIATE_TEST_SUITE_P(Cases, AssetDeprTest, ::testing::ValuesIn(kDeprCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(AssetRegisterTest, GeneratingWithoutPriceOrDateIsRefusedAndWritesNothing) {
  auto clerk = AssetClerk(false);
  // The percentage is given, so that it cannot be the reason for the refusal. InstallationDate is
  // cleared to leave the asset without a date.
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"DeprPercent\" = 10, \"InstallationDate\" = NULL WHERE \"AssetID\" = 43"));
  // 22023 is PostgreSQL's invalid_parameter_value. At this point both price and date are missing.
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT \"Asset_GenerateDepr_ByAssetID\"(43)")), QStringLiteral("22023"));
  // With the price filled in, only the date is missing, which must be enough for a refusal.
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"PurchasePrice\" = 100 WHERE \"AssetID\" = 43"));
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT \"Asset_GenerateDepr_ByAssetID\"(43)")), QStringLiteral("22023"));
  // Counts the whole table, so years written for another asset would show as well.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"AssetDepr\"")), QStringLiteral("0"));
}

TEST_F(AssetRegisterTest, AStartDateMustLieInAnOpenFinancialYear) {
  auto clerk = AssetClerk(false);
  // Closes one year and leaves 2020 open, so the same check can be seen to answer both ways.
  Sql(QStringLiteral("UPDATE \"LU_FinancialYear\" SET \"InActive\" = true WHERE \"FinancialYearID\" = 2016"));
  // Asks as the clerk and returns PostgreSQL's text for a boolean, "t" or "f". A closed year is an
  // answer here and not an error.
  const auto passed = [&](const char *date) {
    return Row(*clerk, QStringLiteral("SELECT * FROM \"Asset_DeprCheckFYOpen_ByDate\"($1, true)"),
               {SqlParam::Text(date)})
        .value(QStringLiteral("Passed"));
  };
  EXPECT_EQ(passed("2020-05-05"), QStringLiteral("t"));
  EXPECT_EQ(passed("2016-05-05"), QStringLiteral("f"));
  // No year was closed for this date, yet it must not pass either.
  EXPECT_EQ(passed("1899-12-30"), QStringLiteral("f"));
}

// --- parents ------------------------------------------------------------------------------

TEST_F(AssetRegisterTest, AParentLoopIsRefused) {
  // Parents are changed through sa_Row_Update as the clerk, so the loop check is met on the way
  // clients take.
  auto clerk = AssetClerk(false);
  // 43's parent is 41; 42 under 43 is fine.
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('Asset', '{AssetID}', '{42}', '{ParentID}', '{43}', '{}', '{}', '{}')")),
            QString());
  // The chain is now 42 under 43 under 41. Putting 41 under 42 closes a loop of three, under 43 a
  // loop of two, and under 41 a loop of one, so the check has to follow the whole chain and not
  // just the next parent. 23514 is PostgreSQL's check_violation.
  for (const char *loop : {"SELECT * FROM \"sa_Row_Update\"('Asset', '{AssetID}', '{41}', '{ParentID}', '{42}', '{}', '{}', '{}')",
                           "SELECT * FROM \"sa_Row_Update\"('Asset', '{AssetID}', '{41}', '{ParentID}', '{43}', '{}', '{}', '{}')",
                           "SELECT * FROM \"sa_Row_Update\"('Asset', '{AssetID}', '{41}', '{ParentID}', '{41}', '{}', '{}', '{}')"})
    EXPECT_EQ(FailureState(*clerk, QString::fromUtf8(loop)), QStringLiteral("23514")) << loop;
  // The refused updates must leave 41 at the top.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ParentID\" IS NULL FROM \"Asset\" WHERE \"AssetID\" = 41")),
            QStringLiteral("t"));
  // Lists direct children only: 42 is missing because its parent is 43.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"AssetID\"::text, ',' ORDER BY \"AssetID\") "
                                  "FROM \"Asset_GetChildAsset_ByParentID\"(41)")),
            QStringLiteral("43"));
}

TEST_F(AssetRegisterTest, TwoEditsCannotEachCloseHalfALoop) {
  // Two sessions are needed, as the loop can only slip through when neither sees the other's
  // uncommitted change.
  auto first = AssetClerk(false);
  auto second = NotLoggedIn();
  ASSERT_EQ(CheckLogin(*second, QStringLiteral("asset_clerk"), QStringLiteral("Register#2026"))
                .value(QStringLiteral("Success")),
            QStringLiteral("1"));
  // Frees 43, so that each of the two edits is valid alone and only both together make a loop.
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"ParentID\" = NULL WHERE \"AssetID\" = 43"));
  // Held open on purpose, so that the new parent of 43 stays uncommitted while the second session
  // tries.
  first->Exec(QStringLiteral("BEGIN"));
  first->Exec(QStringLiteral("SELECT * FROM \"sa_Row_Update\"('Asset', '{AssetID}', '{43}', '{ParentID}', '{42}', '{}', '{}', '{}')"));
  // The second edit waits for the first, then sees its parent and refuses.
  second->Exec(QStringLiteral("SET lock_timeout = '200ms'"));
  // Both sessions run in one thread, and the COMMIT comes after this call. Without the lock
  // timeout the wait would never end. Any failure will do here, since the point is that the edit
  // does not go through.
  EXPECT_FALSE(FailureState(*second, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('Asset', '{AssetID}', '{42}', '{ParentID}', '{43}', '{}', '{}', '{}')"))
                   .isEmpty());
  first->Exec(QStringLiteral("COMMIT"));
  // The second session opened no transaction, so its failed try needs no rollback and this
  // statement sees the committed parent. The refusal must now come from the loop check and not
  // from the lock.
  EXPECT_EQ(FailureState(*second, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('Asset', '{AssetID}', '{42}', '{ParentID}', '{43}', '{}', '{}', '{}')")),
            QStringLiteral("23514"));
}

// --- rights and the gate ------------------------------------------------------------------

struct WriteCase {
  const char *label;
  const char *sql;
};

// The list mixes direct inserts, updates through sa_Row_Update and function calls, so the rights
// are tested on each way of writing. "Attribute" has a key of two columns, whose names and values
// are matched by position: AssetID 41, AssetTypeFieldID 91.
const WriteCase kWrites[] = {
    {"NewAsset", R"(INSERT INTO "Asset" ("AssetID", "AssetNo") VALUES (700, 'A-700'))"},
    {"ChangeAsset",
     R"(SELECT * FROM "sa_Row_Update"('Asset', '{AssetID}', '{41}', '{AssetName}', '{x}', '{}', '{}', '{}'))"},
    {"Component", R"(INSERT INTO "AssetComponent" ("AssetComponentID", "AssetID") VALUES (700, 41))"},
    {"Certificate", R"(INSERT INTO "AssetCertificate" ("AssetCertificateID", "AssetID") VALUES (700, 41))"},
    {"DeprRate", R"(INSERT INTO "AssetDeprRate" ("AssetDeprRateID", "AssetID", "YearNo") VALUES (700, 41, 1))"},
    {"Attribute", R"(SELECT * FROM "sa_Row_Update"('AssetFieldDetail', '{AssetID,AssetTypeFieldID}', '{41,91}', '{Value}', )"
                  R"('{PE}', '{}', '{}', '{}'))"},
    {"GenerateDepr", R"(SELECT "Asset_GenerateDepr_ByAssetID"(41))"},
    {"RoomHistory", R"(SELECT "Asset_UpdateRoomHistory_ByAssetID"(41))"},
};

class AssetRightsTest : public AssetRegisterTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(AssetRightsTest, OnlyAUserWithTheFormsRightsChangesAssets) {
  // "Attribute" updates this row, so it has to exist. The conflict clause lets the insert pass
  // when it is already there.
  Sql(QStringLiteral("INSERT INTO \"AssetFieldDetail\" VALUES (41, 91, NULL) ON CONFLICT DO NOTHING"));
  // "GenerateDepr" needs a price and a percentage; without them the allowed run could fail for
  // lack of input and not for lack of rights.
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"PurchasePrice\" = 100, \"DeprPercent\" = 10 WHERE \"AssetID\" = 41"));
  {
    // The braces end this session before the rights are changed.
    auto denied = AssetClerk(true);
    EXPECT_EQ(FailureState(*denied, QString::fromUtf8(GetParam().sql)), QStringLiteral("42501"));
  }
  // Must come before the new login, so that the session starts with the rights already changed.
  Sql(QStringLiteral("DELETE FROM \"sa_SecurityRight\" WHERE \"SecurityLevel\" = 3"));
  auto allowed = NotLoggedIn();
  // If the login failed, the statement below would say nothing about rights, so the test stops.
  ASSERT_EQ(CheckLogin(*allowed, QStringLiteral("asset_clerk"), QStringLiteral("Register#2026"))
                .value(QStringLiteral("Success")),
            QStringLiteral("1"));
  EXPECT_EQ(FailureState(*allowed, QString::fromUtf8(GetParam().sql)), QString());
}

INSTANTIATE_TEST_SUITE_P(Tables, AssetRightsTest, ::testing::ValuesIn(kWrites),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(AssetRegisterTest, NothingOfTheAssetsBeforeLogin) {
  auto c = NotLoggedIn();
  // Lookups such as the months are in the list beside the asset's own data: the gate covers them
  // too.
  for (const char *sql : {R"(SELECT * FROM "Asset_Details_ByAssetID"(41))",
                          R"(SELECT * FROM "Asset_Depr_ByAssetID"(41))",
                          R"(SELECT "Asset_GenerateDepr_ByAssetID"(41))",
                          R"(SELECT * FROM "Asset_GetChildAsset_ByParentID"(41))",
                          R"(SELECT * FROM "Asset_DeprCheckFYOpen_ByDate"('2020-01-01', true))",
                          R"(SELECT * FROM "SiteBuilding_List_BySiteID"(21))",
                          R"(SELECT * FROM "CompanyContact_List_ByOwnerCompanyID"(NULL))",
                          R"(SELECT * FROM "LU_AssetType_ByAssetSystemID"(NULL, NULL))",
                          R"(SELECT * FROM "LU_Month_All"())",
                          R"(SELECT * FROM "Asset_GetPurchaseOrder"(41))"})
    EXPECT_NE(FailureState(*c, QString::fromUtf8(sql)), QString()) << sql;
  // Read directly and not through a function, to show that the tables themselves give nothing
  // away. A refused read and an empty one both count as "0".
  for (const char *table : {"AssetComponent", "AssetCertificate", "AssetDepr", "AssetDeprRate", "AssetRoomHistory"})
    EXPECT_EQ(Row(*c, QStringLiteral("SELECT count(*) AS n FROM \"%1\"").arg(QLatin1String(table)))
                  .value(QStringLiteral("n"), QStringLiteral("0")),
              QStringLiteral("0"))
        << table;
}

// --- lists of the form ----------------------------------------------------------------------

TEST_F(AssetRegisterTest, OwnerContactsWithoutAnOwnerAreThoseOfEveryOwner) {
  auto clerk = AssetClerk(false);
  // Each contact is shown with its company, so "31:11" says that contact 31 belongs to company 11,
  // the only owner found.
  EXPECT_EQ(Row(*clerk, QStringLiteral("SELECT string_agg(\"CompanyContactID\" || ':' || \"CompanyID\", ',') AS v "
                                       "FROM \"CompanyContact_List_ByOwnerCompanyID\"(NULL)"))
                .value(QStringLiteral("v")),
            QStringLiteral("31:11"));
  // Naming a company lists its contacts even when it is no owner: 32 and 33 of company 12 are
  // absent from the list above.
  EXPECT_EQ(Row(*clerk, QStringLiteral("SELECT string_agg(\"CompanyContactID\"::text, ',' ORDER BY "
                                       "\"CompanyContactID\") AS v FROM \"CompanyContact_List_ByOwnerCompanyID\"(12)"))
                .value(QStringLiteral("v")),
            QStringLiteral("32,33"));
}

TEST_F(AssetRegisterTest, ASaveRecordsWhereTheAssetStandsOncePerMove) {
  auto clerk = AssetClerk(false);
  // The asset stands in the same place both times, so the second call must add nothing.
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(FailureState(*clerk, QStringLiteral("SELECT \"Asset_UpdateRoomHistory_ByAssetID\"(43)")), QString());
  // The move itself is made outside the clerk's session; the call after it has to notice the new
  // building.
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"SiteBuildingID\" = 211 WHERE \"AssetID\" = 43"));
  ASSERT_EQ(FailureState(*clerk, QStringLiteral("SELECT \"Asset_UpdateRoomHistory_ByAssetID\"(43)")), QString());
  // Three calls leave two rows. The first has "-" because asset 43 had no building yet, which is
  // still recorded as a place. Sorting by ID gives the order of the moves, and MovedBy holds the
  // login that made the call.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(coalesce(\"SiteBuildingID\"::text, '-') || '/' || \"MovedBy\", "
                                  "',' ORDER BY \"AssetRoomHistoryID\") FROM \"AssetRoomHistory\"")),
            QStringLiteral("-/asset_clerk,211/asset_clerk"));
}

} // namespace
