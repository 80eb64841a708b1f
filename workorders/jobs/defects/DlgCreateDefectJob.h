#pragma once

#include "DefectJobDlg.h"

// "Create Defect Job": the defects of a job's assets that wait for a
// repair, each ticked to go on one new repair job; the job's place is what
// the ticked defects share.
class TCreateDefectJobDlg : public TDefectJobDlg {
  Q_OBJECT
public:
  explicit TCreateDefectJobDlg(QWidget *parent = nullptr);

  void LoadJob(qint64 JobID);

  TADOStoredProc *ListDefectSP = nullptr;
  TMemTable *DefectMemTbl = nullptr;

protected:
  qint64 CreateJob(const QString &defectIds) override;
};
