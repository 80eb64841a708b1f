// How a record form's pages, grids and splitter fit the window: declared
// column widths and captions, the details pane coming back for editing, the
// search results staying in view, and pages that scroll in a small window.
#include "MaintenanceFrmFixture.h"

#include "DMSetting.h"
#include "FormBuilder.h"
#include "ScreenFit.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <functional>
#include <memory>

using namespace FormBuilder;

namespace {

constexpr int kRestoreSplitter = 1;

QStringList Captions(const QTableView &grid) {
  QStringList captions;
  for (int c = 0; c < grid.model()->columnCount(); ++c)
    captions << grid.model()->headerData(c, Qt::Horizontal).toString();
  return captions;
}

QList<int> Widths(const QTableView &grid) {
  QList<int> widths;
  for (int c = 0; c < grid.model()->columnCount(); ++c)
    widths << grid.horizontalHeader()->sectionSize(c);
  return widths;
}

// The rows of a grid that its viewport shows whole.
int RowsShown(const QTableView &grid) {
  int shown = 0;
  for (int r = 0; r < grid.model()->rowCount(); ++r)
    if (grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(r, 0))))
      ++shown;
  return shown;
}

// Lets the layouts settle: each layout request may post the next.
void SettleLayouts() {
  for (int round = 0; round < 5; ++round) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
  }
}

} // namespace

TEST_F(MaintenanceFrmTest, PageGridsTakeTheDeclaredWidthsAndCaptionsAndKeepTheUsersOnes) {
  QWidget owner;
  TPageParts parts(&owner, nullptr);
  TADOStoredProc categories;
  categories.SetConnection(dm->ADOConnection);
  categories.SetProcedureName(QStringLiteral("Widget_Category_List"));
  QTableView *grid = parts.Grid({.Name = QStringLiteral("CategoryGrid"),
                                 .DataSet = &categories,
                                 .Columns = {{QStringLiteral("CategoryName"), 170, QStringLiteral("Colour")},
                                             {QStringLiteral("CategoryID"), 45, QStringLiteral("No.")}}});
  categories.Open();
  EXPECT_EQ(Captions(*grid), (QStringList{QStringLiteral("Colour"), QStringLiteral("No.")}));
  EXPECT_EQ(Widths(*grid), (QList<int>{170, 45}));

  // A record loaded again keeps them, and what the user dragged.
  grid->horizontalHeader()->resizeSection(0, 230);
  categories.Close();
  categories.Open();
  EXPECT_EQ(Captions(*grid), (QStringList{QStringLiteral("Colour"), QStringLiteral("No.")}));
  EXPECT_EQ(Widths(*grid), (QList<int>{230, 45}));
}

// The details pane as the user left it, the RestoreSplitter setting, and
// its height once Edit is pressed (300 is the form's restore height).
struct SplitterCase {
  const char *label;
  int detailsHeight;
  bool restoreSetting;
  int expected;
};

class RecordFormSplitterTest : public MaintenanceFrmTest, public ::testing::WithParamInterface<SplitterCase> {};

