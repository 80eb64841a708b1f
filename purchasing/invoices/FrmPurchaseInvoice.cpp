/*
 * Shows, edits and approves a supplier's invoice or credit note, with its items and assets. The
 * constructor declares the data sets and actions first, then builds the header and pages from
 * them, and adds the rights and save step before the form is created. Loading a record goes
 * through SetPrimaryID, which remembers the approval and payment as loaded and refreshes captions,
 * terms, ticks and colours. While editing, field changes lead to a new due date or a new
 * comparison of the amount with the items. The approval ticks are only a request, carried out by
 * server procedures in the save step after the post.
 */
#include "FrmPurchaseInvoice.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ColumnTotals.h"
#include "CostItemSelectDlg.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DisabledReason.h"
#include "DocumentTypes.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "GridStrip.h"
#include "InvoiceLineAsset.h"
#include "MessageService.h"
#include "NotificationsView.h"
#include "NumberText.h"
#include "ProcCall.h"
#include "PurchaseInvoiceItemCells.h"
#include "StateRightsTable.h"
#include "TextBindings.h"
#include "Utf8.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

// One name serves as the object name, the registered form class and the target of the header's
// Reference link, so the link finds this form only while all of them agree.
const QString kFormName = QStringLiteral("TPurchaseInvoiceFrm");

} // namespace

TPurchaseInvoiceFrm::TPurchaseInvoiceFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = S("Purchase Invoice Details");
  WindowCaption = S("Purchase Invoice");
  FormPrimaryField = S("PurchaseInvoiceID");
  TableName = S("PurchaseInvoice");
  CaptionField = S("InvoiceNo");
  ConnectionName = S("Purchase Invoice");
  DeletedRecordRefusal = S("Can not edit record. Record has been deleted.");
  LookupOpenRefusal = S("Local lookup table can not Open.");
  RemembersLastID = true;
  // What was typed stays for another Save when the commit fails.
  KeepsEditAfterFailedCommit = true;
  DeclareActionNoun(S("PurchaseInvoice"));
  PurchaseInvoiceConnection = FormConnection;

  // The order of these calls matters. The actions and pages take the data set pointers, the pages
  // put the actions in their menus and buttons, and the rights table takes the header's editors
  // and check boxes as targets.
  declareData();
  declareActions();
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  // Created ahead of buildPages, which calls AddPage on it.
  Comments = new TCommentLink(this);
  buildHeader();
  // Read before buildPages, which uses it both to show the Fixed Price column and to colour its
  // items. Without the settings module the fixed prices stay hidden.
  m_showFixedPrice = SettingDM && SettingDM->GetBoolSetting(ShowFixedCostSetting);
  buildPages();
  declareStateRights();
  declareSaveSteps();
  FormCreate();
  // After a failed creation the pages are left alone.
  if (CreationFailed())
    return;
  DetailsPageControl->setCurrentWidget(DetailsTS);
}

TPurchaseInvoiceFrm::~TPurchaseInvoiceFrm() = default;

// --- data ----------------------------------------------------------------------------

void TPurchaseInvoiceFrm::declareData() {
  // The three data sets must exist before declareActions and buildPages run, since link actions
  // and grids keep these pointers as their source.
  PurchaseInvoiceSP = DeclareMainDataSet("PurchaseInvoiceSP", "PurchaseInvoice_Details_ByPurchaseInvoiceID");
  PurchaseInvoiceItemSP =
      DeclareRecordDataSet("PurchaseInvoiceItemSP", "PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID");
  PurchaseInvoiceAssetSP =
      DeclareRecordDataSet("PurchaseInvoiceAssetSP", "PurchaseInvoice_Asset_ByPurchaseInvoiceID");
  ListSupplierSP = DeclareLookup("ListSupplierSP", "Company_List_SupplierServiceProvider");
  ListSupplierSP->BeforeOpen = [this](TDataSet &) { SetInputs(*ListSupplierSP, {{S("InActive"), true}}); };
  LU_PurchaseInvoiceStatusSP = DeclareLookup("LU_PurchaseInvoiceStatusSP", "LU_PurchaseInvoiceStatus_All");
  LU_PurchaseInvoiceTypeSP = DeclareLookup("LU_PurchaseInvoiceTypeSP", "LU_PurchaseInvoiceType_All");
  // Limited to editing, so that loading an invoice does not rewrite the due date it was saved
  // with. The supplier's own change is handled in buildHeader, where a new tax rate is fetched as
  // well.
  DeclareFieldChange({S("InvoiceDate")}, [this] { updateDueDate(); }, InEditing);
  // These three fields decide the painted comparison: the amount itself, which of the item sums is
  // used, and the rate added to the net sum.
  DeclareFieldChange({S("Amount"), S("InvoiceCalIncGST"), S("TaxRate")}, [this] { showAmountMatch(); });
}

// Reads the user's approval limit once the lookups are open. It is set to zero first, so a user
// without a contact, without a stored limit or with one that can't be parsed ends with zero and
// not with an earlier value.
void TPurchaseInvoiceFrm::LookupsOpened() {
  TProjectTemplateMaintenanceFrm::LookupsOpened();
  const QVariant contact = MainDM->GetCompanyContactID();
  m_approvalLimit = {};
  if (contact.isNull())
    return;
  const QVariant limit = MainDM->CommittedCall(S("PurcahseInvoice_GetApprovalAmount_ByCompanyContactID"),
                                              {{S("CompanyContactID"), contact}})
                             .Value(S("ApprovalAmount"));
  if (!limit.isNull())
    m_approvalLimit = TMoney::Parse(limit.toString()).value_or(TMoney());
}

