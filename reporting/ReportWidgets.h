#pragma once

#include <QString>

class QPushButton;
class QWidget;
class TADOConnection;

// A named push button of a reporting window.
QPushButton *NewNamedButton(QWidget *parent, const char *name, const QString &caption);

// The save box of the reporting windows ("SaveDialog", Qt's own so every
// box stays in the program): the chosen file, or empty when cancelled.
QString AskSaveFileName(QWidget *parent, const QString &suffix, const QString &filter, const QString &proposal);

// Makes connection a dialog's own, as the logged-in user, and begins the
// transaction that holds all it changes; the transaction takes a server
// session only at its first write, and reads through the main connection
// until then. False after showing failure (information, OK) when the
// connection cannot be opened.
bool OpenOwnTransaction(TADOConnection &connection, const QString &failure, QWidget *dialog);
// Rolls that transaction back, if one is open; a connection that is gone
// took it with it.
void RollbackOwnTransaction(TADOConnection *connection);
