// Database form actions, the Reports menu and tool-bar searches of record
// forms.
#include "MaintenanceFrmFixture.h"

#include "DateEdit.h"
#include "DlgInput.h"
#include "LookupComboBox.h"
#include "ModalDriver.h"
#include "SubsystemHooks.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// The extra parameter of a procedure decides what the form does around the call: "Message" is
// shown, "InputPrompt" receives the user's answer and "NewPrimaryID" moves the form to another
// record. Widget_Touch writes its log row before it raises the error, so a missing row for "Bad"
// shows that the failed call was rolled back. "Seq" keeps the order of the calls.
const char *const kActionSchema = R"SQL(
CREATE TABLE "WidgetActionLog" (
  "Seq" serial PRIMARY KEY,
  "UserID" bigint,
  "PrimaryID" integer,
  "Name" varchar,
  "Input" text
);

-- Logs each call; refuses widgets named "Bad".
CREATE FUNCTION "Widget_Touch"("UserID" bigint, "PrimaryID" integer)
RETURNS void LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  n varchar;
BEGIN
  SELECT w."Name" INTO n FROM "Widget" w WHERE w."WidgetID" = "Widget_Touch"."PrimaryID";
  INSERT INTO "WidgetActionLog" ("UserID", "PrimaryID", "Name")
    VALUES ("Widget_Touch"."UserID", "Widget_Touch"."PrimaryID", n);
  IF n = 'Bad' THEN
    RAISE EXCEPTION 'Widget % cannot be touched', n;
  END IF;
END
$$;

-- Says what it did, or nothing for widgets named "Quiet".
CREATE FUNCTION "Widget_Report"("UserID" bigint, "PrimaryID" integer, "Message" INOUT varchar DEFAULT NULL)
LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  n varchar;
BEGIN
  SELECT w."Name" INTO n FROM "Widget" w WHERE w."WidgetID" = "Widget_Report"."PrimaryID";
  INSERT INTO "WidgetActionLog" ("UserID", "PrimaryID", "Name") VALUES ("Widget_Report"."UserID", "Widget_Report"."PrimaryID", n);
  "Message" := CASE WHEN n = 'Quiet' THEN '' ELSE 'Done for ' || n END;
END
$$;

CREATE FUNCTION "Widget_Paint"("UserID" bigint, "PrimaryID" integer, "InputPrompt" varchar)
RETURNS void LANGUAGE sql VOLATILE AS $$
  INSERT INTO "WidgetActionLog" ("UserID", "PrimaryID", "Input") VALUES ($1, $2, $3)
$$;

CREATE FUNCTION "Widget_Rename"("UserID" bigint, "PrimaryID" integer)
RETURNS void LANGUAGE sql VOLATILE AS $$
  UPDATE "Widget" SET "Name" = "Name" || ' *' WHERE "WidgetID" = $2
$$;

CREATE FUNCTION "Widget_Copy"("UserID" bigint, "PrimaryID" integer, "NewPrimaryID" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  "NewPrimaryID" := "sa_GetNextID"('Widget');
  INSERT INTO "Widget" ("WidgetID", "Name")
    SELECT "Widget_Copy"."NewPrimaryID", w."Name" || ' (copy)' FROM "Widget" w
    WHERE w."WidgetID" = "Widget_Copy"."PrimaryID";
END
$$;
)SQL";

// The report module's list of reports for a form and user.
const char *const kReportListSchema = R"SQL(
CREATE FUNCTION "sa_Report_ReportList_ByUserIDFormName"("FormName" varchar, "UserID" bigint)
RETURNS TABLE ("ReportID" integer, "ReportName" varchar) LANGUAGE sql STABLE AS $$
  SELECT * FROM (VALUES (7, 'Widget List'::varchar), (9, 'Widget Card'::varchar)) r
  WHERE $1 = 'TWidgetDetailsFrm' AND $2 IS NOT NULL
$$;
)SQL";

// One row of "sa_FormAction". The tests fill it by position, so the order of the fields matters:
// {3, "Touch button", "Widget_Touch", true} sets ownButton. A new field belongs at the end, or the
// existing lists change their meaning.
struct FormActionRow {
  // Also used as the sort order, and part of the name of the control built from the row, such as
  // FormActionItem1 or FormActionBtn3.
  int id;
  QString caption;
  // A null string is stored as SQL NULL and stands for an action without a procedure.
  QString proc;
  // True gives the action a button on the form's panel; false makes it an item of the Actions
  // menu.
  bool ownButton = false;
  bool disabled = false;
  bool confirm = false;
  bool inputPrompt = false;
  // Offers to run the action for each row of the search results; this needs primaryField as well.
  bool loop = false;
  // The column of the search results that supplies the key for each run of a loop. Left at {} it
  // is a null string and is stored as NULL.
  QString primaryField = {};
  bool editAfter = false;
  bool refreshAfter = false;
  // Rows that name another form must not show up on the widget form.
  QString formName = QStringLiteral("TWidgetDetailsFrm");
};

} // namespace

// Adds the action procedures to the base fixture's database, together with helpers that store
// action rows, run them on a form and read back what was called.
class MaintenanceFrmActionsTest : public MaintenanceFrmTest {
public:
  // The base set-up must come first, because PostgreSQL checks the body of an SQL-language
  // function when it is created and Widget_Rename names the "Widget" table. This runs once for
  // each suite, derived ones included, and the plain CREATE statements fail on a database that
  // already has these objects.
  static void SetUpTestSuite() {
    MaintenanceFrmTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QString::fromUtf8(kActionSchema));
  }

