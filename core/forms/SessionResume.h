#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>

class TADOConnection;
class TTemplateLoginDlg;
class TTemplateMainDM;

// The login of a data module across server sessions. A login belongs to its
// server session, which a restarted server or a dropped connection ends. At
// login the server issues a token (it keeps only its hash) with which a new
// main session logs in again as the same user; only when it no longer holds
// (expired, ended, the account changed) is the user asked for the password.
// The token is held in memory only and never written or logged; it ends at
// the next login and when the program closes.
class TSessionResume : public QObject {
  Q_OBJECT
public:
  // The one of dataModule, made on first use; it goes with the data module.
  static TSessionResume &Of(TTemplateMainDM &dataModule);

  // After a login on the data module's connection: a new token, the one
  // held before ended. Without a logged-in user only the old one ends.
  void Issue();
  // The main connection was opened again for a user who had logged in:
  // logs the new session in as that user. Throws EAbort when the user
  // cancels the password.
  void LoginAgain(TADOConnection &connection);
  // The program is closing: the token ends on the server.
  void End();
  bool HoldsToken() const { return !m_token.isEmpty(); }

  // Shows the password dialog of LoginAgain and returns its result; empty
  // runs it modally. Tests answer the dialog through it.
  std::function<int(TTemplateLoginDlg &)> RunLoginAgainDlg;

private:
  explicit TSessionResume(TTemplateMainDM &dataModule);
  TTemplateMainDM &m_dm;
  QByteArray m_token;
};
