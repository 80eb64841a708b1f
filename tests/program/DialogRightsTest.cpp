// A dialog that changes data enables what changes it by the rights of the
// form whose command opens it: a user denied that right cannot save from
// it, one who holds it can.
#include "DlgAssetTypeFrequencyUpdateSchedule.h"
#include "CreateSupplierDlg.h"
#include "DlgAutoSchedulePrompt.h"
#include "DlgCreateScheduleJobs.h"
#include "DlgDocumentCategory.h"
#include "DlgEditBuildingLevelRoom.h"
#include "DlgEmailTemplate.h"
#include "DlgJobTypeTemplate.h"
#include "DlgMerge.h"
#include "DlgMoveInventory.h"
#include "DlgNewsFeed.h"
#include "DlgReportSchedule.h"
#include "JobDetailsDlg.h"
#include "ProgramForms.h"
#include "RecordFormFixture.h"

#include <QAction>
#include <functional>
#include <memory>

namespace {

// The form a dialog is opened from, made by class name; none: the dialog
// stands alone.
using DialogMaker = std::function<QWidget *(QWidget *opener)>;

// One row of the table below, filled by position, so a new field belongs where existing rows still
// line up. The denied actions are all refused together, and each target is then expected to be
// disabled.
struct DialogRightsCase {
  const char *label;
  DialogMaker make;
  // The form whose rights guard the dialog, and the actions denied.
  const char *form;
  QStringList denied;
  // The controls that change data, by object name.
  QStringList targets;
  // Class name of the form to create as the dialog's opener. It comes last with a null default so
  // that rows for a dialog standing alone can leave it out; such a dialog is made with a null
  // opener.
  const char *opener = nullptr;
};

// GoogleTest finds this overload through the argument's namespace and prints the label for a
// failing parameter instead of the struct's raw bytes.
void PrintTo(const DialogRightsCase &c, std::ostream *os) { *os << c.label; }

// Returns a maker rather than a dialog because the table is filled during static initialisation,
// before a QApplication exists, and no widget may be created then.
template <class Dialog> DialogMaker Plain() {
  return [](QWidget *opener) { return new Dialog(opener); };
}

// The type is captured by value since the maker outlives this call. It is set before the test
// looks at the controls, because the merge rows expect a different form or action to guard the
// same dialog for each type.
DialogMaker Merging(int type) {
  return [type](QWidget *opener) {
    auto *dialog = new TMergeDlg(opener);
    dialog->SetMergeType(type);
    return dialog;
  };
}

// Must stay above the table: the rows copy it during static initialisation, which runs in order of
// definition within a source file.
const QStringList kOk{QStringLiteral("TemplateOkBtn")};

// A dialog may have several rows, one for each right that governs it: TMoveInventoryDlg follows
// whichever form opened it, and TJobDetailsDlg guards its two menu items by different sets of
// actions. Labels become part of test names, so they must be unique and hold only letters and
// digits.
const DialogRightsCase kDialogRightsCases[] = {
    {"MoveStockFromItsForm", Plain<TMoveInventoryDlg>(), "TInventoryDetailsFrm", {"MoveInventoryAction"}, kOk,
     "TInventoryDetailsFrm"},
    {"MoveStockFromTheStore", Plain<TMoveInventoryDlg>(), "TStoreDetailsFrm", {"MoveInventoryAction"}, kOk,
     "TStoreDetailsFrm"},
    {"AdjustStock", Plain<TInventoryAdjustmentDlg>(), "TInventoryDetailsFrm", {"AdjustInventoryAction"}, kOk,
     "TInventoryDetailsFrm"},
    {"AssetTypeFrequencyToSchedules", Plain<TAssetTypeFrequencyUpdateScheduleDlg>(), "TAssetTypeDetailsFrm",
     {"AddAssetTypeFrequencyAction"}, kOk},
    {"DocumentCategories", Plain<TDocumentCategoryDlg>(), "TMainFrm", {"OpenDocumentCategoryAction"},
     {"NewBtn", "RenameBtn", "NewCategoryAction", "NewSubCategoryAction"}},
    {"Alerts", Plain<TAutoSchedulePromptDlg>(), "TMainFrm", {"OpenOutstandingSchedulesAction"}, kOk},
    {"ScheduleJobs", Plain<TCreateScheduleJobsDlg>(), "TScheduleDetailsFrm", {"CreateJobsAction"}, kOk},
    {"MergeCompany", Merging(TMergeDlg::mtCompany), "TCompanyDetailsFrm", {"MergeAction"}, kOk},
    {"MergeContact", Merging(TMergeDlg::mtContact), "TCompanyDetailsFrm", {"MergeContactAction"}, kOk},
    {"MergeSite", Merging(TMergeDlg::mtSite), "TSiteDetailsFrm", {"MergeAction"}, kOk},
    {"BuildingsLevelsRooms", Plain<TEditBuildingLevelRoomDlg>(), "TSiteDetailsFrm", {"EditBuildingAction"}, kOk},
    {"EmailTemplates", Plain<TEmailTemplateDlg>(), "TMainFrm", {"OpenEmailTemplate"},
     {"TemplateOkBtn", "InsertFieldBtn", "AddAttachmentBtn", "RemoveAttachmentBtn", "ReplaceAttachmentBtn"}},
    {"NewsFeed", Plain<TNewsFeedDlg>(), "TMainFrm", {"OpenNewsFeedAction"}, {"RemoveNewsBtn"}},
    {"ReportSchedule", Plain<TReportScheduleDlg>(), "TMainFrm", {"OpenReportsAction"}, kOk},
    {"JobSummaryFixedPrice", Plain<TJobDetailsDlg>(), "TJobDetailsFrm", {"EditJobAction"}, {"ClearFixedPriceMn"}},
    {"JobSummaryAssets", Plain<TJobDetailsDlg>(), "TJobDetailsFrm",
     {"NewJobAction", "EditJobAction", "SaveJobAction", "CopyJobAction"}, {"MaintainedCheckAllMn"}},
    {"QuoteSupplier", Plain<TCreateSupplierDlg>(), "TJobDetailsFrm", {"EditQuoteSuppliersAction"}, kOk},
    {"JobTypeTemplates", Plain<TJobTypeTemplateDlg>(), "TJobTypeFrm",
     {"NewJobTypeAction", "EditJobTypeAction", "SaveJobTypeAction"}, {"TemplateOkBtn", "AddFieldBtn"}},
};

class DialogRightsTest : public RecordFormTest,
                         public ::testing::WithParamInterface<std::tuple<DialogRightsCase, bool>> {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // Taken before RegisterProgramForms so that TearDown can remove just the classes this fixture
    // added and leave earlier registrations in place.
    before = RegisteredFormClasses();
    RegisterProgramForms();
  }
  void TearDown() override {
    for (const QString &className : RegisteredFormClasses())
      if (!before.contains(className))
        UnregisterFormClass(className);
    RecordFormTest::TearDown();
  }
  // Denies the level's users an action of a form.
  void Deny(const QString &form, const QString &action) const {
    // The right refers to this level. With several denied actions Deny runs repeatedly, and the
    // conflict clause lets the later calls pass over the level already there.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                       "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
    // Allow = 2 is the value stored for a denial. The SELECT inserts nothing when no action
    // matches the form and name.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = $1 AND a.\"ActionName\" = $2"),
        {Text(form), Text(action)});
    // Catches a misspelt form or action in the table, which would otherwise leave the right
    // undenied: the count is then 0, not 1.
    ASSERT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_SecurityRight\" r JOIN \"sa_SecurityAction\" a "
                                    "USING (\"ActionID\") WHERE r.\"SecurityLevel\" = 2 AND r.\"Allow\" = 2 "
                                    "AND a.\"FormName\" = $1 AND a.\"ActionName\" = $2"),
                     {Text(form), Text(action)}),
              QStringLiteral("1"))
        << "no such action: " << form.toStdString() << "." << action.toStdString();
  }
  QStringList before;
};

