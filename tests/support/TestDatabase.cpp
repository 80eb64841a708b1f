#include "TestDatabase.h"

#include "Connection.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <atomic>
#include <mutex>

QString DatabaseTest::s_database;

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
  TADOConnection admin;
  admin.SetConnectionString(ConnectionString(QStringLiteral("postgres")));
  admin.Open();
  admin.Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                    .arg(QString::fromUtf8(QuoteIdent(name)), QString::fromUtf8(QuoteIdent(TemplateName()))));
  // A copy does not inherit the database's own grants: take temporary
  // objects from clients again, as the database tool did on the template.
  admin.Execute(QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM PUBLIC").arg(QString::fromUtf8(QuoteIdent(name))));
  admin.Execute(QStringLiteral("ALTER DATABASE %1 SET tavimor.password_hash_cost = %2")
                    .arg(QString::fromUtf8(QuoteIdent(name)))
                    .arg(kPasswordHashCost));
  return name;
}

void UseProductionHashCost(const QString &database, bool production) {
  TADOConnection admin;
  admin.SetConnectionString(ConnectionString(QStringLiteral("postgres")));
  admin.Open();
  const QString quoted = QString::fromUtf8(QuoteIdent(database));
  if (production)
    admin.Execute(QStringLiteral("ALTER DATABASE %1 RESET tavimor.password_hash_cost").arg(quoted));
  else
    admin.Execute(QStringLiteral("ALTER DATABASE %1 SET tavimor.password_hash_cost = %2").arg(quoted).arg(kPasswordHashCost));
}

void DropDatabase(const QString &name) {
  TADOConnection admin;
  admin.SetConnectionString(ConnectionString(QStringLiteral("postgres")));
  admin.Open();
  admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(name))));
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

} // namespace TestServer

namespace {

// Made in each new shard database by the test server's superuser. The seed
// copies are taken from the catalogue: a table of the schema with rows in
// the template is seeded. Resetting runs as replica so that neither
// triggers (history, checks) nor foreign keys get in the way of rows going
// and coming back.
const char *const kSeedSetUp = R"SQL(
CREATE SCHEMA test_seed;
REVOKE ALL ON SCHEMA test_seed FROM PUBLIC;

DO $$
DECLARE
  r record;
  seeded boolean;
BEGIN
  FOR r IN SELECT c.oid::regclass AS rel, c.relname FROM pg_class c
           WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r' LOOP
    EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s)', r.rel) INTO seeded;
    IF seeded THEN
      EXECUTE format('CREATE TABLE test_seed.%I AS SELECT * FROM %s', r.relname, r.rel);
    END IF;
  END LOOP;
END
$$;

CREATE TABLE test_seed."Sequences" (seq regclass, last_value bigint, is_called boolean, acl aclitem[]);
DO $$
DECLARE
  s regclass;
BEGIN
  FOR s IN SELECT c.oid::regclass FROM pg_class c
           WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'S' LOOP
    EXECUTE format('INSERT INTO test_seed."Sequences" SELECT %L::regclass, last_value, is_called, '
                   '(SELECT relacl FROM pg_class WHERE oid = %L::regclass) FROM %s', s, s, s);
  END LOOP;
END
$$;