protected:
  void SetUp() override {
    MaintenanceFrmTest::SetUp();
    // One test creates this function, while others count on its absence for an empty and quiet
    // Reports menu. Dropping it before each test makes their order irrelevant.
    Sql(QStringLiteral("DROP FUNCTION IF EXISTS \"sa_Report_ReportList_ByUserIDFormName\"(varchar, bigint)"));
  }
  void TearDown() override {
    // The hook outlives a single test, and the runner set by the reports test refers to that
    // test's locals, so it must not stay behind.
    SubsystemHooks::SetReportRunner(nullptr);
    MaintenanceFrmTest::TearDown();
  }

  // Stores the row with $1 as both key and sort order, so actions appear in the order of their
  // ids. The prompt label is the same for all rows and is seen just where inputPrompt is set.
  void AddAction(const FormActionRow &a) {
    const auto flag = [](bool b) { return SqlParam::Text(b ? "true" : "false"); };
    Sql(QStringLiteral("INSERT INTO \"sa_FormAction\" (\"FormActionID\", \"FormName\", \"Caption\", \"StoredProc\", "
                       "\"OwnButton\", \"Disabled\", \"Confirm\", \"InputPrompt\", \"PromptLabel\", \"Loop\", "
                       "\"PrimaryField\", \"EditAfterExecute\", \"RefreshAfterExecute\", \"SortOrder\") "
                       "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 'Colour?', $9, $10, $11, $12, $1)"),
        {Int(a.id), Text(a.formName), Text(a.caption), a.proc.isNull() ? SqlParam::Null() : Text(a.proc),
         flag(a.ownButton), flag(a.disabled), flag(a.confirm), flag(a.inputPrompt), flag(a.loop),
         a.primaryField.isNull() ? SqlParam::Null() : Text(a.primaryField), flag(a.editAfter),
         flag(a.refreshAfter)});
  }
  // The calls of the action procedures: "name@key" per call, in order.
  QString ActionLog() const {
    // Without calls string_agg gives NULL, which coalesce turns into an empty string. Calls for C
    // and B with the keys 3 and 2 read "C@3,B@2".
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(concat(\"Name\", '@', \"PrimaryID\"), ',' ORDER BY \"Seq\"), '') "
                                 "FROM \"WidgetActionLog\""));
  }
  // The form with the search run and the first result row loaded.
  TWidgetDetailsFrm *SearchedForm() {
    TWidgetDetailsFrm *form = OpenForm();
    form->ExecuteSearch->trigger();
    // The record is loaded some time after the cursor has moved, so PrimaryID can be relied on
    // after this wait.
    WaitForScroll(*form);
    return form;
  }
  // Moves the cursor in the results and waits until the form has followed. The assertions need a
  // void function, and a failed one leaves just this helper: the calling test goes on.
  static void MoveToResult(TWidgetDetailsFrm &form, int key) {
    ASSERT_TRUE(form.sa_SearchResults_DS->Locate(QStringLiteral("WidgetID"), key));
    WaitForScroll(form);
    ASSERT_EQ(form.PrimaryID, key);
  }
  // Gives null when no menu item has this id, for instance for an action with its own button. The
  // tests use the result unchecked, so ask for menu actions alone.
  static QAction *MenuItem(TWidgetDetailsFrm &form, int id) {
    return form.ActionMenu->findChild<QAction *>(QStringLiteral("FormActionItem%1").arg(id));
  }
  // Reads the edit control and not the data behind it, so a record that was reloaded but not
  // displayed is noticed.
  static QString NameShown(TWidgetDetailsFrm &form) {
    return form.findChild<QLineEdit *>(QStringLiteral("NameEdit"))->text();
  }
};

// --- building the Actions menu ------------------------------------------------------------

TEST_F(MaintenanceFrmActionsTest, ActionRowsBecomeButtonsAndMenuItemsOfTheirFormOnly) {
  // The five rows cover each kind of placement: 1 and 2 belong in the menu, 3 and 4 on the panel,
  // and 5 names another form and must appear nowhere.
  AddAction({1, QStringLiteral("Touch"), QStringLiteral("Widget_Touch")});
  AddAction({2, QStringLiteral("Greyed item"), QStringLiteral("Widget_Touch"), false, true});
  AddAction({3, QStringLiteral("Touch button"), QStringLiteral("Widget_Touch"), true});
  AddAction({4, QStringLiteral("Greyed button"), QStringLiteral("Widget_Touch"), true, true});
  AddAction({5, QStringLiteral("Elsewhere"), QStringLiteral("Widget_Touch"), false, false, false, false, false, {},
             false, false, QStringLiteral("TOtherFrm")});
  const int id = AddWidget(QStringLiteral("Motor"));
  TWidgetDetailsFrm *form = SearchedForm();
  ASSERT_EQ(form->PrimaryID, id);

  EXPECT_FALSE(form->ActionBtn->isHidden());
  QStringList items;
  for (QAction *a : form->ActionMenu->actions())
    items << a->text();
  EXPECT_EQ(items, (QStringList{QStringLiteral("Touch"), QStringLiteral("Greyed item")}));
  QStringList buttons;
  // Greyed buttons are marked in the text, so one comparison checks captions, order and enabled
  // state.
  for (QPushButton *b : form->ActionListPnl->findChildren<QPushButton *>())
    buttons << b->text() + (b->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("Touch button"), QStringLiteral("Greyed button (disabled)")}));
  EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("FormActionBtn3"))->toolTip(), QStringLiteral("Touch button"));

  // The greyed item stays greyed when the menu opens with a record.
  Q_EMIT form->ActionMenu->aboutToShow();
  EXPECT_TRUE(MenuItem(*form, 1)->isEnabled());
  EXPECT_FALSE(MenuItem(*form, 2)->isEnabled());
  // Qt ignores trigger() on a disabled action and click() on a disabled button, so the log must
  // still be empty after both.
  MenuItem(*form, 2)->trigger();
  form->findChild<QPushButton *>(QStringLiteral("FormActionBtn4"))->click();
  EXPECT_EQ(ActionLog(), QString());

  form->findChild<QPushButton *>(QStringLiteral("FormActionBtn3"))->click();
  EXPECT_EQ(ActionLog(), QStringLiteral("Motor@%1").arg(id));
  EXPECT_EQ(messages.Texts(), QStringList());
}

