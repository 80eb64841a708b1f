#pragma once

#include <QString>

class EDatabaseError;
class Exception;

// A broken rule of the database (a duplicate, a record still in use, a
// missing value ...) in plain words; empty for other errors, and for texts a
// server function raised for the user itself.
QString PlainConstraintText(const EDatabaseError &error);
// What to show the user for an error: the plain words above, else its text.
QString UserMessage(const Exception &error);
