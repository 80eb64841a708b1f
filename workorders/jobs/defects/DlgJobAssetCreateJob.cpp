/*
 * Raises further jobs from one job asset and lists those already raised. NewJob asks the server
 * whether the asset needs safety checks: if not, one more-work job is made and shown at once; if
 * so, TJSACheckDlg gathers the user's ticks in a memory table, and NewJob makes a job for each
 * ticked row once that dialog has closed. LoadJobAsset has to come first, because NewJob does
 * nothing without a job asset. The lists and the calls that make jobs share the job's connection,
 * so a job raised in an open edit can be listed before it is saved.
 */
#include "DlgJobAssetCreateJob.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DataSet.h"
#include "DlgJobDefect.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "ProcCall.h"
#include "Savepoint.h"
#include "Utf8.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

TJSACheckDlg::TJSACheckDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TJSACheckDlg"));
  setWindowTitle(tr("Defects"));
  resize(760, 420);
  ListCheckSP = NewStoredProc(this, "ListCheckSP", "JobAsset_ListCheck", MainDM->ADOConnection);
  // The ticks live in memory alone: closing the dialog writes nothing to the server, and NewJob
  // reads this table afterwards.
  CheckMemTbl = new TMemTable(this);
  CheckMemTbl->setObjectName(S("CheckMemTbl"));
  CheckMemTbl->AddField(S("ID"), TFieldType::ftInteger);
  CheckMemTbl->AddField(S("Item"), TFieldType::ftString, 50);
  CheckMemTbl->AddField(S("Description"), TFieldType::ftString, 8000);
  CheckMemTbl->AddField(S("Location"), TFieldType::ftString, 200);
  CheckMemTbl->AddField(S("UseSameSupplier"), TFieldType::ftBoolean);
  CheckMemTbl->AddField(S("Defect"), TFieldType::ftBoolean);
  CheckMemTbl->Open();
  TGridLink *link = nullptr;
  CheckGrid = Parts().Grid({.Name = S("CheckGrid"),
                            .DataSet = CheckMemTbl,
                            .Columns = {{S("Item"), 120, S("Item")},
                                        {S("Description"), 260, S("Description")},
                                        {S("Location"), 140, S("Location")},
                                        {S("UseSameSupplier"), 80, S("Use Same Supplier")},
                                        {S("Defect"), 60, S("Defect")}}},
                           &link);
  link->Model()->SetEditable(true);
  // Editing starts by whichever means the user reaches a cell, with no double click needed first.
  CheckGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  // Gives the descriptions room for a second line: a default height of 30 becomes 60.
  CheckGrid->verticalHeader()->setDefaultSectionSize(2 * CheckGrid->verticalHeader()->defaultSectionSize());
  CheckGrid->setParent(Body());
  Column{CheckGrid}.AttachTo(Body());
}

void TJSACheckDlg::LoadJobAsset(qint64 JobAssetID) {
  OpenWith(*ListCheckSP, {{S("JobAssetID"), JobAssetID}});
  // An earlier load leaves these fields read only, so they are unlocked before the rows are
  // written and locked again at the end.
  for (const char16_t *field : {u"ID", u"Item", u"Description"})
    CheckMemTbl->FieldByName(field).ReadOnly = false;
  // Without this a second load would add its checks below those of the first.
  CheckMemTbl->EmptyTable();
  for (ListCheckSP->First(); !ListCheckSP->Eof(); ListCheckSP->Next()) {
    CheckMemTbl->Append();
    CheckMemTbl->FieldByName(u"ID").SetValue(ListCheckSP->FieldByName(u"AssetTypeJSAID").Value());
    CheckMemTbl->FieldByName(u"Item").SetValue(ListCheckSP->FieldByName(u"Name").Value());
    CheckMemTbl->FieldByName(u"Description").SetValue(ListCheckSP->FieldByName(u"Condition").Value());
    // Both flags start as a plain false, so a row the user never touches counts as not ticked.
    CheckMemTbl->FieldByName(u"UseSameSupplier").SetValue(false);
    CheckMemTbl->FieldByName(u"Defect").SetValue(false);
    CheckMemTbl->Post();
  }
  // Filling leaves the last row current; the user starts at the top.
  CheckMemTbl->First();
  // The item and its text are the type's; the rest is the user's.
  for (const char16_t *field : {u"ID", u"Item", u"Description"})
    CheckMemTbl->FieldByName(field).ReadOnly = true;
}

TJobAssetCreateJobDlg::TJobAssetCreateJobDlg(TADOConnection *JobConnection, QWidget *parent)
    : TProjectTemplateMenuBaseDlg(parent), m_connection(JobConnection) {
  setObjectName(S("TJobAssetCreateJobDlg"));
  setWindowTitle(tr("Additional Work for Assets"));
  resize(642, 380);
  JobAssetSP = NewStoredProc(this, "JobAssetSP", "JobAsset_Details_ByJobAssetID", JobConnection);
  MoreWorkJobSP = NewStoredProc(this, "MoreWorkJobSP", "JobAsset_MoreWorkJobDetails_ByJobAssetID", JobConnection);
  AssetNameLbl = new QLabel(Body());
  AssetNameLbl->setObjectName(S("AssetNameLbl"));
  JobGrid = Parts().Grid({.Name = S("JobGrid"),
                          .DataSet = MoreWorkJobSP,
                          .Columns = {{S("JobID"), 70, S("Job No")},
                                      {S("C_Description"), 300, S("Job Description")},
                                      {S("CompletedDate"), 100, S("Completed Date")},
                                      {S("JobStatusDescription"), 100, S("Status")}}});
  NewJobBtn = Parts().Button(S("NewJobBtn"), tr("New Job"), [this] { RunGuarded(this, [this] { NewJob(); }); });
  ViewJobBtn = Parts().Button(S("ViewJobBtn"), S("..."), [this] { RunGuarded(this, [this] { ViewJob(); }); });
  for (QWidget *w : std::initializer_list<QWidget *>{JobGrid, NewJobBtn, ViewJobBtn})
    w->setParent(Body());
  Column{Row{AssetNameLbl, st, NewJobBtn, ViewJobBtn}, JobGrid}.AttachTo(Body());
  // A caller that only shows the asset raises no job from it.
  m_enabling = DeclareEnabling(this, {{.Target = NewJobBtn, .In = InEditing}});
}

