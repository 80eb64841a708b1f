#pragma once

#include <QString>
#include <memory>

class QDialog;
class QPlainTextEdit;
class QWidget;

// A dialog of another folder, made by its registered class name and freed
// by its owner after exec; null when that class is not installed.
std::unique_ptr<QDialog> RegisteredDialog(const QString &className, QWidget *parent);

// The merge fields of a record kind picked in the reporting's field picker,
// "<<name>>" each, written at the memo's cursor. False when nothing was
// written (no picker, cancelled or nothing picked).
bool InsertMergeFields(QWidget *parent, int fieldListKind, QPlainTextEdit *memo);
