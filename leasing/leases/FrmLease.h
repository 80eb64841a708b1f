#pragma once

#include "Money.h"
#include "TemplateFrmMaintenance.h"

#include <functional>

class QAction;
class QLabel;
class QPlainTextEdit;
class TADOStoredProc;
class TChildList;
class TGridPage;
class TLeaseHistoryPages;
class TLeaseOutgoingPage;
class TLeaseOptionPages;
class TLeaseReviewPage;
class TStateRightsTable;

// "Leasing Details": a commercial lease, one tenant company's debtor
// renting one tenancy of a site for a term, with its rent and charges. The
// lease is edited in one transaction of the form's own connection under
// the lease's edit lock; Save runs the server's three steps of a saved
// lease inside it, and Assign passes the lease to a new tenant there.
class TLeaseFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TLeaseFrm(QWidget *parent = nullptr);
  ~TLeaseFrm() override;

  static constexpr int LeaseDocumentKind = 2;

  TsaADOConnection *LeaseConnection = nullptr;
  TADOStoredProc *LeaseDetailSP = nullptr;
  TADOStoredProc *LU_SiteSP = nullptr;
  TADOStoredProc *LU_LeaseTypeSP = nullptr;
  TADOStoredProc *LU_LeaseStatusSP = nullptr;
  TADOStoredProc *ListControllerSP = nullptr;
  TADOStoredProc *ListClientSP = nullptr;
  TADOStoredProc *ListTenancySP = nullptr;
  TADOStoredProc *ListTenantSP = nullptr;
  TADOStoredProc *ListTenantContactSP = nullptr;
  TADOStoredProc *SiteDetailSP = nullptr;
  TADOStoredProc *LU_ChargeTypeSP = nullptr;
  // The lease's charges with their amounts a year, a month and per area.
  TADOStoredProc *LeaseChargeTypeSP = nullptr;
  TChildList *ChargeTypes = nullptr;
  TGridPage *ChargePage = nullptr;
  // The per-area column's total, car parks (counted per car park a month)
  // left out.
  QLabel *ChargePerAreaTotalLbl = nullptr;

  QWidget *HeaderPnl = nullptr;
  QWidget *StatusPnl = nullptr;
  QWidget *LeaseDetailTS = nullptr;
  QWidget *LeaseChargeTS = nullptr;
  QWidget *CustomerCompanyLUCmb = nullptr;
  QWidget *TenantLUCmb = nullptr;
  QLabel *TermsLbl = nullptr;
  QLabel *PercentOfTotalLbl = nullptr;
  QPlainTextEdit *LeaseSummaryMemo = nullptr;
  QPlainTextEdit *PermittedUseMemo = nullptr;
  QPlainTextEdit *CarParkCommentMemo = nullptr;
  QAction *AssignLeaseAction = nullptr;
  // The "Outgoing" tab.
  TLeaseOutgoingPage *OutgoingPage = nullptr;
  // The invoices, history, jobs and comments tabs.
  TLeaseHistoryPages *HistoryPages = nullptr;
  // The new-lease fee: what its job charges.
  QLabel *FeeAmountLbl = nullptr;
  // The "Review" tab: reviews, their charges and summary.
  TLeaseReviewPage *ReviewPage = nullptr;
  // The "Security", "Options", "Task" and "Sub Lease" tabs.
  TLeaseOptionPages *OptionPages = nullptr;

  // The lease shown before the last Assign, which Cancel returns to; 0
  // when none.
  qint64 LeaseBeforeAssign = 0;

  void SetPrimaryID(qint64 Value) override;
  void AssignLeaseActionExecute();
  // The tenancy row of the lease in the tenancy list; false when none.
  bool LocateTenancy();
  // The figure of the lease's tenancy (0 without one).
  TMoney TenancyFigure(const char16_t *field);

protected:
  void InitNewRecord(TDataSet &DataSet) override;

private:
  void declareData();
  void buildHeader();
  void buildDetailPage();
  void buildChargePage();
  void buildChargeGrid(QWidget *&grid);
  void declareRules();
  void declareSaveSteps();
  void showSummary();
  // A debtor numbered in the accounts keeps the lease's company and tenant.
  bool partiesKept();
  void siteChosen();
  void tenancyChosen();
  void companyChosen();
  void tenantChosen();
  void percentChanged();
  void rentChanged(const char16_t *field);

  bool m_rentBusy = false;
  // Shows the figures of the lease's tenancy.
  std::function<void()> m_showTenancy;
  TStateRightsTable *m_rights = nullptr;
};

// Makes the lease form known by class name.
void RegisterLeaseForms();
