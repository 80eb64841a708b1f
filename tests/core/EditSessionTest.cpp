// The edit session under the record forms and dialogs: a dialog's Cancel
// undoes exactly its own work inside its caller's edit, every list edited
// on the form's connection is saved or cancelled with the record, a save
// runs as declared steps that stop at the first failure, actions follow a
// state × rights table, and procedures are called by checked names.

#include "ChildList.h"
#include "EditSession.h"
#include "MaintenanceFrmFixture.h"
#include "StateRightsTable.h"
#include "TemplateFrmMenuBase.h"

#include <QAction>

namespace {

// The script runs once for every test suite derived from EditSessionTest, so each statement has to
// be repeatable. Inside the functions the inputs are qualified by the function's name, because in
// an SQL function a bare "Name" means the column: the condition would compare the column with
// itself and count every named widget. "Found" defaults to null, so a caller may pass "Name" alone
// and still read the count back.
const char *const kSessionSchema = R"SQL(
CREATE TABLE IF NOT EXISTS "WidgetSaveLog" ("Step" varchar(40) PRIMARY KEY);
CREATE OR REPLACE FUNCTION "Widget_Count"("Name" varchar, INOUT "Found" integer DEFAULT NULL)
LANGUAGE sql STABLE AS $$
  SELECT count(*)::integer FROM "Widget" w WHERE w."Name" = "Widget_Count"."Name"
$$;
CREATE OR REPLACE FUNCTION "Widget_ByCategoryID"("CategoryID" integer)
RETURNS TABLE ("WidgetID" integer, "Name" varchar) LANGUAGE sql STABLE AS $$
  SELECT w."WidgetID", w."Name" FROM "Widget" w WHERE w."CategoryID" = "Widget_ByCategoryID"."CategoryID"
  ORDER BY w."WidgetID"
$$;
)SQL";

class EditSessionTest : public MaintenanceFrmTest {
public:
  // The base's set-up goes first because PostgreSQL checks the body of an SQL function when it is
  // created, and these bodies read the "Widget" table.
  static void SetUpTestSuite() {
    MaintenanceFrmTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QString::fromUtf8(kSessionSchema));
  }

protected:
  // Joins the messages shown so far, either as the explanation of a failed expectation or to check
  // that nothing was said.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Counts committed rows only, since it asks outside the connection under test. To see rows still
  // inside an open edit, the tests query the editing connection itself.
  int Widgets(const QString &name) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"Widget\" WHERE \"Name\" = $1"), {Text(name)}).toInt();
  }
  // A widget row added through a list of holder's on connection.
  static TADOStoredProc *NewWidgetList(QObject *holder, TADOConnection *connection, int key = -1) {
    // The holder matters as much as the connection: a session recognises a list as its own by the
    // object it was created under. With the default key of -1 the list opens empty, ready for
    // AddRow.
    auto *list = new TADOStoredProc(holder);
    list->setObjectName(QStringLiteral("WidgetList"));
    list->SetConnection(connection);
    list->SetProcedureName(QStringLiteral("Widget_Details_ByWidgetID"));
    list->Parameters().ParamByName(u"@WidgetID").SetValue(key);
    list->Open();
    return list;
  }
  // Leaves the new row pending in dsInsert. The test either posts it or leaves it to the session's
  // PostAll or rollback, which is what many of these tests are about.
  static void AddRow(TDataSet &list, int key, const QString &name) {
    list.Append();
    list.FieldByName(u"WidgetID").SetValue(key);
    list.FieldByName(u"Name").SetValue(name);
  }
  // Opens a form on a freshly stored widget and takes it through browse into edit, so its
  // connection has a transaction open on return. The state is checked with EXPECT because the
  // ASSERT macros cannot be used in a function that returns a value.
  TWidgetDetailsFrm *EditedForm() {
    TWidgetDetailsFrm *form = Keep(OpenForm());
    form->SetPrimaryID(AddWidget(QStringLiteral("Record")));
    form->SetFormState(fsBrowse);
    Edit(*form);
    EXPECT_EQ(form->FormState, fsEdit);
    return form;
  }
};

// --- a dialog inside its caller's edit ----------------------------------------------

struct NestedCase {
  const char *label;
  // True posts the dialog's pending rows and commits; false rolls back without posting.
  bool dialogKeeps;
  bool callerKeeps;
  // Rows named "Caller", "Dialog", "After" and the stored "Old" afterwards.
  int caller, dialog, after, old;
};

class NestedSessionTest : public EditSessionTest, public ::testing::WithParamInterface<NestedCase> {};

