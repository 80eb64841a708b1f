// What a sale invoice works out before the form shows it: its number from
// the options and its key, a line's tax and totals from the amount typed
// (worked out by the program and by the server from one table of cases),
// an amount typed into a credit note, and the accounting period check.

#include "AccountsFixture.h"

#include "ProcCall.h"
#include "SaleInvoiceLine.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace sale_invoice_line_test {

// --- numbering -------------------------------------------------------------

struct SaleInvoiceNumberCase {
  // Becomes the last part of the test's name through the generator given to
  // INSTANTIATE_TEST_SUITE_P, so it must be unique within the table and hold only letters, digits
  // and underscores.
  const char *label;
  const char *prefix;
  // Text rather than a number, so that a row can also pass an empty length.
  const char *digits;
  qint64 key;
  // Empty: refused.
  const char *number;
};

// The last two rows pin the limit from both sides. "INVOICE-" is 8 characters, so a padded length
// of 30 is cut to 12 digits, giving 20 in all. The 10 letters of "ABCDEFGHIJ" and an 11-digit key
// make 21 with no padding left to give up, and that is refused rather than shortened.
const SaleInvoiceNumberCase kSaleInvoiceNumberCases[] = {
    {"PaddedToTheLength", "INV", "6", 123, "INV000123"},
    {"ALongerKeyIsNeverCut", "INV", "6", 1234567, "INV1234567"},
    {"LengthNothingPadsNothing", "INV", "0", 123, "INV123"},
    {"AnEmptyLengthCountsAsNothing", "INV", "", 123, "INV123"},
    {"AnEmptyPrefix", "", "6", 123, "000123"},
    {"ACreditNote", "C", "6", 42, "C000042"},
    {"ThePaddingShrinksToFitTheInvoice", "INVOICE-", "30", 7, "INVOICE-000000000007"},
    {"APrefixAndKeyThatCannotFitAreRefused", "ABCDEFGHIJ", "0", 12345678901, ""},
};

class SaleInvoiceNumberTest : public ::testing::TestWithParam<SaleInvoiceNumberCase> {};

TEST_P(SaleInvoiceNumberTest, NumbersTheInvoice) {
  const SaleInvoiceNumberCase &c = GetParam();
  const QString prefix = QString::fromLatin1(c.prefix), digits = QString::fromLatin1(c.digits);
  // A row with no expected number must throw, and returns here because there is no result to
  // compare.
  if (!*c.number) {
    EXPECT_THROW(SaleInvoiceNumber(prefix, digits, c.key), Exception);
    return;
  }
  const QString number = SaleInvoiceNumber(prefix, digits, c.key);
  EXPECT_EQ(number, QString::fromLatin1(c.number));
  EXPECT_LE(number.size(), SaleInvoiceNumberLength);
}

INSTANTIATE_TEST_SUITE_P(Options, SaleInvoiceNumberTest, ::testing::ValuesIn(kSaleInvoiceNumberCases),
                         [](const auto &info) { return std::string(info.param.label); });

// --- typed and shown amounts -----------------------------------------------

struct SaleInvoiceTypedCase {
  const char *label;
  const char *typed;
  // sitCreditNote or sitInvoice; it decides the sign both when storing and when showing.
  int type;
  // Empty: no change.
  const char *stored;
  const char *shown;
};

// A credit note is stored negative whichever sign was typed, and shown without it: "-5" is stored
// as -5.0000 and shown as $5.00. The same text on an invoice keeps its meaning, so it shows as
// ($5.00).
const SaleInvoiceTypedCase kSaleInvoiceTypedCases[] = {
    {"ACreditNoteStoresTypedAmountsNegative", "1,234.50", sitCreditNote, "-1234.5000", "$1,234.50"},
    {"ACurrencySignIsDropped", "$1234.50", sitCreditNote, "-1234.5000", "$1,234.50"},
    {"ANegativeCreditStaysNegative", "-5", sitCreditNote, "-5.0000", "$5.00"},
    {"AnInvoiceKeepsTheSign", "1,234.50", sitInvoice, "1234.5000", "$1,234.50"},
    {"ANegativeInvoiceAmountShowsInParentheses", "-5", sitInvoice, "-5.0000", "($5.00)"},
    {"EmptyTextChangesNothing", "  ", sitCreditNote, "", ""},
};

