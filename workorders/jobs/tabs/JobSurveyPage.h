#pragma once

#include <QObject>
#include <QUrl>

class QAction;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
class TADOStoredProc;
class TJobDetailsFrm;

// The survey job's answers ("Survey (n)") and the defects raised from the
// current answer. Both are the compliance subsystem's, read on the job's
// connection once its procedures are installed; until then the lists stay
// empty and the commands disabled.
class TJobSurveyPage : public QObject {
  Q_OBJECT
public:
  explicit TJobSurveyPage(TJobDetailsFrm &form);

  // Whether the compliance subsystem's survey lists are installed.
  bool Installed() const { return m_installed; }
  // The directions to the current answer's place on the public map; empty
  // without an answer or its position.
  QUrl SurveyMapUrl() const;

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

private:
  bool m_installed = false;
};
