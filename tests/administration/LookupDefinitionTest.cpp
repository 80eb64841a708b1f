// The lookup-definition page of the system administration dialog on a real
// server: the field and parameter checks, a field added through the page's
// widgets and saved with its level, a cancelled new level, a field that
// feeds another level's list kept, the page held while it edits, and the
// server refusing names that are not lookup tables and users who are not
// administrators.

#include "LoginFixture.h"

#include "DlgSysAdmin.h"
#include "LookupDefinitionPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <vector>

namespace {

QString LD(const char *text) { return QString::fromUtf8(text); }

// --- the field check -----------------------------------------------------------------------

struct FieldCheckCase {
  // Becomes the test's name, so it must be unique and free of spaces.
  const char *label;
  TLookupFieldRow field;
  // The exact lines expected, in order; an empty list means that the field passes.
  QStringList errors;
};

// Type, control and action are QVariants so that a case can leave them unchosen, while a missing
// link is plain 0. The other members of the row keep their defaults.
TLookupFieldRow Field(const char *name, QVariant type, QVariant control, QVariant action, int link) {
  TLookupFieldRow f;
  f.FieldName = LD(name);
  f.FieldTypeID = type;
  f.ControlTypeID = control;
  f.AutoActionID = action;
  f.LinkID = link;
  return f;
}

class LookupFieldCheckTest : public ::testing::TestWithParam<FieldCheckCase> {};

// Compares whole lists, so an extra line or a changed order fails just as a missing line does.
TEST_P(LookupFieldCheckTest, ListsWhatIsMissingInOrder) {
  EXPECT_EQ(LookupFieldErrors(GetParam().field), GetParam().errors);
}

// Control types 4 and 5 need a link; type 2 needs one only when the auto action is 2. So control 2
// with action 0 and link 0 passes, the same with action 2 is refused, and control 5 passes once
// the link is 2. With nothing chosen there is no line about the link, since neither a control nor
// an action asks for one.
INSTANTIATE_TEST_SUITE_P(
    Fields, LookupFieldCheckTest,
    ::testing::Values(
        FieldCheckCase{"DropDownWithoutLink", Field("RegionID", 3, 5, 0, 0), {LD("- Link can not be blank.")}},
        FieldCheckCase{"PlainCellWithoutLink", Field("RegionID", 3, 2, 0, 0), {}},
        FieldCheckCase{"ExpandWithoutLink", Field("RegionID", 3, 4, 0, 0), {LD("- Link can not be blank.")}},
        FieldCheckCase{"CopiedWithoutLink", Field("RegionID", 3, 2, 2, 0), {LD("- Link can not be blank.")}},
        FieldCheckCase{"DropDownWithLink", Field("RegionID", 3, 5, 0, 2), {}},
        FieldCheckCase{"NothingChosen",
                       Field("", QVariant(), QVariant(), QVariant(), 0),
                       {LD("- Field Name can not be blank."), LD("- Field Type can not be blank."),
                        LD("- Control Type can not be blank."), LD("- Auto Action can not be blank.")}}),
    [](const auto &info) { return std::string(info.param.label); });

// Both missing entries are reported by one call; the check does not stop at the first. A row with
// a name and a field number gives no lines.
TEST(LookupParamCheckTest, NeedsANameAndALinkField) {
  EXPECT_EQ(LookupParamErrors({}),
            (QStringList{LD("- Parameter can not be blank."), LD("- Link Field can not be blank.")}));
  EXPECT_EQ(LookupParamErrors({1, LD("RegionID"), 7, QString()}), QStringList());
}

// --- the page on the server ------------------------------------------------------------------

class LookupDefinitionTest : public LoginFixture {
protected:
  // Writes the saved fields of a level as one text, in field order, each as
  // name:order:caption:control:link, for example "CompanyStatusDesc:1:Status:5:2". A level without
  // fields gives "-", because string_agg over no rows is null. The inner coalesce matters too: a
  // null caption would make the whole concatenation null, and string_agg would leave that field
  // out unnoticed. It reads the server, so it shows what was saved and not what the page holds.
  QString FieldsOf(int level) const {
    return Scalar(LD("SELECT coalesce(string_agg(\"FieldName\" || ':' || \"FieldOrderID\" || ':' || "
                    "coalesce(\"DisplayName\", '-') || ':' || \"ControlTypeID\" || ':' || \"LinkID\", ',' "
                    "ORDER BY \"FieldOrderID\"), '-') FROM \"sa_LookupField\" WHERE \"LookupLevelID\" = $1"),
                  {Int(level)});
  }
  // Takes the common base class so that push buttons and tool buttons both fit. A disabled button
  // would swallow the click, so that is reported here.
  static void Press(QAbstractButton *button) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    button->click();
  }
  // findText gives -1 for a text that is not offered, and setting that index would clear the combo
  // without a word; the ASSERT stops before that.
  static void Choose(QComboBox *combo, const QString &text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << combo->objectName().toStdString() << " " << text.toStdString();
    combo->setCurrentIndex(index);
  }
  // The dialog on its lookup page, at the lookup named.
  static TLookupDefinitionPage *LookupPage(TSysAdminDlg &dlg, const char *lookup) {
    // The tab is looked up by its widget, so the tests do not depend on the order of the tabs.
    dlg.PageControl->setCurrentIndex(dlg.PageControl->indexOf(dlg.LookupTab));
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.LookupTab);
    EXPECT_TRUE(dlg.LookupTab->SelectLookup(LD(lookup)));
    return dlg.LookupTab;
  }
};

