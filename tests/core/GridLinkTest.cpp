/*
 * Drives a QTableView tied to an in-memory dataset through TGridLink, with simulated mouse and
 * keyboard input on one side and direct dataset calls on the other, and checks that both end on
 * the same record. The fixtures fill the tables, show the view and then let a test act, because
 * clicks need real cell positions. A count of AfterScroll calls reveals cursor moves that echo
 * back from the grid. Later fixtures build on this to test adding rows with the Down key, and
 * lookup columns that store a key but show text from a second table.
 */
#include "DataSet.h"
#include "DataSetModel.h"
#include "Exceptions.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "ScriptedMessages.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QAbstractEventDispatcher>
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// What an object's timers would do once they run out, done now: the test
// need not wait for them.
void fireTimersOf(QObject &object) {
  for (const QAbstractEventDispatcher::TimerInfo &timer :
       QAbstractEventDispatcher::instance()->registeredTimers(&object)) {
    // The event is delivered directly, before sendEvent returns. The loop runs over a list
    // returned by value, so a handler may kill its timer without upsetting the iteration.
    QTimerEvent due(timer.timerId);
    QCoreApplication::sendEvent(&object, &due);
  }
}

// A field of the list rows a dropped-down combo offers (its view's rows).
QStringList offeredValues(const TLookupComboBox &combo, const TDataSet &list, int field) {
  QStringList values;
  // Any other kind of model gives null here, and the result is then an empty list.
  const auto *model = qobject_cast<const TDataSetModel *>(combo.model());
  // The drop-down may show fewer rows than the list holds, so a row of its model is translated to
  // the dataset's row before the value is read.
  for (int row = 0; model && row < model->rowCount(); ++row)
    values << list.ValueAt(model->DataSetRowOf(row), field).toString();
  return values;
}

// A grid of five assets over a memory table, shown on the offscreen screen.
class GridLinkTest : public ::testing::Test {
protected:
  // The link already exists when the fields and rows are added, so the grid learns of them from
  // the dataset's changes and not from a table that was full at the start.
  void SetUp() override {
    table.AddField(QStringLiteral("AssetID"), TFieldType::ftInteger);
    table.AddField(QStringLiteral("Name"), TFieldType::ftString);
    table.Open();
    for (const auto &[id, name] : std::vector<std::pair<int, const char *>>{
             {1, "Pump"}, {2, "Boiler"}, {3, "Lift"}, {4, "Chiller"}, {5, "Fan"}}) {
      table.Append();
      table.FieldByName(u"AssetID").SetValue(id);
      table.FieldByName(u"Name").SetValue(QString::fromLatin1(name));
      table.Post();
    }
    // Appending leaves the cursor on the row added last, and the tests count from the first.
    table.First();
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Hooked up after the filling and First, so that scrolls starts at 0 for the test's own moves.
    table.AfterScroll = [this](TDataSet &) { ++scrolls; };
  }

  // As a user does it: the press before the double click.
  void doubleClick(QPoint at) {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
  }
  int viewRow() const { return view.currentIndex().row(); }
  bool rowSelected(int row) const { return view.selectionModel()->isRowSelected(row, {}); }
  int id() const { return table.FieldByName(u"AssetID").AsInteger(); }
  // Gives viewport coordinates, as the mouse calls on view.viewport() expect. The column is the
  // model's, wherever the header may have moved it.
  QPoint cellCentre(int row, int column = 0) const {
    return view.visualRect(link.Model()->index(row, column)).center();
  }
  // Gives coordinates in the header's own viewport, with horizontal scrolling taken into account:
  // a section that starts at 100 and is 80 wide has its centre at x = 140.
  QPoint titleCentre(int column) const {
    const QHeaderView *header = view.horizontalHeader();
    return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2};
  }

  TMemTable table;
  QTableView view;
  // Declared after the table and the view because it takes their addresses on construction.
  // Members are destroyed in reverse order, so the link goes while both still exist.
  TGridLink link{&view, &table};
  int scrolls = 0;
};

TEST_F(GridLinkTest, StartsOnTheDataSetsCurrentRow) {
  EXPECT_EQ(viewRow(), 0);
  EXPECT_TRUE(rowSelected(0));
  EXPECT_EQ(view.model(), link.Model());
}

TEST_F(GridLinkTest, ClickingARowMovesTheCursorOnce) {
  // View rows count from 0 and RecNo from 1, so row 2 is record 3. One scroll for the click means
  // the grid, on following the cursor, did not move the dataset a second time.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
  EXPECT_EQ(table.RecNo(), 3);
  EXPECT_EQ(scrolls, 1);
  QTest::keyClick(&view, Qt::Key_Down);
  EXPECT_EQ(table.RecNo(), 4);
  EXPECT_EQ(viewRow(), 3);
  EXPECT_EQ(view.currentIndex().column(), 1);
  EXPECT_EQ(scrolls, 2);
}

