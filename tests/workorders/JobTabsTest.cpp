// The job form's smaller tabs on a real server: comments signed by their
// authors and kept or dropped with the job's edit, another user's comment
// read only; sub jobs listed and unlinked inside the job's edit when one
// is open; the training and certificates a job requires; the job type's
// attributes read from their stored text and refused when of the wrong
// type; the survey and safety checks read from the compliance subsystem's
// lists once it is installed.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "AttributeInspector.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DateEdit.h"
#include "FrmJobDetails.h"
#include "JobTabs.h"
#include "TestDatabase.h"
#include "Utf8.h"

#include <QAction>
#include <QComboBox>
#include <QAbstractItemModel>
#include <QGroupBox>
#include <QTableView>
#include <QPlainTextEdit>
#include <QStandardItem>
#include <QTabWidget>

namespace {

class JobTabsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // Job 501 has two sub jobs and 502 has none, which gives a filled and an empty list to
    // compare. The one comment belongs to Ivan, contact 602, so it is another user's for the tests
    // that log in as Olga.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true), (2, 2, 'Issued', 1, false);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Client Co');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (601, 11, 'Olga', 'Ray'), (602, 11, 'Ivan', 'Moss');
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "JobDesc", "ParentID") VALUES
  (501, 1, 'Caller', 11, 'Leaking tap', NULL), (502, 1, 'Alone', 11, 'No sub jobs', NULL),
  (511, 1, 'Sub one', 11, 'Tap washer', 501), (512, 2, 'Sub two', 11, 'Tap seat', 501);
INSERT INTO "JobComment" ("JobCommentID", "JobID", "CommentDate", "CompanyContactID", "Comment") VALUES
  (941, 501, '2026-03-01', 602, 'Quote attached');
)SQL"));
    RegisterJobForms();
  }
  void TearDown() override {
    // Undoes the registration from SetUp before the base fixture goes.
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // Logs in as Olga, a user of level 2 denied the named rights of the job
  // form.
  void LogInAsOlga(const QStringList &denied = {}) {
    // Each name is looked up among the form's actions by INSERT ... SELECT. A name that is not
    // there inserts no row and raises no error, so a misspelt right would simply not be denied.
    for (const QString &right : denied)
      Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                         "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                         "WHERE a.\"FormName\" = 'TJobDetailsFrm' AND a.\"ActionName\" = $1"),
          {Text(right)});
    // The denials are written before the login, so that the session starts with them.
    LogIn(QStringLiteral("olga"));
    // Contact 601 is what the form signs new comments with. The update must come before a form is
    // opened on the job, and it changes nothing if the user does not exist.
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 601 WHERE \"UserName\" = 'olga'"));
  }
  TJobDetailsFrm *OpenOn(qint64 key) { return Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), key); }
  // A page that is not in the tab control gives index -1 and so an empty caption, which fails the
  // comparison instead of crashing.
  static QString TabOf(TJobDetailsFrm &form, QWidget *page) {
    return form.JobPageControl->tabText(form.JobPageControl->indexOf(page));
  }
  // Joins the messages the form has shown, to explain a failed check.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // As another session sees them: committed rows only.
  QString Committed(const char *sql) const { return Scalar(QString::fromUtf8(sql)); }
};

// ---------------------------------------------------------------- comments

struct JobTabsCommentSaveCase {
  const char *label;
  // True ends the edit with Save, false with Cancel.
  bool save;
  // The committed comments as "text,contact", joined by '|' in the order of their keys.
  const char *stored;
  const char *caption;
};

class JobTabsCommentSaveTest : public JobTabsTest, public ::testing::WithParamInterface<JobTabsCommentSaveCase> {};

