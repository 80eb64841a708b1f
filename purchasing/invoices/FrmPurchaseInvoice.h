#pragma once

#include "ServerWrittenFields.h"
#include "Money.h"
#include "TemplateFrmMaintenance.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class TADOStoredProc;
class TColumnTotals;
class TCommentLink;
class TDocument;
class TGridStrip;
class TNotificationsView;
class TPurchaseInvoiceItemCells;
class TStateRightsTable;

// A supplier's invoice, credit note or debit note: its header, and the job
// lines that carry its key as its items. The items must come to the amount
// before it saves; approval and recommendation are asked for on the form
// and decided and recorded by the server's save for the session's user.
// The invoice is edited in one transaction of the form's own connection;
// rejection and deletion run in browse and take effect at once.
class TPurchaseInvoiceFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  static constexpr int kRejectedStatus = 4;
  static constexpr int kDeletedStatus = 5;
  static constexpr int kCreditNoteType = 2;
  // The setting that shows the items' fixed prices.
  static constexpr int ShowFixedCostSetting = 9;

  explicit TPurchaseInvoiceFrm(QWidget *parent = nullptr);
  ~TPurchaseInvoiceFrm() override;

  TsaADOConnection *PurchaseInvoiceConnection = nullptr;
  TADOStoredProc *PurchaseInvoiceSP = nullptr;
  TADOStoredProc *PurchaseInvoiceItemSP = nullptr;
  TADOStoredProc *PurchaseInvoiceAssetSP = nullptr;
  TADOStoredProc *ListSupplierSP = nullptr;
  TADOStoredProc *LU_PurchaseInvoiceStatusSP = nullptr;
  TADOStoredProc *LU_PurchaseInvoiceTypeSP = nullptr;
  TDocument *Document = nullptr;
  TCommentLink *Comments = nullptr;

  QWidget *HeaderPnl = nullptr;
  QWidget *DetailsTS = nullptr;
  QWidget *NoteTS = nullptr;
  TNotificationsView *NotificationsPage = nullptr;
  QTableView *CostGrid = nullptr;
  QWidget *AssetTS = nullptr;
  QTableView *AssetGrid = nullptr;
  TGridStrip *CostFooter = nullptr;
  TColumnTotals *CostTotals = nullptr;
  TPurchaseInvoiceItemCells *CostCells = nullptr;
  QWidget *InvAmountEdit = nullptr;
  QWidget *PaidAmountEdit = nullptr;
  QWidget *DueDateEdit = nullptr;
  QLineEdit *TermsEdit = nullptr;
  QCheckBox *RecommendedCB = nullptr;
  QCheckBox *ApprovedCB = nullptr;
  QLabel *xClient = nullptr;

  QAction *AttachInvoiceItemAction = nullptr;
  QAction *NewCostAction = nullptr;
  QAction *EditCostAction = nullptr;
  QAction *JobDetailAction = nullptr;
  QAction *DeleteCostAction = nullptr;
  QAction *RejectInvoiceAction = nullptr;
  QAction *DeleteInvoiceAction = nullptr;
  QAction *CreateCreditNoteAction = nullptr;
  QAction *CreateDebitNoteAction = nullptr;
  QAction *CreateSalesJobAction = nullptr;
  QAction *ItemCostDisbursementAction = nullptr;
  QAction *SplitItemAction = nullptr;
  QAction *OpenJobAction = nullptr;
  QAction *OpenPurchaseOrderAction = nullptr;
  QAction *OpenPurchaseAssetAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;
  QAction *CreateAssetAction = nullptr;
  QAction *OpenAssetAction = nullptr;

  TStateRightsTable *StateRights = nullptr;

  void SetPrimaryID(qint64 Value) override;

  int InvoiceType() const;
  int InvoiceStatus() const;
  bool Approved() const;
  // The user's approval limit, read when the form is made (0 without one).
  TMoney ApprovalLimit() const { return m_approvalLimit; }
  // What the items come to as the amount is entered (with or without tax).
  TMoney ItemTotal() const;

  void RejectInvoiceActionExecute();
  void DeleteInvoiceActionExecute();
  // A new note of the invoice, made by the server inside a new edit that
  // Save keeps and Cancel drops; the user completes its number and date.
  void CreateCreditNoteActionExecute();
  void CreateDebitNoteActionExecute();
  void CreateSalesJobActionExecute();
  void ItemCostDisbursementActionExecute();
  void SplitItemActionExecute();
  // The cost-item picker inside the edit; the items are read again when
  // it attached lines.
  void AttachInvoiceItemActionExecute();
  // Takes the current item off the invoice inside the edit, once asked.
  void DeleteCostActionExecute();
  // Opens the current item in its own line dialog, by its kind.
  void EditCostActionExecute();
  // The job summary of the current item's job, for checking the invoice.
  void JobDetailActionExecute();
  // The asset bought on the current additional cost, inside the edit; the
  // invoice's requisition lines first when it has any without an asset.
  void CreateAssetActionExecute();
  // The requisition lines picked get their assets, inside the edit.
  void CreateRequisitionAssets();

protected:
  void InitNewRecord(TDataSet &DataSet) override;
  void AfterCommit(qint64 key) override;
  void LookupsOpened() override;

private:
  void declareData();
  void declareActions();
  void buildHeader();
  void buildPages();
  void declareStateRights();
  void declareSaveSteps();
  void showApproval();
  // Why the user may not approve the invoice as it is now; empty when they may.
  QString approvalRefusal() const;
  void showAmountMatch();
  void updateDueDate();
  // Opens the disbursement dialog on an amount, for the items of one
  // service type (filtered) or all.
  void disburse(const TMoney &amount, int serviceTypeId, bool filtered);
  void setStatus(int status);
  void reopenOrders();
  void createNote(bool credit);
  // A new invoice that make (given its key) turns into a note of the
  // current one, inside the new edit; false, with the current invoice shown
  // again, when it is refused.
  bool beginNote(const std::function<void(qint64 note)> &make);
  // A credit note's number and date are captioned as its own.
  void showTypeCaptions();
  // The supplier's payment terms.
  void showTerms();
  void requeryItems(const QVariant &current = {});
  void assetsMade();
  // Whether the item of a row costs its job's fixed price (or its job has
  // none).
  bool fixedPriceMet(int row) const;

  TMoney m_approvalLimit;
  bool m_showFixedPrice = false;
  // Whether the invoice was approved as last read, and by whom: an
  // unapproval that the package refuses gives it back to them.
  bool m_approvedAtLoad = false;
  QVariant m_approvedByAtLoad;
  // What was paid: typed here, written by the server's function at the save.
  TServerWrittenFields m_payment{{QStringLiteral("AmountPaid")}};
};

// Makes the purchase invoice form known by class name.
void RegisterPurchaseInvoiceForms();
