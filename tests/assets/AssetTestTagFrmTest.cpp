// The asset form's test and tag and defects, and the dialogs that make
// assets from purchase lines with a stand-in for their caller: the
// test-and-tag dialog's rules, a failure that disposes of the asset with the
// form's Save and Cancel, "Open Job" and "..." only where they lead
// somewhere, the status of a new asset, the create-asset dialog's error list
// and what its caller makes of it, and the requisition lines picked.

#include "AssetRegisterFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "AssetInfoPages.h"
#include "AssetTestTagPage.h"
#include "DateEdit.h"
#include "DlgCreateAsset.h"
#include "DlgCreateRequisitionAsset.h"
#include "DlgTestTag.h"
#include "FrmAssetDetails.h"
#include "LookupComboBox.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Finds the button by object name, the group's name followed by the index: in a group named G,
// index 2 is G2. It clicks rather than sets the button, so the dialog reacts as it would to a
// user. A missing button ends only this helper, and the calling test goes on.
void Choose(QGroupBox *group, int index) {
  auto *button = group->findChild<QRadioButton *>(group->objectName() + QString::number(index));
  ASSERT_NE(button, nullptr);
  button->click();
}

// A job form as the work orders will register it: opened on a key.
using FakeJobForm = TKeyedRecordForm;

// --- the dialog, alone --------------------------------------------------------------------

class TestTagDlgTest : public AssetRegisterTest {};

// Walks one dialog through pass, fail and pass again, so the last checks start from a state in
// which an action had really been chosen.
TEST_F(TestTagDlgTest, OnlyAFailureLeadsAnywhereAndAPassGoesBackToNothing) {
  TTestTagDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), S("New Test & Tag"));
  EXPECT_EQ(dialog.TestDate(), QDate::currentDate());
  EXPECT_EQ(dialog.PassFailIndex(), 0);
  EXPECT_FALSE(dialog.ActionGroup->isEnabled());
  EXPECT_EQ(dialog.ActionIndex(), 0);
  Choose(dialog.PassFailGroup, 1);
  EXPECT_TRUE(dialog.ActionGroup->isEnabled());
  Choose(dialog.ActionGroup, 2);
  EXPECT_EQ(dialog.Action(), TTestTagAction::DisposeOfAsset);
  // Disposal, action 2, is still chosen here. Going back to a pass has to reset it as well as
  // disable the group, since Asset_InsertTestTag_ByAssetID refuses a pass that carries an action
  // with 22023.
  Choose(dialog.PassFailGroup, 0);
  EXPECT_FALSE(dialog.ActionGroup->isEnabled());
  EXPECT_EQ(dialog.ActionIndex(), 0);
}

// --- on the asset form --------------------------------------------------------------------

