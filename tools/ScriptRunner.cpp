/*
 * Runs a schema file's SQL on an open connection and, when the server refuses it, throws with the
 * line to blame. RunScript sends the text whole and reads the answers; a failure that carries a
 * position is placed by LineAtPosition, one without by LineOfStatement, from the count of
 * statements that succeeded. That count leads to the right line only while ScriptLexer splits the
 * text as the server does.
 */
#include "ScriptRunner.h"

#include "Connection.h"
#include "SchemaFiles.h"

namespace {

// The dollar sign counts because a name may hold one after its first character: in a$b$ no quoted
// body opens.
bool isIdentChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Reads over a script the way the server's lexer splits it into statements:
// comments, quoted strings, quoted names and dollar-quoted bodies can hold
// semicolons that end nothing.
class ScriptLexer {
public:
  explicit ScriptLexer(const QString &text) : m_text(text) {}

  int LineOfStatement(int index) {
    int completed = 0;
    bool inStatement = false;
    while (m_pos < m_text.size()) {
      const QChar c = m_text[m_pos];
      if (c.isSpace()) {
        advance(1);
      } else if (startsWith(u"--")) {
        while (m_pos < m_text.size() && m_text[m_pos] != QLatin1Char('\n'))
          advance(1);
      } else if (startsWith(u"/*")) {
        skipBlockComment();
      } else if (c == QLatin1Char(';')) {
        if (inStatement)
          ++completed;
        inStatement = false;
        advance(1);
      } else {
        // Tested at a statement's first token, before inStatement is set. With "a;;b" and index 1,
        // the first semicolon completes a, the second adds nothing, and b is reached with
        // completed at 1.
        if (!inStatement && completed == index)
          return m_line;
        inStatement = true;
        skipToken();
      }
    }
    return 0;
  }

private:
  bool startsWith(QStringView what) const { return QStringView(m_text).mid(m_pos).startsWith(what); }

  // The position moves only here, which keeps m_line right across newlines inside strings and
  // comments. The bound lets callers skip two characters at the very end of the text.
  void advance(qsizetype count) {
    for (; count > 0 && m_pos < m_text.size(); --count, ++m_pos)
      if (m_text[m_pos] == QLatin1Char('\n'))
        ++m_line;
  }

  void skipBlockComment() { // they nest
    int depth = 0;
    // The caller stands on an opening mark, so the first pass makes depth 1; a comment holding
    // another goes 1, 2, 1, 0.
    do {
      if (startsWith(u"/*")) {
        ++depth;
        advance(2);
      } else if (startsWith(u"*/")) {
        --depth;
        advance(2);
      } else {
        advance(1);
      }
    } while (depth > 0 && m_pos < m_text.size());
  }

  void skipQuoted(QChar quote, bool backslashEscapes) {
    advance(1);
    while (m_pos < m_text.size()) {
      const QChar c = m_text[m_pos];
      // In E'a\'b' the backslash takes the next quote with it, so the string runs on to the last
      // one.
      if (backslashEscapes && c == QLatin1Char('\\')) {
        advance(2);
      } else if (c == quote) {
        advance(1);
        if (m_pos < m_text.size() && m_text[m_pos] == quote)
          advance(1); // doubled: part of the text
        else
          return;
      } else {
        advance(1);
      }
    }
  }

  // $$ or $tag$ opens a body that runs to the same tag.
  bool skipDollarQuoted() {
    qsizetype end = m_pos + 1;
    while (end < m_text.size() && (m_text[end].isLetterOrNumber() || m_text[end] == QLatin1Char('_')))
      ++end;
    // A tag may not start with a digit, and $1 is a parameter. Returning false leaves m_pos
    // unmoved, so skipToken steps over the $ alone.
    if (end >= m_text.size() || m_text[end] != QLatin1Char('$') ||
        (end > m_pos + 1 && m_text[m_pos + 1].isDigit()))
      return false;
    const QString tag = m_text.mid(m_pos, end - m_pos + 1);
    const qsizetype close = m_text.indexOf(tag, end + 1);
    advance((close < 0 ? m_text.size() : close + tag.size()) - m_pos);
    return true;
  }

