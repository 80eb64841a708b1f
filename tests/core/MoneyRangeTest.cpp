// Amounts at and around the limits of the 64-bit ten-thousandths: what is
// in range is exact, what leaves it is an error, never a wrapped amount.

#include "ADODataSet.h"
#include "DataAccessFixture.h"
#include "Money.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The largest amount is 2^63 - 1 ten-thousandths and the smallest is -2^63, one step further from
// zero. That is why negating the smallest fails while negating the largest works. Both are kept as
// text, since a double could not hold all 19 digits.
const char *const kMax = "922337203685477.5807";
const char *const kMin = "-922337203685477.5808";

// A text that does not parse throws std::invalid_argument and not EMoneyRange. A mistyped amount
// in a case that expects a range error therefore fails the test instead of passing for the
// expected error.
TMoney rangeMoney(const char *text) {
  const auto m = TMoney::Parse(QString::fromLatin1(text));
  if (!m)
    throw std::invalid_argument(text);
  return *m;
}

struct OperationCase {
  const char *label;
  // Kept as a function, so that an operation that throws does so inside the test and not while the
  // list of cases is being built.
  std::function<TMoney()> operation;
  const char *expected; // nullptr: out of range
};

// googletest finds this by argument lookup and prints the label for a failed case, where it would
// otherwise print the bytes of the struct.
void PrintTo(const OperationCase &c, std::ostream *os) { *os << c.label; }

class MoneyOperation : public ::testing::TestWithParam<OperationCase> {};

TEST_P(MoneyOperation, IsExactInRangeAndAnErrorOutside) {
  const OperationCase &c = GetParam();
  // Both sides go through ToString, so an expected text may be written with or without trailing
  // zeros.
  if (c.expected)
    EXPECT_EQ(c.operation().ToString(), rangeMoney(c.expected).ToString());
  else
    EXPECT_THROW(c.operation(), EMoneyRange);
}

// The smallest step an amount can take, 0.0001.
const TMoney tick = TMoney::FromUnits(1);

