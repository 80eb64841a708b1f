// The job's "Defect" panel on a real server: the defects that matter to the
// current job asset, those an earlier inspection found in grey; adding one
// through the defect dialog inside the job's edit; deleting, refused for a
// defect a job repairs; adding a defect to another job of the site and
// taking it off again, with the texts the user reads; and which commands
// the job's state and kind offer.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "DlgDefect.h"
#include "FrmJobDetails.h"
#include "JobDefectPanel.h"
#include "JobDefectsSeed.h"
#include "RecordPicker.h"
#include "RowColours.h"
#include "TestDatabase.h"
#include "Utf8.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>

namespace {

class JobDefectPanelTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(JobDefectsSeedSql());
    // Job 501 was raised by a maintenance schedule.
    Sql(S("UPDATE \"Job\" SET \"ScheduleID\" = 7 WHERE \"JobID\" = 501"));
    RegisterJobForms();
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // The panel on job jobId's form, on job asset jobAsset of asset.
  TJobDefectPanel *PanelOn(qint64 jobId, qint64 jobAsset, qint64 asset) {
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
    m_form = Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), jobId);
    if (!m_form)
      return nullptr;
    auto *host = new QWidget(m_form);
    auto *panel = new TJobDefectPanel(*m_form, host);
    panel->JobLoaded();
    panel->SetJobAsset(jobAsset, asset);
    m_form->StateRules->Apply(m_form->FormState);
    return panel;
  }
  static QString Listed(TJobDefectPanel &panel) {
    QStringList rows;
    TDataSet &t = *panel.JobAssetDefectSP;
    for (int row = 0; row < t.RecordCount(); ++row)
      rows << t.ValueAt(row, t.FieldByName(u"JobAssetDefectID").Index()).toString();
    return rows.join(QLatin1Char(','));
  }
  static void Go(TJobDefectPanel &panel, int defect) {
    TDataSet &t = *panel.JobAssetDefectSP;
    for (t.First(); !t.Eof(); t.Next())
      if (t.FieldByName(u"JobAssetDefectID").AsInteger() == defect) {
        panel.DefectGrid->selectRow(t.RecNo() - 1);
        return;
      }
    ADD_FAILURE() << "defect " << defect << " not listed";
  }
  QString Repairs() const {
    return Scalar(QStringLiteral("SELECT string_agg(\"JobAssetDefectID\" || ':' || coalesce(\"JobID\"::text, '-'), ',' "
                                 "ORDER BY \"JobAssetDefectID\") FROM \"JobAssetDefect\""));
  }
  TJobDetailsFrm *m_form = nullptr;
};

TEST_F(JobDefectPanelTest, ListsTheDefectsThatMatterToTheJobAssetThoseFoundEarlierGrey) {
  TJobDefectPanel *panel = PanelOn(501, 601, 41);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Listed(*panel), S("704,701,706"));
  auto *colours = qobject_cast<TRowColours *>(panel->DefectGrid->itemDelegate());
  ASSERT_NE(colours, nullptr);
  const auto textOf = [&](int row) {
    return colours->Style(panel->DefectGrid->model()->index(row, 2)).palette.color(QPalette::Text);
  };
  EXPECT_NE(textOf(1), QColor(Qt::gray)); // 701, found by this job
  EXPECT_EQ(textOf(2), QColor(Qt::gray)); // 706, found by job 500
}

TEST_F(JobDefectPanelTest, TheCommandsFollowTheJobsStateAndKind) {
  TJobDefectPanel *panel = PanelOn(501, 601, 41);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->CreateDefectJobAction->isEnabled());
  EXPECT_FALSE(panel->AddDefectAction->isEnabled());
  EXPECT_FALSE(panel->DeleteDefectAction->isEnabled());
  Edit(*m_form);
  EXPECT_FALSE(panel->CreateDefectJobAction->isEnabled());
  EXPECT_TRUE(panel->AddDefectAction->isEnabled());
  EXPECT_TRUE(panel->DeleteDefectAction->isEnabled());
  Cancel(*m_form);
  // A job no schedule raised offers no defect commands of its own.
  m_form->SetPrimaryID(502);
  panel->JobLoaded();
  EXPECT_FALSE(panel->AddDefectAction->isVisible());
  EXPECT_FALSE(panel->CreateDefectJobAction->isVisible());
  EXPECT_TRUE(panel->AttachDefectAction->isVisible());
}

