// A line whose every amount may be typed, worked out again after one
// change: typed totals, the cost's own tax, hours and minutes, a supplier's
// price, fixed sides and credit notes, in exact decimals.

#include "PriceLine.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// One row of the table. The new value already stands in "before", and "changed" says only which
// amount was typed, so Reprice has to work out the rest from the line as it is. An amount left out
// of "after" is not compared, so a row that should pin an amount has to name it.
struct RepriceCase {
  const char *label;
  // "Name=value;..." before the change: amounts (value "-" for none), the
  // rates "CostTaxRate" and "TaxRate", the quantity "Count" over "Per"; the
  // flags "AtLeastOne", "Supplier", "CostFixed", "ChargeFixed",
  // "CreditNote", and "Zeros" (every amount nothing to begin with).
  const char *before;
  // Decides which way the sum runs: Cost=10 with C::Cost works forwards to the totals, while
  // CostIncTax=33 with C::CostIncTax works back to the cost per item.
  TPriceChange changed;
  // "Name=value;..." afterwards ("-": empty).
  const char *after;
};

using C = TPriceChange;

// An additional cost: a quantity of items, a supplier's price.
#define ITEMS "AtLeastOne;Supplier;"
// Labour: hours and minutes, every amount kept.
#define TIME "Zeros;Per=60;"
// Joins string literals while compiling, so every argument has to be a literal, not a variable. It
// names nine amounts at once, which makes a row also prove that the untouched ones are still 0.
// Count and the supplier's two amounts are not among them.
#define ALL9(cost, markup, charge, cex, ctax, cinc, ex, tax, inc)                                               \
  "Cost=" cost ";Markup=" markup ";Charge=" charge ";CostExTax=" cex ";CostTax=" ctax ";CostIncTax=" cinc ";ExTax=" ex \
  ";Tax=" tax ";IncTax=" inc

