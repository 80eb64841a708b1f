#pragma once

// Named savepoints inside a connection's open transaction: the part of an
// edit that one dialog did, undone alone when that dialog is cancelled. The
// statements go to the server as they are (the connection's own
// per-statement savepoint would release a named one made inside it). Names
// are the program's own: letters, digits and underscores; anything else
// throws.

#include <QByteArray>

class TADOConnection;

void SetSavepoint(TADOConnection &connection, const QByteArray &name);
void ReleaseSavepoint(TADOConnection &connection, const QByteArray &name);
// Undoes everything since the savepoint and releases it.
void RollbackToSavepoint(TADOConnection &connection, const QByteArray &name);
