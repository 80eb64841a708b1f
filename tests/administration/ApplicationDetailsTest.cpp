// The application settings dialog on a real server: one transaction on its
// own connection from the first change to OK or Cancel, the program-wide
// settings written in it, the flag sets packed by the server, the scanner's
// end character, the password rule, the server's job-status job and the
// secret SMTP password; and who may open it at all.

#include "../core/ModalDriver.h"
#include "RecordFormFixture.h"
#include "ScriptedMessages.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DlgApplicationDetails.h"
#include "DlgFinancialYear.h"
#include "FrmMain.h"
#include "LookupComboBox.h"
#include "ProcCall.h"
#include "TestDatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Checks the settings dialog from both sides: tests work its controls as a user does, then read
// the database to see what was stored. The starting rows go in before the dialog is built, and
// stored values are read through the fixture's own connection, so a change the dialog has not yet
// committed stays invisible there. Where a round trip matters, the first dialog is destroyed at
// the end of its block and a second one is built to show the stored values. Other tests skip the
// dialog and call the server's functions directly, comparing SQLSTATE codes for callers with and
// without rights.
QString S(const char *text) { return QString::fromLatin1(text); }

// Logs in at level 1 before each test, so dialogs built in a test run with an administrator's
// rights. Option, Setting and JobStatusJob read what is stored; Edit, Type, Tick and Ticks work on
// a dialog's controls and touch no database themselves.
class ApplicationDetailsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    LogIn(S("settings_admin"), S("Secret-1"), 1);
  }
  // What others see, on a connection of their own.
  QString Option(const char *column) const {
    // The column name is put into the text because SQL cannot bind an identifier as a parameter. A
    // null comes back as '<null>', which keeps it apart from an empty string.
    return Scalar(S("SELECT coalesce(\"%1\"::text, '<null>') FROM \"Plendrik\"").arg(S(column)));
  }
  QString Setting(const char *section, const char *name) const {
    return Scalar(S("SELECT coalesce((SELECT \"SettingValue\" FROM \"sa_ProgramSetting\" WHERE \"SectionName\" = $1 "
                    "AND \"SettingName\" = $2 AND \"UserID\" = 1), '<none>')"),
                  {Text(S(section)), Text(S(name))});
  }
  QString JobStatusJob() const {
    return Scalar(S("SELECT coalesce((SELECT concat(\"JobName\", '|', \"IntervalMinutes\", '|', \"Enabled\"::text) "
                    "FROM \"ServerJob\" WHERE \"Kind\" = 'JobStatus'), '<none>')"));
  }
  static QLineEdit *Edit(TApplicationDetailsDlg &dialog, const char *name) {
    // The result is null if the dialog has no QLineEdit of that object name, and callers use it
    // unchecked, so the name must match exactly.
    return dialog.findChild<QLineEdit *>(S(name));
  }
  // Typed over what the edit shows, as the user types.
  static void Type(QLineEdit *edit, const QString &text) {
    // With everything selected, the first key replaces the old text; without this "250" would be
    // added to the "1000" already there. Key events also pass through the edit's validator and
    // raise textEdited, which setText does not. An empty text would send no key and leave the old
    // value standing.
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  static void Tick(QListWidget *list, const std::vector<bool> &states) {
    // The list decides how many states are read, and the index is not checked, so states must hold
    // at least one entry per row.
    for (int row = 0; row < list->count(); ++row)
      list->item(row)->setCheckState(states[size_t(row)] ? Qt::Checked : Qt::Unchecked);
  }
  // Reads back what Tick sets, one entry per row. Comparing the result with the vector given to
  // Tick therefore also checks the number of rows. A partly checked row counts as not ticked.
  static std::vector<bool> Ticks(const QListWidget *list) {
    std::vector<bool> states;
    for (int row = 0; row < list->count(); ++row)
      states.push_back(list->item(row)->checkState() == Qt::Checked);
    return states;
  }
};

// The tree lists the pages in their order and each node shows its page.
TEST_F(ApplicationDetailsTest, TheTreeChoosesThePages) {
  TApplicationDetailsDlg dialog;
  QStringList nodes;
  for (int i = 0; i < dialog.SectionTree->topLevelItemCount(); ++i)
    nodes << dialog.SectionTree->topLevelItem(i)->text(0);
  // The whole list is compared, so a page added, removed, renamed or moved in the tree fails here
  // until this list is changed too.
  EXPECT_EQ(nodes, (QStringList{S("Company Details"), S("Application Details"), S("Accounting Package"),
                                S("Invoice"), S("Web Interface"), S("QR Code"), S("Timesheet"), S("Map"), S("Purchase Orders"), S("Lease"),
                                S("Jobs & Alerts"), S("Project"), S("Insurance"), S("Booking"), S("Single Sign-On (SSO)"),
                                S("Email (SMTP)"), S("Financial Year Setup"), S("Scanner"), S("Create Job Form"),
                                S("Label & Caption"), S("Document"), S("Tablet"), S("Security"), S("Survey"), S("Report"),
                                S("Schedule"), S("Public Holiday")}));
  // The loop above added one caption per top-level item, so a caption's position in nodes is also
  // its item's index in the tree.
  dialog.SectionTree->setCurrentItem(dialog.SectionTree->topLevelItem(nodes.indexOf(S("Create Job Form"))));
  // The page is recognised by a control it contains, not by its number, so the check holds even if
  // the pages of PageControl stand in another order than the tree.
  EXPECT_TRUE(dialog.PageControl->currentWidget()->isAncestorOf(dialog.JobVisibleFieldList));
  // The tablet page shows the web interface's address as typed.
  Type(Edit(dialog, "WebBaseURL"), S("https://portal.example.test"));
  dialog.SectionTree->setCurrentItem(dialog.SectionTree->topLevelItem(nodes.indexOf(S("Tablet"))));
  // OK has not been clicked, so the label must follow the edit itself and not the stored option.
  EXPECT_EQ(dialog.TabletWebBaseURLLbl->text(), S("https://portal.example.test"));
  EXPECT_EQ(dialog.windowTitle(), S("Application Details"));
}

