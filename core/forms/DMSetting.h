#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class TADOStoredProc;
class TsaSQLini;

// A registered setting of one kind. Index is its position in its array;
// the pair (kind, index) is how callers name it.
template <class T> struct TSettingRecord {
  QString Name;
  QString Section;
  T Default{};
  bool Global = true; // stored with user 1 whoever reads it
  int Index = -1;
};
using TIntSetting = TSettingRecord<int>;
using TStringSetting = TSettingRecord<QString>;
using TBoolSetting = TSettingRecord<bool>;
using TNumericSetting = TSettingRecord<double>;
using TDateSetting = TSettingRecord<QDateTime>;
using TVarSetting = TSettingRecord<QVariant>;

// The registry of typed, named settings with defaults, stored program-wide
// through sa_ProgramSettings on the main connection. Reads and writes never
// raise and show no message; a failure gives the default.
class TSettingDM : public QObject {
  Q_OBJECT
public:
  explicit TSettingDM(QObject *parent = nullptr);
  ~TSettingDM() override;

  TADOStoredProc *SettingsSP = nullptr;
  std::unique_ptr<TsaSQLini> IniFile;

  std::vector<TIntSetting> IntSettings;
  std::vector<TStringSetting> StringSettings;
  std::vector<TBoolSetting> BoolSettings;
  std::vector<TNumericSetting> NumericSettings;
  std::vector<TDateSetting> DateSettings;
  std::vector<TVarSetting> VarSettings;

  // An index whose record does not carry it (or that is not registered)
  // shows "Setting index mismatch" and gives 0, False, 0.0 or empty text.
  int GetIntSetting(int index);
  QString GetStringSetting(int index);
  bool GetBoolSetting(int index);
  double GetNumericSetting(int index);

  // The index must be registered; anything else is a programming error and
  // raises.
  void SetIntSetting(int index, int value);
  void SetStringSetting(int index, const QString &value);
  void SetBoolSetting(int index, bool value);
  void SetNumericSetting(int index, double value);

private:
  void DataModuleCreate();
  void AddIntSetting(const QString &name, const QString &section, int defaultValue, bool global);
  void AddStringSetting(const QString &name, const QString &section, const QString &defaultValue, bool global);
  void AddBoolSetting(const QString &name, const QString &section, bool defaultValue, bool global);
  void AddNumericSetting(const QString &name, const QString &section, double defaultValue, bool global);

  // The record at index, with IniFile pointed at its scope. readable gives
  // null after the mismatch message; writable raises.
  template <class T> const TSettingRecord<T> *readable(const std::vector<TSettingRecord<T>> &settings, int index);
  template <class T> const TSettingRecord<T> &writable(const std::vector<TSettingRecord<T>> &settings, int index);
  void pointAt(bool global);
};

extern TSettingDM *SettingDM;