// Gives 0 when no record is loaded, so callers can compare the type without testing for a record
// first.
int TPurchaseInvoiceFrm::InvoiceType() const {
  return HasRecord() ? PurchaseInvoiceSP->FieldByName(u"PurchaseInvoiceTypeID").AsInteger() : 0;
}

int TPurchaseInvoiceFrm::InvoiceStatus() const {
  return HasRecord() ? PurchaseInvoiceSP->FieldByName(u"PurchaseInvoiceStatusID").AsInteger() : 0;
}

// Reads the record's field, not the tick in ApprovedCB, which may be set in an edit that has not
// been saved.
bool TPurchaseInvoiceFrm::Approved() const {
  return HasRecord() && PurchaseInvoiceSP->FieldByName(u"Approved").AsBoolean();
}

// The server's own sum decides at Save; this one paints the amount.
TMoney TPurchaseInvoiceFrm::ItemTotal() const {
  // Without a record or open items the total is zero, which showAmountMatch paints as no match.
  if (!HasRecord() || !PurchaseInvoiceItemSP->Active())
    return {};
  TMoney net, gross, taxed;
  // Reads a cell by row number, so summing does not depend on which item is current in the grid.
  const auto at = [this](int row, const char16_t *field) {
    return PurchaseInvoiceItemSP->ValueAt(row, PurchaseInvoiceItemSP->FieldByName(field).Index()).value<TMoney>();
  };
  for (int row = 0; row < PurchaseInvoiceItemSP->RecordCount(); ++row) {
    net += at(row, u"NetCost");
    gross += at(row, u"GrossCost");
    // Only items that carry tax of their own go into the base for the invoice's rate. With items
    // of 100 net with 10 tax and 50 net without tax, net is 150, gross 160 and taxed 100.
    if (at(row, u"CostGST") != TMoney())
      taxed += at(row, u"NetCost");
  }
  // Where the amount was entered including tax, the items' own gross costs are summed and the
  // invoice's TaxRate plays no part.
  if (PurchaseInvoiceSP->FieldByName(u"InvoiceCalIncGST").AsBoolean())
    return gross;
  const TMoney rate = PurchaseInvoiceSP->FieldByName(u"TaxRate").AsCurrency();
  // Tax is worked out on the summed base and rounded once, not per item. With net 150, taxed 100
  // and a rate of 10 this gives 150 + 100 * 10 / 100 = 160.
  return RoundCurrencyAmount(net + taxed * rate / 100, u"");
}

// --- commands --------------------------------------------------------------------------

