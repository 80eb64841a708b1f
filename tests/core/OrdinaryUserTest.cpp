// What a logged-in user of a security level made without rights rows may do
// on the server, as a member of the client role: through the functions and
// with direct SQL. Administrators keep what they had.

#include "Exceptions.h"
#include "LoginFixture.h"

#include <QSet>

namespace {

// Every account made by User() gets this password, and SetUp gives it to user 1 when that user has
// none. LoggedIn can therefore log in as any of them by name alone.
const QString kOrdinaryPassword = QStringLiteral("Secret#123");
// A level made without rights rows, and a group allowed both administrative
// rights explicitly without being the administrators' level.
constexpr int kPlainLevel = 70;
// Both level numbers also stand as plain 70 and 80 inside SQL strings: in SetUp, in the calls of
// kAdministratorOnly, in the GrantOneselfARight case and in kDemote. A change here must be made
// there too, or users are created at one level while the rights and the checks concern another.
constexpr int kAdminGroupLevel = 80;

// Every function only an administrator may call, with a call of it; $1 is
// another user's ID. A new administrative function belongs here: the
// catalogue test below finds the ones missing.
struct AdminCall {
  // The bare name as pg_proc stores it, because the catalogue test compares it with proname. It is
  // also used as the test's name, so it must be unique in the table and hold only letters, digits
  // and underscores.
  const char *function;
  const char *sql;
};

// Each statement has to use $1, since the test always binds one value and PostgreSQL rejects a
// bind whose parameter count differs from the statement's. Functions without a user argument
// therefore carry it in a dummy FROM (SELECT $1::integer) p or in a WHERE clause, and the cast
// gives the parameter its type. With WHERE $1::integer > 0 the function is reached only for a
// positive ID, which the victim's ID must be.
const AdminCall kAdministratorOnly[] = {
    {"sa_User_ResetPassword_UserID", "SELECT * FROM \"sa_User_ResetPassword_UserID\"($1)"},
    {"sa_User_DeleteUserProgramSettings_ForUserID", "SELECT \"sa_User_DeleteUserProgramSettings_ForUserID\"($1)"},
    {"sa_User_DeleteUserSearchSelectedString_ForUserID",
     "SELECT \"sa_User_DeleteUserSearchSelectedString_ForUserID\"($1)"},
    {"sa_User_Search", "SELECT * FROM \"sa_User_Search\"(1, 1, 0, 100, $1, false, NULL, NULL, NULL, NULL, "
                       "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"},
    {"sa_User_Details_ByUserID", "SELECT * FROM \"sa_User_Details_ByUserID\"($1)"},
    {"sa_User_LoginHistory_ByUserID", "SELECT * FROM \"sa_User_LoginHistory_ByUserID\"($1)"},
    {"sa_User_CheckMaintainRight", "SELECT \"sa_User_CheckMaintainRight\"() FROM (SELECT $1::integer) p"},
    {"Security_CheckAdministerRight", "SELECT \"Security_CheckAdministerRight\"() FROM (SELECT $1::integer) p"},
    {"sa_Session_RequireMainFrmRight",
     "SELECT \"sa_Session_RequireMainFrmRight\"('OpenSecurityAdminAction', 'maintain security') "
     "FROM (SELECT $1::integer) p"},
    {"sa_Session_RequireUserAccess", "SELECT \"sa_Session_RequireUserAccess\"($1)"},
    {"Security_UpdateSecurity_ForActionID",
     "SELECT * FROM \"Security_UpdateSecurity_ForActionID\"("
     "  (SELECT a.\"ActionID\" FROM \"sa_SecurityAction\" a WHERE a.\"FormName\" = 'TMainFrm' "
     "   AND a.\"ActionName\" = 'OpenSecurityAdminAction'), 2, 70, 1) WHERE $1::integer IS NOT NULL"},
    {"Security_InsertUpdate_SecurityLevel",
     "SELECT * FROM \"Security_InsertUpdate_SecurityLevel\"(70, 'Plain') WHERE $1::integer IS NOT NULL"},
    {"Security_Users_ForSecurityLevel", "SELECT * FROM \"Security_Users_ForSecurityLevel\"(70) WHERE $1::integer > 0"},
    {"Security_UserDetails_ForSecurityLevel",
     "SELECT * FROM \"Security_UserDetails_ForSecurityLevel\"(70) WHERE $1::integer > 0"},
    {"sa_Security_UpdatePassword_ByUserID", "SELECT * FROM \"sa_Security_UpdatePassword_ByUserID\"('Taken#123', $1)"},
    {"ActionButton_CompanyContact_IssueLogin",
     "SELECT * FROM \"ActionButton_CompanyContact_IssueLogin\"(NULL, 'login' || $1, NULL, NULL, 0)"},
    {"ActionButton_CompanyContact_ResetPassword",
     "SELECT * FROM \"ActionButton_CompanyContact_ResetPassword\"($1)"},
    {"sa_TableRights_Require", "SELECT \"sa_TableRights_Require\"('sa_SearchField') FROM (SELECT $1::integer) p"},
    {"sa_UpdateJobStatus_CreateJob", "SELECT \"sa_UpdateJobStatus_CreateJob\"(5) FROM (SELECT $1::integer) p"},
    {"sa_CreateAlert_CreateJob", "SELECT \"sa_CreateAlert_CreateJob\"() FROM (SELECT $1::integer) p"},
    {"sa_AppSetting_SecretIsSet",
     "SELECT * FROM \"sa_AppSetting_SecretIsSet\"('Email', 'SMTPPassword') WHERE $1::integer > 0"},
    {"sa_AppSetting_DatabaseList", "SELECT * FROM \"sa_AppSetting_DatabaseList\"() WHERE $1::integer > 0"},
    {"FinancialYear_Close_ByFinancialYearID",
     "SELECT \"FinancialYear_Close_ByFinancialYearID\"(-1) FROM (SELECT $1::integer) p"},
    {"sa_ProgramSettings",
     "SELECT * FROM \"sa_ProgramSettings\"('Application', 'MAPURL', 'https://maps.example', 1, false) "
     "WHERE $1::integer > 0"},
    {"SysAdmin_RequireAdministrator", "SELECT \"SysAdmin_RequireAdministrator\"() FROM (SELECT $1::integer) p"},
    {"sa_SearchForm_SetDocumentCategory",
     "SELECT \"sa_SearchForm_SetDocumentCategory\"('TJobDetailsFrm', NULL) FROM (SELECT $1::integer) p"},
};


// Sets up the security levels, the actions and a client role, then hands out connections logged in
// under that role. Sql, Scalar and UserField take no connection, so tests use them to prepare and
// inspect data apart from the session under test. What that session may do is tried through
// FailureState, which gives the SQLSTATE of a failed statement and an empty string for one that
// succeeds.
class OrdinaryUser : public LoginFixture {
protected:
  // The order matters: the base fixture must be up before Sql can run, and the levels and actions
  // must exist before rights refer to them. ON CONFLICT DO NOTHING leaves rows that are already
  // there as they are. Level 70 gets no row in sa_SecurityRight, which is the state most tests
  // here depend on.
  void SetUp() override {
    LoginFixture::SetUp();
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                       "VALUES (70, 'Plain'), (80, 'Administrators too') ON CONFLICT DO NOTHING"));
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityAction\" (\"ActionID\", \"FormName\", \"ActionName\") "
                       "VALUES (3, 'TMainFrm', 'OpenJobDetailsAction'), (20, 'TMainFrm', 'OpenSecurityAdminAction'), "
                       "(24, 'TMainFrm', 'OpenUserDetailsAction') ON CONFLICT DO NOTHING"));
    // The actions are looked up by form and name instead of by the IDs 20 and 24 used above. If an
    // action already exists under another ID, the insert above may be skipped, and the right must
    // still attach to the existing row.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 80, a.\"ActionID\", 1 FROM \"sa_SecurityAction\" a WHERE a.\"FormName\" = 'TMainFrm' "
                       "AND a.\"ActionName\" IN ('OpenUserDetailsAction', 'OpenSecurityAdminAction') "
                       "ON CONFLICT DO NOTHING"));
    // Cost 4 is the lowest bcrypt accepts and keeps the hashing quick. A password already stored
    // is kept, and then LoggedIn(AdminName()) succeeds only if it equals kOrdinaryPassword.
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"Password\" = crypt($1, gen_salt('bf', 4)) "
                       "WHERE \"UserID\" = 1 AND \"Password\" IS NULL"),
        {Text(kOrdinaryPassword)});
    m_role = ClientRole(QStringLiteral("ordinary"));
  }
  // The role goes first, while the base fixture is still up. The tests hold their connections in
  // local variables, which are destroyed before TearDown runs, so no session of theirs is still
  // using the role at this point.
  void TearDown() override {
    m_role.reset();
    LoginFixture::TearDown();
  }

  // The user of that name and level, made on first use.
  int User(const QString &name, int level) {
    const QString id = Scalar(QStringLiteral("SELECT \"UserID\" FROM \"sa_User\" WHERE \"UserName\" = $1"), {Text(name)});
    if (id != QLatin1String("<none>"))
      return id.toInt();
    LoginUser user{name, kOrdinaryPassword};
    user.securityLevel = level;
    return AddUser(user);
  }
  // A client-role session logged in as the user.
  std::unique_ptr<TsaADOConnection> LoggedIn(const QString &name) {
    // The user must exist by now, since nothing here creates it. A failed login is recorded as a
    // test failure, but the connection is returned all the same, because ASSERT_EQ cannot be used
    // in a function that returns a value. Later failures in the same test may then only be
    // consequences of this one.
    auto c = Connect(m_role.get());
    const auto r = CheckLogin(*c, name, kOrdinaryPassword);
    EXPECT_EQ(r.value(QStringLiteral("Success")), QStringLiteral("1")) << name.toStdString();
    return c;
  }
  QString AdminName() const { return UserField(1, QStringLiteral("UserName")); }
  // User() runs before LoggedIn so that the account exists. A test that has already created
  // "ordinary" gets the same account.
  std::unique_ptr<TsaADOConnection> Ordinary() {
    User(QStringLiteral("ordinary"), kPlainLevel);
    return LoggedIn(QStringLiteral("ordinary"));
  }

  // Owned here and lent to Connect as a bare pointer, so it must be set before any test opens a
  // client-role connection.
  std::unique_ptr<ServerRole> m_role;
};

