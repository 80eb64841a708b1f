#pragma once

#include "LineDialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TADOConnection;
class TADOStoredProc;
class TDataSet;
class TLookupComboBox;

// "Labour": one labour line of a job, who worked when, for how long, at
// which rates and with which tax. It works inside its caller's open
// transaction under a savepoint of its own: OK leaves the line posted in the
// caller's edit (the caller's Save commits it, its Cancel rolls it back);
// Cancel undoes exactly what the dialog did. Rates follow the technician,
// work type and date; totals follow whichever rate, markup or total is
// typed.
class TJobLabourDlg : public TLineDialog {
  Q_OBJECT
public:
  explicit TJobLabourDlg(QWidget *parent = nullptr);

  // A new line of the job for the supplier. Reserved and Flag are kept for
  // the callers' sake and do nothing.
  void NewLabour(TADOConnection *Connection, qint64 JobID, qint64 SupplierCompanyID, int Reserved, bool Flag);
  // The line JobLabourID with what the user may change of it. A caller that
  // is not editing gives its state to Enabling first: the dialog then only
  // shows.
  void OpenLabour(TADOConnection *Connection, qint64 JobID, qint64 SupplierCompanyID, qint64 JobLabourID, bool Flag);
  // Shows or hides the charge group; hidden, the dialog is 610 wide.
  void ShowCharge(bool Value);

  TADOStoredProc *JobLabourSP = nullptr;
  TADOStoredProc *GetJobDetailSP = nullptr;
  TADOStoredProc *RateTypeCostListSP = nullptr;
  TADOStoredProc *CompanyWorkTypes_ByCompanyContactIDSP = nullptr;
  TADOStoredProc *ListContactByCompanySP = nullptr;
  TADOStoredProc *ListSupplierSP = nullptr;
  TADOStoredProc *ListTaxCodeSP = nullptr;
  TADOStoredProc *LU_CostStatusSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *LU_AccountSP = nullptr;
  TADOStoredProc *PurchaseOrderListSP = nullptr;
  TADOStoredProc *GetPurchaseOrderSP = nullptr;

  QWidget *LabourPnl = nullptr;
  QWidget *LabourPanel = nullptr;
  QWidget *DateDtp = nullptr;
  QWidget *ContactLuCmb = nullptr;
  QLineEdit *HoursSpinEdit = nullptr;
  QLineEdit *MinutesSpinEdit = nullptr;
  QWidget *WorkTypeLuCmb = nullptr;
  QWidget *RateTypeLuCmb = nullptr;
  QWidget *SupplierLuCmb = nullptr;
  QWidget *StatusLuCmb = nullptr;
  QWidget *ServiceTypeLuCmb = nullptr;
  QWidget *AccountLuCmb = nullptr;
  QLabel *AccountCodeLbl = nullptr;
  QLineEdit *InvoiceNoEdit = nullptr;
  QWidget *InvoiceDatePicker = nullptr;
  QGroupBox *CostPnl = nullptr;
  QLineEdit *CostRateEdit = nullptr;
  QLineEdit *CostExTaxEdit = nullptr;
  QWidget *LabourCostTaxCodeLuCmb = nullptr;
  QLineEdit *CostIncTaxEdit = nullptr;
  QGroupBox *ChargePnl = nullptr;
  QLineEdit *ChargeRateEdit = nullptr;
  QLineEdit *ChargeExTaxEdit = nullptr;
  QWidget *LabourTaxCodeLuCmb = nullptr;
  QLineEdit *ChargeIncTaxEdit = nullptr;
  QLineEdit *MarkupPercentEdit = nullptr;
  QWidget *PurchaseOrderLuCmb = nullptr;
  QPlainTextEdit *CommentMemo = nullptr;

private:
  void openLookups();
  void openLine(TADOConnection *connection, qint64 jobId, qint64 supplierId, qint64 lineId);
  void afterInsert(TDataSet &line);
  void declareRules();
  void contactChanged();
  void technicianChosen();
  void supplierChanged();
  void rateLookup();
  void applyRateType();
  void openContacts();
  void openWorkTypes();
  void showAccountCode();
  QVariant job(const char16_t *field) const;
  void applyDefaultRateType();

  bool m_canEditCost = true;
  bool m_canEditCharge = true;
  bool m_invoiceRight = false;
  bool m_hoursRight = false;
  // The line's defaults are being written: each write runs its field's
  // handling, but the technician's change keeps the work type just given.
  bool m_defaulting = false;
};
