#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Answers a dialog that blocks in exec(), as a user would: once a modal
// widget of type T is up, the action runs on it. While that dialog stays up
// (a button not yet enabled, say) the action is repeated; one that never
// closes is failed and rejected, so no test waits for ever. The returned
// timer belongs to the test; dropping it stops waiting.
template <class T>
[[nodiscard]] std::unique_ptr<QTimer> OnNextModal(std::function<void(T &)> action, int giveUpMs = 10000) {
  struct State {
    QPointer<T> handled;
    QElapsedTimer since, lastTry;
  };
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(5);
  QTimer *raw = timer.get();
  auto state = std::make_shared<State>();
  QObject::connect(raw, &QTimer::timeout, raw, [raw, state, giveUpMs, action = std::move(action)] {
    T *modal = qobject_cast<T *>(QApplication::activeModalWidget());
    if (!state->handled) {
      if (!modal || !modal->isVisible())
        return;
      state->handled = modal;
      state->since.start();
      state->lastTry.start();
      action(*modal);
      return;
    }
    if (!state->handled->isVisible()) {
      raw->stop();
      return;
    }
    if (modal != state->handled)
      return; // a box of its own is on top: wait for it
    if (state->since.elapsed() > giveUpMs) {
      raw->stop();
      ADD_FAILURE() << "the dialog " << qPrintable(state->handled->objectName()) << " did not close";
      QMetaObject::invokeMethod(state->handled.data(), "reject");
      return;
    }
    if (state->lastTry.elapsed() >= 100) {
      state->lastTry.start();
      action(*state->handled);
    }
  });
  timer->start();
  return timer;
}

// Presses the accepting button of a file dialog (Save or Open), as a user
// does after typing the name.
inline void PressFileDialogButton(QFileDialog &box) {
  QDialogButtonBox *buttons = box.findChild<QDialogButtonBox *>();
  QPushButton *button = buttons ? buttons->button(box.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                              : QDialogButtonBox::Open)
                                : nullptr;
  if (button)
    button->click();
}
