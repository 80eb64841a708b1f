// The test-and-tag, defect and purchase-line functions of the asset
// register as clients reach them: what each test-and-tag result leads to,
// the refusals and rights, the defects and their monthly cost, the assets a
// new one may replace and the asset made from a purchase line.

#include "AssetRegisterFixture.h"

#include "Connection.h"
#include "Utf8.h"

namespace {

class AssetTestTagProcsTest : public AssetRegisterTest {
protected:
  void SetUp() override {
    AssetRegisterTest::SetUp();
    // These rows supply what a repair job is filled from: status 1 as the default, company 11 as
    // the client of site 21, and building 211 for asset 43. The expected "21/211/11/43" below
    // rests on them.
    Sql(S(R"SQL(
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "Default") VALUES
  (1, 1, 'New', true), (2, 2, 'Issued', false);
UPDATE "Site" SET "CompanyID" = 11 WHERE "SiteID" = 21;
UPDATE "Asset" SET "SiteBuildingID" = 211 WHERE "AssetID" = 43;
)SQL"));
  }
  // The entries of asset 43 as "pass/action/disposed/job", latest first.
  QString Entries() const {
    // The job appears only as "job" or "-", because its number is given by the database and cannot
    // be foretold. Without entries the result is an empty text instead of null.
    return Scalar(S("SELECT coalesce(string_agg(\"Pass\" || '/' || \"Action\" || '/' || \"Disposed\" || '/' || "
                    "CASE WHEN \"JobID\" IS NULL THEN '-' ELSE 'job' END, ',' ORDER BY \"AssetTestTagID\" DESC), '') "
                    "FROM \"AssetTestTag\" WHERE \"AssetID\" = 43"));
  }
  // The arguments are pasted in as SQL text, so a date brings its own quotes and "NULL" can be
  // passed for any of them. The order here differs from the function's, which takes asset, date,
  // pass, action.
  static QString Insert(const char *pass, const char *action, const char *date = "'2026-11-02'",
                        const char *asset = "43") {
    return S("SELECT * FROM \"Asset_InsertTestTag_ByAssetID\"(%1, %2, %3, %4)")
        .arg(S(asset), S(date), S(pass), S(action));
  }
};

// --- test and tag -------------------------------------------------------------------------

struct ResultCase {
  const char *label;
  const char *pass;
  const char *action;
  const char *entry; // pass/action/disposed/job
  const char *jobs;  // repair jobs raised, as "site/building/client/asset"
};

// Only a failure with action 1 raises a job, and only one with action 2 marks the entry as
// disposed.
const ResultCase kResults[] = {
    {"PassDoesNothing", "true", "0", "true/0/false/-", ""},
    {"FailWithNothing", "false", "0", "false/0/false/-", ""},
    {"FailRaisesARepairJobForTheAssetsPlace", "false", "1", "false/1/false/job", "21/211/11/43"},
    {"FailDisposesOfTheAsset", "false", "2", "false/2/true/-", ""},
};

class TestTagResultTest : public AssetTestTagProcsTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(TestTagResultTest, TheEntryRecordsWhatTheResultLedTo) {
  auto clerk = AssetClerk(false);
  // The insert returns the new entry as a row; its JobID is compared with the stored one further
  // down.
  const auto out = Row(*clerk, Insert(GetParam().pass, GetParam().action));
  EXPECT_NE(out.value(S("AssetTestTagID")), S("<null>"));
  EXPECT_EQ(Entries(), S(GetParam().entry));
  // Lists the jobs through JobAsset, so a job raised without its asset would be missing from the
  // text. With no job at all it is empty, which is what three of the four cases expect.
  EXPECT_EQ(Scalar(S("SELECT coalesce(string_agg(j.\"SiteID\" || '/' || j.\"BuildingSiteID\" || '/' || "
                     "j.\"ClientCompanyID\" || '/' || ja.\"AssetID\", ','), '') FROM \"Job\" j "
                     "JOIN \"JobAsset\" ja ON ja.\"JobID\" = j.\"JobID\"")),
            S(GetParam().jobs));
  // The job the entry names is the one raised, in the default status.
  if (*GetParam().jobs) {
    EXPECT_EQ(Scalar(S("SELECT t.\"JobID\" = %1 AND j.\"JobStatusID\" = 1 FROM \"AssetTestTag\" t "
                       "JOIN \"Job\" j ON j.\"JobID\" = t.\"JobID\"")
                         .arg(out.value(S("JobID")))),
              S("t"));
  }
  // Disposal is the asset form's business, saved with the asset.
  EXPECT_EQ(Scalar(S("SELECT \"DisposalDate\" IS NULL FROM \"Asset\" WHERE \"AssetID\" = 43")), S("t"));
}

INSTANTIATE_TEST_SUITE_P(Results, TestTagResultTest, ::testing::ValuesIn(kResults),
                         [](const auto &info) { return std::string(info.param.label); });

struct RefusalCase {
  const char *label;
  const char *pass;
  const char *action;
  const char *date;
  const char *asset;
  // The SQLSTATE the call must fail with. Clients can tell the kinds of refusal apart by it: 22023
  // for a value that is not allowed, 22004 for a missing one, P0002 for something not found.
  const char *state;
};

// Every row has one thing wrong and is otherwise acceptable. A null action is refused as a value
// that is not allowed, 22023, whereas a null date or result is 22004.
const RefusalCase kRefusals[] = {
    {"APassTakesNoAction", "true", "2", "'2026-11-02'", "43", "22023"},
    {"AnUnknownAction", "false", "3", "'2026-11-02'", "43", "22023"},
    {"NoAction", "false", "NULL", "'2026-11-02'", "43", "22023"},
    {"NoDate", "false", "0", "NULL", "43", "22004"},
    {"NoResult", "NULL", "0", "'2026-11-02'", "43", "22004"},
    {"NoSuchAsset", "false", "0", "'2026-11-02'", "999", "P0002"},
};

class TestTagRefusalTest : public AssetTestTagProcsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TestTagRefusalTest, BadInputWritesNothing) {
  auto clerk = AssetClerk(false);
  EXPECT_EQ(FailureState(*clerk, Insert(GetParam().pass, GetParam().action, GetParam().date, GetParam().asset)),
            S(GetParam().state));
  // Counts the whole table, not just asset 43, so an entry written under another asset would show
  // as well.
  EXPECT_EQ(Count("AssetTestTag", S("true")), S("0"));
}

