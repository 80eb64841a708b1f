/*
 * Runs the data table maintenance form and the server functions behind it against a PostgreSQL
 * test database. The fixture stores one data table with fields, rules and a default under fixed
 * ids; the form tests open it, edit through the form's actions and data sets, save, and then read
 * the stored rows with direct queries. The parameterised tests skip the form where the server
 * alone decides, as with default values, stored names and lookup lists. Client sessions with
 * different rights show that the server itself refuses a caller, whatever the form allows.
 */
#include "FrmDataTableMaintenance.h"
#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "GridLink.h"
#include "ValidityRules.h"
#include "DlgMemo.h"
#include "../core/ModalDriver.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QScopeGuard>
#include <QTest>

namespace data_tables {

// The room types carry two validated fields with their rules and one
// default; the region table is not listed.
const char *const kDataTables = R"SQL(
DELETE FROM "sa_DataTable" WHERE "TableName" IN ('LU_RoomType', 'LU_Region');
INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName", "IsMissing")
VALUES (9101, 'LU_RoomType', 'Room Type', false);
INSERT INTO "sa_DataTable_MandatoryField" ("FieldID", "DataTableID", "FieldName", "DisplayName")
VALUES (9201, 9101, 'RoomTypeDesc', 'Room Type Desc'), (9202, 9101, 'InActive', 'In Active');
INSERT INTO "sa_DataTable_MandatoryField_Rule" ("RuleID", "FieldID", "DataTableID", "RuleTypeID", "ApplyStateID")
VALUES (9301, 9201, 9101, 1, 1), (9302, 9202, 9101, 1, 1), (9303, 9202, 9101, 17, 1), (9304, 9202, 9101, 1, 2);
INSERT INTO "sa_DataTable_NewRecordFieldDefault" ("NewRecordFieldDefaultID", "DataTableID", "FieldName",
                                                  "Description", "FieldTypeID", "StringValue")
VALUES (9401, 9101, 'RoomTypeDesc', 'Room Type Desc', 1, 'Office');
)SQL";

// Each test starts from the same rows and with alice logged in, so ids such as 9101, 9201 and 9401
// can be written as literals in the test bodies. A test that changes the seeded rows above must
// keep the counts in mind: field 9201 has one rule and field 9202 has three.
class DataTableMaintenanceTest : public RecordFormTest {
protected:
  // The rows are stored before any form opens, so the form finds them on its first load.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kDataTables));
    // OpenOn asks for the form by its class name, so the name has to be registered before a test
    // body runs. TearDown takes the same name out again.
    RegisterDataTableForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  // Undoes SetUp in reverse: the form class goes first, and the base fixture is taken down last.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TDataTableMaintenanceFrm"));
    RecordFormTest::TearDown();
  }
  // The result can be checked for null, and the tests do so before they use it, because a null
  // form would end the whole test program instead of one test.
  TDataTableMaintenanceFrm *OpenOn(int dataTableId) {
    return Open<TDataTableMaintenanceFrm>(QStringLiteral("TDataTableMaintenanceFrm"), dataTableId);
  }
  // Joins the messages shown so far with a bar, for the failure text of a check. A save or an edit
  // that was refused explains itself there.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Enters text the way a user does, through focus, selection and keys, so that the editor's own
  // handling runs. The assertion leaves only this helper: with an unknown editor name the test is
  // marked as failed, but the caller goes on with its next line.
  static void Type(TDataTableMaintenanceFrm &form, const char *editor, const QString &text) {
    auto *edit = form.findChild<QLineEdit *>(QString::fromLatin1(editor));
    ASSERT_NE(edit, nullptr) << editor;
    edit->setFocus();
    edit->selectAll();
    // Both branches work on the selection made just above: del() removes it and so clears the
    // editor, insert() replaces it.
    if (text.isEmpty())
      edit->del();
    else
      edit->insert(text);
    // Return finishes the entry. The tests read the data set field directly after this helper, so
    // the value has to have left the editor by then.
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // A client session logged in as an administrator, as the program's is.
  std::unique_ptr<TADOConnection> AdministratorClient() {
    // The user name is fixed, and each test that needs this client asks for it once.
    AddUser({QStringLiteral("tables_admin"), QStringLiteral("Admin#2026"), 1});
    auto c = ClientNotLoggedIn();
    // A refused login is recorded but the connection is still returned, so the checks that follow
    // then fail as well. Read this failure first.
    EXPECT_EQ(CheckLogin(*c, QStringLiteral("tables_admin"), QStringLiteral("Admin#2026")).value(QStringLiteral("Success")),
              QStringLiteral("1"));
    return c;
  }
  // Gives the count as text, which is why callers compare it with "1" or "0". The table name is
  // put in quotes here, while the condition goes in as written and must quote its own names. Both
  // are filled in by one arg() call, so a percent sign in the condition is not taken for a
  // placeholder.
  QString Count(const char *table, const QString &where) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(QLatin1String(table), where));
  }
};

