#pragma once

#include "TemplateFrmMaintenance.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;
class TADOStoredProc;
class TCommentLink;
class TContractFinancialPage;
class TContractAssetsPage;
class TContractJobHistoryPage;
class TContractListPage;
class TContractPurchaseInvoicesPage;
class TContractSalesInvoicesPage;
class TContractSidePage;
class TContractRatesPage;
class TContractSchedulesPage;
class TContractYearSelector;
class TDocument;
class TStateRightsTable;

// "Contracts Details": a service contract, either bought from a supplier
// who does the planned maintenance of its schedules (a purchase contract)
// or sold to a client who is billed for it (a sales contract). The
// contract, its rates, markups, comments and document links are edited in
// one transaction of the form's own connection, under the contract's edit
// lock. The pages of the contract's schedules, figures, invoices and other
// lists are hosted on the tabs left for them: they reach the connection,
// session, key, state and chosen financial year through the public members.
class TContractDetailFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TContractDetailFrm(QWidget *parent = nullptr);
  ~TContractDetailFrm() override;

  static constexpr int ContractDocumentKind = 18;
  // The field picker's list of the contract's fields.
  static constexpr int ContractFieldList = 3;
  // Bool setting: sales contracts may be made.
  static constexpr int EnableSaleContractSetting = 12;

  TsaADOConnection *ContractConnection = nullptr;
  TADOStoredProc *ContractDetailSP = nullptr;
  TADOStoredProc *LU_ContractTypeSP = nullptr;
  TADOStoredProc *LU_ContractStatusSP = nullptr;
  TADOStoredProc *LU_ContractCategorySP = nullptr;
  TADOStoredProc *LU_FunctionSP = nullptr;
  TADOStoredProc *LU_ServiceTypeSP = nullptr;
  TADOStoredProc *LU_FrequencySP = nullptr;
  TADOStoredProc *LU_CPITypeSP = nullptr;
  TADOStoredProc *LU_FinancialYearSP = nullptr;
  TADOStoredProc *ListClientSP = nullptr;
  TADOStoredProc *ListSupplierSP = nullptr;
  TADOStoredProc *ListControllerSP = nullptr;
  TADOStoredProc *ListSalespersonSP = nullptr;
  // The lists of the other party, the account and the documents, which
  // follow fields of the contract.
  TADOStoredProc *ListContactSP = nullptr;
  TADOStoredProc *ListAddressSP = nullptr;
  TADOStoredProc *ListDepartmentSP = nullptr;
  TADOStoredProc *ListTenantSP = nullptr;
  TADOStoredProc *ListAccountSP = nullptr;
  TADOStoredProc *ListDocumentSP = nullptr;
  TContractRatesPage *RatesPage = nullptr;
  // The Schedules and Financial tabs' pages.
  TContractSchedulesPage *SchedulesPage = nullptr;
  TContractFinancialPage *FinancialPage = nullptr;
  TCommentLink *Comments = nullptr;
  TDocument *Document = nullptr;

  // The value (a FinancialYearID as text) last chosen in any of the four
  // financial-year selectors; empty until one is chosen.
  QString SelectedFinancialYear;
  // Re-entrancy guard of the figure handlers of the schedules' pages.
  bool FiguresBusy = false;

  QWidget *HeaderPnl = nullptr;
  QWidget *StatusPnl = nullptr;
  QWidget *ContractPnl = nullptr;
  QRadioButton *PurchaseRB = nullptr;
  QRadioButton *SalesRB = nullptr;
  QWidget *ContractTypeRG = nullptr;
  QWidget *SupplierLuCmb = nullptr;
  QWidget *ClientLuCmb = nullptr;
  QLabel *SupplierLbl = nullptr;
  QLabel *ClientLbl = nullptr;
  QLabel *AddressLbl = nullptr;
  QWidget *IncAmountEdit = nullptr;
  QWidget *AccountLuCmb = nullptr;
  QWidget *PickAccountBtn = nullptr;
  QLabel *AccountPnl = nullptr;
  QPlainTextEdit *OptionsMemo = nullptr;
  QPlainTextEdit *LongDescMemo = nullptr;
  // The arrow beside New and its menu of the kinds ("&Purchase",
  // "&Sales"); hidden when sales contracts are not made.
  QToolButton *NewKindBtn = nullptr;
  QMenu *NewMenu = nullptr;

  QWidget *ContractTS = nullptr;
  QWidget *DescriptionTS = nullptr;
  QWidget *SubContractorTS = nullptr;
  QWidget *SchedulesTS = nullptr;
  QWidget *SitesTS = nullptr;
  QWidget *FinancialTS = nullptr;
  QWidget *SalesInvoicesTS = nullptr;
  QWidget *PurchaseInvoicesTS = nullptr;
  QWidget *WorkTypeRatesTS = nullptr;
  QWidget *CostTypeRatesTS = nullptr;
  QWidget *JobHistoryTS = nullptr;
  QWidget *AssetsTS = nullptr;
  QWidget *DocumentsTS = nullptr;
  QWidget *CommentsTS = nullptr;
  // The financial-year selectors of the Schedules, Financial, Sales
  // Invoices and Purchase Invoices tabs.
  TContractYearSelector *ScheduleYear = nullptr;
  TContractYearSelector *FinancialYear = nullptr;
  TContractYearSelector *SalesInvoiceYear = nullptr;
  TContractYearSelector *PurchaseInvoiceYear = nullptr;
  // The side tabs' pages: what hangs off the contract.
  TContractListPage *SubContractorPage = nullptr;
  TContractListPage *SitePage = nullptr;
  TContractJobHistoryPage *JobHistoryPage = nullptr;
  TContractAssetsPage *AssetsPage = nullptr;
  TContractSalesInvoicesPage *SalesInvoicesPage = nullptr;
  TContractPurchaseInvoicesPage *PurchaseInvoicesPage = nullptr;

  QAction *NewPurchaseContractAction = nullptr;
  QAction *NewSaleContractAction = nullptr;
  QAction *OpenAgreementDocumentAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;

  // Whether the contract shown (or being made) is a sales contract.
  bool IsSalesContract() const;
  // The financial-year selector of a tab; null for the other tabs.
  TContractYearSelector *YearSelectorOf(QWidget *page) const;
  // A new contract of the kind: the kind shown, then the insert state.
  void NewContract(bool sales);
  // "Insert Field": the contract's merge fields picked in the field
  // picker, "<<name>>" each, written at the Detail memo's cursor.
  void InsertField();

  void SetPrimaryID(qint64 Value) override;
  void SetFormState(int State) override;

