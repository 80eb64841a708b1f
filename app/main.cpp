#include "Startup.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  TStartup startup;
  return startup.Run();
}
