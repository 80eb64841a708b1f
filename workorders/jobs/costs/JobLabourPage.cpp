/*
 * Builds the labour page of a job form and runs its commands. One data set, JobLabourSP, feeds the
 * grid, its totals, the tab's count and the hour labels, so a command that changes lines ends by
 * requerying it rather than touching the widgets. The job's key, edit state and connection are
 * taken from the form each time a command runs; the page keeps no copy. Adding and opening go
 * through the labour dialog, while deleting and moving call procedures through the form's session.
 * The constructor makes the data set and the actions first, because the grid is built from them.
 */
#include "JobLabourPage.h"

#include "JobCostsTab.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "EditSession.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmJobDetails.h"
#include "GridStrip.h"
#include "JobAttendancePage.h"
#include "JobCompletion.h"
#include "JobLabourDlg.h"
#include "MessageService.h"
#include "NotificationsView.h"
#include "RecordPicker.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSize>
#include <QTableView>
#include <QVBoxLayout>

using namespace FormBuilder;

namespace {

// The grid's columns: the line, then the purchase invoice's band, then the
// sale invoice's.
const int kFirstInvoiceColumn = 15;
// Positions count from 0 in the grid's column list in the constructor: LabourDate is 0, CommentStr
// 14, PIInvoiceNo 15 and SaleInvoiceNo 18. A column added or moved there shifts these numbers and
// the charge columns below.
const int kSaleInvoiceColumn = 18;
// Columns of what the job charges, hidden from those who may not see it.
const int kChargeColumns[] = {11, 12, 13, kSaleInvoiceColumn};

} // namespace

