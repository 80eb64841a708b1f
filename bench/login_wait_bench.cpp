// What another session's open work costs a login: a person logs in while
// another session holds their user row in a transaction it keeps open (a
// client before its login locking the account, failing a login, checking an
// old password; the users form in edit), and is told that the server is
// busy when the row is held for update. Each login is the login function on a new session
// of a client-group member, as a person's program calls it; a held row must
// not make the login wait (target: 2 s each; the busy answer comes after
// ten tries of the login's own lock time-out of 200 ms). Every timed login
// must end as it should: logged in, or answered that the server is busy. Runs against TAVIMOR_BENCH_SERVER on a copy of
// TAVIMOR_BENCH_TEMPLATE (default tavimor_template), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" build/bin/login_wait_bench

#include "BenchServer.h"
#include "Connection.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kDatabase = QStringLiteral("tavimor_login_wait_bench_%1").arg(QCoreApplication::applicationPid());
const int kRuns = BenchSize(15, 1);

struct Holder {
  const char *what;
  bool asClient; // a client that has not logged in; else the owner (the users form's edit)
  const char *sql;
  bool loginSucceeds; // else the server answers that it is busy
};

const Holder kHolders[] = {
    {"nothing held", true, nullptr, true},
    {"account locked before login", true, "SELECT \"Security_LockAccount_ForUsername\"('bench')", true},
    {"failed login before login", true, "SELECT * FROM \"Security_CheckLogin_ByUserName\"('bench', 'wrong')", true},
    {"old password checked before login", true,
     "SELECT * FROM \"Security_ValidatePassword_ByUserID\"('New#Pass1', 'New#Pass1', 'wrong', 900)", true},
    {"users form in edit", false, "UPDATE \"sa_User\" SET \"RecordLockedBy\" = 'admin' WHERE \"UserID\" = 900",
     true},
    {"row held for update (busy)", false, "SELECT * FROM \"sa_User\" WHERE \"UserID\" = 900 FOR UPDATE", false},
};

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  PrintBenchServer();
  BenchCopyTemplate(kDatabase);
  int status = 0;
  try {
    auto owner = BenchOpen(BenchServerFor(kDatabase));
    BenchAddUser(*owner);

    std::printf("%-58s %8s %8s %8s\n", "login while another session holds the user's row", "min ms", "median", "max");
    for (const Holder &h : kHolders) {
      std::unique_ptr<TADOConnection> holder;
      if (h.sql) {
        holder = BenchOpen(h.asClient ? BenchClientFor(kDatabase) : BenchServerFor(kDatabase));
        holder->Exec(QStringLiteral("BEGIN"));
        holder->Exec(QString::fromUtf8(h.sql));
      }
      std::vector<double> ms;
      // One untimed login first, so that every case meets a warm cache.
      for (int run = -1; run < kRuns; ++run) {
        auto client = BenchOpen(BenchClientFor(kDatabase));
        QByteArray success, text;
        const double took = BenchTimed([&] {
          const PgResult r = client->Exec(QStringLiteral(
              "SELECT \"Success\", \"ErrorStr\" FROM \"Security_CheckLogin_ByUserName\"('bench', 'Bench-pw1')"));
          success = r.Value(0, 0);
          text = r.Value(0, 1);
        });
        BenchExpect(success == (h.loginSucceeds ? "1" : "3"), "the login's outcome");
        BenchExpect(h.loginSucceeds || text.contains("The server is busy"), "the busy answer's text");
        if (run >= 0)
          ms.push_back(took);
      }
      if (holder)
        holder->Exec(QStringLiteral("ROLLBACK"));
      PrintSpread(h.what, ms, 2000);
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "login_wait_bench: %s\n", e.what());
    status = 1;
  }
  BenchAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
  return status;
}
