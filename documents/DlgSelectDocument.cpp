#include "DlgSelectDocument.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "DocumentStore.h"
#include "Exceptions.h"
#include "FileIconProvider.h"
#include "FormBuilder.h"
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
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

namespace {
constexpr qint64 kTopLevel = -1;
constexpr int kKindRole = Qt::UserRole;
constexpr int kIdRole = Qt::UserRole + 1;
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
  DocumentTV = new QTreeWidget(Body());
  DocumentTV->setObjectName(QStringLiteral("DocumentTV"));
  DocumentTV->setHeaderHidden(true);
  DocumentTV->setSelectionMode(QAbstractItemView::ExtendedSelection);

  const auto make = [this](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, MainDM->ADOConnection);
  };
  CategoryListSP = make("CategoryListSP", "LU_DocumentCategory_List_ByDocumentCategoryID;1");
  DocumentListSP = make("DocumentListSP", "Document_Details_ByCategoryID;1");
  UnattachedSP = make("UnattachedSP", "Document_ListUnattached_ByUserID;1");
  CategoryParentsSP = make("CategoryParentsSP", "LU_DocumentCategory_ListParents;1");

  FormBuilder::TPageParts parts = Parts();
  GoBtn = parts.Button(QStringLiteral("GoBtn"), QStringLiteral("Go"), [this] {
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
  UnattachedDocumentGrid->setModel(m_unattachedModel.get());
  UnattachedDocumentGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  UnattachedDocumentGrid->verticalHeader()->hide();
  ViewDocumentBtn = parts.Button(QStringLiteral("ViewDocumentBtn"), QStringLiteral("&View Document"),
                                 [this] { ViewDocumentBtnClick(); });
  AddDocumentBtn = parts.Button(QStringLiteral("AddDocumentBtn"), QStringLiteral("&Add Document"),
                                [this] { AddDocumentBtnClick(); });
  ScanDocumentBtn = parts.Button(QStringLiteral("ScanDocumentBtn"), QStringLiteral("&Scan Document"),
                                 [this] { ScanDocumentBtnClick(); });

  using namespace FormBuilder;
  QWidget *all = Column{Row{"Search", SearchText, GoBtn}, DocumentTV}.Page(QStringLiteral("All"));
  QWidget *unattached = Column{UnattachedDocumentGrid}.Page(QStringLiteral("Unattached"));
  for (QWidget *page : {all, unattached}) {
    page->layout()->setContentsMargins(0, 0, 0, 0);
    PageControl->addWidget(page);
  }
  Column{Row{"View:", ViewTypeCmb, st}, PageControl, Row{ViewDocumentBtn, AddDocumentBtn, ScanDocumentBtn, st}}
      .AttachTo(Body());

  connect(ViewTypeCmb, &QComboBox::activated, this, [this] { ViewTypeCmbCloseUp(); });
  connect(DocumentTV, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
    if (NodeKind(node) == dnkCategory) {
      loadChildren(node);
      node->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    }
  });
  connect(DocumentTV, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *node) {
    if (NodeKind(node) == dnkCategory)
      node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
  });
  connect(DocumentTV, &QTreeWidget::itemSelectionChanged, this, [this] { keepSiblingSelection(); });

  resize(520, 480);
  FormCreate();
  FillDocumentTree();
}

TSelectDocumentDlg::~TSelectDocumentDlg() = default;

int TSelectDocumentDlg::NodeKind(const QTreeWidgetItem *node) { return node ? node->data(0, kKindRole).toInt() : -1; }

qint64 TSelectDocumentDlg::NodeID(const QTreeWidgetItem *node) { return node ? node->data(0, kIdRole).toLongLong() : 0; }

QTreeWidgetItem *TSelectDocumentDlg::addNode(QTreeWidgetItem *parent, int kind, qint64 id, const QString &caption) {
  auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(DocumentTV);
  node->setText(0, caption);
  node->setData(0, kKindRole, kind);
  node->setData(0, kIdRole, id);
  node->setIcon(0, style()->standardIcon(kind == dnkDocument ? QStyle::SP_FileIcon : QStyle::SP_DirClosedIcon));
  node->setChildIndicatorPolicy(kind == dnkCategory ? QTreeWidgetItem::ShowIndicator
                                                    : QTreeWidgetItem::DontShowIndicator);
  return node;
}

