/*
 * Builds the editors for a job's workflow dates and keeps those dates in step with the rest of the
 * job row. One table of declarations drives the construction: each date gets a label, a date
 * editor and a time editor bound to the same field, an entry in a map by field name and an
 * enabling rule. After that, control comes from two sides: change handlers hooked onto fields of
 * the job row, and calls from the form after a load, a state switch or a change of company. Due
 * dates and late colours are worked out by stored procedures, which get the row's current values
 * as parameters, and results go back through one setter that opens the edit when needed. The job
 * row must have its bindings in the session before the page is constructed.
 */
#include "JobDatesPage.h"

#include "DMMain.h"
#include "DMSetting.h"
#include "DataSet.h"
#include "DateEdit.h"
#include "DeclaredEnabling.h"
#include "EditSession.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "ProcCall.h"
#include "StoredColour.h"
#include "Utf8.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A date of the job: its label, the String setting that captions it, and
// whether the user may not type it (the system fills it).
struct TDateDecl {
  const char *field;
  const char *label;
  // The number of the String setting whose text becomes the label's caption. Two dates may share
  // one, as ApprovalRequestedDate and PIApprovalRequestedDate share 31 and so show the same
  // caption.
  int setting;
  // Stops typing only. The rules below still write ResponseRequired, PricedUpDate and InvoiceDate
  // through the job row.
  bool readOnly;
};

// Field names and label names must each stay unique here: the first keys the picker map and the
// second is what Label() searches by, which is why the second approval request has a label name
// ending in 2.
constexpr TDateDecl kDates[] = {
    {"ReceivedDate", "LabelDateRequestRec", 10, false},
    {"ResponseRequired", "LabelDateResponseReq", 11, true},
    {"RequiredDate", "LabelDateRequired", 12, false},
    {"PricedUpDate", "LabelDatePricedUp", 13, true},
    {"InternalAcceptedDate", "LabelDateInternalAccept", 14, false},
    {"ApprovalRequiredDate", "LabelDateApprovalReq", 15, false},
    {"ApprovalDate", "LabelDateApproved", 16, false},
    {"IssuedDate", "LabelDateIssued", 17, false},
    {"JobStartDate", "LabelDateStartDate", 18, false},
    {"ResponseReceived", "LabelDateResponseRec", 19, false},
    {"CompletedDate", "LabelDateCompleted", 20, false},
    {"InvoiceDate", "LabelDateInvoiced", 21, true},
    {"SupplierReportDate", "LabelDateSupReportRec", 22, false},
    {"SupplierInvoiceReceivedDate", "LabelDateSupInvRec", 23, false},
    {"SupplierInvoicePaidDate", "LabelDateSupInvPaid", 24, false},
    {"QuoteReceivedDate", "LabelDateQuoteRec", 25, false},
    {"QuoteRequestedDate", "LabelDateQuoteRequest", 26, false},
    {"QuoteRequiredDate", "LabelDateQuoteRequired", 27, false},
    {"QuoteAcceptedDate", "LabelDateQuoteAccepted", 29, false},
    {"AttendedDate", "LabelDateAttended", 30, false},
    {"ApprovalRequestedDate", "LabelDateApprovalRequested", 31, false},
    {"PIApprovalRequestedDate", "LabelDateApprovalRequested2", 31, false},
    {"ReportRequestedDate", "LabelDateReportRequested", 32, false},
    {"InvoiceRequestedDate", "LabelDateInvoiceRequested", 33, false},
    {"RequestRejectedDate", "LabelDateRequestRejected", 36, false},
    {"JobDeletedDate", "LabelDateJobDeleted", 37, false},
    {"SupplierInvoicePaymentDue", "LabelDatePaymentDue", 38, false},
    {"AgreedCompleteDate", "LabelAgreedCompleted", 44, false},
    {"ApprovalRejectedDate", "LabelApprovalRejected", 45, false},
    {"ApprovalOnholdDate", "LabelApprovalOnhold", 49, false},
    {"QuoteRejectedDate", "LabelDateQuoteRejected", 50, false},
    {"RecommendRequestDate", "LabelDateRecommendRequest", 51, false},
    {"InvoiceRecommendedDate", "LabelDateInvoiceRecommended", 52, false},
    {"InvoiceApprovedDate", "LabelDateInvoiceApproved", 53, false},
    {"PlanAttendanceDate", "LabelDatePlanAttendance", 54, false},
    {"MoveToBacklogDate", "LabelDateMoveToBacklog", 55, false},
    {"QuoteOnholdDate", "LabelDateQuoteOnhold", 56, false},
    {"SaleInvoiceSentDate", "LabelDateSaleInvoiceSent", 57, false},
    {"SaleInvoicePaidDate", "LabelDateSaleInvoicePaid", 58, false},
};

