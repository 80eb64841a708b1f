// Defect jobs on an inspection job of 1,000 assets with 2,000 defects: the
// defects waiting for a repair listed for "Create Defect Job", and one
// repair job made from 100 of them and linked, as the dialog's OK does.
// Each timed creation runs in a transaction that is rolled back, so that
// every run does the same work. Runs as a logged-in member of the client
// group against TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE
// (see BenchServer.h). The goals are under 1 s for the creation and under
// 100 ms for the list.

#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "DMMain.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_job_defects_bench_%1").arg(QCoreApplication::applicationPid());
const int kAssets = BenchSize(1000, 20);
const int kChosen = BenchSize(100, 10);
const int kRuns = BenchSize(7, 1);

QString Data() {
  return QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1)
  ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (90001, 'Bench Client');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (9001, 'Bench Site', 90001);
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (9001, 9001, 'East'), (9002, 9001, 'West');
INSERT INTO "Asset" ("AssetID", "AssetName", "SiteID", "SiteBuildingID")
SELECT 9000000 + a, 'Bench asset ' || a, 9001, 9001 + a % 2 FROM generate_series(1, %1) a;
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "SiteID")
VALUES (900001, 1, 'Bench', 90001, 9001);
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID")
SELECT 9000000 + a, 900001, 9000000 + a FROM generate_series(1, %1) a;
INSERT INTO "JobAssetDefect" ("JobAssetDefectID", "JobAssetID", "AssetID", "DefectDate", "DefectDesc", "Location")
SELECT 9000000 + d, 9000001 + d % %1, 9000001 + d % %1, '2026-03-01'::timestamp + d * interval '1 minute',
       'Bench defect ' || d, 'Plant room'
FROM generate_series(0, 2 * %1 - 1) d;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL")
      .arg(kAssets);
}

void Measure(TADOConnection &setup, TBenchSession &session) {
  TADOConnection &client = *session.dm.ADOConnection;
  // The first defects listed, as the dialog sends the ticked ones.
  QStringList chosen;
  for (int d = 0; d < kChosen; ++d)
    chosen << QString::number(9000000 + d * 2);
  const QString ids = QStringLiteral("{%1}").arg(chosen.join(QLatin1Char(',')));
  const SqlParams create{SqlParam::Text(ids.toUtf8())};
  const QString createSql =
      QStringLiteral("SELECT \"DefectID\" FROM \"JobAsset_CreateDefect\"(900001, $1::integer[])");
  const QString listSql = QStringLiteral("SELECT * FROM \"JobAsset_ListDefect_ByJobID\"(900001)");

  std::vector<double> lists, creations;
  for (int n = 0; n < kRuns; ++n) {
    qint64 listed = 0;
    lists.push_back(BenchTimed([&] { listed = client.Exec(listSql).Rows(); }));
    BenchExpect(listed == 2 * kAssets, "every defect waiting for a repair is listed");
    client.BeginTrans();
    qint64 job = 0;
    creations.push_back(
        BenchTimed([&] { job = QByteArray(client.Exec(createSql, create).Value(0, 0)).toLongLong(); }));
    BenchExpect(job > 0, "a repair job is made");
    BenchExpect(BenchNumber(client, QStringLiteral("SELECT count(*) FROM \"JobAssetDefect\" WHERE \"JobID\" = $1::bigint"),
                            {SqlParam::Text(QByteArray::number(job))}) == kChosen,
                "every chosen defect names the new job");
    client.RollbackTrans();
  }
  BenchExpect(BenchNumber(setup, QStringLiteral("SELECT count(*) FROM \"Job\" WHERE \"JobID\" <> 900001")) == 0,
              "each run rolled back");
  std::printf("%-58s %8s %8s %8s\n", "defect jobs", "min ms", "median", "max");
  PrintSpread(BenchSmoke() ? "the defects of a job listed (40)" : "the defects of a job listed (2,000)", lists, 100);
  PrintSpread(BenchSmoke() ? "a defect job made from 10 defects" : "a defect job made from 100 defects", creations,
              1000);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QByteArray data = Data().toUtf8();
  return RunBench("job_defects_bench", kDatabase, "filling 1,000 job assets and 2,000 defects", data.constData(),
                  Measure);
}
