// The database as the program's users meet it: an ordinary member of the
// client role that has not logged in gets nothing but what start-up and
// login need, and a logged-in user reaches the security tables only through
// their functions. The objects are read from the catalogue, so tables and
// functions added later are covered the day they are written.

#include "Exceptions.h"
#include "LoginFixture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// What start-up and login need before a user has logged in. Widening this
// widens what anyone who can reach the server gets without a password.
const QStringList kBeforeLogin = {
    QStringLiteral("Security_CheckAutoLogin_ByUserName"),
    QStringLiteral("Security_CheckLogin_ByUserName"),
    QStringLiteral("Security_LockAccount_ForUsername"),
    QStringLiteral("Security_ValidatePassword_ByUserID"),
    QStringLiteral("Tavimor"),
    QStringLiteral("sa_AutoUpdate_GetFile"),
    QStringLiteral("sa_DatabaseVersionStr"),
    QStringLiteral("sa_LoggedIn"),
    QStringLiteral("sa_LoggedInAtPlan"),
    QStringLiteral("sa_LoginOptions"),
    QStringLiteral("sa_MayReadAtPlan"),
    QStringLiteral("sa_ProgramSettings"),
    QStringLiteral("sa_Security_UpdatePassword_ByUserID"),
    QStringLiteral("sa_SessionUserID"),
    QStringLiteral("sa_Session_Join"),
    QStringLiteral("sa_Session_Resume"),
};

const QString kRefused = QStringLiteral("42501");
const QString kAccessPassword = QStringLiteral("Perimeter#42");

// Objects of our own schema, without those of extensions (pgcrypto, pg_trgm).
const char *const kNotFromExtension =
    "NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = '%1'::regclass AND d.objid = %2.oid "
    "AND d.deptype = 'e')";

QString ownObjects(const char *catalog, const char *alias) {
  return QString::fromLatin1(kNotFromExtension).arg(QLatin1String(catalog), QLatin1String(alias));
}

class ClientAccess : public LoginFixture {
protected:
  // A new connection of the ordinary client login, not logged in.
  std::unique_ptr<TADOConnection> Client() const {
    auto c = std::make_unique<TADOConnection>();
    c->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
    c->Open();
    return c;
  }
  // A client connection, not logged in, whose session would wait for any
  // lock without end: what bounds a login's wait is then the login's own.
  // The statement time-out only keeps a login that waits from holding the
  // test; it then fails as a cancelled statement.
  std::unique_ptr<TADOConnection> WaitingClient() const {
    auto c = Client();
    c->Exec(QStringLiteral("SET lock_timeout = 0"));
    c->Exec(QStringLiteral("SET statement_timeout = '60s'"));
    return c;
  }
  // A client connection logged in as an ordinary user (security level 2).
  std::unique_ptr<TADOConnection> LoggedInClient() {
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                       "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
    AddUser({QStringLiteral("perimeter_user"), kAccessPassword});
    auto c = Client();
    EXPECT_EQ(CheckLogin(*c, QStringLiteral("perimeter_user"), kAccessPassword).value(QStringLiteral("Success")),
              QStringLiteral("1"));
    return c;
  }
  // The SQLSTATE a statement (or script) fails with; empty when it ran.
  static QString Outcome(TADOConnection &c, const QString &sql) {
    try {
      c.Execute(sql);
      return {};
    } catch (const EDatabaseError &e) {
      return e.SqlState().isEmpty() ? e.Message() : e.SqlState();
    }
  }
  // The rows a statement returns or changes, or its SQLSTATE when it fails.
  static QString RowsOrState(TADOConnection &c, const QString &sql) {
    try {
      const PgResult r = c.Exec(sql);
      return r.Status() == PGRES_TUPLES_OK ? QString::number(r.Rows()) : QString::fromLatin1(PQcmdTuples(r.get()));
    } catch (const EDatabaseError &e) {
      return e.SqlState();
    }
  }
  // The first column of a statement's rows on a given session.
  static QStringList Column(TADOConnection &c, const QString &sql) {
    const PgResult r = c.Exec(sql);
    QStringList values;
    for (int row = 0; row < r.Rows(); ++row)
      values << QString::fromUtf8(r.Value(row, 0));
    return values;
  }
  QStringList Column(const QString &sql) const {
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    const PgResult r = c.Exec(sql);
    QStringList values;
    for (int row = 0; row < r.Rows(); ++row)
      values << QString::fromUtf8(r.Value(row, 0));
    return values;
  }
};

