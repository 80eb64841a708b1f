#pragma once

#include "TemplateFrmMenuBase.h"

#include <QList>

class QLabel;
class QPushButton;
class QScrollArea;
class QTableView;
class TADOStoredProc;
class TMemTable;
class TsaADOConnection;

// Stores a report schedule: the report, the recurrence the server runs it
// on, the parameter values it runs with and the contacts who receive it.
// Everything it writes, the recurrence included, waits in the transaction
// of its own connection until OK; Cancel takes it all back.
class TReportScheduleDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TReportScheduleDlg(QWidget *parent = nullptr);
  ~TReportScheduleDlg() override;

  // Builds the report's parameter controls, dates as dates relative to a run.
  void LoadReport(qint64 reportId);
  // A stored schedule's recurrence, parameter values and recipients; 0 or
  // less keeps a new schedule.
  void LoadSchedule(qint64 reportScheduleId);
  void SetTaskSchedule(qint64 taskScheduleId);
  // The recurrence editor on this dialog's connection (the Schedule button).
  void EditTaskSchedule();
  void AddRecipient();
  void DeleteRecipient();

  int exec() override;

  qint64 ReportID = 0;
  qint64 ReportScheduleID = 0;
  qint64 TaskScheduleID = 0;
  QList<QWidget *> ParamControls;
  QList<QWidget *> ParamLabels;

  TsaADOConnection *SchConn = nullptr;
  QScrollArea *ReportScrollBox = nullptr;
  QPushButton *ReportAddProcBtn = nullptr;
  QPushButton *ReportDelProcBtn = nullptr;
  QTableView *RecipientGrid = nullptr;
  QLabel *DescriptionLbl = nullptr;
  QPushButton *ScheduleBtn = nullptr;
  TMemTable *RecipientsMT = nullptr;
  TADOStoredProc *RecipientsLU = nullptr;
  TADOStoredProc *TaskDescSP = nullptr;

protected:
  void OkClicked() override;
  void CancelClicked() override;

private:
  void addRecipientRow(const QVariant &contactId, const QString &contactName);
  void contactChosen();
  bool save();
  bool m_opened = false;
};
