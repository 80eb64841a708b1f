/*
 * Tests what the main window offers around its child forms: the database tool bar, the e-mail
 * switch and status, web links, help, the about dialog, placement and the alert prompt. A typical
 * case puts rows, rights or options in the database, opens the window, triggers an action or a
 * refresh, and then compares the window's state, the collected messages, the probe forms' calls or
 * the stored data with what is wanted. What is stored before Open tests the state at opening; what
 * is stored after it shows only once something reads it again. The placement cases call a static
 * function and need neither window nor database.
 */
#include "MainFrmFixture.h"

#include "DlgAbout.h"
#include <QTabWidget>
#include "Exceptions.h"
#include "FormRegistry.h"
#include "SQLini.h"
#include "TaskPane.h"

#include <libpq-fe.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <QUrl>
#include <QToolBar>

namespace {

// --- database tool bar -----------------------------------------------------------------

QList<QAction *> buttons(const TMainFrm &main) {
  // Separators are left out, so sizes and indexes count real buttons, in the order of the bar. The
  // actions still belong to the window.
  QList<QAction *> result;
  for (QAction *a : main.Toolbar->actions())
    if (!a->isSeparator())
      result.append(a);
  return result;
}

TEST_F(MainFrmTest, ToolbarWithoutRowsStaysHidden) {
  TMainFrm &main = Open();
  EXPECT_TRUE(buttons(main).isEmpty());
  EXPECT_FALSE(main.Toolbar->isVisible());
}

TEST_F(MainFrmTest, ToolbarShowsTheVisibleRowsInOrder) {
  // The ids run against SortOrder, so ordering by id would fail. The hidden row has the lowest
  // SortOrder and would come first if Visible were ignored.
  Sql(QStringLiteral(
      "INSERT INTO \"sa_ToolbarAction\" (\"ToolbarActionID\", \"Caption\", \"Hint\", \"Form\", \"Visible\", \"SortOrder\") "
      "VALUES (1, 'Second', 'b', 'TCompanyDetailsFrm', true, 2), (2, 'First', 'a', 'TCompanyDetailsFrm', true, 1), "
      "       (3, 'Hidden', 'c', 'TCompanyDetailsFrm', false, 0)"));
  TMainFrm &main = Open();
  QStringList captions, hints;
  for (QAction *b : buttons(main)) {
    captions << b->text();
    hints << b->toolTip();
  }
  EXPECT_EQ(captions, (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
  EXPECT_EQ(hints, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_TRUE(main.Toolbar->isVisible());
}

// The expected calls serve twice: their text is what the probe form must note, their number is how
// many child windows must be open.
struct ToolbarCase {
  const char *label;
  bool registered;
  int openRight; // 0: no row
  const char *form;
  QStringList calls;
};

class MainFrmToolbarTest : public MainFrmTest, public ::testing::WithParamInterface<ToolbarCase> {};

TEST_P(MainFrmToolbarTest, AButtonOpensOnlyARegisteredFormTheUserMayOpen) {
  const ToolbarCase &c = GetParam();
  Sql(QStringLiteral("INSERT INTO \"sa_ToolbarAction\" (\"ToolbarActionID\", \"Caption\", \"Form\", "
                     "\"ExecuteSearch\", \"NewAfterOpen\") VALUES (7, 'Open companies', $1, true, false)"),
      {Text(QLatin1String(c.form))});
  if (c.registered)
    RegisterProbe(QLatin1String(c.form));
  // With 0 no rights row is written at all, which differs from a stored 2, the value that denies.
  if (c.openRight)
    SetRight(QStringLiteral("OpenCompanyDetailsAction"), c.openRight);
  TMainFrm &main = Open();
  const QList<QAction *> bar = buttons(main);
  // Stops the test here when the bar is empty, as bar[0] below would reach past the end of the
  // list.
  ASSERT_EQ(bar.size(), 1);
  // Drops whatever was said while opening, so the check below sees only what the button causes.
  messages.Clear();
  bar[0]->trigger();
  EXPECT_EQ(calls, c.calls);
  EXPECT_EQ(main.ChildWindows().size(), c.calls.size());
  // A button that opens nothing does so silently: the refused cases expect no message either.
  EXPECT_TRUE(messages.Texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MainFrmToolbarTest,
    ::testing::Values(
        ToolbarCase{"registered_and_allowed", true, 0, "TCompanyDetailsFrm",
                    {QStringLiteral("RunToolbarActionSearch 7 - search")}},
        ToolbarCase{"class_not_registered", false, 0, "TCompanyDetailsFrm", {}},
        ToolbarCase{"open_right_denied", true, 2, "TCompanyDetailsFrm", {}},
        ToolbarCase{"registered_class_no_open_action_opens", true, 0, "TProbeOnlyFrm", {}}),
    [](const auto &info) { return std::string(info.param.label); });

// --- e-mail ----------------------------------------------------------------------------

// A server agent's session: the agent program, under the owner's login.
std::unique_ptr<TADOConnection> ConnectMailAgent() {
  // The caller must keep the returned pointer: the agent's session lasts only as long as the
  // connection object. The leading space in the added text separates it from the last setting of
  // the connection string.
  auto agent = std::make_unique<TADOConnection>();
  agent->SetConnectionString(DatabaseTest::ConnStr() + QStringLiteral(" application_name=tavimor-agent"));
  agent->Open();
  return agent;
}

TEST_F(MainFrmTest, EmailStatusFollowsStartAndStop) {
  // The server address and the agent both come before Open, so that the first step finds e-mail
  // running with no action triggered.
  SetOption(QStringLiteral("SMTPServer"), QStringLiteral("mail.example.com"));
  const auto agent = ConnectMailAgent();
  TMainFrm &main = Open();
  struct Step {
    const char *label;
    QAction *action; // null: none, the state at opening
    const char *status;
    const char *server;
  };
  // Built after Open because the steps hold the window's own actions. Stopping empties the stored
  // server and starting brings mail.example.com back, though the test does not give it again.
  const Step steps[] = {{"opened", nullptr, "Email Running", "mail.example.com"},
                        {"stopped", main.StopEmailAction, "Email Stopped", "<null>"},
                        {"started", main.StartEmailAction, "Email Running", "mail.example.com"}};
  for (const Step &s : steps) {
    if (s.action)
      s.action->trigger();
    EXPECT_EQ(main.EmailStatusBarBtn->text(), QLatin1String(s.status)) << s.label;
    const bool running = QLatin1String(s.status) == QLatin1String("Email Running");
    // Start and stop are opposites: in each step exactly one of them can be used.
    EXPECT_EQ(main.StartEmailAction->isEnabled(), !running) << s.label;
    EXPECT_EQ(main.StopEmailAction->isEnabled(), running) << s.label;
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SMTPServer\" FROM \"Plendrik\"")), QLatin1String(s.server)) << s.label;
  }
}

TEST_F(MainFrmTest, EmailStatusShowsAStartByAnotherUserAtTheNextRefresh) {
  const auto agent = ConnectMailAgent();
  TMainFrm &main = Open();
  EXPECT_EQ(main.EmailStatusBarBtn->text(), QStringLiteral("Email Stopped"));
  // Stored behind the window's back, after it has read its status. The label changes only at the
  // refresh, called directly here instead of waiting for the timer.
  SetOption(QStringLiteral("SMTPServer"), QStringLiteral("mail.example.com"));
  main.TaskPane->BeforeTimedRefresh();
  EXPECT_EQ(main.EmailStatusBarBtn->text(), QStringLiteral("Email Running"));
}

// The status cannot say e-mail runs when the server that sends it is out of
// reach: with the main session ended it says stopped, without a message,
// and running again once the connection is back.
TEST_F(MainFrmTest, EmailStatusSaysStoppedWhileTheServerIsAway) {
  SetOption(QStringLiteral("SMTPServer"), QStringLiteral("mail.example.com"));
  const auto agent = ConnectMailAgent();
  TMainFrm &main = Open();
  // The trace names the stage in a failure, since the same three checks run at several points of
  // the test.
  const auto shows = [&](const char *when, const char *status) {
    SCOPED_TRACE(when);
    const bool running = QLatin1String(status) == QLatin1String("Email Running");
    EXPECT_EQ(main.EmailStatusBarBtn->text(), QLatin1String(status));
    EXPECT_EQ(main.StartEmailAction->isEnabled(), !running);
    EXPECT_EQ(main.StopEmailAction->isEnabled(), running);
  };
  shows("reachable", "Email Running");

  // The server stays out of reach: the ended session does not open again.
  dm->ADOConnection->SetReopensWhenLost(false);
  // The process id comes from the client's handle without a query. The server waits up to 5000
  // milliseconds for the session to end, so the refresh below meets a connection that is really
  // gone.
  Sql(QStringLiteral("SELECT pg_terminate_backend($1, 5000)"),
      {Int(PQbackendPID(dm->ADOConnection->Handle()))});
  EXPECT_NO_THROW(main.TaskPane->BeforeTimedRefresh());
  shows("connection lost", "Email Stopped");
  // The refresh above is the first to meet the broken connection; this call starts from one
  // already lost. Neither may throw.
  EXPECT_NO_THROW(main.UpdateEmailStatus());
  shows("still away", "Email Stopped");

  dm->ADOConnection->SetReopensWhenLost(true);
  // Reconnecting is asserted by itself, so that a failure here is not mistaken for a wrong status.
  ASSERT_TRUE(dm->ADOConnection->EnsureConnected());
  main.TaskPane->BeforeTimedRefresh();
  shows("back", "Email Running");
  // Nothing is cleared in this test, so this covers the loss, the time away and the return.
  EXPECT_EQ(messages.Texts(), QStringList());
}

// Mail goes only while a server agent runs: with sending on and no agent
// the status says so, and says running again once one connects. A client
// calling itself the agent is no agent.
TEST_F(MainFrmTest, EmailStatusSaysWhenNoServerAgentRuns) {
  SetOption(QStringLiteral("SMTPServer"), QStringLiteral("mail.example.com"));
  TMainFrm &main = Open();
  EXPECT_EQ(main.EmailStatusBarBtn->text(), QStringLiteral("Email Waiting: No Server Agent"));
  EXPECT_FALSE(main.EmailStatusBarBtn->toolTip().isEmpty());
  // Waiting still counts as switched on: the user must be able to stop e-mail although none is
  // going out.
  EXPECT_TRUE(main.StopEmailAction->isEnabled());
  {
    // It carries the same application name as the real agent and differs by its login, so the name
    // alone must not count. The block ends its session before the real agent connects, which
    // leaves the later "Email Running" to the agent alone.
    TADOConnection pretender;
    pretender.SetConnectionString(TestServer::ClientConnectionString(DatabaseName()) +
                                  QStringLiteral(" application_name=tavimor-agent"));
    pretender.Open();
    main.TaskPane->BeforeTimedRefresh();
    EXPECT_EQ(main.EmailStatusBarBtn->text(), QStringLiteral("Email Waiting: No Server Agent"));
  }
  const auto agent = ConnectMailAgent();
  main.TaskPane->BeforeTimedRefresh();
  EXPECT_EQ(main.EmailStatusBarBtn->text(), QStringLiteral("Email Running"));
  // The explanation goes with the waiting state; a tool tip left behind would contradict the
  // label.
  EXPECT_EQ(main.EmailStatusBarBtn->toolTip(), QString());
}

TEST_F(MainFrmTest, EmailSwitchNeedsTheRightOnTheServer) {
  SetRight(QStringLiteral("UpdateEmailStateAction"), 2);
  TMainFrm &main = Open();
  EXPECT_FALSE(main.StartEmailBtn->isVisible());
  // Even a client that calls it anyway is refused by the server.
  EXPECT_THROW(main.StartEmailActionExecute(), EDatabaseError);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SMTPServer\" FROM \"Plendrik\"")), QStringLiteral("<null>"));
}