// A new field typed and chosen through the page: the first field of its
// level gets order 1 and link 0, its caption follows the chosen column, a
// drop-down without a link is refused at Save with the check's lines, and
// with one it is saved with its level.
TEST_F(LookupDefinitionTest, AFieldIsCheckedAndSavedWithItsLevel) {
  TSysAdminDlg dlg;
  TLookupDefinitionPage *page = LookupPage(dlg, "Company Status");
  ASSERT_EQ(page->Levels().size(), 1u);
  Press(page->EditLookupBtn);
  // The list of lookups is held during the edit, so the level being edited cannot be left by
  // choosing another lookup.
  EXPECT_FALSE(dlg.LookupTab->LookupListGrid->isEnabled());
  Press(page->LookupInsertFieldBtn);
  ASSERT_EQ(page->Fields().size(), 1u);
  EXPECT_EQ(page->Fields()[0].FieldOrderID, 1);
  EXPECT_EQ(page->Fields()[0].LinkID, 0);
  EXPECT_TRUE(page->LookupCancelFieldBtn->isEnabled());
  Choose(page->LookupFieldNameLUCmb, LD("CompanyStatusDesc"));
  EXPECT_EQ(page->FieldDisplayNameEdit->text(), LD("CompanyStatusDesc"));
  // Choosing the column has just filled in the caption, so it is selected first for the typing to
  // replace it. Keys are sent instead of setText because setText does not emit textEdited, as a
  // user's typing does.
  page->FieldDisplayNameEdit->selectAll();
  QTest::keyClicks(page->FieldDisplayNameEdit, LD("Status"));
  Choose(page->FieldTypeLUCmb, LD("String"));
  Choose(page->ControlTypeLUCmb, LD("Drop Down List"));
  Choose(page->AutoActionLUCmb, LD("None"));
  // The text is a heading, a blank line and then the lines of the field check, each ended by CR
  // LF.
  messages.Expect(TMsgDlgType::mtError, LD("Can not save. The following error(s) need to be fixed.\r\n\r\n"
                                          "- Link can not be blank.\r\n"));
  Press(page->SaveLookupBtn);
  // A refused save leaves the edit open and writes nothing: the level still has no fields on the
  // server, which FieldsOf shows as "-".
  EXPECT_TRUE(page->Editing());
  EXPECT_EQ(FieldsOf(1), LD("-"));
  Choose(page->LookupLinkLUCmb, LD("LU_Region"));
  Press(page->SaveLookupBtn);
  // The one message is the refusal above, so the second save raised none.
  EXPECT_EQ(messages.Texts().size(), 1) << messages.Texts().join(LD(" | ")).toStdString();
  EXPECT_FALSE(page->Editing());
  // The 5 is the control type stored for "Drop Down List", and the 2 is the link stored for
  // LU_Region.
  EXPECT_EQ(FieldsOf(1), LD("CompanyStatusDesc:1:Status:5:2"));
}

