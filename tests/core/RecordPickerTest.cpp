// A declared picker over a list of the tests' own: the server's search as
// the user types and the rows read narrowed by another box, the caller's
// filter and current record, what OK, Enter and Cancel hand back, the boxes
// over their columns, and a field's picker that fills the field and its
// companion in edit state only.

#include "MaintenanceFrmFixture.h"
#include "ModalDriver.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "KeyTreeModel.h"
#include "ProcCall.h"
#include "FormBuilder.h"
#include "RecordPicker.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTreeView>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

using namespace FormBuilder;

namespace {

using ::PrintTo;

// An empty or null Search matches every name and a null AfterID counts as 0, so a call with
// neither lists keys 1 to 4. Otherwise the name must contain the text in any letter case and the
// key must lie above AfterID: "blue" with AfterID 2 leaves 4. Inactive rows are returned like the
// others, with InActive there to tell them apart. The tests compare ordered lists, so they depend
// on the ORDER BY.
const char *const kPickList = R"SQL(
CREATE OR REPLACE FUNCTION "Widget_Category_Pick"("Search" varchar, "AfterID" integer)
RETURNS TABLE ("CategoryID" integer, "CategoryName" varchar, "Code" varchar, "InActive" boolean)
LANGUAGE sql STABLE AS $$
  SELECT c."CategoryID", c."CategoryName", c."Code", c."InActive"
  FROM (VALUES (1, 'Red'::varchar, 'R'::varchar, false), (2, 'Blue', 'B', false),
               (3, 'Dark Red', 'DR', true), (4, 'Blue-green', 'BG', false))
       AS c("CategoryID", "CategoryName", "Code", "InActive")
  WHERE (coalesce("Widget_Category_Pick"."Search", '') = ''
         OR c."CategoryName" ILIKE '%' || "Widget_Category_Pick"."Search" || '%')
    AND c."CategoryID" > coalesce("Widget_Category_Pick"."AfterID", 0)
  ORDER BY c."CategoryID"
$$;
)SQL";

// Shelves and their bins as a tree of two levels, of two owners.
const char *const kShelves = R"SQL(
CREATE OR REPLACE FUNCTION "Widget_Shelf_Rows"()
RETURNS TABLE ("ShelfID" integer, "BinID" integer, "ShelfName" varchar, "BinName" varchar, "Owner" integer)
LANGUAGE sql IMMUTABLE AS $$
  SELECT * FROM (VALUES (1, NULL::integer, 'Left'::varchar, NULL::varchar, 7), (1, 11, 'Left', 'Bolts', 7),
                        (1, 12, 'Left', 'Nuts', 7), (2, NULL, 'Right', NULL, 7), (3, NULL, 'Top', NULL, 8),
                        (3, 31, 'Top', 'Nails', 8)) AS r
$$;
CREATE OR REPLACE FUNCTION "Widget_Shelf_Children"("ParentShelfID" integer, "Owner" integer)
RETURNS TABLE ("ShelfID" integer, "BinID" integer, "Caption" varchar, "HasChildren" boolean)
LANGUAGE sql STABLE AS $$
  SELECT r."ShelfID", r."BinID", coalesce(r."BinName", r."ShelfName"),
         r."BinID" IS NULL AND EXISTS (SELECT 1 FROM "Widget_Shelf_Rows"() b
                                       WHERE b."ShelfID" = r."ShelfID" AND b."BinID" IS NOT NULL)
  FROM "Widget_Shelf_Rows"() r
  WHERE (r."BinID" IS NULL) = ("Widget_Shelf_Children"."ParentShelfID" IS NULL)
    AND ("Widget_Shelf_Children"."ParentShelfID" IS NULL OR r."ShelfID" = "Widget_Shelf_Children"."ParentShelfID")
    AND ("Widget_Shelf_Children"."Owner" IS NULL OR r."Owner" = "Widget_Shelf_Children"."Owner")
  ORDER BY 3
$$;
CREATE OR REPLACE FUNCTION "Widget_Shelf_Search"("SearchField" integer, "SearchText" varchar, "Owner" integer)
RETURNS TABLE ("ShelfID" integer, "BinID" integer, "NodeKind" integer, "ShelfName" varchar, "BinName" varchar,
               "HasChildren" boolean)
LANGUAGE sql STABLE AS $$
  SELECT r."ShelfID", r."BinID", CASE WHEN r."BinID" IS NULL THEN 0 ELSE 1 END, r."ShelfName", r."BinName",
         r."BinID" IS NULL
  FROM "Widget_Shelf_Rows"() r
  WHERE CASE "Widget_Shelf_Search"."SearchField" WHEN 0 THEN coalesce(r."BinName", r."ShelfName")
                                                 ELSE r."ShelfName" END
        ILIKE '%' || "Widget_Shelf_Search"."SearchText" || '%'
    AND ("Widget_Shelf_Search"."Owner" IS NULL OR r."Owner" = "Widget_Shelf_Search"."Owner")
  ORDER BY r."ShelfName", r."BinName" NULLS FIRST
$$;
)SQL";

// Parts of colours, of which the list reads only the first three and the
// one the caller holds; a colour column the data declares.
const char *const kParts = R"SQL(
CREATE OR REPLACE FUNCTION "Widget_Part_List"("Colour" integer, "Name" varchar, "Active" boolean,
                                              "ShownPartID" integer)
RETURNS TABLE ("PartID" integer, "PartName" varchar, "ColourCode" varchar)
LANGUAGE sql STABLE AS $$
  SELECT p."PartID", p."PartName", p."ColourCode"
  FROM (VALUES (1, 'Axle'::varchar, 'R'::varchar, 1, true), (2, 'Bolt', 'B', 2, true), (3, 'Cog', 'R', 1, true),
               (4, 'Disc', 'B', 2, false), (5, 'Gear', 'R', 1, true), (6, 'Hub', 'B', 2, true))
       AS p("PartID", "PartName", "ColourCode", "ColourID", "Active")
  WHERE p."Active" = "Widget_Part_List"."Active"
    AND ("Widget_Part_List"."Colour" IS NULL OR p."ColourID" = "Widget_Part_List"."Colour")
    AND p."PartName" ILIKE '%' || coalesce("Widget_Part_List"."Name", '') || '%'
    AND (p."PartID" <= 3 OR p."PartID" = "Widget_Part_List"."ShownPartID")
  ORDER BY p."PartID"
