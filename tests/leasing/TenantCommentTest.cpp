// The comments of the assisted-living forms on a real server: a tenant's
// comment marked important by its author, saved and drawn on light red;
// another author's comment left as it is; each comment's type shown and
// chosen by its author on both forms; the site property's comments without
// the mark; and the server keeping a tenant's comments to their authors
// among the tenant form's users.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "DataSetModel.h"
#include "FrmALSiteProperty.h"
#include "FrmALTenant.h"
#include "LookupComboBox.h"
#include "MenuStyle.h"
#include "PgResult.h"
#include "RowColours.h"
#include "ScriptedMessages.h"
#include "Utf8.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tenant 601 with comment 611 by the tester's contact 31 (not important)
// and comment 612 by contact 32 (important, a phone call); property 621
// with none.
const char *const kCommentData = R"SQL(
INSERT INTO "LU_CommentType" ("CommentTypeID", "CommentTypeDesc") VALUES (1, 'Phone Call'), (2, 'Visit');
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (30, 'Home');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (31, 30, 'Tess', 'Ter'), (32, 30, 'Otto', 'Other');
INSERT INTO "Tenant" ("TenantID", "FirstName", "LastName") VALUES (601, 'Ada', 'Able');
INSERT INTO "SiteProperty" ("SitePropertyID", "SitePropertyName") VALUES (621, 'Unit 4');
INSERT INTO "Comment" ("CommentID", "TypeID", "PrimaryID", "CommentDate", "Comment", "CompanyContactID", "Important")
SELECT v.id, f."FormID", 601, v.at, v.text, v.author, v.important
FROM "sa_SearchForm" f,
     (VALUES (611, timestamp '2026-01-02 09:00', 'Mine', 31, false),
             (612, timestamp '2026-01-01 09:00', 'Theirs', 32, true)) AS v(id, at, text, author, important)
WHERE f."FormCaption" = 'AL Tenant';
UPDATE "Comment" SET "CommentTypeID" = 1 WHERE "CommentID" = 612;
)SQL";

// The logged-in user is tied to contact 31, which makes comment 611 the user's own and 612
// somebody else's. Tests open their forms after SetUp, when that tie is in place.
class TenantCommentTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kCommentData));
    RegisterTenantForms();
    const qint64 id = LogIn(S("carer"), S("Secret-1"), 1);
    // The user's id is known only once LogIn has returned it, so the contact is set afterwards.
    // Without it the user would be the author of neither comment.
    Sql(S("UPDATE \"sa_User\" SET \"CompanyContactID\" = 31 WHERE \"UserID\" = $1"), {Int(id)});
  }
  // Takes back what RegisterTenantForms added, so the next test's SetUp can register both form
  // classes afresh.
  void TearDown() override {
    UnregisterFormClass(S("TALTenantFrm"));
    UnregisterFormClass(S("TALSitePropertyFrm"));
    RecordFormTest::TearDown();
  }
  // Streamed into the assertions on a form's state, so that a form which refused to edit or save
  // reports its own messages in the test's output.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // The tenant's comments as id:important, by id.
  QString Marks() const {
    // The Comment table is shared between kinds of record, so PrimaryID alone is not enough:
    // TypeID must also match the tenant form's id. concat writes a boolean as t or f, which makes
    // the seeded data "611:f,612:t". A deleted comment would drop out of this text and an inserted
    // one would add to it, so it also catches those.
    return Scalar(S("SELECT string_agg(concat(c.\"CommentID\", ':', c.\"Important\"), ',' ORDER BY c.\"CommentID\") "
                    "FROM \"Comment\" c JOIN \"sa_SearchForm\" f ON f.\"FormID\" = c.\"TypeID\" "
                    "WHERE f.\"FormCaption\" = 'AL Tenant' AND c.\"PrimaryID\" = 601"));
  }
  // Makes the comment the current row; the memo, type box, mark and Delete action are then read
  // for that comment. It returns false when the id is not in the list, so callers assert on it.
  static bool Locate(TDataSet &comments, int id) {
    return comments.Locate(S("CommentID"), id);
  }
};