// --- display names -------------------------------------------------------------------

struct SpacedCase {
  const char *name;
  const char *spaced;
};

// SpacedName is static, so these cases need neither a form nor a database.
class SpacedNameTest : public ::testing::TestWithParam<SpacedCase> {};

TEST_P(SpacedNameTest, SpacesTheName) {
  EXPECT_EQ(TDataTableMaintenanceFrm::SpacedName(QString::fromLatin1(GetParam().name)),
            QString::fromLatin1(GetParam().spaced));
}

// The cases fix the rules of spacing. A capital after a small letter starts a new word, but a run
// of capitals stays together: "JobPriorityID" gives "Job Priority ID". A digit after a letter is
// split off, an underscore or a dot between words becomes a space, and a space already there stays
// single. An underscore at the start is kept.
INSTANTIATE_TEST_SUITE_P(Names, SpacedNameTest,
                         ::testing::Values(SpacedCase{"JobPriorityID", "Job Priority ID"},
                                           SpacedCase{"sa_DataTable", "sa Data Table"},
                                           SpacedCase{"Value1", "Value 1"},
                                           SpacedCase{"CompanyContactID", "Company Contact ID"},
                                           SpacedCase{"Site.Name_x y", "Site Name x y"},
                                           SpacedCase{"_lead", "_lead"}, SpacedCase{"", ""}));

// --- the form ------------------------------------------------------------------------

