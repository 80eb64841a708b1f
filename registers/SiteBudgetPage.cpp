/*
 * Runs the tab where a site's yearly budget is typed into a pivot grid and summed up in a second
 * one. Choosing a year, showing the tab or loading a record reads the one-off row and then the
 * allocation rows, whose opening builds the grid and the total. Typed cells wait in the grid until
 * a store writes them back: on save, before another year is read, and before the summary is shown
 * during an edit. The year the grid was read for is kept apart from the selector, because the two
 * differ while a year change is under way.
 */
#include "SiteBudgetPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "ColumnTotals.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FrmSiteDetails.h"
#include "GridLink.h"
#include "PivotTable.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

// Active is tested first, so a data set that was never opened counts as having nothing pending.
// Insert counts as well as edit.
bool editing(TDataSet *set) {
  return set->Active() && (set->State() == TDataSetState::dsEdit || set->State() == TDataSetState::dsInsert);
}

QComboBox *selector(const char *name) {
  auto *box = new QComboBox;
  box->setObjectName(S(name));
  box->setMinimumWidth(110);
  return box;
}

} // namespace

// --- year and month selectors --------------------------------------------------------

namespace SiteYears {

// A null selector is allowed and gives a null year, as does an index of -1. PopulateSiteBudget
// leans on this, since NewSiteYearSelector starts out null.
QVariant YearOf(const QComboBox *selector) {
  return selector && selector->currentIndex() >= 0 ? selector->currentData() : QVariant();
}

void FillMonths(QComboBox *selector) {
  static const char *const names[] = {"July",    "August",   "September", "October", "November", "December",
                                      "January", "February", "March",     "April",   "May",      "June"};
  // The item's data is the calendar month: July at i = 0 gives 6 % 12 + 1 = 7, December at 5 gives
  // 12, and January at 6 gives 12 % 12 + 1 = 1.
  for (int i = 0; i < 12; ++i)
    selector->addItem(S(names[i]), (i + 6) % 12 + 1);
  const int month = QDate::currentDate().month();
  // The reverse of the mapping above: March (3) goes to index 8, October (10) to index 3.
  selector->setCurrentIndex(month <= 6 ? month + 5 : month - 7);
}

QVariant MonthOf(const QComboBox *selector) { return selector->currentData(); }

bool Step(QComboBox *selector, int by) {
  const int to = selector->currentIndex() + by;
  // With nothing chosen the index is -1, and a step of +1 would land on item 0; the first test
  // refuses that.
  if (selector->currentIndex() < 0 || to < 0 || to >= selector->count())
    return false;
  // Setting the index in code does not emit activated, so loads tied to that signal do not run;
  // the caller has to reload.
  selector->setCurrentIndex(to);
  return true;
}

} // namespace SiteYears

// --- the page --------------------------------------------------------------------------

