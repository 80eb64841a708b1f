/*
 * Computes, reads and writes amounts held as 64-bit counts of ten-thousandths. The integer
 * operators work in 128 bits, where the product of two 64-bit counts still fits, round once
 * through quotientRounded when they divide, and end in checked, which narrows the result or throws
 * EMoneyRange. Text goes through readAmount for both Parse and FromServerText, so no double takes
 * part. A double enters by FromDouble, which lets RoundToDecimals round its decimal digits first.
 * The cent rule and the currency text build on the same helpers.
 */
#include "Money.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Held in 128 bits so that comparisons with wide results, and kMaxUnits + 1 in readAmount, do not
// overflow.
constexpr __int128 kMinUnits = INT64_MIN, kMaxUnits = INT64_MAX;

[[noreturn]] void outOfRange(const QString &what) {
  throw EMoneyRange(QStringLiteral("%1 is outside the range of amounts (-922,337,203,685,477.5808 to "
                                   "922,337,203,685,477.5807).").arg(what));
}

// An exact result as an amount, or the range error naming the operation.
TMoney checked(__int128 units, const char *operation) {
  if (units < kMinUnits || units > kMaxUnits)
    outOfRange(QStringLiteral("The result of %1").arg(QLatin1String(operation)));
  return TMoney::FromUnits(int64_t(units));
}

// n / d rounded to the nearest integer, halves away from zero (d != 0).
__int128 quotientRounded(__int128 n, __int128 d) {
  // The sign moves to n so that the remainder test below can assume a positive divisor.
  if (d < 0) {
    n = -n;
    d = -d;
  }
  // Division truncates toward zero and r takes the sign of n: -15 / 10 gives q = -1 and r = -5,
  // and twice 5 reaches 10, so the result is -2. The direction comes from n, not q, because q is 0
  // for -5 / 10, which must become -1.
  const __int128 q = n / d, r = n % d;
  if (2 * (r < 0 ? -r : r) >= d)
    return n < 0 ? q - 1 : q + 1;
  return q;
}

enum class TextKind { Amount, NotAnAmount, OutOfRange };

// Reads [+-]digits[.digits] into ten-thousandths. classify gives a digit's
// value, or -1 for anything that is not a digit. Decimals beyond the fourth
// are allowed only when zero and zerosBeyond is set.
template <typename Char, typename Classify>
TextKind readAmount(const Char *p, const Char *end, Classify classify, bool zerosBeyond, int64_t &units) {
  auto is = [](Char c, char ascii) { return c == Char(char16_t(ascii)); };
  bool negative = false;
  if (p < end && (is(*p, '-') || is(*p, '+')))
    negative = is(*p++, '-');
  __int128 value = 0;
  int digits = 0;
  bool tooLarge = false;
  for (int d; p < end && (d = classify(*p)) >= 0; ++p, ++digits) {
    value = value * 10 + d;
    tooLarge = tooLarge || value > kMaxUnits; // stops growing long before it could wrap
    if (tooLarge)
      value = kMaxUnits + 1;
  }
  // Even the pinned value times 10,000 is far inside 128 bits and still over the limit, so the
  // range test at the end catches it.
  value *= TMoney::Scale;
  if (p < end && is(*p, '.')) {
    ++p;
    __int128 place = TMoney::Scale / 10;
    // Each decimal is worth a tenth of the one before, from 1000 units down to 1: "12.3456" is
    // 120000 + 3000 + 400 + 50 + 6 = 123456 units.
    for (int d, n = 0; p < end && (d = classify(*p)) >= 0; ++p, ++n, ++digits) {
      if (n >= 4) {
        if (d != 0 || !zerosBeyond)
          return TextKind::NotAnAmount;
        continue;
      }
      value += d * place;
      place /= 10;
    }
  }
  // Leftover characters, spaces included, and text without a digit ("-", ".") are refused, while
  // "5." and ".5" pass. This comes before the range test, so malformed text is NotAnAmount however
  // large its number.
  if (p != end || digits == 0)
    return TextKind::NotAnAmount;
  if (negative)
    value = -value;
  // Tested after the sign is applied, because the lowest amount is one unit further from zero than
  // the highest.
  if (value < kMinUnits || value > kMaxUnits)
    return TextKind::OutOfRange;
  units = int64_t(value);
  return TextKind::Amount;
}

// Rounds toward positive infinity for d > 0. Truncation already does that for negative n: 12345 /
// 100 gives 124, but -12345 / 100 gives -123.
int64_t divideCeil(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return (n % d != 0 && n > 0) ? q + 1 : q;
}

