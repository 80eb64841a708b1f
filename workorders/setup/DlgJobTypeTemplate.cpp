#include "DlgJobTypeTemplate.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DlgJobTypeField.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "Utf8.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using namespace FormBuilder;

TJobTypeTemplateDlg::TJobTypeTemplateDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("JobTypeTemplateDlg"));
  setWindowTitle(S("Job Type Template"));
  setSizeGripEnabled(true);
  resize(900, 560);
  // The templates typed wait in this connection's transaction for OK, on a
  // session of the login's lent from the first change.
  TemplateConnection = new TsaADOConnection(this);
  TemplateConnection->setObjectName(S("TemplateConnection"));
  TemplateConnection->SetSessionLender(MainDM->FormSessionLender());
  Session->SetConnection(TemplateConnection);
  Session->BeginOnWrite();

  JobTypeSP = NewStoredProc(this, "JobTypeSP", "JobType_List_All", TemplateConnection);
  Session->Own(JobTypeSP, S("Job Type"));
  JobTypeGrid = Parts().Grid({.Name = S("JobTypeGrid"),
                              .DataSet = JobTypeSP,
                              .Columns = {{S("JobTypeDesc"), 220, S("Job Type")}}});
  // The list is edited in place: typing into the memo puts its row into edit.
  Session->BindingsFor(JobTypeSP)->SetAutoEdit(true);
  TFormFields f(*Session->BindingsFor(JobTypeSP), this);
  const TBoundField memo = f.Memo(S("Template"), QString(), S("TemplateMemo"));
  TemplateMemo = memo.As<QPlainTextEdit>();
  TemplateMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto *splitter = new QSplitter(Qt::Horizontal);
  splitter->setObjectName(S("TemplateSplitter"));
  splitter->addWidget(JobTypeGrid);
  splitter->addWidget(TemplateMemo);
  splitter->setStretchFactor(1, 1);
  Column{splitter}.AttachTo(Body());
  AddFieldBtn = new QPushButton(S("Insert Field"), ButtonsPnl);
  AddFieldBtn->setObjectName(S("AddFieldBtn"));
  AddFieldBtn->setAutoDefault(false);
  connect(AddFieldBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { AddFieldBtnClick(); }); });
  // The templates are the job types' rows: saved by those the server lets
  // change a job type.
  const QStringList edits{S("NewJobTypeAction"), S("EditJobTypeAction"), S("SaveJobTypeAction")};
  DeclareEnabling(this, S("TJobTypeFrm"),
                  {{.Target = TemplateOkBtn, .AnyRights = edits}, {.Target = AddFieldBtn, .AnyRights = edits}});
  JobTypeSP->Open();
  FormCreate();
}

// The rollback gives the edit's session back for the next edit.
TJobTypeTemplateDlg::~TJobTypeTemplateDlg() { Session->Discard(); }

void TJobTypeTemplateDlg::showEvent(QShowEvent *event) {
  TProjectTemplateMenuBaseDlg::showEvent(event);
  // The dialog's own button sits left of OK and Cancel.
  AddFieldBtn->resize(AddFieldBtn->sizeHint().width(), TemplateOkBtn->height());
  AddFieldBtn->move(4, TemplateOkBtn->y());
}

void TJobTypeTemplateDlg::AddFieldBtnClick() {
  TJobTypeFieldDlg field(this);
  if (field.exec() != QDialog::Accepted)
    return;
  InsertFieldText(field.FieldText);
}

void TJobTypeTemplateDlg::InsertFieldText(const QString &text) {
  if (JobTypeSP->IsEmpty())
    return;
  if (JobTypeSP->State() == TDataSetState::dsBrowse)
    JobTypeSP->Edit();
  TemplateMemo->insertPlainText(text);
  // The memo writes what is typed into the row.
  Session->CommitEditors();
}
