/*
 * Turns a picture mask into a tree of nodes and matches typed text against it, giving back the
 * text in the mask's form and a verdict for the line edit. Parser reads the mask once, by
 * recursive descent, when a TPictureMask is built; Apply then walks that const tree with a fresh
 * Matcher for each pass. The walk backtracks: each step gets the rest of the match as a callback,
 * and a false result sends it to the next alternative. The validator runs Apply on non-empty input
 * and moves the cursor, and the free functions at the end reach that validator through the editor.
 */
#include "PictureMask.h"

#include <QLineEdit>
#include <functional>
#include <vector>

// --- the mask as a tree ----------------------------------------------------------

struct TPictureMask::Node {
  enum class Kind { Digit, Letter, UpperLetter, Any, UpperAny, Literal, Sequence, Choice, Optional, Repeat };
  explicit Node(Kind k, QChar c = QChar()) : kind(k), literal(c) {}
  Kind kind;
  QChar literal;
  int count = -1; // Repeat: times; -1 any number
  std::vector<Node> children;
};

namespace {

using Node = TPictureMask::Node;
using Kind = Node::Kind;

// Reads alternatives up to the closing character (or the end).
class Parser {
public:
  // Holds the mask by reference, so the string must outlive the parser.
  explicit Parser(const QString &mask) : m_mask(mask) {}

  // Reads branches separated by commas; a null close means the top level, which ends with the
  // mask. A group left open at the mask's end is accepted as if closed. A lone branch is returned
  // without its Choice node, so "{ab}" gives just the sequence.
  Node Choice(QChar close) {
    Node choice(Kind::Choice);
    choice.children.push_back(sequence(close));
    while (m_at < m_mask.size() && m_mask.at(m_at) == u',') {
      ++m_at;
      choice.children.push_back(sequence(close));
    }
    if (!close.isNull() && m_at < m_mask.size() && m_mask.at(m_at) == close)
      ++m_at;
    return choice.children.size() == 1 ? std::move(choice.children.front()) : choice;
  }

private:
  // Stops in front of the comma or closing character and leaves it for Choice to consume. A
  // closing character of another kind is no end here: item() takes it as a literal.
  Node sequence(QChar close) {
    Node seq(Kind::Sequence);
    while (m_at < m_mask.size()) {
      const QChar c = m_mask.at(m_at);
      if (c == u',' || (!close.isNull() && c == close))
        break;
      seq.children.push_back(item());
    }
    return seq;
  }

  Node item() {
    const QChar c = m_mask.at(m_at++);
    switch (c.unicode()) {
    case u'#': return Node(Kind::Digit);
    case u'?': return Node(Kind::Letter);
    case u'&': return Node(Kind::UpperLetter);
    case u'@': return Node(Kind::Any);
    case u'!': return Node(Kind::UpperAny);
    // The next character is taken as it stands, so ";#" is a literal "#". A semicolon that ends
    // the mask stands for itself.
    case u';':
      if (m_at < m_mask.size())
        return Node(Kind::Literal, m_mask.at(m_at++));
      return Node(Kind::Literal, c);
    case u'[': {
      Node optional(Kind::Optional);
      optional.children.push_back(Choice(u']'));
      return optional;
    }
    case u'{': return Choice(u'}');
    // The count belongs to the star and the single item after it is repeated: "*3#" gives count 3
    // over one Digit, while "*#" leaves the count at -1. To repeat more than one item the mask
    // needs a group, as in "*2{#-}".
    case u'*': {
      Node repeat(Kind::Repeat);
      QString digits;
      while (m_at < m_mask.size() && m_mask.at(m_at).isDigit())
        digits += m_mask.at(m_at++);
      repeat.count = digits.isEmpty() ? -1 : digits.toInt();
      if (m_at >= m_mask.size())
        return Node(Kind::Literal, c);
      repeat.children.push_back(item());
      return repeat;
    }
    default: return Node(Kind::Literal, c);
    }
  }

  const QString &m_mask;
  qsizetype m_at = 0;
};

// Walks the tree over the text, each way the mask allows, until the text
// is used up at the mask's end. Typed-for literals are tried only when
// asked, after the text failed without them, so an optional sign is never
// typed for the user.
class Matcher {
public:
  using Next = std::function<bool(qsizetype at, const QString &out)>;

