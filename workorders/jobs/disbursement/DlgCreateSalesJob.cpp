/*
 * Splits an invoice's amount before tax between tenants and, on OK, has the server make the sales
 * jobs for the splits in one transaction. The splits live in an in-memory table until then. An
 * edit of a split reaches fieldChanged, which brings its exact share and percentage in step;
 * updateTotals then spreads the shares into whole cents and works out the balance that OK checks.
 * The flag m_changing keeps the dialog's own writes from being taken for the user's. The caller
 * sets the invoice amount first, then loads the invoice, then gives the service type and, last,
 * the filter on it.
 */
#include "DlgCreateSalesJob.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "Exceptions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "GridLink.h"
#include "DataSetModel.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "TemplateFrmMaintenance.h"
#include "Utf8.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <cmath>

using namespace FormBuilder;

namespace {

QString Currency(TMoney amount) { return FormatCurrencyAmount(amount, QLocale()); }

} // namespace

// The procedures and the split table come before the grid that uses them, and the labels before
// the closing updateTotals. ListTenantSP stays unopened here, as it needs the invoice's key, which
// LoadPurchaseInvoice brings.
TCreateSalesJobDlg::TCreateSalesJobDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("CreateSalesJobDlg"));
  setWindowTitle(S("Cost Disbursement"));
  resize(860, 420);

  // The sales jobs are written together in one transaction of the
  // dialog's own, on a session of the login's lent for OK's transaction.
  DisbursementConnection = new TsaADOConnection(this);
  DisbursementConnection->setObjectName(S("DisbursementConnection"));
  DisbursementConnection->SetSessionLender(MainDM->FormSessionLender());

  ListTenantSP = NewStoredProc(this, "ListTenantSP", "PurchaseInvoice_ListTenant", MainDM->ADOConnection);
  ListTenancySP = NewStoredProc(this, "ListTenancySP", "PurchaseInvoice_ListTenancy", MainDM->ADOConnection);
  // Runs the same procedure as ListTenancySP, but as a dataset of its own: reading one tenant's
  // tenancies must not replace the full list the grid takes its texts from.
  TenantTenancySP = NewStoredProc(this, "TenantTenancySP", "PurchaseInvoice_ListTenancy", MainDM->ADOConnection);
  LU_ServiceTypeSP = NewStoredProc(this, "LU_ServiceTypeSP", "LU_ServiceType_All", MainDM->ADOConnection);
  GetSplitJobSP = NewStoredProc(this, "GetSplitJobSP", "PurchaseInvoice_GetSalesJob", MainDM->ADOConnection);
  // Of these procedures only this one is on DisbursementConnection, so the reads of the lists stay
  // outside OK's transaction.
  CreateSalesJobSP =
      NewStoredProc(this, "CreateSalesJobSP", "PurchaseInvoice_CreateSalesJob", DisbursementConnection);
  // Every tenancy, so that each split shows its own.
  OpenWith(*ListTenancySP, {{S("CompanyTenantID"), QVariant()}});
  LU_ServiceTypeSP->Open();

  SplitMemTable = new TMemTable(this);
  SplitMemTable->setObjectName(S("SplitMemTable"));
  // Null in a split added here, filled in one loaded from the invoice. Removing a split depends on
  // this difference, and OK passes the value on to the server.
  SplitMemTable->AddField(S("JobAdditionalCostID"), TFieldType::ftLargeint);
  SplitMemTable->AddField(S("JobID"), TFieldType::ftLargeint);
  SplitMemTable->AddField(S("CompanyTenantID"), TFieldType::ftInteger);
  SplitMemTable->AddField(S("SiteTenancyID"), TFieldType::ftInteger);
  SplitMemTable->AddField(S("ServiceTypeID"), TFieldType::ftInteger);
  SplitMemTable->AddField(S("Percentage"), TFieldType::ftFloat);
  SplitMemTable->AddField(S("Amount"), TFieldType::ftCurrency);
  // The split's exact part of the amount, of which Amount is what is stored.
  SplitMemTable->AddField(S("Share"), TFieldType::ftCurrency);
  SplitMemTable->Open();
  // Users cannot type a job number; LoadPurchaseInvoice lifts this for as long as it fills the
  // rows.
  SplitMemTable->FieldByName(u"JobID").ReadOnly = true;
  connect(SplitMemTable, &TDataSet::fieldChanged, this, [this](int field) { fieldChanged(field); });
  // Each of these three events can change which split is the last one with a share, and so which
  // one takes the odd cents.
  ChainEvent(SplitMemTable->AfterDelete, [this](TDataSet &) { updateTotals(); });
  ChainEvent(SplitMemTable->AfterCancel, [this](TDataSet &) { updateTotals(); });
  ChainEvent(SplitMemTable->AfterPost, [this](TDataSet &) { updateTotals(); });

  TGridLink *link = nullptr;
  // Share has no column: the user sees and types Amount, while Share keeps the fractions of a cent
  // behind it.
  SplitGrid = Parts().Grid({.Name = S("SplitGrid"),
                            .DataSet = SplitMemTable,
                            .Columns = {{S("JobID"), 70, S("Job ID")},
                                        {.FieldName = S("CompanyTenantID"),
                                         .Width = 200,
                                         .Caption = S("Tenant"),
                                         .LookupList = ListTenantSP,
                                         .LookupKey = S("CompanyTenantID"),
                                         .LookupText = S("Tenant")},
                                        {.FieldName = S("SiteTenancyID"),
                                         .Width = 200,
                                         .Caption = S("Site Tenancy"),
                                         .LookupList = ListTenancySP,
                                         .LookupKey = S("SiteTenancyID"),
                                         .LookupText = S("Tenancy"),
                                         .LookupOffers =
                                             [this](const QVariant &key, int row) { return offersTenancy(key, row); }},
                                        {.FieldName = S("ServiceTypeID"),
                                         .Width = 160,
                                         .Caption = S("Service Type"),
                                         .LookupList = LU_ServiceTypeSP,
                                         .LookupKey = S("ServiceTypeID"),
                                         .LookupText = S("ServiceTypeDesc")},
                                        {S("Percentage"), 80, S("Percentage")},
                                        {S("Amount"), 110, S("Amount (Ex Tax)")}}},
                           &link);
  link->Model()->SetEditable(true);
  // With every trigger on, a cell opens its editor as soon as it becomes current, without a double
  // click.
  SplitGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);

  InvoiceAmountEdit = new QLabel(Body());
  InvoiceAmountEdit->setObjectName(S("InvoiceAmountEdit"));
  BalanceEdit = new QLabel(Body());
  BalanceEdit->setObjectName(S("BalanceEdit"));
  TotalLbl = new QLabel(Body());
  TotalLbl->setObjectName(S("TotalLbl"));
  AddSplitBtn = new QPushButton(S("Add"), Body());
  AddSplitBtn->setObjectName(S("AddSplitBtn"));
  RemoveSplitBtn = new QPushButton(S("Remove"), Body());
  RemoveSplitBtn->setObjectName(S("RemoveSplitBtn"));
  // A split made here is removed here; one already on a cost is not.
  DeclareEnabling(this, {{.Target = RemoveSplitBtn, .RowOf = SplitMemTable, .Also = [this] {
                            return SplitMemTable->FieldByName(u"JobAdditionalCostID").IsNull();
                          }}});
  connect(AddSplitBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { addSplit(); }); });
  connect(RemoveSplitBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { removeSplit(); }); });
  Column{Row{S("Invoice Amount (Ex Tax)"), InvoiceAmountEdit, st, AddSplitBtn, RemoveSplitBtn}, SplitGrid,
         Row{TotalLbl, st, S("Balance"), BalanceEdit}}
      .AttachTo(Body());
  updateTotals();
}

