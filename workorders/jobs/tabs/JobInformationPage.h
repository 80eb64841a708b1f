#pragma once

#include <QObject>

class QAction;
class QLayout;
class QTableView;
class QWidget;
class TADOStoredProc;
class TChildList;
class TJobDetailsFrm;

// The job's "Information": the training courses and the certificates the
// work requires, each list edited inside the job's edit, with the job
// type's attributes below them (see FrmJobDetailsAttributes.cpp).
class TJobInformationPage : public QObject {
  Q_OBJECT
public:
  explicit TJobInformationPage(TJobDetailsFrm &form);

  QWidget *InformationTS = nullptr;
  // Where more of the page goes, below the lists (inside the page's own
  // scrolling once the page is the form's).
  QLayout *Content = nullptr;
  // Active courses and certificates to pick from, on the main connection.
  TADOStoredProc *ListTrainingSP = nullptr;
  TADOStoredProc *ListCertificateSP = nullptr;
  TADOStoredProc *JobTrainingSP = nullptr;
  TADOStoredProc *JobCertificateSP = nullptr;
  TChildList *Trainings = nullptr;
  TChildList *Certificates = nullptr;
  QTableView *TrainingGrid = nullptr;
  QTableView *CertificateGrid = nullptr;
  QAction *NewTrainingAction = nullptr;
  QAction *DeleteTrainingAction = nullptr;
  QAction *NewCertificateAction = nullptr;
  QAction *DeleteCertificateAction = nullptr;
  QAction *OpenTrainingAction = nullptr;
};
