/*
 * Picks stored documents from a category tree or from a list of unattached ones, and adds new ones
 * from files or a scanner. Categories and documents are rows of one in-memory table, which
 * loadChildren fills a level at a time as nodes are opened, using the search text last applied.
 * OkClicked gathers the ids chosen on the current page into SelectedDocumentIDs, and the picker
 * methods at the end only read that list. A new document is stored first and then found by opening
 * its category again, so the tree shows what the database returns.
 */
#include "DlgSelectDocument.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DataSetModel.h"
#include "DocumentStore.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "FileIconProvider.h"
#include "FormBuilder.h"
#include "KeyTreeModel.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Scanner.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <algorithm>

namespace {
// Sent to the procedures as the parent of the top level, where the tree itself has a null key.
constexpr qint64 kTopLevel = -1;
// Category 12 becomes "c12". The form must match the keys addNode writes, or SelectFormCategory
// and focusNewDocument would find no node.
QString categoryKey(qint64 id) { return QStringLiteral("c%1").arg(id); }
const QString kSelectFolder = QStringLiteral("Please select which folder this new document will go into.");
} // namespace

TSelectDocumentDlg::TSelectDocumentDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("SelectDocumentDlg"));
  setWindowTitle(QStringLiteral("Select Document"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);

  ViewTypeCmb = new QComboBox(Body());
  ViewTypeCmb->setObjectName(QStringLiteral("ViewTypeCmb"));
  ViewTypeCmb->addItems({QStringLiteral("Show all"), QStringLiteral("Show unattached")});
  PageControl = new QStackedWidget(Body());
  PageControl->setObjectName(QStringLiteral("PageControl"));

  SearchText = new QLineEdit(Body());
  SearchText->setObjectName(QStringLiteral("SearchText"));
  NodesMT = new TMemTable(this);
  NodesMT->setObjectName(QStringLiteral("NodesMT"));
  // Holds a letter and an id. The largest 64-bit id has 19 digits, so a key takes at most 20 of
  // the 24 characters.
  NodesMT->AddField(QStringLiteral("NodeKey"), TFieldType::ftString, 24);
  NodesMT->AddField(QStringLiteral("ParentKey"), TFieldType::ftString, 24);
  NodesMT->AddField(QStringLiteral("Kind"), TFieldType::ftInteger);
  NodesMT->AddField(QStringLiteral("ID"), TFieldType::ftLargeint);
  NodesMT->AddField(QStringLiteral("Caption"), TFieldType::ftString, 1024);
  NodesMT->Open();
  // A category's documents are read again on each opening: others may
  // have stored some meanwhile.
  DocumentTree = Session->DeclareTree(
      {.List = NodesMT,
       .KeyField = QStringLiteral("NodeKey"),
       .ParentField = QStringLiteral("ParentKey"),
       .TextFields = {QStringLiteral("Caption")},
       .ReadChildren = [this](const QVariant &key) { loadChildren(key); },
       .ReadOnEveryOpening = true,
       .Icon = [this](int row, bool open) {
         if (NodesMT->ValueAt(row, NodesMT->FieldByName(u"Kind").Index()).toInt() == dnkDocument)
           return style()->standardIcon(QStyle::SP_FileIcon);
         return style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
       }});
  DocumentTV = new QTreeView(Body());
  DocumentTV->setObjectName(QStringLiteral("DocumentTV"));
  DocumentTV->setHeaderHidden(true);
  DocumentTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DocumentTV->setSelectionMode(QAbstractItemView::ExtendedSelection);
  DocumentTree->ShowIn(DocumentTV);

  const auto make = [this](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, MainDM->ADOConnection);
  };
  CategoryListSP = make("CategoryListSP", "LU_DocumentCategory_List_ByDocumentCategoryID;1");
  DocumentListSP = make("DocumentListSP", "Document_Details_ByCategoryID;1");
  UnattachedSP = make("UnattachedSP", "Document_ListUnattached_ByUserID;1");
  CategoryParentsSP = make("CategoryParentsSP", "LU_DocumentCategory_ListParents;1");

  FormBuilder::TPageParts parts = Parts();
  GoBtn = parts.Button(QStringLiteral("GoBtn"), QStringLiteral("Go"), [this] {
    // The search text is taken over only here. Text typed but not yet applied leaves nodes opened
    // meanwhile on the earlier search, so the levels of the tree agree.
    SearchValue = SearchText->text();
    FillDocumentTree();
  });
  GoBtn->setToolTip(QStringLiteral("Search"));
  // A plain model, not a grid link: nothing is chosen until the user picks.
  UnattachedDocumentGrid = new QTableView(Body());
  UnattachedDocumentGrid->setObjectName(QStringLiteral("UnattachedDocumentGrid"));
  UnattachedDocumentGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  UnattachedDocumentGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_unattachedModel = std::make_unique<TDataSetModel>(UnattachedSP);
  m_unattachedModel->SetColumns({{QStringLiteral("DocumentName"), 60 * 7, QStringLiteral("Document"), true},
                                 {QStringLiteral("DateEntered"), 20 * 7, QStringLiteral("Date Entered"), true}});
  // OkClicked and ViewDocumentBtnClick use the grid's row numbers as row numbers of UnattachedSP.
  // A sorting proxy between the two would make them pick the wrong documents.
  UnattachedDocumentGrid->setModel(m_unattachedModel.get());
  UnattachedDocumentGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  UnattachedDocumentGrid->verticalHeader()->hide();
  ViewDocumentBtn = parts.Button(QStringLiteral("ViewDocumentBtn"), QStringLiteral("&View Document"),
                                 [this] { ViewDocumentBtnClick(); });
  AddDocumentBtn = parts.Button(QStringLiteral("AddDocumentBtn"), QStringLiteral("&Add Document"),
                                [this] { AddDocumentBtnClick(); });
  ScanDocumentBtn = parts.Button(QStringLiteral("ScanDocumentBtn"), QStringLiteral("&Scan Document"),
                                 [this] { ScanDocumentBtnClick(); });
  // A document is added in the view of all documents.
  m_enabling = DeclareEnabling(
      this, {{.Target = AddDocumentBtn, .Also = [this] { return ViewTypeCmb->currentIndex() == 0; }}});

  using namespace FormBuilder;
  QWidget *all = Column{Row{"Search", SearchText, GoBtn}, DocumentTV}.Page(QStringLiteral("All"));
  QWidget *unattached = Column{UnattachedDocumentGrid}.Page(QStringLiteral("Unattached"));
  // The pages go in by the order of the entries in ViewTypeCmb, whose index is used as the page
  // index: 0 is all, 1 is unattached.
  for (QWidget *page : {all, unattached}) {
    page->layout()->setContentsMargins(0, 0, 0, 0);
    PageControl->addWidget(page);
  }
  Column{Row{"View:", ViewTypeCmb, st}, PageControl, Row{ViewDocumentBtn, AddDocumentBtn, ScanDocumentBtn, st}}
      .AttachTo(Body());

  // The activated signal comes from a choice by the user, not from setCurrentIndex; code that
  // changes the index has to call ViewTypeCmbCloseUp itself.
  connect(ViewTypeCmb, &QComboBox::activated, this, [this] { ViewTypeCmbCloseUp(); });
  // Has to follow ShowIn: a view gets a new selection model along with a new model, and a
  // connection to the earlier one would no longer serve.
  connect(DocumentTV->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { keepSiblingSelection(); });

  resize(520, 480);
  FormCreate();
  FillDocumentTree();
}