// --- who may mark a comment ------------------------------------------------------------------

struct MarkRuleCase {
  const char *label;
  bool edit;     // the form in edit (otherwise browse)
  int comment;   // the current comment
  bool mayMark;  // "Important" enabled, the memo writable, Delete enabled
  const char *after; // the marks once "Important" was clicked (and saved)
};

class TenantCommentMarkRuleTest : public TenantCommentTest, public ::testing::WithParamInterface<MarkRuleCase> {};

// Runs the same steps for each case: locate the comment, compare the state of the controls, click
// the mark, save if editing, then read the table. The controls must agree with each other, since
// being allowed to mark a comment goes together with being allowed to change its text and type and
// to delete it.
TEST_P(TenantCommentMarkRuleTest, OnlyTheAuthorMarksAndChangesAComment) {
  const MarkRuleCase &c = GetParam();
  auto *form = Open<TALTenantFrm>(S("TALTenantFrm"), 601);
  ASSERT_NE(form, nullptr);
  if (c.edit) {
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
  }
  ASSERT_TRUE(Locate(*form->CommentSP, c.comment));
  TCommentLink &comments = *form->Comments;
  ASSERT_NE(comments.ImportantCB, nullptr);
  EXPECT_EQ(comments.ImportantCB->isEnabled(), c.mayMark);
  ASSERT_NE(comments.TypeEditor, nullptr);
  EXPECT_EQ(comments.TypeEditor->IsReadOnly(), !c.mayMark);
  EXPECT_EQ(comments.Editor->isReadOnly(), !c.mayMark);
  EXPECT_EQ(comments.List->DeleteAction->isEnabled(), c.mayMark);
  // Comment 612 is the one seeded as important, so the box must show the stored mark even when the
  // user may not change it.
  EXPECT_EQ(comments.ImportantCB->isChecked(), c.comment == 612);
  // Qt ignores click() on a disabled button, so in the two cases without permission this changes
  // nothing and the stored marks must stay as seeded.
  comments.ImportantCB->click();
  // In browse there is nothing to save; the table is then read straight after the click.
  if (c.edit) {
    Save(*form);
    ASSERT_EQ(form->FormState, fsBrowse) << Said();
  }
  EXPECT_EQ(Marks(), QString::fromLatin1(c.after));
}

// "OwnInBrowse" shows that being the author is not enough: the form must also be in edit.
// "AnothersInEdit" shows the reverse, that editing the form does not open another author's
// comment.
INSTANTIATE_TEST_SUITE_P(Comments, TenantCommentMarkRuleTest,
                         ::testing::Values(MarkRuleCase{"OwnInEdit", true, 611, true, "611:t,612:t"},
                                           MarkRuleCase{"AnothersInEdit", true, 612, false, "611:f,612:t"},
                                           MarkRuleCase{"OwnInBrowse", false, 611, false, "611:f,612:t"}),
                         [](const auto &info) { return std::string(info.param.label); });

