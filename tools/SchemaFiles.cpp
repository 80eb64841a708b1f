/*
 * Reads the numbered SQL files of the subsystems, either from the resources built into the program
 * or from a source tree, and hands them on in one fixed order. LoadSchemaFiles goes through the
 * subsystem folders, sorts the names in each, refuses two files with one number and then reads the
 * texts. The path stored with a text later tells the file's number and whether it is a function
 * file.
 */
#include "SchemaFiles.h"

#include "Exceptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace {

const QString kEmbedded = QStringLiteral(":/schema");

QByteArray readFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
  return file.readAll();
}

// A number says where a file goes in its folder's order; two files with one
// number would be ordered by the rest of their names, which nobody reads.
void requireUniqueNumbers(const QString &folder, const QStringList &names) {
  QHash<int, QString> seen;
  for (const QString &name : names) {
    // Number() looks at the name alone, so an empty text will do. 7_a.sql and 007_b.sql both give
    // 7 and clash.
    const int number = SchemaFile{name, {}}.Number();
    if (number < 0)
      continue;
    const auto earlier = seen.constFind(number);
    if (earlier != seen.constEnd())
      throw Exception(QStringLiteral("%1: %2 and %3 share the number %4; give each file in a sql folder a "
                                     "number of its own")
                          .arg(folder, *earlier, name, name.section(QLatin1Char('_'), 0, 0)));
    seen.insert(number, name);
  }
}

} // namespace

int SchemaFile::Number() const {
  const QString base = QFileInfo(name).fileName();
  qsizetype digits = 0;
  while (digits < base.size() && base[digits].isDigit())
    ++digits;
  // For core/sql/001_identity.sql three digits are found and the result is 1.
  return digits ? base.left(digits).toInt() : -1;
}

bool SchemaFile::IsFunctionFile() const {
  // A file such as core/sql/demo/100_x.sql is no function file in spite of its number.
  return Number() >= 100 && !name.contains(QLatin1String("/sql/demo/")) && !name.contains(QLatin1String("/sql/steps/"));
}

QString SchemaFile::Checksum() const {
  return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

QStringList Subsystems() {
  return QStringLiteral(TAVIMOR_SUBSYSTEMS).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QList<SchemaFile> LoadSchemaFiles(const QString &sourceDir, SchemaPart part) {
  const QString root = sourceDir.isEmpty() ? kEmbedded : QDir(sourceDir).absolutePath();
  // A missing folder lists as empty, so without this check a wrong path would load no files and
  // raise no error.
  if (!sourceDir.isEmpty() && !QFileInfo(root + QStringLiteral("/core/sql")).isDir())
    throw Exception(QStringLiteral("%1 is not a source tree: it has no core/sql folder").arg(sourceDir));
  const QString folder = part == SchemaPart::Demo    ? QStringLiteral("sql/demo")
                         : part == SchemaPart::Steps ? QStringLiteral("sql/steps")
                                                     : QStringLiteral("sql");

  QList<SchemaFile> files;
  for (const QString &subsystem : Subsystems()) {
    const QString relative = subsystem + QLatin1Char('/') + folder;
    QStringList names = QDir(root + QLatin1Char('/') + relative)
                            .entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::NoSort);
    // Plain code-point order, the same on every machine and locale.
    std::sort(names.begin(), names.end());
    requireUniqueNumbers(relative, names);
    for (const QString &name : names) {
      const QString path = relative + QLatin1Char('/') + name;
      files.append({path, readFile(root + QLatin1Char('/') + path)});
    }
  }
  return files;
}