TEST_F(DataTableMaintenanceTest, OpensOnADataTableWithItsFieldsRulesAndDefaults) {
  TDataTableMaintenanceFrm *form = OpenOn(9101);
  ASSERT_NE(form, nullptr);
  // Only the start of the title is compared, so text after the display name does not matter here.
  EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Data Table - Room Type"))) << form->windowTitle().toStdString();
  EXPECT_EQ(form->DataTableMandatoryFieldSP->RecordCount(), 2);
  // Moving to another field makes the rule data set follow. Field 9202 owns rules 9302, 9303 and
  // 9304, hence the count of three on the next line; staying on 9201 would give one.
  ASSERT_TRUE(form->DataTableMandatoryFieldSP->Locate(QStringLiteral("FieldID"), 9202));
  EXPECT_EQ(form->DataTableMandatoryFieldRuleSP->RecordCount(), 3);
  EXPECT_EQ(form->DataTableDefaultFieldSP->RecordCount(), 1);
  // The page index and FieldTypeID are the same number. The stored default has type 1, so page 1
  // must be in front.
  EXPECT_EQ(form->FieldTypePageCtrl->currentIndex(), 1) << "the String page of the default";
  // A lower bound, so that further columns in the room type table do not break the test.
  EXPECT_GE(form->FieldNameListSP->RecordCount(), 3) << "the room type table's columns";
  // The form is in browse here, where the actions that add or remove something must be disabled.
  for (QAction *action : {form->NewFieldValidationAction, form->RemoveFieldValidationAction,
                          form->AddFieldValidationRuleAction, form->RemoveFieldValidationRuleAction,
                          form->NewFieldDefaultAction, form->RemoveFieldDefaultAction})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
  EXPECT_EQ(form->FieldValidationRuleGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
  // In browse another page is refused.
  form->FieldTypePageCtrl->setCurrentIndex(2);
  // The refusal has two sides: the tab goes back to the page it showed, and the field on the next
  // line keeps its type. A page change that only looked undone would fail there.
  EXPECT_EQ(form->FieldTypePageCtrl->currentIndex(), 1);
  EXPECT_EQ(form->DataTableDefaultFieldSP->FieldByName(u"FieldTypeID").AsInteger(), 1);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// The search view's counts have no search field of their own: they are
// captioned in words, and the edit lock's holder is not shown, also where a
// layout stored earlier names them by their raw names.
struct ResultCaptionCase {
  const char *label;
  const char *storedLayout; // empty: none
};

// WithParamInterface is mixed in because the fixture already derives from a gtest class;
// TestWithParam would bring in a second copy of that base.
class ResultCaptionTest : public DataTableMaintenanceTest, public ::testing::WithParamInterface<ResultCaptionCase> {};

TEST_P(ResultCaptionTest, UnnamedColumnsAreToldInWordsAndTheLockIsHidden) {
  // The layout is stored for alice, the user logged in by SetUp, and before the form opens, so
  // that it is there when the form builds its columns. User and form are found by name, because
  // their ids are not fixed here.
  if (*GetParam().storedLayout)
    Sql(QStringLiteral("INSERT INTO \"sa_SearchSelectedString\" (\"UserID\", \"FormID\", \"SelectedString\") "
                       "SELECT u.\"UserID\", f.\"FormID\", $1 FROM \"sa_User\" u, \"sa_SearchForm\" f "
                       "WHERE u.\"UserName\" = 'alice' AND f.\"FormCaption\" = 'System - Data Tables'"),
        {SqlParam::Text(QByteArray(GetParam().storedLayout))});
  TDataTableMaintenanceFrm *form = OpenOn(9101);
  ASSERT_NE(form, nullptr);
  // The search has to have found rows, otherwise the column checks would say nothing about a
  // filled result list.
  ASSERT_GT(form->sa_SearchResults_DS->RecordCount(), 0) << Said();
  // The captions are read from the model behind the grid, which is what the user sees, and not
  // from the data set's field names.
  const TDataSetModel *model = form->SearchResultsLink->Model();
  QStringList captions;
  for (int c = 0; c < model->columnCount(); ++c)
    captions << model->headerData(c, Qt::Horizontal).toString();
  // In the second case the stored layout carries the caption "ValidatedFields", so finding
  // "Validated Fields" shows that a raw name kept in a layout is replaced.
  EXPECT_TRUE(captions.contains(QStringLiteral("Validated Fields"))) << captions.join(u'|').toStdString();
  EXPECT_TRUE(captions.contains(QStringLiteral("Field Defaults"))) << captions.join(u'|').toStdString();
  // ColumnOf gives -1 for a field without a column. The loop below also searches the captions, so
  // the lock cannot come back under another wording that contains "Locked".
  EXPECT_EQ(model->ColumnOf(QStringLiteral("RecordLockedBy")), -1) << captions.join(u'|').toStdString();
  for (const QString &caption : captions)
    EXPECT_FALSE(caption.contains(QStringLiteral("Locked"))) << caption.toStdString();
}

// In the stored layout a line stands for one column and its parts are separated by tabs; the field
// name comes first and is repeated as the caption. The labels become parts of the test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ResultCaptionTest,
    ::testing::Values(ResultCaptionCase{"without_a_stored_layout", ""},
                      ResultCaptionCase{"with_a_layout_stored_by_raw_names",
                                        "TableName\t120\tTable\tTrue\nValidatedFields\t80\tValidatedFields\tTrue\n"
                                        "FieldDefaults\t80\tFieldDefaults\tTrue\n"
                                        "RecordLockedBy\t80\tRecordLockedBy\tTrue"}),
    [](const auto &info) { return std::string(info.param.label); });

// The form's own table gets its Display Name made mandatory: the field
// starts required with one rule, a new data table without a display name
// is refused with the rule's message, and its Cancel leaves no row behind.
TEST_F(DataTableMaintenanceTest, AFieldMadeMandatoryStopsASaveWithoutIt) {
  // The row that describes sa_DataTable itself is not among the seeded ones, so its id is looked
  // up. A missing row turns into 0, which the next line catches.
  const int own = Scalar(QStringLiteral("SELECT \"DataTableID\" FROM \"sa_DataTable\" WHERE \"TableName\" = 'sa_DataTable'")).toInt();
  ASSERT_GT(own, 0);
  TDataTableMaintenanceFrm *form = OpenOn(own);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Edit can be refused, for example by another user's lock, so the state is checked before
  // anything is changed.
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_EQ(form->DataTableDetailsSP->FieldByName(u"RecordLockedBy").AsString(), QStringLiteral("alice"));

  // The new field is filled in steps: the action starts an insert, setting FieldName derives the
  // display name from it, and the required flags and a first rule are there without further input.
  // "DisplayName" becomes "Display Name" by the spacing tested above.
  form->NewFieldValidationAction->trigger();
  ASSERT_EQ(form->DataTableMandatoryFieldSP->State(), TDataSetState::dsInsert) << Said();
  form->DataTableMandatoryFieldSP->FieldByName(u"FieldName").SetValue(QStringLiteral("DisplayName"));
  EXPECT_EQ(form->DataTableMandatoryFieldSP->FieldByName(u"DisplayName").AsString(), QStringLiteral("Display Name"));
  EXPECT_TRUE(form->DataTableMandatoryFieldSP->FieldByName(u"RequiredToSave").AsBoolean());
  EXPECT_TRUE(form->DataTableMandatoryFieldSP->FieldByName(u"RequiredToValidate").AsBoolean());
  ASSERT_EQ(form->DataTableMandatoryFieldRuleSP->RecordCount(), 1) << Said();
  for (const char *field : {"RuleTypeID", "ApplyStateID"})
    EXPECT_EQ(form->DataTableMandatoryFieldRuleSP->FieldByName(QString::fromLatin1(field)).AsInteger(), 1) << field;
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Both queries below use this condition on the row just saved.
  const QString ofKey = QStringLiteral("\"DataTableID\" = %1").arg(own);
  // The save must also release the edit lock. A null cannot be told from other empty results once
  // it is text, so coalesce turns it into a word that can be compared.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(\"RecordLockedBy\", '<none>') FROM \"sa_DataTable\" WHERE ") + ofKey),
            QStringLiteral("<none>"));
  EXPECT_EQ(Count("sa_DataTable_MandatoryField_Rule", ofKey + QStringLiteral(" AND \"RuleTypeID\" = 1")),
            QStringLiteral("1"));

  // The form now meets its own new rule, because a new data table is itself a row of sa_DataTable.
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // Kept before the cancel, so that the last check can look for exactly the row that was refused.
  const qint64 refused = form->PrimaryID;
  // LU_Region can be used here because the seeding took it out of the list. Entering it fills the
  // display name with "LU Region", which therefore has to be emptied by hand before the rule has
  // something to refuse.
  Type(*form, "TableNameEdit", QStringLiteral("LU_Region"));
  EXPECT_EQ(form->DataTableDetailsSP->FieldByName(u"DisplayName").AsString(), QStringLiteral("LU Region"));
  Type(*form, "DisplayNameEdit", QString());
  Save(*form);
  // A refused save leaves the form in insert, with the entries still open for correction.
  EXPECT_EQ(form->FormState, fsInsert);
  QStringList listed;
  for (const TNodeData2 &node : form->Validation->ValidationMessages())
    listed << node.Message;
  // The whole list is compared, so a second message would fail the test too. The name in the
  // message is the field's display name, not the column name.
  EXPECT_EQ(listed, QStringList{QStringLiteral("Field \"Display Name\" must be completed")});
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Count("sa_DataTable", QStringLiteral("\"DataTableID\" = %1").arg(refused)), QStringLiteral("0"));
}

