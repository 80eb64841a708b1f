// When a schedule's checks fall due: one asset with one check, a frequency,
// the asset's yearly service month and the schedule's start, and the months
// of a period the server plans the check in.

#include "RecordFormFixture.h"

#include <QStringList>

namespace {

struct PlannedChecksCase {
  const char *label;
  int frequencyDays;
  int yearlyMonth; // 0: the asset has none
  const char *start; // the schedule's start date; null: none
  const char *from;
  const char *to;
  QStringList months; // "yyyy-mm", in order
};

void PrintTo(const PlannedChecksCase &c, std::ostream *os) { *os << c.label; }

class SchedulePlannedChecks : public RecordFormTest, public ::testing::WithParamInterface<PlannedChecksCase> {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    const PlannedChecksCase &c = GetParam();
    Sql(QStringLiteral("INSERT INTO \"LU_Frequency\" (\"FrequencyID\", \"FrequencyName\", \"FrequencyDays\") "
                       "VALUES (9101, 'Tested', $1::integer)"),
        {SqlParam::Text(QByteArray::number(c.frequencyDays))});
    Sql(QStringLiteral(
        "INSERT INTO \"LU_AssetType\" (\"AssetTypeID\", \"AssetTypeDesc\") VALUES (9101, 'Planned'), (9102, 'Other');"
        "INSERT INTO \"AssetTypeFrequency\" (\"AssetTypeFrequencyID\", \"AssetTypeID\", \"FrequencyID\") VALUES "
        "(9101, 9101, 9101), (9102, 9102, 9101);"
        "INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (9101, 'Client');"
        "INSERT INTO \"Site\" (\"SiteID\", \"SiteName\", \"CompanyID\") VALUES (9101, 'Site', 9101);"
        "INSERT INTO \"Asset\" (\"AssetID\", \"AssetNo\", \"AssetTypeID\", \"SiteID\") VALUES (9101, 'P-1', 9101, 9101)"));
    Sql(QStringLiteral("INSERT INTO \"Schedule\" (\"ScheduleID\", \"SiteID\", \"ScheduleStartDate\") "
                       "VALUES (9101, 9101, $1::date)"),
        {c.start ? SqlParam::Text(QByteArray(c.start)) : SqlParam::Null()});
    Sql(QStringLiteral("INSERT INTO \"ScheduleAsset\" (\"ScheduleAssetID\", \"ScheduleID\", \"AssetID\", "
                       "\"YearlyScheduleMonth\") VALUES (9101, 9101, 9101, nullif($1::integer, 0))"),
        {SqlParam::Text(QByteArray::number(c.yearlyMonth))});
    // The other type's check is on the schedule but not the asset's.
    Sql(QStringLiteral("INSERT INTO \"ScheduleAssetTypeFrequency\" (\"ScheduleAssetTypeFrequencyID\", \"ScheduleID\", "
                       "\"AssetTypeFrequencyID\") VALUES (9101, 9101, 9101), (9102, 9101, 9102)"));
    LogIn(QStringLiteral("planner"));
  }
  QStringList Months() {
    const PlannedChecksCase &c = GetParam();
    const PgResult rows = dm->ADOConnection->Exec(
        QStringLiteral("SELECT to_char(\"PlanMonth\", 'YYYY-MM'), \"ScheduleAssetTypeFrequencyID\" "
                       "FROM \"Schedule_PlannedChecks\"(9101, $1::date, $2::date) ORDER BY \"PlanMonth\""),
        {SqlParam::Text(QByteArray(c.from)), SqlParam::Text(QByteArray(c.to))});
    QStringList months;
    for (int i = 0; i < rows.Rows(); ++i) {
      EXPECT_EQ(QString::fromUtf8(rows.Value(i, 1)), QStringLiteral("9101")) << "only the asset type's own check";
      months << QString::fromUtf8(rows.Value(i, 0));
    }
    return months;
  }
};

TEST_P(SchedulePlannedChecks, FallEverySoManyMonthsFromTheYearlyMonthNeverBeforeTheStart) {
  EXPECT_EQ(Months(), GetParam().months);
}

INSTANTIATE_TEST_SUITE_P(
    Frequencies, SchedulePlannedChecks,
    ::testing::Values(
        PlannedChecksCase{"YearlyInTheAssetsMonth", 365, 6, "2025-03-15", "2025-01-01", "2026-12-31",
                          {"2025-06", "2026-06"}},
        // The start's month counts, though the schedule starts in its middle.
        PlannedChecksCase{"QuarterlyFromTheStartMonthWithoutAYearlyMonth", 91, 0, "2025-03-15", "2025-01-01",
                          "2026-03-31", {"2025-03", "2025-06", "2025-09", "2025-12", "2026-03"}},
        // Anchored in January of the start's year: April, not March, is due.
        PlannedChecksCase{"QuarterlyAnchoredBeforeTheStart", 91, 1, "2025-03-15", "2025-01-01", "2026-01-31",
                          {"2025-04", "2025-07", "2025-10", "2026-01"}},
        PlannedChecksCase{"YearlyMonthBeforeTheStartWaitsForNextYear", 365, 1, "2025-03-15", "2025-01-01",
                          "2026-12-31", {"2026-01"}},
        PlannedChecksCase{"MonthlyOnlyWithinThePeriod", 30, 0, "2025-03-15", "2025-01-10", "2025-05-02",
                          {"2025-03", "2025-04", "2025-05"}},
        PlannedChecksCase{"WeeklyIsEveryMonth", 7, 4, "2025-03-01", "2025-11-01", "2026-01-31",
                          {"2025-11", "2025-12", "2026-01"}},
        PlannedChecksCase{"FiveYearlyFromTheStartYear", 1826, 5, "2025-03-15", "2025-01-01", "2031-12-31",
                          {"2025-05", "2030-05"}},
        PlannedChecksCase{"PeriodBeforeTheStartHasNone", 30, 0, "2025-03-15", "2024-01-01", "2025-02-28", {}},
        PlannedChecksCase{"NoStartDateNoPlan", 30, 0, nullptr, "2025-01-01", "2025-12-31", {}}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
