// The safety data sheet form on a real server: a sheet typed and saved, a
// file imported into the edit and kept by Save or dropped by Cancel, a
// stored file opened in the program's private folder under its base name,
// a row without a file, the document dialog's OK for files that can and
// cannot be imported, and what a user without the form's rights or a
// session that has not logged in may do.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "PgResult.h"
#include "DlgSafetyDataSheetDocument.h"
#include "FrmSafetyDataSheet.h"
#include "Permits.h"
#include "ScriptedMessages.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Sheet 61 at no site with one revision (611) whose file is document 612,
// stored under the name "../x", one (613) without a file and one (614)
// that the desktop would run (document 615); site 62.
const char *const kSheetData = R"SQL(
INSERT INTO "SafetyDataSheet" ("SafetyDataSheetID", "Description") VALUES (61, 'Bleach');
INSERT INTO "Document" ("DocumentID", "DocumentName", "Document") VALUES (612, '../x', 'stored bytes'),
  (615, 'run.desktop', '[Desktop Entry]');
INSERT INTO "SafetyDataSheetDocument" ("SafetyDataSheetDocumentID", "SafetyDataSheetID", "DocumentName", "DocumentID")
VALUES (611, 61, '../x', 612), (613, 61, 'gone.pdf', NULL), (614, 61, 'run.desktop', 615);
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (62, 'Pool');
)SQL";

class SafetyDataSheetFrmTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kSheetData));
    RegisterPermitForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    MainDM->OpenUrl = nullptr;
    UnregisterFormClass(QStringLiteral("TSafetyDataSheetFrm"));
    UnregisterFormClass(QStringLiteral("TBuildingPermitFrm"));
    RecordFormTest::TearDown();
  }
  TSafetyDataSheetFrm *Sheet(qint64 key = 0) {
    return Open<TSafetyDataSheetFrm>(QStringLiteral("TSafetyDataSheetFrm"), key);
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // A file of the test's own folder holding content.
  QString FileWith(const QString &name, const QByteArray &content) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }
  QTemporaryDir folder;
};

TEST_F(SafetyDataSheetFrmTest, ASheetTypedAndSavedIsStoredActive) {
  TSafetyDataSheetFrm *form = Sheet();
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  auto *description = form->findChild<QLineEdit *>(QStringLiteral("DescriptionEdit"));
  ASSERT_NE(description, nullptr);
  description->setFocus();
  QTest::keyClicks(description, QStringLiteral("Chlorine"));
  QTest::keyClick(description, Qt::Key_Tab);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Description\" || '/' || \"InActive\" FROM \"SafetyDataSheet\" "
                                  "WHERE \"SafetyDataSheetID\" = $1"),
                   {Int(int(form->PrimaryID))}),
            QStringLiteral("Chlorine/false"));
}

struct ImportCase {
  const char *name;
  TSafetyDataSheetFrm::TFileKind kind;
  bool save;
  const char *stored; // file rows of the kind / documents named "msds.txt"
};

class SafetyDataSheetImportTest : public SafetyDataSheetFrmTest, public ::testing::WithParamInterface<ImportCase> {};

