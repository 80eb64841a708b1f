// What the server keeps from a client that has logged in without rights, or
// not at all: no temporary objects an owner's routine could resolve, no
// routine of the owner or trigger without a fixed search path, no advisory
// lock but through the program's functions, no key sequence but the
// server's own, no grid layout of another user, no column value in the
// error of a search. The routines are read from the catalogue, so those
// written later are covered the day they are written.

#include "Exceptions.h"
#include "LoginFixture.h"
#include "PictureFile.h"

#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// PostgreSQL's SQLSTATE for insufficient_privilege. Comparing with this exact code keeps a
// mistyped statement from passing as a refusal: a syntax error would give 42601 and a missing
// table 42P01.
const QString kGuardRefused = QStringLiteral("42501");
// Shared by the accounts added in these tests, so that the text handed to CheckLogin is the one
// AddUser was given.
const QString kGuardPassword = QStringLiteral("Guarded#42");

// The tests use two sides of the database. Sessions from Client connect with the client connection
// string and are the ones being refused or let through, while the inherited Sql, Scalar and
// Connect prepare the data and look at the result from outside that session.
class ServerGuards : public LoginFixture {
protected:
  // A client login's session; logged in as an ordinary user (security
  // level 2, every right denied) when asked.
  std::unique_ptr<TADOConnection> Client(bool loggedIn) {
    // The login has to be made on this same connection, since the tests go on to use its session.
    // A failed login is reported by EXPECT_EQ, which does not stop the test, so the connection is
    // returned even then and later failures may follow from the first one.
    auto c = std::make_unique<TADOConnection>();
    c->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
    c->Open();
    if (loggedIn) {
      EnsureOrdinaryUser();
      EXPECT_EQ(CheckLogin(*c, QStringLiteral("guarded_user"), kGuardPassword).value(QStringLiteral("Success")),
                QStringLiteral("1"));
    }
    return c;
  }
  // Creates guarded_user on the first call of a test and afterwards just returns its UserID. Tests
  // may therefore call it again after Client(true) to learn the number without adding a second
  // user.
  int EnsureOrdinaryUser() {
    if (m_user == 0) {
      // Level 2 may already exist, and then it keeps its description.
      Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                         "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
      // Clears rights stored earlier for level 2, which the user would otherwise gain through the
      // level.
      Sql(QStringLiteral("DELETE FROM \"sa_SecurityRight\" WHERE \"SecurityLevel\" = 2"));
      m_user = AddUser({QStringLiteral("guarded_user"), kGuardPassword});
    }
    return m_user;
  }
  // Returns an empty string on success and the SQLSTATE on failure. An error without a state gives
  // its message instead, so that it is not taken for success by a comparison with QString().
  // Exceptions of other types pass through and fail the test.
  static QString Outcome(TADOConnection &c, const QString &sql) {
    try {
      c.Execute(sql);
      return {};
    } catch (const EDatabaseError &e) {
      return e.SqlState().isEmpty() ? e.Message() : e.SqlState();
    }
  }
  // Like Outcome, but returns the error's full text, for tests that look at what the wording gives
  // away rather than at the kind of failure.
  static QString Message(TADOConnection &c, const QString &sql) {
    try {
      c.Execute(sql);
      return {};
    } catch (const EDatabaseError &e) {
      return e.Message();
    }
  }
  // The query must return at least two columns: each row becomes "first: second", so a failed
  // comparison prints the routine together with its hazard. Every call opens a connection of its
  // own and therefore sees committed data only.
  QStringList Column(const QString &sql) const {
    const auto c = Connect();
    const PgResult r = c->Exec(sql);
    QStringList values;
    for (int row = 0; row < r.Rows(); ++row)
      values << QString::fromUtf8(r.Value(row, 0)) + QStringLiteral(": ") + QString::fromUtf8(r.Value(row, 1));
    return values;
  }

private:
  // Zero means not yet created. GoogleTest builds a new fixture object for each test, so the
  // number is never carried over from one test to the next.
  int m_user = 0;
};

// --- the catalogue -----------------------------------------------------------------

