/*
 * Shows the site's lease budget beside a chosen year's outgoings, and a second page of outgoings
 * with the invoice lines behind the selected one. Budget rows are read into SiteBudgetSP and
 * copied to a memory table, where they are joined by service type with the figures of
 * BudgetOutgoingSP; an amount typed in the grid is written back to SiteBudgetSP at once. Changing
 * a year or month, opening the tab or reopening the site reloads the data, and a pending budget
 * row is settled before its dataset is reopened. The flags m_showing and m_outgoingsLoading keep
 * the page's own writes and moves from being taken for the user's.
 */
#include "SiteLeasePage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmSiteDetails.h"
#include "GridLink.h"
#include "GridPage.h"
#include "ProcCall.h"
#include "SiteBudgetPage.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using namespace FormBuilder;

namespace {

// One constant for both opening the form and asking whether it is registered, so the two cannot
// drift apart.
const QString kInvoiceForm = QStringLiteral("TPurchaseInvoiceFrm");

// Created without a parent; the layout it is placed in gives it one.
QComboBox *selector(const char *name) {
  auto *box = new QComboBox;
  box->setObjectName(S(name));
  box->setMinimumWidth(110);
  return box;
}

// An amount as read; nothing for a null.
TMoney moneyOf(const QVariant &value) {
  // The type test also turns a value of any other type into a zero amount instead of converting
  // it.
  return value.userType() == qMetaTypeId<TMoney>() ? value.value<TMoney>() : TMoney();
}

// The sums of money fields over all rows of a dataset, by position.
std::vector<TMoney> sums(const TDataSet &ds, std::initializer_list<const char16_t *> fields) {
  // Totals come back in the order of the names, and callers pick them by index. For YTDBudget and
  // Paid, the rows (100, 80) and (50, null) give {150, 80}.
  std::vector<TMoney> totals;
  for (const char16_t *name : fields) {
    const int f = ds.FieldByName(name).Index();
    TMoney total;
    for (int row = 0; row < ds.RecordCount(); ++row)
      if (!ds.IsNullAt(row, f))
        total += moneyOf(ds.ValueAt(row, f));
    totals.push_back(total);
  }
  return totals;
}

} // namespace