// The file and its row are written in the edit: Save keeps both, Cancel
// leaves neither.
TEST_P(SafetyDataSheetImportTest, AnImportedFileGoesWithTheEdit) {
  const ImportCase &c = GetParam();
  TSafetyDataSheetFrm *form = Sheet(61);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  ASSERT_TRUE(form->ImportFile(c.kind, FileWith(QStringLiteral("msds.txt"), "sheet"), QDate(2026, 5, 1),
                               QDate(2027, 5, 1)))
      << Said();
  (c.save ? Save : Cancel)(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  const QString table = c.kind == TSafetyDataSheetFrm::TFileKind::Sheet ? QStringLiteral("SafetyDataSheetDocument")
                                                                         : QStringLiteral("SafetyDataSheetAssessment");
  EXPECT_EQ(Scalar(QStringLiteral("SELECT (SELECT count(*) FROM \"%1\" WHERE \"DocumentName\" = 'msds.txt') || '/' || "
                                  "(SELECT count(*) FROM \"Document\" WHERE \"DocumentName\" = 'msds.txt')")
                       .arg(table)),
            QString::fromLatin1(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SafetyDataSheetImportTest,
    ::testing::Values(ImportCase{"SheetSaved", TSafetyDataSheetFrm::TFileKind::Sheet, true, "1/1"},
                      ImportCase{"SheetCancelled", TSafetyDataSheetFrm::TFileKind::Sheet, false, "0/0"},
                      ImportCase{"AssessmentSaved", TSafetyDataSheetFrm::TFileKind::Assessment, true, "1/1"},
                      ImportCase{"AssessmentCancelled", TSafetyDataSheetFrm::TFileKind::Assessment, false, "0/0"}),
    [](const auto &info) { return std::string(info.param.name); });

// A stored name with a path lands in the private folder under its base
// name; a row without a file says so and opens nothing.
TEST_F(SafetyDataSheetFrmTest, AStoredFileOpensInsideThePrivateFolder) {
  TSafetyDataSheetFrm *form = Sheet(61);
  ASSERT_NE(form, nullptr);
  QStringList opened;
  MainDM->OpenUrl = [&opened](const QUrl &url) {
    opened << url.toLocalFile();
    return true;
  };
  TDataSet &files = *form->SafetyDataSheetDocumentSP;
  ASSERT_TRUE(files.Locate(QStringLiteral("SafetyDataSheetDocumentID"), QVariantList{611}));
  form->ViewSDSAction->trigger();
  ASSERT_EQ(opened.size(), 1) << Said();
  const QFileInfo file(opened.constFirst());
  EXPECT_EQ(file.absolutePath() + QLatin1Char('/'), MainDM->GetTempFolder());
  EXPECT_FALSE(file.fileName().contains(QLatin1Char('/')));
  QFile stored(file.filePath());
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  EXPECT_EQ(stored.readAll(), QByteArray("stored bytes"));
  EXPECT_EQ(stored.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);

  // A launcher is handed over only when the user says so.
  ASSERT_TRUE(files.Locate(QStringLiteral("SafetyDataSheetDocumentID"), QVariantList{614}));
  messages.Expect(TMsgDlgType::mtWarning, QStringLiteral("\"run.desktop\" is a program or script. Open it anyway?"),
                  mrNo);
  form->ViewSDSAction->trigger();
  EXPECT_EQ(opened.size(), 1);

  ASSERT_TRUE(files.Locate(QStringLiteral("SafetyDataSheetDocumentID"), QVariantList{613}));
  messages.Expect(TMsgDlgType::mtWarning,
                  QStringLiteral("Document does not exists, please import document and try again."));
  form->ViewSDSAction->trigger();
  EXPECT_EQ(opened.size(), 1);
}

struct DialogFileCase {
  const char *name;
  qint64 size; // -1: no file at the path
  bool ok;
};

class SafetyDataSheetDialogTest : public SafetyDataSheetFrmTest, public ::testing::WithParamInterface<DialogFileCase> {};

// OK only for a file that can be stored: there, readable, not empty and
// under the stored-file limit.
TEST_P(SafetyDataSheetDialogTest, OkOnlyForAFileThatCanBeStored) {
  const DialogFileCase &c = GetParam();
  const QString path = folder.filePath(QStringLiteral("file.pdf"));
  if (c.size >= 0) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(c.size));
  }
  TSafetyDataSheetDocumentDlg dialog;
  EXPECT_FALSE(dialog.TemplateOkBtn->isEnabled()) << "no file";
  dialog.ChooseFile = [path](QWidget *) { return path; };
  dialog.ImportBtn->click();
  EXPECT_EQ(dialog.DocumentEdit->text(), path);
  EXPECT_EQ(dialog.TemplateOkBtn->isEnabled(), c.ok);
}

INSTANTIATE_TEST_SUITE_P(Files, SafetyDataSheetDialogTest,
                         ::testing::Values(DialogFileCase{"Readable", 1000, true},
                                           DialogFileCase{"Missing", -1, false},
                                           DialogFileCase{"Empty", 0, false},
                                           DialogFileCase{"TwoHundredMegabytes", 200LL * 1024 * 1024, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A file that vanished between picking and OK is refused with a word, and
// the dialog stays open.
TEST_F(SafetyDataSheetFrmTest, AFileGoneBeforeOkIsRefused) {
  const QString path = FileWith(QStringLiteral("gone.pdf"), "sheet");
  TSafetyDataSheetDocumentDlg dialog;
  dialog.SetFileName(path);
  ASSERT_TRUE(dialog.TemplateOkBtn->isEnabled());
  QFile::remove(path);
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("The file \"gone.pdf\" can not be read."));
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
  EXPECT_FALSE(dialog.TemplateOkBtn->isEnabled());
}

struct SheetRefusalCase {
  const char *name;
  const char *sql;
};

class SafetyDataSheetRefusalTest : public SafetyDataSheetFrmTest,
                                   public ::testing::WithParamInterface<SheetRefusalCase> {};

TEST_P(SafetyDataSheetRefusalTest, WithoutTheFormsRightsNothingChanges) {
  const SheetRefusalCase &c = GetParam();
  const auto denied =
      OrdinaryClient(QStringLiteral("dora"), QStringLiteral("Secret-1"), {QStringLiteral("TSafetyDataSheetFrm")});
  EXPECT_NE(FailureState(*denied, QString::fromLatin1(c.sql)), QString());
  const auto notLoggedIn = ClientNotLoggedIn();
  EXPECT_NE(FailureState(*notLoggedIn, QString::fromLatin1(c.sql)), QString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT (SELECT count(*) FROM \"SafetyDataSheet\") || '/' || "
                                  "(SELECT count(*) FROM \"SafetyDataSheetSite\")")),
            QStringLiteral("1/0"));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, SafetyDataSheetRefusalTest,
    ::testing::Values(SheetRefusalCase{"NewSheet", "INSERT INTO \"SafetyDataSheet\" (\"SafetyDataSheetID\") VALUES (5)"},
                      SheetRefusalCase{"AddSite", "SELECT \"SafetyDataSheet_AddSite\"(61, 62)"}),
    [](const auto &info) { return std::string(info.param.name); });

// Sites come once each and go by the selected rows.
TEST_F(SafetyDataSheetFrmTest, ASiteIsAddedOnceAndRemovedBySelection) {
  TSafetyDataSheetFrm *form = Sheet(61);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  for (int i = 0; i < 2; ++i)
    form->Session->Call(QStringLiteral("SafetyDataSheet_AddSite"),
                        {{QStringLiteral("SafetyDataSheetID"), 61}, {QStringLiteral("SiteID"), 62}});
  form->SafetyDataSheetSiteSP->Requery();
  ASSERT_EQ(form->SafetyDataSheetSiteSP->RecordCount(), 1);
  form->SiteGrid->selectRow(0);
  messages.Expect(QStringLiteral("Are you sure you want to delete this site?"), mrYes);
  form->DeleteSiteAction->trigger();
  EXPECT_EQ(form->SafetyDataSheetSiteSP->RecordCount(), 0) << Said();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SafetyDataSheetSite\"")), QStringLiteral("0"));
}

} // namespace
