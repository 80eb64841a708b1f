#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPixmap>
#include <QStringList>
#include <memory>

class QMainWindow;
class QSplashScreen;
class TSingleInstance;

// The program's main sequence: data modules, the single-instance guard, the
// splash screen, connection choice, version check and update, login, the
// main window and the message loop, then shut-down.
class TStartup : public QObject {
  Q_OBJECT
public:
  explicit TStartup(QObject *parent = nullptr);
  ~TStartup() override;

  // Runs the whole sequence and returns the process exit code.
  int Run();

  // The window that a later start brings to the front.
  QWidget *FrontWindow() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void ShowSplash();
  void BringToFront();
  // Creates the main form; the program ends when it closes.
  std::unique_ptr<QMainWindow> CreateMainWindow();
  void RunMainWindow();
  void ShutDown();
  void ReportStartupTimes();

  std::unique_ptr<TSingleInstance> m_guard;
  QSplashScreen *m_splash = nullptr;
  std::unique_ptr<QMainWindow> m_mainWindow;
  QElapsedTimer m_clock;
  QList<QPair<const char *, qint64>> m_marks; // start-up phases, for the probe
  bool m_probe = false;
};

// The splash screen's picture: the application title on a quiet background.
QPixmap SplashPicture();

// Starts a program with its arguments, detached; False when it cannot start.
bool LaunchProcess(const QString &program, const QStringList &arguments);

// The start-up probe: with this environment variable set, the program
// prints its start-up times as soon as the main window has first been
// painted, then quits.
inline constexpr const char *StartupProbeVariable = "TAVIMOR_STARTUP_PROBE";
