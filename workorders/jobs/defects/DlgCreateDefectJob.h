#pragma once

#include "TemplateFrmMenuBase.h"

class QCheckBox;
class QTableView;
class TADOStoredProc;
class TDeclaredEnabling;
class TMemTable;

// "Create Defect Job": the defects of a job's assets that wait for a
// repair, each ticked to go on one new repair job. OK creates the job and
// makes it the ticked defects' repair on the server in one statement, so
// either all are linked or nothing is made; the job's place is what the
// ticked defects share. With nothing ticked OK closes and makes nothing.
class TCreateDefectJobDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TCreateDefectJobDlg(QWidget *parent = nullptr);

  void LoadJob(qint64 JobID);
  // The repair job OK made; 0 when none.
  qint64 CreatedJobID() const { return m_created; }

  TADOStoredProc *ListDefectSP = nullptr;
  TMemTable *DefectMemTbl = nullptr;
  QTableView *DefectGrid = nullptr;
  QCheckBox *CheckAllCB = nullptr;

protected:
  void OkClicked() override;

private:
  void checkAll(bool checked);

  qint64 m_jobId = 0;
  qint64 m_created = 0;
  // OK is making the job.
  bool m_creating = false;
  TDeclaredEnabling *m_enabling = nullptr;
};
