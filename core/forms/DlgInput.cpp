/*
 * Puts a wrapped prompt above a multi-line edit and returns what was typed as lines ended by line
 * feeds. SetPrompt gives the title and the prompt, both empty until then, and GetText reads the
 * edit as it stands at the call.
 */
#include "DlgInput.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TInputDlg *InputDlg = nullptr;

TInputDlg::TInputDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("InputDlg"));
  setWindowTitle(QString());
  Panel1 = new QWidget(Body());
  Panel1->setObjectName(QStringLiteral("Panel1"));
  PromptLbl = new QLabel(Panel1);
  PromptLbl->setObjectName(QStringLiteral("PromptLbl"));
  PromptLbl->setWordWrap(true);
  auto *panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(8, 8, 8, 4);
  panelLayout->addWidget(PromptLbl);
  InputEdit = new QPlainTextEdit(Body());
  InputEdit->setObjectName(QStringLiteral("InputEdit"));
  InputEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto *layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel1);
  layout->addWidget(InputEdit, 1);
  TemplateCancelBtn->hide();
  resize(400, 260);
}

void TInputDlg::SetPrompt(const QString &Caption, const QString &Prompt) {
  setWindowTitle(Caption);
  PromptLbl->setText(Prompt);
}

QString TInputDlg::GetText() const {
  // "a\nb" and "a\nb\n" both give "a\nb\n", while "a\n\n" keeps its blank line. An empty edit
  // splits into one empty string, which is dropped, so the result is empty.
  QStringList lines = InputEdit->toPlainText().split(QLatin1Char('\n'));
  // A break after the last line starts no line of its own.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  QString text;
  for (const QString &line : lines)
    text += line + QLatin1Char('\n');
  return text;
}
