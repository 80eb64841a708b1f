// The schedule's plan in a plain window on a real connection: the grid the
// server's rows make (colours on every period, the first included), the
// period the user chooses, the cell hints, the job form on a double click,
// the month menus and what a rebuild keeps.

#include "RecordFormFixture.h"

#include "Connection.h"
#include "FormRegistry.h"
#include "PeriodGrid.h"
#include "SchedulePlanPage.h"
#include "Utf8.h"

#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Schedule 901 started in January 2023. Its three fire extinguishers get a
// monthly inspection and an annual service in their yearly month (March,
// June, none: the start month). The March 2023 job (status colour pure
// red) holds the first two, the May 2023 job the first alone.
const char *const kPlanSeed = R"SQL(
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES
  (901, 'Monthly', 30), (902, 'Yearly', 365);
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") VALUES (901, 'Extinguisher');
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID", "Description") VALUES
  (901, 901, 901, 'Inspection'), (902, 901, 902, 'Annual service');
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "AssetTypeID") VALUES
  (9001, 'EXT-1', 'Foyer extinguisher', 901), (9002, 'EXT-2', 'Kitchen extinguisher', 901),
  (9003, 'EXT-3', 'Plant extinguisher', 901);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "ScheduleStartDate") VALUES
  (901, 'Extinguishers', '2023-01-01'), (902, 'Empty', '2023-01-01');
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "OrderIndex", "YearlyScheduleDay",
                             "YearlyScheduleMonth") VALUES
  (9011, 901, 9001, 1, 1, 3), (9012, 901, 9002, 2, 1, 6), (9013, 901, 9003, 3, NULL, NULL);
INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID",
                                          "FrequencyID") VALUES
  (901, 901, 901, 901), (902, 901, 902, 902);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "BackgroundColor") VALUES
  (901, 1, 'Issued', 255);
INSERT INTO "Job" ("JobID", "JobStatusID", "ScheduleID", "ScheduleYear", "ScheduleMonth", "JobDesc") VALUES
  (90001, 901, 901, 2023, 3, 'March service'), (90002, 901, 901, 2023, 5, 'May inspection');
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID", "Maintained") VALUES
  (90011, 90001, 9001, true), (90012, 90001, 9002, false), (90013, 90002, 9001, false);
)SQL";

// Grid rows of schedule 901: its assets in order, then the summaries.
constexpr int kFoyerRow = 0;
// These numbers hold only while schedule 901 has exactly its three seeded assets: the summaries
// follow directly after the last asset. An asset added to the seed moves kDueRow, kJobsRow and
// kMissedRow down by one.
constexpr int kKitchenRow = 1;
constexpr int kPlantRow = 2;
constexpr int kDueRow = 3;
constexpr int kJobsRow = 4;
constexpr int kMissedRow = 5;
// The column of the period p months after March 2023, after the asset's
// number and name; the summaries after the year's twelve.
constexpr int PeriodCol(int p) { return 2 + p; }
// With twelve periods this is 2 + 12 = 14, so jobs and missed months are in columns 15 and 16. It
// is right only after ShowYear; a one-month plan has its first summary in column 3.
constexpr int kDueCol = PeriodCol(12);

