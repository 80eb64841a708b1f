/*
 * Edits the job statuses and, for the current one, its conditions, notifications and reports, with
 * the changes held back until OK. The constructor prepares the session and its connection, then
 * creates data, pages, handlers and enabling before it opens JobStatusSP, so the handlers see the
 * first rows arrive. JobStatusSP is the master: moving in it settles pending detail rows, and the
 * details follow by JobStatusID. New rows get keys and defaults in AfterInsert and are checked in
 * BeforePost, where a refusal aborts the post. Copy remembers just a status key, and paste lets
 * the server do the copying.
 */
#include "DlgJobStatus.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DlgJobStatusEditors.h"
#include "Exceptions.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "StoredColour.h"
#include "Utf8.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {


// True for Yes alone; any other way of leaving the question counts as no.
bool Confirmed(QWidget *owner, const QString &question) {
  return MessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, owner) == mrYes;
}

// Abort raises an exception, so nothing after a call to this runs. In a BeforePost handler that
// stops the post, and the row stays in edit to be completed.
void Refuse(QWidget *owner, const QString &text) {
  MessageDlg(text, TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, owner);
  Abort();
}

bool Blank(const TDataSet &rows, QStringView field) { return rows.FieldByName(field).AsString().trimmed().isEmpty(); }

// Inserting counts as well as editing, so callers can tell whether Edit is needed before a field
// is set or a Post is due.
bool Editing(const TDataSet &rows) {
  return rows.State() == TDataSetState::dsInsert || rows.State() == TDataSetState::dsEdit;
}

// Grids whose cells are typed into or clicked again, not edited by moving.
void MakeEditable(TGridLink *link) {
  link->Model()->SetEditable(true);
  link->View()->setSelectionBehavior(QAbstractItemView::SelectItems);
  link->View()->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  link->View()->verticalHeader()->hide();
}

// Describes a cell that stores a key and shows a text: a JobViewID of 3 is searched in the list's
// key column and appears as that view's description.
TGridColumn LookupColumn(const QString &field, int width, const QString &caption, TDataSet *list,
                         const QString &key, const QString &text, bool refresh) {
  return {.FieldName = field,
          .Width = width,
          .Caption = caption,
          .LookupList = list,
          .LookupKey = key,
          .LookupText = text,
          .LookupRefresh = refresh};
}

} // namespace

TJobStatusDlg::TJobStatusDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("JobStatusDlg"));
  setWindowTitle(S("Job Status"));
  setProperty("HelpContext", 100340);
  setSizeGripEnabled(true);
  resize(1200, 700);
  setWindowState(windowState() | Qt::WindowMaximized);

  // Every change waits in this connection's one transaction for OK, on a
  // session of the login's lent from the first change; until then the
  // dialog reads through the main connection.
  JobStatusConnection = new TsaADOConnection(this);
  JobStatusConnection->setObjectName(S("JobStatusConnection"));
  JobStatusConnection->SetSessionLender(MainDM->FormSessionLender());
  // This must come before buildData, which declares the three detail sets through the session.
  Session->SetConnection(JobStatusConnection);
  Session->BeginOnWrite();

  buildData();
  // OK posts them in this order.
  Session->Own(JobStatusSP, S("Job Status"));
  // The statuses are owned before these three, whose rows refer to them by JobStatusID and could
  // not be stored ahead of a new status.
  Session->Own(JobStatusConditionSP, S("Conditions"));
  Session->Own(JobStatusNotificationSP, S("Notifications"));
  Session->Own(JobStatusReportSP, S("Reports"));
  // The statuses are numbered 1, 2, 3, ... in their order before the commit.
  Session->Pipeline.Add({.Name = S("Number the statuses"),
                         .Phase = TSavePhase::BeforePost,
                         .Run = [this] {
                           Session->Call(S("LU_JobStatus_UpdateOrder"));
                           return true;
                         }});
  // The grids need the data sets, the enabling needs the actions made in buildPages, and the
  // handlers must be in place before JobStatusSP opens, or AfterOpen would miss sorting the first
  // rows.
  buildPages();
  wireStatuses();
  wireDetails();
  wireConditions();
  wireNotifications();
  declareEnabling();

  // The pick lists open before the statuses, so that lookup cells find their texts as soon as the
  // rows appear.
  for (TDataSet *list : {static_cast<TDataSet *>(JobViewSP), static_cast<TDataSet *>(JobConditionSP),
                         static_cast<TDataSet *>(AttachmentSourceSP), static_cast<TDataSet *>(RecipientSourceSP),
                         static_cast<TDataSet *>(LU_JobStatusSP), static_cast<TDataSet *>(EnterProcSP),
                         static_cast<TDataSet *>(ExitProcSP), static_cast<TDataSet *>(DocumentCategorySP),
                         static_cast<TDataSet *>(ReportListSP)})
    list->Open();
  JobStatusSP->Open();
  // QDialog makes its push buttons auto-default, and Enter pressed while working in a grid could
  // then trigger one of them.
  for (QPushButton *button : findChildren<QPushButton *>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  FormCreate();
  // The order of the statuses and conditions is the workflow's; a click on
  // a title does not sort them.
  for (QTableView *grid : {JobStatusGrid, ConditionGrid}) {
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->setSortIndicatorShown(false);
  }
  // Brings the buttons and tab texts up to date once the rows are open and FormCreate has run.
  updateMoveActions();
  updateCaptions();
}

// The rollback gives the edit's session back for the next edit.
TJobStatusDlg::~TJobStatusDlg() { Session->Discard(); }

