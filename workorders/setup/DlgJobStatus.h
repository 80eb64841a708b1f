#pragma once

#include "TemplateFrmMenuBase.h"

class QAction;
class QTabWidget;
class QTableView;
class TADOStoredProc;
class TDataSet;
class TDeclaredEnabling;
class TGridLink;
class TMemTable;
class TsaADOConnection;

// The job-status workflow: the statuses in their order, with their views,
// colours and flags, and for each status its conditions, notifications and
// reports. Everything is edited in one transaction on the dialog's own
// connection, each statement under a savepoint: OK commits what was done
// since the dialog opened, Cancel leaves the database as it was.
class TJobStatusDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  static constexpr int HelpContext = 100340;

  explicit TJobStatusDlg(QWidget *parent = nullptr);
  ~TJobStatusDlg() override;

  TsaADOConnection *JobStatusConnection = nullptr;

  // The lists edited in place.
  TADOStoredProc *JobStatusSP = nullptr;
  TADOStoredProc *JobStatusConditionSP = nullptr;
  TADOStoredProc *JobStatusNotificationSP = nullptr;
  TADOStoredProc *JobStatusReportSP = nullptr;

  // Pick lists.
  TADOStoredProc *JobViewSP = nullptr;
  TADOStoredProc *JobConditionSP = nullptr;
  TADOStoredProc *RecipientSourceSP = nullptr;
  TADOStoredProc *AttachmentSourceSP = nullptr;
  // The statuses a condition leads to, read only.
  TADOStoredProc *LU_JobStatusSP = nullptr;
  TADOStoredProc *EnterProcSP = nullptr;
  TADOStoredProc *ExitProcSP = nullptr;
  TADOStoredProc *DocumentCategorySP = nullptr;
  TADOStoredProc *ReportListSP = nullptr;
  // The values offered for a condition, and the type of its source.
  TADOStoredProc *ConditionValueSP = nullptr;
  TADOStoredProc *ConditionFieldTypeSP = nullptr;
  TMemTable *ExpressionList = nullptr;
  TMemTable *RecipientFieldList = nullptr;

  QTableView *JobStatusGrid = nullptr;
  QTableView *ConditionGrid = nullptr;
  QTableView *NotificationGrid = nullptr;
  QTableView *ReportGrid = nullptr;
  QTabWidget *DetailPC = nullptr;
  QWidget *ConditionTS = nullptr;
  QWidget *NotificationTS = nullptr;
  QWidget *ReportTS = nullptr;

  QAction *AddJobStatusAction = nullptr;
  QAction *RemoveJobStatusAction = nullptr;
  QAction *MoveStatusUpAction = nullptr;
  QAction *MoveStatusDownAction = nullptr;
  QAction *AddConditionAction = nullptr;
  QAction *RemoveConditionAction = nullptr;
  QAction *MoveConditionUpAction = nullptr;
  QAction *MoveConditionDownAction = nullptr;
  QAction *CopyConditionAction = nullptr;
  QAction *PasteConditionAction = nullptr;
  QAction *AddNotificationAction = nullptr;
  QAction *RemoveNotificationAction = nullptr;
  QAction *CopyNotificationAction = nullptr;
  QAction *PasteNotificationAction = nullptr;
  QAction *AddReportAction = nullptr;
  QAction *RemoveReportAction = nullptr;

  // The statuses whose conditions and notifications were copied; 0 none.
  int CopyConditionFromID = 0;
  int CopyNotificationFromID = 0;
  // The commands' enabling: rows to move, a copy to paste.
  TDeclaredEnabling *Enabling = nullptr;

  // --- the current condition's value
  // The SQL type of the current condition's source ("bit" for yes/no);
  // empty when the source is unknown.
  QString ConditionFieldType();
  // A yes/no source compared by anything but IS, IS NOT, LIKE, NOT LIKE.
  bool IsYesNoCondition();
  // The value list for the current condition, read again.
  void OpenConditionValueList();
  // A value picked from the list, or typed.
  void ConditionValuePicked(const QVariant &id, const QString &caption);
  void ConditionValueTyped(const QString &text);
  // What the value cell of a condition row shows.
  QString ConditionValueText(int row);

  // The Subject and Message editors of the current notification.
  void EditNotificationSubject();
  void EditNotificationMessage();

private:
  void buildData();
  void buildPages();
  void wireStatuses();
  void wireDetails();
  void wireConditions();
  void wireNotifications();
  // The current status row posted when it is being edited; false when the
  // list is empty (nothing may be added under no status).
  bool postStatusFirst();
  void moveRow(TDataSet &rows, const QString &orderField, int delta);
  void declareEnabling();
  // Decides the enabled commands again.
  void updateMoveActions();
  void updateCaptions();
  void removeJobStatus();
  void removeDetail(TDataSet &rows, const QString &question);
  void pasteConditions();
  void pasteNotifications();
  bool statusRowsShown() const;
  QString conditionTypeName(const QVariant &typeId, const QVariant &source);

  // Keeps the Paid / In Progress rule from answering its own change.
  bool m_settingPaid = false;
  bool m_settingInProgress = false;
};
