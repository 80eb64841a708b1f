/*
 * Puts a form's own rows and the VQN system's rows into one stacked widget and shows the one the
 * caller asks for. It also adds state rules that keep given actions disabled.
 */
#include "VQNSheets.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "StateRightsTable.h"
#include "TemplateFrmMaintenance.h"

#include <QAction>
#include <QStackedWidget>
#include <QTableView>

// An option that holds only blanks counts as not set.
bool HasVQNClient() { return !MainDM->GetProgramSetting(QStringLiteral("VQNClientID")).trimmed().isEmpty(); }

TVQNSheets MakeVQNSheets(TProjectTemplateMaintenanceFrm *form, const QString &noun, QWidget *internal,
                         const FormBuilder::TGridDecl &vqnGrid, bool vqn) {
  TVQNSheets made;
  made.Sheets = new QStackedWidget(form);
  made.Sheets->setObjectName(noun + QStringLiteral("Sheets"));
  made.InternalTS = internal;
  made.InternalTS->setObjectName(QStringLiteral("Internal%1TS").arg(noun));
  made.VQNGrid = form->Parts().Grid(vqnGrid);
  made.VQNTS = FormBuilder::Column{made.VQNGrid}.Emerge();
  made.VQNTS->setObjectName(QStringLiteral("VQN%1TS").arg(noun));
  made.Sheets->addWidget(made.InternalTS);
  made.Sheets->addWidget(made.VQNTS);
  // Both sheets are built whichever one is shown, so the pointers in the result are set in either
  // case.
  made.Sheets->setCurrentWidget(vqn ? made.VQNTS : made.InternalTS);
  return made;
}

void KeepDisabled(TProjectTemplateMaintenanceFrm *form, const QList<QAction *> &actions) {
  // The session's rights table is used when there is one; the form declares one only otherwise.
  TStateRightsTable *rights = form->Session->RightsTable() ? form->Session->RightsTable() : form->DeclareStateRights();
  for (QAction *action : actions)
    rights->Add({.Target = action, .In = InNoState});
}
