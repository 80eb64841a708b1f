// Lookup maintenance on a real server: the navigation, New / Edit / Save /
// Cancel / Delete of the code tables in one transaction, the checks before
// a row is written, the order buttons, closing while editing, and the
// server refusing what the window's user may not do.

#include "LoginFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "DlgDocumentCategory.h"
#include "DlgDynamicLookupMaintenance.h"
#include "Exceptions.h"
#include "DataSetModel.h"
#include "ListCache.h"
#include "LookupComboBox.h"
#include "LookupTables.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// A form action's function of the schema: it takes the record.
const char *const kActionProc = "Action_Contract_CopyCostsNextFY";

// Base for the dialog tests here, including the typed and move suites derived from it. SetUp seeds
// three priorities whose keys and orders both run from 1 to 3, and the expected texts and key
// numbers below rest on these rows.
class LookupMaintenanceDlgTest : public LoginFixture {
protected:
  void SetUp() override {
    // The base set-up runs first, so that Sql has its connection when the rows are inserted.
    LoginFixture::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobPriority" ("JobPriorityID", "JobPriorityDesc", "OrderNo") VALUES
  (1, 'Urgent', 1), (2, 'High', 2), (3, 'Normal', 3);
)SQL"));
  }

  static QString Field(TDataSet &rows, const char *field) {
    return rows.FieldByName(QString::fromLatin1(field)).AsString();
  }
  // Lists the stored priorities in display order, for example "Urgent=1,High=2,Normal=3"; equal
  // orders fall back to the key. A null order is shown as '-', because joining text with null
  // gives null and string_agg would then drop the row unnoticed.
  QString Priorities() const {
    return Scalar(QStringLiteral("SELECT string_agg(\"JobPriorityDesc\" || '=' || coalesce(\"OrderNo\"::text, '-'), ',' "
                                 "ORDER BY \"OrderNo\", \"JobPriorityID\") FROM \"LU_JobPriority\""));
  }
  // Checks that the button is enabled before clicking, since click() on a disabled button silently
  // does nothing. The ASSERT leaves just this helper, so after a failure the calling test still
  // runs on.
  static void Press(QPushButton *button) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    button->click();
  }
};

TEST_F(LookupMaintenanceDlgTest, OpensOnAssetConditionWithTheTablesByCaptionAndOtherLookupLast) {
  TDynamicLookupMaintenanceDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Lookup Maintenance"));
  EXPECT_EQ(dlg.CurrentPageCaption(), QStringLiteral("Asset Condition"));
  const QStringList captions = dlg.PageCaptions();
  ASSERT_FALSE(captions.isEmpty());
  EXPECT_EQ(captions.first(), QStringLiteral("Asset Condition"));
  EXPECT_EQ(captions.last(), QStringLiteral("Other Lookup"));
  // "Other Lookup" is cut off before the comparison because it stands last whatever its name; the
  // captions before it have to be in plain QString order.
  QStringList fixed = captions.mid(0, captions.size() - 1);
  QStringList sorted = fixed;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(fixed, sorted);
  EXPECT_TRUE(fixed.contains(QStringLiteral("Job Priority")));
  // However small the window, the list shows each table's name whole.
  for (const QString &caption : captions)
    EXPECT_GT(dlg.NavigationGrid->minimumWidth(), dlg.NavigationGrid->fontMetrics().horizontalAdvance(caption))
        << caption.toStdString();
  EXPECT_TRUE(dlg.NewBtn->isEnabled());
  EXPECT_FALSE(dlg.SaveBtn->isEnabled());
  // Opening the window must not have raised any message.
  EXPECT_TRUE(messages.Texts().isEmpty());
}

