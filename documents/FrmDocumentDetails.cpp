/*
 * A maintenance form for one library document: its fields, category, content types, keywords,
 * loans, links to other records and earlier versions of its file. The constructor declares
 * datasets, lookups and commands, buildDetails lays the controls over them, and the base form
 * drives opening, states and saving through the overridden methods. Content type ticks, keyword
 * memo and category text are not bound to fields, so OpenRecord and LookupsOpened fill them by
 * hand, and m_fillingTypes tells such filling from a user's click. On saving, CheckRecord posts
 * the record and its keywords, lets the server check the name, reads the record back and then
 * posts a pending loan. File contents travel through datasets of their own, opened when a command
 * needs them.
 */
#include "FrmDocumentDetails.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DesktopOpen.h"
#include "DMMain.h"
#include "DlgDocumentCategory.h"
#include "DlgDocumentKeyword.h"
#include "DlgProgress.h"
#include "DlgViewDocument.h"
#include "DocumentKeywords.h"
#include "DocumentStore.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FileIconProvider.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "GridLink.h"
#include "GridPage.h"
#include "MessageService.h"
#include "StateRightsTable.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>

using namespace FormBuilder;

namespace {

// A node of ContentTypeTV carries its ContentTypeID and its InActive flag under these two roles,
// so contentTypeChanged can decide on a click without going back to the lookup.
constexpr int kContentTypeIDRole = Qt::UserRole;
constexpr int kInActiveRole = Qt::UserRole + 1;

// The name a stored document is written under in a folder: what follows
// the last folder separator, so that a name can never leave the folder.
QString FolderFileName(const QString &documentName) {
  QString name = documentName;
  // The later of the two separators wins, whichever kind it is: in "a\b/c.txt" they stand at 1 and
  // 3, so the cut is 3 and "c.txt" is left. With neither present both searches give -1 and the
  // name is kept whole.
  const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  if (cut >= 0)
    name = name.mid(cut + 1);
  name = name.trimmed();
  // Tested after trimming, so " .. " is refused as well. An empty result means no usable name:
  // SaveSearchResultsActionExecute passes over such a document, OpenHistoryDocumentActionExecute
  // falls back to "Document".
  if (name == u"." || name == u"..")
    return {};
  return name;
}

// Qt's own dialog is forced because the icon provider has no effect on the platform's native one.
void PrepareFileDialog(QFileDialog &dialog, TNameOnlyIconProvider &icons) {
  dialog.setIconProvider(&icons);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
}

} // namespace

// Order matters here: buildDetails hands the datasets, lookups and actions to grids, pages and
// buttons, so all of them are declared before it is called.
TDocumentDetailsFrm::TDocumentDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(QStringLiteral("TDocumentDetailsFrm"));
  FormCaption = QStringLiteral("Document Details");
  WindowCaption = QStringLiteral("Library");
  FormPrimaryField = QStringLiteral("DocumentID");
  TableName = QStringLiteral("Document");
  CaptionField = QStringLiteral("DocumentName");
  ConnectionName = QStringLiteral("Document");
  RemembersLastID = true;
  DeclareActionNoun(QStringLiteral("Document"));

  DeclareMainDataSet(QStringLiteral("Document_DetailsForDocumentFrm_ByDocumentID"));
  // OpenRecord reads the content types and keywords straight after the base class has opened the
  // record. The readers test Active() first, so a closed set gives no ticks and an empty memo
  // instead of an error.
  ContentTypeSP = DeclareRecordDataSet(QStringLiteral("Document_ContentType_ByDocumentID"));
  KeywordSP = DeclareRecordDataSet(QStringLiteral("Document_GetKeyword_ByDocumentID"));
  UsageSP = DeclareRecordDataSet(QStringLiteral("DocumentUsage_Details_ByDocumentID"));
  LinkedSP = DeclareRecordDataSet(QStringLiteral("Document_ListLinked"));
  HistorySP = DeclareRecordDataSet(QStringLiteral("DocumentHistory_Details_ByDocumentID"));
  // Uses one name both for the component and for the stored procedure. The three sets made with it
  // are opened through OpenWith by the commands that need a file.
  const auto proc = [this](const char *name, TADOConnection *connection) {
    return NewStoredProc(this, name, name, connection);
  };
  DocumentSP = proc("Document_GetDocument_ByDocumentID", FormConnection);
  HistoryDocumentSP = proc("DocumentHistory_Details_ByDocumentHistoryID", FormConnection);
  DetailsSP = proc("Document_Details_ByDocumentID", MainDM->ADOConnection);
  CategoryLU = DeclareLookup("LU_DocumentCategory_All", "LU_DocumentCategory_All");
  ContentTypeLU = DeclareLookup("LU_ContentType_All", "LU_ContentType_All");
  // Null when the contact list is not installed. Code that uses it directly has to test for that,
  // as buildDetails and NewUsageActionExecute do.
  ContactLU = DeclareLookupIfInstalled("CompanyContact_List", "CompanyContact_List");
  UserLU = DeclareLookup("sa_User_Names", "sa_User_Names");

  // Turns a member function into a declared command. Unless told otherwise a command is shown
  // nowhere by itself and reaches the user through a button or a grid; category names the grid
  // menu it belongs to.
  const auto command = [this](const char *name, const QString &text, void (TDocumentDetailsFrm::*run)(),
                              TStateSet enabledIn, quint8 shownIn = ShownNowhere, const QString &category = {}) {
    return DeclareAction({.Name = QString::fromLatin1(name),
                          .Text = text,
                          .Run = [this, run] { (this->*run)(); },
                          .ShownIn = shownIn,
                          .EnabledIn = enabledIn,
                          .Category = category});
  };
  ImportDocumentAction = command("ImportDocumentAction", QStringLiteral("Import"),
                                 &TDocumentDetailsFrm::ImportDocumentActionExecute, InEditing);
  NewUsageAction =
      command("NewUsageAction", QStringLiteral("New"), &TDocumentDetailsFrm::NewUsageActionExecute, InEditing);
  NewUsageAction->setToolTip(QStringLiteral("New Usage Record"));
  DeleteUsageAction =
      command("DeleteUsageAction", QStringLiteral("Remove"), &TDocumentDetailsFrm::DeleteUsageActionExecute, InEditing);
  DeleteUsageAction->setToolTip(QStringLiteral("Remove Usage Record"));
  AddKeywordAction =
      command("AddKeywordAction", QStringLiteral("Keyword"), &TDocumentDetailsFrm::AddKeywordActionExecute, InEditing);
  OpenDocumentAction = command("OpenDocumentAction", QStringLiteral("Open File"),
                               &TDocumentDetailsFrm::OpenDocumentActionExecute, InBrowse, ShownInMenu);
  ImportMultipleDocAction = command("ImportMultipleDocAction", QStringLiteral("Import Files"),
                                    &TDocumentDetailsFrm::ImportMultipleDocActionExecute, InBrowse, ShownInMenu);
  SaveSearchResultsAction =
      command("SaveSearchResultsAction", QStringLiteral("Save Search Result Documents"),
              &TDocumentDetailsFrm::SaveSearchResultsActionExecute, InAnyState, ShownInMenu);
  OpenFormAction = command("OpenFormAction", QStringLiteral("Open"), &TDocumentDetailsFrm::OpenFormActionExecute,
                           InAnyState, ShownNowhere, QStringLiteral("DocumentUsageGrid"));
  OpenHistoryDocumentAction =
      command("OpenHistoryDocumentAction", QStringLiteral("Open File"),
              &TDocumentDetailsFrm::OpenHistoryDocumentActionExecute, InAnyState, ShownNowhere,
              QStringLiteral("DocumentHistoryGrid"));

  // A loan row is checked against the rules of its table before it is
  // written; afterwards the results page shows again.
  UsageSP->BeforePost = [this](TDataSet &ds) {
    // Messages of an earlier attempt go first, so only those of this check can show. Abort leaves
    // by an exception: the row stays unposted, and the lines after the check run only for a row
    // that passed.
    ClearValidationMessages();
    if (!ValidateDataSet(ds, QStringLiteral("DocumentUsage")))
      Abort();
    ClearValidationMessages();
    ShowTabSheet(SearchResultsTS);
  };
  // Cancelling or deleting a row that failed its check also has to take its messages away, which
  // BeforePost would do only at the next post.
  const auto loanDone = [this](TDataSet &) {
    ClearValidationMessages();
    ShowTabSheet(SearchResultsTS);
  };
  UsageSP->AfterCancel = loanDone;
  UsageSP->AfterDelete = loanDone;
  // The memo is filled and stored by hand, not through a bound field, so its read-only state has
  // to follow the form's state here.
  StateRules->Follow([this](int state) { KeywordMemo->setReadOnly(state == fsBrowse); });

  buildDetails();
  FormCreate();
  if (CreationFailed())
    return;
  // Only the tab is hidden; the sheet stays in the page control. Earlier versions of the document
  // are listed on HistoryTS instead.
  DetailsPageControl->setTabVisible(DetailsPageControl->indexOf(ChangeHistoryTS), false);
}

