#pragma once

#include "TemplateFrmMenuBase.h"

#include <QDate>

class QSpinBox;
class QTableView;
class TADOConnection;
class TADOStoredProc;
class TMemTable;

// Makes (or brings in line with the schedule) the job of a schedule's month
// on the server, allowed two minutes; throws what the server refused.
void CreateScheduleMonthJob(TADOConnection &connection, qint64 scheduleId, int month, int year);

// "Create Jobs from Schedule": the months of a year with whether the
// schedule plans work in them and whether their job exists; OK makes the
// job of every ticked month, asking before one is replaced and leaving a
// month whose job another user edits alone. Ticks are kept for every year
// looked at while the dialog is open. Each month's job is made by the
// server in a call of its own, committed by itself.
class TCreateScheduleJobsDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TCreateScheduleJobsDlg(QWidget *parent = nullptr);

  // Callers that open the dialog by class name invoke it by name.
  Q_INVOKABLE void LoadSchedule(qint64 ScheduleID);

  TADOStoredProc *ScheduleSP = nullptr;
  TADOStoredProc *PlanMonthsSP = nullptr;
  TADOStoredProc *JobByYearSP = nullptr;
  TMemTable *MonthMemTbl = nullptr;
  QSpinBox *YearSpin = nullptr;
  QTableView *MonthGrid = nullptr;

protected:
  void OkClicked() override;

private:
  void fillYear(int year);
  // Moves to the row of the month, adding it when it is missing.
  void gotoMonth(int month, int year);
  // False when another user edits the month's job (and the user was told).
  bool createJob(int month, int year);

  qint64 m_scheduleId = 0;
  QDate m_start;
};