// With no action row the button disappears entirely, and finding none is not reported as an error.
TEST_F(MaintenanceFrmActionsTest, FormWithoutActionRowsHidesTheActionsButton) {
  TWidgetDetailsFrm *form = OpenForm();
  EXPECT_TRUE(form->ActionBtn->isHidden());
  EXPECT_TRUE(form->ActionMenu->isEmpty());
  EXPECT_EQ(messages.Texts(), QStringList());
}

// Database actions run only in browse state for a loaded record.
struct ActionStateCase {
  const char *label;
  bool loadRecord;
  // One of the form's state constants, such as fsBrowse or fsEdit.
  int state;
  bool runs;
};

class MaintenanceFrmActionStateTest : public MaintenanceFrmActionsTest,
                                      public ::testing::WithParamInterface<ActionStateCase> {};

// Menu items are enabled or greyed when the menu opens, so their state can be checked directly.
// For the button it is the log that counts: a click in the wrong state must leave no call behind.
TEST_P(MaintenanceFrmActionStateTest, ItemsEnableAndButtonsRunOnlyInBrowseWithARecord) {
  AddAction({1, QStringLiteral("Touch"), QStringLiteral("Widget_Touch")});
  AddAction({3, QStringLiteral("Touch button"), QStringLiteral("Widget_Touch"), true});
  const int id = AddWidget(QStringLiteral("Motor"));
  TWidgetDetailsFrm *form = OpenForm();
  if (GetParam().loadRecord) {
    // Loads the record by its key, without a search.
    form->SetPrimaryID(id);
    form->SetFormState(fsBrowse);
  }
  if (GetParam().state == fsEdit)
    Edit(*form);
  // The case without a record sets no state itself and counts on the form opening in browse; this
  // makes sure that it did.
  ASSERT_EQ(form->FormState, GetParam().state);

  Q_EMIT form->ActionMenu->aboutToShow();
  EXPECT_EQ(MenuItem(*form, 1)->isEnabled(), GetParam().runs);
  form->findChild<QPushButton *>(QStringLiteral("FormActionBtn3"))->click();
  EXPECT_EQ(ActionLog(), GetParam().runs ? QStringLiteral("Motor@%1").arg(id) : QString());
}

