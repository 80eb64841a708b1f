// "Additional Work for Assets" on a real server: the more-work jobs of a
// job asset, a new one raised inside the job's edit (the job's Cancel takes
// it back), the safety jobs of the checks ticked in "Defects" when the
// asset's type has checks, and nothing raised when read only.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DlgJobAssetCreateJob.h"
#include "FrmJobDetails.h"
#include "JobDefectsSeed.h"
#include "TestDatabase.h"
#include "Utf8.h"

#include <QLabel>
#include <QPushButton>

namespace {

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
  TJobDetailsFrm *JobForm() {
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
    return Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), 501);
  }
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
  dialog.SetJobAsset(0, 602);
  EXPECT_EQ(dialog.windowTitle(), S("Additional Work for Assets"));
  EXPECT_TRUE(dialog.AssetNameLbl->text().contains(S("Pump B")));
  EXPECT_EQ(dialog.JobCount(), 0);
  dialog.NewJobBtn->click();
  EXPECT_EQ(dialog.JobCount(), 1);
  Cancel(*form);
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Job\" WHERE \"ParentID\" = 501")), S("0"));
  EXPECT_EQ(messages.Texts(), QStringList());
}

TEST_F(JobDefectMoreWorkDlgTest, TheTickedSafetyChecksRaiseTheirJobs) {
  TJobDetailsFrm *form = JobForm();
  ASSERT_NE(form, nullptr);
  TJobAssetCreateJobDlg dialog(form->JobConnection, form);
  dialog.SetReadOnly(false);
  dialog.SetJobAsset(0, 601);
  auto tick = OnNextModal<TJSACheckDlg>([](TJSACheckDlg &checks) {
    EXPECT_EQ(checks.windowTitle(), S("Defects"));
    TDataSet &t = *checks.CheckMemTbl;
    ASSERT_EQ(t.RecordCount(), 3);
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
  dialog.NewJob();
  EXPECT_EQ(RaisedFrom501(), QString());
}

} // namespace