// Creates the data sets on two connections. Those on JobStatusConnection, the session's details
// included, see changes not yet committed; those made through main read the main connection.
// Nothing is opened here but the two fixed lists in memory.
void TJobStatusDlg::buildData() {
  const auto main = [this](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, MainDM->ADOConnection);
  };
  JobStatusSP = NewStoredProc(this, "JobStatusSP", "LU_JobStatus_All", JobStatusConnection);
  JobStatusConditionSP = Session->DeclareDetail(S("LU_JobStatusCondition_Details_ByJobStatusID"), JobStatusSP,
                                                S("JobStatusID"));
  JobStatusConditionSP->setObjectName(S("JobStatusConditionSP"));
  JobStatusNotificationSP = Session->DeclareDetail(S("LU_JobStatusNotification_Details_ByJobStatusID"),
                                                   JobStatusSP, S("JobStatusID"));
  JobStatusNotificationSP->setObjectName(S("JobStatusNotificationSP"));
  JobStatusReportSP =
      Session->DeclareDetail(S("LU_JobStatusReport_Details_ByJobStatusID"), JobStatusSP, S("JobStatusID"));
  JobStatusReportSP->setObjectName(S("JobStatusReportSP"));

  JobViewSP = main("JobViewSP", "LU_JobView_All");
  JobConditionSP = main("JobConditionSP", "JobCondition_List");
  RecipientSourceSP = main("RecipientSourceSP", "JobNotificationRecipients_List");
  AttachmentSourceSP = main("AttachmentSourceSP", "JobNotificationAttachments_List");
  // Read on the dialog's connection, so that a condition may lead to a
  // status added in this dialog and not committed yet.
  LU_JobStatusSP = NewStoredProc(this, "LU_JobStatusSP", "LU_JobStatus_All", JobStatusConnection);
  EnterProcSP = main("EnterProcSP", "LU_JobStatusEnterProc_All");
  ExitProcSP = main("ExitProcSP", "LU_JobStatusExitProc_All");
  DocumentCategorySP = main("DocumentCategorySP", "LU_DocumentCategory_All");
  ReportListSP = main("ReportListSP", "sa_Report_ListJobReport");
  // The report list depends on the user, so its input must be set before the constructor opens it.
  SetInputs(*ReportListSP, {{S("UserID"), MainDM->UserID}});
  // This set and the next stay closed at the start, since their inputs come from a condition;
  // OpenConditionValueList and conditionTypeName open them as needed.
  ConditionValueSP = main("ConditionValueSP", "LU_JobStatusCondition_GetFieldValueList");
  ConditionFieldTypeSP = main("ConditionFieldTypeSP", "LU_JobStatusCondition_GetFieldType");

  // Value serves as both key and text in the grid, so the operator shown is exactly what ValueExpr
  // stores.
  ExpressionList = new TMemTable(this);
  ExpressionList->setObjectName(S("ExpressionList"));
  ExpressionList->AddField(S("Value"), TFieldType::ftString, 20);
  ExpressionList->Open();
  for (const char *expr : {"<", "<=", ">", ">=", "<>", "=", "IS", "IS NOT", "LIKE", "NOT LIKE"}) {
    ExpressionList->Append();
    ExpressionList->FieldByName(u"Value").SetValue(S(expr));
    ExpressionList->Post();
  }
  RecipientFieldList = new TMemTable(this);
  RecipientFieldList->setObjectName(S("RecipientFieldList"));
  RecipientFieldList->AddField(S("RecipientField"), TFieldType::ftSmallint);
  RecipientFieldList->AddField(S("Caption"), TFieldType::ftString, 10);
  RecipientFieldList->Open();
  // The numbers follow the order of the captions: TO is 0, CC is 1 and BCC is 2. Notifications
  // store these numbers, so changing the order would change the meaning of stored rows.
  int line = 0;
  for (const char *caption : {"TO", "CC", "BCC"}) {
    RecipientFieldList->Append();
    RecipientFieldList->FieldByName(u"RecipientField").SetValue(line++);
    RecipientFieldList->FieldByName(u"Caption").SetValue(S(caption));
    RecipientFieldList->Post();
  }
}

