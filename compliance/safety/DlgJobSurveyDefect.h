#pragma once

#include "DefectJobDlg.h"

#include "Money.h"
#include "TemplateFrmMenuBase.h"

class QCheckBox;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class TADOConnection;
class TADOStoredProc;
class TChildList;
class TDeclaredEnabling;
class TDocument;
class TMemTable;

// "Survey Defect": one defect found surveying a job, against one answer:
// where it is, what it is, its risk before and after treatment, what it
// will cost (by hand, and in cost lines priced from the survey's cost
// schedule) and its documents. It works on the job form's connection under
// a savepoint of its own: OK leaves the defect in the job's edit (its Save
// keeps it, its Cancel undoes it); a post that fails leaves the dialog open
// with what was typed.
class TJobSurveyDefectDlg : public TTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TJobSurveyDefectDlg(QWidget *parent = nullptr);
  ~TJobSurveyDefectDlg() override;

  // Binds the defect to the caller's connection and reads the job's
  // survey, risk matrix and cost schedule.
  void LoadJob(TADOConnection *Connection, qint64 JobID);
  void SetMatrixTypeID(int MatrixTypeID);
  // A new defect of the answer (a new key is taken at once).
  void NewDefect(qint64 JobSurveyID, qint64 SurveyQuestionID);
  void OpenDefect(qint64 JobSurveyDefectID);
  void SetReadOnly(bool Value);
  qint64 DefectID() const { return m_defectId; }
  // Puts the cost item picked on the current cost line: its price, and the
  // estimate of the line's size at that price.
  void SetCostItem(int SurveyDefectCostItemID, TMoney Cost);
  // Opens the cost item picker for the current cost line.
  void PickCostItem();

  TADOStoredProc *DefectSP = nullptr;
  TADOStoredProc *DefectCostSP = nullptr;
  TChildList *CostLines = nullptr;
  TADOStoredProc *LU_SurveyDefectCategorySP = nullptr;
  TADOStoredProc *LU_UnitOfMeasureSP = nullptr;
  TADOStoredProc *LU_SurveyDefectCostItemSP = nullptr;
  TADOStoredProc *LU_MatrixConsequenceSP = nullptr;
  TADOStoredProc *LU_MatrixProbabilitySP = nullptr;
  TADOStoredProc *LevelSP = nullptr;
  TADOStoredProc *RoomSP = nullptr;
  TADOStoredProc *AssetSP = nullptr;

  QTabWidget *DefectPageControl = nullptr;
  QWidget *DetailsPnl = nullptr;
  QPlainTextEdit *DefectDescMemo = nullptr;
  QPlainTextEdit *DefectCauseMemo = nullptr;
  QPlainTextEdit *CommentMemo = nullptr;
  QWidget *CostItemTS = nullptr;
  QTableView *CostGrid = nullptr;
  QAction *AddCostItemAction = nullptr;
  QAction *RemoveCostItemAction = nullptr;
  QAction *SelectCostItemAction = nullptr;
  QWidget *DocumentTS = nullptr;
  TDocument *Document = nullptr;
  TDeclaredEnabling *Enabling = nullptr;

  int SurveyID() const { return m_surveyId; }
  int SurveyDefectCostID() const { return m_costScheduleId; }
  int BuildingID() const { return m_buildingId; }

  // --- TSessionHost: the cost lines' parent is the defect shown.
  QVariant RecordKey() const override;

protected:
  void OkClicked() override;

private:
  void openLocationLists();
  void openAssets();
  void recomputeLine();

  TADOConnection *m_connection = nullptr;
  qint64 m_jobSurveyId = 0;
  qint64 m_defectId = 0;
  int m_surveyId = 0;
  int m_matrixTypeId = 0;
  int m_costScheduleId = 0;
  int m_buildingId = 0;
  bool m_readOnly = false;
};

// "Defect Cost Item": the items of a defect cost schedule, one picked.
class TSurveyDefectCostItemDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TSurveyDefectCostItemDlg(QWidget *parent = nullptr);
  void SetSurveyDefectCostID(int SurveyDefectCostID);
  int GetSurveyDefectCostItemID() const;
  TMoney GetCost() const;

  TADOStoredProc *CostItemSP = nullptr;
  QTableView *CostItemGrid = nullptr;
};

// "Create Survey Defect Job": a job's survey defects, each ticked to go on
// one new repair job, made on the caller's connection in its edit.
class TCreateSurveyDefectJobDlg : public TDefectJobDlg {
  Q_OBJECT
public:
  explicit TCreateSurveyDefectJobDlg(QWidget *parent = nullptr);
  void LoadJob(TADOConnection *Connection, qint64 JobID);
  // The description OK gives the job: a line for each ticked defect.
  QString JobDescription() const;

  TADOStoredProc *DefectSP = nullptr;
  TMemTable *DefectTbl = nullptr;

protected:
  qint64 CreateJob(const QString &defectIds) override;
};

// Makes the three dialogs known to the job form by class name.
void RegisterJobSurveyDialogs();
