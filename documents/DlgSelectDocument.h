#pragma once

#include "TemplateFrmMenuBase.h"

#include <QList>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TADOStoredProc;
class TDataSetModel;
class TScanner;

// Picks stored documents: from the category tree of the whole register or
// from the user's documents linked to nothing. In the tree the user can also
// store new documents from files or a scanner into the focused category.
class TSelectDocumentDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  enum TDocNodeKind { dnkCategory = 0, dnkDocument = 1 };

  explicit TSelectDocumentDlg(QWidget *parent = nullptr);
  ~TSelectDocumentDlg() override;

  QComboBox *ViewTypeCmb = nullptr;
  QStackedWidget *PageControl = nullptr;
  QLineEdit *SearchText = nullptr;
  QPushButton *GoBtn = nullptr;
  QTreeWidget *DocumentTV = nullptr;
  QTableView *UnattachedDocumentGrid = nullptr;
  QPushButton *ViewDocumentBtn = nullptr;
  QPushButton *AddDocumentBtn = nullptr;
  QPushButton *ScanDocumentBtn = nullptr;
  TADOStoredProc *CategoryListSP = nullptr;
  TADOStoredProc *DocumentListSP = nullptr;
  TADOStoredProc *UnattachedSP = nullptr;
  TADOStoredProc *CategoryParentsSP = nullptr;

  // The result, valid after OK.
  QList<qint64> SelectedDocumentIDs;
  QString SearchValue;

  void SetSingleSelect(bool Value);
  // Opens the tree at the category configured for the form class.
  void SelectFormCategory(const QString &FormName);
  void FillDocumentTree();

  void ViewTypeCmbCloseUp();
  void ViewDocumentBtnClick();
  void AddDocumentBtnClick();
  void ScanDocumentBtnClick();
  // The category new documents go into; 0 when there is none.
  qint64 TargetCategoryID() const;

  static int NodeKind(const QTreeWidgetItem *node);
  static qint64 NodeID(const QTreeWidgetItem *node);

protected:
  void OkClicked() override;

private:
  QTreeWidgetItem *addNode(QTreeWidgetItem *parent, int kind, qint64 id, const QString &caption);
  void loadChildren(QTreeWidgetItem *parent);
  void keepSiblingSelection();
  void focusNewDocument(qint64 categoryId, qint64 documentId);
  QTreeWidgetItem *targetNode() const;

  bool m_singleSelect = false;
  std::unique_ptr<TDataSetModel> m_unattachedModel;
  std::unique_ptr<TScanner> m_scanner;
};
