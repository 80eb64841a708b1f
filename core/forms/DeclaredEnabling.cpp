#include "DeclaredEnabling.h"

#include <QEvent>
#include <QWidget>

TDeclaredEnabling::TDeclaredEnabling(QWidget *dialog, std::initializer_list<TStateRightRule> rows)
    : TStateRightsTable({}, dialog) {
  Add(rows);
  dialog->installEventFilter(this);
  Apply();
}

void TDeclaredEnabling::SetState(int formState) {
  m_callerState = formState;
  Apply();
}

void TDeclaredEnabling::Apply() { TStateRightsTable::Apply(m_callerState); }

bool TDeclaredEnabling::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Show && watched == parent())
    Apply();
  return TStateRightsTable::eventFilter(watched, event);
}

TDeclaredEnabling *DeclareEnabling(QWidget *dialog, std::initializer_list<TStateRightRule> rows) {
  return new TDeclaredEnabling(dialog, rows);
}
