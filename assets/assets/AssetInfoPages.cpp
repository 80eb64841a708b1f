/*
 * Builds two pages of the asset form, the places an asset serves and the views of its history, and
 * draws the two charts among those views. The constructors declare datasets, actions and grids,
 * and the stored procedures are then run for m_form->PrimaryID. On the history page a tab change
 * or a reopened asset row leads to LoadShownSubPage, which runs the loader registered for the
 * sub-page in front, so hidden ones cost no query. The chart loaders open their dataset first and
 * then pass it to ShowEfficiency or ShowMonthCost, which sort the rows by month and rebuild the
 * chart.
 */
#include "AssetInfoPages.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormBuilder.h"
#include "FrmAssetDetails.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "RowColours.h"
#include "StoredColour.h"
#include "Utf8.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

using namespace FormBuilder;

namespace {


// The view takes ownership of the chart, so callers keep the view and reach the chart through it.
// With the legend hidden, series names are not drawn and colour alone tells the series apart.
QChartView *NewChartView(QWidget *owner, const char *name) {
  auto *chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundRoundness(0);
  chart->setDropShadowEnabled(false);
  auto *view = new QChartView(chart, owner);
  view->setObjectName(S(name));
  view->setRenderHint(QPainter::Antialiasing);
  return view;
}

// Needed before a redraw: both Show functions add a new series and two new axes to a chart that is
// used again for the next asset, whose bars would otherwise be drawn over the earlier ones.
void ClearChart(QChart *chart) {
  chart->removeAllSeries();
  for (QAbstractAxis *axis : chart->axes())
    chart->removeAxis(axis);
}

// The months of rows in ascending order: their captions and the row of each.
struct TMonths {
  QStringList Captions;
  std::vector<int> Rows;
};

// Sorts row numbers, not the dataset, so the order of its rows stays untouched. With JobMonth 3,
// 1, 2 in rows 0 to 2, Rows becomes 1, 2, 0 and the captions follow that order. Equal months keep
// their dataset order, and a null month counts as 0. A closed dataset gives no months, which both
// Show functions draw as an empty chart.
TMonths SortedMonths(TDataSet &rows) {
  TMonths months;
  if (!rows.Active())
    return months;
  const int key = rows.FieldByName(u"JobMonth").Index();
  const int caption = rows.FieldByName(u"MonthDesc").Index();
  for (int row = 0; row < rows.RecordCount(); ++row)
    months.Rows.push_back(row);
  std::stable_sort(months.Rows.begin(), months.Rows.end(),
                   [&](int a, int b) { return rows.ValueAt(a, key).toInt() < rows.ValueAt(b, key).toInt(); });
  for (int row : months.Rows)
    months.Captions << rows.ValueAt(row, caption).toString();
  return months;
}

// The month axis below and a count or amount axis on the left, both fitted
// to what is drawn.
void AddMonthAxes(QChart *chart, QAbstractSeries *series, const QStringList &months, const QString &format,
                  bool wholeNumbers = false) {
  // The series must already be on the chart: attachAxis works only when the chart holds both the
  // series and the axis.
  auto *monthAxis = new QBarCategoryAxis;
  monthAxis->append(months);
  chart->addAxis(monthAxis, Qt::AlignBottom);
  series->attachAxis(monthAxis);
  auto *valueAxis = new QValueAxis;
  valueAxis->setLabelFormat(format);
  chart->addAxis(valueAxis, Qt::AlignLeft);
  series->attachAxis(valueAxis);
  // Rounds the range and the tick count, so it has to come after attachAxis has fitted the range
  // to the series.
  valueAxis->applyNiceNumbers();
  // A few jobs would otherwise be marked in half jobs, their labels
  // rounded to the same number twice.
  const double step = (valueAxis->max() - valueAxis->min()) / std::max(1, valueAxis->tickCount() - 1);
  // A range of 0 to 3 with 7 ticks gives a step of 3 / 6 = 0.5, which is rounded up to 1, so the
  // marks read 0, 1, 2, 3. A step of 2.5 becomes 3. A step that is already whole is left as
  // applyNiceNumbers chose it.
  if (wholeNumbers && step != std::floor(step)) {
    // Anchor and interval count only for dynamic ticks; fixed ticks would go on dividing the range
    // by the tick count.
    valueAxis->setTickType(QValueAxis::TicksDynamic);
    valueAxis->setTickAnchor(0);
    valueAxis->setTickInterval(std::max(1.0, std::ceil(step)));
  }
}

} // namespace

