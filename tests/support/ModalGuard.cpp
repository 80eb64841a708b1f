/*
 * A timer polls for the active modal widget and times how long the same one stays up; past the
 * limit it fails the running test and closes the widget. The watch is one static shared by the
 * timer, direct checks and the limit setter.
 */
#include "ModalGuard.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Watch {
  // Becomes null when the widget is destroyed, so a later dialog at the same address starts its
  // own count.
  QPointer<QWidget> modal;
  QElapsedTimer since;
  int limitMs = 60000;
};

Watch &watch() {
  static Watch w;
  return w;
}

} // namespace

void ModalGuard::CheckNow() {
  Watch &w = watch();
  QWidget *modal = QApplication::activeModalWidget();
  // Only a dialog the test waits on counts: one left open while the test
  // itself goes on does not block anything.
  if (!modal || QThread::currentThread()->loopLevel() == 0) {
    w.modal = nullptr;
    return;
  }
  if (modal != w.modal) {
    w.modal = modal;
    w.since.start();
    return;
  }
  if (w.since.elapsed() < w.limitMs)
    return;
  ADD_FAILURE() << "a modal " << modal->metaObject()->className() << " \"" << qPrintable(modal->objectName())
                << "\" (" << qPrintable(modal->windowTitle()) << ") waited for an answer nobody gave";
  // Forgotten before closing, so a widget that stays up gets a whole new limit before it is
  // reported again.
  w.modal = nullptr;
  if (auto *dialog = qobject_cast<QDialog *>(modal))
    dialog->reject();
  else
    modal->close();
}

void ModalGuard::Install() {
  auto *timer = new QTimer(qApp);
  timer->setInterval(50);
  QObject::connect(timer, &QTimer::timeout, qApp, &ModalGuard::CheckNow);
  timer->start();
}

int ModalGuard::SetLimitMs(int ms) {
  const int previous = watch().limitMs;
  watch().limitMs = ms;
  return previous;
}