INSTANTIATE_TEST_SUITE_P(States, MaintenanceFrmActionStateTest,
                         ::testing::Values(ActionStateCase{"BrowseWithRecord", true, fsBrowse, true},
                                           ActionStateCase{"BrowseWithoutRecord", false, fsBrowse, false},
                                           ActionStateCase{"Edit", true, fsEdit, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- one run ------------------------------------------------------------------------------

struct SingleRunCase {
  const char *label;
  // Also steers the procedure: "Bad" makes Widget_Touch fail, and "Quiet" makes Widget_Report
  // return an empty message.
  const char *widgetName;
  const char *proc; // null: the action runs no procedure
  bool confirm;
  // Queued in every case; where nothing is asked it goes unused.
  int answer; // to the confirmation, when asked
  // Whether a log row remains, which is not quite whether the procedure was called: a call that
  // fails is rolled back and counts as false.
  bool runs;
  // All messages expected from the run, in order, including the confirmation question.
  QStringList texts;
  // Compared with the last message shown, and ignored when texts is empty.
  TMsgDlgType lastKind = TMsgDlgType::mtInformation;
};

class MaintenanceFrmSingleRunTest : public MaintenanceFrmActionsTest,
                                    public ::testing::WithParamInterface<SingleRunCase> {};

// Runs one action on one widget and compares what reached the database with what the user was
// told. Each case must leave the form in browse on the same record, even when the procedure fails
// or does not exist.
TEST_P(MaintenanceFrmSingleRunTest, RunsTheProcedureForTheRecordAndShowsItsMessage) {
  const SingleRunCase &c = GetParam();
  // A null proc becomes a null QString, which AddAction stores as NULL.
  AddAction({1, QStringLiteral("Touch"), c.proc ? QString::fromUtf8(c.proc) : QString(), false, false, c.confirm});
  const int id = AddWidget(QString::fromUtf8(c.widgetName));
  TWidgetDetailsFrm *form = SearchedForm();
  ASSERT_EQ(form->PrimaryID, id);
  // Messages from opening and searching are dropped, so the list compared below starts at the
  // action.
  messages.Clear();
  messages.Answer({c.answer});

  MenuItem(*form, 1)->trigger();

  EXPECT_EQ(ActionLog(), c.runs ? QStringLiteral("%1@%2").arg(QString::fromUtf8(c.widgetName)).arg(id) : QString());
  EXPECT_EQ(messages.Texts(), c.texts);
  if (!c.texts.isEmpty()) {
    EXPECT_EQ(messages.Shown().last().kind, c.lastKind);
  }
  EXPECT_EQ(form->PrimaryID, id);
  EXPECT_EQ(form->FormState, fsBrowse);
}

// The last word is the action's caption, not the name of its procedure.
const QString kConfirmTouch = QStringLiteral("Are you sure you want to execute action Touch?");

// Widget_Touch has no "Message" parameter, so a good run stays silent. Widget_Report returns "Done
// for Motor", which is shown, but an empty string for "Quiet", which must not bring up an empty
// box. With Cancel the question is the sole message and nothing is logged.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaintenanceFrmSingleRunTest,
    ::testing::Values(
        SingleRunCase{"NoMessageParameter", "Motor", "Widget_Touch", false, mrOk, true, {}},
        SingleRunCase{"MessageShown", "Motor", "Widget_Report", false, mrOk, true, {QStringLiteral("Done for Motor")}},
        SingleRunCase{"EmptyMessageNotShown", "Quiet", "Widget_Report", false, mrOk, true, {}},
        SingleRunCase{"ConfirmedWithOk", "Motor", "Widget_Touch", true, mrOk, true, {kConfirmTouch},
                      TMsgDlgType::mtConfirmation},
        SingleRunCase{"ConfirmCancelled", "Motor", "Widget_Touch", true, mrCancel, false, {kConfirmTouch},
                      TMsgDlgType::mtConfirmation},
        SingleRunCase{"NoProcedure", "Motor", nullptr, false, mrOk, false, {}},
        // The failed call's own writes are undone with it.
        SingleRunCase{"ProcedureFails", "Bad", "Widget_Touch", false, mrOk, false,
                      {QStringLiteral("Widget Bad cannot be touched")}, TMsgDlgType::mtError},
        SingleRunCase{"UnknownProcedure", "Motor", "Widget_Nope", false, mrOk, false,
                      {QStringLiteral("The procedure \"Widget_Nope\" of the action \"Touch\" does not exist.")},
                      TMsgDlgType::mtError},
        // A name that is not a plain function name is looked up as a whole,
        // never run as SQL.
        SingleRunCase{"NameIsNotSql", "Motor", "Widget_Touch\"(1,1); DROP TABLE \"Widget", false, mrOk, false,
                      {QStringLiteral("The procedure \"Widget_Touch\"(1,1); DROP TABLE \"Widget\" of the action "
                                      "\"Touch\" does not exist.")},
                      TMsgDlgType::mtError}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(MaintenanceFrmActionsTest, FailingProcedureShowsOnlyTheServerText) {
  // The error box carries the server's message, and the failed run writes no
  // history entry while a good one does.
  SetOption(QStringLiteral("TrackChange"), QStringLiteral("true"));
  AddAction({1, QStringLiteral("Touch"), QStringLiteral("Widget_Touch")});
  const int bad = AddWidget(QStringLiteral("Bad"));
  const int good = AddWidget(QStringLiteral("Good"));
  TWidgetDetailsFrm *form = SearchedForm();
  // The failing record goes first, so the history can be seen to be empty before the good run adds
  // to it.
  MoveToResult(*form, bad);
  MenuItem(*form, 1)->trigger();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_History\"")), QStringLiteral("0"));
  MoveToResult(*form, good);
  MenuItem(*form, 1)->trigger();
  // Joins the keys of all history rows, so the comparison also fails if there is more than one
  // entry.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"PrimaryID\"::text, ',') FROM \"sa_History\"")),
            QString::number(good));
  // The "Bad" call had inserted its log row before raising the error; that row is gone because the
  // call was undone as a whole.
  EXPECT_EQ(ActionLog(), QStringLiteral("Good@%1").arg(good));
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Widget Bad cannot be touched")});
}

// --- the user's answer --------------------------------------------------------------------

struct PromptCase {
  const char *label;
  bool accept;
  // The text that the procedure should receive as "InputPrompt".
  const char *expected;
};

class MaintenanceFrmPromptTest : public MaintenanceFrmActionsTest, public ::testing::WithParamInterface<PromptCase> {};

// Leaving the dialog with Cancel does not stop the action: the procedure still runs, with an empty
// answer.
TEST_P(MaintenanceFrmPromptTest, TheAnswerReachesTheProcedureWhateverTheUserPressed) {
  AddAction({1, QStringLiteral("Paint"), QStringLiteral("Widget_Paint"), false, false, false, true});
  const int id = AddWidget(QStringLiteral("Motor"));
  TWidgetDetailsFrm *form = SearchedForm();
  QString caption;
  const bool accept = GetParam().accept;
  // "Blue" is typed in both cases, so the empty result after Cancel shows that the typed text was
  // dropped and not that there was none. The label is copied here because the dialog can be
  // inspected just while it is open.
  auto driver = OnNextModal<TInputDlg>([&](TInputDlg &dlg) {
    caption = dlg.PromptLbl->text();
    dlg.InputEdit->setPlainText(QStringLiteral("Blue"));
    if (accept)
      dlg.TemplateOkBtn->click();
    else
      dlg.reject();
  });
  // Has to come before the trigger, which blocks until the dialog is closed.
  driver->start();
  MenuItem(*form, 1)->trigger();
  EXPECT_EQ(caption, QStringLiteral("Colour?"));
  // concat treats NULL as empty, so the Cancel case accepts either as the stored input. For a
  // widget with key 5 the OK case reads "5|Blue" and a line break.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat(\"PrimaryID\", '|', \"Input\") FROM \"WidgetActionLog\"")),
            QStringLiteral("%1|%2").arg(id).arg(QString::fromUtf8(GetParam().expected)));
}

