#pragma once

// The jobs raised under the contract ("Job History"), in their status's
// colours, with what each cost and charged; "Open Job" opens one.

#include "ContractSidePage.h"

class TContractJobHistoryPage : public TContractSidePage {
  Q_OBJECT
public:
  explicit TContractJobHistoryPage(QWidget *parent = nullptr);

  void Reload() override;

  TADOStoredProc *JobHistorySP = nullptr;
  QTableView *JobHistoryGrid = nullptr;
  QAction *OpenJobAction = nullptr;
};
