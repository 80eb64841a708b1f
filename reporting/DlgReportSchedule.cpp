/*
 * Builds one dialog from two sides: the report's parameter controls on the left, the recipient
 * grid and recurrence text on the right. The constructor opens a connection with its own
 * transaction, and m_opened records whether that worked; exec() and OkClicked() do nothing useful
 * without it. A caller runs LoadReport() first and then, for a stored schedule, LoadSchedule(),
 * which fills the controls that LoadReport() built. Recipients live in the in-memory table
 * RecipientsMT until save() turns them into a comma-separated list. save() checks parameters,
 * recipients and recurrence in that order, writes the schedule and commits; the other ways out
 * roll back.
 */
#include "DlgReportSchedule.h"

#include "ADODataSet.h"
#include "DlgReportSchedule.h"
#include "ReportWidgets.h"
#include "DMMain.h"
#include "DMReport.h"
#include "DeclaredEnabling.h"
#include "DlgSchedule.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ReportParameter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

TReportScheduleDlg::TReportScheduleDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("ReportScheduleDlg"));
  setWindowTitle(QStringLiteral("Report Schedule"));
  resize(640, 420);

  ReportScrollBox = new QScrollArea(Body());
  ReportScrollBox->setObjectName(QStringLiteral("ReportScrollBox"));
  ReportScrollBox->setWidgetResizable(true);
  auto *params = new QWidget;
  auto *rows = new QVBoxLayout(params);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  ReportScrollBox->setWidget(params);

  auto *title = new QLabel(QStringLiteral("Recipients"), Body());
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  ReportAddProcBtn = NewNamedButton(Body(), "ReportAddProcBtn", QStringLiteral("+"));
  ReportAddProcBtn->setToolTip(QStringLiteral("Add"));
  ReportDelProcBtn = NewNamedButton(Body(), "ReportDelProcBtn", QStringLiteral("-"));
  ReportDelProcBtn->setToolTip(QStringLiteral("Delete"));
  RecipientGrid = new QTableView(Body());
  RecipientGrid->setObjectName(QStringLiteral("RecipientGrid"));
  DescriptionLbl = new QLabel(Body());
  DescriptionLbl->setObjectName(QStringLiteral("DescriptionLbl"));
  DescriptionLbl->setWordWrap(true);
  ScheduleBtn = NewNamedButton(Body(), "ScheduleBtn", QStringLiteral("Schedule"));

  auto *titleBar = new QHBoxLayout;
  titleBar->addWidget(title, 1);
  titleBar->addWidget(ReportAddProcBtn);
  titleBar->addWidget(ReportDelProcBtn);
  auto *right = new QVBoxLayout;
  right->addLayout(titleBar);
  right->addWidget(RecipientGrid, 1);
  right->addWidget(DescriptionLbl);
  right->addWidget(ScheduleBtn, 0, Qt::AlignLeft);
  auto *layout = new QHBoxLayout(Body());
  layout->addWidget(ReportScrollBox, 1);
  layout->addLayout(right, 1);

  connect(ReportAddProcBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { AddRecipient(); }); });
  connect(ReportDelProcBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { DeleteRecipient(); }); });
  connect(ScheduleBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { EditTaskSchedule(); }); });

  SchConn = new TsaADOConnection(this);
  SchConn->setObjectName(QStringLiteral("SchConn"));
  m_opened = OpenOwnTransaction(*SchConn, QStringLiteral("Failed to open connection object."), this);

  RecipientsMT = new TMemTable(this);
  RecipientsMT->setObjectName(QStringLiteral("RecipientsMT"));
  // Contact holds the id and is the only field with a grid column; ContactName travels beside it
  // in the table and is filled by contactChosen() or addRecipientRow().
  RecipientsMT->AddField(QStringLiteral("ContactName"), TFieldType::ftString, 300);
  RecipientsMT->AddField(QStringLiteral("Contact"), TFieldType::ftInteger);
  RecipientsLU = NewStoredProc(this, "RecipientsLU", "sa_Report_LU_Recipients", SchConn);
  TaskDescSP = NewStoredProc(this, "TaskDescSP", "sa_Report_ScheduleDesc", SchConn);

  auto *link = new TGridLink(RecipientGrid, RecipientsMT);
  link->SetColumnLayout({{.FieldName = QStringLiteral("Contact"),
                          .Width = 280,
                          .Caption = QStringLiteral("Recipient"),
                          .LookupList = RecipientsLU,
                          .LookupKey = QStringLiteral("CompanyContactID"),
                          .LookupText = QStringLiteral("ContactDesc")}});
  link->Model()->SetEditable(true);
  RecipientGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  // Only a change of Contact is acted on. contactChosen() itself writes ContactName, so without
  // this test its own write could bring it back here.
  connect(RecipientsMT, &TDataSet::fieldChanged, this, [this](int field) {
    if (RecipientsMT->Fields(field).FieldName().compare(QLatin1String("Contact"), Qt::CaseInsensitive) == 0)
      RunGuarded(this, [this] { contactChosen(); });
  });
  // A schedule is saved by the holders of the main window's reports command.
  DeclareEnabling(this, QStringLiteral("TMainFrm"),
                  {{.Target = TemplateOkBtn, .Rights = {QStringLiteral("OpenReportsAction")}}});

  FormCreate();
  if (!m_opened)
    return;
  // RecipientsLU has to be open before Locate() can search it. A new schedule starts with the
  // user's own contact as recipient, provided the user has one and the lookup lists it;
  // LoadSchedule() clears that row again for a stored schedule.
  RunGuarded(this, [this] {
    RecipientsMT->Open();
    SetTaskSchedule(0);
    LoadSchedule(0);
    RecipientsLU->Open();
    const QVariant own = MainDM->GetCompanyContactID();
    if (!own.isNull() && RecipientsLU->Locate(QStringLiteral("CompanyContactID"), own))
      addRecipientRow(own, RecipientsLU->FieldByName(u"ContactName").AsString());
  });
}