TEST_F(DataTableMaintenanceTest, ARulesMessageIsWrittenInItsMemo) {
  TDataTableMaintenanceFrm *form = OpenOn(9101);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Field 9201 has the single rule 9301, so the message button can only mean that one.
  ASSERT_TRUE(form->DataTableMandatoryFieldSP->Locate(QStringLiteral("FieldID"), 9201));
  bool shown = false;
  {
    // click() does not return until the dialog is closed, so the handler has to be in place
    // beforehand, and the dialog must be accepted inside it. The driver lives in this block only,
    // which keeps it from answering a later dialog.
    const auto driver = OnNextModal<TMemoDlg>([&](TMemoDlg &dialog) {
      shown = true;
      EXPECT_EQ(dialog.size(), QSize(561, 396));
      EXPECT_FALSE(dialog.Memo->isReadOnly());
      dialog.Memo->setPlainText(QStringLiteral("A room type needs a name."));
      dialog.accept();
    });
    form->RuleMessageBtn->click();
  }
  // Without this check a button that opened no dialog would skip all the expectations inside the
  // handler unnoticed.
  EXPECT_TRUE(shown);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Message\" FROM \"sa_DataTable_MandatoryField_Rule\" WHERE \"RuleID\" = 9301")),
            QStringLiteral("A room type needs a name."));
}

TEST_F(DataTableMaintenanceTest, RemovingAFieldRemovesItsRulesAfterOneQuestion) {
  TDataTableMaintenanceFrm *form = OpenOn(9101);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  ASSERT_TRUE(form->DataTableMandatoryFieldSP->Locate(QStringLiteral("FieldID"), 9202));
  // The answer is arranged before the action runs, because the question is asked and answered
  // within trigger().
  messages.Expect(QStringLiteral("Are you sure you would like to remove the current validation?"), mrYes);
  form->RemoveFieldValidationAction->trigger();
  // Field 9202 takes three rules with it, yet there must be one question, not one for each rule.
  EXPECT_EQ(messages.Texts().size(), 1) << Said();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The other field, 9201, has to survive, so one row is left of the two.
  EXPECT_EQ(Count("sa_DataTable_MandatoryField", QStringLiteral("\"DataTableID\" = 9101")), QStringLiteral("1"));
  EXPECT_EQ(Count("sa_DataTable_MandatoryField_Rule", QStringLiteral("\"FieldID\" = 9202")), QStringLiteral("0"));
}

