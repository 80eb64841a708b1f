/*
 * Lists the schedules of a site for the user to pick one. The setters feed one filter: the
 * schedule to leave out is only kept in m_scheduleId, and naming the site sends both values to the
 * picker.
 */
#include "DlgSelectSchedule.h"

#include "ADODataSet.h"
#include "Utf8.h"

namespace {

TPickerDecl SelectSchedulePicker() {
  return {.ClassName = S("TSelectScheduleDlg"),
          .ObjectName = S("TSelectScheduleDlg"),
          .Title = S("Select Schedule"),
          .Procedure = S("Schedule_List_BySiteID"),
          .ListName = S("ScheduleListSP"),
          .GridName = S("ScheduleGrid"),
          .KeyField = S("ScheduleID"),
          .Columns = {{S("ScheduleID"), 90, S("Schedule ID")},
                      {S("ScheduleDesc"), 260, S("Schedule")},
                      {S("CompanyName"), 200, S("Company Name")}},
          .Size = {620, 420},
          .SizeGrip = true};
}

} // namespace

TSelectScheduleDlg::TSelectScheduleDlg(QWidget *parent) : TPickerDlg(SelectSchedulePicker(), parent) {}

void TSelectScheduleDlg::SetScheduleID(qint64 scheduleId) { m_scheduleId = scheduleId; }

void TSelectScheduleDlg::SetSiteID(qint64 siteId) {
  // m_scheduleId is read at this moment, so a later SetScheduleID has no effect until the site is
  // set again.
  SetPickFilter({{S("SiteID"), siteId}, {S("ScheduleID"), m_scheduleId}});
}

qint64 TSelectScheduleDlg::ScheduleID() const {
  const QVariant key = CurrentKey();
  return key.isNull() ? 0 : key.toLongLong();
}

// A list not opened yet counts as empty too.
bool TSelectScheduleDlg::IsEmpty() const { return !Rows() || !Rows()->Active() || Rows()->IsEmpty(); }