// The cases come in pairs on either side of a limit. 92233720368547.758 * 10 gives
// 922337203685477.58 and fits; with .7581 it gives .5810, three steps past the maximum of .5807.
// The maximum times 1 must succeed although the product of the two unit counts needs more than 64
// bits before it is scaled back. Rounding is held to the range too: the maximum rounds to .58 but
// up to .59, which is outside, and the minimum rounded down goes to -.59, away from zero.
INSTANTIATE_TEST_SUITE_P(
    Limits, MoneyOperation,
    ::testing::Values(
        OperationCase{"AddUpToTheMaximum", [] { return rangeMoney("922337203685477.5806") + tick; }, kMax},
        OperationCase{"AddPastTheMaximum", [] { return rangeMoney(kMax) + tick; }, nullptr},
        OperationCase{"AddTwoLargeAmounts", [] { return rangeMoney("500000000000000") + rangeMoney("500000000000000"); }, nullptr},
        OperationCase{"AddAssignPastTheMaximum", [] { TMoney m = rangeMoney(kMax); m += tick; return m; }, nullptr},
        OperationCase{"SubtractDownToTheMinimum", [] { return rangeMoney("-922337203685477.5807") - tick; }, kMin},
        OperationCase{"SubtractPastTheMinimum", [] { return rangeMoney(kMin) - tick; }, nullptr},
        OperationCase{"SubtractANegativePastTheMaximum", [] { return rangeMoney(kMax) - rangeMoney("-0.0001"); }, nullptr},
        OperationCase{"SubtractAssignPastTheMinimum", [] { TMoney m = rangeMoney(kMin); m -= tick; return m; }, nullptr},
        OperationCase{"NegateTheMaximum", [] { return -rangeMoney(kMax); }, "-922337203685477.5807"},
        OperationCase{"NegateTheMinimum", [] { return -rangeMoney(kMin); }, nullptr},
        OperationCase{"MultiplyByACountUpToTheLimit", [] { return rangeMoney("92233720368547.758") * 10; }, "922337203685477.5800"},
        OperationCase{"MultiplyByACountPastTheLimit", [] { return rangeMoney("92233720368547.7581") * 10; }, nullptr},
        OperationCase{"MultiplyTheMinimumByMinusOne", [] { return rangeMoney(kMin) * -1; }, nullptr},
        OperationCase{"MultiplyAmountsAtTheLimit", [] { return rangeMoney(kMax) * rangeMoney("1"); }, kMax},
        OperationCase{"MultiplyAmountsPastTheLimit", [] { return rangeMoney("1000000000") * rangeMoney("1000000"); }, nullptr},
        OperationCase{"MultiplyAmountsNegativePastTheLimit", [] { return rangeMoney(kMin) * rangeMoney("1.0001"); }, nullptr},
        OperationCase{"DivideByACount", [] { return rangeMoney("-2") / 3; }, "-0.6667"},
        OperationCase{"DivideTheMaximumByOne", [] { return rangeMoney(kMax) / 1; }, kMax},
        OperationCase{"DivideTheMinimumByMinusOne", [] { return rangeMoney(kMin) / -1; }, nullptr},
        OperationCase{"DivideByZero", [] { return rangeMoney("1") / 0; }, nullptr},
        OperationCase{"DivideByAnAmount", [] { return rangeMoney("1") / rangeMoney("3"); }, "0.3333"},
        OperationCase{"DivideByANegativeAmount", [] { return rangeMoney("10") / rangeMoney("-4"); }, "-2.5"},
        OperationCase{"DivideByAnAmountPastTheLimit", [] { return rangeMoney(kMax) / rangeMoney("0.5"); }, nullptr},
        OperationCase{"DivideByAZeroAmount", [] { return rangeMoney("1") / TMoney(); }, nullptr},
        OperationCase{"WholeUnitsAtTheLimit", [] { return TMoney::FromInt(922337203685477); }, "922337203685477"},
        OperationCase{"WholeUnitsPastTheLimit", [] { return TMoney::FromInt(922337203685478); }, nullptr},
        OperationCase{"NegativeWholeUnitsPastTheLimit", [] { return TMoney::FromInt(-922337203685478); }, nullptr},
        OperationCase{"DoubleWithinTheRange", [] { return TMoney::FromDouble(922337203685.25); }, "922337203685.25"},
        OperationCase{"DoublePastTheRange", [] { return TMoney::FromDouble(1e15); }, nullptr},
        OperationCase{"NegativeDoublePastTheRange", [] { return TMoney::FromDouble(-9.3e14); }, nullptr},
        OperationCase{"DoubleNotANumber", [] { return TMoney::FromDouble(std::nan("")); }, nullptr},
        OperationCase{"DoubleInfinite", [] { return TMoney::FromDouble(std::numeric_limits<double>::infinity()); }, nullptr},
        OperationCase{"RoundTheMaximumToTheNearestCent", [] { return RoundCurrencyAmount(rangeMoney(kMax), u""); },
                      "922337203685477.58"},
        OperationCase{"RoundTheMinimumToTheNearestCent", [] { return RoundCurrencyAmount(rangeMoney(kMin), u""); },
                      "-922337203685477.58"},
        OperationCase{"RoundTheMaximumUp", [] { return RoundCurrencyAmount(rangeMoney(kMax), u"1"); }, nullptr},
        OperationCase{"RoundTheMinimumDown", [] { return RoundCurrencyAmount(rangeMoney(kMin), u"2"); }, nullptr},
        OperationCase{"RoundTheMaximumDown", [] { return RoundCurrencyAmount(rangeMoney(kMax), u"2"); }, "922337203685477.58"}),
    [](const auto &info) { return std::string(info.param.label); });

// The server's text of numeric values, as results and outputs carry them.
struct ServerTextCase {
  const char *label;
  const char *text;
  const char *expected; // nullptr: out of range; "" no amount at all
};

