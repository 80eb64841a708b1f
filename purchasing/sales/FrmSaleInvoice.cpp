/*
 * Edits a sale invoice or credit note: its header, its lines, its payment details, and the notes,
 * documents, comments and notifications kept with it. The constructor declares everything to the
 * base form, which then loads records, switches states and runs the save through those
 * declarations. Status and type together decide which commands and fields are open, so most
 * behaviour is found in the state table and not in event code. Typing an amount sets off the line
 * rules, and saving checks the lines and the accounting period before the post and calls the
 * server's follow-up procedures after it.
 */
#include "FrmSaleInvoice.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ColumnDelegates.h"
#include "ColumnTotals.h"
#include "DMMain.h"
#include "DlgMemo.h"
#include "DocumentTypes.h"
#include "EditSession.h"
#include "FieldBindings.h"
#include "FieldLinks.h"
#include "FieldRules.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "DataSetModel.h"
#include "GridStrip.h"
#include "MessageService.h"
#include "NotificationsView.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "RowColours.h"
#include "SaleInvoiceAmountDelegate.h"
#include "SaleInvoiceLeaseTab.h"
#include "SaleInvoiceLine.h"
#include "StateRightsTable.h"
#include "TransmissionLog.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QDate>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>

#include <utility>

using namespace FormBuilder;

namespace {

// One name serves as the object name, as the name the form is registered under and as the target
// of the link on "Ref. No", which opens another form of this same class. All three have to agree.
const QString kFormName = QStringLiteral("TSaleInvoiceFrm");
// The three amounts of a line, as the grid shows them.
const char *const kAmountFields[] = {"TotalExcGST", "GSTAmount", "TotalIncGST"};

} // namespace

// The order of the calls is fixed by what each one uses. The data sets come first, since the
// links, fields and grids are tied to them. The actions come before the pages, which put them on
// buttons and menus. The pages come before the state table, which names the lease tab's action,
// the note editor and the amount paid. FormCreate runs after all the declarations, and a new
// declaration belongs above it.
TSaleInvoiceFrm::TSaleInvoiceFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = S("Sale Invoice Details");
  WindowCaption = S("Sale Invoices");
  FormPrimaryField = S("SaleInvoiceID");
  TableName = S("SaleInvoice");
  CaptionField = S("InvoiceNo");
  ConnectionName = S("Sale Invoice");
  DeletedRecordRefusal = S("Can not edit record. Record has being deleted.");
  LookupOpenRefusal = S("Local lookup table can not open");
  RemembersLastID = true;
  DefaultDetailsPanelHeight = 450;
  InvoiceConnection = FormConnection;

  declareData();
  declareActions();
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  Comments = new TCommentLink(this);
  buildHeader();
  buildPages();
  declareStateRights();
  declareSaveSteps();
  declareLineRules();
  FormCreate();
  // If creation failed, the form is left as it stands and no page is brought to the front.
  if (CreationFailed())
    return;
  DetailsPageControl->setCurrentWidget(InvoiceDetailTS);
}

TSaleInvoiceFrm::~TSaleInvoiceFrm() = default;

// --- data ----------------------------------------------------------------------------

void TSaleInvoiceFrm::declareData() {
  InvoiceDetailSP = DeclareMainDataSet("InvoiceDetailSP", "SaleInvoice_Details_BySaleInvoiceID");
  InvoiceItemSP = DeclareRecordDataSet("InvoiceItemSP", "SaleInvoice_Item_BySaleInvoiceID");
  CreditNoteItemSP = DeclareRecordDataSet("CreditNoteItemSP", "SaleInvoice_GetCreditNoteItem_BySaleInvoiceID");
  LineDetailSP = DeclareRecordDataSet("LineDetailSP", "SaleInvoice_LineDetails_BySaleInvoiceID");
  // Lines added or removed in the edit are described too, and a line that
  // came with a fixed charge takes no typing at once.
  ChainEvent(InvoiceItemSP->AfterOpen, [this](TDataSet &) {
    // The lines can open before their descriptions do while a record is being loaded. There is
    // nothing to refresh then, because the descriptions are read by the load itself.
    if (!LineDetailSP->Active())
      return;
    // The descriptions have to be read again before the rights are applied: whether the amounts
    // may be typed depends on LineIsFixedCharge, which looks the line up in this data set.
    LineDetailSP->Requery();
    // StateRights is still null until declareStateRights has run, hence the test.
    if (StateRights)
      StateRights->Apply(FormState);
  });
  CustomerSP = DeclareLookup("CustomerSP", "Company_CompanyTenants_All");
  LU_SaleInvoiceTypeSP = DeclareLookup("LU_SaleInvoiceTypeSP", "LU_SaleInvoiceType_All");
  LU_SaleInvoiceStatusSP = DeclareLookup("LU_SaleInvoiceStatusSP", "LU_SaleInvoiceStatus_All");
  LU_ServiceTypeSP = DeclareLookup("LU_ServiceTypeSP", "LU_ServiceType_All");
  // The customer's contacts; another customer's contact is no longer one.
  CompanyTenantContactSP = DeclareDependentList("CompanyTenantContactSP", "CompanyContact_List_ByCompanyTenantID",
                                                {.Source = InvoiceDetailSP,
                                                 .SourceField = S("CompanyTenantID"),
                                                 .Param = S("CompanyTenantID"),
                                                 .FollowsField = true,
                                                 .ClearOnChange = {S("CompanyTenantContactID")}});
}

