/*
 * Seeds a job workflow into the login fixture's database and gives tests the means to add jobs and
 * conditions, open connections and read results back. The inserts and Status go through the
 * fixture's own Sql and Scalar, while Rows and Refusal run on the connection the test passes in,
 * so one statement can be tried as different users. Client and Staff make their user and
 * connection on first use and keep them for later calls. SetUp has to run first, as jobs and
 * conditions name the statuses it inserts.
 */
#include "JobsFixture.h"

#include "Exceptions.h"

namespace {
const QString kPassword = QStringLiteral("Workflow#2026");
}

void JobsTest::SetUp() {
  LoginFixture::SetUp();
  // Level 2 may exist already, so its insert tolerates a conflict; the view and status inserts do
  // not.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "InProgress",
                            "MonitorForUpdate") VALUES
  (1, 1, 'New', 1, true, true), (2, 2, 'Issued', 1, true, true), (3, 3, 'In Progress', 1, true, true),
  (4, 4, 'Completed', 1, false, true), (5, 5, 'On Hold', 1, true, false), (6, 6, 'Closed', 1, false, false);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
)SQL"));
}

void JobsTest::AddJob(int jobId, int statusId) {
  Sql(QStringLiteral("INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"CallerName\") VALUES ($1, $2, 'Caller')"),
      {Int(jobId), Int(statusId)});
}

void JobsTest::AddCondition(int id, int statusId, int order, const QString &source, const QString &expr,
                            const QString &value, int passed, int failed) {
  Sql(QStringLiteral(
          "INSERT INTO \"LU_JobStatusCondition\" (\"JobStatusConditionID\", \"JobStatusID\", \"ConditionOrder\", "
          "\"ConditionTypeID\", \"ConditionSource\", \"ValueExpr\", \"Value\", \"PassedStatusID\", "
          "\"FailedStatusID\") VALUES ($1, $2, $3, 1, $4, $5, $6, $7, $8)"),
      {Int(id), Int(statusId), Int(order), Text(source), Text(expr), Text(value), Int(passed), Int(failed)});
}

TADOConnection &JobsTest::Client() {
  if (!m_client) {
    // The workflow's set-up is an administrator's to change.
    AddUser({.name = QStringLiteral("workflow_clerk"), .password = kPassword, .securityLevel = 1});
    m_client = NotLoggedIn();
    // A refused login is recorded as a failure but does not stop the test: the connection is still
    // returned.
    EXPECT_EQ(CheckLogin(*m_client, QStringLiteral("workflow_clerk"), kPassword).value(QStringLiteral("Success")),
              QStringLiteral("1"));
  }
  return *m_client;
}

TADOConnection &JobsTest::Staff(const QStringList &denied) {
  // The denials are inserted on every call, also when the connection exists already, so they add
  // up within a test. An action name the table lacks selects no row and denies nothing, without an
  // error.
  for (const QString &right : denied)
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = 'TJobDetailsFrm' AND a.\"ActionName\" = $1"),
        {Text(right)});
  if (!m_staff) {
    AddUser({.name = QStringLiteral("job_staff"), .password = kPassword, .securityLevel = 2});
    m_staff = NotLoggedIn();
    EXPECT_EQ(CheckLogin(*m_staff, QStringLiteral("job_staff"), kPassword).value(QStringLiteral("Success")),
              QStringLiteral("1"));
  }
  return *m_staff;
}

std::unique_ptr<TADOConnection> JobsTest::NotLoggedIn() const {
  auto c = std::make_unique<TADOConnection>();
  c->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
  c->Open();
  return c;
}

// Columns are keyed by name, so of two columns with the same name only the last one's value
// remains; give them aliases.
QList<QHash<QString, QString>> JobsTest::Rows(TADOConnection &c, const QString &sql, const SqlParams &params) {
  const PgResult r = c.Exec(sql, params);
  QList<QHash<QString, QString>> rows;
  for (int i = 0; i < r.Rows(); ++i) {
    QHash<QString, QString> row;
    for (int j = 0; j < r.Columns(); ++j)
      row.insert(QString::fromUtf8(PQfname(r.get(), j)),
                 r.IsNull(i, j) ? QStringLiteral("<null>") : QString::fromUtf8(r.Value(i, j)));
    rows.append(row);
  }
  return rows;
}

// A statement that is not refused has run with its effects. Exceptions other than EDatabaseError
// pass through to the test.
QString JobsTest::Refusal(TADOConnection &c, const QString &sql, const SqlParams &params) {
  try {
    c.Exec(sql, params);
    return {};
  } catch (const EDatabaseError &e) {
    return e.Message();
  }
}

int JobsTest::Status(int jobId) const {
  return Scalar(QStringLiteral("SELECT \"JobStatusID\" FROM \"Job\" WHERE \"JobID\" = $1"), {Int(jobId)}).toInt();
}
