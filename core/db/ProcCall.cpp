/*
 * Runs stored procedures with inputs checked by name against the connection's catalogue.
 * Constructing a TProcCall executes the procedure at once, and Value then reads outputs from the
 * procedure object it keeps. SetInputs applies the same check to a list the caller owns, and
 * OpenWith reopens that list with the new inputs.
 */
#include "ProcCall.h"

#include "Catalog.h"
#include "Exceptions.h"

namespace {

[[noreturn]] void unknownName(const QString &procedure, const QString &kind, const QString &name) {
  throw EDatabaseError(QStringLiteral("Stored procedure %1 has no %2 parameter named %3.").arg(procedure, kind, name));
}

} // namespace

TProcCall::TProcCall(TADOConnection &connection, const QString &procedure, Inputs inputs)
    : m_procedure(procedure), m_proc(std::make_unique<TADOStoredProc>()) {
  // The catalogue says whether the procedure and its inputs exist; it
  // throws itself for an unknown procedure.
  m_info = connection.Cat().ProcRef(procedure);
  const ProcInfo &info = *m_info;
  m_proc->SetConnection(&connection);
  m_proc->SetProcedureName(procedure);
  // A name the catalogue does not know as an input throws here, before anything is executed.
  for (const auto &[name, value] : inputs) {
    const ProcArg *arg = info.FindArg(TParameters::BareName(name));
    if (!arg || !arg->IsInput())
      unknownName(procedure, QStringLiteral("input"), name);
    m_proc->Parameters().ParamByName(name).SetValue(value);
  }
  m_proc->ExecProc();
}

TProcCall::TProcCall(TProcCall &&) noexcept = default;
TProcCall::~TProcCall() = default;

QVariant TProcCall::Value(const QString &output) const {
  // An INOUT parameter, or a column of the row the call returned.
  const ProcArg *arg = m_info->FindArg(TParameters::BareName(output));
  const TParameter *p = m_proc->Parameters().FindParam(output);
  // Inputs given to the constructor are marked as assigned, so a plain input is refused as an
  // output, while an INOUT one passes by its catalogue entry. A declared output with no parameter
  // object yields a null value.
  if (!(arg && arg->IsOutput()) && !(p && !p->Assigned()))
    unknownName(m_procedure, QStringLiteral("output"), output);
  return p ? p->Value() : QVariant();
}

void SetInputs(TADOStoredProc &list, TProcCall::Inputs inputs) {
  QString procedure = list.ProcedureName().trimmed();
  // A group suffix such as ";1" is cut off for the catalogue lookup only; the list keeps its own
  // procedure name.
  if (const qsizetype group = procedure.indexOf(QLatin1Char(';')); group >= 0)
    procedure.truncate(group);
  if (!list.Connection())
    throw EDatabaseError(QStringLiteral("Stored procedure %1 has no connection.").arg(procedure));
  const std::shared_ptr<const ProcInfo> info = list.Connection()->Cat().ProcRef(procedure);
  // Inputs before a wrong name are already set when it throws, and parameters not named here keep
  // their values.
  for (const auto &[name, value] : inputs) {
    const ProcArg *arg = info->FindArg(TParameters::BareName(name));
    if (!arg || !arg->IsInput())
      unknownName(procedure, QStringLiteral("input"), name);
    list.Parameters().ParamByName(name).SetValue(value);
  }
}

void OpenWith(TADOStoredProc &list, TProcCall::Inputs inputs) {
  // Set before closing, so a wrong name throws while the list is still as it was.
  SetInputs(list, inputs);
  list.Close();
  list.Open();
}

TProcCall Call(TADOConnection &connection, const QString &procedure, TProcCall::Inputs inputs) {
  return TProcCall(connection, procedure, inputs);
}
