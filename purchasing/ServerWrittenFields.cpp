/*
 * Detects whether chosen fields of a data set differ from a remembered snapshot. Remember marks
 * the fields as written by the server and stores their values; Changed reads them again and
 * compares by position.
 */
#include "ServerWrittenFields.h"

#include "DataSet.h"
#include "Field.h"

namespace {

bool hasRecord(const TDataSet *data) { return data && data->Active() && !data->IsEmpty(); }

} // namespace

std::vector<QVariant> TServerWrittenFields::current() const {
  std::vector<QVariant> values;
  if (!hasRecord(m_data))
    return values;
  for (const QString &name : m_fields)
    values.push_back(m_data->FieldByName(name).Value());
  return values;
}

void TServerWrittenFields::Remember(TDataSet *data) {
  m_data = data;
  if (m_data && m_data->Active())
    for (const QString &name : m_fields)
      if (TField *f = m_data->FindField(name))
        f->WrittenByServer = true;
  m_loaded = current();
}

bool TServerWrittenFields::Changed() const {
  const std::vector<QVariant> now = current();
  // Without a current record there is nothing to compare, so this counts as unchanged.
  if (now.empty())
    return false;
  // Sizes differ when Remember found no record and there is one now.
  if (now.size() != m_loaded.size())
    return true;
  for (size_t i = 0; i < now.size(); ++i)
    if (now[i].isNull() != m_loaded[i].isNull() || (!now[i].isNull() && now[i] != m_loaded[i]))
      return true;
  return false;
}

// Needs an earlier Remember with a data set, as m_data is used unchecked.
QVariant TServerWrittenFields::Value(const QString &field) const { return m_data->FieldByName(field).Value(); }
