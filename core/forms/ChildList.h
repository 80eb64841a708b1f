#pragma once

// A child list of a record form: rows of one table that belong to the
// record and are edited inside the form's transaction. Declared once, it
// gives new rows the table's defaults, the parent's key and a key of their
// own, checks each row against the table's validation rules before it is
// posted, brings the search results back after a post, cancel or delete,
// and makes the list's New and Delete actions (enabled in insert and edit).

#include <QObject>
#include <QString>

class QAction;
class TADOStoredProc;
class TDataSet;
class TProjectTemplateMaintenanceFrm;

struct TChildListDecl {
  // The rows' table: defaults, validation rules and the key generator.
  QString TableName{};
  QString KeyField{};
  // The field that holds the record's key (the form's PrimaryID).
  QString ParentField{};
  // "Address" gives NewAddressAction and DeleteAddressAction.
  QString Noun{};
  // Asked (Yes/No) before a stored row is deleted; empty: not asked.
  QString DeleteQuestion{};
  // Shown as information when the delete fails; empty: the error itself.
  QString DeleteRefusal{};
  // Deleting a stored row is never allowed; this refusal is shown instead.
  bool NeverDeletes = false;
};

class TChildList : public QObject {
  Q_OBJECT
public:
  TChildList(TProjectTemplateMaintenanceFrm *form, TADOStoredProc *dataSet, TChildListDecl decl);

  TADOStoredProc *DataSet() const { return m_dataSet; }
  QAction *NewAction = nullptr;
  QAction *DeleteAction = nullptr;

  // Appends a row (posting the one being edited first).
  void NewRow();
  // Cancels a row being inserted; else asks and deletes the current row.
  void DeleteRow();

private:
  void initRow(TDataSet &ds);
  TProjectTemplateMaintenanceFrm *m_form;
  TADOStoredProc *m_dataSet;
  TChildListDecl m_decl;
};
