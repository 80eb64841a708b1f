#pragma once

#include "TemplateFrmMenuBase.h"

class QLabel;
class QTableView;
class TDataSet;
class TMemTable;

// "Update Schedules": the schedules that use an asset type, each ticked to
// take the type's new frequency; the caller adds the frequency to the
// ticked ones after OK.
class TAssetTypeFrequencyUpdateScheduleDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TAssetTypeFrequencyUpdateScheduleDlg(QWidget *parent = nullptr);

  QLabel *UpdateSchedulesLbl = nullptr;
  QTableView *ScheduleGrid = nullptr;
  TMemTable *ScheduleMemTbl = nullptr;

  // Lists the schedules (rows with the columns of Schedule_ByAssetTypeID),
  // every one ticked.
  void LoadSchedules(TDataSet &Schedules);
};
