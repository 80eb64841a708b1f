#pragma once

#include "TemplateFrmMenuBase.h"

#include <QPointer>

class QLabel;
class TADOConnection;
class TADOStoredProc;
class TDataSet;
class TDeclaredEnabling;

// "Attendance": one visit of a technician to a job, entered or corrected by
// hand in the office. It works inside its caller's open transaction under a
// savepoint of its own: OK leaves the visit posted in the caller's edit,
// Cancel undoes exactly what the dialog did. The signatures are shown from
// the bytes stored with the visit.
class TJobAttendanceDlg : public TTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TJobAttendanceDlg(QWidget *parent = nullptr);

  // A new visit of the job, by the supplier when given, marked as entered
  // by hand.
  void NewAttendance(TADOConnection *Connection, qint64 JobID, const QVariant &SupplierCompanyID);
  // The visit JobAttendanceID. A caller that is not editing, or a user who
  // may not change visits, gives its state to Enabling first: the dialog
  // then only shows.
  void OpenAttendance(TADOConnection *Connection, qint64 JobID, qint64 JobAttendanceID);
  // A labour line of the visit's technician for its time, priced by the
  // labour dialog, which shows it for OK. True when the line was kept; a
  // failure is shown and leaves nothing behind.
  bool CreateLabour();

  TDeclaredEnabling *Enabling = nullptr;
  TADOStoredProc *JobAttendanceSP = nullptr;
  TADOStoredProc *JobDetailSP = nullptr;
  TADOStoredProc *CompanyListSP = nullptr;
  TADOStoredProc *TechnicianListSP = nullptr;
  TADOStoredProc *StaffListSP = nullptr;

  QWidget *DetailPnl = nullptr;
  QWidget *CompanyLuCmb = nullptr;
  QWidget *TechnicianLuCmb = nullptr;
  QWidget *StaffLuCmb = nullptr;
  QLabel *TechnicianSignatureImg = nullptr;
  QLabel *StaffSignatureImg = nullptr;

protected:
  void OkClicked() override;

private:
  void openVisit(TADOConnection *connection, qint64 jobId, qint64 attendanceId);
  void afterInsert(TDataSet &visit);
  void showSignatures();
  QVariant job(const char16_t *field) const;

  QPointer<TADOConnection> m_connection;
  qint64 m_jobId = 0;
  qint64 m_attendanceId = 0;
  QVariant m_supplier;
};