// Defined here, where TScanner and TDataSetModel are complete types, because the unique_ptr
// members need them complete to delete them.
TSelectDocumentDlg::~TSelectDocumentDlg() = default;

// Gives -1 for an index without a row, so callers can pass the current index without testing it
// first.
int TSelectDocumentDlg::NodeKind(const QModelIndex &node) const {
  const int row = DocumentTree->ListRowOf(node);
  return row < 0 ? -1 : NodesMT->ValueAt(row, NodesMT->FieldByName(u"Kind").Index()).toInt();
}

// Gives 0 for an index without a row; callers take 0 as no document or no category.
qint64 TSelectDocumentDlg::NodeID(const QModelIndex &node) const {
  const int row = DocumentTree->ListRowOf(node);
  return row < 0 ? 0 : NodesMT->ValueAt(row, NodesMT->FieldByName(u"ID").Index()).toLongLong();
}

// The letter keeps the two kinds apart in one key field: category 7 is "c7" and document 7 is
// "d7". The plain number is kept in ID, so NodeID has no key to take apart.
void TSelectDocumentDlg::addNode(const QVariant &parentKey, int kind, qint64 id, const QString &caption) {
  DocumentTree->AppendNode(
      {{QStringLiteral("NodeKey"), (kind == dnkDocument ? QStringLiteral("d%1") : QStringLiteral("c%1")).arg(id)},
       {QStringLiteral("ParentKey"), parentKey},
       {QStringLiteral("Kind"), kind},
       {QStringLiteral("ID"), id},
       {QStringLiteral("Caption"), caption}});
}

