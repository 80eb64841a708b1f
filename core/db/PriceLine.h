#pragma once

// One priced line (a labour, cost, stock, order or invoice line): a quantity
// at a cost and a charge per item, the markup between them, the charge's tax
// and the totals. Every step is money arithmetic (to four decimals, halves
// away from zero) and every total goes to the cent by the program's rounding
// rule, so that the tax-exclusive total and the tax add up to the inclusive
// total exactly. The server's "PriceLine_Calculate" works the same way.

#include "Money.h"

#include <QStringView>
#include <optional>

// The program's cent rule (the setting "RoundingType").
enum class TRounding : int { Nearest = 0, Up = 1, Down = 2 };

// "1" up, "2" down, anything else to the nearest cent.
TRounding RoundingFrom(QStringView roundingType);
// To the cent: every fraction up, every fraction down, or to the nearest
// with halves away from zero.
TMoney RoundCents(TMoney amount, TRounding rounding);

// cost x (1 + markup / 100), to four decimals.
TMoney MarkedUp(TMoney cost, TMoney markupPercent);
// (charge / cost - 1) x 100 to the hundredth; 0 when there is no cost.
TMoney MarkupOf(TMoney cost, TMoney charge);
// The tax on a tax-exclusive amount at a rate in percent, to the cent.
TMoney TaxOn(TMoney exTax, TMoney taxRate, TRounding rounding);
// amount x (1 + a / 100) x (1 + b / 100) worked out exactly and rounded once,
// to four decimals: halves away from zero, or to the even neighbour.
TMoney WithPercents(TMoney amount, TMoney percentA, TMoney percentB, bool halvesToEven = false);

struct TPriceLine {
  TMoney Quantity = TMoney::FromInt(1);
  TMoney Cost;
  TMoney MarkupPercent;
  // The charge per item as typed; empty: the cost marked up.
  std::optional<TMoney> Charge;
  TMoney TaxRate;
  TRounding Rounding = TRounding::Nearest;
};

struct TPricedLine {
  // Per item, and the markup between them (from a typed charge, when there
  // is a cost to mark up).
  TMoney Charge;
  TMoney MarkupPercent;
  TMoney CostExTax;
  TMoney ExTax;
  TMoney Tax;
  TMoney IncTax;
};

// Throws EMoneyRange when an amount leaves the money range.
TPricedLine Price(const TPriceLine &line);

// Which amount of a line was typed or changed (Reprice).
enum class TPriceChange {
  Quantity,
  SupplierCost,
  SupplierMarkup,
  Cost,
  Markup,
  Charge,
  CostExTax,
  CostIncTax,
  ExTax,
  IncTax,
  CostTaxCode,
  // A tax code of the charge, a tax typed, or a "Recalculate".
  Other
};

// A line whose every amount may be typed: a supplier's price marked up to the
// cost, the cost marked up to the charge, and both sides' totals with their
// tax. An amount not kept is empty.
struct TLineAmounts {
  // The quantity is Count / Per units (hours and minutes: minutes / 60), so
  // that a price times it is worked out exactly before it goes to the cent.
  std::optional<TMoney> Count;
  int64_t Per = 1;
  // A count of nothing or none counts as, and becomes, one.
  bool CountAtLeastOne = false;
  // The supplier's price and its markup to the cost (SupplierKept: the line
  // has them).
  bool SupplierKept = false;
  std::optional<TMoney> SupplierCost;
  std::optional<TMoney> SupplierMarkup;
  // Per unit.
  std::optional<TMoney> Cost;
  std::optional<TMoney> Markup;
  std::optional<TMoney> Charge;
  std::optional<TMoney> CostExTax;
  std::optional<TMoney> CostTax;
  std::optional<TMoney> CostIncTax;
  std::optional<TMoney> ExTax;
  std::optional<TMoney> Tax;
  std::optional<TMoney> IncTax;
  TMoney CostTaxRate;
  TMoney TaxRate;
  // A side the user may not change keeps its totals (a fixed charge gives
  // way to the markup instead).
  bool CostFixed = false;
  bool ChargeFixed = false;
  // A credit note's line is charged to nobody.
  bool CreditNote = false;
  TRounding Rounding = TRounding::Nearest;
};

// Works the line out again after changed: a typed total gives its price per
// unit (nothing without a quantity); the supplier's price gives the cost and
// the cost gives the supplier's price back; with a markup, the cost gives the
// charge (or, the charge fixed, a typed markup gives the cost) and a typed
// charge gives the markup, while a line without one keeps none; then each
// total to the cent and each total with tax the total plus its tax exactly;
// a typed total stays as typed. A divisor of nothing (a rate of -100 %)
// leaves the value that would be divided as it was.
void Reprice(TLineAmounts &line, TPriceChange changed);
