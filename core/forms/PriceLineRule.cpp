/*
 * Prices a record's line by copying its fields into a TLineAmounts, having Reprice work out the
 * rest and writing the amounts back. DeclarePriceLine registers this as a rule on the fields the
 * declaration names; PriceRow does the work, for the rule or when called directly. ChangeOf turns
 * the changed field's name into the step given to Reprice, and AmountFields pairs field names with
 * members, so reading and writing go through the same list. TaxRateIn supplies the tax rates.
 */
#include "PriceLineRule.h"

#include "DMMain.h"
#include "DataSet.h"
#include "FieldMoney.h"
#include "FieldRules.h"

#include <QStringList>

#include <utility>
#include <vector>

TMoney TaxRateIn(const TDataSet *taxCodes, const QVariant &taxCode) {
  if (taxCode.isNull() || !taxCodes || !taxCodes->Active())
    return TMoney();
  const TField *key = taxCodes->FindField(u"TaxCodeID");
  const TField *rateField = taxCodes->FindField(u"Rate");
  if (!key || !rateField)
    return TMoney();
  bool ok = false;
  // A code that cannot be converted to the key field's type has no row to find, so its rate is
  // nothing.
  const QVariant wanted = ConvertForField(taxCode, key->DataType(), &ok);
  if (!ok)
    return TMoney();
  // Read by position: the list's cursor stays where its drop-down left it.
  const QVariant rate = taxCodes->ValueAtBookmark(taxCodes->FindBookmark(key->Index(), wanted), rateField->Index());
  if (rate.isNull())
    return TMoney();
  if (rate.userType() == qMetaTypeId<TMoney>())
    return rate.value<TMoney>();
  // A rate of another type goes through its text; one that does not parse counts as nothing, the
  // same as an unknown code.
  return TMoney::Parse(rate.toString()).value_or(TMoney());
}