// The caller's edit encloses the dialog's on one connection. The dialog adds two rows and deletes
// a stored one, ends, and the caller then goes on working before it ends too. The final counts
// show whose work survived which end.
TEST_P(NestedSessionTest, ADialogsCancelUndoesExactlyItsOwnWork) {
  const NestedCase &c = GetParam();
  const int old = AddWidget(QStringLiteral("Old"));
  TsaADOConnection connection;
  connection.SetConnectionString(ConnStr());
  connection.Open();
  // Declared after the connection, so both holders are destroyed before it, and the lists created
  // under them do not outlive the connection they use.
  QObject form, dialog;
  auto *caller = new TEditSession(&form);
  caller->SetConnection(&connection);
  caller->Begin();
  TADOStoredProc *callerRows = NewWidgetList(&form, &connection);
  AddRow(*callerRows, 90001, QStringLiteral("Caller"));
  // The caller's own row waits, unposted, while the dialog works.
  {
    auto *session = new TEditSession(&dialog);
    // Borrowing from the caller's session has to come before Begin. This session then ends inside
    // the caller's transaction and must not close it.
    session->Borrow(*caller);
    session->Begin();
    TADOStoredProc *rows = NewWidgetList(&dialog, &connection);
    AddRow(*rows, 90002, QStringLiteral("Dialog"));
    rows->Post();
    // Reads the widget stored before either edit began, so the dialog's end is tested on a delete
    // as well as on inserts.
    TADOStoredProc *stored = NewWidgetList(&dialog, &connection, old);
    stored->Delete();
    // A row the dialog has not posted yet goes with its end too.
    AddRow(*rows, 90003, QStringLiteral("Dialog"));
    EXPECT_TRUE(session->Owns(rows)) << "a list of the dialog is its session's";
    EXPECT_FALSE(caller->Owns(rows));
    // PostAll writes the pending 90003, which with 90002 makes two "Dialog" rows. It covers only
    // this session's lists: the caller's pending row must still be in dsInsert afterwards.
    if (c.dialogKeeps) {
      ASSERT_TRUE(session->PostAll());
    }
    c.dialogKeeps ? session->Commit() : session->Rollback();
    // Fails only when a transaction is open that the caller is not editing in. Together with the
    // assertion after the block that the transaction is open, it means the caller's edit is still
    // running.
    EXPECT_FALSE(connection.InTransaction() && !caller->Editing()) << "the caller's edit stays open";
    delete session;
  }
  ASSERT_TRUE(connection.InTransaction());
  EXPECT_EQ(callerRows->State(), TDataSetState::dsInsert) << "the caller's pending row is untouched";
  ASSERT_TRUE(caller->PostAll());
  // Work begun after the dialog has ended must still belong to the caller's edit, whichever way
  // the dialog ended.
  TADOStoredProc *after = NewWidgetList(&form, &connection);
  AddRow(*after, 90004, QStringLiteral("After"));
  after->Post();
  // The outer end decides for both: a dialog's commit is provisional until the caller commits.
  c.callerKeeps ? caller->Commit() : caller->Rollback();
  EXPECT_FALSE(connection.InTransaction());
  EXPECT_EQ(Widgets(QStringLiteral("Caller")), c.caller);
  EXPECT_EQ(Widgets(QStringLiteral("Dialog")), c.dialog);
  EXPECT_EQ(Widgets(QStringLiteral("After")), c.after);
  EXPECT_EQ(Widgets(QStringLiteral("Old")), c.old);
}