// Finds a declaration by comparing text, not pointers, and gives null for a field that is not in
// the table.
const TDateDecl *DeclOf(const char *field) {
  for (const TDateDecl &d : kDates)
    if (qstrcmp(d.field, field) == 0)
      return &d;
  return nullptr;
}

// The due and done dates whose colours mark lateness, in the order the
// server's function takes them.
constexpr const char *kLateDates[] = {"ResponseRequired",          "ResponseReceived",
                                      "PlanAttendanceDate",        "AttendedDate",
                                      "RequiredDate",              "CompletedDate",
                                      "QuoteRequiredDate",         "QuoteReceivedDate",
                                      "SupplierInvoicePaymentDue", "SupplierInvoicePaidDate"};

QVariant Now() {
  QDateTime now = QDateTime::currentDateTime();
  // Drops the milliseconds, so 14:03:27.856 becomes 14:03:27.000 and the stored value is what the
  // time editor can show.
  now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
  return now;
}
} // namespace

// Lays out three columns of date groups, then the approval panel, and last hooks the rules. The
// groups come first because the sales group's pointer is filled by addDates and used further down.
TJobDatesPage::TJobDatesPage(TEditSession &session, TDataSet &job, QWidget *parent)
    : QWidget(parent), m_session(session), m_job(&job) {
  setObjectName(S("DatesTS"));
  auto *columns = new QHBoxLayout(this);
  auto *left = new QVBoxLayout;
  auto *middle = new QVBoxLayout;
  auto *right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(middle);
  columns->addLayout(right);
  columns->addStretch();

  // Each column is a widget with its own layout rather than a bare layout, because addDates takes
  // a host widget and adds its group to that widget's layout.
  const auto column = [this](QVBoxLayout *into) {
    auto *host = new QWidget(this);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    into->addWidget(host);
    return host;
  };
  QWidget *jobColumn = column(left);
  addDates(jobColumn, S("Job"),
           {"ReceivedDate", "ResponseRequired", "ResponseReceived", "RequiredDate", "AgreedCompleteDate",
            "InternalAcceptedDate", "IssuedDate", "JobStartDate", "PlanAttendanceDate", "AttendedDate",
            "CompletedDate", "PricedUpDate", "MoveToBacklogDate", "RequestRejectedDate", "JobDeletedDate"});
  QWidget *quoteColumn = column(middle);
  addDates(quoteColumn, S("Quote"),
           {"QuoteRequestedDate", "QuoteRequiredDate", "QuoteReceivedDate", "QuoteAcceptedDate",
            "QuoteRejectedDate", "QuoteOnholdDate", "RecommendRequestDate"});
  addDates(quoteColumn, S("Sales"), {"InvoiceDate", "SaleInvoiceSentDate", "SaleInvoicePaidDate"},
           &SalesDatesGrp);
  QWidget *supplierColumn = column(right);
  addDates(supplierColumn, S("Supplier"),
           {"ReportRequestedDate", "SupplierReportDate", "InvoiceRequestedDate", "SupplierInvoiceReceivedDate",
            "PIApprovalRequestedDate", "InvoiceRecommendedDate", "InvoiceApprovedDate",
            "SupplierInvoicePaymentDue", "SupplierInvoicePaidDate"});
  left->addStretch();
  middle->addStretch();
  right->addStretch();

  // Placed by the form on "Details 2".
  ApprovalDatesPnl = new QWidget(this);
  ApprovalDatesPnl->setObjectName(S("ApprovalDatesPnl"));
  // The layout has to exist before addDates runs, since the group is added through host->layout().
  new QVBoxLayout(ApprovalDatesPnl);
  ApprovalDatesPnl->layout()->setContentsMargins(0, 0, 0, 0);
  addDates(ApprovalDatesPnl, S("Approval"),
           {"ApprovalRequiredDate", "ApprovalRequestedDate", "ApprovalDate", "ApprovalRejectedDate",
            "ApprovalOnholdDate"});
  // Hidden until the form has placed it; otherwise it would show at the corner of this page, as it
  // is a child here but in none of the columns.
  ApprovalDatesPnl->hide();

  // The sales invoice dates are the charge side's.
  const bool charges =
      !MainDM || MainDM->HasActionRight(S("EditChargeAction"), S("TJobDetailsFrm"), MainDM->UserID);
  // Without a main data module there are no rights to ask about, and the group is shown. The
  // editors are made and bound either way, so Picker() finds them even when the group is hidden.
  SalesDatesGrp->setVisible(charges);

  watchFields();
  // Opening the row may bring fields that did not exist when the page was made, so the hooks are
  // tried again after each open.
  ChainEvent(job.AfterOpen, [this](TDataSet &) { watchFields(); });
}

