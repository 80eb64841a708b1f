/*
 * Gives each test a fresh main data module and setting module on a reset database, and publishes
 * them through the global pointers MainDM and SettingDM. The reset runs on a connection of its own
 * before the modules exist. Sql and Scalar also connect separately, so they work beside the
 * module's connection.
 */
#include "DataModuleFixture.h"

namespace {

// User 1 and level 1 are kept, since SetUp registers user 1 for the session.
const char *const kReset = R"SQL(
DELETE FROM "sa_SecurityRight";
DELETE FROM "sa_SecurityAction";
DELETE FROM "sa_SecurityLevel" WHERE "SecurityLevel" <> 1;
DELETE FROM "sa_UserLoginHistory";
DELETE FROM "sa_User" WHERE "UserID" <> 1;
DELETE FROM "sa_ProgramSetting";
DELETE FROM "sa_NextID";
DELETE FROM "sa_DefaultField";
DELETE FROM "sa_DataTable";
DELETE FROM "sa_SearchForm";
DELETE FROM "Plendrik";
INSERT INTO "Plendrik" DEFAULT VALUES;
)SQL";

} // namespace

void DataModuleTest::SetUp() {
  Sql(QString::fromUtf8(kReset));
  dm = std::make_unique<TMainDM>();
  dm->ADOConnection->SetConnectionString(ConnStr());
  dm->ADOConnection->Open();
  // Logged in as the administrator, as start-up leaves the main connection.
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"sa_Session_Register\"(1)"));
  MainDM = dm.get();
  settings = std::make_unique<TSettingDM>();
  SettingDM = settings.get();
}

// Each global pointer is cleared before its object is destroyed, in the reverse order of SetUp.
void DataModuleTest::TearDown() {
  SettingDM = nullptr;
  settings.reset();
  MainDM = nullptr;
  dm.reset();
}

// PostgreSQL accepts several statements in one command only when no parameters are bound, so
// scripts must come without any.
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
