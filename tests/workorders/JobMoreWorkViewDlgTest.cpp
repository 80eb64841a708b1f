// "Job Details", the light view of a more-work job, on a real server: what
// it takes (the job's text, a comment signed by its author) goes with the
// OK of the view and then the Save or Cancel of the job it was opened
// from; another user's comment stays read only, and the server refuses a
// comment changed or signed for another author whatever the client does;
// read only, or while another user edits the job, nothing changes.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "DlgJobDefect.h"
#include "FrmDocument.h"
#include "FrmJobDetails.h"
#include "TestDatabase.h"
#include "Utf8.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Seeds job 501 and its child 511, the job the view shows, with one comment on the child. The
// parameterised suites below derive from this class, so they share the rows, the login as Olga and
// the two readers of committed data, Comments and JobText.
class JobMoreWorkViewTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // Comment 941 is signed by contact 602, while Olga signs with 601. That makes it another
    // user's comment in every test that logs her in.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Client Co');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (601, 11, 'Olga', 'Ray'), (602, 11, 'Ivan', 'Moss');
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "JobDesc", "CallerLocation", "ParentID")
VALUES (501, 1, 'Caller', 11, 'Inspect pumps', NULL, NULL),
       (511, 1, 'Caller', 11, 'Replace seal', 'Plant room', 501);
INSERT INTO "JobComment" ("JobCommentID", "JobID", "CommentDate", "CompanyContactID", "Comment") VALUES
  (941, 511, '2026-03-01', 602, 'Seal on order');
)SQL"));
    RegisterJobForms();
  }
  // The form classes are registered anew for each test, so their names are taken out again before
  // the base class clears up.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    UnregisterFormClass(QStringLiteral("TJobDefectDlg"));
    RecordFormTest::TearDown();
  }
  // Olga signs with contact 601.
  void LogInAsOlga() {
    // The login goes first: an UPDATE that finds no row for olga raises no error, and she would
    // then be left without a contact to sign with.
    LogIn(QStringLiteral("olga"));
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 601 WHERE \"UserName\" = 'olga'"));
  }
  TJobDetailsFrm *OpenOn(qint64 key) { return Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), key); }
  // The view of job 511, opened from the job form as "Additional Work for
  // Assets" opens it.
  static void Load(TJobDefectDlg &view, TJobDetailsFrm &form, bool readOnly) {
    // The view works on the form's own connection, so what it writes belongs to the transaction of
    // the form's edit and is kept or dropped with it. The connection must be set before the job is
    // loaded. SetReadOnly comes last and false is only a request: the view stays read only when
    // another user holds the job.
    view.SetConnection(form.JobConnection);
    view.LoadJob(511);
    view.SetReadOnly(readOnly);
  }
  // Selecting everything first makes the insert replace the old text: "Replace seal" becomes the
  // new text and is not added to.
  static void Type(QPlainTextEdit *memo, const QString &text) {
    memo->setFocus();
    memo->selectAll();
    memo->insertPlainText(text);
  }
  // Streamed into the checks, so that a failure shows which messages the forms raised.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // As another session sees them: committed rows only.
  QString Comments() const {
    // Gives "text,contact" for each comment in id order, so the seed reads "Seal on order,602".
    // concat_ws leaves out nulls: a comment without a contact would show as its text alone.
    return Scalar(S("SELECT string_agg(concat_ws(',', \"Comment\", \"CompanyContactID\"), '|' ORDER BY \"JobCommentID\") "
                    "FROM \"JobComment\" WHERE \"JobID\" = 511"));
  }
  QString JobText() const { return Scalar(S("SELECT \"JobDesc\" FROM \"Job\" WHERE \"JobID\" = 511")); }
};

// ------------------------------------------------------------ in the job's edit

struct JobMoreWorkViewEndCase {
  // The view's end and the job's end are set separately, since a change needs both the OK and the
  // Save to last.
  const char *label;
  bool viewOk;
  bool jobSaved;
  const char *comments;
  const char *text;
};

class JobMoreWorkViewEndTest : public JobMoreWorkViewTest,
                               public ::testing::WithParamInterface<JobMoreWorkViewEndCase> {};