// A line's amounts as rules of its fields: one amount typed gives the other
// two at the customer's rate, and a line made inactive charges nothing. What
// a rule writes sets off no rule; a line read or copied keeps its amounts.
void TSaleInvoiceFrm::declareLineRules() {
  LineRules = new TFieldRules(InvoiceItemSP, this);
  // Makes the handler for either direction. With false the amount before tax was typed, with true
  // the amount including tax; the handler receives the name of the typed field and reads its value
  // from the current line.
  const auto priced = [this](bool fromIncTax) {
    return [this, fromIncTax](const QString &typed) {
      // Amounts are worked out only while the user is inserting or editing, so a change to a line
      // in any other state leaves the amounts alone.
      if (!StateIn(InEditing, FormState))
        return;
      // At a tax rate of 10 per cent, typing 100.00 before tax gives 10.00 tax and 110.00 in
      // total, and typing 110.00 in total gives 10.00 tax and 100.00 before tax. How fractions of
      // a cent fall follows the RoundingType setting, which is read each time.
      const TSaleInvoiceLineAmounts amounts =
          SaleInvoiceLineAmounts(InvoiceItemSP->FieldByName(typed).AsCurrency(), TaxRate(), fromIncTax,
                                 RoundingFrom(MainDM->GetProgramSetting(S("RoundingType"))));
      // The tax is written in both directions, and then only the amount that was not typed. The
      // typed one is left exactly as the user entered it.
      InvoiceItemSP->FieldByName(u"GSTAmount").SetAsCurrency(amounts.GSTAmount);
      InvoiceItemSP->FieldByName(fromIncTax ? u"TotalExcGST" : u"TotalIncGST")
          .SetAsCurrency(fromIncTax ? amounts.TotalExcGST : amounts.TotalIncGST);
    };
  };
  LineRules->Add({
      {.Reads = {S("TotalExcGST")}, .Writes = {S("GSTAmount"), S("TotalIncGST")}, .Run = priced(false)},
      {.Reads = {S("TotalIncGST")}, .Writes = {S("GSTAmount"), S("TotalExcGST")}, .Run = priced(true)},
      {.Reads = {S("InActive")},
       .Writes = {S("TotalExcGST"), S("GSTAmount"), S("TotalIncGST")},
       .Run =
           [this](const QString &) {
             // Only ticking does anything. Unticking a line does not bring its amounts back; they
             // stay at zero until one is typed again.
             if (!StateIn(InEditing, FormState) || !InvoiceItemSP->FieldByName(u"InActive").AsBoolean())
               return;
             // Also the amounts of a fixed charge, which take no typing.
             for (const char *field : kAmountFields) {
               TField &amount = InvoiceItemSP->FieldByName(S(field));
               // Read-only is lifted for this one write and put back by the guard when the loop's
               // turn ends, also if the write throws. Without that, a failed write would leave a
               // fixed charge open to typing.
               const bool readOnly = std::exchange(amount.ReadOnly, false);
               const auto keep = qScopeGuard([&amount, readOnly] { amount.ReadOnly = readOnly; });
               amount.SetAsCurrency(TMoney());
             }
           }},
  });
}

// Gives 0 when no record is loaded, so callers such as the amount delegate and the totals' format
// can ask at any time.
int TSaleInvoiceFrm::InvoiceType() const {
  return HasRecord() ? InvoiceDetailSP->FieldByName(u"SaleInvoiceTypeID").AsInteger() : 0;
}

// Works like InvoiceType, with 0 for no record.
int TSaleInvoiceFrm::InvoiceStatus() const {
  return HasRecord() ? InvoiceDetailSP->FieldByName(u"SaleInvoiceStatusID").AsInteger() : 0;
}

// The rate comes from the customer list, by the customer now on the invoice, so it follows a
// change of customer at once. Without a record, an open list, a matching customer or a rate that
// can be read as a number it is zero, and a line typed then gets no tax: 100.00 before tax stays
// 100.00 in total.
TMoney TSaleInvoiceFrm::TaxRate() const {
  if (!HasRecord() || !CustomerSP->Active())
    return {};
  const QVariant rate = CustomerSP->Lookup(S("CompanyTenantID"),
                                           {InvoiceDetailSP->FieldByName(u"CompanyTenantID").Value()}, S("TaxRate"));
  return rate.isNull() ? TMoney() : TMoney::Parse(rate.toString()).value_or(TMoney());
}

// Looks the current line up by its key in the line descriptions. A line that is not described
// there gives a null value, which counts as not fixed, so its amounts can be typed.
bool TSaleInvoiceFrm::LineIsFixedCharge() const {
  if (!InvoiceItemSP->Active() || InvoiceItemSP->IsEmpty() || !LineDetailSP->Active())
    return false;
  return LineDetailSP
      ->Lookup(S("SaleInvoiceItemID"), {InvoiceItemSP->FieldByName(u"SaleInvoiceItemID").Value()}, S("IsFixedCharge"))
      .toBool();
}

// The invoice's key as a procedure parameter, for the server calls of the state table and the
// save.
QVariant TSaleInvoiceFrm::key() const { return QVariant(PrimaryID); }

// --- commands --------------------------------------------------------------------------

