#pragma once

#include "Money.h"

#include <optional>

// A tenant's income over a year: the amount times the periods a year of its
// frequency, to the nearest ten-thousandth with halves to the even
// neighbour; nothing without a frequency.
TMoney AnnualIncome(TMoney amount, std::optional<TMoney> periodsAYear);
