/*
 * Works out the charge, markup, tax and totals of a line. Price goes one way, from cost, quantity
 * and an optional typed charge to the totals. Reprice starts from whichever amount was changed and
 * updates the others in place; its steps run from unit prices to totals and read what earlier
 * steps wrote, so their order matters. Both share MarkedUp, MarkupOf, TaxOn and RoundCents, and
 * amounts out of range throw EMoneyRange.
 */
#include "PriceLine.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace {

using PriceWide = __int128;
const TMoney kPercentBase = TMoney::FromInt(100);

PriceWide priceQuotient(PriceWide a, PriceWide b, bool halvesToEven) {
  // Works on magnitudes and puts the sign back last, so negative halves mirror positive ones; b
  // must not be zero. For 25 / 10 the remainder doubled equals the divisor: q stays 2 with
  // halvesToEven and becomes 3 without.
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
  // Turns the ratio into a percentage in ten-thousandths: cost 80 and charge 100 give 200000 x
  // 1000000 / 800000 = 250000 units, or 25 percent.
  const PriceWide scale = PriceWide(100) * TMoney::Scale;
  return RoundCents(priceAmount(priceQuotient((PriceWide(charge.Units()) - cost.Units()) * scale, cost.Units(), false)),
                    TRounding::Nearest);
}

TMoney TaxOn(TMoney exTax, TMoney taxRate, TRounding rounding) {
  return RoundCents(exTax * taxRate / kPercentBase, rounding);
}

TMoney WithPercents(TMoney amount, TMoney percentA, TMoney percentB, bool halvesToEven) {
  const PriceWide hundred = PriceWide(100) * TMoney::Scale;
  // Multiplying everything before the one division avoids rounding in between: 100 with 10 and 10
  // percent is 1000000 x 1100000 x 1100000 / 10^12 = 1210000 units, or 121.
  const PriceWide product = PriceWide(amount.Units()) * (hundred + percentA.Units()) * (hundred + percentB.Units());
  return priceAmount(priceQuotient(product, hundred * hundred, halvesToEven));
}

TPricedLine Price(const TPriceLine &line) {
  TPricedLine priced;
  if (line.Charge) {
    priced.Charge = *line.Charge;
    // Without a cost no ratio exists, so the markup passed in is kept.
    priced.MarkupPercent = line.Cost == TMoney() ? line.MarkupPercent : MarkupOf(line.Cost, *line.Charge);
  } else {
    priced.Charge = MarkedUp(line.Cost, line.MarkupPercent);
    priced.MarkupPercent = line.MarkupPercent;
  }
  priced.CostExTax = RoundCents(line.Cost * line.Quantity, line.Rounding);
  priced.ExTax = RoundCents(priced.Charge * line.Quantity, line.Rounding);
  // The tax is taken on the total already rounded to cents, so the inclusive sum needs no
  // rounding: 19.99 at 10 percent has a tax of 1.999, rounded to 2.00, and comes to 21.99.
  priced.Tax = TaxOn(priced.ExTax, line.TaxRate, line.Rounding);
  priced.IncTax = priced.ExTax + priced.Tax;
  return priced;
}

namespace {

TMoney amountOf(const std::optional<TMoney> &amount) { return amount.value_or(TMoney()); }

// amount / (1 + percent / 100); empty when the divisor is nothing.
std::optional<TMoney> markedDown(TMoney amount, TMoney percent) {
  if (kPercentBase + percent == TMoney())
    return std::nullopt;
  // Undoes a percentage: 110 at 10 percent is 110 x 100 / 110 = 100.
  return amount * kPercentBase / (kPercentBase + percent);
}

} // namespace

