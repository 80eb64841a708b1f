#include "BenchSession.h"

#include "BenchServer.h"
#include "Connection.h"

TBenchSession::TBenchSession(const QString &database) {
  MainDM = &dm;
  dm.ADOConnection->SetConnectionString(BenchServerFor(database));
  dm.ADOConnection->Open();
  dm.ADOConnection->Exec(QStringLiteral("SELECT * FROM \"Security_CheckLogin_ByUserName\"('bench', 'Bench-pw1')"));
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
  setup.Execute(QStringLiteral("INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"Password\", \"SecurityLevel\") "
                               "VALUES (900, 'bench', crypt('Bench-pw1', gen_salt('bf', 4)), 1)"));
}

void TBenchSession::DropDatabase(const QString &database) {
  BenchAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(database))));
}