// The row under the mouse is the row chosen, even when the grid scrolls it
// into full view.
TEST_F(GridLinkTest, ClickingAPartlyShownBottomRowChoosesThatRow) {
  const int rowHeight = view.rowHeight(0);
  // The view's height less its viewport's is what the frame and titles take. Two and a half rows
  // are added to that: with rows 24 pixels high the viewport gets 60, which shows two rows whole
  // and 12 pixels of the third.
  view.resize(400, view.height() - view.viewport()->height() + rowHeight * 5 / 2);
  QCoreApplication::processEvents();
  const QRect third = view.visualRect(link.Model()->index(2, 1));
  ASSERT_GT(third.bottom(), view.viewport()->height()) << "the third row must be cut off";
  // Three pixels below the row's top is inside the part that shows. The move with the button held
  // matters: had the row scrolled away on the press, the move would fall on another row and could
  // take the selection there.
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, {third.center().x(), third.top() + 3});
  QTest::mouseMove(view.viewport(), {third.center().x(), third.top() + 4});
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, {third.center().x(), third.top() + 4});
  QCoreApplication::processEvents();
  // Later too (once no double click can come), the chosen row stays under
  // the mouse: the row that would take its place there looks chosen.
  const int scrolledTo = view.verticalScrollBar()->value();
  fireTimersOf(view);
  EXPECT_EQ(view.verticalScrollBar()->value(), scrolledTo);
  EXPECT_EQ(view.indexAt({third.center().x(), third.top() + 4}).row(), 2);
  EXPECT_EQ(table.RecNo(), 3);
  EXPECT_EQ(viewRow(), 2);
  EXPECT_TRUE(rowSelected(2));
  EXPECT_EQ(view.selectionModel()->selectedRows().size(), 1);
  // A drag past the edge still scrolls.
  EXPECT_TRUE(view.hasAutoScroll());
}

struct CursorMove {
  const char *name;
  std::function<void(TMemTable &)> move;
  int scrolls; // as many as the move itself makes: none come back from the grid
};

// googletest finds this overload by the argument's type and prints the case's name in place of the
// object's bytes.
void PrintTo(const CursorMove &m, std::ostream *os) { *os << m.name; }

// GridLinkTest already derives from testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class GridLinkCursorTest : public GridLinkTest, public ::testing::WithParamInterface<CursorMove> {};

TEST_P(GridLinkCursorTest, TheGridFollowsTheCursor) {
  // The checks follow at once with no events run in between, so the grid has to be on the new row
  // by the time the move returns.
  GetParam().move(table);
  EXPECT_EQ(viewRow(), table.RecNo() - 1);
  EXPECT_TRUE(rowSelected(table.RecNo() - 1));
  EXPECT_EQ(view.selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(link.Model()->index(viewRow(), 0).data().toInt(), id());
  EXPECT_EQ(scrolls, GetParam().scrolls);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, GridLinkCursorTest,
    ::testing::Values(CursorMove{"Locate", [](TMemTable &t) { t.Locate(QStringLiteral("AssetID"), 4); }, 1},
                      CursorMove{"Next", [](TMemTable &t) { t.Next(); }, 1},
                      CursorMove{"Last", [](TMemTable &t) { t.Last(); }, 1},
                      CursorMove{"Append", [](TMemTable &t) { t.Append(); }, 1},
                      CursorMove{"InsertThenCancel",
                                 [](TMemTable &t) {
                                   // Next alone counts one scroll, as its own case shows, which
                                   // leaves one for Insert and Cancel together.
                                   t.Next();
                                   t.Insert();
                                   t.Cancel();
                                 },
                                 2},
                      CursorMove{"Delete",
                                 [](TMemTable &t) {
                                   t.Locate(QStringLiteral("AssetID"), 3);
                                   t.Delete();
                                 },
                                 2},
                      CursorMove{"DeleteTheLast",
                                 [](TMemTable &t) {
                                   t.Last();
                                   // No row is left below the deleted one, so the cursor has to
                                   // settle on a remaining row and the grid has to go there with
                                   // it.
                                   t.Delete();
                                 },
                                 2},
                      CursorMove{"SortKeepsTheRecord",
                                 [](TMemTable &t) {
                                   t.Locate(QStringLiteral("AssetID"), 2);
                                   // By descending name the order is Pump, Lift, Fan, Chiller,
                                   // Boiler. The current record, Boiler, therefore goes from the
                                   // second row to the fifth, and the selection must go with it.
                                   t.SetSort(QStringLiteral("Name DESC"));
                                 },
                                 2},
                      CursorMove{"Filter",
                                 [](TMemTable &t) {
                                   t.SetFilter(QStringLiteral("AssetID > 2"));
                                   // The cursor stands on asset 1, which the filter shuts out, so
                                   // turning the filter on forces a move to one of the three rows
                                   // left. The expression is set first so that it is in place at
                                   // that moment.
                                   t.SetFiltered(true);
                                 },
                                 1},
                      CursorMove{"AfterDisabledControls",
                                 [](TMemTable &t) {
                                   // The cursor goes to record 5 and back to 4 while the controls
                                   // are disabled. Once EnableControls returns the grid must show
                                   // row 3, the place where the cursor ended.
                                   t.DisableControls();
                                   t.Last();
                                   t.Prior();
                                   t.EnableControls();
                                 },
                                 2}),
    [](const ::testing::TestParamInfo<CursorMove> &info) { return std::string(info.param.name); });

TEST_F(GridLinkTest, AnEmptyDataSetLeavesNoRowSelected) {
  table.Close();
  EXPECT_FALSE(view.currentIndex().isValid());
  // The memory table comes back from Close without its rows, so there is nothing to select until
  // the Append below.
  table.Open();
  EXPECT_FALSE(view.currentIndex().isValid());
  table.Append();
  EXPECT_EQ(viewRow(), 0);
}

TEST_F(GridLinkTest, ARowThatCannotBeLeftKeepsTheGridOnIt) {
  ScriptedMessages messages;
  // An exception from BeforePost stops the post. Clicking another row has to post the edited one
  // first, so this is what makes row 2 impossible to leave.
  table.BeforePost = [](TDataSet &) { throw EDatabaseError(QStringLiteral("A name is needed")); };
  table.Locate(QStringLiteral("AssetID"), 2);
  table.Edit();
  table.FieldByName(u"Name").SetValue(QString());
  // Locate has already counted one scroll; from here on the refused click should add none.
  scrolls = 0;
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(4));
  // Lets anything the click has queued run before the grid's position is judged.
  QCoreApplication::processEvents();
  EXPECT_EQ(messages.Last(), QStringLiteral("A name is needed"));
  EXPECT_EQ(table.State(), TDataSetState::dsEdit);
  EXPECT_EQ(table.RecNo(), 2);
  EXPECT_EQ(viewRow(), 1);
  EXPECT_TRUE(rowSelected(1));
  EXPECT_EQ(scrolls, 0);
}

