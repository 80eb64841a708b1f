#pragma once

#include "TemplateFrmMaintenance.h"

class QAction;
class QTableView;
class TADOStoredProc;

// Safety check audits: the audit's date, auditor and description, the runs
// of safety checklists on jobs chosen for it with their answers, and the
// auditor's note on each. Runs are added and removed in the audit's edit,
// committed with it or undone by Cancel.
class TSafetyCheckAuditFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TSafetyCheckAuditFrm(QWidget *parent = nullptr);

  TsaADOConnection *AuditCheckConnection = nullptr;
  TADOStoredProc *SafetyCheckAuditSP = nullptr;
  TADOStoredProc *JobSafetyCheckSP = nullptr;
  TADOStoredProc *SafetyCheckAnswerSP = nullptr;
  TADOStoredProc *ListAuditorSP = nullptr;

  QWidget *DetailPnl = nullptr;
  QWidget *DetailsTS = nullptr;
  QTableView *SafetyCheckGrid = nullptr;
  QTableView *SafetyCheckAnswerGrid = nullptr;

  QAction *AddJobSafetyCheckAction = nullptr;
  QAction *RemoveJobSafetyCheckAction = nullptr;
  QAction *OpenJobAction = nullptr;

  // The selection dialog over the runs; the ticked ones join the audit.
  void AddJobSafetyChecks();
  void RemoveJobSafetyCheck();

protected:
  void InitNewRecord(TDataSet &DataSet) override;

private:
  void declareData();
  void buildPages();
};

void RegisterSafetyCheckAuditForms();
