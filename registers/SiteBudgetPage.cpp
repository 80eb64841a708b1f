#include "SiteBudgetPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FrmSiteDetails.h"
#include "GridLink.h"

#include <QComboBox>
#include <QDate>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

QString S(const char *text) { return QString::fromUtf8(text); }

const QString kBudgetID = QStringLiteral("BudgetID");
const QString kBudgetValue = QStringLiteral("BudgetValue");

void reopen(TADOStoredProc *set, std::initializer_list<std::pair<const char *, QVariant>> params) {
  set->Close();
  for (const auto &[name, value] : params)
    set->Parameters().ParamByName(QLatin1Char('@') + S(name)).SetValue(value);
  set->Open();
}

bool sameMoney(const TField &a, const TField &b) {
  return a.IsNull() ? b.IsNull() : !b.IsNull() && a.AsCurrency() == b.AsCurrency();
}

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

// --- the strip over or under a grid --------------------------------------------------

TGridStrip::TGridStrip(QTableView *grid, QWidget *parent) : QWidget(parent), m_grid(grid) {
  setFixedHeight(sizeHint().height());
  QHeaderView *header = grid->horizontalHeader();
  const auto follow = [this] { update(); };
  connect(header, &QHeaderView::sectionResized, this, follow);
  connect(header, &QHeaderView::geometriesChanged, this, follow);
  connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
}

void TGridStrip::SetSpans(std::vector<TSpan> spans) {
  m_spans = std::move(spans);
  update();
}

void TGridStrip::SetText(int column, const QString &text) {
  for (TSpan &span : m_spans)
    if (span.First == column && span.Last == column) {
      span.Text = text;
      update();
      return;
    }
  m_spans.push_back({column, column, text});
  update();
}

QString TGridStrip::Text(int column) const {
  for (const TSpan &span : m_spans)
    if (span.First <= column && column <= span.Last)
      return span.Text;
  return QString();
}

QSize TGridStrip::sizeHint() const { return {100, fontMetrics().height() + 6}; }

void TGridStrip::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const QHeaderView *header = m_grid->horizontalHeader();
  // Columns start where the grid's cells do: after its frame and row header.
  const int offset = m_grid->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
  for (const TSpan &span : m_spans) {
    int left = header->sectionViewportPosition(span.First);
    int width = 0;
    for (int c = span.First; c <= span.Last; ++c)
      width += header->isSectionHidden(c) ? 0 : header->sectionSize(c);
    if (left < 0 && header->sectionViewportPosition(span.Last) < 0)
      continue;
    const QRect cell(offset + left, 0, width, height() - 1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(cell.adjusted(0, 0, -1, 0));
    painter.setPen(palette().color(QPalette::WindowText));
    const bool band = span.First != span.Last;
    painter.drawText(cell.adjusted(4, 0, -4, 0), (band ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter,
                     span.Text);
  }
}

// --- year and month selectors --------------------------------------------------------

namespace SiteYears {

QVariant YearOf(const QComboBox *selector) {
  return selector && selector->currentIndex() >= 0 ? selector->currentData() : QVariant();
}

void FillMonths(QComboBox *selector) {
  static const char *const names[] = {"July",    "August",   "September", "October", "November", "December",
                                      "January", "February", "March",     "April",   "May",      "June"};
  for (int i = 0; i < 12; ++i)
    selector->addItem(S(names[i]), (i + 6) % 12 + 1);
  const int month = QDate::currentDate().month();
  selector->setCurrentIndex(month <= 6 ? month + 5 : month - 7);
}

QVariant MonthOf(const QComboBox *selector) { return selector->currentData(); }

bool Step(QComboBox *selector, int by) {
  const int to = selector->currentIndex() + by;
  if (selector->currentIndex() < 0 || to < 0 || to >= selector->count())
    return false;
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
  BudgetMemTable = new TMemTable(form);
  BudgetMemTable->setObjectName(S("BudgetMemTable"));
  BudgetSummaryMemTable = new TMemTable(form);
  BudgetSummaryMemTable->setObjectName(S("BudgetSummaryMemTable"));
  BudgetSummaryMemTable->AfterScroll = [this](TDataSet &ds) {
    if (!m_summaryLoading && !ds.ControlsDisabled())
      loadSummaryInvoices();
  };
  BudgetServiceTypeSP->AfterOpen = [this](TDataSet &) { buildAllocationGrid(); };

  m_mayEditBudget = MainDM->HasActionRight(S("EditBudgetAction"), S("TSiteDetailsFrm"), MainDM->UserID);
  buildPage();

  ChainEvent(form->SiteDetailsSP->AfterOpen, [this](TDataSet &) { recordLoaded(); });
  form->StateRules->Follow([this](int state) { applyState(state); });
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this, [this] {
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
  AddYearSelector(BudgetServiceTypeYearCmb);
  AddYearSelector(BudgetSummaryYearCmb);

  TFieldBindings &oneOff = *m_form->BindingsFor(BudgetYearSP);
  TFormFields fields(oneOff, m_form);
  const TBoundField budget = fields.Money(S("Budget"), QString(), S("OneoffBudgetEdit"));
  OneoffBudgetEdit = static_cast<QLineEdit *>(budget.Editor);
  SiteBudgetLbl = new QLabel;
  SiteBudgetLbl->setObjectName(S("SiteBudgetLbl"));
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
      StoreBudgetAllocation();
      LoadBudgetSummary();
    });
  });
}

