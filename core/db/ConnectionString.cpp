/*
 * Reads connection text with libpq's own parser into a list of key and value pairs, lets callers
 * look up, change or drop pairs, and writes the list back as text. Parse builds the object and,
 * for a URI, also keeps the trimmed text beside the pairs. Set, Remove and ToString work on the
 * pairs alone, so a change shows in ToString while Uri() still gives the text as it was parsed.
 */
#include "ConnectionString.h"

#include "Exceptions.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <libpq-fe.h>
#include <limits>

namespace {

EDatabaseError malformed(const QString &why) {
  return EDatabaseError(QStringLiteral("Malformed connection string: %1").arg(why),
                        QStringLiteral("08P01"));
}

bool isUri(const QString &text) {
  return text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}

// libpq quotes the URI, or parts of it, in its complaints; a password in it
// must not reach a message box or a log with them.
QString withoutUriPassword(QString why, const QString &uri) {
  const qsizetype from = uri.indexOf(QLatin1String("://")) + 3;
  qsizetype end = uri.indexOf(QLatin1Char('/'), from);
  if (end < 0)
    end = uri.size();
  const qsizetype at = uri.lastIndexOf(QLatin1Char('@'), end - 1);
  const qsizetype colon = at < from ? -1 : uri.indexOf(QLatin1Char(':'), from);
  if (colon < 0 || colon > at)
    return why;
  const QString password = uri.mid(colon + 1, at - colon - 1);
  if (!password.isEmpty())
    why.replace(password, QStringLiteral("****"));
  return why;
}

} // namespace

ConnectionString ConnectionString::Parse(const QString &text) {
  // libpq's own reading, so the program sees what the connection gets.
  const QString trimmed = text.trimmed();
  char *error = nullptr;
  PQconninfoOption *options = PQconninfoParse(trimmed.toUtf8().constData(), &error);
  if (!options) {
    QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
    PQfreemem(error);
    throw malformed(isUri(trimmed) ? withoutUriPassword(why, trimmed) : why);
  }
  ConnectionString result;
  // The array ends with an entry whose keyword is null. A key the text does not give has a null
  // val and is left out, so Has tells whether a key was given.
  for (PQconninfoOption *o = options; o->keyword; ++o)
    if (o->val)
      result.m_pairs.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
  PQconninfoFree(options);
  if (isUri(trimmed)) {
    result.m_uri = trimmed;
    return result;
  }
  // libpq gives its keys in an order of its own; written back they keep the
  // order they were given in, so a file stays recognisable to its author.
  // Only the order is taken from the text, never a value.
  static const QRegularExpression keyword(QStringLiteral(R"((?:^|\s)([a-z_]+)\s*=)"));
  QHash<QString, qsizetype> firstAt;
  for (auto it = keyword.globalMatch(trimmed); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // A key found twice keeps its earliest place: in "host=a port=5 host=b" host stays at 0 and
    // port is at 7. A match inside a quoted value can only affect the order.
    firstAt.insert(m.captured(1), std::min(firstAt.value(m.captured(1), m.capturedStart(1)), m.capturedStart(1)));
  }
  std::stable_sort(result.m_pairs.begin(), result.m_pairs.end(), [&firstAt](const auto &a, const auto &b) {
    return firstAt.value(a.first, std::numeric_limits<qsizetype>::max()) <
           firstAt.value(b.first, std::numeric_limits<qsizetype>::max());
  });
  return result;
}

QString ConnectionString::Value(QStringView key) const {
  for (const auto &pair : m_pairs)
    if (QStringView(pair.first).compare(key, Qt::CaseInsensitive) == 0)
      return pair.second;
  return {};
}

bool ConnectionString::Has(QStringView key) const {
  for (const auto &pair : m_pairs)
    if (QStringView(pair.first).compare(key, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// The exact comparison relies on stored keys being lower case. A known key keeps its place in the
// list; a new one goes to the end.
void ConnectionString::Set(const QString &key, const QString &value) {
  const QString lower = key.toLower();
  for (auto &pair : m_pairs)
    if (pair.first == lower) {
      pair.second = value;
      return;
    }
  m_pairs.append({lower, value});
}

void ConnectionString::Remove(QStringView key) {
  m_pairs.removeIf([key](const QPair<QString, QString> &pair) {
    return QStringView(pair.first).compare(key, Qt::CaseInsensitive) == 0;
  });
}

QString ConnectionString::ToString() const {
  QStringList parts;
  for (const auto &[key, value] : m_pairs) {
    // An empty value needs the quotes too, as key='' is how it is written.
    const bool plain = !value.isEmpty() &&
                       std::none_of(value.begin(), value.end(), [](QChar c) {
                         return c.isSpace() || c == QLatin1Char('\'') || c == QLatin1Char('\\');
                       });
    if (plain) {
      parts << key + QLatin1Char('=') + value;
    } else {
      QString escaped = value;
      // Backslashes are doubled before quotes are escaped; the other way round, the backslash put
      // before a quote would be doubled as well. The value it's becomes 'it\'s'.
      escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
      escaped.replace(QLatin1String("'"), QLatin1String("\\'"));
      parts << key + QLatin1String("='") + escaped + QLatin1Char('\'');
    }
  }
  return parts.join(QLatin1Char(' '));
}