// A new comment starts unmarked; ticked, it is saved important and drawn on
// light red, black and bold while selected, the others on white.
TEST_F(TenantCommentTest, ANewCommentMarkedImportantIsSavedAndDrawnOnLightRed) {
  // Goes from the controls to the table and back to the grid: the comment is typed and ticked, the
  // stored row is checked, and then the style of each grid row is compared with its comment.
  auto *form = Open<TALTenantFrm>(S("TALTenantFrm"), 601);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  TCommentLink &comments = *form->Comments;
  // The comments page is brought to the front first, so that the memo is on the visible page when
  // keys are sent to it.
  form->DetailsPageControl->setCurrentWidget(form->findChild<QWidget *>(S("CommentTS")));
  comments.List->NewAction->trigger();
  ASSERT_EQ(form->CommentSP->State(), TDataSetState::dsInsert) << Said();
  // A new comment starts with a real False, not an empty value; the server refuses a NULL mark, as
  // the "NotAFlag" case below shows.
  EXPECT_EQ(form->CommentSP->FieldByName(u"Important").AsString(), S("False"));
  ASSERT_TRUE(comments.ImportantCB->isEnabled());
  EXPECT_FALSE(comments.ImportantCB->isChecked());
  QTest::keyClicks(comments.Editor, S("Needs a ramp"));
  comments.ImportantCB->click();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The new comment's id is not known beforehand, so it is found as the one that is neither 611
  // nor 612. The 31 at the end shows that it was signed with the contact of the logged-in user,
  // which the test did not enter.
  EXPECT_EQ(Scalar(S("SELECT concat(c.\"Comment\", '|', c.\"Important\", '|', c.\"CompanyContactID\") "
                     "FROM \"Comment\" c WHERE c.\"CommentID\" NOT IN (611, 612)")),
            S("Needs a ramp|t|31"));

  QTableView *grid = comments.Grid;
  auto *colours = qobject_cast<TRowColours *>(grid->itemDelegate());
  ASSERT_NE(colours, nullptr);
  auto *model = qobject_cast<TDataSetModel *>(grid->model());
  ASSERT_NE(model, nullptr);
  // The tint depends on the colour depth of the screen, so the expected colour is worked out for
  // this grid's screen and not written as a constant.
  const QColor lightRed = LightenColor(QColor(Qt::red), ColorDepthClass(ScreenDepth(grid)));
  // Leaves an unmarked comment current while 612 and the new one are marked, so the loop meets
  // both white and light red rows.
  ASSERT_TRUE(Locate(*form->CommentSP, 611));
  for (int row = 0; row < model->rowCount(); ++row) {
    // A grid row need not have the same number as its data set row, so it is translated before the
    // id is read. Reading by row number also avoids Locate, which would move the current row
    // during the loop.
    const int dataSetRow = model->DataSetRowOf(row);
    const int id = form->CommentSP->ValueAt(dataSetRow, form->CommentSP->FieldByName(u"CommentID").Index()).toInt();
    const QStyleOptionViewItem cell = colours->Style(model->index(row, 0));
    EXPECT_EQ(cell.backgroundBrush.color(), id == 611 ? QColor(Qt::white) : lightRed) << id;
    EXPECT_EQ(cell.palette.color(QPalette::Text), QColor(Qt::black)) << id;
    // Bold must follow the selection alone, whatever the mark, so it is compared with the grid's
    // own selection.
    EXPECT_EQ(cell.font.bold(), grid->selectionModel()->isRowSelected(row, {})) << id;
  }
  EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), S("Type"));
  EXPECT_EQ(model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), S("Important"));
}

// Each comment shows its type; a new one takes the type its author
// chooses, saved with the record, on either form.
struct TypeCase {
  const char *label;
  bool tenant; // the tenant form, otherwise the site property form
  const char *table; // the record's comments after the save: type:text
};