// Walks the whole map, whose order is arbitrary; that does not matter because label names are
// unique. Null when no picker has that label.
QLabel *TJobDatesPage::Label(const QString &name) const {
  for (const TDatePicker &p : m_pickers)
    if (p.Label && p.Label->objectName() == name)
      return p.Label;
  return nullptr;
}

// Makes one titled group with a row per field: label, date, time. Each name passed must have an
// entry in kDates, because the caption, the label name and the read-only flag come from there.
// When group is given, it receives the new box.
void TJobDatesPage::addDates(QWidget *host, const QString &title, std::initializer_list<const char *> fields,
                             QGroupBox **group) {
  auto *box = new QGroupBox(title, host);
  box->setObjectName(title + S("DatesGrp"));
  auto *grid = new QGridLayout(box);
  grid->setColumnStretch(1, 1);
  // The bindings are dereferenced at once, so the session must already know the job row.
  TFieldBindings &bindings = *m_session.BindingsFor(m_job);
  int row = 0;
  for (const char *field : fields) {
    const TDateDecl *decl = DeclOf(field);
    Q_ASSERT(decl);
    TDatePicker picker;
    // Without the settings module the label is made with an empty caption; the editors still work.
    const QString caption = SettingDM ? SettingDM->GetStringSetting(decl->setting) : QString();
    picker.Label = new QLabel(caption, box);
    picker.Label->setObjectName(S(decl->label));
    picker.Date = new TDateEdit(box);
    // The names are derived from the field: RequiredDate gives RequiredDatePicker and
    // RequiredDateTimePicker.
    picker.Date->setObjectName(S(field) + S("Picker"));
    picker.Time = new TTimeEdit(box);
    picker.Time->setObjectName(S(field) + S("TimePicker"));
    picker.Label->setBuddy(picker.Date);
    // Wide enough for a whole date and time; a narrow window scrolls.
    const QFontMetrics metrics(picker.Date->font());
    picker.Date->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("00/00/00000")) + 36);
    picker.Time->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("00:00:000")) + 12);
    picker.Time->setMaximumWidth(metrics.horizontalAdvance(QStringLiteral("00:00:00 AM")) + 24);
    // Both editors are bound to the same field, one for its date part and one for its time part,
    // so the read-only flag has to be set on each binding.
    bindings.Date(picker.Date, S(field)).SetReadOnly(decl->readOnly);
    bindings.Time(picker.Time, S(field)).SetReadOnly(decl->readOnly);
    grid->addWidget(picker.Label, row, 0);
    grid->addWidget(picker.Date, row, 1);
    grid->addWidget(picker.Time, row, 2);
    m_pickers.insert(S(field), picker);
    declareEnabling(S(field), picker);
    ++row;
  }
  host->layout()->addWidget(box);
  if (group)
    *group = box;
}

// ---------------------------------------------------------------- the rules

void TJobDatesPage::watchFields() {
  // A row that has not been opened yet has no fields to hook; the AfterOpen handler comes back
  // here once it has.
  if (!m_job || m_job->FieldCount() == 0)
    return;
  // The rules write ResponseRequired, JobStartDate, RequiredDate, PricedUpDate, InvoiceDate and
  // ApprovalDate, none of which is followed here, so one rule does not set off another. Following
  // one of those dates as well would need a guard against loops.
  onChange("ReceivedDate", &TJobDatesPage::receivedDateChange);
  onChange("JobPriorityID", &TJobDatesPage::jobPriorityIDChange);
  onChange("PricedUp", &TJobDatesPage::pricedUpChange);
  onChange("InvoiceNo", &TJobDatesPage::invoiceNoChange);
  onChange("ApprovedByContactID", &TJobDatesPage::approvalChange);
  onChange("ApprovalTypeID", &TJobDatesPage::approvalChange);
}

// Puts the page's handler behind the one the field already has. A field the row lacks is skipped
// quietly, and one already hooked is left alone; without that check, each reopening would add
// another layer and run the rule once more per change.
void TJobDatesPage::onChange(const char *name, void (TJobDatesPage::*handler)(TField &)) {
  TField *field = m_job->FindField(S(name));
  if (!field || m_watched.contains(field))
    return;
  m_watched.insert(field);
  // After what the form does with the same change, if anything.
  QPointer<TJobDatesPage> page(this);
  // The earlier handler is captured by value before the assignment replaces it. The page is held
  // by a guarded pointer because the field belongs to the job row and may outlive the page; the
  // earlier handler then still runs.
  field->OnChange = [page, handler, before = field->OnChange](TField &f) {
    if (before)
      before(f);
    if (page)
      (page->*handler)(f);
  };
}

