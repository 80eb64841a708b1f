/*
 * Lists the months of a year for one schedule and has the server make the jobs of the ticked ones.
 * LoadSchedule reads the start date and sets the year, and fillYear then adds that year's rows to
 * a memory table. Rows of other years stay in the table behind a filter, which is how their ticks
 * survive a change of year. OkClicked lifts the filter, collects the ticks of all years and hands
 * them one by one to createJob, which checks for another user's edit before the job is made.
 */
#include "DlgCreateScheduleJobs.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DataSet.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableView>

using namespace FormBuilder;

namespace {

// The fields of the month table; only Create is the user's.
const char16_t *const kCreateScheduleJobsFixedFields[] = {u"Month", u"Year", u"MonthName", u"Exists", u"HasSchedule"};

} // namespace

void CreateScheduleMonthJob(TADOConnection &connection, qint64 scheduleId, int month, int year) {
  // A large schedule's month may take long; it is given two minutes, and the
  // connection's own limit comes back after it.
  connection.Exec(S("SET statement_timeout = '120s'"));
  const auto restore = qScopeGuard([&connection] {
    // Run while the call's own failure may be on its way out: a connection
    // that is gone has taken the setting with it, and the failure is told.
    try {
      connection.Exec(S("RESET statement_timeout"));
    } catch (const std::exception &) {
    }
  });
  Call(connection, S("Schedule_CreateJob"), {{S("ScheduleID"), scheduleId}, {S("Month"), month}, {S("Year"), year}});
}

TCreateScheduleJobsDlg::TCreateScheduleJobsDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TCreateScheduleJobsDlg"));
  setWindowTitle(tr("Create Jobs from Schedule"));
  resize(360, 420);
  ScheduleSP = NewStoredProc(this, "ScheduleSP", "Schedule_StartDate_ByScheduleID", MainDM->ADOConnection);
  PlanMonthsSP = NewStoredProc(this, "PlanMonthsSP", "Schedule_PlanMonths_ByScheduleID", MainDM->ADOConnection);
  JobByYearSP = NewStoredProc(this, "JobByYearSP", "Schedule_Job_ByYear", MainDM->ADOConnection);

  MonthMemTbl = new TMemTable(this);
  MonthMemTbl->setObjectName(S("MonthMemTbl"));
  MonthMemTbl->AddField(S("Month"), TFieldType::ftInteger);
  MonthMemTbl->AddField(S("Year"), TFieldType::ftInteger);
  MonthMemTbl->AddField(S("MonthName"), TFieldType::ftString, 20);
  MonthMemTbl->AddField(S("Exists"), TFieldType::ftBoolean);
  MonthMemTbl->AddField(S("Create"), TFieldType::ftBoolean);
  MonthMemTbl->AddField(S("HasSchedule"), TFieldType::ftBoolean);
  MonthMemTbl->Open();
  // Rows are not added in month order: a month before the start that has a job is appended after
  // the later ones. The sort puts it in its place.
  MonthMemTbl->SetSort(S("Year;Month"));
  MonthMemTbl->SetFiltered(true);

  YearSpin = new QSpinBox(Body());
  YearSpin->setObjectName(S("YearSpin"));
  YearSpin->setRange(0, 5000);
  auto *yearLbl = new QLabel(tr("Year"), Body());
  connect(YearSpin, &QSpinBox::valueChanged, this, [this](int year) {
    // Until LoadSchedule has set a key there is nothing to read, so a change of year is ignored.
    if (m_scheduleId > 0)
      RunGuarded(this, [&] { fillYear(year); });
  });

  TGridLink *link = nullptr;
  MonthGrid = Parts().Grid({.Name = S("MonthGrid"),
                            .DataSet = MonthMemTbl,
                            .Columns = {{S("MonthName"), 140, S("Month")},
                                        {S("Exists"), 60, S("Exists")},
                                        {S("Create"), 60, S("Create")}}},
                           &link);
  // Opens the whole grid for editing; which columns really take a change is decided by the
  // ReadOnly flags that fillYear sets on the fields.
  link->Model()->SetEditable(true);
  // A month without planned work shows grey and cannot be ticked.
  link->Model()->SetRowEnabled([this](int row) {
    return MonthMemTbl->ValueAt(row, MonthMemTbl->FieldByName(u"HasSchedule").Index()).toBool();
  });
  MonthGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  MonthGrid->setParent(Body());
  Column{Row{yearLbl, YearSpin, st}, MonthGrid}.AttachTo(Body());
  DeclareEnabling(this, S("TScheduleDetailsFrm"),
                  {{.Target = TemplateOkBtn, .Rights = {S("CreateJobsAction")}}});
}

