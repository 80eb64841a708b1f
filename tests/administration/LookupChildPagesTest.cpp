// The lookup window's pages that keep a table with a child list: tool-bar
// actions with at most three searches and their condition captions, and
// site and building attributes with their possible values, in the window's
// one transaction.

#include "LoginFixture.h"

#include "ADODataSet.h"
#include "DlgDynamicLookupMaintenance.h"
#include "DataSetModel.h"
#include "LookupChildPages.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <vector>

namespace {

// One row of the caption table. The condition is a QVariant so that a case can also hold no
// condition at all, which an int could not tell from condition 0.
struct ConditionCase {
  const char *label;
  const char *fieldType;
  QVariant condition;
  const char *caption;
};

// Derives straight from TestWithParam and not from LoginFixture, because the caption depends only
// on the two arguments and needs no login or seeded rows.
class SearchConditionCaptionTest : public ::testing::TestWithParam<ConditionCase> {};

// The same condition number reads differently by field type: 3 is "Exact Match" for a string and
// "Between" for a datetime, and 0 is "Equals" for a number but "Is" for a lookup.
TEST_P(SearchConditionCaptionTest, FollowsTheFieldsType) {
  EXPECT_EQ(SearchConditionCaption(QString::fromLatin1(GetParam().fieldType), GetParam().condition),
            QString::fromLatin1(GetParam().caption));
}

// A type without captions of its own falls back to "Is" whatever the number, as memo does with 2,
// while an empty type or a null condition gives an empty caption. The label becomes part of the
// test's name, so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Captions, SearchConditionCaptionTest,
    ::testing::Values(ConditionCase{"BitIsNot", "bit", 1, "Is Not"}, ConditionCase{"DateLessThan", "date", 2, "Less Than"},
                      ConditionCase{"StringExact", "string", 3, "Exact Match"},
                      ConditionCase{"NumberEquals", "number", 0, "Equals"},
                      ConditionCase{"DatetimeBetween", "datetime", 3, "Between"},
                      ConditionCase{"LookupIs", "lookup", 0, "Is"}, ConditionCase{"OtherTypeIs", "memo", 2, "Is"},
                      ConditionCase{"NoType", "", 1, ""}, ConditionCase{"NoCondition", "bit", QVariant(), ""}),
    [](const auto &info) { return std::string(info.param.label); });

class LookupChildPagesTest : public LoginFixture {
protected:
  // The tests count on these numbers: action 1 already has three searches, the most allowed, and
  // action 2 has one. The searches carry only a ProcName and a ConditionID; the type that decides
  // the caption stands in sa_SearchField under the same ProcName.
  void SetUp() override {
    LoginFixture::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "sa_SearchForm" ("FormID", "FormCaption") VALUES (901, 'Jobs');
INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType") VALUES
  (9001, 901, 'Completed', 'JobSearch_Completed', 'bit'),
  (9002, 901, 'Due', 'JobSearch_Due', 'date');
INSERT INTO "sa_ToolbarAction" ("ToolbarActionID", "Caption", "Form", "SortOrder") VALUES
  (1, 'Open jobs', 'TJobDetailsFrm', 1), (2, 'Due jobs', 'TJobDetailsFrm', 2);
INSERT INTO "sa_ToolbarActionSearch" ("ToolbarActionSearchID", "ToolbarActionID", "SortOrder", "ProcName",
                                      "ConditionID") VALUES
  (1, 1, 1, 'JobSearch_Completed', 1), (2, 1, 2, 'JobSearch_Due', 2), (3, 1, 3, 'JobSearch_Due', 0),
  (4, 2, 1, 'JobSearch_Due', 1);
)SQL"));
  }
  // click() on a disabled button does nothing, so the check turns a lost click into a failure. A
  // failed ASSERT leaves only this helper; the calling test runs on.
  static void Press(QPushButton *button) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    button->click();
  }
};

