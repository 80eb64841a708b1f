#pragma once

#include "MessageService.h"

#include <QList>
#include <deque>
#include <optional>

// Answers message boxes in tests and keeps what they said, for its lifetime.
// A test declares the boxes it expects, before they come (Expect, Answer) or
// by checking them after they came (Shown, Texts, Last). A box declared by
// neither fails the test when it is cleared away or when the object goes;
// so does an expected box that never came.
class ScriptedMessages {
public:
  ScriptedMessages();
  ~ScriptedMessages();
  ScriptedMessages(const ScriptedMessages &) = delete;
  ScriptedMessages &operator=(const ScriptedMessages &) = delete;

  // The next box: its text contains text (and it is of kind, when given);
  // answered with answer, or its first button's result for mrNone.
  ScriptedMessages &Expect(const QString &text, int answer = mrNone);
  ScriptedMessages &Expect(TMsgDlgType kind, const QString &text = {}, int answer = mrNone);
  // The answers of the next boxes, in order (mrYes, mrCancel, ...), whatever
  // they say.
  void Answer(std::initializer_list<int> results);
  // Reading the boxes checks them: they count as expected.
  const QList<TMessageRequest> &Shown() const;
  QStringList Texts() const;
  // The text of the last box (that one is checked); empty when none was shown.
  QString Last() const;
  // Forgets the boxes shown so far, failing on those nobody expected.
  void Clear();

private:
  struct Expected {
    std::optional<TMsgDlgType> kind;
    QString text;
    int answer = mrNone;
    bool mustCome = false; // Answer() only scripts an answer in case one comes
  };
  int present(const TMessageRequest &request);
  void failUnexpected();

  std::deque<Expected> m_expected;
  QList<TMessageRequest> m_shown;
  mutable QList<bool> m_checked;
};