void TSaleInvoiceFrm::declareActions() {
  // Shorthand for a command that runs a member function and needs a record loaded. Shown in the
  // menu unless told otherwise; the line commands are passed ShownNowhere and the grid's name as
  // their category, and reach the user through the buttons that buildPages puts beside the lines.
  const auto command = [this](const char *name, const char *text, void (TSaleInvoiceFrm::*run)(),
                              quint8 shown = ShownInMenu, const char *category = nullptr) {
    return DeclareAction({.Name = S(name),
                          .Text = S(text),
                          .Run = [this, run] { (this->*run)(); },
                          .ShownIn = shown,
                          .Category = category ? S(category) : QString(),
                          .NeedsRecord = true});
  };
  ApproveInvoiceAction = command("ApproveInvoiceAction", "Approve Invoice", &TSaleInvoiceFrm::ApproveInvoiceActionExecute);
  DeleteInvoiceAction = command("DeleteInvoiceAction", "Delete Invoice", &TSaleInvoiceFrm::DeleteInvoiceActionExecute);
  UndeleteInvoiceAction =
      command("UndeleteInvoiceAction", "Undelete Invoice", &TSaleInvoiceFrm::UndeleteInvoiceActionExecute);
  RegenerateSaleInvoiceAction = command("RegenerateSaleInvoiceAction", "Regenerate Invoice",
                                        &TSaleInvoiceFrm::RegenerateSaleInvoiceActionExecute);
  ReturnInvoiceAction = command("ReturnInvoiceAction", "Return Invoice", &TSaleInvoiceFrm::ReturnInvoiceActionExecute);
  CreateCreditNoteAction =
      command("CreateCreditNoteAction", "Create Credit Note", &TSaleInvoiceFrm::CreateCreditNoteActionExecute);
  ChangeCustomerAction =
      command("ChangeCustomerAction", "Change Customer", &TSaleInvoiceFrm::ChangeCustomerActionExecute);
  // The monthly run needs no invoice loaded.
  CreateInvoiceAction = DeclareAction({.Name = S("CreateInvoiceAction"),
                                       .Text = S("Create Invoice"),
                                       .Run = [this] { CreateInvoiceActionExecute(); },
                                       .ShownIn = ShownInMenu});
  OpenSaleTransactionAction = command("OpenSaleTransactionAction", "Transaction Details",
                                      &TSaleInvoiceFrm::OpenSaleTransactionActionExecute);
  NewInvoiceItemAction = command("NewInvoiceItemAction", "Add Invoice Item",
                                 &TSaleInvoiceFrm::NewInvoiceItemActionExecute, ShownNowhere, "InvoiceItemGrid");
  AttachInvoiceItemAction = command("AttachInvoiceItemAction", "Attach Invoice Item",
                                    &TSaleInvoiceFrm::AttachInvoiceItemActionExecute, ShownNowhere, "InvoiceItemGrid");
  DeleteInvoiceItemAction =
      command("DeleteInvoiceItemAction", "Delete Invoice Item (Regenerate)",
              &TSaleInvoiceFrm::DeleteInvoiceItemActionExecute, ShownNowhere, "InvoiceItemGrid");
  DeleteInvoiceItemPermanentlyAction =
      command("DeleteInvoiceItemPermanentlyAction", "Delete Invoice Item (Permanently)",
              &TSaleInvoiceFrm::DeleteInvoiceItemPermanentlyActionExecute, ShownNowhere, "InvoiceItemGrid");
  DetachInvoiceItemAction = command("DetachInvoiceItemAction", "Detach Invoice Item",
                                    &TSaleInvoiceFrm::DetachInvoiceItemActionExecute, ShownNowhere, "InvoiceItemGrid");
  // The two link commands open another form on the key held by the current line, JobID here and
  // LeaseID below. Each names the right that governs it, and for jobs that right is not called the
  // same as the action.
  OpenJobAction = DeclareLinkAction({.Name = S("OpenJobAction"), .Text = S("Open Job"), .Category = S("InvoiceItemGrid")},
                                    {.Form = S("TJobDetailsFrm"),
                                     .KeyField = S("JobID"),
                                     .Right = S("OpenJobDetailsAction"),
                                     .Source = InvoiceItemSP});
  OpenLeaseAction =
      DeclareLinkAction({.Name = S("OpenLeaseAction"), .Text = S("Open Lease"), .Category = S("InvoiceItemGrid")},
                        {.Form = S("TLeaseFrm"), .KeyField = S("LeaseID"), .Right = S("OpenLeaseAction"),
                         .Source = InvoiceItemSP});
}

// --- layout ----------------------------------------------------------------------------