// A new job priority: its defaults, the refused empty description, the
// window held open while editing, and the saved row in the job form's
// list once the change is told.
TEST_F(LookupMaintenanceDlgTest, ANewJobPriorityIsCheckedSavedAndOfferedToTheJobForm) {
  // The job form's list of priorities, shared as the job form shares it.
  TADOStoredProc *jobFormList =
      NewStoredProc(nullptr, "LU_JobPrioritySP", "LU_JobPriority_All", MainDM->ADOConnection);
  // The procedure is created without an owner, so the unique_ptr deletes it when the test ends.
  std::unique_ptr<TADOStoredProc> owned(jobFormList);
  jobFormList->SetShared(true);
  jobFormList->Open();
  // The list starts with the three seeded rows, so finding "Low" at the end proves that it was
  // read afresh.
  ASSERT_EQ(jobFormList->RecordCount(), 3);

  TDynamicLookupMaintenanceDlg dlg;
  ASSERT_TRUE(dlg.GotoPage(QStringLiteral("Job Priority")));
  TDataSet &rows = *dlg.TableDataSet(QStringLiteral("JobPriority"));
  ASSERT_EQ(dlg.CurrentDataSet, &rows);
  Press(dlg.NewBtn);
  ASSERT_EQ(rows.State(), TDataSetState::dsInsert);
  // EditState is 1 while a new row is open, 2 after Edit, and back to 0 after Save or Cancel.
  EXPECT_EQ(dlg.EditState, 1);
  // The seeded orders end at 3, so the new row is offered 4 and sorts last.
  EXPECT_EQ(rows.FieldByName(u"OrderNo").AsInteger(), 4);
  // The key just has to lie beyond the seeded 1 to 3; its exact value is left open.
  EXPECT_GT(rows.FieldByName(u"JobPriorityID").AsInteger(), 3);
  EXPECT_TRUE(rows.FieldByName(u"Brano").AsBoolean());
  EXPECT_FALSE(rows.FieldByName(u"InActive").AsBoolean());
  EXPECT_EQ(rows.FieldByName(u"ResponseTimeMins").AsInteger(), 0);
  EXPECT_FALSE(dlg.NavigationGrid->isEnabled());
  // While a row is being edited GotoPage refuses and returns false, in step with the disabled
  // navigation grid.
  EXPECT_FALSE(dlg.GotoPage(QStringLiteral("Role")));

  // Both answers are registered before the click, because the messages come up while the click is
  // still being handled: first the reason, then the general failure.
  messages.Expect(TMsgDlgType::mtWarning, QStringLiteral("Priority can not be blank."));
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Unable to save changes"));
  Press(dlg.SaveBtn);
  EXPECT_EQ(messages.Texts(), (QStringList{QStringLiteral("Priority can not be blank."),
                                           QStringLiteral("Unable to save changes")}));
  messages.Clear();
  // The refused save keeps the row in insert state, so the user can fill in the description and
  // save again without starting over.
  EXPECT_EQ(rows.State(), TDataSetState::dsInsert);
  EXPECT_EQ(dlg.EditState, 1);

  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("You are still in Edit/Insert mode. Cancelling exit."));
  // close() returns false when the window turns the close event down, so the dialog is still there
  // for the steps that follow.
  EXPECT_FALSE(dlg.close());
  messages.Clear();

  // The same pending row is completed here; New is not pressed a second time.
  rows.FieldByName(u"JobPriorityDesc").SetValue(QStringLiteral("Low"));
  Press(dlg.SaveBtn);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(dlg.EditState, 0);
  EXPECT_TRUE(dlg.NavigationGrid->isEnabled());
  // Read from the table and not from the dialog's data set, so this shows that the save reached
  // the database.
  EXPECT_EQ(Priorities(), QStringLiteral("Urgent=1,High=2,Normal=3,Low=4"));

  // The job form reads its list again and finds the new priority once the
  // change has been told (the cap only keeps a notice that never comes
  // from holding the test).
  bool offered = false;
  // qWaitFor lets the event loop run between tries, which gives a change notice the chance to
  // arrive. Its own result is not used: the lambda stores the outcome in "offered", and that is
  // checked afterwards.
  QTest::qWaitFor(
      [&] {
        // An open data set keeps the rows it has read, so each try closes and opens the list
        // before looking for "Low".
        jobFormList->Close();
        jobFormList->Open();
        return offered = jobFormList->Locate(QStringLiteral("JobPriorityDesc"), QStringLiteral("Low"));
      },
      60000);
  EXPECT_TRUE(offered);
}

// Covers both ways out of an edit: a cancelled new row disappears from the grid's data, and a
// changed row reaches the other connection's view on Save, not on Post.
TEST_F(LookupMaintenanceDlgTest, CancelLeavesNoRowAndEditChangesOnlyOnSave) {
  TDynamicLookupMaintenanceDlg dlg;
  ASSERT_TRUE(dlg.GotoPage(QStringLiteral("Job Priority")));
  TDataSet &rows = *dlg.TableDataSet(QStringLiteral("JobPriority"));
  Press(dlg.NewBtn);
  rows.FieldByName(u"JobPriorityDesc").SetValue(QStringLiteral("Gone"));
  Press(dlg.CancelBtn);
  EXPECT_EQ(dlg.EditState, 0);
  // The three seeded rows are left in the dialog's own data set, so the row named "Gone" was
  // dropped there too.
  EXPECT_EQ(rows.RecordCount(), 3);

  Press(dlg.EditBtn);
  EXPECT_EQ(dlg.EditState, 2);
  // The row is looked up after Edit was pressed: edit mode covers the whole table, and the user
  // can still move between its rows.
  ASSERT_TRUE(rows.Locate(QStringLiteral("JobPriorityID"), 2));
  rows.Edit();
  rows.FieldByName(u"JobPriorityDesc").SetValue(QStringLiteral("Soon"));
  rows.Post();
  // Posted inside the edit's transaction: nobody else sees it yet.
  EXPECT_EQ(Priorities(), QStringLiteral("Urgent=1,High=2,Normal=3"));
  // Save ends the transaction, and the posted "Soon" becomes visible to the query that still
  // returned "High" a moment ago.
  Press(dlg.SaveBtn);
  EXPECT_EQ(Priorities(), QStringLiteral("Urgent=1,Soon=2,Normal=3"));
  EXPECT_TRUE(messages.Texts().isEmpty());
}

