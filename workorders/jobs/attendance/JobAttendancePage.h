#pragma once

#include <QObject>
#include <QUrl>

class QAction;
class QPushButton;
class QTableView;
class QWidget;
class TADOStoredProc;
class TColumnTotals;
class TGridStrip;
class TJobDetailsFrm;

// The job form's "Attendance" tab: the job's visits with their durations, a
// sum of the hours, the visit's dialog and the sign-in and sign-out places
// on a web map. The visits are a list of the job's edit: entered, changed
// or deleted inside it, kept by its Save and taken back by its Cancel, rows
// the dialog added included.
class TJobAttendancePage : public QObject {
  Q_OBJECT
public:
  TJobAttendancePage(TJobDetailsFrm &form, QWidget *page);

  TADOStoredProc *JobAttendanceSP = nullptr;
  QTableView *JobAttendanceGrid = nullptr;
  TGridStrip *AttendanceFooter = nullptr;
  TColumnTotals *AttendanceTotals = nullptr;
  QPushButton *AttendanceDetailBtn = nullptr;
  QAction *OpenAttendanceMapAction = nullptr;
  QAction *OpenAttendanceSignOutMapAction = nullptr;

  void NewAttendance();
  void OpenAttendance();
  void DeleteAttendance();
  // The map at the current visit's sign-in or sign-out place; nothing when
  // the visit has none.
  void OpenMap(bool signOut);

private:
  qint64 currentKey() const;

  TJobDetailsFrm &m_form;
};

// The web map's directions to a place; empty when the numbers are no place
// on the globe.
QUrl AttendanceMapUrl(double latitude, double longitude);
