#include "FrmPurchaseOrderDetails.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ColumnTotals.h"
#include "DeclaredEnabling.h"
#include "DlgPurchaseOrderItem.h"
#include "DMMain.h"
#include "DocumentTypes.h"
#include "FormActions.h"
#include "FieldBindings.h"
#include "FieldRules.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "GridLink.h"
#include "GridStrip.h"
#include "InventoryLineCascade.h"
#include "MessageService.h"
#include "NotificationsView.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "SubsystemHooks.h"
#include "TransmissionLog.h"
#include "Utf8.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

const QString kFormName = QStringLiteral("TPurchaseOrderDetailsFrm");
const QString &kOrderCreatedAction = TransmissionLog::kCreatePurchaseOrder;
const QString &kOrderCancelledAction = TransmissionLog::kCancelPurchaseOrder;

// Packages that take orders only as they are saved, never by Submit.
bool SubmitsOrders(int package) { return package != 1 && package != 4 && package != 5; }

struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

bool HasRows(const TDataSet *list) { return list && list->Active() && !list->IsEmpty(); }

} // namespace

TPurchaseOrderDetailsFrm::TPurchaseOrderDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = S("Purchase Order Details");
  WindowCaption = S("Purchase Order");
  FormPrimaryField = S("PurchaseOrderID");
  TableName = S("PurchaseOrder");
  CaptionField = S("PurchaseOrderID");
  ConnectionName = S("Purchase Order");
  RemembersLastID = true;
  DeclareActionNoun(S("PurchaseOrder"));
  PurchaseOrderConnection = FormConnection;

  declareData();
  CancelPOAction = DeclareAction({.Name = S("CancelPOAction"),
                                  .Text = S("Cancel Purchase Order"),
                                  .Run = [this] { CancelPOActionExecute(); },
                                  .ShownIn = ShownInMenu,
                                  .EnabledIn = InBrowse,
                                  .NeedsRecord = true});
  SubmitPurchaseOrderAction = DeclareAction({.Name = S("SubmitPurchaseOrderAction"),
                                             .Text = S("Submit Purchase Order"),
                                             .Run = [this] { SubmitPurchaseOrderActionExecute(); },
                                             .ShownIn = ShownInMenu,
                                             .EnabledIn = InBrowse,
                                             .NeedsRecord = true});
  SendToSupplierAction = DeclareAction({.Name = S("SendToSupplierAction"),
                                        .Text = S("Email To Supplier"),
                                        .Run = [this] { SendToSupplierActionExecute(); },
                                        .ShownIn = ShownInMenu,
                                        .EnabledIn = InBrowse,
                                        .NeedsRecord = true});
  AddPurchaseOrderItemAction = DeclareAction({.Name = S("AddPurchaseOrderItemAction"),
                                              .Text = S("Add Item"),
                                              .Run = [this] { RunItemDialog(true); },
                                              .ShownIn = ShownInMenu,
                                              .EnabledIn = InEditing,
                                              .NeedsRecord = true});
  DeletePurchaseOrderItemAction = DeclareAction({.Name = S("DeletePurchaseOrderItemAction"),
                                                 .Text = S("Delete Item"),
                                                 .Run = [this] { DeletePurchaseOrderItemActionExecute(); },
                                                 .EnabledIn = InEditing,
                                                 .NeedsRecord = true});
  ViewPurchaseOrderItemAction = DeclareAction({.Name = S("ViewPurchaseOrderItemAction"),
                                               .Text = S("..."),
                                               .Run = [this] { RunItemDialog(false); },
                                               .NeedsRecord = true});
  // Spelt as the name its users' rights are granted under.
  OpenDocumentDetailAciton =
      DeclareOpenDocumentAction(*this, Document, S("DocumentGrid"), S("OpenDocumentDetailAciton"));
  declareLineActions();
  Comments = new TCommentLink(this);
  CommentSP = Comments->CommentSP;
  buildHeader();
  buildPages();
  declareStateRights();
  declareInventoryRules();
  DeclareFieldChange({S("SupplierCompanyID")}, [this] { SupplierChanged(); }, InEditing);
  for (TADOStoredProc *list : {PurchaseOrderItemSP, PurchaseOrderServiceSP, PurchaseOrderLineSP, PurchaseOrderLabourSP}) {
    ChainEvent(list->AfterOpen, [this](TDataSet &) { showTabLayout(); });
    ChainEvent(list->AfterClose, [this](TDataSet &) { showTabLayout(); });
  }
  ChainEvent(PurchaseOrderLabourSP->AfterOpen, [this](TDataSet &) { showLabourTime(); });
  ChainEvent(PurchaseOrderLabourSP->AfterClose, [this](TDataSet &) { showLabourTime(); });

  FormCreate();
  if (CreationFailed())
    return;
  DetailsPageControl->setCurrentWidget(ServiceTS);
}

