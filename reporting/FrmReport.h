#pragma once

#include "TemplateFrmChild.h"

#include <QList>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTableView;
class QTreeWidget;
class TADOStoredProc;
class TDeclaredEnabling;

// The main window's list of reports that stand on their own: pick one, fill
// its parameters and preview, print, save, export or e-mail it. A report
// with a child report prints or saves the child once per row of its data.
class TReportFrm : public TProjectTemplateChildFrm {
  Q_OBJECT
public:
  explicit TReportFrm(QWidget *parent = nullptr);

  // Makes the report current (as a click in the list does); False when the
  // list does not hold it.
  bool SelectReport(qint64 reportId);

  qint64 ReportID = 0;
  QList<QWidget *> ParamControls;
  QList<QWidget *> ParamLabels;

  QScrollArea *ReportScrollBox = nullptr;
  QFrame *DescriptionPnl = nullptr;
  QLabel *DescriptionLbl = nullptr;
  QTreeWidget *ReportListGrid = nullptr;
  QTableView *ScheduleGrid = nullptr;
  QPushButton *CloseBtn = nullptr;
  QPushButton *PreviewBtn = nullptr;
  QPushButton *PrintBtn = nullptr;
  QPushButton *SaveBtn = nullptr;
  QPushButton *ExportBtn = nullptr;
  QPushButton *EmailBtn = nullptr;
  QPushButton *ScheduleBtn = nullptr;
  // The buttons' enabling: a report chosen, of its kind.
  TDeclaredEnabling *Enabling = nullptr;
  QAction *HideReportMn = nullptr;
  TADOStoredProc *ReportListSP = nullptr;
  TADOStoredProc *ReportSchedulesSP = nullptr;

  // The report schedule dialog for the current report, on a stored schedule
  // (0: a new one); the schedules are read again after OK.
  void OpenSchedule(qint64 reportScheduleId);

private:
  void openList();
  void reportChanged();
  void rebuildParameters();
  void run(QPushButton *button, const std::function<void(const QString &params)> &work);
  void save(const QString &params);
  void print(const QString &params);
  // Runs the child report once per row of this report's first procedure.
  void perChildRow(const QString &params, const std::function<void(int childId, int n, const QString &rowParams)> &work);
  void hideReport();
  QWidget *m_params = nullptr;
  qint64 m_childReportID = 0;
  bool m_exportOnly = false;
  // The button whose work runs; it is not pressed again meanwhile.
  QPushButton *m_busy = nullptr;
};
