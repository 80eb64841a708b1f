// The period grid: dates fall in the right month or week across a year's end
// and a leap day, and the grid paints what its caller gives each cell, asks
// a cell's hint once and shows it under the mouse.

#include "PeriodGrid.h"
#include "Utf8.h"

#include <QHelpEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// --- periods --------------------------------------------------------------------------------

struct PeriodCase {
  const char *label;
  TPeriodKind kind;
  // The range the periods have to cover. Its ends need not fall on a period's edge: 15 Nov 2023 to
  // 3 Feb 2024 gives four whole months, November to February.
  QDate first, last;
  int count;
  // The date looked up; period is the number expected for it, counted from 0.
  QDate date;
  int period; // -1: outside
  // Both days belong to the period. They stay unset where the date is outside, as there is no
  // period to ask about.
  QDate start, end;
  const char *caption;
};

// In the month cases from November 2023, November is 0, December 1, January 2 and February 3.
// Weeks run from Monday to Sunday: 28 Dec 2023 is a Thursday, so week 0 starts on 25 Dec, week 1
// on 1 Jan and week 2 on 8 Jan, which makes three weeks up to 10 Jan. From 20 Feb 2024, a Tuesday,
// week 0 starts on 19 Feb, so 18 Feb is already outside.
const PeriodCase kPeriods[] = {
    {"AMonthAfterTheYearsEnd", TPeriodKind::Months, {2023, 11, 15}, {2024, 2, 3}, 4, {2024, 1, 31}, 2,
     {2024, 1, 1}, {2024, 1, 31}, "Jan 2024"},
    {"TheLastDayOfTheYear", TPeriodKind::Months, {2023, 11, 15}, {2024, 2, 3}, 4, {2023, 12, 31}, 1,
     {2023, 12, 1}, {2023, 12, 31}, "Dec 2023"},
    {"TheLeapDayEndsFebruary", TPeriodKind::Months, {2023, 11, 15}, {2024, 2, 3}, 4, {2024, 2, 29}, 3,
     {2024, 2, 1}, {2024, 2, 29}, "Feb 2024"},
    {"ACommonFebruaryEndsOnThe28th", TPeriodKind::Months, {2023, 1, 1}, {2023, 3, 1}, 3, {2023, 2, 28}, 1,
     {2023, 2, 1}, {2023, 2, 28}, "Feb 2023"},
    {"TheFirstMonthStartsOnItsFirstDay", TPeriodKind::Months, {2023, 11, 15}, {2024, 2, 3}, 4, {2023, 11, 1}, 0,
     {2023, 11, 1}, {2023, 11, 30}, "Nov 2023"},
    {"AfterTheLastMonth", TPeriodKind::Months, {2023, 11, 15}, {2024, 2, 3}, 4, {2024, 3, 1}, -1, {}, {}, ""},
    {"BeforeTheFirstMonth", TPeriodKind::Months, {2023, 11, 15}, {2024, 2, 3}, 4, {2023, 10, 31}, -1, {}, {}, ""},
    {"AWeekStartsOnTheMondayBefore", TPeriodKind::Weeks, {2023, 12, 28}, {2024, 1, 10}, 3, {2023, 12, 25}, 0,
     {2023, 12, 25}, {2023, 12, 31}, "25 Dec 2023"},
    {"NewYearsDayStartsTheNextWeek", TPeriodKind::Weeks, {2023, 12, 28}, {2024, 1, 10}, 3, {2024, 1, 1}, 1,
     {2024, 1, 1}, {2024, 1, 7}, "1 Jan 2024"},
    {"TheLastWeekHoldsTheLastDate", TPeriodKind::Weeks, {2023, 12, 28}, {2024, 1, 10}, 3, {2024, 1, 14}, 2,
     {2024, 1, 8}, {2024, 1, 14}, "8 Jan 2024"},
    {"TheLeapDaysWeek", TPeriodKind::Weeks, {2024, 2, 20}, {2024, 3, 5}, 3, {2024, 2, 29}, 1,
     {2024, 2, 26}, {2024, 3, 3}, "26 Feb 2024"},
    {"TheMondayAfterTheLeapDay", TPeriodKind::Weeks, {2024, 2, 20}, {2024, 3, 5}, 3, {2024, 3, 4}, 2,
     {2024, 3, 4}, {2024, 3, 10}, "4 Mar 2024"},
    {"BeforeTheFirstWeek", TPeriodKind::Weeks, {2024, 2, 20}, {2024, 3, 5}, 3, {2024, 2, 18}, -1, {}, {}, ""},
    {"AReversedRangeHasNoPeriods", TPeriodKind::Months, {2024, 2, 1}, {2024, 1, 31}, 0, {2024, 1, 31}, -1, {}, {},
     ""},
};

class PeriodsTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodsTest, PutADateInItsPeriod) {
  const PeriodCase &c = GetParam();
  const TPeriods periods(c.kind, c.first, c.last);
  EXPECT_EQ(periods.Count(), c.count);
  // Has to hold before going on, because the number is used below to ask for the period's start,
  // end and caption.
  ASSERT_EQ(periods.PeriodOf(c.date), c.period);
  // Outside the range there is no start, end or caption to compare.
  if (c.period < 0)
    return;
  EXPECT_EQ(periods.Start(c.period), c.start);
  EXPECT_EQ(periods.End(c.period), c.end);
  EXPECT_EQ(periods.Caption(c.period), QString::fromUtf8(c.caption));
  // Every day of the period is in it, the days around it are not.
  for (QDate day = c.start; day <= c.end; day = day.addDays(1))
    EXPECT_EQ(periods.PeriodOf(day), c.period) << day.toString(Qt::ISODate).toStdString();
  // For period 0 the day before lies outside the range, and for the last period the day after
  // does; the -1 expected there differs from the period as well as a neighbour's number would.
  EXPECT_NE(periods.PeriodOf(c.start.addDays(-1)), c.period);
  EXPECT_NE(periods.PeriodOf(c.end.addDays(1)), c.period);
}

INSTANTIATE_TEST_SUITE_P(Dates, PeriodsTest, ::testing::ValuesIn(kPeriods),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the grid -------------------------------------------------------------------------------

// Two rows of a plan over three months and a totals row; the lead columns
// are a number and a name, a summary after the months.
class PeriodGridTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The window is the grid's parent and deletes it, so the fixture has no delete of its own.
    grid = new TPeriodGrid(&window);
    window.resize(800, 300);
    grid->resize(800, 300);
    // Counts its calls, so that a test can tell a hint asked again from one the grid remembered.
    // The row and column in the text show which cell was asked for.
    grid->SetHintSource([this](int row, int col) {
      ++asked;
      return S("asked %1/%2").arg(row).arg(col);
    });
    grid->Show(Plan());
  }
  // Gives a new plan at each call, so a test can show the same content again. The columns come out
  // as 0 and 1 for the lead, 2 to 4 for December to February and 5 for the total.
  static TPeriodPlan Plan() {
    TPeriodPlan plan{.LeadCaptions = {S("No"), S("Name")},
                     .Periods = TPeriods(TPeriodKind::Months, QDate(2023, 12, 1), QDate(2024, 2, 29)),
                     .TailCaptions = {S("Total")}};
    // The middle cell is left empty, and the last one brings a hint, so the hint source need not
    // be asked for it.
    plan.Rows.push_back({.Key = 11,
                         .Lead = {S("A-1"), S("Pump")},
                         .Cells = {{.Text = S("due"), .Colour = QColor(255, 0, 0), .Data = 501},
                                   {},
                                   {.Text = S("done"), .Colour = QColor(0, 0, 96), .Hint = S("its own hint")}},
                         .Tail = {S("2")}});
    // Gives one cell for three periods; the other two have to come out blank.
    plan.Rows.push_back({.Key = 12, .Lead = {S("A-2"), S("Fan")}, .Cells = {{.Text = S("due")}}, .Tail = {S("1")}});
    // The totals row has no key, which is how a caller can tell it from a row of the plan, and its
    // cells have no colour.
    plan.Rows.push_back({.Lead = {S("Total"), {}}, .Cells = {{.Text = S("2")}, {.Text = S("0")}, {.Text = S("1")}}});
    return plan;
  }
  // Reads the model behind the scrolling view. A column hidden in a view is still in its model, so
  // the lead columns can be read here too, under the same numbers as in the grid.
  QVariant Painted(int row, int col, int role) const { return grid->ScrollView()->model()->index(row, col).data(role); }

  QWidget window;
  TPeriodGrid *grid = nullptr;
  int asked = 0;
};

