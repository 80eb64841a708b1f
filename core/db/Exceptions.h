#pragma once

#include <QString>
#include <exception>

// The root of the program's own exceptions. Message() is what a user may see.
class Exception : public std::exception {
public:
  explicit Exception(QString message);
  const QString &Message() const { return m_message; }
  const char *what() const noexcept override { return m_utf8.constData(); }

private:
  QString m_message;
  QByteArray m_utf8;
};

// The silent abort: an operation that has already told the user why it stops
// raises this, and every handler up the stack lets it pass without a word.
class EAbort : public Exception {
public:
  EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

[[noreturn]] void Abort();

// A failure reported by the database server or by the data-access layer.
class EDatabaseError : public Exception {
public:
  EDatabaseError(QString message, QString sqlState = {}, QString query = {},
                 QString detail = {});
  const QString &SqlState() const { return m_sqlState; }
  const QString &Query() const { return m_query; }
  const QString &Detail() const { return m_detail; }
  // True when the connection itself broke (class 08 and the admin shutdowns).
  bool IsConnectionFailure() const;

private:
  QString m_sqlState;
  QString m_query;
  QString m_detail;
};

// A row that another connection changed or deleted since this one read it.
class EUpdateConflict : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};
