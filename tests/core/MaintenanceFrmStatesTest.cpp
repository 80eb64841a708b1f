// States, the edit lock and the save road of the record forms, driven
// through a real form over the tests' Widget table.
#include "FormRegistry.h"
#include "MaintenanceFrmFixture.h"

#include "ValidityRules.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace {

// Types into the editor with that object name as a user would. Selecting the old text first makes
// the keys replace it: over "Pump", typing "Pump 2" leaves "Pump 2" and not "PumpPump 2". The
// ASSERT returns from this helper only, so after a missing editor the calling test still runs on.
void Type(QWidget *form, const QString &editor, const QString &text) {
  auto *edit = form->findChild<QLineEdit *>(editor);
  ASSERT_NE(edit, nullptr) << editor.toStdString();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

} // namespace

TEST_F(MaintenanceFrmTest, FormWithoutSearchFieldsIsRefusedAndCloses) {
  // The form deletes itself after a failed creation, so it is watched through a QPointer; a plain
  // pointer would dangle by the last check. The constructor returns normally even then, and
  // CreationFailed tells the outcome.
  QPointer<TWidgetDetailsFrm> form = new TWidgetDetailsFrm(QStringLiteral("Nothing Defined"));
  EXPECT_TRUE(form->CreationFailed());
  EXPECT_EQ(messages.Last(), QStringLiteral("There was an error Opening the Form.\n\n"
                                            "  - There are no Searches defined for this form."));
  EXPECT_EQ(messages.Shown().last().kind, TMsgDlgType::mtError);
  EXPECT_FALSE(form->isVisible());
  QApplication::processEvents();
  // processEvents does not deliver deferred deletions here, so they are sent explicitly; without
  // this line the form would still exist at the check below.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
}

