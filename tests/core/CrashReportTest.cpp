/*
 * Checks how an exception or a fatal signal becomes a question to the user and then a report.
 * Exceptions go straight to HandleCrashException, while signals are raised in a forked child,
 * whose crash file the parent then offers through OfferPendingCrashReports. ScriptedMessages
 * stands in for the message boxes, so answers are queued before the call that asks. An accepted
 * report goes to the registered wizard or, when there is none, to a file in the fixture's
 * temporary folder.
 */
#include "CrashReport.h"
#include "Exceptions.h"
#include "FormRegistry.h"
#include "ModalDriver.h"
#include "ScriptedMessages.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The exception's message goes between these two parts, and the tests compare the whole text, line
// breaks included.
const QString kQuestionStart = QStringLiteral("An unexpected exception was raised.\r\n\r\n");
const QString kQuestionEnd = QStringLiteral("\r\n\r\nWould you like to submit this to Tavimor?");

// The feedback wizard as the administration module will register it: it
// takes the report and ends when the user closes it.
class FeedbackWizard : public QDialog, public TBugReportReceiver {
public:
  FeedbackWizard() { setObjectName(QStringLiteral("TSubmitFeedbackWizardDlg")); }
  // The text is kept in a static because the wizard is already gone when the test looks at it.
  void SetBugReport(const QString &report) override { Received = report; }
  static inline QString Received;
  // A QPointer turns null when its object is destroyed, which lets a test see that the wizard was
  // freed without touching freed memory.
  static inline QPointer<FeedbackWizard> Last;
};

class CrashReportTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    SetCrashReportFolder(folder.path());
    // Being static, the text would otherwise carry over from an earlier test.
    FeedbackWizard::Received.clear();
  }
  void TearDown() override {
    // Done after every test, registered or not, so that the test of the saved file does not find a
    // wizard left by another.
    UnregisterFormClass(QStringLiteral("TSubmitFeedbackWizardDlg"));
    // The temporary folder is deleted with the fixture, so its path must not stay set beyond the
    // test.
    SetCrashReportFolder({});
  }
  static void RegisterWizard() {
    RegisterFormClass(QStringLiteral("TSubmitFeedbackWizardDlg"), [] {
      auto *wizard = new FeedbackWizard;
      FeedbackWizard::Last = wizard;
      return wizard;
    });
  }
  // Gives bare file names sorted by name; callers join them to the folder before opening one.
  QStringList Files(const QString &pattern) const {
    return QDir(folder.path()).entryList({pattern}, QDir::Files, QDir::Name);
  }
  // A file that can not be opened reads as an empty string, so the caller's check of the content
  // fails instead.
  static QString Read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // A child process that installs the handlers and dies of the signal; the
  // report it leaves is what the next start finds.
  void CrashChild(int sig) {
    // Installed before the fork because the child inherits the handlers. The parent takes its own
    // down right after, so a real crash of the test program is not caught by them.
    InstallFatalSignalHandlers();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      raise(sig);
      _exit(0); // not reached: the handler ends the process by the signal
    }
    UninstallFatalSignalHandlers();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The handler must let the signal end the process. A child that got as far as _exit(0) would
    // count as a normal exit and fail here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended without the signal";
    EXPECT_EQ(WTERMSIG(status), sig);
  }

  QTemporaryDir folder;
  ScriptedMessages messages;
};

// Wraps the exception without throwing it. E is the argument's own type, so the handler can still
// tell an EDatabaseError from an Exception.
template <class E>
std::exception_ptr thrown(E e) {
  return std::make_exception_ptr(std::move(e));
}

