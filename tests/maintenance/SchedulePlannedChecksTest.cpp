// When a schedule's checks fall due: every so many months from the asset's
// yearly month (the schedule's start month without one), never before the
// schedule starts, within the months of the period asked for.

#include "RecordFormFixture.h"

#include "Utf8.h"

namespace {

// Schedule 951 starts mid-May 2023. Its pumps (yearly months February,
// March, none and July) each get the type's four checks.
const char *const kPlannedChecksSeed = R"SQL(
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES
  (951, 'Weekly', 7), (952, 'Quarterly', 91), (953, 'Yearly', 365), (954, 'Five Yearly', 1826);
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") VALUES (951, 'Pump');
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID")
SELECT f, 951, f FROM generate_series(951, 954) f;
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetTypeID") VALUES
  (9501, 'P-FEB', 951), (9502, 'P-MAR', 951), (9503, 'P-NONE', 951), (9504, 'P-JUL', 951);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "ScheduleStartDate") VALUES (951, 'Pumps', '2023-05-15');
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "YearlyScheduleMonth") VALUES
  (9501, 951, 9501, 2), (9502, 951, 9502, 3), (9503, 951, 9503, NULL), (9504, 951, 9504, 7);
INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID")
SELECT f, 951, f FROM generate_series(951, 954) f;
)SQL";

// The frequency field does double duty: the seed gives a frequency, its AssetTypeFrequency and its
// ScheduleAssetTypeFrequency the same number, so 952 picks the quarterly check in the query's
// filter as well. The asset, 9501 to 9504, picks the yearly month.
struct PlannedChecksCase {
  const char *label;
  int asset;
  int frequency;
  const char *from;
  const char *to;
  const char *months;
};

// Quarterly from February gives months 2, 5, 8 and 11, so June 2023 to March 2024 holds August,
// November and February. A yearly March falls before the start in May 2023 and first counts in
// 2024. The days of the period's dates do not matter: from 20 November still yields 2023-11, and
// to 1 February still yields 2024-02.
const PlannedChecksCase kPlannedChecks[] = {
    {"QuarterlyFromAYearlyMonthBeforeThePeriod", 9501, 952, "2023-06-10", "2024-03-05", "2023-08,2023-11,2024-02"},
    {"NeverBeforeTheScheduleStarts", 9502, 953, "2023-01-01", "2024-12-31", "2024-03"},
    {"WithoutAYearlyMonthFromTheStartMonth", 9503, 953, "2023-01-01", "2025-06-30", "2023-05,2024-05,2025-05"},
    {"ShorterThanAMonthIsEveryMonth", 9504, 951, "2023-11-20", "2024-02-01", "2023-11,2023-12,2024-01,2024-02"},
    {"FiveYearly", 9504, 954, "2023-01-01", "2033-12-31", "2023-07,2028-07,2033-07"},
    {"APeriodWithoutItsMonth", 9504, 953, "2024-08-01", "2025-06-30", ""},
};

class SchedulePlannedChecks : public RecordFormTest, public ::testing::WithParamInterface<PlannedChecksCase> {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(S(kPlannedChecksSeed));
    LogIn(S("planner"));
  }
};

TEST_P(SchedulePlannedChecks, FallEverySoManyMonthsFromTheYearlyMonth) {
  const PlannedChecksCase &c = GetParam();
  // An aggregate without GROUP BY gives one row even when nothing falls due, and coalesce turns
  // its null into the empty text the last case expects. Months are not made distinct, so a check
  // planned twice would show.
  const PgResult r = dm->ADOConnection->Exec(
      S("SELECT coalesce(string_agg(to_char(p.\"PlanMonth\", 'YYYY-MM'), ',' ORDER BY p.\"PlanMonth\"), '') "
        "FROM \"Schedule_PlannedChecks\"(951, $1::date, $2::date) p "
        "WHERE p.\"AssetID\" = $3 AND p.\"ScheduleAssetTypeFrequencyID\" = $4"),
      {SqlParam::Text(c.from), SqlParam::Text(c.to), Int(c.asset), Int(c.frequency)});
  EXPECT_EQ(QString::fromUtf8(r.Value(0, 0)), QString::fromLatin1(c.months));
}

// gtest builds the test names from the labels, which must therefore be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Checks, SchedulePlannedChecks, ::testing::ValuesIn(kPlannedChecks),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