TEST_F(MaintenanceFrmTest, NewTakesItsKeyFromGetNextIDAndIsInvisibleUntilSaved) {
  // The counter row holds the last key given out, so the next one is 41 + 1 = 42.
  Sql(QStringLiteral("INSERT INTO \"sa_NextID\" VALUES ('Widget', 41)"));
  TWidgetDetailsFrm *form = OpenForm();
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_FALSE(form->EditAction->isEnabled()) << "no record loaded";

  New(*form);
  EXPECT_EQ(form->FormState, fsInsert);
  EXPECT_EQ(form->PrimaryID, 42);
  EXPECT_EQ(form->PrimaryIDPnl->text(), QStringLiteral("42"));
  EXPECT_FALSE(form->TemplateSearchPanel->isEnabled());
  EXPECT_TRUE(form->SaveAction->isEnabled());
  EXPECT_EQ(WidgetField(42, QStringLiteral("WidgetID")), QStringLiteral("<none>"))
      << "another session must not see the new row before Save";

  Type(form, QStringLiteral("NameEdit"), QStringLiteral("Gearbox"));
  Save(*form);
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(WidgetField(42, QStringLiteral("Name")), QStringLiteral("Gearbox"));
  // The lock name must be gone once the record is saved, or the new row would look as if someone
  // were still editing it.
  EXPECT_EQ(WidgetField(42, QStringLiteral("RecordLockedBy")), QStringLiteral("<null>"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Widget - Gearbox"));
  EXPECT_TRUE(form->EditAction->isEnabled());
}

// Keys outgrow an integer: one beyond its range comes from the server, is
// saved and read back.
TEST_F(MaintenanceFrmTest, AKeyBeyondTheIntegerRangeIsSavedAndReadBack) {
  // 4294967296 is 2^32, so the next key is 2^32 + 1. Cut to 32 bits anywhere on its way it would
  // become 1, a key that looks valid, and that is why the exact value is compared at each stage.
  Sql(QStringLiteral("INSERT INTO \"sa_NextID\" VALUES ('Widget', 4294967296)"));
  TWidgetDetailsFrm *form = OpenForm();
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert);
  EXPECT_EQ(form->PrimaryID, Q_INT64_C(4294967297));
  EXPECT_EQ(form->PrimaryIDPnl->text(), QStringLiteral("4294967297"));
  Type(form, QStringLiteral("NameEdit"), QStringLiteral("Turbine"));
  Save(*form);
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(WidgetField(Q_INT64_C(4294967297), QStringLiteral("Name")), QStringLiteral("Turbine"));

  // Read again from the server, as another record and then this one.
  const qint64 other = AddWidget(QStringLiteral("Valve"));
  // Loading the other record first means that the name and key checked afterwards cannot be left
  // over from the save.
  form->SetPrimaryID(other);
  EXPECT_EQ(form->MainDataSet->FieldByName(u"Name").AsString(), QStringLiteral("Valve"));
  form->SetPrimaryID(Q_INT64_C(4294967297));
  EXPECT_EQ(form->MainDataSet->FieldByName(u"WidgetID").AsLargeInt(), Q_INT64_C(4294967297));
  EXPECT_EQ(form->MainDataSet->FieldByName(u"Name").AsString(), QStringLiteral("Turbine"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Widget - Turbine"));
}

// Another form opens this one on such a record through the form registry,
// by class name and key, and moves it to a part of the record by key.
TEST_F(MaintenanceFrmTest, TheRegistryOpensAFormOnAKeyBeyondTheIntegerRange) {
  Sql(QStringLiteral("INSERT INTO \"sa_NextID\" VALUES ('Widget', 4294967296)"));
  // AddWidget draws from the same counter as New, so the first widget gets 4294967297, which the
  // ASSERT confirms. The second widget gives the form a wrong record it could land on, so the name
  // check below means something.
  const qint64 key = AddWidget(QStringLiteral("Gearbox"));
  ASSERT_EQ(key, Q_INT64_C(4294967297));
  AddWidget(QStringLiteral("Valve"));
  RegisterFormClass(QStringLiteral("TWidgetDetailsFrm"), [this] { return OpenForm(); });
  TOpenedForm opened = OpenRecordFormOnRecord(QStringLiteral("TWidgetDetailsFrm"), key);
  // Taken out of the registry right after the opening and before any ASSERT that may leave the
  // test early. The registered function captures this fixture and must not stay behind when the
  // fixture is gone.
  UnregisterFormClass(QStringLiteral("TWidgetDetailsFrm"));
  auto *form = qobject_cast<TWidgetDetailsFrm *>(opened.Form());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(form->PrimaryID, key);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(form->MainDataSet->FieldByName(u"WidgetID").AsLargeInt(), key);
  EXPECT_EQ(form->MainDataSet->FieldByName(u"Name").AsString(), QStringLiteral("Gearbox"));
  EXPECT_EQ(form->PrimaryIDPnl->text(), QStringLiteral("4294967297"));

  // Edited there: the record's edit lock takes the key whole.
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(messages.Texts(), QStringList());
  Type(form, QStringLiteral("NameEdit"), QStringLiteral("Gearbox 2"));
  Save(*form);
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(WidgetField(key, QStringLiteral("Name")), QStringLiteral("Gearbox 2"));
}

TEST_F(MaintenanceFrmTest, CancelOfNewRecordLeavesNoRowAndNoRecord) {
  TWidgetDetailsFrm *form = OpenForm();
  New(*form);
  const int key = form->PrimaryID;
  // Makes sure that New did hand out a key, so that the -1 after Cancel is a real change and not
  // the value the form had all along.
  ASSERT_GT(key, 0);
  Type(form, QStringLiteral("NameEdit"), QStringLiteral("Never"));
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(form->PrimaryID, -1) << "the search results are closed";
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Widget\"")), QStringLiteral("0"));
  EXPECT_FALSE(form->EditAction->isEnabled());
}

// How the first user's edit ends; afterwards the second may edit.
struct MaintLockEnd {
  const char *label;
  // Picks the branch of the switch in the test, and with it the name that the second user must
  // find afterwards.
  enum { Save, Cancel, Crash } how;
};

class MaintenanceFrmLockTest : public MaintenanceFrmTest, public ::testing::WithParamInterface<MaintLockEnd> {};

