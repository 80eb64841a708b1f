/*
 * Builds the job form's costs tab: a summary, the stock lines, purchase orders and sale invoices,
 * with labour and additional costs handed to classes of their own. The constructor makes the pages
 * first, then the actions, then the grids that use them. The lists are data sets declared on the
 * form, while the summary has its own procedure, run by RefreshSummary. Stock lines are added,
 * viewed or deleted through dialogs and procedure calls, after which the list is requeried.
 * Whatever shows charges depends on a single right, which chargeVisible tests for the columns and
 * dialogs.
 */
#include "JobCostsTab.h"

#include "JobAdditionalCostPage.h"
#include "JobChargePanel.h"
#include "JobCompletion.h"
#include "JobLabourPage.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DataSetModel.h"
#include "DlgInventory.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmJobDetails.h"
#include "GridLink.h"
#include "GridStrip.h"
#include "MessageService.h"
#include "PriceLine.h"
#include "RowColours.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace FormBuilder;

namespace {

// Gives zero for a missing, closed or empty data set and for a null field, so callers can compare
// and format without checks of their own. A blank and a real zero look the same in the result.
TMoney MoneyOf(const TDataSet *row, const char *field) {
  if (!row || !row->Active() || row->IsEmpty())
    return TMoney();
  const TField &f = row->FieldByName(S(field));
  return f.IsNull() ? TMoney() : f.AsCurrency();
}

QString MoneyText(TMoney amount) {
  return MainDM ? MainDM->FormatCurrency(amount) : QString::number(amount.ToDouble(), 'f', 2);
}

// Where a page of the form holds its content: inside the scroller the form
// gives its pages, or the page itself.
QLayout *PageLayout(QWidget *page) {
  // For a page named CostTS the inner widget is looked up as CostTSContent. It is used only if it
  // already has a layout; otherwise the page itself is the host and gets a vertical layout when it
  // has none, so the result is not null.
  auto *content = page->findChild<QWidget *>(page->objectName() + S("Content"));
  QWidget *host = content && content->layout() ? content : page;
  if (!host->layout())
    new QVBoxLayout(host);
  return host->layout();
}

// A list that is closed stays closed: a refresh must not be what opens it.
void Reread(TDataSet *list) {
  if (list && list->Active())
    list->Requery();
}

} // namespace

// Being a child of the form, this object is deleted with it, which keeps the form reference valid
// for the handlers connected here.
TJobCostsTab::TJobCostsTab(TJobDetailsFrm &form, QWidget *costTS) : QObject(&form), m_form(form) {
  setObjectName(S("JobCostsTab"));
  CostPageCtrl = new QTabWidget(costTS);
  CostPageCtrl->setObjectName(S("CostPageCtrl"));
  // The page is made without a parent because addTab takes it over. Its object name is what Page()
  // searches by.
  const auto page = [this](const char *name, const char *caption) {
    auto *p = new QWidget;
    p->setObjectName(S(name));
    CostPageCtrl->addTab(p, S(caption));
    return p;
  };
  CostDetailTS = page("CostDetailTS", "Cost Details");
  LabourCostsTS = page("LabourCostsTS", "Labour (0)");
  MaterialsTS = page("MaterialsTS", "Inventory (0)");
  AdditionalCostsTS = page("AdditionalCostsTS", "Additional Costs (0)");
  PurchaseOrderTS = page("PurchaseOrderTS", "Purchase Order (0)");
  SalesInvoiceTS = page("SalesInvoiceTS", "Sales Invoice (0)");
  PageLayout(costTS)->addWidget(CostPageCtrl);

  // The actions come before the grids, since the builders copy the action pointers into their grid
  // descriptions and would otherwise pass on pointers not yet set.
  declareOpenActions();
  buildSummary();
  buildMaterials();
  buildPurchaseOrders();
  buildSaleInvoices();
  // The panel stands on the details page, not on this tab, but is made here because this object
  // feeds it the actual hours.
  ChargePanel = new TJobChargePanel(form);
  PageLayout(form.JobDetailsTS)->addWidget(ChargePanel);
  // Has to follow the panel and the grids, whose pointers go into the rights entries and the
  // column rule.
  showCharges();

  // The summary is read when the cost details show, and again for each job
  // loaded while they do.
  const auto summaryShows = [this] {
    // The details page counts as well as the cost page with its first sub-page chosen. With
    // anything else in front, opening another job runs no summary query.
    QWidget *front = m_form.JobPageControl->currentWidget();
    return front == m_form.JobDetailsTS || (front == m_form.CostTS && CostPageCtrl->currentWidget() == CostDetailTS);
  };
  // Connected only now that the pages and JobCostsSP exist, since adding the first tab already
  // emits currentChanged.
  connect(CostPageCtrl, &QTabWidget::currentChanged, this, [this] {
    if (CostPageCtrl->currentWidget() == CostDetailTS)
      RunGuarded(&m_form, [this] { RefreshSummary(); });
  });
  // Coming to either page refreshes the summary whichever cost sub-page is selected, a wider test
  // than summaryShows makes.
  connect(m_form.JobPageControl, &QTabWidget::currentChanged, this, [this] {
    QWidget *front = m_form.JobPageControl->currentWidget();
    if (front == m_form.JobDetailsTS || front == m_form.CostTS)
      RunGuarded(&m_form, [this] { RefreshSummary(); });
  });
  // summaryShows is captured by copy, because this handler lives on after the constructor's locals
  // are gone.
  ChainEvent(form.JobsSP->AfterOpen, [this, summaryShows](TDataSet &) {
    if (summaryShows())
      RefreshSummary();
  });

  // A job's stock lines change their store levels when the job is saved,
  // not while it is edited: applied here, just before the commit, so that a
  // position short of stock refuses the Save with the job still in edit.
  form.DeclareSaveStep({.Name = S("Apply the stock levels"),
                        .Phase = TSavePhase::AfterPost,
                        .Order = 170,
                        .Run =
                            [this] {
                              // The step has no failing result of its own: it returns true once
                              // the call is back, so a refusal has to arrive as an exception out
                              // of the call.
                              m_form.Session->Call(S("Job_ApplyStockLevels"), {{S("JobID"), jobKey()}});
                              return true;
                            },
                        .NamedInErrors = false});

  LabourPage = new TJobLabourPage(form, LabourCostsTS);
  AdditionalCostPage = new TJobAdditionalCostPage(form, AdditionalCostsTS);
}

