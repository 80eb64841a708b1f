#pragma once

#include <QtGlobal>
#include <optional>

// How long the whole desktop has had no input. On X11 the screen-saver
// extension knows when the user last touched any program; elsewhere (and
// before OpenDesktopIdle) nothing is known and only this program's own
// input counts.
void OpenDesktopIdle();
void CloseDesktopIdle();
std::optional<quint32> DesktopIdleMilliseconds();
