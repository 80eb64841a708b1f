#include "CrashReport.h"
#include "MessageService.h"
#include "ProgramForms.h"
#include "ScreenFit.h"
#include "Startup.h"
#include "TemplateDMMain.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  // Exceptions escaping an event handler reach the crash-report handler.
  TApplication app(argc, argv);
  // Named first: the crash-report folder lies under the application's name.
  QApplication::setApplicationName(QLatin1String(TTemplateMainDM::ApplicationTitle));
  QApplication::setApplicationVersion(QStringLiteral(TAVIMOR_VERSION));
  InstallFatalSignalHandlers();
  MessageService::ReportConnectionFailures();
  RegisterProgramForms();
  // Windows sized for a large screen still open whole on a small one.
  TScreenFit::Install();
  TStartup startup;
  return startup.Run();
}
