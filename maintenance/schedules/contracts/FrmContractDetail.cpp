/*
 * Edits one contract, purchase or sales, with its tabs, its save checks and the tabs that work by
 * financial year. The constructor declares data, actions, editors, pages and rights in that order,
 * since each step uses what the earlier ones made, and then runs FormCreate. Afterwards
 * SetPrimaryID and SetFormState are the entry points: after the base class has done its part, they
 * bring captions, counts, account code and tabs into line with the record. The field SalesContract
 * decides the kind throughout, and the radio buttons only display it. A year chosen on one tab is
 * kept in SelectedFinancialYear and handed to the next year tab shown.
 */
#include "FrmContractDetail.h"

#include "ContractRatesPage.h"
#include "ContractYearSelector.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DropDownKeys.h"
#include "FieldBindings.h"
#include "FieldLinks.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "RegisteredDialogs.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

using namespace FormBuilder;

namespace {

const QString kContractFormName = QStringLiteral("TContractDetailFrm");

// A link from a caption to the company form, enabled only while the key field holds a value. With
// a part and its key field it points at one entry inside the company, such as a contact; without
// them both stay empty and it opens the company alone.
TLinkDecl ContractCompanyLink(const char *keyField, const char *part = nullptr, const char *partField = nullptr) {
  return {.Form = S("TCompanyDetailsFrm"),
          .KeyField = S(keyField),
          .Right = S("OpenCompanyDetailsAction"),
          .Part = part ? S(part) : QString(),
          .PartKeyField = partField ? S(partField) : QString(),
          .EnabledWhen = TLinkEnabling::WithKey};
}

} // namespace

// The order of the steps below is binding. Editors take data set pointers, the rights take pages
// and actions as targets, and what follows FormCreate depends on the form having been created.
TContractDetailFrm::TContractDetailFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kContractFormName);
  FormCaption = S("Contract Details");
  WindowCaption = S("Contract");
  FormPrimaryField = S("ContractID");
  TableName = S("Contract");
  CaptionField = S("ContractDescription");
  ConnectionName = S("Contract");
  DeletedRecordRefusal = S("Can not edit record. Record has being deleted.");
  RemembersLastID = true;
  // A failed commit leaves the contract in edit with what was typed.
  KeepsEditAfterFailedCommit = true;
  DefaultDetailsPanelHeight = 370;
  DeclareActionNoun(S("Contract"));
  ContractConnection = FormConnection;

  declareData();
  declareActions();
  Comments = new TCommentLink(this, {.NewActionName = S("NewCommentAction"),
                                     .DeleteQuestion = S("Are you sure you want to delete this Comment Record?")});
  buildHeader();
  buildContractPage();
  buildFigures();
  // The rates page declares its data sets on this form and reads ContractDetailSP, so it comes
  // after declareData. It must also exist before buildPages, which puts its two pages among the
  // tabs.
  RatesPage = new TContractRatesPage(this);
  buildPages();
  joinSidePages();
  // The rights name tabs, buttons and actions as their targets, so all of these must have been
  // made by now.
  declareStateRights();
  declareSaveSteps();
  // The memos lie outside the panels that are disabled when not editing. They are made read-only
  // instead, which leaves long text open to scrolling and copying while browsing.
  StateRules->Follow([this](int state) {
    for (QPlainTextEdit *memo : {OptionsMemo, LongDescMemo})
      memo->setReadOnly(state == fsBrowse);
  });
  // These are the four fields the account code is calculated from, so a change to one of them
  // shows the new code before the contract is saved.
  DeclareFieldChange({S("ServiceTypeID"), S("SiteID"), S("ClientCompanyID"), S("CompanyTenantID")},
                     [this] { showAccountCode(); });
  // The Amount is the yearly rise only while no CPI type is chosen.
  DeclareFieldChange({S("CPISettingID")}, [this] { m_rights->Apply(FormState); });

  // After a failed creation the constructor stops here, so the steps below, which read options and
  // records, do not run on a half-made form.
  FormCreate();
  if (CreationFailed())
    return;
  // The account is shown in one of two ways, never both: the list with its picker when the option
  // is on, the read-only code when it is off.
  const bool editAccount = ProgramOptionIsOn(MainDM->GetProgramSetting(S("EditAccount")));
  for (QWidget *w : {AccountLuCmb, PickAccountBtn})
    w->setVisible(editAccount);
  // This must be settled before showAccountCode is called below, because that method does nothing
  // while the panel is hidden.
  AccountPnl->setVisible(!editAccount);
  // Beside New (a purchase contract) its arrow offers the kind; without
  // sales contracts New alone makes purchase contracts.
  if (!SettingDM || SettingDM->GetBoolSetting(EnableSaleContractSetting)) {
    // Without SettingDM the menu is offered just as if the option were on; only a setting that is
    // read and found off hides the arrow.
    NewMenu = new QMenu(NewKindBtn);
    NewMenu->setObjectName(S("NewMenu"));
    NewMenu->addAction(NewPurchaseContractAction);
    NewMenu->addAction(NewSaleContractAction);
    NewKindBtn->setMenu(NewMenu);
  } else
    NewKindBtn->hide();
  // Run once more now that the form is complete, since the visibility of the account panel was
  // decided only a few lines above.
  showKind();
  showAccountCode();
  wireYearSelectors();
  declareFigureRules();
}

