/*
 * Runs one benchmark on a throwaway database with the program's data modules logged in. RunBench
 * creates the database, fills it as the owner, opens a TBenchSession as a client and calls the
 * work, then drops the database once both connections are gone. The session sets the global MainDM
 * and SettingDM, so only one should be in use at a time.
 */
#include "BenchSession.h"

#include "BenchServer.h"
#include "Connection.h"
#include "MessageService.h"

#include <cstdio>
#include <exception>

TBenchSession::TBenchSession(const QString &database) {
  MainDM = &dm;
  // As a member of the client group, as users work; the forms' own
  // connections take the same connection string.
  dm.ADOConnection->SetConnectionString(BenchClientFor(database));
  dm.ADOConnection->Open();
  BenchLogIn(*dm.ADOConnection);
  dm.SetUserID(900);
  dm.UserName = QStringLiteral("bench");
  settings = std::make_unique<TSettingDM>();
  SettingDM = settings.get();
}

TBenchSession::~TBenchSession() {
  // Cleared only while still this session's, and before the members they point at are destroyed.
  if (MainDM == &dm)
    MainDM = nullptr;
  if (SettingDM == settings.get())
    SettingDM = nullptr;
}

void TBenchSession::CreateDatabase(const QString &database) {
  BenchCopyTemplate(database);
  // The user must be there before a session is constructed, since the constructor logs in as that
  // user.
  BenchAddUser(*BenchOpen(BenchServerFor(database)));
}

void TBenchSession::DropDatabase(const QString &database) {
  BenchAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(database))));
}

int RunBench(const char *name, const QString &database, const char *filling, const char *data,
             const std::function<void(TADOConnection &owner, TBenchSession &session)> &work) {
  PrintBenchServer();
  TBenchSession::CreateDatabase(database);
  int status = 0;
  try {
    const auto owner = BenchOpen(BenchServerFor(database));
    if (filling)
      std::fprintf(stderr, "%s\n", filling);
    owner->Execute(QString::fromUtf8(data));
    MessageService::SetPresenter([name](const TMessageRequest &request) {
      std::fprintf(stderr, "%s: message: %s\n", name, qPrintable(request.text));
      return int(mrOk);
    });
    // Declared after owner, so it is destroyed first, also when work throws.
    TBenchSession session(database);
    work(*owner, session);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    status = 1;
  }
  TBenchSession::DropDatabase(database);
  return status;
}

qint64 BenchNumber(TADOConnection &c, const QString &sql, const SqlParams &params) {
  const PgResult r = c.Exec(sql, params);
  return QByteArray(r.Value(0, 0)).toLongLong();
}
