/*
 * Builds the lease maintenance form and the rules that keep a lease consistent while it is edited.
 * Data sets are declared first, then the header and pages whose editors are bound to the main
 * lease record, then the field rules and save steps, and only then is the form created. In an
 * edit, a changed field runs a handler that writes related fields of the same record, so choosing
 * a site can lead on to the tenancy and the outgoing percentage. Saving runs server procedures
 * after the record is posted. Assigning a lease opens an edit, moves the form to the successor and
 * remembers the earlier lease so that Cancel can return to it.
 */
#include "FrmLease.h"

#include "DlgCPISetting.h"
#include "DlgLeaseRule.h"
#include "LeaseOptionPages.h"
#include "LeaseReviewPage.h"
#include "LeaseTerms.h"
#include "LeaseHistoryPages.h"
#include "LeaseOutgoingPage.h"
#include "LeaseTotals.h"

#include "ChildList.h"
#include "GridPage.h"
#include "ADODataSet.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "FieldLinks.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTabWidget>

using namespace FormBuilder;

namespace {

// Used both as the object name and as the name the form is registered under, so the two stay the
// same.
const QString kLeaseFormName = QStringLiteral("TLeaseFrm");

// The key field is the lease's own field that holds the target's key, which need not share the
// target's name: the job link uses FeeID. Without a part the two part strings stay empty and the
// link is to the form as a whole.
TLinkDecl LeaseLink(const char *form, const char *keyField, const char *right, const char *part = nullptr,
                    const char *partField = nullptr) {
  return {.Form = S(form),
          .KeyField = S(keyField),
          .Right = S(right),
          .Part = part ? S(part) : QString(),
          .PartKeyField = partField ? S(partField) : QString(),
          .EnabledWhen = TLinkEnabling::WithKey};
}

// Rows of a list whose InActive is not set.
int ActiveRows(TDataSet &list, QVariant *onlyKey, const char16_t *keyField) {
  // The key handed back is that of the last active row met, so it means something only when the
  // result is 1: active 5, inactive 6 and active 9 give 2 and the key 9. The scan moves the list's
  // current row to the end, so callers must locate their row again. A closed list counts as 0 and
  // leaves the key alone.
  int count = 0;
  if (!list.Active())
    return 0;
  list.First();
  while (!list.Eof()) {
    if (!list.FieldByName(u"InActive").AsBoolean()) {
      ++count;
      if (onlyKey)
        *onlyKey = list.FieldByName(keyField).Value();
    }
    list.Next();
  }
  return count;
}

} // namespace

TLeaseFrm::TLeaseFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kLeaseFormName);
  FormCaption = S("Lease Details");
  WindowCaption = S("Leases");
  FormPrimaryField = S("LeaseID");
  TableName = S("Lease");
  CaptionField = S("LeaseID");
  ConnectionName = S("Lease");
  LookupOpenRefusal = S("Local lookup table can not open");
  DeletedRecordRefusal = S("Can not edit record. Record has being deleted.");
  RemembersLastID = true;
  // A failed commit leaves the lease in edit with what was typed.
  KeepsEditAfterFailedCommit = true;
  DocumentTypeIDs = {LeaseDocumentKind};
  DeclareActionNoun(S("Lease"));
  LeaseConnection = FormConnection;

  // Must come before the builders: they pass these data set pointers on as lookup lists, and a
  // pointer taken earlier would not yet be set.
  declareData();
  AssignLeaseAction = DeclareAction({.Name = S("AssignLeaseAction"),
                                     .Text = S("Assign Lease"),
                                     .Run = [this] { AssignLeaseActionExecute(); },
                                     .ShownIn = ShownAsButton,
                                     .EnabledIn = InBrowse,
                                     .NeedsRecord = true});
  buildHeader();
  buildDetailPage();
  buildChargePage();
  OutgoingPage = new TLeaseOutgoingPage(this);
  HistoryPages = new TLeaseHistoryPages(this);
  // Needs both pages to exist, so it stands after the history pages are made and not where the
  // outgoing page is.
  OutgoingPage->YearCombos.push_back(HistoryPages->InvoiceYearCmb);
  ReviewPage = new TLeaseReviewPage(this);
  OptionPages = new TLeaseOptionPages(this);
  // Follows the page builders because the rights declared in it take the company and tenant combos
  // as targets.
  declareRules();
  declareSaveSteps();
  // The summary and permitted use memos lie outside the panels enabled by state, so this is what
  // keeps them from being typed in while browsing. Read-only text can still be scrolled and
  // copied.
  StateRules->Follow([this](int state) {
    for (QPlainTextEdit *memo : {LeaseSummaryMemo, PermittedUseMemo, CarParkCommentMemo})
      memo->setReadOnly(state == fsBrowse);
  });

  FormCreate();
  // A form that could not be created gets no Cancel handling below, as there is no lease to go
  // back to.
  if (CreationFailed())
    return;
  // After the base's Cancel: a lease assigned in the edit gives way to the
  // one shown before Assign.
  connect(CancelAction, &QAction::triggered, this, [this] {
    // Acts only when the cancel really ended in browse and an assign had been started. With lease
    // 41 assigned to 57, Cancel shows 41 again.
    if (FormState != fsBrowse || LeaseBeforeAssign == 0)
      return;
    // Taken aside and zeroed before the move, so that the next Cancel, of an ordinary edit, does
    // not jump to this lease again.
    const qint64 before = LeaseBeforeAssign;
    LeaseBeforeAssign = 0;
    SetPrimaryID(before);
  });
}