// Two forms on two logins run in one thread. Steps inside As(bob, ...) are done as bob; the others
// belong to the first user, whom the refusal names as alice. Because nothing runs in parallel,
// bob's Edit must come back with a refusal: if it waited for the lock, alice's edit could never be
// ended and the test would hang.
TEST_P(MaintenanceFrmLockTest, SecondUserIsRefusedWithTheFirstOnesNameUntilTheEditEnds) {
  const int id = AddWidget(QStringLiteral("Pump"));
  TWidgetDetailsFrm *first = OpenForm();
  TMainDM *bob = LoginAs(QStringLiteral("bob"));
  TWidgetDetailsFrm *second = OpenForm(bob);
  first->SetPrimaryID(id);
  first->SetFormState(fsBrowse);
  As(bob, [&] {
    second->SetPrimaryID(id);
    second->SetFormState(fsBrowse);
  });

  Edit(*first);
  // An ASSERT, because without the first user's lock the refusal expected below would prove
  // nothing.
  ASSERT_EQ(first->FormState, fsEdit);
  Type(first, QStringLiteral("NameEdit"), QStringLiteral("Pump 2"));

  // Emptied before each attempt, so that the list compared afterwards holds only what that attempt
  // has shown.
  messages.Clear();
  As(bob, [&] { Edit(*second); });
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Can not edit record, record is edited by alice.")});
  EXPECT_EQ(second->FormState, fsBrowse);

  switch (GetParam().how) {
  case MaintLockEnd::Save:
    Save(*first);
    EXPECT_EQ(first->FormState, fsBrowse);
    break;
  case MaintLockEnd::Cancel:
    Cancel(*first);
    EXPECT_EQ(first->FormState, fsBrowse);
    break;
  // Ending the session on the server rolls back what it had open, and the typed "Pump 2" never
  // gets into the table. The first form is not used again after this, since its connection is
  // dead.
  case MaintLockEnd::Crash:
    // Waits until the backend is gone, and its locks with it.
    Sql(QStringLiteral("SELECT pg_terminate_backend($1, 5000)"),
        {Int(PQbackendPID(first->FormConnection->Handle()))});
    break;
  }

  messages.Clear();
  As(bob, [&] { Edit(*second); });
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(second->FormState, fsEdit);
  // Bob edits what is in the database now, never an older copy.
  const QString expected = GetParam().how == MaintLockEnd::Save ? QStringLiteral("Pump 2") : QStringLiteral("Pump");
  // After a save bob must see "Pump 2", although his form loaded "Pump" before alice began. After
  // a cancel or a crash he must see "Pump". Edit therefore has to read the record anew once it
  // holds the lock.
  EXPECT_EQ(second->MainDataSet->FieldByName(u"Name").AsString(), expected);
  // Ends bob's edit as well, so that no open edit is left for the fixture to tear down.
  As(bob, [&] { Cancel(*second); });
}