// While editing the page picked is the default's type; the lookup page
// empties the chosen value and offers the rows of the lookup table chosen.
TEST_F(DataTableMaintenanceTest, ThePagePickedIsTheDefaultsType) {
  TDataTableMaintenanceFrm *form = OpenOn(9101);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  form->NewFieldDefaultAction->trigger();
  ASSERT_EQ(form->DataTableDefaultFieldSP->State(), TDataSetState::dsInsert) << Said();
  // A new default starts with type 0 and the page of the same index.
  EXPECT_EQ(form->DataTableDefaultFieldSP->FieldByName(u"FieldTypeID").AsInteger(), 0);
  EXPECT_EQ(form->FieldTypePageCtrl->currentIndex(), 0);
  form->DataTableDefaultFieldSP->FieldByName(u"FieldName").SetValue(QStringLiteral("InActive"));
  EXPECT_EQ(form->DataTableDefaultFieldSP->FieldByName(u"Description").AsString(), QStringLiteral("In Active"));
  // The value is there only to be lost: picking page 6 must set it to null, so that a number typed
  // earlier is not taken for a chosen lookup row.
  form->DataTableDefaultFieldSP->FieldByName(u"IntegerValue").SetValue(5);
  form->FieldTypePageCtrl->setCurrentIndex(6);
  EXPECT_EQ(form->DataTableDefaultFieldSP->FieldByName(u"FieldTypeID").AsInteger(), 6);
  EXPECT_TRUE(form->DataTableDefaultFieldSP->FieldByName(u"IntegerValue").IsNull());
  form->DataTableDefaultFieldSP->FieldByName(u"LookupTableName").SetValue(QStringLiteral("LU_Region"));
  // Compared with the table's own count, since the rows of LU_Region are not set up here.
  EXPECT_EQ(form->LookupValueSP->RecordCount(),
            Scalar(QStringLiteral("SELECT count(*) FROM \"LU_Region\"")).toInt());
  // Changing the type again empties neither the lookup table name nor the record: the stored row
  // below still holds LU_Region next to type 2.
  form->FieldTypePageCtrl->setCurrentIndex(2);
  form->DataTableDefaultFieldSP->FieldByName(u"BitValue").SetValue(true);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Joining with || gives null as soon as one part is null, so this one comparison also shows that
  // all three columns were stored.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"FieldTypeID\" || '/' || \"BitValue\" || '/' || \"LookupTableName\" "
                                  "FROM \"sa_DataTable_NewRecordFieldDefault\" WHERE \"DataTableID\" = 9101 "
                                  "AND \"FieldName\" = 'InActive'")),
            QStringLiteral("2/true/LU_Region"));
  // Moving between defaults shows each one's page.
  ASSERT_TRUE(form->DataTableDefaultFieldSP->Locate(QStringLiteral("NewRecordFieldDefaultID"), 9401));
  // The move from the new default, type 2, to 9401, type 1, has to bring page 1 to the front
  // again.
  EXPECT_EQ(form->FieldTypePageCtrl->currentIndex(), 1);
}

TEST_F(DataTableMaintenanceTest, AnotherAdministratorIsToldWhoEditsTheDataTable) {
  TDataTableMaintenanceFrm *first = OpenOn(9101);
  ASSERT_NE(first, nullptr);
  TMainDM *other = LoginAs(QStringLiteral("zoe"), 1);
  TDataTableMaintenanceFrm *second = nullptr;
  // The second form is created inside As so that it belongs to zoe's session. It is already in
  // browse when alice starts to edit, so the lock has to be noticed at the moment of Edit and not
  // at loading.
  As(other, [&] {
    second = Keep(new TDataTableMaintenanceFrm);
    second->SetPrimaryID(9101);
    second->SetFormState(fsBrowse);
  });
  Edit(*first);
  ASSERT_EQ(first->FormState, fsEdit) << Said();
  // Drops earlier messages, so that Last() below can only come from zoe's attempt.
  messages.Clear();
  As(other, [&] { Edit(*second); });
  EXPECT_EQ(second->FormState, fsBrowse);
  EXPECT_EQ(messages.Last(), QStringLiteral("Can not edit record, record is being edited by alice."));
}

// --- the defaults a record form applies --------------------------------------------------

struct DefaultCase {
  const char *label;
  int type;
  // Column values as text; a null pointer is stored as SQL null.
  const char *integerValue, *stringValue, *bitValue, *dateValue;
  const char *applied; // null: no default
};

