#include "PriceLineRule.h"

#include "DMMain.h"
#include "DataSet.h"
#include "FieldMoney.h"
#include "FieldRules.h"

#include <QStringList>

TMoney TaxRateIn(const TDataSet *taxCodes, const QVariant &taxCode) {
  if (taxCode.isNull() || !taxCodes || !taxCodes->Active())
    return TMoney();
  const TField *key = taxCodes->FindField(u"TaxCodeID");
  const TField *rateField = taxCodes->FindField(u"Rate");
  if (!key || !rateField)
    return TMoney();
  bool ok = false;
  const QVariant wanted = ConvertForField(taxCode, key->DataType(), &ok);
  if (!ok)
    return TMoney();
  // Read by position: the list's cursor stays where its drop-down left it.
  const QVariant rate = taxCodes->ValueAtBookmark(taxCodes->FindBookmark(key->Index(), wanted), rateField->Index());
  if (rate.isNull())
    return TMoney();
  if (rate.userType() == qMetaTypeId<TMoney>())
    return rate.value<TMoney>();
  return TMoney::Parse(rate.toString()).value_or(TMoney());
}

void DeclarePriceLine(TFieldRules &rules, TDataSet &row, const TPriceLineDecl &decl) {
  QStringList reads, writes;
  for (const QString &field : {decl.Quantity, decl.Cost, decl.Markup, decl.Charge, decl.TaxCode})
    if (!field.isEmpty())
      reads << field;
  for (const QString &field : {decl.Charge, decl.Markup, decl.CostExTax, decl.ExTax, decl.Tax, decl.IncTax})
    if (!field.isEmpty())
      writes << field;
  rules.Add({.Reads = reads, .Writes = writes, .Run = [&row, decl](const QString &changed) {
               PriceRow(row, decl, changed);
             }});
}

void PriceRow(TDataSet &row, const TPriceLineDecl &decl, const QString &changed) {
  if (!row.Active() || row.IsEmpty())
    return;
  const auto amount = [&row](const QString &field) {
    return field.isEmpty() ? std::optional<TMoney>() : MoneyOf(row.FieldByName(field));
  };
  TPriceLine line;
  if (!decl.Quantity.isEmpty())
    line.Quantity = amount(decl.Quantity).value_or(TMoney());
  line.Cost = amount(decl.Cost).value_or(TMoney());
  line.MarkupPercent = amount(decl.Markup).value_or(TMoney());
  const bool chargeFollows = decl.Charge.isEmpty() || changed.compare(decl.Cost, Qt::CaseInsensitive) == 0 ||
                             changed.compare(decl.Markup, Qt::CaseInsensitive) == 0;
  if (!chargeFollows)
    line.Charge = amount(decl.Charge).value_or(TMoney());
  if (!decl.TaxCode.isEmpty())
    line.TaxRate = TaxRateIn(decl.TaxCodes, row.FieldByName(decl.TaxCode).Value());
  line.Rounding =
      decl.Rounding ? decl.Rounding() : RoundingFrom(MainDM->GetProgramSetting(QStringLiteral("RoundingType")));
  const TPricedLine priced = Price(line);
  if (row.State() == TDataSetState::dsBrowse)
    row.Edit();
  const auto put = [&row](const QString &field, TMoney value) {
    if (field.isEmpty())
      return;
    TField &target = row.FieldByName(field);
    if (MoneyOf(target) != value)
      target.SetValue(QVariant::fromValue(value));
  };
  put(decl.Charge, priced.Charge);
  put(decl.Markup, priced.MarkupPercent);
  put(decl.CostExTax, priced.CostExTax);
  put(decl.ExTax, priced.ExTax);
  put(decl.Tax, priced.Tax);
  put(decl.IncTax, priced.IncTax);
}
