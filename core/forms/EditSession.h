#pragma once

// The data of one record form or dialog, apart from its window: the
// connection it edits on, the edit's transaction, the lists it edits, their
// bindings, the save pipeline and the state × rights table.
//
// A session on a connection of its own runs each edit in a transaction; a
// session that borrows its caller's connection (a dialog working inside the
// edit of the form that opened it) runs its edit under a named savepoint,
// so that its Cancel undoes exactly the dialog's work, rows it already
// posted or deleted included, and leaves the caller's edit as it was.
//
// Nothing unsaved is dropped: every dataset edited on the session's
// connection by the session's window (a QObject below it) belongs to the
// session from its first edit. Save posts each (or stops, naming the list
// that was refused); Cancel cancels each; closing a list that holds an edit
// (a list re-read because its source moved) posts it first. A dataset
// edited on the connection that no session owns, or a list of a window in
// the middle of its edit edited on a connection no session edits on, fails
// loudly when ownership is checked (debug builds and the tests).

#include "CommittedList.h"
#include "FormActions.h"
#include "ProcCall.h"
#include "SavePipeline.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemModel;
class TADOConnection;
class TADOStoredProc;
class TColumnTotals;
class TKeyTreeModel;
class TPivotTable;
struct TColumnTotal;
struct TKeyTreeDecl;
struct TPivotDecl;
class TDataSet;
class TFieldBindings;
class TStateRightsTable;

// Adds next to what an event of a dataset already does, after it.
void ChainEvent(std::function<void(TDataSet &)> &slot, std::function<void(TDataSet &)> next);

// What a session needs of the window that shows it.
class TSessionHost {
public:
  virtual ~TSessionHost() = default;
  virtual QWidget *HostWidget() = 0;
  // A command of the window (a list's New and Delete).
  virtual QAction *DeclareSessionAction(const TActionDecl &decl) = 0;
  // The key of the record the session edits (the parent of its child lists).
  virtual QVariant RecordKey() const = 0;
  // A row checked against its table's rules before it is posted; the
  // failures are shown. False stops the post.
  virtual bool ValidateRow(TDataSet &row, const QString &table) = 0;
  // A row passed its checks and is about to be written.
  virtual void RowChecked() {}
  // A row was cancelled or deleted: the window's checks are over.
  virtual void RowDone() {}
  // A list about to be worked on that waits for its page: the page shows.
  virtual bool ReadNow(TDataSet *list) { return list != nullptr; }
};

// Where a list's parameter comes from.
struct TDependentDecl {
  // The list's objectName; empty: its procedure's name.
  QString Name{};
  // The record or a list whose field gives the parameter.
  TDataSet *Source = nullptr;
  QString SourceField{};
  // The list's parameter; empty: "@" + SourceField.
  QString Param{};
  // Re-read when Source moves to another row (a detail of a master list),
  // and when it opens or closes.
  bool FollowsRow = true;
  // Re-read when SourceField changes in Source's current row (a list that
  // follows a chosen field of the record).
  bool FollowsField = false;
  // Fields of Source cleared when SourceField changes (a contact when the
  // company changes).
  QStringList ClearOnChange{};
  // A field of Source filled with the list's CandidateKey when, after the
  // field changed, the list has exactly one row.
  QString FillOnlyCandidate{};
  QString CandidateKey{};
  // A source of the window's own instead (a tree's current node): the
  // window calls Reread when it changes.
  std::function<QVariant()> Key{};
};

// One input of a list and where its value comes from: a field of the record
// or of another list's current row (Source and SourceField), a filter
// control of the window (Control: a combo box's chosen item, a line edit's
// text, a check box's tick), or a value of the window's own (Value). The
// list is read again whenever any of its inputs changes.
struct TListInput {
  // The procedure's input, by name ("SiteID").
  QString Param{};
  TDataSet *Source = nullptr;
  QString SourceField{};
  QWidget *Control = nullptr;
  std::function<QVariant()> Value{};
};

class TEditSession : public QObject {
  Q_OBJECT
public:
  explicit TEditSession(QObject *parent = nullptr);
  // An edit still open is undone on the server (Discard).
  ~TEditSession() override;

  // --- the connection
  // A connection of its own: a transaction per edit.
  void SetConnection(TADOConnection *connection);
  // The caller's connection: a named savepoint per edit.
  void Borrow(TADOConnection *connection);
  void Borrow(TEditSession &caller) { Borrow(caller.Connection()); }
  TADOConnection *Connection() const { return m_connection; }
  bool Borrowed() const { return m_borrowed; }
  void SetHost(TSessionHost *host) { m_host = host; }
  TSessionHost *Host() const { return m_host; }