// The mirror of divideCeil, also for d > 0: -12345 / 100 gives -124 and 12345 / 100 gives 123.
int64_t divideFloor(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

// QVariant(amount).toDouble(), toString() and the like work as for numbers.
const bool kConvertersRegistered = [] {
  QMetaType::registerConverter<TMoney, double>(&TMoney::ToDouble);
  QMetaType::registerConverter<TMoney, QString>(&TMoney::ToString);
  // Whole units only, cut toward zero: -1.5000 becomes -1.
  QMetaType::registerConverter<TMoney, qlonglong>([](const TMoney &m) { return qlonglong(m.Units() / TMoney::Scale); });
  QMetaType::registerConverter<TMoney, int>([](const TMoney &m) { return int(m.Units() / TMoney::Scale); });
  return true;
}();

} // namespace

TMoney TMoney::FromInt(int64_t whole) { return checked(__int128(whole) * Scale, "an amount of whole units"); }

TMoney TMoney::FromDouble(double value) {
  // Rounded on the decimal digits first, so 1.00005 is 1.0001, not 1.0000.
  const double units = std::round(RoundToDecimals(4, false, value) * Scale);
  // 2^63 as a double: the first value that no longer fits.
  constexpr double limit = 9223372036854775808.0;
  // Written as a negated test so that NaN, for which both comparisons are false, is refused along
  // with infinities and numbers too large.
  if (!(units >= -limit && units < limit))
    outOfRange(QStringLiteral("The number %1").arg(value, 0, 'g', 17));
  return FromUnits(int64_t(units));
}

std::optional<TMoney> TMoney::Parse(QStringView text) {
  int64_t units = 0;
  // isDigit accepts the decimal digits of other scripts too, unlike the ASCII test in
  // FromServerText.
  const auto digit = [](QChar c) { return c.isDigit() ? c.digitValue() : -1; };
  if (readAmount(text.data(), text.data() + text.size(), digit, false, units) != TextKind::Amount)
    return std::nullopt;
  return FromUnits(units);
}

std::optional<TMoney> TMoney::FromServerText(const char *begin, const char *end) {
  int64_t units = 0;
  const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : -1; };
  switch (readAmount(begin, end, digit, true, units)) {
  case TextKind::Amount: return FromUnits(units);
  case TextKind::NotAnAmount: return std::nullopt;
  case TextKind::OutOfRange: break;
  }
  outOfRange(QStringLiteral("The amount %1 from the database").arg(QString::fromLatin1(begin, end - begin)));
}

QString TMoney::ToString() const {
  // Adding one before negating keeps the lowest count from overflowing; the one is added back in
  // unsigned arithmetic. The sign is written separately because a whole part of 0 would lose it:
  // -5000 units are "-0.5000".
  const uint64_t magnitude = m_units < 0 ? uint64_t(-(m_units + 1)) + 1 : uint64_t(m_units);
  return QStringLiteral("%1%2.%3")
      .arg(m_units < 0 ? QStringLiteral("-") : QString())
      .arg(magnitude / Scale)
      .arg(magnitude % Scale, 4, 10, QLatin1Char('0'));
}

TMoney TMoney::operator-() const { return checked(-__int128(m_units), "a negation"); }

TMoney TMoney::operator+(TMoney o) const { return checked(__int128(m_units) + o.m_units, "an addition"); }

TMoney TMoney::operator-(TMoney o) const { return checked(__int128(m_units) - o.m_units, "a subtraction"); }

TMoney TMoney::operator*(int64_t n) const { return checked(__int128(m_units) * n, "a multiplication"); }

TMoney TMoney::operator*(TMoney o) const {
  // The raw product carries the scale twice, so one is divided out: 1.5 x 0.25 is 15000 x 2500 /
  // 10000 = 3750 units, or 0.3750.
  return checked(quotientRounded(__int128(m_units) * o.m_units, Scale), "a multiplication");
}

TMoney TMoney::operator/(int64_t n) const {
  if (n == 0)
    throw EMoneyRange(QStringLiteral("An amount cannot be divided by zero."));
  return checked(quotientRounded(m_units, n), "a division");
}

TMoney TMoney::operator/(TMoney o) const {
  if (o.m_units == 0)
    throw EMoneyRange(QStringLiteral("An amount cannot be divided by zero."));
  // Scaling up before dividing keeps the four decimals: 1 / 3 is 10000 x 10000 / 30000, which
  // rounds to 3333 units.
  return checked(quotientRounded(__int128(m_units) * Scale, o.m_units), "a division");
}