void TSiteBudgetPage::AddYearSelector(QComboBox *selector) { m_yearSelectors.push_back(selector); }

// Every selector lists the years; the year under way is chosen (the last
// one when several are), none when no year holds today.
void TSiteBudgetPage::fillYearSelectors() {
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
    if (first <= today && !(today > last))
      current = row;
  }
  for (QComboBox *box : m_yearSelectors)
    box->setCurrentIndex(current);
}

bool TSiteBudgetPage::MayEdit() const { return m_form->FormState != fsBrowse && m_mayEditBudget; }

void TSiteBudgetPage::applyState(int state) {
  const int before = m_state;
  m_state = state;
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
  BudgetMemTable->Close();
  if (m_form->DetailsPageControl->currentWidget() != BudgetTS)
    return;
  LoadBudgetAllocation();
  LoadBudgetSummary();
}

// --- the one-off budget and the allocation --------------------------------------------

void TSiteBudgetPage::postOneOffBudget() {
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
  reopen(BudgetYearSP, {{"SiteID", m_form->PrimaryID}, {"FinancialYearID", year}});
  // A year without its row gets one to type into.
  if (m_form->FormState != fsBrowse && !year.isNull() && BudgetYearSP->IsEmpty()) {
    BudgetYearSP->Append();
    BudgetYearSP->FieldByName(u"SiteBudgetYearID").SetValue(MainDM->GetNextID(S("SiteBudgetYear")));
    BudgetYearSP->FieldByName(u"SiteID").SetValue(m_form->PrimaryID);
    BudgetYearSP->FieldByName(u"FinancialYearID").SetValue(year);
  }
}

void TSiteBudgetPage::LoadBudgetAllocation() {
  if (m_form->FormState != fsBrowse)
    m_form->BindingsFor(BudgetYearSP)->Commit();
  postOneOffBudget();
  if (editing(BudgetServiceTypeSP))
    BudgetServiceTypeSP->Cancel();
  const QVariant year = SiteYears::YearOf(BudgetServiceTypeYearCmb);
  if (m_form->FormState != fsBrowse)
    StoreBudgetAllocation();
  reopenOneOffBudget(year);
  m_allocationYear = year;
  reopen(BudgetServiceTypeSP, {{"SiteID", m_form->PrimaryID}, {"FinancialYearID", year}});
  applyState(m_form->FormState);
}