TEST_F(LookupChildPagesTest, AToolbarActionTakesThreeSearchesAndShowsTheirConditions) {
  TDynamicLookupMaintenanceDlg dlg;
  ASSERT_TRUE(dlg.GotoPage(QStringLiteral("Toolbar Action")));
  TToolbarActionPage &page = *dlg.ToolbarActionPage;
  EXPECT_EQ(dlg.BoundActions()[0]->objectName(), QStringLiteral("NewToolbarActionAction"));
  // Moving the main row brings the child rows with it. JobSearch_Completed is a bit field with
  // condition 1, hence "Is Not"; JobSearch_Due is a date with condition 2, hence "Less Than".
  ASSERT_TRUE(page.MainSP->Locate(QStringLiteral("ToolbarActionID"), 1));
  ASSERT_EQ(page.ChildSP->RecordCount(), 3);
  EXPECT_EQ(page.ConditionText(0), QStringLiteral("Is Not"));
  EXPECT_EQ(page.ConditionText(1), QStringLiteral("Less Than"));
  EXPECT_FALSE(page.AddChildAction->isEnabled());

  Press(dlg.EditBtn);
  // Adding stays enabled even at three searches; the limit is told by a warning when the action is
  // triggered, and no row is added.
  EXPECT_TRUE(page.AddChildAction->isEnabled());
  // The expectation is set before the trigger because the message comes up inside it. Clear then
  // drops it, so that the check for no messages at the end covers only the second action.
  messages.Expect(TMsgDlgType::mtWarning, QStringLiteral("maximum search reached."));
  page.AddChildAction->trigger();
  messages.Clear();
  EXPECT_EQ(page.ChildSP->RecordCount(), 3);

  // The edit covers the whole page and not one row, so another action can be chosen without saving
  // first. Its one search has order 1, so the new one gets order 2 and the action's own ID.
  ASSERT_TRUE(page.MainSP->Locate(QStringLiteral("ToolbarActionID"), 2));
  page.AddChildAction->trigger();
  ASSERT_EQ(page.ChildSP->State(), TDataSetState::dsInsert);
  EXPECT_EQ(page.ChildSP->FieldByName(u"ToolbarActionID").AsInteger(), 2);
  EXPECT_EQ(page.ChildSP->FieldByName(u"SortOrder").AsInteger(), 2);
  page.ChildSP->FieldByName(u"ProcName").SetValue(QStringLiteral("JobSearch_Completed"));
  // The new search is still in dsInsert here; Save has to post it as well as write it, which the
  // count of 2 on the server proves.
  Press(dlg.SaveBtn);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ToolbarActionSearch\" WHERE \"ToolbarActionID\" = 2")),
            QStringLiteral("2"));
  EXPECT_TRUE(messages.Texts().isEmpty());
}

TEST_F(LookupChildPagesTest, ANewToolbarActionNeedsAFormAndACaption) {
  TDynamicLookupMaintenanceDlg dlg;
  ASSERT_TRUE(dlg.GotoPage(QStringLiteral("Toolbar Action")));
  TToolbarActionPage &page = *dlg.ToolbarActionPage;
  // The form is chosen by caption among the program's record forms.
  auto *model = qobject_cast<TDataSetModel *>(page.MainGrid->model());
  ASSERT_NE(model, nullptr);
  // A non-null lookup means that the grid shows the stored form name through a list, here the
  // dialog's own table of record forms.
  const TGridColumn *form = model->LookupOf(model->ColumnOf(QStringLiteral("Form")));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->LookupList, static_cast<TDataSet *>(dlg.RecordFormMemTable));
  EXPECT_EQ(form->LookupText, QStringLiteral("FormCaption"));
  Press(dlg.NewBtn);
  // The seeded actions have orders 1 and 2, so the new one starts at 3, and it is visible from the
  // start.
  EXPECT_TRUE(page.MainSP->FieldByName(u"Visible").AsBoolean());
  EXPECT_EQ(page.MainSP->FieldByName(u"SortOrder").AsInteger(), 3);
  // One Save gives two messages: a single warning that lists both blank fields, each line ended by
  // CR LF, then the error. The row stays in dsInsert, so nothing typed is lost until Cancel drops
  // it.
  messages.Expect(TMsgDlgType::mtWarning, QStringLiteral("Form can not be blank\r\nCaption can not be blank\r\n"));
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Unable to save changes"));
  Press(dlg.SaveBtn);
  messages.Clear();
  EXPECT_EQ(page.MainSP->State(), TDataSetState::dsInsert);
  Press(dlg.CancelBtn);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ToolbarAction\"")), QStringLiteral("2"));
}