Q_SIGNALS:
  // A financial-year selector was moved or chosen, or a tab shown with
  // another year chosen elsewhere: the page's data follow the year.
  void FinancialYearChosen(QWidget *page, const QString &year);

protected:
  void InitNewRecord(TDataSet &DataSet) override;
  void LookupsOpened() override;

private:
  void declareData();
  void declareActions();
  void buildHeader();
  void buildContractPage();
  void buildPages();
  void declareStateRights();
  void declareSaveSteps();
  void wireYearSelectors();
  void showKind();
  void showCounts();
  void showAccountCode();
  void pageShown();
  // The Schedules and Financial tabs (FrmContractDetailFigures.cpp).
  void buildFigures();
  void declareFigureRules();
  void figuresLoaded();
  void figuresStateChanged(int state);
  void figureYearChosen(QWidget *page);
  void rebuildMatrix();
  void startDateChanged();
  void finishDateChanged();
  void populateForDates();
  void figureFieldChanged();
  // The side tabs (FrmContractDetailSide.cpp).
  void joinSidePages();
  void showSidePagesState();
  void loadSidePages();
  void sidePageShown();
  QList<TContractSidePage *> sidePages() const;

  // The kind the next new contract takes.
  bool m_newSales = false;
  TStateRightsTable *m_rights = nullptr;
};

// Makes the contract form known by class name.
void RegisterContractForms();