  // The step count and the half-typed text carry over between walks, so each Matcher serves one
  // Run. The text is held by reference.
  Matcher(const QString &text, bool fillLiterals) : m_text(text), m_fill(fillLiterals) {}

  // The last callback accepts a path when it has used the whole text. A full match wins over a
  // half-typed one, even if the walk met the half-typed one first.
  TPictureMask::Match Run(const Node &root) {
    TPictureMask::Match match;
    const bool whole = walk(root, 0, QString(), [&](qsizetype at, const QString &out) {
      if (at != m_text.size())
        return false;
      match.Text = out;
      return true;
    });
    if (whole) {
      match.State = QValidator::Acceptable;
    } else if (m_prefix) {
      match.State = QValidator::Intermediate;
      match.Text = m_prefixText;
    }
    return match;
  }

private:
  // Masks are short, but alternatives inside repetitions could make the
  // walk long: past this many steps the text counts as not fitting.
  static constexpr int kStepLimit = 200000;

  // Tries node at position at and hands the new position and output to next; true means that
  // everything after it fitted too. Output is passed along rather than kept in a member, so a
  // failed branch has nothing to undo.
  bool walk(const Node &node, qsizetype at, const QString &out, const Next &next) {
    if (++m_steps > kStepLimit)
      return false;
    switch (node.kind) {
    case Kind::Sequence: return sequence(node, 0, at, out, next);
    case Kind::Choice:
      for (const Node &branch : node.children)
        if (walk(branch, at, out, next))
          return true;
      return false;
    // The optional part is tried first and skipped if the rest then fails.
    case Kind::Optional: return walk(node.children.front(), at, out, next) || next(at, out);
    case Kind::Repeat: return repeat(node, 0, at, out, next);
    default: return character(node, at, out, next);
    }
  }

  // Matches child i with the remaining children as its callback. Capturing by reference works
  // because callbacks run while the frames that made them are still on the stack.
  bool sequence(const Node &seq, size_t i, qsizetype at, const QString &out, const Next &next) {
    if (i == seq.children.size())
      return next(at, out);
    return walk(seq.children[i], at, out,
                [&, i](qsizetype to, const QString &o) { return sequence(seq, i + 1, to, o, next); });
  }

  // Takes as many rounds as it can, then gives them back one at a time. For "*##" and "123" the
  // star first takes all three digits and the last "#" finds none; with two rounds, "3" is left
  // for it and the text fits. A counted repetition has no such way out: it needs exactly its
  // count.
  bool repeat(const Node &rep, int done, qsizetype at, const QString &out, const Next &next) {
    if (rep.count >= 0 && done == rep.count)
      return next(at, out);
    const bool more = walk(rep.children.front(), at, out, [&, done](qsizetype to, const QString &o) {
      // An unbounded repetition must use text each time round.
      return (rep.count >= 0 || to > at) && repeat(rep, done + 1, to, o, next);
    });
    return more || (rep.count < 0 && next(at, out));
  }

  bool character(const Node &node, qsizetype at, const QString &out, const Next &next) {
    if (at >= m_text.size()) {
      // The text ends where the mask wants more: it may be half typed.
      if (!m_prefix) {
        // The first such path is kept, so among several alternatives the one written earlier in
        // the mask decides the text shown.
        m_prefix = true;
        m_prefixText = out;
      }
      return false;
    }
    const QChar c = m_text.at(at);
    QChar taken;
    switch (node.kind) {
    case Kind::Digit: taken = c.isDigit() ? c : QChar(); break;
    case Kind::Letter: taken = c.isLetter() ? c : QChar(); break;
    case Kind::UpperLetter: taken = c.isLetter() ? c.toUpper() : QChar(); break;
    case Kind::Any: taken = c; break;
    case Kind::UpperAny: taken = c.toUpper(); break;
    // A matching literal gives the mask's case. When filling, a literal that differs from the text
    // is added without using up a character, which is why unbounded repetitions check that the
    // position moved.
    case Kind::Literal:
      if (c.toCaseFolded() == node.literal.toCaseFolded())
        taken = node.literal;
      else if (m_fill)
        return next(at, out + node.literal);
      break;
    default: break;
    }
    return !taken.isNull() && next(at + 1, out + taken);
  }

