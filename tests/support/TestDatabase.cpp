#include "TestDatabase.h"

#include "Connection.h"
#include "Exceptions.h"
#include "ServerSession.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <libpq-fe.h>
#include <mutex>
#include <vector>

QString DatabaseTest::s_database;

namespace KeptSessions {

namespace {

// Enough for the harness's own sessions and a test's users on data modules.
constexpr std::size_t kMostKept = 8;

// Kept for the process's life, as the shard connection is.
std::vector<std::unique_ptr<TADOConnection>> &keptSessions() {
  static auto *const sessions = new std::vector<std::unique_ptr<TADOConnection>>;
  return *sessions;
}

} // namespace

std::unique_ptr<TADOConnection> Take(const QString &connStr) {
  auto &sessions = keptSessions();
  for (auto it = sessions.end(); it != sessions.begin();) {
    --it;
    if ((*it)->ConnectionString() != connStr)
      continue;
    std::unique_ptr<TADOConnection> kept = std::move(*it);
    it = sessions.erase(it);
    // The server may have ended it meanwhile (a dropped database, a test
    // that ends the other sessions).
    if (kept->IsAlive())
      return kept;
  }
  auto made = std::make_unique<TADOConnection>();
  made->SetConnectionString(connStr);
  made->Open();
  return made;
}

void GiveBack(std::unique_ptr<TADOConnection> connection) {
  if (!connection || !connection->IsAlive() || connection->InTransaction() ||
      PQtransactionStatus(connection->Handle()) != PQTRANS_IDLE)
    return;
  // DISCARD ALL but for the prepared statements, which the connection
  // object knows by name and keeps using, and for the cached plans: the
  // server plans again by itself whatever a change of the schema, the
  // search path or the user touches, and discarding them only made the
  // next user plan the statements of the functions it calls again.
  try {
    connection->Execute(QStringLiteral("CLOSE ALL; SET SESSION AUTHORIZATION DEFAULT; RESET ALL; UNLISTEN *; "
                                       "SELECT pg_advisory_unlock_all(); DISCARD TEMP; DISCARD SEQUENCES"));
  } catch (const std::exception &) {
    return;
  }
  connection->setProperty(kServerSessionMarkProperty, QVariant());
  // Notifications that came before the session stopped listening are no
  // news to its next user.
  PQconsumeInput(connection->Handle());
  while (PGnotify *note = PQnotifies(connection->Handle()))
    PQfreemem(note);
  connection->AfterConnect = nullptr;
  auto &sessions = keptSessions();
  sessions.push_back(std::move(connection));
  if (sessions.size() > kMostKept)
    sessions.erase(sessions.begin());
}

void CloseAll() { keptSessions().clear(); }

} // namespace KeptSessions

namespace {

// The schema "test_seed" (tests/support/TestSeed.sql) is put into the
// template once by the test fixture that made it, so every copy has it; a
// template made otherwise gets it in each copy.
QString seedSetUp() {
  QFile file(QStringLiteral(TAVIMOR_TEST_SEED_SQL));
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
  return QString::fromUtf8(file.readAll());
}

} // namespace

