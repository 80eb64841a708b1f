#pragma once

#include "AccountCodeRow.h"
#include "TemplateFrmMaintenance.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QTableView;
class TADOStoredProc;
class TChildList;
class TCommentLink;
class TDocument;
class TScheduleAssetsPage;
class TScheduleChecksPage;
class TSchedulePlanPage;

// "Schedule Details": a maintenance schedule, the recurring work a service
// provider does on a set of assets of one site for a client. The schedule,
// its assets, checks, certificates, comments and document links are edited
// in one transaction of the form's own connection: every change, the moves
// of assets included, waits for Save or is undone by Cancel, under the
// schedule's edit lock. The server turns the schedule into jobs; the form
// shows them in its job history.
class TScheduleDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TScheduleDetailsFrm(QWidget *parent = nullptr);
  ~TScheduleDetailsFrm() override;

  static constexpr int ScheduleDocumentKind = 11;
  static constexpr int LowestCreateDay = -25;
  static constexpr int HighestCreateDay = 25;
  // The field picker's list of the schedule's fields.
  static constexpr int ScheduleFieldList = 0;

  TsaADOConnection *ScheduleConnection = nullptr;
  TADOStoredProc *ScheduleDetailsSP = nullptr;
  TADOStoredProc *CertificateSP = nullptr;
  TADOStoredProc *JobHistorySP = nullptr;
  TADOStoredProc *SaleContractSP = nullptr;
  TADOStoredProc *PurchaseContractSP = nullptr;
  // The lists of the header, those that follow a field of the schedule
  // among them.
  TADOStoredProc *ListSiteSP = nullptr;
  TADOStoredProc *ListBuildingSP = nullptr;
  TADOStoredProc *ListServiceProviderSP = nullptr;
  TADOStoredProc *ListTechnicianSP = nullptr;
  TADOStoredProc *ListClientSP = nullptr;
  TADOStoredProc *ListDepartmentSP = nullptr;
  TADOStoredProc *ListTenantSP = nullptr;
  TADOStoredProc *ListControllerSP = nullptr;
  TADOStoredProc *LU_FunctionSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *ListAccountSP = nullptr;
  TADOStoredProc *LU_MatrixTypeSP = nullptr;
  TADOStoredProc *LU_CertificateSP = nullptr;
  TChildList *Certificates = nullptr;
  TCommentLink *Comments = nullptr;
  TDocument *Document = nullptr;
  TScheduleAssetsPage *AssetsPage = nullptr;
  TScheduleChecksPage *ChecksPage = nullptr;

  QWidget *HeaderPnl = nullptr;
  QWidget *DetailPnl = nullptr;
  QWidget *FlagPnl = nullptr;
  QWidget *SiteLuCmb = nullptr;
  QWidget *BuildingLuCmb = nullptr;
  QWidget *TenantLuCmb = nullptr;
  QWidget *FunctionLuCmb = nullptr;
  // The account: the combo and its picker when the option EditAccount is
  // on, otherwise the code the schedule's jobs book to, read-only.
  QLabel *AccountCaption = nullptr;
  QWidget *AccountLuCmb = nullptr;
  QWidget *PickAccountBtn = nullptr;
  QLabel *AccountPnl = nullptr;
  TAccountCodeRow AccountRow;
  QPlainTextEdit *JobDescMemo = nullptr;
  QPlainTextEdit *InvoiceDescMemo = nullptr;
  QPlainTextEdit *ScheduleLongDescMemo = nullptr;
  QWidget *AssetsTS = nullptr;
  QWidget *ChecksTS = nullptr;
  QWidget *PlanTabSheet = nullptr;
  TSchedulePlanPage *PlanPage = nullptr;
  QWidget *DetailTS = nullptr;
  QWidget *CertificateTS = nullptr;
  QWidget *DescriptionTS = nullptr;
  QWidget *JobHistoryTS = nullptr;
  QWidget *DocumentTS = nullptr;
  QWidget *CommentTS = nullptr;
  QTableView *CertificateGrid = nullptr;
  QTableView *JobHistoryGrid = nullptr;

  QAction *CreateJobsAction = nullptr;
  QAction *OpenJobAction = nullptr;
  QAction *ViewJobAction = nullptr;
  QAction *OpenPurchaseInvoiceAction = nullptr;
  QAction *OpenSalesInvoiceAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;

  // The last value written to "Inactive" during this edit.
  bool InactiveSet() const { return m_inactiveSet; }
  // Whether the schedule has assets: its site and building are then fixed.
  bool HasAssets() const;
  // The Site and Building lookups follow whether the schedule has assets.
  void ApplySiteRule();
  // "Create Jobs": the jobs dialog on the saved schedule, in browse only.
  void CreateJobsActionExecute();
  // The current history job's purchase or sale invoice in its form; a
  // warning when it has none.
  void OpenInvoice(bool purchase);
  // "Insert Field": the schedule's merge fields picked in the field picker,
  // "<<name>>" each, written at the memo's cursor; in insert and edit only.
  void InsertField(QPlainTextEdit *memo);
  // A double click on the job or invoice description: its text in a memo
  // dialog captioned "Job Description" or "Invoice Description", with its
  // own "Insert Field" while the schedule is edited, view-only otherwise;
  // OK writes the text back.
  void OpenDescriptionDialog(QPlainTextEdit *memo);
  // Posts the pending edits of the schedule and its lists; the Checks tab
  // re-reads the checks, the Plan tab rebuilds the plan.
  void PageChanged();

  void SetPrimaryID(qint64 Value) override;
  void SetFormState(int State) override;

protected:
  void InitNewRecord(TDataSet &DataSet) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void declareData();
  void declareActions();
  void buildHeader();
  void buildPages();
  void wirePlan();
  void declareStateRights();
  void declareSaveSteps();
  void declareCascades();
  void clampCreateDay();
  void showAccountCode();

  bool m_inactiveSet = false;
};

// Makes the schedule form and its dialogs known by class name.
void RegisterScheduleDetailsForms();
