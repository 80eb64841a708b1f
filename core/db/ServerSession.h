#pragma once

class TADOConnection;

// A login belongs to its server session. After a login the connection marks
// its server session with a random value of its own; a pooler in
// transaction mode that hands the connection's statements to another server
// session (one where another program logged in, or nobody did) leaves the
// mark behind, and CheckServerSession notices it. A pooler in session mode
// keeps the mark.

// Marks the open connection's server session as its own (outside of a
// transaction, which would take the mark back with a rollback).
void MarkServerSession(TADOConnection &connection);
// Throws EDatabaseError (SQLSTATE 55000, a message saying why), the
// connection closed, when the server session is not the one marked;
// nothing when none was marked.
void CheckServerSession(TADOConnection &connection);
bool ServerSessionMarked(const TADOConnection &connection);

// The property of the connection that holds the mark; it goes with Close
// and moves with AdoptSession.
inline constexpr const char *kServerSessionMarkProperty = "sa_ServerSessionMark";
