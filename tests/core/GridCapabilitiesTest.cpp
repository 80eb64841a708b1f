// The capabilities of the framework shown together on one record form: an
// editable pivot of (row, column, value) rows whose cells go back to their
// rows inside the edit, bands over columns built from the data, totals under
// columns kept while rows are typed, lines priced by the price line, a tree
// over a parent-keyed list, and fields that describe themselves: one picked
// through the registry that links to the record picked, one an option
// renames, and a label worked out from the record.

#include "ColumnTotals.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "FieldLinks.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "GridStrip.h"
#include "KeyTreeModel.h"
#include "MenuStyle.h"
#include "MaintenanceFrmFixture.h"
#include "ModalDriver.h"
#include "PivotTable.h"
#include "PriceLine.h"
#include "RecordPicker.h"
#include "RowColours.h"
#include "Utf8.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QTest>
#include <QTreeView>
#include <utility>

using namespace FormBuilder;

namespace grid_capabilities_test {

// The tables hang on "Widget" and lose their rows with it. The UNIQUE constraint leaves at most
// one stored row behind a pivot cell. The functions write their parameter with the function's name
// in front, because a column has the same name. Row names, column names and bands are fixed lists:
// two rows and three quarters in two bands.
const char *const kShowcase = R"SQL(
CREATE TABLE "WidgetCell" (
  "CellID" integer PRIMARY KEY,
  "WidgetID" integer NOT NULL REFERENCES "Widget" ON DELETE CASCADE,
  "RowNo" integer NOT NULL,
  "ColumnNo" integer NOT NULL,
  "Amount" numeric(19,4),
  UNIQUE ("WidgetID", "RowNo", "ColumnNo")
);
CREATE FUNCTION "WidgetCell_ByWidgetID"("WidgetID" integer) RETURNS SETOF "WidgetCell" LANGUAGE sql STABLE AS $$
  SELECT * FROM "WidgetCell" c WHERE c."WidgetID" = "WidgetCell_ByWidgetID"."WidgetID" ORDER BY c."CellID"
$$;
CREATE FUNCTION "WidgetCell_Rows"() RETURNS TABLE ("RowNo" integer, "RowName" varchar) LANGUAGE sql IMMUTABLE AS $$
  VALUES (1, 'Labour'::varchar), (2, 'Materials'::varchar)
$$;
CREATE FUNCTION "WidgetCell_Columns"()
RETURNS TABLE ("ColumnNo" integer, "ColumnName" varchar, "BandName" varchar) LANGUAGE sql IMMUTABLE AS $$
  VALUES (1, 'Q1'::varchar, 'First half'::varchar), (2, 'Q2', 'First half'), (3, 'Q3', 'Second half')
$$;
CREATE TABLE "WidgetLine" (
  "LineID" integer PRIMARY KEY,
  "WidgetID" integer NOT NULL REFERENCES "Widget" ON DELETE CASCADE,
  "Quantity" numeric(19,4),
  "Cost" numeric(19,4),
  "MarkupPercent" numeric(19,4),
  "TaxRate" numeric(19,4),
  "ExTax" numeric(19,4),
  "Tax" numeric(19,4),
  "IncTax" numeric(19,4),
  "BackColour" integer,
  "TextColour" integer
);
CREATE FUNCTION "WidgetLine_ByWidgetID"("WidgetID" integer) RETURNS SETOF "WidgetLine" LANGUAGE sql STABLE AS $$
  SELECT * FROM "WidgetLine" l WHERE l."WidgetID" = "WidgetLine_ByWidgetID"."WidgetID" ORDER BY l."LineID"
$$;
CREATE TABLE "WidgetNode" (
  "NodeID" integer PRIMARY KEY,
  "WidgetID" integer NOT NULL REFERENCES "Widget" ON DELETE CASCADE,
  "ParentID" integer,
  "Name" varchar(50)
);
CREATE FUNCTION "WidgetNode_ByWidgetID"("WidgetID" integer) RETURNS SETOF "WidgetNode" LANGUAGE sql STABLE AS $$
  SELECT * FROM "WidgetNode" n WHERE n."WidgetID" = "WidgetNode_ByWidgetID"."WidgetID" ORDER BY n."NodeID"
$$;
CREATE FUNCTION "Widget_Pick"("Search" varchar) RETURNS TABLE ("WidgetID" bigint, "Name" varchar)
LANGUAGE sql STABLE AS $$
  SELECT w."WidgetID", w."Name" FROM "Widget" w
  WHERE coalesce("Widget_Pick"."Search", '') = '' OR w."Name" ILIKE '%' || "Widget_Pick"."Search" || '%'
  ORDER BY w."WidgetID"
$$;
)SQL";

// The widgets a widget is related to are picked from, and open in, forms
// of the registry.
const QString kRelatedPicker = QStringLiteral("TRelatedWidgetPickDlg");
// A name in the registry and not a class of its own: SetUp registers it with a maker that creates
// a TWidgetDetailsFrm.
const QString kRelatedForm = QStringLiteral("TRelatedWidgetFrm");

// Describes the picker as data. The search box feeds the procedure's "Search" input: null or empty
// lists every widget, other text is matched anywhere in the name, whatever its case.
TPickerDecl RelatedPicker() {
  return {.ClassName = kRelatedPicker,
          .ObjectName = QStringLiteral("RelatedWidgetPickDlg"),
          .Title = QStringLiteral("Please select a widget..."),
          .Procedure = QStringLiteral("Widget_Pick"),
          .ListName = QStringLiteral("WidgetPickSP"),
          .GridName = QStringLiteral("WidgetPickGrid"),
          .KeyField = QStringLiteral("WidgetID"),
          .Columns = {{QStringLiteral("Name"), 150, QStringLiteral("Widget")}},
          .Search = {{.Field = QStringLiteral("Name"),
                      .Name = QStringLiteral("NameSearchEdit"),
                      .Input = QStringLiteral("Search")}},
          .NothingChosen = QStringLiteral("Please choose a widget")};
}

