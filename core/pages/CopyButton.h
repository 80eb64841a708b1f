#pragma once

#include <QString>

class QAction;
class QLineEdit;

// A button at the end of a line edit (hint "Copy") that puts the editor's
// text on the clipboard; named as given.
QAction *AddCopyButton(QLineEdit *editor, const QString &name);