TPurchaseOrderDetailsFrm::~TPurchaseOrderDetailsFrm() = default;

// --- data -----------------------------------------------------------------------------

void TPurchaseOrderDetailsFrm::declareData() {
  PurchaseOrderDetailsSP = DeclareMainDataSet("PurchaseOrderDetailsSP", "PurchaseOrder_Details_ByPurchaseOrderID");
  PurchaseOrderServiceSP =
      DeclareRecordDataSet("PurchaseOrderServiceSP", "PurchaseOrderService_Details_ByPurchaseOrderID");
  PurchaseOrderLineSP =
      DeclareRecordDataSet("PurchaseOrderLineSP", "PurchaseOrder_StorePositionInventory_ByPurchaseOrderID");
  PurchaseOrderLabourSP = DeclareRecordDataSet("PurchaseOrderLabourSP", "PurchaseOrder_LabourDetails_ByPurchaseOrderID");
  PurchaseOrderItemSP = DeclareRecordDataSet("PurchaseOrderItemSP", "PurchaseOrder_Item_ByPurchaseOrderID");

  ListSupplierSP = DeclareLookup("ListSupplierSP", "Company_List_SupplierServiceProvider");
  ListSupplierSP->BeforeOpen = [this](TDataSet &) { SetInputs(*ListSupplierSP, {{S("InActive"), true}}); };
  ListEntitySP = DeclareLookup("ListEntitySP", "Company_List_Entity");
  LU_PurchaseOrderStatusSP = DeclareLookup("LU_PurchaseOrderStatusSP", "LU_PurchaseOrderStatus_All");
  // What the lines name by key: shown in the grids by name.
  LU_ServiceTypeSP = DeclareLookup("LU_ServiceTypeSP", "LU_ServiceType_All");
  LU_CostTypeSP = DeclareLookup("LU_CostTypeSP", "LU_CostType_All");
  LU_TaxCodeSP = DeclareLookup("LU_TaxCodeSP", "LU_TaxCode_All");
  LU_AccountSP = DeclareLookup("LU_AccountSP", "LU_Account_All");
  ListInventorySP = DeclareLookup("ListInventorySP", "Inventory_List_InventoryOnly");
  ListContactSP = DeclareLookup("ListContactSP", "Job_ListContact_All");
  JobLockedSP = NewStoredProc(this, "JobLockedSP", "PurchaseOrder_JobLocked_ByPurchaseOrderID", MainDM->ADOConnection);
  DeliveryAddressSP =
      NewStoredProc(this, "DeliveryAddressSP", "PurchaseOrder_GetDeliveryAddress", PurchaseOrderConnection);
}