TSiteBudgetPage::TSiteBudgetPage(TSiteDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("SiteBudgetPage"));
  // The budget grids hold what was typed until the site is saved.
  form->DeclareSaveStep({.Name = S("Store budgets"),
                         .Phase = TSavePhase::BeforePost,
                         .Order = 20,
                         .Run =
                             [this] {
                               // Store returns nothing, so the step reports true whatever
                               // happened; a failed write can only make itself known by an
                               // exception.
                               Store();
                               return true;
                             },
                         .NamedInErrors = false});
  // The tenancy tab's costs use the same list: whichever page comes first
  // declares it.
  LU_FinancialYearSP = form->findChild<TADOStoredProc *>(S("LU_FinancialYearSP"));
  if (!LU_FinancialYearSP)
    LU_FinancialYearSP = form->DeclareLookup("LU_FinancialYearSP", "LU_FinancialYear_All");
  ChainEvent(LU_FinancialYearSP->AfterOpen, [this](TDataSet &) { fillYearSelectors(); });

  TsaADOConnection *site = form->SiteConnection;
  BudgetYearSP = NewStoredProc(form, "BudgetYearSP", "Site_BudgetYear_BySiteID", site);
  BudgetServiceTypeSP = NewStoredProc(form, "BudgetServiceTypeSP", "Site_BudgetServiceType_BySiteID", site);
  ListBudgetCategorySP = NewStoredProc(form, "ListBudgetCategorySP", "Site_List_BudgetCategory", site);
  ListBudgetServiceTypeSP = NewStoredProc(form, "ListBudgetServiceTypeSP", "Site_List_BudgetServiceType", site);
  // Read through the site's connection, the summary shows the allocations
  // just stored in the edit.
  BudgetSummarySP = NewStoredProc(form, "BudgetSummarySP", "Site_BudgetServiceTypeSummary_BySiteID", site);
  BudgetSummaryInvoiceSP =
      NewStoredProc(form, "BudgetSummaryInvoiceSP", "Site_ListPurchaseItem_ByServiceTypeID", site);
  // Rows of service types the grid does not list, or of categories it does
  // not show, stay out of the grid (but not out of the total).
  BudgetAllocation = form->Session->DeclarePivot(
      {.Cells = BudgetServiceTypeSP,
       .RowField = S("ServiceTypeID"),
       .ColumnField = S("BudgetCategoryID"),
       .ValueField = S("Budget"),
       .CellKey = S("SiteBudgetServiceTypeID"),
       .Rows = ListBudgetServiceTypeSP,
       .RowText = S("ServiceTypeDesc"),
       .RowCaption = S("Service Type"),
       .RowWidth = 220,
       .Columns = ListBudgetCategorySP,
       .ColumnText = S("BudgetCategoryDesc"),
       .ColumnWidth = 120,
       // A cell without its row keeps what was typed: the row is made.
       .NewCell =
           [this](TDataSet &row) {
             row.FieldByName(u"SiteBudgetServiceTypeID").SetValue(MainDM->GetNextID(S("SiteBudgetServiceType")));
             row.FieldByName(u"SiteID").SetValue(m_form->PrimaryID);
             // The year the grid was read for, not the one in the selector: when the user picks
             // another year, the old grid is flushed while the selector already shows the new one.
             row.FieldByName(u"FinancialYearID").SetValue(m_allocationYear);
           },
       // The lists are read again first.
       .FollowsCells = false});
  BudgetMemTable = BudgetAllocation->Table();
  BudgetMemTable->setObjectName(S("BudgetMemTable"));
  // The rows come in column order (ColumnNo), each band a run of them.
  BudgetSummary = new TPivotTable({.Cells = BudgetSummarySP,
                                   .RowField = S("ServiceTypeID"),
                                   .ColumnField = S("ColumnNo"),
                                   .ValueField = S("Value"),
                                   .ValueType = TFieldType::ftCurrency,
                                   .RowText = S("ServiceTypeDesc"),
                                   .RowCaption = S("Service Type"),
                                   .RowWidth = 200,
                                   .ColumnText = S("ColumnName"),
                                   .ColumnBand = S("BandName"),
                                   .Caption = [](const QString &month) { return month + S(" YTD"); },
                                   .ColumnWidth = 95,
                                   .FollowsCells = false},
                                  this);
  BudgetSummaryMemTable = BudgetSummary->Table();
  BudgetSummaryMemTable->setObjectName(S("BudgetSummaryMemTable"));
  // The invoice lines follow the current summary row. The flag holds this back while the grid is
  // rebuilt, as LoadBudgetSummary does one read of its own afterwards.
  BudgetSummaryMemTable->AfterScroll = [this](TDataSet &ds) {
    if (!m_summaryLoading && !ds.ControlsDisabled())
      loadSummaryInvoices();
  };
  // LoadBudgetAllocation only opens these rows; the grid and the total are built from here.
  BudgetServiceTypeSP->AfterOpen = [this](TDataSet &) { buildAllocationGrid(); };

  // Read once, when the page is made, and kept for the page's lifetime.
  m_mayEditBudget = MainDM->HasActionRight(S("EditBudgetAction"), S("TSiteDetailsFrm"), MainDM->UserID);
  // Has to come after the pivots, whose tables the grids show, and before the state rules are
  // followed, because applyState uses the panel, the grid and its link.
  buildPage();

  ChainEvent(form->SiteDetailsSP->AfterOpen, [this](TDataSet &) { recordLoaded(); });
  form->StateRules->Follow([this](int state) { applyState(state); });
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this, [this] {
    // recordLoaded skips both reads while another tab is shown, so they are made up for here when
    // this one comes to the front.
    if (m_form->DetailsPageControl->currentWidget() == BudgetTS)
      RunGuarded(m_form, [this] {
        LoadBudgetAllocation();
        LoadBudgetSummary();
      });
  });
}