void TDocumentDetailsFrm::buildDetails() {
  TFormFields f(*Fields, this);
  FormBuilder::TPageParts parts = Parts();
  // Shows the category's description, not the stored key. It is read-only because the key changes
  // only through the dialog behind the button; updateCategoryText has to be called after each
  // change of the key.
  DocumentCategoryCmbDlg = new QLineEdit(this);
  DocumentCategoryCmbDlg->setObjectName(QStringLiteral("DocumentCategoryCmbDlg"));
  DocumentCategoryCmbDlg->setReadOnly(true);
  // Shares its place with two buttons: it keeps room for a category's name.
  DocumentCategoryCmbDlg->setMinimumWidth(DocumentCategoryCmbDlg->fontMetrics().averageCharWidth() * 18);
  DocumentCategoryBtn = parts.Button(QStringLiteral("DocumentCategoryBtn"), QStringLiteral("..."),
                                     [this] { DocumentCategoryCmbDlgCustomDlg(); }, InEditing);
  DocumentCategoryBtn->setFixedWidth(28);
  ImportBtn = parts.Button(ImportDocumentAction, QStringLiteral("ImportBtn"));

  // Without the contact list there is nothing to pick from, so the field is edited as the bare
  // contact number.
  const TBoundField controlledBy =
      ContactLU ? f.Lookup(QStringLiteral("ControlledBy"), QStringLiteral("Controlled By"), ContactLU,
                           QStringLiteral("CompanyContactID"), {QStringLiteral("ContactName"), QStringLiteral("CompanyName")})
                : f.Number(QStringLiteral("ControlledBy"), QStringLiteral("Controlled By"));
  const TBoundField enteredBy = f.Lookup(QStringLiteral("EnteredBy"), QStringLiteral("Entered By"), UserLU,
                                        QStringLiteral("UserID"), {QStringLiteral("UserName")});
  const TBoundField dateEntered = f.Date(QStringLiteral("DateEntered"), QStringLiteral("Date Entered"));
  // The server stamps who entered the document and when.
  StateRules->Enable(enteredBy.Editor, InNoState);
  StateRules->Enable(dateEntered.Editor, InNoState);
  QWidget *fields = FormBuilder::Header{f.Text(QStringLiteral("DocumentName"), QStringLiteral("Document Name")),
                                      QStringLiteral("Category"),
                                      Row{DocumentCategoryCmbDlg, DocumentCategoryBtn, ImportBtn},
                                      br,
                                      f.Text(QStringLiteral("URL"), QStringLiteral("URL")),
                                      f.Text(QStringLiteral("Location"), QStringLiteral("Location")),
                                      br,
                                      controlledBy,
                                      f.Date(QStringLiteral("DateCreated"), QStringLiteral("Date Created")),
                                      br,
                                      f.Text(QStringLiteral("AuthorName"), QStringLiteral("Author")),
                                      f.Check(QStringLiteral("IncludeInTaskPane"), QStringLiteral("Include in Task Pane")),
                                      br,
                                      enteredBy,
                                      dateEntered}
                        .Page(QStringLiteral("DocumentFieldsPanel"), TemplateDetailsPanel);
  // Index 0 puts the fields ahead of whatever the panel's layout already holds.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, fields);

  ContentTypeTV = new QTreeWidget(this);
  ContentTypeTV->setObjectName(QStringLiteral("ContentTypeTV"));
  ContentTypeTV->setHeaderHidden(true);
  ContentTypeTV->setRootIsDecorated(false);
  // Qt sends itemChanged for changes made by code as well as for clicks, so code that touches the
  // nodes has to set m_fillingTypes around its work.
  connect(ContentTypeTV, &QTreeWidget::itemChanged, this, &TDocumentDetailsFrm::contentTypeChanged);
  ContentTypeTS = Column{ContentTypeTV}.Page(QStringLiteral("ContentTypeTS"));
  AddDetailsPage(ContentTypeTS, QStringLiteral("Content Type"));

  AddDetailsPage(Column{f.Memo(QStringLiteral("Notes"), QString(), QStringLiteral("NotesMemo"))}.Emerge(),
                 QStringLiteral("Notes"));

  // A link opens the form of its record, where that form is part of the
  // program.
  TGridPage *usage = DeclareGridPage(
      this, {.Name = QStringLiteral("UsageTS"),
             .Grid = {.Name = QStringLiteral("UsageGrid"),
                      .DataSet = LinkedSP,
                      .Columns = {{QStringLiteral("DocumentTypeDesc"), 0, QStringLiteral("Form")},
                                  {QStringLiteral("PrimaryID"), 0, QStringLiteral("ID")}}},
             .Open = OpenFormAction,
             .Enabling = {{.Target = OpenFormAction, .Also = [this] {
                             // The same test as in OpenFormActionExecute, so the command is
                             // offered only where it can open something. Kind 14 gives
                             // TCompanyDetailsFrm and enables it if that class is registered; a
                             // kind outside the table gives an empty class and disables it.
                             const TLinkTarget target = LinkTarget(LinkedSP->FieldByName(u"DocumentTypeID").AsInteger());
                             return !target.FormClass.isEmpty() && IsFormClassRegistered(target.FormClass);
                           }}}});
  UsageGrid = usage->Grid;
  UsageTS = usage;
  AddDetailsPage(UsageTS, QStringLiteral("Usage"), LinkedSP);

  AddKeywordBtn = parts.Button(AddKeywordAction);
  KeywordMemo = new QPlainTextEdit(this);
  KeywordMemo->setObjectName(QStringLiteral("KeywordMemo"));
  AddDetailsPage(Column{Row{AddKeywordBtn, st}, KeywordMemo}.Page(QStringLiteral("KeywordTS")),
                 QStringLiteral("Keyword"));

  // The rows are loans of the document. One with an empty DateReturned is still out, which is what
  // NewUsageActionExecute looks for before it allows another.
  ContactGrid = parts.Grid({.Name = QStringLiteral("ContactGrid"),
                            .DataSet = UsageSP,
                            .Columns = {{.FieldName = QStringLiteral("CompanyContactID"),
                                         .Width = 71 * 4,
                                         .Caption = QStringLiteral("Contact Name"),
                                         .LookupList = ContactLU,
                                         .LookupKey = QStringLiteral("CompanyContactID"),
                                         .LookupText = QStringLiteral("ContactName")},
                                        {QStringLiteral("DateUsed"), 40 * 3, QStringLiteral("Date Used")},
                                        {QStringLiteral("DateReturned"), 42 * 3, QStringLiteral("Date Returned")}},
                            .EditableIn = InEditing});
  NewUsageBtn = parts.Button(NewUsageAction);
  DeleteUsageBtn = parts.Button(DeleteUsageAction);
  ContactTS = Column{Row{NewUsageBtn, DeleteUsageBtn, st}, ContactGrid}.Page(QStringLiteral("ContactTS"));
  AddDetailsPage(ContactTS, QStringLiteral("Contact"), UsageSP);

  // Double click and menu run the same command, which fetches the file of the current version
  // through HistoryDocumentSP.
  HistoryGrid = parts.Grid({.Name = QStringLiteral("HistoryGrid"),
                            .DataSet = HistorySP,
                            .Columns = {{QStringLiteral("DocumentName"), 48 * 6, QStringLiteral("Name")},
                                        {QStringLiteral("DateEntered"), 51 * 3, QStringLiteral("Date Entered")},
                                        {.FieldName = QStringLiteral("EnteredBy"),
                                         .Width = 54 * 2,
                                         .Caption = QStringLiteral("Entered By"),
                                         .LookupList = UserLU,
                                         .LookupKey = QStringLiteral("UserID"),
                                         .LookupText = QStringLiteral("UserName")}},
                            .DoubleClick = OpenHistoryDocumentAction,
                            .Menu = {OpenHistoryDocumentAction}});
  HistoryTS = Column{HistoryGrid}.Page(QStringLiteral("HistoryTS"));
  AddDetailsPage(HistoryTS, QStringLiteral("History"), HistorySP);
  DetailsPageControl->setCurrentIndex(0);
}

