/*
 * Maintains safety data sheets: the sheet's own fields, its document files, its risk assessments,
 * the sites it applies to and its comments. The constructor declares the datasets, then the lists
 * and actions that work on them, then the pages that show both, and FormCreate comes last. Sheets
 * and assessments share one path, in which TFileKind selects the dataset, the date fields and the
 * procedure. Adding a file runs from addFile through the dialog to ImportFile, which stores the
 * content first and then a row pointing to it. Sites are instead added and deleted by stored
 * procedures, after which their rows are read again.
 */
#include "FrmSafetyDataSheet.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DlgSafetyDataSheetDocument.h"
#include "DocumentStore.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "Utf8.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {
// Serves as both the object name and the name the form is registered under, so the two can not
// drift apart.
const QString kSheetFormName = QStringLiteral("TSafetyDataSheetFrm");
const QString kNoDocument = QStringLiteral("Document does not exists, please import document and try again.");

// Files the desktop would run rather than show: handed over only when the
// user says so.
bool RunsAsProgram(const QString &name) {
  // Entries are lower case and without a dot, to match what the test below compares. The list is
  // built once, at the first call.
  static const QStringList kSuffixes{
      QStringLiteral("desktop"), QStringLiteral("sh"),  QStringLiteral("bash"),     QStringLiteral("zsh"),
      QStringLiteral("csh"),     QStringLiteral("py"),  QStringLiteral("pl"),       QStringLiteral("rb"),
      QStringLiteral("run"),     QStringLiteral("bin"), QStringLiteral("appimage"), QStringLiteral("jar"),
      QStringLiteral("exe"),     QStringLiteral("bat"), QStringLiteral("cmd"),      QStringLiteral("com"),
      QStringLiteral("msi"),     QStringLiteral("js"),  QStringLiteral("vbs"),      QStringLiteral("ps1"),
      QStringLiteral("scr")};
  // suffix() gives what follows the last dot: "Setup.EXE" becomes "exe" and is found, and so is
  // "report.pdf.exe", while "archive.tar.gz" gives "gz" and is not.
  return kSuffixes.contains(QFileInfo(name).suffix().toLower());
}
} // namespace

TSafetyDataSheetFrm::TSafetyDataSheetFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kSheetFormName);
  FormCaption = S("Safety Data Sheets");
  WindowCaption = S("Safety Data Sheets");
  FormPrimaryField = S("SafetyDataSheetID");
  TableName = S("SafetyDataSheet");
  CaptionField = S("Description");
  ConnectionName = S("safety data sheet");
  LookupOpenRefusal = S("Local lookup table can not open");
  RemembersLastID = true;
  SafetyDataSheetConnection = FormConnection;

  // Must come before the lists below, which take the dataset pointers as they are at that moment.
  declareData();
  const auto fileList = [this](TADOStoredProc *rows, TFileKind kind, const char *table, const char *key,
                               const char *noun, const char *question) {
    // Builds the action names: "SDS" gives AddSDSAction and DeleteSDSAction. AddRows sends the Add
    // button to addFile, as a new row needs a file chosen first. It captures the kind by copy,
    // since the lambda is called long after the constructor has ended.
    const QString name = S(noun);
    return new TChildList(Session, rows,
                          {.TableName = S(table),
                           .KeyField = S(key),
                           .ParentField = S("SafetyDataSheetID"),
                           .NewActionName = S("Add") + name + S("Action"),
                           .DeleteActionName = S("Delete") + name + S("Action"),
                           .NewText = S("Add"),
                           .DeleteQuestion = S(question),
                           .Validated = false,
                           .AddRows = [this, kind] { addFile(kind); }});
  };
  Files = fileList(SafetyDataSheetDocumentSP, TFileKind::Sheet, "SafetyDataSheetDocument", "SafetyDataSheetDocumentID",
                   "SDS", "Are you sure you want to delete this safety data sheet?");
  Assessments = fileList(SafetyDataSheetAssessmentSP, TFileKind::Assessment, "SafetyDataSheetAssessment",
                         "SafetyDataSheetAssessmentID", "Assessment",
                         "Are you sure you want to delete this Risk Assessment?");
  AddSDSAction = Files->NewAction;
  DeleteSDSAction = Files->DeleteAction;
  AddAssessmentAction = Assessments->NewAction;
  DeleteAssessmentAction = Assessments->DeleteAction;
  // Sites have no TChildList: several are picked or deleted at a time through procedures, so their
  // two actions are declared by hand.
  AddSiteAction = DeclareAction({.Name = S("AddSiteAction"), .Text = S("Add"), .Run = [this] { addSites(); },
                                 .EnabledIn = InEditing, .NeedsRecord = true});
  DeleteSiteAction = DeclareAction({.Name = S("DeleteSiteAction"), .Text = S("Delete"),
                                    .Run = [this] { deleteSites(); }, .EnabledIn = InEditing, .NeedsRecord = true});
  // Viewing changes no row, so it needs a record but is not tied to InEditing.
  ViewSDSAction = DeclareAction({.Name = S("ViewSDSAction"), .Text = S("View"),
                                 .Run = [this] { ViewFile(TFileKind::Sheet); }, .NeedsRecord = true});
  ViewAssessmentAction = DeclareAction({.Name = S("ViewAssessmentAction"), .Text = S("View"),
                                        .Run = [this] { ViewFile(TFileKind::Assessment); }, .NeedsRecord = true});
  // Created before buildPages, which adds its page.
  Comments = new TCommentLink(this);
  CommentSP = Comments->CommentSP;
  Comments->Contacts = DeclareLookup("ListCompanyContactSP", "Job_ListContact_All");
  // The pages take the actions and lists made above, so this has to follow them.
  buildPages();
  FormCreate();
  // A form whose creation failed is left as it is, without touching its pages further.
  if (CreationFailed())
    return;
  DetailsPageControl->setCurrentWidget(SDSTS);
}

