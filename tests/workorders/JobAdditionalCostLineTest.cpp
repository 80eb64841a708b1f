// The additional-cost line's price cascade: whichever of the supplier's
// price, cost, markup, charge, totals, quantity or tax code is typed, the
// others follow in exact decimals; a credit note is charged nothing.

#include "JobAdditionalCostLine.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A row describes one typed change as text: the fields of `before` are written into an empty line,
// RecalculateAdditionalCostLine is told the name in `changed`, and the fields in `after` are
// compared one by one. Slot turns the field names into members of the line. A field that `after`
// does not name goes unchecked, so a row that cares about a total has to list it.
struct CostLineCase {
  const char *label;
  // "Field=value;..." before the change (value "-" for none); the tax
  // rates as "CostTaxRate" and "ChargeTaxRate", flags "CostReadOnly",
  // "ChargeReadOnly", "CreditNote" (=1).
  const char *before;
  // The field's name alone is handed over, so the value just typed must already stand in `before`.
  const char *changed;
  // "Field=value;..." afterwards ("-": empty).
  const char *after;
};

// The expected amounts can be worked by hand. In the first row 3 x 10 is 30 net, 10 % tax makes 3
// and 33 gross; 10 plus 50 % is 15 each, so 45 net, 4.50 tax and 49.50 in total. Backwards, a cost
// of 132 with 20 % supplier markup gives 132 / 1.20 = 110, and a fixed charge of 12 on a cost of
// 15 is a markup of (12 - 15) / 15 = -20 %.
const CostLineCase kCases[] = {
    {"ThreeAtTenWithTaxAndFiftyPercent",
     "Qty=3;CostTaxRate=10;ChargeTaxRate=10;MarkupPercent=50;CostPerItem=10", "CostPerItem",
     "NetCost=30;CostGST=3;GrossCost=33;ChargePerItem=15;NetCharge=45;ChargeGST=4.50;ChargeTotal=49.50"},
    {"CreditNoteOf25IsChargedNothing", "Qty=1;CreditNote=1;MarkupPercent=20;CostTaxRate=10;CostPerItem=-25",
     "CostPerItem", "NetCost=-25;CostGST=-2.50;GrossCost=-27.50;MarkupPercent=0;ChargePerItem=0;NetCharge=0;"
                    "ChargeGST=0;ChargeTotal=0"},
    {"ChargeOf125OnCost100IsMarkup25", "Qty=1;MarkupPercent=10;CostPerItem=100;ChargePerItem=125", "ChargePerItem",
     "MarkupPercent=25;NetCharge=125"},
    {"EmptyQuantityBecomesOne", "Qty=-;CostPerItem=10", "CostPerItem", "Qty=1;NetCost=10;GrossCost=10"},
    {"QuantityOfNothingBecomesOne", "Qty=0;CostPerItem=10", "CostPerItem", "Qty=1;NetCost=10;GrossCost=10"},
    // Items given back: the totals turn negative with the quantity.
    {"NegativeQuantityGivesNegativeTotals",
     "Qty=-2;CostTaxRate=10;ChargeTaxRate=10;MarkupPercent=50;CostPerItem=10;ChargePerItem=15", "Qty",
     "Qty=-2;NetCost=-20;CostGST=-2;GrossCost=-22;ChargePerItem=15;NetCharge=-30;ChargeGST=-3;ChargeTotal=-33"},
    {"NetCostTypedOverANegativeQuantityGivesThePerItemCost", "Qty=-4;CostTaxRate=10;NetCost=-50", "NetCost",
     "CostPerItem=12.50;NetCost=-50;CostGST=-5;GrossCost=-55"},
    {"SupplierPriceMarkedUpIsTheCost", "Qty=1;SupplierMarkupPercent=20;SupplierCostPerItem=100",
     "SupplierCostPerItem", "CostPerItem=120;NetCost=120;SupplierCostPerItem=100"},
    {"CostTypedGivesTheSupplierPriceBack", "Qty=1;SupplierMarkupPercent=20;SupplierCostPerItem=100;CostPerItem=132",
     "CostPerItem", "SupplierCostPerItem=110;NetCost=132"},
    {"SupplierPriceKeepsItsCents", "Qty=2;SupplierMarkupPercent=0;SupplierCostPerItem=10.55",
     "SupplierCostPerItem", "CostPerItem=10.55;NetCost=21.10"},
    {"GrossTypedGivesThePerItemCost", "Qty=3;CostTaxRate=10;GrossCost=33", "GrossCost",
     "CostPerItem=10;NetCost=30;CostGST=3;GrossCost=33"},
    {"NetChargeTypedGivesThePerItemCharge", "Qty=4;ChargeTaxRate=10;NetCharge=50", "NetCharge",
     "ChargePerItem=12.50;NetCharge=50;ChargeGST=5;ChargeTotal=55"},
    // A cost-only user: the charge stays fixed and the markup follows it.
    {"FixedChargeMovesTheMarkup", "Qty=1;ChargeReadOnly=1;MarkupPercent=20;ChargePerItem=12;CostPerItem=15",
     "CostPerItem", "MarkupPercent=-20;ChargePerItem=12;NetCost=15"},
    {"FixedChargeWithCostOfNothingKeepsTheMarkup", "Qty=1;ChargeReadOnly=1;MarkupPercent=20;ChargePerItem=12;"
                                                   "CostPerItem=0",
     "CostPerItem", "MarkupPercent=20;ChargePerItem=12"},
    // The markup is the client's tier: without one the charge waits.
    {"MarkupOfNothingLeavesTheCharge", "Qty=1;MarkupPercent=0;CostPerItem=10;ChargePerItem=7", "CostPerItem",
     "ChargePerItem=7;NetCharge=7"},
    // Nothing to divide by: the per-item cost stays as it was.
    {"TaxOfMinus100KeepsTheCost", "Qty=1;CostTaxRate=-100;CostPerItem=8;GrossCost=5", "GrossCost",
     "CostPerItem=8;NetCost=8"},
    {"ReadOnlyCostTotalsStay", "Qty=2;CostReadOnly=1;CostPerItem=5;NetCost=99;GrossCost=99", "Qty",
     "NetCost=99;GrossCost=99"},
};

