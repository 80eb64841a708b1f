#pragma once

#include "TemplateFrmMaintenance.h"

class QAction;
class QTableView;
class TADOStoredProc;
class TChildList;
class TCommentLink;
class TDocument;

// The training course form: what the course is, the work it qualifies
// for, how often it is done again, who gives it, and the courses to be done
// first. The course, its prerequisites and comments are edited in one
// transaction of the form's own connection.
class TTrainingDetailsFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TTrainingDetailsFrm(QWidget *parent = nullptr);
  ~TTrainingDetailsFrm() override;

  static constexpr int TrainingDocumentKind = 16;

  TsaADOConnection *TrainingConnection = nullptr;
  TADOStoredProc *TrainingDetailsSP = nullptr;
  TADOStoredProc *TrainingPrereqSP = nullptr;
  TADOStoredProc *ListTrainingPrereqSP = nullptr;
  TADOStoredProc *ListProviderContactSP = nullptr;
  TADOStoredProc *ListIntervalSP = nullptr;
  TADOStoredProc *ListWorkTypeSP = nullptr;
  TADOStoredProc *ListTrainerSP = nullptr;
  TADOStoredProc *CommentSP = nullptr;
  TChildList *Prerequisites = nullptr;
  TCommentLink *Comments = nullptr;
  TDocument *Document = nullptr;

  QWidget *DetailsTS = nullptr;
  QWidget *TrainingDetailsPnl = nullptr;
  QWidget *DocumentTS = nullptr;
  QWidget *CommentTS = nullptr;
  QTableView *PrereqGrid = nullptr;
  QAction *AddTrainingPrereqAction = nullptr;
  QAction *RemoveTrainingPrereqAction = nullptr;
  QAction *OpenPrerequisiteAction = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;

private:
  void declareData();
  void buildPages();
};
