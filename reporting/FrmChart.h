#pragma once

#include "TemplateFrmChild.h"

#include <QList>
#include <QPair>

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class TADOStoredProc;
class TDateEdit;
class TLookupComboBox;

// The vertical axis of a chart: 10% of the values' spread added below a
// minimum that is not 0 and above a maximum that is not 0.
QPair<double, double> ChartAxisBounds(double minimum, double maximum);

// The value axis of counts: whole-number bounds and ticks. Counts that are
// never negative are drawn from 0; above, the margin of ChartAxisBounds
// rounded up to a whole tick.
struct TCountAxis {
  double low = 0;
  double high = 1;
  double step = 1;
};
TCountAxis ChartCountAxis(double minimum, double maximum);

// Counts over time from the chart procedures: the current chart and every
// other selected one drawn as series of one chart, narrowed by dates,
// period, site, building, client and supplier; printed landscape.
class TChartFrm : public TProjectTemplateChildFrm {
  Q_OBJECT
public:
  explicit TChartFrm(QWidget *parent = nullptr);
  ~TChartFrm() override;

  // Draws the chart again from the procedures.
  void Redraw();

  TDateEdit *StartDtp = nullptr;
  TDateEdit *FinishDtp = nullptr;
  QComboBox *ViewByCmbBox = nullptr;
  QComboBox *TypeCmbBox = nullptr;
  QCheckBox *StackedCheck = nullptr;
  QPushButton *PrintBtn = nullptr;
  TLookupComboBox *SiteLucmb = nullptr;
  TLookupComboBox *BuildingLUcmb = nullptr;
  TLookupComboBox *ClientLucmb = nullptr;
  TLookupComboBox *SupplierLucmb = nullptr;
  TLookupComboBox *FunctionLucmb = nullptr;
  QTableView *ChartListGrid = nullptr;
  QChartView *ChartView = nullptr;
  QLabel *FooterLbl = nullptr;
  QPushButton *CloseBtn = nullptr;
  TADOStoredProc *ChartListSP = nullptr;

private:
  struct Series {
    QString title;
    QList<int> positions;
    QStringList labels;
    QList<double> values;
  };
  Series readSeries(const QString &procName);
  // Category labels that would be cut to "…" beside each other stand upright.
  void fitCategoryLabels();
  void print();
  QList<int> m_selectionOrder;
};