// What a user types reaches the row: the cell double-clicked, typed into,
// and Save clicked, on a new row (closed with Return first) and on an
// existing one (Save clicked with the cell still open: the buttons take no
// focus, so nothing else closes it) of each table.
struct TypedCase {
  // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
  // or underscores.
  const char *name;
  // The caption that GotoPage takes, with its space, as in "Asset Condition".
  const char *page;
  // The name by which the dialog finds the grid and the data set, without a space, as in
  // "AssetCondition".
  const char *table;
  // Used both as the grid's column and as the column name in the SQL, so the two must be the same.
  const char *field;
  const char *sqlTable;
};

// WithParamInterface only adds GetParam; the base fixture is already a gtest Test, and
// TestWithParam would bring in a second one.
class LookupTypedTest : public LookupMaintenanceDlgTest, public ::testing::WithParamInterface<TypedCase> {
protected:
  // Joins the descriptions in alphabetical order, so the result does not depend on keys or order
  // numbers. Both uses of %1 are filled with the field name and %2 with the table name.
  QString Rows() const {
    const TypedCase &c = GetParam();
    return Scalar(QStringLiteral("SELECT string_agg(\"%1\", ',' ORDER BY \"%1\") FROM \"%2\"")
                      .arg(QLatin1String(c.field), QLatin1String(c.sqlTable)));
  }
};

