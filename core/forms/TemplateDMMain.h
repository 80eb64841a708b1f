#pragma once

#include "Connection.h"
#include "ProcCall.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TADOStoredProc;
class TDataSet;
class TsaSQLini;
class QSplashScreen;
class TTemplateConnectionsDlg;
class TFormConnectionPool;
class TSettingsCache;

// The base of the application data module: the main connection, the
// logged-in user, the two settings stores, key generation, rights checks,
// the program options and CSV export.
class TTemplateMainDM : public QObject {
  Q_OBJECT
public:
  static constexpr const char *ApplicationTitle = "Tavimor";

  explicit TTemplateMainDM(QObject *parent = nullptr);
  ~TTemplateMainDM() override;

  // --- the logged-in user
  qint64 UserID = 0;
  QString UserName;
  int SecurityLevel = 0;
  // Stores the user and points the per-user settings store at them.
  virtual void SetUserID(qint64 userId);

  // --- connection
  TsaADOConnection *ADOConnection = nullptr;
  QString UdlPath;
  QString AppName;
  // The folder of the program's files: connection files, update backups,
  // the idle-monitor library. Tests point it elsewhere.
  QString ProgramFolder() const;
  void SetProgramFolder(const QString &folder) { m_programFolder = folder; }
  // Picks a connection file, connects and checks that the database is this
  // system's; False when the user cancelled.
  bool ChooseConnection();
  // Shows the connections dialog and returns its result; empty runs it
  // modally. Tests answer the dialog through it.
  std::function<int(TTemplateConnectionsDlg &)> RunConnectionsDlg;

  // --- login
  bool Login();

  // --- connections of the record forms, joined to the logged-in user
  // (see TFormConnectionPool); emptied by every login and every new main
  // session.
  std::unique_ptr<TFormConnectionPool> FormConnections;

  // --- settings
  std::unique_ptr<TsaSQLini> IniFile;        // per user; follows UserID
  std::unique_ptr<TsaSQLini> ProgramIniFile; // program-wide (user 1)

  // --- what a login reads once
  // The logged-in user's rights, the program options row and the settings
  // are read at their first use after a login, in one statement each, and
  // kept until the next login. A change made through the program updates
  // them (settings, dated options) or clears them (rights: ForgetRights;
  // options: ForgetProgramOptions, also at every timed refresh of the main
  // window); a change made elsewhere is seen after that.
  std::unique_ptr<TSettingsCache> SettingsCache;
  void ForgetRights();
  void ForgetProgramOptions();
  // The options row, open; read when not held.
  TDataSet &ProgramOptions();

  // --- services
  // A typed call on the main connection, outside every form's edit: it reads
  // what is committed, and what it writes is committed at once. Forms call
  // inside their edit through their session instead.
  TProcCall CommittedCall(const QString &procedure, TProcCall::Inputs inputs = {});
  // Whether the server has the procedure (a later subsystem's may not be
  // installed); asked of the main connection's catalogue.
  bool ProcedureInstalled(const QString &procedure);
  // The next key for a table or key name; raises when the server gives none.
  qint64 GetNextID(const QString &name);
  // The right of the logged-in user comes from the kept rights; another
  // user's is asked for.
  bool HasActionRight(const QString &actionName, const QString &formName, qint64 userId);
  // A column of the program options row as text (empty for null).
  QString GetProgramSetting(const QString &columnName);
  void ExportDataSetToCsv(TDataSet &dataSet, const QString &fileName);
  virtual void ExportDataSet(TDataSet &dataSet, const QString &defaultFileName);

  // --- components on the main connection
  TADOStoredProc *GetUserSecurityRightsSP = nullptr;
  TADOStoredProc *GetAccessRightsForActionNameSP = nullptr;
  TADOStoredProc *SettingsSP = nullptr;
  TADOStoredProc *PlendrikSP = nullptr;

  QSplashScreen *SplashDialog = nullptr;

private:
  // False when the kept rights cannot answer for userId.
  bool keptRight(const QString &actionName, const QString &formName, qint64 userId, bool &allowed);
  QString m_programFolder;
  bool m_rightsRead = false;
  int m_rightsUser = 0;
  QHash<QString, int> m_rights; // form, U+001F, action -> Allow
};