// Both bar sets get one value per month in the order of months.Rows, so the n-th value of each
// stands over the n-th caption. A month with 2 unscheduled and 3 scheduled jobs shows red from 0
// to 2 and green from 2 to 5. With no months the field lookups are skipped, as the dataset may be
// closed.
void ShowEfficiency(QChart *chart, TDataSet &rows) {
  ClearChart(chart);
  const TMonths months = SortedMonths(rows);
  auto *unscheduled = new QBarSet(S("Unscheduled"));
  unscheduled->setColor(Qt::red);
  auto *scheduled = new QBarSet(S("Scheduled"));
  scheduled->setColor(Qt::green);
  if (!months.Rows.empty()) {
    const int un = rows.FieldByName(u"UnScheduledJobCount").Index();
    const int sch = rows.FieldByName(u"ScheduledJobCount").Index();
    for (int row : months.Rows) {
      *unscheduled << rows.ValueAt(row, un).toDouble();
      *scheduled << rows.ValueAt(row, sch).toDouble();
    }
  }
  auto *series = new QStackedBarSeries;
  series->setBarWidth(0.5);
  series->append(unscheduled);
  series->append(scheduled);
  chart->addSeries(series);
  AddMonthAxes(chart, series, months.Captions, S("%d"), true);
}

// The x value is the month's place in the sorted list: 0, 1, 2 and so on are the positions where a
// category axis puts its captions, so point i stands over Captions[i]. A month without a row
// leaves no gap, because x counts rows and not calendar months.
void ShowMonthCost(QChart *chart, TDataSet &rows) {
  ClearChart(chart);
  const TMonths months = SortedMonths(rows);
  auto *line = new QLineSeries;
  line->setName(S("Cost"));
  line->setColor(Qt::green);
  line->setPointsVisible(false);
  if (!months.Rows.empty()) {
    const int cost = rows.FieldByName(u"MonthCost").Index();
    for (size_t i = 0; i < months.Rows.size(); ++i) {
      const QVariant value = rows.ValueAt(months.Rows[i], cost);
      line->append(double(i), value.userType() == qMetaTypeId<TMoney>() ? value.value<TMoney>().ToDouble()
                                                                         : value.toDouble());
    }
  }
  chart->addSeries(line);
  AddMonthAxes(chart, line, months.Captions, S("%.2f"));
}

// --- services -------------------------------------------------------------------------------

TAssetServicesPage::TAssetServicesPage(TAssetDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("AssetServicesPage"));
  ServiceListSP = form->DeclareRecordDataSet("ServiceListSP", "Asset_ListServices_ByAssetID");
  AddServiceAction = form->DeclareAction({.Name = S("AddServiceAction"), .Text = S("Add"),
                                          .Run = [this] { AddServiceActionExecute(); }, .EnabledIn = InEditing,
                                          .NeedsRecord = true});
  DeleteServiceAction = form->DeclareAction({.Name = S("DeleteServiceAction"), .Text = S("Delete"),
                                             .Run = [this] { DeleteServiceActionExecute(); },
                                             .EnabledIn = InEditing});
  TPageParts parts = form->Parts();
  ServiceGrid = parts.Grid({.Name = S("ServiceGrid"),
                            .DataSet = ServiceListSP,
                            .Columns = {{S("SiteName"), 200, S("Site")},
                                        {S("BuildingName"), 200, S("Building")},
                                        {S("LevelDesc"), 160, S("Level")},
                                        {S("RoomDesc"), 200, S("Room")}}});
  ServicesTS =
      Column{parts.ListButtons(AddServiceAction, DeleteServiceAction, S("AddServiceBtn"), S("DeleteServiceBtn")),
             ServiceGrid}
          .Page(S("ServicesTS"));
  form->AddDetailsPage(ServicesTS, S("Services"), ServiceListSP);
}

void TAssetServicesPage::AddServiceActionExecute() {
  const std::optional<TPickedRecord> place = PickRecord(m_form, S("TSelectSiteBuildingLevelRoomDlg"));
  if (!place)
    return;
  AddService(place->Value(S("SiteID")), place->Value(S("SiteBuildingID")), place->Value(S("SiteBuildingLevelID")),
             place->Value(S("SiteBuildingLevelRoomID")));
}

