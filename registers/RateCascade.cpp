#include "RateCascade.h"

#include <cstdint>
#include <limits>

namespace {

using Wide = __int128;
constexpr Wide kHundred = 100 * TMoney::Scale;

// a / b to the nearest whole, halves away from zero.
Wide divideRounded(Wide a, Wide b) {
  const bool negative = (a < 0) != (b < 0);
  const Wide ua = a < 0 ? -a : a, ub = b < 0 ? -b : b;
  const Wide q = (ua + ub / 2) / ub;
  return negative ? -q : q;
}

TMoney fromUnits(Wide units) {
  if (units > std::numeric_limits<int64_t>::max() || units < std::numeric_limits<int64_t>::min())
    throw EMoneyRange(QStringLiteral("The rate is too large."));
  return TMoney::FromUnits(int64_t(units));
}

} // namespace

TMoney RateChargeFromCost(TMoney cost, TMoney markupPercent, TMoney taxPercent, QStringView roundingType) {
  // Units of ten-thousandths: cost x (100 + markup) x (100 + tax) / 100².
  const Wide product =
      Wide(cost.Units()) * (kHundred + markupPercent.Units()) * (kHundred + taxPercent.Units());
  return RoundCurrencyAmount(fromUnits(divideRounded(product, kHundred * kHundred)), roundingType);
}

TMoney RateMarkupFromCharge(TMoney cost, TMoney charge) {
  if (cost.Units() == 0)
    return TMoney();
  const Wide markup = divideRounded((Wide(charge.Units()) - cost.Units()) * kHundred, cost.Units());
  return RoundCurrencyAmount(fromUnits(markup), u"");
}