// In BothSave the counts are one "Caller" row, two "Dialog" rows, one "After" row and no "Old". In
// DialogCancels both "Dialog" rows go and "Old" is back, while the caller's two rows stay. Once
// the caller cancels, only "Old" is left, whatever the dialog chose.
INSTANTIATE_TEST_SUITE_P(Ends, NestedSessionTest,
                         ::testing::Values(NestedCase{"BothSave", true, true, 1, 2, 1, 0},
                                           NestedCase{"DialogCancels", false, true, 1, 0, 1, 1},
                                           NestedCase{"CallerCancels", true, false, 0, 0, 0, 1},
                                           NestedCase{"BothCancel", false, false, 0, 0, 0, 1}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(EditSessionTest, ADialogWithoutItsCallersTransactionHasOneOfItsOwn) {
  TsaADOConnection connection;
  connection.SetConnectionString(ConnStr());
  connection.Open();
  QObject dialog;
  // The cancelled pass comes first, so the second also shows that the connection can start a new
  // transaction after a rollback. Only 90011 is kept, hence the count of 1.
  for (const bool keep : {false, true}) {
    auto *session = new TEditSession(&dialog);
    // Nothing is open on the connection here, so Begin has to start a transaction and the
    // session's own end has to close it, unlike a dialog inside its caller's edit.
    session->Borrow(&connection);
    session->Begin();
    EXPECT_TRUE(connection.InTransaction());
    TADOStoredProc *rows = NewWidgetList(&dialog, &connection);
    AddRow(*rows, keep ? 90011 : 90010, QStringLiteral("Alone"));
    ASSERT_TRUE(session->PostAll());
    keep ? session->Commit() : session->Rollback();
    EXPECT_FALSE(connection.InTransaction());
    delete session;
    // The dialog object lives through both passes, so the list is removed by hand to keep it out
    // of the next pass's session.
    delete rows;
  }
  EXPECT_EQ(Widgets(QStringLiteral("Alone")), 1);
}

// A dialog declares its lists before it knows its caller's connection: a
// list of several inputs runs on that connection too once it is borrowed,
// and follows its source's field.
TEST_F(EditSessionTest, AListOfInputsDeclaredBeforeTheBorrowRunsOnTheCallersConnection) {
  TsaADOConnection connection;
  connection.SetConnectionString(ConnStr());
  connection.Open();
  Sql(QStringLiteral("INSERT INTO \"Widget\" (\"WidgetID\", \"Name\", \"CategoryID\") VALUES (90020, 'Borrowed', 7)"));
  QObject dialog;
  auto *session = new TEditSession(&dialog);
  // Its current row, widget 90020, supplies the category 7 that the declared list takes as input.
  TADOStoredProc *source = NewWidgetList(&dialog, &connection, 90020);
  // The session has no connection yet, so the declaration can only record the procedure and where
  // its input comes from. The connection is expected to reach the list through Borrow.
  TADOStoredProc *list = session->DeclareList(
      QStringLiteral("Widget_ByCategoryID"),
      {{.Param = QStringLiteral("CategoryID"), .Source = source, .SourceField = QStringLiteral("CategoryID")}});
  session->Borrow(&connection);
  session->Begin();
  EXPECT_EQ(list->Connection(), &connection);
  // Reads the source's field at this moment: category 7 matches widget 90020 alone, hence one row.
  session->Reread(list);
  ASSERT_TRUE(list->Active());
  EXPECT_EQ(list->RecordCount(), 1);
  session->Rollback();
  delete session;
}

// A list whose rows follow what other lists write is read again after each
// of their posts and deletes, where it stands, without the window's help;
// one holding an edit of its own is left alone.
TEST_F(EditSessionTest, AListDeclaredToFollowWritesIsReadAgainAfterEachPostAndDelete) {
  TsaADOConnection connection;
  connection.SetConnectionString(ConnStr());
  connection.Open();
  QObject dialog;
  auto *session = new TEditSession(&dialog);
  session->SetConnection(&connection);
  TADOStoredProc *writer = NewWidgetList(&dialog, &connection);
  // The input is a function and not a field of another list; it supplies category 9 each time the
  // rows are read.
  TADOStoredProc *sameCategory = session->DeclareList(
      QStringLiteral("Widget_ByCategoryID"), {{.Param = QStringLiteral("CategoryID"), .Value = [] { return 9; }}});
  session->RefreshAfterWrites(sameCategory, {writer});
  session->Begin();
  // The first read is made explicitly, as nothing has been written yet to cause one. It gives the
  // empty starting point that the later counts are compared with.
  session->Reread(sameCategory);
  ASSERT_TRUE(sameCategory->Active());
  EXPECT_EQ(sameCategory->RecordCount(), 0);

  // The writer and the following list share a connection, so the row shows up in the second list
  // as soon as it is posted, before any commit.
  AddRow(*writer, 90030, QStringLiteral("Followed"));
  writer->FieldByName(u"CategoryID").SetValue(9);
  writer->Post();
  EXPECT_EQ(sameCategory->RecordCount(), 1) << "read again after the post";
  AddRow(*writer, 90031, QStringLiteral("Followed too"));
  writer->FieldByName(u"CategoryID").SetValue(9);
  writer->Post();
  ASSERT_EQ(sameCategory->RecordCount(), 2);
  // Places the following list on 90031, the very row the writer is about to delete, so that the
  // reread has to cope with its current row being gone and settle on 90030.
  sameCategory->Last();
  writer->Delete();
  EXPECT_EQ(sameCategory->RecordCount(), 1) << "read again after the delete";
  EXPECT_EQ(sameCategory->FieldByName(u"WidgetID").AsInteger(), 90030);
  session->Rollback();
  delete session;
}

// --- nothing unsaved is dropped ---------------------------------------------------------

TEST_F(EditSessionTest, AListEditedOnTheFormsConnectionOutsideTheFormFailsLoudly) {
  TWidgetDetailsFrm *form = EditedForm();
  // Created without a holder, so no session can claim it although it uses the form's connection.
  TADOStoredProc stray;
  stray.setObjectName(QStringLiteral("StrayList"));
  stray.SetConnection(form->FormConnection);
  stray.SetProcedureName(QStringLiteral("Widget_Details_ByWidgetID"));
  stray.Parameters().ParamByName(u"@WidgetID").SetValue(-1);
  stray.Open();
  try {
    // The refusal has to come at Append, before the user could type anything that no Save would
    // write. The message must name the dataset so that the stray list can be found.
    stray.Append();
    FAIL() << "an edit outside every session was allowed";
  } catch (const EDatabaseError &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("StrayList"))) << e.Message().toStdString();
  }
  Cancel(*form);
}

