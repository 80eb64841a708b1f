#pragma once

#include <QString>
#include <QStringList>

// Running PostgreSQL's own programs (initdb, pg_ctl) for a local server.

struct ProgramResult {
  int exitCode;   // -1 when the program crashed
  QString output; // standard output and error together
};

// The folder of initdb and pg_ctl: the version that made dataDir when there
// is one, else 15, else the newest installed. Throws Exception when none is.
QString ServerProgramsDir(const QString &dataDir);

// Runs a program in workDir and waits for it. With asServiceUser it runs as
// the postgres system user (PostgreSQL refuses to run as root).
ProgramResult RunProgram(const QString &program, const QStringList &arguments, const QString &workDir,
                         bool asServiceUser, int timeoutMs = 120000);

// The system user the server runs as when the tool runs as root.
QString ServiceUser();