// Two kinds of "nothing" must be kept apart here: a null pointer means the line has no amount of
// that name, while a pointer to an empty optional means the amount exists but is not filled in.
// The pointer leads into the line passed in and is good for as long as that line lives. The tax
// rates and flags are not in this table; the test sets them itself.
std::optional<TMoney> *Slot(TAdditionalCostLine &line, const QString &name) {
  const std::pair<const char *, std::optional<TMoney> TAdditionalCostLine::*> slots[] = {
      {"Qty", &TAdditionalCostLine::Qty},
      {"SupplierCostPerItem", &TAdditionalCostLine::SupplierCostPerItem},
      {"SupplierMarkupPercent", &TAdditionalCostLine::SupplierMarkupPercent},
      {"CostPerItem", &TAdditionalCostLine::CostPerItem},
      {"NetCost", &TAdditionalCostLine::NetCost},
      {"CostGST", &TAdditionalCostLine::CostGST},
      {"GrossCost", &TAdditionalCostLine::GrossCost},
      {"MarkupPercent", &TAdditionalCostLine::MarkupPercent},
      {"ChargePerItem", &TAdditionalCostLine::ChargePerItem},
      {"NetCharge", &TAdditionalCostLine::NetCharge},
      {"ChargeGST", &TAdditionalCostLine::ChargeGST},
      {"ChargeTotal", &TAdditionalCostLine::ChargeTotal}};
  // The comparison is exact, case included, so the names in the rows must be spelt as in the table
  // above.
  for (const auto &[field, slot] : slots)
    if (name == QLatin1String(field))
      return &(line.*slot);
  return nullptr;
}

class AdditionalCostLineTest : public ::testing::TestWithParam<CostLineCase> {};

TEST_P(AdditionalCostLineTest, TheLineFollowsWhatWasTyped) {
  const CostLineCase &c = GetParam();
  TAdditionalCostLine line;
  for (const QString &pair : QString::fromUtf8(c.before).split(QLatin1Char(';'))) {
    const QString name = pair.section(QLatin1Char('='), 0, 0);
    const QString value = pair.section(QLatin1Char('='), 1);
    // Rates and flags are tried before Slot, which does not know them. For a flag its presence
    // counts and the value is not read, so a row leaves a flag out to have it off.
    if (name == u"CostTaxRate")
      line.CostTaxRate = *TMoney::Parse(value);
    else if (name == u"ChargeTaxRate")
      line.ChargeTaxRate = *TMoney::Parse(value);
    else if (name == u"CostReadOnly")
      line.CostReadOnly = true;
    else if (name == u"ChargeReadOnly")
      line.ChargeReadOnly = true;
    else if (name == u"CreditNote")
      line.CreditNote = true;
    else if (std::optional<TMoney> *slot = Slot(line, name))
      *slot = value == u"-" ? std::nullopt : TMoney::Parse(value);
    else
      FAIL() << "no field " << name.toStdString();
  }
  // The rows keep the members' spelling for Slot, while the recalculation is given the field's
  // name in lower case.
  RecalculateAdditionalCostLine(line, QString::fromUtf8(c.changed).toLower(), u"0");
  for (const QString &pair : QString::fromUtf8(c.after).split(QLatin1Char(';'))) {
    const QString name = pair.section(QLatin1Char('='), 0, 0);
    const QString value = pair.section(QLatin1Char('='), 1);
    std::optional<TMoney> *slot = Slot(line, name);
    // Stops before the pointer is used below. A misspelt name ends here, and so does a tax rate or
    // flag listed in `after`.
    ASSERT_NE(slot, nullptr) << name.toStdString();
    // The expected text is parsed and written out again by the same ToString as the result, so
    // "45" and "45.00" in a row mean the same amount. An empty amount becomes "-" and therefore
    // matches "-" but not 0.
    EXPECT_EQ(*slot ? (*slot)->ToString() : QStringLiteral("-"),
              value == u"-" ? value : TMoney::Parse(value)->ToString())
        << name.toStdString();
  }
}

// The label becomes part of the test's name, so GoogleTest needs it to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, AdditionalCostLineTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