TEST_P(JobMoreWorkViewEndTest, WhatTheViewTakesGoesWithTheJobsEdit) {
  const JobMoreWorkViewEndCase &c = GetParam();
  LogInAsOlga();
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  // The job's edit has to be open before the view is loaded, because the view has no transaction
  // of its own on this path.
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  TJobDefectDlg view(form);
  Load(view, *form, false);
  EXPECT_EQ(view.windowTitle(), S("Job Details"));
  QStringList tabs;
  for (int i = 0; i < view.JobPageControl->count(); ++i)
    tabs << view.JobPageControl->tabText(i);
  ASSERT_EQ(tabs.size(), 3);
  EXPECT_EQ(tabs[0], S("Job Details"));
  // Only the start is compared, so the caption may go on after the word.
  EXPECT_TRUE(tabs[1].startsWith(S("Documents"))) << tabs[1].toStdString();
  EXPECT_EQ(tabs[2], S("Comments"));
  EXPECT_EQ(view.JobDescMemo->toPlainText(), S("Replace seal"));
  EXPECT_TRUE(view.DetailsPnl->isEnabled());
  // The delete action and the memo follow the current row, so the other user's comment is made
  // current before they are checked.
  ASSERT_TRUE(view.JobCommentSP->Locate(S("JobCommentID"), 941));
  EXPECT_TRUE(view.NewCommentAction->isEnabled());
  EXPECT_FALSE(view.DeleteCommentAction->isEnabled()) << "another user's comment";
  EXPECT_TRUE(view.CommentEdit->isReadOnly());

  // The new row becomes the current one and is Olga's own, so the same two controls that were
  // closed a moment ago must now be open.
  view.NewCommentAction->trigger();
  EXPECT_TRUE(view.DeleteCommentAction->isEnabled());
  EXPECT_FALSE(view.CommentEdit->isReadOnly());
  Type(view.CommentEdit, S("Seal fitted"));
  Type(view.JobDescMemo, S("Replace seal and gasket"));
  (c.viewOk ? view.TemplateOkBtn : view.TemplateCancelBtn)->click();
  EXPECT_EQ(view.result(), c.viewOk ? QDialog::Accepted : QDialog::Rejected) << Said();
  // The readers see committed rows only. Even after the view's OK they must give the old comment
  // and text, for nothing is committed before the form saves.
  EXPECT_EQ(Comments(), S("Seal on order,602")) << "inside the job's edit";
  EXPECT_EQ(JobText(), S("Replace seal"));
  if (c.jobSaved)
    Save(*form);
  else
    Cancel(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Comments(), QString::fromUtf8(c.comments));
  EXPECT_EQ(JobText(), QString::fromUtf8(c.text));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// With OK, the Save keeps both changes and the Cancel drops both. The third case saves the job
// after the view's Cancel, so what is missing at the end can only have been dropped by the view.
INSTANTIATE_TEST_SUITE_P(
    Ends, JobMoreWorkViewEndTest,
    ::testing::Values(
        JobMoreWorkViewEndCase{"OkThenSaveKeepsIt", true, true, "Seal on order,602|Seal fitted,601",
                               "Replace seal and gasket"},
        JobMoreWorkViewEndCase{"OkThenCancelDropsIt", true, false, "Seal on order,602", "Replace seal"},
        JobMoreWorkViewEndCase{"ViewCancelDropsIt", false, true, "Seal on order,602", "Replace seal"}),
    [](const ::testing::TestParamInfo<JobMoreWorkViewEndCase> &info) { return std::string(info.param.label); });

// ------------------------------------------------------------ the author rule

struct JobMoreWorkViewForgedCase {
  const char *label;
  bool newRow;
  // The contact written into the comment; Olga's own is 601, so 602 means signing for someone
  // else.
  int signedBy;
  const char *refusal; // empty: written
  const char *comments;
};

class JobMoreWorkViewForgedTest : public JobMoreWorkViewTest,
                                  public ::testing::WithParamInterface<JobMoreWorkViewForgedCase> {};

// The view's rows reach the server as any client's would: on a working
// client's connection, written past what the view offers, they meet the
// server's author rule.
TEST_P(JobMoreWorkViewForgedTest, TheServerHoldsTheViewsCommentsToTheAuthorRule) {
  const JobMoreWorkViewForgedCase &c = GetParam();
  LogInAsOlga();
  // A second login with the same contact 601, on a connection of its own. Its comments count as
  // that contact's, so the rule is tested on the contact and not on the user name.
  AddUser({.name = S("olga_client"), .password = S("Secret-1"), .securityLevel = 2});
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 601 WHERE \"UserName\" = 'olga_client'"));
  TADOConnection client;
  client.SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
  client.Open();
  // The server functions want a logged-in session, so the check of the password comes before the
  // view touches the connection.
  ASSERT_EQ(CheckLogin(client, S("olga_client"), S("Secret-1")).value(S("Success")), S("1"));
  // No form and no job edit surround this view, so its OK has to commit by itself; the first case
  // finds the new comment in the table straight after it.
  TJobDefectDlg view;
  view.SetConnection(&client);
  view.LoadJob(511);
  view.SetReadOnly(false);
  ASSERT_FALSE(view.ReadOnly()) << Said();
  // Writing to the dataset goes past the memo's read-only state, which leaves the server as the
  // only one to object.
  TDataSet &comments = *view.JobCommentSP;
  if (c.newRow)
    view.NewCommentAction->trigger();
  else {
    ASSERT_TRUE(comments.Locate(S("JobCommentID"), 941));
    comments.Edit();
  }
  // In the case that changes comment 941 this writes the 602 already there. Only the text differs,
  // so the refusal is about who changes the comment and not about the signature.
  comments.FieldByName(u"CompanyContactID").SetValue(c.signedBy);
  comments.FieldByName(u"Comment").SetValue(S("Pump tested"));
  view.TemplateOkBtn->click();
  // Tests the first character: an empty refusal means that the comment is expected to be written.
  if (*c.refusal) {
    EXPECT_NE(view.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.Texts().join(u'|').contains(QString::fromUtf8(c.refusal))) << Said();
    // A refused OK does not accept the view, so it is closed with Cancel, which drops the row
    // still being edited.
    view.TemplateCancelBtn->click();
  } else {
    EXPECT_EQ(view.result(), QDialog::Accepted) << Said();
    EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
  }
  EXPECT_EQ(Comments(), QString::fromUtf8(c.comments));
}