// --- administrator-only functions --------------------------------------------------

class AdministratorOnly : public OrdinaryUser, public ::testing::WithParamInterface<AdminCall> {};

// Runs the same statement twice, with the victim's ID as $1: first as a level 70 user, who must
// get 42501, PostgreSQL's code for insufficient privilege, then as user 1.
TEST_P(AdministratorOnly, RefusedToAnOrdinaryUserAndAllowedToAnAdministrator) {
  const AdminCall &call = GetParam();
  const int victim = User(QStringLiteral("victim"), kPlainLevel);
  auto ordinary = Ordinary();
  EXPECT_EQ(FailureState(*ordinary, QString::fromUtf8(call.sql), {Int(victim)}), QStringLiteral("42501"));

  // The administrator's call must really succeed. That shows the refusal above came from the
  // caller's rights and not from a bad argument or a missing function, so each entry in the table
  // needs arguments that work.
  auto admin = LoggedIn(AdminName());
  EXPECT_EQ(FailureState(*admin, QString::fromUtf8(call.sql), {Int(victim)}), QString());
}

INSTANTIATE_TEST_SUITE_P(Functions, AdministratorOnly, ::testing::ValuesIn(kAdministratorOnly),
                         [](const auto &info) { return std::string(info.param.function); });

// Searches the source of the public functions for calls to one of the checking functions and
// requires every hit to be in kAdministratorOnly. The test works in one direction: a listed
// function that the search does not find is no failure. A function that reaches a check only
// through another function is not found either, and has to be listed by hand.
TEST_F(OrdinaryUser, EveryFunctionThatChecksAnAdministrativeRightIsListed) {
  QSet<QString> listed;
  for (const AdminCall &call : kAdministratorOnly)
    listed.insert(QString::fromUtf8(call.function));
  // The pattern wants the quoted name followed directly by an opening parenthesis, so a body that
  // writes a space between them does not match. Trigger functions are left out because SQL cannot
  // call them directly. A new checking function must be added to the alternatives, or its callers
  // go unnoticed.
  const QString found = Scalar(QStringLiteral(
      "SELECT string_agg(p.proname, ',' ORDER BY p.proname) FROM pg_proc p "
      "JOIN pg_namespace n ON n.oid = p.pronamespace "
      "WHERE n.nspname = 'public' AND p.prorettype <> 'trigger'::regtype "
      "  AND p.prosrc ~ '\"(Security_CheckAdministerRight|sa_User_CheckMaintainRight|sa_Session_RequireUserAccess|"
      "sa_Session_RequireMainFrmRight|sa_Session_RequireLevel1For|sa_SessionIsAdministrator)\"\\('"));
  // string_agg over no rows gives NULL, which Scalar shows as "<null>". Stopping here reports a
  // pattern that matches nothing as such, instead of as an unlisted function of that name.
  ASSERT_NE(found, QStringLiteral("<null>"));
  for (const QString &name : found.split(QLatin1Char(',')))
    EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " checks an administrative right but is not listed";
}