TEST_F(GridLinkTest, DoubleClickAndEnterAreSignalledOnTheRow) {
  QSignalSpy doubleClicked(&link, &TGridLink::doubleClicked);
  doubleClick(cellCentre(3));
  EXPECT_EQ(doubleClicked.size(), 1);
  EXPECT_EQ(table.RecNo(), 4);
  // Five pixels above the bottom of the viewport there is no row, so the signal must stay away and
  // the cursor must stay on record 4, as the last check confirms.
  doubleClick(QPoint(5, view.viewport()->height() - 5));
  EXPECT_EQ(doubleClicked.size(), 1); // below the last row

  QSignalSpy entered(&link, &TGridLink::enterPressed);
  QTest::keyClick(&view, Qt::Key_Return);
  // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are tried.
  // RecNo stays at 4 because Enter must not step to the next row either.
  QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(entered.size(), 2);
  EXPECT_EQ(table.RecNo(), 4);
}

TEST_F(GridLinkTest, ColumnTitlesSortAscendingThenDescending) {
  table.Locate(QStringLiteral("AssetID"), 3);
  // By ascending name the rows are Boiler, Chiller, Fan, Lift, Pump. Asset 3, the Lift, is in row
  // 3 after this click and in row 1 after the second one reverses the order.
  QTest::mouseClick(view.horizontalHeader()->viewport(), Qt::LeftButton, {}, titleCentre(1));
  EXPECT_EQ(table.Sort(), QStringLiteral("Name"));
  EXPECT_EQ(link.Model()->index(0, 1).data().toString(), QStringLiteral("Boiler"));
  EXPECT_EQ(view.horizontalHeader()->sortIndicatorSection(), 1);
  EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
  QTest::mouseClick(view.horizontalHeader()->viewport(), Qt::LeftButton, {}, titleCentre(1));
  EXPECT_EQ(table.Sort(), QStringLiteral("Name DESC"));
  EXPECT_EQ(link.Model()->index(0, 1).data().toString(), QStringLiteral("Pump"));
  // The record stays current wherever it went.
  EXPECT_EQ(id(), 3);
  EXPECT_EQ(link.Model()->index(viewRow(), 0).data().toInt(), 3);
  // A sort set by the form shows in the titles.
  table.SetSort(QStringLiteral("AssetID DESC"));
  EXPECT_EQ(view.horizontalHeader()->sortIndicatorSection(), 0);
  EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(GridLinkTest, TheColumnLayoutKeepsOrderAndWidths) {
  link.SetColumnLayout({{QStringLiteral("Name"), 150, QStringLiteral("Asset"), true},
                        {QStringLiteral("AssetID"), 60, {}, true}});
  QHeaderView *header = view.horizontalHeader();
  EXPECT_EQ(header->sectionSize(0), 150);
  EXPECT_EQ(header->sectionSize(1), 60);
  EXPECT_EQ(link.Model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Asset"));
  // The user widens a column and drags the key to the front.
  header->resizeSection(0, 170);
  header->moveSection(1, 0);
  // A reset (a filter) does not undo what the user did.
  table.SetFilter(QStringLiteral("AssetID < 4"));
  table.SetFiltered(true);
  // Columns are looked up by field name because moveSection changes where a column is shown, not
  // its number in the model. ColumnOf gives that number and visualIndex the place on screen.
  EXPECT_EQ(header->sectionSize(link.Model()->ColumnOf(QStringLiteral("Name"))), 170);
  EXPECT_EQ(header->visualIndex(link.Model()->ColumnOf(QStringLiteral("AssetID"))), 0);
  // The saved layout follows the order on screen, so AssetID comes first although it was declared
  // second, and the widths are those the user left.
  const std::vector<TGridColumn> saved = link.ColumnLayout();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].FieldName, QStringLiteral("AssetID"));
  EXPECT_EQ(saved[0].Width, 60);
  EXPECT_EQ(saved[1].FieldName, QStringLiteral("Name"));
  EXPECT_EQ(saved[1].Width, 170);
  EXPECT_EQ(saved[1].Caption, QStringLiteral("Asset"));

  // An invisible column is left out of the model altogether, so Name becomes column 0. The saved
  // layout still lists AssetID, after the visible column although it was declared before it, so
  // that the user can bring it back.
  link.SetColumnLayout({{QStringLiteral("AssetID"), 0, {}, false}, {QStringLiteral("Name"), 90, {}, true}});
  EXPECT_EQ(link.Model()->columnCount(), 1);
  EXPECT_EQ(header->sectionSize(0), 90);
  const std::vector<TGridColumn> withHidden = link.ColumnLayout();
  ASSERT_EQ(withHidden.size(), 2u);
  EXPECT_EQ(withHidden[1].FieldName, QStringLiteral("AssetID"));
  EXPECT_FALSE(withHidden[1].Visible);
}