// "Insert Lookup Level" then Cancel leaves no level; a populated level saves
// a field per column of its table.
TEST_F(LookupDefinitionTest, ANewLevelIsPopulatedAndSavedOrCancelledWithoutATrace) {
  // Counts the levels on the server, so that it can be compared with what the page lists after
  // Cancel and after Save.
  const QString levels = LD("SELECT count(*) FROM \"sa_LookupLevel\" WHERE \"LookupID\" = 1");
  TSysAdminDlg dlg;
  TLookupDefinitionPage *page = LookupPage(dlg, "Company Status");
  Press(page->NewLookupBtn);
  ASSERT_EQ(page->Levels().size(), 2u);
  // The lookup has one level, so the new one takes order 2; it is listed on the page before
  // anything is saved.
  EXPECT_EQ(page->Levels()[1].LevelOrderID, 2);
  Press(page->CancelLookupBtn);
  EXPECT_EQ(page->Levels().size(), 1u);
  EXPECT_EQ(Scalar(levels), LD("1"));

  // Removes the seeded level of LU_Region, so that the query at the end, which finds the level by
  // its table name, can only meet the one made here.
  Sql(LD("DELETE FROM \"sa_LookupLevel\" WHERE \"ActualTableName\" = 'LU_Region'"));
  Press(page->NewLookupBtn);
  // This box, and ShowAllListActiveProc further down, is clicked before a choice is made from the
  // list it belongs to; Choose fails if the wanted name is not offered.
  page->LookupShowAllTable->click();
  Choose(page->LookupTableNameLUCmb, LD("LU_Region"));
  Choose(page->LookupPrimaryFieldLUCmb, LD("RegionID"));
  Choose(page->LookupDescriptionFieldNameLUCmb, LD("RegionDesc"));
  page->ShowAllListActiveProc->click();
  Choose(page->ListActiveProcLUCmb, LD("LU_Region_All"));
  // Populate makes one field for each of the table's three columns. RegionID, chosen above as the
  // primary field, is saved with auto action 1 and the other two with 0.
  Press(page->PopulateFieldBtn);
  ASSERT_EQ(page->Fields().size(), 3u);
  Press(page->SaveLookupBtn);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(LD(" | ")).toStdString();
  EXPECT_EQ(Scalar(levels), LD("2"));
  EXPECT_EQ(Scalar(LD("SELECT string_agg(\"FieldName\" || ':' || \"AutoActionID\", ',' ORDER BY \"FieldOrderID\") "
                     "FROM \"sa_LookupField\" f JOIN \"sa_LookupLevel\" v USING (\"LookupLevelID\") "
                     "WHERE v.\"ActualTableName\" = 'LU_Region'")),
            LD("RegionID:1,RegionDesc:0,InActive:0"));
}