TCreateSalesJobDlg::~TCreateSalesJobDlg() = default;

// --- the caller's settings ---------------------------------------------------------------

void TCreateSalesJobDlg::SetInvoiceAmount(TMoney Amount) {
  // Set this before loading splits. A later change renews the balance but not the percentages
  // already worked out, and with an amount of zero each loaded split would show 0 %.
  m_invoiceAmount = Amount;
  InvoiceAmountEdit->setText(Currency(Amount));
  updateTotals();
}

// Turns the sales jobs the invoice already has into splits. Rows are appended to what the table
// holds, not put in its place, so this is meant for a table still empty.
void TCreateSalesJobDlg::LoadPurchaseInvoice(qint64 PurchaseInvoiceID) {
  m_purchaseInvoiceId = PurchaseInvoiceID;
  OpenWith(*ListTenantSP, {{S("PurchaseInvoiceID"), PurchaseInvoiceID}});
  OpenWith(*GetSplitJobSP, {{S("PurchaseInvoiceID"), PurchaseInvoiceID}});
  // Without the flag, writing the tenant would clear the tenancy, and writing the tenancy would
  // bring in its standard percentage, as if the user had chosen them.
  const bool was = std::exchange(m_changing, true);
  TField &job = SplitMemTable->FieldByName(u"JobID");
  job.ReadOnly = false;
  // Runs on an exception too, so a failed read leaves neither JobID writable nor the flag held.
  const auto restore = qScopeGuard([this, was, &job] {
    m_changing = was;
    job.ReadOnly = true;
  });
  for (GetSplitJobSP->First(); !GetSplitJobSP->Eof(); GetSplitJobSP->Next()) {
    SplitMemTable->Append();
    for (const char16_t *field : {u"JobAdditionalCostID", u"JobID", u"CompanyTenantID", u"SiteTenancyID",
                                  u"ServiceTypeID"})
      SplitMemTable->FieldByName(field).SetValue(GetSplitJobSP->FieldByName(field).Value());
    const TMoney charge = GetSplitJobSP->FieldByName(u"NetCharge").AsCurrency();
    const double share = PercentageOfAmount(charge, m_invoiceAmount);
    // The percentage is passed through TMoney only so that RoundCurrency can round it. The money
    // does not suffer, as Amount and Share are set from the charge itself and not from this
    // figure.
    SplitMemTable->FieldByName(u"Percentage")
        .SetValue(MainDM->RoundCurrency(TMoney::FromUnits(std::llround(share * TMoney::Scale))).ToDouble());
    SplitMemTable->FieldByName(u"Amount").SetAsCurrency(charge);
    // A charge in whole cents is its own exact share, so spreading the cents gives the same charge
    // back.
    SplitMemTable->FieldByName(u"Share").SetAsCurrency(charge);
    SplitMemTable->Post();
  }
  GetSplitJobSP->Close();
  SplitMemTable->First();
  updateTotals();
}

