#include "DlgDocumentCategory.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FormBuilder.h"
#include "InputQuery.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

namespace {
constexpr qint64 kTopLevel = -1;
}

TDocumentCategoryDlg::TDocumentCategoryDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("DocumentCategoryDlg"));
  setWindowTitle(QStringLiteral("Document Category"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  DocumentCategoryTV = new QTreeWidget(Body());
  DocumentCategoryTV->setObjectName(QStringLiteral("DocumentCategoryTV"));
  DocumentCategoryTV->setHeaderHidden(true);
  DocumentCategoryTV->setColumnCount(1);
  FormBuilder::TPageParts parts = Parts();
  RenameBtn = parts.Button(QStringLiteral("RenameBtn"), QStringLiteral("&Rename"), [this] { RenameCategory(); });
  NewBtn = parts.Button(QStringLiteral("NewBtn"), QStringLiteral("&New"), {});
  NewMenu = new QMenu(NewBtn);
  NewMenu->setObjectName(QStringLiteral("NewMenu"));
  NewCategoryAction = DeclareAction(
      {.Name = QStringLiteral("NewCategoryAction"), .Text = QStringLiteral("Category"), .Run = [this] { NewCategory(); }});
  NewSubCategoryAction = DeclareAction({.Name = QStringLiteral("NewSubCategoryAction"),
                                        .Text = QStringLiteral("Sub Category"),
                                        .Run = [this] { NewSubCategory(); }});
  NewMenu->addActions({NewCategoryAction, NewSubCategoryAction});
  NewBtn->setMenu(NewMenu);
  FormBuilder::Column{DocumentCategoryTV, FormBuilder::Row{NewBtn, RenameBtn, FormBuilder::st}}.AttachTo(Body());

  // A category added to be picked goes when the pick is cancelled: the
  // dialog's work is an edit of its own, on a connection of its own so that
  // nothing else the program does on its main connection joins it.
  CategoryConnection = new TsaADOConnection(this);
  CategoryConnection->setObjectName(QStringLiteral("CategoryConnection"));
  MainDM->OpenUserConnection(*CategoryConnection);
  m_connectionLender = MainDM;
  Session->SetConnection(CategoryConnection);
  Session->Begin();
  const auto make = [this](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, CategoryConnection);
  };
  CategoryListSP = make("CategoryListSP", "LU_DocumentCategory_List_ByDocumentCategoryID;1");
  CategoryParentsSP = make("CategoryParentsSP", "LU_DocumentCategory_ListParents;1");

  connect(DocumentCategoryTV, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
    loadChildren(node);
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
  });
  connect(DocumentCategoryTV, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *node) {
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
  });

  resize(317, 300 + 40);
  setMinimumSize(317, 100);
  FormCreate();
  loadChildren(nullptr);
}

TDocumentCategoryDlg::~TDocumentCategoryDlg() {
  Session->Discard();
  if (m_connectionLender)
    m_connectionLender->GiveBackUserConnection(*CategoryConnection);
}

void TDocumentCategoryDlg::reject() {
  if (TemplateOkBtn->isHidden() && !SaveSession())
    return;
  TProjectTemplateMenuBaseDlg::reject();
}

qint64 TDocumentCategoryDlg::NodeID(const QTreeWidgetItem *node) {
  return node ? node->data(0, Qt::UserRole).toLongLong() : 0;
}

QTreeWidgetItem *TDocumentCategoryDlg::addNode(QTreeWidgetItem *parent, qint64 id, const QString &caption,
                                               bool loaded) {
  auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(DocumentCategoryTV);
  node->setText(0, caption);
  node->setData(0, Qt::UserRole, id);
  node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
  // Rows from the database may have children; a node just added shows its
  // expand button once it has some.
  node->setChildIndicatorPolicy(loaded ? QTreeWidgetItem::ShowIndicator
                                       : QTreeWidgetItem::DontShowIndicatorWhenChildless);
  return node;
}

