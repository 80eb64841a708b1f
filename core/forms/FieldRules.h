#pragma once

// Rules of a record or line named by the fields they read and write: a rule
// runs again whenever a field it reads changes in the current row, and the
// fields it writes while it runs do not set off the rules again (a price
// line's totals written by its own recalculation). A form declares its
// rules here instead of wiring editors or dispatching on field names.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;
class TDataSet;

struct TFieldRule {
  // The fields whose change runs the rule (any case).
  QStringList Reads{};
  // The fields the rule writes; their changes while it runs are its own.
  QStringList Writes{};
  // The work; changed names the field that set it off.
  std::function<void(const QString &changed)> Run{};
};

class TFieldRules : public QObject {
  Q_OBJECT
public:
  // A rule's failure is shown over errorsTo (the forms' error policy).
  TFieldRules(TDataSet *record, QWidget *errorsTo);

  void Add(TFieldRule rule);
  void Add(std::initializer_list<TFieldRule> rules);
  // Runs the rules that read field, as a change of it would (a button's
  // "Recalculate"); false when one failed.
  bool Changed(const QString &field);
  // While a rule runs (its writes are its own).
  bool Running() const { return m_running > 0; }
  // Runs work whose writes set off no rule (a markup looked up and written
  // by a command, not typed).
  void Quietly(const std::function<void()> &work);

private:
  bool writtenByRunning(const QString &field) const;
  void fieldChanged(int field);

  QPointer<TDataSet> m_record;
  QWidget *m_errorsTo;
  std::vector<TFieldRule> m_rules;
  // The rules running, innermost last.
  std::vector<const TFieldRule *> m_stack;
  int m_running = 0;
  int m_quiet = 0;
};
