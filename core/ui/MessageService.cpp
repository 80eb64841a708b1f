/*
 * Turns message requests into a modal box, or into a call of the presenter when one is set, and
 * returns the answer as a TModalResult. Connection troubles first pass ShowConnectionTrouble,
 * which drops repeats and hands the rest to Show. What counts as a repeat depends on file-level
 * variables that the scope objects change as they come and go; they have no lock, so all of this
 * belongs on one thread.
 */
#include "MessageService.h"

#include "Connection.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// A static inside a function is built at first use, so a presenter can be set however early
// start-up does it.
MessageService::Presenter &presenter() {
  static MessageService::Presenter instance;
  return instance;
}

struct ButtonInfo {
  TMsgDlgBtn button;
  QMessageBox::StandardButton standard;
  int result;
};

// ShowDialog reads the table both ways: from the requested flags to the buttons of the box, and
// from the pressed button to the result. A button without a row would not appear.
constexpr ButtonInfo kButtons[] = {
    {TMsgDlgBtn::mbYes, QMessageBox::Yes, mrYes},
    {TMsgDlgBtn::mbNo, QMessageBox::No, mrNo},
    {TMsgDlgBtn::mbOK, QMessageBox::Ok, mrOk},
    {TMsgDlgBtn::mbCancel, QMessageBox::Cancel, mrCancel},
    {TMsgDlgBtn::mbAbort, QMessageBox::Abort, mrAbort},
    {TMsgDlgBtn::mbRetry, QMessageBox::Retry, mrRetry},
    {TMsgDlgBtn::mbIgnore, QMessageBox::Ignore, mrIgnore},
    {TMsgDlgBtn::mbAll, QMessageBox::YesAll, mrAll},
    {TMsgDlgBtn::mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
    {TMsgDlgBtn::mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {TMsgDlgBtn::mbHelp, QMessageBox::Help, mrNone},
};

QMessageBox::Icon iconFor(TMsgDlgType kind) {
  switch (kind) {
  case TMsgDlgType::mtWarning: return QMessageBox::Warning;
  case TMsgDlgType::mtError: return QMessageBox::Critical;
  case TMsgDlgType::mtInformation: return QMessageBox::Information;
  case TMsgDlgType::mtConfirmation: return QMessageBox::Question;
  case TMsgDlgType::mtCustom: break;
  }
  return QMessageBox::NoIcon;
}

} // namespace

int MessageService::Show(const TMessageRequest &request) {
  if (presenter())
    return presenter()(request);
  return ShowDialog(request);
}

void MessageService::SetPresenter(Presenter p) { presenter() = std::move(p); }

void MessageService::ReportConnectionFailures() {
  TsaADOConnection::ReportFailure = [](const QString &text) {
    // Goes through ShowConnectionTrouble, not Show, so that a series of failures ends in one box.
    ShowConnectionTrouble({text, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, {}, nullptr});
  };
}

namespace {
bool g_connectionTroubleShown = false;
int g_troubleScopes = 0;  // scopes alive
int g_troubleToldAt = 0;  // the scope depth it was told at; 0: none
} // namespace

TConnectionTroubleScope::TConnectionTroubleScope() { ++g_troubleScopes; }

TConnectionTroubleScope::~TConnectionTroubleScope() {
  --g_troubleScopes;
  // Told at depth 2, the mark holds for that scope and deeper ones; when the depth falls to 1 it
  // is cleared and the outer action may tell again.
  if (g_troubleScopes < g_troubleToldAt)
    g_troubleToldAt = 0;
}

int MessageService::ShowConnectionTrouble(const TMessageRequest &request) {
  if (g_connectionTroubleShown || (g_troubleToldAt > 0 && g_troubleScopes >= g_troubleToldAt))
    return mrNone;
  // Set before the box opens, because its event loop keeps timers and other windows running, and
  // they may call this again.
  g_connectionTroubleShown = true;
  // Runs on an exception as well, so the flag cannot stay set. Outside any scope no depth is
  // noted, and the next trouble is shown again.
  const auto shown = qScopeGuard([] {
    g_connectionTroubleShown = false;
    if (g_troubleScopes > 0 && g_troubleToldAt == 0)
      g_troubleToldAt = g_troubleScopes;
  });
  return Show(request);
}

bool MessageService::ConnectionTroubleShown() { return g_connectionTroubleShown; }

namespace {
MessageService::ConnectionTroubleTeller &troubleTeller() {
  static MessageService::ConnectionTroubleTeller instance;
  return instance;
}
} // namespace

void MessageService::SetConnectionTroubleTeller(ConnectionTroubleTeller teller) { troubleTeller() = std::move(teller); }

bool MessageService::TellConnectionTrouble(const std::exception &error, QWidget *parent) {
  // Without a teller the answer is false, the same as for an error that is no connection trouble.
  return troubleTeller() && troubleTeller()(error, parent);
}

int MessageService::ShowDialog(const TMessageRequest &request) {
  QString caption = request.caption;
  if (caption.isEmpty())
    caption = QApplication::applicationDisplayName();
  // The texts are kept with their Windows line ends; the box wants plain ones.
  QString text = request.text;
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QMessageBox box(iconFor(request.kind), caption, text, QMessageBox::NoButton,
                  request.parent);
  // Keeps texts that contain markup characters from being read as rich text.
  box.setTextFormat(Qt::PlainText);
  for (const ButtonInfo &info : kButtons)
    if (request.buttons.testFlag(info.button))
      box.addButton(info.standard);
  box.exec();
  // If no button was clicked this is NoButton, which matches no row, and the fallback below
  // decides.
  const auto pressed = box.standardButton(box.clickedButton());
  for (const ButtonInfo &info : kButtons)
    if (info.standard == pressed)
      return info.result;
  // Closed with Escape or the title bar: as Cancel where there is one.
  return request.buttons.testFlag(TMsgDlgBtn::mbCancel) ? mrCancel : mrNone;
}

int MessageDlg(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons,
               QWidget *parent) {
  return MessageService::Show({text, kind, buttons, {}, parent});
}

void ShowMessage(const QString &text, QWidget *parent) {
  MessageService::Show({text, TMsgDlgType::mtCustom, TMsgDlgBtn::mbOK, {}, parent});
}
