#pragma once

#include <QObject>
#include <QVariant>

class QAction;
class QTableView;
class QWidget;
class TADOStoredProc;
class TChildList;
class TCompanyDetailsFrm;
struct TCellColours;

// The company form's debtors ("tenants"): the accounts a company is billed
// under, edited in the form's transaction, created in the accounting package
// on request and sent again after the save that changed them.
class TCompanyTenantsPage : public QObject {
  Q_OBJECT
public:
  explicit TCompanyTenantsPage(TCompanyDetailsFrm *form);

  static constexpr int CreateDebtorOperation = 7;
  static constexpr int UpdateDebtorOperation = 8;

  TADOStoredProc *CompanyTenantSP = nullptr;
  TADOStoredProc *LU_EntitySP = nullptr;
  TADOStoredProc *LU_CustomerGroupSP = nullptr;
  TADOStoredProc *LU_TaxGroupSP = nullptr;
  TADOStoredProc *LU_SiteSP = nullptr;
  // The sites of the current tenant's entity, offered for its site.
  TADOStoredProc *SiteByEntitySP = nullptr;
  // The accounting package's needs; null before the accounts are installed.
  TADOStoredProc *AccountingPackageSP = nullptr;
  TChildList *Tenants = nullptr;
  QWidget *TenantTS = nullptr;
  QTableView *TenantGrid = nullptr;
  QAction *CreateDebtorAction = nullptr;
  QAction *OpenSiteAction = nullptr;
  QAction *TenantHistoryAction = nullptr;

  void GotoTenant(qint64 CompanyTenantID);
  void CreateDebtorActionExecute();
  // The debtor's leases, jobs, invoices, schedules, contracts and surveys.
  void TenantHistoryActionExecute();
  // After the company's commit: every transmitted debtor marked Updated is
  // sent again (packages 1 and 2), and its mark cleared when that worked.
  void SendUpdatedDebtors();
  // A cell of the grid: inactive debtors orange, transmitted ones green,
  // read-only cells grey, black text.
  TCellColours TenantColours(int row, int column) const;

private:
  void tenantChanged();
  void showPackageColumns();
  bool transmitted() const;
  // Whether the accounting package creates debtors (asked under the form's
  // error policy).
  bool createsDebtors() const;
  // Reads the sites of the current tenant's entity when it changed.
  void showEntitySites();

  TCompanyDetailsFrm *m_form;
  QVariant m_sitesOfEntity;
};
