#include "BenchServer.h"

#include "ConnectionString.h"

#include <cstdio>
#include <cstdlib>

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
