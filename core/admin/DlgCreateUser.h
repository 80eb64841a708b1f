#pragma once

#include "TemplateFrmMenuBase.h"

class QLineEdit;
class TADOStoredProc;
class TLookupComboBox;

// The name, function, security level and search restriction of a login to
// be made for a contact. The caller sets the name, shows the dialog and,
// after OK, reads the four values.
class TCreateUserDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TCreateUserDlg(QWidget *parent = nullptr);

  QLineEdit *UserNameEdit = nullptr;
  TLookupComboBox *FunctionLuCmb = nullptr;
  TLookupComboBox *SecurityLevelLuCmb = nullptr;
  TLookupComboBox *SearchRestrictionLuCmb = nullptr;
  TADOStoredProc *FunctionsSP = nullptr;
  TADOStoredProc *SecurityLevelsSP = nullptr;
  TADOStoredProc *SearchStatusSP = nullptr;

  void SetUserName(const QString &Value);
  QString GetUserName() const;
  // The chosen level; 0 when none.
  int GetSecurityLevel() const;
  // 0 when none is chosen.
  int GetFunctionID() const;
  int GetSearchRestriction() const;

protected:
  // Stays open, with one line per missing entry, until the name, level and
  // restriction are there.
  void OkClicked() override;
};