// Matches the object name exactly and gives null for an unknown one. The tab captions would not do
// as keys, because they carry line counts.
QWidget *TJobCostsTab::Page(const QString &name) const {
  for (int i = 0; i < CostPageCtrl->count(); ++i)
    if (CostPageCtrl->widget(i)->objectName() == name)
      return CostPageCtrl->widget(i);
  return nullptr;
}

// True for a new job as well as for one being changed. Adding and deleting stock lines test this
// themselves, besides the enabling of their actions.
bool TJobCostsTab::editing() const { return m_form.FormState == fsInsert || m_form.FormState == fsEdit; }

// Falls back on DeclareStateRights while the form's StateRights pointer is not set, so the right
// can be asked at either time.
bool TJobCostsTab::chargeVisible() const {
  return (m_form.StateRights ? m_form.StateRights : m_form.DeclareStateRights())->HasRight(S("EditChargeAction"));
}

// RefreshSummary, newMaterial and viewInventory treat a key below 1 as no stored job and run no
// query or dialog for it.
qint64 TJobCostsTab::jobKey() const { return m_form.PrimaryID; }

// --- the summary --------------------------------------------------------------------------

TMoney TJobCostsTab::MarkupPercent(TMoney cost, TMoney charge) {
  // The price line's markup; a job without costs has none.
  return cost <= TMoney() ? TMoney() : MarkupOf(cost, charge);
}

// A margin of -5 gives red and one of 12 green, while exactly zero keeps the text colour passed
// in.
QColor TJobCostsTab::GrossMarginColour(TMoney margin, const QColor &text) {
  if (margin < TMoney())
    return QColor(255, 0, 0);
  if (margin > TMoney())
    return QColor(0, 128, 0);
  return text;
}