void TCreateScheduleJobsDlg::LoadSchedule(qint64 ScheduleID) {
  // Set before anything else, since both fillYear and the handler of the year box work with this
  // key.
  m_scheduleId = ScheduleID;
  OpenWith(*ScheduleSP, {{S("ScheduleID"), ScheduleID}});
  // With an invalid date fillYear adds no months of its own, and only those that already have a
  // job appear.
  m_start = ScheduleSP->FieldByName(u"ScheduleStartDate").AsDateTime().date();
  MonthMemTbl->EmptyTable();
  const int year = QDate::currentDate().year();
  // The box signals only a real change of value. If it already shows this year, setValue would do
  // nothing, so the months are filled directly; otherwise the handler fills them.
  if (YearSpin->value() == year)
    fillYear(year);
  else
    YearSpin->setValue(year);
}

// Leaves the month's row current, so that the caller can edit it at once. A row already there
// keeps its tick and flags; a new one starts without job and tick, and with HasSchedule unset,
// which reads as not planned.
void TCreateScheduleJobsDlg::gotoMonth(int month, int year) {
  if (MonthMemTbl->Locate(S("Month;Year"), {month, year}))
    return;
  MonthMemTbl->Append();
  MonthMemTbl->FieldByName(u"Month").SetValue(month);
  MonthMemTbl->FieldByName(u"Year").SetValue(year);
  MonthMemTbl->FieldByName(u"MonthName").SetValue(QLocale().standaloneMonthName(month, QLocale::LongFormat));
  MonthMemTbl->FieldByName(u"Exists").SetValue(false);
  MonthMemTbl->FieldByName(u"Create").SetValue(false);
  MonthMemTbl->Post();
}

// Runs each time a year is chosen, also for one seen before, whose rows are then found and not
// added twice. The order matters: months from the start date come first, because the plan only
// marks rows that are there, and months with a job come last.
void TCreateScheduleJobsDlg::fillYear(int year) {
  // Ends an edit still open on a tick before the fields and the filter are changed under it.
  MonthMemTbl->CheckBrowseMode();
  // The ReadOnly flags would stop this code as well as the user, so they are lifted for the fill.
  // The guard below sets them again on every way out, also when a read from the server throws.
  for (const char16_t *name : kCreateScheduleJobsFixedFields)
    MonthMemTbl->FieldByName(name).ReadOnly = false;
  const auto readOnly = qScopeGuard([this] {
    for (const char16_t *name : kCreateScheduleJobsFixedFields)
      MonthMemTbl->FieldByName(name).ReadOnly = true;
    MonthMemTbl->First();
    MonthMemTbl->EnableControls();
  });
  MonthMemTbl->DisableControls();
  // Hides the rows of other years without removing them.
  MonthMemTbl->SetFilter(S("Year = %1").arg(year));
  MonthMemTbl->SetFiltered(true);
  // The months from the one holding the start date on.
  if (m_start.isValid() && year >= m_start.year())
    for (int month = 1; month <= 12; ++month) {
      // The month's last day is compared with the start. For a start on 15 March 2024, February
      // ends on the 29th and is left out, while March ends on the 31st and is listed. In a later
      // year all twelve months pass.
      const QDate first(year, month, 1);
      if (first.addDays(first.daysInMonth() - 1) >= m_start)
        gotoMonth(month, year);
    }
  OpenWith(*PlanMonthsSP, {{S("ScheduleID"), m_scheduleId}, {S("Year"), year}});
  // A planned month without a row is passed over here, not added.
  for (PlanMonthsSP->First(); !PlanMonthsSP->Eof(); PlanMonthsSP->Next())
    if (MonthMemTbl->Locate(S("Month;Year"), {PlanMonthsSP->FieldByName(u"Month").AsInteger(), year})) {
      MonthMemTbl->Edit();
      MonthMemTbl->FieldByName(u"HasSchedule").SetValue(true);
      MonthMemTbl->Post();
    }
  // A month that has a job shows, also before the start.
  OpenWith(*JobByYearSP, {{S("Year"), year}, {S("ScheduleID"), m_scheduleId}});
  for (JobByYearSP->First(); !JobByYearSP->Eof(); JobByYearSP->Next()) {
    gotoMonth(JobByYearSP->FieldByName(u"ScheduleMonth").AsInteger(), year);
    MonthMemTbl->Edit();
    MonthMemTbl->FieldByName(u"Exists").SetValue(true);
    MonthMemTbl->Post();
  }
}

