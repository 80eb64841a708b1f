#pragma once

#include <QWidget>

class QTableView;
class TADOStoredProc;
class TGridLink;

// The job form's "Status History" page (JobStatusHistoryTS): every status
// the job has had, latest first, each row in its status's colours. Read on
// the main connection when the page comes to the front.
//
// The form: shows the page only with the right "ViewStatusHistoryAction",
// calls SetJobID on every load (listNow when the page is in front) and
// PageShown when it comes to the front.
class TJobStatusHistoryPage : public QWidget {
  Q_OBJECT
public:
  explicit TJobStatusHistoryPage(QWidget *parent = nullptr);

  void SetJobID(qint64 jobId, bool listNow = false);
  void PageShown();

  TADOStoredProc *JobStatusHistorySP = nullptr;
  QTableView *JobStatusHistoryGrid = nullptr;
  TGridLink *JobStatusHistoryGridLink = nullptr;

private:
  qint64 m_jobId = 0;
};