TEST_F(MainFrmTest, EmailSwitchRefusesASessionNobodyLoggedInTo) {
  // CheckLogin does not run on this second connection, so the server knows no user for it. Being
  // connected to the database is not enough to switch e-mail.
  auto other = Connect();
  EXPECT_ANY_THROW(other->Execute(QStringLiteral("SELECT \"sa_Email_UpdateState\"(true)")));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SMTPServer\" FROM \"Plendrik\"")), QStringLiteral("<null>"));
}

TEST_F(MainFrmTest, EmailStatusIsShownOnlyWithItsViewRight) {
  // Seeing the status and switching e-mail are separate rights: denying the first hides the label
  // and leaves the start button.
  SetRight(QStringLiteral("ViewEmailStatusBarAction"), 2);
  TMainFrm &main = Open();
  EXPECT_FALSE(main.EmailStatusBarBtn->isVisible());
  EXPECT_TRUE(main.StartEmailBtn->isVisible());
}

// --- the rest --------------------------------------------------------------------------

TEST_F(MainFrmTest, WebLinksOpenOnlyWebAddresses) {
  TMainFrm &main = Open();
  EXPECT_EQ(main.WebAddress(QStringLiteral("WebsiteURL")).left(8), QStringLiteral("https://"));
  // Program-wide, as an administrator stores it.
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" VALUES ('MainFrm', 'WebsiteURL', 1, 'file:///bin/sh')"));
  dm->SetUserID(userId); // settings are read again at a login
  messages.Clear();
  main.WebsiteAction->trigger();
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("The address \"file:///bin/sh\" is not a web address.")});
}

