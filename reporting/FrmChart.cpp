/*
 * Draws the procedures picked in a list as one Qt chart. A change of date, period, filter, type or
 * selection ends in Redraw(), which empties the chart, collects the procedure names, has
 * readSeries() run each one with the current filters, and builds axes and series from the results.
 * m_selectionOrder remembers the order in which rows were selected, which the view's selection
 * does not give. The two free functions work out the value axis, and fitCategoryLabels() turns the
 * category labels whenever the plot area or the categories change. Lookups that failed to open
 * stay nullptr, and the code that uses them tests for that.
 */
#include "FrmChart.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DMReport.h"
#include "DataSetModel.h"
#include "DateEdit.h"
#include "FlowLayout.h"
#include "FormActions.h"
#include "LookupComboBox.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QItemSelectionModel>
#include <QFontMetrics>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cmath>

// An end that is 0 stays 0. The minimum is moved first, and the maximum's margin is worked out
// from the minimum already moved: 10 and 50 give 10 - 6 = 4, then 50 + 5.4 = 55.4.
QPair<double, double> ChartAxisBounds(double minimum, double maximum) {
  if (minimum != 0)
    minimum -= (std::abs(minimum) + std::abs(maximum)) * 0.1;
  if (maximum != 0)
    maximum += (std::abs(minimum) + std::abs(maximum)) * 0.1;
  return {minimum, maximum};
}

// For 10 and 50 the bounds are 4 and 55.4; low becomes 0 because no count is negative, and high
// becomes 56. A rough step of 7 is raised to 10, and the top to 60, giving ticks 0, 10 and so on
// up to 60.
TCountAxis ChartCountAxis(double minimum, double maximum) {
  auto [low, high] = ChartAxisBounds(minimum, maximum);
  if (minimum >= 0)
    low = 0;
  low = std::floor(low);
  // At least one unit of height, so that counts of 0 alone, or no counts at all, still give an
  // axis from 0 to 1 instead of an empty range.
  high = std::max(std::ceil(high), low + 1);
  // About eight ticks at most, each a whole 1, 2 or 5 times a power of ten.
  const double rough = (high - low) / 8;
  // The floor of 1.0 keeps the magnitude at 1 or more, so a short axis does not get fractional
  // steps.
  const double magnitude = std::pow(10.0, std::floor(std::log10(std::max(rough, 1.0))));
  double step = magnitude;
  // Takes the smallest factor that reaches the rough step. The magnitude is more than a tenth of
  // it, so 10 catches what 5 does not: for 7 the magnitude is 1 and the step 10.
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * magnitude >= rough) {
      step = factor * magnitude;
      break;
    }
  step = std::max(step, 1.0);
  // Lifts the top to a whole number of steps above low, so that the last tick lies on the end of
  // the axis. From -4 to 9 with step 2, the top becomes 10.
  high = low + std::ceil((high - low) / step) * step;
  return {low, high, step};
}

namespace {

// The procedure object is a child of the box and goes with it. The box starts with a null key,
// which means no filter. An exception from Open() leaves the caller's pointer unassigned.
TLookupComboBox *lookup(QWidget *parent, const char *name, const char *proc, const QString &key,
                        const QString &shown) {
  auto *box = new TLookupComboBox(parent);
  box->setObjectName(QLatin1String(name));
  auto *list = NewStoredProc(box, (QByteArray(proc) + "SP").constData(), proc, MainDM->ADOConnection);
  list->Open();
  box->SetListSource(list, key, {shown});
  box->SetKeyValue(QVariant());
  return box;
}

// A null key becomes an empty string, the same value readSeries() passes for a box that could not
// be created.
QString keyText(const TLookupComboBox *box) {
  return box->KeyValue().isNull() ? QString() : box->KeyValue().toString();
}

} // namespace

