/*
 * Turns a filter text into a tree of conditions and tests records against it. Compile runs a
 * Parser once: its constructor splits the whole text into tokens, then parse() descends through
 * or, and, not and comparisons, so a syntax error throws before a record is looked at. Matches()
 * walks the finished tree, fetching values through the getter by field index, and Comparison
 * leaves the ordering to CompareValues. The tree owns its nodes and keeps nothing of the parser,
 * the text or the resolver.
 */
#include "Filter.h"

#include "Exceptions.h"
#include "Money.h"

#include <QDateTime>
#include <QRegularExpression>
#include <vector>

namespace {

// Booleans count as numbers, so a true value equals the literal 1 and false sorts before true.
bool isNumeric(const QVariant &v) {
  switch (v.metaType().id()) {
  case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
  case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::Short:
  case QMetaType::UShort:
    return true;
  default:
    return v.metaType().id() == qMetaTypeId<TMoney>();
  }
}

// Exact for integers and amounts, by double for the rest.
int compareNumbers(const QVariant &a, const QVariant &b) {
  // Brings a side to TMoney's scaled units, so the integer 5 and an amount of 5 both become 5 *
  // Scale. When exact comes back false the returned 0 means nothing and must not be compared.
  auto units = [](const QVariant &v, bool &exact) -> int64_t {
    exact = true;
    if (v.metaType().id() == qMetaTypeId<TMoney>())
      return v.value<TMoney>().Units();
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
      exact = false;
      return 0;
    }
    const qint64 n = v.toLongLong();
    // Checked before multiplying, because signed overflow is undefined; an integer outside the
    // range is compared by double instead.
    if (n > INT64_MAX / TMoney::Scale || n < INT64_MIN / TMoney::Scale) {
      exact = false;
      return 0;
    }
    return n * TMoney::Scale;
  };
  bool ea = false, eb = false;
  const int64_t ua = units(a, ea), ub = units(b, eb);
  if (ea && eb)
    return ua < ub ? -1 : ua > ub ? 1 : 0;
  auto toDouble = [](const QVariant &v) {
    return v.metaType().id() == qMetaTypeId<TMoney>() ? v.value<TMoney>().ToDouble() : v.toDouble();
  };
  const double da = toDouble(a), db = toDouble(b);
  return da < db ? -1 : da > db ? 1 : 0;
}

} // namespace

