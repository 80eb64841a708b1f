#pragma once

#include "TemplateFrmMenuBase.h"

class QPlainTextEdit;
class QTabWidget;
class QTableView;
class TADOConnection;
class TADOStoredProc;
class TAuthoredComments;
class TDeclaredEnabling;
class TDocument;

// "Job Details": the light view of a job raised for more work, its text,
// location and completion, its documents and its comments. It works on
// its caller's connection under a savepoint of its own: inside the job's
// edit when the caller is editing (the job's Save keeps what OK took, its
// Cancel undoes it), else committed by OK. The job viewed is locked for
// the edit, as its own form would lock it.
class TJobDefectDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TJobDefectDlg(QWidget *parent = nullptr);
  ~TJobDefectDlg() override;

  // The caller's connection; without one, the program's.
  void SetConnection(TADOConnection *Connection);
  Q_INVOKABLE void LoadJob(qint64 JobID);
  // Read only: nothing changes, and nothing is locked.
  Q_INVOKABLE void SetReadOnly(bool Value);
  bool ReadOnly() const { return m_readOnly; }

  TADOStoredProc *JobSP = nullptr;
  TADOStoredProc *JobCommentSP = nullptr;
  TAuthoredComments *Authors = nullptr;
  QAction *NewCommentAction = nullptr;
  QAction *DeleteCommentAction = nullptr;
  QTabWidget *JobPageControl = nullptr;
  QWidget *DetailsPnl = nullptr;
  QPlainTextEdit *JobDescMemo = nullptr;
  QWidget *CommentTS = nullptr;
  QTableView *CommentGrid = nullptr;
  QPlainTextEdit *CommentEdit = nullptr;
  QWidget *DocumentTS = nullptr;
  TDocument *Document = nullptr;
  TDeclaredEnabling *Enabling = nullptr;

  // --- TSessionHost: the comments' parent is the job viewed.
  QVariant RecordKey() const override;

protected:
  void OkClicked() override;

private:
  bool lockJob();

  TADOConnection *m_connection = nullptr;
  qint64 m_jobId = 0;
  bool m_readOnly = false;
  bool m_locked = false;
  bool m_lockRefused = false;
};

// Opens the view by its class name, "TJobDefectDlg".
void RegisterJobDefectDlg();
