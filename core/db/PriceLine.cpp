#include "PriceLine.h"

#include <limits>

namespace {

using PriceWide = __int128;
const TMoney kPercentBase = TMoney::FromInt(100);

PriceWide priceQuotient(PriceWide a, PriceWide b, bool halvesToEven) {
  const bool negative = (a < 0) != (b < 0);
  const PriceWide ua = a < 0 ? -a : a, ub = b < 0 ? -b : b;
  PriceWide q = ua / ub;
  const PriceWide twice = (ua % ub) * 2;
  if (twice > ub || (twice == ub && (!halvesToEven || q % 2 != 0)))
    ++q;
  return negative ? -q : q;
}

TMoney priceAmount(PriceWide units) {
  if (units > std::numeric_limits<int64_t>::max() || units < std::numeric_limits<int64_t>::min())
    throw EMoneyRange(QStringLiteral("The amount is too large."));
  return TMoney::FromUnits(int64_t(units));
}

} // namespace

TRounding RoundingFrom(QStringView roundingType) {
  if (roundingType == u"1")
    return TRounding::Up;
  if (roundingType == u"2")
    return TRounding::Down;
  return TRounding::Nearest;
}

TMoney RoundCents(TMoney amount, TRounding rounding) {
  switch (rounding) {
  case TRounding::Up:
    return RoundCurrencyAmount(amount, u"1");
  case TRounding::Down:
    return RoundCurrencyAmount(amount, u"2");
  case TRounding::Nearest:
    break;
  }
  return RoundCurrencyAmount(amount, u"");
}

TMoney MarkedUp(TMoney cost, TMoney markupPercent) { return cost * (kPercentBase + markupPercent) / kPercentBase; }

TMoney MarkupOf(TMoney cost, TMoney charge) {
  if (cost == TMoney())
    return TMoney();
  const PriceWide scale = PriceWide(100) * TMoney::Scale;
  return RoundCents(priceAmount(priceQuotient((PriceWide(charge.Units()) - cost.Units()) * scale, cost.Units(), false)),
                    TRounding::Nearest);
}

TMoney TaxOn(TMoney exTax, TMoney taxRate, TRounding rounding) {
  return RoundCents(exTax * taxRate / kPercentBase, rounding);
}

TMoney WithPercents(TMoney amount, TMoney percentA, TMoney percentB, bool halvesToEven) {
  const PriceWide hundred = PriceWide(100) * TMoney::Scale;
  const PriceWide product = PriceWide(amount.Units()) * (hundred + percentA.Units()) * (hundred + percentB.Units());
  return priceAmount(priceQuotient(product, hundred * hundred, halvesToEven));
}

TPricedLine Price(const TPriceLine &line) {
  TPricedLine priced;
  if (line.Charge) {
    priced.Charge = *line.Charge;
    priced.MarkupPercent = line.Cost == TMoney() ? line.MarkupPercent : MarkupOf(line.Cost, *line.Charge);
  } else {
    priced.Charge = MarkedUp(line.Cost, line.MarkupPercent);
    priced.MarkupPercent = line.MarkupPercent;
  }
  priced.CostExTax = RoundCents(line.Cost * line.Quantity, line.Rounding);
  priced.ExTax = RoundCents(priced.Charge * line.Quantity, line.Rounding);
  priced.Tax = TaxOn(priced.ExTax, line.TaxRate, line.Rounding);
  priced.IncTax = priced.ExTax + priced.Tax;
  return priced;
}