// A widget with its quarterly amounts as a pivot banded by half year, its
// priced lines with their totals, its parts as a tree, and its details: the
// widget it is related to, its code and its label.
class TGridShowcaseFrm : public TProjectTemplateMaintenanceFrm {
public:
  // The order follows the dependencies: data sets first, then the pivot over them, then the grids,
  // strips and totals over those, then the pages. FormCreate() ends the declarations.
  TGridShowcaseFrm() {
    FormCaption = QStringLiteral("Widget Details");
    WindowCaption = QStringLiteral("Widget");
    FormPrimaryField = QStringLiteral("WidgetID");
    TableName = QStringLiteral("Widget");
    ConnectionName = QStringLiteral("Widget");
    DeclareMainDataSet(QStringLiteral("Widget_Details_ByWidgetID"));
    RowsSP = DeclareLookup("RowsSP", "WidgetCell_Rows");
    ColumnsSP = DeclareLookup("ColumnsSP", "WidgetCell_Columns");
    // Cells, lines and nodes belong to one widget and are read by its key, while the two lists
    // above are the same for every widget.
    CellsSP = DeclareRecordDataSet(QStringLiteral("WidgetCell_ByWidgetID"));
    LinesSP = DeclareRecordDataSet(QStringLiteral("WidgetLine_ByWidgetID"));
    NodesSP = DeclareRecordDataSet(QStringLiteral("WidgetNode_ByWidgetID"));

    // A row of CellsSP belongs in the cell where its RowNo meets its ColumnNo. NewCell is for a
    // value typed where no row stands yet: it fills only the key and the widget, while row, column
    // and amount come from the pivot.
    Pivot = Session->DeclarePivot({.Cells = CellsSP,
                                   .RowField = QStringLiteral("RowNo"),
                                   .ColumnField = QStringLiteral("ColumnNo"),
                                   .ValueField = QStringLiteral("Amount"),
                                   .CellKey = QStringLiteral("CellID"),
                                   .Rows = RowsSP,
                                   .RowText = QStringLiteral("RowName"),
                                   .RowCaption = QStringLiteral("Cost"),
                                   .Columns = ColumnsSP,
                                   .ColumnText = QStringLiteral("ColumnName"),
                                   .ColumnBand = QStringLiteral("BandName"),
                                   .NewCell =
                                       [this](TDataSet &cell) {
                                         // "CellID" has no default in the table, so a new row
                                         // needs its key from here.
                                         cell.FieldByName(u"CellID").SetValue(MainDM->GetNextID(S("WidgetCell")));
                                         // Read when the cell is added and not when the form is
                                         // built, so it is the key of the record then open.
                                         cell.FieldByName(u"WidgetID").SetValue(PrimaryID);
                                       }},
                                  QStringLiteral("Amounts"));
    TPageParts parts = Parts();
    TGridLink *pivotLink = nullptr;
    // No columns are named, because the pivot's table brings its own: one for the row names and
    // one for each quarter. The link returned through the second argument is needed below for the
    // bands and the totals.
    PivotGrid = parts.Grid({.Name = QStringLiteral("PivotGrid"), .DataSet = Pivot->Table(), .EditableIn = InEditing},
                           &pivotLink);
    PivotBands = new TGridStrip(PivotGrid);
    PivotFooter = new TGridStrip(PivotGrid);
    Pivot->ShowIn(pivotLink, PivotBands);
    std::vector<TColumnTotal> quarters;
    // 1 to 3 are the "ColumnNo" values of the column list. A column added to that list would get
    // no total until this loop covers it.
    for (int q = 1; q <= 3; ++q)
      quarters.push_back({Pivot->ValueFieldOf(q)});
    // The totals work on the grid's model, so the footer can follow a value that is typed but not
    // yet written to its row.
    PivotTotals = Session->DeclareTotals(pivotLink->Model(), quarters);
    PivotTotals->ShowIn(PivotFooter);

    TGridLink *linesLink = nullptr;
    // The two colour fields are named apart from the columns: they paint the row and are not shown
    // as cells.
    LinesGrid = parts.Grid({.Name = QStringLiteral("LinesGrid"),
                            .DataSet = LinesSP,
                            .Columns = {{.FieldName = S("Quantity")}, {.FieldName = S("Cost")}, {.FieldName = S("MarkupPercent")},
                                        {.FieldName = S("TaxRate")},
                                        {.FieldName = S("ExTax")}, {.FieldName = S("Tax")}, {.FieldName = S("IncTax")}},
                            .EditableIn = InEditing,
                            .BackgroundField = S("BackColour"),
                            .TextColourField = S("TextColour")},
                           &linesLink);
    LinesBands = new TGridStrip(LinesGrid);
    // Gives each column the text of its band, and neighbours with the same text make one band.
    // Quantity and Cost become "Cost" over columns 0 and 1. TaxRate has no band, so "Charge"
    // appears twice: over column 2 and over columns 4 to 6.
    LinesBands->FollowBands([model = linesLink->Model()](int column) {
      const TField *field = model->FieldOf(column);
      // A column without a field gets an empty name and, further down, no band.
      const QString name = field ? field->FieldName() : QString();
      if (name == u"Quantity" || name == u"Cost")
        return S("Cost");
      return name.isEmpty() || name == u"TaxRate" ? QString() : S("Charge");
    });
    LinesFooter = new TGridStrip(LinesGrid);
    // The first two are sums. Quantity is counted instead: quantities of 2, 1 and null give 2.
    LineTotals = Session->DeclareTotals(linesLink->Model(), {{S("ExTax")}, {S("IncTax")}, {S("Quantity"), TTotalKind::Count}});
    LineTotals->ShowIn(LinesFooter);
    // Whatever of a line is typed, its totals follow by the price line.
    ChainEvent(LinesSP->AfterOpen, [](TDataSet &lines) {
      // Only the four typed fields get a handler. ExTax, Tax and IncTax have none, so the values
      // priceLine writes do not set it off again.
      for (const char *name : {"Quantity", "Cost", "MarkupPercent", "TaxRate"})
        lines.FieldByName(S(name)).OnChange = [&lines](TField &) { priceLine(lines); };
    });

    PartsModel = Session->DeclareTree({.List = NodesSP,
                                   .KeyField = S("NodeID"),
                                   .ParentField = S("ParentID"),
                                   .TextFields = {S("Name")},
                                   .Captions = {S("Part")}});
    PartsTree = new QTreeView;
    PartsTree->setObjectName(S("PartsTree"));
    // A view does not take over its model, so the tree model stays with the session that declared
    // it.
    PartsTree->setModel(PartsModel);

    // Stands from top to bottom: each grid has its bands above it and its footer below it.
    AddDetailsPage(Column{PivotBands, PivotGrid, PivotFooter, LinesBands, LinesGrid, LinesFooter, PartsTree}.Emerge(),
                   S("Grids"));

    TFormFields f(*Fields, this);
    // CategoryID serves here as the key of another widget: the picker's WidgetID is stored in it,
    // and the caption opens that widget's form. With WithKey the caption stays disabled as long as
    // the field is null.
    const TBoundField related =
        f.Number(S("CategoryID"), S("Related"), S("RelatedEdit"))
            .PickWith(S("PickRelatedBtn"), {.ClassName = kRelatedPicker, .Key = S("WidgetID")})
            .LinksTo(S("RelatedLbl"), {.Form = kRelatedForm,
                                       .KeyField = S("CategoryID"),
                                       .Right = S("OpenRelatedAction"),
                                       .EnabledWhen = TLinkEnabling::WithKey});
    // The text of the option takes the place of the caption "Code"; without one the caption stays.
    const TBoundField code = f.Text(S("Code"), S("Code"), S("CodeEdit")).RenamedBy(S("TenantLabel"));
    // The label reads "<name> (<code>)"; a widget without a code has none.
    LabelLbl = f.Computed(S("LabelLbl"), [this](const TDataSet &row) {
      // Counted before the throw, so an attempt that ends without a label counts too.
      ++LabelsWorkedOut;
      if (row.FieldByName(u"Code").IsNull())
        throw Exception(S("No code"));
      return S("%1 (%2)").arg(row.FieldByName(u"Name").AsString(), row.FieldByName(u"Code").AsString());
    });
    PickRelatedBtn = related.Picker;
    AddDetailsPage(FormBuilder::Form{related, br, code, br, LabelLbl}.Emerge(), S("Details"));
    RelatedCaption = related.Caption();
    CodeCaption = code.Caption();
    FormCreate();
  }

  // Prices the row being edited and leaves it in edit: the results are set in the fields, and the
  // post is left to the caller or the save.
  static void priceLine(TDataSet &lines) {
    // Values read back from the server after a post are no typing.
    if (lines.State() != TDataSetState::dsEdit && lines.State() != TDataSetState::dsInsert)
      return;
    // A null field goes in as a default TMoney, so a line can be priced from the first value typed
    // and not only once all four are there.
    const auto amount = [&lines](const char *name) {
      const TField &f = lines.FieldByName(S(name));
      return f.IsNull() ? TMoney() : f.AsCurrency();
    };
    // A line of 3 at 4.00 without markup and with a tax rate of 12.5 gives ExTax 12.00, Tax 1.50
    // and IncTax 13.50.
    const TPricedLine priced = Price({.Quantity = amount("Quantity"),
                                      .Cost = amount("Cost"),
                                      .MarkupPercent = amount("MarkupPercent"),
                                      .TaxRate = amount("TaxRate")});
    lines.FieldByName(u"ExTax").SetValue(QVariant::fromValue(priced.ExTax));
    lines.FieldByName(u"Tax").SetValue(QVariant::fromValue(priced.Tax));
    lines.FieldByName(u"IncTax").SetValue(QVariant::fromValue(priced.IncTax));
  }

