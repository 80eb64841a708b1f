#include "MessageService.h"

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
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