class DefaultTypesTest : public DataTableMaintenanceTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultTypesTest, ReachesTheFieldAsText) {
  const DefaultCase &c = GetParam();
  // Maps a missing value to a null parameter, so that one insert statement serves all the cases.
  const auto value = [](const char *v) { return v ? Text(QString::fromUtf8(v)) : SqlParam::Null(); };
  // The seeded default is for the same field and would otherwise appear in the result beside the
  // one under test.
  Sql(QStringLiteral("DELETE FROM \"sa_DataTable_NewRecordFieldDefault\" WHERE \"DataTableID\" = 9101; "));
  Sql(QStringLiteral("INSERT INTO \"sa_DataTable_NewRecordFieldDefault\" (\"NewRecordFieldDefaultID\", "
                     "\"DataTableID\", \"FieldName\", \"FieldTypeID\", \"IntegerValue\", \"StringValue\", "
                     "\"BitValue\", \"DateValue\") VALUES (9501, 9101, 'RoomTypeDesc', $1, $2, $3, $4, $5)"),
      {Int(c.type), value(c.integerValue), value(c.stringValue), value(c.bitValue), value(c.dateValue)});
  const QString applied =
      Scalar(QStringLiteral("SELECT coalesce(string_agg(\"Value\", ','), '<none>') "
                            "FROM \"sa_DefaultFields_ByTableName\"('LU_RoomType')"));
  EXPECT_EQ(applied, c.applied ? QString::fromUtf8(c.applied) : QStringLiteral("<none>"));
}


