/*
 * Shows six lists about one debtor, each in a grid on its own tab. The constructor makes the data
 * sets and builds the tabs from a single table that pairs each data set with its caption, grid
 * name and columns, but opens none of them. LoadTenant then opens all six for one tenant key, so
 * it has to be called before the dialog is shown with anything in it. Only the job grid takes its
 * row colours from the data.
 */
#include "DlgTenantHistory.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "ProcCall.h"
#include "RowColours.h"
#include "Utf8.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {
// One row of the table that drives the tabs. The grid text becomes the object name by which the
// constructor finds the grid again, so it must be unique within the dialog.
struct HistoryTab {
  const char *caption;
  const char *grid;
  std::vector<TGridColumn> columns;
};
} // namespace

TTenantHistoryDlg::TTenantHistoryDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TTenantHistoryDlg"));
  setWindowTitle(MainDM->GetProgramSetting(S("TenantLabel")) + S(" History"));
  setSizeGripEnabled(true);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  resize(900, 520);
  // Nothing is edited here, so there is nothing to accept: only the cancel button stays, and it
  // reads Close.
  TemplateOkBtn->hide();
  TemplateCancelBtn->setText(tr("&Close"));

  const auto list = [this](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, MainDM->ADOConnection);
  };
  LeaseSP = list("LeaseSP", "CompanyTenant_History_Lease");
  SalesInvoiceSP = list("SalesInvoiceSP", "CompanyTenant_History_SalesInvoice");
  JobSP = list("JobSP", "CompanyTenant_History_Job");
  ScheduleSP = list("ScheduleSP", "CompanyTenant_History_Schedule");
  ContractSP = list("ContractSP", "CompanyTenant_History_Contract");
  SurveySP = list("SurveySP", "CompanyTenant_History_Survey");

  // The order of this table is the order of the tabs; it is not the order in which the data sets
  // are made or opened, as Jobs comes before Sales Invoice only here. The widths are all 0 because
  // the loop below stretches the columns.
  const std::vector<std::pair<TADOStoredProc *, HistoryTab>> tabs{
      {LeaseSP,
       {"Lease",
        "LeaseGrid",
        {{S("LeaseID"), 0, S("Lease ID")},
         {S("StartDate"), 0, S("Start Date")},
         {S("ExpiryDate"), 0, S("Expiry Date")},
         {S("LeaseTypeDesc"), 0, S("Lease Type")},
         {S("SiteName"), 0, S("Site")},
         {S("TenancyName"), 0, S("Tenancy")},
         {S("LeaseStatusDesc"), 0, S("Status")},
         {S("InActive"), 0, S("Inactive")}}}},
      {JobSP,
       {"Jobs",
        "JobGrid",
        {{S("JobID"), 0, S("Job No")},
         {S("JobDesc"), 0, S("Description")},
         {S("CallerName"), 0, S("Caller")},
         {S("SiteName"), 0, S("Site")},
         {S("ReceivedDate"), 0, S("Received")},
         {S("CompletedDate"), 0, S("Completed")},
         {S("JobTypeDesc"), 0, S("Job Type")},
         {S("JobStatusDescription"), 0, S("Job Status")},
         {S("JobViewDescription"), 0, S("Job View")},
         {S("JobCost"), 0, S("Cost")},
         {S("JobCostPaid"), 0, S("Paid")},
         {S("JobCharge"), 0, S("Charge")},
         {S("JobChargePaid"), 0, S("Sold")}}}},
      {SalesInvoiceSP,
       {"Sales Invoice",
        "SalesInvoiceGrid",
        {{S("InvoiceNo"), 0, S("Invoice No")},
         {S("InvoiceDate"), 0, S("Invoice Date")},
         {S("SaleInvoiceTypeDesc"), 0, S("Invoice Type")},
         {S("Reference"), 0, S("Reference")},
         {S("TotalExcGST"), 0, S("Total (Exc Tax)")},
         {S("GSTAmount"), 0, S("Tax Amount")},
         {S("TotalIncGST"), 0, S("Total (Inc Tax)")},
         {S("PaidAmount"), 0, S("Paid Amount")},
         {S("SaleInvoiceStatusDesc"), 0, S("Status")}}}},
      {ScheduleSP,
       {"Schedule",
        "ScheduleGrid",
        {{S("ScheduleID"), 0, S("Schedule ID")},
         {S("ScheduleDesc"), 0, S("Schedule Name")},
         {S("AssetSystemDesc"), 0, S("Asset System")},
         {S("SiteName"), 0, S("Site")},
         {S("ScheduleStartDate"), 0, S("Start Date")},
         {S("InActive"), 0, S("Inactive")}}}},
      {ContractSP,
       {"Contracts",
        "ContractGrid",
        {{S("ContractID"), 0, S("Contract ID")},
         {S("SalesContract"), 0, S("Sales Contract")},
         {S("ContractDescription"), 0, S("Contract Name")},
         {S("StartDate"), 0, S("Start Date")},
         {S("FinishDate"), 0, S("Finish Date")},
         {S("ContractTypeDesc"), 0, S("Type")},
         {S("ContractCategoryDesc"), 0, S("Category")},
         {S("ContractStatusDesc"), 0, S("Status")},
         {S("InActive"), 0, S("Inactive")}}}},
      {SurveySP,
       {"Survey",
        "SurveyGrid",
        {{S("SurveyScheduleID"), 0, S("Schedule ID")},
         {S("ReferenceNo"), 0, S("Reference No")},
         {S("SurveyName"), 0, S("Survey Name")},
         {S("ScheduleName"), 0, S("Schedule Name")},
         {S("StartDate"), 0, S("Start Date")},
         {S("EndDate"), 0, S("End Date")},
         {S("SiteName"), 0, S("Site")},
         {S("InActive"), 0, S("Inactive")}}}},
  };
  HistoryPC = new QTabWidget(Body());
  HistoryPC->setObjectName(S("HistoryPC"));
  TPageParts parts = Parts();
  for (const auto &[dataSet, tab] : tabs) {
    QTableView *grid = parts.Grid({.Name = S(tab.grid), .DataSet = dataSet, .Columns = tab.columns});
    // Stretch shares the grid's width among the columns and follows the dialog when it is resized.
    // In this mode Qt ignores widths set by the user or by code.
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    HistoryPC->addTab(grid, S(tab.caption));
  }
  // The loop keeps no pointers, so the grids are fetched by object name. findChild searches all
  // levels, which is needed because addTab has moved each grid inside the tab widget. A name that
  // does not match the table gives null, and JobGrid is used straight away below.
  LeaseGrid = findChild<QTableView *>(S("LeaseGrid"));
  JobGrid = findChild<QTableView *>(S("JobGrid"));
  SalesInvoiceGrid = findChild<QTableView *>(S("SalesInvoiceGrid"));
  ScheduleGrid = findChild<QTableView *>(S("ScheduleGrid"));
  ContractGrid = findChild<QTableView *>(S("ContractGrid"));
  SurveyGrid = findChild<QTableView *>(S("SurveyGrid"));
  // A job in the colours of its status, where it has them.
  new TRowColours(JobGrid, [this](int row, int) {
    TCellColours colours;
    if (!JobSP->Active())
      return colours;
    // The two colours are taken separately: a job with a background colour but a null FontColor
    // gets the background and keeps the default text colour.
    for (auto [field, colour] : {std::pair{u"FontColor", &colours.Text}, {u"BackgroundColor", &colours.Background}}) {
      const int index = JobSP->FieldByName(field).Index();
      if (!JobSP->IsNullAt(row, index))
        *colour = StoredColour(JobSP->ValueAt(row, index));
    }
    return colours;
  });
  Column{HistoryPC}.AttachTo(Body());
}

// The lists are read one after another with nothing caught here, so an exception from one goes to
// the caller and leaves those after it unread.
void TTenantHistoryDlg::LoadTenant(int CompanyTenantID) {
  m_companyTenantID = CompanyTenantID;
  for (TADOStoredProc *list : {LeaseSP, SalesInvoiceSP, JobSP, ScheduleSP, ContractSP, SurveySP})
    OpenWith(*list, {{S("CompanyTenantID"), CompanyTenantID}});
}