// The dialog's commands and the page's child commands, each with its
// button, follow the state: browse moves among rows, an edit saves, cancels
// and changes the child rows.
TEST_F(LookupChildPagesTest, TheCommandsFollowTheState) {
  TDynamicLookupMaintenanceDlg dlg;
  ASSERT_TRUE(dlg.GotoPage(QStringLiteral("Toolbar Action")));
  TToolbarActionPage &page = *dlg.ToolbarActionPage;
  // The target is a plain QObject because the table mixes actions and widgets, which share no
  // nearer base class.
  struct Row {
    QObject *target;
    bool browse, edit;
  };
  std::vector<Row> rows{{dlg.NewBtn, true, false},          {dlg.EditBtn, true, false},
                        {dlg.DeleteBtn, true, false},       {dlg.NavigationGrid, true, false},
                        {dlg.SaveBtn, false, true},         {dlg.CancelBtn, false, true}};
  for (QAction *a : {page.AddChildAction, page.DeleteChildAction, page.MoveUpChildAction, page.MoveDownChildAction}) {
    rows.push_back({a, false, true});
    // The button is found by its action's object name with "Action" replaced by "Btn", so renaming
    // only one of the two fails the ASSERT below.
    auto *button = page.findChild<QPushButton *>(QString(a->objectName()).replace(QStringLiteral("Action"), QStringLiteral("Btn")));
    ASSERT_NE(button, nullptr) << a->objectName().toStdString();
    rows.push_back({button, false, true});
  }
  const auto check = [&rows](bool editing) {
    for (const Row &r : rows) {
      const auto *action = qobject_cast<QAction *>(r.target);
      // qobject_cast gives null for anything but an action, and the target is then read as a
      // widget; a row must therefore hold one or the other.
      const bool enabled = action ? action->isEnabled() : qobject_cast<QWidget *>(r.target)->isEnabled();
      EXPECT_EQ(enabled, editing ? r.edit : r.browse)
          << r.target->objectName().toStdString() << (editing ? " in an edit" : " in browse");
    }
  };
  check(false);
  Press(dlg.EditBtn);
  check(true);
  Press(dlg.CancelBtn);
  check(false);
}

struct AttributeCase {
  const char *label;
  const char *caption;
  const char *table;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from LoginFixture.
class LookupAttributePageTest : public LookupChildPagesTest, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(LookupAttributePageTest, ValuesFollowTheTypeAndCancelDiscardsTheWholeEdit) {
  const QString table = QString::fromLatin1(GetParam().table);
  // The key column is the table's name without its first three characters: LU_SiteField gives
  // SiteFieldID.
  Sql(QStringLiteral("INSERT INTO \"%1\" (\"%2ID\", \"FieldName\", \"FieldTypeID\", \"OrderNo\") VALUES (1, 'Colour', 1, 1)")
          .arg(table, table.mid(3)));
  TDynamicLookupMaintenanceDlg dlg;
  ASSERT_TRUE(dlg.GotoPage(QString::fromLatin1(GetParam().caption)));
  auto *page = qobject_cast<TAttributePage *>(dlg.FormPageCtrl->currentWidget());
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->FieldsPnl->isEnabled());
  EXPECT_FALSE(page->AddChildAction->isEnabled());
  Press(dlg.EditBtn);
  EXPECT_TRUE(page->FieldsPnl->isEnabled());
  page->MainSP->Edit();
  // Type 6 opens the lookup table's combo and closes the adding of values; type 1 does the
  // reverse. The type is set back to 1 so that the steps below can add values.
  page->MainSP->FieldByName(u"FieldTypeID").SetValue(6);
  EXPECT_FALSE(page->AddChildAction->isEnabled());
  EXPECT_TRUE(page->LookupTableCmb->isEnabled());
  page->MainSP->FieldByName(u"FieldTypeID").SetValue(1);
  EXPECT_TRUE(page->AddChildAction->isEnabled());
  EXPECT_FALSE(page->LookupTableCmb->isEnabled());

  page->MainSP->FieldByName(u"FieldName").SetValue(QStringLiteral("Shade"));
  page->AddChildAction->trigger();
  ASSERT_EQ(page->ChildSP->State(), TDataSetState::dsInsert);
  page->ChildSP->FieldByName(u"Value").SetValue(QStringLiteral("Red"));
  // A value still being inserted goes without a question.
  page->DeleteChildAction->trigger();
  EXPECT_EQ(page->ChildSP->RecordCount(), 0);
  page->AddChildAction->trigger();
  page->ChildSP->FieldByName(u"Value").SetValue(QStringLiteral("Blue"));
  // This value is posted, unlike the first, so Cancel has to undo a finished child row as well as
  // the changed name. Both are checked on the server, the values in the table named with "Value"
  // added.
  page->ChildSP->Post();
  Press(dlg.CancelBtn);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"FieldName\" FROM \"%1\"").arg(table)), QStringLiteral("Colour"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"%1Value\"").arg(table)), QStringLiteral("0"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, LookupAttributePageTest,
                         ::testing::Values(AttributeCase{"Site", "Site Attribute", "LU_SiteField"},
                                           AttributeCase{"Building", "Site Building Attribute", "LU_BuildingField"}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
