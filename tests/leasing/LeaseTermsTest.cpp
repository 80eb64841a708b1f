// The term of a lease as its details show it: the calendar difference of
// its start and the day after its expiry, where a last day of a month
// counts as day 0 of the next.

#include "LeaseTerms.h"

#include <gtest/gtest.h>

namespace {

struct TermsCase {
  const char *label;
  QDate start;
  QDate expiry;
  const char *terms;
};

class LeaseTermsTest : public ::testing::TestWithParam<TermsCase> {};

TEST_P(LeaseTermsTest, TheTermsReadAsTheCalendarDifference) {
  const TermsCase &c = GetParam();
  EXPECT_EQ(LeaseTermsText(c.start, c.expiry), QString::fromLatin1(c.terms));
}

INSTANTIATE_TEST_SUITE_P(
    Terms, LeaseTermsTest,
    ::testing::Values(TermsCase{"five_years", QDate(2020, 7, 1), QDate(2025, 6, 30), "5 Yr - 0 Mth - 0 Day"},
                      TermsCase{"to_a_month_end", QDate(2021, 1, 31), QDate(2021, 2, 27), "0 Yr - 1 Mth - 0 Day"},
                      TermsCase{"a_day_short", QDate(2021, 1, 31), QDate(2021, 2, 26), "0 Yr - 0 Mth - 27 Day"},
                      TermsCase{"over_a_year_end", QDate(2020, 11, 15), QDate(2021, 2, 9), "0 Yr - 2 Mth - 26 Day"},
                      TermsCase{"december_end", QDate(2020, 12, 31), QDate(2021, 1, 14), "0 Yr - 0 Mth - 15 Day"},
                      TermsCase{"one_day", QDate(2024, 3, 5), QDate(2024, 3, 5), "0 Yr - 0 Mth - 1 Day"},
                      TermsCase{"no_expiry", QDate(2024, 3, 5), QDate(), ""},
                      TermsCase{"no_start", QDate(), QDate(2024, 3, 5), ""}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
