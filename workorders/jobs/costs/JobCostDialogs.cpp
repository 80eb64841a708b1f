/*
 * Registers two callbacks under dialog class names, each of which builds its dialog on the stack,
 * runs it modally and returns true only when it was accepted.
 */
#include "JobCostDialogs.h"

#include "DeclaredEnabling.h"
#include "JobAdditionalCostDlg.h"
#include "JobLabourDlg.h"
#include "LineDialogRegistry.h"

#include <QDialog>

void RegisterJobCostDialogs() {
  RegisterLineDialog(QStringLiteral("TJobAdditionalCostDlg"), [](QWidget *owner, const TLineDialogCall &call) {
    TJobAdditionalCostDlg dialog(owner);
    // A positive line ID opens that line in the caller's state; otherwise a new line is started,
    // and only then is the call's purchase order passed on.
    if (call.LineID > 0) {
      dialog.Enabling->SetState(call.CallerState);
      dialog.OpenCost(call.Connection, call.JobID, int(call.SupplierCompanyID), call.LineID, call.CreditNote);
    } else {
      dialog.NewCost(call.Connection, call.JobID, int(call.SupplierCompanyID), call.PurchaseOrderID, call.CreditNote);
    }
    return dialog.exec() == QDialog::Accepted;
  });
  // Labour is only shown or changed here: its lines are added on the job.
  RegisterLineDialog(QStringLiteral("TJobLabourDlg"), [](QWidget *owner, const TLineDialogCall &call) {
    // The same answer as a cancelled dialog, so the caller sees nothing changed.
    if (call.LineID <= 0)
      return false;
    TJobLabourDlg dialog(owner);
    dialog.Enabling->SetState(call.CallerState);
    dialog.OpenLabour(call.Connection, call.JobID, call.SupplierCompanyID, call.LineID, false);
    return dialog.exec() == QDialog::Accepted;
  });
}
