// The program on a shared server: started with an ordinary login of the
// client role (no owner, no superuser), it connects, checks the version,
// logs in with a password and opens the main window.

#include "DlgTemplateLogin.h"
#include "MainFrmFixture.h"
#include "ModalDriver.h"
#include "UdlFile.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Walks dm through start-up in the order the program needs: a Tavimor.udl file in a temporary
// folder, ChooseConnection, CheckVersionAndUpdate, Login, TrackLogin, then the main window. The
// ASSERT checks stop the test at the first step whose result the next one rests on. The role query
// in between shows that the session really is an unprivileged one, since a superuser would pass
// the rest for the wrong reason.
class ClientStartup : public MainFrmTest {};

TEST_F(ClientStartup, AnOrdinaryClientLoginReachesTheMainWindow) {
  const QString name = QStringLiteral("client_starter");
  const QString password = QStringLiteral("Starter#2026");
  AddUser({name, password});
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  UdlFile::Write(folder.filePath(QStringLiteral("Tavimor.udl")), TestServer::ClientConnectionString(DatabaseName()));
  // Whatever connection and user dm already holds are dropped, so what follows rests on the udl
  // file and the typed password.
  dm->ADOConnection->Close();
  dm->SetUserID(0);
  dm->SetProgramFolder(folder.path());

  ASSERT_TRUE(dm->ChooseConnection());
  const PgResult who = dm->ADOConnection->Exec(QStringLiteral(
      "SELECT session_user, (SELECT rolsuper FROM pg_roles WHERE rolname = session_user), "
      "pg_has_role(session_user, 'tavimor_client', 'MEMBER')"));
  ASSERT_EQ(QString::fromUtf8(who.Value(0, 1)), QStringLiteral("f")) << who.Value(0, 0);
  ASSERT_EQ(QString::fromUtf8(who.Value(0, 2)), QStringLiteral("t")) << who.Value(0, 0);

  bool proceed = false;
  EXPECT_FALSE(dm->CheckVersionAndUpdate(proceed));
  ASSERT_TRUE(proceed);

  auto driver = OnNextModal<TTemplateLoginDlg>([&](TTemplateLoginDlg &dialog) {
    dialog.UserNameEdit->setText(name);
    dialog.PasswordEdit->setText(password);
    QTest::mouseClick(dialog.TemplateOkBtn, Qt::LeftButton);
    // A dialog still open after the click means a refused login; rejecting it lets Login return
    // and the assertion fail, where the test would otherwise hang.
    if (dialog.isVisible())
      dialog.reject();
  });
  ASSERT_TRUE(dm->Login()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(dm->UserName, name);
  dm->TrackLogin();

  TMainFrm &frm = Open();
  EXPECT_TRUE(frm.isVisible());
  QCoreApplication::processEvents();
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('\n')).toStdString();
}

} // namespace
