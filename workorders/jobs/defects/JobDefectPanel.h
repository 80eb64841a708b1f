#pragma once

#include <QObject>
#include <functional>

class QAction;
class QPushButton;
class QTableView;
class QWidget;
class TADOStoredProc;
class TJobDetailsFrm;

// The "Defect" panel of a job's asset: the defects that matter to the
// current job asset, and the commands that add, open, delete and repair
// them. The job's assets page places it under its grid, tells it the
// current job asset (SetJobAsset) and marks the job asset inspected with a
// defect when told (DefectAdded). The list is read on the job's connection,
// so defects the dialog adds inside the job's edit show at once; adding to
// and removing from other jobs, and Create Job, run on the server, which
// checks the rights and the locks of every job they change.
class TJobDefectPanel : public QObject {
  Q_OBJECT
public:
  TJobDefectPanel(TJobDetailsFrm &form, QWidget *host);

  // The job asset whose defects are shown; 0: none.
  void SetJobAsset(qint64 JobAssetID, qint64 AssetID);
  // A defect was added with OK; completed when it has a completed date.
  std::function<void(bool completed)> DefectAdded;

  TADOStoredProc *JobAssetDefectSP = nullptr;
  QTableView *DefectGrid = nullptr;
  QAction *AddDefectAction = nullptr;
  QAction *DeleteDefectAction = nullptr;
  QAction *CreateDefectJobAction = nullptr;
  QAction *OpenDefectJobAction = nullptr;
  QAction *AttachDefectAction = nullptr;
  QAction *RemoveDefectFromJobAction = nullptr;
  QPushButton *NewDefectBtn = nullptr;
  QPushButton *DeleteDefectBtn = nullptr;
  QPushButton *ViewDefectBtn = nullptr;
  QPushButton *CreateDefectJobBtn = nullptr;

  void AddDefect();
  void ViewDefect();
  void DeleteDefect();
  void CreateDefectJob();
  void OpenDefectJob();
  void AttachDefect();
  void RemoveDefectFromJob();
  // Shows the commands of schedule jobs for the job loaded.
  void JobLoaded();

private:
  bool hasDefect() const;
  qint64 current(const char16_t *field) const;
  void reread();

  TJobDetailsFrm &m_form;
  qint64 m_jobAssetId = 0;
  qint64 m_assetId = 0;
};
