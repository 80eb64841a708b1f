/*
 * Exercises the job status workflow inside the database: conditions compare a job's values, the
 * result moves the job to a passed or failed status, and a move leaves history, queued
 * notifications and reports, and stamped dates. Tests seed jobs and conditions, run the check for
 * one job, the move for a list of jobs or the periodic update, then read the tables back. A
 * condition that leads to the status it belongs to means "stay", and the next one in order is
 * tried. Further tables of cases cover the operators, the merge fields, refused input and the
 * search for jobs to move.
 */
#include "JobsFixture.h"

#include "Exceptions.h"

#include <QTest>
#include <libpq-fe.h>

namespace {

// Table rows print as their labels.
using ::PrintTo;

// ---------------------------------------------------------------- operators

struct OperatorCase {
  const char *label;
  QString type;   // the SQL type of the tested value
  QString tested; // its text; "<null>" for null
  QString expr;
  QString value;
  bool holds;
};

// LIKE works on the value's text, so the number 1050 matches "10%" and a date matches "2026-01%".
// The other operators compare by type: 10.0 equals 10, and 10:00 on a day is later than that day's
// bare date. Yes/No values are compared with "1" and "0". For LIKE the typed text is left as it
// is, so true does not match "True". An empty text is not null, hence "TextIs" fails.
const OperatorCase kOperatorCases[] = {
    {"NumberLess", "numeric", "5", "<", "10", true},
    {"NumberLessNot", "numeric", "10", "<", "10", false},
    {"NumberLessOrEqual", "numeric", "10", "<=", "10", true},
    {"NumberGreater", "numeric", "10.5", ">", "10", true},
    {"NumberGreaterOrEqual", "numeric", "9", ">=", "10", false},
    {"NumberNotEqual", "numeric", "9", "<>", "10", true},
    {"NumberEqual", "numeric", "10.0", "=", "10", true},
    {"NumberIs", "numeric", "10", "IS", "NULL", false},
    {"NumberIsNot", "numeric", "10", "IS NOT", "NULL", true},
    {"NumberLike", "numeric", "1050", "LIKE", "10%", true},
    {"NumberNotLike", "numeric", "1050", "NOT LIKE", "10%", false},
    {"TextLess", "text", "apple", "<", "banana", true},
    {"TextLessOrEqual", "text", "banana", "<=", "banana", true},
    {"TextGreater", "text", "cherry", ">", "banana", true},
    {"TextGreaterOrEqual", "text", "apple", ">=", "banana", false},
    {"TextNotEqual", "text", "apple", "<>", "apple", false},
    {"TextEqual", "text", "apple", "=", "apple", true},
    {"TextIs", "text", "", "IS", "NULL", false},
    {"TextIsNot", "text", "apple", "IS NOT", "NULL", true},
    {"TextLike", "text", "INV-2001", "LIKE", "INV-%", true},
    {"TextNotLike", "text", "INV-2001", "NOT LIKE", "INV-%", false},
    {"TextValueIsNeverSql", "text", "x' OR '1'='1", "=", "x' OR '1'='1", true},
    {"DateLess", "timestamp", "2026-01-01", "<", "2026-01-02", true},
    {"DateLessOrEqual", "timestamp", "2026-01-02", "<=", "2026-01-01", false},
    {"DateGreater", "timestamp", "2026-01-02 10:00", ">", "2026-01-02", true},
    {"DateGreaterOrEqual", "timestamp", "2026-01-02", ">=", "2026-01-02", true},
    {"DateNotEqual", "timestamp", "2026-01-02", "<>", "2026-01-02", false},
    {"DateEqual", "timestamp", "2026-01-02", "=", "2026-01-02 00:00", true},
    {"DateBeforeToday", "timestamp", "2000-01-01", "<", "today", true},
    {"DateIs", "timestamp", "2026-01-02", "IS", "NULL", false},
    {"DateIsNot", "timestamp", "2026-01-02", "IS NOT", "NULL", true},
    {"DateLike", "timestamp", "2026-01-02", "LIKE", "2026-01%", true},
    {"DateNotLike", "timestamp", "2026-01-02", "NOT LIKE", "2026-01%", false},
    {"YesNoLess", "boolean", "false", "<", "1", true},
    {"YesNoLessOrEqual", "boolean", "true", "<=", "0", false},
    {"YesNoGreater", "boolean", "true", ">", "0", true},
    {"YesNoGreaterOrEqual", "boolean", "false", ">=", "1", false},
    {"YesNoNotEqual", "boolean", "true", "<>", "0", true},
    {"YesNoEqual", "boolean", "true", "=", "1", true},
    {"YesNoEqualFalse", "boolean", "false", "=", "0", true},
    {"YesNoIs", "boolean", "true", "IS", "NULL", false},
    {"YesNoIsNot", "boolean", "false", "IS NOT", "NULL", true},
    {"YesNoLikeKeepsTheTypedText", "boolean", "true", "LIKE", "True", false},
    {"YesNoNotLike", "boolean", "true", "NOT LIKE", "t%", false},
    // A null value passes IS only; every comparison with it fails.
    {"NullLess", "numeric", "<null>", "<", "10", false},
    {"NullLessOrEqual", "numeric", "<null>", "<=", "10", false},
    {"NullGreater", "timestamp", "<null>", ">", "2026-01-01", false},
    {"NullGreaterOrEqual", "timestamp", "<null>", ">=", "2026-01-01", false},
    {"NullNotEqual", "text", "<null>", "<>", "a", false},
    {"NullEqual", "text", "<null>", "=", "a", false},
    {"NullIs", "boolean", "<null>", "IS", "NULL", true},
    {"NullIsNot", "boolean", "<null>", "IS NOT", "NULL", false},
    {"NullLike", "text", "<null>", "LIKE", "%", false},
    {"NullNotLike", "text", "<null>", "NOT LIKE", "%", false},
};

// Each case is a single call of JobCondition_Holds and needs no job; the fixture supplies the
// logged-in connection.
class JobConditionOperatorTest : public JobsTest, public ::testing::WithParamInterface<OperatorCase> {};

// Only the type name is put into the SQL text. The tested value, the operator and the comparison
// value are all bound as parameters.
TEST_P(JobConditionOperatorTest, ComparesTheSourceValueWithTheBoundValue) {
  const OperatorCase &c = GetParam();
  // The type comes from the table above, never from outside.
  const QString sql = QStringLiteral("SELECT \"JobCondition_Holds\"($1::%1, $2, $3)::text").arg(c.type);
  // The marker "<null>" becomes a real SQL null, which differs from the empty text that "TextIs"
  // passes.
  const SqlParam tested = c.tested == QLatin1String("<null>") ? SqlParam::Null() : Text(c.tested);
  const auto rows = Rows(Client(), sql, {tested, Text(c.expr), Text(c.value)});
  ASSERT_EQ(rows.size(), 1);
  // The cast to text makes the answer "true" or "false" instead of the "t" and "f" of a plain
  // boolean. The column keeps the function's name despite the cast.
  EXPECT_EQ(rows[0].value(QStringLiteral("JobCondition_Holds")), c.holds ? QStringLiteral("true") : QStringLiteral("false"));
}

INSTANTIATE_TEST_SUITE_P(Cases, JobConditionOperatorTest, ::testing::ValuesIn(kOperatorCases),
                         [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- the engine

struct MoveCase {
  const char *label;
  const char *completed; // the job's completion date, or null
  int expectedStatus;
};

// Both cases share one condition, so the completion date alone decides between the passed and the
// failed status.
class JobStatusMoveTest : public JobsTest, public ::testing::WithParamInterface<MoveCase> {};

// The condition on status 3 asks whether CompletedDate is not null. With a date the job goes to 4,
// without one to 5. Both are moves, as a failed condition may lead elsewhere too.
TEST_P(JobStatusMoveTest, MovesToThePassedOrFailedStatusWithAHistoryRow) {
  AddJob(100, 3);
  AddCondition(1, 3, 1, QStringLiteral("JobSource_CompletedDate"), QStringLiteral("IS NOT"), QStringLiteral("NULL"),
               4, 5);
  // Without a date in the case the column is left unset, which is what makes the condition fail.
  if (GetParam().completed)
    Sql(QStringLiteral("UPDATE \"Job\" SET \"CompletedDate\" = $1::timestamp WHERE \"JobID\" = 100"),
        {Text(QString::fromLatin1(GetParam().completed))});

  const auto moved = Rows(Client(), QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"(\"JobID\" => 100, \"Debug\" => false)"));
  EXPECT_EQ(moved[0].value(QStringLiteral("Moves")), QStringLiteral("1"));
  EXPECT_EQ(Status(100), GetParam().expectedStatus);
  const auto history = Rows(Client(), QStringLiteral("SELECT \"JobStatusID\", \"FromJobStatusID\", \"UserID\" IS NOT NULL AS "
                                                     "\"ByUser\" FROM \"JobStatusHistory\" WHERE \"JobID\" = 100 "
                                                     "ORDER BY \"JobStatusHistoryID\""));
  // One row from the job's creation and one from the move. The query sorts by the history key, so
  // index 1 is the move.
  ASSERT_EQ(history.size(), 2);
  EXPECT_EQ(history[1].value(QStringLiteral("JobStatusID")), QString::number(GetParam().expectedStatus));
  EXPECT_EQ(history[1].value(QStringLiteral("FromJobStatusID")), QStringLiteral("3"));
  // The check runs on a logged-in connection, so the move must be recorded under a user.
  EXPECT_EQ(history[1].value(QStringLiteral("ByUser")), QStringLiteral("t"));

  // Idempotent: the new status has no conditions, so a second check leaves it.
  const auto again = Rows(Client(), QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"(100)"));
  // Called with the job alone this time, so Debug is left to its default.
  EXPECT_EQ(again[0].value(QStringLiteral("Moves")), QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobStatusHistory\" WHERE \"JobID\" = 100")), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Cases, JobStatusMoveTest,
                         ::testing::Values(MoveCase{"CompletedJobPasses", "2026-03-01 10:00", 4},
                                           MoveCase{"OpenJobFails", nullptr, 5}),
                         [](const auto &info) { return std::string(info.param.label); });

