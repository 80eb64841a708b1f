#pragma once

#include <QDate>
#include <QObject>

class QAction;
class QLabel;
class QTableView;
class QWidget;
class TADOStoredProc;
class TChildList;
class TDataSet;
class TLeaseFrm;

// The lease form's "Security", "Options", "Task" and "Sub Lease" tabs: the
// securities the tenant lodged, the options to renew (exercising one makes
// its term the lease's), the lease's tasks, and its sub-leases with their
// comments, all edited in the lease's edit.
class TLeaseOptionPages : public QObject {
  Q_OBJECT
public:
  explicit TLeaseOptionPages(TLeaseFrm *form);

  TADOStoredProc *LeaseSecuritySP = nullptr;
  TADOStoredProc *LeaseOptionSP = nullptr;
  TADOStoredProc *LeaseTaskSP = nullptr;
  TADOStoredProc *SubLeaseSP = nullptr;
  TADOStoredProc *SubLeaseCommentSP = nullptr;
  TADOStoredProc *LU_SecurityTypeSP = nullptr;
  TADOStoredProc *LU_SecurityStatusSP = nullptr;
  TADOStoredProc *LU_JobPrioritySP = nullptr;
  TADOStoredProc *LU_JobStatusSP = nullptr;
  TADOStoredProc *ListCompanySP = nullptr;
  TADOStoredProc *ListCompanyTenantSP = nullptr;

  TChildList *Securities = nullptr;
  TChildList *Options = nullptr;
  TChildList *Tasks = nullptr;
  TChildList *SubLeases = nullptr;
  TChildList *SubLeaseComments = nullptr;
  QAction *PopulateReviewAction = nullptr;

  QWidget *SecurityTS = nullptr;
  QWidget *OptionTS = nullptr;
  QWidget *TaskTS = nullptr;
  QWidget *SubLeaseTS = nullptr;
  QTableView *SecurityGrid = nullptr;
  QTableView *OptionGrid = nullptr;
  QTableView *TaskGrid = nullptr;
  QTableView *SubLeaseGrid = nullptr;
  QTableView *SubLeaseCommentGrid = nullptr;
  QLabel *SecurityTotalLbl = nullptr;

  // "Add Lease Option": the next number, commencing the day after the
  // lease's or the last option's expiry.
  void AddOption();
  // "Create Review": a review a year of the current option's term.
  void PopulateReviewActionExecute();

private:
  void buildSecurities();
  void buildOptions();
  void buildTasks();
  void buildSubLeases();
  void optionExercised();
  void showSecurityTotal();

  TLeaseFrm *m_form;
};
