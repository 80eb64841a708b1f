#include "JobLabourCascade.h"

namespace {

const TMoney kHundred = TMoney::FromInt(100);

bool Is(QStringView field, QStringView name) { return field.compare(name, Qt::CaseInsensitive) == 0; }

bool IsAny(QStringView field, std::initializer_list<QStringView> names) {
  for (QStringView name : names)
    if (Is(field, name))
      return true;
  return false;
}

qint64 MinutesOf(const TJobLabourLine &line) { return qint64(line.Hours) * 60 + line.Minutes; }

// rate x the line's time, to four decimals, then to the cent.
TMoney Total(TMoney rate, const TJobLabourLine &line, TRounding rounding) {
  return RoundCents(rate * MinutesOf(line) / 60, rounding);
}

// The rate of a total over the line's time; 0 with no time recorded.
TMoney RateOf(TMoney total, const TJobLabourLine &line) {
  const qint64 minutes = MinutesOf(line);
  return minutes == 0 ? TMoney() : total * 60 / minutes;
}

// A tax-inclusive amount without its tax; nothing when the rate is -100 %.
std::optional<TMoney> WithoutTax(TMoney incTax, TMoney taxRate) {
  if (kHundred + taxRate == TMoney())
    return std::nullopt;
  return incTax * kHundred / (kHundred + taxRate);
}

} // namespace

void RecalculateJobLabourLine(TJobLabourLine &line, QStringView f, TRounding rounding) {
  // 1. The rate of a typed total.
  if (Is(f, u"CostExTax"))
    line.CostRate = RateOf(line.CostExTax, line);
  else if (Is(f, u"CostIncTax")) {
    if (const auto exTax = WithoutTax(line.CostIncTax, line.CostTaxRate))
      line.CostRate = RateOf(*exTax, line);
  } else if (Is(f, u"ChargeExTax"))
    line.ChargeRate = RateOf(line.ChargeExTax, line);
  else if (Is(f, u"ChargeIncTax")) {
    if (const auto exTax = WithoutTax(line.ChargeIncTax, line.ChargeTaxRate))
      line.ChargeRate = RateOf(*exTax, line);
  }

  // 2. The markup between the rates.
  bool costRateDerived = false;
  if (line.MarkupPercent != TMoney()) {
    if (IsAny(f, {u"CostRate", u"MarkupPercent", u"CostExTax", u"CostIncTax"})) {
      if (!line.ChargeReadOnly)
        line.ChargeRate = MarkedUp(line.CostRate, line.MarkupPercent);
      else if (Is(f, u"MarkupPercent")) {
        if (kHundred + line.MarkupPercent != TMoney()) {
          line.CostRate = line.ChargeRate * kHundred / (kHundred + line.MarkupPercent);
          costRateDerived = true;
        }
      } else if (line.CostRate != TMoney())
        line.MarkupPercent = MarkupOf(line.CostRate, line.ChargeRate);
    } else if (IsAny(f, {u"ChargeRate", u"ChargeExTax", u"ChargeIncTax"}) && line.CostRate != TMoney())
      line.MarkupPercent = MarkupOf(line.CostRate, line.ChargeRate);
  }

  // 3. The cost totals; a typed one stays. A cost rate the markup gave
  // carries its totals with it.
  if (!line.CostReadOnly) {
    if (costRateDerived || IsAny(f, {u"CostIncTax", u"CostRate", u"LabourHours", u"CostTaxCodeID"}))
      line.CostExTax = Total(line.CostRate, line, rounding);
    line.CostTax = TaxOn(line.CostExTax, line.CostTaxRate, rounding);
    if (costRateDerived || IsAny(f, {u"CostExTax", u"CostRate", u"LabourHours", u"CostTaxCodeID"}))
      line.CostIncTax = line.CostExTax + line.CostTax;
  }

  // 4. The charge totals; a typed one stays.
  if (!line.ChargeReadOnly) {
    if (!Is(f, u"ChargeExTax"))
      line.ChargeExTax = Total(line.ChargeRate, line, rounding);
    line.ChargeTax = TaxOn(line.ChargeExTax, line.ChargeTaxRate, rounding);
    if (!Is(f, u"ChargeIncTax"))
      line.ChargeIncTax = line.ChargeExTax + line.ChargeTax;
  }
}