TChartFrm::TChartFrm(QWidget *parent) : TProjectTemplateChildFrm(parent) {
  setObjectName(QStringLiteral("ChartFrm"));
  setWindowTitle(QStringLiteral("Charts"));
  resize(713, 480);

  StartDtp = new TDateEdit(this);
  StartDtp->setObjectName(QStringLiteral("StartDtp"));
  FinishDtp = new TDateEdit(this);
  FinishDtp->setObjectName(QStringLiteral("FinishDtp"));
  ViewByCmbBox = new QComboBox(this);
  ViewByCmbBox->setObjectName(QStringLiteral("ViewByCmbBox"));
  // The index goes to the procedures as Interval, from 0 for Day to 3 for Year, so the order of
  // these items is part of the call.
  ViewByCmbBox->addItems({QStringLiteral("Day"), QStringLiteral("Week"), QStringLiteral("Month"), QStringLiteral("Year")});
  TypeCmbBox = new QComboBox(this);
  TypeCmbBox->setObjectName(QStringLiteral("TypeCmbBox"));
  // Redraw() tests these by index: 0 bar, 1 horizontal bar, 2 line, 3 pie. Reordering them changes
  // what is drawn.
  TypeCmbBox->addItems({QStringLiteral("Bar"), QStringLiteral("Horiz. Bar"), QStringLiteral("Line"), QStringLiteral("Pie")});
  StackedCheck = new QCheckBox(QStringLiteral("Stacked Bars"), this);
  StackedCheck->setObjectName(QStringLiteral("StackedCheck"));
  PrintBtn = new QPushButton(QStringLiteral("Print"), this);
  PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
  // The choices wrap onto a second line on a small screen, each with its
  // caption, rather than squeeze the dates out of their boxes.
  auto *header = new TFlowLayout;
  for (auto [caption, w] : std::initializer_list<std::pair<const char *, QWidget *>>{
           {"Start Date", StartDtp}, {"End Date", FinishDtp}, {"View by", ViewByCmbBox}, {"Type", TypeCmbBox}}) {
    auto *pair = new QHBoxLayout;
    pair->addWidget(new QLabel(QLatin1String(caption), this));
    pair->addWidget(w);
    header->addLayout(pair);
  }
  header->addWidget(StackedCheck);
  header->addStretch(1);
  header->addWidget(PrintBtn);

  ChartListSP = NewStoredProc(this, "ChartListSP", "Chart_List", MainDM->ADOConnection);
  ChartListGrid = new QTableView(this);
  ChartListGrid->setObjectName(QStringLiteral("ChartListGrid"));
  ChartListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ChartListGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ChartListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ChartListGrid->verticalHeader()->hide();
  ChartListGrid->horizontalHeader()->setStretchLastSection(true);

  auto *filters = new QFormLayout;
  // An error here stops the rest of the block but not the constructor. The boxes not reached stay
  // nullptr and the list may have no model, hence the tests on both further down.
  RunGuarded(this, [&] {
    SiteLucmb = lookup(this, "SiteLucmb", "Report_Lookup_Site", QStringLiteral("SiteID"), QStringLiteral("SiteName"));
    BuildingLUcmb = lookup(this, "BuildingLUcmb", "Report_Lookup_Building", QStringLiteral("SiteBuildingID"),
                           QStringLiteral("BuildingName"));
    ClientLucmb = lookup(this, "ClientLucmb", "Report_Lookup_Client", QStringLiteral("CompanyID"),
                         QStringLiteral("CompanyName"));
    SupplierLucmb = lookup(this, "SupplierLucmb", "Report_Lookup_Supplier", QStringLiteral("CompanyID"),
                           QStringLiteral("CompanyName"));
    FunctionLucmb = lookup(this, "FunctionLucmb", "LU_Function_All", QStringLiteral("FunctionID"),
                           QStringLiteral("FunctionDesc"));
    filters->addRow(QStringLiteral("Site"), SiteLucmb);
    filters->addRow(QStringLiteral("Building"), BuildingLUcmb);
    filters->addRow(QStringLiteral("Client"), ClientLucmb);
    filters->addRow(QStringLiteral("Supplier"), SupplierLucmb);
    filters->addRow(QStringLiteral("Function"), FunctionLucmb);
    ChartListSP->Open();
    auto *model = new TDataSetModel(ChartListSP, ChartListGrid);
    model->SetColumns({{QStringLiteral("Name"), 0, QStringLiteral("Name")}});
    ChartListGrid->setModel(model);
  });
  auto *left = new QVBoxLayout;
  left->addLayout(filters);
  left->addWidget(ChartListGrid, 1);

  auto *chart = new QChart;
  chart->setBackgroundBrush(Qt::white);
  chart->legend()->setAlignment(Qt::AlignTop);
  ChartView = new QChartView(chart, this);
  ChartView->setObjectName(QStringLiteral("ChartView"));
  // A resize changes the width each label has, so the labels are fitted again.
  connect(chart, &QChart::plotAreaChanged, this, [this] { fitCategoryLabels(); });
  auto *middle = new QHBoxLayout;
  middle->addLayout(left);
  middle->addWidget(ChartView, 1);

  FooterLbl = new QLabel(this);
  FooterLbl->setObjectName(QStringLiteral("FooterLbl"));
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  auto *footer = new QHBoxLayout;
  footer->addWidget(FooterLbl, 1);
  footer->addWidget(CloseBtn);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addLayout(middle, 1);
  layout->addLayout(footer);

  StartDtp->SetDate(QDate::currentDate().addDays(-30));
  FinishDtp->SetDate(QDate::currentDate());
  const auto redraw = [this] { RunGuarded(this, [this] { Redraw(); }); };
  connect(StartDtp, &QLineEdit::editingFinished, this, redraw);
  connect(FinishDtp, &QLineEdit::editingFinished, this, redraw);
  connect(StartDtp, &TDateEdit::datePicked, this, redraw);
  connect(FinishDtp, &TDateEdit::datePicked, this, redraw);
  connect(ViewByCmbBox, &QComboBox::currentIndexChanged, this, redraw);
  connect(StackedCheck, &QCheckBox::toggled, this, redraw);
  connect(TypeCmbBox, &QComboBox::currentIndexChanged, this, [this, redraw] {
    // Stacking applies to vertical bars alone, so the box is hidden for the other types.
    StackedCheck->setVisible(TypeCmbBox->currentIndex() == 0);
    redraw();
  });
  for (TLookupComboBox *box : {SiteLucmb, BuildingLUcmb, ClientLucmb, SupplierLucmb, FunctionLucmb})
    if (box)
      connect(box, &TLookupComboBox::keyValueChosen, this, redraw);
  if (SiteLucmb && BuildingLUcmb)
    connect(SiteLucmb, &TLookupComboBox::keyValueChosen, this, [this, redraw] {
      // The buildings offered are the chosen site's.
      BuildingLUcmb->SetKeyValue(QVariant());
      // The cast holds because lookup() gives each box a stored procedure as its list source.
      auto *buildings = static_cast<TADOStoredProc *>(BuildingLUcmb->ListSource());
      RunGuarded(this, [&] { OpenWith(*buildings, {{"SiteID", SiteLucmb->KeyValue()}}); });
      // The loop above already connected a redraw to the site box, but slots run in the order they
      // were connected, so that one still saw the old building. This one draws with the building
      // cleared.
      redraw();
    });
  if (ChartListGrid->selectionModel())
    connect(ChartListGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, redraw] {
      // Rows no longer selected drop out, the others keep their places and new ones go to the end.
      // With [4, 1] remembered and rows 1 and 2 now selected, the result is [1, 2].
      QList<int> rows;
      for (const QModelIndex &index : ChartListGrid->selectionModel()->selectedRows())
        rows << index.row();
      m_selectionOrder.erase(std::remove_if(m_selectionOrder.begin(), m_selectionOrder.end(),
                                            [&](int r) { return !rows.contains(r); }),
                             m_selectionOrder.end());
      for (int r : rows)
        if (!m_selectionOrder.contains(r))
          m_selectionOrder << r;
      redraw();
    });
  connect(PrintBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { print(); }); });
  connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

  FormCreate();
  // A child window of the main window; without one (a form opened on its
  // own) it stays a window of its own.
  if (SwitchBar)
    SetModal(false);
  // Selecting the first row fires selectionChanged, which draws the chart. With no rows there is
  // no such signal, so the first draw is called directly.
  if (ChartListGrid->model() && ChartListGrid->model()->rowCount() > 0)
    ChartListGrid->selectRow(0);
  else
    redraw();
}