const RepriceCase kCases[] = {
    {"ThreeAtTenWithTaxAndFiftyPercent", ITEMS "Count=3;CostTaxRate=10;TaxRate=10;Markup=50;Cost=10", C::Cost,
     "CostExTax=30;CostTax=3;CostIncTax=33;Charge=15;ExTax=45;Tax=4.50;IncTax=49.50"},
    {"CreditNoteOf25IsChargedNothing", ITEMS "Count=1;CreditNote;Markup=20;CostTaxRate=10;Cost=-25", C::Cost,
     "CostExTax=-25;CostTax=-2.50;CostIncTax=-27.50;Markup=0;Charge=0;ExTax=0;Tax=0;IncTax=0"},
    {"ChargeOf125OnCost100IsMarkup25", ITEMS "Count=1;Markup=10;Cost=100;Charge=125", C::Charge,
     "Markup=25;ExTax=125"},
    {"EmptyQuantityBecomesOne", ITEMS "Count=-;Cost=10", C::Cost, "Count=1;CostExTax=10;CostIncTax=10"},
    {"QuantityOfNothingBecomesOne", ITEMS "Count=0;Cost=10", C::Cost, "Count=1;CostExTax=10;CostIncTax=10"},
    {"NegativeQuantityGivesNegativeTotals",
     ITEMS "Count=-2;CostTaxRate=10;TaxRate=10;Markup=50;Cost=10;Charge=15", C::Quantity,
     "Count=-2;CostExTax=-20;CostTax=-2;CostIncTax=-22;Charge=15;ExTax=-30;Tax=-3;IncTax=-33"},
    {"NetCostTypedOverANegativeQuantityGivesThePerItemCost", ITEMS "Count=-4;CostTaxRate=10;CostExTax=-50",
     C::CostExTax, "Cost=12.50;CostExTax=-50;CostTax=-5;CostIncTax=-55"},
    {"SupplierPriceMarkedUpIsTheCost", ITEMS "Count=1;SupplierMarkup=20;SupplierCost=100", C::SupplierCost,
     "Cost=120;CostExTax=120;SupplierCost=100"},
    {"CostTypedGivesTheSupplierPriceBack", ITEMS "Count=1;SupplierMarkup=20;SupplierCost=100;Cost=132", C::Cost,
     "SupplierCost=110;CostExTax=132"},
    {"SupplierPriceKeepsItsCents", ITEMS "Count=2;SupplierMarkup=0;SupplierCost=10.55", C::SupplierCost,
     "Cost=10.55;CostExTax=21.10"},
    {"GrossTypedGivesThePerItemCost", ITEMS "Count=3;CostTaxRate=10;CostIncTax=33", C::CostIncTax,
     "Cost=10;CostExTax=30;CostTax=3;CostIncTax=33"},
    {"NetChargeTypedGivesThePerItemCharge", ITEMS "Count=4;TaxRate=10;ExTax=50", C::ExTax,
     "Charge=12.50;ExTax=50;Tax=5;IncTax=55"},
    {"FixedChargeMovesTheMarkup", ITEMS "Count=1;ChargeFixed;Markup=20;Charge=12;Cost=15", C::Cost,
     "Markup=-20;Charge=12;CostExTax=15"},
    {"FixedChargeWithCostOfNothingKeepsTheMarkup", ITEMS "Count=1;ChargeFixed;Markup=20;Charge=12;Cost=0", C::Cost,
     "Markup=20;Charge=12"},
    // A fixed charge and a typed markup give the cost, and the cost's
    // totals and the supplier's price follow it.
    {"FixedChargeAndATypedMarkupGiveTheCostAndItsTotals", ITEMS "Count=2;ChargeFixed;Markup=50;Charge=60;Cost=10",
     C::Markup, "Cost=40;CostExTax=80;CostIncTax=80;SupplierCost=40;Charge=60"},
    {"MarkupOfNothingLeavesTheCharge", ITEMS "Count=1;Markup=0;Cost=10;Charge=7", C::Cost, "Charge=7;ExTax=7"},
    {"TaxOfMinus100KeepsTheCost", ITEMS "Count=1;CostTaxRate=-100;Cost=8;CostIncTax=5", C::CostIncTax,
     "Cost=8;CostExTax=8"},
    {"FixedCostTotalsStay", ITEMS "Count=2;CostFixed;Cost=5;CostExTax=99;CostIncTax=99", C::Quantity,
     "CostExTax=99;CostIncTax=99"},
    {"TwoAndAHalfHoursAtFortyWithTenPercentTax", TIME "Count=150;Cost=40;CostTaxRate=10", C::Cost,
     ALL9("40", "0", "0", "100", "10", "110", "0", "0", "0")},
    {"ZeroHoursWithATypedTotalGiveARateOfNothing",
     TIME "Count=0;Cost=40;Charge=60;CostTaxRate=10;TaxRate=10;CostExTax=50", C::CostExTax,
     ALL9("0", "0", "60", "50", "5", "55", "0", "0", "0")},
    {"WithoutMarkupTheChargeKeepsItsRate", TIME "Count=60;Cost=50;Charge=70", C::Cost,
     ALL9("50", "0", "70", "50", "0", "50", "70", "0", "70")},
    {"AMarkupCarriesTheCostToTheCharge", TIME "Count=60;Cost=40;Markup=50;TaxRate=10", C::Cost,
     ALL9("40", "50", "60", "40", "0", "40", "60", "6", "66")},
    {"AChargeRateGivesTheMarkup", TIME "Count=60;Cost=40;Markup=10;Charge=50", C::Charge,
     ALL9("40", "25", "50", "0", "0", "0", "50", "0", "50")},
    {"ATypedIncTaxTotalGivesTheRateAndStays", TIME "Count=120;CostTaxRate=10;CostIncTax=110", C::CostIncTax,
     ALL9("50", "0", "0", "100", "10", "110", "0", "0", "0")},
    {"TwentyMinutesAreAThirdOfTheRate", TIME "Count=20;Cost=40;Charge=40", C::Quantity,
     ALL9("40", "0", "40", "13.33", "0", "13.33", "13.33", "0", "13.33")},
    {"AChargeTotalTypedGivesTheChargeRate", TIME "Count=240;Cost=10;TaxRate=10;ExTax=100", C::ExTax,
     ALL9("10", "0", "25", "0", "0", "0", "100", "10", "110")},
    {"AFixedChargeTurnsATypedMarkupIntoACostRate", TIME "Count=60;ChargeFixed;Markup=50;Charge=60", C::Markup,
     ALL9("40", "50", "60", "40", "0", "40", "0", "0", "0")},
    {"ATaxOfMinusAHundredLeavesTheRate", TIME "Count=60;Cost=30;CostTaxRate=-100;CostIncTax=5", C::CostIncTax,
     ALL9("30", "0", "0", "30", "-30", "5", "0", "0", "0")},
};

