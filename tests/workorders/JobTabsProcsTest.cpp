// The server's side of the job form's smaller tabs: every function refuses
// a session that has not logged in; a comment is signed with the writer's
// own contact and changed or deleted by its author alone, whatever the
// client; "Job_UnlinkSubJob" takes its right, the right to change jobs
// and the edit lock of the sub job and its parent, and leaves the link
// when it refuses; an attribute value of the wrong type is refused.

#include "JobsFixture.h"

#include "Exceptions.h"

namespace {

using ::PrintTo;

const QString kTabsStaffPassword = QStringLiteral("Tabs#2026");

class JobTabsProcsTest : public JobsTest {
protected:
  void SetUp() override {
    JobsTest::SetUp();
    // Job 711 has two sub jobs so that unlinking 712 can be shown to leave 713 alone. The two
    // comments have different authors, 601 and 602, so a session signing as 601 finds one of its
    // own and one of another's.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (20, 'Facilities Co');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (601, 20, 'Olga', 'Ray'), (602, 20, 'Ivan', 'Moss');
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ParentID") VALUES
  (711, 1, 'Parent', NULL), (712, 1, 'Sub', 711), (713, 1, 'Sub too', 711);
INSERT INTO "JobComment" ("JobCommentID", "JobID", "CommentDate", "CompanyContactID", "Comment") VALUES
  (941, 711, '2026-03-01', 601, 'Olga''s'), (942, 711, '2026-03-02', 602, 'Ivan''s');
)SQL"));
  }

  // A logged-in user of level 2, signing as Olga, denied the named rights
  // (see DenyRights).
  TADOConnection &Staff(const QStringList &denied = {}) {
    // The denials are applied on every call and, on the first one, before the login, so the new
    // session starts without those rights.
    DenyRights(denied);
    // The login is made once for a test; later calls hand back the same connection, which the
    // fixture owns.
    if (!m_staff) {
      m_staff = LogInStaff(QStringLiteral("tabber"), kTabsStaffPassword);
      // Ties the login to contact 601, the author of comment 941. It runs after LogInStaff because
      // an UPDATE that finds no such user changes nothing and raises no error.
      Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 601 WHERE \"UserName\" = 'tabber'"));
    }
    return *m_staff;
  }
  // Puts the whole table into one string ordered by key, such as "941,601,Olga's|942,602,Ivan's",
  // so a single comparison notices a changed, added or lost row. concat_ws leaves out nulls, so an
  // unsigned comment would show one part fewer.
  QString Comments() const {
    return Scalar(QStringLiteral("SELECT string_agg(concat_ws(',', \"JobCommentID\", \"CompanyContactID\", "
                                 "\"Comment\"), '|' ORDER BY \"JobCommentID\") FROM \"JobComment\""));
  }
  QString ParentOf(int job) const {
    return Scalar(QStringLiteral("SELECT coalesce(\"ParentID\"::text, '<none>') FROM \"Job\" WHERE \"JobID\" = $1"),
                  {Int(job)});
  }

private:
  // Owns the connection that Staff() returns by reference; that reference is good for as long as
  // the fixture lives.
  std::unique_ptr<TADOConnection> m_staff;
};

// The count at the end has to come back as "0": the query answers but shows none of the two seeded
// comments. A result without that row or column would read "<refused>" and fail the test.
TEST_F(JobTabsProcsTest, EveryFunctionAndTableRefusesASessionThatHasNotLoggedIn) {
  // The calls use seeded jobs and contacts, and the insert uses the unused key 950, so neither a
  // missing row nor a duplicate key can pass for the refusal. That insert goes to the table
  // itself, past the functions.
  const char *const calls[] = {
      R"(SELECT * FROM "Job_GetComment_ByJobID"(711))",
      R"(SELECT * FROM "Job_Training_ByJobID"(711))",
      R"(SELECT * FROM "Job_Certificate_ByJobID"(711))",
      R"(SELECT * FROM "Job_ListSubJob_ByJobID"(711))",
      R"(SELECT "Job_UnlinkSubJob"(712))",
      R"(SELECT "Job_RequireEditLocks"(ARRAY[711, 712]::bigint[]))",
      R"(SELECT "JobComment_SessionContactID"())",
      R"(INSERT INTO "JobComment" ("JobCommentID", "JobID", "CompanyContactID") VALUES (950, 711, 601))",
  };
  auto anonymous = NotLoggedIn();
  // An empty string from Refusal means that the statement went through. The wording is not
  // compared here, and the failing call is printed.
  for (const char *call : calls)
    EXPECT_NE(Refusal(*anonymous, QString::fromUtf8(call)), QString()) << call;
  // The list above tried to unlink 712, so its link is checked as well as the error.
  EXPECT_EQ(ParentOf(712), QStringLiteral("711"));
  // Nor does it read the comments.
  EXPECT_EQ(Rows(*anonymous, QStringLiteral("SELECT count(*)::text AS n FROM \"JobComment\""))
                .value(0)
                .value(QStringLiteral("n"), QStringLiteral("<refused>")),
            QStringLiteral("0"));
}

