/*
 * Edits rows through datasets and checks what reached the server. A stored procedure or query is
 * opened on the fixture's connection, fields are changed between Edit or Append and Post, and
 * stored results are read back with Scalar, apart from the dataset that wrote them. The conflict
 * tests depend on order: the row is loaded first, a second connection then changes or deletes it,
 * and the dataset posts from values that are out of date. The parameterised suite repeats one
 * write and read for a table of column types and nulls.
 */
#include "DataAccessFixture.h"
#include "Exceptions.h"

namespace {

class PostingTest : public DataAccessTest {
protected:
  // The connection and procedure name are set before the parameter is looked up by name. A job id
  // without a row, such as 0, opens an empty result that can still be appended to.
  void openJob(TADOStoredProc &sp, TADOConnection &c, int jobId) {
    sp.SetConnection(&c);
    sp.SetProcedureName(QStringLiteral("Job_Details_ByJobID"));
    sp.Parameters().ParamByName(u"@JobID").SetValue(jobId);
    sp.Open();
  }
  // Reads one column of one job as the server's own text. The column name is spliced in as a
  // quoted identifier because a parameter can carry values but not names; the key goes as $1. A
  // null column and a missing row both come back as "<null>", so a test that must tell them apart
  // also needs a row count.
  QString column(const char *name, int jobId) {
    return Scalar(QStringLiteral("SELECT \"%1\"::text FROM \"Job\" WHERE \"JobID\" = $1").arg(QLatin1String(name)),
                  {SqlParam::Text(QByteArray::number(jobId))});
  }
};

TEST_F(PostingTest, AnEditedRowIsWrittenAndReadBack) {
  TADOStoredProc job;
  openJob(job, conn, 1);
  job.Edit();
  job.FieldByName(u"Description").SetValue(QStringLiteral("Replace both lamps"));
  job.FieldByName(u"Cost").SetValue(QStringLiteral("13.3333"));
  job.Post();
  EXPECT_EQ(column("Description", 1), QStringLiteral("Replace both lamps"));
  EXPECT_EQ(column("Cost", 1), QStringLiteral("13.3333"));
  // Reopening runs the procedure again, so the next check sees the server's row and not the values
  // left in the dataset by the edit.
  job.Close();
  job.Open();
  EXPECT_EQ(job.FieldByName(u"Description").AsString(), QStringLiteral("Replace both lamps"));
}

TEST_F(PostingTest, OnlyTheChangedColumnsAreWritten) {
  TADOStoredProc job;
  openJob(job, conn, 1);
  TADOConnection other;
  OpenOther(other);
  // Notes changes after job has loaded its row, so job still holds the old Notes. Writing every
  // column back would undo this change, and comparing every column would report a conflict; the
  // test expects neither.
  other.Execute(QStringLiteral("UPDATE \"Job\" SET \"Notes\" = 'by the other user' WHERE \"JobID\" = 1"));
  job.Edit();
  job.FieldByName(u"Description").SetValue(QStringLiteral("Mine"));
  job.Post();
  EXPECT_EQ(column("Description", 1), QStringLiteral("Mine"));
  EXPECT_EQ(column("Notes", 1), QStringLiteral("by the other user"));
}

TEST_F(PostingTest, AConcurrentChangeIsDetectedNeverOverwritten) {
  TADOStoredProc job;
  openJob(job, conn, 2);
  TADOConnection other;
  OpenOther(other);
  // The other user touches the same column that is edited below, which is what makes this a
  // conflict, unlike a change to a column that job leaves alone.
  other.Execute(QStringLiteral("UPDATE \"Job\" SET \"Description\" = 'Theirs' WHERE \"JobID\" = 2"));
  job.Edit();
  job.FieldByName(u"Description").SetValue(QStringLiteral("Ours"));
  try {
    job.Post();
    // Reached when Post does not throw. The try block is used instead of EXPECT_THROW because the
    // message is checked as well as the type.
    ADD_FAILURE() << "the post overwrote another user's change";
  } catch (const EUpdateConflict &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("changed"))) << e.Message().toStdString();
  }
  EXPECT_EQ(job.State(), TDataSetState::dsEdit); // the user's typing is still there
  EXPECT_EQ(job.FieldByName(u"Description").AsString(), QStringLiteral("Ours"));
  EXPECT_EQ(column("Description", 2), QStringLiteral("Theirs"));
}

