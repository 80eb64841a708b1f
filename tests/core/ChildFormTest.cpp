/*
 * Tests how child windows live inside the main window: their buttons on the switch bar, hiding,
 * closing, the window list, their placement and the remembered maximised state. The child forms
 * are not handed a main window, so the fixtures build and show one before a test opens a child. A
 * child joins the work area within its own constructor, through FormCreate and then
 * SetModal(false), so a test can inspect its frame and button at once. Closing frees forms and
 * frames through deferred deletion, which tests flush with deleteLaterNow before checking that
 * they are gone. The tests at the end add the data module, where the setting and the user come
 * from.
 */
#include "DataModuleFixture.h"
#include "DlgTemplatePasswordChange.h"
#include "Exceptions.h"
#include "ModalDriver.h"
#include "SQLini.h"
#include "ScriptedMessages.h"
#include "TemplateFrmChild.h"
#include "TemplateFrmMain.h"

#include <QAction>
#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A child window whose close question answers as a test wants and notes
// that it was asked.
class TTestChildFrm : public TTemplateChildFrm {
  Q_OBJECT
public:
  // Yes and No are returned from the close question as true and false; Fails makes it throw, as a
  // failed save would.
  enum Answer { Yes, No, Fails };
  // Caption, size and image index are set before FormCreate and SetModal(false), because the
  // button and the frame exist once those have run. An imageIndex of -1 means no image, and asked
  // may be null when nobody wants the record.
  TTestChildFrm(const QString &caption, QStringList *asked, int imageIndex = -1) : m_asked(asked) {
    setWindowTitle(caption);
    resize(300, 200);
    SwitchImageIndex = imageIndex;
    FormCreate();
    SetModal(false);
  }
  // Read at the moment of the question, so a test can change it after opening the window and
  // between two attempts to close it.
  Answer answer = Yes;

protected:
  // Notes the caption before answering, so a window that refuses or throws still counts as asked.
  bool FormCloseQuery() override {
    if (m_asked)
      m_asked->append(windowTitle());
    if (answer == Fails)
      throw Exception(QStringLiteral("The record could not be saved."));
    return answer == Yes;
  }

private:
  // Not owned. The list must outlive the form, which the fixture ensures by destroying the main
  // window before its list.
  QStringList *m_asked;
};

class TTestProjectChildFrm : public TProjectTemplateChildFrm {
  Q_OBJECT
public:
  // asked: the size the form asks for before it is a child window; none
  // when invalid.
  explicit TTestProjectChildFrm(const QString &caption, QSize asked = QSize(300, 200)) {
    setWindowTitle(caption);
    if (asked.isValid())
      resize(asked);
    FormCreate();
    SetModal(false);
  }
};

