#pragma once

// The price line (see TPriceLine) bound to a record's fields by name: one
// rule that prices the row again whenever its quantity, cost, markup,
// charge or tax code changes. A typed charge gives the markup; a typed cost
// or markup gives the charge; the quantity and the tax code keep the
// charge; the totals follow.

#include "PriceLine.h"

#include <QString>
#include <QVariant>
#include <functional>

class TDataSet;
class TFieldRules;

struct TPriceLineDecl {
  // The row's fields; an empty name is a field the row does not have.
  QString Quantity{};
  QString Cost{};
  QString Markup{};
  QString Charge{};
  QString TaxCode{};
  // The tax codes (TaxCodeID, Rate) the tax code is looked up in.
  TDataSet *TaxCodes = nullptr;
  QString CostExTax{};
  QString ExTax{};
  QString Tax{};
  QString IncTax{};
  // The cent rule; unset: the program's setting "RoundingType".
  std::function<TRounding()> Rounding{};
};

// Adds the price line's rule to the rules of row.
void DeclarePriceLine(TFieldRules &rules, TDataSet &row, const TPriceLineDecl &decl);
// Prices row now as if changed had been typed (a "Recalculate" button
// names the cost).
void PriceRow(TDataSet &row, const TPriceLineDecl &decl, const QString &changed);
// The rate of a tax code in a list of tax codes (TaxCodeID, Rate), read by
// position; nothing without a code, a list or a rate.
TMoney TaxRateIn(const TDataSet *taxCodes, const QVariant &taxCode);
