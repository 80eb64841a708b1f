#pragma once

#include "Money.h"
#include "PriceLine.h"

#include <QStringView>

// The rates, markup and totals of one labour line as the labour dialog keeps
// them consistent. Time is whole hours and minutes, so a rate times the time
// is worked out exactly before it goes to the cent; a missing amount counts
// as nothing.
struct TJobLabourLine {
  int Hours = 0;
  int Minutes = 0;
  TMoney CostRate;
  TMoney MarkupPercent;
  TMoney ChargeRate;
  // Percentages of the cost and charge tax codes (none: 0).
  TMoney CostTaxRate;
  TMoney ChargeTaxRate;
  TMoney CostExTax;
  TMoney CostTax;
  TMoney CostIncTax;
  TMoney ChargeExTax;
  TMoney ChargeTax;
  TMoney ChargeIncTax;
  // A side the user may not change keeps its rate and totals.
  bool CostReadOnly = false;
  bool ChargeReadOnly = false;
};

// Recomputes the line after changedField (a field name, any case) changed:
// the rate from a typed total (0 when no time is recorded), the charge rate
// from the markup or the markup from the two rates, then the cost and charge
// totals and their tax, each total to the cent by the rounding rule. A
// typed total stays as typed. A divisor of nothing (a markup or tax of
// -100 %) leaves the value that would be divided as it was.
void RecalculateJobLabourLine(TJobLabourLine &line, QStringView changedField, TRounding rounding);

