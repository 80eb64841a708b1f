/*
 * Runs the program's start-up inside the test process and checks two ways in which it ends early
 * with result 0: another instance is already running, or the connections dialog is cancelled. In
 * both, MainDM exists while the TStartup object lives and is null after it, so its state is read
 * inside the inner block. An application-wide event filter lists the windows that appeared, which
 * shows how far start-up got.
 */
#include "DMMain.h"
#include "DlgTemplateConnections.h"
#include "ModalDriver.h"
#include "ScriptedMessages.h"
#include "SingleInstance.h"
#include "Startup.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records the name of every window that is shown while it lives.
class ShownWindows : public QObject {
public:
  // A filter on the application sees the events of the other objects in its thread before they do,
  // so windows need not be known beforehand.
  ShownWindows() { qApp->installEventFilter(this); }
  ~ShownWindows() override { qApp->removeEventFilter(this); }
  QStringList classes;

protected:
  // The widget test comes before the cast, which is valid only for widgets. Child widgets are left
  // out, a window shown twice is listed twice, and returning false lets the event go on.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
      classes << watched->objectName();
    return false;
  }
};

// Start-up in this process, with a runtime folder of its own so that the
// single-instance guard meets only what the test puts there.
class StartupTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(runtime.isValid());
    savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  }
  void TearDown() override {
    if (savedRuntime.isNull())
      qunsetenv("XDG_RUNTIME_DIR");
    else
      qputenv("XDG_RUNTIME_DIR", savedRuntime);
  }

  QTemporaryDir runtime;
  // Null when the variable was not set, which differs from set but empty; TearDown then removes
  // the variable instead of setting it.
  QByteArray savedRuntime;
  ScriptedMessages messages;
};

TEST_F(StartupTest, ASecondInstanceEndsWithoutSplashDialogsOrDatabase) {
  // The name the program takes for its own folder: the same program again.
  TSingleInstance running(TSingleInstance::NameFor(QCoreApplication::applicationDirPath()), runtime.path());
  // False means that no other instance was found, so this one becomes the receiver.
  ASSERT_FALSE(running.Start({QStringLiteral("first")}));
  QSignalSpy spy(&running, &TSingleInstance::CommandLineReceived);
  ShownWindows shown;
  bool connectionChosen = false;
  {
    TStartup startup;
    EXPECT_EQ(startup.Run(), 0);
    ASSERT_NE(MainDM, nullptr);
    EXPECT_TRUE(MainDM->Closing);
    EXPECT_FALSE(MainDM->ADOConnection->Connected());
    connectionChosen = !MainDM->UdlPath.isEmpty();
  }
  EXPECT_FALSE(connectionChosen);
  EXPECT_EQ(shown.classes, QStringList());
  EXPECT_TRUE(messages.Shown().isEmpty());
  EXPECT_EQ(MainDM, nullptr);
  // The receiver lives in this process too, so the command line arrives only while the event loop
  // runs; wait runs it for up to 60 seconds.
  ASSERT_TRUE(spy.wait(60000));
  EXPECT_EQ(spy.takeFirst().at(0).toStringList(), QCoreApplication::arguments());
}

TEST_F(StartupTest, CancelInTheConnectionsDialogEndsTheProgram) {
  ShownWindows shown;
  bool splashUpDuringDialog = true;
  // Starts with an entry, as the flag above starts as true, so that the checks fail if the dialog
  // never appears and the handler never runs.
  QStringList listed{QStringLiteral("<dialog not shown>")};
  QSize splashSize;
  // Has to be set up before Run, which does not return until the dialog has been answered.
  auto answer = OnNextModal<TTemplateConnectionsDlg>([&](TTemplateConnectionsDlg &dialog) {
    listed = dialog.Connections();
    splashUpDuringDialog = MainDM->SplashDialog && MainDM->SplashDialog->isVisible();
    if (MainDM->SplashDialog)
      splashSize = MainDM->SplashDialog->pixmap().deviceIndependentSize().toSize();
    dialog.TemplateCancelBtn->click();
  });
  {
    TStartup startup;
    EXPECT_EQ(startup.Run(), 0);
    EXPECT_FALSE(MainDM->Closing);
    EXPECT_FALSE(MainDM->ADOConnection->Connected());
    EXPECT_TRUE(MainDM->AppName.startsWith(QStringLiteral("Tavimor")));
    bool numeric = false;
    // The fixed part of the name has seven letters, so the number starts at index 7: a name ending
    // in 42 gives 42. With nothing after the letters toInt fails and numeric is false.
    const int drawn = MainDM->AppName.mid(7).toInt(&numeric);
    EXPECT_TRUE(numeric && drawn >= 0 && drawn <= 9999999) << MainDM->AppName.toStdString();
  }
  EXPECT_EQ(listed, QStringList()) << "the program folder of the tests holds no connection files";
  EXPECT_FALSE(splashUpDuringDialog) << "with no connection file the splash screen makes room for the dialog";
  EXPECT_EQ(splashSize, QSize(400, 250));
  // value(0) gives an empty string for an empty list, so the check fails cleanly if no window was
  // shown.
  EXPECT_EQ(shown.classes.value(0), QStringLiteral("SplashDialog"));
  EXPECT_TRUE(shown.classes.contains(QStringLiteral("TemplateConnectionsDlg")));
  EXPECT_FALSE(shown.classes.contains(QStringLiteral("MainFrm"))) << shown.classes.join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(messages.Shown().isEmpty());
  EXPECT_EQ(MainDM, nullptr);
}

} // namespace
