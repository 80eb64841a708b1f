// Expanding recurrences into dates on the server: a daily recurrence over
// ten years (3,653 dates), a weekly one on three days and a monthly "last
// weekday" one over the same years, each a prepared call whose rows are
// counted. Runs against TAVIMOR_BENCH_SERVER on a copy of
// TAVIMOR_BENCH_TEMPLATE (default tavimor_template), e.g.
//   TAVIMOR_BENCH_SERVER="host=$PWD/build/test-pg" build/bin/recurrence_bench
// Prints the min, median and max of each over 30 runs, with its target.

#include "BenchServer.h"
#include "Connection.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

const QString kDatabase = QStringLiteral("tavimor_recurrence_bench_%1").arg(QCoreApplication::applicationPid());

struct Expansion {
  const char *what;
  int freq, recur, recurSub;
  bool option;
  int subFreq;
  int dates; // expected from 2025-01-01 to 2034-12-31
  double targetMs;
};

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  PrintBenchServer();
  BenchCopyTemplate(kDatabase);
  int status = 0;
  try {
    {
      TADOConnection owner;
      owner.SetConnectionString(BenchServerFor(kDatabase));
      owner.Open();
      BenchAddUser(owner);
    }
    TADOConnection conn;
    conn.SetConnectionString(BenchClientFor(kDatabase));
    conn.Open();
    BenchLogIn(conn);
    const QString call = QStringLiteral(
        "SELECT \"ScheduleDate\" FROM \"TaskSchedule_ExpandDates\"(\"Freq\" => $1::integer, \"Recur\" => $2::integer, "
        "\"RecurSub\" => $3::integer, \"RecurSubOption\" => $4::boolean, \"RecurSubFreq\" => $5::integer, "
        "\"StartDate\" => '2025-01-01', \"EndDate\" => '2034-12-31')");
    const Expansion expansions[] = {
        {"daily over ten years (3,652 dates)", 0, 1, 0, false, 0, 3652, 20},
        {"weekly Mon+Wed+Fri over ten years", 1, 1, 1 | 4 | 16, false, 0, 1565, 20},
        {"monthly the last weekday over ten years", 2, 1, 4, true, 8, 120, 20},
    };
    std::printf("%-58s %8s %8s %8s\n", "recurrence expansion", "min ms", "median", "max");
    for (const Expansion &e : expansions) {
      const SqlParams params{SqlParam::Text(QByteArray::number(e.freq)), SqlParam::Text(QByteArray::number(e.recur)),
                             SqlParam::Text(QByteArray::number(e.recurSub)), SqlParam::Text(e.option ? "t" : "f"),
                             SqlParam::Text(QByteArray::number(e.subFreq))};
      std::vector<double> ms;
      for (int run = 0; run < BenchSize(31, 2); ++run) {
        int rows = 0;
        const double t = BenchTimed([&] { rows = conn.Exec(call, params, true).Rows(); });
        if (rows != e.dates)
          throw Exception(QStringLiteral("%1 gave %2 dates, not %3.")
                              .arg(QString::fromUtf8(e.what)).arg(rows).arg(e.dates));
        if (run > 0) // the first run plans the statement
          ms.push_back(t);
      }
      PrintSpread(e.what, ms, e.targetMs);
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "recurrence_bench: %s\n", e.what());
    status = 1;
  }
  BenchAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(kDatabase))));
  return status;
}
