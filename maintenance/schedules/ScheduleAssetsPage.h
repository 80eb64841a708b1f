#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

class QAction;
class QTableView;
class QWidget;
class TADOStoredProc;
class TScheduleDetailsFrm;

// The schedule's assets ("Assets (n)"), in their order. Assets are added
// from the site's, removed, transferred to another schedule of the site
// and moved up or down, all inside the schedule's edit: Save keeps and
// Cancel undoes them. The rows change only through these commands.
class TScheduleAssetsPage : public QObject {
  Q_OBJECT
public:
  explicit TScheduleAssetsPage(TScheduleDetailsFrm &form);

  // The assets picked from the site's (and building's) that the schedule
  // does not hold yet; those no longer listed are skipped.
  void AddAssets();
  void AddAssetIDs(const QVariantList &assets);
  // The selected assets (the current one without a selection), asked first.
  void RemoveAssets();
  // The selected assets to the schedule chosen in "Select Schedule".
  void TransferAssets();
  // The current asset one place up or down, the row it passed made current.
  void MoveAsset(int step);
  // The keys (ScheduleAssetID) of the selected rows, in list order; the
  // current row's without a selection.
  QVariantList SelectedKeys() const;

  QWidget *AssetsTS = nullptr;
  TADOStoredProc *ScheduleAssetSP = nullptr;
  QTableView *AssetGrid = nullptr;
  QAction *AddScheduleAssetAction = nullptr;
  QAction *RemoveScheduleAssetAction = nullptr;
  QAction *DetachScheduleAssetAction = nullptr;
  QAction *AssetMoveUpAction = nullptr;
  QAction *AssetMoveDownAction = nullptr;
  QAction *OpenAssetAction = nullptr;
  QAction *OpenAssetTypeAction = nullptr;
  QAction *OpenBuildingAction = nullptr;

private:
  // Assets and checks read again, the site rule applied.
  void reread(bool siteRule);
  bool editing() const;
  TScheduleDetailsFrm &m_form;
};
