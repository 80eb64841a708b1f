/*
 * Offers projects in a grid filtered by name and returns the keys of the selected rows.
 * SetCurrentProjectID comes first, because its key goes into every reading of the list; after that
 * each change of the filter text reads the list again.
 */
#include "DlgProjectSelect.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

TProjectSelectDlg::TProjectSelectDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TProjectSelectDlg"));
  setWindowTitle(tr("Projects"));
  ProjectListSP = NewStoredProc(this, "ProjectListSP", "Project_List_UnattachedProject", MainDM->ADOConnection);
  ProjectNameEdit = new QLineEdit(this);
  ProjectNameEdit->setObjectName(S("ProjectNameEdit"));
  ProjectListGrid = Parts().Grid({.Name = S("ProjectListGrid"),
                                  .DataSet = ProjectListSP,
                                  .Columns = {{.FieldName = S("ProjectName"), .Width = 320, .Caption = S("Project")}}});
  // selectedRows() reports rows that are selected in full, so SelectedProjectIDs depends on whole
  // rows being selected.
  ProjectListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ProjectListGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Column{FormBuilder::Form{S("Project Name"), ProjectNameEdit}, ProjectListGrid}.AttachTo(Body());
  connect(ProjectNameEdit, &QLineEdit::textChanged, this, [this] { RunGuarded(this, [this] { RefreshProjectList(); }); });
  connect(ProjectNameEdit, &QLineEdit::returnPressed, this,
          [this] { RunGuarded(this, [this] { RefreshProjectList(); }); });
  // Enter belongs to the filter.
  TemplateOkBtn->setDefault(false);
  TemplateOkBtn->setAutoDefault(false);
  // Qt makes the push buttons of a dialog auto-default, so either one could still take Enter if
  // left that way.
  TemplateCancelBtn->setAutoDefault(false);
  resize(420, 480);
}

void TProjectSelectDlg::SetCurrentProjectID(qint64 ProjectID) {
  m_projectId = ProjectID;
  RefreshProjectList();
}

void TProjectSelectDlg::RefreshProjectList() {
  ProjectListSP->Close();
  OpenWith(*ProjectListSP, {{S("CurrentProjectID"), m_projectId}, {S("ProjectName"), ProjectNameEdit->text()}});
}

QList<qint64> TProjectSelectDlg::SelectedProjectIDs() const {
  QList<qint64> keys;
  // A list that was not read yet gives an empty result.
  if (!ProjectListSP->Active())
    return keys;
  const int key = ProjectListSP->FieldByName(u"ProjectID").Index();
  // Grid rows are used directly as data set rows; a sorting or filtering model in between would
  // return the wrong keys.
  for (const QModelIndex &index : ProjectListGrid->selectionModel()->selectedRows())
    keys << ProjectListSP->ValueAt(index.row(), key).toLongLong();
  return keys;
}
