/*
 * Runs the server agent against a PostgreSQL database and a local mail receiver, then checks what
 * both of them hold: the rows of jobs, runs and queued messages, and the mails that arrived. A
 * test usually fills tables through the fixture's helpers, makes an agent, drives it with
 * RunDueJobs() or SendQueuedMail() and reads the outcome back by SQL. Where a lease, a retry or a
 * next run has to fall due, its column is normally set by hand instead of waited for. Agents that
 * run side by side meet only in the database, where their claims keep them apart.
 */
#include "AgentFixture.h"

#include "Connection.h"
#include "Exceptions.h"
#include "ScheduledReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSet>
#include <atomic>
#include <thread>

namespace {

// Whole seconds between two timestamp columns of a row.
QString SecondsBetween(const QString &later, const QString &earlier) {
  // Both arguments go into the SQL text as they stand, so they have to be column names or
  // expressions such as now(), not data. Rounding absorbs the moment that passes between two
  // statements: 59.8 seconds counts as 60.
  return QStringLiteral("round(extract(epoch FROM %1 - %2))::int").arg(later, earlier);
}

} // namespace

// ===========================================================================
// Claims and leases
// ===========================================================================

TEST_F(AgentTest, TwoAgentsRunEveryDueJobOnceAndSendEveryMailOnce) {
  const QList<int> contacts = AddContacts({{QStringLiteral("Ann Able"), QStringLiteral("ann@example.com")},
                                           {QStringLiteral("Bob Baker"), QStringLiteral("bob@example.com")}});
  const int report = AddReport(QStringLiteral("Rows"));
  QList<int> schedules;
  // Each schedule asks for a different number of rows, so the twelve reports differ and the check
  // for repeats below can tell one schedule's mail from another's.
  for (int i = 0; i < 12; ++i)
    schedules << AddSchedule(report, contacts, QStringLiteral("@Count=%1").arg(i + 1));

  // The count leaves through a pointer because std::thread drops a return value. Each agent is
  // made inside the thread that uses it, so the two threads do not share an agent.
  auto run = [this](const QString &name, int *count) {
    auto agent = Agent(name);
    *count = agent->RunDueJobs({QStringLiteral("ReportSchedule")});
  };
  int first = 0, second = 0;
  std::thread a(run, QStringLiteral("agent-a"), &first), b(run, QStringLiteral("agent-b"), &second);
  a.join();
  b.join();

  // How the twelve jobs fall to the two agents is left to chance; only the sum is fixed.
  EXPECT_EQ(first + second, 12);
  // A RunCount of 1 shows that no job ran twice, and an empty ClaimedBy that each claim was given
  // back.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"ServerJob\" WHERE \"Kind\" = 'ReportSchedule' "
                                  "AND \"RunCount\" = 1 AND \"ClaimedBy\" IS NULL AND \"LastSucceeded\"")),
            QStringLiteral("12"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ReportScheduleRun\"")), QStringLiteral("12"));
  // Twelve schedules with two recipients each make 24 mails.
  ASSERT_EQ(receiver->Count(), 24);
  // A count of 24 would also fit one mail lost and another sent twice. The key joins the
  // recipients with the bytes of the attachment, so a mail that arrived twice would leave the set
  // smaller than 24.
  QSet<QString> seen;
  for (const TReceivedMail &mail : receiver->Mails())
    seen.insert(mail.recipients.join(QLatin1Char(',')) + QLatin1Char('|') + QString::fromLatin1(mail.Attachments().value(0).second.toBase64()));
  EXPECT_EQ(seen.size(), 24) << "a mail arrived twice";
}

TEST_F(AgentTest, AKilledAgentsClaimIsTakenAgainAfterItsLease) {
  const int job = Scalar(QStringLiteral("SELECT \"ServerJobID\" FROM \"ServerJob\" WHERE \"Kind\" = 'Notifications'")).toInt();
  // Makes the jobs due, so that only the lease can keep the live agent from running this one.
  Sql(QStringLiteral("UPDATE \"ServerJob\" SET \"NextRun\" = now() - interval '1 minute'"));
  AddNotification(QStringLiteral("Queued before the crash"), {QStringLiteral("ann@example.com")});
  // The dead agent claimed the job and never finished it. Its lease is long
  // enough to hold however slowly the live agent starts; it then runs out
  // by hand rather than by a race against the clock.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ServerJobID\" FROM \"ServerJob_Claim\"('dead-agent', 600)")),
            QString::number(job));
  auto agent = Agent();
  EXPECT_EQ(agent->RunDueJobs(), 0) << "taken while the lease holds";
  // Only the lease moves into the past. ClaimedBy still names the dead agent, and that name is
  // expected in the log when the claim is taken over.
  Sql(QStringLiteral("UPDATE \"ServerJob\" SET \"LeaseUntil\" = now() - interval '1 second' WHERE \"ServerJobID\" = $1"),
      {Int(job)});
  EXPECT_EQ(agent->RunDueJobs(), 1);
  const auto row = JobRow(job);
  // The job was claimed twice but counts one run: a claim that was never finished does not add to
  // RunCount.
  EXPECT_EQ(row.value(QStringLiteral("RunCount")), QStringLiteral("1"));
  // An SQL NULL reaches the test as a marker text in angle brackets, which keeps it apart from an
  // empty string.
  EXPECT_EQ(row.value(QStringLiteral("ClaimedBy")), QStringLiteral("<null>"));
  EXPECT_EQ(row.value(QStringLiteral("LastResult")), QStringLiteral("1 message(s) sent, 0 failed."));
  EXPECT_TRUE(Log().join(QLatin1Char('\n')).contains(QStringLiteral("claimed by dead-agent, whose lease ran out")));
  EXPECT_EQ(receiver->Count(), 1);
}

TEST_F(AgentTest, AMessageMarkedSendingByADeadAgentIsSentAgainAndTheLogSaysSo) {
  const int id = AddNotification(QStringLiteral("In flight"), {QStringLiteral("ann@example.com")});
  // No WHERE clause is needed, because this message is still the only one. The order matters: run
  // after the second message is queued, this statement would give both of them an old mark.
  Sql(QStringLiteral("UPDATE \"JobNotification\" SET \"SendingBy\" = 'dead-agent', "
                     "\"SendingDate\" = now() - interval '1 hour'"));
  // The counterpart: its mark is set to this very moment, so its sender has to be taken for alive
  // and the message left alone.
  const int fresh = AddNotification(QStringLiteral("Being sent"), {QStringLiteral("bob@example.com")});
  Sql(QStringLiteral("UPDATE \"JobNotification\" SET \"SendingBy\" = 'live-agent', \"SendingDate\" = now() "
                     "WHERE \"JobNotificationID\" = $1"),
      {Int(fresh)});
  auto agent = Agent();
  // One of the two goes out. A mark that is an hour old is past the agent's limit, a fresh one is
  // not.
  EXPECT_EQ(agent->SendQueuedMail().sent, 1);
  ASSERT_EQ(receiver->Count(), 1);
  EXPECT_EQ(receiver->Mails()[0].Header("Subject"), QStringLiteral("In flight"));
  EXPECT_TRUE(Log().join(QLatin1Char('\n')).contains(
      QStringLiteral("job notification %1 was being sent by dead-agent").arg(id)));
}

