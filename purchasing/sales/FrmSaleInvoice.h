#pragma once

#include "ServerWrittenFields.h"
#include "TemplateFrmMaintenance.h"

class QLabel;
class QPushButton;
class QTableView;
class TADOStoredProc;
class TColumnTotals;
class TCommentLink;
class TDocument;
class TFieldRules;
class TGridStrip;
class TLookupComboBox;
class TNotificationsView;
class TSaleInvoiceLeaseTab;
class TStateRightsTable;

// The sale invoice: a bill to one customer made of lines, or a credit or
// debit note correcting one. The invoice and its lines are edited in one
// transaction of the form's own connection; an invoice's status decides
// what may change, and its invoice-level commands run in browse, each
// taking effect at once.
class TSaleInvoiceFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TSaleInvoiceFrm(QWidget *parent = nullptr);
  ~TSaleInvoiceFrm() override;

  TsaADOConnection *InvoiceConnection = nullptr;
  TADOStoredProc *InvoiceDetailSP = nullptr;
  TADOStoredProc *InvoiceItemSP = nullptr;
  // The lines of the credit notes made from the invoice (read only).
  TADOStoredProc *CreditNoteItemSP = nullptr;
  // Each line's site, issuing company and whether it bills a fixed charge.
  TADOStoredProc *LineDetailSP = nullptr;
  TADOStoredProc *CustomerSP = nullptr;
  TADOStoredProc *LU_SaleInvoiceTypeSP = nullptr;
  TADOStoredProc *LU_SaleInvoiceStatusSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *CompanyTenantContactSP = nullptr;
  TDocument *Document = nullptr;
  TCommentLink *Comments = nullptr;

  QWidget *InvoiceHeaderPnl = nullptr;
  // Invoice No., Date and Customer: fixed once an invoice is approved.
  QWidget *InvoiceKeyPnl = nullptr;
  QWidget *InvoiceDetailTS = nullptr;
  QWidget *NoteTS = nullptr;
  QWidget *NoteMemo = nullptr;
  QWidget *DocumentTS = nullptr;
  QWidget *CommentTS = nullptr;
  QTableView *InvoiceItemGrid = nullptr;
  TGridStrip *InvoiceItemFooter = nullptr;
  // Opens the current line's description in its own memo dialog.
  QPushButton *ItemDescriptionBtn = nullptr;
  TColumnTotals *InvoiceItemTotals = nullptr;
  QTableView *CreditNoteItemGrid = nullptr;
  TColumnTotals *CreditNoteItemTotals = nullptr;
  TNotificationsView *NotificationsPage = nullptr;
  QLabel *TaxRateLbl = nullptr;
  TLookupComboBox *CustomerLuCmb = nullptr;
  TLookupComboBox *ContactLuCmb = nullptr;
  QWidget *PaidAmountEdit = nullptr;
  QLabel *xInvoiceStatus = nullptr;

  QAction *ApproveInvoiceAction = nullptr;
  QAction *DeleteInvoiceAction = nullptr;
  QAction *UndeleteInvoiceAction = nullptr;
  QAction *RegenerateSaleInvoiceAction = nullptr;
  QAction *ReturnInvoiceAction = nullptr;
  QAction *CreateCreditNoteAction = nullptr;
  QAction *ChangeCustomerAction = nullptr;
  QAction *CreateInvoiceAction = nullptr;
  QAction *OpenSaleTransactionAction = nullptr;
  QAction *NewInvoiceItemAction = nullptr;
  QAction *AttachInvoiceItemAction = nullptr;
  QAction *DeleteInvoiceItemAction = nullptr;
  QAction *DeleteInvoiceItemPermanentlyAction = nullptr;
  QAction *DetachInvoiceItemAction = nullptr;
  QAction *OpenJobAction = nullptr;
  QAction *OpenLeaseAction = nullptr;
  // "Lease Details" and "Attach To Lease".
  TSaleInvoiceLeaseTab *LeaseTab = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;

  TStateRightsTable *StateRights = nullptr;
  // The rules of the line in the grid (its amounts).
  TFieldRules *LineRules = nullptr;

  void SetPrimaryID(qint64 Value) override;

  // The invoice's type and status as its row holds them (0 without one).
  int InvoiceType() const;
  int InvoiceStatus() const;
  // The customer's tax rate in percent (0 without a customer).
  TMoney TaxRate() const;
  // Whether the current line bills a fixed charge, whose amounts are not
  // typed on an invoice.
  bool LineIsFixedCharge() const;

  // --- the invoice's commands
  void ApproveInvoiceActionExecute();
  void DeleteInvoiceActionExecute();
  void UndeleteInvoiceActionExecute();
  void RegenerateSaleInvoiceActionExecute();
  void ReturnInvoiceActionExecute();
  void CreateCreditNoteActionExecute();
  void ChangeCustomerActionExecute();
  void CreateInvoiceActionExecute();
  void OpenSaleTransactionActionExecute();
  // How long the server may take over the monthly run (also when an invoice
  // is regenerated) before it gives up.
  int MonthlyRunTimeoutMs = 240000;
  // --- the lines' commands
  // "Invoice Item Description": the current line's description in a memo,
  // shown only where the line is not open to change.
  void ItemDescription();
  void NewInvoiceItemActionExecute();
  void AttachInvoiceItemActionExecute();
  void DeleteInvoiceItemActionExecute();
  void DeleteInvoiceItemPermanentlyActionExecute();
  void DetachInvoiceItemActionExecute();

protected:
  void InitNewRecord(TDataSet &DataSet) override;

private:
  void declareData();
  void declareActions();
  void buildHeader();
  void buildPages();
  void declareStateRights();
  void declareSaveSteps();
  void declareLineRules();
  // The selected lines' keys, in the grid's order (the current line when
  // none is selected).
  QList<qint64> selectedLines() const;
  // The invoice's key as a server value.
  QVariant key() const;
  // Writes the invoice's status at once (browse) and shows it.
  void setStatus(int status);
  // A note made from this invoice (a credit note or a return): the new
  // invoice begun, typed and its lines copied; false when none was begun.
  bool beginNote(int type, const QString &number, bool creditLines);
  // After Approve: offers to print the invoice on the report the options
  // name.
  void offerPrint();

  // What was paid and when, and when posted: typed here, written by the
  // server's function at the save.
  TServerWrittenFields m_payment{{QStringLiteral("PaidAmount"), QStringLiteral("PaidDate"),
                                  QStringLiteral("PostedDate")}};
};

// Makes the sale invoice form known by class name.
void RegisterSaleInvoiceForms();
