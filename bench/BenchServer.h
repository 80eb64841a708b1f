#pragma once

#include <QString>

// The server a benchmark runs against: TAVIMOR_BENCH_SERVER, a connection
// string (without dbname) of a role that may create databases. Ends the
// program with a hint when it is not set.
QString BenchServer();
// That server's connection string for one database.
QString BenchServerFor(const QString &database);
