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
