/*
 * Edits one item of a purchase order in a line dialog. The constructor declares the item's
 * dataset, the rules that react to its fields and the bound controls, but the item itself is
 * opened only by NewItem or OpenItem, on the connection they are given. Both read the order's job
 * first, because the account code shown is worked out from that job and the item's service type.
 * Costs are worked out by the server: a change to one of them sends the whole set and writes the
 * answer back into the item.
 */
#include "DlgPurchaseOrderItem.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "EditSession.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "LookupComboBox.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "Utf8.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace FormBuilder;

TPurchaseOrderItemDlg::TPurchaseOrderItemDlg(QWidget *parent) : TLineDialog(parent) {
  setObjectName(S("TPurchaseOrderItemDlg"));
  setWindowTitle(tr("Purchase Order Item"));
  // The lists are opened at once on the main connection, apart from the item's own connection,
  // which is not known until NewItem or OpenItem is called.
  const auto lookup = [this](const char *name, const char *procedure) {
    TADOStoredProc *list = NewStoredProc(this, name, procedure, MainDM->ADOConnection);
    list->Open();
    return list;
  };
  LU_CostTypeSP = lookup("LU_CostTypeSP", "LU_CostType_All");
  LU_ServiceTypeSP = lookup("LU_ServiceTypeSP", "LU_ServiceType_All");
  LU_AccountSP = lookup("LU_AccountSP", "LU_Account_All");
  LU_TaxCodeSP = lookup("LU_TaxCodeSP", "LU_TaxCode_All");

  // This only declares the dataset; it holds no row until OpenLine, which is why the methods run
  // by the rules test Active and IsEmpty first.
  ItemDetailSP = DeclareLine({.Procedure = S("PurchaseOrder_ItemDetail_ByPurchaseOrderItemID"),
                              .KeyParam = S("@PurchaseOrderItemID"),
                              .Table = S("PurchaseOrderItem"),
                              .Caption = tr("Purchase Order Item"),
                              .Name = S("ItemDetailSP")});
  // The quantity, cost per item and totals follow whichever is typed.
  Rules()->Add({.Reads = {S("Qty"), S("CostPerItem"), S("CostExTax"), S("CostIncTax"), S("CostTaxCodeID")},
                .Writes = {S("Qty"), S("CostPerItem"), S("CostExTax"), S("CostGST"), S("CostIncTax")},
                .Run = [this](const QString &changed) { RecalculateCost(changed); }});

  // Made here but left closed; openJobDetail opens it for the order at hand. The rule below writes
  // no field, it only renews the account code when the service type changes.
  JobDetailSP = NewStoredProc(this, "JobDetailSP", "PurchaseOrder_JobDetail_ByPurchaseOrderID", MainDM->ADOConnection);
  Rules()->Add({.Reads = {S("ServiceTypeID")}, .Run = [this](const QString &) { showAccountCode(); }});

  // The controls bind to ItemDetailSP, so the line has to be declared before this.
  TFormFields f(*Session->BindingsFor(ItemDetailSP), this);
  const TBoundField qty = f.Number(S("Qty"), S("Qty"), S("QtyEdit"));
  const TBoundField perItem = f.Money(S("CostPerItem"), S("Cost/Item (Ex Tax)"), S("CostPerItemEdit"));
  const TBoundField exTax = f.Money(S("CostExTax"), S("Total (Ex Tax)"), S("CostExTaxEdit"));
  const TBoundField incTax = f.Money(S("CostIncTax"), S("Total (Inc Tax)"), S("CostIncTaxEdit"));
  const TBoundField taxCode = f.Lookup(S("CostTaxCodeID"), S("Tax Code"), LU_TaxCodeSP, S("TaxCodeID"),
                                       {S("Description")}, S("TaxCodeLuCmb"));
  // Only visible tax codes for what is bought are offered.
  taxCode.As<TLookupComboBox>()->SetDropDownFilter(S("InActive = 0 and Expense = 1 and Visible = 1"));
  const TBoundField description = f.Memo(S("Description"), S("Description"), S("DescriptionMemo"));
  // Service types and accounts are searched in their pickers.
  const TBoundField serviceType =
      f.Lookup(S("ServiceTypeID"), S("Service Type"), LU_ServiceTypeSP, S("ServiceTypeID"), {S("ServiceTypeDesc")},
               S("ServiceTypeLuCmb"))
          .PickWith(S("PickServiceTypeBtn"), {.ClassName = S("TServiceTypeSelectDlg")});
  PickServiceTypeBtn = serviceType.Picker;
  AccountRow = TAccountCodeRow::Build(this, f.Lookup(S("AccountID"), S("Account"), LU_AccountSP, S("AccountID"),
                                                     {S("AccountDescription")}, S("AccountLuCmb"))
                                                .PickWith(S("PickAccountBtn"), {.ClassName = S("TAccountSelectDlg")}));
  // This bears on showAccountCode too: while the code panel is hidden, no code is worked out.
  AccountRow.ShowAsOptionSays();
  QtyEdit = qty.As<QLineEdit>();
  CostPerItemEdit = perItem.As<QLineEdit>();
  CostExTaxEdit = exTax.As<QLineEdit>();
  CostIncTaxEdit = incTax.As<QLineEdit>();
  DescriptionMemo = description.As<QPlainTextEdit>();
  // The date and the cost type are bound in place, as nothing else here refers to their controls.
  // CostGST has no control on the page, though RecalculateCost keeps it up to date.
  DetailPnl = FormBuilder::Form{f.Date(S("CostDate"), S("Date"), S("DatePicker")),
                                f.Lookup(S("CostTypeID"), S("Cost Type"), LU_CostTypeSP, S("CostTypeID"),
                                         {S("CostTypeDesc")}, S("CostTypeLuCmb")),
                                br,
                                description,
                                br,
                                serviceType,
                                AccountRow.Caption,
                                AccountRow.Row,
                                br,
                                qty,
                                perItem,
                                br,
                                exTax,
                                taxCode,
                                br,
                                incTax,
                                st}
                  .Page(S("DetailPnl"));
  Column{DetailPnl}.AttachTo(Body());
  resize(640, 420);
  // The panel is enabled as a whole, so a field added to it follows the editing state without a
  // declaration of its own.
  DeclareEnabling({{.Target = DetailPnl, .In = InEditing}});
}

