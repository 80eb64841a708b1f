#include "SelfUpdate.h"

#include "ADODataSet.h"
#include "MessageService.h"
#include "ProcCall.h"

#include <algorithm>

namespace {

QString refused(const QString &reason) { return QStringLiteral("The update was refused: ") + reason; }

QString outOfDate(const QString &databaseVersion) {
  return QStringLiteral("Your current version is out of date. Please update to version ") + databaseVersion +
         QStringLiteral(".");
}

// Whether the database's version is later than the program's, number by
// number ("1.10.0" after "1.9.2"); one that is no such list counts as later,
// since nothing can tell that this program still suits it.
bool isLater(const QString &databaseVersion, const QString &programVersion) {
  const QStringList theirs = databaseVersion.trimmed().split(QLatin1Char('.'));
  const QStringList ours = programVersion.split(QLatin1Char('.'));
  for (qsizetype i = 0; i < std::max(theirs.size(), ours.size()); ++i) {
    bool theirsOk = true, oursOk = true;
    const qlonglong a = i < theirs.size() ? theirs[i].toLongLong(&theirsOk) : 0;
    const qlonglong b = i < ours.size() ? ours[i].toLongLong(&oursOk) : 0;
    if (!theirsOk || !oursOk)
      return true;
    if (a != b)
      return a > b;
  }
  return false;
}

} // namespace

TSelfUpdate::TSelfUpdate(TADOConnection &connection, QString programFolder, QString programVersion,
                         QByteArray publicKey)
    : m_connection(connection), m_folder(std::move(programFolder)), m_programVersion(std::move(programVersion)),
      m_publicKey(std::move(publicKey)) {}

bool TSelfUpdate::CheckVersionAndUpdate(bool &Continue) {
  Continue = true;
  SelfUpdate::DeleteBackups(m_folder);

  // Its errors are not ours to handle: start-up ends with the server's message.
  const QString databaseVersion = Call(m_connection, "sa_DatabaseVersionStr").Out<QString>("DatabaseVersion");
  if (databaseVersion == m_programVersion)
    return false;

  const QString autoUpdate = AutoUpdateSetting ? AutoUpdateSetting() : QString();
  if (autoUpdate != QLatin1String("True")) {
    MessageDlg(outOfDate(databaseVersion), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    Continue = false;
    return false;
  }
  // Without the publisher's key no file can be verified, so there is no
  // update to offer.
  if (m_publicKey.size() != SelfUpdate::PublicKeyBytes)
    return nothingToInstall(databaseVersion, Continue);
  if (MessageDlg(QStringLiteral("Your current version is out of date. Update to current version?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel) != mrOk) {
    Continue = false;
    return false;
  }
  return update(databaseVersion, Continue);
}

bool TSelfUpdate::nothingToInstall(const QString &databaseVersion, bool &Continue) {
  // An older program must not run on against a database made for a later
  // one; a later program (a build ahead of its database) may.
  if (isLater(databaseVersion, m_programVersion)) {
    MessageDlg(outOfDate(databaseVersion), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    Continue = false;
  }
  return false;
}

bool TSelfUpdate::update(const QString &databaseVersion, bool &Continue) {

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
    return nothingToInstall(databaseVersion, Continue);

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