void TPurchaseOrderDetailsFrm::buildHeader() {
  TFormFields f(*Fields, this);
  const auto companyLink = [](const QString &keyField) {
    return TLinkDecl{.Form = S("TCompanyDetailsFrm"),
                     .KeyField = keyField,
                     .Right = S("OpenCompanyDetailsAction"),
                     .EnabledWhen = TLinkEnabling::WithKey};
  };
  const TBoundField status = f.Lookup(S("PurchaseOrderStatusID"), S("Status"), LU_PurchaseOrderStatusSP,
                                      S("PurchaseOrderStatusID"), {S("PurchaseOrderStatus")}, S("StatusLuCmb"));
  const TBoundField finalised = f.Check(S("Paid"), S("Finalised"), S("FinalisedCB"));
  const TBoundField number = f.Text(S("PurchaseOrderNo"), S("PO No"), S("PurchaseOrderNoEdit"));
  const TBoundField job = f.Number(S("JobID"), S("Job"), S("JobIDEdit"))
                              .LinksTo(S("JobLbl"), {.Form = S("TJobDetailsFrm"),
                                                     .KeyField = S("JobID"),
                                                     .Right = S("OpenJobDetailsAction"),
                                                     .EnabledWhen = TLinkEnabling::WithKey});
  for (const TBoundField *readOnly : {&status, &finalised, &number, &job})
    readOnly->Binding->SetReadOnly(true);
  const TBoundField notes = f.Memo(S("Notes"), S("Notes"), S("NotesMemo"));
  const TBoundField address = f.Memo(S("DeliveryAddress"), S("Delivery Address"), S("DeliveryAddressMemo"));
  NotesMemo = notes.As<QPlainTextEdit>();
  DeliveryAddressMemo = address.As<QPlainTextEdit>();

  const TBoundField supplier = f.Lookup(S("SupplierCompanyID"), S("Supplier"), ListSupplierSP, S("CompanyID"),
                                        {S("CompanyName")}, S("SupplierLuCmb"))
                                  .LinksTo(S("SupplierLbl"), companyLink(S("SupplierCompanyID")));
  SupplierLuCmb = supplier.Editor;
  DetailPnl = FormBuilder::Form{number,
                   supplier,
                   br,
                   job,
                   f.Lookup(S("EntityCompanyID"), S("Entity"), ListEntitySP, S("CompanyID"), {S("CompanyName")},
                            S("EntityLuCmb"))
                       .LinksTo(S("EntityLbl"), companyLink(S("EntityCompanyID"))),
                   br,
                   f.Date(S("DateCreated"), S("Date Created"), S("DateCreatedEdit")),
                   status,
                   finalised,
                   br,
                   notes,
                   address}
                  .Page(S("DetailPnl"));
  QWidget *details = Column{DetailPnl, st}.Page(S("DetailsTS"));
  AddDetailsPage(details, S("Purchase Order"));
}

