/*
 * The constructor delegates to two registration functions, while the destructor names three dialog
 * classes itself, so both must stay in step.
 */
#include "JobLineDialogs.h"

#include "DlgInventory.h"
#include "JobCostDialogs.h"
#include "LineDialogRegistry.h"

#include <QString>

TJobLineDialogs::TJobLineDialogs() {
  RegisterJobCostDialogs();
  RegisterInventoryLineDialog();
}

TJobLineDialogs::~TJobLineDialogs() {
  for (const char *dialog : {"TJobAdditionalCostDlg", "TJobLabourDlg", "TInventoryDlg"})
    UnregisterLineDialog(QString::fromLatin1(dialog));
}
