// Rules named by the fields they read and write, and the price line bound
// to a row's fields by name: a rule runs again when a field it reads
// changes, its own writes set nothing off, a failure is said once, and a
// tax code picked in a drop-down narrowed to one kind of code prices the
// line with both codes' rates.

#include "FieldRules.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FieldMoney.h"
#include "LookupComboBox.h"
#include "PriceLineRule.h"
#include "ScriptedMessages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TMoney M(const char *text) { return *TMoney::Parse(QString::fromLatin1(text)); }

class FieldRulesTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char *name : {"Qty", "Cost", "Markup", "Charge", "CostExTax", "ExTax", "Tax", "IncTax", "Time"})
      line.AddField(QString::fromLatin1(name), TFieldType::ftCurrency);
    line.AddField(QStringLiteral("Hours"), TFieldType::ftInteger);
    line.AddField(QStringLiteral("Minutes"), TFieldType::ftInteger);
    line.AddField(QStringLiteral("CostTaxCodeID"), TFieldType::ftInteger);
    line.AddField(QStringLiteral("TaxCodeID"), TFieldType::ftInteger);
    line.AddField(QStringLiteral("Note"), TFieldType::ftString);
    line.Open();
    line.Append();
    line.FieldByName(u"Qty").SetValue(QVariant::fromValue(TMoney::FromInt(1)));
    line.Post();
  }
  TMoney money(const char16_t *field) const { return MoneyOf(line.FieldByName(field)).value_or(TMoney()); }
  void set(const char16_t *field, const char *amount) {
    line.FieldByName(field).SetValue(QVariant::fromValue(M(amount)));
  }

  ScriptedMessages messages;
  QWidget form;
  TMemTable line;
  TFieldRules rules{&line, &form};
};

// A rule that copies Cost to ExTax, and one that reads ExTax: the second is
// set off by the first's write only when the first does not claim it.
TEST_F(FieldRulesTest, ARuleRunsWhenAFieldItReadsChangesAndItsOwnWritesSetNothingOff) {
  QStringList ran;
  rules.Add({{.Reads = {QStringLiteral("cost")},
              .Writes = {QStringLiteral("ExTax")},
              .Run =
                  [&](const QString &changed) {
                    ran << QStringLiteral("copy:") + changed;
                    line.FieldByName(u"ExTax").SetValue(line.FieldByName(u"Cost").Value());
                  }},
             {.Reads = {QStringLiteral("ExTax"), QStringLiteral("Note")},
              .Run = [&](const QString &changed) { ran << QStringLiteral("note:") + changed; }}});
  line.Edit();
  set(u"Cost", "12");
  EXPECT_EQ(ran, QStringList{QStringLiteral("copy:Cost")});
  EXPECT_EQ(money(u"ExTax"), M("12"));
  set(u"Markup", "5"); // read by no rule
  EXPECT_EQ(ran.size(), 1);
  set(u"ExTax", "3"); // typed, not written by a rule
  line.FieldByName(u"Note").SetValue(QStringLiteral("x"));
  EXPECT_EQ(ran, (QStringList{QStringLiteral("copy:Cost"), QStringLiteral("note:ExTax"), QStringLiteral("note:Note")}));
  rules.Quietly([&] { set(u"Cost", "13"); });
  EXPECT_EQ(ran.size(), 3);
  EXPECT_TRUE(rules.Changed(QStringLiteral("Cost"))); // as a "Recalculate" button
  EXPECT_EQ(ran.size(), 4);
  EXPECT_FALSE(rules.Running());
}

TEST_F(FieldRulesTest, AFailingRuleIsSaidOnceAndStopsTheRulesAfterIt) {
  int after = 0;
  rules.Add(
      {{.Reads = {QStringLiteral("Cost")}, .Run = [](const QString &) { throw Exception(QStringLiteral("No rate")); }},
       {.Reads = {QStringLiteral("Cost")}, .Run = [&](const QString &) { ++after; }}});
  line.Edit();
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("No rate"));
  set(u"Cost", "1");
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(rules.Running());
}

struct PriceRuleCase {
  const char *label;
  const char16_t *typed;
  const char *value;
  // What the line comes to: charge, markup, cost ex tax, ex tax, tax, inc tax.
  const char *charge, *markup, *costExTax, *exTax, *tax, *incTax;
  // Chosen in a drop-down narrowed to expense codes instead of typed.
  bool pickedFromExpenseCodes = false;
};