TContractDetailFrm::~TContractDetailFrm() = default;

// --- data -----------------------------------------------------------------------------

void TContractDetailFrm::declareData() {
  // The main record comes first, because the lists below take its fields as their inputs.
  ContractDetailSP = DeclareMainDataSet("ContractDetailSP", "Contract_Detail_ByContractID");
  ListDocumentSP = DeclareRecordDataSet("ListDocumentSP", "Contract_ListDocument_ByContractID");

  // The lists of the other party: a party with one department, tenant,
  // contact or address gets it; a contact of another party goes.
  const auto party = [this](const char *name, const char *procedure, const char *field, const char *key) {
    // The contract's field and the list's key are given separately because their names can differ:
    // the contact is stored in ClientContactID but found by CompanyContactID. When ClientCompanyID
    // changes, the list is read for the new party, the old choice is cleared, and a single
    // candidate is filled in.
    return DeclareDependentList(name, procedure,
                                {.Source = ContractDetailSP,
                                 .SourceField = S("ClientCompanyID"),
                                 .Param = S("@CompanyID"),
                                 .FollowsField = true,
                                 .ClearOnChange = {S(field)},
                                 .FillOnlyCandidate = S(field),
                                 .CandidateKey = S(key)});
  };
  ListDepartmentSP =
      party("ListDepartmentSP", "CompanyDepartment_List_ByCompanyID", "CompanyDepartmentID", "CompanyDepartmentID");
  ListTenantSP = party("ListTenantSP", "Company_CompanyTenants_ByCompanyID", "CompanyTenantID", "CompanyTenantID");
  ListContactSP = party("ListContactSP", "CompanyContact_List_ByCompanyID", "ClientContactID", "CompanyContactID");
  ListAddressSP = party("ListAddressSP", "Contract_Address_ByCompanyID", "ClientBillingAddressID", "CompanyAddressID");
  // Service types follow the contract's function, and choosing another function clears the service
  // type. No FillOnlyCandidate is given, so a single match is left for the user to choose.
  LU_ServiceTypeSP = DeclareDependentList("LU_ServiceTypeSP", "LU_ServiceType_ByFunction",
                                          {.Source = ContractDetailSP,
                                           .SourceField = S("FunctionID"),
                                           .FollowsField = true,
                                           .ClearOnChange = {S("ServiceTypeID")}});
  // The accounts of the contract's department and tenant.
  ListAccountSP = DeclareList(
      "ListAccountSP", "Account_ListAccount_ByDepartment",
      {{.Param = S("CompanyDepartmentID"), .Source = ContractDetailSP, .SourceField = S("CompanyDepartmentID")},
       {.Param = S("CompanyTenantID"), .Source = ContractDetailSP, .SourceField = S("CompanyTenantID")}});

  // The lookups from here on take no input from the record. The financial years among them also
  // fill the four year selectors once they are open.
  LU_ContractTypeSP = DeclareLookup("LU_ContractTypeSP", "LU_ContractType_All");
  LU_ContractStatusSP = DeclareLookup("LU_ContractStatusSP", "LU_ContractStatus_All");
  LU_ContractCategorySP = DeclareLookup("LU_ContractCategorySP", "LU_ContractCategory_All");
  LU_FunctionSP = DeclareLookup("LU_FunctionSP", "LU_Function_All");
  LU_FrequencySP = DeclareLookup("LU_FrequencySP", "LU_Frequency_MonthlyOrLonger");
  LU_CPITypeSP = DeclareLookup("LU_CPITypeSP", "LU_CPIType");
  LU_FinancialYearSP = DeclareLookup("LU_FinancialYearSP", "LU_FinancialYear_All");
  // Clients and suppliers are separate lists although both serve the same field, ClientCompanyID;
  // the kind of contract decides which of the two is on view.
  ListClientSP = DeclareLookup("ListClientSP", "Company_List_Client");
  ListSupplierSP = DeclareLookup("ListSupplierSP", "Company_List_SupplierServiceProvider");
  ListControllerSP = DeclareLookup("ListControllerSP", "CompanyContact_ListController");
  ListSalespersonSP = DeclareLookup("ListSalespersonSP", "CompanyContact_List_ByOwnerCompanyID");
}

