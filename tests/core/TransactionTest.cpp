/*
 * Checks what remains of edits made in a transaction on conn when a statement fails, the commit
 * fails or the work is rolled back. Rows are added through a dataset that has to be opened before
 * addJob can fill it, and the table is then counted. The expected counts build on three jobs
 * present at the start.
 */
#include "DataAccessFixture.h"
#include "Exceptions.h"

namespace {

class TransactionTest : public DataAccessTest {
protected:
  void addJob(TADOStoredProc &job, int id, const QString &description) {
    job.Append();
    job.FieldByName(u"JobID").SetValue(id);
    job.FieldByName(u"Description").SetValue(description);
    job.Post();
  }
  void openEmpty(TADOStoredProc &job) {
    job.SetConnection(&conn);
    job.SetProcedureName(QStringLiteral("Job_Details_ByJobID"));
    job.Parameters().ParamByName(u"@JobID").SetValue(0);
    job.Open();
  }
  // Has to read outside the transaction on conn, or uncommitted rows would be counted too.
  QString jobCount() { return Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")); }
};

TEST_F(TransactionTest, AFailedStatementLeavesTheEarlierWorkOfTheEditIntact) {
  TADOStoredProc job;
  openEmpty(job);
  conn.BeginTrans();
  addJob(job, 10, QStringLiteral("kept"));
  job.Append();
  job.FieldByName(u"JobID").SetValue(1); // a key that is taken
  EXPECT_THROW(job.Post(), EDatabaseError);
  // Drops the refused row, so that the next addJob starts a new one.
  job.Cancel();
  // PostgreSQL refuses all further statements in a transaction after an error unless it goes back
  // to a savepoint, so job 11 can only be added if this failure was undone alone.
  EXPECT_THROW(conn.Execute(QStringLiteral("UPDATE \"Job\" SET \"Cost\" = 'abc'")), EDatabaseError);
  addJob(job, 11, QStringLiteral("also kept"));
  EXPECT_EQ(jobCount(), QStringLiteral("3")); // nothing visible before the commit
  conn.CommitTrans();
  EXPECT_EQ(jobCount(), QStringLiteral("5"));
}

TEST_F(TransactionTest, ACommitThatTheServerAnswersWithRollbackIsAFailure) {
  TADOStoredProc job;
  openEmpty(job);
  conn.BeginTrans();
  addJob(job, 12, QStringLiteral("lost"));
  // A statement sent past the savepoints dooms the transaction.
  PgResult(PQexec(conn.Handle(), "SELECT 1/0"));
  // PostgreSQL answers COMMIT in a failed transaction with a ROLLBACK tag and no error, so success
  // of the command alone proves nothing.
  EXPECT_THROW(conn.CommitTrans(), EDatabaseError);
  EXPECT_FALSE(conn.InTransaction());
  EXPECT_EQ(jobCount(), QStringLiteral("3"));
  // The connection is usable again afterwards.
  conn.BeginTrans();
  addJob(job, 13, QStringLiteral("saved"));
  conn.CommitTrans();
  EXPECT_EQ(jobCount(), QStringLiteral("4"));
}

TEST_F(TransactionTest, RollbackDiscardsEverythingSinceBegin) {
  TADOStoredProc job;
  openEmpty(job);
  conn.BeginTrans();
  addJob(job, 14, QStringLiteral("gone"));
  TADOStoredProc close;
  close.SetConnection(&conn);
  close.SetProcedureName(QStringLiteral("Job_Close"));
  close.Parameters().ParamByName(u"@JobID").SetValue(1);
  close.Parameters().ParamByName(u"@Note").SetValue(QStringLiteral("rolled back"));
  close.ExecProc();
  conn.RollbackTrans();
  EXPECT_EQ(jobCount(), QStringLiteral("3"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Notes\" FROM \"Job\" WHERE \"JobID\" = 1")), QStringLiteral("first"));
  EXPECT_THROW(conn.CommitTrans(), EDatabaseError);
  // The first BeginTrans succeeds and the nested one throws, which leaves a transaction open for
  // the last rollback to end.
  EXPECT_THROW(conn.BeginTrans(); conn.BeginTrans(), EDatabaseError);
  conn.RollbackTrans();
}

} // namespace
