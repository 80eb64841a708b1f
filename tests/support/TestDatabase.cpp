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
  return name;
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

void DatabaseTest::SetUpTestSuite() {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_suite();
  s_database = TestServer::CreateDatabase(QString::fromUtf8(info ? info->name() : "suite"));
}

void DatabaseTest::TearDownTestSuite() {
  if (!s_database.isEmpty())
    TestServer::DropDatabase(s_database);
  s_database.clear();
}

QString DatabaseTest::ConnStr() { return TestServer::ConnectionString(s_database); }
QString DatabaseTest::DatabaseName() { return s_database; }