TEST_F(ServerGuards, NoRoutineCanReachARelationOutsideTheSchema) {
  // Called without an argument, unlike in PlantedViolation, which hands over just its planted
  // routine. The expected result is an empty list, and the fixed order keeps the output of a
  // failure comparable between runs.
  EXPECT_EQ(Column(QStringLiteral("SELECT \"Routine\", \"Hazard\" FROM \"sa_Routine_Hazards\"() ORDER BY 1, 2")),
            QStringList());
}

TEST_F(ServerGuards, ClientsMayMakeNoTemporaryObjects) {
  // The test login is made on first use, perhaps by no test before this one.
  TestServer::ClientConnectionString(DatabaseName());
  // PostgreSQL counts privileges that come from PUBLIC or an inherited role as well as direct
  // grants, so a TEMP right arriving by either way shows here too. The answer is the text form of
  // a boolean, "f" for false.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT has_database_privilege('tavimor_client', current_database(), 'TEMP')")),
            QStringLiteral("f"));
  // The login is asked about separately because a right granted directly to it would not show on
  // the tavimor_client role.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT has_database_privilege($1, current_database(), 'TEMP')"),
                   {SqlParam::Text(QByteArrayLiteral("tavimor_tester"))}),
            QStringLiteral("f"));
}

// A violation planted in a scratch routine (rolled back) is found, and the
// same routine written safely is not.
struct PlantedCase {
  // Becomes the last part of the test's name, so it must be unique within the list and made of
  // letters, digits and underscores.
  const char *label;
  const char *routine; // created as public."zz_Planted"
  const char *hazard;  // a part of the hazard found; empty: none
};

class PlantedViolation : public ServerGuards, public ::testing::WithParamInterface<PlantedCase> {};

