#pragma once

#include "AccountCodeRow.h"
#include "LineDialog.h"

class QLineEdit;
class QPlainTextEdit;
class TADOConnection;
class TADOStoredProc;

// "Purchase Order Item": one free-form item of a purchase order. It works
// inside the order's open transaction under a savepoint of its own: OK
// leaves the item in the order's edit (the order's Save commits it, its
// Cancel rolls it back); Cancel undoes exactly what the dialog did. The
// quantity, cost per item, totals and tax follow whichever of them is
// typed, worked out by the server, which keeps ex tax + tax = total.
class TPurchaseOrderItemDlg : public TLineDialog {
  Q_OBJECT
public:
  explicit TPurchaseOrderItemDlg(QWidget *parent = nullptr);

  // A new item of the order, on the order's connection.
  void NewItem(TADOConnection *Connection, qint64 PurchaseOrderID);
  // An item of the order, on the order's connection.
  void OpenItem(TADOConnection *Connection, qint64 PurchaseOrderItemID, qint64 PurchaseOrderID);
  // The cost after changedField was typed (compared in any case).
  void RecalculateCost(const QString &ChangedField);

  TADOStoredProc *ItemDetailSP = nullptr;
  TADOStoredProc *LU_CostTypeSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *LU_AccountSP = nullptr;
  TADOStoredProc *LU_TaxCodeSP = nullptr;
  // The job the order is for: its site and debtor, and the order's supplier.
  TADOStoredProc *JobDetailSP = nullptr;

  QWidget *DetailPnl = nullptr;
  QLineEdit *QtyEdit = nullptr;
  QLineEdit *CostPerItemEdit = nullptr;
  QLineEdit *CostExTaxEdit = nullptr;
  QLineEdit *CostIncTaxEdit = nullptr;
  QPlainTextEdit *DescriptionMemo = nullptr;
  QWidget *PickServiceTypeBtn = nullptr;
  // The account chosen where the option EditAccount lets users choose it,
  // otherwise the code the item books to.
  TAccountCodeRow AccountRow;

private:
  void openJobDetail(qint64 PurchaseOrderID);
  void showAccountCode();
};