// Qty 2, cost 10 at 25 %: charge 12.50; the charge's code taxes at 15 %.
// The cost's code is picked from a drop-down offering only expense codes:
// the charge's code (a revenue code the drop-down hides) keeps taxing the
// charge.
const PriceRuleCase kPriceRuleCases[] = {
    {"ACostMarksUp", u"Cost", "20", "25", "25", "40", "50", "7.5", "57.5"},
    {"AMarkupMarksUp", u"Markup", "50", "15", "50", "20", "30", "4.5", "34.5"},
    {"AChargeGivesTheMarkup", u"Charge", "15", "15", "50", "20", "30", "4.5", "34.5"},
    {"AQuantityKeepsATypedCharge", u"Qty", "3", "12.5", "25", "30", "37.5", "5.63", "43.13"},
    {"TheCostsCodePickedInItsNarrowedDropDownKeepsTheChargesTax", u"CostTaxCodeID", "71", "12.5", "25", "20", "25",
     "3.75", "28.75", true},
};

class PriceRuleTest : public FieldRulesTest, public ::testing::WithParamInterface<PriceRuleCase> {
protected:
  void SetUp() override {
    FieldRulesTest::SetUp();
    taxCodes.AddField(QStringLiteral("TaxCodeID"), TFieldType::ftInteger);
    taxCodes.AddField(QStringLiteral("Description"), TFieldType::ftString);
    taxCodes.AddField(QStringLiteral("Rate"), TFieldType::ftCurrency);
    taxCodes.AddField(QStringLiteral("Expense"), TFieldType::ftBoolean);
    taxCodes.AddField(QStringLiteral("InActive"), TFieldType::ftBoolean);
    taxCodes.Open();
    for (const auto &[id, text, rate, expense] : std::vector<std::tuple<int, const char *, const char *, bool>>{
             {71, "Purchases 10%", "10", true}, {72, "Sales 15%", "15", false}}) {
      taxCodes.Append();
      taxCodes.FieldByName(u"TaxCodeID").SetValue(id);
      taxCodes.FieldByName(u"Description").SetValue(QString::fromLatin1(text));
      taxCodes.FieldByName(u"Rate").SetValue(QVariant::fromValue(M(rate)));
      taxCodes.FieldByName(u"Expense").SetValue(expense);
      taxCodes.FieldByName(u"InActive").SetValue(false);
      taxCodes.Post();
    }
    DeclarePriceLine(rules, line, priceLine);
    // The cost's code prices the line too, as the charge's does.
    rules.Add({.Reads = {QStringLiteral("CostTaxCodeID")},
               .Run = [this](const QString &) { PriceRow(line, priceLine, QStringLiteral("CostTaxCodeID")); }});
    line.Edit();
    line.FieldByName(u"TaxCodeID").SetValue(72);
    set(u"Qty", "2");
    set(u"Markup", "25");
    set(u"Cost", "10");
  }

