/*
 * Works out the dependent amounts of one additional-cost line from the single field just changed.
 * The steps run in a fixed order: a typed total or supplier price first becomes a per-item price,
 * the markups then carry it between supplier, cost and charge, and the totals and tax are rebuilt
 * last. Nothing is kept between calls; the caller's line is changed in place.
 */
#include "JobAdditionalCostLine.h"

#include "PriceLine.h"

#include <initializer_list>

namespace {

const TMoney Hundred = TMoney::FromInt(100);

bool Is(QStringView field, std::initializer_list<const char *> names) {
  for (const char *name : names)
    if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// An empty amount counts as zero, so a missing markup and a markup of 0 are treated alike.
TMoney Value(const std::optional<TMoney> &value) { return value.value_or(TMoney()); }

// amount / (1 + percent / 100); empty when the divisor is nothing.
std::optional<TMoney> MarkedDown(TMoney amount, TMoney percent) {
  if (Hundred + percent == TMoney())
    return std::nullopt;
  return amount * Hundred / (Hundred + percent);
}

} // namespace

void RecalculateAdditionalCostLine(TAdditionalCostLine &line, QStringView f, QStringView roundingType) {
  const TRounding rounding = RoundingFrom(roundingType);
  // Has to come before the totals below, which divide by the quantity; a negative quantity is
  // kept.
  if (!line.Qty || *line.Qty == TMoney())
    line.Qty = TMoney::FromInt(1);
  const TMoney q = *line.Qty;
  const TMoney supplierMarkup = Value(line.SupplierMarkupPercent);

  // A typed total: its per-item price.
  if (Is(f, {"NetCost"})) {
    line.CostPerItem = Value(line.NetCost) / q;
  } else if (Is(f, {"GrossCost"})) {
    // Takes the tax off before dividing by the quantity: 110 with tax at 10 % for 2 items gives
    // 100, then 50 per item.
    if (const auto exTax = MarkedDown(Value(line.GrossCost), line.CostTaxRate))
      line.CostPerItem = *exTax / q;
  } else if (Is(f, {"NetCharge"})) {
    line.ChargePerItem = Value(line.NetCharge) / q;
  } else if (Is(f, {"ChargeTotal"})) {
    if (const auto exTax = MarkedDown(Value(line.ChargeTotal), line.ChargeTaxRate))
      line.ChargePerItem = *exTax / q;
  }

  // The supplier's price marked up is the cost.
  const bool supplierSide = Is(f, {"SupplierCostPerItem", "SupplierMarkupPercent"});
  if (supplierSide)
    line.CostPerItem = MarkedUp(Value(line.SupplierCostPerItem), supplierMarkup);

  // The markup between cost and charge.
  if (supplierSide || Is(f, {"CostPerItem", "MarkupPercent", "NetCost", "GrossCost"})) {
    const TMoney markup = Value(line.MarkupPercent);
    // Without a markup the two sides are independent: a new cost leaves the charge per item alone.
    if (markup != TMoney()) {
      if (!line.ChargeReadOnly) {
        line.ChargePerItem = MarkedUp(Value(line.CostPerItem), markup);
      } else if (Is(f, {"MarkupPercent"})) {
        if (const auto cost = MarkedDown(Value(line.ChargePerItem), markup))
          line.CostPerItem = *cost;
      } else if (Value(line.CostPerItem) != TMoney()) {
        line.MarkupPercent = MarkupOf(Value(line.CostPerItem), Value(line.ChargePerItem));
      }
    }
    // Works the supplier's price back from the cost: a cost of 110 with a supplier markup of 10 %
    // gives 100. Skipped when the supplier side was typed, so that the typed price stays as
    // entered.
    if (!supplierSide)
      if (const auto supplier = MarkedDown(Value(line.CostPerItem), supplierMarkup))
        line.SupplierCostPerItem = *supplier;
  } else if (Is(f, {"ChargePerItem", "NetCharge", "ChargeTotal"}) && Value(line.MarkupPercent) != TMoney() &&
             Value(line.CostPerItem) != TMoney()) {
    // A line marked up takes the markup a typed charge makes; one without
    // a markup keeps none, as the stock line does.
    line.MarkupPercent = MarkupOf(Value(line.CostPerItem), Value(line.ChargePerItem));
  }

  if (!line.CostReadOnly) {
    // NetCost is not in this list, so a typed net total is not overwritten from its own per-item
    // price.
    if (supplierSide || Is(f, {"CostPerItem", "GrossCost", "Qty", "CostTaxCodeID"}))
      line.NetCost = RoundCents(Value(line.CostPerItem) * q, rounding);
    line.CostGST = TaxOn(Value(line.NetCost), line.CostTaxRate, rounding);
    if (supplierSide || Is(f, {"CostPerItem", "NetCost", "Qty", "CostTaxCodeID"}))
      line.GrossCost = Value(line.NetCost) + *line.CostGST;
  }
  if (!line.ChargeReadOnly) {
    if (!Is(f, {"NetCharge"}))
      line.NetCharge = RoundCents(Value(line.ChargePerItem) * q, rounding);
    line.ChargeGST = TaxOn(Value(line.NetCharge), line.ChargeTaxRate, rounding);
    if (!Is(f, {"ChargeTotal"}))
      line.ChargeTotal = Value(line.NetCharge) + *line.ChargeGST;
  }

  // A credit note is charged to nobody.
  if (line.CreditNote) {
    // Runs last, so it also clears a charge that ChargeReadOnly kept above.
    line.MarkupPercent = TMoney();
    line.ChargePerItem = TMoney();
    line.NetCharge = TMoney();
    line.ChargeGST = TMoney();
    line.ChargeTotal = TMoney();
  }
}