double RoundToDecimals(int Decimals, bool UseRound, double Value) {
  if (!std::isfinite(Value))
    return Value;
  // Work on the shortest decimal digits that name the double.
  char buffer[64];
  // For 1.00005 this writes 1.00005e+00, giving the digits 100005 and exponent 0. With four
  // decimals keep is 5, so 10000 is kept and 5 dropped: an exact half, which becomes 1.0001, or
  // stays 1.0000 with UseRound because the last kept digit is even.
  const auto res = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::scientific);
  const std::string text(buffer, res.ptr);
  const size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  const int exponent = std::stoi(text.substr(e + 1));
  const bool negative = mantissa[0] == '-';
  if (negative)
    mantissa.erase(0, 1);
  std::string digits;
  for (char c : mantissa)
    if (c != '.')
      digits += c;
  // Value = 0.digits * 10^(exponent + 1); keep (exponent + 1 + Decimals) digits.
  const int keep = exponent + 1 + Decimals;
  // The value is below a tenth of the last place, so it rounds to zero, with its sign kept.
  if (keep < 0)
    return 0.0 * (negative ? -1 : 1);
  // No digit lies beyond the wanted places, so the double is returned untouched.
  if (keep >= int(digits.size()))
    return Value;
  std::string kept = digits.substr(0, size_t(keep));
  const std::string dropped = digits.substr(size_t(keep));
  bool up;
  const char first = dropped[0];
  const bool restZero = dropped.find_first_not_of('0', 1) == std::string::npos;
  if (first > '5' || (first == '5' && !restZero))
    up = true;
  else if (first < '5')
    up = false;
  else if (UseRound)
    up = !kept.empty() && (kept.back() - '0') % 2 == 1; // half: to the even neighbour
  else
    up = true;                                           // half: away from zero
  if (up) {
    // Carries through trailing nines: 9.99995 to four decimals keeps 99999, which turns into 00000
    // and gains a leading 1, so 100000 units of 0.0001 make 10. An empty kept (0.00005) becomes
    // just 1.
    int i = int(kept.size()) - 1;
    while (i >= 0 && kept[size_t(i)] == '9')
      kept[size_t(i--)] = '0';
    if (i >= 0)
      ++kept[size_t(i)];
    else
      kept.insert(kept.begin(), '1');
  }
  // The kept digits count units of 10^-Decimals.
  std::string out(negative ? "-" : "");
  out += kept.empty() ? std::string("0") : kept;
  out += 'e';
  out += std::to_string(-Decimals);
  double result = 0;
  std::from_chars(out.data(), out.data() + out.size(), result);
  return result;
}

TMoney RoundCurrencyAmount(TMoney amount, QStringView roundingType) {
  constexpr int64_t cent = TMoney::Scale / 100;
  int64_t units = amount.Units();
  if (roundingType == u"1")
    units = checked(__int128(divideCeil(units, cent)) * cent, "a rounding up").Units();
  else if (roundingType == u"2")
    units = checked(__int128(divideFloor(units, cent)) * cent, "a rounding down").Units();
  // After a rounding up or down the units are whole cents already and this changes nothing. For
  // 1.2301, "1" gives 1.24 and "2" gives 1.23. Up means toward positive infinity, so -1.2301 goes
  // up to -1.23.
  return checked(quotientRounded(units, cent) * cent, "a rounding to cents");
}

QString FormatCurrencyAmount(TMoney amount, const QLocale &locale) {
  // Rounded before the sign is looked at, so -0.0040 becomes zero and is shown without
  // parentheses.
  const TMoney cents = RoundCurrencyAmount(amount, u"");
  const int64_t units = cents.Units();
  const uint64_t magnitude = units < 0 ? uint64_t(-(units + 1)) + 1 : uint64_t(units);
  const uint64_t whole = magnitude / TMoney::Scale;
  const uint64_t hundredths = magnitude % TMoney::Scale / 100;
  const QString number = locale.toString(qulonglong(whole)) + locale.decimalPoint() +
                         QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'));
  // The locale's own placement of the symbol, taken from a one.
  QString form = locale.toCurrencyString(qlonglong(1));
  const int one = form.indexOf(QLatin1Char('1'));
  form.replace(one, 1, number);
  return units < 0 ? QLatin1Char('(') + form + QLatin1Char(')') : form;
}