TEST_P(RecordFormSplitterTest, EditBringsTheDetailsPaneBackAsTheSettingSays) {
  const SplitterCase &c = GetParam();
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" VALUES ('Application', 'RestoreSplitter', 1, $1)"),
      {Text(c.restoreSetting ? QStringLiteral("True") : QStringLiteral("False"))});
  ASSERT_EQ(settings->GetBoolSetting(kRestoreSplitter), c.restoreSetting);
  const int id = AddWidget(QStringLiteral("Pump"));
  TWidgetDetailsFrm *form = OpenForm();
  form->resize(1000, 800);
  form->show();
  QApplication::processEvents();
  form->SetDetailsPanelHeight(300);
  const int total = form->SplitterPanel->sizes().value(0) + form->SplitterPanel->sizes().value(1);
  ASSERT_GT(total, 400);
  form->SplitterPanel->setSizes({total - c.detailsHeight, c.detailsHeight});
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(form->SplitterPanel->sizes().value(1), c.expected);
  EXPECT_EQ(messages.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Panes, RecordFormSplitterTest,
                         ::testing::Values(SplitterCase{"CollapsedSettingOn", 0, true, 300},
                                           SplitterCase{"CollapsedSettingOff", 0, false, 300},
                                           SplitterCase{"SmallerSettingOn", 120, true, 300},
                                           SplitterCase{"SmallerSettingOff", 120, false, 120},
                                           SplitterCase{"LargerStays", 380, true, 380}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(MaintenanceFrmTest, PagesScrollInASmallWindowInsteadOfSqueezingTheirEditors) {
  TWidgetDetailsFrm *form = OpenForm();
  auto *name = form->findChild<QLineEdit *>(QStringLiteral("NameEdit"));
  ASSERT_NE(name, nullptr);
  QWidget *page = form->DetailsPageControl->widget(0);
  QScrollArea *scroller = page->findChild<QScrollArea *>();
  ASSERT_NE(scroller, nullptr);
  EXPECT_TRUE(scroller->isAncestorOf(name));

  form->resize(1000, 800);
  form->show();
  form->SetDetailsPanelHeight(300);
  QApplication::processEvents();
  EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0) << "room enough: nothing to scroll";

  // Too small a pane for the page: the pane scrolls, the header with the
  // page, and the page no longer scrolls inside it.
  form->SetDetailsPanelHeight(40);
  form->resize(300, 200);
  QApplication::processEvents();
  const auto *pane = form->findChild<QScrollArea *>(QStringLiteral("TemplateDetailsPanelScroller"));
  ASSERT_NE(pane, nullptr);
  EXPECT_GT(pane->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0);
  EXPECT_GE(name->height(), name->minimumSizeHint().height());
  EXPECT_GE(name->width(), name->minimumSizeHint().width());
}

// The size a form opens at and its details pane's height: the framework's
// unless the form states its own.
struct OpeningSizeCase {
  const char *label;
  std::function<void(TWidgetDetailsFrm &)> declare;
  QSize size;
  int detailsHeight;
};

class RecordFormOpeningSizeTest : public MaintenanceFrmTest, public ::testing::WithParamInterface<OpeningSizeCase> {};

TEST_P(RecordFormOpeningSizeTest, AFormOpensAtTheDeclaredSize) {
  const OpeningSizeCase &c = GetParam();
  const qint64 id = AddWidget(QStringLiteral("Pump"));
  TWidgetDetailsFrm *form = OpenForm(nullptr, c.declare);
  SettleLayouts();
  EXPECT_EQ(form->size(), c.size);
  EXPECT_EQ(form->SplitterPanel->sizes().value(1), c.detailsHeight);
  // Edit gives a collapsed pane that height back.
  const int total = form->SplitterPanel->sizes().value(0) + form->SplitterPanel->sizes().value(1);
  form->SplitterPanel->setSizes({total, 0});
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(form->SplitterPanel->sizes().value(1), c.detailsHeight);
  EXPECT_EQ(messages.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecordFormOpeningSizeTest,
                         ::testing::Values(OpeningSizeCase{"StatesNothing", {}, QSize(1350, 750), 360},
                                           OpeningSizeCase{"StatesItsOwn",
                                                           [](TWidgetDetailsFrm &form) {
                                                             form.DefaultSize = QSize(1100, 700);
                                                             form.DefaultDetailsPanelHeight = 280;
                                                           },
                                                           QSize(1100, 700), 280}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(MaintenanceFrmTest, AFormLargerThanTheScreenOpensFittedToIt) {
  TScreenFit::Install();
  const std::unique_ptr<TScreenFit> fit(qApp->findChild<TScreenFit *>(QString(), Qt::FindDirectChildrenOnly));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_LT(screen.width(), 1350);
  TWidgetDetailsFrm *form = OpenForm();
  SettleLayouts();
  EXPECT_TRUE(screen.contains(form->frameGeometry())) << form->width() << "x" << form->height();
  // As wide as the screen lets it be, the frame aside; as high as declared
  // where the screen is high enough.
  EXPECT_GE(form->width(), screen.width() - 8);
  EXPECT_EQ(form->height(), std::min(750, screen.height() - 34));
}

// A search, then Edit and Save or Cancel: the results stay in view, in a
// small window (where the details pane would take the whole splitter) as in
// a large one, and a results pane that was collapsed opens for a search.
struct ResultsPaneCase {
  const char *label;
  QSize window;
  bool collapsedFirst;
  bool save;
};

class RecordFormResultsPaneTest : public MaintenanceFrmTest, public ::testing::WithParamInterface<ResultsPaneCase> {};

TEST_P(RecordFormResultsPaneTest, TheResultsShowTheirRowsThroughEditAndSaveOrCancel) {
  const ResultsPaneCase &c = GetParam();
  for (const char *name : {"Anvil", "Bench", "Chisel", "Drill", "Easel", "File"})
    AddWidget(QString::fromLatin1(name));
  TWidgetDetailsFrm *form = OpenForm();
  form->resize(c.window);
  form->show();
  SettleLayouts();
  // As the record forms ask when they are made.
  form->SetDetailsPanelHeight(360);
  SettleLayouts();
  const QList<int> opened = form->SplitterPanel->sizes();
  ASSERT_EQ(opened.size(), 2);
  if (c.collapsedFirst)
    form->SplitterPanel->setSizes({0, opened[0] + opened[1]});
  const auto shows = [&](const char *when) {
    SettleLayouts();
    EXPECT_GT(form->SplitterPanel->sizes().value(0), 0) << when;
    EXPECT_GE(RowsShown(*form->SearchResultsDBGrid), 2)
        << when << ": " << form->SearchResultsDBGrid->viewport()->height() << " high";
    EXPECT_GT(form->SplitterPanel->sizes().value(1), 0) << when << ": the details pane";
  };

  form->GoBtn->click();
  WaitForScroll(*form);
  ASSERT_EQ(form->sa_SearchResults_DS->RecordCount(), 6);
  shows("searched");
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  shows("in edit");
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  ASSERT_EQ(form->FormState, fsBrowse);
  shows(c.save ? "saved" : "cancelled");
  EXPECT_EQ(form->CountLabel->text(), QStringLiteral("6\nrecords"));
  EXPECT_EQ(messages.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RecordFormResultsPaneTest,
    ::testing::Values(ResultsPaneCase{"SmallWindowSave", QSize(600, 460), false, true},
                      ResultsPaneCase{"SmallWindowCancel", QSize(600, 460), false, false},
                      ResultsPaneCase{"LargeWindowSave", QSize(1000, 800), false, true},
                      ResultsPaneCase{"CollapsedBeforeTheSearch", QSize(1000, 800), true, false}),
    [](const auto &info) { return std::string(info.param.label); });

// On a small screen the results pane gives its room to the details until a
// search finds rows: before a search, and after one that found nothing, it
// keeps no more than its header; a search that finds rows opens it again.
TEST_F(MaintenanceFrmTest, AnEmptyResultsPaneGivesItsRoomToTheDetails) {
  AddWidget(QStringLiteral("Anvil"));
  AddWidget(QStringLiteral("Bench"));
  TWidgetDetailsFrm *form = OpenForm();
  form->resize(600, 460);
  form->show();
  SettleLayouts();
  form->SetDetailsPanelHeight(360);
  SettleLayouts();
  const int header = form->SearchResultsDBGrid->horizontalHeader()->sizeHint().height();
  EXPECT_LE(form->SplitterPanel->sizes().value(0), header) << "before a search";

  form->GoBtn->click();
  WaitForScroll(*form);
  SettleLayouts();
  EXPECT_GE(RowsShown(*form->SearchResultsDBGrid), 2) << "the rows found";

  form->ChooseSearchField(1, QStringLiteral("Name"));
  form->Clauses[0].StringSearch->setText(QStringLiteral("Nothing like it"));
  form->GoBtn->click();
  WaitForScroll(*form);
  SettleLayouts();
  ASSERT_EQ(form->sa_SearchResults_DS->RecordCount(), 0);
  EXPECT_LE(form->SplitterPanel->sizes().value(0),
            std::max(header, form->SearchResultsDBGrid->horizontalHeader()->sizeHint().height()))
      << "after a search that found nothing";
  EXPECT_EQ(messages.Texts(), QStringList());
}

// In a small window a double click on the bar between the results and the
// details gives the results' room to the details, and another gives the
// results their rows back.
TEST_F(MaintenanceFrmTest, ADoubleClickOnTheBarHidesAndShowsTheResults) {
  for (const char *name : {"Anvil", "Bench", "Chisel", "Drill"})
    AddWidget(QString::fromLatin1(name));
  TWidgetDetailsFrm *form = OpenForm();
  form->resize(600, 460);
  form->show();
  SettleLayouts();
  form->SetDetailsPanelHeight(360);
  form->GoBtn->click();
  WaitForScroll(*form);
  SettleLayouts();
  const QList<int> searched = form->SplitterPanel->sizes();
  ASSERT_GE(RowsShown(*form->SearchResultsDBGrid), 2);
  QSplitterHandle *bar = form->SplitterPanel->handle(1);
  QTest::mouseDClick(bar, Qt::LeftButton);
  SettleLayouts();
  EXPECT_EQ(form->SplitterPanel->sizes().value(0), 0);
  EXPECT_EQ(form->SplitterPanel->sizes().value(1), searched.value(0) + searched.value(1));
  QTest::mouseDClick(bar, Qt::LeftButton);
  SettleLayouts();
  EXPECT_EQ(form->SplitterPanel->sizes(), searched);
  EXPECT_GE(RowsShown(*form->SearchResultsDBGrid), 2);
  EXPECT_EQ(messages.Texts(), QStringList());
}

// A form that asks for less than its header and pages need at least gets
// what they need where the window has room: no scroll bar over the whole
// pane with next to nothing to scroll, and the results keep their rows.
TEST_F(MaintenanceFrmTest, TheDetailsPaneTakesWhatItsContentNeedsWhereThereIsRoom) {
  AddWidget(QStringLiteral("Anvil"));
  AddWidget(QStringLiteral("Bench"));
  TWidgetDetailsFrm *form = OpenForm();
  form->resize(1000, 800);
  form->show();
  SettleLayouts();
  auto *pane = form->TemplateDetailsPanel->findChild<QScrollArea *>(QStringLiteral("TemplateDetailsPanelScroller"));
  ASSERT_NE(pane, nullptr);
  const int needs = pane->widget()->minimumSizeHint().height();
  ASSERT_GT(needs, 80);
  form->SetDetailsPanelHeight(needs / 2);
  SettleLayouts();
  EXPECT_EQ(pane->verticalScrollBar()->maximum(), 0) << pane->height() << " of " << needs;
  form->GoBtn->click();
  WaitForScroll(*form);
  SettleLayouts();
  EXPECT_EQ(RowsShown(*form->SearchResultsDBGrid), 2);

  // Shrunk and edited again: the content's height is where Edit brings the
  // pane back to.
  const int total = form->SplitterPanel->sizes().value(0) + form->SplitterPanel->sizes().value(1);
  form->SplitterPanel->setSizes({total, 0});
  Edit(*form);
  SettleLayouts();
  EXPECT_EQ(pane->verticalScrollBar()->maximum(), 0) << pane->height() << " of " << needs;
  EXPECT_EQ(messages.Texts(), QStringList());
}
