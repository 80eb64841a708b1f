/*
 * Holds a libpq result in a unique_ptr whose deleter calls PQclear, so a result can be moved but
 * not copied and is freed once.
 */
#pragma once

#include <libpq-fe.h>
#include <memory>

// Owns one PGresult.
class PgResult {
public:
  PgResult() = default;
  explicit PgResult(PGresult *result) : m_result(result) {}
  PGresult *get() const { return m_result.get(); }
  // The caller takes over the result and has to clear it.
  PGresult *release() { return m_result.release(); }
  explicit operator bool() const { return bool(m_result); }
  // An empty holder counts as a failed command, so callers that test only the status need no
  // separate check.
  ExecStatusType Status() const {
    return m_result ? PQresultStatus(m_result.get()) : PGRES_FATAL_ERROR;
  }
  int Rows() const { return m_result ? PQntuples(m_result.get()) : 0; }
  int Columns() const { return m_result ? PQnfields(m_result.get()) : 0; }
  bool IsNull(int row, int col) const { return PQgetisnull(m_result.get(), row, col); }
  const char *Value(int row, int col) const { return PQgetvalue(m_result.get(), row, col); }
  int Length(int row, int col) const { return PQgetlength(m_result.get(), row, col); }

private:
  struct Clear {
    void operator()(PGresult *r) const { PQclear(r); }
  };
  std::unique_ptr<PGresult, Clear> m_result;
};
