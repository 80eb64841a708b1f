// The schedule form on a real server: New then Cancel leaves nothing; Edit
// of a schedule another user holds is refused; "Create Day" stays within
// 25 days; a client with one department and one tenant fills both; two
// providers on one frequency stop the save on the Checks tab; the assets
// are removed, moved and transferred inside the edit only, with the site
// fixed while the schedule has assets; choosing a check's provider gives it
// to its frequency; "Create Jobs" only on a saved schedule in browse.

#include "DataSetModel.h"
#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "DlgMemo.h"
#include "DlgSelectSchedule.h"
#include "Connection.h"
#include "FrmScheduleDetails.h"
#include "LookupComboBox.h"
#include "ProcCall.h"
#include "ScheduleAssetsPage.h"
#include "ScheduleChecksPage.h"
#include "SchedulePlanPage.h"
#include "Schedules.h"
#include "ScriptedMessages.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QFile>
#include <QItemSelectionModel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Client 11 has two departments; client 14 one department (71) and one
// tenant (72). Providers 12 (one technician, 21) and 13 (two, 22 and 23).
// Site 41 (building 51) holds assets 81, 82 (chillers) and 84 (a lift);
// schedule 301 there maintains them in that order with the chillers'
// monthly and yearly checks and the lift's monthly check, all by provider
// 13; schedule 302 is another of site 41, schedule 303 of site 42.
const char *const kScheduleFormData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES
  (11, 'City Council'), (12, 'Coolair'), (13, 'Liftco'), (14, 'Solo Client');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES
  (911, 11, 1), (912, 12, 2), (913, 13, 2), (914, 14, 1);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (21, 12, 'Ann', 'Tech'), (22, 13, 'Bob', 'Lift'), (23, 13, 'Cy', 'Lift');
INSERT INTO "CompanyDepartment" ("CompanyDepartmentID", "CompanyID", "DepartmentDesc") VALUES
  (71, 14, 'Facilities'), (73, 11, 'Parks'), (74, 11, 'Roads');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (72, 14, 'Cafe');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'Civic Centre', 11), (42, 'Depot', 11);
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (51, 41, 'Town Hall');
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") VALUES (31, 'Chiller'), (32, 'Lift');
INSERT INTO "LU_Frequency" ("FrequencyID", "FrequencyName", "FrequencyDays") VALUES
  (91, 'Monthly check', 30), (92, 'Yearly check', 365);
INSERT INTO "AssetTypeFrequency" ("AssetTypeFrequencyID", "AssetTypeID", "FrequencyID", "Description") VALUES
  (61, 31, 91, 'Chiller monthly'), (62, 31, 92, 'Chiller yearly'), (63, 32, 91, 'Lift monthly');
INSERT INTO "Asset" ("AssetID", "AssetNo", "AssetName", "SiteID", "SiteBuildingID", "AssetTypeID") VALUES
  (81, 'A-81', 'Chiller 1', 41, 51, 31), (82, 'A-82', 'Chiller 2', 41, 51, 31), (84, 'A-84', 'Lift', 41, 51, 32),
  (85, 'A-85', 'Depot chiller', 42, NULL, 31);
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "SiteID", "SiteBuildingID", "ServiceProviderCompanyID",
                        "ClientID", "ScheduleStartDate") VALUES
  (301, 'Civic plant', 41, 51, 13, 11, '2025-03-15'), (302, 'Civic lifts', 41, NULL, 13, 11, '2025-01-01'),
  (303, 'Depot plant', 42, NULL, 12, 11, '2025-01-01');
INSERT INTO "ScheduleAsset" ("ScheduleAssetID", "ScheduleID", "AssetID", "OrderIndex") VALUES
  (401, 301, 81, 1), (402, 301, 82, 2), (403, 301, 84, 3);
INSERT INTO "ScheduleAssetTypeFrequency" ("ScheduleAssetTypeFrequencyID", "ScheduleID", "AssetTypeFrequencyID",
                                          "FrequencyID", "ServiceProviderCompanyID", "IssuedToContactID") VALUES
  (501, 301, 61, 91, 13, 22), (502, 301, 62, 92, 13, 22), (503, 301, 63, 91, 13, 23);
)SQL";

// A form of another folder, opened on a record by the schedule form.
class TScheduleOpenedForm : public QWidget, public TRecordFormLink {
public:
  // An empty std::function throws std::bad_function_call when it is called, so a test that lets
  // the form under test open or search this widget must set both callbacks before handing it out.
  // The overrides below them that do nothing are calls the tests do not look at.
  std::function<void(qint64)> Opened;
  std::function<void(const QString &, const QList<std::pair<QString, QVariant>> &)> Searched;
  void RunSearchOnOpen() override {}
  void SearchWithProcedure(const QString &procedure, const QList<std::pair<QString, QVariant>> &inputs) override {
    Searched(procedure, inputs);
  }
  void SetPrimaryID(qint64 key) override { Opened(key); }
  void SetFormState(int) override {}
  void RunToolbarActionSearch(int, bool, bool) override {}
};

