#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavimor"));
  QApplication::setApplicationVersion(QStringLiteral(TAVIMOR_VERSION));
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Tavimor"));
  window.resize(1024, 700);
  window.show();
  return app.exec();
}