void TPurchaseInvoiceFrm::declareActions() {
  // Ties a named action to a method of this form. Each action made here needs a record; the state
  // rights declared later narrow that further. Actions shown nowhere are placed by buildPages, on
  // a button or in the item grid's menu.
  const auto command = [this](const char *name, const char *text, void (TPurchaseInvoiceFrm::*run)(),
                              quint8 shown = ShownInMenu, const char *category = nullptr) {
    return DeclareAction({.Name = S(name),
                          .Text = S(text),
                          .Run = [this, run] { (this->*run)(); },
                          .ShownIn = shown,
                          .Category = category ? S(category) : QString(),
                          .NeedsRecord = true});
  };
  RejectInvoiceAction =
      command("RejectInvoiceAction", "Reject Invoice ", &TPurchaseInvoiceFrm::RejectInvoiceActionExecute);
  DeleteInvoiceAction =
      command("DeleteInvoiceAction", "Delete Invoice", &TPurchaseInvoiceFrm::DeleteInvoiceActionExecute);
  CreateCreditNoteAction = command("CreateCreditNoteAction", "Create Credit Note",
                                   &TPurchaseInvoiceFrm::CreateCreditNoteActionExecute);
  CreateDebitNoteAction =
      command("CreateDebitNoteAction", "Create Debit Note", &TPurchaseInvoiceFrm::CreateDebitNoteActionExecute);
  CreateSalesJobAction =
      command("CreateSalesJobAction", "Cost Disbursement", &TPurchaseInvoiceFrm::CreateSalesJobActionExecute);
  ItemCostDisbursementAction =
      command("ItemCostDisbursementAction", "Item Cost Disbursement",
              &TPurchaseInvoiceFrm::ItemCostDisbursementActionExecute, ShownNowhere, "CostGrid");
  SplitItemAction = command("SplitItemAction", "Split Item", &TPurchaseInvoiceFrm::SplitItemActionExecute,
                            ShownNowhere, "CostGrid");
  AttachInvoiceItemAction = command("AttachInvoiceItemAction", "Attach Invoice Item",
                                    &TPurchaseInvoiceFrm::AttachInvoiceItemActionExecute, ShownNowhere);
  // Runs the same method as AttachInvoiceItemAction but is an action of its own, because the two
  // have separate rights and separate conditions in declareStateRights.
  NewCostAction = command("NewCostAction", "Add Invoice Item", &TPurchaseInvoiceFrm::AttachInvoiceItemActionExecute,
                          ShownNowhere);
  EditCostAction =
      command("EditCostAction", "...", &TPurchaseInvoiceFrm::EditCostActionExecute, ShownNowhere, "CostGrid");
  JobDetailAction =
      command("JobDetailAction", "...", &TPurchaseInvoiceFrm::JobDetailActionExecute, ShownNowhere, "CostGrid");
  DeleteCostAction = command("DeleteCostAction", "Remove Invoice Item", &TPurchaseInvoiceFrm::DeleteCostActionExecute,
                             ShownNowhere, "CostGrid");
  // A link action takes its key from the current row of its Source, here the JobID of the current
  // item, and has the right it needs named with it.
  OpenJobAction = DeclareLinkAction({.Name = S("OpenJobAction"), .Text = S("Open Job"), .Category = S("CostGrid")},
                                    {.Form = S("TJobDetailsFrm"),
                                     .KeyField = S("JobID"),
                                     .Right = S("OpenJobDetailsAction"),
                                     .Source = PurchaseInvoiceItemSP});
  OpenPurchaseOrderAction =
      DeclareLinkAction({.Name = S("OpenPurchaseOrderAction"), .Text = S("Open Purchase Order"), .Category = S("CostGrid")},
                        {.Form = S("TPurchaseOrderDetailsFrm"),
                         .KeyField = S("PurchaseOrderID"),
                         .Right = S("OpenPurchaseOrderDetailsAction"),
                         .Source = PurchaseInvoiceItemSP});
  CreateAssetAction = command("CreateAssetAction", "Create Asset", &TPurchaseInvoiceFrm::CreateAssetActionExecute,
                              ShownNowhere, "CostGrid");
  OpenAssetAction =
      DeclareLinkAction({.Name = S("OpenAssetAction"), .Text = S("Open Asset"), .Category = S("AssetGrid")},
                        {.Form = S("TAssetDetailsFrm"),
                         .KeyField = S("AssetID"),
                         .Right = S("OpenAssetDetailsAction"),
                         .Source = PurchaseInvoiceAssetSP});
  // The same command as OpenAssetAction, but for the asset of the current invoice item. A link
  // reads one data set, so each grid needs its own action.
  OpenPurchaseAssetAction =
      DeclareLinkAction({.Name = S("OpenPurchaseAssetAction"), .Text = S("Open Asset"), .Category = S("CostGrid")},
                        {.Form = S("TAssetDetailsFrm"),
                         .KeyField = S("AssetID"),
                         .Right = S("OpenAssetDetailsAction"),
                         .Source = PurchaseInvoiceItemSP});
}

// --- layout ----------------------------------------------------------------------------

