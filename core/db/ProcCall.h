#pragma once

// A typed call of a stored procedure for its outputs:
//   Call(connection, "Key_GetUsedKey", {{"KeyID", id}}).Out<int>("KeyUsed")
// The names are checked against the server's catalogue before the call: a
// misspelt procedure, input or output fails at its first call with an error
// that names the procedure and the parameter.

#include "ADODataSet.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

class TADOConnection;

class TProcCall {
public:
  using Inputs = std::initializer_list<std::pair<QString, QVariant>>;
  TProcCall(TADOConnection &connection, const QString &procedure, Inputs inputs);
  TProcCall(TProcCall &&) noexcept;
  ~TProcCall();

  // An output (INOUT or OUT parameter, or a column of the result row) by
  // name; throws when the procedure has none of that name.
  QVariant Value(const QString &output) const;
  template <typename T> T Out(const QString &output) const { return Value(output).template value<T>(); }
  const QString &Procedure() const { return m_procedure; }

private:
  QString m_procedure;
  std::shared_ptr<const ProcInfo> m_info;
  std::unique_ptr<TADOStoredProc> m_proc;
};

// Runs the procedure at once.
TProcCall Call(TADOConnection &connection, const QString &procedure, TProcCall::Inputs inputs = {});

// Gives a list's procedure its inputs by name, checked against the catalogue
// as Call's are (a misspelt name fails naming the procedure and the input);
// inputs not named keep their values.
void SetInputs(TADOStoredProc &list, TProcCall::Inputs inputs);
// The same, then (re)opens the list on its connection.
void OpenWith(TADOStoredProc &list, TProcCall::Inputs inputs);