TLeaseFrm::~TLeaseFrm() = default;

// --- data -----------------------------------------------------------------------------

void TLeaseFrm::declareData() {
  LeaseDetailSP = DeclareMainDataSet("LeaseDetailSP", "Lease_Details_ByLeaseID");
  SiteDetailSP = DeclareRecordDataSet("SiteDetailSP", "Lease_GetSiteDetail_ByLeaseID");
  // The tenancies depend on the lease's site. A change of site also clears SiteTenancyID, because
  // the tenancy chosen before belongs to the former site.
  ListTenancySP = DeclareDependentList("ListTenancySP", "Site_ListTenancy_BySiteID",
                                       {.Source = LeaseDetailSP,
                                        .SourceField = S("SiteID"),
                                        .Param = S("@SiteID"),
                                        .FollowsField = true,
                                        .ClearOnChange = {S("SiteTenancyID")}});
  // LeaseID is given as a function, not a value: PrimaryID changes as the form moves between
  // leases, and a value taken here would stay what it was during construction.
  ListTenantSP = DeclareList(
      "ListTenantSP", "Company_ListTenantNotAssignedToLease_ByCompanyID",
      {{.Param = S("CompanyID"), .Source = LeaseDetailSP, .SourceField = S("CompanyID")},
       {.Param = S("LeaseID"), .Value = [this] { return QVariant(PrimaryID); }},
       {.Param = S("SiteID"), .Source = LeaseDetailSP, .SourceField = S("SiteID")}});
  ListTenantContactSP = DeclareDependentList("ListTenantContactSP", "CompanyContact_List_ByCompanyID",
                                             {.Source = LeaseDetailSP,
                                              .SourceField = S("CompanyID"),
                                              .Param = S("@CompanyID"),
                                              .FollowsField = true});
  LU_SiteSP = DeclareLookup("LU_SiteSP", "Site_List_All");
  LU_LeaseTypeSP = DeclareLookup("LU_LeaseTypeSP", "LU_LeaseType_All");
  LU_LeaseStatusSP = DeclareLookup("LU_LeaseStatusSP", "LU_LeaseStatus_All");
  ListControllerSP = DeclareLookup("ListControllerSP", "CompanyContact_ListController");
  ListClientSP = DeclareLookup("ListClientSP", "Company_List_Tenant");
  LU_ChargeTypeSP = DeclareLookup("LU_ChargeTypeSP", "LU_ChargeType_All");
  LeaseChargeTypeSP = DeclareRecordDataSet("LeaseChargeTypeSP", "Lease_LeaseCharge_ByLeaseID");
}

void TLeaseFrm::buildHeader() {
  TFormFields f(*Fields, this);
  HeaderPnl = Header{f.Lookup(S("SiteID"), S("Site"), LU_SiteSP, S("SiteID"), {S("SiteName")}, S("SiteLUCmb"))
                         .LinksTo(S("SiteLbl"), LeaseLink("TSiteDetailsFrm", "SiteID", "OpenSiteDetailsAction")),
                     f.Lookup(S("SiteTenancyID"), S("Tenancy"), ListTenancySP, S("SiteTenancyID"),
                              {S("TenancyName")}, S("TenancyLUCmb"))
                         .LinksTo(S("TenancyLbl"), LeaseLink("TSiteDetailsFrm", "SiteID", "OpenSiteDetailsAction",
                                                             "Tenancy", "SiteTenancyID")),
                     br,
                     f.Lookup(S("LeaseTypeID"), S("Type"), LU_LeaseTypeSP, S("LeaseTypeID"), {S("LeaseTypeDesc")},
                              S("LeaseTypeLuCmb")),
                     f.Text(S("LeaseNumber"), S("Lease No."), S("LeaseNumberEdit"))}
                  .Page(S("HeaderPnl"), TemplateDetailsPanel);
  // Index 0 puts the header above whatever the details panel already holds. The panel's layout
  // belongs to the base form, hence the cast and the test.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, HeaderPnl);
  StateRules->Enable(HeaderPnl, InEditing);

  StatusPnl = Flow{f.Lookup(S("LeaseStatusID"), S("Status"), LU_LeaseStatusSP, S("LeaseStatusID"),
                            {S("LeaseStatusDesc")}, S("StatusLuCmb")),
                   f.Check(S("InActive"), S("Inactive"), S("InactiveCB")),
                   f.Check(S("IgnoreFee"), S("Ignore Lease Fee"), S("IgnoreFeeCB")),
                   f.Check(S("SecurityRequired"), S("Security Required"), S("SecurityRequiredCB")),
                   f.Check(S("Agent"), S("Leased by agent"), S("WithAgentCB"))}
                  .Page(S("StatusPnl"));
  AddToStatusPanel(StatusPnl, InEditing);
}

