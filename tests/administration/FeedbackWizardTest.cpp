// The feedback wizard and About: the pages a feedback type leads through,
// a crash report turning it into a bug report for support, the message
// built from the pages and the machine's facts, and the two ways it goes
// out (the mail program, a file) with their failures.

#include "DlgSubmitFeedbackWizard.h"
#include "RecordFormFixture.h"

#include "MessageService.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <libpq-fe.h>
#include <unistd.h>

namespace feedback_wizard_test {

// Short form for the many literals in these tests; the text is read as UTF-8.
QString S(const char *text) { return QString::fromUtf8(text); }

// The wizard reaches the outside world through two static hooks, one for the save dialog and one
// for the mail program. The tests replace them to see what would be sent without opening or
// starting anything.
class FeedbackWizardTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // Fixed here because the subject line ends with the version, and one test compares the whole
    // line.
    QCoreApplication::setApplicationVersion(S("1.1.0"));
    // No test starts the desktop's mail program.
    TSubmitFeedbackWizardDlg::StartMailProgram = [](const QString &, const QStringList &) { return false; };
  }
  // The hooks are static and outlive each wizard. Some tests set lambdas that hold references to
  // their local variables, so a hook left in place would point at variables that no longer exist.
  void TearDown() override {
    TSubmitFeedbackWizardDlg::RunSaveDialog = nullptr;
    TSubmitFeedbackWizardDlg::StartMailProgram = nullptr;
    RecordFormTest::TearDown();
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Next until the page, collecting the pages passed.
  static QList<TSubmitFeedbackWizardDlg::TPage> Walk(TSubmitFeedbackWizardDlg &wizard,
                                                     TSubmitFeedbackWizardDlg::TPage to) {
    // The starting page is part of the result, so the list can be compared with the full path.
    QList<TSubmitFeedbackWizardDlg::TPage> pages{wizard.CurrentPage()};
    // The limit of ten pages ends the walk when a page refuses to go on; otherwise the loop would
    // click forever.
    while (wizard.CurrentPage() != to && pages.size() < 10) {
      wizard.NextBtn->click();
      pages << wizard.CurrentPage();
    }
    return pages;
  }
  // Unticks the facts about the machine, so that the body holds only what was entered and can be
  // compared word for word on any computer.
  static void ClearInformation(TSubmitFeedbackWizardDlg &wizard) {
    for (QCheckBox *box : {wizard.LocaleInformation, wizard.MDAC, wizard.CPUInformation, wizard.OperatingSystem,
                           wizard.SQLVersion})
      box->setChecked(false);
  }
};

using P = TSubmitFeedbackWizardDlg::TPage;

// The pages each type leads through, and what the message says.
struct TypeCase {
  const char *label;
  const char *type; // the radio button's name
  QList<P> pages;
  // Empty for the bug type, whose path has no description page, so it is never compared there.
  const char *descriptionSubtitle;
  const char *body;
};

class FeedbackTypeTest : public FeedbackWizardTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(FeedbackTypeTest, LeadsThroughItsPagesAndWritesOnlyWhatIsAsked) {
  const TypeCase &c = GetParam();
  TSubmitFeedbackWizardDlg wizard;
  EXPECT_EQ(wizard.windowTitle(), S("Submit Feedback Wizard"));
  EXPECT_TRUE(wizard.FeedbackType->isChecked());
  wizard.NextBtn->click();
  wizard.findChild<QRadioButton *>(S(c.type))->click();
  // Description, steps and percentage are filled in for each type, also where the page is not
  // visited. The exact body then shows that steps and percentage are written for a bug only.
  wizard.SupportDescription->setPlainText(S("It is slow"));
  QTest::keyClicks(wizard.ReplicationSteps, S("Open a job"));
  wizard.ReproducablePercent->setValue(50);
  ClearInformation(wizard);
  wizard.SendToFile->setChecked(true);
  QTemporaryDir folder;
  const QString path = folder.filePath(S("SubmitFeedback.txt"));
  // Acts as the user in the save dialog: picks the path and accepts. The path is held by reference
  // and lives until the end of the test.
  TSubmitFeedbackWizardDlg::RunSaveDialog = [&path](QFileDialog &dialog) {
    dialog.selectFile(path);
    return int(QDialog::Accepted);
  };
  // Next was already clicked once above, so the list starts with the two pages seen so far.
  QList<P> pages{P::WelcomePage, P::FeedbackPage};
  while (wizard.CurrentPage() != P::FinishPage && pages.size() < 10) {
    // The subtitle depends on the type and has to be read while the page is in front, hence inside
    // the loop.
    if (wizard.CurrentPage() == P::DescriptionPage)
      EXPECT_EQ(wizard.PageSubtitle->text(), S(c.descriptionSubtitle));
    wizard.NextBtn->click();
    pages << wizard.CurrentPage();
  }
  EXPECT_EQ(pages, c.pages);
  EXPECT_EQ(wizard.Recipient, S(TSubmitFeedbackWizardDlg::GeneralAddress));
  EXPECT_EQ(wizard.Subject, S("Support Request for Tavimor Version : 1.1.0"));
  EXPECT_EQ(wizard.Body, S(c.body));
  // Opened without text mode, so the line ends are compared exactly as they were written.
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(saved.readAll()), wizard.Body);
  // The last page: Back, Finish and Cancel.
  EXPECT_FALSE(wizard.NextBtn->isVisibleTo(&wizard));
  // The wizard is never shown, so isVisible() would be false for every button. isVisibleTo() asks
  // whether the button would show if the wizard did.
  EXPECT_TRUE(wizard.FinishBtn->isVisibleTo(&wizard));
  EXPECT_TRUE(wizard.BackBtn->isVisibleTo(&wizard));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Feedback and feature request differ only in wording, while a bug takes the replication page in
