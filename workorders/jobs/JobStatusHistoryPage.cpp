/*
 * Shows the status changes of one job in a grid, each row painted in the colours stored with its
 * status. SetJobID remembers the job and closes the list, and PageShown runs the procedure for the
 * remembered job. SetJobID must therefore come before PageShown, or the query runs for job 0.
 */
#include "JobStatusHistoryPage.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "RowColours.h"
#include "Utf8.h"

#include <QTableView>

TJobStatusHistoryPage::TJobStatusHistoryPage(QWidget *parent) : QWidget(parent) {
  setObjectName(S("JobStatusHistoryTS"));
  JobStatusHistorySP =
      NewStoredProc(this, "JobStatusHistorySP", "Job_JobStatusHistroy_ByJobID", MainDM->ADOConnection);
  FormBuilder::TPageParts parts(this, nullptr);
  JobStatusHistoryGrid = parts.Grid({.Name = S("JobStatusHistoryGrid"),
                                     .DataSet = JobStatusHistorySP,
                                     .Columns = {{S("ChangeDate"), 140, S("Change Date")},
                                                 {S("JobStatusDescription"), 200, S("Job Status")}}},
                                    &JobStatusHistoryGridLink);
  // Each row in its status's colours; a colour the status lacks keeps the
  // grid's own. The current row is drawn bold on a lightened highlight.
  new TRowColours(JobStatusHistoryGrid, [this](int row, int) {
    TCellColours colours;
    TDataSet &rows = *JobStatusHistorySP;
    // The colours are read for the row being painted, not for the dataset's current record, so
    // both fields are first turned into indexes.
    const int background = rows.FieldByName(u"BackgroundColor").Index();
    const int font = rows.FieldByName(u"FontColor").Index();
    if (!rows.IsNullAt(row, background))
      colours.Background = StoredColour(rows.ValueAt(row, background));
    if (!rows.IsNullAt(row, font))
      colours.Text = StoredColour(rows.ValueAt(row, font));
    return colours;
  });
  FormBuilder::Column{JobStatusHistoryGrid}.AttachTo(this);
}

void TJobStatusHistoryPage::SetJobID(qint64 jobId, bool listNow) {
  m_jobId = jobId;
  // Closing at once keeps the former job's history from standing under the new job until the page
  // is next shown.
  JobStatusHistorySP->Close();
  if (listNow)
    PageShown();
}

void TJobStatusHistoryPage::PageShown() {
  // Closed first so that the list is read again with the new parameter even when it is already
  // open.
  JobStatusHistorySP->Close();
  JobStatusHistorySP->Parameters().ParamByName(u"@JobID").SetValue(m_jobId);
  JobStatusHistorySP->Open();
}
