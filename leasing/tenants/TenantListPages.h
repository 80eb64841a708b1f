#pragma once

#include <QObject>

class QAction;
class QLabel;
class QListWidget;
class QTableView;
class TADOStoredProc;
class TALTenantFrm;
class TChildList;
class TDataSet;

// The "Addresses", "Contacts", "Income", "Preference" and "Agency" tabs of
// the tenant form: lists of the tenant's, changed in its edit; next of kin
// and preferences in an order the user sets.
class TTenantListPages : public QObject {
  Q_OBJECT
public:
  explicit TTenantListPages(TALTenantFrm *form);

  TADOStoredProc *TenantAddressSP = nullptr;
  TADOStoredProc *TenantContactSP = nullptr;
  TADOStoredProc *TenantIncomeSP = nullptr;
  TADOStoredProc *TenantAgencySP = nullptr;
  TADOStoredProc *TenantPreferenceSP = nullptr;
  TADOStoredProc *LU_StateSP = nullptr;
  TADOStoredProc *LU_RelationshipTypeSP = nullptr;
  TADOStoredProc *LU_IncomeTypeSP = nullptr;
  TADOStoredProc *LU_IncomeFrequencySP = nullptr;
  TADOStoredProc *LU_TenantAgencyTypeSP = nullptr;
  TADOStoredProc *LU_SitePropertyTypeSP = nullptr;
  TADOStoredProc *Site_List_AllSP = nullptr;
  TChildList *Addresses = nullptr;
  TChildList *Contacts = nullptr;
  TChildList *Incomes = nullptr;
  TChildList *Agencies = nullptr;
  TChildList *Preferences = nullptr;
  QAction *MoveContactPreferenceUpAction = nullptr;
  QAction *MoveContactPreferenceDownAction = nullptr;
  QAction *MovePreferenceUpAction = nullptr;
  QAction *MovePreferenceDownAction = nullptr;
  // The tenant's income over a year, all sources together.
  QLabel *AnnualIncomeLbl = nullptr;
  // The powers of attorney of the current contact, ticked where held.
  TADOStoredProc *PowerOfAttorneySP = nullptr;
  QListWidget *PowerOfAttorneyLB = nullptr;

  // Moves the current row of list one place up (or down) in the order its
  // field keeps.
  void Move(TDataSet &list, const char16_t *field, bool up);
  void ShowAnnualIncome();
  // The current contact's powers of attorney into the list, and the ticks
  // back into its row (while the form edits; an empty list writes nothing).
  void LoadPowerOfAttorney();
  void StorePowerOfAttorney();
  // The postcode picker for the current address or contact (list), in the
  // form's edit.
  void PickPostcode(TDataSet &list);

private:
  TALTenantFrm *m_form;
};
