#pragma once

// A dialog's enabled controls declared as rows of a state and rights table
// (see TStateRightsTable) instead of set by hand: the rows are decided when
// declared, each time the dialog shows, and again when the dialog asks
// (its line read, its rights known). The state is its caller's: a line
// opened from a form in browse is only read. Until told, the dialog edits.
// The rights a row names are actions of the form whose action opens the
// dialog (TMainFrm for the main window's), asked of the logged-in user.

#include "StateRightsTable.h"

class QWidget;

class TDeclaredEnabling : public TStateRightsTable {
  Q_OBJECT
public:
  TDeclaredEnabling(QWidget *dialog, std::initializer_list<TStateRightRule> rows, const QString &rightsOf = {});

  // The caller's form state (0 browse, 1 insert, 2 edit) the rows are
  // decided in; decided again at once.
  void SetState(int formState);
  // The form whose actions the rows' rights are; decided again at once.
  void SetRightsOf(const QString &formName);
  const QString &RightsOf() const { return m_rightsOf; }
  using TStateRightsTable::Apply;
  // Decides every row again in the state given.
  void Apply();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool hasRight(const QString &action) const;
  int m_callerState = 2;
  QString m_rightsOf;
};

// The enabling of dialog's controls as rows, decided as above.
TDeclaredEnabling *DeclareEnabling(QWidget *dialog, std::initializer_list<TStateRightRule> rows);
// The same, the rows' rights being actions of the form rightsOf.
TDeclaredEnabling *DeclareEnabling(QWidget *dialog, const QString &rightsOf, std::initializer_list<TStateRightRule> rows);
