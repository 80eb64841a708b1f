#include "DesktopOpen.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>

namespace {

// xdg-open gives up within a moment when nothing can open the address; a
// browser it starts in the foreground keeps it running for as long as the
// browser runs, which is a success.
constexpr int kGivesUpWithinMs = 3000;

} // namespace

bool OpenOnDesktop(const QUrl &url) {
  auto *process = new QProcess(QCoreApplication::instance());
  process->setProgram(QStringLiteral("xdg-open"));
  process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  // Deleted once it ends, not before: deleting it would end the browser.
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->start();
  if (!process->waitForStarted()) {
    delete process;
    return false;
  }
  if (!process->waitForFinished(kGivesUpWithinMs))
    return true;
  return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}
