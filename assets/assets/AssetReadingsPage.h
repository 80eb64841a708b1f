#pragma once

#include <QObject>
#include <QVector>

class QAction;
class QChartView;
class QTabWidget;
class QTableView;
class QWidget;
class TADOStoredProc;
class TAssetDetailsFrm;
class TChildList;
class TDataSet;

// The asset form's "Readings" page: the asset's reading types on the
// left, the dated values of the current type on the right as a grid or as
// a line graph, where further types chosen in the type grid are drawn too.
// Types and values are lists of the asset, edited with it.
class TAssetReadingsPage : public QObject {
  Q_OBJECT
public:
  explicit TAssetReadingsPage(TAssetDetailsFrm *form);

  TADOStoredProc *AssetReadingSP = nullptr;
  TADOStoredProc *AssetReadingValueSP = nullptr;
  TADOStoredProc *ListReadingTypeSP = nullptr;
  TChildList *ReadingTypes = nullptr;
  TChildList *Readings = nullptr;
  QAction *AddReadingTypeAction = nullptr;
  QAction *DeleteReadingTypeAction = nullptr;
  QAction *AddReadingAction = nullptr;
  QAction *DeleteReadingAction = nullptr;

  QWidget *ReadingsTS = nullptr;
  QTableView *ReadingTypeGrid = nullptr;
  QTableView *ReadingsGrid = nullptr;
  QTabWidget *ReadingsPageCtrl = nullptr;
  QWidget *ReadingsGridTS = nullptr;
  QWidget *ReadingsChartTS = nullptr;
  QChartView *ReadingsChart = nullptr;

  // Rebuilds the graph: the current type's values (as edited), then those
  // of each further type chosen in the type grid (as saved).
  void DrawReadingGraph();
  // The points of each line of the graph, in the order drawn.
  QVector<int> GraphPointCounts() const;

private:
  bool graphShown() const;
  // Removes the lines and the lists read for them.
  void clearGraph();
  void addLine(TDataSet &values, const QString &name);

  TAssetDetailsFrm *m_form;
};
