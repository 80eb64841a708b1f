#pragma once

#include <QDate>
#include <QObject>

class QAction;
class QLabel;
class QTableView;
class QWidget;
class TADOStoredProc;
class TAuthoredComments;
class TChildList;
class TDocument;
class TLookupComboBox;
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
  TADOStoredProc *LU_JobTypeSP = nullptr;
  // Every contact, for the authors of the sub-lease comments.
  TADOStoredProc *ListAllContactSP = nullptr;

  TChildList *Securities = nullptr;
  TChildList *Options = nullptr;
  TChildList *Tasks = nullptr;
  TChildList *SubLeases = nullptr;
  TChildList *SubLeaseComments = nullptr;
  // A comment is changed or deleted by its author alone.
  TAuthoredComments *SubLeaseCommentAuthors = nullptr;
  QAction *PopulateReviewAction = nullptr;
  // The job forms on an option's jobs (its own and those listed for it), on
  // its fee job, and on a task's job.
  QAction *OpenOptionJobAction = nullptr;
  QAction *OpenOptionFeeJobAction = nullptr;
  QAction *OpenTaskJobAction = nullptr;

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
  // The documents of the security, option and sub-lease in view.
  QWidget *SecurityDocumentTS = nullptr;
  QWidget *OptionDocumentTS = nullptr;
  QWidget *SubLeaseDocumentTS = nullptr;
  TDocument *SecurityDocument = nullptr;
  TDocument *OptionDocument = nullptr;
  TDocument *SubLeaseDocument = nullptr;
  QAction *OpenSecurityDocumentAction = nullptr;
  QAction *OpenOptionDocumentAction = nullptr;
  QAction *OpenSubLeaseDocumentDetailAction = nullptr;
  QWidget *TaskAccountLuCmb = nullptr;
  QLabel *TaskAccountCodeLbl = nullptr;
  QWidget *TaskServiceTypeLuCmb = nullptr;
  QWidget *PickTaskServiceTypeBtn = nullptr;
  TLookupComboBox *SubLeaseTenantLuCmb = nullptr;

  // "Add Lease Option": the next number, commencing the day after the
  // lease's or the last option's expiry.
  void AddOption();
  // "Create Review": a review a year of the current option's term.
  void PopulateReviewActionExecute();
  // "Open Job" of an option: its own job, then each job listed for it.
  void OpenOptionJobs();

private:
  void buildSecurities();
  void buildOptions();
  void buildTasks();
  void buildSubLeases();
  void optionExercised();
  void showSecurityTotal();
  // A page of the detail and a Documents page of the list's current row.
  QWidget *detailAndDocuments(const char *name, QWidget *detail, const QString &detailCaption, QWidget *&documentPage,
                              const char *documentPageName, const QString &documentCaption, TDocument *&document,
                              int kind, const char *documentName, TDataSet *master, const char *masterKey);

  TLeaseFrm *m_form;
};
