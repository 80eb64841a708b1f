// The job form's survey defects with the compliance subsystem's dialogs, on
// a real server: a defect typed into its dialog and costed from the
// survey's schedule is kept by the job's Save and dropped by its Cancel; a
// defect a repair job holds is not deleted; ticked defects become one
// repair job, once.

#include "DlgJobSurveyDefect.h"
#include "FrmJobDetails.h"
#include "JobTabs.h"
#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "LineDialogRegistry.h"
#include "Money.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A survey job (of survey location 97) of two answers: defects 81 and 82 wait for a repair, 83 is
// on repair job 511. The survey prices its defects from schedule 3.
const char *const kSurveyJob = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Client Co');
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "JobDesc", "SurveyScheduleLocationID")
VALUES (501, 1, 'Caller', 11, 'Roof survey', 97), (511, 1, 'Repairs', 11, 'Earlier repair', NULL);
INSERT INTO "LU_MatrixType" ("MatrixTypeID", "MatrixTypeDesc", "Default") VALUES (1, 'Site risk', true)
ON CONFLICT DO NOTHING;
INSERT INTO "SurveyDefectCost" ("SurveyDefectCostID", "SurveyDefectCostDesc") VALUES (3, 'Rates');
INSERT INTO "SurveyDefectCostItem" ("SurveyDefectCostItemID", "SurveyDefectCostID", "RefCode", "CostItemDesc", "Cost")
VALUES (31, 3, 'RF-01', 'Replace tile', 45.5), (32, 3, 'GT-01', 'Clear gutter', 18.25);
INSERT INTO "Survey" ("SurveyID", "Name", "MatrixTypeID", "SurveyDefectCostID") VALUES (7, 'Roof', 1, 3);
INSERT INTO "SurveyQuestion" ("SurveyQuestionID", "SurveyID", "Question", "ReferenceNo", "OrderIndex") VALUES
  (1, 7, 'Roof sound?', '1.1', 0), (2, 7, 'Gutters clear?', '1.2', 1);
INSERT INTO "JobSurvey" ("JobSurveyID", "JobID", "SurveyQuestionID", "Answer", "EnteredDate") VALUES
  (71, 501, 1, 'No', '2026-03-01 09:00'), (72, 501, 2, 'No', '2026-03-01 09:05');
INSERT INTO "JobSurveyDefect" ("JobSurveyDefectID", "JobSurveyID", "SurveyQuestionID", "DefectDate", "DefectDesc",
                               "Location", "JobID") VALUES
  (81, 71, 1, '2026-03-01', 'Slipped tile', 'North', NULL),
  (82, 72, 2, '2026-03-01', 'Blocked gutter', 'East', NULL),
  (83, 71, 1, '2026-02-01', 'Old repair', 'West', 511);
)SQL";

class JobSurveyDefectsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kSurveyJob));
    RegisterJobForms();
    RegisterJobSurveyDialogs();
  }
  void TearDown() override {
    for (const char *dialog : {"TJobSurveyDefectDlg", "TCreateSurveyDefectJobDlg"})
      UnregisterLineDialog(QString::fromLatin1(dialog));
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  void LogInDenied(const QStringList &denied = {}) {
    for (const QString &right : denied)
      Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                         "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                         "WHERE a.\"FormName\" = 'TJobDetailsFrm' AND a.\"ActionName\" = $1"),
          {Text(right)});
    LogIn(QStringLiteral("sue"));
  }
  TJobDetailsFrm *OpenOn(qint64 key) { return Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), key); }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // The survey defects of the job as another session sees them.
  QString Stored() const {
    return Scalar(QStringLiteral(
        "SELECT coalesce(string_agg(d.\"JobSurveyDefectID\" || ':' || d.\"DefectDesc\" || ':' || "
        "coalesce(d.\"JobID\"::text, '-'), ',' ORDER BY d.\"JobSurveyDefectID\"), '') FROM \"JobSurveyDefect\" d"));
  }
  QString Lines() const {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(c.\"Size\" || ':' || c.\"UnitCost\" || ':' || "
                                 "c.\"EstimatedCost\", ',' ORDER BY c.\"JobSurveyDefectCostID\"), '') "
                                 "FROM \"JobSurveyDefectCost\" c"));
  }
};