// The same for a dialog, on a connection of its own or on its caller's: a
// list of the dialog is the dialog's session's, and its Cancel takes the
// row back; a list edited there by nobody's window is refused, and so is a
// list of the dialog edited on a connection no session edits on.
TEST_F(EditSessionTest, AListEditedOnADialogsConnectionOutsideTheDialogFailsLoudly) {
  TWidgetDetailsFrm *form = EditedForm();
  // Tries to start an edit and expects an EDatabaseError naming the list. It serves both ways of
  // being outside: a list with no holder, and a list of the dialog on the wrong connection.
  const auto expectRefused = [](TDataSet &list) {
    try {
      list.Append();
      ADD_FAILURE() << list.objectName().toStdString() << ": an edit outside every session was allowed";
    } catch (const EDatabaseError &e) {
      EXPECT_TRUE(e.Message().contains(list.objectName())) << e.Message().toStdString();
    }
  };
  // The form stays in edit through both passes. Its open transaction is what the second pass
  // borrows, and the first pass must leave it alone.
  for (const bool borrowed : {false, true}) {
    SCOPED_TRACE(borrowed ? "on the caller's connection" : "on a connection of its own");
    TsaADOConnection own;
    own.SetConnectionString(ConnStr());
    own.Open();
    TADOConnection *connection = borrowed ? static_cast<TADOConnection *>(form->FormConnection) : &own;
    TTemplateMenuBaseDlg dialog;
    borrowed ? dialog.Session->Borrow(connection) : dialog.Session->SetConnection(connection);
    dialog.Session->Begin();
    TADOStoredProc *mine = NewWidgetList(&dialog, connection);
    AddRow(*mine, 90040, QStringLiteral("Mine"));
    EXPECT_TRUE(dialog.Session->Owns(mine));
    TADOStoredProc stray;
    stray.setObjectName(QStringLiteral("StrayList"));
    stray.SetConnection(connection);
    stray.SetProcedureName(QStringLiteral("Widget_Details_ByWidgetID"));
    stray.Parameters().ParamByName(u"@WidgetID").SetValue(-1);
    stray.Open();
    expectRefused(stray);
    TsaADOConnection elsewhere;
    elsewhere.SetConnectionString(ConnStr());
    elsewhere.Open();
    // This list does belong to the dialog, but no session edits on its connection, so its rows
    // would be neither saved nor cancelled with the dialog. Ownership therefore needs both the
    // holder and the connection to match.
    TADOStoredProc *outside = NewWidgetList(&dialog, &elsewhere);
    outside->setObjectName(QStringLiteral("OutsideList"));
    expectRefused(*outside);
    // The connection elsewhere is declared after the dialog and so destroyed before it. Deleting
    // the list now keeps it from outliving its connection.
    delete outside;
    // Ends the session through the dialog's real Cancel button. Only a transaction of the dialog's
    // own is closed by it; a borrowed one stays open.
    dialog.TemplateCancelBtn->click();
    EXPECT_EQ(mine->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(connection->InTransaction(), borrowed) << "the caller's edit stays open";
    // Counted inside the caller's edit, which would still hold the row.
    EXPECT_EQ(QString::fromUtf8(connection->Exec(QStringLiteral("SELECT count(*) FROM \"Widget\" WHERE \"Name\" = 'Mine'"))
                                    .Value(0, 0)),
              QStringLiteral("0"));
  }
  Cancel(*form);
  // The refusals came as exceptions and the cancels needed no question, so no message may have
  // been shown.
  EXPECT_EQ(Said(), std::string());
}

// A list of the form that no declaration names: a row typed into it, then
// what the user does next; the rows in the database each time.
struct LossCase {
  const char *label;
  // Runs between typing the row and ending the edit, with the row still pending when it starts.
  std::function<void(TWidgetDetailsFrm &, TADOStoredProc &)> then;
  int rowsWhileEditing; // seen by another session before the end
  bool save;            // the end: Save or Cancel
  // Committed rows named "Typed" once the record is saved or cancelled.
  int rowsAfter;
};

class NoLossTest : public EditSessionTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(NoLossTest, AnUndeclaredListOfTheFormIsSavedOrCancelledWithTheRecord) {
  const LossCase &c = GetParam();
  TWidgetDetailsFrm *form = EditedForm();
  // Nothing is declared to the session: being held by the form and using its connection is enough
  // for the list to be owned.
  TADOStoredProc *extra = NewWidgetList(form, form->FormConnection);
  AddRow(*extra, 90020, QStringLiteral("Typed"));
  EXPECT_TRUE(form->Session->Owns(extra));
  c.then(*form, *extra);
  // Some of the steps post the row, but only inside the form's transaction, so a count from
  // outside must still be 0.
  EXPECT_EQ(Widgets(QStringLiteral("Typed")), c.rowsWhileEditing) << "nothing is committed before Save";
  c.save ? Save(*form) : Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Widgets(QStringLiteral("Typed")), c.rowsAfter);
  EXPECT_NE(extra->State(), TDataSetState::dsInsert) << "no row is left pending";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, NoLossTest,
    ::testing::Values(
        LossCase{"Save", [](TWidgetDetailsFrm &, TADOStoredProc &) {}, 0, true, 1},
        LossCase{"ChangeRow",
                 [](TWidgetDetailsFrm &, TADOStoredProc &list) {
                   // Moving off the pending row posts it, which is why the list is back in
                   // dsBrowse before any Save.
                   list.First();
                   EXPECT_EQ(list.State(), TDataSetState::dsBrowse);
                 },
                 0, true, 1},
        LossCase{"Reread",
                 [](TWidgetDetailsFrm &, TADOStoredProc &list) {
                   // Closing a list with a row pending must not drop it: Save is expected to leave
                   // one row.
                   list.Close();
                   list.Open();
                 },
                 0, true, 1},
        LossCase{"ReadTheRecordAgain", [](TWidgetDetailsFrm &f, TADOStoredProc &) { f.SetPrimaryID(f.PrimaryID); }, 0,
                 true, 1},
        LossCase{"Cancel", [](TWidgetDetailsFrm &, TADOStoredProc &) {}, 0, false, 0},
        LossCase{"RereadThenCancel",
                 [](TWidgetDetailsFrm &, TADOStoredProc &list) { list.Requery(); }, 0, false, 0},
        // A stored row edited, then removed by a procedure of its own (which
        // reads the list again): deleted once, its edit not written after.
        LossCase{"RemovedAfterAnEdit",
                 [](TWidgetDetailsFrm &f, TADOStoredProc &list) {
                   // Stores the typed row inside the edit, then leaves a change to Qty pending, so
                   // that the delete meets a list with unsaved work on the row being removed.
                   list.Post();
                   list.Edit();
                   list.FieldByName(u"Qty").SetValue(3);
                   auto *rows = new TChildList(
                       f.Session, &list,
                       {.TableName = QStringLiteral("Widget"),
                        .KeyField = QStringLiteral("WidgetID"),
                        .ParentField = QStringLiteral("CategoryID"),
                        .Noun = QStringLiteral("ExtraWidget"),
                        .DeleteWith = [&f](TDataSet &ds) {
                          // The delete runs on the form's connection, inside the edit's
                          // transaction, and so takes effect only with Save. The requery that
                          // follows takes the removed row out of the list.
                          f.FormConnection->Exec(QStringLiteral("DELETE FROM \"Widget\" WHERE \"WidgetID\" = $1"),
                                                 {SqlParam::Text(ds.FieldByName(u"WidgetID").AsString().toUtf8())});
                          ds.Requery();
                        }});
                   // Afterwards the list must be in dsBrowse: a Qty change still pending would be
                   // written by Save to a row that no longer exists.
                   rows->DeleteAction->trigger();
                   EXPECT_EQ(list.State(), TDataSetState::dsBrowse);
                 },
                 0, true, 0}),
    [](const auto &info) { return std::string(info.param.label); });