void TSiteBudgetPage::buildAllocationGrid() {
  TMoney total;
  if (BudgetYearSP->Active() && !BudgetYearSP->IsEmpty())
    total = BudgetYearSP->FieldByName(u"Budget").AsCurrency();
  TMemTable &grid = *BudgetMemTable;
  grid.DisableControls();
  struct Unfreeze {
    TMemTable &grid;
    ~Unfreeze() {
      grid.EnableControls();
      if (grid.Active())
        grid.First();
    }
  } unfreeze{grid};

  ListBudgetCategorySP->Close();
  ListBudgetCategorySP->Open();
  grid.Close();
  grid.FieldDefs.clear();
  grid.AddField(S("ServiceTypeID"), TFieldType::ftInteger);
  grid.AddField(S("ServiceTypeDesc"), TFieldType::ftString, 200);
  std::vector<TGridColumn> columns{{S("ServiceTypeDesc"), 220, S("Service Type")}};
  m_categories.clear();
  const TField &categoryKey = ListBudgetCategorySP->FieldByName(u"BudgetCategoryID");
  const TField &categoryText = ListBudgetCategorySP->FieldByName(u"BudgetCategoryDesc");
  for (int row = 0; row < ListBudgetCategorySP->RecordCount(); ++row) {
    const int c = ListBudgetCategorySP->ValueAt(row, categoryKey.Index()).toInt();
    m_categories.push_back(c);
    grid.AddField(kBudgetID + QString::number(c), TFieldType::ftInteger);
    grid.AddField(kBudgetValue + QString::number(c), TFieldType::ftCurrency);
    columns.push_back({kBudgetValue + QString::number(c), 120,
                       ListBudgetCategorySP->DisplayTextAt(row, categoryText.Index())});
  }
  grid.Open();
  grid.FieldByName(u"ServiceTypeDesc").ReadOnly = false;

  ListBudgetServiceTypeSP->Close();
  ListBudgetServiceTypeSP->Open();
  QHash<int, int> rowOfType;
  const TField &typeKey = ListBudgetServiceTypeSP->FieldByName(u"ServiceTypeID");
  const TField &typeText = ListBudgetServiceTypeSP->FieldByName(u"ServiceTypeDesc");
  for (int row = 0; row < ListBudgetServiceTypeSP->RecordCount(); ++row) {
    grid.Append();
    const QVariant type = ListBudgetServiceTypeSP->ValueAt(row, typeKey.Index());
    grid.FieldByName(u"ServiceTypeID").SetValue(type);
    grid.FieldByName(u"ServiceTypeDesc").SetValue(ListBudgetServiceTypeSP->ValueAt(row, typeText.Index()));
    grid.Post();
    rowOfType.insert(type.toInt(), grid.RecNo());
  }

  // Each allocation row fills its cell; rows of service types the grid
  // does not list are left out of the grid but not of the total.
  TDataSet &rows = *BudgetServiceTypeSP;
  const int keyField = rows.FieldByName(u"SiteBudgetServiceTypeID").Index();
  const int categoryField = rows.FieldByName(u"BudgetCategoryID").Index();
  const int typeField = rows.FieldByName(u"ServiceTypeID").Index();
  const int budgetField = rows.FieldByName(u"Budget").Index();
  for (int row = 0; row < rows.RecordCount(); ++row) {
    const QVariant budget = rows.ValueAt(row, budgetField);
    if (!budget.isNull())
      total += budget.value<TMoney>();
    const int c = rows.ValueAt(row, categoryField).toInt();
    const auto at = rowOfType.constFind(rows.ValueAt(row, typeField).toInt());
    if (at == rowOfType.constEnd() || std::find(m_categories.begin(), m_categories.end(), c) == m_categories.end())
      continue;
    grid.SetRecNo(*at);
    grid.Edit();
    grid.FieldByName(kBudgetID + QString::number(c)).SetValue(rows.ValueAt(row, keyField));
    grid.FieldByName(kBudgetValue + QString::number(c)).SetValue(budget);
    grid.Post();
  }
  grid.FieldByName(u"ServiceTypeDesc").ReadOnly = true;
  m_allocationLink->SetColumnLayout(columns);
  SiteTotalBudget->setText(MainDM->FormatCurrency(total));
}