// Lays out the two boxes and files each figure's label in m_figures under its field name.
// RefreshSummary fetches the labels by those same names, so a field it writes must have a row
// here.
void TJobCostsTab::buildSummary() {
  // Not declared on the form as the lists are: it is opened by RefreshSummary alone, which spares
  // the query while the summary is out of sight.
  JobCostsSP = NewStoredProc(this, "JobCostsSP", "Job_Costs", m_form.JobConnection);
  const auto group = [this](const QString &title, const QStringList &columns,
                            const std::vector<std::pair<QString, QStringList>> &rows) {
    auto *box = new QGroupBox(title);
    box->setObjectName(title + S("Grp"));
    auto *grid = new QGridLayout(box);
    // Column 0 is kept for the row captions and row 0 for these headings, so the figures start at
    // row 1, column 1.
    for (int c = 0; c < columns.size(); ++c)
      grid->addWidget(new QLabel(columns[c]), 0, c + 1, Qt::AlignRight);
    int r = 1;
    for (const auto &[caption, fields] : rows) {
      grid->addWidget(new QLabel(caption), r, 0);
      for (int c = 0; c < fields.size(); ++c) {
        auto *figure = new QLabel;
        // The label of TotalCost, for example, is named TotalCostLbl.
        figure->setObjectName(fields[c] + S("Lbl"));
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        figure->setMinimumWidth(110);
        m_figures.insert(fields[c], figure);
        grid->addWidget(figure, r, c + 1);
      }
      ++r;
    }
    // By now r is one past the last row, 5 for the four cost rows. Giving that empty row the
    // stretch keeps the figures together at the top when the box grows.
    grid->setRowStretch(r, 1);
    return box;
  };
  QGroupBox *cost = group(S("Cost"), {S("Cost (Ex Tax)"), S("Cost (Inc Tax)")},
                          {{S("Est."), {S("EstimatedPrice"), S("C_EstimatedPriceIncTax")}},
                           {S("Fixed"), {S("FixedPrice"), S("C_FixedPriceIncTax")}},
                           {S("Actual"), {S("TotalCost"), S("TotalCostIncTax")}},
                           {S("Invoiced"), {S("InvoicePaid"), S("InvoicePaidIncTax")}}});
  // The markup and the gross margin have one figure each, so their second column stays empty.
  QGroupBox *charge = group(S("Charge"), {S("Charge (Ex Tax)"), S("Charge (Inc Tax)")},
                            {{S("MU %"), {S("C_MarkupPercent")}},
                             {S("Est."), {S("EstimatedCharge"), S("C_EstimatedChargeIncTax")}},
                             {S("Fixed"), {S("FixedCharge"), S("C_FixedChargeIncTax")}},
                             {S("Actual"), {S("TotalCharge"), S("TotalChargeIncTax")}},
                             {S("Invoiced"), {S("Invoiced"), S("InvoicedIncTax")}},
                             {S("Gross Margin"), {S("GrossMargin")}}});
  Column{Row{cost, charge, st}, st}.AttachTo(CostDetailTS);
}

// Rewrites all the figures from two sources: the estimated and fixed amounts come from the job
// record the form holds, the actual and invoiced ones from a fresh run of Job_Costs.
void TJobCostsTab::RefreshSummary() {
  const qint64 key = jobKey();
  // Closed before the key is tested, so that a job without a key does not go on showing the totals
  // of the job before it; MoneyOf reads a closed set as zero.
  JobCostsSP->Close();
  if (key > 0) {
    SetInputs(*JobCostsSP, {{S("JobID"), key}});
    JobCostsSP->Open();
  }
  const TDataSet *job = m_form.JobsSP;
  // The key alone is not enough, because the record the estimates are read from may still be
  // closed or empty.
  const bool loaded = key > 0 && job->Active() && !job->IsEmpty();
  const TJobIncTax incTax = loaded ? JobIncTaxPrices(*job) : TJobIncTax{};
  const std::pair<const char *, TMoney> amounts[] = {
      {"EstimatedPrice", MoneyOf(job, "EstimatedPrice")},
      {"C_EstimatedPriceIncTax", incTax.EstimatedPrice},
      {"FixedPrice", MoneyOf(job, "FixedPrice")},
      {"C_FixedPriceIncTax", incTax.FixedPrice},
      {"EstimatedCharge", MoneyOf(job, "EstimatedCharge")},
      {"C_EstimatedChargeIncTax", incTax.EstimatedCharge},
      {"FixedCharge", MoneyOf(job, "FixedCharge")},
      {"C_FixedChargeIncTax", incTax.FixedCharge},
  };
  // Without a loaded job the labels are emptied; a loaded job lacking an amount shows a formatted
  // zero instead.
  for (const auto &[field, amount] : amounts)
    m_figures.value(S(field))->setText(loaded ? MoneyText(amount) : QString());
  for (const char *field : {"TotalCost", "TotalCostIncTax", "InvoicePaid", "InvoicePaidIncTax", "TotalCharge",
                            "TotalChargeIncTax", "Invoiced", "InvoicedIncTax", "GrossMargin"})
    m_figures.value(S(field))->setText(loaded ? MoneyText(MoneyOf(JobCostsSP, field)) : QString());
  // With no job both amounts are zero, and MarkupPercent answers zero for a cost that is not above
  // zero without calling MarkupOf.
  const TMoney markup = MarkupPercent(MoneyOf(JobCostsSP, "TotalCost"), MoneyOf(JobCostsSP, "TotalCharge"));
  // The last two characters of the text are dropped, so 25.5000 would read 25.50.
  m_figures.value(S("C_MarkupPercent"))->setText(loaded ? markup.ToString().chopped(2) : QString());
  QLabel *margin = m_figures.value(S("GrossMargin"));
  const QColor colour =
      GrossMarginColour(MoneyOf(JobCostsSP, "GrossMargin"), margin->palette().color(QPalette::WindowText));
  margin->setStyleSheet(S("QLabel { color: %1; }").arg(colour.name()));
}