TSiteLeasePage::TSiteLeasePage(TSiteDetailsFrm *form, TSiteBudgetPage *budgets)
    : QObject(form), m_form(form), m_budgets(budgets) {
  setObjectName(S("SiteLeasePage"));
  // The contacts tab lists service types too: one list for both.
  LU_ServiceTypeSP = form->findChild<TADOStoredProc *>(S("LU_ServiceTypeSP"));
  // A list must exist from here on, since showLeaseBudget calls it without a null test.
  if (!LU_ServiceTypeSP)
    LU_ServiceTypeSP = form->DeclareLookup("LU_ServiceTypeSP", "LU_ServiceType_All");
  TsaADOConnection *site = form->SiteConnection;
  SiteBudgetSP = NewStoredProc(form, "SiteBudgetSP", "Site_Budget_BySiteID", site);
  // Figures read through the site's connection show the budget as edited.
  BudgetOutgoingSP = NewStoredProc(form, "BudgetOutgoingSP", "Site_CalculateOutgoing_BySiteID", site);
  // The same procedure as above in a second dataset, because the two pages show different years at
  // the same time and this one is also narrowed by month.
  ListOutgoingSP = NewStoredProc(form, "ListOutgoingSP", "Site_CalculateOutgoing_BySiteID", site);
  ListPurchaseItemSP = NewStoredProc(form, "ListPurchaseItemSP", "Site_ListPurchaseItem_ByServiceTypeID", site);
  // Backs the budget grid. SiteBudgetID leads back to the row in SiteBudgetSP and ServiceTypeID to
  // the outgoings; the columns starting with x are for display and are not written back.
  LeaseBudgetMemTable = new TMemTable(form);
  LeaseBudgetMemTable->setObjectName(S("LeaseBudgetMemTable"));
  for (const auto &[name, type] : {std::pair{"SiteBudgetID", TFieldType::ftInteger},
                                   {"ServiceTypeID", TFieldType::ftInteger},
                                   {"xServiceType", TFieldType::ftString},
                                   {"Budget", TFieldType::ftCurrency},
                                   {"xBudget", TFieldType::ftCurrency},
                                   {"xOutgoing", TFieldType::ftCurrency},
                                   {"xVariation", TFieldType::ftCurrency}})
    LeaseBudgetMemTable->AddField(S(name), type);
  connect(LeaseBudgetMemTable, &TDataSet::fieldChanged, this, &TSiteLeasePage::budgetTyped);
  // Moving to another outgoing loads its invoice lines. LoadOutgoings itself opens the dataset and
  // moves the row, and without the flag those steps could each run the invoice query.
  ListOutgoingSP->AfterScroll = [this](TDataSet &ds) {
    if (!m_outgoingsLoading && !ds.ControlsDisabled())
      loadInvoiceLines();
  };

  OpenPurchaseInvoiceAction = form->DeclareAction({.Name = S("OpenPurchaseInvoiceAction"),
                                                   .Text = S("Open Purchase Invoice"),
                                                   .Run =
                                                       [this] {
                                                         if (ListPurchaseItemSP->Active() &&
                                                             !ListPurchaseItemSP->IsEmpty())
                                                           OpenRecordFormOnRecord(
                                                               kInvoiceForm,
                                                               ListPurchaseItemSP->FieldByName(u"PurchaseInvoiceID")
                                                                   .AsLargeInt());
                                                       },
                                                   .Category = S("InvoiceItemGrid")});
  // Has to come before the lines below: it creates the year selectors handed to the budget page
  // and the grid link that applyState uses.
  buildPage();

  budgets->AddYearSelector(BudgetYearCmb);
  budgets->AddYearSelector(BudgetOutgoingYearCmb);
  budgets->AddYearSelector(YearCmb);
  budgets->NewSiteYearSelector = BudgetYearCmb;
  // Through these two callbacks the budget page can have the lease budget reloaded or settled.
  // Both capture this page, so it must exist for as long as they can be called.
  budgets->AfterPopulate = [this] { LoadLeaseBudget(); };
  budgets->StoreLease = [this] { PostLeaseBudget(); };

  // When the site record is opened again, a pending row is settled first and the grid's table
  // closed, so that no rows of the former site remain. The new figures are read now if the tab is
  // in front, otherwise when the user turns to it.
  ChainEvent(form->SiteDetailsSP->AfterOpen, [this](TDataSet &) {
    PostLeaseBudget();
    LeaseBudgetMemTable->Close();
    if (m_form->DetailsPageControl->currentWidget() == LeaseTS)
      LoadAll();
  });
  form->StateRules->Follow([this](int state) { applyState(state); });
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this, [this] {
    if (m_form->DetailsPageControl->currentWidget() == LeaseTS)
      RunGuarded(m_form, [this] { LoadAll(); });
  });
}

// Makes a small up and down pair that steps a year selector and reloads what depends on it. The
// reload is passed as a member pointer, so the one builder serves both pages. Up is -1 and down is
// +1, giving object names such as RzSpinButtons3Up.
QWidget *TSiteLeasePage::spinButtons(const char *name, QComboBox *years, void (TSiteLeasePage::*reload)()) {
  auto *buttons = new QWidget;
  buttons->setObjectName(S(name));
  auto *stack = new QVBoxLayout(buttons);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  for (int by : {-1, +1}) {
    auto *button = new QToolButton;
    button->setObjectName(S(name) + (by < 0 ? S("Up") : S("Down")));
    button->setArrowType(by < 0 ? Qt::UpArrow : Qt::DownArrow);
    button->setFixedSize(18, 11);
    stack->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, years, by, reload] {
      // The reload is called directly because QComboBox emits activated for a choice by the user,
      // not for a change made in code. It is skipped when Step reports false.
      if (SiteYears::Step(years, by))
        RunGuarded(m_form, [this, reload] { (this->*reload)(); });
    });
  }
  return buttons;
}