// The Survey page's default job type, chosen by typing in its box, is
// stored by OK and shown again.
TEST_F(ApplicationDetailsTest, TheSurveysDefaultJobTypeIsStored) {
  // The job type has to exist for the typed text to match an entry; its ID 61, not its
  // description, is what the options row must hold at the end.
  Sql(S("INSERT INTO \"LU_JobType\" (\"JobTypeID\", \"JobTypeDesc\") VALUES (61, 'Survey visit')"));
  {
    TApplicationDetailsDlg dialog;
    QTreeWidget &tree = *dialog.SectionTree;
    QTreeWidgetItem *node = nullptr;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
      if (tree.topLevelItem(i)->text(0) == S("Survey"))
        node = tree.topLevelItem(i);
    ASSERT_NE(node, nullptr);
    tree.setCurrentItem(node);
    auto *type = dialog.findChild<TLookupComboBox *>(S("SurveyJobTypeID"));
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(dialog.PageControl->currentWidget()->isAncestorOf(type));
    type->setFocus();
    QTest::keyClicks(type, S("Survey visit"));
    // Checked before OK, so that a failure of the box to take the typed text is told apart from a
    // failure to store the choice.
    EXPECT_EQ(type->currentText(), S("Survey visit"));
    dialog.TemplateOkBtn->click();
  }
  EXPECT_EQ(Option("SurveyJobTypeID"), S("61"));
  TApplicationDetailsDlg reopened;
  EXPECT_EQ(reopened.findChild<TLookupComboBox *>(S("SurveyJobTypeID"))->currentText(), S("Survey visit"));
}

// Cancel takes back the options row and the program-wide settings together;
// OK stores both. Nothing is seen by others before OK.
struct CloseCase {
  const char *label;
  bool ok;
  const char *maxResults;
  const char *alertExpiry;
};

