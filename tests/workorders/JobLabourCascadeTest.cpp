// The labour line's rates, markup and totals after one change, as a table
// of cases: money is exact, each total goes to the cent once, a typed total
// stays, and no time recorded gives a rate of nothing.

#include "JobLabourCascade.h"

#include <gtest/gtest.h>

namespace {

// The text has to be a valid amount, because the parse result is dereferenced without a test. A
// new case with a mistyped number fails here and not in the comparison.
TMoney LabourMoney(const char *text) { return *TMoney::Parse(QString::fromLatin1(text)); }

// One row of the table: the line as it stands just after the user's change, the name of the field
// changed, and the nine amounts that must result. The label becomes part of the test's name, so it
// has to be unique and made of letters and digits.
struct LabourCascadeCase {
  const char *label;
  TJobLabourLine line;
  const char *changed;
  // Expected afterwards: cost rate, markup, charge rate, cost ex / tax / inc,
  // charge ex / tax / inc.
  const char *expected[9];
};


// The six totals are left at their defaults. A case whose change does not reach one side therefore
// expects 0 there, as the cost totals do in AChargeRateGivesTheMarkup.
TJobLabourLine LabourLine(int hours, int minutes, const char *cost, const char *markup, const char *charge,
                    const char *costTax = "0", const char *chargeTax = "0") {
  TJobLabourLine line;
  line.Hours = hours;
  line.Minutes = minutes;
  line.CostRate = LabourMoney(cost);
  line.MarkupPercent = LabourMoney(markup);
  line.ChargeRate = LabourMoney(charge);
  line.CostTaxRate = LabourMoney(costTax);
  line.ChargeTaxRate = LabourMoney(chargeTax);
  return line;
}

// Puts a typed total on top of a built line. The line is taken by value and the field by member
// pointer, so one helper serves all the totals and calls can be nested inside the table.
TJobLabourLine LabourTyped(TJobLabourLine line, TMoney TJobLabourLine::*field, const char *value) {
  line.*field = LabourMoney(value);
  return line;
}

// With the charge read-only, a changed markup has to work back to the cost: 60 at 50 % gives 60 /
// 1.5 = 40.
TJobLabourLine LabourChargeFixed(TJobLabourLine line) {
  line.ChargeReadOnly = true;
  return line;
}

// Typed totals work backwards: 110 with 10 % tax is 100 before tax, and over 2 hours that is a
// rate of 50. A charge rate of 50 on a cost of 40 gives a markup of 25 %. At -100 % tax the
// divisor 1 + rate is zero, so no rate can be derived: the rate stays 30, the tax is -30 and the
// typed 5 stays.
const LabourCascadeCase kLabourCascadeCases[] = {
    {"TwoAndAHalfHoursAtFortyWithTenPercentTax", LabourLine(2, 30, "40", "0", "0", "10"), "CostRate",
     {"40", "0", "0", "100", "10", "110", "0", "0", "0"}},
    {"ZeroHoursWithATypedTotalGiveARateOfNothing",
     LabourTyped(LabourLine(0, 0, "40", "0", "60", "10", "10"), &TJobLabourLine::CostExTax, "50"), "CostExTax",
     {"0", "0", "60", "50", "5", "55", "0", "0", "0"}},
    {"WithoutMarkupTheChargeKeepsItsRate", LabourLine(1, 0, "50", "0", "70"), "CostRate",
     {"50", "0", "70", "50", "0", "50", "70", "0", "70"}},
    {"AMarkupCarriesTheCostToTheCharge", LabourLine(1, 0, "40", "50", "0", "0", "10"), "CostRate",
     {"40", "50", "60", "40", "0", "40", "60", "6", "66"}},
    {"AChargeRateGivesTheMarkup", LabourLine(1, 0, "40", "10", "50"), "ChargeRate",
     {"40", "25", "50", "0", "0", "0", "50", "0", "50"}},
    {"ATypedIncTaxTotalGivesTheRateAndStays",
     LabourTyped(LabourLine(2, 0, "0", "0", "0", "10"), &TJobLabourLine::CostIncTax, "110"), "CostIncTax",
     {"50", "0", "0", "100", "10", "110", "0", "0", "0"}},
    {"TwentyMinutesAreAThirdOfTheRate", LabourLine(0, 20, "40", "0", "40"), "LabourHours",
     {"40", "0", "40", "13.33", "0", "13.33", "13.33", "0", "13.33"}},
    {"AChargeTotalTypedGivesTheChargeRate",
     LabourTyped(LabourLine(4, 0, "10", "0", "0", "0", "10"), &TJobLabourLine::ChargeExTax, "100"), "ChargeExTax",
     {"10", "0", "25", "0", "0", "0", "100", "10", "110"}},
    {"AFixedChargeTurnsATypedMarkupIntoACostRate", LabourChargeFixed(LabourLine(1, 0, "0", "50", "60")), "MarkupPercent",
     {"40", "50", "60", "40", "0", "40", "0", "0", "0"}},
    {"ATaxOfMinusAHundredLeavesTheRate",
     LabourTyped(LabourLine(1, 0, "30", "0", "0", "-100"), &TJobLabourLine::CostIncTax, "5"), "CostIncTax",
     {"30", "0", "0", "30", "-30", "5", "0", "0", "0"}},
};

class JobLabourCascadeTest : public ::testing::TestWithParam<LabourCascadeCase> {};

TEST_P(JobLabourCascadeTest, RecomputesTheLine) {
  const LabourCascadeCase &c = GetParam();
  TJobLabourLine line = c.line;
  // The recalculation changes the line in place, so it works on a copy of the parameter.
  RecalculateJobLabourLine(line, QString::fromLatin1(c.changed), TRounding::Nearest);
  // Same order as the expected array and the names below; all three have to change together.
  const TMoney got[] = {line.CostRate,  line.MarkupPercent, line.ChargeRate,  line.CostExTax,   line.CostTax,
                        line.CostIncTax, line.ChargeExTax,  line.ChargeTax,   line.ChargeIncTax};
  const char *names[] = {"CostRate",   "MarkupPercent", "ChargeRate", "CostExTax",   "CostTax",
                         "CostIncTax", "ChargeExTax",   "ChargeTax",  "ChargeIncTax"};
  // Both sides pass through ToString, so "40" in the table matches however an amount is written
  // out, and a failure prints readable amounts with the field's name.
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(got[i].ToString().toStdString(), LabourMoney(c.expected[i]).ToString().toStdString()) << names[i];
}

INSTANTIATE_TEST_SUITE_P(Cases, JobLabourCascadeTest, ::testing::ValuesIn(kLabourCascadeCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(JobLabourCascade, RoundsTotalsByTheProgramsRule) {
  // 0 h 20 at 40 is 13.3333: up to 13.34, down to 13.33.
  for (const auto &[rounding, expected] : {std::pair{TRounding::Up, "13.34"}, std::pair{TRounding::Down, "13.33"}}) {
    TJobLabourLine line = LabourLine(0, 20, "40", "0", "0");
    RecalculateJobLabourLine(line, u"CostRate", rounding);
    // The amounts are compared as TMoney, so the rounding has to be in the stored total and not
    // just in its display.
    EXPECT_EQ(line.CostExTax, LabourMoney(expected));
  }
}

} // namespace