// Reuses the tenant fixture for both forms, as its data holds tenant 601 and property 621 and its
// SetUp registers both form classes.
class TenantCommentTypeTest : public TenantCommentTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TenantCommentTypeTest, ANewCommentTakesTheTypeChosen) {
  const TypeCase &c = GetParam();
  // Both forms are held as their common base, which is enough for editing, saving and turning
  // pages. The Comments member belongs to the derived classes, so the pointer is cast back by the
  // same flag that chose the form; static_cast does not check this, and the two conditions must
  // stay in step.
  TProjectTemplateMaintenanceFrm *form =
      c.tenant ? static_cast<TProjectTemplateMaintenanceFrm *>(Open<TALTenantFrm>(S("TALTenantFrm"), 601))
               : Open<TALSitePropertyFrm>(S("TALSitePropertyFrm"), 621);
  ASSERT_NE(form, nullptr);
  TCommentLink &comments = c.tenant ? *static_cast<TALTenantFrm *>(form)->Comments
                                    : *static_cast<TALSitePropertyFrm *>(form)->Comments;
  ASSERT_NE(comments.TypeEditor, nullptr);
  EXPECT_EQ(comments.TypeEditor->objectName(), S("CommentTypeLuCmb"));
  QAbstractItemModel &grid = *comments.Grid->model();
  EXPECT_EQ(grid.headerData(2, Qt::Horizontal).toString(), S("Type"));
  // Property 621 has no comments to begin with, so a stored type can be checked on the tenant form
  // alone: comment 612 has type 1, shown as "Phone Call".
  if (c.tenant) {
    ASSERT_TRUE(Locate(*comments.CommentSP, 612));
    EXPECT_EQ(comments.TypeEditor->currentText(), S("Phone Call"));
  }
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->DetailsPageControl->setCurrentWidget(form->findChild<QWidget *>(S("CommentTS")));
  comments.List->NewAction->trigger();
  ASSERT_EQ(comments.CommentSP->State(), TDataSetState::dsInsert) << Said();
  ASSERT_FALSE(comments.TypeEditor->IsReadOnly());
  // SetKeyValue puts type 2 in the box, and the signal is then emitted by the test to stand for
  // the user choosing it. The keys that follow are typed into the memo, so the choice must survive
  // the move from one control to the other.
  comments.TypeEditor->SetKeyValue(2);
  Q_EMIT comments.TypeEditor->keyValueChosen(2);
  comments.Editor->setFocus();
  QTest::keyClicks(comments.Editor, S("Came by"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Comments are listed by text, with the type left blank where there is none: for the tenant that
  // gives "2:Came by,:Mine,1:Theirs". The caption and the record's id are passed as parameters
  // because both forms keep their comments in the same table.
  EXPECT_EQ(Scalar(S("SELECT string_agg(concat(c.\"CommentTypeID\", ':', c.\"Comment\"), ',' ORDER BY c.\"Comment\") "
                     "FROM \"Comment\" c JOIN \"sa_SearchForm\" f ON f.\"FormID\" = c.\"TypeID\" "
                     "WHERE f.\"FormCaption\" = $1 AND c.\"PrimaryID\" = $2"),
                   {Text(c.tenant ? S("AL Tenant") : S("AL Site Property")), Int(c.tenant ? 601 : 621)}),
            QString::fromLatin1(c.table));
  // The stored value is the key 2, but the grid must show its description, so column 2 is searched
  // for "Visit". The row is not fixed, as this test does not depend on the grid's order.
  QStringList types;
  for (int r = 0; r < grid.rowCount(); ++r)
    types << grid.index(r, 2).data().toString();
  EXPECT_TRUE(types.contains(S("Visit"))) << types.join(S(",")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Forms, TenantCommentTypeTest,
                         ::testing::Values(TypeCase{"Tenant", true, "2:Came by,:Mine,1:Theirs"},
                                           TypeCase{"SiteProperty", false, "2:Came by"}),
                         [](const auto &info) { return std::string(info.param.label); });

// The site property's comments carry no mark.
TEST_F(TenantCommentTest, ASitePropertysCommentsAreNotMarked) {
  auto *form = Open<TALSitePropertyFrm>(S("TALSitePropertyFrm"), 621);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->findChild<QCheckBox *>(S("ImportantCB")), nullptr);
  // The tenant's grid has "Type" at index 2 and "Important" at index 3. Three columns here mean
  // that the list ends with the type.
  EXPECT_EQ(form->Comments->Grid->model()->columnCount(), 3);
}

// --- server refusals -------------------------------------------------------------------------

// Who writes: a user without the tenant form's rights, or one with them
// signing as contact 31 (the author of comment 611, not of 612). A session
// that has not logged in is refused every write.
enum class Writer { WithoutRights, Author };

// The refused flag speaks of the logged-in writer alone, because the session without a login must
// fail on each statement. The after field is the state once both have tried.
struct MarkWriteCase {
  const char *label;
  Writer writer;
  const char *sql;
  bool refused;
  const char *after;
};

class TenantCommentWriteTest : public TenantCommentTest, public ::testing::WithParamInterface<MarkWriteCase> {};

// The statement is tried first without a login and then by the writer of the case. Marks() is read
// after both, so a write that reported an error and still changed a mark would be caught as well.
TEST_P(TenantCommentWriteTest, OnlyTheAuthorWithTheFormsRightsChangesAComment) {
  const MarkWriteCase &c = GetParam();
  const auto notLoggedIn = ClientNotLoggedIn();
  EXPECT_NE(FailureState(*notLoggedIn, QString::fromLatin1(c.sql)), QString());
  const bool author = c.writer == Writer::Author;
  // The list names the forms whose rights are withheld: none for the author, the tenant form for
  // the other user.
  const auto client = OrdinaryClient(author ? S("tess") : S("dora"), S("Secret-1"),
                                     author ? QStringList() : QStringList{S("TALTenantFrm")});
  // Both users sign as contact 31, so "dora" is the author of comment 611 too. Her refusal on that
  // comment therefore comes from the missing rights and not from who wrote it.
  Sql(S("UPDATE \"sa_User\" SET \"CompanyContactID\" = 31 WHERE \"UserName\" IN ('tess', 'dora')"));
  EXPECT_EQ(FailureState(*client, QString::fromLatin1(c.sql)).isEmpty(), !c.refused);
  EXPECT_EQ(Marks(), QString::fromLatin1(c.after));
}

// The arguments name the table, the key column and its value, then the changed column and its new
// value, with the lists given as array literals.
const char *const kMark611 = "SELECT * FROM \"sa_Row_Update\"('Comment', '{CommentID}', '{611}', '{Important}', "
                             "'{true}', '{}', '{}', '{}')";
const char *const kUnmark612 = "SELECT * FROM \"sa_Row_Update\"('Comment', '{CommentID}', '{612}', '{Important}', "
                               "'{false}', '{}', '{}', '{}')";

// "OwnMarked" is the one write that goes through; the others must leave the marks as seeded. The
// author is refused on another's comment and also when updating the table directly, although that
// statement covers comment 611 too. The two inserts use id 699, so a row that got in would appear
// as a third entry in Marks().
INSTANTIATE_TEST_SUITE_P(
    Writes, TenantCommentWriteTest,
    ::testing::Values(
        MarkWriteCase{"OwnMarked", Writer::Author, kMark611, false, "611:t,612:t"},
        MarkWriteCase{"AnothersUnmarked", Writer::Author, kUnmark612, true, "611:f,612:t"},
        MarkWriteCase{"AnothersDeleted", Writer::Author,
                      "SELECT \"sa_Row_Delete\"('Comment', '{CommentID}', '{612}')", true, "611:f,612:t"},
        MarkWriteCase{"MarkedWithoutRights", Writer::WithoutRights, kMark611, true, "611:f,612:t"},
        MarkWriteCase{"UnmarkedWithoutRights", Writer::WithoutRights, kUnmark612, true, "611:f,612:t"},
        MarkWriteCase{"MarkedDirectly", Writer::Author, "UPDATE \"Comment\" SET \"Important\" = true", true,
                      "611:f,612:t"},
        MarkWriteCase{"NotAFlag", Writer::Author,
                      "INSERT INTO \"Comment\" (\"CommentID\", \"TypeID\", \"PrimaryID\", \"CompanyContactID\", "
                      "\"Important\") SELECT 699, f.\"FormID\", 601, 31, NULL FROM \"sa_SearchForm\" f "
                      "WHERE f.\"FormCaption\" = 'AL Tenant'",
                      true, "611:f,612:t"},
        MarkWriteCase{"SignedAsAnother", Writer::Author,
                      "INSERT INTO \"Comment\" (\"CommentID\", \"TypeID\", \"PrimaryID\", \"CompanyContactID\") "
                      "SELECT 699, f.\"FormID\", 601, 32 FROM \"sa_SearchForm\" f WHERE f.\"FormCaption\" = 'AL Tenant'",
                      true, "611:f,612:t"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
