#pragma once

#include "FormBuilder.h"

#include <QList>
#include <QStackedWidget>

class QAction;
class QTableView;
class QWidget;
class TProjectTemplateMaintenanceFrm;

// Whether the installation works with the VQN space-management system
// (the program option "VQNClientID" is set): the company form then shows
// that system's insurance and licences, read only, instead of its own.
bool HasVQNClient();

// Two sheets in one place, without tabs: the form's own rows and the VQN
// system's, only one of them shown.
struct TVQNSheets {
  QStackedWidget *Sheets = nullptr;
  QWidget *InternalTS = nullptr;
  QWidget *VQNTS = nullptr;
  QTableView *VQNGrid = nullptr;
};

// internal becomes the sheet "Internal<noun>TS", the read-only grid of the
// VQN rows the sheet "VQN<noun>TS".
TVQNSheets MakeVQNSheets(TProjectTemplateMaintenanceFrm *form, const QString &noun, QWidget *internal,
                         const FormBuilder::TGridDecl &vqnGrid, bool vqn);

// Actions that change the form's own rows, kept off in every state while
// the VQN rows are shown.
void KeepDisabled(TProjectTemplateMaintenanceFrm *form, const QList<QAction *> &actions);