void TContractDetailFrm::declareActions() {
  // Both actions lead to NewContract and differ only in the flag they pass. Their rights are added
  // in declareStateRights, where both share the right of the plain New action.
  NewPurchaseContractAction = DeclareAction({.Name = S("NewPurchaseContractAction"),
                                             .Text = S("&Purchase"),
                                             .Run = [this] { NewContract(false); },
                                             .EnabledIn = InBrowse});
  NewSaleContractAction = DeclareAction({.Name = S("NewSaleContractAction"),
                                         .Text = S("&Sales"),
                                         .Run = [this] { NewContract(true); },
                                         .EnabledIn = InBrowse});
  OpenAgreementDocumentAction = DeclareAction({.Name = S("OpenAgreementDocumentAction"),
                                               .Text = S("Open"),
                                               .Run =
                                                   [this] {
                                                     const TField &document =
                                                         ContractDetailSP->FieldByName(u"AgreementDocumentID");
                                                     // The state rights disable the action while the
                                                     // field is empty, and the test here covers a call
                                                     // made in spite of that.
                                                     if (!document.IsNull())
                                                       MainDM->OpenDocument(document.AsLargeInt(), true);
                                                   },
                                               .NeedsRecord = true});
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
}

// --- layout ---------------------------------------------------------------------------

void TContractDetailFrm::buildHeader() {
  TFormFields f(*Fields, this);
  NewKindBtn = new QToolButton(TemplateBtnPanel);
  NewKindBtn->setObjectName(S("NewKindBtn"));
  NewKindBtn->setPopupMode(QToolButton::InstantPopup);
  NewKindBtn->setArrowType(Qt::DownArrow);
  // Places the arrow directly to the right of New. Should New not be in this layout, indexOf gives
  // -1, and -1 + 1 = 0 puts the arrow at the front. A layout of another type leaves the button
  // unplaced.
  if (auto *buttons = qobject_cast<QBoxLayout *>(TemplateBtnPanel->layout()))
    buttons->insertWidget(buttons->indexOf(TemplateNewBtn) + 1, NewKindBtn);
  // The kind: New and loading set it.
  ContractTypeRG = new QWidget(this);
  // The radio buttons share this widget as parent, which makes them exclude each other and lets
  // one rule disable them together.
  ContractTypeRG->setObjectName(S("ContractTypeRG"));
  auto *kind = new QHBoxLayout(ContractTypeRG);
  kind->setContentsMargins(0, 0, 0, 0);
  PurchaseRB = new QRadioButton(S("Purchase"), ContractTypeRG);
  PurchaseRB->setObjectName(S("PurchaseRB"));
  SalesRB = new QRadioButton(S("Sales"), ContractTypeRG);
  SalesRB->setObjectName(S("SalesRB"));
  // Purchase is the starting kind, as in showKind when there is no record.
  PurchaseRB->setChecked(true);
  kind->addWidget(PurchaseRB);
  kind->addWidget(SalesRB);

  const TBoundField controller = f.Lookup(S("ControllerID"), S("Controller"), ListControllerSP,
                                          S("CompanyContactID"), {S("FullName"), S("CompanyName")},
                                          S("ControllerLuCmb"));
  // Dropped down, the active controllers of the contract's site; the list
  // keeps every controller, so that any contract's controller shows.
  if (auto *controllerCmb = controller.As<TLookupComboBox>())
    OfferKeysFrom(controllerCmb, {.KeyField = S("CompanyContactID"), .Inputs = [this] {
      // The inputs are gathered by a function and not fixed here, so they reflect the record of
      // the moment. Without a record an empty value stands for the site, and no field is read.
      return TKeyInputs{{S("Filter"), true},
                        {S("SiteID"), HasRecord() ? ContractDetailSP->FieldByName(u"SiteID").Value() : QVariant()}};
    }});
  // The controller, bound above so that its list could be narrowed, is placed here among the other
  // header fields. Each br starts a new line.
  HeaderPnl = Header{f.Text(S("ContractDescription"), S("Name"), S("ContractDescriptionEdit")),
                     f.Lookup(S("ContractTypeID"), S("Type"), LU_ContractTypeSP, S("ContractTypeID"),
                              {S("ContractTypeDesc")}, S("ContractTypeLuCmb")),
                     ContractTypeRG,
                     br,
                     f.Date(S("StartDate"), S("Start"), S("StartDateEdit")),
                     f.Date(S("FinishDate"), S("Finish"), S("FinishDateEdit")),
                     f.Lookup(S("ContractCategoryID"), S("Category"), LU_ContractCategorySP,
                              S("ContractCategoryID"), {S("ContractCategoryDesc")}, S("ContractCategoryLuCmb")),
                     br,
                     controller,
                     f.Date(S("CancelDate"), S("Cancelled"), S("CancelDateEdit")),
                     f.Number(S("ExpiryWarning"), S("Expiry Warning"), S("ExpiryWarningEdit")),
                     S("Days")}
                  .Page(S("HeaderPnl"), TemplateDetailsPanel);
  // Above the tabs, whichever shows.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, HeaderPnl);
  StateRules->Enable(HeaderPnl, InEditing);

  // The status fields go into the form's status panel and not onto a tab, so they are enabled by
  // the state given when the panel is added.
  StatusPnl = Flow{f.Lookup(S("ContractStatusID"), S("Status"), LU_ContractStatusSP, S("ContractStatusID"),
                            {S("ContractStatusDesc")}, S("ContractStatusLuCmb")),
                   f.Check(S("InActive"), S("InActive"), S("InActiveCB")),
                   f.Check(S("UseScheduleCosts"), S("Use Schedule Budget"), S("UseScheduleCostsCB")),
                   f.Check(S("SingleInvoice"), S("Individual Invoice"), S("SingleInvoiceCB"))}
                  .Page(S("StatusPnl"));
  AddToStatusPanel(StatusPnl, InEditing);
}

