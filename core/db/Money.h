#pragma once

#include "Exceptions.h"

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class QLocale;

// An amount, or the result of arithmetic on amounts, that falls outside
// what TMoney holds: it is refused rather than wrapped round to a wrong one.
class EMoneyRange : public Exception {
public:
  using Exception::Exception;
};

// A money amount: a signed count of ten-thousandths, exact in every operation
// the program does with it. Amounts are kept with four decimals and shown
// with two. Every operation whose exact result leaves the 64-bit range
// (about +-922,337,203,685,477.58) throws EMoneyRange.
class TMoney {
public:
  static constexpr int64_t Scale = 10000;

  constexpr TMoney() = default;
  static constexpr TMoney FromUnits(int64_t tenThousandths) {
    TMoney m;
    m.m_units = tenThousandths;
    return m;
  }
  static TMoney FromInt(int64_t whole);
  // The nearest amount, halves away from zero.
  static TMoney FromDouble(double value);
  // "12.3456", "-0.5", "+7": up to four decimals; anything else, or an
  // amount outside the range, is empty.
  static std::optional<TMoney> Parse(QStringView text);
  // The server's text of a numeric value (ASCII, zeros beyond the fourth
  // decimal allowed): empty when it is no amount (NaN, more decimals);
  // throws EMoneyRange when it is one outside the range.
  static std::optional<TMoney> FromServerText(const char *begin, const char *end);

  constexpr int64_t Units() const { return m_units; }
  double ToDouble() const { return double(m_units) / Scale; }
  // Plain text with four decimals, as the database writes numeric(19,4).
  QString ToString() const;

  constexpr auto operator<=>(const TMoney &) const = default;
  TMoney operator-() const;
  TMoney operator+(TMoney o) const;
  TMoney operator-(TMoney o) const;
  TMoney &operator+=(TMoney o) { return *this = *this + o; }
  TMoney &operator-=(TMoney o) { return *this = *this - o; }
  TMoney operator*(int64_t n) const;
  // Product of two amounts (a rate times a quantity) to four decimals,
  // halves away from zero.
  TMoney operator*(TMoney o) const;
  // Quotients to four decimals, halves away from zero; a zero divisor throws
  // EMoneyRange.
  TMoney operator/(int64_t n) const;
  TMoney operator/(TMoney o) const;

private:
  int64_t m_units = 0;
};
Q_DECLARE_METATYPE(TMoney)

// Rounds Value to Decimals places on its decimal digits: halves to the even
// neighbour with UseRound, halves away from zero without.
double RoundToDecimals(int Decimals, bool UseRound, double Value);

// The cent rule of amounts derived from rates, quantities and tax:
// RoundingType "1" takes every fraction of a cent up, "2" down, anything else
// neither; then the amount goes to the nearest cent, halves away from zero.
TMoney RoundCurrencyAmount(TMoney amount, QStringView roundingType);

// The amount as the locale writes currency with two decimals; negative
// amounts always in parentheses around symbol and digits.
QString FormatCurrencyAmount(TMoney amount, const QLocale &locale);
