#pragma once

#include "TemplateFrmMenuBase.h"

#include <QString>

class QPlainTextEdit;
class QPushButton;
class TGridLink;
class TJobStatusDlg;

// The cell editors of the job-status dialog's grids.

// The colour columns of the status grid: each shows its colour and is
// picked from a colour dialog that also takes custom colours; the
// description shows in the status's own colours.
void InstallStatusColourEditors(TGridLink *statuses, TJobStatusDlg *dialog);
// The value column of the condition grid: the values the condition's
// source and operator offer, or typed text.
void InstallConditionValueEditor(TGridLink *conditions, TJobStatusDlg *dialog);
// The subject and message columns of the notification grid open their
// editors.
void InstallNotificationTextEditors(TGridLink *notifications, TJobStatusDlg *dialog);

// A notification's subject edited with job merge fields; a null string when
// cancelled.
QString EditJobSubject(QWidget *parent, const QString &subject);
// A notification's message, likewise.
QString EditJobMessage(QWidget *parent, const QString &message);

// The message of a notification: a memo with job merge fields.
class TMessageMemoDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  static constexpr int HelpContext = 100350;
  explicit TMessageMemoDlg(QWidget *parent = nullptr);
  QPlainTextEdit *Memo = nullptr;
  QPushButton *InsertFieldBtn = nullptr;
  // Inserts the picked job fields, "{{Field}}" each, at the caret.
  void InsertField();

protected:
  void showEvent(QShowEvent *event) override;
};