void TContractDetailFrm::buildContractPage() {
  TFormFields f(*Fields, this);
  // Supplier and client are two editors on one field, each with its own list and caption. Both are
  // placed in the same line of the form, and showKind leaves only the one for the contract's kind
  // visible.
  const TBoundField supplier =
      f.Lookup(S("ClientCompanyID"), S("Supplier"), ListSupplierSP, S("CompanyID"), {S("CompanyName")},
               S("SupplierLuCmb"))
          .LinksTo(S("SupplierLbl"), ContractCompanyLink("ClientCompanyID"));
  const TBoundField client =
      f.Lookup(S("ClientCompanyID"), S("Client"), ListClientSP, S("CompanyID"), {S("CompanyName")},
               S("ClientLuCmb"))
          .LinksTo(S("ClientLbl"), ContractCompanyLink("ClientCompanyID"));
  SupplierLuCmb = supplier.Editor;
  ClientLuCmb = client.Editor;
  // The link opens the other party's company at its Contact part, on the contact chosen. The
  // department and tenant links below work the same way with their own parts.
  const TBoundField contact =
      f.Lookup(S("ClientContactID"), S("Contact"), ListContactSP, S("CompanyContactID"), {S("FullName")},
               S("ContactLuCmb"))
          .LinksTo(S("ContactLbl"), ContractCompanyLink("ClientCompanyID", "Contact", "ClientContactID"));
  const TBoundField address = f.Lookup(S("ClientBillingAddressID"), S("Shipping Address"), ListAddressSP,
                                       S("CompanyAddressID"), {S("AddressDesc")}, S("AddressLuCmb"))
                                  .CaptionNamed(S("AddressLbl"));
  const TBoundField department =
      f.Lookup(S("CompanyDepartmentID"), S("Department"), ListDepartmentSP, S("CompanyDepartmentID"),
               {S("DepartmentDesc")}, S("DepartmentLuCmb"))
          .LinksTo(S("DepartmentLbl"), ContractCompanyLink("ClientCompanyID", "Department", "CompanyDepartmentID"));
  // Each row of the list shows the tenant with its debtor and customer numbers, which helps to
  // tell tenants of similar name apart.
  const TBoundField tenant =
      f.Lookup(S("CompanyTenantID"), S("Company Tenant"), ListTenantSP, S("CompanyTenantID"),
               {S("CompanyTenant"), S("DebtorID"), S("CustomerNumber")}, S("TenantLuCmb"))
          .RenamedBy(S("TenantLabel"))
          .LinksTo(S("TenantLbl"), ContractCompanyLink("ClientCompanyID", "Tenant", "CompanyTenantID"));
  const TBoundField account =
      f.Lookup(S("AccountID"), S("Account"), ListAccountSP, S("AccountID"), {S("C_AccountDisplay")},
               S("AccountLuCmb"))
          .PickWith(S("PickAccountBtn"), {.ClassName = S("TAccountSelectDlg"), .Filter = [this] {
                      // Read when the filter is asked for, so the picker gets the tenant the
                      // contract has then and not the one it had when the form was built.
                      return QVariantMap{
                          {S("CompanyTenantID"), ContractDetailSP->FieldByName(u"CompanyTenantID").AsInteger()}};
                    }});
  AccountLuCmb = account.Editor;
  PickAccountBtn = account.Picker;
  // The account: chosen when the option EditAccount is on, otherwise the
  // code the contract's jobs book to.
  AccountPnl = new QLabel(this);
  AccountPnl->setObjectName(S("AccountPnl"));
  AccountPnl->setTextInteractionFlags(Qt::TextSelectableByMouse);
  AccountPnl->setFrameShape(QFrame::StyledPanel);
  // One row holds both forms of the account. Since only one of them is visible at a time, the
  // visible one takes the full width: list and label have stretch 1, the picker button none.
  auto *accountRow = new QWidget(this);
  auto *accountBox = new QHBoxLayout(accountRow);
  accountBox->setContentsMargins(0, 0, 0, 0);
  accountBox->addWidget(account.Editor, 1);
  accountBox->addWidget(account.Picker);
  accountBox->addWidget(AccountPnl, 1);
  const TBoundField serviceType =
      f.Lookup(S("ServiceTypeID"), S("Service Type"), LU_ServiceTypeSP, S("ServiceTypeID"), {S("ServiceTypeDesc")},
               S("ServiceTypeLuCmb"))
          .PickWith(S("PickServiceTypeBtn"), {.ClassName = S("TServiceTypeSelectDlg")});
  const TBoundField amount = f.Number(S("IncAmount"), S("Amount"), S("IncAmountEdit"));
  // Kept because the state rights treat this editor on its own: it needs an empty CPI type besides
  // the editing state.
  IncAmountEdit = amount.Editor;
  QPushButton *openAgreement = Parts().Button(OpenAgreementDocumentAction, S("OpenAgreementDocumentBtn"));

  // Not const like the other fields, because a picker may be attached to it below before it is
  // laid out.
  TBoundField options = f.Memo(S("Options"), S("Detail"), S("OptionsMemo"));
  OptionsMemo = options.As<QPlainTextEdit>();
  // The merge fields the server fills in, picked in the reporting's field
  // picker when it is installed.
  if (RegisteredFormClasses().contains(S("TSelectFieldsDlg"))) {
    // The button sits beside the memo and so outside ContractPnl. It therefore needs its own rule
    // to be enabled only while editing.
    options = options.WithPicker(S("InsertFieldBtn"), [this] { InsertField(); });
    options.Picker->setText(S("Insert Field"));
    options.Picker->setFixedWidth(options.Picker->sizeHint().width());
    StateRules->Enable(options.Picker, InEditing);
  }

  // Supplier and client stand next to each other in the same line, so hiding one lets the other
  // take its place without a gap in the form.
  ContractPnl = FormBuilder::Form{f.Text(S("ClientPurchaseOrderNo"), S("PO Nº"), S("ClientPurchaseOrderNoEdit")),
                                  supplier,
                                  client,
                                  br,
                                  contact,
                                  address,
                                  br,
                                  department,
                                  tenant,
                                  br,
                                  S("Account"),
                                  accountRow,
                                  serviceType,
                                  br,
                                  f.Lookup(S("FunctionID"), S("Function"), LU_FunctionSP, S("FunctionID"),
                                           {S("FunctionDesc")}, S("FunctionLuCmb")),
                                  f.Lookup(S("FrequencyID"), S("Frequency"), LU_FrequencySP, S("FrequencyID"),
                                           {S("FrequencyName")}, S("FrequencyLuCmb")),
                                  br,
                                  f.Lookup(S("CPISettingID"), S("CPI"), LU_CPITypeSP, S("ReviewTypeID"),
                                           {S("ReviewTypeDesc")}, S("CPISettingLuCmb")),
                                  amount,
                                  S("%"),
                                  br,
                                  f.Money(S("ContractValue"), S("Contract Value"), S("ContractValueEdit")),
                                  f.Money(S("ApprovalLimitAmount"), S("Approval Amount"), S("ApprovalLimitAmountEdit")),
                                  br,
                                  f.Lookup(S("SalespersonID"), S("Salesperson"), ListSalespersonSP,
                                           S("CompanyContactID"), {S("FullName")}, S("SalespersonLuCmb")),
                                  f.Lookup(S("AgreementDocumentID"), S("Agreement Document"), ListDocumentSP,
                                           S("DocumentID"), {S("DocumentName")}, S("AgreementDocumentLuCmb")),
                                  openAgreement}
                    .Page(S("ContractPnl"));
  // One rule covers every editor in the panel. The rule for the Amount in declareStateRights
  // narrows this further for that editor.
  StateRules->Enable(ContractPnl, InEditing);
  // The captions are kept for showKind, which hides them with their editors or changes their text.
  // A null SupplierLbl also tells showKind that the layout has not been built yet.
  SupplierLbl = supplier.Caption();
  ClientLbl = client.Caption();
  AddressLbl = address.Caption();
  // The memo stands in a column beside the panel and not within it, so disabling the panel while
  // browsing does not reach it.
  ContractTS = Row{ContractPnl, Column{options}}.Page(S("ContractTS"));
  const TBoundField longDesc = f.Memo(S("ContractLongDescription"), QString(), S("LongDescMemo"));
  LongDescMemo = longDesc.As<QPlainTextEdit>();
  DescriptionTS = Column{longDesc}.Page(S("DescriptionTS"));
}

