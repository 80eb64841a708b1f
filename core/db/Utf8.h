#ifndef TAVIMOR_UTF8_H
#define TAVIMOR_UTF8_H

// Source text is UTF-8: S("…") is the QString of a literal that may hold
// more than ASCII (captions and messages in the system's own words).

#include <QString>

#pragma push_macro("S")
#undef S
inline QString S(const char *text) { return QString::fromUtf8(text); }
#pragma pop_macro("S")

#endif

// A unity batch renames S in each file of a target whose files still keep
// an S of their own (cmake/BuildSpeed.cmake); a file that includes this has
// none, so its S is this one.
#undef S