void TSiteBudgetPage::buildPage() {
  BudgetTS = m_form->findChild<QWidget *>(S("BudgetTS"));
  TPageParts parts = m_form->Parts();

  BudgetServiceTypeYearCmb = selector("BudgetServiceTypeYearCmb");
  BudgetSummaryYearCmb = selector("BudgetSummaryYearCmb");
  BudgetSummaryMonthCmb = selector("BudgetSummaryMonthCmb");
  SiteYears::FillMonths(BudgetSummaryMonthCmb);
  // This only registers the selector. Its items arrive when the list of years opens, so it has to
  // be registered before that.
  AddYearSelector(BudgetServiceTypeYearCmb);
  AddYearSelector(BudgetSummaryYearCmb);

  TFieldBindings &oneOff = *m_form->BindingsFor(BudgetYearSP);
  TFormFields fields(oneOff, m_form);
  const TBoundField budget = fields.Money(S("Budget"), QString(), S("OneoffBudgetEdit"));
  // The cast is unchecked and relies on Money making a line edit for its editor.
  OneoffBudgetEdit = static_cast<QLineEdit *>(budget.Editor);
  SiteBudgetLbl = new QLabel;
  SiteBudgetLbl->setObjectName(S("SiteBudgetLbl"));
  // The setting may replace the caption; without the settings module, or with an empty setting,
  // the default caption stands.
  const QString caption = SettingDM ? SettingDM->GetStringSetting(42) : QString();
  SiteBudgetLbl->setText(caption.isEmpty() ? S("Site Budget") : caption);
  SiteBudgetPnl = Row{SiteBudgetLbl, OneoffBudgetEdit}.Emerge();
  SiteBudgetPnl->setObjectName(S("SiteBudgetPnl"));
  SiteTotalBudget = new QLabel(S("$0.00"));
  SiteTotalBudget->setObjectName(S("SiteTotalBudget"));

  BudgetServiceTypeGridDBTableView1 = parts.Grid(
      {.Name = S("BudgetServiceTypeGridDBTableView1"), .DataSet = BudgetMemTable}, &m_allocationLink);
  AllocationTS = Column{Row{S("Financial Year"), BudgetServiceTypeYearCmb, SiteBudgetPnl, st, S("Total Budget"),
                            SiteTotalBudget},
                        BudgetServiceTypeGridDBTableView1}
                     .Page(S("AllocationTS"));

  BudgetSummaryGridDBBandedTableView1 = parts.Grid(
      {.Name = S("BudgetSummaryGridDBBandedTableView1"), .DataSet = BudgetSummaryMemTable}, &m_summaryLink);
  BudgetSummaryBands = new TGridStrip(BudgetSummaryGridDBBandedTableView1);
  BudgetSummaryBands->setObjectName(S("BudgetSummaryBands"));
  BudgetSummaryFooter = new TGridStrip(BudgetSummaryGridDBBandedTableView1);
  BudgetSummaryFooter->setObjectName(S("BudgetSummaryFooter"));
  // The links are filled in by the parts.Grid calls above, so the pivots can be shown only after
  // them.
  BudgetAllocation->ShowIn(m_allocationLink);
  BudgetSummary->ShowIn(m_summaryLink, BudgetSummaryBands);
  // A total under every month of every band.
  connect(BudgetSummary, &TPivotTable::rebuilt, this, [this] {
    // The columns come from the data and may differ after each rebuild, so the totals are
    // collected again from the columns now present.
    std::vector<TColumnTotal> totals;
    for (int c = 0; c < BudgetSummary->ColumnCount(); ++c)
      totals.push_back({BudgetSummary->ValueFieldOf(BudgetSummary->ColumnKey(c))});
    // The pointer is a QPointer: it is null the first time, and also if the totals were destroyed
    // elsewhere, and deleting null does nothing.
    delete m_summaryTotals;
    m_summaryTotals = m_form->Session->DeclareTotals(m_summaryLink->Model(), std::move(totals));
    m_summaryTotals->SetFormat([](const QVariant &sum) { return MainDM->FormatCurrency(sum.value<TMoney>()); });
    m_summaryTotals->ShowIn(BudgetSummaryFooter);
  });
  BudgetSummaryInvoiceGrid =
      parts.Grid({.Name = S("BudgetSummaryInvoiceGrid"),
                  .DataSet = BudgetSummaryInvoiceSP,
                  .Columns = {{S("InvoiceNo"), 90, S("Invoice No")},
                              {S("PurchaseOrderNo"), 90, S("PO No.")},
                              {S("CompanyName"), 160, S("Supplier")},
                              {S("LineDescription"), 220, S("Description")},
                              {S("TotalExcGST"), 100, S("Total (Ex Tax)")},
                              {S("CostDate"), 90, S("Cost Date")}}});
  // The summary is what the page is for; the lines behind a row are a look.
  BudgetSummaryInvoiceGrid->setMaximumHeight(110);
  SummaryTS = Column{Row{S("Financial Year"), BudgetSummaryYearCmb, S("Month"), BudgetSummaryMonthCmb, st},
                     BudgetSummaryBands, BudgetSummaryGridDBBandedTableView1, BudgetSummaryFooter,
                     BudgetSummaryInvoiceGrid}
                  .Page(S("SummaryTS"));

  BudgetPageCtrl = new QTabWidget;
  BudgetPageCtrl->setObjectName(S("BudgetPageCtrl"));
  BudgetPageCtrl->addTab(AllocationTS, S("Allocation"));
  BudgetPageCtrl->addTab(SummaryTS, S("Summary"));
  Column{BudgetPageCtrl}.AttachTo(BudgetTS);

  // The activated signal comes from the user's choice only. Refilling the selectors, which changes
  // their index in code, therefore starts no reads.
  connect(BudgetServiceTypeYearCmb, &QComboBox::activated, this,
          [this] { RunGuarded(m_form, [this] { LoadBudgetAllocation(); }); });
  for (QComboBox *box : {BudgetSummaryYearCmb, BudgetSummaryMonthCmb})
    connect(box, &QComboBox::activated, this, [this] { RunGuarded(m_form, [this] { LoadBudgetSummary(); }); });
  // In insert and edit the summary shows what the grid holds; in browse the
  // page change reads nothing.
  connect(BudgetPageCtrl, &QTabWidget::currentChanged, this, [this] {
    if (BudgetPageCtrl->currentWidget() != SummaryTS || m_form->FormState == fsBrowse)
      return;
    RunGuarded(m_form, [this] {
      // The summary is read from stored rows, so the typed cells must be written before it is
      // opened.
      StoreBudgetAllocation();
      LoadBudgetSummary();
    });
  });
}

