#pragma once

// Crash reporting: exceptions that escape an event handler, and fatal
// signals.
//
// - app/main.cpp runs the program on TApplication, whose notify() hands every
//   escaping exception to HandleCrashException.
// - main() calls InstallFatalSignalHandlers() early: a fatal signal writes a
//   report file into CrashReportFolder() (the user's private data folder)
//   before the process ends.
// - Start-up calls OfferPendingCrashReports() once the main window shows: each
//   report left by an earlier run is offered for submission and removed.

#include <QApplication>
#include <QString>
#include <exception>

// Exceptions escaping an event handler end here instead of ending the program.
class TApplication : public QApplication {
  Q_OBJECT
public:
  TApplication(int &argc, char **argv);
  bool notify(QObject *receiver, QEvent *event) override;
};

// The feedback wizard (TSubmitFeedbackWizardDlg) implements this so the crash
// report reaches it.
class TBugReportReceiver {
public:
  virtual ~TBugReportReceiver() = default;
  virtual void SetBugReport(const QString &report) = 0;
};

// The report text of an exception: program, version, time, system, the
// exception's kind and message.
QString BuildCrashReport(const std::exception &exception);

// The notification: a database error shows its message (error, OK); the
// silent abort shows nothing; any other exception asks whether to submit the
// report and, on Yes, submits it (SubmitCrashReport).
void EurekaLogExceptionNotify(const std::exception &exception, const QString &report);

// Handles an exception caught at event dispatch; never throws. Objects that
// are not exceptions are passed over.
void HandleCrashException(std::exception_ptr exception);

// Gives the report to TSubmitFeedbackWizardDlg (shown modally, then freed)
// when that form is registered; otherwise saves it as a file in
// CrashReportFolder() and tells the user where.
void SubmitCrashReport(const QString &report);

// Where reports are written: a folder only the user can read. Tests point it
// elsewhere; an empty folder restores the default.
QString CrashReportFolder();
void SetCrashReportFolder(const QString &folder);

// Fatal signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) write a report
// file named crash-<pid>.txt into CrashReportFolder() as the folder was at the
// time of the call, then end the process by the same signal.
void InstallFatalSignalHandlers();
// Puts back the handlers that were there before.
void UninstallFatalSignalHandlers();

// Offers every report file left by a fatal signal, with the question of
// EurekaLogExceptionNotify, and removes it whatever the answer.
void OfferPendingCrashReports();
