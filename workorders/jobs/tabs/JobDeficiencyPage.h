#pragma once

#include <QObject>

class QPlainTextEdit;
class QPushButton;
class QString;
class QTabWidget;
class QTableView;
class QWidget;
class TADOStoredProc;
class TJobDetailsFrm;

// The job's deficiencies ("Deficiency", a page whose tab never shows): rows
// that come from the inspectors' devices, read with the job on its
// connection and written by its Save. The form adds and deletes none; in
// the job's edit the texts of the current one take more from a standard
// deficiency of the current job asset's type (Deficiency Lookup). The
// deficiencies are the compliance subsystem's: until its procedures are
// installed the list stays empty and the lookup disabled.
class TJobDeficiencyPage : public QObject {
  Q_OBJECT
public:
  explicit TJobDeficiencyPage(TJobDetailsFrm &form);

  bool Installed() const { return m_installed; }
  // Opens the lookup on the current job asset; OK adds the chosen
  // deficiency's action to the job description and its comment to the
  // deficiency comment of the current deficiency, and posts it.
  void DeficiencyLookup();
  // The chosen texts added to the current deficiency and posted; a row the
  // server refuses is put back as it was, and false is returned.
  bool AddLookupTexts(const QString &comment, const QString &action);

  QWidget *DeficiencyTS = nullptr;
  TADOStoredProc *JobDeficiencySP = nullptr;
  QTableView *DeficiencyGrid = nullptr;
  QWidget *JobDeficiencyDetailPnl = nullptr;
  QTabWidget *DeficiencyPageControl = nullptr;
  QPlainTextEdit *DeficiencyJobDescMemo = nullptr;
  QPlainTextEdit *DeficiencyDescMemo = nullptr;
  QPushButton *DeficiencyLookupBtn = nullptr;

private:
  TJobDetailsFrm &m_form;
  bool m_installed = false;
};
