#include "DlgJobDefect.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DocumentTypes.h"
#include "EditSession.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "JobCommentsPage.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QPlainTextEdit>
#include <QTabWidget>

using namespace FormBuilder;

TJobDefectDlg::TJobDefectDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TJobDefectDlg"));
  setWindowTitle(tr("Job Details"));
  m_connection = MainDM->ADOConnection;

  JobSP = Session->DeclareDependentList(
      S("Job_Detail_ByJobID"), {.Param = S("@JobID"), .Key = [this] { return RecordKey(); }});
  JobSP->setObjectName(S("JobSP"));
  Session->Own(JobSP, tr("Job"));
  TFieldBindings &job = *Session->BindingsFor(JobSP);
  job.SetAutoEdit(true);
  TFormFields f(job, this);
  const TBoundField desc = f.Memo(S("JobDesc"), S("Description"), S("JobDescMemo"));
  JobDescMemo = desc.As<QPlainTextEdit>();
  const TBoundField location = f.Text(S("CallerLocation"), S("Location"), S("CallerLocationEdit"));
  const TBoundField completed = f.Date(S("CompletedDate"), S("Completed"), S("CompletedDatePicker"));
  // The text takes the page; where and when below it, wrapped on a small
  // screen.
  DetailsPnl = Column{Column{desc}, FormBuilder::Header{location, completed}}.Page(S("DetailsPnl"));

  JobCommentSP = Session->DeclareDependentList(
      S("Job_GetComment_ByJobID"), {.Param = S("@JobID"), .Key = [this] { return RecordKey(); }});
  JobCommentSP->setObjectName(S("JobCommentSP"));
  Authors = new TAuthoredComments(this, JobCommentSP, JobCommentListDecl(), S("CommentDate"));
  NewCommentAction = Authors->List->NewAction;
  DeleteCommentAction = Authors->List->DeleteAction;
  Session->BindingsFor(JobCommentSP)->SetAutoEdit(true);
  CommentTS = new QWidget;
  CommentTS->setObjectName(S("CommentTS"));
  LayOutJobComments(*Authors, CommentTS);
  CommentGrid = Authors->Grid;
  CommentEdit = Authors->Editor;

  DocumentTS = new QWidget;
  DocumentTS->setObjectName(S("DocumentTS"));
  JobPageControl = new QTabWidget(this);
  JobPageControl->setObjectName(S("JobPageControl"));
  JobPageControl->addTab(DetailsPnl, tr("Job Details"));
  JobPageControl->addTab(DocumentTS, tr("Documents"));
  JobPageControl->addTab(CommentTS, tr("Comments"));
  Column{JobPageControl}.AttachTo(Body());
  Enabling = DeclareEnabling(this, {{.Target = DetailsPnl, .In = InEditing}});
  resize(640, 460);
}

// The tab deletes its grid and lists itself, before the window's children
// go.
TJobDefectDlg::~TJobDefectDlg() { delete Document; }

QVariant TJobDefectDlg::RecordKey() const { return m_jobId > 0 ? QVariant(m_jobId) : QVariant(); }

void TJobDefectDlg::SetConnection(TADOConnection *Connection) {
  m_connection = Connection ? Connection : MainDM->ADOConnection;
}

void TJobDefectDlg::LoadJob(qint64 JobID) {
  m_jobId = JobID;
  if (!Document) {
    // On the caller's connection and in the dialog's edit: a link added here
    // goes with OK or Cancel, and with the caller's Save or Cancel.
    Document = new TDocument(this, DocumentTS, dtJob, m_connection, true, S("Document"));
    Session->Own(Document->LinksSP, tr("Documents"));
  }
  // Read on the caller's connection, inside its edit: a job it has just
  // raised is there.
  Session->Borrow(m_connection);
  Session->Begin();
  Session->Reread(JobSP);
  if (JobSP->IsEmpty())
    throw Exception(tr("The job %1 does not exist.").arg(JobID));
  Session->Reread(JobCommentSP);
  Document->SetPrimaryID(JobID);
  SetReadOnly(m_readOnly);
}

void TJobDefectDlg::SetReadOnly(bool Value) {
  // Changing the job takes its edit lock, as its form's Edit would; held
  // by another user, the job is only shown (and the user told once).
  m_readOnly = Value || m_lockRefused;
  if (!m_readOnly && m_jobId > 0 && !lockJob()) {
    m_lockRefused = true;
    m_readOnly = true;
  }
  Enabling->SetState(m_readOnly ? 0 : 2);
  Authors->SetState(m_readOnly ? 0 : 2);
  JobDescMemo->setReadOnly(m_readOnly);
  for (TFieldBindings *bindings : Session->Bindings())
    bindings->SetAutoEdit(!m_readOnly);
  if (Document)
    Document->SetReadOnly(m_readOnly);
}

bool TJobDefectDlg::lockJob() {
  if (m_locked)
    return true;
  const TProcCall lock = Session->Call(S("sa_RecordLock_Acquire"), {{S("TableName"), S("Job")}, {S("RecordID"), m_jobId}});
  if (!lock.Out<bool>(S("Acquired"))) {
    const QString holder = lock.Value(S("LockedBy")).toString();
    MessageDlg(tr("Can not edit record, record is edited by ") + (holder.isEmpty() ? tr("another user") : holder) +
                   QLatin1Char('.'),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    return false;
  }
  m_locked = true;
  return true;
}

void TJobDefectDlg::OkClicked() {
  if (m_readOnly) {
    reject();
    return;
  }
  TProjectTemplateMenuBaseDlg::OkClicked();
}

void RegisterJobDefectDlg() {
  RegisterFormClass(S("TJobDefectDlg"), [] { return new TJobDefectDlg; });
}
