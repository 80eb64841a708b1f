/*
 * Checks how the data module handles an idle user: it loads libTavimor.so from its program folder,
 * reads the last keyboard and mouse ticks from it, and in a timer pass cancels open edits and then
 * closes the main window. Most tests put a scripted library in a temporary folder, steer it
 * through a shared record, replace the clock, run one pass and compare a log of cancels and
 * closes. Others use the real library with simulated Qt input, and one checks a real row lock. The
 * library has to be in the folder before the data module first needs it.
 */
#include "DMMain.h"
#include "DataAccessFixture.h"
#include "Exceptions.h"
#include "IdleCancellable.h"
#include "ScriptedIdleMonitor.h"
#include "ScriptedMessages.h"
#include "IdleTick.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

namespace {

// Ticks are milliseconds in 32 unsigned bits, so differences between them stay right when the
// counter wraps to zero.
constexpr quint32 Second = 1000;
constexpr quint32 Minute = 60 * Second;
// The highest tick, and also what the time getters answer when there is no usable library.
constexpr quint32 AllBits = 0xFFFFFFFFu;

// A record form as the idle pass sees it: a state, and a cancel that drops
// the edit (or fails, when told to).
class StubRecordForm : public QWidget, public TIdleCancellable {
public:
  enum State { Browse, Insert, Edit };

  // The log is kept by reference, so it must outlive the form.
  StubRecordForm(const QString &name, State state, QStringList &log) : m_state(state), m_log(log) {
    setObjectName(name);
  }

  bool InInsertOrEditState() const override { return m_state != Browse; }
  void CancelForIdle() override {
    // Logged before anything can throw, so a cancel that fails still leaves its name in the log.
    m_log.append(objectName());
    if (Fail)
      Fail();
    if (OnCancel)
      OnCancel();
    // Reached only if neither hook threw; after a failure the form stays in its edit.
    m_state = Browse;
  }
  State FormState() const { return m_state; }

  // Meant to throw; when empty, the cancel goes through.
  std::function<void()> Fail;
  // Runs while the form still counts as editing, for instance to roll back the transaction behind
  // the edit.
  std::function<void()> OnCancel;

private:
  State m_state;
  QStringList &m_log;
};

// The macro is a string literal joined to the path at compile time. Each variant has a folder of
// its own, because the file name is the same for all.
QString ScriptedLibrary(const QString &variant) {
  return QStringLiteral(TAVIMOR_SCRIPTED_IDLE_MONITORS "/%1/libTavimor.so").arg(variant);
}

// Whether the dynamic loader still holds the file (without loading it).
bool LoadedInProcess(const QString &path) {
  // With RTLD_NOLOAD, dlopen returns a handle only for a library that is already in memory. That
  // handle adds a reference, which dlclose gives back; otherwise the check itself would keep the
  // library loaded.
  void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle)
    dlclose(handle);
  return handle != nullptr;
}

