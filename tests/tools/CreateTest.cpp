// create: the administrator it records, the demo data it adds on request and
// the server jobs it makes.

#include "ToolProcess.h"

#include "Connection.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <map>

namespace {

PgResult query(const QString &database, const QString &sql, const SqlParams &params = {}) {
  TADOConnection db;
  db.SetConnectionString(ServerFor(database));
  db.Open();
  return db.Exec(sql, params);
}

// A database made by create with some options, and what the tool said. A
// create runs every schema file, far more than the checks of a test, so the
// tests that read databases made with the same options share one; they are
// dropped when the program ends.
struct CreatedDatabase {
  QString name;
  ToolRun run;
};

std::map<QStringList, CreatedDatabase> &createdDatabases() {
  static auto *const made = new std::map<QStringList, CreatedDatabase>;
  return *made;
}

class DropCreatedDatabases : public ::testing::Environment {
public:
  void TearDown() override {
    for (const auto &[options, database] : createdDatabases())
      TestServer::DropDatabase(database.name);
    createdDatabases().clear();
  }
};
[[maybe_unused]] const auto *const s_dropCreated = ::testing::AddGlobalTestEnvironment(new DropCreatedDatabases);

const CreatedDatabase &createdWith(const QStringList &options,
                                   const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) {
  auto found = createdDatabases().find(options);
  if (found == createdDatabases().end()) {
    CreatedDatabase made{UniqueDatabaseName(QStringLiteral("create")), {}};
    made.run = RunTool(QStringList{"create", ServerFor(made.name)} + options, environment);
    found = createdDatabases().emplace(options, made).first;
  }
  return found->second;
}

// The administrator's password comes from the environment alone.
QProcessEnvironment withAdminPassword(const QByteArray &password) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TAVIMOR_ADMIN_PASSWORD", QString::fromUtf8(password));
  return environment;
}

const QByteArray kAdminPassword = "Correct horse 7!";
// The options of the databases the tests share.
const QStringList kWithPassword{"--admin", "facilities.manager"};
const QStringList kNamedOrganisation{"--admin",        "site.admin",     "--organisation",
                                     "Harbour Facilities", "--approval-limit", "2500.50"};
const QStringList kLikeTheTemplate{"--admin", "site.admin", "--no-organisation", "--no-server-jobs"};

TEST(CreateTest, AdministratorPasswordIsKeptOnlyAsABcryptHash) {
  const QByteArray password = kAdminPassword;
  const CreatedDatabase &database = createdWith(kWithPassword, withAdminPassword(password));
  const ToolRun &run = database.run;

  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_FALSE(run.out.contains(QString::fromUtf8(password)));
  EXPECT_FALSE(run.err.contains(QString::fromUtf8(password)));
  const PgResult r = query(database.name,
                           "SELECT \"UserName\", \"SecurityLevel\", \"AutoLogin\", \"Password\" LIKE '$2_$10$%', "
                           "\"Password\" = crypt($1, \"Password\"), strpos(\"Password\", $1) = 0 "
                           "FROM \"sa_User\" WHERE \"UserID\" = 1",
                           {SqlParam::Text(password)});
  ASSERT_EQ(r.Rows(), 1);
  EXPECT_STREQ(r.Value(0, 0), "facilities.manager");
  EXPECT_STREQ(r.Value(0, 1), "1");
  EXPECT_STREQ(r.Value(0, 2), "t");
  EXPECT_STREQ(r.Value(0, 3), "t") << "not a bcrypt hash of cost 10";
  EXPECT_STREQ(r.Value(0, 4), "t") << "the hash does not match the password";
  EXPECT_STREQ(r.Value(0, 5), "t") << "the clear password is in the column";
}

