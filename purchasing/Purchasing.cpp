#include "Purchasing.h"

#include "DlgTransmission.h"
#include "FormRegistry.h"
#include "SubsystemHooks.h"

void RegisterPurchasingForms() {
  SubsystemHooks::SetTransmissionRunner(
      [](QWidget *owner, const QString &formCaption, int operation, int recordId) {
        TTransmissionDlg dialog(owner);
        dialog.Prepare(formCaption, operation, recordId);
        dialog.exec();
        return dialog.Succeeded();
      });
}
