/*
 * Converts numbers between the locale's writing and the plain form, working on digits as text
 * throughout. One pass of scan both builds the plain form and judges the input. ToPlain and the
 * validator share it, so with the same locale and limit they agree on every text but a blank one,
 * which the validator accepts and ToPlain refuses. In the other direction, both money functions
 * trim the decimals first and leave the locale's signs and separators to FromPlain.
 */
#include "NumberText.h"

namespace {

enum class Scan { Invalid, Intermediate, Complete };

struct Scanned {
  Scan state = Scan::Invalid;
  QString plain;
};

// Where the locale groups with a space, often a no-break one, any space the user types will do.
bool isSpaceGroup(const QString &group) { return group.size() == 1 && group.at(0).isSpace(); }

// In German "-1.234,5" the group separator starts the count at 0, the digits 234 bring it to 3,
// the comma finds the group full, and the result is "-1234.5", Complete.
Scanned scan(QStringView input, const QLocale &locale, int maxDecimals) {
  const QStringView text = input.trimmed();
  const QString point = locale.decimalPoint(), group = locale.groupSeparator();
  const QString minus = locale.negativeSign(), plus = locale.positiveSign();
  Scanned out;
  qsizetype i = 0;
  if (text.startsWith(minus) || text.startsWith(u'-')) {
    out.plain += QLatin1Char('-');
    i = text.startsWith(minus) ? minus.size() : 1;
  } else if (text.startsWith(plus) || text.startsWith(u'+')) {
    i = text.startsWith(plus) ? plus.size() : 1;
  }
  int wholeDigits = 0, decimals = 0;
  bool sawPoint = false, groupsWell = true;
  int sinceGroup = -1; // digits since the last group separator; -1 none yet
  const qsizetype n = text.size();
  while (i < n) {
    const QChar c = text.at(i);
    if (c.isDigit()) {
      // Digits of any script are stored as 0 to 9.
      out.plain += QChar(u'0' + c.digitValue());
      if (sawPoint) {
        if (maxDecimals >= 0 && ++decimals > maxDecimals)
          return {};
      } else {
        ++wholeDigits;
        if (sinceGroup >= 0)
          ++sinceGroup;
      }
      ++i;
    } else if (!sawPoint && maxDecimals != 0 && text.mid(i).startsWith(point)) {
      // The point closes the last group, which must hold three digits by then: German "1.23,4"
      // remains Intermediate.
      groupsWell = groupsWell && (sinceGroup < 0 || sinceGroup == 3);
      sawPoint = true;
      out.plain += QLatin1Char('.');
      i += point.size();
    } else if (!sawPoint && (text.mid(i).startsWith(group) || (isSpaceGroup(group) && c.isSpace()))) {
      // Separators stand between groups of three, never first.
      groupsWell = groupsWell && wholeDigits > 0 && (sinceGroup < 0 || sinceGroup == 3);
      sinceGroup = 0;
      i += isSpaceGroup(group) && c.isSpace() ? 1 : group.size();
    } else {
      return {};
    }
  }
  // Without a point the last group is checked here. German "1.23" is Intermediate, as one more
  // digit completes it.
  if (!sawPoint)
    groupsWell = groupsWell && (sinceGroup < 0 || sinceGroup == 3);
  out.state = wholeDigits + decimals > 0 && groupsWell ? Scan::Complete : Scan::Intermediate;
  // Brings the text into the database's form: ".5" becomes "0.5" and "5." becomes "5".
  if (out.plain.startsWith(QLatin1Char('.')))
    out.plain.prepend(QLatin1Char('0'));
  else if (out.plain.startsWith(QLatin1String("-.")))
    out.plain.insert(1, QLatin1Char('0'));
  if (out.plain.endsWith(QLatin1Char('.')))
    out.plain.chop(1);
  return out;
}

} // namespace

namespace NumberText {

std::optional<QString> ToPlain(QStringView text, const QLocale &locale, int maxDecimals) {
  Scanned s = scan(text, locale, maxDecimals);
  if (s.state != Scan::Complete)
    return std::nullopt;
  return s.plain;
}

QString FromPlain(QStringView plain, const QLocale &locale, bool grouped) {
  const bool negative = plain.startsWith(u'-');
  if (negative)
    plain = plain.mid(1);
  const qsizetype point = plain.indexOf(u'.');
  QString whole = (point < 0 ? plain : plain.left(point)).toString();
  const QString decimals = point < 0 ? QString() : plain.mid(point + 1).toString();
  if (whole.isEmpty())
    whole = QStringLiteral("0");
  // Working from the right keeps the positions still to come valid: 1234567 is split at 4, then at
  // 1.
  if (grouped)
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
      whole.insert(at, locale.groupSeparator());
  QString text = (negative ? locale.negativeSign() : QString()) + whole;
  if (!decimals.isEmpty())
    text += locale.decimalPoint() + decimals;
  // Comes last so that the grouping works on plain digits. It relies on the locale's ten digits
  // following its zero in code order.
  const QString zero = locale.zeroDigit();
  if (zero != QLatin1String("0") && zero.size() == 1)
    for (QChar &c : text)
      if (c >= u'0' && c <= u'9')
        c = QChar(zero.at(0).unicode() + (c.unicode() - u'0'));
  return text;
}

QString MoneyDisplay(TMoney amount, const QLocale &locale) {
  QString plain = RoundCurrencyAmount(amount, u"").ToString();
  plain.chop(2); // four decimals written, two kept
  return FromPlain(plain, locale, !(locale.numberOptions() & QLocale::OmitGroupSeparator));
}

QString MoneyEdit(TMoney amount, const QLocale &locale) {
  QString plain = amount.ToString();
  // At most two zeros go, which leaves two of the four decimals: 12.3000 gives 12.30 and 12.3450
  // gives 12.345.
  for (int dropped = 0; dropped < 2 && plain.endsWith(QLatin1Char('0')); ++dropped)
    plain.chop(1);
  return FromPlain(plain, locale, false);
}

} // namespace NumberText

TNumberValidator::TNumberValidator(int maxDecimals, QObject *parent)
    : QValidator(parent), m_maxDecimals(maxDecimals) {}

QValidator::State TNumberValidator::validate(QString &input, int &) const {
  if (input.trimmed().isEmpty())
    return Acceptable;
  // Uses the validator's own locale, so the text has to be converted with that same locale later.
  switch (scan(input, locale(), m_maxDecimals).state) {
  case Scan::Complete: return Acceptable;
  case Scan::Intermediate: return Intermediate;
  case Scan::Invalid: break;
  }
  return Invalid;
}
