#include "DMMain.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// --- the restart switch -------------------------------------------------------

struct SwitchCase {
  const char *name;
  QStringList arguments; // the program path first
  bool closing;
};

void PrintTo(const SwitchCase &c, std::ostream *os) { *os << c.name; }

class UpdatedSwitch : public ::testing::TestWithParam<SwitchCase> {};

const QString kProgram = QStringLiteral("/opt/tavimor/tavimor");

INSTANTIATE_TEST_SUITE_P(
    CommandLines, UpdatedSwitch,
    ::testing::Values(
        SwitchCase{"NoArguments", {kProgram}, true},
        SwitchCase{"MinusUpperCase", {kProgram, QStringLiteral("-UPDATED")}, false},
        SwitchCase{"MinusLowerCase", {kProgram, QStringLiteral("-updated")}, false},
        SwitchCase{"SlashMixedCase", {kProgram, QStringLiteral("/UpDaTeD")}, false},
        SwitchCase{"AfterOtherArguments", {kProgram, QStringLiteral("report.pdf"), QStringLiteral("/updated")}, false},
        SwitchCase{"WithoutSwitchCharacter", {kProgram, QStringLiteral("UPDATED")}, true},
        SwitchCase{"DoubleMinus", {kProgram, QStringLiteral("--UPDATED")}, true},
        SwitchCase{"LongerWord", {kProgram, QStringLiteral("-UPDATEDNOW")}, true},
        SwitchCase{"OnlyInTheProgramPath", {QStringLiteral("-UPDATED")}, true},
        SwitchCase{"OtherSwitch", {kProgram, QStringLiteral("-UPDATE")}, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(UpdatedSwitch, OnlyTheRestartSwitchLetsASecondInstanceRun) {
  EXPECT_EQ(HasUpdatedSwitch(GetParam().arguments), !GetParam().closing);
  TMainDM dm;
  dm.ApplicationInstancesRejected(GetParam().arguments);
  EXPECT_EQ(dm.Closing, GetParam().closing);
}

// --- guards in one process ----------------------------------------------------

// A private runtime folder, so no test meets a real running program.
class SingleInstanceTest : public ::testing::Test {
protected:
  std::unique_ptr<TSingleInstance> guard() const {
    return std::make_unique<TSingleInstance>(QStringLiteral("Tavimor-test"), runtime.path());
  }
  // Waits for the command line a running guard receives.
  static QStringList received(QSignalSpy &spy) {
    if (spy.isEmpty() && !spy.wait(60000))
      return {QStringLiteral("<nothing received>")};
    return spy.takeFirst().at(0).toStringList();
  }

  QTemporaryDir runtime;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsCommandLineToTheRunningOne) {
  auto first = guard();
  ASSERT_FALSE(first->Start({kProgram}));
  EXPECT_TRUE(first->IsPrimary());
  QSignalSpy spy(first.get(), &TSingleInstance::CommandLineReceived);

  const QStringList lines[] = {
      {kProgram},
      {kProgram, QStringLiteral("-UPDATED")},
      {kProgram, QStringLiteral("C:\\Plans\\Level 2.pdf"), QString(), QStringLiteral("Grünwald – Zürich")},
      {kProgram, QString(70000, QLatin1Char('x'))},
  };
  for (const QStringList &line : lines) {
    auto later = guard();
    EXPECT_TRUE(later->Start(line));
    EXPECT_FALSE(later->IsPrimary());
    EXPECT_EQ(received(spy), line);
  }
}

TEST_F(SingleInstanceTest, TheNameIsFreeOnceTheRunningOneEnds) {
  auto first = guard();
  ASSERT_FALSE(first->Start({kProgram}));
  first.reset();
  auto next = guard();
  EXPECT_FALSE(next->Start({kProgram}));
  EXPECT_TRUE(next->IsPrimary());
}

TEST_F(SingleInstanceTest, ARestartedInstanceTakesOverWhenTheOldOneEnds) {
  auto old = guard();
  ASSERT_FALSE(old->Start({kProgram}));
  auto restarted = guard();
  ASSERT_TRUE(restarted->Start({kProgram, QStringLiteral("-UPDATED")}));
  restarted->TakeOverWhenFree(10);
  // A few tries while the old one runs.
  auto *retry = restarted->findChild<QTimer *>(QStringLiteral("TakeOverTimer"));
  ASSERT_TRUE(retry);
  int tries = 0;
  QObject::connect(retry, &QTimer::timeout, [&tries] { ++tries; });
  EXPECT_TRUE(QTest::qWaitFor([&tries] { return tries >= 3; }, 60000));
  EXPECT_FALSE(restarted->IsPrimary()) << "the old instance still runs";

  old.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return restarted->IsPrimary(); }, 60000));
  QSignalSpy spy(restarted.get(), &TSingleInstance::CommandLineReceived);
  auto third = guard();
  EXPECT_TRUE(third->Start({kProgram, QStringLiteral("third")}));
  EXPECT_EQ(received(spy), (QStringList{kProgram, QStringLiteral("third")}));
}

TEST_F(SingleInstanceTest, AFolderWithoutRoomForTheLockDoesNotStopTheProgram) {
  TSingleInstance g(QStringLiteral("Tavimor-test"), runtime.filePath(QStringLiteral("no/such/folder")));
  EXPECT_FALSE(g.Start({kProgram}));
}

TEST(SingleInstanceName, IsPerOperatingSystemUser) {
  const QString name = TSingleInstance::DefaultName();
  EXPECT_TRUE(name.startsWith(QStringLiteral("Tavimor-")));
  EXPECT_GT(name.size(), 8);
}

// --- the program itself -------------------------------------------------------