// Serves as the service type of new splits and as the value of the filter. Zero leaves the type of
// a new split empty.
void TCreateSalesJobDlg::SetServiceTypeID(int ServiceTypeID) { m_serviceTypeId = ServiceTypeID; }

void TCreateSalesJobDlg::SetFilterByServiceType(bool Value) {
  m_filterByServiceType = Value;
  // For service type 7 the filter reads "ServiceTypeID = 7". The text is built here once, so the
  // service type has to be set before; setting it later does not change the filter.
  SplitMemTable->SetFilter(S("ServiceTypeID = ") + QString::number(m_serviceTypeId));
  SplitMemTable->SetFiltered(Value);
  updateTotals();
}

// --- the arithmetic ----------------------------------------------------------------------

TMoney TCreateSalesJobDlg::ShareOfPercentage(double percentage, TMoney invoiceAmount) {
  // Infinity and not-a-number have no integer value to convert to, so they count as no share.
  // Otherwise 12.5 % of 80.00 gives 10.00; a result finer than a cent is kept, as rounding to
  // cents comes later.
  if (!std::isfinite(percentage))
    return {};
  // nearbyint rounds halves to even in the default rounding mode.
  return TMoney::FromUnits(
      static_cast<int64_t>(std::nearbyint(static_cast<long double>(invoiceAmount.Units()) * percentage / 100)));
}

// Rounds one split on its own; StoredAmounts is what makes several splits add up.
TMoney TCreateSalesJobDlg::AmountOfPercentage(double percentage, TMoney invoiceAmount) {
  return CentsOf(ShareOfPercentage(percentage, invoiceAmount));
}