TEST_P(LookupTypedTest, TextTypedIntoACellIsWhatIsSaved) {
  const TypedCase &c = GetParam();
  TDynamicLookupMaintenanceDlg dlg;
  dlg.show();
  // The window must really be on screen, because the cell positions and the keyboard focus used
  // below come from the shown grid.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  // QApplication::focusWidget() gives null while no window of the program is active, and the cell
  // editor is found through it.
  dlg.activateWindow();
  ASSERT_TRUE(dlg.GotoPage(QLatin1String(c.page)));
  QTableView *grid = dlg.TableGrid(QLatin1String(c.table));
  auto *model = qobject_cast<TDataSetModel *>(grid->model());
  ASSERT_NE(model, nullptr);
  const int column = model->ColumnOf(QLatin1String(c.field));
  ASSERT_GE(column, 0);
  // Types into one cell the way a user does and then clicks Save. An ASSERT in here leaves just
  // the lambda, so the EditState checks after each call also catch an entry that was broken off.
  const auto typeInto = [&](int row, const QString &text, bool pressReturn) {
    const QModelIndex cell = model->index(row, column);
    // A cell scrolled out of sight could not be hit by a click, so it is brought into view before
    // its rectangle is taken.
    grid->scrollTo(cell);
    // visualRect is in viewport coordinates, which is why the clicks go to grid->viewport() and
    // not to the grid.
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no cell editor";
    // Selecting the old text makes the typed keys replace it; otherwise "Worn" could be added to
    // "Damaged".
    editor->selectAll();
    QTest::keyClicks(editor, text);
    if (pressReturn) {
      QTest::keyClick(editor, Qt::Key_Return);
      // The editor hands its text over once control is back in the event loop.
      QCoreApplication::processEvents();
    }
    // A real mouse event is sent instead of calling click(), so the button's focus behaviour takes
    // part: with the cell still open, Save itself has to collect the typed text.
    QTest::mouseClick(dlg.SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
    messages.Clear();
  };
  // Taken before New, so the final comparison also shows that the rows already there were left
  // alone.
  const QString before = Rows();

  QTest::mouseClick(dlg.NewBtn, Qt::LeftButton);
  ASSERT_EQ(dlg.EditState, 1);
  // New puts its row at the end of the grid, hence the last model row.
  typeInto(model->rowCount() - 1, QStringLiteral("Damaged"), true);
  EXPECT_EQ(dlg.EditState, 0);
  EXPECT_TRUE(Rows().contains(QStringLiteral("Damaged"))) << Rows().toStdString();

  QTest::mouseClick(dlg.EditBtn, Qt::LeftButton);
  ASSERT_EQ(dlg.EditState, 2);
  TDataSet &rows = *dlg.TableDataSet(QLatin1String(c.table));
  ASSERT_TRUE(rows.Locate(QLatin1String(c.field), QStringLiteral("Damaged")));
  // RecNo counts from 1, while RowOf takes a record index from 0 and gives the row at which the
  // grid shows it.
  typeInto(model->RowOf(rows.RecNo() - 1), QStringLiteral("Worn"), false);
  EXPECT_EQ(dlg.EditState, 0);
  // Splitting an empty text gives a list with one empty entry, which would make the expected
  // result ",Worn" instead of "Worn"; an empty table therefore starts from an empty list.
  QStringList expected = before.isEmpty() ? QStringList() : before.split(QLatin1Char(','));
  expected << QStringLiteral("Worn");
  // "Worn" was appended at the end, and Rows() is sorted. For priorities "High,Normal,Urgent"
  // becomes "High,Normal,Urgent,Worn", with "Damaged" gone because that row was renamed.
  expected.sort();
  EXPECT_EQ(Rows(), expected.join(QLatin1Char(',')));
}

INSTANTIATE_TEST_SUITE_P(Tables, LookupTypedTest,
                         ::testing::Values(TypedCase{"AssetCondition", "Asset Condition", "AssetCondition",
                                                     "AssetConditionDesc", "LU_AssetCondition"},
                                           TypedCase{"JobPriority", "Job Priority", "JobPriority",
                                                     "JobPriorityDesc", "LU_JobPriority"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Job priorities and roles, moved with the buttons above their grid.
struct MoveCase {
  const char *label;
  const char *table; // the page's table name
  // The key of the row to move; its column is the table name followed by "ID".
  int key;
  bool down;
  // The whole list expected after one click, as Priorities() or Roles() writes it.
  const char *after;
};

class LookupMoveTest : public LookupMaintenanceDlgTest, public ::testing::WithParamInterface<MoveCase> {
protected:
  // Roles are seeded on top of the priorities, so the two tables can be tested by the same body.
  // By name the order would be Agent, Owner, Tenant, which differs from the order numbers.
  void SetUp() override {
    LookupMaintenanceDlgTest::SetUp();
    // Listed by their order, not by name.
    Sql(QStringLiteral("INSERT INTO \"LU_Role\" (\"RoleID\", \"RoleDesc\", \"OrderIndex\") VALUES "
                       "(1, 'Tenant', 1), (2, 'Owner', 2), (3, 'Agent', 3)"));
  }
  QString Roles() const {
    return Scalar(QStringLiteral("SELECT string_agg(\"RoleDesc\" || '=' || \"OrderIndex\", ',' "
                                 "ORDER BY \"OrderIndex\", \"RoleID\") FROM \"LU_Role\""));
  }
};

// One click exchanges the order numbers of two neighbours: moving High (2) up past Urgent (1)
// gives High=1 and Urgent=2, while Normal keeps 3. At either end there is no neighbour, and the
// list must stay as it was.
TEST_P(LookupMoveTest, MovesSwapOrdersWithTheNeighbourAndNothingAtTheEnds) {
  const MoveCase &c = GetParam();
  const bool role = QLatin1String(c.table) == QLatin1String("Role");
  TDynamicLookupMaintenanceDlg dlg;
  ASSERT_TRUE(dlg.GotoPage(role ? QStringLiteral("Role") : QStringLiteral("Job Priority")));
  TDataSet &rows = *dlg.TableDataSet(QLatin1String(c.table));
  const QString key = QLatin1String(c.table) + QStringLiteral("ID");
  ASSERT_TRUE(rows.Locate(key, c.key));
  // The button on the panel above the grid.
  auto *panel = dlg.findChild<QWidget *>(QLatin1String(c.table) + QStringLiteral("Pnl"));
  ASSERT_NE(panel, nullptr);
  QPushButton *button = nullptr;
  // The buttons are told apart by their text, and the search stays within this table's panel so
  // that another page's "Move Up" is not picked.
  for (QPushButton *b : panel->findChildren<QPushButton *>())
    if (b->text() == (c.down ? QStringLiteral("Move Down") : QStringLiteral("Move Up")))
      button = b;
  ASSERT_NE(button, nullptr);
  // Press is not used here, since it would fail on a disabled button. At the ends of the list
  // either a disabled button or a click without effect satisfies the test.
  button->click();
  EXPECT_EQ(role ? Roles() : Priorities(), QString::fromLatin1(c.after));
  // The moved row stays the current one, so a user can click again to move it further.
  EXPECT_EQ(rows.FieldByName(key).AsInteger(), c.key);
  // The move is stored at once and opens no edit, so no Save is needed.
  EXPECT_EQ(dlg.EditState, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, LookupMoveTest,
    ::testing::Values(MoveCase{"UpFromTheFirst", "JobPriority", 1, false, "Urgent=1,High=2,Normal=3"},
                      MoveCase{"DownFromTheLast", "JobPriority", 3, true, "Urgent=1,High=2,Normal=3"},
                      MoveCase{"UpFromTheMiddle", "JobPriority", 2, false, "High=1,Urgent=2,Normal=3"},
                      MoveCase{"DownFromTheFirst", "JobPriority", 1, true, "High=1,Urgent=2,Normal=3"},
                      MoveCase{"RoleUpFromTheFirst", "Role", 1, false, "Tenant=1,Owner=2,Agent=3"},
                      MoveCase{"RoleDownFromTheLast", "Role", 3, true, "Tenant=1,Owner=2,Agent=3"},
                      MoveCase{"RoleUpFromTheLast", "Role", 3, false, "Tenant=1,Agent=2,Owner=3"},
                      MoveCase{"RoleDownFromTheFirst", "Role", 1, true, "Owner=1,Tenant=2,Agent=3"}),
    [](const auto &info) { return std::string(info.param.label); });

// A new role is typed at the end of the list, and stays there.
TEST_F(LookupMaintenanceDlgTest, ANewRoleComesLast) {
  Sql(QStringLiteral("INSERT INTO \"LU_Role\" (\"RoleID\", \"RoleDesc\", \"OrderIndex\") VALUES "
                     "(1, 'Tenant', 1), (2, 'Owner', 2)"));
  TDynamicLookupMaintenanceDlg dlg;
  ASSERT_TRUE(dlg.GotoPage(QStringLiteral("Role")));
  TDataSet &rows = *dlg.TableDataSet(QStringLiteral("Role"));
  // The first row is current when New is pressed. A row placed next to the current one would give
  // "Tenant,Agent,Owner", which the last check would catch.
  EXPECT_EQ(Field(rows, "RoleDesc"), QStringLiteral("Tenant"));
  Press(dlg.NewBtn);
  rows.FieldByName(u"RoleDesc").SetValue(QStringLiteral("Agent"));
  Press(dlg.SaveBtn);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"RoleDesc\", ',' ORDER BY \"OrderIndex\", \"RoleID\") "
                                  "FROM \"LU_Role\"")),
            QStringLiteral("Tenant,Owner,Agent"));
}

// Three deletions are tried: a confirmed one on a priority that a job uses, one answered No, and a
// confirmed one on a free row.
TEST_F(LookupMaintenanceDlgTest, DeleteAsksAndARowInUseIsKept) {
  // Inserted in the order in which the rows refer to each other: view, status, then the job that
  // holds priority 1.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "JobPriorityID") VALUES (1, 1, 'Caller', 1);
)SQL"));
  TDynamicLookupMaintenanceDlg dlg;
  ASSERT_TRUE(dlg.GotoPage(QStringLiteral("Job Priority")));
  TDataSet &rows = *dlg.TableDataSet(QStringLiteral("JobPriority"));

  ASSERT_TRUE(rows.Locate(QStringLiteral("JobPriorityID"), 1));
  // The question is answered Yes, and the refusal comes after it: the row is found to be in use
  // once the deletion has been confirmed.
  messages.Expect(QStringLiteral("Delete selected record?"), mrYes);
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not delete selected record. Record is in use."));
  Press(dlg.DeleteBtn);
  messages.Clear();
  EXPECT_EQ(Priorities(), QStringLiteral("Urgent=1,High=2,Normal=3"));

  // No job refers to priority 3, so from here on the user's answer alone decides.
  ASSERT_TRUE(rows.Locate(QStringLiteral("JobPriorityID"), 3));
  messages.Expect(QStringLiteral("Delete selected record?"), mrNo);
  Press(dlg.DeleteBtn);
  EXPECT_EQ(Priorities(), QStringLiteral("Urgent=1,High=2,Normal=3"));
  messages.Expect(QStringLiteral("Delete selected record?"), mrYes);
  Press(dlg.DeleteBtn);
  messages.Clear();
  // The deletion is in the table without a Save, and the next check shows that the grid's data set
  // has dropped the row as well.
  EXPECT_EQ(Priorities(), QStringLiteral("Urgent=1,High=2"));
  EXPECT_EQ(rows.RecordCount(), 2);
}

// Every table's empty description is refused with its own text, and the
// row stays in the open edit.
TEST_F(LookupMaintenanceDlgTest, EachTableRefusesItsEmptyField) {
  // One dialog serves all the tables, so each round has to end with no edit open, or the next
  // GotoPage would be refused.
  TDynamicLookupMaintenanceDlg dlg;
  for (const TLookupTable &table : LookupTables()) {
    // A table that names no required field has nothing to refuse and is passed over.
    if (table.Required.isEmpty())
      continue;
    // Adds the table's caption to a failure message, since the same checks run for many tables.
    SCOPED_TRACE(table.Caption.toStdString());
    ASSERT_TRUE(dlg.GotoPage(table.Caption));
    TDataSet &rows = *dlg.TableDataSet(table.Name);
    Press(dlg.NewBtn);
    // The expected text comes from the table's own definition, so a newly listed table with a
    // required field is covered without a change here.
    messages.Expect(TMsgDlgType::mtWarning, table.RequiredText);
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("Unable to save changes"));
    Press(dlg.SaveBtn);
    messages.Clear();
    EXPECT_EQ(rows.State(), TDataSetState::dsInsert);
    Press(dlg.CancelBtn);
    EXPECT_EQ(dlg.EditState, 0);
  }
}

