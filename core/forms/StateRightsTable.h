#pragma once

// Which actions and controls of a form are enabled, as one table: each row
// names its target, the form states it applies in, the values a declared
// record-state field (a job's status, its priced-up flag) may have, and the
// rights the user needs. The rights are read once for the form, the first
// time the table is applied.

#include "FormActions.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

class TDataSet;

struct TStateRightRule {
  // A QAction or a QWidget.
  QObject *Target = nullptr;
  TStateSet In = InAnyState;
  // The record-state field's values the target is enabled for; empty: any.
  QVariantList StateValues{};
  // A second record-state condition (the table's StateField2); empty: any.
  QVariantList StateValues2{};
  // Every one of these rights is needed (action names of the form's rights
  // table); empty: none.
  QStringList Rights{};
  // At least one of these rights is needed besides; empty: none.
  QStringList AnyRights{};
  // A list that must stand on a row (open and not empty); the table
  // follows it, deciding the target again when the list opens, closes,
  // moves or a field of its row changes (a condition of Also that reads
  // the row). Null: none.
  TDataSet *RowOf = nullptr;
  // A list the table follows as it does RowOf's, without needing a row (a
  // New enabled on an open list, empty or not). Null: none.
  TDataSet *Follows = nullptr;
  // A condition of the form's own beyond the table; empty: none.
  std::function<bool()> Also{};
  // The row decides whether the target shows (a page of a tab widget: its
  // tab) rather than whether it is enabled.
  bool Shows = false;
  // The row decides whether the target takes typing rather than whether it
  // is enabled: an editor (a memo) is read-only elsewhere, still scrolled
  // and copied; a list's Fields are read-only elsewhere (follow the list,
  // so that they are decided again as it is read), each field open where
  // any row naming it allows it.
  bool Typing = false;
  QStringList Fields{};
};

class TStateRightsTable : public QObject {
  Q_OBJECT
public:
  // hasRight answers for one action name; it is asked once per name.
  TStateRightsTable(std::function<bool(const QString &)> hasRight, QObject *parent = nullptr);

  // The record and its state fields the rows test.
  void SetRecord(TDataSet *record, const QString &stateField, const QString &stateField2 = {});
  void Add(TStateRightRule rule);
  void Add(std::initializer_list<TStateRightRule> rules);

  // Whether target is enabled in formState with the record as it is; a
  // target with several rows is enabled when any of them allows it.
  bool Allows(const QObject *target, int formState);
  // Whether target shows, by its visibility rows as Allows by the others.
  bool Shows(const QObject *target, int formState);
  // Enables or disables, shows or hides every target of the table.
  void Apply(int formState);
  // The rights read so far (each name once).
  int RightsRead() const { return int(m_rights.size()); }
  bool HasRight(const QString &name);

protected:
  // The rights read so far are read again when next needed.
  void ForgetRights() { m_rights.clear(); }

private:
  bool rowAllows(const TStateRightRule &rule, int formState);
  // What a row decides of its target.
  enum class TKind { Enables, Shows, Typing };
  static TKind kindOf(const TStateRightRule &rule);
  bool decide(const QObject *target, int formState, TKind kind);
  // Enables, shows or opens to typing one target as its rows decide.
  void applyTarget(QObject *target, TKind kind, int formState);
  // Decides again the targets of the rows that follow list.
  void follow(TDataSet *list);
  std::function<bool(const QString &)> m_hasRight;
  QPointer<TDataSet> m_record;
  QString m_stateField;
  QString m_stateField2;
  std::vector<TStateRightRule> m_rules;
  QHash<QString, bool> m_rights;
  // The state last applied; -1 before the first Apply.
  int m_state = -1;
  QList<const TDataSet *> m_followed;
};
