#include "WorkOrderSetup.h"

#include "DlgJobStatus.h"
#include "DlgJobTypeTemplate.h"
#include "FormActions.h"
#include "FormRegistry.h"
#include "FrmJobType.h"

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

void RegisterWorkOrderSetupForms() {
  RegisterFormClass(QStringLiteral("TJobStatusDlg"), &MakeDialog<TJobStatusDlg>);
  RegisterFormClass(QStringLiteral("TJobTypeTemplateDlg"), &MakeDialog<TJobTypeTemplateDlg>);
  RegisterJobTypeForms();
}
