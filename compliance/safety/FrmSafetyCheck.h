#pragma once

#include "TemplateFrmMaintenance.h"

class QAction;
class QTableView;
class TADOStoredProc;
class TChildList;

// Safety checklists: a checklist's name, note and stop message, and its
// yes/no questions in order, each answer saying whether a comment is
// needed, which later question follows and whether the work stops.
class TSafetyCheckFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TSafetyCheckFrm(QWidget *parent = nullptr);

  TsaADOConnection *SafetyCheckConnection = nullptr;
  TADOStoredProc *SafetyCheckDetailSP = nullptr;
  TADOStoredProc *SafetyCheckQuestionSP = nullptr;
  // The questions a "Next Question" cell offers, read again as it drops
  // down, so that questions added in this edit are offered too.
  TADOStoredProc *ListQuestionSP = nullptr;
  TChildList *Questions = nullptr;

  QWidget *DetailPnl = nullptr;
  QWidget *QuestionTS = nullptr;
  QTableView *QuestionGrid = nullptr;

  QAction *AddQuestionAction = nullptr;
  QAction *RemoveQuestionAction = nullptr;
  QAction *MoveQuestionUpAction = nullptr;
  QAction *MoveQuestionDownAction = nullptr;

  // Swaps the current question with the one before (-1) or after (+1) it;
  // the first question up, or the last down, stays where it is.
  void MoveQuestion(int step);
  // Whether a "Next Question" cell of the question at dataset row offers
  // the question key: only questions after it in the checklist.
  bool OffersNextQuestion(const QVariant &key, int row) const;

private:
  void declareData();
  void buildPages();
};

// Makes the safety check form known by class name.
void RegisterSafetyCheckForms();
