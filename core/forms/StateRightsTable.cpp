/*
 * Decides from a table of rules which targets are enabled, shown or open to typing, and sets them.
 * Rules of one target and kind are alternatives: one that holds is enough, while all the
 * conditions inside a rule must hold. Apply sets the whole table for a form state and remembers
 * that state; the data sets named in the rules then trigger the same work for their own targets as
 * they change. Rights are asked through HasRight, which keeps each answer in m_rights.
 */
#include "StateRightsTable.h"

#include "DataSet.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

TStateRightsTable::TStateRightsTable(std::function<bool(const QString &)> hasRight, QObject *parent)
    : QObject(parent), m_hasRight(std::move(hasRight)) {}

// Only stores the record and sets no target. Its signals are not connected here, so a rule that
// must react to its changes names it in RowOf or Follows.
void TStateRightsTable::SetRecord(TDataSet *record, const QString &stateField, const QString &stateField2) {
  m_record = record;
  m_stateField = stateField;
  m_stateField2 = stateField2;
}

void TStateRightsTable::Add(TStateRightRule rule) {
  follow(rule.RowOf);
  follow(rule.Follows);
  m_rules.push_back(std::move(rule));
}

void TStateRightsTable::Add(std::initializer_list<TStateRightRule> rules) {
  for (const TStateRightRule &rule : rules)
    Add(TStateRightRule(rule));
}

void TStateRightsTable::follow(TDataSet *list) {
  // Each data set is connected once, however many rules name it; a second connection would repeat
  // the work at every signal.
  if (!list || m_followed.contains(list))
    return;
  m_followed << list;
  const auto again = [this, list] {
    // Nothing is decided before the form first applies its state.
    if (m_state < 0)
      return;
    QList<QPair<QObject *, TKind>> done;
    for (const TStateRightRule &rule : m_rules)
      if ((rule.RowOf == list || rule.Follows == list) && rule.Target && !done.contains({rule.Target, kindOf(rule)})) {
        done.append({rule.Target, kindOf(rule)});
        applyTarget(rule.Target, kindOf(rule), m_state);
      }
  };
  for (auto signal : {&TDataSet::dataSetReset, &TDataSet::stateChanged})
    connect(list, signal, this, again);
  for (auto signal : {&TDataSet::currentChanged, &TDataSet::rowRemoved, &TDataSet::fieldChanged})
    connect(list, signal, this, again);
}

bool TStateRightsTable::HasRight(const QString &name) {
  const auto known = m_rights.constFind(name);
  if (known != m_rights.cend())
    return *known;
  // With no function given, every right is allowed. Refusals are kept as well as grants, so a held
  // name is not asked again.
  const bool allowed = !m_hasRight || m_hasRight(name);
  m_rights.insert(name, allowed);
  return allowed;
}

namespace {

bool valueIn(const TDataSet *record, const QString &field, const QVariantList &values) {
  // No values means no condition, which holds even without a record; with values listed, a closed
  // or empty record does not match.
  if (values.isEmpty())
    return true;
  if (!record || field.isEmpty() || !record->Active() || record->IsEmpty())
    return false;
  const TField *f = record->FindField(field);
  if (!f)
    return false;
  const QVariant value = f->Value();
  for (const QVariant &v : values) {
    // A null matches only a null. Values of different types also match by their text, so a listed
    // 3 finds a stored "3".
    if (v.isNull() ? value.isNull() : (!value.isNull() && (v == value || v.toString() == value.toString())))
      return true;
  }
  return false;
}

} // namespace

bool TStateRightsTable::rowAllows(const TStateRightRule &rule, int formState) {
  if (!StateIn(rule.In, formState))
    return false;
  if (!valueIn(m_record, m_stateField, rule.StateValues) || !valueIn(m_record, m_stateField2, rule.StateValues2))
    return false;
  if (rule.RowOf && (!rule.RowOf->Active() || rule.RowOf->IsEmpty()))
    return false;
  for (const QString &right : rule.Rights)
    if (!HasRight(right))
      return false;
  if (!rule.AnyRights.isEmpty() &&
      std::none_of(rule.AnyRights.cbegin(), rule.AnyRights.cend(), [this](const QString &r) { return HasRight(r); }))
    return false;
  // Asked last, so Also runs only once every other condition of the rule holds.
  return !rule.Also || rule.Also();
}