// Adds the tabs from left to right. Later code finds a tab by its page pointer, so the order can
// change without upsetting the counts or the year selectors.
void TContractDetailFrm::buildPages() {
  const auto yearPage = [this](const char *name, TContractYearSelector *&selector, const char *selectorName) {
    // The selector is passed as a reference to the member pointer, so making the page also fills
    // ScheduleYear, FinancialYear and the other two, which YearSelectorOf relies on.
    selector = new TContractYearSelector(S(selectorName), this);
    return Column{Row{S("Financial Year"), selector, st}, st}.Page(S(name));
  };
  // Makes a page that has only its object name, with no layout yet. DocumentsTS, for one, is
  // handed to the TDocument that works on it.
  const auto emptyPage = [](const char *name) {
    auto *page = new QWidget;
    page->setObjectName(S(name));
    return page;
  };
  AddDetailsPage(ContractTS, S("Contracts"));
  AddDetailsPage(DescriptionTS, S("Description"));
  SubContractorTS = emptyPage("SubContractorTS");
  AddDetailsPage(SubContractorTS, S("Sub Contractor"));
  SchedulesTS = yearPage("SchedulesTS", ScheduleYear, "ScheduleYearSelector");
  // The zero is a starting caption. For the job history and the assets, showCounts replaces it
  // each time a contract is loaded.
  AddDetailsPage(SchedulesTS, S("Schedules (0)"));
  SitesTS = emptyPage("SitesTS");
  AddDetailsPage(SitesTS, S("Sites (0)"));
  FinancialTS = yearPage("FinancialTS", FinancialYear, "FinancialYearSelector");
  AddDetailsPage(FinancialTS, S("Financial"));
  SalesInvoicesTS = yearPage("SalesInvoicesTS", SalesInvoiceYear, "SalesInvoiceYearSelector");
  AddDetailsPage(SalesInvoicesTS, S("Sales Invoices (0)"));
  PurchaseInvoicesTS = yearPage("PurchaseInvoicesTS", PurchaseInvoiceYear, "PurchaseInvoiceYearSelector");
  AddDetailsPage(PurchaseInvoicesTS, S("Purchase Invoices (0)"));
  // The pages were built by RatesPage and are only borrowed here, so that the rate tabs get their
  // place among the others.
  WorkTypeRatesTS = RatesPage->WorkTypeRatesTS;
  AddDetailsPage(WorkTypeRatesTS, S("Work Type Rates"));
  CostTypeRatesTS = RatesPage->CostTypeRatesTS;
  AddDetailsPage(CostTypeRatesTS, S("Cost Type Rates"), RatesPage->MarkupCostTypeSP);
  JobHistoryTS = emptyPage("JobHistoryTS");
  AddDetailsPage(JobHistoryTS, S("Job History (0)"));
  AssetsTS = emptyPage("AssetsTS");
  AddDetailsPage(AssetsTS, S("Assets (0)"));
  DocumentsTS = emptyPage("DocumentsTS");
  Document = new TDocument(this, {.Kind = ContractDocumentKind, .Page = DocumentsTS});
  AddDetailsPage(DocumentsTS, S("Documents"));
  CommentsTS = Comments->AddPage();
  CommentsTS->setObjectName(S("CommentsTS"));
  // Connected after all the tabs have been added, so that the changes of current tab while they
  // are being added do not run pageShown on a half-built form.
  connect(DetailsPageControl, &QTabWidget::currentChanged, this, [this] { RunGuarded(this, [this] { pageShown(); }); });
}