// Job 100 has an invoice number, so condition 1 fails and leads to its own status 1, which means
// go on. Condition 2 holds for the caller "Caller" and moves the job to 2. There condition 3 finds
// a date before today and moves it to 4, so one check makes two moves.
TEST_F(JobsTest, ConditionsAreTriedInOrderAndMovesFollowOn) {
  AddJob(100, 1);
  Sql(QStringLiteral("UPDATE \"Job\" SET \"InvoiceNo\" = 'INV-1', \"CompletedDate\" = '2026-01-01' WHERE \"JobID\" = 100"));
  // New: the first condition leads back to New, the second issues the job.
  AddCondition(1, 1, 1, QStringLiteral("JobSource_InvoiceNo"), QStringLiteral("IS"), QStringLiteral("NULL"), 6, 1);
  AddCondition(2, 1, 2, QStringLiteral("JobSource_CallerName"), QStringLiteral("="), QStringLiteral("Caller"), 2, 1);
  AddCondition(3, 2, 1, QStringLiteral("JobSource_CompletedDate"), QStringLiteral("<"), QStringLiteral("today"), 4, 2);
  const auto moved = Rows(Client(), QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"(100)"));
  EXPECT_EQ(moved[0].value(QStringLiteral("Moves")), QStringLiteral("2"));
  EXPECT_EQ(Status(100), 4);
}

// Each condition holds for any caller, giving 1 to 2, 2 to 3 and 3 to 1. The move back to the
// start is still made and counted, and only then does the check stop.
TEST_F(JobsTest, ALoopOfStatusesStopsWithANoteInTheHistory) {
  AddJob(100, 1);
  AddCondition(1, 1, 1, QStringLiteral("JobSource_CallerName"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 2, 1);
  AddCondition(2, 2, 1, QStringLiteral("JobSource_CallerName"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 3, 2);
  AddCondition(3, 3, 1, QStringLiteral("JobSource_CallerName"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 1, 3);

  const auto moved = Rows(Client(), QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"(100)"));
  EXPECT_EQ(moved[0].value(QStringLiteral("Moves")), QStringLiteral("3"));
  const auto last = Rows(Client(), QStringLiteral("SELECT \"JobStatusID\", \"Note\" FROM \"JobStatusHistory\" "
                                                  "WHERE \"JobID\" = 100 ORDER BY \"JobStatusHistoryID\" DESC LIMIT 1"));
  EXPECT_EQ(last[0].value(QStringLiteral("JobStatusID")), QStringLiteral("1"));
  // The note names the status in which the job stopped and the one its last move came from, here 1
  // and 3.
  EXPECT_EQ(last[0].value(QStringLiteral("Note")),
            QStringLiteral("Status changes stopped: the conditions of \"New\" lead back to \"In Progress\"."));
}

// Holds the first session's move uncommitted while a second session checks the same job. The
// second must wait, then see the new status and find nothing to do.
TEST_F(JobsTest, TwoSessionsNeverMoveOneJobTwice) {
  AddJob(100, 3);
  AddCondition(1, 3, 1, QStringLiteral("JobSource_CallerName"), QStringLiteral("="), QStringLiteral("Caller"), 4, 3);
  // A second move would also queue a second notification, so the notification is a further witness
  // besides the history.
  Sql(QStringLiteral("INSERT INTO \"LU_JobStatusNotification\" (\"JobStatusNotificationID\", \"JobStatusID\", "
                     "\"NotificationSubject\", \"NotificationMessage\", \"NotificationSource\") "
                     "VALUES (1, 4, 'Done', 'Job done', 'JobRecipients_Caller')"));

  TADOConnection &first = Client();
  // Starts as a bare session and is logged in on the next line, since the workflow refuses
  // sessions without a login.
  auto second = NotLoggedIn();
  CheckLogin(*second, QStringLiteral("workflow_clerk"), QStringLiteral("Workflow#2026"));

  // The open transaction keeps the lock on the job after the check has returned. Without it the
  // lock would be released at once and the second session would have nothing to wait for.
  first.BeginTrans();
  first.Exec(QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"(100)"));
  // The second session's check waits for the first session's lock.
  ASSERT_EQ(PQsendQuery(second->Handle(), "SELECT \"Moves\" FROM \"Job_CheckStatusChange\"(100)"), 1);
  // Until it either waits for a lock or has finished (the cap only keeps a
  // fault from holding the test).
  const QString secondPid = QString::number(PQbackendPID(second->Handle()));
  // Ends when either the second session has an ungranted lock in pg_locks or its query is done.
  // Its result is not used: the check of PQisBusy below decides whether the session was really
  // waiting.
  QTest::qWaitFor(
      [&] {
        // PQisBusy reports only on input already taken in, so without this call it would go on
        // saying busy after the answer had arrived.
        PQconsumeInput(second->Handle());
        return !PQisBusy(second->Handle()) ||
               Scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = %1 AND NOT granted").arg(secondPid)) !=
                   QLatin1String("0");
      },
      60000);
  PQconsumeInput(second->Handle());
  // Still busy means that the second check is blocked. Had it finished here, it would have run
  // without regard to the first session.
  EXPECT_EQ(PQisBusy(second->Handle()), 1);
  // Releases the lock, so the second check can go on and read the committed status.
  first.CommitTrans();

  // Blocks until the second session's answer is there.
  PGresult *result = PQgetResult(second->Handle());
  ASSERT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << PQresultErrorMessage(result);
  // No moves: after the wait the job is already in status 4, which has no conditions here.
  EXPECT_EQ(QByteArray(PQgetvalue(result, 0, 0)), QByteArray("0"));
  PQclear(result);
  // libpq takes no new command on a connection until PQgetResult has returned null, so the
  // remaining results are drained and freed.
  while ((result = PQgetResult(second->Handle())))
    PQclear(result);

  EXPECT_EQ(Status(100), 4);
  // The row from the job's creation and a single move.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobStatusHistory\" WHERE \"JobID\" = 100")), QStringLiteral("2"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobNotification\" WHERE \"JobID\" = 100")), QStringLiteral("1"));
}

// One move from 1 to 4 must run the procedure for leaving 1, the procedure for entering 4, and
// queue the report tied to 4.
TEST_F(JobsTest, EnterAndExitProceduresRunAndReportsAreQueued) {
  AddJob(100, 1);
  AddCondition(1, 1, 1, QStringLiteral("JobSource_CallerName"), QStringLiteral("LIKE"), QStringLiteral("Call%"), 4, 1);
  // Each procedure stamps a different date, so the test can tell which one did not run. Report 9
  // belongs to the entered status.
  Sql(QStringLiteral("UPDATE \"LU_JobStatus\" SET \"ExitProc\" = 'JobStatusExit_StampAcceptedDate' WHERE \"JobStatusID\" = 1;"
                     "UPDATE \"LU_JobStatus\" SET \"EnterProc\" = 'JobStatusEnter_StampCompletedDate' WHERE \"JobStatusID\" = 4;"
                     "INSERT INTO \"LU_JobStatusReport\" (\"JobStatusReportID\", \"JobStatusID\", \"ReportID\") VALUES (1, 4, 9)"));
  Client().Exec(QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"(100)"));
  // Both dates are joined into one answer, so a single missing stamp turns it to "false".
  EXPECT_EQ(Scalar(QStringLiteral("SELECT (\"InternalAcceptedDate\" IS NOT NULL AND \"CompletedDate\" IS NOT NULL)::text "
                                  "FROM \"Job\" WHERE \"JobID\" = 100")),
            QStringLiteral("true"));
  // An empty FiledDate marks the report as queued and not yet filed.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ReportID\" FROM \"JobStatusReportRun\" WHERE \"JobID\" = 100 AND \"FiledDate\" IS NULL")),
            QStringLiteral("9"));
}

