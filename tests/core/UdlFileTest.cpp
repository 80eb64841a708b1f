#include "Exceptions.h"
#include "UdlFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kUdlHeader = QStringLiteral("[oledb]\n; Everything after this line is an OLE DB initstring\n");

QByteArray encoded(const QString &text, QStringConverter::Encoding encoding, bool bom) {
  QStringEncoder encode(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
  return encode(text);
}

class UdlFileTest : public ::testing::Test {
protected:
  QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
  void put(const QString &name, const QByteArray &bytes) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QByteArray contents(const QString &name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir dir;
};

struct UdlReadCase {
  const char *name;
  QByteArray bytes;
  const char *expected;
};

void PrintTo(const UdlReadCase &c, std::ostream *os) { *os << c.name; }

class UdlReadTest : public UdlFileTest, public ::testing::WithParamInterface<UdlReadCase> {};

const QString kLine = QStringLiteral("host=/srv/pg dbname='Tavimor Live' user=ann");

INSTANTIATE_TEST_SUITE_P(
    Encodings, UdlReadTest,
    ::testing::Values(
        UdlReadCase{"Utf8AsTheRunScriptWritesIt", (kUdlHeader + kLine + QLatin1Char('\n')).toUtf8(),
                 "host=/srv/pg dbname='Tavimor Live' user=ann"},
        UdlReadCase{"Utf8WithBomAndWindowsLineEnds",
                 encoded(QString(kUdlHeader + kLine).replace(QLatin1String("\n"), QLatin1String("\r\n")),
                         QStringConverter::Utf8, true),
                 "host=/srv/pg dbname='Tavimor Live' user=ann"},
        UdlReadCase{"Utf16LittleEndianWithBom",
                 encoded(QString(kUdlHeader + kLine).replace(QLatin1String("\n"), QLatin1String("\r\n")),
                         QStringConverter::Utf16LE, true),
                 "host=/srv/pg dbname='Tavimor Live' user=ann"},
        UdlReadCase{"Utf16BigEndianWithBom", encoded(kUdlHeader + kLine, QStringConverter::Utf16BE, true),
                 "host=/srv/pg dbname='Tavimor Live' user=ann"},
        UdlReadCase{"NonAsciiDatabaseName", (kUdlHeader + QStringLiteral("dbname=Grünwald\n")).toUtf8(),
                 "dbname=Grünwald"},
        UdlReadCase{"StringOnALaterLine",
                 (kUdlHeader + QStringLiteral("\n; written by hand\n\n  host=db.example.org port=6432  \n")).toUtf8(),
                 "host=db.example.org port=6432"},
        UdlReadCase{"NoHeaderAtAll", QByteArray("dbname=plain\n"), "dbname=plain"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(UdlReadTest, FindsTheConnectionString) {
  put(QStringLiteral("a.udl"), GetParam().bytes);
  EXPECT_EQ(UdlFile::Read(path(QStringLiteral("a.udl"))), QString::fromUtf8(GetParam().expected));
}

TEST_F(UdlFileTest, AFileWithoutAConnectionStringOrNoFileIsAnError) {
  put(QStringLiteral("empty.udl"), kUdlHeader.toUtf8());
  EXPECT_THROW(UdlFile::Read(path(QStringLiteral("empty.udl"))), Exception);
  EXPECT_THROW(UdlFile::Read(path(QStringLiteral("missing.udl"))), Exception);
  // A folder is what a path without a file name gives.
  EXPECT_THROW(UdlFile::Read(dir.path() + QLatin1Char('/')), Exception);
}

struct UdlWriteCase {
  const char *name;
  const char *given;
  const char *written; // the third line
};

void PrintTo(const UdlWriteCase &c, std::ostream *os) { *os << c.name; }

class UdlWriteTest : public UdlFileTest, public ::testing::WithParamInterface<UdlWriteCase> {};

INSTANTIATE_TEST_SUITE_P(
    Strings, UdlWriteTest,
    ::testing::Values(
        UdlWriteCase{"Plain", "host=/srv/pg dbname=tavimor", "host=/srv/pg dbname=tavimor"},
        UdlWriteCase{"PasswordDropped", "host=db dbname=tavimor password=S3cret-Pw user=ann",
                  "host=db dbname=tavimor user=ann"},
        UdlWriteCase{"QuotedPassword", "password='S3cret-Pw with blanks' host=db", "host=db"},
        UdlWriteCase{"PasswordInAUri", "postgresql://ann:S3cret-Pw@db.example.org:6432/tavimor",
                  "user=ann dbname=tavimor host=db.example.org port=6432"},
        UdlWriteCase{"QuotesKept", "host=db dbname='O\\'Brien'", "host=db dbname='O\\'Brien'"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(UdlWriteTest, WritesTheHeaderAndNoPassword) {
  const QString file = path(QStringLiteral("w.udl"));
  UdlFile::Write(file, QString::fromUtf8(GetParam().given));
  const QByteArray bytes = contents(QStringLiteral("w.udl"));
  EXPECT_EQ(QString::fromUtf8(bytes), kUdlHeader + QString::fromUtf8(GetParam().written) + QLatin1Char('\n'));
  EXPECT_FALSE(bytes.contains("S3cret")) << bytes.constData();
  EXPECT_FALSE(bytes.toLower().contains("password")) << bytes.constData();
  EXPECT_EQ(UdlFile::Read(file), QString::fromUtf8(GetParam().written));
}

TEST_F(UdlFileTest, AMalformedStringLeavesTheExistingFileAlone) {
  put(QStringLiteral("keep.udl"), (kUdlHeader + QStringLiteral("dbname=old\n")).toUtf8());
  EXPECT_THROW(UdlFile::Write(path(QStringLiteral("keep.udl")), QStringLiteral("dbname='unclosed")), Exception);
  EXPECT_EQ(UdlFile::Read(path(QStringLiteral("keep.udl"))), QStringLiteral("dbname=old"));
}

TEST_F(UdlFileTest, ListsConnectionFilesOfTheFolderOnlyByName) {
  for (const char *name : {"b.udl", "A.UDL", "notes.txt", "c.udl.bak", "Live Site.udl"})
    put(QString::fromLatin1(name), kUdlHeader.toUtf8());
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder.udl")));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub")));
  put(QStringLiteral("sub/deeper.udl"), kUdlHeader.toUtf8());
  EXPECT_EQ(UdlFile::List(dir.path()),
            (QStringList{QStringLiteral("A.UDL"), QStringLiteral("b.udl"), QStringLiteral("Live Site.udl")}));
  EXPECT_EQ(UdlFile::List(path(QStringLiteral("absent"))), QStringList());
}

} // namespace
