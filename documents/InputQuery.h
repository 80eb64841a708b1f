#pragma once

#include <QString>

class QWidget;

// A one-line input box (caption, prompt, proposed value). False when the
// user cancelled; value then keeps what it held.
bool InputQuery(QWidget *parent, const QString &caption, const QString &prompt, QString &value);
