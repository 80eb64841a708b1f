// Fields that describe themselves: a caption that opens another form on the
// record its field holds, a caption an option renames, a field an option
// hides, and an open command that needs a right of the main window.

#include "MaintenanceFrmFixture.h"

#include "DMMain.h"
#include "FieldBinding.h"
#include "FieldBindings.h"
#include "FieldLinks.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "ScriptedMessages.h"
#include "StateRightsTable.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// The name both caption links give as their Form. The fixture registers TWidgetDetailsFrm under
// it, so a followed link opens an ordinary widget form that OpenTargets can recognise.
const QString kTargetForm = QStringLiteral("TLinkTargetFrm");

QString Str(const char *text) { return QString::fromUtf8(text); }

} // namespace

// The widget form as a form to come would be written: its links, renamed
// and optional fields and its open command declared, nothing wired by hand.
class TDeclaredWidgetFrm : public TProjectTemplateMaintenanceFrm {
public:
  // The fields are declared first, then laid out on the page, and FormCreate runs at the end.
  // Options such as TenantLabel are set by the tests before this constructor is entered.
  TDeclaredWidgetFrm() {
    FormCaption = Str("Widget Details");
    WindowCaption = Str("Widget");
    FormPrimaryField = Str("WidgetID");
    TableName = Str("Widget");
    ConnectionName = Str("Widget");
    DeclareMainDataSet(Str("Widget_Details_ByWidgetID"));
    // Insert is left out of the states, so the command is off for a new record even with the
    // right. State and right must both allow it; neither makes up for the other.
    OpenTargetAction = DeclareAction({.Name = Str("OpenTargetAction"),
                                      .Text = Str("Open Target"),
                                      .EnabledIn = TStateSet(InBrowse | InEdit),
                                      .Right = Str("OpenTargetAction")});
    FormBuilder::TFormFields f(*Fields, this);
    // WithKey ties the caption's enabled state to CategoryID holding a value and to the right. The
    // right has the same name as the action above, so one grant decides both.
    const FormBuilder::TBoundField category =
        f.Number(Str("CategoryID"), Str("Category")).LinksTo(Str("CategoryLbl"), {.Form = kTargetForm,
                                                                                 .KeyField = Str("CategoryID"),
                                                                                 .Right = Str("OpenTargetAction"),
                                                                                 .EnabledWhen = TLinkEnabling::WithKey});
    // Same form and same key as the category link, but no EnabledWhen, so the caption stays
    // enabled whatever the right says. GrantOpenTarget denies OpenDeniedAction in every case,
    // which makes this the link that must refuse at the click.
    const FormBuilder::TBoundField name = f.Text(Str("Name"), Str("Name")).LinksTo(Str("DeniedLbl"), {.Form = kTargetForm,
                                                                                         .KeyField = Str("CategoryID"),
                                                                                         .Right = Str("OpenDeniedAction")});
    // The text of the TenantLabel option takes the place of "Code"; with the option unset, "Code"
    // stays.
    const FormBuilder::TBoundField code = f.Text(Str("Code"), Str("Code")).RenamedBy(Str("TenantLabel"));
    const FormBuilder::TBoundField delivered = f.Date(Str("Delivered"), Str("Delivered")).ShownWithOption(Str("ShowRootCause"));
    CodeEdit = code.Editor;
    CodeBinding = code.Binding;
    DeliveredEdit = delivered.Editor;
    AddDetailsPage(FormBuilder::Form{category, name, FormBuilder::br, code, delivered}.Emerge(), Str("Details"));
    // Caption() is called after Emerge has put the fields on the page, while Editor and Binding
    // are read before it. Keep this order when adding a field whose caption a test needs.
    CodeCaption = code.Caption();
    DeliveredCaption = delivered.Caption();
    FormCreate();
  }
  QAction *OpenTargetAction = nullptr;
  QWidget *CodeEdit = nullptr;
  // Kept for its "Caption" property, the name used in messages, which must change along with the
  // label.
  TFieldBinding *CodeBinding = nullptr;
  QLabel *CodeCaption = nullptr;
  QWidget *DeliveredEdit = nullptr;
  QLabel *DeliveredCaption = nullptr;
};