// --- lookups and loading ---------------------------------------------------------------

void TDocumentDetailsFrm::LookupsOpened() {
  // The nodes must exist before they can be ticked. OpenRecord applies ticks and category text
  // too, so the result is the same whether the lookups or the record open first.
  FillContentTypes();
  applyContentTypeTicks();
  updateCategoryText();
}

void TDocumentDetailsFrm::FillContentTypes() {
  // Setting a check state on a node already in the tree sends itemChanged; without the flag,
  // filling the list would be taken for the user's clicks.
  m_fillingTypes = true;
  ContentTypeTV->clear();
  if (ContentTypeLU->Active())
    for (ContentTypeLU->First(); !ContentTypeLU->Eof(); ContentTypeLU->Next()) {
      auto *node = new QTreeWidgetItem(ContentTypeTV, {ContentTypeLU->FieldByName(u"ContentTypeDesc").AsString()});
      node->setData(0, kContentTypeIDRole, ContentTypeLU->FieldByName(u"ContentTypeID").AsInteger());
      // Inactive types are listed too, so a document that already has one shows it and it can be
      // unticked. Only ticking one is refused, in contentTypeChanged.
      node->setData(0, kInActiveRole, ContentTypeLU->FieldByName(u"InActive").AsBoolean());
      node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
      node->setCheckState(0, Qt::Unchecked);
    }
  m_fillingTypes = false;
}

