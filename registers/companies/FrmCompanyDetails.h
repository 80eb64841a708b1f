#pragma once

#include "TemplateFrmMaintenance.h"

#include <QSet>
#include <QVariant>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;
class QTreeWidget;
class TADOStoredProc;
class TCheckList;
class TChildList;
class TDataSet;
class TDocument;
class TCompanyContactRegisters;
class TCompanyRatesPage;
class TCompanyTenantsPage;
class TCompanyInsurancePage;
class TCompanyServicesPage;
class TCompanyCommentsPage;
class TNotificationsView;
class TCompanyPerformancePage;

// The company register: a company with its types, departments, addresses
// and contacts (roles, logins, documents), edited in one transaction.
class TCompanyDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TCompanyDetailsFrm(QWidget *parent = nullptr);
  ~TCompanyDetailsFrm() override;

  static constexpr int CompanyDocumentKind = 14;
  static constexpr int ContactDocumentKind = 15;
  static constexpr int AvailableContactStatus = 1;

  TsaADOConnection *CompanyConnection = nullptr;
  TADOStoredProc *CompanyDetailsSP = nullptr;
  TADOStoredProc *GetMainContactSP = nullptr;
  TADOStoredProc *CompanyCompTypeSP = nullptr;
  TADOStoredProc *DepartmentsSP = nullptr;
  TADOStoredProc *CompanyAddressSP = nullptr;
  TADOStoredProc *CompanyContactSP = nullptr;
  TADOStoredProc *CompanyDepartmentContactsSP = nullptr;
  TADOStoredProc *ListBillingContactSP = nullptr;
  TADOStoredProc *CompanyContactRoleSP = nullptr;
  TADOStoredProc *UserDetailSP = nullptr;
  // Lists on the main connection.
  TADOStoredProc *LU_CompanyStatusSP = nullptr;
  TADOStoredProc *LU_BusinessTypeSP = nullptr;
  TADOStoredProc *LU_PaymentTermSP = nullptr;
  TADOStoredProc *LU_DatabaseSP = nullptr;
  TADOStoredProc *LU_CompTypeSP = nullptr;
  TADOStoredProc *LU_ContactStatusSP = nullptr;
  TADOStoredProc *LU_WorkTypeSP = nullptr;
  TADOStoredProc *LU_EmploymentTypeSP = nullptr;
  TADOStoredProc *LU_RoleSP = nullptr;
  TADOStoredProc *LU_RegionSP = nullptr;
  // Lists of the accounts subsystem; null until it is installed.
  TADOStoredProc *ListTaxCodeSP = nullptr;
  // The company's own work types, for its contacts' default work type.
  TADOStoredProc *CompanyWorkTypeListSP = nullptr;
  TADOStoredProc *LU_FinancialYearSP = nullptr;

  TCheckList *CompanyTypes = nullptr;
  TCheckList *ContactRoles = nullptr;
  TChildList *Departments = nullptr;
  TChildList *Addresses = nullptr;
  TChildList *Contacts = nullptr;
  TDocument *Document = nullptr;
  TDocument *ContactDocument = nullptr;

  QWidget *CompanyDetailsTS = nullptr;
  QWidget *DepartmentsTS = nullptr;
  QWidget *AddressesTS = nullptr;
  QWidget *ContactsTS = nullptr;
  QWidget *DocumentTS = nullptr;
  // The contact's pages: details, then the private ones.
  QTabWidget *ContactPageCtrl = nullptr;
  QWidget *ContactDetailsTS = nullptr;
  QWidget *ContactPrivateDetailTS = nullptr;
  QTabWidget *ContactPrivateDetailPageCtrl = nullptr;
  QWidget *ContactMoreDetailTS = nullptr;
  QWidget *UserDetailTS = nullptr;
  QWidget *EmploymentTS = nullptr;
  QWidget *ContactDocumentTS = nullptr;
  QTreeWidget *CompanyTypeTV = nullptr;
  QTreeWidget *ContactRoleTV = nullptr;
  QTableView *DepartmentGrid = nullptr;
  QTableView *CompanyAddressGrid = nullptr;
  QTableView *ContactGrid = nullptr;
  QLabel *CompanyLogo = nullptr;
  QLineEdit *FirstNameEdit = nullptr;
  // The name of the contact's picture document; "..." opens the picker.
  QLineEdit *ContactPictureBtnEdit = nullptr;
  QLineEdit *LastNameEdit = nullptr;
  QLabel *UserNameLbl = nullptr;

  QAction *MergeAction = nullptr;
  QAction *SetMainContactAction = nullptr;
  QAction *SetMainAddressAction = nullptr;
  QAction *MergeContactAction = nullptr;
  QAction *IssueLoginAction = nullptr;
  QAction *ResetPasswordAction = nullptr;
  QAction *ChangeCompanyLogoAction = nullptr;
  QAction *ClearCompanyLogoAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;

  // The commercial pages.
  TCompanyContactRegisters *ContactRegisters = nullptr;
  TCompanyRatesPage *RatesPage = nullptr;
  TCompanyInsurancePage *InsurancePage = nullptr;
  TCompanyServicesPage *ServicesPage = nullptr;
  TCompanyTenantsPage *TenantsPage = nullptr;
  TCompanyCommentsPage *CommentsPage = nullptr;
  TNotificationsView *NotificationsPage = nullptr;
  TCompanyPerformancePage *PerformancePage = nullptr;

  // Steering of other forms: the page and row of one child, reached
  // through the form registry (OpenRecordFormOnRecord(...).Goto("Contact", id)).
  Q_INVOKABLE void GotoContact(qint64 CompanyContactID);
  Q_INVOKABLE void GotoDepartment(qint64 CompanyDepartmentID);
  Q_INVOKABLE void GotoTenant(qint64 CompanyTenantID);
  // -1: the page only.
  Q_INVOKABLE void GotoInsurance(qint64 CompanyInsuranceID);

  void SetFormState(int State) override;
  void FormCreate() override;

  // Chooses the contact's picture with the document picker, one document.
  void ContactPictureBtnEditButtonClick();
  void SetMainContactActionExecute();
  void SetMainAddressActionExecute();
  void MergeActionExecute();
  void MergeContactActionExecute();
  void IssueLoginActionExecute();
  void ResetPasswordActionExecute();
  void ChangeCompanyLogoActionExecute();
  void ClearCompanyLogoActionExecute();
  // The stored logo as a file of the private temporary folder, opened by
  // the desktop's program for it (a double click on the picture).
  void OpenCompanyLogo();
  // A status other than available clears what only available contacts have.
  void ContactStatusChosen(const QVariant &status);
  void PickAddressPostcode();
  void PickContactPostcode();
  bool IsNewContact(int CompanyContactID) const { return m_newContactIDs.contains(CompanyContactID); }

  // What is enabled in which state, with which rights; the pages add their
  // rows to it.
  TStateRightsTable *StateRights = nullptr;

protected:
  bool CheckRecord() override;
  void InitNewRecord(TDataSet &DataSet) override;
  void AfterCommit(qint64 key) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void declareData();
  void buildDetailsPage();
  void buildDepartmentsPage();
  void buildAddressesPage();
  void buildContactsPage();
  QTabWidget *buildPrivateDetailPages();
  // Private details: for the right's holders, and on one's own contact.
  void showPrivateDetails();
  // The postcode picker's suburb, postcode and state into the current row.
  void pickPostcode(TDataSet &rows);
  void contactChanged();
  void showContactPicture();
  // The current contact's key; -1 without one.
  QVariant currentContactKey() const;
  void showLogo();
  void refreshContacts();
  // Which contact controls and actions are enabled, in which states.
  void declareStateRights();
  bool contactHasLogin() const;
  bool hasRight(const char *action) const;
  // Runs a one-statement procedure of the record on the form's connection.
  void runOnRecord(const char *procedure, const char *param, int key);

  QSet<int> m_newContactIDs;
  // Asked once, when the form is made.
  bool m_mayViewPrivateDetails = false;
  QVariant m_ownContactID;
  QVariant m_contactShown;
};

// Makes the company register's forms known by class name.
void RegisterCompanyForms();
