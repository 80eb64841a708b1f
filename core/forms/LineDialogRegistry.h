#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;
class TADOConnection;

// The line dialogs of a subsystem, opened by class name from a form of a
// subsystem below it (the purchase order's job lines in the job's dialogs).
// A dialog runs on its caller's connection, inside the caller's open
// transaction and under a savepoint of its own: OK leaves the line in the
// caller's edit, Cancel undoes exactly what the dialog did.
struct TLineDialogCall {
  TADOConnection *Connection = nullptr;
  // The caller's form state (0 browse, 1 insert, 2 edit): in browse the
  // dialog only shows the line.
  int CallerState = 0;
  // The line shown; 0 or less asks for a new line.
  qint64 LineID = 0;
  qint64 JobID = 0;
  qint64 SupplierCompanyID = 0;
  qint64 PurchaseOrderID = 0;
  bool CreditNote = false;
  // A new line's owner row and what it answers (a survey defect's answer
  // and question on the job); 0 when the dialog needs none.
  qint64 OwnerRowID = 0;
  qint64 ItemID = 0;
};

// Shows the dialog modally over owner; true when the user chose OK.
using TLineDialogRunner = std::function<bool(QWidget *owner, const TLineDialogCall &call)>;

void RegisterLineDialog(const QString &className, TLineDialogRunner runner);
void UnregisterLineDialog(const QString &className);
bool IsLineDialogRegistered(const QString &className);
// False when the user cancelled or no dialog of that name is registered.
bool RunLineDialog(const QString &className, QWidget *owner, const TLineDialogCall &call);
