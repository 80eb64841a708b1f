#pragma once

// A child list of a record form: rows of one table that belong to the
// record and are edited inside the form's transaction. Declared once, it
// gives new rows the table's defaults, the parent's key and a key of their
// own, checks each row against the table's validation rules before it is
// posted, brings the search results back after a post, cancel or delete,
// and makes the list's New and Delete actions (enabled in insert and edit).

#include "EditSession.h"
#include "MessageService.h"

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class TADOStoredProc;
class TDataSet;
class TEditSession;

struct TChildListDecl {
  // The rows' table: defaults, validation rules and the key generator.
  QString TableName{};
  QString KeyField{};
  // The field that holds the record's key (the form's PrimaryID).
  QString ParentField{};
  // "Address" gives NewAddressAction and DeleteAddressAction.
  QString Noun{};
  // Other names of the New and Delete actions ("InsertInsuranceAction").
  QString NewActionName{};
  QString DeleteActionName{};
  // The actions' texts.
  QString NewText = QStringLiteral("New");
  QString DeleteText = QStringLiteral("Delete");
  // Asked (Yes/No) before a stored row is deleted; empty: not asked.
  QString DeleteQuestion{};
  // Shown as information when the delete fails; empty: the error itself.
  QString DeleteRefusal{};
  // Deleting a stored row is never allowed; this refusal is shown instead.
  bool NeverDeletes = false;
  TMsgDlgType DeleteQuestionKind = TMsgDlgType::mtConfirmation;
  // A list of the current row of another list (see DeclareDetailDataSet):
  // ParentField takes the master's MasterKey, and a new row first posts the
  // master; without a master row MasterMissing (when given) is said and
  // nothing is added.
  TDataSet *Master = nullptr;
  QString MasterKey{};
  QString MasterMissing{};
  // Rows are checked against the table's validation rules before they are
  // posted (and the search results come back after).
  bool Validated = true;
  // The list's own check before a post (after the rules); false stops the
  // post (it says why).
  std::function<bool(TDataSet &)> CheckRow{};
  // More of a new row, after its keys.
  std::function<void(TDataSet &)> InitRow{};
  // What New does instead of appending one empty row (a picker whose
  // records each become a row); the row being edited is posted first.
  std::function<void()> AddRows{};
  // Deletes the current stored row where Delete alone does not (a
  // procedure that takes the row's own rows with it); the pending rows of
  // the lists that depend on it are cancelled first.
  std::function<void(TDataSet &)> DeleteWith{};
};

// The sum of a numeric field over the visible rows (a footer's total).
double ColumnTotal(const TDataSet &ds, const QString &field);

class TChildList : public QObject {
  Q_OBJECT
public:
  // The list becomes the session's; its window (the session's host)
  // places the actions.
  TChildList(TEditSession *session, TADOStoredProc *dataSet, TChildListDecl decl);

  TADOStoredProc *DataSet() const { return m_dataSet; }
  QAction *NewAction = nullptr;
  QAction *DeleteAction = nullptr;

  // Appends a row (posting the one being edited first).
  void NewRow();
  // Cancels a row being inserted; else asks and deletes the current row.
  void DeleteRow();

private:
  void initRow(TDataSet &ds);
  TEditSession *m_session;
  TSessionHost *m_host;
  TADOStoredProc *m_dataSet;
  TChildListDecl m_decl;
};