class AssetTestTagFrmTest : public AssetRegisterTest {
protected:
  void SetUp() override {
    AssetRegisterTest::SetUp();
    RegisterAssetForms();
    // Status 1 has to exist before the tests below insert jobs, which all name it.
    Sql(S("INSERT INTO \"LU_JobStatus\" (\"JobStatusID\", \"OrderNo\", \"JobStatusDescription\", \"Default\") "
          "VALUES (1, 1, 'New', true)"));
    // Alice's level is 1, the one from which OpenTestTagJobTest withholds the right to open jobs.
    LogIn(S("alice"), S("Secret-1"), 1);
  }
  // The job form's factory and the defect viewer capture local variables of a test by reference.
  // They must be dropped here, or a later call would reach variables that no longer exist. The job
  // form is unregistered whether or not the test registered it.
  void TearDown() override {
    UnregisterFormClass(S("TAssetDetailsFrm"));
    UnregisterFormClass(S("TJobDetailsFrm"));
    SetAssetDefectViewer({});
    AssetRegisterTest::TearDown();
  }
  TAssetDetailsFrm *OpenOn(int key) { return Open<TAssetDetailsFrm>(S("TAssetDetailsFrm"), key); }
  // Joins the texts of the message boxes, so that a failed check prints what the form told the
  // user.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Records a test and tag through the dialog as a user would.
  void Record(TAssetDetailsFrm &form, int result, int action) {
    // The answer has to be ready before the action is triggered, because the dialog runs modally
    // inside the trigger and is closed from this handler.
    auto answer = OnNextModal<TTestTagDlg>([result, action](TTestTagDlg &dialog) {
      Choose(dialog.PassFailGroup, result);
      // After a pass the group is disabled and clicking its buttons would do nothing, so action
      // counts only when result is 1.
      if (dialog.ActionGroup->isEnabled())
        Choose(dialog.ActionGroup, action);
      dialog.TemplateOkBtn->click();
    });
    form.NewTesTagAction->trigger();
  }
  // Reads the form's own dataset, where a disposal shows before it is saved; the tests query the
  // Asset table for the saved value. A null date comes back as "-".
  static QString Disposal(TAssetDetailsFrm &form) {
    const TField &date = form.AssetSP->FieldByName(u"DisposalDate");
    return date.IsNull() ? S("-") : date.AsDate().toString(Qt::ISODate);
  }
  static QString Today() { return QDate::currentDate().toString(Qt::ISODate); }
  // A sub-page of "Information" brought to the front, as the user clicks
  // its tab and then the page's.
  static void Show(TAssetDetailsFrm &form, QWidget *subPage) {
    form.InformationPage->AssetInformationPageCtrl->setCurrentWidget(subPage);
    // This second step is what opens the lists; the one before only picks which sub-page will be
    // in front.
    form.DetailsPageControl->setCurrentWidget(form.InformationPage->InformationTS);
  }
};

TEST_F(AssetTestTagFrmTest, TheListsAreSubPagesOfInformationReadWhenItShows) {
  TAssetDetailsFrm *form = OpenOn(43);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->TestTagDetailsSP->Active());
  EXPECT_FALSE(form->AssetDefectSP->Active());
  QTabWidget *subPages = form->InformationPage->AssetInformationPageCtrl;
  // indexOf gives -1 for a widget that is not one of the tab widget's pages, so neither list is a
  // page of the form's main control.
  EXPECT_EQ(form->DetailsPageControl->indexOf(form->TestTagTS), -1);
  EXPECT_EQ(form->DetailsPageControl->indexOf(form->DefectTS), -1);
  ASSERT_EQ(subPages->count(), 8);
  EXPECT_EQ(subPages->indexOf(form->TestTagTS), 6);
  // The doubled ampersand is Qt's way to show a single one on a tab, where a lone "&" would mark a
  // shortcut key. tabText returns the text as it was set, so both are expected here.
  EXPECT_EQ(subPages->tabText(6), S("Test && Tag"));
  EXPECT_EQ(subPages->indexOf(form->DefectTS), 7);
  EXPECT_EQ(subPages->tabText(7), S("Defects"));
  // Choosing the sub-page alone reads nothing; "Information" coming up does.
  subPages->setCurrentWidget(form->DefectTS);
  EXPECT_FALSE(form->AssetDefectSP->Active());
  Show(*form, form->TestTagTS);
  EXPECT_TRUE(form->TestTagDetailsSP->Active());
  // Only the test-and-tag page was brought up, yet the defects are open too: reading goes with
  // "Information" as a whole, not with the sub-page in front.
  EXPECT_TRUE(form->AssetDefectSP->Active());
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(AssetTestTagFrmTest, AFailureThatDisposesIsUndoneByCancel) {
  TAssetDetailsFrm *form = OpenOn(43);
  ASSERT_NE(form, nullptr);
  // A test and tag can be added only while the asset is being edited: the action is disabled on
  // the form as opened and enabled once it is in fsEdit.
  EXPECT_FALSE(form->NewTesTagAction->isEnabled());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  ASSERT_TRUE(form->NewTesTagAction->isEnabled());
  // Result 1 is a failure and action 2 disposes of the asset. The form then shows today's disposal
  // date and one entry, neither of them saved yet.
  Record(*form, 1, 2);
  EXPECT_EQ(Disposal(*form), Today()) << Said();
  ASSERT_EQ(form->TestTagDetailsSP->RecordCount(), 1);
  EXPECT_EQ(form->TestTagDetailsSP->FieldByName(u"Disposed").AsString(), S("True"));
  EXPECT_EQ(form->TestTagDetailsSP->FieldByName(u"Pass").AsString(), S("False"));
  // Cancel has to take back both halves, the entry and the disposal date. If one stayed, the
  // register would hold a disposal without its test, or the reverse. The last check makes sure the
  // form shows the old state again too.
  Cancel(*form);
  EXPECT_EQ(Count("AssetTestTag", S("true")), S("0"));
  EXPECT_EQ(Scalar(S("SELECT \"DisposalDate\" IS NULL FROM \"Asset\" WHERE \"AssetID\" = 43")), S("t"));
  EXPECT_EQ(Disposal(*form), S("-"));
}

