// The job-status workflow: Job_CheckStatusChange on a job whose status has
// ten conditions (all ten tested and none holding, and the tenth holding so
// the job moves with its history row and a notification), as the job form's
// save calls it on its main connection: a logged-in member of the client
// group. Then the periodic update (Job_UpdateStatuses) over 200,000 jobs of
// which 10,000 change status, run as the owner, as the server agent runs
// it, while a watcher counts the job rows locked at once (pgrowlocks).
// Runs against TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE:
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/job_status_bench

#include "BenchServer.h"
#include "BenchSession.h"
#include "Connection.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

const QString kDatabase = QStringLiteral("tavimor_job_status_bench_%1").arg(QCoreApplication::applicationPid());

// Statuses 1 New, 2 Issued, 3 In Progress (monitored, conditions on the
// issued company, attendance and completion dates), 4 Completed (with a
// notification) and 5 Checked, whose ten conditions the single-job timing
// uses. 200,000 jobs: 50,000 in each of 1 to 4, of which the 10,000 in
// progress with a completion date move; none of the others does.
const char *const kData = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "InProgress",
                            "MonitorForUpdate") VALUES
  (1, 1, 'New', 1, true, true), (2, 2, 'Issued', 1, true, true), (3, 3, 'In Progress', 1, true, true),
  (4, 4, 'Completed', 1, false, true), (5, 5, 'Checked', 1, true, false), (6, 6, 'Done', 1, false, false);
INSERT INTO "LU_JobStatusCondition" ("JobStatusConditionID", "JobStatusID", "ConditionOrder", "ConditionTypeID",
  "ConditionSource", "ValueExpr", "Value", "PassedStatusID", "FailedStatusID") VALUES
  (1, 1, 1, 1, 'JobSource_IssuedToCompanyID', 'IS NOT', 'NULL', 2, 1),
  (2, 2, 1, 1, 'JobSource_AttendedDate', 'IS NOT', 'NULL', 3, 2),
  (3, 3, 1, 1, 'JobSource_CompletedDate', 'IS NOT', 'NULL', 4, 3),
  (11, 5, 1, 1, 'JobSource_CompletedDate', '<', '2000-01-01', 6, 5),
  (12, 5, 2, 1, 'JobSource_RequiredDate', '>', 'tomorrow', 6, 5),
  (13, 5, 3, 1, 'JobSource_AttendedDate', 'IS NOT', 'NULL', 6, 5),
  (14, 5, 4, 1, 'JobSource_IssuedToCompanyID', '=', '999999', 6, 5),
  (15, 5, 5, 1, 'JobSource_FixedPrice', '>', '1000000', 6, 5),
  (16, 5, 6, 1, 'JobSource_JobPriorityID', '=', '7', 6, 5),
  (17, 5, 7, 1, 'JobSource_InvoiceNo', 'LIKE', 'CR-%', 6, 5),
  (18, 5, 8, 1, 'JobSource_CallerName', '=', 'Nobody', 6, 5),
  (19, 5, 9, 1, 'JobSource_PricedUp', '=', '1', 6, 5),
  (20, 5, 10, 1, 'JobSource_QuoteRequired', '=', '1', 6, 5);
INSERT INTO "LU_JobStatusNotification" ("JobStatusNotificationID", "JobStatusID", "NotificationSubject",
  "NotificationMessage", "NotificationSource", "HTMLMail") VALUES
  (1, 4, 'Job {{JobID}} completed', '<p>{{CallerName}}: {{JobDesc}} at {{CallerLocation}}</p>', 'JobRecipients_Caller', true),
  (2, 6, 'Job {{JobID}} checked', 'Job {{JobID}} for {{CallerName}}', 'JobRecipients_Caller', false);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "CallerEmailAddress", "CallerLocation", "JobDesc",
                   "ReceivedDate", "AttendedDate", "CompletedDate")
SELECT g, 1 + g % 4, 'Caller ' || g, 'caller' || g || '@example.com', 'Level ' || g % 12, 'Job number ' || g,
       localtimestamp - (g % 900) * interval '1 day',
       CASE WHEN g % 4 >= 2 THEN localtimestamp END,
       CASE WHEN g % 20 = 2 OR g % 4 = 3 THEN localtimestamp END
FROM generate_series(1, 200000) g;
-- The single-job timings: 200 jobs in "Checked", the first 100 meeting
-- no condition, the others meeting the tenth.
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "QuoteRequired")
SELECT 300000 + g, 5, 'Caller ' || g, g > 100 FROM generate_series(1, 200) g;
ANALYZE;
)SQL";

