#pragma once

#include "TemplateFrmMenuBase.h"

#include <QPointer>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TADOStoredProc;
class TMainDM;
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

  QTreeWidget *DocumentCategoryTV = nullptr;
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

  static qint64 NodeID(const QTreeWidgetItem *node);

private:
  QPointer<TMainDM> m_connectionLender;
  QTreeWidgetItem *addNode(QTreeWidgetItem *parent, qint64 id, const QString &caption, bool loaded);
  void loadChildren(QTreeWidgetItem *parent);
  void insertCategory(QTreeWidgetItem *parent, const QString &caption, const QString &prompt);
};