void TJobStatusDlg::buildPages() {
  const auto action = [this](const char *name, const char *text, std::function<void()> run) {
    return DeclareAction({.Name = S(name), .Text = S(text), .Run = std::move(run)});
  };
  AddJobStatusAction = action("AddJobStatusAction", "Add Job Status", [this] {
    // CheckBrowseMode posts a row still being edited. If its checks refuse it, the abort also
    // keeps Append from running.
    JobStatusSP->CheckBrowseMode();
    JobStatusSP->Append();
    JobStatusGrid->setFocus();
  });
  RemoveJobStatusAction = action("RemoveJobStatusAction", "Remove Job Status", [this] { removeJobStatus(); });
  MoveStatusUpAction =
      action("MoveStatusUpAction", "Move Status Up", [this] { moveRow(*JobStatusSP, S("OrderNo"), -1); });
  MoveStatusDownAction =
      action("MoveStatusDownAction", "Move Status Down", [this] { moveRow(*JobStatusSP, S("OrderNo"), 1); });
  // The grid is passed by address because the actions are made before the grids. The pointer is
  // read at the click, by which time buildPages has filled it.
  const auto add = [this](TDataSet *rows, QTableView **grid) {
    return [this, rows, grid] {
      rows->CheckBrowseMode();
      rows->Append();
      if (*grid)
        (*grid)->setFocus();
    };
  };
  AddConditionAction = action("AddConditionAction", "Add Condition", add(JobStatusConditionSP, &ConditionGrid));
  RemoveConditionAction = action("RemoveConditionAction", "Remove Condition", [this] {
    removeDetail(*JobStatusConditionSP, S("Are you sure you want to delete this condition?"));
  });
  MoveConditionUpAction = action("MoveConditionUpAction", "Move Condition Up",
                                 [this] { moveRow(*JobStatusConditionSP, S("ConditionOrder"), -1); });
  MoveConditionDownAction = action("MoveConditionDownAction", "Move Condition Down",
                                   [this] { moveRow(*JobStatusConditionSP, S("ConditionOrder"), 1); });
  CopyConditionAction = action("CopyConditionAction", "Copy Conditions", [this] {
    if (!JobStatusSP->IsEmpty()) {
      // Just the key is kept, so a paste takes what the source status holds at that moment. 0
      // stands for nothing copied, and Apply makes Paste available at once.
      CopyConditionFromID = JobStatusSP->FieldByName(u"JobStatusID").AsInteger();
      Enabling->Apply();
    }
  });
  PasteConditionAction = action("PasteConditionAction", "Paste Conditions", [this] { pasteConditions(); });
  AddNotificationAction =
      action("AddNotificationAction", "Add Notification", add(JobStatusNotificationSP, &NotificationGrid));
  RemoveNotificationAction = action("RemoveNotificationAction", "Remove Notification", [this] {
    removeDetail(*JobStatusNotificationSP, S("Are you sure you want to delete this notification?"));
  });
  CopyNotificationAction = action("CopyNotificationAction", "Copy Notifications", [this] {
    if (!JobStatusSP->IsEmpty()) {
      CopyNotificationFromID = JobStatusSP->FieldByName(u"JobStatusID").AsInteger();
      Enabling->Apply();
    }
  });
  PasteNotificationAction =
      action("PasteNotificationAction", "Paste Notifications", [this] { pasteNotifications(); });
  AddReportAction = action("AddReportAction", "Add Report", add(JobStatusReportSP, &ReportGrid));
  RemoveReportAction = action("RemoveReportAction", "Remove Report", [this] {
    removeDetail(*JobStatusReportSP, S("Are you sure you want to remove this report?"));
  });

  TPageParts parts = Parts();
  TGridLink *statusLink = nullptr;
  // EnterProc and ExitProc store the procedure's name itself, so key and text are the same column
  // in their lookups; the view is stored by its ID.
  JobStatusGrid = parts.Grid(
      {.Name = S("JobStatusGrid"),
       .DataSet = JobStatusSP,
       .Columns = {{S("OrderNo"), 60, S("Order No")},
                   {S("JobStatusDescription"), 180, S("Description")},
                   LookupColumn(S("JobViewID"), 130, S("View"), JobViewSP, S("JobViewID"), S("JobViewDescription"),
                                true),
                   {S("BackgroundColor"), 90, S("Background Color")},
                   {S("FontColor"), 80, S("Font Color")},
                   {S("VisibleTree"), 80, S("Visible In Task Pane")},
                   {S("MonitorForUpdate"), 60, S("Monitor")},
                   {S("Sync"), 50, S("Sync")},
                   LookupColumn(S("EnterProc"), 160, S("Enter Proc"), EnterProcSP, S("name"), S("name"), true),
                   LookupColumn(S("ExitProc"), 160, S("Exit Proc"), ExitProcSP, S("name"), S("name"), true),
                   {S("Invoice"), 55, S("Invoice")},
                   {S("InProgress"), 70, S("In Progress")},
                   {S("Paid"), 45, S("Paid")},
                   {S("InActiveJob"), 70, S("Inactive Job")},
                   {S("InActive"), 60, S("Inactive")},
                   {S("VisibleInQRCode"), 60, S("QR Code")},
                   {S("JobStatusID"), 80, S("Job Status ID")}}},
      &statusLink);
  MakeEditable(statusLink);
  JobStatusGrid->horizontalHeader()->setFixedHeight(32);
  JobStatusGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter | Qt::Alignment::fromInt(Qt::TextWordWrap));
  InstallStatusColourEditors(statusLink, this);

  TGridLink *conditionLink = nullptr;
  // Passed and Failed Status look into LU_JobStatusSP, a second reading of the statuses.
  // JobStatusSP is not used for it, because its current row decides which details are shown.
  ConditionGrid = parts.Grid(
      {.Name = S("ConditionGrid"),
       .DataSet = JobStatusConditionSP,
       .Columns = {{S("ConditionOrder"), 50, S("Order")},
                   LookupColumn(S("ConditionSource"), 220, S("Source"), JobConditionSP, S("ProcedureName"),
                                S("SourceName"), false),
                   LookupColumn(S("ValueExpr"), 90, S("Expression"), ExpressionList, S("Value"), S("Value"), false),
                   {S("Value"), 200, S("Value")},
                   LookupColumn(S("PassedStatusID"), 160, S("Passed Status"), LU_JobStatusSP, S("JobStatusID"),
                                S("JobStatusDescription"), true),
                   LookupColumn(S("FailedStatusID"), 160, S("Failed Status"), LU_JobStatusSP, S("JobStatusID"),
                                S("JobStatusDescription"), true)}},
      &conditionLink);
  MakeEditable(conditionLink);
  InstallConditionValueEditor(conditionLink, this);

  TGridLink *notificationLink = nullptr;
  NotificationGrid = parts.Grid(
      {.Name = S("NotificationGrid"),
       .DataSet = JobStatusNotificationSP,
       .Columns = {{S("NotificationSubject"), 220, S("Subject")},
                   {S("NotificationMessage"), 280, S("Message")},
                   LookupColumn(S("NotificationSource"), 180, S("Source of Recipients"), RecipientSourceSP,
                                S("ProcedureName"), S("SourceName"), true),
                   LookupColumn(S("NotificationAttachments"), 180, S("Source of Attachments"), AttachmentSourceSP,
                                S("ProcedureName"), S("SourceName"), true),
                   LookupColumn(S("RecipientField"), 60, S("Type"), RecipientFieldList, S("RecipientField"),
                                S("Caption"), false),
                   {S("HTMLMail"), 50, S("HTML")},
                   {S("InActive"), 60, S("Inactive")}}},
      &notificationLink);
  MakeEditable(notificationLink);
  InstallNotificationTextEditors(notificationLink, this);

  TGridLink *reportLink = nullptr;
  ReportGrid = parts.Grid({.Name = S("ReportGrid"),
                           .DataSet = JobStatusReportSP,
                           .Columns = {LookupColumn(S("ReportID"), 260, S("Report"), ReportListSP, S("ReportID"),
                                                    S("ReportName"), false),
                                       LookupColumn(S("DocumentCategoryID"), 220, S("Document Category"),
                                                    DocumentCategorySP, S("DocumentCategoryID"),
                                                    S("DocumentCategoryDesc"), false)}},
                          &reportLink);
  MakeEditable(reportLink);

  const auto caption = [](const char *text) {
    auto *label = new QLabel(S(text));
    label->setStyleSheet(S("font-weight: bold"));
    return label;
  };
  QWidget *statusPnl = Column{Row{caption("Job Status"), st, parts.Button(AddJobStatusAction),
                                  parts.Button(RemoveJobStatusAction), parts.Button(MoveStatusUpAction),
                                  parts.Button(MoveStatusDownAction)},
                              JobStatusGrid}
                           .Page(S("JobStatusPnl"));
  ConditionTS = Column{parts.ListButtons(
                           AddConditionAction, RemoveConditionAction, {}, {},
                           {MoveConditionUpAction, MoveConditionDownAction, CopyConditionAction, PasteConditionAction}),
                       ConditionGrid}
                    .Page(S("ConditionTS"));
  NotificationTS = Column{parts.ListButtons(AddNotificationAction, RemoveNotificationAction, {}, {},
                                            {CopyNotificationAction, PasteNotificationAction}),
                          NotificationGrid}
                       .Page(S("NotificationTS"));
  ReportTS = Column{parts.ListButtons(AddReportAction, RemoveReportAction), ReportGrid}.Page(S("ReportTS"));
  DetailPC = new QTabWidget;
  DetailPC->setObjectName(S("DetailPC"));
  // The order of the tabs is fixed: updateCaptions sets their texts by index 0, 1 and 2. The zeros
  // stand until it first runs.
  DetailPC->addTab(ConditionTS, S("Conditions (0)"));
  DetailPC->addTab(NotificationTS, S("Notifications (0)"));
  DetailPC->addTab(ReportTS, S("Reports (0)"));
  auto *splitter = new QSplitter(Qt::Vertical);
  splitter->setObjectName(S("StatusSplitter"));
  splitter->addWidget(statusPnl);
  splitter->addWidget(DetailPC);
  // Spare height is shared about three to two: of 500 extra pixels some 300 go to the statuses and
  // 200 to the details.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  Column{splitter}.AttachTo(Body());
}