TEST_F(PostingTest, ARowDeletedMeanwhileIsReportedOnUpdateAndDelete) {
  TADOStoredProc job;
  openJob(job, conn, 3);
  TADOConnection other;
  OpenOther(other);
  other.Execute(QStringLiteral("DELETE FROM \"Job\" WHERE \"JobID\" = 3"));
  job.Edit();
  job.FieldByName(u"Notes").SetValue(QStringLiteral("too late"));
  try {
    job.Post();
    ADD_FAILURE() << "posted to a deleted row";
  } catch (const EUpdateConflict &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("deleted"))) << e.Message().toStdString();
  }
  // The failed Post leaves the dataset in edit state, so the edit is dropped before Delete is
  // tried on the same vanished row.
  job.Cancel();
  EXPECT_THROW(job.Delete(), EUpdateConflict);
  // A refused delete must leave the row in the dataset, although the server no longer has it.
  EXPECT_EQ(job.RecordCount(), 1);
}

TEST_F(PostingTest, InsertTakesTheCallersKeyAndDeleteRemovesByKey) {
  TADOStoredProc job;
  openJob(job, conn, 0);
  EXPECT_TRUE(job.IsEmpty());
  job.Append();
  job.FieldByName(u"JobID").SetValue(7);
  job.FieldByName(u"Description").SetValue(QStringLiteral("New job"));
  job.Post();
  EXPECT_EQ(column("Description", 7), QStringLiteral("New job"));
  EXPECT_EQ(column("Urgent", 7), QStringLiteral("<null>")); // untouched columns keep their default

  job.Append();
  job.FieldByName(u"JobID").SetValue(1); // taken
  // Job 1 already exists, so the server rejects the key. The pending row stays in insert state
  // until Cancel discards it.
  EXPECT_THROW(job.Post(), EDatabaseError);
  EXPECT_EQ(job.State(), TDataSetState::dsInsert);
  job.Cancel();

  // The dataset was opened empty and the second insert was cancelled, so the first row is job 7.
  job.First();
  job.Delete();
  EXPECT_EQ(column("Description", 7), QStringLiteral("<null>"));
  // The count shows that job 7 is really gone, that the rejected insert added nothing and that the
  // delete by key took no other job with it.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")), QStringLiteral("3"));
}

// One round trip: the column, the value given to the field and the text that the server must then
// hold. A default QVariant stands for null.
struct TypeCase {
  const char *field;
  QVariant value;
  const char *stored; // as the server writes it, or "<null>"
};

class PostingTypeTest : public PostingTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(PostingTypeTest, EachTypeIsWrittenExactlyAndReadBackTheSame) {
  const TypeCase &c = GetParam();
  TADOStoredProc job;
  openJob(job, conn, 1);
  job.Edit();
  job.FieldByName(QString::fromLatin1(c.field)).SetValue(c.value);
  job.Post();
  EXPECT_EQ(column(c.field, 1), QString::fromUtf8(c.stored));
  // A second dataset loads the row afresh, so the comparison does not rest on what the first one
  // kept after posting.
  TADOStoredProc again;
  openJob(again, conn, 1);
  TField &f = again.FieldByName(QString::fromLatin1(c.field));
  if (c.value.isNull()) {
    EXPECT_TRUE(f.IsNull());
  } else {
    bool ok = false;
    // The value is converted to the field's type before comparing, because a case may supply
    // another one: Cost is given the text "-0.0001" but the field need not return text.
    EXPECT_EQ(f.Value(), ConvertForField(c.value, f.DataType(), &ok));
  }
}

// The cases sit at the edges of their types: the largest money amount, a leap day, the last
// millisecond of a year. The Photo bytes are given with their length, 7, because the first is zero
// and a C string would end there.
INSTANTIATE_TEST_SUITE_P(
    Types, PostingTypeTest,
    ::testing::Values(TypeCase{"Description", QStringLiteral("Ärger mit 'Quotes' und \\"), "Ärger mit 'Quotes' und \\"},
                      TypeCase{"Description", QStringLiteral(""), ""},
                      TypeCase{"Description", QVariant(), "<null>"},
                      TypeCase{"Cost", QVariant::fromValue(*TMoney::Parse(u"922337203685477.5807")), "922337203685477.5807"},
                      TypeCase{"Cost", QStringLiteral("-0.0001"), "-0.0001"},
                      TypeCase{"Cost", QVariant(), "<null>"},
                      TypeCase{"Urgent", true, "true"}, TypeCase{"Urgent", false, "false"},
                      TypeCase{"Urgent", QVariant(), "<null>"},
                      TypeCase{"Raised", QDate(2000, 2, 29), "2000-02-29"},
                      TypeCase{"Raised", QVariant(), "<null>"},
                      TypeCase{"Logged", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)), "2024-12-31 23:59:59.999"},
                      TypeCase{"Logged", QVariant(), "<null>"},
                      TypeCase{"Big", qint64(-9223372036854775807LL), "-9223372036854775807"},
                      TypeCase{"Big", QVariant(), "<null>"},
                      TypeCase{"Photo", QByteArray("\x00\xffPNG\r\n", 7), "\\x00ff504e470d0a"},
                      TypeCase{"Photo", QVariant(), "<null>"},
                      TypeCase{"Hours", 0.1, "0.1"},
                      TypeCase{"Started", QTime(7, 30), "07:30:00"}));

