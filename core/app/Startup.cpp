#include "Startup.h"

#include "CrashReport.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "Exceptions.h"
#include "FormConnectionPool.h"
#include "FrmMain.h"
#include "MessageService.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kSplashWidth = 400;
constexpr int kSplashHeight = 250;
constexpr int kSplashAgainMs = 1000;

// Stays up through start-up; a click does not close it.
class TSplashScreen : public QSplashScreen {
public:
  explicit TSplashScreen(const QPixmap &picture) : QSplashScreen(picture, Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("SplashDialog"));
  }

protected:
  void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

qint64 processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

// --- the data module's part ---------------------------------------------------

void TMainDM::ApplicationInstancesRejected(const QStringList &arguments) {
  if (!HasUpdatedSwitch(arguments))
    Closing = true;
}

// --- helpers ------------------------------------------------------------------

QPixmap SplashPicture() {
  const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
  QPixmap picture(QSize(kSplashWidth, kSplashHeight) * ratio);
  picture.setDevicePixelRatio(ratio);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area(0, 0, kSplashWidth, kSplashHeight);
  QLinearGradient background(area.topLeft(), area.bottomRight());
  background.setColorAt(0.0, QColor(0xEE, 0xF3, 0xF6));
  background.setColorAt(1.0, QColor(0xC8, 0xD8, 0xE2));
  p.fillRect(area, background);
  p.setPen(QPen(QColor(0x8A, 0xA4, 0xB5), 1));
  p.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));

  QFont title = QApplication::font();
  title.setPointSizeF(34);
  title.setWeight(QFont::Light);
  title.setLetterSpacing(QFont::PercentageSpacing, 106);
  p.setFont(title);
  p.setPen(QColor(0x2F, 0x4A, 0x5C));
  p.drawText(area.adjusted(0, 0, 0, -20), Qt::AlignCenter, QLatin1String(TTemplateMainDM::ApplicationTitle));

  QFont small = QApplication::font();
  small.setPointSizeF(8.5);
  p.setFont(small);
  p.setPen(QColor(0x5A, 0x72, 0x82));
  p.drawText(area.adjusted(16, 0, -16, -12), Qt::AlignRight | Qt::AlignBottom,
             QStringLiteral("Version ") + QStringLiteral(TAVIMOR_VERSION));
  return picture;
}

bool LaunchProcess(const QString &program, const QStringList &arguments) {
  return QProcess::startDetached(program, arguments);
}

// --- the sequence -------------------------------------------------------------

TStartup::TStartup(QObject *parent) : QObject(parent) {
  m_clock.start();
  m_probe = qEnvironmentVariableIsSet(StartupProbeVariable);
}

TStartup::~TStartup() { ShutDown(); }

int TStartup::Run() {
  QApplication::setApplicationName(QLatin1String(TTemplateMainDM::ApplicationTitle));
  QApplication::setApplicationVersion(QStringLiteral(TAVIMOR_VERSION));
  const QStringList arguments = QCoreApplication::arguments();

  MainDM = new TMainDM;
  // A program in another folder (another connection file) runs beside this
  // one; the same program started again hands over and says so.
  m_guard = std::make_unique<TSingleInstance>(TSingleInstance::NameFor(QCoreApplication::applicationDirPath()));
  if (m_guard->Start(arguments)) {
    MainDM->ApplicationInstancesRejected(arguments);
    if (MainDM->Closing)
      std::fprintf(stderr, "%s\n",
                   qPrintable(tr("Tavimor is already running from %1; its window is brought to the front.")
                                  .arg(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()))));
    // Running beside the old process until it ends, then in its place.
    if (!MainDM->Closing)
      m_guard->TakeOverWhenFree();
  }
  if (!MainDM->Closing) {
    connect(m_guard.get(), &TSingleInstance::CommandLineReceived, this, [this] { BringToFront(); });
    // Idle handling is on when the monitor library lies beside the program.
    MainDM->LoadIdleMonitor();
    ShowSplash();
  }

  SettingDM = new TSettingDM;
  // ReportDM is created here, after SettingDM, once the reporting module exists.

  MainDM->AppName = QLatin1String(TTemplateMainDM::ApplicationTitle) +
                    QString::number(QRandomGenerator::global()->bounded(10000000));

  if (MainDM->Closing)
    return 0;
  try {
    m_marks.append({"start", m_clock.elapsed()});
    if (!MainDM->ChooseConnection())
      return 0;
    m_marks.append({"connect", m_clock.elapsed()});

    bool proceed = true;
    if (MainDM->CheckVersionAndUpdate(proceed)) {
      // The program files were replaced: the new ones take over.
      ShutDown();
      QCoreApplication::quit();
      LaunchProcess(QCoreApplication::applicationFilePath(), {QStringLiteral("-UPDATED")});
      return 0;
    }
    m_marks.append({"version", m_clock.elapsed()});
    if (!proceed)
      return 0;

    if (!MainDM->Login())
      return 0;
    m_marks.append({"login", m_clock.elapsed()});

    ShowSplash();
    QTimer::singleShot(kSplashAgainMs, m_splash, &QWidget::close);
    MainDM->TrackLogin();
  } catch (const EAbort &) {
    return 0;
  } catch (const Exception &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, FrontWindow());
    return 1;
  }

  RunMainWindow();
  return 0;
}

