#pragma once

#include "EditSession.h"
#include "FormActions.h"
#include "Money.h"

#include <QColor>
#include <QDialog>

class QMenuBar;
class QPushButton;
class QTableView;
class QWidget;
class TDataSet;
namespace FormBuilder {
class TPageParts;
}

// What every form of the program shares, whatever its Qt base (dialog, main
// window or child window): the menu look, sortable and coloured grids,
// lightened highlight colours and rights applied to its actions. Each form
// base derives from it next to its Qt class and hands it itself.
class TTemplateMenuBaseFrm {
public:
  explicit TTemplateMenuBaseFrm(QWidget *form);
  virtual ~TTemplateMenuBaseFrm() = default;
  TTemplateMenuBaseFrm(const TTemplateMenuBaseFrm &) = delete;
  TTemplateMenuBaseFrm &operator=(const TTemplateMenuBaseFrm &) = delete;

  // Runs once the form's controls exist (derived forms call it at the end of
  // their own creation, calling the inherited one first): gives the menus
  // their look and the grids title sorting and cell colours. A form that did
  // not call it gets it when first shown.
  virtual void FormCreate();
  bool FormCreated() const { return m_formCreated; }

  // A highlight made lighter; only displays of class 4 and 5 show it.
  QColor LightenColor(const QColor &color) const;
  // 0..5 from the bits per pixel of the form's screen.
  int GetColorDepthClass() const;
  static QColor LightenColor(const QColor &color, int colorDepthClass);
  static int ColorDepthClass(int bitsPerPixel);

  // Enables or disables the form's actions from rights rows (ActionName,
  // Allow): Allow 1 enables, anything else disables; rows that name no
  // action of the form are skipped and actions without a row keep their
  // state. A stored procedure is opened for the user and the form's class
  // name first; any other dataset is read as it is. Proc stays open.
  void ApplySecurity(qint64 UserID, TDataSet &Proc);

  // The title click of a grid: posts the grid's pending edit (a failure is
  // shown and ends the click), then sorts by the field.
  void GridTitleButtonClick(QTableView *grid, const QString &FieldName);
  // "Field ASC", or "Field DESC" when it was already "Field ASC"; keeps the
  // current row, and ignores a failing sort.
  static void SortStoredProc(TDataSet &Proc, const QString &FieldName);
  // Gives a grid over a dataset title sorting and the cell colours; FormCreate
  // does it for the grids it finds, forms call it for grids made later.
  void SetupGrid(QTableView *grid);
  // The menu look for the form's menus and menu bar.
  void SetupOwnerDrawMenus(QMenuBar *MainMenu);

  QWidget *Form() const { return m_form; }

protected:
  // For the Qt bases' show events.
  void EnsureFormCreated();

private:
  QWidget *m_form;
  bool m_formCreated = false;
};

// The OK/Cancel dialog every dialog of the program descends from: a body for
// the dialog's own controls and a bottom row with the two buttons.
class TTemplateMenuBaseDlg : public QDialog, public TTemplateMenuBaseFrm, public TSessionHost {
  Q_OBJECT
public:
  explicit TTemplateMenuBaseDlg(QWidget *parent = nullptr);

  // The dialog's data. A dialog that edits borrows its caller's connection
  // (Session->Borrow) and begins its edit: OK then runs the save pipeline
  // and keeps the dialog's work in the caller's edit; Cancel (or closing the
  // window) undoes exactly what the dialog did, rows it posted included.
  TEditSession *Session = nullptr;
  // OK's save: the lists posted, the steps run, the savepoint released.
  // False (the dialog stays open) when a step or a list refuses.
  bool SaveSession();

  // --- TSessionHost
  QWidget *HostWidget() override { return this; }
  QAction *DeclareSessionAction(const TActionDecl &decl) override { return DeclareAction(decl); }
  QVariant RecordKey() const override { return QVariant(); }
  bool ValidateRow(TDataSet &, const QString &) override { return true; }
  // Closing without OK undoes the dialog's edit.
  void reject() override;

  // Where a dialog puts its controls.
  QWidget *Body() const { return m_body; }
  // A command of the dialog, run under the forms' error policy; the dialog
  // places it (a menu, a button from Parts()).
  QAction *DeclareAction(const TActionDecl &decl);
  // Grids and buttons of the dialog's body.
  FormBuilder::TPageParts Parts();
  QWidget *ButtonsPnl = nullptr;
  QPushButton *TemplateOkBtn = nullptr;
  QPushButton *TemplateCancelBtn = nullptr;

protected:
  // OK's work; the default closes the dialog with OK. Dialogs whose OK checks
  // first override it and accept() themselves.
  virtual void OkClicked();
  // Cancel's work; the default closes the dialog with Cancel.
  virtual void CancelClicked();
  // OK of a dialog that edits one line of table in its caller's edit: what
  // is typed is taken, a line lacking a field the table requires is refused
  // with the message (the dialog stays open, nothing is written), and the
  // line is saved into the caller's edit (SaveSession); then it closes.
  void AcceptLine(TDataSet &line, const QString &table);
  // The rate of the tax code the line's field names, from a list of tax
  // codes (TaxCodeID, Rate); nothing without a code, a list or a rate.
  static TMoney TaxRateOf(TDataSet *taxCodes, const TDataSet &line, const char16_t *taxCodeField);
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
