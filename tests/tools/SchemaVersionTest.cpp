// The version changes with every change of the schema: each version's
// schema files are fingerprinted in tools/schema-versions.txt, and the
// files of today's source must be the last version's, which is the
// program's own.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QVersionNumber>
#include <gtest/gtest.h>

namespace {

// An unreadable file throws, which fails the running test; an empty result would be hashed as if
// the file held no text.
QByteArray readSource(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + path.toStdString());
  return file.readAll();
}

// SHA-256 over every schema file's path and text, in path order.
QString schemaFingerprint(const QString &root) {
  QStringList paths;
  const QDir source(root);
  for (const QString &subsystem : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    // Skips each top-level folder whose name begins with "build", such as build-debug, so SQL
    // files inside a build tree cannot change the fingerprint.
    if (subsystem.startsWith(QLatin1String("build")))
      continue;
    // The search does not descend: files in sql/demo are outside the fingerprint, so changing them
    // needs no new version. A subsystem lacking either folder adds nothing.
    for (const QString &folder : {QStringLiteral("/sql"), QStringLiteral("/sql/steps")})
      for (const QString &name : QDir(root + QLatin1Char('/') + subsystem + folder)
                                     .entryList({QStringLiteral("*.sql")}, QDir::Files))
        paths << subsystem + folder + QLatin1Char('/') + name;
  }
  // The hash depends on order, so the full relative paths are sorted by character code, whatever
  // order the folders were listed in.
  std::sort(paths.begin(), paths.end());
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const QString &path : paths) {
    // With the path in the hash, renaming or renumbering a file changes the fingerprint even when
    // its text stays the same.
    hash.addData(path.toUtf8() + '\n');
    hash.addData(readSource(root + QLatin1Char('/') + path));
    hash.addData(QByteArrayView("\n"));
  }
  return QString::fromLatin1(hash.result().toHex());
}

TEST(SchemaVersionTest, EverySchemaHasAVersionOfItsOwnAndTodaysIsTheProgramsVersion) {
  const QString root = QStringLiteral(TAVIMOR_SOURCE_DIR);
  QList<QPair<QVersionNumber, QString>> versions;
  for (const QByteArray &line : readSource(root + QStringLiteral("/tools/schema-versions.txt")).split('\n')) {
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
      continue;
    // "1.2.0 ab12" becomes version 1.2.0 and fingerprint "ab12". Everything after the first space
    // is kept, so a second space would stay in the fingerprint and break the comparison below.
    versions.append({QVersionNumber::fromString(text.section(QLatin1Char(' '), 0, 0)), text.section(QLatin1Char(' '), 1)});
  }
  ASSERT_FALSE(versions.isEmpty());
  for (qsizetype i = 1; i < versions.size(); ++i) {
    // Versions compare number by number, so 1.10.0 rightly follows 1.9.0; a repeated version
    // fails.
    EXPECT_GT(versions[i].first, versions[i - 1].first) << "versions go up, line by line";
    EXPECT_NE(versions[i].second, versions[i - 1].second) << versions[i].first.toString().toStdString()
                                                          << " has the schema of the version before it";
  }
  const QString today = schemaFingerprint(root);
  EXPECT_EQ(versions.last().second, today)
      << "the schema files changed: raise the version in CMakeLists.txt and add the line \""
      << "X.Y.Z " << today.toStdString() << "\" to tools/schema-versions.txt";
  EXPECT_EQ(versions.last().first.toString().toStdString(), TAVIMOR_VERSION)
      << "the last version in tools/schema-versions.txt is the program's (CMakeLists.txt)";
}

} // namespace
