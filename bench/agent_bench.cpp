// The server agent: 10,000 queued job notifications sent to a local SMTP
// receiver; 100 report schedules due at once, each rendered to a PDF and
// mailed; and the idle agent's cost (connections held, wakes per second).
// The agent is the database's owner by design (it runs the server's jobs
// for every user), so it is timed as the owner; each timing checks the
// mails that arrived. Runs against TAVIMOR_BENCH_SERVER on a copy of
// TAVIMOR_BENCH_TEMPLATE:
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-bench" build/bin/agent_bench

#include "BenchServer.h"
#include "Connection.h"
#include "ServerAgent.h"
#include "TestSmtpReceiver.h"

#include <QEventLoop>
#include <QGuiApplication>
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
INSERT INTO "sa_Report" ("ReportID", "ReportName", "Report") VALUES (900, 'Bench rows', convert_to(
  '{"title": "Bench rows", "bands": [
     {"type": "title", "height": 10, "elements": [{"type": "text", "text": "{title}", "x": 0, "y": 0, "w": 120, "h": 8}]},
     {"type": "detail", "height": 6, "data": "Rows", "elements": [
        {"type": "field", "field": "RowNo", "x": 0, "y": 0, "w": 20, "h": 6},
        {"type": "field", "field": "Label", "x": 25, "y": 0, "w": 120, "h": 6}]}]}', 'UTF8'));
INSERT INTO "sa_ReportProc" ("ReportID", "ProcName", "RPDSName") VALUES (900, 'Bench_AgentRows', 'Rows');
INSERT INTO "TaskSchedule" ("TaskScheduleID", "Freq", "StartDate", "Recur")
SELECT 900 + g, 0, current_date, 1 FROM generate_series(1, 100) g;
INSERT INTO "sa_ReportSchedule" ("ReportID", "TaskScheduleID", "ParamStr")
SELECT 900, 900 + g, '@Count=60' FROM generate_series(1, 100) g;
INSERT INTO "sa_ReportScheduleRecipient" ("ReportScheduleID", "CompanyContactID", "SortOrder")
SELECT s."ReportScheduleID", s."ReportScheduleID" % 100 + 1, 1 FROM "sa_ReportSchedule" s;
)SQL";

const char *const kQueue = R"SQL(
INSERT INTO "JobNotification" ("JobNotificationID", "CompanyID", "NotificationSubject", "NotificationMessage",
                               "QueuedDate")
SELECT $1::integer + g, 1, 'Job ' || g || ' completed', 'Job ' || g || E' is complete.\nRegards', localtimestamp
FROM generate_series(1, 10000) g;
INSERT INTO "JobNotificationRecipient" ("JobNotificationRecipientID", "JobNotificationID", "ContactName",
                                        "EmailAddress")
SELECT $1::integer + g, $1::integer + g, 'Contact ' || g, 'contact' || g % 100 || '@example.com'
FROM generate_series(1, 10000) g;
)SQL";

long long Count(TADOConnection &c, const QString &sql) { return QByteArray(c.Exec(sql).Value(0, 0)).toLongLong(); }

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  PrintBenchServer();
  BenchCopyTemplate(kDatabase);
  int status = 0;
  try {
    const QString connection = BenchServerFor(kDatabase) + QStringLiteral(" application_name=tavimor-agent");
    TADOConnection owner;
    owner.SetConnectionString(BenchServerFor(kDatabase));
    owner.Open();
    TTestSmtpReceiver receiver;
    owner.Execute(QString::fromUtf8(kData));
    owner.Exec(QStringLiteral("UPDATE \"Plendrik\" SET \"SMTPServer\" = '127.0.0.1', \"SMTPPort\" = $1, "
                              "\"SMTPEmailAddress\" = 'tavimor@example.com'"),
               {SqlParam::Text(QByteArray::number(receiver.Port()))});
    BenchExpect(Count(owner, QStringLiteral("SELECT count(*) FROM \"ServerJob\" WHERE \"Kind\" = 'ReportSchedule' "
                                            "AND \"NextRun\" <= now()")) == 100,
                "The 100 report schedules are not due.");

    TServerAgent agent(connection, QStringLiteral("bench-agent"));
    agent.Log = [](const QString &) {};
    agent.Connect();

    std::vector<double> notifications, reports;
    for (int run = 0; run < 3; ++run) {
      const PgResult queued = owner.Exec(QString::fromUtf8(kQueue).section(QLatin1Char(';'), 0, 0),
                                         {SqlParam::Text(QByteArray::number(run * 10000))});
      owner.Exec(QString::fromUtf8(kQueue).section(QLatin1Char(';'), 1, 1),
                 {SqlParam::Text(QByteArray::number(run * 10000))});
      const int before = receiver.Count();
      TServerAgent::TMailPass pass;
      notifications.push_back(BenchTimed([&] { pass = agent.SendQueuedMail(); }));
      BenchExpect(pass.sent == 10000 && pass.failed == 0 && receiver.Count() - before == 10000,
                  "Not exactly the 10,000 queued notifications arrived.");
    }
    for (int run = 0; run < 3; ++run) {
      owner.Exec(QStringLiteral("UPDATE \"ServerJob\" SET \"NextRun\" = now() WHERE \"Kind\" = 'ReportSchedule'"));
      const int before = receiver.Count();
      int ran = 0;
      reports.push_back(BenchTimed([&] { ran = agent.RunDueJobs({QStringLiteral("ReportSchedule")}); }));
      BenchExpect(ran == 100 && receiver.Count() - before == 100 &&
                      Count(owner, QStringLiteral("SELECT count(*) FROM \"ServerJob\" WHERE \"Kind\" = 'ReportSchedule' "
                                                  "AND \"LastSucceeded\"")) == 100,
                  "Not exactly 100 schedules ran, each mailing its report once.");
    }
    BenchExpect(receiver.Mails().last().Attachments().value(0).second.startsWith("%PDF"),
                "The report mails carry no PDF.");

    // Idle: nothing due for a minute; the run loop for ten seconds.
    owner.Exec(QStringLiteral("UPDATE \"ServerJob\" SET \"NextRun\" = now() + interval '1 hour'"));
    agent.Start();
    QEventLoop idle;
    QTimer::singleShot(10000, &idle, &QEventLoop::quit);
    idle.exec();
    const long long connections = Count(
        owner, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                              "AND application_name = 'tavimor-agent'"));
    agent.Stop();

    std::printf("%-64s %8s %8s %8s\n", "server agent", "min ms", "median", "max");
    PrintSpread("10,000 queued notifications sent to a local receiver", notifications, 60000);
    PrintSpread("100 report schedules due at once, rendered and mailed", reports, 60000);
    std::printf("idle agent: %lld connection(s), %d wake(s) in 10 s\n", connections, agent.Wakes());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "agent_bench: %s\n", e.what());
    status = 1;
  }
  BenchAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
  return status;
}
