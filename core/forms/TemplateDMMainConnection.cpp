/*
 * Picks a connection file, opens the main connection with it and checks that the database is the
 * right one, repeating until that succeeds or the user cancels. Each round lists the folder again,
 * so files added meanwhile are offered. Any failure closes the connection, reports to the user and
 * sets connectionFailed, which makes the next round ask even when there is only one file. Pooled
 * form connections are dropped at the start, before the main connection changes.
 */
#include "TemplateDMMain.h"

#include "ConnectionString.h"
#include "DlgTemplateConnections.h"
#include "Exceptions.h"
#include "FormConnectionPool.h"
#include "MessageService.h"
#include "UdlFile.h"

#include <QDir>
#include <QSplashScreen>
#include <QtDebug>

namespace {

// Start-up dialogs and messages belong to the splash while it is up, so they
// stay in front of it.
QWidget *startupParent(QSplashScreen *splash) { return splash && splash->isVisible() ? splash : nullptr; }

// The main connection string: the file's string with this run's name.
QString mainConnectionString(const QString &udlPath, const QString &appName) {
  ConnectionString cs = ConnectionString::Parse(UdlFile::Read(udlPath));
  cs.Set(QStringLiteral("application_name"), appName);
  return cs.ToString();
}

} // namespace

bool TTemplateMainDM::ChooseConnection() {
  ADOConnection->Close();
  FormConnections->Clear();
  const QString folder = ProgramFolder();
  bool connectionFailed = false;

  // The dialog with the files; false when the user cancelled.
  const auto ask = [&](const QStringList &files, QString &chosen) {
    TTemplateConnectionsDlg dialog(folder, startupParent(SplashDialog));
    dialog.LoadConnections(files);
    const int result = RunConnectionsDlg ? RunConnectionsDlg(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
      return false;
    chosen = dialog.GetSelectedConnection();
    return true;
  };

  for (;;) {
    const QStringList files = UdlFile::List(folder);
    QString chosen;
    if (files.isEmpty()) {
      // The splash is hidden while the dialog is up without any file to offer. startupParent then
      // returns null, so the dialog has no hidden parent.
      if (SplashDialog)
        SplashDialog->hide();
      if (!ask(files, chosen))
        return false;
      if (SplashDialog)
        SplashDialog->show();
    } else if (files.size() == 1 && !connectionFailed) {
      // A single file is taken without asking, but only on the first try. Without the
      // connectionFailed test a file that cannot connect would be tried again for ever.
      chosen = files.constFirst();
    } else if (!ask(files, chosen)) {
      return false;
    }

    // With no entry chosen the path names the folder, and opening fails.
    UdlPath = QDir(folder).filePath(chosen);
    bool identified = false;
    try {
      ADOConnection->SetConnectionString(mainConnectionString(UdlPath, AppName));
      ADOConnection->Open();
      const QString table = QString::fromUtf8(QuoteIdent(QLatin1String(ApplicationTitle)));
      // to_regclass gives null instead of an error when the relation does not exist, so a wrong
      // database yields 'f' here and not an exception. The name is quoted because PostgreSQL folds
      // unquoted names to lower case.
      const PgResult check = ADOConnection->Exec(QStringLiteral("SELECT to_regclass($1) IS NOT NULL"),
                                                 {SqlParam::Text(table.toUtf8())});
      identified = check.Rows() == 1 && check.Value(0, 0)[0] == 't';
    } catch (const Exception &e) {
      qWarning().noquote() << "Connection" << UdlPath << "failed:" << e.Message();
      MessageDlg(QStringLiteral("Unable to connect to database.\r\nPlease check connection and try again"),
                 TMsgDlgType::mtError, TMsgDlgBtn::mbOK, startupParent(SplashDialog));
      ADOConnection->Close();
      connectionFailed = true;
      continue;
    }
    if (identified)
      return true;
    MessageDlg(QStringLiteral("Incorrect database. Please select the correct one."), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, startupParent(SplashDialog));
    ADOConnection->Close();
    connectionFailed = true;
  }
}