void TPurchaseOrderDetailsFrm::buildPages() {
  TPageParts parts = Parts();
  const auto serviceType = [this] {
    return TGridColumn{.FieldName = S("ServiceTypeID"),
                       .Width = 130,
                       .Caption = S("Service Type"),
                       .LookupList = LU_ServiceTypeSP,
                       .LookupKey = S("ServiceTypeID"),
                       .LookupText = S("ServiceTypeDesc")};
  };
  const auto costType = [this] {
    return TGridColumn{.FieldName = S("CostTypeID"),
                       .Width = 100,
                       .Caption = S("Type"),
                       .LookupList = LU_CostTypeSP,
                       .LookupKey = S("CostTypeID"),
                       .LookupText = S("CostTypeDesc")};
  };
  ServiceGrid = parts.Grid({.Name = S("ServiceGrid"),
                            .DataSet = PurchaseOrderServiceSP,
                            .Columns = {{S("CostDate"), 90, S("Date")},
                                        serviceType(),
                                        {S("Description"), 260, S("Description")},
                                        costType(),
                                        {S("Qty"), 60, S("Qty")},
                                        {S("NetCost"), 110, S("Cost (Ex Tax)")},
                                        {S("GrossCost"), 110, S("Cost (Inc Tax)")},
                                        {S("InvoiceNo"), 90, S("Invoice No")},
                                        {S("InvoiceNoDate"), 90, S("Invoice Date")},
                                        {S("JobID"), 70, S("Job")}},
                            .DoubleClick = ViewPurchaseOrderServiceAction,
                            .Menu = {OpenServiceJobAction, OpenServiceInvoiceAction}});
  ServiceFooter = new TGridStrip(ServiceGrid, this);
  ServiceFooter->setObjectName(S("ServiceFooter"));
  ServiceTotals = Session->DeclareTotals(ServiceGrid->model(), {{S("NetCost")}, {S("GrossCost")}});
  ServiceTotals->ShowIn(ServiceFooter);
  ServiceTS = Column{parts.ListButtons(AddPurchaseOrderService, RemovePurchaseOrderService, S("AddServiceBtn"),
                                       S("RemoveServiceBtn"), {ViewPurchaseOrderServiceAction}),
                     ServiceGrid, ServiceFooter}
                  .Page(S("ServiceTS"));
  AddDetailsPage(ServiceTS, S("Service && Materials"), PurchaseOrderServiceSP);

  InventoryGrid = parts.Grid({.Name = S("InventoryGrid"),
                              .DataSet = PurchaseOrderLineSP,
                              // The stock item the line orders, and the line's own notes
                              // beside it.
                              .Columns = {{.FieldName = S("InventoryID"),
                                           .Width = 260,
                                           .Caption = S("Item Description"),
                                           .LookupList = ListInventorySP,
                                           .LookupKey = S("InventoryID"),
                                           .LookupText = S("InventoryDesc")},
                                          {S("QtyOrdered"), 90, S("Qty Ordered")},
                                          {S("CostPerItem"), 110, S("Cost Per Item (Ex Tax)")},
                                          {.FieldName = S("TaxCodeID"),
                                           .Width = 90,
                                           .Caption = S("Tax Code"),
                                           .LookupList = LU_TaxCodeSP,
                                           .LookupKey = S("TaxCodeID"),
                                           .LookupText = S("Description")},
                                          {S("CostIncTax"), 110, S("Total Cost (Ex Tax)")},
                                          {S("Notes"), 200, S("Notes")},
                                          {.FieldName = S("AccountID"),
                                           .Width = 140,
                                           .Caption = S("Account"),
                                           .LookupList = LU_AccountSP,
                                           .LookupKey = S("AccountID"),
                                           .LookupText = S("AccCombined")},
                                          serviceType(),
                                          {S("InvoiceNo"), 90, S("Invoice No")},
                                          {S("InvoiceDate"), 90, S("Invoice Date")}},
                              .DoubleClick = ViewPurchaseOrderLineAction,
                              .Menu = {OpenInventoryAction}},
                             &InventoryLink);
  InventoryTS = Column{parts.ListButtons(AddPurchaseOrderLineAction, RemovePurchaseOrderLineAction,
                                         S("AddInventoryBtn"), S("RemoveInventoryBtn"), {ViewPurchaseOrderLineAction}),
                       InventoryGrid}
                    .Page(S("InventoryTS"));
  AddDetailsPage(InventoryTS, S("Inventory"), PurchaseOrderLineSP);

  LabourGrid = parts.Grid({.Name = S("LabourGrid"),
                           .DataSet = PurchaseOrderLabourSP,
                           .Columns = {{S("LabourDate"), 90, S("Date")},
                                       {S("Comment"), 220, S("Description")},
                                       {.FieldName = S("CompanyContactID"),
                                        .Width = 140,
                                        .Caption = S("Contact"),
                                        .LookupList = ListContactSP,
                                        .LookupKey = S("CompanyContactID"),
                                        .LookupText = S("FullName")},
                                       {S("Hours"), 60, S("Hours")},
                                       {S("Minutes"), 60, S("Minutes")},
                                       {S("CostRate"), 90, S("Cost Rate")},
                                       {S("CostExTax"), 110, S("Total Cost (Ex Tax)")},
                                       {S("ChargeRate"), 90, S("Charge Rate")},
                                       {S("ChargeExTax"), 110, S("Total Charge (Ex Tax)")},
                                       {S("InvoiceNo"), 90, S("Invoice No")},
                                       {S("InvoiceNoDate"), 90, S("Invoice Date")},
                                       {S("JobID"), 70, S("Job")}},
                           .DoubleClick = ViewLabourAction});
  LabourFooter = new TGridStrip(LabourGrid, this);
  LabourFooter->setObjectName(S("LabourFooter"));
  LabourTotals = Session->DeclareTotals(LabourGrid->model(), {{S("CostExTax")}, {S("ChargeExTax")}});
  LabourTotals->ShowIn(LabourFooter);
  LabourTS = Column{Row{parts.Button(ViewLabourAction), st}, LabourGrid, LabourFooter}.Page(S("LabourTS"));
  AddDetailsPage(LabourTS, S("Labour"), PurchaseOrderLabourSP);

  ItemGrid = parts.Grid({.Name = S("ItemGrid"),
                         .DataSet = PurchaseOrderItemSP,
                         .Columns = {{S("CostDate"), 90, S("Date")},
                                     serviceType(),
                                     {S("Description"), 260, S("Description")},
                                     costType(),
                                     {S("Qty"), 60, S("Qty")},
                                     {S("CostExTax"), 110, S("Cost (Ex Tax)")},
                                     {S("CostIncTax"), 110, S("Cost (Inc Tax)")}},
                         .DoubleClick = ViewPurchaseOrderItemAction});
  ItemTS = Column{parts.ListButtons(AddPurchaseOrderItemAction, DeletePurchaseOrderItemAction, S("AddItemBtn"),
                                    S("DeleteItemBtn"), {ViewPurchaseOrderItemAction}),
                  ItemGrid}
               .Page(S("ItemTS"));
  AddDetailsPage(ItemTS, S("Purchase Order Detail"), PurchaseOrderItemSP);

  NotificationsPage = DeclareNotificationsPage(
      this, {.Name = S("NotificationTS"),
             .ListProcedure = S("JobNotification_List_ByPurchaseOrderID"),
             .CountProcedure = S("JobNotification_Count_ByPurchaseOrderID"),
             .KeyParam = S("PurchaseOrderID"),
             .Send = [](const QVariant &notification) {
               Call(*MainDM->ADOConnection, S("JobNotification_Resend"), {{S("JobNotificationID"), notification}});
             }});
  Document = new TDocument(this, {.Kind = dtPurchaseOrder});
  DocumentTS = Document->Page();
  CommentTS = Comments->AddPage();
}

