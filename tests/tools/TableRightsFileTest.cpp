// Every table's rights are declared in a function file, which every upgrade
// applies again after emptying the declarations: one declared in a table
// file would be gone after the first upgrade, and its table refused to all.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The statements of a file as the server runs them at its top level:
// comments and the bodies of functions (dollar-quoted) taken out.
QString topLevelStatements(QString sql) {
  sql.remove(QRegularExpression(QStringLiteral("(\\$[A-Za-z_]*\\$).*?\\1"),
                                QRegularExpression::DotMatchesEverythingOption));
  sql.remove(QRegularExpression(QStringLiteral("--[^\\n]*")));
  return sql;
}

TEST(TableRightsFileTest, NoTableFileDeclaresRights) {
  const QString source = QStringLiteral(TAVIMOR_SOURCE_DIR);
  const QRegularExpression declaration(QStringLiteral("\"?sa_Declare_\\w+\"?\\s*\\("));
  const QRegularExpression tableFile(QStringLiteral("/sql/0\\d\\d_[^/]*\\.sql$"));
  QStringList declaring;
  QDirIterator files(source, {QStringLiteral("*.sql")}, QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    const QString relative = QDir(source).relativeFilePath(path);
    if (!tableFile.match(relative).hasMatch() || relative.startsWith(QLatin1String("build")))
      continue;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    if (declaration.match(topLevelStatements(QString::fromUtf8(file.readAll()))).hasMatch())
      declaring << relative;
  }
  EXPECT_EQ(declaring, QStringList()) << "declare these tables' rights in the subsystem's *_table_rights.sql";
}

} // namespace