namespace TestServer {

QString ConnectionString(const QString &database) {
  const QByteArray server = qgetenv("TAVIMOR_TEST_SERVER");
  if (server.isEmpty())
    throw Exception(QStringLiteral("TAVIMOR_TEST_SERVER is not set: run the tests through ctest "
                                   "(tools/test.sh), which starts a test server."));
  ::ConnectionString cs = ::ConnectionString::Parse(QString::fromUtf8(server));
  cs.Set(QStringLiteral("dbname"), database);
  return cs.ToString();
}

QString TemplateName() {
  const QByteArray name = qgetenv("TAVIMOR_TEST_TEMPLATE");
  return name.isEmpty() ? QStringLiteral("tavimor_template") : QString::fromUtf8(name);
}

QString CreateDatabase(const QString &hint) {
  static std::atomic<int> serial{0};
  QString base = hint.toLower();
  base.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
  const QString name = QStringLiteral("t_%1_%2_%3")
                           .arg(base.left(30))
                           .arg(QCoreApplication::applicationPid())
                           .arg(++serial);
  std::unique_ptr<TADOConnection> admin = KeptSessions::Take(ConnectionString(QStringLiteral("postgres")));
  admin->Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                     .arg(QString::fromUtf8(QuoteIdent(name)), QString::fromUtf8(QuoteIdent(TemplateName()))));
  // A copy does not inherit the database's own grants: take temporary
  // objects from clients again, as the database tool did on the template.
  admin->Execute(QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM PUBLIC").arg(QString::fromUtf8(QuoteIdent(name))));
  admin->Execute(QStringLiteral("ALTER DATABASE %1 SET tavimor.password_hash_cost = %2")
                     .arg(QString::fromUtf8(QuoteIdent(name)))
                     .arg(kPasswordHashCost));
  KeptSessions::GiveBack(std::move(admin));
  return name;
}

void UseProductionHashCost(const QString &database, bool production) {
  std::unique_ptr<TADOConnection> admin = KeptSessions::Take(ConnectionString(QStringLiteral("postgres")));
  const QString quoted = QString::fromUtf8(QuoteIdent(database));
  if (production)
    admin->Execute(QStringLiteral("ALTER DATABASE %1 RESET tavimor.password_hash_cost").arg(quoted));
  else
    admin->Execute(QStringLiteral("ALTER DATABASE %1 SET tavimor.password_hash_cost = %2").arg(quoted).arg(kPasswordHashCost));
  // The kept sessions of the database still hash at the cost they started with.
  KeptSessions::CloseAll();
  KeptSessions::GiveBack(std::move(admin));
}

void AddSeedSchema(TADOConnection &owner) { owner.Execute(seedSetUp()); }

void DropDatabase(const QString &name) {
  // The kept sessions of the database would go with it anyway.
  KeptSessions::CloseAll();
  std::unique_ptr<TADOConnection> admin = KeptSessions::Take(ConnectionString(QStringLiteral("postgres")));
  admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(name))));
  KeptSessions::GiveBack(std::move(admin));
}

QString ClientConnectionString(const QString &database) {
  // The throwaway server lets this process's operating-system user in under
  // this name as well (the database tool's local server sets that up).
  static const QString login = QStringLiteral("tavimor_tester");
  static std::once_flag made;
  std::call_once(made, [] {
    TADOConnection admin;
    admin.SetConnectionString(ConnectionString(QStringLiteral("postgres")));
    admin.Open();
    // Test programs running side by side may make it at the same moment.
    admin.Execute(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN; "
                                 "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$; "
                                 "DO $$ BEGIN GRANT tavimor_client TO %1; "
                                 "EXCEPTION WHEN unique_violation THEN NULL; END $$")
                      .arg(login));
  });
  ::ConnectionString cs = ::ConnectionString::Parse(ConnectionString(database));
  cs.Set(QStringLiteral("user"), login);
  return cs.ToString();
}

QString AgentConnectionString(const QString &database) {
  static const QString login = QStringLiteral("tavimor_test_agent");
  static std::once_flag made;
  std::call_once(made, [] {
    TADOConnection admin;
    admin.SetConnectionString(ConnectionString(QStringLiteral("postgres")));
    admin.Open();
    admin.Execute(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN; "
                                 "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$; "
                                 "DO $$ BEGIN GRANT tavimor_agent TO %1; "
                                 "EXCEPTION WHEN unique_violation THEN NULL; END $$")
                      .arg(login));
  });
  ::ConnectionString cs = ::ConnectionString::Parse(ConnectionString(database));
  cs.Set(QStringLiteral("user"), login);
  return cs.ToString();
}

} // namespace TestServer

namespace {

QString s_shard;
// Reseeded by a suite: its rows are not the template's.
bool s_reseeded = false;

// Kept for the process's life: made on first use, never destroyed, so that
// it outlives every suite whatever the order of destruction at exit.
TADOConnection &shardConnection() {
  static auto *const connection = new TADOConnection;
  return *connection;
}

void makeShard() {
  s_shard = TestServer::CreateDatabase(QStringLiteral("shard"));
  TADOConnection &c = shardConnection();
  c.Close();
  c.SetConnectionString(TestServer::ConnectionString(s_shard));
  c.Open();
  const PgResult seeded = c.Exec(QStringLiteral("SELECT to_regnamespace('test_seed') IS NOT NULL"));
  if (seeded.Rows() != 1 || QByteArray(seeded.Value(0, 0)) != "t")
    c.Execute(seedSetUp());
}

// Drops the shard database when the test program ends.
class ShardCleanup : public ::testing::Environment {
public:
  void TearDown() override { ShardDatabase::Drop(); }
};
[[maybe_unused]] const auto *const s_cleanup = ::testing::AddGlobalTestEnvironment(new ShardCleanup);

} // namespace

