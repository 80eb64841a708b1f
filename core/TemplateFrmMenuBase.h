#pragma once

#include <QDialog>

class QPushButton;
class QWidget;

// The OK/Cancel dialog every dialog of the program descends from: a body for
// the dialog's own controls and a bottom row with the two buttons.
class TTemplateMenuBaseDlg : public QDialog {
  Q_OBJECT
public:
  explicit TTemplateMenuBaseDlg(QWidget *parent = nullptr);

  // Where a dialog puts its controls.
  QWidget *Body() const { return m_body; }
  QWidget *ButtonsPnl = nullptr;
  QPushButton *TemplateOkBtn = nullptr;
  QPushButton *TemplateCancelBtn = nullptr;

protected:
  // OK's work; the default closes the dialog with OK. Dialogs whose OK checks
  // first override it and accept() themselves.
  virtual void OkClicked();
  // Places the two buttons for the dialog's width: side by side at the right,
  // or centred when the dialog is narrow.
  void FormShow();
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QWidget *m_body = nullptr;
};

// A dialog of the application; adds nothing to its template.
class TProjectTemplateMenuBaseDlg : public TTemplateMenuBaseDlg {
  Q_OBJECT
public:
  using TTemplateMenuBaseDlg::TTemplateMenuBaseDlg;
};