// ---------------------------------------------------------------- merge fields

struct MergeCase {
  const char *label;
  bool html;
  QString message;
  QString expected;
};

class JobNotificationMergeTest : public JobsTest, public ::testing::WithParamInterface<MergeCase> {};

// The caller's name holds markup, an ampersand and quotes, and the description holds a line break.
// The same job is used for both cases, so only the HTML setting and the message differ.
TEST_P(JobNotificationMergeTest, FillsTheFieldsEscapesHtmlAndKeepsTheSubjectOnOneLine) {
  AddJob(100, 3);
  Sql(QStringLiteral("UPDATE \"Job\" SET \"CallerName\" = '<b>Tom & ''Jerry''</b>', \"CallerEmailAddress\" = "
                     "'tom@example.com', \"JobDesc\" = E'Leak\\r\\nin roof' WHERE \"JobID\" = 100"));
  AddCondition(1, 3, 1, QStringLiteral("JobSource_CallerName"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 4, 3);
  // The subject carries a line break of its own besides the one that comes in with JobDesc, so
  // both the fixed text and the merged value are tested.
  Sql(QStringLiteral("INSERT INTO \"LU_JobStatusNotification\" (\"JobStatusNotificationID\", \"JobStatusID\", "
                     "\"NotificationSubject\", \"NotificationMessage\", \"NotificationSource\", \"HTMLMail\", "
                     "\"RecipientField\") VALUES (1, 4, E'Job {{JobID}}: {{JobDesc}}\\r\\nBcc: x@example.com', $1, "
                     "'JobRecipients_Caller', $2, 1)"),
      {Text(GetParam().message), Text(GetParam().html ? QStringLiteral("true") : QStringLiteral("false"))});

  Client().Exec(QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"(100)"));
  const auto queued = Rows(Client(), QStringLiteral("SELECT n.*, r.\"EmailAddress\" FROM \"JobNotification\" n "
                                                    "JOIN \"JobNotificationRecipient\" r USING (\"JobNotificationID\") "
                                                    "WHERE n.\"JobID\" = 100"));
  // The join gives a row for each recipient, so a second recipient or a second notification would
  // fail here, before queued[0] is read.
  ASSERT_EQ(queued.size(), 1);
  // Each CR LF pair has become one space, so "Bcc:" stays part of the subject's single line and
  // can not begin a mail header of its own.
  EXPECT_EQ(queued[0].value(QStringLiteral("NotificationSubject")), QStringLiteral("Job 100: Leak in roof Bcc: x@example.com"));
  EXPECT_EQ(queued[0].value(QStringLiteral("NotificationMessage")), GetParam().expected);
  EXPECT_EQ(queued[0].value(QStringLiteral("EmailAddress")), QStringLiteral("tom@example.com"));
  // The notification is filed under the status that was entered, 4, not under 3, which the job
  // left.
  EXPECT_EQ(queued[0].value(QStringLiteral("JobStatusID")), QStringLiteral("4"));
  EXPECT_EQ(queued[0].value(QStringLiteral("RecipientField")), QStringLiteral("1"));
  // Rows gives "<null>" for a null. An empty DateSent with a filled QueuedDate means waiting to be
  // sent.
  EXPECT_EQ(queued[0].value(QStringLiteral("DateSent")), QStringLiteral("<null>"));
  EXPECT_NE(queued[0].value(QStringLiteral("QueuedDate")), QStringLiteral("<null>"));
}

// Field names match in any case and with blanks inside the braces. An unknown field stays in the
// text as written. In HTML only the merged values are escaped, so the <p> of the message survives
// while the <b> in the name becomes &lt;b&gt;.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobNotificationMergeTest,
    ::testing::Values(
        MergeCase{"HtmlValuesAreEscaped", true, QStringLiteral("<p>{{callername}} at {{JobStatus}}</p>{{Unknown}}"),
                  QStringLiteral("<p>&lt;b&gt;Tom &amp; &#39;Jerry&#39;&lt;/b&gt; at Completed</p>{{Unknown}}")},
        MergeCase{"PlainTextKeepsValues", false, QStringLiteral("Caller {{ CallerName }} ({{CallerEmailAddress}})"),
                  QStringLiteral("Caller <b>Tom & 'Jerry'</b> (tom@example.com)")}),
    [](const auto &info) { return std::string(info.param.label); });

// A job moved alone gets its merge fields from its whole row; many moved at
// once get only those their texts name. Both must fill the same texts.
TEST_F(JobsTest, JobsMovedAloneOrManyAtOnceGetTheSameMergedTexts) {
  AddCondition(1, 3, 1, QStringLiteral("JobSource_CallerName"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 4, 3);
  // The message mixes a name in lower case, a date, a field without a value and an unknown field,
  // the places where two ways of filling could drift apart.
  Sql(QStringLiteral("INSERT INTO \"LU_JobStatusNotification\" (\"JobStatusNotificationID\", \"JobStatusID\", "
                     "\"NotificationSubject\", \"NotificationMessage\", \"NotificationSource\") VALUES (1, 4, "
                     "'Job {{JobID}} {{JobStatus}}', '{{callername}} on {{ReceivedDate}} for {{ClientName}}: "
                     "{{JobDesc}} {{Unknown}}', 'JobRecipients_Caller')"));
  // Inserts jobs 100 to 139 in one statement with a fixed received date, so the expected text
  // differs only in the job number.
  Sql(QStringLiteral("INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"CallerName\", \"CallerEmailAddress\", "
                     "\"JobDesc\", \"ReceivedDate\") SELECT g, 3, 'Caller ' || g, 'c@example.com', 'Leak ' || g, "
                     "'2026-02-03 04:05' FROM generate_series(100, 139) g"));

  TADOConnection &client = Client();
  client.Exec(QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"(100)"));
  // Job 100 went alone above; the other 39, from 101 to 139, go in one call.
  const auto moved = Rows(client, QStringLiteral("SELECT * FROM \"Job_MoveStatuses\"(ARRAY(SELECT generate_series(101, 139))::bigint[])"));
  EXPECT_EQ(moved[0].value(QStringLiteral("Moved")), QStringLiteral("39"));

  const auto texts = Rows(client, QStringLiteral("SELECT \"JobID\", \"NotificationSubject\", \"NotificationMessage\" "
                                                 "FROM \"JobNotification\" ORDER BY \"JobID\""));
  // One notification for each job. The loop then holds job 100 and the rest to the same pattern,
  // so any difference between the two ways shows.
  ASSERT_EQ(texts.size(), 40);
  for (const auto &row : texts) {
    const QString job = row.value(QStringLiteral("JobID"));
    EXPECT_EQ(row.value(QStringLiteral("NotificationSubject")), QStringLiteral("Job %1 Completed").arg(job));
    // The date is written day first, so 3 February gives 03/02/2026. No client is set on the jobs,
    // which leaves nothing between "for " and the colon. arg fills both places marked %1.
    EXPECT_EQ(row.value(QStringLiteral("NotificationMessage")),
              QStringLiteral("Caller %1 on 03/02/2026 04:05 for : Leak %1 {{Unknown}}").arg(job));
  }
}

// ---------------------------------------------------------------- bad input

struct BadInputCase {
  const char *label;
  QString sql;     // run by the logged-in client
  QString refusal; // part of the message
  QString unchanged; // a query whose answer must not change
};