void TDocumentDetailsFrm::applyContentTypeTicks() {
  m_fillingTypes = true;
  for (int i = 0; i < ContentTypeTV->topLevelItemCount(); ++i) {
    QTreeWidgetItem *node = ContentTypeTV->topLevelItem(i);
    // A type is ticked when the record has a row for it. Locate moves the cursor of ContentTypeSP,
    // so nothing may rely on its current row afterwards. With the set closed all nodes end up
    // unticked.
    const bool ticked = ContentTypeSP->Active() &&
                        ContentTypeSP->Locate(QStringLiteral("ContentTypeID"), node->data(0, kContentTypeIDRole));
    node->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  }
  m_fillingTypes = false;
}

// Turns a click into an added or deleted row of ContentTypeSP. The node already shows its new
// state on arrival, so a change that is refused or fails has to be turned back at the end.
void TDocumentDetailsFrm::contentTypeChanged(QTreeWidgetItem *node) {
  if (m_fillingTypes || !node)
    return;
  const bool ticked = node->checkState(0) == Qt::Checked;
  const QVariant id = node->data(0, kContentTypeIDRole);
  // In browse, or with no open set to write to, the click is refused before any data is touched.
  bool refused = FormState == fsBrowse || !ContentTypeSP->Active();
  const bool done = RunGuarded(this, [&] {
    if (!refused && !ticked) {
      // Unticking needs the row to delete. If it is not found, nothing was removed and the tick
      // comes back.
      if (ContentTypeSP->Locate(QStringLiteral("ContentTypeID"), id))
        ContentTypeSP->Delete();
      else
        refused = true;
    } else if (!refused) {
      if (node->data(0, kInActiveRole).toBool()) {
        refused = true;
      } else {
        ContentTypeSP->Append();
        // The new row gets its own key from GetNextID, and the document and type keys make the
        // link. It is posted at once, so no half-filled row waits for the form's Save.
        ContentTypeSP->FieldByName(u"DocumentContentTypeID").SetValue(MainDM->GetNextID(QStringLiteral("DocumentContentType")));
        ContentTypeSP->FieldByName(u"DocumentID").SetValue(PrimaryID);
        ContentTypeSP->FieldByName(u"ContentTypeID").SetValue(id);
        ContentTypeSP->Post();
      }
    }
  });
  if (!done) {
    // A failure after Append leaves the set in insert, and that row has to be dropped before the
    // set is used again. A failed delete has no such row, so only the tick is put back.
    if (ContentTypeSP->State() == TDataSetState::dsInsert)
      ContentTypeSP->Cancel();
    refused = true;
  }
  if (refused) {
    // Without the flag, putting the tick back would call this method again as the opposite click.
    // An inactive type, for example, is ticked, refused and unticked; that second call would then
    // look for a row to delete.
    m_fillingTypes = true;
    node->setCheckState(0, ticked ? Qt::Unchecked : Qt::Checked);
    m_fillingTypes = false;
  }
}

void TDocumentDetailsFrm::updateCategoryText() {
  QString text;
  // The record and the lookup open separately, and either may still be closed when this is called.
  // The text is then empty, as it is for a record without a category.
  if (MainDataSet->Active() && !MainDataSet->IsEmpty() && CategoryLU->Active()) {
    const TField &category = MainDataSet->FieldByName(u"DocumentCategoryID");
    if (!category.IsNull())
      text = CategoryLU->Lookup(QStringLiteral("DocumentCategoryID"), {category.Value()},
                                QStringLiteral("DocumentCategoryDesc"))
                 .toString();
  }
  DocumentCategoryCmbDlg->setText(text);
}

void TDocumentDetailsFrm::OpenRecord(qint64 key) {
  // Closed before the record changes, so a file read for the previous document is not kept or
  // mistaken for the new one's.
  DocumentSP->Close();
  TProjectTemplateMaintenanceFrm::OpenRecord(key);
  // These three come after the base class's work because they read the datasets of the record it
  // has just opened.
  applyContentTypeTicks();
  LoadKeywords();
  updateCategoryText();
}

// Joins the keyword rows into the memo's text: rows "pump" and "valve" give "pump, valve".
// AddKeywordActionExecute appends with the same separator. With no open set the memo is emptied,
// so keywords of the previous record do not linger.
void TDocumentDetailsFrm::LoadKeywords() {
  QStringList keywords;
  if (KeywordSP->Active())
    for (KeywordSP->First(); !KeywordSP->Eof(); KeywordSP->Next())
      keywords << KeywordSP->FieldByName(u"Keyword").AsString();
  KeywordMemo->setPlainText(keywords.join(QStringLiteral(", ")));
}

// --- states and saving -----------------------------------------------------------------

void TDocumentDetailsFrm::InitNewRecord(TDataSet &DataSet) {
  // The base class goes first, so a value it gives the field stands; only a field still null
  // becomes false.
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  TField &inTaskPane = DataSet.FieldByName(u"IncludeInTaskPane");
  if (inTaskPane.IsNull())
    inTaskPane.SetValue(false);
}

void TDocumentDetailsFrm::PostDetails() {
  // The record itself is posted before the keywords that refer to it by PrimaryID. A pending
  // keyword row is settled before StoreKeywords works on the same set.
  MainDataSet->CheckBrowseMode();
  KeywordSP->CheckBrowseMode();
  StoreKeywords();
}

void TDocumentDetailsFrm::StoreKeywords() {
  // The leading :: picks the free function from DocumentKeywords.h; inside the class, this method
  // of the same name would hide it.
  if (KeywordSP->Active())
    ::StoreKeywords(*KeywordSP, PrimaryID, KeywordMemo->toPlainText());
}

