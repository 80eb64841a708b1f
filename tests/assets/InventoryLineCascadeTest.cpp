// The stock line's price cascade: whichever price, quantity, markup, total
// or tax code is typed, the others follow, in exact decimals, without
// failing on a quantity or a cost of nothing.

#include "InventoryLineCascade.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <map>

namespace {

// One change typed into a stock line. The pairs of before are set on a fresh line, changed names
// the field the cascade is told was edited, and after holds the fields to compare. A field left
// out of after is not checked, so a case speaks just for what it lists.
struct CascadeCase {
  const char *label;
  bool job;
  // "Field=value;..." before the change (value "-" for none), the tax
  // rates as "TaxRate" and "ChargeTaxRate".
  const char *before;
  const char *changed;
  // "Field=value;..." afterwards.
  const char *after;
};

// Worked numbers: a charge of 12 on a cost of 8 gives (12 - 8) / 8 = 50 percent markup. An ex-tax
// total of 10 over 3 gives 3.3333 an item, and the typed 10 stays instead of turning into 3 x
// 3.3333 = 9.9999. With 2.5 x 3.3333 = 8.33325 at 10 percent the totals are 8.33, 0.83 and 9.17;
// the last is not the sum of the two rounded ones, 9.16.
const CascadeCase kCases[] = {
    {"IncTax110At10PercentGives100", false, "QtyOrdered=1;TaxRate=10;CostIncTax=110", "CostIncTax",
     "CostPerItem=100;CostExTax=100;CostTax=10;CostIncTax=110"},
    {"Markup25PercentOn8Gives10", true, "MarkupPercent=25;CostPerItem=8", "CostPerItem",
     "ChargePerItem=10;ChargeExTax=10;CostExTax=8;QtyOnHand=-1"},
    {"Charge12On8SetsMarkup50", true, "MarkupPercent=25;CostPerItem=8;ChargePerItem=12", "ChargePerItem",
     "MarkupPercent=50;ChargeExTax=12"},
    {"ChargeWithoutMarkupLeavesItAtNothing", true, "MarkupPercent=0;CostPerItem=8;ChargePerItem=12", "ChargePerItem",
     "MarkupPercent=0;ChargeExTax=12"},
    {"EmptyQuantityBecomesOne", false, "QtyOrdered=-;CostPerItem=5", "CostPerItem", "QtyOrdered=1;CostExTax=5"},
    {"FourTenthsCountAsNothing", false, "QtyOrdered=0.4;CostPerItem=5", "CostPerItem", "QtyOrdered=1;CostExTax=5"},
    {"AHalfRoundsToEvenNothing", false, "QtyOrdered=0.5;CostPerItem=5", "CostPerItem", "QtyOrdered=1;CostExTax=5"},
    {"SixTenthsStay", false, "QtyOrdered=0.6;CostPerItem=5", "CostPerItem", "QtyOrdered=0.6;CostExTax=3"},
    {"FractionalQuantityKept", false, "QtyOrdered=2.5;CostPerItem=3.3333;TaxRate=10", "QtyOrdered",
     "QtyOrdered=2.5;CostExTax=8.33;CostTax=0.83;CostIncTax=9.17"},
    {"JobLineWithoutUsedCountsOne", true, "QtyOnHand=-;CostPerItem=4.40", "CostPerItem",
     "QtyOnHand=-1;CostExTax=4.40"},
    {"UsedIsCountedWithoutItsSign", true, "QtyOnHand=-3;CostPerItem=2;TaxRate=10", "QtyOnHand",
     "CostExTax=6;CostTax=0.60;CostIncTax=6.60"},
    {"CreditNoteStaysNegative", false, "QtyOrdered=2;CostPerItem=-50;TaxRate=10", "CostPerItem",
     "CostExTax=-100;CostTax=-10;CostIncTax=-110"},
    {"ExTaxTotalGivesThePerItemPrice", false, "QtyOrdered=3;CostExTax=10;TaxRate=10", "CostExTax",
     "CostPerItem=3.3333;CostExTax=10;CostTax=1;CostIncTax=11"},
    {"IncTaxChargeGivesThePerItemCharge", true, "QtyOnHand=-2;ChargeTaxRate=10;ChargeIncTax=22", "ChargeIncTax",
     "ChargePerItem=10;ChargeExTax=20;ChargeTax=2;ChargeIncTax=22"},
    // Nothing to divide by: the per-item price stays as it was.
    {"UsedOfNothingKeepsThePrice", true, "QtyOnHand=0;CostPerItem=8;CostExTax=20", "CostExTax",
     "CostPerItem=8;CostExTax=20;CostIncTax=0"},
    {"CostOfNothingKeepsTheMarkup", true, "MarkupPercent=25;CostPerItem=0;ChargePerItem=12", "ChargePerItem",
     "MarkupPercent=25;ChargeExTax=12"},
    // A charge tax code changed leaves the cost totals as they are.
    {"ChargeTaxCodeLeavesCostTotals", true,
     "QtyOnHand=-1;CostPerItem=8;CostExTax=99;CostIncTax=99;ChargePerItem=10;ChargeTaxRate=10", "ChargeTaxCodeID",
     "CostExTax=99;CostIncTax=99;ChargeExTax=10;ChargeTax=1;ChargeIncTax=11"},
    {"TaxCodeRecomputesTheCostTotals", false, "QtyOrdered=1;CostPerItem=100;CostExTax=100;TaxRate=15", "TaxCodeID",
     "CostExTax=100;CostTax=15;CostIncTax=115"},
};

// Finds a field by name through a pointer to member, so one static map serves whatever line is
// passed. The result points into that line and lives no longer than it. An unknown name gives
// nullptr, which the test turns into a failure naming the field.
std::optional<TMoney> *Slot(TInventoryLine &line, const QString &name) {
  static const std::map<QString, std::optional<TMoney> TInventoryLine::*> slots = {
      {QStringLiteral("QtyOnHand"), &TInventoryLine::QtyOnHand},
      {QStringLiteral("QtyOrdered"), &TInventoryLine::QtyOrdered},
      {QStringLiteral("CostPerItem"), &TInventoryLine::CostPerItem},
      {QStringLiteral("CostExTax"), &TInventoryLine::CostExTax},
      {QStringLiteral("CostTax"), &TInventoryLine::CostTax},
      {QStringLiteral("CostIncTax"), &TInventoryLine::CostIncTax},
      {QStringLiteral("MarkupPercent"), &TInventoryLine::MarkupPercent},
      {QStringLiteral("ChargePerItem"), &TInventoryLine::ChargePerItem},
      {QStringLiteral("ChargeExTax"), &TInventoryLine::ChargeExTax},
      {QStringLiteral("ChargeTax"), &TInventoryLine::ChargeTax},
      {QStringLiteral("ChargeIncTax"), &TInventoryLine::ChargeIncTax}};
  const auto found = slots.find(name);
  return found == slots.end() ? nullptr : &(line.*(found->second));
}

// Text that is no number fails the test but still returns an empty value. The tax rates are
// dereferenced straight away, so a case must give them as numbers and not as "-".
std::optional<TMoney> Parsed(const QString &text) {
  if (text == QLatin1String("-"))
    return std::nullopt;
  const std::optional<TMoney> value = TMoney::Parse(text);
  EXPECT_TRUE(value.has_value()) << text.toStdString();
  return value;
}

class InventoryLineCascadeTest : public ::testing::TestWithParam<CascadeCase> {};

TEST_P(InventoryLineCascadeTest, KeepsTheLineConsistent) {
  const CascadeCase &c = GetParam();
  TInventoryLine line;
  // The flag picks the quantity the totals use: a job line counts QtyOnHand, which holds used
  // stock as a negative, and the other lines count QtyOrdered.
  line.JobLine = c.job;
  for (const QString &pair : QString::fromLatin1(c.before).split(QLatin1Char(';'))) {
    const QString name = pair.section(QLatin1Char('='), 0, 0);
    const QString value = pair.section(QLatin1Char('='), 1);
    // The two rates are not in the map of Slot, so they have to be caught here before the lookup.
    if (name == QLatin1String("TaxRate"))
      line.TaxRate = *Parsed(value);
    else if (name == QLatin1String("ChargeTaxRate"))
      line.ChargeTaxRate = *Parsed(value);
    else {
      std::optional<TMoney> *slot = Slot(line, name);
      ASSERT_NE(slot, nullptr) << name.toStdString();
      *slot = Parsed(value);
    }
  }
  // An ordered quantity that rounds half to even to zero is replaced by 1, as 0.4 and 0.5 are; 0.6
  // rounds to 1 and is kept as 0.6, giving 0.6 x 5 = 3.
  ASSERT_NO_THROW(RecalculateInventoryLine(line, QString::fromLatin1(c.changed), u"0"));
  for (const QString &pair : QString::fromLatin1(c.after).split(QLatin1Char(';'))) {
    const QString name = pair.section(QLatin1Char('='), 0, 0);
    std::optional<TMoney> *slot = Slot(line, name);
    ASSERT_NE(slot, nullptr) << name.toStdString();
    const std::optional<TMoney> expected = Parsed(pair.section(QLatin1Char('='), 1));
    // Presence is compared before the value, so a field that is empty on one side is reported
    // without being dereferenced.
    EXPECT_EQ(slot->has_value(), expected.has_value()) << name.toStdString();
    if (slot->has_value() && expected) {
      EXPECT_EQ(**slot, *expected) << name.toStdString() << " is " << (*slot)->ToString().toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, InventoryLineCascadeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CascadeCase> &info) {
                           return std::string(info.param.label);
                         });

// The option "RoundingType" decides the cent of a derived amount.
TEST(InventoryLineRoundingTest, DerivedAmountsFollowTheRoundingType) {
  // One item at 3.3333 leaves a third of a cent to settle: types 0 and 2 drop it, and type 1 goes
  // up to 3.34.
  for (const auto &[type, expected] : std::map<QString, const char *>{
           {QStringLiteral("0"), "3.33"}, {QStringLiteral("1"), "3.34"}, {QStringLiteral("2"), "3.33"}}) {
    TInventoryLine line;
    line.QtyOrdered = TMoney::Parse(u"1");
    line.CostPerItem = TMoney::Parse(u"3.3333");
    RecalculateInventoryLine(line, u"CostPerItem", type);
    EXPECT_EQ(line.CostExTax, TMoney::Parse(QString::fromLatin1(expected))) << type.toStdString();
  }
}

} // namespace
