// Many people on one server at a person's pace: each simulated user is a
// program's login (a connection whose session user is a client login,
// logged in through the login function with a user of its own), holding the
// connections the program holds, and doing one action every 5 s on average
// (exponential pauses): open a company record as the company form reads it,
// search the company register as the form's search calls it, or save an
// edit of its own company (edit lock, session check, record read again,
// update of a field nobody searches, commit, change history). Each user runs on a thread of its own,
// waiting on the server as a program does.
//
// Users arrive one after another (5 logins a second by default, as people
// come in over a morning; --arrivals R), then all work for the measured
// time. Prints, for 50, 200 and 500 users (or the counts given: scale_bench
// 50 200), p50/p95 of each action in the measured time, of the actions done
// while users were still arriving, and of the login, the connections per user at
// rest (counted in pg_stat_activity by application_name), the highest count
// seen, connections the server refused, and the server's memory (backends'
// RSS and proportional set size from /proc; readable when the server runs
// on this machine as the same operating-system user). Targets: p95 under
// 300 ms, at most 1.2 connections per user, none refused.
//
// Options: --seconds S (the measured time per count, default 60),
// --arrivals R (logins a second), --smoke (3 users for about 3 s, every
// action done). Runs against
// TAVIMOR_BENCH_SERVER on a copy of TAVIMOR_BENCH_TEMPLATE; the server
// needs max_connections for its users and huge pages for its shared cache
// (local init says how many; the run prints whether the server has them), e.g.
//   build/bin/tavimor-db local init --users 500 /tmp/tavimor-scale
//   build/bin/tavimor-db local start /tmp/tavimor-scale
//   TAVIMOR_BENCH_SERVER="host=/tmp/tavimor-scale" build/bin/scale_bench

#include "BenchServer.h"
#include "Connection.h"
#include "ConnectionString.h"
#include "Exceptions.h"
#include "FormConnectionPool.h"
#include "ServerSession.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_scale_bench_%1").arg(QCoreApplication::applicationPid());
const QString kApplication = QStringLiteral("tavimor-scale-%1").arg(QCoreApplication::applicationPid());
const int kCompanies = BenchSize(100000, 1000);
constexpr int kMaxRecords = 1000;
constexpr int kFirstUserID = 1000;
// The application the change history names for this program.
constexpr int kThisApplication = 1;
// The program keeps one connection warm after its login for the first
// edit. Record windows read through the main connection; an edit takes the
// kept connection (or connects and joins the login when none is kept) and
// gives it back to the pool at its Save, which closes it when no edit has
// taken it for its idle life. At rest, a program holds its main connection
// alone.
constexpr int kIdleFormConnections = 1;

const char *const kData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName")
SELECT i, 'Company ' || md5(i::text) FROM generate_series(1, %1) i;
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID")
SELECT i, i, 1 + i % 6 FROM generate_series(1, %1) i;
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "ContactStatusID", "MainContact")
SELECT i, i, 'First' || i, 'Last' || md5(i::text), 1, true FROM generate_series(1, %1) i;
-- One login per simulated user (the program's users each have their own).
INSERT INTO "sa_User" ("UserID", "UserName", "Password", "SecurityLevel")
SELECT %2 + u, 'scale' || u, crypt('Scale-pw1', gen_salt('bf', 4)), 1 FROM generate_series(1, %3) u;
UPDATE "Plendrik" SET "MaxSearchResults" = %4, "TrackChange" = true, "ConfirmSave" = false;
)SQL" TAVIMOR_BENCH_ANALYZE_TABLES R"SQL(
)SQL";

// What the company form reads when it shows a record: the record, then the
// lists it reads at once (its types, the work types its contacts choose
// from, the main contact) and the contacts of the first page.
const char *const kOpenCalls[] = {
    "SELECT * FROM \"Company_Detail_ByCompanyID\"($1)",
    "SELECT * FROM \"Company_CompType_ByCompanyID\"($1)",
    "SELECT * FROM \"Company_WorkType_List_ByCompanyID\"($1)",
    "SELECT * FROM \"Company_GetMainContactDetail_ByCompanyID\"($1)",
    "SELECT * FROM \"Company_Contact_ByCompanyID\"($1)",
};

