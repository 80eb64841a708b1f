#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <libpq-fe.h>
#include <memory>
#include <vector>

class TADOConnection;

struct ProcArg {
  QString name;
  Oid type = 0;
  char mode = 'i'; // i in, o out, b inout, v variadic, t table column
  bool hasDefault = false;
  bool IsInput() const { return mode == 'i' || mode == 'b' || mode == 'v'; }
  bool IsOutput() const { return mode == 'o' || mode == 'b' || mode == 't'; }
};

struct ProcInfo {
  Oid oid = 0;
  QString name;
  std::vector<ProcArg> args;
  bool returnsSet = false;
  Oid returnType = 0;
  Oid rowTable = 0; // the table whose row type the function returns
  std::vector<Oid> rowTypes; // the column types of the row type it returns, if any
  const ProcArg *FindArg(QStringView name) const;
  // The types of the columns of its result, in order.
  std::vector<Oid> ResultTypes() const;
};

struct TableColumn {
  QString name;
  Oid type = 0;
  bool isKey = false;
  bool writable = true; // false for generated columns
  // false for a column this session's role may not read (private details
  // read only through checked functions): never asked back after a write
  // nor compared in its optimistic condition.
  bool readable = true;
};

struct TableInfo {
  Oid oid = 0;
  QByteArray sqlName; // schema-qualified and quoted
  QString name;
  std::vector<TableColumn> columns;
  const TableColumn *Find(const QString &column) const;
  QStringList KeyColumns() const;
};

// What the data-access layer needs to know of the server's functions and
// tables, read once per connection.
class Catalog {
public:
  explicit Catalog(TADOConnection &connection) : m_connection(&connection) {}
  // The catalogue goes with its session to another connection object.
  void Rebind(TADOConnection &connection) { m_connection = &connection; }
  // A procedure a component of the program will call: the first look-up
  // of any procedure reads the unknown named ones with it, in one statement.
  static void NameProcedure(const QString &name);
  // Throws EDatabaseError "Stored procedure ... does not exist".
  const ProcInfo &Proc(const QString &name) { return *ProcRef(name); }
  // The same, shared: a holder keeps it (and its address) alive after the
  // catalogue is gone.
  std::shared_ptr<const ProcInfo> ProcRef(const QString &name);
  // The table whose rows a function's result edits: its declared row type, or
  // the base table registered for it; null when none.
  const TableInfo *BaseTableOfProc(const QString &name);
  const TableInfo *Table(Oid oid);
  const TableInfo *TableByName(const QString &name);

private:
  static std::shared_ptr<ProcInfo> procFromRows(const class PgResult &r, int first, int end, QString &error);
  TADOConnection *m_connection;
  QSet<QString> m_batched; // named procedures already looked up with another
  QHash<QString, std::shared_ptr<ProcInfo>> m_procs;
  QHash<Oid, std::shared_ptr<TableInfo>> m_tables;
  QHash<QString, Oid> m_baseTables; // procedure -> table oid (0: none)
};