// place of the description page. The entered 50 appears as "Yes - 50% of the time".
const TypeCase kTypes[] = {
    {"Feedback", "FeedbackType",
     {P::WelcomePage, P::FeedbackPage, P::DescriptionPage, P::OptionsPage, P::SendTypePage, P::FinishPage},
     "Enter your feedback",
     "Support Type : Feedback\r\n\r\nSupport Description\r\n-------------------\r\n\r\nIt is slow\r\n\r\n"},
    {"Feature", "FeatureType",
     {P::WelcomePage, P::FeedbackPage, P::DescriptionPage, P::OptionsPage, P::SendTypePage, P::FinishPage},
     "Enter the description of the feature you would like to see",
     "Support Type : Feature Request\r\n\r\nSupport Description\r\n-------------------\r\n\r\nIt is slow\r\n\r\n"},
    {"Bug", "BugType",
     {P::WelcomePage, P::FeedbackPage, P::ReplicationPage, P::OptionsPage, P::SendTypePage, P::FinishPage}, "",
     "Support Type : Bug\r\n\r\nSupport Description\r\n-------------------\r\n\r\nIt is slow\r\n\r\n"
     "Bug Details\r\n-----------\r\nReproducable : Yes - 50% of the time\r\n\r\nMachine Specific : False\r\n\r\n"
     "Bug Replication Steps\r\n---------------------\r\n\r\nOpen a job\r\n\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Types, FeedbackTypeTest, ::testing::ValuesIn(kTypes),
                         [](const auto &info) { return std::string(info.param.label); });

// A crash report: a bug for support, the type and description pages
// skipped, the report last; and the facts asked for, the database client's
// version among them.
TEST_F(FeedbackWizardTest, ACrashReportGoesToSupportAsABugEndingWithTheReport) {
  LogIn(S("feedback_user"));
  TSubmitFeedbackWizardDlg wizard;
  // Has to come before the walk, since it sets the type and so decides which pages are passed.
  wizard.SetBugReport(S("Access violation at 0x0"));
  EXPECT_TRUE(wizard.BugType->isChecked());
  QStringList started;
  // Replaces the refusing hook from SetUp. Program and arguments go into one list, so the program
  // is its first entry and the last argument its last. Returning true reports a successful start.
  TSubmitFeedbackWizardDlg::StartMailProgram = [&started](const QString &program, const QStringList &arguments) {
    started << program << arguments;
    return true;
  };
  // No way of sending is chosen here, so the recorded call also shows that mail is the preset.
  const QList<P> pages = Walk(wizard, P::FinishPage);
  EXPECT_EQ(pages, (QList<P>{P::WelcomePage, P::ReplicationPage, P::OptionsPage, P::SendTypePage, P::FinishPage}));
  EXPECT_EQ(wizard.Recipient, S(TSubmitFeedbackWizardDlg::SupportAddress));
  EXPECT_TRUE(wizard.Subject.startsWith(S("Unexpected Exception for Tavimor Version : ")));
  EXPECT_TRUE(wizard.Body.startsWith(S("Support Type : Bug\r\n"))) << wizard.Body.toStdString();
  EXPECT_TRUE(wizard.Body.endsWith(S("Exception Log File\r\n------------------\r\nAccess violation at 0x0\r\n\r\n")))
      << wizard.Body.toStdString();
  const QString client = SupportFacts::GetAdoVersion();
  // PQlibVersion() holds the major version in the digits above the last four: 150004 / 10000 gives
  // 15, which must equal the part before the first dot.
  EXPECT_EQ(client.section(QLatin1Char('.'), 0, 0).toInt(), PQlibVersion() / 10000);
  // The information boxes are left as the wizard sets them, so each heading has to be present.
  // Values that depend on the machine are left out of the comparison.
  for (const QString &fact : {S("SQL Server Version\r\n------------------\r\nPostgreSQL "),
                              S("MDAC Version\r\n------------\r\n") + client + S("\r\n"), S("Operation System\r\n"),
                              S("CPU Information\r\n---------------\r\n# Processors: "), S("Keyboard\r\n--------\r\n"),
                              S("Locale Info\r\n-----------\r\n")})
    EXPECT_TRUE(wizard.Body.contains(fact)) << fact.toStdString();
  // No secret of the connection goes out.
  EXPECT_FALSE(wizard.Body.contains(S("Secret-1")));
  // The mail program gets the message and the report as an attachment.
  ASSERT_GE(started.size(), 2);
  EXPECT_EQ(started.first(), S("xdg-email"));
  EXPECT_EQ(started.last(), S(TSubmitFeedbackWizardDlg::SupportAddress));
  // The body is passed to the mail program as one argument, unchanged.
  EXPECT_TRUE(started.contains(wizard.Body));
  EXPECT_TRUE(started.contains(S("--attach")));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// What goes wrong keeps the wizard on the send page and says why.
struct SendFailureCase {
  const char *label;
  bool toFile;
  // The second text stops where the path follows, because the temporary folder has a new name in
  // each run.
  const char *said;
};

class FeedbackSendFailureTest : public FeedbackWizardTest, public ::testing::WithParamInterface<SendFailureCase> {};

TEST_P(FeedbackSendFailureTest, StaysOnTheSendPage) {
  const SendFailureCase &c = GetParam();
  TSubmitFeedbackWizardDlg wizard;
  ClearInformation(wizard);
  QTemporaryDir folder;
  const QString locked = folder.filePath(S("locked"));
  QDir().mkpath(locked);
  // The owner may list and enter the folder but not write to it, so creating the file fails.
  QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  TSubmitFeedbackWizardDlg::RunSaveDialog = [&locked](QFileDialog &dialog) {
    dialog.selectFile(locked + S("/SubmitFeedback.txt"));
    return int(QDialog::Accepted);
  };
  TSubmitFeedbackWizardDlg::StartMailProgram = [](const QString &, const QStringList &) { return false; };
  (c.toFile ? wizard.SendToFile : wizard.SendByMail)->setChecked(true);
  // Stops on the send page with nothing sent yet; the click further down is the one that tries.
  Walk(wizard, P::SendTypePage);
  // Root is not held back by the permission bits, so the failure could not be produced. The skip
  // comes before the expected message is announced.
  if (geteuid() == 0 && c.toFile)
    GTEST_SKIP() << "root writes into a read-only folder";
  messages.Expect(TMsgDlgType::mtError, S(c.said));
  // The message is announced first, because the failure is reported during this click.
  wizard.NextBtn->click();
  EXPECT_EQ(wizard.CurrentPage(), P::SendTypePage);
}

const SendFailureCase kSendFailures[] = {
    {"NoMailProgram", false, "No mail program could be started."},
    {"ReadOnlyFolder", true, "The message could not be saved to "},
};

INSTANTIATE_TEST_SUITE_P(Failures, FeedbackSendFailureTest, ::testing::ValuesIn(kSendFailures),
                         [](const auto &info) { return std::string(info.param.label); });

// The keyboard types by the system's value, capped at 7.
struct KeyboardCase {
  int type;
  const char *name;
  const char *keys;
};

class KeyboardTypeTest : public ::testing::TestWithParam<KeyboardCase> {};

TEST_P(KeyboardTypeTest, NamesTheTypeAndItsFunctionKeys) {
  EXPECT_EQ(SupportFacts::KeyboardTypeName(GetParam().type), S(GetParam().name));
  EXPECT_EQ(SupportFacts::FunctionKeysText(GetParam().type), S(GetParam().keys));
}

// Type 9 gives the same texts as type 7, which shows the cap. The keys are text and not a number,
// since "12 (18)" and "OEM" are among the answers.
INSTANTIATE_TEST_SUITE_P(Types, KeyboardTypeTest,
                         ::testing::Values(KeyboardCase{0, "Unknown", "Unknown"},
                                           KeyboardCase{2, "Olivetti \"ICO\" (102-key) keyboard", "12 (18)"},
                                           KeyboardCase{4, "IBM enhanced (101- or 102-key) keyboard", "12"},
                                           KeyboardCase{7, "Japanese keyboard", "OEM"},
                                           KeyboardCase{9, "Japanese keyboard", "OEM"}));

TEST(SupportFactsTest, TheProcessorBlockReadsTheFirstProcessor) {
  // Two processor entries give the count of 2, but the details come from the first one; the second
  // has no model or speed. 2500.123 is cut to two decimals, 2500.12.
  const QString cpuinfo = S("processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
                            "stepping\t: 7\ncpu MHz\t\t: 2500.123\n\nprocessor\t: 1\nvendor_id\t: GenuineIntel\n");
  const QString block = SupportFacts::ProcessorBlock(cpuinfo);
  EXPECT_TRUE(block.startsWith(S("# Processors: 2\r\nType: "))) << block.toStdString();
  // The check starts after the type's first word, which this test leaves open.
  EXPECT_TRUE(block.contains(S(" 6 model 85 Stepping 7\r\nSpeed: 2500.12 MHz\r\n"))) << block.toStdString();
  EXPECT_EQ(SupportFacts::ArchitectureName(3), S("PPC"));
  // A number without a name of its own yields a fixed word and not an empty text.
  EXPECT_EQ(SupportFacts::ArchitectureName(9), S("UNKNOWN"));
}

} // namespace feedback_wizard_test
