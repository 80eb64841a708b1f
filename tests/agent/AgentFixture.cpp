/*
 * Prepares the database and mail receiver that server agent tests run against, and reads back what
 * an agent did. SetUp lays the ground the other helpers build on: the report procedure, the mail
 * settings, company 1 and the scheduler with its contact. A test then chains the returned keys,
 * contacts and a report into a schedule, and starts an agent on its own connection. Results come
 * back through the ServerJob queries, the receiver and the log, which agents and the test share
 * under one mutex.
 */
#include "AgentFixture.h"

#include "Connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A null argument drops its part of the label, because joining text with null gives null and
// coalesce turns that into an empty string. Count 2 with Since 2026-03-01 and UserID 7 gives "Row
// 1 since 2026-03-01 for user 7" and the same for row 2; all null gives the single "Row 1".
const char *const kTestProcs = R"SQL(
CREATE OR REPLACE FUNCTION "Test_AgentRows"("Count" integer, "Since" timestamp, "UserID" bigint)
RETURNS TABLE ("RowNo" integer, "Label" text) LANGUAGE sql STABLE AS $$
  SELECT "sa_RequireLogin"();
  SELECT g, 'Row ' || g || coalesce(' since ' || to_char("Test_AgentRows"."Since", 'YYYY-MM-DD'), '')
            || coalesce(' for user ' || "Test_AgentRows"."UserID", '')
  FROM generate_series(1, coalesce("Test_AgentRows"."Count", 1)) g
$$;
INSERT INTO "sa_ReportSource" ("ProcName") VALUES ('Test_AgentRows');
)SQL";

// The detail band reads the data set "Rows", the name AddReport stores as RPDSName, and its field
// is the Label column of Test_AgentRows. Renaming either means changing both places.
QByteArray Layout() {
  const QJsonObject field{{QStringLiteral("type"), QStringLiteral("field")}, {QStringLiteral("field"), QStringLiteral("Label")},
                          {QStringLiteral("x"), 0}, {QStringLiteral("y"), 0}, {QStringLiteral("w"), 120}, {QStringLiteral("h"), 6}};
  const QJsonObject title{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), QStringLiteral("{title}")},
                          {QStringLiteral("x"), 0}, {QStringLiteral("y"), 0}, {QStringLiteral("w"), 120}, {QStringLiteral("h"), 8}};
  const QJsonObject layout{
      {QStringLiteral("title"), QStringLiteral("Agent report")},
      {QStringLiteral("bands"),
       QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("title")}, {QStringLiteral("height"), 10},
                              {QStringLiteral("elements"), QJsonArray{title}}},
                  QJsonObject{{QStringLiteral("type"), QStringLiteral("detail")}, {QStringLiteral("height"), 6},
                              {QStringLiteral("data"), QStringLiteral("Rows")},
                              {QStringLiteral("elements"), QJsonArray{field}}}}}};
  return QJsonDocument(layout).toJson(QJsonDocument::Compact);
}

} // namespace

void AgentTest::SetUp() {
  LoginFixture::SetUp();
  Sql(QString::fromUtf8(kTestProcs));
  // Must exist before the update below, which stores the port it listens on.
  receiver = std::make_unique<TTestSmtpReceiver>();
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"SMTPServer\" = '127.0.0.1', \"SMTPPort\" = $1, "
                     "\"SMTPEmailAddress\" = 'tavimor@example.com'"),
      {Int(receiver->Port())});
  // AddContacts files its contacts under company 1, so this row comes first.
  Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (1, 'Example Ltd')"));
  schedulerContactID = AddContacts({{QStringLiteral("Sam Scheduler"), QString()}}).value(0);
  schedulerUserID = AddUser({.name = QStringLiteral("scheduler"), .password = QStringLiteral("Sched#2026")});
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = $1 WHERE \"UserID\" = $2"),
      {Int(schedulerContactID), Int(int(schedulerUserID))});
}

QString AgentTest::AgentConnStr() const { return TestServer::AgentConnectionString(DatabaseName()); }

void AgentTest::TearDown() {
  receiver.reset();
  LoginFixture::TearDown();
}

std::unique_ptr<TServerAgent> AgentTest::Agent(const QString &name) {
  auto agent = std::make_unique<TServerAgent>(AgentConnStr(), name);
  // Set before Connect so that lines logged while connecting are kept. The callback holds this
  // fixture's pointer, so an agent must not outlive the test; the name prefix tells several
  // agents' lines apart.
  agent->Log = [this, name](const QString &line) {
    QMutexLocker lock(&m_logMutex);
    m_log << name + QStringLiteral(": ") + line;
  };
  agent->Connect();
  return agent;
}

QStringList AgentTest::Log() const {
  QMutexLocker lock(&m_logMutex);
  return m_log;
}