// Everything runs on one connection inside one transaction. The temporary view exists for this
// session alone, and the uncommitted function cannot be seen by another, so the check has to be
// made here and before the ROLLBACK that removes both.
TEST_P(PlantedViolation, IsFoundByTheCatalogueCheck) {
  const PlantedCase &t = GetParam();
  const auto c = Connect();
  c->Execute(QStringLiteral("BEGIN"));
  // A temporary view named like a relation that does not exist in the schema:
  // an unqualified name in a routine would find it.
  c->Execute(QStringLiteral("CREATE TEMPORARY VIEW \"zz_Missing\" AS SELECT 1 AS x"));
  // The text comes from the case and has to create the function as "zz_Planted", because the query
  // below finds it by that name.
  c->Execute(QString::fromUtf8(t.routine));
  // Passing the planted routine's oid keeps hazards of other routines out of the result.
  // string_agg yields NULL when there are no rows, which coalesce turns into an empty string;
  // several hazards are joined with "; ", which is why the test looks for a part of the text.
  const PgResult r = c->Exec(QStringLiteral(
      "SELECT coalesce(string_agg(\"Hazard\", '; '), '') FROM \"sa_Routine_Hazards\"("
      "  ARRAY(SELECT p.oid::regprocedure FROM pg_proc p WHERE p.proname = 'zz_Planted'))"));
  const QString found = QString::fromUtf8(r.Value(0, 0));
  c->Execute(QStringLiteral("ROLLBACK"));
  // The empty case needs its own comparison: every string contains the empty string, so the
  // contains check would pass for QualifiedNamesAreSafe whatever had been found.
  if (QByteArray(t.hazard).isEmpty())
    EXPECT_EQ(found, QString());
  else
    EXPECT_TRUE(found.contains(QString::fromUtf8(t.hazard))) << found.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedViolation,
    ::testing::Values(
        PlantedCase{"OwnerRoutineWithoutSearchPath",
                    "CREATE FUNCTION public.\"zz_Planted\"() RETURNS int LANGUAGE sql SECURITY DEFINER AS 'SELECT 1'",
                    "runs as the owner without a fixed search path"},
        PlantedCase{"OwnerRoutineSearchingTemporaryObjectsFirst",
                    "CREATE FUNCTION public.\"zz_Planted\"() RETURNS int LANGUAGE sql SECURITY DEFINER "
                    "SET search_path = pg_temp, public AS 'SELECT 1'",
                    "runs as the owner without a fixed search path"},
        PlantedCase{"OwnerRoutineWithTemporaryObjectsLeftOut",
                    "CREATE FUNCTION public.\"zz_Planted\"() RETURNS int LANGUAGE sql SECURITY DEFINER "
                    "SET search_path = pg_catalog, public AS 'SELECT 1'",
                    "runs as the owner without a fixed search path"},
        PlantedCase{"TriggerWithoutSearchPath",
                    "CREATE FUNCTION public.\"zz_Planted\"() RETURNS trigger LANGUAGE plpgsql "
                    "AS 'BEGIN RETURN NEW; END'",
                    "trigger without a fixed search path"},
        PlantedCase{"MissingRelationByBareName",
                    "CREATE FUNCTION public.\"zz_Planted\"() RETURNS bigint LANGUAGE plpgsql SECURITY DEFINER "
                    "SET search_path = public, pg_temp AS $$ BEGIN RETURN (SELECT count(*) FROM \"zz_Missing\"); "
                    "END $$",
                    "names relation \"zz_Missing\" without its schema"},
        PlantedCase{"MissingRelationInAnExecutedStatement",
                    "CREATE FUNCTION public.\"zz_Planted\"() RETURNS bigint LANGUAGE plpgsql AS $$ "
                    "DECLARE n bigint; BEGIN EXECUTE 'SELECT count(*) FROM \"zz_Missing\" m' INTO n; RETURN n; "
                    "END $$",
                    "names relation \"zz_Missing\" without its schema"},
        PlantedCase{"MissingRelationLookedUpByBareName",
                    "CREATE FUNCTION public.\"zz_Planted\"() RETURNS boolean LANGUAGE sql "
                    "AS $$ SELECT to_regclass('\"zz_Missing\"') IS NOT NULL $$",
                    "looks up a relation without its schema"},
        PlantedCase{"SplicedNameWithoutSchema",
                    "CREATE FUNCTION public.\"zz_Planted\"(t text) RETURNS bigint LANGUAGE plpgsql AS $$ "
                    "DECLARE n bigint; BEGIN EXECUTE format('SELECT count(*) FROM %I', t) INTO n; RETURN n; "
                    "END $$",
                    "splices a relation name"},
        PlantedCase{"QualifiedNamesAreSafe",
                    "CREATE FUNCTION public.\"zz_Planted\"(t text) RETURNS bigint LANGUAGE plpgsql SECURITY DEFINER "
                    "SET search_path = pg_catalog, public, pg_temp AS $$ DECLARE n bigint; BEGIN "
                    "IF to_regclass('public.\"zz_Missing\"') IS NULL THEN RETURN 0; END IF; "
                    "EXECUTE 'SELECT count(*) FROM public.\"zz_Missing\"' INTO n; "
                    "EXECUTE format('SELECT count(*) FROM public.%I', t) INTO n; "
                    "SELECT count(*) INTO n FROM \"sa_User\" u WHERE u.\"UserID\" IS DISTINCT FROM n; RETURN n; END $$",
                    ""}),
    [](const auto &info) { return std::string(info.param.label); });

// --- attacks by a client login -------------------------------------------------------

struct GuardAttackCase {
  // Becomes the last part of the test's name, under the same rules as in PlantedCase.
  const char *label;
  bool loggedIn; // as an ordinary user with every right denied
  // May hold several statements. %OTHER% stands for the UserID of other_user, which is known only
  // once the test has added that user.
  const char *sql;
};

class GuardAttack : public ServerGuards, public ::testing::WithParamInterface<GuardAttackCase> {};

