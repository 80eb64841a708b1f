/*
 * Gives login tests server roles, users and connections of differing standing. Sql and Scalar
 * share one administrative connection, taken on first use and given back when the fixture is
 * destroyed, while Connect and ClientNotLoggedIn open new ones for the side under test.
 * OrdinaryClient joins these parts: it prepares security level 2, adds the user if the name is new
 * and logs in on a client connection. Row and FailureState turn a statement's answer or error into
 * values a test can compare.
 */
#include "LoginFixture.h"

#include "Exceptions.h"

#include <QCoreApplication>

// Roles belong to the whole server and not to one database, so resetting a database does not
// remove them; one left by an interrupted run is dropped first.
ServerRole::ServerRole(QString connStr, QString name) : m_connStr(std::move(connStr)), m_name(std::move(name)) {
  std::unique_ptr<TADOConnection> c = KeptSessions::Take(m_connStr);
  // A user of the program: a member of the client role, as every login of one is.
  c->Execute(QStringLiteral("DROP ROLE IF EXISTS %1; CREATE ROLE %1 IN ROLE tavimor_client")
                 .arg(QString::fromUtf8(QuoteIdent(m_name))));
  KeptSessions::GiveBack(std::move(c));
}

ServerRole::~ServerRole() {
  try {
    std::unique_ptr<TADOConnection> c = KeptSessions::Take(m_connStr);
    const QString role = QString::fromUtf8(QuoteIdent(m_name));
    // PostgreSQL refuses to drop a role that still owns objects or holds privileges, so those go
    // first.
    c->Execute(QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(role));
    KeptSessions::GiveBack(std::move(c));
  } catch (const std::exception &e) {
    // An exception leaving a destructor would end the program, so the failure is recorded against
    // the test instead.
    ADD_FAILURE() << "could not drop the test role: " << e.what();
  }
}

LoginFixture::~LoginFixture() { KeptSessions::GiveBack(std::move(m_admin)); }

TADOConnection &LoginFixture::admin() const {
  if (!m_admin)
    m_admin = KeptSessions::Take(ConnStr());
  return *m_admin;
}

// Statements without parameters go through Execute, the call ServerRole also uses for several
// statements at once.
void LoginFixture::Sql(const QString &sql, const SqlParams &params) const {
  if (params.empty())
    admin().Execute(sql);
  else
    admin().Exec(sql, params);
}

QString LoginFixture::Scalar(const QString &sql, const SqlParams &params) const {
  const PgResult r = admin().Exec(sql, params);
  if (r.Rows() == 0)
    return QStringLiteral("<none>");
  return r.IsNull(0, 0) ? QStringLiteral("<null>") : QString::fromUtf8(r.Value(0, 0));
}

// A user without a password gets SQL null, whereas an empty password is hashed like any other. The
// hash is bcrypt with the test server's cost; each step up in cost doubles the work.
qint64 LoginFixture::AddUser(const LoginUser &user) {
  const QString id = Scalar(
      QStringLiteral(
          "INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"Password\", \"SecurityLevel\", \"AutoLogin\", "
          "  \"Disabled\", \"LockedOut\", \"MustChangePassword\") "
          "VALUES (\"sa_GetNextID\"('sa_User'), $1, "
          "  CASE WHEN $2::text IS NULL THEN NULL ELSE crypt($2::text, gen_salt('bf', $8::integer)) END, "
          "  $3::integer, $4::boolean, $5::boolean, $6::boolean, $7::boolean) "
          "RETURNING \"UserID\""),
      {Text(user.name), user.password ? Text(*user.password) : SqlParam::Null(), Int(user.securityLevel),
       Text(user.autoLogin ? "true" : "false"), Text(user.disabled ? "true" : "false"),
       Text(user.lockedOut ? "true" : "false"), Text(user.mustChangePassword ? "true" : "false"),
       Int(TestServer::kPasswordHashCost)});
  return id.toLongLong();
}

// A column name cannot be a query parameter, so it is quoted into the statement. The cast to text
// makes a boolean read "true" or "false" and not "t" or "f".
QString LoginFixture::UserField(qint64 userId, const QString &column) const {
  return Scalar(QStringLiteral("SELECT %1::text FROM \"sa_User\" WHERE \"UserID\" = $1")
                    .arg(QString::fromUtf8(QuoteIdent(column))),
                {Int(userId)});
}

