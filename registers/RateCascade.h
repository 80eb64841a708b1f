#pragma once

// How a rate's charge follows from its cost, markup and tax, and its markup
// from a typed charge. Worked out in money, exactly, and rounded once with
// the program's rounding type ("1" up, "2" down, else to the nearest cent).

#include "Money.h"

#include <QStringView>

// cost x (1 + markup / 100) x (1 + tax / 100); percentages as amounts
// (25.00 is 25 %).
TMoney RateChargeFromCost(TMoney cost, TMoney markupPercent, TMoney taxPercent, QStringView roundingType);
// (charge / cost - 1) x 100 to the hundredth; 0 when the cost is 0.
TMoney RateMarkupFromCharge(TMoney cost, TMoney charge);
