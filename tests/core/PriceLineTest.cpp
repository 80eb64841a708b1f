// One priced line, worked out by the program and by the server from the
// same table of cases: both must give the same charge, markup, totals and
// tax, the exclusive total and the tax adding up to the inclusive one, and
// both must refuse an amount beyond the money range.

#include "Exceptions.h"
#include "LoginFixture.h"
#include "PriceLine.h"
#include "ProcCall.h"

#include <gtest/gtest.h>

namespace price_line_test {

// Amounts are kept as decimal text so that both sides start from the same digits. In
// AMarkupToTheHundredth, cost 3 and charge 4 give a markup of 33.3300, not 33.3333. With cost 0 no
// markup can be derived, so the given 15 stays.
struct PriceCase {
  // Becomes part of the test's name, so it must be unique in its table and made of letters, digits
  // or underscores.
  const char *label;
  // The line: charge empty when the cost is marked up.
  const char *quantity, *cost, *markup, *charge, *taxRate;
  // Applied to the totals and the tax, in whole cents, while the charge keeps four decimals. With
  // Up, 10.001 becomes 10.01 and its 12.5% tax, 1.25125, becomes 1.26; with Down they become 10.00
  // and 1.25. Up means towards the larger number, so a credit of -10.001 becomes -10.00. Nearest
  // takes 0.125 to 0.13.
  TRounding rounding;
  // What it comes to; chargeOut empty when the line is refused.
  const char *chargeOut, *markupOut, *costExTax, *exTax, *tax, *incTax;
};

// The one table both sides are checked against.
const PriceCase kPriceCases[] = {
    {"MarkedUpAndTaxed", "2", "10", "25", "", "10", TRounding::Nearest,
     "12.5000", "25.0000", "20.0000", "25.0000", "2.5000", "27.5000"},
    {"ATypedChargeGivesTheMarkup", "3", "8", "0", "10", "10", TRounding::Nearest,
     "10.0000", "25.0000", "24.0000", "30.0000", "3.0000", "33.0000"},
    {"AMarkupToTheHundredth", "1", "3", "0", "4", "0", TRounding::Nearest,
     "4.0000", "33.3300", "3.0000", "4.0000", "0.0000", "4.0000"},
    {"AChargeWithoutACostKeepsTheMarkup", "1", "0", "15", "10.001", "12.5", TRounding::Up,
     "10.0010", "15.0000", "0.0000", "10.0100", "1.2600", "11.2700"},
    {"EveryFractionDown", "1", "0", "0", "10.001", "12.5", TRounding::Down,
     "10.0010", "0.0000", "0.0000", "10.0000", "1.2500", "11.2500"},
    {"AHalfCentAwayFromZero", "1", "0.125", "0", "", "0", TRounding::Nearest,
     "0.1250", "0.0000", "0.1300", "0.1300", "0.0000", "0.1300"},
    {"AFractionalQuantityRoundsEachStep", "1.5", "3.3333", "0", "", "0", TRounding::Nearest,
     "3.3333", "0.0000", "5.0000", "5.0000", "0.0000", "5.0000"},
    {"TaxOnTheRoundedTotalAddsUp", "1", "1", "0.5", "", "10", TRounding::Nearest,
     "1.0050", "0.5000", "1.0000", "1.0100", "0.1000", "1.1100"},
    {"ACreditMirrorsACharge", "-2", "5", "10", "", "10", TRounding::Nearest,
     "5.5000", "10.0000", "-10.0000", "-11.0000", "-1.1000", "-12.1000"},
    {"ACreditRoundedUpGoesTowardsZero", "-1", "0", "0", "10.001", "0", TRounding::Up,
     "10.0010", "0.0000", "0.0000", "-10.0000", "0.0000", "-10.0000"},
    {"BeyondTheMoneyRangeIsRefused", "1", "900000000000000", "100", "", "0", TRounding::Nearest,
     "", "", "", "", "", ""},
};

// Text that does not parse makes value() throw, so a mistyped amount in the table stops the test
// and is not taken for zero.
TMoney money(const char *text) { return TMoney::Parse(QString::fromLatin1(text)).value(); }

// Empty text becomes a null parameter, which is how a line without a typed charge reaches the
// server.
QVariant amount(const char *text) {
  return *text ? QVariant::fromValue(money(text)) : QVariant();
}

// A numeric output as the money type writes it (four decimals).
QString asMoneyText(const QVariant &value) {
  // Outputs may arrive as the money type or as something else that prints as a number. Both end in
  // the same four-decimal text, so that 25 and 25.0000 compare equal.
  if (value.metaType() == QMetaType::fromType<TMoney>())
    return value.value<TMoney>().ToString();
  const std::optional<TMoney> parsed = TMoney::Parse(value.toString());
  // A value that is no amount is returned in angle brackets: it cannot match an expected amount,
  // and the failure message shows what arrived.
  return parsed ? parsed->ToString() : QStringLiteral("<%1>").arg(value.toString());
}

// Each test gets a user and an open client connection of its own, apart from the fixture's. The
// connection is not logged in until LogInClient is called.
class PriceLineTest : public LoginFixture, public ::testing::WithParamInterface<PriceCase> {
protected:
  void SetUp() override {
    LoginFixture::SetUp();
    // ON CONFLICT DO NOTHING lets this run whether or not the level already exists.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                       "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
    AddUser({QStringLiteral("pricer"), QStringLiteral("Pricer#1")});
    client = std::make_unique<TsaADOConnection>();
    client->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
    client->Open();
  }
  void LogInClient() {
    // ASSERT_EQ needs a function that returns void. A failure leaves this helper but not the test
    // that called it.
    ASSERT_EQ(CheckLogin(*client, QStringLiteral("pricer"), QStringLiteral("Pricer#1")).value(QStringLiteral("Success")),
              QStringLiteral("1"));
  }
  // Sends the same case that Price works out in the program. The rounding goes as the enum's
  // number, so the values of TRounding must agree with the server's rounding types.
  TProcCall Calculate(const PriceCase &c) {
    return Call(*client, QStringLiteral("PriceLine_Calculate"),
                {{QStringLiteral("Quantity"), amount(c.quantity)},
                 {QStringLiteral("Cost"), amount(c.cost)},
                 {QStringLiteral("MarkupPercent"), amount(c.markup)},
                 {QStringLiteral("Charge"), amount(c.charge)},
                 {QStringLiteral("TaxRate"), amount(c.taxRate)},
                 {QStringLiteral("RoundingType"), int(c.rounding)}});
  }
  std::unique_ptr<TsaADOConnection> client;
};

TEST_P(PriceLineTest, TheProgramAndTheServerPriceTheLineAlike) {
  const PriceCase &c = GetParam();
  TPriceLine line{.Quantity = money(c.quantity),
                  .Cost = money(c.cost),
                  .MarkupPercent = money(c.markup),
                  .Charge = *c.charge ? std::optional<TMoney>(money(c.charge)) : std::nullopt,
                  .TaxRate = money(c.taxRate),
                  .Rounding = c.rounding};
  // Login comes before the branch because the refused case calls the server too.
  LogInClient();
  // No expected charge marks a refused line. In the table that is a cost of 900000000000000 marked
  // up by 100%, which doubles it past the largest money amount. The program and the server report
  // this with different exception types.
  if (!*c.chargeOut) {
    EXPECT_THROW(Price(line), EMoneyRange);
    EXPECT_THROW(Calculate(c), EDatabaseError);
    return;
  }
  const TPricedLine priced = Price(line);
  const QStringList expected{QString::fromLatin1(c.chargeOut), QString::fromLatin1(c.markupOut),
                             QString::fromLatin1(c.costExTax), QString::fromLatin1(c.exTax),
                             QString::fromLatin1(c.tax),       QString::fromLatin1(c.incTax)};
  EXPECT_EQ((QStringList{priced.Charge.ToString(), priced.MarkupPercent.ToString(), priced.CostExTax.ToString(),
                         priced.ExTax.ToString(), priced.Tax.ToString(), priced.IncTax.ToString()}),
            expected)
      << "the program";
  // Exact equality, with no tolerance: the tax is taken on the rounded total and then added. For a
  // charge of 1.005 at 10%, 1.01 and 0.10 give 1.11.
  EXPECT_EQ(priced.ExTax + priced.Tax, priced.IncTax);
  const TProcCall server = Calculate(c);
  QStringList got;
  // The order must follow the expected list above, since the two lists are compared position by
  // position.
  for (const char *output : {"ChargePerItem", "Markup", "CostExTax", "ExTax", "Tax", "IncTax"})
    got << asMoneyText(server.Value(QString::fromLatin1(output)));
  EXPECT_EQ(got, expected) << "the server";
}

INSTANTIATE_TEST_SUITE_P(Cases, PriceLineTest, ::testing::ValuesIn(kPriceCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The quantity is text and the rounding a plain int because these cases hold values that TMoney
// and TRounding have no place for.
struct RefusedCase {
  const char *label;
  const char *quantity;
  int rounding;
};

class PriceLineRefusalTest : public LoginFixture, public ::testing::WithParamInterface<RefusedCase> {};

// What the program's money type cannot hold the server refuses too: a
// quantity that is no number or beyond the range, and a rounding type the
// settings do not know.
TEST_P(PriceLineRefusalTest, TheServerRefusesWhatNoLineCanHold) {
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                     "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
  AddUser({QStringLiteral("pricer"), QStringLiteral("Pricer#1")});
  TsaADOConnection client;
  client.SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
  client.Open();
  ASSERT_EQ(CheckLogin(client, QStringLiteral("pricer"), QStringLiteral("Pricer#1")).value(QStringLiteral("Success")),
            QStringLiteral("1"));
  // Calls the function in plain SQL to get past the program's own types. NaN and 1e16 are both
  // valid for numeric, so the casts let them through and the refusal has to come from the pricing
  // call.
  const auto row = [&] {
    return Row(client,
               QStringLiteral("SELECT * FROM \"PriceLine_Calculate\"($1::numeric, 1, 0, NULL, 0, $2::integer)"),
               {SqlParam::Text(QByteArray(GetParam().quantity)),
                SqlParam::Text(QByteArray::number(GetParam().rounding))});
  };
  EXPECT_THROW(row(), EDatabaseError);
}

// Each case has one bad input: the quantity cases use rounding type 0, and the rounding case uses
// quantity 1.
INSTANTIATE_TEST_SUITE_P(Inputs, PriceLineRefusalTest,
                         ::testing::Values(RefusedCase{"NotANumber", "NaN", 0},
                                           RefusedCase{"BeyondTheRange", "1e16", 0},
                                           RefusedCase{"AnUnknownRoundingType", "1", 3}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace price_line_test
