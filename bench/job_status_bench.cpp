// The job-status workflow, as a logged-in user's client session runs it (its
// session user a login of the client group, as a person's is, so the login
// gate and the row policies do their real work):
// - Job_CheckStatusChange on a job whose status has ten conditions (all ten
//   tested and none holding, and the tenth holding so the job moves with its
//   history row and a notification), as the job form's save calls it;
// - the periodic update (Job_UpdateStatuses) over 200,000 jobs of which
//   10,000 change status, while a watcher counts the job rows locked at once
//   (pgrowlocks);
// - a job's status history of 100 rows with the users' names, through the
//   job form's function (checked once against the same rows read directly,
//   under the users' row policy).
// Runs against TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE:
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/job_status_bench
// --jobs N times the periodic update among N jobs instead of 200,000.
// --smoke runs every step once on 2,000 jobs in a few seconds, to prove the
// set-up still works; its figures mean nothing.

#include "BenchServer.h"
#include "Connection.h"
#include "ConnectionString.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

const QString kDatabase = QStringLiteral("tavimor_job_status_bench_%1").arg(QCoreApplication::applicationPid());
const QString kLogin = QStringLiteral("tavimor_bench_login");

struct Scale {
  int jobs;       // in statuses 1 to 4, a quarter each; a twentieth move
  int singleJobs; // timed alone, half of them moving
  int repeats;    // of the history reads
};

// Statuses 1 New, 2 Issued, 3 In Progress (monitored, conditions on the
// issued company, attendance and completion dates), 4 Completed (with a
// notification) and 5 Checked, whose ten conditions the single-job timing
// uses. Of the jobs in 1 to 4, the twentieth in progress with a completion
// date move; none of the others does.
QString Data(const Scale &scale) {
  return QStringLiteral(R"SQL(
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
FROM generate_series(1, %1) g;
-- The single-job timings: jobs in "Checked", the first half meeting no
-- condition, the others meeting the tenth.
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "QuoteRequired")
SELECT 10000000 + g, 5, 'Caller ' || g, g > %2 FROM generate_series(1, 2 * %2) g;
-- A job with a history of 100 statuses set by the benchmark's user and
-- others, the way years of work leave one.
INSERT INTO "sa_User" ("UserID", "UserName", "SecurityLevel")
SELECT 900 + g, 'clerk ' || g, 1 FROM generate_series(1, 9) g;
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (20000000, 1, 'History');
INSERT INTO "JobStatusHistory" ("JobID", "JobStatusID", "FromJobStatusID", "ChangeDate", "UserID")
SELECT 20000000, 1 + g % 4, 1 + (g + 3) % 4, localtimestamp - (100 - g) * interval '1 hour', 900 + g % 10
FROM generate_series(1, 99) g;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL")
      .arg(scale.jobs)
      .arg(scale.singleJobs / 2);
}

// The benchmark's login: a role of the client group the sessions become
// (SET SESSION AUTHORIZATION), so that session_user is a client, as it is
// for a person logged in with their own server login.
void EnsureLogin() {
  BenchAdmin(QStringLiteral("DO $$ BEGIN "
                            "  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'tavimor_bench_login') THEN "
                            "    CREATE ROLE tavimor_bench_login LOGIN IN ROLE tavimor_client; "
                            "  END IF; "
                            "END $$"));
}

void OpenAsClient(TADOConnection &c) {
  c.SetConnectionString(BenchServerFor(kDatabase));
  c.Open();
  c.Execute(QStringLiteral("SET SESSION AUTHORIZATION %1").arg(QString::fromUtf8(QuoteIdent(kLogin))));
  const PgResult who = c.Exec(QStringLiteral("SELECT session_user = $1 AND NOT (SELECT rolsuper FROM pg_roles "
                                             "WHERE rolname = session_user)"),
                              {SqlParam::Text(kLogin.toUtf8())});
  BenchExpect(QByteArray(who.Value(0, 0)) == "t", "a session whose session user is the client login");
  BenchLogIn(c);
}

qint64 Count(TADOConnection &c, const char *sql) { return QByteArray(c.Exec(QString::fromUtf8(sql)).Value(0, 0)).toLongLong(); }