INSTANTIATE_TEST_SUITE_P(
    Forged, JobMoreWorkViewForgedTest,
    ::testing::Values(
        JobMoreWorkViewForgedCase{"OwnNewCommentIsWritten", true, 601, "", "Seal on order,602|Pump tested,601"},
        JobMoreWorkViewForgedCase{"SignedForAnother", true, 602,
                                  "A comment is signed with the contact of the login that writes it.",
                                  "Seal on order,602"},
        JobMoreWorkViewForgedCase{"AnothersChanged", false, 602,
                                  "Only the author of a comment may change or delete it.", "Seal on order,602"}),
    [](const ::testing::TestParamInfo<JobMoreWorkViewForgedCase> &info) { return std::string(info.param.label); });

// ------------------------------------------------------------ read only

TEST_F(JobMoreWorkViewTest, ReadOnlyChangesNothing) {
  LogInAsOlga();
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobDefectDlg view(form);
  Load(view, *form, true);
  EXPECT_FALSE(view.DetailsPnl->isEnabled());
  EXPECT_TRUE(view.JobDescMemo->isReadOnly());
  EXPECT_FALSE(view.NewCommentAction->isEnabled());
  EXPECT_FALSE(view.DeleteCommentAction->isEnabled());
  EXPECT_TRUE(view.CommentEdit->isReadOnly());
  ASSERT_NE(view.Document, nullptr);
  EXPECT_TRUE(view.Document->ReadOnly());
  // A QAction that was disabled ignores trigger(), so the count below must stay at the one seeded
  // comment.
  view.NewCommentAction->trigger();
  EXPECT_EQ(view.JobCommentSP->RecordCount(), 1);
  view.TemplateOkBtn->click();
  EXPECT_EQ(Comments(), S("Seal on order,602"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(JobMoreWorkViewTest, AJobAnotherUserEditsIsOnlyShown) {
  LogInAsOlga();
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TMainDM *other = LoginAs(S("zoe"), 1);
  TJobDetailsFrm *second = nullptr;
  // The second form is created and put into edit under zoe's login, so the lock on job 511 is hers
  // and not Olga's.
  As(other, [&] {
    second = Keep(new TJobDetailsFrm);
    second->SetPrimaryID(511);
    second->SetFormState(fsBrowse);
    Edit(*second);
  });
  ASSERT_EQ(second->FormState, fsEdit) << Said();
  // Olga can still edit the parent: zoe holds 511 only, and 501 is a different record.
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  messages.Clear();
  // The message appears while the view loads, so it has to be announced before Load.
  messages.Expect(TMsgDlgType::mtInformation, S("Can not edit record, record is edited by zoe."));
  TJobDefectDlg view(form);
  Load(view, *form, false);
  // Load asked for an editable view; the lock held by zoe overrides that request.
  EXPECT_TRUE(view.ReadOnly());
  EXPECT_FALSE(view.NewCommentAction->isEnabled());
  EXPECT_FALSE(view.DetailsPnl->isEnabled());
  // Ends zoe's edit, so that no open edit is left behind for the clearing up.
  As(other, [&] { Cancel(*second); });
}

TEST_F(JobMoreWorkViewTest, TheViewIsOpenedByItsClassName) {
  // The caller owns the widget it gets. qobject_cast gives null both for a missing widget and for
  // one of another class, so one check covers both.
  std::unique_ptr<QWidget> view(CreateRegisteredForm(S("TJobDefectDlg")));
  EXPECT_NE(qobject_cast<TJobDefectDlg *>(view.get()), nullptr);
}

} // namespace
