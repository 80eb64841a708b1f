#pragma once

#include "DMMain.h"
#include "DMSetting.h"

#include <QString>
#include <memory>

// The program's data modules on one benchmark database, logged in as the
// benchmark's user (UserID 900, "bench", password "Bench-pw1", whom the
// benchmark's data must hold), set as MainDM and SettingDM, as the forms
// expect them.
class TBenchSession {
public:
  explicit TBenchSession(const QString &database);
  // A fresh benchmark database copied from the template, holding the
  // benchmark's user.
  static void CreateDatabase(const QString &database);
  static void DropDatabase(const QString &database);

  TMainDM dm;
  std::unique_ptr<TSettingDM> settings;
};
