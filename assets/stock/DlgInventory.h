#pragma once

#include "InventoryLineCascade.h"
#include "LineDialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TADOConnection;
class TADOStoredProc;
class TLookupComboBox;

// "Inventory": one stock line of a job (material), a purchase order or a
// purchase invoice. It works inside its caller's open transaction under a
// savepoint of its own: OK leaves the line posted in the caller's edit (the
// caller's Save commits it, its Cancel rolls it back); Cancel undoes exactly
// what the dialog did. Prices, quantity, markup, totals and tax follow
// whichever of them is typed.
class TInventoryDlg : public TLineDialog {
  Q_OBJECT
public:
  explicit TInventoryDlg(QWidget *parent = nullptr);

  // An existing line on the caller's connection.
  void OpenLine(TADOConnection *Connection, int StorePositionInventoryID, bool IsCreditNote, bool IsJobMaterial);
  // A new line on the caller's connection, for an order or a job (a key of
  // 0 or less is not set).
  void NewLine(TADOConnection *Connection, qint64 PurchaseOrderID, qint64 JobID, bool IsCreditNote, bool IsJobMaterial);
  // Shows or hides the charge group; hidden, the dialog is 662 wide.
  void SetChargeVisible(bool Value);
  // Recomputes the line after changedField changed (see the cascade).
  void RecalculateLine(const QString &ChangedField);

  // Whether the caller lets the line be changed (the server's answer for
  // a job's line); Enabling->Apply() after changing it.
  bool CanEditLine = true;
  TADOStoredProc *InventorySP = nullptr;
  TADOStoredProc *ListInventorySP = nullptr;
  TADOStoredProc *ListJobInventorySP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *LU_AccountSP = nullptr;
  TADOStoredProc *ListTaxCodeSP = nullptr;
  TADOStoredProc *LU_CostStatusSP = nullptr;

  QWidget *InventoryPnl = nullptr;
  TLookupComboBox *InventoryLuCmb = nullptr;
  QWidget *ServiceTypeLuCmb = nullptr;
  QWidget *AccountLuCmb = nullptr;
  QLabel *AccountCodeLbl = nullptr;
  QWidget *DatePicker = nullptr;
  QLineEdit *InvoiceNoEdit = nullptr;
  QWidget *InvoiceDate = nullptr;
  QWidget *StatusLuCmb = nullptr;
  QLineEdit *QtyEdit = nullptr;
  QLineEdit *RequestedEdit = nullptr;
  QLineEdit *UsedEdit = nullptr;
  QLineEdit *MarkupEdit = nullptr;
  QGroupBox *CostPnl = nullptr;
  QLineEdit *CostPerItemEdit = nullptr;
  QLineEdit *CostExTaxEdit = nullptr;
  QWidget *CostTaxCodeLuCmb = nullptr;
  QLineEdit *CostIncTaxEdit = nullptr;
  QGroupBox *ChargePnl = nullptr;
  QLineEdit *ChargePerItemEdit = nullptr;
  QLineEdit *ChargeExTaxEdit = nullptr;
  QWidget *ChargeTaxCodeLuCmb = nullptr;
  QLineEdit *ChargeIncTaxEdit = nullptr;
  QPlainTextEdit *NoteMemo = nullptr;

  bool IsCreditNote = false;
  bool IsJobMaterial = false;

protected:
  void OkClicked() override;

private:
  void openLookups();
  void openLine(TADOConnection *connection, int lineId, bool creditNote, bool jobMaterial);
  void arrangeForLineKind();
  void afterInsert(TDataSet &line);
  void inventoryChanged();
  void declareRules();
  void showTexts();
  void costPerItemTyped();
  void usedTyped();

};

// Makes the stock line dialog known by class name, for the forms below the
// stock forms that carry stock lines (purchase orders).
void RegisterInventoryLineDialog();