void Measure(const Scale &scale, TADOConnection &owner) {
  BenchExpect(Count(owner, "SELECT count(*) FROM \"Job\" WHERE \"JobID\" < 10000000") == scale.jobs &&
                  Count(owner, "SELECT count(*) FROM \"Job\" WHERE \"JobStatusID\" = 3 AND \"CompletedDate\" IS NOT NULL") ==
                      scale.jobs / 20,
              "The data is not the jobs of which a twentieth are complete and in progress.");

  TADOConnection client;
  OpenAsClient(client);
  const QString check = QStringLiteral("SELECT \"Moves\" FROM \"Job_CheckStatusChange\"(\"JobID\" => $1, \"Debug\" => false)");
  const auto moves = [&](int job) {
    const PgResult r = client.Exec(check, {SqlParam::Text(QByteArray::number(job))}, true);
    return QByteArray(r.Value(0, 0)).toInt();
  };
  const int half = scale.singleJobs / 2;
  std::vector<double> tested, moved;
  for (int i = 1; i <= half; ++i) {
    int result = -1;
    tested.push_back(BenchTimed([&] { result = moves(10000000 + i); }));
    BenchExpect(result == 0, "A job meeting none of its ten conditions moved.");
    moved.push_back(BenchTimed([&] { result = moves(10000000 + half + i); }));
    BenchExpect(result == 1, "A job meeting its tenth condition did not move.");
  }
  const QByteArray firstMoving = QByteArray::number(10000000 + half);
  BenchExpect(Count(owner, ("SELECT count(*) FROM \"JobStatusHistory\" WHERE \"JobID\" > " + firstMoving +
                            " AND \"JobID\" < 20000000 AND \"JobStatusID\" = 6").constData()) == half &&
                  Count(owner, ("SELECT count(*) FROM \"JobNotification\" WHERE \"JobID\" > " + firstMoving +
                                " AND \"JobID\" < 20000000").constData()) == half,
              "The moved jobs lack their history rows or notifications.");

  // The status history, through the job form's function and read directly
  // (the users' names under their row policy); both must give the same rows.
  const QString history = QStringLiteral("SELECT * FROM \"Job_JobStatusHistroy_ByJobID\"($1)");
  const QString direct = QStringLiteral(
      "SELECT h.\"JobStatusHistoryID\", h.\"ChangeDate\", s.\"JobStatusDescription\", s.\"BackgroundColor\", "
      "s.\"FontColor\", u.\"UserName\", h.\"Note\" FROM \"JobStatusHistory\" h "
      "JOIN \"LU_JobStatus\" s ON s.\"JobStatusID\" = h.\"JobStatusID\" "
      "LEFT JOIN \"sa_User\" u ON u.\"UserID\" = h.\"UserID\" WHERE h.\"JobID\" = $1 "
      "ORDER BY h.\"ChangeDate\" DESC, h.\"JobStatusHistoryID\" DESC");
  const SqlParams job = {SqlParam::Text("20000000")};
  const auto names = [](const PgResult &r) {
    QByteArrayList list;
    for (int row = 0; row < r.Rows(); ++row)
      list << QByteArray(r.Value(row, 0)) + ':' + r.Value(row, 5);
    return list.join(',');
  };
  std::vector<double> byFunction;
  QByteArray fromFunction;
  for (int i = 0; i < scale.repeats; ++i) {
    byFunction.push_back(BenchTimed([&] {
      const PgResult r = client.Exec(history, job, true);
      BenchExpect(r.Rows() == 100, "The status history is not 100 rows.");
      fromFunction = names(r);
    }));
  }
  // Once, untimed: read directly, the names are those the users' row policy
  // shows the session.
  const PgResult directly = client.Exec(direct, job);
  BenchExpect(directly.Rows() == 100 && fromFunction == names(directly) && fromFunction.contains("clerk 9"),
              "The status history's function and the direct read disagree on the users' names.");

  // The periodic update, with a watcher counting the rows of "Job" locked
  // at one moment.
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
    const PgResult r = client.Exec(QStringLiteral("CALL \"Job_UpdateStatuses\"()"));
    checkedJobs = QByteArray(r.Value(0, 0)).toInt();
    movedJobs = QByteArray(r.Value(0, 1)).toInt();
  });
  running = false;
  if (watcher.joinable())
    watcher.join();
  BenchExpect(movedJobs == scale.jobs / 20 &&
                  Count(owner, "SELECT count(*) FROM \"Job\" WHERE \"JobStatusID\" = 4 AND \"JobID\" < 10000000") ==
                      scale.jobs / 4 + scale.jobs / 20,
              "The periodic update did not move exactly the completed jobs in progress.");
  BenchExpect(Count(owner, "SELECT count(*) FROM \"JobNotification\" WHERE \"JobID\" < 10000000") == scale.jobs / 20 &&
                  Count(owner, "SELECT count(*) FROM \"JobStatusHistory\" WHERE \"JobID\" < 10000000 AND "
                               "\"FromJobStatusID\" = 3 AND \"JobStatusID\" = 4") == scale.jobs / 20,
              "The periodic update's moves lack their history rows or notifications.");

  std::printf("%-64s %8s %8s %8s\n", "job status workflow (client login)", "min ms", "median", "max");
  PrintSpread("Job_CheckStatusChange, 10 conditions tested, no move", tested, 5);
  PrintSpread("Job_CheckStatusChange, 10th condition moves", moved, 5);
  PrintSpread("Status history of 100 rows (Job_JobStatusHistroy_ByJobID)", byFunction, 5);
  const QByteArray what = QStringLiteral("Job_UpdateStatuses, %L1 jobs, %L2 move").arg(scale.jobs).arg(scale.jobs / 20).toUtf8();
  PrintSpread(what.constData(), {update}, 10000);
  std::printf("periodic update: %d jobs checked, %d moved", checkedJobs, movedJobs);
  if (watched)
    std::printf("; at most %lld job row(s) locked at once over %lld samples\n", mostLocked.load(), samples.load());
  else
    std::printf("; lock watcher not run (no pgrowlocks)\n");
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  Scale scale = smoke ? Scale{2000, 20, 5} : Scale{200000, 200, 100};
  // --jobs N: the periodic update among N jobs (a twentieth moving).
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--jobs") == 0)
      scale.jobs = std::atoi(argv[i + 1]);
  if (scale.jobs <= 0 || scale.jobs >= 10000000) {
    std::fprintf(stderr, "job_status_bench: --jobs takes 1 to 9,999,999 jobs\n");
    return 2;
  }
  PrintBenchServer();
  // The template comes first: making it makes the client group the login
  // joins.
  BenchCopyTemplate(kDatabase);
  EnsureLogin();
  int status = 0;
  try {
    TADOConnection owner;
    owner.SetConnectionString(BenchServerFor(kDatabase));
    owner.Open();
    BenchAddUser(owner);
    std::fprintf(stderr, "Filling %d jobs...\n", scale.jobs);
    owner.Execute(Data(scale));
    Measure(scale, owner);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "job_status_bench: %s\n", e.what());
    status = 1;
  }
  BenchAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
  return status;
}
