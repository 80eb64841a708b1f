#pragma once

#include "ProcCall.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

class TADOConnection;
class TADOStoredProc;

// The settings a session reads, kept in memory: the logged-in user's and the
// program-wide ones, read in one statement at the first read after Clear.
// Writes through TsaSQLini keep it current; a login clears it (settings
// changed by another program are seen at the next login). Secrets are never
// held: they are read on their own.
class TSettingsCache {
public:
  TADOConnection *Connection = nullptr;
  // The stored text (nullopt inside when none) when this cache answers for
  // the user and the setting; nullopt when the server must be asked.
  std::optional<std::optional<QString>> Find(qint64 userId, const QString &section, const QString &name);
  void Store(qint64 userId, const QString &section, const QString &name, const QString &value);
  void Clear();

private:
  static QString key(qint64 userId, const QString &section, const QString &name);
  void load();
  bool m_loaded = false;
  QSet<int> m_users;
  QHash<QString, std::optional<QString>> m_values; // a held null: a secret, asked for itself
};

// Settings by section, name and user over the sa_ProgramSettings procedure;
// user 1 is program-wide. Values travel as text. No call raises: a failure
// yields the default, and is shown only when the caller passes ShowErrors.
class TsaSQLini : public QObject {
  Q_OBJECT
public:
  explicit TsaSQLini(QObject *parent = nullptr) : QObject(parent) {}
  TADOStoredProc *StoredProcedure = nullptr;
  qint64 UserID = 0;
  // Answers reads from memory where it can; unset, every read asks.
  TSettingsCache *Cache = nullptr;

  // "True" and "False" exactly; any other text gives the default.
  bool ReadBool(const QString &Section, const QString &Name, bool ShowErrors, bool Default);
  // Decimal digits; a text that does not convert gives the default.
  int ReadInteger(const QString &Section, const QString &Name, bool ShowErrors, int Default);
  // With the locale's decimal separator.
  double ReadFloat(const QString &Section, const QString &Name, bool ShowErrors, double Default);
  QString ReadString(const QString &Section, const QString &Name, bool ShowErrors, const QString &Default);

  void WriteBool(const QString &Section, const QString &Name, bool ShowErrors, bool Value);
  void WriteInteger(const QString &Section, const QString &Name, bool ShowErrors, int Value);
  void WriteFloat(const QString &Section, const QString &Name, bool ShowErrors, double Value);
  void WriteString(const QString &Section, const QString &Name, bool ShowErrors, const QString &Value);

private:
  // The settings procedure on its connection.
  TProcCall call(TProcCall::Inputs inputs);
  // The stored text, nullopt when none; throws on a failed call.
  std::optional<QString> read(const QString &section, const QString &name);
  void write(const QString &section, const QString &name, const QString &value);
  // Runs convert on the stored text; on any failure tells the user when
  // asked to and gives the default.
  template <class T, class Convert>
  T readAs(const QString &section, const QString &name, bool showErrors, T fallback, Convert convert);
  void writeText(const QString &section, const QString &name, bool showErrors, const QString &value);
};