struct FormActionCase {
  const char *label;
  const char *form;
  const char *caption;
  bool inputPrompt;
  bool loop;
  // The expected complaints in order, each one ended by "\r\n", the last included; empty when
  // nothing is wrong.
  const char *lines;
};

// Needs neither login nor server: the check is given a row held in memory.
class FormActionCheckTest : public ::testing::TestWithParam<FormActionCase> {};

TEST_P(FormActionCheckTest, ComplaintsComeInOneWarningInTheirOrder) {
  TMemTable row;
  // PromptLabel and PrimaryField get no value in the test, so ticking InputPrompt or Loop is
  // enough to bring up the complaint that belongs to it.
  for (const char *field : {"FormName", "Caption", "PromptLabel", "PrimaryField"})
    row.AddField(QString::fromLatin1(field), TFieldType::ftString, 100);
  row.AddField(QStringLiteral("InputPrompt"), TFieldType::ftBoolean);
  row.AddField(QStringLiteral("Loop"), TFieldType::ftBoolean);
  row.Open();
  // The row is appended but not posted, so the complaints are worked out from a row that is still
  // being entered.
  row.Append();
  row.FieldByName(u"FormName").SetValue(QString::fromLatin1(GetParam().form));
  row.FieldByName(u"Caption").SetValue(QString::fromLatin1(GetParam().caption));
  row.FieldByName(u"InputPrompt").SetValue(GetParam().inputPrompt);
  row.FieldByName(u"Loop").SetValue(GetParam().loop);
  EXPECT_EQ(FormActionComplaints(row), QString::fromLatin1(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FormActionCheckTest,
    ::testing::Values(FormActionCase{"Complete", "TJobDetailsFrm", "Close", false, false, ""},
                      FormActionCase{"PromptAndLoopWithoutTheirFields", "TJobDetailsFrm", "Close", true, true,
                                     "Prompt label can not be blank when Input Prompt is checked\r\n"
                                     "Primary Field can not be blank for loop action\r\n"},
                      FormActionCase{"AllFour", "", "", true, true,
                                     "Form can not be blank\r\nCaption can not be blank\r\n"
                                     "Prompt label can not be blank when Input Prompt is checked\r\n"
                                     "Primary Field can not be blank for loop action\r\n"}),
    [](const auto &info) { return std::string(info.param.label); });

// The order numbers start with gaps (5 and 9 for one form, 7 for the other). Saving closes them
// separately for each form, and the reorder action then sorts by caption.
TEST_F(LookupMaintenanceDlgTest, SavingFormActionsNumbersEachFormsActions) {
  Sql(QStringLiteral(R"SQL(
INSERT INTO "sa_FormAction" ("FormActionID", "FormName", "Caption", "SortOrder") VALUES
  (1, 'TJobDetailsFrm', 'Close', 5), (2, 'TJobDetailsFrm', 'Approve', 9), (3, 'TSiteDetailsFrm', 'Open', 7);
)SQL"));
  TDynamicLookupMaintenanceDlg dlg;
  ASSERT_TRUE(dlg.GotoPage(QStringLiteral("Form Action")));
  // Edit followed directly by Save changes no field, so the new numbers come from saving itself.
  Press(dlg.EditBtn);
  Press(dlg.SaveBtn);
  // Listed by key, so the captions keep their places in the text and just the numbers can differ
  // between the two checks.
  const QString orders = QStringLiteral("SELECT string_agg(\"Caption\" || '=' || \"SortOrder\", ',' ORDER BY "
                                        "\"FormActionID\") FROM \"sa_FormAction\"");
  // Within TJobDetailsFrm 5 becomes 1 and 9 becomes 2; TSiteDetailsFrm counts from 1 again, so its
  // 7 becomes 1.
  EXPECT_EQ(Scalar(orders), QStringLiteral("Close=1,Approve=2,Open=1"));
  // By caption "Approve" comes before "Close", so the two swap numbers, and the result is stored
  // without pressing Save.
  dlg.ReorderFormActionByCaptionAction->trigger();
  EXPECT_EQ(Scalar(orders), QStringLiteral("Close=2,Approve=1,Open=1"));
  EXPECT_TRUE(messages.Texts().isEmpty());
}

// The server, not the window, decides: a user without the right changes
// nothing, and a session that has not logged in reads nothing.
TEST_F(LookupMaintenanceDlgTest, TheServerRefusesUsersWithoutTheRight) {
  // An order of 5 for a form's sole action would turn into 1 if the renumbering ran, so an
  // unchanged 5 shows that it did not.
  Sql(QStringLiteral("INSERT INTO \"sa_FormAction\" (\"FormActionID\", \"FormName\", \"Caption\", \"SortOrder\") "
                     "VALUES (1, 'TJobDetailsFrm', 'Close', 5)"));
  auto clerk = OrdinaryClient(QStringLiteral("lookup_clerk"), QStringLiteral("Clerk#2026"), {QStringLiteral("TMainFrm")});
  // The functions are called straight on the user's own connection, without the dialog; a
  // non-empty failure state means the server rejected the statement.
  EXPECT_FALSE(FailureState(*clerk, QStringLiteral("SELECT \"SysAdmin_FormAction_UpdateOrder\"()")).isEmpty());
  // No job is seeded in this test, so the refusal cannot come from priority 3 being in use.
  EXPECT_FALSE(FailureState(*clerk, QStringLiteral("SELECT \"sa_Row_Delete\"('LU_JobPriority', "
                                                   "ARRAY['JobPriorityID'], ARRAY['3'])"))
                   .isEmpty());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SortOrder\" FROM \"sa_FormAction\"")), QStringLiteral("5"));
  EXPECT_EQ(Priorities(), QStringLiteral("Urgent=1,High=2,Normal=3"));
  auto stranger = ClientNotLoggedIn();
  EXPECT_FALSE(FailureState(*stranger, QStringLiteral("SELECT * FROM \"SysAdmin_ListJobPriority\"()")).isEmpty());
}