void TSaleInvoiceFrm::buildHeader() {
  TFormFields f(*Fields, this);
  const auto customer =
      f.Lookup(S("CompanyTenantID"), S("Customer"), CustomerSP, S("CompanyTenantID"), {S("CompanyTenant")},
               S("CustomerLuCmb"))
          .LinksTo(S("CustomerLbl"), {.Form = S("TCompanyDetailsFrm"),
                                      .KeyField = S("CompanyID"),
                                      .Right = S("OpenCompanyDetailsAction"),
                                      .Part = S("Tenant"),
                                      .PartKeyField = S("CompanyTenantID")})
          .WhenChosen(
              [this](const QVariant &tenant) {
                // The customer's billing address and contact come with it.
                InvoiceDetailSP->FieldByName(u"CompanyTenantAddressID")
                    .SetValue(CustomerSP->Lookup(S("CompanyTenantID"), {tenant}, S("TenantBillingAddressID")));
                // Each value is looked up by the customer handed to the handler, so none of them
                // depends on the order in which the fields are written.
                InvoiceDetailSP->FieldByName(u"CompanyTenantContactID")
                    .SetValue(CustomerSP->Lookup(S("CompanyTenantID"), {tenant}, S("CompanyTenantContactID")));
                InvoiceDetailSP->FieldByName(u"CompanyID")
                    .SetValue(CustomerSP->Lookup(S("CompanyTenantID"), {tenant}, S("CompanyID")));
                // Inside the edit: the server's line commands see the customer.
                InvoiceDetailSP->Post();
              },
              InEditing);
  // The typed controls are kept as members because other methods of the form need them beyond the
  // field binding.
  CustomerLuCmb = customer.As<TLookupComboBox>();
  // Date, number and customer share a panel of their own so that the state table can lock the
  // three together, while the rest of the header stays open.
  InvoiceKeyPnl = Header{f.Date(S("InvoiceDate"), S("Date"), S("InvoiceDateEdit")),
                         f.Text(S("InvoiceNo"), S("Invoice No."), S("InvoiceNoEdit")), customer, st}
                      .Page(S("InvoiceKeyPnl"));
  // Paid amounts are the accounting package's where there is one.
  const TBoundField paid = f.Money(S("PaidAmount"), S("Amount Paid"), S("PaidAmountEdit"));
  PaidAmountEdit = paid.Editor;
  // Computed and not bound to a field: the invoice stores no rate that this form reads, so the
  // label shows the same figure the line rules work with.
  TaxRateLbl = f.Computed(S("TaxRateLbl"), [this](const TDataSet &) { return TaxRate().ToString(); });
  const auto contact = f.Lookup(S("CompanyTenantContactID"), S("Contact"), CompanyTenantContactSP,
                                S("CompanyContactID"), {S("FullName")}, S("ContactLuCmb"));
  ContactLuCmb = contact.As<TLookupComboBox>();
  QWidget *other =
      Header{f.Lookup(S("SaleInvoiceTypeID"), S("Invoice Type"), LU_SaleInvoiceTypeSP, S("SaleInvoiceTypeID"),
                      {S("SaleInvoiceTypeDesc")}, S("InvoiceTypeLuCmb"))
                 .Disabled(),
             // A note opens the invoice it corrects.
             f.Text(S("Reference"), S("Ref. No"), S("ReferenceEdit"))
                 .LinksTo(S("ReferenceLbl"),
                          {.Form = kFormName, .KeyField = S("ParentID"), .Right = S("OpenSaleInvoiceAction")}),
             paid, f.Date(S("PaidDate"), S("Date Paid"), S("PaidDateEdit")),
             f.Date(S("PostedDate"), S("Posted"), S("PostedDateEdit")),
             f.Date(S("DueDate"), S("Due Date"), S("DueDateEdit")), S("Tax Rate"), TaxRateLbl, contact, st}
          .Page(S("InvoiceOtherPnl"));
  InvoiceHeaderPnl = Column{InvoiceKeyPnl, other}.Page(S("InvoiceHeaderPnl"), TemplateDetailsPanel);
  // This opens the whole header in an edit, and the state table narrows it from there. Since Qt
  // disables a child along with its parent, the key panel can be typed in only when both agree.
  StateRules->Enable(InvoiceHeaderPnl, InEditing);
  // Position 0 puts the header above whatever the details panel already holds.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, InvoiceHeaderPnl);
}