// A defect typed into the dialog, with a cost line priced from the survey's
// schedule, is in the job's edit: the job's Save keeps it, its Cancel drops
// it (the key it took stays taken).
TEST_F(JobSurveyDefectsTest, NewDefectGoesWithTheJobsSaveOrCancel) {
  LogInDenied();
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "Save" : "Cancel");
    TJobDetailsFrm *form = OpenOn(501);
    ASSERT_NE(form, nullptr);
    TJobSurveyPage &survey = *form->SurveyPage;
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
    ASSERT_TRUE(survey.JobSurveySP->Locate(QStringLiteral("JobSurveyID"), 71));
    ASSERT_TRUE(survey.AddSurveyDefectAction->isEnabled());
    qint64 made = 0;
    const auto answer = OnNextModal<TJobSurveyDefectDlg>([&](TJobSurveyDefectDlg &dialog) {
      made = dialog.DefectID();
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Survey Defect"));
      EXPECT_TRUE(dialog.DetailsPnl->isEnabled());
      dialog.DefectDescMemo->setFocus();
      QTest::keyClicks(dialog.DefectDescMemo, QStringLiteral("Cracked ridge"));
      dialog.AddCostItemAction->trigger();
      dialog.DefectCostSP->FieldByName(u"Size").SetValue(4);
      dialog.SetCostItem(31, TMoney::FromUnits(455000));
      dialog.TemplateOkBtn->click();
    });
    survey.AddSurveyDefectAction->trigger();
    ASSERT_GT(made, 0);
    EXPECT_EQ(survey.JobSurveyDefectSP->RecordCount(), 3);
    (save ? form->TemplateSaveBtn : form->TemplateCancelBtn)->click();
    ASSERT_EQ(form->FormState, fsBrowse) << Said();
    EXPECT_EQ(Stored(), save ? QStringLiteral("81:Slipped tile:-,82:Blocked gutter:-,83:Old repair:511,%1:Cracked ridge:-")
                                   .arg(made)
                             : QStringLiteral("81:Slipped tile:-,82:Blocked gutter:-,83:Old repair:511"));
    EXPECT_EQ(Lines(), save ? QStringLiteral("4.00:45.5000:182.0000") : QString());
    Sql(QStringLiteral("DELETE FROM \"JobSurveyDefect\" WHERE \"JobSurveyDefectID\" > 83"));
    form->close();
  }
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// A cost line's estimate is its size at the price picked, in four decimals;
// no size is nothing; a later size is priced at the line's own price, not
// the schedule's of today.
TEST_F(JobSurveyDefectsTest, CostLineIsPricedAtThePricePicked) {
  LogInDenied();
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  TJobSurveyDefectDlg dialog(form);
  dialog.LoadJob(form->JobConnection, 501);
  dialog.NewDefect(71, 1);
  EXPECT_EQ(dialog.SurveyDefectCostID(), 3);
  TDataSet &line = *dialog.DefectCostSP;
  struct Step {
    const char *name;
    QVariant size;
    int item; // 0: no item picked at this step
    const char *estimate;
  };
  const Step steps[] = {{"NoSizeIsNothing", QVariant(), 32, "0.0000"},
                        {"SizeAtThePricePicked", QVariant(2.5), 0, "45.6250"},
                        {"AnotherItemPricesTheSameSize", QVariant(), 31, "113.7500"}};
  dialog.AddCostItemAction->trigger();
  for (const Step &step : steps) {
    SCOPED_TRACE(step.name);
    if (step.size.isValid())
      line.FieldByName(u"Size").SetValue(step.size);
    if (step.item) {
      TSurveyDefectCostItemDlg picker(&dialog);
      picker.SetSurveyDefectCostID(3);
      ASSERT_TRUE(picker.CostItemSP->Locate(QStringLiteral("SurveyDefectCostItemID"), step.item));
      dialog.SetCostItem(picker.GetSurveyDefectCostItemID(), picker.GetCost());
    }
    EXPECT_EQ(line.FieldByName(u"EstimatedCost").AsCurrency().ToString(), QString::fromLatin1(step.estimate));
  }
  // The schedule's price changes; the line keeps its own.
  Sql(QStringLiteral("UPDATE \"SurveyDefectCostItem\" SET \"Cost\" = 99 WHERE \"SurveyDefectCostItemID\" = 31"));
  line.FieldByName(u"Size").SetValue(1);
  EXPECT_EQ(line.FieldByName(u"EstimatedCost").AsCurrency().ToString(), QStringLiteral("45.5000"));
  dialog.reject();
  Cancel(*form);
}

