#pragma once

#include "TemplateFrmMenuBase.h"

class QAction;
class QMenu;
class QModelIndex;
class QPushButton;
class QTreeView;
class TADOStoredProc;
class TKeyTreeModel;
class TMemTable;
class TsaADOConnection;

// Picks a category in the category tree; adds and renames categories.
// Categories are read and written on a connection of the dialog's own, in
// its edit: OK keeps what was added and renamed, Cancel takes it back.
class TDocumentCategoryDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TDocumentCategoryDlg(QWidget *parent = nullptr);
  ~TDocumentCategoryDlg() override;
  // Cancel takes back what was added and renamed; shown for upkeep alone
  // (OK hidden: nothing is picked), the one way out keeps it.
  void reject() override;
  TsaADOConnection *CategoryConnection = nullptr;

  QTreeView *DocumentCategoryTV = nullptr;
  TMemTable *CategoriesMT = nullptr;
  TKeyTreeModel *CategoryTree = nullptr;
  QPushButton *RenameBtn = nullptr;
  QPushButton *NewBtn = nullptr;
  QMenu *NewMenu = nullptr;
  QAction *NewCategoryAction = nullptr;
  QAction *NewSubCategoryAction = nullptr;
  TADOStoredProc *CategoryListSP = nullptr;
  TADOStoredProc *CategoryParentsSP = nullptr;

  // Opens the category's ancestors and focuses it; 0 or less does nothing.
  void SetDocumentCategoryID(qint64 DocumentCategoryID);
  // The focused category; 0 when none is focused.
  qint64 GetDocumentCategoryID() const;

  void RenameCategory();
  void NewCategory();
  void NewSubCategory();

  qint64 NodeID(const QModelIndex &node) const;

private:
  void addNode(const QVariant &parentId, qint64 id, const QString &caption, bool loaded);
  void loadChildren(const QVariant &parentId);
  void insertCategory(const QModelIndex &parent, const QString &caption, const QString &prompt);
};
