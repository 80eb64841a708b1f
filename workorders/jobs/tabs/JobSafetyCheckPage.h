#pragma once

#include <QObject>

class QGroupBox;
class QLabel;
class QTableView;
class QWidget;
class TADOStoredProc;
class TJobDetailsFrm;

// The job's safety checks ("Safety Check (n)"), read only: each check with
// its technician's sign-off and its answers. They are the compliance
// subsystem's, read on the job's connection once its procedures are
// installed; until then the lists stay empty.
class TJobSafetyCheckPage : public QObject {
  Q_OBJECT
public:
  explicit TJobSafetyCheckPage(TJobDetailsFrm &form);

  bool Installed() const { return m_installed; }

  QWidget *SafetyCheckTS = nullptr;
  TADOStoredProc *SafetyCheckSP = nullptr;
  TADOStoredProc *SafetyCheckAnswerSP = nullptr;
  QTableView *SafetyCheckGrid = nullptr;
  QTableView *SafetyCheckAnswerGrid = nullptr;
  QGroupBox *SignaturePnl = nullptr;
  QLabel *SignatureImage = nullptr;

private:
  void showSignature();

  bool m_installed = false;
};