bool TDocumentDetailsFrm::CheckRecord() {
  // The server procedure is given only the key, so what the user typed has to be posted before it
  // can be checked.
  PostDetails();
  Session->Call("Document_ValidateDocumentName", {{"DocumentID", PrimaryID}});
  // What the server adjusted is read back, so the save writes over nothing.
  MainDataSet->Close();
  MainDataSet->Open();
  // Posting a pending loan runs UsageSP's BeforePost, and a row that fails there leaves this
  // method by Abort. A refusal therefore travels as an exception, and true is returned only when
  // each step went through.
  UsageSP->CheckBrowseMode();
  return true;
}

// --- category and keywords -------------------------------------------------------------

void TDocumentDetailsFrm::DocumentCategoryCmbDlgCustomDlg() {
  if (FormState == fsBrowse || !MainDataSet->Active() || MainDataSet->IsEmpty())
    return;
  TField &category = MainDataSet->FieldByName(u"DocumentCategoryID");
  // Kept so that a cancelled dialog, or one accepted without a category, can put back what was
  // there, null included.
  const QVariant old = category.Value();
  TDocumentCategoryDlg dialog(this);
  dialog.SetDocumentCategoryID(category.AsLargeInt());
  // The field can be written only while the record is in edit or insert, and an insert must not be
  // turned into an edit.
  if (MainDataSet->State() == TDataSetState::dsBrowse)
    MainDataSet->Edit();
  const bool ok = dialog.exec() == QDialog::Accepted;
  const qint64 chosen = ok ? dialog.GetDocumentCategoryID() : 0;
  // Requeried whether or not the dialog was accepted, and before updateCategoryText, which looks
  // the description up in this set.
  CategoryLU->Requery();
  // With 7 stored, choosing 12 writes 12; cancelling gives chosen 0 and writes 7 again.
  category.SetValue(chosen != 0 ? QVariant(chosen) : old);
  updateCategoryText();
}

void TDocumentDetailsFrm::AddKeywordActionExecute() {
  if (FormState == fsBrowse)
    return;
  TDocumentKeywordDlg dialog(this);
  // The dialog starts from the memo as it stands, unsaved typing included.
  dialog.SetKeywords(KeywordMemo->toPlainText());
  if (dialog.exec() != QDialog::Accepted)
    return;
  const QString ticked = dialog.GetKeywords();
  if (ticked.isEmpty())
    return;
  const QString memo = KeywordMemo->toPlainText();
  // Ticked words go after the existing text: "pump" and "valve, seal" become "pump, valve, seal",
  // and an empty memo gets no leading separator. Nothing is stored until PostDetails runs.
  KeywordMemo->setPlainText(memo.isEmpty() ? ticked : memo + QStringLiteral(", ") + ticked);
}

// --- files -----------------------------------------------------------------------------