// Gives the tests two views of the same tables. Committed reads from outside the form's
// transaction, while AssetOrder and direct calls on form.ScheduleConnection see what the edit has
// written but not yet committed. Many tests compare the two: the change must show in the edit's
// view at once, and in the committed view only after Save. Reading through the wrong one makes a
// test pass or fail for the wrong reason.
class ScheduleFrmTest : public RecordFormTest {
protected:
  // The base set-up comes first because the calls after it work on what it prepares. The rows are
  // in place before the login and before a form opens, so each form starts from the same three
  // schedules.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kScheduleFormData));
    RegisterScheduleForms();
    LogIn(QStringLiteral("planner"), QStringLiteral("Secret-1"), 1);
  }
  // Undoes the set-up in reverse: the class names registered for these tests are taken out before
  // the base class clears up, so they do not stay behind for tests of other forms.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TScheduleDetailsFrm"));
    UnregisterFormClass(QStringLiteral("TSelectScheduleDlg"));
    RecordFormTest::TearDown();
  }
  // Opens schedule 301 unless told otherwise. The result may be null, and each caller asserts on
  // it first: an ASSERT macro returns without a value, so it cannot stand inside a helper that
  // returns a pointer.
  TScheduleDetailsFrm *Schedule(qint64 key = 301) {
    return Open<TScheduleDetailsFrm>(QStringLiteral("TScheduleDetailsFrm"), key);
  }
  // What another session sees: only what was committed.
  QString Committed(const QString &sql, const SqlParams &params = {}) const { return Scalar(sql, params); }
  // The schedule's assets as the edit sees them, "asset:order" in order.
  static QString AssetOrder(TScheduleDetailsFrm &form) {
    // Runs on the form's own connection, so uncommitted moves and removals count. The fixture's
    // rows read as "81:1,82:2,84:3". The second sort key keeps the text stable should two rows
    // share an OrderIndex. With no rows string_agg gives null, which arrives here as an empty
    // string, and the removal test compares with that.
    return QString::fromUtf8(form.ScheduleConnection
                                 ->Exec(QStringLiteral("SELECT string_agg(\"AssetID\" || ':' || \"OrderIndex\", ',' "
                                                       "ORDER BY \"OrderIndex\", \"AssetID\") FROM \"ScheduleAsset\" "
                                                       "WHERE \"ScheduleID\" = 301"))
                                 .Value(0, 0));
  }
  // The checks as the form holds them, "check:provider:technician".
  static QString Checks(TScheduleDetailsFrm &form) {
    // Reads the rows in the form's memory and not the table, so it also shows when the form has
    // not yet read a change made on the server. The page-change test depends on that difference.
    TDataSet &checks = *form.ChecksPage->ScheduleFrequencySP;
    QStringList rows;
    // The walk moves the current record of the live dataset, which the form works on too, so the
    // position is kept and put back. Without that, a later edit in the same test would land on the
    // last check.
    const int at = checks.RecNo();
    for (int row = 1; row <= checks.RecordCount(); ++row) {
      checks.SetRecNo(row);
      rows << checks.FieldByName(u"ScheduleAssetTypeFrequencyID").AsString() + QLatin1Char(':') +
                  checks.FieldByName(u"ServiceProviderCompanyID").AsString() + QLatin1Char(':') +
                  checks.FieldByName(u"IssuedToContactID").AsString();
    }
    checks.SetRecNo(at);
    // Sorted as text, so the grid's own order does not matter to the expected strings. The check
    // keys all have three digits, so the text order is also the order by key: 501, 502, 503.
    rows.sort();
    return rows.join(QLatin1Char(','));
  }
  // Rows count from 0 here, as in the grid's model, while SetRecNo counts from 1. The old
  // selection is cleared once and each row is then added to it, so {0, 1, 2} ends as three
  // selected rows and {2} as asset 84 alone.
  static void SelectAssetRows(TScheduleDetailsFrm &form, std::initializer_list<int> rows) {
    QTableView *grid = form.AssetsPage->AssetGrid;
    grid->selectionModel()->clearSelection();
    for (int row : rows)
      grid->selectionModel()->select(grid->model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
};

// --- the record ---------------------------------------------------------------------------

TEST_F(ScheduleFrmTest, NewThenCancelLeavesNoScheduleRow) {
  // Opened without a key, so the form shows no schedule and New starts from an empty form.
  TScheduleDetailsFrm *form = Open<TScheduleDetailsFrm>(QStringLiteral("TScheduleDetailsFrm"));
  ASSERT_NE(form, nullptr);
  const QString before = Committed(QStringLiteral("SELECT count(*) FROM \"Schedule\""));
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert);
  // The key is read while the insert is open, because the checks after Cancel still need it to ask
  // for exactly this row.
  const qint64 key = form->PrimaryID;
  ASSERT_GT(key, 0);
  // The row is there inside the edit, locked by its user, before anything is typed.
  EXPECT_EQ(QString::fromUtf8(form->ScheduleConnection
                                  ->Exec(QStringLiteral("SELECT \"RecordLockedBy\" FROM \"Schedule\" WHERE "
                                                        "\"ScheduleID\" = $1"),
                                         {Int(key)})
                                  .Value(0, 0)),
            QStringLiteral("planner"));
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  // Two checks on purpose of different reach: the total shows that no row was gained or lost, and
  // the query by key that the row made by New is the one that went.
  EXPECT_EQ(Committed(QStringLiteral("SELECT count(*) FROM \"Schedule\"")), before);
  EXPECT_EQ(Committed(QStringLiteral("SELECT count(*) FROM \"Schedule\" WHERE \"ScheduleID\" = $1"), {Int(key)}),
            QStringLiteral("0"));
}