// The register's search as the form calls it: name begins with, one page,
// the program's result limit, active companies, as this user.
const char *const kSearchCall =
    "SELECT * FROM \"Company_Search\"(1, 1, 0, $1, $2, false, 'CompanyName', $3, NULL, '0', "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)";

enum Action { aOpen, aSearch, aSave, aLogin, aCount };
const char *const kActionNames[] = {"open a company record", "search companies (name begins with)",
                                    "save an edited company", "log in (connect, login, form connection)"};

struct Prefix {
  QByteArray text;
  int rows;
};

struct Shared {
  QString connection;
  std::vector<Prefix> prefixes;
  double meanPauseS = 5;
  // People arrive one after another at this many logins a second, as a
  // morning's do (all at once only after a server restart, which the
  // program spreads itself); the actions are measured once all are in.
  double arrivalsPerS = 5;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point measureFrom;
  std::chrono::steady_clock::time_point stopAt;
  std::atomic<int> refused{0};
  std::atomic<int> failed{0};
  // Logins the server answered as busy, each tried again.
  std::atomic<int> busyLogins{0};
  std::mutex mutex;
  std::condition_variable cv;
  int resting = 0;
  bool leave = false;
  // Every failure and every refused connection, by step and message.
  std::map<QString, int> failures;
  int failedIn[aCount] = {};
  std::vector<double> ms[aCount];
  // Actions done while others were still arriving.
  std::vector<double> arriving;
};

SqlParam number(qint64 n) { return SqlParam::Text(QByteArray::number(n)); }

qint64 scalar(TADOConnection &c, const QString &sql, const SqlParams &params = {}) {
  return QByteArray(c.Exec(sql, params).Value(0, 0)).toLongLong();
}

// One person's program.
class TUser {
public:
  TUser(Shared &shared, int index) : m_shared(shared), m_index(index), m_random(std::random_device{}()) {}

  void Run() {
    std::vector<double> ms[aCount];
    std::vector<double> arriving;
    try {
      // The user's turn to arrive, somewhere in its slot.
      pauseUntil(m_shared.start + std::chrono::microseconds(qint64(
                                      (m_index - std::uniform_real_distribution<double>(0, 1)(m_random)) /
                                      m_shared.arrivalsPerS * 1e6)));
      m_step = aLogin;
      const double login = BenchTimed([&] { logIn(); });
      // A user the server refused stays out, but still reports in below.
      if (m_main.Connected())
        ms[aLogin].push_back(login);
      for (int done = 0; m_main.Connected() && std::chrono::steady_clock::now() < m_shared.stopAt; ++done) {
        // Every user does each action once first, then chooses.
        const Action a = done < 3 ? Action(done) : Action(std::uniform_int_distribution<int>(0, 2)(m_random));
        m_step = a;
        const bool measured = std::chrono::steady_clock::now() >= m_shared.measureFrom;
        const double took = BenchTimed([&] { act(a); });
        (measured ? ms[a] : arriving).push_back(took);
        pause(std::exponential_distribution<double>(1 / m_shared.meanPauseS)(m_random));
      }
    } catch (const std::exception &e) {
      // A program whose step failed is counted, and holds no connection at rest.
      m_form.Close();
      m_main.Close();
      std::lock_guard lock(m_shared.mutex);
      ++m_shared.failed;
      ++m_shared.failedIn[m_step];
      ++m_shared.failures[QString::fromLatin1(kActionNames[m_step]) + QStringLiteral(": ") + QString::fromUtf8(e.what())];
    }
    // The edits are over: the connection of the last one waits in the
    // program's pool for its idle life, then the pool closes it (a smoke run
    // does not wait).
    if (!BenchSmoke())
      std::this_thread::sleep_until(m_lastFormUse + TFormConnectionPool::IdleLife);
    m_form.Close();
    // At rest until the connections are counted, then gone.
    std::unique_lock lock(m_shared.mutex);
    for (int a = 0; a < aCount; ++a)
      m_shared.ms[a].insert(m_shared.ms[a].end(), ms[a].begin(), ms[a].end());
    m_shared.arriving.insert(m_shared.arriving.end(), arriving.begin(), arriving.end());
    ++m_shared.resting;
    m_shared.cv.notify_all();
    m_shared.cv.wait(lock, [&] { return m_shared.leave; });
  }

private:
  void pause(double seconds) {
    pauseUntil(std::chrono::steady_clock::now() + std::chrono::microseconds(qint64(seconds * 1e6)));
  }
  void pauseUntil(std::chrono::steady_clock::time_point until) {
    std::this_thread::sleep_until(std::min(m_shared.stopAt, until));
  }