void TSaleInvoiceFrm::buildPages() {
  TPageParts parts = Parts();
  TGridLink *link = nullptr;
  // Site and Issued To Company are both looked up by the line's key in LineDetailSP, as the line
  // itself does not carry those texts. That is why SaleInvoiceItemID appears as the field of two
  // columns, and why it must not be typed into.
  InvoiceItemGrid = parts.Grid({.Name = S("InvoiceItemGrid"),
                                .DataSet = InvoiceItemSP,
                                .Columns = {{S("Description"), 220, S("Description")},
                                            {S("StartDate"), 90, S("Start Date")},
                                            {S("EndDate"), 90, S("End Date")},
                                            {.FieldName = S("ServiceTypeID"),
                                             .Width = 110,
                                             .Caption = S("Service Type"),
                                             .LookupList = LU_ServiceTypeSP,
                                             .LookupKey = S("ServiceTypeID"),
                                             .LookupText = S("ServiceTypeDesc")},
                                            {S("LabourHours"), 50, S("Hours")},
                                            {S("TotalExcGST"), 100, S("Total (Ex GST)")},
                                            {S("GSTAmount"), 80, S("Tax Amount")},
                                            {S("TotalIncGST"), 100, S("Total (Inc GST)")},
                                            {S("InActive"), 60, S("Inactive")},
                                            {.FieldName = S("SaleInvoiceItemID"),
                                             .Width = 140,
                                             .Caption = S("Site"),
                                             .LookupList = LineDetailSP,
                                             .LookupKey = S("SaleInvoiceItemID"),
                                             .LookupText = S("SiteName")},
                                            {.FieldName = S("SaleInvoiceItemID"),
                                             .Width = 160,
                                             .Caption = S("Issued To Company"),
                                             .LookupList = LineDetailSP,
                                             .LookupKey = S("SaleInvoiceItemID"),
                                             .LookupText = S("IssuedToCompany")}},
                                .EditableIn = InEditing,
                                .Menu = {OpenJobAction, OpenLeaseAction}},
                               &link);
  InvoiceItemGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A credit note's amounts are typed and shown without their sign.
  auto *amounts = new TSaleInvoiceAmountDelegate([this] { return InvoiceType(); }, InvoiceItemGrid);
  QStringList amountFields;
  for (const char *field : kAmountFields)
    amountFields << S(field);
  // One delegate serves the three amount columns. It is given a function for the type and not a
  // value, so the same grid shows an invoice and then a credit note correctly without being
  // rebuilt.
  PlaceColumnDelegate(InvoiceItemGrid, amounts, amountFields);
  // An inactive line is painted grey, the others white, in black text and
  // bold where selected.
  const auto lineBackground = [this](int row) {
    // FindField gives null where the field is absent, so painting before the lines have been read
    // falls back to white and raises nothing.
    const TField *inactive = InvoiceItemSP->FindField(u"InActive");
    return inactive && InvoiceItemSP->ValueAt(row, inactive->Index()).toBool() ? QColor(Qt::gray)
                                                                               : QColor(Qt::white);
  };
  new TRowColours(InvoiceItemGrid, [lineBackground](int row, int) {
    return TCellColours{.Text = QColor(Qt::black), .Background = lineBackground(row)};
  });
  // The amount cells are painted by their own delegate, which needs the row's background too, or
  // they would stand out on a grey line. It gets a view index, so the row is first translated to
  // the data set's row, and -1, meaning no such row, yields an invalid colour and no background.
  amounts->SetRowBackground([lineBackground](const QModelIndex &index) {
    const auto *model = qobject_cast<const TDataSetModel *>(index.model());
    const int row = model ? model->DataSetRowOf(index.row()) : -1;
    return row < 0 ? QColor() : lineBackground(row);
  });
  InvoiceItemFooter = new TGridStrip(InvoiceItemGrid, this);
  InvoiceItemFooter->setObjectName(S("InvoiceItemFooter"));
  // Declared on the edit session and shown in the strip below the grid, one total for each amount
  // column.
  InvoiceItemTotals = Session->DeclareTotals(InvoiceItemGrid->model(),
                                             {{S("TotalExcGST")}, {S("GSTAmount")}, {S("TotalIncGST")}});
  // The totals go through the invoice type like the cells above them, so that a credit note's
  // footer carries no sign where its lines carry none. The type is asked at each formatting.
  InvoiceItemTotals->SetFormat([this](const QVariant &total) {
    return SaleInvoiceShownAmount(total.value<TMoney>(), InvoiceType(), QLocale());
  });
  InvoiceItemTotals->ShowIn(InvoiceItemFooter);
  QWidget *lineButtons = Column{parts.Button(NewInvoiceItemAction, S("NewInvoiceItemBtn")),
                                parts.Button(AttachInvoiceItemAction, S("AttachInvoiceItemBtn")),
                                parts.Button(DeleteInvoiceItemAction, S("DeleteInvoiceItemBtn")),
                                parts.Button(DeleteInvoiceItemPermanentlyAction, S("DeleteInvoiceItemPermanentlyBtn")),
                                parts.Button(DetachInvoiceItemAction, S("DetachInvoiceItemBtn")),
                                ItemDescriptionBtn = parts.Button(S("ItemDescriptionBtn"), S("Description..."),
                                                                  [this] { ItemDescription(); }),
                                st}
                             .Page(S("InvoiceItemBtnPnl"));
  // What credit notes have given back of this invoice, under its lines.
  CreditNoteItemGrid = parts.Grid({.Name = S("CreditNoteItemGrid"),
                                   .DataSet = CreditNoteItemSP,
                                   .Columns = {{S("Description"), 220, S("Description")},
                                               {S("ServiceTypeDesc"), 110, S("Service Type")},
                                               {S("InvoiceDate"), 90, S("Credit Date")},
                                               {S("LabourHours"), 50, S("Hours")},
                                               {S("TotalExcGST"), 100, S("Total (Ex GST)")},
                                               {S("GSTAmount"), 80, S("Tax Amount")},
                                               {S("TotalIncGST"), 100, S("Total (Inc GST)")}}});
  // The invoice's own lines take the room; its credits are few.
  CreditNoteItemGrid->setMaximumHeight(120);
  auto *creditFooter = new TGridStrip(CreditNoteItemGrid, this);
  creditFooter->setObjectName(S("CreditNoteItemFooter"));
  // The credits are totalled apart from the invoice's own lines; neither sum enters the other.
  CreditNoteItemTotals = Session->DeclareTotals(CreditNoteItemGrid->model(),
                                                {{S("TotalExcGST")}, {S("GSTAmount")}, {S("TotalIncGST")}});
  CreditNoteItemTotals->ShowIn(creditFooter);
  InvoiceDetailTS = Row{lineButtons, Column{InvoiceItemGrid, InvoiceItemFooter, CreditNoteItemGrid, creditFooter}}
                        .Page(S("InvoiceDetailTS"));
  AddDetailsPage(InvoiceDetailTS, S("Invoice Detail"));

  TFormFields f(*Fields, this);
  const TBoundField note = f.Memo(S("Note"), QString(), S("NoteMemo"));
  NoteMemo = note.Editor;
  NoteTS = Column{note}.Page(S("NoteTS"));
  AddDetailsPage(NoteTS, S("Note"));
  LeaseTab = new TSaleInvoiceLeaseTab(this);

  // The notifications of the jobs the invoice bills.
  NotificationsPage = DeclareNotificationsPage(
      this, {.Name = S("NotificationsTS"),
             .ListProcedure = S("JobNotification_List_BySaleInvoiceID"),
             .CountProcedure = S("JobNotification_Count_BySaleInvoiceID"),
             .KeyParam = S("SaleInvoiceID"),
             .Send =
                 [](const QVariant &notification) {
                   // Sent on the main connection and not on the form's, so a resend does not wait
                   // for the invoice to be saved and is not taken back when the edit is cancelled.
                   Call(*MainDM->ADOConnection, S("JobNotification_Resend"), {{S("JobNotificationID"), notification}});
                 },
             // The queue is the jobs': sent again by those who may send a job's.
             .SendRightOf = S("TJobDetailsFrm")});

  // Made before the comments page is added, which puts the documents ahead of the comments among
  // the pages.
  Document = new TDocument(this, {.Kind = dtSaleInvoice});
  DocumentTS = Document->Page();
  CommentTS = Comments->AddPage();

  // The status is shown as its description, looked up from the status list. A status not found
  // there gives an empty text.
  xInvoiceStatus = f.Computed(S("xInvoiceStatus"), [this](const TDataSet &invoice) {
    return LU_SaleInvoiceStatusSP->Lookup(S("SaleInvoiceStatusID"), {invoice.FieldByName(u"SaleInvoiceStatusID").Value()},
                                          S("SaleInvoiceStatusDesc"))
        .toString();
  });
  AddToStatusPanel(xInvoiceStatus, InAnyState);
}