namespace {

// Each test sets its rights, options and rows first and only then calls OpenDeclared, because the
// form declares its links and optional fields while it is being constructed.
class DeclaredFieldsTest : public MaintenanceFrmTest {
protected:
  void SetUp() override {
    MaintenanceFrmTest::SetUp();
    RegisterFormClass(kTargetForm, [] { return new TWidgetDetailsFrm; });
  }
  // The target form is unregistered before the base fixture is torn down, the reverse of SetUp.
  void TearDown() override {
    UnregisterFormClass(kTargetForm);
    MaintenanceFrmTest::TearDown();
  }
  // The main window's rights of the user's level: the target's as given,
  // the other link's denied.
  void GrantOpenTarget(bool allowed) {
    Sql(Str("INSERT INTO \"sa_SecurityLevel\" VALUES (2, 'Users', NULL)"));
    Sql(Str("INSERT INTO \"sa_SecurityAction\" (\"ActionID\", \"ActionName\", \"FormName\") "
            "VALUES (901, 'OpenTargetAction', 'TMainFrm'), (902, 'OpenDeniedAction', 'TMainFrm')"));
    // Allow is 1 for granted and 2 for denied. A granted call stores 1 for action 901 and 2 for
    // 902; a denied call stores 2 for both. The keys are fixed, so call this once in a test.
    Sql(Str("INSERT INTO \"sa_SecurityRight\" (\"ActionID\", \"SecurityLevel\", \"Allow\") VALUES "
            "(901, 2, $1::integer), (902, 2, 2)"),
        {Text(allowed ? Str("1") : Str("2"))});
  }
  TDeclaredWidgetFrm *OpenDeclared() {
    TDeclaredWidgetFrm *form = nullptr;
    As(dm.get(), [&] { form = new TDeclaredWidgetFrm; });
    return Keep(form);
  }
  // The target forms open now, by their record.
  QList<qint64> OpenTargets() {
    QList<qint64> keys;
    // Counts windows that are really open, so a link that only claims to have opened something is
    // caught. The declared form is of another class and is not counted.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *target = qobject_cast<TWidgetDetailsFrm *>(w); target && target->isVisible()) {
        keys << target->PrimaryID;
        // Opened by the link and not by the test, so it goes to Keep like the form from
        // OpenDeclared.
        Keep(target);
      }
    return keys;
  }
  // Sends a press and release to the label itself, so the way from the mouse to the link is tested
  // too and not just the link's own logic.
  static void Click(QLabel *caption) { QTest::mouseClick(caption, Qt::LeftButton); }
};

// In these cases opens is true only where both right and key are. The underline is checked against
// right alone and so has no field here.
struct LinkCase {
  const char *label;
  bool right;
  bool key;
  // The caption is enabled, underlined, and a click opens the target.
  bool opens;
};

