/*
 * Builds the page of reading types and dated values and draws those values as lines. The
 * constructor declares the lists, makes the values a detail of the current type, and connects
 * three events to the drawing: values opened, types selected, tab changed. Each asks graphShown
 * first, so nothing is read for a graph out of view. DrawReadingGraph starts from an empty chart,
 * takes the current type's line from the list being edited and the other chosen types from lists
 * of their own, then fits both axes to all the points.
 */
#include "AssetReadingsPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FormBuilder.h"
#include "FrmAssetDetails.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QPushButton>
#include <QChart>
#include <algorithm>
#include <QChartView>
#include <QDateTimeAxis>
#include <QItemSelectionModel>
#include <QLineSeries>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QValueAxis>

using namespace FormBuilder;

namespace {
// The lists read for the graph's further lines are named this and the key
// of their reading type.
const QString kChartDataSetPrefix = QStringLiteral("ReadingChartDataSet");
} // namespace

// The steps build on each other: the data sets come first because the child lists take them, then
// the child lists because the grids and button rows take their actions, and the tabs last because
// they hold the grids and the chart.
TAssetReadingsPage::TAssetReadingsPage(TAssetDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("AssetReadingsPage"));
  AssetReadingSP = form->DeclareRecordDataSet("AssetReadingSP", "AssetReading_Details_ByAssetID");
  // Tied to the type list by AssetReadingID, so it holds the readings of one type; the graph needs
  // separate lists for further types.
  AssetReadingValueSP = form->DeclareDetailDataSet("AssetReadingValueSP", "AssetReadingValue_Details_ByAssetReadingID",
                                                   AssetReadingSP, "AssetReadingID");
  ListReadingTypeSP = form->DeclareLookup("ListReadingTypeSP", "LU_ReadingType_List_All");

  ReadingTypes = new TChildList(form->Session, AssetReadingSP,
                                {.TableName = S("AssetReading"),
                                 .KeyField = S("AssetReadingID"),
                                 .ParentField = S("AssetID"),
                                 .Noun = S("ReadingType"),
                                 .NewActionName = S("AddReadingTypeAction"),
                                 .DeleteActionName = S("DeleteReadingTypeAction"),
                                 .NewText = S("Add"),
                                 .DeleteText = S("Delete"),
                                 .DeleteQuestion = S("Are you sure you want to remove this reading type?"),
                                 // A type without its kind can hold no readings.
                                 .CheckRow =
                                     [this](TDataSet &ds) {
                                       if (!ds.FieldByName(u"ReadingTypeID").IsNull())
                                         return true;
                                       MessageDlg(tr("Please enter reading type before entering a reading."),
                                                  TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, m_form);
                                       return false;
                                     },
                                 // Its readings first, one at a time, then the type.
                                 .DeleteWith =
                                     [this](TDataSet &types) {
                                       TDataSet &values = *AssetReadingValueSP;
                                       // Must come before the loop, which ends at once on a list
                                       // that is not active and would leave the readings behind
                                       // when the type is deleted.
                                       m_form->ReadNow(&values);
                                       values.CheckBrowseMode();
                                       values.First();
                                       // Each Delete shortens the list, so the loop runs until it
                                       // is empty instead of counting rows. Active is tested again
                                       // on every turn, so a list closed on the way also ends it.
                                       while (values.Active() && !values.IsEmpty())
                                         values.Delete();
                                       types.Delete();
                                     }});
  AddReadingTypeAction = ReadingTypes->NewAction;
  DeleteReadingTypeAction = ReadingTypes->DeleteAction;
  Readings = new TChildList(form->Session, AssetReadingValueSP,
                            {.TableName = S("AssetReadingValue"),
                             .KeyField = S("AssetReadingValueID"),
                             .ParentField = S("AssetReadingID"),
                             .Noun = S("Reading"),
                             .NewActionName = S("AddReadingAction"),
                             .DeleteActionName = S("DeleteReadingAction"),
                             .NewText = S("Add"),
                             .DeleteText = S("Delete"),
                             .DeleteQuestion = S("Are you sure you want to remove this reading?"),
                             .Master = AssetReadingSP,
                             .MasterKey = S("AssetReadingID"),
                             .MasterMissing = S("Please enter reading type before entering a reading."),
                             .InitRow =
                                 [](TDataSet &ds) {
                                   // Only an empty date is filled, with today at midnight; a date
                                   // already on the row stays.
                                   if (ds.FieldByName(u"ReadingDate").IsNull())
                                     ds.FieldByName(u"ReadingDate").SetValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
                                 }});
  AddReadingAction = Readings->NewAction;
  DeleteReadingAction = Readings->DeleteAction;
  // Newest first, each time the list is read.
  ChainEvent(AssetReadingValueSP->AfterOpen, [this](TDataSet &ds) {
    // Messages about a value name it as the grid does.
    ds.FieldByName(u"ReadingDate").DisplayLabel = S("Date");
    ds.FieldByName(u"ReadingValue").DisplayLabel = S("Value");
    // An order already set on the list is kept when it opens again.
    if (ds.Sort().isEmpty())
      ds.SetSort(S("ReadingDate DESC"));
    ds.First();
    // Draws from the rows just read, so the current type's line follows the list whenever it is
    // opened while the graph is in view.
    if (graphShown())
      DrawReadingGraph();
  });

  TPageParts parts = form->Parts();
  // Only the text "1" turns the refresh on; an empty setting or another value leaves it off.
  const bool refresh = MainDM->GetProgramSetting(S("RefreshDropDownList")) == QLatin1String("1");
  ReadingTypeGrid = parts.Grid({.Name = S("ReadingTypeGrid"),
                                .DataSet = AssetReadingSP,
                                .Columns = {{.FieldName = S("ReadingTypeID"),
                                             .Width = 200,
                                             .Caption = S("Reading Type"),
                                             .LookupList = ListReadingTypeSP,
                                             .LookupKey = S("ReadingTypeID"),
                                             .LookupText = S("ReadingTypeDesc"),
                                             .LookupRefresh = refresh}},
                                .EditableIn = InEditing,
                                .AppendRow = AddReadingTypeAction,
                                .FocusesNewRow = true});
  // Further types are chosen for the graph with Shift and Ctrl; the graph
  // follows the choice once the click is over.
  ReadingTypeGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The zero timer runs the drawing from the event loop, not inside the selection signal.
  // graphShown is asked only then, with the tabs as they stand at that moment, and because the
  // page is the timer's context, the call is dropped if the page is gone.
  connect(ReadingTypeGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    QTimer::singleShot(0, this, [this] {
      if (graphShown())
        RunGuarded(m_form, [this] { DrawReadingGraph(); });
    });
  });
  ReadingsGrid = parts.Grid({.Name = S("ReadingsGrid"),
                             .DataSet = AssetReadingValueSP,
                             .Columns = {{S("ReadingDate"), 150, S("Date")}, {S("ReadingValue"), 120, S("Value")}},
                             .EditableIn = InEditing,
                             .AppendRow = AddReadingAction,
                             .FocusesNewRow = true});

  auto *chart = new QChart;
  // The names addLine gives the lines therefore stay on the series and do not show beside the
  // chart.
  chart->legend()->hide();
  chart->setBackgroundRoundness(0);
  chart->setDropShadowEnabled(false);
  // The view takes ownership of the chart, so only the view is kept in a field and the chart is
  // reached through it.
  ReadingsChart = new QChartView(chart, form);
  ReadingsChart->setObjectName(S("ReadingsChart"));
  ReadingsChart->setRenderHint(QPainter::Antialiasing);

  ReadingsGridTS =
      Column{parts.ListButtons(AddReadingAction, DeleteReadingAction, S("AddReadingBtn"), S("DeleteReadingBtn")),
             ReadingsGrid}
          .Page(S("ReadingsGridTS"));
  ReadingsChartTS = Column{ReadingsChart}.Page(S("ReadingsChartTS"));
  ReadingsPageCtrl = new QTabWidget(form);
  ReadingsPageCtrl->setObjectName(S("ReadingsPageCtrl"));
  ReadingsPageCtrl->setTabPosition(QTabWidget::West);
  ReadingsPageCtrl->addTab(ReadingsGridTS, S("Grid"));
  ReadingsPageCtrl->addTab(ReadingsChartTS, S("Graph"));
  // Connected after both tabs are added: the first addTab makes its page current and would
  // otherwise already run this handler.
  connect(ReadingsPageCtrl, &QTabWidget::currentChanged, this, [this](int) {
    RunGuarded(m_form, [this] {
      // A reading being typed is kept before the other page shows.
      if (AssetReadingValueSP->Active())
        AssetReadingValueSP->CheckBrowseMode();
      // Comes after CheckBrowseMode, so the line includes the reading just settled.
      if (graphShown())
        DrawReadingGraph();
    });
  });

  QWidget *types = Column{parts.ListButtons(AddReadingTypeAction, DeleteReadingTypeAction, S("AddReadingTypeBtn"),
                                            S("DeleteReadingTypeBtn")),
                          ReadingTypeGrid}
                       .Emerge(form);
  auto *split = new QSplitter(Qt::Horizontal, form);
  split->addWidget(types);
  split->addWidget(ReadingsPageCtrl);
  // Only the right side stretches, so a wider window gives its extra room to the readings and the
  // type list stays near its 260 pixels.
  split->setStretchFactor(1, 1);
  split->setSizes({260, 600});
  ReadingsTS = Column{split}.Page(S("ReadingsTS"));
  form->AddDetailsPage(ReadingsTS, S("Readings"), AssetReadingSP);
}