// Children are read anew at every expansion.
void TDocumentCategoryDlg::loadChildren(QTreeWidgetItem *parent) {
  DocumentCategoryTV->setUpdatesEnabled(false);
  if (parent)
    qDeleteAll(parent->takeChildren());
  try {
    OpenWith(*CategoryListSP, {{"DocumentCategoryID", parent ? NodeID(parent) : kTopLevel}});
  } catch (...) {
    DocumentCategoryTV->setUpdatesEnabled(true);
    throw;
  }
  for (CategoryListSP->First(); !CategoryListSP->Eof(); CategoryListSP->Next())
    addNode(parent, CategoryListSP->FieldByName(u"DocumentCategoryID").AsLargeInt(),
            CategoryListSP->FieldByName(u"DocumentCategoryDesc").AsString(), true);
  CategoryListSP->Close();
  DocumentCategoryTV->setUpdatesEnabled(true);
}

void TDocumentCategoryDlg::SetDocumentCategoryID(qint64 DocumentCategoryID) {
  if (DocumentCategoryID <= 0)
    return;
  QList<qint64> ancestors;
  OpenWith(*CategoryParentsSP, {{"DocumentCategoryID", DocumentCategoryID}});
  for (CategoryParentsSP->First(); !CategoryParentsSP->Eof(); CategoryParentsSP->Next())
    ancestors << CategoryParentsSP->FieldByName(u"DocumentCategoryID").AsLargeInt();
  CategoryParentsSP->Close();

  // From a node through its later siblings, the one with the ID.
  const auto findFrom = [](QTreeWidgetItem *node, qint64 id) -> QTreeWidgetItem * {
    QTreeWidgetItem *parent = node->parent();
    QTreeWidget *tree = node->treeWidget();
    int index = parent ? parent->indexOfChild(node) : tree->indexOfTopLevelItem(node);
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (; index < count; ++index) {
      QTreeWidgetItem *sibling = parent ? parent->child(index) : tree->topLevelItem(index);
      if (NodeID(sibling) == id)
        return sibling;
    }
    return nullptr;
  };
  QTreeWidgetItem *node = DocumentCategoryTV->topLevelItem(0);
  for (qint64 ancestor : ancestors) {
    if (!node)
      return;
    QTreeWidgetItem *found = findFrom(node, ancestor);
    if (!found)
      return;
    found->setExpanded(true);
    node = found->child(0);
  }
  if (!node)
    return;
  if (QTreeWidgetItem *target = findFrom(node, DocumentCategoryID)) {
    DocumentCategoryTV->setCurrentItem(target);
    target->setSelected(true);
    DocumentCategoryTV->scrollToItem(target, QAbstractItemView::PositionAtCenter);
  }
}

qint64 TDocumentCategoryDlg::GetDocumentCategoryID() const { return NodeID(DocumentCategoryTV->currentItem()); }

void TDocumentCategoryDlg::RenameCategory() {
  QTreeWidgetItem *node = DocumentCategoryTV->currentItem();
  if (!node)
    return;
  QString caption = node->text(0);
  if (!InputQuery(this, QStringLiteral("Rename Document Category"), QStringLiteral("Please enter the new name"),
                  caption))
    return;
  Session->Call("LU_DocumentCategory_Rename",
                {{"DocumentCategoryID", NodeID(node)}, {"DocumentCategoryDesc", caption}});
  node->setText(0, caption);
}

void TDocumentCategoryDlg::NewCategory() {
  QTreeWidgetItem *focused = DocumentCategoryTV->currentItem();
  insertCategory(focused ? focused->parent() : nullptr, QStringLiteral("New Document Category"),
                 QStringLiteral("Please enter a name for the new category"));
}

void TDocumentCategoryDlg::NewSubCategory() {
  insertCategory(DocumentCategoryTV->currentItem(), QStringLiteral("New Document Sub-Category"),
                 QStringLiteral("Please enter a name for the new category"));
}

void TDocumentCategoryDlg::insertCategory(QTreeWidgetItem *parent, const QString &caption, const QString &prompt) {
  QString name;
  if (!InputQuery(this, caption, prompt, name))
    return;
  const QVariant id =
      Session
          ->Call("LU_DocumentCategory_Insert",
                 {{"ParentDocumentCategoryID", parent ? NodeID(parent) : kTopLevel}, {"DocumentCategoryDesc", name}})
          .Value("DocumentCategoryID");
  if (id.isNull())
    throw EDatabaseError(QStringLiteral("LU_DocumentCategory_Insert returned no key."));
  DocumentCategoryTV->setUpdatesEnabled(false);
  addNode(parent, id.toLongLong(), name, false);
  DocumentCategoryTV->setUpdatesEnabled(true);
}