void TSiteBudgetPage::AddYearSelector(QComboBox *selector) { m_yearSelectors.push_back(selector); }

// Every selector lists the years; the year under way is chosen (the last
// one when several are), none when no year holds today.
void TSiteBudgetPage::fillYearSelectors() {
  // Reopening the list starts every selector afresh, so an earlier choice is lost and the current
  // year is chosen again.
  for (QComboBox *box : m_yearSelectors)
    box->clear();
  const QDate today = QDate::currentDate();
  int current = -1;
  TDataSet &years = *LU_FinancialYearSP;
  const TField &caption = years.FieldByName(u"Caption");
  const TField &key = years.FieldByName(u"FinancialYearID");
  const TField &start = years.FieldByName(u"StartDate");
  const TField &end = years.FieldByName(u"EndDate");
  for (int row = 0; row < years.RecordCount(); ++row) {
    for (QComboBox *box : m_yearSelectors)
      box->addItem(years.DisplayTextAt(row, caption.Index()), years.ValueAt(row, key.Index()));
    const QDate first = years.ValueAt(row, start.Index()).toDate();
    const QDate last = years.ValueAt(row, end.Index()).toDate();
    // Both ends count: a year from 1 July to 30 June still holds today on 30 June. A row without
    // an end date is not chosen, since a null date sorts before today.
    if (first <= today && !(today > last))
      current = row;
  }
  // An index of -1 makes YearOf return null, which in turn keeps the allocation grid read only.
  for (QComboBox *box : m_yearSelectors)
    box->setCurrentIndex(current);
}