TEST_F(ClientAccess, OnlyWhatStartUpAndLoginNeedIsOpenBeforeLogin) {
  EXPECT_EQ(Column(QStringLiteral("SELECT \"ObjectName\" FROM \"sa_ClientAccess\"() "
                                  "WHERE \"Access\" = 'before login' ORDER BY \"ObjectName\" COLLATE \"C\"")),
            kBeforeLogin);
}

TEST_F(ClientAccess, EveryFunctionRefusesAClientThatHasNotLoggedIn) {
  // Each function called with a null of every argument's type (a
  // polymorphic one given a concrete type, which the gate refuses first).
  const QStringList calls = Column(QStringLiteral(
      "SELECT format(CASE p.prokind WHEN 'p' THEN 'CALL %I(%s)' ELSE 'SELECT * FROM %I(%s)' END, p.proname, "
      "  coalesce(string_agg(CASE WHEN p.provariadic <> 0 AND a.n = p.pronargs THEN 'VARIADIC ' ELSE '' END "
      "                      || 'NULL::' || CASE format_type(a.type, NULL) "
      "                         WHEN 'anyelement' THEN 'integer' WHEN 'anyarray' THEN 'integer[]' "
      "                         ELSE format_type(a.type, NULL) END, ', ' ORDER BY a.n), '')) "
      "FROM pg_proc p LEFT JOIN LATERAL unnest(p.proargtypes::oid[]) WITH ORDINALITY a(type, n) ON true "
      "WHERE p.pronamespace = 'public'::regnamespace AND p.prokind IN ('f', 'p') AND %1 "
      "  AND p.prorettype NOT IN ('trigger'::regtype, 'event_trigger'::regtype) "
      "  AND p.proname NOT IN (SELECT \"ObjectName\" FROM \"sa_ClientAccess\"() WHERE \"Access\" = 'before login') "
      "GROUP BY p.oid ORDER BY 1")
                                          .arg(ownObjects("pg_proc", "p")));
  ASSERT_GT(calls.size(), 100) << "the schema's functions were not found";
  auto client = Client();
  QStringList open;
  for (const QString &call : calls) {
    const QString outcome = RowsOrState(*client, call);
    if (outcome != kRefused)
      open << call + QStringLiteral(" -> ") + outcome;
  }
  EXPECT_TRUE(open.isEmpty()) << open.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ClientAccess, EveryTableShowsAndTakesNothingFromAClientThatHasNotLoggedIn) {
  // Rows for the owner to hide: the identity row, the demo-free template's
  // lookup rows and definitions, and a user.
  AddUser({QStringLiteral("hidden_user"), kAccessPassword});
  const QStringList relations = Column(QStringLiteral(
      "SELECT format('%I|%s|%I', c.relname, c.relkind, "
      "  (SELECT a.attname FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 "
      "     AND NOT a.attisdropped AND a.attidentity = '' AND a.attgenerated = '' ORDER BY a.attnum LIMIT 1)) "
      "FROM pg_class c "
      "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND %1 "
      "  AND c.relname NOT IN (SELECT \"ObjectName\" FROM \"sa_ClientAccess\"() WHERE \"Access\" = 'before login') "
      "ORDER BY 1")
                                              .arg(ownObjects("pg_class", "c")));
  ASSERT_GT(relations.size(), 40) << "the schema's tables were not found";
  auto client = Client();
  QStringList open;
  for (const QString &relation : relations) {
    const QStringList parts = relation.split(QLatin1Char('|'));
    const QString &table = parts[0];
    const QString &column = parts[2];
    const bool view = parts[1] != QLatin1String("r") && parts[1] != QLatin1String("p");
    auto expect = [&](const QString &sql, const QStringList &allowed) {
      client->BeginTrans();
      const QString outcome = RowsOrState(*client, sql);
      client->RollbackTrans();
      if (!allowed.contains(outcome))
        open << sql + QStringLiteral(" -> ") + outcome;
    };
    // A refusal, or nothing seen or changed. A view that cannot take rows
    // says so before its rights are asked.
    QStringList nothing{kRefused, QStringLiteral("0")};
    QStringList refused{kRefused};
    if (view) {
      nothing << QStringLiteral("55000") << QStringLiteral("42809");
      refused << QStringLiteral("55000") << QStringLiteral("42809");
    }
    expect(QStringLiteral("SELECT * FROM %1").arg(table), {kRefused, QStringLiteral("0")});
    expect(QStringLiteral("UPDATE %1 SET %2 = %2").arg(table, column), nothing);
    expect(QStringLiteral("DELETE FROM %1").arg(table), nothing);
    expect(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table), refused);
    expect(QStringLiteral("TRUNCATE %1").arg(table), refused);
  }
  EXPECT_TRUE(open.isEmpty()) << open.join(QLatin1Char('\n')).toStdString();
  // The identity row is open, and only to be read.
  EXPECT_EQ(RowsOrState(*client, QStringLiteral("SELECT * FROM \"Tavimor\"")), QStringLiteral("1"));
  EXPECT_EQ(RowsOrState(*client, QStringLiteral("DELETE FROM \"Tavimor\"")), kRefused);
}