// --- direct SQL ------------------------------------------------------------------------

struct OrdinaryAttackCase {
  const char *label;
  const char *sql; // $1: the administrator's user ID
};

// Each case is one statement that skips the server's functions and goes straight to a table or
// sequence. The test binds 1 as $1, so $1 + 5000 becomes the new ID 5001, and statements that need
// no ID still mention $1 to keep the parameter count right.
class DirectSql : public OrdinaryUser, public ::testing::WithParamInterface<OrdinaryAttackCase> {};

TEST_P(DirectSql, IsRefusedAndChangesNothing) {
  // Three columns in one string, compared again after the attempt. A NULL part would turn the
  // whole string into NULL, which is one reason SetUp makes sure user 1 has a password.
  const QString adminBefore = Scalar(QStringLiteral(
      "SELECT \"Password\" || \"SecurityLevel\" || \"LockedOut\" FROM \"sa_User\" WHERE \"UserID\" = 1"));
  const QString rightsBefore = Scalar(QStringLiteral("SELECT count(*) FROM \"sa_SecurityRight\""));
  auto c = Ordinary();
  // PostgreSQL checks table and column privileges before it looks at rows, so a refusal on those
  // grounds does not depend on a row matching the statement.
  EXPECT_EQ(FailureState(*c, QString::fromUtf8(GetParam().sql), {Int(1)}), QStringLiteral("42501"));
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT \"Password\" || \"SecurityLevel\" || \"LockedOut\" FROM \"sa_User\" WHERE \"UserID\" = 1")),
            adminBefore);
  // A count is enough to notice rights that were added or removed, as in GrantOneselfARight and
  // RemoveRights. The check after it covers PromoteOneself: the user's own level must still be 70.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_SecurityRight\"")), rightsBefore);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SecurityLevel\" FROM \"sa_User\" WHERE \"UserName\" = 'ordinary'")),
            QString::number(kPlainLevel));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectSql,
    ::testing::Values(
        OrdinaryAttackCase{"PromoteOneself", "UPDATE \"sa_User\" SET \"SecurityLevel\" = 1 WHERE \"UserID\" = "
                                     "\"sa_SessionUserID\"() AND $1::integer > 0"},
        OrdinaryAttackCase{"UnlockOneself", "UPDATE \"sa_User\" SET \"LockedOut\" = false WHERE \"UserID\" = "
                                    "\"sa_SessionUserID\"() AND $1::integer > 0"},
        OrdinaryAttackCase{"SetAdministratorPassword", "UPDATE \"sa_User\" SET \"Password\" = crypt('x', gen_salt('bf')) "
                                               "WHERE \"UserID\" = $1"},
        OrdinaryAttackCase{"ClearFailureCount", "UPDATE \"sa_User\" SET \"FailedLoginCount\" = 0 WHERE \"UserID\" = $1"},
        OrdinaryAttackCase{"ReadPasswordHashes", "SELECT \"Password\" FROM \"sa_User\" WHERE \"UserID\" = $1"},
        OrdinaryAttackCase{"AddAnAdministrator", "INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"SecurityLevel\") "
                                         "VALUES ($1 + 5000, 'intruder', 1)"},
        OrdinaryAttackCase{"DeleteTheAdministrator", "DELETE FROM \"sa_User\" WHERE \"UserID\" = $1"},
        OrdinaryAttackCase{"GrantOneselfARight", "INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                                         "SELECT 70, a.\"ActionID\", 1 FROM \"sa_SecurityAction\" a "
                                         "WHERE a.\"ActionID\" = $1"},
        OrdinaryAttackCase{"RemoveRights", "DELETE FROM \"sa_SecurityRight\" WHERE \"SecurityLevel\" <> $1"},
        OrdinaryAttackCase{"RenameTheAdministrators", "UPDATE \"sa_SecurityLevel\" SET \"SecurityLevelDescription\" = 'x' "
                                              "WHERE \"SecurityLevel\" = $1"},
        OrdinaryAttackCase{"AddAnAction", "INSERT INTO \"sa_SecurityAction\" (\"ActionID\", \"FormName\", \"ActionName\") "
                                  "VALUES ($1 + 9000, 'TMainFrm', 'Anything')"},
        OrdinaryAttackCase{"RegisterAsTheAdministrator", "UPDATE \"sa_Session\" SET \"UserID\" = $1"},
        OrdinaryAttackCase{"ReadOtherUsersSettings", "SELECT * FROM \"sa_ProgramSetting\" WHERE \"UserID\" = $1"},
        OrdinaryAttackCase{"ReplaceProgramFiles", "DELETE FROM \"sa_AutoUpdateFile\" WHERE $1::integer > 0"},
        OrdinaryAttackCase{"ReadLoginHistory", "SELECT * FROM \"sa_UserLoginHistory\" WHERE \"UserID\" = $1"},
        OrdinaryAttackCase{"ResetAFailureCounter", "SELECT setval('\"sa_LoginFailures_1\"', 0) WHERE $1::integer > 0"}),
    [](const auto &info) { return std::string(info.param.label); });

