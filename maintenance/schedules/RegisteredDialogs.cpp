#include "RegisteredDialogs.h"

#include "FormRegistry.h"

#include <QDialog>
#include <QPlainTextEdit>

std::unique_ptr<QDialog> RegisteredDialog(const QString &className, QWidget *parent) {
  std::unique_ptr<QDialog> dialog(qobject_cast<QDialog *>(CreateRegisteredForm(className)));
  if (dialog) {
    dialog->setParent(parent, dialog->windowFlags());
    // The registry makes its forms close for good; this one is read after
    // exec and freed by its owner.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  return dialog;
}

bool InsertMergeFields(QWidget *parent, int fieldListKind, QPlainTextEdit *memo) {
  auto dialog = RegisteredDialog(QStringLiteral("TSelectFieldsDlg"), parent);
  if (!dialog || !memo)
    return false;
  QMetaObject::invokeMethod(dialog.get(), "SetFieldListKind", Q_ARG(int, fieldListKind));
  if (dialog->exec() != QDialog::Accepted)
    return false;
  QString fields;
  QMetaObject::invokeMethod(dialog.get(), "Placeholders", Q_RETURN_ARG(QString, fields));
  if (fields.isEmpty())
    return false;
  memo->insertPlainText(fields);
  return true;
}