TEST_F(AssetTestTagFrmTest, AFailureThatDisposesIsSavedWithTheAsset) {
  TAssetDetailsFrm *form = OpenOn(43);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  Record(*form, 1, 2);
  // One Save writes the disposal date with the asset and keeps the entry; the dialog's OK alone
  // does not finish the edit.
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(S("SELECT \"DisposalDate\" = current_date FROM \"Asset\" WHERE \"AssetID\" = 43")), S("t"));
  // Joined with ||, a PostgreSQL boolean reads "true" or "false", while one selected by itself
  // arrives as "t", as in the check above. TestedBy is the login name, which this test enters
  // nowhere in the dialog.
  EXPECT_EQ(Scalar(S("SELECT \"Pass\" || '/' || \"Action\" || '/' || \"Disposed\" || '/' || \"TestedBy\" FROM "
                     "\"AssetTestTag\"")),
            S("false/2/true/alice"));
}

TEST_F(AssetTestTagFrmTest, FailDisposeThenPassRecordsAPassAndLeavesTheAssetAlone) {
  TAssetDetailsFrm *form = OpenOn(43);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Written out because Record makes one choice in each group, and this case needs the result
  // changed after the action. Fail, dispose, pass must end as Pass True with Action 0 and no
  // disposal date.
  auto answer = OnNextModal<TTestTagDlg>([](TTestTagDlg &dialog) {
    Choose(dialog.PassFailGroup, 1);
    Choose(dialog.ActionGroup, 2);
    Choose(dialog.PassFailGroup, 0);
    dialog.TemplateOkBtn->click();
  });
  form->NewTesTagAction->trigger();
  EXPECT_EQ(Disposal(*form), S("-"));
  ASSERT_EQ(form->TestTagDetailsSP->RecordCount(), 1) << Said();
  EXPECT_EQ(form->TestTagDetailsSP->FieldByName(u"Pass").AsString(), S("True"));
  EXPECT_EQ(form->TestTagDetailsSP->FieldByName(u"Action").AsString(), S("0"));
  Cancel(*form);
}

TEST_F(AssetTestTagFrmTest, CancelInTheDialogWritesNothing) {
  TAssetDetailsFrm *form = OpenOn(43);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  auto answer = OnNextModal<TTestTagDlg>([](TTestTagDlg &dialog) {
    Choose(dialog.PassFailGroup, 1);
    dialog.TemplateCancelBtn->click();
  });
  form->NewTesTagAction->trigger();
  // Saving after the cancelled dialog shows that no entry was left waiting to be written with the
  // asset.
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("AssetTestTag", S("true")), S("0"));
}

struct OpenJobCase {
  const char *label;
  bool withJob;
  bool registered;
  // Whether alice's level keeps the main window's OpenJobDetailsAction.
  bool right;
  bool opens;
};

// The first row meets all three conditions and opens the job; each of the others takes away
// exactly one, so a failing row names the condition that is not respected.
const OpenJobCase kOpenJobCases[] = {
    {"ARepairJobOpens", true, true, true, true},
    {"NoJobOnTheRow", false, true, true, false},
    {"NoJobFormYet", true, false, true, false},
    {"NoRightToJobs", true, true, false, false},
};