// --- statuses ----------------------------------------------------------------------

void TJobStatusDlg::wireStatuses() {
  // The sort makes a row's position agree with its OrderNo, which moveRow relies on when it finds
  // the neighbour by position.
  ChainEvent(JobStatusSP->AfterOpen, [this](TDataSet &rows) {
    rows.SetSort(S("OrderNo"));
    rows.First();
    updateMoveActions();
  });
  ChainEvent(JobStatusSP->AfterScroll, [this](TDataSet &) {
    // moveRow steps through the rows with controls disabled, and updating for each passing row
    // would be wasted; it updates the buttons itself at its end.
    if (!statusRowsShown())
      return;
    updateMoveActions();
    updateCaptions();
  });
  // This runs while the old status is still current, so an unfinished detail row is posted under
  // the status it belongs to. If its checks refuse it, the abort also stops the move to another
  // status.
  ChainEvent(JobStatusSP->BeforeScroll, [this](TDataSet &) {
    for (TDataSet *rows : {static_cast<TDataSet *>(JobStatusConditionSP),
                           static_cast<TDataSet *>(JobStatusNotificationSP), static_cast<TDataSet *>(JobStatusReportSP)})
      if (rows->Active())
        rows->CheckBrowseMode();
  });
  // The key is drawn at once and not at the post, because details copy it from the current status.
  // The flags start as false rather than null. With five statuses present the new one gets OrderNo
  // 6.
  ChainEvent(JobStatusSP->AfterInsert, [](TDataSet &rows) {
    rows.FieldByName(u"JobStatusID").SetValue(MainDM->GetNextID(S("LU_JobStatus")));
    for (const char *flag : {"VisibleTree", "VisibleInProgress", "Sync", "Invoice", "InProgress", "Paid",
                             "InActiveJob", "InActive", "Default"})
      rows.FieldByName(S(flag)).SetValue(false);
    // The new row is counted already.
    rows.FieldByName(u"OrderNo").SetValue(rows.RecordCount());
    rows.FieldByName(u"FontColor").SetValue(0);
    rows.FieldByName(u"BackgroundColor").SetValue(0xA4A0A0);
  });
  // AfterInsert sets neither the view nor the description, so a new status cannot be posted until
  // the user gives both. The first one missing ends the check.
  ChainEvent(JobStatusSP->BeforePost, [this](TDataSet &rows) {
    if (rows.FieldByName(u"JobViewID").IsNull())
      Refuse(this, S("View must be entered for the current status."));
    if (Blank(rows, u"JobStatusDescription"))
      Refuse(this, S("Description must be entered for the current status."));
  });
  // Keeps the list behind Passed and Failed Status in step, so a status just added or renamed can
  // be chosen there.
  Session->RefreshAfterWrites(LU_JobStatusSP, {JobStatusSP});
  ChainEvent(JobStatusSP->AfterDelete, [this](TDataSet &) { updateMoveActions(); });
  // Paid and In Progress exclude each other; the change the rule makes does
  // not set off the opposite rule.
  connect(JobStatusSP, &TDataSet::fieldChanged, this, [this](int field) {
    TDataSet &rows = *JobStatusSP;
    const QString name = rows.Fields(field).FieldName();
    if (name == QLatin1String("Paid") && !m_settingPaid && rows.FieldByName(u"Paid").AsBoolean() &&
        rows.FieldByName(u"InProgress").AsBoolean()) {
      // Ticking Paid on a status in progress clears InProgress here, and ticking InProgress on a
      // paid one clears Paid in the other branch, so the latest tick wins. The flag is up just
      // while this handler sets the other field.
      m_settingInProgress = true;
      rows.FieldByName(u"InProgress").SetValue(false);
      m_settingInProgress = false;
    } else if (name == QLatin1String("InProgress") && !m_settingInProgress &&
               rows.FieldByName(u"InProgress").AsBoolean() && rows.FieldByName(u"Paid").AsBoolean()) {
      m_settingPaid = true;
      rows.FieldByName(u"Paid").SetValue(false);
      m_settingPaid = false;
    }
  });
}