class ApplicationDetailsCloseTest : public ApplicationDetailsTest,
                                    public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ApplicationDetailsCloseTest, OptionsAndSettingsGoTogether) {
  const CloseCase &c = GetParam();
  // A known starting value gives Cancel something to return to: the row must still hold 1000 after
  // 250 was typed.
  SetOption(S("MaxSearchResults"), S("1000"));
  {
    TApplicationDetailsDlg dialog;
    Type(Edit(dialog, "MaxSearchResults"), S("250"));
    dialog.findChild<QSpinBox *>(S("AlertExpiry"))->setValue(90);
    // This read goes over another connection while the dialog is still open. It would give 250 if
    // the dialog wrote the option outside its transaction or committed too early.
    EXPECT_EQ(Option("MaxSearchResults"), S("1000"));
    (c.ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
    EXPECT_EQ(dialog.result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
  }
  EXPECT_EQ(Option("MaxSearchResults"), S(c.maxResults));
  EXPECT_EQ(Setting("Application", "AlertExpiry"), S(c.alertExpiry));
}

INSTANTIATE_TEST_SUITE_P(Rows, ApplicationDetailsCloseTest,
                         ::testing::Values(CloseCase{"Ok", true, "250", "90"},
                                           CloseCase{"Cancel", false, "1000", "<none>"}),
                         [](const auto &info) { return std::string(info.param.label); });

// The password rule is the sum of the ticked rules' bits.
struct RuleCase {
  const char *label;
  bool length, cases, numbers;
  const char *stored;
};

class ApplicationDetailsRuleTest : public ApplicationDetailsTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ApplicationDetailsRuleTest, TheTickedRulesAreStored) {
  const RuleCase &c = GetParam();
  // 7 is 1 + 2 + 4, so all three boxes must open ticked. Each case then sets the boxes from that
  // state, which makes "None" a real change down to 0, while "All" changes nothing and must keep
  // 7.
  SetOption(S("PasswordRule"), S("7"));
  TApplicationDetailsDlg dialog;
  EXPECT_TRUE(dialog.PasswordLengthCB->isChecked() && dialog.PasswordCaseCB->isChecked() &&
              dialog.PasswordNumberCB->isChecked());
  dialog.PasswordLengthCB->setChecked(c.length);
  dialog.PasswordCaseCB->setChecked(c.cases);
  dialog.PasswordNumberCB->setChecked(c.numbers);
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(Option("PasswordRule"), S(c.stored));
}

// Each rule is tried alone so that the stored number names its bit: length 1, case 2, numbers 4.
// Testing only "All" would not notice two bits swapped, as the sum would still be 7.
INSTANTIATE_TEST_SUITE_P(Rows, ApplicationDetailsRuleTest,
                         ::testing::Values(RuleCase{"None", false, false, false, "0"},
                                           RuleCase{"LengthOnly", true, false, false, "1"},
                                           RuleCase{"CaseOnly", false, true, false, "2"},
                                           RuleCase{"NumbersOnly", false, false, true, "4"},
                                           RuleCase{"All", true, true, true, "7"}),
                         [](const auto &info) { return std::string(info.param.label); });

// A rule outside the three bits is refused by the server, whoever writes it.
TEST_F(ApplicationDetailsTest, ARuleOutsideTheBitsIsRefused) {
  const auto owner = Connect();
  // 8 is the first value above 1 + 2 + 4, and -1 the first below 0. 23514 is PostgreSQL's code for
  // a violated check constraint, so the refusal comes from the table and not from the dialog.
  EXPECT_EQ(FailureState(*owner, S("UPDATE \"Plendrik\" SET \"PasswordRule\" = 8")), S("23514"));
  EXPECT_EQ(FailureState(*owner, S("UPDATE \"Plendrik\" SET \"PasswordRule\" = -1")), S("23514"));
}

// The three flag sets come back as they were ticked, through the server's
// packing, the options row and a new dialog.
struct FlagCase {
  const char *label;
  // Tells for a row number whether that row is ticked. A rule rather than a fixed vector lets one
  // case fill both the lists of 16 job fields and the list of 10 alert states.
  std::function<bool(int)> ticked;
};

class ApplicationDetailsFlagTest : public ApplicationDetailsTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(ApplicationDetailsFlagTest, EveryFlagSetRoundTrips) {
  const FlagCase &c = GetParam();
  std::vector<bool> fields, alerts;
  for (int i = 0; i < 16; ++i)
    fields.push_back(c.ticked(i));
  for (int i = 0; i < 10; ++i)
    alerts.push_back(c.ticked(i));
  // The mandatory list gets the visible list's ticks in reverse order, so mixing up the two shows.
  // In the "Even" case fields ticks rows 0, 2 to 14, while mandatory[0] is fields[15], not ticked,
  // and its ticks fall on the odd rows. For "None" and "All" both lists are the same.
  std::vector<bool> mandatory(fields.rbegin(), fields.rend());
  {
    TApplicationDetailsDlg dialog;
    Tick(dialog.JobVisibleFieldList, fields);
    Tick(dialog.JobMandatoryFieldList, mandatory);
    Tick(dialog.AlertStateList, alerts);
    dialog.TemplateOkBtn->click();
    // Fatal on purpose: after a refused save, the reopened dialog would only show the old flags
    // and the comparisons below would mislead.
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
  }
  TApplicationDetailsDlg reopened;
  EXPECT_EQ(Ticks(reopened.JobVisibleFieldList), fields);
  EXPECT_EQ(Ticks(reopened.JobMandatoryFieldList), mandatory);
  EXPECT_EQ(Ticks(reopened.AlertStateList), alerts);
}

INSTANTIATE_TEST_SUITE_P(Rows, ApplicationDetailsFlagTest,
                         ::testing::Values(FlagCase{"None", [](int) { return false; }},
                                           FlagCase{"All", [](int) { return true; }},
                                           FlagCase{"Even", [](int i) { return i % 2 == 0; }},
                                           FlagCase{"Odd", [](int i) { return i % 2 == 1; }}),
                         [](const auto &info) { return std::string(info.param.label); });

// Each field alone packs to its own bit and unpacks to itself alone.
TEST_F(ApplicationDetailsTest, EachJobFieldPacksToItsOwnBit) {
  // The order is part of the test: a name's position is its bit number. "JobType" at 0 must pack
  // to 1, "Site" at 1 to 2 and "CompletedDate" at 15 to 32768. Moving a name here changes what is
  // expected of the server.
  const char *fields[] = {"JobType",    "Site",         "Building",   "JobPriority", "Client",      "Account",
                          "ServiceType", "Department",  "Contract",   "ControlledBy", "CallerName", "Cost",
                          "TaxCode",    "Description", "ReceivedDate", "CompletedDate"};
  TADOConnection &c = *dm->ADOConnection;
  for (int bit = 0; bit < 16; ++bit) {
    SCOPED_TRACE(fields[bit]);
    // Only one flag is passed. The result can equal a single bit only if the server counts the
    // fields left out as not mandatory.
    const int mandatory =
        Call(c, S("sa_AppSetting_CalJobMandatoryField"), {{S(fields[bit]), true}}).Value(S("JobMandatoryField")).toInt();
    EXPECT_EQ(mandatory, 1 << bit);
    // The visible set is stored the other way round: a bit marks a hidden field, so false is
    // passed to set it, and 0 means that all fields are shown. Fields left out must count as shown
    // for the result to be a single bit.
    const int hidden =
        Call(c, S("sa_AppSetting_CalJobVisibleField"), {{S(fields[bit]), false}}).Value(S("JobVisibleField")).toInt();
    EXPECT_EQ(hidden, 1 << bit);
    const TProcCall required = Call(c, S("sa_AppSetting_GetJobMandatoryField"), {{S("JobMandatoryField"), mandatory}});
    const TProcCall shown = Call(c, S("sa_AppSetting_GetJobVisibleField"), {{S("JobVisibleField"), hidden}});
    // Unpacking is checked against all 16 fields, not just the one packed. For bit 3 both masks
    // are 8: "JobPriority" must then be the only mandatory field and the only one not shown.
    for (int other = 0; other < 16; ++other) {
      EXPECT_EQ(required.Value(S(fields[other])).toBool(), other == bit) << fields[other];
      EXPECT_EQ(shown.Value(S(fields[other])).toBool(), other != bit) << fields[other];
    }
  }
}

// The scanner memo's last character, whatever it is; an empty memo keeps
// the stored one.
struct ScanCase {
  const char *label;
  const char *memo;
  const char *stored;
};

class ApplicationDetailsScanTest : public ApplicationDetailsTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ApplicationDetailsScanTest, TheLastScannedCharacterIsKept) {
  const ScanCase &c = GetParam();
  // The stored character differs from those in the memos, so the "Empty" case can show that '#'
  // was kept and not cleared or replaced.
  SetOption(S("ScanEndChar"), S("#"));
  TApplicationDetailsDlg dialog;
  dialog.BarcodeCaptureEdit->setPlainText(S(c.memo));
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(Option("ScanEndChar"), S(c.stored));
}

