#pragma once

#include "Connection.h"
#include "DataSet.h"
#include "Parameters.h"

#include <algorithm>

struct ProcInfo;
struct TableInfo;

enum class TCommandType { cmdText, cmdStoredProc };

// A dataset read from the database through a procedure or SQL text. Rows
// that are edited are written back to the table they came from, by key, on
// the dataset's connection and inside its open transaction.
class TCustomADODataSet : public TDataSet {
  Q_OBJECT
public:
  explicit TCustomADODataSet(QObject *parent = nullptr);
  ~TCustomADODataSet() override;

  TADOConnection *Connection() const { return m_connection; }
  void SetConnection(TADOConnection *connection);
  TParameters &Parameters() { return m_parameters; }
  // Rows written or read by the last statement.
  int RowsAffected() const { return m_rowsAffected; }
  // "SELECT count(*) FROM <the procedure's call>" with the parameters as
  // set now, appended to params and numbered after those already there:
  // several lists are counted in one statement without reading their rows.
  // With a field named, only the rows whose field holds value are counted.
  QString CountQuery(SqlParams &params, const QString &field = {}, const QVariant &value = {});
  // A procedure taking the same parameters that returns the count alone, for
  // a list whose rows cost too much to produce only to be counted (joins and
  // an order over a hundred thousand rows). Empty: the list's rows are
  // counted.
  void SetCountProcedure(const QString &name) { m_countProcedure = name; }
  // A list of the program session (a lookup): Open takes its rows from the
  // connection's list cache, read once for every form; Requery reads them
  // again for everyone.
  void SetShared(bool shared) { m_shared = shared; }
  bool Shared() const { return m_shared; }
  void Requery() override;

  // Reads a procedure's rows in pages of this many (0: all at once), for a
  // read-only list too long to read whole before it shows. The procedure
  // takes "PageStart" (rows to skip), "PageSize" (rows at most) and
  // "PageOrder" (null, or the order as SetSort names it, which it checks
  // against its columns); the dataset sets them. Sorting reads the list
  // again in the new order.
  void SetPageSize(int rows) { m_pageSize = std::max(rows, 0); }
  int PageSize() const { return m_pageSize; }
  bool CanFetchMore() const override;
  void FetchMore() override;
  void SetSort(const QString &sort) override;
  bool SortsOnServer() const override { return m_pageSize > 0; }

protected:
  TCommandType CommandType() const { return m_commandType; }
  void SetCommand(TCommandType type, const QString &text);
  const QString &CommandText() const { return m_commandText; }

  // Runs the command and returns its result (Open and ExecProc both).
  PgResult Run(bool prepare);
  // After ExecProc: the outputs into their parameters.
  void ReadOutputs(const PgResult &result);

  void DoOpen() override;
  void DoClose() override;
  void ApplyInsert(RowChange &change) override;
  void ApplyUpdate(RowChange &change) override;
  void ApplyDelete(int storeRow) override;

private:
  struct Target;
  struct CallShape;
  TADOConnection &connection();
  // The call of the procedure for the parameters assigned now.
  const CallShape &callShape(const std::shared_ptr<const ProcInfo> &proc);
  // Its arguments' values, appended to params.
  void appendArguments(const CallShape &shape, SqlParams &params);
  Target &target();
  void storeReturned(const PgResult &result, RowChange &change);
  void updateThroughServer(RowChange &change);
  SqlParam keyParam(int storeRow, int field);
  // The cache key: the command and the values of its parameters.
  QString sharedKey() const;
  void forgetShared();
  // The paging parameters for the page that starts after start rows.
  void setPage(int start);

  TADOConnection *m_connection = nullptr;
  TParameters m_parameters;
  TCommandType m_commandType = TCommandType::cmdText;
  QString m_commandText;
  QString m_countProcedure;
  int m_rowsAffected = 0;
  int m_pageSize = 0;
  int m_rowsRead = 0;      // rows read from the server since Open
  bool m_morePages = false;
  bool m_shared = false;
  bool m_reread = false;
  std::vector<Oid> m_sourceTables;  // per column, from the result (queries)
  std::vector<int> m_sourceColumns; // per column
  std::unique_ptr<Target> m_target;
  std::vector<std::unique_ptr<CallShape>> m_calls; // most recent last
};

class TADOStoredProc : public TCustomADODataSet {
  Q_OBJECT
public:
  using TCustomADODataSet::TCustomADODataSet;
  // "Job_Details_ByJobID" or "Job_Details_ByJobID;1".
  void SetProcedureName(const QString &name);
  QString ProcedureName() const { return CommandText(); }
  // Runs a procedure for its outputs; they land in Parameters().
  void ExecProc();
};

// A named procedure component of a form or data module, owned by it; the
// connection may be given later.
TADOStoredProc *NewStoredProc(QObject *owner, const char *name, const char *procedure,
                              TADOConnection *connection = nullptr);

// Checks its connection before every run (see TsaADOConnection).
class TsaADOStoredProc : public TADOStoredProc {
  Q_OBJECT
public:
  using TADOStoredProc::TADOStoredProc;
  // EnsureConnected, ExecProc, trim; False on any failure, shown or not.
  bool ExecProcChecked();
};

class TADOQuery : public TCustomADODataSet {
  Q_OBJECT
public:
  using TCustomADODataSet::TCustomADODataSet;
  // SQL text; ":Name" marks a parameter, set through Parameters().
  void SetSQL(const QString &sql) { SetCommand(TCommandType::cmdText, sql); }
  QString SQL() const { return CommandText(); }
  // Runs a statement that returns no rows; the count of rows it touched.
  int ExecSQL();
};

class TsaADOQuery : public TADOQuery {
  Q_OBJECT
public:
  using TADOQuery::TADOQuery;
};

// A dataset over a procedure or SQL text whose refresh runs the command again.
class TsaBetterADODataSet : public TCustomADODataSet {
  Q_OBJECT
public:
  using TCustomADODataSet::TCustomADODataSet;
  void SetCommandText(const QString &text, TCommandType type = TCommandType::cmdStoredProc) {
    SetCommand(type, text);
  }
  QString CommandText() const { return TCustomADODataSet::CommandText(); }
  // EnsureConnected on the connection, then Open and trim. A failed check
  // leaves the dataset closed and lets the silent abort through.
  void OpenChecked();
};

// Gives memory that is no longer used back to the system; never fails.
void TrimWorkingSet();