void PrintTo(const ServerTextCase &c, std::ostream *os) { *os << c.label; }

// Used by both the text tests and the database round trip. Each text needs a decimal point,
// because the round trip measures the digits in front of it. The two Numeric194 rows fill the 15
// whole digits a numeric(19,4) can hold, so the server stores them although they are beyond the
// amount's range.
const ServerTextCase kServerTexts[] = {
    {"Maximum", kMax, kMax},
    {"Minimum", kMin, kMin},
    {"JustAboveTheMaximum", "922337203685477.5808", nullptr},
    {"JustBelowTheMinimum", "-922337203685477.5809", nullptr},
    {"LargestNumeric194", "999999999999999.9999", nullptr},
    {"SmallestNumeric194", "-999999999999999.9999", nullptr},
    {"FarBeyond", "123456789012345678901234567890.0000", nullptr},
    {"ACent", "0.0100", "0.01"},
    {"LargeButInRange", "900000000000000.0000", "900000000000000"},
};

class MoneyServerText : public ::testing::TestWithParam<ServerTextCase> {};

TEST_P(MoneyServerText, IsReadExactlyOrRefused) {
  const ServerTextCase &c = GetParam();
  const char *end = c.text + std::strlen(c.text);
  if (!c.expected) {
    // Caught by hand and not with EXPECT_THROW, because the message is checked as well: it must
    // quote the refused text.
    try {
      TMoney::FromServerText(c.text, end);
      ADD_FAILURE() << "read as an amount";
    } catch (const EMoneyRange &e) {
      EXPECT_TRUE(e.Message().contains(QLatin1String(c.text))) << e.Message().toStdString();
    }
    // Typed by a user, the same text is simply not an amount.
    EXPECT_FALSE(TMoney::Parse(QString::fromLatin1(c.text)).has_value());
    return;
  }
  EXPECT_EQ(TMoney::FromServerText(c.text, end), rangeMoney(c.expected));
  // Parse returns an optional, and an empty one is unequal to any amount, so this also checks that
  // the text was accepted.
  EXPECT_EQ(TMoney::Parse(QString::fromLatin1(c.text)), rangeMoney(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Limits, MoneyServerText, ::testing::ValuesIn(kServerTexts),
                         [](const auto &info) { return std::string(info.param.label); });

// Text that is no amount gives an empty result, while an amount outside the range throws. Decimals
// after the fourth are accepted only as zeros: "1.23456" is refused and "12.340000" reads as
// 12.34.
TEST(MoneyServerText, WhatIsNoAmountStaysNoAmount) {
  for (const char *text : {"NaN", "1.23456", "", "-", "12a"})
    EXPECT_FALSE(TMoney::FromServerText(text, text + std::strlen(text)).has_value()) << text;
  const char *const zeros = "12.340000"; // a numeric with a larger scale
  EXPECT_EQ(TMoney::FromServerText(zeros, zeros + std::strlen(zeros)), rangeMoney("12.34"));
}

// The same values stored in a numeric(19,4) column and given back by the
// server, as a result column and as an output parameter.
class MoneyRoundTrip : public DataAccessTest, public ::testing::WithParamInterface<ServerTextCase> {
public:
  // Runs once for the suite, so the cases share one table. It hides the base class's method of the
  // same name and has to call it itself.
  static void SetUpTestSuite() {
    DataAccessTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    // The function's argument and the table's column are both called AmountID, so the body names
    // the argument through the function. Amount is INOUT, which makes the selected value come back
    // as an output parameter.
    c.Execute(QStringLiteral(
        "CREATE TABLE \"AmountStore\" (\"AmountID\" serial PRIMARY KEY, \"Amount\" numeric(19,4));\n"
        "CREATE FUNCTION \"AmountStore_Read\"(\"AmountID\" integer, \"Amount\" INOUT numeric(19,4) DEFAULT NULL)\n"
        "LANGUAGE sql AS $$ SELECT s.\"Amount\" FROM \"AmountStore\" s "
        "WHERE s.\"AmountID\" = \"AmountStore_Read\".\"AmountID\" $$;"));
  }

protected:
  // The key of a new row holding the text as the server reads it.
  int Store(const QString &text) {
    // The amount travels as text and is cast by the server, without passing through TMoney. Only
    // so can the table be given amounts that TMoney cannot hold.
    const PgResult r = conn.Exec(
        QStringLiteral("INSERT INTO \"AmountStore\" (\"Amount\") VALUES ($1::numeric) RETURNING \"AmountID\""),
        {SqlParam::Text(text.toUtf8())});
    return QString::fromUtf8(r.Value(0, 0)).toInt();
  }
};

TEST_P(MoneyRoundTrip, ReadsBackExactlyOrFailsClearly) {
  const ServerTextCase &c = GetParam();
  // Beyond numeric(19,4) itself the server refuses to store it.
  if (std::strchr(c.text, '.') - c.text > 16) {
    EXPECT_THROW(Store(QString::fromLatin1(c.text)), EDatabaseError);
    return;
  }
  const int id = Store(QString::fromLatin1(c.text));

  TADOQuery rows;
  rows.SetConnection(&conn);
  rows.SetSQL(QStringLiteral("SELECT \"Amount\" FROM \"AmountStore\" WHERE \"AmountID\" = :ID"));
  rows.Parameters().ParamByName(u"ID").SetValue(id);
  TADOStoredProc output;
  output.SetConnection(&conn);
  output.SetProcedureName(QStringLiteral("AmountStore_Read"));
  output.Parameters().ParamByName(u"@AmountID").SetValue(id);
  if (!c.expected) {
    // The error has to come from Open itself and not from a later look at the field, and the query
    // must be left closed.
    EXPECT_THROW(rows.Open(), EMoneyRange);
    EXPECT_FALSE(rows.Active());
    EXPECT_THROW(output.ExecProc(), EMoneyRange);
    return;
  }
  rows.Open();
  EXPECT_EQ(rows.FieldByName(u"Amount").AsCurrency(), rangeMoney(c.expected));
  output.ExecProc();
  // If the variant held another type, value() would return a zero TMoney; no amount in the table
  // is zero, so the comparison would fail.
  EXPECT_EQ(output.Parameters().ParamByName(u"@Amount").Value().value<TMoney>(), rangeMoney(c.expected));

  // And the other way: the amount as a parameter, stored and read again.
  TADOQuery write;
  write.SetConnection(&conn);
  write.SetSQL(QStringLiteral("UPDATE \"AmountStore\" SET \"Amount\" = :Amount WHERE \"AmountID\" = :ID"));
  // Passed as a TMoney and not as a double, which would lose the last digits of the 19-digit
  // limits.
  write.Parameters().ParamByName(u"Amount").SetValue(QVariant::fromValue(rangeMoney(c.expected)));
  write.Parameters().ParamByName(u"ID").SetValue(id);
  // A count of 1 shows that the key parameter matched the row; with no match the old value would
  // still be there and the check below would pass.
  EXPECT_EQ(write.ExecSQL(), 1);
  // The server turns the amount into text, so this check does not depend on the reading code
  // tested above. The column writes four decimals, "0.0100" for a cent, and ToString has to give
  // the same.
  const PgResult stored = conn.Exec(QStringLiteral("SELECT \"Amount\"::text FROM \"AmountStore\" WHERE \"AmountID\" = $1"),
                                    {SqlParam::Text(QByteArray::number(id))});
  EXPECT_EQ(QString::fromUtf8(stored.Value(0, 0)), rangeMoney(c.expected).ToString());
}

INSTANTIATE_TEST_SUITE_P(Limits, MoneyRoundTrip, ::testing::ValuesIn(kServerTexts),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
