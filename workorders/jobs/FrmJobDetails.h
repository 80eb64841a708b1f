#pragma once

#include "AccountCodeRow.h"
#include "TemplateFrmMaintenance.h"

#include <functional>

namespace FormBuilder {
struct TBoundField;
}

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TADOStoredProc;
class TAttributeInspector;
class TDateEdit;
class TDocument;
class TJobAssetsPage;
class TJobAttendancePage;
class TJobCostsTab;
class TJobDatesPage;
class TJobCommentsPage;
class TJobDeficiencyPage;
class TJobInformationPage;
class TJobSafetyCheckPage;
class TJobSubJobsPage;
class TJobSurveyPage;
class TListPage;
class TNotificationsView;
struct TListPageDecl;
struct TNotificationsDecl;
struct TJobFormRoads;
class TLookupComboBox;
class TStateRightsTable;

// The job (work order): one job searched, shown, created, copied, edited
// and saved. The job row and everything edited with it run in one
// transaction of the form's own connection; checks and lookups run on the
// main connection.
class TJobDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TJobDetailsFrm(QWidget *parent = nullptr);
  ~TJobDetailsFrm() override;

  TsaADOConnection *JobConnection = nullptr;
  TADOStoredProc *JobsSP = nullptr;
  TADOStoredProc *JobStatusHistorySP = nullptr;

  // Lists that follow fields of the job.
  TADOStoredProc *CompanyDepartmentSP = nullptr;
  TADOStoredProc *ListTenantSP = nullptr;
  TADOStoredProc *ListContractSP = nullptr;
  TADOStoredProc *ListContactByCompanySP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *ListAccountSP = nullptr;
  TADOStoredProc *ListClientContactSP = nullptr;
  TADOStoredProc *ListApprovalSP = nullptr;
  TADOStoredProc *ListPurchaseContractSP = nullptr;
  TADOStoredProc *ListCallerSP = nullptr;
  TADOStoredProc *ListCallerPhoneNoSP = nullptr;
  TADOStoredProc *ListCallerEmailSP = nullptr;
  TADOStoredProc *ListProjectVariationSP = nullptr;
  // The job's assets, for the warranty warning of Save.
  TADOStoredProc *JobAssetSP = nullptr;
  // The values the job gives its type's attributes (the inspector's, on
  // the job's connection).
  TADOStoredProc *JobFieldSP = nullptr;
  // The suppliers asked to quote for the job.
  TADOStoredProc *JobQuoteSupplierSP = nullptr;
  // Lookups, on the main connection.
  TADOStoredProc *LU_JobStatusSP = nullptr;
  TADOStoredProc *LU_JobTypeSP = nullptr;
  TADOStoredProc *LU_JobPrioritySP = nullptr;
  TADOStoredProc *LU_FunctionSP = nullptr;
  TADOStoredProc *ListCompanyClientSP = nullptr;
  TADOStoredProc *ListControllerSP = nullptr;
  TADOStoredProc *ListSupplierSP = nullptr;
  TADOStoredProc *ListSubContractorSP = nullptr;
  TADOStoredProc *ListCompanyContactSP = nullptr;
  // Lists of subsystems that come later (projects, bookings, approval
  // types): null until their procedures are installed.
  TADOStoredProc *ListProjectSP = nullptr;
  TADOStoredProc *ListProjectGroupSP = nullptr;
  TADOStoredProc *LU_BookingListSP = nullptr;
  TADOStoredProc *ListApprovalTypeSP = nullptr;

  TDocument *Document = nullptr;

  // The header and the pages, in their order.
  QWidget *JobHeaderPanel = nullptr;
  QTabWidget *JobPageControl = nullptr;
  QWidget *JobDetailsTS = nullptr;
  QWidget *JobDetailPnl = nullptr;
  QWidget *ApprovalTS = nullptr;
  QWidget *ApprovalPnl = nullptr;
  QWidget *ProjectDetailPnl = nullptr;
  QWidget *AttendanceTS = nullptr;
  TJobAttendancePage *AttendancePage = nullptr;
  QWidget *DatesTS = nullptr;
  TJobDatesPage *DatesPage = nullptr;
  QWidget *CostTS = nullptr;
  TJobCostsTab *CostsTab = nullptr;
  QWidget *SubJobTS = nullptr;
  QWidget *InformationTS = nullptr;
  QWidget *AttributePnl = nullptr;
  TAttributeInspector *AdditionalFieldInsp = nullptr;
  QWidget *SpecificationTS = nullptr;
  QWidget *AssetsTS = nullptr;
  TJobAssetsPage *AssetsPage = nullptr;
  QWidget *SurveyTS = nullptr;
  QWidget *SafetyCheckTS = nullptr;
  QWidget *NotificationsTS = nullptr;
  TNotificationsView *NotificationsPage = nullptr;
  // What the notifications and status history pages list.
  static TNotificationsDecl NotificationsDecl();
  static TListPageDecl StatusHistoryDecl();
  QWidget *DocumentTS = nullptr;
  QWidget *JobCommentsTS = nullptr;
  // The comments, information, sub jobs, survey and safety check tabs.
  TJobCommentsPage *CommentsPage = nullptr;
  TJobInformationPage *InformationPage = nullptr;
  TJobSubJobsPage *SubJobsPage = nullptr;
  TJobSurveyPage *SurveyPage = nullptr;
  TJobSafetyCheckPage *SafetyCheckPage = nullptr;
  // The deficiencies, on a page whose tab never shows.
  TJobDeficiencyPage *DeficiencyPage = nullptr;
  QWidget *DeficiencyTS = nullptr;
  QWidget *JobStatusHistoryTS = nullptr;
  TListPage *StatusHistoryPage = nullptr;
  QTableView *JobStatusHistoryGrid = nullptr;

  TLookupComboBox *ClientCompanyIDcmb = nullptr;
  TLookupComboBox *DepartmentLuCmb = nullptr;
  TLookupComboBox *TenantLucmb = nullptr;
  TLookupComboBox *ContractLuCMB = nullptr;
  TLookupComboBox *ControlledByLuCmb = nullptr;
  // Free text, with the client's callers and what the caller gave before
  // to pick from.
  QComboBox *CallerLuCmb = nullptr;
  QComboBox *CallerPhoneNoLuCmb = nullptr;
  QComboBox *CallerEmailAddressLuCmb = nullptr;
  TLookupComboBox *FunctionCombo = nullptr;
  TLookupComboBox *ServiceTypeLuCmb = nullptr;
  QPushButton *PickServiceTypeBtn = nullptr;
  // The account: a combo and its picker when the option EditAccount is on,
  // otherwise the code the job books to, read-only.
  QLabel *AccountCaption = nullptr;
  TLookupComboBox *AccountLuCmb = nullptr;
  QPushButton *PickAccountBtn = nullptr;
  QLabel *AccountPnl = nullptr;
  TAccountCodeRow AccountRow;
  TLookupComboBox *JobTypeIDcmb = nullptr;
  TLookupComboBox *JobPiprityIDcmb = nullptr;
  // Shown when the program keeps a priority picture.
  QPushButton *PriorityImageBtn = nullptr;
  TLookupComboBox *JobStatus = nullptr;
  QLabel *StatusCaption = nullptr;
  QWidget *JobStatusPnl = nullptr;
  QLabel *JobStatusLbl = nullptr;
  TLookupComboBox *IssuedtoCompanyIDcmb = nullptr;
  TLookupComboBox *IssuedtoContactIDcmb = nullptr;
  TLookupComboBox *SubContractorLuCmb = nullptr;
  TLookupComboBox *PurchaseContractLuCmb = nullptr;
  QPushButton *CopyIssuedToPhoneBtn = nullptr;
  QPushButton *CopyTechnicianPhoneBtn = nullptr;
  // "Details 2": a lookup combo once its subsystem's list is installed, a
  // disabled placeholder until then.
  QWidget *ProjectNameCmb = nullptr;
  QWidget *ProjectVariationIDcmb = nullptr;
  QWidget *ProjectItemLuCmb = nullptr;
  QWidget *BookingLuCmb = nullptr;
  QWidget *ApprovalTypeLuCmb = nullptr;
  TLookupComboBox *ApprovedByLuCmb = nullptr;
  // The parent job's text beside the "Parent Job" link.
  QLabel *ParentDetailPane = nullptr;
  QPlainTextEdit *SiteBuildingLevelRoomEdit = nullptr;
  QPushButton *SiteBtn = nullptr;
  QPlainTextEdit *JobDescEdit = nullptr;
  QPlainTextEdit *RootCauseMemo = nullptr;
  QPlainTextEdit *SpecificationMemo = nullptr;
  TDateEdit *Received = nullptr;
  TDateEdit *RequiredDate = nullptr;
  QLineEdit *EstimatedPriceEdit = nullptr;
  QLineEdit *FixedPriceEdit = nullptr;
  QCheckBox *NewAssetCB = nullptr;
  QCheckBox *OnChargeCB = nullptr;
  QCheckBox *IndividualSalesInvoiceCB = nullptr;
  QWidget *SalePaymentTypeGroup = nullptr;
  QButtonGroup *SalePaymentTypeButtons = nullptr;

  QAction *CopyJobAction = nullptr;
  // Declared here; their work comes with the pages that complete a job and
  // price it up.
  QAction *CompleteJobAction = nullptr;
  QAction *PriceUpAction = nullptr;
  QAction *EditQuoteSuppliersAction = nullptr;
  QAction *MapAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;
  QAction *SetSiteBuildingLevelRoomAction = nullptr;
  // The lines of the costs and attendance pages, which follow the form's
  // rules from here.
  QAction *NewLabourAction = nullptr;
  QAction *DeleteLabourAction = nullptr;
  QAction *NewMaterialAction = nullptr;
  QAction *DeleteMaterialAction = nullptr;
  QAction *NewAdditionalCostAction = nullptr;
  QAction *DeleteAdditionalCostAction = nullptr;
  QAction *NewAttendanceAction = nullptr;
  QAction *DeleteAttendanceAction = nullptr;

  // The state × rights table of the form's controls and actions.
  TStateRightsTable *StateRights = nullptr;

  // Guards the issued-to company and contact handlers against each other.
  bool IssuedToUpdating = false;

  void SetPrimaryID(qint64 Value) override;
  void SetFormState(int State) override;
  // 0, 1 and 2 switch the state; anything else does nothing.
  void ApplyFormState(int State);
  // Lists the jobs of one status in the search panel.
  void SearchByJobStatus(int JobStatusID);
  void SearchByValue(const QString &field, const QVariant &value) override;
  // New job with the shown job's parties, place, type, texts and prices.
  void CopyJobActionExecute();
  // The workflow runs for the job, then the job is read again.
  void RefreshJobExecute();
  // The caller's, phone's or e-mail's pick list, read for the job as it
  // is now (what drops down).
  void FillCallerList();
  void FillCallerPhoneList();
  void FillCallerEmailList();
  // A caller picked from the client's people: the name, with the phone
  // and e-mail the register holds for them.
  void CallerChosen(int row);
  // The issued-to company's and the technician's phone to the clipboard.
  void CopyIssuedToPhone();
  void CopyTechnicianPhone();
  // The description and invoice description in their dialog.
  void JobDescEditDblClick();
  // The root cause in a larger memo.
  void RootCauseMemoDblClick();
  // The priority picture in its viewer.
  void PriorityImageBtnClick();
  // Expired contracts are painted red.
  void ShowContractExpiry();
  void ShowPurchaseContractExpiry();
  // The account code the job books to.
  QString AccountCodeText() const;
  // The job type's attributes, under their categories, with the job's
  // values; hidden for a type without any.
  void BuildAttributeInspector();
  // The text of the job's place: site, building, level and room.
  QString SiteBuildingLevelRoomText() const { return m_locationText; }
  // Whether a purchase order of a linked job held the controls the last
  // time the form went into edit.
  bool LinkedPurchaseOrder() const { return m_poExists; }