// The label becomes the last part of the test's name, so it must be unique within the list and
// made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Ends, MaintenanceFrmLockTest,
                         ::testing::Values(MaintLockEnd{"save", MaintLockEnd::Save}, MaintLockEnd{"cancel", MaintLockEnd::Cancel},
                                           MaintLockEnd{"crash", MaintLockEnd::Crash}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(MaintenanceFrmTest, EditOfDeletedRecordIsRefused) {
  const int id = AddWidget(QStringLiteral("Valve"));
  TWidgetDetailsFrm *form = OpenForm();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  // Deleted behind the form's back, after it has loaded the record. What the form holds still
  // looks complete, so only a look at the server during Edit can find the row missing.
  Sql(QStringLiteral("DELETE FROM \"Widget\" WHERE \"WidgetID\" = $1"), {Int(id)});
  Edit(*form);
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Can not edit record. Record has been deleted.")});
  EXPECT_EQ(form->FormState, fsBrowse);
  // A refused edit must not leave a transaction open, as the form's next action would then start
  // inside it.
  EXPECT_FALSE(form->FormConnection->InTransaction());
}

struct MaintConfirmCase {
  const char *label;
  const char *option; // null: no value
  bool asks;
};

class MaintenanceFrmConfirmSaveTest : public MaintenanceFrmTest, public ::testing::WithParamInterface<MaintConfirmCase> {};

// When the option is on, the first Save is answered No and must change nothing: the form stays in
// fsEdit and the table keeps "Fan". The second Save is answered Yes. When the option is off or has
// no value, the first Save goes straight through. Both ways meet at the last two checks, with "Fan
// 2" stored.
TEST_P(MaintenanceFrmConfirmSaveTest, SaveAsksOnlyWhenTheOptionIsOn) {
  const MaintConfirmCase &c = GetParam();
  SetOption(QStringLiteral("ConfirmSave"), c.option ? QString::fromUtf8(c.option) : QString());
  const int id = AddWidget(QStringLiteral("Fan"));
  TWidgetDetailsFrm *form = OpenForm();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  Edit(*form);
  Type(form, QStringLiteral("NameEdit"), QStringLiteral("Fan 2"));

  messages.Clear();
  // Queued in every case. Where no question is asked it stays unused, and the empty message list
  // proves that.
  messages.Answer({mrNo});
  Save(*form);
  if (c.asks) {
    EXPECT_EQ(messages.Texts(),
              QStringList{QStringLiteral("Are you sure you want to save and apply all changes you have made?")});
    EXPECT_EQ(form->FormState, fsEdit) << "No keeps the edit open";
    EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Fan"));
    messages.Answer({mrYes});
    Save(*form);
  } else {
    EXPECT_EQ(messages.Texts(), QStringList());
  }
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Fan 2"));
}

INSTANTIATE_TEST_SUITE_P(Options, MaintenanceFrmConfirmSaveTest,
                         ::testing::Values(MaintConfirmCase{"lower_case_true", "true", true},
                                           MaintConfirmCase{"upper_case_true", "TRUE", true},
                                           MaintConfirmCase{"false", "false", false}, MaintConfirmCase{"empty", nullptr, false}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(MaintenanceFrmTest, FailedCommitWritesNoHistoryAndShowsTheRecordAsStored) {
  // With tracking off there would be no history to write in any case, and the count of 0 at the
  // end would prove nothing.
  SetOption(QStringLiteral("TrackChange"), QStringLiteral("true"));
  AddWidget(QStringLiteral("Left"), QStringLiteral("L"));
  const int id = AddWidget(QStringLiteral("Right"), QStringLiteral("R"));
  TWidgetDetailsFrm *form = OpenForm();
  form->ChooseSearchField(1, QStringLiteral("Name"));
  form->GoBtn->click();
  ASSERT_EQ(form->sa_SearchResults_DS->RecordCount(), 2);
  // Moving the cursor in the results does not load the record at once; WaitForScroll lets the form
  // catch up, and only then does PrimaryID match the row.
  form->sa_SearchResults_DS->Locate(QStringLiteral("WidgetID"), id);
  WaitForScroll(*form);
  ASSERT_EQ(form->PrimaryID, id);

  Edit(*form);
  // The code is unique only at commit: the post goes through, the commit not.
  Type(form, QStringLiteral("CodeEdit"), QStringLiteral("L"));
  // A second changed field that breaks no rule. Its text "Changed" must turn up nowhere after the
  // failure: the form, the result row and the table all have to say "Right".
  Type(form, QStringLiteral("NameEdit"), QStringLiteral("Changed"));
  messages.Clear();
  Save(*form);

  // One failure gives one message, even though the post before it succeeded.
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Record can not be saved. "))) << messages.Last().toStdString();
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_FALSE(form->FormConnection->InTransaction());
  EXPECT_EQ(form->MainDataSet->FieldByName(u"Name").AsString(), QStringLiteral("Right"));
  // The result row may take over the edited values only after a successful commit; copied at the
  // post, it would now show a name that was never stored.
  EXPECT_EQ(form->sa_SearchResults_DS->FieldByName(u"Name").AsString(), QStringLiteral("Right"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_History\"")), QStringLiteral("0"));
  EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Right"));
}

TEST_F(MaintenanceFrmTest, SavedEditIsCopiedIntoItsSearchResultRow) {
  const int id = AddWidget(QStringLiteral("Drill"));
  TWidgetDetailsFrm *form = OpenForm();
  form->GoBtn->click();
  WaitForScroll(*form);
  ASSERT_EQ(form->PrimaryID, id);
  Edit(*form);
  Type(form, QStringLiteral("NameEdit"), QStringLiteral("Hammer drill"));
  Save(*form);
  // Go is not pressed again after the save, so the new name can only have come from the save
  // itself.
  EXPECT_EQ(form->sa_SearchResults_DS->FieldByName(u"Name").AsString(), QStringLiteral("Hammer drill"));

  New(*form);
  Type(form, QStringLiteral("NameEdit"), QStringLiteral("Saw"));
  Save(*form);
  // One row from the search plus the one just saved make 2, again without a new search.
  EXPECT_EQ(form->sa_SearchResults_DS->RecordCount(), 2) << "a new record adds a result row";
  EXPECT_EQ(form->CountLabel->text(), QStringLiteral("2\nrecords"));
}

// The colours tell the form's state from the moment it changes, not from
// the first keystroke.
TEST_F(MaintenanceFrmTest, EditorsShowTheFormsStateAtOnce) {
  const int id = AddWidget(QStringLiteral("Lathe"));
  TWidgetDetailsFrm *form = OpenForm();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  auto *name = form->findChild<QLineEdit *>(QStringLiteral("NameEdit"));
  ASSERT_NE(name, nullptr);
  const QColor window = QApplication::palette().color(QPalette::Base);
  const QColor buttonFace = QApplication::palette().color(QPalette::Button);
  // If the palette gave both roles the same colour, the checks below could not tell browsing from
  // editing.
  ASSERT_NE(window, buttonFace);
  EXPECT_EQ(name->palette().color(QPalette::Base), buttonFace);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Checked before any key is typed: Edit alone must switch the colour.
  EXPECT_EQ(name->palette().color(QPalette::Base), window);
  Cancel(*form);
  EXPECT_EQ(name->palette().color(QPalette::Base), buttonFace);
  New(*form);
  EXPECT_EQ(name->palette().color(QPalette::Base), window);
  Cancel(*form);
  EXPECT_EQ(messages.Texts(), QStringList());
}

// The answer is the button given to the question, closes is both the result of close() and whether
// the form is deleted, and nameAfter is the name the table must hold in the end.
struct MaintCloseCase {
  const char *label;
  int answer;
  bool closes;
  const char *nameAfter;
};

class MaintenanceFrmCloseTest : public MaintenanceFrmTest, public ::testing::WithParamInterface<MaintCloseCase> {};

TEST_P(MaintenanceFrmCloseTest, ClosingInEditAsksAndHonoursTheAnswer) {
  const MaintCloseCase &c = GetParam();
  const int id = AddWidget(QStringLiteral("Crane"));
  TWidgetDetailsFrm *form = OpenForm();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  Edit(*form);
  Type(form, QStringLiteral("NameEdit"), QStringLiteral("Tower crane"));
  messages.Clear();
  messages.Answer({c.answer});
  // Tells whether the form still exists once it has been closed, when the plain pointer may no
  // longer be used.
  QPointer<TWidgetDetailsFrm> watched = form;
  // The question is asked and answered inside this call, so the answer has to be queued before it.
  const bool closed = form->close();
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral(
                                  "You are still in edit mode. Do you want to save the changes that you have made?")});
  EXPECT_EQ(closed, c.closes);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(watched.isNull(), c.closes);
  // Only a form that stayed open may be touched here; in the other cases it has been deleted by
  // the line that sends the deferred deletions.
  if (!c.closes) {
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->FormState, fsEdit);
  }
  EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QString::fromUtf8(c.nameAfter));
}