TSafetyDataSheetFrm::~TSafetyDataSheetFrm() = default;

void TSafetyDataSheetFrm::declareData() {
  SafetyDataSheetDetailSP = DeclareMainDataSet("SafetyDataSheetDetailSP", "SafetyDataSheet_Detail_BySafetyDataSheetID");
  SafetyDataSheetDocumentSP =
      DeclareRecordDataSet("SafetyDataSheetDocumentSP", "SafetyDataSheet_Document_BySafetyDataSheetID");
  SafetyDataSheetAssessmentSP =
      DeclareRecordDataSet("SafetyDataSheetAssessmentSP", "SafetyDataSheet_Assessment_BySafetyDataSheetID");
  SafetyDataSheetSiteSP = DeclareRecordDataSet("SafetyDataSheetSiteSP", "SafetyDataSheet_Site_BySafetyDataSheetID");
  // Opened by addSites with the current sheet's key each time, not along with the record.
  SiteSelectionListSP = NewStoredProc(this, "SiteSelectionListSP", "SafetyDataSheet_SiteList_All", FormConnection);
}

void TSafetyDataSheetFrm::buildPages() {
  TPageParts parts = Parts();
  TFormFields f(*Fields, this);
  TADOStoredProc *categories = DeclareLookup("ListCategorySP", "LU_SafetyDataSheetCategory_All");
  TADOStoredProc *risks = DeclareLookup("ListRiskSP", "LU_SafetyDataSheet_Risk_All");
  TADOStoredProc *suppliers = DeclareLookup("ListSupplierSP", "Company_List_SDSProvider");
  TADOStoredProc *controllers = DeclareLookup("ListControllerSP", "CompanyContact_ListController");
  // Shared by the four lookups below. A row without an InActive value counts as active; in ADO
  // filter style, comparing with null tests for null.
  const QString active = S("InActive = 0 or InActive = null");

  DetailsTS = FormBuilder::Form{
      f.Text(S("Description"), S("Description"), S("DescriptionEdit")), br,
      f.Lookup(S("CategoryID"), S("Category"), categories, S("SafetyDataSheetCategoryID"), {S("CategoryDesc")},
               S("CategoryLuCmb"))
          .NarrowedTo(active),
      f.Lookup(S("RiskID"), S("Risk"), risks, S("SafetyDataSheetRiskID"), {S("RiskDesc")}, S("RiskLuCmb"))
          .NarrowedTo(active),
      br,
      f.Lookup(S("CompanyID"), S("Supplier"), suppliers, S("CompanyID"), {S("CompanyName")}, S("SupplierLuCmb"))
          .NarrowedTo(active),
      f.Number(S("ExpiryWarningDays"), S("Warning Days"), S("ExpiryWarningDaysEdit")), br,
      f.Lookup(S("ControllerID"), S("Controller"), controllers, S("CompanyContactID"), {S("FullName")},
               S("ControllerLuCmb"))
          .NarrowedTo(active)}
                  .Page(S("DetailPnl"));
  // One rule covers the editors on this page. The Inactive box sits in the status panel, outside
  // the page, and therefore gets InEditing separately further down.
  StateRules->Enable(DetailsTS, InEditing);
  AddDetailsPage(DetailsTS, S("Details"));

  SDSGrid = parts.Grid({.Name = S("SDSGrid"),
                        .DataSet = SafetyDataSheetDocumentSP,
                        .Columns = {{.FieldName = S("DocumentName"), .Width = 300, .Caption = S("Document Name")},
                                    {.FieldName = S("DocumentStartDate"), .Width = 120, .Caption = S("Revision Date")}},
                        .DoubleClick = ViewSDSAction,
                        .Menu = {ViewSDSAction}});
  SDSTS = Column{parts.ListButtons(*Files, {ViewSDSAction}), SDSGrid}.Page(S("SDSTS"));
  AddDetailsPage(SDSTS, S("Safety Data Sheet"), SafetyDataSheetDocumentSP);

  AssessmentGrid = parts.Grid({.Name = S("AssessmentGrid"),
                               .DataSet = SafetyDataSheetAssessmentSP,
                               .Columns = {{.FieldName = S("DocumentName"), .Width = 300, .Caption = S("Document Name")},
                                           {.FieldName = S("AssessmentStartDate"), .Width = 110,
                                            .Caption = S("Issued Date")},
                                           {.FieldName = S("AssessmentEndDate"), .Width = 110, .Caption = S("Due Date")},
                                           {.FieldName = S("Expired"), .Width = 70, .Caption = S("Expired")}},
                               .DoubleClick = ViewAssessmentAction,
                               .Menu = {ViewAssessmentAction},
                               .BackgroundField = S("Colour")});
  AssessmentTS = Column{parts.ListButtons(*Assessments, {ViewAssessmentAction}), AssessmentGrid}.Page(S("AssessmentTS"));
  AddDetailsPage(AssessmentTS, S("Risk Assessment"), SafetyDataSheetAssessmentSP);

  SiteGrid = parts.Grid({.Name = S("SiteGrid"),
                         .DataSet = SafetyDataSheetSiteSP,
                         .Columns = {{.FieldName = S("SiteName"), .Width = 200, .Caption = S("Site Name")},
                                     {.FieldName = S("Address"), .Width = 200},
                                     {.FieldName = S("Suburb"), .Width = 120},
                                     {.FieldName = S("PostCode"), .Width = 80, .Caption = S("Post Code")},
                                     {.FieldName = S("StateDesc"), .Width = 80, .Caption = S("State")}}});
  // deleteSites works on selectedRows(), which reports only rows selected in full. Selecting by
  // cell would leave it empty, and extended selection lets several sites go at once.
  SiteGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  SiteGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SiteTS = Column{parts.ListButtons(AddSiteAction, DeleteSiteAction, S("AddSiteBtn"), S("DeleteSiteBtn")), SiteGrid}
               .Page(S("SiteTS"));
  AddDetailsPage(SiteTS, S("Sites"), SafetyDataSheetSiteSP);

  Comments->AddPage();
  const TBoundField inactive = f.Check(S("InActive"), S("Inactive"), S("InActiveCB"));
  AddToStatusPanel(inactive.Editor, InEditing);
}