// The accepted text arrives with a line break added at its end.
INSTANTIATE_TEST_SUITE_P(Answers, MaintenanceFrmPromptTest,
                         ::testing::Values(PromptCase{"Ok", true, "Blue\n"}, PromptCase{"Cancel", false, ""}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- after the run ------------------------------------------------------------------------

struct AfterRunCase {
  const char *label;
  // Asks for the form to go into edit on the record once the procedure has run.
  bool editAfter;
  bool refreshAfter;
  int state;
  // The name in the form's edit control after the run.
  const char *nameShown;
  // The name in the current row of the search results, which is a copy of its own and can lag
  // behind the record.
  const char *resultName;
};

class MaintenanceFrmAfterRunTest : public MaintenanceFrmActionsTest,
                                   public ::testing::WithParamInterface<AfterRunCase> {};

// The procedure renames the widget to "Motor *" in the database in all cases. What differs is how
// much of the form learns of it, so the edit control and the result row are checked separately.
TEST_P(MaintenanceFrmAfterRunTest, RecordReloadedOrEditedAsTheActionSays) {
  const AfterRunCase &c = GetParam();
  AddAction({1, QStringLiteral("Rename"), QStringLiteral("Widget_Rename"), false, false, false, false, false, {},
             c.editAfter, c.refreshAfter});
  const int id = AddWidget(QStringLiteral("Motor"));
  TWidgetDetailsFrm *form = SearchedForm();
  MenuItem(*form, 1)->trigger();
  EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Motor *"));
  EXPECT_EQ(form->FormState, c.state);
  EXPECT_EQ(NameShown(*form), QString::fromUtf8(c.nameShown));
  EXPECT_EQ(form->sa_SearchResults_DS->FieldByName(u"Name").AsString(), QString::fromUtf8(c.resultName));
  EXPECT_EQ(messages.Texts(), QStringList());
}

// With neither flag both places keep the old "Motor". Refresh updates both. Edit reloads the
// record before editing, so the control shows "Motor *" while the result row still says "Motor".
INSTANTIATE_TEST_SUITE_P(Cases, MaintenanceFrmAfterRunTest,
                         ::testing::Values(AfterRunCase{"Nothing", false, false, fsBrowse, "Motor", "Motor"},
                                           AfterRunCase{"Refresh", false, true, fsBrowse, "Motor *", "Motor *"},
                                           AfterRunCase{"Edit", true, false, fsEdit, "Motor *", "Motor"}),
                         [](const auto &info) { return std::string(info.param.label); });

// Widget_Copy returns the key of the row it inserted, and the form must go to that record although
// no new search was made for it.
TEST_F(MaintenanceFrmActionsTest, NewPrimaryIDMovesTheFormToThatRecord) {
  AddAction({1, QStringLiteral("Copy"), QStringLiteral("Widget_Copy")});
  const int id = AddWidget(QStringLiteral("Motor"));
  TWidgetDetailsFrm *form = SearchedForm();
  MenuItem(*form, 1)->trigger();
  // The copy was added last and so is expected to have the highest key; the check below rules out
  // that no copy was made.
  const int copy = Scalar(QStringLiteral("SELECT max(\"WidgetID\") FROM \"Widget\"")).toInt();
  ASSERT_NE(copy, id);
  EXPECT_EQ(form->PrimaryID, copy);
  EXPECT_EQ(form->PrimaryIDPnl->text(), QString::number(copy));
  EXPECT_EQ(NameShown(*form), QStringLiteral("Motor (copy)"));
  // The current result row now shows the new record.
  EXPECT_EQ(form->sa_SearchResults_DS->FieldByName(u"WidgetID").AsInteger(), copy);
  EXPECT_EQ(form->sa_SearchResults_DS->FieldByName(u"Name").AsString(), QStringLiteral("Motor (copy)"));
  EXPECT_EQ(messages.Texts(), QStringList());
}

// --- loops over the search results --------------------------------------------------------

struct LoopCase {
  const char *label;
  // Name of the row where the loop starts; "Bad" makes the run fail there.
  const char *middleName;
  // Yes runs the action for all rows; No runs it for the current record alone.
  int answer;
  const char *log; // names in the grid's (descending) order
  // The message after the question, or null when none is expected.
  const char *lastText;
};

class MaintenanceFrmLoopTest : public MaintenanceFrmActionsTest, public ::testing::WithParamInterface<LoopCase> {};

// The loop starts on the middle row, because ending on the first or last row would not tell a
// cursor that was put back from one that was left where the loop stopped.
TEST_P(MaintenanceFrmLoopTest, RunsForEachResultRowInGridOrderAndReturnsToTheStartRow) {
  const LoopCase &c = GetParam();
  AddAction({1, QStringLiteral("Touch all"), QStringLiteral("Widget_Touch"), false, false, false, false, true,
             QStringLiteral("WidgetID")});
  const int first = AddWidget(QStringLiteral("A"));
  const int middle = AddWidget(QString::fromUtf8(c.middleName));
  const int last = AddWidget(QStringLiteral("C"));
  // Lets the expected log be written with names in the cases and completed with the keys that the
  // database handed out.
  const QHash<QString, int> keys{{QStringLiteral("A"), first}, {QString::fromUtf8(c.middleName), middle},
                                 {QStringLiteral("C"), last}};
  TWidgetDetailsFrm *form = SearchedForm();
  // The user sorted the grid by key, descending.
  TDataSetModel *model = form->SearchResultsLink->Model();
  // Keys grow with each added widget, so sorting them downwards gives C, the middle one, then A.
  // The loop has to follow this order and not the one in which the rows were fetched.
  model->sort(model->ColumnOf(QStringLiteral("WidgetID")), Qt::DescendingOrder);
  MoveToResult(*form, middle);
  messages.Clear();
  messages.Answer({c.answer});

  MenuItem(*form, 1)->trigger();

  QStringList expected;
  // Turns "C,B,A" into "C@3", "B@2" and "A@1" when the keys are 1 to 3.
  for (const QString &name : QString::fromUtf8(c.log).split(QLatin1Char(','), Qt::SkipEmptyParts))
    expected << QStringLiteral("%1@%2").arg(name).arg(keys.value(name));
  EXPECT_EQ(ActionLog(), expected.join(QLatin1Char(',')));
  QStringList texts{QStringLiteral("Loop action, run for each record in search results?")};
  if (c.lastText)
    texts << QString::fromUtf8(c.lastText);
  EXPECT_EQ(messages.Texts(), texts);
  ASSERT_FALSE(messages.Shown().isEmpty());
  EXPECT_EQ(messages.Shown().first().kind, TMsgDlgType::mtConfirmation);
  // The cursor must be back as soon as the run is over; the form's own record may follow a moment
  // later, hence the wait before the next check.
  EXPECT_EQ(form->sa_SearchResults_DS->FieldByName(u"WidgetID").AsInteger(), middle);
  WaitForScroll(*form);
  EXPECT_EQ(form->PrimaryID, middle);
}

// In the failing case the rows come as C, Bad, A. C keeps its log row, the one for Bad is undone
// and A is not reached, so the calls succeed or fail one by one and not as a whole.
INSTANTIATE_TEST_SUITE_P(
    Answers, MaintenanceFrmLoopTest,
    ::testing::Values(LoopCase{"Yes", "B", mrYes, "C,B,A", "Loop executed successfully."},
                      LoopCase{"No", "B", mrNo, "B", nullptr},
                      LoopCase{"StopsAtFirstError", "Bad", mrYes, "C", "Widget Bad cannot be touched"}),
    [](const auto &info) { return std::string(info.param.label); });

// Without a key column the loop has nothing to pass to the procedure. The question is still asked,
// but after Yes there is no call and no further message, not even the one reporting success.
TEST_F(MaintenanceFrmActionsTest, LoopWithoutPrimaryFieldRunsNothing) {
  AddAction({1, QStringLiteral("Touch all"), QStringLiteral("Widget_Touch"), false, false, false, false, true});
  AddWidget(QStringLiteral("A"));
  TWidgetDetailsFrm *form = SearchedForm();
  messages.Answer({mrYes});
  MenuItem(*form, 1)->trigger();
  EXPECT_EQ(ActionLog(), QString());
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Loop action, run for each record in search results?")});
}

// --- reports ------------------------------------------------------------------------------

TEST_F(MaintenanceFrmActionsTest, ReportsMenuListsTheFormsReportsAndHandsTheResultKeysToTheReportModule) {
  // Without the report module's list the menu stays empty and quiet.
  TWidgetDetailsFrm *plain = OpenForm();
  EXPECT_TRUE(plain->ReportMenu->isEmpty());
  EXPECT_EQ(messages.Texts(), QStringList());

  // Created after the first form was opened. Forms read their list while opening, so `plain` stays
  // without reports and the next form gets two.
  Sql(QString::fromUtf8(kReportListSchema));
  const int a = AddWidget(QStringLiteral("A"));
  const int b = AddWidget(QStringLiteral("B"));
  TWidgetDetailsFrm *form = SearchedForm();
  QStringList items;
  // The "Tag" property carries the report's key, which the report runner reads later to know which
  // report was chosen.
  for (QAction *item : form->ReportMenu->actions())
    items << QStringLiteral("%1=%2").arg(item->text()).arg(item->property("Tag").toInt());
  EXPECT_EQ(items, (QStringList{QStringLiteral("Widget List=7"), QStringLiteral("Widget Card=9")}));
  EXPECT_TRUE(form->ReportBtn->isEnabled());
  // Gives the first form search results too, so its disabled button can be put down to the missing
  // reports and not to an empty result.
  plain->GoBtn->click();
  ASSERT_FALSE(plain->sa_SearchResults_DS->IsEmpty());
  EXPECT_FALSE(plain->ReportBtn->isEnabled()) << "a form without reports offers none";

  struct Call {
    int report = 0;
    qint64 primaryId = 0;
    std::vector<qint64> selected;
    QString formName;
  } call;
  // Stands in for the report module and notes what it is handed. It writes to `call` by reference
  // and is removed again in TearDown. The list of ints is not looked at here.
  SubsystemHooks::SetReportRunner([&](QAction *item, qint64 primaryId, const std::vector<qint64> &ids,
                                      const std::vector<int> &, const QString &formName) {
    call = {item->property("Tag").toInt(), primaryId, ids, formName};
  });
  TDataSetModel *model = form->SearchResultsLink->Model();
  // Puts b above a, so the order of the keys passed on can be told from the order in which the
  // widgets were added.
  model->sort(model->ColumnOf(QStringLiteral("WidgetID")), Qt::DescendingOrder);
  MoveToResult(*form, a);
  // The items are enabled or greyed at this signal, so it has to come before each check of their
  // state.
  Q_EMIT form->ReportMenu->aboutToShow();
  ASSERT_TRUE(form->ReportMenu->actions().at(1)->isEnabled());
  form->ReportMenu->actions().at(1)->trigger();
  EXPECT_EQ(call.report, 9);
  EXPECT_EQ(call.primaryId, a);
  // All keys of the result are passed, in the grid's order, next to the current record's key.
  EXPECT_EQ(call.selected, (std::vector<qint64>{b, a}));
  EXPECT_EQ(call.formName, QStringLiteral("TWidgetDetailsFrm"));
  // Gathering the keys must not leave the cursor on another row.
  EXPECT_EQ(form->sa_SearchResults_DS->FieldByName(u"WidgetID").AsInteger(), a);

  // Reports are not offered while the record is being edited.
  Edit(*form);
  Q_EMIT form->ReportMenu->aboutToShow();
  EXPECT_FALSE(form->ReportMenu->actions().at(1)->isEnabled());
}

// --- tool-bar searches --------------------------------------------------------------------

class MaintenanceFrmToolbarSearchTest : public MaintenanceFrmActionsTest {
protected:
  // Adds the tool-bar entry that the search rows below refer to by its id.
  void AddToolbarAction(int id) {
    Sql(QStringLiteral("INSERT INTO \"sa_ToolbarAction\" (\"ToolbarActionID\", \"Caption\", \"Form\") "
                       "VALUES ($1, 'Search', 'TWidgetDetailsFrm')"),
        {Int(id)});
  }
  // Stores one search condition of an entry. The row's key is action * 100 + order, so row 3 of
  // action 1 gets 103; keys stay distinct as long as the order is below 100. Without value2 the
  // column is NULL.
  void AddSearchRow(int action, int order, const QString &field, int condition, const QString &value1,
                    const QString &value2 = {}) {
    Sql(QStringLiteral("INSERT INTO \"sa_ToolbarActionSearch\" (\"ToolbarActionSearchID\", \"ToolbarActionID\", "
                       "\"SortOrder\", \"ProcName\", \"ConditionID\", \"Value1\", \"Value2\") "
                       "VALUES ($1 * 100 + $2, $1, $2, $3, $4, $5, $6)"),
        {Int(action), Int(order), Text(field), Int(condition), Text(value1),
         value2.isNull() ? SqlParam::Null() : Text(value2)});
  }
  // The parameters that the search procedure logged with a value, sorted by name. Several searches
  // would be mixed together here, so use it after exactly one.
  QString SearchParams() const {
    return Scalar(QStringLiteral("SELECT string_agg(concat(\"Param\", '=', \"Value\"), ';' ORDER BY \"Param\") "
                                 "FROM \"WidgetSearchLog\" WHERE \"Value\" IS NOT NULL"));
  }
};

TEST_F(MaintenanceFrmToolbarSearchTest, SearchRowsFillThePanelAndRunTheSearch) {
  // The "@userid" value in the second search row is expected to turn into this 2, which the lookup
  // shows as "Blue".
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 2 WHERE \"UserID\" = $1"), {Int(aliceID)});
  AddToolbarAction(1);
  AddSearchRow(1, 1, QStringLiteral("Name"), 0, QStringLiteral("Mo"));
  AddSearchRow(1, 2, QStringLiteral("CategoryID"), 1, QStringLiteral("@userid"));
  AddSearchRow(1, 3, QStringLiteral("Qty"), 3, QStringLiteral("2"), QStringLiteral("5"));
  // A fourth condition, which is expected neither in the logged parameters nor in the outcome: no
  // widget here is given a code, yet Motor is still found.
  AddSearchRow(1, 4, QStringLiteral("Code"), 2, QStringLiteral("never applied"));
  // Motor alone meets all conditions: Mower's 9 lies outside the range 2 to 5, and Belt does not
  // start with "Mo".
  const int motor = AddWidget(QStringLiteral("Motor"), {}, QStringLiteral("3"));
  AddWidget(QStringLiteral("Mower"), {}, QStringLiteral("9"));
  AddWidget(QStringLiteral("Belt"), {}, QStringLiteral("3"));
  // Gives every widget category 1, so that "Is Not" 2 lets all of them through and the other
  // conditions decide.
  Sql(QStringLiteral("UPDATE \"Widget\" SET \"CategoryID\" = 1"));

  TWidgetDetailsFrm *form = OpenForm();
  // The second argument asks for a new record, the third for the search to be run once the panel
  // is filled.
  form->RunToolbarActionSearch(1, false, true);
  WaitForScroll(*form);

  EXPECT_EQ(form->Clauses[0].StringSearch->text(), QStringLiteral("Mo"));
  EXPECT_EQ(form->Clauses[0].TextMatchTypeCombo->currentText(), QStringLiteral("Starts With"));
  EXPECT_EQ(form->Clauses[1].LookupSearch->currentText(), QStringLiteral("Blue"));
  EXPECT_EQ(form->Clauses[1].TextMatchTypeCombo->currentText(), QStringLiteral("Is Not"));
  EXPECT_EQ(form->Clauses[2].IntegerSearchStart->text(), QStringLiteral("2"));
  EXPECT_EQ(form->Clauses[2].IntegerSearchEnd->text(), QStringLiteral("5"));
  EXPECT_TRUE(form->Clauses[2].IntegerSearchEnd->isEnabled());
  // The quantity range is not among the logged parameters, although it does keep Mower out of the
  // result.
  EXPECT_EQ(SearchParams(), QStringLiteral("Field1=Name;Field1Condition=0;Field1Value1=Mo;Field2=CategoryID;"
                                           "Field2Condition=1;Field2Value1=2;InActive=false"));
  ASSERT_EQ(form->sa_SearchResults_DS->RecordCount(), 1);
  EXPECT_EQ(form->PrimaryID, motor);
  EXPECT_EQ(messages.Texts(), QStringList());
}