TEST_F(AgentTest, AReportRunTakenOverFromADeadAgentSendsItsQueuedMailsOnce) {
  const QList<int> contacts = AddContacts({{QStringLiteral("Ann Able"), QStringLiteral("ann@example.com")},
                                           {QStringLiteral("Bob Baker"), QStringLiteral("bob@example.com")}});
  const int schedule = AddSchedule(AddReport(QStringLiteral("Rows")), contacts);
  // The dead agent claimed the run and queued its mails, then stopped; its
  // lease runs out by hand once the mails are queued.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ReportScheduleID\" FROM \"ServerJob_Claim\"('dead-agent', 600, "
                                  "'{ReportSchedule}')")),
            QString::number(schedule));
  {
    // The dead agent's connection lives only in this block and is gone before the live agent
    // starts.
    TADOConnection dead;
    dead.SetConnectionString(ConnStr());
    dead.Open();
    // This queues the mails and sends none. Stopping between those two steps is the case under
    // test: the run has its mails, but nobody has received them.
    EXPECT_EQ(QueueReportSchedule(dead, AgentConnStr(), schedule, 1 << 20).recipients, 2);
  }
  Sql(QStringLiteral("UPDATE \"ServerJob\" SET \"LeaseUntil\" = now() - interval '1 second' "
                     "WHERE \"ServerJobID\" = $1"),
      {Int(ReportScheduleJob(schedule))});
  auto agent = Agent();
  // The live agent takes over the job, finds the mails already queued and sends those. Making the
  // report again would queue a second set, which would show as four mails below.
  EXPECT_EQ(agent->RunDueJobs({QStringLiteral("ReportSchedule")}), 1);
  EXPECT_EQ(receiver->Count(), 2);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ReportScheduleRun\"")), QStringLiteral("1"));
  EXPECT_TRUE(Log().join(QLatin1Char('\n')).contains(QStringLiteral("were queued before its agent stopped")));
}

// ===========================================================================
// Report schedules
// ===========================================================================

TEST_F(AgentTest, AReportScheduleSendsOneMailWithThePdfToEachRecipientAndRecordsTheRun) {
  // The third contact has no address. It stays on the schedule but gets no mail and is not counted
  // as a recipient, so the numbers below are 2 and not 3.
  const QList<int> contacts = AddContacts({{QStringLiteral("Ann Able"), QStringLiteral("ann@example.com")},
                                           {QStringLiteral("Bob Baker"), QStringLiteral("bob@example.com")},
                                           {QStringLiteral("Cy Nomail"), QString()}});
  const int schedule = AddSchedule(AddReport(QStringLiteral("Monthly rows")), contacts,
                                   // A parameter the report no longer has is left out.
                                   QStringLiteral("@Count=2,@Since=\"\u00A78\",@Gone=5"));
  const int job = ReportScheduleJob(schedule);
  ASSERT_GT(job, 0);
  auto agent = Agent();
  EXPECT_EQ(agent->RunDueJobs({QStringLiteral("ReportSchedule")}), 1);

  const QList<TReceivedMail> mails = receiver->Mails();
  // The mails are indexed below, so a wrong count ends the test here.
  ASSERT_EQ(mails.size(), 2);
  // Each person gets a mail of their own, with no other recipient in its envelope.
  EXPECT_EQ(mails[0].recipients, QStringList{QStringLiteral("ann@example.com")});
  EXPECT_EQ(mails[1].recipients, QStringList{QStringLiteral("bob@example.com")});
  EXPECT_EQ(mails[0].Header("To"), QStringLiteral("\"Ann Able\" <ann@example.com>"));
  EXPECT_EQ(mails[0].Header("From"), QStringLiteral("tavimor@example.com"));
  EXPECT_EQ(mails[0].Header("Subject"), QStringLiteral("Monthly rows"));
  // No template was given to this schedule, so the text is the agent's own, with the first name
  // taken out of the contact's full name.
  EXPECT_TRUE(mails[0].BodyText().startsWith(QStringLiteral("Hello Ann,")));
  for (const TReceivedMail &mail : mails) {
    const auto files = mail.Attachments();
    ASSERT_EQ(files.size(), 1);
    // The file is named after the report.
    EXPECT_EQ(files[0].first, QStringLiteral("Monthly rows.pdf"));
    // The opening bytes are enough to tell a PDF from an error text sent in its place.
    EXPECT_TRUE(files[0].second.startsWith("%PDF"));
  }
  auto c = Connect();
  const auto run = Row(*c, QStringLiteral("SELECT * FROM \"sa_ReportScheduleRun\" WHERE \"ReportScheduleID\" = $1"),
                       {Int(schedule)});
  EXPECT_EQ(run.value(QStringLiteral("Recipients")), QStringLiteral("2"));
  EXPECT_EQ(run.value(QStringLiteral("Sent")), QStringLiteral("2"));
  const auto row = JobRow(job);
  EXPECT_EQ(row.value(QStringLiteral("LastSucceeded")), QStringLiteral("t"));
  EXPECT_TRUE(row.value(QStringLiteral("LastResult")).contains(QStringLiteral("mailed to 2 of 2 recipient(s)")))
      << row.value(QStringLiteral("LastResult")).toStdString();
  // Daily: the next run is tomorrow's, and nothing is due any more.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"NextRun\" = (current_date + 1)::timestamp::timestamptz FROM \"ServerJob\" "
                                  "WHERE \"ServerJobID\" = $1"),
                   {Int(job)}),
            QStringLiteral("t"));
  // The same agent finds nothing more to do, because the finished run has moved NextRun to
  // tomorrow.
  EXPECT_EQ(agent->RunDueJobs({QStringLiteral("ReportSchedule")}), 0);
  EXPECT_EQ(receiver->Count(), 2);
}

TEST_F(AgentTest, AScheduleMailsWithItsTemplateAndNamesUnknownMergeFields) {
  // The template has two known fields in the subject and one in the message, next to a field that
  // nothing fills. Its number, 9, is what ties it to the schedule below.
  Sql(QStringLiteral("INSERT INTO \"EmailTemplate\" (\"EmailTemplateID\", \"Name\", \"Subject\", \"Message\") VALUES "
                     "(9, 'Report', '<<ReportName>> for <<ContactName>>', 'Dear <<FirstName>>, <<NoSuchField>> here.')"));
  const QList<int> contacts = AddContacts({{QStringLiteral("Ann Able"), QStringLiteral("ann@example.com")}});
  const int schedule = AddSchedule(AddReport(QStringLiteral("Rows")), contacts, QStringLiteral("@Count=1"), 9);
  auto agent = Agent();
  agent->RunDueJobs();
  ASSERT_EQ(receiver->Count(), 1);
  EXPECT_EQ(receiver->Mails()[0].Header("Subject"), QStringLiteral("Rows for Ann Able"));
  EXPECT_EQ(receiver->Mails()[0].BodyText(), QStringLiteral("Dear Ann, <<NoSuchField>> here."));
  const auto row = JobRow(ReportScheduleJob(schedule));
  // The mail has gone out, yet the job is marked as not succeeded. That is how a misspelt field
  // shows up in the job list although the recipient got a mail.
  EXPECT_EQ(row.value(QStringLiteral("LastSucceeded")), QStringLiteral("f"));
  EXPECT_TRUE(row.value(QStringLiteral("LastResult")).contains(
      QStringLiteral("Unknown merge fields left as written: <<NoSuchField>>.")));
}

struct BadScheduleCase {
  const char *label;
  // False gives the schedule one contact without an address, not an empty list of contacts.
  bool withRecipient;
  const char *procName;
  // In bytes.
  qint64 maxAttachment;
  // A part of the expected result, not the whole of it. The same part is looked for in the log.
  const char *result;
};

// The database, the receiver and the helpers come from AgentTest, the case from
// WithParamInterface. AgentTest itself stays usable for plain TEST_F tests.
class AgentBadScheduleTest : public AgentTest, public ::testing::WithParamInterface<BadScheduleCase> {};