void TPurchaseInvoiceFrm::buildHeader() {
  // The fields are made first and laid out together further down. Those needed again, for signs,
  // read-only state or rights, are kept in variables.
  TFormFields f(*Fields, this);
  const TBoundField supplier =
      f.Lookup(S("SupplierCompanyID"), S("Supplier"), ListSupplierSP, S("CompanyID"), {S("CompanyName")},
               S("SupplierLuCmb"))
          .LinksTo(S("SupplierLbl"),
                   {.Form = S("TCompanyDetailsFrm"), .KeyField = S("CompanyID"), .Right = S("OpenCompanyDetailsAction")})
          .WhenChosen(
              [this](const QVariant &company) {
                // Clearing the supplier leaves the tax rate, due date and terms as they were.
                if (company.isNull())
                  return;
                // Setting TaxRate also sets off the field change declared in declareData, so the
                // amount is compared with the items again at the new rate.
                PurchaseInvoiceSP->FieldByName(u"TaxRate")
                    .SetValue(MainDM->CommittedCall(S("Company_GetSupplierTaxRate_BySupplierID"),
                                                    {{S("SupplierCompanyID"), company}})
                                  .Value(S("TaxRate")));
                // Called by hand because the declared field change watches only InvoiceDate, while
                // the due date depends on the supplier too.
                updateDueDate();
                showTerms();
              },
              InEditing);
  const TBoundField amount = f.Money(S("Amount"), S("Amount (Inc Tax)"), S("InvAmountEdit"));
  // Kept for showAmountMatch, which colours this editor.
  InvAmountEdit = amount.Editor;
  // Paid amounts are the accounting package's where there is one.
  const TBoundField paid = f.Money(S("AmountPaid"), S("Amount Paid"), S("PaidAmountEdit"));
  // Kept because declareStateRights enables it by a rule of its own, on top of the header's.
  PaidAmountEdit = paid.Editor;
  // A credit note keeps its amounts negative and shows them, as its items,
  // without their sign.
  for (const TBoundField *money : {&amount, &paid})
    if (auto *number = qobject_cast<TNumberBinding *>(money->Binding))
      number->SetSignless([this] { return InvoiceType() == kCreditNoteType; });
  const TBoundField due = f.Date(S("PaymentDueDate"), S("Due Date"), S("DueDateEdit"));
  DueDateEdit = due.Editor;
  // The supplier's payment terms, shown beside the due date they give.
  TermsEdit = new QLineEdit(this);
  // Not bound to a field: showTerms fills it whenever a record is loaded or a supplier chosen.
  TermsEdit->setObjectName(S("TermsEdit"));
  TermsEdit->setReadOnly(true);
  // The type is the server's (a note is made as one): shown, never edited.
  const TBoundField type = f.Lookup(S("PurchaseInvoiceTypeID"), S("Type"), LU_PurchaseInvoiceTypeSP,
                                    S("PurchaseInvoiceTypeID"), {S("PurchaseInvoiceTypeDesc")}, S("TypeLuCmb"))
                               .Disabled();
  const TBoundField status = f.Lookup(S("PurchaseInvoiceStatusID"), S("Status"), LU_PurchaseInvoiceStatusSP,
                                      S("PurchaseInvoiceStatusID"), {S("PurchaseInvoiceStatusDesc")},
                                      S("StatusLuCmb"));
  const TBoundField created = f.Date(S("CreatedDate"), S("Created Date"), S("CreatedDateEdit"));
  // The header as a whole is enabled while editing, so these fields must be made read-only one by
  // one to stay out of the user's reach.
  for (const TBoundField *readOnly : {&type, &status, &created})
    readOnly->Binding->SetReadOnly(true);
  // Its lines wrap on a narrow window, so that no field is cut off.
  HeaderPnl = Header{supplier,
                     f.Text(S("InvoiceNo"), S("Invoice No"), S("InvoiceNoEdit")).CaptionNamed(S("InvoiceNoLbl")),
                     br,
                     f.Date(S("InvoiceDate"), S("Invoice Date"), S("InvoiceDateEdit")).CaptionNamed(S("InvoiceDateLbl")),
                     amount,
                     br,
                     f.Check(S("InvoiceCalIncGST"), S("Amount Entered Include Tax"), S("IncTaxCB")),
                     f.Number(S("TaxRate"), S("Tax Rate (%)"), S("TaxRateEdit")),
                     br,
                     paid,
                     due,
                     S("Terms"),
                     TermsEdit,
                     br,
                     f.Text(S("Reference"), S("Ref. No"), S("ReferenceEdit"))
                         .LinksTo(S("ReferenceLbl"), {.Form = kFormName,
                                                      .KeyField = S("ParentID"),
                                                      .Right = S("OpenPurchaseInvoiceAction")}),
                     type,
                     br,
                     status,
                     created}
                  .Page(S("HeaderPnl"), TemplateDetailsPanel);
  StateRules->Enable(HeaderPnl, InEditing);
  // Index 0 puts the header ahead of whatever the panel's layout already holds.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, HeaderPnl);

  // Asked for here, decided by the server's save.
  RecommendedCB = new QCheckBox(S("Recommended"), this);
  RecommendedCB->setObjectName(S("RecommendedCB"));
  ApprovedCB = new QCheckBox(S("Approved"), this);
  ApprovedCB->setObjectName(S("ApprovedCB"));
  // Approving implies recommending, so the one tick sets the other. Taking the approval off again
  // leaves Recommended ticked.
  connect(ApprovedCB, &QCheckBox::toggled, this, [this](bool on) {
    if (on)
      RecommendedCB->setChecked(true);
  });
  AddToStatusPanel(RecommendedCB, InEditing);
  AddToStatusPanel(ApprovedCB, InEditing);
  // Greyed out, the box tells why when pointed at or clicked.
  new TSaysWhyDisabled(ApprovedCB, [this] { return approvalRefusal(); });
  // Each state change sets both boxes back to what the record says, so a tick made in an edit that
  // is then cancelled does not linger.
  StateRules->Follow([this](int) { showApproval(); });
}

// Returns the first reason that keeps the user from approving, or an empty text when none is
// found. The order counts: the state and amount are looked at only when there is a record. The
// conditions must be kept in step with those of ApprovedCB in declareStateRights, or the box is
// greyed out without its true reason.
QString TPurchaseInvoiceFrm::approvalRefusal() const {
  if (!MainDM->HasActionRight(S("ApprovePurchaseInvoiceAction"), S("TPurchaseInvoiceFrm"), MainDM->UserID))
    return tr("You do not have the right to approve purchase invoices.");
  if (!HasRecord())
    return {};
  // Uses the approval as loaded, the same flag that greys out the box.
  if (m_approvedAtLoad)
    return tr("This invoice is approved already.");
  if (FormState != fsInsert && FormState != fsEdit)
    return tr("Click Edit to approve this invoice.");
  // Tested before the limit, because a user without a contact also has a limit of zero and would
  // otherwise be told that the contact lacks one.
  if (MainDM->GetCompanyContactID().isNull())
    return tr("You can not approve invoices: your user is not linked to a contact with an approval limit. "
              "Ask your administrator to link it.");
  // The limit itself is still allowed: with a limit of 500, an amount of 500 passes and 500.01 is
  // refused. A zero limit gets its own message, since naming it as the limit exceeded would not
  // tell the user what to do.
  if (PurchaseInvoiceSP->FieldByName(u"Amount").AsCurrency() > m_approvalLimit)
    return m_approvalLimit == TMoney()
               ? tr("You can not approve invoices: your contact has no approval limit. Ask your administrator "
                    "to give it one.")
               : tr("The invoice amount is over your approval limit of %1.")
                     .arg(NumberText::MoneyDisplay(m_approvalLimit, QLocale()));
  return {};
}