// The first two cases also fill a column that belongs to another type ("x" beside 42, 1 beside
// "Office") to show that only the type's own column counts. For a date, midnight is left out:
// "2024-01-31" stays as it is, while 08:30 gives "2024-01-31T08:30:00". Type 7 yields no default
// even though its StringValue is filled.
INSTANTIATE_TEST_SUITE_P(
    Types, DefaultTypesTest,
    ::testing::Values(DefaultCase{"Integer", 0, "42", "x", nullptr, nullptr, "42"},
                      DefaultCase{"String", 1, "1", "Office", nullptr, nullptr, "Office"},
                      DefaultCase{"BooleanTrue", 2, nullptr, nullptr, "true", nullptr, "True"},
                      DefaultCase{"BooleanFalse", 2, nullptr, nullptr, "false", nullptr, "False"},
                      DefaultCase{"BooleanUnset", 2, nullptr, nullptr, nullptr, nullptr, nullptr},
                      DefaultCase{"SelectedDate", 3, nullptr, nullptr, "false", "2024-01-31", "2024-01-31"},
                      DefaultCase{"SelectedTime", 3, nullptr, nullptr, "false", "2024-01-31 08:30", "2024-01-31T08:30:00"},
                      DefaultCase{"NoDate", 3, nullptr, nullptr, "false", nullptr, nullptr},
                      DefaultCase{"Currency", 4, nullptr, "12.50", nullptr, nullptr, "12.50"},
                      DefaultCase{"Float", 5, nullptr, "0.25", nullptr, nullptr, "0.25"},
                      DefaultCase{"Lookup", 6, "3", nullptr, nullptr, nullptr, "3"},
                      DefaultCase{"ParentKept", 7, nullptr, "SiteID", nullptr, nullptr, nullptr}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(DataTableMaintenanceTest, TheCurrentDateIsTheDayTheRecordIsMade) {
  // With type 3, BitValue decides where the date comes from: false takes the stored DateValue, as
  // in the cases above, and true takes the current day. No DateValue is set here.
  Sql(QStringLiteral("UPDATE \"sa_DataTable_NewRecordFieldDefault\" SET \"FieldTypeID\" = 3, \"BitValue\" = true "
                     "WHERE \"NewRecordFieldDefaultID\" = 9401"));
  // The expected day is asked from the server too, so a test machine in another time zone makes no
  // difference.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Value\" FROM \"sa_DefaultFields_ByTableName\"('LU_RoomType')")),
            Scalar(QStringLiteral("SELECT to_char(current_date, 'YYYY-MM-DD')")));
}

// A default made on the form fills a new record of its table.
TEST_F(DataTableMaintenanceTest, ADefaultFillsANewRecord) {
  // A table in memory stands in for a record form's data set. Its fields are added before it is
  // opened, and a record is appended before the defaults are applied, because they are written
  // into the current record.
  TMemTable room;
  room.AddField(QStringLiteral("RoomTypeID"), TFieldType::ftInteger);
  room.AddField(QStringLiteral("RoomTypeDesc"), TFieldType::ftString, 100);
  room.Open();
  room.Append();
  MainDM->ApplyDefaultFields(room, QStringLiteral("LU_RoomType"));
  // The default finds its field by name: 9401 names RoomTypeDesc and holds "Office".
  EXPECT_EQ(room.FieldByName(u"RoomTypeDesc").AsString(), QStringLiteral("Office"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// --- names and rights ----------------------------------------------------------------

// A lookup value list names the definition's table and columns quoted, so
// that odd names still make a valid query; an unknown table gives none.
TEST_F(DataTableMaintenanceTest, LookupValuesComeFromTheDefinitionsTableOnly) {
  // The names contain a bracket and a double quote, which is written twice inside a quoted SQL
  // name. The rows go in as 2, 1 so that the sorted answer below is not simply the order of
  // insertion. The role to be granted access is taken from the grants on LU_Region, so its name
  // need not be known here.
  Sql(QStringLiteral(R"SQL(
    CREATE TABLE "Odd]Lookup" ("Key]ID" integer PRIMARY KEY, "Desc""Name" varchar(20));
    INSERT INTO "Odd]Lookup" VALUES (2, 'Beta'), (1, 'Alpha');
    DO $grant$ BEGIN
      EXECUTE format('GRANT SELECT ON "Odd]Lookup" TO %I',
                     (SELECT g.grantee FROM information_schema.role_table_grants g
                      WHERE g.table_name = 'LU_Region' AND g.privilege_type = 'SELECT' AND g.grantee <> g.grantor LIMIT 1));
    END $grant$;
    INSERT INTO "sa_Lookup" ("LookupID", "DisplayName") VALUES (9601, 'Odd');
    INSERT INTO "sa_LookupLevel" ("LookupLevelID", "LookupID", "ActualTableName", "PrimaryIDFieldName",
                                  "DescriptionFieldName", "ListActive_ProcedureName")
    VALUES (9601, 9601, 'Odd]Lookup', 'Key]ID', 'Desc"Name', 'LU_Region_All');
  )SQL"));
  auto client = AdministratorClient();
  TADOConnection &admin = *client;
  EXPECT_EQ(Row(admin, QStringLiteral("SELECT string_agg(\"LookupID\" || '=' || \"LookupDescription\", ',') AS v "
                                      "FROM \"sa_DataTable_LookupValues_ByLookupTableName\"('Odd]Lookup')"))
                .value(QStringLiteral("v")),
            QStringLiteral("1=Alpha,2=Beta"));
  // A name has to match a lookup definition exactly, including its case: "odd]lookup" does not
  // find "Odd]Lookup". The names travel as a parameter, so their quotes reach the function
  // unchanged, and the answer is an empty list rather than an error.
  for (const char *unknown : {"NoSuchLookup", "odd]lookup", "LU_Region\"; DROP TABLE \"Job", ""})
    EXPECT_EQ(Row(admin, QStringLiteral("SELECT count(*) AS n FROM \"sa_DataTable_LookupValues_ByLookupTableName\"($1)"),
                  {Text(QString::fromUtf8(unknown))})
                  .value(QStringLiteral("n")),
              QStringLiteral("0"))
        << unknown;
}

struct HostileCase {
  const char *label;
  const char *sql;
};

class HostileNameTest : public DataTableMaintenanceTest, public ::testing::WithParamInterface<HostileCase> {};

// Names an administrator stores are names of the catalogue, whatever the
// client sends.
TEST_P(HostileNameTest, IsRefusedByTheServer) {
  // An administrator is used on purpose: a user without the right would be refused with 42501
  // before the name mattered.
  auto admin = AdministratorClient();
  // 22023 is PostgreSQL's state for an invalid parameter value. Checking the state, not just the
  // failure, keeps a syntax or key error from passing as the wanted refusal.
  EXPECT_EQ(FailureState(*admin, QString::fromUtf8(GetParam().sql)), QStringLiteral("22023"));
}

// A name is not accepted merely because it exists: pg_authid is a real PostgreSQL catalogue and is
// refused as well. The rows refer to the seeded data table 9101 and field 9201, so the bad name or
// rule type is the only thing wrong with them. Raw strings keep the quotes readable.
INSTANTIATE_TEST_SUITE_P(
    Names, HostileNameTest,
    ::testing::Values(
        HostileCase{"UnknownTable", R"(INSERT INTO "sa_DataTable" ("DataTableID", "TableName") VALUES (9701, 'NoSuchTable'))"},
        HostileCase{"InjectedTable",
                    R"(INSERT INTO "sa_DataTable" ("DataTableID", "TableName") VALUES (9701, 'Job"; DROP TABLE "Job'))"},
        HostileCase{"FunctionsOnlyTable",
                    R"(INSERT INTO "sa_DataTable" ("DataTableID", "TableName") VALUES (9701, 'sa_History'))"},
        HostileCase{"CatalogueTable",
                    R"(INSERT INTO "sa_DataTable" ("DataTableID", "TableName") VALUES (9701, 'pg_authid'))"},
        HostileCase{"UnknownField", R"(INSERT INTO "sa_DataTable_MandatoryField" ("FieldID", "DataTableID", "FieldName")
                                       VALUES (9702, 9101, 'RoomTypeDesc" IS NULL OR true --'))"},
        HostileCase{"UnknownDefaultField",
                    R"(INSERT INTO "sa_DataTable_NewRecordFieldDefault" ("NewRecordFieldDefaultID", "DataTableID", "FieldName")
                       VALUES (9703, 9101, 'NoSuchColumn'))"},
        HostileCase{"UnknownLookupTable",
                    R"(INSERT INTO "sa_DataTable_NewRecordFieldDefault" ("NewRecordFieldDefaultID", "DataTableID", "LookupTableName")
                       VALUES (9703, 9101, 'sa_User'))"},
        HostileCase{"UnknownRuleProcedure",
                    R"(INSERT INTO "sa_DataTable_MandatoryField_Rule" ("RuleID", "FieldID", "DataTableID", "RuleTypeID", "RuleValue")
                       VALUES (9704, 9201, 9101, 21, 'X"(); DROP TABLE "Job'))"},
        HostileCase{"UnknownRuleType",
                    R"(INSERT INTO "sa_DataTable_MandatoryField_Rule" ("RuleID", "FieldID", "DataTableID", "RuleTypeID")
                       VALUES (9704, 9201, 9101, 22))"}),
    [](const auto &info) { return std::string(info.param.label); });

// Only administrators read and change the data tables here; nothing is
// open before login.
TEST_F(DataTableMaintenanceTest, OnlyAdministratorsReachTheDataTables) {
  const QStringList reads = {
      QStringLiteral("SELECT * FROM \"sa_DataTable_Details_ByDataTableID\"(9101)"),
      QStringLiteral("SELECT * FROM \"sa_DataTable_MandatoryField_Detail_ByDataTableID\"(9101)"),
      QStringLiteral("SELECT * FROM \"sa_DataTable_MandatoryField_Rule_Details_ByFieldID\"(9201)"),
      QStringLiteral("SELECT * FROM \"sa_DataTable_NewRecordFieldDefaults_ForDataTableID\"(9101)"),
      QStringLiteral("SELECT * FROM \"sa_DataTable_Fields_ByTableName\"('LU_RoomType')"),
      QStringLiteral("SELECT * FROM \"sa_DataTable_LookupValues_ByLookupTableName\"('LU_Region')")};
  // Covers both ways of writing, a direct insert and the delete function, which takes the key
  // columns and their values as array literals.
  const QStringList writes = {
      QStringLiteral("INSERT INTO \"sa_DataTable_NewRecordFieldDefault\" (\"NewRecordFieldDefaultID\", "
                     "\"DataTableID\", \"FieldName\") VALUES (9801, 9101, 'InActive')"),
      QStringLiteral("SELECT \"sa_Row_Delete\"('sa_DataTable_NewRecordFieldDefault', '{NewRecordFieldDefaultID}', "
                     "'{9401}')"),
      QStringLiteral("SELECT \"sa_Row_Delete\"('sa_DataTable', '{DataTableID}', '{9101}')")};
  // Two kinds of caller without the right: one logged in as an ordinary user, one connected but
  // not logged in.
  auto clerk = OrdinaryClient(QStringLiteral("tables_clerk"), QStringLiteral("Clerk#2026"));
  auto stranger = ClientNotLoggedIn();
  for (const QString &sql : reads + writes) {
    // 42501 is PostgreSQL's state for insufficient privilege.
    EXPECT_EQ(FailureState(*clerk, sql), QStringLiteral("42501")) << sql.toStdString();
    EXPECT_EQ(FailureState(*stranger, sql), QStringLiteral("42501")) << sql.toStdString();
  }
  // The seeded default is still the only one: a passed insert would make it two, a passed delete
  // none.
  EXPECT_EQ(Count("sa_DataTable_NewRecordFieldDefault", QStringLiteral("\"DataTableID\" = 9101")), QStringLiteral("1"));
  // An administrator reads them.
  auto admin = AdministratorClient();
  // An empty state means that the statement succeeded. Only the reads are tried, which also proves
  // that the refusals above were about rights and not about faulty SQL.
  for (const QString &sql : reads)
    EXPECT_EQ(FailureState(*admin, sql), QString()) << sql.toStdString();
}

} // namespace data_tables