TEST(CreateTest, DemoDataOnlyWhenAsked) {
  SqlTree tree;
  tree.Write("core/sql/demo/010_demo_users.sql",
             "INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"SecurityLevel\") VALUES (2, 'planner', 5);\n");
  struct {
    bool demo;
    const char *users;
  } const cases[] = {{false, "1"}, {true, "2"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.demo ? "with --demo" : "without --demo");
    const DropAtEnd database{UniqueDatabaseName("demo")};
    QStringList arguments{"create", ServerFor(database.name), "--sql-dir", tree.Path()};
    if (c.demo)
      arguments << "--demo";
    const ToolRun run = RunTool(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_STREQ(query(database.name, "SELECT count(*) FROM \"sa_User\"").Value(0, 0), c.users);
  }
}

// A new database's workflow runs by itself: the server agent finds the
// job-status update and the alert list due without anyone opening the
// application settings first. (Before the tests that read the same
// databases, so that each is checked just after it was made.)
TEST(CreateTest, MakesTheJobStatusAndAlertServerJobs) {
  struct {
    const char *label;
    QStringList options;
    const char *jobs; // kind:interval:enabled, in kind order
  } const cases[] = {
      {"new", kNamedOrganisation, "Alerts:1440:t,JobStatus:15:t,Notifications:1:t"},
      {"template", kLikeTheTemplate, "Notifications:1:t"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    const CreatedDatabase &database = createdWith(c.options);
    ASSERT_EQ(database.run.exitCode, 0) << database.run.err.toStdString();
    EXPECT_STREQ(query(database.name,
                       "SELECT string_agg(concat_ws(':', \"Kind\", \"IntervalMinutes\", \"Enabled\"), ',' "
                       "ORDER BY \"Kind\") FROM \"ServerJob\" WHERE \"NextRun\" > now() - interval '1 minute'")
                     .Value(0, 0),
                 c.jobs);
  }
}

// The administrator is a contact of the installing organisation from the
// start, as every user is, so it can sign what it writes, and may approve
// purchases up to a limit, so that someone can on a new database.
TEST(CreateTest, AdministratorIsAContactOfTheInstallingOrganisation) {
  struct {
    const char *label;
    QStringList options;
    QProcessEnvironment environment;
    const char *contact; // company / first name / last name / approval limit; empty: none
  } const cases[] = {
      {"named", kNamedOrganisation, QProcessEnvironment::systemEnvironment(),
       "Harbour Facilities/site.admin/Administrator/2500.5000"},
      {"default", kWithPassword, withAdminPassword(kAdminPassword),
       "Our Organisation/facilities.manager/Administrator/10000.0000"},
      {"none", kLikeTheTemplate, QProcessEnvironment::systemEnvironment(), ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    const CreatedDatabase &database = createdWith(c.options, c.environment);
    ASSERT_EQ(database.run.exitCode, 0) << database.run.err.toStdString();
    EXPECT_STREQ(query(database.name,
                       "SELECT coalesce(concat_ws('/', co.\"CompanyName\", ct.\"FirstName\", ct.\"LastName\", "
                       "ct.\"ApprovalAmount\"), '') "
                       "FROM \"sa_User\" u LEFT JOIN \"CompanyContact\" ct ON ct.\"CompanyContactID\" = u.\"CompanyContactID\" "
                       "LEFT JOIN \"Company\" co ON co.\"CompanyID\" = ct.\"CompanyID\" WHERE u.\"UserID\" = 1")
                     .Value(0, 0),
                 c.contact);
  }
  EXPECT_NE(RunTool({"create", ServerFor("tool_never_made"), "--organisation", "A", "--no-organisation"}).exitCode, 0);
}

// A limit the contact's amount cannot hold, or one with no contact to hold
// it, is refused before anything is made.
TEST(CreateTest, AnApprovalLimitThatCannotBeKeptIsRefused) {
  struct {
    const char *label;
    QStringList options;
  } const cases[] = {
      {"negative", {"--approval-limit", "-5"}},
      {"not a number", {"--approval-limit", "lots"}},
      {"five decimals", {"--approval-limit", "1.00001"}},
      {"sixteen figures", {"--approval-limit", "1234567890123456"}},
      {"grouped", {"--approval-limit", "10,000"}},
      {"no contact", {"--approval-limit", "100", "--no-organisation"}},
      {"no value", {"--approval-limit"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    const ToolRun run = RunTool(QStringList{"create", ServerFor("tool_never_made")} + c.options);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("--approval-limit"))) << run.err.toStdString();
    EXPECT_STREQ(query(QStringLiteral("postgres"),
                       "SELECT count(*) FROM pg_database WHERE datname = 'tool_never_made'")
                     .Value(0, 0),
                 "0");
  }
}

} // namespace
