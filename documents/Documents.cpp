#include "Documents.h"

#include "DMMain.h"
#include "DlgDocumentCategory.h"
#include "DlgViewDocument.h"
#include "FormRegistry.h"
#include "FrmDocumentDetails.h"
#include "SubsystemHooks.h"

#include <QApplication>

void RegisterDocumentForms() {
  RegisterFormClass(QStringLiteral("TDocumentCategoryDlg"), [] {
    auto *dialog = new TDocumentCategoryDlg();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
  });
  RegisterFormClass(QStringLiteral("TDocumentDetailsFrm"), [] {
    auto *form = new TDocumentDetailsFrm();
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
  });
  SubsystemHooks::SetDocumentActionAsker([](const QString &fileName) {
    TViewDocumentDlg dialog(QApplication::activeWindow());
    dialog.SetFileName(fileName);
    return dialog.exec();
  });
}
