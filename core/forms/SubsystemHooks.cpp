/*
 * Each hook lives in a function-local static std::function, which its setter fills by move and its
 * getter hands out by const reference. Setting a hook again replaces the earlier function, and
 * setting an empty one unregisters it. The getters may hand out an empty function, so their
 * callers test it before calling; the transmission hook is tested here instead, by
 * RunTransmission.
 */
#include "SubsystemHooks.h"
#include "ReportLayoutChecker.h"

namespace SubsystemHooks {
namespace {

// Function-local statics: a subsystem may register before main() has built
// anything else.
TTransmissionRunner &transmissionRunner() {
  static TTransmissionRunner runner;
  return runner;
}

TReportRunner &reportRunner() {
  static TReportRunner runner;
  return runner;
}

TReportPrinter &reportPrinter() {
  static TReportPrinter printer;
  return printer;
}

TDocumentActionAsker &documentActionAsker() {
  static TDocumentActionAsker asker;
  return asker;
}

TReportLayoutChecker &reportLayoutChecker() {
  static TReportLayoutChecker checker;
  return checker;
}

} // namespace

void SetTransmissionRunner(TTransmissionRunner runner) {
  transmissionRunner() = std::move(runner);
}

bool HasTransmissionRunner() { return bool(transmissionRunner()); }

bool RunTransmission(QWidget *owner, const QString &formCaption, int operation,
                     qint64 recordId) {
  // Calling an empty std::function throws, so a missing runner is answered with false. That is the
  // same answer as a failed transmission; a caller that has to tell the two apart asks
  // HasTransmissionRunner first.
  if (!transmissionRunner())
    return false;
  return transmissionRunner()(owner, formCaption, operation, recordId);
}

void SetReportRunner(TReportRunner runner) {
  reportRunner() = std::move(runner);
}

const TReportRunner &ReportRunner() { return reportRunner(); }

void SetReportPrinter(TReportPrinter printer) { reportPrinter() = std::move(printer); }

const TReportPrinter &ReportPrinter() { return reportPrinter(); }

void SetDocumentActionAsker(TDocumentActionAsker asker) {
  documentActionAsker() = std::move(asker);
}

const TDocumentActionAsker &DocumentActionAsker() {
  return documentActionAsker();
}

void SetReportLayoutChecker(TReportLayoutChecker checker) {
  reportLayoutChecker() = std::move(checker);
}

const TReportLayoutChecker &ReportLayoutChecker() { return reportLayoutChecker(); }

} // namespace SubsystemHooks
