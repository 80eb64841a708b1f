#include "ScriptedMessages.h"

namespace {

int firstButtonResult(TMsgDlgButtons buttons) {
  if (buttons.testFlag(TMsgDlgBtn::mbYes)) return mrYes;
  if (buttons.testFlag(TMsgDlgBtn::mbOK)) return mrOk;
  if (buttons.testFlag(TMsgDlgBtn::mbNo)) return mrNo;
  if (buttons.testFlag(TMsgDlgBtn::mbCancel)) return mrCancel;
  return mrOk;
}

} // namespace

ScriptedMessages::ScriptedMessages() {
  MessageService::SetPresenter([this](const TMessageRequest &request) {
    m_shown.append(request);
    if (m_answers.empty())
      return firstButtonResult(request.buttons);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  });
}

ScriptedMessages::~ScriptedMessages() { MessageService::SetPresenter({}); }

void ScriptedMessages::Answer(std::initializer_list<int> results) {
  m_answers.insert(m_answers.end(), results.begin(), results.end());
}

QStringList ScriptedMessages::Texts() const {
  QStringList texts;
  for (const TMessageRequest &r : m_shown)
    texts << r.text;
  return texts;
}

QString ScriptedMessages::Last() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
