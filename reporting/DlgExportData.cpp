/*
 * Lets the user pick a database view from a list and writes its rows to a CSV file. The
 * constructor fills the grid from a stored procedure; OK turns the selected row into an owner and
 * a name, asks for a file and hands all three to ExportView(). That method reads the list again
 * for itself, so it can be called without the grid. The dialog closes only after a successful
 * export.
 */
#include "DlgExportData.h"
#include "CsvExport.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "FormActions.h"
#include "MessageService.h"
#include "ReportWidgets.h"
#include "Exceptions.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

TExportDataDlg::TExportDataDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("ExportDataDlg"));
  setWindowTitle(QStringLiteral("Export Data"));
  ViewListSP = NewStoredProc(this, "ViewListSP", "sa_ListView_All", MainDM->ADOConnection);
  ViewGrid = new QTableView(Body());
  ViewGrid->setObjectName(QStringLiteral("ViewGrid"));
  ViewGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ViewGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  ViewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ViewGrid->verticalHeader()->hide();
  ProgressBar = new QProgressBar(Body());
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->hide();
  auto *layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ViewGrid, 1);
  layout->addWidget(ProgressBar);
  resize(420, 360);
  // If the list cannot be read, the grid gets no model and so has no current index, and
  // OkClicked() then asks for a selection.
  RunGuarded(this, [this] {
    ViewListSP->Open();
    auto *model = new TDataSetModel(ViewListSP, this);
    model->SetColumns({{QStringLiteral("Name"), 260, QStringLiteral("Name")},
                       {QStringLiteral("CreateDate"), 90, QStringLiteral("Created")}});
    ViewGrid->setModel(model);
  });
}

bool TExportDataDlg::ExportView(const QString &owner, const QString &name, const QString &fileName) {
  try {
    // The name must be one the list gives, whatever the caller passed.
    TADOStoredProc viewListSP;
    viewListSP.SetConnection(MainDM->ADOConnection);
    viewListSP.SetProcedureName(QStringLiteral("sa_ListView_All"));
    viewListSP.Open();
    // Owner and name are matched together, since two owners may each have a view of the same name.
    if (!viewListSP.Locate(QStringLiteral("Owner;Name"), {owner, name}))
      throw Exception(QStringLiteral("\"%1\" is not a view you may export.").arg(name));
    TADOQuery viewRows;
    viewRows.SetConnection(MainDM->ADOConnection);
    // Owner and name are quoted one by one, so the dot between them stays the separator. Both go
    // into a single arg() call, which fills the two places at once: a "%2" inside the owner is not
    // taken for a placeholder.
    viewRows.SetSQL(QStringLiteral("SELECT * FROM %1.%2").arg(QString::fromUtf8(QuoteIdent(owner)),
                                                          QString::fromUtf8(QuoteIdent(name))));
    ProgressBar->show();
    viewRows.Open();
    // The bar gets no steps while the file is written. For 250 rows the range is 0 to 250, and the
    // value goes straight to 250 once the export has returned.
    ProgressBar->setRange(0, viewRows.RecordCount());
    // The file is for spreadsheets and other programs: an empty value is an
    // empty cell, not the word NULL.
    ExportDataSetToCsvFile(viewRows, fileName, TCsvNulls::Empty);
    ProgressBar->setValue(viewRows.RecordCount());
    return true;
  } catch (const std::exception &) {
    // Each failure caught here gives this same message; the text of the exception, such as the one
    // thrown above, is not shown.
    MessageDlg(QStringLiteral("Error exporting data."), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
    return false;
  }
}

void TExportDataDlg::OkClicked() {
  // Active() is tested first, so a list that failed to open is not asked whether it is empty.
  if (!ViewListSP->Active() || ViewListSP->IsEmpty() || !ViewGrid->currentIndex().isValid()) {
    MessageDlg(QStringLiteral("Please select a view and try again."), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
    return;
  }
  // Grid rows count from 0 and records from 1, so row 0 is record 1. The fields below are read
  // from whichever record this makes current.
  ViewListSP->SetRecNo(ViewGrid->currentIndex().row() + 1);
  const QString owner = ViewListSP->FieldByName(u"Owner").AsString();
  const QString name = ViewListSP->FieldByName(u"Name").AsString();
  const QString file = AskSaveFileName(this, QStringLiteral("csv"), QStringLiteral("CSV (Comma delimited) (*.csv)"),
                                       name + QStringLiteral(".csv"));
  if (file.isEmpty())
    return;
  // ExportView() has already told the user, so only the bar is put away; the dialog stays open for
  // another try.
  if (!ExportView(owner, name, file)) {
    ProgressBar->hide();
    return;
  }
  MessageDlg(QStringLiteral("Exporting data from %1 completed successfully.").arg(name), TMsgDlgType::mtInformation,
             TMsgDlgBtn::mbOK, this);
  accept();
}
