#include "SchemaFiles.h"

#include "Exceptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString kEmbedded = QStringLiteral(":/schema");

QByteArray readFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
  return file.readAll();
}

} // namespace

int SchemaFile::Number() const {
  const QString base = QFileInfo(name).fileName();
  qsizetype digits = 0;
  while (digits < base.size() && base[digits].isDigit())
    ++digits;
  return digits ? base.left(digits).toInt() : -1;
}

bool SchemaFile::IsFunctionFile() const {
  return Number() >= 100 && !name.contains(QLatin1String("/sql/demo/"));
}

QString SchemaFile::Checksum() const {
  return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

QStringList Subsystems() {
  return QStringLiteral(TAVIMOR_SUBSYSTEMS).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QList<SchemaFile> LoadSchemaFiles(const QString &sourceDir, SchemaPart part) {
  const QString root = sourceDir.isEmpty() ? kEmbedded : QDir(sourceDir).absolutePath();
  if (!sourceDir.isEmpty() && !QFileInfo(root + QStringLiteral("/core/sql")).isDir())
    throw Exception(QStringLiteral("%1 is not a source tree: it has no core/sql folder").arg(sourceDir));
  const QString folder = part == SchemaPart::Demo ? QStringLiteral("sql/demo") : QStringLiteral("sql");

  QList<SchemaFile> files;
  for (const QString &subsystem : Subsystems()) {
    const QString relative = subsystem + QLatin1Char('/') + folder;
    QStringList names = QDir(root + QLatin1Char('/') + relative)
                            .entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::NoSort);
    // Plain code-point order, the same on every machine and locale.
    std::sort(names.begin(), names.end());
    for (const QString &name : names) {
      const QString path = relative + QLatin1Char('/') + name;
      files.append({path, readFile(root + QLatin1Char('/') + path)});
    }
  }
  return files;
}