// ---------------------------------------------------------------- comments

struct JobTabsCommentCase {
  const char *label;
  // Run as it stands on the connection that signs as contact 601.
  const char *statement;
  const char *refusal; // empty: allowed
  // Has the form that Comments() gives and covers the whole table, so a statement that is refused
  // but still changes something fails the test.
  const char *after;   // the comments afterwards
};

class JobTabsCommentAuthorTest : public JobTabsProcsTest,
                                 public ::testing::WithParamInterface<JobTabsCommentCase> {};

TEST_P(JobTabsCommentAuthorTest, OnlyTheAuthorWritesAComment) {
  const JobTabsCommentCase &c = GetParam();
  const QString refusal = Refusal(Staff(), QString::fromUtf8(c.statement));
  // The first character decides: an empty text means the statement must pass. Otherwise the
  // message only has to contain the expected words, so whatever the server adds around them does
  // not matter.
  if (*c.refusal)
    EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
  else
    EXPECT_EQ(refusal, QString());
  // Checked on both paths, since an allowed statement must have its effect and a refused one must
  // have none.
  EXPECT_EQ(Comments(), QString::fromUtf8(c.after));
}

// Changes of the signature are tried in both directions. "AnothersTakenOver" would set 942 from
// 602 to 601: the new contact fits the writer, so it must fail on the row's present author.
// "OwnGivenAway" would set 941 from 601 to 602: the author is right, so it must fail on the new
// contact. A rule that looked at only one of the two values would let one of them through.
INSTANTIATE_TEST_SUITE_P(
    Comments, JobTabsCommentAuthorTest,
    ::testing::Values(
        JobTabsCommentCase{"OwnChanged", R"(SELECT * FROM "sa_Row_Update"('JobComment', '{JobCommentID}', '{941}', '{Comment}', ARRAY['Mine']::text[], '{}', '{}', '{}'))", "",
                           "941,601,Mine|942,602,Ivan's"},
        JobTabsCommentCase{"OwnDeleted", R"(SELECT "sa_Row_Delete"('JobComment', '{JobCommentID}', '{941}'))", "",
                           "942,602,Ivan's"},
        JobTabsCommentCase{"OwnAdded",
                           R"(INSERT INTO "JobComment" ("JobCommentID", "JobID", "CompanyContactID", "Comment")
                              VALUES (943, 711, 601, 'New'))",
                           "", "941,601,Olga's|942,602,Ivan's|943,601,New"},
        JobTabsCommentCase{"AnothersChanged",
                           R"(SELECT * FROM "sa_Row_Update"('JobComment', '{JobCommentID}', '{942}', '{Comment}', ARRAY['Mine']::text[], '{}', '{}', '{}'))",
                           "Only the author of a comment may change or delete it.", "941,601,Olga's|942,602,Ivan's"},
        JobTabsCommentCase{"AnothersDeleted", R"(SELECT "sa_Row_Delete"('JobComment', '{JobCommentID}', '{942}'))",
                           "Only the author of a comment may change or delete it.", "941,601,Olga's|942,602,Ivan's"},
        JobTabsCommentCase{"AnothersTakenOver",
                           R"(SELECT * FROM "sa_Row_Update"('JobComment', '{JobCommentID}', '{942}', '{CompanyContactID}', ARRAY['601']::text[], '{}', '{}', '{}'))",
                           "Only the author of a comment may change or delete it.", "941,601,Olga's|942,602,Ivan's"},
        JobTabsCommentCase{"OwnGivenAway",
                           R"(SELECT * FROM "sa_Row_Update"('JobComment', '{JobCommentID}', '{941}', '{CompanyContactID}', ARRAY['602']::text[], '{}', '{}', '{}'))",
                           "A comment is signed with the contact of the login that writes it.",
                           "941,601,Olga's|942,602,Ivan's"},
        JobTabsCommentCase{"AddedInAnothersName",
                           R"(INSERT INTO "JobComment" ("JobCommentID", "JobID", "CompanyContactID", "Comment")
                              VALUES (943, 711, 602, 'Forged'))",
                           "A comment is signed with the contact of the login that writes it.",
                           "941,601,Olga's|942,602,Ivan's"},
        JobTabsCommentCase{"AddedUnsigned",
                           R"(INSERT INTO "JobComment" ("JobCommentID", "JobID", "Comment") VALUES (943, 711, 'Anon'))",
                           "A comment is signed with the contact of the login that writes it.",
                           "941,601,Olga's|942,602,Ivan's"},
        JobTabsCommentCase{"TooLong",
                           R"(INSERT INTO "JobComment" ("JobCommentID", "JobID", "CompanyContactID", "Comment")
                              VALUES (943, 711, 601, repeat('x', 2001)))",
                           "too long", "941,601,Olga's|942,602,Ivan's"}),
    [](const ::testing::TestParamInfo<JobTabsCommentCase> &info) { return std::string(info.param.label); });