TEST_F(PeriodGridTest, LaysTheRowsOutAcrossTheirPeriods) {
  ASSERT_EQ(grid->RowCount(), 3);
  // Two lead columns, three periods and one summary. The cells below are read by these numbers, so
  // the test stops if they differ.
  ASSERT_EQ(grid->ColCount(), 2 + 3 + 1);
  // Period and column numbers differ by the two lead columns: period 0 is column 2, and column 4
  // is period 2. Lead and summary columns answer -1.
  EXPECT_EQ(grid->PeriodColumn(0), 2);
  EXPECT_EQ(grid->PeriodAt(1), -1);
  EXPECT_EQ(grid->PeriodAt(4), 2);
  EXPECT_EQ(grid->PeriodAt(5), -1);
  QStringList captions;
  for (int col = 0; col < grid->ColCount(); ++col)
    captions << grid->ScrollView()->model()->headerData(col, Qt::Horizontal).toString();
  EXPECT_EQ(captions.join(u'|'), S("No|Name|Dec 2023|Jan 2024|Feb 2024|Total"));
  // The second row's key, 12, and not its position; the totals row below has none.
  EXPECT_EQ(grid->RowKey(1).toInt(), 12);
  EXPECT_TRUE(grid->RowKey(2).isNull());
  EXPECT_EQ(grid->Cell(0, 1), S("Pump"));
  EXPECT_EQ(grid->Cell(0, 2), S("due"));
  EXPECT_EQ(grid->CellData(0, 2).toInt(), 501);
  EXPECT_EQ(grid->Cell(1, 4), QString()) << "a row's missing cells are blank";
  EXPECT_EQ(grid->Cell(0, 5), S("2"));
  // The lead columns stay in view beside the periods that scroll.
  for (int col = 0; col < grid->ColCount(); ++col) {
    // The two views share one set of columns and each hides what the other shows: 0 and 1 are seen
    // in the frozen view, 2 to 5 in the scrolling one. A column therefore counts as shown although
    // one view hides it.
    EXPECT_EQ(grid->FrozenView()->isColumnHidden(col), col >= 2) << col;
    EXPECT_EQ(grid->ScrollView()->isColumnHidden(col), col < 2) << col;
    EXPECT_TRUE(grid->ColumnShown(col)) << col;
  }
}

struct CellColourCase {
  const char *label;
  int row, col;
  QColor background; // invalid: not painted
  QColor text;       // invalid: the grid's
};

// Two kinds of "no colour" are kept apart. A period cell without a colour is painted in the blank
// colour, white unless set, while lead and summary columns get no background at all. The text
// turns white on the dark blue and stays the grid's own on the red.
const CellColourCase kCellColours[] = {
    {"ACellInItsColour", 0, 2, QColor(255, 0, 0), QColor()},
    {"ADarkCellCarriesWhiteText", 0, 4, QColor(0, 0, 96), QColor(Qt::white)},
    {"AnEmptyCellIsBlank", 0, 3, QColor(Qt::white), QColor()},
    {"ACellWithoutAColourIsBlank", 1, 2, QColor(Qt::white), QColor()},
    {"ATotalsRowsPeriodsAreBlank", 2, 3, QColor(Qt::white), QColor()},
    {"LeadColumnsAreNotPainted", 0, 1, QColor(), QColor()},
    {"SummaryColumnsAreNotPainted", 0, 5, QColor(), QColor()},
};

class PeriodGridColours : public PeriodGridTest, public ::testing::WithParamInterface<CellColourCase> {};