void TLeaseFrm::buildDetailPage() {
  TFormFields f(*Fields, this);
  const TBoundField company =
      f.Lookup(S("CompanyID"), S("Tenant Company"), ListClientSP, S("CompanyID"), {S("CompanyName")},
               S("CustomerCompanyLUCmb"))
          .LinksTo(S("TenantCompanyLbl"), LeaseLink("TCompanyDetailsFrm", "CompanyID", "OpenCompanyDetailsAction"));
  // This combo and the tenant's are kept in members because declareRules() locks them by
  // partiesKept().
  CustomerCompanyLUCmb = company.Editor;
  const TBoundField tenant =
      f.Lookup(S("CompanyTenantID"), S("Tenant"), ListTenantSP, S("CompanyTenantID"),
               {S("CompanyTenant"), S("DebtorID"), S("CustomerNumber")}, S("TenantLUCmb"))
          .RenamedBy(S("TenantLabel"))
          .LinksTo(S("TenantLbl"), LeaseLink("TCompanyDetailsFrm", "CompanyID", "OpenCompanyDetailsAction", "Tenant",
                                             "CompanyTenantID"));
  TenantLUCmb = tenant.Editor;
  const TBoundField contact =
      f.Lookup(S("CompanyTenantContactID"), S("Tenant Contact"), ListTenantContactSP, S("CompanyContactID"),
               {S("FullName")}, S("TenantContactLUCmb"))
          .LinksTo(S("TenantContactLbl"), LeaseLink("TCompanyDetailsFrm", "CompanyID", "OpenCompanyDetailsAction",
                                                    "Contact", "CompanyTenantContactID"));
  // Computed from the two dates of the lease row, so the text is derived anew and not stored with
  // the lease.
  TermsLbl = f.Computed(S("TermsLbl"), [](const TDataSet &row) {
    return LeaseTermsText(row.FieldByName(u"StartDate").AsDate(), row.FieldByName(u"ExpiryDate").AsDate());
  });
  // These labels are plain and unbound: their figures come from the tenancy list, not from the
  // lease record, and showTenancy below fills them. The percentage label is filled by
  // showSummary().
  auto *gross = new QLabel(this);
  gross->setObjectName(S("GrossAreaLbl"));
  auto *nett = new QLabel(this);
  nett->setObjectName(S("NettAreaLbl"));
  auto *carParks = new QLabel(this);
  carParks->setObjectName(S("AllocatedCarParkLbl"));
  PercentOfTotalLbl = new QLabel(this);
  PercentOfTotalLbl->setObjectName(S("PercentOfTotalLbl"));

  const TBoundField summary = f.Memo(S("LeaseDescription"), S("Lease Summary"), S("LeaseSummaryMemo"));
  LeaseSummaryMemo = summary.As<QPlainTextEdit>();
  const TBoundField permitted = f.Memo(S("PermittedUse"), S("Permitted Use"), S("PermittedUseMemo"));
  PermittedUseMemo = permitted.As<QPlainTextEdit>();
  const TBoundField carParkComment = f.Memo(S("CarParkComment"), S("Comment"), S("CarParkCommentMemo"));
  CarParkCommentMemo = carParkComment.As<QPlainTextEdit>();

  QWidget *detail =
      FormBuilder::Form{f.Lookup(S("ControlledBy"), S("Controlled By"), ListControllerSP, S("CompanyContactID"), {S("FullName")},
                    S("ControlledByLUCmb")),
           br,
           f.Date(S("StartDate"), S("Start Date"), S("StartDatePicker")),
           f.Date(S("ExpiryDate"), S("Expiry Date"), S("ExpiryDatePicker")),
           S("Terms"),
           TermsLbl,
           br,
           company,
           br,
           tenant,
           br,
           contact}
          .Page(S("DetailPnl"));
  StateRules->Enable(detail, InEditing);
  QWidget *insurance =
      Group{S("Insurance"),
            {f.Check(S("InsuranceRequired"), S("Insurance Required"), S("InsuranceRequiredCB")), br,
             f.Date(S("InsuranceCertViewDate"), S("Certificate Viewed Date"), S("InsuranceCertViewDatePicker")), br,
             f.Money(S("InsuranceMinAmount"), S("Minimum Insurance Amount"), S("InsuranceMinAmountEdit"))}}
          .Page(S("MoreDetailPnl"));
  StateRules->Enable(insurance, InEditing);
  QWidget *carPark = Group{S(" Occupied Car Parks"),
                           {f.Number(S("NoOfCarPark"), S("Car Parks"), S("CarParkEdit")), br, carParkComment}}
                         .Page(S("MoreDetail2Pnl"));
  StateRules->Enable(carPark, InEditing);
  QWidget *tenancy = Group{S("Tenancy Details"),
                           {S("Gross Area (sqm)"), gross, br, S("Net Area (sqm)"), nett, br, S("Allocated Car Parks"),
                            carParks, br, S("% of Total:"), PercentOfTotalLbl}}
                         .Page(S("TenancyDetailPnl"));
  LeaseDetailTS = Row{Column{detail, insurance}, Column{tenancy, carPark}, Column{summary, permitted}}
                      .Page(S("LeaseDetailTS"));
  AddDetailsPage(LeaseDetailTS, S("Lease Detail"));

  // The tenancy's figures follow the lease's tenancy.
  const auto showTenancy = [this, gross, nett, carParks] {
    // Locating moves the tenancy list to the lease's row, and the figures are then read from that
    // row. Without a tenancy all three labels are emptied, so those of the lease shown before do
    // not remain.
    const bool found = LocateTenancy();
    const auto text = [&](const char16_t *field) {
      return found ? ListTenancySP->FieldByName(field).AsString() : QString();
    };
    gross->setText(text(u"GrossAreaSqm"));
    nett->setText(text(u"NettAreaSqm"));
    carParks->setText(text(u"NoOfCarPark"));
  };
  // No state is given, unlike the rules in declareRules(): this one only displays.
  DeclareFieldChange({S("SiteID"), S("SiteTenancyID")}, showTenancy);
  // Kept because siteChosen() and SetPrimaryID() call it too. It is empty until this line, which
  // is why both test it first.
  m_showTenancy = showTenancy;
}

