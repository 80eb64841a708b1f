#pragma once

#include "TemplateFrmMaintenance.h"

#include <functional>

class QAction;
class QCheckBox;
class QColor;
class QLineEdit;
class QTableView;
class TADOStoredProc;
class TLookupComboBox;

// The program's users: name, security level, function, contact, search
// restriction, the auto login / locked out / disabled flags and the login
// history; resets of a user's password, search layouts and settings.
// Save and Cancel do not ask; a saved user goes to the accounting package.
class TUserDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TUserDetailsFrm(QWidget *parent = nullptr);

  static constexpr int HelpContext = 100310;
  // Create or update a user, in the accounting package's terms.
  static constexpr int TransmitUserOperation = 12;
  // TMainDM::GetAccountingPackage of Great Plains.
  static constexpr int GreatPlainsPackage = 1;

  // The form's own connection under its name in this form.
  TsaADOConnection *UserConnection = nullptr;
  TADOStoredProc *UserSP = nullptr;
  TADOStoredProc *LoginHistorySP = nullptr;
  // The lists, on the main connection.
  TADOStoredProc *SecurityLevelsSP = nullptr;
  TADOStoredProc *CompanyContactsSP = nullptr;
  TADOStoredProc *SearchStatusSP = nullptr;
  TADOStoredProc *FunctionsSP = nullptr;

  QWidget *DetailPnl = nullptr;
  QLineEdit *UserNameEdit = nullptr;
  TLookupComboBox *SecurityLevelLuCmb = nullptr;
  TLookupComboBox *CompanyContactLuCmb = nullptr;
  TLookupComboBox *SearchStatusLuCmb = nullptr;
  TLookupComboBox *FunctionLuCmb = nullptr;
  QCheckBox *LockedOutCB = nullptr;
  QCheckBox *DisabledCB = nullptr;
  QCheckBox *AutoLoginCB = nullptr;
  QTableView *LoginHistoryGrid = nullptr;

  QAction *ResetPasswordAction = nullptr;
  QAction *ResetSearchSettingsAction = nullptr;
  QAction *ResetProgramSettingsAction = nullptr;

  void ColourEditControls(const QColor &Color);

  void ResetPasswordActionExecute();
  void ResetSearchSettingsActionExecute();
  void ResetProgramSettingsActionExecute();

protected:
  void InitNewRecord(TDataSet &DataSet) override;
  bool CheckRecord() override;
  void AfterCommit(qint64 key) override;

private:
  void buildPages();
  QString userName() const;
  // Asks, then runs proc for PrimaryID; false when not run.
  // The user asked whether to reset the record's user, in browse only.
  bool confirmReset(const QString &question);
};

// Makes the core's record forms known by class name.
void RegisterCoreForms();