class OpenTestTagJobTest : public AssetTestTagFrmTest, public ::testing::WithParamInterface<OpenJobCase> {};

TEST_P(OpenTestTagJobTest, OpenJobOpensOnlyARealJob) {
  // Job 88 is inserted in every case, so only the entry's own JobID decides whether there is a job
  // to open. With a job the entry is a failure with action 1 and JobID 88, without one action 0
  // and NULL.
  Sql(S("INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\") VALUES (88, 1); "
        "INSERT INTO \"AssetTestTag\" (\"AssetID\", \"TestDate\", \"Pass\", \"Action\", \"JobID\") "
        "VALUES (43, '2026-02-01', false, %1, %2)")
          .arg(GetParam().withJob ? 1 : 0)
          .arg(GetParam().withJob ? S("88") : S("NULL")));
  // Only this one action is withheld, so the asset form itself still opens and its page can be
  // shown.
  if (!GetParam().right)
    Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") SELECT 1, a.\"ActionID\", 2 "
          "FROM \"sa_SecurityAction\" a WHERE a.\"FormName\" = 'TMainFrm' AND a.\"ActionName\" = "
          "'OpenJobDetailsAction'"));
  FakeJobForm *opened = nullptr;
  // The factory leaves the form it makes in opened, which stays null as long as nothing asks for a
  // job form.
  if (GetParam().registered)
    RegisterFormClass(S("TJobDetailsFrm"), [&opened] { return opened = new FakeJobForm; });
  TAssetDetailsFrm *form = OpenOn(43);
  ASSERT_NE(form, nullptr);
  Show(*form, form->TestTagTS);
  ASSERT_EQ(form->TestTagDetailsSP->RecordCount(), 1);
  EXPECT_EQ(form->OpenTestTagJobAction->isEnabled(), GetParam().opens);
  // Triggered in the disabled cases too, to show that nothing opens even then.
  form->OpenTestTagJobAction->trigger();
  if (opened)
    Keep(static_cast<QWidget *>(opened));
  // A key of 0 stands for no form. When the job opens, the key has to be the 88 of the entry,
  // which shows that the right record is asked for and not merely some job form.
  EXPECT_EQ(opened ? opened->key : 0, GetParam().opens ? 88 : 0);
}