void TLeaseFrm::buildChargePage() {
  TFormFields f(*Fields, this);
  // The base rate is a program setting held as text. An empty or unreadable one counts as 0, so
  // the label shows a figure in either case.
  auto *baseInterest = f.Computed(S("BaseInterestLbl"), [](const TDataSet &) {
    const QString option = MainDM ? MainDM->GetProgramSetting(S("LatePaymentBaseIntrest")).trimmed() : QString();
    return TMoney::Parse(option.isEmpty() ? S("0") : option).value_or(TMoney()).ToString();
  });
  // Reads the setting again instead of the other label. A base of 8.5 and a lease percentage of 2
  // give 10.5.
  auto *totalInterest = f.Computed(S("TotalInterestLbl"), [](const TDataSet &row) {
    const QString option = MainDM ? MainDM->GetProgramSetting(S("LatePaymentBaseIntrest")).trimmed() : QString();
    const TMoney base = TMoney::Parse(option.isEmpty() ? S("0") : option).value_or(TMoney());
    return (base + row.FieldByName(u"LatePaymentPercentCharge").AsCurrency()).ToString();
  });
  QWidget *rent = Group{S("Initial Rent (Ex Tax)"),
                        {f.Money(S("RentSquarePA"), S("Rent/Sqm/pa"), S("RentSquarePAEdit")), br,
                         f.Money(S("RentPA"), S("Rent/pa"), S("RentPAEdit")), br,
                         f.Money(S("RentPerMonth"), S("Rent/Month"), S("RentPerMonthEdit"))}}
                      .Page(S("InitialRentPnl"));
  QWidget *late = Group{S("Late Payment"),
                        {f.Number(S("LatePaymentStartDay"), S("Start Days"), S("LatePaymentStartDayEdit")), br,
                         f.Number(S("LatePaymentPercentCharge"), S("Lease %"), S("LatePaymentPercentChargeEdit")), br,
                         S("Base %"), baseInterest, br, S("Total %"), totalInterest, br,
                         f.Check(S("ChargeLatePayment"), S("Charge Late Payment"), S("ChargeLatePaymentCB"))}}
                      .Page(S("LatePaymentPnl"));
  QWidget *fee = Group{S("Management Fee (Ex Tax)"),
                       {f.Money(S("ManagementFeeStart"), S("Start"), S("ManagementFeeStartEdit")), br,
                        f.Money(S("ManagementFeeMax"), S("Max"), S("ManagementFeeMaxEdit"))}}
                     .Page(S("ManagementFeePnl"));
  QWidget *outgoing =
      Group{S("Outgoing Charged"),
            {f.Number(S("PercentOutgoingCharged"), S("Percentage"), S("PercentOutgoingChargedEdit"))}}
          .Page(S("OutgoingChargedPnl"));
  // A lease without a job shows an empty text and makes no server call; with one, each computation
  // asks the server for the amount.
  FeeAmountLbl = f.Computed(S("FeeAmountLbl"), [this](const TDataSet &row) {
    const QVariant job = row.FieldByName(u"FeeID").Value();
    if (job.isNull())
      return QString();
    const QVariant fee =
        Session->Call(S("Lease_GetFeeAmount"), {{S("JobID"), job}, {S("Fee"), QVariant()}}).Value(S("Fee"));
    // The output value may arrive as money or in another type. The latter is parsed from its text,
    // and text that cannot be parsed counts as 0.
    const TMoney amount = fee.userType() == qMetaTypeId<TMoney>() ? fee.value<TMoney>()
                                                                  : TMoney::Parse(fee.toString()).value_or(TMoney());
    return MainDM ? MainDM->FormatCurrency(amount) : amount.ToString();
  });
  QWidget *newLeaseFee =
      Group{S("New Lease Fee"),
            {f.Number(S("FeeID"), S("Job ID"), S("FeeIDEdit"))
                 .LinksTo(S("LeaseFeeJobLbl"), LeaseLink("TJobDetailsFrm", "FeeID", "OpenJobDetailsAction")),
             br, S("Fee"), FeeAmountLbl}}
          .Page(S("NewLeaseFeePnl"));
  QWidget *period = Group{S("Charge Period"),
                          {f.Date(S("ChargeStartDate"), S("Start Date"), S("ChargeStartDatePicker")), br,
                           f.Date(S("ChargeEndDate"), S("End Date"), S("ChargeEndDatePicker"))}}
                        .Page(S("ChargePeriodPnl"));
  // The charge grid is not among these panels: its own EditableIn decides when it can be changed.
  for (QWidget *w : {rent, late, fee, outgoing, period, newLeaseFee})
    StateRules->Enable(w, InEditing);
  QWidget *charges = nullptr;
  buildChargeGrid(charges);
  LeaseChargeTS =
      Column{charges, Row{Column{rent, fee, newLeaseFee}, Column{late, outgoing, period}, st}}.Page(S("LeaseChargeTS"));
  AddDetailsPage(LeaseChargeTS, S("Lease Charge"));
}