// A date box loses its focus while the window's children are destroyed,
// after this part of the window is gone: nothing may redraw then.
TChartFrm::~TChartFrm() {
  StartDtp->disconnect(this);
  FinishDtp->disconnect(this);
}

// Runs one chart procedure with the window's current filters. The name comes from the chart list's
// data, so it is checked before it reaches the connection.
TChartFrm::Series TChartFrm::readSeries(const QString &procName) {
  CheckDefinedProcedure(procName, QStringLiteral("chart procedure"));
  TADOStoredProc chartSP;
  chartSP.setObjectName(QString(procName).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral("SP"));
  chartSP.SetConnection(MainDM->ADOConnection);
  chartSP.SetProcedureName(procName);
  // Both dates are sent as midnight, so how much of the finish day is counted is up to the
  // procedure.
  OpenWith(chartSP, {{"StartDate", QDateTime(StartDtp->Date(), QTime(0, 0))},
                     {"FinishDate", QDateTime(FinishDtp->Date(), QTime(0, 0))},
                     {"Interval", ViewByCmbBox->currentIndex()},
                     {"SiteID", SiteLucmb ? keyText(SiteLucmb) : QString()},
                     {"SiteBuildingID", BuildingLUcmb ? keyText(BuildingLUcmb) : QString()},
                     {"ClientID", ClientLucmb ? keyText(ClientLucmb) : QString()},
                     {"IssuedToID", SupplierLucmb ? keyText(SupplierLucmb) : QString()},
                     {"FunctionID", FunctionLucmb ? keyText(FunctionLucmb) : QString()}});
  Series s;
  // Drops the first six characters of the procedure name: "Chart_Open" is titled "Open". A name of
  // six characters or fewer gives an empty title.
  s.title = procName.mid(6);
  // The lists grow together, so one index means the same period in all of them; the drawing code
  // relies on this.
  for (chartSP.First(); !chartSP.Eof(); chartSP.Next()) {
    s.positions << chartSP.FieldByName(u"DateNo").AsInteger();
    s.labels << chartSP.FieldByName(u"DateDesc").AsString();
    s.values << chartSP.FieldByName(u"JobCount").AsFloat();
  }
  return s;
}

