// A grid page declared on a record form: its tab counts the rows as they are
// added and removed, open and remove act on the current row, open follows
// the state, the row and the user's right, and the footer sums the rows it
// declares.

#include "ChildList.h"
#include "GridPage.h"
#include "MaintenanceFrmFixture.h"
#include "Utf8.h"

#include <QAction>
#include <QKeyEvent>
#include <QTest>

using namespace FormBuilder;

namespace {

// The function's parameter shares its name with the column it filters, so it is qualified with the
// function's name; a bare "WidgetID" in the query would mean the column. The order by PieceID lets
// the tests predict which piece First and Last land on.
const char *const kPieces = R"SQL(
CREATE TABLE "GridPiece" (
  "PieceID" integer PRIMARY KEY,
  "WidgetID" integer NOT NULL REFERENCES "Widget" ON DELETE CASCADE,
  "Label" varchar(50),
  "Weight" numeric(12, 2),
  "Spare" boolean NOT NULL DEFAULT false,
  "Price" numeric(19, 4)
);
CREATE FUNCTION "GridPiece_ByWidgetID"("WidgetID" integer) RETURNS SETOF "GridPiece" LANGUAGE sql STABLE AS $$
  SELECT * FROM "GridPiece" p WHERE p."WidgetID" = "GridPiece_ByWidgetID"."WidgetID" ORDER BY p."PieceID"
$$;
)SQL";

// What the page's declaration is given by each test.
struct TPieceWorld {
  // Answers whatever right the page asks about, so a test sets it before it opens the form.
  bool right = true;
  // PieceIDs in the order the open action ran, one entry for each run.
  QList<qint64> opened;
};

// The pointers to the data set, list, page and tab are null until OpenOn has run Declare, and they
// then belong to the form opened last. The declared lambdas capture the fixture, so it has to
// outlive their use.
class GridPageTest : public MaintenanceFrmTest {
public:
  // Hides the base class's static of the same name, so it has to call it, and call it first:
  // GridPiece references Widget, which must exist by then. The suites derived from this fixture
  // run it too, and CREATE TABLE fails if the table is already there.
  static void SetUpTestSuite() {
    MaintenanceFrmTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(S(kPieces));
  }

protected:
  // A widget with pieces of those weights; the last "spare" ones are spares.
  qint64 AddWidgetWithPieces(const QList<double> &weights, int spares = 0) {
    // Piece ids are derived from the widget's: widget 7 with three weights gets 700, 701 and 702.
    // Tests rely on this to name a piece, and ids stay distinct between widgets up to 100 pieces
    // each.
    const qint64 widget = AddWidget(S("Crate"));
    // The spare flag starts at index size minus spares: with three weights and one spare, only
    // index 2 is a spare. Price is not among the inserted values and stays NULL.
    for (int i = 0; i < weights.size(); ++i)
      Sql(S("INSERT INTO \"GridPiece\" VALUES ($1::integer, $2::integer, $3, $4::numeric, $5::boolean)"),
          {Text(QString::number(widget * 100 + i)), Text(QString::number(widget)), Text(S("piece %1").arg(i)),
           Text(QString::number(weights[i])), Text(i >= weights.size() - spares ? S("true") : S("false"))});
    return widget;
  }
  // The page is declared through the form's opening callback, so it is in place before the record
  // is chosen and browsing begins.
  TWidgetDetailsFrm *OpenOn(qint64 widget) {
    TWidgetDetailsFrm *form = OpenForm(nullptr, [this](TWidgetDetailsFrm &f) { Declare(f); });
    form->SetPrimaryID(widget);
    form->SetFormState(fsBrowse);
    return form;
  }
  void Declare(TWidgetDetailsFrm &form) {
    pieces = form.DeclareRecordDataSet(S("GridPiece_ByWidgetID"));
    rows = new TChildList(form.Session, pieces,
                          {.TableName = S("GridPiece"),
                           .KeyField = S("PieceID"),
                           .ParentField = S("WidgetID"),
                           .Noun = S("Piece"),
                           .Validated = false});
    // The id comes from the data set's current row at the moment of running, so the recorded list
    // shows which row was current for each way of opening.
    QAction *open = form.DeclareAction({.Name = S("OpenPieceAction"),
                                        .Text = S("Open Piece"),
                                        .Run = [this] { world.opened << pieces->FieldByName(u"PieceID").AsLargeInt(); }});
    tab = new QWidget;
    tab->setObjectName(S("PiecesTS"));
    page = DeclareGridPage(&form, {.Name = S("PiecesPage"),
                                   .Caption = S("Pieces"),
                                   .Tab = tab,
                                   .Grid = {.Name = S("PieceGrid"),
                                            .DataSet = pieces,
                                            .Columns = {{S("Label"), 100, S("Label")}, {S("Weight"), 80, S("Weight")}},
                                            .EditableIn = InEditing},
                                   .Open = open,
                                   .Rows = rows,
                                   .AddButton = S("AddPieceBtn"),
                                   .RemoveButton = S("RemovePieceBtn"),
                                   .Enabling = {{.Target = open, .In = InBrowse, .Rights = {S("OpenPieceAction")}}},
                                   .HasRight = [this](const QString &) { return world.right; },
                                   .Footer = {.Name = S("PieceFooter"),
                                              .Caption = S("Working pieces:"),
                                              .Totals = {{S("Weight"), S("Weight")}, {S("Price"), S("Price")}},
                                              .Sums = [](const TDataSet &list, int row) {
                                                // The row is read by index and not through the
                                                // current record, so a total does not depend on
                                                // where the cursor stands.
                                                return !list.ValueAt(row, list.FieldByName(u"Spare").Index()).toBool();
                                              }}});
    Column{page}.AttachTo(tab);
    form.AddDetailsPage(tab, S("Pieces"));
  }
  // Found by its widget and not by position, so the form's other pages do not matter.
  QString Tab(TWidgetDetailsFrm *form) const {
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(tab));
  }
  // Reads the database and not the form, so it shows what was really saved. Labels are sorted, not
  // ids, and a widget without pieces gives an empty string, since string_agg alone would give
  // NULL.
  QString Stored(qint64 widget) const {
    return Scalar(S("SELECT coalesce(string_agg(\"Label\", ',' ORDER BY \"Label\"), '') FROM \"GridPiece\" "
                    "WHERE \"WidgetID\" = $1::integer"),
                  {Text(QString::number(widget))});
  }
  QString Said() const { return messages.Texts().join(u'|'); }

  TPieceWorld world;
  TADOStoredProc *pieces = nullptr;
  TChildList *rows = nullptr;
  TGridPage *page = nullptr;
  QWidget *tab = nullptr;
};