struct ToolbarValueCase {
  const char *label;
  // The type of this field decides which of the row's controls receives the values.
  const char *field;
  int condition;
  QString value1, value2;
  // What the row's controls show afterwards: "start|end".
  std::function<QString(TSearchClause &)> shown;
  QString expected;
};

class MaintenanceFrmToolbarValueTest : public MaintenanceFrmToolbarSearchTest,
                                       public ::testing::WithParamInterface<ToolbarValueCase> {};

// Fills a single search row and reads it back through the case's own function, as each type uses
// other controls. The search is left out, so the result set must stay closed.
TEST_P(MaintenanceFrmToolbarValueTest, EachFieldTypeTakesItsValues) {
  const ToolbarValueCase &c = GetParam();
  AddToolbarAction(1);
  AddSearchRow(1, 1, QString::fromUtf8(c.field), c.condition, c.value1, c.value2);
  TWidgetDetailsFrm *form = OpenForm();
  form->RunToolbarActionSearch(1, false, false);
  EXPECT_EQ(c.shown(form->Clauses[0]), c.expected);
  // Without ExecuteSearch nothing is searched.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"WidgetSearchLog\"")), QStringLiteral("0"));
  EXPECT_FALSE(form->sa_SearchResults_DS->Active());
}

// Built from the system's locale instead of being written out, because the dates in a search row
// are read in its short format.
const QString kShortDate = QLocale::system().toString(QDate(2026, 3, 4), QLocale::ShortFormat);
const QString kShortDate2 = QLocale::system().toString(QDate(2026, 5, 6), QLocale::ShortFormat);