// The statements come as plain inserts, row updates and row deletes. Several lean on the rows
// seeded in SetUp: status 1 is in use by job 100, status 3 has a condition, and job type 1 has a
// good template to keep. The first case shows that all missing parts are listed in one message,
// and that a single blank counts as missing like an empty text.
const BadInputCase kBadInput[] = {
    {"ConditionWithMissingParts",
     QStringLiteral("INSERT INTO \"LU_JobStatusCondition\" (\"JobStatusConditionID\", \"JobStatusID\", "
                    "\"ConditionTypeID\", \"ConditionSource\", \"ValueExpr\", \"Value\") VALUES (9, 1, 1, '', ' ', '')"),
     QStringLiteral("- Source can not be blank\r\n- Expression can not be blank\r\n- Value can not be blank\r\n"
                    "- Passed Status can not be blank\r\n- Failed Status can not be blank\r\n"),
     QStringLiteral("SELECT count(*) FROM \"LU_JobStatusCondition\"")},
    {"OperatorTypedAsSql",
     QStringLiteral("INSERT INTO \"LU_JobStatusCondition\" VALUES (9, 1, 1, 1, 'JobSource_FixedPrice', "
                    "'=0 OR 1=1', '1', NULL, 2, 1)"),
     QStringLiteral("The expression \"=0 OR 1=1\" is not one of <, <=, >, >=, <>, =, IS, IS NOT, LIKE, NOT LIKE."),
     QStringLiteral("SELECT count(*) FROM \"LU_JobStatusCondition\"")},
    {"ValueCarryingSql",
     QStringLiteral("INSERT INTO \"LU_JobStatusCondition\" VALUES (9, 1, 1, 1, 'JobSource_FixedPrice', '=', "
                    "'1; DROP TABLE \"Job\"', NULL, 2, 1)"),
     QStringLiteral("The value \"1; DROP TABLE \"Job\"\" is not a number value."),
     QStringLiteral("SELECT count(*) FROM \"LU_JobStatusCondition\"")},
    {"LikeValueEndingInABackslash",
     QStringLiteral("INSERT INTO \"LU_JobStatusCondition\" VALUES (9, 1, 1, 1, 'JobSource_InvoiceNo', 'LIKE', "
                    "'INV\\', NULL, 2, 1)"),
     QStringLiteral("The value \"INV\\\" ends with a backslash, which escapes the character after it; write two "
                    "backslashes to compare with a backslash itself."),
     QStringLiteral("SELECT count(*) FROM \"LU_JobStatusCondition\"")},
    {"NumberValueThatIsNotFinite",
     QStringLiteral("INSERT INTO \"LU_JobStatusCondition\" VALUES (9, 1, 1, 1, 'JobSource_FixedPrice', '>', "
                    "'NaN', NULL, 2, 1)"),
     QStringLiteral("The value \"NaN\" is not a number value."),
     QStringLiteral("SELECT count(*) FROM \"LU_JobStatusCondition\"")},
    {"UnregisteredConditionSource",
     QStringLiteral("INSERT INTO \"LU_JobStatusCondition\" VALUES (9, 1, 1, 1, 'sa_SessionUserID', '=', '1', NULL, 2, 1)"),
     QStringLiteral("\"sa_SessionUserID\" is not a registered condition source."),
     QStringLiteral("SELECT count(*) FROM \"LU_JobStatusCondition\"")},
    {"UnregisteredEnterProcedure",
     QStringLiteral("SELECT * FROM \"sa_Row_Update\"('LU_JobStatus', '{JobStatusID}', '{2}', '{EnterProc}', "
                                    "ARRAY['sa_ClientAccess_Apply']::text[], '{}', '{}', '{}')"),
     QStringLiteral("\"sa_ClientAccess_Apply\" is not a registered enter procedure."),
     QStringLiteral("SELECT coalesce(\"EnterProc\", '-') FROM \"LU_JobStatus\" WHERE \"JobStatusID\" = 2")},
    {"ExitProcedureRegisteredForEnterOnly",
     QStringLiteral("SELECT * FROM \"sa_Row_Update\"('LU_JobStatus', '{JobStatusID}', '{2}', '{ExitProc}', "
                                    "ARRAY['JobStatusEnter_StampIssuedDate']::text[], '{}', '{}', '{}')"),
     QStringLiteral("\"JobStatusEnter_StampIssuedDate\" is not a registered exit procedure."),
     QStringLiteral("SELECT coalesce(\"ExitProc\", '-') FROM \"LU_JobStatus\" WHERE \"JobStatusID\" = 2")},
    {"StatusDeletedWhileJobsUseIt", QStringLiteral("SELECT \"sa_Row_Delete\"('LU_JobStatus', '{JobStatusID}', '{1}')"),
     QStringLiteral("The job status \"New\" can not be deleted: 1 jobs have it."),
     QStringLiteral("SELECT count(*) FROM \"LU_JobStatus\"")},
    {"StatusWithConditionsDeleted", QStringLiteral("SELECT \"sa_Row_Delete\"('LU_JobStatus', '{JobStatusID}', '{3}')"),
     QStringLiteral("You cannot delete a job status that has conditions.\r\nPlease remove all conditions before deleting."),
     QStringLiteral("SELECT count(*) FROM \"LU_JobStatus\"")},
    {"StatusBothPaidAndInProgress",
     QStringLiteral("SELECT * FROM \"sa_Row_Update\"('LU_JobStatus', '{JobStatusID}', '{2}', '{Paid}', "
                                    "ARRAY['true']::text[], '{}', '{}', '{}')"),
     QStringLiteral("A job status can not be both Paid and In Progress."),
     QStringLiteral("SELECT count(*) FROM \"LU_JobStatus\" WHERE \"Paid\"")},
    {"NotificationWithoutRecipients",
     QStringLiteral("INSERT INTO \"LU_JobStatusNotification\" (\"JobStatusNotificationID\", \"JobStatusID\", "
                    "\"NotificationSubject\", \"NotificationMessage\", \"NotificationSource\") VALUES (9, 1, 'S', 'M', ' ')"),
     QStringLiteral("Source of Recipients must be entered for the current notification."),
     QStringLiteral("SELECT count(*) FROM \"LU_JobStatusNotification\"")},
    {"RegistryChangedByAClient",
     QStringLiteral("INSERT INTO \"JobWorkflowFunction\" (\"Kind\", \"ProcedureName\", \"SourceName\") "
                    "VALUES ('enter', 'sa_ClientAccess_Apply', 'Grants')"),
     QStringLiteral("\"JobWorkflowFunction\" is changed only by the program's own functions."),
     QStringLiteral("SELECT count(*) FROM \"JobWorkflowFunction\"")},
    {"TemplateWithUnclosedPlaceholder",
     QStringLiteral("SELECT * FROM \"sa_Row_Update\"('LU_JobType', '{JobTypeID}', '{1}', '{Template}', "
                                    "ARRAY['Floor <<Floor:s1']::text[], '{}', '{}', '{}')"),
     QStringLiteral("The template field \"<<Floor:s1\" is not closed with \">>\"."),
     QStringLiteral("SELECT \"Template\" FROM \"LU_JobType\" WHERE \"JobTypeID\" = 1")},
    {"TemplateWithThousandsInARange",
     QStringLiteral("SELECT * FROM \"sa_Row_Update\"('LU_JobType', '{JobTypeID}', '{1}', '{Template}', "
                                    "ARRAY['Area <<Area:r (1, 1,000)>>']::text[], '{}', '{}', '{}')"),
     QStringLiteral("The range of \"Area\" must be two whole numbers, as in (1, 10)."),
     QStringLiteral("SELECT \"Template\" FROM \"LU_JobType\" WHERE \"JobTypeID\" = 1")},
};

// Gives the cases the rows they try to break or delete.
class JobWorkflowBadInputTest : public JobsTest, public ::testing::WithParamInterface<BadInputCase> {
protected:
  // Exactly one job is put into status 1, because one refusal quotes the number: "1 jobs have it".
  // The template of job type 1 is valid, so the query in "unchanged" has a known good text to
  // compare.
  void SetUp() override {
    JobsTest::SetUp();
    AddJob(100, 1);
    AddCondition(1, 3, 1, QStringLiteral("JobSource_CallerName"), QStringLiteral("IS"), QStringLiteral("NULL"), 4, 3);
    Sql(QStringLiteral("INSERT INTO \"LU_JobType\" (\"JobTypeID\", \"JobTypeDesc\", \"Template\") "
                       "VALUES (1, 'Electrical', 'Floor <<2 Floor:s1>>')"));
  }
};

