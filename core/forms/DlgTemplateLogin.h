#pragma once

#include "TemplateFrmMenuBase.h"

class QLineEdit;
class TTemplateMainDM;

// Logs a user in by name and password, at start-up and for Change User. OK
// closes the dialog only once a user is logged in.
class TTemplateLoginDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  // Fills the logged-in user of dataModule (MainDM when null).
  explicit TTemplateLoginDlg(QWidget *parent = nullptr, TTemplateMainDM *dataModule = nullptr);

  QLineEdit *UserNameEdit = nullptr;
  QLineEdit *PasswordEdit = nullptr;

  int FailedAttempts() const { return m_failedAttempts; }
  // Stores the count of failed attempts; from the third on, asks the server
  // to lock the account of the typed name.
  void SetFailedAttempts(int count);
  // Checks the typed name and password and fills the data module's user.
  bool CheckLogin();
  // The server lost the session of the logged-in user userName and its
  // token did not log it in again: the dialog asks for that user's password
  // only, and says why.
  void LoginAgainAs(const QString &userName);

  static constexpr int HelpContext = 131700;

protected:
  void OkClicked() override;
  void showEvent(QShowEvent *event) override;

private:
  void FillUserName();

  TTemplateMainDM *m_dm = nullptr;
  int m_failedAttempts = 0;
  bool m_again = false;
};