$$;
CREATE OR REPLACE FUNCTION "Widget_Part_Columns"()
RETURNS TABLE ("Kind" integer, "Title" varchar)
LANGUAGE sql STABLE AS $$ SELECT * FROM (VALUES (1, 'Colour'::varchar), (9, 'Unknown')) AS c $$;
CREATE OR REPLACE FUNCTION "Widget_Colour_Choices"("Kind" integer)
RETURNS TABLE ("ColourID" integer, "Code" varchar, "ColourName" varchar)
LANGUAGE sql STABLE AS $$ SELECT * FROM (VALUES (1, 'R'::varchar, 'Red'::varchar), (2, 'B', 'Blue')) AS c $$;
)SQL";

// Declares a picker whose columns come from two places: PartName is fixed here, while the rows of
// Widget_Part_Columns are turned into further columns by the lambda. The list's four inputs are
// filled from different sources: Colour from the drop-down, Name from the text box, Active from a
// constant and ShownPartID from the caller's current record.
TPickerDecl PartPicker() {
  const auto colour = [](TDataSet &row) -> std::optional<std::pair<TGridColumn, TPickerSearch>> {
    // Only kind 1 is known here. The data also returns a row of kind 9, which yields no value and
    // therefore neither a column nor a drop-down.
    if (row.FieldByName(u"Kind").AsInteger() != 1)
      return std::nullopt;
    // The grid column shows the code, such as R, but the list is narrowed by the drop-down's key:
    // choosing "R - Red" has to send ColourID 1 to the input Colour, because the procedure
    // compares ColourID and not the code. The two TextFields make up the text of a choice.
    return std::pair{TGridColumn{QStringLiteral("ColourCode"), 8, row.FieldByName(u"Title").AsString()},
                     TPickerSearch{.Field = QStringLiteral("ColourCode"),
                                   .Name = QStringLiteral("ColourCmb"),
                                   .Input = QStringLiteral("Colour"),
                                   .Choices = TPickerChoices{.Procedure = QStringLiteral("Widget_Colour_Choices"),
                                                             .Inputs = {{QStringLiteral("Kind"), 1}},
                                                             .KeyField = QStringLiteral("ColourID"),
                                                             .TextFields = {QStringLiteral("Code"),
                                                                            QStringLiteral("ColourName")}}}};
  };
  // Active is a constant input that no box changes, which keeps part 4 off the list. CurrentInput
  // names the input that carries the caller's record, and the procedure returns that row even past
  // its first three as long as the other conditions hold for it.
  return {.ClassName = QStringLiteral("TWidgetPartPickDlg"),
          .Title = QStringLiteral("Select a part"),
          .Procedure = QStringLiteral("Widget_Part_List"),
          .ListName = QStringLiteral("PartSP"),
          .GridName = QStringLiteral("PartGrid"),
          .KeyField = QStringLiteral("PartID"),
          .Columns = {{QStringLiteral("PartName"), 20, QStringLiteral("Part")}},
          .WidthsInChars = true,
          .Search = {{.Field = QStringLiteral("PartName"), .Name = QStringLiteral("PartEdit"),
                      .Input = QStringLiteral("Name")}},
          .ColumnsFrom = TPickerColumnsFrom{.Procedure = QStringLiteral("Widget_Part_Columns"), .Column = colour},
          .BoxRowName = QStringLiteral("PartFilterPnl"),
          .BoxesScroll = true,
          .Inputs = {{QStringLiteral("Active"), true}},
          .CurrentInput = QStringLiteral("ShownPartID")};
}

// The name ties the declaration to its registration, to the pick by name and to the removal
// afterwards, so these have to use the same constant.
const QString kShelfPicker = QStringLiteral("TWidgetShelfPickDlg");

// Declares a tree instead of a grid, so there is no Procedure and there are no Columns. Levels run
// from the outside in, and ParentInputs has one entry fewer because bins have nothing below them.
// SearchCaptions follows NodeKind, where 0 is a shelf and 1 a bin. SearchFields follows the
// SearchField input, where 0 looks in a node's own name and any other value in the shelf's name.
// Reordering either list means changing the SQL as well.
TPickerDecl ShelfPicker() {
  return {.ClassName = kShelfPicker,
          .Title = QStringLiteral("Select a shelf or bin"),
          .KeyField = QStringLiteral("ShelfID"),
          .Tree = TPickerTree{.Levels = {QStringLiteral("ShelfID"), QStringLiteral("BinID")},
                              .ChildrenProcedure = QStringLiteral("Widget_Shelf_Children"),
                              .ChildrenListName = QStringLiteral("ShelvesSP"),
                              .ParentInputs = {QStringLiteral("ParentShelfID")},
                              .CaptionField = QStringLiteral("Caption"),
                              .HasChildrenField = QStringLiteral("HasChildren"),
                              .SearchProcedure = QStringLiteral("Widget_Shelf_Search"),
                              .SearchListName = QStringLiteral("ShelfSearchSP"),
                              .SearchTextInput = QStringLiteral("SearchText"),
                              .SearchFieldInput = QStringLiteral("SearchField"),
                              .KindField = QStringLiteral("NodeKind"),
                              .SearchCaptions = {QStringLiteral("ShelfName"), QStringLiteral("BinName")},
                              .SearchFields = {QStringLiteral("Name"), QStringLiteral("Shelf")},
                              .FilterInputs = {QStringLiteral("Owner")},
                              .TreeName = QStringLiteral("ShelfTV"),
                              .NodesName = QStringLiteral("ShelfNodesMT"),
                              .SearchBoxName = QStringLiteral("ShelfSearchEdit"),
                              .SearchFieldName = QStringLiteral("ShelfSearchCmb")}};
}

