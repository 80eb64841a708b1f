// keygen and publish: signed releases in the database, and what is refused.

#include "ToolProcess.h"

#include "Connection.h"
#include "ProgramFiles.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

namespace {

// Runs the tool's keygen and publish commands through RunTool and checks exit code and messages,
// then the key file or the stored rows themselves. The publish fixture makes its key pair with
// keygen, so a broken keygen fails those tests as well. Each publish test starts from an emptied
// "sa_AutoUpdateFile" table, writes its input with File, and reads the table back with Stored,
// whose fixed order the checks by row index depend on.
QByteArray ReadAll(const QString &path) {
  QFile file(path);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns one. If the file does not open, the test is marked failed and goes on
  // with empty content.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// Makes missing parent folders first, so callers can name paths such as "build/lib/libtavimor.so"
// in an empty folder. A failed ASSERT leaves this helper alone; the calling test runs on, already
// marked as failed.
void WriteAll(const QString &path, const QByteArray &content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(content), content.size());
}

class KeygenTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QTemporaryDir m_dir;
};

TEST_F(KeygenTest, WritesAnOwnerOnlySecretKeyAndPrintsItsPublicKey) {
  const QString keyFile = m_dir.filePath(QStringLiteral("release.key"));

  const ToolRun run = RunTool({"keygen", keyFile});

  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString publicHex = run.out.trimmed();
  // 64 hex digits are the 32 bytes of an Ed25519 public key. The anchors reject any further output
  // around the key, such as a label.
  ASSERT_TRUE(QRegularExpression(QStringLiteral("\\A[0-9a-f]{64}\\z")).match(publicHex).hasMatch())
      << run.out.toStdString();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(keyFile).constData(), &st), 0);
  // The mask drops the file type bits that st_mode also carries, leaving the permissions to
  // compare.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const QByteArray secret = QByteArray::fromHex(ReadAll(keyFile).trimmed());
  ASSERT_EQ(secret.size(), crypto_sign_SECRETKEYBYTES);
  // The public key is taken out of the secret key in the file and compared with the printed one,
  // which shows that the two belong together.
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  ::crypto_sign_ed25519_sk_to_pk(publicKey, reinterpret_cast<const unsigned char *>(secret.constData()));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(publicKey), sizeof publicKey).toHex(), publicHex.toLatin1());
  EXPECT_FALSE(run.out.contains(QString::fromLatin1(secret.toHex()))) << "the secret key was printed";
}

// The old content need not be a real key: the refusal must depend on the file being there, not on
// what it holds. Reading it back shows that it was not truncated before the refusal.
TEST_F(KeygenTest, NeverReplacesAnExistingFile) {
  const QString keyFile = m_dir.filePath(QStringLiteral("release.key"));
  WriteAll(keyFile, "the key that signed every release so far");

  const ToolRun run = RunTool({"keygen", keyFile});

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("never replaced"))) << run.err.toStdString();
  EXPECT_EQ(ReadAll(keyFile), QByteArray("the key that signed every release so far"));
}