// Each test starts with the seeded schedule 901 chosen on the page, but with no period set by the
// fixture and no "Go" clicked. A test calls ShowYear, or Range and then the button, before it
// reads the grid.
class SchedulePlanPageTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(S(kPlanSeed));
    LogIn(S("planner"));
    auto *layout = new QVBoxLayout(&window);
    // Adding the page to the window's layout makes it a child of the window, which deletes it. The
    // `page` pointer is therefore only borrowed and must not be deleted by a test.
    page = new TSchedulePlanPage;
    layout->addWidget(page);
    page->SetConnection(dm->ADOConnection);
    page->SetScheduleID(901);
  }
  void TearDown() override {
    // CountCalls and the yearly month test open a transaction and leave it open. It is rolled back
    // here, before the base class tears down, so that a test that stops at a failed ASSERT is
    // covered too.
    if (dm->ADOConnection->InTransaction())
      dm->ADOConnection->RollbackTrans();
    RecordFormTest::TearDown();
  }
  // Only sets the four controls; nothing is asked of the server until the button is clicked. The
  // combo boxes count from 0, so March (3) is index 2.
  void Range(int startMonth, int startYear, int endMonth, int endYear) {
    page->PlanStartMonthCmb->setCurrentIndex(startMonth - 1);
    page->PlanStartYearSE->setValue(startYear);
    page->PlanEndMonthCmb->setCurrentIndex(endMonth - 1);
    page->PlanEndYearSE->setValue(endYear);
  }
  // March 2023 to February 2024, shown by "Go".
  void ShowYear() {
    Range(3, 2023, 2, 2024);
    page->RefreshSchedulePlanBtn->click();
  }
  TPeriodGrid &Grid() { return *page->PlanGrid; }
  // The calls of a function on the page's connection in its open transaction.
  int Calls(const QString &function) {
    // The view pg_stat_xact_user_functions covers only the current transaction, so the count means
    // something only after CountCalls. A function that has not been called has no row there; the
    // sum is then null and coalesce turns it into 0.
    const PgResult r = dm->ADOConnection->Exec(
        S("SELECT coalesce(sum(calls), 0) FROM pg_stat_xact_user_functions WHERE funcname = $1"),
        {SqlParam::Text(function.toUtf8())});
    return QByteArray(r.Value(0, 0)).toInt();
  }
  // PostgreSQL counts no function calls by default, so tracking is switched on for the session
  // first. The transaction then stays open for the whole test, because Calls sees only what ran
  // inside it.
  void CountCalls() {
    dm->ADOConnection->Execute(S("SET track_functions = 'all'"));
    dm->ADOConnection->BeginTrans();
  }

  QWidget window;
  TSchedulePlanPage *page = nullptr;
};

// --- the grid -----------------------------------------------------------------------------

TEST_F(SchedulePlanPageTest, LaysTheAssetsOutByMonthWithSummariesAndHiddenKeys) {
  ShowYear();
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
  // Three assets, three summaries; two lead columns, twelve months, three
  // summaries.
  ASSERT_EQ(Grid().RowCount(), 6);
  ASSERT_EQ(Grid().ColCount(), 2 + 12 + 3);
  EXPECT_EQ(Grid().LeadCount(), 2);
  EXPECT_EQ(Grid().Caption(PeriodCol(0)), S("Mar 2023"));
  EXPECT_EQ(Grid().Caption(PeriodCol(11)), S("Feb 2024"));
  EXPECT_EQ(Grid().RowKey(kFoyerRow).toLongLong(), 9001);
  // AssetOfRow gives the asset's ID for an asset row and 0 for a summary row, so 0 can be read as
  // "no asset here".
  EXPECT_EQ(page->AssetOfRow(kFoyerRow), 9001);
  EXPECT_EQ(page->AssetOfRow(kDueRow), 0);
  EXPECT_EQ(Grid().Cell(kFoyerRow, 0), S("EXT-1"));
  EXPECT_EQ(Grid().Cell(kPlantRow, 1), S("Plant extinguisher"));
  // The foyer extinguisher's yearly month is 3, so March carries both the monthly and the annual
  // check. The cell's data is the ID of its job, null where there is none.
  EXPECT_EQ(Grid().Cell(kFoyerRow, PeriodCol(0)), S("Inspection, Annual service"));
  EXPECT_EQ(Grid().CellData(kFoyerRow, PeriodCol(0)).toLongLong(), 90001);
  EXPECT_TRUE(Grid().CellData(kPlantRow, PeriodCol(0)).isNull());
  EXPECT_EQ(Grid().Cell(kKitchenRow, PeriodCol(1)), S("Inspection"));
  // Column 3 is June 2023, the kitchen extinguisher's yearly month; in April, column 1, it has the
  // inspection alone.
  EXPECT_EQ(Grid().Cell(kKitchenRow, PeriodCol(3)), S("Inspection, Annual service"));
  // The plant extinguisher's year starts with the schedule, in January.
  EXPECT_EQ(Grid().Cell(kPlantRow, PeriodCol(10)), S("Inspection, Annual service"));
  // Per month: checks due, jobs made, months gone by without a job; per
  // asset the same over the year, and the totals where they cross.
  EXPECT_EQ(Grid().Cell(kDueRow, 0), S("Checks Due"));
  // March has four checks: two for the foyer and one each for the kitchen and the plant
  // extinguisher.
  EXPECT_EQ(Grid().Cell(kDueRow, PeriodCol(0)), S("4"));
  // Jobs are counted per asset and not per job record: job 90001 holds two assets and counts as 2.
  // Only the plant extinguisher is without a job, so one is missed.
  EXPECT_EQ(Grid().Cell(kJobsRow, PeriodCol(0)), S("2"));
  EXPECT_EQ(Grid().Cell(kMissedRow, PeriodCol(0)), S("1"));
  EXPECT_EQ(Grid().Caption(kDueCol), S("Checks Due"));
  // Twelve inspections and one annual service make 13. The asset has jobs in March and May, which
  // leaves 12 - 2 = 10 months missed.
  EXPECT_EQ(Grid().Cell(kFoyerRow, kDueCol), S("13"));
  EXPECT_EQ(Grid().Cell(kFoyerRow, kDueCol + 1), S("2"));
  EXPECT_EQ(Grid().Cell(kFoyerRow, kDueCol + 2), S("10"));
  // The totals where rows and columns cross: 3 x 13 = 39 checks, 2 + 1 + 0 = 3 jobs, and 10 + 11 +
  // 12 = 33 missed months. All twelve months lie in the past, so none of them counts as merely
  // planned.
  EXPECT_EQ(Grid().Cell(kDueRow, kDueCol), S("39"));
  EXPECT_EQ(Grid().Cell(kJobsRow, kDueCol + 1), S("3"));
  EXPECT_EQ(Grid().Cell(kMissedRow, kDueCol + 2), S("33"));
  // The row keys and job IDs are read through RowKey and CellData and take up no column, so all 17
  // columns must be visible.
  for (int col = 0; col < Grid().ColCount(); ++col)
    EXPECT_TRUE(Grid().ColumnShown(col)) << col;
}

