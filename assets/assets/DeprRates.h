#pragma once

// The amounts of an asset's own depreciation rates, year by year.

#include "Money.h"

#include <QStringView>
#include <vector>

struct TDeprRate {
  // The year's percentage (10 is 10 %).
  TMoney Percent{};
  // Of what is left (diminishing value) rather than of the purchase price.
  bool Cumulative = false;
};

// The amount of each rate, in order. The cumulative rows depreciate a base
// that starts at the initial value percent of the purchase price; the
// others take their share of the purchase price itself. Every row, of
// either kind, lowers the base of the rows after it by its amount as
// stored (rounded to cents as roundingType says), so the base may go below
// nothing after prime-cost rows.
std::vector<TMoney> DepreciationRateAmounts(TMoney purchasePrice, TMoney initialPercent,
                                            const std::vector<TDeprRate> &rates, QStringView roundingType);
