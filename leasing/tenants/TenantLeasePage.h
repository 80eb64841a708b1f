#pragma once

#include <QObject>

class QAction;
class QLabel;
class QTableView;
class TADOStoredProc;
class TALTenantFrm;
class TChildList;

// The "Lease" tab of the tenant form: the tenant's leases of properties
// with the rents of the lease chosen, and Assign/End Lease, which gives a
// tenant without a current lease a lease of a vacant property or ends the
// current one. Leases are made, ended and changed in the tenant's edit,
// under its lock: Assign/End begins the edit when the form is in browse.
class TTenantLeasePage : public QObject {
  Q_OBJECT
public:
  explicit TTenantLeasePage(TALTenantFrm *form);

  TADOStoredProc *TenantLeaseSP = nullptr;
  TADOStoredProc *TenantLeaseRentSP = nullptr;
  TADOStoredProc *LU_TenantRentReviewSP = nullptr;
  TChildList *Rents = nullptr;
  QAction *AssignLeaseAction = nullptr;
  QAction *DeleteLeaseAction = nullptr;
  QAction *OpenPropertyAction = nullptr;
  // The lease's inspection job, for users who may open jobs.
  QAction *OpenInspectionJobAction = nullptr;
  QTableView *LeaseGrid = nullptr;
  QTableView *LeaseRentGrid = nullptr;
  // The leases' costs summed under their grid.
  QLabel *CostTotalLbl = nullptr;

  void AssignLeaseActionExecute();
  void DeleteLeaseActionExecute();

private:
  void sumCosts();
  void assign();
  void end(qint64 lease);
  TALTenantFrm *m_form;
};