// The comment tried is 941, Olga's own, which "OwnChanged" shows she may change when nothing is
// denied. The refusal therefore comes from the denied rights and not from the rule about authors.
TEST_F(JobTabsProcsTest, AUserWithoutTheJobsCommentRightsWritesNoComment) {
  TADOConnection &staff = Staff({QStringLiteral("NewJobAction"), QStringLiteral("EditJobAction"),
                                 QStringLiteral("SaveJobAction"), QStringLiteral("NewCommentAction"),
                                 QStringLiteral("DeleteCommentAction")});
  EXPECT_NE(Refusal(staff, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('JobComment', '{JobCommentID}', '{941}', '{Comment}', "
                                    "ARRAY['Mine']::text[], '{}', '{}', '{}')")),
            QString());
  EXPECT_EQ(Comments(), QStringLiteral("941,601,Olga's|942,602,Ivan's"));
}

// The server's own work is no user's edit: merging Ivan into Olga moves his
// comments to her.
TEST_F(JobTabsProcsTest, AMergeOfContactsMovesTheirComments) {
  // Contact 602 is merged into 601, which turns "942,602" into "942,601". It is the same change
  // that "AnothersTakenOver" is refused when this session makes it directly, so a stricter rule on
  // authors must still let the merge through.
  EXPECT_EQ(Refusal(Staff(), QStringLiteral("SELECT \"Action_MergeRecord\"(2, 602, 601)")), QString());
  EXPECT_EQ(Comments(), QStringLiteral("941,601,Olga's|942,601,Ivan's"));
}

// Comment 942 is dated 2026-03-02, a day after 941, and so has to come first. The author's name is
// put together from the contact's first and last name.
TEST_F(JobTabsProcsTest, TheCommentsComeNewestFirstWithTheirAuthors) {
  const auto rows = Rows(Staff(), QStringLiteral("SELECT * FROM \"Job_GetComment_ByJobID\"(711)"));
  // Stops here on a wrong count, because the lines below index both rows.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].value(QStringLiteral("JobCommentID")), QStringLiteral("942"));
  EXPECT_EQ(rows[0].value(QStringLiteral("xCompanyContact")), QStringLiteral("Ivan Moss"));
  EXPECT_EQ(rows[1].value(QStringLiteral("xCompanyContact")), QStringLiteral("Olga Ray"));
}

// ---------------------------------------------------------------- sub jobs

TEST_F(JobTabsProcsTest, UnlinkMakesTheSubJobAJobOfItsOwn) {
  TADOConnection &staff = Staff();
  // Shows that both sub jobs are listed beforehand, so the single row found later is the effect of
  // the unlink.
  EXPECT_EQ(Rows(staff, QStringLiteral("SELECT * FROM \"Job_ListSubJob_ByJobID\"(711)")).size(), 2);
  EXPECT_EQ(Refusal(staff, QStringLiteral("SELECT \"Job_UnlinkSubJob\"(712)")), QString());
  EXPECT_EQ(ParentOf(712), QStringLiteral("<none>"));
  // The sibling under the same parent must keep its link.
  EXPECT_EQ(ParentOf(713), QStringLiteral("711"));
  const auto left = Rows(staff, QStringLiteral("SELECT * FROM \"Job_ListSubJob_ByJobID\"(711)"));
  // The list has to hold exactly one row before it is indexed.
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(left[0].value(QStringLiteral("JobID")), QStringLiteral("713"));
  // A job without a parent stays as it is.
  EXPECT_EQ(Refusal(staff, QStringLiteral("SELECT \"Job_UnlinkSubJob\"(711)")), QString());
  // An unknown job is an error, unlike a known job without a parent, which is accepted and left
  // unchanged.
  EXPECT_TRUE(Refusal(staff, QStringLiteral("SELECT \"Job_UnlinkSubJob\"(999)"))
                  .contains(QStringLiteral("Job 999 does not exist.")));
}

struct JobTabsUnlinkRefusalCase {
  const char *label;
  // Split at the commas and handed to Staff(); an empty text denies nothing.
  const char *denied; // comma-separated rights of the job form
  // Either the sub job 712 or its parent 711, as the unlink is always tried on 712.
  int lockedJob;      // held by another user's edit; 0: none
  const char *refusal;
};

class JobTabsUnlinkRefusalTest : public JobTabsProcsTest,
                                 public ::testing::WithParamInterface<JobTabsUnlinkRefusalCase> {};