// Returns one amount for each share, in the same order. Each share is rounded alone, then the gap
// between the rounded sum and the sum of the rounded parts goes to one split. The gap can be
// negative: when six shares of 16.6667 each round to 16.67, they make 100.02 against 100.00, and
// the last becomes 16.65.
std::vector<TMoney> TCreateSalesJobDlg::StoredAmounts(const std::vector<TMoney> &shares) {
  std::vector<TMoney> stored;
  stored.reserve(shares.size());
  TMoney sum, storedSum;
  // Stays -1 when no share is above zero; then there is no split to take the gap and it is left
  // out.
  int last = -1;
  for (size_t i = 0; i < shares.size(); ++i) {
    stored.push_back(CentsOf(shares[i]));
    sum += shares[i];
    storedSum += stored.back();
    // Passing over shares of zero keeps an empty split at the end of the list from being given a
    // cent.
    if (TMoney() < shares[i])
      last = int(i);
  }
  // Three thirds of 100.00 store 33.33, 33.33 and 33.34: the cents the
  // shares lose one by one are not lost together.
  if (last >= 0)
    stored[size_t(last)] += CentsOf(sum) - storedSum;
  return stored;
}

// Typed amounts and spread shares both round here, so a typed amount, once rounded, changes again
// only if its split is the one that takes the odd cents.
TMoney TCreateSalesJobDlg::CentsOf(TMoney amount) { return RoundCurrencyAmount(amount, u""); }

double TCreateSalesJobDlg::PercentageOfAmount(TMoney amount, TMoney invoiceAmount) {
  // Nothing to disburse: every split is none of it.
  if (invoiceAmount == TMoney())
    return 0;
  // Not rounded: 50.00 of 150.00 gives 33.333..., and a caller that wants fewer digits rounds it
  // itself.
  return amount.ToDouble() / invoiceAmount.ToDouble() * 100;
}

// Follows a change down the chain tenant, tenancy, percentage, share; the amount in cents comes
// last, from updateTotals.
void TCreateSalesJobDlg::fieldChanged(int field) {
  if (m_changing)
    return;
  const QString name = SplitMemTable->Fields(field).FieldName();
  // The writes below raise fieldChanged again; unchecked, Amount would set Percentage, which would
  // in turn work out Share anew from a floating-point figure.
  m_changing = true;
  const auto done = qScopeGuard([this] { m_changing = false; });
  if (name == QLatin1String("Amount")) {
    // A split is made in cents: a typed fraction of one is not kept.
    TField &amount = SplitMemTable->FieldByName(u"Amount");
    if (!amount.IsNull() && CentsOf(amount.AsCurrency()) != amount.AsCurrency())
      amount.SetAsCurrency(CentsOf(amount.AsCurrency()));
    // A typed amount is taken as the exact share: 50.00 of an invoice of 200.00 sets Share to
    // 50.00 and Percentage to 25.
    SplitMemTable->FieldByName(u"Share").SetAsCurrency(amount.AsCurrency());
    SplitMemTable->FieldByName(u"Percentage").SetValue(PercentageOfAmount(amount.AsCurrency(), m_invoiceAmount));
  } else if (name == QLatin1String("Percentage")) {
    // Only Share is set here. Amount is left to spreadCents, as its last cent depends on the other
    // splits too.
    SplitMemTable->FieldByName(u"Share")
        .SetAsCurrency(ShareOfPercentage(SplitMemTable->FieldByName(u"Percentage").AsFloat(), m_invoiceAmount));
  } else if (name == QLatin1String("CompanyTenantID")) {
    // A tenant of one tenancy recharges it at that tenancy's share.
    SplitMemTable->FieldByName(u"SiteTenancyID").Clear();
    OpenWith(*TenantTenancySP, {{S("CompanyTenantID"), SplitMemTable->FieldByName(u"CompanyTenantID").Value()}});
    const auto closed = qScopeGuard([this] { TenantTenancySP->Close(); });
    // With no tenancy or several, the field stays empty for the user to choose. No money has
    // changed, so the totals need no update.
    if (TenantTenancySP->RecordCount() != 1)
      return;
    SplitMemTable->FieldByName(u"SiteTenancyID").SetValue(TenantTenancySP->FieldByName(u"SiteTenancyID").Value());
    // Released on purpose, after the tenancy is written and before the percentage is: the next
    // write then runs this method again as if typed, and sets the share and the totals. A tenancy
    // charged 40 % of an invoice of 500.00 gets 200.00.
    m_changing = false;
    SplitMemTable->FieldByName(u"Percentage")
        .SetValue(TenantTenancySP->FieldByName(u"PercentOutgoingCharged").AsFloat());
    return;
  } else if (name == QLatin1String("SiteTenancyID")) {
    const QVariant share = ListTenancySP->Lookup(S("SiteTenancyID"), {SplitMemTable->FieldByName(u"SiteTenancyID").Value()},
                                                 S("PercentOutgoingCharged"));
    // Without a percentage for the tenancy, as when the field was cleared, the split keeps the one
    // it has.
    if (share.isNull())
      return;
    // Released for the same reason as in the tenant's branch: the percentage has to pass through
    // its own branch to reach Share and the totals.
    m_changing = false;
    SplitMemTable->FieldByName(u"Percentage").SetValue(share.toDouble());
    return;
  } else {
    return;
  }
  // Reached from the Amount and Percentage branches only, with m_changing still held; spreadCents
  // puts it back as it found it.
  updateTotals();
}

