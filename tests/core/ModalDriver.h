#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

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

// Answers the modal dialogs that come up one after another, each as
// OnNextModal answers one: the next is looked for once the one before has
// closed (hidden or gone, even if shown again at once). A dialog nobody
// expected is left to the modal guard.
class ModalSequence : public QObject {
public:
  template <class T> ModalSequence &Then(std::function<void(T &)> action) {
    m_steps.push_back({[](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
                       [action = std::move(action)](QWidget *w) { action(*qobject_cast<T *>(w)); }});
    return *this;
  }
  void Start() {
    m_poll.setInterval(5);
    QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { tick(); });
    m_poll.start();
  }
  // Every dialog answered and closed.
  bool Done() {
    closeStep();
    return m_next == m_steps.size();
  }

private:
  struct Step {
    std::function<bool(QWidget *)> matches;
    std::function<void(QWidget *)> act;
  };
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == m_handled.data() && (event->type() == QEvent::Hide || event->type() == QEvent::Destroy))
      m_hidden = true;
    return false;
  }
  // The step whose dialog has closed is done.
  void closeStep() {
    if (m_answering && (m_hidden || !m_handled || !m_handled->isVisible())) {
      if (m_handled)
        m_handled->removeEventFilter(this);
      m_answering = false;
      m_handled = nullptr;
      ++m_next;
    }
  }
  void tick() {
    closeStep();
    if (m_next == m_steps.size()) {
      m_poll.stop();
      return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (m_answering) {
      // Still up (a button not yet enabled, say): the answer again.
      if (modal == m_handled && m_lastTry.elapsed() >= 100) {
        m_lastTry.start();
        m_steps[m_next].act(modal);
      }
      return;
    }
    if (!modal || !modal->isVisible() || !m_steps[m_next].matches(modal))
      return;
    m_handled = modal;
    m_answering = true;
    m_hidden = false;
    modal->installEventFilter(this);
    m_lastTry.start();
    m_steps[m_next].act(modal);
  }
  std::vector<Step> m_steps;
  size_t m_next = 0;
  bool m_answering = false;
  bool m_hidden = false;
  QPointer<QWidget> m_handled;
  QElapsedTimer m_lastTry;
  QTimer m_poll;
};