// The answer of c.unchanged is read before and after the attempt, so the test checks the stored
// data as well as the message.
TEST_P(JobWorkflowBadInputTest, IsRefusedClearlyAndNothingIsSaved) {
  const BadInputCase &c = GetParam();
  const QString before = Scalar(c.unchanged);
  TADOConnection &client = Client();
  // Inside the dialogs' transaction, as they post.
  client.BeginTrans();
  const QString refusal = Refusal(client, c.sql);
  // Commits rather than rolls back: a statement wrongly accepted would then be kept, and the
  // comparison below would show it.
  client.CommitTrans();
  EXPECT_TRUE(refusal.contains(c.refusal)) << refusal.toStdString();
  EXPECT_EQ(Scalar(c.unchanged), before);
  // to_regclass gives null for a table that does not exist, so this shows that the value
  // containing a DROP TABLE was never run.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT to_regclass('\"Job\"') IS NOT NULL")), QStringLiteral("t"));
}

INSTANTIATE_TEST_SUITE_P(Cases, JobWorkflowBadInputTest, ::testing::ValuesIn(kBadInput),
                         [](const auto &info) { return std::string(info.param.label); });

// Unlike a number, a text value may hold anything, so this condition is stored and has to be
// compared character by character. The caller's name differs, the condition fails, and its failed
// status 1 leaves the job in place.
TEST_F(JobsTest, ATextValueCarryingSqlIsComparedAsText) {
  AddJob(100, 1);
  AddCondition(1, 1, 1, QStringLiteral("JobSource_CallerName"), QStringLiteral("="),
               QStringLiteral("x'; DROP TABLE \"Job\"; --"), 2, 1);
  Client().Exec(QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"(100)"));
  EXPECT_EQ(Status(100), 1);
  // The table still exists and holds its one job.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")), QStringLiteral("1"));
}

// Covers the calls that only read as well as those that move jobs, since each has to make its own
// login check.
TEST_F(JobsTest, TheWorkflowRefusesASessionThatHasNotLoggedIn) {
  AddJob(100, 1);
  auto stranger = NotLoggedIn();
  for (const QString &sql : {QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"(100)"),
                             QStringLiteral("SELECT * FROM \"JobType_GetTemplateField_ByJobTypeID\"(1)"),
                             QStringLiteral("SELECT * FROM \"JobCondition_List\"()"),
                             QStringLiteral("SELECT * FROM \"LU_JobStatus_All\"()"),
                             QStringLiteral("CALL \"Job_UpdateStatuses\"()")}) {
    try {
      stranger->Exec(sql);
      // Reached only when the call did not throw. It records a failure without ending the loop, so
      // the remaining calls are still tried.
      ADD_FAILURE() << sql.toStdString();
    } catch (const EDatabaseError &e) {
      // The state must be the one for missing privilege; another error would mean that the call
      // got past the login check.
      EXPECT_EQ(e.SqlState(), QStringLiteral("42501")) << sql.toStdString();
    }
  }
  EXPECT_EQ(Status(100), 1);
}

// ---------------------------------------------------------------- periodic update and set-up

TEST_F(JobsTest, ThePeriodicUpdateMovesOnlyMonitoredJobsWhoseConditionsLeadOn) {
  // Jobs 100 to 104 start in status 3 and 105 to 109 in status 5.
  for (int id = 100; id < 110; ++id)
    AddJob(id, id < 105 ? 3 : 5);
  // Two of the completed jobs are in status 3 and one is in status 5, so the expected count of 2
  // fails if status 5 is looked at too.
  Sql(QStringLiteral("UPDATE \"Job\" SET \"CompletedDate\" = '2026-01-01' WHERE \"JobID\" IN (100, 102, 105)"));
  AddCondition(1, 3, 1, QStringLiteral("JobSource_CompletedDate"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 4, 3);
  // On Hold is not monitored: its job with a completion date waits.
  AddCondition(2, 5, 1, QStringLiteral("JobSource_CompletedDate"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 4, 5);

  // The periodic update runs on the owner's connection without a CheckLogin, whereas a client
  // session without a login is refused.
  TADOConnection owner;
  owner.SetConnectionString(ConnStr());
  owner.Open();
  const auto result = Rows(owner, QStringLiteral("CALL \"Job_UpdateStatuses\"()"));
  // Jobs 100 and 102. The other three in status 3 fail the condition, whose failed status is 3
  // itself.
  EXPECT_EQ(result[0].value(QStringLiteral("Moved")), QStringLiteral("2"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"JobID\"::text, ',' ORDER BY \"JobID\") FROM \"Job\" "
                                  "WHERE \"JobStatusID\" = 4")),
            QStringLiteral("100,102"));
}

// Several statuses with conditions and notifications: a job that moves
// twice in one run, one that stays, one led back to where it was, and one
// in a status that is not monitored. Every move, history row and
// notification the update makes is compared whole.
TEST_F(JobsTest, ThePeriodicUpdateMakesEachMoveWithItsHistoryAndNotifications) {
  // Only statuses 2 and 4 have notifications, so a move into 3 or 5 must queue nothing.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobStatusNotification" ("JobStatusNotificationID", "JobStatusID", "NotificationSubject",
  "NotificationMessage", "NotificationSource") VALUES
  (1, 2, 'Job {{JobID}} issued', 'Issued', 'JobRecipients_Caller'),
  (2, 4, 'Job {{JobID}} completed', 'Done', 'JobRecipients_Caller');
)SQL"));
  // The conditions lead from 1 to 2 when invoiced, from 2 to 4 when completed, from 3 to 4 when
  // completed or else to 5 when priced up, from 4 to 3 for the caller "Back", and from 5 to 4 when
  // completed. Each stays where it is when it fails.
  AddCondition(1, 1, 1, QStringLiteral("JobSource_InvoiceNo"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 2, 1);
  AddCondition(2, 2, 1, QStringLiteral("JobSource_CompletedDate"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 4, 2);
  AddCondition(3, 3, 1, QStringLiteral("JobSource_CompletedDate"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 4, 3);
  AddCondition(4, 3, 2, QStringLiteral("JobSource_PricedUp"), QStringLiteral("="), QStringLiteral("1"), 5, 3);
  AddCondition(5, 4, 1, QStringLiteral("JobSource_CallerName"), QStringLiteral("="), QStringLiteral("Back"), 3, 4);
  AddCondition(6, 5, 1, QStringLiteral("JobSource_CompletedDate"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 4, 5);
  for (const auto &[id, status] : {std::pair{100, 1}, {101, 1}, {102, 3}, {103, 3}, {104, 5}, {105, 4}, {106, 2}})
    AddJob(id, status);
  // Job 100 qualifies for two moves, 102 for the second condition of status 3, and 103 for the
  // first. Job 104 would qualify but is in status 5. Job 105 can go from 4 to 3 and back. Jobs 101
  // and 106 meet no condition.
  Sql(QStringLiteral(R"SQL(
UPDATE "Job" SET "CallerEmailAddress" = 'caller' || "JobID" || '@example.com';
UPDATE "Job" SET "InvoiceNo" = 'INV-100', "CompletedDate" = '2026-01-01' WHERE "JobID" = 100;
UPDATE "Job" SET "PricedUp" = true WHERE "JobID" = 102;
UPDATE "Job" SET "CompletedDate" = '2026-01-01' WHERE "JobID" IN (103, 104, 105);
UPDATE "Job" SET "CallerName" = 'Back' WHERE "JobID" = 105;
)SQL"));
  // Creating the jobs writes history as well. The highest key so far marks where the rows made by
  // the update begin.
  const QString historyBefore = Scalar(QStringLiteral("SELECT coalesce(max(\"JobStatusHistoryID\"), 0) FROM \"JobStatusHistory\""));

  TADOConnection owner;
  owner.SetConnectionString(ConnStr());
  owner.Open();
  const auto result = Rows(owner, QStringLiteral("CALL \"Job_UpdateStatuses\"()"));
  // Jobs 100, 102, 103 and 105 are checked. The three that no condition leads on are not counted.
  EXPECT_EQ(result[0].value(QStringLiteral("Checked")), QStringLiteral("4"));
  // Counts jobs, not single moves: the four jobs make six moves between them.
  EXPECT_EQ(result[0].value(QStringLiteral("Moved")), QStringLiteral("4"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"JobID\" || ':' || \"JobStatusID\", ',' ORDER BY \"JobID\") FROM \"Job\"")),
            QStringLiteral("100:4,101:1,102:5,103:4,104:5,105:4,106:2"));
  // Job 105 returns to status 4, where it began, and the row of that last move carries the note.
  // The other rows have none, so coalesce adds nothing to them.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"JobID\" || ':' || \"FromJobStatusID\" || '>' || \"JobStatusID\" || "
                                  "coalesce(' ' || \"Note\", ''), ',' ORDER BY \"JobID\", \"JobStatusHistoryID\") "
                                  "FROM \"JobStatusHistory\" WHERE \"JobStatusHistoryID\" > $1"),
                   {SqlParam::Text(historyBefore.toUtf8())}),
            QStringLiteral("100:1>2,100:2>4,102:3>5,103:3>4,105:4>3,"
                           "105:3>4 Status changes stopped: the conditions of \"Completed\" lead back to \"In Progress\"."));
  // Job 100 gets one for each status it enters. Job 105 gets one for coming back to 4. Job 102
  // moves to 5 and gets none.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"JobID\" || ':' || \"JobStatusID\" || ':' || \"NotificationSubject\", ',' "
                                  "ORDER BY \"JobID\", \"JobNotificationID\") FROM \"JobNotification\"")),
            QStringLiteral("100:2:Job 100 issued,100:4:Job 100 completed,103:4:Job 103 completed,105:4:Job 105 completed"));
}