class PublishTest : public DatabaseTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_db.SetConnectionString(ConnStr());
    m_db.Open();
    // Rows from elsewhere would shift the indexes and counts the tests check.
    m_db.Exec(QStringLiteral("DELETE FROM \"sa_AutoUpdateFile\""));
    m_keyFile = m_dir.filePath(QStringLiteral("release.key"));
    const ToolRun run = RunTool({"keygen", m_keyFile});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Kept as raw bytes, the form Verify is given; keygen prints it as hex with white space around
    // it that has to go first.
    m_publicKey = QByteArray::fromHex(run.out.trimmed().toLatin1());
  }

  // Returns the full path to hand to Publish. The folder part keeps files of one name apart on
  // disk: "a/tavimor" and "b/tavimor" are both stored as "tavimor".
  QString File(const QString &relative, const QByteArray &content) {
    const QString path = m_dir.filePath(relative);
    WriteAll(path, content);
    return path;
  }

  // Leaves the exit code to the caller, so it serves for releases that must succeed as well as for
  // others.
  ToolRun Publish(const QString &version, const QStringList &files) {
    return RunTool(QStringList{"publish", ConnStr(), "--key", m_keyFile, "--version", version} + files);
  }

  // The stored rows, by version and name.
  QList<TProgramFile> Stored() {
    // Content and signature travel as hex because they may hold zero bytes, which would end a text
    // value early. The "C" collation sorts names by byte value, whatever the database's locale.
    const PgResult r = m_db.Exec(
        QStringLiteral("SELECT \"Filename\", encode(\"FileContent\", 'hex'), \"Version\", encode(\"Signature\", 'hex') "
                       "FROM \"sa_AutoUpdateFile\" ORDER BY \"Version\", \"Filename\" COLLATE \"C\""));
    QList<TProgramFile> rows;
    for (int row = 0; row < r.Rows(); ++row)
      rows.append({QString::fromUtf8(r.Value(row, 0)), QByteArray::fromHex(r.Value(row, 1)),
                   QString::fromUtf8(r.Value(row, 2)), QByteArray::fromHex(r.Value(row, 3))});
    return rows;
  }

  QTemporaryDir m_dir;
  // A session apart from the tool's own, so Stored sees what the tool has committed and nothing
  // less final.
  TADOConnection m_db;
  QString m_keyFile;
  QByteArray m_publicKey;
};

TEST_F(PublishTest, StoresEachFileUnderItsNameSignedForTheRelease) {
  // The length is passed because the content holds a zero byte, where the constructor would
  // otherwise stop. The literal is split after \x7f because the E that follows is a hex digit and
  // would be read as part of the escape.
  const QByteArray program("\x7f"
                           "ELF\0\xff program",
                           13);
  const QStringList files{File(QStringLiteral("build/tavimor"), program),
                          File(QStringLiteral("build/lib/libtavimor.so"), "library")};

  const ToolRun run = Publish(QStringLiteral("2.0.0"), files);

  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QString::fromLatin1(m_publicKey.toHex()))) << run.out.toStdString();
  const QList<TProgramFile> rows = Stored();
  ASSERT_EQ(rows.size(), 2);
  // Stored sorts by name, so the library comes first although it was passed second.
  EXPECT_EQ(rows[0].fileName, QStringLiteral("libtavimor.so"));
  EXPECT_EQ(rows[0].content, QByteArray("library"));
  EXPECT_EQ(rows[1].fileName, QStringLiteral("tavimor"));
  EXPECT_EQ(rows[1].content, program);
  for (const TProgramFile &row : rows) {
    SCOPED_TRACE(row.fileName.toStdString());
    EXPECT_EQ(row.version, QStringLiteral("2.0.0"));
    EXPECT_TRUE(SelfUpdate::Verify(row, QStringLiteral("2.0.0"), m_publicKey));
    // A genuine signature is not enough: a row released as 2.0.0 must fail when 1.0.0 is the
    // version asked for.
    EXPECT_FALSE(SelfUpdate::Verify(row, QStringLiteral("1.0.0"), m_publicKey));
  }
}

TEST_F(PublishTest, ReplacesOnlyTheSameVersionsRelease) {
  ASSERT_EQ(Publish("1.0.0", {File("old/tavimor", "program 1")}).exitCode, 0);
  ASSERT_EQ(Publish("2.0.0", {File("a/tavimor", "program 2"), File("a/gone.so", "dropped later")}).exitCode, 0);

  const ToolRun run = Publish("2.0.0", {File("b/tavimor", "program 2, rebuilt")});

  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QList<TProgramFile> rows = Stored();
  // Three rows stood here before the second 2.0.0 release. "gone.so" is not in the new one and
  // must go, so a release is replaced as a whole and not merged file by file.
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].version, QStringLiteral("1.0.0"));
  EXPECT_EQ(rows[0].content, QByteArray("program 1"));
  EXPECT_EQ(rows[1].version, QStringLiteral("2.0.0"));
  EXPECT_EQ(rows[1].fileName, QStringLiteral("tavimor"));
  EXPECT_EQ(rows[1].content, QByteArray("program 2, rebuilt"));
}

