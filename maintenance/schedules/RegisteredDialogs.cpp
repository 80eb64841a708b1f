/*
 * Runs the registered field picker by class name and inserts the text it returns into a memo,
 * reporting whether anything was written.
 */
#include "RegisteredDialogs.h"

#include "FormRegistry.h"

#include <QPlainTextEdit>

bool InsertMergeFields(QWidget *parent, int fieldListKind, QPlainTextEdit *memo) {
  if (!memo)
    return false;
  const std::optional<QVariantMap> picked =
      ExecRegisteredDialog(parent, QStringLiteral("TSelectFieldsDlg"), {{QStringLiteral("FieldListKind"), fieldListKind}});
  const QString fields = picked ? picked->value(QStringLiteral("Placeholders")).toString() : QString();
  if (fields.isEmpty())
    return false;
  // Text selected in the memo is replaced.
  memo->insertPlainText(fields);
  return true;
}
