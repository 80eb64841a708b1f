#include "ReportingFixture.h"

#include "FrmChart.h"
#include "TemplateFrmMain.h"

#include <QChart>
#include <QLabel>
#include <QItemSelectionModel>
#include <QChartView>
#include <QComboBox>
#include <QTableView>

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

} // namespace