// A schedule that cannot be sent says why in its job's result and its run,
// sends nothing and leaves the agent running on.
TEST_P(AgentBadScheduleTest, SaysWhyAndSendsNothing) {
  const BadScheduleCase &c = GetParam();
  const QList<int> contacts =
      c.withRecipient ? AddContacts({{QStringLiteral("Ann Able"), QStringLiteral("ann@example.com")}})
                      : AddContacts({{QStringLiteral("Cy Nomail"), QString()}});
  const int schedule = AddSchedule(AddReport(QStringLiteral("Rows"), QString::fromLatin1(c.procName)), contacts);
  auto agent = Agent();
  agent->MaxAttachmentBytes = c.maxAttachment;
  // A failed job still counts as run: it was claimed, tried and given a result.
  EXPECT_EQ(agent->RunDueJobs({QStringLiteral("ReportSchedule")}), 1);
  EXPECT_EQ(receiver->Count(), 0);
  const auto row = JobRow(ReportScheduleJob(schedule));
  EXPECT_EQ(row.value(QStringLiteral("LastSucceeded")), QStringLiteral("f"));
  EXPECT_TRUE(row.value(QStringLiteral("LastResult")).contains(QString::fromUtf8(c.result)))
      << row.value(QStringLiteral("LastResult")).toStdString();
  // The text is kept twice, on the job and on the run's record, and the two have to be the same.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Result\" FROM \"sa_ReportScheduleRun\"")),
            row.value(QStringLiteral("LastResult")));
  EXPECT_TRUE(Log().join(QLatin1Char('\n')).contains(QString::fromUtf8(c.result)));
}

// 25 << 20 is 25 MB, far more than these small reports need. In the last case the limit is 100
// bytes, less than any PDF takes up, and 100 bytes expressed in megabytes come out as the 0 MB of
// the expected text.
INSTANTIATE_TEST_SUITE_P(
    Cases, AgentBadScheduleTest,
    ::testing::Values(
        BadScheduleCase{"no_recipients", false, "Test_AgentRows", 25 << 20,
                        "has no recipient with an e-mail address: nothing was sent."},
        BadScheduleCase{"procedure_gone", true, "Test_NoSuchProc", 25 << 20,
                        "The report \"Rows\" could not be made: The report procedure \"Test_NoSuchProc\" does not exist."},
        BadScheduleCase{"too_big", true, "Test_AgentRows", 100, "more than the 0 MB a mail may carry: nothing was sent."}),
    [](const auto &info) { return std::string(info.param.label); });

// ===========================================================================
// Notifications
// ===========================================================================

TEST_F(AgentTest, ANotificationQueuedByTheWorkflowArrivesWithItsMergeFieldsFilled) {
  // Job 7 starts in status 1 and meets that status's one condition, since its CompletedDate is not
  // NULL. It therefore moves to status 2, and that status carries the notification. The subject
  // holds a line break and the caller's name holds angle brackets, so one message tests both the
  // header and the HTML body.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "InProgress",
                            "MonitorForUpdate") VALUES
  (1, 1, 'In Progress', 1, true, true), (2, 2, 'Completed', 1, false, false);
INSERT INTO "LU_JobStatusCondition" ("JobStatusConditionID", "JobStatusID", "ConditionOrder", "ConditionTypeID",
  "ConditionSource", "ValueExpr", "Value", "PassedStatusID", "FailedStatusID") VALUES
  (1, 1, 1, 1, 'JobSource_CompletedDate', 'IS NOT', 'NULL', 2, 1);
INSERT INTO "LU_JobStatusNotification" ("JobStatusNotificationID", "JobStatusID", "NotificationSubject",
  "NotificationMessage", "NotificationSource", "HTMLMail") VALUES
  (1, 2, E'Job {{JobID}} done\r\nBcc: evil@example.com', '<p>{{CallerName}}: {{JobDesc}} is {{JobStatus}}</p>',
   'JobRecipients_Caller', true);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "CallerEmailAddress", "JobDesc", "CompletedDate")
VALUES (7, 1, 'Ann <Able>', 'ann@example.com', 'Fix the tap', localtimestamp);
)SQL"));
  auto agent = Agent();
  // The job-status update moves the job and queues its notification; the
  // next pass of the sender sends it.
  Sql(QStringLiteral("SELECT \"sa_UpdateJobStatus_CreateJob\"(5)"));
  // The job has just been made; setting NextRun to now makes it due whatever time its own interval
  // gave it.
  Sql(QStringLiteral("UPDATE \"ServerJob\" SET \"NextRun\" = now() WHERE \"Kind\" = 'JobStatus'"));
  EXPECT_EQ(agent->RunDueJobs({QStringLiteral("JobStatus")}), 1);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"LastResult\" FROM \"ServerJob\" WHERE \"Kind\" = 'JobStatus'")),
            QStringLiteral("1 job(s) checked, 1 moved to a new status."));
  // The status job only queues the message. Sending it is a pass of its own.
  EXPECT_EQ(agent->SendQueuedMail().sent, 1);

  ASSERT_EQ(receiver->Count(), 1);
  const TReceivedMail mail = receiver->Mails()[0];
  EXPECT_EQ(mail.recipients, QStringList{QStringLiteral("ann@example.com")});
  // The line break has become one space. The message builder would have left two, one each for CR
  // and LF, so the subject was already brought onto one line before the mail was built.
  EXPECT_EQ(mail.Header("Subject"), QStringLiteral("Job 7 done Bcc: evil@example.com"));
  EXPECT_EQ(mail.HeaderCount("Bcc"), 0);
  EXPECT_TRUE(mail.Header("Content-Type").startsWith(QStringLiteral("text/html")));
  // Merged values are escaped in an HTML message, so the angle brackets of the name arrive as
  // text, while the template's own paragraph tags stay tags.
  EXPECT_EQ(mail.BodyText(), QStringLiteral("<p>Ann &lt;Able&gt;: Fix the tap is Completed</p>"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DateSent\" IS NOT NULL AND \"Error\" IS NULL FROM \"JobNotification\"")),
            QStringLiteral("t"));
  // DateSent is set by now, and that takes the message out of the queue for later passes.
  EXPECT_EQ(agent->SendQueuedMail().sent, 0) << "sent once only";
}

TEST_F(AgentTest, RecipientFieldsAndAttachmentsOfANotification) {
  // The final 2 makes both addresses blind copies.
  const int id = AddNotification(QStringLiteral("Copy"), {QStringLiteral("a@example.com"), QStringLiteral("b@example.com")}, 2);
  Sql(QStringLiteral("INSERT INTO \"Document\" (\"DocumentID\", \"DocumentName\", \"Document\") "
                     "VALUES (1, 'Quote.pdf', '\\x255044462d312e34'::bytea)"));
  Sql(QStringLiteral("INSERT INTO \"JobNotificationAttachment\" VALUES (1, $1, 1)"), {Int(id)});
  auto agent = Agent();
  EXPECT_EQ(agent->SendQueuedMail().sent, 1);
  ASSERT_EQ(receiver->Count(), 1);
  const TReceivedMail mail = receiver->Mails()[0];
  // Both addresses are in the envelope, which decides who gets the mail, while the check below
  // finds neither of them in a header.
  EXPECT_EQ(mail.recipients, QStringList({QStringLiteral("a@example.com"), QStringLiteral("b@example.com")}));
  EXPECT_EQ(mail.HeaderCount("To") + mail.HeaderCount("Cc") + mail.HeaderCount("Bcc"), 0) << "blind copies only";
  ASSERT_EQ(mail.Attachments().size(), 1);
  EXPECT_EQ(mail.Attachments()[0], qMakePair(QStringLiteral("Quote.pdf"), QByteArray("%PDF-1.4")));
}