namespace {

bool Same(const QString &a, const QString &b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

// The step a changed field takes the line by.
TPriceChange ChangeOf(const TPriceLineDecl &decl, const QString &changed) {
  using C = TPriceChange;
  const std::pair<const QString *, C> steps[] = {
      {&decl.Quantity, C::Quantity},     {&decl.Hours, C::Quantity},           {&decl.Minutes, C::Quantity},
      {&decl.Time, C::Quantity},         {&decl.SupplierCost, C::SupplierCost}, {&decl.SupplierMarkup, C::SupplierMarkup},
      {&decl.Cost, C::Cost},             {&decl.Markup, C::Markup},            {&decl.Charge, C::Charge},
      {&decl.CostExTax, C::CostExTax},   {&decl.CostIncTax, C::CostIncTax},    {&decl.ExTax, C::ExTax},
      {&decl.IncTax, C::IncTax},         {&decl.CostTaxCode, C::CostTaxCode}};
  // Same refuses empty names, so a field the row does not have never matches, not even an empty
  // changed. TaxCode is not in the list and comes out as Other.
  for (const auto &[field, step] : steps)
    if (Same(*field, changed))
      return step;
  return C::Other;
}

// The amounts the line keeps, by the field that holds each.
std::vector<std::pair<QString, std::optional<TMoney> TLineAmounts::*>> AmountFields(const TPriceLineDecl &decl) {
  using L = TLineAmounts;
  std::vector<std::pair<QString, std::optional<TMoney> L::*>> fields;
  for (const auto &[field, slot] : {std::pair{decl.SupplierCost, &L::SupplierCost},
                                    std::pair{decl.SupplierMarkup, &L::SupplierMarkup}, std::pair{decl.Cost, &L::Cost},
                                    std::pair{decl.Markup, &L::Markup}, std::pair{decl.Charge, &L::Charge},
                                    std::pair{decl.CostExTax, &L::CostExTax}, std::pair{decl.CostTax, &L::CostTax},
                                    std::pair{decl.CostIncTax, &L::CostIncTax}, std::pair{decl.ExTax, &L::ExTax},
                                    std::pair{decl.Tax, &L::Tax}, std::pair{decl.IncTax, &L::IncTax}})
    if (!field.isEmpty())
      fields.emplace_back(field, slot);
  return fields;
}

bool Yes(const std::function<bool()> &flag) { return flag && flag(); }

} // namespace

void DeclarePriceLine(TFieldRules &rules, TDataSet &row, const TPriceLineDecl &decl) {
  QStringList reads, writes;
  for (const QString &field : {decl.Quantity, decl.Hours, decl.Minutes, decl.SupplierCost, decl.SupplierMarkup,
                               decl.Cost, decl.Markup, decl.Charge, decl.TaxCode, decl.CostTaxCode, decl.CostExTax,
                               decl.CostIncTax, decl.ExTax, decl.Tax, decl.IncTax})
    if (!field.isEmpty())
      reads << field;
  for (const auto &[field, slot] : AmountFields(decl))
    writes << field;
  if (decl.QuantityAtLeastOne && !decl.Quantity.isEmpty())
    writes << decl.Quantity;
  if (!decl.Time.isEmpty())
    writes << decl.Time;
  // The rule keeps a copy of decl but only a reference to row, and the copy still points to the
  // caller's TaxCodes: both data sets must outlive the rule.
  rules.Add({.Reads = reads, .Writes = writes, .Run = [&row, decl](const QString &changed) {
               PriceRow(row, decl, changed);
             }});
}

void PriceRow(TDataSet &row, const TPriceLineDecl &decl, const QString &changed) {
  if (!row.Active() || row.IsEmpty())
    return;
  const auto amount = [&row, &decl](const QString &field) {
    // Without EmptyIsNothing an empty field stays empty, so Reprice can tell it from an amount of
    // 0.
    const std::optional<TMoney> value = MoneyOf(row.FieldByName(field));
    return decl.EmptyIsNothing ? value.value_or(TMoney()) : value;
  };
  TLineAmounts line;
  if (!decl.Hours.isEmpty() || !decl.Minutes.isEmpty()) {
    const auto whole = [&row](const QString &field) {
      return field.isEmpty() ? qint64(0) : qint64(row.FieldByName(field).AsInteger());
    };
    // 1 hour and 30 minutes give a Count of 90 with Per 60, and Time is later written as 90 / 60 =
    // 1.5.
    line.Count = TMoney::FromInt(whole(decl.Hours) * 60 + whole(decl.Minutes));
    line.Per = 60;
  } else if (!decl.Quantity.isEmpty()) {
    line.Count = MoneyOf(row.FieldByName(decl.Quantity));
  } else {
    line.Count = TMoney::FromInt(1);
  }
  line.CountAtLeastOne = decl.QuantityAtLeastOne;
  line.SupplierKept = !decl.SupplierCost.isEmpty();
  const auto fields = AmountFields(decl);
  for (const auto &[field, slot] : fields)
    line.*slot = amount(field);
  if (!decl.TaxCode.isEmpty())
    line.TaxRate = TaxRateIn(decl.TaxCodes, row.FieldByName(decl.TaxCode).Value());
  if (!decl.CostTaxCode.isEmpty())
    line.CostTaxRate = TaxRateIn(decl.TaxCodes, row.FieldByName(decl.CostTaxCode).Value());
  line.CostFixed = Yes(decl.CostFixed);
  line.ChargeFixed = Yes(decl.ChargeFixed);
  line.CreditNote = Yes(decl.CreditNote);
  line.Rounding =
      decl.Rounding ? decl.Rounding() : RoundingFrom(MainDM->GetProgramSetting(QStringLiteral("RoundingType")));
  // Taken before Reprice can change it, so that Priced can be told whether the cost's total moved.
  const std::optional<TMoney> costBefore = line.CostExTax;
  Reprice(line, ChangeOf(decl, changed));
  // A row already in insert or edit keeps its state; only one in browse has to be put into edit
  // before the writes.
  if (row.State() == TDataSetState::dsBrowse)
    row.Edit();
  const auto put = [&row](const QString &field, const std::optional<TMoney> &value) {
    SetMoney(row.FieldByName(field), value);
  };
  if (decl.QuantityAtLeastOne && !decl.Quantity.isEmpty())
    put(decl.Quantity, line.Count);
  if (!decl.Time.isEmpty())
    put(decl.Time, *line.Count / line.Per);
  // A changed amount is written back too, so the field shows it as Reprice left it.
  for (const auto &[field, slot] : fields)
    put(field, line.*slot);
  if (decl.Priced)
    decl.Priced(line.CostExTax != costBefore);
}