void TAssetServicesPage::AddService(const QVariant &siteId, const QVariant &buildingId, const QVariant &levelId,
                                    const QVariant &roomId) {
  // The site is the one part a place can not do without; building, level and room are passed on
  // even when null.
  if (siteId.isNull())
    return;
  // Written by a procedure call and not through the dataset, so the grid does not have the new row
  // until the list is queried again.
  m_form->Session->Call(S("Asset_Service_Insert"), {{S("AssetID"), m_form->PrimaryID},
                                                    {S("SiteID"), siteId},
                                                    {S("SiteBuildingID"), buildingId},
                                                    {S("SiteBuildingLevelID"), levelId},
                                                    {S("SiteBuildingLevelRoomID"), roomId}});
  if (m_form->ReadNow(ServiceListSP))
    ServiceListSP->Requery();
}

void TAssetServicesPage::DeleteServiceActionExecute() {
  // DeleteServiceAction is declared without NeedsRecord, so the method itself makes sure that
  // there is something to remove before it puts the question. The tests run from left to right:
  // IsEmpty is asked only once ReadNow has answered true.
  if (m_form->FormState == fsBrowse || !m_form->ReadNow(ServiceListSP) || ServiceListSP->IsEmpty())
    return;
  if (MessageDlg(tr("Are you sure you want to remove this Service?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, m_form) != mrYes)
    return;
  // Removes the service of the dataset's current row. The procedure must return AssetServiceID for
  // this, although the grid has no column for it.
  m_form->Session->Call(S("Asset_Service_Delete"),
                        {{S("AssetServiceID"), ServiceListSP->FieldByName(u"AssetServiceID").Value()}});
  ServiceListSP->Requery();
}

// --- information --------------------------------------------------------------------------

TAssetInformationPage::TAssetInformationPage(TAssetDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("AssetInformationPage"));
  AssetInformationPageCtrl = new QTabWidget(form);
  AssetInformationPageCtrl->setObjectName(S("AssetInformationPageCtrl"));
  AssetInformationPageCtrl->setTabPosition(QTabWidget::West);
  // The order sets the order of the tabs, and buildCharts relies on the room history page and
  // loader that buildHistories makes.
  buildJobHistory();
  buildChecks();
  buildHistories();
  buildCharts();
  InformationTS = Column{AssetInformationPageCtrl}.Page(S("InformationTS"));
  form->AddDetailsPage(InformationTS, S("Information"));
  // Connected only after the sub-pages are in place: adding the first tab makes it current and
  // would fire currentChanged while the page is still being built.
  connect(AssetInformationPageCtrl, &QTabWidget::currentChanged, this,
          [this](int) { RunGuarded(m_form, [this] { LoadShownSubPage(); }); });
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this,
          [this](int) { RunGuarded(m_form, [this] { LoadShownSubPage(); }); });
  // Another asset while the page shows: its history.
  ChainEvent(form->AssetSP->AfterOpen, [this](TDataSet &) { LoadShownSubPage(); });
}

bool TAssetInformationPage::shown() const { return m_form->DetailsPageControl->currentWidget() == InformationTS; }

// The loader is kept under the page widget and not under a tab index, so the match does not depend
// on the order of the tabs. Nothing is read here, and load may be empty.
void TAssetInformationPage::AddSubPage(QWidget *page, const QString &caption, std::function<void()> load) {
  AssetInformationPageCtrl->addTab(page, caption);
  m_subPages.push_back({page, std::move(load)});
}

// Keeps no note of what was read before, so coming back to a sub-page runs its loader again. After
// a change of asset the sub-pages behind may still hold the earlier asset's rows; they are brought
// up to date when they come to the front.
void TAssetInformationPage::LoadShownSubPage() {
  if (!shown())
    return;
  QWidget *page = AssetInformationPageCtrl->currentWidget();
  for (const TSubPage &sub : m_subPages)
    if (sub.Page == page && sub.Load)
      sub.Load();
}

void TAssetInformationPage::buildJobHistory() {
  AssetJobSP = NewStoredProc(this, "AssetJobSP", "Asset_JobList_ByAssetID", MainDM->ADOConnection);
  // The cost lines follow the job in view.
  AssetJobCostSP = m_form->DeclareDependentList("AssetJobCostSP", "Asset_JobCostList_ByJobID",
                                                {.Source = AssetJobSP, .SourceField = S("JobID")});
  AssetJobCostSP->SetConnection(MainDM->ADOConnection);
  // The job form opens with the main window's right, and only on a job.
  OpenJobAction = m_form->DeclareLinkAction(
      {.Name = S("OpenJobAction"), .Text = S("Open Job"), .Category = S("AssetJobGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"), .Source = AssetJobSP});
  TPageParts parts = m_form->Parts();
  AssetJobGrid = parts.Grid({.Name = S("AssetJobGrid"),
                             .DataSet = AssetJobSP,
                             .Columns = {{S("JobID"), 70, S("Job No")},
                                         {S("JobDesc"), 260, S("Description")},
                                         {S("CallerName"), 120, S("Caller")},
                                         {S("ReceivedDate"), 90, S("Received")},
                                         {S("CompletedDate"), 90, S("Completed")},
                                         {S("JobTypeDesc"), 120, S("Job Type")},
                                         {S("JobStatusDescription"), 120, S("Job Status")},
                                         {S("InspectionResult"), 70, S("Inspection")},
                                         {S("Cost"), 90, S("Cost")},
                                         {S("Charge"), 90, S("Charge")},
                                         {S("BackgroundColor"), 0, QString(), false},
                                         {S("FontColor"), 0, QString(), false}},
                             .Menu = {OpenJobAction}});
  AssetJobCostGrid = parts.Grid({.Name = S("AssetJobCostGrid"),
                                 .DataSet = AssetJobCostSP,
                                 .Columns = {{S("CostDate"), 90, S("Cost Date")},
                                             {S("Description"), 260, S("Description")},
                                             {S("ServiceTypeDesc"), 150, S("Service Type")},
                                             {S("PurchaseOrderNo"), 90, S("PO No.")},
                                             {S("Qty"), 60, S("Qty")},
                                             {S("GrossCost"), 100, S("Cost (Inc Tax)")},
                                             {S("IsAssetCost"), 0, QString(), false}}});
  // The job's own colours where its status has them.
  new TRowColours(AssetJobGrid, [this](int row, int) {
    TCellColours colours;
    // A closed dataset or a row outside 0 to RecordCount() - 1 gets the default colours, so
    // ValueAt is not asked for a row that is not there.
    if (!AssetJobSP->Active() || row < 0 || row >= AssetJobSP->RecordCount())
      return colours;
    colours.Text = StoredColour(AssetJobSP->ValueAt(row, AssetJobSP->FieldByName(u"FontColor").Index()));
    colours.Background = StoredColour(AssetJobSP->ValueAt(row, AssetJobSP->FieldByName(u"BackgroundColor").Index()));
    return colours;
  });
  // The asset's own costs on light green.
  new TRowColours(AssetJobCostGrid, [this](int row, int) {
    TCellColours colours;
    colours.Text = Qt::black;
    // A value other than 0 marks the asset's own cost; null converts to 0 and leaves the row
    // without a background colour.
    if (AssetJobCostSP->Active() && row >= 0 && row < AssetJobCostSP->RecordCount() &&
        AssetJobCostSP->ValueAt(row, AssetJobCostSP->FieldByName(u"IsAssetCost").Index()).toInt() != 0)
      colours.Background = m_form->LightenColor(QColor(Qt::green));
    return colours;
  });
  auto *split = new QSplitter(Qt::Vertical, m_form);
  split->addWidget(AssetJobGrid);
  split->addWidget(AssetJobCostGrid);
  JobHistoryTS = Column{split}.Page(S("JobHistoryTS"));
  // PrimaryID is read when the loader runs, not when it is made, so the same loader serves
  // whichever asset the form shows by then. Only the jobs are opened here; the cost list depends
  // on them through JobID.
  AddSubPage(JobHistoryTS, S("Job History"),
             [this] { OpenWith(*AssetJobSP, {{S("AssetID"), m_form->PrimaryID}}); });
}

void TAssetInformationPage::buildChecks() {
  // The same pairing as jobs and costs: the loader opens this list by asset, and the checks are
  // tied to it through AssetTypeFrequencyID.
  ListAssetTypeFrequencySP =
      NewStoredProc(this, "ListAssetTypeFrequencySP", "AssetTypeFrequency_List_ByAssetID", MainDM->ADOConnection);
  // The checks follow the frequency in view.
  ListAssetTypeFrequencyCheckSP = m_form->DeclareDependentList(
      "ListAssetTypeFrequencyCheckSP", "AssetTypeFrequencyCheck_List_ByAssetTypeFrequencyID",
      {.Source = ListAssetTypeFrequencySP, .SourceField = S("AssetTypeFrequencyID")});
  ListAssetTypeFrequencyCheckSP->SetConnection(MainDM->ADOConnection);
  TPageParts parts = m_form->Parts();
  CheckGrid = parts.Grid({.Name = S("CheckGrid"),
                          .DataSet = ListAssetTypeFrequencySP,
                          .Columns = {{S("FrequencyName"), 160, S("Frequency")},
                                      {S("BudgetTimePerItem"), 110, S("Budget Time\nPer Item")},
                                      {S("BudgetCostPerItem"), 120, S("Budget Cost Per\nItem (Ex Tax)")},
                                      {S("TaxCodeDescription"), 140, S("Tax Code")},
                                      {S("TaxRate"), 80, S("Tax Rate")}}});
  CheckAssetGrid = parts.Grid({.Name = S("CheckAssetGrid"),
                               .DataSet = ListAssetTypeFrequencyCheckSP,
                               .Columns = {{S("Item"), 160, S("Item")},
                                           {S("Description"), 320, S("Description")},
                                           {S("L_Standard"), 220, S("Standard")}}});
  auto *split = new QSplitter(Qt::Vertical, m_form);
  split->addWidget(CheckGrid);
  split->addWidget(CheckAssetGrid);
  ChecksTS = Column{split}.Page(S("ChecksTS"));
  AddSubPage(ChecksTS, S("Checks"),
             [this] { OpenWith(*ListAssetTypeFrequencySP, {{S("AssetID"), m_form->PrimaryID}}); });
}

void TAssetInformationPage::buildHistories() {
  // Read through the form's connection, unlike the job and check lists: a change not yet committed
  // is normally visible only on the connection that made it.
  AssetConditionHistorySP = NewStoredProc(this, "AssetConditionHistorySP", "AssetConditionHistory_List_ByAssetID",
                                          m_form->FormConnection);
  AssetRoomHistorySP =
      NewStoredProc(this, "AssetRoomHistorySP", "Asset_GetRoomHistory_ByAssetID", m_form->FormConnection);
  TPageParts parts = m_form->Parts();
  QTableView *conditions = parts.Grid({.Name = S("ConditionHistoryGrid"),
                                       .DataSet = AssetConditionHistorySP,
                                       .Columns = {{S("HistoryDate"), 140, S("Date")},
                                                   {S("FromAssetCondition"), 140, S("From")},
                                                   {S("ToAssetCondition"), 140, S("To")}}});
  QTableView *rooms = parts.Grid({.Name = S("RoomHistoryGrid"),
                                  .DataSet = AssetRoomHistorySP,
                                  .Columns = {{S("SiteName"), 180, S("Site")},
                                              {S("BuildingName"), 180, S("Building")},
                                              {S("LevelNo"), 80, S("Level")},
                                              {S("RoomNo"), 80, S("Room")},
                                              {S("ChangeDate"), 140, S("Change Date")}}});
  ConditionHistoryTS = Column{conditions}.Page(S("ConditionHistoryTS"));
  RoomHistoryTS = Column{rooms}.Page(S("RoomHistoryTS"));
  AddSubPage(ConditionHistoryTS, S("Condition History"),
             [this] { OpenWith(*AssetConditionHistorySP, {{S("AssetID"), m_form->PrimaryID}}); });
  // Charts come between these two; see buildCharts.
  m_roomHistoryLoad = [this] { OpenWith(*AssetRoomHistorySP, {{S("AssetID"), m_form->PrimaryID}}); };
}

void TAssetInformationPage::buildCharts() {
  AssetEfficiencySP = NewStoredProc(this, "AssetEfficiencySP", "Asset_Efficiency_ByAssetID", MainDM->ADOConnection);
  DefectCostChartSP =
      NewStoredProc(this, "DefectCostChartSP", "Asset_DefectCost_ByAssetID", m_form->FormConnection);
  EfficiencyChart = NewChartView(m_form, "EfficiencyChart");
  CostChart = NewChartView(m_form, "CostChart");
  EfficiencyTS = Column{EfficiencyChart}.Page(S("EfficiencyTS"));
  CostTS = Column{CostChart}.Page(S("CostTS"));
  // The chart is not bound to the dataset but gets copies of its values, so it has to be redrawn
  // after OpenWith or the earlier asset's bars would stay.
  AddSubPage(EfficiencyTS, S("Efficiency"), [this] {
    OpenWith(*AssetEfficiencySP, {{S("AssetID"), m_form->PrimaryID}});
    ShowEfficiency(EfficiencyChart->chart(), *AssetEfficiencySP);
  });
  AddSubPage(CostTS, S("Cost"), [this] {
    OpenWith(*DefectCostChartSP, {{S("AssetID"), m_form->PrimaryID}});
    ShowMonthCost(CostChart->chart(), *DefectCostChartSP);
  });
  // Added last so that its tab stands after the charts. Page and loader come from buildHistories;
  // before that has run, a null page would be added here.
  AddSubPage(RoomHistoryTS, S("Room History"), m_roomHistoryLoad);
}