class DeclaredLinkTest : public DeclaredFieldsTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(DeclaredLinkTest, ACaptionOpensTheLinkedRecordOnlyWithTheRightAndAKey) {
  const LinkCase &c = GetParam();
  GrantOpenTarget(c.right);
  const qint64 target = AddWidget(Str("Gearbox"));
  const qint64 id = AddWidget(Str("Crane"));
  if (c.key)
    Sql(Str("UPDATE \"Widget\" SET \"CategoryID\" = $1::integer WHERE \"WidgetID\" = $2::bigint"),
        {Text(QByteArray::number(target)), Text(QByteArray::number(id))});
  TDeclaredWidgetFrm *form = OpenDeclared();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  auto *caption = form->findChild<QLabel *>(Str("CategoryLbl"));
  ASSERT_NE(caption, nullptr);
  // Both links are listed in the order they were declared, including the one the user may not
  // follow.
  EXPECT_EQ(form->Links->Names(), (QStringList{Str("CategoryLbl"), Str("DeniedLbl")}));
  // The form's answer and the label's state are checked apart, since a link could be judged
  // correctly without its caption being updated.
  EXPECT_EQ(form->LinkEnabled(Str("CategoryLbl")), c.opens);
  EXPECT_EQ(caption->isEnabled(), c.opens);
  // Right and key show in different ways: in the NoKey case the caption is underlined yet
  // disabled, as the user may follow the link but this record has nothing to open.
  EXPECT_EQ(caption->font().underline(), c.right) << "clickable only to a user who may follow it";
  Click(caption);
  // The one key expected is that of Gearbox, taken from CategoryID, not that of the Crane on
  // screen.
  EXPECT_EQ(OpenTargets(), c.opens ? QList<qint64>{target} : QList<qint64>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, DeclaredLinkTest,
                         ::testing::Values(LinkCase{"RightAndKey", true, true, true},
                                           LinkCase{"NoKey", true, false, false},
                                           LinkCase{"NoRight", false, true, false}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(DeclaredFieldsTest, ALinkFollowsTheRecordAndADeniedLinkNeverOpens) {
  GrantOpenTarget(true);
  const qint64 target = AddWidget(Str("Gearbox"));
  const qint64 id = AddWidget(Str("Crane"));
  // Gets no category, so moving to it must switch the caption off.
  const qint64 bare = AddWidget(Str("Hoist"));
  Sql(Str("UPDATE \"Widget\" SET \"CategoryID\" = $1::integer WHERE \"WidgetID\" = $2::bigint"),
      {Text(QByteArray::number(target)), Text(QByteArray::number(id))});
  TDeclaredWidgetFrm *form = OpenDeclared();
  auto *caption = form->findChild<QLabel *>(Str("CategoryLbl"));
  auto *denied = form->findChild<QLabel *>(Str("DeniedLbl"));
  ASSERT_NE(caption, nullptr);
  ASSERT_NE(denied, nullptr);
  EXPECT_FALSE(caption->isEnabled()) << "no record yet";
  form->SetPrimaryID(id);
  // Checked straight after SetPrimaryID: the link follows the record shown and does not wait for a
  // change of the form's state.
  EXPECT_TRUE(caption->isEnabled());
  form->SetPrimaryID(bare);
  EXPECT_FALSE(caption->isEnabled());
  // Clearing the key in edit disables it at once.
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  form->MainDataSet->Edit();
  // The cleared key is neither posted nor saved, and the caption must still go off at once. Cancel
  // brings the stored key back and the caption with it.
  form->MainDataSet->FieldByName(u"CategoryID").Clear();
  EXPECT_FALSE(caption->isEnabled());
  Cancel(*form);
  EXPECT_TRUE(caption->isEnabled());
  // A link enabled always is still refused without its right.
  EXPECT_TRUE(denied->isEnabled());
  EXPECT_FALSE(denied->font().underline());
  // The record has its category again and the caption is enabled, so the missing right is all that
  // can keep the form from opening.
  Click(denied);
  EXPECT_EQ(OpenTargets(), QList<qint64>{});
}

struct RenameCase {
  const char *label;
  // Null stands for an option that is not set, where the caption from the declaration is expected.
  const char *option;
  const char *caption;
};

class RenamedFieldTest : public DeclaredFieldsTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenamedFieldTest, AnOptionRenamesTheCaptionAndTheNameMessagesUse) {
  const RenameCase &c = GetParam();
  // Set before OpenDeclared because the field is declared with RenamedBy in the form's
  // constructor.
  SetOption(Str("TenantLabel"), c.option ? Str(c.option) : QString());
  TDeclaredWidgetFrm *form = OpenDeclared();
  ASSERT_NE(form->CodeCaption, nullptr);
  EXPECT_EQ(form->CodeCaption->text(), Str(c.caption));
  // The label and the binding hold the name separately. Were only the label renamed, messages
  // would speak of "Code" while the user sees "Occupant".
  EXPECT_EQ(form->CodeBinding->property("Caption").toString(), Str(c.caption));
  // The renamed label must still be the buddy of its own editor, as that is how Qt passes on the
  // focus from a label's shortcut.
  EXPECT_EQ(form->CodeCaption->buddy(), form->CodeEdit);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenamedFieldTest,
                         ::testing::Values(RenameCase{"Renamed", "Occupant", "Occupant"},
                                           RenameCase{"Unset", nullptr, "Code"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(DeclaredFieldsTest, AFieldAnOptionHidesGoesWithItsCaption) {
  // Each value gets a form of its own, as the option has to be in place before the constructor
  // declares the field.
  for (const bool on : {false, true}) {
    SetOption(Str("ShowRootCause"), on ? Str("true") : Str("false"));
    TDeclaredWidgetFrm *form = OpenDeclared();
    // Asks whether the editor would show along with the form, so the answer does not depend on the
    // form being on screen.
    EXPECT_EQ(form->DeliveredEdit->isVisibleTo(form), on);
    ASSERT_NE(form->DeliveredCaption, nullptr);
    EXPECT_EQ(form->DeliveredCaption->isVisibleTo(form), on);
  }
}

// The parameter is whether the right is granted; the states are walked through inside the test.
class OpenCommandTest : public DeclaredFieldsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(OpenCommandTest, AnOpenCommandNeedsItsRightInEveryState) {
  const bool right = GetParam();
  GrantOpenTarget(right);
  const qint64 id = AddWidget(Str("Crane"));
  TDeclaredWidgetFrm *form = OpenDeclared();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  EXPECT_EQ(form->OpenTargetAction->isEnabled(), right);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(form->OpenTargetAction->isEnabled(), right) << "the state does not lift the right";
  Cancel(*form);
  EXPECT_EQ(form->OpenTargetAction->isEnabled(), right);
  // Insert is the state the command does not list, so it is off here even in the Granted run.
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert);
  EXPECT_FALSE(form->OpenTargetAction->isEnabled()) << "nor does the right lift the state";
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Rights, OpenCommandTest, ::testing::Values(true, false),
                         [](const auto &info) { return std::string(info.param ? "Granted" : "Denied"); });

TEST_F(DeclaredFieldsTest, CopyFillsANewRecordButForItsKeyAndTheFieldsExcluded) {
  const qint64 id = AddWidget(Str("Crane"), Str("C-1"), Str("4.5"));
  TDeclaredWidgetFrm *form = OpenDeclared();
  // Without a record CopyRecord must report false and leave the form in browse, not start an empty
  // new record.
  EXPECT_FALSE(form->CopyRecord({Str("Code")})) << "nothing shown, nothing to copy";
  EXPECT_EQ(form->FormState, fsBrowse);
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  // The code is unique: copied, the new widget could never be saved.
  ASSERT_TRUE(form->CopyRecord({Str("code")}));
  ASSERT_EQ(form->FormState, fsInsert);
  // The new record has its own key before it is saved, and the key field already holds it. Had the
  // key been copied too, it would equal id.
  const qint64 copy = form->PrimaryID;
  EXPECT_NE(copy, id);
  EXPECT_EQ(form->MainDataSet->FieldByName(u"WidgetID").AsLargeInt(), copy);
  EXPECT_EQ(form->MainDataSet->FieldByName(u"Name").AsString(), Str("Crane"));
  // The exclusion was given as "code" and the field is "Code", so excluded names match in any
  // case.
  EXPECT_TRUE(form->MainDataSet->FieldByName(u"Code").IsNull());
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(WidgetField(copy, Str("Name")), Str("Crane"));
  // Set as 4.5 and read back as 4.50, as the column returns two decimals. The form has no editor
  // for Qty, so the copy covers the record's fields and not just those on the page.
  EXPECT_EQ(WidgetField(copy, Str("Qty")), Str("4.50"));
  EXPECT_EQ(WidgetField(copy, Str("Code")), Str("<null>"));
  // The source keeps its code: the copy left the field out of the new record without touching the
  // old one.
  EXPECT_EQ(WidgetField(id, Str("Code")), Str("C-1"));
}

// --- the state × rights table: "or" rights and visibility rows -------------------------

struct OrRightCase {
  const char *label;
  QStringList granted;
  int state;
  // Expected results in the order of the table's rows: the action enabled, the history tab shown,
  // the status label shown.
  bool priceUp, history, status;
};

class StateRightsRowsTest : public ::testing::TestWithParam<OrRightCase> {};

TEST_P(StateRightsRowsTest, AnyOfTheOrRightsEnablesAndVisibilityRowsShowOrHide) {
  const OrRightCase &c = GetParam();
  QTabWidget tabs;
  // Made without a parent; addTab hands it to tabs, which then deletes it.
  auto *history = new QWidget;
  tabs.addTab(new QWidget, Str("Details"));
  tabs.addTab(history, Str("History"));
  QWidget pane;
  auto *status = new QLabel(&pane);
  QAction priceUp(Str("Price Up"));
  QStringList asked;
  // Answers from the case's granted list and notes each question, so the end of the test can tell
  // how often each right was asked for.
  TStateRightsTable table([&](const QString &right) {
    asked << right;
    return c.granted.contains(right);
  });
  // With AnyRights one granted name is enough. Rows with Shows change visibility and leave
  // enabling alone, and a row without In, like the history one, holds in every state.
  table.Add({
      {.Target = &priceUp, .In = InBrowse, .AnyRights = {Str("EditPricedUpAction"), Str("PriceUpAction")}},
      {.Target = history, .Rights = {Str("ViewStatusHistoryAction")}, .Shows = true},
      {.Target = status, .In = InEditing, .AnyRights = {Str("ChangeStatus")}, .Shows = true},
  });
  table.Apply(c.state);
  EXPECT_EQ(priceUp.isEnabled(), c.priceUp);
  EXPECT_TRUE(priceUp.isVisible()) << "an enabling row leaves it shown";
  // A page that is not the current tab is hidden anyway, so the tab is asked and not the page.
  EXPECT_EQ(tabs.isTabVisible(1), c.history) << "a page shows by its tab";
  EXPECT_TRUE(history->isEnabled()) << "a visibility row leaves it enabled";
  EXPECT_EQ(status->isVisibleTo(&pane), c.status);
  EXPECT_TRUE(status->isEnabled());
  // Goes to another state and back, so the results must be worked out afresh and come out the
  // same. That makes three applies in all, yet asked must still hold just four names.
  table.Apply(c.state == fsBrowse ? fsEdit : fsBrowse);
  table.Apply(c.state);
  EXPECT_EQ(priceUp.isEnabled(), c.priceUp);
  EXPECT_EQ(status->isVisibleTo(&pane), c.status);
  // Sorted because the order in which the rights are read is not part of what is tested; only a
  // missing or repeated name should fail.
  asked.sort();
  EXPECT_EQ(asked, (QStringList{Str("ChangeStatus"), Str("EditPricedUpAction"), Str("PriceUpAction"),
                                Str("ViewStatusHistoryAction")}))
      << "each right is read once, however often the table applies";
}

// SecondOrRight and FirstOrRightAndHistory each grant a different one of the two price rights, so
// either must do alone. StatusInEdit also holds a price right, but the action stays off because
// its row is bound to browse; StatusNotInBrowse shows the reverse for the label.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateRightsRowsTest,
    ::testing::Values(OrRightCase{"NoRights", {}, fsBrowse, false, false, false},
                      OrRightCase{"SecondOrRight", {Str("PriceUpAction")}, fsBrowse, true, false, false},
                      OrRightCase{"FirstOrRightAndHistory",
                                  {Str("EditPricedUpAction"), Str("ViewStatusHistoryAction")},
                                  fsBrowse, true, true, false},
                      OrRightCase{"StatusInEdit", {Str("EditPricedUpAction"), Str("ChangeStatus")}, fsEdit, false,
                                  false, true},
                      OrRightCase{"StatusNotInBrowse", {Str("ChangeStatus")}, fsBrowse, false, false, false}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