void TChartFrm::Redraw() {
  FooterLbl->setText(QStringLiteral("Powered by Tavimor. Printed on ") +
                     QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
  QChart *chart = ChartView->chart();
  // The old drawing goes before anything is read, so an empty list or a failing procedure leaves a
  // blank chart and not one that no longer matches the filters.
  chart->removeAllSeries();
  for (QAbstractAxis *axis : chart->axes())
    chart->removeAxis(axis);
  chart->legend()->hide();
  if (!ChartListSP->Active() || ChartListSP->IsEmpty())
    return;
  // The current chart first, then the other selected ones in selection order.
  QStringList procs;
  const QModelIndex current = ChartListGrid->currentIndex();
  const int procField = ChartListSP->FieldByName(u"ProcName").Index();
  // The current row counts even when it is not selected. With row 2 current and [0, 2, 5]
  // remembered, the order is 2, 0, 5, and the repeated procedure is skipped below.
  if (current.isValid())
    procs << ChartListSP->ValueAt(current.row(), procField).toString();
  for (int row : m_selectionOrder) {
    const QString proc = ChartListSP->ValueAt(row, procField).toString();
    if (!procs.contains(proc))
      procs << proc;
  }
  if (procs.size() > 1)
    chart->legend()->show();

  // All procedures are read before drawing starts, because the value axis has to cover the values
  // of every series.
  QList<Series> all;
  for (const QString &proc : procs)
    all << readSeries(proc);
  double minimum = 0, maximum = 0;
  // The flag lets the first value set both ends; starting from 0 would hide a minimum above it.
  // With no values both stay 0.
  bool first = true;
  for (const Series &s : all)
    for (double v : s.values) {
      minimum = first ? v : std::min(minimum, v);
      maximum = first ? v : std::max(maximum, v);
      first = false;
    }
  const int type = TypeCmbBox->currentIndex();
  // The labels come from the first series alone, and the others are placed by index and not by
  // label. The procedures therefore have to return the same periods for the same dates and
  // interval.
  const QStringList categories = all.isEmpty() ? QStringList() : all.constFirst().labels;

  if (type == 3) {
    for (const Series &s : all) {
      auto *pie = new QPieSeries;
      pie->setName(s.title);
      // Qt measures pie angles clockwise from twelve o'clock, so 90 to 450 is a full turn starting
      // at three. Adding the slices last to first makes the periods run anticlockwise from there.
      for (qsizetype i = s.values.size(); i-- > 0;)
        pie->append(QStringLiteral("%1 (%2)").arg(s.labels.at(i)).arg(s.values.at(i)), s.values.at(i));
      pie->setLabelsVisible(true);
      pie->setPieStartAngle(90);
      pie->setPieEndAngle(450);
      chart->addSeries(pie);
    }
    // Each slice has its own legend entry, so the legend is shown even for a single chart. A pie
    // needs no axes, hence the return before they are made.
    chart->legend()->show();
    return;
  }
  // Counts: whole numbers on the axis, bars standing on 0.
  const TCountAxis counts = ChartCountAxis(minimum, maximum);
  auto *valueAxis = new QValueAxis;
  valueAxis->setRange(counts.low, counts.high);
  // Dynamic ticks follow the anchor and interval set below, so they fall on the whole steps
  // ChartCountAxis() chose; a fixed tick count would divide the range evenly instead.
  valueAxis->setTickType(QValueAxis::TicksDynamic);
  valueAxis->setTickAnchor(counts.low);
  valueAxis->setTickInterval(counts.step);
  valueAxis->setLabelFormat(QStringLiteral("%d"));
  valueAxis->setMinorTickCount(0);
  auto *categoryAxis = new QBarCategoryAxis;
  categoryAxis->append(categories);
  const bool horizontal = type == 1;
  // Horizontal bars swap the two axes: categories on the left, counts along the bottom.
  chart->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
  chart->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
  if (type == 2) {
    for (const Series &s : all) {
      auto *line = new QLineSeries;
      line->setName(s.title);
      for (qsizetype i = 0; i < s.values.size(); ++i)
        line->append(double(i), s.values.at(i));
      // The series has to be in the chart before an axis can be attached to it; the same order is
      // kept for the bars below.
      chart->addSeries(line);
      line->attachAxis(valueAxis);
      // Lines sit on the category positions 0..n-1.
      auto *positions = new QValueAxis;
      // Five values span 0 to 4. A single value would give the empty range 0 to 0, so the end is
      // at least 1.
      positions->setRange(0, std::max<qsizetype>(s.values.size() - 1, 1));
      positions->setVisible(false);
      chart->addAxis(positions, Qt::AlignBottom);
      line->attachAxis(positions);
    }
    fitCategoryLabels();
    return;
  }
  // The horizontal type is tested first, so a Stacked Bars box left ticked has no effect on it.
  QAbstractBarSeries *bars = horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                             : StackedCheck->isChecked() ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries)
                                                         : static_cast<QAbstractBarSeries *>(new QBarSeries);
  // Each procedure becomes one bar set, and its n-th value stands in the n-th category.
  for (const Series &s : all) {
    auto *set = new QBarSet(s.title);
    for (double v : s.values)
      *set << v;
    bars->append(set);
  }
  chart->addSeries(bars);
  bars->attachAxis(categoryAxis);
  bars->attachAxis(valueAxis);
  // The new labels may need another angle while the plot area stays the same size, in which case
  // plotAreaChanged would not fire.
  fitCategoryLabels();
}

