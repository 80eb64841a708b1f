#pragma once

#include <QString>
#include <gtest/gtest.h>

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
} // namespace TestServer

// A test suite on its own copy of the template database, made once for the
// suite and dropped after it.
class DatabaseTest : public ::testing::Test {
public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // The connection string of the suite's database.
  static QString ConnStr();
  static QString DatabaseName();

private:
  static QString s_database;
};