TEST_F(ClientAccess, FunctionsRunningAsTheOwnerFixTheirSearchPath) {
  // Otherwise a client's temporary table could stand in for one of ours.
  EXPECT_EQ(Column(QStringLiteral("SELECT p.proname FROM pg_proc p "
                                  "WHERE p.pronamespace = 'public'::regnamespace AND p.prosecdef "
                                  "  AND NOT coalesce(p.proconfig::text LIKE '%search_path=%', false) "
                                  "ORDER BY 1")),
            QStringList());
}

TEST_F(ClientAccess, TheClientRoleGetsNoRightThatStepsAroundRowSecurity) {
  EXPECT_EQ(Column(QStringLiteral(
                "SELECT c.relname FROM pg_class c "
                "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') "
                "  AND (NOT c.relrowsecurity "
                "       OR has_table_privilege('tavimor_client', c.oid, 'TRUNCATE, REFERENCES, TRIGGER')) "
                "ORDER BY 1")),
            QStringList());
  // Counters of the server's own functions are theirs alone.
  EXPECT_EQ(Column(QStringLiteral("SELECT s.relname FROM pg_class s "
                                  "WHERE s.relnamespace = 'public'::regnamespace AND s.relkind = 'S' "
                                  "  AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass "
                                  "                  AND d.objid = s.oid AND d.deptype IN ('a', 'i')) "
                                  "  AND CASE WHEN s.relkind = 'S' THEN has_sequence_privilege('tavimor_client', s.oid, 'USAGE, SELECT, UPDATE') END "
                                  "ORDER BY 1")),
            QStringList());
  // Trigger functions cannot be called, and clients need not call them.
  EXPECT_EQ(Column(QStringLiteral("SELECT p.proname FROM pg_proc p "
                                  "WHERE p.pronamespace = 'public'::regnamespace "
                                  "  AND p.prorettype IN ('trigger'::regtype, 'event_trigger'::regtype) "
                                  "  AND has_function_privilege('tavimor_client', p.oid, 'EXECUTE') "
                                  "ORDER BY 1")),
            QStringList());
}

TEST_F(ClientAccess, TheClientRoleChangesNoRowItself) {
  // Without UPDATE, DELETE or TRUNCATE the server refuses a client every
  // table lock above ROW EXCLUSIVE and every row locked by hand; its
  // changes go through the server's writer.
  EXPECT_EQ(Column(QStringLiteral(
                "SELECT c.relname FROM pg_class c "
                "WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND %1 "
                "  AND (has_table_privilege('tavimor_client', c.oid, 'UPDATE, DELETE, TRUNCATE') "
                "       OR has_any_column_privilege('tavimor_client', c.oid, 'UPDATE')) "
                "ORDER BY 1")
                       .arg(ownObjects("pg_class", "c"))),
            QStringList());
  // The writer role is no owner: the row policies and declared rights bind it.
  EXPECT_EQ(Column(QStringLiteral(
                "SELECT r.rolname FROM pg_roles r WHERE r.rolname = 'tavimor_writer' "
                "  AND (r.rolsuper OR r.rolbypassrls OR r.rolcanlogin "
                "       OR pg_has_role(r.oid, (SELECT c.relowner FROM pg_class c "
                "                              WHERE c.oid = 'public.\"sa_Session\"'::regclass), 'USAGE') "
                "       OR NOT pg_has_role(r.oid, 'tavimor_client', 'MEMBER'))")),
            QStringList());
  // Nor may a client become the writer.
  EXPECT_EQ(Column(QStringLiteral("SELECT pg_has_role('tavimor_client', 'tavimor_writer', 'MEMBER')")),
            QStringList{QStringLiteral("f")});
}