void TSafetyDataSheetFrm::addFile(TFileKind kind) {
  TSafetyDataSheetDocumentDlg dialog(this);
  // A sheet has a revision date but no end date, so the second picker is hidden. Its value is
  // still passed on below, and ImportFile uses it for assessments only.
  if (kind == TFileKind::Sheet) {
    dialog.StartDateLbl->setText(S("Revision Date"));
    dialog.EndDateLbl->hide();
    dialog.EndDatePicker->hide();
  }
  if (dialog.exec() != QDialog::Accepted)
    return;
  ImportFile(kind, dialog.FileName(), dialog.StartDate(), dialog.EndDate());
}

bool TSafetyDataSheetFrm::ImportFile(TFileKind kind, const QString &path, QDate start, QDate end) {
  // Returns false without a message when the form is not being edited or has no record; the other
  // refusals below are shown to the user.
  if (FormState == fsBrowse || !HasRecord())
    return false;
  const QFileInfo info(path);
  const QString name = info.fileName();
  QFile file(path);
  // Carries the outcome of the checks: as long as it is empty the import goes on.
  QString refusal;
  QByteArray content;
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    refusal = QStringLiteral("The file \"%1\" can not be read.").arg(name);
  } else {
    // Judged first by the size on disk, so that a file which is too large is refused without being
    // read into memory.
    refusal = DocumentUploadRefusal(name, info.size());
    if (refusal.isEmpty()) {
      content = file.readAll();
      // A file that changed since it was chosen is judged by what was read.
      refusal = DocumentUploadRefusal(name, content.size());
    }
  }
  if (!refusal.isEmpty()) {
    MessageDlg(refusal, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
  const bool sheet = kind == TFileKind::Sheet;
  TDataSet &rows = sheet ? *SafetyDataSheetDocumentSP : *SafetyDataSheetAssessmentSP;
  // Stored ahead of the row, because the row needs the new document's ID. A failure here leaves
  // the list untouched.
  const qint64 document = StoreNewDocument(*FormConnection, 0, name, content);
  // Lets go of the file's bytes, which may be many, before the row is written.
  content = QByteArray();
  // Pending edits of the list are settled before a new row is started.
  rows.CheckBrowseMode();
  rows.Append();
  try {
    // The list keeps at most the first 200 characters of the name; the stored document was given
    // the full one.
    rows.FieldByName(u"DocumentName").SetValue(name.left(200));
    rows.FieldByName(u"DocumentID").SetValue(document);
    if (sheet) {
      // A date that is not valid is stored as null, so an unset picker leaves the field empty.
      rows.FieldByName(u"DocumentStartDate").SetValue(start.isValid() ? QVariant(start) : QVariant());
    } else {
      rows.FieldByName(u"AssessmentStartDate").SetValue(start.isValid() ? QVariant(start) : QVariant());
      rows.FieldByName(u"AssessmentEndDate").SetValue(end.isValid() ? QVariant(end) : QVariant());
    }
    rows.Post();
  } catch (...) {
    // A failed Post can leave the row in insert state, where it would linger in the grid as a
    // half-filled line. Cancel drops it; a row that has already left that state is not touched.
    // The error then goes on to the caller.
    if (rows.State() == TDataSetState::dsInsert)
      rows.Cancel();
    throw;
  }
  return true;
}

void TSafetyDataSheetFrm::ViewFile(TFileKind kind) {
  const bool sheet = kind == TFileKind::Sheet;
  TDataSet &rows = sheet ? *SafetyDataSheetDocumentSP : *SafetyDataSheetAssessmentSP;
  if (!rows.Active() || rows.IsEmpty())
    return;
  // The key is read after pending edits are settled, as the procedure looks the row up in the
  // database by it.
  rows.CheckBrowseMode();
  const QVariant key = rows.FieldByName(sheet ? u"SafetyDataSheetDocumentID" : u"SafetyDataSheetAssessmentID").Value();
  const TProcCall content =
      sheet ? Session->Call(S("SafetyDataSheet_GetDocument_BySafetyDataSheetDocumentID"),
                            {{S("SafetyDataSheetDocumentID"), key}})
            : Session->Call(S("SafetyDataSheet_GetAssessmentDocument_BySafetyDataSheetAssessme"),
                            {{S("SafetyDataSheetAssessmentID"), key}});
  const QVariant document = content.Value(S("DocumentID"));
  // The row exists but no document is linked to it: the user is told, and nothing is opened.
  if (document.isNull()) {
    MessageDlg(kNoDocument, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
    return;
  }
  const QString name = rows.FieldByName(u"DocumentName").AsString();
  // The question is put only for names RunsAsProgram recognises; others go straight on. Anything
  // but Yes stops here.
  if (RunsAsProgram(name) &&
      MessageDlg(QStringLiteral("\"%1\" is a program or script. Open it anyway?").arg(name), TMsgDlgType::mtWarning,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  // The register writes the file under its base name into the program's
  // private temporary folder and hands it to the desktop.
  MainDM->OpenDocument(document.toLongLong(), false);
}

void TSafetyDataSheetFrm::addSites() {
  if (FormState == fsBrowse || !HasRecord())
    return;
  OpenWith(*SiteSelectionListSP, {{S("SafetyDataSheetID"), PrimaryID}});
  const std::vector<TPickedRecord> chosen = PickRecordsAmong(this, S("TSafetyDataSheetSelectSiteDlg"), *SiteSelectionListSP);
  // Each site is a call of its own, so a failure on the second of three can leave the first one
  // added. The list is therefore read again in both cases, and the error is passed on after that.
  try {
    for (const TPickedRecord &site : chosen)
      Session->Call(S("SafetyDataSheet_AddSite"), {{S("SafetyDataSheetID"), PrimaryID}, {S("SiteID"), site.Key}});
  } catch (...) {
    SafetyDataSheetSiteSP->Requery();
    throw;
  }
  SafetyDataSheetSiteSP->Requery();
}

void TSafetyDataSheetFrm::deleteSites() {
  TDataSet &sites = *SafetyDataSheetSiteSP;
  if (FormState == fsBrowse || !sites.Active() || sites.IsEmpty())
    return;
  // The keys are collected up front because a selection consists of row numbers, which are valid
  // only while the list stays as it is. The calls below then need no row positions.
  QList<QVariant> keys;
  const int keyField = sites.FieldByName(u"SafetyDataSheetSiteID").Index();
  for (const QModelIndex &index : SiteGrid->selectionModel()->selectedRows())
    keys << sites.ValueAt(index.row(), keyField);
  if (keys.isEmpty())
    return;
  // Asked once for the whole selection: with three rows selected, Yes deletes all three.
  if (MessageDlg(S("Are you sure you want to delete this site?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  for (const QVariant &key : keys)
    Session->Call(S("SafetyDataSheet_DeleteSite"), {{S("SafetyDataSheetSiteID"), key}});
  // One read after the last call, as the procedures change the database and not this dataset.
  sites.Requery();
}

void RegisterSafetyDataSheetForm() {
  RegisterFormClass(kSheetFormName, [] { return new TSafetyDataSheetFrm; });
  // The class name must match the one addSites passes to PickRecordsAmong. KeyField decides what
  // arrives there as site.Key, here the SiteID that SafetyDataSheet_AddSite expects, and
  // PicksSeveral allows more than one site per visit.
  RegisterPicker({.ClassName = S("TSafetyDataSheetSelectSiteDlg"),
                  .ObjectName = S("SafetyDataSheetSelectSiteDlg"),
                  .Title = S("Select Site"),
                  .Procedure = S("SafetyDataSheet_SiteList_All"),
                  .ListName = S("SiteSelectionListSP"),
                  .GridName = S("SiteSelectionGrid"),
                  .KeyField = S("SiteID"),
                  .Columns = {{.FieldName = S("SiteName"), .Width = 250, .Caption = S("Site Name")},
                              {.FieldName = S("RegionDesc"), .Width = 150, .Caption = S("Region")},
                              {.FieldName = S("StateDesc"), .Width = 100, .Caption = S("State")}},
                  .PicksSeveral = true});
}
