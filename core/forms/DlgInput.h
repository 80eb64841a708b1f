#pragma once

#include "TemplateFrmMenuBase.h"

class QLabel;
class QPlainTextEdit;

// Asks for a text of several lines under a prompt; OK only.
class TInputDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TInputDlg(QWidget *parent = nullptr);

  QWidget *Panel1 = nullptr;
  QLabel *PromptLbl = nullptr;
  QPlainTextEdit *InputEdit = nullptr;

  void SetPrompt(const QString &Caption, const QString &Prompt);
  // The lines typed, each followed by a line break.
  QString GetText() const;
};

extern TInputDlg *InputDlg;
