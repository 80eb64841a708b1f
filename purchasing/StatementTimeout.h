#pragma once

#include <functional>

class TADOConnection;

// Runs work with a statement time-out on the connection: inside its open
// transaction (the time-out then ends with the work), or inside a
// transaction of its own that commits when the work succeeds. A statement
// that outlasts it fails with SQLSTATE 57014, "Query timeout expired".
void WithStatementTimeout(TADOConnection &connection, int milliseconds, const std::function<void()> &work);
