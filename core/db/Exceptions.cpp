/*
 * Holds the program's errors and turns one of them into the sentence a user reads. A database
 * error carries the server's five-character SQLSTATE beside its text, and both PlainConstraintText
 * and IsConnectionFailure decide by that code. UserMessage asks PlainConstraintText first and
 * falls back on the error's own message when that has no plain wording to offer.
 */
#include "Exceptions.h"
#include "ConstraintText.h"

// The UTF-8 copy is made from the member, because the parameter has been moved from by then; this
// relies on m_message being declared before m_utf8. The copy is kept because what() hands out a
// pointer into it.
Exception::Exception(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

void Abort() { throw EAbort(); }

EDatabaseError::EDatabaseError(QString message, QString sqlState, QString query,
                               QString detail)
    : Exception(std::move(message)), m_sqlState(std::move(sqlState)),
      m_query(std::move(query)), m_detail(std::move(detail)) {}

// Class 08 counts as a whole, but class 57 only by single codes, since it also holds errors such
// as a cancelled query (57014) that leave the connection usable. An error without a state gives
// false.
bool EDatabaseError::IsConnectionFailure() const {
  return m_sqlState.startsWith(QLatin1String("08")) ||
         m_sqlState == QLatin1String("57P01") || // admin_shutdown
         m_sqlState == QLatin1String("57P02") || // crash_shutdown
         m_sqlState == QLatin1String("57P03");   // cannot_connect_now
}

// The server's own words for a broken rule name its constraints and
// columns; the user is told in plain words what happened. Texts a function
// raised itself with one of these codes are meant for the user and stay.
QString PlainConstraintText(const EDatabaseError &db) {
  // Each test below needs both the code and the server's English wording, so a text raised by a
  // function with the same code matches none of them.
  const QString &state = db.SqlState();
  const QString &text = db.Message();
  if (state == QLatin1String("23505") && text.startsWith(QLatin1String("duplicate key value")))
    return QStringLiteral("This value is already used by another record. Please enter a different one.");
  if (state == QLatin1String("23P01") && text.startsWith(QLatin1String("conflicting key value")))
    return QStringLiteral("This overlaps another record. Please enter values that do not overlap it.");
  // 23503 comes from both sides of a foreign key; only the wording tells a record still in use
  // from a reference to a missing one.
  if (state == QLatin1String("23503") && text.startsWith(QLatin1String("update or delete on table")))
    return QStringLiteral("This record is still used by other records, so it can not be deleted or changed.");
  if (state == QLatin1String("23503") && text.startsWith(QLatin1String("insert or update on table")))
    return QStringLiteral("A record this one refers to no longer exists. Please choose another.");
  // The server's checks on every number column are named "finite: <column>".
  if (state == QLatin1String("23514") && text.contains(QLatin1String("violates check constraint \"finite: ")))
    return QStringLiteral("A number entered is not a finite number. Please enter an ordinary number.");
  // Must stay after the "finite: " test, whose messages contain these words too.
  if (state == QLatin1String("23514") && text.contains(QLatin1String("violates check constraint")))
    return QStringLiteral("A value entered is not allowed here. Please check the values and try again.");
  if (state == QLatin1String("23502") && text.startsWith(QLatin1String("null value in column")))
    return QStringLiteral("A required value is missing. Please fill in every required field.");
  if (state == QLatin1String("22001") && text.startsWith(QLatin1String("value too long for type"))) {
    // "value too long for type character varying(50)"
    const qsizetype open = text.lastIndexOf(QLatin1Char('(')), close = text.lastIndexOf(QLatin1Char(')'));
    // Becomes true only when the parentheses hold nothing but a whole number: "(50)" gives 50,
    // while a type named without a length leaves it false and gets the general sentence.
    bool whole = false;
    const int most = open > 0 && close > open ? text.mid(open + 1, close - open - 1).toInt(&whole) : 0;
    if (whole)
      return QStringLiteral("A text entered is too long: at most %1 characters fit here. Please shorten it.")
          .arg(most);
    return QStringLiteral("A text entered is too long. Please shorten it.");
  }
  if (state == QLatin1String("22003") && (text.startsWith(QLatin1String("numeric field overflow")) ||
                                          text.contains(QLatin1String("out of range for type"))))
    return QStringLiteral("A number entered is too large to be stored here. Please enter a smaller one.");
  // Empty means there is no plain wording, and the caller shows the original message.
  return {};
}


// The cast also finds classes derived from EDatabaseError, such as EUpdateConflict.
QString UserMessage(const Exception &e) {
  if (const auto *db = dynamic_cast<const EDatabaseError *>(&e))
    if (const QString plain = PlainConstraintText(*db); !plain.isEmpty())
      return plain;
  return e.Message();
}