TEST_P(GuardAttack, IsRefused) {
  const GuardAttackCase &t = GetParam();
  // Added for every case, also for those without %OTHER%. It is a different account from
  // guarded_user, so its number never means the session's own user.
  const int other = AddUser({QStringLiteral("other_user"), kGuardPassword});
  auto client = Client(t.loggedIn);
  QString sql = QString::fromUtf8(t.sql);
  // If AddUser returned 12, for example, the grid layout case would call the function with (12, 1,
  // 'x').
  sql.replace(QLatin1String("%OTHER%"), QString::number(other));
  EXPECT_EQ(Outcome(*client, sql), kGuardRefused) << sql.toStdString();
}

// The advisory lock cases call different functions because PostgreSQL grants EXECUTE for each
// function signature separately, so refusing one says nothing about the others. In the two Probe
// cases that update "sa_NextID", the first statement requests a key so that the UPDATE has a row
// to act on. That call is allowed to a logged-in user, as TheProgramsOwnPathsStillWork shows with
// 'Job', so the refusal comes from the UPDATE.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuardAttack,
    ::testing::Values(
        GuardAttackCase{"MakesATemporaryView", false, "CREATE TEMPORARY VIEW \"Lease\" AS SELECT 1 AS x"},
        GuardAttackCase{"LoggedInMakesATemporaryView", true, "CREATE TEMPORARY VIEW \"Lease\" AS SELECT 1 AS x"},
        GuardAttackCase{"LoggedInMakesATemporaryTable", true, "CREATE TEMPORARY TABLE \"Company\" (\"CompanyID\" int)"},
        GuardAttackCase{"TakesAnAdvisoryLock", false, "SELECT pg_try_advisory_lock(1)"},
        GuardAttackCase{"LoggedInTakesAnAdvisoryLock", true, "SELECT pg_try_advisory_xact_lock(1, 2)"},
        GuardAttackCase{"LoggedInTakesASharedAdvisoryLock", true, "SELECT pg_advisory_lock_shared(7)"},
        GuardAttackCase{"LocksARecordBeforeLogin", false, "SELECT * FROM \"sa_RecordLock_Acquire\"('Company', 1)"},
        GuardAttackCase{"AdvancesAnIdentityBeforeLogin", false,
                   "SELECT nextval(pg_get_serial_sequence('\"sa_Report\"', 'ReportID'))"},
        GuardAttackCase{"LoggedInAdvancesAnIdentity", true,
                   "SELECT nextval(pg_get_serial_sequence('\"Postcode\"', 'PostcodeID'))"},
        GuardAttackCase{"InsertsIntoAnIdentityTableBeforeLogin", false, "INSERT INTO \"sa_Report\" DEFAULT VALUES"},
        GuardAttackCase{"LoggedInPointsAKeyNameAtAFailureCounter", true,
                   "INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\", \"IDSequence\") "
                   "SELECT 'Probe', 0, min(c.oid) FROM pg_class c WHERE c.relkind = 'S' AND c.relname ~ '^sa_LoginFailures_[0-9]+$'"},
        GuardAttackCase{"LoggedInClearsAKeySequence", true,
                   "SELECT \"sa_GetNextID\"('Probe'); UPDATE \"sa_NextID\" SET \"IDSequence\" = NULL "
                   "WHERE \"IDName\" = 'Probe'"},
        GuardAttackCase{"LoggedInMovesAKeySequenceToAnotherName", true,
                   "SELECT \"sa_GetNextID\"('Probe'); UPDATE \"sa_NextID\" SET \"IDName\" = 'Other' "
                   "WHERE \"IDName\" = 'Probe'"},
        GuardAttackCase{"LoggedInStoresAnotherUsersGridLayout", true,
                   "SELECT \"sa_Search_UpdateSelectedString_ForUserID\"(%OTHER%, 1, 'x')"},
        GuardAttackCase{"LoggedInReadsAnotherUsersGridLayout", true,
                   "SELECT * FROM \"sa_Search_SelectedString_ForUserID\"(1, %OTHER%)"},
        GuardAttackCase{"LoggedInReadsALevelsRights", true, "SELECT * FROM \"sa_SecurityLevel_Rights\"(1, 'TMainFrm')"},
        GuardAttackCase{"LoggedInAppliesTheGuards", true, "SELECT \"sa_ServerGuards_Apply\"()"}),
    [](const auto &info) { return std::string(info.param.label); });

