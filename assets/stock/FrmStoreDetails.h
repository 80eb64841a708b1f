#pragma once

#include "TemplateFrmMaintenance.h"

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QTableView;
class TADOStoredProc;
class TCommentLink;
class TChildList;
class TDocument;

// The store form: a place that holds stock, its address and its named
// positions, with the stock each position holds (from which stock is
// moved), documents and comments. The store, its positions and comments are
// edited in one transaction of the form's own connection; the stock levels
// are read, and moves made, on the main connection.
class TStoreDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TStoreDetailsFrm(QWidget *parent = nullptr);
  ~TStoreDetailsFrm() override;

  static constexpr int StoreDocumentKind = 25;

  TsaADOConnection *StoreConnection = nullptr;
  TADOStoredProc *StoreDetailsSP = nullptr;
  TADOStoredProc *StorePositionSP = nullptr;
  TADOStoredProc *InventoryLevelSP = nullptr;
  TADOStoredProc *CommentSP = nullptr;
  // Address parts that fit the other two (main connection).
  TADOStoredProc *ListSuburbSP = nullptr;
  TADOStoredProc *ListPostcodeSP = nullptr;
  TADOStoredProc *ListStateSP = nullptr;
  TChildList *Positions = nullptr;
  TCommentLink *Comments = nullptr;
  TDocument *Document = nullptr;

  QWidget *StoreDetailsTS = nullptr;
  QWidget *PositionsTS = nullptr;
  QWidget *InventoryLevelTS = nullptr;
  QWidget *DocumentTS = nullptr;
  QWidget *CommentTS = nullptr;
  QTableView *StorePositionGrid = nullptr;
  QTableView *InventoryGrid = nullptr;
  QLabel *StateLbl = nullptr;
  QComboBox *SuburbLuCmb = nullptr;
  QComboBox *PostCodeLuCmb = nullptr;
  QComboBox *StateLuCmb = nullptr;

  QAction *AddStorePositionAction = nullptr;
  QAction *RemoveStorePositionAction = nullptr;
  QAction *MoveInventoryAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;

  void SetPrimaryID(qint64 Value) override;
  void FormCreate() override;

  // The stock of the store read again (main connection), the tab counted.
  void RefreshInventoryLevels();
  // Moves stock from the current level row (Move Inventory).
  void MoveInventoryActionExecute();
  // The postcode picker: suburb, postcode and state of the store.
  void PickAddress();

protected:
  void InitNewRecord(TDataSet &DataSet) override;

private:
  void declareData();
  void buildPages();
};

// Makes the store form known by class name.
void RegisterStoreForms();