// The jobs of a status a condition leads elsewhere, as the periodic update
// finds them: a condition on a column of the job is tested where the jobs
// are stored. Six jobs in progress; each row is one condition (leading on
// when it holds, or when it fails) and the jobs it must find.
struct MoverCase {
  const char *name;
  const char *source;
  const char *expr;
  const char *value;
  // Picks which result leads to another status; the opposite result leads back to status 3 and so
  // means stay.
  bool leadsOnWhenHeld;
  // The expected job numbers in rising order, joined by commas.
  const char *found;
};

// The "Failing" rows show what nulls do, since a comparison with null counts as failed. FixedPrice
// = 50 holds for job 100 alone, so 101 and 103 are found, and so are 102, 104 and 105, which have
// no price. NOT LIKE does not hold for a null either, so only job 103 is found for "CR-%".
const MoverCase kMoverCases[] = {
    {"DateBefore", "JobSource_CompletedDate", "<", "2026-02-01", true, "100,101"},
    {"DateIsNot", "JobSource_CompletedDate", "IS NOT", "NULL", true, "100,101,102"},
    {"DateIsFailing", "JobSource_CompletedDate", "IS", "NULL", false, "100,101,102"},
    {"NumberAtLeast", "JobSource_FixedPrice", ">=", "1000", true, "101,103"},
    {"NumberEqualFailing", "JobSource_FixedPrice", "=", "50", false, "101,102,103,104,105"},
    {"TextLike", "JobSource_InvoiceNo", "LIKE", "CR-%", true, "104"},
    {"TextNotLike", "JobSource_InvoiceNo", "NOT LIKE", "CR-%", true, "103"},
    {"TextIsNull", "JobSource_CallerName", "IS", "NULL", true, "105"},
    {"FlagEqual", "JobSource_PricedUp", "=", "1", true, "102,105"},
    {"FlagUnequalFailing", "JobSource_PricedUp", "<>", "1", false, "102,103,104,105"},
};

class JobStatusMoversTest : public JobsTest, public ::testing::WithParamInterface<MoverCase> {};

// Tests the search alone: JobStatus_JobsToMove only names the jobs, and no job is moved.
TEST_P(JobStatusMoversTest, AreTheJobsTheConditionLeadsElsewhere) {
  const MoverCase &c = GetParam();
  for (int id = 100; id <= 105; ++id)
    AddJob(id, 3);
  AddJob(106, 2); // another status, meeting every condition's "holds"
  // Jobs 100 and 101 get an explicit false for PricedUp while 103 and 104 are left without a
  // value, which is why the unequal case finds the latter two and not the former.
  Sql(QStringLiteral(R"SQL(
UPDATE "Job" SET "CompletedDate" = '2026-01-01', "FixedPrice" = 50, "PricedUp" = false WHERE "JobID" = 100;
UPDATE "Job" SET "CompletedDate" = '2026-01-31', "FixedPrice" = 1000, "PricedUp" = false WHERE "JobID" = 101;
UPDATE "Job" SET "CompletedDate" = '2026-03-01', "PricedUp" = true WHERE "JobID" = 102;
UPDATE "Job" SET "FixedPrice" = 2500.5, "InvoiceNo" = 'INV-7' WHERE "JobID" = 103;
UPDATE "Job" SET "InvoiceNo" = 'CR-1' WHERE "JobID" = 104;
UPDATE "Job" SET "CallerName" = NULL, "PricedUp" = true WHERE "JobID" = 105;
UPDATE "Job" SET "CompletedDate" = '2026-01-01', "FixedPrice" = 5000, "InvoiceNo" = 'CR-2', "CallerName" = NULL,
                 "PricedUp" = true WHERE "JobID" = 106;
)SQL"));
  // One of the two statuses is always 3, the condition's own, so exactly one result counts as
  // leading on.
  AddCondition(1, 3, 1, QString::fromUtf8(c.source), QString::fromUtf8(c.expr), QString::fromUtf8(c.value),
               c.leadsOnWhenHeld ? 4 : 3, c.leadsOnWhenHeld ? 3 : 4);
  // The column's name is the source's name without its first ten characters, "JobSource_". An
  // empty answer would mean that the source is called instead of being tested on the table, and
  // the case would not cover what it is for.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"JobCondition_JobColumn\"($1)"), {Text(QString::fromUtf8(c.source))}),
            QString::fromUtf8(c.source).mid(10));
  // DISTINCT and the sort make the list independent of the order in which the function returns the
  // jobs and of any repeats.
  const auto found = Rows(Client(), QStringLiteral("SELECT string_agg(m::text, ',' ORDER BY m) AS found "
                                                   "FROM (SELECT DISTINCT m FROM \"JobStatus_JobsToMove\"(3) m) x"));
  EXPECT_EQ(found[0].value(QStringLiteral("found")), QString::fromUtf8(c.found));
}

INSTANTIATE_TEST_SUITE_P(Cases, JobStatusMoversTest, ::testing::ValuesIn(kMoverCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Only a source that plainly reads a column of the job is tested on the
// table: any other (no set form, or one that reads more than the column)
// is called.
TEST_F(JobsTest, OnlyAPlainColumnSourceIsTestedOnTheTable) {
  // This source has the usual set form and returns CallerName, but only for jobs that are priced
  // up. Testing the bare column in its place would also match jobs that the function leaves out.
  Sql(QStringLiteral(R"SQL(
CREATE FUNCTION public."JobSource_PricedCaller"("JobIDs" bigint[]) RETURNS TABLE ("JobID" bigint, "Value" varchar)
LANGUAGE sql STABLE AS $$
  SELECT public."sa_RequireLogin"();
  SELECT t."JobID", t."CallerName" FROM public."Job" t JOIN unnest("JobIDs") AS x(id) ON t."JobID" = x.id WHERE t."PricedUp";
$$;
)SQL"));
  // "-" stands for null, that is, for a source that has to be called. The third name returns
  // recipients and is not a condition source.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(',', \"JobCondition_JobColumn\"('JobSource_CallerName'), "
                                  "coalesce(\"JobCondition_JobColumn\"('JobSource_PricedCaller'), '-'), "
                                  "coalesce(\"JobCondition_JobColumn\"('JobRecipients_Caller'), '-'))")),
            QStringLiteral("CallerName,-,-"));
}

TEST_F(JobsTest, OrderIsRenumberedAndConditionsAreCopiedToAnotherStatus) {
  // Multiplying by ten opens gaps, and 25 puts status 6 between status 2 at 20 and status 3 at 30.
  // Renumbering must close the gaps and keep that order.
  Sql(QStringLiteral("UPDATE \"LU_JobStatus\" SET \"OrderNo\" = \"OrderNo\" * 10; "
                     "UPDATE \"LU_JobStatus\" SET \"OrderNo\" = 25 WHERE \"JobStatusID\" = 6"));
  AddCondition(1, 3, 1, QStringLiteral("JobSource_CompletedDate"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 4, 3);
  TADOConnection &client = Client();
  client.BeginTrans();
  client.Exec(QStringLiteral("SELECT \"LU_JobStatus_UpdateOrder\"()"));
  // The named arguments keep the direction plain: status 5 receives copies of the conditions of
  // status 3.
  client.Exec(QStringLiteral("SELECT \"LU_JobStatusCondition_Copy\"(\"JobStatusID\" => 5, \"FromJobStatusID\" => 3)"));
  client.CommitTrans();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"JobStatusID\"::text || ':' || \"OrderNo\", ',' ORDER BY \"OrderNo\") "
                                  "FROM \"LU_JobStatus\"")),
            QStringLiteral("1:1,2:2,6:3,3:4,4:5,5:6"));
  // The original led to 4 when passed and back to its own status 3 when failed. In the copy 4 is
  // kept, but 3 has become 5, so a failed condition still means stay.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PassedStatusID\" || '/' || \"FailedStatusID\" FROM \"LU_JobStatusCondition\" "
                                  "WHERE \"JobStatusID\" = 5")),
            QStringLiteral("4/5"));
}

