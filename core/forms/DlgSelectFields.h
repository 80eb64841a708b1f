#pragma once

#include "TemplateFrmMenuBase.h"

#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TADOStoredProc;

// The lists of fields the server merges into texts.
enum TSelectFieldsKind { sfSchedule = 0, sfJob = 1, sfEmailTemplate = 2, sfContract = 3, sfEmailResource = 4 };

// The merge-field picker: the fields of one list, several selectable; the
// caller reads them in the order they were selected.
class TSelectFieldsDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TSelectFieldsDlg(QWidget *parent = nullptr);

  int EmailTemplateID = 0;
  // Opens the kind's list; any other value changes nothing.
  Q_INVOKABLE void SetFieldListKind(int kind);
  int FieldListKind() const { return m_kind; }
  // The picked fields' names, in the order they were selected.
  QStringList SelectedFields() const;
  // The picked fields as placeholders, back to back: "<<name>>" for the
  // schedule, contract and template lists, "{{name}}" for job fields and an
  // image reference for e-mail resources.
  Q_INVOKABLE QString Placeholders() const;

  QTableView *FieldGrid = nullptr;
  TADOStoredProc *FieldListSP = nullptr;

private:
  void selectionChanged();
  int m_kind = -1;
  QList<int> m_order; // dataset rows in selection order
};

// Inserts the picker's placeholders at the cursor of a line edit or a
// memo, replacing the selection; nothing when the picker was cancelled or
// nothing was picked. True when something was inserted.
bool InsertFields(QWidget *parent, int kind, QLineEdit *edit, int emailTemplateId = 0);
bool InsertFields(QWidget *parent, int kind, QPlainTextEdit *memo, int emailTemplateId = 0);

// A one-line subject with job-field placeholders.
class TSubjectDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TSubjectDlg(QWidget *parent = nullptr);
  QLineEdit *SubjectEdit = nullptr;
  QPushButton *InsertFieldBtn = nullptr;
};