QByteArray TDocumentDetailsFrm::readFile(const QString &path, bool checkUpload) {
  // Fails in two ways that callers can tell apart. A file that cannot be opened throws an
  // Exception with its text; a refused upload has already shown its reason and leaves by Abort,
  // which ImportMultipleDocActionExecute catches to go on with the next file.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("The file \"%1\" could not be read: %2").arg(path, file.errorString()));
  if (checkUpload) {
    // Name and size are judged before the content is read, so a refused file is not loaded into
    // memory.
    const QString refusal = DocumentUploadRefusal(QFileInfo(path).fileName(), file.size());
    if (!refusal.isEmpty()) {
      MessageDlg(refusal, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
      Abort();
    }
  }
  return file.readAll();
}

void TDocumentDetailsFrm::insertHistory(qint64 key, const QString &name, const QByteArray &content,
                                        const QVariant &dateEntered, const QVariant &enteredBy) {
  // A null content is sent as a null that still has the byte array type, because a plain empty
  // QVariant would carry no type for the parameter. An empty but non-null array is sent as an
  // empty value.
  Session->Call("DocumentHistory_Insert",
                {{"DocumentID", key},
                 {"DocumentName", name},
                 {"Document", content.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(content)},
                 {"DateEntered", dateEntered},
                 {"EnteredBy", enteredBy}});
}

// Replaces the file of the document being edited. The dialogs and the reading of the new file come
// before the first write, so cancelling, or a file that is refused or unreadable, leaves record
// and history as they were.
void TDocumentDetailsFrm::ImportDocumentActionExecute() {
  if (FormState == fsBrowse || !MainDataSet->Active() || MainDataSet->IsEmpty())
    return;
  const QString current = MainDataSet->FieldByName(u"DocumentName").AsString();
  QFileDialog openDlg(this);
  TNameOnlyIconProvider icons;
  PrepareFileDialog(openDlg, icons);
  openDlg.setObjectName(QStringLiteral("OpenDialog"));
  openDlg.setAcceptMode(QFileDialog::AcceptOpen);
  openDlg.setFileMode(QFileDialog::ExistingFile);
  openDlg.selectFile(current);
  QString path;
  for (;;) {
    if (openDlg.exec() != QDialog::Accepted || openDlg.selectedFiles().isEmpty())
      return;
    path = openDlg.selectedFiles().constFirst();
    // The names are compared exactly, case included: for "plan.pdf" both "plan2.pdf" and
    // "Plan.pdf" bring the question. Answering No shows the dialog again; only cancelling it ends
    // the import. A record without a name takes any file.
    if (current.isEmpty() || QFileInfo(path).fileName() == current)
      break;
    if (MessageDlg(QStringLiteral("The file you have selected has a different name to the document that you are "
                                  "editing.\r\n\r\nAre you sure you would like to import the selected file?"),
                   TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) == mrYes)
      break;
  }
  const QByteArray content = readFile(path, true);
  const qint64 key = PrimaryID;

  // The version being replaced becomes a history row.
  OpenWith(*DocumentSP, {{"DocumentID", key}});
  // No row means the document is gone from the database; stopping here keeps a history row from
  // being written for it.
  if (DocumentSP->IsEmpty())
    throw Exception(QStringLiteral("Can not edit record. Record has been deleted."));
  // Must run before the fields below are overwritten: the history row takes the old name, the old
  // content, and the date and user under which that version was entered.
  insertHistory(key, current, DocumentSP->FieldByName(u"Document").AsBytes(),
                MainDataSet->FieldByName(u"DateEntered").Value(), MainDataSet->FieldByName(u"EnteredBy").Value());
  HistorySP->Requery();

  // An insert or a running edit is left as it is. The changed fields stay pending in MainDataSet
  // until PostDetails posts them, while the content is posted below through DocumentSP.
  if (MainDataSet->State() == TDataSetState::dsBrowse)
    MainDataSet->Edit();
  MainDataSet->FieldByName(u"DocumentName").SetValue(QFileInfo(path).fileName());
  MainDataSet->FieldByName(u"DateEntered").SetValue(QDateTime::currentDateTime());
  MainDataSet->FieldByName(u"EnteredBy").SetValue(MainDM->UserID);

  // The content has a dataset of its own, still standing on the row from which the old version was
  // just copied.
  DocumentSP->Edit();
  DocumentSP->FieldByName(u"Document").SetAsBytes(content);
  DocumentSP->Post();
  // The file stays out of memory once written.
  DocumentSP->Close();
}

void TDocumentDetailsFrm::ImportMultipleDocActionExecute() {
  if (FormState != fsBrowse)
    return;
  // Zero stands for no category chosen, and then nothing is imported. The inner block destroys the
  // category dialog before the file dialog is made.
  qint64 categoryId = 0;
  {
    TDocumentCategoryDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
      return;
    categoryId = dialog.GetDocumentCategoryID();
  }
  if (categoryId == 0)
    return;
  QFileDialog openDlg(this);
  TNameOnlyIconProvider icons;
  PrepareFileDialog(openDlg, icons);
  openDlg.setObjectName(QStringLiteral("OpenDialog"));
  openDlg.setAcceptMode(QFileDialog::AcceptOpen);
  openDlg.setFileMode(QFileDialog::ExistingFiles);
  if (openDlg.exec() != QDialog::Accepted)
    return;
  const QStringList files = openDlg.selectedFiles();
  if (files.isEmpty())
    return;

  // Key of the last file stored, 0 while there is none. It decides which record the form shows at
  // the end, also when a later file fails.
  qint64 last = 0;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    for (const QString &path : files) {
      QByteArray content;
      try {
        // Only a refusal is caught here. An unreadable file or a failed store goes to the outer
        // handler and ends the run, so the files after it are not tried.
        content = readFile(path, true);
      } catch (const EAbort &) {
        continue; // refused with its reason; the other files go on
      }
      const QString name = QFileInfo(path).fileName();
      const qint64 key = StoreNewDocument(*FormConnection, categoryId, name, content);
      // A new document gets a history row with its own content at once, whereas
      // ImportDocumentActionExecute writes the version being replaced.
      insertHistory(key, name, content, QDateTime::currentDateTime(), MainDM->UserID);
      last = key;
      if (sa_SearchResults_DS->Active()) {
        // Opening the new record fills MainDataSet, from which the results row is copied by field
        // name. Result columns with no field of that name in the record are left unset. With no
        // search open there is no list to extend and this is skipped.
        OpenRecord(key);
        TMemTable &results = *sa_SearchResults_DS;
        results.Append();
        for (int c = 0; c < results.FieldCount(); ++c)
          if (const TField *source = MainDataSet->FindField(results.Fields(c).FieldName()))
            results.Fields(c).SetValue(source->Value());
        results.Post();
        // The append has moved the current row of the results, so the scroll timer is stopped, as
        // after the walk in SaveSearchResultsActionExecute.
        ScrollTimer->stop();
      }
    }
  } catch (...) {
    // Override cursors stack up in Qt, so each way out has to take off the one set above exactly
    // once. The form then shows the last file that was stored, and the error goes on to the
    // caller.
    QApplication::restoreOverrideCursor();
    if (last > 0)
      SetPrimaryID(last);
    throw;
  }
  QApplication::restoreOverrideCursor();
  if (last > 0) {
    SetPrimaryID(last);
    SetFormState(fsBrowse);
  }
}

// --- loans -----------------------------------------------------------------------------