// Sub-categories first, then the category's documents matching the search.
void TSelectDocumentDlg::loadChildren(QTreeWidgetItem *parent) {
  const qint64 id = parent ? NodeID(parent) : kTopLevel;
  if (parent)
    qDeleteAll(parent->takeChildren());
  OpenWith(*CategoryListSP, {{"DocumentCategoryID", id}});
  for (CategoryListSP->First(); !CategoryListSP->Eof(); CategoryListSP->Next())
    addNode(parent, dnkCategory, CategoryListSP->FieldByName(u"DocumentCategoryID").AsLargeInt(),
            CategoryListSP->FieldByName(u"DocumentCategoryDesc").AsString());
  CategoryListSP->Close();
  OpenWith(*DocumentListSP, {{"DocumentCategoryID", id}, {"SearchValue", SearchValue}});
  for (DocumentListSP->First(); !DocumentListSP->Eof(); DocumentListSP->Next())
    addNode(parent, dnkDocument, DocumentListSP->FieldByName(u"DocumentID").AsLargeInt(),
            DocumentListSP->FieldByName(u"DocumentName").AsString() + QStringLiteral(" (") +
                DocumentListSP->FieldByName(u"DateEntered").AsString() + u')');
  DocumentListSP->Close();
}

void TSelectDocumentDlg::FillDocumentTree() {
  DocumentTV->setUpdatesEnabled(false);
  DocumentTV->clear();
  try {
    loadChildren(nullptr);
  } catch (...) {
    DocumentTV->setUpdatesEnabled(true);
    throw;
  }
  DocumentTV->setUpdatesEnabled(true);
  OpenWith(*UnattachedSP, {{"UserID", MainDM->UserID}});
}

// A selection holds siblings only: nodes under another parent than the
// focused one are let go.
void TSelectDocumentDlg::keepSiblingSelection() {
  QTreeWidgetItem *current = DocumentTV->currentItem();
  if (!current)
    return;
  const QSignalBlocker quiet(DocumentTV);
  for (QTreeWidgetItem *node : DocumentTV->selectedItems())
    if (node->parent() != current->parent())
      node->setSelected(false);
}

void TSelectDocumentDlg::SetSingleSelect(bool Value) {
  m_singleSelect = Value;
  if (Value)
    DocumentTV->setSelectionMode(QAbstractItemView::SingleSelection);
}

void TSelectDocumentDlg::SelectFormCategory(const QString &FormName) {
  const qint64 categoryId = Call(*MainDM->ADOConnection, QStringLiteral("sa_SearchForm_GetDocumentCategory"),
                                 {{"FormName", FormName}})
                                .Out<qint64>(QStringLiteral("DocumentCategoryID"));
  if (categoryId <= 0)
    return;
  QList<qint64> ancestors;
  OpenWith(*CategoryParentsSP, {{"DocumentCategoryID", categoryId}});
  for (CategoryParentsSP->First(); !CategoryParentsSP->Eof(); CategoryParentsSP->Next())
    ancestors << CategoryParentsSP->FieldByName(u"DocumentCategoryID").AsLargeInt();
  CategoryParentsSP->Close();

  const auto findFrom = [this](QTreeWidgetItem *node, qint64 id) -> QTreeWidgetItem * {
    QTreeWidgetItem *parent = node->parent();
    const int count = parent ? parent->childCount() : DocumentTV->topLevelItemCount();
    for (int i = parent ? parent->indexOfChild(node) : DocumentTV->indexOfTopLevelItem(node); i < count; ++i) {
      QTreeWidgetItem *sibling = parent ? parent->child(i) : DocumentTV->topLevelItem(i);
      if (NodeKind(sibling) == dnkCategory && NodeID(sibling) == id)
        return sibling;
    }
    return nullptr;
  };
  QTreeWidgetItem *node = DocumentTV->topLevelItem(0);
  for (qint64 ancestor : ancestors) {
    QTreeWidgetItem *found = node ? findFrom(node, ancestor) : nullptr;
    if (!found)
      return;
    found->setExpanded(true);
    node = found->child(0);
  }
  if (QTreeWidgetItem *target = node ? findFrom(node, categoryId) : nullptr) {
    DocumentTV->setCurrentItem(target);
    target->setSelected(true);
    DocumentTV->scrollToItem(target, QAbstractItemView::PositionAtCenter);
  }
}

