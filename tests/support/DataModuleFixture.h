#pragma once

#include "Connection.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "ScriptedMessages.h"
#include "TestDatabase.h"

#include <memory>

// A data module's main connection opened on a kept session of the
// database; and its session kept again (the data module is left closed).
void OpenOnKeptSession(TMainDM &dataModule, const QString &connStr);
void KeepSessionOf(TMainDM &dataModule);

// The application data module and the settings registry on the shard
// database, installed as MainDM and SettingDM. Every test starts from the
// template's rows (the database is reset before each).
class DataModuleTest : public DatabaseTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // A statement on a connection of its own, as another user would run it.
  void Sql(const QString &sql, const SqlParams &params = {}) const;
  // The first value of a query on its own connection; "<null>" for null,
  // "<none>" without rows.
  QString Scalar(const QString &sql, const SqlParams &params = {}) const;
  static SqlParam Text(const QString &value) { return SqlParam::Text(value.toUtf8()); }
  static SqlParam Int(qint64 value) { return SqlParam::Text(QByteArray::number(value)); }

  ScriptedMessages messages;
  std::unique_ptr<TMainDM> dm;
  std::unique_ptr<TSettingDM> settings;
};