// The form becomes the QObject parent and so deletes this object, which is why a plain reference
// to the form can be kept. The widgets belong to the page instead. AfterOpen is hooked before the
// hour labels exist, so the lines must not be read until the constructor has finished.
TJobLabourPage::TJobLabourPage(TJobDetailsFrm &form, QWidget *page) : QObject(&form), m_form(form) {
  setObjectName(S("JobLabourPage"));
  JobLabourSP = form.DeclareRecordDataSet("JobLabourSP", "Job_Labour_ByJobID");
  // The hours follow each reading of the lines.
  ChainEvent(JobLabourSP->AfterOpen, [this](TDataSet &) { CalculateActualHours(); });
  // On a tab of its own the page's caption counts the lines.
  if (page->objectName() == S("LabourCostsTS"))
    ShowCountOnTab(page, S("Labour"), JobLabourSP);

  // Made before the grid, whose menu takes the pointer by value: declared later, the menu would be
  // given null.
  MoveLabourAction = form.DeclareAction(
      {.Name = S("MoveLabourAction"), .Text = S("Move Labour"), .Run = [this] { MoveLabour(); },
       .Category = S("LabourGrid")});
  // Shown to those who may move lines; the server refuses a move without
  // the right as well.
  form.DeclareStateRights()->Add({.Target = MoveLabourAction, .Rights = {S("MoveLabourAction")}, .Shows = true});
  // Makes one command that opens a record linked to the current line. The handler keeps the key
  // and className pointers themselves, not copies of their text, so callers must pass literals or
  // other strings that live as long as the action.
  const auto open = [&](const char *name, const char *right, const char16_t *key, const char *className) {
    auto *action = new QAction(S(name), &form);
    action->setObjectName(S(name));
    action->setProperty("Category", S("LabourGrid"));
    // The form opens once it is installed; until then the command is there,
    // disabled.
    const bool opens = IsFormClassRegistered(S(className)) && MainDM->HasMainFrmRight(S(right));
    // The answer was worked out once, above, and is captured by value: a form class registered or
    // a right granted later does not enable the command on a page already built. The form's edit
    // state plays no part, so linked records open in browse too.
    form.StateRules->Enable(action, InAnyState, [opens] { return opens; });
    connect(action, &QAction::triggered, this,
            [this, key, className] { RunGuarded(&m_form, [&] { openLinked(key, S(className)); }); });
    return action;
  };
  OpenLabourPurchaseOrderAction = open("OpenLabourPurchaseOrderAction", "OpenPurchaseOrderDetailsAction",
                                       u"PurchaseOrderID", "TPurchaseOrderDetailsFrm");
  OpenLabourPurchaseOrderAction->setText(S("Open Purchase Order"));
  OpenLabourPurchaseInvoiceAction = open("OpenLabourPurchaseInvoiceAction", "OpenPurchaseInvoiceAction",
                                         u"PurchaseInvoiceID", "TPurchaseInvoiceFrm");
  OpenLabourPurchaseInvoiceAction->setText(S("Open Purchase Invoice"));

  // New and Delete are the form's own actions, and only their handling is added here. With this
  // object as context, Qt drops the connections when the page goes.
  connect(form.NewLabourAction, &QAction::triggered, this, [this] { RunGuarded(&m_form, [this] { NewLabour(); }); });
  connect(form.DeleteLabourAction, &QAction::triggered, this,
          [this] { RunGuarded(&m_form, [this] { DeleteLabour(); }); });

  TPageParts parts = form.Parts();
  LabourGrid = parts.Grid({.Name = S("LabourGrid"),
                           .DataSet = JobLabourSP,
                           .Columns = {{S("LabourDate"), 90, S("Labour Date")},
                                       {S("ContactName"), 120, S("Contact")},
                                       {S("WorkTypeDescription"), 100, S("Work Type")},
                                       {S("RateDesc"), 90, S("Rate")},
                                       {S("Hours"), 45, S("Hours")},
                                       {S("Minutes"), 50, S("Minutes")},
                                       {S("PurchaseOrderNo"), 70, S("PO No.")},
                                       {S("PurchaseOrderStatus"), 80, S("PO Status")},
                                       {S("CostRate"), 75, S("Cost Rate")},
                                       {S("CostExTax"), 90, S("Total Cost (ExTax)")},
                                       {S("CostTax"), 70, S("Cost Tax")},
                                       {S("ChargeRate"), 75, S("Charge Rate")},
                                       {S("ChargeExTax"), 100, S("Total Charge (Ex Tax)")},
                                       {S("ChargeTax"), 70, S("Charge Tax")},
                                       {S("CommentStr"), 160, S("Comment")},
                                       {S("PIInvoiceNo"), 70, S("Inv. No")},
                                       {S("PIInvoiceDate"), 80, S("Date")},
                                       {S("PurchaseInvoiceStatusDesc"), 80, S("Status")},
                                       {S("SaleInvoiceNo"), 80, S("S Inv. No.")}},
                           .Menu = {MoveLabourAction, OpenLabourPurchaseOrderAction, OpenLabourPurchaseInvoiceAction},
                           .BackgroundField = S("BackgroundColor"),
                           .TextColourField = S("FontColor")});
  // Move Labour takes every row selected.
  LabourGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  LabourGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LabourBands = new TGridStrip(LabourGrid, page);
  LabourBands->setObjectName(S("LabourBands"));
  // Columns 0 to 14 get a null string, 15 to 17 the purchase invoice's caption, and 18 a single
  // space, which is a text of its own and so differs from having no band.
  LabourBands->FollowBands([](int column) {
    if (column >= kFirstInvoiceColumn && column < kSaleInvoiceColumn)
      return S("Purchase Invoice");
    return column >= kSaleInvoiceColumn ? S(" ") : QString();
  });
  LabourFooter = new TGridStrip(LabourGrid, page);
  LabourFooter->setObjectName(S("LabourFooter"));
  // Only amounts are summed. The rates are left out, since adding them up means nothing, and the
  // hours are totalled in CalculateActualHours.
  LabourTotals = form.Session->DeclareTotals(
      LabourGrid->model(), {{S("CostExTax")}, {S("ChargeExTax")}, {S("CostTax")}, {S("ChargeTax")}});
  LabourTotals->ShowIn(LabourFooter);
  // Columns are hidden, not left out, so the positions above hold for every user.
  if (!chargeShown())
    for (int column : kChargeColumns)
      LabourGrid->setColumnHidden(column, true);

  cxButton7 = parts.Button(S("cxButton7"), S("..."), [this] { OpenLabour(); });
  LabourActualHourLbl = new QLabel(S("0.0"), page);
  LabourActualHourLbl->setObjectName(S("LabourActualHourLbl"));
  LabourRequiredHourLbl = new QLabel(page);
  LabourRequiredHourLbl->setObjectName(S("LabourRequiredHourLbl"));
  // The job's own mark, changed only by those who may edit priced-up jobs.
  PricedUpLabourCB =
      TFormFields(*form.Fields, page).Check(S("PricedUp"), S("Priced Up"), S("PricedUpLabourCB")).As<QCheckBox>();
  form.DeclareStateRights()->Add({.Target = PricedUpLabourCB, .In = InEditing, .Rights = {S("EditPricedUpAction")}});
  // The page may come with a layout of its own, or with one moved into a
  // scroll area: the lines go into it.
  QWidget *host = page;
  if (auto *scroll = page->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly); scroll && scroll->widget())
    host = scroll->widget();
  // A host without a layout gives null here and gets a new vertical one; an existing box layout is
  // kept and the rows are appended after what it holds.
  auto *rows = qobject_cast<QBoxLayout *>(host->layout());
  if (!rows)
    rows = new QVBoxLayout(host);
  Row buttons = parts.ListButtons(form.NewLabourAction, form.DeleteLabourAction, S("NewLabourBtn"),
                                  S("DeleteLabourBtn"));
  auto *top = Row{buttons, cxButton7, S("Actual Hrs"), LabourActualHourLbl, S("Req'd Hrs"), LabourRequiredHourLbl, st,
                   PricedUpLabourCB}
                  .Page(S("LabourButtonsPnl"));
  rows->addWidget(top);
  // The bands go directly above the grid and the totals directly below it, as both strips describe
  // its columns. Only the grid has a stretch factor, so it takes the spare height.
  rows->addWidget(LabourBands);
  rows->addWidget(LabourGrid, 1);
  rows->addWidget(LabourFooter);
}

