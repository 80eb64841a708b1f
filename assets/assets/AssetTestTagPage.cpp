// The "Test & Tag" and "Defects" sub-pages of the asset form's "Information"
// page: the test-and-tag
// results with the dialog that records one, and the defects jobs found.

#include "AssetTestTagPage.h"

#include "ADODataSet.h"
#include "AssetInfoPages.h"
#include "DlgTestTag.h"
#include "FormBuilder.h"
#include "FrmAssetDetails.h"
#include "Utf8.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {


const QString kJobForm = QStringLiteral("TJobDetailsFrm");

// Holds the one viewer shared by all asset forms, empty until it is set. It is returned by
// reference so that the setter can replace it, and being a local static it exists at the first
// call, even one made during static initialisation.
TAssetDefectViewer &DefectViewer() {
  static TAssetDefectViewer viewer;
  return viewer;
}

} // namespace

// Replaces the viewer set before; an empty function makes HasAssetDefectViewer false again.
void SetAssetDefectViewer(TAssetDefectViewer viewer) { DefectViewer() = std::move(viewer); }

bool HasAssetDefectViewer() { return bool(DefectViewer()); }

// InformationPage must exist by now, as both sub-pages are added to it. The actions are declared
// before the grid and buttons that take them.
void TAssetDetailsFrm::buildTestTagPages() {
  TestTagDetailsSP = DeclareRecordDataSet("TestTagDetailsSP", "Asset_TestTag_ByAssetID");
  AssetDefectSP = DeclareRecordDataSet("AssetDefectSP", "Asset_Defect_ByAssetID");

  NewTesTagAction = DeclareAction({.Name = S("NewTesTagAction"), .Text = S("New Test && Tag"),
                                   .Run = [this] { NewTesTagActionExecute(); }, .EnabledIn = InEditing,
                                   .NeedsRecord = true});
  // No job on the row (or no right to jobs): nothing opens, not a job "0".
  OpenTestTagJobAction = DeclareLinkAction(
      {.Name = S("OpenTestTagJobAction"), .Text = S("Open Job"), .Category = S("TestTagGrid")},
      {.Form = kJobForm, .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"), .Source = TestTagDetailsSP});
  TPageParts parts = Parts();
  QTableView *tests = parts.Grid({.Name = S("TestTagGrid"),
                                  .DataSet = TestTagDetailsSP,
                                  .Columns = {{S("TestDate"), 110, S("Date")},
                                              {S("Pass"), 60, S("Pass")},
                                              {S("JobID"), 90, S("Defect Job")},
                                              {S("Disposed"), 70, S("Disposed")}},
                                  .DoubleClick = OpenTestTagJobAction});
  TestTagTS = Column{Row{parts.Button(NewTesTagAction, S("NewTesTagBtn")), st}, tests}.Page(S("TestTagTS"));
  // Sub-pages of "Information": the test and tag is read with the record
  // (when "Information" shows), the defects again each time they come up.
  InformationPage->AddSubPage(TestTagTS, S("Test && Tag"), {});

  QTableView *defects = parts.Grid({.Name = S("DefectGrid"),
                                    .DataSet = AssetDefectSP,
                                    .Columns = {{S("DefectDate"), 100, S("Defect Date")},
                                                {S("DefectDesc"), 260, S("Defect Description")},
                                                {S("Location"), 150, S("Location")},
                                                {S("Comment"), 200, S("Comment")},
                                                {S("CompletedDate"), 100, S("Completed Date")},
                                                {S("EstimatedHours"), 100, S("Estimated Hours")},
                                                {S("EstimatedCost"), 110, S("Estimated Cost")}}});
  // The text keeps its colour on the selected row, whose background is the
  // highlight lightened.
  QPalette colours = defects->palette();
  colours.setColor(QPalette::Highlight, LightenColor(colours.color(QPalette::Highlight)));
  colours.setColor(QPalette::HighlightedText, colours.color(QPalette::WindowText));
  defects->setPalette(colours);
  // Enabled by the state rights table (declareStateRights).
  ViewDefectBtn = parts.Button(S("ViewDefectBtn"), S("..."), [this] { ViewDefectBtnClick(); });
  ViewDefectBtn->setMaximumWidth(40);
  // Above the grid, so that a narrow window still reaches it.
  DefectTS = Column{Row{ViewDefectBtn, st}, defects}.Page(S("DefectTS"));
  // A list not yet open is left alone; only one already read is queried again.
  InformationPage->AddSubPage(DefectTS, S("Defects"), [this] {
    if (AssetDefectSP->Active())
      AssetDefectSP->Requery();
  });
}

// Records a test in the database at once, while a disposal that follows from it is only entered in
// the asset row.
void TAssetDetailsFrm::NewTesTagActionExecute() {
  bool passed = true;
  int action = 0;
  QDate tested;
  {
    // The dialog lives only in this block, so its answers are copied to the locals before it goes.
    // Cancelling returns with nothing stored.
    TTestTagDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
      return;
    passed = dialog.Passed();
    // A passed test sends 0 whatever action the dialog holds.
    action = passed ? 0 : dialog.ActionIndex();
    tested = dialog.TestDate();
  }
  Session->Call(S("Asset_InsertTestTag_ByAssetID"), {{S("AssetID"), PrimaryID},
                                                      {S("TestDate"), tested},
                                                      {S("Pass"), passed},
                                                      {S("Action"), action}});
  // The dialog's index is read as a TTestTagAction, so the order of its choices and the values of
  // the enum must stay in step.
  if (static_cast<TTestTagAction>(action) == TTestTagAction::DisposeOfAsset) {
    // Edit is called only from browsing; in a row already being edited or inserted, the date joins
    // the changes under way.
    if (AssetSP->State() == TDataSetState::dsBrowse)
      AssetSP->Edit();
    // Takes today's date, not the date of the test, and does not post the row.
    AssetSP->FieldByName(u"DisposalDate").SetValue(QDate::currentDate());
  }
  ReadNow(TestTagDetailsSP);
  // A list read before the insert lacks the new test, so it is queried again.
  TestTagDetailsSP->Requery();
}

void TAssetDetailsFrm::ViewDefectBtnClick() {
  // Calling an empty std::function throws, and a closed or empty list has no defect to take the
  // two keys from.
  if (!HasAssetDefectViewer() || !AssetDefectSP->Active() || AssetDefectSP->IsEmpty())
    return;
  DefectViewer()(this, FormConnection, AssetDefectSP->FieldByName(u"JobAssetID").AsLargeInt(),
                 AssetDefectSP->FieldByName(u"JobAssetDefectID").AsLargeInt());
}

// Gives a row without a status the first one in the list that is marked Default and not InActive.
// With A default but inactive, and B and C both default and active, B is taken. A status already
// set stays, and with the list closed or no row suitable the field remains null.
void TAssetDetailsFrm::applyDefaultStatus(TDataSet &DataSet) {
  TField &status = DataSet.FieldByName(u"AssetStatusID");
  if (!status.IsNull() || !LU_AssetStatusSP->Active())
    return;
  const int isDefault = LU_AssetStatusSP->FieldByName(u"Default").Index();
  const int inactive = LU_AssetStatusSP->FieldByName(u"InActive").Index();
  const int key = LU_AssetStatusSP->FieldByName(u"AssetStatusID").Index();
  for (int row = 0; row < LU_AssetStatusSP->RecordCount(); ++row)
    if (LU_AssetStatusSP->ValueAt(row, isDefault).toBool() && !LU_AssetStatusSP->ValueAt(row, inactive).toBool()) {
      status.SetValue(LU_AssetStatusSP->ValueAt(row, key));
      return;
    }
}
