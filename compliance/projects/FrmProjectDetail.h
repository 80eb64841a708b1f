#pragma once

#include "AccountCodeRow.h"
#include "TemplateFrmMaintenance.h"

#include <QMap>
#include <memory>

class QAction;
class QLabel;
class QTableView;
class QTabWidget;
class TADOStoredProc;
class TAuthoredComments;
class TChildList;
class TDocument;
class TColumnTotals;
class TGridStrip;
class TLookupComboBox;
class TProjectItemDlg;

// One of the two item lists of the project form: the project's own items
// or a variation's, each under its budget rows by service type.
struct TProjectItemSide {
  bool Variation = false;
  TADOStoredProc *Budgets = nullptr;
  TChildList *BudgetList = nullptr;
  TADOStoredProc *Items = nullptr;
  QTableView *BudgetGrid = nullptr;
  QTableView *ItemGrid = nullptr;
  TGridStrip *ItemFooter = nullptr;
  TColumnTotals *ItemTotals = nullptr;
  QAction *NewItemAction = nullptr;
  QAction *ViewItemAction = nullptr;
  QAction *DeleteItemAction = nullptr;
  // The item's job: raised from it, or opened; and its supplier.
  QAction *CreateJobAction = nullptr;
  QAction *OpenJobAction = nullptr;
  QAction *OpenIssuedToCompanyAction = nullptr;
  QWidget *ItemsPage = nullptr;
};

