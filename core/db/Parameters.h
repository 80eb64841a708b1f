#pragma once

#include "Field.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

enum class TParameterDirection { pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue };

// A named parameter of a procedure or query. Names are matched without
// their "@" and without case: "@JobID" and "jobid" are one parameter.
class TParameter {
public:
  explicit TParameter(QString name) : m_name(std::move(name)) {}
  const QString &Name() const { return m_name; }
  TParameterDirection Direction = TParameterDirection::pdInput;
  TFieldType DataType = TFieldType::ftUnknown;

  QVariant Value() const { return m_value; }
  void SetValue(const QVariant &value) {
    m_value = value;
    m_assigned = true;
  }
  void Clear() { SetValue(QVariant()); }
  bool IsNull() const { return m_value.isNull(); }
  // Set by the caller since the parameter was made (outputs are not).
  bool Assigned() const { return m_assigned; }
  void SetOutput(const QVariant &value) { m_value = value; }
  void Unassign() {
    m_value = QVariant();
    m_assigned = false;
  }

private:
  QString m_name;
  QVariant m_value;
  bool m_assigned = false;
};

class TParameters {
public:
  // The parameter of that name, made when there is none yet.
  TParameter &ParamByName(QStringView name);
  TParameter *FindParam(QStringView name) const;
  int Count() const { return int(m_items.size()); }
  TParameter &Items(int index) const { return *m_items.at(size_t(index)); }
  void Clear() { m_items.clear(); }
  // Forgets every value the caller set (outputs included).
  void Reset();

  static QStringView BareName(QStringView name);

private:
  std::vector<std::unique_ptr<TParameter>> m_items;
};