bool TSiteBudgetPage::MayEdit() const { return m_form->FormState != fsBrowse && m_mayEditBudget; }

void TSiteBudgetPage::applyState(int state) {
  // The new state is recorded before anything else runs. PopulateSiteBudget ends in
  // LoadBudgetAllocation, which calls back into this method; by then m_state is already fsInsert,
  // so the second pass does not populate again.
  const int before = m_state;
  m_state = state;
  // Without a chosen year a typed amount would have no year to be stored under, so the panel and
  // the grid stay locked even in an edit.
  const bool editable = MayEdit() && !SiteYears::YearOf(BudgetServiceTypeYearCmb).isNull();
  SiteBudgetPnl->setEnabled(editable);
  m_allocationLink->Model()->SetEditable(editable);
  BudgetServiceTypeGridDBTableView1->setSelectionBehavior(editable ? QAbstractItemView::SelectItems
                                                                   : QAbstractItemView::SelectRows);
  BudgetServiceTypeGridDBTableView1->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers
                                                              : QAbstractItemView::NoEditTriggers);
  if (state == fsInsert && before != fsInsert)
    RunGuarded(m_form, [this] { PopulateSiteBudget(); });
}

void TSiteBudgetPage::recordLoaded() {
  postOneOffBudget();
  // Closing the table drops the previous record's cells. StoreBudgetAllocation returns early on a
  // closed table, so they cannot be written under the new site's key.
  BudgetMemTable->Close();
  if (m_form->DetailsPageControl->currentWidget() != BudgetTS)
    return;
  LoadBudgetAllocation();
  LoadBudgetSummary();
}

// --- the one-off budget and the allocation --------------------------------------------

void TSiteBudgetPage::postOneOffBudget() {
  // With nothing pending this does nothing, which lets both loading and saving call it freely.
  if (!editing(BudgetYearSP))
    return;
  // In browse a pending row is what a cancelled edit left.
  if (m_form->FormState == fsBrowse) {
    BudgetYearSP->Cancel();
    return;
  }
  // A row made for typing into that got nothing stays unmade.
  if (BudgetYearSP->State() == TDataSetState::dsInsert && BudgetYearSP->FieldByName(u"Budget").IsNull())
    BudgetYearSP->Cancel();
  else
    BudgetYearSP->Post();
}

void TSiteBudgetPage::reopenOneOffBudget(const QVariant &year) {
  OpenWith(*BudgetYearSP, {{S("SiteID"), m_form->PrimaryID}, {S("FinancialYearID"), year}});
  // A year without its row gets one to type into.
  if (m_form->FormState != fsBrowse && !year.isNull() && BudgetYearSP->IsEmpty()) {
    // The row is left in insert state with its keys filled in. postOneOffBudget later posts it if
    // Budget has a value and cancels it if not.
    BudgetYearSP->Append();
    BudgetYearSP->FieldByName(u"SiteBudgetYearID").SetValue(MainDM->GetNextID(S("SiteBudgetYear")));
    BudgetYearSP->FieldByName(u"SiteID").SetValue(m_form->PrimaryID);
    BudgetYearSP->FieldByName(u"FinancialYearID").SetValue(year);
  }
}

void TSiteBudgetPage::LoadBudgetAllocation() {
  // The commit goes first because postOneOffBudget judges the row by its Budget field, not by what
  // the editor shows.
  if (m_form->FormState != fsBrowse)
    m_form->BindingsFor(BudgetYearSP)->Commit();
  postOneOffBudget();
  if (editing(BudgetServiceTypeSP))
    BudgetServiceTypeSP->Cancel();
  const QVariant year = SiteYears::YearOf(BudgetServiceTypeYearCmb);
  // The outgoing year is stored while m_allocationYear still names it. Going from year A to year
  // B, the cells typed for A are flushed under A, and only then does the member become B.
  if (m_form->FormState != fsBrowse)
    StoreBudgetAllocation();
  // The one-off row must be open before the allocation rows, because opening those runs
  // buildAllocationGrid, which adds the one-off amount to the total.
  reopenOneOffBudget(year);
  m_allocationYear = year;
  OpenWith(*BudgetServiceTypeSP, {{S("SiteID"), m_form->PrimaryID}, {S("FinancialYearID"), year}});
  // The form's state has not changed here, but the chosen year may have, and whether the grid can
  // be edited depends on both.
  applyState(m_form->FormState);
}