void Measure(TADOConnection &owner, TBenchSession &session) {
  const auto count = [&](const char *sql) {
    const PgResult r = owner.Exec(QString::fromUtf8(sql));
    return QByteArray(r.Value(0, 0)).toLongLong();
  };
  BenchExpect(count("SELECT count(*) FROM \"Job\" WHERE \"JobID\" <= 200000") == 200000 &&
                  count("SELECT count(*) FROM \"Job\" WHERE \"JobStatusID\" = 3 AND \"CompletedDate\" IS NOT NULL") ==
                      10000,
              "The data is not 200,000 jobs of which 10,000 complete in progress.");

  TADOConnection &client = *session.dm.ADOConnection;
  const QString check = QStringLiteral("SELECT \"Moves\" FROM \"Job_CheckStatusChange\"(\"JobID\" => $1, \"Debug\" => false)");
  const auto moves = [&](int job) {
    const PgResult r = client.Exec(check, {SqlParam::Text(QByteArray::number(job))}, true);
    return QByteArray(r.Value(0, 0)).toInt();
  };

  std::vector<double> tested, moved;
  for (int i = 1; i <= 100; ++i) {
    int result = -1;
    tested.push_back(BenchTimed([&] { result = moves(300000 + i); }));
    BenchExpect(result == 0, "A job meeting none of its ten conditions moved.");
    moved.push_back(BenchTimed([&] { result = moves(300100 + i); }));
    BenchExpect(result == 1, "A job meeting its tenth condition did not move.");
  }
  BenchExpect(count("SELECT count(*) FROM \"JobStatusHistory\" WHERE \"JobID\" > 300100 AND \"JobStatusID\" = 6") == 100 &&
                  count("SELECT count(*) FROM \"JobNotification\" WHERE \"JobID\" > 300100") == 100,
              "The moved jobs lack their history rows or notifications.");

  // The periodic update, with a watcher counting the rows of "Job"
  // locked at one moment.
  bool watched = true;
  try {
    owner.Execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pgrowlocks"));
  } catch (const EDatabaseError &) {
    watched = false;
  }
  std::atomic<bool> running{true};
  std::atomic<long long> mostLocked{0}, samples{0};
  std::thread watcher;
  if (watched) {
    watcher = std::thread([&] {
      TADOConnection w;
      w.SetConnectionString(BenchServerFor(kDatabase));
      w.Open();
      while (running) {
        const PgResult r = w.Exec(QStringLiteral("SELECT count(*) FROM pgrowlocks('public.\"Job\"')"));
        const long long locked = QByteArray(r.Value(0, 0)).toLongLong();
        mostLocked = std::max(mostLocked.load(), locked);
        ++samples;
      }
    });
  }
  int checkedJobs = 0, movedJobs = 0;
  const double update = BenchTimed([&] {
    const PgResult r = owner.Exec(QStringLiteral("CALL \"Job_UpdateStatuses\"()"));
    checkedJobs = QByteArray(r.Value(0, 0)).toInt();
    movedJobs = QByteArray(r.Value(0, 1)).toInt();
  });
  running = false;
  if (watcher.joinable())
    watcher.join();
  BenchExpect(movedJobs == 10000 && count("SELECT count(*) FROM \"Job\" WHERE \"JobStatusID\" = 4 AND \"JobID\" <= 200000") ==
                                       60000,
              "The periodic update did not move exactly the 10,000 completed jobs.");

  std::printf("%-64s %8s %8s %8s\n", "job status workflow", "min ms", "median", "max");
  PrintSpread("Job_CheckStatusChange, 10 conditions tested, no move (client)", tested, 5);
  PrintSpread("Job_CheckStatusChange, 10th condition moves (client)", moved, 5);
  PrintSpread("Job_UpdateStatuses, 200,000 jobs, 10,000 move (owner)", {update}, 30000);
  std::printf("periodic update: %d jobs checked, %d moved", checkedJobs, movedJobs);
  if (watched)
    std::printf("; at most %lld job row(s) locked at once over %lld samples\n", mostLocked.load(), samples.load());
  else
    std::printf("; lock watcher not run (no pgrowlocks)\n");
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  return RunBench("job_status_bench", kDatabase, "Filling 200,000 jobs...", kData, Measure);
}