  TADOStoredProc *RowsSP = nullptr;
  TADOStoredProc *ColumnsSP = nullptr;
  TADOStoredProc *CellsSP = nullptr;
  TADOStoredProc *LinesSP = nullptr;
  TADOStoredProc *NodesSP = nullptr;
  TPivotTable *Pivot = nullptr;
  QTableView *PivotGrid = nullptr;
  TGridStrip *PivotBands = nullptr;
  TGridStrip *PivotFooter = nullptr;
  TColumnTotals *PivotTotals = nullptr;
  QTableView *LinesGrid = nullptr;
  TGridStrip *LinesBands = nullptr;
  TGridStrip *LinesFooter = nullptr;
  TColumnTotals *LineTotals = nullptr;
  TKeyTreeModel *PartsModel = nullptr;
  QTreeView *PartsTree = nullptr;
  QPushButton *PickRelatedBtn = nullptr;
  QLabel *RelatedCaption = nullptr;
  QLabel *CodeCaption = nullptr;
  QLabel *LabelLbl = nullptr;
  // Tells a label that was not worked out from one that was worked out to the same text.
  int LabelsWorkedOut = 0;
};

class GridCapabilitiesTest : public MaintenanceFrmTest {
public:
  // Runs again for every suite derived from this fixture. Plain CREATE TABLE fails on a table
  // already there, so this relies on the base call leaving a database without them.
  static void SetUpTestSuite() {
    MaintenanceFrmTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QString::fromUtf8(kShowcase));
  }

protected:
  void SetUp() override {
    MaintenanceFrmTest::SetUp();
    // Both names are registered anew for each test, before any form that declares a link to them
    // is built.
    RegisterPicker(RelatedPicker());
    RegisterFormClass(kRelatedForm, [] { return new TWidgetDetailsFrm; });
  }
  void TearDown() override {
    UnregisterFormClass(kRelatedForm);
    // The picker's name goes the same way as a form's.
    UnregisterFormClass(kRelatedPicker);
    MaintenanceFrmTest::TearDown();
  }
  // The main window's right to open the related widget, for the user's level.
  void GrantOpenRelated(bool allowed) {
    Sql(S("INSERT INTO \"sa_SecurityLevel\" VALUES (2, 'Users', NULL)"));
    Sql(S("INSERT INTO \"sa_SecurityAction\" (\"ActionID\", \"ActionName\", \"FormName\") "
          "VALUES (901, 'OpenRelatedAction', 'TMainFrm')"));
    // The right is a row tying action 901 to level 2, with Allow 1 for yes and 2 for no. A refusal
    // is therefore stored, and is not just the absence of a row.
    Sql(S("INSERT INTO \"sa_SecurityRight\" (\"ActionID\", \"SecurityLevel\", \"Allow\") VALUES (901, 2, $1::integer)"),
        {Text(allowed ? S("1") : S("2"))});
  }
  // The related forms open now, by their record.
  QList<qint64> OpenRelatedForms() {
    QList<qint64> keys;
    // Goes through the windows of the application, because the form was opened by a click and the
    // test has no pointer to it. Each one found is passed to Keep, like the forms the tests create
    // themselves.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *related = qobject_cast<TWidgetDetailsFrm *>(w); related && related->isVisible()) {
        keys << related->PrimaryID;
        Keep(related);
      }
    return keys;
  }
  // Leaves the form in browse, where the grids are read only; a test that types calls Edit()
  // first.
  TGridShowcaseFrm *OpenOn(int widget) {
    auto *form = Keep(new TGridShowcaseFrm);
    form->SetPrimaryID(widget);
    form->SetFormState(fsBrowse);
    return form;
  }
  // The grid's cells row by row, "|" between cells, "/" between rows.
  static QString Cells(const QTableView *grid) {
    // Takes the texts the model displays, so amounts come formatted: 100 reads "100.00" and an
    // empty cell leaves nothing between two bars.
    QStringList rows;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < grid->model()->columnCount(); ++c)
        cells << grid->model()->index(r, c).data().toString();
      rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('/'));
  }
  // Asks the strip column by column, with the number given by the caller. A column without a total
  // adds an empty text, so the pivot's footer starts with a bar for its row names.
  static QString Footer(const TGridStrip *footer, int columns) {
    QStringList texts;
    for (int c = 0; c < columns; ++c)
      texts << footer->Text(c);
    return texts.join(QLatin1Char('|'));
  }
  // A total as the cells above it write money.
  static QString Money(const char *amount) {
    return DisplayTextOf(QVariant::fromValue(TMoney::Parse(S(amount)).value()), TFieldType::ftCurrency);
  }
  // Writes each row as row:column=amount in a fixed order. "2:2=-" is a row still there with its
  // amount emptied, which has to be told apart from a row that does not exist.
  QString StoredCells(int widget) const {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(\"RowNo\" || ':' || \"ColumnNo\" || '=' || "
                                 "coalesce(\"Amount\"::text, '-'), ' ' ORDER BY \"RowNo\", \"ColumnNo\"), '') "
                                 "FROM \"WidgetCell\" WHERE \"WidgetID\" = $1"),
                  {Int(widget)});
  }
  // Labour has 100 in Q1 and 50 in Q3, Materials 20.5 in Q2; the other three cells are empty and
  // free to be typed into. The fourth row uses row 9, which the row list does not have. The cell
  // keys are fixed, so a second call in the same test would break the primary key.
  int WithCells() {
    const int widget = int(AddWidget(QStringLiteral("Pump")));
    Sql(QStringLiteral("INSERT INTO \"WidgetCell\" VALUES (1, $1, 1, 1, 100), (2, $1, 1, 3, 50), (3, $1, 2, 2, 20.5), "
                       "(4, $1, 9, 1, 999)"),
        {Int(widget)});
    return widget;
  }
  // A cell typed into as the grid's editor would.
  static bool Typed(QTableView *grid, int row, int column, const char *text) {
    // Hands the text to the model as it is and returns whether the model took it, so the reading
    // of the amount is tested too.
    return grid->model()->setData(grid->model()->index(row, column), S(text));
  }
};

// --- the pivot, its bands and its totals ------------------------------------------------

TEST_F(GridCapabilitiesTest, APivotShowsACellPerRowAndColumnUnderBandsFromTheData) {
  TGridShowcaseFrm *form = OpenOn(WithCells());
  // Rows and columns as their lists give them; a cell of a row the list
  // does not hold is left out.
  EXPECT_EQ(Cells(form->PivotGrid), QStringLiteral("Labour|100.00||50.00/Materials||20.50|"));
  QStringList headers;
  for (int c = 0; c < form->PivotGrid->model()->columnCount(); ++c)
    headers << form->PivotGrid->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(headers, (QStringList{"Cost", "Q1", "Q2", "Q3"}));
  std::vector<std::tuple<int, int, QString>> bands;
  for (const TGridStrip::TSpan &span : form->PivotBands->Spans())
    bands.emplace_back(span.First, span.Last, span.Text);
  // Q1 and Q2 share a band name and make one span over columns 1 and 2. The column of row names
  // gets a span of its own without text.
  EXPECT_EQ(bands, (std::vector<std::tuple<int, int, QString>>{
                       {0, 0, QString()}, {1, 2, S("First half")}, {3, 3, S("Second half")}}));
  // The 999 of the unlisted row is not in the totals either: Q1 gives 100 and not 1099.
  EXPECT_EQ(Footer(form->PivotFooter, 4), QStringLiteral("|%1|%2|%3").arg(Money("100"), Money("20.5"), Money("50")));
  EXPECT_FALSE(form->PivotGrid->model()->index(0, 2).flags() & Qt::ItemIsEditable) << "read only in browse";
}

struct WriteBackCase {
  const char *label;
  bool save;
  // All the widget's cells after the edit, as StoredCells writes them; the type of the column
  // gives the four decimals.
  const char *stored;
};

class PivotWriteBackTest : public GridCapabilitiesTest, public ::testing::WithParamInterface<WriteBackCase> {};

