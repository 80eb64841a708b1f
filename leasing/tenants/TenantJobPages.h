#pragma once

#include <QString>

class QAction;
class TListPage;
class TProjectTemplateMaintenanceFrm;

// What differs between the job history pages of the tenant and the
// dwelling: the lists by the record's key and the cost column's caption.
struct TJobHistoryDecl {
  QString Procedure{};
  QString CountProcedure{};
  QString KeyParam{};
  QString CostCaption{};
};

// The jobs raised for the form's record ("JobHistoryTS", "Job History (n)"),
// coloured by their status, their costs summed under the grid, read while
// the page is in front; "Open Job" on the grid's pop-up opens the current
// job in the job form, for users who may open jobs.
struct TJobHistoryPage {
  TListPage *Page = nullptr;
  QAction *OpenJobAction = nullptr;
};
TJobHistoryPage DeclareJobHistoryPage(TProjectTemplateMaintenanceFrm *form, const TJobHistoryDecl &decl);
