#include "DesktopIdle.h"

#include <QGuiApplication>

// Xlib's macros (KeyPress, None, Bool) clash with Qt's names: this file
// keeps them away from the rest.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

Display *display = nullptr;
XScreenSaverInfo *info = nullptr;

} // namespace

void OpenDesktopIdle() {
  if (display || QGuiApplication::platformName() != QLatin1String("xcb"))
    return;
  display = XOpenDisplay(nullptr);
  int event = 0, error = 0;
  if (display && XScreenSaverQueryExtension(display, &event, &error))
    info = XScreenSaverAllocInfo();
  if (!info)
    CloseDesktopIdle();
}

void CloseDesktopIdle() {
  if (info)
    XFree(info);
  info = nullptr;
  if (display)
    XCloseDisplay(display);
  display = nullptr;
}

std::optional<quint32> DesktopIdleMilliseconds() {
  if (!info || !XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
    return std::nullopt;
  return static_cast<quint32>(info->idle);
}
