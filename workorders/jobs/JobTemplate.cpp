/*
 * Reads job description templates into fields, writes single fields in the same grammar, and fills
 * a template with values. ParseJobTemplate numbers the fields as written and sorts them for
 * layout; the values for JobTemplateBlankFields and FillJobTemplate are keyed by those numbers.
 * JobTemplateFieldText is the writing side, with JobTemplateFieldRefusal as the test to make
 * before it. The functions keep no state between calls apart from compiled patterns.
 */
#include "JobTemplate.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kOpen = QStringLiteral("<<");
const QString kClose = QStringLiteral(">>");

// What may follow the caption's colon: type letter, mandatory flag and a
// parenthesised parameter list. '.' spans lines, as on the server.
const QRegularExpression &tailPattern() {
  // Group 1 is the type, 2 the flag and 4 the parameters without parentheses: "r1 (1, 10)" gives
  // "r", "1" and "1, 10". Every part is optional, so a caption ending in a bare colon is a field
  // without a type.
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("([A-Za-z]?)(1?)( \\((.*)\\))?")),
      QRegularExpression::DotMatchesEverythingOption);
  return pattern;
}

const QRegularExpression &rangePattern() {
  // The whole text must be two signed whole numbers with one comma, so "1", "1.5, 2" and "1, 2, 3"
  // all fail.
  static const QRegularExpression pattern(
      QRegularExpression::anchoredPattern(QStringLiteral("\\s*(-?[0-9]+)\\s*,\\s*(-?[0-9]+)\\s*")));
  return pattern;
}

// Types C and T and a field without a type are left out, so a blank value there is not reported
// even when the field is mandatory.
bool isTestedWhenMandatory(const QString &type) {
  const QString upper = type.toUpper();
  return upper == QLatin1String("R") || upper == QLatin1String("D") || upper == QLatin1String("L") ||
         upper == QLatin1String("N") || upper == QLatin1String("S");
}

} // namespace

TJobTemplateFields ParseJobTemplate(const QString &text) {
  TJobTemplateFields result;
  qsizetype pos = 0;
  int number = 0;
  for (;;) {
    const qsizetype open = text.indexOf(kOpen, pos);
    if (open < 0)
      break;
    const qsizetype close = text.indexOf(kClose, open + 2);
    QString inner = close >= 0 ? text.mid(open + 2, close - open - 2) : QString();
    // An opener found before the closer means the first field was left open: "<<a <<b:s>>" is
    // refused, naming "<<a ". The text quoted stops at the next opener and at 30 characters.
    if (close < 0 || inner.contains(kOpen)) {
      inner = text.mid(open + 2);
      if (const qsizetype next = inner.indexOf(kOpen); next >= 0)
        inner = inner.left(next);
      result.Error = QStringLiteral("The template field \"<<%1\" is not closed with \">>\".").arg(inner.left(30));
      result.Fields.clear();
      return result;
    }

    // "2 Name:s" gives order 2 and leaves "Name:s". Digits and one blank at the start are always
    // taken as the order, so a caption cannot begin with them unless an order is written before
    // it. An order of 0, or one too large for int, counts as none.
    QString body = inner;
    int order = 0;
    static const QRegularExpression orderPrefix(QStringLiteral("^([0-9]+) "));
    if (const auto m = orderPrefix.match(body); m.hasMatch()) {
      order = m.captured(1).toInt();
      body = body.mid(body.indexOf(QLatin1Char(' ')) + 1);
    }
    // The caption ends at the first colon after which a type, flag and
    // parameter list follow; a caption may hold colons itself.
    QRegularExpressionMatch tail;
    // In "Time: from:d" the first colon is followed by " from:d", which is no valid tail, so the
    // search goes on; the second is followed by "d", and the caption is "Time: from".
    qsizetype colon = -1;
    for (;;) {
      colon = body.indexOf(QLatin1Char(':'), colon + 1);
      if (colon < 0)
        break;
      tail = tailPattern().match(body.mid(colon + 1));
      if (tail.hasMatch())
        break;
    }
    if (colon < 0) {
      result.Error = QStringLiteral("\"<<%1>>\" is not a template field: it needs a caption, \":\" and a type.")
                         .arg(inner);
      result.Fields.clear();
      return result;
    }
    const QString type = tail.captured(1);
    const QString caption = body.left(colon);
    if (!type.isEmpty() && !QStringLiteral("sndcrlt").contains(type.toLower())) {
      result.Error = QStringLiteral("The template field \"<<%1>>\" has an unknown type \"%2\".").arg(inner, type);
      result.Fields.clear();
      return result;
    }
    const QString params = tail.captured(4);
    // Only the form is tested here; whether the numbers fit an int is left to
    // JobTemplateRangeBounds.
    if (type.toLower() == QLatin1String("r") && !rangePattern().match(params).hasMatch()) {
      result.Error = QStringLiteral("The range of \"%1\" must be two whole numbers, as in (1, 10).").arg(caption);
      result.Fields.clear();
      return result;
    }
    // FieldName receives the untouched inner text, order prefix included, because FillJobTemplate
    // searches for exactly that between the marks.
    result.Fields.append({++number, type, caption, inner, params, tail.captured(2) == QLatin1String("1"), order});
    pos = close + 2;
  }
  // The sort has to be stable so that fields of equal order, and those without one, keep their
  // written sequence. Fields 1 to 4 with orders 0, 2, 1, 0 come out as 3, 2, 1, 4.
  std::stable_sort(result.Fields.begin(), result.Fields.end(),
                   [](const TJobTemplateField &a, const TJobTemplateField &b) {
                     const bool aOrdered = a.OrderIndex != 0, bOrdered = b.OrderIndex != 0;
                     if (aOrdered != bOrdered)
                       return aOrdered;
                     return aOrdered && a.OrderIndex < b.OrderIndex;
                   });
  return result;
}