void TSiteBudgetPage::StoreBudgetAllocation() {
  TMemTable &grid = *BudgetMemTable;
  if (!grid.Active() || m_allocationYear.isNull())
    return;
  grid.CheckBrowseMode();
  if (!BudgetServiceTypeSP->Active())
    return;
  grid.DisableControls();
  struct Unfreeze {
    TMemTable &grid;
    ~Unfreeze() { grid.EnableControls(); }
  } unfreeze{grid};
  TDataSet &rows = *BudgetServiceTypeSP;
  rows.SetFiltered(false);
  rows.CheckBrowseMode();
  for (int row = 1; row <= grid.RecordCount(); ++row) {
    grid.SetRecNo(row);
    for (int c : m_categories) {
      TField &key = grid.FieldByName(kBudgetID + QString::number(c));
      const TField &value = grid.FieldByName(kBudgetValue + QString::number(c));
      if (key.AsInteger() != 0 && rows.Locate(S("SiteBudgetServiceTypeID"), key.AsInteger())) {
        TField &budget = rows.FieldByName(u"Budget");
        if (sameMoney(budget, value))
          continue;
        rows.Edit();
        budget.SetValue(value.Value());
        rows.Post();
      } else if (key.AsInteger() == 0 && !value.IsNull()) {
        // A cell without its row keeps what was typed: the row is made now.
        const int made = MainDM->GetNextID(S("SiteBudgetServiceType"));
        rows.Append();
        rows.FieldByName(u"SiteBudgetServiceTypeID").SetValue(made);
        rows.FieldByName(u"SiteID").SetValue(m_form->PrimaryID);
        rows.FieldByName(u"FinancialYearID").SetValue(m_allocationYear);
        rows.FieldByName(u"BudgetCategoryID").SetValue(c);
        rows.FieldByName(u"ServiceTypeID").SetValue(grid.FieldByName(u"ServiceTypeID").Value());
        rows.FieldByName(u"Budget").SetValue(value.Value());
        rows.Post();
        grid.Edit();
        key.SetValue(made);
        grid.Post();
      }
    }
  }
}

void TSiteBudgetPage::PopulateSiteBudget() {
  auto *populate = NewStoredProc(this, "PopulateBudgetSP", "Site_PopulateBudget", m_form->SiteConnection);
  struct Free {
    TADOStoredProc *proc;
    ~Free() { proc->deleteLater(); }
  } free{populate};
  populate->Parameters().ParamByName(u"@SiteID").SetValue(m_form->PrimaryID);
  populate->Parameters().ParamByName(u"@FinancialYearID").SetValue(SiteYears::YearOf(NewSiteYearSelector));
  populate->ExecProc();
  if (AfterPopulate)
    AfterPopulate();
  LoadBudgetAllocation();
}

void TSiteBudgetPage::Store() {
  if (StoreLease)
    StoreLease();
  postOneOffBudget();
  StoreBudgetAllocation();
}

// --- the summary -------------------------------------------------------------------------

void TSiteBudgetPage::LoadBudgetSummary() {
  reopen(BudgetSummarySP, {{"SiteID", m_form->PrimaryID},
                           {"FinancialYearID", SiteYears::YearOf(BudgetSummaryYearCmb)},
                           {"Month", SiteYears::MonthOf(BudgetSummaryMonthCmb)}});
  pivotSummary();
}