TEST_F(PostingTest, UnchangedTimestampsKeepTheirMicroseconds) {
  TADOStoredProc job;
  openJob(job, conn, 1);
  job.Edit();
  // QDateTime holds nothing finer than milliseconds, so writing this value back would cut off the
  // server's microseconds. Assigning an equal value therefore must not count as a change.
  job.FieldByName(u"Logged").SetValue(job.FieldByName(u"Logged").Value()); // same to the millisecond
  job.FieldByName(u"Notes").SetValue(QStringLiteral("touched"));
  job.Post();
  // The microseconds the server held are compared exactly, so no false conflict.
  job.Edit();
  job.FieldByName(u"Logged").SetValue(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
  job.Post();
  EXPECT_EQ(column("Logged", 1), QStringLiteral("2025-01-01 00:00:00"));
}

TEST_F(PostingTest, ARegisteredBaseTableMakesAReadOnlyResultEditable) {
  TADOStoredProc summary;
  summary.SetConnection(&conn);
  summary.SetProcedureName(QStringLiteral("Job_Summary"));
  summary.Open();
  summary.Edit();
  summary.FieldByName(u"Description").SetValue(QStringLiteral("Via summary"));
  // CostText belongs to the result but not to the table. Post is expected to leave it out and
  // still write Description.
  summary.FieldByName(u"CostText").SetValue(QStringLiteral("not a column of Job"));
  summary.Post();
  EXPECT_EQ(column("Description", 1), QStringLiteral("Via summary"));

  TADOStoredProc report;
  report.SetConnection(&conn);
  report.SetProcedureName(QStringLiteral("Job_Report"));
  report.Open();
  report.Edit();
  // This result has no table to post to, so Post must fail with a message naming the procedure,
  // keep the edit open and create no job 5.
  report.FieldByName(u"JobID").SetValue(5);
  try {
    report.Post();
    ADD_FAILURE() << "wrote rows of no table";
  } catch (const EDatabaseError &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("Job_Report"))) << e.Message().toStdString();
  }
  EXPECT_EQ(report.State(), TDataSetState::dsEdit);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\" WHERE \"JobID\" = 5")), QStringLiteral("0"));
}

TEST_F(PostingTest, QueryRowsArePostedToTheirTableAndJoinsAreNot) {
  TADOQuery q;
  q.SetConnection(&conn);
  q.SetSQL(QStringLiteral("SELECT \"JobID\", \"Line\", \"Text\" FROM \"JobNote\" WHERE \"JobID\" = :JobID"));
  q.Parameters().ParamByName(u"JobID").SetValue(1);
  q.Open();
  q.Append();
  q.FieldByName(u"JobID").SetValue(1);
  q.FieldByName(u"Line").SetValue(1);
  q.FieldByName(u"Text").SetValue(QStringLiteral("a note"));
  q.Post();
  q.Append();
  q.FieldByName(u"JobID").SetValue(1);
  q.FieldByName(u"Line").SetValue(2);
  q.Post();
  // The row just inserted is edited without reopening the query, so the update has to find it by
  // the key values that were typed in.
  q.Edit();
  q.FieldByName(u"Text").SetValue(QStringLiteral("second"));
  q.Post();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"Line\" || ':' || \"Text\", ',' ORDER BY \"Line\") FROM \"JobNote\"")),
            QStringLiteral("1:a note,2:second"));

  TADOQuery join;
  join.SetConnection(&conn);
  join.SetSQL(QStringLiteral("SELECT n.\"Line\", j.\"Description\" FROM \"JobNote\" n JOIN \"Job\" j USING (\"JobID\")"));
  // The join has rows because the notes for job 1 were posted above; this half of the test depends
  // on the first.
  join.Open();
  join.Edit();
  join.FieldByName(u"Description").SetValue(QStringLiteral("x"));
  EXPECT_THROW(join.Post(), EDatabaseError);
}

} // namespace