struct RefusedListCase {
  const char *label;
  const char *caption; // given to the session for the list; empty: none
  // The full text of the one message expected, caption included when there is one.
  const char *told;
};

class RefusedListTest : public EditSessionTest, public ::testing::WithParamInterface<RefusedListCase> {};

// The list is named by the caption the form gave it, never by the name of
// its dataset, which means nothing to the user.
TEST_P(RefusedListTest, SaveStopsSayingWhyInTheUsersWords) {
  const RefusedListCase &c = GetParam();
  TWidgetDetailsFrm *form = EditedForm();
  TADOStoredProc *extra = NewWidgetList(form, form->FormConnection);
  // A name that differs from the caption, so the exact comparison of the message would show it if
  // it leaked through.
  extra->setObjectName(QStringLiteral("ExtraWidgetsSP"));
  // Without a caption Own is not called at all, and the list is still saved with the form merely
  // by belonging to it.
  if (*c.caption)
    form->Session->Own(extra, QString::fromUtf8(c.caption));
  // The record's own key: the list's row cannot be written.
  AddRow(*extra, form->PrimaryID, QStringLiteral("Clash"));
  // Has to be set up before Save, since the message is shown and answered while the save runs.
  messages.Expect(QStringLiteral("already used"), mrOk);
  Save(*form);
  EXPECT_EQ(messages.Texts(), QStringList{QString::fromUtf8(c.told)});
  EXPECT_EQ(form->FormState, fsEdit) << "the edit stays for the user to correct";
  EXPECT_TRUE(form->FormConnection->InTransaction());
  EXPECT_EQ(extra->State(), TDataSetState::dsInsert);
  // The refused row is still pending with its typed values, so correcting the key is enough for
  // the second Save to store it.
  extra->FieldByName(u"WidgetID").SetValue(90030);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Widgets(QStringLiteral("Clash")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RefusedListTest,
    ::testing::Values(RefusedListCase{"Captioned", "Extra widgets",
                                      "Extra widgets: This value is already used by another record. Please enter a "
                                      "different one."},
                      RefusedListCase{"Uncaptioned", "",
                                      "This value is already used by another record. Please enter a different one."}),
    [](const auto &info) { return std::string(info.param.label); });

// --- dependent lists ----------------------------------------------------------------------

TEST_F(EditSessionTest, AListFollowingAFieldIsReadAgainClearsItsDependentsAndFillsTheOnlyCandidate) {
  const int red = AddWidget(QStringLiteral("Red one"));
  const int blue1 = AddWidget(QStringLiteral("Blue one"));
  const int blue2 = AddWidget(QStringLiteral("Blue two"));
  // Puts the red widget alone in category 1 and both blue ones in category 2, which gives one
  // category with a single candidate and one with two.
  Sql(QStringLiteral("UPDATE \"Widget\" SET \"CategoryID\" = CASE WHEN \"WidgetID\" = $1 THEN 1 ELSE 2 END "
                     "WHERE \"WidgetID\" IN ($1, $2, $3)"),
      {Int(red), Int(blue1), Int(blue2)});
  TWidgetDetailsFrm *form = Keep(OpenForm());
  TADOStoredProc *sameCategory = form->Session->DeclareDependentList(
      QStringLiteral("Widget_ByCategoryID"), {.Source = form->MainDataSet,
                                              .SourceField = QStringLiteral("CategoryID"),
                                              .FollowsField = true,
                                              .ClearOnChange = {QStringLiteral("Code")},
                                              .FillOnlyCandidate = QStringLiteral("Qty"),
                                              .CandidateKey = QStringLiteral("WidgetID")});
  // Stored with a code but no category. The list's input is therefore null, which equals no
  // category, so it has no rows, and the code gives the later clearing something to remove.
  form->SetPrimaryID(AddWidget(QStringLiteral("Record"), QStringLiteral("C-1")));
  form->SetFormState(fsBrowse);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(sameCategory->RecordCount(), 0) << "no category yet";
  TDataSet &record = *form->MainDataSet;
  record.Edit();
  // Setting the field is enough to trigger the reread; no post is needed. The record's own new
  // category is still unposted, so the list holds the two blue widgets and not the record as well.
  record.FieldByName(u"CategoryID").SetValue(2);
  EXPECT_EQ(sameCategory->RecordCount(), 2);
  EXPECT_TRUE(record.FieldByName(u"Code").IsNull()) << "ClearOnChange";
  EXPECT_TRUE(record.FieldByName(u"Qty").IsNull()) << "two candidates: none chosen";
  // Category 1 leaves the red widget as sole candidate, so its WidgetID, named by CandidateKey, is
  // written into Qty.
  record.FieldByName(u"CategoryID").SetValue(1);
  ASSERT_EQ(sameCategory->RecordCount(), 1);
  EXPECT_EQ(record.FieldByName(u"Qty").AsInteger(), red) << "the only candidate";
  Cancel(*form);
}

// --- the save pipeline ----------------------------------------------------------------------

// The job form's save as declared steps (its confirmation, its record's
// validation and post, and its commit are the framework's).
struct TStepDecl {
  const char *name;
  TSavePhase phase;
};
// Listed in the order the steps must run, so an index here serves as a step's Order and as a
// case's failAt. Indexes 0 to 15 come before the commit and 16 to 19 after it; the phases must
// stay in this sequence for the tests' arithmetic to hold.
const TStepDecl kJobSave[] = {
    {"Post document links", TSavePhase::BeforeValidation},
    {"Transfer documents", TSavePhase::BeforeValidation},
    {"Post comment", TSavePhase::BeforeValidation},
    {"Payment flags", TSavePhase::BeforeValidation},
    {"Post lines", TSavePhase::BeforeValidation},
    {"Store attribute", TSavePhase::BeforeValidation},
    {"Line rules", TSavePhase::Validation},
    {"Attach project", TSavePhase::BeforePost},
    {"Clear lock", TSavePhase::BeforePost},
    {"Insurance warning", TSavePhase::AfterPost},
    {"Warranty warning", TSavePhase::AfterPost},
    {"Authorisation warning", TSavePhase::AfterPost},
    {"Create purchase order", TSavePhase::AfterPost},
    {"Update asset status", TSavePhase::AfterPost},
    {"Sync purchase order", TSavePhase::AfterPost},
    {"Sync sales invoice", TSavePhase::AfterPost},
    {"Check status change", TSavePhase::AfterCommit},
    {"Change history", TSavePhase::AfterCommit},
    {"Transmit", TSavePhase::AfterCommit},
    {"Notify", TSavePhase::AfterCommit},
};
constexpr int kSteps = int(std::size(kJobSave));

class TTwentyStepFrm : public TWidgetDetailsFrm {
public:
  TTwentyStepFrm() {
    // Declared last step first: the order comes from phase and order alone.
    for (int i = kSteps - 1; i >= 0; --i) {
      const QString name = QString::fromLatin1(kJobSave[i].name);
      // The step reads FailAt and Throws when it runs, not when it is declared, so a test can set
      // them on the finished form and clear them for a second save.
      DeclareSaveStep({.Name = name, .Phase = kJobSave[i].phase, .Order = i, .Run = [this, name] {
                         // Recorded before the step can fail, so the failing step counts among
                         // those that ran.
                         Ran << name;
                         if (name == FailAt && !Throws)
                           return false;
                         // Reached only with Throws set, as a plain refusal has already returned
                         // false. Either way the step fails before its insert and leaves no row in
                         // the log.
                         if (name == FailAt)
                           throw EDatabaseError(QStringLiteral("the server said no"));
                         // Each step before the commit writes inside the edit.
                         if (FormConnection->InTransaction())
                           FormConnection->Exec(QStringLiteral("INSERT INTO \"WidgetSaveLog\" VALUES ($1)"),
                                                {SqlParam::Text(name.toUtf8())});
                         return true;
                       }});
    }
  }
  QStringList Ran;
  // Name of the step to fail; while empty it matches no step and all of them succeed.
  QString FailAt;
  bool Throws = false;
};

struct StopCase {
  const char *label;
  int failAt; // index into kJobSave; -1 none
  bool throws;
};

class SavePipelineTest : public EditSessionTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SavePipelineTest, StepsRunInPhaseAndOrderAndTheFirstFailureStopsTheSave) {
  const StopCase &c = GetParam();
  TTwentyStepFrm *form = nullptr;
  As(dm.get(), [&] { form = Keep(new TTwentyStepFrm); });
  form->SetPrimaryID(AddWidget(QStringLiteral("Job")));
  form->SetFormState(fsBrowse);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  QStringList all;
  for (const TStepDecl &s : kJobSave)
    all << QString::fromLatin1(s.name);
  if (c.failAt >= 0)
    form->FailAt = all[c.failAt];
  form->Throws = c.throws;
  // A failure in this phase comes too late to keep the edit open: the record is already stored, so
  // the form is expected back in browse.
  const bool afterCommit = c.failAt >= 0 && kJobSave[c.failAt].phase == TSavePhase::AfterCommit;
  // An exception is reported under the name of its step. A step that returns false is expected to
  // have given its own reasons, so no message is prepared for it.
  if (c.failAt >= 0 && c.throws)
    messages.Expect(all[c.failAt] + QStringLiteral(": the server said no"), mrOk);
  Save(*form);
  // With failAt 7, eight names are recorded: the seven steps that succeeded and the one that
  // failed.
  const int ran = c.failAt >= 0 ? c.failAt + 1 : kSteps;
  EXPECT_EQ(form->Ran, all.mid(0, ran)) << "in order, and nothing after the failing step";
  // The framework posts the lists before the form's six early steps, validates the record just
  // before "Line rules" and checks it just after. The remaining steps from index 7 on follow
  // without a break.
  const QStringList declared = QStringList{QStringLiteral("Post lists")} + all.mid(0, 6) +
                               QStringList{QStringLiteral("Validate record"), all[6], QStringLiteral("Check record")} +
                               all.mid(7);
  EXPECT_EQ(form->Session->Pipeline.StepNames(), declared) << "the framework's steps among the form's";
  // Both endings leave 16 log rows, one for each step before the commit. Steps after it find no
  // open transaction and write none, so even a failure at index 17 does not change the number.
  if (c.failAt < 0 || afterCommit) {
    EXPECT_EQ(form->FormState, fsBrowse) << Said();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"WidgetSaveLog\"")), QStringLiteral("16"));
    return;
  }
  // The edit and its transaction stay, with what the steps before wrote.
  EXPECT_EQ(form->FormState, fsEdit);
  ASSERT_TRUE(form->FormConnection->InTransaction());
  // Seen from inside the edit, each step before the failing one has left a row: failing at index 7
  // gives 7. From outside the count is still 0.
  EXPECT_EQ(form->FormConnection->Exec(QStringLiteral("SELECT count(*) FROM \"WidgetSaveLog\"")).Value(0, 0),
            QByteArray::number(c.failAt));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"WidgetSaveLog\"")), QStringLiteral("0"));
  // Put right, the save runs through.
  form->FailAt.clear();
  form->Ran.clear();
  // The log is keyed by step, and the first attempt's rows are still in the open transaction;
  // without this delete the repeated steps would break the primary key.
  form->FormConnection->Exec(QStringLiteral("DELETE FROM \"WidgetSaveLog\""));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(form->Ran, all);
}

