#pragma once

#include "TemplateFrmMenuBase.h"

#include <QDate>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;

// "Add Document": a file to import with its dates. OK is possible only
// once a readable file within the stored-file limit is chosen, and checks
// the file again when pressed (it may have gone or grown meanwhile). The
// caller relabels or hides the dates before showing it and reads the path
// and the dates after OK.
class TSafetyDataSheetDocumentDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TSafetyDataSheetDocumentDlg(QWidget *parent = nullptr);

  // Puts a chosen file's path into the "Document" edit, as Import does.
  void SetFileName(const QString &path);
  QString FileName() const;
  QDate StartDate() const;
  QDate EndDate() const;
  // Why the file cannot be imported; empty when it can.
  QString FileRefusal() const;

  // The file-open dialog of Import; tests and callers may give their own.
  std::function<QString(QWidget *parent)> ChooseFile;

  QLineEdit *DocumentEdit = nullptr;
  QPushButton *ImportBtn = nullptr;
  QLabel *StartDateLbl = nullptr;
  QLabel *EndDateLbl = nullptr;
  TDateEdit *StartDatePicker = nullptr;
  TDateEdit *EndDatePicker = nullptr;

protected:
  void OkClicked() override;

private:
  void fileChanged();
};
