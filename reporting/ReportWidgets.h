#pragma once

#include <QString>

class QPushButton;
class QWidget;

// A named push button of a reporting window.
QPushButton *NewNamedButton(QWidget *parent, const char *name, const QString &caption);

// The save box of the reporting windows ("SaveDialog", Qt's own so every
// box stays in the program): the chosen file, or empty when cancelled.
QString AskSaveFileName(QWidget *parent, const QString &suffix, const QString &filter, const QString &proposal);