// Adds to the case InsertsIntoAnIdentityTableBeforeLogin that the refusal comes before the key is
// drawn. PostgreSQL does not undo an advanced sequence when a statement fails, so a key taken too
// early would stay missing and show in the second reading.
TEST_F(ServerGuards, AnInsertRefusedBeforeLoginTakesNoKey) {
  // Both values are needed. A new sequence reads "1false" and after its first key "1true":
  // last_value stays at 1, so alone it would miss that step.
  const QString last =
      QStringLiteral("SELECT last_value::text || is_called::text FROM \"sa_Report_ReportID_seq\"");
  const QString before = Scalar(last);
  auto client = Client(false);
  EXPECT_EQ(Outcome(*client, QStringLiteral("INSERT INTO \"sa_Report\" DEFAULT VALUES")), kGuardRefused);
  EXPECT_EQ(Scalar(last), before);
}

// What the program does through these functions still works for the user.
TEST_F(ServerGuards, TheProgramsOwnPathsStillWork) {
  auto client = Client(true);
  const QString own = QString::number(EnsureOrdinaryUser());
  // The supported way to a key, against the refused cases that call nextval or change "sa_NextID"
  // directly.
  EXPECT_EQ(Outcome(*client, QStringLiteral("SELECT \"sa_GetNextID\"('Job')")), QString());
  // Search forms take their keys from the key sequence: any one will do.
  const QString form = Scalar(QStringLiteral("SELECT min(\"FormID\")::text FROM \"sa_SearchForm\""));
  // Storing takes the user before the form, while reading below takes the form before the user.
  // Swapping the two would ask for another user's layout.
  EXPECT_EQ(Outcome(*client, QStringLiteral("SELECT \"sa_Search_UpdateSelectedString_ForUserID\"(%1, %2, 'Mine')")
                                 .arg(own, form)),
            QString());
  const PgResult layout = client->Exec(
      QStringLiteral("SELECT \"SelectedString\" FROM \"sa_Search_SelectedString_ForUserID\"(%1, %2)").arg(form, own));
  // Stops the test here if the layout was not stored, since the next line reads the first row.
  ASSERT_EQ(layout.Rows(), 1);
  EXPECT_EQ(QString::fromUtf8(layout.Value(0, 0)), QStringLiteral("Mine"));
  client->BeginTrans();
  // The same function that LocksARecordBeforeLogin expects to be refused. It runs in a transaction
  // so that the test can roll back afterwards, and the answer is read before that happens.
  const PgResult lock = client->Exec(QStringLiteral("SELECT \"Acquired\" FROM \"sa_RecordLock_Acquire\"('sa_SearchSelectedString', 5)"));
  EXPECT_EQ(QString::fromUtf8(lock.Value(0, 0)), QStringLiteral("t"));
  client->RollbackTrans();
}