void TPurchaseOrderItemDlg::openJobDetail(qint64 PurchaseOrderID) {
  OpenWith(*JobDetailSP, {{S("PurchaseOrderID"), PurchaseOrderID}});
}

// Runs after an item is opened and again whenever the service type changes. isHidden tells of the
// panel's own hiding, not of a dialog that is yet to be shown, so the code is ready before the
// dialog appears.
void TPurchaseOrderItemDlg::showAccountCode() {
  if (!AccountRow.CodePanel || AccountRow.CodePanel->isHidden() || !ItemDetailSP->Active() ||
      ItemDetailSP->IsEmpty())
    return;
  // An order without a job books by its service type alone.
  const auto job = [this](const char16_t *field) {
    // Without a job row the site, supplier and tenant are all passed as 0.
    return JobDetailSP->Active() && !JobDetailSP->IsEmpty() ? JobDetailSP->FieldByName(field).AsInteger() : 0;
  };
  AccountRow.CodePanel->setText(MainDM->CalculateAccountCode(ItemDetailSP->FieldByName(u"ServiceTypeID").AsInteger(),
                                                             job(u"SiteID"), job(u"SupplierCompanyID"),
                                                             job(u"CompanyTenantID")));
}

// The order of the steps matters: the job is read before the account code needs it, and the line
// is opened before a row can be appended to it.
void TPurchaseOrderItemDlg::NewItem(TADOConnection *Connection, qint64 PurchaseOrderID) {
  openJobDetail(PurchaseOrderID);
  // There is no stored item to open yet, so -1 goes in as the key and Append supplies the row.
  OpenLine(Connection, -1);
  ItemDetailSP->Append();
  // The key is fetched now, so the row carries its identity while it is still being edited.
  ItemDetailSP->FieldByName(u"PurchaseOrderItemID").SetValue(MainDM->GetNextID(S("PurchaseOrderItem")));
  ItemDetailSP->FieldByName(u"PurchaseOrderID").SetValue(PurchaseOrderID);
  ItemDetailSP->FieldByName(u"CostDate").SetValue(QDateTime::currentDateTime());
  ItemDetailSP->FieldByName(u"Qty").SetValue(1);
  showAccountCode();
}

// Takes the order's key beside the item's because the job is looked up by order; as in NewItem, it
// is read before the account code is shown.
void TPurchaseOrderItemDlg::OpenItem(TADOConnection *Connection, qint64 PurchaseOrderItemID, qint64 PurchaseOrderID) {
  openJobDetail(PurchaseOrderID);
  OpenLine(Connection, PurchaseOrderItemID);
  showAccountCode();
}

// ChangedField tells the server which value was typed, so that it can decide which of the others
// must follow. If the quantity is typed, for example, "Qty" is sent together with the present
// costs and tax code.
void TPurchaseOrderItemDlg::RecalculateCost(const QString &ChangedField) {
  if (!ItemDetailSP->Active() || ItemDetailSP->IsEmpty())
    return;
  TDataSet &item = *ItemDetailSP;
  // All the inputs are read for this one call before any field is written, so no result is worked
  // out from a half-updated row.
  const TProcCall cost = Session->Call(S("PurchaseOrderItem_Calculate"),
                                       {{S("Changed"), ChangedField},
                                        {S("Qty"), item.FieldByName(u"Qty").Value()},
                                        {S("CostPerItem"), item.FieldByName(u"CostPerItem").Value()},
                                        {S("CostExTax"), item.FieldByName(u"CostExTax").Value()},
                                        {S("CostIncTax"), item.FieldByName(u"CostIncTax").Value()},
                                        {S("CostTaxCodeID"), item.FieldByName(u"CostTaxCodeID").Value()}});
  // A row in browse is put into edit for the writes below; one just appended by NewItem, or
  // already being edited, keeps its state.
  if (item.State() == TDataSetState::dsBrowse)
    item.Edit();
  // The typed field is written back as well, so the row ends up holding the server's set of
  // figures as a whole, which may differ from what was entered. The tax amount is only received:
  // it is not among the values sent.
  item.FieldByName(u"Qty").SetValue(cost.Value(S("NewQty")));
  item.FieldByName(u"CostPerItem").SetValue(cost.Value(S("NewCostPerItem")));
  item.FieldByName(u"CostExTax").SetValue(cost.Value(S("NewCostExTax")));
  item.FieldByName(u"CostGST").SetValue(cost.Value(S("NewCostGST")));
  item.FieldByName(u"CostIncTax").SetValue(cost.Value(S("NewCostIncTax")));
}