// Tells whether an item's net cost equals its fixed price. An item without a fixed price counts as
// met, while one with a fixed price but no net cost does not. At a fixed price of 250.00, a cost
// of 250.00 is met and 249.99 is not.
bool TPurchaseInvoiceFrm::fixedPriceMet(int row) const {
  const TDataSet &items = *PurchaseInvoiceItemSP;
  const QVariant fixed = items.ValueAt(row, items.FieldByName(u"FixedPrice").Index());
  if (fixed.isNull())
    return true;
  const QVariant net = items.ValueAt(row, items.FieldByName(u"NetCost").Index());
  return !net.isNull() && net.value<TMoney>() == fixed.value<TMoney>();
}

void TPurchaseInvoiceFrm::buildPages() {
  TPageParts parts = Parts();
  // The Fixed Price column is declared in any case and shown by its last value, m_showFixedPrice.
  // The menu takes actions that declareActions must have made by now.
  CostGrid = parts.Grid({.Name = S("CostGrid"),
                         .DataSet = PurchaseInvoiceItemSP,
                         .Columns = {{S("JobID"), 70, S("Job")},
                                     {S("PurchaseOrderNo"), 80, S("PO")},
                                     {S("ServiceTypeDesc"), 130, S("Service Type")},
                                     {S("Description"), 240, S("Description")},
                                     {S("SiteName"), 140, S("Site")},
                                     {S("CostDate"), 90, S("Cost Date")},
                                     {S("Qty"), 70, S("Qty / Hours")},
                                     {S("NetCost"), 100, S("Cost (Ex Tax)")},
                                     {S("GrossCost"), 100, S("Cost (Inc Tax)")},
                                     {S("FixedPrice"), 100, S("Fixed Price (Ex Tax)"), m_showFixedPrice},
                                     {S("CostStatusDesc"), 90, S("Status")},
                                     {S("AssetNumber"), 90, S("Asset")}},
                         .Menu = {OpenJobAction, OpenPurchaseOrderAction, OpenPurchaseAssetAction, SplitItemAction,
                                  ItemCostDisbursementAction, CreateAssetAction, DeleteCostAction}});
  CostFooter = new TGridStrip(CostGrid, this);
  CostFooter->setObjectName(S("CostFooter"));
  // The totals are declared over the grid's model and shown in the strip below it. The columns
  // listed here are the same ones that CostCells shows without a sign.
  CostTotals = Session->DeclareTotals(CostGrid->model(), {{S("NetCost")}, {S("GrossCost")}, {S("FixedPrice")}});
  // A credit note's items, stored negative, are shown as its amount is:
  // without their sign, and so are their totals. Where fixed prices are
  // shown, an item whose cost is not its job's fixed price stands out.
  const auto signless = [this] { return InvoiceType() == kCreditNoteType; };
  const QColor offFixedPrice = LightenColor(QColor(Qt::red));
  // The type is asked for through a function each time and not stored, since the pages are built
  // once while the form goes on to load invoices and credit notes alike.
  CostCells = new TPurchaseInvoiceItemCells(
      CostGrid,
      [this, offFixedPrice](int row, int) {
        TCellColours colours;
        colours.Text = QColor(Qt::black);
        // Without the setting no item is coloured, as the user would have no fixed price column to
        // explain it.
        if (m_showFixedPrice && !fixedPriceMet(row))
          colours.Background = offFixedPrice;
        return colours;
      },
      signless, {S("NetCost"), S("GrossCost"), S("FixedPrice")});
  // Only the text loses its sign. The sums are still made from the stored values, so a credit
  // note's items of -100 and -50 total -150 and show as 150.
  CostTotals->SetFormat([signless](const QVariant &total) { return SignlessAmountText(total, signless()); });
  CostTotals->ShowIn(CostFooter);
  QWidget *costButtons = Column{parts.Button(AttachInvoiceItemAction, S("AttachInvoiceItemBtn")),
                                parts.Button(NewCostAction, S("NewCostBtn")),
                                parts.Button(EditCostAction, S("EditCostBtn")),
                                parts.Button(JobDetailAction, S("JobDetailBtn")),
                                parts.Button(DeleteCostAction, S("DeleteCostBtn")), st}
                             .Page(S("CostBtnPnl"));
  DetailsTS = Row{costButtons, Column{CostGrid, CostFooter}}.Page(S("DetailsTS"));
  AddDetailsPage(DetailsTS, S("Details"), PurchaseInvoiceItemSP);

  AssetGrid = parts.Grid({.Name = S("AssetGrid"),
                          .DataSet = PurchaseInvoiceAssetSP,
                          .Columns = {{S("AssetNo"), 80, S("Asset No")},
                                      {S("AssetName"), 200, S("Asset Name")},
                                      {S("Barcode"), 90, S("Barcode")},
                                      {S("Quantity"), 60, S("Qty")},
                                      {S("InstallationDate"), 100, S("Installation Date")},
                                      {S("SiteName"), 150, S("Site")},
                                      {S("BuildingName"), 130, S("Building")},
                                      {S("Location"), 130, S("Location")},
                                      {S("SupplierName"), 150, S("Supplier")}},
                          .Menu = {OpenAssetAction}});
  AssetTS = Column{AssetGrid}.Page(S("AssetTS"));

  TFormFields f(*Fields, this);
  NoteTS = Column{f.Memo(S("Note"), QString(), S("NoteMemo"))}.Page(S("NoteTS"));
  AddDetailsPage(NoteTS, S("Notes"));
  AddDetailsPage(AssetTS, S("Assets"), PurchaseInvoiceAssetSP);
  // The notes are made read-only in browse and not disabled, so that a long note can still be
  // scrolled, selected and copied.
  StateRules->Follow([this](int state) {
    for (auto *memo : NoteTS->findChildren<QPlainTextEdit *>())
      memo->setReadOnly(state == fsBrowse);
  });

  // The notifications of the orders the invoice pays for.
  NotificationsPage = DeclareNotificationsPage(
      this, {.Name = S("NotificationsTS"),
             .ListProcedure = S("JobNotification_List_ByPurchaseInvoiceID"),
             .CountProcedure = S("JobNotification_Count_ByPurchaseInvoiceID"),
             .KeyParam = S("PurchaseInvoiceID"),
             .Send =
                 [](const QVariant &notification) {
                   // Sent over the main connection and not through the form's Session, which the
                   // save step uses for the invoice.
                   Call(*MainDM->ADOConnection, S("JobNotification_Resend"), {{S("JobNotificationID"), notification}});
                 },
             // The queue is the orders': sent again by those who may send an order's.
             .SendRightOf = S("TPurchaseOrderDetailsFrm")});

  Document = new TDocument(this, {.Kind = dtPurchaseInvoice});
  Comments->AddPage();

  // The client of the item in view.
  xClient = TFormFields(*BindingsFor(PurchaseInvoiceItemSP), this).Computed(S("xClient"), [](const TDataSet &item) {
    return S("Client: ") + item.FieldByName(u"ClientCompanyName").AsString();
  });
  AddToStatusPanel(xClient, InAnyState);
  // ItemTotal is zero while the items are closed, so the amount has to be compared again once they
  // open. The handler is chained so that others on the same event keep running.
  ChainEvent(PurchaseInvoiceItemSP->AfterOpen, [this](TDataSet &) { showAmountMatch(); });
}