  // --- the edit
  // Starts the edit: a transaction on its own connection (one already open
  // is joined), a savepoint on a borrowed one (or a transaction when the
  // caller has none open).
  void Begin();
  // The same, for a window whose edit lasts from its opening: on its own
  // connection the transaction takes a server session only at the edit's
  // first write (see TADOConnection::BeginTransOnWrite), so a window only
  // looked at holds none.
  void BeginOnWrite();
  bool Editing() const { return m_editing; }
  // Ends the edit keeping its work: the commit, or the savepoint released
  // into the caller's transaction.
  void Commit();
  // Cancels every pending row, then undoes the edit's work on the server.
  void Rollback();
  // The same, ignoring a connection that is gone.
  void RollbackQuietly();
  // Undoes the edit on the server only, ignoring a connection that is gone:
  // for a window that is going, whose lists and widgets go with it and must
  // not be called back while they do.
  void Discard();
  // A typed call on the session's connection, inside its edit.
  TProcCall Call(const QString &procedure, TProcCall::Inputs inputs = {});

  // --- a lost server session
  // A restarted server or a dropped connection ends the edit's server
  // session and its transaction with it; what the user typed stays on
  // screen for a new Save, which begins the edit again on a new session.
  // The record whose typed values outlive that: its values as the edit
  // began are kept, to tell which fields the user changed.
  void TrackRecord(TDataSet *record);
  // Whether the edit began and its transaction is gone with its session.
  bool TransactionLost();
  // The loss has been told: the next Save resumes the edit.
  bool Lost() const { return m_lost; }
  void MarkLost() { m_lost = true; }
  // Resumes a lost edit: the connection opened again (joined to the
  // login again) and a new edit begun on it. Throws when the server cannot
  // be reached (an abort when the user was told).
  void Resume();
  // Writes what is typed into the datasets (false: an editor refused).
  bool CommitEditors();
  // The tracked record's values now, as typed.
  QVariantList TrackedValues() const;
  // Whether the edit changed anything: a field of the tracked record other
  // than ignored (the lock the edit writes and clears), or a row written or
  // deleted by one of its lists or by a dialog editing inside it.
  bool Changed(const QStringList &ignored = {}) const;
  // Puts the values the user changed (typed, against the values as the edit
  // began) on the tracked record, read again and in edit or insert; fields
  // the user did not touch keep what the database holds now. appending:
  // the record is new, every value typed counts.
  void RestoreTyped(const QVariantList &typed, bool appending);

  // --- the lists
  // A list of the record, opened with the record's key as keyParam (empty:
  // "@" + the record's key field, set by the window).
  TADOStoredProc *DeclareRecordDataSet(const QString &procedure, const QString &keyParam = {});
  const std::vector<TADOStoredProc *> &RecordDataSets() const { return m_recordDataSets; }
  const QString &KeyParamOf(size_t index) const { return m_keyParams[index]; }
  // A list whose parameter comes from a field of the record, of another
  // list's current row, or of the window (see TDependentDecl).
  TADOStoredProc *DeclareDependentList(const QString &procedure, TDependentDecl decl);
  // A detail: the parameter is the master's key.
  TADOStoredProc *DeclareDetail(const QString &procedure, TDataSet *master, const QString &masterKey,
                                const QString &keyParam = {});
  // A list with several inputs (see TListInput): read again when a source
  // opens or moves to another row, when a source's field changes in its
  // current row, or when a control changes. An empty source gives null; a
  // closed one closes the list.
  TADOStoredProc *DeclareList(const QString &procedure, std::vector<TListInput> inputs);
  // A list read as committed on the main connection, outside the edit, and
  // counted for its page's caption (see TCommittedList).
  TCommittedList *DeclareCommittedList(TCommittedListDecl decl);
  // A list whose rows the server changes when rows of other lists are
  // written (a posted contact marks the debtors sent with it; a posted
  // status changes the statuses offered): read again where it stands after
  // each post or delete of one of writers, unless it holds an edit.
  void RefreshAfterWrites(TDataSet *list, std::vector<TDataSet *> writers);
  // Reads a dependent list again for its source's current value; a list
  // holding an edit posts it first.
  void Reread(TDataSet *list);
  // Cancels the pending rows of the lists that depend on master, and theirs.
  void CancelDependents(TDataSet *master);
  // An editable list of the session: posted by Save, cancelled by Cancel,
  // never closed with an edit in it. caption names it when it is refused (a
  // list owned already takes the caption).
  void Own(TDataSet *list, const QString &caption = {});
  bool Owns(const TDataSet *list) const;
  QString CaptionOf(const TDataSet *list) const;
  // The lists the session owns, in the order they are posted.
  std::vector<TDataSet *> OwnedLists() const;
  // The bindings of one dataset's editors, made on first use.
  TFieldBindings *BindingsFor(TDataSet *dataSet);
  const std::vector<TFieldBindings *> &Bindings() const { return m_bindings; }

