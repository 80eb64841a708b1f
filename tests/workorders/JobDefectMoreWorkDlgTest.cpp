// "Additional Work for Assets" on a real server: the more-work jobs of a
// job asset, a new one raised inside the job's edit (the job's Cancel takes
// it back), the safety jobs of the checks ticked in "Defects" when the
// asset's type has checks, and nothing raised when read only.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DlgJobAssetCreateJob.h"
#include "DlgJobDefect.h"
#include "FrmJobDetails.h"
#include "JobDefectsSeed.h"
#include "TestDatabase.h"
#include "Utf8.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Fixture for the dialog that raises further jobs from an asset of job 501. The dialog is built on
// the job form's own connection, so what it writes belongs to whatever edit that form has open.
// Each test therefore chooses whether to call Edit before it raises a job.
class JobDefectMoreWorkDlgTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(JobDefectsSeedSql());
    RegisterJobForms();
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // Opens job 501 without starting an edit. The result can be null, so callers assert on it first.
  TJobDetailsFrm *JobForm() {
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
    return Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), 501);
  }
  // The descriptions of the jobs whose parent is 501, in key order and joined by "|"; an empty
  // string when there are none.
  QString RaisedFrom501() const {
    return Scalar(S("SELECT coalesce(string_agg(\"JobDesc\", '|' ORDER BY \"JobID\"), '') FROM \"Job\" "
                    "WHERE \"ParentID\" = 501"));
  }
};

TEST_F(JobDefectMoreWorkDlgTest, AMoreWorkJobIsRaisedInsideTheJobsEdit) {
  TJobDetailsFrm *form = JobForm();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  TJobAssetCreateJobDlg dialog(form->JobConnection, form);
  dialog.SetReadOnly(false);
  // Job asset 602 has no safety checks, so New goes straight to a plain more-work job without the
  // "Defects" dialog in between.
  dialog.SetJobAsset(0, 602);
  EXPECT_EQ(dialog.windowTitle(), S("Additional Work for Assets"));
  EXPECT_TRUE(dialog.AssetNameLbl->text().contains(S("Pump B")));
  EXPECT_EQ(dialog.JobCount(), 0);
  qint64 viewed = 0;
  // Starts as true so that the false expected below can only come from the handler having run.
  bool viewReadOnly = true;
  // Set up before the click, because the view opens modally inside it and would wait there for
  // someone to close it.
  auto view = OnNextModal<TJobDefectDlg>([&](TJobDefectDlg &job) {
    viewed = job.JobSP->FieldByName(u"JobID").AsLargeInt();
    viewReadOnly = job.ReadOnly();
    job.TemplateOkBtn->click();
  });
  dialog.NewJobBtn->click();
  EXPECT_EQ(dialog.JobCount(), 1);
  EXPECT_EQ(viewed, dialog.MoreWorkJobSP->FieldByName(u"JobID").AsLargeInt()) << "the new job shows in its view";
  EXPECT_FALSE(viewReadOnly);
  Cancel(*form);
  // Counts the rows themselves, so a job without a description would be noticed too.
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Job\" WHERE \"ParentID\" = 501")), S("0"));
  EXPECT_EQ(messages.Texts(), QStringList());
}

TEST_F(JobDefectMoreWorkDlgTest, TheTickedSafetyChecksRaiseTheirJobs) {
  TJobDetailsFrm *form = JobForm();
  ASSERT_NE(form, nullptr);
  // The form is not put in edit here, so the job raised can be read back straight away, with no
  // Save in between.
  TJobAssetCreateJobDlg dialog(form->JobConnection, form);
  dialog.SetReadOnly(false);
  dialog.SetJobAsset(0, 601);
  auto tick = OnNextModal<TJSACheckDlg>([](TJSACheckDlg &checks) {
    EXPECT_EQ(checks.windowTitle(), S("Defects"));
    TDataSet &t = *checks.CheckMemTbl;
    ASSERT_EQ(t.RecordCount(), 3);
    // Only one of the three checks is ticked, so exactly one job must come of it. The location
    // typed beside the check becomes the job's CallerLocation.
    for (t.First(); !t.Eof(); t.Next())
      if (t.FieldByName(u"Item").AsString() == S("Electrical")) {
        t.Edit();
        t.FieldByName(u"Defect").SetValue(true);
        t.FieldByName(u"Location").SetValue(S("Switch room"));
        t.Post();
      }
    checks.TemplateOkBtn->click();
  });
  dialog.NewJobBtn->click();
  EXPECT_EQ(dialog.JobCount(), 1);
  // The description is put together from the check's item and its defect text: "Electrical" and
  // "Live terminals".
  EXPECT_EQ(RaisedFrom501(), S("Electrical - Live terminals"));
  EXPECT_EQ(Scalar(S("SELECT \"CallerLocation\" FROM \"Job\" WHERE \"ParentID\" = 501")), S("Switch room"));
}