void TSiteLeasePage::buildPage() {
  LeaseTS = m_form->findChild<QWidget *>(S("LeaseTS"));
  TPageParts parts = m_form->Parts();
  BudgetYearCmb = selector("BudgetYearCmb");
  BudgetOutgoingYearCmb = selector("BudgetOutgoingYearCmb");
  YearCmb = selector("YearCmb");
  MonthCmb = selector("MonthCmb");
  // The months are filled here; the year selectors go to the budget page after buildPage returns.
  SiteYears::FillMonths(MonthCmb);
  RzSpinButtons3 = spinButtons("RzSpinButtons3", BudgetYearCmb, &TSiteLeasePage::LoadLeaseBudget);
  RzSpinButtons1 = spinButtons("RzSpinButtons1", YearCmb, &TSiteLeasePage::LoadOutgoings);

  // The grid link is kept in m_budgetLink because applyState switches its model between editable
  // and read-only.
  BudgetGrid = parts.Grid({.Name = S("BudgetGrid"),
                           .DataSet = LeaseBudgetMemTable,
                           .Columns = {{S("xServiceType"), 200, S("Service Type")},
                                       {S("Budget"), 110, S("Budget (Ex Tax)")},
                                       {S("xBudget"), 110, S("Budget (Ex Tax)")},
                                       {S("xOutgoing"), 120, S("Outgoing (Ex Tax)")},
                                       {S("xVariation"), 110, S("Variation")}}},
                          &m_budgetLink);
  BudgetGridBands = new TGridStrip(BudgetGrid);
  BudgetGridBands->setObjectName(S("BudgetGridBands"));
  // Columns count from 0, so the band lies over xBudget, xOutgoing and xVariation and leaves the
  // service type and the editable budget outside.
  BudgetGridBands->SetSpans({{2, 4, S("Last Financial Year")}});
  BudgetGridFooter = new TGridStrip(BudgetGrid);
  BudgetGridFooter->setObjectName(S("BudgetGridFooter"));
  QWidget *budgetPage = Column{Row{S("Financial Year"), BudgetYearCmb, RzSpinButtons3, S("Last Financial Year"),
                                   BudgetOutgoingYearCmb, st},
                               BudgetGridBands, BudgetGrid, BudgetGridFooter}
                            .Page(S("LeaseBudgetTS"));

  OutgoingGrid = parts.Grid({.Name = S("OutgoingGrid"),
                             .DataSet = ListOutgoingSP,
                             .Columns = {{S("ServiceTypeDesc"), 200, S("Service Type")},
                                         {S("YTDBudget"), 150, S("YTD Budget (Ex Tax)")},
                                         {S("Paid"), 150, S("YTD Paid (Ex Tax)")},
                                         {S("Diff"), 110, S("Variation")}}});
  OutgoingGridFooter = new TGridStrip(OutgoingGrid);
  OutgoingGridFooter->setObjectName(S("OutgoingGridFooter"));
  // The invoice form comes with the invoicing subsystem.
  TGridPage *invoiceItems = DeclareGridPage(
      m_form, {.Name = S("InvoiceItemPage"),
               .Grid = {.Name = S("InvoiceItemGrid"),
                        .DataSet = ListPurchaseItemSP,
                        .Columns = {{S("InvoiceNo"), 90, S("Invoice No")},
                                    {S("PurchaseOrderNo"), 90, S("PO No.")},
                                    {S("CompanyName"), 160, S("Supplier")},
                                    {S("LineDescription"), 220, S("Description")},
                                    {S("TotalExcGST"), 100, S("Total (Ex Tax)")},
                                    {S("CostDate"), 90, S("Cost Date")}}},
               .Open = OpenPurchaseInvoiceAction,
               .Enabling = {{.Target = OpenPurchaseInvoiceAction, .Also = [] {
                               // Opening an invoice needs both a registered invoice form and the
                               // user's right to it.
                               return IsFormClassRegistered(kInvoiceForm) &&
                                      MainDM->HasMainFrmRight(S("OpenPurchaseInvoiceAction"));
                             }}}});
  InvoiceItemGrid = invoiceItems->Grid;
  invoiceItems->setMaximumHeight(110);
  QWidget *outgoingPage = Column{Row{S("Financial Year"), YearCmb, RzSpinButtons1, S("Month"), MonthCmb, st},
                                 OutgoingGrid, OutgoingGridFooter, invoiceItems}
                              .Page(S("OutgoingTS"));

  LeasePageCtrl = new QTabWidget;
  LeasePageCtrl->setObjectName(S("LeasePageCtrl"));
  LeasePageCtrl->addTab(budgetPage, S("Budget"));
  LeasePageCtrl->addTab(outgoingPage, S("Outgoing"));
  Column{LeasePageCtrl}.AttachTo(LeaseTS);

  // Since activated reports the user's choices alone, filling the selectors in code does not start
  // a reload through these connections.
  connect(BudgetYearCmb, &QComboBox::activated, this, [this] { RunGuarded(m_form, [this] { LoadLeaseBudget(); }); });
  connect(BudgetOutgoingYearCmb, &QComboBox::activated, this,
          [this] { RunGuarded(m_form, [this] { LoadLastYearOutgoings(); }); });
  for (QComboBox *box : {YearCmb, MonthCmb})
    connect(box, &QComboBox::activated, this, [this] { RunGuarded(m_form, [this] { LoadOutgoings(); }); });
}

