#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A PostgreSQL connection string as libpq reads it: "key=value" pairs
// separated by blanks, a value optionally in single quotes, a backslash
// taking the next character as it is; or a postgresql:// URI.
class ConnectionString {
public:
  // Throws EDatabaseError naming what is malformed.
  static ConnectionString Parse(const QString &text);

  // The value of a key, found in any case; empty when absent.
  QString Value(QStringView key) const;
  bool Has(QStringView key) const;
  void Set(const QString &key, const QString &value);
  void Remove(QStringView key);
  const QList<QPair<QString, QString>> &Pairs() const { return m_pairs; }
  bool IsUri() const { return !m_uri.isEmpty(); }
  const QString &Uri() const { return m_uri; }

  // Written back as "key=value" pairs (a URI too, so a removed password
  // stays removed).
  QString ToString() const;

private:
  QString m_uri;
  QList<QPair<QString, QString>> m_pairs; // keys in lower case
};