// Sub-categories first, then the category's documents matching the search.
void TSelectDocumentDlg::loadChildren(const QVariant &parentKey) {
  // Drops the letter of the key: "c12" gives 12. A null key gives -1, the top level.
  const qint64 id = parentKey.isNull() ? kTopLevel : parentKey.toString().mid(1).toLongLong();
  OpenWith(*CategoryListSP, {{"DocumentCategoryID", id}});
  for (CategoryListSP->First(); !CategoryListSP->Eof(); CategoryListSP->Next())
    addNode(parentKey, dnkCategory, CategoryListSP->FieldByName(u"DocumentCategoryID").AsLargeInt(),
            CategoryListSP->FieldByName(u"DocumentCategoryDesc").AsString());
  CategoryListSP->Close();
  OpenWith(*DocumentListSP, {{"DocumentCategoryID", id}, {"SearchValue", SearchValue}});
  for (DocumentListSP->First(); !DocumentListSP->Eof(); DocumentListSP->Next())
    addNode(parentKey, dnkDocument, DocumentListSP->FieldByName(u"DocumentID").AsLargeInt(),
            DocumentListSP->FieldByName(u"DocumentName").AsString() + QStringLiteral(" (") +
                DocumentListSP->FieldByName(u"DateEntered").AsString() + u')');
  DocumentListSP->Close();
}

// Rebuilds the tree from the top level with the current SearchValue and opens the unattached list
// for the user.
void TSelectDocumentDlg::FillDocumentTree() {
  {
    // The tree follows the rows once, when they are all in.
    NodesMT->DisableControls();
    // Runs at the end of the inner block, before the unattached list is opened, and also when
    // loadChildren throws; otherwise the table would stay cut off from its tree.
    const auto resume = qScopeGuard([this] { NodesMT->EnableControls(); });
    // loadChildren only appends, so rows left from the last fill would come up twice.
    NodesMT->EmptyTable();
    loadChildren(QVariant());
  }
  OpenWith(*UnattachedSP, {{"UserID", MainDM->UserID}});
}