// A form action: typed in its row, its form chosen by caption among the
// program's record forms and its procedure among those a form action can
// run, shown or hidden by "Visible" (ticked for a new one).
TEST_F(LookupMaintenanceDlgTest, AFormActionIsTypedWithItsProcedureAndVisibility) {
  TDynamicLookupMaintenanceDlg dlg;
  ASSERT_TRUE(dlg.GotoPage(QStringLiteral("Form Action")));
  TDataSet &rows = *dlg.TableDataSet(QStringLiteral("FormAction"));
  QTableView *grid = dlg.TableGrid(QStringLiteral("FormAction"));
  auto *model = qobject_cast<TDataSetModel *>(grid->model());
  ASSERT_NE(model, nullptr);
  Press(dlg.NewBtn);
  EXPECT_TRUE(rows.FieldByName(u"Visible").AsBoolean());
  // The new record's grid row is worked out once and used by both lambdas, so no other row may be
  // added or moved in between.
  const int row = model->RowOf(rows.RecNo() - 1);
  // Opens the cell, types, and has the delegate write the text into the model directly, so the
  // value is there at once without waiting for the event loop.
  const auto type = [&](const char *field, const QString &text) {
    const QModelIndex cell = model->index(row, model->ColumnOf(QString::fromLatin1(field)));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
    ASSERT_NE(editor, nullptr) << field;
    QTest::keyClicks(editor, text);
    grid->itemDelegateForIndex(cell)->setModelData(editor, model, cell);
    grid->closePersistentEditor(cell);
  };
  // A drop-down cell: what it offers, and the key of the row chosen written.
  const auto choose = [&](const char *field, const QString &key) {
    const QModelIndex cell = model->index(row, model->ColumnOf(QString::fromLatin1(field)));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // The drop-down is found by its object name, the field followed by "LuCmb", for example
    // "FormNameLuCmb".
    auto *combo = grid->findChild<TLookupComboBox *>(QString::fromLatin1(field) + QStringLiteral("LuCmb"));
    // ASSERT cannot be used in a lambda that returns a value, so the failure is recorded here and
    // an empty list is returned by hand.
    EXPECT_NE(combo, nullptr) << field;
    if (!combo)
      return QStringList();
    // The entries are read while the list is open, so they are the ones a user would see.
    combo->showPopup();
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
      offered << combo->itemText(i);
    combo->hidePopup();
    // The choice is made by key and not by the text shown: "TJobDetailsFrm" is set, and the cell
    // then reads "Job Details".
    combo->SetKeyValue(key);
    grid->itemDelegateForIndex(cell)->setModelData(combo, model, cell);
    grid->closePersistentEditor(cell);
    return offered;
  };
  const QStringList forms = choose("FormName", QStringLiteral("TJobDetailsFrm"));
  EXPECT_TRUE(forms.contains(QStringLiteral("Job Details"))) << forms.join(u',').toStdString();
  EXPECT_TRUE(forms.contains(QStringLiteral("Asset Policy")));
  EXPECT_FALSE(forms.contains(QStringLiteral("Lookup Maintenance"))) << "not a record form";
  EXPECT_EQ(model->index(row, model->ColumnOf(QStringLiteral("FormName"))).data().toString(),
            QStringLiteral("Job Details"));
  type("Caption", QStringLiteral("Close the job"));
  // The procedures offered: those users may run that take the record.
  const QStringList procedures = choose("StoredProc", QString::fromLatin1(kActionProc));
  EXPECT_TRUE(procedures.contains(QString::fromLatin1(kActionProc))) << procedures.join(u',').toStdString();
  EXPECT_FALSE(procedures.contains(QStringLiteral("SysAdmin_FormAction_UpdateOrder")));
  EXPECT_FALSE(procedures.contains(QStringLiteral("sa_Row_Delete")));
  // A new action starts out visible, so it is set to false to show that the saved value is the one
  // entered and not the default.
  rows.FieldByName(u"Visible").SetValue(false);
  Press(dlg.SaveBtn);
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
  // concat_ws writes a false boolean as "f" and leaves out nulls, so an unsaved field would
  // shorten the text and fail the comparison.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('/', \"FormName\", \"Caption\", \"StoredProc\", \"Visible\") "
                                  "FROM \"sa_FormAction\"")),
            QStringLiteral("TJobDetailsFrm/Close the job/%1/f").arg(QString::fromLatin1(kActionProc)));
}

