/*
 * Runs two lists of a site, its schedule dates and its attendance, each limited by a pair of date
 * pickers. The constructor copies the pickers' dates into the data sets' parameters for the first
 * load; after that a change of either picker reads the list again through LoadScheduleDates or
 * LoadAttendance. The New action collects a recurrence in a dialog and hands it to
 * PopulateScheduleDateSP, then the list is reopened to show the result. The pickers must exist
 * before the parameters are filled, and the actions before the page that shows their buttons.
 */
#include "SiteSchedulePage.h"

#include "ADODataSet.h"
#include "DateEdit.h"
#include "DlgSchedule.h"
#include "FormBuilder.h"
#include "FrmSiteDetails.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QDate>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {
// The date is set before any signal is connected, so the starting value does not set off a load.
TDateEdit *picker(QWidget *owner, const char *name, QDate date) {
  auto *edit = new TDateEdit(owner);
  edit->setObjectName(S(name));
  edit->SetDate(date);
  return edit;
}

// Fills a place the site form keeps for this page.
QWidget *fill(QWidget *form, const char *name, QWidget *content) {
  // The host is found by object name, so the form must have made it already. It must not have a
  // layout yet, as a Qt widget accepts only one. Adding the content to the box makes the host its
  // parent.
  auto *host = form->findChild<QWidget *>(S(name));
  auto *box = new QVBoxLayout(host);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(content);
  return host;
}

// Passes the site along with both ends of the range, so a list reopened this way follows the
// form's current record and not only the pickers.
void reopenRange(TADOStoredProc *set, int siteId, const TDateEdit *from, const TDateEdit *to) {
  OpenWith(*set, {{S("SiteID"), siteId}, {S("StartDate"), from->Date()}, {S("EndDate"), to->Date()}});
}
} // namespace

TSiteSchedulePage::TSiteSchedulePage(TSiteDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("SiteSchedulePage"));
  // Read once for all four pickers, so they agree even if midnight passes during construction.
  const QDate today = QDate::currentDate();
  ScheduleStartDatePicker = picker(form, "ScheduleStartDatePicker", today);
  // Counting both ends this is 365 days: from 1 January in a common year, 364 days on is 31
  // December.
  ScheduleEndDatePicker = picker(form, "ScheduleEndDatePicker", today.addDays(364));
  AttendanceStartDatePicker = picker(form, "AttendanceStartDatePicker", today);
  AttendanceEndDatePicker = picker(form, "AttendanceEndDatePicker", today);

  // Both lists load with the site; their ranges are the pickers'.
  ScheduleDateSP = form->DeclareRecordDataSet("ScheduleDateSP", "Site_ScheduleDate_BySiteID");
  SiteAttendanceSP = form->DeclareRecordDataSet("SiteAttendanceSP", "Site_AttendanceDetails_BySiteID");
  // The form opens these sets itself when the site loads, without going through the load methods
  // here, so the range has to be in the parameters beforehand.
  for (auto [set, from, to] : {std::tuple{ScheduleDateSP, ScheduleStartDatePicker, ScheduleEndDatePicker},
                               {SiteAttendanceSP, AttendanceStartDatePicker, AttendanceEndDatePicker}}) {
    set->Parameters().ParamByName(u"@StartDate").SetValue(from->Date());
    set->Parameters().ParamByName(u"@EndDate").SetValue(to->Date());
  }
  // Uses the form's own connection, so what the procedure writes belongs to any transaction open
  // there.
  PopulateScheduleDateSP = NewStoredProc(this, "PopulateScheduleDateSP", "Site_PopulateScheduleDate_BySchedule",
                                         form->FormConnection);

  NewScheduleDateAction = form->DeclareAction({.Name = S("NewScheduleDateAction"),
                                               .Text = S("New"),
                                               .Run = [this] { NewScheduleDateActionExecute(); },
                                               .EnabledIn = InEditing});
  RemoveScheduleDateAction = form->DeclareAction({.Name = S("RemoveScheduleDateAction"),
                                                  .Text = S("Delete"),
                                                  .Run = [this] { RemoveScheduleDateActionExecute(); },
                                                  .EnabledIn = InEditing});
  buildSchedulePage();
  buildAttendancePage();
}

void TSiteSchedulePage::buildSchedulePage() {
  TPageParts parts = m_form->Parts();
  // Dates can also be changed in the grid itself, but only in the form's editing states. This is
  // why LoadScheduleDates has to expect a row in progress.
  ScheduleDateGrid = parts.Grid({.Name = S("ScheduleDateGrid"),
                                 .DataSet = ScheduleDateSP,
                                 .Columns = {{S("ScheduleDate"), 140, S("Schedule Date")}},
                                 .EditableIn = InEditing});
  ScheduleDateTS = fill(m_form, "ScheduleDateTS",
                        Column{Row{S("Start Date"), ScheduleStartDatePicker, S("End Date"), ScheduleEndDatePicker,
                                   parts.Button(NewScheduleDateAction, S("AddScheduleDateBtn")),
                                   parts.Button(RemoveScheduleDateAction, S("DeleteScheduleDateBtn")), st},
                               ScheduleDateGrid}
                            .Emerge());
  ShowCountOnTab(ScheduleDateTS, S("Schedule Date"), ScheduleDateSP);
  // Both signals of both pickers lead to the same load, which reads the two dates afresh, so it
  // does not matter which end changed or how.
  for (TDateEdit *edit : {ScheduleStartDatePicker, ScheduleEndDatePicker}) {
    connect(edit, &TDateEdit::datePicked, this, [this] { RunGuarded(m_form, [this] { LoadScheduleDates(); }); });
    connect(edit, &TDateEdit::editingFinished, this,
            [this] { RunGuarded(m_form, [this] { LoadScheduleDates(); }); });
  }
}