  bool open(TADOConnection &c) {
    try {
      c.SetConnectionString(m_shared.connection);
      c.Open();
      return true;
    } catch (const EDatabaseError &e) {
      ++m_shared.refused;
      std::lock_guard lock(m_shared.mutex);
      ++m_shared.failures[QString::fromLatin1(kActionNames[m_step]) + QStringLiteral(" (connection refused): ") +
                          e.Message()];
      return false;
    }
  }

  int userID() const { return kFirstUserID + m_index; }
  // Each user edits a company of its own, so that edit locks never meet.
  int ownCompany() const { return m_index; }

  // A connection of the program's login for an edit, as the pool lends it:
  // the kept one while its idle life lasts, else a new one joined to the
  // login. False when the server refused it.
  bool joinFormConnection() {
    if (m_form.Connected() && std::chrono::steady_clock::now() < m_lastFormUse + TFormConnectionPool::IdleLife)
      return true;
    m_form.Close();
    if (!open(m_form))
      return false;
    const PgResult token = m_main.Exec(QStringLiteral("SELECT \"Token\" FROM \"sa_Session_IssueToken\"()"));
    BenchExpect(token.Rows() == 1, "a session token for the edit's connection");
    m_form.Exec(QStringLiteral("SELECT \"sa_Session_Join\"($1)"), {SqlParam::Text(QByteArray(token.Value(0, 0)))});
    MarkServerSession(m_form);
    m_lastFormUse = std::chrono::steady_clock::now();
    return true;
  }

  void logIn() {
    if (!open(m_main))
      return;
    // A server too busy to complete the login says so, and the person
    // presses OK again, as the login dialog lets them.
    for (int tries = 1;; ++tries) {
      const PgResult r =
          m_main.Exec(QStringLiteral("SELECT \"UserID\", \"Success\" FROM \"Security_CheckLogin_ByUserName\"($1, $2)"),
                      {SqlParam::Text("scale" + QByteArray::number(m_index)), SqlParam::Text(QByteArrayLiteral("Scale-pw1"))});
      BenchExpect(r.Rows() == 1, "an answer to the login");
      if (QByteArray(r.Value(0, 1)) == "3" && tries < 10) {
        ++m_shared.busyLogins;
        continue;
      }
      BenchExpect(QByteArray(r.Value(0, 0)).toInt() == userID(), "the user logged in");
      break;
    }
    // The connection warmed for the first edit, joined to the login.
    for (int i = 0; i < kIdleFormConnections; ++i)
      if (!joinFormConnection()) {
        m_main.Close();
        return;
      }
  }

