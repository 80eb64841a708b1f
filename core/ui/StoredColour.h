#pragma once

#include <QColor>
#include <QVariant>

// Colours as the database keeps them: an integer with red in the lowest
// byte, then green, then blue (0x00BBGGRR), as the job statuses, risk
// ratings and search results store theirs. Every window that draws such a
// colour, or lets the user pick one, goes through these two.

// The colour of a stored value; an invalid colour for null and for the
// negative values that stand for the desktop's own colours.
QColor StoredColour(const QVariant &value);
// The value stored for a colour; 0 (black) for an invalid one.
int StoredColourValue(const QColor &colour);

// The colour of a colour text as the server writes one for a grid cell: a
// name of the classic colour set ("clRed", "clBtnFace"), or a number,
// decimal or hexadecimal after "$", read as 0x00BBGGRR. An invalid colour
// for anything else (empty, an unknown name, a number out of range), so
// that the caller keeps its own background.
QColor StoredColourText(const QString &text);
