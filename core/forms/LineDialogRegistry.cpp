/*
 * Keeps one table from class name to runner, so a form can open a line dialog without knowing its
 * class.
 */
#include "LineDialogRegistry.h"

#include <QHash>

namespace {

QHash<QString, TLineDialogRunner> &LineDialogs() {
  static QHash<QString, TLineDialogRunner> dialogs;
  return dialogs;
}

} // namespace

void RegisterLineDialog(const QString &className, TLineDialogRunner runner) {
  LineDialogs().insert(className, std::move(runner));
}

void UnregisterLineDialog(const QString &className) { LineDialogs().remove(className); }

bool IsLineDialogRegistered(const QString &className) { return LineDialogs().contains(className); }

bool RunLineDialog(const QString &className, QWidget *owner, const TLineDialogCall &call) {
  const auto found = LineDialogs().constFind(className);
  // An empty runner can be stored too; calling it would throw, so it gives false here.
  return found != LineDialogs().constEnd() && *found && (*found)(owner, call);
}