// The labour list is passed in by the caller, and the panel carries the resulting text on to the
// labour label as well.
void TJobCostsTab::CalculateActualHours(TDataSet &labour) { ChargePanel->SetActualHours(JobActualHours(labour)); }

// --- the job's stock lines ------------------------------------------------------------------

void TJobCostsTab::declareOpenActions() {
  // Forms of registers not built yet stay disabled until they are.
  const auto open = [this](const char *name, const char *text, const char *category, const char *right,
                           std::function<void()> run, const char *className) {
    // Whether the class is registered is tested once, while the action is being declared. A form
    // registered after this job form was made leaves its action disabled until the job form is
    // made anew.
    return m_form.DeclareAction({.Name = S(name),
                                 .Text = S(text),
                                 .Run = std::move(run),
                                 .EnabledIn = IsFormClassRegistered(S(className)) ? InAnyState : InNoState,
                                 .Category = S(category),
                                 .Right = S(right)});
  };
  // The data sets do not exist yet at this point. The callbacks capture only this and read the
  // member when the action runs, by which time buildMaterials has set it.
  OpenInventoryAction = open(
      "OpenInventoryAction", "Open Inventory", "JobMaterialsGrid", "OpenInventoryDetailsAction",
      [this] { openFrom(JobMaterialSP, "InventoryID", "TInventoryDetailsFrm", false); }, "TInventoryDetailsFrm");
  OpenInventoryPurchaseOrderAction = open(
      "OpenInventoryPurchaseOrderAction", "Open Purchase Order", "JobMaterialsGrid", "OpenPurchaseOrderDetailsAction",
      [this] { openFrom(JobMaterialSP, "PurchaseOrderID", "TPurchaseOrderDetailsFrm", false); },
      "TPurchaseOrderDetailsFrm");
  // The one action that passes true for invoice, so a line without a purchase invoice gets a
  // message rather than silence.
  OpenInventoryPurchaseInvoiceAction = open(
      "OpenInventoryPurchaseInvoiceAction", "Open Purchase Invoice", "JobMaterialsGrid", "OpenPurchaseInvoiceAction",
      [this] { openFrom(JobMaterialSP, "PurchaseInvoiceID", "TPurchaseInvoiceFrm", true); }, "TPurchaseInvoiceFrm");
  OpenPurchaseOrderAction2 = open(
      "OpenPurchaseOrderAction2", "Open Purchase Order", "PurchaseOrderGrid", "OpenPurchaseOrderDetailsAction",
      [this] { openFrom(PurchaseOrderDetailSP, "PurchaseOrderID", "TPurchaseOrderDetailsFrm", false); },
      "TPurchaseOrderDetailsFrm");
  OpenSalesInvoiceAction = open(
      "OpenSalesInvoiceAction", "Open Sales Invoice", "SaleInvoiceGrid", "OpenSaleInvoiceAction",
      [this] { openFrom(SaleInvoiceSP, "SaleInvoiceID", "TSaleInvoiceFrm", false); }, "TSaleInvoiceFrm");
  // Declared without states or a right of its own: viewInventory checks for a current line and
  // asks the database whether that line may be edited.
  ViewInventoryAction =
      m_form.DeclareAction({.Name = S("ViewInventoryAction"), .Text = S("..."), .Run = [this] { viewInventory(); }});
  // The form declares the line commands and enables them by its rights
  // table (the priced-up rule included); their work is here.
  connect(m_form.NewMaterialAction, &QAction::triggered, this,
          [this] { RunGuarded(&m_form, [this] { newMaterial(); }); });
  connect(m_form.DeleteMaterialAction, &QAction::triggered, this,
          [this] { RunGuarded(&m_form, [this] { deleteMaterial(); }); });
}

