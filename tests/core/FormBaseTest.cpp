/*
 * Checks the look and behaviour shared by forms built on TTemplateMenuBaseFrm, mostly by showing a
 * real form, acting on it and reading back positions, pixels, states or texts. Tables of cases
 * drive the button placement, the colours, the menu painting, the rights and the refused posts;
 * the remaining tests walk through one situation each. The colour tests fix the arithmetic that
 * the menu tests then expect to find in a painted image. Two small forms carry the rest:
 * RightsForm has actions, a menu and a button for ApplySecurity to find by name, and GridForm has
 * an in-memory table behind a grid, which must go through FormCreate before its titles sort.
 */
#include "ADODataSet.h"
#include "DataModuleFixture.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "GridLink.h"
#include "MenuStyle.h"
#include "ScriptedMessages.h"
#include "TemplateDMMain.h"
#include "TemplateFrmMenuBase.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// --- the OK/Cancel row ------------------------------------------------------------------

struct ButtonPlacement {
  const char *name;
  int width;
  bool okShown, cancelShown;
  // A hidden button's entry is a 0 that the test does not compare.
  int okLeft, cancelLeft; // of the shown buttons
};

// GoogleTest picks up PrintTo by argument lookup, so a failing case is reported by its name
// instead of as a dump of bytes.
void PrintTo(const ButtonPlacement &p, std::ostream *os) { *os << p.name; }

class DialogButtonsTest : public ::testing::TestWithParam<ButtonPlacement> {};

// The panel width and the 75 pixel button width are asserted first, because every expected
// position is worked out from them. If the platform widened the small window or the style changed
// the buttons, the test would stop there instead of reporting misleading offsets.
TEST_P(DialogButtonsTest, PlacesTheButtonsForTheDialogsWidth) {
  const ButtonPlacement &p = GetParam();
  TProjectTemplateMenuBaseDlg dialog;
  dialog.TemplateOkBtn->setVisible(p.okShown);
  dialog.TemplateCancelBtn->setVisible(p.cancelShown);
  dialog.resize(p.width, 120);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ASSERT_EQ(dialog.ButtonsPnl->width(), p.width);
  ASSERT_EQ(dialog.TemplateOkBtn->width(), 75);
  if (p.okShown) {
    EXPECT_EQ(dialog.TemplateOkBtn->x(), p.okLeft);
  }
  if (p.cancelShown) {
    EXPECT_EQ(dialog.TemplateCancelBtn->x(), p.cancelLeft);
  }
}