void TSiteSchedulePage::buildAttendancePage() {
  // No editing states are given here, unlike the schedule grid: attendance is only shown on this
  // page.
  AttendanceGrid = m_form->Parts().Grid({.Name = S("AttendanceGrid"),
                                         .DataSet = SiteAttendanceSP,
                                         .Columns = {{S("ContactName"), 200, S("Contact Name")},
                                                     {S("ContactPhone"), 120, S("Contact Phone")},
                                                     {S("SignInDate"), 140, S("Check In Date")},
                                                     {S("SignOutDate"), 140, S("Check Out Date")}}});
  AttendanceTS = fill(m_form, "AttendanceTS",
                      Column{Row{S("Start Date"), AttendanceStartDatePicker, S("End Date"), AttendanceEndDatePicker, st},
                             AttendanceGrid}
                          .Emerge());
  ShowCountOnTab(AttendanceTS, S("Attendance"), SiteAttendanceSP);
  for (TDateEdit *edit : {AttendanceStartDatePicker, AttendanceEndDatePicker}) {
    connect(edit, &TDateEdit::datePicked, this, [this] { RunGuarded(m_form, [this] { LoadAttendance(); }); });
    connect(edit, &TDateEdit::editingFinished, this, [this] { RunGuarded(m_form, [this] { LoadAttendance(); }); });
  }
}

// A row still being edited is posted before the set is reopened, since reopening replaces the
// rows. If that post throws, the list is not read again.
void TSiteSchedulePage::LoadScheduleDates() {
  if (ScheduleDateSP->Active())
    ScheduleDateSP->CheckBrowseMode();
  reopenRange(ScheduleDateSP, m_form->PrimaryID, ScheduleStartDatePicker, ScheduleEndDatePicker);
}

// Reopens directly, with no row to post first, because this page offers no editing of attendance.
void TSiteSchedulePage::LoadAttendance() {
  reopenRange(SiteAttendanceSP, m_form->PrimaryID, AttendanceStartDatePicker, AttendanceEndDatePicker);
}

// Outside browsing, asks for a recurrence, has the procedure make its dates and reads the list
// again.
void TSiteSchedulePage::NewScheduleDateActionExecute() {
  if (m_form->FormState == fsBrowse)
    return;
  // Only a recurrence is entered: nothing of it is stored. The dates are
  // made while the editor is still open, so a recurrence the server refuses
  // is corrected there instead of being lost with the dialog.
  TScheduleDlg dialog(m_form);
  dialog.OnAccept = [this](TScheduleDlg &entered) {
    // Posts a date being edited in the grid before the procedure runs, so the server has that row
    // when the new dates are made. An exception here also stops the procedure from being run.
    if (ScheduleDateSP->Active())
      ScheduleDateSP->CheckBrowseMode();
    // An end date left open is an invalid QDate. It is passed as an empty QVariant, so the
    // procedure gets null instead of a date that is none.
    SetInputs(*PopulateScheduleDateSP,
              {{S("SiteID"), m_form->PrimaryID},
               {S("Freq"), entered.GetFreq()},
               {S("Recur"), entered.GetRecur()},
               {S("RecurSub"), entered.GetRecurSub()},
               {S("RecurSubOption"), entered.GetRecurSubOption()},
               {S("RecurSubFreq"), entered.GetRecurSubFreq()},
               {S("StartDate"), entered.GetStartDate()},
               {S("EndDate"), entered.GetEndDate().isValid() ? QVariant(entered.GetEndDate()) : QVariant()}});
    PopulateScheduleDateSP->ExecProc();
  };
  // OnAccept has already run the procedure when exec returns Accepted, so only the reading is
  // left. A cancelled dialog leaves the list as it is.
  if (dialog.exec() != QDialog::Accepted)
    return;
  // Reads the pickers' range, not the recurrence's. With the starting range of 365 days, the
  // second year of a two-year recurrence stays out of the list until the end date is moved.
  LoadScheduleDates();
}

void TSiteSchedulePage::RemoveScheduleDateActionExecute() {
  // A new row that was never posted is simply dropped: there is nothing on the server to delete,
  // so no question is asked and no reload is needed.
  if (ScheduleDateSP->State() == TDataSetState::dsInsert) {
    ScheduleDateSP->Cancel();
    return;
  }
  // Checked before the question, so the user is not asked about a row that does not exist.
  if (!ScheduleDateSP->Active() || ScheduleDateSP->IsEmpty())
    return;
  if (MessageDlg(tr("Are you sure you would like to delete the selected schedule date?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, m_form) != mrYes)
    return;
  // A failed delete is reported and does not leave the method, so the reload below still takes
  // place.
  try {
    ScheduleDateSP->Delete();
  } catch (const std::exception &) {
    MessageDlg(tr("Failed to delete the selected schedule date."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK,
               m_form);
  }
  // Reached after success and failure alike, so the grid shows the dates the server holds for the
  // range.
  LoadScheduleDates();
}
