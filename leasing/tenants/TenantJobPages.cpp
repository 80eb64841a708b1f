/*
 * Builds the job history tab of a maintenance form from a short declaration and hands back the
 * page with its open action. The caller supplies the two procedures, the key parameter and the
 * cost caption, while the columns, colours and cost total are fixed here. The page has to be
 * declared before the action, because the action takes its job from the page's list.
 */
#include "TenantJobPages.h"

#include "FieldLinks.h"
#include "ListPage.h"
#include "TemplateFrmMaintenance.h"
#include "Utf8.h"

#include <QAction>
#include <QTableView>

TJobHistoryPage DeclareJobHistoryPage(TProjectTemplateMaintenanceFrm *form, const TJobHistoryDecl &decl) {
  TJobHistoryPage made;
  made.Page = DeclareListPage(form,
                              {.Name = S("JobHistoryTS"),
                               .List = {.Name = S("JobHistorySP"),
                                        .Procedure = decl.Procedure,
                                        .CountProcedure = decl.CountProcedure,
                                        .KeyParam = decl.KeyParam,
                                        .Caption = S("Job History")},
                               .GridName = S("JobHistoryGrid"),
                               .Columns = {{S("JobID"), 70, S("Job ID")},
                                           {S("JobDesc"), 260, S("Job Description")},
                                           {S("CallerName"), 120, S("Caller Name")},
                                           {S("ReceivedDate"), 110, S("Received Date")},
                                           {S("CompletedDate"), 110, S("Completed Date")},
                                           {S("JobTypeDesc"), 120, S("Job Type")},
                                           {S("JobStatusDescription"), 120, S("Job Status")},
                                           {S("Cost"), 90, decl.CostCaption}},
                               .BackgroundField = S("BackgroundColor"),
                               .TextColourField = S("FontColor"),
                               .Totals = {{.Field = S("Cost")}}});
  // The job form opens with the main window's right, on a job of the list.
  made.OpenJobAction = form->DeclareLinkAction(
      {.Name = S("OpenJobAction"), .Text = S("Open Job"), .Category = S("JobHistoryGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"),
       .Source = made.Page->List()});
  // With this policy Qt builds the grid's pop-up from the actions added to the grid, so this line
  // and the next belong together: without the policy the added action would not appear on a right
  // click.
  made.Page->Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  made.Page->Grid->addAction(made.OpenJobAction);
  return made;
}