// A selection holds siblings only: nodes under another parent than the
// focused one are let go.
void TSelectDocumentDlg::keepSiblingSelection() {
  const QModelIndex current = DocumentTV->currentIndex();
  if (!current.isValid())
    return;
  QItemSelectionModel *selection = DocumentTV->selectionModel();
  // Deselecting is a change of selection too; without the blocker this method would be called
  // again from inside its own loop.
  const QSignalBlocker quiet(selection);
  // With d7 and d9 under c3, d11 under c5 and the focus on d9, a selection of all three keeps d7
  // and d9 and lets d11 go.
  for (const QModelIndex &node : selection->selectedRows())
    if (node.parent() != current.parent())
      selection->select(node, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

// The constructor starts the tree with extended selection, so only true has a mode to set.
void TSelectDocumentDlg::SetSingleSelect(bool Value) {
  m_singleSelect = Value;
  if (Value)
    DocumentTV->setSelectionMode(QAbstractItemView::SingleSelection);
}

// Asks the database which category belongs to the form and focuses it in the tree. An answer of 0
// or less leaves the tree as it is.
void TSelectDocumentDlg::SelectFormCategory(const QString &FormName) {
  const qint64 categoryId = Call(*MainDM->ADOConnection, QStringLiteral("sa_SearchForm_GetDocumentCategory"),
                                 {{"FormName", FormName}})
                                .Out<qint64>(QStringLiteral("DocumentCategoryID"));
  if (categoryId <= 0)
    return;
  QVariantList path;
  OpenWith(*CategoryParentsSP, {{"DocumentCategoryID", categoryId}});
  for (CategoryParentsSP->First(); !CategoryParentsSP->Eof(); CategoryParentsSP->Next())
    path << categoryKey(CategoryParentsSP->FieldByName(u"DocumentCategoryID").AsLargeInt());
  CategoryParentsSP->Close();
  // The category itself ends the path: ancestors 3 and 5 of category 12 give "c3", "c5", "c12".
  path << categoryKey(categoryId);
  const QModelIndex target = DocumentTree->OpenPath(path);
  // OpenPath can end at another node than the last of the path. Then the node reached is expanded
  // with its ancestors, and the focus does not move.
  const bool found = DocumentTree->KeyOf(target) == path.constLast();
  for (QModelIndex up = found ? target.parent() : target; up.isValid(); up = up.parent())
    DocumentTV->expand(up);
  if (found) {
    DocumentTV->setCurrentIndex(target);
    DocumentTV->scrollTo(target, QAbstractItemView::PositionAtCenter);
  }
}

void TSelectDocumentDlg::ViewTypeCmbCloseUp() {
  PageControl->setCurrentIndex(ViewTypeCmb->currentIndex());
  // AddDocumentBtn depends on the index of ViewTypeCmb, so its state is worked out again after
  // each change of view.
  m_enabling->Apply();
  // Index 1 is the unattached list, read again each time it is chosen. FillDocumentTree has opened
  // it before, in the constructor.
  if (ViewTypeCmb->currentIndex() == 1)
    UnattachedSP->Requery();
}

// Closes the dialog only with at least one document chosen. Otherwise it falls through to the
// message, with SelectedDocumentIDs left empty by the clear at the top.
void TSelectDocumentDlg::OkClicked() {
  SelectedDocumentIDs.clear();
  if (PageControl->currentIndex() == 0) {
    QModelIndexList selected = DocumentTV->selectionModel()->selectedRows();
    // Tree order: the selection holds siblings only.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    // Testing the first node is enough: loadChildren puts sub-categories before documents, so
    // after the sort any category among the selected siblings comes first. Selecting c5 and d7
    // under c3 thus ends in the message, while d7 and d9 are accepted.
    if (DocumentTV->currentIndex().isValid() && !selected.isEmpty() &&
        NodeKind(selected.constFirst()) == dnkDocument) {
      for (const QModelIndex &node : selected)
        SelectedDocumentIDs << NodeID(node);
      accept();
      return;
    }
  } else {
    const QModelIndexList rows = UnattachedDocumentGrid->selectionModel()->selectedRows();
    const int field = UnattachedSP->FieldByName(u"DocumentID").Index();
    if (!rows.isEmpty()) {
      for (const QModelIndex &row : rows)
        SelectedDocumentIDs << UnattachedSP->ValueAt(row.row(), field).toLongLong();
      accept();
      return;
    }
  }
  MessageDlg(QStringLiteral("Please select a document."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
}

// Opens a single document: the focused node of the tree, or the first selected row of the
// unattached list. A focused category leaves the id at 0 and leads to the message.
void TSelectDocumentDlg::ViewDocumentBtnClick() {
  qint64 documentId = 0;
  if (PageControl->currentIndex() == 0) {
    const QModelIndex node = DocumentTV->currentIndex();
    if (NodeKind(node) == dnkDocument)
      documentId = NodeID(node);
  } else if (!UnattachedSP->IsEmpty()) {
    const QModelIndexList rows = UnattachedDocumentGrid->selectionModel()->selectedRows();
    if (!rows.isEmpty())
      documentId = UnattachedSP->ValueAt(rows.constFirst().row(), UnattachedSP->FieldByName(u"DocumentID").Index())
                       .toLongLong();
  }
  if (documentId == 0) {
    MessageDlg(QStringLiteral("Please select a document to view."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK,
               this);
    return;
  }
  MainDM->OpenDocument(documentId, true);
}

// The category a new document goes into: the focused category itself, or the one holding the
// focused document. For a document at the top level, or no focus, the index is invalid and
// TargetCategoryID gives 0.
QModelIndex TSelectDocumentDlg::targetNode() const {
  const QModelIndex node = DocumentTV->currentIndex();
  return NodeKind(node) == dnkCategory ? node : node.parent();
}

qint64 TSelectDocumentDlg::TargetCategoryID() const { return NodeID(targetNode()); }

// Reads the category again and moves the focus to the document in it. Does nothing when the tree
// has no node for the category.
void TSelectDocumentDlg::focusNewDocument(qint64 categoryId, qint64 documentId) {
  const QModelIndex target = DocumentTree->IndexOf(categoryKey(categoryId));
  if (!target.isValid())
    return;
  // Closed and opened again, so its children are read anew.
  DocumentTV->collapse(target);
  DocumentTV->expand(target);
  QItemSelectionModel *selection = DocumentTV->selectionModel();
  // Takes the category out of the selection, even when the document is not found below.
  selection->select(target, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  for (int i = 0; i < DocumentTree->rowCount(target); ++i) {
    const QModelIndex child = DocumentTree->index(i, 0, target);
    // The kind is compared as well, because a sub-category may have the same number as the
    // document. No child matches when documentId is 0 or when the current search leaves the
    // document out.
    if (NodeKind(child) == dnkDocument && NodeID(child) == documentId) {
      DocumentTV->clearSelection();
      DocumentTV->setCurrentIndex(child);
      DocumentTV->scrollTo(child, QAbstractItemView::PositionAtCenter);
    }
  }
  DocumentTV->setFocus();
}

// Stores each chosen file as a new document of the target category, then focuses the last one
// stored.
void TSelectDocumentDlg::AddDocumentBtnClick() {
  if (!DocumentTV->currentIndex().isValid()) {
    MessageDlg(kSelectFolder, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    return;
  }
  // Settled before the file dialog opens, so all chosen files go into the same category.
  const qint64 categoryId = TargetCategoryID();
  if (categoryId <= 0)
    return;
  QFileDialog openDlg(this);
  TNameOnlyIconProvider icons;
  openDlg.setIconProvider(&icons);
  openDlg.setObjectName(QStringLiteral("OpenDialog"));
  openDlg.setAcceptMode(QFileDialog::AcceptOpen);
  openDlg.setFileMode(QFileDialog::ExistingFiles);
  if (openDlg.exec() != QDialog::Accepted)
    return;
  // Changes only when a file has been stored. If the first file becomes 41, the second is refused
  // and the third becomes 42, then 42 is focused; if the third fails, it is 41.
  qint64 lastId = 0;
  for (const QString &path : openDlg.selectedFiles()) {
    const QString name = QFileInfo(path).fileName();
    // Inside the loop, so that a file that fails is reported and the next one still gets its turn.
    try {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(name, file.errorString()));
      // Asked with the name and size alone, before readAll, so a refused file is not read into
      // memory.
      const QString refusal = DocumentUploadRefusal(name, file.size());
      if (!refusal.isEmpty()) {
        MessageDlg(refusal, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
        continue;
      }
      lastId = StoreNewDocument(*MainDM->ADOConnection, categoryId, name, file.readAll());
    } catch (const EAbort &) {
      // An abort ends the whole run: the remaining files are skipped and the tree is not
      // refreshed.
      throw;
    } catch (const Exception &e) {
      ShowMessage(e.Message(), this);
    }
  }
  // Also reached when no file was stored; the category is then read again and the tree gets the
  // keyboard focus.
  focusNewDocument(categoryId, lastId);
}

void TSelectDocumentDlg::ScanDocumentBtnClick() {
  if (!DocumentTV->currentIndex().isValid()) {
    MessageDlg(kSelectFolder, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    return;
  }
  // Made at the first scan and kept for later ones in the same dialog.
  if (!m_scanner)
    m_scanner = std::make_unique<TScanner>();
  const qint64 categoryId = TargetCategoryID();
  const qint64 documentId = ScanDocument(this, *m_scanner, categoryId);
  // An id of 0 or less means there is no new document to show, and the tree is left alone.
  if (documentId > 0)
    focusNewDocument(categoryId, documentId);
}

// Takes the settings by name, ignoring case, and passes over names it does not know.
void TSelectDocumentDlg::SetPickFilter(const QVariantMap &filter) {
  // One only before the category is opened, as callers set them.
  for (auto it = filter.cbegin(); it != filter.cend(); ++it)
    if (it.key().compare(QLatin1String("SingleSelect"), Qt::CaseInsensitive) == 0)
      SetSingleSelect(it.value().toBool());
  // A second pass is needed because QVariantMap runs in key order, where "FormName" comes before
  // "SingleSelect"; one loop would open the category first.
  for (auto it = filter.cbegin(); it != filter.cend(); ++it)
    if (it.key().compare(QLatin1String("FormName"), Qt::CaseInsensitive) == 0)
      SelectFormCategory(it.value().toString());
}

// The first of the chosen documents, which on the tree page is the topmost; nothing until
// OkClicked has gathered some.
std::optional<TPickedRecord> TSelectDocumentDlg::PickedRecord() const {
  if (SelectedDocumentIDs.isEmpty())
    return std::nullopt;
  return TPickedRecord{SelectedDocumentIDs.constFirst(), {}};
}

// All chosen documents in the order OkClicked stored them; empty when there are none.
std::vector<TPickedRecord> TSelectDocumentDlg::PickedRecords() const {
  std::vector<TPickedRecord> picked;
  for (const qint64 id : SelectedDocumentIDs)
    picked.push_back({id, {}});
  return picked;
}

// Registers a factory under the class name. Each call of the factory builds a new dialog without a
// parent, and the constructor reads its lists. The result is always true.
bool RegisterDocumentPicker() {
  RegisterPicker(QStringLiteral("TSelectDocumentDlg"), [] { return new TSelectDocumentDlg; });
  return true;
}