void Reprice(TLineAmounts &line, TPriceChange changed) {
  using C = TPriceChange;
  const auto is = [changed](std::initializer_list<C> changes) {
    return std::find(changes.begin(), changes.end(), changed) != changes.end();
  };
  if (line.CountAtLeastOne && amountOf(line.Count) == TMoney())
    line.Count = TMoney::FromInt(1);
  const TMoney count = amountOf(line.Count);
  const auto total = [&](const std::optional<TMoney> &price) {
    // Multiplies before dividing by Per: 60 an hour for 90 minutes is 60 x 90 / 60 = 90. A Per of
    // zero throws.
    return RoundCents(amountOf(price) * count / line.Per, line.Rounding);
  };
  // The inverse of total; a count of zero gives a price of zero instead of a division error.
  const auto perUnit = [&](TMoney amount) { return count == TMoney() ? TMoney() : amount * line.Per / count; };

  // 1. A typed total: its price per unit.
  if (changed == C::CostExTax)
    line.Cost = perUnit(amountOf(line.CostExTax));
  else if (changed == C::CostIncTax) {
    if (const auto exTax = markedDown(amountOf(line.CostIncTax), line.CostTaxRate))
      line.Cost = perUnit(*exTax);
  } else if (changed == C::ExTax)
    line.Charge = perUnit(amountOf(line.ExTax));
  else if (changed == C::IncTax) {
    if (const auto exTax = markedDown(amountOf(line.IncTax), line.TaxRate))
      line.Charge = perUnit(*exTax);
  }

  // 2. The supplier's price marked up is the cost.
  const bool supplierSide = line.SupplierKept && is({C::SupplierCost, C::SupplierMarkup});
  if (supplierSide)
    line.Cost = MarkedUp(amountOf(line.SupplierCost), amountOf(line.SupplierMarkup));

  // 3. The markup between cost and charge.
  bool costDerived = false;
  const TMoney markup = amountOf(line.Markup);
  if (supplierSide || is({C::Cost, C::Markup, C::CostExTax, C::CostIncTax})) {
    // An empty or zero markup leaves cost and charge independent, so a new cost does not move the
    // charge.
    if (markup != TMoney()) {
      if (!line.ChargeFixed)
        line.Charge = MarkedUp(amountOf(line.Cost), markup);
      else if (changed == C::Markup) {
        // With the charge fixed, a typed markup works back to the cost: charge 125 at 25 percent
        // gives 100. Other cost changes adjust the markup instead.
        if (const auto cost = markedDown(amountOf(line.Charge), markup)) {
          line.Cost = *cost;
          costDerived = true;
        }
      } else if (amountOf(line.Cost) != TMoney())
        line.Markup = MarkupOf(amountOf(line.Cost), amountOf(line.Charge));
    }
    // Runs after the cost is settled, including one just derived from the markup. It is skipped
    // when the supplier's side was typed, since working back could overwrite that entry with a
    // rounded value.
    if (line.SupplierKept && !supplierSide)
      if (const auto supplier = markedDown(amountOf(line.Cost), amountOf(line.SupplierMarkup)))
        line.SupplierCost = *supplier;
  } else if (is({C::Charge, C::ExTax, C::IncTax}) && markup != TMoney() && amountOf(line.Cost) != TMoney())
    line.Markup = MarkupOf(amountOf(line.Cost), amountOf(line.Charge));

  // 4. The cost's totals; a typed one stays, a cost worked out carries its
  // totals with it.
  const bool costMoved = costDerived || supplierSide;
  if (!line.CostFixed) {
    if (costMoved || is({C::Cost, C::CostIncTax, C::Quantity, C::CostTaxCode}))
      line.CostExTax = total(line.Cost);
    // The tax is refreshed for every kind of change, while the totals around it are rewritten only
    // for the changes listed, so an unrelated edit leaves them alone.
    line.CostTax = TaxOn(amountOf(line.CostExTax), line.CostTaxRate, line.Rounding);
    if (costMoved || is({C::Cost, C::CostExTax, C::Quantity, C::CostTaxCode}))
      line.CostIncTax = amountOf(line.CostExTax) + *line.CostTax;
  }

  // 5. The charge's totals; a typed one stays.
  if (!line.ChargeFixed) {
    // A typed inclusive total still gets a fresh ExTax: 110 at 10 percent for one unit gives a
    // charge of 100, ExTax 100 and tax 10, with the 110 left as typed.
    if (changed != C::ExTax)
      line.ExTax = total(line.Charge);
    line.Tax = TaxOn(amountOf(line.ExTax), line.TaxRate, line.Rounding);
    if (changed != C::IncTax)
      line.IncTax = amountOf(line.ExTax) + *line.Tax;
  }

  // Comes last so that it overrides the charge side worked out above; the cost side keeps its
  // values.
  if (line.CreditNote)
    line.Markup = line.Charge = line.ExTax = line.Tax = line.IncTax = TMoney();
}
