/*
 * Shows a modal text box filled with the caller's value and writes the entered text back only when
 * the user accepts.
 */
#include "InputQuery.h"

#include <QInputDialog>

bool InputQuery(QWidget *parent, const QString &caption, const QString &prompt, QString &value) {
  QInputDialog box(parent);
  box.setObjectName(QStringLiteral("InputQueryDlg"));
  box.setInputMode(QInputDialog::TextInput);
  box.setWindowTitle(caption);
  box.setLabelText(prompt);
  box.setTextValue(value);
  if (box.exec() != QDialog::Accepted)
    return false;
  value = box.textValue();
  return true;
}