// Each column is at least as wide as its caption needs (drawn in bold, as
// the header draws the current cell's), whether its width was declared
// narrower or left to the view; a width the user chose is kept, a wider
// declared one too.
TEST(GridCaptionTest, ColumnsShowTheirCaptionsAndKeepTheUsersWidths) {
  TMemTable assets;
  for (const char *name : {"InstallationDate", "ExpectedLifeYears", "AssetNo", "Notes"})
    assets.AddField(QString::fromLatin1(name), TFieldType::ftString);
  assets.Open();
  assets.Append();
  assets.FieldByName(u"AssetNo").SetValue(QStringLiteral("A-1"));
  assets.Post();
  QTableView view;
  view.resize(900, 200);
  TGridLink link(&view, &assets);
  // Four cases in one layout: a declared width too small for its caption, no declared width, a
  // declared width with room to spare, and a caption of 400 letters that no grid could show whole.
  link.SetColumnLayout({{QStringLiteral("InstallationDate"), 40, QStringLiteral("Installation Date")},
                        {QStringLiteral("ExpectedLifeYears"), 0, {}},
                        {QStringLiteral("AssetNo"), 150, QStringLiteral("Nº")},
                        {QStringLiteral("Notes"), 0, QString(400, QLatin1Char('W'))}});
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QHeaderView *header = view.horizontalHeader();
  QFont bold = header->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  // Just the first two columns must fit their captions in full; the other two are checked against
  // their own limits below.
  for (int c = 0; c < 2; ++c) {
    const QString caption = link.Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_GE(header->sectionSize(c), metrics.horizontalAdvance(caption)) << caption.toStdString();
  }
  EXPECT_EQ(header->sectionSize(2), 150) << "a declared width that is wide enough";
  const int notes = header->sectionSize(3);
  EXPECT_GT(notes, header->defaultSectionSize());
  EXPECT_LT(notes, view.width()) << "a caption too long for the grid does not take all of it";

  // The user narrows a column; the rows read again keep it so.
  header->resizeSection(0, 30);
  // The filter matches the one row there is. What counts is that the rows are read again, when a
  // column narrower than its caption could be widened once more.
  assets.SetFilter(QStringLiteral("AssetNo = 'A-1'"));
  assets.SetFiltered(true);
  EXPECT_EQ(header->sectionSize(0), 30);
}

// Down past the last row of an editable grid adds a row through the list's
// New action (here one that gives the row its key, as a list does) and puts
// the user in the first cell the grid shows.
class GridAppendTest : public GridLinkTest {
protected:
  void SetUp() override {
    GridLinkTest::SetUp();
    link.Model()->SetEditable(true);
    view.setEditTriggers(QAbstractItemView::AllEditTriggers);
    view.setSelectionBehavior(QAbstractItemView::SelectItems);
    link.SetAppendAction(&add);
    // Stands in for a list's New action. The keys it gives, 101 and then 102, cannot clash with
    // the assets 1 to 5.
    QObject::connect(&add, &QAction::triggered, [this] {
      ++added;
      // Ends an edit still open on the current row before another row is begun.
      table.CheckBrowseMode();
      table.Append();
      table.FieldByName(u"AssetID").SetValue(100 + added);
    });
    view.activateWindow();
    view.setFocus();
  }
  // To the open cell when there is one, as the keyboard does.
  void down() {
    // indexWidget gives the editor open in the current cell, or null when there is none, and then
    // the view itself gets the key.
    QWidget *editor = view.indexWidget(view.currentIndex());
    QTest::keyClick(editor ? editor : static_cast<QWidget *>(&view), Qt::Key_Down);
  }
  int nameColumn() const { return link.Model()->ColumnOf(QStringLiteral("Name")); }