TEST_F(AgentTest, APurchaseOrderMailedToItsSupplierArrivesOnceWithTheOrderAttached) {
  // The address to use belongs to the supplier's main company address; the order itself has none.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (907, 'Harbour Supplies');
INSERT INTO "CompanyAddress" ("CompanyAddressID", "CompanyID", "EmailAddress", "MainAddress")
VALUES (970, 907, 'office@harbour.test', true);
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'Raised')
ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID")
VALUES (940, '940', 1, 907);
INSERT INTO "PurchaseOrderItem" ("PurchaseOrderID", "Description", "Qty", "CostExTax") VALUES (940, 'Filters', 2, 20);
)SQL"));
  // The order is mailed from an ordinary client's session and not the owner's, so the test also
  // shows that a user's rights are enough to queue this message.
  auto buyer = OrdinaryClient(QStringLiteral("order_buyer"), QStringLiteral("Orders#2026"));
  buyer->Exec(QStringLiteral("SELECT \"PurchaseOrder_SendNotificationToSupplier\"(940)"));
  auto agent = Agent();
  EXPECT_EQ(agent->SendQueuedMail().sent, 1);
  ASSERT_EQ(receiver->Count(), 1);
  const TReceivedMail mail = receiver->Mails()[0];
  EXPECT_EQ(mail.recipients, QStringList{QStringLiteral("office@harbour.test")});
  EXPECT_EQ(mail.Header("Subject"), QStringLiteral("Purchase Order 940"));
  ASSERT_EQ(mail.Attachments().size(), 1);
  EXPECT_EQ(mail.Attachments()[0].first, QStringLiteral("Purchase Order 940.txt"));
  // The attachment is plain text with CRLF line ends and tabs between the columns. The cost goes
  // in as 20 and is written with two decimals, 20.00.
  const QByteArray order = mail.Attachments()[0].second;
  EXPECT_TRUE(order.startsWith("Purchase Order No: 940\r\n")) << order.toStdString();
  EXPECT_TRUE(order.contains("2\tFilters\t20.00")) << order.toStdString();
  EXPECT_EQ(agent->SendQueuedMail().sent, 0) << "sent once only";
}

// ===========================================================================
// Failures, retries and back-off
// ===========================================================================

TEST_F(AgentTest, ARefusedSendIsTriedAgainAfterAGrowingPause) {
  const int id = AddNotification(QStringLiteral("Retry me"), {QStringLiteral("ann@example.com")});
  // Lines up two refusals with a temporary error. The first two tries use them up and the third
  // gets through.
  receiver->RefuseNext(2, 451);
  auto agent = Agent();
  // Gives the seconds until the next try by the database's clock, so a difference from the clock
  // of the test process does not matter.
  const auto retryAfter = [&] {
    return Scalar(QStringLiteral("SELECT %1 FROM \"JobNotification\" WHERE \"JobNotificationID\" = $1")
                      .arg(SecondsBetween(QStringLiteral("\"RetryDate\""), QStringLiteral("now()"))),
                  {Int(id)})
        .toInt();
  };

  TServerAgent::TMailPass pass = agent->SendQueuedMail();
  EXPECT_EQ(pass.failed, 1);
  EXPECT_TRUE(pass.problems.value(0).contains(QStringLiteral("451"))) << pass.Summary().toStdString();
  // The pause starts at 60 seconds and has doubled to 120 after the second refusal. The tolerance
  // of two seconds covers the time between the refusal and this query.
  EXPECT_NEAR(retryAfter(), 60, 2);
  // Zero failures here means that the message was not tried at all, since its RetryDate is still
  // about a minute away. Otherwise the second refusal would be used up at this point.
  EXPECT_EQ(agent->SendQueuedMail().failed, 0) << "tried again before its time";

  // Only the date moves. The count of attempts stays as it is, and the next pause is still the
  // longer one.
  Sql(QStringLiteral("UPDATE \"JobNotification\" SET \"RetryDate\" = now()"));
  EXPECT_EQ(agent->SendQueuedMail().failed, 1);
  EXPECT_NEAR(retryAfter(), 120, 2);

  Sql(QStringLiteral("UPDATE \"JobNotification\" SET \"RetryDate\" = now()"));
  EXPECT_EQ(agent->SendQueuedMail().sent, 1);
  EXPECT_EQ(receiver->Count(), 1);
  auto c = Connect();
  const auto row = Row(*c, QStringLiteral("SELECT * FROM \"JobNotification\""));
  // Two refusals and the try that got through. The success also clears the error of the earlier
  // tries.
  EXPECT_EQ(row.value(QStringLiteral("Attempts")), QStringLiteral("3"));
  EXPECT_EQ(row.value(QStringLiteral("Error")), QStringLiteral("<null>"));
  EXPECT_NE(row.value(QStringLiteral("DateSent")), QStringLiteral("<null>"));
  // Tried again after a refusal is no message in flight of a stopped agent.
  EXPECT_FALSE(Log().join(QLatin1Char('\n')).contains(QStringLiteral("may arrive twice")));
}

struct FailureCase {
  const char *label;
  int refuse;          // 0: refuse the recipient; else the MAIL FROM answer
  bool unreachable;    // no server at the port
  int maxAttempts;
  // Whether RetryDate is set after the failure, which is what brings the message back on a later
  // pass.
  bool retried;
  // A part of the stored error, so that the wording around a server's code may vary.
  const char *error;
};

// Pairs the agent's database and receiver with one failure per case.
class AgentFailureTest : public AgentTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AgentFailureTest, AFailedMessageKeepsItsErrorAndIsRetriedOnlyWhenItMayHelp) {
  const FailureCase &c = GetParam();
  AddNotification(QStringLiteral("Failing"), {QStringLiteral("gone@example.com")});
  // The order of the branches matters: the unreachable case also has refuse at 0 and would
  // otherwise fall through to the refused recipient.
  if (c.unreachable) {
    // A receiver is started just to be given a free port and is destroyed when the lambda returns.
    // What remains is a port number with nothing listening on it.
    const quint16 closed = [] {
      TTestSmtpReceiver probe;
      return probe.Port();
    }();
    SetOption(QStringLiteral("SMTPPort"), QString::number(closed));
  } else if (c.refuse) {
    receiver->RefuseNext(1, c.refuse);
  } else {
    receiver->RefuseRecipient(QStringLiteral("gone@example.com"));
  }
  auto agent = Agent();
  // With a limit of 1 the first try is also the last one.
  agent->MaxAttempts = c.maxAttempts;
  EXPECT_EQ(agent->SendQueuedMail().failed, 1);
  EXPECT_EQ(receiver->Count(), 0);
  auto conn = Connect();
  const auto row = Row(*conn, QStringLiteral("SELECT * FROM \"JobNotification\""));
  EXPECT_EQ(row.value(QStringLiteral("RetryDate")) != QStringLiteral("<null>"), c.retried);
  EXPECT_TRUE(row.value(QStringLiteral("Error")).contains(QString::fromLatin1(c.error)))
      << row.value(QStringLiteral("Error")).toStdString();
  // The mark of a message in flight has to go after a failure. Left in place, it would later look
  // like a message that a stopped agent had been sending.
  EXPECT_EQ(row.value(QStringLiteral("SendingDate")), QStringLiteral("<null>"));
  EXPECT_EQ(row.value(QStringLiteral("DateSent")), QStringLiteral("<null>"));
  EXPECT_TRUE(Log().join(QLatin1Char('\n')).contains(QStringLiteral("was not sent")));
}

// SMTP codes from 400 are temporary and those from 500 permanent, so 451 is retried while 550 and
// 553 are not. A server that cannot be reached counts as temporary. The last case gets 451 as well
// but has no attempt left. The text looked for in the unreachable case lacks its first letter so
// that it matches with a capital or a small c.
INSTANTIATE_TEST_SUITE_P(
    Cases, AgentFailureTest,
    ::testing::Values(FailureCase{"busy_server", 451, false, 8, true, "451"},
                      FailureCase{"refused_recipient", 0, false, 8, false, "550"},
                      FailureCase{"refused_sender", 553, false, 8, false, "553"},
                      FailureCase{"unreachable", 0, true, 8, true, "onnect"},
                      FailureCase{"last_attempt", 451, false, 1, false, "451"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(AgentTest, AnAttachmentTooBigToMailFailsForGood) {
  const int id = AddNotification(QStringLiteral("Big"), {QStringLiteral("ann@example.com")});
  // The document holds 3000 bytes, more than the limit of 2048 set below.
  Sql(QStringLiteral("INSERT INTO \"Document\" (\"DocumentID\", \"DocumentName\", \"Document\") "
                     "VALUES (1, 'Huge.bin', convert_to(repeat('x', 3000), 'UTF8'))"));
  Sql(QStringLiteral("INSERT INTO \"JobNotificationAttachment\" VALUES (1, $1, 1)"), {Int(id)});
  auto agent = Agent();
  agent->MaxAttachmentBytes = 2048;
  EXPECT_EQ(agent->SendQueuedMail().failed, 1);
  EXPECT_EQ(receiver->Count(), 0);
  // No RetryDate is set, because waiting would not make the file smaller. The percent sign in the
  // pattern leaves the stated size open, while the limit of 2048 bytes is written as 0 MB.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"RetryDate\" IS NULL AND \"Error\" LIKE 'Its attachments are % MB, more "
                                  "than the 0 MB a message may carry.' FROM \"JobNotification\"")),
            QStringLiteral("t"));
}