namespace ShardDatabase {

QString Ready() {
  if (!s_shard.isEmpty()) {
    const PgResult changed = shardConnection().Exec(QStringLiteral("SELECT test_seed.schema_changed()"));
    if (!s_reseeded && changed.Rows() == 1 && QByteArray(changed.Value(0, 0)) == "f") {
      shardConnection().Exec(QStringLiteral("SELECT test_seed.reset(true)"));
      return s_shard;
    }
    Drop();
  }
  makeShard();
  return s_shard;
}

bool SchemaChanged() {
  if (s_shard.isEmpty())
    return false;
  const PgResult changed = shardConnection().Exec(QStringLiteral("SELECT test_seed.schema_changed()"));
  return changed.Rows() != 1 || QByteArray(changed.Value(0, 0)) != "f";
}

void Reset() {
  if (s_shard.isEmpty())
    Ready();
  shardConnection().Exec(QStringLiteral("SELECT test_seed.reset(false)"));
}

void Drop() {
  if (s_shard.isEmpty())
    return;
  shardConnection().Close();
  TestServer::DropDatabase(s_shard);
  s_shard.clear();
  s_reseeded = false;
}

void Reseed() {
  if (s_shard.isEmpty())
    Ready();
  // The seed schema is made again over the present rows. Its event
  // triggers go first, so that none of them runs while its function is
  // being dropped.
  TADOConnection &c = shardConnection();
  c.Execute(QStringLiteral("DROP EVENT TRIGGER IF EXISTS test_seed_ddl; DROP EVENT TRIGGER IF EXISTS test_seed_drop; "
                           "DROP SCHEMA test_seed CASCADE"));
  c.Execute(seedSetUp());
  s_reseeded = true;
}

} // namespace ShardDatabase

void DatabaseTest::SetUpTestSuite() { s_database = ShardDatabase::Ready(); }

void DatabaseTest::TearDownTestSuite() { s_database.clear(); }

QString DatabaseTest::ConnStr() { return TestServer::ConnectionString(s_database); }
QString DatabaseTest::DatabaseName() { return s_database; }

namespace ServerWriter {

namespace {
constexpr Oid kTextArrayOid = 1009;

// A text array's literal, each element quoted: "NULL" for a null value.
QByteArray textArray(const QList<QVariant> &values) {
  QByteArrayList items;
  for (const QVariant &v : values) {
    if (v.isNull()) {
      items << "NULL";
      continue;
    }
    QByteArray text = v.toString().toUtf8();
    text.replace('\\', "\\\\").replace('"', "\\\"");
    items << '"' + text + '"';
  }
  return '{' + items.join(',') + '}';
}
} // namespace

QString Update(TADOConnection &c, const QString &table, const QString &keyColumn, const QString &key,
               const QStringList &columns, const QList<QVariant> &values) {
  QList<QVariant> names;
  for (const QString &column : columns)
    names << column;
  const PgResult r = c.Exec(QStringLiteral("SELECT \"Outcome\" FROM \"sa_Row_Update\"($1, $2, $3, $4, $5, '{}', '{}', '{}')"),
                            {SqlParam::Text(table.toUtf8()), SqlParam::Text(textArray({keyColumn}), kTextArrayOid),
                             SqlParam::Text(textArray({key}), kTextArrayOid),
                             SqlParam::Text(textArray(names), kTextArrayOid),
                             SqlParam::Text(textArray(values), kTextArrayOid)});
  return r.Rows() ? QString::fromUtf8(r.Value(0, 0)) : QString();
}

int Delete(TADOConnection &c, const QString &table, const QString &keyColumn, const QString &key) {
  const PgResult r = c.Exec(QStringLiteral("SELECT \"sa_Row_Delete\"($1, $2, $3)"),
                            {SqlParam::Text(table.toUtf8()), SqlParam::Text(textArray({keyColumn}), kTextArrayOid),
                             SqlParam::Text(textArray({key}), kTextArrayOid)});
  return QByteArray(r.Value(0, 0)).toInt();
}

} // namespace ServerWriter
