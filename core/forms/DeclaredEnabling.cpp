#include "DeclaredEnabling.h"

#include "DMMain.h"

#include <QEvent>
#include <QWidget>

TDeclaredEnabling::TDeclaredEnabling(QWidget *dialog, std::initializer_list<TStateRightRule> rows,
                                     const QString &rightsOf)
    : TStateRightsTable([this](const QString &action) { return hasRight(action); }, dialog), m_rightsOf(rightsOf) {
  Add(rows);
  dialog->installEventFilter(this);
  Apply();
}

void TDeclaredEnabling::SetState(int formState) {
  m_callerState = formState;
  Apply();
}

void TDeclaredEnabling::SetRightsOf(const QString &formName) {
  m_rightsOf = formName;
  ForgetRights();
  Apply();
}

void TDeclaredEnabling::Apply() { TStateRightsTable::Apply(m_callerState); }

// Without a form or a logged-in program (a dialog tried alone) every right
// is held, as the rows of a form without rights rows are; the server checks
// each change again whatever the dialog enables.
bool TDeclaredEnabling::hasRight(const QString &action) const {
  return m_rightsOf.isEmpty() || !MainDM || MainDM->UserID <= 0 ||
         MainDM->HasActionRight(action, m_rightsOf, MainDM->UserID);
}

bool TDeclaredEnabling::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Show && watched == parent())
    Apply();
  return TStateRightsTable::eventFilter(watched, event);
}

TDeclaredEnabling *DeclareEnabling(QWidget *dialog, std::initializer_list<TStateRightRule> rows) {
  return new TDeclaredEnabling(dialog, rows);
}

TDeclaredEnabling *DeclareEnabling(QWidget *dialog, const QString &rightsOf, std::initializer_list<TStateRightRule> rows) {
  return new TDeclaredEnabling(dialog, rows, rightsOf);
}
