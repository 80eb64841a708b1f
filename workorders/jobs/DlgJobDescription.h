#pragma once

#include "DlgMemo.h"
#include "TemplateFrmMenuBase.h"

class QPlainTextEdit;
class TDeclaredEnabling;
class QPushButton;
class QSplitter;
class QToolButton;

// The job's description and the text its invoice carries, each in a large
// memo. Callers: create it, LoadTexts, exec; OK gives both texts, the result
// ClearInvoiceResult clears the invoice description.
class TJobDescriptionDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  // The result of "Clear Invoice Description".
  static constexpr int ClearInvoiceResult = 3;

  explicit TJobDescriptionDlg(QWidget *parent = nullptr);

  // Read-only: only Close, nothing to copy or clear.
  void LoadTexts(const QString &JobDescription, const QString &InvoiceDescription, bool ReadOnly);
  QString GetJobDescription() const;
  QString GetInvoiceDescription() const;

  QPlainTextEdit *JobDescriptionMemo = nullptr;
  QPlainTextEdit *InvoiceDescriptionMemo = nullptr;
  QToolButton *CopyBtn = nullptr;
  QPushButton *ClearInvoiceBtn = nullptr;
  QSplitter *Splitter = nullptr;

protected:
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void CopyBtnClick();
  void placeClearButton();

  TDeclaredEnabling *m_enabling = nullptr;
};

// A long text of the job (its root cause) in a memo of its own.
using TJobMemoDlg = TMemoDlg;
