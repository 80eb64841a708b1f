#pragma once

// The assets of the contract's schedules ("Assets"); "Open Schedule" and
// "Open Asset" open the schedule or the asset of a row.

#include "ContractSidePage.h"

class TContractAssetsPage : public TContractSidePage {
  Q_OBJECT
public:
  explicit TContractAssetsPage(QWidget *parent = nullptr);

  void Reload() override;

  TADOStoredProc *ContractAssetSP = nullptr;
  QTableView *AssetGrid = nullptr;
  QAction *OpenAssetScheduleAction = nullptr;
  QAction *OpenAssetAction = nullptr;
};