void TContractDetailFrm::declareStateRights() {
  // The record-state field is the kind: the invoice and sub-contractor
  // tabs show by it. The kind itself is shown, never chosen here: New and
  // loading set it.
  TStateRightsTable *rights = m_rights = DeclareStateRights(S("SalesContract"));
  // HasRecord is tested first, so the field is not read without a record; the Amount then stays
  // disabled.
  const auto cpiEmpty = [this] { return HasRecord() && ContractDetailSP->FieldByName(u"CPISettingID").IsNull(); };
  // StateValues are compared with SalesContract. For a sales contract it is true, so the sales
  // invoices show while the purchase invoices and the sub-contractor tab are hidden; for a
  // purchase contract it is the reverse. InNoState keeps the kind disabled in every state.
  rights->Add({{.Target = ContractTypeRG, .In = InNoState},
               {.Target = SalesInvoicesTS, .StateValues = {true}, .Shows = true},
               {.Target = PurchaseInvoicesTS, .StateValues = {false}, .Shows = true},
               {.Target = SubContractorTS, .StateValues = {false}, .Shows = true},
               {.Target = NewPurchaseContractAction, .In = InBrowse, .Rights = {S("NewContractAction")}},
               {.Target = NewSaleContractAction, .In = InBrowse, .Rights = {S("NewContractAction")}},
               {.Target = NewKindBtn, .In = InBrowse, .Rights = {S("NewContractAction")}},
               {.Target = IncAmountEdit, .In = InEditing, .Also = cpiEmpty},
               {.Target = OpenAgreementDocumentAction, .Also = [this] {
                  return HasRecord() && !ContractDetailSP->FieldByName(u"AgreementDocumentID").IsNull();
                }}});
}

// --- the save ------------------------------------------------------------------------