// The server ends the agent's session (as a restart does): the running agent
// says so, connects again and sends what was queued meanwhile. (A server
// that is down is tried again every five seconds, which the log says once.)
TEST_F(AgentTest, ARunningAgentWhoseSessionEndsConnectsAgainAndSendsOn) {
  auto agent = Agent();
  agent->Start();
  // The started agent is driven by the event loop, so waiting has to process events; a plain sleep
  // would hold up the agent as well. The condition is asked once more at the end, so one that is
  // met just at the deadline still counts.
  const auto waitFor = [](const std::function<bool()> &done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
  };
  // (The caps only keep a fault from holding the test.)
  ASSERT_TRUE(waitFor([&] { return agent->Wakes() >= 1; }, 60000));
  // The process number has to be read while the session is still alive, and so after the first
  // wake: it names the server process that the next statement ends.
  const int backend = PQbackendPID(agent->Connection().Handle());
  // The order goes out from another session, so the agent learns of it only when its own
  // connection fails.
  Sql(QStringLiteral("SELECT pg_terminate_backend($1)"), {Int(backend)});
  // The message is queued after the session was told to end, so the agent has to find it once it
  // is connected again.
  AddNotification(QStringLiteral("Queued while it was away"), {QStringLiteral("ann@example.com")});
  EXPECT_TRUE(waitFor([&] { return receiver->Count() == 1; }, 60000));
  agent->Stop();
  const QString log = Log().join(QLatin1Char('\n'));
  EXPECT_TRUE(log.contains(QStringLiteral("The connection to the database was lost; connecting again.")))
      << log.toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobNotification\" WHERE \"DateSent\" IS NOT NULL")),
            QStringLiteral("1"));
}

// ===========================================================================
// The main window's stop and start, settings and rights
// ===========================================================================

TEST_F(AgentTest, StoppedSendingLeavesTheQueueAloneUntilStartedAgain) {
  AddNotification(QStringLiteral("Waits"), {QStringLiteral("ann@example.com")});
  Sql(QStringLiteral("UPDATE \"ServerJob\" SET \"NextRun\" = now() - interval '1 minute'"));
  // Stopped sending is kept as an empty SMTPServer, with the old value put aside in the other
  // column. SQL takes the right-hand sides from the row as it was, so the name is copied before it
  // is cleared.
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"StoppedSMTPServer\" = \"SMTPServer\", \"SMTPServer\" = NULL"));
  auto agent = Agent();
  EXPECT_TRUE(agent->SendQueuedMail().stopped);
  EXPECT_EQ(agent->RunDueJobs(), 0) << "a mail job claimed while sending is stopped";
  // The message shows no trace of a try, so the time spent stopped costs it none of its attempts.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SendingDate\" IS NULL AND \"Attempts\" = 0 FROM \"JobNotification\"")),
            QStringLiteral("t"));
  EXPECT_EQ(receiver->Count(), 0);

  // The agent made before this change now sends, so it reads the server's name again and does not
  // keep what it found at first. The job is still due, because no agent claimed it in the
  // meantime.
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"SMTPServer\" = \"StoppedSMTPServer\""));
  EXPECT_EQ(agent->RunDueJobs(), 1);
  EXPECT_EQ(receiver->Count(), 1);
}

TEST_F(AgentTest, ThePasswordComesFromTheSecretSettingAndIsNeverLogged) {
  const QString password = QStringLiteral("Sm7p-Secret!");
  SetOption(QStringLiteral("SMTPUsername"), QStringLiteral("mailer"));
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" VALUES ('Email', 'SMTPPassword', 1, $1)"), {Text(password)});
  AddNotification(QStringLiteral("Signed in"), {QStringLiteral("ann@example.com")});
  // One refusal is forced first, so that an error text is written to the log and to the message's
  // row. Those are the places where the password is then looked for.
  receiver->RefuseNext(1, 451);
  auto agent = Agent();
  agent->SendQueuedMail();
  // Makes the message due again, so the second pass does not have to wait out the pause.
  Sql(QStringLiteral("UPDATE \"JobNotification\" SET \"RetryDate\" = now()"));
  EXPECT_EQ(agent->SendQueuedMail().sent, 1);
  EXPECT_TRUE(receiver->Logins().contains(QStringLiteral("mailer:") + password));
  EXPECT_FALSE(Log().join(QLatin1Char('\n')).contains(password));
  // The stored error is searched as well as the log, since an error text could carry the login
  // with it.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobNotification\" WHERE \"Error\" LIKE '%' || $1 || '%'"),
                   {Text(password)}),
            QStringLiteral("0"));
  // Only administrators read the secret through the settings function.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ProgramSettings_Secret\"() "
                                  "WHERE \"SectionName\" = 'Email' AND \"SettingName\" = 'SMTPPassword'")),
            QStringLiteral("1"));
}

TEST_F(AgentTest, OnlyAdministratorsMakeServerJobsAndClientsNeverClaimThem) {
  AddUser({.name = QStringLiteral("clerk"), .password = QStringLiteral("Clerk#2026"), .securityLevel = 2});
  // This connection uses a client's login to the database, but nobody has logged in to the program
  // on it yet.
  auto clerk = std::make_unique<TADOConnection>();
  clerk->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
  clerk->Open();
  // 42501 is PostgreSQL's code for a missing privilege. The call is tried both before and after
  // the clerk logs in, because a session without a user has to be refused just as one of a user
  // without the right.
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT \"sa_UpdateJobStatus_CreateJob\"(5)")), QStringLiteral("42501"));
  CheckLogin(*clerk, QStringLiteral("clerk"), QStringLiteral("Clerk#2026"));
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT \"sa_UpdateJobStatus_CreateJob\"(5)")), QStringLiteral("42501"));
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT \"sa_CreateAlert_CreateJob\"()")), QStringLiteral("42501"));
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT * FROM \"ServerJob_Claim\"('me')")), QStringLiteral("42501"));
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("UPDATE \"ServerJob\" SET \"NextRun\" = now()")), QStringLiteral("42501"));
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT count(*) FROM \"ServerMail\"")), QStringLiteral("42501"));
  // An empty state means that the statement went through: a clerk may look at the schedule but not
  // change it.
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT * FROM \"sa_UpdateJobStatus_Schedule\"()")), QString());

  AddUser({.name = QStringLiteral("boss"), .password = QStringLiteral("Boss#2026"), .securityLevel = 1});
  auto boss = std::make_unique<TADOConnection>();
  boss->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
  boss->Open();
  CheckLogin(*boss, QStringLiteral("boss"), QStringLiteral("Boss#2026"));
  // The interval is given as -15 and read back below as 15, so its sign is dropped.
  boss->Exec(QStringLiteral("SELECT \"sa_UpdateJobStatus_CreateJob\"(-15)"));
  boss->Exec(QStringLiteral("SELECT \"sa_CreateAlert_CreateJob\"()"));
  EXPECT_EQ(Row(*boss, QStringLiteral("SELECT * FROM \"sa_UpdateJobStatus_Schedule\"()"))
                .value(QStringLiteral("freq_subday_interval")),
            QStringLiteral("15"));
  // The job's name ends with the name of the database, which tells apart the jobs of several
  // databases.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"JobName\" FROM \"ServerJob\" WHERE \"Kind\" = 'JobStatus'")),
            QStringLiteral("Tavimor Update Job Status ") + DatabaseName());

  // The alert job runs and lists what is due: a policy expiring next week.
  Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (7001, 'Insured Ltd');"
                     "INSERT INTO \"CompanyInsurance\" (\"CompanyInsuranceID\", \"CompanyID\", \"EndDate\") "
                     "VALUES (7002, 7001, current_date + 7)"));
  // Brings the alert job forward, so that it is due for the agent made next.
  Sql(QStringLiteral("UPDATE \"ServerJob\" SET \"NextRun\" = now() WHERE \"Kind\" = 'Alerts'"));
  auto agent = Agent();
  EXPECT_EQ(agent->RunDueJobs({QStringLiteral("Alerts")}), 1);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"LastResult\" FROM \"ServerJob\" WHERE \"Kind\" = 'Alerts'")),
            QStringLiteral("The alert list was generated."));
  // Exactly one alert is expected, of type 2. Its link is the number of the insurance, 7002, and
  // not that of the company, 7001.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat(\"AlertTypeID\", ':', \"AlertLinkID\"), ',') "
                                  "FROM \"Alert\"")),
            QStringLiteral("2:7002"));
}