TEST_F(GridPageTest, TheTabCountsTheRowsAsTheyAreAddedAndRemoved) {
  const qint64 widget = AddWidgetWithPieces({1, 2});
  TWidgetDetailsFrm *form = OpenOn(widget);
  EXPECT_EQ(Tab(form), S("Pieces (2)"));
  Edit(*form);
  page->Add()->trigger();
  // The new row is still unposted here, and the tab is expected to count it already.
  pieces->FieldByName(u"Label").SetValue(S("lid"));
  EXPECT_EQ(Tab(form), S("Pieces (3)"));
  pieces->Post();
  // Remove acts on the current row, so the cursor is moved off the added row to the lowest id,
  // "piece 0".
  pieces->First();
  page->Remove()->trigger();
  EXPECT_EQ(Tab(form), S("Pieces (2)"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said().toStdString();
  // The first row went, the row added stayed.
  EXPECT_EQ(Stored(widget), S("lid,piece 1"));
  EXPECT_EQ(Tab(form), S("Pieces (2)"));
  // Another record's rows.
  form->SetPrimaryID(AddWidgetWithPieces({}));
  EXPECT_EQ(Tab(form), S("Pieces (0)"));
}

// Open works on the current row, in the states and with the right it was
// declared for; a double click and Enter open as the command does.
struct OpenCase {
  const char *label;
  int pieces;
  bool right;
  bool editing;
  // Decides both whether the command is enabled and whether the three ways of opening record
  // anything.
  bool enabled;
};

// The first case meets every condition; each of the others breaks just one of them, so a failure
// points to that condition.
const OpenCase kOpens[] = {
    {"OnARowWithTheRight", 2, true, false, true},
    {"WithoutTheRight", 2, false, false, false},
    {"OnNoRow", 0, true, false, false},
    {"NotWhileEditing", 2, true, true, false},
};

class GridPageOpens : public GridPageTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(GridPageOpens, OpenTheCurrentRowOnly) {
  const OpenCase &c = GetParam();
  world.right = c.right;
  QList<double> weights;
  for (int i = 0; i < c.pieces; ++i)
    weights << i;
  const qint64 widget = AddWidgetWithPieces(weights);
  TWidgetDetailsFrm *form = OpenOn(widget);
  // The grid must be on the visible page for its cell positions and the simulated input to mean
  // anything.
  form->DetailsPageControl->setCurrentWidget(tab);
  if (c.editing)
    Edit(*form);
  EXPECT_EQ(page->Open()->isEnabled(), c.enabled);
  // Moves off the first row, so that opening the first row by mistake would show up as a wrong id.
  if (c.pieces)
    pieces->Last();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  // With no pieces this asks for row 0 of an empty model; the index is then left unused.
  const QModelIndex last = page->Grid->model()->index(std::max(0, c.pieces - 1), 0);
  if (c.pieces) {
    // visualRect is in viewport coordinates, which is why the mouse events go to the viewport,
    // while the key goes to the grid.
    const QPoint at = page->Grid->visualRect(last).center();
    QTest::mouseClick(page->Grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(page->Grid->viewport(), Qt::LeftButton, {}, at);
  }
  page->Grid->setFocus();
  QTest::keyClick(page->Grid, Qt::Key_Return);
  // Triggering a disabled QAction does nothing, so the disabled cases can run the same steps and
  // expect an empty list.
  page->Open()->trigger();
  const qint64 lastPiece = widget * 100 + c.pieces - 1;
  // One entry each for the double click, Enter and the command: widget 7 with two pieces gives 701
  // three times.
  const QList<qint64> expected = c.enabled ? QList<qint64>{lastPiece, lastPiece, lastPiece} : QList<qint64>{};
  EXPECT_EQ(world.opened, expected);
  if (c.editing)
    Cancel(*form);
  // Its right read, the command follows the row: none, none to open.
  if (c.enabled) {
    pieces->Close();
    EXPECT_FALSE(page->Open()->isEnabled());
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, GridPageOpens, ::testing::ValuesIn(kOpens),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(GridPageTest, AddAndRemoveAreTheListsAndFollowTheFormsState) {
  TWidgetDetailsFrm *form = OpenOn(AddWidgetWithPieces({1}));
  // The very same action objects, not copies, so enabling one in the list also shows on the page.
  EXPECT_EQ(page->Add(), rows->NewAction);
  EXPECT_EQ(page->Remove(), rows->DeleteAction);
  EXPECT_EQ(page->findChild<QPushButton *>(S("AddPieceBtn"))->isEnabled(), false);
  EXPECT_EQ(page->Remove()->isEnabled(), false);
  Edit(*form);
  EXPECT_EQ(page->findChild<QPushButton *>(S("AddPieceBtn"))->isEnabled(), true);
  EXPECT_EQ(page->Remove()->isEnabled(), true);
  Cancel(*form);
}

TEST_F(GridPageTest, TheFooterSumsTheDeclaredRowsAndFollowsThem) {
  const qint64 widget = AddWidgetWithPieces({1.5, 2.25, 40}, 1);
  TWidgetDetailsFrm *form = OpenOn(widget);
  form->DetailsPageControl->setCurrentWidget(tab);
  QLabel *weight = page->Totals.at(S("Weight"));
  EXPECT_EQ(weight->objectName(), S("WeightTotalLbl"));
  // 1.5 + 2.25; the piece of 40 is the spare and is left out.
  EXPECT_EQ(weight->text(), S("3.75"));
  Edit(*form);
  page->Add()->trigger();
  // Spare is not set on the new row, and the row still counts: 3.75 + 10 is 13.75. Cancel then has
  // to take it out again.
  pieces->FieldByName(u"Weight").SetValue(10);
  pieces->Post();
  EXPECT_EQ(weight->text(), S("13.75"));
  Cancel(*form);
  EXPECT_EQ(weight->text(), S("3.75"));
  form->SetPrimaryID(AddWidgetWithPieces({}));
  form->DetailsPageControl->setCurrentWidget(tab);
  // The label pointer taken for the first record is still the one in use, and no rows read as
  // 0.00, not as blank.
  EXPECT_EQ(weight->text(), S("0.00"));
}

// Amounts add up exactly: half a cent over a dollar is a cent more, and
// a large amount keeps its cents, where a sum of doubles loses them.
struct FooterMoneyCase {
  const char *label;
  // Kept as text up to the numeric cast, so no price passes through a double on its way into the
  // database.
  QStringList prices;
  const char *total;
};

class GridPageFooterMoney : public GridPageTest, public ::testing::WithParamInterface<FooterMoneyCase> {};

TEST_P(GridPageFooterMoney, SumsAmountsToTheExactCent) {
  const FooterMoneyCase &c = GetParam();
  const qint64 widget = AddWidgetWithPieces(QList<double>(c.prices.size(), 1.0));
  // The pieces were inserted without a price, so each is set here by its derived id.
  for (int i = 0; i < c.prices.size(); ++i)
    Sql(S("UPDATE \"GridPiece\" SET \"Price\" = $1::numeric WHERE \"PieceID\" = $2::integer"),
        {Text(c.prices[i]), Text(QString::number(widget * 100 + i))});
  OpenOn(widget);
  EXPECT_EQ(page->Totals.at(S("Price"))->text(), QString::fromLatin1(c.total));
}

// Prices have four decimals and totals show two. 1.0000 + 0.0050 is exactly 1.0050 and shows 1.01,
// while the nearest double lies just under 1.005 and would round to 1.00. The negative case
// mirrors it, so halves move away from zero.
INSTANTIATE_TEST_SUITE_P(
    Amounts, GridPageFooterMoney,
    ::testing::Values(FooterMoneyCase{"HalfACentRoundsUp", {S("1.0000"), S("0.0050")}, "1.01"},
                      FooterMoneyCase{"ANegativeHalfCentRoundsAwayFromZero", {S("-1.0000"), S("-0.0050")}, "-1.01"},
                      FooterMoneyCase{"LargeAmountsKeepTheirCents",
                                      {S("900000000000.0100"), S("0.0100"), S("0.0100")},
                                      "900000000000.03"},
                      FooterMoneyCase{"NoAmountsAreNothing", {}, "0.00"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
