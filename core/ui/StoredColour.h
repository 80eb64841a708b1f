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
