#include "SelfUpdate.h"

#include "ADODataSet.h"
#include "MessageService.h"

namespace {

QString refused(const QString &reason) { return QStringLiteral("The update was refused: ") + reason; }

} // namespace

TSelfUpdate::TSelfUpdate(TADOConnection &connection, QString programFolder, QString programVersion,
                         QByteArray publicKey)
    : m_connection(connection), m_folder(std::move(programFolder)), m_programVersion(std::move(programVersion)),
      m_publicKey(std::move(publicKey)) {}

bool TSelfUpdate::CheckVersionAndUpdate(bool &Continue) {
  Continue = true;
  SelfUpdate::DeleteBackups(m_folder);

  // Its errors are not ours to handle: start-up ends with the server's message.
  TADOStoredProc DatabaseVersionSP;
  DatabaseVersionSP.setObjectName(QStringLiteral("DatabaseVersionSP"));
  DatabaseVersionSP.SetConnection(&m_connection);
  DatabaseVersionSP.SetProcedureName(QStringLiteral("sa_DatabaseVersionStr;1"));
  DatabaseVersionSP.ExecProc();
  const QString databaseVersion = DatabaseVersionSP.Parameters().ParamByName(u"@DatabaseVersion").Value().toString();
  if (databaseVersion == m_programVersion)
    return false;

  const QString autoUpdate = AutoUpdateSetting ? AutoUpdateSetting() : QString();
  if (autoUpdate != QLatin1String("True")) {
    MessageDlg(QStringLiteral("Your current version is out of date. Please update to version ") + databaseVersion +
                   QStringLiteral("."),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    Continue = false;
    return false;
  }
  if (MessageDlg(QStringLiteral("Your current version is out of date. Update to current version?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel) != mrOk) {
    Continue = false;
    return false;
  }
  return update(databaseVersion, Continue);
}

bool TSelfUpdate::update(const QString &databaseVersion, bool &Continue) {
  if (m_publicKey.size() != SelfUpdate::PublicKeyBytes) {
    MessageDlg(refused(QStringLiteral("this program has no key to verify updates with.")), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK);
    Continue = false;
    return false;
  }

  QList<TProgramFile> files;
  try {
    TADOStoredProc AutoUpdateFileSP;
    AutoUpdateFileSP.setObjectName(QStringLiteral("AutoUpdateFileSP"));
    AutoUpdateFileSP.SetConnection(&m_connection);
    AutoUpdateFileSP.SetProcedureName(QStringLiteral("sa_AutoUpdate_GetFile;1"));
    AutoUpdateFileSP.Open();
    for (AutoUpdateFileSP.First(); !AutoUpdateFileSP.Eof(); AutoUpdateFileSP.Next())
      files.append(
          {AutoUpdateFileSP.FieldByName(u"Filename").AsString(), AutoUpdateFileSP.FieldByName(u"FileContent").AsBytes(),
           AutoUpdateFileSP.FieldByName(u"Version").AsString(), AutoUpdateFileSP.FieldByName(u"Signature").AsBytes()});
  } catch (const std::exception &) {
    // A failed update lets start-up go on with the running version.
    return false;
  }
  // Nothing published for this version: restarting would only ask again.
  if (files.isEmpty())
    return false;

  // Nothing is written unless every file is one the publisher signed for
  // this very release and name.
  for (const TProgramFile &file : files) {
    QString reason;
    if (!SelfUpdate::IsPlainFileName(file.fileName))
      reason = QStringLiteral("\"%1\" is not a plain file name.").arg(file.fileName);
    else if (!SelfUpdate::Verify(file, databaseVersion, m_publicKey))
      reason = QStringLiteral("the file \"%1\" is not signed by the publisher of this program.").arg(file.fileName);
    if (!reason.isEmpty()) {
      MessageDlg(refused(reason), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
      Continue = false;
      return false;
    }
  }
  return SelfUpdate::InstallFiles(m_folder, files);
}