// The tree as "Shelf[Bin,..]", every node opened first.
QString Outline(TPickerDlg &dlg) {
  // Reads the dialog's model but opens nodes through its view, since a level is read when its
  // parent opens. Afterwards the whole tree is left expanded.
  QAbstractItemModel &tree = *dlg.Tree();
  // A std::function rather than auto, because the lambda calls itself by name and captures that
  // name by reference.
  std::function<QString(const QModelIndex &)> node = [&](const QModelIndex &item) {
    dlg.TreeView()->expand(item);
    // Qt may put a view's layout off until events are processed. Laying out here makes the
    // expansion take effect before the children are counted below; otherwise a node could be
    // counted while still empty.
    dlg.TreeView()->doItemsLayout();
    QStringList children;
    for (int i = 0; i < tree.rowCount(item); ++i)
      children << node(tree.index(i, 0, item));
    // A node without children gives its bare caption, so an empty shelf and a bin look alike.
    // Shelf 1 gives "Left[Bolts,Nuts]" and shelf 2, which has no bins, gives "Right".
    return item.data().toString() +
           (children.isEmpty() ? QString() : QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']'));
  };
  QStringList roots;
  // With no index given, rowCount counts the top level, which here is the shelves.
  for (int i = 0; i < tree.rowCount(); ++i)
    roots << node(tree.index(i, 0));
  return roots.join(QLatin1Char(','));
}

// The fixture registers and unregisters the category picker under this name, and the tests open it
// by the same one.
const QString kPicker = QStringLiteral("TWidgetCategoryPickDlg");

// The two boxes work differently. The name box has an Input, so its text goes to the server; the
// code box has none and narrows the rows already read. BoxMargin makes a box 2 wider than its
// column. HideOnSearchWhere takes inactive rows away during a name search, so "red" shows 1 but
// not 3, although the server returns both. Returns limits what a pick hands back beside the key.
TPickerDecl CategoryPicker() {
  return {.ClassName = kPicker,
          .ObjectName = QStringLiteral("WidgetCategoryPickDlg"),
          .Title = QStringLiteral("Please select a category..."),
          .Procedure = QStringLiteral("Widget_Category_Pick"),
          .ListName = QStringLiteral("CategorySP"),
          .GridName = QStringLiteral("CategoryGrid"),
          .KeyField = QStringLiteral("CategoryID"),
          .Returns = {QStringLiteral("CategoryName"), QStringLiteral("Code")},
          .Columns = {{QStringLiteral("CategoryName"), 150, QStringLiteral("Category")},
                      {QStringLiteral("Code"), 60, QStringLiteral("Code")}},
          .Search = {{.Field = QStringLiteral("CategoryName"),
                      .Name = QStringLiteral("NameSearchEdit"),
                      .Input = QStringLiteral("Search")},
                     {.Field = QStringLiteral("Code"), .Name = QStringLiteral("CodeSearchEdit"), .Stretches = true}},
          .BoxMargin = 2,
          .HideOnSearchWhere = QStringLiteral("InActive"),
          .NothingChosen = QStringLiteral("Please choose a category")};
}

// Adds a registered category picker and the SQL functions to the form fixture. The search, field
// and tree suites below derive from it and inherit both.
class RecordPickerTest : public MaintenanceFrmTest {
public:
  // A static function here hides the base's one, so the base has to be called by name, and first.
  // Each derived suite runs this again, which is why the scripts say CREATE OR REPLACE: a second
  // run replaces the functions instead of failing on them.
  static void SetUpTestSuite() {
    MaintenanceFrmTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QString::fromUtf8(kPickList));
    c.Execute(QString::fromUtf8(kShelves));
    c.Execute(QString::fromUtf8(kParts));
  }

protected:
  void SetUp() override {
    MaintenanceFrmTest::SetUp();
    // PickRecord and a field's picker find the dialog by class name, so it has to be registered
    // before the test body runs.
    RegisterPicker(CategoryPicker());
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: the picker goes first, then the base fixture. Without it the
    // name would still be registered when the next test's SetUp registers it again.
    UnregisterFormClass(kPicker);
    MaintenanceFrmTest::TearDown();
  }
  // The keys the picker offers, in order.
  static QList<int> Shown(TPickerDlg &dlg) {
    // Reads by row number instead of stepping through the list. It needs a picker with a list of
    // its own: List() is null for one opened over the caller's rows, and the dereference below
    // would then be invalid.
    QList<int> keys;
    TDataSet &list = *dlg.List();
    for (int row = 0; row < list.RecordCount(); ++row)
      keys << list.ValueAt(row, list.FieldByName(u"CategoryID").Index()).toInt();
    return keys;
  }
};

// One round of typing and the keys it leaves. The order in shown matters, since it is compared as
// a list.
struct SearchCase {
  const char *label;
  const char *name; // typed in the box the server searches
  const char *code; // typed in the box that narrows the rows read
  QVariant afterId; // the caller's filter; null: none
  QList<int> shown;
};

// Traced for two rows of the table: "red" finds 1 and 3 on the server, and 3 goes because it is
// inactive. "blue" with "g" finds 2 and 4 on the server, and the code box then drops 2, whose code
// B has no g. With nothing typed the inactive 3 stays.
const SearchCase kSearchCases[] = {
    {"NothingTypedOffersEveryRowInactiveOnesToo", "", "", QVariant(), {1, 2, 3, 4}},
    {"TheServerSearchesTheNameAndInactiveOnesGo", "red", "", QVariant(), {1}},
    {"TheCodeNarrowsTheRowsReadInAnyCase", "", "b", QVariant(), {2, 4}},
    {"BothBoxesTogether", "blue", "g", QVariant(), {4}},
    {"TheCallersFilterGoesToTheServer", "", "", QVariant(1), {2, 3, 4}},
    {"TheFilterStaysWhileTheUserSearches", "blue", "", QVariant(2), {4}},
    {"NothingMatches", "violet", "", QVariant(), {}},
};