// The indexes pick a failure in every phase, by refusal or by exception. Index 15 is the last step
// before the commit, where the most work is waiting to be kept or lost.
INSTANTIATE_TEST_SUITE_P(Stops, SavePipelineTest,
                         ::testing::Values(StopCase{"AllRun", -1, false}, StopCase{"FirstRefuses", 0, false},
                                           StopCase{"ValidationRefuses", 6, false},
                                           StopCase{"BeforePostThrows", 7, true},
                                           StopCase{"AfterPostRefuses", 13, false},
                                           StopCase{"LastBeforeCommitThrows", 15, true},
                                           StopCase{"AfterCommitThrows", 17, true}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- record state × rights ----------------------------------------------------------------------

// Part of the job form's state switch over the widget: "Active" stands for
// the job's priced-up flag.
class TStateTableFrm : public TWidgetDetailsFrm {
public:
  explicit TStateTableFrm(std::function<bool(const QString &)> hasRight) {
    PriceUpAction = DeclareAction({.Name = QStringLiteral("PriceUpAction"), .Text = QStringLiteral("Price Up")});
    CopyAction = DeclareAction({.Name = QStringLiteral("CopyJobAction"), .Text = QStringLiteral("Copy")});
    NewLabourAction = DeclareAction({.Name = QStringLiteral("NewLabourAction"), .Text = QStringLiteral("New")});
    PricedUpBox = DeclareAction({.Name = QStringLiteral("PricedUpLabourCB"), .Text = QStringLiteral("Priced Up")});
    Rights = Session->Rights(std::move(hasRight));
    Rights->SetRecord(MainDataSet, QStringLiteral("Active"));
    // A null flag counts as not priced up, so both values have to be listed.
    const QVariantList notPricedUp{false, QVariant()};
    // The conditions within a row must all hold, while several rows for one target are
    // alternatives. "New" labour is therefore enabled in edit when the job is not priced up, or
    // when the user may edit priced-up jobs.
    Rights->Add({
        {.Target = PriceUpAction, .In = InBrowse, .Rights = {QStringLiteral("EditPricedUpAction")}},
        {.Target = CopyAction, .In = InBrowse, .Rights = {QStringLiteral("CopyJobAction")},
         .Also = [this] { return PrimaryID >= 1; }},
        {.Target = NewLabourAction, .In = InEditing, .StateValues = notPricedUp},
        {.Target = NewLabourAction, .In = InEditing, .Rights = {QStringLiteral("EditPricedUpAction")}},
        {.Target = PricedUpBox, .In = InEditing, .Rights = {QStringLiteral("EditPricedUpAction")}},
    });
  }
  TStateRightsTable *Rights = nullptr;
  QAction *PriceUpAction, *CopyAction, *NewLabourAction, *PricedUpBox;
};

struct RightsCase {
  const char *label;
  bool mayEditPricedUp;
  bool pricedUp;
  // Enabled in browse: PriceUp, Copy; in edit: NewLabour, PricedUpBox.
  bool priceUp, copy, newLabour, pricedUpBox;
};

class StateRightsTest : public EditSessionTest, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(StateRightsTest, ActionsFollowStateRecordAndRightsReadOnce) {
  const RightsCase &c = GetParam();
  // Collects every question put to the rights function, to show at the end that none was asked
  // twice.
  QStringList asked;
  TStateTableFrm *form = nullptr;
  As(dm.get(), [&] {
    form = Keep(new TStateTableFrm([&](const QString &right) {
      asked << right;
      // The right to copy is granted in every case; only the right over priced-up jobs varies.
      return right == QLatin1String("CopyJobAction") || (c.mayEditPricedUp && right == QLatin1String("EditPricedUpAction"));
    }));
  });
  const int key = AddWidget(QStringLiteral("Job"));
  Sql(QStringLiteral("UPDATE \"Widget\" SET \"Active\" = $1 WHERE \"WidgetID\" = $2"),
      {Text(c.pricedUp ? QStringLiteral("true") : QStringLiteral("false")), Int(key)});
  form->SetPrimaryID(key);
  form->SetFormState(fsBrowse);
  EXPECT_EQ(form->PriceUpAction->isEnabled(), c.priceUp);
  EXPECT_EQ(form->CopyAction->isEnabled(), c.copy);
  // Disabled in browse whatever the rights are, since both of its rows apply to editing only.
  EXPECT_FALSE(form->NewLabourAction->isEnabled());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(form->NewLabourAction->isEnabled(), c.newLabour);
  EXPECT_EQ(form->PricedUpBox->isEnabled(), c.pricedUpBox);
  EXPECT_FALSE(form->PriceUpAction->isEnabled());
  Cancel(*form);
  // Sorted because only the set of questions matters, not their order. "EditPricedUpAction" stands
  // in three rows and is needed in both form states, yet may appear once.
  asked.sort();
  EXPECT_EQ(asked, (QStringList{QStringLiteral("CopyJobAction"), QStringLiteral("EditPricedUpAction")}))
      << "each right is read once for the form";
}

// "New" labour shows the two alternative rows at work: without the right it is enabled on an open
// job and disabled on a priced-up one, and with the right it is enabled on both.
INSTANTIATE_TEST_SUITE_P(
    Matrix, StateRightsTest,
    ::testing::Values(RightsCase{"OpenJobWithRight", true, false, true, true, true, true},
                      RightsCase{"OpenJobWithoutRight", false, false, false, true, true, false},
                      RightsCase{"PricedUpWithRight", true, true, true, true, true, true},
                      RightsCase{"PricedUpWithoutRight", false, true, false, true, false, false}),
    [](const auto &info) { return std::string(info.param.label); });

// --- typed procedure calls ------------------------------------------------------------------------

TEST_F(EditSessionTest, ATypedCallReadsItsOutputsAndRefusesMisspeltNames) {
  AddWidget(QStringLiteral("Counted"));
  AddWidget(QStringLiteral("Counted"));
  TADOConnection &c = *dm->ADOConnection;
  // Only the input is passed. "Found" falls back to its null default and comes back as an output
  // holding 2, one for each widget added above.
  EXPECT_EQ(Call(c, QStringLiteral("Widget_Count"), {{QStringLiteral("Name"), QStringLiteral("Counted")}}).Out<int>(
                QStringLiteral("Found")),
            2);
  struct Misspelt {
    const char *procedure;
    const char *input;
    const char *output;
    const char *named;
  };
  // Each case misspells one name only: the input, the output or the procedure. The call and the
  // reading of its output share one try block, so the error may come from either.
  for (const Misspelt &m : {Misspelt{"Widget_Count", "Nmae", "Found", "Nmae"},
                            Misspelt{"Widget_Count", "Name", "Fuond", "Fuond"},
                            Misspelt{"Widget_Cuont", "Name", "Found", "Widget_Cuont"}}) {
    try {
      Call(c, QString::fromLatin1(m.procedure), {{QString::fromLatin1(m.input), QStringLiteral("Counted")}})
          .Out<int>(QString::fromLatin1(m.output));
      ADD_FAILURE() << m.named << " was accepted";
    } catch (const EDatabaseError &e) {
      EXPECT_TRUE(e.Message().contains(QString::fromLatin1(m.procedure))) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QString::fromLatin1(m.named))) << e.Message().toStdString();
    }
  }
}

TEST_F(EditSessionTest, AListOpenedWithTypedInputsReadsItsRowsAndRefusesMisspeltNames) {
  AddWidget(QStringLiteral("Listed"));
  TADOConnection &c = *dm->ADOConnection;
  TADOStoredProc list;
  list.SetConnection(&c);
  // The ";1" suffix here and the "@" before the input are not part of the function's names in the
  // schema; both spellings must still find it.
  list.SetProcedureName(QStringLiteral("Widget_ByCategoryID;1"));
  // An empty QVariant is passed as null. The list must open normally and be empty, because a
  // comparison with null matches no row, not even a widget without a category.
  OpenWith(list, {{QStringLiteral("@CategoryID"), QVariant()}});
  EXPECT_TRUE(list.Active());
  EXPECT_EQ(list.RecordCount(), 0) << "no widget has a null category";
  try {
    // The list is still open from the call above. The misspelt input must raise an error naming
    // both the procedure and the input, and not be ignored.
    OpenWith(list, {{QStringLiteral("CategoryId_"), 1}});
    ADD_FAILURE() << "a misspelt input was accepted";
  } catch (const EDatabaseError &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("Widget_ByCategoryID"))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("CategoryId_"))) << e.Message().toStdString();
  }
}

} // namespace