// The tenancy drop-down of a split offers the tenancies of its tenant's site
// only, as the server takes no other; the list itself keeps every tenancy so
// that each split shows its own.
bool TCreateSalesJobDlg::offersTenancy(const QVariant &key, int row) {
  const int tenantField = SplitMemTable->FieldByName(u"CompanyTenantID").Index();
  // A split without a tenant is offered no tenancy, so the tenant is chosen first.
  if (row < 0 || row >= SplitMemTable->RecordCount() || SplitMemTable->IsNullAt(row, tenantField))
    return false;
  const int tenant = SplitMemTable->ValueAt(row, tenantField).toInt();
  auto known = m_tenanciesOfTenant.find(tenant);
  // Asked once for each entry of the drop-down, so the tenancies of a tenant are read from the
  // server once and then kept for as long as the dialog lives.
  if (known == m_tenanciesOfTenant.end()) {
    QSet<int> tenancies;
    OpenWith(*TenantTenancySP, {{S("CompanyTenantID"), tenant}});
    const auto closed = qScopeGuard([this] { TenantTenancySP->Close(); });
    const int id = TenantTenancySP->FieldByName(u"SiteTenancyID").Index();
    for (int r = 0; r < TenantTenancySP->RecordCount(); ++r)
      tenancies.insert(TenantTenancySP->ValueAt(r, id).toInt());
    // An empty set is kept as well, so a tenant without tenancies is not read again.
    known = m_tenanciesOfTenant.insert(tenant, tenancies);
  }
  return known->contains(key.toInt());
}

// Each split shown stores its share in cents, the last one the cents the
// others lose, so that what is shown is what OK stores.
void TCreateSalesJobDlg::spreadCents() {
  if (!SplitMemTable->Active())
    return;
  const int share = SplitMemTable->FieldByName(u"Share").Index();
  const int amount = SplitMemTable->FieldByName(u"Amount").Index();
  // Every row adds an entry, one without a share as zero, because the results are matched to the
  // rows by position.
  std::vector<TMoney> shares;
  for (int row = 0; row < SplitMemTable->RecordCount(); ++row)
    shares.push_back(SplitMemTable->ValueAt(row, share).value<TMoney>());
  const std::vector<TMoney> stored = StoredAmounts(shares);
  const bool editing = SplitMemTable->State() == TDataSetState::dsEdit ||
                       SplitMemTable->State() == TDataSetState::dsInsert;
  // The old value is kept rather than assuming false, as fieldChanged and LoadPurchaseInvoice call
  // in here with the flag already held.
  const bool was = std::exchange(m_changing, true);
  const auto restore = qScopeGuard([this, was] { m_changing = was; });
  for (int row = 0; row < int(stored.size()); ++row) {
    // Rows that already hold the right amount are not written again; an empty amount is filled
    // even when the result is zero.
    if (!SplitMemTable->IsNullAt(row, amount) && SplitMemTable->ValueAt(row, amount).value<TMoney>() == stored[size_t(row)])
      continue;
    // RecNo counts from 1 and the rows from 0. The row being edited is written through its field,
    // into the edit under way; the others are written by row number, without leaving the current
    // row.
    if (editing && row == SplitMemTable->RecNo() - 1)
      SplitMemTable->FieldByName(u"Amount").SetAsCurrency(stored[size_t(row)]);
    else
      SplitMemTable->SetValueAt(row, amount, QVariant::fromValue(stored[size_t(row)]));
  }
}

