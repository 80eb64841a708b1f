#pragma once

#include "ProgramFiles.h"

#include <QByteArray>
#include <QString>
#include <functional>

class TADOConnection;

// The version check at start-up and the update from the database's release.
class TSelfUpdate {
public:
  TSelfUpdate(TADOConnection &connection, QString programFolder, QString programVersion, QByteArray publicKey);

  // Reads the option that allows updating; "True" allows it.
  std::function<QString()> AutoUpdateSetting;

  // True when the program files were replaced and the program must restart;
  // Continue False when start-up must stop.
  bool CheckVersionAndUpdate(bool &Continue);

private:
  bool update(const QString &databaseVersion, bool &Continue);
  // No release this program can take: start-up stops when the database is
  // the later one.
  bool nothingToInstall(const QString &databaseVersion, bool &Continue);

  TADOConnection &m_connection;
  QString m_folder;
  QString m_programVersion;
  QByteArray m_publicKey;
};
