// The server agent: 10,000 queued job notifications sent to a local SMTP
// receiver that answers each message 20 ms after its data, as a relay does;
// 100 report schedules due at once, each rendered to a PDF in a session of
// the user who scheduled it and mailed; how long another user's search
// waits for a session holding a lock before the lock watch ends it; and the
// idle agent's cost (connections held, wakes per second). The agent works
// under a login of its own (a member of tavimor_agent, neither owner nor
// superuser), as it does in use; each timing checks that every mail arrived
// once, and the search that it found its rows. Runs against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE:
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/agent_bench
// --smoke runs everything once on a few rows, in seconds (a broken set-up
// shows at once).

#include "BenchServer.h"
#include "Connection.h"
#include "Exceptions.h"
#include "LockWatch.h"
#include "ServerAgent.h"
#include "TestSmtpReceiver.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QSet>
#include <QTimer>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_agent_bench_%1").arg(QCoreApplication::applicationPid());

const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (1, 'Bench Ltd');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "EmailAddress")
SELECT g, 1, 'First' || g, 'Last' || g, 'contact' || g || '@example.com' FROM generate_series(1, 100) g;
CREATE FUNCTION "Bench_AgentRows"("Count" integer)
RETURNS TABLE ("RowNo" integer, "Label" text) LANGUAGE sql STABLE AS $$
  SELECT g, 'Row number ' || g || ' of the scheduled report' FROM generate_series(1, "Bench_AgentRows"."Count") g
$$;
INSERT INTO "sa_ReportSource" ("ProcName") VALUES ('Bench_AgentRows');
INSERT INTO "sa_Report" ("ReportID", "ReportName", "Report") VALUES (900, 'Bench rows', convert_to(
  '{"title": "Bench rows", "bands": [
     {"type": "title", "height": 10, "elements": [{"type": "text", "text": "{title}", "x": 0, "y": 0, "w": 120, "h": 8}]},
     {"type": "detail", "height": 6, "data": "Rows", "elements": [
        {"type": "field", "field": "RowNo", "x": 0, "y": 0, "w": 20, "h": 6},
        {"type": "field", "field": "Label", "x": 25, "y": 0, "w": 120, "h": 6}]}]}', 'UTF8'));
INSERT INTO "sa_ReportProc" ("ReportID", "ProcName", "RPDSName") VALUES (900, 'Bench_AgentRows', 'Rows');
)SQL";

const char *const kQueue = R"SQL(
INSERT INTO "JobNotification" ("JobNotificationID", "CompanyID", "NotificationSubject", "NotificationMessage",
                               "QueuedDate")
SELECT $1::integer + g, 1, 'Job ' || g || ' completed', 'Job ' || g || E' is complete.\nRegards', localtimestamp
FROM generate_series(1, $2::integer) g;
INSERT INTO "JobNotificationRecipient" ("JobNotificationRecipientID", "JobNotificationID", "ContactName",
                                        "EmailAddress")
SELECT $1::integer + g, $1::integer + g, 'Contact ' || g, 'contact' || g % 100 || '@example.com'
FROM generate_series(1, $2::integer) g;
)SQL";

long long Count(TADOConnection &c, const QString &sql) { return QByteArray(c.Exec(sql).Value(0, 0)).toLongLong(); }

// The agent's login on the benchmark server: a member of tavimor_agent and
// nothing more; a private server of the database tool lets the operating
// system's user in under this name.
QString AgentConnectionFor(const QString &database) {
  BenchAdmin(QStringLiteral("DO $$ BEGIN "
                            "  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'tavimor_local_agent') THEN "
                            "    CREATE ROLE tavimor_local_agent LOGIN; "
                            "  END IF; "
                            "  GRANT tavimor_agent TO tavimor_local_agent; "
                            "END $$"));
  return BenchServerFor(database) + QStringLiteral(" user=tavimor_local_agent application_name=tavimor-agent");
}

