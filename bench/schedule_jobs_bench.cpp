// Jobs from schedules and the alert list, as a logged-in member of the
// client group against TAVIMOR_BENCH_SERVER on a copy of
// TAVIMOR_BENCH_TEMPLATE (see BenchServer.h):
// - Create Jobs for the twelve months of a year of a schedule of 100 assets
//   checked monthly, one "Schedule_CreateJob" a month as the dialog calls
//   it; the goal is under 3 s.
// - "Alert_GenerateList_All" over 100,000 schedules with 1,000,000 jobs of
//   their last ten months; a hundredth of them lack this month's job, and
//   those are the schedule alerts listed. The goal is under 1 s.
// - The same run with every schedule lacking the jobs of this month and the
//   last: 200,000 schedule months listed; the goal is under 2 s.
// - The alerts dialog's first page of 200 schedule months and its count,
//   among 200,000 outstanding; the goal is under 300 ms.
// - The jobs of many schedules: one month of 10,000 schedules, and a year
//   of them in batches of 250 schedules that each commit
//   ("Schedule_CreateJobs"); the goals are 10 s and 2 minutes.
// Each timed run is rolled back or its jobs removed, so that every run does
// the same work.

#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "DMMain.h"

#include <QApplication>
#include <QDate>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_schedule_jobs_bench_%1").arg(QCoreApplication::applicationPid());
const int kSchedules = BenchSize(100000, 200);
const int kAssets = BenchSize(100, 10);
const int kRuns = BenchSize(5, 1);
// The schedule of Create Jobs; inactive, so that it raises no alerts.
constexpr int kCreateSchedule = 9000001;

QString Data() {
  return QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1)
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES (1, 'Monthly', 30);
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") VALUES (1, 'Pump');
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID") VALUES (1, 1, 1);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (1, 'Bench Client');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (1, 'Bench Site', 1);

-- Create Jobs: one schedule of many assets.
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "ClientID", "ScheduleStartDate", "InActive", "JobDesc")
VALUES (%3, 'Bench pumps', 1, 1, '2020-01-01', true, 'Pumps for <<ScheduleMonth>>');
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetTypeID", "SiteID")
SELECT 9000000 + a, 'P-' || a, 1, 1 FROM generate_series(1, %2) a;
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "OrderIndex")
SELECT 9000000 + a, %3, 9000000 + a, a FROM generate_series(1, %2) a;
INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID")
VALUES (9000001, %3, 1);

-- The alerts: many schedules of one asset each, with the jobs of their
-- last ten months; every hundredth lacks this month's.
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetTypeID", "SiteID")
SELECT s, 'A-' || s, 1, 1 FROM generate_series(1, %1) s;
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "ClientID", "ScheduleStartDate")
SELECT s, 'Schedule ' || s, 1, 1, date_trunc('month', current_date) - interval '2 years' FROM generate_series(1, %1) s;
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID") SELECT s, s, s FROM generate_series(1, %1) s;
INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID")
SELECT s, s, 1 FROM generate_series(1, %1) s;
INSERT INTO "Job" ("JobID", "JobStatusID", "ClientCompanyID", "SiteID", "ScheduleID", "ScheduleYear", "ScheduleMonth")
SELECT s * 10 + m, 1, 1, 1, s, extract(year FROM d)::integer, extract(month FROM d)::integer
FROM generate_series(1, %1) s
CROSS JOIN generate_series(0, 9) m
CROSS JOIN LATERAL (SELECT (date_trunc('month', current_date) - m * interval '1 month')::date AS d) x
WHERE NOT (m = 0 AND s % 100 = 0);
SELECT setval(n."IDSequence", 100000000) FROM "sa_NextID" n WHERE n."IDName" = 'Job' AND n."IDSequence" IS NOT NULL;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL")
      .arg(kSchedules)
      .arg(kAssets)
      .arg(kCreateSchedule);
}