TEST_F(MainFrmTest, WebLinksSayWhyTheyDoNotOpen) {
  TMainFrm &main = Open();
  QStringList opened;
  bool browserStarts = false;
  // The hook refers to the two locals above and reads browserStarts at each call, so changing the
  // variable later is enough to play a desktop that has a browser.
  dm->OpenUrl = [&](const QUrl &url) {
    opened << url.toString();
    return browserStarts;
  };
  // No address set: said, with where an administrator sets it.
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" VALUES ('MainFrm', 'SupportRequestURL', 1, '')"));
  dm->SetUserID(userId);
  messages.Clear();
  main.SupportRequestAction->trigger();
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("No address is set for the support request. An administrator "
                                                         "sets it as \"SupportRequestURL\" in section \"MainFrm\" of "
                                                         "the program settings.")});
  // No browser: said.
  messages.Clear();
  main.ReleaseNotesAction->trigger();
  // One entry only: the empty support address was reported without reaching the hook.
  EXPECT_EQ(opened, QStringList{main.WebAddress(QStringLiteral("ReleaseNotesURL"))});
  ASSERT_EQ(messages.Shown().size(), 1);
  EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("No web browser could be started to open https://")));
  // A browser: nothing to say.
  browserStarts = true;
  messages.Clear();
  main.WebsiteAction->trigger();
  EXPECT_TRUE(messages.Shown().isEmpty());
  // Two attempts in all: the release notes that failed and the website that opened.
  EXPECT_EQ(opened.size(), 2);
  // The hook refers to locals of this test and must be gone before they are.
  dm->OpenUrl = nullptr;
}