// The victim and user 1 both exist, so an aggregate of exactly "ordinary" proves that the other
// rows are hidden and not just absent. The second query calls a function that AdministratorOnly
// expects to be refused for another user's ID. With the session's own ID it must answer.
TEST_F(OrdinaryUser, SeesOnlyItsOwnUserRow) {
  User(QStringLiteral("victim"), kPlainLevel);
  auto c = Ordinary();
  EXPECT_EQ(Row(*c, QStringLiteral("SELECT string_agg(\"UserName\", ',') AS names FROM \"sa_User\""))
                .value(QStringLiteral("names")),
            QStringLiteral("ordinary"));
  EXPECT_EQ(Row(*c, QStringLiteral("SELECT \"UserName\" FROM \"sa_User_Details_ByUserID\"(\"sa_SessionUserID\"())"))
                .value(QStringLiteral("UserName")),
            QStringLiteral("ordinary"));
}

// --- administrators' accounts ----------------------------------------------------

struct Level1Case {
  const char *label;
  bool byLevel1;   // else by a group holding both administrative rights
  int targetLevel; // the level of the account changed
  const char *sql; // $1: the account's user ID
  bool refused;
};

// Separates holding the administrative rights from being level 1. A group at level 80 has both
// rights, so it may reset or disable a level 70 user, but it may not touch a level 1 account or
// raise anyone to level 1.
class AdministratorAccount : public OrdinaryUser, public ::testing::WithParamInterface<Level1Case> {};

