#pragma once

#include <QObject>
#include <QUrl>

class QAction;
class QTableView;
class QWidget;
class TADOStoredProc;
class TChildList;
class TJobDefectPanel;
class TJobDetailsFrm;

// The job's assets tab: the assets the job works on with what their
// inspection found. The rows are the job's edit: assets added from the
// job's place, removed, and marked in the grid or all at once are written
// inside the job's transaction, kept by its Save and taken back by its
// Cancel. A job raised by a maintenance schedule keeps the schedule's
// assets, and only such a job shows when and whether each was inspected.
class TJobAssetsPage : public QObject {
  Q_OBJECT
public:
  TJobAssetsPage(TJobDetailsFrm &form, QWidget *page);

  TADOStoredProc *JobAssetSP = nullptr;
  TChildList *Assets = nullptr;
  QTableView *AssetGrid = nullptr;
  QAction *NewAssetAction = nullptr;
  QAction *DeleteAssetAction = nullptr;
  QAction *MaintainedCheckAllAction = nullptr;
  QAction *MaintainedUncheckAllAction = nullptr;
  QAction *MoreWorkCheckAllAction = nullptr;
  QAction *MoreWorkUncheckAllAction = nullptr;
  QAction *OpenAssetAction = nullptr;
  QAction *OpenAssetMapAction = nullptr;
  QAction *MoreWorkAction = nullptr;
  // The defects of the current job asset, under the grid.
  TJobDefectPanel *DefectPanel = nullptr;

  // The assets at the job's place that it does not hold yet, chosen in the
  // asset picker; each becomes a row of the job.
  void AddAssets();
  // Sets a mark (the procedure's parameter) on every asset of the job at
  // once, on the server.
  void CheckAll(const QString &procedure, const QString &mark, bool value);
  // The web map's directions to where the current asset's inspection was
  // recorded; empty when it has no position.
  QUrl AssetMapUrl() const;
  // "Additional Work for Assets" for the current job asset; on OK the job
  // asset's marks follow the more-work jobs it now has.
  void MoreWork();
  // The panel follows the job loaded.
  void JobLoaded();

private:
  bool scheduleJob() const;
  void listOpened();
  void currentChanged();
  // A defect was recorded on the current job asset.
  void defectAdded(bool completed);

  TJobDetailsFrm &m_form;
};
