#include "Money.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// n / d rounded to the nearest integer, halves away from zero (d > 0).
int64_t divideRounded(int64_t n, int64_t d) {
  const int64_t q = n / d, r = n % d;
  if (2 * (r < 0 ? -r : r) >= d)
    return n < 0 ? q - 1 : q + 1;
  return q;
}

int64_t divideCeil(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return (n % d != 0 && n > 0) ? q + 1 : q;
}

int64_t divideFloor(int64_t n, int64_t d) {
  const int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

// QVariant(amount).toDouble(), toString() and the like work as for numbers.
const bool kConvertersRegistered = [] {
  QMetaType::registerConverter<TMoney, double>(&TMoney::ToDouble);
  QMetaType::registerConverter<TMoney, QString>(&TMoney::ToString);
  QMetaType::registerConverter<TMoney, qlonglong>([](const TMoney &m) { return qlonglong(m.Units() / TMoney::Scale); });
  QMetaType::registerConverter<TMoney, int>([](const TMoney &m) { return int(m.Units() / TMoney::Scale); });
  return true;
}();

} // namespace

TMoney TMoney::FromDouble(double value) {
  // Rounded on the decimal digits first, so 1.00005 is 1.0001, not 1.0000.
  return FromUnits(std::llround(RoundToDecimals(4, false, value) * Scale));
}

std::optional<TMoney> TMoney::Parse(QStringView text) {
  int i = 0;
  const int n = int(text.size());
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
    negative = text[i++] == QLatin1Char('-');
  __int128 units = 0;
  int wholeDigits = 0;
  while (i < n && text[i].isDigit()) {
    units = units * 10 + text[i++].digitValue();
    if (++wholeDigits > 19)
      return std::nullopt;
  }
  units *= Scale;
  int fracDigits = 0;
  if (i < n && text[i] == QLatin1Char('.')) {
    ++i;
    __int128 place = Scale / 10;
    while (i < n && text[i].isDigit()) {
      if (fracDigits == 4)
        return std::nullopt;
      units += text[i++].digitValue() * place;
      place /= 10;
      ++fracDigits;
    }
  }
  if (i != n || wholeDigits + fracDigits == 0 || units > INT64_MAX)
    return std::nullopt;
  return FromUnits(negative ? -int64_t(units) : int64_t(units));
}

QString TMoney::ToString() const {
  const uint64_t magnitude = m_units < 0 ? uint64_t(-(m_units + 1)) + 1 : uint64_t(m_units);
  return QStringLiteral("%1%2.%3")
      .arg(m_units < 0 ? QStringLiteral("-") : QString())
      .arg(magnitude / Scale)
      .arg(magnitude % Scale, 4, 10, QLatin1Char('0'));
}

TMoney TMoney::operator*(TMoney o) const {
  const __int128 product = __int128(m_units) * o.m_units;
  const __int128 q = product / Scale, r = product % Scale;
  __int128 result = q;
  if (2 * (r < 0 ? -r : r) >= Scale)
    result += product < 0 ? -1 : 1;
  return FromUnits(int64_t(result));
}

double RoundToDecimals(int Decimals, bool UseRound, double Value) {
  if (!std::isfinite(Value))
    return Value;
  // Work on the shortest decimal digits that name the double.
  char buffer[64];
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
  if (keep < 0)
    return 0.0 * (negative ? -1 : 1);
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
    int i = int(kept.size()) - 1;
    while (i >= 0 && kept[size_t(i)] == '9')
      kept[size_t(i--)] = '0';
    if (i >= 0)
      ++kept[size_t(i)];
    else
      kept.insert(kept.begin(), '1');
  }
  // The kept digits count units of 10^-Decimals.
  const std::string out = (negative ? "-" : "") + (kept.empty() ? std::string("0") : kept) + "e" +
                          std::to_string(-Decimals);
  double result = 0;
  std::from_chars(out.data(), out.data() + out.size(), result);
  return result;
}

TMoney RoundCurrencyAmount(TMoney amount, QStringView roundingType) {
  constexpr int64_t cent = TMoney::Scale / 100;
  int64_t units = amount.Units();
  if (roundingType == u"1")
    units = divideCeil(units, cent) * cent;
  else if (roundingType == u"2")
    units = divideFloor(units, cent) * cent;
  return TMoney::FromUnits(divideRounded(units, cent) * cent);
}

QString FormatCurrencyAmount(TMoney amount, const QLocale &locale) {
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