// The rows (service type, band, column, value) become a row per service
// type with a money field per band|column, in the order the server gives;
// the grid shows a band per run of fields of one band.
void TSiteBudgetPage::pivotSummary() {
  TMemTable &grid = *BudgetSummaryMemTable;
  m_summaryLoading = true;
  grid.DisableControls();
  struct Unfreeze {
    TMemTable &grid;
    bool &loading;
    ~Unfreeze() {
      grid.EnableControls();
      loading = false;
    }
  } unfreeze{grid, m_summaryLoading};

  TDataSet &rows = *BudgetSummarySP;
  const int typeField = rows.FieldByName(u"ServiceTypeID").Index();
  const int textField = rows.FieldByName(u"ServiceTypeDesc").Index();
  const int bandField = rows.FieldByName(u"BandName").Index();
  const int columnField = rows.FieldByName(u"ColumnName").Index();
  const int orderField = rows.FieldByName(u"ColumnNo").Index();
  const int valueField = rows.FieldByName(u"Value").Index();
  std::map<int, QString> fieldOfColumn;
  std::vector<std::pair<QVariant, QVariant>> types;
  QHash<int, int> rowOfType;
  for (int row = 0; row < rows.RecordCount(); ++row) {
    const int order = rows.ValueAt(row, orderField).toInt();
    if (!fieldOfColumn.count(order))
      fieldOfColumn[order] = rows.ValueAt(row, bandField).toString() + QLatin1Char('|') +
                             rows.ValueAt(row, columnField).toString();
    const int type = rows.ValueAt(row, typeField).toInt();
    if (!rowOfType.contains(type)) {
      rowOfType.insert(type, int(types.size()) + 1);
      types.emplace_back(rows.ValueAt(row, typeField), rows.ValueAt(row, textField));
    }
  }
  grid.Close();
  grid.FieldDefs.clear();
  grid.AddField(S("ServiceTypeID"), TFieldType::ftInteger);
  grid.AddField(S("ServiceTypeDesc"), TFieldType::ftString, 200);
  for (const auto &[order, name] : fieldOfColumn)
    grid.AddField(name, TFieldType::ftCurrency);
  grid.Open();
  for (const auto &[type, text] : types) {
    grid.Append();
    grid.FieldByName(u"ServiceTypeID").SetValue(type);
    grid.FieldByName(u"ServiceTypeDesc").SetValue(text);
    grid.Post();
  }
  for (int row = 0; row < rows.RecordCount(); ++row) {
    grid.SetRecNo(rowOfType.value(rows.ValueAt(row, typeField).toInt()));
    grid.Edit();
    grid.FieldByName(fieldOfColumn[rows.ValueAt(row, orderField).toInt()]).SetValue(rows.ValueAt(row, valueField));
    grid.Post();
  }

  std::vector<TGridColumn> columns{{S("ServiceTypeDesc"), 200, S("Service Type")}};
  std::vector<TGridStrip::TSpan> bands{{0, 0, QString()}};
  std::vector<TMoney> sums;
  QString band;
  for (int f = 0; f < grid.FieldCount(); ++f) {
    const TField &field = grid.Fields(f);
    const int bar = field.FieldName().indexOf(QLatin1Char('|'));
    if (bar < 0)
      continue;
    const int column = int(columns.size());
    if (field.FieldName().left(bar) != band || column == 1) {
      band = field.FieldName().left(bar);
      bands.push_back({column, column, band});
    }
    bands.back().Last = column;
    columns.push_back({field.FieldName(), 95, field.FieldName().mid(bar + 1) + S(" YTD")});
    TMoney sum;
    for (int row = 0; row < grid.RecordCount(); ++row)
      if (!grid.IsNullAt(row, f))
        sum += grid.ValueAt(row, f).value<TMoney>();
    sums.push_back(sum);
  }
  m_summaryLink->SetColumnLayout(columns);
  BudgetSummaryBands->SetSpans(bands);
  std::vector<TGridStrip::TSpan> footer;
  for (size_t i = 0; i < sums.size(); ++i)
    footer.push_back({int(i) + 1, int(i) + 1, MainDM->FormatCurrency(sums[i])});
  BudgetSummaryFooter->SetSpans(footer);
  grid.First();
  m_summaryLoading = false;
  loadSummaryInvoices();
}

void TSiteBudgetPage::loadSummaryInvoices() {
  TMemTable &grid = *BudgetSummaryMemTable;
  const QVariant type = grid.Active() && !grid.IsEmpty() ? grid.FieldByName(u"ServiceTypeID").Value() : QVariant();
  reopen(BudgetSummaryInvoiceSP, {{"SiteID", m_form->PrimaryID},
                                  {"FinancialYearID", SiteYears::YearOf(BudgetSummaryYearCmb)},
                                  {"ServiceTypeID", type}});
}
