/*
 * Shows the document categories as a tree in which one is picked, added or renamed. The nodes are
 * rows of an in-memory table; the tree model asks loadChildren for one level at a time, and
 * addNode appends what a stored procedure returns. Adding and renaming go to the database first,
 * through Session on the dialog's own connection, and then into the memory table, so the tree
 * follows without a new read. What is still pending in Session when the dialog is destroyed is
 * discarded.
 */
#include "DlgDocumentCategory.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "FormBuilder.h"
#include "InputQuery.h"
#include "KeyTreeModel.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>

namespace {
// Stands for "no parent" in calls to the procedures. The memory table holds a null parent for
// top-level rows instead, so loadChildren and insertCategory translate between the two.
constexpr qint64 kTopLevel = -1;
}

TDocumentCategoryDlg::TDocumentCategoryDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("DocumentCategoryDlg"));
  setWindowTitle(QStringLiteral("Document Category"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  CategoriesMT = new TMemTable(this);
  CategoriesMT->setObjectName(QStringLiteral("CategoriesMT"));
  CategoriesMT->AddField(QStringLiteral("DocumentCategoryID"), TFieldType::ftLargeint);
  // Null in the rows of the top level; otherwise the DocumentCategoryID of another row.
  CategoriesMT->AddField(QStringLiteral("ParentDocumentCategoryID"), TFieldType::ftLargeint);
  CategoriesMT->AddField(QStringLiteral("DocumentCategoryDesc"), TFieldType::ftString, 1024);
  // Rows from the database may have children; a node just added shows its
  // expand button once it has some.
  CategoriesMT->AddField(QStringLiteral("Loaded"), TFieldType::ftBoolean);
  CategoriesMT->Open();
  // Children are read anew at every opening.
  CategoryTree = Session->DeclareTree({.List = CategoriesMT,
                                       .KeyField = QStringLiteral("DocumentCategoryID"),
                                       .ParentField = QStringLiteral("ParentDocumentCategoryID"),
                                       .TextFields = {QStringLiteral("DocumentCategoryDesc")},
                                       .ReadChildren = [this](const QVariant &id) { loadChildren(id); },
                                       .HasChildrenField = QStringLiteral("Loaded"),
                                       .ReadOnEveryOpening = true,
                                       .Icon = [this](int, bool open) {
                                         return style()->standardIcon(open ? QStyle::SP_DirOpenIcon
                                                                           : QStyle::SP_DirClosedIcon);
                                       }});
  DocumentCategoryTV = new QTreeView(Body());
  DocumentCategoryTV->setObjectName(QStringLiteral("DocumentCategoryTV"));
  DocumentCategoryTV->setHeaderHidden(true);
  DocumentCategoryTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Indexes from this view are handed to CategoryTree as they are, in NodeID for one. A proxy
  // model put between the two would break that.
  CategoryTree->ShowIn(DocumentCategoryTV);
  FormBuilder::TPageParts parts = Parts();
  RenameBtn = parts.Button(QStringLiteral("RenameBtn"), QStringLiteral("&Rename"), [this] { RenameCategory(); });
  // No handler of its own: a click opens NewMenu, whose two actions do the work.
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
  // Its session is lent from the first category added to the pick's end.
  CategoryConnection = new TsaADOConnection(this);
  CategoryConnection->setObjectName(QStringLiteral("CategoryConnection"));
  CategoryConnection->SetSessionLender(MainDM->FormSessionLender());
  Session->SetConnection(CategoryConnection);
  Session->BeginOnWrite();
  // The reading procedures share the connection the edit writes on. A node's children are read
  // again at each opening, so a listing on another connection could miss a category that was added
  // but not yet saved.
  const auto make = [this](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, CategoryConnection);
  };
  CategoryListSP = make("CategoryListSP", "LU_DocumentCategory_List_ByDocumentCategoryID;1");
  CategoryParentsSP = make("CategoryParentsSP", "LU_DocumentCategory_ListParents;1");

  // Categories are added and renamed by the holders of the main window's
  // command; anyone who may file a document picks one.
  const QStringList edits{QStringLiteral("OpenDocumentCategoryAction")};
  DeclareEnabling(this, QStringLiteral("TMainFrm"),
                  {{.Target = NewBtn, .Rights = edits},
                   {.Target = NewCategoryAction, .Rights = edits},
                   {.Target = NewSubCategoryAction, .Rights = edits},
                   {.Target = RenameBtn, .Rights = edits}});

  resize(317, 300 + 40);
  setMinimumSize(317, 100);
  FormCreate();
  // A null parent reads the top level; deeper levels wait until their node is opened.
  // CategoryListSP and its connection have to exist by now.
  loadChildren(QVariant());
}

// The rollback gives the edit's session back for the next edit.
TDocumentCategoryDlg::~TDocumentCategoryDlg() { Session->Discard(); }

// With OK hidden, leaving means saving: when SaveSession reports failure the base call is skipped
// and the dialog stays open. With OK shown, nothing is saved here.
void TDocumentCategoryDlg::reject() {
  if (TemplateOkBtn->isHidden() && !SaveSession())
    return;
  TProjectTemplateMenuBaseDlg::reject();
}

// A null key converts to 0, the value callers take for "no category".
qint64 TDocumentCategoryDlg::NodeID(const QModelIndex &node) const {
  return CategoryTree->KeyOf(node).toLongLong();
}