  void act(Action a) {
    // The pool's timer: a kept connection no edit took in its life is closed.
    if (m_form.Connected() && std::chrono::steady_clock::now() >= m_lastFormUse + TFormConnectionPool::IdleLife)
      m_form.Close();
    switch (a) {
    case aOpen: {
      const int key = std::uniform_int_distribution<int>(1, kCompanies)(m_random);
      readRecord(m_main, key);
      break;
    }
    case aSearch: {
      const Prefix &p = m_shared.prefixes[std::uniform_int_distribution<size_t>(0, m_shared.prefixes.size() - 1)(
          m_random)];
      const PgResult r = m_main.Exec(QString::fromLatin1(kSearchCall),
                                     {number(kMaxRecords), number(userID()), SqlParam::Text(p.text)}, true);
      BenchExpect(r.Rows() == p.rows, "the search lists the companies that match");
      break;
    }
    case aSave: {
      const int key = ownCompany();
      const QByteArray beganEdit = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8();
      if (!joinFormConnection())
        throw EDatabaseError(QStringLiteral("The server refused the edit's connection."));
      m_form.BeginTrans();
      const PgResult lock = m_form.Exec(
          QStringLiteral("SELECT \"Acquired\", \"LockedBy\" FROM \"sa_RecordLock_Acquire\"($1, $2)"),
          {SqlParam::Text(QByteArrayLiteral("Company")), number(key)}, true);
      BenchExpect(lock.Rows() == 1 && lock.Value(0, 0)[0] == 't', "the edit lock taken");
      checkSession();
      readRecord(m_form, key);
      // Through the server's writer, as the program saves.
      const PgResult update = m_form.Exec(
          QStringLiteral("SELECT \"Outcome\" FROM \"sa_Row_Update\"('Company', '{CompanyID}', ARRAY[$2::text], "
                         "'{WebAddress}', ARRAY[$1::text], '{}', '{}', '{}')"),
          {SqlParam::Text("www.saved" + QByteArray::number(++m_saves) + ".example"),
           number(key)},
          true);
      BenchExpect(update.Rows() == 1 && std::strcmp(update.Value(0, 0), "written") == 0, "the save updates one row");
      checkSession();
      m_form.CommitTrans();
      m_lastFormUse = std::chrono::steady_clock::now();
      // The change history goes through the main connection after the commit.
      m_main.Exec(QStringLiteral("SELECT \"History_Insert\"($1, $2, $3, $4, $5, $6, $7)"),
                  {SqlParam::Text(QByteArrayLiteral("Record saved")), SqlParam::Text(QByteArrayLiteral("TCompanyDetailsFrm")), number(key),
                   SqlParam::Null(), number(userID()), number(kThisApplication), SqlParam::Text(beganEdit)},
                  true);
      break;
    }
    default:
      break;
    }
  }

  void readRecord(TADOConnection &connection, int key) {
    for (const char *call : kOpenCalls) {
      const PgResult r = connection.Exec(QString::fromLatin1(call), {number(key)}, true);
      if (call == kOpenCalls[0])
        BenchExpect(r.Rows() == 1 && QByteArray(r.Value(0, PQfnumber(r.get(), "\"CompanyID\""))).toInt() == key,
                    "the record found");
    }
  }

  // What the form asks before and after an edit's writes: the session is
  // still the program's own (throws when it is not).
  void checkSession() { CheckServerSession(m_form); }

  Shared &m_shared;
  int m_index;
  std::mt19937_64 m_random;
  TADOConnection m_main, m_form;
  int m_saves = 0;
  Action m_step = aLogin;
  std::chrono::steady_clock::time_point m_lastFormUse = std::chrono::steady_clock::now();
};

double percentile(std::vector<double> v, double p) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  const size_t i = size_t(std::ceil(p * double(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

// Resident and proportional set size of the server's processes, in MB.
struct Memory {
  double rss = 0, pss = 0;
  int processes = 0;
};

// Of every process of the server, or of the users' backends alone.
Memory serverMemory(TADOConnection &owner, bool usersOnly = false) {
  Memory m;
  const PgResult r = owner.Exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE NOT $1 OR application_name = $2"),
                                {SqlParam::Text(usersOnly ? "true" : "false"), SqlParam::Text(kApplication.toUtf8())});
  for (int i = 0; i < r.Rows(); ++i) {
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(QString::fromLatin1(r.Value(i, 0))));
    if (!f.open(QIODevice::ReadOnly))
      continue;
    ++m.processes;
    for (const QByteArray &line : f.readAll().split('\n')) {
      const QList<QByteArray> words = line.simplified().split(' ');
      if (words.size() >= 2 && words[0] == "Rss:")
        m.rss += words[1].toDouble() / 1024;
      else if (words.size() >= 2 && words[0] == "Pss:")
        m.pss += words[1].toDouble() / 1024;
    }
  }
  return m;
}

// Whether the server's shared memory lies on huge pages, as its processes
// map it (read from /proc like the memory above): without them every new
// server process faults the shared cache in 4 kB at a time.
const char *sharedMemoryPages(TADOConnection &owner) {
  QFile f(QStringLiteral("/proc/%1/smaps").arg(QString::fromLatin1(owner.Exec(QStringLiteral("SELECT pg_backend_pid()")).Value(0, 0))));
  if (!f.open(QIODevice::ReadOnly))
    return "unknown (the server is not on this machine or not readable)";
  for (const QByteArray &line : f.readAll().split('\n')) {
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() >= 2 && words[0] == "KernelPageSize:" && words[1].toLongLong() >= 2048)
      return "huge pages";
  }
  return "4 kB pages (no huge pages: each new connection faults the cache in page by page)";
}