struct DesktopOpenCase {
  const char *label;
  int exitCode; // of xdg-open
  bool said;    // "No web browser could be started ..."
};

class WebLinkOpenTest : public MainFrmTest, public ::testing::WithParamInterface<DesktopOpenCase> {};

// xdg-open starts whether or not a browser is installed: its exit says
// whether the address was opened. The xdg-open run here stands in for the
// desktop's, writing what it was given.
TEST_P(WebLinkOpenTest, AWebLinkSaysWhenNoBrowserOpenedIt) {
  const DesktopOpenCase &c = GetParam();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString given = folder.filePath(QStringLiteral("given"));
  QFile script(folder.filePath(QStringLiteral("xdg-open")));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The first marker takes the path of the note file, the second the exit code: for NoBrowser the
  // last line reads "exit 3". The $1 is left for the shell, which puts the received address there.
  script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(given).arg(c.exitCode).toUtf8());
  // Closing writes the buffered text to disk; the script must be complete before it is run.
  script.close();
  // Without the execute bit the search through PATH would pass over this file.
  script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  // The folder goes in front, so this xdg-open is found before an installed one, while the other
  // programs stay within reach.
  qputenv("PATH", folder.path().toUtf8() + ':' + path);
  TMainFrm &main = Open();
  // With no hook set the window takes its real way to the desktop, which is what runs the script.
  dm->OpenUrl = nullptr;
  messages.Clear();
  main.ReleaseNotesAction->trigger();
  // Put back before the assertions below, as a failed one leaves the test at once and later tests
  // would inherit the changed PATH.
  qputenv("PATH", path);
  QFile written(given);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The file is read straight after the trigger, so the script must have finished by then. It must
  // have received the address whole, as its first argument.
  EXPECT_EQ(QString::fromUtf8(written.readAll()), main.WebAddress(QStringLiteral("ReleaseNotesURL")));
  if (c.said) {
    ASSERT_EQ(messages.Shown().size(), 1);
    EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("No web browser could be started to open https://")));
  } else {
    EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(u'|').toStdString();
  }
}