  // Writes what is typed but not written yet (false: an editor refused),
  // then posts every list holding an edit but except (the record's row,
  // which the save posts last). A list that is refused stops it: an abort
  // passes (its rules have said why), any other failure is thrown as
  // ESaveStepFailed naming the list by its caption.
  bool PostAll(TDataSet *except = nullptr);
  // Cancels the pending row of every list, dependents first.
  void CancelAll();
  // Whether any list holds an unposted row.
  bool HasPendingRows() const;

  // --- grids
  // An editable pivot over (row, column, value) rows of the session: a cell
  // typed in its grid is written to its row by key (updated, or added by
  // decl.NewCell) inside the edit, so Save keeps it and Cancel undoes it.
  // The cells become the session's list (named caption); a grid row still
  // being typed is written before Save posts and dropped by Cancel.
  TPivotTable *DeclarePivot(TPivotDecl decl, const QString &caption = {});
  // Sums and counts under a grid's columns, kept while rows are typed.
  TColumnTotals *DeclareTotals(QAbstractItemModel *grid, std::vector<TColumnTotal> totals);
  // A tree over a list whose rows name their parent's key.
  TKeyTreeModel *DeclareTree(TKeyTreeDecl decl);

  // --- the save and the rights
  TSavePipeline Pipeline;
  // Made on first use; hasRight reads one right of the user.
  TStateRightsTable *Rights(std::function<bool(const QString &)> hasRight = {});
  // The table when one was made; null otherwise.
  TStateRightsTable *RightsTable() const { return m_rights; }

  // --- ownership checks
  // Whether a dataset edited on a session's connection that no session
  // owns throws (on in debug builds; the tests turn it on).
  static void SetOwnershipChecked(bool checked);
  static bool OwnershipChecked();

private:
  // The caption given to Own; empty when none was.
  QString ownCaption(const TDataSet *list) const;
  void rollbackServer();
  struct TDependent {
    TADOStoredProc *DataSet;
    TDependentDecl Decl;
  };
  struct TInputList {
    TADOStoredProc *DataSet;
    std::vector<TListInput> Inputs;
    // The values it was last read for.
    mutable std::vector<QVariant> ReadFor;
  };
  void rereadInputs(const TInputList &l, bool force);
  struct TOwned {
    QPointer<TDataSet> List;
    QString Caption;
  };
  void registerConnection();
  void connectLists();
  void unregisterConnection();
  void reread(const TDependent &d, bool force);
  void fieldChanged(const TDependent &d, int field);
  static void editGuard(TDataSet &ds);

  QPointer<TADOConnection> m_connection;
  // The connection the session is registered under (gone or not).
  const TADOConnection *m_registered = nullptr;
  bool m_borrowed = false;
  bool m_editing = false;
  bool m_lost = false;
  QPointer<TDataSet> m_tracked;
  QVariantList m_trackedBase;
  // Rows the lists (and the dialogs inside the edit) wrote since Begin.
  int m_listWrites = 0;
  // A borrowed connection without the caller's transaction: the session
  // began one of its own.
  bool m_ownTransaction = false;
  QByteArray m_savepoint;
  bool m_cancelling = false;
  TSessionHost *m_host = nullptr;
  std::vector<TADOStoredProc *> m_recordDataSets;
  std::vector<QString> m_keyParams;
  std::vector<std::unique_ptr<TDependent>> m_dependents;
  std::vector<std::unique_ptr<TInputList>> m_inputLists;
  std::vector<TOwned> m_owned;
  std::vector<QPointer<TPivotTable>> m_pivots;
  std::vector<TFieldBindings *> m_bindings;
  TStateRightsTable *m_rights = nullptr;
};

// The edit session that a dataset belongs to; null when none.
TEditSession *SessionOf(const TDataSet *list);