void TDocumentDetailsFrm::NewUsageActionExecute() {
  if (FormState == fsBrowse || !UsageSP->Active())
    return;
  // A loan row still being edited is settled first; if it fails its check, Abort ends the command
  // here. The bookmark is taken only afterwards.
  UsageSP->CheckBrowseMode();
  const TBookmark place = UsageSP->GetBookmark();
  // The search moves the set's own cursor, and the grid would follow it row by row if the controls
  // stayed connected.
  UsageSP->DisableControls();
  QString borrower;
  bool onLoan = false;
  // Stops at the first loan without a return date, as a document can be out to only one contact at
  // a time.
  for (UsageSP->First(); !UsageSP->Eof(); UsageSP->Next())
    if (UsageSP->FieldByName(u"DateReturned").IsNull()) {
      onLoan = true;
      const TField &contact = UsageSP->FieldByName(u"CompanyContactID");
      // The contact's number serves as the name when there is no open contact list to look it up
      // in.
      borrower = contact.AsString();
      if (ContactLU && ContactLU->Active() && !contact.IsNull())
        borrower = ContactLU->Lookup(QStringLiteral("CompanyContactID"), {contact.Value()},
                                     QStringLiteral("ContactName"))
                       .toString();
      break;
    }
  // The old row is restored only when the document is free. Otherwise the cursor stays on the open
  // loan, so the grid shows the row the message is about.
  if (!onLoan && UsageSP->BookmarkValid(place))
    UsageSP->GotoBookmark(place);
  UsageSP->EnableControls();
  if (onLoan) {
    ShowMessage(QStringLiteral("This document is currently being used by") + borrower, this);
    return;
  }
  // The row is left in insert for the user to choose the contact. It is checked by BeforePost when
  // it is posted, at the latest by CheckRecord on saving.
  UsageSP->Append();
  UsageSP->FieldByName(u"DocumentUsageID").SetValue(MainDM->GetNextID(QStringLiteral("DocumentUsage")));
  UsageSP->FieldByName(u"DocumentID").SetValue(PrimaryID);
  // Midnight of today, so the loan carries a date without a time of day.
  UsageSP->FieldByName(u"DateUsed").SetValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

void TDocumentDetailsFrm::DeleteUsageActionExecute() {
  if (FormState == fsBrowse || !UsageSP->Active())
    return;
  // A row not yet posted is simply dropped: there is nothing in the database to delete, so no
  // question is asked.
  if (UsageSP->State() == TDataSetState::dsInsert) {
    UsageSP->Cancel();
    return;
  }
  if (UsageSP->IsEmpty())
    return;
  if (MessageDlg(QStringLiteral("Are you sure you want to delete this contact?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) == mrYes)
    UsageSP->Delete();
}

// --- opening ---------------------------------------------------------------------------

void TDocumentDetailsFrm::OpenDocumentActionExecute() {
  if (MainDataSet->Active() && !MainDataSet->IsEmpty())
    MainDM->OpenDocument(PrimaryID, true);
}

void TDocumentDetailsFrm::OpenHistoryDocumentActionExecute() {
  if (!HistorySP->Active() || HistorySP->IsEmpty())
    return;
  OpenWith(*HistoryDocumentSP, {{"DocumentHistoryID", HistorySP->FieldByName(u"DocumentHistoryID").Value()}});
  if (HistoryDocumentSP->IsEmpty() || HistoryDocumentSP->FieldByName(u"Document").IsNull())
    return;
  // Name and content are copied before the set is closed, since its fields cannot be read
  // afterwards. Closing it ahead of the dialog keeps the set from holding the file while the user
  // decides.
  const QString name = HistoryDocumentSP->FieldByName(u"DocumentName").AsString();
  const QByteArray content = HistoryDocumentSP->FieldByName(u"Document").AsBytes();
  HistoryDocumentSP->Close();
  TViewDocumentDlg dialog(this);
  dialog.SetFileName(name);
  const int action = dialog.exec();
  // A name with nothing usable left, such as ".." or "plans/", becomes "Document", so there is
  // still a file name to write to.
  const QString fileName = FolderFileName(name).isEmpty() ? QStringLiteral("Document") : FolderFileName(name);
  const auto write = [](const QString &path, const QByteArray &bytes) {
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed or
    // short write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
      throw Exception(QStringLiteral("The file \"%1\" could not be written: %2").arg(path, file.errorString()));
  };
  if (action == vdaOpen) {
    // The name is added directly, so the temp folder has to come with its closing separator.
    const QString path = MainDM->GetTempFolder() + fileName;
    write(path, content);
    // MainDM's OpenUrl takes the place of the desktop call when it is set. Either one answering
    // false is reported as no program found.
    if (!(MainDM->OpenUrl ? MainDM->OpenUrl(QUrl::fromLocalFile(path))
                          : OpenOnDesktop(QUrl::fromLocalFile(path))))
      throw Exception(QStringLiteral("No program was found to open \"%1\".").arg(fileName));
  } else if (action == vdaSave) {
    QFileDialog saveDlg(this);
    TNameOnlyIconProvider icons;
    PrepareFileDialog(saveDlg, icons);
    saveDlg.setObjectName(QStringLiteral("SaveDocumentDlg"));
    saveDlg.setAcceptMode(QFileDialog::AcceptSave);
    saveDlg.setFileMode(QFileDialog::AnyFile);
    // The question about replacing a file is asked below, in the same words as
    // SaveSearchResultsActionExecute uses. Left on, the dialog's own question would come as well.
    saveDlg.setOption(QFileDialog::DontConfirmOverwrite);
    saveDlg.selectFile(fileName);
    if (saveDlg.exec() != QDialog::Accepted || saveDlg.selectedFiles().isEmpty())
      return;
    const QString path = saveDlg.selectedFiles().constFirst();
    if (QFileInfo::exists(path) &&
        MessageDlg(QStringLiteral("%1 already exists.\r\nDo you want to replace it?").arg(QDir::toNativeSeparators(path)),
                   TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
      return;
    write(path, content);
  }
}

// Maps a link's DocumentTypeID to the form that shows its record. The second value says the form
// opens on the parent record instead of the linked one, and the third names a method that then
// goes to the linked one. Kind 15 with key 42 and parent 7 opens TCompanyDetailsFrm on 7 and calls
// GotoContact with 42; kind 14 with key 7 opens it on 7 directly.
TDocumentDetailsFrm::TLinkTarget TDocumentDetailsFrm::LinkTarget(int documentTypeId) {
  switch (documentTypeId) {
  case 1: return {QStringLiteral("TJobDetailsFrm")};
  case 2: return {QStringLiteral("TLeaseFrm")};
  // These kinds open the parent's form and go no further, as they name no method to reach the
  // linked record itself.
  case 3: case 4: case 5: case 6: return {QStringLiteral("TLeaseFrm"), true};
  case 7: return {QStringLiteral("TSiteDetailsFrm")};
  case 8: return {QStringLiteral("TSiteDetailsFrm"), true, "GotoBuilding"};
  case 9: return {QStringLiteral("TAssetTypeDetailsFrm")};
  case 10: return {QStringLiteral("TAssetDetailsFrm")};
  case 11: return {QStringLiteral("TScheduleDetailsFrm")};
  case 12: return {QStringLiteral("TBookingDetailsFrm")};
  case 13: return {QStringLiteral("TResourceDetailsFrm")};
  case 14: return {QStringLiteral("TCompanyDetailsFrm")};
  case 15: return {QStringLiteral("TCompanyDetailsFrm"), true, "GotoContact"};
  case 16: return {QStringLiteral("TTrainingDetailsFrm")};
  case 17: return {QStringLiteral("TBuildingPermitFrm")};
  case 18: return {QStringLiteral("TContractDetailFrm")};
  case 19: return {QStringLiteral("TPurchaseInvoiceFrm")};
  case 20: return {QStringLiteral("TPurchaseOrderDetailsFrm")};
  case 21: return {QStringLiteral("TSaleInvoiceFrm")};
  case 22: return {QStringLiteral("TPettyCashFrm")};
  case 23: return {QStringLiteral("TDeliveryDocketDetailsFrm")};
  case 24: return {QStringLiteral("TInventoryDetailsFrm")};
  case 25: return {QStringLiteral("TStoreDetailsFrm")};
  case 26: return {QStringLiteral("TKeyDetailFrm")};
  case 27: return {QStringLiteral("TProjectDetailFrm")};
  case 28: return {QStringLiteral("TProjectDetailFrm"), true};
  case 29: case 30: case 31: return {QStringLiteral("TJobDetailsFrm"), true};
  // The empty class name marks a kind with no form; both the enabling test of the Usage page and
  // OpenFormActionExecute check for it.
  default: return {};
  }
}

void TDocumentDetailsFrm::OpenFormActionExecute() {
  if (!LinkedSP->Active() || LinkedSP->IsEmpty())
    return;
  const int kind = LinkedSP->FieldByName(u"DocumentTypeID").AsInteger();
  const qint64 key = LinkedSP->FieldByName(u"PrimaryID").AsLargeInt();
  // ParentID goes in empty and is read back from the call's result. It is asked for with all
  // kinds, although only targets marked as opening on the parent use it.
  const QVariant parentValue = CommittedCall("DocumentLink_GetParentID",
                                             {{"DocumentTypeID", kind}, {"PrimaryID", key}, {"ParentID", QVariant()}})
                                   .Value("ParentID");
  // A link without a parent gives 0 here.
  const qint64 parent = parentValue.isNull() ? 0 : parentValue.toLongLong();

  const TLinkTarget target = LinkTarget(kind);
  // Forms of subsystems not installed are not registered: nothing opens.
  if (target.FormClass.isEmpty() || !IsFormClassRegistered(target.FormClass))
    return;
  QWidget *form = CreateRegisteredForm(target.FormClass);
  // The form is known only by its registered class name, so it is driven through this interface; a
  // form without one cannot be given a record.
  TRecordFormLink *link = RecordFormLink(form);
  if (!link)
    return;
  link->SetPrimaryID(target.OnParent ? parent : key);
  // The method is called by name, so it must be known to Qt's meta-object system and take a
  // qint64. It comes after SetPrimaryID because the record it goes to belongs to the parent just
  // opened.
  if (target.GotoMethod)
    QMetaObject::invokeMethod(form, target.GotoMethod, Q_ARG(qint64, key));
  link->SetFormState(fsBrowse);
  form->show();
}

void TDocumentDetailsFrm::SaveSearchResultsActionExecute() {
  QFileDialog folderDlg(this);
  TNameOnlyIconProvider icons;
  PrepareFileDialog(folderDlg, icons);
  folderDlg.setObjectName(QStringLiteral("SaveFolderDlg"));
  folderDlg.setFileMode(QFileDialog::Directory);
  folderDlg.setOption(QFileDialog::ShowDirsOnly);
  // Hidden folders are added to what the dialog already lists, so they can be chosen too.
  folderDlg.setFilter(folderDlg.filter() | QDir::Hidden);
  if (folderDlg.exec() != QDialog::Accepted || folderDlg.selectedFiles().isEmpty())
    return;
  // The closing separator is added here, so a file name can be appended as it is.
  const QString folder = QDir(folderDlg.selectedFiles().constFirst()).absolutePath() + QLatin1Char('/');
  TMemTable &results = *sa_SearchResults_DS;
  if (!results.Active())
    return;

  // The walk below moves the cursor of the results the user is looking at, so the place is noted
  // and the grid kept still until restore runs.
  const TBookmark place = results.GetBookmark();
  results.DisableControls();
  SearchResultsDBGrid->setUpdatesEnabled(false);
  TProgressDlg progress(this);
  progress.SetTotalParts(results.RecordCount());
  bool cancelled = false;
  // Shared by the normal end and the failure path, so the grid cannot stay frozen after an error.
  // The bookmark is tested first because its row may no longer be there.
  const auto restore = [&] {
    SearchResultsDBGrid->setUpdatesEnabled(true);
    if (results.BookmarkValid(place))
      results.GotoBookmark(place);
    results.EnableControls();
    ScrollTimer->stop();
  };
  try {
    for (results.First(); !results.Eof(); results.Next()) {
      const QVariant id = results.FieldByName(FormPrimaryField).Value();
      // Files are fetched one record at a time and the set is closed after each, so it does not
      // hold the whole search result's content at once.
      OpenWith(*DetailsSP, {{"DocumentID", id}});
      // A document with a URL is passed over, as is one whose row is no longer found. Both still
      // count as a step of the progress.
      if (!DetailsSP->IsEmpty() && DetailsSP->FieldByName(u"URL").AsString().isEmpty()) {
        const QString name = FolderFileName(DetailsSP->FieldByName(u"DocumentName").AsString());
        bool write = !name.isEmpty();
        const QString path = folder + name;
        // This also catches two results of the same name: once the first "plan.pdf" is written,
        // the second finds it there and asks. Answering No skips only that document.
        if (write && QFileInfo::exists(path))
          write = MessageDlg(QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                                 .arg(QDir::toNativeSeparators(path)),
                             TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) == mrYes;
        if (write) {
          const QByteArray content = DetailsSP->FieldByName(u"Document").AsBytes();
          QSaveFile file(path);
          if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
            throw Exception(QStringLiteral("The file \"%1\" could not be written: %2").arg(path, file.errorString()));
        }
      }
      DetailsSP->Close();
      progress.StepIt();
      // Looked at after the current document is finished, so cancelling leaves no partly written
      // file; files written before it stay in the folder.
      if (progress.Cancelled) {
        cancelled = true;
        break;
      }
    }
  } catch (...) {
    // The set may still hold the failed document, so it is closed before the grid is restored and
    // the error goes on to the caller.
    DetailsSP->Close();
    restore();
    throw;
  }
  // A cancelled run ends without this message. Documents passed over on the way do not prevent it.
  if (!cancelled)
    MessageDlg(QStringLiteral("Save Completed"), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  restore();
}