// Opens the record that the named key column of the current row points at. Without a row nothing
// happens; a null key is passed over silently too, unless the caller asked for the invoice
// message.
void TJobCostsTab::openFrom(TDataSet *list, const char *key, const char *className, bool invoice) {
  if (!list || !list->Active() || list->IsEmpty())
    return;
  const TField &field = list->FieldByName(S(key));
  if (field.IsNull()) {
    if (invoice)
      MessageDlg(S("Purchase invoice does not exists."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, &m_form);
    return;
  }
  OpenRecordFormOnRecord(S(className), field.AsLargeInt(), true);
}

void TJobCostsTab::buildMaterials() {
  JobMaterialSP = m_form.DeclareRecordDataSet("JobMaterialSP", "Job_StorePositionInventory_ByJobID");
  TPageParts parts = m_form.Parts();
  TGridLink *link = nullptr;
  // Column positions matter beyond this list: the band below goes by 9 to 11, and showCharges
  // hides 6, 7, 8 and 12. Inserting or moving a column means changing those numbers as well.
  JobMaterialsGrid = parts.Grid({.Name = S("JobMaterialsGrid"),
                                 .DataSet = JobMaterialSP,
                                 .Columns = {{S("InventoryDesc"), 200, S("Description")},
                                             {S("QtyRequested"), 80, S("Requested")},
                                             {S("C_QtyOnHand"), 80, S("Used")},
                                             {S("CostPerItem"), 110, S("$ Per Item (Ex Tax)")},
                                             {S("CostExTax"), 110, S("Total Cost (Ex Tax)")},
                                             {S("TaxCodeDesc"), 90, S("Tax Code")},
                                             {S("MarkupPercent"), 60, S("MU %")},
                                             {S("ChargeExTax"), 120, S("Total Charge (Ex Tax)")},
                                             {S("ChargeIncTax"), 120, S("Total Charge (IncTax)")},
                                             {S("PIInvoiceNo"), 80, S("Inv. No.")},
                                             {S("PIInvoiceDate"), 80, S("Date")},
                                             {S("PurchaseInvoiceStatusDesc"), 80, S("Status")},
                                             {S("SaleInvoiceNo"), 80, S("S Inv. No.")},
                                             {S("NotesStr"), 200, S("Notes")}},
                                 .DoubleClick = ViewInventoryAction,
                                 .Menu = {OpenInventoryAction, OpenInventoryPurchaseOrderAction,
                                          OpenInventoryPurchaseInvoiceAction}},
                                &link);
  auto *bands = new TGridStrip(JobMaterialsGrid);
  bands->setObjectName(S("JobMaterialsGridBands"));
  // Counted from 0, these are the number, date and status of the purchase invoice, which share one
  // heading.
  bands->FollowBands([](int column) {
    return column >= 9 && column <= 11 ? S("Purchase Invoice") : QString();
  });
  auto *footer = new TGridStrip(JobMaterialsGrid);
  footer->setObjectName(S("JobMaterialsGridFooter"));
  // Only quantities and line amounts are added up. Price per item and markup are left out, as
  // their sums would mean nothing.
  MaterialTotals = m_form.Session->DeclareTotals(link->Model(), {{S("QtyRequested")},
                                                                 {S("C_QtyOnHand")},
                                                                 {S("CostExTax")},
                                                                 {S("ChargeExTax")},
                                                                 {S("ChargeIncTax")}});
  MaterialTotals->ShowIn(footer);

  TFormFields f(*m_form.Fields, &m_form);
  const TBoundField pricedUp = f.Check(S("PricedUp"), S("Priced Up"), S("PricedUpMaterialCB"));
  PricedUpMaterialCB = pricedUp.As<QCheckBox>();
  // Needs the right as well as an editing state, so a user who can edit the job may still find the
  // mark locked.
  m_form.DeclareStateRights()->Add(
      {.Target = PricedUpMaterialCB, .In = InEditing, .Rights = {S("EditPricedUpAction")}});
  Column{parts.ListButtons(m_form.NewMaterialAction, m_form.DeleteMaterialAction, S("NewMaterialBtn"),
                           S("DeleteMaterialBtn"), {ViewInventoryAction}),
         bands, JobMaterialsGrid, footer, Row{pricedUp, st}}
      .AttachTo(MaterialsTS);
  ShowCountOnTab(MaterialsTS, S("Inventory"), JobMaterialSP);
}

// The new line is attached to the job by its key, so a job still without one is turned away, even
// while it is being inserted. The list is reread only if the dialog was accepted.
void TJobCostsTab::newMaterial() {
  if (!editing() || jobKey() <= 0)
    return;
  TInventoryDlg dialog(&m_form);
  dialog.NewLine(m_form.JobConnection, 0, jobKey(), false, true);
  // The dialog follows the same right as the grid's charge columns, so it cannot reveal what they
  // hide.
  dialog.SetChargeVisible(chargeVisible());
  if (dialog.exec() == QDialog::Accepted)
    Reread(JobMaterialSP);
}

void TJobCostsTab::deleteMaterial() {
  if (!editing() || !JobMaterialSP->Active() || JobMaterialSP->IsEmpty())
    return;
  // Any answer but Yes, closing the box included, keeps the line.
  if (MessageDlg(S("Are you sure you want to delete this material?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, &m_form) != mrYes)
    return;
  // Takes the key from the current row, so the grid's position must not move between the question
  // and this call. The store levels are left to the save step declared in the constructor.
  m_form.Session->Call(S("StorePositionInventory_Delete"),
                       {{S("StorePositionInventoryID"),
                         JobMaterialSP->FieldByName(u"StorePositionInventoryID").AsLargeInt()}});
  Reread(JobMaterialSP);
}

// Unlike adding and deleting, this works in browse too, where the line can be looked at with its
// notes locked.
void TJobCostsTab::viewInventory() {
  if (jobKey() < 1 || !JobMaterialSP->Active() || JobMaterialSP->IsEmpty())
    return;
  const qint64 line = JobMaterialSP->FieldByName(u"StorePositionInventoryID").AsLargeInt();
  // Asked afresh for this one line at each opening, so two lines of the same job can get different
  // answers.
  const bool may = Call(*m_form.JobConnection, S("Job_CheckEditRightForInventory"),
                        {{S("StorePositionInventoryID"), line}})
                       .Out<bool>(S("CanEditInventory"));
  const bool browse = m_form.FormState == fsBrowse;
  TInventoryDlg dialog(&m_form);
  dialog.OpenLine(m_form.JobConnection, int(line), false, true);
  dialog.CanEditLine = may;
  dialog.Enabling->SetState(m_form.FormState);
  // Both conditions must hold for the notes to be writable: with the form in edit but the line
  // refused, they stay read-only.
  dialog.NoteMemo->setReadOnly(browse || !may);
  dialog.SetChargeVisible(chargeVisible());
  if (dialog.exec() == QDialog::Accepted)
    Reread(JobMaterialSP);
}

// --- purchase orders and sale invoices ------------------------------------------------------

void TJobCostsTab::buildPurchaseOrders() {
  PurchaseOrderDetailSP = m_form.DeclareRecordDataSet("PurchaseOrderDetailSP", "Job_PurchaseOrderDetail_ByJobID");
  // This list only shows the orders and opens them, so it has no New or Delete and no totals.
  PurchaseOrderGrid = m_form.Parts().Grid({.Name = S("PurchaseOrderGrid"),
                                           .DataSet = PurchaseOrderDetailSP,
                                           .Columns = {{S("PurchaseOrderNo"), 100, S("PO No")},
                                                       {S("DateCreated"), 100, S("Date Created")},
                                                       {S("Supplier"), 200, S("Supplier")},
                                                       {S("Entity"), 150, S("Entity")},
                                                       {S("Total"), 110, S("Total (Ex Tax)")},
                                                       {S("Paid"), 70, S("Finalised")},
                                                       {S("PurchaseOrderStatus"), 120, S("Status")}},
                                           .DoubleClick = OpenPurchaseOrderAction2,
                                           .Menu = {OpenPurchaseOrderAction2}});
  Column{PurchaseOrderGrid}.AttachTo(PurchaseOrderTS);
  ShowCountOnTab(PurchaseOrderTS, S("Purchase Order"), PurchaseOrderDetailSP);
}

void TJobCostsTab::buildSaleInvoices() {
  SaleInvoiceSP = m_form.DeclareRecordDataSet("SaleInvoiceSP", "Job_GetSalesInvoice_ByJobID");
  // The items hang on the current invoice through SaleInvoiceID, so the lower grid shows one
  // invoice's items at a time.
  SaleInvoiceItemSP = m_form.DeclareDetailDataSet("SaleInvoiceItemSP", "Job_GetSalesInvoiceItem_BySaleInvoiceID",
                                                  SaleInvoiceSP, "SaleInvoiceID");
  TPageParts parts = m_form.Parts();
  TGridLink *link = nullptr;
  // The last three columns must be the same amounts, in the same order, as those ending the items
  // grid: SyncSaleInvoiceColumnWidths pairs them by counting from the right.
  SaleInvoiceGrid = parts.Grid({.Name = S("SaleInvoiceGrid"),
                                .DataSet = SaleInvoiceSP,
                                .Columns = {{S("InvoiceNo"), 100, S("Invoice #")},
                                            {S("InvoiceDate"), 100, S("Invoice Date")},
                                            {S("SaleInvoiceStatusDesc"), 120, S("Status")},
                                            {S("PaidAmount"), 100, S("Paid")},
                                            {S("JobAmount"), 130, S("Job Amount (Ex Tax)")},
                                            {S("TotalExcGST"), 110, S("Total (Ex Tax)")},
                                            {S("GSTAmount"), 100, S("Tax Amount")},
                                            {S("TotalIncGST"), 110, S("Total (Inc Tax)")}},
                                .DoubleClick = OpenSalesInvoiceAction,
                                .Menu = {OpenSalesInvoiceAction}},
                               &link);
  auto *footer = new TGridStrip(SaleInvoiceGrid);
  footer->setObjectName(S("SaleInvoiceGridFooter"));
  SaleInvoiceTotals = m_form.Session->DeclareTotals(
      link->Model(), {{S("JobAmount")}, {S("TotalExcGST")}, {S("GSTAmount")}, {S("TotalIncGST")}});
  // The grid hands its amounts over as text, which the totals add up as a
  // number: that number is the amount too.
  SaleInvoiceTotals->SetFormat([](const QVariant &value) {
    // A money value is used unchanged. Anything else goes through a double, so the text 12.50
    // becomes that amount, and text that is no number becomes zero.
    return MoneyText(value.metaType() == QMetaType::fromType<TMoney>() ? value.value<TMoney>()
                                                                        : TMoney::FromDouble(value.toDouble()));
  });
  SaleInvoiceTotals->ShowIn(footer);
  SaleInvoiceItemGrid = parts.Grid({.Name = S("SaleInvoiceItemGrid"),
                                    .DataSet = SaleInvoiceItemSP,
                                    .Columns = {{S("StartDate"), 100, S("Start Date")},
                                                {S("EndDate"), 100, S("End Date")},
                                                {S("Description"), 250, S("Description")},
                                                {S("ServiceTypeDesc"), 150, S("Service Type")},
                                                {S("TotalExcGST"), 110, S("Total (Ex Tax)")},
                                                {S("GSTAmount"), 100, S("Tax Amount")},
                                                {S("TotalIncGST"), 110, S("Total (Inc Tax)")}}});
  // An invoice is coloured by its status: 6 green, 5 orange, any other red.
  new TRowColours(
      SaleInvoiceGrid,
      [this](int row, int) {
        const TField *status = SaleInvoiceSP->FindField(u"SaleInvoiceStatusID");
        // Reads the row being painted, not the current one. A missing status column gives 0, which
        // ends up red like the other unlisted statuses.
        const int id = status ? SaleInvoiceSP->ValueAt(row, status->Index()).toInt() : 0;
        const QColor base = id == 6 ? QColor(0, 128, 0) : id == 5 ? QColor(255, 128, 0) : QColor(255, 0, 0);
        return TCellColours{QApplication::palette().color(QPalette::WindowText), m_form.LightenColor(base)};
      },
      TSelectedCell::BoldOnLightenedHighlight);
  // The items an invoice bills for other jobs stand back in grey.
  new TRowColours(
      SaleInvoiceItemGrid,
      [this](int row, int) {
        // An item counts as this job's only if its job ID is present and equal to the job's key; a
        // null ID or a missing column turns it grey.
        const TField *job = SaleInvoiceItemSP->FindField(u"JobID");
        const bool own = job && !SaleInvoiceItemSP->IsNullAt(row, job->Index()) &&
                         SaleInvoiceItemSP->ValueAt(row, job->Index()).toLongLong() == jobKey();
        // The grey is the palette's own colour for disabled text, so it follows the desktop theme.
        // No background is given.
        return TCellColours{QApplication::palette().color(own ? QPalette::Active : QPalette::Disabled, QPalette::Text),
                            {}};
      },
      TSelectedCell::BoldOnLightenedHighlight);
  auto *split = new QSplitter(Qt::Vertical);
  split->setObjectName(S("SaleInvoiceSplitter"));
  // The footer shares the upper half with its grid, so moving the splitter cannot part the totals
  // from their columns.
  split->addWidget(Column{SaleInvoiceGrid, footer}.Emerge());
  split->addWidget(SaleInvoiceItemGrid);
  Column{split}.AttachTo(SalesInvoiceTS);
  ShowCountOnTab(SalesInvoiceTS, S("Sales Invoice"), SaleInvoiceSP);
  // The amounts of an invoice and of its items stand under each other as
  // either grid's columns or the form are resized.
  connect(SaleInvoiceGrid->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this] { SyncSaleInvoiceColumnWidths(false); });
  connect(SaleInvoiceItemGrid->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this] { SyncSaleInvoiceColumnWidths(true); });
  // The header signals tell only of columns; a change in the size of the grid itself has to be
  // caught as an event.
  SaleInvoiceGrid->installEventFilter(this);
}

// Only looks on: the event is passed to the base class, since returning true here would keep the
// grid from handling its own resize.
bool TJobCostsTab::eventFilter(QObject *watched, QEvent *event) {
  if (watched == SaleInvoiceGrid && event->type() == QEvent::Resize)
    SyncSaleInvoiceColumnWidths(false);
  return QObject::eventFilter(watched, event);
}

// Lines the two grids up in two steps: one column of the target is changed until the part before
// the amounts is as wide as in the source, then the three amount widths are copied. The argument
// tells which grid is the source, namely the one that was just resized.
void TJobCostsTab::SyncSaleInvoiceColumnWidths(bool fromItems) {
  // Each resizeSection below makes the other header emit sectionResized, which calls back here in
  // the opposite direction; the flag stops that echo.
  if (m_syncingSaleInvoiceColumns || !SaleInvoiceItemSP->Active())
    return;
  // While another page is in front, changes of the invoice grid are ignored; those coming from the
  // items grid are not held back by this test.
  if (!fromItems && CostPageCtrl->currentWidget() != SalesInvoiceTS)
    return;
  // Puts the flag back on leaving, by the early return below as well.
  const QScopedValueRollback syncing(m_syncingSaleInvoiceColumns, true);
  QHeaderView *from = (fromItems ? SaleInvoiceItemGrid : SaleInvoiceGrid)->horizontalHeader();
  QHeaderView *to = (fromItems ? SaleInvoiceGrid : SaleInvoiceItemGrid)->horizontalHeader();
  // With the columns declared above, the invoices have 8 - 3 = 5 leading columns and the items 7 -
  // 3 = 4.
  const int fromLead = from->count() - 3, toLead = to->count() - 3;
  if (toLead < 1)
    return;
  // The width of the columns before the three amounts.
  int lead = 0;
  for (int column = 0; column < fromLead; ++column)
    lead += from->sectionSize(column);
  int own = 0, widest = -1, narrowest = -1;
  for (int column = 0; column < toLead; ++column) {
    // A hidden column reports a width of 0 and would otherwise be chosen as the narrowest.
    if (to->isSectionHidden(column))
      continue;
    const int width = to->sectionSize(column);
    own += width;
    if (widest < 0 || width > to->sectionSize(widest))
      widest = column;
    if (narrowest < 0 || width < to->sectionSize(narrowest))
      narrowest = column;
  }
  if (widest >= 0) {
    // Missing width goes to the narrowest column, and surplus comes off the widest, which has the
    // most to spare. At the declared widths the invoices lead with 550 and the items with 600, so
    // the items' Description shrinks from 250 to 200. In the other direction Invoice # grows from
    // 100 to 150.
    const int column = own < lead ? narrowest : widest;
    // The header's minimum has the last word, so with a very narrow source the two leading parts
    // may still differ.
    to->resizeSection(column, std::max(to->sectionSize(column) + lead - own, to->minimumSectionSize()));
  }
  // Pairs the columns from the right, as the grids differ in count: i = 1 copies between invoice
  // column 7 and item column 6. The target is known to have more than three columns, but the
  // source is checked each time.
  for (int i = 1; i <= 3; ++i)
    if (from->count() - i >= 0)
      to->resizeSection(to->count() - i, from->sectionSize(from->count() - i));
}

// The panel and the invoice page are widgets and can be targets in the rights table. Single grid
// columns cannot, so they are hidden by a rule of their own that runs on state changes.
void TJobCostsTab::showCharges() {
  // Without "EditChargeAction" the charges are not shown: the charge panel,
  // the sale invoices and the charge columns of the stock lines.
  TStateRightsTable *rights = m_form.DeclareStateRights();
  rights->Add({{.Target = ChargePanel, .Rights = {S("EditChargeAction")}, .Shows = true},
               {.Target = SalesInvoiceTS, .Rights = {S("EditChargeAction")}, .Shows = true}});
  // The rights are read once the form is made: the columns follow them
  // from its first state on.
  m_form.StateRules->Follow([this](int) {
    // Asked on each run rather than captured once, because the rights are not yet read while this
    // rule is being set up.
    const bool shown = chargeVisible();
    // Markup, charge without tax, charge with tax and sale invoice number, counted from 0 in the
    // column list of buildMaterials. The cost columns are left alone.
    for (int column : {6, 7, 8, 12})
      JobMaterialsGrid->setColumnHidden(column, !shown);
  });
}