QStringList SplitJobTemplateParams(const QString &params) {
  QStringList items;
  QString item;
  bool quoted = false;
  // Tells an item written as empty quotes from no item at all: a,"",b gives three items, the
  // middle one empty, while a,,b gives two.
  bool any = false;
  const auto finish = [&] {
    if (any)
      items.append(item);
    item.clear();
    any = false;
  };
  for (qsizetype i = 0; i < params.size(); ++i) {
    const QChar c = params[i];
    if (quoted) {
      // A quote inside an item is written twice.
      if (c == QLatin1Char('"') && i + 1 < params.size() && params[i + 1] == QLatin1Char('"'))
        item.append(params[++i]);
      else if (c == QLatin1Char('"'))
        quoted = false;
      else
        item.append(c);
    } else if (c == QLatin1Char('"')) {
      // Quotes may also open in the middle of an item: ab"c d" is the single item abc d.
      quoted = true;
      any = true;
    } else if (c == QLatin1Char(',') || c.isSpace()) {
      finish();
    } else {
      item.append(c);
      any = true;
    }
  }
  // The last item has no separator after it to finish it.
  finish();
  return items;
}

std::optional<std::pair<int, int>> JobTemplateRangeBounds(const QString &params) {
  const auto m = rangePattern().match(params);
  if (!m.hasMatch())
    return std::nullopt;
  // The pattern accepts any number of digits, so "1, 99999999999" matches but fails the conversion
  // and gives none. The two bounds are not compared with each other.
  bool minOk = false, maxOk = false;
  const int min = m.captured(1).toInt(&minOk);
  const int max = m.captured(2).toInt(&maxOk);
  if (!minOk || !maxOk)
    return std::nullopt;
  return std::pair{min, max};
}

// Caption "Rooms", order 2, mandatory, type "r" with 1 and 10 gives "Rooms <<2 Rooms:r1 (1,
// 10)>>". The caption stands once as plain text and once inside the field. Type letters are
// compared in lower case only, and an order of 0 or less is not written.
QString JobTemplateFieldText(const TJobTemplateFieldSpec &spec) {
  QString text = spec.Caption + QStringLiteral(" <<");
  if (spec.Order > 0)
    text += QString::number(spec.Order) + QLatin1Char(' ');
  text += spec.Caption + QLatin1Char(':') + spec.TypeLetter;
  if (spec.Mandatory)
    text += QLatin1Char('1');
  if (spec.TypeLetter == QLatin1String("r")) {
    text += QStringLiteral(" (") + spec.MinValue + QStringLiteral(", ") + spec.MaxValue + QLatin1Char(')');
  } else if (spec.TypeLetter == QLatin1String("l")) {
    QStringList quoted;
    // The item is taken by value because replace changes it in place.
    for (QString item : spec.Items)
      quoted.append(QLatin1Char('"') + item.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'));
    text += QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
  }
  return text + kClose;
}

// A field with no entry in values reads as an empty string and so counts as blank.
QString JobTemplateBlankFields(const QList<TJobTemplateField> &fields, const QHash<int, QString> &values) {
  QString message;
  for (const TJobTemplateField &field : fields) {
    if (field.Mandatory && isTestedWhenMandatory(field.FieldType) && values.value(field.FieldID).isEmpty())
      message += QStringLiteral("- ") + field.Caption + QStringLiteral(" can not be blank\r\n");
  }
  return message;
}

// The fields must come from this same template text, since each placeholder is found by its full
// inner text, with order, type and parameters.
QString FillJobTemplate(const QString &templateText, const QList<TJobTemplateField> &fields,
                        const QHash<int, QString> &values) {
  QString text = templateText;
  for (const TJobTemplateField &field : fields) {
    const QString value =
        field.FieldType.toUpper() == QLatin1String("T") ? QString() : values.value(field.FieldID);
    text.replace(kOpen + field.FieldName + kClose, value, Qt::CaseInsensitive);
  }
  return text;
}

QString JobTemplateFieldRefusal(const TJobTemplateFieldSpec &spec) {
  // A caption of blanks alone counts as missing.
  if (spec.Caption.trimmed().isEmpty())
    return QStringLiteral("Please enter the field's caption.");
  // "<<" and ">>" would end or start a field inside this one.
  for (const QString &text : QStringList{spec.Caption} + spec.Items)
    if (text.contains(kOpen) || text.contains(kClose))
      return QStringLiteral("\"%1\" can not hold \"<<\" or \">>\".").arg(text);
  return {};
}