TEST_F(JobDefectPanelTest, ANewDefectIsAddedInsideTheJobsEdit) {
  TJobDefectPanel *panel = PanelOn(501, 602, 42);
  ASSERT_NE(panel, nullptr);
  std::optional<bool> added;
  panel->DefectAdded = [&added](bool completed) { added = completed; };
  Edit(*m_form);
  auto type = OnNextModal<TDefectDlg>([](TDefectDlg &dialog) {
    dialog.DefectSP->FieldByName(u"DefectDesc").SetValue(S("Impeller worn"));
    dialog.TemplateOkBtn->click();
  });
  panel->AddDefectAction->trigger();
  ASSERT_TRUE(added.has_value());
  EXPECT_FALSE(*added);
  EXPECT_EQ(panel->JobAssetDefectSP->RecordCount(), 2);
  Cancel(*m_form);
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"JobAssetDefect\" WHERE \"DefectDesc\" = 'Impeller worn'")), S("0"));
}

TEST_F(JobDefectPanelTest, DeletingIsRefusedForADefectAJobRepairsAndAskedOtherwise) {
  TJobDefectPanel *panel = PanelOn(501, 601, 41);
  ASSERT_NE(panel, nullptr);
  Edit(*m_form);
  Go(*panel, 704);
  messages.Expect(TMsgDlgType::mtError, S("Delete failed. Can not delete defect attached to job."));
  panel->DeleteDefectAction->trigger();
  Go(*panel, 701);
  messages.Expect(TMsgDlgType::mtConfirmation, S("Are you sure you want to delete this defect?"), mrYes);
  panel->DeleteDefectAction->trigger();
  EXPECT_EQ(Listed(*panel), S("704,706"));
  // Inside the job's edit: its Cancel brings the defect back.
  Cancel(*m_form);
  EXPECT_EQ(Repairs(), S("701:-,702:-,703:-,704:502,705:-,706:-"));
}

TEST_F(JobDefectPanelTest, ADefectIsAddedToAnotherJobOfTheSiteAndTakenOffAgain) {
  TJobDefectPanel *panel = PanelOn(501, 601, 41);
  ASSERT_NE(panel, nullptr);
  Go(*panel, 704);
  messages.Expect(TMsgDlgType::mtInformation, S("Defect already added to job."));
  panel->AttachDefectAction->trigger();
  Go(*panel, 701);
  auto choose = OnNextModal<TPickerDlg>([](TPickerDlg &lookup) {
    EXPECT_EQ(lookup.windowTitle(), S("Lookup"));
    TDataSet &jobs = *lookup.Rows();
    for (jobs.First(); !jobs.Eof(); jobs.Next())
      if (jobs.FieldByName(u"JobID").AsInteger() == 502)
        break;
    lookup.TemplateOkBtn->click();
  });
  messages.Expect(TMsgDlgType::mtInformation, S("Selected defect added to job 502 successfully."));
  panel->AttachDefectAction->trigger();
  EXPECT_EQ(Repairs(), S("701:502,702:-,703:-,704:502,705:-,706:-"));
  Go(*panel, 706);
  messages.Expect(TMsgDlgType::mtInformation, S("Defect not added to job."));
  panel->RemoveDefectFromJobAction->trigger();
  Go(*panel, 704);
  messages.Expect(TMsgDlgType::mtInformation, S("Defect removed from defect job successfully."));
  panel->RemoveDefectFromJobAction->trigger();
  EXPECT_EQ(Repairs(), S("701:502,702:-,703:-,704:-,705:-,706:-"));
}

} // namespace