// Two levels of tabs must agree: the graph within this page, and this page within the form's
// details. The null test covers a call that comes before the constructor has built the tabs, as
// the AfterOpen handler is installed earlier.
bool TAssetReadingsPage::graphShown() const {
  return ReadingsPageCtrl && ReadingsPageCtrl->currentWidget() == ReadingsChartTS &&
         m_form->DetailsPageControl->currentWidget() == ReadingsTS;
}

void TAssetReadingsPage::clearGraph() {
  QChart *chart = ReadingsChart->chart();
  chart->removeAllSeries();
  for (QAbstractAxis *axis : chart->axes())
    chart->removeAxis(axis);
  // The lists made for further lines are found again as direct children whose name has the prefix;
  // without that test any other stored procedure owned by the page would be deleted too.
  // findChildren returns a list of its own, so deleting inside the loop does not disturb it.
  for (TADOStoredProc *list : findChildren<TADOStoredProc *>(QString(), Qt::FindDirectChildrenOnly))
    if (list->objectName().startsWith(kChartDataSetPrefix))
      delete list;
}

// Copies the points out by row number and does not step through the list, since it may be the one
// the grid is editing. The finished line no longer needs the list.
void TAssetReadingsPage::addLine(TDataSet &values, const QString &name) {
  auto *line = new QLineSeries;
  line->setName(name);
  const int date = values.FieldByName(u"ReadingDate").Index();
  const int value = values.FieldByName(u"ReadingValue").Index();
  // Oldest first along the time axis, whatever order the grid shows.
  std::vector<std::pair<qint64, double>> points;
  // A row lacking its date or value gives no point, such as a new reading whose value is still to
  // be typed.
  for (int row = 0; row < values.RecordCount(); ++row)
    if (!values.IsNullAt(row, date) && !values.IsNullAt(row, value))
      points.emplace_back(values.ValueAt(row, date).toDateTime().toMSecsSinceEpoch(),
                          values.ValueAt(row, value).toDouble());
  // Pairs sort by date and then by value: readings of 5 and 3 at the same moment are joined as 3,
  // then 5.
  std::sort(points.begin(), points.end());
  for (const auto &[x, y] : points)
    line->append(double(x), y);
  // Added even when it has no points, so each list drawn has its place in GraphPointCounts, with 0
  // for an empty one.
  ReadingsChart->chart()->addSeries(line);
}