// In the wide rows the last shown button ends 4 pixels from the right edge: 400 - 75 - 4 = 321,
// and OK before it is at 321 - 75 - 4 = 242. In the narrow rows an odd width leaves its spare
// pixel in the gap: at 151 OK ends at 73 and Cancel starts at 78. A single button is centred with
// the half rounded up, (150 - 75) / 2 = 37.5 giving 38.
INSTANTIATE_TEST_SUITE_P(
    Widths, DialogButtonsTest,
    ::testing::Values(
        // (75 + 75) * 1.5 = 225 >= 150: both round the middle, 4 pixels apart.
        ButtonPlacement{"NarrowBoth", 150, true, true, -2, 77},
        ButtonPlacement{"NarrowOddWidth", 151, true, true, -2, 78},
        ButtonPlacement{"NarrowOkOnlyCentred", 150, true, false, 38, 0},
        ButtonPlacement{"NarrowCancelOnlyCentred", 160, false, true, 0, 43},
        ButtonPlacement{"AtTheLimitStillNarrow", 225, true, true, 35, 115},
        ButtonPlacement{"JustWideEnough", 226, true, true, 68, 147},
        ButtonPlacement{"WideBothAtTheRight", 400, true, true, 242, 321},
        ButtonPlacement{"WideCancelHiddenOkAtTheRightEdge", 400, true, false, 321, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DialogButtonsTest, FollowTheDialogWhenItIsResized) {
  TProjectTemplateMenuBaseDlg dialog;
  dialog.resize(400, 120);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The second resize comes after the dialog is shown, so the buttons must be placed again and not
  // just once on showing: 500 - 79 = 421 for Cancel and 421 - 79 = 342 for OK.
  dialog.resize(500, 120);
  EXPECT_EQ(dialog.TemplateCancelBtn->x(), 421);
  EXPECT_EQ(dialog.TemplateOkBtn->x(), 342);
}

// --- colours ------------------------------------------------------------------------------

struct Lighten {
  const char *name;
  QColor color;
  int depthClass;
  QColor expected;
};

void PrintTo(const Lighten &l, std::ostream *os) { *os << l.name; }

class LightenColorTest : public ::testing::TestWithParam<Lighten> {};

// Comparing by name() compares the #rrggbb text, so the way a QColor stores its components plays
// no part.
TEST_P(LightenColorTest, LightensOnlyOnClassFourAndFive) {
  EXPECT_EQ(TTemplateMenuBaseFrm::LightenColor(GetParam().color, GetParam().depthClass).name(),
            GetParam().expected.name());
}

// Each channel moves two thirds of its way to 255 with the fraction cut, so 0 becomes 170 and 128
// becomes 128 + 84 = 212. A channel already at 255 stays, which is why red keeps its full red part
// and white does not change.
INSTANTIATE_TEST_SUITE_P(
    Colours, LightenColorTest,
    ::testing::Values(
        // c + Trunc((255 - c) / 1.5): 120 -> 120 + 90, 215 -> 215 + 26 (26.67 cut).
        Lighten{"HighlightOnClass5", QColor(0, 120, 215), 5, QColor(170, 210, 241)},
        Lighten{"HighlightOnClass4", QColor(0, 120, 215), 4, QColor(170, 210, 241)},
        Lighten{"RedForValidation", QColor(255, 0, 0), 5, QColor(255, 170, 170)},
        Lighten{"GreenForSelection", QColor(0, 128, 0), 5, QColor(170, 212, 170)},
        Lighten{"WhiteStaysWhite", QColor(255, 255, 255), 5, QColor(255, 255, 255)},
        Lighten{"UnchangedOnClass3", QColor(0, 120, 215), 3, QColor(0, 120, 215)},
        Lighten{"UnchangedOn256Colours", QColor(0, 120, 215), 2, QColor(0, 120, 215)},
        Lighten{"UnchangedOnClass1", QColor(255, 0, 0), 1, QColor(255, 0, 0)},
        Lighten{"UnchangedOnClass0", QColor(255, 0, 0), 0, QColor(255, 0, 0)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ColorDepthClassTest, ClassesByBitsPerPixel) {
  // The classes do not simply rise with the depth: 30 bits gives 2, a class on which LightenColor
  // returns the colour unchanged.
  const std::vector<std::pair<int, int>> cases{{1, 0}, {4, 1}, {8, 2}, {15, 3}, {16, 4}, {24, 5}, {32, 5}, {30, 2}};
  for (const auto &[bits, expected] : cases)
    EXPECT_EQ(TTemplateMenuBaseFrm::ColorDepthClass(bits), expected) << bits << " bits";
}

// MenuColors takes bits per pixel, where LightenColor above takes a depth class. Each tint adds
// (255 - c) divided by 2, 1.25 or 1.5 to a channel, so the smaller the divisor, the paler the
// tint. At 8 bits all three tints fall back to the plain highlight, and the selected text turns
// from black to white to go with it.
TEST(MenuColorsTest, TintsOfTheHighlightFrom16BitsUp) {
  const QColor highlight(0, 120, 215);
  const TMenuColors deep = MenuColors(highlight, 16);
  EXPECT_EQ(deep.Tint2.name(), QColor(127, 187, 235).name());   // 255/2 = 127.5 cut
  EXPECT_EQ(deep.Tint125.name(), QColor(204, 228, 247).name()); // 135/1.25 = 108
  EXPECT_EQ(deep.Tint15.name(), QColor(170, 210, 241).name());
  EXPECT_EQ(deep.SelectedText, QColor(Qt::black));
  const TMenuColors few = MenuColors(highlight, 8);
  for (const QColor &tint : {few.Tint2, few.Tint125, few.Tint15})
    EXPECT_EQ(tint.name(), highlight.name());
  EXPECT_EQ(few.SelectedText, QColor(Qt::white));
}

// --- the menu look, as painted -------------------------------------------------------

struct MenuPixel {
  const char *name;
  // Changes the prepared plain item into the one under test.
  std::function<void(QStyleOptionMenuItem &)> item;
  QPoint at; // in a 200 x 22 item
  // Gets the option's palette after the item function has run, so an expectation can follow the
  // platform's own menu colour.
  std::function<QColor(const QPalette &)> expected;
};

void PrintTo(const MenuPixel &p, std::ostream *os) { *os << p.name; }

class MenuLookTest : public ::testing::TestWithParam<MenuPixel> {};

// Paints a single item into an image through the menu's style, without opening the menu, and
// compares one pixel.
TEST_P(MenuLookTest, PaintsTheItem) {
  QMenu menu;
  ApplyMenuStyle(&menu);
  // The expected tints differ from the highlight only from 16 bits up, so on a shallower screen
  // the cases below would not hold.
  ASSERT_GE(ScreenDepth(&menu), 16);
  QStyleOptionMenuItem option;
  // initFrom fills in the palette, state and rectangle from the menu, so it has to come before the
  // lines that set them and before the case's own changes, or it would overwrite them.
  option.initFrom(&menu);
  option.rect = QRect(0, 0, 200, 22);
  option.state = QStyle::State_Enabled;
  option.menuItemType = QStyleOptionMenuItem::Normal;
  option.checkType = QStyleOptionMenuItem::NotCheckable;
  option.text = QStringLiteral("&Open\tCtrl+O");
  GetParam().item(option);
  QImage image(200, 22, QImage::Format_RGB32);
  // Magenta is not a colour the cases expect, so a pixel the style left unpainted shows up as a
  // failure.
  image.fill(Qt::magenta);
  {
    // The inner block destroys the painter, which ends the painting before the image is read.
    QPainter painter(&image);
    menu.style()->drawControl(QStyle::CE_MenuItem, &option, &painter, &menu);
  }
  EXPECT_EQ(image.pixelColor(GetParam().at).name(), GetParam().expected(option.palette).name());
}

// The same highlight as in the MenuColors test, so the tints worked out there are the ones
// expected here. It is put into the option's palette so that the results do not depend on the
// desktop's theme.
const QColor kHighlight(0, 120, 215);
void selected(QStyleOptionMenuItem &o) {
  o.palette.setColor(QPalette::Highlight, kHighlight);
  // Adds to the state instead of replacing it, so the item stays enabled.
  o.state |= QStyle::State_Selected;
}
void checked(QStyleOptionMenuItem &o) {
  o.palette.setColor(QPalette::Highlight, kHighlight);
  o.checkType = QStyleOptionMenuItem::NonExclusive;
  o.checked = true;
}

// The points are chosen to miss the text and to sit on either side of an edge: x = 10 lies in the
// glyph column and x = 20 is the first pixel after it, y = 0 is on the selection frame and y = 20
// inside it. Three tints tell the states apart: 170,210,241 for selected, 204,228,247 for a
// checked glyph, and 127,187,235 where both apply.
INSTANTIATE_TEST_SUITE_P(
    Items, MenuLookTest,
    ::testing::Values(
        MenuPixel{"GlyphColumnInTheMenuColour", [](auto &) {}, {10, 11},
                  [](const QPalette &p) { return p.color(QPalette::Window); }},
        MenuPixel{"TextAreaWhite", [](auto &) {}, {150, 20}, [](const QPalette &) { return QColor(Qt::white); }},
        MenuPixel{"GlyphColumnEndsAt20", [](auto &) {}, {20, 20}, [](const QPalette &) { return QColor(Qt::white); }},
        MenuPixel{"SelectedFilledWithTheLightTint", selected, {150, 20},
                  [](const QPalette &) { return QColor(170, 210, 241); }},
        MenuPixel{"SelectedGlyphColumnToo", selected, {10, 20},
                  [](const QPalette &) { return QColor(170, 210, 241); }},
        MenuPixel{"SelectedFramedInTheHighlight", selected, {150, 0},
                  [](const QPalette &) { return kHighlight; }},
        MenuPixel{"CheckedGlyphFramed", checked, {0, 5}, [](const QPalette &) { return kHighlight; }},
        MenuPixel{"CheckedGlyphFilledWithTheMiddleTint", checked, {2, 2},
                  [](const QPalette &) { return QColor(204, 228, 247); }},
        MenuPixel{"CheckedAndSelectedGlyphWithTheStrongTint",
                  [](QStyleOptionMenuItem &o) {
                    checked(o);
                    selected(o);
                  },
                  {2, 2}, [](const QPalette &) { return QColor(127, 187, 235); }},
        MenuPixel{"SeparatorLineFrom10", [](QStyleOptionMenuItem &o) { o.menuItemType = QStyleOptionMenuItem::Separator; },
                  {30, 11}, [](const QPalette &) { return TMenuStyle::SeparatorColor; }},
        MenuPixel{"SeparatorStopsBeforeTheEdge",
                  [](QStyleOptionMenuItem &o) { o.menuItemType = QStyleOptionMenuItem::Separator; }, {198, 11},
                  [](const QPalette &) { return QColor(Qt::white); }}),
    [](const auto &info) { return std::string(info.param.name); });

// --- rights ---------------------------------------------------------------------------

// A form with actions, a menu and a button, as forms own them.
class RightsForm : public QWidget, public TTemplateMenuBaseFrm {
  Q_OBJECT
public:
  // The actions hang under a separate ActionList object, so they are grandchildren of the form and
  // are found only by a search that goes below its direct children. Everything created here is
  // owned by the form and goes with it.
  RightsForm() : TTemplateMenuBaseFrm(this) {
    auto *actions = new QObject(this);
    actions->setObjectName(QStringLiteral("ActionList"));
    for (const char *name : {"NewAction", "EditAction", "SaveAction"}) {
      auto *action = new QAction(QString::fromLatin1(name), actions);
      action->setObjectName(QString::fromLatin1(name));
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("FileMenuItem"));
    auto *button = new QPushButton(this);
    button->setObjectName(QStringLiteral("TemplateOkBtn"));
  }
  // findChild searches recursively, and gives null for a name the form does not have.
  QAction *action(const char *name) const { return findChild<QAction *>(QString::fromLatin1(name)); }
  QWidget *widget(const char *name) const { return findChild<QWidget *>(QString::fromLatin1(name)); }
};

struct RightsRow {
  const char *name;
  const char *actionName;
  // A QVariant, so that a row can also hold a null right.
  QVariant allow;
  bool enabledBefore;
  bool enabledAfter; // of the object the row names (or of EditAction when it names nothing)
};

void PrintTo(const RightsRow &r, std::ostream *os) { *os << r.name; }

class ApplySecurityTest : public ::testing::TestWithParam<RightsRow> {};

// Runs ApplySecurity on a table holding a single row, so whatever changes is due to that row. The
// three actions then show both sides: the named one follows the right, the others stay as they
// were.
TEST_P(ApplySecurityTest, SetsOnlyTheNamedAction) {
  const RightsRow &row = GetParam();
  RightsForm form;
  // Searched as a plain QObject, because a row may name a menu or a button as well as an action.
  QObject *target = form.findChild<QObject *>(QString::fromLatin1(row.actionName));
  if (!target)
    target = form.action("EditAction");
  // Set through the property system, since QAction and QWidget both have an "enabled" property but
  // share no class that declares it.
  target->setProperty("enabled", row.enabledBefore);
  // Comes after the line above and wins over it when the row names SaveAction, so such a row must
  // have enabledBefore false.
  form.action("SaveAction")->setEnabled(false);
  TMemTable rights;
  rights.AddField(QStringLiteral("ActionName"), TFieldType::ftString);
  rights.AddField(QStringLiteral("Allow"), TFieldType::ftInteger);
  rights.Open();
  rights.Append();
  rights.FieldByName(u"ActionName").SetValue(QString::fromLatin1(row.actionName));
  rights.FieldByName(u"Allow").SetValue(row.allow);
  rights.Post();

  form.ApplySecurity(1, rights);

  EXPECT_EQ(target->property("enabled").toBool(), row.enabledAfter);
  // Actions without a row keep their state.
  if (target != form.action("SaveAction")) {
    EXPECT_FALSE(form.action("SaveAction")->isEnabled());
  }
  if (target != form.action("NewAction")) {
    EXPECT_TRUE(form.action("NewAction")->isEnabled());
  }
  // The dataset is still open after the call; ApplySecurity does not close what it was given.
  EXPECT_TRUE(rights.Active());
}

// Only an Allow of 1 enables; 2, -1 and null all disable. The menu and the button are denied with
// 2 and still stay enabled, because rights reach actions only. PrintAction matches nothing on the
// form, so EditAction is watched in its place and must not change.
INSTANTIATE_TEST_SUITE_P(
    Rows, ApplySecurityTest,
    ::testing::Values(RightsRow{"AllowedEnables", "SaveAction", 1, false, true},
                      RightsRow{"DeniedDisables", "NewAction", 2, true, false},
                      RightsRow{"UnassignedDisables", "NewAction", -1, true, false},
                      RightsRow{"NullAllowDisables", "EditAction", QVariant(), true, false},
                      RightsRow{"MenuItemUntouched", "FileMenuItem", 2, true, true},
                      RightsRow{"ButtonUntouched", "TemplateOkBtn", 2, true, true},
                      RightsRow{"NameOfNothingSkipped", "PrintAction", 2, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

// The form's class name reaches the rights procedure; other forms' rows do not apply.
class ApplySecurityProcTest : public DataModuleTest {};

TEST_F(ApplySecurityProcTest, AsksTheProcedureForTheFormsOwnRights) {
  // The rights are inserted for whatever security level user 1 has, so the test need not know it.
  // The third row denies an EditAction of another form; RightsForm has an action of that name too,
  // so it would be disabled if the rows were not narrowed by form. The name 'RightsForm' must
  // match the class: renaming one means renaming the other.
  Sql(QStringLiteral(R"SQL(
    INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName") VALUES
      (9001, 'RightsForm', 'NewAction'), (9002, 'RightsForm', 'SaveAction'), (9003, 'TOtherFrm', 'EditAction');
    INSERT INTO "sa_SecurityRight" ("SecurityLevel", "ActionID", "Allow")
      SELECT "SecurityLevel", a."ActionID", a."Allow"
      FROM "sa_User", (VALUES (9001, 2), (9002, 1), (9003, 2)) AS a ("ActionID", "Allow")
      WHERE "UserID" = 1;
  )SQL"));
  RightsForm form;
  // Starts disabled, so that finding it enabled later shows that its row was applied.
  form.action("SaveAction")->setEnabled(false);
  form.ApplySecurity(1, *dm->GetUserSecurityRightsSP);
  EXPECT_FALSE(form.action("NewAction")->isEnabled());
  EXPECT_TRUE(form.action("SaveAction")->isEnabled());
  EXPECT_TRUE(form.action("EditAction")->isEnabled());
  EXPECT_TRUE(dm->GetUserSecurityRightsSP->Active());
}

// --- grid titles ------------------------------------------------------------------------

// A form with one grid of five assets; FormCreate gives it the forms' title sorting.
class GridForm : public QWidget, public TTemplateMenuBaseFrm {
  Q_OBJECT
public:
  // The names are deliberately out of alphabetical order, so sorting by name moves the rows. Name
  // descending and AssetID ascending both begin with Pump, which is why the tests look at Sort()
  // as well as at the first name.
  GridForm() : TTemplateMenuBaseFrm(this) {
    table.AddField(QStringLiteral("AssetID"), TFieldType::ftInteger);
    table.AddField(QStringLiteral("Name"), TFieldType::ftString);
    table.AddField(QStringLiteral("Code"), TFieldType::ftString);
    table.Open();
    for (const auto &[id, name] : std::vector<std::pair<int, const char *>>{
             {1, "Pump"}, {2, "Boiler"}, {3, "Lift"}, {4, "Chiller"}, {5, "Fan"}}) {
      table.Append();
      table.FieldByName(u"AssetID").SetValue(id);
      table.FieldByName(u"Name").SetValue(QString::fromLatin1(name));
      table.FieldByName(u"Code").SetValue(QStringLiteral("C%1").arg(id));
      table.Post();
    }
    // Makes the third column the read-only one that the painting test looks for; it is set once
    // the rows have been filled.
    table.FieldByName(u"Code").ReadOnly = true;
    table.First();
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("AssetGrid"));
    link = new TGridLink(grid, &table);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    resize(500, 300);
  }
  TMemTable table;
  QTableView *grid;
  TGridLink *link;
};

// Each test starts on record 3, Lift, with no sort set. FormCreate runs before the form is shown
// and before any click, as it is what connects the titles to sorting.
class GridTitleTest : public ::testing::Test {
protected:
  void SetUp() override {
    form.FormCreate();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.table.Locate(QStringLiteral("AssetID"), 3);
  }
  void clickTitle(int column) {
    // The click goes to the header's viewport, whose coordinates sectionViewportPosition uses. It
    // lands in the middle of the section because a press near a section's border would start a
    // column resize.
    QHeaderView *header = form.grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      {header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2});
  }
  // Reads the grid's model, not the table, so it tells what the grid would show in its top row.
  QString firstName() const { return form.link->Model()->index(0, 1).data().toString(); }
  int id() const { return form.table.FieldByName(u"AssetID").AsInteger(); }

  // Declared before the form, so it exists before the form is built and outlives it.
  ScriptedMessages messages;
  GridForm form;
};

// Lift changes its row as the order changes: it is fourth by name ascending, second by name
// descending and third by AssetID either way. Holding on to a row number instead of the record
// would therefore fail.
TEST_F(GridTitleTest, ClicksOnOneTitleToggleAndAnotherTitleStartsAscending) {
  struct Click {
    int column;
    const char *sort;
    const char *firstName;
    Qt::SortOrder arrow;
  };
  // The last click returns to Name, which was last sorted ascending. It must start ascending
  // again, so the direction is not remembered for each column.
  const Click clicks[] = {{1, "Name ASC", "Boiler", Qt::AscendingOrder},
                          {1, "Name DESC", "Pump", Qt::DescendingOrder},
                          {1, "Name ASC", "Boiler", Qt::AscendingOrder},
                          {0, "AssetID ASC", "Pump", Qt::AscendingOrder},
                          {0, "AssetID DESC", "Fan", Qt::DescendingOrder},
                          {1, "Name ASC", "Boiler", Qt::AscendingOrder}};
  for (const Click &click : clicks) {
    clickTitle(click.column);
    // Names the click in the failure messages of the checks that follow, since the loop shares
    // their line numbers.
    SCOPED_TRACE(click.sort);
    EXPECT_EQ(form.table.Sort(), QLatin1String(click.sort));
    EXPECT_EQ(firstName(), QLatin1String(click.firstName));
    EXPECT_EQ(form.grid->horizontalHeader()->sortIndicatorSection(), click.column);
    EXPECT_EQ(form.grid->horizontalHeader()->sortIndicatorOrder(), click.arrow);
    // The record stays the current one, and the grid shows it.
    EXPECT_EQ(id(), 3);
    EXPECT_EQ(form.link->Model()->index(form.grid->currentIndex().row(), 0).data().toInt(), 3);
  }
  EXPECT_TRUE(messages.Shown().isEmpty());
}

// Aerator sorts before Boiler, so finding it first shows that the order was made from the posted
// value and not from the old name, Lift.
TEST_F(GridTitleTest, AnEditIsPostedBeforeSorting) {
  form.table.Edit();
  form.table.FieldByName(u"Name").SetValue(QStringLiteral("Aerator"));
  clickTitle(1);
  EXPECT_EQ(form.table.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(form.table.Sort(), QStringLiteral("Name ASC"));
  EXPECT_EQ(firstName(), QStringLiteral("Aerator"));
  EXPECT_EQ(id(), 3);
}

struct RefusedPost {
  const char *name;
  // Runs inside BeforePost and stops the post by throwing.
  std::function<void()> refuse;
  // The messages the user should see; empty when the refusal is a silent one.
  QStringList shown;
};

void PrintTo(const RefusedPost &r, std::ostream *os) { *os << r.name; }

class GridTitleRefusedPostTest : public GridTitleTest, public ::testing::WithParamInterface<RefusedPost> {};

TEST_P(GridTitleRefusedPostTest, ShowsWhyAndDoesNotSort) {
  // The refusal comes from this handler alone; the empty name below just gives the record a
  // pending change to post.
  form.table.BeforePost = [](TDataSet &) { GetParam().refuse(); };
  form.table.Edit();
  form.table.FieldByName(u"Name").SetValue(QString());
  clickTitle(1);
  EXPECT_EQ(messages.Texts(), GetParam().shown);
  if (!messages.Shown().isEmpty()) {
    EXPECT_EQ(messages.Shown().first().kind, TMsgDlgType::mtError);
  }
  // The record is still being edited, so the user's change is not lost and can be corrected.
  EXPECT_EQ(form.table.State(), TDataSetState::dsEdit);
  EXPECT_EQ(form.table.Sort(), QString());
  EXPECT_EQ(firstName(), QStringLiteral("Pump"));
  // No arrow claims an order that is not there.
  EXPECT_EQ(form.grid->horizontalHeader()->sortIndicatorSection(), -1);
}

// Both cases stop the sort in the same way and differ only in what is said: an Exception is shown
// as an error with its text, while Abort() shows nothing.
INSTANTIATE_TEST_SUITE_P(
    Posts, GridTitleRefusedPostTest,
    ::testing::Values(RefusedPost{"Error", [] { throw Exception(QStringLiteral("Name must be entered.")); },
                                  {QStringLiteral("Name must be entered.")}},
                      RefusedPost{"SilentAbort", [] { Abort(); }, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Calls the sort directly with a field the table does not have. Nothing is thrown to the caller
// and nothing is shown, and both the earlier descending order and the current record survive.
TEST_F(GridTitleTest, AFailingSortKeepsTheOrderAndTheRecord) {
  form.table.SetSort(QStringLiteral("Name DESC"));
  form.table.Locate(QStringLiteral("AssetID"), 4);
  TTemplateMenuBaseFrm::SortStoredProc(form.table, QStringLiteral("NoSuchField"));
  EXPECT_EQ(form.table.Sort(), QStringLiteral("Name DESC"));
  EXPECT_EQ(id(), 4);
  // The dataset still works with its order.
  form.table.SetFiltered(true);
  // No filter condition has been set, so turning filtering on must keep all five records.
  EXPECT_EQ(form.table.RecordCount(), 5);
  EXPECT_TRUE(messages.Shown().isEmpty());
}

TEST_F(GridTitleTest, ReadOnlyCellsOnTheButtonFaceAndTheSelectedRowLightened) {
  // The selected row is compared with the highlight of the palette's Active group, so the grid
  // gets the focus and pending events are handled before the picture is taken.
  form.grid->setFocus();
  QApplication::processEvents();
  const QImage image = form.grid->viewport()->grab().toImage();
  const auto cellPixel = [&](int row, int column) {
    const QRect cell = form.grid->visualRect(form.link->Model()->index(row, column));
    // Close to the right edge, halfway down, where the short left-aligned texts of the Name and
    // Code columns do not reach. The viewport is what was grabbed, so visualRect's coordinates fit
    // the image.
    return image.pixelColor(cell.right() - 3, cell.center().y()).name();
  };
  const QPalette palette = form.grid->palette();
  const int selectedRow = form.grid->currentIndex().row();
  // Any row but the selected one will do; row 0 is taken, or row 1 when row 0 is selected.
  const int otherRow = selectedRow == 0 ? 1 : 0;
  EXPECT_EQ(cellPixel(otherRow, 2), palette.color(QPalette::Button).name());
  EXPECT_EQ(cellPixel(otherRow, 1), palette.color(QPalette::Base).name());
  EXPECT_EQ(cellPixel(selectedRow, 1), form.LightenColor(palette.color(QPalette::Active, QPalette::Highlight)).name());
}

} // namespace

#include "FormBaseTest.moc"
