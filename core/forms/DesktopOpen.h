#pragma once

class QUrl;

// Opens a web address or a file in the desktop's program for it, through
// xdg-open; false when none could be started. (QDesktopServices answers
// true as soon as xdg-open runs, even when it then finds no program.)
bool OpenOnDesktop(const QUrl &url);