// Asked afresh at each call: the dialogs use the answer of the moment they open, the grid the one
// from when the page was built.
bool TJobLabourPage::chargeShown() const {
  return MainDM->HasActionRight(S("EditChargeAction"), S("TJobDetailsFrm"), MainDM->UserID);
}

qint64 TJobLabourPage::currentKey() const {
  // 0 stands for "no current line", and callers test for it. Active comes first so that a closed
  // set is not asked for its rows.
  if (!JobLabourSP->Active() || JobLabourSP->IsEmpty())
    return 0;
  return JobLabourSP->FieldByName(u"JobLabourID").AsLargeInt();
}

void TJobLabourPage::CalculateActualHours() {
  // The charge panel shows the hours beside the job's details, and on this
  // page.
  if (m_form.CostsTab)
    m_form.CostsTab->CalculateActualHours(*JobLabourSP);
  else
    LabourActualHourLbl->setText(JobActualHours(*JobLabourSP));
  // With no job read the label is blanked, so hours of an earlier job do not stay on show.
  const bool job = m_form.JobsSP->Active() && !m_form.JobsSP->IsEmpty();
  LabourRequiredHourLbl->setText(job ? m_form.JobsSP->FieldByName(u"RequiredHours").AsString() : QString());
}

// --- the dialog ------------------------------------------------------------------------

void TJobLabourPage::NewLabour() {
  // A line can be added only while the job is being edited and has a positive key for the line to
  // refer to.
  if (m_form.FormState == fsBrowse || m_form.PrimaryID <= 0)
    return;
  // The dialog reads the job from the server: as typed, not as last saved.
  m_form.JobsSP->CheckBrowseMode();
  TJobLabourDlg dlg(&m_form);
  dlg.NewLabour(m_form.JobConnection, m_form.PrimaryID,
                m_form.JobsSP->FieldByName(u"IssuedToCompanyID").AsInteger(), 0, false);
  dlg.ShowCharge(chargeShown());
  if (dlg.exec() != QDialog::Accepted)
    return;
  JobLabourSP->Requery();
  // No key is looked up: the cursor lands on the new line as long as the procedure returns that
  // line last.
  JobLabourSP->Last();
}

void TJobLabourPage::OpenLabour() {
  const qint64 line = currentKey();
  // Unlike NewLabour there is no test for browse, as a line may be opened just to be read.
  if (m_form.PrimaryID < 1 || line == 0)
    return;
  m_form.JobsSP->CheckBrowseMode();
  TJobLabourDlg dlg(&m_form);
  // The state has to be set before OpenLabour, which decides by it what may be changed.
  dlg.Enabling->SetState(m_form.FormState);
  dlg.OpenLabour(m_form.JobConnection, m_form.PrimaryID,
                 m_form.JobsSP->FieldByName(u"IssuedToCompanyID").AsInteger(), line, false);
  dlg.ShowCharge(chargeShown());
  if (dlg.exec() != QDialog::Accepted)
    return;
  // The position is noted before Requery, which moves the cursor. With row 4 of 6 open, the cursor
  // returns to 4; if only 3 rows come back, it stays where Requery left it.
  const int at = JobLabourSP->RecNo();
  JobLabourSP->Requery();
  if (at > 0 && at <= JobLabourSP->RecordCount())
    JobLabourSP->SetRecNo(at);
}

