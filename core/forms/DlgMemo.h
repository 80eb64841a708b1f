#pragma once

#include "TemplateFrmMenuBase.h"

class QPlainTextEdit;

// A long text of a record (a job's root cause, a docket line's notes) in a
// memo of its own; read-only shows Close alone.
class TMemoDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  TMemoDlg(const QString &caption, const QString &text, bool readOnly, QWidget *parent = nullptr);
  QString Text() const;
  QPlainTextEdit *Memo = nullptr;
};