// The splits shown, summed; what they leave of the amount is the balance.
void TCreateSalesJobDlg::updateTotals() {
  // The table's events are connected in the constructor before the labels exist.
  if (!BalanceEdit)
    return;
  // Comes first, since the sums below read the amounts it writes.
  spreadCents();
  double percentage = 0;
  TMoney total;
  if (SplitMemTable->Active()) {
    const int share = SplitMemTable->FieldByName(u"Percentage").Index();
    const int amount = SplitMemTable->FieldByName(u"Amount").Index();
    // The row being typed counts as typed.
    for (int row = 0; row < SplitMemTable->RecordCount(); ++row) {
      // For display only. Loaded percentages are rounded, so three thirds may not add up to 100
      // although the amounts leave no balance.
      percentage += SplitMemTable->ValueAt(row, share).toDouble();
      total += SplitMemTable->ValueAt(row, amount).value<TMoney>();
    }
  }
  // Above zero when part of the invoice is not yet disbursed, below zero when the splits exceed
  // it.
  m_balance = m_invoiceAmount - total;
  // Ten digits hide the noise of floating point: 0.1 and 0.2 add up to a shown 0.3.
  TotalLbl->setText(QString::number(percentage, 'g', 10) + S(" %   ") + Currency(total));
  BalanceEdit->setText(Currency(m_balance));
  // A balance of exactly zero is green; only going over the invoice amount is red.
  BalanceEdit->setStyleSheet(m_balance < TMoney() ? S("color: #ff0000;") : S("color: #00ff00;"));
}

void TCreateSalesJobDlg::addSplit() {
  SplitMemTable->Append();
  // Held so that the starting values do not each run the arithmetic; one updateTotals at the end
  // does for all of them.
  const bool was = std::exchange(m_changing, true);
  // No service type is stored as null, not as 0. Under the filter, the type given here also keeps
  // the new split among those shown.
  SplitMemTable->FieldByName(u"ServiceTypeID").SetValue(m_serviceTypeId ? QVariant(m_serviceTypeId) : QVariant());
  SplitMemTable->FieldByName(u"Percentage").SetValue(0.0);
  SplitMemTable->FieldByName(u"Amount").SetAsCurrency(TMoney());
  SplitMemTable->FieldByName(u"Share").SetAsCurrency(TMoney());
  m_changing = was;
  updateTotals();
}

// Only a split not made yet goes; a made one keeps its sales job.
void TCreateSalesJobDlg::removeSplit() {
  // A new row not yet posted may be the only one, so an empty table alone does not mean there is
  // nothing to remove.
  if (SplitMemTable->IsEmpty() && SplitMemTable->State() != TDataSetState::dsInsert)
    return;
  if (SplitMemTable->State() == TDataSetState::dsInsert) {
    // Dropping the unposted row raises AfterCancel, and Delete below raises AfterDelete; the
    // totals follow from there.
    SplitMemTable->Cancel();
    return;
  }
  if (!SplitMemTable->FieldByName(u"JobAdditionalCostID").IsNull())
    return;
  SplitMemTable->Delete();
}

// --- OK ----------------------------------------------------------------------------------

