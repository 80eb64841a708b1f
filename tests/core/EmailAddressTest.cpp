/*
 * Runs TMainDM's address check and its bit test over tables of inputs with their expected answers.
 * Each row of kEmailCases becomes a test of its own, named by the row, while the bit rows share
 * one test and one loop. Both functions are called on the class, with no data module created.
 */
#include "DMMain.h"

#include <gtest/gtest.h>

namespace {

struct EmailCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char *name;
  // Read up to its terminating zero, so a row can't hold a zero character.
  const char16_t *text;
  bool valid;
};

// The rows pin both sides of each rule. A domain needs two labels, so "localhost" fails while the
// figures of "127.0" pass. Letters beyond ASCII pass before the at sign and fail after it. Spaces
// pass inside quotes, but a carriage return does not.
const EmailCase kEmailCases[] = {
    {"DottedLocalPartTwoLabelDomain", u"first.last@example.com", true},
    {"OneLabelDomain", u"someone@localhost", false},
    {"DomainLabelEndingWithHyphen", u"someone@exam-.com", false},
    {"QuotedLocalPartWithSpace", u"\"first last\"@example.com", true},
    {"DomainEndingWithDot", u"someone@example.com.", false},
    {"TwoDotsInLocalPart", u"first..last@example.com", false},
    {"SlashInLocalPart", u"first/last@example.com", false},
    {"Empty", u"", false},
    {"ThreeLabels", u"a@mail.example.com.au", true},
    {"HyphensInsideALabel", u"a@my--mail-host.example.com", true},
    {"DigitsOnlyDomain", u"a@127.0", true},
    {"LocalPartStartingWithDot", u".a@example.com", false},
    {"LocalPartEndingWithDot", u"a.@example.com", false},
    {"NoLocalPart", u"@example.com", false},
    {"NoDomain", u"someone@", false},
    {"TwoAtSigns", u"a@b@example.com", false},
    {"DomainLabelStartingWithHyphen", u"a@-example.com", false},
    {"EmptyDomainLabel", u"a@example..com", false},
    {"UnderscoreInDomain", u"a@my_host.com", false},
    {"PlusAndOtherAtomSigns", u"a+b!#$%&'*=?^`{|}~-@example.com", true},
    {"EscapedQuoteInQuotedPart", u"\"a\\\"b\"@example.com", true},
    {"TextAfterQuotedPart", u"\"a\"b@example.com", false},
    {"QuotedPartThenDottedAtom", u"\"a b\".c@example.com", true},
    {"CarriageReturnInQuotedPart", u"\"a\rb\"@example.com", false},
    {"UnclosedQuote", u"\"ab@example.com", false},
    {"AccentedLocalPart", u"j\u00f6rg@example.de", true},
    {"AccentedDomain", u"a@b\u00fccher.de", false},
    {"ControlCharacterInLocalPart", u"a\tb@example.com", false},
    {"DeleteCharacterInLocalPart", u"a\u007fb@example.com", false},
    {"SpaceInLocalPart", u"a b@example.com", false},
    {"BracketedDomain", u"a@[127.0.0.1]", false},
    {"TrailingSpace", u"a@example.com ", false},
};

class EmailAddressTest : public ::testing::TestWithParam<EmailCase> {};

TEST_P(EmailAddressTest, ScansTheAddress) {
  EXPECT_EQ(TMainDM::IsValidEmailAddress(QString::fromUtf16(GetParam().text)), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmailAddressTest, ::testing::ValuesIn(kEmailCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The bit number wraps at 32: 33 reads bit 1, which is set in 0b10, and -1 reads bit 31, the top
// bit of 0x80000000.
TEST(BitTest, ReadsBitNumberModulo32) {
  const struct {
    quint32 value;
    int bit;
    bool set;
  } cases[] = {
      {0b101u, 0, true},  {0b101u, 1, false}, {0b101u, 2, true},       {0b101u, 3, false},
      {0x80000000u, 31, true}, {0x80000000u, 30, false}, {0b10u, 33, true}, {0b10u, 32, false},
      {0x80000000u, -1, true}, {0u, 5, false},   {0xFFFFFFFFu, 17, true},
  };
  // The streamed value and bit number tell which row failed, since the rows share one test.
  for (const auto &c : cases)
    EXPECT_EQ(TMainDM::IsBitSet(c.value, c.bit), c.set) << c.value << " bit " << c.bit;
}

} // namespace