// The charges of the lease: a row per charge type, its amounts worked out
// by the server.
void TLeaseFrm::buildChargeGrid(QWidget *&grid) {
  // Rows are tied to the lease by LeaseID, which serves as key and parent field alike; within a
  // lease it is the charge type that tells the rows apart.
  ChargeTypes = new TChildList(
      Session, LeaseChargeTypeSP,
      {.TableName = S("LeaseChargeType"),
       // The charge has no key of its own: the lease's and the charge type.
       .KeyField = S("LeaseID"),
       .ParentField = S("LeaseID"),
       .NewActionName = S("AddChargeTypeAction"),
       .DeleteActionName = S("DeleteChargeTypeAction"),
       .NewText = S("Add Charge Type"),
       // A row without a charge type is not kept.
       .CheckRow = [](TDataSet &row) { return !row.FieldByName(u"ChargeTypeID").IsNull(); },
       .DeleteWith = [this](TDataSet &row) {
         // Any answer but OK returns with the row and its reviews untouched, since this function
         // does the whole deletion itself.
         if (MessageDlg(S("This action will also remove all reviews relating to this charge type.\r\nRemove "
                          "selected charge type from this lease?"),
                        TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, this) != mrOk)
           return;
         // The reviews are removed before the row because the call needs the row's charge type,
         // which can no longer be read once the row is deleted.
         Session->Call(S("Lease_RemoveReviewCharge_ByLeaseID"),
                       {{S("LeaseID"), PrimaryID}, {S("ChargeTypeID"), row.FieldByName(u"ChargeTypeID").Value()}});
         row.Delete();
       }});
  ChargePage = DeclareGridPage(
      this, {.Name = S("ChargeTypePage"),
             .Grid = {.Name = S("ChargeTypeGrid"),
                      .DataSet = LeaseChargeTypeSP,
                      .Columns = {{.FieldName = S("ChargeTypeID"),
                                   .Width = 200,
                                   .Caption = S("Charge Type"),
                                   .LookupList = LU_ChargeTypeSP,
                                   .LookupKey = S("ChargeTypeID"),
                                   .LookupText = S("cChargeType"),
                                   // A charge type once per lease: those of
                                   // the other rows are not offered.
                                   .LookupOffers =
                                       [this](const QVariant &key, int row) {
                                         // The row being edited is skipped, so its present type
                                         // stays on offer. With rows of types 1, 4 and 2, the
                                         // second row is offered 4 but neither 1 nor 2. Rows are
                                         // read by index, without stepping the list's current row.
                                         const TDataSet &list = *LeaseChargeTypeSP;
                                         const int type = list.FieldByName(u"ChargeTypeID").Index();
                                         for (int other = 0; other < list.RecordCount(); ++other)
                                           if (other != row && list.ValueAt(other, type) == key)
                                             return false;
                                         return true;
                                       }},
                                  {.FieldName = S("cReviewDate"), .Caption = S("Review Date")},
                                  {.FieldName = S("cAmountPA"), .Caption = S("$pa (Ex Tax)")},
                                  {.FieldName = S("cAmountPCM"), .Caption = S("$pcm (Ex Tax)")},
                                  {.FieldName = S("cAmountPM"), .Caption = S("$sqm/pa ($cp/m)")},
                                  {.FieldName = S("cNextReview"), .Caption = S("Next Review")}},
                      .EditableIn = InEditing,
                      .FocusesNewRow = true},
             .Rows = ChargeTypes,
             .AddButton = S("AddChargeTypeBtn"),
             .RemoveButton = S("DeleteChargeTypeBtn"),
             .Footer = {.Name = S("ChargeTypeFooter"),
                        .Totals = {{.Field = S("cAmountPA"), .Caption = S("$pa")},
                                   {.Field = S("cAmountPCM"), .Caption = S("$pcm")}}}});
  // Made by hand and added to the footer, because the page's declared totals cover only the yearly
  // and monthly amounts.
  ChargePerAreaTotalLbl = new QLabel(ChargePage);
  ChargePerAreaTotalLbl->setObjectName(S("ChargePerAreaTotalLbl"));
  if (ChargePage->Footer && ChargePage->Footer->layout())
    ChargePage->Footer->layout()->addWidget(ChargePerAreaTotalLbl);
  // Amounts read as money: the footers in the user's currency.
  FollowLeaseTotals(this, LeaseChargeTypeSP,
                    {{S("cAmountPA"), ChargePage->Totals[S("cAmountPA")]},
                     {S("cAmountPCM"), ChargePage->Totals[S("cAmountPCM")]}});
  // The filter leaves rows of charge type 4 out of this total: amounts of 100, 20 and 5 for types
  // 1, 2 and 4 give 120. The two totals above are given no such filter.
  FollowLeaseTotals(this, LeaseChargeTypeSP, {{S("cAmountPM"), ChargePerAreaTotalLbl}},
                    [](const TDataSet &list, int row) {
                      return list.ValueAt(row, list.FieldByName(u"ChargeTypeID").Index()).toInt() != 4;
                    });
  grid = ChargePage;
}

