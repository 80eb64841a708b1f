#pragma once

#include "TemplateFrmMaintenance.h"

class QLabel;
class QPlainTextEdit;
class QTableView;
class TADOStoredProc;
class TColumnTotals;
class TCommentLink;
class TDocument;
class TFieldRules;
class TGridLink;
class TGridStrip;
class TNotificationsView;
class TStateRightsTable;

// The purchase order: one order to a supplier, tied to a job and to the
// ordering entity, with its free-form items or the job's service, stock
// and labour lines it carries. The order and its lines are edited in one
// transaction of the form's own connection; the jobs' locks, the status and
// the transmission run on the main connection. An order reaches the
// accounting package only after its save has committed.
class TPurchaseOrderDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TPurchaseOrderDetailsFrm(QWidget *parent = nullptr);
  ~TPurchaseOrderDetailsFrm() override;

  static constexpr int CancelledStatus = 3;
  static constexpr int CreatePurchaseOrderOperation = 9;
  static constexpr int CancelPurchaseOrderOperation = 10;

  TsaADOConnection *PurchaseOrderConnection = nullptr;
  TADOStoredProc *PurchaseOrderDetailsSP = nullptr;
  TADOStoredProc *PurchaseOrderServiceSP = nullptr;
  TADOStoredProc *PurchaseOrderLineSP = nullptr;
  TADOStoredProc *PurchaseOrderLabourSP = nullptr;
  TADOStoredProc *PurchaseOrderItemSP = nullptr;
  // Lookups, on the main connection.
  TADOStoredProc *ListSupplierSP = nullptr;
  TADOStoredProc *ListEntitySP = nullptr;
  TADOStoredProc *LU_PurchaseOrderStatusSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *LU_CostTypeSP = nullptr;
  TADOStoredProc *LU_TaxCodeSP = nullptr;
  TADOStoredProc *LU_AccountSP = nullptr;
  TADOStoredProc *ListInventorySP = nullptr;
  TADOStoredProc *ListContactSP = nullptr;
  // The order's jobs another user is editing (main connection).
  TADOStoredProc *JobLockedSP = nullptr;
  // The default delivery address of a new order (the form's connection).
  TADOStoredProc *DeliveryAddressSP = nullptr;
  TADOStoredProc *CommentSP = nullptr;
  TCommentLink *Comments = nullptr;
  TDocument *Document = nullptr;
  TNotificationsView *NotificationsPage = nullptr;

  QWidget *DetailPnl = nullptr;
  QWidget *SupplierLuCmb = nullptr;
  QPlainTextEdit *NotesMemo = nullptr;
  QPlainTextEdit *DeliveryAddressMemo = nullptr;
  QWidget *ServiceTS = nullptr;
  QWidget *InventoryTS = nullptr;
  QWidget *LabourTS = nullptr;
  QWidget *ItemTS = nullptr;
  QWidget *DocumentTS = nullptr;
  QWidget *CommentTS = nullptr;
  QTableView *ServiceGrid = nullptr;
  QTableView *InventoryGrid = nullptr;
  TGridLink *InventoryLink = nullptr;
  QTableView *LabourGrid = nullptr;
  QTableView *ItemGrid = nullptr;
  TGridStrip *ServiceFooter = nullptr;
  TGridStrip *LabourFooter = nullptr;
  TColumnTotals *ServiceTotals = nullptr;
  TColumnTotals *LabourTotals = nullptr;

  QAction *CancelPOAction = nullptr;
  QAction *SubmitPurchaseOrderAction = nullptr;
  QAction *SendToSupplierAction = nullptr;
  QAction *AddPurchaseOrderItemAction = nullptr;
  QAction *DeletePurchaseOrderItemAction = nullptr;
  QAction *ViewPurchaseOrderItemAction = nullptr;
  QAction *OpenDocumentDetailAciton = nullptr;
  // The job lines the order carries, in the job's own dialogs.
  QAction *AddPurchaseOrderService = nullptr;
  QAction *RemovePurchaseOrderService = nullptr;
  QAction *ViewPurchaseOrderServiceAction = nullptr;
  QAction *AddPurchaseOrderLineAction = nullptr;
  QAction *RemovePurchaseOrderLineAction = nullptr;
  QAction *ViewPurchaseOrderLineAction = nullptr;
  QAction *ViewLabourAction = nullptr;
  QAction *OpenInventoryAction = nullptr;
  QAction *OpenServiceJobAction = nullptr;
  QAction *OpenServiceInvoiceAction = nullptr;

  void SetPrimaryID(qint64 Value) override;
  void SetFormState(int State) override;

  // Cancel Purchase Order: asked first; the service and material lines go
  // only once the cancel itself has succeeded.
  void CancelPOActionExecute();
  // An item in its dialog, inside the order's edit: a new one, or the
  // current one (read only in browse).
  void RunItemDialog(bool newItem);
  // The current item removed, inside the order's edit.
  void DeletePurchaseOrderItemActionExecute();
  // A service and material line or a stock line in the job's or the
  // stock's dialog, inside the order's edit: a new one, or the current one
  // (read only in browse); the current labour line likewise (labour lines
  // are added on their job).
  void RunServiceDialog(bool newLine);
  void RunInventoryDialog(bool newLine);
  void RunLabourDialog();
  // The current line of list removed, inside the order's edit.
  void RemoveLine(TADOStoredProc *list);
  // A supplier picked for the order becomes the supplier of every service
  // and material line, inside the order's edit.
  void SupplierChanged();
  // The order to the accounting package (operation 9).
  void SubmitPurchaseOrderActionExecute();
  // Email To Supplier: the stored order queued for the agent to mail to
  // its supplier, the order attached.
  void SendToSupplierActionExecute();
  // Whether Edit found the order at the accounting package: its header,
  // notes and lines are then kept as sent.
  bool Transmitted() const { return m_transmitted; }
  // The labour footer's hours and minutes: the lines' time added up in
  // whole minutes.
  static std::pair<int, int> LabourTime(const TDataSet &labour);

protected:
  void InitNewRecord(TDataSet &DataSet) override;
  bool CheckEdit() override;
  bool CheckRecord() override;
  void AfterCommit(qint64 key) override;

private:
  void declareData();
  void buildHeader();
  void buildPages();
  void declareStateRights();
  void declareLineActions();
  void declareLineRights(TStateRightsTable &rights);
  // The stock lines typed in their grid priced as their dialog prices them.
  void declareInventoryRules();
  // The order's header posted, so a line dialog reads it as typed.
  void postOrder();
  // The list read again, standing on row (1-based, clamped).
  void requeryLines(TADOStoredProc *list, int row);
  // Items and lines are never shown together: the items page while the
  // order has items, the line pages while it has none.
  void showTabLayout();
  void showLabourTime();
  bool sentToPackage(const QString &action) const;

  bool m_invoiced = false;
  bool m_transmitted = false;
  TFieldRules *InventoryRules = nullptr;
};

// Makes the purchase order form known by class name.
void RegisterPurchaseOrderForms();