void TJobLabourPage::DeleteLabour() {
  const qint64 line = currentKey();
  if (line == 0 || m_form.FormState == fsBrowse)
    return;
  // Anything but Yes, closing the box included, keeps the line.
  if (MessageDlg(tr("Are you sure you want to delete this job labour?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, &m_form) != mrYes)
    return;
  m_form.Session->Call(S("JobLabour_Delete"), {{S("JobLabourID"), line}});
  JobLabourSP->Requery();
}

// --- moving lines ----------------------------------------------------------------------

void TJobLabourPage::MoveLabour() {
  const TField &issuedTo = m_form.JobsSP->FieldByName(u"IssuedToCompanyID");
  if (issuedTo.IsNull()) {
    MessageDlg(tr("Please select Issued To Company and try again."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK,
               &m_form);
    return;
  }
  QList<qint64> lines;
  // A closed set gives -1, which leaves the list empty and leads to the same message as having
  // nothing selected.
  const int key = JobLabourSP->Active() ? JobLabourSP->FieldByName(u"JobLabourID").Index() : -1;
  if (key >= 0)
    for (const QModelIndex &row : LabourGrid->selectionModel()->selectedRows())
      lines << JobLabourSP->ValueAt(row.row(), key).toLongLong();
  // The list holds keys, not row numbers, so the choice stands whatever happens to the grid while
  // the picker is open. Reading them relies on grid rows and data set rows having the same order.
  if (lines.isEmpty()) {
    MessageDlg(tr("Please select labour record to move and try again."), TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK, &m_form);
    return;
  }
  TPickerDlg jobs({.ClassName = S("JobListDlg"),
                   .ObjectName = S("JobListDlg"),
                   .Title = S("Lookup"),
                   .Procedure = S("Job_List_BySupplier"),
                   .ListName = S("JobListSP"),
                   .GridName = S("JobListGrid"),
                   .KeyField = S("JobID"),
                   .Columns = {{S("JobID"), 60, S("Job ID")},
                               {S("JobDesc"), 200, S("Job Description")},
                               {S("JobTypeDesc"), 100, S("Job Type")},
                               {S("SiteName"), 120, S("Site")},
                               {S("Client"), 120, S("Client")},
                               {S("JobStatusDescription"), 100, S("Job Status")}},
                   .Size = QSize(720, 300)},
                  &m_form);
  // Only jobs of the supplier this job is issued to are asked for, hence the check for a null
  // company at the start.
  jobs.SetPickFilter({{S("SupplierID"), issuedTo.Value()}});
  if (jobs.exec() != QDialog::Accepted)
    return;
  const std::optional<TPickedRecord> chosen = jobs.PickedRecord();
  // Accepting the picker does not by itself promise a record.
  if (!chosen)
    return;
  const qint64 target = chosen->Key.toLongLong();
  try {
    // Each line is moved by a call of its own; the success message is reached only when all of
    // them have returned.
    for (qint64 line : lines)
      m_form.Session->Call(S("Job_MoveLabour"), {{S("JobLabourID"), line}, {S("JobID"), target}});
    MessageDlg(tr("Selected labour moved to job %1 successfully.").arg(target), TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK, &m_form);
    JobLabourSP->Requery();
    // The visits are read with the labour they are worked as.
    if (m_form.AttendancePage && m_form.AttendancePage->JobAttendanceSP->Active())
      m_form.AttendancePage->JobAttendanceSP->Requery();
    // The notifications are the committed ones, read on the main
    // connection: a move made in browse is committed and shows now; one
    // inside the job's edit shows when its Save reads them with the job.
    if (TNotificationsView *notifications = m_form.NotificationsPage)
      notifications->SetKey(notifications->Key(), notifications->List()->Active());
  } catch (const std::exception &e) {
    // Caught here so that the message can say it was the move that failed, followed by the error's
    // own text.
    MessageDlg(tr("Moving labour failed. ") + QString::fromUtf8(e.what()), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               &m_form);
  }
}

void TJobLabourPage::openLinked(const char16_t *keyField, const QString &className) {
  if (!JobLabourSP->Active() || JobLabourSP->IsEmpty())
    return;
  const TField &key = JobLabourSP->FieldByName(keyField);
  // A line need not have an order or an invoice. A missing invoice is reported; a missing order
  // ends the command silently.
  if (key.IsNull()) {
    if (className == S("TPurchaseInvoiceFrm"))
      MessageDlg(tr("Purchase invoice does not exists."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, &m_form);
    return;
  }
  OpenRecordFormOnRecord(className, key.AsLargeInt());
}