// --- states and rights -----------------------------------------------------------------

void TSaleInvoiceFrm::declareStateRights() {
  // The first field is matched by a rule's StateValues, the second by its StateValues2. Status
  // decides most rules; the type is asked only where a command suits some kinds of invoice, such
  // as a credit note, which can be created only from an ordinary invoice.
  StateRights = DeclareStateRights(S("SaleInvoiceStatusID"), S("SaleInvoiceTypeID"));
  // An invoice that has been saved has a key of at least 1.
  const auto saved = [this] { return PrimaryID >= 1; };
  const auto returnable = [this] {
    const int status = InvoiceStatus();
    // The status is tested first, so the transmission check is made only for an invoice that could
    // be returned. A true answer from it keeps the command shut.
    return PrimaryID >= 1 && status != sisNew && status != sisReturned && status != sisDeleted &&
           !MainDM->CheckWebServiceTransmission(FormCaption, TransmissionLog::kReturnSalesInvoice, PrimaryID);
  };
  // Unlike a return, a credit note is not ruled out by the status New; only returned and deleted
  // invoices are.
  const auto creditable = [this] {
    const int status = InvoiceStatus();
    return PrimaryID >= 1 && status != sisReturned && status != sisDeleted;
  };
  const QVariantList isNew{sisNew};
  const QStringList lineFields{S("Description"), S("StartDate"), S("EndDate"),
                               S("LabourHours"), S("InActive"),  S("ServiceTypeID")};
  // The amounts are listed apart from the other line fields because they have one condition more,
  // amountsTyped.
  const QStringList amountFields{S("TotalExcGST"), S("GSTAmount"), S("TotalIncGST")};
  // An invoice's line billing a fixed charge bills that charge as it is.
  const auto amountsTyped = [this] { return InvoiceType() != sitInvoice || !LineIsFixedCharge(); };
  // Within a rule all the conditions given must hold, while several rules for one target are
  // alternatives. The key panel, for example, opens on any insert, but in an edit only while the
  // status is New. For a fixed charge on a new ordinary invoice, the description and dates can be
  // typed and the three amounts cannot; on a credit note the same line takes amounts too.
  StateRights->Add({
      {.Target = ApproveInvoiceAction, .In = InBrowse, .StateValues = isNew, .Rights = {S("ApproveInvoiceAction")},
       .Also = saved},
      {.Target = DeleteInvoiceAction, .In = InBrowse, .StateValues = isNew, .Rights = {S("DeleteInvoiceAction")},
       .Also = saved},
      {.Target = UndeleteInvoiceAction, .In = InBrowse, .StateValues = {sisDeleted},
       .Rights = {S("UndeleteInvoiceAction")}, .Also = saved},
      // Governed by a right of its own name, not the action's.
      {.Target = RegenerateSaleInvoiceAction, .In = InBrowse, .StateValues = isNew,
       .Rights = {S("RegenerateInvoiceAction")}, .Also = saved},
      {.Target = ReturnInvoiceAction, .In = InBrowse, .Rights = {S("ReturnInvoiceAction")}, .Also = returnable},
      {.Target = CreateCreditNoteAction, .In = InBrowse, .StateValues2 = {sitInvoice},
       .Rights = {S("CreateCreditNoteAction")}, .Also = creditable},
      {.Target = ChangeCustomerAction, .In = InBrowse, .Rights = {S("ChangeCustomerAction")}, .Also = saved},
      {.Target = CreateInvoiceAction, .In = InBrowse, .Rights = {S("CreateInvoiceAction")}},
      {.Target = OpenSaleTransactionAction, .In = InBrowse, .Rights = {S("OpenSaleTransactionAction")},
       .Also = [saved] { return saved() && MainDM->HasAccountingPackage(); }},
      {.Target = LeaseTab->AttachToLeaseAction, .In = InBrowse, .Rights = {S("AttachToLeaseAction")}, .Also = saved},

      {.Target = PaidAmountEdit, .In = InEditing, .Also = [] { return !MainDM->HasAccountingPackage(); }},
      // Number, date and customer are fixed once the invoice is no longer new.
      {.Target = InvoiceKeyPnl, .In = InInsert},
      {.Target = InvoiceKeyPnl, .In = InEdit, .StateValues = isNew},
      {.Target = NewInvoiceItemAction, .In = InInsert},
      // An invoice to one of the organisation's own entities takes only the
      // lines billed to it.
      {.Target = NewInvoiceItemAction, .In = InEdit, .StateValues = isNew,
       .Also = [this] {
         // Asked through the form's session, so the server sees the invoice as it stands in this
         // edit, including a customer just chosen, which the header posts for that purpose.
         return !Session->Call(S("SaleInvoice_CheckEntityInvoice"), {{S("SaleInvoiceID"), key()}})
                     .Value(S("IsEntityToEntityInvoice"))
                     .toBool();
       }},
      {.Target = AttachInvoiceItemAction, .In = InInsert},
      {.Target = AttachInvoiceItemAction, .In = InEdit, .StateValues = isNew},
      {.Target = DeleteInvoiceItemAction, .In = InInsert},
      {.Target = DeleteInvoiceItemAction, .In = InEdit, .StateValues = isNew},
      {.Target = DeleteInvoiceItemPermanentlyAction, .In = InInsert},
      {.Target = DeleteInvoiceItemPermanentlyAction, .In = InEdit, .StateValues = isNew},
      // Lines go to no invoice only from one not sent anywhere yet.
      {.Target = DetachInvoiceItemAction, .In = InInsert, .StateValues2 = {sitInvoice, sitDebitNote}},
      {.Target = DetachInvoiceItemAction, .In = InEdit, .StateValues = isNew,
       .StateValues2 = {sitInvoice, sitDebitNote}},
      // The lines are typed while the invoice is new; the note in any edit.
      {.Target = InvoiceItemSP, .In = InInsert, .Follows = InvoiceItemSP, .Typing = true, .Fields = lineFields},
      {.Target = InvoiceItemSP, .In = InEdit, .StateValues = isNew, .Follows = InvoiceItemSP, .Typing = true,
       .Fields = lineFields},
      {.Target = InvoiceItemSP, .In = InInsert, .Follows = InvoiceItemSP, .Also = amountsTyped, .Typing = true,
       .Fields = amountFields},
      {.Target = InvoiceItemSP, .In = InEdit, .StateValues = isNew, .Follows = InvoiceItemSP, .Also = amountsTyped,
       .Typing = true, .Fields = amountFields},
      // The line's key is never typed: the line's site and issuing company
      // are shown by it.
      {.Target = InvoiceItemSP, .In = InNoState, .Typing = true, .Fields = {S("SaleInvoiceItemID")}},
      {.Target = NoteMemo, .In = InEditing, .Typing = true},
  });
}