  void skipToken() {
    const QChar c = m_text[m_pos];
    // Words are passed one character at a time, so the character before tells whether an E or $
    // starts a token or continues a name.
    const bool wordBefore = m_pos > 0 && isIdentChar(m_text[m_pos - 1]);
    const bool escapeString = (c == QLatin1Char('E') || c == QLatin1Char('e')) && !wordBefore &&
                              m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('\'');
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      skipQuoted(c, false);
    } else if (escapeString) {
      advance(1);
      skipQuoted(QLatin1Char('\''), true);
    } else if (c != QLatin1Char('$') || wordBefore || !skipDollarQuoted()) {
      advance(1);
    }
  }

  const QString &m_text;
  // Not reset between calls: a second LineOfStatement on the same lexer would go on from where the
  // first stopped.
  qsizetype m_pos = 0;
  int m_line = 1;
};

QString errorField(const PGresult *result, int code) {
  const char *value = result ? PQresultErrorField(result, code) : nullptr;
  return value ? QString::fromUtf8(value) : QString();
}

} // namespace

// The base class is initialised first, so the message is formed before file and serverMessage are
// moved into the members.
ESchemaFileError::ESchemaFileError(QString file, int line, QString serverMessage, QString sqlState)
    : Exception(line > 0 ? QStringLiteral("%1, line %2: %3").arg(file).arg(line).arg(serverMessage)
                         : QStringLiteral("%1: %2").arg(file, serverMessage)),
      m_file(std::move(file)), m_line(line), m_serverMessage(std::move(serverMessage)),
      m_sqlState(std::move(sqlState)) {}

int LineAtPosition(const QString &text, int position) {
  int line = 1;
  qsizetype i = 0;
  for (int character = 1; character < position && i < text.size(); ++character) {
    if (text[i] == QLatin1Char('\n'))
      ++line;
    i += text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
  }
  return line;
}

int LineOfStatement(const QString &text, int index) { return ScriptLexer(text).LineOfStatement(index); }

void RunScript(TADOConnection &connection, const SchemaFile &file) {
  QString text = QString::fromUtf8(file.text);
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  PGconn *pg = connection.Handle();
  // Sent as one text; the server answers each statement in turn, so the
  // count of answers tells which statement failed when the server gives no
  // position (a constraint broken by an INSERT).
  if (!pg || !PQsendQuery(pg, text.toUtf8().constData()))
    throw ESchemaFileError(file.name, 0,
                           pg ? QString::fromUtf8(PQerrorMessage(pg)).simplified()
                              : QStringLiteral("the connection is not open"));
  int completed = 0;
  PgResult failure;
  // Read until null even after a failure, since libpq takes no new command before that.
  while (PGresult *raw = PQgetResult(pg)) {
    PgResult result(raw);
    switch (result.Status()) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
      ++completed;
      break;
    case PGRES_COPY_IN:
      // Ends the copy with an error, which arrives as the next result and is kept as the failure.
      PQputCopyEnd(pg, "COPY FROM STDIN is not supported in schema files");
      break;
    case PGRES_COPY_OUT: {
      // The rows are read and dropped so that the statement's final result can follow and be
      // counted.
      char *row = nullptr;
      while (PQgetCopyData(pg, &row, 0) > 0)
        PQfreemem(row);
      break;
    }
    case PGRES_EMPTY_QUERY:
      break;
    default:
      if (!failure)
        failure = std::move(result);
    }
  }
  if (!failure)
    return;

  QString message = errorField(failure.get(), PG_DIAG_MESSAGE_PRIMARY);
  if (message.isEmpty())
    message = QString::fromUtf8(PQerrorMessage(pg)).simplified();
  if (const QString detail = errorField(failure.get(), PG_DIAG_MESSAGE_DETAIL); !detail.isEmpty())
    message += QStringLiteral(" (%1)").arg(detail.simplified());
  // A missing field gives 0. If the second of three statements breaks a constraint, completed is 1
  // and the line is where statement 1, counted from 0, starts.
  const int position = errorField(failure.get(), PG_DIAG_STATEMENT_POSITION).toInt();
  const int line = position > 0 ? LineAtPosition(text, position) : LineOfStatement(text, completed);
  throw ESchemaFileError(file.name, line, message, errorField(failure.get(), PG_DIAG_SQLSTATE));
}