// ===========================================================================
// What a user defined runs with that user's rights
// ===========================================================================

struct SourceCase {
  const char *label;
  const char *procName;
  bool tryToRegister; // the owner tries to register it first, and is refused
};

// Runs the same schedule once for each function that must not feed a report.
class AgentReportSourceTest : public AgentTest, public ::testing::WithParamInterface<SourceCase> {};

// An administrator names a function of the system catalogue, an extension's
// or an unregistered one of the schema as a report's data: the agent runs
// none of them and sends nothing.
TEST_P(AgentReportSourceTest, OnlyRegisteredFunctionsOfTheSchemaFeedAScheduledReport) {
  const SourceCase &c = GetParam();
  // This function exists and could serve as a report's data. All it lacks is its entry in the
  // table of report sources, so a refusal cannot be put down to a missing function.
  Sql(QStringLiteral("CREATE OR REPLACE FUNCTION \"Test_AgentUnregistered\"(\"Count\" integer) "
                     "RETURNS TABLE (\"Label\" text) LANGUAGE sql STABLE AS $$ SELECT 'not for reports'::text $$"));
  // Even the owner's session cannot register the catalogue's and the extension's functions: 42883
  // is the code for an undefined function. The fourth case is left out because its function does
  // belong to the schema, and registering it would undo the case.
  if (c.tryToRegister)
    EXPECT_EQ(FailureState(*Connect(), QStringLiteral("INSERT INTO \"sa_ReportSource\" VALUES ($1)"),
                           {Text(QString::fromLatin1(c.procName))}),
              QStringLiteral("42883"));
  const QList<int> contacts = AddContacts({{QStringLiteral("Ann Able"), QStringLiteral("ann@example.com")}});
  // The parameters fit the arguments of the catalogue functions and of the unregistered one. A
  // call could therefore go through if the check on the name did not come first.
  const int schedule = AddSchedule(AddReport(QStringLiteral("Rows"), QString::fromLatin1(c.procName)), contacts,
                                   QStringLiteral("@query=\"SELECT * FROM pg_read_file('/etc/passwd')\","
                                                  "@filename=\"/etc/passwd\",@Count=1"));
  auto agent = Agent();
  EXPECT_EQ(agent->RunDueJobs({QStringLiteral("ReportSchedule")}), 1);
  EXPECT_EQ(receiver->Count(), 0);
  const auto row = JobRow(ReportScheduleJob(schedule));
  EXPECT_EQ(row.value(QStringLiteral("LastSucceeded")), QStringLiteral("f"));
  // The wording is not that of a procedure that does not exist, so the refusal comes from the
  // registration and not from a failed lookup.
  EXPECT_TRUE(row.value(QStringLiteral("LastResult"))
                  .contains(QStringLiteral("The report procedure \"%1\" is not a registered report source.")
                                .arg(QString::fromLatin1(c.procName))))
      << row.value(QStringLiteral("LastResult")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AgentReportSourceTest,
    ::testing::Values(SourceCase{"catalogue_query", "query_to_xml", true},
                      SourceCase{"catalogue_file", "pg_read_file", true},
                      SourceCase{"extension", "gen_salt", true},
                      SourceCase{"unregistered", "Test_AgentUnregistered", false}),
    [](const auto &info) { return std::string(info.param.label); });

// Report sources are the schema's: an administrator of the program, who may
// name any procedure in a report, cannot add one, nor can a session that
// has not logged in.
TEST_F(AgentTest, OnlyTheSchemaRegistersReportSources) {
  AddUser({.name = QStringLiteral("boss"), .password = QStringLiteral("Boss#2026"), .securityLevel = 1});
  TADOConnection boss;
  boss.SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
  boss.Open();
  const QString add = QStringLiteral("INSERT INTO \"sa_ReportSource\" (\"ProcName\") VALUES ('Report_CompanyList')");
  // Without a login even asking about a registered source is refused. The same question is
  // answered further down, once the administrator has logged in.
  EXPECT_EQ(FailureState(boss, QStringLiteral("SELECT \"sa_ReportSource_Routine\"('Test_AgentRows')")),
            QStringLiteral("42501"));
  CheckLogin(boss, QStringLiteral("boss"), QStringLiteral("Boss#2026"));
  // The owner takes the row out first, so that the refused insert cannot be put down to a
  // duplicate entry.
  Sql(QStringLiteral("DELETE FROM \"sa_ReportSource\" WHERE \"ProcName\" = 'Report_CompanyList'"));
  EXPECT_EQ(FailureState(boss, add), QStringLiteral("42501"));
  EXPECT_EQ(FailureState(boss, QStringLiteral("DELETE FROM \"sa_ReportSource\"")), QStringLiteral("42501"));
  // The refused DELETE had no WHERE clause, so a row that is still there shows that nothing was
  // removed.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ReportSource\" WHERE \"ProcName\" = 'Test_AgentRows'")),
            QStringLiteral("1"));
  // An administrator may look up the routine of a registered source, though not change the list of
  // them.
  EXPECT_NE(Row(boss, QStringLiteral("SELECT \"sa_ReportSource_Routine\"('Test_AgentRows') AS oid"))
                .value(QStringLiteral("oid")),
            QStringLiteral("<null>"));
}

// The report's data is made in a session of the schedule's owner: the
// registered source sees that user (here a user with no administration
// rights), never the database's owner.
TEST_F(AgentTest, AScheduledReportIsMadeWithTheRightsOfTheUserWhoScheduledIt) {
  // The function raises an exception with its findings as the text. A failed report puts its error
  // into the job's result, so the test can read there what the session was able to do.
  Sql(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION "Test_AgentWhoAmI"("Count" integer)
RETURNS TABLE ("Label" text) LANGUAGE plpgsql STABLE AS $$
BEGIN
  RAISE EXCEPTION 'seen: user=%, owner=%, administrator=%, mail queue=%, files=%',
    "sa_SessionUserID"(),
    pg_has_role(session_user, (SELECT c.relowner FROM pg_class c WHERE c.oid = '"sa_Session"'::regclass), 'USAGE'),
    coalesce("sa_SessionIsAdministrator"(), false),
    has_table_privilege('"ServerMail"', 'SELECT'),
    has_function_privilege('pg_read_file(text)', 'EXECUTE');
END
$$;
INSERT INTO "sa_ReportSource" ("ProcName") VALUES ('Test_AgentWhoAmI') ON CONFLICT DO NOTHING;
)SQL"));
  const QList<int> contacts = AddContacts({{QStringLiteral("Ann Able"), QStringLiteral("ann@example.com")}});
  const int schedule = AddSchedule(AddReport(QStringLiteral("Who"), QStringLiteral("Test_AgentWhoAmI")), contacts);
  auto agent = Agent();
  EXPECT_EQ(agent->RunDueJobs({QStringLiteral("ReportSchedule")}), 1);
  // The user has to be the one who made the schedule. The four rights after it, from the owner's
  // role to reading files, all have to come out as f.
  EXPECT_TRUE(JobRow(ReportScheduleJob(schedule))
                  .value(QStringLiteral("LastResult"))
                  .contains(QStringLiteral("seen: user=%1, owner=f, administrator=f, mail queue=f, files=f")
                                .arg(schedulerUserID)))
      << JobRow(ReportScheduleJob(schedule)).value(QStringLiteral("LastResult")).toStdString();

  // A schedule whose maker is no user of the program is not run at all.
  Sql(QStringLiteral("UPDATE \"sa_ReportSchedule\" SET \"CreatedBy\" = NULL"));
  // The first run has moved NextRun on, so the job has to be made due again.
  Sql(QStringLiteral("UPDATE \"ServerJob\" SET \"NextRun\" = now() WHERE \"ReportScheduleID\" = $1"), {Int(schedule)});
  // The job is still claimed and given a result, hence the 1. It is the report that is not made.
  EXPECT_EQ(agent->RunDueJobs({QStringLiteral("ReportSchedule")}), 1);
  EXPECT_TRUE(JobRow(ReportScheduleJob(schedule))
                  .value(QStringLiteral("LastResult"))
                  .contains(QStringLiteral("a report runs only as the user who scheduled it")));
}