// The pairings are tried from strict to loose, with nulls first so that no conversion below sees
// one. Two nulls are equal, which sorting needs, while filters deal with nulls before calling
// this.
int CompareValues(const QVariant &a, const QVariant &b) {
  const bool na = a.isNull(), nb = b.isNull();
  if (na || nb)
    return na == nb ? 0 : na ? -1 : 1;
  if (isNumeric(a) && isNumeric(b))
    return compareNumbers(a, b);
  const int ta = a.metaType().id(), tb = b.metaType().id();
  if (ta == QMetaType::QDate && tb == QMetaType::QDate)
    return a.toDate() < b.toDate() ? -1 : a.toDate() > b.toDate() ? 1 : 0;
  // A plain date counts as its midnight here, so it sorts before 08:30 of the same day and equals
  // only a date-time at 00:00.
  if ((ta == QMetaType::QDateTime || ta == QMetaType::QDate) &&
      (tb == QMetaType::QDateTime || tb == QMetaType::QDate)) {
    const QDateTime x = a.toDateTime(), y = b.toDateTime();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (ta == QMetaType::QTime && tb == QMetaType::QTime)
    return a.toTime() < b.toTime() ? -1 : a.toTime() > b.toTime() ? 1 : 0;
  if (isNumeric(a) || isNumeric(b)) {
    // A number against text: as numbers when the text is one.
    bool ok = false;
    // Text 12 against the number 9 gives 12 > 9, where text order would put 12 first. Text that is
    // no number falls through to the text comparison.
    const double other = (isNumeric(a) ? b : a).toString().trimmed().toDouble(&ok);
    if (ok)
      return isNumeric(a) ? compareNumbers(a, other) : compareNumbers(QVariant(other), b);
  }
  // A date against quoted text also ends here; QVariant writes a date as yyyy-MM-dd, so a literal
  // in that form still orders by day.
  const int c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like };

class Comparison : public FilterExpression {
public:
  Comparison(int field, Op op, QVariant literal) : m_field(field), m_op(op), m_literal(std::move(literal)) {
    // The pattern is built once per filter, not for each record.
    if (m_op == Op::Like) {
      QString pattern = QRegularExpression::escape(m_literal.toString());
      pattern.replace(QLatin1String("%"), QLatin1String(".*")).replace(QLatin1String("_"), QLatin1String("."));
      // escape() turns % into \% but leaves _ alone, so replacing % leaves a backslash before the
      // dot, which this step removes. A%_1 goes through A\%_1 and A\.*.1 to A.*.1.
      pattern.replace(QLatin1String("\\.*"), QLatin1String(".*"));
      // Anchoring makes the pattern cover the whole value, so a search inside a text needs % on
      // both sides; the dot option lets % run across line breaks.
      m_like = QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                                  QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    }
  }
  bool Matches(const Getter &value) const override {
    const QVariant v = value(m_field);
    // Only = and <> mean something against null, and "is null" and "is not null" arrive here as
    // the same two; other operators match no record.
    if (m_literal.isNull()) {
      if (m_op == Op::Eq) return v.isNull();
      if (m_op == Op::Ne) return !v.isNull();
      return false;
    }
    // A null value fails every test against a real literal, <> included: "a <> 5" leaves out
    // records where a is null.
    if (v.isNull())
      return false;
    if (m_op == Op::Like)
      return m_like.match(v.toString()).hasMatch();
    const int c = CompareValues(v, m_literal);
    switch (m_op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Gt: return c > 0;
    case Op::Le: return c <= 0;
    case Op::Ge: return c >= 0;
    case Op::Like: break;
    }
    return false;
  }

private:
  int m_field;
  Op m_op;
  QVariant m_literal;
  QRegularExpression m_like;
};

class Logical : public FilterExpression {
public:
  Logical(bool isAnd, std::unique_ptr<FilterExpression> l, std::unique_ptr<FilterExpression> r)
      : m_and(isAnd), m_left(std::move(l)), m_right(std::move(r)) {}
  bool Matches(const Getter &value) const override {
    return m_and ? m_left->Matches(value) && m_right->Matches(value)
                 : m_left->Matches(value) || m_right->Matches(value);
  }

private:
  bool m_and;
  std::unique_ptr<FilterExpression> m_left, m_right;
};

// Plain two-valued negation, without SQL's unknown: "not a = 5" keeps records where a is null,
// although "a <> 5" drops them.
class Negation : public FilterExpression {
public:
  explicit Negation(std::unique_ptr<FilterExpression> e) : m_inner(std::move(e)) {}
  bool Matches(const Getter &value) const override { return !m_inner->Matches(value); }

private:
  std::unique_ptr<FilterExpression> m_inner;
};

// Word holds field names and keywords alike; String holds the text without its outer quotes, so a
// quoted 'and' is never taken for a keyword.
struct Token {
  enum Kind { Word, Number, String, Symbol, End } kind;
  QString text;
};

// A recursive descent parser in which or binds loosest, then and, then not: "a = 1 or b = 2 and
// not c = 3" reads as a = 1 or (b = 2 and (not c = 3)). Each parse method leaves m_pos on the
// first token it does not use.
class Parser {
public:
  Parser(const QString &text, const FilterExpression::Resolver &resolve) : m_text(text), m_resolve(resolve) {
    tokenize();
  }

  std::unique_ptr<FilterExpression> parse() {
    auto e = parseOr();
    // Refuses leftovers such as a second ")" or a missing "and", which would otherwise be dropped
    // silently and change the filter's meaning.
    if (peek().kind != Token::End)
      fail(QStringLiteral("unexpected \"%1\"").arg(peek().text));
    return e;
  }

private:
  [[noreturn]] void fail(const QString &why) const {
    throw EDatabaseError(QStringLiteral("Invalid filter \"%1\": %2").arg(m_text, why));
  }

  void tokenize() {
    const QString &s = m_text;
    int i = 0;
    while (i < s.size()) {
      const QChar c = s[i];
      if (c.isSpace()) {
        ++i;
      } else if (c == QLatin1Char('\'')) {
        QString value;
        ++i;
        bool closed = false;
        while (i < s.size()) {
          if (s[i] == QLatin1Char('\'')) {
            // A doubled quote stands for one quote inside the text: 'it''s' gives it's.
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
              value += QLatin1Char('\'');
              i += 2;
              continue;
            }
            closed = true;
            ++i;
            break;
          }
          value += s[i++];
        }
        if (!closed)
          fail(QStringLiteral("a quoted text is not closed"));
        m_tokens.push_back({Token::String, value});
      } else if (c == QLatin1Char('[')) {
        const int end = s.indexOf(QLatin1Char(']'), i);
        if (end < 0)
          fail(QStringLiteral("a bracketed field name is not closed"));
        m_tokens.push_back({Token::Word, s.mid(i + 1, end - i - 1)});
        // A minus belongs to the number only when a digit follows at once, since the grammar has
        // no arithmetic: -5 is one token, "- 5" is an error.
        i = end + 1;
      } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i + 1 < s.size() && s[i + 1].isDigit())) {
        int j = i + 1;
        while (j < s.size() && (s[j].isDigit() || s[j] == QLatin1Char('.')))
          ++j;
        m_tokens.push_back({Token::Number, s.mid(i, j - i)});
        i = j;
      } else if (c.isLetter() || c == QLatin1Char('_')) {
        int j = i + 1;
        while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
          ++j;
        m_tokens.push_back({Token::Word, s.mid(i, j - i)});
        i = j;
      } else {
        // Longer symbols must come before their prefixes, or "<=" would be read as "<" followed by
        // "=".
        static const char *const symbols[] = {"<>", "<=", ">=", "!=", "=", "<", ">", "(", ")"};
        bool matched = false;
        for (const char *sym : symbols) {
          const QLatin1String symbol(sym);
          if (QStringView(s).mid(i).startsWith(symbol)) {
            m_tokens.push_back({Token::Symbol, symbol});
            i += int(symbol.size());
            matched = true;
            break;
          }
        }
        if (!matched)
          fail(QStringLiteral("unexpected character \"%1\"").arg(c));
      }
    }
    // The End token spares peek() a bounds check: only parseComparison can take it, and it then
    // fails without looking further.
    m_tokens.push_back({Token::End, {}});
  }

  const Token &peek() const { return m_tokens[size_t(m_pos)]; }
  Token take() { return m_tokens[size_t(m_pos++)]; }
  bool isKeyword(const Token &t, const char *word) const {
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }

  std::unique_ptr<FilterExpression> parseOr() {
    auto left = parseAnd();
    while (isKeyword(peek(), "or")) {
      take();
      // std::move is only a cast here, so left still owns its tree if parseAnd() throws.
      left = std::make_unique<Logical>(false, std::move(left), parseAnd());
    }
    return left;
  }

  std::unique_ptr<FilterExpression> parseAnd() {
    auto left = parseUnary();
    while (isKeyword(peek(), "and")) {
      take();
      left = std::make_unique<Logical>(true, std::move(left), parseUnary());
    }
    return left;
  }

  std::unique_ptr<FilterExpression> parseUnary() {
    if (isKeyword(peek(), "not")) {
      take();
      // Takes just the next unary, so "not a = 1 and b = 2" negates the first comparison alone.
      return std::make_unique<Negation>(parseUnary());
    }
    if (peek().kind == Token::Symbol && peek().text == QLatin1String("(")) {
      take();
      auto inner = parseOr();
      if (!(peek().kind == Token::Symbol && peek().text == QLatin1String(")")))
        fail(QStringLiteral("a \")\" is missing"));
      take();
      return inner;
    }
    return parseComparison();
  }

  std::unique_ptr<FilterExpression> parseComparison() {
    const Token name = take();
    if (name.kind != Token::Word)
      fail(QStringLiteral("a field name was expected"));
    // The tree keeps this index instead of the name, so it holds only while the getter numbers the
    // fields the same way.
    const int field = m_resolve(name.text);
    Op op;
    const Token opToken = take();
    if (isKeyword(opToken, "like")) {
      op = Op::Like;
    } else if (isKeyword(opToken, "is")) {
      bool negate = false;
      if (isKeyword(peek(), "not")) {
        take();
        negate = true;
      }
      if (!isKeyword(take(), "null"))
        fail(QStringLiteral("\"null\" must follow \"is\""));
      return std::make_unique<Comparison>(field, negate ? Op::Ne : Op::Eq, QVariant());
    } else if (opToken.kind == Token::Symbol) {
      const QString &t = opToken.text;
      // Only the parentheses can reach the last branch, where fail() throws; the Op::Eq after the
      // comma merely gives the expression its type.
      op = t == QLatin1String("=") ? Op::Eq
           : (t == QLatin1String("<>") || t == QLatin1String("!=")) ? Op::Ne
           : t == QLatin1String("<") ? Op::Lt
           : t == QLatin1String(">") ? Op::Gt
           : t == QLatin1String("<=") ? Op::Le
           : t == QLatin1String(">=") ? Op::Ge
                                      : (fail(QStringLiteral("a comparison was expected")), Op::Eq);
    } else {
      fail(QStringLiteral("a comparison was expected after \"%1\"").arg(name.text));
    }
    const Token lit = take();
    QVariant literal;
    if (lit.kind == Token::String) {
      literal = lit.text;
    } else if (lit.kind == Token::Number) {
      bool ok = false;
      // Whole numbers stay integers so that they compare exactly with amounts; 2.5 becomes a
      // double and is compared as one.
      const qlonglong n = lit.text.toLongLong(&ok);
      literal = ok ? QVariant(n) : QVariant(lit.text.toDouble());
    } else if (isKeyword(lit, "null")) {
      literal = QVariant();
    } else if (isKeyword(lit, "true") || isKeyword(lit, "false")) {
      literal = isKeyword(lit, "true");
    } else {
      fail(QStringLiteral("a value was expected after \"%1\"").arg(opToken.text));
    }
    return std::make_unique<Comparison>(field, op, literal);
  }

  QString m_text;
  // Held by reference, so the resolver must outlive the parser; Compile's temporary Parser is gone
  // before its caller's resolver.
  const FilterExpression::Resolver &m_resolve;
  std::vector<Token> m_tokens;
  int m_pos = 0;
};

} // namespace

std::unique_ptr<FilterExpression> FilterExpression::Compile(const QString &text, const Resolver &resolve) {
  return Parser(text, resolve).parse();
}
