// The version check at start-up and the update from the release stored in
// the database: what reaches the program folder, and what never does.

#include "SelfUpdate.h"
#include "Connection.h"
#include "DataModuleFixture.h"
#include "ScriptedMessages.h"
#include "TestDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sodium.h>
#include <sys/stat.h>

namespace {

// SetUp puts this version into the database, so a program of any other version counts as out of
// date. The text in kStopText and the literals in the release tests spell 9.9.9 out again, so a
// change here must be made there too. It must also stay later than the program's own version,
// because the test without a public key expects it to stop start-up.
const QString kRelease = QStringLiteral("9.9.9");
const QString kProgramVersion = QStringLiteral(TAVIMOR_VERSION);
const QString kStopText = QStringLiteral("Your current version is out of date. Please update to version 9.9.9.");
const QString kAskText = QStringLiteral("Your current version is out of date. Update to current version?");

// Stands in for the publisher. Each Make() gives a fresh pair, so two calls are enough to get a
// signature that is well formed but made with the wrong key.
struct KeyPair {
  QByteArray publicKey;
  QByteArray secretKey;

  static KeyPair Make() {
    // sodium_init returns 0 the first time, 1 when the library is already initialised and -1 on
    // failure. Make() runs many times in one process, so 1 has to pass as well.
    EXPECT_GE(::sodium_init(), 0);
    // libsodium writes through the raw pointers and checks no sizes, so both arrays must have
    // their full length before the call.
    KeyPair key{QByteArray(crypto_sign_PUBLICKEYBYTES, '\0'), QByteArray(crypto_sign_SECRETKEYBYTES, '\0')};
    ::crypto_sign_keypair(reinterpret_cast<unsigned char *>(key.publicKey.data()),
                          reinterpret_cast<unsigned char *>(key.secretKey.data()));
    return key;
  }

  // Signs what SelfUpdate::SignedBytes builds from the name, the version and the content, so the
  // signature covers all three. A caller can pass values that differ from those it stores, which
  // is how the bad signature cases are made.
  QByteArray Sign(const QString &name, const QString &version, const QByteArray &content) const {
    const QByteArray bytes = SelfUpdate::SignedBytes(name, version, content);
    // A detached signature always fills crypto_sign_BYTES, so the length that libsodium could
    // report back is not asked for and nullptr is passed.
    QByteArray signature(crypto_sign_BYTES, '\0');
    ::crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                           reinterpret_cast<const unsigned char *>(bytes.constData()), quint64(bytes.size()),
                           reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return signature;
  }
};

// Every entry under a folder: files with their content, folders and links
// marked, hidden ones included.
using Snapshot = std::map<std::string, std::string>;

// Comparing a snapshot from before the check with one from after it shows added, removed and
// altered entries in a single comparison. Permissions and times are not recorded; ModeOf covers
// the permissions where they matter.
Snapshot TakeSnapshot(const QString &root) {
  Snapshot entries;
  // Subdirectories without FollowSymlinks descends into real folders but not through links, so
  // nothing outside the root is read. System also lists links whose target is gone.
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    std::string value;
    // Links must be recognised first: isDir and open both follow a link, so a link would otherwise
    // be recorded as the folder or file it points to.
    if (info.isSymLink()) {
      value = "<link to " + info.symLinkTarget().toStdString() + ">";
    } else if (info.isDir()) {
      value = "<folder>";
    } else {
      QFile file(path);
      // EXPECT is used because ASSERT returns without a value, which does not compile in a
      // function that returns a snapshot.
      EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
      value = file.readAll().toStdString();
    }
    // Keys are relative to the root, so a test can write its expected snapshot with plain names
    // although the temporary folder differs in every run.
    entries[QDir(root).relativeFilePath(path).toStdString()] = value;
  }
  return entries;
}

