#pragma once

#include "LineDialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TADOConnection;
class TADOStoredProc;
class TDataSet;
class TLookupComboBox;

// "Additional Cost": one cost line of a job (a service, material or hire
// from a supplier, or an allowance to one of the organisation's own
// technicians) with its markup to a charge. It works inside its caller's
// open transaction under a savepoint of its own: OK leaves the line posted
// in the caller's edit (the caller's Save commits it, its Cancel rolls it
// back); Cancel undoes exactly what the dialog did.
class TJobAdditionalCostDlg : public TLineDialog {
  Q_OBJECT
public:
  explicit TJobAdditionalCostDlg(QWidget *parent = nullptr);

  // A new line of a job (a key below 1: a line without a job), on the
  // caller's connection; a supplier or order above 0 is the line's.
  void NewCost(TADOConnection *Connection, qint64 JobID, int SupplierCompanyID, qint64 PurchaseOrderID,
               bool IsCreditNote);
  // A stored line, with what the user may change of its cost and charge.
  void OpenCost(TADOConnection *Connection, qint64 JobID, int SupplierCompanyID, qint64 JobAdditionalCostID,
                bool IsCreditNote);
  // Shows or hides the charge group; hidden, the dialog is 675 wide.
  void ShowCharge(bool Value);
  // The markups of the supplier's and of the client's cost type for the
  // line's amount, written into the line.
  void LookupSupplierMarkup();
  void LookupClientMarkup();

  TADOStoredProc *JobAdditionalCostSP = nullptr;
  TADOStoredProc *GetJobDetailSP = nullptr;
  TADOStoredProc *ListCostTypeSP = nullptr;
  TADOStoredProc *ListSupplierSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *LU_AccountSP = nullptr;
  TADOStoredProc *ListTaxCodeSP = nullptr;
  TADOStoredProc *LU_CostStatusSP = nullptr;
  TADOStoredProc *ListContactByCompanySP = nullptr;
  TADOStoredProc *PurchaseOrderListSP = nullptr;

  QWidget *AddCostPanel = nullptr;
  QWidget *DetailPnl = nullptr;
  TLookupComboBox *CostTypeLuCmb = nullptr;
  QLabel *SupplierLbl = nullptr;
  TLookupComboBox *SupplierLuCmb = nullptr;
  QLabel *TechnicianLbl = nullptr;
  TLookupComboBox *ContactLuCmb = nullptr;
  QLabel *PInvoiceNoLbl = nullptr;
  QLineEdit *InvoiceNoEdit = nullptr;
  QLabel *PIDateLbl = nullptr;
  QWidget *InvoiceDate = nullptr;
  TLookupComboBox *ServiceTypeLucmb = nullptr;
  QPushButton *PickServiceTypeBtn = nullptr;
  TLookupComboBox *AccountLuCmb = nullptr;
  QLabel *AccountCodeLbl = nullptr;
  QLineEdit *QtyEdit = nullptr;
  QLabel *JobLbl = nullptr;
  QLineEdit *JobIDEdit = nullptr;
  QLabel *StatusLbl = nullptr;
  TLookupComboBox *StatusLuCmb = nullptr;
  QCheckBox *AllowanceCB = nullptr;
  QCheckBox *DepositCB = nullptr;
  QGroupBox *CostPnl = nullptr;
  QLineEdit *SupplierCostPerItemEdit = nullptr;
  QLineEdit *SupplierMarkupPercentEdit = nullptr;
  QLineEdit *CostPerItemEdit = nullptr;
  QLineEdit *NetCostEdit = nullptr;
  QLineEdit *CostGSTEdit = nullptr;
  QLineEdit *GrossCostEdit = nullptr;
  TLookupComboBox *CostTaxCodeLuCmb = nullptr;
  QGroupBox *ChargePnl = nullptr;
  QLineEdit *ChargePerItemEdit = nullptr;
  QLineEdit *NetChargeEdit = nullptr;
  QLineEdit *ChargeGSTEdit = nullptr;
  QLineEdit *ChargeTotalEdit = nullptr;
  TLookupComboBox *TaxCodeLuCmb = nullptr;
  QPushButton *RecalculateBtn = nullptr;
  QLineEdit *MarkupPercentEdit = nullptr;
  QLabel *POLabel = nullptr;
  TLookupComboBox *PurchaseOrderLuCmb = nullptr;
  QPushButton *CreatePurchaseOrderBtn = nullptr;

  bool IsCreditNote = false;
  bool CanEditCost = true;
  bool CanEditCharge = true;

protected:
  void OkClicked() override;

private:
  TADOStoredProc *lookup(const char *name, const char *procedure);
  void openLookups();
  void openLine(TADOConnection *connection, qint64 jobId, qint64 lineId, bool creditNote);
  void openJobLists();
  void afterInsert(TDataSet &line);
  void declareRules();
  void costTypeChosen();
  void arrangeAllowance();
  void applyRights();
  bool onAnInvoice() const;
  void showTexts();
  bool takeTypedAmounts();
  void amountTyped(QLineEdit *edit, const char16_t *field);
  bool hasJob() const;
  QVariant job(const char16_t *field) const;

  qint64 m_jobId = 0;
  bool m_changeInvoiceNo = false;
  // Orders of a line come from its job only ("POFromJobOnly").
  bool m_poFromJobOnly = false;
  // The caller's supplier is the line's and orders come from the job only.
  bool m_supplierFixed = false;
  // Opened by a purchase order's or invoice's form: the line is that
  // document's, so it is no allowance, raises no order and shows its job.
  bool m_ownerIsOrder = false;
  bool m_ownerIsInvoice = false;
};