  QAction add;
  int added = 0;
};

TEST_F(GridAppendTest, DownOnTheLastRowAddsOneAndOpensItsFirstCell) {
  // The user has dragged the name to the front: that is the first cell.
  view.horizontalHeader()->moveSection(view.horizontalHeader()->visualIndex(nameColumn()), 0);
  table.Last();
  down();
  EXPECT_EQ(added, 1);
  EXPECT_EQ(link.Model()->rowCount(), 6);
  EXPECT_EQ(table.State(), TDataSetState::dsInsert);
  EXPECT_EQ(view.currentIndex().row(), 5);
  EXPECT_EQ(view.currentIndex().column(), nameColumn());
  auto *editor = qobject_cast<QLineEdit *>(view.indexWidget(view.currentIndex()));
  ASSERT_NE(editor, nullptr);

  // Nothing typed: no second empty row.
  down();
  // The key went to the open editor this time. The new row is still untouched, and that is what
  // keeps Down from adding another.
  EXPECT_EQ(added, 1);
  EXPECT_EQ(link.Model()->rowCount(), 6);

  // What is typed in the open cell is kept, and the next row follows.
  QTest::keyClicks(editor, QStringLiteral("Hose"));
  down();
  EXPECT_EQ(added, 2);
  EXPECT_EQ(link.Model()->rowCount(), 7);
  // Row 5 is the first row added, kept with its typed name and its key 101; the user is now in row
  // 6, which has key 102.
  EXPECT_EQ(link.Model()->index(5, nameColumn()).data().toString(), QStringLiteral("Hose"));
  EXPECT_EQ(link.Model()->index(5, link.Model()->ColumnOf(QStringLiteral("AssetID"))).data().toInt(), 101);
  EXPECT_EQ(view.currentIndex().row(), 6);
  EXPECT_EQ(table.FieldByName(u"AssetID").AsInteger(), 102);
}

// A situation in which Down must not add a row. The three cases each take away one condition: an
// editable grid, an enabled action, or a cursor on the last row.
struct NoAppendCase {
  const char *label;
  bool editable;
  bool enabled;
  int startRow; // 1-based
  int endRow;   // where Down leaves the cursor
};

void PrintTo(const NoAppendCase &c, std::ostream *os) { *os << c.label; }

class GridNoAppendTest : public GridAppendTest, public ::testing::WithParamInterface<NoAppendCase> {};