void TJobDatesPage::editing() {
  if (m_job->State() != TDataSetState::dsEdit && m_job->State() != TDataSetState::dsInsert)
    m_job->Edit();
}

// The one way the rules write a date. A null value clears it, and a row in browse state is put
// into edit first, so calling a rule can start an edit.
void TJobDatesPage::setDate(const char *field, const QVariant &value) {
  editing();
  m_job->FieldByName(S(field)).SetValue(value);
}

QVariant TJobDatesPage::value(const char *field) const { return m_job->FieldByName(S(field)).Value(); }

// Without a company the date is cleared and the server is not asked. Company and priority are read
// from the row, so values not yet saved count.
void TJobDatesPage::CalculateResponseRequired() {
  if (m_job->FieldByName(u"IssuedToCompanyID").IsNull()) {
    setDate("ResponseRequired", QVariant());
    return;
  }
  // A missing priority is sent as 0 here, whereas the attendance calculation sends it as null.
  const QVariant priority = m_job->FieldByName(u"JobPriorityID").IsNull() ? QVariant(0) : value("JobPriorityID");
  const QVariant due = Call(*MainDM->ADOConnection, S("Job_CalculateResponseRequiredDate"),
                            {{S("CompanyID"), value("IssuedToCompanyID")}, {S("JobPriorityID"), priority}})
                           .Value(S("RequiredDate"));
  // No answer from the server leaves the date as it was; only a missing company clears it.
  if (!due.isNull())
    setDate("ResponseRequired", due);
}

void TJobDatesPage::CalculateAttendanceRequired() {
  if (m_job->FieldByName(u"IssuedToCompanyID").IsNull()) {
    setDate("JobStartDate", QVariant());
    return;
  }
  const QVariant due = Call(*MainDM->ADOConnection, S("Job_CalculateAttendanceRequiredDate"),
                            {{S("JobPriorityID"), value("JobPriorityID")}})
                           .Value(S("RequiredDate"));
  if (!due.isNull())
    setDate("JobStartDate", due);
}

// Refreshes the response and start dates only; RequiredDate is recalculated when the priority or
// the company changes.
void TJobDatesPage::receivedDateChange(TField &) {
  CalculateResponseRequired();
  CalculateAttendanceRequired();
}

void TJobDatesPage::jobPriorityIDChange(TField &) {
  // A job of a schedule keeps the dates the schedule gave it.
  if (!m_job->FieldByName(u"ScheduleID").IsNull())
    return;
  // The due date counts from the date the job was received, unlike a change of company, which
  // counts from now.
  const QVariant due = Call(*MainDM->ADOConnection, S("Job_CalculateRequiredDate"),
                            {{S("ReceivedDate"), value("ReceivedDate")}, {S("JobPriorityID"), value("JobPriorityID")}})
                           .Value(S("RequiredDate"));
  if (!due.isNull())
    setDate("RequiredDate", due);
  CalculateResponseRequired();
  CalculateAttendanceRequired();
}

void TJobDatesPage::IssuedToCompanyChanged() {
  CalculateResponseRequired();
  // The start date is reset when the setting is on, and also when there is no settings module to
  // ask.
  if (!SettingDM || SettingDM->GetBoolSetting(8)) // ResetStartDateWhenIssuingJob
    CalculateAttendanceRequired();
  // Taking the company away has already cleared the response date above; RequiredDate is kept, as
  // the rest applies only to a job that has a company.
  if (m_job->FieldByName(u"IssuedToCompanyID").IsNull())
    return;
  // A due date still ahead is kept. At noon on the 10th, a date of the 12th stays, while one of
  // the 9th, or none at all, is replaced by a new one counted from now.
  const TField &required = m_job->FieldByName(u"RequiredDate");
  if (!required.IsNull() && required.AsDateTime() >= QDateTime::currentDateTime())
    return;
  const QVariant due = Call(*MainDM->ADOConnection, S("Job_CalculateRequiredDate"),
                            {{S("ReceivedDate"), Now()}, {S("JobPriorityID"), value("JobPriorityID")}})
                           .Value(S("RequiredDate"));
  if (!due.isNull())
    setDate("RequiredDate", due);
}

// Ticking stamps the current time even over an earlier date, and unticking or null clears it.
// JobPriceUp relies on this: it sets PricedUp and leaves the date to this handler.
void TJobDatesPage::pricedUpChange(TField &pricedUp) {
  setDate("PricedUpDate", !pricedUp.IsNull() && pricedUp.AsBoolean() ? Now() : QVariant());
}