// One cell of the year's plan and the colour expected there. An invalid QColor() means that the
// grid sets no colour of its own.
struct PlanColourCase {
  const char *label;
  int row;
  int col;
  QColor colour;
};

// The seeded status colour 255 must come out as QColor(255, 0, 0), so the stored number has red in
// its lowest byte. A month gone by without a job is (255, 192, 192).
const PlanColourCase kPlanColours[] = {
    {"FirstPeriodsJobInItsStatusColour", kFoyerRow, PeriodCol(0), QColor(255, 0, 0)},
    {"FirstPeriodOfAnotherAssetOnTheJob", kKitchenRow, PeriodCol(0), QColor(255, 0, 0)},
    {"FirstPeriodMissedWithoutAJob", kPlantRow, PeriodCol(0), QColor(255, 192, 192)},
    {"LaterPeriodsJob", kFoyerRow, PeriodCol(2), QColor(255, 0, 0)},
    {"LaterPeriodMissed", kKitchenRow, PeriodCol(2), QColor(255, 192, 192)},
    {"LastPeriodMissed", kPlantRow, PeriodCol(11), QColor(255, 192, 192)},
    {"SummaryRowIsWhite", kDueRow, PeriodCol(0), QColor(Qt::white)},
    {"AssetColumnsAreNotPainted", kFoyerRow, 1, QColor()},
    {"SummaryColumnsAreNotPainted", kFoyerRow, kDueCol, QColor()},
};

class SchedulePlanColours : public SchedulePlanPageTest, public ::testing::WithParamInterface<PlanColourCase> {};

TEST_P(SchedulePlanColours, PaintEveryPeriodTheFirstIncluded) {
  const PlanColourCase &c = GetParam();
  ShowYear();
  EXPECT_EQ(Grid().CellColour(c.row, c.col), c.colour);
  // What the grid paints is that colour.
  const QModelIndex index = Grid().ScrollView()->model()->index(c.row, c.col);
  // The model behind the scrolling view numbers its columns like the grid, lead columns included,
  // so the same row and column serve both checks. Where the model gives no background,
  // value<QColor>() returns an invalid colour, equal to the QColor() of the table.
  EXPECT_EQ(index.data(Qt::BackgroundRole).value<QColor>(), c.colour);
}

