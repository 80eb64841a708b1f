// The defect dialog on a real server: it writes inside the job's edit
// under a savepoint of its own (its Cancel undoes only its own work, the
// job's Cancel takes its defect back, the job's Save keeps it), its risk
// labels show the server's rating and colours of each pair chosen, a new
// defect is described by the standard defects picked, and the asset form's
// "..." opens a defect in it, read only. Its Documents tab shows the
// defect's own links, and what is linked there goes with the defect.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "AssetTestTagPage.h"
#include "DlgDefect.h"
#include "FrmDocument.h"
#include "AssetInfoPages.h"
#include "FrmAssetDetails.h"
#include "FrmJobDetails.h"
#include "JobDefectsSeed.h"
#include "RecordPicker.h"
#include "StoredColour.h"
#include "TestDatabase.h"
#include "Utf8.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

class JobDefectDlgTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(JobDefectsSeedSql());
    // Defects 701 and 704 are rated likely and major.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_Probability" ("ProbabilityID", "ProbabilityDesc", "Rank") VALUES (1, 'Rare', 1), (2, 'Likely', 2);
INSERT INTO "LU_Consequence" ("ConsequenceID", "ConsequenceDesc", "Rank") VALUES (1, 'Minor', 1), (2, 'Major', 2);
INSERT INTO "LU_RiskRating" ("ProbabilityID", "ConsequenceID", "RiskDesc", "BackColor", "FontColor") VALUES
  (2, 2, 'Extreme', 255, 16777215), (1, 1, 'Low', 65280, 0);
UPDATE "JobAssetDefect" SET "ProbabilityID" = 2, "ConsequenceID" = 2 WHERE "JobAssetDefectID" IN (701, 704);
)SQL"));
    RegisterJobForms();
    RegisterAssetForms();
  }
  void TearDown() override {
    SetAssetDefectViewer({});
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    UnregisterFormClass(QStringLiteral("TAssetDetailsFrm"));
    RecordFormTest::TearDown();
  }
  QString Defects() const {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(\"JobAssetDefectID\" || ':' || coalesce(\"DefectDesc\", '-'), "
                                 "',' ORDER BY \"JobAssetDefectID\"), '') FROM \"JobAssetDefect\" WHERE \"JobAssetID\" = 602"));
  }
  // Job 501 in edit, for an administrator.
  TJobDetailsFrm *EditJob() {
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
    TJobDetailsFrm *form = Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), 501);
    if (form)
      Edit(*form);
    return form;
  }
  // A new defect of job asset 602 typed in the dialog over the job form's
  // edit, closed with OK or Cancel.
  void AddDefect(TJobDetailsFrm &form, const QString &text, bool ok) {
    TDefectDlg dialog(&form);
    dialog.LoadJobAsset(form.JobConnection, 602);
    dialog.NewDefect(602, 42);
    dialog.SetReadOnly(false);
    dialog.DefectSP->FieldByName(u"DefectDesc").SetValue(text);
    if (ok)
      dialog.TemplateOkBtn->click();
    else
      dialog.TemplateCancelBtn->click();
  }
  // Documents 901 to 903; 901 linked to defect 701, 902 to defect 702 and
  // to asset 41, whose key is also 701's.
  void SeedDocuments() {
    Sql(QStringLiteral(R"SQL(
INSERT INTO "Document" ("DocumentID", "DocumentName", "DateEntered", "EnteredBy") VALUES
  (901, 'plan.pdf', localtimestamp, 1), (902, 'photo.jpg', localtimestamp, 1), (903, 'quote.pdf', localtimestamp, 1);
INSERT INTO "DocumentLink" ("DocumentID", "DocumentTypeID", "PrimaryID") VALUES (901, 29, 701), (902, 29, 702), (902, 10, 701);
)SQL"));
  }
  QString DefectLinks(qint64 defectId) const {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(\"DocumentID\"::text, ',' ORDER BY \"DocumentID\"), '') "
                                 "FROM \"DocumentLink\" WHERE \"DocumentTypeID\" = 29 AND \"PrimaryID\" = $1"),
                  {Int(defectId)});
  }
  static void LinkDocument(TDefectDlg &dialog, int documentId) {
    dialog.Document->LinksSP->Append();
    dialog.Document->LinksSP->FieldByName(u"DocumentID").SetValue(documentId);
  }
};

