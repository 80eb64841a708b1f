/*
 * Presents message boxes for MessageService without a user: each request is logged, matched with
 * the front of a queue and answered at once. m_shown and m_checked grow in step, one flag per box,
 * and a flag still false at Clear or destruction fails the test. A box that mismatches still uses
 * up its queue entry.
 */
#include "ScriptedMessages.h"

#include <gtest/gtest.h>

namespace {

// A fixed precedence, not the order on screen: No with Cancel gives mrNo, and a set with none of
// these four gives mrOk.
int firstButtonResult(TMsgDlgButtons buttons) {
  if (buttons.testFlag(TMsgDlgBtn::mbYes)) return mrYes;
  if (buttons.testFlag(TMsgDlgBtn::mbOK)) return mrOk;
  if (buttons.testFlag(TMsgDlgBtn::mbNo)) return mrNo;
  if (buttons.testFlag(TMsgDlgBtn::mbCancel)) return mrCancel;
  return mrOk;
}

const char *kindName(TMsgDlgType kind) {
  switch (kind) {
  case TMsgDlgType::mtWarning: return "warning";
  case TMsgDlgType::mtError: return "error";
  case TMsgDlgType::mtInformation: return "information";
  case TMsgDlgType::mtConfirmation: return "confirmation";
  case TMsgDlgType::mtCustom: break;
  }
  return "message";
}

std::string describe(const TMessageRequest &request) {
  return std::string(kindName(request.kind)) + " box \"" + request.text.toStdString() + '"';
}

} // namespace

ScriptedMessages::ScriptedMessages() {
  MessageService::SetPresenter([this](const TMessageRequest &request) { return present(request); });
}

ScriptedMessages::~ScriptedMessages() {
  // The presenter holds this, so it goes before the members do; one set earlier by another object
  // is not put back.
  MessageService::SetPresenter({});
  failUnexpected();
  for (const Expected &e : m_expected)
    if (e.mustCome)
      ADD_FAILURE() << "an expected message box never came: \"" << e.text.toStdString() << '"';
}

int ScriptedMessages::present(const TMessageRequest &request) {
  m_shown.append(request);
  m_checked.append(false);
  // The box stays unchecked here, so the test must still read it through Shown, Texts or Last.
  if (m_expected.empty())
    return firstButtonResult(request.buttons);
  const Expected e = m_expected.front();
  m_expected.pop_front();
  m_checked.last() = true;
  if ((e.kind && *e.kind != request.kind) || !request.text.contains(e.text))
    ADD_FAILURE() << "expected a " << (e.kind ? kindName(*e.kind) : "message") << " box with \""
                  << e.text.toStdString() << "\", got the " << describe(request);
  return e.answer == mrNone ? firstButtonResult(request.buttons) : e.answer;
}

ScriptedMessages &ScriptedMessages::Expect(const QString &text, int answer) {
  m_expected.push_back({std::nullopt, text, answer, true});
  return *this;
}

ScriptedMessages &ScriptedMessages::Expect(TMsgDlgType kind, const QString &text, int answer) {
  m_expected.push_back({kind, text, answer, true});
  return *this;
}

void ScriptedMessages::Answer(std::initializer_list<int> results) {
  // With no kind and an empty text, which every text contains, such an entry fits whatever box
  // comes; left over, it fails nothing.
  for (int result : results)
    m_expected.push_back({std::nullopt, QString(), result, false});
}

const QList<TMessageRequest> &ScriptedMessages::Shown() const {
  // Ticks only the boxes shown so far; one that comes later needs another call, even though the
  // returned list will show it.
  m_checked.fill(true);
  return m_shown;
}

QStringList ScriptedMessages::Texts() const {
  QStringList texts;
  for (const TMessageRequest &r : Shown())
    texts << r.text;
  return texts;
}

QString ScriptedMessages::Last() const {
  if (m_shown.isEmpty())
    return QString();
  m_checked.last() = true;
  return m_shown.last().text;
}

void ScriptedMessages::Clear() {
  failUnexpected();
  m_shown.clear();
  m_checked.clear();
}

void ScriptedMessages::failUnexpected() {
  for (qsizetype i = 0; i < m_shown.size(); ++i)
    if (!m_checked[i])
      ADD_FAILURE() << "a message box the test did not expect: " << describe(m_shown[i]);
  m_checked.fill(true);
}