void TStartup::RunMainWindow() {
  m_mainWindow = CreateMainWindow();
  m_mainWindow->installEventFilter(this);
  m_mainWindow->show();
  // Reports of an earlier run that ended by a fatal signal.
  QTimer::singleShot(0, this, [] { OfferPendingCrashReports(); });
  QApplication::exec();
  m_mainWindow.reset();
}

std::unique_ptr<QMainWindow> TStartup::CreateMainWindow() { return std::make_unique<TMainFrm>(); }

void TStartup::ShowSplash() {
  if (!m_splash) {
    m_splash = new TSplashScreen(SplashPicture());
    m_splash->setAttribute(Qt::WA_DeleteOnClose, false);
    if (MainDM)
      MainDM->SplashDialog = m_splash;
  }
  m_splash->show();
  m_splash->raise();
  QCoreApplication::processEvents();
}

QWidget *TStartup::FrontWindow() const {
  if (QWidget *modal = QApplication::activeModalWidget())
    return modal;
  if (m_mainWindow && m_mainWindow->isVisible())
    return m_mainWindow.get();
  if (m_splash && m_splash->isVisible())
    return m_splash;
  return nullptr;
}

void TStartup::BringToFront() {
  QWidget *window = FrontWindow();
  if (!window)
    return;
  if (window->isMinimized())
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->raise();
  window->activateWindow();
}

bool TStartup::eventFilter(QObject *watched, QEvent *event) {
  // Once the main window's first paint is done: the user sees the window
  // then, which is the probe's time, and only then is a connection for the
  // first edit opened, so that it does not compete with the start.
  if (watched == m_mainWindow.get() &&
      (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest)) {
    watched->removeEventFilter(this);
    if (m_probe) // the program ends with the report
      QTimer::singleShot(0, this, [this] { ReportStartupTimes(); });
    else
      QTimer::singleShot(0, this, [] {
        // Only a head start for the first edit, which connects by itself
        // without it.
        try {
          if (MainDM)
            MainDM->FormConnections->Warm(*MainDM->ADOConnection);
        } catch (const Exception &e) {
          qWarning().noquote() << "A connection for the first edit could not be opened:" << e.Message();
        }
      });
  }
  return QObject::eventFilter(watched, event);
}

void TStartup::ReportStartupTimes() {
  m_marks.append({"window", m_clock.elapsed()});
  QString line = QStringLiteral("startup-probe total_ms=%1 cpu_ms=%2").arg(m_clock.elapsed()).arg(processCpuMs());
  qint64 previous = 0;
  for (const auto &[phase, at] : m_marks) {
    line += QStringLiteral(" %1_ms=%2").arg(QLatin1String(phase)).arg(at - previous);
    previous = at;
  }
  std::fprintf(stdout, "%s\n", line.toUtf8().constData());
  std::fflush(stdout);
  if (m_splash)
    m_splash->close();
  QCoreApplication::quit();
}

void TStartup::ShutDown() {
  m_mainWindow.reset();
  // SettingDM's procedures run on MainDM's connection: it goes first.
  delete SettingDM;
  SettingDM = nullptr;
  delete MainDM;
  MainDM = nullptr;
  delete m_splash;
  m_splash = nullptr;
}
