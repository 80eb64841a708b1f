#pragma once

#include "DMMain.h"
#include "DMSetting.h"

#include "Connection.h"

#include <QString>
#include <functional>
#include <memory>

// The program's data modules on one benchmark database, logged in as the
// benchmark's user (UserID 900, "bench", password "Bench-pw1", whom the
// benchmark's data must hold), set as MainDM and SettingDM, as the forms
// expect them.
class TBenchSession {
public:
  explicit TBenchSession(const QString &database);
  // MainDM and SettingDM no longer point at this session.
  ~TBenchSession();
  TBenchSession(const TBenchSession &) = delete;
  TBenchSession &operator=(const TBenchSession &) = delete;
  // A fresh benchmark database copied from the template, holding the
  // benchmark's user.
  static void CreateDatabase(const QString &database);
  static void DropDatabase(const QString &database);

  TMainDM dm;
  std::unique_ptr<TSettingDM> settings;
};

// A benchmark on a database of its own: copies the template, runs `data` on
// it as the owner (printing `filling` first, when given, since large fills
// take a while), logs a session in as the benchmark's user and hands both to
// `work`. Messages the forms raise are answered OK and printed under the
// benchmark's name. Returns the program's exit status: 1, with the error
// printed, when anything throws. The database is dropped either way.
int RunBench(const char *name, const QString &database, const char *filling, const char *data,
             const std::function<void(TADOConnection &owner, TBenchSession &session)> &work);

// The first column of the first row of a query, as a number (a count, a key).
qint64 BenchNumber(TADOConnection &c, const QString &sql, const SqlParams &params = {});