// --- states and rights -----------------------------------------------------------------

void TPurchaseInvoiceFrm::declareStateRights() {
  StateRights = DeclareStateRights(S("PurchaseInvoiceStatusID"));
  // True for a stored invoice, one with an ID of at least 1, that is neither rejected nor deleted.
  // The status is read at each call, so the rule follows the record now loaded.
  const auto open = [this] { return PrimaryID >= 1 && InvoiceStatus() != kRejectedStatus && InvoiceStatus() != kDeletedStatus; };
  // A target may have several rows, one for each state in which its conditions differ:
  // NewCostAction is free in an insert but in an edit needs an invoice not yet approved.
  // RejectInvoiceAction asks for an approved invoice and DeleteInvoiceAction for one not approved,
  // so the two are not offered together. Conditions that read an item's ItemTypeID name the items
  // in RowOf as well, as they need a current row.
  StateRights->Add({
      {.Target = RejectInvoiceAction, .In = InBrowse, .Rights = {S("RejectInvoiceAction")},
       .Also = [this, open] { return open() && Approved(); }},
      {.Target = DeleteInvoiceAction, .In = InBrowse, .Rights = {S("DeleteInvoiceAction")},
       .Also = [this, open] { return open() && !Approved(); }},
      {.Target = CreateCreditNoteAction, .In = InBrowse, .Rights = {S("CreateCreditNoteAction")}, .Also = open},
      {.Target = CreateDebitNoteAction, .In = InBrowse, .Rights = {S("CreateDebitNoteAction")}, .Also = open},
      {.Target = CreateSalesJobAction, .In = InBrowse, .Rights = {S("CreateSalesJobAction")}, .Also = open},
      {.Target = ItemCostDisbursementAction, .In = InBrowse, .Rights = {S("CreateSalesJobAction")},
       .RowOf = PurchaseInvoiceItemSP, .Also = open},
      // The server splits additional costs, of an invoice not approved.
      {.Target = SplitItemAction, .In = InEditing, .RowOf = PurchaseInvoiceItemSP,
       .Also = [this] { return !Approved() && PurchaseInvoiceItemSP->FieldByName(u"ItemTypeID").AsInteger() == 1; }},
      // Items change inside the edit; an approved invoice keeps its own.
      {.Target = AttachInvoiceItemAction, .In = InEditing, .Rights = {S("AttachInvoiceItemAction")}},
      {.Target = NewCostAction, .In = InInsert, .Rights = {S("NewCostAction")}},
      {.Target = NewCostAction, .In = InEdit, .Rights = {S("NewCostAction")}, .Also = [this] { return !Approved(); }},
      // Shown in browse, changed inside the edit.
      {.Target = EditCostAction, .Rights = {S("EditCostAction")}, .RowOf = PurchaseInvoiceItemSP},
      // An additional cost becomes an asset inside the edit.
      {.Target = CreateAssetAction, .In = InEditing, .Rights = {S("CreateAssetAction")}, .RowOf = PurchaseInvoiceItemSP,
       .Also = [this] { return PurchaseInvoiceItemSP->FieldByName(u"ItemTypeID").AsInteger() == 1; }},
      {.Target = DeleteCostAction, .In = InInsert, .Rights = {S("DeleteCostAction")}, .RowOf = PurchaseInvoiceItemSP},
      {.Target = DeleteCostAction, .In = InEdit, .Rights = {S("DeleteCostAction")}, .RowOf = PurchaseInvoiceItemSP,
       .Also = [this] { return !Approved(); }},
      {.Target = PaidAmountEdit, .In = InEditing, .Also = [] { return !MainDM->HasAccountingPackage(); }},
      {.Target = DueDateEdit, .In = InEditing, .Rights = {S("AllowChangeOfPayment")}},
      {.Target = RecommendedCB, .In = InEditing, .Rights = {S("RecommendPurchaseInvoiceAction")}},
      // Within the limit (a credit note always is), and once approved it
      // stays so on the form.
      {.Target = ApprovedCB, .In = InEditing, .Rights = {S("ApprovePurchaseInvoiceAction")},
       .Also = [this] {
         // A credit note's amount is negative, so -800 is within a limit of 500 and even within a
         // limit of zero. For an ordinary invoice a limit of zero leaves only an amount of zero.
         return !m_approvedAtLoad && PurchaseInvoiceSP->FieldByName(u"Amount").AsCurrency() <= m_approvalLimit;
       }},
  });
}

