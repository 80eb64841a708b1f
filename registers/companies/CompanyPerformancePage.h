#pragma once

#include <QObject>

class QChart;
class QChartView;
class QWidget;
class TADOStoredProc;
class TCompanyDetailsFrm;
class TDataSet;

// The company form's "Performance" page: a bar chart of the share of the
// company's jobs responded to and completed late, month by month, read
// while the page shows.
class TCompanyPerformancePage : public QObject {
  Q_OBJECT
public:
  explicit TCompanyPerformancePage(TCompanyDetailsFrm *form);

  TADOStoredProc *CompanyPerformanceSP = nullptr;
  QWidget *PerformanceTS = nullptr;
  QChartView *PerformanceChart = nullptr;

  void RefreshPerformance();

private:
  TCompanyDetailsFrm *m_form;
};

// Draws the months of rows (JobMonth, MonthDesc, PercentRespondedLate,
// PercentCompletedLate) on chart as two bar series, months in ascending
// order, on two percent axes from 0 to 100.
void ShowPerformance(QChart *chart, TDataSet &rows);
