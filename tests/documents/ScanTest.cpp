/*
 * Runs ScanDocument from the source question to the stored row, using SANE's test device, and
 * checks the database and the messages shown. A test writes dll.conf with UseBackends before it
 * builds its TScanner, so the backend list is in place when SANE starts. ScanDocument blocks in
 * modal boxes, so a timer made beforehand by AnswerQuestions fills them in from inside their event
 * loops. The last test needs neither scanner nor database and checks the size rule on its own.
 */
#include "DocumentStore.h"
#include "DocumentsFixture.h"
#include "Scanner.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Scans go to SANE's "test" backend: a private configuration folder names
// it as the only backend (or none). SANE reads the folder's name once per
// process, so every test uses the same folder and rewrites its dll.conf.
QTemporaryDir &SaneConfigDir() {
  static QTemporaryDir folder;
  return folder;
}

class ScanTest : public DocumentsTest {
protected:
  void UseBackends(const QByteArray &dllConf) {
    ASSERT_TRUE(SaneConfigDir().isValid());
    QFile conf(SaneConfigDir().filePath(QStringLiteral("dll.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write(dllConf);
    conf.close();
    qputenv("SANE_CONFIG_DIR", SaneConfigDir().path().toUtf8());
  }
  // Answers the source choice with the given device and the name question
  // with the given name, as they come up.
  std::unique_ptr<QTimer> AnswerQuestions(const QString &device, const QString &name) {
    auto timer = std::make_unique<QTimer>();
    // The boxes run their own event loops, in which this timer keeps firing. The caller must hold
    // the returned pointer until the scan call is over, since destroying the timer ends the
    // answering.
    timer->setInterval(5);
    // The strings are captured by value because the caller's temporaries are gone by the time the
    // timer fires.
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [device, name] {
      auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
      // Ticks that find no visible input box do nothing, so the timer may start before the first
      // question.
      if (!box || !box->isVisible())
        return;
      if (box->objectName() == u"SelectSourceDlg") {
        // Items are matched by their ending: for device "test:0" the one ending in "(test:0)" is
        // taken, whatever description precedes it.
        for (const QString &item : box->comboBoxItems())
          if (item.endsWith(u'(' + device + u')'))
            box->setTextValue(item);
      } else {
        box->setTextValue(name);
      }
      box->accept();
    });
    timer->start();
    return timer;
  }
  QByteArray StoredFile(int id) {
    // The bytes travel as hex text, so the picture passes unchanged through a helper that returns
    // a string.
    return QByteArray::fromHex(
        Scalar(QStringLiteral("SELECT encode(\"Document\", 'hex') FROM \"Document\" WHERE \"DocumentID\" = $1"),
               {Int(id)})
            .toLatin1());
  }
};

TEST_F(ScanTest, AScanIsStoredAsAJpegPictureInTheCategory) {
  UseBackends("test\n");
  TScanner scanner;
  if (!scanner.Loaded() || !scanner.Sources().contains(QStringLiteral("test:0")))
    GTEST_SKIP() << "SANE's test backend cannot be loaded here (package libsane1)";
  // A scan taken straight from the device gives the picture size that the stored document is
  // compared with.
  QImage direct;
  QString error;
  ASSERT_EQ(scanner.Acquire(QStringLiteral("test:0"), direct, error), TScanner::TScanResult::Scanned)
      << error.toStdString();

  const int category = AddCategory(QStringLiteral("Scans"));
  int id = 0;
  {
    auto answers = AnswerQuestions(QStringLiteral("test:0"), QStringLiteral("Boiler room"));
    id = ScanDocument(nullptr, scanner, category);
  }
  ASSERT_GT(id, 0) << messages.Last().toStdString();
  EXPECT_TRUE(messages.Shown().isEmpty());
  // The typed name gains ".jpg", and the row carries the category and user 1.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"DocumentName\" || '/' || \"DocumentCategoryID\" || '/' || \"EnteredBy\" "
                                  "FROM \"Document\" WHERE \"DocumentID\" = $1"),
                   {Int(id)}),
            QStringLiteral("Boiler room.jpg/%1/1").arg(category));
  QImage stored;
  ASSERT_TRUE(stored.loadFromData(StoredFile(id), "JPEG"));
  // Only the dimensions are compared, as JPEG compression does not keep pixels exact.
  EXPECT_EQ(stored.size(), direct.size());
}

TEST_F(ScanTest, ScansAreHeldToTheDocumentSizeLimit) {
  UseBackends("test\n");
  TScanner scanner;
  if (!scanner.Loaded() || !scanner.Sources().contains(QStringLiteral("test:0")))
    GTEST_SKIP() << "SANE's test backend cannot be loaded here (package libsane1)";
  // With a limit of 0 MB, a picture of any size reaches the limit.
  settings->SetIntSetting(kMaxDocumentSizeSetting, 0);
  // Starting at -1 shows that the 0 checked below was returned by ScanDocument.
  int id = -1;
  {
    auto answers = AnswerQuestions(QStringLiteral("test:0"), QStringLiteral("Too big"));
    id = ScanDocument(nullptr, scanner, AddCategory(QStringLiteral("Scans")));
  }
  EXPECT_EQ(id, 0);
  EXPECT_EQ(messages.Texts(),
            QStringList{QStringLiteral("Document \"Too big.jpg\" failed to upload. Document size is too big. "
                                       "Max file size is 0 MB")});
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Document\"")), QStringLiteral("0"));
}

TEST_F(ScanTest, WithoutAScannerTheUserIsToldAndNothingIsStored) {
  UseBackends("");
  TScanner scanner;
  EXPECT_EQ(ScanDocument(nullptr, scanner, AddCategory(QStringLiteral("Scans"))), 0);
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Twain is not installed")});
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Document\"")), QStringLiteral("0"));
}

// The refusals every way of storing a file applies.
TEST(DocumentUploadRefusalTest, RefusesEmptyFilesAndFilesOfTheLimitOrMore) {
  // The limit itself is already refused: 5 * 1048576 is 5242880 bytes, so 5242879 passes and
  // 5242880 does not. An empty expected text means that the file is accepted.
  const struct {
    qint64 size;
    const char *expected;
  } cases[] = {
      {0, "Document \"a.pdf\" failed to upload. Document is empty."},
      {1, ""},
      {5 * 1048576 - 1, ""},
      {5 * 1048576, "Document \"a.pdf\" failed to upload. Document size is too big. Max file size is 5 MB"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(DocumentUploadRefusal(QStringLiteral("a.pdf"), c.size), QString::fromUtf8(c.expected)) << c.size;
}

} // namespace