// The base class loads the record first, as everything after it reads the record's fields.
void TPurchaseInvoiceFrm::SetPrimaryID(qint64 Value) {
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  // Kept apart from the field, so that the rights, the refusal text and the save step can tell an
  // approval asked for in this edit from one the invoice already had.
  m_approvedAtLoad = Approved();
  m_approvedByAtLoad = HasRecord() ? PurchaseInvoiceSP->FieldByName(u"ApprovedBy").Value() : QVariant();
  // The payment as loaded, against which the save step decides whether an amount paid has to be
  // sent.
  m_payment.Remember(PurchaseInvoiceSP);
  showTypeCaptions();
  showTerms();
  showApproval();
  showAmountMatch();
  // The format of the totals depends on the invoice type, so they are worked out again once the
  // new record is in place.
  if (CostTotals)
    CostTotals->Recalculate();
}

void TPurchaseInvoiceFrm::showApproval() {
  // Testing this one box covers both, since buildHeader creates RecommendedCB before it.
  if (!ApprovedCB)
    return;
  // Without the blocker, setting the tick from the record would run the toggled handler as if the
  // user had approved.
  const QSignalBlocker approvedQuiet(ApprovedCB);
  ApprovedCB->setChecked(Approved());
  RecommendedCB->setChecked(HasRecord() && PurchaseInvoiceSP->FieldByName(u"Recommended").AsBoolean());
  // Whether the box is enabled depends on values that have just been loaded, so the rights are
  // applied again. They don't exist yet while the header is being built.
  if (StateRights)
    StateRights->Apply(FormState);
}

void TPurchaseInvoiceFrm::showTypeCaptions() {
  const bool credit = InvoiceType() == kCreditNoteType;
  // Found by the names that buildHeader gives with CaptionNamed. If a name changes there and not
  // here, the label is not found and silently keeps its text.
  if (auto *number = findChild<QLabel *>(S("InvoiceNoLbl")))
    number->setText(credit ? S("Credit Note No") : S("Invoice No"));
  if (auto *date = findChild<QLabel *>(S("InvoiceDateLbl")))
    date->setText(credit ? S("Credit Note Date") : S("Invoice Date"));
}

void TPurchaseInvoiceFrm::showTerms() {
  if (!TermsEdit)
    return;
  // Without a supplier the terms are cleared and the server is not asked.
  const QVariant supplier = HasRecord() ? PurchaseInvoiceSP->FieldByName(u"SupplierCompanyID").Value() : QVariant();
  TermsEdit->setText(supplier.isNull() ? QString()
                                       : MainDM->CommittedCall(S("PurchaseInvoice_GetSupplierTerms"),
                                                               {{S("SupplierID"), supplier}})
                                             .Value(S("PaymentTermDesc"))
                                             .toString());
}

void TPurchaseInvoiceFrm::showAmountMatch() {
  if (!InvAmountEdit || !HasRecord())
    return;
  const TMoney amount = PurchaseInvoiceSP->FieldByName(u"Amount").AsCurrency();
  const TMoney total = ItemTotal();
  // Signs are left out of the comparison, as a credit note keeps its amounts negative: -160
  // against items of -160 is painted as a match just as 160 against 160 is.
  const auto magnitude = [](TMoney m) { return m < TMoney() ? -m : m; };
  // Zero does not count as a match, so a new invoice with no amount and no items starts out red.
  const bool matches = magnitude(amount) == magnitude(total) && magnitude(amount) > TMoney();
  InvAmountEdit->setStyleSheet(matches ? S("background-color: lime;") : S("background-color: red;"));
  // ApprovedCB is enabled by the amount against the user's limit, so the rights are applied again
  // whenever the amount may have changed.
  if (StateRights)
    StateRights->Apply(FormState);
}