// A null receiver means the pending deletions of all objects. They are sent explicitly because
// processEvents does not carry out deferred deletions when no event loop is running, as in these
// tests.
void deleteLaterNow() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The main window with a red image for the switch bar, shown offscreen.
class MainWindowFixture {
protected:
  // The image is added before FormCreate, and it is the only one, so index 0 is the single valid
  // image index in these tests. The exposure check is an EXPECT because an ASSERT returns from the
  // function, which a constructor does not allow.
  MainWindowFixture() {
    QPixmap red(16, 16);
    red.fill(Qt::red);
    main->SwitchBarImages.append(QIcon(red));
    main->resize(900, 600);
    main->FormCreate();
    main->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  }
  // Destroys the window and flushes pending deletions while the list of asked captions and the
  // scripted messages still exist, since closing children may still write to them.
  ~MainWindowFixture() {
    main.reset();
    deleteLaterNow();
  }
  TTestChildFrm *open(const QString &caption, int imageIndex = -1) {
    return new TTestChildFrm(caption, &asked, imageIndex);
  }
  // Picks the window buttons by the start of their object name, so other actions on the bar are
  // left out, and returns them in bar order.
  QList<QAction *> switchButtons() const {
    QList<QAction *> buttons;
    for (QAction *a : main->SwitchBar->actions())
      if (a->objectName().startsWith(QLatin1String("SwitchButton")))
        buttons.append(a);
    return buttons;
  }
  // Sends a real click to the widget instead of triggering the action. A failed ASSERT here leaves
  // only this helper, and the calling test goes on.
  void clickButton(TTemplateChildFrm *child) {
    QToolButton *button = child->SwitchToolButton();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  ScriptedMessages messages;
  QStringList asked;
  // Declared last, so it is created after the messages and the list and would also be destroyed
  // before them.
  std::unique_ptr<TTemplateMainFrm> main = std::make_unique<TTemplateMainFrm>();
};

// MainWindowFixture is not itself a ::testing::Test, so it can be joined here with Test and in the
// parameterized suites with TestWithParam.
class ChildFormTest : public MainWindowFixture, public ::testing::Test {};

TEST_F(ChildFormTest, MainWindowCaptionIsTheApplicationTitle) {
  EXPECT_EQ(main->windowTitle(), QStringLiteral("Tavimor"));
  EXPECT_EQ(main->Menus, main->menuBar());
  EXPECT_EQ(main->Menus->objectName(), QStringLiteral("Menus"));
  EXPECT_FALSE(main->SwitchBar->isMovable());
  EXPECT_EQ(main->ChangePasswordAction->text(), QStringLiteral("Change Password..."));
  EXPECT_EQ(main->ChangePasswordAction->property("Category").toString(), QStringLiteral("Security"));
}

// Opening activates a window, so after Sites and Jobs the button of Jobs is down. The later part
// activates Sites through the work area, without touching the bar, to show that the buttons follow
// the active window.
TEST_F(ChildFormTest, AnOpenedWindowGetsItsButtonDownAndTheOthersGoUp) {
  TTestChildFrm *sites = open(QStringLiteral("Sites"));
  TTestChildFrm *jobs = open(QStringLiteral("Jobs"));
  ASSERT_EQ(switchButtons().size(), 2);
  EXPECT_EQ(switchButtons().at(0)->text(), QStringLiteral("Sites"));
  EXPECT_EQ(switchButtons().at(1), jobs->SwitchButton.data());
  EXPECT_TRUE(jobs->SwitchButton->isChecked());
  EXPECT_FALSE(sites->SwitchButton->isChecked());
  EXPECT_TRUE(jobs->SubWindow()->isVisible());
  EXPECT_TRUE(jobs->SwitchButtonCreated);
  EXPECT_TRUE(jobs->SwitchButtonName.startsWith(QLatin1String("SwitchButton")));
  EXPECT_NE(jobs->SwitchButtonName, sites->SwitchButtonName);
  EXPECT_EQ(jobs->SwitchButton->parent(), main->SwitchBar);

  // Activating a window pushes its button.
  main->MdiArea->setActiveSubWindow(sites->SubWindow());
  EXPECT_TRUE(sites->SwitchButton->isChecked());
  EXPECT_FALSE(jobs->SwitchButton->isChecked());

  // A second SetModal(False) changes nothing.
  jobs->SetModal(false);
  EXPECT_EQ(switchButtons().size(), 2);
  EXPECT_TRUE(messages.Shown().isEmpty());
}

struct ButtonImage {
  const char *name;
  // Position in the main window's SwitchBarImages, which holds one image here; -1 asks for none.
  int imageIndex;
  Qt::ToolButtonStyle style;
  bool hasIcon;
};

// Found by GoogleTest through the namespace of the type, so a failure prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const ButtonImage &b, std::ostream *os) { *os << b.name; }

class SwitchButtonImageTest : public MainWindowFixture, public ::testing::TestWithParam<ButtonImage> {};

// The button style follows the index and not the image found: index 4 has no image, so the icon is
// null, yet the style is still text beside icon. The Close item is expected to carry an icon in
// the same cases as the button.
TEST_P(SwitchButtonImageTest, ShowsCaptionAndImage) {
  TTestChildFrm *child = open(QStringLiteral("Report"), GetParam().imageIndex);
  EXPECT_EQ(child->SwitchToolButton()->toolButtonStyle(), GetParam().style);
  EXPECT_EQ(!child->SwitchButton->icon().isNull(), GetParam().hasIcon);
  EXPECT_EQ(!child->Close1->icon().isNull(), GetParam().hasIcon);
  EXPECT_EQ(child->SwitchButton->text(), QStringLiteral("Report"));
}

INSTANTIATE_TEST_SUITE_P(Images, SwitchButtonImageTest,
                         ::testing::Values(ButtonImage{"NoneCaptionOnly", -1, Qt::ToolButtonTextOnly, false},
                                           ButtonImage{"FirstImage", 0, Qt::ToolButtonTextBesideIcon, true},
                                           ButtonImage{"MissingImage", 4, Qt::ToolButtonTextBesideIcon, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Minimising is turned into hiding, so no small title bar is left in the work area and the button
// is the way back. Events are processed first, so that the change is complete before the checks.
TEST_F(ChildFormTest, MinimisingHidesTheWindowAndReleasesItsButtonWhichBringsItBack) {
  TTestChildFrm *child = open(QStringLiteral("Assets"));
  QMdiSubWindow *window = child->SubWindow();
  window->showMinimized();
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(child->SwitchButton->isChecked());

  clickButton(child);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  EXPECT_EQ(main->MdiArea->activeSubWindow(), window);
  EXPECT_TRUE(child->SwitchButton->isChecked());
}

// A click on the button of the active window hides that window and leaves the other visible; the
// next click shows it again, activates it and so raises the other button.
TEST_F(ChildFormTest, ReleasingTheButtonHidesTheWindowAndPressingItShowsIt) {
  TTestChildFrm *other = open(QStringLiteral("Sites"));
  TTestChildFrm *child = open(QStringLiteral("Assets"));
  QMdiSubWindow *window = child->SubWindow();
  clickButton(child);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(child->SwitchButton->isChecked());
  EXPECT_TRUE(other->SubWindow()->isVisible());

  clickButton(child);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  EXPECT_EQ(main->MdiArea->activeSubWindow(), window);
  EXPECT_TRUE(child->SwitchButton->isChecked());
  EXPECT_FALSE(other->SwitchButton->isChecked());
}

TEST_F(ChildFormTest, TheHintGoesToTheButton) {
  TTestChildFrm *child = open(QStringLiteral("Sites"));
  child->SetSwitchButtonHint(QStringLiteral("Sites - Harbour Tower"));
  EXPECT_EQ(child->SwitchButton->toolTip(), QStringLiteral("Sites - Harbour Tower"));
}

struct CloseWay {
  const char *name;
  std::function<void(TTemplateChildFrm &)> close;
};

void PrintTo(const CloseWay &c, std::ostream *os) { *os << c.name; }

class ChildCloseTest : public MainWindowFixture, public ::testing::TestWithParam<CloseWay> {};

// The button must be gone as soon as the close returns, whereas form and frame are checked after
// the deferred deletions. The QPointers turn null when their objects are destroyed, which makes
// this testable without touching freed memory. The list of asked captions holds Jobs once, so
// closing through the frame and the form does not ask twice.
TEST_P(ChildCloseTest, ClosingFreesTheButtonAndTheWindow) {
  TTestChildFrm *stays = open(QStringLiteral("Sites"));
  QPointer<TTestChildFrm> child = open(QStringLiteral("Jobs"));
  QPointer<QMdiSubWindow> window = child->SubWindow();
  QPointer<QAction> button = child->SwitchButton.data();
  GetParam().close(*child);
  EXPECT_TRUE(button.isNull());
  EXPECT_EQ(switchButtons(), QList<QAction *>{stays->SwitchButton.data()});
  EXPECT_EQ(asked, QStringList{QStringLiteral("Jobs")});
  deleteLaterNow();
  EXPECT_TRUE(child.isNull());
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(main->ChildWindows(), QList<QMdiSubWindow *>{stays->SubWindow()});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ChildCloseTest,
    ::testing::Values(CloseWay{"TheFrame", [](TTemplateChildFrm &c) { c.SubWindow()->close(); }},
                      CloseWay{"TheForm", [](TTemplateChildFrm &c) { c.close(); }},
                      CloseWay{"CloseItemOfTheButtonMenu", [](TTemplateChildFrm &c) { c.Close1->trigger(); }},
                      CloseWay{"CloseForm", [](TTemplateChildFrm &c) { c.CloseForm(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Both kinds of refusal must leave the window visible with its button. A plain No is silent and an
// exception is shown as a message, which is why exactly one text is expected after two attempts.
// Flushing deletions in between shows that neither attempt had already scheduled the window to go.
TEST_F(ChildFormTest, AWindowThatRefusesStaysWithItsButton) {
  TTestChildFrm *child = open(QStringLiteral("Jobs"));
  child->answer = TTestChildFrm::No;
  EXPECT_FALSE(child->SubWindow()->close());
  child->answer = TTestChildFrm::Fails;
  EXPECT_FALSE(child->close());
  deleteLaterNow();
  EXPECT_TRUE(child->SubWindow()->isVisible());
  EXPECT_EQ(switchButtons(), QList<QAction *>{child->SwitchButton.data()});
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("The record could not be saved.")});
  // Once the question agrees the window can still go.
  child->answer = TTestChildFrm::Yes;
  EXPECT_TRUE(child->close());
  EXPECT_TRUE(switchButtons().isEmpty());
}

TEST_F(ChildFormTest, TheButtonMenuIsOfferedOnARightClick) {
  TTestChildFrm *child = open(QStringLiteral("Jobs"));
  QToolButton *button = child->SwitchToolButton();
  // Built by hand with both the local and the global position and sent directly. The call returns
  // with the menu still open, so the menu must not block, and the test hides it itself.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), button->mapToGlobal(QPoint(3, 3)));
  QApplication::sendEvent(button, &event);
  EXPECT_TRUE(child->SwitchButtonPopup->isVisible());
  EXPECT_EQ(child->SwitchButtonPopup->actions(), QList<QAction *>{child->Close1});
  EXPECT_EQ(child->Close1->text(), QStringLiteral("&Close"));
  child->SwitchButtonPopup->hide();
}

// The refusal must come before anything is changed: Modal stays false and the window remains open.
TEST_F(ChildFormTest, ThePickerModeIsRefused) {
  TTestChildFrm *child = open(QStringLiteral("Jobs"));
  EXPECT_THROW(child->SetModal(true), Exception);
  EXPECT_FALSE(child->Modal);
  EXPECT_TRUE(child->SubWindow()->isVisible());
}

struct CloseQuery {
  const char *name;
  std::vector<TTestChildFrm::Answer> answers; // of "A", "B", "C", opened in this order
  // Captions in the order of asking, which is the reverse of the order of opening.
  QStringList asked;
  bool mainCloses;
  // Captions of the child windows left after deferred deletion, in the order in which they were
  // opened.
  QStringList stillOpen;
};

void PrintTo(const CloseQuery &q, std::ostream *os) { *os << q.name; }

class MainCloseQueryTest : public MainWindowFixture, public ::testing::TestWithParam<CloseQuery> {};

// A child that agrees is closed at once, before the next is asked. With B refusing, C is asked and
// goes, B stops the closing, and A and B remain while the main window stays visible.
TEST_P(MainCloseQueryTest, AsksTheChildrenLastFirst) {
  const CloseQuery &q = GetParam();
  const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
  for (int i = 0; i < names.size(); ++i)
    open(names[i])->answer = q.answers[size_t(i)];
  EXPECT_EQ(main->close(), q.mainCloses);
  EXPECT_EQ(asked, q.asked);
  EXPECT_EQ(main->isVisible(), !q.mainCloses);
  deleteLaterNow();
  // From here on this name hides the fixture's open function, so the windows have to be opened
  // above.
  QStringList open;
  for (QMdiSubWindow *window : main->ChildWindows())
    open.append(window->widget()->windowTitle());
  EXPECT_EQ(open, q.stillOpen);
  // Holds for the failing case too: when the main window closes, a child's exception is not shown,
  // unlike when that child is closed on its own.
  EXPECT_TRUE(messages.Shown().isEmpty());
}

using A = TTestChildFrm::Answer;
// LastRefuses means the last one opened, which is the first one asked, so nothing has closed by
// then. In MiddleFails the main window closes although B is still among its children.
INSTANTIATE_TEST_SUITE_P(
    Answers, MainCloseQueryTest,
    ::testing::Values(
        CloseQuery{"AllAgree", {A::Yes, A::Yes, A::Yes}, {"C", "B", "A"}, true, {}},
        // Cancel in one window keeps the program open; the windows before it stay unasked.
        CloseQuery{"MiddleRefuses", {A::Yes, A::No, A::Yes}, {"C", "B"}, false, {"A", "B"}},
        CloseQuery{"LastRefuses", {A::Yes, A::Yes, A::No}, {"C"}, false, {"A", "B", "C"}},
        // A window whose closing fails is passed over.
        CloseQuery{"MiddleFails", {A::Yes, A::Fails, A::Yes}, {"C", "B", "A"}, true, {"B"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChildFormTest, ProjectChildWindowsAreOnTheWindowListUntilTheyGo) {
  // This menu lives on the stack and ends before the fixture's main window does, so WindowListItem
  // is set back to null before the test is over.
  QMenu windowList;
  main->WindowListItem = &windowList;
  QPointer<TTestProjectChildFrm> reports = new TTestProjectChildFrm(QStringLiteral("Reports"));
  auto *charts = new TTestProjectChildFrm(QStringLiteral("Charts"));
  EXPECT_EQ(main->WindowList(), (QList<QWidget *>{reports.data(), charts}));
  ASSERT_EQ(windowList.actions().size(), 2);
  // The menu entry refers to its window through its data, stored as a QObject pointer; its text is
  // empty at this point.
  EXPECT_EQ(windowList.actions().at(0)->data().value<QObject *>(), reports.data());
  EXPECT_TRUE(windowList.actions().at(0)->text().isEmpty());
  EXPECT_EQ(reports->SubWindow()->pos(), QPoint(0, 0));
  EXPECT_FALSE(reports->SubWindow()->isMaximized());

  reports->close();
  deleteLaterNow();
  ASSERT_TRUE(reports.isNull());
  EXPECT_EQ(main->WindowList(), QList<QWidget *>{charts});
  ASSERT_EQ(windowList.actions().size(), 1);
  EXPECT_EQ(windowList.actions().at(0)->data().value<QObject *>(), charts);
  main->WindowListItem = nullptr;
  // Deleting the frame destroys the form inside it without a close. The window must leave the list
  // this way as well, even with no menu attached.
  delete charts->SubWindow();
  EXPECT_TRUE(main->WindowList().isEmpty());
}

// A record window opened to the work area's size stays inside it when the
// area shrinks (the task pane opens beside it); one moved partly out by the
// user stays where it is.
TEST_F(ChildFormTest, ChildWindowsStayInsideAWorkAreaThatShrinks) {
  // The invalid size keeps the form from asking for one, so it opens as large as the area.
  auto *wide = new TTestProjectChildFrm(QStringLiteral("Wide"), QSize());
  auto *small = new TTestProjectChildFrm(QStringLiteral("Small"));
  QApplication::processEvents();
  const QSize area = main->MdiArea->viewport()->size();
  ASSERT_EQ(wide->SubWindow()->geometry(), QRect(QPoint(0, 0), area)) << "opened as large as the area";
  // Leaves 10 pixels free on the right. If the area loses the full 200 pixels taken from the main
  // window, 190 of this window would lie outside unless it is moved left.
  small->SubWindow()->move(area.width() - small->SubWindow()->width() - 10, 20);
  const QRect smallWas = small->SubWindow()->geometry();

  main->resize(main->width() - 200, main->height() - 100);
  QApplication::processEvents();
  const QRect room(QPoint(0, 0), main->MdiArea->viewport()->size());
  // Makes sure that the area really shrank; otherwise the checks below would pass without testing
  // anything.
  ASSERT_LT(room.width(), area.width());
  EXPECT_TRUE(room.contains(wide->SubWindow()->geometry())) << wide->SubWindow()->width() << " wide";
  EXPECT_TRUE(room.contains(small->SubWindow()->geometry()));
  EXPECT_EQ(small->SubWindow()->size(), smallWas.size()) << "moved in, not made smaller";
  delete wide->SubWindow();
  delete small->SubWindow();
}

// --- with the data module: the user's settings and the password dialog -----------------------

class ChildFormSettingsTest : public DataModuleTest {
protected:
  // The user is set before the main window is created, so the window starts with that user's
  // settings. The password test also expects this ID in its dialog.
  void SetUp() override {
    DataModuleTest::SetUp();
    dm->SetUserID(1);
    main = std::make_unique<TTemplateMainFrm>();
    main->resize(900, 600);
    main->FormCreate();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
  }
  // The window and its pending deletions go first, while the data module they may use still
  // exists.
  void TearDown() override {
    main.reset();
    deleteLaterNow();
    DataModuleTest::TearDown();
  }
  // The default text tells a setting that was never written from one stored as False, which
  // reading it as a boolean could not.
  QString stored() const {
    return dm->IniFile->ReadString(QStringLiteral("ChildForms"), QStringLiteral("Maximized"), false,
                                   QStringLiteral("<none>"));
  }
  std::unique_ptr<TTemplateMainFrm> main;
};

// The setting is written before the form is constructed, because it takes effect on opening.
// Deleting the frame in each round keeps a window from the previous round from influencing the
// next.
TEST_F(ChildFormSettingsTest, OpensMaximisedWhenTheUserLeftWindowsMaximised) {
  for (const bool maximized : {false, true}) {
    dm->IniFile->WriteBool(QStringLiteral("ChildForms"), QStringLiteral("Maximized"), false, maximized);
    auto *child = new TTestProjectChildFrm(QStringLiteral("Charts"));
    EXPECT_EQ(child->SubWindow()->isMaximized(), maximized);
    EXPECT_TRUE(child->SubWindow()->isVisible());
    delete child->SubWindow();
  }
}

// A child window opens at the top left of the work area at the size its
// form asked for or, asking for none, as large as a record window usually
// is, within the area; opened maximised, it is restored to that place.
TEST_F(ChildFormSettingsTest, AChildWindowOpensAndIsRestoredWithinTheWorkArea) {
  struct Case {
    const char *name;
    QSize asked;
    bool maximized;
  };
  for (const Case &c : {Case{"asked", QSize(300, 200), false}, Case{"askedMaximised", QSize(300, 200), true},
                        Case{"none", QSize(), false}, Case{"noneMaximised", QSize(), true}}) {
    SCOPED_TRACE(c.name);
    dm->IniFile->WriteBool(QStringLiteral("ChildForms"), QStringLiteral("Maximized"), false, c.maximized);
    auto *child = new TTestProjectChildFrm(QStringLiteral("Charts"), c.asked);
    QMdiSubWindow *frame = child->SubWindow();
    ASSERT_EQ(frame->isMaximized(), c.maximized);
    // A maximised window is restored first, so the same expected rectangle serves both states:
    // opening maximised must not lose the normal size.
    if (c.maximized)
      frame->showNormal();
    QApplication::processEvents();
    const QSize room = main->MdiArea->viewport()->size();
    // The cases that ask for no size expect the window to fill the area, which is claimed here
    // only for an area less than 1350 wide.
    ASSERT_LT(room.width(), 1350);
    // The asked size is that of the form, so 300 by 200 is enlarged by the frame's margins before
    // it is compared with the frame's geometry.
    EXPECT_EQ(frame->geometry(),
              QRect(QPoint(0, 0), c.asked.isValid() ? c.asked.grownBy(frame->contentsMargins()) : room));
    delete frame;
  }
}

TEST_F(ChildFormSettingsTest, MaximisingAndRestoringTheActiveWindowIsRemembered) {
  auto *other = new TTestProjectChildFrm(QStringLiteral("Reports"));
  auto *child = new TTestProjectChildFrm(QStringLiteral("Charts"));
  ASSERT_EQ(main->MdiArea->activeSubWindow(), child->SubWindow());
  // Lets pending events run before reading the setting, so that a write made after the state
  // change is included.
  const auto settled = [this] {
    QApplication::processEvents();
    return stored();
  };
  // Opening windows alone must not write the setting.
  EXPECT_EQ(settled(), QStringLiteral("<none>"));
  child->SubWindow()->showMaximized();
  EXPECT_EQ(settled(), QStringLiteral("True"));
  child->SubWindow()->showNormal();
  EXPECT_EQ(settled(), QStringLiteral("False"));
  // Activating another window while this one is maximised maximises that
  // one and restores this one: the user left the windows maximised.
  child->SubWindow()->showMaximized();
  EXPECT_EQ(settled(), QStringLiteral("True"));
  // The switch restores one window and maximises the other. The restoring must not be taken for
  // the user's wish, or False would be stored here.
  main->MdiArea->setActiveSubWindow(other->SubWindow());
  EXPECT_TRUE(other->SubWindow()->isMaximized());
  EXPECT_FALSE(child->SubWindow()->isMaximized());
  EXPECT_EQ(settled(), QStringLiteral("True"));
  EXPECT_TRUE(messages.Shown().isEmpty());
}

TEST_F(ChildFormSettingsTest, ChangePasswordOpensThePasswordDialogModally) {
  bool shown = false;
  // Registered before the trigger, because a modal dialog holds up the triggering call until it is
  // closed. The handler rejects the dialog to let the test go on, and the shown flag proves that
  // it ran at all.
  const auto answer = OnNextModal<TTemplatePasswordChangeDlg>([&](TTemplatePasswordChangeDlg &dialog) {
    shown = true;
    EXPECT_EQ(dialog.UserID(), 1);
    dialog.reject();
  });
  main->ChangePasswordAction->trigger();
  EXPECT_TRUE(shown);
  deleteLaterNow();
  // The dialog must be freed after use and not pile up as a child of the main window.
  EXPECT_TRUE(main->findChildren<TTemplatePasswordChangeDlg *>().isEmpty());
}

} // namespace

#include "ChildFormTest.moc"