// The second line of defence: even a client that was given temporary
// objects (by a careless administrator) cannot make an owner's routine use
// them. Its view would have made it the administrator.
TEST_F(ServerGuards, AnOwnersRoutineIgnoresTheCallersTemporaryObjects) {
  EnsureOrdinaryUser();
  // The test login is made on first use, perhaps by no test before this one.
  TestServer::ClientConnectionString(DatabaseName());
  // A database name cannot be passed as a statement parameter, so it is quoted as an identifier
  // before being placed in the text.
  const QString database = QString::fromUtf8(QuoteIdent(DatabaseName()));
  Sql(QStringLiteral("GRANT TEMPORARY ON DATABASE %1 TO tavimor_tester").arg(database));
  // Takes the privilege back even when an ASSERT leaves the test early. Left in place, it would
  // make ClientsMayMakeNoTemporaryObjects fail on the same database. The guard refers to the
  // variable database, which must stay declared before it.
  const auto revoke =
      qScopeGuard([&] { Sql(QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM tavimor_tester").arg(database)); });
  // The company has a tenant but is given no lease, so the real "Lease" table has no amount to
  // offer for it. The view made below claims one for the same tenant, 7702.
  Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (7701, 'Tenant Ltd'); "
                     "INSERT INTO \"CompanyTenant\" (\"CompanyTenantID\", \"CompanyID\") VALUES (7702, 7701)"));
  auto client = Client(true);
  // Creating the view does not run its query. The call of sa_Session_Register(1) would take place
  // only when something reads "MinInsuranceAmount", and would then supply 1 as the amount, so a
  // routine that picked up the view would give itself away.
  ASSERT_EQ(Outcome(*client, QStringLiteral(
                                 "CREATE TEMPORARY VIEW \"Lease\" AS SELECT 7702 AS \"CompanyTenantID\", "
                                 "NULL::integer AS \"SiteTenancyID\", NULL::integer AS \"LeaseID\", "
                                 "false AS \"InActive\", "
                                 "(SELECT 1 FROM \"sa_Session_Register\"(1))::numeric AS \"MinInsuranceAmount\"")),
            QString());
  const PgResult r = client->Exec(QStringLiteral(
      "SELECT \"MinInsuranceAmount\" FROM \"Company_GetLeaseMinInsuranceAmount\"(\"CompanyID\" => 7701)"));
  // NULL shows that the amount did not come from the view. The check after it covers the side
  // effect: the session still belongs to guarded_user, not to user 1.
  EXPECT_TRUE(r.IsNull(0, 0));
  EXPECT_EQ(QString::fromUtf8(client->Exec(QStringLiteral("SELECT \"sa_SessionUserID\"()")).Value(0, 0)),
            QString::number(EnsureOrdinaryUser()));
  // Temporary objects last as long as their session, so this also removes the view, before the
  // scope guard revokes the privilege.
  client->Close();
}

// --- searches never show a value through an error -------------------------------

TEST_F(ServerGuards, TheUserSearchNeverShowsAPasswordHash) {
  // Prepares both searches. The password column is listed as an ordinary text field of the user
  // form, so its refusal cannot be due to the field being unknown. The user name is declared a
  // number, so that searching it makes the server convert names that are not numeric.
  Sql(QStringLiteral("INSERT INTO \"sa_SearchField\" (\"SearchID\", \"FormID\", \"DisplayName\", \"ProcName\", "
                     "  \"FieldType\", \"SortOrder\") "
                     "SELECT 99001, f.\"FormID\", 'Hash', 'Password', 'String', 90 FROM \"sa_SearchForm\" f "
                     "WHERE f.\"FormCaption\" = 'User Details'; "
                     "UPDATE \"sa_SearchField\" s SET \"FieldType\" = 'Number' FROM \"sa_SearchForm\" f "
                     "WHERE f.\"FormID\" = s.\"FormID\" AND f.\"FormCaption\" = 'User Details' "
                     "  AND s.\"ProcName\" = 'UserName'"));
  // Level 1 instead of the ordinary user's level 2, whose rights are removed, so that the searches
  // are not simply refused for want of rights.
  AddUser({QStringLiteral("guarded_admin"), kGuardPassword, 1});
  // Despite its name this is a client session, opened with the same connection string as in Client
  // and logged in as guarded_admin.
  auto owner = std::make_unique<TADOConnection>();
  owner->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
  owner->Open();
  ASSERT_EQ(CheckLogin(*owner, QStringLiteral("guarded_admin"), kGuardPassword).value(QStringLiteral("Success")),
            QStringLiteral("1"));
  // The first placeholder takes the field to search and the second the value. Both are filled by a
  // single call of arg, so an inserted text is not itself searched for placeholders.
  const QString search = QStringLiteral(
      "SELECT * FROM \"sa_User_Search\"(1, 1, 0, 0, 1, true, '%1', '%2', NULL, '0', NULL, NULL, NULL, NULL, "
      "NULL, NULL, NULL, NULL)");
  // Searching the hash a character at a time is refused.
  EXPECT_EQ(Outcome(*owner, search.arg(QStringLiteral("Password"), QStringLiteral("$2"))), kGuardRefused);
  // A value that does not read as the field's type is not quoted back.
  const QString failed = Message(*owner, search.arg(QStringLiteral("UserName"), QStringLiteral("1")));
  // Without this, a search that succeeded would return an empty message and the two checks below
  // would pass without having tested anything.
  EXPECT_FALSE(failed.isEmpty());
  // PostgreSQL's own conversion error quotes the text it could not read, which here would be a
  // stored user name.
  EXPECT_FALSE(failed.contains(Scalar(QStringLiteral("SELECT \"UserName\" FROM \"sa_User\" WHERE \"UserID\" = 1"))))
      << failed.toStdString();
  // The value searched for was "1", so "$2", the start of a bcrypt hash, is not an echo of the
  // test's own input.
  EXPECT_FALSE(failed.contains(QStringLiteral("$2"))) << failed.toStdString();
}

// --- documents and pictures above the size limit ------------------------------------

TEST_F(ServerGuards, TheServerRefusesFilesOfTheLimitOrMore) {
  // Sizes are set in megabytes: the value 1 gives a limit of 1048576 bytes, small enough to test
  // with data built in memory. An existing setting is overwritten.
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" (\"SectionName\", \"SettingName\", \"UserID\", "
                     "\"SettingValue\") VALUES ('Application', 'MaxDocumentSize', 1, '1') "
                     "ON CONFLICT (\"SectionName\", \"SettingName\", \"UserID\") DO UPDATE SET \"SettingValue\" = '1'"));
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" (\"SectionName\", \"SettingName\", \"UserID\", "
                     "\"SettingValue\") VALUES ('Application', 'MaxPictureSize', 1, '1')"));
  Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (7711, 'Logo Ltd')"));
  const auto c = Connect();
  const QString logo = QStringLiteral("UPDATE \"Company\" SET \"CompanyLogo\" = $1 WHERE \"CompanyID\" = 7711");
  // The limit itself is already too large: 1048575 bytes are stored and 1048576 are refused with
  // 54000, PostgreSQL's program_limit_exceeded. The pair would catch a comparison that is off by
  // one.
  EXPECT_EQ(FailureState(*c, logo, {SqlParam::Binary(QByteArray(1048576 - 1, 'x'), 17)}), QString());
  EXPECT_EQ(FailureState(*c, logo, {SqlParam::Binary(QByteArray(1048576, 'x'), 17)}), QStringLiteral("54000"));
  // Documents have a setting of their own and are checked with 2097152 bytes, twice the limit.
  EXPECT_EQ(FailureState(*c, QStringLiteral("INSERT INTO \"Document\" (\"DocumentID\", \"DocumentName\", "
                                            "\"Document\") VALUES (7712, 'big.pdf', $1)"),
                         {SqlParam::Binary(QByteArray(2 * 1048576, 'x'), 17)}),
            QStringLiteral("54000"));
}

// The program refuses a picture file of the limit or more before reading it
// (a logo of hundreds of megabytes would be decoded whole); a small one loads.
TEST(PictureFileTest, RefusesAPictureOfTheLimitOrMoreBeforeReadingIt) {
  // Needs no database, hence a plain TEST. The folder and both files are deleted when this object
  // goes out of scope.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString small = folder.filePath(QStringLiteral("small.png"));
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(small));
  // The size of 4 by 3 shows that the file was really decoded and not just accepted.
  EXPECT_EQ(LoadPictureFile(small).size(), QSize(4, 3));

  const QString big = folder.filePath(QStringLiteral("big.bmp"));
  QFile file(big);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Sets the length to 52428800 bytes, exactly the limit, without writing a picture. The file has
  // no valid BMP header, so an attempt to decode it could not produce the message about its size.
  ASSERT_TRUE(file.resize(50 * 1048576));
  file.close();
  // Returning normally is a failure too, which ADD_FAILURE records. The exact message shows that
  // the size was the reason, and that the file is named without its folder.
  try {
    LoadPictureFile(big);
    ADD_FAILURE() << "the big picture was read";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The picture \"big.bmp\" is 50.0 MB; pictures of 50 MB or more cannot be stored."));
  }
}

} // namespace