void TContractDetailFrm::declareSaveSteps() {
  // The key is read when a step runs and not now, when no contract is loaded. The steps capture
  // this function by copy, because they outlive the local variable.
  const auto key = [this] { return QVariant(ContractDetailSP->FieldByName(u"ContractID").AsLargeInt()); };
  // Asked before the validation, so a contract with duplicate schedules is turned back before
  // anything is posted.
  DeclareSaveStep({.Name = S("Duplicate schedules"),
                   .Phase = TSavePhase::BeforeValidation,
                   .Order = 100,
                   .Run =
                       [this, key] {
                         // HasDuplicates goes in as false and comes back with the server's answer.
                         // No duplicates means true, and the save goes on.
                         if (!Session
                                  ->Call(S("Contract_CheckDuplicateSchedules_ByContractID"),
                                         {{S("ContractID"), key()}, {S("HasDuplicates"), false}})
                                  .Out<bool>(S("HasDuplicates")))
                           return true;
                         MessageDlg(S("This Contract has duplicate schedules. Please correct this before saving."),
                                    TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
                         // The user has just been told why, and NamedInErrors is off for this
                         // step.
                         return false;
                       },
                   .NamedInErrors = false});
  // Runs after the post, so the server judges the contract with the values just written and not
  // with the earlier ones.
  DeclareSaveStep({.Name = S("Schedules of an expired contract"),
                   .Phase = TSavePhase::AfterPost,
                   .Order = 100,
                   .Run = [this, key] {
                     // The question is joined by &&, so it appears only for an expired contract,
                     // and the schedules are made inactive only on Yes.
                     if (Session
                             ->Call(S("Contract_CheckContractExpired_ByContractID"),
                                    {{S("ContractID"), key()}, {S("Expired"), false}})
                             .Out<bool>(S("Expired")) &&
                         MessageDlg(S("This Contract has expired. Would you like to make all the attached Schedules "
                                      "inactive?"),
                                    TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) == mrYes)
                       Session->Call(S("Contract_SetSchedulesInActive_ByContractID"), {{S("ContractID"), key()}});
                     // The answer concerns the schedules alone: No leaves them active, and the
                     // save goes on either way.
                     return true;
                   }});
}

// --- the record -----------------------------------------------------------------------

bool TContractDetailFrm::IsSalesContract() const {
  // Having no record counts as a purchase contract, and the field is not read then.
  return HasRecord() && ContractDetailSP->FieldByName(u"SalesContract").AsBoolean();
}

void TContractDetailFrm::NewContract(bool sales) {
  // A new contract is started only from browse, so one being edited is never replaced by a call
  // from elsewhere.
  if (FormState != fsBrowse)
    return;
  // The kind cannot be passed through NewActionExecute, so it waits in this member until
  // InitNewRecord writes it to the new row.
  m_newSales = sales;
  (sales ? SalesRB : PurchaseRB)->setChecked(true);
  NewActionExecute();
  // InitNewRecord clears the flag too. Clearing it here covers the case that no row was made, so
  // that a later plain New does not become a sales contract.
  m_newSales = false;
  // Reads the kind back from the record. If no new contract came about, the radio buttons return
  // to the kind of the contract still shown.
  showKind();
}

void TContractDetailFrm::InitNewRecord(TDataSet &DataSet) {
  // The base class fills in its values first, so that the null tests below see them and the kind
  // set here has the last word.
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  // Only flags still null are set to false, so a value already given to the new row is kept.
  for (const char16_t *flag : {u"InActive", u"SingleInvoice"})
    if (DataSet.FieldByName(flag).IsNull())
      DataSet.FieldByName(flag).SetValue(false);
  DataSet.FieldByName(u"SalesContract").SetValue(m_newSales);
  // The opposite of the kind: a new purchase contract starts with the schedule budget in use, a
  // new sales contract without it.
  DataSet.FieldByName(u"UseScheduleCosts").SetValue(!m_newSales);
  // The plain New makes purchase contracts.
  m_newSales = false;
}

// The base class runs first, because everything after it reads PrimaryID and the record. This is
// the one place where the counts on the tabs are read again.
void TContractDetailFrm::SetPrimaryID(qint64 Value) {
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  showKind();
  showCounts();
  showAccountCode();
  figuresLoaded();
  loadSidePages();
}

// The kind is shown again on each change of state, since leaving an edit can put back another
// record: after a new sales contract is undone, the purchase contract shown before gets its own
// captions and tabs again.
void TContractDetailFrm::SetFormState(int State) {
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  showKind();
  figuresStateChanged(State);
  showSidePagesState();
}

// The captions, boxes, tabs and rate columns of the kind shown.
void TContractDetailFrm::showKind() {
  // The base class can set a state before the editors exist, and there is nothing to show until
  // buildContractPage has run.
  if (!SupplierLbl)
    return;
  // Taken from the record and not from the radio buttons, which are set from it here.
  const bool sales = IsSalesContract();
  (sales ? SalesRB : PurchaseRB)->setChecked(true);
  // The cast gives both entries of the list the same pointer type, without which the loop would
  // not compile.
  for (QWidget *w : {SupplierLuCmb, static_cast<QWidget *>(SupplierLbl)})
    w->setVisible(!sales);
  for (QWidget *w : {ClientLuCmb, static_cast<QWidget *>(ClientLbl)})
    w->setVisible(sales);
  if (AddressLbl)
    AddressLbl->setText(sales ? S("Billing Address") : S("Shipping Address"));
  // The columns depend on the kind as well, so they are laid out again on every call, even when
  // the kind has stayed the same.
  RatesPage->ShowRateColumns(sales);
  // A tab of the other kind gives way to its counterpart.
  QWidget *current = DetailsPageControl->currentWidget();
  // The state rights hide the tab of the other kind, so the user is moved to the matching one.
  // Changing the tab also runs pageShown, and the new tab thereby takes over the year chosen.
  if (sales && current == PurchaseInvoicesTS)
    DetailsPageControl->setCurrentWidget(SalesInvoicesTS);
  else if (!sales && current == SalesInvoicesTS)
    DetailsPageControl->setCurrentWidget(PurchaseInvoicesTS);
}

// The tabs whose lists are read elsewhere count the contract's rows here.
void TContractDetailFrm::showCounts() {
  // Both stay 0 for a contract without a key yet, and the server is not asked.
  int jobs = 0, assets = 0;
  if (PrimaryID > 0) {
    // Count is sent as 0 and read back from the same parameter, here and in the call for the
    // assets.
    jobs = Session->Call(S("Contract_JobHistoryCount_ByContractID"), {{S("ContractID"), PrimaryID}, {S("Count"), 0}})
               .Out<int>(S("Count"));
    assets = Session->Call(S("ContractDate_AssetCount_ByContractID"), {{S("ContractID"), PrimaryID}, {S("Count"), 0}})
                 .Out<int>(S("Count"));
  }
  // The position is looked up from the page each time. With 3 jobs the tab reads "Job History
  // (3)".
  DetailsPageControl->setTabText(DetailsPageControl->indexOf(JobHistoryTS), S("Job History (%1)").arg(jobs));
  DetailsPageControl->setTabText(DetailsPageControl->indexOf(AssetsTS), S("Assets (%1)").arg(assets));
}

void TContractDetailFrm::showAccountCode() {
  // isHidden is true only when the panel itself was hidden, not when another tab covers it. The
  // code is therefore kept up to date behind other tabs, and not calculated at all when the
  // account is chosen from the list.
  if (!AccountPnl || AccountPnl->isHidden())
    return;
  // Stays empty without a record, so the code of the contract shown before is cleared from the
  // panel.
  QString code;
  // A sales contract's account names no supplier.
  if (HasRecord())
    code = MainDM->CalculateAccountCode(
        ContractDetailSP->FieldByName(u"ServiceTypeID").AsInteger(), ContractDetailSP->FieldByName(u"SiteID").AsInteger(),
        IsSalesContract() ? 0 : ContractDetailSP->FieldByName(u"ClientCompanyID").AsInteger(),
        ContractDetailSP->FieldByName(u"CompanyTenantID").AsInteger());
  AccountPnl->setText(code);
}

// --- financial years --------------------------------------------------------------------

TContractYearSelector *TContractDetailFrm::YearSelectorOf(QWidget *page) const {
  // The one place that pairs a tab with its selector. A new tab that works by year must be added
  // here, and also to the lists in LookupsOpened and wireYearSelectors.
  if (page == SchedulesTS)
    return ScheduleYear;
  if (page == FinancialTS)
    return FinancialYear;
  if (page == SalesInvoicesTS)
    return SalesInvoiceYear;
  if (page == PurchaseInvoicesTS)
    return PurchaseInvoiceYear;
  // Tabs without a year give null, which pageShown takes as nothing to do.
  return nullptr;
}

// Each filling selects the year that holds today. SelectedFinancialYear is left as it is, and
// pageShown puts that year back when a year tab is next shown.
void TContractDetailFrm::LookupsOpened() {
  for (TContractYearSelector *selector : {ScheduleYear, FinancialYear, SalesInvoiceYear, PurchaseInvoiceYear})
    if (selector)
      selector->Fill(*LU_FinancialYearSP);
}

void TContractDetailFrm::wireYearSelectors() {
  // These four pages each have a selector once buildPages has run, so the result is used without a
  // null test. This must not be called earlier.
  for (QWidget *page : {SchedulesTS, FinancialTS, SalesInvoicesTS, PurchaseInvoicesTS}) {
    YearSelectorOf(page)->Chosen = [this, page](const QString &year) {
      // The year is remembered before the signal goes out, so whoever receives it already finds
      // the new value in SelectedFinancialYear.
      SelectedFinancialYear = year;
      Q_EMIT FinancialYearChosen(page, year);
    };
  }
}

// A tab of a financial year follows the year chosen on another.
void TContractDetailFrm::pageShown() {
  QWidget *page = DetailsPageControl->currentWidget();
  TContractYearSelector *selector = YearSelectorOf(page);
  // Nothing is done for a tab without a year, before the user has chosen a year, or when the tab
  // already shows it. The last test avoids loading the same year again on each visit.
  if (!selector || SelectedFinancialYear.isEmpty() || selector->Year() == SelectedFinancialYear)
    return;
  // SetYear is silent, so the signal is sent here, once. If 2023 - 2024 was chosen on Schedules,
  // opening Financial selects that year and reports it for the Financial page. A year missing from
  // the list changes nothing.
  if (selector->SetYear(SelectedFinancialYear))
    Q_EMIT FinancialYearChosen(page, SelectedFinancialYear);
}

// --- the form's own commands ------------------------------------------------------------

void TContractDetailFrm::InsertField() {
  // The button is enabled only while editing, and this test holds for other callers too: a field
  // must not be put into a contract that is not being edited.
  if (FormState == fsBrowse || !HasRecord())
    return;
  InsertMergeFields(this, ContractFieldList, OptionsMemo);
}

// Registers the form under its class name, the same text as its object name. The function given
// makes a new form without a parent on each call, so a form exists only once one is asked for.
void RegisterContractForms() {
  RegisterFormClass(kContractFormName, [] { return new TContractDetailFrm; });
}