void TPurchaseOrderDetailsFrm::declareStateRights() {
  TStateRightsTable *rights = DeclareStateRights(S("PurchaseOrderStatusID"));
  const auto ordersOutsideJobs = [] {
    return MainDM->GetProgramSetting(S("POFromJobOnly")).trimmed().compare(S("false"), Qt::CaseInsensitive) == 0;
  };
  const auto standing = [this] {
    return PrimaryID > 0 && HasRecord() &&
           PurchaseOrderDetailsSP->FieldByName(u"PurchaseOrderStatusID").AsInteger() != CancelledStatus;
  };
  rights->Add({{.Target = CancelPOAction,
                .In = InBrowse,
                .Rights = {S("CancelPOAction")},
                .Also = [this, standing] { return standing() && !m_invoiced; }},
               {.Target = SubmitPurchaseOrderAction,
                .In = InBrowse,
                .Rights = {S("SubmitPurchaseOrderAction")},
                .Also = [this] {
                  return PrimaryID > 0 && HasRecord() && MainDM->HasAccountingPackage() &&
                         SubmitsOrders(MainDM->GetAccountingPackage()) && sentToPackage(kOrderCreatedAction);
                }},
               {.Target = SendToSupplierAction,
                .In = InBrowse,
                .Rights = {S("SendToSupplierAction")},
                .Also = [this] { return PrimaryID > 0 && HasRecord(); }},
               // Orders are raised from jobs only unless the options say otherwise;
               // a finalised order's supplier then stays the job's.
               {.Target = NewAction, .In = InBrowse, .Rights = {S("NewPurchaseOrderAction")}, .Also = ordersOutsideJobs},
               {.Target = SupplierLuCmb,
                .Also = [this, ordersOutsideJobs] {
                  return FormState == fsBrowse || ordersOutsideJobs() ||
                         !PurchaseOrderDetailsSP->FieldByName(u"Paid").AsBoolean();
                }},
               // What the package has received stays as it was sent.
               {.Target = DetailPnl, .In = InEditing, .Also = [this] { return !m_transmitted; }}});
  declareLineRights(*rights);
}

// --- the record -----------------------------------------------------------------------

void TPurchaseOrderDetailsFrm::SetPrimaryID(qint64 Value) {
  if (Value > 0)
    CommittedCall(S("PurchaseOrder_CalculateStatus"), {{S("PurchaseOrderID"), Value}});
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  m_invoiced = Value > 0 &&
               Call(*PurchaseOrderConnection, S("PurchaseOrder_LineInvoiced"), {{S("PurchaseOrderID"), Value}})
                   .Out<bool>(S("Invoiced"));
  if (TStateRightsTable *rights = Session->RightsTable())
    rights->Apply(FormState);
}