// The project form: a piece of work for a client at a site, its client and
// site, its account, approval and comments. The project and everything
// written under it are edited in one transaction of the form's own
// connection.
class TProjectDetailFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TProjectDetailFrm(QWidget *parent = nullptr);
  ~TProjectDetailFrm() override;

  static constexpr int ProjectDocumentKind = 27;

  TsaADOConnection *ProjectConnection = nullptr;
  TADOStoredProc *ProjectDetailSP = nullptr;
  TADOStoredProc *ProjectCommentSP = nullptr;
  TADOStoredProc *GetHeadProjectInfoSP = nullptr;
  TADOStoredProc *ListClientContactSP = nullptr;
  TADOStoredProc *SiteBuildingSP = nullptr;
  TADOStoredProc *ListCompanyDepartmentSP = nullptr;
  TADOStoredProc *ListTenantSP = nullptr;
  TADOStoredProc *ListAccountSP = nullptr;
  TADOStoredProc *ListApprovalSP = nullptr;
  TADOStoredProc *ListProjectStatusSP = nullptr;
  TADOStoredProc *ListClientSP = nullptr;
  TADOStoredProc *ListLeaderContactSP = nullptr;
  TADOStoredProc *ListSiteSP = nullptr;
  TADOStoredProc *ListServiceTypeSP = nullptr;
  TADOStoredProc *ListAllContactSP = nullptr;
  TADOStoredProc *ListApprovalTypeSP = nullptr;

  TAuthoredComments *Comments = nullptr;
  TChildList *CommentList = nullptr;
  TDocument *Document = nullptr;

  QWidget *ProjectPanel = nullptr;
  QWidget *ProjectDetaillTS = nullptr;
  QWidget *CostDetailsTS = nullptr;
  QWidget *ChargeDetailsTS = nullptr;
  QWidget *ApprovalTS = nullptr;
  QWidget *ApprovalPnl = nullptr;
  QWidget *DocumentTS = nullptr;
  QWidget *CommentTS = nullptr;
  TLookupComboBox *ProjectStatusCmb = nullptr;
  TLookupComboBox *ClientCompanyCmb = nullptr;
  TLookupComboBox *SiteIDcmb = nullptr;
  TLookupComboBox *AccountLuCmb = nullptr;
  TLookupComboBox *ApprovedByLuCmb = nullptr;
  QLabel *AccountCodeLbl = nullptr;
  QLabel *HeadProjectInfoLbl = nullptr;
  QLabel *HeadProjectLbl = nullptr;
  TAccountCodeRow AccountRow;

  // The project's items and the current variation's.
  TProjectItemSide ProjectItems;
  TProjectItemSide VariationItems;
  TADOStoredProc *ProjectVariationSP = nullptr;
  TChildList *VariationList = nullptr;
  TADOStoredProc *ProjectItemBudgetSP = nullptr;
  TADOStoredProc *ProjectItemSP = nullptr;
  TADOStoredProc *ProjectVariationBudgetSP = nullptr;
  TADOStoredProc *ProjectVariationItemSP = nullptr;
  TADOStoredProc *ListBudgetServiceTypeSP = nullptr;
  QWidget *ProjectItemsTS = nullptr;
  QWidget *ProjectVariationsTS = nullptr;
  QTabWidget *VariationPageControl = nullptr;
  QWidget *VariationDetailsTS = nullptr;
  QWidget *VariationItemsTS = nullptr;
  QTableView *ProjectVariationGrid = nullptr;
  QAction *NewProjectItemBudgetAction = nullptr;
  QAction *DeleteProjectItemBudgetAction = nullptr;
  QAction *NewProjectVariationBudgetAction = nullptr;
  QAction *DeleteProjectVariationBudgetAction = nullptr;
  QAction *NewProjectItemAction = nullptr;
  QAction *ViewProjectItemAction = nullptr;
  QAction *DeleteProjectItemAction = nullptr;
  QAction *NewProjectVariationItemAction = nullptr;
  QAction *ViewProjectVariationItemAction = nullptr;
  QAction *DeleteProjectVariationItemAction = nullptr;
  QAction *NewProjectVariationAction = nullptr;
  QAction *DeleteProjectVariationAction = nullptr;

  // The item commands of either list.
  void NewItem(TProjectItemSide &side);
  void ViewItem(TProjectItemSide &side);
  void DeleteItem(TProjectItemSide &side);
  // A job raised from the current item in a new job form, filled from the
  // project and the item; the item's job when it has one by now.
  void CreateJob(TProjectItemSide &side);
  QAction *CreateJobForProjectItemAction = nullptr;
  QAction *CreateJobForProjectVariationItemAction = nullptr;
  QAction *OpenJobAction = nullptr;
  QAction *OpenVariationJobAction = nullptr;
  QAction *OpenIssuedToCompanyAction = nullptr;
  QAction *OpenVariationIssuedToCompanyAction = nullptr;
  // The dialog on the project's connection, for the project's department
  // and tenant; the test scripts it through the modal driver.
  std::unique_ptr<TProjectItemDlg> MakeItemDialog();

  // The cost and charge roll-ups and the sub-projects.
  TADOStoredProc *TotalsSP = nullptr;
  TADOStoredProc *ChargeTotalSP = nullptr;
  TADOStoredProc *SubProjectSP = nullptr;
  QWidget *SubProjectsTS = nullptr;
  QTableView *SubProjectGrid = nullptr;
  QAction *AddSubProjectAction = nullptr;
  QAction *RemoveSubProjectAction = nullptr;
  QAction *OpenProjectAction = nullptr;
  void LoadSubProjects(bool RefreshTotals);
  void RefreshCostTotals();
  void RefreshChargeTotals();
  void AddSubProjects();
  void RemoveSubProject();
  // What a cell of a totals panel shows (balances included): blank for
  // none.
  QString TotalText(bool charge, const QString &field) const;

  QAction *NewCommentAction = nullptr;
  QAction *DeleteCommentAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;

  void SetFormState(int State) override;

protected:
  void OpenRecord(qint64 key) override;

private:
  void declareData();
  void declareItems();
  void declareTotals();
  QWidget *buildTotalsPanel(bool charge);
  void showTotals(bool charge);
  void buildSubProjectsPage();
  void declareItemSide(TProjectItemSide &side);
  void buildItemPages();
  QWidget *buildItemSide(TProjectItemSide &side);
  void readItems(TProjectItemSide &side);
  void buildPages();
  void narrowDropDowns();
  void showAccountCode();
  void showHeadProject();
  // The approvers' list narrowed to those whose limit covers the amount,
  // while the approver's combo is down.
  bool m_approversNarrowed = false;
  // The cells of the two totals panels by "Cost."/"Charge." + field.
  QMap<QString, QLabel *> m_totalCells;
};