TEST_F(CrashReportTest, EachKindOfExceptionGetsItsOwnAnswer) {
  struct Case {
    const char *label;
    std::exception_ptr exception;
    QStringList texts;
    TMsgDlgButtons buttons;
  };
  // Database errors are told as they are with only OK, other exceptions are put inside the
  // question with Yes and No, and an abort or a thrown int shows nothing. So "List index out of
  // bounds (3)" is expected between kQuestionStart and kQuestionEnd, the duplicate key text alone.
  const Case cases[] = {
      {"database error",
       thrown(EDatabaseError(QStringLiteral("duplicate key value violates unique constraint \"Job_pkey\""),
                             QStringLiteral("23505"))),
       {QStringLiteral("duplicate key value violates unique constraint \"Job_pkey\"")},
       TMsgDlgBtn::mbOK},
      {"update conflict", thrown(EUpdateConflict(QStringLiteral("Row changed by another user"))),
       {QStringLiteral("Row changed by another user")}, TMsgDlgBtn::mbOK},
      {"program exception", thrown(Exception(QStringLiteral("List index out of bounds (3)"))),
       {kQuestionStart + QStringLiteral("List index out of bounds (3)") + kQuestionEnd},
       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo},
      {"standard exception", thrown(std::runtime_error("vector::_M_range_check")),
       {kQuestionStart + QStringLiteral("vector::_M_range_check") + kQuestionEnd},
       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo},
      {"silent abort", thrown(EAbort()), {}, {}},
      {"not an exception", std::make_exception_ptr(42), {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    messages.Clear();
    messages.Answer({mrNo});
    HandleCrashException(c.exception);
    // Fatal on a mismatch, because the lines below take the first message shown and need one to
    // exist.
    ASSERT_EQ(messages.Texts(), c.texts);
    if (!c.texts.isEmpty()) {
      EXPECT_EQ(messages.Shown().first().kind, TMsgDlgType::mtError);
      EXPECT_EQ(messages.Shown().first().buttons, c.buttons);
    }
    EXPECT_TRUE(Files(QStringLiteral("*")).isEmpty()) << "No submits nothing";
  }
}

TEST_F(CrashReportTest, YesHandsTheReportToTheFeedbackWizardAndFreesIt) {
  RegisterWizard();
  messages.Answer({mrYes});
  // Set up ahead of the call, since the wizard runs modally inside it and something has to close
  // it.
  auto closer = OnNextModal<QDialog>([](QDialog &w) { w.accept(); });
  HandleCrashException(thrown(std::runtime_error("bad cast in the job form")));

  // Only the question is shown; the message about a saved file belongs to the case without a
  // wizard.
  EXPECT_EQ(messages.Shown().size(), 1);
  EXPECT_TRUE(FeedbackWizard::Received.contains(QStringLiteral("Message: bad cast in the job form")))
      << FeedbackWizard::Received.toStdString();
  EXPECT_TRUE(FeedbackWizard::Received.contains(QStringLiteral("std::runtime_error")));
  EXPECT_TRUE(FeedbackWizard::Last.isNull()) << "the wizard is freed after it closes";
}

TEST_F(CrashReportTest, WithoutTheWizardYesSavesTheReportAndSaysWhere) {
  messages.Answer({mrYes});
  HandleCrashException(thrown(Exception(QStringLiteral("Access denied to the store"))));

  const QStringList saved = Files(QStringLiteral("report-*.txt"));
  ASSERT_EQ(saved.size(), 1);
  const QString path = QDir(folder.path()).filePath(saved.first());
  EXPECT_TRUE(Read(path).contains(QStringLiteral("Message: Access denied to the store")));
  // The mask keeps just the two read bits of group and others, so the owner's rights do not matter
  // to the check.
  EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions{});
  ASSERT_EQ(messages.Shown().size(), 2);
  EXPECT_EQ(messages.Last(), QStringLiteral("The report was saved to \"%1\".").arg(QDir::toNativeSeparators(path)));
}

TEST_F(CrashReportTest, FatalSignalLeavesAReportThatTheNextStartOffersAndRemoves) {
  struct Case {
    const char *label;
    int signal;
    const char *name;
    int answer;
  };
  // Each round crashes a child, answers the offer and starts the offer again, all in the same
  // folder, so a round has to leave it empty for the next.
  for (const Case &c : {Case{"segfault, declined", SIGSEGV, "SIGSEGV", mrNo},
                        Case{"abort, accepted", SIGABRT, "SIGABRT", mrYes},
                        Case{"floating point", SIGFPE, "SIGFPE", mrNo}}) {
    SCOPED_TRACE(c.label);
    messages.Clear();
    CrashChild(c.signal);
    const QStringList pending = Files(QStringLiteral("crash-*.txt"));
    ASSERT_EQ(pending.size(), 1);
    const QString report = Read(QDir(folder.path()).filePath(pending.first()));
    // The signal's name makes up the first line of the report, and the question below shows that
    // line without the backtrace.
    EXPECT_TRUE(report.startsWith(QStringLiteral("Fatal signal %1\n").arg(QLatin1String(c.name))))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Backtrace:\n")));

    messages.Answer({c.answer});
    OfferPendingCrashReports();
    ASSERT_FALSE(messages.Shown().isEmpty());
    EXPECT_EQ(messages.Shown().first().text,
              kQuestionStart + QStringLiteral("Fatal signal %1").arg(QLatin1String(c.name)) + kQuestionEnd);
    // Holds for both answers: a declined report is dropped, an accepted one lives on under a
    // report- name.
    EXPECT_TRUE(Files(QStringLiteral("crash-*.txt")).isEmpty()) << "the report is offered once";
    const QStringList saved = Files(QStringLiteral("report-*.txt"));
    EXPECT_EQ(saved.size(), c.answer == mrYes ? 1 : 0);
    if (c.answer == mrYes) {
      // Saving must keep the child's report whole, backtrace included.
      EXPECT_EQ(Read(QDir(folder.path()).filePath(saved.first())), report);
    }
    // Without this the file saved in the abort round would still be there in the floating point
    // round, which expects none and would count 1.
    for (const QString &file : saved)
      QFile::remove(QDir(folder.path()).filePath(file));

    messages.Clear();
    OfferPendingCrashReports();
    EXPECT_TRUE(messages.Shown().isEmpty()) << "nothing left for the start after";
  }
}

} // namespace