// A data module on a program folder of its own, with record forms as its
// main window's children and a main window that the close hook closes.
class IdleMonitorTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    dm = std::make_unique<TMainDM>();
    dm->SetProgramFolder(folder.path());
    // Reads the list at each call, so forms added after SetUp are seen by the next pass.
    dm->ChildWindows = [this] { return children; };
    dm->CloseMainWindow = [this] {
      // Logged as well as done, so tests can check that closing comes after the cancels.
      log.append(QStringLiteral("close"));
      mainWindow.close();
    };
    // Shown from the start, so that a hidden window later means the pass closed it.
    mainWindow.show();
  }

  void TearDown() override {
    // The data module goes first, because its destructor may still call the library's uninstall,
    // which counts in the record. The child windows have no parent and are deleted here. The
    // test's own handle on the library is released last.
    dm.reset();
    qDeleteAll(children);
    if (scriptHandle.isLoaded())
      scriptHandle.unload();
  }

  QString LibraryPath() const { return folder.filePath(QStringLiteral("libTavimor.so")); }

  // Puts a built library into the program folder under the real name.
  void PutLibrary(const QString &source) {
    // QFile::copy does not overwrite, so a test can put only one library into its folder.
    ASSERT_TRUE(QFile::copy(source, LibraryPath())) << source.toStdString();
  }

  // The complete stand-in, answering from `script`; it is loaded here first
  // so that the record is in place before the data module asks it anything.
  void PutScriptedLibrary() {
    // The test and the data module open the same path, and the loader keeps one image of it, so
    // the record set here is the one the data module's calls reach. This handle also keeps the
    // image in memory when the data module frees its own, so the record stays connected over
    // several loads.
    PutLibrary(ScriptedLibrary(QStringLiteral("complete")));
    scriptHandle.setFileName(LibraryPath());
    ASSERT_TRUE(scriptHandle.load()) << scriptHandle.errorString().toStdString();
    auto script = reinterpret_cast<ScriptIdleMonitorFunc>(scriptHandle.resolve("ScriptIdleMonitor"));
    ASSERT_NE(script, nullptr);
    // Passes the record's address. Tests later assign to the record as a whole, which changes the
    // answers without moving it.
    script(&record);
  }

  // The form gets no parent; the list holds it until TearDown, so a test must not delete it.
  StubRecordForm *AddForm(const QString &name, StubRecordForm::State state) {
    auto *form = new StubRecordForm(name, state, log);
    children.append(form);
    return form;
  }

  // Both inputs `idle` ago, as the data module reads the clock.
  void IdleFor(quint32 idle) {
    // IdleFor(20 * Minute) sets both inputs at 5000 and the clock at 1205000, which is 1200000 ms
    // or 20 minutes of idling.
    record.KbdTime = record.MouseTime = 5000;
    dm->CurrentTick = [idle] { return 5000 + idle; };
  }

  QTemporaryDir folder;
  TScriptedIdleMonitor record;
  QLibrary scriptHandle;
  QMainWindow mainWindow;
  QStringList log;
  QList<QWidget *> children;
  ScriptedMessages messages;
  // Declared last, so it would also be destroyed before the folder, record and log its work refers
  // to.
  std::unique_ptr<TMainDM> dm;
};

TEST_F(IdleMonitorTest, TimerWaitsTenSecondsAndIsOffAtCreation) {
  EXPECT_EQ(dm->IdleTimer->interval(), 10000);
  EXPECT_FALSE(dm->IdleTimer->isActive());
  EXPECT_EQ(dm->IdleTimer->objectName(), QStringLiteral("IdleTimer"));
}

// --- without a usable library idle handling is off

class AbsentIdleMonitorTest : public IdleMonitorTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(AbsentIdleMonitorTest, NothingIsCancelledOrClosedAndTheFirstTickStopsTheTimer) {
  const QString variant = QString::fromLatin1(GetParam());
  // The "none" case leaves the program folder empty; the others put in a library that lacks one
  // function.
  if (variant != QLatin1String("none"))
    PutLibrary(ScriptedLibrary(variant));
  AddForm(QStringLiteral("Editing"), StubRecordForm::Edit);
  AddForm(QStringLiteral("Inserting"), StubRecordForm::Insert);
  dm->IdleTime = 5;
  dm->CloseIdleTime = 10;
  // Over 35000 minutes by this clock, far beyond both limits, even when the unsigned difference is
  // taken from the all-bits time. If nothing is cancelled, that is because the library is unusable
  // and not because too little time has passed.
  dm->CurrentTick = [] { return 0x7FFFFFFFu; };

  dm->LoadIdleMonitor();

  EXPECT_FALSE(dm->IdleMonitorLoaded);
  EXPECT_FALSE(LoadedInProcess(LibraryPath())) << "an incomplete library is freed at once";
  EXPECT_FALSE(dm->IdleMonitor());
  EXPECT_EQ(dm->GetLastKeyboardTime(), AllBits);
  EXPECT_EQ(dm->GetLastMouseTime(), AllBits);
  EXPECT_FALSE(dm->InstallIdleMonitor());
  EXPECT_FALSE(dm->UninstallIdleMonitor());

