// The job type form on a real server: its pages, New/Edit/Save/Cancel on
// its own transaction, the attribute-type rule, category suggestions and
// template fields.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "Exceptions.h"
#include "TestDatabase.h"
#include "FrmJobType.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "WorkOrderSetup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

namespace {

// Seeds two job types and logs alice in before each test. The tests look at the data from two
// sides: the form's datasets see its open transaction, while Row and Scalar see only what has been
// committed. Comparing the two shows that an edit stays private until Save.
class JobTypeFrmTest : public RecordFormTest {
protected:
  // The base set-up comes first because Sql needs its database. The forms are registered under
  // their class names before a test opens one by name.
  void SetUp() override {
    RecordFormTest::SetUp();
    // Job type 11 has a template, approval, two attributes and two possible values on attribute
    // 21. Job type 12 has none of these and serves the tests that need empty fields. The counts
    // and order numbers expected below come from these rows.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobType" ("JobTypeID", "JobTypeDesc", "Template", "RequiresApproval") VALUES
  (11, 'Repair', 'Floor <<2 Floor:s1>>', true), (12, 'Inspection', NULL, false);
INSERT INTO "LU_JobTypeField" ("JobTypeFieldID", "JobTypeID", "FieldName", "FieldTypeID", "OrderNo", "CategoryName")
VALUES (21, 11, 'Trade', 1, 1, 'Work'), (22, 11, 'Area', 6, 2, 'Place');
INSERT INTO "LU_JobTypeFieldValue" ("JobTypeFieldValueID", "JobTypeFieldID", "Value", "ValueDescription") VALUES
  (31, 21, 'PL', 'Plumbing'), (32, 21, 'EL', 'Electrical');
)SQL"));
    RegisterWorkOrderSetupForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  // Takes back the registrations made by SetUp before the base class tears down, so that they do
  // not last into the next test.
  void TearDown() override {
    for (const char *name : {"TJobTypeFrm", "TJobStatusDlg", "TJobTypeTemplateDlg"})
      UnregisterFormClass(QString::fromLatin1(name));
    RecordFormTest::TearDown();
  }
  TJobTypeFrm *OpenOn(int key) { return Open<TJobTypeFrm>(QStringLiteral("TJobTypeFrm"), key); }
  // Finds the tab by its page, so the tests do not depend on the order of the tabs. A page that is
  // not in the control gives an empty text.
  static QString TabText(TJobTypeFrm &form, QWidget *page) {
    return form.DetailsPageControl->tabText(form.DetailsPageControl->indexOf(page));
  }
  QString Row(int key) const {
    return Scalar(QStringLiteral("SELECT concat_ws('|', \"JobTypeDesc\", \"InActive\", \"RequiresApproval\", "
                                 "\"Brano\", coalesce(\"RecordLockedBy\", '-'), coalesce(\"Template\", '-')) "
                                 "FROM \"LU_JobType\" WHERE \"JobTypeID\" = $1"),
                  {Int(key)});
  }
  // The messages shown so far, added to a failed check so that its output tells why the form
  // refused.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// An opened form is only browsing: the memo is read-only, the contact grid is not editable, and
// the add and remove actions are off until Edit or New.
TEST_F(JobTypeFrmTest, OpensOnAJobTypeWithItsPagesCounted) {
  TJobTypeFrm *form = OpenOn(11);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Job Type - Repair"));
  EXPECT_EQ(form->JobTypeEdit->text(), QStringLiteral("Repair"));
  EXPECT_EQ(TabText(*form, form->DetailsTS), QStringLiteral("Details"));
  EXPECT_EQ(TabText(*form, form->TemplateTS), QStringLiteral("Template"));
  EXPECT_EQ(TabText(*form, form->AttributesTS), QStringLiteral("Attributes (2)"));
  EXPECT_EQ(TabText(*form, form->ContactsTS), QStringLiteral("Contacts (0)"));
  EXPECT_EQ(form->TemplateMemo->toPlainText(), QStringLiteral("Floor <<2 Floor:s1>>"));
  EXPECT_TRUE(form->TemplateMemo->isReadOnly());
  EXPECT_FALSE(form->ContactLink->Model()->Editable());
  for (QAction *action : {form->AddTemplateFieldAction, form->AddJobTypeFieldAction, form->RemoveJobTypeFieldAction,
                          form->AddJobTypeFieldValueAction, form->RemoveJobTypeFieldValueAction,
                          form->AddContactAction, form->RemoveContactAction})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
  // Ticked because job type 11 was seeded with approval, yet disabled like the other inputs while
  // browsing.
  auto *approval = form->findChild<QCheckBox *>(QStringLiteral("RequiresApprovalCB"));
  ASSERT_NE(approval, nullptr);
  EXPECT_TRUE(approval->isChecked());
  EXPECT_FALSE(approval->isEnabled());
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Builds a job type with one attribute and one possible value through the form, checks that none
// of it shows outside before Save, and then that all three rows arrive together.
TEST_F(JobTypeFrmTest, ANewJobTypeStartsEmptyActiveAndUnofferedAndIsSavedWhole) {
  TJobTypeFrm *form = OpenOn(11);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // The new row has its key before it is saved, which lets the test look for it from outside the
  // transaction.
  const int key = form->PrimaryID;
  // Inserted and locked at once, inside the form's transaction.
  EXPECT_EQ(Row(key), QStringLiteral("<none>"));
  TDataSet &t = *form->JobTypeDetailSP;
  // Together with the next check this tells an empty description from a null one.
  EXPECT_EQ(t.FieldByName(u"JobTypeDesc").AsString(), QString());
  EXPECT_FALSE(t.FieldByName(u"JobTypeDesc").IsNull());
  for (const char16_t *flag : {u"InActive", u"RequiresApproval", u"Brano"})
    EXPECT_FALSE(t.FieldByName(flag).AsBoolean());
  EXPECT_EQ(TabText(*form, form->AttributesTS), QStringLiteral("Attributes (0)"));
  EXPECT_TRUE(form->AddJobTypeFieldAction->isEnabled());
  EXPECT_TRUE(form->AddTemplateFieldAction->isEnabled());
  form->JobTypeEdit->setText(QStringLiteral("Painting"));
  // QLineEdit emits textEdited only for typing, not for setText, so the signal is sent by hand to
  // make the change count as the user's.
  Q_EMIT form->JobTypeEdit->textEdited(form->JobTypeEdit->text());
  form->AddJobTypeFieldAction->trigger();
  form->JobTypeFieldSP->FieldByName(u"FieldName").SetValue(QStringLiteral("Colour"));
  form->JobTypeFieldSP->Post();
  // The attribute must be posted first, because the new possible value belongs to the current
  // attribute.
  form->AddJobTypeFieldValueAction->trigger();
  form->JobTypeFieldValueSP->FieldByName(u"Value").SetValue(QStringLiteral("W"));
  form->JobTypeFieldValueSP->Post();
  // Posting writes inside the form's transaction only, so the committed count is still 0.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_JobTypeField\" WHERE \"JobTypeID\" = $1"), {Int(key)}),
            QStringLiteral("0"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The "-" in the fifth place shows that the lock taken by New is gone after Save.
  EXPECT_EQ(Row(key), QStringLiteral("Painting|f|f|f|-|-"));
  // The test never sets OrderNo; the first attribute gets 1 by itself. The join also proves that
  // the value was saved under the right attribute.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(f.\"FieldName\" || ':' || f.\"OrderNo\" || ':' || v.\"Value\", "
                                  "',') FROM \"LU_JobTypeField\" f JOIN \"LU_JobTypeFieldValue\" v USING "
                                  "(\"JobTypeFieldID\") WHERE f.\"JobTypeID\" = $1"),
                   {Int(key)}),
            QStringLiteral("Colour:1:W"));
}

// Opens without a key, so the form stands on its first search result, the place Cancel has to
// return to.
TEST_F(JobTypeFrmTest, CancellingANewJobTypeLeavesNoRowAndReturnsToTheSearchResult) {
  TJobTypeFrm *form = Open<TJobTypeFrm>(QStringLiteral("TJobTypeFrm"));
  ASSERT_NE(form, nullptr);
  const QString before = Scalar(QStringLiteral("SELECT count(*) FROM \"LU_JobType\""));
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // Adds a posted attribute too, so that Cancel has to undo more than the job type's own row.
  form->AddJobTypeFieldAction->trigger();
  form->JobTypeFieldSP->FieldByName(u"FieldName").SetValue(QStringLiteral("Colour"));
  form->JobTypeFieldSP->Post();
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_JobType\"")), before);
  // The two seeded attributes of job type 11 are all that remain.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_JobTypeField\"")), QStringLiteral("2"));
  // Back on the first search result: the types by name.
  EXPECT_EQ(form->PrimaryID, 12);
  EXPECT_EQ(form->JobTypeEdit->text(), QStringLiteral("Inspection"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// One edit ended in one of two ways, with the text that Row must give afterwards.
struct EditCase {
  const char *label;
  bool save;
  const char *after;
};

class JobTypeEditTest : public JobTypeFrmTest, public ::testing::WithParamInterface<EditCase> {};

// Both cases make the same changes to job type 12 and differ only in the last step, so the
// committed row and the form's own display must both follow that step.
TEST_P(JobTypeEditTest, EditThenSaveOrCancel) {
  const EditCase &c = GetParam();
  TJobTypeFrm *form = OpenOn(12);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_TRUE(form->ContactLink->Model()->Editable());
  // Locked for the user inside the edit; nobody else sees the lock's name.
  EXPECT_EQ(form->JobTypeDetailSP->FieldByName(u"RecordLockedBy").AsString(), MainDM->UserName);
  TDataSet &t = *form->JobTypeDetailSP;
  t.Edit();
  t.FieldByName(u"JobTypeDesc").SetValue(QStringLiteral("Annual inspection"));
  t.FieldByName(u"Brano").SetValue(true);
  form->InsertTemplateField(QStringLiteral("Rooms <<Rooms:r (1, 10)>>"));
  // The description, the flag and the template are changed in the form by now, yet the committed
  // row still reads as seeded.
  EXPECT_EQ(Row(12), QStringLiteral("Inspection|f|f|f|-|-"));
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Row(12), QString::fromLatin1(c.after));
  // The edit box must agree with the database: the part before the first "|" is the description,
  // "Annual inspection" after Save and "Inspection" after Cancel.
  EXPECT_EQ(form->JobTypeEdit->text(), QString::fromLatin1(c.after).section(QLatin1Char('|'), 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobTypeEditTest,
    ::testing::Values(EditCase{"Save", true, "Annual inspection|f|f|t|-|Rooms <<Rooms:r (1, 10)>>"},
                      EditCase{"Cancel", false, "Inspection|f|f|f|-|-"}));

// Defaults set after a type was made reach it at its next Edit, in the
// fields still empty only; Cancel keeps none of it.
TEST_F(JobTypeFrmTest, EditFillsOnlyEmptyFieldsWithTheDefaults) {
  // Job type 12 has no template but does have a description, so the first default applies to it
  // and the second must not.
  Sql(QStringLiteral("INSERT INTO \"sa_DefaultField\" (\"DefaultFieldID\", \"TableName\", \"FieldName\", \"Value\") "
                     "VALUES (901, 'LU_JobType', 'Template', 'Describe the work'), "
                     "(902, 'LU_JobType', 'JobTypeDesc', 'Untitled')"));
  TJobTypeFrm *form = OpenOn(12);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_EQ(form->JobTypeDetailSP->FieldByName(u"Template").AsString(), QStringLiteral("Describe the work"));
  EXPECT_EQ(form->JobTypeDetailSP->FieldByName(u"JobTypeDesc").AsString(), QStringLiteral("Inspection"));
  Cancel(*form);
  EXPECT_EQ(Row(12), QStringLiteral("Inspection|f|f|f|-|-"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(JobTypeFrmTest, TemplateFieldsGoOnALineOfTheirOwn) {
  TJobTypeFrm *form = OpenOn(11);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // The cursor is put after the existing text, so the field is inserted at its end, with a line
  // break before it.
  form->TemplateMemo->moveCursor(QTextCursor::End);
  form->InsertTemplateField(QStringLiteral("Rooms <<Rooms:r (1, 10)>>"));
  EXPECT_EQ(form->JobTypeDetailSP->FieldByName(u"Template").AsString(),
            QStringLiteral("Floor <<2 Floor:s1>>\nRooms <<Rooms:r (1, 10)>>"));
  // Ends the edit of job type 11 before the second half opens job type 12.
  Cancel(*form);
  form = OpenOn(12);
  Edit(*form);
  form->InsertTemplateField(QStringLiteral("Floor <<Floor:s>>"));
  // An empty template gets no leading line break.
  EXPECT_EQ(form->JobTypeDetailSP->FieldByName(u"Template").AsString(), QStringLiteral("Floor <<Floor:s>>"));
}

// --- attributes ---------------------------------------------------------------------------

struct TypeRuleCase {
  const char *label;
  int fieldType;
  // What must be enabled for the type. The two are opposites in each case: an attribute either
  // draws on a lookup table or lists its own possible values.
  bool lookupTable, values;
};

class JobTypeAttributeRuleTest : public JobTypeFrmTest, public ::testing::WithParamInterface<TypeRuleCase> {};

// Changes the type of attribute 21 and checks the controls that depend on it. The grid and both
// actions are checked apart, since each could be left in the wrong state.
TEST_P(JobTypeAttributeRuleTest, ALookupValueTakesATableAndNoPossibleValues) {
  const TypeRuleCase &c = GetParam();
  TJobTypeFrm *form = OpenOn(11);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  form->DetailsPageControl->setCurrentWidget(form->AttributesTS);
  TDataSet &a = *form->JobTypeFieldSP;
  // Without the right current row the test would change the type of another attribute. Attribute
  // 21 is seeded with type 1, so the "String" case sets the type it already has.
  ASSERT_TRUE(a.Locate(QStringLiteral("JobTypeFieldID"), 21));
  a.Edit();
  // The value is only set, not posted: the controls must follow the choice at once.
  a.FieldByName(u"FieldTypeID").SetValue(c.fieldType);
  EXPECT_EQ(form->LookupTableLuCmb->isEnabled(), c.lookupTable);
  EXPECT_EQ(form->PossibleValuesGrid->isEnabled(), c.values);
  EXPECT_EQ(form->AddJobTypeFieldValueAction->isEnabled(), c.values);
  EXPECT_EQ(form->RemoveJobTypeFieldValueAction->isEnabled(), c.values);
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Cases, JobTypeAttributeRuleTest,
                         ::testing::Values(TypeRuleCase{"LookupValue", 6, true, false},
                                           TypeRuleCase{"String", 1, false, true},
                                           TypeRuleCase{"Integer", 0, false, true}));

// Job type 12 has no attributes. The add action must do nothing, quietly: the dataset stays in
// browse state, stays empty, and no message appears.
TEST_F(JobTypeFrmTest, APossibleValueNeedsAnAttribute) {
  TJobTypeFrm *form = OpenOn(12);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_TRUE(form->JobTypeFieldSP->IsEmpty());
  form->AddJobTypeFieldValueAction->trigger();
  EXPECT_EQ(form->JobTypeFieldValueSP->State(), TDataSetState::dsBrowse);
  EXPECT_TRUE(form->JobTypeFieldValueSP->IsEmpty());
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(JobTypeFrmTest, ANewCategoryIsSuggestedAtOnceAndAnAttributeAsksBeforeItGoes) {
  TJobTypeFrm *form = OpenOn(11);
  ASSERT_NE(form, nullptr);
  QStringList offered;
  for (int i = 0; i < form->CategoryCmb->count(); ++i)
    offered << form->CategoryCmb->itemText(i);
  // Work comes before Place as the attributes are ordered, not by the alphabet.
  EXPECT_EQ(offered, (QStringList{QStringLiteral("Work"), QStringLiteral("Place")}));
  Edit(*form);
  form->AddJobTypeFieldAction->trigger();
  TDataSet &a = *form->JobTypeFieldSP;
  // One more than the highest seeded order number, 2.
  EXPECT_EQ(a.FieldByName(u"OrderNo").AsInteger(), 3);
  EXPECT_FALSE(a.FieldByName(u"Inactive").AsBoolean());
  a.FieldByName(u"FieldName").SetValue(QStringLiteral("Hazard"));
  a.FieldByName(u"CategoryName").SetValue(QStringLiteral("Safety"));
  a.Post();
  // The new category is offered after Post, before the job type is saved. findText gives -1 for a
  // text that is not in the list.
  EXPECT_GE(form->CategoryCmb->findText(QStringLiteral("Safety")), 0);
  // The answer is set up before the action is triggered, because the question is asked while
  // trigger runs.
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you would like to remove the current "
                                                              "attribute?"),
                  mrYes);
  form->RemoveJobTypeFieldAction->trigger();
  Save(*form);
  // The added attribute is still the current one, so it is the one removed, and Save leaves the
  // two seeded ones.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_JobTypeField\" WHERE \"JobTypeID\" = 11")),
            QStringLiteral("2"));
  // A suggestion stays while the form is open.
  EXPECT_GE(form->CategoryCmb->findText(QStringLiteral("Safety")), 0);
}

TEST_F(JobTypeFrmTest, AnotherUsersEditIsRefusedWithTheirName) {
  TJobTypeFrm *form = OpenOn(11);
  ASSERT_NE(form, nullptr);
  // Bob has his own login session. Each step on his form runs through As, so that it acts as him
  // and not as alice.
  TMainDM *bob = LoginAs(QStringLiteral("bob"), 1);
  TJobTypeFrm *other = nullptr;
  As(bob, [&] {
    other = Keep(new TJobTypeFrm);
    other->SetPrimaryID(11);
    other->SetFormState(fsBrowse);
  });
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // The refusal names alice although her edit is unsaved. Her form stays in edit state until the
  // end, so the record is still taken when bob tries.
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not edit record, record is edited by alice."));
  As(bob, [&] { Edit(*other); });
  EXPECT_EQ(other->FormState, fsBrowse);
  Cancel(*form);
}

// The job type's tables follow the form's rights on the server, whatever
// window or session writes to them.
TEST_F(JobTypeFrmTest, JobTypesAreRefusedWithoutTheFormsRightsAndBeforeLogin) {
  // Level 3 gets a row with Allow 2 for each action of the form, and level 2 gets no row at all,
  // so the two users differ only in that refusal.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff'), (3, 'Viewer')
ON CONFLICT DO NOTHING;
INSERT INTO "sa_SecurityRight" ("SecurityLevel", "ActionID", "Allow")
SELECT 3, a."ActionID", 2 FROM "sa_SecurityAction" a WHERE a."FormName" = 'TJobTypeFrm';
)SQL"));
  AddUser({.name = QStringLiteral("viewer"), .password = QStringLiteral("Viewer#2026"), .securityLevel = 3});
  AddUser({.name = QStringLiteral("staff"), .password = QStringLiteral("Staff#2026"), .securityLevel = 2});
  // Opens a bare client connection without any form. With a null name it skips CheckLogin and
  // stays a session that has not logged in. The login is checked with EXPECT because ASSERT can
  // not be used in a function that returns a value.
  const auto client = [](const char *name, const char *password) {
    auto c = std::make_unique<TADOConnection>();
    c->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
    c->Open();
    if (name) {
      EXPECT_EQ(CheckLogin(*c, QString::fromLatin1(name), QString::fromLatin1(password)).value(QStringLiteral("Success")),
                QStringLiteral("1"));
    }
    return c;
  };
  // One write goes through the row-update function and the other is a plain insert, so both ways
  // into the tables are tried.
  const QString rename = QStringLiteral("SELECT * FROM \"sa_Row_Update\"('LU_JobType', '{JobTypeID}', '{11}', '{JobTypeDesc}', "
                                    "ARRAY['Renamed']::text[], '{}', '{}', '{}')");
  const QString addValue = QStringLiteral("INSERT INTO \"LU_JobTypeFieldValue\" (\"JobTypeFieldValueID\", "
                                          "\"JobTypeFieldID\", \"Value\") VALUES (99, 21, 'GS')");
  auto viewer = client("viewer", "Viewer#2026");
  auto stranger = client(nullptr, nullptr);
  // 42501 is PostgreSQL's state for insufficient privilege. Checking the state, not just a
  // failure, rules out a statement that failed for another reason.
  for (TADOConnection *c : {viewer.get(), stranger.get()})
    for (const QString &sql : {rename, addValue})
      EXPECT_EQ(FailureState(*c, sql), QStringLiteral("42501")) << sql.toStdString();
  EXPECT_EQ(FailureState(*stranger, QStringLiteral("SELECT * FROM \"JobType_Search\"(1, 1, 0, 10, 1, false, NULL, "
                                                   "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)")),
            QStringLiteral("42501"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"JobTypeDesc\" FROM \"LU_JobType\" WHERE \"JobTypeID\" = 11")),
            QStringLiteral("Repair"));
  // A level without a refusal keeps the rights it has by default.
  auto staff = client("staff", "Staff#2026");
  // An empty state means the statement went through. This runs last because it does rename job
  // type 11, which the check above needs unchanged.
  EXPECT_EQ(FailureState(*staff, rename), QString());
}

} // namespace