// ---------------------------------------------------------------- conditions that fail

// A condition stored before its value was checked on save: written with
// the guards off, as an older database may hold it.
void StoreUncheckedCondition(TADOConnection &owner, int id, int status, int order, const QString &source,
                             const QString &expr, const QString &value, int passed, int failed) {
  // SET LOCAL lasts until the transaction ends, so the transaction keeps the guards off for this
  // one insert only.
  owner.BeginTrans();
  // In this mode ordinary triggers do not fire, and neither do foreign key checks, so the caller
  // must pass statuses that exist. Changing the setting takes special rights, hence the owner's
  // connection.
  owner.Exec(QStringLiteral("SET LOCAL session_replication_role = replica"));
  owner.Exec(QStringLiteral("INSERT INTO \"LU_JobStatusCondition\" (\"JobStatusConditionID\", \"JobStatusID\", "
                            "\"ConditionOrder\", \"ConditionTypeID\", \"ConditionSource\", \"ValueExpr\", \"Value\", "
                            "\"PassedStatusID\", \"FailedStatusID\") VALUES ($1, $2, $3, 1, $4, $5, $6, $7, $8)"),
             {SqlParam::Text(QByteArray::number(id)), SqlParam::Text(QByteArray::number(status)),
              SqlParam::Text(QByteArray::number(order)), SqlParam::Text(source.toUtf8()),
              SqlParam::Text(expr.toUtf8()), SqlParam::Text(value.toUtf8()),
              SqlParam::Text(QByteArray::number(passed)), SqlParam::Text(QByteArray::number(failed))});
  owner.CommitTrans();
}

// One condition raises an error for job 101 in the middle of a run that also has jobs 100, 102 and
// 103 to move. The error must stay with that job and be written down, and must not undo or stop
// the others.
TEST_F(JobsTest, AConditionThatFailsIsRecordedAndTheOtherJobsStillMove) {
  AddJob(100, 1);
  AddJob(101, 3);
  AddJob(102, 3);
  AddJob(103, 4);
  // "INVx" matches the pattern up to its lone backslash and so meets the error. "ABC" differs at
  // the first letter and never gets that far.
  Sql(QStringLiteral("UPDATE \"Job\" SET \"InvoiceNo\" = 'INV-100' WHERE \"JobID\" = 100;"
                     "UPDATE \"Job\" SET \"InvoiceNo\" = 'INVx', \"CompletedDate\" = '2026-01-01' WHERE \"JobID\" = 101;"
                     "UPDATE \"Job\" SET \"InvoiceNo\" = 'ABC', \"CompletedDate\" = '2026-01-01' WHERE \"JobID\" IN (102, 103)"));
  TADOConnection owner;
  owner.SetConnectionString(ConnStr());
  owner.Open();
  AddCondition(1, 1, 1, QStringLiteral("JobSource_InvoiceNo"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 2, 1);
  // In Progress: the first condition fails for an invoice number that
  // reaches its lone backslash ("INVx"), and is merely false for others.
  StoreUncheckedCondition(owner, 2, 3, 1, QStringLiteral("JobSource_InvoiceNo"), QStringLiteral("LIKE"),
                          QStringLiteral("INV\\"), 6, 3);
  // Job 101 has a completion date and would meet this condition, yet it must not get here: the
  // error in the condition before it ends the check for that job.
  AddCondition(3, 3, 2, QStringLiteral("JobSource_CompletedDate"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 4, 3);
  AddCondition(4, 4, 1, QStringLiteral("JobSource_InvoiceNo"), QStringLiteral("="), QStringLiteral("ABC"), 6, 4);

  const auto result = Rows(owner, QStringLiteral("CALL \"Job_UpdateStatuses\"()"));
  // Job 100 goes to 2. Job 102 fails the pattern, goes on to 4 by its date and from there to 6.
  // Job 103 goes from 4 to 6.
  EXPECT_EQ(result[0].value(QStringLiteral("Moved")), QStringLiteral("3"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"JobID\" || ':' || \"JobStatusID\", ',' ORDER BY \"JobID\") FROM \"Job\"")),
            QStringLiteral("100:2,101:3,102:6,103:6"));
  // The row names the job, the status it was in, the condition that failed and PostgreSQL's own
  // message.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"JobID\" || ':' || \"JobStatusID\" || ':' || \"JobStatusConditionID\" "
                                  "|| ':' || \"Message\", ',') FROM \"JobStatusConditionError\"")),
            QStringLiteral("101:3:2:LIKE pattern must not end with escape character"));

  // The job form's check after a save: no error, the job stays, and the
  // failure it meets again is still one row.
  Sql(QStringLiteral("UPDATE \"JobStatusConditionError\" SET \"ErrorDate\" = '2000-01-01'"));
  // The same failure again, this time through a client's check of one job instead of the periodic
  // run.
  const auto checked = Rows(Client(), QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"(101)"));
  EXPECT_EQ(checked[0].value(QStringLiteral("Moves")), QStringLiteral("0"));
  EXPECT_EQ(Status(101), 3);
  // The date was set back to 2000 above, so "1:true" shows that the existing row was refreshed and
  // no second one added.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) || ':' || (max(\"ErrorDate\") > '2000-01-01') "
                                  "FROM \"JobStatusConditionError\" WHERE \"JobID\" = 101")),
            QStringLiteral("1:true"));
}

// In LIKE a backslash escapes the character after it. The C++ literals halve their backslashes, so
// the invoice number is C: with one backslash and the stored pattern is C: with two, which stand
// for one real backslash.
TEST_F(JobsTest, ALikeValueComparesWithABackslashWrittenTwice) {
  AddJob(100, 1);
  Sql(QStringLiteral("UPDATE \"Job\" SET \"InvoiceNo\" = 'C:\\' WHERE \"JobID\" = 100"));
  AddCondition(1, 1, 1, QStringLiteral("JobSource_InvoiceNo"), QStringLiteral("LIKE"), QStringLiteral("C:\\\\"), 2, 1);
  const auto moved = Rows(Client(), QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"(100)"));
  EXPECT_EQ(moved[0].value(QStringLiteral("Moves")), QStringLiteral("1"));
}

// ---------------------------------------------------------------- many jobs at once

// What the workflow left: each job's status, its history, its queued
// notifications and reports, and the dates its procedures stamped.
QString WorkflowOutcome(TADOConnection &c) {
  // Row keys are used for sorting but left out of the text: a rolled back run has already used up
  // sequence numbers, so the same work gets other keys the second time. Dates are reduced to set
  // or not set for the same reason. UserID is included, so both ways must also record the same
  // user.
  const char *const queries[] = {
      "SELECT string_agg(\"JobID\" || ':' || \"JobStatusID\" || ':' || (\"CompletedDate\" IS NOT NULL) || ':' || "
      "(\"InternalAcceptedDate\" IS NOT NULL), ',' ORDER BY \"JobID\") FROM \"Job\"",
      "SELECT string_agg(\"JobID\" || ':' || coalesce(\"FromJobStatusID\"::text, '-') || '>' || \"JobStatusID\" || ':' || "
      "coalesce(\"Note\", '') || ':' || coalesce(\"UserID\"::text, '-'), ',' "
      "ORDER BY \"JobID\", \"JobStatusHistoryID\") FROM \"JobStatusHistory\"",
      "SELECT string_agg(\"JobID\" || ':' || \"JobStatusID\" || ':' || \"NotificationSubject\", ',' "
      "ORDER BY \"JobID\", \"JobNotificationID\") FROM \"JobNotification\"",
      "SELECT string_agg(\"JobID\" || ':' || \"JobStatusID\" || ':' || \"ReportID\", ',' "
      "ORDER BY \"JobID\", \"JobStatusReportRunID\") FROM \"JobStatusReportRun\""};
  QStringList parts;
  // Each query returns a single value, and string_agg over no rows gives null.
  for (const char *q : queries)
    parts << QString::fromUtf8(c.Exec(QString::fromUtf8(q)).Value(0, 0));
  return parts.join(QLatin1Char('\n'));
}

