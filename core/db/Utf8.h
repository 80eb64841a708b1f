#pragma once

// Source text is UTF-8: S("…") is the QString of a literal that may hold
// more than ASCII (captions and messages in the system's own words).

#include <QString>

inline QString S(const char *text) { return QString::fromUtf8(text); }