int connectionsNow(TADOConnection &owner) {
  return int(scalar(owner, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = $1"),
                         {SqlParam::Text(kApplication.toUtf8())}));
}

// One run of `users` users for `seconds`; false when a check failed.
bool runUsers(TADOConnection &owner, const std::vector<Prefix> &prefixes, int users, double seconds,
              double meanPause, double arrivalsPerS) {
  Shared shared;
  ConnectionString cs = ConnectionString::Parse(BenchClientFor(kDatabase));
  cs.Set(QStringLiteral("application_name"), kApplication);
  shared.connection = cs.ToString();
  shared.prefixes = prefixes;
  shared.meanPauseS = meanPause;
  shared.arrivalsPerS = arrivalsPerS;
  // The arrivals, a pause's length for the last ones to settle, then the
  // measured time.
  shared.start = std::chrono::steady_clock::now();
  shared.measureFrom =
      shared.start + std::chrono::milliseconds(qint64((users / arrivalsPerS + meanPause) * 1000));
  shared.stopAt = shared.measureFrom + std::chrono::milliseconds(qint64(seconds * 1000));

  std::vector<std::unique_ptr<TUser>> people;
  std::vector<std::thread> threads;
  for (int i = 1; i <= users; ++i)
    people.push_back(std::make_unique<TUser>(shared, i));
  for (auto &p : people)
    threads.emplace_back([&p] { p->Run(); });

  // The busiest moment: connections counted each second, memory every 15 s
  // (reading a server process's memory walks its page tables, 2 GB of
  // shared cache each, and holds up that process meanwhile).
  int peakConnections = 0;
  Memory peak;
  for (int second = 1;; ++second) {
    {
      std::unique_lock lock(shared.mutex);
      if (shared.cv.wait_for(lock, std::chrono::seconds(1), [&] { return shared.resting == users; }))
        break;
    }
    peakConnections = std::max(peakConnections, connectionsNow(owner));
    if (second % 15 != 0)
      continue;
    const Memory m = serverMemory(owner);
    if (m.rss > peak.rss)
      peak = m;
  }
  const int resting = connectionsNow(owner);
  const Memory atRest = serverMemory(owner);
  const Memory usersAtRest = serverMemory(owner, true);
  {
    std::lock_guard lock(shared.mutex);
    shared.leave = true;
  }
  shared.cv.notify_all();
  for (auto &t : threads)
    t.join();
  people.clear();

  const int loggedIn = int(shared.ms[aLogin].size());
  std::printf("\n%d users arriving at %.1f a second, then %.0f s at one action every %.1f s on average:\n", users,
              arrivalsPerS, seconds, meanPause);
  std::printf("  %-44s %7s %9s %9s\n", "", "count", "p50 ms", "p95 ms");
  for (int a = 0; a < aCount; ++a) {
    const double p95 = percentile(shared.ms[a], 0.95);
    const char *verdict = a == aLogin ? "" : shared.ms[a].empty() ? "  none done" : p95 < 300 ? "  < 300 ok" : "  < 300 OVER";
    std::printf("  %-44s %7zu %9.1f %9.1f%s\n", kActionNames[a], shared.ms[a].size(), percentile(shared.ms[a], 0.5),
                p95, verdict);
  }
  std::printf("  %-44s %7zu %9.1f %9.1f\n", "(any action while users were arriving)", shared.arriving.size(),
              percentile(shared.arriving, 0.5), percentile(shared.arriving, 0.95));
  // Programs that failed after their login closed their connections.
  const int working = loggedIn - shared.failedIn[aOpen] - shared.failedIn[aSearch] - shared.failedIn[aSave];
  const double perUser = working ? double(resting) / working : 0;
  std::printf("  logged in %d of %d, %d working; connections at rest %d = %.2f per user%s; at most %d = %.2f per user "
              "while working\n",
              loggedIn, users, working, resting, perUser, perUser <= 1.2 ? "  <= 1.2 ok" : "  <= 1.2 OVER", peakConnections,
              loggedIn ? double(peakConnections) / loggedIn : 0);
  std::printf("  refused connections %d%s; logins answered busy and tried again %d; failed users %d (log in %d, open %d, "
              "search %d, save %d)\n",
              shared.refused.load(), shared.refused ? "  OVER" : "  ok", shared.busyLogins.load(), shared.failed.load(),
              shared.failedIn[aLogin], shared.failedIn[aOpen], shared.failedIn[aSearch], shared.failedIn[aSave]);
  if (atRest.processes)
    std::printf("  server memory (%d processes): at rest RSS %.0f MB, PSS %.0f MB; busiest RSS %.0f MB, PSS %.0f MB"
                "\n    the users' backends at rest: RSS %.0f MB, PSS %.0f MB, %.1f MB PSS per user\n",
                atRest.processes, atRest.rss, atRest.pss, peak.rss, peak.pss, usersAtRest.rss, usersAtRest.pss,
                working ? usersAtRest.pss / working : 0);
  else
    std::printf("  server memory: not readable (the server's processes are not this user's)\n");
  std::fflush(stdout);
  for (const auto &[what, count] : shared.failures)
    std::printf("  %5d x %s\n", count, qPrintable(QString(what).replace(QLatin1Char('\n'), QLatin1Char(' '))));
  std::fflush(stdout);
  return shared.failed == 0 && loggedIn + shared.refused == users && (loggedIn == users || !BenchSmoke());
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  std::vector<int> counts;
  double seconds = BenchSize(60.0, 3.0);
  double arrivals = BenchSize(5.0, 20.0);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smoke") == 0)
      continue;
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
      continue;
    }
    if (std::strcmp(argv[i], "--arrivals") == 0 && i + 1 < argc) {
      arrivals = std::atof(argv[++i]);
      if (!(arrivals > 0)) {
        std::fprintf(stderr, "scale_bench: --arrivals needs a number of logins a second above 0\n");
        return 2;
      }
      continue;
    }
    const int n = std::atoi(argv[i]);
    if (n <= 0) {
      std::fprintf(stderr, "usage: scale_bench [--smoke] [--seconds S] [--arrivals PER_S] [USERS...]\n");
      return 2;
    }
    counts.push_back(n);
  }
  if (counts.empty())
    counts = BenchSmoke() ? std::vector<int>{3} : std::vector<int>{50, 200, 500};
  const int most = *std::max_element(counts.begin(), counts.end());

  PrintBenchServer();
  BenchClientRole();
  BenchCopyTemplate(kDatabase);
  int status = 0;
  try {
    TADOConnection owner;
    owner.SetConnectionString(BenchServerFor(kDatabase));
    owner.Open();
    std::fprintf(stderr, "Filling %d companies and %d users...\n", kCompanies, most);
    owner.Execute(QString::fromUtf8(kData).arg(kCompanies).arg(kFirstUserID).arg(most).arg(kMaxRecords));
    std::printf("max_connections %s, %d companies, load average at start: ",
                owner.Exec(QStringLiteral("SELECT current_setting('max_connections')")).Value(0, 0), kCompanies);
    QFile load(QStringLiteral("/proc/loadavg"));
    std::printf("%s\n", load.open(QIODevice::ReadOnly) ? load.readAll().trimmed().constData() : "unknown");
    std::printf("shared memory on %s\n", sharedMemoryPages(owner));

    // The names searched for and the rows each must list, counted apart.
    std::vector<Prefix> prefixes;
    for (const char *hex : {"1f", "a0", "3c", "e7", "5b", "c2", "08", "9d"}) {
      const QByteArray text = QByteArray("company ") + hex;
      const int rows = int(scalar(owner,
                                       QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM \"Company\" WHERE "
                                                      "lower(\"CompanyName\") LIKE $1 || '%' AND NOT \"InActive\" "
                                                      "LIMIT %1) m")
                                           .arg(kMaxRecords),
                                       {SqlParam::Text(text)}));
      BenchExpect(rows > 0, "a search that finds companies");
      prefixes.push_back({text, rows});
    }
    for (int users : counts)
      if (!runUsers(owner, prefixes, users, seconds, BenchSmoke() ? 0.5 : 5.0, arrivals))
        status = 1;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "scale_bench: %s\n", e.what());
    status = 1;
  }
  // The users' sessions may still be ending on a busy server: a database
  // left behind is said, not a crash.
  try {
    BenchAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "scale_bench: the database %s was left behind: %s\n", qPrintable(kDatabase), e.what());
  }
  return status;
}