TEST_P(AdministratorAccount, ChangedOrResetOnlyByAnAdministrator) {
  const Level1Case &t = GetParam();
  // The label makes the name different for each case: GroupResetsAdministrator works on
  // "target_groupresetsadministrator". Level 1 cases thus change a second administrator and leave
  // user 1, who is logged in for the other half of the cases, alone.
  const int target = User(QStringLiteral("target_%1").arg(QLatin1String(t.label)).toLower(), t.targetLevel);
  User(QStringLiteral("group_admin"), kAdminGroupLevel);
  auto c = LoggedIn(t.byLevel1 ? AdminName() : QStringLiteral("group_admin"));
  const QString before = Scalar(QStringLiteral("SELECT \"Password\" || \"SecurityLevel\" || \"Disabled\" "
                                               "FROM \"sa_User\" WHERE \"UserID\" = $1"),
                                {Int(target)});
  EXPECT_EQ(FailureState(*c, QString::fromUtf8(t.sql), {Int(target)}), t.refused ? "42501" : "");
  const QString after = Scalar(QStringLiteral("SELECT \"Password\" || \"SecurityLevel\" || \"Disabled\" "
                                              "FROM \"sa_User\" WHERE \"UserID\" = $1"),
                               {Int(target)});
  // Checks both outcomes at once. A refused call must leave password, level and Disabled as they
  // were, and an allowed one must change at least one of them. A call that raises no error but
  // does nothing therefore fails, which matters because the Outcome column of sa_Row_Update is not
  // examined.
  EXPECT_EQ(after == before, t.refused);
}

const char *const kReset = "SELECT * FROM \"sa_User_ResetPassword_UserID\"($1)";
// Arguments are the table, the key column with its value, then the changed column with its new
// value, names and values each as arrays. The key is cast to text because it travels in a text
// array. kPromote and kDemote differ only in the column and value.
const char *const kDisable =
    "SELECT \"Outcome\" FROM \"sa_Row_Update\"('sa_User', '{UserID}', ARRAY[$1::text], '{Disabled}', '{true}', "
    "'{}', '{}', '{}')";
const char *const kPromote =
    "SELECT \"Outcome\" FROM \"sa_Row_Update\"('sa_User', '{UserID}', ARRAY[$1::text], '{SecurityLevel}', '{1}', "
    "'{}', '{}', '{}')";
const char *const kDemote =
    "SELECT \"Outcome\" FROM \"sa_Row_Update\"('sa_User', '{UserID}', ARRAY[$1::text], '{SecurityLevel}', '{70}', "
    "'{}', '{}', '{}')";

INSTANTIATE_TEST_SUITE_P(
    Cases, AdministratorAccount,
    ::testing::Values(Level1Case{"GroupResetsAdministrator", false, 1, kReset, true},
                      Level1Case{"GroupDisablesAdministrator", false, 1, kDisable, true},
                      Level1Case{"GroupDemotesAdministrator", false, 1, kDemote, true},
                      Level1Case{"GroupPromotesUser", false, kPlainLevel, kPromote, true},
                      Level1Case{"GroupResetsUser", false, kPlainLevel, kReset, false},
                      Level1Case{"GroupDisablesUser", false, kPlainLevel, kDisable, false},
                      Level1Case{"AdministratorResetsAdministrator", true, 1, kReset, false},
                      Level1Case{"AdministratorDemotesAdministrator", true, 1, kDemote, false},
                      Level1Case{"AdministratorPromotesUser", true, kPlainLevel, kPromote, false}),
    [](const auto &info) { return std::string(info.param.label); });