class SaleInvoiceTypedTest : public ::testing::TestWithParam<SaleInvoiceTypedCase> {};

TEST_P(SaleInvoiceTypedTest, StoresAndShowsTheAmount) {
  const SaleInvoiceTypedCase &c = GetParam();
  // Fixed here so that the grouping comma and the dollar sign don't depend on the machine's own
  // locale.
  const QLocale au(QLocale::English, QLocale::Australia);
  // Starts false, so the check below passes only if the call sets it.
  bool valid = false;
  const std::optional<TMoney> stored = SaleInvoiceTypedAmount(QString::fromLatin1(c.typed), c.type, au, &valid);
  EXPECT_TRUE(valid);
  // Blank text is valid yet gives no amount, which keeps "nothing typed" apart from text that is
  // refused.
  if (!*c.stored) {
    EXPECT_FALSE(stored.has_value());
    return;
  }
  // An ASSERT, because the lines below dereference the optional and must not run when it is empty.
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->ToString(), QString::fromLatin1(c.stored));
  // Works from the stored amount, not the typed text, so the sign given on storing has to be
  // undone on showing.
  EXPECT_EQ(SaleInvoiceShownAmount(*stored, c.type, au), QString::fromLatin1(c.shown));
}

INSTANTIATE_TEST_SUITE_P(Amounts, SaleInvoiceTypedTest, ::testing::ValuesIn(kSaleInvoiceTypedCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(SaleInvoiceTypedAmountTest, TextThatIsNoAmountIsRefused) {
  // Starts true, the reverse of the test above, so the call has to clear it.
  bool valid = true;
  EXPECT_FALSE(SaleInvoiceTypedAmount(QStringLiteral("12x"), sitInvoice, QLocale(QLocale::English), &valid));
  EXPECT_FALSE(valid);
}

// --- a line's tax and totals -------------------------------------------------

struct SaleInvoiceLineCase {
  const char *label;
  const char *amount;
  const char *taxRate;
  // True when the amount is the total with tax in it, false when tax is still to be added.
  bool fromIncTax;
  // Applies to the tax, and the other part takes what is left. From 10 including 10 percent the
  // tax is 0.90909...: Up gives 0.91 and leaves 9.09, Down gives 0.90 and leaves 9.10.
  TRounding rounding;
  // Ex, tax and inc; ex empty when the line is refused.
  const char *ex, *tax, *inc;
};

// The one table the program and the server are checked against.
const SaleInvoiceLineCase kSaleInvoiceLineCases[] = {
    {"ExOneHundredAtTenPercent", "100", "10", false, TRounding::Nearest, "100.0000", "10.0000", "110.0000"},
    {"IncOneHundredAndTenAtTenPercent", "110", "10", true, TRounding::Nearest, "100.0000", "10.0000", "110.0000"},
    {"IncNinetyNineNinetyNine", "99.99", "10", true, TRounding::Nearest, "90.9000", "9.0900", "99.9900"},
    {"ExTaxToTheCentAddsUp", "33.33", "10", false, TRounding::Nearest, "33.3300", "3.3300", "36.6600"},
    {"IncTaxTakenUp", "10", "10", true, TRounding::Up, "9.0900", "0.9100", "10.0000"},
    {"IncTaxTakenDown", "10", "10", true, TRounding::Down, "9.1000", "0.9000", "10.0000"},
    {"ACreditFromIncTax", "-110", "10", true, TRounding::Nearest, "-100.0000", "-10.0000", "-110.0000"},
    {"NoTax", "12.34", "0", true, TRounding::Nearest, "12.3400", "0.0000", "12.3400"},
    {"ARateOfMinusAHundredFromATotalIsRefused", "5", "-100", true, TRounding::Nearest, "", "", ""},
};

// Used for amounts and tax rates alike. value() throws on text that doesn't parse, so a mistyped
// row fails instead of being tested as zero.
TMoney SaleInvoiceMoney(const char *text) { return TMoney::Parse(QString::fromLatin1(text)).value(); }

// Takes WithParamInterface rather than TestWithParam because AccountsTest already brings in the
// test base class, and a second one would be ambiguous.
class SaleInvoiceLineTest : public AccountsTest, public ::testing::WithParamInterface<SaleInvoiceLineCase> {};

TEST_P(SaleInvoiceLineTest, TheProgramAndTheServerWorkOutTheLineAlike) {
  const SaleInvoiceLineCase &c = GetParam();
  auto client = OrdinaryUser(false);
  // Kept as a lambda so the call is made only where its result is wanted: inside EXPECT_THROW for
  // a refused row, after the program's own figures otherwise.
  const auto server = [&] {
    return Call(*client, QStringLiteral("SaleInvoiceItem_Calculate"),
                {{QStringLiteral("Amount"), QVariant::fromValue(SaleInvoiceMoney(c.amount))},
                 {QStringLiteral("TaxRate"), QVariant::fromValue(SaleInvoiceMoney(c.taxRate))},
                 {QStringLiteral("FromIncTax"), c.fromIncTax},
                 {QStringLiteral("RoundingType"), int(c.rounding)}});
  };
  // Both sides must refuse the row, each with its own exception. At a rate of -100 every total
  // including tax is zero, so no amount before tax could give 5.
  if (!*c.ex) {
    EXPECT_THROW(SaleInvoiceLineAmounts(SaleInvoiceMoney(c.amount), SaleInvoiceMoney(c.taxRate), c.fromIncTax,
                                        c.rounding),
                 EMoneyRange);
    EXPECT_THROW(server(), EDatabaseError);
    return;
  }
  const QStringList expected{QString::fromLatin1(c.ex), QString::fromLatin1(c.tax), QString::fromLatin1(c.inc)};
  const TSaleInvoiceLineAmounts line =
      SaleInvoiceLineAmounts(SaleInvoiceMoney(c.amount), SaleInvoiceMoney(c.taxRate), c.fromIncTax, c.rounding);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((QStringList{line.TotalExcGST.ToString(), line.GSTAmount.ToString(), line.TotalIncGST.ToString()}),
            expected)
      << "the program";
  // The parts must add up exactly after rounding, as 90.90 and 9.09 do to 99.99.
  EXPECT_EQ(line.TotalExcGST + line.GSTAmount, line.TotalIncGST);
  const TProcCall answer = server();
  QStringList got;
  // Parsed and written out again so that amounts are compared in one format, however the server
  // spells its decimals.
  for (const char *output : {"TotalExcGST", "GSTAmount", "TotalIncGST"})
    got << TMoney::Parse(answer.Value(QString::fromLatin1(output)).toString()).value_or(TMoney()).ToString();
  EXPECT_EQ(got, expected) << "the server";
}

INSTANTIATE_TEST_SUITE_P(Cascade, SaleInvoiceLineTest, ::testing::ValuesIn(kSaleInvoiceLineCases),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the accounting period -----------------------------------------------------

class SaleInvoicePeriodTest : public AccountsTest {
protected:
  void SetUp() override {
    AccountsTest::SetUp();
    // CheckPeriod inserts its invoice with status 1. A row already there is left as it is.
    Sql(QStringLiteral("INSERT INTO \"LU_SaleInvoiceStatus\" (\"SaleInvoiceStatusID\", \"SaleInvoiceStatusDesc\") "
                       "VALUES (1, 'New') ON CONFLICT DO NOTHING"));
  }
  // The period check of an invoice dated day, inside the caller's
  // transaction that inserted it.
  TProcCall CheckPeriod(TADOConnection &c, const QString &day) {
    // The check runs on the same connection as the insert, so it sees the invoice though it is
    // never committed.
    c.BeginTrans();
    c.Execute(QStringLiteral("INSERT INTO \"SaleInvoice\" (\"SaleInvoiceID\", \"InvoiceNo\", \"SaleInvoiceStatusID\", "
                             "\"InvoiceDate\") VALUES (900, 'INV900', 1, '%1')")
                  .arg(day));
    TProcCall answer = Call(c, QStringLiteral("WebServiceOut_CheckSalesFiscalPeriod"),
                            {{QStringLiteral("SaleInvoiceID"), 900}});
    // Takes the invoice out again, which lets a test call this twice with the same key 900.
    c.RollbackTrans();
    return answer;
  }
  // Adding an integer to a date adds days in PostgreSQL, so this is ten days after the earliest
  // year starts: a start of 1 July gives 11 July.
  QString FirstYearDay() const {
    return Scalar(QStringLiteral("SELECT min(\"StartDate\") + 10 FROM \"LU_FinancialYear\""));
  }
};

TEST_F(SaleInvoicePeriodTest, ADateInAClosedYearIsClosedAndAnUninsertedInvoiceIsAnError) {
  auto client = OrdinaryUser(false);
  const QString day = FirstYearDay();
  // The same day is checked before and after the year is closed, so the differing answers come
  // from the InActive flag and not from the date.
  TProcCall open = CheckPeriod(*client, day);
  EXPECT_EQ(open.Value(QStringLiteral("Result")).toInt(), 0);
  EXPECT_TRUE(open.Value(QStringLiteral("IsOpen")).toBool());

  // Picks the year by the same earliest StartDate that FirstYearDay counts from; the two must go
  // on choosing the same year.
  Sql(QStringLiteral("UPDATE \"LU_FinancialYear\" SET \"InActive\" = true WHERE \"StartDate\" = "
                     "(SELECT min(\"StartDate\") FROM \"LU_FinancialYear\")"));
  TProcCall closed = CheckPeriod(*client, day);
  // A closed period is an ordinary answer, not an error: Result stays 0 and only IsOpen changes.
  EXPECT_EQ(closed.Value(QStringLiteral("Result")).toInt(), 0);
  EXPECT_FALSE(closed.Value(QStringLiteral("IsOpen")).toBool());

  // Key 901 is never inserted, and the call reports that through Result and Message rather than by
  // throwing.
  TProcCall missing = Call(*client, QStringLiteral("WebServiceOut_CheckSalesFiscalPeriod"),
                           {{QStringLiteral("SaleInvoiceID"), 901}});
  EXPECT_EQ(missing.Value(QStringLiteral("Result")).toInt(), 1);
  EXPECT_EQ(missing.Value(QStringLiteral("Message")).toString(), QStringLiteral("Sale invoice 901 does not exist."));
}

TEST_F(SaleInvoicePeriodTest, ASessionThatHasNotLoggedInIsRefused) {
  auto stranger = NotLoggedIn();
  // 42501 is PostgreSQL's code for insufficient privilege. Invoice 1 need not exist, since a
  // missing invoice would be answered with Result 1 and not with this state.
  EXPECT_EQ(StateOf(*stranger, QStringLiteral("SELECT * FROM \"WebServiceOut_CheckSalesFiscalPeriod\"(1)")),
            QStringLiteral("42501"));
  // The calculation is refused as well, though its arguments are plain figures that name no
  // invoice.
  EXPECT_EQ(StateOf(*stranger, QStringLiteral("SELECT * FROM \"SaleInvoiceItem_Calculate\"(1, 1, false, 0)")),
            QStringLiteral("42501"));
}

} // namespace sale_invoice_line_test