// A lookup takes the key and shows the text that belongs to it, so 1 appears as "Red". The plain
// date field stays empty on both sides, which leaves just the separator "|".
INSTANTIATE_TEST_SUITE_P(
    Types, MaintenanceFrmToolbarValueTest,
    ::testing::Values(
        ToolbarValueCase{"Bit", "Active", 0, QStringLiteral("True"), {},
                         [](TSearchClause &c) { return c.BitSearch->currentText(); }, QStringLiteral("True")},
        ToolbarValueCase{"Datetime", "Seen", 3, kShortDate, kShortDate2,
                         [](TSearchClause &c) {
                           // ISO format makes the expected text independent of the locale used for
                           // the input.
                           return c.DateSearchStart->Date().toString(Qt::ISODate) + QLatin1Char('|') +
                                  c.DateSearchEnd->Date().toString(Qt::ISODate);
                         },
                         QStringLiteral("2026-03-04|2026-05-06")},
        // Plain dates take no value from a tool-bar search.
        ToolbarValueCase{"Date", "Delivered", 3, kShortDate, kShortDate2,
                         [](TSearchClause &c) { return c.DateSearchStart->text() + QLatin1Char('|') + c.DateSearchEnd->text(); },
                         QStringLiteral("|")},
        ToolbarValueCase{"LookupKey", "CategoryID", 0, QStringLiteral("1"), {},
                         [](TSearchClause &c) { return c.LookupSearch->currentText(); }, QStringLiteral("Red")}),
    [](const auto &info) { return std::string(info.param.label); });