// A routine body that changes or locks rows, its comments left out.
const char *const kChangesRows =
    "regexp_replace(p.prosrc, '--[^\\n]*', '', 'g') ~* "
    "'\\m(update\\s+(only\\s+)?[a-z_\"%]|(delete\\s+from|for\\s+(no\\s+key\\s+)?update|for\\s+(key\\s+)?share"
    "|do\\s+update|truncate|lock\\s+table)\\M)'";

TEST_F(ClientAccess, EveryFunctionAClientCallsToChangeRowsRunsAsTheWriter) {
  // As the client it would need the privileges the client no longer has.
  EXPECT_EQ(Column(QStringLiteral("SELECT p.proname FROM pg_proc p "
                                  "WHERE p.pronamespace = 'public'::regnamespace AND %1 AND NOT p.prosecdef "
                                  "  AND p.prorettype NOT IN ('trigger'::regtype, 'event_trigger'::regtype) "
                                  "  AND has_function_privilege('tavimor_client', p.oid, 'EXECUTE') AND %2 "
                                  "ORDER BY 1")
                       .arg(ownObjects("pg_proc", "p"), QLatin1String(kChangesRows))),
            QStringList());
  // Those of the owner's functions that change rows keep running as the
  // owner: none calls one that runs as the writer, which the user's rights
  // and row policies would bind instead.
  EXPECT_EQ(Column(QStringLiteral(
                "SELECT o.proname || ' calls ' || w.proname FROM pg_proc o, pg_proc w "
                "WHERE o.pronamespace = 'public'::regnamespace AND w.pronamespace = 'public'::regnamespace "
                "  AND o.prosecdef AND o.proowner = (SELECT c.relowner FROM pg_class c "
                "                                    WHERE c.oid = 'public.\"sa_Session\"'::regclass) "
                "  AND w.proowner = 'tavimor_writer'::regrole "
                "  AND strpos(o.prosrc, '\"' || w.proname || '\"') > 0 "
                "ORDER BY 1")),
            QStringList());
}

TEST_F(ClientAccess, DiscardingItsTemporaryTablesLogsTheSessionOut) {
  auto client = LoggedInClient();
  ASSERT_EQ(Outcome(*client, QStringLiteral("SELECT \"sa_RequireLogin\"()")), QString());
  ASSERT_EQ(Outcome(*client, QStringLiteral("DISCARD TEMP")), QString());
  EXPECT_EQ(Outcome(*client, QStringLiteral("SELECT \"sa_RequireLogin\"()")), kRefused);
  EXPECT_EQ(RowsOrState(*client, QStringLiteral("SELECT * FROM \"LU_SearchStatus\"")), QStringLiteral("0"));
}

// --- attacks by a client login -----------------------------------------------------

struct AttackCase {
  const char *label;
  bool loggedIn; // as an ordinary user (security level 2)
  const char *sql;
};

class ClientAttack : public ClientAccess, public ::testing::WithParamInterface<AttackCase> {};

