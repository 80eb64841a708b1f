// The settings dialog's timesheet, web, sign-on and e-mail pages and its
// pictures on a real server: what is typed or chosen reaches the options
// row and the program-wide settings on OK only and comes back on reopening;
// a file that is no picture, or not the kind asked for, changes nothing;
// e-mail image names are made safe for the mail's HTML; and neither a
// logged-in user without rights nor a session before login changes any of it.

#include "../core/ModalDriver.h"
#include "RecordFormFixture.h"
#include "ScriptedMessages.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DlgApplicationDetails.h"
#include "DlgSelectFields.h"
#include "LookupComboBox.h"
#include "TestDatabase.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace application_pages {

QString S(const char *text) { return QString::fromLatin1(text); }

class ApplicationPagesTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    LogIn(S("pages_admin"), S("Secret-1"), 1);
    ASSERT_TRUE(folder.isValid());
    // File dialogs open where the program stands: in the test's folder.
    before = QDir::currentPath();
    QDir::setCurrent(folder.path());
  }
  void TearDown() override {
    QDir::setCurrent(before);
    RecordFormTest::TearDown();
  }
  QString Option(const char *column) const {
    return Scalar(S("SELECT coalesce(\"%1\"::text, '<null>') FROM \"Plendrik\"").arg(S(column)));
  }
  QString Setting(const char *name) const {
    return Scalar(S("SELECT coalesce((SELECT \"SettingValue\" FROM \"sa_ProgramSetting\" WHERE \"SectionName\" = "
                    "'Application' AND \"SettingName\" = $1 AND \"UserID\" = 1), '<none>')"),
                  {Text(S(name))});
  }
  QByteArray Bytes(const QString &sql) const { return QByteArray::fromHex(Scalar(sql).toLatin1()); }
  // A file of the test's folder.
  QString File(const char *name, const QByteArray &bytes) const {
    const QString path = folder.filePath(S(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    return path;
  }
  static QByteArray Picture(const char *format, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
  }
  // Chooses path in the next file dialog, as a user does.
  [[nodiscard]] static std::unique_ptr<QTimer> Choose(const QString &path, const QString &filter = {}) {
    return OnNextModal<QFileDialog>([path, filter](QFileDialog &box) {
      // Chosen once: choosing it again lists the folder afresh.
      if (!filter.isEmpty() && box.selectedNameFilter() != filter)
        box.selectNameFilter(filter);
      box.selectFile(path);
      PressFileDialogButton(box);
    });
  }
  static void Type(QLineEdit *edit, const QString &text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  template <class T> static T *Child(TApplicationDetailsDlg &dialog, const char *name) {
    T *child = dialog.findChild<T *>(S(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  QTemporaryDir folder;
  QString before;
};

// What is typed on the timesheet, web and sign-on pages is stored by OK
// alone, in the options row and the settings together, and shown again.
struct PagesCase {
  const char *label;
  bool ok;
};

class ApplicationPagesCloseTest : public ApplicationPagesTest, public ::testing::WithParamInterface<PagesCase> {};

TEST_P(ApplicationPagesCloseTest, TypedValuesGoWithOk) {
  const PagesCase &c = GetParam();
  {
    TApplicationDetailsDlg dialog;
    EXPECT_EQ(dialog.TimesheetIntervalCmb->currentText(), S("No Restriction"));
    dialog.TimesheetIntervalCmb->setCurrentIndex(dialog.TimesheetIntervalCmb->findText(S("15 Minutes")));
    Child<QCheckBox>(dialog, "TimesheetShowClient")->click();
    Child<QCheckBox>(dialog, "TimesheetRequireCommentToSave")->click();
    Type(Child<QLineEdit>(dialog, "BranoLogoWidth"), S("320"));
    Type(Child<QLineEdit>(dialog, "BranoComment"), S("Call us first"));
    Child<QCheckBox>(dialog, "SaveBranoCallerDetail")->click();
    // The directory's account is typed once directory sign-on is on.
    dialog.ADAuthenticationCB->click();
    Type(Child<QLineEdit>(dialog, "ADDomain"), S("corp.example.test"));
    (c.ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
    EXPECT_EQ(dialog.result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
  }
  const QStringList stored{Option("TimesheetShowClient"), Option("TimesheetShowSite"), Option("BranoLogoWidth"),
                           Option("BranoComment"),        Option("SaveBranoCallerDetail"), Option("ADDomain"),
                           Option("ADAuthentication"),
                           Setting("TimesheetInterval"),  Setting("TimesheetRequireCommentToSave")};
  if (c.ok)
    EXPECT_EQ(stored, (QStringList{S("true"), S("false"), S("320"), S("Call us first"), S("true"),
                                   S("corp.example.test"), S("true"), S("0.25"), S("True")}));
  else
    EXPECT_EQ(stored, (QStringList{S("false"), S("false"), S("<null>"), S("<null>"), S("false"), S("<null>"),
                                   S("false"), S("<none>"), S("<none>")}));
  TApplicationDetailsDlg reopened;
  EXPECT_EQ(reopened.TimesheetIntervalCmb->currentText(), c.ok ? S("15 Minutes") : S("No Restriction"));
  EXPECT_EQ(Child<QCheckBox>(reopened, "TimesheetShowClient")->isChecked(), c.ok);
  EXPECT_EQ(Child<QCheckBox>(reopened, "TimesheetRequireCommentToSave")->isChecked(), c.ok);
  EXPECT_EQ(Child<QLineEdit>(reopened, "BranoComment")->text(), c.ok ? S("Call us first") : QString());
}

INSTANTIATE_TEST_SUITE_P(Rows, ApplicationPagesCloseTest,
                         ::testing::Values(PagesCase{"Ok", true}, PagesCase{"Cancel", false}),
                         [](const auto &info) { return std::string(info.param.label); });

// The invoice day counts only for a specific day of the month: it opens as
// that choice is made and closes again as another is.
TEST_F(ApplicationPagesTest, TheInvoiceDayFollowsTheDefaultInvoiceDate) {
  SetOption(S("SalesInvoiceCreateMonth"), S("0"));
  TApplicationDetailsDlg dialog;
  auto *day = Child<QLineEdit>(dialog, "SalesInvoiceCreateDay");
  auto *date = Child<TLookupComboBox>(dialog, "SalesInvoiceCreateMonth");
  EXPECT_FALSE(day->isEnabled()) << "today";
  for (const auto &[key, open] : {std::pair{1, true}, std::pair{2, false}, std::pair{1, true}}) {
    date->SetKeyValue(key);
    Q_EMIT date->keyValueChosen(key);
    EXPECT_EQ(day->isEnabled(), open) << key;
  }
  dialog.TemplateCancelBtn->click();
}

// The directory panel is usable only with directory sign-on on, and shows
// the page of the chosen directory.
TEST_F(ApplicationPagesTest, TheDirectoryPanelFollowsSignOn) {
  SetOption(S("ADAuthentication"), S("false"));
  SetOption(S("ADType"), S("3"));
  TApplicationDetailsDlg dialog;
  EXPECT_FALSE(dialog.DirectoryPanel->isEnabled());
  EXPECT_EQ(dialog.DirectoryTypePageCtrl->currentWidget()->objectName(), S("AzureADTS"));
  dialog.ADAuthenticationCB->click();
  EXPECT_TRUE(dialog.DirectoryPanel->isEnabled());
  dialog.ADTypeLuCmb->SetKeyValue(1);
  Q_EMIT dialog.ADTypeLuCmb->keyValueChosen(1);
  EXPECT_EQ(dialog.DirectoryTypePageCtrl->currentWidget()->objectName(), S("ActiveDirectoryTS"));
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(Option("ADAuthentication") + Option("ADType"), S("true1"));
}

// Pictures: a bitmap is stored as chosen, the web logo shrunk to the
// options' image size; a file that is no picture, or no bitmap where one is
// asked for, is refused and changes nothing; Cancel takes back even the web
// logo, which is posted at once.
struct PictureCase {
  const char *label;
  const char *button;
  const char *column;
  const char *file;
  const char *format; // nullptr: not a picture at all
  const char *refusal; // nullptr: stored
  bool ok;
};

class ApplicationPicturesTest : public ApplicationPagesTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(ApplicationPicturesTest, OnlyThePictureAskedForIsStored) {
  const PictureCase &c = GetParam();
  SetOption(S("ImageWidth"), S("100"));
  SetOption(S("ImageHeight"), S("100"));
  const QByteArray bytes = c.format ? Picture(c.format, QSize(400, 200)) : QByteArray("no picture at all");
  const QString path = File(c.file, bytes);
  {
    TApplicationDetailsDlg dialog;
    ScriptedMessages messages;
    if (c.refusal)
      messages.Expect(TMsgDlgType::mtError, S(c.refusal));
    {
      const auto answer = Choose(path);
      Child<QPushButton>(dialog, c.button)->click();
    }
    messages.Clear();
    (c.ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
  }
  const QByteArray stored = Bytes(S("SELECT encode(\"%1\", 'hex') FROM \"Plendrik\"").arg(S(c.column)));
  if (c.refusal || !c.ok) {
    EXPECT_TRUE(stored.isEmpty());
    return;
  }
  if (QByteArray(c.column) == "WebCompanyLogo") {
    QImage logo;
    ASSERT_TRUE(logo.loadFromData(stored, "JPEG"));
    EXPECT_EQ(logo.size(), QSize(100, 50));
  } else {
    EXPECT_EQ(stored, bytes);
  }
  // The reopened dialog shows it.
  TApplicationDetailsDlg reopened;
  const char *preview = QByteArray(c.column) == "CompanyLogo"     ? "ComanyLogoImg"
                        : QByteArray(c.column) == "PriorityImage" ? "JobPriorityImagePreview"
                                                                  : "WebLogoPic";
  EXPECT_FALSE(Child<QLabel>(reopened, preview)->pixmap().isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ApplicationPicturesTest,
    ::testing::Values(
        PictureCase{"CompanyLogo", "NewCertificateBtn", "CompanyLogo", "logo.bmp", "BMP", nullptr, true},
        PictureCase{"CompanyLogoNoPicture", "NewCertificateBtn", "CompanyLogo", "logo.bmp", nullptr,
                    "The file is not a picture", true},
        PictureCase{"PriorityImage", "UploadJobPriorityImageBtn", "PriorityImage", "priority.bmp", "BMP", nullptr,
                    true},
        PictureCase{"PriorityImageNotABitmap", "UploadJobPriorityImageBtn", "PriorityImage", "priority.bmp", "PNG",
                    "The file is not a bitmap", true},
        PictureCase{"WebLogoShrunk", "UnloadWebLogoBtn", "WebCompanyLogo", "web.bmp", "BMP", nullptr, true},
        PictureCase{"WebLogoCancelled", "UnloadWebLogoBtn", "WebCompanyLogo", "web.bmp", "BMP", nullptr, false}),
    [](const auto &info) { return std::string(info.param.label); });

// An e-mail image takes its file's name with every character that could
// leave the mail's image tag made an underscore, and is offered at once for
// the signature; OK stores both, Cancel neither.
struct ImageCase {
  const char *label;
  bool ok;
};

class ApplicationEmailImageTest : public ApplicationPagesTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ApplicationEmailImageTest, AnImageIsAddedUnderASafeName) {
  const ImageCase &c = GetParam();
  Sql(S("DELETE FROM \"EmailResource\""));
  Sql(S("INSERT INTO \"sa_EmailSetting\" (\"Signature\") VALUES ('Regards')"));
  const QByteArray bytes = Picture("BMP", QSize(20, 20));
  const QString path = File("sig'><b>logo (1).bmp", bytes);
  {
    TApplicationDetailsDlg dialog;
    {
      const auto answer = Choose(path);
      dialog.AddEmailResourceBtn->click();
    }
    ASSERT_EQ(dialog.EmailResourceSP->RecordCount(), 1);
    EXPECT_EQ(dialog.ResourceGrid->model()->index(0, 0).data().toString(), S("sig___b_logo__1_.bmp"));
    dialog.EmailSignature->moveCursor(QTextCursor::End);
    {
      const auto picked = OnNextModal<TSelectFieldsDlg>([](TSelectFieldsDlg &picker) {
        picker.FieldGrid->selectRow(0);
        picker.TemplateOkBtn->click();
      });
      dialog.InsertEmailResourceFieldBtn->click();
    }
    EXPECT_EQ(dialog.EmailSignature->toPlainText(), S("Regards<img src=\"cid:sig___b_logo__1_.bmp\">"));
    (c.ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
  }
  EXPECT_EQ(Scalar(S("SELECT coalesce(string_agg(\"ResourceName\" || '|' || md5(\"Resource\"), ','), '<none>') "
                     "FROM \"EmailResource\"")),
            c.ok ? S("sig___b_logo__1_.bmp|") + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())
                 : S("<none>"));
  EXPECT_EQ(Scalar(S("SELECT \"Signature\" FROM \"sa_EmailSetting\"")),
            c.ok ? S("Regards<img src=\"cid:sig___b_logo__1_.bmp\">") : S("Regards"));
  if (!c.ok)
    return;
  // Removing asks first; OK removes it.
  TApplicationDetailsDlg reopened;
  ScriptedMessages messages;
  messages.Expect(S("Are you sure you would like to delete the selected resource?"), mrYes);
  reopened.RemoveEmailResourceBtn->click();
  reopened.TemplateOkBtn->click();
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"EmailResource\"")), S("0"));
}

INSTANTIATE_TEST_SUITE_P(Rows, ApplicationEmailImageTest,
                         ::testing::Values(ImageCase{"Ok", true}, ImageCase{"Cancel", false}),
                         [](const auto &info) { return std::string(info.param.label); });

// Whoever writes them: an image name outside the safe characters and a logo
// over the picture limit are refused by the server, the options and images
// are changed by administrators only, and nothing is read before login.
TEST_F(ApplicationPagesTest, TheServerGuardsThePagesValues) {
  TADOConnection &admin = *dm->ADOConnection;
  EXPECT_EQ(FailureState(admin, S("INSERT INTO \"EmailResource\" (\"EmailResourceID\", \"ResourceName\") "
                                  "VALUES (9001, 'a\"b')")),
            S("23514"));
  Sql(S("INSERT INTO \"sa_ProgramSetting\" VALUES ('Application', 'MaxPictureSize', 1, '1')"));
  for (const char *column : {"CompanyLogo", "WebCompanyLogo"})
    EXPECT_EQ(FailureState(admin, S("UPDATE \"Plendrik\" SET \"%1\" = decode(repeat('00', 1100000), 'hex')")
                                      .arg(S(column))),
              S("54000"))
        << column;
  auto clerk = OrdinaryClient(S("pages_clerk"), S("Clerk#2026"), {S("TMainFrm")});
  EXPECT_EQ(FailureState(*clerk, S("UPDATE \"Plendrik\" SET \"BranoComment\" = 'x', \"ADDomain\" = 'x'")), S("42501"));
  EXPECT_EQ(FailureState(*clerk, S("INSERT INTO \"EmailResource\" (\"EmailResourceID\", \"ResourceName\") "
                                   "VALUES (9002, 'x.png')")),
            S("42501"));
  auto stranger = ClientNotLoggedIn();
  EXPECT_EQ(FailureState(*stranger, S("SELECT * FROM \"Email_GetResource\"()")), S("42501"));
  EXPECT_EQ(FailureState(*stranger, S("SELECT * FROM \"Plendrik_Details\"()")), S("42501"));
}

} // namespace application_pages
