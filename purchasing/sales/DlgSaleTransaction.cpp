/*
 * Shows one customer's receivables documents in a paged grid, with totals and a balance covering
 * more than the rows loaded. Loading a customer fetches the name and the two overall sums, opens
 * the first page of documents and then has the footer and the balance worked out again. The footer
 * takes its figures from the stored sums, not from the grid, and the balance takes its figures
 * from the footer. The reports menu works on the customer loaded last.
 */
#include "DlgSaleTransaction.h"

#include "ADODataSet.h"
#include "ColumnDelegates.h"
#include "ColumnTotals.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DataSetModel.h"
#include "FormBuilder.h"
#include "GridStrip.h"
#include "ProcCall.h"
#include "ReportMenu.h"
#include "SubsystemHooks.h"
#include "Utf8.h"

#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

using namespace FormBuilder;

namespace {

// A document's date without the time the accounting package stamps on it.
class TDocumentDateDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

protected:
  // Only the text painted changes; the value keeps its time. 5 March 2024 14:30 is shown as
  // 05/03/2024, and a null date keeps the text the base class gave it.
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (const QVariant value = index.data(Qt::EditRole); !value.isNull())
      option->text = value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
  }
};

} // namespace

TSaleTransactionDlg::TSaleTransactionDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("SaleTransactionDlg"));
  setWindowTitle(S("Transaction Details"));
  resize(760, 460);
  SalesTransactionSP = NewStoredProc(this, "SalesTransactionSP", "SaleInvoice_GetSalesTransactions_ByCompanyTenantID",
                                     MainDM->ADOConnection);
  // Set before any open, so that the first load already stops at one page.
  SalesTransactionSP->SetPageSize(TransactionPageSize);
  TPageParts parts = Parts();
  TenantLbl = parts.Label(S("TenantLbl"));
  TransactionGrid = parts.Grid({.Name = S("TransactionGrid"),
                                .DataSet = SalesTransactionSP,
                                .Columns = {{S("DOCDATE"), 90, S("Date")},
                                            {S("DOCNUMBR"), 140, S("Doc. Number")},
                                            {S("TransactionTypeDesc"), 160, S("Doc. Type")},
                                            {S("cCharge"), 120, S("Charges")},
                                            {S("cPayment"), 120, S("Payments")}}});
  PlaceColumnDelegate(TransactionGrid, new TDocumentDateDelegate(TransactionGrid), {S("DOCDATE")});
  TransactionFooter = new TGridStrip(TransactionGrid, Body());
  TransactionFooter->setObjectName(S("TransactionFooter"));
  TransactionTotals = new TColumnTotals(TransactionGrid->model(), {{S("cCharge")}, {S("cPayment")}}, this);
  // The grid may hold only the first 200 of 1,000 documents, and adding up its rows would give the
  // sum of those 200. The server's sums are handed over instead. Any field other than cCharge is
  // given the payments, so a further total column needs a branch of its own here.
  TransactionTotals->SetTotalsFrom([this](const QString &field) {
    return field.compare(u"cCharge", Qt::CaseInsensitive) == 0 ? m_charges : m_payments;
  });
  // The footers and the balance write money alike.
  TransactionTotals->SetFormat([](const QVariant &total) { return FormatCurrencyAmount(total.value<TMoney>(), QLocale()); });
  TransactionTotals->ShowIn(TransactionFooter);
  BalanceLbl = parts.Label(S("BalanceLbl"), FormatCurrencyAmount(TMoney(), QLocale()));
  connect(TransactionTotals, &TColumnTotals::changed, this, [this] { showBalance(); });
  ReportBtn = new QPushButton(S("Reports"), Body());
  ReportBtn->setObjectName(S("ReportBtn"));
  ReportMenu = new QMenu(ReportBtn);
  ReportMenu->setObjectName(S("ReportMenu"));
  ReportBtn->setMenu(ReportMenu);
  // The runner and the customer are both looked up when a report is clicked, not when the menu is
  // built. A customer loaded later is therefore the one reported on, and without a runner the
  // click does nothing.
  AddReportMenuItems(*ReportMenu, S("TSaleTransactionDlg"), [this](QAction *item) {
    if (const auto &run = SubsystemHooks::ReportRunner())
      run(item, m_tenant, {}, {}, QString());
  });
  DeclareEnabling(this, {{.Target = ReportBtn, .Also = [this] { return !ReportMenu->isEmpty(); }}});
  Column{Row{S("Tenant"), TenantLbl, st}, TransactionGrid, TransactionFooter,
         Row{ReportBtn, st, S("Balance"), BalanceLbl}}
      .AttachTo(Body());
  TemplateCancelBtn->hide();
}

// The order matters: both sums have to be stored before the totals are recalculated, because the
// footer reads them from the members.
void TSaleTransactionDlg::LoadTenant(int CompanyTenantID) {
  m_tenant = CompanyTenantID;
  const QVariant tenant = CompanyTenantID;
  TenantLbl->setText(CommittedCall(S("Company_TenantDetail_ByCompanyTenantID"), {{S("CompanyTenantID"), tenant}})
                         .Value(S("CompanyTenant"))
                         .toString());
  const TProcCall totals = CommittedCall(S("SaleInvoice_GetSalesTransactionTotals_ByCompanyTenantID"),
                                        {{S("CompanyTenantID"), tenant}});
  m_charges = totals.Value(S("cCharge"));
  m_payments = totals.Value(S("cPayment"));
  OpenWith(*SalesTransactionSP, {{S("CompanyTenantID"), tenant}});
  TransactionTotals->Recalculate();
  // Called directly as well, so the balance does not depend on the totals signalling a change.
  showBalance();
}

void TSaleTransactionDlg::showBalance() {
  // An empty list leaves the balance as it was.
  if (!SalesTransactionSP->Active() || SalesTransactionSP->IsEmpty())
    return;
  // The balance is charges less payments: 500.00 charged and 320.00 paid leaves 180.00, and
  // payments above the charges give a negative balance.
  const TMoney charges = TransactionTotals->Total(S("cCharge")).value<TMoney>();
  const TMoney payments = TransactionTotals->Total(S("cPayment")).value<TMoney>();
  BalanceLbl->setText(FormatCurrencyAmount(charges - payments, QLocale()));
}
