#pragma once

#include "TemplateFrmMenuBase.h"

class QTabWidget;
class QTableView;
class TADOStoredProc;

// Everything held about one debtor, read-only: its leases, jobs, sale
// invoices, schedules, contracts and surveys, a tab each.
class TTenantHistoryDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TTenantHistoryDlg(QWidget *parent = nullptr);

  // Keeps the debtor and reads its lists.
  void LoadTenant(int CompanyTenantID);
  int CompanyTenantID() const { return m_companyTenantID; }

  TADOStoredProc *LeaseSP = nullptr;
  TADOStoredProc *SalesInvoiceSP = nullptr;
  TADOStoredProc *JobSP = nullptr;
  TADOStoredProc *ScheduleSP = nullptr;
  TADOStoredProc *ContractSP = nullptr;
  TADOStoredProc *SurveySP = nullptr;
  QTabWidget *HistoryPC = nullptr;
  QTableView *LeaseGrid = nullptr;
  QTableView *JobGrid = nullptr;
  QTableView *SalesInvoiceGrid = nullptr;
  QTableView *ScheduleGrid = nullptr;
  QTableView *ContractGrid = nullptr;
  QTableView *SurveyGrid = nullptr;

private:
  int m_companyTenantID = 0;
};
