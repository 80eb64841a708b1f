#include "DataModuleFixture.h"

#include "EditSession.h"

namespace {
// A dataset edited on a form's connection outside its edit session fails
// the test that does it, in every build.
[[maybe_unused]] const bool g_sessionsChecked = (TEditSession::SetOwnershipChecked(true), true);
} // namespace

void OpenOnKeptSession(TMainDM &dataModule, const QString &connStr) {
  std::unique_ptr<TADOConnection> kept = KeptSessions::Take(connStr);
  dataModule.ADOConnection->SetConnectionString(connStr);
  dataModule.ADOConnection->AdoptSession(*kept);
}

void KeepSessionOf(TMainDM &dataModule) {
  // What it read of the catalogue and prepared may no longer hold.
  if (!dataModule.ADOConnection->Connected() || dataModule.ADOConnection->InTransaction() ||
      ShardDatabase::SchemaChanged())
    return;
  auto kept = std::make_unique<TADOConnection>();
  kept->AdoptSession(*dataModule.ADOConnection);
  KeptSessions::GiveBack(std::move(kept));
}

void DataModuleTest::SetUp() {
  ResetDatabase();
  dm = std::make_unique<TMainDM>();
  OpenOnKeptSession(*dm, ConnStr());
  // Logged in as the administrator, as start-up leaves the main connection.
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"sa_Session_Register\"(1)"));
  MainDM = dm.get();
  settings = std::make_unique<TSettingDM>();
  SettingDM = settings.get();
}

void DataModuleTest::TearDown() {
  SettingDM = nullptr;
  settings.reset();
  MainDM = nullptr;
  if (dm)
    KeepSessionOf(*dm);
  dm.reset();
}

void DataModuleTest::Sql(const QString &sql, const SqlParams &params) const {
  std::unique_ptr<TADOConnection> c = KeptSessions::Take(ConnStr());
  if (params.empty())
    c->Execute(sql);
  else
    c->Exec(sql, params);
  KeptSessions::GiveBack(std::move(c));
}

QString DataModuleTest::Scalar(const QString &sql, const SqlParams &params) const {
  std::unique_ptr<TADOConnection> c = KeptSessions::Take(ConnStr());
  const PgResult r = c->Exec(sql, params);
  KeptSessions::GiveBack(std::move(c));
  if (r.Rows() == 0)
    return QStringLiteral("<none>");
  return r.IsNull(0, 0) ? QStringLiteral("<null>") : QString::fromUtf8(r.Value(0, 0));
}