TEST_P(PeriodGridColours, PaintTheCallersColours) {
  const CellColourCase &c = GetParam();
  EXPECT_EQ(grid->CellColour(c.row, c.col), c.background);
  // Where the model gives nothing for a role, the empty variant turns into an invalid colour, so
  // the same comparison serves the cells that are not painted.
  EXPECT_EQ(Painted(c.row, c.col, Qt::BackgroundRole).value<QColor>(), c.background);
  EXPECT_EQ(Painted(c.row, c.col, Qt::ForegroundRole).value<QColor>(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cells, PeriodGridColours, ::testing::ValuesIn(kCellColours),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(PeriodGridTest, TheBlankColourIsTheCallers) {
  grid->SetBlankColour(QColor(250, 250, 200));
  // This cell has the text "due" but no colour of its own, so it follows the blank colour; the red
  // cell below does not.
  EXPECT_EQ(grid->CellColour(1, 2), QColor(250, 250, 200));
  EXPECT_EQ(grid->CellColour(0, 2), QColor(255, 0, 0));
}

TEST_F(PeriodGridTest, AHintIsAskedOnceAndForgottenWhenThePlanIsShownAgain) {
  // The first call asks the source and the second gets the remembered text, so the count stays at
  // 1. The cell with its own hint and the lead and summary columns do not ask either. Showing the
  // plan again drops what was remembered, and the next call brings the count to 2.
  EXPECT_EQ(grid->Hint(1, 2), S("asked 1/2"));
  EXPECT_EQ(grid->Hint(1, 2), S("asked 1/2"));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(grid->Hint(0, 4), S("its own hint"));
  EXPECT_EQ(grid->Hint(0, 1), QString()) << "a lead column has no hint";
  EXPECT_EQ(grid->Hint(0, 5), QString()) << "a summary has no hint";
  EXPECT_EQ(asked, 1);
  grid->Show(Plan());
  EXPECT_EQ(grid->Hint(1, 2), S("asked 1/2"));
  EXPECT_EQ(asked, 2);
}

TEST_F(PeriodGridTest, TheMouseRestingOnACellShowsItsHint) {
  window.show();
  // The cell's rectangle and the mapping to the screen are taken from the window once it is up.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTableView *view = grid->ScrollView();
  const QRect cell = view->visualRect(view->model()->index(1, 2));
  ASSERT_TRUE(cell.isValid());
  // Stands for the mouse at rest, without waiting for the tooltip delay. It goes to the viewport,
  // where a table view gets its mouse events, with the point both in the viewport and on the
  // screen.
  QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
  QCoreApplication::sendEvent(view->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), S("asked 1/2"));
  // The tooltip belongs to the whole application and would otherwise stay up into the next test.
  QToolTip::hideText();
}

TEST_F(PeriodGridTest, ADoubleClickAndTheMenuTellTheCell) {
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy clicked(grid, &TPeriodGrid::CellDoubleClicked);
  QSignalSpy menu(grid, &TPeriodGrid::MenuWanted);
  QTableView *view = grid->ScrollView();
  const QRect cell = view->visualRect(view->model()->index(1, 3));
  ASSERT_TRUE(cell.isValid());
  // A single click comes first and must not be told as a double one: the count below is 1 for both
  // together.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(clicked.count(), 1);
  // The signal carries the row first, then the column in the grid's own numbering, where 3 is
  // January.
  EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
  EXPECT_EQ(clicked.at(0).at(1).toInt(), 3);
  // The right button makes the cell current before the menu is wanted; on
  // a lead column only its row.
  grid->SetCurrent(0, 4);
  // The view's signal is emitted by hand with a point inside the totals row's first cell. The
  // current cell was row 0, column 4: the row moves to 2 and the column stays at 4.
  Q_EMIT grid->FrozenView()->customContextMenuRequested(
      grid->FrozenView()->visualRect(grid->FrozenView()->model()->index(2, 0)).center());
  EXPECT_EQ(menu.count(), 1);
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->Col(), 4);
}

} // namespace
