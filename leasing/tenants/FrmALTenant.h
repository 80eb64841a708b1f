#pragma once

#include "TemplateFrmMaintenance.h"

#include <QDate>

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class TADOStoredProc;
class TCheckList;
class TCommentLink;
class TListPage;
class TNotificationsView;
class TTenantListPages;
class TTenantLeasePage;

// "Tenant": a resident of the assisted-living module with status, priority,
// personal and contact details, approval, referral, Medicare number and
// electronic consent. The tenant is edited in one transaction of the
// form's own connection under its edit lock; a change of consent is
// recorded in its history by the save, a change of priority asks why and
// keeps the reason as a comment.
class TALTenantFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TALTenantFrm(QWidget *parent = nullptr);
  ~TALTenantFrm() override;

  static constexpr int TenantDocumentKind = 33;

  TsaADOConnection *TenantConnection = nullptr;
  TADOStoredProc *TenantDetailSP = nullptr;
  TADOStoredProc *GetRelationshipSP = nullptr;
  TADOStoredProc *TenantConsentSP = nullptr;
  TADOStoredProc *LU_TenantStatusSP = nullptr;
  TADOStoredProc *LU_TenantRelationshipSP = nullptr;
  TADOStoredProc *LU_TenantReferralSP = nullptr;
  TADOStoredProc *LU_TenantPrioritySP = nullptr;
  TADOStoredProc *ListApproverSP = nullptr;
  TADOStoredProc *CommentSP = nullptr;
  TCommentLink *Comments = nullptr;
  // The tenant's types, branches and campaigns, ticked in its edit.
  TADOStoredProc *LU_TenantTypeSP = nullptr;
  TADOStoredProc *LU_TenantBranchSP = nullptr;
  TADOStoredProc *LU_TenantCampaignSP = nullptr;
  TADOStoredProc *TenantTypeSP = nullptr;
  TADOStoredProc *TenantBranchSP = nullptr;
  TADOStoredProc *TenantCampaignSP = nullptr;
  TCheckList *TenantTypes = nullptr;
  TCheckList *TenantBranches = nullptr;
  TCheckList *TenantCampaigns = nullptr;
  // Addresses, contacts, income, preferences and agencies.
  TTenantListPages *ListPages = nullptr;
  // Leases and their rents, Assign/End Lease.
  TTenantLeasePage *LeasePage = nullptr;
  // The jobs raised for the tenant, and the notifications sent about them.
  TListPage *JobHistoryPage = nullptr;
  QAction *OpenJobAction = nullptr;
  TNotificationsView *NotificationsPage = nullptr;

  QWidget *DetailsPnl = nullptr;
  QWidget *TenantDetailTS = nullptr;
  QWidget *ConsentTS = nullptr;
  QTableView *ConsentGrid = nullptr;
  QCheckBox *EConsentCB = nullptr;
  QCheckBox *PrimaryTenantCB = nullptr;
  QWidget *RelationshipLUCmb = nullptr;
  QLabel *RelationshipNameLbl = nullptr;
  QLabel *cDOBLbl = nullptr;
  QRadioButton *MaleRB = nullptr;
  QRadioButton *FemaleRB = nullptr;
  QPushButton *RelationshipBtn = nullptr;
  QPushButton *ApprovedByBtn = nullptr;

  // EConsent as the tenant was loaded; the save records a change from it.
  bool ConsentAtLoad = false;
  // The date the user gave for a consent in this edit; none until given.
  QDate PickedConsentDate;

  void SetPrimaryID(qint64 Value) override;
  void SetFormState(int State) override;
  // The user ticked or unticked "E-Consent Given".
  void EConsentClicked(bool checked);
  // A new priority was chosen: its reason becomes a comment.
  void PriorityChosen();
  void RelationshipClick();
  void ApprovedByClick();

protected:
  void InitNewRecord(TDataSet &DataSet) override;
  bool CheckRecord() override;

private:
  void declareData();
  void buildHeader();
  void buildDetailPage();
  void buildConsentPage();
  QWidget *buildTickLists();
  void showTickLists();
  void declareSaveSteps();
  void showRelationship();
  void showGender();
  void setGender(bool male);
};

// Makes the assisted-living forms known by class name.
void RegisterTenantForms();
