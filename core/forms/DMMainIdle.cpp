#include "DMMain.h"

#include "IdleCancellable.h"
#include "IdleTick.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMdiSubWindow>
#include <QPointer>

// The idle-monitor library once loaded with all its entry points.
class TIdleMonitorLibrary {
public:
  using TickFunc = quint32 (*)();
  using SwitchFunc = int (*)();

  explicit TIdleMonitorLibrary(const QString &fileName) : m_library(fileName) {}
  TIdleMonitorLibrary(const TIdleMonitorLibrary &) = delete;
  TIdleMonitorLibrary &operator=(const TIdleMonitorLibrary &) = delete;

  ~TIdleMonitorLibrary() {
    // The watch runs code of the library: it must stop before the unload.
    if (m_installed)
      Uninstall();
    if (m_library.isLoaded())
      m_library.unload();
  }

  // False when the file does not load or lacks any of the seven entry
  // points; the library is then unloaded at once.
  bool Load() {
    if (!m_library.load())
      return false;
    KbdTime = reinterpret_cast<TickFunc>(m_library.resolve("GetKbdTime"));
    MouseTime = reinterpret_cast<TickFunc>(m_library.resolve("GetMouseTime"));
    m_install = reinterpret_cast<SwitchFunc>(m_library.resolve("InstallMonitor"));
    m_uninstall = reinterpret_cast<SwitchFunc>(m_library.resolve("UninstallMonitor"));
    const bool others = m_library.resolve("GetCurrentFocus") && m_library.resolve("GetProcessId") &&
                        m_library.resolve("GetCurCaretPos");
    if (KbdTime && MouseTime && m_install && m_uninstall && others)
      return true;
    m_library.unload();
    return false;
  }

  bool Install() {
    m_installed = true;
    return m_install() != 0;
  }

  bool Uninstall() {
    m_installed = false;
    return m_uninstall() != 0;
  }

  TickFunc KbdTime = nullptr;
  TickFunc MouseTime = nullptr;

private:
  QLibrary m_library;
  SwitchFunc m_install = nullptr;
  SwitchFunc m_uninstall = nullptr;
  bool m_installed = false;
};

namespace {

const QString LibraryName = QStringLiteral("Tavimor");

// The file QLibrary finds for the bare name on this platform.
QString LibraryFileName() {
#if defined(Q_OS_WIN)
  return LibraryName + QStringLiteral(".dll");
#elif defined(Q_OS_DARWIN)
  return QStringLiteral("lib") + LibraryName + QStringLiteral(".dylib");
#else
  return QStringLiteral("lib") + LibraryName + QStringLiteral(".so");
#endif
}

constexpr quint32 MsPerMinute = 60000;

// Milliseconds to whole minutes, halves to the even minute.
int RoundToMinutes(quint32 ms) {
  quint32 minutes = ms / MsPerMinute;
  const quint32 rest = ms % MsPerMinute;
  if (2 * rest > MsPerMinute || (2 * rest == MsPerMinute && minutes % 2 == 1))
    ++minutes;
  return static_cast<int>(minutes);
}

// The record form behind a child window, if it is one.
TIdleCancellable *RecordFormOf(QWidget *window) {
  if (auto *form = dynamic_cast<TIdleCancellable *>(window))
    return form;
  if (auto *sub = qobject_cast<QMdiSubWindow *>(window))
    return dynamic_cast<TIdleCancellable *>(sub->widget());
  return nullptr;
}

} // namespace

QTimer *TMainDM::CreateIdleTimer() {
  auto *timer = new QTimer(this);
  timer->setObjectName(QStringLiteral("IdleTimer"));
  timer->setInterval(10000);
  connect(timer, &QTimer::timeout, this, &TMainDM::IdleTimerTimer);
  return timer;
}

void TMainDM::FreeIdleMonitorLibrary(TIdleMonitorLibrary *library) { delete library; }

bool TMainDM::IdleMonitor() {
  if (m_idleLibrary)
    return true;
  auto library = std::make_unique<TIdleMonitorLibrary>(QDir(ProgramFolder()).filePath(LibraryName));
  if (!library->Load())
    return false;
  m_idleLibrary.reset(library.release());
  return true;
}

quint32 TMainDM::GetLastKeyboardTime() { return IdleMonitor() ? m_idleLibrary->KbdTime() : ~quint32(0); }

quint32 TMainDM::GetLastMouseTime() { return IdleMonitor() ? m_idleLibrary->MouseTime() : ~quint32(0); }

bool TMainDM::InstallIdleMonitor() { return IdleMonitor() && m_idleLibrary->Install(); }

bool TMainDM::UninstallIdleMonitor() {
  if (!m_idleLibrary)
    return false;
  const bool result = m_idleLibrary->Uninstall();
  m_idleLibrary.reset();
  return result;
}

void TMainDM::LoadIdleMonitor() {
  IdleMonitorLoaded = false;
  if (!QFileInfo::exists(QDir(ProgramFolder()).filePath(LibraryFileName())))
    return;
  // Whether the watch itself started does not decide it: the entry points do.
  InstallIdleMonitor();
  IdleMonitorLoaded = m_idleLibrary != nullptr;
}

void TMainDM::IdleTimerTimer() {
  // Stopped while working, so a slow pass never overlaps the next tick;
  // without the library it stays stopped.
  IdleTimer->stop();
  if (!IdleMonitorLoaded)
    return;

  auto idleMinutes = [this] {
    const quint32 now = CurrentTick ? CurrentTick() : IdleMonitorTick();
    // Unsigned 32-bit differences stay right across a wrap of the tick.
    const quint32 sinceKeyboard = now - GetLastKeyboardTime();
    const quint32 sinceMouse = now - GetLastMouseTime();
    return RoundToMinutes(std::min(sinceKeyboard, sinceMouse));
  };

  if (idleMinutes() >= IdleTime && ChildWindows) {
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : ChildWindows())
      windows.append(window);
    for (const QPointer<QWidget> &window : windows) {
      TIdleCancellable *form = window ? RecordFormOf(window) : nullptr;
      if (!form)
        continue;
      try {
        if (form->InInsertOrEditState())
          form->CancelForIdle();
      } catch (...) {
        // One form's failure must not keep the others' edits and locks open.
      }
    }
  }

  if (idleMinutes() >= CloseIdleTime && CloseMainWindow)
    CloseMainWindow();

  IdleTimer->start();
}
