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
