#include "ConnectionString.h"

#include "Exceptions.h"

#include <libpq-fe.h>

namespace {

EDatabaseError malformed(const QString &why) {
  return EDatabaseError(QStringLiteral("Malformed connection string: %1").arg(why),
                        QStringLiteral("08P01"));
}

bool isSeparator(QChar c) { return c.isSpace() || c == QLatin1Char(';'); }

} // namespace

ConnectionString ConnectionString::Parse(const QString &text) {
  ConnectionString result;
  const QString trimmed = text.trimmed();
  if (trimmed.startsWith(QLatin1String("postgresql://")) ||
      trimmed.startsWith(QLatin1String("postgres://"))) {
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(trimmed.toUtf8().constData(), &error);
    if (!options) {
      const QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("not a valid URI");
      PQfreemem(error);
      throw malformed(why);
    }
    for (PQconninfoOption *o = options; o->keyword; ++o)
      if (o->val)
        result.m_pairs.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    PQconninfoFree(options);
    result.m_uri = trimmed;
    return result;
  }

  const int n = text.size();
  int i = 0;
  while (i < n) {
    while (i < n && isSeparator(text[i]))
      ++i;
    if (i >= n)
      break;
    const int keyStart = i;
    while (i < n && text[i] != QLatin1Char('=') && !isSeparator(text[i]))
      ++i;
    const QString key = text.mid(keyStart, i - keyStart).toLower();
    while (i < n && text[i].isSpace())
      ++i;
    if (i >= n || text[i] != QLatin1Char('='))
      throw malformed(QStringLiteral("\"%1\" has no \"=\" and no value").arg(key));
    if (key.isEmpty())
      throw malformed(QStringLiteral("a value without a key at position %1").arg(i + 1));
    ++i; // '='
    while (i < n && text[i].isSpace())
      ++i;
    QString value;
    if (i < n && text[i] == QLatin1Char('\'')) {
      ++i;
      bool closed = false;
      while (i < n) {
        const QChar c = text[i++];
        if (c == QLatin1Char('\\') && i < n) {
          value += text[i++];
        } else if (c == QLatin1Char('\'')) {
          closed = true;
          break;
        } else {
          value += c;
        }
      }
      if (!closed)
        throw malformed(QStringLiteral("the quoted value of \"%1\" is not closed").arg(key));
      if (i < n && !isSeparator(text[i]))
        throw malformed(QStringLiteral("text follows the quoted value of \"%1\"").arg(key));
    } else {
      const int valueStart = i;
      while (i < n && !isSeparator(text[i]))
        ++i;
      value = text.mid(valueStart, i - valueStart);
    }
    result.Set(key, value);
  }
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
    const bool plain = !value.isEmpty() &&
                       std::none_of(value.begin(), value.end(), [](QChar c) {
                         return c.isSpace() || c == QLatin1Char('\'') ||
                                c == QLatin1Char('\\') || c == QLatin1Char(';');
                       });
    if (plain) {
      parts << key + QLatin1Char('=') + value;
    } else {
      QString escaped = value;
      escaped.replace(QLatin1String("\\"), QLatin1String("\\\\"));
      escaped.replace(QLatin1String("'"), QLatin1String("\\'"));
      parts << key + QLatin1String("='") + escaped + QLatin1Char('\'');
    }
  }
  return parts.join(QLatin1Char(' '));
}