void TSelectDocumentDlg::ViewTypeCmbCloseUp() {
  PageControl->setCurrentIndex(ViewTypeCmb->currentIndex());
  AddDocumentBtn->setEnabled(ViewTypeCmb->currentIndex() == 0);
  if (ViewTypeCmb->currentIndex() == 1)
    UnattachedSP->Requery();
}

void TSelectDocumentDlg::OkClicked() {
  SelectedDocumentIDs.clear();
  if (PageControl->currentIndex() == 0) {
    QList<QTreeWidgetItem *> selected = DocumentTV->selectedItems();
    // Tree order: the selection holds siblings only.
    std::sort(selected.begin(), selected.end(), [this](QTreeWidgetItem *a, QTreeWidgetItem *b) {
      return DocumentTV->indexFromItem(a).row() < DocumentTV->indexFromItem(b).row();
    });
    if (DocumentTV->currentItem() && !selected.isEmpty() && NodeKind(selected.constFirst()) == dnkDocument) {
      for (QTreeWidgetItem *node : selected)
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

void TSelectDocumentDlg::ViewDocumentBtnClick() {
  qint64 documentId = 0;
  if (PageControl->currentIndex() == 0) {
    QTreeWidgetItem *node = DocumentTV->currentItem();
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

QTreeWidgetItem *TSelectDocumentDlg::targetNode() const {
  QTreeWidgetItem *node = DocumentTV->currentItem();
  if (NodeKind(node) == dnkCategory)
    return node;
  return node ? node->parent() : nullptr;
}

qint64 TSelectDocumentDlg::TargetCategoryID() const { return NodeID(targetNode()); }

void TSelectDocumentDlg::focusNewDocument(qint64 categoryId, qint64 documentId) {
  QTreeWidgetItem *target = nullptr;
  for (QTreeWidgetItemIterator it(DocumentTV); *it && !target; ++it)
    if (NodeKind(*it) == dnkCategory && NodeID(*it) == categoryId)
      target = *it;
  if (!target)
    return;
  // Collapsed and expanded again, so its children are read anew.
  target->setExpanded(false);
  target->setExpanded(true);
  target->setSelected(false);
  for (int i = 0; i < target->childCount(); ++i) {
    QTreeWidgetItem *child = target->child(i);
    if (NodeKind(child) == dnkDocument && NodeID(child) == documentId) {
      DocumentTV->clearSelection();
      DocumentTV->setCurrentItem(child);
      child->setSelected(true);
      DocumentTV->scrollToItem(child, QAbstractItemView::PositionAtCenter);
    }
  }
  DocumentTV->setFocus();
}

void TSelectDocumentDlg::AddDocumentBtnClick() {
  if (!DocumentTV->currentItem()) {
    MessageDlg(kSelectFolder, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    return;
  }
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
  qint64 lastId = 0;
  for (const QString &path : openDlg.selectedFiles()) {
    const QString name = QFileInfo(path).fileName();
    try {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(name, file.errorString()));
      const QString refusal = DocumentUploadRefusal(name, file.size());
      if (!refusal.isEmpty()) {
        MessageDlg(refusal, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
        continue;
      }
      lastId = StoreNewDocument(*MainDM->ADOConnection, categoryId, name, file.readAll());
    } catch (const EAbort &) {
      throw;
    } catch (const Exception &e) {
      ShowMessage(e.Message(), this);
    }
  }
  focusNewDocument(categoryId, lastId);
}

void TSelectDocumentDlg::ScanDocumentBtnClick() {
  if (!DocumentTV->currentItem()) {
    MessageDlg(kSelectFolder, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    return;
  }
  if (!m_scanner)
    m_scanner = std::make_unique<TScanner>();
  const qint64 categoryId = TargetCategoryID();
  const qint64 documentId = ScanDocument(this, *m_scanner, categoryId);
  if (documentId > 0)
    focusNewDocument(categoryId, documentId);
}