// Delete refuses a defect a repair job holds and asks before any other;
// the delete goes with the job's Save.
TEST_F(JobSurveyDefectsTest, DeleteRefusesADefectOnARepairJob) {
  LogInDenied();
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobSurveyPage &survey = *form->SurveyPage;
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  ASSERT_TRUE(survey.JobSurveySP->Locate(QStringLiteral("JobSurveyID"), 71));
  ASSERT_TRUE(survey.JobSurveyDefectSP->Locate(QStringLiteral("JobSurveyDefectID"), 83));
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Delete failed. Can not delete defect attached to job."));
  survey.DeleteSurveyDefectAction->trigger();
  ASSERT_TRUE(survey.JobSurveyDefectSP->Locate(QStringLiteral("JobSurveyDefectID"), 81));
  messages.Expect(QStringLiteral("Are you sure you want to delete this defect?"), mrNo);
  survey.DeleteSurveyDefectAction->trigger();
  messages.Expect(QStringLiteral("Are you sure you want to delete this defect?"), mrYes);
  survey.DeleteSurveyDefectAction->trigger();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Stored(), QStringLiteral("82:Blocked gutter:-,83:Old repair:511"));
}

// Create Job: the ticked defects, in the list's order, name the new job's
// lines "ReferenceNo Question - DefectDesc" and all go on it; with nothing
// ticked nothing is made or said.
TEST_F(JobSurveyDefectsTest, TickedDefectsMakeOneRepairJob) {
  struct Case {
    const char *name;
    std::vector<int> ticked;
    const char *description;
  };
  const Case cases[] = {{"NoneTicked", {}, ""},
                        {"TwoTicked", {81, 82}, "1.1 Roof sound? - Slipped tile\r\n1.2 Gutters clear? - Blocked gutter\r\n"}};
  LogInDenied();
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobSurveyPage &survey = *form->SurveyPage;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
    ASSERT_TRUE(survey.CreateSurveyDefectJobAction->isEnabled());
    QString described;
    QStringList listed;
    const auto answer = OnNextModal<TCreateSurveyDefectJobDlg>([&](TCreateSurveyDefectJobDlg &dialog) {
      TDataSet &table = *dialog.DefectTbl;
      for (int row = 0; row < table.RecordCount(); ++row)
        listed << table.ValueAt(row, table.FieldByName(u"JobSurveyDefectID").Index()).toString() + QLatin1Char(':') +
                      (table.ValueAt(row, table.FieldByName(u"L_Selected").Index()).toBool() ? u'1' : u'0');
      for (const int key : c.ticked) {
        ASSERT_TRUE(table.Locate(QStringLiteral("JobSurveyDefectID"), key));
        table.Edit();
        table.FieldByName(u"L_Selected").SetValue(true);
        table.Post();
      }
      described = dialog.JobDescription();
      dialog.TemplateOkBtn->click();
    });
    if (!c.ticked.empty())
      messages.Expect(QStringLiteral("Defect job created successfully."));
    const QString jobsBefore = Scalar(QStringLiteral("SELECT count(*) FROM \"Job\""));
    survey.CreateSurveyDefectJobAction->trigger();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("81:0"), QStringLiteral("83:0"), QStringLiteral("82:0")}));
    EXPECT_EQ(described, QString::fromLatin1(c.description));
    Save(*form);
    ASSERT_EQ(form->FormState, fsBrowse) << Said();
    if (c.ticked.empty()) {
      EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")), jobsBefore);
      continue;
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(DISTINCT d.\"JobID\") || ':' || min(j.\"JobDesc\") "
                                    "FROM \"JobSurveyDefect\" d JOIN \"Job\" j ON j.\"JobID\" = d.\"JobID\" "
                                    "WHERE d.\"JobSurveyDefectID\" IN (81, 82)")),
              QStringLiteral("1:") + QString::fromLatin1(c.description));
  }
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Defect job created successfully.")});
}