// New Job is disabled, while the view button stays usable: ViewJob passes m_readOnly on to the
// view it opens.
void TJobAssetCreateJobDlg::SetReadOnly(bool Value) {
  m_readOnly = Value;
  m_enabling->SetState(Value ? 0 : 2);
}

// The job asset's number is enough to load by, so the first argument is ignored.
void TJobAssetCreateJobDlg::SetJobAsset(qint64, qint64 JobAssetID) { LoadJobAsset(JobAssetID); }

void TJobAssetCreateJobDlg::LoadJobAsset(qint64 JobAssetID) {
  m_jobAssetId = JobAssetID;
  OpenWith(*JobAssetSP, {{S("JobAssetID"), JobAssetID}});
  if (!JobAssetSP->IsEmpty())
    AssetNameLbl->setText(JobAssetSP->FieldByName(u"AssetNo").AsString() + S("  ") +
                          JobAssetSP->FieldByName(u"AssetName").AsString());
  OpenWith(*MoreWorkJobSP, {{S("JobAssetID"), JobAssetID}});
}

// Gives 0 before the first load, when the list is not open.
int TJobAssetCreateJobDlg::JobCount() const { return MoreWorkJobSP->Active() ? MoreWorkJobSP->RecordCount() : 0; }

void TJobAssetCreateJobDlg::NewJob() {
  if (m_readOnly || m_jobAssetId <= 0)
    return;
  // The server answers through an output parameter, not a row, hence Out instead of Value.
  const bool safety =
      Call(*m_connection, S("JobAsset_Asset_JSACheck"), {{S("JobAssetID"), m_jobAssetId}}).Out<bool>(S("IsJSACheck"));
  if (!safety) {
    const qint64 job = Call(*m_connection, S("JobAsset_CreateMoreWorkJob"), {{S("JobAssetID"), m_jobAssetId}})
                           .Out<qint64>(S("JobID"));
    // The new job is not in the list read earlier. It is read again and the job made current,
    // because ViewJob opens whichever row is current.
    MoreWorkJobSP->Requery();
    MoreWorkJobSP->Locate(S("JobID"), job);
    ViewJob();
    return;
  }
  TJSACheckDlg checks(this);
  checks.LoadJobAsset(m_jobAssetId);
  if (checks.exec() != QDialog::Accepted)
    return;
  TDataSet &t = *checks.CheckMemTbl;
  // The row the user ticked last may still be in edit; posting it makes that tick count in the
  // loop below.
  if (t.State() != TDataSetState::dsBrowse)
    t.Post();
  // The ticked checks' jobs all or none: inside the job's edit under a
  // savepoint, else in a transaction of their own.
  const bool inEdit = m_connection->InTransaction();
  if (inEdit)
    SetSavepoint(*m_connection, QByteArrayLiteral("JSAJobs"));
  else
    m_connection->BeginTrans();
  bool made = false;
  try {
    for (t.First(); !t.Eof(); t.Next()) {
      if (!t.FieldByName(u"Defect").AsBoolean())
        continue;
      // ID holds the check's AssetTypeJSAID from the load. With three checks and the first and
      // third ticked, this runs twice; if the second call fails, the job of the first is undone
      // too.
      Call(*m_connection, S("JobAsset_CreateJSAJob"),
           {{S("JobAssetID"), m_jobAssetId},
            {S("DefectID"), t.FieldByName(u"ID").Value()},
            {S("Location"), t.FieldByName(u"Location").Value()},
            {S("UseSameSupplier"), t.FieldByName(u"UseSameSupplier").AsBoolean()}});
      made = true;
    }
  } catch (...) {
    // Going back to the savepoint undoes these jobs but keeps what the job's edit did before them;
    // a full rollback would take that as well.
    if (inEdit)
      RollbackToSavepoint(*m_connection, QByteArrayLiteral("JSAJobs"));
    else
      m_connection->RollbackTrans();
    // Passed on after the undo, so the button's guard still learns of the failure.
    throw;
  }
  if (inEdit)
    ReleaseSavepoint(*m_connection, QByteArrayLiteral("JSAJobs"));
  else
    m_connection->CommitTrans();
  // With nothing ticked the savepoint or transaction is still closed above, but the list has not
  // changed and is not read again.
  if (made)
    MoreWorkJobSP->Requery();
}

void TJobAssetCreateJobDlg::ViewJob() {
  if (!MoreWorkJobSP->Active() || MoreWorkJobSP->IsEmpty())
    return;
  // The number is kept now, since the list is read again after OK and needs it to return to the
  // same job.
  const qint64 job = MoreWorkJobSP->FieldByName(u"JobID").AsLargeInt();
  TJobDefectDlg view(this);
  // Set before LoadJob, which builds its documents and begins its edit on this connection.
  view.SetConnection(m_connection);
  view.LoadJob(job);
  view.SetReadOnly(m_readOnly);
  if (view.exec() != QDialog::Accepted)
    return;
  MoreWorkJobSP->Requery();
  MoreWorkJobSP->Locate(S("JobID"), job);
}