// An empty number counts as none and clears the date. Changing one number to another keeps the
// date already there, so correcting a number does not move the invoice date.
void TJobDatesPage::invoiceNoChange(TField &invoiceNo) {
  if (invoiceNo.IsNull() || invoiceNo.AsString().isEmpty())
    setDate("InvoiceDate", QVariant());
  else if (m_job->FieldByName(u"InvoiceDate").IsNull())
    setDate("InvoiceDate", Now());
}

// Serves both the approving contact and the approval type: whichever is filled first stamps the
// date, and filling the other leaves that stamp alone.
void TJobDatesPage::approvalChange(TField &approval) {
  if (approval.IsNull())
    setDate("ApprovalDate", QVariant());
  else if (m_job->FieldByName(u"ApprovalDate").IsNull())
    setDate("ApprovalDate", Now());
}

// ------------------------------------------------------- load and states

void TJobDatesPage::JobLoaded() { RunGuarded(this, [this] { ShowLateDates(); }); }

// Sends the due and done dates to the server and colours the editors by the rows it returns, each
// naming a field and a colour. Nothing is done without a current job.
void TJobDatesPage::ShowLateDates() {
  if (!m_job->Active() || m_job->IsEmpty())
    return;
  // The sales invoice's due date is not taken from the job row, so it is asked for by JobID and
  // passed with the paid date, apart from the pairs in kLateDates.
  const QVariant saleDue = Call(*MainDM->ADOConnection, S("Job_GetSalesInvoiceDueDate"),
                                {{S("JobID"), value("JobID")}})
                               .Value(S("DueDate"));
  TADOStoredProc colours(nullptr);
  colours.SetConnection(MainDM->ADOConnection);
  colours.SetProcedureName(S("Job_LateDateColours"));
  for (const char *field : kLateDates)
    SetInputs(colours, {{S(field), value(field)}});
  OpenWith(colours, {{S("SaleInvoiceDueDate"), saleDue}, {S("SaleInvoicePaidDate"), value("SaleInvoicePaidDate")}});
  for (colours.First(); !colours.Eof(); colours.Next()) {
    // A field name without a picker gives an entry whose editors are null, which the loop below
    // skips.
    const TDatePicker picker = m_pickers.value(colours.FieldByName(u"FieldName").AsString());
    const TField &colour = colours.FieldByName(u"Colour");
    // The casts give both pointers one type, which the braced list needs in order to be looped
    // over.
    for (QWidget *editor : {static_cast<QWidget *>(picker.Date), static_cast<QWidget *>(picker.Time)}) {
      if (!editor)
        continue;
      QPalette palette = editor->palette();
      // The same editors serve one job after another, so a null colour must put the application's
      // default text colour back; otherwise a late date's colour would carry over to the next job.
      palette.setColor(QPalette::Text, colour.IsNull() ? QPalette().color(QPalette::Text)
                                                       : StoredColour(colour.Value()));
      editor->setPalette(palette);
    }
  }
}

void TJobDatesPage::SetFormState(int state, bool editScheduleJob) {
  // The dates a schedule gave stay as it gave them, unless the option lets
  // them be edited; an empty one may be filled. Decided as the edit begins.
  m_heldBySchedule.clear();
  // States 1 and 2 are insert and edit. In any other state the held set stays empty.
  const bool editing = state == 1 || state == 2;
  if (editing && m_job && m_job->Active() && !m_job->FieldByName(u"ScheduleID").IsNull() && !editScheduleJob)
    for (const QString field : {S("RequiredDate"), S("ReceivedDate")})
      if (m_pickers.contains(field) && !m_job->FieldByName(field).IsNull())
        m_heldBySchedule.insert(field);
  // Comes after the set is rebuilt, because the enabling rules look into it and would otherwise go
  // by the previous edit.
  if (m_enabling)
    m_enabling->SetState(state);
}

void TJobDatesPage::declareEnabling(const QString &field, const TDatePicker &picker) {
  // One enabling object is shared by all the pickers and made when the first of them is declared.
  if (!m_enabling)
    m_enabling = DeclareEnabling(this, {});
  // The rule captures the field name by value, since it is evaluated long after this call has
  // returned, and it reads the held set afresh each time.
  for (QWidget *editor : {static_cast<QWidget *>(picker.Date), static_cast<QWidget *>(picker.Time)})
    m_enabling->Add(
        {.Target = editor, .In = InEditing, .Also = [this, field] { return !m_heldBySchedule.contains(field); }});
}