// Acting as a user is the agent's login's alone, in a fresh session; the
// agent's functions are refused to clients and to a session acting as a user.
TEST_F(AgentTest, OnlyTheAgentsOwnLoginActsAsAUser) {
  // A user who exists but is disabled, for the check that the agent cannot act as one.
  const qint64 disabled = AddUser({.name = QStringLiteral("gone"), .password = QStringLiteral("Gone#2026"),
                                   .disabled = true});
  const auto actAs = [](qint64 user) { return QStringLiteral("SELECT \"sa_Session_ActAs\"(%1)").arg(user); };
  TADOConnection client;
  client.SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
  client.Open();
  EXPECT_EQ(FailureState(client, actAs(schedulerUserID)), QStringLiteral("42501"));
  EXPECT_EQ(FailureState(client, QStringLiteral("SELECT * FROM \"ServerMail_Claim\"('me', 1)")), QStringLiteral("42501"));
  // Owning the database is not enough. The right belongs to the agent's login, not to whoever has
  // the most privileges.
  EXPECT_EQ(FailureState(*Connect(), actAs(schedulerUserID)), QStringLiteral("42501")) << "the owner's session";

  TADOConnection agent;
  agent.SetConnectionString(AgentConnStr());
  agent.Open();
  // Even the agent's login cannot read the mail table itself; it works on the queue through
  // functions such as ServerMail_Claim.
  EXPECT_EQ(FailureState(agent, QStringLiteral("SELECT count(*) FROM \"ServerMail\"")), QStringLiteral("42501"));
  // Comes before the valid user on purpose: the refusal leaves the session unbound, and the next
  // call still succeeds.
  EXPECT_EQ(FailureState(agent, actAs(disabled)), QStringLiteral("42501"));
  EXPECT_EQ(FailureState(agent, actAs(schedulerUserID)), QString());
  EXPECT_EQ(Row(agent, QStringLiteral("SELECT \"sa_SessionUserID\"() AS id")).value(QStringLiteral("id")),
            QString::number(schedulerUserID));
  // A session keeps its first user, so acting for another one takes a new connection.
  EXPECT_EQ(FailureState(agent, actAs(1)), QStringLiteral("42501")) << "a second user on one session";
  // The login is the same as before, but the session now acts as a user and has lost the agent's
  // functions. Code that a report runs in such a session therefore cannot reach the mail queue.
  EXPECT_EQ(FailureState(agent, QStringLiteral("SELECT * FROM \"ServerMail_Claim\"('me', 1)")), QStringLiteral("42501"));
  EXPECT_EQ(FailureState(agent, QStringLiteral("SELECT \"sa_Session_AgentBegin\"()")), QStringLiteral("42501"));
}

// ===========================================================================
// Each mail once, and honestly logged
// ===========================================================================

// Two agents whose claims last two seconds: one renders a report for six
// seconds, the receiver takes three seconds a message. Renewed claims keep
// each job and each message with the agent that has it in hand.
TEST_F(AgentTest, TwoAgentsWithALongReportAndASlowReceiverSendEachMailOnce) {
  // The pause of six seconds is three times as long as the claims set below. Without renewal the
  // second agent would take over the job while the first was still waiting for its rows.
  Sql(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION "Test_AgentSlowRows"("Count" integer)
RETURNS TABLE ("RowNo" integer, "Label" text) LANGUAGE sql VOLATILE AS $$
  SELECT pg_sleep(6);
  SELECT g, 'Slow row ' || g FROM generate_series(1, coalesce("Test_AgentSlowRows"."Count", 1)) g
$$;
INSERT INTO "sa_ReportSource" ("ProcName") VALUES ('Test_AgentSlowRows') ON CONFLICT DO NOTHING;
)SQL"));
  const QList<int> contacts = AddContacts({{QStringLiteral("Ann Able"), QStringLiteral("ann@example.com")},
                                           {QStringLiteral("Bob Baker"), QStringLiteral("bob@example.com")}});
  const int schedule = AddSchedule(AddReport(QStringLiteral("Slow"), QStringLiteral("Test_AgentSlowRows")), contacts);
  // Three notices and the report's two mails make the five that are waited for below.
  for (int i = 0; i < 3; ++i)
    AddNotification(QStringLiteral("Notice %1").arg(i), {QStringLiteral("n%1@example.com").arg(i)});
  // Three seconds for each message is more than the two after which a message counts as abandoned,
  // so the claims on messages have to be renewed as well.
  receiver->SetLatency(3000);

  // Set by the test's own thread and read by both workers, hence atomic.
  std::atomic<bool> done = false;
  auto work = [this, &done](const QString &name) {
    auto agent = Agent(name);
    agent->LeaseSeconds = 2;
    agent->MailStaleSeconds = 2;
    // Both agents keep looking for work until the end, so a claim that lapsed would soon be picked
    // up by the other one.
    while (!done) {
      agent->RunDueJobs({QStringLiteral("ReportSchedule")});
      agent->SendQueuedMail();
      QThread::msleep(100);
    }
  };
  std::thread a(work, QStringLiteral("agent-a")), b(work, QStringLiteral("agent-b"));
  // Every mail is in and marked sent. The agents then finish the round they
  // are in and are joined: a mail sent twice, or a second run of the report,
  // would have happened by then. (The caps only keep a fault from holding
  // the test.)
  bool arrived = receiver->WaitForMails(5, 60000);
  // A mail reaches the receiver before its row is marked as sent, so the fifth arrival is not yet
  // the end. The loop waits until neither queue has an unsent row. It is skipped if the mails
  // never arrived, and running into the cap turns arrived to false.
  for (QDeadlineTimer cap(60000); arrived;) {
    if (Scalar(QStringLiteral("SELECT (SELECT count(*) FROM \"ServerMail\" WHERE \"DateSent\" IS NULL) + "
                              "(SELECT count(*) FROM \"JobNotification\" WHERE \"DateSent\" IS NULL)")) ==
        QLatin1String("0"))
      break;
    arrived = !cap.hasExpired();
    QThread::msleep(10);
  }
  // The threads are stopped and joined before the first assertion that can leave the test.
  // Returning with a thread still joinable would end the whole program.
  done = true;
  a.join();
  b.join();
  ASSERT_TRUE(arrived);
  QStringList recipients;
  for (const TReceivedMail &mail : receiver->Mails())
    recipients << mail.recipients.join(QLatin1Char(','));
  // The order of arrival depends on which agent was faster, so the list is sorted before it is
  // compared.
  recipients.sort();
  EXPECT_EQ(recipients, QStringList({QStringLiteral("ann@example.com"), QStringLiteral("bob@example.com"),
                                     QStringLiteral("n0@example.com"), QStringLiteral("n1@example.com"),
                                     QStringLiteral("n2@example.com")}));
  // One run and one record show that the long report was not started a second time.
  EXPECT_EQ(JobRow(ReportScheduleJob(schedule)).value(QStringLiteral("RunCount")), QStringLiteral("1"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ReportScheduleRun\"")), QStringLiteral("1"));
  const QString log = Log().join(QLatin1Char('\n'));
  // Neither message may appear: the claims have to be kept alive, not lost and then taken over
  // without harm.
  EXPECT_FALSE(log.contains(QStringLiteral("may arrive twice"))) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("lease ran out"))) << log.toStdString();
}