// A field that feeds another level's list stays: the page refuses to delete
// it, and the server refuses a save without it.
TEST_F(LookupDefinitionTest, AReferencedFieldCannotBeDeleted) {
  // Field 901 feeds the list of level 2 through the parameter row, and field 902 is used by
  // nothing. The IDs are given so that the parameter can name its field.
  Sql(LD(R"SQL(
INSERT INTO "sa_LookupField" ("LookupFieldID", "LookupLevelID", "FieldOrderID", "FieldName", "DisplayName", "Width",
                              "FieldTypeID", "ControlTypeID", "AutoActionID", "LinkID")
VALUES (901, 1, 1, 'CompanyStatusID', 'ID', 6, 3, 2, 1, 0),
       (902, 1, 2, 'CompanyStatusDesc', 'Status', 30, 4, 2, 0, 0);
INSERT INTO "sa_LookupLevelParam" ("LookupLevelParamID", "LookupLevelID", "ParamName", "LookupFieldID")
VALUES (901, 2, 'CompanyStatusID', 901);
)SQL"));
  TSysAdminDlg dlg;
  TLookupDefinitionPage *page = LookupPage(dlg, "Company Status");
  Press(page->EditLookupBtn);
  // The first field in order is 901. The page refuses it with an error at once and does not ask
  // whether to delete it.
  page->SelectField(0);
  messages.Expect(TMsgDlgType::mtError, LD("Unable to delete, selected field has being referenced."));
  Press(page->LookupRemoveFieldBtn);
  EXPECT_EQ(page->Fields().size(), 2u);
  page->SelectField(1);
  // The answer has to be set before the button is pressed, because the question is asked within
  // the click. Cancel keeps the field and OK removes it.
  messages.Expect(LD("Deleting selected field?"), mrCancel);
  Press(page->LookupRemoveFieldBtn);
  EXPECT_EQ(page->Fields().size(), 2u);
  messages.Expect(LD("Deleting selected field?"), mrOk);
  Press(page->LookupRemoveFieldBtn);
  EXPECT_EQ(page->Fields().size(), 1u);
  Press(page->SaveLookupBtn);
  EXPECT_EQ(FieldsOf(1), LD("CompanyStatusID:1:ID:2:0"));

  // Goes past the page and calls the server's save directly. The empty second argument is the
  // level's field list, so accepting it would delete field 901 although level 2 still uses it. The
  // server therefore has to keep the rule itself.
  try {
    dm->ADOConnection->Exec(LD("SELECT \"SysAdmin_LookupLevel_Save\"($1, '[]', '[]')"),
        {Text(LD(R"({"LookupLevelID":1,"LookupID":1,"LevelOrderID":1,"ActualTableName":"LU_CompanyStatus",)"
                R"("PrimaryIDFieldName":"CompanyStatusID","DescriptionFieldName":"CompanyStatusDesc",)"
                R"("ListActive_ProcedureName":"LU_CompanyStatus_All","ListAll_ProcedureName":"LU_CompanyStatus_All"})"))});
    ADD_FAILURE() << "a referenced field was deleted";
  } catch (const std::exception &e) {
    // Looks for the sentence within the error, since the text that reaches the client may hold
    // more than the message raised.
    EXPECT_NE(QString::fromUtf8(e.what()).indexOf(LD("Unable to delete, selected field has being referenced.")), -1)
        << e.what();
  }
  EXPECT_EQ(FieldsOf(1), LD("CompanyStatusID:1:ID:2:0"));
}

// The page holds the dialog while a level is edited.
TEST_F(LookupDefinitionTest, EditingALevelHoldsTheTabsAndTheDialog) {
  TSysAdminDlg dlg;
  TLookupDefinitionPage *page = LookupPage(dlg, "Region");
  Press(page->EditLookupBtn);
  // The change of tab is asked for by index and refused by the dialog, which must then show the
  // lookup page again.
  messages.Expect(TMsgDlgType::mtError, LD("Please Save or Cancel changes before changing tabs."));
  dlg.PageControl->setCurrentIndex(0);
  EXPECT_EQ(dlg.PageControl->currentWidget(), page);
  messages.Expect(TMsgDlgType::mtError, LD("Please Save or Cancel changes before closing form."));
  // Asks the dialog's close check directly; false means that it stays open, and a message of its
  // own gives the reason.
  EXPECT_FALSE(dlg.FormCloseQuery());
  // Cancel ends the hold: the same change of tab now goes through, with no message expected.
  Press(page->CancelLookupBtn);
  dlg.PageControl->setCurrentIndex(0);
  EXPECT_EQ(dlg.PageControl->currentIndex(), 0);
}

// Names that are not lookup tables, columns or list procedures never reach
// the definitions.
struct RefusedLevelCase {
  const char *label;
  // The level as JSON, the first argument of the save.
  const char *level;
  // The level's fields as a JSON array; "[]" where the level itself is what gets refused.
  const char *fields;
  // A part of the server's message, enough to tell which rule refused the save.
  const char *refusal;
};

// Inherits the login and the helpers from LookupDefinitionTest; the parameter comes through
// WithParamInterface, which adds no second test base.
class LookupDefinitionRefusedTest : public LookupDefinitionTest,
                                    public ::testing::WithParamInterface<RefusedLevelCase> {};

// Compares the level names before and after, and expects no field rows because none are seeded.
// This matters most where the level is valid and only a field is wrong: the refusal then has to
// leave the level and the field list both unchanged.
TEST_P(LookupDefinitionRefusedTest, IsRefusedWhole) {
  const RefusedLevelCase &c = GetParam();
  const QString before = Scalar(LD("SELECT string_agg(\"ActualTableName\" || \"PrimaryIDFieldName\", ',' ORDER BY 1) "
                                  "FROM \"sa_LookupLevel\""));
  try {
    dm->ADOConnection->Exec(LD("SELECT \"SysAdmin_LookupLevel_Save\"($1, $2, '[]')"), {Text(LD(c.level)), Text(LD(c.fields))});
    // Reached only when the save went through without an exception.
    ADD_FAILURE() << "accepted";
  } catch (const std::exception &e) {
    EXPECT_NE(QString::fromUtf8(e.what()).indexOf(LD(c.refusal)), -1) << e.what();
  }
  EXPECT_EQ(Scalar(LD("SELECT string_agg(\"ActualTableName\" || \"PrimaryIDFieldName\", ',' ORDER BY 1) "
                     "FROM \"sa_LookupLevel\"")),
            before);
  EXPECT_EQ(Scalar(LD("SELECT count(*) FROM \"sa_LookupField\"")), LD("0"));
}

// Joins string literals at compile time, so each argument must itself be a literal. Nothing is
// escaped: a quote inside a name has to be written as a backslash and a quote in the JSON. The IDs
// are those of the existing level 1, so an accepted case would overwrite it, and proc serves as
// both list procedures.
#define LEVEL(table, key, desc, proc)                                                                               \
  "{\"LookupLevelID\":1,\"LookupID\":1,\"LevelOrderID\":1,\"ActualTableName\":\"" table                            \
  "\",\"PrimaryIDFieldName\":\"" key "\",\"DescriptionFieldName\":\"" desc                                          \
  "\",\"ListActive_ProcedureName\":\"" proc "\",\"ListAll_ProcedureName\":\"" proc "\"}"

// Each case breaks one rule. A table name with quotes in it is treated as a name like any other
// and gets the same refusal as sa_User. The last two have a valid level and a wrong field:
// Password is not a column of LU_CompanyStatus, and control type 5 with link 0 is refused with the
// very line that the page's own check gives.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupDefinitionRefusedTest,
    ::testing::Values(
        RefusedLevelCase{"NotALookupTable", LEVEL("sa_User", "UserID", "UserName", "LU_CompanyStatus_All"), "[]",
                         "is not a lookup table"},
        RefusedLevelCase{"HostileTableName",
                         LEVEL("LU_CompanyStatus\\\"; DROP TABLE \\\"sa_User", "CompanyStatusID", "CompanyStatusDesc",
                               "LU_CompanyStatus_All"),
                         "[]", "is not a lookup table"},
        RefusedLevelCase{"UnknownKeyColumn",
                         LEVEL("LU_CompanyStatus", "Nope", "CompanyStatusDesc", "LU_CompanyStatus_All"), "[]",
                         "must be columns of"},
        RefusedLevelCase{"ProcedureOutsideTheSchema",
                         LEVEL("LU_CompanyStatus", "CompanyStatusID", "CompanyStatusDesc", "pg_catalog.pg_ls_dir"),
                         "[]", "list procedures of this database"},
        RefusedLevelCase{"FieldNotAColumn",
                         LEVEL("LU_CompanyStatus", "CompanyStatusID", "CompanyStatusDesc", "LU_CompanyStatus_All"),
                         R"([{"LookupFieldID":950,"FieldOrderID":1,"FieldName":"Password","FieldTypeID":4,"ControlTypeID":2,"AutoActionID":0,"LinkID":0}])",
                         "is not a column of"},
        RefusedLevelCase{"DropDownWithoutLink",
                         LEVEL("LU_CompanyStatus", "CompanyStatusID", "CompanyStatusDesc", "LU_CompanyStatus_All"),
                         R"([{"LookupFieldID":950,"FieldOrderID":1,"FieldName":"CompanyStatusID","FieldTypeID":3,"ControlTypeID":5,"AutoActionID":0,"LinkID":0}])",
                         "- Link can not be blank."}),
    [](const auto &info) { return std::string(info.param.label); });

