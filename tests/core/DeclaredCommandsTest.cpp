// Commands and controls that declare what they need instead of checking it
// by hand: a command that runs only on a record, a command that opens the
// record a row names, field changes handled in the states they matter in,
// lists named in the call that declares them, and state × rights rows that
// follow another list's row.

#include "MaintenanceFrmFixture.h"

#include "FieldLinks.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "ScriptedMessages.h"
#include "StateRightsTable.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Ties the link command to the form it opens: SetUp registers TWidgetDetailsFrm under this name
// and OpenCategoryAction gives the same name as its Form. Both must go through this constant, or
// the link would name a form that SetUp did not register.
const QString kCommandTargetForm = QStringLiteral("TCommandTargetFrm");

QString U8(const char *text) { return QString::fromUtf8(text); }

} // namespace

// The widget form with its commands, field changes and lists declared.
class TCommandWidgetFrm : public TProjectTemplateMaintenanceFrm {
public:
  // DeclareMainDataSet comes before the lists and field changes because they are handed
  // MainDataSet as their source. FormCreate comes last, once the commands, lists, field changes
  // and the page are all declared.
  TCommandWidgetFrm() {
    FormCaption = U8("Widget Details");
    WindowCaption = U8("Widget");
    FormPrimaryField = U8("WidgetID");
    TableName = U8("Widget");
    ConnectionName = U8("Widget");
    DeclareMainDataSet(U8("Widget_Details_ByWidgetID"));
    // Run only counts, so a test can tell a trigger that got through from one that was stopped. No
    // EnabledIn is given: the record is the one condition declared here.
    CountAction = DeclareAction(
        {.Name = U8("CountAction"), .Text = U8("Count"), .Run = [this] { ++Ran; }, .NeedsRecord = true});
    // Carries two conditions, the edit state and a record, and its own counter, so a run in the
    // wrong state cannot be mistaken for a run of CountAction.
    EditCountAction = DeclareAction({.Name = U8("EditCountAction"),
                                     .Text = U8("Count"),
                                     .Run = [this] { ++RanInEdit; },
                                     .EnabledIn = InEdit,
                                     .NeedsRecord = true});
    // The key is read from CategoryID of the record shown and used as the primary key of a
    // TWidgetDetailsFrm, so in these tests a widget's category is simply the WidgetID of another
    // widget. The right belongs to the main window and is set up by GrantOpenTarget.
    OpenCategoryAction =
        DeclareLinkAction({.Name = U8("OpenCategoryAction"), .Text = U8("Open Category")},
                          {.Form = kCommandTargetForm, .KeyField = U8("CategoryID"), .Right = U8("OpenTargetAction")});
    // The widget the category names, twice: as a dependent list and as a
    // list of inputs.
    CategorySP = DeclareDependentList(
        "CategorySP", "Widget_Details_ByWidgetID",
        {.Source = MainDataSet, .SourceField = U8("CategoryID"), .Param = U8("@WidgetID"), .FollowsField = true});
    // The same list as CategorySP, declared through its inputs instead. The parameter is written
    // without the @ here and there is no FollowsField, yet ListsDeclaredWithANameFollowTheirSource
    // expects both lists to show the same row at each step.
    CategoryInputSP = DeclareList("CategoryInputSP", "Widget_Details_ByWidgetID",
                                  {{.Param = U8("WidgetID"), .Source = MainDataSet, .SourceField = U8("CategoryID")}});
    // The field is called "Code" elsewhere; the lower case here makes the test depend on names
    // being matched in any case. The handler notes the value of Name whichever of the two fields
    // changed, so a change of Code adds the current name once more.
    DeclareFieldChange(
        MainDataSet, {U8("Name"), U8("code")}, [this] { Changes << MainDataSet->FieldByName(u"Name").AsString(); },
        InEditing);
    // Fails on purpose at a change of Qty, with no states given. The text must stay equal to the
    // one AFieldChangeRunsInItsStatesOnlyAndAFailureIsShown expects as an error message.
    DeclareFieldChange(MainDataSet, {U8("Qty")}, [] { throw Exception(U8("The quantity is refused.")); });
    FormBuilder::TFormFields f(*Fields, this);
    AddDetailsPage(FormBuilder::Form{f.Text(U8("Name"), U8("Name"))}.Emerge(), U8("Details"));
    FormCreate();
  }
  QAction *CountAction = nullptr;
  QAction *EditCountAction = nullptr;
  QAction *OpenCategoryAction = nullptr;
  TADOStoredProc *CategorySP = nullptr;
  TADOStoredProc *CategoryInputSP = nullptr;
  int Ran = 0;
  int RanInEdit = 0;
  // One entry for each run of the Name and Code handler, holding what Name was at that moment.
  // Equal entries in a row are therefore normal.
  QStringList Changes;
};