TEST_P(GridNoAppendTest, DownMovesOnlyWhereItMay) {
  const NoAppendCase &c = GetParam();
  link.Model()->SetEditable(c.editable);
  add.setEnabled(c.enabled);
  // The setup leaves a grid that would add a row, so the two lines above and this one decide the
  // outcome. In the "RowsBelow" case Down goes from record 3 to 4 as an ordinary move.
  table.SetRecNo(c.startRow);
  down();
  EXPECT_EQ(added, 0);
  EXPECT_EQ(link.Model()->rowCount(), 5);
  EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(table.RecNo(), c.endRow);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridNoAppendTest,
                         ::testing::Values(NoAppendCase{"ReadOnlyGrid", false, true, 5, 5},
                                           NoAppendCase{"NewNotAllowedNow", true, false, 5, 5},
                                           NoAppendCase{"RowsBelow", true, true, 3, 4}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace

namespace {

// A column of keys shown and chosen through a list of names.
class GridLookupColumnTest : public ::testing::Test {
protected:
  void SetUp() override {
    kinds.AddField(QStringLiteral("KindID"), TFieldType::ftInteger);
    kinds.AddField(QStringLiteral("KindDesc"), TFieldType::ftString);
    kinds.Open();
    for (const auto &[id, text] : std::vector<std::pair<int, const char *>>{{1, "Electrical"}, {2, "Plumbing"}})
      add(kinds, {id, QString::fromLatin1(text)});
    rows.AddField(QStringLiteral("RowID"), TFieldType::ftInteger);
    rows.AddField(QStringLiteral("KindID"), TFieldType::ftInteger);
    rows.Open();
    // The three rows hold a key the list knows (2), no key at all, and a key the list lacks (9).
    // The tests refer to them as rows 0, 1 and 2.
    add(rows, {10, 2});
    add(rows, {11, QVariant()});
    add(rows, {12, 9});
    // The KindID column keeps a pointer to kinds, which is declared before the link and so
    // outlives it.
    link.SetColumnLayout({{QStringLiteral("RowID"), 60, QStringLiteral("ID")},
                          {.FieldName = QStringLiteral("KindID"),
                           .Caption = QStringLiteral("Kind"),
                           .LookupList = &kinds,
                           .LookupKey = QStringLiteral("KindID"),
                           .LookupText = QStringLiteral("KindDesc")}});
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  // Values go into the fields by position, in the order of the AddField calls, so there may be no
  // more values than fields. An invalid QVariant stands for no value.
  static void add(TMemTable &table, const QVariantList &values) {
    table.Append();
    for (int f = 0; f < values.size(); ++f)
      table.Fields(f).SetValue(values[f]);
    table.Post();
  }
  QString shown(int row) const { return link.Model()->index(row, 1).data().toString(); }

  TMemTable kinds, rows;
  QTableView view;
  TGridLink link{&view, &rows};
};

TEST_F(GridLookupColumnTest, ShowsTheListsTextForTheKeyAndNothingForNoneOrAnUnknownOne) {
  EXPECT_EQ(shown(0), QStringLiteral("Plumbing"));
  EXPECT_EQ(shown(1), QString());
  EXPECT_EQ(shown(2), QString());
  // The edit role still gives the stored key, 2, where the display role gives "Plumbing".
  EXPECT_EQ(link.Model()->index(0, 1).data(Qt::EditRole).toInt(), 2);
  // The key is a number, the cell a text: it is aligned as text.
  EXPECT_EQ(link.Model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
}

TEST_F(GridLookupColumnTest, ChoosingInTheCellWritesTheKeyAndLeavesTheListWhereItWas) {
  link.Model()->SetEditable(true);
  // Puts the list on a known record, the second, so that the last check can tell whether looking
  // up and choosing moved its cursor.
  kinds.Last();
  const QModelIndex cell = link.Model()->index(1, 1);
  view.setCurrentIndex(cell);
  view.edit(cell);
  // The editor is found by its object name, which is the field's name followed by "LuCmb".
  auto *combo = view.findChild<TLookupComboBox *>(QStringLiteral("KindIDLuCmb"));
  ASSERT_NE(combo, nullptr);
  combo->SetKeyValue(1);
  // The delegate is asked directly to write the choice, so the test does not depend on focus
  // leaving the cell. It is the key 1 that reaches the row, not the text.
  view.itemDelegateForColumn(1)->setModelData(combo, link.Model(), cell);
  EXPECT_EQ(rows.ValueAt(1, 1).toInt(), 1);
  EXPECT_EQ(shown(1), QStringLiteral("Electrical"));
  EXPECT_EQ(kinds.RecNo(), 2);
}

// When the record's edit ends, a cell still open closes without writing:
// the grid must not look editable in browse.
TEST_F(GridLookupColumnTest, ACellLeftOpenClosesWhenTheGridStopsTakingEdits) {
  link.Model()->SetEditable(true);
  const QModelIndex cell = link.Model()->index(0, 1);
  view.setCurrentIndex(cell);
  view.edit(cell);
  auto *combo = view.findChild<TLookupComboBox *>(QStringLiteral("KindIDLuCmb"));
  ASSERT_NE(combo, nullptr);
  // A choice made but not yet written: the row must still hold key 2 at the end, although the
  // combo already has 1.
  combo->SetKeyValue(1);
  link.Model()->SetEditable(false);
  // A view disposes of its editors with deleteLater, and no event loop runs here to carry that
  // out, so the deletion is delivered by hand before the combo is searched for.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view.indexWidget(cell), nullptr);
  EXPECT_EQ(view.findChild<TLookupComboBox *>(QStringLiteral("KindIDLuCmb")), nullptr);
  EXPECT_EQ(rows.ValueAt(0, 1).toInt(), 2);
}

// Captions are kept per key while the list stays as it was: whatever
// changes the list's rows or its fields, the cells show the list as it is
// now.
struct LookupListChange {
  const char *label;
  std::function<void(TMemTable &kinds)> change;
  QStringList shown; // rows 10 (kind 2), 11 (none) and 12 (kind 9)
};

void PrintTo(const LookupListChange &c, std::ostream *os) { *os << c.label; }

// Puts the list's row of a key in edit with one field changed.
void EditKind(TMemTable &kinds, int key, const char16_t *field, const QVariant &value) {
  kinds.Locate(QStringLiteral("KindID"), key);
  kinds.Edit();
  // The edit is left open on purpose. The caller posts it, cancels it or, as in
  // "text_being_edited", leaves it so.
  kinds.FieldByName(field).SetValue(value);
}

// Adds kind 9, "Gas".
void AddGas(TMemTable &kinds) {
  // Row 12 already holds key 9, so its empty cell gets a text as soon as this row is in the list.
  kinds.Append();
  kinds.FieldByName(u"KindID").SetValue(9);
  kinds.FieldByName(u"KindDesc").SetValue(QStringLiteral("Gas"));
  kinds.Post();
}

class GridLookupCaptionTest : public GridLookupColumnTest,
                              public ::testing::WithParamInterface<LookupListChange> {};

TEST_P(GridLookupCaptionTest, TheCellsFollowTheListsRows) {
  const LookupListChange &c = GetParam();
  // Reading the cells first fills whatever captions are kept; without it the change would have
  // nothing stale to leave behind. The extra parentheses keep the commas inside the braces from
  // splitting the macro's arguments.
  ASSERT_EQ((QStringList{shown(0), shown(1), shown(2)}), (QStringList{QStringLiteral("Plumbing"), QString(), QString()}));
  c.change(kinds);
  EXPECT_EQ((QStringList{shown(0), shown(1), shown(2)}), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, GridLookupCaptionTest,
    ::testing::Values(
        LookupListChange{"text_edited",
                         [](TMemTable &kinds) {
                           EditKind(kinds, 2, u"KindDesc", QStringLiteral("Pipework"));
                           kinds.Post();
                         },
                         {QStringLiteral("Pipework"), QString(), QString()}},
        // What is being typed into the list's row shows at once; Cancel
        // takes it back.
        LookupListChange{"text_being_edited",
                         [](TMemTable &kinds) { EditKind(kinds, 2, u"KindDesc", QStringLiteral("Pipes")); },
                         {QStringLiteral("Pipes"), QString(), QString()}},
        LookupListChange{"edit_cancelled",
                         [](TMemTable &kinds) {
                           EditKind(kinds, 2, u"KindDesc", QStringLiteral("Pipes"));
                           kinds.Cancel();
                         },
                         {QStringLiteral("Plumbing"), QString(), QString()}},
        LookupListChange{"key_changed",
                         [](TMemTable &kinds) {
                           // The row keeps its text and changes its key from 2 to 9, so "Plumbing"
                           // leaves row 10 and appears in row 12.
                           EditKind(kinds, 2, u"KindID", 9);
                           kinds.Post();
                         },
                         {QString(), QString(), QStringLiteral("Plumbing")}},
        LookupListChange{"row_added",
                         [](TMemTable &kinds) { AddGas(kinds); },
                         {QStringLiteral("Plumbing"), QString(), QStringLiteral("Gas")}},
        LookupListChange{"row_deleted",
                         [](TMemTable &kinds) {
                           kinds.Locate(QStringLiteral("KindID"), 2);
                           kinds.Delete();
                         },
                         {QString(), QString(), QString()}},
        LookupListChange{"written_in_place",
                         [](TMemTable &kinds) {
                           // Row and field count from 0, so this is the KindDesc of the second
                           // kind. It is written without Edit or Post, a way of changing the list
                           // that must refresh the captions too.
                           kinds.SetValueAt(1, 1, QStringLiteral("Drains"));
                         },
                         {QStringLiteral("Drains"), QString(), QString()}},
        LookupListChange{"closed", [](TMemTable &kinds) { kinds.Close(); }, {QString(), QString(), QString()}},
        // Read again with other columns: the key and text are found anew.
        LookupListChange{"reopened_with_other_columns",
                         [](TMemTable &kinds) {
                           kinds.Close();
                           // The two fields come back in the opposite order, so a field position
                           // remembered from before would read the text as the key. The old rows
                           // are gone with the Close, which leaves "Gas" as the one match.
                           kinds.FieldDefs.clear();
                           kinds.AddField(QStringLiteral("KindDesc"), TFieldType::ftString);
                           kinds.AddField(QStringLiteral("KindID"), TFieldType::ftInteger);
                           kinds.Open();
                           AddGas(kinds);
                         },
                         {QString(), QString(), QStringLiteral("Gas")}}),
    [](const auto &info) { return std::string(info.param.label); });

// A column whose choices depend on the other rows (a kind another row holds
// is not offered); the list's own filter holds in the drop-down and after it.
// While one cell's drop-down is down, the other cells keep their captions.
TEST_F(GridLookupColumnTest, ACellOffersOnlyWhatItsColumnAllowsForItsRow) {
  add(kinds, {3, QStringLiteral("Cleaning")});
  // This is the list's own filter, apart from what the column allows. Kind 3 is free in every row,
  // so if it were offered, this filter would have been lost.
  kinds.OnFilterRecord = [](TDataSet &kind) { return kind.FieldByName(u"KindID").AsInteger() != 3; };
  kinds.SetFiltered(true);
  link.SetColumnLayout({{QStringLiteral("RowID"), 60, QStringLiteral("ID")},
                        {.FieldName = QStringLiteral("KindID"),
                         .Caption = QStringLiteral("Kind"),
                         .LookupList = &kinds,
                         .LookupKey = QStringLiteral("KindID"),
                         .LookupText = QStringLiteral("KindDesc"),
                         .LookupOffers = [this](const QVariant &key, int row) {
                           // The row being edited is skipped, as otherwise its own kind would
                           // count as taken and vanish from its drop-down.
                           for (int other = 0; other < rows.RecordCount(); ++other)
                             if (other != row && rows.ValueAt(other, 1) == key)
                               return false;
                           return true;
                         }}});
  link.Model()->SetEditable(true);
  const auto offered = [this](int row) {
    // The combo is created as a child of this widget and is destroyed with it when the lambda
    // returns.
    QWidget parent;
    auto *combo = qobject_cast<TLookupComboBox *>(view.itemDelegateForColumn(1)->createEditor(
        &parent, QStyleOptionViewItem(), link.Model()->index(row, 1)));
    // ASSERT_NE cannot be used in a lambda that returns a value, so a failed check is followed by
    // an early return with an empty list.
    EXPECT_NE(combo, nullptr);
    QStringList kindsOffered;
    if (!combo)
      return kindsOffered;
    // The cells' captions are taken before the drop-down opens and compared while it is down,
    // since both read the same list.
    const QStringList captions{shown(0), shown(1), shown(2)};
    combo->showPopup();
    kindsOffered = offeredValues(*combo, kinds, 1);
    EXPECT_EQ((QStringList{shown(0), shown(1), shown(2)}), captions);
    combo->hidePopup();
    // Lets whatever closing the drop-down has queued run before the list is looked at again.
    QApplication::processEvents();
    return kindsOffered;
  };
  // Row 1 has no kind. Kind 2 is held by row 0 and kind 3 is filtered out, which leaves kind 1.
  // For row 0, below, its own kind 2 is offered as well.
  EXPECT_EQ(offered(1), QStringList{QStringLiteral("Electrical")});
  EXPECT_EQ(offered(0), (QStringList{QStringLiteral("Electrical"), QStringLiteral("Plumbing")}));
  EXPECT_TRUE(kinds.Filtered());
  // Three kinds less the filtered one: the list is back to its own filter, neither narrower nor
  // wider than before the drop-downs.
  EXPECT_EQ(kinds.RecordCount(), 2);
  EXPECT_EQ(shown(0), QStringLiteral("Plumbing"));
}

// A column whose list shows "code - description", offers only the active
// rows that its filter lets through, and reads its list again when asked.
class GridCompositeLookupTest : public ::testing::Test {
protected:
  void SetUp() override {
    accounts.AddField(QStringLiteral("AccountID"), TFieldType::ftInteger);
    accounts.AddField(QStringLiteral("Code"), TFieldType::ftString);
    accounts.AddField(QStringLiteral("Description"), TFieldType::ftString);
    accounts.AddField(QStringLiteral("InActive"), TFieldType::ftBoolean);
    accounts.AddField(QStringLiteral("Expense"), TFieldType::ftBoolean);
    accounts.Open();
    add(accounts, {1, "41", "Sales", false, false});
    add(accounts, {2, "61", "Repairs", false, true});
    // The row added below holds this account, which is inactive. Its cell must go on showing it
    // although it can no longer be chosen.
    add(accounts, {3, "62", "Old repairs", true, true});
    add(accounts, {4, "63", "Cleaning", false, true});
    rows.AddField(QStringLiteral("RowID"), TFieldType::ftInteger);
    rows.AddField(QStringLiteral("ExpenseID"), TFieldType::ftInteger);
    rows.Open();
    add(rows, {10, 3});
    // The layout names the filter on Expense but not the InActive field; inactive rows are
    // expected to be left out all the same.
    link.SetColumnLayout({{.FieldName = QStringLiteral("ExpenseID"),
                           .Caption = QStringLiteral("Expense Account"),
                           .LookupList = &accounts,
                           .LookupKey = QStringLiteral("AccountID"),
                           .LookupText = QStringLiteral("Code"),
                           .LookupMore = {QStringLiteral("Description")},
                           .LookupFilter = QStringLiteral("Expense = 1")}});
    link.Model()->SetEditable(true);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  static void add(TMemTable &table, const QVariantList &values) {
    table.Append();
    for (int f = 0; f < values.size(); ++f)
      table.Fields(f).SetValue(values[f]);
    table.Post();
  }

  TMemTable accounts, rows;
  QTableView view;
  TGridLink link{&view, &rows};
};

TEST_F(GridCompositeLookupTest, CellAndEditorShowCodeAndDescriptionAndTheDropDownOnlyWhatItMayChoose) {
  EXPECT_EQ(link.Model()->index(0, 0).data().toString(), QStringLiteral("62 - Old repairs"));
  const QModelIndex cell = link.Model()->index(0, 0);
  view.setCurrentIndex(cell);
  view.edit(cell);
  auto *combo = view.findChild<TLookupComboBox *>(QStringLiteral("ExpenseIDLuCmb"));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->FaceText(), QStringLiteral("62 - Old repairs"));
  combo->showPopup();
  // Account 1 fails the filter on Expense and account 3 is inactive, so the codes of accounts 2
  // and 4 remain. Field 1 is Code, without the description that the cell adds.
  EXPECT_EQ(offeredValues(*combo, accounts, 1), (QStringList{"61", "63"}));
  EXPECT_EQ(accounts.RecordCount(), 4); // the list itself is not narrowed
  combo->hidePopup();
  QApplication::processEvents();
  EXPECT_EQ(accounts.RecordCount(), 4);
  EXPECT_EQ(link.Model()->index(0, 0).data().toString(), QStringLiteral("62 - Old repairs"));
}

} // namespace
