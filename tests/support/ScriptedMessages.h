#pragma once

#include "MessageService.h"

#include <QList>
#include <deque>

// Answers message boxes in tests and keeps what they said. Installed for its
// lifetime; a box with no scripted answer gets its first button's result.
class ScriptedMessages {
public:
  ScriptedMessages();
  ~ScriptedMessages();
  ScriptedMessages(const ScriptedMessages &) = delete;
  ScriptedMessages &operator=(const ScriptedMessages &) = delete;

  // The answers of the next boxes, in order (mrYes, mrCancel, ...).
  void Answer(std::initializer_list<int> results);
  const QList<TMessageRequest> &Shown() const { return m_shown; }
  QStringList Texts() const;
  // The text of the last box; empty when none was shown.
  QString Last() const;
  void Clear() { m_shown.clear(); }

private:
  std::deque<int> m_answers;
  QList<TMessageRequest> m_shown;
};