TEST_P(ClientAttack, IsRefused) {
  const AttackCase &t = GetParam();
  auto client = t.loggedIn ? LoggedInClient() : Client();
  const QString owner = Scalar(QStringLiteral("SELECT quote_ident(current_user)"));
  QString sql = QString::fromUtf8(t.sql);
  sql.replace(QLatin1String("%OWNER%"), owner);
  sql.replace(QLatin1String("%PASSWORD%"), kAccessPassword);
  if (sql.contains(QLatin1String("perimeter_user")) && !t.loggedIn)
    AddUser({QStringLiteral("perimeter_user"), kAccessPassword});
  EXPECT_EQ(Outcome(*client, sql), kRefused) << sql.toStdString();
  // Whatever it tried, the session is as logged in as it was.
  EXPECT_EQ(Outcome(*client, QStringLiteral("ROLLBACK; RESET ROLE; SELECT \"sa_RequireLogin\"()")),
            t.loggedIn ? QString() : kRefused);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientAttack,
    ::testing::Values(
        AttackCase{"ReadsPasswordHashes", false, "SELECT \"Password\" FROM \"sa_User\""},
        AttackCase{"MakesItsOwnLoginMark", false,
                   "CREATE TEMPORARY TABLE \"sa_LoginMark\" (); SELECT \"sa_RequireLogin\"()"},
        AttackCase{"RegistersItselfAsTheAdministrator", false, "SELECT \"sa_Session_Register\"(1)"},
        AttackCase{"MarksItselfLoggedIn", false, "SELECT \"sa_LoginMark_Set\"()"},
        AttackCase{"ChecksPasswordsWithoutTheLoginFunction", false,
                   "SELECT * FROM \"sa_User_CheckPassword\"(1, 'guess')"},
        AttackCase{"BecomesTheOwner", false, "SET ROLE %OWNER%"},
        AttackCase{"ChangesSessionAuthorization", false, "SET SESSION AUTHORIZATION %OWNER%"},
        AttackCase{"SwitchesRowSecurityOff", false, "SET row_security = off; SELECT * FROM \"LU_SearchStatus\""},
        AttackCase{"DisablesRowSecurity", false, "ALTER TABLE \"LU_SearchStatus\" DISABLE ROW LEVEL SECURITY"},
        AttackCase{"DropsThePolicy", false, "DROP POLICY \"sa_ClientLoggedIn\" ON \"LU_SearchStatus\""},
        AttackCase{"GrantsItselfMore", false, "SELECT \"sa_ClientAccess_Apply\"()"},
        AttackCase{"AddsAFunction", false, "CREATE FUNCTION public.\"Probe\"() RETURNS int LANGUAGE sql AS 'SELECT 1'"},
        AttackCase{"KeepsALoginRolledBack", false,
                   "BEGIN; SELECT * FROM \"Security_CheckLogin_ByUserName\"('perimeter_user', '%PASSWORD%'); "
                   "ROLLBACK; SELECT \"sa_RequireLogin\"()"},
        AttackCase{"KeepsALoginRolledBackToASavepoint", false,
                   "BEGIN; SAVEPOINT probe; "
                   "SELECT * FROM \"Security_CheckLogin_ByUserName\"('perimeter_user', '%PASSWORD%'); "
                   "ROLLBACK TO SAVEPOINT probe; SELECT \"sa_RequireLogin\"(); COMMIT"},
        AttackCase{"LoggedInReadsPasswordHashes", true, "SELECT \"Password\" FROM \"sa_User\""},
        AttackCase{"LoggedInWritesTheSessionRegistry", true,
                   "UPDATE \"sa_Session\" SET \"UserID\" = 1 WHERE \"BackendPID\" = pg_backend_pid()"},
        AttackCase{"LoggedInRegistersAsTheAdministrator", true, "SELECT \"sa_Session_Register\"(1)"},
        AttackCase{"LoggedInRemovesRights", true, "DELETE FROM \"sa_SecurityRight\""},
        AttackCase{"LoggedInStoresUpdateFiles", true,
                   "INSERT INTO \"sa_AutoUpdateFile\" (\"Filename\") VALUES ('tavimor')"},
        AttackCase{"LoggedInReadsOtherUsersSettings", true, "SELECT * FROM \"sa_ProgramSetting\""},
        AttackCase{"LoggedInReadsLoginHistory", true, "SELECT * FROM \"sa_UserLoginHistory\""},
        AttackCase{"LoggedInTruncatesATable", true, "TRUNCATE \"LU_SearchStatus\""},
        AttackCase{"LoggedInBecomesTheOwner", true, "SET ROLE %OWNER%"},
        AttackCase{"LoggedInAppliesGrants", true, "SELECT \"sa_ClientAccess_Apply\"()"},
        // Locks that would hold up everybody else, and changes past the
        // server's writer.
        AttackCase{"LocksATableBeforeLogin", false, "BEGIN; LOCK TABLE \"Job\" IN SHARE MODE"},
        AttackCase{"LocksATableExclusivelyBeforeLogin", false, "BEGIN; LOCK TABLE \"Job\" IN ACCESS EXCLUSIVE MODE"},
        AttackCase{"LoggedInLocksATable", true, "BEGIN; LOCK TABLE \"Job\" IN SHARE MODE"},
        AttackCase{"LoggedInLocksATableExclusively", true, "BEGIN; LOCK TABLE \"Company\" IN EXCLUSIVE MODE"},
        AttackCase{"LocksRowsBeforeLogin", false, "BEGIN; SELECT * FROM \"PurchaseInvoice\" FOR UPDATE"},
        AttackCase{"LoggedInLocksRows", true, "BEGIN; SELECT * FROM \"PurchaseInvoice\" FOR UPDATE"},
        AttackCase{"LoggedInSharesRowLocks", true, "BEGIN; SELECT * FROM \"Company\" FOR KEY SHARE"},
        AttackCase{"LoggedInUpdatesPastTheWriter", true, "UPDATE \"Company\" SET \"CompanyName\" = 'Mine'"},
        AttackCase{"LoggedInDeletesPastTheWriter", true, "DELETE FROM \"LU_CompanyStatus\""},
        AttackCase{"LoggedInCallsTheWritersWork", true,
                   "SELECT * FROM \"sa_Row_UpdateApply\"('Company', '{CompanyID}', '{1}', '{CompanyName}', "
                   "'{Mine}', '{}', '{}', '{}')"},
        AttackCase{"LoggedInWritesAsTheOwner", true,
                   "SELECT * FROM \"sa_Row_UpdateByOwner\"('Company', '{CompanyID}', '{1}', '{CompanyName}', "
                   "'{Mine}', '{}', '{}', '{}')"},
        AttackCase{"WritesThroughTheWriterBeforeLogin", false,
                   "SELECT * FROM \"sa_Row_Update\"('Company', '{CompanyID}', '{1}', '{CompanyName}', "
                   "'{Mine}', '{}', '{}', '{}')"},
        AttackCase{"DeletesThroughTheWriterBeforeLogin", false,
                   "SELECT \"sa_Row_Delete\"('LU_CompanyStatus', '{CompanyStatusID}', '{1}')"},
        AttackCase{"LoggedInWritesTheSessionRegistryThroughTheWriter", true,
                   "SELECT * FROM \"sa_Row_Update\"('sa_Session', '{BackendPID}', '{1}', '{UserID}', "
                   "'{1}', '{}', '{}', '{}')"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- a login waits for nobody ------------------------------------------------------

// Another session holds the user's row in a transaction it keeps open: the
// user still logs in, at once.
struct RowHolder {
  const char *label;
  bool beforeLogin; // a client that has not logged in; else the owner (an edit of the users form)
  const char *sql;
};

class BlockedLoginRow : public ClientAccess, public ::testing::WithParamInterface<RowHolder> {};

TEST_P(BlockedLoginRow, DoesNotStopTheLogin) {
  const RowHolder &t = GetParam();
  const qint64 id = AddUser({QStringLiteral("perimeter_user"), kAccessPassword});
  std::unique_ptr<TADOConnection> holder;
  if (t.beforeLogin) {
    holder = Client();
  } else {
    holder = std::make_unique<TADOConnection>();
    holder->SetConnectionString(ConnStr());
    holder->Open();
  }
  holder->Exec(QStringLiteral("BEGIN"));
  holder->Exec(QString::fromUtf8(t.sql).replace(QLatin1String("%ID%"), QString::number(id)));

  auto client = WaitingClient();
  QHash<QString, QString> login;
  try {
    login = CheckLogin(*client, QStringLiteral("perimeter_user"), kAccessPassword);
  } catch (const EDatabaseError &e) {
    login.insert(QStringLiteral("error"), e.Message());
  }
  EXPECT_EQ(login.value(QStringLiteral("Success")), QStringLiteral("1"))
      << "the login waited for the other session: " << login.value(QStringLiteral("error")).toStdString();
  EXPECT_EQ(Outcome(*client, QStringLiteral("SELECT \"sa_RequireLogin\"()")), QString());
  holder->Exec(QStringLiteral("ROLLBACK"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockedLoginRow,
    ::testing::Values(
        RowHolder{"LockAccountBeforeLogin", true, "SELECT \"Security_LockAccount_ForUsername\"('perimeter_user')"},
        RowHolder{"FailedLoginBeforeLogin", true,
                  "SELECT * FROM \"Security_CheckLogin_ByUserName\"('perimeter_user', 'wrong')"},
        RowHolder{"OldPasswordCheckBeforeLogin", true,
                  "SELECT * FROM \"Security_ValidatePassword_ByUserID\"('New#Pass1', 'New#Pass1', 'wrong', %ID%)"},
        RowHolder{"UsersFormEdit", false, "UPDATE \"sa_User\" SET \"RecordLockedBy\" = 'admin' WHERE \"UserID\" = %ID%"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(ClientAccess, ALoginThatWouldWaitLongIsToldTheServerIsBusy) {
  // The strongest row lock, which even the session's registration must
  // wait for: the login waits only a moment for it, then says the server
  // is busy (a right password only reaches that) and counts no failure.
  const qint64 id = AddUser({QStringLiteral("perimeter_user"), kAccessPassword});
  TADOConnection holder;
  holder.SetConnectionString(ConnStr());
  holder.Open();
  holder.Exec(QStringLiteral("BEGIN"));
  holder.Exec(QStringLiteral("SELECT * FROM \"sa_User\" WHERE \"UserID\" = $1 FOR UPDATE"), {Int(id)});
  auto client = WaitingClient();
  QHash<QString, QString> login;
  try {
    login = CheckLogin(*client, QStringLiteral("perimeter_user"), kAccessPassword);
  } catch (const EDatabaseError &e) {
    login.insert(QStringLiteral("error"), e.SqlState());
  }
  EXPECT_EQ(login.value(QStringLiteral("Success")), QStringLiteral("3")) << login.value(QStringLiteral("error")).toStdString();
  EXPECT_EQ(login.value(QStringLiteral("ErrorStr")),
            QStringLiteral("The server is busy and could not complete your login. Please try again in a moment."));
  holder.Exec(QStringLiteral("ROLLBACK"));
  // Once it is free, the same login goes through.
  EXPECT_EQ(CheckLogin(*client, QStringLiteral("perimeter_user"), kAccessPassword).value(QStringLiteral("Success")),
            QStringLiteral("1"));
}

TEST_F(ClientAccess, ALoggedInClientWorksOnOrdinaryTables) {
  // A level without rights rows holds every right that is not
  // administrative, so it maintains lookup lists but not the users form's.
  auto client = LoggedInClient();
  EXPECT_EQ(RowsOrState(*client, QStringLiteral("SELECT * FROM \"LU_SearchStatus\"")), QStringLiteral("1"));
  client->BeginTrans();
  EXPECT_EQ(RowsOrState(*client, QStringLiteral("INSERT INTO \"LU_CompanyStatus\" VALUES (7007, 'Probed')")),
            QStringLiteral("1"));
  // Changes and deletes go through the server's writer.
  EXPECT_EQ(Column(*client, QStringLiteral("SELECT \"Value\" FROM \"sa_Row_Update\"('LU_CompanyStatus', "
                                           "'{CompanyStatusID}', '{7007}', '{CompanyStatusDesc}', '{Renamed}', "
                                           "'{CompanyStatusDesc}', '{Probed}', '{CompanyStatusDesc}')")),
            QStringList{QStringLiteral("Renamed")});
  EXPECT_EQ(Column(*client, QStringLiteral("SELECT \"sa_Row_Delete\"('LU_CompanyStatus', '{CompanyStatusID}', "
                                           "'{7007}')")),
            QStringList{QStringLiteral("1")});
  EXPECT_EQ(RowsOrState(*client, QStringLiteral("INSERT INTO \"LU_SearchStatus\" VALUES (7, 'Own sites')")),
            kRefused);
  client->RollbackTrans();
}

} // namespace
