// The defects of the job's assets on the job form itself: the panel under
// the asset grid follows the asset chosen in it; a defect recorded there
// marks that job asset inspected with a defect (a repaired one marks
// nothing), inside the job's edit, so that Save keeps the marks and the
// defect and Cancel takes both back; "..." raises more work for the asset,
// which then needs more work.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "DlgDefect.h"
#include "DlgJobAssetCreateJob.h"
#include "DlgJobDefect.h"
#include "FrmJobDetails.h"
#include "JobAssetsPage.h"
#include "JobDefectPanel.h"
#include "JobDefectsSeed.h"
#include "TestDatabase.h"
#include "Utf8.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>

namespace {

// Job 501 was raised by a schedule and works on pumps A (job asset 601)
// and B (602) and fan C (603).
class JobAssetDefectsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(JobDefectsSeedSql());
    Sql(S("UPDATE \"Job\" SET \"ScheduleID\" = 7 WHERE \"JobID\" = 501"));
    RegisterJobForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  TJobDetailsFrm *OpenJob() {
    TJobDetailsFrm *form = Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), 501);
    if (form)
      form->JobPageControl->setCurrentWidget(form->AssetsTS);
    return form;
  }
  // Moves the job-asset list onto the job asset, as a click on its row does.
  static void ChooseJobAsset(TJobAssetsPage &page, int jobAsset) {
    TDataSet &rows = *page.JobAssetSP;
    const int key = rows.FieldByName(u"JobAssetID").Index();
    for (int row = 0; row < rows.RecordCount(); ++row)
      if (rows.ValueAt(row, key).toInt() == jobAsset) {
        rows.SetRecNo(row + 1);
        return;
      }
    ADD_FAILURE() << "job asset " << jobAsset << " not listed";
  }
  static QString Defects(TJobAssetsPage &page) {
    QStringList rows;
    TDataSet &t = *page.DefectPanel->JobAssetDefectSP;
    if (t.Active())
      for (int row = 0; row < t.RecordCount(); ++row)
        rows << t.ValueAt(row, t.FieldByName(u"JobAssetDefectID").Index()).toString();
    return rows.join(QLatin1Char(','));
  }
  // Job asset 602 as committed: "maintained:defect:more work:stamped".
  QString StoredMarks() const {
    return Scalar(S("SELECT concat_ws(':', coalesce(\"Maintained\"::text, '-'), coalesce(\"Defect\"::text, '-'), "
                    "coalesce(\"RequiresMoreWork\"::text, '-'), \"EnteredDate\" IS NOT NULL) "
                    "FROM \"JobAsset\" WHERE \"JobAssetID\" = 602"));
  }
  QString StoredNewDefects() const {
    return Scalar(S("SELECT count(*) FROM \"JobAssetDefect\" WHERE \"DefectDesc\" = 'Impeller worn'"));
  }
};

TEST_F(JobAssetDefectsTest, ThePanelFollowsTheAssetChosenInTheGrid) {
  TJobDetailsFrm *form = OpenJob();
  ASSERT_NE(form, nullptr);
  TJobAssetsPage &page = *form->AssetsPage;
  EXPECT_TRUE(page.DefectPanel->NewDefectBtn->isVisibleTo(form)) << "a schedule job records defects";
  ChooseJobAsset(page, 602);
  EXPECT_EQ(Defects(page), S("702"));
  ChooseJobAsset(page, 601);
  EXPECT_EQ(Defects(page), S("704,701,706"));
}

struct JobAssetDefectsCase {
  const char *name;
  bool completed;
  bool save;
  const char *marks;   // job asset 602 afterwards, as StoredMarks
  const char *defects; // the new defect stored
};

const JobAssetDefectsCase kJobAssetDefectsCases[] = {
    {"AnOpenDefectMarksTheAssetAndSaveKeepsBoth", false, true, "true:true:false:t", "1"},
    {"CancelTakesBackTheDefectAndTheMarks", false, false, "false:-:false:f", "0"},
    {"ARepairedDefectLeavesTheMarksAsTheyWere", true, true, "false:-:false:f", "1"},
};

class JobAssetDefectsCaseTest : public JobAssetDefectsTest,
                                public ::testing::WithParamInterface<JobAssetDefectsCase> {};

TEST_P(JobAssetDefectsCaseTest, ADefectRecordedThroughThePanel) {
  const JobAssetDefectsCase &c = GetParam();
  TJobDetailsFrm *form = OpenJob();
  ASSERT_NE(form, nullptr);
  TJobAssetsPage &page = *form->AssetsPage;
  Edit(*form);
  ChooseJobAsset(page, 602);
  auto record = OnNextModal<TDefectDlg>([&c](TDefectDlg &dialog) {
    dialog.DefectSP->FieldByName(u"DefectDesc").SetValue(S("Impeller worn"));
    if (c.completed)
      dialog.DefectSP->FieldByName(u"CompletedDate").SetValue(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    dialog.TemplateOkBtn->click();
  });
  page.DefectPanel->NewDefectBtn->click();
  EXPECT_EQ(Defects(page).split(QLatin1Char(',')).size(), 2) << "the new defect listed at once";
  if (!c.completed) {
    EXPECT_TRUE(page.JobAssetSP->FieldByName(u"Maintained").AsBoolean());
    EXPECT_TRUE(page.JobAssetSP->FieldByName(u"Defect").AsBoolean());
  }
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(StoredMarks(), S(c.marks));
  EXPECT_EQ(StoredNewDefects(), S(c.defects));
}

INSTANTIATE_TEST_SUITE_P(Defects, JobAssetDefectsCaseTest, ::testing::ValuesIn(kJobAssetDefectsCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(JobAssetDefectsTest, MoreWorkRaisedForTheAssetMarksItAsNeedingMoreWork) {
  TJobDetailsFrm *form = OpenJob();
  ASSERT_NE(form, nullptr);
  TJobAssetsPage &page = *form->AssetsPage;
  ChooseJobAsset(page, 602);
  EXPECT_TRUE(page.MoreWorkAction->isEnabled()) << "a schedule job's assets take more work";
  Edit(*form);
  ChooseJobAsset(page, 602);
  int listed = -1;
  // The new job shows in its view at once.
  auto view = OnNextModal<TJobDefectDlg>([](TJobDefectDlg &job) { job.TemplateOkBtn->click(); });
  auto raise = OnNextModal<TJobAssetCreateJobDlg>([&listed](TJobAssetCreateJobDlg &dialog) {
    dialog.NewJob();
    listed = dialog.JobCount();
    dialog.TemplateOkBtn->click();
  });
  page.MoreWorkAction->trigger();
  EXPECT_EQ(listed, 1);
  Save(*form);
  EXPECT_EQ(StoredMarks(), S("true:true:true:f"));
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"JobAsset\" WHERE \"AssetID\" = 42 AND \"JobID\" <> 501")), S("1"));
}

} // namespace
