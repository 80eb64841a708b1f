#pragma once

#include <QObject>

class QAction;
class QTableView;
class QWidget;
class TADOStoredProc;
class TDateEdit;
class TSiteDetailsFrm;

// The site form's two lists over a range of days: the site's service dates
// (edited in the site's transaction, generated from a recurrence the user
// enters) and who signed in at the site (read only).
class TSiteSchedulePage : public QObject {
  Q_OBJECT
public:
  explicit TSiteSchedulePage(TSiteDetailsFrm *form);

  TADOStoredProc *ScheduleDateSP = nullptr;
  TADOStoredProc *PopulateScheduleDateSP = nullptr;
  TADOStoredProc *SiteAttendanceSP = nullptr;
  QWidget *ScheduleDateTS = nullptr;
  QWidget *AttendanceTS = nullptr;
  QTableView *ScheduleDateGrid = nullptr;
  QTableView *AttendanceGrid = nullptr;
  TDateEdit *ScheduleStartDatePicker = nullptr;
  TDateEdit *ScheduleEndDatePicker = nullptr;
  TDateEdit *AttendanceStartDatePicker = nullptr;
  TDateEdit *AttendanceEndDatePicker = nullptr;
  QAction *NewScheduleDateAction = nullptr;
  QAction *RemoveScheduleDateAction = nullptr;

  // Reads the site's service dates for the two schedule pickers again
  // (posting the date being edited first).
  void LoadScheduleDates();
  void LoadAttendance();
  // Asks for a recurrence and adds its days to the site's service dates.
  void NewScheduleDateActionExecute();
  void RemoveScheduleDateActionExecute();

private:
  void buildSchedulePage();
  void buildAttendancePage();

  TSiteDetailsFrm *m_form;
};
