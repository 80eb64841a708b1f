/*
 * Turns escaped exceptions and fatal signals into reports the user can submit. An exception goes
 * from TApplication::notify through HandleCrashException to EurekaLogExceptionNotify, which
 * decides between silence, a plain message and the offer to submit. A fatal signal cannot use Qt,
 * so InstallFatalSignalHandlers prepares the path, header and stack in globals, and the handler
 * just writes a file. OfferPendingCrashReports picks that file up in a later run and takes it down
 * the same offer and SubmitCrashReport path.
 */
#include "CrashReport.h"

#include "Exceptions.h"
#include "FormActions.h"
#include "FormRegistry.h"
#include "MessageService.h"
#include "TemplateDMMain.h"

#include <QDateTime>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <typeinfo>
#include <unistd.h>

namespace {

constexpr auto kWizardClass = "TSubmitFeedbackWizardDlg";
// Matches the files of the signal handler but not the "report-" files SubmitCrashReport saves in
// the same folder, so a saved report is not offered again.
constexpr auto kPendingPattern = "crash-*.txt";

// A static inside a function is built on first use, so it is ready even for a call made during
// static initialisation. The reference lets SetCrashReportFolder assign to it.
QString &folderOverride() {
  static QString folder;
  return folder;
}

QString applicationTitle() { return QLatin1String(TTemplateMainDM::ApplicationTitle); }

// __cxa_demangle allocates its result with malloc, hence free as the deleter. When it fails, the
// raw type name is used instead.
QString typeName(const std::type_info &type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
  return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
}

// The program's own exceptions carry a QString, which is taken directly; what() of others is bytes
// in the local encoding.
QString messageOf(const std::exception &exception) {
  if (const auto *own = dynamic_cast<const Exception *>(&exception))
    return own->Message();
  return QString::fromLocal8Bit(exception.what());
}

QString reportHeader() {
  // All values go into one arg() call, which replaces the markers in a single pass, so a percent
  // sign inside a value is not taken for a marker.
  return QStringLiteral("Application: %1 %2\nTime: %3\nSystem: %4 (%5)\nQt: %6\n")
      .arg(applicationTitle(), QCoreApplication::applicationVersion(),
           QDateTime::currentDateTime().toString(Qt::ISODateWithMs), QSysInfo::prettyProductName(),
           QSysInfo::currentCpuArchitecture(), QLatin1String(qVersion()));
}

QString submitQuestion(const QString &message) {
  return QStringLiteral("An unexpected exception was raised.\r\n\r\n") + message + QStringLiteral("\r\n\r\n") +
         QStringLiteral("Would you like to submit this to ") + applicationTitle() + QStringLiteral("?");
}

// Asks the question and submits on Yes.
void offer(const QString &message, const QString &report) {
  if (MessageDlg(submitQuestion(message), TMsgDlgType::mtError, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes)
    SubmitCrashReport(report);
}

// --- fatal signals: everything the handler needs is prepared beforehand, so it
// calls only async-signal-safe functions.

constexpr std::array kFatalSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// The actions found at the first install, in the order of kFatalSignals, for
// UninstallFatalSignalHandlers to put back.
std::array<struct sigaction, kFatalSignals.size()> g_previous{};
bool g_installed = false;
// Fixed buffers, filled at install time, because the handler must not allocate or call Qt.
char g_reportPath[4096];
char g_header[1024];
std::size_t g_headerLength = 0;
// volatile sig_atomic_t is the type a signal handler may portably read and write.
volatile sig_atomic_t g_handling = 0;
// Must stay allocated while the system knows it as the signal stack, so uninstalling the handlers
// does not free it.
std::unique_ptr<char[]> g_altStack;

const char *signalName(int sig) {
  switch (sig) {
  case SIGSEGV: return "SIGSEGV";
  case SIGABRT: return "SIGABRT";
  case SIGBUS: return "SIGBUS";
  case SIGFPE: return "SIGFPE";
  case SIGILL: return "SIGILL";
  default: return "signal";
  }
}

// write() may take fewer bytes than asked: of 10 bytes with 4 written, the loop goes on with the
// remaining 6. An interrupted call is repeated; any other error or a zero result gives up, as the
// handler has nobody to tell.
void writeAll(int fd, const char *text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void writeText(int fd, const char *text) { writeAll(fd, text, std::strlen(text)); }

void fatalSignalHandler(int sig) {
  // Another fatal signal raised while the report is being written finds the flag set and goes
  // straight to the default action, so the handler cannot loop.
  if (g_handling == 0) {
    g_handling = 1;
    // Mode 0600 keeps the report readable by its owner alone. O_TRUNC drops an old file left by a
    // process with the same id.
    const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // The first line is the message the next start shows.
      writeText(fd, "Fatal signal ");
      writeText(fd, signalName(sig));
      writeText(fd, "\n");
      writeAll(fd, g_header, g_headerLength);
      writeText(fd, "Backtrace:\n");
      void *frames[64];
      const int count = backtrace(frames, 64);
      // Writes straight to the descriptor; backtrace_symbols would allocate memory, which may be
      // corrupt or locked at this point.
      backtrace_symbols_fd(frames, count, fd);
      ::close(fd);
    }
  }
  // End as the signal would have ended the process.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

} // namespace

// --- the application ------------------------------------------------------------

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event) {
  // Declared outside the try, so the scope is still open while the catch block handles the
  // exception.
  const TConnectionTroubleScope action;
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleCrashException(std::current_exception());
    // The event is reported as not handled, and the event loop goes on.
    return false;
  }
}