class RecordPickerSearchTest : public RecordPickerTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(RecordPickerSearchTest, OffersWhatTheBoxesAndTheFilterLeave) {
  const SearchCase &c = GetParam();
  // Built straight from the declaration, so this test doesn't go through the registry or a modal
  // loop and can type into the boxes itself.
  TPickerDlg dlg(CategoryPicker());
  // A null afterId means that no filter is set at all, which differs from setting one with a null
  // value.
  if (!c.afterId.isNull())
    dlg.SetPickFilter({{QStringLiteral("AfterID"), c.afterId}});
  dlg.show();
  // Sends one key at a time, as a user would; an empty string sends none, which leaves the box
  // untouched.
  QTest::keyClicks(dlg.SearchBox(QStringLiteral("CategoryName")), QString::fromUtf8(c.name));
  QTest::keyClicks(dlg.SearchBox(QStringLiteral("Code")), QString::fromUtf8(c.code));
  // Read right after the last key without waiting for events, so the list has to follow the boxes
  // as their text changes. A search put off by a timer would fail here.
  EXPECT_EQ(Shown(dlg), c.shown);
  // Shows that the code typed in the second box was not added to the server's search. Where
  // nothing was typed, a null and an empty value both compare equal to "".
  EXPECT_EQ(dlg.List()->Parameters().ParamByName(u"Search").Value().toString(), QString::fromUtf8(c.name))
      << "the name is searched by the server";
  EXPECT_EQ(messages.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordPickerSearchTest, ::testing::ValuesIn(kSearchCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(RecordPickerTest, PickRecordOpensThePickerByNameOnTheCallersRecordAndHandsBackTheChosenOne) {
  // Noted inside the handler and compared after the call, because the dialog is there to be asked
  // only while it is open.
  QVariant startedOn;
  QList<int> offered;
  std::optional<TPickedRecord> picked;
  {
    // Has to be in place before PickRecord is called: the call returns only once the dialog has
    // closed, so nothing after it could press a button.
    auto answer = OnNextModal<TPickerDlg>([&](TPickerDlg &d) {
      startedOn = d.CurrentKey();
      offered = Shown(d);
      // Moves the current row from the caller's record to 4, so the result can't be the starting
      // record handed back unchanged.
      d.List()->Locate(QStringLiteral("CategoryID"), 4);
      d.TemplateOkBtn->click();
    });
    // The key is written "categoryid" on purpose: field names match in any letter case, as do
    // those asked of the picked record below. AfterID 1 leaves 2, 3 and 4, so the caller's 3 is
    // among the rows although it is inactive.
    picked = PickRecord(nullptr, kPicker, {{QStringLiteral("AfterID"), 1}}, {{QStringLiteral("categoryid"), 3}});
  }
  EXPECT_EQ(startedOn, QVariant(3));
  EXPECT_EQ(offered, (QList<int>{2, 3, 4}));
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(picked->Key.toInt(), 4);
  EXPECT_EQ(picked->Value(QStringLiteral("code")).toString(), QStringLiteral("BG"));
  EXPECT_EQ(picked->Value(QStringLiteral("CategoryName")).toString(), QStringLiteral("Blue-green"));
  EXPECT_TRUE(picked->Value(QStringLiteral("InActive")).isNull()) << "only the declared fields come back";
}

TEST_F(RecordPickerTest, APickerOfSeveralHandsBackTheSelectedRowsInListOrder) {
  const QString several = QStringLiteral("TWidgetCategoriesPickDlg");
  // The copy keeps the ObjectName of the category picker, and the dialog opened by the new class
  // name further down is still found under it. A class name of its own lets both be registered
  // side by side.
  TPickerDecl decl = CategoryPicker();
  decl.ClassName = several;
  decl.PicksSeveral = true;
  decl.Search.clear();
  decl.NothingChosen = QStringLiteral("Please select at least one category");
  RegisterPicker(decl);
  // Covers an early return by a failed ASSERT. In a full run the class has been unregistered near
  // the end of the test already, so this asks for a name that is no longer there.
  const auto forget = qScopeGuard([&] { UnregisterFormClass(several); });
  const auto keys = [](const std::vector<TPickedRecord> &picked) {
    QList<int> chosen;
    for (const TPickedRecord &record : picked)
      chosen << record.Key.toInt();
    return chosen;
  };
  // The filter AfterID 1 leaves keys 2, 3 and 4 at grid rows 0, 1 and 2. Rows 2 and 0 are selected
  // in that order and must come back as 2, 4: list order counts, not the order of selecting.
  enum class How { TwoRows, SelectAll, Cancel };
  struct {
    const char *Name;
    How Choice;
    QList<int> Picked;
  } const cases[] = {{"two rows, the later first", How::TwoRows, {2, 4}},
                     {"select all", How::SelectAll, {2, 3, 4}},
                     {"cancel", How::Cancel, {}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    bool noneAtFirst = false;
    std::vector<TPickedRecord> picked;
    {
      auto answer = OnNextModal<TPickerDlg>([&](TPickerDlg &d) {
        // Nothing may be selected beforehand, or an OK pressed at once would hand back a row the
        // user never chose.
        noneAtFirst = d.Grid()->selectionModel()->selectedRows().isEmpty();
        // OK with nothing selected says so and waits.
        messages.Expect(QStringLiteral("Please select at least one category"));
        d.TemplateOkBtn->click();
        // A failed ASSERT in here leaves the handler only, not the test around it.
        ASSERT_TRUE(d.isVisible());
        ASSERT_NE(d.SelectAllBtn, nullptr);
        switch (c.Choice) {
        case How::TwoRows:
          // Select adds to what is selected already, so the second call keeps the first row. Rows
          // extends the index to the whole row, which selectedRows() needs: it reports a row only
          // when all its columns are selected.
          d.Grid()->selectionModel()->select(d.Grid()->model()->index(2, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
          d.Grid()->selectionModel()->select(d.Grid()->model()->index(0, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
          d.TemplateOkBtn->click();
          break;
        case How::SelectAll:
          d.SelectAllBtn->click();
          d.TemplateOkBtn->click();
          break;
        case How::Cancel:
          // Everything is selected before cancelling, so an empty result shows that the selection
          // was dropped and not that there was none.
          d.SelectAllBtn->click();
          d.TemplateCancelBtn->click();
          break;
        }
      });
      picked = PickRecords(nullptr, several, {{QStringLiteral("AfterID"), 1}});
    }
    EXPECT_TRUE(noneAtFirst);
    EXPECT_EQ(keys(picked), c.Picked);
    // The cancelled case has no first record to look at. The others begin with category 2, whose
    // code is B.
    if (!picked.empty())
      EXPECT_EQ(picked.front().Value(QStringLiteral("Code")).toString(), QStringLiteral("B"));
  }
  // A picker of one hands back its one record through the same call.
  {
    auto answer = OnNextModal<TPickerDlg>([](TPickerDlg &d) {
      EXPECT_EQ(d.SelectAllBtn, nullptr);
      d.List()->Locate(QStringLiteral("CategoryID"), 3);
      d.TemplateOkBtn->click();
    });
    EXPECT_EQ(keys(PickRecords(nullptr, kPicker)), QList<int>{3});
  }
  // No handler waits here: an unknown class has to give an empty list without opening a dialog.
  EXPECT_TRUE(PickRecords(nullptr, QStringLiteral("TNoSuchPickerDlg")).empty());

  // Over the caller's own rows: offered as they are, left as they were.
  std::unique_ptr<TADOStoredProc> rows(
      NewStoredProc(nullptr, "RowsSP", "Widget_Category_Pick", MainDM->ADOConnection));
  // AfterID 2 leaves the keys 3 and 4 in the caller's own dataset. It is declared before the
  // dialog, so it outlives it.
  OpenWith(*rows, {{"AfterID", 2}});
  TPickerDlg over(decl, *rows);
  // The dialog reads no list of its own here, so List() is null and Rows() is the caller's dataset
  // itself. Code that serves both kinds of picker should ask Rows().
  EXPECT_EQ(over.List(), nullptr);
  EXPECT_EQ(over.Rows(), rows.get());
  EXPECT_TRUE(over.PickedRecords().empty());
  over.SelectAllBtn->click();
  EXPECT_EQ(keys(over.PickedRecords()), (QList<int>{3, 4}));
  // The dialog put no filter on the dataset, which would otherwise have stayed behind on the
  // caller's rows.
  EXPECT_FALSE(rows->OnFilterRecord);

  // The same opened by name over the caller's rows, as callers that read
  // the rows inside their edit do.
  {
    const TDataSet *shown = nullptr;
    auto answer = OnNextModal<TPickerDlg>([&](TPickerDlg &d) {
      shown = d.Rows();
      EXPECT_EQ(d.objectName(), QStringLiteral("WidgetCategoryPickDlg"));
      // Row 1 is the second of the rows 3 and 4, so the pick gives 4.
      d.Grid()->selectionModel()->select(d.Grid()->model()->index(1, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
      d.TemplateOkBtn->click();
    });
    EXPECT_EQ(keys(PickRecordsAmong(nullptr, several, *rows)), QList<int>{4});
    // Compares pointers: the dialog has to show this very dataset, not one read again or copied.
    EXPECT_EQ(shown, rows.get());
  }
  {
    auto answer = OnNextModal<TPickerDlg>([](TPickerDlg &d) {
      d.SelectAllBtn->click();
      d.TemplateCancelBtn->click();
    });
    EXPECT_TRUE(PickRecordsAmong(nullptr, several, *rows).empty()) << "cancelled";
  }
  EXPECT_TRUE(PickRecordsAmong(nullptr, QStringLiteral("TNoSuchPickerDlg"), *rows).empty());
  // The same call that worked above must come back empty once the name is gone, so the name is
  // looked up on each call.
  UnregisterFormClass(several);
  EXPECT_TRUE(PickRecordsAmong(nullptr, several, *rows).empty()) << "no longer registered";
}

TEST_F(RecordPickerTest, EnterAndDoubleClickPickTheRowCancelPicksNothing) {
  enum class How { Enter, DoubleClick, Cancel };
  // The picker starts on category 1 each time and the handler moves it to 2, so a result of 2 can
  // only come from the row chosen in the dialog.
  for (How how : {How::Enter, How::DoubleClick, How::Cancel}) {
    std::optional<TPickedRecord> picked;
    {
      auto answer = OnNextModal<TPickerDlg>([how](TPickerDlg &d) {
        d.List()->Locate(QStringLiteral("CategoryID"), 2);
        // Without a filter the keys are 1 to 4 from row 0, so row 1 is category 2, the row located
        // above. Enter takes the current row and the double click the row under the mouse, and
        // both are the same here.
        const QModelIndex cell = d.Grid()->model()->index(1, 0);
        switch (how) {
        case How::Enter:
          d.Grid()->setFocus();
          // Sent to the grid and not to the OK button, since it is the grid that has to pass Enter
          // on as a pick.
          QTest::keyClick(d.Grid(), Qt::Key_Return);
          break;
        case How::DoubleClick:
          // visualRect() gives coordinates of the viewport, so the click has to go to the viewport
          // and not to the grid around it.
          QTest::mouseDClick(d.Grid()->viewport(), Qt::LeftButton, {}, d.Grid()->visualRect(cell).center());
          break;
        case How::Cancel:
          d.TemplateCancelBtn->click();
          break;
        }
      });
      picked = PickRecord(nullptr, kPicker, {}, {{QStringLiteral("CategoryID"), 1}});
    }
    if (how == How::Cancel) {
      EXPECT_FALSE(picked.has_value());
      continue;
    }
    ASSERT_TRUE(picked.has_value()) << int(how);
    EXPECT_EQ(picked->Key.toInt(), 2) << int(how);
  }
}

TEST_F(RecordPickerTest, OkWithNothingOfferedSaysSoAndStaysOpen) {
  TPickerDlg dlg(CategoryPicker());
  dlg.show();
  QTest::keyClicks(dlg.SearchBox(QStringLiteral("CategoryName")), QStringLiteral("violet"));
  // The expectation comes before the click, because the message appears while the click is still
  // being handled.
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Please choose a category"));
  dlg.TemplateOkBtn->click();
  EXPECT_TRUE(dlg.isVisible());
  // A QDialog's result is 0 until it is accepted, so this, together with the dialog still being
  // visible, shows that OK did not go through.
  EXPECT_EQ(dlg.result(), 0);
  EXPECT_FALSE(dlg.PickedRecord().has_value());
}

TEST_F(RecordPickerTest, AClassThatIsNoPickerPicksNothing) {
  EXPECT_FALSE(PickRecord(nullptr, QStringLiteral("TNoSuchPickerDlg")).has_value());
}

TEST_F(RecordPickerTest, TheBoxesStandOverTheirColumnsWhereverTheyGo) {
  TPickerDlg dlg(CategoryPicker());
  dlg.show();
  QWidget *name = dlg.SearchPanel(QStringLiteral("CategoryName"));
  QWidget *code = dlg.SearchPanel(QStringLiteral("Code"));
  QHeaderView *header = dlg.Grid()->horizontalHeader();
  header->resizeSection(0, 170);
  // The column's 170 plus the declared BoxMargin of 2. The width is expected at once, without
  // processing events.
  EXPECT_EQ(name->width(), 172);
  // moveSection takes visual positions while resizeSection takes logical ones. The name column is
  // now shown second but keeps the logical index 0, so the resize to 120 below still reaches it.
  header->moveSection(0, 1);
  // The boxes' positions, unlike their widths, are checked only after pending events have run.
  QApplication::processEvents();
  EXPECT_EQ(dlg.VisualColumn(QStringLiteral("CategoryName")), 1);
  EXPECT_GT(name->x(), code->x()) << "the name box went right with its column";
  header->resizeSection(0, 120);
  EXPECT_EQ(name->width(), 122);
  // Moves the section at visual position 1, the name column, back to the front.
  header->moveSection(1, 0);
  QApplication::processEvents();
  EXPECT_LT(name->x(), code->x());
}

// A field's picker on the Widget form: the category and the code it comes
// with.
class RecordPickerFieldTest : public RecordPickerTest {
protected:
  // Binds the field before the record is loaded, so the loaded values reach the new editor too.
  // The bound field goes back through the reference, as the test needs its Picker button. In Fills
  // the picked record's field comes first and the form's field second; in this case both are
  // called Code.
  TWidgetDetailsFrm *OpenOn(qint64 id, TBoundField &category) {
    TWidgetDetailsFrm *form = OpenForm();
    TFormFields f(*form->Fields, form);
    category =
        f.Number(QStringLiteral("CategoryID"), QStringLiteral("Category"), QStringLiteral("CategoryPickEdit"))
            .PickWith(QStringLiteral("PickCategoryBtn"),
                      {.ClassName = kPicker, .Fills = {{QStringLiteral("Code"), QStringLiteral("Code")}}, .Filter = [] {
                         // Leaves out category 1, so the picker of a record without a category
                         // starts on 2.
                         return QVariantMap{{QStringLiteral("AfterID"), 1}};
                       }});
    form->SetPrimaryID(id);
    form->SetFormState(fsBrowse);
    return form;
  }
};

TEST_F(RecordPickerFieldTest, FillsTheFieldAndItsCompanionInEditOnly) {
  const qint64 id = AddWidget(QStringLiteral("Pump"), QStringLiteral("P1"));
  TBoundField category;
  TWidgetDetailsFrm *form = OpenOn(id, category);
  ASSERT_NE(category.Picker, nullptr);
  EXPECT_EQ(category.Picker->objectName(), QStringLiteral("PickCategoryBtn"));
  EXPECT_FALSE(category.Picker->isEnabled()) << "browse";
  bool opened = false;
  {
    auto answer = OnNextModal<TPickerDlg>([&opened](TPickerDlg &d) {
      opened = true;
      // Closes the dialog if it does open, so a failure is reported by the check below instead of
      // leaving the test waiting in the modal loop.
      d.reject();
    });
    // Even a press that reaches it in browse opens nothing.
    Q_EMIT category.Picker->clicked(false);
  }
  EXPECT_FALSE(opened);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_TRUE(category.Picker->isEnabled());
  QVariant startedOn;
  {
    auto answer = OnNextModal<TPickerDlg>([&startedOn](TPickerDlg &d) {
      startedOn = d.CurrentKey();
      d.List()->Locate(QStringLiteral("CategoryID"), 4);
      d.TemplateOkBtn->click();
    });
    // Returns once the dialog has closed, so the field and its companion are filled before Save.
    category.Picker->click();
  }
  EXPECT_EQ(startedOn, QVariant(2)) << "no category yet: the first row offered (the filter's)";
  Save(*form);
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(WidgetField(id, QStringLiteral("CategoryID")), QStringLiteral("4"));
  // The widget was added with the code P1, so BG can only have come from the picked category.
  EXPECT_EQ(WidgetField(id, QStringLiteral("Code")), QStringLiteral("BG"));
  EXPECT_FALSE(category.Picker->isEnabled()) << "browse again";
}

TEST_F(RecordPickerFieldTest, ACancelledPickLeavesTheFields) {
  const qint64 id = AddWidget(QStringLiteral("Pump"), QStringLiteral("P1"));
  // Written before the form opens the record, so the form loads it with category 3. The picker's
  // filter, above 1, lets 3 through.
  Sql(QStringLiteral("UPDATE \"Widget\" SET \"CategoryID\" = 3 WHERE \"WidgetID\" = $1"),
      {SqlParam::Text(QByteArray::number(id))});
  TBoundField category;
  TWidgetDetailsFrm *form = OpenOn(id, category);
  Edit(*form);
  QVariant startedOn;
  {
    auto answer = OnNextModal<TPickerDlg>([&startedOn](TPickerDlg &d) {
      startedOn = d.CurrentKey();
      d.TemplateCancelBtn->click();
    });
    category.Picker->click();
  }
  EXPECT_EQ(startedOn, QVariant(3)) << "the picker starts on the record's category";
  // Saving after the cancelled pick shows that no half-taken value was waiting in the form: both
  // the category and the code P1 come through unchanged.
  Save(*form);
  EXPECT_EQ(WidgetField(id, QStringLiteral("CategoryID")), QStringLiteral("3"));
  EXPECT_EQ(WidgetField(id, QStringLiteral("Code")), QStringLiteral("P1"));
}

} // namespace

namespace {

// A command of the form's own picks a record whose key is one field among
// several it fills (a place of site, building and room): it is looked at in
// browse and taken in edit only.
TEST_F(RecordPickerTest, ACommandFillsTheKeyFieldAndItsCompanionsInEditAndOnlyShowsInBrowse) {
  const qint64 id = AddWidget(QStringLiteral("Pump"), QStringLiteral("P1"));
  Sql(QStringLiteral("UPDATE \"Widget\" SET \"CategoryID\" = 2 WHERE \"WidgetID\" = $1"),
      {SqlParam::Text(QByteArray::number(id))});
  TWidgetDetailsFrm *form = OpenForm();
  // The picked key goes to the field named in the PickInto call, and Fills adds the companions.
  // CategoryName lands in Name, so the widget itself is renamed. OpensInBrowse lets the picker
  // open without edit state, though nothing is then taken.
  const TPickWith pick{.ClassName = kPicker,
                       .Fills = {{QStringLiteral("Code"), QStringLiteral("Code")},
                                 {QStringLiteral("CategoryName"), QStringLiteral("Name")}},
                       .OpensInBrowse = true};
  // Opens the picker, notes where it started and chooses category 4.
  const auto pickFour = [&](QVariant *startedOn) {
    // Kept apart from the result of PickInto, since that is false both when no picker opened and
    // when one opened in browse. The pair tells the two cases apart.
    bool opened = false;
    auto answer = OnNextModal<TPickerDlg>([&](TPickerDlg &d) {
      opened = true;
      *startedOn = d.CurrentKey();
      d.List()->Locate(QStringLiteral("CategoryID"), 4);
      d.TemplateOkBtn->click();
    });
    const bool taken = PickInto(form, *form->MainDataSet, QStringLiteral("CategoryID"), pick);
    if (!opened)
      answer.reset();
    return std::pair{opened, taken};
  };
  QVariant startedOn;
  EXPECT_EQ(pickFour(&startedOn), std::pair(false, false)) << "no record, no picker";

  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  EXPECT_EQ(pickFour(&startedOn), std::pair(true, false)) << "browse: looked at only";
  EXPECT_EQ(startedOn, QVariant(2)) << "on the record's category";
  // OK was pressed on category 4 in browse, yet the field still holds the record's own 2.
  EXPECT_EQ(form->MainDataSet->FieldByName(u"CategoryID").AsInteger(), 2);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(pickFour(&startedOn), std::pair(true, true));
  Save(*form);
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(WidgetField(id, QStringLiteral("CategoryID")), QStringLiteral("4"));
  EXPECT_EQ(WidgetField(id, QStringLiteral("Code")), QStringLiteral("BG"));
  EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Blue-green"));
}

// A tree of levels: each level read when its parent opens, the server's
// search under the ancestors of what it finds, the caller's filter, the
// node the caller holds, and every level's key handed back.
struct TreeCase {
  const char *label;
  QVariant owner;   // the caller's filter; null: none
  int field;        // what the search looks in; -1: no search
  const char *text; // what it looks for
  const char *tree;
};

// A name search compares a bin's own name, not its shelf's: "lef" finds just shelf 1, whose bins
// then appear as it is opened, while "nut" finds bin 12 and shows it without its neighbour Bolts.
// Field 1 with "n" finds nothing, as no shelf name has an n although Nuts and Nails do. Nails
// belongs to owner 8, so "na" for owner 7 is empty.
const TreeCase kTreeCases[] = {
    {"EveryShelfAndItsBins", QVariant(), -1, "", "Left[Bolts,Nuts],Right,Top[Nails]"},
    {"TheCallersFilterGoesToTheServer", QVariant(7), -1, "", "Left[Bolts,Nuts],Right"},
    {"ABinFoundShowsUnderItsShelfAlone", QVariant(), 0, "nut", "Left[Nuts]"},
    {"AShelfFoundShowsAllBelowIt", QVariant(), 0, "lef", "Left[Bolts,Nuts]"},
    {"TheFieldChosenIsSearched", QVariant(), 1, "n", ""},
    {"TheFilterHoldsInTheSearch", QVariant(7), 0, "na", ""},
    {"AnEmptyTextShowsEveryShelf", QVariant(8), 0, "", "Top[Nails]"},
};

class RecordPickerTreeTest : public RecordPickerTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(RecordPickerTreeTest, ShowsTheLevelsTheServerGives) {
  const TreeCase &c = GetParam();
  TPickerDlg dlg(ShelfPicker());
  EXPECT_EQ(dlg.Grid(), nullptr);
  EXPECT_EQ(dlg.TreeView()->objectName(), QStringLiteral("ShelfTV"));
  if (!c.owner.isNull())
    dlg.SetPickFilter({{QStringLiteral("Owner"), c.owner}});
  // The drop-down has no entry for "no search", so -1 is raised to 0 here, while FillTree below
  // still gets the -1.
  dlg.TreeSearchField()->setCurrentIndex(std::max(c.field, 0));
  dlg.FillTree(c.field, QString::fromUtf8(c.text));
  EXPECT_EQ(Outline(dlg), QString::fromUtf8(c.tree));
}

INSTANTIATE_TEST_SUITE_P(Trees, RecordPickerTreeTest, ::testing::ValuesIn(kTreeCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(RecordPickerTest, ATreePickerStartsOnTheCallersNodeAndHandsBackEveryLevelsKey) {
  // The base fixture registers just the category picker, so the shelf picker has to be added here
  // and taken away again by the guard.
  RegisterPicker(ShelfPicker());
  const auto forget = qScopeGuard([] { UnregisterFormClass(kShelfPicker); });
  struct {
    const char *Name;
    QVariantMap Current;
    QVariant StartedOn; // the bin the picker stood on
    QVariantList Picked; // shelf, bin; empty: cancelled
  } const cases[] = {
      {"a bin", {{QStringLiteral("ShelfID"), 1}, {QStringLiteral("BinID"), 12}}, 12, {1, 12}},
      {"a shelf", {{QStringLiteral("ShelfID"), 3}}, QVariant(), {3, QVariant()}},
      {"an unknown bin leaves the focus", {{QStringLiteral("ShelfID"), 1}, {QStringLiteral("BinID"), 99}},
       QVariant(), {QVariant(), QVariant()}},
      {"cancel", {{QStringLiteral("ShelfID"), 1}, {QStringLiteral("BinID"), 11}}, 11, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    QVariant startedOn;
    QString searchBox;
    auto answer = OnNextModal<TPickerDlg>([&](TPickerDlg &d) {
      // Level 1 is the second entry of Levels, the bin. It is null when the picker stands on a
      // shelf or on no node.
      startedOn = d.NodeKey(1);
      searchBox = d.TreeSearchBox()->objectName();
      (c.Picked.isEmpty() ? d.TemplateCancelBtn : d.TemplateOkBtn)->click();
    });
    const std::optional<TPickedRecord> picked = PickRecord(nullptr, kShelfPicker, {}, c.Current);
    // Also shows that the handler ran: in the cases that start on no bin, startedOn would be null
    // either way.
    EXPECT_EQ(searchBox, QStringLiteral("ShelfSearchEdit"));
    EXPECT_EQ(startedOn, c.StartedOn);
    if (c.Picked.isEmpty()) {
      EXPECT_FALSE(picked.has_value());
      continue;
    }
    ASSERT_TRUE(picked.has_value());
    // The key is the declared KeyField, the shelf, even when a bin is picked: bin 12 gives the key
    // 1. For the unknown bin 99, OK still hands back a record, but with both keys null, which is
    // not the same as a cancelled pick.
    EXPECT_EQ(picked->Key, c.Picked[0]);
    EXPECT_EQ((QVariantList{picked->Value(QStringLiteral("ShelfID")), picked->Value(QStringLiteral("BinID"))}),
              c.Picked);
  }
}

// Columns and drop-downs the data declares, inputs always given, a held
// drop-down, and the caller's record listed past the rows the list reads.
TEST_F(RecordPickerTest, DropDownsTheDataDeclaresNarrowTheListAndTheCallersRecordIsListedToo) {
  // The steps build on each other: the colour, the caller's record and the typed text stay in
  // force until changed, so moving a step changes the lists expected after it.
  TPickerDlg dlg(PartPicker());
  const auto listed = [&dlg] {
    QList<int> keys;
    for (int row = 0; row < dlg.Rows()->RecordCount(); ++row)
      keys << dlg.Rows()->ValueAt(row, dlg.Rows()->FieldByName(u"PartID").Index()).toInt();
    return keys;
  };
  QStringList titles;
  for (int i = 0; i < dlg.Grid()->model()->columnCount(); ++i)
    titles << dlg.Grid()->model()->headerData(i, Qt::Horizontal).toString();
  EXPECT_EQ(titles, (QStringList{"Colour", "Part"})) << "a row the data gives no column adds none";
  EXPECT_EQ(dlg.SearchRow()->objectName(), QStringLiteral("PartFilterPnl"));
  QComboBox *colour = dlg.ChoiceBox(QStringLiteral("ColourCode"));
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->objectName(), QStringLiteral("ColourCmb"));
  // A column searched by a drop-down has no text box, so the two kinds of box have to be asked for
  // separately.
  EXPECT_EQ(dlg.SearchBox(QStringLiteral("ColourCode")), nullptr);
  QStringList offered;
  for (int i = 0; i < colour->count(); ++i)
    offered << colour->itemText(i);
  EXPECT_EQ(offered, (QStringList{"", "R - Red", "B - Blue"}));
  EXPECT_EQ(listed(), (QList<int>{1, 2, 3})) << "the first rows, active ones only";

  // Index 0 is the empty choice, so 2 is Blue. Of the blue parts 2, 4 and 6, the 4 is inactive and
  // the 6 lies past the first three, which leaves 2.
  colour->setCurrentIndex(2);
  EXPECT_EQ(listed(), (QList<int>{2}));
  // Sends ShownPartID 6 and reads the list again. Hub is blue and active, so it joins Bolt and
  // becomes the current row.
  dlg.SetPickCurrent({{QStringLiteral("PartID"), 6}});
  EXPECT_EQ(listed(), (QList<int>{2, 6})) << "past the first rows, listed as the drop-down lets it";
  EXPECT_EQ(dlg.CurrentKey(), QVariant(6));
  // Puts the picker on a row that stays listed. Part 5 is red while Blue is chosen, so it can't be
  // shown, and 6 drops out because it is no longer the caller's record.
  dlg.Rows()->Locate(QStringLiteral("PartID"), 2);
  dlg.SetPickCurrent({{QStringLiteral("PartID"), 5}});
  EXPECT_EQ(listed(), (QList<int>{2})) << "a red part: not listed";
  EXPECT_EQ(dlg.CurrentKey(), QVariant(2)) << "the list stays where it was";
  // Taking the colour away brings part 5 in without another call: the caller's record was kept
  // while the drop-down hid it.
  colour->setCurrentIndex(0);
  EXPECT_EQ(listed(), (QList<int>{1, 2, 3, 5}));

  dlg.HoldChoice(QStringLiteral("ColourCode"), 1);
  EXPECT_EQ(colour->currentText(), QStringLiteral("R - Red"));
  EXPECT_FALSE(colour->isEnabled()) << "held";
  // The red parts are 1, 3 and 5, with 5 still there as the caller's record.
  EXPECT_EQ(listed(), (QList<int>{1, 3, 5}));
  QTest::keyClicks(dlg.SearchBox(QStringLiteral("PartName")), QStringLiteral("o"));
  // Of Axle, Cog and Gear only Cog has an o. Bolt has one too but is blue, so the held colour
  // still counts while typing.
  EXPECT_EQ(listed(), (QList<int>{3}));
  // The dialog wasn't shown until now; showing it must not enable the held drop-down again.
  dlg.show();
  EXPECT_FALSE(colour->isEnabled()) << "still held once shown";
}

} // namespace
