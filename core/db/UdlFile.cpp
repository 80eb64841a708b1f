/*
 * Finds, reads and writes the small text files that hold a connection string. Read detects the
 * encoding, decodes the whole file and returns its first meaningful line. Write strips the
 * password through WithoutPassword and puts the fixed header lines in front, which Read skips
 * again.
 */
#include "UdlFile.h"

#include "ConnectionString.h"
#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace UdlFile {

QStringList List(const QString &folder) {
  // Name filters match in any case, as the file system of the original did.
  return QDir(folder).entryList({QStringLiteral("*.") + Extension}, QDir::Files,
                                QDir::Name | QDir::IgnoreCase);
}

QString Read(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Cannot read the connection file %1: %2").arg(path, file.errorString()));
  const QByteArray bytes = file.readAll();
  // Windows tools write these files in UTF-16 with a byte-order mark.
  const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
  QStringDecoder decode(encoding);
  const QString text = decode(bytes);
  // Bytes that do not fit the detected encoding are refused here rather than passed on as
  // replacement characters inside a connection string.
  if (decode.hasError())
    throw Exception(QStringLiteral("The connection file %1 is not readable text.").arg(path));
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString &raw : lines) {
    // Trimming also drops the carriage return that splitting at the line feed leaves on files with
    // Windows line ends.
    QString line = raw.trimmed();
    // A byte-order mark is not white space to trimmed; left at the head of a line, it would hide a
    // following [ or ; from the tests below.
    if (line.startsWith(QChar(0xFEFF)))
      line = line.mid(1).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('[')))
      continue;
    return line;
  }
  throw Exception(QStringLiteral("The connection file %1 holds no connection string.").arg(path));
}

QString WithoutPassword(const QString &connectionString) {
  ConnectionString parsed = ConnectionString::Parse(connectionString);
  parsed.Remove(u"password");
  return parsed.ToString();
}

void Write(const QString &path, const QString &connectionString) {
  // The string is parsed before the file is opened, so a malformed one throws with nothing touched
  // on disk.
  const QString line = WithoutPassword(connectionString);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw Exception(QStringLiteral("Cannot write the connection file %1: %2").arg(path, file.errorString()));
  const QString text = QStringLiteral("[oledb]\n; Everything after this line is an OLE DB initstring\n") +
                       line + QLatin1Char('\n');
  // The result needs no check here: QSaveFile remembers a failed write, and commit then returns
  // false and leaves the existing file as it was.
  file.write(text.toUtf8());
  if (!file.commit())
    throw Exception(QStringLiteral("Cannot write the connection file %1: %2").arg(path, file.errorString()));
}

} // namespace UdlFile