// Olga edits the job: Ivan's comment is read only to her, her own is signed
// with her contact and goes with the job's Save or Cancel.
TEST_P(JobTabsCommentSaveTest, AnothersCommentIsReadOnlyAndOnesOwnGoesWithTheJob) {
  const JobTabsCommentSaveCase &c = GetParam();
  LogInAsOlga();
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobCommentsPage &page = *form->CommentsPage;
  // The number in the caption counts the job's comments, here the one seeded.
  EXPECT_EQ(TabOf(*form, form->JobCommentsTS), QStringLiteral("Comments (1)"));
  EXPECT_EQ(page.JobCommentsTS->objectName(), QStringLiteral("JobCommentsTS"));
  EXPECT_FALSE(page.NewCommentAction->isEnabled()) << "browse";

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Makes Ivan's comment the current one; the delete action and the editor below follow the
  // current record.
  ASSERT_TRUE(page.JobCommentSP->Locate(QStringLiteral("JobCommentID"), 941));
  EXPECT_FALSE(page.DeleteCommentAction->isEnabled());
  EXPECT_TRUE(page.CommentEdit->isReadOnly());
  // "Comment entered by" names the author, of a new comment at once.
  auto *author = form->findChild<QComboBox *>(QStringLiteral("CommentContactLuCmb"));
  // The combo box is found by its object name, so a renamed control ends the test here rather than
  // at the calls on a null pointer.
  ASSERT_NE(author, nullptr);
  EXPECT_EQ(author->currentText(), QStringLiteral("Ivan Moss"));
  // The new comment becomes the current record, signed with contact 601. The same three controls
  // checked for Ivan's comment must now show the opposite: Olga's name, delete enabled and the
  // text open to change.
  page.NewCommentAction->trigger();
  EXPECT_EQ(author->currentText(), QStringLiteral("Olga Ray"));
  EXPECT_TRUE(page.DeleteCommentAction->isEnabled());
  EXPECT_FALSE(page.CommentEdit->isReadOnly());
  page.CommentEdit->setFocus();
  page.CommentEdit->insertPlainText(QStringLiteral("Washer ordered"));
  // Read from another session, the count is still 1: the new comment exists only in the form's
  // open transaction until the job is saved.
  EXPECT_EQ(Committed(R"(SELECT count(*) FROM "JobComment")"), QStringLiteral("1")) << "inside the job's edit";
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Committed(R"(SELECT string_agg(concat_ws(',', "Comment", "CompanyContactID"), '|' ORDER BY "JobCommentID")
                         FROM "JobComment" WHERE "JobID" = 501)"),
            QString::fromUtf8(c.stored));
  // After Cancel the caption has to fall back to 1, so the page must count again and not keep the
  // number it had during the edit.
  EXPECT_EQ(TabOf(*form, form->JobCommentsTS), QString::fromUtf8(c.caption));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(
    Comments, JobTabsCommentSaveTest,
    ::testing::Values(
        JobTabsCommentSaveCase{"SaveKeepsIt", true, "Quote attached,602|Washer ordered,601", "Comments (2)"},
        JobTabsCommentSaveCase{"CancelDropsIt", false, "Quote attached,602", "Comments (1)"}),
    [](const ::testing::TestParamInfo<JobTabsCommentSaveCase> &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- sub jobs

struct JobTabsUnlinkCase {
  const char *label;
  // With fsBrowse the test opens no edit, and "save" is then not looked at.
  int state; // fsBrowse, or fsEdit ended by Save or Cancel
  bool save;
  const char *parentAfter;
  const char *captionAfter;
};

class JobTabsUnlinkTest : public JobTabsTest, public ::testing::WithParamInterface<JobTabsUnlinkCase> {};

TEST_P(JobTabsUnlinkTest, UnlinkRunsInTheJobsEditWhenOneIsOpen) {
  const JobTabsUnlinkCase &c = GetParam();
  LogInAsOlga();
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobSubJobsPage &page = *form->SubJobsPage;
  EXPECT_EQ(TabOf(*form, form->SubJobTS), QStringLiteral("Sub Jobs (2)"));
  if (c.state == fsEdit) {
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
  }
  // Puts the list on 511, the sub job that the action then unlinks; 512 stays as the one that must
  // not be touched.
  ASSERT_TRUE(page.SubJobListSP->Locate(QStringLiteral("JobID"), 511));
  ASSERT_TRUE(page.UnlinkSubJobAction->isEnabled());
  page.UnlinkSubJobAction->trigger();
  // The form's own list is shorter at once in every case, also inside an edit that is not yet
  // committed.
  EXPECT_EQ(TabOf(*form, form->SubJobTS), QStringLiteral("Sub Jobs (1)"));
  if (c.state == fsEdit) {
    // Other sessions still see the link at this point. Had the unlink run outside the job's
    // transaction, Cancel could not bring it back.
    EXPECT_EQ(Committed(R"(SELECT "ParentID" FROM "Job" WHERE "JobID" = 511)"), QStringLiteral("501"))
        << "inside the job's edit";
    if (c.save)
      Save(*form);
    else
      Cancel(*form);
  }
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Committed(R"(SELECT coalesce("ParentID"::text, '<none>') FROM "Job" WHERE "JobID" = 511)"),
            QString::fromUtf8(c.parentAfter));
  // Holds in every case: the other sub job keeps its parent.
  EXPECT_EQ(Committed(R"(SELECT "ParentID" FROM "Job" WHERE "JobID" = 512)"), QStringLiteral("501"));
  EXPECT_EQ(TabOf(*form, form->SubJobTS), QString::fromUtf8(c.captionAfter));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(
    SubJobs, JobTabsUnlinkTest,
    ::testing::Values(JobTabsUnlinkCase{"InBrowseAtOnce", fsBrowse, false, "<none>", "Sub Jobs (1)"},
                      JobTabsUnlinkCase{"InEditKeptBySave", fsEdit, true, "<none>", "Sub Jobs (1)"},
                      JobTabsUnlinkCase{"InEditUndoneByCancel", fsEdit, false, "501", "Sub Jobs (2)"}),
    [](const ::testing::TestParamInfo<JobTabsUnlinkCase> &info) { return std::string(info.param.label); });

TEST_F(JobTabsTest, UnlinkNeedsItsRightAndASubJob) {
  LogInAsOlga({QStringLiteral("UnlinkSubJobAction")});
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(TabOf(*form, form->SubJobTS), QStringLiteral("Sub Jobs (2)"));
  // The same job offers the action in JobTabsUnlinkTest, where nothing is denied, so here the
  // missing right is what disables it.
  EXPECT_FALSE(form->SubJobsPage->UnlinkSubJobAction->isEnabled());
  form->close();

  TJobDetailsFrm *alone = OpenOn(502);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(TabOf(*alone, alone->SubJobTS), QStringLiteral("Sub Jobs (0)"));
  EXPECT_FALSE(alone->SubJobsPage->UnlinkSubJobAction->isEnabled());
  // Run all the same, it does nothing.
  alone->SubJobsPage->UnlinkSubJob();
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
  // Both sub jobs of 501 are still linked after the call on job 502.
  EXPECT_EQ(Committed(R"(SELECT count(*) FROM "Job" WHERE "ParentID" = 501)"), QStringLiteral("2"));
}

// ---------------------------------------------------------------- information

TEST_F(JobTabsTest, TheTrainingAndCertificatesRequiredAreSavedWithTheJob) {
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Training" ("TrainingID", "TrainingDesc") VALUES (71, 'Working at heights');
INSERT INTO "LU_Certificate" ("CertificateID", "CertificateDesc") VALUES (81, 'Gas safety');
)SQL"));
  LogInAsOlga();
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobInformationPage &info = *form->InformationPage;
  EXPECT_EQ(TabOf(*form, form->InformationTS), QStringLiteral("Information"));
  EXPECT_FALSE(info.NewTrainingAction->isEnabled()) << "browse";
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Each action adds the row that the next line fills. The value is set on the dataset's field,
  // not through the grid's pick list, so this test covers the storing and not the choosing.
  info.NewTrainingAction->trigger();
  info.JobTrainingSP->FieldByName(u"TrainingID").SetValue(71);
  info.NewCertificateAction->trigger();
  info.JobCertificateSP->FieldByName(u"CertificateID").SetValue(81);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The test sets the training key only. The 501 in "501:71" shows that the form itself ties the
  // new row to its job, and the same holds for the certificate.
  EXPECT_EQ(Committed(R"(SELECT string_agg("JobID" || ':' || "TrainingID", ',') FROM "JobTraining")"),
            QStringLiteral("501:71"));
  EXPECT_EQ(Committed(R"(SELECT string_agg("JobID" || ':' || "CertificateID", ',') FROM "JobCertificate")"),
            QStringLiteral("501:81"));
}

// ---------------------------------------------------------------- attributes

class JobTabsAttributeTest : public JobTabsTest {
protected:
  void SetUp() override {
    JobTabsTest::SetUp();
    // Both jobs get the type with the two attributes, but only 501 has stored values. Job 502
    // therefore shows the same rows empty, which is what the unset picker needs.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobType" ("JobTypeID", "JobTypeDesc") VALUES (61, 'Survey');
INSERT INTO "LU_JobTypeField" ("JobTypeFieldID", "JobTypeID", "FieldName", "FieldTypeID", "OrderNo") VALUES
  (611, 61, 'Rooms', 0, 1), (615, 61, 'Last visit', 3, 2);
UPDATE "Job" SET "JobTypeID" = 61 WHERE "JobID" IN (501, 502);
INSERT INTO "JobField" ("JobID", "JobTypeFieldID", "Value") VALUES (501, 611, '4'), (501, 615, '2024-03-07');
)SQL"));
  }
  // The editor the inspector opens on a definition's row.
  static QWidget *OpenEditor(TAttributeInspector &inspector, int definition) {
    // A definition without a row in the inspector gives null, which the callers' assertions catch.
    QStandardItem *item = inspector.AttributeItem(definition);
    if (!item)
      return nullptr;
    inspector.setCurrentIndex(item->index());
    inspector.edit(item->index());
    // The editor is found by an object name that ends in the definition's key, such as
    // "JobTypeFieldEdit615", so an editor open on another row is not taken for it.
    return inspector.findChild<QWidget *>(QStringLiteral("JobTypeFieldEdit%1").arg(definition));
  }
};