// Finds an amount by the name used in the rows and returns a pointer into the given line, so
// writing through it changes that line and it is valid only as long as the line is. The rates, Per
// and the flags are not amounts and give nullptr.
std::optional<TMoney> *Amount(TLineAmounts &line, const QString &name) {
  using L = TLineAmounts;
  // Pointers to members let one table serve both setting and checking. A new amount has to be
  // added here before a row can name it.
  const std::pair<const char *, std::optional<TMoney> L::*> amounts[] = {
      {"Count", &L::Count},         {"SupplierCost", &L::SupplierCost}, {"SupplierMarkup", &L::SupplierMarkup},
      {"Cost", &L::Cost},           {"Markup", &L::Markup},             {"Charge", &L::Charge},
      {"CostExTax", &L::CostExTax}, {"CostTax", &L::CostTax},           {"CostIncTax", &L::CostIncTax},
      {"ExTax", &L::ExTax},         {"Tax", &L::Tax},                   {"IncTax", &L::IncTax}};
  // The comparison is exact, including case, so a misspelt name falls through to nullptr.
  for (const auto &[field, slot] : amounts)
    if (name == QLatin1String(field))
      return &(line.*slot);
  return nullptr;
}

// Holds nothing itself: the line is built afresh in the test body, so no row sees amounts left by
// another.
class RepriceTest : public ::testing::TestWithParam<RepriceCase> {};

// Builds the line from "before", lets Reprice change it in place, then compares the amounts that
// "after" names.
TEST_P(RepriceTest, TheLineFollowsWhatWasTyped) {
  const RepriceCase &c = GetParam();
  TLineAmounts line;
  const QStringList before = QString::fromUtf8(c.before).split(QLatin1Char(';'));
  // Done ahead of the loop so that a row's own values, such as Cost=40, overwrite the zeros
  // wherever "Zeros" stands in the text. Count is not zeroed; it comes from the row.
  if (before.contains(QStringLiteral("Zeros")))
    for (const char *name : {"SupplierCost", "SupplierMarkup", "Cost", "Markup", "Charge", "CostExTax", "CostTax",
                             "CostIncTax", "ExTax", "Tax", "IncTax"})
      *Amount(line, QString::fromLatin1(name)) = TMoney();
  const std::pair<const char *, bool TLineAmounts::*> flags[] = {{"AtLeastOne", &TLineAmounts::CountAtLeastOne},
                                                                 {"Supplier", &TLineAmounts::SupplierKept},
                                                                 {"CostFixed", &TLineAmounts::CostFixed},
                                                                 {"ChargeFixed", &TLineAmounts::ChargeFixed},
                                                                 {"CreditNote", &TLineAmounts::CreditNote}};
  // Each part has to be a flag, Per, a rate or an amount. Anything else fails the row, so a typing
  // error cannot quietly drop an input.
  for (const QString &pair : before) {
    const QString name = pair.section(QLatin1Char('='), 0, 0);
    // Takes everything after the first "=", so "-25" keeps its sign; only a lone "-" means no
    // value. A flag has no "=" and gets an empty value here.
    const QString value = pair.section(QLatin1Char('='), 1);
    // "Zeros" has been dealt with above and only needs skipping, since Amount does not know it.
    bool flag = name == u"Zeros";
    for (const auto &[flagName, slot] : flags)
      if (name == QLatin1String(flagName))
        flag = line.*slot = true;
    // Without this a flag would go on to Amount, get nullptr and fail the row.
    if (flag)
      continue;
    // Per is a whole number, while rates are decimals and cannot be empty, so a row must give a
    // rate a value that parses.
    if (name == u"Per")
      line.Per = value.toLongLong();
    else if (name == u"CostTaxRate")
      line.CostTaxRate = *TMoney::Parse(value);
    else if (name == u"TaxRate")
      line.TaxRate = *TMoney::Parse(value);
    else if (std::optional<TMoney> *slot = Amount(line, name))
      *slot = value == u"-" ? std::nullopt : TMoney::Parse(value);
    else
      FAIL() << "no amount " << name.toStdString();
  }
  Reprice(line, c.changed);
  for (const QString &pair : QString::fromUtf8(c.after).split(QLatin1Char(';'))) {
    const QString name = pair.section(QLatin1Char('='), 0, 0);
    const QString value = pair.section(QLatin1Char('='), 1);
    std::optional<TMoney> *slot = Amount(line, name);
    // Stops the row at an unknown name, because the next check reads through the pointer.
    ASSERT_NE(slot, nullptr) << name.toStdString();
    // The expected value is parsed and printed too, so both sides have the spelling of ToString
    // and not that of the row. An empty amount becomes "-" and therefore differs from 0.
    EXPECT_EQ(*slot ? (*slot)->ToString() : QStringLiteral("-"),
              value == u"-" ? value : TMoney::Parse(value)->ToString())
        << name.toStdString();
  }
}

// The label becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, RepriceTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
