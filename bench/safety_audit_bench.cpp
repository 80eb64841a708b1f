// The runs of safety checklists an audit chooses from: 10,000 runs on 1,000
// jobs in the last six months (and as many before them), listed by the
// selection dialog's default search as its OK reads them. Runs as a
// logged-in member of the client group against TAVIMOR_BENCH_SERVER on a
// copy of TAVIMOR_BENCH_TEMPLATE (see BenchServer.h). The goal is under
// 300 ms.

#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "DMMain.h"

#include <QApplication>
#include <cstdio>
#include <vector>

namespace {

// The process id in the name keeps runs at the same time out of each other's database.
const QString kDatabase = QStringLiteral("tavimor_safety_audit_bench_%1").arg(QCoreApplication::applicationPid());
const int kJobs = BenchSize(1000, 20);
// Counted per job and half year: the fill makes 2 * 1,000 * 10 = 20,000 runs, about half of them
// recent.
const int kRunsPerJob = 10;
const int kRuns = BenchSize(7, 1);

// Rows that others refer to are inserted first. Run r starts r % 360 + 1 days ago at 8:00, so r =
// 0 is yesterday, r = 359 is 360 days ago and r = 360 is yesterday again. Jobs, the two checklists
// and the 20 technicians are dealt out by remainder in the same way. The SQL's own modulo signs
// need the space after them: without it, arg() would take the sign and its number for a place
// marker.
QString Data() {
  return QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1) ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1)
  ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (90001, 'Bench Team');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName")
SELECT 900000 + t, 90001, 'Tech', t::text FROM generate_series(1, 20) t;
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (9001, 'Bench Site', 90001);
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (9001, 9001, 'East');
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "SiteID", "BuildingSiteID", "JobDesc")
SELECT 900000 + j, 1, 'Bench', 90001, 9001, 9001, 'Bench job ' || j FROM generate_series(1, %1) j;
INSERT INTO "LU_SafetyCheckStatus" ("SafetyCheckStatusID", "SafetyCheckStatusDesc") VALUES (1, 'Completed')
  ON CONFLICT DO NOTHING;
INSERT INTO "SafetyCheck" ("SafetyCheckID", "SafetyCheckName") VALUES (9001, 'Hot works'), (9002, 'Roof access');
-- Half in the last six months (before today's hour 0), half in the six before.
INSERT INTO "JobSafetyCheck" ("JobSafetyCheckID", "JobID", "SafetyCheckID", "StartedDate", "CompletedDate",
                              "TechnicianID", "StatusID")
SELECT 9000000 + r, 900001 + r % %1, 9001 + r % 2,
       current_date - (r % 360 + 1) * interval '1 day' + interval '8 hours',
       current_date - (r % 360 + 1) * interval '1 day' + interval '9 hours', 900001 + r % 20, 1
FROM generate_series(0, 2 * %1 * %2 - 1) r;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL")
      .arg(kJobs)
      .arg(kRunsPerJob);
}

// The list and its expected count are both read through the session's connection; the one passed
// first is left unused.
void Measure(TADOConnection &, TBenchSession &session) {
  TADOConnection &client = *session.dm.ADOConnection;
  const QString listSql = QStringLiteral(
      "SELECT * FROM \"SafetyCheckAudit_GetJobSafetyCheck\"(0, NULL, "
      "(current_date - interval '6 months')::timestamp, current_date::timestamp, NULL, NULL)");
  // Counted straight from the table, with the same lower bound as the list. No upper bound is
  // needed to match the list's end at today's midnight, because the newest run filled in started
  // yesterday.
  const qint64 expected = BenchNumber(client, QStringLiteral(
      "SELECT count(*) FROM \"JobSafetyCheck\" WHERE \"StartedDate\" >= current_date - interval '6 months'"));
  // Without this floor an empty fill would pass, since zero rows listed would equal zero expected.
  // The floor is 5,000 where about 10,000 are expected, which leaves room for months of different
  // lengths.
  BenchExpect(expected >= kJobs * kRunsPerJob / 2, "about half of the runs are of the last six months");
  std::vector<double> lists;
  for (int n = 0; n < kRuns; ++n) {
    qint64 listed = 0;
    // Only the call is timed; the row count is checked afterwards. No run is discarded, so the
    // cost of a first call is part of the spread.
    lists.push_back(BenchTimed([&] { listed = client.Exec(listSql).Rows(); }));
    BenchExpect(listed == expected, "every run of the last six months is listed");
  }
  std::printf("%-58s %8s %8s %8s\n", "safety check audit", "min ms", "median", "max");
  // The counts in these labels are fixed text and have to be changed together with kJobs and
  // kRunsPerJob.
  PrintSpread(BenchSmoke() ? "the runs of six months listed (~200)" : "the runs of six months listed (~10,000)", lists,
              300);
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Holds the bytes that constData() points to, so it must live until RunBench returns.
  const QByteArray data = Data().toUtf8();
  return RunBench("safety_audit_bench", kDatabase, "filling 1,000 jobs and 20,000 safety check runs",
                  data.constData(), Measure);
}