// Here $1 is a security level and not a user ID. The group at level 80 is refused for level 1 but
// allowed for level 70, so the refusal depends on whose rights are changed. The administrator then
// makes the very change the group was refused.
TEST_F(OrdinaryUser, OnlyAnAdministratorChangesTheAdministratorsRights) {
  User(QStringLiteral("group_admin"), kAdminGroupLevel);
  const QString change = QStringLiteral(
      "SELECT * FROM \"Security_UpdateSecurity_ForActionID\"((SELECT a.\"ActionID\" FROM \"sa_SecurityAction\" a "
      "WHERE a.\"ActionName\" = 'OpenJobDetailsAction'), -1, $1, 1)");
  auto group = LoggedIn(QStringLiteral("group_admin"));
  EXPECT_EQ(FailureState(*group, change, {Int(1)}), QStringLiteral("42501"));
  EXPECT_EQ(FailureState(*group, change, {Int(kPlainLevel)}), QString());
  auto admin = LoggedIn(AdminName());
  EXPECT_EQ(FailureState(*admin, change, {Int(1)}), QString());
}

// --- rights in force -------------------------------------------------------------

struct OrdinaryRightCase {
  const char *label;
  int level;
  const char *action;
  const char *allow; // "<none>": unassigned
};

class RightInForce : public OrdinaryUser, public ::testing::WithParamInterface<OrdinaryRightCase> {};