void TPurchaseOrderDetailsFrm::SetFormState(int State) {
  // Edit asks the send log once whether the package holds the order.
  m_transmitted = State == fsEdit && PrimaryID > 0 && MainDM->HasAccountingPackage() &&
                  MainDM->CheckWebServiceTransmission(FormCaption, kOrderCreatedAction, PrimaryID);
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  const bool open = (State == fsInsert || State == fsEdit) && !m_transmitted;
  NotesMemo->setReadOnly(!open);
  DeliveryAddressMemo->setReadOnly(!open);
  // The stock lines are typed in their grid while the order is open; once
  // the package holds the order they are whole rows that are only read.
  InventoryLink->SetEditable(open);
}

void TPurchaseOrderDetailsFrm::declareInventoryRules() {
  // What an invoice wrote stays the invoice's.
  ChainEvent(PurchaseOrderLineSP->AfterOpen, [](TDataSet &lines) {
    for (const char16_t *field : {u"InvoiceNo", u"InvoiceDate"})
      lines.FieldByName(field).ReadOnly = true;
  });
  InventoryRules = new TFieldRules(PurchaseOrderLineSP, this);
  const auto typed = [this] { return StateIn(InEditing, FormState) && !m_transmitted; };
  InventoryRules->Add(
      {{.Reads = {S("InventoryID")},
        .Run =
            [this, typed](const QString &) {
              const TField &item = PurchaseOrderLineSP->FieldByName(u"InventoryID");
              if (typed() && !item.IsNull() && ListInventorySP->Active() &&
                  ListInventorySP->Locate(S("InventoryID"), item.Value()))
                TakeStockItem(*PurchaseOrderLineSP, *ListInventorySP, false,
                              PurchaseOrderLineSP->FieldByName(u"CreditNote").AsBoolean());
            }},
       {.Reads = InventoryLinePriceFields(),
        .Writes = InventoryLineAmountFields(),
        .Run =
            [this, typed](const QString &changed) {
              if (typed())
                RecalculateInventoryRow(*PurchaseOrderLineSP, changed, false, LU_TaxCodeSP,
                                        MainDM->GetProgramSetting(S("RoundingType")));
            }}});
}

void TPurchaseOrderDetailsFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  DataSet.FieldByName(u"PurchaseOrderNo").SetValue(QString::number(PrimaryID));
  DataSet.FieldByName(u"PurchaseOrderStatusID").SetValue(1);
  DataSet.FieldByName(u"Paid").SetValue(false);
  if (DataSet.FieldByName(u"DateCreated").IsNull())
    DataSet.FieldByName(u"DateCreated").SetValue(QDate::currentDate());
  if (DataSet.FieldByName(u"CreatedBy").IsNull())
    DataSet.FieldByName(u"CreatedBy").SetValue(MainDM->UserID);
  DeliveryAddressSP->Close();
  DeliveryAddressSP->Open();
  if (!DeliveryAddressSP->IsEmpty())
    DataSet.FieldByName(u"DeliveryAddress").SetValue(DeliveryAddressSP->FieldByName(u"DeliveryAddress").Value());
  DeliveryAddressSP->Close();
  // The one entity there is; else, for a single-entity installation, the
  // options' own company.
  if (ListEntitySP->Active() && ListEntitySP->RecordCount() == 1) {
    ListEntitySP->First();
    DataSet.FieldByName(u"EntityCompanyID").SetValue(ListEntitySP->FieldByName(u"CompanyID").Value());
  } else if (!ProgramOptionIsOn(MainDM->GetProgramSetting(S("MultiEntity")))) {
    const QString company = MainDM->GetProgramSetting(S("CompanyID")).trimmed();
    if (!company.isEmpty())
      DataSet.FieldByName(u"EntityCompanyID").SetValue(company.toInt());
  }
}