void TAssetReadingsPage::DrawReadingGraph() {
  ReadingTypeGrid->setUpdatesEnabled(false);
  // Turns the grid's painting on again on every way out, the early returns and exceptions
  // included.
  const auto resume = qScopeGuard([this] { ReadingTypeGrid->setUpdatesEnabled(true); });
  // Clears before the tests below, so an asset without types shows an empty graph and not the
  // lines drawn last.
  clearGraph();
  TDataSet &types = *AssetReadingSP;
  if (!types.Active() || !AssetReadingValueSP->Active() || types.IsEmpty())
    return;
  // While the lookup list is closed the name is empty, but the line is still drawn.
  const auto typeName = [this](const QVariant &type) {
    return ListReadingTypeSP->Active()
               ? ListReadingTypeSP->Lookup(S("ReadingTypeID"), {type}, S("ReadingTypeDesc")).toString()
               : QString();
  };
  // Remembered so that the loop below can pass over the current type, whose line comes from the
  // edited values.
  const QVariant current = types.FieldByName(u"AssetReadingID").Value();
  addLine(*AssetReadingValueSP, typeName(types.FieldByName(u"ReadingTypeID").Value()));
  // The rows chosen in the grid, in the order chosen; the grid's rows are
  // the list's visible rows.
  QList<int> chosen;
  // The selection lists cells, not rows, so a row already noted is skipped: cells in rows 2, 0 and
  // 2 give 2, 0.
  if (QItemSelectionModel *selection = ReadingTypeGrid->selectionModel())
    for (const QModelIndex &index : selection->selectedIndexes())
      if (!chosen.contains(index.row()))
        chosen << index.row();
  const int key = types.FieldByName(u"AssetReadingID").Index();
  const int kind = types.FieldByName(u"ReadingTypeID").Index();
  for (int row : std::as_const(chosen)) {
    // Row numbers come from the grid, so they are checked against the list before ValueAt uses
    // them.
    if (row < 0 || row >= types.RecordCount())
      continue;
    const QVariant id = types.ValueAt(row, key);
    // A row without a key has nothing to read by, and the current type already has its line.
    if (id.isNull() || id == current)
      continue;
    // Saved values only: read on the main connection.
    auto *chartValues = NewStoredProc(this, qPrintable(kChartDataSetPrefix + id.toString()),
                                      "AssetReadingValue_Details_ByAssetReadingID");
    chartValues->SetConnection(MainDM->ADOConnection);
    OpenWith(*chartValues, {{S("AssetReadingID"), id}});
    addLine(*chartValues, typeName(types.ValueAt(row, kind)));
  }
  QChart *chart = ReadingsChart->chart();
  auto *dates = new QDateTimeAxis;
  dates->setFormat(S("dd/MM/yyyy"));
  auto *amounts = new QValueAxis;
  // The axes must belong to the chart before a series can be attached to them.
  chart->addAxis(dates, Qt::AlignBottom);
  chart->addAxis(amounts, Qt::AlignLeft);
  // The axes span every line, not only the first attached.
  bool any = false;
  double left = 0, right = 0, low = 0, high = 0;
  for (QAbstractSeries *series : chart->series()) {
    series->attachAxis(dates);
    series->attachAxis(amounts);
    // The cast holds because addLine puts only QLineSeries on this chart.
    for (const QPointF &p : static_cast<QLineSeries *>(series)->points()) {
      // The first point sets all four limits. Starting from the zeros instead would pull the axes
      // to 0: values of 50 and 80 would span 0 to 80, and the dates would begin in 1970.
      left = any ? std::min(left, p.x()) : p.x();
      right = any ? std::max(right, p.x()) : p.x();
      low = any ? std::min(low, p.y()) : p.y();
      high = any ? std::max(high, p.y()) : p.y();
      any = true;
    }
  }
  // Without a point the limits are still the initial zeros and describe nothing, so no range is
  // set.
  if (!any)
    return;
  // One day or one unit at least, so that a single reading shows.
  const double day = 24 * 60 * 60 * 1000.0;
  dates->setRange(QDateTime::fromMSecsSinceEpoch(qint64(left)),
                  QDateTime::fromMSecsSinceEpoch(qint64(right > left ? right : left + day)));
  // Readings that are all 12 give 12 to 13 here, before the rounding below.
  amounts->setRange(low, high > low ? high : low + 1);
  // Works on the range just set and may widen it to round tick values, so it has to come after
  // setRange.
  amounts->applyNiceNumbers();
}

// Counts points, not rows: three readings of which one has no value count as 2.
QVector<int> TAssetReadingsPage::GraphPointCounts() const {
  QVector<int> counts;
  for (QAbstractSeries *series : ReadingsChart->chart()->series())
    if (auto *line = qobject_cast<QLineSeries *>(series))
      counts << line->count();
  return counts;
}