  // The timer as the main window starts it after login, ticking quickly.
  dm->IdleTimer->setInterval(1);
  dm->IdleTimer->start();
  // Polls while events run, for up to 60 seconds; with the usual interval of 10 seconds each case
  // would wait that long for its first tick.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !dm->IdleTimer->isActive(); }, 60000));
  QCoreApplication::processEvents(); // nothing queued starts it again
  EXPECT_FALSE(dm->IdleTimer->isActive());
  EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char(',')).toStdString();
  EXPECT_TRUE(mainWindow.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Variants, AbsentIdleMonitorTest,
                         ::testing::Values("none", "without-GetKbdTime", "without-GetMouseTime",
                                           "without-InstallMonitor", "without-UninstallMonitor",
                                           "without-GetCurrentFocus", "without-GetProcessId",
                                           "without-GetCurCaretPos"),
                         [](const auto &info) {
                           std::string name = info.param;
                           // Names of parameterized tests may hold only letters, digits and
                           // underscores, so the hyphens of the folder names are replaced.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// --- loading, installing and unloading a complete library

TEST_F(IdleMonitorTest, LoadedWhetherOrNotTheWatchStarted) {
  PutScriptedLibrary();
  for (int installResult : {1, 0}) {
    SCOPED_TRACE(installResult);
    // The new module is built before the old one is destroyed, and the old one may still count an
    // uninstall in the record. That is why the record is cleared only after this step.
    dm = std::make_unique<TMainDM>();
    dm->SetProgramFolder(folder.path());
    record = {};
    record.InstallResult = installResult;
    record.KbdTime = 123;
    record.MouseTime = 456;

    dm->LoadIdleMonitor();

    // Loaded means that the library is usable; an install that answers 0 does not change it.
    EXPECT_TRUE(dm->IdleMonitorLoaded);
    EXPECT_EQ(record.InstallCalls, 1);
    EXPECT_EQ(dm->GetLastKeyboardTime(), 123u);
    EXPECT_EQ(dm->GetLastMouseTime(), 456u);
    // A direct call passes on the library's own answer, which loading does not let decide the
    // outcome.
    EXPECT_EQ(dm->InstallIdleMonitor(), installResult != 0);
  }
}

TEST_F(IdleMonitorTest, UninstallReportsTheLibrarysAnswerAndFreesIt) {
  PutScriptedLibrary();
  for (int uninstallResult : {1, 0}) {
    SCOPED_TRACE(uninstallResult);
    // The same data module is used in both rounds, so the second round also shows that the library
    // can be loaded again after it was freed.
    record = {};
    record.UninstallResult = uninstallResult;
    dm->LoadIdleMonitor();

    EXPECT_EQ(dm->UninstallIdleMonitor(), uninstallResult != 0);
    EXPECT_EQ(record.UninstallCalls, 1);
    // Freed: nothing left to uninstall.
    EXPECT_FALSE(dm->UninstallIdleMonitor());
    // The second call answers false without reaching the library, so the count stays at 1,
    // whatever the first call answered.
    EXPECT_EQ(record.UninstallCalls, 1);
  }
}

struct DestructionCase {
  const char *name;
  std::function<void(TMainDM &)> before;
  // Calls over the whole life of the data module, its destructor included.
  int uninstallCalls;
};
// GoogleTest finds PrintTo by the argument's type and prints the name in messages in place of the
// raw bytes.
void PrintTo(const DestructionCase &c, std::ostream *os) { *os << c.name; }

class IdleMonitorDestructionTest : public IdleMonitorTest,
                                   public ::testing::WithParamInterface<DestructionCase> {};

TEST_P(IdleMonitorDestructionTest, UninstallsOnlyWhatIsStillInstalled) {
  PutScriptedLibrary();
  GetParam().before(*dm);
  dm.reset();
  EXPECT_EQ(record.UninstallCalls, GetParam().uninstallCalls);
}

// After an explicit uninstall the total stays 1, so the destructor added none. Reading a time
// loads the library but does not install the watch, so there is nothing to undo and the count is
// 0.
INSTANTIATE_TEST_SUITE_P(Cases, IdleMonitorDestructionTest,
                         ::testing::Values(DestructionCase{"InstalledAtStartUp",
                                                           [](TMainDM &dm) { dm.LoadIdleMonitor(); }, 1},
                                           DestructionCase{"AlreadyUninstalled",
                                                           [](TMainDM &dm) {
                                                             dm.LoadIdleMonitor();
                                                             dm.UninstallIdleMonitor();
                                                           },
                                                           1},
                                           DestructionCase{"LoadedOnlyToReadTimes",
                                                           [](TMainDM &dm) { dm.GetLastKeyboardTime(); }, 0},
                                           DestructionCase{"NeverLoaded", [](TMainDM &) {}, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- idle minutes: cancel and close

struct IdleCase {
  const char *name;
  // The times of the last inputs and the present are ticks in milliseconds, while the two limits
  // below are whole minutes.
  quint32 kbd;
  quint32 mouse;
  quint32 now;
  int idleTime;
  int closeIdleTime;
  bool cancelled;
  bool closed;
};
void PrintTo(const IdleCase &c, std::ostream *os) { *os << c.name; }

class IdleMinutesTest : public IdleMonitorTest, public ::testing::WithParamInterface<IdleCase> {};

// Idle time runs from the more recent of the two inputs, is rounded to whole minutes, and acts
// when it reaches a limit: exactly 5 against a limit of 5 already cancels.
TEST_P(IdleMinutesTest, CancelsAndClosesAtTheRoundedIdleMinutes) {
  const IdleCase &c = GetParam();
  PutScriptedLibrary();
  dm->LoadIdleMonitor();
  ASSERT_TRUE(dm->IdleMonitorLoaded);
  StubRecordForm *form = AddForm(QStringLiteral("Editing"), StubRecordForm::Edit);
  record.KbdTime = c.kbd;
  record.MouseTime = c.mouse;
  dm->CurrentTick = [now = c.now] { return now; };
  dm->IdleTime = c.idleTime;
  dm->CloseIdleTime = c.closeIdleTime;

  dm->IdleTimerTimer();

  // The cancel is listed before the close, so the comparison also checks their order.
  QStringList expected;
  if (c.cancelled)
    expected << QStringLiteral("Editing");
  if (c.closed)
    expected << QStringLiteral("close");
  EXPECT_EQ(log, expected);
  EXPECT_EQ(form->FormState(), c.cancelled ? StubRecordForm::Browse : StubRecordForm::Edit);
  EXPECT_EQ(mainWindow.isVisible(), !c.closed);
  // The test calls the pass directly and never starts the timer, so an active timer here was
  // started by the data module.
  EXPECT_TRUE(dm->IdleTimer->isActive()) << "the timer runs again after the pass";
}

// Any tick far from the wrap would do; the cases count from it.
constexpr quint32 T0 = 1000000;
// Adding one minute to this tick gives exactly 0. A present of 4 minutes is therefore 5 minutes
// after it, and a present of 0 is one minute after it.
constexpr quint32 NearWrap = AllBits - Minute + 1; // one minute before the tick wraps

// Halves go to the even minute: 4.5 becomes 4 and misses a limit of 5, 5.5 becomes 6 and meets 6,
// 9.5 becomes 10 and closes at 10, and 10.5 becomes 10 and misses 11. In the two "Recent" cases
// one input is 20 minutes old and the other 2, so the idle time is 2 minutes and the edit stays.
// When the close limit is reached, the cancel limit is too, and both happen in one pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdleMinutesTest,
    ::testing::Values(
        IdleCase{"FourMinutes31RoundsUpToFive", T0, T0, T0 + 4 * Minute + 31 * Second, 5, 60, true, false},
        IdleCase{"FourMinutes30IsAHalfAndRoundsToEvenFour", T0, T0, T0 + 4 * Minute + 30 * Second, 5, 60,
                 false, false},
        IdleCase{"FiveMinutes30IsAHalfAndRoundsToEvenSix", T0, T0, T0 + 5 * Minute + 30 * Second, 6, 60, true,
                 false},
        IdleCase{"FiveMinutes29RoundsDownToFive", T0, T0, T0 + 5 * Minute + 29 * Second, 6, 60, false, false},
        IdleCase{"RecentMouseKeepsEditsDespiteOldKeyboard", T0, T0 + 18 * Minute, T0 + 20 * Minute, 5, 60,
                 false, false},
        IdleCase{"RecentKeyboardKeepsEditsDespiteOldMouse", T0 + 18 * Minute, T0, T0 + 20 * Minute, 5, 60,
                 false, false},
        IdleCase{"TickWrappedSinceTheInput", NearWrap, NearWrap, 4 * Minute, 5, 60, true, false},
        IdleCase{"TickWrappedJustAfterTheInput", NearWrap, NearWrap, 0, 5, 60, false, false},
        IdleCase{"CloseTimeReachedCancelsThenCloses", T0, T0, T0 + 10 * Minute, 5, 10, true, true},
        IdleCase{"NineMinutes30RoundsToEvenTenAndCloses", T0, T0, T0 + 9 * Minute + 30 * Second, 5, 10, true,
                 true},
        IdleCase{"TenMinutes30RoundsToEvenTenShortOfEleven", T0, T0, T0 + 10 * Minute + 30 * Second, 5, 11,
                 true, false},
        IdleCase{"JustUsed", T0, T0, T0 + 10 * Second, 5, 10, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// --- the cancel pass over the main window's children

TEST_F(IdleMonitorTest, CancelsOpenEditsInWindowOrderAndLeavesBrowsingFormsAlone) {
  PutScriptedLibrary();
  dm->LoadIdleMonitor();
  // Between the two limits of 5 and 60 minutes, so the pass cancels and the main window stays
  // open.
  IdleFor(20 * Minute);
  dm->IdleTime = 5;
  dm->CloseIdleTime = 60;

  StubRecordForm *editing = AddForm(QStringLiteral("Editing"), StubRecordForm::Edit);
  StubRecordForm *browsing = AddForm(QStringLiteral("Browsing"), StubRecordForm::Browse);
  // It does not implement TIdleCancellable, so the pass has to step over it and go on to the forms
  // behind it.
  children.append(new QWidget); // a child window that is no record form
  StubRecordForm *inserting = AddForm(QStringLiteral("Inserting"), StubRecordForm::Insert);
  // A form inside the sub-window frame the MDI area gives it.
  auto *wrapped = new StubRecordForm(QStringLiteral("InSubWindow"), StubRecordForm::Edit, log);
  // The list holds only the frame, so the pass has to look at the widget inside it. The frame owns
  // that widget and deletes it with itself in TearDown.
  auto *sub = new QMdiSubWindow;
  sub->setWidget(wrapped);
  children.append(sub);

  dm->IdleTimerTimer();

  // The browsing form's name is missing, so its cancel was not even called.
  EXPECT_EQ(log, (QStringList{QStringLiteral("Editing"), QStringLiteral("Inserting"),
                              QStringLiteral("InSubWindow")}));
  for (StubRecordForm *form : {editing, browsing, inserting, wrapped})
    EXPECT_EQ(form->FormState(), StubRecordForm::Browse) << form->objectName().toStdString();
  EXPECT_TRUE(messages.Shown().isEmpty()) << "nobody is there to answer";
  EXPECT_TRUE(mainWindow.isVisible());
}

struct FailureCase {
  const char *name;
  std::function<void()> fail;
};
void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class FailingCancelTest : public IdleMonitorTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingCancelTest, OtherFormsAreStillCancelledAndTheMainWindowClosed) {
  PutScriptedLibrary();
  dm->LoadIdleMonitor();
  // Exactly the close limit, so this one pass has both to cancel and to close.
  IdleFor(30 * Minute);
  dm->IdleTime = 5;
  dm->CloseIdleTime = 30;
  StubRecordForm *before = AddForm(QStringLiteral("Before"), StubRecordForm::Edit);
  // The failing form stands between two others, so the test sees both what ran before the failure
  // and what must still run after it.
  AddForm(QStringLiteral("Failing"), StubRecordForm::Edit)->Fail = GetParam().fail;
  StubRecordForm *after = AddForm(QStringLiteral("After"), StubRecordForm::Insert);

  // The pass normally runs from a timer, where an exception would escape into Qt's event loop, so
  // it has to deal with every failure itself.
  EXPECT_NO_THROW(dm->IdleTimerTimer());

  EXPECT_EQ(log, (QStringList{QStringLiteral("Before"), QStringLiteral("Failing"), QStringLiteral("After"),
                              QStringLiteral("close")}));
  EXPECT_EQ(before->FormState(), StubRecordForm::Browse);
  EXPECT_EQ(after->FormState(), StubRecordForm::Browse);
  EXPECT_TRUE(dm->IdleTimer->isActive());
}

// Covers the program's own exceptions as well as standard ones, so handling only one family would
// not pass. Each lambda throws when the form is cancelled, not when the case is built.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailingCancelTest,
    ::testing::Values(FailureCase{"Exception", [] { throw Exception(QStringLiteral("cancel failed")); }},
                      FailureCase{"Abort", [] { Abort(); }},
                      FailureCase{"DatabaseError",
                                  [] {
                                    throw EDatabaseError(QStringLiteral("server closed the connection"),
                                                         QStringLiteral("08006"));
                                  }},
                      FailureCase{"StandardException", [] { throw std::runtime_error("cancel failed"); }},
                      FailureCase{"OutOfMemory", [] { throw std::bad_alloc(); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IdleMonitorTest, TheRunningTimerDrivesThePass) {
  PutScriptedLibrary();
  dm->LoadIdleMonitor();
  IdleFor(6 * Minute);
  dm->IdleTime = 5;
  StubRecordForm *form = AddForm(QStringLiteral("Editing"), StubRecordForm::Edit);

  // One millisecond in place of ten seconds; here the pass is reached through the timer and not by
  // a direct call.
  dm->IdleTimer->setInterval(1);
  dm->IdleTimer->start();
  ASSERT_TRUE(QTest::qWaitFor([form] { return form->FormState() == StubRecordForm::Browse; }, 60000));
  // The timer is still running after a pass that had work to do, unlike the case without a
  // library, where the first tick stops it.
  EXPECT_TRUE(dm->IdleTimer->isActive());
}

// --- the real library

TEST_F(IdleMonitorTest, RealLibraryLoadsAndIsFreedWithTheDataModule) {
  // The scripted handle is not used here, so the data module alone keeps the library loaded and
  // the check after its destruction means something.
  PutLibrary(QStringLiteral(TAVIMOR_IDLE_MONITOR_FILE));
  dm->LoadIdleMonitor();
  ASSERT_TRUE(dm->IdleMonitorLoaded);
  EXPECT_TRUE(LoadedInProcess(LibraryPath()));

  dm.reset();

  EXPECT_FALSE(LoadedInProcess(LibraryPath()));
  // Input after the unload must not reach code of the freed library.
  QLineEdit edit;
  edit.show();
  // A watch left behind would be called for these events and run code that is no longer mapped.
  // The typed letter shows that input still arrives normally.
  QTest::keyClick(&edit, Qt::Key_A);
  QTest::mouseClick(&edit, Qt::LeftButton);
  EXPECT_EQ(edit.text(), QStringLiteral("a"));
}

TEST_F(IdleMonitorTest, InstallingStartsTheIdleCountAfresh) {
  PutLibrary(QStringLiteral(TAVIMOR_IDLE_MONITOR_FILE));
  // Loaded early, only to read the times; installed later.
  const quint32 loaded = dm->GetLastKeyboardTime();
  // All bits would mean that the library could not be loaded, and the comparisons below would say
  // nothing.
  ASSERT_NE(loaded, AllBits);
  // The deadline only keeps a tick that never moves from holding the test.
  QDeadlineTimer deadline(60000);
  // Waits until the tick is at least 5 ms past the first stamp, so a stamp made by installing can
  // be told from the one made at loading.
  while (IdleMonitorTick() - loaded < 5) {
    ASSERT_FALSE(deadline.hasExpired());
    QTest::qWait(1);
  }

  const quint32 before = IdleMonitorTick();
  ASSERT_TRUE(dm->InstallIdleMonitor());
  const quint32 keyboard = dm->GetLastKeyboardTime(), mouse = dm->GetLastMouseTime();
  const quint32 after = IdleMonitorTick();
  // Stamped while installing: between the ticks read before and after.
  for (quint32 last : {keyboard, mouse}) {
    EXPECT_GE(last - loaded, 5u);
    // One unsigned comparison checks both ends. With before 100 and after 103, a stamp of 98 gives
    // 98 - 100, which wraps to 4294967294 and fails, as does a stamp of 104, which gives 4.
    EXPECT_LE(last - before, after - before);
  }
}

struct InputCase {
  const char *name;
  std::function<void(QLineEdit &, QPushButton &)> act;
  // This flag and the next say which of the two times must move; the other must keep its old value
  // exactly.
  bool keyboard;
  bool mouse;
};
void PrintTo(const InputCase &c, std::ostream *os) { *os << c.name; }

class RealInputTest : public IdleMonitorTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(RealInputTest, InputMovesTheTimeOfItsKindOnly) {
  PutLibrary(QStringLiteral(TAVIMOR_IDLE_MONITOR_FILE));
  QWidget window;
  auto *edit = new QLineEdit(&window);
  auto *button = new QPushButton(QStringLiteral("OK"), &window);
  // Both widgets start at the window's top left corner, so the button is moved down to keep it off
  // the edit.
  button->move(0, 40);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  dm->LoadIdleMonitor();
  ASSERT_TRUE(dm->IdleMonitorLoaded);

  // Taken after loading, since installing the watch stamps both times itself.
  const quint32 keyboard = dm->GetLastKeyboardTime();
  const quint32 mouse = dm->GetLastMouseTime();
  // Let the tick move on, so that new input gets a different stamp (the
  // deadline only keeps a tick that never moves from holding the test).
  QDeadlineTimer deadline(60000);
  // Both times need the wait: input within the same millisecond as the old stamp would leave the
  // value unchanged and look as if it had not been noticed.
  while (IdleMonitorTick() - keyboard < 2 || IdleMonitorTick() - mouse < 2) {
    ASSERT_FALSE(deadline.hasExpired());
    QTest::qWait(1);
  }

  // The input is enclosed by two readings of the tick, so a new stamp must fall between them; an
  // older one wraps to a huge difference and fails.
  const quint32 before = IdleMonitorTick();
  GetParam().act(*edit, *button);
  const quint32 keyboardAfter = dm->GetLastKeyboardTime(), mouseAfter = dm->GetLastMouseTime();
  const quint32 now = IdleMonitorTick();

  EXPECT_EQ(keyboardAfter != keyboard, GetParam().keyboard);
  EXPECT_EQ(mouseAfter != mouse, GetParam().mouse);
  // A new stamp is the tick of the input: between the ticks read around it.
  if (GetParam().keyboard)
    EXPECT_LE(keyboardAfter - before, now - before);
  if (GetParam().mouse)
    EXPECT_LE(mouseAfter - before, now - before);
}

// Press and release are also tried alone, so a watch that noticed only one half of a click would
// be caught. In each single-kind case the other time has to stand still; the last case moves both.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealInputTest,
    ::testing::Values(
        InputCase{"KeyClick", [](QLineEdit &e, QPushButton &) { QTest::keyClick(&e, Qt::Key_X); }, true,
                  false},
        InputCase{"KeyPressAlone", [](QLineEdit &e, QPushButton &) { QTest::keyPress(&e, Qt::Key_A); }, true,
                  false},
        InputCase{"KeyReleaseAlone", [](QLineEdit &e, QPushButton &) { QTest::keyRelease(&e, Qt::Key_A); },
                  true, false},
        InputCase{"MouseClick", [](QLineEdit &, QPushButton &b) { QTest::mouseClick(&b, Qt::LeftButton); },
                  false, true},
        InputCase{"MousePressAlone",
                  [](QLineEdit &, QPushButton &b) { QTest::mousePress(&b, Qt::LeftButton); }, false, true},
        InputCase{"MouseReleaseAlone",
                  [](QLineEdit &, QPushButton &b) { QTest::mouseRelease(&b, Qt::LeftButton); }, false, true},
        InputCase{"MouseMove", [](QLineEdit &e, QPushButton &) { QTest::mouseMove(&e, QPoint(5, 5)); }, false,
                  true},
        InputCase{"WheelTurn",
                  [](QLineEdit &e, QPushButton &) {
                    const QPoint at(5, 5);
                    // An angle of 120 is one usual notch of a wheel. The event is built by hand,
                    // and sendEvent returns only after it has been handled, so the stamp is in
                    // place when the times are read.
                    QWheelEvent wheel(at, e.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                                      Qt::NoModifier, Qt::NoScrollPhase, false);
                    QApplication::sendEvent(&e, &wheel);
                  },
                  false, true},
        InputCase{"MouseDoubleClick",
                  [](QLineEdit &e, QPushButton &) { QTest::mouseDClick(&e, Qt::LeftButton); }, false, true},
        InputCase{"KeyboardAndMouse",
                  [](QLineEdit &e, QPushButton &b) {
                    QTest::mouseClick(&b, Qt::LeftButton);
                    QTest::keyClicks(&e, QStringLiteral("typed"));
                  },
                  true, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IdleMonitorTest, RealLibraryCancelsOnlyOnceTheUserHasBeenAwayLongEnough) {
  PutLibrary(QStringLiteral(TAVIMOR_IDLE_MONITOR_FILE));
  QLineEdit edit;
  edit.show();
  dm->LoadIdleMonitor();
  ASSERT_TRUE(dm->IdleMonitorLoaded);
  StubRecordForm *form = AddForm(QStringLiteral("Editing"), StubRecordForm::Edit);
  dm->IdleTime = 5;
  dm->CloseIdleTime = 60;
  // Typed after loading, so the library sees it and the last input is only moments old.
  QTest::keyClicks(&edit, QStringLiteral("still here"));

  dm->CurrentTick = nullptr; // the real clock: the user just typed
  dm->IdleTimerTimer();
  EXPECT_EQ(form->FormState(), StubRecordForm::Edit);

  // The clock is moved on instead of waiting: 5 minutes plus the few milliseconds since the typing
  // rounds to 5, which meets the cancel limit but not the 60 for closing.
  dm->CurrentTick = [] { return IdleMonitorTick() + 5 * Minute; };
  dm->IdleTimerTimer();
  EXPECT_EQ(form->FormState(), StubRecordForm::Browse);
  EXPECT_TRUE(mainWindow.isVisible());
}

// --- a real edit lock is released by the pass

class IdleLockTest : public DataAccessTest {};

TEST_F(IdleLockTest, CancelledEditNoLongerHoldsTheRowLock) {
  QTemporaryDir folder;
  ASSERT_TRUE(QFile::copy(QStringLiteral(TAVIMOR_IDLE_MONITOR_FILE),
                          folder.filePath(QStringLiteral("libTavimor.so"))));
  TMainDM dm;
  dm.SetProgramFolder(folder.path());
  dm.LoadIdleMonitor();
  ASSERT_TRUE(dm.IdleMonitorLoaded);

  // A record form in edit: its transaction holds the row.
  QStringList log;
  StubRecordForm form(QStringLiteral("JobForm"), StubRecordForm::Edit, log);
  // The update takes the row's lock, which PostgreSQL holds until the transaction ends; only the
  // rollback in OnCancel releases it.
  conn.BeginTrans();
  conn.Exec(QStringLiteral(R"(UPDATE "Job" SET "Description" = 'half typed' WHERE "JobID" = 1)"));
  form.OnCancel = [this] { conn.RollbackTrans(); };
  dm.ChildWindows = [&form] { return QList<QWidget *>{&form}; };

  // A second connection is needed, because a session is never blocked by its own row locks.
  TADOConnection other;
  OpenOther(other);
  // Without a timeout the blocked update would wait for the lock, and the test would hang, since
  // the pass that frees it comes later in this same thread.
  other.Execute(QStringLiteral("SET lock_timeout = '100ms'"));
  // It changes another column than the edit does, yet still conflicts, because the lock covers the
  // whole row.
  const QString update = QStringLiteral(R"(UPDATE "Job" SET "Notes" = 'other user' WHERE "JobID" = 1)");
  try {
    other.Exec(update);
    ADD_FAILURE() << "the row should be locked by the edit";
  } catch (const EDatabaseError &e) {
    // PostgreSQL's code for a lock that was not available, so another database error cannot pass
    // for the expected one.
    EXPECT_EQ(e.SqlState(), QStringLiteral("55P03"));
  }

  dm.IdleTime = 5;
  // Six minutes past the real tick, over the limit of 5 whenever in the test the library was
  // installed.
  dm.CurrentTick = [] { return IdleMonitorTick() + 6 * Minute; };
  dm.IdleTimerTimer();

  EXPECT_EQ(log, QStringList{QStringLiteral("JobForm")});
  // The same statement that was refused before now goes through, which shows that the lock is
  // gone.
  EXPECT_NO_THROW(other.Exec(update));
  // The half typed text was rolled back with the edit, so the stored description is the old one.
  EXPECT_EQ(Scalar(QStringLiteral(R"(SELECT "Description" FROM "Job" WHERE "JobID" = 1)")),
            QStringLiteral("Replace lamp"));
  EXPECT_TRUE(messages.Shown().isEmpty());
}

struct LaterTickCase {
  const char *label;
  quint32 own;
  quint32 desktop;
  // The expected result, which is not always the larger number, since a tick after the wrap is
  // small.
  quint32 later;
};

class LaterIdleTickTest : public ::testing::TestWithParam<LaterTickCase> {};

// The library takes the later of this program's last input and the
// desktop's: input in another program keeps an edit here alive.
TEST_P(LaterIdleTickTest, IsTheMoreRecentInputWhereverItWas) {
  const LaterTickCase &c = GetParam();
  EXPECT_EQ(LaterIdleTick(c.own, c.desktop), c.later);
  // Asked in both orders, so the answer must not depend on which argument is the program's own.
  EXPECT_EQ(LaterIdleTick(c.desktop, c.own), c.later);
}

// In the wrap cases the smaller number is the later tick: 2 minutes comes 180001 ms after AllBits
// - Minute, and one second comes 6001 ms after AllBits - 5 * Second. A plain maximum would pick
// the older tick in both.
INSTANTIATE_TEST_SUITE_P(
    Ticks, LaterIdleTickTest,
    ::testing::Values(LaterTickCase{"desktop_input_after_ours", 10 * Minute, 25 * Minute, 25 * Minute},
                      LaterTickCase{"our_input_after_the_desktops", 30 * Minute, 25 * Minute, 30 * Minute},
                      LaterTickCase{"same_moment", 7 * Second, 7 * Second, 7 * Second},
                      LaterTickCase{"desktop_after_the_wrap", AllBits - Minute, 2 * Minute, 2 * Minute},
                      LaterTickCase{"ours_after_the_wrap", Second, AllBits - 5 * Second, Second}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
