#pragma once

#include "TemplateFrmMenuBase.h"

class QLineEdit;
class TTemplateMainDM;

// A line edit for a password: masked with "*", at most maxLength characters.
QLineEdit *NewPasswordEdit(QWidget *parent, const QString &name, int maxLength);

// Changes the password of a user: the server checks the old password and the
// rules for the new one, then stores it.
class TTemplatePasswordChangeDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  // For the logged-in user of dataModule (MainDM when null).
  explicit TTemplatePasswordChangeDlg(QWidget *parent = nullptr, TTemplateMainDM *dataModule = nullptr);

  // Another user than the logged-in one: a login that must change the
  // password first, before the data module knows the user.
  void SetUser(qint64 userId, const QString &userName);
  qint64 UserID() const { return m_userId; }

  QLineEdit *OldPassword_Edit = nullptr;
  QLineEdit *NewPassword_1_Edit = nullptr;
  QLineEdit *NewPassword_2_Edit = nullptr;

  static constexpr int HelpContext = 100440;

protected:
  void OkClicked() override;

private:
  // True when the server took the new password; tells the user otherwise.
  bool ChangePassword();

  TTemplateMainDM *m_dm = nullptr;
  qint64 m_userId = 0;
};
