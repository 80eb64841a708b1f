#pragma once

#include "Money.h"

#include <QStringList>
#include <QStringView>
#include <optional>

class TDataSet;

// The prices, quantity, markup, totals and tax of one stock line, as the
// stock line dialog keeps them consistent. Quantities and amounts are exact
// four-decimal values; a missing value is empty.
struct TInventoryLine {
  // Job material (quantity "Used", stored negative, and a charge side);
  // otherwise an order or invoice line (quantity "Qty").
  bool JobLine = false;
  std::optional<TMoney> QtyOnHand;
  std::optional<TMoney> QtyOrdered;
  std::optional<TMoney> CostPerItem;
  std::optional<TMoney> CostExTax;
  std::optional<TMoney> CostTax;
  std::optional<TMoney> CostIncTax;
  std::optional<TMoney> MarkupPercent;
  std::optional<TMoney> ChargePerItem;
  std::optional<TMoney> ChargeExTax;
  std::optional<TMoney> ChargeTax;
  std::optional<TMoney> ChargeIncTax;
  // Percentages of the cost and charge tax codes (none: 0).
  TMoney TaxRate;
  TMoney ChargeTaxRate;
};

// Recomputes the line after changedField (a field name, any case) was typed
// or set: the per-item price from a typed total, the charge from the markup
// or the markup from the charge, then the totals and the tax, each derived
// amount to the cent by the program's rounding rule (roundingType as the
// option "RoundingType" holds it). A quantity of nothing, or a cost of
// nothing under a markup, leaves the value that would be divided as it was
// instead of failing.
void RecalculateInventoryLine(TInventoryLine &line, QStringView changedField, QStringView roundingType);

// The fields of a stock line row whose change prices it again, and those the
// pricing writes (StorePositionInventory's names).
QStringList InventoryLinePriceFields();
QStringList InventoryLineAmountFields();

// Prices the current row of a stock line dataset again after changedField,
// the tax codes' rates read from taxCodes (TaxCodeID, Rate): the same
// cascade wherever the line is typed, in its dialog or in a grid.
void RecalculateInventoryRow(TDataSet &row, QStringView changedField, bool jobLine, const TDataSet *taxCodes,
                             QStringView roundingType);

// Takes the stock item at items' current row into the line's row: its cost
// (negative on a credit note), tax code, and the account and service type
// the line has none of; a job's material also its charge and store position.
// Each value set prices the line again where rules follow the row.
void TakeStockItem(TDataSet &row, const TDataSet &items, bool jobLine, bool creditNote);