// Takes rows just read as well as a category just inserted. For a top-level node parentId is a
// null variant, not kTopLevel.
void TDocumentCategoryDlg::addNode(const QVariant &parentId, qint64 id, const QString &caption, bool loaded) {
  CategoryTree->AppendNode({{QStringLiteral("DocumentCategoryID"), id},
                            {QStringLiteral("ParentDocumentCategoryID"), parentId},
                            {QStringLiteral("DocumentCategoryDesc"), caption},
                            {QStringLiteral("Loaded"), loaded}});
}

// Appends one level below parentId. Null asks the procedure for -1; parent 12 asks for 12, and
// each row found is added with 12 as its parent.
void TDocumentCategoryDlg::loadChildren(const QVariant &parentId) {
  OpenWith(*CategoryListSP, {{"DocumentCategoryID", parentId.isNull() ? kTopLevel : parentId.toLongLong()}});
  for (CategoryListSP->First(); !CategoryListSP->Eof(); CategoryListSP->Next())
    addNode(parentId, CategoryListSP->FieldByName(u"DocumentCategoryID").AsLargeInt(),
            CategoryListSP->FieldByName(u"DocumentCategoryDesc").AsString(), true);
  CategoryListSP->Close();
}

// Builds the chain of keys leading to the category and lets the tree open it. If the procedure
// lists 3 and 5 for category 12, the path is 3, 5, 12.
void TDocumentCategoryDlg::SetDocumentCategoryID(qint64 DocumentCategoryID) {
  if (DocumentCategoryID <= 0)
    return;
  QVariantList path;
  OpenWith(*CategoryParentsSP, {{"DocumentCategoryID", DocumentCategoryID}});
  for (CategoryParentsSP->First(); !CategoryParentsSP->Eof(); CategoryParentsSP->Next())
    path << CategoryParentsSP->FieldByName(u"DocumentCategoryID").AsLargeInt();
  CategoryParentsSP->Close();
  path << DocumentCategoryID;
  const QModelIndex target = CategoryTree->OpenPath(path);
  // OpenPath can end at another node than the one wanted, so its key is compared. A target that
  // was found starts the loop at its parent and is not expanded itself; otherwise the node reached
  // is expanded along with its ancestors, and the focus stays where it was.
  const bool found = CategoryTree->KeyOf(target).toLongLong() == DocumentCategoryID;
  for (QModelIndex up = found ? target.parent() : target; up.isValid(); up = up.parent())
    DocumentCategoryTV->expand(up);
  if (found) {
    DocumentCategoryTV->setCurrentIndex(target);
    DocumentCategoryTV->scrollTo(target, QAbstractItemView::PositionAtCenter);
  }
}

qint64 TDocumentCategoryDlg::GetDocumentCategoryID() const { return NodeID(DocumentCategoryTV->currentIndex()); }

// Does nothing without a focused node or when the prompt is cancelled. The prompt starts with the
// present name.
void TDocumentCategoryDlg::RenameCategory() {
  const QModelIndex node = DocumentCategoryTV->currentIndex();
  if (!node.isValid())
    return;
  QString caption = node.data().toString();
  if (!InputQuery(this, QStringLiteral("Rename Document Category"), QStringLiteral("Please enter the new name"),
                  caption))
    return;
  // The database comes first: if the call throws, the row below is not touched and the tree keeps
  // showing the old name.
  Session->Call("LU_DocumentCategory_Rename",
                {{"DocumentCategoryID", NodeID(node)}, {"DocumentCategoryDesc", caption}});
  // ListRowOf counts from 0 and SetRecNo from 1, so list row 0 is record 1.
  CategoriesMT->SetRecNo(CategoryTree->ListRowOf(node) + 1);
  CategoriesMT->Edit();
  CategoriesMT->FieldByName(u"DocumentCategoryDesc").SetValue(caption);
  CategoriesMT->Post();
}

// Adds a sibling of the focused node. The parent of a top-level node, and of no node at all, is an
// invalid index, which insertCategory takes as the top level.
void TDocumentCategoryDlg::NewCategory() {
  insertCategory(DocumentCategoryTV->currentIndex().parent(), QStringLiteral("New Document Category"),
                 QStringLiteral("Please enter a name for the new category"));
}

// Adds a child of the focused node; with none focused the index is invalid and the category goes
// to the top level.
void TDocumentCategoryDlg::NewSubCategory() {
  insertCategory(DocumentCategoryTV->currentIndex(), QStringLiteral("New Document Sub-Category"),
                 QStringLiteral("Please enter a name for the new category"));
}

void TDocumentCategoryDlg::insertCategory(const QModelIndex &parent, const QString &caption, const QString &prompt) {
  QString name;
  if (!InputQuery(this, caption, prompt, name))
    return;
  const QVariant id =
      Session
          ->Call("LU_DocumentCategory_Insert",
                 {{"ParentDocumentCategoryID", parent.isValid() ? NodeID(parent) : kTopLevel},
                  {"DocumentCategoryDesc", name}})
          .Value("DocumentCategoryID");
  // The new key has to be known before the node is shown, as renaming, picking and adding below it
  // all go by that key.
  if (id.isNull())
    throw EDatabaseError(QStringLiteral("LU_DocumentCategory_Insert returned no key."));
  // The row gets the parent's key as the tree gives it, not kTopLevel, so that it matches the rows
  // loadChildren adds.
  addNode(CategoryTree->KeyOf(parent), id.toLongLong(), name, false);
}
