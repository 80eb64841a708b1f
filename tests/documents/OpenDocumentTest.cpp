/*
 * Checks what dm->OpenDocument does with a stored document: hand a web address on, or write the
 * content to the temporary folder and then open or print it, or save it where the user says. SetUp
 * replaces dm->OpenUrl with a recorder, so nothing is really opened and the tests read the list
 * opened instead. With false as the second argument the document opens at once; with true the
 * action is asked for, either by the real dialog or by an asker that a test installs through
 * SubsystemHooks.
 */
#include "../core/ModalDriver.h"
#include "DlgViewDocument.h"
#include "Documents.h"
#include "DocumentsFixture.h"
#include "Exceptions.h"
#include "SubsystemHooks.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// A missing file gives the same empty array as an empty one, which lets the print test poll for a
// file that does not exist yet.
QByteArray ReadFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Content that differs at every byte position, so a slice read twice or
// skipped shows.
QByteArray Pattern(int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  // Because 7 is odd, i * 7 alone repeats every 256 bytes, so a slice misplaced by 256 would look
  // right. The term i / 251 breaks that: byte 0 is 0, but byte 256 is (1792 + 1) & 255 = 1.
  for (int i = 0; i < size; ++i)
    bytes[i] = char((i * 7 + i / 251) & 0xff);
  return bytes;
}

class OpenDocumentTest : public DocumentsTest {
protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    // Returning true reports the opening as successful, so OpenDocument carries on as if a program
    // had started.
    dm->OpenUrl = [this](const QUrl &url) {
      opened << url;
      return true;
    };
  }
  // Hidden files are listed as well, so a partly written file under a dotted name would show.
  QStringList TempFiles() { return QDir(dm->GetTempFolder()).entryList(QDir::Files | QDir::Hidden); }

  QList<QUrl> opened;
};

// --- web addresses ---------------------------------------------------------------

struct UrlCase {
  const char *label;
  const char *url;
  bool opens;
};
void PrintTo(const UrlCase &c, std::ostream *os) { *os << c.label; }

class OpenDocumentUrlTest : public OpenDocumentTest, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(OpenDocumentUrlTest, OpensOnlyWebAddressesAndNeverWritesAFile) {
  const UrlCase &c = GetParam();
  // The document has both content and an address. The stored bytes must stay unused even when the
  // address is refused, which the check for an empty folder at the end confirms.
  const int id = AddDocument(QStringLiteral("manual.pdf"), "stored bytes", QString::fromUtf8(c.url));
  if (c.opens) {
    dm->OpenDocument(id, false);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).toString(), QString::fromUtf8(c.url));
  } else {
    EXPECT_THROW(dm->OpenDocument(id, false), Exception);
    EXPECT_TRUE(opened.isEmpty());
  }
  EXPECT_EQ(TempFiles(), QStringList());
}

// Only http and https pass. The case no_host has an accepted scheme but nothing between the
// slashes, so looking at the scheme alone would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenDocumentUrlTest,
    ::testing::Values(UrlCase{"http", "http://example.com/manual.pdf", true},
                      UrlCase{"https", "https://example.com/a?b=c", true},
                      UrlCase{"file", "file:///etc/passwd", false},
                      UrlCase{"javascript", "javascript:alert(1)", false},
                      UrlCase{"custom_handler", "ms-settings:network", false},
                      UrlCase{"no_host", "http:///path", false}),
    [](const auto &info) { return std::string(info.param.label); });

// --- names the file is written under -------------------------------------------------

struct NameCase {
  const char *label;
  const char *name;
};
void PrintTo(const NameCase &c, std::ostream *os) { *os << c.label; }

class OpenDocumentNameTest : public OpenDocumentTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(OpenDocumentNameTest, WritesUnderASafeBaseNameInsideThePrivateFolder) {
  const QString name = QString::fromUtf8(GetParam().name);
  const QByteArray content = Pattern(3000);
  // The database function that cleans names is replaced after this insert, so the name reaches the
  // client exactly as it is stored here.
  const int id = AddDocument(name, content);
  // The server does not get to strip the folder part: the client must.
  Sql(QStringLiteral("CREATE OR REPLACE FUNCTION \"Document_ValidateDocumentName\"(\"DocumentID\" bigint) "
                     "RETURNS void LANGUAGE sql AS $$ SELECT $$"));
  dm->OpenDocument(id, false);
  ASSERT_EQ(opened.size(), 1);
  const QFileInfo written(opened.at(0).toLocalFile());
  // Both sides are made canonical, since the temporary folder may itself be reached through a
  // symbolic link.
  EXPECT_EQ(written.canonicalPath() + u'/', QFileInfo(dm->GetTempFolder()).canonicalFilePath() + u'/');
  EXPECT_FALSE(written.fileName().contains(u'/'));
  EXPECT_NE(written.fileName(), QStringLiteral(".."));
  EXPECT_EQ(ReadFile(written.filePath()), content);
  // The document must be the only file in the folder, so nothing is left over from the writing.
  EXPECT_EQ(TempFiles(), QStringList{written.fileName()});
  // In Qt's permission flags 0x0070 covers the group and 0x0007 all others, so the mask is zero
  // only when the owner alone has access.
  EXPECT_EQ(QFile::permissions(dm->GetTempFolder()) & 0x0077, 0) << "the folder is readable by others";
}