TEST_F(JobsTest, MovingManyJobsAtOnceEndsAsMovingEachAlone) {
  // Eleven more statuses in a chain, each leading on to the next.
  Sql(QStringLiteral("INSERT INTO \"LU_JobStatus\" (\"JobStatusID\", \"OrderNo\", \"JobStatusDescription\", \"JobViewID\", "
                     "\"InProgress\") SELECT 10 + g, 10 + g, 'Step ' || g, 1, true FROM generate_series(1, 11) g"));
  // Statuses 11 to 20 each lead on by one while QuoteRequired is true, so a job that starts at 11
  // needs all ten moves to reach 21.
  for (int step = 1; step <= 10; ++step)
    AddCondition(100 + step, 10 + step, 1, QStringLiteral("JobSource_QuoteRequired"), QStringLiteral("="),
                 QStringLiteral("1"), 11 + step, 10 + step);
  // New: invoiced jobs are issued, "Loop" callers put on hold; On Hold
  // sends "Loop" callers back to New (a loop); Issued: attended jobs go in
  // progress, whose entry stamps the completion; In Progress: completed
  // jobs are completed before dear ones are put on hold; Completed: priced
  // jobs close; a condition leading nowhere is passed over.
  AddCondition(1, 1, 1, QStringLiteral("JobSource_InvoiceNo"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 2, 1);
  AddCondition(2, 1, 2, QStringLiteral("JobSource_CallerName"), QStringLiteral("LIKE"), QStringLiteral("Loop%"), 5, 1);
  AddCondition(3, 5, 1, QStringLiteral("JobSource_CallerName"), QStringLiteral("LIKE"), QStringLiteral("Loop%"), 1, 5);
  // Passed and failed are both status 2, its own, so this condition can never move a job, whatever
  // its result. The check has to go on to the next one.
  AddCondition(4, 2, 1, QStringLiteral("JobSource_FixedPrice"), QStringLiteral(">"), QStringLiteral("0"), 2, 2);
  AddCondition(5, 2, 2, QStringLiteral("JobSource_AttendedDate"), QStringLiteral("<"), QStringLiteral("today"), 3, 2);
  AddCondition(6, 3, 1, QStringLiteral("JobSource_CompletedDate"), QStringLiteral("IS NOT"), QStringLiteral("NULL"), 4, 3);
  AddCondition(7, 3, 2, QStringLiteral("JobSource_FixedPrice"), QStringLiteral(">="), QStringLiteral("1000"), 5, 3);
  AddCondition(8, 4, 1, QStringLiteral("JobSource_PricedUp"), QStringLiteral("="), QStringLiteral("1"), 6, 4);
  // Written the other way round: the failed status leads on. A caller whose name begins with
  // "Keep" fails NOT LIKE and is sent to 5, and the others stay in 4.
  AddCondition(9, 4, 2, QStringLiteral("JobSource_CallerName"), QStringLiteral("NOT LIKE"), QStringLiteral("Keep%"), 4, 5);
  // Entering status 3 stamps the completion date, which at once satisfies the first condition of
  // that status. A check that read the job's values only once at the start would leave such a job
  // in 3.
  Sql(QStringLiteral(
      "UPDATE \"LU_JobStatus\" SET \"ExitProc\" = 'JobStatusExit_StampAcceptedDate' WHERE \"JobStatusID\" = 1;"
      "UPDATE \"LU_JobStatus\" SET \"EnterProc\" = 'JobStatusEnter_StampCompletedDate' WHERE \"JobStatusID\" = 3;"
      "INSERT INTO \"LU_JobStatusNotification\" (\"JobStatusNotificationID\", \"JobStatusID\", \"NotificationSubject\", "
      "  \"NotificationMessage\", \"NotificationSource\") VALUES (1, 4, 'Job {{JobID}} done', 'Done', 'JobRecipients_Caller'),"
      "  (2, 5, 'Job {{JobID}} on hold', 'Held', 'JobRecipients_Caller');"
      "INSERT INTO \"LU_JobStatusReport\" (\"JobStatusReportID\", \"JobStatusID\", \"ReportID\") VALUES (1, 6, 9)"));
  // A job's starting status and the SQL assignments that set it up.
  struct JobRow {
    int id, status;
    const char *set;
  };
  // Job 100 runs from 1 through 2, 3 and 4 to 6. Job 102 loops between 1 and 5. Job 104 takes ten
  // steps from 11 to 21, and 109 takes six from 15. Job 105 reaches 4 by way of 3, 107 goes
  // through 4 to 5, 103 and 106 go straight to 5, and 110 goes to 2 because the invoice condition
  // comes before the "Loop" one. Jobs 101, 108 and 111 do not move.
  const JobRow jobs[] = {
      {100, 1, "\"InvoiceNo\" = 'I1', \"AttendedDate\" = '2026-01-01', \"PricedUp\" = true"},
      {101, 1, "\"CallerName\" = 'Nobody'"},
      {102, 1, "\"CallerName\" = 'Loop A'"},
      {103, 3, "\"FixedPrice\" = 5000"},
      {104, 11, "\"QuoteRequired\" = true"},
      {105, 2, "\"AttendedDate\" = '2026-02-01'"},
      {106, 4, "\"PricedUp\" = false, \"CallerName\" = 'Keep me'"},
      {107, 3, "\"CompletedDate\" = '2026-01-01', \"FixedPrice\" = 5000, \"CallerName\" = 'Keep'"},
      {108, 2, "\"AttendedDate\" = 'tomorrow', \"FixedPrice\" = 1"},
      {109, 15, "\"QuoteRequired\" = true"},
      {110, 1, "\"InvoiceNo\" = 'I2', \"CallerName\" = 'Loop B', \"CallerEmailAddress\" = 'b@example.com'"},
      {111, 6, "\"PricedUp\" = true"},
  };
  QList<qint64> ids;
  for (const JobRow &j : jobs) {
    AddJob(j.id, j.status);
    // The assignments are the constants above, never outside input.
    Sql(QStringLiteral("UPDATE \"Job\" SET %1 WHERE \"JobID\" = $1").arg(QLatin1String(j.set)), {Int(j.id)});
    ids << j.id;
  }
  // Gives the callers an address for their notifications. Job 110 already has one and keeps it.
  Sql(QStringLiteral("UPDATE \"Job\" SET \"CallerEmailAddress\" = 'caller@example.com' WHERE \"CallerEmailAddress\" IS NULL"));

  TADOConnection &client = Client();
  // Each job alone, as the job form moves it, undone afterwards.
  client.BeginTrans();
  for (const qint64 id : ids)
    client.Exec(QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"($1)"), {Int(id)});
  // Read over the same connection before the rollback, since no other session can see these
  // uncommitted changes.
  const QString alone = WorkflowOutcome(client);
  // Puts the jobs back to their starting state, so the second way begins from the same data.
  client.RollbackTrans();
  // Guards the comparison below. If the single checks had changed nothing, or the rollback had
  // undone nothing, the two outcomes could agree without proving anything.
  ASSERT_NE(alone, WorkflowOutcome(client));

  // The same twelve jobs as in ids, passed as one array.
  const auto moved = Rows(client, QStringLiteral("SELECT * FROM \"Job_MoveStatuses\"($1::bigint[])"),
                          {Text(QStringLiteral("{100,101,102,103,104,105,106,107,108,109,110,111}"))});
  // Twelve jobs less the three that stay: 101, 108 and 111.
  EXPECT_EQ(moved[0].value(QStringLiteral("Moved")), QStringLiteral("9"));
  // Statuses, history with notes and users, notifications, reports and stamped dates must all
  // match the outcome of the single checks.
  EXPECT_EQ(WorkflowOutcome(client), alone);
  // The chain stopped after ten moves and the loop where it closed.
  EXPECT_TRUE(alone.contains(QStringLiteral("104:20>21:Status changes stopped after 10 moves in one check.")))
      << alone.toStdString();
  // Job 102 went from 1 to 5 and back, and the note stands on the move that closed the loop.
  EXPECT_TRUE(alone.contains(QStringLiteral("102:5>1:Status changes stopped: the conditions of \"New\" lead back to "
                                            "\"On Hold\".")))
      << alone.toStdString();
}

} // namespace