protected:
  void InitNewRecord(TDataSet &DataSet) override;

private:
  // A free text with a list to pick from, read by fill as it drops down;
  // in edit the item picked becomes the field's value, or goes to chosen.
  FormBuilder::TBoundField pickText(const char *field, const char *label, const char *name, int maxLength,
                                    std::function<void()> fill, std::function<void(int row)> chosen = {});
  void declareData();
  void declareActions();
  void buildHeader();
  void buildDetailsPage();
  void buildDetails2Page();
  void buildOtherPages();
  void buildStatusPanel();
  void declareStateRights();
  void declareSaveSteps();
  // Each list that drops down offers what this job may take (its site,
  // function, service type, contract, amount) and is read whole again
  // once it closes.
  void narrowDropDowns();
  void applyCreationRights();
  // The form's own roads, for Complete Job and Price Up.
  TJobFormRoads roads();
  // The job type's description template, filled in its dialog, becomes
  // the job's description.
  void fillFromTemplate(const QVariant &jobTypeId);
  // What the job's fields change when they change.
  void declareFieldChanges();
  // Fills field from the one active row of list, when there is one.
  void fillOnlyCandidate(TDataSet *list, const QString &field, const QString &key);
  void issuedToCompanyChosen();
  void issuedToContactChosen();
  void showLocation();
  void showParentDetail();
  void showStatus();
  void showPaymentType();
  void showAccountCode();
  void buildAttributes();
  void paintContract(TLookupComboBox *combo, const char16_t *field);
  // The warranty warning of Save.
  bool warnOfWarranty();
  QString issuedToWarnings(const QVariant &companyId, const QString &companyText);
  QString authorisationWarnings(const QVariant &contactId, const QString &contactText);
  // The schedule rule of a field: free when the job is not a schedule's,
  // or schedule jobs may be edited, or the field is still empty.
  bool scheduleAllows(const char16_t *field) const;
  bool pricedUp() const;
  bool editing() const { return FormState == fsInsert || FormState == fsEdit; }
  void putInEdit();

  bool m_poExists = false;
  // The approvers list is down: only those whose limit covers the amount.
  bool m_approversNarrowed = false;
  bool m_editScheduleJob = false;
  QString m_locationText;
};

// Makes the job form known by class name.
void RegisterJobForms();
