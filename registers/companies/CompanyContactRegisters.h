#pragma once

#include <QObject>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTableView;
class QWidget;
class TADOStoredProc;
class TCertificateRows;
class TChildList;
class TCompanyDetailsFrm;
class TDateEdit;
class TLookupComboBox;

// What every contact of the company form carries besides its details: the
// trainings it holds, its leave (entitlements edited, leave listed) and its
// authorisations with certificates and verification. Each follows the
// current contact and is edited in the form's transaction.
class TCompanyContactRegisters : public QObject {
  Q_OBJECT
public:
  explicit TCompanyContactRegisters(TCompanyDetailsFrm *form);

  static constexpr const char *MedicalQuestion =
      "Please confirm you have viewed the attached document, once verified, documnent will be deleted, Click Yes "
      "to continue or Cancel to abort? ";

  TADOStoredProc *CompanyContactTrainingSP = nullptr;
  TADOStoredProc *CompanyContactLeaveSP = nullptr;
  TADOStoredProc *ContactAuthSP = nullptr;
  TADOStoredProc *LeaveSP = nullptr;
  TADOStoredProc *ListTrainingSP = nullptr;
  TADOStoredProc *LU_LeaveTypeSP = nullptr;
  TADOStoredProc *LU_AuthTypeSP = nullptr;
  TChildList *Trainings = nullptr;
  TChildList *Leaves = nullptr;
  TChildList *Authorisations = nullptr;
  TCertificateRows *Certificates = nullptr;

  QWidget *TrainingTS = nullptr;
  QWidget *LeaveTS = nullptr;
  QWidget *AuthorisationTS = nullptr;
  QTableView *TrainingGrid = nullptr;
  QTableView *LeaveSetupGrid = nullptr;
  QTableView *LeaveGrid = nullptr;
  QTableView *AuthGrid = nullptr;
  // With a VQN client: that system's licences of the contact instead, read
  // only.
  TADOStoredProc *VQN_AuthorisationSP = nullptr;
  QTableView *VQNAuthorisationGrid = nullptr;
  QPlainTextEdit *AuthNoteMemo = nullptr;
  TLookupComboBox *LeaveLeaveTypeLuCmb = nullptr;
  TDateEdit *LeaveStartDatePicker = nullptr;
  TDateEdit *LeaveEndDatePicker = nullptr;
  QLabel *LeaveTotalLbl = nullptr;
  // The hours of the listed leave.
  double LeaveTotal = 0;

  // The leave list for the current contact and the filters.
  void RefreshLeave();
  // A new start of the leave filter: the end follows a year later (not
  // from a 29 February).
  void LeaveStartChosen(QDate start);

private:
  void contactChanged();
  void caption(QWidget *page, const QString &text, TADOStoredProc *rows);

  TCompanyDetailsFrm *m_form;
  bool m_vqn = false;
  // The leave's start date was typed since it was last left.
  bool m_leaveStartTyped = false;
};
