/*
 * Gives benchmarks their server: connection strings, databases copied from a template, a client
 * login, and the timing and printing of figures. The connection strings start from BenchServer();
 * BenchServerFor sets the database, and BenchClientFor the login as well. Statements on whole
 * databases go through BenchAdmin, on a short connection to "postgres". The smoke flag, the client
 * role and the template are each settled once per process in function-local statics, and the role
 * needs the template first, so a first call may take long.
 */
#include "BenchServer.h"

#include "Connection.h"
#include "ConnectionString.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

QString BenchServer() {
  const QByteArray s = qgetenv("TAVIMOR_BENCH_SERVER");
  if (s.isEmpty()) {
    std::fprintf(stderr, "Set TAVIMOR_BENCH_SERVER to a connection string (without dbname).\n");
    std::exit(2);
  }
  return QString::fromUtf8(s);
}

QString BenchServerFor(const QString &database) {
  ConnectionString cs = ConnectionString::Parse(BenchServer());
  cs.Set(QStringLiteral("dbname"), database);
  return cs.ToString();
}

QString BenchClientRole() {
  // The local server of the database tool lets its operating-system user in
  // under this name too (peer map); made here when the server has none yet.
  static const QString role = [] {
    // The client group comes with the schema: a fresh server gets it from
    // the template database first.
    BenchTemplate();
    const QString name = QStringLiteral("tavimor_tester");
    // Roles belong to the whole server, so the role may exist already or be in the making by
    // another benchmark; both cases are swallowed. The grant has a block of its own, so that it
    // still runs when CREATE ROLE failed.
    BenchAdmin(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN; "
                              "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$; "
                              "DO $$ BEGIN GRANT tavimor_client TO %1; "
                              "EXCEPTION WHEN unique_violation THEN NULL; END $$")
                   .arg(name));
    return name;
  }();
  return role;
}

QString BenchClientFor(const QString &database) {
  // Logs in as the client login itself, so that the session user is a client
  // and the login checks run as they do for a person.
  ConnectionString cs = ConnectionString::Parse(BenchServerFor(database));
  const QByteArray login = qgetenv("TAVIMOR_BENCH_CLIENT_LOGIN");
  // With a login named in the environment BenchClientRole() is not called, so no role is made on
  // that server.
  cs.Set(QStringLiteral("user"), login.isEmpty() ? BenchClientRole() : QString::fromUtf8(login));
  return cs.ToString();
}

bool BenchSmoke() {
  // Read from the command line itself, so that sizes fixed before main()
  // runs can depend on it.
  static const bool smoke = [] {
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
      return false;
    // The kernel separates the arguments with NUL bytes. Only the exact word counts: --smoke=1
    // would leave the run at full size.
    const QList<QByteArray> words = cmdline.readAll().split('\0');
    return words.contains(QByteArrayLiteral("--smoke"));
  }();
  return smoke;
}

void BenchGoogleArguments(int &argc, char **&argv) {
  BenchDropSmokeFlag(argc, argv);
  if (!BenchSmoke())
    return;
  // Static, because argv points into it after the return. A command line of the program and
  // --smoke becomes the program, minTime and a closing null pointer, which argc, 2 here, leaves
  // out.
  static std::vector<char *> words;
  static char minTime[] = "--benchmark_min_time=0.001";
  words.assign(argv, argv + argc);
  words.push_back(minTime);
  words.push_back(nullptr);
  argc = int(words.size()) - 1;
  argv = words.data();
}

void BenchDropSmokeFlag(int &argc, char **argv) {
  int kept = 0;
  for (int i = 0; i < argc; ++i)
    if (std::strcmp(argv[i], "--smoke") != 0)
      argv[kept++] = argv[i];
  argc = kept;
}

void BenchAddUser(TADOConnection &owner) {
  owner.Execute(QStringLiteral("INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"Password\", \"SecurityLevel\") "
                               "VALUES (900, 'bench', crypt('Bench-pw1', gen_salt('bf', 4)), 1) "
                               "ON CONFLICT DO NOTHING"));
}

void BenchLogIn(TADOConnection &c) {
  // The session user itself, not a role switched to: "sa_RequireLogin" and
  // the login functions judge the session user.
  const PgResult who = c.Exec(QStringLiteral(
      "SELECT pg_has_role(session_user, 'tavimor_client', 'MEMBER') AND session_user = current_user "
      "AND NOT (SELECT rolsuper FROM pg_roles WHERE rolname = session_user) "
      "AND NOT pg_has_role(session_user, (SELECT relowner FROM pg_class WHERE oid = 'public.\"sa_Session\"'::regclass), "
      "'USAGE')"));
  // A superuser or a holder of the table owner's role would pass by row security, and the figures
  // would not be a user's. The superuser test is needed besides the membership test, since
  // pg_has_role says yes to a superuser for any role.
  BenchExpect(who.Rows() == 1 && QByteArray(who.Value(0, 0)) == "t", "a session of a client-group member's login");
  const PgResult login =
      c.Exec(QStringLiteral("SELECT \"UserID\" FROM \"Security_CheckLogin_ByUserName\"('bench', 'Bench-pw1')"));
  // 900 is the id BenchAddUser writes, so that must have run on this database before.
  BenchExpect(login.Rows() == 1 && QByteArray(login.Value(0, 0)) == "900", "the benchmark's user logged in");
}


