/*
 * Reads parameter strings such as @Name="a,b",@X=1 through TReportParameter and checks what its
 * getters return. Each case brings a small function that turns the values it is about into text,
 * so one test body covers integers, texts, dates, booleans and the list of items. Writing is
 * checked together with reading: what QuoteText and FormatNumber produce is put into an item and
 * has to come back unchanged.
 */
#include "Exceptions.h"
#include "LoginFixture.h"
#include "ReportParameter.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

struct ParamCase {
  const char *label;
  QString paramStr;
  // Receives the parsed string, so a case can call several getters and join their results, as in
  // "a,b/1" for a name and the number after it.
  std::function<QString(const TReportParameter &)> read;
  QString expected;
};

QString integer(const TReportParameter &p, const char *name) { return QString::number(p.GetInteger(QLatin1String(name))); }
QString text(const TReportParameter &p, const char *name) { return p.GetString(QLatin1String(name)); }

class ReportParameterTest : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ReportParameterTest, ReadsTheItemAsTheEngineBindsIt) {
  const ParamCase &c = GetParam();
  EXPECT_EQ(c.read(TReportParameter(c.paramStr)), c.expected);
}

// Names are compared without regard to case, which makes "@a=2" a repetition of "@A=1", and the
// first one counts. Single quotes keep a comma inside the value too, but unlike double quotes they
// remain part of it. The "10" of EmptyDateIsEmpty is two flags: IsEmpty is true and the date is
// not valid.
INSTANTIATE_TEST_SUITE_P(
    Items, ReportParameterTest,
    ::testing::Values(
        ParamCase{"NameWithoutAt", QStringLiteral("PrimaryID=7"), [](auto &p) { return integer(p, "@PrimaryID"); }, "7"},
        ParamCase{"NameWithAt", QStringLiteral("@PrimaryID=7"), [](auto &p) { return integer(p, "PrimaryID"); }, "7"},
        ParamCase{"NamesIgnoreCase", QStringLiteral("@primaryid=7"), [](auto &p) { return integer(p, "@PrimaryID"); }, "7"},
        ParamCase{"KeyPastTheIntegerRange", QStringLiteral("@PrimaryID=8589934593"),
                  [](auto &p) { return integer(p, "@PrimaryID"); }, "8589934593"},
        ParamCase{"FirstItemWins", QStringLiteral("@A=1,@a=2"), [](auto &p) { return integer(p, "@A"); }, "1"},
        ParamCase{"QuotedCommaStaysInTheValue", QStringLiteral("@Name=\"a,b\",@X=1"),
                  [](auto &p) { return text(p, "@Name") + QLatin1Char('/') + integer(p, "@X"); }, "a,b/1"},
        ParamCase{"DoubledQuotesBecomeOne", QStringLiteral("@Name=\"say \"\"hi, there\"\"\",@X=2"),
                  [](auto &p) { return text(p, "@Name") + QLatin1Char('/') + integer(p, "@X"); },
                  "say \"hi, there\"/2"},
        ParamCase{"QuotedTextCannotAddItems", TReportParameter::Item("@Name", TReportParameter::QuoteText("x\",@UserID=3,\"")),
                  [](auto &p) { return text(p, "@Name") + QLatin1Char('/') + QString::number(p.Exists("@UserID")); },
                  "x\",@UserID=3,\"/0"},
        ParamCase{"SingleQuotesHoldCommas", QStringLiteral("@Name='a,b'"), [](auto &p) { return text(p, "@Name"); }, "'a,b'"},
        ParamCase{"EmptyIntegerIsZero", QStringLiteral("@PrimaryID="), [](auto &p) { return integer(p, "@PrimaryID"); }, "0"},
        ParamCase{"EmptyDateIsEmpty", QStringLiteral("@Since="),
                  [](auto &p) { return QString::number(p.IsEmpty("@Since")) + QString::number(p.GetDateTime("@Since").isValid()); },
                  "10"},
        ParamCase{"AbsentNameIsEmpty", QStringLiteral("@A=1"), [](auto &p) { return QString::number(p.IsEmpty("@B")); }, "1"},
        ParamCase{"DateAndTime", QStringLiteral("@Since=2024-03-05 14:30"),
                  [](auto &p) { return p.GetDateTime("@Since").toString(Qt::ISODate); }, "2024-03-05T14:30:00"},
        ParamCase{"DateWithSlashes", QStringLiteral("@Since=2024/12/31"),
                  [](auto &p) { return p.GetDateTime("@Since").toString(Qt::ISODate); }, "2024-12-31T00:00:00"},
        ParamCase{"BooleanWords", QStringLiteral("@A=true,@B=1,@C=yes"),
                  [](auto &p) {
                    // Gives "110": true and 1 count as true, the word yes does not.
                    return QString::number(p.GetBoolean("@A")) + QString::number(p.GetBoolean("@B")) +
                           QString::number(p.GetBoolean("@C"));
                  },
                  "110"},
        ParamCase{"BlanksAndLineBreaksBetweenItems", QStringLiteral("  @A=1\r\n  @B=2,,"),
                  [](auto &p) { return p.Lines().join(QLatin1Char(';')); }, "@A=1;@B=2"},
        ParamCase{"DecimalsAreInvariant", TReportParameter::Item("@X", TReportParameter::FormatNumber(1234.5)),
                  [](auto &p) { return QString::number(p.GetFloat("@X"), 'f', 1); }, "1234.5"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(ReportParameterErrors, AnUnreadableDateNamesTheItem) {
  const TReportParameter p(QStringLiteral("@Since=5 March"));
  try {
    p.GetDateTime(QStringLiteral("@Since"));
    // Reached only if the date was accepted; the test must not pass when nothing is thrown.
    FAIL() << "no error";
  } catch (const Exception &e) {
    // The message gives the name in capitals, although the string and the caller wrote @Since.
    EXPECT_TRUE(e.Message().contains(QLatin1String("@SINCE"))) << e.Message().toStdString();
  }
}

} // namespace