// --- rules of the edit ----------------------------------------------------------------------

void TLeaseFrm::declareRules() {
  // Rules limited to InEditing do not run when a stored lease is merely shown, which would
  // overwrite its values. One may set off the next: siteChosen() can set the tenancy,
  // tenancyChosen() then sets the outgoing percentage, and percentChanged() may ask about the
  // existing outgoings. Keep that chain in mind when adding a field to any handler.
  DeclareFieldChange({S("SiteID")}, [this] { siteChosen(); }, InEditing);
  DeclareFieldChange({S("SiteTenancyID")}, [this] { tenancyChosen(); }, InEditing);
  DeclareFieldChange({S("PercentOutgoingCharged")}, [this] { percentChanged(); }, InEditing);
  DeclareFieldChange({S("CompanyID")}, [this] { companyChosen(); }, InEditing);
  DeclareFieldChange({S("CompanyTenantID")}, [this] { tenantChosen(); }, InEditing);
  DeclareFieldChange({S("RentPA")}, [this] { rentChanged(u"RentPA"); }, InEditing);
  DeclareFieldChange({S("RentPerMonth")}, [this] { rentChanged(u"RentPerMonth"); }, InEditing);
  DeclareFieldChange({S("RentSquarePA")}, [this] { rentChanged(u"RentSquarePA"); }, InEditing);
  // Runs in any state, as it changes a label and not the record.
  DeclareFieldChange({S("SiteTenancyID")}, [this] { showSummary(); });

  m_rights = DeclareStateRights();
  // Assign needs the right, browse state and a stored lease; AssignLeaseActionExecute() checks
  // state and ID again for itself.
  m_rights->Add({{.Target = AssignLeaseAction,
                  .In = InBrowse,
                  .Rights = {S("AssignLeaseAction")},
                  .Also = [this] { return PrimaryID >= 1 && HasRecord(); }},
                 // Decided as the form's state or record changes, not as the
                 // tenant is chosen in an edit.
                 {.Target = CustomerCompanyLUCmb, .Also = [this] { return !partiesKept(); }},
                 {.Target = TenantLUCmb, .Also = [this] { return !partiesKept(); }}});
}

// On success the tenancy list stands on the lease's tenancy, and callers read its fields straight
// away. False covers no record, a closed list, no tenancy chosen and a tenancy that is not in the
// list.
bool TLeaseFrm::LocateTenancy() {
  if (!HasRecord() || !ListTenancySP->Active())
    return false;
  const QVariant tenancy = LeaseDetailSP->FieldByName(u"SiteTenancyID").Value();
  return !tenancy.isNull() && ListTenancySP->Locate(S("SiteTenancyID"), tenancy);
}

// Gives 0 when there is no tenancy, which rentChanged() takes as an unknown area.
TMoney TLeaseFrm::TenancyFigure(const char16_t *field) {
  return LocateTenancy() ? ListTenancySP->FieldByName(field).AsCurrency() : TMoney();
}

// A site with one active tenancy lets that one.
void TLeaseFrm::siteChosen() {
  QVariant only;
  // With none or several active tenancies nothing is chosen here and the user decides.
  if (ActiveRows(*ListTenancySP, &only, u"SiteTenancyID") == 1)
    LeaseDetailSP->FieldByName(u"SiteTenancyID").SetValue(only);
  // Called directly because counting has moved the list's current row and the tenancy field may
  // not have been set, in which case no change of it would refresh the labels.
  if (m_showTenancy)
    m_showTenancy();
}

// The lease pays the tenancy's share of the site's outgoings.
void TLeaseFrm::tenancyChosen() {
  if (!LocateTenancy())
    return;
  // Copies the tenancy's share of the net area: a tenancy with 12.5 percent of it gives the lease
  // 12.5. In an edit this replaces a percentage typed earlier.
  LeaseDetailSP->FieldByName(u"PercentOutgoingCharged").SetValue(
      ListTenancySP->FieldByName(u"PercentOfTotalNettArea").Value());
}

