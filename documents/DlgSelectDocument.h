#pragma once

#include "RecordPicker.h"

#include <QList>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QModelIndex;
class QTableView;
class QTreeView;
class TADOStoredProc;
class TDataSetModel;
class TDeclaredEnabling;
class TKeyTreeModel;
class TMemTable;
class TScanner;

// Picks stored documents: from the category tree of the whole register or
// from the user's documents linked to nothing. In the tree the user can also
// store new documents from files or a scanner into the focused category.
// Other forms open it by name: PickRecords(owner, "TSelectDocumentDlg",
// {{"FormName", form}}) opens the tree at the form's category and hands
// back the documents chosen, keyed by DocumentID; {"SingleSelect", true}
// lets the user choose one only.
class TSelectDocumentDlg : public TProjectTemplateMenuBaseDlg, public TRecordPicker {
  Q_OBJECT
public:
  enum TDocNodeKind { dnkCategory = 0, dnkDocument = 1 };

  explicit TSelectDocumentDlg(QWidget *parent = nullptr);
  ~TSelectDocumentDlg() override;

  QComboBox *ViewTypeCmb = nullptr;
  QStackedWidget *PageControl = nullptr;
  QLineEdit *SearchText = nullptr;
  QPushButton *GoBtn = nullptr;
  QTreeView *DocumentTV = nullptr;
  // The tree's nodes: categories and documents, keyed "c12" and "d34".
  TMemTable *NodesMT = nullptr;
  TKeyTreeModel *DocumentTree = nullptr;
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

  int NodeKind(const QModelIndex &node) const;
  qint64 NodeID(const QModelIndex &node) const;

  // SingleSelect: SetSingleSelect; FormName: SelectFormCategory.
  void SetPickFilter(const QVariantMap &filter) override;
  void SetPickCurrent(const QVariantMap &) override {}
  std::optional<TPickedRecord> PickedRecord() const override;
  std::vector<TPickedRecord> PickedRecords() const override;

protected:
  void OkClicked() override;

private:
  void addNode(const QVariant &parentKey, int kind, qint64 id, const QString &caption);
  void loadChildren(const QVariant &parentKey);
  void keepSiblingSelection();
  void focusNewDocument(qint64 categoryId, qint64 documentId);
  QModelIndex targetNode() const;

  bool m_singleSelect = false;
  std::unique_ptr<TDataSetModel> m_unattachedModel;
  std::unique_ptr<TScanner> m_scanner;
  TDeclaredEnabling *m_enabling = nullptr;
};

// Registers the picker by its class name. Whatever includes this header
// has it registered before main runs.
bool RegisterDocumentPicker();
inline const bool DocumentPickerRegistered = RegisterDocumentPicker();