// What the page enables in browse and in an edit of a level: the lookups,
// levels and their commands in browse, the level's details in the edit;
// a level moves and a row's Cancel is open only where there is one.
TEST_F(LookupDefinitionTest, ThePageEnablesByItsState) {
  TSysAdminDlg dlg;
  TLookupDefinitionPage *page = LookupPage(dlg, "Company Status");
  // The table below relies on a single level: with a second one, the move buttons could be open in
  // browse.
  ASSERT_EQ(page->Levels().size(), 1u);
  struct Row {
    QWidget *widget;
    bool browse, edit;
  };
  // The last four rows are closed in both states: a lone level has nowhere to move, and no field
  // or parameter has been inserted that could be cancelled.
  const std::vector<Row> rows{{page->LookupListGrid, true, false},       {page->LevelGrid, true, false},
                              {page->AddLookupBtn, true, false},         {page->NewLookupBtn, true, false},
                              {page->EditLookupBtn, true, false},        {page->SaveLookupBtn, false, true},
                              {page->CancelLookupBtn, false, true},      {page->LevelDetailPnl, false, true},
                              {page->FieldPnl, false, true},             {page->LookupInsertFieldBtn, false, true},
                              {page->LookupInsertParamBtn, false, true}, {page->LevelMoveUpBtn, false, false},
                              {page->LevelMoveDownBtn, false, false},    {page->LookupCancelFieldBtn, false, false},
                              {page->LookupCancelParamBtn, false, false}};
  const auto check = [&rows](bool editing) {
    for (const Row &r : rows)
      EXPECT_EQ(r.widget->isEnabled(), editing ? r.edit : r.browse)
          << r.widget->objectName().toStdString() << (editing ? " in an edit" : " in browse");
  };
  check(false);
  Press(page->EditLookupBtn);
  check(true);
  Press(page->LookupInsertFieldBtn);
  // The inserted field is what opens its Cancel. Being the only one, it can move neither up nor
  // down, although the edit is open.
  EXPECT_TRUE(page->LookupCancelFieldBtn->isEnabled());
  EXPECT_FALSE(page->FieldMoveUpBtn->isEnabled()) << "the only field";
  EXPECT_FALSE(page->FieldMoveDownBtn->isEnabled()) << "the only field";
  // Cancelling the field takes back only that row; the level's edit goes on until its own Cancel
  // below.
  Press(page->LookupCancelFieldBtn);
  EXPECT_FALSE(page->LookupCancelFieldBtn->isEnabled());
  Press(page->CancelLookupBtn);
  check(false);
  // A second level moves up, in browse only.
  Press(page->NewLookupBtn);
  // The new level comes second, so its place alone would allow a move up; it is the edit that
  // closes the button.
  EXPECT_FALSE(page->LevelMoveUpBtn->isEnabled()) << "in an edit";
  Press(page->CancelLookupBtn);
}

