#pragma once

class QPlainTextEdit;
class QWidget;

// The merge fields of a record kind picked in the reporting's field picker,
// "<<name>>" each, written at the memo's cursor. False when nothing was
// written (no picker, cancelled or nothing picked).
bool InsertMergeFields(QWidget *parent, int fieldListKind, QPlainTextEdit *memo);