// Shows the current line's description in a larger window, for reading in any state and for
// changing where the field may be typed. It does nothing when there is no line.
void TSaleInvoiceFrm::ItemDescription() {
  TDataSet &line = *InvoiceItemSP;
  if (!line.Active() || line.IsEmpty())
    return;
  TField &description = line.FieldByName(u"Description");
  // Both tests are needed: the field's own flag covers an invoice that is no longer new, and the
  // form's state covers browsing.
  const bool readOnly = description.ReadOnly || !StateIn(InEditing, FormState);
  TMemoDlg dialog(S("Invoice Item Description"), description.AsString(), readOnly, this);
  dialog.setObjectName(S("ItemDescriptionDlg"));
  // An unchanged text ends here too, so that pressing OK without typing does not put the line into
  // edit.
  if (dialog.exec() != QDialog::Accepted || readOnly || dialog.Text() == description.AsString())
    return;
  // A line already being edited or inserted is left in that state; only a browsed one has to be
  // opened for editing before the value is set.
  if (line.State() == TDataSetState::dsBrowse)
    line.Edit();
  description.SetValue(dialog.Text());
}

void TSaleInvoiceFrm::SetPrimaryID(qint64 Value) {
  // The base class goes first, since it loads the record that everything below reads.
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  // Keeps the payment fields as loaded. The save compares against them and sends the payment only
  // if one has changed.
  m_payment.Remember(InvoiceDetailSP);
  // The totals may not exist yet if a key is set before the pages are built, and the same goes for
  // the lease tab below.
  for (TColumnTotals *totals : {InvoiceItemTotals, CreditNoteItemTotals})
    if (totals)
      totals->Recalculate();
  if (LeaseTab)
    LeaseTab->Load();
}

// --- a new invoice ---------------------------------------------------------------------

void TSaleInvoiceFrm::InitNewRecord(TDataSet &DataSet) {
  // The base class prepares the record first; the values set below are the defaults of an
  // ordinary, new invoice dated today and created by the session's user.
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  DataSet.FieldByName(u"InvoiceDate").SetValue(QDate::currentDate());
  DataSet.FieldByName(u"CreatedBy").SetValue(MainDM->GetCompanyContactID());
  DataSet.FieldByName(u"SaleInvoiceTypeID").SetValue(int(sitInvoice));
  DataSet.FieldByName(u"SaleInvoiceStatusID").SetValue(int(sisNew));
  // The number is built from the prefix and length settings and the invoice's own key, so
  // PrimaryID must already hold the new key at this point.
  DataSet.FieldByName(u"InvoiceNo").SetValue(SaleInvoiceNumber(MainDM->GetProgramSetting(S("InvoiceNumberPrefix")),
                                                               MainDM->GetProgramSetting(S("InvoiceNumberLength")),
                                                               PrimaryID));
  // Remembered once the defaults are in, so on a new invoice only a payment entered afterwards
  // counts as a change.
  m_payment.Remember(&DataSet);
}

// --- the save --------------------------------------------------------------------------