INSTANTIATE_TEST_SUITE_P(Refusals, TestTagRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(AssetTestTagProcsTest, ARepairJobNeedsTheRightToJobsAndOtherwiseNothingIsWritten) {
  // The asset form's rights, but none of the main window's or the job form's.
  Sql(S("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") VALUES (3, 'Clerks') "
        "ON CONFLICT DO NOTHING; "
        "INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
        "SELECT 3, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a WHERE a.\"FormName\" IN ('TMainFrm', 'TJobDetailsFrm')"));
  auto clerk = AssetClerk(false);
  // 42501 is PostgreSQL's code for insufficient privilege. The refusal must leave neither the
  // entry nor a job behind, since an entry that claims a repair without a job would mislead.
  EXPECT_EQ(FailureState(*clerk, Insert("false", "1")), S("42501"));
  EXPECT_EQ(Count("AssetTestTag", S("true")), S("0"));
  EXPECT_EQ(Count("Job", S("true")), S("0"));
  // Without a job the entry is the asset form's alone.
  EXPECT_EQ(FailureState(*clerk, Insert("false", "2")), QString());
  EXPECT_EQ(Entries(), S("false/2/true/-"));
}

TEST_F(AssetTestTagProcsTest, WithoutTheAssetFormsRightsNothingIsRecorded) {
  auto denied = AssetClerk(true);
  // A plain pass is the entry that asks for the least, so the refusal can only come from the
  // missing rights of the form.
  EXPECT_EQ(FailureState(*denied, Insert("true", "0")), S("42501"));
  EXPECT_EQ(Count("AssetTestTag", S("true")), S("0"));
}

TEST_F(AssetTestTagProcsTest, NoRepairJobWithoutAJobStatus) {
  // With no status left there is no default for the new job to start in. The entry is refused
  // along with the job, so the two are written together or not at all.
  Sql(S("DELETE FROM \"LU_JobStatus\""));
  auto clerk = AssetClerk(false);
  EXPECT_EQ(FailureState(*clerk, Insert("false", "1")), S("P0002"));
  EXPECT_EQ(Count("AssetTestTag", S("true")), S("0"));
}

