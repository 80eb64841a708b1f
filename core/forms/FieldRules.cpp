/*
 * Runs a record's rules when a field they read changes. A change signal ends in fieldChanged,
 * which drops it during Quietly or when a running rule lists the field in Writes; otherwise
 * Changed runs the matching rules in the order they were added, and changes made by a rule come
 * back along the same path.
 */
#include "FieldRules.h"

#include "DataSet.h"
#include "FormActions.h"

#include <algorithm>

namespace {

bool Names(const QStringList &names, const QString &field) { return names.contains(field, Qt::CaseInsensitive); }

} // namespace

TFieldRules::TFieldRules(TDataSet *record, QWidget *errorsTo)
    : QObject(record), m_record(record), m_errorsTo(errorsTo) {
  connect(record, &TDataSet::fieldChanged, this, &TFieldRules::fieldChanged);
}

void TFieldRules::Add(TFieldRule rule) { m_rules.push_back(std::move(rule)); }

void TFieldRules::Add(std::initializer_list<TFieldRule> rules) {
  for (const TFieldRule &rule : rules)
    m_rules.push_back(rule);
}

// The whole stack counts, so a field declared by an outer rule stays quiet while an inner rule
// runs.
bool TFieldRules::writtenByRunning(const QString &field) const {
  for (const TFieldRule *rule : m_stack)
    if (Names(rule->Writes, field))
      return true;
  return false;
}

void TFieldRules::fieldChanged(int field) {
  if (!m_record || m_quiet > 0 || field < 0 || field >= m_record->FieldCount())
    return;
  const QString name = m_record->Fields(field).FieldName();
  if (!writtenByRunning(name))
    Changed(name);
}

// A counter lets calls nest, and it is restored even when work throws.
void TFieldRules::Quietly(const std::function<void()> &work) {
  ++m_quiet;
  try {
    work();
  } catch (...) {
    --m_quiet;
    throw;
  }
  --m_quiet;
}

bool TFieldRules::Changed(const QString &field) {
  bool ok = true;
  // Rules added while running are not run for this change.
  const size_t count = m_rules.size();
  for (size_t i = 0; i < count && ok; ++i) {
    const TFieldRule &rule = m_rules[i];
    if (!rule.Run || !Names(rule.Reads, field))
      continue;
    // A rule does not set itself off again through a field it reads and
    // writes (a markup both typed and worked out).
    if (std::find(m_stack.begin(), m_stack.end(), &rule) != m_stack.end())
      continue;
    m_stack.push_back(&rule);
    ++m_running;
    // The first failure skips the rest of the rules for this change.
    ok = RunGuarded(m_errorsTo, [&] { rule.Run(field); });
    --m_running;
    m_stack.pop_back();
  }
  return ok;
}