// The certificate's document category is chosen in the category picker
// behind the cell's "...": OK takes the category chosen, Cancel nothing.
TEST_F(LookupMaintenanceDlgTest, ACertificatesCategoryIsChosenInTheCategoryPicker) {
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_DocumentCategory" ("DocumentCategoryID", "DocumentCategoryDesc") VALUES (91, 'Plans'), (92, 'Gas');
INSERT INTO "LU_Certificate" ("CertificateID", "CertificateDesc", "DocumentCategoryID") VALUES (1, 'Gas safety', 91);
)SQL"));
  TDynamicLookupMaintenanceDlg dlg;
  ASSERT_TRUE(dlg.GotoPage(QStringLiteral("Certificate")));
  QTableView *grid = dlg.TableGrid(QStringLiteral("Certificate"));
  auto *model = qobject_cast<TDataSetModel *>(grid->model());
  ASSERT_NE(model, nullptr);
  // This plain index is kept for both picks, which works as long as no row is added, removed or
  // moved meanwhile.
  const QModelIndex cell = model->index(0, model->ColumnOf(QStringLiteral("DocumentCategoryID")));
  // The cell shows the category's description while the field holds its key, 91.
  EXPECT_EQ(cell.data().toString(), QStringLiteral("Plans"));
  // Opens the cell's editor, clicks its picker button and answers the category dialog with OK or
  // Cancel.
  const auto pick = [&](bool ok, qint64 category) {
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QWidget *editor = grid->indexWidget(cell);
    ASSERT_NE(editor, nullptr);
    auto *button = editor->findChild<QToolButton *>(QStringLiteral("PickerBtn"));
    ASSERT_NE(button, nullptr);
    // Starts at a value that is not the expected key, so the check for 91 fails if the picker
    // never opened.
    qint64 preselected = -1;
    {
      // The answer must be in place before the click, because the click does not return until the
      // modal dialog is closed.
      auto answer = OnNextModal<TDocumentCategoryDlg>([&](TDocumentCategoryDlg &d) {
        // Read before the next line changes it, to learn which category the picker opened on.
        preselected = d.GetDocumentCategoryID();
        // The category is set before Cancel too, so the first pick shows that a choice made and
        // then cancelled is dropped.
        d.SetDocumentCategoryID(category);
        ok ? d.accept() : d.reject();
      });
      button->click();
    }
    // Holds for both picks: the first was cancelled, so the second one opens on 91 again.
    EXPECT_EQ(preselected, 91);
  };
  Press(dlg.EditBtn);
  pick(false, 92);
  EXPECT_EQ(cell.data().toString(), QStringLiteral("Plans"));
  pick(true, 92);
  EXPECT_EQ(cell.data().toString(), QStringLiteral("Gas"));
  // The cell already reads "Gas", but the table keeps 91 until Save is pressed.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DocumentCategoryID\" FROM \"LU_Certificate\"")), QStringLiteral("91"));
  Press(dlg.SaveBtn);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DocumentCategoryID\" FROM \"LU_Certificate\"")), QStringLiteral("92"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join(u'|').toStdString();
}

} // namespace