bool TPurchaseOrderDetailsFrm::CheckEdit() {
  if (!TProjectTemplateMaintenanceFrm::CheckEdit())
    return false;
  OpenWith(*JobLockedSP, {{S("PurchaseOrderID"), PrimaryID}});
  if (JobLockedSP->IsEmpty()) {
    JobLockedSP->Close();
    return true;
  }
  QString text = S("Can not edit record, record is being edited by:");
  for (JobLockedSP->First(); !JobLockedSP->Eof(); JobLockedSP->Next())
    text += S("\r\nJob No : ") + JobLockedSP->FieldByName(u"JobID").AsString() + S("     User : ") +
            JobLockedSP->FieldByName(u"RecordLockedBy").AsString();
  JobLockedSP->Close();
  MessageDlg(text, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  return false;
}

bool TPurchaseOrderDetailsFrm::CheckRecord() {
  // An order of items needs nothing of lines.
  if (HasRows(PurchaseOrderItemSP))
    return true;
  QString errors;
  if (!HasRows(PurchaseOrderServiceSP) && !HasRows(PurchaseOrderLineSP) && !HasRows(PurchaseOrderLabourSP))
    errors += S("- Please enter at least one Service and Materials, Inventory or Labour\r\n");
  bool missing = false;
  bool other = false;
  const QVariant supplier = PurchaseOrderDetailsSP->FieldByName(u"SupplierCompanyID").Value();
  if (HasRows(PurchaseOrderServiceSP)) {
    const int field = PurchaseOrderServiceSP->FieldByName(u"SupplierCompanyID").Index();
    for (int row = 0; row < PurchaseOrderServiceSP->RecordCount(); ++row) {
      const QVariant lineSupplier = PurchaseOrderServiceSP->ValueAt(row, field);
      if (lineSupplier.isNull())
        missing = true;
      else if (supplier.isNull() || lineSupplier.toLongLong() != supplier.toLongLong())
        other = true;
    }
  }
  if (missing)
    errors += S("- All service supplier must be specified\r\n");
  if (other)
    errors += S("- One or more service supplier is invalid. Service supplier must be the same as this purchase "
                "order supplier\r\n");
  if (errors.isEmpty())
    return true;
  MessageDlg(S("Please fix the following error and try again;\r\n\r\n") + errors, TMsgDlgType::mtError,
             TMsgDlgBtn::mbOK, this);
  return false;
}

void TPurchaseOrderDetailsFrm::AfterCommit(qint64 key) {
  TProjectTemplateMaintenanceFrm::AfterCommit(key);
  // Only a stored order goes to the package: the save has committed.
  if (MainDM->HasAccountingPackage())
    SubsystemHooks::RunTransmission(this, FormCaption, CreatePurchaseOrderOperation, key);
}

// --- the form's own commands ------------------------------------------------------------

void TPurchaseOrderDetailsFrm::CancelPOActionExecute() {
  if (FormState != fsBrowse || PrimaryID <= 0)
    return;
  if (MessageDlg(S("Are you sure you want to cancel this purchase order, this will remove all service and "
                   "materials aswell?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  const qint64 key = PrimaryID;
  if (MainDM->HasAccountingPackage() && sentToPackage(kOrderCancelledAction)) {
    // The package takes the cancel first (its success sets the status);
    // the lines go only then.
    if (SubsystemHooks::RunTransmission(this, FormCaption, CancelPurchaseOrderOperation, key))
      Call(*PurchaseOrderConnection, S("PurchaseOrder_RemoveServiceLine"), {{S("PurchaseOrderID"), key}});
  } else {
    Call(*PurchaseOrderConnection, S("PurchaseOrder_Cancel"), {{S("PurchaseOrderID"), key}});
  }
  SetPrimaryID(key);
  SetFormState(fsBrowse);
}

void TPurchaseOrderDetailsFrm::RunItemDialog(bool newItem) {
  if (PrimaryID <= 0 || (newItem && FormState == fsBrowse) || (!newItem && !HasRows(PurchaseOrderItemSP)))
    return;
  // The dialog reads the order as it is typed.
  if (PurchaseOrderDetailsSP->State() != TDataSetState::dsBrowse)
    PurchaseOrderDetailsSP->Post();
  TPurchaseOrderItemDlg dialog(this);
  if (newItem) {
    dialog.NewItem(PurchaseOrderConnection, PrimaryID);
  } else {
    dialog.Enabling->SetState(FormState);
    dialog.OpenItem(PurchaseOrderConnection, PurchaseOrderItemSP->FieldByName(u"PurchaseOrderItemID").AsLargeInt(),
                    PrimaryID);
  }
  if (dialog.exec() != QDialog::Accepted)
    return;
  PurchaseOrderItemSP->Close();
  PurchaseOrderItemSP->Open();
  if (HasRows(PurchaseOrderItemSP))
    DetailsPageControl->setCurrentWidget(ItemTS);
}

void TPurchaseOrderDetailsFrm::DeletePurchaseOrderItemActionExecute() {
  if (FormState == fsBrowse || !HasRows(PurchaseOrderItemSP))
    return;
  if (MessageDlg(S("Are you sure you would like to remove the current item?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  // Inside the order's edit: its Cancel brings the item back.
  PurchaseOrderItemSP->Delete();
}

void TPurchaseOrderDetailsFrm::SubmitPurchaseOrderActionExecute() {
  if (FormState == fsBrowse && PrimaryID > 0)
    SubsystemHooks::RunTransmission(this, FormCaption, CreatePurchaseOrderOperation, PrimaryID);
}

void TPurchaseOrderDetailsFrm::SendToSupplierActionExecute() {
  if (FormState != fsBrowse || PrimaryID <= 0)
    return;
  bool queued = false;
  {
    const WaitCursor wait;
    // On the main connection: only what is committed is mailed.
    queued = RunGuarded(this, [this] {
      CommittedCall(S("PurchaseOrder_SendNotificationToSupplier"), {{S("PurchaseOrderID"), PrimaryID}});
    });
  }
  if (queued)
    MessageDlg(S("Purchase order notification to supplier sent successfully."), TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK, this);
}

bool TPurchaseOrderDetailsFrm::sentToPackage(const QString &action) const {
  return MainDM->CheckWebServiceStatus(FormCaption, action, PrimaryID);
}

// --- pages -------------------------------------------------------------------------

void TPurchaseOrderDetailsFrm::showTabLayout() {
  if (!DetailsPageControl || !ItemTS)
    return;
  const bool items = HasRows(PurchaseOrderItemSP);
  QWidget *front = DetailsPageControl->currentWidget();
  for (QWidget *page : {ServiceTS, InventoryTS, LabourTS})
    DetailsPageControl->setTabVisible(DetailsPageControl->indexOf(page), !items);
  DetailsPageControl->setTabVisible(DetailsPageControl->indexOf(ItemTS), items);
  // Hiding the page in front brings the next one shown forward, the change
  // history: the order's lines stay in front instead.
  const bool linesInFront = front == ServiceTS || front == InventoryTS || front == LabourTS || front == ItemTS;
  if (linesInFront && !DetailsPageControl->isTabVisible(DetailsPageControl->indexOf(front)))
    DetailsPageControl->setCurrentWidget(items ? ItemTS : ServiceTS);
}

std::pair<int, int> TPurchaseOrderDetailsFrm::LabourTime(const TDataSet &labour) {
  if (!labour.Active())
    return {0, 0};
  const int hours = labour.FieldByName(u"Hours").Index();
  const int minutes = labour.FieldByName(u"Minutes").Index();
  // Whole minutes: six lines of ten minutes are one hour, not 59 minutes.
  qint64 total = 0;
  for (int row = 0; row < labour.RecordCount(); ++row)
    total += labour.ValueAt(row, hours).toLongLong() * 60 + labour.ValueAt(row, minutes).toLongLong();
  return {int(total / 60), int(total % 60)};
}

void TPurchaseOrderDetailsFrm::showLabourTime() {
  if (!LabourFooter)
    return;
  const auto [hours, minutes] = LabourTime(*PurchaseOrderLabourSP);
  LabourFooter->SetText(2, QString::number(hours));
  LabourFooter->SetText(3, QString::number(minutes));
}

void RegisterPurchaseOrderForms() {
  RegisterFormClass(kFormName, [] { return new TPurchaseOrderDetailsFrm; });
}
