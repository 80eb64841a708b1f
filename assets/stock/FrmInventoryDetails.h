#pragma once

#include "TemplateFrmMaintenance.h"

class QAction;
class QLabel;
class QPushButton;
class QTableView;
class TADOStoredProc;
class TCommentLink;
class TDocument;

// The stock item form: what an item is, its classification, quantities and
// the prices its stock lines start from; its movement history, its level
// at each store position (from which stock is moved), its adjustments,
// documents and comments. The item and its comments are edited in one
// transaction of the form's own connection; moves and adjustments run on
// the main connection and are kept whatever the edit does.
class TInventoryDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TInventoryDetailsFrm(QWidget *parent = nullptr);
  ~TInventoryDetailsFrm() override;

  static constexpr int InventoryDocumentKind = 24;

  TsaADOConnection *InventoryConnection = nullptr;
  TADOStoredProc *InventoryDetailsSP = nullptr;
  TADOStoredProc *StorePositionInventorySP = nullptr;
  TADOStoredProc *StoreLevelSP = nullptr;
  TADOStoredProc *CommentSP = nullptr;
  TADOStoredProc *LU_InventoryTypeSP = nullptr;
  TADOStoredProc *LU_InventoryItemSP = nullptr;
  TADOStoredProc *LU_InventorySubItemSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *LU_AccountSP = nullptr;
  TCommentLink *Comments = nullptr;
  TDocument *Document = nullptr;

  QWidget *InventoryDetailsTS = nullptr;
  QWidget *InventoryHistoryTS = nullptr;
  QWidget *StoreLevelTS = nullptr;
  QWidget *DocumentTS = nullptr;
  QWidget *CommentTS = nullptr;
  QTableView *HistoryGrid = nullptr;
  QTableView *StoreGrid = nullptr;
  QWidget *AccountLUCmb = nullptr;
  QLabel *AccountCodeLbl = nullptr;
  QPushButton *PickAccountBtn = nullptr;
  QPushButton *PickServiceTypeBtn = nullptr;

  QAction *CopyInventoryAction = nullptr;
  QAction *MoveInventoryAction = nullptr;
  QAction *AdjustInventoryAction = nullptr;
  QAction *OpenJobAction = nullptr;
  QAction *OpenPurchaseOrderAction = nullptr;
  QAction *OpenDeliveryDocketAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;

  void SetPrimaryID(qint64 Value) override;

  // The store levels read again (main connection), the tab counted.
  void RefreshStoreLevels();
  // Moves stock from the current store level (Move Inventory).
  void MoveInventoryActionExecute();
  // Adds or takes away stock at a position (Adjust Inventory).
  void AdjustInventoryActionExecute();
  // A new item with the values of the current one (Copy).
  void CopyInventoryActionExecute();

protected:
  void InitNewRecord(TDataSet &DataSet) override;

private:
  void declareData();
  void buildPages();
};

// Makes the stock item form known by class name.
void RegisterInventoryForms();