void TLeaseFrm::percentChanged() {
  const QVariant percent = LeaseDetailSP->FieldByName(u"PercentOutgoingCharged").Value();
  // A lease that has no ID of its own yet has no outgoings on the server to ask about, and an
  // emptied percentage is not spread to them.
  if (percent.isNull() || PrimaryID < 1)
    return;
  // Exist is passed in as false and read back as the procedure's answer. Without outgoings there
  // is nothing to ask the user.
  if (!Session->Call(S("Lease_CheckOutgoingExist_ByLeaseID"), {{S("LeaseID"), PrimaryID}, {S("Exist"), false}})
           .Out<bool>(S("Exist")))
    return;
  // Answering No keeps the new percentage on the lease and leaves the outgoings as they are.
  if (MessageDlg(S("Do you want to to apply this percentage charged to all outgoing on this lease?"),
                 TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The guard gives the normal cursor back even if the server call or the reload throws.
  const auto normal = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  Session->Call(S("Lease_ApplyNewPercentChargeToOutgoing"), {{S("LeaseID"), PrimaryID}, {S("Percent"), percent}});
  // The server changed the rows behind the page's back, so the page has to read them again.
  OutgoingPage->Reload();
}

// A company with one debtor free for the lease bills through it; one
// active contact is the tenant's contact.
void TLeaseFrm::companyChosen() {
  TField &tenant = LeaseDetailSP->FieldByName(u"CompanyTenantID");
  // Cleared first because the tenant chosen before belongs to the former company; unless exactly
  // one is listed, the field stays empty for the user.
  tenant.Clear();
  if (ListTenantSP->Active() && ListTenantSP->RecordCount() == 1) {
    ListTenantSP->First();
    tenant.SetValue(ListTenantSP->FieldByName(u"CompanyTenantID").Value());
  }
  TField &contact = LeaseDetailSP->FieldByName(u"CompanyTenantContactID");
  QVariant only;
  // Tested for null because setting the tenant above can already have brought in the debtor's own
  // contact through tenantChosen(), and that one takes precedence over the company's single active
  // contact.
  if (contact.IsNull() && ActiveRows(*ListTenantContactSP, &only, u"CompanyContactID") == 1)
    contact.SetValue(only);
}

// A debtor's own contact replaces the one chosen before.
void TLeaseFrm::tenantChosen() {
  TField &contact = LeaseDetailSP->FieldByName(u"CompanyTenantContactID");
  // Cleared before the checks, so an emptied or unlisted tenant leaves no contact of the previous
  // one behind.
  contact.Clear();
  const QVariant tenant = LeaseDetailSP->FieldByName(u"CompanyTenantID").Value();
  if (tenant.isNull() || !ListTenantSP->Active() || !ListTenantSP->Locate(S("CompanyTenantID"), tenant))
    return;
  // A tenant without a contact reads as 0, and then the field stays empty instead of receiving a
  // key of 0.
  const int own = ListTenantSP->FieldByName(u"CompanyTenantContactID").AsInteger();
  if (own != 0)
    contact.SetValue(own);
}

// The three rent fields keep each other in step.
void TLeaseFrm::rentChanged(const char16_t *field) {
  // Setting the other rent fields raises their change rules, which lead back here. The flag makes
  // those inner calls return at once; without it the fields would go on recomputing one another,
  // and rounding could alter the figure just typed.
  if (m_rentBusy)
    return;
  m_rentBusy = true;
  const auto done = qScopeGuard([this] { m_rentBusy = false; });
  TField &perYear = LeaseDetailSP->FieldByName(u"RentPA");
  TField &perMonth = LeaseDetailSP->FieldByName(u"RentPerMonth");
  TField &perArea = LeaseDetailSP->FieldByName(u"RentSquarePA");
  const TMoney area = TenancyFigure(u"NettAreaSqm");
  const QStringView changed(field);
  // The rate leads here: 150 per square metre on 200 square metres gives 30000 a year and 2500 a
  // month. The return leaves the typed rate itself alone.
  if (changed == u"RentSquarePA") {
    perYear.SetAsCurrency(area * perArea.AsCurrency());
    perMonth.SetAsCurrency(perYear.AsCurrency() / 12);
    return;
  }
  // The yearly and monthly rents derive from each other by 12: 30000 a year gives 2500 a month,
  // and the reverse.
  if (changed == u"RentPA")
    perMonth.SetAsCurrency(perYear.AsCurrency() / 12);
  else
    perYear.SetAsCurrency(perMonth.AsCurrency() * 12);
  // The rate is worked out last because it needs the yearly rent set just above. Without an area
  // it becomes 0, which also avoids dividing by zero.
  perArea.SetAsCurrency(area > TMoney() ? perYear.AsCurrency() / area : TMoney());
}

// --- the save ------------------------------------------------------------------------

void TLeaseFrm::declareSaveSteps() {
  // The server's steps of a saved lease, inside the edit, in this order.
  const auto call = [this](const char *procedure) {
    // The step always reports true: no result of the procedure is read here, so it can stop the
    // save only by throwing. PrimaryID is read when the step runs, not when it is declared.
    Session->Call(S(procedure), {{S("LeaseID"), PrimaryID}});
    return true;
  };
  // The steps run long after this function has returned, so each one captures the helper by value;
  // a reference to the local would dangle.
  DeclareSaveStep({.Name = S("Tenant's site"), .Phase = TSavePhase::AfterPost, .Order = 100, .Run = [call] {
                     return call("Lease_UpdateTenantSite_ByLeaseID");
                   }});
  DeclareSaveStep({.Name = S("Customer number"), .Phase = TSavePhase::AfterPost, .Order = 110, .Run = [call] {
                     return call("Lease_AssignCustomerNumber_ByLeaseID");
                   }});
  DeclareSaveStep({.Name = S("Outgoing percentage"),
                   .Phase = TSavePhase::AfterPost,
                   .Order = 120,
                   .Run = [this, call] {
                     // Only lease types 3 and 4 have their outgoing percentage adjusted; for the
                     // others the step passes without a call.
                     const int type = LeaseDetailSP->FieldByName(u"LeaseTypeID").AsInteger();
                     return type == 3 || type == 4 ? call("Lease_AdjustOutgoingPercentage") : true;
                   }});
}

// --- the record -----------------------------------------------------------------------

void TLeaseFrm::InitNewRecord(TDataSet &DataSet) {
  // The base goes first, so these values are set on a record it has already prepared. The flags
  // start as false instead of null, which gives their check boxes a definite state.
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  for (const char16_t *flag : {u"SecurityRequired", u"InsuranceRequired", u"Agent", u"InActive", u"IgnoreFee"})
    DataSet.FieldByName(flag).SetValue(false);
}

// The base moves to the record first; what follows then refreshes the parts that do not simply
// mirror a bound field: the tenancy figures, the percentage of the total and the rights. Both
// members are tested because they are filled only while the form is being constructed.
void TLeaseFrm::SetPrimaryID(qint64 Value) {
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  if (m_showTenancy)
    m_showTenancy();
  showSummary();
  if (m_rights)
    m_rights->Apply(FormState);
}

void TLeaseFrm::showSummary() {
  QString percent;
  // The server is asked only when the lease has a tenancy. Otherwise the text stays empty and
  // wipes the figure of the lease shown before.
  if (HasRecord() && !LeaseDetailSP->FieldByName(u"SiteTenancyID").IsNull())
    percent = Session
                  ->Call(S("Lease_CalculatePercentOfTotal_BySiteTenancyID"),
                         {{S("SiteTenancyID"), LeaseDetailSP->FieldByName(u"SiteTenancyID").Value()},
                          {S("PercentOfTotal"), QVariant()}})
                  .Value(S("PercentOfTotal"))
                  .toString();
  // Shown as the server keeps it, to two decimals.
  if (const qsizetype point = percent.indexOf(QLatin1Char('.')); point >= 0)
    percent.truncate(point + 3);
  // The decimals are cut, not rounded: 12.3478 has its point at position 2, so five characters
  // remain, 12.34. A value such as 100, without a point, is shown whole.
  PercentOfTotalLbl->setText(percent);
}

// True once the lease's tenant is marked Submitted in the tenant list; the company and tenant
// combos are then locked. With no record, no tenant, a closed list or a tenant not listed it is
// false and they stay open. The search moves the tenant list's current row.
bool TLeaseFrm::partiesKept() {
  if (!HasRecord() || !ListTenantSP->Active())
    return false;
  const QVariant tenant = LeaseDetailSP->FieldByName(u"CompanyTenantID").Value();
  return !tenant.isNull() && ListTenantSP->Locate(S("CompanyTenantID"), tenant) &&
         ListTenantSP->FieldByName(u"Submitted").AsBoolean();
}

// --- Assign -----------------------------------------------------------------------------

// The lease passes to a new tenant: its successor is made in the edit of
// this lease, which must be ours first.
void TLeaseFrm::AssignLeaseActionExecute() {
  if (FormState != fsBrowse || PrimaryID < 1)
    return;
  const qint64 before = PrimaryID;
  // Enters the edit through the ordinary action, so assigning passes the same checks as editing by
  // hand.
  EditActionExecute();
  // Deleted, or held by another user: Edit has said so.
  if (FormState != fsEdit)
    return;
  // Set only once the edit has been granted; after a refused edit a later Cancel must find nothing
  // to return to.
  LeaseBeforeAssign = before;
  try {
    const QVariant next =
        Session->Call(S("Lease_AssignLease_ByLeaseID"), {{S("CurrentLeaseID"), PrimaryID}, {S("LeaseID"), QVariant()}})
            .Value(S("LeaseID"));
    // Moves the form to the successor while it is still in edit. The new lease is therefore the
    // one on screen, and Cancel leads back to the remembered lease.
    SetPrimaryID(next.toLongLong());
  } catch (const std::exception &error) {
    // After a failure the form stays in the edit that was opened for the assign, so the user still
    // has to save or cancel it.
    MessageDlg(S("Assign lease failed. ") + ErrorText(error), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  }
}

// The two dialogs are registered here as well, so they can be made by name like the form. Each
// factory creates its window without a parent. The names carry the leading T of the class, unlike
// the object name the lease rule dialog gives itself.
void RegisterLeaseForms() {
  RegisterFormClass(kLeaseFormName, [] { return new TLeaseFrm; });
  RegisterFormClass(S("TCPISettingDlg"), [] { return new TCPISettingDlg; });
  RegisterFormClass(S("TLeaseRuleDlg"), [] { return new TLeaseRuleDlg; });
}
