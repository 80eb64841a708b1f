/*
 * Fills a dialog with one plain-text memo, editable or read-only as the constructor is told, and
 * returns its current content through Text().
 */
#include "DlgMemo.h"

#include "Utf8.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TMemoDlg::TMemoDlg(const QString &caption, const QString &text, bool readOnly, QWidget *parent)
    : TProjectTemplateMenuBaseDlg(parent) {
  setWindowTitle(caption);
  setSizeGripEnabled(true);
  Memo = new QPlainTextEdit(Body());
  Memo->setObjectName(S("Memo"));
  Memo->setPlainText(text);
  Memo->setReadOnly(readOnly);
  auto *body = new QVBoxLayout(Body());
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(Memo);
  // Without OK the Cancel button is the one left to close the dialog, hence its new caption.
  TemplateOkBtn->setVisible(!readOnly);
  if (readOnly)
    TemplateCancelBtn->setText(S("Close"));
  resize(561, 396);
}

QString TMemoDlg::Text() const { return Memo->toPlainText(); }