// In the job's edit the stored date shows in its picker (an empty one leaves
// the picker unset); a value of the wrong type is refused with the server's
// words, the row keeps its value and the job still saves.
TEST_F(JobTabsAttributeTest, AStoredDateShowsAndAValueOfTheWrongTypeIsRefused) {
  LogInAsOlga();
  TJobDetailsFrm *alone = OpenOn(502);
  ASSERT_NE(alone, nullptr);
  Edit(*alone);
  // The cast gives null both when no editor opened and when it is of another class; the assertion
  // below covers the two.
  auto *unset = qobject_cast<TDateEdit *>(OpenEditor(*alone->AdditionalFieldInsp, 615));
  ASSERT_NE(unset, nullptr);
  // An attribute without a stored value must not show up as some default date that a save could
  // then write.
  EXPECT_FALSE(unset->Date().isValid());
  Cancel(*alone);
  alone->close();

  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  TAttributeInspector &inspector = *form->AdditionalFieldInsp;
  auto *picker = qobject_cast<TDateEdit *>(OpenEditor(inspector, 615));
  ASSERT_NE(picker, nullptr);
  // The stored text '2024-03-07' has to arrive in the picker as that date, while the row goes on
  // showing the text as it is stored.
  EXPECT_EQ(picker->Date(), QDate(2024, 3, 7));
  EXPECT_EQ(inspector.DisplayText(615), QStringLiteral("2024-03-07"));
  inspector.Discard();
  // Announced before the call, because StoreValue raises the message while it runs. The words are
  // those JobTabsProcsTest expects from the server for the same value.
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("\"four\" is not a whole number: Rooms can not take it."));
  EXPECT_FALSE(inspector.StoreValue(611, QStringLiteral("four")));
  EXPECT_EQ(inspector.DisplayText(611), QStringLiteral("4"));
  // PostgreSQL refuses further work in a transaction after a failed statement unless it is rolled
  // back to a savepoint. A second store that works shows that the refusal left the job's edit
  // usable.
  ASSERT_TRUE(inspector.StoreValue(611, QStringLiteral("5")));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The corrected value and the untouched date are both there, and the refused "four" is not.
  EXPECT_EQ(Committed(R"(SELECT string_agg("JobTypeFieldID" || '=' || "Value", ';' ORDER BY "JobTypeFieldID")
                         FROM "JobField" WHERE "JobID" = 501)"),
            QStringLiteral("611=5;615=2024-03-07"));
}

} // namespace

