#include "Exceptions.h"
#include "MessageService.h"
#include "TestDatabase.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test program runs with a real application object on the offscreen
// platform, so widgets work without a display.
int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavimor"));
  // As the program does at start-up.
  MessageService::ReportConnectionFailures();
  // Run once by CTest before the test programs: the template gets the seed
  // copies every test database would otherwise make for itself.
  if (argc == 2 && qstrcmp(argv[1], "--prepare-template") == 0) {
    try {
      ShardDatabase::PrepareTemplate();
      return 0;
    } catch (const Exception &e) {
      fprintf(stderr, "Cannot prepare the test template: %s\n", qPrintable(e.Message()));
      return 1;
    }
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
