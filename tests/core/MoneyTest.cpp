#include "Crc32.h"
#include "Money.h"

#include <QBuffer>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

TMoney money(const char *text) { return *TMoney::Parse(QString::fromLatin1(text)); }

struct RoundingCase {
  const char *amount;
  const char *roundingType;
  const char *expected;
};

class RoundCurrencyTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(RoundCurrencyTest, RoundsOnceToTheNearestCentAfterTheCentRule) {
  const RoundingCase &c = GetParam();
  EXPECT_EQ(RoundCurrencyAmount(money(c.amount), QString::fromLatin1(c.roundingType)), money(c.expected))
      << c.amount << " with rounding type \"" << c.roundingType << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, RoundCurrencyTest,
    ::testing::Values(RoundingCase{"12.3444", "", "12.34"}, RoundingCase{"12.3446", "", "12.34"},
                      RoundingCase{"12.3449", "", "12.34"}, RoundingCase{"12.3450", "", "12.35"},
                      RoundingCase{"1.2345", "", "1.23"}, RoundingCase{"0.2045", "", "0.20"},
                      RoundingCase{"-12.3450", "", "-12.35"}, RoundingCase{"-1.2346", "", "-1.23"},
                      RoundingCase{"12.3401", "1", "12.35"}, RoundingCase{"-12.3401", "1", "-12.34"},
                      RoundingCase{"12.3499", "2", "12.34"}, RoundingCase{"-12.3401", "2", "-12.35"},
                      RoundingCase{"12.3400", "1", "12.34"}, RoundingCase{"0.0050", "", "0.01"},
                      RoundingCase{"-0.0050", "", "-0.01"}, RoundingCase{"5", "x", "5.00"},
                      // Far beyond the 32-bit range of cents: still exact.
                      RoundingCase{"92233720368.4750", "", "92233720368.48"},
                      RoundingCase{"-92233720368.4701", "1", "-92233720368.47"}));

struct DecimalsCase {
  int decimals;
  bool useRound;
  double value;
  double expected;
};

class RoundToDecimalsTest : public ::testing::TestWithParam<DecimalsCase> {};

TEST_P(RoundToDecimalsTest, RoundsTheDecimalDigitsNotTheBinaryFraction) {
  const DecimalsCase &c = GetParam();
  EXPECT_DOUBLE_EQ(RoundToDecimals(c.decimals, c.useRound, c.value), c.expected)
      << c.value << " to " << c.decimals << (c.useRound ? " (halves to even)" : " (halves away)");
}

INSTANTIATE_TEST_SUITE_P(
    Values, RoundToDecimalsTest,
    ::testing::Values(DecimalsCase{2, false, 1.005, 1.01},   // binary 1.00499999...
                      DecimalsCase{2, true, 1.005, 1.00},    // half to the even 0
                      DecimalsCase{2, true, 1.015, 1.02},    // half to the even 2
                      DecimalsCase{2, false, -2.675, -2.68},
                      DecimalsCase{2, false, 12.3446, 12.34},
                      DecimalsCase{0, false, 0.5, 1.0}, DecimalsCase{0, true, 0.5, 0.0},
                      DecimalsCase{0, true, 1.5, 2.0}, DecimalsCase{1, false, 9.96, 10.0},
                      DecimalsCase{3, false, 0.0004, 0.0}, DecimalsCase{2, false, 7.0, 7.0},
                      DecimalsCase{-1, false, 125.0, 130.0}));

TEST(MoneyTest, ParsesExactlyAndRefusesWhatIsNotAnAmount) {
  EXPECT_EQ(money("12.3456").Units(), 123456);
  EXPECT_EQ(money("-0.5").Units(), -5000);
  EXPECT_EQ(money("+7").Units(), 70000);
  EXPECT_EQ(money(".25").Units(), 2500);
  EXPECT_EQ(money("922337203685477.5807").Units(), INT64_MAX);
  EXPECT_EQ(money("-922337203685477.5807").Units(), -INT64_MAX);
  for (const char *bad : {"", "-", "1.23456", "12a", "1,000.00", " 1", "1e3", ".", "922337203685477.5808",
                          "99999999999999999999"})
    EXPECT_FALSE(TMoney::Parse(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(MoneyTest, WritesFourDecimalsAsTheDatabaseDoes) {
  EXPECT_EQ(money("12.3").ToString(), QStringLiteral("12.3000"));
  EXPECT_EQ(money("-0.0001").ToString(), QStringLiteral("-0.0001"));
  EXPECT_EQ(TMoney::FromUnits(INT64_MIN).ToString(), QStringLiteral("-922337203685477.5808"));
}

TEST(MoneyTest, ProductsAndDoublesRoundToFourDecimalsHalvesAway) {
  EXPECT_EQ(money("1.2345") * money("2"), money("2.4690"));
  EXPECT_EQ(money("0.0001") * money("0.5"), money("0.0001"));
  EXPECT_EQ(money("-0.0001") * money("0.5"), money("-0.0001"));
  EXPECT_EQ(money("33.3333") * money("3"), money("99.9999"));
  EXPECT_EQ(TMoney::FromDouble(1.00005), money("1.0001"));
  EXPECT_EQ(TMoney::FromDouble(0.1), money("0.1"));
  EXPECT_EQ(TMoney::FromDouble(-2.00005), money("-2.0001"));
}

TEST(MoneyTest, FormatsNegativeAmountsInParenthesesWhateverTheLocale) {
  const QLocale au(QLocale::English, QLocale::Australia);
  EXPECT_EQ(FormatCurrencyAmount(money("-1234.5"), au), QStringLiteral("($1,234.50)"));
  EXPECT_EQ(FormatCurrencyAmount(money("1234.567"), au), QStringLiteral("$1,234.57"));
  EXPECT_EQ(FormatCurrencyAmount(money("0"), au), QStringLiteral("$0.00"));
  // Eighteen significant digits stay exact.
  EXPECT_EQ(FormatCurrencyAmount(money("922337203685477.58"), au), QStringLiteral("$922,337,203,685,477.58"));
  // A locale that writes negative amounts with a minus sign still gets parentheses.
  const QLocale de(QLocale::German, QLocale::Germany);
  const QString german = FormatCurrencyAmount(money("-1234.5"), de);
  EXPECT_TRUE(german.startsWith(QLatin1Char('(')) && german.endsWith(QLatin1Char(')'))) << german.toStdString();
  EXPECT_TRUE(german.contains(QStringLiteral("1.234,50"))) << german.toStdString();
  EXPECT_FALSE(german.contains(QLatin1Char('-')));
}

TEST(Crc32Test, MatchesTheKnownValuesWithoutInversion) {
  QByteArray abc("abc");
  QBuffer stream(&abc);
  stream.open(QIODevice::ReadOnly);
  EXPECT_EQ(StreamCrc32(stream, 0), 0xCA6598D0u);

  // Blocks of 2048 bytes and a last short one give what one pass gives.
  QByteArray big(5000, '\0');
  for (int i = 0; i < big.size(); ++i)
    big[i] = char(i * 7);
  QBuffer bigStream(&big);
  bigStream.open(QIODevice::ReadOnly);
  EXPECT_EQ(StreamCrc32(bigStream, 0), BufferCrc32(big.constData(), big.size(), 0));
  EXPECT_NE(BufferCrc32(big.constData(), big.size(), 0), BufferCrc32(big.constData(), big.size() - 1, 0));
}

} // namespace