// ---------------------------------------------------------------- survey and safety checks

namespace {

// A survey carried out on the job: two answers, a defect on the first that
// job 511 repairs.
const char *const kJobTabsSurvey = R"SQL(
INSERT INTO "Survey" ("SurveyID", "Name") VALUES (7, 'Roof');
INSERT INTO "SurveyQuestion" ("SurveyQuestionID", "SurveyID", "Question", "ReferenceNo", "OrderIndex") VALUES
  (1, 7, 'Roof access safe?', '1.1', 0), (2, 7, 'Lighting working?', '1.2', 1);
INSERT INTO "JobSurvey" ("JobSurveyID", "JobID", "SurveyQuestionID", "Answer", "EnteredDate", "GPSLatitude",
                         "GPSLongitude") VALUES
  (71, 501, 1, 'No', '2026-03-01', '-33.865', '151.209'), (72, 501, 2, 'Yes', '2026-03-01', '12;x', NULL);
INSERT INTO "JobSurveyDefect" ("JobSurveyDefectID", "JobSurveyID", "DefectDate", "DefectDesc", "Location",
                               "EstimatedHours", "ChargeRequired", "JobID") VALUES
  (81, 71, '2026-03-01', 'Loose ladder', 'Roof', 1.5, false, 511);
)SQL";