// This also runs after OK has committed or Cancel has rolled back, so RollbackOwnTransaction()
// must accept a connection whose transaction has already ended.
TReportScheduleDlg::~TReportScheduleDlg() { RollbackOwnTransaction(SchConn); }

// Without a transaction the dialog is never shown, and the caller gets the same result as from
// Cancel.
int TReportScheduleDlg::exec() { return m_opened ? TProjectTemplateMenuBaseDlg::exec() : int(Rejected); }

// Fills ParamControls and ParamLabels, which LoadSchedule() and save() read, so it has to come
// before both. The scroll box stays hidden while its content is built.
void TReportScheduleDlg::LoadReport(qint64 reportId) {
  ReportID = reportId;
  ReportScrollBox->hide();
  QWidget *params = ReportScrollBox->widget();
  ReportDM->BuildReportParameterControls(this, params, reportId, ParamLabels, ParamControls, true);
  // The cast relies on the QVBoxLayout the constructor gave this widget. The stretch takes the
  // spare height, so that a few parameters stay together at the top.
  static_cast<QVBoxLayout *>(params->layout())->addStretch(1);
  ReportScrollBox->show();
}

// With 0 or less it only makes sure that the recipient table is open, which is how the constructor
// uses it.
void TReportScheduleDlg::LoadSchedule(qint64 reportScheduleId) {
  if (!RecipientsMT->Active())
    RecipientsMT->Open();
  if (reportScheduleId <= 0)
    return;
  ReportScheduleID = reportScheduleId;
  TADOStoredProc scheduleSP;
  scheduleSP.SetConnection(SchConn);
  scheduleSP.SetProcedureName(QStringLiteral("sa_Report_ScheduleDetails_ByReportScheduleID"));
  OpenWith(scheduleSP, {{"ReportScheduleID", reportScheduleId}});
  if (scheduleSP.IsEmpty())
    return;
  SetTaskSchedule(scheduleSP.FieldByName(u"TaskScheduleID").AsLargeInt());

  // Drops the default recipient added by the constructor, so that the grid shows the stored
  // contacts alone.
  RecipientsMT->EmptyTable();
  TADOStoredProc recipientsSP;
  recipientsSP.SetConnection(SchConn);
  recipientsSP.SetProcedureName(QStringLiteral("sa_Report_ScheduleDetails_Recipients_ByReportScheduleID"));
  OpenWith(recipientsSP, {{"ReportScheduleID", reportScheduleId}});
  for (recipientsSP.First(); !recipientsSP.Eof(); recipientsSP.Next())
    addRecipientRow(recipientsSP.FieldByName(u"CompanyContactID").Value(),
                    recipientsSP.FieldByName(u"ContactName").AsString());

  // Needs the controls made by LoadReport(); scheduleSP is still on its row because the recipients
  // were read through a second procedure object.
  ReportDM->SetParameterValues(ParamControls, scheduleSP.FieldByName(u"ParamStr").AsString());
}

// Keeps the id that save() will store and shows its description in step with it. An id for which
// the procedure returns no row leaves the text empty.
void TReportScheduleDlg::SetTaskSchedule(qint64 taskScheduleId) {
  TaskScheduleID = taskScheduleId;
  OpenWith(*TaskDescSP, {{"TaskScheduleID", taskScheduleId}});
  DescriptionLbl->setText(TaskDescSP->IsEmpty() ? QString() : TaskDescSP->FieldByName(u"TaskDesc").AsString());
}