  const QString &m_text;
  bool m_fill;
  int m_steps = 0;
  bool m_prefix = false;
  QString m_prefixText;
};

} // namespace

// An empty mask leaves the root null, which Apply reads as taking any text.
TPictureMask::TPictureMask(const QString &mask) : m_mask(mask) {
  if (!mask.isEmpty())
    m_root = std::make_shared<const Node>(Parser(mask).Choice(QChar()));
}

TPictureMask::~TPictureMask() = default;
// Copies share one parsed tree; it is const, so none can alter another's.
TPictureMask::TPictureMask(const TPictureMask &other) = default;
TPictureMask &TPictureMask::operator=(const TPictureMask &other) = default;

// With "##-##", "123" fails the first pass at the dash; the second adds it and gives "12-3", still
// Intermediate. With "[-]#", "5" passes at once and stays "5", where a filling pass would have
// made it "-5".
TPictureMask::Match TPictureMask::Apply(const QString &text) const {
  if (!m_root)
    return {QValidator::Acceptable, text};
  Match plain = Matcher(text, false).Run(*m_root);
  if (plain.State != QValidator::Invalid)
    return plain;
  return Matcher(text, true).Run(*m_root);
}

// --- the validator ----------------------------------------------------------------

TPictureMaskValidator::TPictureMaskValidator(const QString &mask, bool upperCase, QObject *parent)
    : QValidator(parent), m_mask(mask), m_upperCase(upperCase) {}

// Upper case is applied before the mask, so the mask's own literals keep their case. A cursor at
// the end stays at the end; elsewhere it moves by as many characters as were added, but not past
// the end.
QValidator::State TPictureMaskValidator::validate(QString &input, int &pos) const {
  if (m_upperCase)
    input = input.toUpper();
  if (input.isEmpty())
    return Acceptable;
  const TPictureMask::Match match = m_mask.Apply(input);
  if (match.State == Invalid)
    return Invalid;
  // Literals typed for the user move the cursor on with the text.
  if (match.Text.size() != input.size() && pos >= input.size())
    pos = int(match.Text.size());
  else if (match.Text.size() != input.size())
    pos = qMin(pos + int(match.Text.size() - input.size()), int(match.Text.size()));
  input = match.Text;
  return match.State;
}

void SetPictureMask(QLineEdit *editor, const QString &mask, bool upperCase) {
  if (!editor)
    return;
  // Yields null for a validator of another class, so the delete below touches mask validators
  // alone.
  auto *old = qobject_cast<const TPictureMaskValidator *>(editor->validator());
  if (mask.isEmpty() && !upperCase) {
    editor->setValidator(nullptr);
  } else {
    auto *validator = new TPictureMaskValidator(mask, upperCase, editor);
    validator->setObjectName(QStringLiteral("PictureMask"));
    editor->setValidator(validator);
  }
  // Deleted after the editor has let go of it; doing so earlier would leave the editor holding a
  // dead validator for a moment.
  delete old;
  editor->setToolTip(mask.isEmpty() ? QString() : QObject::tr("Type it as %1").arg(mask));
}

bool FitsPictureMask(const QLineEdit *editor) {
  const auto *validator = editor ? qobject_cast<const TPictureMaskValidator *>(editor->validator()) : nullptr;
  if (!validator || editor->text().isEmpty())
    return true;
  // validate rewrites its arguments, so it gets copies and the editor keeps its text and cursor.
  QString text = editor->text();
  int pos = int(text.size());
  return validator->validate(text, pos) == QValidator::Acceptable;
}

QString PictureMaskHint(const QLineEdit *editor) {
  const auto *validator = editor ? qobject_cast<const TPictureMaskValidator *>(editor->validator()) : nullptr;
  if (!validator || validator->Mask().IsEmpty())
    return {};
  return QObject::tr("Type it as %1").arg(validator->Mask().Mask());
}