TEST_P(RightInForce, AdministrativeRightsAreDeniedWithoutARow) {
  const OrdinaryRightCase &t = GetParam();
  const QString name = QStringLiteral("rights_%1").arg(t.level);
  // Level 1 is tried with user 1, and the others with a user named after the level, such as
  // rights_70. The session asks about its own ID, because
  // RightsAreAnsweredOnlyForTheSessionsOwnUser expects 42501 for another one.
  const int id = t.level == 1 ? 1 : User(name, t.level);
  auto c = LoggedIn(t.level == 1 ? AdminName() : name);
  const PgResult r = c->Exec(QStringLiteral("SELECT \"Allow\" FROM \"Security_AccessRights_ForActionName_ForUserID\"("
                                            "$1, $2, 'TMainFrm')"),
                             {Int(id), Text(QLatin1String(t.action))});
  EXPECT_EQ(r.Rows() ? QString::fromUtf8(r.Value(0, 0)) : QStringLiteral("<none>"), QLatin1String(t.allow));
  const PgResult all = c->Exec(
      QStringLiteral("SELECT \"Allow\" FROM \"Security_AccessRights_ForUserID\"($1, 'TMainFrm') WHERE \"ActionName\" = $2"),
      {Int(id), Text(QLatin1String(t.action))});
  EXPECT_EQ(all.Rows() ? QString::fromUtf8(all.Value(0, 0)) : QStringLiteral("<none>"), QLatin1String(t.allow));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RightInForce,
    ::testing::Values(OrdinaryRightCase{"NewLevelUserMaintenance", kPlainLevel, "OpenUserDetailsAction", "2"},
                      OrdinaryRightCase{"NewLevelSecurityMaintenance", kPlainLevel, "OpenSecurityAdminAction", "2"},
                      OrdinaryRightCase{"NewLevelOrdinaryAction", kPlainLevel, "OpenJobDetailsAction", "<none>"},
                      OrdinaryRightCase{"GroupAllowedExplicitly", kAdminGroupLevel, "OpenSecurityAdminAction", "1"},
                      OrdinaryRightCase{"AdministratorsWithoutRow", 1, "OpenUserDetailsAction", "1"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(OrdinaryUser, RightsAreAnsweredOnlyForTheSessionsOwnUser) {
  const int other = User(QStringLiteral("victim"), kPlainLevel);
  auto c = Ordinary();
  EXPECT_EQ(FailureState(*c,
                         QStringLiteral("SELECT * FROM \"Security_AccessRights_ForActionName_ForUserID\"($1, "
                                        "'OpenUserDetailsAction', 'TMainFrm')"),
                         {Int(other)}),
            QStringLiteral("42501"));
  EXPECT_EQ(FailureState(*c, QStringLiteral("SELECT * FROM \"Security_AccessRights_ForUserID\"($1, 'TMainFrm')"),
                         {Int(1)}),
            QStringLiteral("42501"));
}

// --- settings -----------------------------------------------------------------------

enum class Who { Nobody, Ordinary, Administrator };
// Says whose user ID the call passes: Own the session's user, ProgramWide 1, OtherUser the
// victim's and BeforeLogin 0. Program-wide settings are kept under user 1, so for the
// administrator Own and ProgramWide would be the same ID.
enum class Scope { Own, ProgramWide, OtherUser, BeforeLogin };

struct SettingCase {
  const char *label;
  Who who;
  bool reading;
  Scope scope;
  const char *name;
  bool refused;
};

class SettingAccess : public OrdinaryUser, public ::testing::WithParamInterface<SettingCase> {};

// Looks only at whether the call is refused, not at the value it returns. The setting's name
// matters before login, where two login switches may be read and others may not. After login the
// outcome turns on whose setting it is and whether it is written.
TEST_P(SettingAccess, OwnSettingsAfterLoginProgramWideForAdministrators) {
  const SettingCase &t = GetParam();
  const int other = User(QStringLiteral("victim"), kPlainLevel);
  const int ordinary = User(QStringLiteral("ordinary"), kPlainLevel);
  // There is no column list, so the four values depend on the column order of sa_ProgramSetting:
  // section, name, user ID, value. The row belongs to user 1, which gives program-wide reads and
  // writes something stored to meet.
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" VALUES ('Application', $1, 1, 'stored') "
                     "ON CONFLICT DO NOTHING"),
      {Text(QLatin1String(t.name))});
  std::unique_ptr<TsaADOConnection> c;
  if (t.who == Who::Nobody)
    c = Connect(m_role.get());
  else
    c = LoggedIn(t.who == Who::Ordinary ? QStringLiteral("ordinary") : AdminName());
  // Without a login this falls to the ordinary user's ID, which does not matter, as no Nobody case
  // uses Scope::Own.
  const int own = t.who == Who::Administrator ? 1 : ordinary;
  const int user = t.scope == Scope::Own           ? own
                   : t.scope == Scope::ProgramWide ? 1
                   : t.scope == Scope::OtherUser   ? other
                                                   : 0;
  // Reading passes NULL as the value and true as the last argument, writing passes "written" and
  // false. For OwnWrite the call becomes ('Application', 'Layout', 'written', the ordinary user's
  // ID, false).
  const QString state = FailureState(
      *c, QStringLiteral("SELECT * FROM \"sa_ProgramSettings\"('Application', $1, $2, $3, $4)"),
      {Text(QLatin1String(t.name)), t.reading ? SqlParam::Null() : Text(QStringLiteral("written")), Int(user),
       Text(t.reading ? QStringLiteral("true") : QStringLiteral("false"))});
  EXPECT_EQ(state, t.refused ? "42501" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingAccess,
    ::testing::Values(
        SettingCase{"LoginSwitchBeforeLogin", Who::Nobody, true, Scope::ProgramWide, "DisableStandardLogin", false},
        SettingCase{"LoginSwitchBeforeLoginUserZero", Who::Nobody, true, Scope::BeforeLogin, "SSO_AzureAD", false},
        SettingCase{"SecretBeforeLogin", Who::Nobody, true, Scope::ProgramWide, "AzureADClientSecret", true},
        SettingCase{"TokenBeforeLogin", Who::Nobody, true, Scope::ProgramWide, "QJAPIToken", true},
        SettingCase{"OtherSettingBeforeLogin", Who::Nobody, true, Scope::ProgramWide, "MAPURL", true},
        SettingCase{"WriteBeforeLogin", Who::Nobody, false, Scope::ProgramWide, "DisableStandardLogin", true},
        SettingCase{"OwnRead", Who::Ordinary, true, Scope::Own, "Layout", false},
        SettingCase{"OwnWrite", Who::Ordinary, false, Scope::Own, "Layout", false},
        SettingCase{"ProgramWideRead", Who::Ordinary, true, Scope::ProgramWide, "MAPURL", false},
        SettingCase{"ProgramWideWrite", Who::Ordinary, false, Scope::ProgramWide, "MAPURL", true},
        SettingCase{"OtherUsersRead", Who::Ordinary, true, Scope::OtherUser, "Layout", true},
        SettingCase{"OtherUsersWrite", Who::Ordinary, false, Scope::OtherUser, "Layout", true},
        SettingCase{"AdministratorProgramWideWrite", Who::Administrator, false, Scope::ProgramWide, "MAPURL", false},
        SettingCase{"AdministratorOtherUsersWrite", Who::Administrator, false, Scope::OtherUser, "Layout", false}),
    [](const auto &info) { return std::string(info.param.label); });

// Joins the two lists on section and name, so any setting in both would raise the count above 0.
// This covers settings SettingAccess has no case for, including one added later to either list.
TEST_F(OrdinaryUser, SecretSettingsAreNeverOnTheBeforeLoginList) {
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_ProgramSettings_BeforeLogin\"() b "
                                  "JOIN \"sa_ProgramSettings_Secret\"() s USING (\"SectionName\", \"SettingName\")")),
            QStringLiteral("0"));
}

// --- edit locks ---------------------------------------------------------------------

struct LockCase {
  const char *label;
  bool loggedIn;
  const char *table;
  const char *state;
};

class EditLock : public OrdinaryUser, public ::testing::WithParamInterface<LockCase> {};

// An empty state means the lock was granted. 42501 is a table this session may not change, and
// 42P01, undefined table, is the answer for a name not accepted as a table. pg_authid must get
// 42P01 although it exists in the system catalogue, and the name with an embedded quote must be
// taken as one unknown name and not run as SQL.
TEST_P(EditLock, OnlyOnTablesTheSessionMayChange) {
  const LockCase &t = GetParam();
  std::unique_ptr<TsaADOConnection> c = t.loggedIn ? Ordinary() : Connect(m_role.get());
  EXPECT_EQ(FailureState(*c, QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"($1, 1)"),
                         {Text(QLatin1String(t.table))}),
            QLatin1String(t.state));
}

