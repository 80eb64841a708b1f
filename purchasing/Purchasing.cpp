#include "Purchasing.h"

#include "DlgAccount.h"
#include "DlgFinancialYear.h"
#include "DlgTransmission.h"
#include "FormActions.h"
#include "FormRegistry.h"
#include "FrmDeliveryDocketDetails.h"
#include "FrmPurchaseOrderDetails.h"
#include "SubsystemHooks.h"

#include <QApplication>

namespace {
// A dialog made for the main window; a failure while it is made (no
// connection, no right) is told and nothing opens.
template <class Dialog> QWidget *MakeDialog() {
  Dialog *dialog = nullptr;
  RunGuarded(QApplication::activeWindow(), [&] { dialog = new Dialog(); });
  if (dialog)
    dialog->setAttribute(Qt::WA_DeleteOnClose);
  return dialog;
}
} // namespace

void RegisterPurchasingForms() {
  RegisterFormClass(QStringLiteral("TAccountDlg"), &MakeDialog<TAccountDlg>);
  RegisterFormClass(QStringLiteral("TFinancialYearDlg"), &MakeDialog<TFinancialYearDlg>);
  RegisterPurchaseOrderForms();
  RegisterDeliveryDocketForms();
  SubsystemHooks::SetTransmissionRunner(
      [](QWidget *owner, const QString &formCaption, int operation, qint64 recordId) {
        TTransmissionDlg dialog(owner);
        dialog.Prepare(formCaption, operation, recordId);
        dialog.exec();
        return dialog.Succeeded();
      });
}