TEST_F(PublishTest, RefusesWhatItCannotSignOrStoreAndChangesNothing) {
  ASSERT_EQ(Publish("1.0.0", {File("old/tavimor", "program 1")}).exitCode, 0);
  const QList<TProgramFile> before = Stored();
  const QString good = File("good/tavimor", "program 2");
  const QString junkKey = File("junk.key", "not a key at all");
  // A key whose public half does not belong to its seed.
  QByteArray damaged = QByteArray::fromHex(ReadAll(m_keyFile).trimmed());
  // A secret key is 32 bytes of seed followed by 32 bytes of public key, so byte 40 lies in the
  // public half. Flipping one bit keeps the length at 64, and a check of size alone would accept
  // the key.
  damaged[40] = char(damaged[40] ^ 1);
  const QString damagedKey = File("damaged.key", damaged.toHex() + "\n");
  const QString folder = m_dir.filePath("a-folder");
  QDir().mkpath(folder);

  // Exit code 2 stands for a wrongly formed command line, 1 for a well-formed request that is
  // refused. Where a second file is at fault, the good one comes first, so storing files one by
  // one before checking them all would show up as a changed table. The lengths lie past the
  // limits: "2.0.0-beta-1" has 12 characters against 10, and the long name 101 against 100.
  struct {
    const char *name;
    QStringList arguments;
    int exitCode;
    QString error;
  } const cases[] = {
      {"no key", {"publish", ConnStr(), "--version", "2.0.0", good}, 2, "publish needs"},
      {"no version", {"publish", ConnStr(), "--key", m_keyFile, good}, 2, "publish needs"},
      {"no files", {"publish", ConnStr(), "--key", m_keyFile, "--version", "2.0.0"}, 2, "publish needs"},
      {"an option of another command",
       {"publish", ConnStr(), "--key", m_keyFile, "--version", "2.0.0", "--demo", good},
       2,
       "does not take --demo"},
      {"a missing key file",
       {"publish", ConnStr(), "--key", m_dir.filePath("none.key"), "--version", "2.0.0", good},
       1,
       "none.key"},
      {"a key file that is no key",
       {"publish", ConnStr(), "--key", junkKey, "--version", "2.0.0", good},
       1,
       "not a secret key"},
      {"a damaged key", {"publish", ConnStr(), "--key", damagedKey, "--version", "2.0.0", good}, 1, "not a secret key"},
      {"a version too long for the database",
       {"publish", ConnStr(), "--key", m_keyFile, "--version", "2.0.0-beta-1", good},
       1,
       "longer than 10"},
      {"a version with spaces", {"publish", ConnStr(), "--key", m_keyFile, "--version", "2.0.0 ", good}, 1, "spaces"},
      {"a missing file",
       {"publish", ConnStr(), "--key", m_keyFile, "--version", "2.0.0", good, m_dir.filePath("none")},
       1,
       "is not a file"},
      {"a folder", {"publish", ConnStr(), "--key", m_keyFile, "--version", "2.0.0", good, folder}, 1, "is not a file"},
      {"two files of one name",
       {"publish", ConnStr(), "--key", m_keyFile, "--version", "2.0.0", good, File("other/tavimor", "x")},
       1,
       "two files are named \"tavimor\""},
      {"a name no program folder can hold",
       {"publish", ConnStr(), "--key", m_keyFile, "--version", "2.0.0", good, File("c:tavimor", "x")},
       1,
       "cannot be a program file's name"},
      {"a name too long for the database",
       {"publish", ConnStr(), "--key", m_keyFile, "--version", "2.0.0", good, File(QString(101, 'n'), "x")},
       1,
       "longer than 100"},
      {"a database of another kind",
       {"publish", ServerFor("postgres"), "--key", m_keyFile, "--version", "2.0.0", good},
       1,
       "not a Tavimor database"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
    // Read after each case, since the cases share one database and a later look could not tell
    // which of them changed it.
    const QList<TProgramFile> after = Stored();
    // Stops before the indexing below if the single 1.0.0 row is gone.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0].content, before[0].content);
    EXPECT_EQ(after[0].version, before[0].version);
  }
}

} // namespace
