/*
 * Turns the rows a stored procedure returns for a user and form into menu actions that pass
 * themselves to the caller's callback.
 */
#include "ReportMenu.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "ProcCall.h"

#include <QAction>
#include <QMenu>

void AddReportMenuItems(QMenu &menu, const QString &formName, const std::function<void(QAction *item)> &run) {
  TADOStoredProc list;
  list.SetConnection(MainDM->ADOConnection);
  list.SetProcedureName(QStringLiteral("sa_Report_ReportList_ByUserIDFormName"));
  try {
    OpenWith(list, {{"FormName", formName}, {"UserID", MainDM->UserID}});
  } catch (const EDatabaseError &e) {
    // The report lists come with the reporting subsystem.
    if (e.SqlState() == QLatin1String("42883"))
      return;
    throw;
  }
  for (list.First(); !list.Eof(); list.Next()) {
    QAction *item = menu.addAction(list.FieldByName(u"ReportName").AsString());
    item->setProperty("Tag", list.FieldByName(u"ReportID").AsLargeInt());
    // Copies of item and run are captured because the click comes after this function has
    // returned; the menu as context ends the connection when it dies.
    QObject::connect(item, &QAction::triggered, &menu, [item, run] { run(item); });
  }
  list.Close();
}
