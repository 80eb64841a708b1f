#pragma once

#include "RecordPicker.h"

// "Select Schedule": the other schedules of a site, one of which an asset
// is transferred to. The caller names the schedule to leave out first, then
// the site, which reads the list.
class TSelectScheduleDlg : public TPickerDlg {
  Q_OBJECT
public:
  explicit TSelectScheduleDlg(QWidget *parent = nullptr);

  Q_INVOKABLE void SetScheduleID(qint64 scheduleId);
  Q_INVOKABLE void SetSiteID(qint64 siteId);
  // The schedule of the current row; 0 when the list is empty.
  qint64 ScheduleID() const;
  bool IsEmpty() const;

private:
  qint64 m_scheduleId = 0;
};