INSTANTIATE_TEST_SUITE_P(Cells, SchedulePlanColours, ::testing::ValuesIn(kPlanColours),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(SchedulePlanPageTest, AComingMonthWithoutAJobIsPlannedNotMissed) {
  // The month is taken from today's date so that it is still to come whenever the test runs.
  // addMonths cuts the day to the month's length, so 31 January gives the end of February and not
  // a day in March.
  const QDate next = QDate::currentDate().addMonths(1);
  Range(next.month(), next.year(), next.month(), next.year());
  page->RefreshSchedulePlanBtn->click();
  ASSERT_EQ(Grid().RowCount(), 6);
  // Planned months have their own colour, (255, 255, 192), and are left out of the missed count
  // although they have no job.
  EXPECT_EQ(Grid().CellColour(kFoyerRow, PeriodCol(0)), QColor(255, 255, 192));
  EXPECT_EQ(Grid().Cell(kMissedRow, PeriodCol(0)), S("0"));
}

// --- the period ---------------------------------------------------------------------------

struct PlanRangeCase {
  // A period as the user enters it, by month and year, and the days it should turn into. For a
  // refused period start and end stay empty and are not compared.
  const char *label;
  int startMonth, startYear, endMonth, endYear;
  bool refused;
  QDate start, end;
};

const PlanRangeCase kPlanRanges[] = {
    {"MarchToFebruaryOfOneYearIsRefused", 3, 2024, 2, 2024, true, {}, {}},
    {"MarchToFebruaryOfTheNextYearEndsOnTheLeapDay", 3, 2023, 2, 2024, false, {2023, 3, 1}, {2024, 2, 29}},
    {"FebruaryOfACommonYearEndsOnThe28th", 1, 2025, 2, 2025, false, {2025, 1, 1}, {2025, 2, 28}},
    {"OneMonth", 7, 2023, 7, 2023, false, {2023, 7, 1}, {2023, 7, 31}},
};

class SchedulePlanRanges : public SchedulePlanPageTest, public ::testing::WithParamInterface<PlanRangeCase> {};

TEST_P(SchedulePlanRanges, AskTheServerFromTheFirstToTheLastDay) {
  const PlanRangeCase &c = GetParam();
  // A plan already shown stays when the new period is refused.
  Range(1, 2023, 1, 2023);
  page->RefreshSchedulePlanBtn->click();
  // One month gives 2 + 1 + 3 = 6 columns. This is the mark by which the refused case later knows
  // the old plan.
  ASSERT_EQ(Grid().ColCount(), 6);
  if (c.refused)
    messages.Expect(TMsgDlgType::mtInformation, S("Plan start date must be less than plan end date."));
  Range(c.startMonth, c.startYear, c.endMonth, c.endYear);
  page->RefreshSchedulePlanBtn->click();
  if (c.refused) {
    // The controls now hold the refused months, yet PlanStartDate and PlanEndDate still give
    // January 2023: they belong to the plan on show and not to what is typed in.
    EXPECT_EQ(Grid().ColCount(), 6);
    EXPECT_EQ(page->PlanStartDate(), QDate(2023, 1, 1));
    EXPECT_EQ(page->PlanEndDate(), QDate(2023, 1, 31));
    return;
  }
  EXPECT_EQ(page->PlanStartDate(), c.start);
  EXPECT_EQ(page->PlanEndDate(), c.end);
  // Counts both end months: March 2023 to February 2024 is 1 x 12 + 2 - 3 + 1 = 12.
  const int periods = (c.end.year() - c.start.year()) * 12 + c.end.month() - c.start.month() + 1;
  EXPECT_EQ(Grid().ColCount(), 2 + periods + 3);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Periods, SchedulePlanRanges, ::testing::ValuesIn(kPlanRanges),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(SchedulePlanPageTest, StartsAtTheSettingsMonthsAroundToday) {
  // No Range call comes first, so these are the page's own starting values: twelve months back and
  // twelve ahead. The month names are compared in the C locale, so they must be English whatever
  // the machine's language.
  const QDate from = QDate::currentDate().addMonths(-12);
  const QDate to = QDate::currentDate().addMonths(12);
  EXPECT_EQ(page->PlanStartMonthCmb->currentText(), QLocale::c().monthName(from.month()));
  EXPECT_EQ(page->PlanStartYearSE->value(), from.year());
  EXPECT_EQ(page->PlanEndMonthCmb->currentText(), QLocale::c().monthName(to.month()));
  EXPECT_EQ(page->PlanEndYearSE->value(), to.year());
}

// --- the server's functions ------------------------------------------------------------------

TEST_F(SchedulePlanPageTest, TheFunctionsRefuseASessionThatHasNotLoggedIn) {
  const auto stranger = ClientNotLoggedIn();
  // 42501 is PostgreSQL's state for insufficient privilege. Both functions must check the session
  // themselves, even for a schedule and a job that exist.
  EXPECT_EQ(FailureState(*stranger, S("SELECT * FROM \"Schedule_Plan_ByScheduleID\"(901, '2023-03-01', '2024-02-29')")),
            S("42501"));
  EXPECT_EQ(FailureState(*stranger, S("SELECT * FROM \"Schedule_PlanHint\"(90001, 9001)")), S("42501"));
}

TEST_F(SchedulePlanPageTest, TheServerRefusesAReversedOrEndlessPeriod) {
  // 22023 is PostgreSQL's state for an invalid parameter value. The server checks the order of the
  // dates on its own and does not rely on the page's check.
  EXPECT_EQ(FailureState(*dm->ADOConnection,
                         S("SELECT * FROM \"Schedule_Plan_ByScheduleID\"(901, '2024-03-01', '2024-02-29')")),
            S("22023"));
  // The limit is tested from both sides: January 2000 to January 2020 is 241 months and refused,
  // while the next call ends a month earlier, at 240, and is accepted.
  EXPECT_EQ(FailureState(*dm->ADOConnection,
                         S("SELECT * FROM \"Schedule_Plan_ByScheduleID\"(901, '2000-01-01', '2020-01-31')")),
            S("22023"));
  EXPECT_EQ(FailureState(*dm->ADOConnection,
                         S("SELECT * FROM \"Schedule_Plan_ByScheduleID\"(901, '2000-01-01', '2019-12-31')")),
            QString());
}

// --- hints and the job form ---------------------------------------------------------------------

TEST_F(SchedulePlanPageTest, ACellsJobHintIsAskedOnceAndACellWithoutAJobIsNotAsked) {
  // Must come before ShowYear and the hints, since calls made outside the transaction would not be
  // counted.
  CountCalls();
  ShowYear();
  const QString hint = page->CellHint(kFoyerRow, PeriodCol(0));
  EXPECT_TRUE(hint.startsWith(S("Job 90001: Issued\nFor 3/2023"))) << hint.toStdString();
  EXPECT_TRUE(hint.contains(S("EXT-1 Foyer extinguisher: maintained, pass"))) << hint.toStdString();
  // The same cell gives the same text while the count stays at 1, so the second answer came from
  // the page's memory and not from the server.
  EXPECT_EQ(page->CellHint(kFoyerRow, PeriodCol(0)), hint);
  EXPECT_EQ(Calls(S("Schedule_PlanHint")), 1);

  // The kitchen cell has the same job 90001 as the foyer cell but needs a call of its own: a hint
  // belongs to a job and an asset together, and the two differ in whether they are maintained.
  EXPECT_EQ(page->CellHint(kKitchenRow, PeriodCol(0)).contains(S("not maintained yet")), true);
  EXPECT_EQ(Calls(S("Schedule_PlanHint")), 2);

  EXPECT_EQ(page->CellHint(kPlantRow, PeriodCol(0)), S("No job has been created"));
  EXPECT_EQ(page->CellHint(kPlantRow, PeriodCol(0)), S("No job has been created"));
  // Summary rows, lead and summary columns have no plan hint.
  EXPECT_EQ(page->CellHint(kDueRow, PeriodCol(0)), QString());
  // These cells answer with an empty string, unlike an asset's month without a job, which has a
  // text. The count of 2 below shows that neither kind reaches the server.
  EXPECT_EQ(page->CellHint(kFoyerRow, 1), QString());
  EXPECT_EQ(page->CellHint(kFoyerRow, kDueCol), QString());
  EXPECT_EQ(Calls(S("Schedule_PlanHint")), 2);

  // A rebuild forgets the hints: the job may have moved on.
  page->Rebuild();
  // The text is not looked at; only the third call to the server matters.
  page->CellHint(kFoyerRow, PeriodCol(0));
  EXPECT_EQ(Calls(S("Schedule_PlanHint")), 3);
}

TEST_F(SchedulePlanPageTest, TheMouseRestingOnACellShowsItsHint) {
  window.resize(900, 400);
  window.show();
  // The view has to be laid out on screen before visualRect can give a usable cell rectangle.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ShowYear();
  QTableView *view = Grid().ScrollView();
  const QRect cell = view->visualRect(view->model()->index(kPlantRow, PeriodCol(0)));
  ASSERT_TRUE(cell.isValid());
  // The event goes to the viewport because visualRect gives its coordinates relative to the
  // viewport. The global position is the same point mapped to the screen.
  QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
  QCoreApplication::sendEvent(view->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), S("No job has been created"));
  // The tooltip belongs to the whole application, so it is taken down before another test can read
  // its text.
  QToolTip::hideText();
}

// A cell, the job ID that a double click on it should open and whether the user holds the right to
// do so. The last case repeats the first cell without the right.
struct PlanDoubleClickCase {
  const char *label;
  int row;
  int col;
  qint64 opens; // 0: nothing opens
  bool right = true; // the user may open jobs from the main window
};

const PlanDoubleClickCase kPlanDoubleClicks[] = {
    {"ACellWithAJobOpensIt", kFoyerRow, PeriodCol(2), 90002},
    {"TheFirstPeriodsJob", kKitchenRow, PeriodCol(0), 90001},
    {"ACellWithoutAJob", kPlantRow, PeriodCol(0), 0},
    {"ASummaryRow", kJobsRow, PeriodCol(0), 0},
    {"TheAssetsName", kFoyerRow, 1, 0},
    {"NoRightToOpenJobs", kFoyerRow, PeriodCol(2), 0, false},
};

class SchedulePlanDoubleClicks : public SchedulePlanPageTest,
                                 public ::testing::WithParamInterface<PlanDoubleClickCase> {};

TEST_P(SchedulePlanDoubleClicks, OpenTheJobFormOnTheCellsJob) {
  const PlanDoubleClickCase &c = GetParam();
  // SetUp has already logged in as "planner". This case writes the row for OpenJobDetailsAction
  // first and then logs in again, so the row is in place when the viewer's session begins.
  if (!c.right) {
    Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") SELECT 1, a.\"ActionID\", 2 "
          "FROM \"sa_SecurityAction\" a WHERE a.\"FormName\" = 'TMainFrm' AND a.\"ActionName\" = "
          "'OpenJobDetailsAction'"));
    LogIn(S("viewer"), S("Secret-1"), 1);
  }
  TKeyedRecordForm *opened = nullptr;
  // The page finds the job form by its registered name, so a plain keyed form under that name
  // shows what was opened and with which key. The function writes to the local `opened`, so it is
  // unregistered before the test ends.
  RegisterFormClass(S("TJobDetailsFrm"), [&opened] { return opened = new TKeyedRecordForm; });
  window.resize(1200, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ShowYear();
  // The lead columns are shown in the frozen view and the rest in the scrolling one. Column 1 is
  // below the lead count of 2 and must be clicked in the frozen view.
  QTableView *view = c.col < Grid().LeadCount() ? Grid().FrozenView() : Grid().ScrollView();
  const QModelIndex index = view->model()->index(c.row, c.col);
  // Brings the cell into the viewport; a click at the centre of a cell scrolled out of sight would
  // miss it.
  view->scrollTo(index);
  const QRect cell = view->visualRect(index);
  ASSERT_TRUE(cell.isValid());
  // A Qt item view accepts a double click only on the index that was pressed before it, so a plain
  // click on the same cell comes first.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  if (opened)
    Keep(static_cast<QWidget *>(opened));
  UnregisterFormClass(S("TJobDetailsFrm"));
  EXPECT_EQ(opened ? opened->key : 0, c.opens);
}