// The label becomes part of the test's name, where GoogleTest does not accept blanks or
// punctuation, so labels are written as one word.
INSTANTIATE_TEST_SUITE_P(Rows, OpenTestTagJobTest, ::testing::ValuesIn(kOpenJobCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(AssetTestTagFrmTest, TheDefectOfTheRowIsShownOnTheFormsConnection) {
  // The defect hangs on job 501 through job asset 601. The viewer is later expected to get 601 and
  // 701, so the ids differ in order that a mix-up would show.
  Sql(S(R"SQL(
INSERT INTO "Job" ("JobID", "JobStatusID", "SiteID") VALUES (501, 1, 21);
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID") VALUES (601, 501, 43);
INSERT INTO "JobAssetDefect" ("JobAssetDefectID", "JobAssetID", "AssetID", "DefectDate", "DefectDesc", "EstimatedCost")
VALUES (701, 601, 43, '2026-10-01', 'Cracked housing', 150);
)SQL"));
  TAssetDetailsFrm *form = OpenOn(41);
  ASSERT_NE(form, nullptr);
  // Another asset in view when the page is entered: the defects of the one
  // shown.
  form->SetPrimaryID(43);
  Show(*form, form->DefectTS);
  // Asset 41, on which the form was opened, has no defects, so a count of 1 proves that the list
  // followed the change to 43.
  ASSERT_EQ(form->AssetDefectSP->RecordCount(), 1);
  EXPECT_EQ(form->AssetDefectSP->FieldByName(u"DefectDesc").AsString(), S("Cracked housing"));
  // Without the work orders' dialog there is nothing to show it in.
  EXPECT_FALSE(form->ViewDefectBtn->isEnabled());
  QString seen;
  // The viewer only notes what it is given, as owner/connection/job asset/defect. The two
  // comparisons print as 1 when true, so "1/1/601/701" means the form as owner, the form's own
  // connection, job asset 601 and defect 701.
  SetAssetDefectViewer([&seen, form](QWidget *owner, TsaADOConnection *connection, int jobAsset, int defect) {
    seen = S("%1/%2/%3/%4")
               .arg(owner == form)
               .arg(connection == form->FormConnection)
               .arg(jobAsset)
               .arg(defect);
  });
  // The asset is loaded again after the viewer is set, and only then is the button expected to be
  // enabled.
  form->SetPrimaryID(43);
  ASSERT_TRUE(form->ViewDefectBtn->isEnabled());
  form->ViewDefectBtn->click();
  EXPECT_EQ(seen, S("1/1/601/701"));
  // An asset without defects: "..." does nothing.
  seen.clear();
  form->SetPrimaryID(41);
  EXPECT_EQ(form->AssetDefectSP->RecordCount(), 0);
  EXPECT_FALSE(form->ViewDefectBtn->isEnabled());
  // Calls the handler directly, because a click on a disabled button would never reach it. The
  // handler has to cope by itself with an empty list.
  form->ViewDefectBtnClick();
  EXPECT_EQ(seen, QString());
}

TEST_F(AssetTestTagFrmTest, ANewAssetStartsInTheDefaultStatus) {
  TAssetDetailsFrm *form = Open<TAssetDetailsFrm>(S("TAssetDetailsFrm"));
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // The status is there as soon as the insert begins, before anything is typed.
  EXPECT_EQ(form->AssetSP->FieldByName(u"AssetStatusID").AsString(), S("1"));
  Cancel(*form);
}

// --- the create-asset dialog and its caller ----------------------------------------------

class CreateAssetDlgTest : public AssetTestTagFrmTest {
protected:
  // Fills the dialog; a null text leaves the control as it is.
  static void Fill(TCreateAssetDlg &dialog, const char *name, QVariant system, QVariant type, const char *date) {
    if (name)
      dialog.NameEdit->setText(S(name));
    if (!system.isNull())
      dialog.AssetSystemLuCmb->SetKeyValue(system);
    if (!type.isNull())
      dialog.AssetPolicyLuCmb->SetKeyValue(type);
    // The date goes in as text, as if typed, so the picker has to make sense of it; "31/02/20"
    // must end up as no date.
    if (date)
      dialog.InstallationDatePicker->setText(S(date));
  }
};

struct ProblemCase {
  const char *label;
  const char *name;
  // For system and type, 0 means that nothing is selected: the test turns it into a null QVariant,
  // which Fill skips.
  int system;
  int type;
  const char *date;
  const char *lines; // empty: closes with OK
};

// The messages keep a fixed order of name, system, type and date, and each ends with its own line
// break. A name left empty is an error, but one of three blanks is accepted, just as
// Asset_CreateFromPurchase accepts a blank one.
const ProblemCase kProblems[] = {
    {"EverythingEmpty", nullptr, 0, 0, nullptr,
     "- Asset name can not be blank\r\n- Asset system must be selected\r\n- Asset type must be selected\r\n"
     "- Installation date must be specified\r\n"},
    {"OnlyTheName", "Pump", 0, 0, nullptr,
     "- Asset system must be selected\r\n- Asset type must be selected\r\n- Installation date must be specified\r\n"},
    {"NoType", "Pump", 1, 0, "2026-01-05", "- Asset type must be selected\r\n"},
    {"AHalfTypedDate", "Pump", 1, 61, "31/02/20", "- Installation date must be specified\r\n"},
    {"ANameOfBlanksPasses", "   ", 1, 61, "2026-01-05", ""},
    {"Complete", "Pump", 1, 61, "2026-01-05", ""},
};

class CreateAssetProblemTest : public CreateAssetDlgTest, public ::testing::WithParamInterface<ProblemCase> {};

TEST_P(CreateAssetProblemTest, OkListsWhatIsMissingInOrder) {
  TCreateAssetDlg dialog;
  dialog.SetSiteID(21);
  Fill(dialog, GetParam().name, GetParam().system ? QVariant(GetParam().system) : QVariant(),
       GetParam().type ? QVariant(GetParam().type) : QVariant(), GetParam().date);
  // The first character decides: an empty list of lines means the dialog should close, and no
  // message is announced. Otherwise the box is announced before the click that raises it.
  if (*GetParam().lines)
    messages.Expect(TMsgDlgType::mtError, S("Please fix the following error(s) and try again; \r\n"));
  dialog.TemplateOkBtn->click();
  if (*GetParam().lines) {
    EXPECT_EQ(messages.Last(), S("Please fix the following error(s) and try again; \r\n") + S(GetParam().lines));
    EXPECT_NE(dialog.result(), int(QDialog::Accepted)) << "the dialog stays open";
    // What was typed stays.
    if (GetParam().name) {
      EXPECT_EQ(dialog.NameEdit->text(), S(GetParam().name));
    }
  } else {
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted)) << Said();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CreateAssetProblemTest, ::testing::ValuesIn(kProblems),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(CreateAssetDlgTest, CallingOffTheReplacementClearsItsValues) {
  TCreateAssetDlg dialog;
  dialog.SetSiteID(21);
  EXPECT_FALSE(dialog.DisposeAssetGroup->isEnabled());
  // The site's assets in service are offered.
  EXPECT_EQ(dialog.LU_AssetSP->RecordCount(), 2);
  dialog.DisposeAssetCB->click();
  EXPECT_TRUE(dialog.DisposeAssetGroup->isEnabled());
  dialog.AssetLuCmb->SetKeyValue(43);
  dialog.DisposalDatePicker->SetDate(QDate(2026, 1, 4));
  dialog.DisposalPriceEdit->setText(S("55"));
  EXPECT_EQ(dialog.DisposedAssetID(), QVariant(43));
  EXPECT_EQ(dialog.DisposalPrice(), *TMoney::Parse(S("55")));
  // The second click unticks the box. The asset, date and price chosen above have to go with it,
  // or a caller reading them could still dispose of asset 43 after the user had called the
  // replacement off.
  dialog.DisposeAssetCB->click();
  EXPECT_FALSE(dialog.DisposeAssetGroup->isEnabled());
  EXPECT_TRUE(dialog.AssetLuCmb->KeyValue().isNull());
  EXPECT_FALSE(dialog.DisposalDate().isValid());
  EXPECT_EQ(dialog.DisposalPrice(), TMoney());
}

// The purchase invoice's Create Asset, as it will call the dialog: the
// site of the line's job, the dialog, then the creation with its values.
TEST_F(CreateAssetDlgTest, TheCallerMakesTheAssetAndDisposesOfTheOneReplaced) {
  TCreateAssetDlg dialog;
  dialog.SetSiteID(21);
  Fill(dialog, "Sprinkler pump", 1, 61, "2026-01-05");
  dialog.ModelEdit->setText(S("SP-9"));
  dialog.SerialEdit->setText(S("SN-9"));
  dialog.LocationEdit->setText(S("Pump room"));
  dialog.BarcodeEdit->setText(S("B-9"));
  dialog.PurchasePriceEdit->setText(S("1200.5"));
  dialog.QuantityEdit->setText(S("1"));
  dialog.ExpectedLifeEdit->setText(S("15"));
  dialog.DisposeAssetCB->click();
  dialog.AssetLuCmb->SetKeyValue(43);
  dialog.DisposalDatePicker->SetDate(QDate(2026, 1, 4));
  dialog.DisposalPriceEdit->setText(S("55"));
  dialog.TemplateOkBtn->click();
  ASSERT_EQ(dialog.result(), int(QDialog::Accepted)) << Said();
  // The test plays the caller's part: it passes each value from the dialog's getters to the
  // function by parameter name, on the main connection.
  const int key = Call(*MainDM->ADOConnection, S("Asset_CreateFromPurchase"),
                       {{S("AssetName"), dialog.AssetName()},
                        {S("AssetSystemID"), dialog.AssetSystemID()},
                        {S("AssetTypeID"), dialog.AssetTypeID()},
                        {S("InstallationDate"), dialog.InstallationDate()},
                        {S("PurchasePrice"), QVariant::fromValue(dialog.PurchasePrice())},
                        {S("Quantity"), dialog.Quantity()},
                        {S("ExpectedLifeYears"), dialog.ExpectedLifeYears()},
                        {S("DisposeAsset"), dialog.DisposeAsset()},
                        {S("DisposedAssetID"), dialog.DisposedAssetID()},
                        {S("DisposalDate"), dialog.DisposalDate()},
                        {S("DisposalPrice"), QVariant::fromValue(dialog.DisposalPrice())},
                        {S("ModelNumber"), dialog.ModelNumber()},
                        {S("SerialNumber"), dialog.SerialNumber()},
                        {S("Location"), dialog.Location()},
                        {S("Barcode"), dialog.Barcode()},
                        {S("SiteID"), dialog.SiteID()}})
                      .Out<int>(S("AssetID"));
  // No asset in the fixture's data has a number above 43, so a higher key is a new row.
  EXPECT_GT(key, 43);
  // concat_ws leaves nulls out, so a value that was not stored would shorten the text and fail the
  // comparison. Prices come back with four decimals, 1200.5 as 1200.5000. The final 1 is the
  // status, which the call does not pass.
  EXPECT_EQ(Scalar(S("SELECT concat_ws('/', \"AssetName\", \"AssetSystemID\", \"AssetTypeID\", \"InstallationDate\", "
                     "\"PurchasePrice\", \"Quantity\", \"ExpectedLifeYears\", \"ModelNumber\", \"SerialNumber\", "
                     "\"Location\", \"Barcode\", \"SiteID\", \"AssetStatusID\") FROM \"Asset\" WHERE \"AssetID\" = %1")
                       .arg(key)),
            S("Sprinkler pump/1/61/2026-01-05/1200.5000/1/15/SP-9/SN-9/Pump room/B-9/21/1"));
  // The replaced asset gets the dialog's disposal date, and its disposal price of 55 as SalePrice.
  EXPECT_EQ(Scalar(S("SELECT \"DisposalDate\" || '/' || \"SalePrice\" FROM \"Asset\" WHERE \"AssetID\" = 43")),
            S("2026-01-04/55.0000"));
}

TEST_F(CreateAssetDlgTest, TheRequisitionLinesPickedAreHandedBack) {
  // An in-memory table takes the place of the requisition's lines, so the picker can be tried
  // without a purchase in the database. Only the key and the description are filled in.
  TMemTable lines;
  lines.AddField(S("JobAdditionalCostID"), TFieldType::ftInteger);
  lines.AddField(S("ModelNumber"), TFieldType::ftString, 50);
  lines.AddField(S("Description"), TFieldType::ftString, 200);
  lines.AddField(S("Qty"), TFieldType::ftInteger);
  lines.AddField(S("Total"), TFieldType::ftCurrency);
  lines.Open();
  for (int key : {301, 302, 303}) {
    lines.Append();
    lines.FieldByName(u"JobAdditionalCostID").SetValue(key);
    lines.FieldByName(u"Description").SetValue(S("Line %1").arg(key));
    lines.Post();
  }
  TPickerDlg dialog(CreateRequisitionAssetPicker(), lines);
  EXPECT_EQ(dialog.windowTitle(), S("Select asset(s) to create"));
  // Reads the picked records anew at each call, so the same dialog can be asked after OK and again
  // after "select all". The keys are expected in the order of the table.
  const auto chosen = [&dialog] {
    QList<QVariant> keys;
    for (const TPickedRecord &picked : dialog.PickedRecords())
      keys << picked.Key;
    return keys;
  };
  dialog.TemplateOkBtn->click();
  EXPECT_TRUE(chosen().isEmpty()) << "nothing selected, nothing created";
  dialog.SelectAllBtn->click();
  EXPECT_EQ(chosen(), (QList<QVariant>{301, 302, 303}));
}

} // namespace