// The server makes a defect's repair job once: a defect already on one
// refuses the whole call, nothing made; so does a defect of another job, an
// empty list, a user without the right and a session not logged in.
TEST_F(JobSurveyDefectsTest, ServerMakesTheRepairJobOnceAndOnlyForTheRight) {
  const auto user = OrdinaryClient(QStringLiteral("una"), QStringLiteral("Secret-1"));
  const auto anonymous = ClientNotLoggedIn();
  const QString jobs = Scalar(QStringLiteral("SELECT count(*) FROM \"Job\""));
  const QString call = QStringLiteral("SELECT * FROM \"JobSurvey_CreateDefect\"(501, 'Fix', $1::bigint[])");
  EXPECT_EQ(FailureState(*user, call, {Text(QStringLiteral("{81,83}"))}), QStringLiteral("23505"));
  EXPECT_EQ(FailureState(*user, call, {Text(QStringLiteral("{}"))}), QStringLiteral("22023"));
  EXPECT_EQ(FailureState(*user,
                         QStringLiteral("SELECT * FROM \"JobSurvey_CreateDefect\"(511, 'Fix', '{82}'::bigint[])")),
            QStringLiteral("23514"));
  EXPECT_NE(FailureState(*anonymous, call, {Text(QStringLiteral("{81}"))}), QString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")), jobs);
  EXPECT_EQ(FailureState(*user, call, {Text(QStringLiteral("{81}"))}), QString());
  EXPECT_EQ(FailureState(*user, call, {Text(QStringLiteral("{81}"))}), QStringLiteral("23505"));
  // A user of a level denied the job form's commands makes none.
  const auto denied =
      OrdinaryClient(QStringLiteral("dan"), QStringLiteral("Secret-1"), {QStringLiteral("TJobDetailsFrm")});
  EXPECT_EQ(FailureState(*denied, call, {Text(QStringLiteral("{82}"))}), QStringLiteral("42501"));
}

// In browse the defect shows read only; without the right no command is
// offered.
TEST_F(JobSurveyDefectsTest, BrowseShowsTheDefectReadOnly) {
  LogInDenied({QStringLiteral("CreateSurveyDefectJobAction")});
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobSurveyPage &survey = *form->SurveyPage;
  ASSERT_TRUE(survey.JobSurveySP->Locate(QStringLiteral("JobSurveyID"), 71));
  EXPECT_FALSE(survey.AddSurveyDefectAction->isEnabled());
  EXPECT_FALSE(survey.DeleteSurveyDefectAction->isEnabled());
  ASSERT_TRUE(survey.ViewSurveyDefectAction->isEnabled());
  bool readOnly = false;
  QString described;
  const auto answer = OnNextModal<TJobSurveyDefectDlg>([&](TJobSurveyDefectDlg &dialog) {
    readOnly = !dialog.DetailsPnl->isEnabled() && dialog.DefectDescMemo->isReadOnly() &&
               !dialog.AddCostItemAction->isEnabled();
    described = dialog.DefectDescMemo->toPlainText();
    dialog.TemplateOkBtn->click();
  });
  survey.ViewSurveyDefectAction->trigger();
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(described, survey.JobSurveyDefectSP->FieldByName(u"DefectDesc").AsString());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_TRUE(survey.AddSurveyDefectAction->isEnabled());
  EXPECT_FALSE(survey.CreateSurveyDefectJobAction->isEnabled());
  Cancel(*form);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

} // namespace
