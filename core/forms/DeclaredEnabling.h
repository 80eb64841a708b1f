#pragma once

// A dialog's enabled controls declared as rows of a state and rights table
// (see TStateRightsTable) instead of set by hand: the rows are decided when
// declared, each time the dialog shows, and again when the dialog asks
// (its line read, its rights known). The state is its caller's: a line
// opened from a form in browse is only read. Until told, the dialog edits.

#include "StateRightsTable.h"

class QWidget;

class TDeclaredEnabling : public TStateRightsTable {
  Q_OBJECT
public:
  TDeclaredEnabling(QWidget *dialog, std::initializer_list<TStateRightRule> rows);

  // The caller's form state (0 browse, 1 insert, 2 edit) the rows are
  // decided in; decided again at once.
  void SetState(int formState);
  using TStateRightsTable::Apply;
  // Decides every row again in the state given.
  void Apply();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  int m_callerState = 2;
};

// The enabling of dialog's controls as rows, decided as above.
TDeclaredEnabling *DeclareEnabling(QWidget *dialog, std::initializer_list<TStateRightRule> rows);
