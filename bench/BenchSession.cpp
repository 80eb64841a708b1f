#include "BenchSession.h"

#include "BenchServer.h"
#include "Connection.h"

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

void TBenchSession::CreateDatabase(const QString &database) {
  BenchCopyTemplate(database);
  TADOConnection setup;
  setup.SetConnectionString(BenchServerFor(database));
  setup.Open();
  BenchAddUser(setup);
}

void TBenchSession::DropDatabase(const QString &database) {
  BenchAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(database))));
}