namespace {

// Adds three things to the widget fixture: a registered target form, the right to open it, and a
// category stored on a widget. The tests set up rights and rows first and open the form
// afterwards, so the form meets them already in place.
class DeclaredCommandsTest : public MaintenanceFrmTest {
protected:
  void SetUp() override {
    MaintenanceFrmTest::SetUp();
    RegisterFormClass(kCommandTargetForm, [] { return new TWidgetDetailsFrm; });
  }
  // Undoes SetUp in reverse, so the registration does not outlive the test and the base fixture is
  // still whole while it is removed.
  void TearDown() override {
    UnregisterFormClass(kCommandTargetForm);
    MaintenanceFrmTest::TearDown();
  }
  // Builds the chain a right needs: level 2, action 901 of TMainFrm, and the row joining them,
  // with Allow 1 for granted and 2 for denied. The keys are fixed, so call it once in a test; a
  // second call would insert the same rows again.
  void GrantOpenTarget(bool allowed) {
    Sql(U8("INSERT INTO \"sa_SecurityLevel\" VALUES (2, 'Users', NULL)"));
    Sql(U8("INSERT INTO \"sa_SecurityAction\" (\"ActionID\", \"ActionName\", \"FormName\") "
            "VALUES (901, 'OpenTargetAction', 'TMainFrm')"));
    Sql(U8("INSERT INTO \"sa_SecurityRight\" (\"ActionID\", \"SecurityLevel\", \"Allow\") VALUES (901, 2, $1::integer)"),
        {Text(allowed ? U8("1") : U8("2"))});
  }
  // Writes straight to the table, past any form. Call it before SetPrimaryID loads the record, as
  // a form already showing the widget has no part in this update.
  void SetCategory(qint64 id, qint64 category) {
    Sql(U8("UPDATE \"Widget\" SET \"CategoryID\" = $1::integer WHERE \"WidgetID\" = $2::bigint"),
        {Text(QByteArray::number(category)), Text(QByteArray::number(id))});
  }
  // The form is built inside the callback given to As, so its whole constructor, with every
  // declaration in it, runs there and not after As has returned.
  TCommandWidgetFrm *OpenCommands() {
    TCommandWidgetFrm *form = nullptr;
    As(dm.get(), [&] { form = new TCommandWidgetFrm; });
    return Keep(form);
  }
  // The target forms open now, by their record.
  QList<qint64> OpenTargets() {
    QList<qint64> keys;
    // Looks at the application's real windows instead of asking the link what it did. The command
    // form is not a TWidgetDetailsFrm, so it does not count, and hidden target forms are skipped.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *target = qobject_cast<TWidgetDetailsFrm *>(w); target && target->isVisible()) {
        keys << target->PrimaryID;
        // The link made this form, not the test, so it is passed to Keep here just as OpenCommands
        // does with the form it builds.
        Keep(target);
      }
    return keys;
  }
};

