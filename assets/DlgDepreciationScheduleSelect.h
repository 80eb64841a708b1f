#pragma once

#include "RecordPicker.h"

class QRadioButton;
class QTableView;
class TADOConnection;
class TADOStoredProc;

// Chooses one of the depreciation schedules of an asset's type (or of any
// type) for the asset, showing each schedule's conditions and rates and
// whether the asset meets them. Its lists run on the asset form's
// connection, so the conditions see the asset as its edit has it.
class TDepreciationScheduleSelectDlg : public TPickerDlg {
  Q_OBJECT
public:
  TDepreciationScheduleSelectDlg(QWidget *parent, TADOConnection *connection, qint64 assetId,
                                 const QVariant &assetTypeId);
  static TPickerDecl Declaration();

  qint64 AssetID = 0;
  QVariant AssetTypeID;
  QRadioButton *CurrentAssetTypeRadBtn = nullptr;
  QRadioButton *AllRadBtn = nullptr;
  QTableView *DepreciationScheduleGrid = nullptr;
  QTableView *ConditionGrid = nullptr;
  QTableView *RateGrid = nullptr;
  TADOStoredProc *AssetTypeDeprScheduleSP = nullptr;
  TADOStoredProc *AssetTypeDeprScheduleConditionSP = nullptr;
  TADOStoredProc *AssetTypeDeprScheduleRateSP = nullptr;

  // The schedule of the current row; 0 when there is none.
  int GetScheduleID() const;
  // Lists the schedules of the asset's type, or of every type.
  void ShowSchedules(bool allTypes);

private:
  void scheduleMoved();
};