// Yes and No both close the form and differ only in what is stored. Cancel closes nothing and
// keeps the edit going, so the table still says "Crane" while the typed name waits in the editor.
INSTANTIATE_TEST_SUITE_P(Answers, MaintenanceFrmCloseTest,
                         ::testing::Values(MaintCloseCase{"yes_saves", mrYes, true, "Tower crane"},
                                           MaintCloseCase{"no_cancels", mrNo, true, "Crane"},
                                           MaintCloseCase{"cancel_stays_open", mrCancel, false, "Crane"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(MaintenanceFrmTest, BrowseEnablesNewAndEditByRights) {
  const int id = AddWidget(QStringLiteral("Lift"));
  // A row that denies Edit for this form; New has no row and stays allowed.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" VALUES (2, 'Users', NULL)"));
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityAction\" (\"ActionID\", \"ActionName\", \"FormName\") "
                     "VALUES (900, 'EditAction', 'TWidgetDetailsFrm')"));
  // Ties action 900 to security level 2, the two rows inserted just before.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"ActionID\", \"SecurityLevel\", \"Allow\") VALUES (900, 2, 2)"));
  TWidgetDetailsFrm *form = OpenForm();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  EXPECT_TRUE(form->NewAction->isEnabled());
  EXPECT_FALSE(form->EditAction->isEnabled());
  // The button has to follow its action, or the denied edit could still be started from the panel.
  EXPECT_FALSE(form->TemplateEditBtn->isEnabled());
}