TEST_F(DeclaredCommandsTest, ACommandThatNeedsARecordRunsOnlyOnOneInItsStates) {
  const qint64 id = AddWidget(U8("Crane"));
  TCommandWidgetFrm *form = OpenCommands();
  EXPECT_FALSE(form->HasRecord());
  form->CountAction->trigger();
  EXPECT_EQ(form->Ran, 0) << "no record shown";
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  EXPECT_TRUE(form->HasRecord());
  form->CountAction->trigger();
  EXPECT_EQ(form->Ran, 1);
  // No widget has this key, so PrimaryID is set while no row is found. This separates needing a
  // record from merely needing a key: Ran must stay at 1.
  form->SetPrimaryID(id + 1000);
  EXPECT_FALSE(form->HasRecord()) << "a key without its row";
  form->CountAction->trigger();
  EXPECT_EQ(form->Ran, 1);
  // Enabled by something else outside its states, it still does not run.
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  // Overrules the enabling the form worked out for browse, so only a check made when the command
  // runs can stop it. RanInEdit staying 0 shows that such a check exists.
  form->EditCountAction->setEnabled(true);
  form->EditCountAction->trigger();
  EXPECT_EQ(form->RanInEdit, 0);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  ASSERT_TRUE(form->EditCountAction->isEnabled());
  form->EditCountAction->trigger();
  EXPECT_EQ(form->RanInEdit, 1);
  Cancel(*form);
}

// The right and the key are what the case sets up. The expected result, opens, covers both the
// enabled state and the form that appears, and is true only where both inputs are.
struct LinkCommandCase {
  const char *label;
  bool right;
  bool key;
  bool opens;
};

// DeclaredCommandsTest already derives from the googletest base class, so the parameter comes in
// through WithParamInterface; TestWithParam would bring that base in a second time.
class LinkCommandTest : public DeclaredCommandsTest, public ::testing::WithParamInterface<LinkCommandCase> {};

TEST_P(LinkCommandTest, ALinkCommandIsEnabledAndOpensOnlyWithTheRightAndAKey) {
  const LinkCommandCase &c = GetParam();
  GrantOpenTarget(c.right);
  // Added before the record so that its WidgetID is known when SetCategory stores it. It exists in
  // the NoKey case too, where only the reference to it is left out.
  const qint64 target = AddWidget(U8("Gearbox"));
  const qint64 id = AddWidget(U8("Crane"));
  if (c.key)
    SetCategory(id, target);
  TCommandWidgetFrm *form = OpenCommands();
  // Holds in all the cases, even with the right granted: without a record there is no CategoryID
  // to take a key from.
  EXPECT_FALSE(form->OpenCategoryAction->isEnabled()) << "no record yet";
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  // A link command is listed among the form's links under the name of its action, whether or not
  // the user may follow it.
  EXPECT_TRUE(form->Links->Names().contains(U8("OpenCategoryAction")));
  EXPECT_EQ(form->OpenCategoryAction->isEnabled(), c.opens);
  // Enabled by something else, it still opens nothing it may not.
  form->OpenCategoryAction->setEnabled(true);
  // With the action forced on, right and key have to be checked again at the trigger. RightAndKey
  // must give exactly the Gearbox key, not the key of the Crane the form shows; the other cases
  // must give an empty list.
  form->OpenCategoryAction->trigger();
  EXPECT_EQ(OpenTargets(), c.opens ? QList<qint64>{target} : QList<qint64>{});
}