// A run of a safety checklist on the job, with two answers.
const char *const kJobTabsSafetyCheck = R"SQL(
INSERT INTO "LU_SafetyCheckStatus" ("SafetyCheckStatusID", "SafetyCheckStatusDesc") VALUES (1, 'Started');
INSERT INTO "SafetyCheck" ("SafetyCheckID", "SafetyCheckName") VALUES (1, 'Hot works');
INSERT INTO "SafetyCheckQuestion" ("SafetyCheckQuestionID", "SafetyCheckID", "Question", "OrderIndex") VALUES
  (1, 1, 'Fire blanket on site?', 1), (2, 1, 'Permit signed?', 2);
INSERT INTO "JobSafetyCheck" ("JobSafetyCheckID", "JobID", "SafetyCheckID", "StartedDate", "TechnicianID", "StatusID")
VALUES (91, 501, 1, '2026-03-02', 601, 1);
INSERT INTO "JobSafetyCheckAnswer" ("JobSafetyCheckAnswerID", "JobSafetyCheckID", "SafetyCheckQuestionID", "Answer",
                                    "Comment", "EnteredDate") VALUES
  (1, 91, 1, 'Yes', NULL, '2026-03-02 08:00'), (2, 91, 2, 'Yes', 'By the manager', '2026-03-02 08:01');
)SQL";

class JobTabsComplianceTest : public JobTabsTest {
protected:
  void SetUp() override {
    JobTabsTest::SetUp();
    // Both scripts refer to jobs 501 and 511 or to contact 601, so they can run only after the
    // base fixture has inserted those.
    Sql(QString::fromUtf8(kJobTabsSafetyCheck));
    Sql(QString::fromUtf8(kJobTabsSurvey));
  }
};