void Measure(TADOConnection &setup, TBenchSession &session) {
  TADOConnection &client = *session.dm.ADOConnection;
  std::printf("%-58s %8s %8s %8s\n", "schedule jobs", "min ms", "median", "max");

  std::vector<double> create;
  for (int n = 0; n < kRuns; ++n) {
    client.BeginTrans();
    create.push_back(BenchTimed([&] {
      for (int month = 1; month <= 12; ++month)
        client.Exec(QStringLiteral("SELECT * FROM \"Schedule_CreateJob\"($1::integer, $2::integer, 2025)"),
                    {SqlParam::Text(QByteArray::number(kCreateSchedule)), SqlParam::Text(QByteArray::number(month))},
                    true);
    }));
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT count(*) FROM \"Job\" WHERE \"ScheduleID\" = $1::integer"),
                            {SqlParam::Text(QByteArray::number(kCreateSchedule))}) == 12,
                "one job for each month");
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT count(*) FROM \"JobAsset\" ja JOIN \"Job\" j USING (\"JobID\") "
                                                   "WHERE j.\"ScheduleID\" = $1::integer"),
                            {SqlParam::Text(QByteArray::number(kCreateSchedule))}) == 12 * kAssets,
                "every asset on every month's job");
    client.RollbackTrans();
  }
  PrintSpread(BenchSmoke() ? "Create Jobs: 12 months of 10 assets" : "Create Jobs: 12 months of 100 assets", create,
              3000);

  std::vector<double> generate;
  for (int n = 0; n < kRuns; ++n) {
    client.BeginTrans();
    generate.push_back(BenchTimed([&] { client.Exec(QStringLiteral("SELECT \"Alert_GenerateList_All\"()"), {}, true); }));
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT count(*) FROM \"Alert\" WHERE \"AlertTypeID\" = 1 "
                                                   "AND \"AlertDate\" = date_trunc('month', current_date)")) ==
                    kSchedules / 100,
                "the schedules lacking this month's job are listed");
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT count(*) FROM \"Alert_Schedules\"()")) == kSchedules / 100,
                "and only those");
    client.RollbackTrans();
  }
  BenchExpect(BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"Alert\"")) == 0, "each run rolled back");
  PrintSpread(BenchSmoke() ? "Alert_GenerateList_All: 200 schedules, 2,000 jobs"
                           : "Alert_GenerateList_All: 100,000 schedules, 1,000,000 jobs",
              generate, 1000);

  // Every schedule without the jobs of this month and the last: the run
  // lists two months of each, 200,000 alerts.
  setup.Execute(QStringLiteral("UPDATE \"Job\" SET \"JobDeletedDate\" = localtimestamp WHERE \"JobID\" % 10 IN (0, 1)"));
  setup.Execute(QStringLiteral("VACUUM ANALYZE \"Job\""));
  std::vector<double> outstanding;
  for (int n = 0; n < kRuns; ++n) {
    client.BeginTrans();
    outstanding.push_back(
        BenchTimed([&] { client.Exec(QStringLiteral("SELECT \"Alert_GenerateList_All\"()"), {}, true); }));
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT count(*) FROM \"Alert\" WHERE \"AlertTypeID\" = 1 "
                                                   "AND \"JobID\" IS NULL")) == 2 * kSchedules,
                "two months of every schedule listed");
    client.RollbackTrans();
  }
  setup.Execute(QStringLiteral("UPDATE \"Job\" SET \"JobDeletedDate\" = NULL WHERE \"JobDeletedDate\" IS NOT NULL"));
  setup.Execute(QStringLiteral("VACUUM ANALYZE \"Job\""));
  BenchExpect(BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"Alert\"")) == 0, "each run rolled back");
  PrintSpread(BenchSmoke() ? "Alert_GenerateList_All: 400 schedule months outstanding"
                           : "Alert_GenerateList_All: 200,000 schedule months outstanding",
              outstanding, 2000);

  // The dialog's first page and the count in its tab, as it reads them,
  // among outstanding schedule months of two years ago, two a schedule.
  setup.Execute(QStringLiteral(
      "INSERT INTO \"Alert\" (\"AlertTypeID\", \"AlertLinkID\", \"AlertDate\") "
      "SELECT 1, s, (date_trunc('month', current_date) - interval '2 years' + m * interval '1 month')::date "
      "FROM generate_series(1, %1) s CROSS JOIN generate_series(0, 1) m")
                    .arg(kSchedules));
  setup.Execute(QStringLiteral("VACUUM ANALYZE \"Alert\""));
  std::vector<double> page;
  for (int n = 0; n < kRuns; ++n) {
    qint64 counted = 0;
    qint64 listed = 0;
    page.push_back(BenchTimed([&] {
      counted = BenchNumber(client, QStringLiteral("SELECT \"AlertCount\" FROM \"Alert_Schedules_Count\"()"));
      listed = BenchNumber(client, QStringLiteral("SELECT count(*) FROM \"Alert_Schedules\"(0, 200, NULL)"));
    }));
    BenchExpect(counted == 2 * kSchedules, "every outstanding schedule month counted");
    BenchExpect(listed == std::min(200, 2 * kSchedules), "a page of them listed");
  }
  setup.Execute(QStringLiteral("DELETE FROM \"Alert\""));
  PrintSpread(BenchSmoke() ? "Alerts dialog: first page of 400 schedule months"
                           : "Alerts dialog: first page of 200,000 schedule months",
              page, 300);

  // The jobs of many schedules, in committed batches; each run's jobs are
  // removed after it.
  const int many = std::min(kSchedules, 10000);
  const auto makeJobs = [&](const QString &from, const QString &to) {
    qint64 after = 0;
    qint64 made = 0;
    while (after < many) {
      const PgResult r = client.Exec(QStringLiteral("SELECT * FROM \"Schedule_CreateJobs\"($1::date, $2::date, "
                                                    "$3::bigint, $4::integer)"),
                                     {SqlParam::Text(from.toUtf8()), SqlParam::Text(to.toUtf8()),
                                      SqlParam::Text(QByteArray::number(after)),
                                      SqlParam::Text(QByteArray::number(std::min<qint64>(250, many - after)))},
                                     true);
      if (r.Rows() != 1 || r.IsNull(0, 0))
        break;
      after = QByteArray(r.Value(0, 0)).toLongLong();
      made += QByteArray(r.Value(0, 1)).toLongLong();
    }
    return made;
  };
  const auto removeJobs = [&] {
    setup.Execute(QStringLiteral("DELETE FROM \"JobAsset\" WHERE \"JobID\" IN (SELECT \"JobID\" FROM \"Job\" "
                                 "WHERE \"ScheduleYear\" = extract(year FROM current_date)::integer + 2);"
                                 "DELETE FROM \"Job\" WHERE \"ScheduleYear\" = extract(year FROM current_date)::integer + 2"));
  };
  const QString year = QString::number(QDate::currentDate().year() + 2);
  std::vector<double> month;
  for (int n = 0; n < kRuns; ++n) {
    qint64 made = 0;
    month.push_back(BenchTimed([&] { made = makeJobs(year + QStringLiteral("-03-01"), year + QStringLiteral("-03-01")); }));
    BenchExpect(made == many, "one job for each schedule's month");
    BenchExpect(BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"JobAsset\" ja JOIN \"Job\" j USING (\"JobID\") "
                                                  "WHERE j.\"ScheduleYear\" = $1::integer"),
                            {SqlParam::Text(year.toUtf8())}) == many,
                "each with its asset");
    removeJobs();
  }
  PrintSpread(BenchSmoke() ? "Schedule_CreateJobs: a month of 200 schedules"
                           : "Schedule_CreateJobs: a month of 10,000 schedules",
              month, 10000);
  std::vector<double> wholeYear;
  qint64 made = 0;
  wholeYear.push_back(BenchTimed([&] { made = makeJobs(year + QStringLiteral("-01-01"), year + QStringLiteral("-12-01")); }));
  BenchExpect(made == 12 * qint64(many), "a job for each schedule's month of the year");
  // Called again, the run resumed finds nothing left to make.
  BenchExpect(makeJobs(year + QStringLiteral("-01-01"), year + QStringLiteral("-12-01")) == 0, "a second run makes none");
  removeJobs();
  PrintSpread(BenchSmoke() ? "Schedule_CreateJobs: a year of 200 schedules"
                           : "Schedule_CreateJobs: a year of 10,000 schedules",
              wholeYear, 120000);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = Data().toUtf8();
  return RunBench("schedule_jobs_bench", kDatabase, "filling 100,000 schedules and 1,000,000 jobs", data.constData(),
                  Measure);
}