bool TCreateScheduleJobsDlg::createJob(int month, int year) {
  const QString when = S("%1/%2").arg(month).arg(year);
  TADOConnection &connection = *MainDM->ADOConnection;
  // A null LockedBy means that nobody is editing the job. Otherwise the user is told who is, and
  // the month is left with false and not with an exception, so OkClicked goes on to the next
  // month.
  const QVariant lockedBy = Call(connection, S("Schedule_CheckJobInUse"),
                                 {{S("ScheduleID"), m_scheduleId}, {S("Month"), month}, {S("Year"), year}})
                                .Value(S("LockedBy"));
  if (!lockedBy.isNull()) {
    MessageDlg(tr("Can not edit job for %1, job is edited by %2.").arg(when, lockedBy.toString()),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    return false;
  }
  CreateScheduleMonthJob(connection, m_scheduleId, month, year);
  return true;
}

void TCreateScheduleJobsDlg::OkClicked() {
  MonthMemTbl->CheckBrowseMode();
  struct Ticked {
    int month, year;
    bool exists;
  };
  // The ticks are copied out first, so the loop below, with its questions and server calls, does
  // not depend on the table's filter or current row.
  std::vector<Ticked> ticked;
  const int month = MonthMemTbl->FieldByName(u"Month").Index();
  const int year = MonthMemTbl->FieldByName(u"Year").Index();
  const int exists = MonthMemTbl->FieldByName(u"Exists").Index();
  const int create = MonthMemTbl->FieldByName(u"Create").Index();
  // With the filter on, the rows counted would be those of the year shown; without it the ticks of
  // the other years are found too.
  MonthMemTbl->SetFiltered(false);
  for (int row = 0; row < MonthMemTbl->RecordCount(); ++row)
    if (MonthMemTbl->ValueAt(row, create).toBool())
      ticked.push_back({MonthMemTbl->ValueAt(row, month).toInt(), MonthMemTbl->ValueAt(row, year).toInt(),
                        MonthMemTbl->ValueAt(row, exists).toBool()});
  MonthMemTbl->SetFiltered(true);

  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  for (const Ticked &t : ticked) {
    // Any answer but Yes skips this month alone; the other ticked months are still made.
    if (t.exists &&
        MessageDlg(S("There is already a job for %1/%2.\r\n\r\n").arg(t.month).arg(t.year) +
                       tr("Are you sure you would like to overwrite the current job?"),
                   TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
      continue;
    // A failure stops here with the database's error; the months made
    // before it stay made, and the dialog stays open showing them.
    if (!RunGuarded(this, [&] { createJob(t.month, t.year); })) {
      // Reads the year again so that the jobs made before the failure show as existing. It is
      // guarded too, since the cause of the failure, such as a lost connection, may make this read
      // fail as well.
      RunGuarded(this, [&] { fillYear(YearSpin->value()); });
      return;
    }
  }
  // Also reached when months were declined or were in use by another user; only a failure keeps
  // the dialog open.
  accept();
}