// --- reports --------------------------------------------------------------------

QString BuildCrashReport(const std::exception &exception) {
  QString report = reportHeader();
  // typeid on a reference to a polymorphic type gives the class actually thrown, not
  // std::exception.
  report += QStringLiteral("Exception: %1\nMessage: %2\n").arg(typeName(typeid(exception)), messageOf(exception));
  if (const auto *db = dynamic_cast<const EDatabaseError *>(&exception); db && !db->SqlState().isEmpty())
    report += QStringLiteral("SQLSTATE: %1\n").arg(db->SqlState());
  return report;
}

// The order of the tests decides the outcome: a silent abort leaves first, then whatever
// TellConnectionTrouble claims, then database errors, which get a message without the offer to
// submit. The rest reach the offer.
void EurekaLogExceptionNotify(const std::exception &exception, const QString &report) {
  if (dynamic_cast<const EAbort *>(&exception))
    return;
  if (TellConnectionTrouble(exception))
    return;
  if (const auto *db = dynamic_cast<const EDatabaseError *>(&exception)) {
    MessageDlg(db->Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return;
  }
  offer(messageOf(exception), report);
}

void HandleCrashException(std::exception_ptr exception) {
  try {
    // The inner try rethrows to learn the type. The outer one catches what the reporting itself
    // throws, which handlers of the same inner try could not do.
    try {
      std::rethrow_exception(exception);
    } catch (const std::exception &e) {
      EurekaLogExceptionNotify(e, BuildCrashReport(e));
    } catch (...) {
      // Not an exception object: passed over.
    }
  } catch (const std::exception &e) {
    // A failure while reporting must not end the program from inside the
    // event dispatch.
    qWarning() << "Crash report failed:" << e.what();
  } catch (...) {
    qWarning() << "Crash report failed";
  }
}

void SubmitCrashReport(const QString &report) {
  if (IsFormClassRegistered(QLatin1String(kWizardClass))) {
    // The QPointer turns null if the wizard is destroyed while it is open, so the guard below
    // never deletes it twice.
    QPointer<QWidget> wizard = CreateRegisteredForm(QLatin1String(kWizardClass));
    if (!wizard)
      return;
    // Freed after it closes, also when it ends with an exception.
    const auto release = qScopeGuard([&wizard] { delete wizard.data(); });
    // TBugReportReceiver is not a QObject, so qobject_cast would not do. The report is handed over
    // before exec() so the wizard opens with it.
    if (auto *receiver = dynamic_cast<TBugReportReceiver *>(wizard.data()))
      receiver->SetBugReport(report);
    if (auto *dialog = qobject_cast<QDialog *>(wizard.data()))
      dialog->exec();
    return;
  }

  // No wizard in this build: keep the report where the user can send it.
  const QString folder = CrashReportFolder();
  QDir().mkpath(folder);
  const QString path = QDir(folder).filePath(
      QStringLiteral("report-%1.txt").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"))));
  // QSaveFile puts the text under its final name only at commit(), so a failed write leaves no
  // half report there.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(report.toUtf8()) >= 0 && file.commit()) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    MessageDlg(QStringLiteral("The report was saved to \"%1\".").arg(QDir::toNativeSeparators(path)),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
  } else {
    MessageDlg(QStringLiteral("The report could not be saved to \"%1\". %2")
                   .arg(QDir::toNativeSeparators(path), file.errorString()),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
  }
}

QString CrashReportFolder() {
  if (!folderOverride().isEmpty())
    return folderOverride();
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
      .filePath(QStringLiteral("crash-reports"));
}

void SetCrashReportFolder(const QString &folder) { folderOverride() = folder; }

// --- fatal signals ----------------------------------------------------------------

void InstallFatalSignalHandlers() {
  // Path and header are fixed here, so a later SetCrashReportFolder does not move the signal
  // report, and its time is that of the install.
  const QString folder = CrashReportFolder();
  QDir().mkpath(folder);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QByteArray path =
      QFile::encodeName(QDir(folder).filePath(QStringLiteral("crash-%1.txt").arg(QCoreApplication::applicationPid())));
  const QByteArray header = reportHeader().toUtf8();
  // The terminating zero needs a byte too: 4095 bytes still fit into 4096, while 4096 do not. A
  // path that is too long leaves the handlers uninstalled.
  if (path.size() >= static_cast<qsizetype>(sizeof g_reportPath))
    return;
  std::memcpy(g_reportPath, path.constData(), static_cast<std::size_t>(path.size()) + 1);
  // A longer header is cut at 1024 bytes and has no terminating zero, which is why its length is
  // kept beside it.
  g_headerLength = std::min(static_cast<std::size_t>(header.size()), sizeof g_header);
  std::memcpy(g_header, header.constData(), g_headerLength);

  // backtrace() loads its unwinder on first use; do that now, not in the
  // handler.
  void *frame[1];
  backtrace(frame, 1);

  // A stack of its own, so a stack overflow can still be reported.
  if (!g_altStack) {
    constexpr std::size_t size = 64 * 1024;
    g_altStack = std::make_unique<char[]>(size);
    stack_t stack{};
    stack.ss_sp = g_altStack.get();
    stack.ss_size = size;
    sigaltstack(&stack, nullptr);
  }

  struct sigaction action {};
  action.sa_handler = fatalSignalHandler;
  sigemptyset(&action.sa_mask);
  // Without SA_ONSTACK the handler would run on the ordinary stack, and the one set up above would
  // go unused.
  action.sa_flags = SA_ONSTACK;
  // A repeated install passes no place for the old action; otherwise this handler would be saved
  // as its own predecessor and could not be removed.
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &action, g_installed ? nullptr : &g_previous[i]);
  g_installed = true;
}

void UninstallFatalSignalHandlers() {
  if (!g_installed)
    return;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &g_previous[i], nullptr);
  g_installed = false;
}

void OfferPendingCrashReports() {
  try {
    const QDir folder(CrashReportFolder());
    // QDir::Time puts the newest first, and Reversed turns that round, so the oldest report is
    // offered first.
    const QFileInfoList files =
        folder.entryInfoList({QLatin1String(kPendingPattern)}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &info : files) {
      QFile file(info.absoluteFilePath());
      if (!file.open(QIODevice::ReadOnly))
        continue;
      const QString report = QString::fromUtf8(file.readAll());
      file.close();
      // Removed first: a report that makes the offer itself fail is not
      // offered at every start.
      QFile::remove(info.absoluteFilePath());
      // An empty file can remain when the process ended before the handler wrote anything. It has
      // been removed by now and is not offered.
      if (report.trimmed().isEmpty())
        continue;
      // The first line, such as "Fatal signal SIGSEGV", serves as the message, and the whole text
      // goes along as the report.
      offer(report.section(QLatin1Char('\n'), 0, 0).trimmed(), report);
    }
  } catch (const std::exception &e) {
    qWarning() << "Offering crash reports failed:" << e.what();
  }
}