TEST_F(ScheduleFrmTest, EditOfAScheduleAnotherUserHoldsIsRefused) {
  TMainDM *bob = LoginAs(QStringLiteral("bob"));
  // Bob's transaction stays open across the whole attempt to edit, so his hold on 301 is still
  // there when the form asks for it. It ends only after the assertions.
  bob->ADOConnection->BeginTrans();
  bob->ADOConnection->Exec(QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Schedule', 301)"));
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  // The expected message is announced before Edit, because it comes up inside that call. The form
  // must then still be in browse, with Bob named as the holder.
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not edit record, record is edited by bob."));
  Edit(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(messages.Last(), QStringLiteral("Can not edit record, record is edited by bob."));
  bob->ADOConnection->RollbackTrans();
}

// A commit the server refuses keeps the schedule in edit with what was
// typed, writes no history, and the next Save writes it again.
TEST_F(ScheduleFrmTest, AFailedCommitKeepsTheEditAndWritesNoHistory) {
  // Set before the form is opened, so the form and its save run with the option on from the start.
  SetOption(QStringLiteral("TrackChange"), QStringLiteral("true"));
  // A constraint trigger declared INITIALLY DEFERRED runs at COMMIT and not at the UPDATE. The
  // save's statements therefore succeed and the refusal comes at the very last step, which an
  // ordinary trigger or check constraint would not reproduce. It objects to one description only,
  // so the second Save in this test, with another text, goes through.
  Sql(QStringLiteral(R"SQL(
CREATE FUNCTION "zz_RefuseAtCommit"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW."ScheduleDesc" = 'Refused at commit' THEN
    RAISE EXCEPTION 'refused at commit';
  END IF;
  RETURN NEW;
END
$$;
CREATE CONSTRAINT TRIGGER "zz_RefuseAtCommit" AFTER UPDATE ON "Schedule" DEFERRABLE INITIALLY DEFERRED
FOR EACH ROW EXECUTE FUNCTION "zz_RefuseAtCommit"();
)SQL"));
  // The guard runs on every way out, a failed ASSERT included, so the trigger does not stay on
  // "Schedule" for later tests. The trigger is dropped before its function, since PostgreSQL will
  // not drop a function a trigger still depends on.
  const auto dropTrigger = qScopeGuard([this] {
    Sql(QStringLiteral("DROP TRIGGER \"zz_RefuseAtCommit\" ON \"Schedule\"; DROP FUNCTION \"zz_RefuseAtCommit\"()"));
  });
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  const QString history = QStringLiteral("SELECT count(*) FROM \"sa_History\"");
  // Counted before the edit begins, so a history row written at any point up to the refused commit
  // would show as a difference.
  const QString before = Committed(history);
  Edit(*form);
  form->ScheduleDetailsSP->Edit();
  form->ScheduleDetailsSP->FieldByName(u"ScheduleDesc").SetValue(QStringLiteral("Refused at commit"));
  Save(*form);
  // Exactly one message for the one failure. Only its beginning is compared; the rest of the text
  // is left open.
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("Record can not be saved. "))) << messages.Last().toStdString();
  EXPECT_EQ(form->FormState, fsEdit);
  // The typed text must still be in the form's dataset although the server has thrown the
  // transaction away. The next Save has nothing else to write it from.
  EXPECT_EQ(form->ScheduleDetailsSP->FieldByName(u"ScheduleDesc").AsString(), QStringLiteral("Refused at commit"));
  EXPECT_EQ(Committed(history), before);
  EXPECT_EQ(Committed(QStringLiteral("SELECT \"ScheduleDesc\" FROM \"Schedule\" WHERE \"ScheduleID\" = 301")),
            QStringLiteral("Civic plant"));
  // The dataset is put into edit again before the new value is set, so this works whatever state
  // the refused save left it in.
  form->ScheduleDetailsSP->Edit();
  form->ScheduleDetailsSP->FieldByName(u"ScheduleDesc").SetValue(QStringLiteral("Civic plant room"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  // Description and lock are read as one text, so "Civic plant room:" proves both that the new
  // name was committed and that no user holds the row. The coalesce is needed because joining a
  // null with || makes the whole text null.
  EXPECT_EQ(Committed(QStringLiteral("SELECT \"ScheduleDesc\" || ':' || coalesce(\"RecordLockedBy\", '') FROM "
                                     "\"Schedule\" WHERE \"ScheduleID\" = 301")),
            QStringLiteral("Civic plant room:"));
}

// The label becomes the end of the test's name. GoogleTest accepts only letters, digits and
// underscores there and wants each name once, which holds for the labels of all the case structs
// below as well.
struct ScheduleCreateDayCase {
  const char *label;
  int typed;
  int kept;
};

class ScheduleCreateDayTest : public ScheduleFrmTest, public ::testing::WithParamInterface<ScheduleCreateDayCase> {};

TEST_P(ScheduleCreateDayTest, CreateDayStaysWithinTwentyFiveDays) {
  const ScheduleCreateDayCase &c = GetParam();
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  form->ScheduleDetailsSP->Edit();
  form->ScheduleDetailsSP->FieldByName(u"JobCreationDay").SetValue(c.typed);
  // Read back straight after the assignment and before any post: the field itself must already
  // hold the limited value, so 30 reads as 25 here. The query after Save then shows that the same
  // number was stored.
  EXPECT_EQ(form->ScheduleDetailsSP->FieldByName(u"JobCreationDay").AsInteger(), c.kept);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Committed(QStringLiteral("SELECT \"JobCreationDay\" FROM \"Schedule\" WHERE \"ScheduleID\" = 301")),
            QString::number(c.kept));
}

// The range is symmetric, from -25 to 25. One value beyond each end is pulled to that end, the
// upper limit itself is left alone, and -7 shows that a negative day within the range passes
// unchanged.
INSTANTIATE_TEST_SUITE_P(Days, ScheduleCreateDayTest,
                         ::testing::Values(ScheduleCreateDayCase{"above", 30, 25},
                                           ScheduleCreateDayCase{"below", -30, -25},
                                           ScheduleCreateDayCase{"highest", 25, 25},
                                           ScheduleCreateDayCase{"inside", -7, -7}),
                         [](const auto &info) { return std::string(info.param.label); });

// An empty text in the expected columns matches a null field, since AsString gives an empty string
// for it.
struct ScheduleClientCase {
  const char *label;
  qint64 client;
  const char *department; // empty: none
  const char *tenant;
};

class ScheduleClientTest : public ScheduleFrmTest, public ::testing::WithParamInterface<ScheduleClientCase> {};

TEST_P(ScheduleClientTest, AClientsOnlyDepartmentAndTenantAreFilledIn) {
  const ScheduleClientCase &c = GetParam();
  TScheduleDetailsFrm *form = Schedule(303);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  TDataSet &schedule = *form->ScheduleDetailsSP;
  schedule.Edit();
  // A department is put in first so that there is something to replace or lose. With client 14 it
  // becomes 71, that client's only one. With client 11 it is emptied, although 73 is one of that
  // client's own departments and schedule 303 already has client 11: choosing the client resets
  // the field, even to the same client.
  schedule.FieldByName(u"CompanyDepartmentID").SetValue(73);
  schedule.FieldByName(u"ClientID").SetValue(c.client);
  EXPECT_EQ(schedule.FieldByName(u"CompanyDepartmentID").AsString(), QString::fromLatin1(c.department));
  EXPECT_EQ(schedule.FieldByName(u"CompanyTenantID").AsString(), QString::fromLatin1(c.tenant));
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Clients, ScheduleClientTest,
                         ::testing::Values(ScheduleClientCase{"one_of_each", 14, "71", "72"},
                                           ScheduleClientCase{"two_departments", 11, "", ""}),
                         [](const auto &info) { return std::string(info.param.label); });

// The lift's check 503 shares frequency 91 with the chillers' check 501, which provider 13 does.
// Giving 503 to provider 12 puts two providers on frequency 91 and must be refused; giving it to
// 13 leaves one. Check 502 has frequency 92 and plays no part.
struct ScheduleProviderSaveCase {
  const char *label;
  qint64 provider; // of the lift's monthly check, beside the chillers' monthly by 13
  bool saved;
};

class ScheduleProviderSaveTest : public ScheduleFrmTest,
                                 public ::testing::WithParamInterface<ScheduleProviderSaveCase> {};

TEST_P(ScheduleProviderSaveTest, TwoProvidersOnOneFrequencyStopTheSaveOnTheChecks) {
  const ScheduleProviderSaveCase &c = GetParam();
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Written inside the edit past the grid's cascade: the save must see it.
  form->ScheduleConnection->Exec(QStringLiteral("UPDATE \"ScheduleAssetTypeFrequency\" SET "
                                                "\"ServiceProviderCompanyID\" = $1 WHERE "
                                                "\"ScheduleAssetTypeFrequencyID\" = 503"),
                                 {Int(c.provider)});
  // Another tab is brought to the front first, so finding the Checks tab current after the refused
  // save shows that the save itself turned to it.
  form->DetailsPageControl->setCurrentWidget(form->AssetsTS);
  if (!c.saved)
    messages.Expect(TMsgDlgType::mtWarning, QStringLiteral("Can not have multiple service provider service the same frequency"));
  Save(*form);
  // A refused save keeps the edit open, so that case still has to be cancelled below; the other
  // case has already gone back to browse. The committed provider is then 13 in both: once because
  // the change was undone, once because 13 was what was written.
  EXPECT_EQ(form->FormState, c.saved ? fsBrowse : fsEdit);
  if (!c.saved) {
    EXPECT_EQ(form->DetailsPageControl->currentWidget(), form->ChecksTS);
    Cancel(*form);
  }
  EXPECT_EQ(Committed(QStringLiteral("SELECT \"ServiceProviderCompanyID\" FROM \"ScheduleAssetTypeFrequency\" "
                                     "WHERE \"ScheduleAssetTypeFrequencyID\" = 503")),
            QString::number(c.saved ? c.provider : 13));
}

INSTANTIATE_TEST_SUITE_P(Providers, ScheduleProviderSaveTest,
                         ::testing::Values(ScheduleProviderSaveCase{"another", 12, false},
                                           ScheduleProviderSaveCase{"the_same", 13, true}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the checks ---------------------------------------------------------------------------

struct ScheduleCheckProviderCase {
  // The expected text lists all three checks, so it shows both which ones the choice reaches and
  // which it must leave alone.
  const char *label;
  qint64 provider;
  const char *checks; // after choosing it for the chillers' monthly check 501
};

class ScheduleCheckProviderTest : public ScheduleFrmTest,
                                  public ::testing::WithParamInterface<ScheduleCheckProviderCase> {};

TEST_P(ScheduleCheckProviderTest, AChecksProviderGoesToEveryCheckOfItsFrequency) {
  const ScheduleCheckProviderCase &c = GetParam();
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  TDataSet &checks = *form->ChecksPage->ScheduleFrequencySP;
  // Makes check 501 the current record, and the edit and the assignment after it act on that
  // record. A failed search would leave them on some other check, hence the ASSERT.
  ASSERT_TRUE(checks.Locate(QStringLiteral("ScheduleAssetTypeFrequencyID"), 501));
  checks.Edit();
  checks.FieldByName(u"ServiceProviderCompanyID").SetValue(c.provider);
  // Posts the row. The provider is passed on to the other check of frequency 91, and the current
  // record must still be 501 afterwards, or a user's next keystroke would go to another check.
  checks.CheckBrowseMode();
  EXPECT_EQ(checks.FieldByName(u"ScheduleAssetTypeFrequencyID").AsInteger(), 501);
  EXPECT_EQ(Checks(*form), QString::fromLatin1(c.checks));
  Cancel(*form);
  EXPECT_EQ(Committed(QStringLiteral("SELECT string_agg(\"ServiceProviderCompanyID\"::text, ',' ORDER BY 1) FROM "
                                     "\"ScheduleAssetTypeFrequency\" WHERE \"ScheduleID\" = 301")),
            QStringLiteral("13,13,13"));
}

// Provider 12 turns 501 into "501:12:21" and also moves 503 to 12, but 503 gets no technician: its
// old one, 23, belongs to provider 13. Check 502 keeps "13:22", being of frequency 92. Provider 13
// has two technicians, so none is picked for 501, and the old ones are emptied on 501 and 503 even
// though the provider is the same as before.
INSTANTIATE_TEST_SUITE_P(
    Providers, ScheduleCheckProviderTest,
    ::testing::Values(
        // Coolair has one technician: the check takes him.
        ScheduleCheckProviderCase{"with_one_technician", 12, "501:12:21,502:13:22,503:12:"},
        ScheduleCheckProviderCase{"with_two_technicians", 13, "501:13:,502:13:22,503:13:"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- the assets ---------------------------------------------------------------------------

TEST_F(ScheduleFrmTest, RemovingThreeSelectedAssetsTakesThemOffAndFreesTheSite) {
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Site and building are fixed from the start of the edit, since the schedule opens with three
  // assets. Their change to enabled further down is the effect under test.
  EXPECT_FALSE(form->SiteLuCmb->isEnabled());
  EXPECT_FALSE(form->BuildingLuCmb->isEnabled());
  SelectAssetRows(*form, {0, 1, 2});
  // One answer is announced for three selected rows: the question is asked once for the whole
  // selection.
  messages.Expect(QStringLiteral("Are you sure you would like to remove the current asset from the schedule?"), mrYes);
  form->AssetsPage->RemoveScheduleAssetAction->trigger();
  EXPECT_EQ(form->AssetsPage->ScheduleAssetSP->RecordCount(), 0);
  EXPECT_EQ(AssetOrder(*form), QString());
  // No asset left, no check left: the site may change again.
  EXPECT_EQ(form->ChecksPage->ScheduleFrequencySP->RecordCount(), 0);
  EXPECT_TRUE(form->SiteLuCmb->isEnabled());
  EXPECT_TRUE(form->BuildingLuCmb->isEnabled());
  // Nothing is taken off before Save.
  EXPECT_EQ(Committed(QStringLiteral("SELECT count(*) FROM \"ScheduleAsset\" WHERE \"ScheduleID\" = 301")),
            QStringLiteral("3"));
  // After Save the same query that still gave 3 inside the edit gives 0.
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Committed(QStringLiteral("SELECT count(*) FROM \"ScheduleAsset\" WHERE \"ScheduleID\" = 301")),
            QStringLiteral("0"));
}

TEST_F(ScheduleFrmTest, AddedAssetsBringTheirChecksAndCancelTakesThemBack) {
  // The rows are deleted and committed before the form opens, so the edit begins with an empty
  // schedule, and the site can be chosen until the first asset comes in.
  Sql(QStringLiteral("DELETE FROM \"ScheduleAsset\" WHERE \"ScheduleID\" = 301; "
                     "DELETE FROM \"ScheduleAssetTypeFrequency\" WHERE \"ScheduleID\" = 301"));
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  EXPECT_TRUE(form->SiteLuCmb->isEnabled());
  // Hands the keys straight to the page, without a dialog to choose them in. They are numbered
  // from 1 in the order given. The chiller brings its monthly and its yearly check and the lift
  // its monthly one, which makes the three checks expected below.
  form->AssetsPage->AddAssetIDs({81, 84});
  EXPECT_EQ(AssetOrder(*form), QStringLiteral("81:1,84:2"));
  EXPECT_EQ(form->ChecksPage->ScheduleFrequencySP->RecordCount(), 3);
  EXPECT_FALSE(form->SiteLuCmb->isEnabled());
  // An asset of another site is refused by the server.
  EXPECT_ANY_THROW(form->Session->Call(QStringLiteral("ScheduleAsset_Add_ByScheduleIDAssetID"),
                                       {{QStringLiteral("ScheduleID"), 301},
                                        {QStringLiteral("AssetID"), 85},
                                        {QStringLiteral("ServiceProviderID"), 13}}));
  // Cancel has to take back the assets as well as their checks, which brings the schedule to the
  // empty state committed at the start of the test.
  Cancel(*form);
  EXPECT_EQ(Committed(QStringLiteral("SELECT count(*) FROM \"ScheduleAsset\" WHERE \"ScheduleID\" = 301")),
            QStringLiteral("0"));
}

// Only the sign of step is used: negative picks the action that moves up, otherwise the one that
// moves down. The move changes places with one neighbour, so asset 81 moved down gives
// "82:1,81:2,84:3".
struct ScheduleMoveCase {
  const char *label;
  bool edit;
  int row; // 1-based current row
  int step;
  const char *order; // the edit's order after the move
};

class ScheduleMoveTest : public ScheduleFrmTest, public ::testing::WithParamInterface<ScheduleMoveCase> {};

TEST_P(ScheduleMoveTest, AssetsMoveInsideTheEditOnly) {
  const ScheduleMoveCase &c = GetParam();
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  if (c.edit)
    Edit(*form);
  TDataSet &assets = *form->AssetsPage->ScheduleAssetSP;
  // The action works on the current record and not on the grid's selection, so setting the row
  // here decides which asset moves.
  assets.SetRecNo(c.row);
  QAction *move = c.step < 0 ? form->AssetsPage->AssetMoveUpAction : form->AssetsPage->AssetMoveDownAction;
  // Whether the action should be enabled follows from the expected order: if that equals the
  // fixture's order, no move is possible. This covers the first row upwards, the last row
  // downwards and both directions in browse.
  const bool moves = QString::fromLatin1(c.order) != QStringLiteral("81:1,82:2,84:3");
  EXPECT_EQ(move->isEnabled(), moves);
  // Triggered in the disabled cases as well. The order must come out unchanged then, so the rule
  // does not rest on the look of the button alone.
  move->trigger();
  EXPECT_EQ(AssetOrder(*form), QString::fromLatin1(c.order));
  if (c.edit)
    Cancel(*form);
  EXPECT_EQ(Committed(QStringLiteral("SELECT string_agg(\"AssetID\" || ':' || \"OrderIndex\", ',' ORDER BY "
                                     "\"OrderIndex\") FROM \"ScheduleAsset\" WHERE \"ScheduleID\" = 301")),
            QStringLiteral("81:1,82:2,84:3"));
}

INSTANTIATE_TEST_SUITE_P(Moves, ScheduleMoveTest,
                         ::testing::Values(ScheduleMoveCase{"down_in_edit", true, 1, 1, "82:1,81:2,84:3"},
                                           ScheduleMoveCase{"up_in_edit", true, 3, -1, "81:1,84:2,82:3"},
                                           ScheduleMoveCase{"up_from_the_first", true, 1, -1, "81:1,82:2,84:3"},
                                           ScheduleMoveCase{"down_from_the_last", true, 3, 1, "81:1,82:2,84:3"},
                                           ScheduleMoveCase{"down_in_browse", false, 1, 1, "81:1,82:2,84:3"},
                                           ScheduleMoveCase{"up_in_browse", false, 3, -1, "81:1,82:2,84:3"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ScheduleFrmTest, ATransferredAssetMovesToTheOtherScheduleAndTheSiteStaysFixed) {
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Grid row 2, counted from 0, is the lift, asset 84.
  SelectAssetRows(*form, {2});
  bool chose = false;
  // Set up before the action is triggered, because a modal dialog holds up the trigger call until
  // it is closed, and the code that closes it has to be waiting by then. The driver is kept in a
  // variable for as long as the dialog may come up.
  const auto driver = OnNextModal<TSelectScheduleDlg>([&chose](TSelectScheduleDlg &dialog) {
    chose = true;
    // Only the site's other schedule is offered.
    EXPECT_EQ(dialog.Rows()->RecordCount(), 1);
    EXPECT_EQ(dialog.ScheduleID(), 302);
    dialog.accept();
  });
  form->AssetsPage->DetachScheduleAssetAction->trigger();
  // Without this flag the test could pass when no dialog appears, since the checks in the callback
  // would simply not run. Schedule 303 must be missing from the offer because it belongs to site
  // 42.
  ASSERT_TRUE(chose);
  // The two chillers stay with their numbers. Schedule 302 had no checks of its own, so the lone
  // "63" read next is the lift's monthly check that came with the asset.
  EXPECT_EQ(AssetOrder(*form), QStringLiteral("81:1,82:2"));
  EXPECT_EQ(QString::fromUtf8(form->ScheduleConnection
                                  ->Exec(QStringLiteral("SELECT string_agg(f.\"AssetTypeFrequencyID\"::text, ',') "
                                                        "FROM \"ScheduleAssetTypeFrequency\" f WHERE "
                                                        "f.\"ScheduleID\" = 302"))
                                  .Value(0, 0)),
            QStringLiteral("63"));
  // Assets 81 and 82 are still on the schedule, so the site stays fixed, unlike after the removal
  // of all three.
  EXPECT_FALSE(form->SiteLuCmb->isEnabled());
  Save(*form);
  EXPECT_EQ(Committed(QStringLiteral("SELECT \"ScheduleID\" FROM \"ScheduleAsset\" WHERE \"AssetID\" = 84")),
            QStringLiteral("302"));
}

// --- job history -------------------------------------------------------------------------

struct ScheduleInvoiceLinkCase {
  // The flags make four cases: purchase picks the kind of invoice and with it the action, and
  // billed decides whether the job is given invoices at all.
  const char *label;
  bool purchase;
  bool billed;
  const char *said;   // the warning; empty: the invoice's form lists the job's invoices
};

class ScheduleInvoiceLinkTest : public ScheduleFrmTest, public ::testing::WithParamInterface<ScheduleInvoiceLinkCase> {};

// The job's invoices are all listed, not only the first: each job line of a
// purchase invoice, or each billed item of a sale invoice, brings its own.
TEST_P(ScheduleInvoiceLinkTest, AHistoryJobListsEveryInvoiceOfItOrSaysItHasNone) {
  const ScheduleInvoiceLinkCase &c = GetParam();
  // Job 601 belongs to schedule 301 and is the one row its history should show; job 602 has no
  // schedule. The status rows may already be there, hence ON CONFLICT DO NOTHING. Invoices 705 and
  // 706 hang on job 602 alone and must not appear in a result.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "SiteID", "ScheduleID", "ScheduleYear",
                   "ScheduleMonth") VALUES (601, 1, 'Schedule', 11, 41, 301, 2025, 3);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "SiteID")
  VALUES (602, 1, 'Other', 11, 41);
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES (1, 'Unpaid')
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'New')
  ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID")
  VALUES (701, 'PI-1', 1), (703, 'PI-2', 1), (705, 'PI-3', 1);
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID")
  VALUES (702, 'SI-1', 1), (704, 'SI-2', 1), (706, 'SI-3', 1);
-- Another job's invoices are not the history job's.
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "Description", "PurchaseInvoiceID")
  VALUES (805, 602, 'Other', 705);
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceItemID", "SaleInvoiceID", "JobID") VALUES (806, 706, 602);
)SQL"));
  // Purchase invoice 703 is given two cost lines of the job, 803 and 807, and still has to be
  // listed once: the expected result is 701, 703. The two sale invoices have one item each.
  if (c.billed)
    Sql(c.purchase ? QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"JobID\", "
                                    "\"Description\", \"PurchaseInvoiceID\") VALUES (801, 601, 'Service', 701), "
                                    "(803, 601, 'Parts', 703), (807, 601, 'More parts', 703)")
                   : QStringLiteral("INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceItemID\", \"SaleInvoiceID\", "
                                    "\"JobID\") VALUES (802, 702, 601), (804, 704, 601)"));
  QList<qint64> listed;
  QString procedure;
  const QString target = c.purchase ? QStringLiteral("TPurchaseInvoiceFrm") : QStringLiteral("TSaleInvoiceFrm");
  // The form under test finds the invoice form by its class name, so registering that name here
  // puts the recording widget in its place. The callbacks hold references to the lists above, so
  // the name is taken out again before this test ends.
  RegisterFormClass(target, [this, &listed, &procedure] {
    auto *stub = new TScheduleOpenedForm;
    // An opening by key is recorded with a negative number. If the form opened only the first
    // invoice, the list would hold -701 instead of 701 and would match no expected result.
    stub->Opened = [&listed](qint64 key) { listed << -key; };
    // The invoice form runs the procedure as the user, as its search would.
    stub->Searched = [this, &listed, &procedure](const QString &name, const QList<std::pair<QString, QVariant>> &inputs) {
      // Runs the named procedure for real with the inputs the form passed, so a wrong procedure
      // name or parameter fails here instead of being only noted down. The first column of its
      // rows is taken as the invoice key.
      procedure = name;
      TADOStoredProc rows;
      rows.SetConnection(dm->ADOConnection);
      rows.SetProcedureName(name);
      for (const auto &[input, value] : inputs)
        SetInputs(rows, {{input, value}});
      rows.Open();
      for (rows.First(); !rows.Eof(); rows.Next())
        listed << rows.Fields(0).AsLargeInt();
    };
    forms.emplace_back(stub);
    return stub;
  });
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  // The history page is brought up before its rows are counted. The single row is job 601, and it
  // is then the current one for the action below.
  form->DetailsPageControl->setCurrentWidget(form->JobHistoryTS);
  ASSERT_EQ(form->JobHistorySP->RecordCount(), 1);
  if (*c.said)
    messages.Expect(TMsgDlgType::mtWarning, QString::fromLatin1(c.said));
  (c.purchase ? form->OpenPurchaseInvoiceAction : form->OpenSalesInvoiceAction)->trigger();
  // With a warning the list must stay empty, which means that the invoice form was neither
  // searched nor opened on a record.
  if (*c.said) {
    EXPECT_EQ(listed, QList<qint64>{});
  } else {
    EXPECT_EQ(procedure, c.purchase ? QStringLiteral("Search_PurchaseInvoice_ByJobID_All")
                                    : QStringLiteral("Search_SaleInvoice_ByJobID"));
    // The brace lists stand in parentheses because the preprocessor would otherwise split the
    // macro's arguments at their commas.
    EXPECT_EQ(listed, c.purchase ? (QList<qint64>{701, 703}) : (QList<qint64>{702, 704}));
  }
  UnregisterFormClass(target);
}

INSTANTIATE_TEST_SUITE_P(Invoices, ScheduleInvoiceLinkTest,
                         ::testing::Values(ScheduleInvoiceLinkCase{"purchase", true, true, ""},
                                           ScheduleInvoiceLinkCase{"no_purchase", true, false,
                                                                   "Purchase invoice does not exists."},
                                           ScheduleInvoiceLinkCase{"sale", false, true, ""},
                                           ScheduleInvoiceLinkCase{"no_sale", false, false,
                                                                   "Sales invoice does not exists."}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the header's lists -------------------------------------------------------------------

// The demonstration's facility team controls the schedules: its contacts
// are in the Controller list of a schedule.
TEST_F(ScheduleFrmTest, TheDemonstrationFacilityTeamIsInTheControllerList) {
  // The path is joined from two string literals at compile time, so the test reads the script of
  // the source tree whatever the working directory is. Its rows are added on top of the fixture's.
  QFile demo(QStringLiteral(TAVIMOR_SOURCE_DIR "/registers/sql/demo/010_companies_sites.sql"));
  ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
  Sql(QString::fromUtf8(demo.readAll()));
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  TDataSet &controllers = *form->ListControllerSP;
  // The list is read again before the walk, so it holds the contacts the script has just put in.
  // The walk moves the list's own current record, which this test does not need afterwards.
  controllers.Requery();
  QStringList names;
  for (controllers.First(); !controllers.Eof(); controllers.Next())
    names << controllers.FieldByName(u"FullName").AsString();
  for (const char *name : {"Maria Walsh", "James Okafor", "Linnea Bergstrom"})
    EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name << " in " << names.join(u',').toStdString();
}

// Dropped down, the Controller list offers the controllers the schedule's
// site names; closed up, every controller again.
TEST_F(ScheduleFrmTest, TheControllerListDropsDownWithTheSitesControllers) {
  // Contacts 21 and 22 are both made controllers, but site 41 names only 21. The open list must
  // therefore read "21" and the closed one "21,22".
  Sql(QStringLiteral(R"SQL(
UPDATE "CompanyContact" SET "Controller" = true WHERE "CompanyContactID" IN (21, 22);
INSERT INTO "SiteContact" ("SiteContactID", "SiteID", "SiteCompanyContactID") VALUES (701, 41, 21);
)SQL"));
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  auto *combo = form->findChild<TLookupComboBox *>(QStringLiteral("ControllerLuCmb"));
  ASSERT_NE(combo, nullptr);
  // The controllers the combo shows; the list behind it keeps them all.
  const auto listed = [form, combo] {
    TDataSet &controllers = *form->ListControllerSP;
    // The rows come from the model the combo shows, which may leave some out, and each is
    // translated back to its dataset row to read the key. If the model is of another type, the
    // cast gives null, the loop does not run and the result is empty, which fails the comparison.
    const auto *shown = qobject_cast<const TDataSetModel *>(combo->model());
    const int key = controllers.FieldByName(u"CompanyContactID").Index();
    QStringList keys;
    for (int row = 0; shown && row < shown->rowCount(); ++row)
      keys << controllers.ValueAt(shown->DataSetRowOf(row), key).toString();
    keys.sort();
    return keys.join(u',');
  };
  Edit(*form);
  // The popup is opened and closed by call. Narrowing happens during the opening, so it can be
  // checked at once, while the full list is back only after pending events have been handled.
  combo->showPopup();
  EXPECT_EQ(listed(), QStringLiteral("21"));
  combo->hidePopup();
  // The list is read again once the closing has been handled.
  QCoreApplication::processEvents();
  EXPECT_EQ(listed(), QStringLiteral("21,22"));
  Cancel(*form);
}

} // namespace

namespace {

// The account: the combo and its picker when the option EditAccount is on;
// otherwise the code the schedule's jobs book to, the expense account of its
// service type, which follows a service type chosen in the edit.
struct ScheduleAccountCase {
  // The option is kept as text because that is how it is stored. The combo flag is the expected
  // outcome: true for the combo with its picker, false for the panel with the code.
  const char *label;
  const char *option;
  bool combo;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter. Without
// it a struct like this is shown as raw bytes, with pointer values that change from run to run.
void PrintTo(const ScheduleAccountCase &c, std::ostream *os) { *os << c.label; }

class ScheduleAccountTest : public ScheduleFrmTest, public ::testing::WithParamInterface<ScheduleAccountCase> {};

TEST_P(ScheduleAccountTest, TheAccountIsChosenOnlyWhereTheOptionSays) {
  // Schedule 301 gets service type 611, whose expense account is 601, so the panel should read
  // 6100-MAINT. Type 612 leads to account 602 and 6200-LIFTS. The schedule has no account of its
  // own set here; the code is worked out through the service type.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Account" ("AccountID", "AccountCode", "AccountDescription") VALUES
  (601, '6100-MAINT', 'Maintenance'), (602, '6200-LIFTS', 'Lifts');
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc", "ExpenseID") VALUES
  (611, 'Plant maintenance', 601), (612, 'Lift maintenance', 602);
UPDATE "Schedule" SET "ServiceTypeID" = 611 WHERE "ScheduleID" = 301;
)SQL"));
  SetOption(QStringLiteral("EditAccount"), QString::fromUtf8(GetParam().option));
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  // isHidden tells whether the widget itself was hidden. isVisible would also be false as long as
  // a parent is not shown, for instance on a page that is not in front.
  EXPECT_EQ(form->AccountLuCmb->isHidden(), !GetParam().combo);
  EXPECT_EQ(form->PickAccountBtn->isHidden(), !GetParam().combo);
  EXPECT_EQ(form->AccountPnl->isHidden(), GetParam().combo);
  if (GetParam().combo)
    return;
  EXPECT_EQ(form->AccountPnl->text(), QStringLiteral("6100-MAINT"));
  Edit(*form);
  form->ScheduleDetailsSP->Edit();
  form->ScheduleDetailsSP->FieldByName(u"ServiceTypeID").SetValue(612);
  // The panel follows the assignment at once, before any post or save, and Cancel must bring back
  // the code of the old service type as well.
  EXPECT_EQ(form->AccountPnl->text(), QStringLiteral("6200-LIFTS"));
  Cancel(*form);
  EXPECT_EQ(form->AccountPnl->text(), QStringLiteral("6100-MAINT"));
}

INSTANTIATE_TEST_SUITE_P(Options, ScheduleAccountTest,
                         ::testing::Values(ScheduleAccountCase{"edit_account", "True", true},
                                           ScheduleAccountCase{"calculated_code", "false", false}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace

namespace {

// --- the pages -----------------------------------------------------------------------------

// Changing the page posts what the lists hold unposted, so the other pages
// read it; the Checks tab reads the checks again, those the server changed
// inside the edit among them.
TEST_F(ScheduleFrmTest, APageChangePostsTheListsAndTheChecksTabReadsTheChecksAgain) {
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Runs on the form's connection, so it reads what the edit has posted but not committed. Below
  // it also makes a change in the edit's transaction that the datasets do not know of.
  const auto inEdit = [form](const QString &sql) {
    return QString::fromUtf8(form->ScheduleConnection->Exec(sql).Value(0, 0));
  };
  form->DetailsPageControl->setCurrentWidget(form->ChecksTS);
  TDataSet &checks = *form->ChecksPage->ScheduleFrequencySP;
  ASSERT_TRUE(checks.Locate(QStringLiteral("ScheduleAssetTypeFrequencyID"), 503));
  checks.Edit();
  checks.FieldByName(u"IssuedToContactID").SetValue(22);
  // The asset row is changed while the Checks tab is in front, so the page change has to post a
  // list on a page that is not being left, besides the one that is.
  TDataSet &assets = *form->AssetsPage->ScheduleAssetSP;
  ASSERT_TRUE(assets.Locate(QStringLiteral("AssetID"), 84));
  assets.Edit();
  assets.FieldByName(u"YearlyScheduleMonth").SetValue(7);
  form->DetailsPageControl->setCurrentWidget(form->DetailTS);
  // Both datasets must be back in browse, and the queries after this show that the values really
  // went to the server and were not just dropped.
  EXPECT_EQ(checks.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(assets.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(inEdit(QStringLiteral("SELECT \"IssuedToContactID\" FROM \"ScheduleAssetTypeFrequency\" "
                                  "WHERE \"ScheduleAssetTypeFrequencyID\" = 503")),
            QStringLiteral("22"));
  EXPECT_EQ(inEdit(QStringLiteral("SELECT \"YearlyScheduleMonth\" FROM \"ScheduleAsset\" WHERE \"AssetID\" = 84 "
                                  "AND \"ScheduleID\" = 301")),
            QStringLiteral("7"));
  // A change the edit made without the grid shows when the checks show.
  inEdit(QStringLiteral("UPDATE \"ScheduleAssetTypeFrequency\" SET \"IssuedToContactID\" = 23 "
                        "WHERE \"ScheduleAssetTypeFrequencyID\" = 501"));
  // Still technician 22 for check 501, although the table already says 23: the form holds its
  // earlier copy. This makes the next check meaningful, since only reading the list again on the
  // way to the Checks tab can bring in the 23. Check 503 shows 22 from the edit above.
  EXPECT_EQ(Checks(*form), QStringLiteral("501:13:22,502:13:22,503:13:22"));
  form->DetailsPageControl->setCurrentWidget(form->ChecksTS);
  EXPECT_EQ(Checks(*form), QStringLiteral("501:13:23,502:13:22,503:13:22"));
  Cancel(*form);
}

} // namespace

// The reporting's field picker as the schedule form sees it: by class name
// and method names; it answers the placeholders of the fields picked.
class TFieldPickerStandIn : public QDialog {
  Q_OBJECT
public:
  // Filled from the inputs given when the dialog is opened; until then it stays at -1.
  int Kind = -1;
  QString Picked;
  // Q_INVOKABLE lets a caller find these methods by name through the meta-object, without knowing
  // the class. The names and signatures are therefore part of the agreement and must not be
  // changed on their own.
  Q_INVOKABLE void SetFieldListKind(int kind) { Kind = kind; }
  Q_INVOKABLE QString Placeholders() const { return Picked; }
};

namespace {

// "Insert Field" beside the job and the invoice description writes the
// picked schedule fields at the memo's cursor in an edit; a cancelled pick
// writes nothing, and in browse the button is off.
struct ScheduleInsertFieldCase {
  // One case covers one description: its button, its memo, the field it is stored in and the
  // caption of its dialog. All but the field are looked up or compared as text, so a renamed
  // widget shows up as a failed ASSERT and not as a compile error.
  const char *label;
  const char *button;
  const char *memo;
  const char16_t *field;
  const char *caption; // of the memo's dialog
};

void PrintTo(const ScheduleInsertFieldCase &c, std::ostream *os) { *os << c.label; }

class ScheduleInsertFieldTest : public ScheduleFrmTest,
                                public ::testing::WithParamInterface<ScheduleInsertFieldCase> {
protected:
  void SetUp() override {
    ScheduleFrmTest::SetUp();
    // Registers the picker under the name the schedule form asks for. Inputs carries FieldListKind
    // into the dialog before it shows, and Outputs hands back what was picked under the key
    // Placeholders. A misspelt key would not be noticed by the compiler.
    RegisterDialogClass(
        QStringLiteral("TSelectFieldsDlg"), [] { return new TFieldPickerStandIn; },
        {.Inputs =
             [](QDialog &dialog, const QVariantMap &inputs) {
               static_cast<TFieldPickerStandIn &>(dialog).Kind = inputs.value(QStringLiteral("FieldListKind")).toInt();
             },
         .Outputs = [](QDialog &dialog) {
           return QVariantMap{{QStringLiteral("Placeholders"), static_cast<TFieldPickerStandIn &>(dialog).Picked}};
         }});
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TSelectFieldsDlg"));
    ScheduleFrmTest::TearDown();
  }
  // Clicks the button; the picker answers picked and is accepted or not.
  static int Pick(QPushButton &button, const QString &picked, bool accept) {
    // The start value -2 is returned when no picker came up at all, so it cannot be taken for the
    // expected kind 0 or for the dialog's own -1.
    int kind = -2;
    const auto driver = OnNextModal<TFieldPickerStandIn>([&](TFieldPickerStandIn &picker) {
      kind = picker.Kind;
      picker.Picked = picked;
      accept ? picker.accept() : picker.reject();
    });
    // The click returns only after the modal picker has been closed, so the kind has been filled
    // in by the callback when it is returned.
    button.click();
    return kind;
  }
};

TEST_P(ScheduleInsertFieldTest, InsertFieldWritesThePickedFieldsAtTheCursor) {
  const ScheduleInsertFieldCase &c = GetParam();
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  auto *button = form->findChild<QPushButton *>(QString::fromUtf8(c.button));
  auto *memo = form->findChild<QPlainTextEdit *>(QString::fromUtf8(c.memo));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("Insert Field"));
  EXPECT_FALSE(button->isEnabled());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_TRUE(button->isEnabled());
  // The text has two spaces in the middle, and position 11 lies between them: "Service of " is 11
  // characters long. The fields must land there and not at the start or the end.
  memo->setPlainText(QStringLiteral("Service of  at the site"));
  QTextCursor cursor = memo->textCursor();
  cursor.setPosition(11);
  // textCursor gives a copy, so moving it changes nothing in the memo until it is set back.
  memo->setTextCursor(cursor);
  EXPECT_EQ(Pick(*button, QStringLiteral("<<AssetName>><<SiteName>>"), true), 0);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("Service of <<AssetName>><<SiteName>> at the site"));
  // A rejected pick, with other text ready to be inserted, must leave the memo as it was. The text
  // is saved only after this, so the stored value shows it too.
  Pick(*button, QStringLiteral("<<ClientName>>"), false);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("Service of <<AssetName>><<SiteName>> at the site"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Committed(QStringLiteral("SELECT \"%1\" FROM \"Schedule\" WHERE \"ScheduleID\" = 301")
                          .arg(QString::fromUtf16(c.field))),
            QStringLiteral("Service of <<AssetName>><<SiteName>> at the site"));
}

// A double click on the description opens it in a dialog of its own: in
// browse only to read; in an edit with its own "Insert Field", and OK
// writes the text back into the schedule.
TEST_P(ScheduleInsertFieldTest, ADoubleClickOpensTheDescriptionInItsOwnDialog) {
  const ScheduleInsertFieldCase &c = GetParam();
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  auto *memo = form->findChild<QPlainTextEdit *>(QString::fromUtf8(c.memo));
  ASSERT_NE(memo, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->DetailTS);
  bool shown = false;
  {
    // The first driver lives in a block of its own, so it is gone before the second one is set up
    // for the edit.
    const auto driver = OnNextModal<TMemoDlg>([&](TMemoDlg &dialog) {
      shown = true;
      EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
      EXPECT_TRUE(dialog.Memo->isReadOnly());
      // In browse the dialog has no such button at all, in contrast to the form itself, where the
      // button is there but disabled.
      EXPECT_EQ(dialog.findChild<QPushButton *>(QString::fromUtf8(c.button)), nullptr);
      dialog.reject();
    });
    // Sent to the viewport because a scrolling text widget gets its mouse events there and not on
    // its frame. The call returns when the dialog has been closed.
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  }
  EXPECT_TRUE(shown);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // The text ends in a space and is not saved. The dialog must open with it, which shows that it
  // takes the memo's current content and not the stored one.
  memo->setPlainText(QStringLiteral("Service of "));
  shown = false;
  {
    const auto driver = OnNextModal<TMemoDlg>([&](TMemoDlg &dialog) {
      shown = true;
      EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption));
      EXPECT_FALSE(dialog.Memo->isReadOnly());
      EXPECT_EQ(dialog.Memo->toPlainText(), QStringLiteral("Service of "));
      // The dialog's button has the same object name as the form's. It is searched for below the
      // dialog, so this finds the dialog's own.
      auto *insert = dialog.findChild<QPushButton *>(QString::fromUtf8(c.button));
      ASSERT_NE(insert, nullptr);
      // The cursor is put at the end first, since the field is inserted where it stands. The
      // picker then opens while this dialog is still up, one modal dialog within another.
      dialog.Memo->moveCursor(QTextCursor::End);
      EXPECT_EQ(Pick(*insert, QStringLiteral("<<AssetName>>"), true), 0);
      // Appending starts a new paragraph, which is the line break in the expected text. It also
      // shows that text of several lines survives the way back to the form and into the table.
      dialog.Memo->appendPlainText(QStringLiteral("monthly"));
      dialog.accept();
    });
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("Service of <<AssetName>>\nmonthly"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Committed(QStringLiteral("SELECT \"%1\" FROM \"Schedule\" WHERE \"ScheduleID\" = 301")
                          .arg(QString::fromUtf16(c.field))),
            QStringLiteral("Service of <<AssetName>>\nmonthly"));
}

INSTANTIATE_TEST_SUITE_P(
    Memos, ScheduleInsertFieldTest,
    ::testing::Values(ScheduleInsertFieldCase{"job", "JobDescInsertFieldBtn", "JobDescMemo", u"JobDesc",
                                              "Job Description"},
                      ScheduleInsertFieldCase{"invoice", "InvoiceDescInsertFieldBtn", "InvoiceDescMemo",
                                              u"InvoiceDesc", "Invoice Description"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- create jobs --------------------------------------------------------------------------

TEST_F(ScheduleFrmTest, CreateJobsIsOfferedOnlyOnASavedScheduleInBrowse) {
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  // The action follows the form's state both ways: off when Edit or New begins, on again after
  // Cancel has returned to browse. In the insert the schedule's row is not yet committed, so there
  // is no saved schedule to make jobs for.
  EXPECT_TRUE(form->CreateJobsAction->isEnabled());
  Edit(*form);
  EXPECT_FALSE(form->CreateJobsAction->isEnabled());
  Cancel(*form);
  EXPECT_TRUE(form->CreateJobsAction->isEnabled());
  New(*form);
  EXPECT_FALSE(form->CreateJobsAction->isEnabled());
  Cancel(*form);
}

} // namespace

namespace {

// The plan's month menus write the asset rows of the edit: the plan shows
// the new month at once, Save keeps it and Cancel takes it back; in browse
// they change nothing.
struct SchedulePlanMonthCase {
  // With all set, the month goes to the three assets at once, otherwise to asset 82 alone. With
  // save false the expected text is the fixture's state, no month anywhere.
  const char *label;
  bool all;
  bool save;
  const char *committed; // "asset:month" of schedule 301 after the edit ends
};

void PrintTo(const SchedulePlanMonthCase &c, std::ostream *os) { *os << c.label; }

class SchedulePlanMonthTest : public ScheduleFrmTest, public ::testing::WithParamInterface<SchedulePlanMonthCase> {};

TEST_P(SchedulePlanMonthTest, TheMonthMenusWriteTheEditsAssetRows) {
  const SchedulePlanMonthCase &c = GetParam();
  // The coalesce writes a dash for an asset without a month. Joining with a null would make the
  // whole entry null, and string_agg leaves nulls out, so the asset would vanish from the text
  // instead of showing as empty. The same query is used on both connections.
  const QString months = QStringLiteral(
      "SELECT string_agg(\"AssetID\" || ':' || coalesce(\"YearlyScheduleMonth\"::text, '-'), ',' ORDER BY \"AssetID\") "
      "FROM \"ScheduleAsset\" WHERE \"ScheduleID\" = 301");
  TScheduleDetailsFrm *form = Schedule();
  ASSERT_NE(form, nullptr);
  // The plan page is brought to the front first, and its handlers are then called directly,
  // without opening a menu. This first call in browse must leave all three assets without a month.
  form->DetailsPageControl->setCurrentWidget(form->PlanTabSheet);
  // In browse the menus change nothing.
  if (c.all)
    form->PlanPage->AllYearlyMonthChosen(7);
  else
    form->PlanPage->YearlyMonthChosen(82, 7);
  EXPECT_EQ(Committed(months), QStringLiteral("81:-,82:-,84:-"));

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  if (c.all)
    form->PlanPage->AllYearlyMonthChosen(7);
  else
    form->PlanPage->YearlyMonthChosen(82, 7);
  // The edit sees the month, and the plan was read again on it.
  EXPECT_EQ(QString::fromUtf8(form->ScheduleConnection->Exec(months).Value(0, 0)),
            QString::fromLatin1(c.all ? "81:7,82:7,84:7" : "81:-,82:7,84:-"));
  // A valid start date shows that the plan still has its data after being read again inside the
  // edit.
  EXPECT_TRUE(form->PlanPage->PlanStartDate().isValid());
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  // Compared with the committed rows after the edit has ended: a saved "81:-,82:7,84:-" stays, and
  // after Cancel every asset is back to a dash.
  EXPECT_EQ(Committed(months), QString::fromLatin1(c.committed));
}

INSTANTIATE_TEST_SUITE_P(
    Menus, SchedulePlanMonthTest,
    ::testing::Values(SchedulePlanMonthCase{"OneAssetSaved", false, true, "81:-,82:7,84:-"},
                      SchedulePlanMonthCase{"EveryAssetSaved", true, true, "81:7,82:7,84:7"},
                      SchedulePlanMonthCase{"OneAssetCancelled", false, false, "81:-,82:-,84:-"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace

#include "ScheduleFrmTest.moc"
