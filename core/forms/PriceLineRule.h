#pragma once

// The price line bound to a record's fields by name: one rule that prices
// the row again (see Reprice) whenever its quantity, supplier's price, cost,
// markup, charge, a total or a tax code changes. A typed charge or total
// gives the markup or price per unit; a typed cost or markup gives the
// charge; the quantity and the tax codes keep the prices; the totals follow.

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
  // The tax codes (TaxCodeID, Rate) the tax codes are looked up in.
  TDataSet *TaxCodes = nullptr;
  QString CostExTax{};
  QString ExTax{};
  QString Tax{};
  QString IncTax{};
  // The cent rule; unset: the program's setting "RoundingType".
  std::function<TRounding()> Rounding{};
  // The cost's own tax code and its tax and total with tax.
  QString CostTaxCode{};
  QString CostTax{};
  QString CostIncTax{};
  // A quantity of whole hours and minutes instead of Quantity: the prices
  // are per hour, and Time keeps the hours with their fraction.
  QString Hours{};
  QString Minutes{};
  QString Time{};
  // A quantity of nothing or none counts as, and is written as, one.
  bool QuantityAtLeastOne = false;
  // An amount the row does not hold counts as nothing and is written so.
  bool EmptyIsNothing = false;
  // The supplier's price and its markup to the cost.
  QString SupplierCost{};
  QString SupplierMarkup{};
  // Sides the user may not change, and a credit note (charged to nobody);
  // unset: no.
  std::function<bool()> CostFixed{};
  std::function<bool()> ChargeFixed{};
  std::function<bool()> CreditNote{};
  // After each pricing; costMoved: it changed the cost's total without tax
  // (a markup looked up by the amount).
  std::function<void(bool costMoved)> Priced{};
};

// Adds the price line's rule to the rules of row.
void DeclarePriceLine(TFieldRules &rules, TDataSet &row, const TPriceLineDecl &decl);
// Prices row now as if changed had been typed (a "Recalculate" button
// names the cost); its writes set off no other rule.
void PriceRow(TDataSet &row, const TPriceLineDecl &decl, const QString &changed);
// The rate of a tax code in a list of tax codes (TaxCodeID, Rate), read by
// position; nothing without a code, a list or a rate.
TMoney TaxRateIn(const TDataSet *taxCodes, const QVariant &taxCode);
