#pragma once

#include "DataSetModel.h"
#include "Field.h"
#include "TemplateFrmMenuBase.h"

#include <QSize>
#include <span>
#include <vector>

class QCheckBox;
class QTableView;
class TADOConnection;
class TADOStoredProc;
class TDeclaredEnabling;
class TMemTable;

// A field of a defect list and the column of the dialog's memory table it
// fills.
struct TDefectJobField {
  const char16_t *Table;
  const char16_t *Listed;
  TFieldType Type;
  int Size;
};

// The base of the dialogs that make one new repair job of a job's defects:
// the defects the server lists fill a memory table whose "L_Selected"
// column is the user's tick ("Check All" ticks or clears every row), those
// that earlier jobs found are grey. OK makes the job of the ticked defects
// on the server in one statement (CreateJob), so either all are linked or
// nothing is made; a refusal is shown and the dialog stays open with its
// ticks. With nothing ticked OK closes and makes nothing.
class TDefectJobDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  // The repair job OK made; 0 when none.
  qint64 CreatedJobID() const { return m_created; }

  QTableView *DefectGrid = nullptr;
  QCheckBox *CheckAllCB = nullptr;

protected:
  struct TDecl {
    const char *Name;
    QString Title;
    QSize Size;
    // The list's dataset and procedure (taking "JobID"), the memory table.
    const char *ListName;
    const char *Procedure;
    const char *TableName;
    std::span<const TDefectJobField> Fields;
    std::vector<TGridColumn> Columns;
    // The memory table's column of a defect's key.
    const char16_t *KeyField;
  };
  TDefectJobDlg(QWidget *parent, const TDecl &decl);

  // Lists the job's defects on connection, none ticked.
  void LoadDefects(TADOConnection *connection, qint64 jobId);
  // Makes the repair job of the ticked defects (their keys as an array
  // literal, "{1,2}") on the server; the new job's key.
  virtual qint64 CreateJob(const QString &defectIds) = 0;
  void OkClicked() override;

  TADOStoredProc *m_list = nullptr;
  TMemTable *m_rows = nullptr;
  TADOConnection *m_connection = nullptr;
  qint64 m_jobId = 0;

private:
  void checkAll(bool checked);

  std::span<const TDefectJobField> m_fields;
  const char16_t *m_keyField;
  qint64 m_created = 0;
  // OK is making the job.
  bool m_creating = false;
  TDeclaredEnabling *m_enabling = nullptr;
};