  // Picks the one code the cost's drop-down offers, as a user does.
  void pickFromExpenseCodes(const char16_t *field) {
    TFieldBindings bindings(&line);
    TLookupComboBox CostTaxCodeLuCmb;
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(&CostTaxCodeLuCmb);
    bindings.Lookup(&CostTaxCodeLuCmb, QString::fromUtf16(field), &taxCodes, QStringLiteral("TaxCodeID"),
                    {QStringLiteral("Description")});
    CostTaxCodeLuCmb.SetDropDownFilter(QStringLiteral("Expense = 1"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    CostTaxCodeLuCmb.showPopup();
    QAbstractItemView *view = CostTaxCodeLuCmb.view();
    ASSERT_EQ(view->model()->rowCount(), 1);
    view->setCurrentIndex(view->model()->index(0, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::processEvents();
  }

  TMemTable taxCodes;
  const TPriceLineDecl priceLine{.Quantity = QStringLiteral("Qty"),
                                 .Cost = QStringLiteral("Cost"),
                                 .Markup = QStringLiteral("Markup"),
                                 .Charge = QStringLiteral("Charge"),
                                 .TaxCode = QStringLiteral("TaxCodeID"),
                                 .TaxCodes = &taxCodes,
                                 .CostExTax = QStringLiteral("CostExTax"),
                                 .ExTax = QStringLiteral("ExTax"),
                                 .Tax = QStringLiteral("Tax"),
                                 .IncTax = QStringLiteral("IncTax"),
                                 .Rounding = [] { return TRounding::Nearest; }};
};

TEST_P(PriceRuleTest, TheLineIsPricedByWhatTheUserEnters) {
  const PriceRuleCase &c = GetParam();
  ASSERT_EQ(money(u"Charge"), M("12.5"));
  if (c.pickedFromExpenseCodes) {
    ASSERT_NO_FATAL_FAILURE(pickFromExpenseCodes(c.typed));
    EXPECT_EQ(line.FieldByName(c.typed).AsString(), QString::fromLatin1(c.value));
  } else {
    set(c.typed, c.value);
  }
  EXPECT_EQ(money(u"Charge"), M(c.charge));
  EXPECT_EQ(money(u"Markup"), M(c.markup));
  EXPECT_EQ(money(u"CostExTax"), M(c.costExTax));
  EXPECT_EQ(money(u"ExTax"), M(c.exTax));
  EXPECT_EQ(money(u"Tax"), M(c.tax));
  EXPECT_EQ(money(u"IncTax"), M(c.incTax));
}

INSTANTIATE_TEST_SUITE_P(Entered, PriceRuleTest, ::testing::ValuesIn(kPriceRuleCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The quantity a declared line takes: whole hours and minutes, the hours
// with their fraction written back; or a count that is never nothing. The
// line says after each pricing whether its cost total moved.
struct DeclaredQuantityCase {
  const char *label;
  bool hoursAndMinutes;
  const char16_t *typed;
  const char *value;
  // Afterwards: the quantity field (Time or Qty), the cost total, and
  // whether the last pricing moved it.
  const char *quantity, *costExTax;
  bool costMoved;
};

const DeclaredQuantityCase kDeclaredQuantityCases[] = {
    {"TwentyMinutesAreAThirdOfAnHour", true, u"Minutes", "20", "0.3333", "13.33", true},
    {"TwoHoursAndNoMinutes", true, u"Hours", "2", "2", "80", true},
    {"ACountOfNothingIsOne", false, u"Qty", "0", "1", "40", false},
};

class DeclaredQuantityTest : public FieldRulesTest, public ::testing::WithParamInterface<DeclaredQuantityCase> {};

TEST_P(DeclaredQuantityTest, TheQuantityIsTakenAsDeclared) {
  const DeclaredQuantityCase &c = GetParam();
  std::optional<bool> moved;
  TPriceLineDecl decl{.Cost = QStringLiteral("Cost"),
                      .Markup = QStringLiteral("Markup"),
                      .Charge = QStringLiteral("Charge"),
                      .CostExTax = QStringLiteral("CostExTax"),
                      .ExTax = QStringLiteral("ExTax"),
                      .Rounding = [] { return TRounding::Nearest; }};
  if (c.hoursAndMinutes) {
    decl.Hours = QStringLiteral("Hours");
    decl.Minutes = QStringLiteral("Minutes");
    decl.Time = QStringLiteral("Time");
    decl.EmptyIsNothing = true;
  } else {
    decl.Quantity = QStringLiteral("Qty");
    decl.QuantityAtLeastOne = true;
  }
  decl.Priced = [&moved](bool costMoved) { moved = costMoved; };
  DeclarePriceLine(rules, line, decl);
  line.Edit();
  set(u"Cost", "40");
  if (c.hoursAndMinutes)
    line.FieldByName(c.typed).SetValue(QString::fromLatin1(c.value).toInt());
  else
    set(c.typed, c.value);
  EXPECT_EQ(money(c.hoursAndMinutes ? u"Time" : u"Qty"), M(c.quantity));
  EXPECT_EQ(money(u"CostExTax"), M(c.costExTax));
  EXPECT_EQ(moved, std::optional<bool>(c.costMoved));
}

INSTANTIATE_TEST_SUITE_P(Declared, DeclaredQuantityTest, ::testing::ValuesIn(kDeclaredQuantityCases),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
