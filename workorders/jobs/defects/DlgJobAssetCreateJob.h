#pragma once

#include "TemplateFrmMenuBase.h"

class QLabel;
class QPushButton;
class QTableView;
class TADOConnection;
class TADOStoredProc;
class TDeclaredEnabling;
class TMemTable;

// "Defects": the safety checks of a job asset's type, each ticked to raise
// a safety job, with the location and whether the job's supplier takes it.
class TJSACheckDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TJSACheckDlg(QWidget *parent = nullptr);
  void LoadJobAsset(qint64 JobAssetID);

  TADOStoredProc *ListCheckSP = nullptr;
  TMemTable *CheckMemTbl = nullptr;
  QTableView *CheckGrid = nullptr;
};

// "Additional Work for Assets": the more-work and safety jobs raised for
// one job asset, and a new one. The jobs are made by the server on the
// job's connection, inside its edit when it is editing (its Save keeps
// them, its Cancel takes them back); read only, nothing is made.
class TJobAssetCreateJobDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  TJobAssetCreateJobDlg(TADOConnection *JobConnection, QWidget *parent = nullptr);

  void SetReadOnly(bool Value);
  void SetJobAsset(qint64 ScheduleID, qint64 JobAssetID);
  void LoadJobAsset(qint64 JobAssetID);
  // The more-work jobs listed now.
  int JobCount() const;
  // Raises a more-work job, shown at once in its view, or the safety jobs
  // the user ticks when the asset's type has checks.
  void NewJob();
  // "...": the view of the current more-work job ("Job Details"), read
  // only when this dialog is; its OK reads the jobs again.
  void ViewJob();

  TADOStoredProc *JobAssetSP = nullptr;
  TADOStoredProc *MoreWorkJobSP = nullptr;
  QLabel *AssetNameLbl = nullptr;
  QTableView *JobGrid = nullptr;
  QPushButton *NewJobBtn = nullptr;
  QPushButton *ViewJobBtn = nullptr;

private:
  TADOConnection *m_connection = nullptr;
  qint64 m_jobAssetId = 0;
  bool m_readOnly = false;
  TDeclaredEnabling *m_enabling = nullptr;
};