TEST_P(JobTabsUnlinkRefusalTest, ARefusedUnlinkLeavesTheLink) {
  const JobTabsUnlinkRefusalCase &c = GetParam();
  QStringList denied;
  // Splitting an empty string would give a list with one empty name rather than an empty list,
  // hence the test first.
  if (*c.denied)
    denied = QString::fromUtf8(c.denied).split(QLatin1Char(','));
  TADOConnection &staff = Staff(denied);
  if (c.lockedJob) {
    // The lock is taken on a second connection, so that the staff session meets an edit that is
    // not its own.
    TADOConnection &other = Client();
    // The transaction is left open while the unlink is tried and is ended by the ROLLBACK after
    // the checks.
    other.Exec(QStringLiteral("BEGIN"));
    // Without the lock the case would prove nothing, so a failed attempt to get it ends the test
    // here.
    ASSERT_EQ(Rows(other, QStringLiteral("SELECT \"Acquired\"::text AS v FROM \"sa_RecordLock_Acquire\"('Job', $1)"),
                   {Int(c.lockedJob)})
                  .first()
                  .value(QStringLiteral("v")),
              QStringLiteral("true"));
  }
  // The unlink always names 712. With 711 locked, a refusal therefore shows that the parent's lock
  // is asked for too.
  const QString refusal = Refusal(staff, QStringLiteral("SELECT \"Job_UnlinkSubJob\"(712)"));
  EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.refusal))) << refusal.toStdString();
  // The refusal must leave the row as it was, whichever check raised it.
  EXPECT_EQ(ParentOf(712), QStringLiteral("711"));
  if (c.lockedJob)
    Client().Exec(QStringLiteral("ROLLBACK"));
}

// The first two cases tell two separate rights apart by their messages: one denies the unlink
// action alone, the other leaves it granted and denies six actions instead. The adjoining string
// literals of that second case join into one comma-separated list. The two lock cases deny
// nothing, so only the other user's edit stands in the way.
INSTANTIATE_TEST_SUITE_P(
    SubJobs, JobTabsUnlinkRefusalTest,
    ::testing::Values(
        JobTabsUnlinkRefusalCase{"WithoutItsRight", "UnlinkSubJobAction", 0,
                                 "You do not have the right to unlink sub jobs."},
        JobTabsUnlinkRefusalCase{"WithoutTheRightToChangeJobs", "NewJobAction,EditJobAction,SaveJobAction,CopyJobAction,"
                                 "TMainFrm.OpenJobDetailsAction,TMainFrm.UpdateJobStatusAction",
                                 0, "You do not have the right to change \"Job\"."},
        JobTabsUnlinkRefusalCase{"TheSubJobEditedByAnother", "", 712, "Job 712 is being edited by workflow_clerk."},
        JobTabsUnlinkRefusalCase{"TheParentEditedByAnother", "", 711, "Job 711 is being edited by workflow_clerk."}),
    [](const ::testing::TestParamInfo<JobTabsUnlinkRefusalCase> &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- attributes

TEST_F(JobTabsProcsTest, AnAttributeValueOfTheWrongTypeIsRefused) {
  // Job 711 gets a job type with two attributes of different field types: "Rooms", which must
  // refuse a value that is not a whole number, and "Last visit", which takes a date.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobType" ("JobTypeID", "JobTypeDesc") VALUES (61, 'Survey');
INSERT INTO "LU_JobTypeField" ("JobTypeFieldID", "JobTypeID", "FieldName", "FieldTypeID", "OrderNo") VALUES
  (611, 61, 'Rooms', 0, 1), (612, 61, 'Last visit', 3, 2);
UPDATE "Job" SET "JobTypeID" = 61 WHERE "JobID" = 711;
)SQL"));
  TADOConnection &staff = Staff();
  // Both values go in as text through the same statement, so only the attribute's field type
  // decides whether one is taken.
  const QString insert =
      QStringLiteral("INSERT INTO \"JobField\" (\"JobID\", \"JobTypeFieldID\", \"Value\") VALUES (711, $1, $2)");
  // The accepted date comes first and shows that the statement works for this user; the refusal
  // that follows is then due to the value.
  EXPECT_EQ(Refusal(staff, insert, {Int(612), Text(QStringLiteral("2024-03-07"))}), QString());
  EXPECT_TRUE(Refusal(staff, insert, {Int(611), Text(QStringLiteral("four"))})
                  .contains(QStringLiteral("\"four\" is not a whole number: Rooms can not take it.")));
  // A single row is expected, so the aggregate needs no order: the date was stored and "four" left
  // nothing behind.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"JobTypeFieldID\" || '=' || \"Value\", ';') FROM \"JobField\"")),
            QStringLiteral("612=2024-03-07"));
}

} // namespace