TStateRightsTable::TKind TStateRightsTable::kindOf(const TStateRightRule &rule) {
  return rule.Shows ? TKind::Shows : rule.Typing ? TKind::Typing : TKind::Enables;
}

bool TStateRightsTable::decide(const QObject *target, int formState, TKind kind) {
  bool any = false;
  for (const TStateRightRule &rule : m_rules)
    if (rule.Target == target && kindOf(rule) == kind) {
      any = true;
      if (rowAllows(rule, formState))
        return true;
    }
  // A target without rules of this kind is allowed; one with rules is refused when none of them
  // holds.
  return !any;
}

bool TStateRightsTable::Allows(const QObject *target, int formState) {
  return decide(target, formState, TKind::Enables);
}

bool TStateRightsTable::Shows(const QObject *target, int formState) { return decide(target, formState, TKind::Shows); }

namespace {

// A page of a tab widget shows by its tab; any other widget by itself.
void ShowTarget(QObject *target, bool shown) {
  if (auto *action = qobject_cast<QAction *>(target)) {
    action->setVisible(shown);
    return;
  }
  auto *widget = qobject_cast<QWidget *>(target);
  if (!widget)
    return;
  // Qt puts tab pages into a stacked widget inside the tab widget, hence the two steps up. Hiding
  // the page itself would leave its tab in the bar.
  QWidget *stack = widget->parentWidget();
  if (auto *tabs = qobject_cast<QTabWidget *>(stack ? stack->parentWidget() : nullptr);
      tabs && tabs->indexOf(widget) >= 0) {
    tabs->setTabVisible(tabs->indexOf(widget), shown);
    return;
  }
  widget->setVisible(shown);
}

} // namespace

void TStateRightsTable::Apply(int formState) {
  // Every right of the table is read before the first target is set, so
  // that the rights come from one reading.
  for (const TStateRightRule &rule : m_rules) {
    for (const QString &right : rule.Rights)
      HasRight(right);
    for (const QString &right : rule.AnyRights)
      HasRight(right);
  }
  // From here on the signals of followed data sets take effect, and they decide with this state.
  m_state = formState;
  // The kind is part of the pair, so a target with both showing and enabling rules is set once for
  // each.
  QList<QPair<QObject *, TKind>> done;
  for (const TStateRightRule &rule : m_rules) {
    if (!rule.Target || done.contains({rule.Target, kindOf(rule)}))
      continue;
    done.append({rule.Target, kindOf(rule)});
    applyTarget(rule.Target, kindOf(rule), formState);
  }
}

void TStateRightsTable::applyTarget(QObject *target, TKind kind, int formState) {
  if (kind == TKind::Shows) {
    ShowTarget(target, Shows(target, formState));
    return;
  }
  if (kind == TKind::Typing) {
    if (auto *list = qobject_cast<TDataSet *>(target)) {
      // A field takes typing when a row naming it allows it.
      QHash<QString, bool> open;
      for (const TStateRightRule &rule : m_rules)
        if (rule.Target == target && rule.Typing) {
          const bool allows = rowAllows(rule, formState);
          // One allowing row is enough: a field refused by the first row and allowed by the second
          // goes from false to true and ends up writable. Fields that no rule names keep their
          // ReadOnly as it was.
          for (const QString &name : rule.Fields)
            open[name] = open.value(name) || allows;
        }
      for (auto it = open.cbegin(); it != open.cend(); ++it)
        if (TField *field = list->FindField(it.key()))
          field->ReadOnly = !it.value();
      return;
    }
    const bool open = decide(target, formState, TKind::Typing);
    if (auto *memo = qobject_cast<QPlainTextEdit *>(target)) {
      memo->setReadOnly(!open);
    } else if (auto *line = qobject_cast<QLineEdit *>(target)) {
      line->setReadOnly(!open);
    }
    return;
  }
  const bool enabled = Allows(target, formState);
  if (auto *action = qobject_cast<QAction *>(target))
    action->setEnabled(enabled);
  else if (auto *widget = qobject_cast<QWidget *>(target))
    widget->setEnabled(enabled);
}