bool TJobStatusDlg::statusRowsShown() const { return !JobStatusSP->ControlsDisabled(); }

// A status still being inserted is cancelled without a question, as nothing of it is stored yet.
// For a stored one the user is asked before any row is touched.
void TJobStatusDlg::removeJobStatus() {
  TDataSet &rows = *JobStatusSP;
  if (rows.State() == TDataSetState::dsInsert) {
    rows.Cancel();
    return;
  }
  if (rows.IsEmpty() || !Confirmed(this, S("Are you sure you want to delete this job status?")))
    return;
  // An open edit is settled before the details are counted and the status is deleted; it stands
  // outside the try, so a refused post is not reported as a failed removal.
  rows.CheckBrowseMode();
  try {
    // A status that still has conditions or notifications is refused
    // first, with what to do about it; its reports go with it.
    if (JobStatusConditionSP->RecordCount() > 0)
      Refuse(this, S("You cannot delete a job status that has conditions.\r\n"
                     "Please remove all conditions before deleting."));
    if (JobStatusNotificationSP->RecordCount() > 0)
      Refuse(this, S("You cannot delete a job status that has notifications.\r\n"
                     "Please remove all notifications before deleting."));
    rows.Delete();
  } catch (const std::exception &) {
    MessageDlg(S("Failed to remove job status.\r\nEnsure that it is not being used by any conditions or jobs "
                 "before deleting."),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
}

// Gives the current row its neighbour's place. For the row at position 3 with order 3 and delta
// -1, the neighbour's key is read at position 2, the moved row is stored with 2 and the neighbour
// with 3. The result is an exact swap when the two numbers are one apart. The first field must be
// the row's key, since both rows are found again by it.
void TJobStatusDlg::moveRow(TDataSet &rows, const QString &orderField, int delta) {
  // A pending edit is posted before the position is read, because posting can move the row.
  rows.CheckBrowseMode();
  const int position = rows.RecNo();
  const int target = position + delta;
  // Positions count from 1: the first row moved up aims at 0 and the last moved down at
  // RecordCount + 1, and both are left alone.
  if (rows.IsEmpty() || target < 1 || target > rows.RecordCount())
    return;
  const QString keyField = rows.Fields(0).FieldName();
  const QVariant movedKey = rows.Fields(0).Value();
  const int n = rows.FieldByName(orderField).AsInteger();
  rows.DisableControls();
  try {
    // A short visit to the neighbour for its key, then back to the row to be moved; with controls
    // disabled the grid does not follow.
    rows.SetRecNo(target);
    const QVariant otherKey = rows.Fields(0).Value();
    rows.SetRecNo(position);
    rows.Edit();
    rows.FieldByName(orderField).SetValue(n + delta);
    rows.Post();
    // The neighbour is found by key and not by position, since storing the new number may already
    // have reordered the rows.
    rows.Locate(keyField, otherKey);
    rows.Edit();
    rows.FieldByName(orderField).SetValue(n);
    rows.Post();
  } catch (...) {
    // Controls must come back on before the error travels further, or the grid would stay frozen.
    rows.EnableControls();
    throw;
  }
  rows.EnableControls();
  // Read again in the new order; the moved row stays the current one.
  rows.Refresh();
  rows.Locate(keyField, movedKey);
  updateMoveActions();
}

// A row moves up when one is above it and down when one is below; a copy
// is pasted once there is one.
void TJobStatusDlg::declareEnabling() {
  // These are tests to be run, not results: Apply asks the data sets anew, so a scroll, an insert
  // or a move has to be followed by an Apply for the buttons to be right.
  const auto canMove = [](TDataSet *rows, int by) {
    return [rows, by] {
      return rows->Active() && !rows->IsEmpty() && (by < 0 ? rows->RecNo() > 1 : rows->RecNo() < rows->RecordCount());
    };
  };
  Enabling = DeclareEnabling(
      this, {{.Target = MoveStatusUpAction, .Also = canMove(JobStatusSP, -1)},
             {.Target = MoveStatusDownAction, .Also = canMove(JobStatusSP, 1)},
             {.Target = MoveConditionUpAction, .Also = canMove(JobStatusConditionSP, -1)},
             {.Target = MoveConditionDownAction, .Also = canMove(JobStatusConditionSP, 1)},
             {.Target = PasteConditionAction, .Also = [this] { return CopyConditionFromID != 0; }},
             {.Target = PasteNotificationAction, .Also = [this] { return CopyNotificationFromID != 0; }}});
}

void TJobStatusDlg::updateMoveActions() {
  // Enabling is null until declareEnabling has run; a call before that does nothing.
  if (Enabling)
    Enabling->Apply();
}

// A closed list counts as 0. The counts are those of the current status, since each detail is read
// by its JobStatusID.
void TJobStatusDlg::updateCaptions() {
  const auto count = [](TDataSet *rows) { return rows->Active() ? rows->RecordCount() : 0; };
  DetailPC->setTabText(0, S("Conditions (%1)").arg(count(JobStatusConditionSP)));
  DetailPC->setTabText(1, S("Notifications (%1)").arg(count(JobStatusNotificationSP)));
  DetailPC->setTabText(2, S("Reports (%1)").arg(count(JobStatusReportSP)));
}

// --- conditions, notifications, reports --------------------------------------------------

bool TJobStatusDlg::postStatusFirst() {
  // A new status has to be stored before rows that refer to it. If its checks refuse it, Post
  // aborts and the caller gets no further; false comes back when there is no status at all.
  if (Editing(*JobStatusSP))
    JobStatusSP->Post();
  return !JobStatusSP->IsEmpty();
}

void TJobStatusDlg::wireDetails() {
  for (TDataSet *rows : {static_cast<TDataSet *>(JobStatusConditionSP),
                         static_cast<TDataSet *>(JobStatusNotificationSP), static_cast<TDataSet *>(JobStatusReportSP)}) {
    ChainEvent(rows->BeforeInsert, [this](TDataSet &) {
      // Nothing is added under no status.
      if (!postStatusFirst())
        Abort();
    });
    // Reading again, a change of state and rows coming or going can each change a count. A
    // cancelled insert, for example, must bring the number in the tab down again.
    for (auto signal : {&TDataSet::dataSetReset, &TDataSet::stateChanged})
      connect(rows, signal, this, [this] { updateCaptions(); });
    connect(rows, &TDataSet::rowRemoved, this, [this] { updateCaptions(); });
    connect(rows, &TDataSet::rowInserted, this, [this] { updateCaptions(); });
  }
  // A function and not a value: the status is read when a row is inserted, not once when the
  // handlers are wired.
  const auto statusKey = [this] { return JobStatusSP->FieldByName(u"JobStatusID").Value(); };
  ChainEvent(JobStatusNotificationSP->AfterInsert, [statusKey](TDataSet &rows) {
    rows.FieldByName(u"JobStatusNotificationID").SetValue(MainDM->GetNextID(S("LU_JobStatusNotification")));
    rows.FieldByName(u"JobStatusID").SetValue(statusKey());
    // 0 is TO in RecipientFieldList.
    rows.FieldByName(u"RecipientField").SetValue(0);
    rows.FieldByName(u"InActive").SetValue(false);
  });
  ChainEvent(JobStatusReportSP->AfterInsert, [statusKey](TDataSet &rows) {
    rows.FieldByName(u"JobStatusReportID").SetValue(MainDM->GetNextID(S("LU_JobStatusReport")));
    rows.FieldByName(u"JobStatusID").SetValue(statusKey());
  });
  ChainEvent(JobStatusConditionSP->AfterInsert, [statusKey](TDataSet &rows) {
    rows.FieldByName(u"JobStatusConditionID").SetValue(MainDM->GetNextID(S("LU_JobStatusCondition")));
    // A new condition leads back to its own status until changed.
    for (const char *field : {"JobStatusID", "PassedStatusID", "FailedStatusID"})
      rows.FieldByName(S(field)).SetValue(statusKey());
    // RecordCount includes the row being inserted, so after two conditions the new one gets order
    // 3.
    rows.FieldByName(u"ConditionOrder").SetValue(rows.RecordCount());
  });
  // The condition move buttons depend on the current condition, so its events must update them
  // too, not just those of the statuses.
  ChainEvent(JobStatusConditionSP->AfterOpen, [this](TDataSet &) { updateMoveActions(); });
  ChainEvent(JobStatusConditionSP->AfterScroll, [this](TDataSet &) { updateMoveActions(); });
  ChainEvent(JobStatusConditionSP->AfterDelete, [this](TDataSet &) { updateMoveActions(); });
}

// Shared by the three remove actions of the details. A row still being inserted is dropped without
// a question, since nothing of it is stored yet.
void TJobStatusDlg::removeDetail(TDataSet &rows, const QString &question) {
  if (rows.State() == TDataSetState::dsInsert) {
    rows.Cancel();
    return;
  }
  if (!rows.Active() || rows.IsEmpty() || !Confirmed(this, question))
    return;
  rows.Delete();
}

void TJobStatusDlg::pasteConditions() {
  // The server does the copying, so the target status must be stored first; both happen on the
  // dialog's connection, where the procedure can see a status not yet committed.
  if (CopyConditionFromID == 0 || !postStatusFirst())
    return;
  // A condition still in edit is settled before the list is read again, which is needed because
  // the data set knows nothing of the rows the procedure adds.
  JobStatusConditionSP->CheckBrowseMode();
  Session->Call(S("LU_JobStatusCondition_Copy"),
                {{S("JobStatusID"), JobStatusSP->FieldByName(u"JobStatusID").Value()},
                 {S("FromJobStatusID"), CopyConditionFromID}});
  LU_JobStatusSP->Refresh();
  JobStatusConditionSP->Requery();
  // One copy serves one paste: back at 0, the key disables Paste at the Apply in
  // updateMoveActions.
  CopyConditionFromID = 0;
  updateCaptions();
  updateMoveActions();
}

void TJobStatusDlg::pasteNotifications() {
  if (CopyNotificationFromID == 0 || !postStatusFirst())
    return;
  JobStatusNotificationSP->CheckBrowseMode();
  Session->Call(S("LU_JobStatusNotification_Copy"),
                {{S("JobStatusID"), JobStatusSP->FieldByName(u"JobStatusID").Value()},
                 {S("FromJobStatusID"), CopyNotificationFromID}});
  // Unlike conditions, notifications have no column that names a further status, and the status
  // pick list is not read again here.
  JobStatusNotificationSP->Requery();
  CopyNotificationFromID = 0;
  updateMoveActions();
  updateCaptions();
}

// --- the value of a condition ---------------------------------------------------------

QString TJobStatusDlg::conditionTypeName(const QVariant &typeId, const QVariant &source) {
  // The type is asked for by these two together; if either is missing the answer is empty and the
  // server is not called.
  if (typeId.isNull() || source.toString().isEmpty())
    return {};
  TADOStoredProc &types = *ConditionFieldTypeSP;
  OpenWith(types, {{S("ConditionTypeID"), typeId}, {S("ConditionSource"), source}});
  // No row gives an empty type. The name is trimmed because it is compared with fixed text such as
  // "bit", and the set is closed at once, being shared by all conditions.
  const QString type = types.IsEmpty() ? QString() : types.FieldByName(u"TYPE_NAME").AsString().trimmed();
  types.Close();
  return type;
}

QString TJobStatusDlg::ConditionFieldType() {
  TDataSet &rows = *JobStatusConditionSP;
  if (!rows.Active() || rows.IsEmpty())
    return {};
  return conditionTypeName(rows.FieldByName(u"ConditionTypeID").Value(),
                           rows.FieldByName(u"ConditionSource").Value());
}

namespace {
// A bit field compared by an operator such as = or <> takes True or False, stored as 1 or 0. The
// four word operators, in any letter case, keep their value as plain text, so IS with NULL stays
// NULL. An empty expression is no comparison yet and gives false.
bool ComparesAsYesNo(const QString &type, const QString &expr) {
  static const QStringList kPlain{S("IS"), S("IS NOT"), S("LIKE"), S("NOT LIKE")};
  return type == QLatin1String("bit") && !expr.isEmpty() && !kPlain.contains(expr.toUpper());
}
} // namespace

bool TJobStatusDlg::IsYesNoCondition() {
  TDataSet &rows = *JobStatusConditionSP;
  if (!rows.Active() || rows.IsEmpty())
    return false;
  return ComparesAsYesNo(ConditionFieldType(), rows.FieldByName(u"ValueExpr").AsString().trimmed());
}

void TJobStatusDlg::OpenConditionValueList() {
  TDataSet &rows = *JobStatusConditionSP;
  TADOStoredProc &values = *ConditionValueSP;
  const auto reopen = [&values](const QVariant &type, const QVariant &expr, const QVariant &source) {
    OpenWith(values, {{S("FieldType"), type}, {S("ValueExpr"), expr}, {S("ConditionSource"), source}});
  };
  // Opening with empty inputs first replaces the previous condition's choices, even when a missing
  // expression, source or type ends the method early.
  reopen(QString(), QString(), QString());
  if (!rows.Active() || rows.IsEmpty())
    return;
  const QString expr = rows.FieldByName(u"ValueExpr").AsString().trimmed();
  const QString source = rows.FieldByName(u"ConditionSource").AsString();
  if (expr.isEmpty() || source.isEmpty())
    return;
  const QString type = ConditionFieldType();
  if (!type.isEmpty())
    reopen(type, expr, source);
}

// Stores a choice in two fields: the id in Value and the caption in DisplayValue. For a yes/no
// condition the ids True and False become 1 and 0, so picking True after = stores Value 1 with the
// caption beside it.
void TJobStatusDlg::ConditionValuePicked(const QVariant &id, const QString &caption) {
  TDataSet &rows = *JobStatusConditionSP;
  if (!Editing(rows))
    rows.Edit();
  QString value = id.toString();
  if (IsYesNoCondition()) {
    if (value == QLatin1String("True"))
      value = S("1");
    else if (value == QLatin1String("False"))
      value = S("0");
  }
  rows.FieldByName(u"Value").SetValue(value);
  rows.FieldByName(u"DisplayValue").SetValue(caption);
}

// Typed text has no caption of its own, so DisplayValue takes it unchanged while Value may be
// turned into 1 or 0. The match is exact, letter case included.
void TJobStatusDlg::ConditionValueTyped(const QString &text) {
  TDataSet &rows = *JobStatusConditionSP;
  if (!Editing(rows))
    rows.Edit();
  QString value = text;
  if (IsYesNoCondition()) {
    if (value == QLatin1String("True"))
      value = S("1");
    else if (value == QLatin1String("False"))
      value = S("0");
  }
  rows.FieldByName(u"Value").SetValue(value);
  rows.FieldByName(u"DisplayValue").SetValue(text);
}

// Gives the text for a row counted from 0 without moving the current row, since moving would
// scroll the grid and run the scroll handlers. A row out of range gives an empty text.
QString TJobStatusDlg::ConditionValueText(int row) {
  TDataSet &rows = *JobStatusConditionSP;
  if (!rows.Active() || row < 0 || row >= rows.RecordCount())
    return {};
  const auto at = [&rows, row](QStringView field) { return rows.ValueAt(row, rows.FieldByName(field).Index()); };
  const QString value = at(u"Value").toString();
  QString text = at(u"DisplayValue").toString();
  // A condition without a stored caption shows its value instead.
  if (text.isEmpty())
    text = value;
  const QString expr = at(u"ValueExpr").toString().trimmed();
  // Finding the type runs a procedure, so rows without an expression or a source are ruled out
  // first. For a yes/no condition 1 and 0 show as True and False whatever DisplayValue holds;
  // other values fall through to the text.
  if (!expr.isEmpty() && !at(u"ConditionSource").toString().isEmpty() &&
      ComparesAsYesNo(conditionTypeName(at(u"ConditionTypeID"), at(u"ConditionSource")), expr)) {
    if (value == QLatin1String("1"))
      return S("True");
    if (value == QLatin1String("0"))
      return S("False");
  }
  return text;
}

void TJobStatusDlg::wireConditions() {
  // Gathers the missing fields into one message instead of stopping at the first: with Source and
  // Value empty, the user reads both lines at once. The abort then keeps the row in edit.
  ChainEvent(JobStatusConditionSP->BeforePost, [this](TDataSet &rows) {
    QString missing;
    const auto line = [&missing, &rows](QStringView field, const char *text) {
      if (rows.FieldByName(field).AsString().isEmpty())
        missing += S(text) + S("\r\n");
    };
    line(u"ConditionSource", "- Source can not be blank");
    line(u"ValueExpr", "- Expression can not be blank");
    line(u"Value", "- Value can not be blank");
    line(u"PassedStatusID", "- Passed Status can not be blank");
    line(u"FailedStatusID", "- Failed Status can not be blank");
    if (!missing.isEmpty()) {
      MessageDlg(missing, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
      Abort();
    }
    // The shown text: the list's caption of the value when it offers one.
    if (rows.FieldByName(u"DisplayValue").AsString().isEmpty()) {
      const QString value = rows.FieldByName(u"Value").AsString();
      QString shown = value;
      // The caption comes from the value list if it happens to be open; it is not opened for this.
      // A value the list does not hold is shown as it is.
      if (ConditionValueSP->Active()) {
        const QVariant caption = ConditionValueSP->Lookup(S("ID"), {value}, S("Caption"));
        if (!caption.isNull())
          shown = caption.toString();
      }
      rows.FieldByName(u"DisplayValue").SetValue(shown);
    }
  });
  connect(JobStatusConditionSP, &TDataSet::fieldChanged, this, [this](int field) {
    TDataSet &rows = *JobStatusConditionSP;
    // A field can be written only while the row is in edit or insert, so a change signalled at
    // another time is ignored.
    if (!Editing(rows))
      return;
    const QString name = rows.Fields(field).FieldName();
    if (name == QLatin1String("ConditionSource")) {
      // The source is keyed by its type and procedure together.
      const QVariant source = rows.FieldByName(u"ConditionSource").Value();
      // An emptied source gives an empty type, so the type of an earlier source cannot stay
      // behind.
      const QVariant type =
          source.isNull() ? QVariant() : JobConditionSP->Lookup(S("ProcedureName"), {source}, S("ConditionTypeID"));
      // Written just when it differs, which spares a needless change and its signal.
      if (rows.FieldByName(u"ConditionTypeID").Value() != type)
        rows.FieldByName(u"ConditionTypeID").SetValue(type);
    } else if (name == QLatin1String("ValueExpr")) {
      const QString expr = rows.FieldByName(u"ValueExpr").AsString().trimmed().toUpper();
      // IS and IS NOT are completed with NULL at once, which also meets the rule in BeforePost
      // that Value may not be blank.
      if (expr == QLatin1String("IS") || expr == QLatin1String("IS NOT")) {
        rows.FieldByName(u"Value").SetValue(S("NULL"));
        rows.FieldByName(u"DisplayValue").SetValue(S("NULL"));
      }
    }
  });
}

// --- notifications ---------------------------------------------------------------------

void TJobStatusDlg::wireNotifications() {
  // The first blank field ends the check, in the order of the grid's columns. Text made of spaces
  // counts as blank, and the source of attachments may stay empty.
  ChainEvent(JobStatusNotificationSP->BeforePost, [this](TDataSet &rows) {
    if (Blank(rows, u"NotificationSubject"))
      Refuse(this, S("Subject must be entered for the current notification."));
    if (Blank(rows, u"NotificationMessage"))
      Refuse(this, S("Message must be entered for the current notification."));
    if (Blank(rows, u"NotificationSource"))
      Refuse(this, S("Source of Recipients must be entered for the current notification."));
  });
}

void TJobStatusDlg::EditNotificationSubject() {
  TDataSet &rows = *JobStatusNotificationSP;
  if (!rows.Active() || rows.IsEmpty())
    return;
  const QString subject = EditJobSubject(this, rows.FieldByName(u"NotificationSubject").AsString());
  // A null string leaves the row as it was. An empty one is not null, so it is written and then
  // refused by BeforePost.
  if (subject.isNull())
    return;
  if (!Editing(rows))
    rows.Edit();
  rows.FieldByName(u"NotificationSubject").SetValue(subject);
}

void TJobStatusDlg::EditNotificationMessage() {
  TDataSet &rows = *JobStatusNotificationSP;
  if (!rows.Active() || rows.IsEmpty())
    return;
  const QString message = EditJobMessage(this, rows.FieldByName(u"NotificationMessage").AsString());
  if (message.isNull())
    return;
  // The row goes into edit only after the editor has returned a text, so giving up leaves no
  // pending change behind.
  if (!Editing(rows))
    rows.Edit();
  rows.FieldByName(u"NotificationMessage").SetValue(message);
}
