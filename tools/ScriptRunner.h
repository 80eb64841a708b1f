#pragma once

#include "Exceptions.h"

class TADOConnection;
struct SchemaFile;

// A schema file the server refused: which file, which line (0 when it could
// not be told) and the server's own words.
class ESchemaFileError : public Exception {
public:
  ESchemaFileError(QString file, int line, QString serverMessage, QString sqlState = {});
  const QString &File() const { return m_file; }
  int Line() const { return m_line; }
  const QString &ServerMessage() const { return m_serverMessage; }
  // The server's SQLSTATE; empty when the file never reached it.
  const QString &SqlState() const { return m_sqlState; }

private:
  QString m_file;
  int m_line;
  QString m_serverMessage;
  QString m_sqlState;
};

// Sends the file to the server as one text, inside the connection's open
// transaction. Throws ESchemaFileError; the transaction is then aborted.
void RunScript(TADOConnection &connection, const SchemaFile &file);

// The 1-based line of a 1-based character position (the server counts
// characters, not bytes).
int LineAtPosition(const QString &text, int position);

// The 1-based line on which statement number index (from 0) of a script
// starts, skipping comments and empty statements as the server does; 0 when
// the script has fewer statements.
int LineOfStatement(const QString &text, int index);
