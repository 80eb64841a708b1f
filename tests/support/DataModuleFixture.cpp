#include "DataModuleFixture.h"

#include "EditSession.h"

namespace {
// A dataset edited on a form's connection outside its edit session fails
// the test that does it, in every build.
[[maybe_unused]] const bool g_sessionsChecked = (TEditSession::SetOwnershipChecked(true), true);
} // namespace

void DataModuleTest::SetUp() {
  ResetDatabase();
  dm = std::make_unique<TMainDM>();
  dm->ADOConnection->SetConnectionString(ConnStr());
  dm->ADOConnection->Open();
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
  dm.reset();
}

void DataModuleTest::Sql(const QString &sql, const SqlParams &params) const {
  TADOConnection c;
  c.SetConnectionString(ConnStr());
  c.Open();
  if (params.empty())
    c.Execute(sql);
  else
    c.Exec(sql, params);
}

QString DataModuleTest::Scalar(const QString &sql, const SqlParams &params) const {
  TADOConnection c;
  c.SetConnectionString(ConnStr());
  c.Open();
  const PgResult r = c.Exec(sql, params);
  if (r.Rows() == 0)
    return QStringLiteral("<none>");
  return r.IsNull(0, 0) ? QStringLiteral("<null>") : QString::fromUtf8(r.Value(0, 0));
}