void TPurchaseInvoiceFrm::updateDueDate() {
  if (!HasRecord())
    return;
  // A due date set by one who may change it stays; otherwise the
  // supplier's terms give it.
  TField &due = PurchaseInvoiceSP->FieldByName(u"PaymentDueDate");
  // Both conditions are needed: an empty due date is filled in even for a user who may change it,
  // and a date already there is replaced for a user who may not.
  if (!due.IsNull() && StateRights->HasRight(S("AllowChangeOfPayment")))
    return;
  const TField &date = PurchaseInvoiceSP->FieldByName(u"InvoiceDate");
  const TField &supplier = PurchaseInvoiceSP->FieldByName(u"SupplierCompanyID");
  // The terms can only be turned into a date from an invoice date and a supplier. Until both are
  // there the due date stays as it is, and whichever is entered last brings the call here again.
  if (date.IsNull() || supplier.IsNull())
    return;
  due.SetValue(MainDM->CommittedCall(S("PurchaseInvoice_GetSupplierPaymentDate"),
                                     {{S("SupplierID"), supplier.Value()},
                                      {S("Date"), date.Value()},
                                      {S("CreatedDate"), PurchaseInvoiceSP->FieldByName(u"CreatedDate").Value()}})
                   .Value(S("PaymentDate")));
}

// --- a new invoice ---------------------------------------------------------------------

void TPurchaseInvoiceFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  DataSet.FieldByName(u"InvoiceNo").SetValue(QString());
  DataSet.FieldByName(u"InvoiceDate").SetValue(QDate::currentDate());
  // With an amount of zero, showAmountMatch paints the new invoice red until an amount and
  // matching items are entered.
  DataSet.FieldByName(u"Amount").SetValue(0);
  DataSet.FieldByName(u"PurchaseInvoiceTypeID").SetValue(1);
  DataSet.FieldByName(u"PurchaseInvoiceStatusID").SetValue(1);
  // The program setting only gives the starting value; the header's check box can change it for
  // this invoice.
  DataSet.FieldByName(u"InvoiceCalIncGST")
      .SetValue(ProgramOptionIsOn(MainDM->GetProgramSetting(S("InvoiceCalIncGST"))));
  // Remembered after the defaults are set, so that they don't count as a change of payment at the
  // save.
  m_payment.Remember(&DataSet);
}

// --- the save --------------------------------------------------------------------------

// The server checks the items against the amount and the period, and
// records an approval it allows; a refusal says why and keeps the edit.
void TPurchaseInvoiceFrm::declareSaveSteps() {
  // Runs after the post, because the procedures called here take the invoice by its ID and work on
  // what has been written. The server is asked about requisitions only when the approval is new:
  // an unticked box or an earlier approval ends the condition before the call.
  DeclareSaveStep({.Name = S("Check and approve"),
                   .Phase = TSavePhase::AfterPost,
                   .Order = -1000,
                   .Run =
                       [this] {
                         // Requisition lines become assets before an approval.
                         if (ApprovedCB->isChecked() && !m_approvedAtLoad &&
                             Session->Call(S("PurchaseInvoice_CheckAssetRequisitionExists"),
                                           {{S("PurchaseInvoiceID"), QVariant(PrimaryID)}})
                                 .Value(S("Exists"))
                                 .toBool())
                           CreateRequisitionAssets();
                         // Only a database error is turned into a message and a refusal; any other
                         // exception passes on to the caller. The three calls share the form's
                         // Session, and the first that fails skips the rest.
                         try {
                           // Before the check: the payment status follows it.
                           if (m_payment.Changed() && !MainDM->HasAccountingPackage())
                             Session->Call(S("PurchaseInvoice_SetAmountPaid"),
                                           {{S("PurchaseInvoiceID"), QVariant(PrimaryID)},
                                            {S("AmountPaid"), m_payment.Value(S("AmountPaid"))}});
                           // An invoice approved earlier keeps its box ticked, so Approve is sent
                           // as true again at its later saves. The procedure receives the state
                           // wanted, not the change.
                           Session->Call(S("PurchaseInvoice_Save"), {{S("PurchaseInvoiceID"), QVariant(PrimaryID)},
                                                                     {S("Approve"), ApprovedCB->isChecked()},
                                                                     {S("Recommend"), RecommendedCB->isChecked()}});
                           // The orders it pays for are finalised with the invoice's commit.
                           Session->Call(S("PurchaseInvoice_PurchaseOrders_CheckPaid"),
                                         {{S("PurchaseInvoiceID"), QVariant(PrimaryID)}});
                         } catch (const EDatabaseError &e) {
                           // The server's own text is shown, as it holds the reason for the
                           // refusal.
                           MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
                           return false;
                         }
                         return true;
                       },
                   .NamedInErrors = false});
}

// --- registration ----------------------------------------------------------------------

void RegisterPurchaseInvoiceForms() {
  // Registers a function that makes the form, so that it can be opened by class name, as the
  // header's Reference link does, without the caller including this form's header.
  RegisterFormClass(kFormName, [] { return new TPurchaseInvoiceFrm; });
  // A capital line ticked in the picker becomes an asset as this form's do.
  TCostItemSelectDlg::CreateAssetForLine = CreateInvoiceLineAsset;
}