void TSaleInvoiceFrm::declareSaveSteps() {
  // The two checks run before the post and can stop the save, the lines at -2000 and then the
  // period at -1900. A mistake in the lines is therefore reported without asking the server. The
  // other two steps run after the post, when the server's procedures can read the invoice as just
  // written.
  DeclareSaveStep({.Name = S("Check the lines add up"),
                   .Phase = TSavePhase::Validation,
                   .Order = -2000,
                   .Run =
                       [this] {
                         // Lines that are not open give nothing to check, and the save goes on.
                         if (!InvoiceItemSP->Active())
                           return true;
                         for (int row = 0; row < InvoiceItemSP->RecordCount(); ++row) {
                           // Reads the given row directly, so the user's current line does not
                           // move. An empty amount counts as zero.
                           const auto amount = [&](const char *field) {
                             return InvoiceItemSP->ValueAt(row, InvoiceItemSP->FieldByName(S(field)).Index())
                                 .value<TMoney>();
                           };
                           // The comparison is exact: 100.00 and 10.00 need a total of 110.00, and
                           // 110.01 stops the save. The first line that fails ends the check.
                           // Inactive lines are tested as well and pass with their three zeros.
                           if (amount("TotalExcGST") + amount("GSTAmount") != amount("TotalIncGST")) {
                             MessageDlg(S("This Invoice contains items where the Amount + GST is not equal to the "
                                          "Total.\r\nPlease correct this before saving"),
                                        TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
                             return false;
                           }
                         }
                         return true;
                       },
                   .NamedInErrors = false});
  // On the form's connection: the invoice being inserted is seen there only.
  DeclareSaveStep({.Name = S("Check the accounting period"),
                   .Phase = TSavePhase::Validation,
                   .Order = -1900,
                   .Run =
                       [this] {
                         const TProcCall period =
                             Session->Call(S("WebServiceOut_CheckSalesFiscalPeriod"), {{S("SaleInvoiceID"), key()}});
                         // A result other than 0 means that the check gave no verdict on the
                         // period. Its message is shown and the save goes on; only a clear answer
                         // that the period is not open stops it.
                         if (period.Value(S("Result")).toInt() != 0) {
                           MessageDlg(period.Value(S("Message")).toString(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
                                      this);
                           return true;
                         }
                         if (period.Value(S("IsOpen")).toBool())
                           return true;
                         MessageDlg(S("Can not save. Financial period for current invoice date is closed."),
                                    TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
                         return false;
                       },
                   .NamedInErrors = false});
  DeclareSaveStep({.Name = S("Invoice totals"),
                   .Phase = TSavePhase::AfterPost,
                   .Run =
                       [this] {
                         // The payment is stored first, and only when changed, so that the totals
                         // and then the arrears are updated with it already in place. An edit that
                         // leaves the payment alone does not write it again.
                         if (m_payment.Changed())
                           Session->Call(S("SaleInvoice_SetPayment"),
                                         {{S("SaleInvoiceID"), key()},
                                          {S("PaidAmount"), m_payment.Value(S("PaidAmount"))},
                                          {S("PaidDate"), m_payment.Value(S("PaidDate"))},
                                          {S("PostedDate"), m_payment.Value(S("PostedDate"))}});
                         Session->Call(S("SaleInvoice_UpdateTotals"), {{S("SaleInvoiceID"), key()}});
                         Session->Call(S("SaleInvoice_UpdateArrear"), {{S("SaleInvoiceID"), key()}});
                         return true;
                       }});
  // The job charges its lines bill follow what they now bill.
  DeclareSaveStep({.Name = S("Job charges"),
                   .Phase = TSavePhase::AfterPost,
                   .Order = 100,
                   .Run =
                       [this] {
                         // Runs on the form's session like the other steps, so the job charges
                         // change together with the invoice they follow.
                         Session->Call(S("SaleInvoice_SyncJobCharge"), {{S("SaleInvoiceID"), key()}});
                         return true;
                       }});
}

// --- registration ----------------------------------------------------------------------

void RegisterSaleInvoiceForms() {
  // Other forms open this one by its registered name, and the two pickers below are likewise known
  // by name. This has to run before the first of them is asked for.
  RegisterFormClass(kFormName, [] { return new TSaleInvoiceFrm; });
  // Change Customer offers only the customers of the invoice's company.
  RegisterPicker(TPickerDecl{.ClassName = S("TSelectCustomerDlg"),
                             .ObjectName = S("SelectCustomerDlg"),
                             .Title = S("Select Customer"),
                             .Procedure = S("Company_CompanyTenants_ByCompanyID"),
                             .ListName = S("CompanyTenantSP"),
                             .GridName = S("CustomerGrid"),
                             .KeyField = S("CompanyTenantID"),
                             .Columns = {{S("CompanyTenant"), 260, S("Customer")}, {S("EntityID"), 80, S("Entity")}},
                             .OpenWhenShown = true,
                             .NothingChosen = S("Please select a customer then try again."),
                             .NothingChosenKind = TMsgDlgType::mtWarning});
  // The customer's other new invoices, which lines may move to.
  RegisterPicker(TPickerDecl{.ClassName = S("TSaleInvoiceDlg"),
                             .ObjectName = S("SaleInvoiceDlg"),
                             .Title = S("Sales Invoice"),
                             .Procedure = S("SaleInvoice_ListSaleInvoice_ByCompanyTenantID"),
                             .ListName = S("SaleInvoiceSP"),
                             .GridName = S("SaleInvoiceGrid"),
                             .KeyField = S("SaleInvoiceID"),
                             .Columns = {{S("InvoiceNo"), 110, S("Invoice No.")},
                                         {S("InvoiceDate"), 90, S("Invoice Date")},
                                         {S("TotalExcGST"), 110, S("Total (Exc GST)")},
                                         {S("GSTAmount"), 90, S("GST")},
                                         {S("TotalIncGST"), 110, S("Total (Inc GST)")}},
                             .OpenWhenShown = true,
                             .NothingChosen = S("Please select an invoice then try again.")});
}