INSTANTIATE_TEST_SUITE_P(Cases, EditLock,
                         ::testing::Values(LockCase{"ChangeableTable", true, "Job", ""},
                                           // Users are edited with the users form's right only.
                                           LockCase{"UsersWithoutTheUsersRight", true, "sa_User", "42501"},
                                           LockCase{"NotLoggedIn", false, "sa_User", "42501"},
                                           LockCase{"SessionTable", true, "sa_Session", "42501"},
                                           LockCase{"SystemCatalogue", true, "pg_authid", "42P01"},
                                           LockCase{"QuotedName", true, "sa_User\"; DROP TABLE \"sa_User", "42P01"},
                                           LockCase{"UnknownTable", true, "NoSuchTable", "42P01"}),
                         [](const auto &info) { return std::string(info.param.label); });

// Fills the session up to the limit with keys 1 to cap, then asks for one more. The limit is read
// from the server, so the test still holds when it is changed. All locks are taken in one
// transaction, so that the rollback near the end can release them.
TEST_F(OrdinaryUser, EditLocksStopAtTheCapWithAClearError) {
  auto c = Ordinary();
  c->BeginTrans();
  const int cap = QByteArray(c->Exec(QStringLiteral("SELECT \"sa_RecordLock_MaxPerSession\"()")).Value(0, 0)).toInt();
  for (int key = 1; key <= cap; ++key)
    c->Exec(QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Job', $1)"), {Int(key)});
  QString refusal;
  try {
    // An error normally leaves a PostgreSQL transaction unusable until it is rolled back. The
    // check on key 1 further down runs in this same transaction and must succeed, so it also
    // relies on the connection recovering from the refusal.
    c->Exec(QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Job', $1)"), {Int(cap + 1)});
  } catch (const EDatabaseError &e) {
    refusal = e.SqlState() + QLatin1Char(' ') + e.Message();
  }
  // Without an exception the text stays empty and this fails. 54000 is PostgreSQL's code for a
  // program limit exceeded, and the message must name the limit itself.
  EXPECT_TRUE(refusal.startsWith(QStringLiteral("54000 This session already holds %1 edit locks").arg(cap)))
      << refusal.toStdString();
  // A lock already held is taken again without counting twice.
  EXPECT_EQ(FailureState(*c, QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Job', 1)")), QString());
  c->RollbackTrans();
  // The key refused before is now granted, which shows that the rollback gave the places back and
  // that the refusal was due to the count and not to the key.
  EXPECT_EQ(FailureState(*c, QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Job', $1)"), {Int(cap + 1)}),
            QString());
}

// --- news links ------------------------------------------------------------------------

struct NewsLinkCase {
  const char *label;
  const char *link;
  const char *stored; // "-": no link
};

class NewsLink : public OrdinaryUser, public ::testing::WithParamInterface<NewsLinkCase> {};

TEST_P(NewsLink, OnlyWebAddressesAreStored) {
  const NewsLinkCase &t = GetParam();
  auto c = Ordinary();
  c->Exec(QStringLiteral("SELECT \"NewsFeed_SyncNewsFeed\"($1, $2, 'd', localtimestamp)"),
          {Text(QLatin1String(t.label)), Text(QLatin1String(t.link))});
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(\"Link\", '-') FROM \"NewsFeed\" WHERE \"Title\" = $1"),
                   {Text(QLatin1String(t.label))}),
            QLatin1String(t.stored));
}

// Accepted links keep their spelling, as HttpUpperCase shows, and lose only surrounding spaces, as
// Padded shows. In UserInfoBeforeHost the text before the @ is user information, so the link would
// lead to the host after it, and in NoHost the third slash leaves the host empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewsLink,
    ::testing::Values(NewsLinkCase{"Https", "https://news.example/a?b=1#c", "https://news.example/a?b=1#c"},
                      NewsLinkCase{"HttpUpperCase", "HTTP://News.Example", "HTTP://News.Example"},
                      NewsLinkCase{"Padded", "  https://news.example/p ", "https://news.example/p"},
                      NewsLinkCase{"Script", "javascript:alert(1)", "-"},
                      NewsLinkCase{"LocalFile", "file:///etc/passwd", "-"},
                      NewsLinkCase{"OtherScheme", "smb://host/share", "-"},
                      NewsLinkCase{"NoHost", "https:///path", "-"},
                      NewsLinkCase{"UserInfoBeforeHost", "https://news.example@evil.example/", "-"},
                      NewsLinkCase{"SpaceInside", "https://news.example/a b", "-"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