// Handles category axes along the bottom or top; those of horizontal bars stand at the side and
// keep their labels level. An axis without categories is skipped, which also avoids dividing by 0.
void TChartFrm::fitCategoryLabels() {
  QChart *chart = ChartView->chart();
  for (QAbstractAxis *axis : chart->axes(Qt::Horizontal)) {
    auto *categories = qobject_cast<QBarCategoryAxis *>(axis);
    if (!categories || categories->count() == 0)
      continue;
    const QFontMetrics metrics(categories->labelsFont());
    int widest = 0;
    for (const QString &label : categories->categories())
      widest = std::max(widest, metrics.horizontalAdvance(label));
    // Each label has its category's width, less a little space on each side.
    const qreal room = chart->plotArea().width() / categories->count();
    // One angle serves the whole axis, set by its widest label. For example, 600 pixels for 12
    // categories leave 50 each; a label of 46 with 6 for the two spaces needs 52, so all are
    // turned upright.
    const int angle = widest + metrics.horizontalAdvance(QStringLiteral("  ")) > room ? -90 : 0;
    // Turning the labels can change the plot area, which calls this method again. Setting the
    // angle only when it differs lets that second call come to rest.
    if (categories->labelsAngle() != angle)
      categories->setLabelsAngle(angle);
    // Upright labels are cut to "…" by the chart even where the room under
    // it holds them whole.
    categories->setTruncateLabels(angle == 0);
  }
}

void TChartFrm::print() {
  QPrinter printer;
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintDialog dialog(&printer, this);
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  if (dialog.exec() != QDialog::Accepted)
    return;
  QPainter painter(&printer);
  // Draws what the view shows now, scaled to the page, without running the procedures again. The
  // painter is declared after the printer, so it is destroyed first and finishes the job while the
  // printer still exists.
  ChartView->render(&painter);
}