// The editor works on SchConn, so what it writes belongs to this dialog's transaction and ends
// with it. If the editor is not accepted, the id and the description stay as they were.
void TReportScheduleDlg::EditTaskSchedule() {
  TScheduleDlg editor(this);
  editor.SetConnection(SchConn);
  editor.LoadTaskSchedule(TaskScheduleID);
  if (editor.exec() == QDialog::Accepted)
    SetTaskSchedule(editor.TaskScheduleID);
}

void TReportScheduleDlg::AddRecipient() {
  RecipientsMT->Append();
  RecipientGrid->setFocus();
}

// A row still being inserted is not in the table yet, so it is cancelled instead of deleted. On an
// empty table nothing happens.
void TReportScheduleDlg::DeleteRecipient() {
  if (RecipientsMT->State() == TDataSetState::dsInsert)
    RecipientsMT->Cancel();
  else if (!RecipientsMT->IsEmpty())
    RecipientsMT->Delete();
}

// Contact is set before ContactName because setting Contact can run contactChosen(), which writes
// the looked-up name; the name given here must be the last one written.
void TReportScheduleDlg::addRecipientRow(const QVariant &contactId, const QString &contactName) {
  RecipientsMT->Append();
  RecipientsMT->FieldByName(u"Contact").SetValue(contactId);
  RecipientsMT->FieldByName(u"ContactName").SetValue(contactName);
  RecipientsMT->Post();
}

// An emptied contact clears the name too, so the row never keeps the name of the contact chosen
// before.
void TReportScheduleDlg::contactChosen() {
  const QVariant contact = RecipientsMT->FieldByName(u"Contact").Value();
  const QVariant name = contact.isNull() ? QVariant()
                                         : RecipientsLU->Lookup(QStringLiteral("CompanyContactID"), {contact},
                                                                QStringLiteral("ContactName"));
  RecipientsMT->FieldByName(u"ContactName").SetValue(name);
}

// A false from save() is turned into EAbort so that RunGuarded() does not report success; the
// dialog then stays open with its entries.
void TReportScheduleDlg::OkClicked() {
  if (m_opened && RunGuarded(this, [this] {
        if (!save())
          throw EAbort();
      }))
    accept();
}

bool TReportScheduleDlg::save() {
  if (!ReportDM->CheckRequiredParameters(ParamControls, ParamLabels))
    return false;
  // A row added but never given a contact is no recipient.
  if (RecipientsMT->State() != TDataSetState::dsBrowse && RecipientsMT->FieldByName(u"Contact").IsNull())
    RecipientsMT->Cancel();
  // Ends an edit still in progress, so that the row the user was typing in is among those read
  // below.
  RecipientsMT->CheckBrowseMode();
  QStringList contacts;
  // Reads by row number and leaves the grid's current row where it is. Rows with no contact are
  // skipped: contacts 12, empty and 31 become "12,31".
  for (int row = 0; row < RecipientsMT->RecordCount(); ++row)
    if (!RecipientsMT->IsNullAt(row, RecipientsMT->FieldByName(u"Contact").Index()))
      contacts << RecipientsMT->ValueAt(row, RecipientsMT->FieldByName(u"Contact").Index()).toString();
  if (contacts.isEmpty()) {
    MessageDlg(QStringLiteral("Please enter at least one recipient"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
  // 0 means that no recurrence has been accepted in the editor or loaded with a stored schedule.
  if (TaskScheduleID == 0) {
    MessageDlg(QStringLiteral("Please define a schedule for this report"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               this);
    return false;
  }
  // The record the user chose stays with the schedule, so a record's report
  // runs on that record; without a choice there is no @PrimaryID item.
  TReportParameter params(ReportDM->BuildParameterString(ParamControls));
  // Trimming makes " 0 " count as "0", which, like an empty value, means that no record was
  // chosen.
  const QString record = params.Exists(QStringLiteral("@PrimaryID"))
                             ? params.GetString(QStringLiteral("@PrimaryID")).trimmed()
                             : QString();
  if (record.isEmpty() || record == QLatin1String("0"))
    params.Remove(QStringLiteral("@PrimaryID"));
  // The id goes in as well as out: 0 for a new schedule, the loaded id for a stored one, and the
  // id returned by the procedure replaces it.
  ReportScheduleID = Call(*SchConn, "sa_Report_ScheduleInsert",
                          {{"ReportScheduleID", ReportScheduleID},
                           {"ReportID", ReportID},
                           {"TaskScheduleID", TaskScheduleID},
                           {"ParamStr", params.Lines().join(QLatin1Char(','))},
                           {"ContactList", contacts.join(QLatin1Char(','))}})
                         .Out<qint64>("ReportScheduleID");
  // Makes the schedule and the recurrence edited on the same connection permanent together. If the
  // call above throws, this is not reached and nothing has been committed.
  SchConn->CommitTrans();
  return true;
}

void TReportScheduleDlg::CancelClicked() {
  RollbackOwnTransaction(SchConn);
  reject();
}
