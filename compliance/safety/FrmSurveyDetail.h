#pragma once

#include "TemplateFrmMaintenance.h"

#include <QTreeWidget>
#include <optional>

class QAction;
class QLineEdit;
class QTableView;
class QTabWidget;
class QToolButton;
class TADOStoredProc;
class TChildList;
class TSurveyDetailFrm;

// The question tree of the survey form: a node's sub-questions are read the
// first time it opens; a question is dragged onto another to become its
// next sibling, which the form allows or refuses.
class TQuestionTree : public QTreeWidget {
  Q_OBJECT
public:
  explicit TQuestionTree(TSurveyDetailFrm &form);

  // The data of a node (the columns of its question).
  static constexpr int KeyRole = Qt::UserRole;
  static constexpr int OrderRole = Qt::UserRole + 1;
  static constexpr int DynamicRole = Qt::UserRole + 2;
  static constexpr int LoadedRole = Qt::UserRole + 3;

protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  QTreeWidgetItem *draggedItem() const;
  TSurveyDetailFrm &m_form;
};

// Survey templates: the template's name, reference, threshold, risk matrix
// and defect cost schedule, and its tree of questions, each with an answer
// kind, answers (for list kinds) and standard defects. The tree reads a
// level when it is opened; the order of the questions shown is stored by
// Save.
class TSurveyDetailFrm : public TProjectTemplateMaintenanceFrm {
  Q_OBJECT
public:
  explicit TSurveyDetailFrm(QWidget *parent = nullptr);

  TsaADOConnection *SurveyConnection = nullptr;
  TADOStoredProc *SurveyDetailSP = nullptr;
  TADOStoredProc *SurveyQuestionSP = nullptr;
  TADOStoredProc *QuestionAnswerSP = nullptr;
  TADOStoredProc *QuestionDefectSP = nullptr;
  // The questions a "Next Question" cell offers, read again as it drops
  // down, so that questions added in this edit are offered too.
  TADOStoredProc *ListQuestionSP = nullptr;
  TADOStoredProc *AnswerTypeSP = nullptr;
  TADOStoredProc *MatrixTypeSP = nullptr;
  TADOStoredProc *DefectCostSP = nullptr;
  TADOStoredProc *ServiceTypeSP = nullptr;
  TADOStoredProc *ServiceProviderSP = nullptr;
  TChildList *Questions = nullptr;
  TChildList *Answers = nullptr;
  TChildList *Defects = nullptr;

  QWidget *SurveyPnl = nullptr;
  QWidget *QuestionPnl = nullptr;
  TQuestionTree *QuestionTV = nullptr;
  QTabWidget *QuestionPageControl = nullptr;
  QWidget *QuestionTS = nullptr;
  QWidget *AnswerTS = nullptr;
  QWidget *DefectTS = nullptr;
  QTableView *AnswerGrid = nullptr;
  QTableView *DefectGrid = nullptr;
  QWidget *MaxValueEdit = nullptr;
  QWidget *QuestionThresholdEdit = nullptr;
  QLineEdit *QuestionNoEdit = nullptr;
  QToolButton *AddBtn = nullptr;

  QAction *AddQuestionAction = nullptr;
  QAction *AddSubQuestionAction = nullptr;
  QAction *RemoveQuestionAction = nullptr;
  QAction *AddAnswerAction = nullptr;
  QAction *RemoveAnswerAction = nullptr;
  QAction *MoveAnswerUpAction = nullptr;
  QAction *MoveAnswerDownAction = nullptr;
  QAction *AddDefectAction = nullptr;
  QAction *RemoveDefectAction = nullptr;
  QAction *ExpandAllAction = nullptr;
  QAction *CollapseAllAction = nullptr;

  // Reads the top level of the tree again, keeping the focused question.
  void LoadQuestionTree();
  // The node of a question among those read; null when not read.
  QTreeWidgetItem *NodeOf(qint64 questionId) const;
  // Whether dragged may be dropped on target, and the drop: the dragged
  // question becomes target's next sibling. False (nothing changed) when
  // refused.
  bool CanDropOn(QTreeWidgetItem *dragged, QTreeWidgetItem *target) const;
  bool DropQuestion(QTreeWidgetItem *dragged, QTreeWidgetItem *target);
  // Stores the place of each question read whose place among its siblings
  // differs from the one stored; the number of questions written.
  int SaveQuestionOrder();
  // Enables the answer and defect pages, "Max Value" and the question's
  // threshold by the current question's kind of answer.
  void ApplyAnswerType();
  // The "ControlType" of the current question's kind of answer, upper case.
  QString CurrentControlType() const;
  // Swaps the current answer with the one before (-1) or after (+1) it.
  void MoveAnswer(int step);
  // Whether the current question may be removed (Survey_CheckCanDelete);
  // a question being added may.
  bool CanDeleteCurrentQuestion();

protected:
  void OpenRecord(qint64 key) override;
  void InitNewRecord(TDataSet &DataSet) override;

private:
  void declareData();
  void buildPages();
  void loadChildren(QTreeWidgetItem *node);
  QTreeWidgetItem *makeNode(qint64 id, const QString &referenceNo, const QString &question, int order,
                            bool dynamic) const;
  void addQuestionNode();
  void addSubQuestion();
  void focusQuestionNo();
  void questionRemoved();
  void focusNode(QTreeWidgetItem *node);
  void nodeFocused(QTreeWidgetItem *node);

  // The tree's levels, read on the form's connection (inside the edit).
  TADOStoredProc *GetParentQuestionSP = nullptr;
  TADOStoredProc *GetChildQuestionSP = nullptr;
  // The parent of the question being added; null at the top level.
  std::optional<qint64> m_newParent;
  bool m_addingSubQuestion = false;
  bool m_syncingTree = false;
  // Survey_CheckCanDelete's answer for a question, asked once a question.
  qint64 m_canDeleteKey = -1;
  bool m_canDelete = false;
};

// Makes the survey form known by class name.
void RegisterSurveyDetailForms();
