/*
 * Keeps the quantity, prices, markup, totals and tax of a stock line consistent after one field
 * changes. RecalculateInventoryRow copies a dataset row into a TInventoryLine, looks up both tax
 * rates, lets RecalculateInventoryLine do the arithmetic and writes the amounts back;
 * TakeStockItem fills a row from a stock item and does no pricing itself. The arithmetic runs in
 * one direction: quantity, price per item, charge or markup, then totals and tax.
 */
#include "InventoryLineCascade.h"

#include "ADODataSet.h"
#include "FieldMoney.h"
#include "PriceLine.h"
#include "PriceLineRule.h"

#include <initializer_list>

namespace {

const TMoney Hundred = TMoney::FromInt(100);

bool Is(QStringView field, std::initializer_list<const char *> names) {
  for (const char *name : names)
    if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

TMoney Abs(TMoney value) { return value < TMoney() ? -value : value; }

// Rounded to a whole number, halves to the even one.
int64_t WholeHalfEven(TMoney value) {
  // The division cuts towards zero and the rest keeps the sign, so each sign has its own branch:
  // 2.5 gives 2, 3.5 gives 4 and -3.5 gives -4.
  const int64_t units = value.Units();
  int64_t whole = units / TMoney::Scale;
  const int64_t rest = units % TMoney::Scale;
  const int64_t half = TMoney::Scale / 2;
  if (rest > half || (rest == half && whole % 2 != 0))
    ++whole;
  else if (rest < -half || (rest == -half && whole % 2 != 0))
    --whole;
  return whole;
}

TMoney Value(const std::optional<TMoney> &value) { return value.value_or(TMoney()); }

} // namespace

void RecalculateInventoryLine(TInventoryLine &line, QStringView changed, QStringView roundingType) {
  const TRounding rounding = RoundingFrom(roundingType);
  const auto rc = [rounding](TMoney amount) { return RoundCents(amount, rounding); };
  // The quantity the line is priced for.
  TMoney q;
  if (line.JobLine) {
    // Only a missing quantity becomes -1; a zero stays and makes q zero. A stored -3 is priced as
    // 3.
    if (!line.QtyOnHand)
      line.QtyOnHand = TMoney::FromInt(-1);
    q = Abs(*line.QtyOnHand);
  } else {
    // A quantity that rounds to zero becomes 1: 0.5 does, 0.6 stays.
    if (!line.QtyOrdered || WholeHalfEven(*line.QtyOrdered) == 0)
      line.QtyOrdered = TMoney::FromInt(1);
    q = *line.QtyOrdered;
  }
  const bool hasQty = q != TMoney();
  const TMoney taxFactor = Hundred + line.TaxRate;
  const TMoney chargeFactor = Hundred + line.ChargeTaxRate;

  // A typed total gives the per-item price (not rounded).
  if (hasQty && Is(changed, {"CostExTax"}) && line.CostExTax)
    line.CostPerItem = *line.CostExTax / q;
  // With 110 typed, a rate of 10 and a quantity of 2 this gives 110 * 100 / 110 / 2 = 50. A rate
  // of -100 would make the divisor zero.
  if (hasQty && Is(changed, {"CostIncTax"}) && line.CostIncTax && taxFactor != TMoney())
    line.CostPerItem = *line.CostIncTax * Hundred / taxFactor / q;

  if (line.JobLine) {
    if (hasQty && Is(changed, {"ChargeExTax"}) && line.ChargeExTax)
      line.ChargePerItem = *line.ChargeExTax / q;
    if (hasQty && Is(changed, {"ChargeIncTax"}) && line.ChargeIncTax && chargeFactor != TMoney())
      line.ChargePerItem = *line.ChargeIncTax * Hundred / chargeFactor / q;
    // The cost per item is settled by now, so a typed cost total carries through to the charge.
    // The two branches below answer to different fields, so one call never derives charge and
    // markup from each other.
    const TMoney markup = Value(line.MarkupPercent);
    if (Is(changed, {"CostPerItem", "MarkupPercent", "CostExTax", "CostIncTax"}) && markup > TMoney())
      line.ChargePerItem = MarkedUp(Value(line.CostPerItem), markup);
    // The markup follows a typed charge only when there is a markup, and a
    // cost to mark up.
    if (Is(changed, {"ChargePerItem", "ChargeExTax", "ChargeIncTax"}) && markup != TMoney() &&
        Value(line.CostPerItem) != TMoney())
      line.MarkupPercent = MarkupOf(*line.CostPerItem, Value(line.ChargePerItem));
  }

  // The inclusive totals come from the price per item, not from the
  // exclusive total plus the tax, so the three need not add up to the cent.
  const TMoney cost = Value(line.CostPerItem);
  // CostExTax is missing from this list and CostIncTax from the next one, so a typed total stands
  // as typed instead of being replaced by one worked back from the price.
  if (Is(changed, {"CostPerItem", "CostIncTax", "TaxCodeID", "QtyOnHand", "QtyOrdered"}))
    line.CostExTax = rc(cost * q);
  line.CostTax = TaxOn(Value(line.CostExTax), line.TaxRate, rounding);
  // A price of 1.0049 at 10 percent, quantity 1, gives 1.00 exclusive and 0.10 tax, but 1.11 here.
  if (Is(changed, {"CostPerItem", "CostExTax", "TaxCodeID", "QtyOnHand", "QtyOrdered"}))
    line.CostIncTax = rc(cost * q * taxFactor / Hundred);

  if (line.JobLine) {
    const TMoney charge = Value(line.ChargePerItem);
    if (!Is(changed, {"ChargeExTax"}))
      line.ChargeExTax = rc(charge * q);
    line.ChargeTax = TaxOn(Value(line.ChargeExTax), line.ChargeTaxRate, rounding);
    if (!Is(changed, {"ChargeIncTax"}))
      line.ChargeIncTax = rc(charge * q * chargeFactor / Hundred);
  }
}

namespace {

using TLineSlot = std::optional<TMoney> TInventoryLine::*;
// Loading, storing and InventoryLineAmountFields share this table, so a name must match both the
// row's field and the member beside it.
const std::pair<const char16_t *, TLineSlot> kAmountSlots[] = {
    {u"QtyOnHand", &TInventoryLine::QtyOnHand},         {u"QtyOrdered", &TInventoryLine::QtyOrdered},
    {u"CostPerItem", &TInventoryLine::CostPerItem},     {u"CostExTax", &TInventoryLine::CostExTax},
    {u"CostTax", &TInventoryLine::CostTax},             {u"CostIncTax", &TInventoryLine::CostIncTax},
    {u"MarkupPercent", &TInventoryLine::MarkupPercent}, {u"ChargePerItem", &TInventoryLine::ChargePerItem},
    {u"ChargeExTax", &TInventoryLine::ChargeExTax},     {u"ChargeTax", &TInventoryLine::ChargeTax},
    {u"ChargeIncTax", &TInventoryLine::ChargeIncTax}};

} // namespace

QStringList InventoryLinePriceFields() {
  return {QStringLiteral("CostPerItem"),   QStringLiteral("CostExTax"),    QStringLiteral("CostIncTax"),
          QStringLiteral("TaxCodeID"),     QStringLiteral("QtyOrdered"),   QStringLiteral("QtyOnHand"),
          QStringLiteral("ChargePerItem"), QStringLiteral("ChargeExTax"),  QStringLiteral("ChargeIncTax"),
          QStringLiteral("ChargeTaxCodeID"), QStringLiteral("MarkupPercent")};
}

QStringList InventoryLineAmountFields() {
  QStringList fields;
  for (const auto &[name, slot] : kAmountSlots)
    fields << QString::fromUtf16(name);
  return fields;
}

void RecalculateInventoryRow(TDataSet &row, QStringView changedField, bool jobLine, const TDataSet *taxCodes,
                             QStringView roundingType) {
  // The row is left in edit afterwards; nothing here posts it.
  if (row.State() == TDataSetState::dsBrowse)
    row.Edit();
  TInventoryLine line;
  line.JobLine = jobLine;
  for (const auto &[name, slot] : kAmountSlots)
    line.*slot = MoneyOf(row.FieldByName(name));
  line.TaxRate = TaxRateIn(taxCodes, row.FieldByName(u"TaxCodeID").Value());
  line.ChargeTaxRate = TaxRateIn(taxCodes, row.FieldByName(u"ChargeTaxCodeID").Value());
  RecalculateInventoryLine(line, changedField, roundingType);
  for (const auto &[name, slot] : kAmountSlots)
    SetMoney(row.FieldByName(name), line.*slot);
}

void TakeStockItem(TDataSet &row, const TDataSet &items, bool jobLine, bool creditNote) {
  const auto copy = [&](const char16_t *from, const char16_t *to, bool keepSet) {
    // An empty field of the item never blanks the row's value; keepSet also spares a value the row
    // already has.
    const TField &value = items.FieldByName(from);
    if (!value.IsNull() && !(keepSet && !row.FieldByName(to).IsNull()))
      row.FieldByName(to).SetValue(value.Value());
  };
  // In this order: each value set recalculates the line.
  std::optional<TMoney> cost = MoneyOf(items.FieldByName(u"CostPerItem"));
  // On a credit note 12.50 becomes -12.50; a cost already negative is left.
  if (cost && creditNote && *cost > TMoney())
    cost = -*cost;
  SetMoney(row.FieldByName(u"CostPerItem"), cost);
  copy(u"TaxCodeID", u"TaxCodeID", false);
  copy(u"AccountID", u"AccountID", true);
  copy(u"ServiceTypeID", u"ServiceTypeID", true);
  if (jobLine) {
    // Set after the cost, whose change may have put a marked-up charge in this field, so that the
    // item's own charge has the last word.
    SetMoney(row.FieldByName(u"ChargePerItem"), MoneyOf(items.FieldByName(u"ChargePerItem")));
    copy(u"TaxCodeID", u"ChargeTaxCodeID", false);
    copy(u"StorePositionID", u"StorePositionID", true);
  }
}
