#include "RateCascade.h"

#include "PriceLine.h"

TMoney RateChargeFromCost(TMoney cost, TMoney markupPercent, TMoney taxPercent, QStringView roundingType) {
  // Marked up and taxed in one exact step, rounded once.
  return RoundCents(WithPercents(cost, markupPercent, taxPercent), RoundingFrom(roundingType));
}

TMoney RateMarkupFromCharge(TMoney cost, TMoney charge) { return MarkupOf(cost, charge); }