struct RefusedRecipientCase {
  const char *label;
  // The SMTP answer given to this one recipient; the others are accepted.
  int code;
  bool dropped; // refused for good: the message is done without it
};

class AgentRefusedRecipientTest : public AgentTest, public ::testing::WithParamInterface<RefusedRecipientCase> {};

// One of three recipients is refused: the other two get the message, and
// the refused address is named; refused for now, it alone gets the message
// when it is tried again.
TEST_P(AgentRefusedRecipientTest, TheOthersGetTheMessageAndTheRefusedOneIsNamed) {
  const RefusedRecipientCase &c = GetParam();
  const int id = AddNotification(QStringLiteral("Three"), {QStringLiteral("a@example.com"), QStringLiteral("b@example.com"),
                                                          QStringLiteral("c@example.com")});
  // Refuses one address only, while RefuseNext would turn away the whole message.
  receiver->RefuseRecipient(QStringLiteral("b@example.com"), c.code);
  auto agent = Agent();
  const TServerAgent::TMailPass pass = agent->SendQueuedMail();
  // The message counts as sent although one address was refused, since the other two got it.
  EXPECT_EQ(pass.sent, 1);
  ASSERT_EQ(receiver->Count(), 1);
  EXPECT_EQ(receiver->Mails()[0].recipients, QStringList({QStringLiteral("a@example.com"), QStringLiteral("c@example.com")}));
  EXPECT_TRUE(pass.Summary().contains(QStringLiteral("b@example.com (%1 ").arg(c.code))) << pass.Summary().toStdString();
  EXPECT_TRUE(Log().join(QLatin1Char('\n')).contains(QStringLiteral("went to all but b@example.com (%1 ").arg(c.code)));
  auto conn = Connect();
  const auto row = Row(*conn, QStringLiteral("SELECT * FROM \"JobNotification\""));
  EXPECT_TRUE(row.value(QStringLiteral("Error")).contains(QStringLiteral("b@example.com (%1 ").arg(c.code)))
      << row.value(QStringLiteral("Error")).toStdString();
  // A permanent refusal closes the message without that address. After a temporary one it stays
  // open, and its error names the address still waiting.
  EXPECT_EQ(row.value(QStringLiteral("DateSent")) != QStringLiteral("<null>"), c.dropped);
  // Each recipient has a DateSent of its own. That is what lets a later try leave out those who
  // already have the message.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"EmailAddress\", ',' ORDER BY \"EmailAddress\") "
                                  "FROM \"JobNotificationRecipient\" WHERE \"DateSent\" IS NOT NULL")),
            QStringLiteral("a@example.com,c@example.com"));
  if (c.dropped) {
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Refused\" FROM \"JobNotificationRecipient\" "
                                    "WHERE \"EmailAddress\" = 'b@example.com'")),
              QStringLiteral("t"));
    return;
  }
  // Tried again, the message goes to the one that waited, alone.
  receiver->RefuseRecipient(QStringLiteral("b@example.com"), 0);
  // The refusal has been lifted by the code 0 above; the message only needs to be due again.
  Sql(QStringLiteral("UPDATE \"JobNotification\" SET \"RetryDate\" = now() WHERE \"JobNotificationID\" = $1"), {Int(id)});
  EXPECT_EQ(agent->SendQueuedMail().sent, 1);
  ASSERT_EQ(receiver->Count(), 2);
  // The people served on the first try are not in this envelope, so nobody gets the message twice.
  EXPECT_EQ(receiver->Mails()[1].recipients, QStringList{QStringLiteral("b@example.com")});
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DateSent\" IS NOT NULL AND \"Error\" IS NULL FROM \"JobNotification\"")),
            QStringLiteral("t"));
  // A second try for the address that was missed is no repeat, so the log must not warn of one.
  EXPECT_FALSE(Log().join(QLatin1Char('\n')).contains(QStringLiteral("may arrive twice")));
}

// 550 is a permanent refusal and 450 a temporary one, which decides which half of the test
// applies.
INSTANTIATE_TEST_SUITE_P(Cases, AgentRefusedRecipientTest,
                         ::testing::Values(RefusedRecipientCase{"for_good", 550, true},
                                           RefusedRecipientCase{"for_now", 450, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// A document that is a web link has no file: the notification carries the
// link instead.
TEST_F(AgentTest, ANotificationWithAWebLinkDocumentIsSentWithTheLink) {
  const int id = AddNotification(QStringLiteral("Plans"), {QStringLiteral("ann@example.com")});
  // The row has a URL and no content, and that makes it a link instead of a file.
  Sql(QStringLiteral("INSERT INTO \"Document\" (\"DocumentID\", \"DocumentName\", \"URL\") "
                     "VALUES (1, 'Site plan', 'https://plans.example.com/site/7')"));
  Sql(QStringLiteral("INSERT INTO \"JobNotificationAttachment\" VALUES (1, $1, 1)"), {Int(id)});
  auto agent = Agent();
  EXPECT_EQ(agent->SendQueuedMail().sent, 1);
  ASSERT_EQ(receiver->Count(), 1);
  const TReceivedMail mail = receiver->Mails()[0];
  EXPECT_TRUE(mail.Attachments().isEmpty());
  // The link follows the message's own text after a blank line, as the document's name and its
  // address.
  EXPECT_EQ(mail.BodyText(), QStringLiteral("Message %1\r\n\r\nSite plan: https://plans.example.com/site/7").arg(id));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DateSent\" IS NOT NULL AND \"Error\" IS NULL FROM \"JobNotification\"")),
            QStringLiteral("t"));
}

// A report mail that goes out on a later pass writes its run's record
// again: the run no longer says it reached nobody.
TEST_F(AgentTest, AReportRunsRecordIsUpdatedWhenItsMailGoesOutLater) {
  const QList<int> contacts = AddContacts({{QStringLiteral("Ann Able"), QStringLiteral("ann@example.com")}});
  const int schedule = AddSchedule(AddReport(QStringLiteral("Rows")), contacts);
  // The temporary refusal hits the first try, which RunDueJobs() makes itself right after queuing
  // the mail.
  receiver->RefuseNext(1, 451);
  auto agent = Agent();
  EXPECT_EQ(agent->RunDueJobs({QStringLiteral("ReportSchedule")}), 1);
  // The record is written even though nobody was reached, and it names the address that is still
  // waiting.
  EXPECT_TRUE(Scalar(QStringLiteral("SELECT \"Result\" FROM \"sa_ReportScheduleRun\""))
                  .contains(QStringLiteral("mailed to 0 of 1 recipient(s). Not yet sent: ann@example.com:")));
  // Report mails wait in ServerMail, not with the job notifications. This is the only one, so no
  // WHERE clause is needed.
  Sql(QStringLiteral("UPDATE \"ServerMail\" SET \"RetryDate\" = now()"));
  EXPECT_EQ(agent->SendQueuedMail().sent, 1);
  EXPECT_EQ(receiver->Count(), 1);
  auto c = Connect();
  const auto run = Row(*c, QStringLiteral("SELECT * FROM \"sa_ReportScheduleRun\" WHERE \"ReportScheduleID\" = $1"),
                       {Int(schedule)});
  EXPECT_EQ(run.value(QStringLiteral("Sent")), QStringLiteral("1"));
  // The end of the text is compared, so the part about mails not yet sent has to be gone and not
  // merely followed by a newer sentence.
  EXPECT_TRUE(run.value(QStringLiteral("Result")).endsWith(QStringLiteral("mailed to 1 of 1 recipient(s).")))
      << run.value(QStringLiteral("Result")).toStdString();
}