// Rows are applied one after the other, so "Mo" is already in the panel when the second row fails.
// It is not taken back.
TEST_F(MaintenanceFrmToolbarSearchTest, BadDateFailsAfterFillingTheRowsBeforeIt) {
  AddToolbarAction(1);
  AddSearchRow(1, 1, QStringLiteral("Name"), 2, QStringLiteral("Mo"));
  AddSearchRow(1, 2, QStringLiteral("Seen"), 3, QStringLiteral("not a date"));
  TWidgetDetailsFrm *form = OpenForm();
  // The error reaches the caller as an exception and also prevents the search that the third
  // argument asked for.
  EXPECT_THROW(form->RunToolbarActionSearch(1, false, true), Exception);
  EXPECT_EQ(form->Clauses[0].StringSearch->text(), QStringLiteral("Mo"));
  EXPECT_FALSE(form->sa_SearchResults_DS->Active());
}

TEST_F(MaintenanceFrmToolbarSearchTest, NewAfterOpenStartsANewRecordAndIgnoresTheSearchRows) {
  AddToolbarAction(1);
  AddSearchRow(1, 1, QStringLiteral("Name"), 2, QStringLiteral("Mo"));
  TWidgetDetailsFrm *form = OpenForm();
  // Both flags are set on purpose: the request for a new record wins, and neither the search nor
  // the filling of the panel takes place.
  form->RunToolbarActionSearch(1, true, true);
  EXPECT_EQ(form->FormState, fsInsert);
  // The new record has its key from the start, before anything is saved.
  EXPECT_GT(form->PrimaryID, 0);
  EXPECT_EQ(form->Clauses[0].StringSearch->text(), QString());
  EXPECT_FALSE(form->sa_SearchResults_DS->Active());
}