// NoKey and NoRight each take away one condition and keep the other, so a failing case points at
// the check that broke. The labels become test names, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LinkCommandTest,
                         ::testing::Values(LinkCommandCase{"RightAndKey", true, true, true},
                                           LinkCommandCase{"NoKey", true, false, false},
                                           LinkCommandCase{"NoRight", false, true, false}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(DeclaredCommandsTest, ALinkCommandFollowsItsSourceInEdit) {
  GrantOpenTarget(true);
  const qint64 target = AddWidget(U8("Gearbox"));
  const qint64 id = AddWidget(U8("Crane"));
  SetCategory(id, target);
  TCommandWidgetFrm *form = OpenCommands();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  ASSERT_TRUE(form->OpenCategoryAction->isEnabled());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Edit(*form) moves the form's state, which the line above checks. The data set is put in edit
  // as well before its field is written.
  form->MainDataSet->Edit();
  // Nothing is posted or applied after this: the unsaved value alone must switch the link off, and
  // Cancel, by bringing back the stored key, must switch it on again.
  form->MainDataSet->FieldByName(u"CategoryID").Clear();
  EXPECT_FALSE(form->OpenCategoryAction->isEnabled()) << "the key cleared";
  Cancel(*form);
  EXPECT_TRUE(form->OpenCategoryAction->isEnabled());
}

TEST_F(DeclaredCommandsTest, AFieldChangeRunsInItsStatesOnlyAndAFailureIsShown) {
  const qint64 id = AddWidget(U8("Crane"));
  TCommandWidgetFrm *form = OpenCommands();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  // Changed outside an edit of the form: not its business.
  form->MainDataSet->Edit();
  form->MainDataSet->FieldByName(u"Name").SetValue(U8("Hoist"));
  // Drops "Hoist", so the form's own edit below starts from the stored name. Changes is still
  // empty, since the handler is declared for InEditing and the form is in browse.
  form->MainDataSet->Cancel();
  EXPECT_EQ(form->Changes, QStringList{});
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  form->MainDataSet->Edit();
  form->MainDataSet->FieldByName(u"Name").SetValue(U8("Winch"));
  form->MainDataSet->FieldByName(u"Delivered").SetValue(QDate(2026, 1, 2));
  // Traced: Name adds "Winch", Delivered has no handler and adds nothing, and Code runs the Name
  // handler again, which adds "Winch" and not "W-1".
  form->MainDataSet->FieldByName(u"Code").SetValue(U8("W-1"));
  EXPECT_EQ(form->Changes, (QStringList{U8("Winch"), U8("Winch")})) << "Name, then Code (any case), not Delivered";
  // Has to be set before the change, because the message appears while SetValue is still running.
  // The exception thrown by the handler must end in that message and not come out of SetValue.
  messages.Expect(TMsgDlgType::mtError, U8("The quantity is refused."));
  form->MainDataSet->FieldByName(u"Qty").SetValue(3);
  EXPECT_EQ(messages.Texts(), QStringList{U8("The quantity is refused.")});
  Cancel(*form);
}

TEST_F(DeclaredCommandsTest, ListsDeclaredWithANameFollowTheirSource) {
  const qint64 target = AddWidget(U8("Gearbox"));
  const qint64 other = AddWidget(U8("Pulley"));
  const qint64 id = AddWidget(U8("Crane"));
  SetCategory(id, target);
  TCommandWidgetFrm *form = OpenCommands();
  EXPECT_EQ(form->CategorySP->objectName(), U8("CategorySP"));
  EXPECT_EQ(form->CategoryInputSP->objectName(), U8("CategoryInputSP"));
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  // CategoryID holds Gearbox's key, and the procedure selects by WidgetID, so each list has that
  // one row. Active is asserted first because the count and the field mean nothing on a closed
  // list.
  for (TADOStoredProc *list : {form->CategorySP, form->CategoryInputSP}) {
    ASSERT_TRUE(list->Active()) << list->objectName().toStdString();
    ASSERT_EQ(list->RecordCount(), 1);
    EXPECT_EQ(list->FieldByName(u"Name").AsString(), U8("Gearbox"));
  }
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  form->MainDataSet->Edit();
  // Neither saved nor posted, yet both lists must move from Gearbox to Pulley before the next line
  // runs, as the checks below do not wait.
  form->MainDataSet->FieldByName(u"CategoryID").SetValue(other);
  for (TADOStoredProc *list : {form->CategorySP, form->CategoryInputSP}) {
    ASSERT_EQ(list->RecordCount(), 1) << list->objectName().toStdString();
    EXPECT_EQ(list->FieldByName(u"Name").AsString(), U8("Pulley"));
  }
  Cancel(*form);
}

// --- state × rights rows that follow another list's row --------------------------------

struct RowOfCase {
  const char *label;
  int state;
  // Rows in the list; -1: the list closed.
  int rows;
  // What the View row's own condition answers. The button's row has no such condition and ignores
  // it.
  bool also;
  // Expected for the View action only; whether the button shows is worked out from rows being
  // above 0.
  bool enabled;
};

class StateRightsRowOfTest : public ::testing::TestWithParam<RowOfCase> {
protected:
  void SetUp() override { list.AddField(U8("ID"), TFieldType::ftInteger); }
  // A negative count closes the list, 0 leaves it open and empty, and n adds the IDs 1 to n. The
  // test fills twice with a Close between, and its EmptyList case holds only if the rows of the
  // first fill are gone after that Close.
  void Fill(int rows) {
    if (rows < 0) {
      list.Close();
      return;
    }
    list.Open();
    for (int i = 1; i <= rows; ++i) {
      list.Append();
      list.FieldByName(u"ID").SetValue(i);
      list.Post();
    }
  }
  TMemTable list;
};

TEST_P(StateRightsRowOfTest, ARowOfAListEnablesAndShowsAsTheListMoves) {
  const RowOfCase &c = GetParam();
  QAction view(U8("View"));
  QWidget pane;
  auto *note = new QPushButton(&pane);
  // The row's Also captures this by reference and is asked again as the list moves, so it is
  // declared before the table and outlives it.
  bool also = c.also;
  TStateRightsTable table({});
  // The first row enables and is bound to browse and its own condition; the second shows or hides,
  // in any state, by the list's row alone. So with two rows in edit the action is disabled while
  // the button shows.
  table.Add({
      {.Target = &view, .In = InBrowse, .RowOf = &list, .Also = [&also] { return also; }},
      {.Target = note, .RowOf = &list, .Shows = true},
  });
  // The list has rows and moves here, but the table has not been applied yet, so it must leave its
  // targets as they were created.
  Fill(2);
  EXPECT_TRUE(view.isEnabled()) << "nothing decided before the table first applies";
  list.Close();
  table.Apply(c.state);
  EXPECT_FALSE(view.isEnabled()) << "a closed list";
  // The pane is never shown, so isVisible would be false in any case. isVisibleTo asks whether the
  // button would show along with the pane.
  EXPECT_FALSE(note->isVisibleTo(&pane));
  // The list moves: the targets follow without the table being applied.
  Fill(c.rows);
  EXPECT_EQ(view.isEnabled(), c.enabled);
  EXPECT_EQ(note->isVisibleTo(&pane), c.rows > 0);
  list.Close();
  EXPECT_FALSE(view.isEnabled());
  EXPECT_FALSE(note->isVisibleTo(&pane));
}

// ARow is the one case where every condition holds; each of the others breaks a single one: no
// rows, a closed list, the wrong state, or the row's own condition.
INSTANTIATE_TEST_SUITE_P(Cases, StateRightsRowOfTest,
                         ::testing::Values(RowOfCase{"ARow", fsBrowse, 1, true, true},
                                           RowOfCase{"EmptyList", fsBrowse, 0, true, false},
                                           RowOfCase{"ClosedList", fsBrowse, -1, true, false},
                                           RowOfCase{"NotInItsState", fsEdit, 2, true, false},
                                           RowOfCase{"ItsOwnConditionFails", fsBrowse, 2, false, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// Opens list with one integer field and one row holding value.
void OneRow(TMemTable &list, const char *field, int value) {
  list.AddField(U8(field), TFieldType::ftInteger);
  list.Open();
  list.Append();
  // Index 0 is the field added above only if the list came in without fields, so pass a fresh one.
  // Post then leaves the list standing on a finished row.
  list.Fields(0).SetValue(value);
  list.Post();
}

TEST(StateRightsRowOf, EmptyingTheListDisablesAtOnce) {
  TMemTable list;
  OneRow(list, "ID", 1);
  QAction view(U8("View"));
  TStateRightsTable table({});
  table.Add({.Target = &view, .RowOf = &list});
  table.Apply(fsBrowse);
  ASSERT_TRUE(view.isEnabled());
  // Removes the only row while the list stays open. Apply is not called again, so the action can
  // only go off by following the list itself.
  list.Delete();
  EXPECT_FALSE(view.isEnabled());
}

// A row whose own condition reads a field of the list's row is decided
// again as that field changes.
TEST(StateRightsRowOf, AFieldOfTheRowChangingDecidesAgain) {
  TMemTable list;
  OneRow(list, "Kind", 1);
  QLineEdit percent;
  TStateRightsTable table({});
  // Three conditions have to hold together: an editing state, a row, and Kind equal to 2. The
  // first two hold from Apply onwards, so Kind alone decides: 1 is off, 2 is on, 3 is off again,
  // all within one unposted edit.
  table.Add({.Target = &percent, .In = InEditing, .RowOf = &list, .Also = [&list] {
               return list.FieldByName(u"Kind").AsInteger() == 2;
             }});
  table.Apply(fsEdit);
  ASSERT_FALSE(percent.isEnabled());
  list.Edit();
  list.FieldByName(u"Kind").SetValue(2);
  EXPECT_TRUE(percent.isEnabled()) << "typed, not yet posted";
  list.FieldByName(u"Kind").SetValue(3);
  EXPECT_FALSE(percent.isEnabled());
}

// A New follows its list without needing a row: decided again as the list
// opens, closes and takes a row being added, the table not applied again.
TEST(StateRightsFollows, ACommandFollowsItsListEmptyOrNot) {
  TMemTable list;
  list.AddField(U8("ID"), TFieldType::ftInteger);
  QAction add(U8("New"));
  QAction remove(U8("Delete"));
  TStateRightsTable table({});
  // Follows only says when to decide again; unlike RowOf it does not ask for a row. New therefore
  // comes on with an empty open list, while Delete needs the list to be in insert.
  table.Add({{.Target = &add, .In = InEditing, .Follows = &list, .Also = [&list] { return list.Active(); }},
             {.Target = &remove, .In = InEditing, .Follows = &list, .Also = [&list] {
                return list.Active() && list.State() == TDataSetState::dsInsert;
              }}});
  table.Apply(fsEdit);
  EXPECT_FALSE(add.isEnabled()) << "a closed list";
  list.Open();
  EXPECT_TRUE(add.isEnabled()) << "an open list without rows";
  EXPECT_FALSE(remove.isEnabled());
  // The row is not posted, but the list is now in dsInsert, which is what Delete's condition asks
  // for. Cancel ends that state and disables it again.
  list.Append();
  EXPECT_TRUE(remove.isEnabled()) << "the row being added";
  list.Cancel();
  EXPECT_FALSE(remove.isEnabled());
  list.Close();
  EXPECT_FALSE(add.isEnabled());
  // The list is closed here, so opening it next makes the table decide again by the state applied
  // last. New's condition is then true, but browse is not among its states.
  table.Apply(fsBrowse);
  list.Open();
  EXPECT_FALSE(add.isEnabled()) << "not in its state";
}

// Rows that open a memo and a list's fields to typing, by the form's state
// and the record's status: read-only elsewhere, never disabled.
struct TypingCase {
  const char *label;
  int state;
  // Stored in the record's Status field, which the table compares with StateValues.
  int status;
  // Expected for the Description field only; the memo depends on the state alone.
  bool typed;
};

class StateRightsTypingTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(StateRightsTypingTest, AMemoAndAListsFieldsTakeTypingWhereTheRowsAllow) {
  const TypingCase &c = GetParam();
  TMemTable record;
  record.AddField(U8("Status"), TFieldType::ftInteger);
  record.Open();
  record.Append();
  record.FieldByName(u"Status").SetValue(c.status);
  record.Post();
  TMemTable lines;
  lines.AddField(U8("Description"), TFieldType::ftString, 40);
  lines.AddField(U8("Total"), TFieldType::ftInteger);
  QPlainTextEdit note;
  TStateRightsTable table({});
  // Names the record and the field that StateValues are compared with. It is set before Apply,
  // which needs it to judge the second row.
  table.SetRecord(&record, U8("Status"));
  // Two rows share the target lines, and one that allows typing is enough. Insert with status 2
  // passes by the first row, edit with status 1 by the second; edit with status 2 and browse pass
  // by neither.
  table.Add({{.Target = &lines, .In = InInsert, .Follows = &lines, .Typing = true, .Fields = {U8("Description")}},
             {.Target = &lines, .In = InEdit, .StateValues = {1}, .Follows = &lines, .Typing = true,
              .Fields = {U8("Description")}},
             {.Target = &note, .In = InEditing, .Typing = true}});
  // Applied while lines is still closed. Its rows follow the list, so Description must get its
  // read-only state when the list opens afterwards.
  table.Apply(c.state);
  lines.Open();
  EXPECT_EQ(!lines.FieldByName(u"Description").ReadOnly, c.typed);
  EXPECT_FALSE(lines.FieldByName(u"Total").ReadOnly) << "a field the rows do not name";
  EXPECT_EQ(!note.isReadOnly(), c.state != fsBrowse);
  // Typing rows switch read-only and leave enabling alone, so even in browse the memo stays
  // enabled and its text can be selected.
  EXPECT_TRUE(note.isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, StateRightsTypingTest,
                         ::testing::Values(TypingCase{"Browse", fsBrowse, 1, false},
                                           TypingCase{"Insert", fsInsert, 2, true},
                                           TypingCase{"EditOfANewRecord", fsEdit, 1, true},
                                           TypingCase{"EditOfAnotherStatus", fsEdit, 2, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- a grid that takes the focus for a new row ----------------------------------------

class GridFocusTest : public ::testing::TestWithParam<bool> {};

TEST_P(GridFocusTest, ARowAddedIsTypedIntoAtOnceWhereTheGridSaysSo) {
  TMemTable list;
  list.AddField(U8("ID"), TFieldType::ftInteger);
  list.Open();
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *other = new QLineEdit(&window);
  FormBuilder::TPageParts parts(&window, nullptr);
  QTableView *grid = parts.Grid({.Name = U8("LinesGrid"),
                                 .DataSet = &list,
                                 .Columns = {{U8("ID"), 60, U8("ID")}},
                                 .FocusesNewRow = GetParam()});
  layout->addWidget(other);
  layout->addWidget(grid);
  window.show();
  // Keyboard focus belongs to the active window, so without this focusWidget could not report the
  // line edit.
  QApplication::setActiveWindow(&window);
  other->setFocus();
  // Makes sure the focus starts outside the grid; otherwise the case that leaves the focus alone
  // would prove nothing.
  ASSERT_EQ(QApplication::focusWidget(), other);
  list.Append();
  // The cast gives both branches the common type QWidget pointer; a QTableView and a QLineEdit
  // pointer do not convert to each other.
  EXPECT_EQ(QApplication::focusWidget(), GetParam() ? static_cast<QWidget *>(grid) : other);
  list.Cancel();
}

INSTANTIATE_TEST_SUITE_P(Declared, GridFocusTest, ::testing::Values(true, false),
                         [](const auto &info) { return std::string(info.param ? "Focuses" : "LeavesTheFocus"); });

TEST(DeclaredPageParts, ATextOfThePageIsNamedOnItsOwner) {
  QWidget page;
  FormBuilder::TPageParts parts(&page, nullptr);
  QLabel *total = parts.Label(U8("TotalLbl"), U8("0.00"));
  // findChild goes by object name below the page, so the label must carry the given name and have
  // the page as an ancestor.
  EXPECT_EQ(page.findChild<QLabel *>(U8("TotalLbl")), total);
  EXPECT_EQ(total->text(), U8("0.00"));
}

} // namespace
