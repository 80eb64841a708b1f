#pragma once

#include <QStringList>
#include <QVariant>
#include <vector>

class TDataSet;

// Fields of a record that a form shows and the user types, but that a
// function of the server writes (what was paid, and when): a post leaves
// them out of the row it writes, and the form hands them to the function
// at its save when they differ from what was loaded.
class TServerWrittenFields {
public:
  explicit TServerWrittenFields(QStringList fields) : m_fields(std::move(fields)) {}
  // After the record is loaded or made: marks the fields, keeps their values.
  void Remember(TDataSet *data);
  // Whether the record holds other values than those remembered.
  bool Changed() const;
  QVariant Value(const QString &field) const;

private:
  TDataSet *m_data = nullptr;
  QStringList m_fields;
  std::vector<QVariant> m_loaded;
  std::vector<QVariant> current() const;
};