// The test does not say which name is chosen, only what must hold for it. The names empty, dot and
// dot_dot give no usable file name at all, so something else has to stand in for them.
INSTANTIATE_TEST_SUITE_P(
    Names, OpenDocumentNameTest,
    ::testing::Values(NameCase{"parent_folders", "../../etc/passwd"}, NameCase{"absolute", "/tmp/evil.sh"},
                      NameCase{"backslashes", "C:\\Users\\x\\report.pdf"}, NameCase{"dot_dot", ".."},
                      NameCase{"dot", "."}, NameCase{"empty", ""},
                      NameCase{"quotes", "the \"final\" 'plan'.txt"},
                      NameCase{"cyrillic", "Отчёт за май.pdf"}, NameCase{"japanese", "報告書.docx"},
                      NameCase{"newline", "two\nlines.txt"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(OpenDocumentTest, ValidatingTheNameStripsTheFolderOnTheServer) {
  // The name has both a folder and a trailing blank. Reading the column back shows that the stored
  // row itself was corrected, not only the name of the written file.
  const int id = AddDocument(QStringLiteral("C:\\scans\\site plan.pdf "), "x");
  dm->OpenDocument(id, false);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DocumentName\" FROM \"Document\" WHERE \"DocumentID\" = $1"), {Int(id)}),
            QStringLiteral("site plan.pdf"));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(QFileInfo(opened.at(0).toLocalFile()).fileName(), QStringLiteral("site plan.pdf"));
}

TEST_F(OpenDocumentTest, StreamsAFileOfManySlicesExactly) {
  // The sizes surround the slice size of 1000: no data, one short slice, exactly one full slice,
  // one byte into the second, and 25 full slices.
  for (const int size : {0, 1, 999, 1000, 1001, 25000}) {
    SCOPED_TRACE(size);
    dm->DocumentChunkSize = 1000;
    // The list still holds the file of the previous size, which would upset the count below.
    opened.clear();
    const QByteArray content = Pattern(size);
    const int id = AddDocument(QStringLiteral("slices %1.bin").arg(size), content);
    dm->OpenDocument(id, false);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(ReadFile(opened.at(0).toLocalFile()), content);
  }
}

TEST_F(OpenDocumentTest, SlicesOfAVersionThatWasReplacedAreNotHandedOut) {
  const int id = AddDocument(QStringLiteral("plan.pdf"), "old content");
  // The version is read once, as a client does before it fetches slices, and is then sent along
  // with each slice request.
  const QString version =
      Scalar(QStringLiteral("SELECT \"RowVersion\" FROM \"Document_Info_ByDocumentID\"($1)"), {Int(id)});
  // Asks for 3 bytes from offset 4, counted from 0: in "old content" these are "con".
  const QString chunk = QStringLiteral("SELECT encode(\"Document_ReadChunk\"($1, 4, 3, $2), 'escape')");
  EXPECT_EQ(Scalar(chunk, {Int(id), Text(version)}), QStringLiteral("con"));
  Sql(QStringLiteral("UPDATE \"Document\" SET \"Document\" = 'new content'::bytea WHERE \"DocumentID\" = $1"),
      {Int(id)});
  // The update has changed the row's version, so the very same request now yields null, which
  // Scalar returns as the text <null>. A reader therefore cannot join slices of the old and the
  // new content.
  EXPECT_EQ(Scalar(chunk, {Int(id), Text(version)}), QStringLiteral("<null>"));
}

TEST_F(OpenDocumentTest, OpeningAgainReplacesTheEarlierFile) {
  const int id = AddDocument(QStringLiteral("notes.txt"), "first");
  dm->OpenDocument(id, false);
  Sql(QStringLiteral("UPDATE \"Document\" SET \"Document\" = 'second'::bytea WHERE \"DocumentID\" = $1"), {Int(id)});
  dm->OpenDocument(id, false);
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(ReadFile(opened.at(1).toLocalFile()), QByteArray("second"));
}

TEST_F(OpenDocumentTest, AMissingDocumentOrFileIsAnErrorAndNothingOpens) {
  EXPECT_THROW(dm->OpenDocument(987654, false), Exception);
  // A null array stores NULL, meaning there is no file, and that is an error. A stored file of
  // zero bytes is different: the slice test above expects it to open.
  const int empty = AddDocument(QStringLiteral("nothing.pdf"), QByteArray());
  EXPECT_THROW(dm->OpenDocument(empty, false), Exception);
  EXPECT_TRUE(opened.isEmpty());
}

// --- the question: open, save or print ---------------------------------------------

