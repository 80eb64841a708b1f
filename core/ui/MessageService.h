#pragma once

#include <QFlags>
#include <QString>
#include <exception>
#include <functional>

class QWidget;

// Every message box of the program goes through here. The kinds and buttons
// are the ones the forms are written against; tests replace the presenter to
// script answers and read the texts.
enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum class TMsgDlgBtn : unsigned {
  mbYes = 0x1, mbNo = 0x2, mbOK = 0x4, mbCancel = 0x8, mbAbort = 0x10,
  mbRetry = 0x20, mbIgnore = 0x40, mbAll = 0x80, mbNoToAll = 0x100,
  mbYesToAll = 0x200, mbHelp = 0x400
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

enum TModalResult : int {
  mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
  mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};

struct TMessageRequest {
  QString text;
  TMsgDlgType kind = TMsgDlgType::mtCustom;
  TMsgDlgButtons buttons = TMsgDlgBtn::mbOK;
  QString caption; // empty: the application title
  QWidget *parent = nullptr;
};

class MessageService {
public:
  using Presenter = std::function<int(const TMessageRequest &)>;

  // Shows the box and returns the TModalResult of the button pressed.
  static int Show(const TMessageRequest &request);
  // Replaces how boxes are shown; an empty presenter restores the dialogs.
  static void SetPresenter(Presenter presenter);
  // Makes the data layer tell its connection failures through this
  // service, as error boxes; start-up calls it once.
  static void ReportConnectionFailures();
  // Tells of trouble reaching the server, one box at a time: while one such
  // box is up, every other request of this kind returns mrNone unseen (a
  // timer or a second window meeting the same lost server meanwhile), and
  // so does one of the same action once it was told
  // (TConnectionTroubleScope).
  static int ShowConnectionTrouble(const TMessageRequest &request);
  static bool ConnectionTroubleShown();
  // Tells a lost server in the words every action of the program uses
  // (the form layer, which knows the server's name, gives them); false,
  // with nothing shown, when the error is no such trouble.
  using ConnectionTroubleTeller = std::function<bool(const std::exception &, QWidget *)>;
  static void SetConnectionTroubleTeller(ConnectionTroubleTeller teller);
  static bool TellConnectionTrouble(const std::exception &error, QWidget *parent);

private:
  static int ShowDialog(const TMessageRequest &request);
};

// One user action (an event the program handles, a record form's command)
// that meets a lost server tells it once: while a scope lives, a connection
// trouble told in it is not told again by what the action does next. An
// event handled inside it (a dialog the action opened) is a scope of its
// own.
class TConnectionTroubleScope {
public:
  TConnectionTroubleScope();
  ~TConnectionTroubleScope();
  TConnectionTroubleScope(const TConnectionTroubleScope &) = delete;
  TConnectionTroubleScope &operator=(const TConnectionTroubleScope &) = delete;
};

// The forms' usual calls.
int MessageDlg(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons,
               QWidget *parent = nullptr);
void ShowMessage(const QString &text, QWidget *parent = nullptr);
