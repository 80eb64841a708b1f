#pragma once

#include "TemplateFrmMenuBase.h"

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class TADOStoredProc;
class TDocument;

// "Job Details": one job as an invoice is checked against it, its main
// details, assets, documents and comments. It reads on the main connection;
// "Clear Fixed Price" and "Pass Remaining" write at once, on the server's
// say-so.
class TJobDetailsDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TJobDetailsDlg(QWidget *parent = nullptr);
  ~TJobDetailsDlg() override;

  // Reads the job's details, assets, visits and comments and points the documents
  // at it.
  Q_INVOKABLE void LoadJob(qint64 JobID);

  TADOStoredProc *JobDetailSP = nullptr;
  TADOStoredProc *JobAssetSP = nullptr;
  TADOStoredProc *JobCommentSP = nullptr;
  TADOStoredProc *JobAttendanceSP = nullptr;
  TDocument *Document = nullptr;
  QTabWidget *JobPageControl = nullptr;
  QWidget *DetailsTS = nullptr;
  QWidget *AssetTS = nullptr;
  QWidget *AttendanceTS = nullptr;
  QWidget *CommentTS = nullptr;
  QWidget *DocumentTS = nullptr;
  QTableView *AssetGrid = nullptr;
  QTableView *AttendanceGrid = nullptr;
  QTableView *CommentGrid = nullptr;
  QPlainTextEdit *JobDescMemo = nullptr;
  QAction *ClearFixedPriceMn = nullptr;
  // "Pass Remaining": the assets not inspected yet are, at once.
  QAction *MaintainedCheckAllMn = nullptr;

  // The text shown for a field of the details.
  QString Shown(const QString &field) const;

private:
  void showDetails();
  void clearFixedPrice();
  void passRemaining();
  qint64 m_jobId = 0;
};