TEST_F(LookupDefinitionTest, OnlyAnAdministratorReadsOrChangesLookupDefinitions) {
  // The clerk is logged in without being an administrator, and the stranger has a connection but
  // no login.
  auto clerk = OrdinaryClient(LD("lookup_def_clerk"), LD("Clerk#2026"));
  auto stranger = ClientNotLoggedIn();
  // Covers the reads, the two functions that write, and a direct update of the table that goes
  // round those functions.
  const QString statements[] = {
      LD("SELECT * FROM \"SysAdmin_ListLookup\"()"),
      LD("SELECT * FROM \"SysAdmin_GetLookupLevel_ByLookupID\"(1)"),
      LD("SELECT * FROM \"SysAdmin_GetFieldDetail_ByLookupLevelID\"(1)"),
      LD("SELECT * FROM \"SysAdmin_ListLookupTableName\"(true)"),
      LD("SELECT * FROM \"SysAdmin_GetFieldName_ByTableName\"('LU_Region')"),
      LD("SELECT * FROM \"SysAdmin_PopulateFeild_ByTableName\"('LU_Region')"),
      LD("SELECT \"SysAdmin_LookupLevel_Save\"('{}', '[]', '[]')"),
      LD("SELECT \"SysAdmin_LookupLevel_Swap\"(1, 2)"),
      LD("UPDATE \"sa_LookupLevel\" SET \"LevelOrderID\" = 9"),
  };
  for (const QString &sql : statements) {
    // 42501 is PostgreSQL's code for insufficient privilege. The save with an empty level has to
    // give it too, so the right is checked before the content. For the stranger, failing with some
    // code is enough; an empty state would mean that the statement succeeded.
    EXPECT_EQ(FailureState(*clerk, sql), LD("42501")) << sql.toStdString();
    EXPECT_FALSE(FailureState(*stranger, sql).isEmpty()) << sql.toStdString();
  }
  // Confirms on the server that neither client's update left its mark.
  EXPECT_EQ(Scalar(LD("SELECT count(*) FROM \"sa_LookupLevel\" WHERE \"LevelOrderID\" = 9")), LD("0"));
}

} // namespace
