// What record forms declare instead of writing: confirmations, the
// after-commit hook, lookups, commands under one error policy, action names,
// grids with counted tabs and state rules.
#include "FrmUserDetails.h"
#include "MaintenanceFrmFixture.h"

#include "FieldBindings.h"
#include "FormBuilder.h"
#include "MessageService.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace FormBuilder;

namespace {

// How a hooked form is declared.
struct THookedConfig {
  // Feeds both ConfirmsSave and ConfirmsCancel, so a form built from this config asks about both
  // or about neither.
  bool confirms = true;
  // Names the procedure behind the category list. A name the database does not have makes the
  // opening of the list fail, which one test uses.
  const char *lookup = "Widget_Category_List";
  // May stay empty, as AfterCommit tests it before the call. It takes an int, so the form's qint64
  // key is narrowed on the way.
  std::function<void(int key)> afterCommit = {};
  // Called by PokeAction without a test for empty, and an empty std::function throws when called:
  // a test that presses the button or triggers the action has to set it.
  std::function<void()> poke = {};
};

// The Widget record form declared with every hook of the base.
class THookedFrm : public TProjectTemplateMaintenanceFrm {
public:
  // The declarations stand in the constructor's body, with FormCreate() at their end. Called from
  // here, the base already reaches the overrides of this class; from its own constructor it could
  // not.
  explicit THookedFrm(THookedConfig config) : m_config(std::move(config)) {
    FormCaption = QStringLiteral("Widget Details");
    WindowCaption = QStringLiteral("Widget");
    FormPrimaryField = QStringLiteral("WidgetID");
    TableName = QStringLiteral("Widget");
    CaptionField = QStringLiteral("Name");
    ConfirmsSave = m_config.confirms;
    ConfirmsCancel = m_config.confirms;
    // The noun goes into the names of the standard actions: "Widget" makes NewWidgetAction,
    // EditWidgetAction, SaveWidgetAction and CancelWidgetAction.
    DeclareActionNoun(QStringLiteral("Widget"));
    DeclareMainDataSet(QStringLiteral("Widget_Details_ByWidgetID"));
    CategoriesSP = DeclareLookup("CategoriesSP", m_config.lookup);
    // The button's name comes from the action's: PokeWidgetAction gives PokeWidgetBtn, which the
    // tests look up. Run reads m_config when pressed, not when declared.
    PokeAction = DeclareAction({.Name = QStringLiteral("PokeWidgetAction"),
                                .Text = QStringLiteral("Poke"),
                                .Run = [this] { m_config.poke(); },
                                .ShownIn = ShownAsButton | ShownInMenu,
                                .EnabledIn = InBrowse});
    TFormFields f(*Fields, this);
    // The editors are named after their fields, NameEdit and CodeEdit; Type() finds them by these
    // names.
    AddDetailsPage(FormBuilder::Form{f.Text(QStringLiteral("Name"), QStringLiteral("Name")),
                                     f.Text(QStringLiteral("Code"), QStringLiteral("Code"))}
                       .Page(QStringLiteral("DetailsTS")),
                   QStringLiteral("Details"));
    // Outside the editing states the grid has no edit triggers and selects whole rows; in them it
    // selects single cells.
    CategoryGrid = Parts().Grid({.Name = QStringLiteral("CategoryGrid"),
                                 .DataSet = CategoriesSP,
                                 .Columns = {{QStringLiteral("CategoryName"), 100, QStringLiteral("Category")}},
                                 .EditableIn = InEditing});
    // The page is kept so that its tab can be found by widget, as the tab's text changes with the
    // count.
    CategoriesTS = Column{CategoryGrid}.Page(QStringLiteral("CategoriesTS"));
    // The third argument is the list counted on the tab: two categories read as "Categories (2)",
    // a closed list as "Categories (0)".
    AddDetailsPage(CategoriesTS, QStringLiteral("Categories"), CategoriesSP);
    // A list that cannot open does not throw out of the constructor: the form stands, and
    // CreationFailed() tells of it.
    FormCreate();
  }

  TADOStoredProc *CategoriesSP = nullptr;
  QAction *PokeAction = nullptr;
  QTableView *CategoryGrid = nullptr;
  QWidget *CategoriesTS = nullptr;
  // 1 once the form is built, and still 0 if a list failed to open.
  int LookupsOpenedCount = 0;

protected:
  // The row is committed by the time this runs, so an exception thrown here cannot take the save
  // back; the user is only told of it.
  void AfterCommit(qint64 key) override {
    if (m_config.afterCommit)
      m_config.afterCommit(key);
  }
  void LookupsOpened() override { ++LookupsOpenedCount; }

private:
  // Held by value because the callbacks are called long after the constructor. What a test's
  // lambda captures by reference still has to outlive its use by the form.
  THookedConfig m_config;
};

// The users form's search definition is seeded by the schema; here it does
// not search when the form opens.
const char *const kUserDefinitions = R"SQL(
UPDATE "sa_SearchForm" SET "SearchOnOpen" = false WHERE "FormCaption" = 'User Details';
)SQL";