void TSiteBudgetPage::buildAllocationGrid() {
  // Closing first forces both lists to be read again, so the rebuild lays out the rows and columns
  // as they are now.
  ListBudgetCategorySP->Close();
  ListBudgetCategorySP->Open();
  ListBudgetServiceTypeSP->Close();
  ListBudgetServiceTypeSP->Open();
  BudgetAllocation->Rebuild();
  // The one-off budget and every allocation row of the year.
  TMoney total;
  if (BudgetYearSP->Active() && !BudgetYearSP->IsEmpty())
    total = BudgetYearSP->FieldByName(u"Budget").AsCurrency();
  TDataSet &rows = *BudgetServiceTypeSP;
  const int budgetField = rows.FieldByName(u"Budget").Index();
  // Rows with no amount are skipped. A one-off budget of 1,000.00 with rows of 250.00, null and
  // 100.00 shows 1,350.00. The label is worked out only when the rows are opened, so typing in a
  // cell does not change it until the next load.
  for (int row = 0; row < rows.RecordCount(); ++row)
    if (!rows.IsNullAt(row, budgetField))
      total += rows.ValueAt(row, budgetField).value<TMoney>();
  SiteTotalBudget->setText(MainDM->FormatCurrency(total));
}

void TSiteBudgetPage::StoreBudgetAllocation() {
  // Returns quietly when no grid was built, when it was built without a year, or when its source
  // rows are closed; there is then nowhere for a typed cell to go.
  if (!BudgetMemTable->Active() || m_allocationYear.isNull() || !BudgetServiceTypeSP->Active())
    return;
  // The filter comes off and any pending row is settled before the flush, so that typed cells are
  // matched against the full set of rows.
  BudgetServiceTypeSP->SetFiltered(false);
  BudgetServiceTypeSP->CheckBrowseMode();
  BudgetAllocation->Flush();
}

void TSiteBudgetPage::PopulateSiteBudget() {
  // The server makes the rows, so both reloads have to follow this call: the lease tab's through
  // AfterPopulate, then this page's own.
  Call(*m_form->SiteConnection, S("Site_PopulateBudget"),
       {{S("SiteID"), m_form->PrimaryID}, {S("FinancialYearID"), SiteYears::YearOf(NewSiteYearSelector)}});
  if (AfterPopulate)
    AfterPopulate();
  LoadBudgetAllocation();
}

void TSiteBudgetPage::Store() {
  // The hook is optional, and calling an empty std::function would throw, hence the test.
  if (StoreLease)
    StoreLease();
  postOneOffBudget();
  StoreBudgetAllocation();
}

// --- the summary -------------------------------------------------------------------------

void TSiteBudgetPage::LoadBudgetSummary() {
  OpenWith(*BudgetSummarySP, {{S("SiteID"), m_form->PrimaryID},
                              {S("FinancialYearID"), SiteYears::YearOf(BudgetSummaryYearCmb)},
                              {S("Month"), SiteYears::MonthOf(BudgetSummaryMonthCmb)}});
  m_summaryLoading = true;
  BudgetSummary->Rebuild();
  m_summaryLoading = false;
  // Called directly because AfterScroll was held back during the rebuild; the lines are thus read
  // once for the row the grid ends on.
  loadSummaryInvoices();
}

void TSiteBudgetPage::loadSummaryInvoices() {
  TMemTable &grid = *BudgetSummaryMemTable;
  // An empty summary gives a null type. The list is still reopened with it, so it does not go on
  // showing the lines of an earlier row.
  const QVariant type = grid.Active() && !grid.IsEmpty() ? grid.FieldByName(u"ServiceTypeID").Value() : QVariant();
  OpenWith(*BudgetSummaryInvoiceSP, {{S("SiteID"), m_form->PrimaryID},
                                     {S("FinancialYearID"), SiteYears::YearOf(BudgetSummaryYearCmb)},
                                     {S("ServiceTypeID"), type}});
}
