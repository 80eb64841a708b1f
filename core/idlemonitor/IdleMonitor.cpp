#include "IdleMonitor.h"

#include "DesktopIdle.h"
#include "IdleTick.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <atomic>
#include <unistd.h>

namespace {

// Until the first input the program counts as used since the watch began,
// not since the machine started.
std::atomic<quint32> lastKeyboard{IdleMonitorTick()};
std::atomic<quint32> lastMouse{IdleMonitorTick()};

// Stamps input on its way to any object of the application; it never
// swallows an event.
class InputStamp : public QObject {
public:
  using QObject::QObject;

  bool eventFilter(QObject *watched, QEvent *event) override {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      lastKeyboard.store(IdleMonitorTick(), std::memory_order_relaxed);
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      lastMouse.store(IdleMonitorTick(), std::memory_order_relaxed);
      break;
    default:
      break;
    }
    return QObject::eventFilter(watched, event);
  }
};

// Owned by the application object, which deletes it when it goes first;
// otherwise UninstallMonitor deletes it before the library is unloaded.
QPointer<InputStamp> stamp;

// The tick of the last input: the desktop's when it is known, else own.
quint32 lastInput(quint32 own) {
  const std::optional<quint32> idle = DesktopIdleMilliseconds();
  return idle ? LaterIdleTick(own, IdleMonitorTick() - *idle) : own;
}

} // namespace

// The desktop does not tell keys from the mouse: any input counts for both.
quint32 GetKbdTime() { return lastInput(lastKeyboard.load(std::memory_order_relaxed)); }

quint32 GetMouseTime() { return lastInput(lastMouse.load(std::memory_order_relaxed)); }

int InstallMonitor() {
  QCoreApplication *app = QCoreApplication::instance();
  if (!app)
    return 0;
  if (stamp)
    return 1;
  const quint32 now = IdleMonitorTick();
  lastKeyboard.store(now, std::memory_order_relaxed);
  lastMouse.store(now, std::memory_order_relaxed);
  stamp = new InputStamp(app);
  app->installEventFilter(stamp);
  OpenDesktopIdle();
  return 1;
}

int UninstallMonitor() {
  CloseDesktopIdle();
  if (!stamp)
    return 0;
  // The destructor takes the filter off the application as well.
  delete stamp.data();
  return 1;
}

quintptr GetCurrentFocus() { return 0; }

qint64 GetProcessId() { return static_cast<qint64>(::getpid()); }

int GetCurCaretPos() { return 0; }