INSTANTIATE_TEST_SUITE_P(Cells, SchedulePlanDoubleClicks, ::testing::ValuesIn(kPlanDoubleClicks),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the month menus ------------------------------------------------------------------------------

struct PlanMenuCase {
  const char *label;
  int schedule;
  int row;
  bool editable;
  bool onSchedule; // the host finds the row's asset
  bool enabled;
  int ticked; // 0: no month
};

// Schedule 902 has no assets, so its row 0 is already a summary row. In browse the asset's month
// is still ticked although the menus are disabled.
const PlanMenuCase kPlanMenus[] = {
    {"AnAssetRowInEdit", 901, kKitchenRow, true, true, true, 6},
    {"AnAssetRowInBrowseTicksButIsDisabled", 901, kKitchenRow, false, true, false, 6},
    {"AnAssetTheHostDoesNotFind", 901, kKitchenRow, true, false, false, 0},
    {"ASummaryRow", 901, kDueRow, true, true, false, 0},
    {"AScheduleWithoutAssets", 902, 0, true, true, false, 0},
};

class SchedulePlanMenus : public SchedulePlanPageTest, public ::testing::WithParamInterface<PlanMenuCase> {};

TEST_P(SchedulePlanMenus, AreEnabledOnAnAssetRowInEditOnly) {
  const PlanMenuCase &c = GetParam();
  page->SetScheduleID(c.schedule);
  page->SetEditable(c.editable);
  page->SetAssetMonthSource([&c](qint64 asset) -> std::optional<int> {
    if (!c.onSchedule)
      return std::nullopt;
    // Only the kitchen extinguisher gets June. If the page asked for another asset, March would be
    // ticked and the expected 6 would fail.
    return asset == 9002 ? 6 : 3;
  });
  window.resize(900, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ShowYear();
  // The right button on the cell makes it current first.
  QTableView *view = Grid().ScrollView();
  const QRect cell = view->visualRect(view->model()->index(c.row, PeriodCol(1)));
  ASSERT_TRUE(cell.isValid());
  // The signal is sent directly, and its handler runs before the next line. The checks that follow
  // need the menu open, so the page must show it without waiting for a choice.
  Q_EMIT view->customContextMenuRequested(cell.center());
  EXPECT_EQ(Grid().Row(), c.row);
  EXPECT_EQ(Grid().Col(), PeriodCol(1));
  EXPECT_TRUE(page->PlanMenu->isVisible());
  EXPECT_EQ(page->YearlyScheduleMonthMenu->menuAction()->isEnabled(), c.enabled);
  EXPECT_EQ(page->AllYearlyScheduleMonthMenu->menuAction()->isEnabled(), c.enabled);
  int ticked = 0;
  // The entries run from January at index 0. A second ticked month turns the result into -1, so
  // the comparison also fails when the right month is ticked along with another.
  for (int m = 1; m <= 12; ++m)
    if (page->YearlyScheduleMonthMenu->actions()[m - 1]->isChecked())
      ticked = ticked ? -1 : m;
  EXPECT_EQ(ticked, c.ticked);
  // An open popup menu takes the mouse and keyboard input, so it is closed before the test ends.
  page->PlanMenu->close();
}

INSTANTIATE_TEST_SUITE_P(Rows, SchedulePlanMenus, ::testing::ValuesIn(kPlanMenus),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(SchedulePlanPageTest, ARowWithoutAnAssetIsNoAssetRowForTheMenus) {
  page->SetEditable(true);
  page->SetAssetMonthSource([](qint64) { return std::optional<int>(3); });
  // The row has an asset's number and name but no key. Everything else that enables the menus is
  // given: edit mode, a source that knows a month for any asset, and a current row.
  Grid().Show({.LeadCaptions = {S("Asset No"), S("Asset Name")},
               .Periods = TPeriods(TPeriodKind::Months, QDate(2023, 3, 1), QDate(2023, 3, 31)),
               .Rows = {{.Lead = {S("EXT-1"), S("Foyer")}, .Cells = {{.Text = S("Inspection")}}}}});
  Grid().SetCurrent(0, PeriodCol(0));
  ASSERT_EQ(Grid().Row(), 0);
  page->UpdatePlanMenu();
  EXPECT_FALSE(page->YearlyScheduleMonthMenu->menuAction()->isEnabled());
  EXPECT_FALSE(page->AllYearlyScheduleMonthMenu->menuAction()->isEnabled());
}

TEST_F(SchedulePlanPageTest, SetYearlyMonthTellsTheHostAndShowsTheEditsMonth) {
  page->SetEditable(true);
  page->SetAssetMonthSource([](qint64) { return std::optional<int>(3); });
  // The month is written without a commit. The page sees it only because it reads on the same
  // connection, and TearDown rolls it back.
  dm->ADOConnection->BeginTrans();
  // The host writes the month inside its edit, on the connection the page reads.
  QObject::connect(page, &TSchedulePlanPage::YearlyMonthChosen, page, [this](qint64 asset, int month) {
    dm->ADOConnection->Exec(S("UPDATE \"ScheduleAsset\" SET \"YearlyScheduleDay\" = 1, \"YearlyScheduleMonth\" = $2 "
                              "WHERE \"ScheduleID\" = 901 AND \"AssetID\" = $1"),
                            {Int(asset), Int(month)});
  });
  QSignalSpy chosen(page, &TSchedulePlanPage::YearlyMonthChosen);
  ShowYear();
  ASSERT_EQ(Grid().Cell(kFoyerRow, PeriodCol(0)), S("Inspection, Annual service"));
  Grid().SetCurrent(kFoyerRow, PeriodCol(4));
  // Brings the menu up to date for the current cell, as opening it would. An entry that is
  // disabled ignores trigger().
  page->UpdatePlanMenu();
  page->YearlyScheduleMonthMenu->actions()[8]->trigger(); // September
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen.at(0).at(0).toLongLong(), 9001);
  EXPECT_EQ(chosen.at(0).at(1).toInt(), 9);
  // The annual service has left March, column 0, for September, column 6, without a click on "Go":
  // the page rebuilds itself after the signal. The current cell stays at July, column 4.
  EXPECT_EQ(Grid().Cell(kFoyerRow, PeriodCol(0)), S("Inspection"));
  EXPECT_EQ(Grid().Cell(kFoyerRow, PeriodCol(6)), S("Inspection, Annual service"));
  EXPECT_EQ(Grid().Row(), kFoyerRow);
  EXPECT_EQ(Grid().Col(), PeriodCol(4));
}

TEST_F(SchedulePlanPageTest, MonthMenusDoNothingInBrowse) {
  page->SetEditable(false);
  page->SetAssetMonthSource([](qint64) { return std::optional<int>(3); });
  QSignalSpy one(page, &TSchedulePlanPage::YearlyMonthChosen);
  QSignalSpy all(page, &TSchedulePlanPage::AllYearlyMonthChosen);
  ShowYear();
  Grid().SetCurrent(kFoyerRow, PeriodCol(0));
  // The entries are triggered directly, without the menu being opened or updated first. Neither
  // signal may be sent, and no confirmation is expected for the change to all assets.
  page->YearlyScheduleMonthMenu->actions()[8]->trigger();
  page->AllYearlyScheduleMonthMenu->actions()[8]->trigger();
  EXPECT_EQ(one.count(), 0);
  EXPECT_EQ(all.count(), 0);
}

struct PlanAllMonthsCase {
  const char *label;
  int answer;
  int signals;
};

const PlanAllMonthsCase kPlanAllMonths[] = {
    {"YesSetsEveryAssetsMonth", mrYes, 1},
    {"NoLeavesThem", mrNo, 0},
};

class SchedulePlanAllMonths : public SchedulePlanPageTest, public ::testing::WithParamInterface<PlanAllMonthsCase> {};

TEST_P(SchedulePlanAllMonths, AsksFirst) {
  const PlanAllMonthsCase &c = GetParam();
  page->SetEditable(true);
  page->SetAssetMonthSource([](qint64) { return std::optional<int>(3); });
  QSignalSpy all(page, &TSchedulePlanPage::AllYearlyMonthChosen);
  ShowYear();
  Grid().SetCurrent(kKitchenRow, PeriodCol(1));
  // The question and its answer are set up before the trigger, because the page asks while the
  // entry is being handled.
  messages.Expect(TMsgDlgType::mtConfirmation,
                  S("Are you sure you would like to change the schedule month for all assets on this schedule?"),
                  c.answer);
  page->AllYearlyScheduleMonthMenu->actions()[10]->trigger(); // November
  // A failed count ends the test here, before the signal's argument is read. Index 10 stands for
  // month 11.
  ASSERT_EQ(all.count(), c.signals);
  if (c.signals)
    EXPECT_EQ(all.at(0).at(0).toInt(), 11);
  EXPECT_EQ(Grid().Row(), kKitchenRow);
}

INSTANTIATE_TEST_SUITE_P(Answers, SchedulePlanAllMonths, ::testing::ValuesIn(kPlanAllMonths),
                         [](const auto &info) { return std::string(info.param.label); });

// --- a rebuild keeps the place ----------------------------------------------------------------------

TEST_F(SchedulePlanPageTest, ARebuildKeepsTheCurrentAndTopRows) {
  // Adds assets 9101 to 9160. Their order numbers 11 to 70 put them after the three seeded ones,
  // and 1 + g % 12 spreads them over months 1 to 12. The 66 rows are more than a window 400 pixels
  // high can show, so there is something to scroll.
  Sql(S("INSERT INTO \"Asset\" (\"AssetID\", \"AssetNo\", \"AssetName\", \"AssetTypeID\") "
        "SELECT 9100 + g, 'EXT-' || (100 + g), 'Extinguisher ' || g, 901 FROM generate_series(1, 60) g; "
        "INSERT INTO \"ScheduleAsset\" (\"ScheduleAssetID\", \"ScheduleID\", \"AssetID\", \"OrderIndex\", "
        "\"YearlyScheduleMonth\") SELECT 9100 + g, 901, 9100 + g, 10 + g, 1 + g % 12 FROM generate_series(1, 60) g"));
  window.resize(900, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ShowYear();
  ASSERT_EQ(Grid().RowCount(), 63 + 3);
  Grid().SetTopRow(30);
  // Row 33 is close below the top row 30, so making it current should not scroll the grid. The
  // check of TopRow before the refresh makes sure of that.
  Grid().SetCurrent(33, PeriodCol(5));
  ASSERT_EQ(Grid().TopRow(), 30);
  page->RefreshSchedulePlanBtn->click();
  EXPECT_EQ(Grid().Row(), 33);
  EXPECT_EQ(Grid().Col(), PeriodCol(5));
  EXPECT_EQ(Grid().TopRow(), 30);
  // The frozen columns scroll with the others.
  EXPECT_EQ(Grid().FrozenView()->rowAt(0), Grid().ScrollView()->rowAt(0));
}

} // namespace
