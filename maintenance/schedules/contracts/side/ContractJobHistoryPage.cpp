/*
 * Lists the jobs a stored procedure returns for the current contract in one grid, coloured row by
 * row from two fields of the data. Double-clicking and the menu lead to the same action, which
 * takes JobID from the list. Reload passes the contract's key to the procedure, then writes the
 * number of rows into the tab's caption.
 */
#include "ContractJobHistoryPage.h"

#include "ADODataSet.h"
#include "FormBuilder.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QTableView>

using namespace FormBuilder;

TContractJobHistoryPage::TContractJobHistoryPage(QWidget *parent) : TContractSidePage(parent) {
  setObjectName(S("ContractJobHistoryPage"));
  JobHistorySP = NewList("JobHistorySP", "Contract_JobHistory_ByContractID");
  OpenJobAction = OpenAction("OpenJobAction", S("Open Job"), S("TJobDetailsFrm"), "OpenJobDetailsAction", JobHistorySP,
                             "JobID");
  TPageParts parts(this, nullptr);
  // BackgroundColor and FontColor are declared with width 0, no caption and a false flag because
  // they carry data for BackgroundField and TextColourField, not text for the user. Renaming
  // either in the procedure means changing both its column and its colour setting here.
  JobHistoryGrid = parts.Grid({.Name = S("JobHistoryGrid"),
                               .DataSet = JobHistorySP,
                               .Columns = {{S("JobID"), 70, S("Job No")},
                                           {S("JobDesc"), 260, S("Description")},
                                           {S("CallerName"), 120, S("Caller")},
                                           {S("ReceivedDate"), 110, S("Date Received")},
                                           {S("CompletedDate"), 110, S("Date Completed")},
                                           {S("JobTypeDesc"), 110, S("Job Type")},
                                           {S("JobStatusDescription"), 120, S("Job Status")},
                                           {S("JobCost"), 80, S("Cost")},
                                           {S("JobCostPaid"), 80, S("Paid")},
                                           {S("JobCharge"), 80, S("Charge")},
                                           {S("JobChargePaid"), 80, S("Sold")},
                                           {S("BackgroundColor"), 0, QString(), false},
                                           {S("FontColor"), 0, QString(), false}},
                               .DoubleClick = OpenJobAction,
                               .Menu = {OpenJobAction},
                               .BackgroundField = S("BackgroundColor"),
                               .TextColourField = S("FontColor")});
  JobHistoryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Column{JobHistoryGrid}.AttachTo(this);
}

void TContractJobHistoryPage::Reload() {
  // Without a connection the page leaves its rows and caption as they were.
  if (!Connection())
    return;
  OpenWith(*JobHistorySP, {{S("ContractID"), ContractKey()}});
  SetCaption(S("Job History"), JobHistorySP->RecordCount());
}