TEST_F(AssetTestTagProcsTest, TheListIsTheAssetsLatestFirst) {
  auto clerk = AssetClerk(false);
  // The dates go in as 2025, 2026, 2024, neither rising nor falling, so the expected order cannot
  // come from the order of insertion.
  for (const char *date : {"'2025-03-01'", "'2026-03-01'", "'2024-03-01'"})
    ASSERT_EQ(FailureState(*clerk, Insert("true", "0", date)), QString());
  // This entry is the latest of all and would head the list if the function did not keep to its
  // own asset.
  ASSERT_EQ(FailureState(*clerk, Insert("true", "0", "'2026-06-01'", "41")), QString());
  // string_agg has no ORDER BY here, so it joins the rows in the order in which the function
  // returns them, which is what is being tested.
  EXPECT_EQ(Row(*clerk, S("SELECT string_agg(\"TestDate\"::text, ',') AS v FROM \"Asset_TestTag_ByAssetID\"(43)"))
                .value(S("v")),
            S("2026-03-01,2025-03-01,2024-03-01"));
}

// --- defects ------------------------------------------------------------------------------

TEST_F(AssetTestTagProcsTest, DefectsAndTheirCostByMonth) {
  // Dates are set relative to the current month, so the chart's expected months hold whenever the
  // test runs. Defect 701 names job 502 while its job asset belongs to job 501, which shows which
  // of the two the list reports.
  Sql(S(R"SQL(
INSERT INTO "Job" ("JobID", "JobStatusID", "SiteID") VALUES (501, 1, 21), (502, 1, 21);
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID") VALUES (601, 501, 43), (602, 501, 41);
INSERT INTO "JobAssetDefect" ("JobAssetDefectID", "JobAssetID", "AssetID", "DefectDate", "DefectDesc",
                              "EstimatedCost", "JobID") VALUES
  (701, 601, 43, date_trunc('month', localtimestamp) + interval '2 days', 'Cracked housing', 150, 502),
  (702, 601, 43, date_trunc('month', localtimestamp) + interval '3 days', 'Loose base', 50, NULL),
  (703, 601, 43, date_trunc('month', localtimestamp) - interval '2 months', 'Dusty', 20, NULL),
  (704, 601, 43, date_trunc('month', localtimestamp) - interval '13 months', 'Too old to chart', 999, NULL),
  (705, 602, 41, date_trunc('month', localtimestamp), 'Another asset''s', 70, NULL);
)SQL"));
  auto clerk = AssetClerk(false);
  // The latest date comes first: 702 is a day after 701, then come 703 and 704. The list has no
  // age limit, so 704 is in it although the chart leaves it out. Job 502 is the defect's own
  // JobID, not the job of its job asset.
  EXPECT_EQ(Row(*clerk, S("SELECT string_agg(\"JobAssetDefectID\" || ':' || coalesce(\"JobID\"::text, '-'), ',') AS v "
                          "FROM \"Asset_Defect_ByAssetID\"(43)"))
                .value(S("v")),
            S("702:-,701:502,703:-,704:-"));
  // The function gives twelve months, numbered so that 12 is the current one.
  const auto cost = Row(*clerk, S("SELECT count(*) AS months, string_agg(\"MonthCost\"::text, ',' ORDER BY "
                                  "\"JobMonth\") AS costs, max(\"MonthDesc\") FILTER (WHERE \"JobMonth\" = 12) AS "
                                  "last FROM \"Asset_DefectCost_ByAssetID\"(43)"));
  EXPECT_EQ(cost.value(S("months")), S("12"));
  // Month 12 is 150 + 50 = 200 from defects 701 and 702, and month 10, two months back, is the 20
  // of 703. Months without defects are present with 0. The 999 of 704 is thirteen months old and
  // the 70 of 705 is asset 41's, so neither may appear.
  EXPECT_EQ(cost.value(S("costs")),
            S("0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,20.0000,0.0000,200.0000"));
  EXPECT_EQ(cost.value(S("last")), QDate::currentDate().toString(S("MMM yyyy")));
}

// --- before login -------------------------------------------------------------------------

TEST_F(AssetTestTagProcsTest, NothingOfThemBeforeLogin) {
  // Puts a row in the table first, so that a count of 0 before login means the row is hidden and
  // not that there was nothing to see.
  Sql(S("INSERT INTO \"AssetTestTag\" (\"AssetID\", \"TestDate\", \"Pass\") VALUES (43, '2026-01-01', true)"));
  auto c = NotLoggedIn();
  // Any failure will do here; the test does not fix which SQLSTATE a connection without a login
  // gets.
  for (const char *sql : {R"(SELECT * FROM "Asset_TestTag_ByAssetID"(43))",
                          R"(SELECT * FROM "Asset_InsertTestTag_ByAssetID"(43, '2026-01-01', true, 0))",
                          R"(SELECT * FROM "Asset_Defect_ByAssetID"(43))",
                          R"(SELECT * FROM "Asset_DefectCost_ByAssetID"(43))",
                          R"(SELECT * FROM "Asset_List_Active"(21))",
                          R"(SELECT "Asset_DefaultStatusID"())",
                          R"(SELECT * FROM "Asset_CreateFromPurchase"('Pump', 1, 61, '2026-01-01', 10, 1, NULL,
                               false, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 21))"})
    EXPECT_NE(FailureState(*c, S(sql)), QString()) << sql;
  // A refused query and a count of 0 are equally good: if no n comes back, the default of "0" is
  // compared.
  for (const char *table : {"AssetTestTag", "JobAsset", "JobAssetDefect"})
    EXPECT_EQ(Row(*c, S("SELECT count(*) AS n FROM \"%1\"").arg(S(table))).value(S("n"), S("0")), S("0")) << table;
}

// --- assets from purchase lines -----------------------------------------------------------

TEST_F(AssetTestTagProcsTest, TheAssetsANewOneMayReplaceAreTheSitesInService) {
  // Assets 44, 45 and 47 each have one reason to be left out: inactive, already disposed of, on
  // another site. Asset 46 has a disposal date too, but 365 days ahead, so it is still in service
  // and has to be offered.
  Sql(S(R"SQL(
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "SiteID", "InActive", "DisposalDate") VALUES
  (44, 'A-44', 'Retired', 21, true, NULL), (45, 'A-45', 'Gone', 21, false, '2020-01-01'),
  (46, 'A-46', 'Going next year', 21, false, current_date + 365), (47, 'A-47', 'Elsewhere', 22, false, NULL);
)SQL"));
  auto clerk = AssetClerk(false);
  EXPECT_EQ(Row(*clerk, S("SELECT string_agg(\"AssetID\"::text, ',') AS v FROM \"Asset_List_Active\"(21)")).value(S("v")),
            S("43,41,46"));
}

struct CreateCase {
  const char *label;
  // Pasted into the call as SQL text in the function's parameter order, so quotes and NULL are
  // written out.
  const char *arguments; // name, system, type, installed, price, qty, life, replace, replaced, disposal date,
                         // sale price, model, serial, location, barcode, site
  const char *state;     // empty: made
  // Empty when the call must fail. The last figure counts the asset's AssetFieldDetail rows.
  const char *asset;     // name/status/site/qty/life/attributes
  const char *replaced;  // asset 43 afterwards: disposal date/sale price
};

// Several values are filled in when left out: a null quantity becomes 1, a null life becomes the
// type's 7, and a replacement without date or price is disposed of on the installation date,
// 2026-01-05, for 0. A quantity of 0 is refused, not replaced by 1. The case without a name also
// asks for asset 43 to be replaced, so its "-/-" shows that a refused call leaves the old asset
// untouched.
const CreateCase kCreates[] = {
    {"ANewAssetInTheDefaultStatus",
     "'Pump', 1, 61, '2026-01-05', 1200, 2, 12, false, NULL, NULL, NULL, 'P-1', 'S-1', 'Roof', 'B-1', 21", "",
     "Pump/1/21/2/12/2", "-/-"},
    {"ItsTypesExpectedLife", "'Pump', 1, 61, '2026-01-05', 1200, NULL, NULL, false, NULL, NULL, NULL, NULL, NULL, NULL, "
                             "NULL, 21",
     "", "Pump/1/21/1/7/2", "-/-"},
    {"ReplacingDisposesOfTheOldOne",
     "'Pump', 1, 61, '2026-01-05', 1200, 1, 12, true, 43, '2026-01-04', 55, NULL, NULL, NULL, NULL, 21", "",
     "Pump/1/21/1/12/2", "2026-01-04/55.0000"},
    {"ReplacingWithoutADateDisposesAtInstallation",
     "'Pump', 1, 61, '2026-01-05', 1200, 1, 12, true, 43, NULL, NULL, NULL, NULL, NULL, NULL, 21", "",
     "Pump/1/21/1/12/2", "2026-01-05/0.0000"},
    {"ReplacingNothingNamedOnlyMakes",
     "'Pump', 1, 61, '2026-01-05', 1200, 1, 12, true, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 21", "",
     "Pump/1/21/1/12/2", "-/-"},
    {"ABlankNamePasses", "' ', 1, 61, '2026-01-05', 1200, 1, 12, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 21",
     "", " /1/21/1/12/2", "-/-"},
    {"NoName", "'', 1, 61, '2026-01-05', 1200, 1, 12, true, 43, NULL, NULL, NULL, NULL, NULL, NULL, 21", "22004", "",
     "-/-"},
    {"NoSystem", "'Pump', NULL, 61, '2026-01-05', 1200, 1, 12, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 21",
     "22004", "", "-/-"},
    {"NoType", "'Pump', 1, NULL, '2026-01-05', 1200, 1, 12, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 21",
     "22004", "", "-/-"},
    {"NoInstallationDate", "'Pump', 1, 61, NULL, 1200, 1, 12, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 21",
     "22004", "", "-/-"},
    {"NoQuantity", "'Pump', 1, 61, '2026-01-05', 1200, 0, 12, false, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 21",
     "22023", "", "-/-"},
    {"ReplacingAnAssetOfAnotherSite",
     "'Pump', 1, 61, '2026-01-05', 1200, 1, 12, true, 43, NULL, NULL, NULL, NULL, NULL, NULL, 22", "22023", "", "-/-"},
};

class CreateFromPurchaseTest : public AssetTestTagProcsTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateFromPurchaseTest, TheAssetAndWhatItReplaces) {
  // The cases that pass a life use 12, so the 7 in a result can only have come from the type.
  Sql(S("UPDATE \"LU_AssetType\" SET \"ExpectedLifeYears\" = 7 WHERE \"AssetTypeID\" = 61"));
  auto clerk = AssetClerk(false);
  const QString sql = S("SELECT * FROM \"Asset_CreateFromPurchase\"(%1)").arg(S(GetParam().arguments));
  // This runs the call for real, and the queries below read what it left behind. It must run only
  // once, or a second asset would be made.
  EXPECT_EQ(FailureState(*clerk, sql), S(GetParam().state));
  // Joining with || gives null as soon as one part is null, and string_agg skips nulls. An asset
  // lacking its status or life would therefore vanish from the text and fail the comparison.
  EXPECT_EQ(Scalar(S("SELECT coalesce(string_agg(a.\"AssetName\" || '/' || a.\"AssetStatusID\" || '/' || a.\"SiteID\" "
                     "|| '/' || a.\"Quantity\" || '/' || a.\"ExpectedLifeYears\" || '/' || (SELECT count(*) FROM "
                     "\"AssetFieldDetail\" d WHERE d.\"AssetID\" = a.\"AssetID\"), ','), '') FROM \"Asset\" a "
                     "WHERE a.\"AssetID\" > 43")),
            S(GetParam().asset));
  // Date and price are made "-" separately, so that a missing price cannot hide a date that was
  // set.
  EXPECT_EQ(Scalar(S("SELECT coalesce(\"DisposalDate\"::text, '-') || '/' || coalesce(\"SalePrice\"::text, '-') "
                     "FROM \"Asset\" WHERE \"AssetID\" = 43")),
            S(GetParam().replaced));
  // Where the new asset stands is its first room history.
  if (!*GetParam().state) {
    EXPECT_EQ(Count("AssetRoomHistory", S("\"AssetID\" > 43")), S("1"));
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, CreateFromPurchaseTest, ::testing::ValuesIn(kCreates),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(AssetTestTagProcsTest, OnlyAUserWhoMayMakeAssetsMakesThemFromLines) {
  auto denied = AssetClerk(true);
  // The call would both make an asset and dispose of asset 43 if it were allowed, so the checks
  // after it cover both effects.
  EXPECT_EQ(FailureState(*denied, S("SELECT * FROM \"Asset_CreateFromPurchase\"('Pump', 1, 61, '2026-01-05', 1200, "
                                    "1, 12, true, 43, NULL, NULL, NULL, NULL, NULL, NULL, 21)")),
            S("42501"));
  EXPECT_EQ(Count("Asset", S("\"AssetID\" > 43")), S("0"));
  EXPECT_EQ(Scalar(S("SELECT \"DisposalDate\" IS NULL FROM \"Asset\" WHERE \"AssetID\" = 43")), S("t"));
}

} // namespace
