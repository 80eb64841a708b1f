#pragma once

#include <QObject>
#include <QUrl>

class QAction;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
class TADOStoredProc;
class TDocument;
class TJobDetailsFrm;
struct TLineDialogCall;

// The survey job's answers ("Survey (n)"), the defects raised from the
// current answer and its documents. The lists are the compliance
// subsystem's, read on the job's connection once its procedures are
// installed; its dialogs, opened by name, add, show and make the repair job
// of the defects. Until then the lists stay empty and the commands disabled.
class TJobSurveyPage : public QObject {
  Q_OBJECT
public:
  explicit TJobSurveyPage(TJobDetailsFrm &form);

  // Whether the compliance subsystem's survey lists are installed.
  bool Installed() const { return m_installed; }
  // The directions to the current answer's place on the public map; empty
  // without an answer or its position.
  QUrl SurveyMapUrl() const;
  // The commands of the defects: the defect dialog for a new defect of the
  // current answer or for the current defect, deleting the current defect
  // (not one a repair job holds), and the repair job of ticked defects.
  void AddSurveyDefect();
  void ViewSurveyDefect();
  void DeleteSurveyDefect();
  void CreateSurveyDefectJob();
  // Defects are raised and put on repair jobs only for a job of a survey
  // location: for any other the charge and repair job columns, the add,
  // delete and create-job commands and "Open Job" are hidden.
  void ShowSurveyLocation(bool located);

  QWidget *SurveyTS = nullptr;
  TADOStoredProc *JobSurveySP = nullptr;
  TADOStoredProc *JobSurveyDefectSP = nullptr;
  QTableView *SurveyGrid = nullptr;
  QTabWidget *SurveyPageControl = nullptr;
  QTableView *SurveyDefectGrid = nullptr;
  QAction *AddSurveyDefectAction = nullptr;
  QAction *DeleteSurveyDefectAction = nullptr;
  QAction *ViewSurveyDefectAction = nullptr;
  QAction *CreateSurveyDefectJobAction = nullptr;
  QAction *OpenSurveyDefectJobAction = nullptr;
  QAction *OpenSurveyMapAction = nullptr;
  QPushButton *CreateSurveyDefectJobBtn = nullptr;
  QPushButton *ViewSurveyDefectBtn = nullptr;
  QWidget *SurveyDocumentTS = nullptr;
  TDocument *SurveyDocument = nullptr;
  QAction *OpenSurveyDocumentDetailAction = nullptr;

private:
  TLineDialogCall dialogCall(qint64 lineId) const;
  TJobDetailsFrm &m_form;
  bool m_installed = false;
};
