/*
 * Adds a lease page and an attach command to the sale invoice form. The constructor declares the
 * dataset, the action, the grid and its totals on the form, and leaves the page hidden. Load then
 * asks the server about the form's current invoice and shows or hides the page. The variation
 * label follows two sets of totals, the form's invoice lines and the lease review rows, and is
 * redrawn when either changes. Attaching is done by the server, after which the form is reloaded.
 */
#include "SaleInvoiceLeaseTab.h"

#include "FrmSaleInvoice.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DMMain.h"
#include "EditSession.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "GridStrip.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

// The form must already have its session, its details pages and its line totals when this runs:
// without InvoiceItemTotals the connection to the lines is left out, and the label stays as it is.
TSaleInvoiceLeaseTab::TSaleInvoiceLeaseTab(TSaleInvoiceFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("SaleInvoiceLeaseTab"));
  LeaseReviewDetailSP = form->DeclareRecordDataSet("LeaseReviewDetailSP", "SaleInvoice_GetLeaseReviewDetail");
  AttachToLeaseAction = form->DeclareAction({.Name = S("AttachToLeaseAction"),
                                             .Text = S("Attach To Lease"),
                                             .Run = [this] { AttachToLeaseActionExecute(); },
                                             .ShownIn = ShownInMenu,
                                             .NeedsRecord = true});

  // The dataset is declared before the grid that shows it, and the grid before the footer and
  // totals that are built on it.
  TPageParts parts = form->Parts();
  LeaseReviewGrid = parts.Grid({.Name = S("LeaseReviewGrid"),
                                .DataSet = LeaseReviewDetailSP,
                                .Columns = {{S("ChargeTypeDesc"), 130, S("Charge Type")},
                                            {S("ServiceTypeDesc"), 130, S("Service Type")},
                                            {S("ReviewTypeDesc"), 110, S("Review Type")},
                                            {S("ReviewIndex"), 80, S("Index / %")},
                                            {S("Note"), 200, S("Note")},
                                            {S("ReviewValue"), 110, S("Annual (Ex Tax)")},
                                            {S("MonthValue"), 110, S("Monthly (Ex Tax)")}}});
  auto *footer = new TGridStrip(LeaseReviewGrid, form);
  footer->setObjectName(S("LeaseReviewFooter"));
  LeaseTotals = form->Session->DeclareTotals(LeaseReviewGrid->model(), {{S("ReviewValue")}, {S("MonthValue")}});
  LeaseTotals->SetFormat([](const QVariant &total) { return MainDM->FormatCurrency(total.value<TMoney>()); });
  LeaseTotals->ShowIn(footer);
  InvoiceVariationLbl = new QLabel(S("$0"), form);
  InvoiceVariationLbl->setObjectName(S("InvoiceVariationLbl"));
  connect(LeaseTotals, &TColumnTotals::changed, this, [this] { showVariation(); });
  if (form->InvoiceItemTotals)
    connect(form->InvoiceItemTotals, &TColumnTotals::changed, this, [this] { showVariation(); });

  LeaseTS = Column{LeaseReviewGrid, footer, Row{st, S("Invoice Variation"), InvoiceVariationLbl}}.Page(S("LeaseTS"));
  form->AddDetailsPage(LeaseTS, S("Lease Details"));
  // Stays hidden until Load finds a lease invoice.
  form->DetailsPageControl->setTabVisible(form->DetailsPageControl->indexOf(LeaseTS), false);
}

void TSaleInvoiceLeaseTab::Load() {
  QTabWidget *tabs = m_form->DetailsPageControl;
  const int index = tabs->indexOf(LeaseTS);
  bool lease = false;
  // Without a stored invoice the server is not asked, and the page counts as not applying.
  if (m_form->PrimaryID >= 1)
    lease = m_form->Session->Call(S("SaleInvoice_IsLeaseInvoice"), {{S("SaleInvoiceID"), QVariant(m_form->PrimaryID)}})
                .Value(S("IsLeaseInvoice"))
                .toBool();
  // Moves to the invoice's own page before the tab is hidden; otherwise the tab widget would
  // choose the next page itself.
  if (!lease && tabs->currentWidget() == LeaseTS)
    tabs->setCurrentWidget(m_form->InvoiceDetailTS);
  tabs->setTabVisible(index, lease);
  // The label is refreshed directly as well, so it is current even if the recalculation signals no
  // change.
  LeaseTotals->Recalculate();
  showVariation();
}

// What the invoice bills beyond (or short of) the lease's month.
void TSaleInvoiceLeaseTab::showVariation() {
  try {
    if (!m_form->InvoiceItemTotals)
      return;
    TMoney billed = m_form->InvoiceItemTotals->Total(S("TotalIncGST")).value<TMoney>();
    // Only the size of the billed total counts here: -110, as on a credit note, is taken as 110.
    if (billed < TMoney())
      billed = -billed;
    const TMoney month = LeaseTotals->Total(S("MonthValue")).value<TMoney>();
    InvoiceVariationLbl->setText(MainDM->FormatCurrency(billed - month));
  } catch (const std::exception &) {
    // The label keeps what it showed.
  }
}

void TSaleInvoiceLeaseTab::AttachToLeaseActionExecute() {
  // Browse is required because the call goes over the main connection, not the form's session, and
  // the reload afterwards would cut into an open edit.
  if (m_form->FormState != fsBrowse || m_form->PrimaryID < 1)
    return;
  if (MessageDlg(S("Are you sure you want to attach this invoice to the lease?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, m_form) != mrYes)
    return;
  try {
    Call(*MainDM->ADOConnection, S("SaleInvoice_AttachToLease"), {{S("SaleInvoiceID"), QVariant(m_form->PrimaryID)}});
  } catch (const std::exception &) {
    // A failure ends the command before the reload, so the form keeps showing the invoice as it
    // was.
    MessageDlg(S("Fail to attach invoice to lease."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, m_form);
    return;
  }
  // Setting the same key again reloads the invoice, so the form shows what the server changed
  // before success is reported.
  m_form->SetPrimaryID(m_form->PrimaryID);
  MessageDlg(S("Invoice attached to lease successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, m_form);
}