// Only exit code 0 counts as opened. 3 and 4 both lead to the same message, so the code itself is
// not told to the user.
INSTANTIATE_TEST_SUITE_P(Browsers, WebLinkOpenTest,
                         ::testing::Values(DesktopOpenCase{"Opened", 0, false},
                                           // xdg-open's "a required tool could not be found"
                                           DesktopOpenCase{"NoBrowser", 3, true},
                                           DesktopOpenCase{"BrowserFailed", 4, true}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(MainFrmTest, HelpWithoutAHelpFileSaysSoAndOffersTheWebsite) {
  TMainFrm &main = Open();
  // A help file present on the machine would lead the action another way, so the test stops here
  // rather than fail confusingly later.
  for (const QString &file : main.HelpFiles())
    ASSERT_FALSE(QFileInfo::exists(file)) << file.toStdString();
  QStringList opened;
  dm->OpenUrl = [&](const QUrl &url) {
    opened << url.toString();
    return true;
  };
  messages.Clear();
  // The answer has to be lined up before the action asks. Yes is what leads on to the website.
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("No help file is installed with this program"), mrYes);
  main.HelpContentsAction->trigger();
  EXPECT_EQ(opened, QStringList{main.WebAddress(QStringLiteral("WebsiteURL"))});
  dm->OpenUrl = nullptr;
}

TEST_F(MainFrmTest, AboutIsOfferedAndShowsTheVersions) {
  // Registered before the window opens, so that the action has a dialog class to offer. The dialog
  // checked below is made directly, not through the action.
  RegisterFormClass(QStringLiteral("TAboutDlg"), [] { return new TAboutDlg; });
  TMainFrm &main = Open();
  EXPECT_TRUE(main.AboutAction->isEnabled());
  TAboutDlg about;
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About Tavimor"));
  // The version is joined to the text at compile time, so TAVIMOR_VERSION has to be a string
  // literal.
  EXPECT_EQ(about.VersionLbl->text(), QStringLiteral("Tavimor Version : " TAVIMOR_VERSION));
  // Without a version the line shrinks to the bare program name, with no dangling "Version :".
  EXPECT_EQ(TAboutDlg::VersionLine(QString()), QStringLiteral("Tavimor"));
  // Only OK is offered.
  EXPECT_TRUE(about.TemplateOkBtn->isVisibleTo(&about));
  // The dialog is never shown, so isVisible would be false for both buttons. isVisibleTo tells
  // whether a button would appear together with the dialog.
  EXPECT_FALSE(about.TemplateCancelBtn->isVisibleTo(&about));
  QStringList tabs;
  for (int i = 0; i < about.AboutPageControl->count(); ++i)
    tabs << about.AboutPageControl->tabText(i);
  EXPECT_EQ(tabs, (QStringList{QStringLiteral("About"), QStringLiteral("Legal")}));
  EXPECT_EQ(about.DatabaseVersionLbl->text(), QStringLiteral("Database version " TAVIMOR_VERSION));
  UnregisterFormClass(QStringLiteral("TAboutDlg"));
}

struct PlacementCase {
  const char *label;
  QRect stored;
  QRect placed;
};

// Gives a failure the label of the case in place of a dump of its bytes.
void PrintTo(const PlacementCase &c, std::ostream *os) { *os << c.label; }

class MainWindowPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// On an 800x600 screen with a 30-pixel panel at the top, frames of 4 and a
// 24-pixel title bar.
TEST_P(MainWindowPlacementTest, AWindowStoredOnALargerScreenOpensWholeOnThisOne) {
  const QRect area(0, 30, 800, 570);
  // The frame counts toward the room a window takes, but not toward the size in the rectangle:
  // position is that of the frame's corner, width and height are those of the inside.
  const QMargins frame(4, 24, 4, 4);
  EXPECT_EQ(TMainFrm::FitOnScreen(GetParam().stored, area, frame), GetParam().placed);
}

// Too large: the width becomes 800 - 4 - 4 = 792, the height 570 - 24 - 4 = 542. Off to the right:
// 600 wide takes 608 with its frame, so x becomes 800 - 608 = 192. Below the bottom: 400 high
// takes 428, so y becomes 600 - 428 = 172. Above the panel: y moves down to 30. A window that fits
// is only moved, never resized.
INSTANTIATE_TEST_SUITE_P(
    Screens, MainWindowPlacementTest,
    ::testing::Values(PlacementCase{"FitsAlready", QRect(10, 40, 600, 400), QRect(10, 40, 600, 400)},
                      PlacementCase{"LargerThanTheScreen", QRect(0, 0, 1900, 1100), QRect(0, 30, 792, 542)},
                      PlacementCase{"MostlyOffToTheRight", QRect(700, 100, 600, 400), QRect(192, 100, 600, 400)},
                      PlacementCase{"BelowTheBottom", QRect(100, 500, 600, 400), QRect(100, 172, 600, 400)},
                      PlacementCase{"AboveThePanel", QRect(100, 0, 600, 400), QRect(100, 30, 600, 400)}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(MainFrmTest, MemoDialogTakesTheWindowsButtonLook) {
  TMainFrm &main = Open();
  TProjectTemplateMenuBaseDlg dialog;
  main.StyleMemoDialog(dialog);
  // Equal cache keys mean the very same icon, not merely one that looks alike.
  EXPECT_EQ(dialog.TemplateOkBtn->icon().cacheKey(), main.OKBitBtn->icon().cacheKey());
  EXPECT_EQ(dialog.TemplateCancelBtn->icon().cacheKey(), main.CancelBitBtn->icon().cacheKey());
  EXPECT_EQ(dialog.property("HelpContext").toInt(), 100130);
}

TEST_F(MainFrmTest, IdleHooksReachTheChildWindowsAndCloseTheWindow) {
  RegisterProbe(QStringLiteral("TCompanyDetailsFrm"));
  TMainFrm &main = Open();
  main.Action(QStringLiteral("OpenCompanyDetailsAction"))->trigger();
  ASSERT_TRUE(dm->ChildWindows);
  const QList<QWidget *> children = dm->ChildWindows();
  ASSERT_EQ(children.size(), 1);
  // The hook hands out the forms themselves, while the window's own ChildWindows gives the frames
  // around them, whose form is reached through widget().
  EXPECT_NE(qobject_cast<TProbeRecordFrm *>(children[0]), nullptr);
  dm->CloseMainWindow();
  EXPECT_FALSE(main.isVisible());
  // Closing must have stored the state: the fallback of -1 tells a missing setting from a stored
  // 0.
  EXPECT_EQ(ReadSetting(QStringLiteral("MainFrm"), QStringLiteral("WindowState"), -1), 0);
}

TEST_F(MainFrmTest, FirstActivationOpensTheAlertsOnlyWhenThereAreSome) {
  int shown = 0;
  RegisterFormClass(QStringLiteral("TAutoSchedulePromptDlg"), [&shown] {
    ++shown;
    auto *dialog = new TProjectTemplateMenuBaseDlg;
    // Rejects the dialog as soon as an event loop runs; a modal prompt would otherwise hold the
    // test forever. Tied to the dialog, the timer is dropped if the dialog goes first.
    QTimer::singleShot(0, dialog, &QDialog::reject);
    return dialog;
  });
  dm->IniFile->WriteBool(QStringLiteral("AutoSchedule"), QStringLiteral("ShowOnStartup"), false, true);
  // The server's alert list, as its generation leaves it: none waiting.
  Sql(QStringLiteral("DELETE FROM \"Alert\""));
  {
    TMainFrm &main = Open();
    main.FormActivate();
    EXPECT_EQ(shown, 0);
    Close();
    // The prompt belongs to a window's first activation, so the second half needs a new window,
    // not this one activated again.
    window.reset();
  }
  Sql(QStringLiteral("INSERT INTO \"Alert\" (\"AlertTypeID\", \"AlertLinkID\", \"AlertDate\") "
                     "VALUES (2, 1, current_date), (2, 2, current_date)"));
  TMainFrm &main = Open();
  main.FormActivate();
  // The second activation must add nothing. The count runs over both windows: 0 from the first, 1
  // from this one, although two alerts wait.
  main.FormActivate();
  EXPECT_EQ(shown, 1);
  // The factory counts in a local variable, so it must not stay registered after the test.
  UnregisterFormClass(QStringLiteral("TAutoSchedulePromptDlg"));
}

} // namespace

namespace {

// The whole window draws; with TAVIMOR_MAINFRM_SCREENSHOT set to a file name
// the picture is kept there for a look.
TEST_F(MainFrmTest, WindowDrawsWithItsBarsAndPane) {
  Sql(QStringLiteral("INSERT INTO \"sa_ToolbarAction\" (\"ToolbarActionID\", \"Caption\", \"Hint\", \"Form\", \"SortOrder\") "
                     "VALUES (1, 'My Open Jobs', 'Jobs assigned to me', 'TJobDetailsFrm', 1), "
                     "       (2, 'New Company', 'Add a company', 'TCompanyDetailsFrm', 2)"));
  SetOption(QStringLiteral("SMTPServer"), QStringLiteral("mail.example.com"));
  RegisterProbe(QStringLiteral("TCompanyDetailsFrm"));
  // The size is stored before Open so that the window can take it up. The checks compare with the
  // window's actual size, so a smaller screen does not fail them.
  StoreSetting(QStringLiteral("MainFrm"), QStringLiteral("Width"), QStringLiteral("1024"));
  StoreSetting(QStringLiteral("MainFrm"), QStringLiteral("Height"), QStringLiteral("700"));
  TMainFrm &main = Open();
  main.Action(QStringLiteral("OpenCompanyDetailsAction"))->trigger();
  main.ChildWindows().value(0)->widget()->setWindowTitle(QStringLiteral("Company Details"));
  // Lets pending layout and paint work finish, so that the picture shows the child window in
  // place.
  QCoreApplication::processEvents();
  const QPixmap picture = main.grab();
  // A pixmap counts device pixels: at a ratio of 2, a window of 1024 by 700 gives 2048 by 1400,
  // and the division brings it back.
  EXPECT_EQ(picture.size() / picture.devicePixelRatio(), main.size());
  EXPECT_TRUE(main.Toolbar->isVisible());
  EXPECT_TRUE(main.StatsPanel->isVisible());
  const QString file = qEnvironmentVariable("TAVIMOR_MAINFRM_SCREENSHOT");
  if (!file.isEmpty()) {
    EXPECT_TRUE(picture.save(file));
  }
}

} // namespace
