#include "ReportingFixture.h"

#include "FrmChart.h"
#include "DataSet.h"
#include "DateEdit.h"
#include "LookupComboBox.h"
#include "TemplateFrmMain.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>
#include <QLabel>
#include <QItemSelectionModel>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QTableView>
#include <QTest>

namespace {

struct AxisCase {
  const char *label;
  double minimum, maximum;
  double low, high;
};

class ChartAxisTest : public ::testing::TestWithParam<AxisCase> {};

TEST_P(ChartAxisTest, AddsATenthOfTheSpreadBeyondNonZeroBounds) {
  const AxisCase &c = GetParam();
  const auto [low, high] = ChartAxisBounds(c.minimum, c.maximum);
  EXPECT_DOUBLE_EQ(low, c.low);
  EXPECT_DOUBLE_EQ(high, c.high);
}

INSTANTIATE_TEST_SUITE_P(Bounds, ChartAxisTest,
                         ::testing::Values(AxisCase{"AllZero", 0, 0, 0, 0}, AxisCase{"TenToFifty", 10, 50, 4, 55.4},
                                           AxisCase{"ZeroMinimum", 0, 20, 0, 22},
                                           AxisCase{"Negative", -10, 10, -12, 12.2}),
                         [](const auto &info) { return std::string(info.param.label); });

// Counts are whole: the axis starts at 0 for counts that are never
// negative, ends on a whole tick and steps in whole numbers.
struct CountAxisCase {
  const char *label;
  double minimum, maximum;
  double low, high, step;
};

class ChartCountAxisTest : public ::testing::TestWithParam<CountAxisCase> {};

TEST_P(ChartCountAxisTest, HasWholeBoundsAndTicks) {
  const CountAxisCase &c = GetParam();
  const TCountAxis axis = ChartCountAxis(c.minimum, c.maximum);
  EXPECT_DOUBLE_EQ(axis.low, c.low);
  EXPECT_DOUBLE_EQ(axis.high, c.high);
  EXPECT_DOUBLE_EQ(axis.step, c.step);
}

INSTANTIATE_TEST_SUITE_P(Counts, ChartCountAxisTest,
                         ::testing::Values(CountAxisCase{"AllZero", 0, 0, 0, 1, 1},
                                           CountAxisCase{"FewCounts", 1, 3, 0, 4, 1},
                                           CountAxisCase{"MonthOfCounts", 6, 9, 0, 12, 2},
                                           CountAxisCase{"TenToFifty", 10, 50, 0, 60, 10},
                                           CountAxisCase{"Negative", -10, 10, -12, 13, 5}),
                         [](const auto &info) { return std::string(info.param.label); });

using ChartFrmTest = ReportingWindowTest;

TEST_F(ChartFrmTest, DrawsTheCurrentChartAndEachOtherSelectedOneOnce) {
  auto *form = Keep(new TChartFrm);
  EXPECT_EQ(form->ChartView->chart()->series().size(), 1);
  EXPECT_TRUE(form->FooterLbl->text().startsWith(QLatin1String("Powered by Tavimor. Printed on ")));
  form->ChartListGrid->selectRow(1);
  form->ChartListGrid->selectionModel()->select(form->ChartListGrid->model()->index(0, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // Bars of two charts are two sets of one series.
  ASSERT_EQ(form->ChartView->chart()->series().size(), 1);
  form->TypeCmbBox->setCurrentIndex(2);
  EXPECT_EQ(form->ChartView->chart()->series().size(), 2);
  form->TypeCmbBox->setCurrentIndex(3);
  EXPECT_EQ(form->ChartView->chart()->series().size(), 2);
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  form->close();
}

// The choices above the chart, in a window as narrow as one beside the
// task pane on a small screen and as wide as a large one: every box and
// caption at least as wide as it can be drawn, the dates whole, one line
// holding them all where there is room.
struct ChoicesCase {
  const char *label;
  QSize window;
  bool oneLine;
};

class ChartChoicesTest : public ChartFrmTest, public ::testing::WithParamInterface<ChoicesCase> {};

TEST_P(ChartChoicesTest, TheChoicesKeepTheirWidth) {
  const ChoicesCase &c = GetParam();
  auto *form = Keep(new TChartFrm);
  const auto settle = [] {
    for (int round = 0; round < 5; ++round) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents();
    }
  };
  // Shown first: a child window opens at the size its user left it.
  form->show();
  settle();
  form->resize(c.window);
  settle();
  for (TDateEdit *date : {form->StartDtp, form->FinishDtp})
    EXPECT_GT(date->width(), date->fontMetrics().horizontalAdvance(date->text()) + 24)
        << date->objectName().toStdString() << " " << date->width();
  for (QWidget *w : std::initializer_list<QWidget *>{form->ViewByCmbBox, form->TypeCmbBox, form->StackedCheck,
                                                      form->PrintBtn})
    EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
  const int line = form->StartDtp->geometry().center().y();
  EXPECT_EQ(std::abs(form->TypeCmbBox->geometry().center().y() - line) < 5, c.oneLine);
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  form->close();
}

INSTANTIATE_TEST_SUITE_P(Windows, ChartChoicesTest,
                         ::testing::Values(ChoicesCase{"BesideTheTaskPane", QSize(600, 500), false},
                                           ChoicesCase{"Large", QSize(1280, 760), true}),
                         [](const auto &info) { return std::string(info.param.label); });

struct LabelFitCase {
  const char *label;
  int viewBy; // Day, Week, Month, Year
  int days;   // from the start date to today
  int type;   // Bar, Horiz. Bar, Line
  int angle;  // of the period labels under the chart
};

class ChartLabelFitTest : public ChartFrmTest, public ::testing::WithParamInterface<LabelFitCase> {};

// Period labels that would be cut to "…" side by side stand upright; the
// few periods of a longer view keep theirs flat.
TEST_P(ChartLabelFitTest, PeriodLabelsAreReadableAtFullWidth) {
  const LabelFitCase &c = GetParam();
  auto *form = Keep(new TChartFrm);
  form->resize(1280, 760);
  form->show();
  form->StartDtp->SetDate(QDate::currentDate().addDays(-c.days));
  form->ViewByCmbBox->setCurrentIndex(c.viewBy);
  form->TypeCmbBox->setCurrentIndex(c.type);
  form->Redraw();
  // The chart lays itself out in the events after the window's (the cap
  // only keeps a fault from holding the test).
  ASSERT_TRUE(QTest::qWaitFor([form] { return form->ChartView->chart()->plotArea().width() > 700; }, 60000))
      << "the chart is " << form->ChartView->chart()->plotArea().width() << " px wide";
  const auto axes = form->ChartView->chart()->axes(Qt::Horizontal);
  const QBarCategoryAxis *periods = nullptr;
  for (QAbstractAxis *axis : axes)
    if (auto *categories = qobject_cast<QBarCategoryAxis *>(axis))
      periods = categories;
  ASSERT_NE(periods, nullptr);
  EXPECT_EQ(periods->labelsAngle(), c.angle) << periods->count() << " periods on "
                                             << form->ChartView->chart()->plotArea().width() << " px";
  EXPECT_EQ(periods->truncateLabels(), c.angle == 0) << "upright labels are whole";
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  form->close();
}

INSTANTIATE_TEST_SUITE_P(Views, ChartLabelFitTest,
                         ::testing::Values(LabelFitCase{"MonthOfDays", 0, 30, 0, -90},
                                           LabelFitCase{"MonthOfDaysAsALine", 0, 30, 2, -90},
                                           LabelFitCase{"WeekOfDays", 0, 6, 0, 0},
                                           LabelFitCase{"MonthsOfAYear", 2, 365, 0, 0}),
                         [](const auto &info) { return std::string(info.param.label); });

// The Function filter counts only the jobs of the chosen function; the value
// axis shows whole counts from 0.
TEST_F(ChartFrmTest, FunctionFilterNarrowsTheCountsAndTheAxisIsWhole) {
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_Function" ("FunctionID", "FunctionDesc") VALUES (81, 'Electrical'), (82, 'Plumbing')
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_JobStatus" ("JobStatusID", "JobStatusDescription", "InProgress") VALUES (81, 'Open', true);
INSERT INTO "Job" ("JobID", "JobStatusID", "ReceivedDate", "FunctionID")
SELECT 8100 + g, 81, date_trunc('day', localtimestamp) + interval '1 hour', CASE WHEN g <= 3 THEN 81 ELSE 82 END
FROM generate_series(1, 7) g;
)SQL"));
  auto *form = Keep(new TChartFrm);
  ASSERT_NE(form->FunctionLucmb, nullptr);
  const auto counted = [form] {
    double total = 0;
    for (QAbstractSeries *series : form->ChartView->chart()->series())
      if (auto *bars = qobject_cast<QAbstractBarSeries *>(series))
        for (QBarSet *set : bars->barSets())
          total += set->sum();
    return total;
  };
  // The first chart counts the jobs received.
  ASSERT_EQ(counted(), 7);
  form->FunctionLucmb->SetKeyValue(81);
  form->Redraw();
  EXPECT_EQ(counted(), 3);
  const auto axes = form->ChartView->chart()->axes(Qt::Vertical);
  ASSERT_EQ(axes.size(), 1);
  const auto *axis = qobject_cast<QValueAxis *>(axes.constFirst());
  ASSERT_NE(axis, nullptr);
  EXPECT_EQ(axis->min(), 0);
  EXPECT_EQ(axis->max(), 4);
  EXPECT_EQ(axis->labelFormat(), QStringLiteral("%d"));
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  form->close();
}

} // namespace