// The survey's answers and the defects following the current answer, and
// the safety checks: the job's runs of checklists with their answers and
// sign-off.
TEST_F(JobTabsComplianceTest, SurveyAndSafetyChecksReadTheComplianceLists) {
  LogInAsOlga();
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobSurveyPage &survey = *form->SurveyPage;
  TJobSafetyCheckPage &safety = *form->SafetyCheckPage;
  EXPECT_TRUE(survey.Installed());
  EXPECT_TRUE(safety.Installed());
  // The two captions count different things: the survey its two answers, not the defect, and the
  // safety tab its one run, not the two answers in it.
  EXPECT_EQ(TabOf(*form, form->SurveyTS), QStringLiteral("Survey (2)"));
  EXPECT_EQ(TabOf(*form, form->SafetyCheckTS), QStringLiteral("Safety Check (1)"));
  EXPECT_EQ(survey.SurveyGrid->model()->rowCount(), 2);
  // Answer 71 is current at first and has the one defect. The grid shows the defects of the
  // current answer, so the number changes when the cursor moves.
  EXPECT_EQ(survey.SurveyDefectGrid->model()->rowCount(), 1);
  EXPECT_EQ(safety.SafetyCheckAnswerGrid->model()->rowCount(), 2);
  // The name comes from the run's technician, contact 601.
  EXPECT_EQ(safety.SignaturePnl->title(), QStringLiteral("Sign off by Olga Ray"));
  EXPECT_TRUE(survey.OpenSurveyMapAction->isEnabled());
  // The position is stored as text, and the address gives it with six decimals: '-33.865' becomes
  // -33.865000.
  EXPECT_EQ(survey.SurveyMapUrl().toString(), QStringLiteral("https://maps.google.com/maps?daddr=-33.865000,151.209000"));
  // An answer whose position is no number gives no address.
  ASSERT_TRUE(survey.JobSurveySP->Locate(QStringLiteral("JobSurveyID"), 72));
  // Answer 72 has no defect, so the grid must empty itself and not keep that of answer 71. Its
  // latitude '12;x' is no number and its longitude is null, hence no address and a disabled map
  // action.
  EXPECT_EQ(survey.SurveyDefectGrid->model()->rowCount(), 0);
  EXPECT_FALSE(survey.SurveyMapUrl().isValid());
  EXPECT_FALSE(survey.OpenSurveyMapAction->isEnabled());

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Adding and viewing defects and creating their jobs are the compliance
  // subsystem's dialogs' work: without them registered, nothing offers them.
  for (QAction *action : {survey.AddSurveyDefectAction, survey.ViewSurveyDefectAction,
                          survey.CreateSurveyDefectJobAction})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
  Save(*form);
  // The edit changed nothing, and saving it still has to return the form to browse without a
  // message.
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Defects are raised and put on repair jobs only on a job of a survey
// location: on any other job the charge and repair job columns, the add,
// delete and create-job commands and "Open Job" are hidden.
TEST_F(JobTabsComplianceTest, DefectCommandsShowOnlyOnAJobOfASurveyLocation) {
  // Job 502 is put on a survey location, while 501 stays without one and serves as the opposite
  // case. The three statements build on each other: the location names schedule 91 and the job
  // names location 92.
  Sql(QStringLiteral("INSERT INTO \"SurveySchedule\" (\"SurveyScheduleID\", \"ScheduleName\") VALUES (91, 'Roofs'); "
                     "INSERT INTO \"SurveyScheduleLocation\" (\"SurveyScheduleLocationID\", \"SurveyScheduleID\", "
                     "\"SurveyID\") VALUES (92, 91, 7); "
                     "UPDATE \"Job\" SET \"SurveyScheduleLocationID\" = 92 WHERE \"JobID\" = 502"));
  struct Case {
    const char *name;
    qint64 job;
    bool shown;
  };
  LogInAsOlga();
  // Both jobs are opened in one login, one after the other, so what differs is the job and not the
  // user's rights.
  for (const Case &c : {Case{"OfASurveyLocation", 502, true}, Case{"OfNone", 501, false}}) {
    SCOPED_TRACE(c.name);
    TJobDetailsFrm *form = OpenOn(c.job);
    ASSERT_NE(form, nullptr);
    TJobSurveyPage &survey = *form->SurveyPage;
    // Collects the titles of all hidden columns in their order and compares the whole list. A
    // column hidden by mistake fails the test just as one wrongly shown does.
    QStringList hidden;
    const QAbstractItemModel &columns = *survey.SurveyDefectGrid->model();
    for (int col = 0; col < columns.columnCount(); ++col)
      if (survey.SurveyDefectGrid->isColumnHidden(col))
        hidden << columns.headerData(col, Qt::Horizontal).toString();
    const QStringList expected = c.shown ? QStringList{} : QStringList{S("Charge Required"), S("Job ID")};
    EXPECT_EQ(hidden, expected);
    // Looks at whether the commands are shown, not at whether they are enabled, which depends on
    // other things as well.
    for (QAction *action : {survey.AddSurveyDefectAction, survey.DeleteSurveyDefectAction,
                            survey.CreateSurveyDefectJobAction, survey.OpenSurveyDefectJobAction})
      EXPECT_EQ(action->isVisible(), c.shown) << action->objectName().toStdString();
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false when
    // just its tab or the form is not on screen, and so could not tell the two cases apart.
    for (const char *button : {"AddSurveyDefectBtn", "DeleteSurveyDefectBtn", "CreateSurveyDefectJobBtn"}) {
      QWidget *widget = survey.SurveyTS->findChild<QWidget *>(QString::fromLatin1(button));
      ASSERT_NE(widget, nullptr) << button;
      EXPECT_EQ(widget->isHidden(), !c.shown) << button;
    }
    // Closes this job's form before the next job is opened.
    form->close();
  }
}

} // namespace
