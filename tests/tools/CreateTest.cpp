// create: the administrator it records, the demo data it adds on request and
// the server jobs it makes.

#include "ToolProcess.h"

#include "Connection.h"

#include <gtest/gtest.h>

namespace {

PgResult query(const QString &database, const QString &sql, const SqlParams &params = {}) {
  TADOConnection db;
  db.SetConnectionString(ServerFor(database));
  db.Open();
  return db.Exec(sql, params);
}

TEST(CreateTest, AdministratorPasswordIsKeptOnlyAsABcryptHash) {
  const QByteArray password = "Correct horse 7!";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TAVIMOR_ADMIN_PASSWORD", QString::fromUtf8(password));
  const DropAtEnd database{UniqueDatabaseName("password")};

  const ToolRun run = RunTool({"create", ServerFor(database.name), "--admin", "facilities.manager"}, environment);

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

// The administrator is a contact of the installing organisation from the
// start, as every user is, so it can sign what it writes.
TEST(CreateTest, AdministratorIsAContactOfTheInstallingOrganisation) {
  struct {
    const char *label;
    QStringList options;
    const char *contact; // company / first name / last name; empty: none
  } const cases[] = {
      {"named", {"--organisation", "Harbour Facilities"}, "Harbour Facilities/site.admin/Administrator"},
      {"default", {}, "Our Organisation/site.admin/Administrator"},
      {"none", {"--no-organisation"}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    const DropAtEnd database{UniqueDatabaseName("organisation")};
    const ToolRun run = RunTool(QStringList{"create", ServerFor(database.name), "--admin", "site.admin"} + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_STREQ(query(database.name,
                       "SELECT coalesce(concat_ws('/', co.\"CompanyName\", ct.\"FirstName\", ct.\"LastName\"), '') "
                       "FROM \"sa_User\" u LEFT JOIN \"CompanyContact\" ct ON ct.\"CompanyContactID\" = u.\"CompanyContactID\" "
                       "LEFT JOIN \"Company\" co ON co.\"CompanyID\" = ct.\"CompanyID\" WHERE u.\"UserID\" = 1")
                     .Value(0, 0),
                 c.contact);
  }
  EXPECT_NE(RunTool({"create", ServerFor("tool_never_made"), "--organisation", "A", "--no-organisation"}).exitCode, 0);
}

// A new database's workflow runs by itself: the server agent finds the
// job-status update and the alert list due without anyone opening the
// application settings first.
TEST(CreateTest, MakesTheJobStatusAndAlertServerJobs) {
  struct {
    const char *label;
    QStringList options;
    const char *jobs; // kind:interval:enabled, in kind order
  } const cases[] = {
      {"new", {}, "Alerts:1440:t,JobStatus:15:t,Notifications:1:t"},
      {"template", {"--no-server-jobs"}, "Notifications:1:t"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    const DropAtEnd database{UniqueDatabaseName("server_jobs")};
    const ToolRun run = RunTool(QStringList{"create", ServerFor(database.name)} + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_STREQ(query(database.name,
                       "SELECT string_agg(concat_ws(':', \"Kind\", \"IntervalMinutes\", \"Enabled\"), ',' "
                       "ORDER BY \"Kind\") FROM \"ServerJob\" WHERE \"NextRun\" > now() - interval '1 minute'")
                     .Value(0, 0),
                 c.jobs);
  }
}

} // namespace