std::unique_ptr<TADOConnection> BenchOpen(const QString &connectionString) {
  auto c = std::make_unique<TADOConnection>();
  c->SetConnectionString(connectionString);
  c->Open();
  return c;
}

// The connection is a temporary, gone when the statement ends. It goes to "postgres" because a
// database cannot be dropped from a session of its own.
void BenchAdmin(const QString &sql) { BenchOpen(BenchServerFor(QStringLiteral("postgres")))->Execute(sql); }

namespace {

QString BenchTemplateName() {
  const QByteArray templ = qgetenv("TAVIMOR_BENCH_TEMPLATE");
  return templ.isEmpty() ? QStringLiteral("tavimor_template") : QString::fromUtf8(templ);
}

bool BenchTemplateExists() {
  const PgResult r = BenchOpen(BenchServerFor(QStringLiteral("postgres")))
                         ->Exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"),
                                {SqlParam::Text(BenchTemplateName().toUtf8())});
  return r.Rows() == 1;
}

// A fresh server has no template yet: the database tool makes it as the
// tests make theirs (no organisation, no server jobs, an administrator
// without a password), once; later benchmarks copy it.
void BenchMakeTemplate() {
  if (BenchTemplateExists())
    return;
  std::fprintf(stderr, "Making the template database %s with %s (once)...\n", qPrintable(BenchTemplateName()),
               TAVIMOR_DB_TOOL);
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("TAVIMOR_ADMIN_PASSWORD"));
  tool.setProcessEnvironment(env);
  tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  tool.setStandardOutputFile(QProcess::nullDevice());
  tool.start(QStringLiteral(TAVIMOR_DB_TOOL), {QStringLiteral("create"), BenchServerFor(BenchTemplateName()),
                                               QStringLiteral("--no-organisation"), QStringLiteral("--no-server-jobs")});
  // No time limit, as the default of 30 seconds might be too short. The result is not looked at:
  // whether the template exists afterwards decides, whoever made it.
  tool.waitForFinished(-1);
  // Another benchmark started at the same time may have made it.
  if (!BenchTemplateExists())
    throw std::runtime_error("the template database could not be made; make it with tavimor-db create "
                             "\"<server> dbname=tavimor_template\" --no-organisation --no-server-jobs, "
                             "or name another in TAVIMOR_BENCH_TEMPLATE");
}

} // namespace

QString BenchTemplate() {
  // When making the template throws, the static stays unset and the next call tries again.
  static const bool made = [] {
    BenchMakeTemplate();
    return true;
  }();
  (void)made;
  return BenchTemplateName();
}

void BenchCopyTemplate(const QString &database) {
  const QString db = QString::fromUtf8(QuoteIdent(database));
  // FORCE ends sessions still on an old copy, which would block the drop. The two statements are
  // separate calls because PostgreSQL allows neither of them in a transaction block, which a joint
  // call would form.
  BenchAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
  BenchAdmin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(db, QString::fromUtf8(QuoteIdent(BenchTemplate()))));
}

double BenchTimed(const std::function<void()> &work) {
  QElapsedTimer t;
  t.start();
  work();
  return double(t.nsecsElapsed()) / 1e6;
}

void PrintBenchServer() {
  const PgResult r =
      BenchOpen(BenchServerFor(QStringLiteral("postgres")))
          ->Exec(QStringLiteral("SELECT current_setting('fsync'), current_setting('synchronous_commit'), "
                                "current_setting('full_page_writes'), current_setting('server_version')"));
  const QByteArray fsync = r.Value(0, 0), sync = r.Value(0, 1);
  std::printf("server: PostgreSQL %s, fsync=%s synchronous_commit=%s full_page_writes=%s\n", r.Value(0, 3),
              fsync.constData(), sync.constData(), r.Value(0, 2));
  // Only "off" counts against synchronous_commit, as its other values still wait for a flush to
  // disk; full_page_writes is printed but not judged.
  if (fsync != "on" || sync == "off")
    std::printf("WARNING: a throwaway server; these figures are not what users of a durable server get.\n");
  std::fflush(stdout);
}

TSpread SpreadOf(std::vector<double> values) {
  if (values.empty())
    return {};
  std::sort(values.begin(), values.end());
  // With an even count the median is the upper of the two middle values, not their mean: 1, 2, 3,
  // 4 gives index 2, so 3.
  return {values.front(), values[values.size() / 2], values.back()};
}

void PrintSpread(const char *what, const std::vector<double> &ms, double targetMs) {
  const TSpread s = SpreadOf(ms);
  // The median must lie below the target: one equal to it prints OVER.
  std::printf("%-58s %8.2f %8.2f %8.2f", what, s.min, s.median, s.max);
  if (targetMs > 0)
    std::printf("  < %-6.0f %s", targetMs, s.median < targetMs ? "ok" : "OVER");
  std::printf("\n");
}

void WithSpread(benchmark::internal::Benchmark *b) {
  // BENCHMARK lines at file scope call this before main(), so BenchSize must be able to tell a
  // smoke run by then. Google Benchmark works out the median itself; only min and max are added.
  b->Repetitions(BenchSize(5, 1))
      ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
      ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
      ->ReportAggregatesOnly(true);
}

void BenchExpect(bool holds, const char *what) {
  if (!holds)
    throw std::runtime_error(what);
}