TEST_F(JobDefectMoreWorkDlgTest, ReadOnlyRaisesNothing) {
  TJobDetailsFrm *form = JobForm();
  ASSERT_NE(form, nullptr);
  TJobAssetCreateJobDlg dialog(form->JobConnection, form);
  dialog.SetReadOnly(true);
  dialog.SetJobAsset(0, 602);
  EXPECT_FALSE(dialog.NewJobBtn->isEnabled());
  // Called directly, past the disabled button, to show that the method itself also refuses to
  // raise a job when read only.
  dialog.NewJob();
  EXPECT_EQ(RaisedFrom501(), QString());
}

// One way of opening the view: whether job and dialog are read only, and the description the list
// must show once the view has closed.
struct JobDefectMoreWorkViewCase {
  const char *label;
  bool readOnly;
  const char *listed;
};

class JobDefectMoreWorkViewTest : public JobDefectMoreWorkDlgTest,
                                  public ::testing::WithParamInterface<JobDefectMoreWorkViewCase> {};

TEST_P(JobDefectMoreWorkViewTest, TheDotsOpenTheCurrentJobsViewAndItsOkReadsTheJobsAgain) {
  const JobDefectMoreWorkViewCase &c = GetParam();
  // Job 520 is a child of 501 on asset 42, the asset of job asset 602. That makes it the one
  // more-work job the dialog lists for 602.
  Sql(S("INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"SiteID\", \"ClientCompanyID\", \"CallerName\", "
        "\"ParentID\", \"JobDesc\") VALUES (520, 1, 21, 10, 'Caller', 501, 'Check pump');"
        "INSERT INTO \"JobAsset\" (\"JobAssetID\", \"JobID\", \"AssetID\") VALUES (620, 520, 42);"));
  TJobDetailsFrm *form = JobForm();
  ASSERT_NE(form, nullptr);
  if (!c.readOnly)
    Edit(*form);
  TJobAssetCreateJobDlg dialog(form->JobConnection, form);
  dialog.SetReadOnly(c.readOnly);
  dialog.SetJobAsset(0, 602);
  ASSERT_EQ(dialog.JobCount(), 1);
  EXPECT_EQ(dialog.ViewJobBtn->text(), S("..."));
  bool seen = false;
  auto view = OnNextModal<TJobDefectDlg>([&](TJobDefectDlg &job) {
    seen = true;
    EXPECT_EQ(job.windowTitle(), S("Job Details"));
    EXPECT_EQ(job.JobDescMemo->toPlainText(), S("Check pump"));
    EXPECT_EQ(job.ReadOnly(), c.readOnly);
    if (!c.readOnly) {
      // Selecting everything first makes the inserted text replace "Check pump" instead of being
      // added to it. The text goes in through the editor as a user's typing would.
      job.JobDescMemo->setFocus();
      job.JobDescMemo->selectAll();
      job.JobDescMemo->insertPlainText(S("Check pump seals"));
    }
    job.TemplateOkBtn->click();
  });
  dialog.ViewJobBtn->click();
  EXPECT_TRUE(seen);
  // Read from the dialog's list and not from the view, so "Check pump seals" appears only if the
  // list was read again after OK.
  EXPECT_EQ(dialog.MoreWorkJobSP->FieldByName(u"C_Description").AsString(), S(c.listed));
  EXPECT_EQ(messages.Texts(), QStringList());
}

// The same steps run twice: in the job's edit the changed text must reach the list, and read only
// the seeded text must stay.
INSTANTIATE_TEST_SUITE_P(Views, JobDefectMoreWorkViewTest,
                         ::testing::Values(JobDefectMoreWorkViewCase{"InTheJobsEdit", false, "Check pump seals"},
                                           JobDefectMoreWorkViewCase{"ReadOnly", true, "Check pump"}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