// "A1\t" must store the tab itself, so the memo's text may not be trimmed before its last
// character is taken. "A12X" gives "X".
INSTANTIATE_TEST_SUITE_P(Rows, ApplicationDetailsScanTest,
                         ::testing::Values(ScanCase{"Tab", "A1\t", "\t"}, ScanCase{"Letter", "A12X", "X"},
                                           ScanCase{"Empty", "", "#"}),
                         [](const auto &info) { return std::string(info.param.label); });

// The job-status job is made in the dialog's transaction: OK keeps it,
// Cancel leaves none; a new dialog shows its interval.
struct JobCase {
  const char *label;
  bool ok;
  bool kept;
};

class ApplicationDetailsJobTest : public ApplicationDetailsTest, public ::testing::WithParamInterface<JobCase> {};

TEST_P(ApplicationDetailsJobTest, TheJobStatusJobFollowsTheDialog) {
  const JobCase &c = GetParam();
  // Without this a job already on the server would supply its own interval, and the first dialog
  // would not open on 15.
  Sql(S("DELETE FROM \"ServerJob\" WHERE \"Kind\" = 'JobStatus'"));
  {
    // With no job the dialog opens on the design value.
    TApplicationDetailsDlg dialog;
    EXPECT_EQ(dialog.JobStatusIntervalEdit->value(), 15);
    dialog.JobStatusIntervalEdit->setValue(25);
    ScriptedMessages messages;
    // The message comes up during the click on CreateJobBtn, so it has to be expected beforehand.
    messages.Expect(TMsgDlgType::mtInformation, S("Job schedule updated successfully."));
    dialog.CreateJobBtn->click();
    // The dialog has just reported success, yet others must still see no job, because it was made
    // in a transaction that only OK commits.
    EXPECT_EQ(JobStatusJob(), S("<none>"));
    (c.ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
  }
  const QString database = Scalar(S("SELECT current_database()"));
  // The job's name ends in the name of the database it serves, which is why that name is asked
  // from the server and not written here. After OK the text ends in "|25|true".
  EXPECT_EQ(JobStatusJob(), c.kept ? S("Tavimor Update Job Status ") + database + S("|25|true") : S("<none>"));
  TApplicationDetailsDlg reopened;
  EXPECT_EQ(reopened.JobStatusIntervalEdit->value(), c.kept ? 25 : 15);
}

INSTANTIATE_TEST_SUITE_P(Rows, ApplicationDetailsJobTest,
                         ::testing::Values(JobCase{"Ok", true, true}, JobCase{"Cancel", false, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// The server takes an interval of 1 to 1000 minutes only.
TEST_F(ApplicationDetailsTest, AnIntervalOutsideItsRangeIsRefused) {
  // 0 and 1001 lie just outside the range, and the call below tries its upper end, 1000, which
  // must succeed with an empty state. 22023 is PostgreSQL's code for an invalid parameter value.
  for (const char *interval : {"0", "1001"})
    EXPECT_EQ(FailureState(*dm->ADOConnection, S("SELECT \"sa_UpdateJobStatus_CreateJob\"($1::integer)"),
                           {Text(S(interval))}),
              S("22023"))
        << interval;
  EXPECT_EQ(FailureState(*dm->ADOConnection, S("SELECT \"sa_UpdateJobStatus_CreateJob\"(1000)")), QString());
}

// The SMTP password is typed, never shown: an empty edit keeps the stored
// one, a typed one replaces it, and the edit masks it.
TEST_F(ApplicationDetailsTest, TheSmtpPasswordIsWriteOnly) {
  {
    TApplicationDetailsDlg dialog;
    EXPECT_EQ(dialog.SMTPPasswordEdit->echoMode(), QLineEdit::Password);
    // The placeholder is the only hint the dialog gives about the password: empty while none is
    // stored, "(unchanged)" once there is one. The text itself stays empty either way.
    EXPECT_TRUE(dialog.SMTPPasswordEdit->placeholderText().isEmpty());
    dialog.SMTPPasswordEdit->setText(S("mail-Secret"));
    Type(Edit(dialog, "SMTPServer"), S("smtp.example.test"));
    dialog.TemplateOkBtn->click();
  }
  EXPECT_EQ(Setting("Email", "SMTPPassword"), S("mail-Secret"));
  EXPECT_EQ(Option("SMTPServer"), S("smtp.example.test"));
  TApplicationDetailsDlg reopened;
  EXPECT_TRUE(reopened.SMTPPasswordEdit->text().isEmpty());
  EXPECT_EQ(reopened.SMTPPasswordEdit->placeholderText(), S("(unchanged)"));
  // OK is clicked with the password edit left empty. If the dialog stored the edit's text as it
  // stands, the password would be wiped here.
  reopened.TemplateOkBtn->click();
  EXPECT_EQ(Setting("Email", "SMTPPassword"), S("mail-Secret"));
}

// No client but an administrator learns a secret or whether one is set,
// and nobody before a login.
TEST_F(ApplicationDetailsTest, ClientsReadNoSecret) {
  // The secrets must really be stored, or the nulls expected below would prove nothing. Each value
  // contains "Secret", so one search can find any of them in a longer text.
  Sql(S("INSERT INTO \"sa_ProgramSetting\" VALUES ('Email', 'SMTPPassword', 1, 'mail-Secret'), "
        "('Application', 'MapKey', 1, 'map-Secret'), ('Application', 'ADPassword', 1, 'ad-Secret'), "
        "('Application', 'WebServicePassword', 1, 'ws-Secret')"));
  auto clerk = OrdinaryClient(S("settings_clerk"), S("Clerk#2026"));
  for (const char *name : {"SMTPPassword", "MapKey", "ADPassword", "WebServicePassword"}) {
    // The section has to fit the name. With the wrong one no setting would match, and a null would
    // no longer show that a stored value is being withheld.
    const char *section = QByteArray(name) == "SMTPPassword" ? "Email" : "Application";
    EXPECT_EQ(Row(*clerk, S("SELECT coalesce(\"SettingValue\", '<null>') AS v FROM \"sa_ProgramSettings\"($1, $2)"),
                  {Text(S(section)), Text(S(name))})
                  .value(S("v")),
              S("<null>"))
        << name;
    // Reading gives the clerk a null without an error, but asking whether a secret is set is
    // refused outright with 42501, insufficient privilege. An answer of yes or no would already
    // tell something the null hides.
    EXPECT_EQ(FailureState(*clerk, S("SELECT \"sa_AppSetting_SecretIsSet\"($1, $2)"), {Text(S(section)), Text(S(name))}),
              S("42501"));
  }
  // The row is turned into one JSON text so that every column the function returns is searched,
  // including columns added later.
  const QString plendrik = Row(*clerk, S("SELECT row_to_json(p)::text AS r FROM \"Plendrik_Details\"() p")).value(S("r"));
  EXPECT_FALSE(plendrik.contains(S("Secret")));
  auto stranger = ClientNotLoggedIn();
  EXPECT_EQ(FailureState(*stranger, S("SELECT \"sa_AppSetting_SecretIsSet\"('Email', 'SMTPPassword')")), S("42501"));
  // Nor may an ordinary user change the options or the server's jobs.
  EXPECT_EQ(FailureState(*clerk, S("SELECT \"sa_UpdateJobStatus_CreateJob\"(15)")), S("42501"));
  // This call passes a value as well, unlike the two-argument call above that the clerk may make.
  EXPECT_EQ(FailureState(*clerk, S("SELECT \"sa_ProgramSettings\"('Email', 'SMTPPassword', 'x', 1, false)")),
            S("42501"));
}

// Great Plains keeps the name of a database on this server; one that is no
// longer there is cleared when the package is chosen.
struct PackageCase {
  const char *label;
  bool exists;
};

class ApplicationDetailsPackageTest : public ApplicationDetailsTest,
                                      public ::testing::WithParamInterface<PackageCase> {};

TEST_P(ApplicationDetailsPackageTest, AMissingDatabaseIsCleared) {
  const PackageCase &c = GetParam();
  const QString database = Scalar(S("SELECT current_database()"));
  // The connected database is the one name certain to exist on the server, so it serves for the
  // case in which the location must be kept.
  SetOption(S("Location"), c.exists ? database : S("no_such_database"));
  // The dialog opens on package 2, so choosing 1 below is a real change of package and page.
  SetOption(S("AccountingPackage"), S("2"));
  TApplicationDetailsDlg dialog;
  EXPECT_EQ(dialog.AccountingPackagePageCtrl->currentWidget()->objectName(), S("AccpacTS"));
  dialog.AccountingPackageCmb->SetKeyValue(1);
  // The signal is emitted by hand with the same key, as a user's choice would raise it, so that
  // the dialog's reaction to a choice runs.
  Q_EMIT dialog.AccountingPackageCmb->keyValueChosen(1);
  EXPECT_EQ(dialog.AccountingPackagePageCtrl->currentWidget()->objectName(), S("GreatPlainsTS"));
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(Option("AccountingPackage"), S("1"));
  EXPECT_EQ(Option("Location"), c.exists ? database : S("<null>"));
}

INSTANTIATE_TEST_SUITE_P(Rows, ApplicationDetailsPackageTest,
                         ::testing::Values(PackageCase{"Missing", false}, PackageCase{"Existing", true}),
                         [](const auto &info) { return std::string(info.param.label); });

// The e-mail setting row takes the options' SMTP values on OK, nulls too.
struct EmailCase {
  const char *label;
  // A null pointer stands for an SQL null in the options row, not for an empty string.
  const char *server, *user, *domain, *port, *address;
  bool ssl;
  const char *stored;
};

class ApplicationDetailsEmailTest : public ApplicationDetailsTest,
                                    public ::testing::WithParamInterface<EmailCase> {};

TEST_P(ApplicationDetailsEmailTest, TheEmailSettingFollowsTheOptions) {
  const EmailCase &c = GetParam();
  // The old values differ from the "Values" case in every column, SSL included, so a column that
  // OK fails to copy keeps its old value and shows up in the result.
  Sql(S("INSERT INTO \"sa_EmailSetting\" (\"SMTPServer\", \"Username\", \"Domain\", \"Port\", \"From\", \"SSL\") "
        "VALUES ('old.example.test', 'old', 'old', 25, 'old@example.test', true)"));
  Sql(S("UPDATE \"Plendrik\" SET \"SMTPServer\" = $1, \"SMTPUsername\" = $2, \"SMTPDomain\" = $3, "
        "\"SMTPPort\" = $4::integer, \"SMTPEmailAddress\" = $5, \"SMTPSSL\" = $6::boolean"),
      {c.server ? Text(S(c.server)) : SqlParam::Null(), c.user ? Text(S(c.user)) : SqlParam::Null(),
       c.domain ? Text(S(c.domain)) : SqlParam::Null(), c.port ? Text(S(c.port)) : SqlParam::Null(),
       c.address ? Text(S(c.address)) : SqlParam::Null(), Text(c.ssl ? S("true") : S("false"))});
  TApplicationDetailsDlg dialog;
  // Nothing is edited in the dialog first: OK alone must bring the e-mail setting into line with
  // the options.
  dialog.TemplateOkBtn->click();
  // concat_ws leaves nulls out, so each value that may be null is first made '-'. Otherwise the
  // "Nulls" case would give just "true" and not show which columns are null.
  EXPECT_EQ(Scalar(S("SELECT concat_ws('|', coalesce(\"SMTPServer\", '-'), coalesce(\"Username\", '-'), "
                     "coalesce(\"Domain\", '-'), coalesce(\"Port\"::text, '-'), coalesce(\"From\", '-'), \"SSL\"::text) "
                     "FROM \"sa_EmailSetting\"")),
            S(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ApplicationDetailsEmailTest,
    ::testing::Values(EmailCase{"Values", "smtp.example.test", "mailer", "example", "587", "jobs@example.test", false,
                                "smtp.example.test|mailer|example|587|jobs@example.test|false"},
                      EmailCase{"Nulls", nullptr, nullptr, nullptr, nullptr, nullptr, true, "-|-|-|-|-|true"}),
    [](const auto &info) { return std::string(info.param.label); });

// Closing a financial year: refused while it has not ended or once closed,
// asked otherwise, and kept only by OK.
struct CloseYearCase {
  const char *label;
  // Days from today to the year's last day, negative once it has passed. Dates relative to today
  // keep the cases valid whenever the tests run.
  int endsInDays;
  bool closed;
  const char *message;
  bool ok;
  const char *stored;
};

class ApplicationDetailsYearTest : public ApplicationDetailsTest,
                                   public ::testing::WithParamInterface<CloseYearCase> {};

TEST_P(ApplicationDetailsYearTest, AYearClosesOnceItHasEnded) {
  const CloseYearCase &c = GetParam();
  // The start lies 364 days before the end, which makes a year of 365 days with both ends counted.
  // With 0 the year ends today and is still running, so it may not be closed; with -1 it ended
  // yesterday and may.
  Sql(S("INSERT INTO \"LU_FinancialYear\" (\"FinancialYearID\", \"Caption\", \"StartDate\", \"EndDate\", \"Closed\") "
        "VALUES (71, 'Year', current_date + $1::integer - 364, current_date + $1::integer, $2::boolean)"),
      {Int(c.endsInDays), Text(c.closed ? S("true") : S("false"))});
  {
    TApplicationDetailsDlg dialog;
    // Year 71 is made the current row before the button is clicked, so that the click concerns
    // this year and not another one in the list.
    ASSERT_TRUE(dialog.ListFinancialYearSP->Locate(S("FinancialYearID"), 71));
    ScriptedMessages messages;
    messages.Expect(S(c.message), mrYes);
    dialog.CloseFinancialYearBtn->click();
    (c.ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
  }
  // In the "EndedCancel" case the question was answered with yes, and still the year must be open:
  // the closing belongs to the dialog's transaction and goes with it.
  EXPECT_EQ(Scalar(S("SELECT \"Closed\"::text FROM \"LU_FinancialYear\" WHERE \"FinancialYearID\" = 71")),
            S(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ApplicationDetailsYearTest,
    ::testing::Values(
        CloseYearCase{"EndsToday", 0, false, "You cant close a Financial Year that has not ended yet", true, "false"},
        CloseYearCase{"AlreadyClosed", -10, true, "This Financial Year is already closed", true, "true"},
        CloseYearCase{"EndedOk", -1, false, "Are you sure you wish to close this Financial Year?", true, "true"},
        CloseYearCase{"EndedCancel", -1, false, "Are you sure you wish to close this Financial Year?", false,
                      "false"}),
    [](const auto &info) { return std::string(info.param.label); });

// Generated years continue the pattern of those there: with years, the
// generator's month is fixed to the current year's.
struct PopulateCase {
  const char *label;
  bool years;
};

class ApplicationDetailsPopulateTest : public ApplicationDetailsTest,
                                       public ::testing::WithParamInterface<PopulateCase> {};

TEST_P(ApplicationDetailsPopulateTest, NewYearsFollowTheExistingOnes) {
  const PopulateCase &c = GetParam();
  Sql(S("DELETE FROM \"LU_FinancialYear\""));
  // The one existing year starts on 1 April three years ago; run in 2026, it would last from
  // 2023-04-01 to 2024-03-31. Its month differs from the 7 expected without years, so the two
  // cases cannot be confused.
  if (c.years)
    Sql(S("INSERT INTO \"LU_FinancialYear\" (\"FinancialYearID\", \"Caption\", \"StartDate\", \"EndDate\") "
          "VALUES (73, 'Old', make_date(extract(year FROM current_date)::integer - 3, 4, 1), "
          "make_date(extract(year FROM current_date)::integer - 2, 3, 31))"));
  {
    TApplicationDetailsDlg dialog;
    bool monthFree = false;
    int month = 0;
    // The driver must be in place before the button is clicked, since the click returns only after
    // the modal generator has closed. The month and its enabled state are copied out because the
    // generator is not at hand afterwards.
    const auto driver = OnNextModal<TFinancialYearDlg>([&](TFinancialYearDlg &generator) {
      monthFree = generator.MonthCmb->isEnabled();
      month = generator.GetStartMonth();
      generator.YearsBackSpin->setValue(0);
      generator.YearsForwardSpin->setValue(1);
      generator.accept();
    });
    dialog.PopulateFinancialYearBtn->click();
    EXPECT_EQ(monthFree, !c.years);
    EXPECT_EQ(month, c.years ? 4 : 7);
    // Zero years back and one forward add two years. With the existing year that makes 3, so the
    // gap between the old year and the new ones is not filled.
    EXPECT_EQ(dialog.ListFinancialYearSP->RecordCount(), c.years ? 3 : 2);
    dialog.TemplateOkBtn->click();
  }
  // DISTINCT leaves one entry per starting month, so a single "4" shows that the new years start
  // in April like the old one. A mixture would give a list such as "4,7".
  EXPECT_EQ(Scalar(S("SELECT string_agg(DISTINCT extract(month FROM \"StartDate\")::text, ',') FROM \"LU_FinancialYear\"")),
            c.years ? S("4") : S("7"));
}

INSTANTIATE_TEST_SUITE_P(Rows, ApplicationDetailsPopulateTest,
                         ::testing::Values(PopulateCase{"Empty", false}, PopulateCase{"WithYears", true}),
                         [](const auto &info) { return std::string(info.param.label); });

// The server refuses the same, whoever asks.
TEST_F(ApplicationDetailsTest, TheServerClosesOnlyEndedYears) {
  // The year ends 64 days from now, so the administrator's call below fails on the date alone.
  Sql(S("INSERT INTO \"LU_FinancialYear\" (\"FinancialYearID\", \"Caption\", \"StartDate\", \"EndDate\") "
        "VALUES (72, 'Now', current_date - 300, current_date + 64)"));
  EXPECT_EQ(FailureState(*dm->ADOConnection, S("SELECT \"FinancialYear_Close_ByFinancialYearID\"(72)")), S("22023"));
  auto clerk = OrdinaryClient(S("year_clerk"), S("Clerk#2026"));
  // The same unfinished year gives the clerk 42501 and not 22023, so the missing right is reported
  // ahead of the date.
  EXPECT_EQ(FailureState(*clerk, S("SELECT \"FinancialYear_Close_ByFinancialYearID\"(72)")), S("42501"));
}

// A holiday's day must be one its month has; a refused one saves nothing
// of the dialog's other changes.
struct HolidayCase {
  const char *label;
  int day, month;
  bool saved;
};

class ApplicationDetailsHolidayTest : public ApplicationDetailsTest,
                                      public ::testing::WithParamInterface<HolidayCase> {};

TEST_P(ApplicationDetailsHolidayTest, AHolidayIsADayOfItsMonth) {
  const HolidayCase &c = GetParam();
  Sql(S("DELETE FROM \"PublicHoliday\""));
  SetOption(S("MaxSearchResults"), S("1000"));
  TApplicationDetailsDlg dialog;
  // This unrelated change goes along to show that OK is all or nothing: with a refused holiday the
  // option must stay at 1000.
  Type(Edit(dialog, "MaxSearchResults"), S("300"));
  dialog.AddPublicHolidayBtn->click();
  // The fields are written straight into the record that the Add button started, so the test does
  // not depend on the grid's editors.
  TDataSet &row = *dialog.PublicHolidaySP;
  row.FieldByName(u"PublicHolidayDesc").SetAsString(S("Holiday"));
  row.FieldByName(u"Day").SetAsInteger(c.day);
  row.FieldByName(u"Month").SetAsInteger(c.month);
  {
    ScriptedMessages messages;
    if (!c.saved)
      messages.Expect(TMsgDlgType::mtError);
    dialog.TemplateOkBtn->click();
  }
  // Rejected is also the result a QDialog has before it is closed, so for a refused holiday this
  // shows that OK did not accept the dialog, not that it closed.
  EXPECT_EQ(dialog.result(), c.saved ? QDialog::Accepted : QDialog::Rejected);
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"PublicHoliday\"")), c.saved ? S("1") : S("0"));
  EXPECT_EQ(Option("MaxSearchResults"), c.saved ? S("300") : S("1000"));
}

// 29 February is accepted because a holiday has a day and a month but no year, so February counts
// with its longest length. The 31st is refused for both February and April.
INSTANTIATE_TEST_SUITE_P(Rows, ApplicationDetailsHolidayTest,
                         ::testing::Values(HolidayCase{"ChristmasDay", 25, 12, true},
                                           HolidayCase{"LeapDay", 29, 2, true},
                                           HolidayCase{"ThirtyFirstFebruary", 31, 2, false},
                                           HolidayCase{"ThirtyFirstApril", 31, 4, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// File > System > Application Details: the administrators' command.
struct OpenCase {
  const char *label;
  int level;
  int allow; // 0: no row
  bool enabled;
};

// Built on RecordFormTest directly, because ApplicationDetailsTest would already log in at level
// 1, while here the level is what varies.
class ApplicationDetailsOpenTest : public RecordFormTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ApplicationDetailsOpenTest, TheMainWindowOffersItToAdministrators) {
  const OpenCase &c = GetParam();
  Sql(S("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
        "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
  // A row is written only for a non-zero value; 2 stands for a denial here. If the level already
  // has a row for this action, its value is replaced, so the case does not depend on what was
  // there before.
  if (c.allow)
    Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
          "SELECT $1::integer, \"ActionID\", $2::smallint FROM \"sa_SecurityAction\" "
          "WHERE \"FormName\" = 'TMainFrm' AND \"ActionName\" = 'OpenApplicationDetailsAction' "
          "ON CONFLICT (\"SecurityLevel\", \"ActionID\") DO UPDATE SET \"Allow\" = excluded.\"Allow\""),
        {Int(c.level), Int(c.allow)});
  Sql(S("UPDATE \"Plendrik\" SET \"NewsFeedSyncDate\" = current_date"));
  RegisterApplicationSettingsForms();
  LogIn(S("settings_opener"), S("Secret-1"), c.level);
  // The level must be set before the main window is built: the action's state is read straight
  // after construction, with nothing in between to refresh it.
  dm->SecurityLevel = c.level;
  auto window = std::make_unique<TMainFrm>();
  EXPECT_EQ(window->Action(S("OpenApplicationDetailsAction"))->isEnabled(), c.enabled);
  window->FormCloseQuery();
  window.reset();
  // Objects handed to deleteLater are destroyed only when their event is delivered, and no event
  // loop runs here. Delivering these events now keeps leftovers of the window from reaching into
  // the next test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(Rows, ApplicationDetailsOpenTest,
                         ::testing::Values(OpenCase{"Administrator", 1, 0, true},
                                           OpenCase{"StaffWithoutRow", 2, 0, false},
                                           OpenCase{"StaffDenied", 2, 2, false}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