// The built program, started from an empty program folder of its own (so a
// start that went on would wait in the connections dialog) with a private
// runtime folder.
//
// The limits of the waits below are caps that only keep a fault from holding
// the test: a program starting on a busy machine takes its time.
class ProgramInstanceTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(runtime.isValid() && programFolder.isValid());
    program = programFolder.filePath(QStringLiteral("tavimor"));
    const QByteArray built = QFile::encodeName(QStringLiteral(TAVIMOR_PROGRAM));
    if (::link(built.constData(), QFile::encodeName(program).constData()) != 0) {
      ASSERT_TRUE(QFile::copy(QStringLiteral(TAVIMOR_PROGRAM), program));
    }
  }
  void TearDown() override {
    for (auto &p : processes)
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
  }
  // errors: standard error kept to read, not passed on.
  QProcess &start(const QStringList &arguments, bool errors = false) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(errors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    p->start(program, arguments);
    EXPECT_TRUE(p->waitForStarted(60000));
    processes.push_back(std::move(p));
    return *processes.back();
  }
  // A guard in this process under the name of a program folder (the
  // program's own by default) in the program's runtime folder.
  std::unique_ptr<TSingleInstance> guard(const QString &folder = {}) const {
    return std::make_unique<TSingleInstance>(TSingleInstance::NameFor(folder.isEmpty() ? programFolder.path() : folder),
                                             runtime.path());
  }
  QString socketPath() const {
    return QDir(runtime.path()).filePath(TSingleInstance::NameFor(programFolder.path()));
  }
  // True while the program listens for later starts. Only looks: a guard
  // here would claim the name for a moment and could turn the program away.
  bool programIsRunning() const {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    return socket.waitForConnected(200);
  }

  QTemporaryDir runtime;
  QTemporaryDir programFolder;
  QString program;
  std::vector<std::unique_ptr<QProcess>> processes;
};

struct ProgramCase {
  const char *name;
  QStringList arguments;
  bool runsBeside;
};

void PrintTo(const ProgramCase &c, std::ostream *os) { *os << c.name; }

class SecondProgramStart : public ProgramInstanceTest, public ::testing::WithParamInterface<ProgramCase> {};

INSTANTIATE_TEST_SUITE_P(
    Switches, SecondProgramStart,
    ::testing::Values(ProgramCase{"Plain", {}, false},
                      ProgramCase{"WithAFile", {QStringLiteral("Level 2.pdf")}, false},
                      ProgramCase{"MinusLowerCase", {QStringLiteral("-updated")}, true},
                      ProgramCase{"SlashUpperCase", {QStringLiteral("/UPDATED")}, true},
                      ProgramCase{"NotQuiteTheSwitch", {QStringLiteral("-UPDATEDX")}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(SecondProgramStart, EndsAtOnceUnlessRestarted) {
  const ProgramCase &c = GetParam();
  auto running = guard();
  ASSERT_FALSE(running->Start({kProgram}));
  QSignalSpy spy(running.get(), &TSingleInstance::CommandLineReceived);

  QProcess &second = start(c.arguments);

  ASSERT_TRUE(spy.wait(60000)) << "the running instance heard nothing";
  EXPECT_EQ(spy.takeFirst().at(0).toStringList(), QStringList{program} + c.arguments);
  if (!c.runsBeside) {
    EXPECT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    return;
  }
  // A restarted program goes on beside the running one, and once the old
  // instance is gone it is the running one (one that had ended would never
  // be).
  running.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return programIsRunning(); }, 60000));
  EXPECT_EQ(second.state(), QProcess::Running);
}

// A program of another folder, with its own connection file and so its own
// database, runs beside the one already running; the same program started
// again says where it already runs.
TEST_F(ProgramInstanceTest, AProgramOfAnotherFolderRunsBesideTheRunningOne) {
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  auto elsewhere = guard(other.path());
  ASSERT_FALSE(elsewhere->Start({kProgram}));
  QProcess &beside = start({});
  EXPECT_TRUE(QTest::qWaitFor([&] { return programIsRunning(); }, 60000));
  EXPECT_EQ(beside.state(), QProcess::Running);

  QProcess &again = start({}, true);
  ASSERT_TRUE(again.waitForFinished(60000));
  EXPECT_EQ(again.exitCode(), 0);
  EXPECT_TRUE(again.readAllStandardError().contains("Tavimor is already running from " +
                                                    QFile::encodeName(QDir(programFolder.path()).canonicalPath())));
}

TEST(SingleInstanceName, DiffersByProgramFolder) {
  QTemporaryDir one, two;
  EXPECT_NE(TSingleInstance::NameFor(one.path()), TSingleInstance::NameFor(two.path()));
  EXPECT_EQ(TSingleInstance::NameFor(one.path()), TSingleInstance::NameFor(one.path() + QStringLiteral("/.")));
  EXPECT_TRUE(TSingleInstance::NameFor(one.path()).startsWith(TSingleInstance::DefaultName() + QLatin1Char('-')));
}

TEST_F(ProgramInstanceTest, ACrashedFirstInstanceDoesNotStopTheNextStart) {
  QProcess &first = start({});
  ASSERT_TRUE(QTest::qWaitFor([&] { return programIsRunning(); }, 60000));
  first.kill(); // no clean-up: the lock and the socket stay behind
  ASSERT_TRUE(first.waitForFinished(60000));
  EXPECT_TRUE(QFile::exists(socketPath()));
  EXPECT_TRUE(QFile::exists(socketPath() + QStringLiteral(".lock")));

  QProcess &next = start({});
  EXPECT_TRUE(QTest::qWaitFor([&] { return programIsRunning(); }, 60000));
  EXPECT_EQ(next.state(), QProcess::Running);
}

} // namespace