// Targets mix actions and widgets, and QAction is not a QWidget, so it is tried first. The cast
// below is unchecked: any other target named in the table has to be a widget.
bool Enabled(const QObject *target) {
  if (const auto *action = qobject_cast<const QAction *>(target))
    return action->isEnabled();
  return static_cast<const QWidget *>(target)->isEnabled();
}

TEST_P(DialogRightsTest, WhatChangesDataFollowsTheOpenersRight) {
  const auto &[c, held] = GetParam();
  if (!held)
    for (const QString &action : c.denied)
      Deny(QString::fromLatin1(c.form), action);
  // Comes after the denials and before any form is made, with the same level 2 that Deny writes
  // to. In the held case no row is written, so the right counts as held by default.
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 2);

  std::unique_ptr<QWidget> opener;
  if (c.opener) {
    opener.reset(CreateRegisteredForm(QString::fromLatin1(c.opener)));
    ASSERT_NE(opener, nullptr) << c.opener;
  }
  std::unique_ptr<QWidget> dialog(c.make(opener.get()));
  // Checks the state the constructor and maker left, before any show event. A missing name ends
  // the test here, which is why the second loop can use findChild without a null check.
  for (const QString &name : c.targets) {
    SCOPED_TRACE(name.toStdString());
    const QObject *target = dialog->findChild<QObject *>(name);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(Enabled(target), held);
  }
  // Shown, the dialog decides its rows again, to the same answer.
  dialog->show();
  for (const QString &name : c.targets)
    EXPECT_EQ(Enabled(dialog->findChild<QObject *>(name)), held) << name.toStdString();
  dialog->hide();
  // Destroyed before the opener: a Qt parent deletes its children, so the opposite order could
  // delete the dialog twice.
  dialog.reset();
}

// Combine pairs each row with false and true, so MergeSite runs as MergeSite_Denied and
// MergeSite_Held. The held run shows that a control is disabled by the denial and not for some
// other reason.
INSTANTIATE_TEST_SUITE_P(DataChangingDialogs, DialogRightsTest,
                         ::testing::Combine(::testing::ValuesIn(kDialogRightsCases), ::testing::Bool()),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).label) +
                                  (std::get<1>(info.param) ? "_Held" : "_Denied");
                         });

} // namespace