CREATE FUNCTION test_seed.reset(new_suite boolean) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  r record;
BEGIN
  PERFORM set_config('session_replication_role', 'replica', true);
  FOR r IN SELECT c.oid::regclass AS rel, s.relname AS seed,
                  (SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum)
                   FROM pg_attribute a JOIN pg_attribute t ON t.attrelid = c.oid AND t.attname = a.attname
                   WHERE a.attrelid = s.oid AND a.attnum > 0 AND NOT a.attisdropped
                     AND NOT t.attisdropped AND t.attgenerated = '') AS columns
           FROM pg_class c
           LEFT JOIN pg_class s ON s.relnamespace = 'test_seed'::regnamespace AND s.relname = c.relname
           WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'r'
             AND (s.oid IS NOT NULL OR pg_relation_size(c.oid) > 0) LOOP
    EXECUTE format('DELETE FROM %s', r.rel);
    IF r.seed IS NOT NULL THEN
      EXECUTE format('INSERT INTO %s (%s) OVERRIDING SYSTEM VALUE SELECT %s FROM test_seed.%I',
                     r.rel, r.columns, r.columns, r.seed);
    END IF;
  END LOOP;
  PERFORM setval(s.seq, s.last_value, s.is_called) FROM test_seed."Sequences" s
  WHERE to_regclass(s.seq::text) IS NOT NULL;
  -- Sequences made since (the program makes key sequences and counters of
  -- failed logins as it runs) start again; for a new suite they go, as in a
  -- new copy, unless something made since depends on them. A suite's own
  -- sequences stay between its tests. Event triggers do not fire in replica
  -- mode, so this is no schema change.
  FOR r IN SELECT c.oid::regclass AS seq, q.start_value
           FROM pg_class c JOIN pg_sequences q ON q.schemaname = 'public' AND q.sequencename = c.relname
           WHERE c.relnamespace = 'public'::regnamespace AND c.relkind = 'S'
             AND NOT EXISTS (SELECT 1 FROM test_seed."Sequences" k WHERE k.seq = c.oid) LOOP
    BEGIN
      IF NOT new_suite THEN
        PERFORM setval(r.seq, r.start_value, false);
      ELSE
        EXECUTE format('DROP SEQUENCE %s', r.seq);
      END IF;
    EXCEPTION WHEN dependent_objects_still_exist THEN
      PERFORM setval(r.seq, r.start_value, false);
    END;
  END LOOP;
END
$$;

-- Whether anything changed the schema since the copy was made.
CREATE TABLE test_seed."SchemaChanged" (changed boolean NOT NULL);
INSERT INTO test_seed."SchemaChanged" VALUES (false);
CREATE FUNCTION test_seed.note_schema_change() RETURNS event_trigger
LANGUAGE plpgsql SECURITY DEFINER AS $$
BEGIN
  UPDATE test_seed."SchemaChanged" SET changed = true WHERE NOT changed;
END
$$;
-- The program makes sequences as it runs (key names, and a counter of failed
-- logins with its grants taken from PUBLIC for every new user); a reset drops
-- them again. A grant on a sequence of the copy itself is caught by
-- test_seed.schema_changed() comparing the grants. Temporary objects (every
-- login marks its session with a temporary table) go with their session and
-- change nothing the next suite sees.
CREATE FUNCTION test_seed.note_ddl() RETURNS event_trigger
LANGUAGE plpgsql SECURITY DEFINER AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_event_trigger_ddl_commands() c
             WHERE c.command_tag <> 'CREATE SEQUENCE'
               AND NOT (c.command_tag IN ('GRANT', 'REVOKE') AND c.object_type = 'SEQUENCE')
               AND c.schema_name IS DISTINCT FROM 'pg_temp') THEN
    UPDATE test_seed."SchemaChanged" SET changed = true WHERE NOT changed;
  END IF;
END
$$;
CREATE FUNCTION test_seed.schema_changed() RETURNS boolean LANGUAGE sql AS $$
  SELECT (SELECT changed FROM test_seed."SchemaChanged")
      OR EXISTS (SELECT 1 FROM test_seed."Sequences" s LEFT JOIN pg_class c ON c.oid = s.seq
                 WHERE c.relacl IS DISTINCT FROM s.acl)
$$;
CREATE EVENT TRIGGER test_seed_ddl ON ddl_command_end EXECUTE FUNCTION test_seed.note_ddl();
CREATE EVENT TRIGGER test_seed_drop ON sql_drop EXECUTE FUNCTION test_seed.note_schema_change();
)SQL";

QString s_shard;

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
  c.Execute(QString::fromUtf8(kSeedSetUp));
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
    if (changed.Rows() == 1 && QByteArray(changed.Value(0, 0)) == "f") {
      shardConnection().Exec(QStringLiteral("SELECT test_seed.reset(true)"));
      return s_shard;
    }
    Drop();
  }
  makeShard();
  return s_shard;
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
}

} // namespace ShardDatabase

void DatabaseTest::SetUpTestSuite() { s_database = ShardDatabase::Ready(); }

void DatabaseTest::TearDownTestSuite() { s_database.clear(); }

QString DatabaseTest::ConnStr() { return TestServer::ConnectionString(s_database); }
QString DatabaseTest::DatabaseName() { return s_database; }