class FormHooksTest : public MaintenanceFrmTest {
protected:
  void TearDown() override {
    // A form already deleted elsewhere has left its QPointer null, and deleting null does nothing,
    // so no form is deleted twice.
    for (const QPointer<QWidget> &form : m_own)
      delete form.data();
    m_own.clear();
    MaintenanceFrmTest::TearDown();
  }
  // Gives the form without a record or a state: the caller sets the key and then the state. The
  // fixture deletes the form.
  THookedFrm *OpenHooked(THookedConfig config = {}) {
    auto *form = new THookedFrm(std::move(config));
    m_own.emplace_back(form);
    return form;
  }
  // A record form on a record of its table, in browse.
  TProjectTemplateMaintenanceFrm *OpenOnRecord(const QString &kind) {
    TProjectTemplateMaintenanceFrm *form = nullptr;
    if (kind == QLatin1String("users")) {
      Sql(QString::fromUtf8(kUserDefinitions));
      // Users are maintained by administrators.
      Sql(QStringLiteral("UPDATE \"sa_User\" SET \"SecurityLevel\" = 1 WHERE \"UserID\" = $1"), {Int(aliceID)});
      const int bob = AddUser({QStringLiteral("bob"), QStringLiteral("Bob-Pass-1")});
      form = new TUserDetailsFrm;
      m_own.emplace_back(form);
      form->SetPrimaryID(bob);
    } else {
      // Only "widget" confirms. Every other name except "users" ends up here too and gives the
      // quiet form, so a misspelt name would pass as "widget_quiet".
      form = OpenHooked({.confirms = kind == QLatin1String("widget")});
      form->SetPrimaryID(AddWidget(QStringLiteral("Fan")));
    }
    // Comes after SetPrimaryID in both branches, so browse starts on a record already chosen.
    form->SetFormState(fsBrowse);
    return form;
  }
  static void Type(QWidget *form, const QString &editor, const QString &text) {
    // The assertion below leaves only this function: with no such editor the failure is recorded,
    // but the calling test runs on.
    auto *edit = form->findChild<QLineEdit *>(editor);
    ASSERT_NE(edit, nullptr) << editor.toStdString();
    edit->setFocus();
    // With the old text selected the keys replace it: "Fan" becomes "Fan 2" and not "FanFan 2".
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

private:
  std::vector<QPointer<QWidget>> m_own;
};

// --- confirmations ----------------------------------------------------------------------

struct ConfirmCase {
  const char *label;
  const char *form; // "widget" confirms; "widget_quiet" and "users" declare not to
  bool save;        // false: cancel
  // True: the No given by the test keeps the form in edit. False: the click goes straight through
  // to browse.
  bool asks;
};

class FormHooksConfirmTest : public FormHooksTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(FormHooksConfirmTest, AsksOnlyWhereTheFormConfirms) {
  const ConfirmCase &c = GetParam();
  // Both options ask for the questions, so what differs between the cases is the form's own
  // declaration.
  SetOption(QStringLiteral("ConfirmSave"), QStringLiteral("True"));
  SetOption(QStringLiteral("ConfirmCancel"), QStringLiteral("True"));
  TProjectTemplateMaintenanceFrm *form = OpenOnRecord(QString::fromLatin1(c.form));
  ASSERT_FALSE(form->CreationFailed()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  form->TemplateEditBtn->click();
  ASSERT_EQ(form->FormState, fsEdit) << messages.Texts().join(QLatin1Char('|')).toStdString();

  // Drops what opening and editing may have told, so that Texts() holds the messages of the one
  // click below.
  messages.Clear();
  // The answer has to be there before the click, because the question is asked and answered inside
  // it.
  messages.Answer({mrNo});
  (c.save ? form->TemplateSaveBtn : form->TemplateCancelBtn)->click();
  if (c.asks) {
    const QString question = c.save ? QStringLiteral("Are you sure you want to save and apply all changes you have made?")
                                    : QStringLiteral("Are you sure you want to cancel and lose all changes you have made?");
    EXPECT_EQ(messages.Texts(), QStringList{question});
    EXPECT_EQ(form->FormState, fsEdit) << "No keeps the edit open";
  } else {
    EXPECT_EQ(messages.Texts(), QStringList());
    EXPECT_EQ(form->FormState, fsBrowse);
    // Save and Cancel both have to end the transaction of the edit; one left open would go on
    // holding the row.
    EXPECT_FALSE(form->FormConnection->InTransaction());
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, FormHooksConfirmTest,
                         ::testing::Values(ConfirmCase{"widget_save", "widget", true, true},
                                           ConfirmCase{"widget_cancel", "widget", false, true},
                                           ConfirmCase{"quiet_widget_save", "widget_quiet", true, false},
                                           ConfirmCase{"quiet_widget_cancel", "widget_quiet", false, false},
                                           ConfirmCase{"users_save", "users", true, false},
                                           ConfirmCase{"users_cancel", "users", false, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- after the commit -------------------------------------------------------------------

struct AfterCommitCase {
  const char *label;
  const char *code;    // the other widget holds "W-1": the same code fails the commit
  bool throws;         // the hook fails
  // The beginnings of the messages, in order; the number of messages has to match exactly.
  QStringList told;    // messages of the save
  // Also tells whether the commit went through, since the hook runs on that condition: it picks
  // which stored values are expected.
  bool runs;
};

class FormHooksAfterCommitTest : public FormHooksTest, public ::testing::WithParamInterface<AfterCommitCase> {};

TEST_P(FormHooksAfterCommitTest, RunsOnlyAfterASuccessfulCommit) {
  const AfterCommitCase &c = GetParam();
  AddWidget(QStringLiteral("Other"), QStringLiteral("W-1"));
  const int id = AddWidget(QStringLiteral("Fan"));
  std::vector<std::pair<int, QString>> seen;
  THookedFrm *form = OpenHooked({.afterCommit = [&](int key) {
    // What another connection reads of the row now.
    seen.emplace_back(key, WidgetField(key, QStringLiteral("Name")));
    // Thrown after the row is noted in seen, so the failing case can still prove that the hook
    // ran.
    if (c.throws)
      throw Exception(QStringLiteral("Sent nowhere."));
  }});
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  form->TemplateEditBtn->click();
  ASSERT_EQ(form->FormState, fsEdit);
  Type(form, QStringLiteral("NameEdit"), QStringLiteral("Fan 2"));
  Type(form, QStringLiteral("CodeEdit"), QString::fromLatin1(c.code));
  messages.Clear();
  form->TemplateSaveBtn->click();

  // Browse is expected in all three cases: a commit that fails ends the edit as well.
  EXPECT_EQ(form->FormState, fsBrowse);
  if (c.runs) {
    EXPECT_EQ(WidgetField(id, QStringLiteral("Code")), QString::fromLatin1(c.code));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, id);
    EXPECT_EQ(seen[0].second, QStringLiteral("Fan 2"));
  } else {
    EXPECT_TRUE(seen.empty());
    // The name was valid, yet it is gone with the refused code: the edit is stored as a whole or
    // not at all.
    EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Fan"));
  }
  // Stops the test on a different count, because the loop below indexes both lists by the same
  // number.
  ASSERT_EQ(messages.Texts().size(), c.told.size()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  for (qsizetype i = 0; i < c.told.size(); ++i)
    EXPECT_TRUE(messages.Texts()[i].startsWith(c.told[i])) << messages.Texts()[i].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Saves, FormHooksAfterCommitTest,
    ::testing::Values(AfterCommitCase{"committed", "W-2", false, {}, true},
                      AfterCommitCase{"commit_fails", "W-1", false, {QStringLiteral("Record can not be saved. ")}, false},
                      AfterCommitCase{"hook_fails_after_the_commit", "W-2", true, {QStringLiteral("Sent nowhere.")}, true}),
    [](const auto &info) { return std::string(info.param.label); });

// --- the error policy of declared commands ----------------------------------------------

struct PolicyCase {
  const char *label;
  // Runs twice in a test, once by the button and once by the action, so it has to give the same
  // outcome each time.
  std::function<void()> work;
  // The messages of a single run; empty both for work that succeeds and for work that calls
  // Abort().
  QStringList told;
};

class FormHooksPolicyTest : public FormHooksTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(FormHooksPolicyTest, AbortIsSilentAndFailuresAreToldOnce) {
  const PolicyCase &c = GetParam();
  bool ran = false;
  THookedFrm *form = OpenHooked({.poke = [&] {
    // Set before work(), which may throw: it shows that the command was reached, not that it
    // finished.
    ran = true;
    c.work();
  }});
  ASSERT_FALSE(form->CreationFailed());
  auto *button = form->findChild<QPushButton *>(QStringLiteral("PokeWidgetBtn"));
  ASSERT_NE(button, nullptr);
  messages.Clear();
  button->click();
  EXPECT_TRUE(ran);
  EXPECT_EQ(messages.Texts(), c.told);
  // The form goes on working after any of them.
  messages.Clear();
  form->PokeAction->trigger();
  EXPECT_EQ(messages.Texts(), c.told);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FormHooksPolicyTest,
    ::testing::Values(
        PolicyCase{"runs", [] {}, {}}, PolicyCase{"abort", [] { Abort(); }, {}},
        PolicyCase{"server_error",
                   [] {
                     // The text raised in the server is expected back word for word, with nothing
                     // put around it.
                     MainDM->ADOConnection->Exec(QStringLiteral(
                         "DO $$ BEGIN RAISE EXCEPTION 'Widget store refused.' USING ERRCODE = 'P0001'; END $$"));
                   },
                   {QStringLiteral("Widget store refused.")}},
        PolicyCase{"program_error", [] { throw Exception(QStringLiteral("Widget not ready.")); },
                   {QStringLiteral("Widget not ready.")}}),
    [](const auto &info) { return std::string(info.param.label); });

// --- declarations -----------------------------------------------------------------------

TEST_F(FormHooksTest, DeclaredNamesListsGridsAndStatesFollowTheForm) {
  THookedFrm *form = OpenHooked();
  ASSERT_FALSE(form->CreationFailed());
  EXPECT_EQ(form->NewAction->objectName(), QStringLiteral("NewWidgetAction"));
  EXPECT_EQ(form->EditAction->objectName(), QStringLiteral("EditWidgetAction"));
  EXPECT_EQ(form->SaveAction->objectName(), QStringLiteral("SaveWidgetAction"));
  EXPECT_EQ(form->CancelAction->objectName(), QStringLiteral("CancelWidgetAction"));
  EXPECT_TRUE(form->ActionMenu->actions().contains(form->PokeAction));

  // The list opened once, before the form shows; its grid counts it on the tab.
  EXPECT_TRUE(form->CategoriesSP->Active());
  EXPECT_EQ(form->LookupsOpenedCount, 1);
  // Looks the tab up anew at each call, so it reads the text as it is at that moment.
  const auto tabText = [form] {
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->CategoriesTS));
  };
  EXPECT_EQ(tabText(), QStringLiteral("Categories (2)"));
  // The tab follows the list by itself: no call on the form stands between closing and the new
  // count.
  form->CategoriesSP->Close();
  EXPECT_EQ(tabText(), QStringLiteral("Categories (0)"));
  form->RefreshLookups();
  EXPECT_EQ(tabText(), QStringLiteral("Categories (0)")) << "closed lists stay closed";
  // Unlike RefreshLookups, this opens a list that was closed, and its count comes back.
  form->OpenLookups();
  EXPECT_EQ(tabText(), QStringLiteral("Categories (2)"));

  // Browse: the command runs, the grid reads; edit: the other way round.
  auto *poke = form->findChild<QPushButton *>(QStringLiteral("PokeWidgetBtn"));
  ASSERT_NE(poke, nullptr);
  form->SetPrimaryID(AddWidget(QStringLiteral("Fan")));
  form->SetFormState(fsBrowse);
  EXPECT_TRUE(poke->isEnabled());
  EXPECT_EQ(form->CategoryGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
  form->TemplateEditBtn->click();
  ASSERT_EQ(form->FormState, fsEdit);
  // The action and its button are both checked, since the button has to follow the state rule of
  // the action.
  EXPECT_FALSE(form->PokeAction->isEnabled());
  EXPECT_FALSE(poke->isEnabled());
  EXPECT_EQ(form->CategoryGrid->editTriggers(), QAbstractItemView::AllEditTriggers);
  EXPECT_EQ(form->CategoryGrid->selectionBehavior(), QAbstractItemView::SelectItems);
  form->TemplateCancelBtn->click();
  EXPECT_TRUE(poke->isEnabled());
  EXPECT_EQ(form->CategoryGrid->selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(FormHooksTest, AListThatDoesNotOpenClosesTheForm) {
  THookedFrm *form = OpenHooked({.lookup = "Widget_No_Such_List"});
  EXPECT_TRUE(form->CreationFailed());
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Local lookup table can not open.")});
  // The hook is not called when the list fails to open.
  EXPECT_EQ(form->LookupsOpenedCount, 0);
}

} // namespace
