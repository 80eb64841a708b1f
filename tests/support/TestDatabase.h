#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

class TADOConnection;

// The test server: TAVIMOR_TEST_SERVER holds a connection string of a role
// that may create databases (without dbname); TAVIMOR_TEST_TEMPLATE names the
// database with the whole schema that every test database is copied from.
namespace TestServer {
QString ConnectionString(const QString &database);
QString TemplateName();
// A fresh copy of the template; the name is returned.
QString CreateDatabase(const QString &hint);
void DropDatabase(const QString &name);
// The connection string of a database for the test server's ordinary client
// login: a member of the client role tavimor_client and nothing more, as a
// user of the program on a shared server is. Made on first use.
QString ClientConnectionString(const QString &database);
// The same for a login of the server agent (tavimor_test_agent, a member of
// tavimor_agent and no more).
QString AgentConnectionString(const QString &database);
// The bcrypt cost of new password hashes in a copy of the template: the
// lowest there is, since nothing of a test run must withstand guessing, and
// hashing at the program's cost was a good part of the run's time.
constexpr int kPasswordHashCost = 4;
// Gives a database the program's own cost (production true) or the copies'
// one back; for the tests of that cost.
void UseProductionHashCost(const QString &database, bool production);
// Gives a database that is no copy of the template (one of a private
// server's) the seed schema over the rows it holds now, so that
// test_seed.reset() puts them back; on a superuser's connection.
void AddSeedSchema(TADOConnection &owner);
} // namespace TestServer

// Changes and deletes of one row by its key through the server's writer,
// as the program posts them: a client holds no UPDATE or DELETE itself.
// The columns and values go in pairs, as text; a value may be null. Update
// returns the writer's outcome ('written', 'changed' or 'gone'), Delete the
// rows deleted.
namespace ServerWriter {
QString Update(TADOConnection &c, const QString &table, const QString &keyColumn, const QString &key,
               const QStringList &columns, const QList<QVariant> &values);
int Delete(TADOConnection &c, const QString &table, const QString &keyColumn, const QString &key);
} // namespace ServerWriter

// Server sessions kept between tests. A new session costs the server a new
// process that reads its catalogue and compiles the functions it calls
// again, far more than most tests' statements; a kept one is handed out as
// a new one starts (DISCARD ALL puts back whatever a session changes for
// itself). A database setting changed since (ALTER DATABASE ... SET) only
// reaches new sessions: whoever changes one closes the kept sessions.
namespace KeptSessions {
// An open connection to the database of connStr, kept or new.
std::unique_ptr<TADOConnection> Take(const QString &connStr);
// Keeps the connection's session for a later Take when it is open and idle
// (no transaction); closes it otherwise. Its prepared statements stay (the
// connection object knows them by name), and with them what it knows of the
// catalogue: a session that read the catalogue is not given back after a
// change of the schema.
void GiveBack(std::unique_ptr<TADOConnection> connection);
// Closes every kept session.
void CloseAll();
} // namespace KeptSessions

// The database the suites of one test process share: a copy of the template
// made on first use, brought back to the template's rows before each suite.
// The rows of the tables the template seeds are kept aside in the schema
// "test_seed", which the template holds already (tests/support/TestSeed.sql)
// or the copy gets when it is made. A suite that changes the schema (its
// own tables and functions, a replaced function) marks the database, and
// the next suite gets a fresh copy instead.
namespace ShardDatabase {
// The database, ready for a suite: made, made again after a schema change,
// or reset.
QString Ready();
// Empties every table the template has no rows in (and any table made
// since), puts back the seeded tables' rows and the sequences' positions;
// a table nothing wrote since the last reset is left as it is.
void Reset();
// Whether a suite changed the schema since the copy was made.
bool SchemaChanged();
// Drops the database; the next Ready() makes a new one.
void Drop();
// Takes the rows the database holds now, and its sequences' positions, as
// the ones each reset puts back, so that a suite whose tests all start from
// a large set of rows writes them once instead of once a test. The next
// suite gets a fresh copy of the template.
void Reseed();
} // namespace ShardDatabase

// A test suite on the shard database, reset when the suite starts.
class DatabaseTest : public ::testing::Test {
public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // The connection string of the suite's database.
  static QString ConnStr();
  static QString DatabaseName();
  // Puts the database back as the suite found it; fixtures whose tests
  // change rows call it before each test.
  static void ResetDatabase() { ShardDatabase::Reset(); }

private:
  static QString s_database;
};
