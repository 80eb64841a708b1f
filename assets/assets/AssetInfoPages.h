#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QAction;
class QChart;
class QChartView;
class QTabWidget;
class QTableView;
class QWidget;
class TADOStoredProc;
class TAssetDetailsFrm;
class TDataSet;

// The asset form's "Services" page: the places (site, building, level,
// room) the asset serves, added through the location picker and removed,
// inside the asset's edit.
class TAssetServicesPage : public QObject {
  Q_OBJECT
public:
  explicit TAssetServicesPage(TAssetDetailsFrm *form);

  TADOStoredProc *ServiceListSP = nullptr;
  QAction *AddServiceAction = nullptr;
  QAction *DeleteServiceAction = nullptr;
  QWidget *ServicesTS = nullptr;
  QTableView *ServiceGrid = nullptr;

  void AddServiceActionExecute();
  // The place the location picker chose (null below its level).
  void AddService(const QVariant &siteId, const QVariant &buildingId, const QVariant &levelId,
                  const QVariant &roomId);
  void DeleteServiceActionExecute();

private:
  TAssetDetailsFrm *m_form;
};

// The asset form's "Information" page: read-only views of the asset's
// history on sub-pages, each read when it comes to the front (and again
// for each asset shown while it is there).
class TAssetInformationPage : public QObject {
  Q_OBJECT
public:
  explicit TAssetInformationPage(TAssetDetailsFrm *form);

  QWidget *InformationTS = nullptr;
  QTabWidget *AssetInformationPageCtrl = nullptr;

  // Job history and its cost lines, on the main connection; "Open Job"
  // needs a job row, the main window's right to jobs and the job form.
  TADOStoredProc *AssetJobSP = nullptr;
  TADOStoredProc *AssetJobCostSP = nullptr;
  QTableView *AssetJobGrid = nullptr;
  QTableView *AssetJobCostGrid = nullptr;
  QAction *OpenJobAction = nullptr;
  // Checks of the asset's type, on the main connection.
  TADOStoredProc *ListAssetTypeFrequencySP = nullptr;
  TADOStoredProc *ListAssetTypeFrequencyCheckSP = nullptr;
  QTableView *CheckGrid = nullptr;
  QTableView *CheckAssetGrid = nullptr;
  // On the form's connection: they show the open edit's changes.
  TADOStoredProc *AssetConditionHistorySP = nullptr;
  TADOStoredProc *DefectCostChartSP = nullptr;
  TADOStoredProc *AssetRoomHistorySP = nullptr;
  // On the main connection.
  TADOStoredProc *AssetEfficiencySP = nullptr;
  QChartView *EfficiencyChart = nullptr;
  QChartView *CostChart = nullptr;

  QWidget *JobHistoryTS = nullptr;
  QWidget *ChecksTS = nullptr;
  QWidget *ConditionHistoryTS = nullptr;
  QWidget *EfficiencyTS = nullptr;
  QWidget *CostTS = nullptr;
  QWidget *RoomHistoryTS = nullptr;

  // A further sub-page and what reads it.
  void AddSubPage(QWidget *page, const QString &caption, std::function<void()> load);
  // Reads the sub-page in front, when the page shows.
  void LoadShownSubPage();

private:
  void buildJobHistory();
  void buildChecks();
  void buildHistories();
  void buildCharts();
  bool shown() const;

  struct TSubPage {
    QWidget *Page;
    std::function<void()> Load;
  };
  std::vector<TSubPage> m_subPages;
  std::function<void()> m_roomHistoryLoad;
  TAssetDetailsFrm *m_form;
};

// Draws months of rows (JobMonth, MonthDesc, UnScheduledJobCount,
// ScheduledJobCount) as two stacked bars, unscheduled red, scheduled green.
void ShowEfficiency(QChart *chart, TDataSet &rows);
// Draws months of rows (JobMonth, MonthDesc, MonthCost) as one green line.
void ShowMonthCost(QChart *chart, TDataSet &rows);