// A changed cell updates its row, a typed empty cell adds one and a cleared
// cell empties its row, inside the edit: Save keeps them, Cancel leaves the
// rows as they were and the grid shows them so again.
TEST_P(PivotWriteBackTest, CellsGoBackToTheirRowsByKeyInsideTheEdit) {
  const int widget = WithCells();
  TGridShowcaseFrm *form = OpenOn(widget);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Asserted first, because the typing below depends on the cells having become editable with the
  // edit.
  ASSERT_TRUE(form->PivotGrid->model()->index(0, 2).flags() & Qt::ItemIsEditable);
  // Column 0 holds the row name, so quarter 1 is column 1, and this is Labour in Q1, a cell with a
  // row behind it.
  ASSERT_TRUE(Typed(form->PivotGrid, 0, 1, "150"));
  // Labour has no row for Q2, so this value needs a new row, which NewCell starts.
  ASSERT_TRUE(Typed(form->PivotGrid, 0, 2, "7.25"));
  // The footer follows what is typed before the row is written.
  EXPECT_EQ(form->PivotFooter->Text(1), Money("150"));
  // An invalid QVariant clears Materials in Q2. The row stays and its amount becomes null, hence
  // "2:2=-" after Save.
  ASSERT_TRUE(form->PivotGrid->model()->setData(form->PivotGrid->model()->index(1, 2), QVariant()));
  ASSERT_TRUE(Typed(form->PivotGrid, 1, 3, "3"));
  // Q1 has 150. Q2 has only the new 7.25, as the 20.5 was cleared. Q3 has 50 + 3 = 53.
  EXPECT_EQ(Footer(form->PivotFooter, 4), QStringLiteral("|%1|%2|%3").arg(Money("150"), Money("7.25"), Money("53")));
  GetParam().save ? Save(*form) : Cancel(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  // 9:1=999 stands in both results: a row the pivot does not show has to come through the edit
  // untouched.
  EXPECT_EQ(StoredCells(widget), QString::fromLatin1(GetParam().stored));
  // Reads the record again, so the cells compared next come from the stored rows and not from what
  // the typing left in the grid.
  form->SetPrimaryID(widget);
  EXPECT_EQ(Cells(form->PivotGrid), GetParam().save ? QStringLiteral("Labour|150.00|7.25|50.00/Materials|||3.00")
                                                    : QStringLiteral("Labour|100.00||50.00/Materials||20.50|"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PivotWriteBackTest,
    ::testing::Values(WriteBackCase{"Save", true, "1:1=150.0000 1:2=7.2500 1:3=50.0000 2:2=- 2:3=3.0000 9:1=999.0000"},
                      WriteBackCase{"Cancel", false, "1:1=100.0000 1:3=50.0000 2:2=20.5000 9:1=999.0000"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- priced lines and their totals -------------------------------------------------------

TEST_F(GridCapabilitiesTest, TotalsFollowALineAsItIsTypedAndPricedAndCountTheLines) {
  const int widget = int(AddWidget(QStringLiteral("Pump")));
  // Nine values for eleven columns: the two colours stay null. The third line has nothing but its
  // keys, which shows that null amounts count in no total.
  Sql(QStringLiteral("INSERT INTO \"WidgetLine\" VALUES (1, $1, 2, 10, 25, 10, 25, 2.5, 27.5), "
                     "(2, $1, 1, 4, 0, 0, 4, 0, 4), (3, $1, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"),
      {Int(widget)});
  TGridShowcaseFrm *form = OpenOn(widget);
  // 25 of the first line and 4 of the second; the third has no amount.
  const QVariant twentyNine = QVariant::fromValue(TMoney::FromInt(29));
  EXPECT_EQ(form->LineTotals->Total(S("ExTax")), twentyNine);
  EXPECT_EQ(form->LineTotals->Total(S("Quantity")), QVariant(qint64(2))) << "lines with a quantity";
  std::vector<std::tuple<int, int, QString>> bands;
  for (const TGridStrip::TSpan &span : form->LinesBands->Spans())
    bands.emplace_back(span.First, span.Last, span.Text);
  EXPECT_EQ(bands, (std::vector<std::tuple<int, int, QString>>{
                       {0, 1, S("Cost")}, {2, 2, S("Charge")}, {3, 3, QString()}, {4, 6, S("Charge")}}));

  Edit(*form);
  // Typed into the rows themselves: the grid opens no cell editor of its
  // own that would write its text back as the row changes.
  form->LinesGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TDataSet &lines = *form->LinesSP;
  // Puts the row in edit at the first value and does not post it, so the totals checked in between
  // come from a row still being typed.
  const auto type = [&lines](const char *field, const char *amount) {
    if (lines.State() == TDataSetState::dsBrowse)
      lines.Edit();
    lines.FieldByName(S(field)).SetValue(QVariant::fromValue(*TMoney::Parse(S(amount))));
  };
  ASSERT_TRUE(lines.Locate(S("LineID"), 2));
  type("Quantity", "3");  // 3 at 4.00
  type("TaxRate", "12.5"); // 12.00 + 1.50
  EXPECT_EQ(lines.State(), TDataSetState::dsEdit) << "still being typed";
  // 25 + 12 = 37: the second line counts with its new price and no longer with the stored 4.
  EXPECT_EQ(form->LineTotals->Total(S("ExTax")), QVariant::fromValue(TMoney::FromInt(37)));
  // 27.50 + 13.50 = 41.00, the tax of the second line included.
  EXPECT_EQ(form->LineTotals->Total(S("IncTax")), QVariant::fromValue(*TMoney::Parse(u"41.00")));
  // Column 6 is IncTax, the last of the seven.
  EXPECT_EQ(form->LinesFooter->Text(6), Money("41"));
  ASSERT_TRUE(lines.Locate(S("LineID"), 3));
  type("Quantity", "1");
  EXPECT_EQ(form->LineTotals->Total(S("Quantity")), QVariant(qint64(3)));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  // Read from the table, so the prices worked out in the form are shown to have been stored by the
  // save.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ExTax\" || '+' || \"Tax\" || '=' || \"IncTax\" FROM \"WidgetLine\" "
                                  "WHERE \"LineID\" = 2")),
            QStringLiteral("12.0000+1.5000=13.5000"));
}

TEST_F(GridCapabilitiesTest, ALinesStoredColoursPaintItsRowAndASelectedCellIsBoldOnTheLightenedHighlight) {
  const int widget = int(AddWidget(QStringLiteral("Pump")));
  // Stored colours keep red in the lowest byte: 255 is red, 16711680 blue.
  Sql(QStringLiteral("INSERT INTO \"WidgetLine\" VALUES (1, $1, 1, 1, 0, 0, 1, 0, 1, 255, 16711680), "
                     "(2, $1, 1, 1, 0, 0, 1, 0, 1, NULL, NULL)"),
      {Int(widget)});
  TGridShowcaseFrm *form = OpenOn(widget);
  QTableView *grid = form->LinesGrid;
  // The cast checks that declaring the colour fields was enough to give the grid this delegate.
  auto *colours = qobject_cast<TRowColours *>(grid->itemDelegate());
  ASSERT_NE(colours, nullptr) << "the declared colours paint the grid";
  // Takes away the selection and the current cell, so the first checks see the rows without any
  // highlight.
  grid->selectionModel()->clear();
  const QModelIndex coloured = grid->model()->index(0, 1);
  const QModelIndex plain = grid->model()->index(1, 1);

  QStyleOptionViewItem cell = colours->Style(coloured);
  EXPECT_EQ(cell.backgroundBrush.color(), QColor(255, 0, 0));
  EXPECT_EQ(cell.palette.color(QPalette::Text), QColor(0, 0, 255));
  EXPECT_FALSE(cell.font.bold());
  cell = colours->Style(plain);
  // No brush is not the same as a white one: the grid's own background shows through.
  EXPECT_EQ(cell.backgroundBrush.style(), Qt::NoBrush) << "a row without colours keeps the grid's";
  EXPECT_EQ(cell.palette.color(QPalette::Text), grid->palette().color(QPalette::Text));

  // Worked out from the grid's own palette and screen, because both differ from machine to
  // machine.
  const QColor lightened =
      LightenColor(grid->palette().color(QPalette::Active, QPalette::Highlight), ColorDepthClass(ScreenDepth(grid)));
  for (const QModelIndex &selected : {coloured, plain}) {
    // ClearAndSelect leaves exactly one cell selected, on which the last check of the test
    // depends.
    grid->selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
    cell = colours->Style(selected);
    EXPECT_TRUE(cell.font.bold()) << selected.row();
    // The highlight also wins over a stored colour: the coloured row is no longer red while its
    // cell is selected.
    EXPECT_EQ(cell.backgroundBrush.color(), lightened) << selected.row();
    EXPECT_EQ(cell.palette.color(QPalette::Text), grid->palette().color(QPalette::WindowText)) << selected.row();
    EXPECT_FALSE(cell.state & QStyle::State_Selected) << "the lightened highlight is the selection";
  }
  // After the loop the selected cell is row 1, column 1. Its neighbour in column 2 stays plain, so
  // it is the cell that is marked and not the row.
  EXPECT_FALSE(colours->Style(grid->model()->index(1, 2)).font.bold()) << "the selected cell only";
}

// --- a tree over a parent-keyed list ---------------------------------------------------------

QString Outline(const QAbstractItemModel &tree, const QModelIndex &parent = {}) {
  // Writes children in brackets after their parent, such as "Pump(Motor Casing)". It asks only for
  // the rows the model has and fetches none, so a node whose children are not read yet stands
  // there without brackets.
  QStringList nodes;
  for (int r = 0; r < tree.rowCount(parent); ++r) {
    const QModelIndex node = tree.index(r, 0, parent);
    const QString children = Outline(tree, node);
    nodes << node.data().toString() + (children.isEmpty() ? QString() : QLatin1Char('(') + children + QLatin1Char(')'));
  }
  return nodes.join(QLatin1Char(' '));
}

TEST_F(GridCapabilitiesTest, ATreeHangsEachRowUnderItsParentAndFollowsTheList) {
  const int widget = int(AddWidget(QStringLiteral("Pump")));
  // 6 names a parent the list does not hold; 7 and 8 are each other's.
  Sql(QStringLiteral("INSERT INTO \"WidgetNode\" VALUES (1, $1, NULL, 'Pump'), (2, $1, 1, 'Motor'), "
                     "(3, $1, 2, 'Rotor'), (4, $1, 1, 'Casing'), (5, $1, 2, 'Stator'), (6, $1, 60, 'Loose'), "
                     "(7, $1, 8, 'Left'), (8, $1, 7, 'Right')"),
      {Int(widget)});
  TGridShowcaseFrm *form = OpenOn(widget);
  const TKeyTreeModel &tree = *form->PartsModel;
  // Nothing is dropped. Loose becomes a top node for want of its parent, and of the two that name
  // each other the first in the list, Left, goes to the top and takes Right below it.
  EXPECT_EQ(Outline(tree), QStringLiteral("Pump(Motor(Rotor Stator) Casing) Loose Left(Right)"));
  // KeyOf and IndexOf undo each other.
  EXPECT_EQ(tree.KeyOf(tree.IndexOf(5)), QVariant(5));
  EXPECT_EQ(tree.IndexOf(5).parent().data().toString(), QStringLiteral("Motor"));
  EXPECT_FALSE(tree.IndexOf(99).isValid());

  Edit(*form);
  // The row goes into the list and not into the tree: the post alone has to make Bolt appear below
  // Casing.
  form->NodesSP->Append();
  form->NodesSP->FieldByName(u"NodeID").SetValue(9);
  form->NodesSP->FieldByName(u"WidgetID").SetValue(widget);
  form->NodesSP->FieldByName(u"ParentID").SetValue(4);
  form->NodesSP->FieldByName(u"Name").SetValue(S("Bolt"));
  form->NodesSP->Post();
  EXPECT_EQ(Outline(tree), QStringLiteral("Pump(Motor(Rotor Stator) Casing(Bolt)) Loose Left(Right)"));
  Cancel(*form);
}

// --- fields that describe themselves ----------------------------------------------------------

struct RelatedCase {
  const char *label;
  bool right;
};

class ShowcaseRelatedTest : public GridCapabilitiesTest, public ::testing::WithParamInterface<RelatedCase> {};

// The related widget is picked in edit only and kept by Save with the line
// priced in the same edit; its caption then opens it for a user with the
// right, and is no link at all for one without.
TEST_P(ShowcaseRelatedTest, APickedRecordIsSavedAndItsCaptionOpensItWithTheRight) {
  const bool right = GetParam().right;
  // Stored before the form is built, so that the form finds the right when it asks for it.
  GrantOpenRelated(right);
  const qint64 gearbox = AddWidget(S("Gearbox"));
  const int crane = int(AddWidget(S("Crane"), S("C1")));
  Sql(S("INSERT INTO \"WidgetLine\" (\"LineID\", \"WidgetID\", \"Quantity\") VALUES (1, $1, 3)"), {Int(crane)});
  TGridShowcaseFrm *form = OpenOn(crane);
  ASSERT_NE(form->RelatedCaption, nullptr);
  // CategoryID is null, so with WithKey the caption is disabled even for the user who has the
  // right.
  EXPECT_FALSE(form->RelatedCaption->isEnabled()) << "nothing related yet";
  EXPECT_FALSE(form->PickRelatedBtn->isEnabled()) << "browse";
  bool opened = false;
  {
    // Stands ready in case a picker does open: it would be noted and closed instead of holding the
    // test up. The block ends it before the next one is set up.
    auto answer = OnNextModal<TPickerDlg>([&opened](TPickerDlg &d) {
      opened = true;
      d.reject();
    });
    // Emitted by hand, because click() does nothing on a disabled button and would not test the
    // code behind the signal.
    Q_EMIT form->PickRelatedBtn->clicked(false);
  }
  EXPECT_FALSE(opened) << "a press that reaches the picker in browse opens nothing";

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  ASSERT_TRUE(form->PickRelatedBtn->isEnabled());
  {
    // Has to be set up before the click, which does not return until the picker is closed.
    auto answer = OnNextModal<TPickerDlg>([gearbox](TPickerDlg &d) {
      d.List()->Locate(S("WidgetID"), gearbox);
      d.TemplateOkBtn->click();
    });
    form->PickRelatedBtn->click();
  }
  // The choice is in the field at once, before anything is saved.
  EXPECT_EQ(form->MainDataSet->FieldByName(u"CategoryID").Value().toLongLong(), gearbox);
  // The line's charge and tax follow its cost and markup as they are typed.
  TDataSet &lines = *form->LinesSP;
  ASSERT_TRUE(lines.Locate(S("LineID"), 1));
  lines.Edit();
  // 3 at 12.34 is 37.02, and 15 percent on top makes 42.573. That is more than two decimals, so a
  // difference in rounding between the form and the server would show in the comparison further
  // down.
  for (const auto &[field, amount] : {std::pair{"Cost", "12.34"}, {"MarkupPercent", "15"}, {"TaxRate", "10"}})
    lines.FieldByName(S(field)).SetValue(QVariant::fromValue(*TMoney::Parse(S(amount))));
  ASSERT_FALSE(lines.FieldByName(u"IncTax").IsNull());
  // Crane has a single line, so the total of the list equals the price of that line.
  EXPECT_EQ(form->LineTotals->Total(S("ExTax")), lines.FieldByName(u"ExTax").Value());
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(WidgetField(crane, S("CategoryID")), QString::number(gearbox));
  // As the server prices the same line.
  EXPECT_EQ(Scalar(S("SELECT l.\"ExTax\" || '+' || l.\"Tax\" || '=' || l.\"IncTax\" FROM \"WidgetLine\" l "
                     "WHERE l.\"LineID\" = 1")),
            Scalar(S("SELECT p.\"ExTax\"::numeric(19,4) || '+' || p.\"Tax\"::numeric(19,4) || '=' || "
                     "p.\"IncTax\"::numeric(19,4) "
                     "FROM \"PriceLine_Calculate\"(3, 12.34, 15, NULL, 10, 0) p")));

  EXPECT_EQ(form->RelatedCaption->isEnabled(), right);
  EXPECT_EQ(form->RelatedCaption->font().underline(), right) << "clickable only to a user who may follow it";
  // Clicked in both cases: without the right it must open nothing and tell nothing.
  QTest::mouseClick(form->RelatedCaption, Qt::LeftButton);
  EXPECT_EQ(OpenRelatedForms(), right ? QList<qint64>{gearbox} : QList<qint64>{});
  EXPECT_EQ(messages.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Rights, ShowcaseRelatedTest,
                         ::testing::Values(RelatedCase{"WithTheRight", true}, RelatedCase{"WithoutIt", false}),
                         [](const auto &info) { return std::string(info.param.label); });

struct CaptionCase {
  const char *label;
  // Null leaves the option without a text, and the declared caption is expected.
  const char *option;
  const char *caption;
};

class ShowcaseCaptionTest : public GridCapabilitiesTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(ShowcaseCaptionTest, TheCodesCaptionFollowsTheOption) {
  const CaptionCase &c = GetParam();
  // In place before the form is built, whose constructor declares the caption as renamed by it.
  SetOption(S("TenantLabel"), c.option ? S(c.option) : QString());
  TGridShowcaseFrm *form = OpenOn(int(AddWidget(S("Pump"))));
  ASSERT_NE(form->CodeCaption, nullptr);
  EXPECT_EQ(form->CodeCaption->text(), S(c.caption));
}

INSTANTIATE_TEST_SUITE_P(Options, ShowcaseCaptionTest,
                         ::testing::Values(CaptionCase{"Renamed", "Unit No", "Unit No"},
                                           CaptionCase{"Unset", nullptr, "Code"}),
                         [](const auto &info) { return std::string(info.param.label); });

// The label follows the record on a page not in front, is empty when it
// cannot be worked out, and is not worked out while the form hides it.
TEST_F(GridCapabilitiesTest, ALabelWorkedOutFromTheRecordFollowsItsFields) {
  const int pump = int(AddWidget(S("Pump"), S("P1")));
  TGridShowcaseFrm *form = OpenOn(pump);
  // Guards the setup: with the label's page in front, the test would no longer show that a page
  // behind another is kept up to date.
  ASSERT_NE(form->DetailsPageControl->currentWidget(), form->LabelLbl->parentWidget());
  EXPECT_EQ(form->LabelLbl->text(), S("Pump (P1)"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // The form being in edit does not say that its data set is too, and a field can only be set on a
  // row being edited.
  if (form->MainDataSet->State() == TDataSetState::dsBrowse)
    form->MainDataSet->Edit();
  TField &code = form->MainDataSet->FieldByName(u"Code");
  code.SetValue(S("P2"));
  EXPECT_EQ(form->LabelLbl->text(), S("Pump (P2)"));
  code.SetValue(QVariant());
  EXPECT_EQ(form->LabelLbl->text(), QString()) << "no code, no label";
  // Hidden by the form itself, unlike a label that is merely on a page behind another, which the
  // checks above found followed.
  form->LabelLbl->hide();
  // Taken after hide(), so whatever hiding may set off is not held against the next change.
  const int workedOut = form->LabelsWorkedOut;
  code.SetValue(S("P3"));
  EXPECT_EQ(form->LabelsWorkedOut, workedOut);
  // Still the empty text from the null code; worked out again it would read "Pump (P3)".
  EXPECT_EQ(form->LabelLbl->text(), QString());
  form->LabelLbl->show();
  Cancel(*form);
  // Cancel puts the stored code back, and the label, shown again, follows it.
  EXPECT_EQ(form->LabelLbl->text(), S("Pump (P1)"));
  EXPECT_EQ(messages.Texts(), QStringList());
}

// A large tree's nodes as a server would hand them out, parent by parent:
// {key, parent, name, has children}.
struct TStoredNode {
  int Key;
  // 0 means no parent: ReadUnder(0) reads the top nodes and puts null in their ParentID.
  int Parent;
  const char *Name;
  // What the row claims, which need not be true: Yard claims children, but no node names it as
  // parent.
  bool HasChildren;
};
// Read in full this is Site(North(Lobby Lift) South(Dock)) Depot Yard.
const TStoredNode kStoredNodes[] = {{1, 0, "Site", true},   {2, 1, "North", true}, {3, 2, "Lobby", false},
                                    {4, 2, "Lift", false},  {5, 1, "South", true}, {6, 5, "Dock", false},
                                    {7, 0, "Depot", false}, {8, 0, "Yard", true}};

// The tree's list: read from the stored nodes a parent at a time, with a
// tick of its own.
class TreeComponentTest : public ::testing::Test {
protected:
  TreeComponentTest() {
    const std::pair<const char *, TFieldType> fields[] = {{"NodeID", TFieldType::ftInteger},
                                                          {"ParentID", TFieldType::ftInteger},
                                                          {"Name", TFieldType::ftString},
                                                          {"HasChildren", TFieldType::ftBoolean},
                                                          {"Ticked", TFieldType::ftBoolean},
                                                          {"Amount", TFieldType::ftCurrency}};
    // Only the text field needs a size. The order of adding also gives the index of each field,
    // from 0 for NodeID to 5 for Amount.
    for (const auto &[name, type] : fields)
      List.AddField(S(name), type, type == TFieldType::ftString ? 50 : 0);
    List.Open();
    // The top level is read here and not by the tree, so Reads starts with 0 in every test.
    ReadUnder(0);
  }
  void ReadUnder(int parent) {
    // Noted before a row is looked for, so asking for a node without children leaves its mark as
    // well.
    Reads << parent;
    QList<TStoredNode> stored(std::begin(kStoredNodes), std::end(kStoredNodes));
    // The later nodes are put behind the fixed ones, so they also come last among the children of
    // their parent.
    for (const TStoredNode &node : stored + StoredSince)
      if (node.Parent == parent) {
        List.Append();
        List.FieldByName(u"NodeID").SetValue(node.Key);
        List.FieldByName(u"ParentID").SetValue(parent == 0 ? QVariant() : QVariant(parent));
        List.FieldByName(u"Name").SetValue(S(node.Name));
        List.FieldByName(u"HasChildren").SetValue(node.HasChildren);
        List.FieldByName(u"Ticked").SetValue(false);
        List.Post();
      }
  }
  TKeyTreeDecl Decl() {
    // ReadChildren returns nothing: it adds rows to List, and the tree takes the children from
    // there. Ticks, icons and tips are left out, so each test adds just what it is about.
    return {.List = &List,
            .KeyField = S("NodeID"),
            .ParentField = S("ParentID"),
            .TextFields = {S("Name")},
            .ReadChildren = [this](const QVariant &key) { ReadUnder(key.toInt()); },
            .HasChildrenField = S("HasChildren")};
  }
  // A member of the fixture, so it outlives the tree models, which are locals of the tests and
  // point to it.
  TMemTable List;
  // The parents asked for, in order; this is how the tests tell reading from merely showing.
  QList<int> Reads;
  // Stored after the tree was first read.
  QList<TStoredNode> StoredSince;
};

TEST_F(TreeComponentTest, ANodesChildrenAreReadOnceWhenItIsFirstOpened) {
  TKeyTreeModel tree(Decl());
  QTreeView view;
  view.setModel(&tree);
  // Opened as the user opens a node: the view lays out what it shows.
  const auto open = [&view](const QModelIndex &node) {
    view.expand(node);
    view.doItemsLayout();
  };
  EXPECT_EQ(Outline(tree), QStringLiteral("Site Depot Yard"));
  // The expander comes from the HasChildren field, as none of the node's children are in the list
  // yet.
  EXPECT_TRUE(tree.hasChildren(tree.IndexOf(1)));
  // Depot says it has nothing below it: no expander, nothing read.
  EXPECT_FALSE(tree.hasChildren(tree.IndexOf(7)));

  open(tree.IndexOf(1));
  EXPECT_EQ(Outline(tree), QStringLiteral("Site(North South) Depot Yard"));
  view.collapse(tree.IndexOf(1));
  open(tree.IndexOf(1));
  // 0 comes from the fixture and 1 from the first opening; the second opening added nothing.
  EXPECT_EQ(Reads, (QList<int>{0, 1}));

  // A node said to have children that has none loses its expander once read.
  open(tree.IndexOf(8));
  EXPECT_FALSE(tree.hasChildren(tree.IndexOf(8)));

  // A node whose children the list already holds reads nothing more.
  List.Append();
  List.FieldByName(u"NodeID").SetValue(9);
  List.FieldByName(u"ParentID").SetValue(5);
  List.FieldByName(u"Name").SetValue(S("Shed"));
  List.FieldByName(u"HasChildren").SetValue(false);
  List.Post();
  // South claims children and was never read, but with Shed in the list it counts as read.
  EXPECT_FALSE(tree.canFetchMore(tree.IndexOf(5)));

  // Found by its path, every node on the way read as opening it would.
  const QModelIndex lift = tree.OpenPath({1, 2, 4});
  EXPECT_EQ(lift.data().toString(), QStringLiteral("Lift"));
  EXPECT_EQ(tree.IndexOf(4), lift);
  // 8 came from opening Yard and 2 from the path; node 1 on that path was already read.
  EXPECT_EQ(Reads, (QList<int>{0, 1, 8, 2}));
  // A path that breaks off ends at its last node found.
  EXPECT_EQ(tree.OpenPath({1, 5, 99}).data().toString(), QStringLiteral("South"));
  // With not even the first key found there is no last node to stop at, so the index is invalid.
  EXPECT_FALSE(tree.OpenPath({99}).isValid());
  // Dock is not below South: Shed was there first, so South's stored children were not asked for.
  EXPECT_EQ(Outline(tree), QStringLiteral("Site(North(Lobby Lift) South(Shed)) Depot Yard"));
  EXPECT_EQ(Reads, (QList<int>{0, 1, 8, 2}));

  // The list read afresh starts the tree over: nothing counts as read.
  List.EmptyTable();
  List.Close();
  List.Open();
  // The top level has to be put in by hand again, as in the constructor; the tree asks only for
  // what is below a node.
  ReadUnder(0);
  open(tree.IndexOf(1));
  // Shed was only ever in the list, so it is gone, and North and South stand unread again.
  EXPECT_EQ(Outline(tree), QStringLiteral("Site(North South) Depot Yard"));
}

TEST_F(TreeComponentTest, TicksAreTheListsFieldAndAParentTicksItsChildrenWhereDeclared) {
  struct {
    const char *Name;
    bool TickChildren;
    // The keys in the order of the list's rows, which is the order of reading: 1, then 2 and 5
    // below it, then 3 and 4, then 6. Walking down the tree would give 1 2 3 4 5 6.
    const char *Ticked;
  } const cases[] = {{"only the node", false, "1"}, {"the node and those below", true, "1 2 5 3 4 6"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // Both cases share the one list, so the rows left by the case before are cleared first.
    List.EmptyTable();
    List.Close();
    List.Open();
    ReadUnder(0);
    TKeyTreeDecl decl = Decl();
    decl.CheckField = S("Ticked");
    decl.TickChildren = c.TickChildren;
    TKeyTreeModel tree(std::move(decl));
    // Every node read: a tick reaches only the nodes read.
    tree.OpenPath({1, 2, 3});
    tree.OpenPath({1, 5, 6});
    const QModelIndex site = tree.IndexOf(1);
    EXPECT_TRUE(tree.flags(site) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(site.data(Qt::CheckStateRole), QVariant(Qt::Unchecked));

    // Ticked as the view's check box does it.
    EXPECT_TRUE(tree.setData(site, Qt::Checked, Qt::CheckStateRole));
    QStringList ticked;
    for (const QVariant &key : tree.TickedKeys())
      ticked << key.toString();
    EXPECT_EQ(ticked.join(QLatin1Char(' ')), S(c.Ticked));
    EXPECT_EQ(site.data(Qt::CheckStateRole), QVariant(Qt::Checked));
    // Read from the list and not through the tree, to show that the tick lives in the row's own
    // field.
    EXPECT_TRUE(List.Locate(S("NodeID"), 1));
    EXPECT_TRUE(List.FieldByName(u"Ticked").AsBoolean());
    // The tree stays as it was: no rebuild for its own writes.
    EXPECT_EQ(tree.IndexOf(1), site);

    // Clears what the tick has set: in the second case the five nodes below go with it, or
    // TickedKeys() would not be empty.
    EXPECT_TRUE(tree.SetTicked(site, false));
    EXPECT_TRUE(tree.TickedKeys().isEmpty());
  }
  // A tree without check boxes has none to tick.
  TKeyTreeModel plain(Decl());
  EXPECT_FALSE(plain.flags(plain.IndexOf(1)) & Qt::ItemIsUserCheckable);
  // Refused with false, and no row of the list is changed by it.
  EXPECT_FALSE(plain.SetTicked(plain.IndexOf(1), true));
  EXPECT_FALSE(plain.IndexOf(1).data(Qt::CheckStateRole).isValid());
}

TEST_F(TreeComponentTest, EachLevelShowsItsIconAndTheLastServesTheLevelsBelowANodeItsTip) {
  // Plain colours, so a single pixel is enough to tell which icon a node shows.
  QPixmap red(8, 8), blue(8, 8);
  red.fill(Qt::red);
  blue.fill(Qt::blue);
  TKeyTreeDecl decl = Decl();
  // Site is on level 0 and gets red, North on level 1 gets blue. Lobby is on level 2, past the end
  // of the list, and keeps blue.
  decl.LevelIcons = {QIcon(red), QIcon(blue)};
  decl.TipField = S("Name");
  TKeyTreeModel tree(std::move(decl));
  tree.OpenPath({1, 2, 3});
  const auto colour = [&tree](int key) {
    return tree.IndexOf(key).data(Qt::DecorationRole).value<QIcon>().pixmap(8, 8).toImage().pixelColor(0, 0);
  };
  EXPECT_EQ(colour(1), QColor(Qt::red));
  EXPECT_EQ(colour(2), QColor(Qt::blue));
  EXPECT_EQ(colour(3), QColor(Qt::blue));
  EXPECT_EQ(tree.IndexOf(3).data(Qt::ToolTipRole), QVariant(S("Lobby")));
  TKeyTreeModel plain(Decl());
  EXPECT_FALSE(plain.IndexOf(1).data(Qt::DecorationRole).isValid());
  EXPECT_FALSE(plain.IndexOf(1).data(Qt::ToolTipRole).isValid());
}

TEST_F(TreeComponentTest, ANodeIsReadAgainOnEveryOpeningWhereDeclaredAndShowsWhetherItIsOpen) {
  QPixmap red(8, 8), blue(8, 8);
  red.fill(Qt::red);
  blue.fill(Qt::blue);
  TKeyTreeDecl decl = Decl();
  decl.ReadOnEveryOpening = true;
  // Asked with whether the node is open: red for open, blue for closed. The pixmaps are captured
  // by reference and outlive the tree, being declared before it.
  decl.Icon = [&](int, bool open) { return QIcon(open ? red : blue); };
  TKeyTreeModel tree(std::move(decl));
  QTreeView view;
  // The tree needs its view here, since only the view knows which nodes are open.
  tree.ShowIn(&view);
  const auto open = [&view](const QModelIndex &node) {
    view.expand(node);
    view.doItemsLayout();
  };
  const auto colour = [&tree](int key) {
    return tree.IndexOf(key).data(Qt::DecorationRole).value<QIcon>().pixmap(8, 8).toImage().pixelColor(0, 0);
  };
  open(tree.IndexOf(1));
  open(tree.IndexOf(2));
  EXPECT_EQ(Outline(tree), QStringLiteral("Site(North(Lobby Lift) South) Depot Yard"));
  EXPECT_EQ(Reads, (QList<int>{0, 1, 2}));
  EXPECT_EQ(colour(1), QColor(Qt::red));
  // South is shown but was not opened, so it keeps the closed icon.
  EXPECT_EQ(colour(5), QColor(Qt::blue));

  view.collapse(tree.IndexOf(1));
  EXPECT_EQ(colour(1), QColor(Qt::blue));
  // Stored while Site is closed: the list does not have it, so it can only appear if Site is read
  // again.
  StoredSince << TStoredNode{9, 1, "East", false};
  open(tree.IndexOf(1));
  // What was below it is read afresh: North's children wait for its next
  // opening, and the list holds no row twice.
  EXPECT_EQ(Reads, (QList<int>{0, 1, 2, 1}));
  EXPECT_EQ(Outline(tree), QStringLiteral("Site(North South East) Depot Yard"));
  // Three top nodes and three below Site. The list had 7 rows before; reading Site again without
  // first taking out what was below it would have made 10.
  EXPECT_EQ(List.RecordCount(), 6);
  EXPECT_TRUE(view.isExpanded(tree.IndexOf(1)));
  EXPECT_EQ(colour(1), QColor(Qt::red));
  // Rows were taken out and added around it, and Depot is still found by its key.
  EXPECT_EQ(tree.IndexOf(7).data().toString(), QStringLiteral("Depot"));
  // Lobby left the list together with the old rows of North.
  EXPECT_FALSE(tree.IndexOf(3).isValid());
  open(tree.IndexOf(2));
  EXPECT_EQ(Outline(tree), QStringLiteral("Site(North(Lobby Lift) South East) Depot Yard"));
  EXPECT_EQ(Reads, (QList<int>{0, 1, 2, 1, 2}));

  // Undeclared, a node opened again reads nothing.
  Reads.clear();
  // A second tree over the same list. South has no rows there yet, so its first opening does have
  // to read.
  TKeyTreeModel once(Decl());
  QTreeView other;
  once.ShowIn(&other);
  other.expand(once.IndexOf(5));
  other.doItemsLayout();
  other.collapse(once.IndexOf(5));
  other.expand(once.IndexOf(5));
  other.doItemsLayout();
  EXPECT_EQ(Reads, QList<int>{5});
}

TEST_F(TreeComponentTest, ARowAddedOrChangedInPlaceShowsWhereItIsAndTheViewKeepsItsOpenNodes) {
  TKeyTreeModel tree(Decl());
  QTreeView view;
  tree.ShowIn(&view);
  view.expand(tree.IndexOf(1));
  view.expand(tree.IndexOf(2));
  // Changes the row if the key is in the list and adds it otherwise. HasChildren is set only on a
  // new row, so a changed one keeps what it said.
  const auto write = [this](int key, const QVariant &parent, const char *name) {
    if (List.Locate(S("NodeID"), key)) {
      List.Edit();
    } else {
      List.Append();
      List.FieldByName(u"NodeID").SetValue(key);
      List.FieldByName(u"HasChildren").SetValue(false);
    }
    List.FieldByName(u"ParentID").SetValue(parent);
    List.FieldByName(u"Name").SetValue(S(name));
    List.Post();
  };
  write(9, 2, "Boiler");
  // Lobby gets a new name under the same parent, so the node has to stay in its place.
  write(3, 2, "Foyer");
  write(10, QVariant(), "Gate");
  // Children stand in the order of the list's rows: Boiler was added last and follows Lift, though
  // it was written before Lobby was renamed.
  EXPECT_EQ(Outline(tree), QStringLiteral("Site(North(Foyer Lift Boiler) South) Depot Yard Gate"));
  // Both nodes were opened before the writes; a tree that started over for each post would have
  // closed them.
  EXPECT_TRUE(view.isExpanded(tree.IndexOf(1)));
  EXPECT_TRUE(view.isExpanded(tree.IndexOf(2)));

  // A row that changes its parent moves.
  write(4, 5, "Lift");
  EXPECT_EQ(Outline(tree), QStringLiteral("Site(North(Foyer Boiler) South(Lift)) Depot Yard Gate"));
  // An appended row that an earlier row names as its parent takes it in.
  write(11, 12, "Hut");
  // Until this row comes, Hut names a parent the list does not hold. With Camp there, Hut belongs
  // below it.
  write(12, QVariant(), "Camp");
  EXPECT_EQ(Outline(tree), QStringLiteral("Site(North(Foyer Boiler) South(Lift)) Depot Yard Gate Camp(Hut)"));
}

TEST_F(TreeComponentTest, AColumnsTextAndBackgroundComeFromTheNodesRowWhereDeclared) {
  TKeyTreeDecl decl = Decl();
  // Two captions over one text field make two columns; the second has no field and lives on the
  // Text function alone.
  decl.Captions = {S("Name"), S("Twice")};
  // Looked up once, because the functions below are called with a row number and read the list by
  // row and field index.
  const int key = List.FieldByName(u"NodeID").Index(), more = List.FieldByName(u"HasChildren").Index();
  // An empty result leaves the text to the column's field, so column 0 still shows the name. In
  // column 1 Yard, key 8, shows "16".
  decl.Text = [&](int row, int column) {
    return column == 1 ? QString::number(List.ValueAt(row, key).toInt() * 2) : QString();
  };
  // An invalid colour means no background of its own, which the checks below see as no value at
  // all.
  decl.Background = [&](int row, int column) {
    return column == 1 && List.ValueAt(row, more).toBool() ? QColor(Qt::red) : QColor();
  };
  TKeyTreeModel tree(std::move(decl));
  EXPECT_EQ(tree.columnCount(), 2);
  EXPECT_EQ(tree.headerData(1, Qt::Horizontal).toString(), S("Twice"));
  const QModelIndex yard = tree.IndexOf(8), depot = tree.IndexOf(7);
  EXPECT_EQ(yard.data().toString(), S("Yard"));
  EXPECT_EQ(yard.siblingAtColumn(1).data().toString(), S("16"));
  EXPECT_EQ(yard.siblingAtColumn(1).data(Qt::BackgroundRole), QVariant(QColor(Qt::red)));
  EXPECT_FALSE(yard.data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(depot.siblingAtColumn(1).data().toString(), S("14"));
  EXPECT_FALSE(depot.siblingAtColumn(1).data(Qt::BackgroundRole).isValid());
}

TEST_F(TreeComponentTest, AColumnIsPlacedAndShowsMoneyAsItsLookSays) {
  ASSERT_TRUE(List.Locate(S("NodeID"), 8));
  List.Edit();
  // TMoney counts in ten-thousandths, so this is -1234.50.
  List.FieldByName(u"Amount").SetValue(QVariant::fromValue(TMoney::FromUnits(-12345000)));
  List.Post();
  TKeyTreeDecl decl = Decl();
  // The same amount as money and as the field's own text.
  decl.TextFields = {S("Name"), S("Amount"), S("Amount")};
  // Looks go by column: an empty one for the name and one for the first amount. The third column
  // is past the end of the list and gets none.
  decl.Looks = {{}, {.Alignment = Qt::AlignRight | Qt::AlignVCenter, .Money = true}};
  TKeyTreeModel tree(std::move(decl));
  const QModelIndex yard = tree.IndexOf(8), depot = tree.IndexOf(7);
  const QString money = yard.siblingAtColumn(1).data().toString();
  // The expected text is built from -1234 less 5000 units, a half, in the system's locale, so the
  // test does not depend on where it runs.
  EXPECT_EQ(money, FormatCurrencyAmount(TMoney::FromInt(-1234) - TMoney::FromUnits(5000), QLocale::system()));
  EXPECT_TRUE(money.startsWith(QLatin1Char('(')) && money.endsWith(QLatin1Char(')'))) << money.toStdString();
  // The edit role hands out the amount itself, so the money look changes only what is shown.
  EXPECT_EQ(yard.siblingAtColumn(1).data(Qt::EditRole).value<TMoney>(), TMoney::FromUnits(-12345000));
  EXPECT_EQ(yard.siblingAtColumn(1).data(Qt::TextAlignmentRole), QVariant(int(Qt::AlignRight | Qt::AlignVCenter)));
  // 5 is the index of Amount, the last field the fixture adds. Without a look the column shows the
  // same text as the list.
  EXPECT_EQ(yard.siblingAtColumn(2).data().toString(), List.DisplayTextAt(tree.ListRowOf(yard), 5));
  EXPECT_NE(yard.siblingAtColumn(2).data().toString(), money);
  for (const int column : {0, 2})
    EXPECT_FALSE(yard.siblingAtColumn(column).data(Qt::TextAlignmentRole).isValid()) << column;
  // No amount, no text.
  EXPECT_TRUE(depot.siblingAtColumn(1).data().toString().isEmpty());
}

} // namespace grid_capabilities_test