// The first word becomes the first name and the rest the last name: "Ann Mary Lee" gives "Ann" and
// "Mary Lee". A null address is stored as NULL, unlike an empty one. Keys are the highest so far
// plus one, starting at 1.
QList<int> AgentTest::AddContacts(const QList<QPair<QString, QString>> &contacts) {
  QList<int> ids;
  for (const auto &c : contacts) {
    const int id = Scalar(QStringLiteral("SELECT coalesce(max(\"CompanyContactID\"), 0) + 1 FROM \"CompanyContact\"")).toInt();
    Sql(QStringLiteral("INSERT INTO \"CompanyContact\" (\"CompanyContactID\", \"CompanyID\", \"FirstName\", \"LastName\", "
                       "\"EmailAddress\") VALUES ($1, 1, $2, $3, $4)"),
        {Int(id), Text(c.first.section(QLatin1Char(' '), 0, 0)), Text(c.first.section(QLatin1Char(' '), 1)),
         c.second.isNull() ? SqlParam::Null() : Text(c.second)});
    ids << id;
  }
  return ids;
}

int AgentTest::AddReport(const QString &name, const QString &procName) {
  const int id = Scalar(QStringLiteral("INSERT INTO \"sa_Report\" (\"ReportName\", \"Report\") VALUES ($1, $2) "
                                       "RETURNING \"ReportID\""),
                        {Text(name), SqlParam::Binary(Layout(), 17)})
                     .toInt();
  Sql(QStringLiteral("INSERT INTO \"sa_ReportProc\" (\"ReportID\", \"ProcName\", \"RPDSName\") VALUES ($1, $2, 'Rows')"),
      {Int(id), Text(procName)});
  return id;
}

int AgentTest::AddSchedule(int reportId, const QList<int> &contacts, const QString &paramStr,
                           const QVariant &emailTemplateId) {
  const int task = Scalar(QStringLiteral("SELECT coalesce(max(\"TaskScheduleID\"), 0) + 1 FROM \"TaskSchedule\"")).toInt();
  Sql(QStringLiteral("INSERT INTO \"TaskSchedule\" (\"TaskScheduleID\", \"Freq\", \"StartDate\", \"Recur\") "
                     "VALUES ($1, 0, current_date, 1)"),
      {Int(task)});
  const int id = Scalar(QStringLiteral("INSERT INTO \"sa_ReportSchedule\" (\"ReportID\", \"TaskScheduleID\", \"ParamStr\", "
                                       "\"EmailTemplateID\", \"CreatedBy\") VALUES ($1, $2, $3, $4, $5) "
                                       "RETURNING \"ReportScheduleID\""),
                        {Int(reportId), Int(task), Text(paramStr),
                         emailTemplateId.isValid() ? Int(emailTemplateId.toInt()) : SqlParam::Null(),
                         Int(schedulerContactID)})
                     .toInt();
  int order = 0;
  // Recipients keep the list's order: contacts 5 and 3 get SortOrder 1 and 2.
  for (int contact : contacts)
    Sql(QStringLiteral("INSERT INTO \"sa_ReportScheduleRecipient\" (\"ReportScheduleID\", \"CompanyContactID\", "
                       "\"SortOrder\") VALUES ($1, $2, $3)"),
        {Int(id), Int(contact), Int(++order)});
  return id;
}

int AgentTest::AddNotification(const QString &subject, const QStringList &addresses, int recipientField) {
  const int id = Scalar(QStringLiteral("SELECT coalesce(max(\"JobNotificationID\"), 0) + 1 FROM \"JobNotification\"")).toInt();
  // The casts give $1 one type, since it serves both as a number and inside text.
  Sql(QStringLiteral("INSERT INTO \"JobNotification\" (\"JobNotificationID\", \"NotificationSubject\", "
                     "\"NotificationMessage\", \"RecipientField\", \"QueuedDate\") "
                     "VALUES ($1::integer, $2, 'Message ' || $1::integer, $3, localtimestamp)"),
      {Int(id), Text(subject), Int(recipientField)});
  int n = 0;
  // Recipient keys are the notification's key times 100 plus the position: the second address of
  // notification 3 gets 302. They stay distinct up to 100 addresses each; a 101st would take 401,
  // the first key of notification 4.
  for (const QString &address : addresses)
    Sql(QStringLiteral("INSERT INTO \"JobNotificationRecipient\" (\"JobNotificationRecipientID\", \"JobNotificationID\", "
                       "\"ContactName\", \"EmailAddress\") VALUES ($1::integer * 100 + $2::integer, $1::integer, 'Contact ' || $2::integer, $3)"),
        {Int(id), Int(++n), Text(address)});
  return id;
}

QHash<QString, QString> AgentTest::JobRow(int serverJobId) const {
  // A connection of its own sees only what the agent has committed.
  auto c = Connect();
  return Row(*c, QStringLiteral("SELECT * FROM \"ServerJob\" WHERE \"ServerJobID\" = $1"), {Int(serverJobId)});
}

int AgentTest::ReportScheduleJob(int reportScheduleId) const {
  // Nothing orders the rows, so the answer is definite only while the schedule has a single job.
  return Scalar(QStringLiteral("SELECT \"ServerJobID\" FROM \"ServerJob\" WHERE \"ReportScheduleID\" = $1"),
                {Int(reportScheduleId)})
      .toInt();
}
