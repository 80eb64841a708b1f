#pragma once

#include "TemplateFrmMenuBase.h"

class QPlainTextEdit;
class QPushButton;
class QTableView;
class TADOStoredProc;
class TsaADOConnection;

// Edits the description templates of every job type in one list, in one
// transaction on the dialog's own connection: OK commits, Cancel undoes.
class TJobTypeTemplateDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TJobTypeTemplateDlg(QWidget *parent = nullptr);
  ~TJobTypeTemplateDlg() override;

  TsaADOConnection *TemplateConnection = nullptr;
  TADOStoredProc *JobTypeSP = nullptr;
  QTableView *JobTypeGrid = nullptr;
  QPlainTextEdit *TemplateMemo = nullptr;
  QPushButton *AddFieldBtn = nullptr;

  // Inserts a field built in the field dialog at the memo's caret.
  void AddFieldBtnClick();
  // The field text put at the caret (replacing a selection), the current
  // job type put into edit first.
  void InsertFieldText(const QString &text);

protected:
  void showEvent(QShowEvent *event) override;
};
