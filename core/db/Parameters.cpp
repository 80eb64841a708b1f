/*
 * Finds parameters by a linear scan that ignores case, outer spaces and one leading "@", and adds
 * a parameter when ParamByName finds none.
 */
#include "Parameters.h"

QStringView TParameters::BareName(QStringView name) {
  name = name.trimmed();
  return name.startsWith(QLatin1Char('@')) ? name.mid(1) : name;
}

TParameter *TParameters::FindParam(QStringView name) const {
  const QStringView bare = BareName(name);
  for (const auto &p : m_items)
    if (BareName(p->Name()).compare(bare, Qt::CaseInsensitive) == 0)
      return p.get();
  return nullptr;
}

TParameter &TParameters::ParamByName(QStringView name) {
  if (TParameter *p = FindParam(name))
    return *p;
  // Items are held by pointer, so references handed out earlier stay valid when the vector grows.
  m_items.push_back(std::make_unique<TParameter>(name.trimmed().toString()));
  return *m_items.back();
}

void TParameters::Reset() {
  for (auto &p : m_items)
    p->Unassign();
}