std::unique_ptr<TsaADOConnection> LoginFixture::Connect(const ServerRole *role) const {
  auto c = std::make_unique<TsaADOConnection>();
  c->SetConnectionString(ConnStr());
  c->Open();
  // The session opens under the connection string's user and only then takes on the role, so the
  // role itself needs no login right.
  if (role)
    c->Execute(QStringLiteral("SET SESSION AUTHORIZATION %1").arg(QString::fromUtf8(QuoteIdent(role->Name()))));
  return c;
}

// Reads the first row only; no rows give an empty hash. If two columns share a name, the later one
// replaces the earlier.
QHash<QString, QString> LoginFixture::Row(TADOConnection &connection, const QString &sql, const SqlParams &params) {
  const PgResult r = connection.Exec(sql, params);
  QHash<QString, QString> row;
  if (r.Rows() == 0)
    return row;
  for (int c = 0; c < r.Columns(); ++c)
    row.insert(QString::fromUtf8(PQfname(r.get(), c)),
               r.IsNull(0, c) ? QStringLiteral("<null>") : QString::fromUtf8(r.Value(0, c)));
  return row;
}

// Empty text means the statement succeeded. Exceptions other than EDatabaseError pass through to
// the test.
QString LoginFixture::FailureState(TADOConnection &connection, const QString &sql, const SqlParams &params) {
  try {
    connection.Exec(sql, params);
  } catch (const EDatabaseError &e) {
    return e.SqlState();
  }
  return {};
}

QHash<QString, QString> LoginFixture::CheckLogin(TADOConnection &connection, const QString &name,
                                              const QString &password) {
  return Row(connection,
             QStringLiteral("SELECT * FROM \"Security_CheckLogin_ByUserName\"(\"UserName\" => $1, \"Password\" => $2)"),
             {Text(name), Text(password)});
}

std::unique_ptr<ServerRole> LoginFixture::ClientRole(const QString &hint) const {
  auto role = std::make_unique<ServerRole>(ConnStr(), RoleName(hint));
  Sql(QStringLiteral("GRANT tavimor_client TO %1").arg(QString::fromUtf8(QuoteIdent(role->Name()))));
  return role;
}

QString LoginFixture::RoleName(const QString &hint) {
  // The process id keeps test processes running side by side apart: hint "a" in process 4711 gives
  // tavimor_a_4711. Within one process the same hint gives the same name, and a second ServerRole
  // would drop the first.
  return QStringLiteral("tavimor_%1_%2").arg(hint).arg(QCoreApplication::applicationPid());
}

void LoginFixture::SetOption(const QString &column, const QString &value) const {
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET %1 = $1").arg(QString::fromUtf8(QuoteIdent(column))),
      {value.isNull() ? SqlParam::Null() : Text(value)});
  // As the settings dialog does: the program reads the changed row again.
  if (dm)
    dm->ForgetProgramOptions();
}

std::unique_ptr<TADOConnection> LoginFixture::ClientNotLoggedIn() const {
  auto c = std::make_unique<TADOConnection>();
  c->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
  c->Open();
  return c;
}

std::unique_ptr<TADOConnection> LoginFixture::OrdinaryClient(const QString &name, const QString &password,
                                                             const QStringList &deniedForms) {
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                     "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
  // Rights left by an earlier call are removed, so only the forms denied in this call count.
  Sql(QStringLiteral("DELETE FROM \"sa_SecurityRight\" WHERE \"SecurityLevel\" = 2"));
  if (!deniedForms.isEmpty())
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = ANY ($1::varchar[])"),
        {Text(QStringLiteral("{%1}").arg(deniedForms.join(QLatin1Char(','))))});
  // An existing user keeps the stored password, so a later call for the same name must pass the
  // same one or the login below fails.
  if (Scalar(QStringLiteral("SELECT count(*) FROM \"sa_User\" WHERE \"UserName\" = $1"), {Text(name)}) ==
      QLatin1String("0"))
    AddUser({name, password});
  auto c = ClientNotLoggedIn();
  // The login runs on the very connection that is returned, as a failed expectation does not stop
  // the function.
  EXPECT_EQ(CheckLogin(*c, name, password).value(QStringLiteral("Success")), QStringLiteral("1"));
  return c;
}
