#pragma once

#include <QObject>

class QAction;
class QTableView;
class QWidget;
class TADOStoredProc;
class TJobDetailsFrm;

// The job's sub jobs ("Sub Jobs (n)"): the jobs whose parent it is, in their
// status's colours, each opened in a job form of its own or unlinked. The
// unlink runs on the job's connection, inside its edit when one is open.
class TJobSubJobsPage : public QObject {
  Q_OBJECT
public:
  explicit TJobSubJobsPage(TJobDetailsFrm &form);

  // The current sub job becomes a job of its own; nothing without one.
  void UnlinkSubJob();

  QWidget *SubJobTS = nullptr;
  TADOStoredProc *SubJobListSP = nullptr;
  QTableView *SubJobGrid = nullptr;
  QAction *OpenSubJobAction = nullptr;
  QAction *UnlinkSubJobAction = nullptr;

private:
  TJobDetailsFrm &m_form;
};