TEST_F(JobDefectDlgTest, TheDocumentsTabShowsTheDefectsLinksWhichGoWithItsOkOrCancel) {
  SeedDocuments();
  TJobDetailsFrm *form = EditJob();
  ASSERT_NE(form, nullptr);
  {
    TDefectDlg dialog(form);
    dialog.LoadJobAsset(form->JobConnection, 601);
    dialog.OpenDefect(701);
    dialog.SetReadOnly(false);
    ASSERT_NE(dialog.Document, nullptr);
    const int page = dialog.DefectPageControl->indexOf(dialog.DocumentTS);
    ASSERT_GE(page, 0);
    // Only the defect's link, not the asset's with the same key.
    EXPECT_EQ(dialog.DefectPageControl->tabText(page), S("Documents (1)"));
    ASSERT_EQ(dialog.Document->LinksSP->RecordCount(), 1);
    EXPECT_EQ(dialog.Document->CurrentDocumentID(), 901);
    EXPECT_TRUE(dialog.Document->AddBtn->isEnabled());
    LinkDocument(dialog, 902);
    dialog.TemplateCancelBtn->click();
  }
  {
    TDefectDlg dialog(form);
    dialog.LoadJobAsset(form->JobConnection, 601);
    dialog.OpenDefect(701);
    dialog.SetReadOnly(false);
    LinkDocument(dialog, 903);
    dialog.TemplateOkBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // Inside the job's edit until its Save.
  EXPECT_EQ(DefectLinks(701), S("901"));
  Save(*form);
  EXPECT_EQ(DefectLinks(701), S("901,903"));

  // A new defect's documents are linked to its new key.
  Edit(*form);
  qint64 newDefect = 0;
  {
    TDefectDlg dialog(form);
    dialog.LoadJobAsset(form->JobConnection, 602);
    dialog.NewDefect(602, 42);
    dialog.SetReadOnly(false);
    newDefect = dialog.DefectID();
    EXPECT_EQ(dialog.Document->LinksSP->RecordCount(), 0);
    LinkDocument(dialog, 901);
    dialog.TemplateOkBtn->click();
  }
  ASSERT_GT(newDefect, 0);
  Save(*form);
  EXPECT_EQ(DefectLinks(newDefect), S("901"));
  EXPECT_EQ(messages.Texts(), QStringList());
}

TEST_F(JobDefectDlgTest, WritesInsideTheJobsEditUnderASavepointOfItsOwn) {
  TJobDetailsFrm *form = EditJob();
  ASSERT_NE(form, nullptr);
  AddDefect(*form, S("Cancelled in the dialog"), false);
  AddDefect(*form, S("Kept by OK"), true);
  // Nothing is committed before the job's Save: the job's Cancel takes the
  // defect back.
  EXPECT_EQ(Defects(), S("702:Noisy bearing"));
  Cancel(*form);
  EXPECT_EQ(Defects(), S("702:Noisy bearing"));
  Edit(*form);
  AddDefect(*form, S("Kept by OK"), true);
  AddDefect(*form, S("Cancelled in the dialog"), false);
  Save(*form);
  const QString saved = Defects();
  EXPECT_TRUE(saved.startsWith(S("702:Noisy bearing,"))) << saved.toStdString();
  EXPECT_TRUE(saved.endsWith(S(":Kept by OK"))) << saved.toStdString();
  EXPECT_EQ(saved.count(QLatin1Char(',')), 1);
  EXPECT_EQ(messages.Texts(), QStringList());
}

TEST_F(JobDefectDlgTest, TheRiskLabelsShowTheServersRatingOfEachPair) {
  TJobDetailsFrm *form = EditJob();
  ASSERT_NE(form, nullptr);
  TDefectDlg dialog(form);
  dialog.LoadJobAsset(form->JobConnection, 601);
  dialog.OpenDefect(701);
  EXPECT_EQ(dialog.RiskLbl->text(), S("Extreme"));
  EXPECT_EQ(dialog.RiskLbl->palette().color(QPalette::Window), StoredColour(255));
  EXPECT_EQ(dialog.RiskLbl->palette().color(QPalette::WindowText), StoredColour(16777215));
  // Unset choices have no rating.
  EXPECT_EQ(dialog.ResidualRiskLbl->text(), QString());
  dialog.DefectSP->Edit();
  dialog.DefectSP->FieldByName(u"ResidualProbabilityID").SetValue(1);
  dialog.DefectSP->FieldByName(u"ResidualConsequenceID").SetValue(1);
  EXPECT_EQ(dialog.ResidualRiskLbl->text(), S("Low"));
  EXPECT_EQ(dialog.ResidualRiskLbl->palette().color(QPalette::Window), StoredColour(65280));
  dialog.TemplateCancelBtn->click();
  Cancel(*form);
}

TEST_F(JobDefectDlgTest, ANewDefectIsDescribedByTheStandardDefectsPicked) {
  TJobDetailsFrm *form = EditJob();
  ASSERT_NE(form, nullptr);
  TDefectDlg dialog(form);
  dialog.LoadJobAsset(form->JobConnection, 601);
  auto pick = OnNextModal<TPickerDlg>([](TPickerDlg &picker) {
    EXPECT_EQ(picker.windowTitle(), S("Defect List"));
    // The first two of the three, by item.
    picker.Grid()->selectionModel()->select(picker.Grid()->model()->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    picker.Grid()->selectionModel()->select(picker.Grid()->model()->index(1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    picker.TemplateOkBtn->click();
  });
  dialog.NewDefect(601, 41);
  EXPECT_EQ(dialog.DefectSP->FieldByName(u"DefectDesc").AsString(), S("Bearing noisy\r\nLive terminals"));
  EXPECT_EQ(dialog.DefectSP->FieldByName(u"JobAssetID").AsLargeInt(), 601);
  EXPECT_FALSE(dialog.IsCompleted());
  dialog.TemplateCancelBtn->click();
  Cancel(*form);
}

TEST_F(JobDefectDlgTest, TheAssetFormsDefectOpensInTheDialogReadOnly) {
  RegisterDefectViewer();
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TAssetDetailsFrm *form = Open<TAssetDetailsFrm>(QStringLiteral("TAssetDetailsFrm"), 41);
  ASSERT_NE(form, nullptr);
  form->InformationPage->AssetInformationPageCtrl->setCurrentWidget(form->DefectTS);
  form->DetailsPageControl->setCurrentWidget(form->InformationPage->InformationTS);
  ASSERT_TRUE(form->ViewDefectBtn->isEnabled());
  bool shown = false;
  auto view = OnNextModal<TDefectDlg>([&shown](TDefectDlg &dialog) {
    shown = true;
    // The asset's latest defect, the first of its list.
    EXPECT_EQ(dialog.DefectSP->FieldByName(u"JobAssetDefectID").AsInteger(), 704);
    EXPECT_EQ(dialog.RiskLbl->text(), S("Extreme"));
    EXPECT_FALSE(dialog.DetailsPnl->isEnabled());
    EXPECT_TRUE(dialog.DefectDescMemo->isReadOnly());
    ASSERT_NE(dialog.Document, nullptr);
    EXPECT_FALSE(dialog.Document->AddBtn->isEnabled());
    EXPECT_FALSE(dialog.Document->RemoveBtn->isEnabled());
    dialog.TemplateOkBtn->click();
  });
  form->ViewDefectBtn->click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(Defects(), S("702:Noisy bearing"));
  EXPECT_EQ(messages.Texts(), QStringList());
}

} // namespace