SqlParam Number(long long v) { return SqlParam::Text(QByteArray::number(v)); }

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
  const int notificationsPerRun = smoke ? 50 : 10000;
  const int schedules = smoke ? 3 : 100;
  const int runs = smoke ? 1 : 3;
  const int latencyMs = 20;
  PrintBenchServer();
  BenchCopyTemplate(kDatabase);
  int status = 0;
  try {
    const QString connection = AgentConnectionFor(kDatabase);
    TADOConnection owner;
    owner.SetConnectionString(BenchServerFor(kDatabase));
    owner.Open();
    TTestSmtpReceiver receiver;
    receiver.SetLatency(latencyMs);
    BenchAddUser(owner);
    owner.Execute(QString::fromUtf8(kData));
    // The schedules are the benchmark user's, whose session makes their data.
    owner.Execute(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 1 WHERE \"UserID\" = 900"));
    owner.Exec(QStringLiteral("INSERT INTO \"TaskSchedule\" (\"TaskScheduleID\", \"Freq\", \"StartDate\", \"Recur\") "
                              "SELECT 900 + g, 0, current_date, 1 FROM generate_series(1, $1::integer) g"),
               {Number(schedules)});
    owner.Exec(QStringLiteral("INSERT INTO \"sa_ReportSchedule\" (\"ReportID\", \"TaskScheduleID\", \"ParamStr\", "
                              "\"CreatedBy\") SELECT 900, 900 + g, '@Count=60', 1 FROM generate_series(1, $1::integer) g"),
               {Number(schedules)});
    owner.Execute(QStringLiteral("INSERT INTO \"sa_ReportScheduleRecipient\" (\"ReportScheduleID\", \"CompanyContactID\", "
                                 "\"SortOrder\") SELECT s.\"ReportScheduleID\", s.\"ReportScheduleID\" % 100 + 1, 1 "
                                 "FROM \"sa_ReportSchedule\" s"));
    owner.Exec(QStringLiteral("UPDATE \"Plendrik\" SET \"SMTPServer\" = '127.0.0.1', \"SMTPPort\" = $1, "
                              "\"SMTPEmailAddress\" = 'tavimor@example.com'"),
               {Number(receiver.Port())});
    BenchExpect(Count(owner, QStringLiteral("SELECT count(*) FROM \"ServerJob\" WHERE \"Kind\" = 'ReportSchedule' "
                                            "AND \"NextRun\" <= now()")) == schedules,
                "The report schedules are not due.");

    TServerAgent agent(connection, QStringLiteral("bench-agent"));
    agent.Log = [](const QString &) {};
    // Enough mail connections that 20 ms a message is not the limit.
    agent.MailWorkers = 16;
    agent.Connect();
    const PgResult who = agent.Connection().Exec(QStringLiteral(
        "SELECT session_user = 'tavimor_local_agent' AND NOT rolsuper FROM pg_roles WHERE rolname = session_user"));
    BenchExpect(QByteArray(who.Value(0, 0)) == "t", "the agent works under its own login, not the owner's");

    std::vector<double> notifications, reports;
    for (int run = 0; run < runs; ++run) {
      owner.Exec(QString::fromUtf8(kQueue).section(QLatin1Char(';'), 0, 0),
                 {Number(run * notificationsPerRun), Number(notificationsPerRun)});
      owner.Exec(QString::fromUtf8(kQueue).section(QLatin1Char(';'), 1, 1),
                 {Number(run * notificationsPerRun), Number(notificationsPerRun)});
      const int before = receiver.Count();
      TServerAgent::TMailPass pass;
      notifications.push_back(BenchTimed([&] { pass = agent.SendQueuedMail(); }));
      BenchExpect(pass.sent == notificationsPerRun && pass.failed == 0 &&
                      receiver.Count() - before == notificationsPerRun,
                  "Not exactly the queued notifications arrived.");
      // Each message once: every subject of the run arrived, none twice.
      QSet<QString> subjects;
      const QList<TReceivedMail> mails = receiver.Mails();
      for (qsizetype i = before; i < mails.size(); ++i)
        subjects.insert(mails[i].Header("Subject"));
      BenchExpect(subjects.size() == notificationsPerRun, "A notification arrived twice.");
    }
    BenchExpect(Count(owner, QStringLiteral("SELECT count(*) FROM \"JobNotification\" WHERE \"DateSent\" IS NULL")) == 0,
                "Not every notification is marked sent.");
    for (int run = 0; run < runs; ++run) {
      owner.Exec(QStringLiteral("UPDATE \"ServerJob\" SET \"NextRun\" = now() WHERE \"Kind\" = 'ReportSchedule'"));
      const int before = receiver.Count();
      int ran = 0;
      reports.push_back(BenchTimed([&] { ran = agent.RunDueJobs({QStringLiteral("ReportSchedule")}); }));
      BenchExpect(ran == schedules && receiver.Count() - before == schedules &&
                      Count(owner, QStringLiteral("SELECT count(*) FROM \"ServerJob\" WHERE \"Kind\" = 'ReportSchedule' "
                                                  "AND \"LastSucceeded\"")) == schedules,
                  "Not exactly every schedule ran, each mailing its report once.");
    }
    BenchExpect(receiver.Mails().last().Attachments().value(0).second.startsWith("%PDF"),
                "The report mails carry no PDF.");

    // The lock watch: a user's session changes a company through the
    // server's writer and keeps its transaction open; another user's change
    // of the same company waits until the watch (a grace of a second, a look
    // every 200 ms) ends that session, and must then be written within its
    // lock time-out. (Clients cannot lock whole tables.)
    std::vector<double> freed;
    {
      TADOConnection searcher;
      searcher.SetConnectionString(BenchClientFor(kDatabase));
      searcher.Open();
      BenchLogIn(searcher);
      TLockWatch watch(connection);
      watch.GraceSeconds = 1;
      watch.IntervalMs = 200;
      watch.Log = [](const QString &) {};
      watch.Start();
      for (int run = 0; run < runs; ++run) {
        TADOConnection holder;
        holder.SetConnectionString(BenchClientFor(kDatabase));
        holder.Open();
        BenchLogIn(holder);
        const QString change = QStringLiteral(
            "SELECT \"Outcome\" FROM \"sa_Row_Update\"('Company', '{CompanyID}', '{1}', '{CompanyName}', "
            "ARRAY['Bench Ltd'], '{}', '{}', '{}')");
        holder.Exec(QStringLiteral("BEGIN"));
        holder.Exec(change);
        int rows = 0;
        freed.push_back(BenchTimed([&] { rows = searcher.Exec(change).Rows(); }));
        BenchExpect(rows >= 1, "The change was not written once the holder was ended.");
        bool holderEnded = false;
        try {
          holder.Exec(QStringLiteral("SELECT 1"));
        } catch (const EDatabaseError &) {
          holderEnded = true;
        }
        BenchExpect(holderEnded, "The session holding the lock was not ended.");
      }
      watch.Stop();
    }

    // Idle: nothing due for a minute; the run loop for ten seconds.
    owner.Exec(QStringLiteral("UPDATE \"ServerJob\" SET \"NextRun\" = now() + interval '1 hour'"));
    agent.Start();
    QEventLoop idle;
    QTimer::singleShot(smoke ? 1000 : 10000, &idle, &QEventLoop::quit);
    idle.exec();
    const long long connections = Count(
        owner, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                              "AND application_name = 'tavimor-agent'"));
    agent.Stop();

    std::printf("%-64s %8s %8s %8s\n", "server agent", "min ms", "median", "max");
    const QByteArray sent = QStringLiteral("%1 queued notifications sent to a receiver of %2 ms a message")
                                .arg(notificationsPerRun)
                                .arg(latencyMs)
                                .toUtf8();
    const QByteArray rendered =
        QStringLiteral("%1 report schedules due at once, rendered and mailed").arg(schedules).toUtf8();
    PrintSpread(sent.constData(), notifications, smoke ? 0 : 60000);
    PrintSpread(rendered.constData(), reports, smoke ? 0 : 60000);
    PrintSpread("a change held up by a session's row lock, freed by the lock watch", freed, smoke ? 0 : 5000);
    std::printf("idle agent: %lld connection(s), %d wake(s) in %d s\n", connections, agent.Wakes(), smoke ? 1 : 10);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "agent_bench: %s\n", e.what());
    status = 1;
  }
  BenchAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
  return status;
}