void TCreateSalesJobDlg::OkClicked() {
  // Ends the edit of the current row first, so that the checks and the loop below work on settled
  // values.
  SplitMemTable->CheckBrowseMode();
  updateTotals();
  // Going over the invoice amount is refused only while the LimitRecharge setting is on; a balance
  // of zero passes.
  if (ProgramOptionIsOn(MainDM->GetProgramSetting(S("LimitRecharge"))) && m_balance < TMoney()) {
    MessageDlg(S("Cost disbursement is greater than invoice amount. Please adjust disbursement and try again."),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  const int key = SplitMemTable->FieldByName(u"JobAdditionalCostID").Index();
  const int tenant = SplitMemTable->FieldByName(u"CompanyTenantID").Index();
  const int tenancy = SplitMemTable->FieldByName(u"SiteTenancyID").Index();
  const int service = SplitMemTable->FieldByName(u"ServiceTypeID").Index();
  const int amount = SplitMemTable->FieldByName(u"Amount").Index();
  const int share = SplitMemTable->FieldByName(u"Share").Index();
  const int percentage = SplitMemTable->FieldByName(u"Percentage").Index();
  // A tenant's split that comes to less than a cent would make no sales
  // job: say so rather than report it made.
  for (int row = 0; row < SplitMemTable->RecordCount(); ++row)
    if (!SplitMemTable->IsNullAt(row, tenant) && TMoney() < SplitMemTable->ValueAt(row, share).value<TMoney>() &&
        SplitMemTable->ValueAt(row, amount).value<TMoney>() <= TMoney()) {
      // A lone split of 0.001 % of 100.00 has a share of 0.001 and an amount of 0.00, and ends up
      // here. The check runs before the transaction starts, so nothing has been sent yet.
      MessageDlg(S("A split of %1 % comes to less than a cent. Please adjust disbursement and try again.")
                     .arg(QString::number(SplitMemTable->ValueAt(row, percentage).toDouble(), 'g', 10)),
                 TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
      return;
    }
  // All the splits go in together: if the server refuses the third, the first two are undone as
  // well.
  DisbursementConnection->BeginTrans();
  try {
    for (int row = 0; row < SplitMemTable->RecordCount(); ++row) {
      // The amount in cents as last spread, so the server gets the figure the grid shows. A split
      // without a tenant is passed over below, though its amount counts in the balance.
      const TMoney value = SplitMemTable->ValueAt(row, amount).value<TMoney>();
      // A made split lowered to nothing is left as it is: its sales job may
      // carry other users' lines by now.
      if (SplitMemTable->IsNullAt(row, tenant) || value <= TMoney())
        continue;
      // The key goes along as it stands in the row: null for a split added here, the existing one
      // for a split that was loaded.
      SetInputs(*CreateSalesJobSP, {{S("NewJobAdditionalCostID"), SplitMemTable->ValueAt(row, key)},
                                    {S("PurchaseInvoiceID"), m_purchaseInvoiceId},
                                    {S("CompanyTenantID"), SplitMemTable->ValueAt(row, tenant)},
                                    {S("SiteTenancyID"), SplitMemTable->ValueAt(row, tenancy)},
                                    {S("Amount"), QVariant::fromValue(value)},
                                    {S("EnteredBy"), MainDM->UserID},
                                    {S("ServiceTypeID"), SplitMemTable->ValueAt(row, service)}});
      CreateSalesJobSP->ExecProc();
    }
    // Inside the try, so that a failed commit is reported like a failed split and the success
    // message is not reached.
    DisbursementConnection->CommitTrans();
  } catch (const EDatabaseError &e) {
    try {
      DisbursementConnection->RollbackTrans();
    } catch (const EDatabaseError &) {
      // A commit that failed has ended the transaction already.
    }
    // Shown only after the rollback, so the transaction does not stay open while the message waits
    // for the user. The dialog then stays open with its splits for another try.
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  MessageDlg(S("Sales jobs created successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  accept();
}

// Opened by name on an invoice's amount, its key and a service type, and
// whether only that service type's splits are made.
void RegisterCostDisbursementForms() {
  RegisterDialogClass(S("TCreateSalesJobDlg"), [] { return new TCreateSalesJobDlg; },
                      {.Inputs = [](QDialog &d, const QVariantMap &inputs) {
                        // The cast holds because the factory registered with these inputs makes
                        // this very class.
                        auto &dialog = static_cast<TCreateSalesJobDlg &>(d);
                        // The amount goes before the invoice, whose loaded percentages are worked
                        // out from it. An input left out reads as zero or false.
                        dialog.SetInvoiceAmount(inputs.value(S("InvoiceAmount")).value<TMoney>());
                        dialog.LoadPurchaseInvoice(inputs.value(S("PurchaseInvoiceID")).toLongLong());
                        dialog.SetServiceTypeID(inputs.value(S("ServiceTypeID")).toInt());
                        // Comes after the service type, which the filter's text is built from.
                        if (inputs.value(S("FilterByServiceType")).toBool())
                          dialog.SetFilterByServiceType(true);
                      }});
}