int ModeOf(const QString &path) {
  struct stat st {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  // The mask drops the file type bits and keeps the permission bits with setuid, setgid and
  // sticky. A regular file with st_mode 0100755 gives 0755.
  return int(st.st_mode & 07777);
}

// ---------------------------------------------------------------------------
// Signatures and names, without a database

struct Tampering {
  // The change function receives all three arguments of Verify by reference and may spoil any of
  // them after the file has been signed correctly; verifies is the answer then expected.
  const char *name;
  std::function<void(TProgramFile &file, QString &version, QByteArray &publicKey)> change;
  bool verifies;
};

// GoogleTest finds PrintTo by the parameter's type and uses it to describe a case. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const Tampering &c, std::ostream *os) { *os << c.name; }

class SignatureTest : public ::testing::TestWithParam<Tampering> {};

TEST_P(SignatureTest, VerifiesOnlyTheFileNameAndReleaseItWasSignedFor) {
  const KeyPair key = KeyPair::Make();
  // The literal is split because the E of ELF is a hex digit and would be read as part of the \x7f
  // escape. The length is given because the content holds a nul: 1 + 17 + 1 + 10 = 29 bytes.
  const QByteArray content("\x7f"
                           "ELF program bytes\0with a nul",
                           29);
  TProgramFile file{QStringLiteral("tavimor"), content, kRelease,
                    key.Sign(QStringLiteral("tavimor"), kRelease, content)};
  // The release is handed to Verify separately from the file. The case that moves a signature to
  // another release changes only this variable and leaves the kRelease inside the file as it is.
  QString version = kRelease;
  QByteArray publicKey = key.publicKey;

  GetParam().change(file, version, publicKey);

  EXPECT_EQ(SelfUpdate::Verify(file, version, publicKey), GetParam().verifies);
}

// The first case changes nothing and must verify; it proves that the others fail through their
// change and not through a faulty setup. Each of the others spoils one thing, such as content[5],
// which turns the p of "program" into X and keeps the length.
INSTANTIATE_TEST_SUITE_P(
    Files, SignatureTest,
    ::testing::Values(
        Tampering{"as signed", [](TProgramFile &, QString &, QByteArray &) {}, true},
        Tampering{"one byte of content changed", [](TProgramFile &f, QString &, QByteArray &) { f.content[5] = 'X'; },
                  false},
        Tampering{"content cut short", [](TProgramFile &f, QString &, QByteArray &) { f.content.chop(1); }, false},
        Tampering{"signature moved to another file name",
                  [](TProgramFile &f, QString &, QByteArray &) { f.fileName = QStringLiteral("libtavimor.so"); },
                  false},
        Tampering{"signature moved to another release",
                  [](TProgramFile &, QString &v, QByteArray &) { v = QStringLiteral("9.9.8"); }, false},
        Tampering{"name and version run together differently",
                  [](TProgramFile &f, QString &v, QByteArray &) {
                    // "tavimor9" with ".9.9" joins to the same characters as "tavimor" with
                    // "9.9.9". The case passes only if the signed bytes keep the border between
                    // name and version, not if they merely run the two together.
                    f.fileName = QStringLiteral("tavimor9");
                    v = QStringLiteral(".9.9");
                  },
                  false},
        Tampering{"signed by another key",
                  [](TProgramFile &, QString &, QByteArray &k) { k = KeyPair::Make().publicKey; }, false},
        Tampering{"signature cut short", [](TProgramFile &f, QString &, QByteArray &) { f.signature.chop(1); }, false},
        Tampering{"no signature", [](TProgramFile &f, QString &, QByteArray &) { f.signature.clear(); }, false},
        Tampering{"no public key", [](TProgramFile &, QString &, QByteArray &k) { k.clear(); }, false},
        Tampering{"public key of the wrong length", [](TProgramFile &, QString &, QByteArray &k) { k.chop(1); },
                  false}));

// An array of size 0 means the text was refused. 64 digits make 32 bytes; 63 digits are incomplete
// and 66 would make 33 bytes. The texts with a g and with a leading space are 64 characters long,
// so checking the length alone would let them through.
TEST(PublicKeyFromHexTest, TakesExactlyThirtyTwoBytesOfHex) {
  struct {
    QString text;
    qsizetype bytes;
  } const cases[] = {
      {QString(64, QLatin1Char('a')), 32},
      {QStringLiteral("00FF") + QString(60, QLatin1Char('0')), 32},
      {QString(63, QLatin1Char('a')), 0},
      {QString(66, QLatin1Char('a')), 0},
      {QString(63, QLatin1Char('a')) + QLatin1Char('g'), 0},
      {QStringLiteral(" ") + QString(63, QLatin1Char('a')), 0},
      {QString(), 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(SelfUpdate::PublicKeyFromHex(c.text).size(), c.bytes);
  }
  // The sizes above say nothing about the decoded values, so the first two bytes are compared too.
  // The expected array needs its explicit length because it starts with a nul.
  EXPECT_EQ(SelfUpdate::PublicKeyFromHex(QStringLiteral("00FF") + QString(60, QLatin1Char('0'))).left(2),
            QByteArray("\x00\xff", 2));
}

// Backslashes and drive prefixes are refused on every platform, even where they are ordinary
// characters in a file name. A nul is refused because a C path would end there and name another
// file, here "tav".
TEST(PlainFileNameTest, OnlyBareNamesStayInTheProgramFolder) {
  struct {
    QString name;
    bool plain;
  } const cases[] = {
      {QStringLiteral("tavimor"), true},
      {QStringLiteral("libtavimor.so.1"), true},
      {QStringLiteral(".hidden"), true},
      {QStringLiteral("two words.txt"), true},
      {QStringLiteral(""), false},
      {QStringLiteral("."), false},
      {QStringLiteral(".."), false},
      {QStringLiteral("../tavimor"), false},
      {QStringLiteral("sub/tavimor"), false},
      {QStringLiteral("/usr/bin/tavimor"), false},
      {QStringLiteral("..\\tavimor"), false},
      {QStringLiteral("C:tavimor"), false},
      {QStringLiteral("tav") + QChar(0) + QStringLiteral("imor"), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(SelfUpdate::IsPlainFileName(c.name), c.plain);
  }
}

// ---------------------------------------------------------------------------
// The whole check against a database with a published release

class SelfUpdateTest : public DatabaseTest {
protected:
  // The program folder is a subfolder of the temporary one, so a file written to its parent still
  // lands inside m_root, where a snapshot can find it. Every test starts with no stored files and
  // a database version of kRelease, which makes the program out of date until the test says
  // otherwise.
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    ASSERT_TRUE(QDir(m_root.path()).mkdir(QStringLiteral("program")));
    m_db.SetConnectionString(ConnStr());
    m_db.Open();
    m_db.Exec(QStringLiteral("DELETE FROM \"sa_AutoUpdateFile\""));
    SetDatabaseVersion(kRelease);
  }

  QString Folder() const { return m_root.filePath(QStringLiteral("program")); }
  QString Path(const QString &name) const { return QDir(Folder()).filePath(name); }

  void SetDatabaseVersion(const QString &version) {
    m_db.Exec(QStringLiteral("UPDATE \"Tavimor\" SET \"DatabaseVersion\" = $1 WHERE \"TavimorID\" = 1"),
              {SqlParam::Text(version.toUtf8())});
  }

  // Stores a file row as it is given, signature included.
  void Store(const QString &name, const QByteArray &content, const QByteArray &signature,
             const QString &version = kRelease) {
    // Content and signature go in as binary parameters, so nul bytes and bytes such as 0xff do not
    // have to be written into the SQL text.
    m_db.Exec(QStringLiteral("INSERT INTO \"sa_AutoUpdateFile\" (\"Version\", \"Filename\", \"FileContent\", "
                             "\"Signature\") VALUES ($1, $2, $3, $4)"),
              {SqlParam::Text(version.toUtf8()), SqlParam::Text(name.toUtf8()), SqlParam::Binary(content, 17),
               SqlParam::Binary(signature, 17)});
  }
  // Stores a file signed with the test key for its release.
  void Publish(const QString &name, const QByteArray &content, const QString &version = kRelease) {
    // The version that is signed is also the version stored, so the row is consistent in itself.
    // Tests that need a signature which does not fit its row call Store directly.
    Store(name, content, m_key.Sign(name, version, content), version);
  }

  // Missing parent folders are created, so a name such as "sub/nested.tvq" works. A failed ASSERT
  // leaves only this helper and the calling test runs on, though it is marked as failed.
  void WriteFile(const QString &name, const QByteArray &content) {
    QDir().mkpath(QFileInfo(Path(name)).absolutePath());
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    ASSERT_EQ(file.write(content), content.size());
  }
  // The file inside keeps the folder from being empty, so it cannot be removed or replaced as an
  // empty one could. It also appears in the snapshots, which shows whether the folder was left
  // alone.
  void MakeFolder(const QString &name) {
    ASSERT_TRUE(QDir(Folder()).mkpath(name));
    WriteFile(name + QStringLiteral("/inside.txt"), "kept");
  }

  // The two results of one check. As the tests use them, restart with carryOn means an update was
  // installed, carryOn alone means the running version starts, and neither means start-up stops.
  struct Outcome {
    bool restart = false;
    bool carryOn = false;
  };
  Outcome Check(const QString &autoUpdate = QStringLiteral("True")) {
    return CheckWithKey(autoUpdate, m_key.publicKey);
  }
  Outcome CheckWithKey(const QString &autoUpdate, const QByteArray &publicKey) {
    TSelfUpdate update(m_db, Folder(), kProgramVersion, publicKey);
    // Takes the place of the option from the options row, so a test can try any text. Only the
    // exact text "True" allows an update, which is why Check() uses it by default.
    update.AutoUpdateSetting = [autoUpdate] { return autoUpdate; };
    Outcome outcome;
    outcome.restart = update.CheckVersionAndUpdate(outcome.carryOn);
    return outcome;
  }

  // The count is asserted first because the lines below index the first message. On a mismatch all
  // texts are printed, so an unexpected extra message can be read in the failure.
  void ExpectOnlyMessage(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons) {
    ASSERT_EQ(m_messages.Shown().size(), 1) << m_messages.Texts().join(u'\n').toStdString();
    EXPECT_EQ(m_messages.Shown()[0].text.toStdString(), text.toStdString());
    EXPECT_EQ(m_messages.Shown()[0].kind, kind);
    EXPECT_EQ(m_messages.Shown()[0].buttons, buttons);
  }

  QTemporaryDir m_root;
  TADOConnection m_db;
  // Made anew for every test. Check() passes its public half to TSelfUpdate as the publisher's
  // key, so whatever Publish signs counts as coming from the publisher.
  KeyPair m_key = KeyPair::Make();
  ScriptedMessages m_messages;
};

// A signed release of the same version is stored, so the test also shows that a stored file alone
// does not cause an update. Of the names with .tvq only the two regular files directly in the
// folder may go; the nested file, the folder, the link and report.tvq.txt must stay.
TEST_F(SelfUpdateTest, EqualVersionsTouchNothingButOldBackups) {
  SetDatabaseVersion(kProgramVersion);
  Publish(QStringLiteral("tavimor"), "published program", kProgramVersion);
  WriteFile(QStringLiteral("tavimor"), "running program");
  WriteFile(QStringLiteral("tavimor.tvq"), "program of the last update");
  WriteFile(QStringLiteral(".hidden.tvq"), "hidden backup");
  WriteFile(QStringLiteral("notes.txt"), "notes");
  WriteFile(QStringLiteral("report.tvq.txt"), "not a backup");
  WriteFile(QStringLiteral("sub/nested.tvq"), "not in the program folder itself");
  MakeFolder(QStringLiteral("folder.tvq"));
  // The target is relative and resolves against the folder of the link, so the link points to the
  // notes.txt beside it.
  ASSERT_TRUE(QFile::link(QStringLiteral("notes.txt"), Path(QStringLiteral("link.tvq"))));
  Snapshot expected = TakeSnapshot(Folder());
  expected.erase("tavimor.tvq");
  expected.erase(".hidden.tvq");

  const Outcome outcome = Check();

  EXPECT_FALSE(outcome.restart);
  EXPECT_TRUE(outcome.carryOn);
  EXPECT_EQ(m_messages.Texts(), QStringList());
  EXPECT_EQ(TakeSnapshot(Folder()), expected);
}

// Any difference in the text counts. A database version with ".0" added stops the program although
// a comparison by numbers could call the two equal, and so does a leading space. Updating is
// switched off, so each mismatch gives exactly one message and no question.
TEST_F(SelfUpdateTest, VersionsCompareAsTextWithCase) {
  struct {
    QString databaseVersion;
    bool stops;
  } const cases[] = {{kProgramVersion, false},
                     {kProgramVersion + QStringLiteral(".0"), true},
                     {QStringLiteral(" ") + kProgramVersion, true},
                     {QString(), true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.databaseVersion.toStdString());
    SetDatabaseVersion(c.databaseVersion);
    m_messages.Clear();
    const Outcome outcome = Check(QStringLiteral("False"));
    EXPECT_EQ(outcome.carryOn, !c.stops);
    EXPECT_EQ(m_messages.Shown().size(), c.stops ? 1 : 0);
  }
}

class UpdateNotAllowedTest : public SelfUpdateTest, public ::testing::WithParamInterface<const char *> {};

// The stop comes without a question although a correctly signed release is ready. Backups are
// cleared all the same, so old.tvq is taken out of the expected snapshot.
TEST_P(UpdateNotAllowedTest, StopsWithTheDatabasesVersion) {
  Publish(QStringLiteral("tavimor"), "published program");
  WriteFile(QStringLiteral("tavimor"), "running program");
  WriteFile(QStringLiteral("old.tvq"), "left by an update");
  Snapshot expected = TakeSnapshot(Folder());
  expected.erase("old.tvq");

  const Outcome outcome = Check(QString::fromUtf8(GetParam()));

  EXPECT_FALSE(outcome.restart);
  EXPECT_FALSE(outcome.carryOn);
  ExpectOnlyMessage(kStopText, TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
  EXPECT_EQ(TakeSnapshot(Folder()), expected);
}

// The option is compared exactly: other spellings, added spaces and other words for yes all count
// as not allowed.
INSTANTIATE_TEST_SUITE_P(AutoUpdateValues, UpdateNotAllowedTest,
                         ::testing::Values("true", "TRUE", "False", "", " True", "True ", "1", "Yes"));

// No backup is laid out beforehand, so the snapshots must match completely: a declined update may
// not leave even a partly written file behind.
TEST_F(SelfUpdateTest, CancelOnTheQuestionStopsStartUp) {
  Publish(QStringLiteral("tavimor"), "published program");
  WriteFile(QStringLiteral("tavimor"), "running program");
  const Snapshot before = TakeSnapshot(Folder());
  m_messages.Answer({mrCancel});

  const Outcome outcome = Check();

  EXPECT_FALSE(outcome.restart);
  EXPECT_FALSE(outcome.carryOn);
  ExpectOnlyMessage(kAskText, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel);
  EXPECT_EQ(TakeSnapshot(Folder()), before);
}

TEST_F(SelfUpdateTest, AcceptedUpdateReplacesFilesAndWritesNewOnesWithoutBackup) {
  // The nul and the \xff show that content passes through the database and onto the disk
  // unchanged. The length is 11 + 1 + 15 + 1 + 6 = 34.
  const QByteArray program("new program\0with a nul and \xff bytes", 34);
  Publish(QStringLiteral("tavimor"), program);
  Publish(QStringLiteral("libnew.so"), "a library the old version did not have");
  WriteFile(QStringLiteral("tavimor"), "running program");
  // WriteFile creates a file without execute permission, so 0755 is set here to give the update a
  // mode it has to carry over to the replaced program.
  ASSERT_TRUE(QFile::setPermissions(Path(QStringLiteral("tavimor")),
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                        QFileDevice::ExeOther));
  WriteFile(QStringLiteral("settings.udl"), "host=somewhere");
  WriteFile(QStringLiteral("older.tvq"), "left by the update before");
  m_messages.Answer({mrOk});

  const Outcome outcome = Check();

  EXPECT_TRUE(outcome.restart);
  EXPECT_TRUE(outcome.carryOn);
  ExpectOnlyMessage(kAskText, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel);
  // The old program moves to tavimor.tvq, while libnew.so replaces nothing and gets no backup.
  // older.tvq is gone because earlier backups are cleared, and settings.udl is not part of the
  // release and stays as it was.
  const Snapshot expected{{"tavimor", program.toStdString()},
                          {"tavimor.tvq", "running program"},
                          {"libnew.so", "a library the old version did not have"},
                          {"settings.udl", "host=somewhere"}};
  EXPECT_EQ(TakeSnapshot(Folder()), expected);
  EXPECT_EQ(ModeOf(Path(QStringLiteral("tavimor"))), 0755) << "the program must stay executable";
  EXPECT_EQ(ModeOf(Path(QStringLiteral("libnew.so"))), 0644);
}

// Declared ahead because HalfWay takes the fixture as an argument, while the fixture derives from
// a template that takes HalfWay.
class FailedUpdateTest;

struct HalfWay {
  const char *name;
  std::function<void(FailedUpdateTest &)> arrange;
};

void PrintTo(const HalfWay &c, std::ostream *os) { *os << c.name; }

// The helpers are protected in SelfUpdateTest. The using declarations make them public here, so
// the lambdas in the parameter list, which are not members, can call them.
class FailedUpdateTest : public SelfUpdateTest, public ::testing::WithParamInterface<HalfWay> {
public:
  using SelfUpdateTest::MakeFolder;
  using SelfUpdateTest::Publish;
  using SelfUpdateTest::WriteFile;
};

// Files go in by name: a.bin (replaced) and b.new (new) are in place before
// the third cannot be, so both must be undone.
TEST_P(FailedUpdateTest, PutsEveryFileBackAndStartsTheRunningVersion) {
  Publish(QStringLiteral("a.bin"), "new a");
  Publish(QStringLiteral("b.new"), "new b");
  WriteFile(QStringLiteral("a.bin"), "old a");
  GetParam().arrange(*this);
  const Snapshot before = TakeSnapshot(Folder());
  m_messages.Answer({mrOk});

  const Outcome outcome = Check();

  // A failed installation does not end like a refused one: the files are put back and the running
  // version starts, although the database expects a later one. The question is the only message
  // shown.
  EXPECT_FALSE(outcome.restart);
  EXPECT_TRUE(outcome.carryOn);
  ExpectOnlyMessage(kAskText, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel);
  EXPECT_EQ(TakeSnapshot(Folder()), before);
}

// Both names begin with c, so their files come after a.bin and b.new. In the first case the new
// file cannot take the place of a folder. In the second the old c.bin cannot be moved to
// c.bin.tvq, because a folder has that name and clearing backups leaves folders alone.
INSTANTIATE_TEST_SUITE_P(Failures, FailedUpdateTest,
                         ::testing::Values(HalfWay{"a folder in the place of a file",
                                                   [](FailedUpdateTest &t) {
                                                     t.Publish(QStringLiteral("c.dir"), "new c");
                                                     t.MakeFolder(QStringLiteral("c.dir"));
                                                   }},
                                           HalfWay{"a folder in the place of a backup", [](FailedUpdateTest &t) {
                                                     t.Publish(QStringLiteral("c.bin"), "new c");
                                                     t.WriteFile(QStringLiteral("c.bin"), "old c");
                                                     t.MakeFolder(QStringLiteral("c.bin.tvq"));
                                                   }}));

struct BadSignature {
  const char *name;
  // Returns the signature to be stored for b.bin. It gets the publisher's key and the true
  // content, and each case departs from a correct signature in one respect.
  std::function<QByteArray(const KeyPair &key, const QByteArray &content)> sign;
};

void PrintTo(const BadSignature &c, std::ostream *os) { *os << c.name; }

class BadSignatureTest : public SelfUpdateTest, public ::testing::WithParamInterface<BadSignature> {};

TEST_P(BadSignatureTest, RefusesTheReleaseAndWritesNothing) {
  const QByteArray content("content of b");
  // This file is valid and comes before b.bin by name. It must still be missing afterwards: one
  // bad signature refuses the whole release, not just its own file.
  Publish(QStringLiteral("a.bin"), "a good file, signed as it should be");
  Store(QStringLiteral("b.bin"), content, GetParam().sign(m_key, content));
  WriteFile(QStringLiteral("b.bin"), "old b");
  const Snapshot before = TakeSnapshot(Folder());
  m_messages.Answer({mrOk});

  const Outcome outcome = Check();

  EXPECT_FALSE(outcome.restart);
  EXPECT_FALSE(outcome.carryOn);
  // The question comes first and is accepted, so the refusal is the second message. The count is
  // asserted because index 1 is read below.
  ASSERT_EQ(m_messages.Shown().size(), 2);
  EXPECT_EQ(m_messages.Shown()[1].text.toStdString(),
            "The update was refused: the file \"b.bin\" is not signed by the publisher of this program.");
  EXPECT_EQ(m_messages.Shown()[1].kind, TMsgDlgType::mtError);
  EXPECT_EQ(m_messages.Shown()[1].buttons, TMsgDlgButtons(TMsgDlgBtn::mbOK));
  EXPECT_EQ(TakeSnapshot(Folder()), before);
}

INSTANTIATE_TEST_SUITE_P(Signatures, BadSignatureTest,
                         ::testing::Values(BadSignature{"content changed after signing",
                                                        [](const KeyPair &k, const QByteArray &c) {
                                                          return k.Sign(QStringLiteral("b.bin"), kRelease, c + "!");
                                                        }},
                                           BadSignature{"signed by another key",
                                                        [](const KeyPair &, const QByteArray &c) {
                                                          return KeyPair::Make().Sign(QStringLiteral("b.bin"), kRelease,
                                                                                      c);
                                                        }},
                                           BadSignature{"signed for an older release",
                                                        [](const KeyPair &k, const QByteArray &c) {
                                                          // The signature is genuine, but for 9.9.8. It must
                                                          // not count for a row of 9.9.9, or files of an older
                                                          // release could be passed off as the new one.
                                                          return k.Sign(QStringLiteral("b.bin"), "9.9.8", c);
                                                        }},
                                           BadSignature{"signed as another file",
                                                        [](const KeyPair &k, const QByteArray &c) {
                                                          return k.Sign(QStringLiteral("a.bin"), kRelease, c);
                                                        }},
                                           BadSignature{"not a signature", [](const KeyPair &, const QByteArray &) {
                                                          return QByteArray("junk");
                                                        }}));

class UnsafeNameTest : public SelfUpdateTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(UnsafeNameTest, RefusesANameThatLeavesTheProgramFolder) {
  // A path under the test's own folder, so a write that escaped would show.
  QString name = QString::fromUtf8(GetParam());
  // The temporary folder is known only at run time, so the parameter carries ROOT as a
  // placeholder. Replacing it gives an absolute path that can really be written to.
  name.replace(QStringLiteral("ROOT"), m_root.path());
  Publish(QStringLiteral("a.bin"), "a good file");
  // The file is signed correctly under its unsafe name, so only the check of the name can refuse
  // it.
  Publish(name, "escaped");
  WriteFile(QStringLiteral("a.bin"), "old a");
  // Taken from m_root and not from the program folder, because "../escaped.bin" would land beside
  // that folder and a narrower snapshot would miss it.
  const Snapshot before = TakeSnapshot(m_root.path());
  m_messages.Answer({mrOk});

  const Outcome outcome = Check();

  EXPECT_FALSE(outcome.restart);
  EXPECT_FALSE(outcome.carryOn);
  ASSERT_EQ(m_messages.Shown().size(), 2);
  EXPECT_EQ(m_messages.Shown()[1].text,
            QStringLiteral("The update was refused: \"%1\" is not a plain file name.").arg(name));
  EXPECT_EQ(m_messages.Shown()[1].kind, TMsgDlgType::mtError);
  EXPECT_EQ(TakeSnapshot(m_root.path()), before);
}

// "sub/escaped.bin" would stay below the program folder and is refused all the same: the rule
// allows bare names only, not every path that ends up inside.
INSTANTIATE_TEST_SUITE_P(Names, UnsafeNameTest,
                         ::testing::Values("../escaped.bin", "sub/escaped.bin", "ROOT/escaped.bin", "..\\escaped.bin",
                                           "C:escaped.bin", ".."));

// A build without the publisher's key can take no release: it stops only
// where the database is made for a later program, and without asking first.
TEST_F(SelfUpdateTest, WithoutAPublicKeyOnlyALaterDatabaseStopsStartUp) {
  // Here the order of the versions matters, while with a key any difference in the text does. The
  // program version with ".1" added is later, as 1.2.1 is later than 1.2, and 0.0.1 is earlier, so
  // the program starts without a message.
  struct {
    const char *name;
    QString databaseVersion;
    bool carryOn;
    QStringList texts;
  } const cases[] = {{"database_later", kRelease, false, {kStopText}},
                     {"database_later_by_a_number", kProgramVersion + QStringLiteral(".1"), false,
                      {QStringLiteral("Your current version is out of date. Please update to version ") +
                       kProgramVersion + QStringLiteral(".1.")}},
                     {"database_earlier", QStringLiteral("0.0.1"), true, {}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SetDatabaseVersion(c.databaseVersion);
    m_db.Exec(QStringLiteral("DELETE FROM \"sa_AutoUpdateFile\""));
    // A signed release is stored and updating is allowed, so the missing key is the only thing
    // that holds the update back.
    Publish(QStringLiteral("tavimor"), "published program", c.databaseVersion);
    WriteFile(QStringLiteral("tavimor"), "running program");
    const Snapshot before = TakeSnapshot(Folder());
    m_messages.Clear();

    const Outcome outcome = CheckWithKey(QStringLiteral("True"), QByteArray());

    EXPECT_FALSE(outcome.restart);
    EXPECT_EQ(outcome.carryOn, c.carryOn);
    EXPECT_EQ(m_messages.Texts(), c.texts);
    EXPECT_EQ(TakeSnapshot(Folder()), before);
  }
}

TEST_F(SelfUpdateTest, OnlyTheReleaseOfTheDatabasesVersionIsInstalled) {
  struct {
    const char *name;
    std::vector<const char *> versions;
    bool restart;
  } const cases[] = {{"nothing published", {}, false},
                     {"only another release", {"9.9.8"}, false},
                     {"the expected release beside another", {"9.9.8", "9.9.9"}, true}};
  // Without its release the out-of-date program does not run on against
  // the later database.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    m_db.Exec(QStringLiteral("DELETE FROM \"sa_AutoUpdateFile\""));
    // An installed update leaves a new program and a backup behind, so each round starts from an
    // empty folder with only the running program in it.
    QDir(Folder()).removeRecursively();
    QDir().mkpath(Folder());
    WriteFile(QStringLiteral("tavimor"), "running program");
    for (const char *version : c.versions)
      Publish(QStringLiteral("tavimor"), QByteArray("program ") + version, QString::fromLatin1(version));
    m_messages.Clear();
    m_messages.Answer({mrOk});

    const Outcome outcome = Check();

    EXPECT_EQ(outcome.restart, c.restart);
    // In these cases both results agree. An installed release gives restart and carryOn; with
    // nothing to install both are false, and the stop text follows the question already accepted.
    EXPECT_EQ(outcome.carryOn, c.restart);
    const QStringList expectedTexts = c.restart ? QStringList{kAskText} : QStringList{kAskText, kStopText};
    EXPECT_EQ(m_messages.Texts(), expectedTexts);
    const Snapshot expected = c.restart ? Snapshot{{"tavimor", "program 9.9.9"}, {"tavimor.tvq", "running program"}}
                                        : Snapshot{{"tavimor", "running program"}};
    EXPECT_EQ(TakeSnapshot(Folder()), expected);
  }
}

// ---------------------------------------------------------------------------
// Through the application data module, with the option from the options row
// and the key built into the program

struct StartUpCase {
  const char *name;
  QString databaseVersion;
  bool autoUpdate;
  int answer;
  bool carryOn;
  QStringList texts; // the last one may end where the reason begins
  // A build without the publisher's key offers no update at all.
  QStringList textsWithoutKey;
};

// Whether this build verifies updates with a publisher's key.
const bool kKeyBuiltIn = !QStringLiteral(TAVIMOR_UPDATE_PUBLIC_KEY).isEmpty();

void PrintTo(const StartUpCase &c, std::ostream *os) { *os << c.name; }

class CheckVersionAndUpdateTest : public DataModuleTest, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(CheckVersionAndUpdateTest, ChecksTheVersionWithTheOptionsRowAndTheBuiltInKey) {
  const StartUpCase &c = GetParam();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  dm->SetProgramFolder(folder.path());
  Sql(QStringLiteral("UPDATE \"Tavimor\" SET \"DatabaseVersion\" = $1"), {Text(c.databaseVersion)});
  // The check itself accepts only "True", as the tests above show. The cases that expect the
  // question therefore also prove that the data module turns the stored option into exactly that
  // spelling.
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"AutoUpdate\" = $1"), {Text(c.autoUpdate ? "true" : "false")});
  // Signed, but by a key of this test rather than the program's publisher.
  const KeyPair stranger = KeyPair::Make();
  const QByteArray content("published program");
  Sql(QStringLiteral("DELETE FROM \"sa_AutoUpdateFile\""));
  Sql(QStringLiteral("INSERT INTO \"sa_AutoUpdateFile\" (\"Version\", \"Filename\", \"FileContent\", \"Signature\") "
                     "VALUES ($1, 'tavimor', $2, $3)"),
      {Text(kRelease), SqlParam::Binary(content, 17),
       SqlParam::Binary(stranger.Sign(QStringLiteral("tavimor"), kRelease, content), 17)});
  const auto write = [&](const QString &name, const QByteArray &bytes) {
    QFile file(QDir(folder.path()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  write(QStringLiteral("tavimor"), "running program");
  write(QStringLiteral("tavimor.tvq"), "left by the last update");
  messages.Answer({c.answer});

  // Starts as the opposite of the expected value, so a check that never sets it fails the test
  // instead of passing by chance.
  bool carryOn = !c.carryOn;
  const bool restart = dm->CheckVersionAndUpdate(carryOn);

  // No case may install anything: the versions are equal, updating is off or declined, no key is
  // built in, or the signature comes from the wrong key.
  EXPECT_FALSE(restart);
  EXPECT_EQ(carryOn, c.carryOn);
  const QStringList shown = messages.Texts();
  const QStringList &texts = kKeyBuiltIn ? c.texts : c.textsWithoutKey;
  ASSERT_EQ(shown.size(), texts.size()) << shown.join(u'\n').toStdString();
  for (qsizetype i = 0; i < shown.size(); ++i)
    EXPECT_TRUE(shown[i].startsWith(texts[i])) << shown[i].toStdString();
  // The backup is gone after every case, even when start-up stops or the release is refused, while
  // the running program is unchanged.
  EXPECT_EQ(TakeSnapshot(folder.path()), (Snapshot{{"tavimor", "running program"}}));
}

// Each case lists its messages for a build with a key and for one without. Without a key the
// question is never asked, so the declined and the refused update both end in the stop text alone
// and the prepared answer plays no part.
INSTANTIATE_TEST_SUITE_P(
    StartUp, CheckVersionAndUpdateTest,
    ::testing::Values(StartUpCase{"equal versions", kProgramVersion, true, mrOk, true, {}, {}},
                      StartUpCase{"out of date, updating off", kRelease, false, mrOk, false, {kStopText}, {kStopText}},
                      StartUpCase{"out of date, update declined", kRelease, true, mrCancel, false, {kAskText},
                                  {kStopText}},
                      StartUpCase{"out of date, release not the publisher's",
                                  kRelease,
                                  true,
                                  mrOk,
                                  false,
                                  {kAskText, QStringLiteral("The update was refused: ")},
                                  {kStopText}}),
    [](const auto &info) {
      // GoogleTest allows only letters, digits and underscores in these names, so spaces, commas
      // and apostrophes are removed: "equal versions" becomes "equalversions". The shortened names
      // must still differ from each other.
      QString name = QString::fromLatin1(info.param.name);
      name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
      return name.toStdString();
    });

} // namespace
