#pragma once

#include <QString>
#include <QStringList>

// Connection files: ".udl" files in the program folder. The first line is
// "[oledb]", the second a comment, the third the PostgreSQL connection
// string. A password is never written to one; libpq's password file or the
// server's own authentication supplies it.
namespace UdlFile {

inline constexpr QLatin1String Extension{"udl"};

// The connection file names directly in the folder (no folders), by name.
QStringList List(const QString &folder);

// The connection string of a file: its first line that is neither blank, a
// comment nor a section header. UTF-8, or UTF-16/32 with a byte-order mark.
// Throws Exception when the file cannot be read or holds no such line.
QString Read(const QString &path);

// Writes the file in UTF-8 with the header lines, dropping any password from
// the connection string. Throws Exception on a malformed string or a failed
// write; an existing file is replaced only by a complete new one.
void Write(const QString &path, const QString &connectionString);

// The connection string in its written form without any password.
QString WithoutPassword(const QString &connectionString);

} // namespace UdlFile