// Any state other than browse counts as editing. Cells can then be selected singly and open for
// typing; in browse whole rows are selected and no editor starts.
void TSiteLeasePage::applyState(int state) {
  const bool editing = state != fsBrowse;
  m_budgetLink->Model()->SetEditable(editing);
  BudgetGrid->setSelectionBehavior(editing ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
  BudgetGrid->setEditTriggers(editing ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

// The budget rows must be in the grid before the last year's figures are written beside them, so
// LoadLeaseBudget comes first.
void TSiteLeasePage::LoadAll() {
  LoadLeaseBudget();
  RecalcLeaseBudgetTotal();
  LoadLastYearOutgoings();
  LoadOutgoings();
}

// Settles whatever is pending in the budget. The grid's table goes first, because a typed amount
// reaches SiteBudgetSP through it; SiteBudgetSP follows, cancelled in browse and posted in the
// other states.
void TSiteLeasePage::PostLeaseBudget() {
  if (LeaseBudgetMemTable->Active())
    LeaseBudgetMemTable->CheckBrowseMode();
  if (!SiteBudgetSP->Active())
    return;
  // In browse a pending row is what a cancelled edit left.
  if (m_form->FormState == fsBrowse) {
    if (SiteBudgetSP->State() != TDataSetState::dsBrowse)
      SiteBudgetSP->Cancel();
    return;
  }
  SiteBudgetSP->CheckBrowseMode();
}

void TSiteLeasePage::LoadLeaseBudget() {
  // Done before the parameters change: an amount typed for one year has to reach its own row
  // before the rows of another year replace it.
  if (SiteBudgetSP->Active())
    PostLeaseBudget();
  OpenWith(*SiteBudgetSP, {{S("SiteID"), m_form->PrimaryID}, {S("FinancialYearID"), SiteYears::YearOf(BudgetYearCmb)}});
  showLeaseBudget();
  RecalcLeaseBudgetTotal();
}

// The grid's rows again from the budget rows, the last year's figures
// beside them.
void TSiteLeasePage::showLeaseBudget() {
  TMemTable &grid = *LeaseBudgetMemTable;
  // Filling the Budget column raises the same signal as typing does. With this flag set
  // budgetTyped ignores it; otherwise the copy would be written back to its source.
  m_showing = true;
  grid.DisableControls();
  // The destructor restores the controls and the flag on every way out, an exception included.
  struct Unfreeze {
    TMemTable &grid;
    bool &showing;
    ~Unfreeze() {
      grid.EnableControls();
      showing = false;
    }
  } unfreeze{grid, m_showing};
  // Every budget row is appended below, so the table has to start without the rows of the last
  // load.
  grid.Close();
  grid.Open();
  // The looked-up columns are read-only between loads and must be unlocked before they are filled.
  // showLastYearFigures locks them again at its end.
  lockLookedUp(false);
  const TDataSet &rows = *SiteBudgetSP;
  const int key = rows.FieldByName(u"SiteBudgetID").Index();
  const int type = rows.FieldByName(u"ServiceTypeID").Index();
  const int budget = rows.FieldByName(u"Budget").Index();
  for (int row = 0; row < rows.RecordCount(); ++row) {
    grid.Append();
    grid.FieldByName(u"SiteBudgetID").SetValue(rows.ValueAt(row, key));
    grid.FieldByName(u"ServiceTypeID").SetValue(rows.ValueAt(row, type));
    // Without an open service type list the name stays null, and the row is still shown with its
    // budget.
    grid.FieldByName(u"xServiceType")
        .SetValue(LU_ServiceTypeSP->Active()
                      ? LU_ServiceTypeSP->Lookup(S("ServiceTypeID"), {rows.ValueAt(row, type)}, S("ServiceTypeDesc"))
                      : QVariant());
    grid.FieldByName(u"Budget").SetValue(rows.ValueAt(row, budget));
    grid.Post();
  }
  grid.SetSort(S("xServiceType"));
  showLastYearFigures();
  grid.First();
}

// The looked-up columns are the page's to fill, not the user's.
void TSiteLeasePage::lockLookedUp(bool locked) {
  for (const char16_t *name : {u"xServiceType", u"xBudget", u"xOutgoing", u"xVariation"})
    LeaseBudgetMemTable->FieldByName(name).ReadOnly = locked;
}

void TSiteLeasePage::showLastYearFigures() {
  TMemTable &grid = *LeaseBudgetMemTable;
  if (!grid.Active())
    return;
  const bool figures = BudgetOutgoingSP->Active();
  // showLeaseBudget calls this with the flag already set. Putting the former value back, rather
  // than false, keeps the caller's own shield in place.
  const bool wasShowing = m_showing;
  m_showing = true;
  lockLookedUp(false);
  // Record numbers start at 1 here, while ValueAt counts rows from 0. The sort column is not
  // touched by these edits, so the rows keep their order during the walk.
  for (int row = 1; row <= grid.RecordCount(); ++row) {
    grid.SetRecNo(row);
    const QVariant type = grid.FieldByName(u"ServiceTypeID").Value();
    grid.Edit();
    // Each shown column takes its figure from the outgoing with the same service type: YTDBudget
    // 1200, Paid 900 and Diff 300 go to xBudget, xOutgoing and xVariation. If there is no figure,
    // or the outgoings are not open, the cell stays null instead of showing zero.
    for (auto [shown, source] : {std::pair{u"xBudget", "YTDBudget"}, {u"xOutgoing", "Paid"}, {u"xVariation", "Diff"}}) {
      const QVariant value = figures ? BudgetOutgoingSP->Lookup(S("ServiceTypeID"), {type}, S(source)) : QVariant();
      grid.FieldByName(shown).SetValue(value.isNull() ? QVariant() : QVariant::fromValue(moneyOf(value)));
    }
    grid.Post();
  }
  lockLookedUp(true);
  m_showing = wasShowing;
}

// What is typed into the budget column goes to its row at once; the row
// posts with the site's Save or the next reload.
void TSiteLeasePage::budgetTyped(int field) {
  TMemTable &grid = *LeaseBudgetMemTable;
  // Lets through just the user's changes to the Budget column, not the page's own filling or the
  // other columns.
  if (m_showing || grid.Fields(field).FieldName() != QLatin1String("Budget"))
    return;
  RunGuarded(m_form, [this, &grid] {
    // The grid is sorted by service type name, so its row numbers need not match those of
    // SiteBudgetSP; the key finds the right row. If it is not found, nothing is written.
    if (!SiteBudgetSP->Locate(S("SiteBudgetID"), grid.FieldByName(u"SiteBudgetID").Value()))
      return;
    SiteBudgetSP->Edit();
    SiteBudgetSP->FieldByName(u"Budget").SetValue(grid.FieldByName(u"Budget").Value());
    // Posted before the recount, which adds up SiteBudgetSP and not the grid's table.
    SiteBudgetSP->Post();
    RecalcLeaseBudgetTotal();
  });
}

void TSiteLeasePage::RecalcLeaseBudgetTotal() {
  if (!SiteBudgetSP->Active())
    return;
  // Footer column 1 lies under the editable Budget column.
  BudgetGridFooter->SetText(1, MainDM->FormatCurrency(sums(*SiteBudgetSP, {u"Budget"})[0]));
}

void TSiteLeasePage::LoadLastYearOutgoings() {
  // Month is passed as null because this page has no month selector.
  OpenWith(*BudgetOutgoingSP, {{S("SiteID"), m_form->PrimaryID},
                               {S("FinancialYearID"), SiteYears::YearOf(BudgetOutgoingYearCmb)},
                               {S("Month"), QVariant()}});
  const std::vector<TMoney> totals = sums(*BudgetOutgoingSP, {u"YTDBudget", u"Paid", u"Diff"});
  // Offset 2 puts the sums of YTDBudget, Paid and Diff under columns 2, 3 and 4, the ones beneath
  // the band.
  for (int i = 0; i < 3; ++i)
    BudgetGridFooter->SetText(2 + i, MainDM->FormatCurrency(totals[size_t(i)]));
  // The figures are filled in by moving through all rows, so the grid is detached meanwhile and
  // does not follow each step.
  LeaseBudgetMemTable->DisableControls();
  showLastYearFigures();
  LeaseBudgetMemTable->EnableControls();
}

void TSiteLeasePage::LoadOutgoings() {
  m_outgoingsLoading = true;
  // Clears the flag if a query throws; otherwise scrolling would no longer load invoice lines.
  struct Done {
    bool &loading;
    ~Done() { loading = false; }
  } done{m_outgoingsLoading};
  // The place is kept as a position counted from 0, not as a service type, with -1 for a dataset
  // not yet open. From row 5 the value is 4; if the new result has 3 rows, min(5, 3) selects row
  // 3.
  const int remembered = ListOutgoingSP->Active() ? ListOutgoingSP->RecNo() - 1 : -1;
  OpenWith(*ListOutgoingSP, {{S("SiteID"), m_form->PrimaryID},
                             {S("FinancialYearID"), SiteYears::YearOf(YearCmb)},
                             {S("Month"), SiteYears::MonthOf(MonthCmb)}});
  const std::vector<TMoney> totals = sums(*ListOutgoingSP, {u"YTDBudget", u"Paid", u"Diff"});
  // Back on the row shown before, or the last one when there are fewer.
  if (remembered >= 0 && !ListOutgoingSP->IsEmpty())
    ListOutgoingSP->SetRecNo(std::min(remembered + 1, ListOutgoingSP->RecordCount()));
  // Column 0 holds the service type, so the sums start at column 1.
  for (int i = 0; i < 3; ++i)
    OutgoingGridFooter->SetText(1 + i, MainDM->FormatCurrency(totals[size_t(i)]));
  // The row is now final, so one explicit load replaces those held back while the flag was set.
  m_outgoingsLoading = false;
  loadInvoiceLines();
}

void TSiteLeasePage::loadInvoiceLines() {
  // With no outgoing selected the query still runs, with a null service type, so the lines of the
  // former row do not stay on screen.
  const QVariant type = ListOutgoingSP->Active() && !ListOutgoingSP->IsEmpty()
                            ? ListOutgoingSP->FieldByName(u"ServiceTypeID").Value()
                            : QVariant();
  // The lines are asked for by site, year and service type; the chosen month is not passed on.
  OpenWith(*ListPurchaseItemSP, {{S("SiteID"), m_form->PrimaryID},
                                 {S("FinancialYearID"), SiteYears::YearOf(YearCmb)},
                                 {S("ServiceTypeID"), type}});
}
