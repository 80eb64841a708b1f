#pragma once

#include "Money.h"

#include <QStringView>
#include <optional>

// The amounts of one additional-cost line as its dialog keeps them
// consistent: the supplier's price and markup, the cost per item and its
// totals, the markup to the charge per item and the charge's totals. A
// missing value is empty.
struct TAdditionalCostLine {
  std::optional<TMoney> Qty;
  std::optional<TMoney> SupplierCostPerItem;
  std::optional<TMoney> SupplierMarkupPercent;
  std::optional<TMoney> CostPerItem;
  std::optional<TMoney> NetCost;
  std::optional<TMoney> CostGST;
  std::optional<TMoney> GrossCost;
  std::optional<TMoney> MarkupPercent;
  std::optional<TMoney> ChargePerItem;
  std::optional<TMoney> NetCharge;
  std::optional<TMoney> ChargeGST;
  std::optional<TMoney> ChargeTotal;
  // Percentages of the cost and charge tax codes (none: 0).
  TMoney CostTaxRate;
  TMoney ChargeTaxRate;
  // What the user may not change: the cost totals, or the charge side,
  // which then stays as it is and the markup follows it instead.
  bool CostReadOnly = false;
  bool ChargeReadOnly = false;
  // A credit note's line: negative costs, no charge.
  bool CreditNote = false;
};

// Recomputes the line after changedField (a field name, any case) was typed
// or set: the quantity is never nothing; a typed total gives the per-item
// price; the supplier's price gives the cost and the cost gives the
// supplier's price back; the markup gives the charge (or, when the charge
// is fixed or typed, the charge gives the markup); then the totals and tax,
// each total to the cent by the program's rounding rule (roundingType as
// the option "RoundingType" holds it) and each total with tax the total
// without it plus the tax, exactly. A divisor of nothing (a rate of
// -100 %) leaves the value that would be divided as it was.
void RecalculateAdditionalCostLine(TAdditionalCostLine &line, QStringView changedField, QStringView roundingType);
