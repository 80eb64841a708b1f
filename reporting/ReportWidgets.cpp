/*
 * Gives reporting windows their named buttons, a save box, and a pair of calls that open and
 * abandon a transaction on a dialog's own connection. OpenOwnTransaction comes before the dialog's
 * first change; it reports a failed open to the user, while RollbackOwnTransaction swallows a
 * failed rollback.
 */
#include "ReportWidgets.h"

#include "Connection.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FileIconProvider.h"
#include "MessageService.h"

#include <QFileDialog>
#include <QPushButton>

QPushButton *NewNamedButton(QWidget *parent, const char *name, const QString &caption) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  return button;
}

QString AskSaveFileName(QWidget *parent, const QString &suffix, const QString &filter, const QString &proposal) {
  QFileDialog dialog(parent);
  TNameOnlyIconProvider icons;
  dialog.setIconProvider(&icons);
  dialog.setObjectName(QStringLiteral("SaveDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(suffix);
  dialog.setNameFilter(filter);
  dialog.selectFile(proposal);
  // Cancelling and accepting with nothing chosen both return an empty string, so callers need one
  // check.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().constFirst();
}

bool OpenOwnTransaction(TADOConnection &connection, const QString &failure, QWidget *dialog) {
  try {
    // The dialog reads through the main connection, and its transaction
    // takes a session of the login's own at its first write.
    connection.SetSessionLender(MainDM->FormSessionLender());
    connection.Open();
    connection.BeginTransOnWrite();
    return true;
  } catch (const Exception &) {
    MessageDlg(failure, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, dialog);
    return false;
  }
}

void RollbackOwnTransaction(TADOConnection *connection) {
  // Null and a connection with no open transaction are both accepted, so this can also be called
  // after a commit or a failed open.
  if (!connection || !connection->InTransaction())
    return;
  try {
    connection->RollbackTrans();
  } catch (const Exception &) {
    // The connection is gone, and the transaction with it.
  }
}
