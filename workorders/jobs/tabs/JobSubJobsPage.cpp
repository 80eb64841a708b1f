/*
 * Lists the jobs under the current job and lets the user open or unlink the one selected. The
 * constructor declares the data set, then the two actions that work on its current row, then the
 * right that governs the unlink, and hands them to a grid page. UnlinkSubJob sends the row's JobID
 * through the form's edit session and reads the list again, so control runs from the grid to the
 * server and back.
 */
#include "JobSubJobsPage.h"

#include "ADODataSet.h"
#include "EditSession.h"
#include "FormActions.h"
#include "FrmJobDetails.h"
#include "GridPage.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QTableView>

TJobSubJobsPage::TJobSubJobsPage(TJobDetailsFrm &form) : QObject(&form), m_form(form) {
  setObjectName(S("JobSubJobsPage"));
  // On the job's connection: an unlink inside the job's edit shows at once.
  SubJobListSP = form.DeclareRecordDataSet("SubJobListSP", "Job_ListSubJob_ByJobID");
  // The sub job opens in the same form class as its parent, keyed by the JobID of the current row.
  OpenSubJobAction = form.DeclareLinkAction(
      {.Name = S("OpenSubJobAction"), .Text = S("Open Sub Job"), .Category = S("SubJobGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"), .Source = SubJobListSP});
  UnlinkSubJobAction = form.DeclareAction({.Name = S("UnlinkSubJobAction"),
                                           .Text = S("Unlink Sub Job"),
                                           .Run = [this] { UnlinkSubJob(); },
                                           .Category = S("SubJobGrid")});
  // The server asks the same right; the button only follows it.
  form.DeclareStateRights()->Add(
      {.Target = UnlinkSubJobAction, .Rights = {S("UnlinkSubJobAction")}, .RowOf = SubJobListSP});

  // The two colour columns have no width and no caption: they are there to feed BackgroundField
  // and TextColourField, which colour the row, and must stay in the list for that.
  TGridPage *page = DeclareGridPage(&form, {.Name = S("SubJobTS"),
                                           .Grid = {.Name = S("SubJobGrid"),
                                                    .DataSet = SubJobListSP,
                                                    .Columns = {{S("JobID"), 70, S("Job No")},
                                                                {S("JobDesc"), 260, S("Description")},
                                                                {S("CallerName"), 120, S("Caller")},
                                                                {S("ReceivedDate"), 110, S("Received")},
                                                                {S("CompletedDate"), 110, S("Completed")},
                                                                {S("JobTypeDesc"), 120, S("Job Type")},
                                                                {S("JobStatusDescription"), 120, S("Job Status")},
                                                                {S("BackgroundColor"), 0, QString(), false},
                                                                {S("FontColor"), 0, QString(), false}},
                                                    .Menu = {UnlinkSubJobAction},
                                                    .BackgroundField = S("BackgroundColor"),
                                                    .TextColourField = S("FontColor")},
                                           .Open = OpenSubJobAction});
  SubJobGrid = page->Grid;
  SubJobGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SubJobTS = page;
}

void TJobSubJobsPage::UnlinkSubJob() {
  if (!SubJobListSP->Active() || SubJobListSP->IsEmpty())
    return;
  // The row's own JobID is sent, not the parent's: with sub jobs 101 and 102 under job 100, an
  // unlink on the second row sends 102.
  m_form.Session->Call(S("Job_UnlinkSubJob"), {{S("JobID"), SubJobListSP->FieldByName(u"JobID").Value()}});
  // The call changes the server's data, not the rows already read; without this the unlinked job
  // would still be listed.
  SubJobListSP->Requery();
}