TEST_F(OpenDocumentTest, TheViewDialogsAnswersChooseTheAction) {
  // SetUp of the base left no asker installed, so the question goes to the real dialog, whose form
  // must be registered first.
  RegisterDocumentForms();
  const int id = AddDocument(QStringLiteral("plan.pdf"), "plan");
  QString shownName;
  {
    auto answer = OnNextModal<TViewDocumentDlg>([&](TViewDocumentDlg &dialog) {
      shownName = dialog.FileNameLbl->text();
      dialog.OpenBtn->click();
    });
    // The answer has to be in place before this call, which does not return until the dialog is
    // closed. The block around it ends the first answer before the second is set up.
    dm->OpenDocument(id, true);
  }
  EXPECT_EQ(shownName, QStringLiteral("plan.pdf"));
  ASSERT_EQ(opened.size(), 1);
  {
    auto answer = OnNextModal<TViewDocumentDlg>([](TViewDocumentDlg &dialog) { dialog.TemplateCancelBtn->click(); });
    dm->OpenDocument(id, true);
  }
  EXPECT_EQ(opened.size(), 1) << "Cancel must do nothing";
}

TEST_F(OpenDocumentTest, PrintWritesTheFileAndHandsItToLp) {
  // A small shell script takes the place of lp and writes each argument it receives on a line of
  // its own, so the number of lines tells how the file name was passed.
  const QString record = scratch.filePath(QStringLiteral("lp-arguments"));
  const QString lp = WriteScratchFile(QStringLiteral("lp"), QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' "
                                                                            "\"$a\"; done > '%1'\n")
                                                                 .arg(record)
                                                                 .toUtf8());
  // Without the execute permission the script could not be started as a program.
  QFile::setPermissions(lp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray oldPath = qgetenv("PATH");
  // The scratch folder goes in front, so the script is found before an lp that is installed on the
  // machine.
  qputenv("PATH", scratch.path().toUtf8() + ':' + oldPath);
  SubsystemHooks::SetDocumentActionAsker([](const QString &) { return int(vdaPrint); });
  // The name holds a semicolon and blanks. Passed through a shell it would fall apart into several
  // arguments and a second command; passed directly it stays one argument.
  const int id = AddDocument(QStringLiteral("invoice; rm -rf ~.pdf"), "to print");
  dm->OpenDocument(id, true);
  qputenv("PATH", oldPath);

  const QString written = dm->GetTempFolder() + QStringLiteral("invoice; rm -rf ~.pdf");
  EXPECT_EQ(ReadFile(written), QByteArray("to print"));
  // Until the print program has written its whole line (the cap only keeps
  // one that never runs from holding the test).
  QTest::qWaitFor([&record] { return ReadFile(record).endsWith('\n'); }, 60000);
  EXPECT_EQ(ReadFile(record), written.toUtf8() + '\n') << "lp gets the file as its one argument";
  EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OpenDocumentTest, PrintWithoutAPrintProgramStillWritesTheFileAndSaysSo) {
  // The path points to nothing, so starting the program fails. The file must have been written
  // before that, so the user still has it after the error.
  dm->PrintProgram = scratch.filePath(QStringLiteral("no-such-lp"));
  SubsystemHooks::SetDocumentActionAsker([](const QString &) { return int(vdaPrint); });
  const int id = AddDocument(QStringLiteral("letter.odt"), "letter");
  EXPECT_THROW(dm->OpenDocument(id, true), Exception);
  EXPECT_EQ(ReadFile(dm->GetTempFolder() + QStringLiteral("letter.odt")), QByteArray("letter"));
}

// --- saving ------------------------------------------------------------------------

struct SaveCase {
  const char *label;
  bool exists;
  // Queued in the new_file case too, where no question may come up; the count of shown messages
  // checks that it was not used.
  int answer; // to the replace question
  const char *expected;
};
void PrintTo(const SaveCase &c, std::ostream *os) { *os << c.label; }

class SaveDocumentTest : public OpenDocumentTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveDocumentTest, AsksBeforeReplacingAFile) {
  const SaveCase &c = GetParam();
  const QString target = scratch.filePath(QStringLiteral("saved.txt"));
  if (c.exists)
    WriteScratchFile(QStringLiteral("saved.txt"), "old content");
  // The asker answers in place of the view dialog, so the next modal box is the file box that is
  // handled below.
  SubsystemHooks::SetDocumentActionAsker([](const QString &) { return int(vdaSave); });
  const int id = AddDocument(QStringLiteral("report.txt"), "new content");
  messages.Answer({c.answer});
  QString proposed;
  {
    auto box = OnNextModal<QFileDialog>([&](QFileDialog &dialog) {
      // Read before selectFile changes the selection, to catch the name the box offers by itself.
      proposed = dialog.selectedFiles().value(0);
      dialog.selectFile(target);
      PressFileDialogButton(dialog);
    });
    dm->OpenDocument(id, true);
  }
  EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("report.txt"));
  // Exactly one question when the target exists and none otherwise.
  EXPECT_EQ(messages.Shown().size(), c.exists ? 1 : 0);
  EXPECT_EQ(ReadFile(target), QByteArray(c.expected));
  EXPECT_TRUE(opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Replace, SaveDocumentTest,
                         ::testing::Values(SaveCase{"new_file", false, mrYes, "new content"},
                                           SaveCase{"replace_yes", true, mrYes, "new content"},
                                           SaveCase{"replace_no", true, mrNo, "old content"}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
