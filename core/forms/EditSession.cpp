#include "EditSession.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "Connection.h"
#include "DataSetGuard.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "GridLink.h"
#include "KeyTreeModel.h"
#include "PivotTable.h"
#include "Savepoint.h"
#include "StateRightsTable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QWidget>

namespace {

#ifdef NDEBUG
bool g_ownershipChecked = false;
#else
bool g_ownershipChecked = true;
#endif

// The sessions editing on each connection, innermost last.
QHash<const TADOConnection *, QList<QPointer<TEditSession>>> &registry() {
  static QHash<const TADOConnection *, QList<QPointer<TEditSession>>> sessions;
  return sessions;
}

int g_savepointSerial = 0;

bool holdsEdit(const TDataSet &ds) {
  return ds.Active() && (ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert);
}

QString listName(const TDataSet *list) {
  const QString name = list->objectName();
  return name.isEmpty() ? QStringLiteral("a list") : name;
}

} // namespace

void ChainEvent(std::function<void(TDataSet &)> &slot, std::function<void(TDataSet &)> next) {
  if (!slot) {
    slot = std::move(next);
    return;
  }
  slot = [first = std::move(slot), next = std::move(next)](TDataSet &ds) {
    first(ds);
    next(ds);
  };
}

TEditSession::TEditSession(QObject *parent) : QObject(parent) {
  setObjectName(QStringLiteral("EditSession"));
  DataSetEditGuard = &TEditSession::editGuard;
}

TEditSession::~TEditSession() {
  // The session dies with its window's children: the lists may be gone
  // already, so only the server's side is undone.
  if (m_editing)
    Discard();
  unregisterConnection();
}

void TEditSession::SetOwnershipChecked(bool checked) { g_ownershipChecked = checked; }
bool TEditSession::OwnershipChecked() { return g_ownershipChecked; }

// --- the connection ----------------------------------------------------------------

void TEditSession::registerConnection() {
  m_registered = m_connection;
  if (m_registered)
    registry()[m_registered].append(this);
}

void TEditSession::unregisterConnection() {
  if (!m_registered)
    return;
  auto it = registry().find(std::exchange(m_registered, nullptr));
  if (it == registry().end())
    return;
  it->removeAll(QPointer<TEditSession>(this));
  it->removeAll(QPointer<TEditSession>());
  if (it->isEmpty())
    registry().erase(it);
}

void TEditSession::SetConnection(TADOConnection *connection) {
  unregisterConnection();
  m_connection = connection;
  m_borrowed = false;
  registerConnection();
  connectLists();
}

void TEditSession::Borrow(TADOConnection *connection) {
  unregisterConnection();
  m_connection = connection;
  m_borrowed = true;
  registerConnection();
  connectLists();
}

void TEditSession::connectLists() {
  // Lists declared before the connection was known run on it.
  for (TADOStoredProc *ds : m_recordDataSets)
    if (!ds->Connection())
      ds->SetConnection(m_connection);
  for (const auto &d : m_dependents)
    if (!d->DataSet->Connection())
      d->DataSet->SetConnection(m_connection);
  for (const auto &l : m_inputLists)
    if (!l->DataSet->Connection())
      l->DataSet->SetConnection(m_connection);
}

void TEditSession::Begin() {
  if (m_editing)
    return;
  if (!m_connection)
    throw EDatabaseError(QStringLiteral("%1 has no connection.").arg(objectName()));
  if (!m_borrowed || !m_connection->InTransaction()) {
    if (!m_connection->InTransaction())
      m_connection->BeginTrans();
    m_ownTransaction = m_borrowed;
  } else {
    m_savepoint = QByteArrayLiteral("sa_edit_") + QByteArray::number(++g_savepointSerial);
    SetSavepoint(*m_connection, m_savepoint);
    m_ownTransaction = false;
  }
  m_editing = true;
  m_lost = false;
  m_listWrites = 0;
}

void TEditSession::BeginOnWrite() {
  if (m_editing)
    return;
  if (m_connection && !m_borrowed && !m_connection->InTransaction())
    m_connection->BeginTransOnWrite();
  Begin();
}

void TEditSession::Commit() {
  if (!m_connection)
    return;
  const QByteArray savepoint = std::exchange(m_savepoint, QByteArray());
  m_editing = false;
  m_lost = false;
  // A dialog's work kept inside its caller's edit is a change of that edit.
  if (m_borrowed && m_listWrites > 0)
    for (const QPointer<TEditSession> &outer : registry().value(m_connection))
      if (outer && outer != this && outer->m_editing)
        outer->m_listWrites += m_listWrites;
  if (!savepoint.isEmpty())
    ReleaseSavepoint(*m_connection, savepoint);
  else if (m_connection->InTransaction())
    m_connection->CommitTrans();
}

void TEditSession::Rollback() {
  CancelAll();
  m_lost = false;
  rollbackServer();
}

void TEditSession::Discard() {
  try {
    rollbackServer();
  } catch (const std::exception &) {
    // The connection may be gone; nothing is left to undo then.
  }
}

void TEditSession::rollbackServer() {
  const QByteArray savepoint = std::exchange(m_savepoint, QByteArray());
  m_editing = false;
  if (!m_connection)
    return;
  if ((m_connection->InTransaction() || m_connection->LostInTransaction()) && !m_connection->IsAlive()) {
    // The server ended the session and its transaction with it: nothing is
    // left to undo there; the connection only forgets it (and may open
    // again for what comes next).
    m_connection->RollbackTrans();
    return;
  }
  if (!savepoint.isEmpty()) {
    if (m_connection->InTransaction())
      RollbackToSavepoint(*m_connection, savepoint);
  } else if (m_connection->InTransaction()) {
    m_connection->RollbackTrans();
  }
}

void TEditSession::RollbackQuietly() {
  try {
    Rollback();
  } catch (const std::exception &) {
    // The connection may be gone; nothing is left to undo then.
  }
}

// --- a lost server session ----------------------------------------------------------

namespace {

QVariantList valuesOf(const TDataSet *record) {
  QVariantList values;
  if (!record || !record->Active() || record->IsEmpty())
    return values;
  for (int f = 0; f < record->FieldCount(); ++f)
    values << record->Fields(f).Value();
  return values;
}

} // namespace

void TEditSession::TrackRecord(TDataSet *record) {
  m_tracked = record;
  m_trackedBase = valuesOf(record);
  // What the edit wrote to begin (the record's lock) is no change of the
  // user's.
  m_listWrites = 0;
}

bool TEditSession::TransactionLost() {
  if (!m_editing || !m_connection || m_connection->TransactionWaits())
    return false;
  return !(m_connection->InTransaction() && m_connection->IsAlive());
}

void TEditSession::Resume() {
  if (!m_connection)
    throw EDatabaseError(QStringLiteral("%1 has no connection.").arg(objectName()));
  // The old edit's work went with its server session: nothing is left to
  // undo there, and a new one begins.
  m_editing = false;
  m_savepoint.clear();
  if (!m_connection->IsAlive()) {
    if (auto *program = qobject_cast<TsaADOConnection *>(m_connection.data()))
      program->EnsureConnected();
    else
      m_connection->Reconnect();
  }
  if (m_connection->InTransaction() && !m_borrowed)
    m_connection->RollbackTrans();
  Begin();
  m_lost = true;
}

bool TEditSession::CommitEditors() {
  CommitFocusedCellEditor();
  for (TFieldBindings *set : m_bindings)
    if (!set->CheckValid() || !set->Commit())
      return false;
  return true;
}

QVariantList TEditSession::TrackedValues() const { return valuesOf(m_tracked); }

bool TEditSession::Changed(const QStringList &ignored) const {
  if (m_listWrites > 0)
    return true;
  const TDataSet *record = m_tracked;
  if (!record)
    return false;
  const QVariantList now = valuesOf(record);
  for (int f = 0; f < now.size(); ++f) {
    if (ignored.contains(record->Fields(f).FieldName(), Qt::CaseInsensitive))
      continue;
    if (f >= m_trackedBase.size() || now[f] != m_trackedBase[f])
      return true;
  }
  return false;
}

void TEditSession::RestoreTyped(const QVariantList &typed, bool appending) {
  TDataSet *record = m_tracked;
  if (!record)
    return;
  // The record as read again is what the next loss compares with.
  const QVariantList base = std::exchange(m_trackedBase, valuesOf(record));
  for (int f = 0; f < record->FieldCount() && f < typed.size(); ++f) {
    const bool changed = appending ? !typed[f].isNull() : f >= base.size() || typed[f] != base[f];
    if (!changed)
      continue;
    try {
      record->Fields(f).SetValue(typed[f]);
    } catch (const Exception &) {
      // A field the form computes takes no value.
    }
  }
  m_lost = false;
}

TProcCall TEditSession::Call(const QString &procedure, TProcCall::Inputs inputs) {
  if (!m_connection)
    throw EDatabaseError(QStringLiteral("%1 has no connection.").arg(objectName()));
  return ::Call(*m_connection, procedure, inputs);
}

// --- the lists ---------------------------------------------------------------------

TADOStoredProc *TEditSession::DeclareRecordDataSet(const QString &procedure, const QString &keyParam) {
  auto *ds = new TADOStoredProc(parent() ? parent() : this);
  ds->setObjectName(procedure);
  ds->SetConnection(m_connection);
  ds->SetProcedureName(procedure);
  m_recordDataSets.push_back(ds);
  m_keyParams.push_back(keyParam);
  Own(ds);
  return ds;
}

TADOStoredProc *TEditSession::DeclareDependentList(const QString &procedure, TDependentDecl decl) {
  auto *ds = new TADOStoredProc(parent() ? parent() : this);
  ds->setObjectName(decl.Name.isEmpty() ? procedure : decl.Name);
  ds->SetConnection(m_connection);
  ds->SetProcedureName(procedure);
  if (decl.Param.isEmpty())
    decl.Param = QLatin1Char('@') + decl.SourceField;
  m_dependents.push_back(std::make_unique<TDependent>(TDependent{ds, std::move(decl)}));
  const TDependent *d = m_dependents.back().get();
  Own(ds);
  if (TDataSet *source = d->Decl.Source) {
    QPointer<TEditSession> self(this);
    if (d->Decl.FollowsRow) {
      // A source that opens on a row scrolls to it next: one reading.
      ChainEvent(source->AfterOpen, [self, d](TDataSet &src) {
        if (self && src.IsEmpty())
          self->reread(*d, false);
      });
      ChainEvent(source->AfterScroll, [self, d](TDataSet &) {
        if (self)
          self->reread(*d, false);
      });
      ChainEvent(source->BeforeScroll, [ds](TDataSet &) {
        if (ds->Active())
          ds->CheckBrowseMode();
      });
      ChainEvent(source->AfterClose, [ds](TDataSet &) { ds->Close(); });
    }
    if (d->Decl.FollowsField)
      connect(source, &TDataSet::fieldChanged, this, [this, d](int field) { fieldChanged(*d, field); });
  }
  return ds;
}

TADOStoredProc *TEditSession::DeclareDetail(const QString &procedure, TDataSet *master, const QString &masterKey,
                                            const QString &keyParam) {
  return DeclareDependentList(procedure, {.Source = master, .SourceField = masterKey, .Param = keyParam});
}

namespace {

// A filter control's value: a combo box's item data (its text when it has
// none), a line edit's text, a check box's tick.
QVariant controlValue(const QWidget *control) {
  if (const auto *combo = qobject_cast<const QComboBox *>(control)) {
    if (combo->currentIndex() < 0)
      return {};
    const QVariant data = combo->currentData();
    return data.isValid() ? data : QVariant(combo->currentText());
  }
  if (const auto *line = qobject_cast<const QLineEdit *>(control))
    return line->text();
  if (const auto *button = qobject_cast<const QAbstractButton *>(control))
    return button->isChecked();
  return {};
}

} // namespace

TADOStoredProc *TEditSession::DeclareList(const QString &procedure, std::vector<TListInput> inputs) {
  auto *ds = new TADOStoredProc(parent() ? parent() : this);
  ds->setObjectName(procedure);
  ds->SetConnection(m_connection);
  ds->SetProcedureName(procedure);
  m_inputLists.push_back(std::make_unique<TInputList>(TInputList{ds, std::move(inputs), {}}));
  const TInputList *l = m_inputLists.back().get();
  Own(ds);
  QPointer<TEditSession> self(this);
  const auto again = [self, l] {
    if (self)
      self->rereadInputs(*l, false);
  };
  for (const TListInput &input : l->Inputs) {
    if (TDataSet *source = input.Source) {
      ChainEvent(source->AfterOpen, [again](TDataSet &) { again(); });
      ChainEvent(source->AfterScroll, [again](TDataSet &) { again(); });
      ChainEvent(source->AfterClose, [again](TDataSet &) { again(); });
      ChainEvent(source->BeforeScroll, [ds](TDataSet &) {
        if (ds->Active())
          ds->CheckBrowseMode();
      });
      const QString field = input.SourceField;
      connect(source, &TDataSet::fieldChanged, this, [again, source, field](int changed) {
        if (source->Fields(changed).FieldName().compare(field, Qt::CaseInsensitive) == 0)
          again();
      });
    }
    if (auto *combo = qobject_cast<QComboBox *>(input.Control))
      connect(combo, &QComboBox::currentIndexChanged, this, again);
    else if (auto *line = qobject_cast<QLineEdit *>(input.Control))
      connect(line, &QLineEdit::editingFinished, this, again);
    else if (auto *button = qobject_cast<QAbstractButton *>(input.Control))
      connect(button, &QAbstractButton::toggled, this, again);
  }
  return ds;
}

void TEditSession::rereadInputs(const TInputList &l, bool force) {
  std::vector<QVariant> values;
  values.reserve(l.Inputs.size());
  for (const TListInput &input : l.Inputs) {
    if (input.Value)
      values.push_back(input.Value());
    else if (input.Control)
      values.push_back(controlValue(input.Control));
    else if (TDataSet *src = input.Source; src && !src->Active()) {
      // Closed with its source, as a detail is.
      l.DataSet->Close();
      return;
    } else if (src && !src->IsEmpty())
      values.push_back(src->FieldByName(input.SourceField).Value());
    else
      values.push_back(QVariant());
  }
  // A list read already for these values is not read again (grids
  // restoring their places move their sources back and forth).
  if (!force && l.DataSet->Active() && l.ReadFor == values)
    return;
  l.DataSet->Close();
  for (size_t i = 0; i < values.size(); ++i)
    SetInputs(*l.DataSet, {{l.Inputs[i].Param, values[i]}});
  l.ReadFor = values;
  l.DataSet->Open();
}

TCommittedList *TEditSession::DeclareCommittedList(TCommittedListDecl decl) {
  return new TCommittedList(std::move(decl), parent() ? parent() : this);
}

void TEditSession::reread(const TDependent &d, bool force) {
  QVariant key;
  if (d.Decl.Key) {
    key = d.Decl.Key();
  } else {
    // The source's row may be one being inserted: its key is already set.
    TDataSet *src = d.Decl.Source;
    const bool any = src && src->Active() && !src->IsEmpty();
    key = any ? src->FieldByName(d.Decl.SourceField).Value() : QVariant();
  }
  if (key.isNull())
    key = -1;
  // Moving back to the same row (grids restoring their places) reads
  // nothing again; a source read again closed its lists first.
  const TParameter *param = d.DataSet->Parameters().FindParam(d.Decl.Param);
  if (!force && d.DataSet->Active() && param && param->Value() == key)
    return;
  OpenWith(*d.DataSet, {{d.Decl.Param, key}});
}

void TEditSession::RefreshAfterWrites(TDataSet *list, std::vector<TDataSet *> writers) {
  const QPointer<TDataSet> follower(list);
  const auto refresh = [follower](TDataSet &) {
    if (follower && follower->Active() && follower->State() == TDataSetState::dsBrowse)
      follower->Refresh();
  };
  for (TDataSet *writer : writers)
    if (writer) {
      ChainEvent(writer->AfterPost, refresh);
      ChainEvent(writer->AfterDelete, refresh);
    }
}

void TEditSession::Reread(TDataSet *list) {
  for (const auto &d : m_dependents)
    if (d->DataSet == list)
      reread(*d, true);
  for (const auto &l : m_inputLists)
    if (l->DataSet == list)
      rereadInputs(*l, true);
}

void TEditSession::fieldChanged(const TDependent &d, int field) {
  TDataSet *src = d.Decl.Source;
  if (!src->Active() || src->IsEmpty() || src->Fields(field).FieldName().compare(d.Decl.SourceField, Qt::CaseInsensitive) != 0)
    return;
  reread(d, false);
  if (src->State() != TDataSetState::dsEdit && src->State() != TDataSetState::dsInsert)
    return;
  for (const QString &name : d.Decl.ClearOnChange)
    if (TField *f = src->FindField(name); f && !f->IsNull())
      f->Clear();
  if (!d.Decl.FillOnlyCandidate.isEmpty() && d.DataSet->Active() && d.DataSet->RecordCount() == 1) {
    const int column = d.DataSet->FieldByName(d.Decl.CandidateKey).Index();
    src->FieldByName(d.Decl.FillOnlyCandidate).SetValue(d.DataSet->ValueAt(0, column));
  }
}

void TEditSession::CancelDependents(TDataSet *master) {
  for (const auto &d : m_dependents)
    if (d->Decl.Source == master && d->DataSet->Active()) {
      CancelDependents(d->DataSet);
      if (holdsEdit(*d->DataSet))
        d->DataSet->Cancel();
    }
}

void TEditSession::Own(TDataSet *list, const QString &caption) {
  if (!list)
    return;
  // A list declared first is named for the user when it is taken again.
  for (TOwned &o : m_owned)
    if (o.List == list) {
      if (!caption.isEmpty())
        o.Caption = caption;
      return;
    }
  m_owned.push_back({list, caption});
  // What a list writes inside the edit is a change of the edit.
  const auto counted = [self = QPointer<TEditSession>(this)](TDataSet &ds) {
    if (self && self->m_editing && &ds != self->m_tracked.data())
      ++self->m_listWrites;
  };
  ChainEvent(list->AfterPost, counted);
  ChainEvent(list->AfterDelete, counted);
  // A list closed with an edit in it (re-read because its source moved,
  // the window reading it again) posts the edit first; a refused post
  // stops the close, so the row stays for the user to correct.
  QPointer<TEditSession> self(this);
  ChainEvent(list->BeforeClose, [self](TDataSet &ds) {
    if (self && self->m_editing && !self->m_cancelling && holdsEdit(ds))
      ds.CheckBrowseMode();
  });
}

bool TEditSession::Owns(const TDataSet *list) const {
  for (const TOwned &o : m_owned)
    if (o.List == list)
      return true;
  return false;
}

QString TEditSession::ownCaption(const TDataSet *list) const {
  for (const TOwned &o : m_owned)
    if (o.List == list && !o.Caption.isEmpty())
      return o.Caption;
  return {};
}

QString TEditSession::CaptionOf(const TDataSet *list) const {
  const QString caption = ownCaption(list);
  return caption.isEmpty() ? listName(list) : caption;
}

std::vector<TDataSet *> TEditSession::OwnedLists() const {
  std::vector<TDataSet *> lists;
  for (const TOwned &o : m_owned)
    if (o.List)
      lists.push_back(o.List);
  return lists;
}

TFieldBindings *TEditSession::BindingsFor(TDataSet *dataSet) {
  for (TFieldBindings *set : m_bindings)
    if (set->DataSet() == dataSet)
      return set;
  m_bindings.push_back(new TFieldBindings(dataSet, parent() ? parent() : this));
  Own(dataSet);
  return m_bindings.back();
}

bool TEditSession::PostAll(TDataSet *except) {
  for (TFieldBindings *set : m_bindings)
    if (!set->CheckValid() || !set->Commit())
      return false;
  // The record's lists first, then the lists that depend on them, then the
  // rest in the order they became the session's.
  // A pivot's row still being typed goes to its cells first.
  for (const QPointer<TPivotTable> &pivot : m_pivots)
    if (pivot && holdsEdit(*pivot->Table())) {
      try {
        pivot->Flush();
      } catch (const EAbort &) {
        throw;
      } catch (const std::exception &e) {
        throw ESaveStepFailed(ownCaption(pivot->Cells()), ErrorText(e));
      }
    }
  std::vector<TDataSet *> order;
  for (TADOStoredProc *ds : m_recordDataSets)
    order.push_back(ds);
  for (const auto &d : m_dependents)
    order.push_back(d->DataSet);
  for (TDataSet *ds : OwnedLists())
    if (std::find(order.begin(), order.end(), ds) == order.end())
      order.push_back(ds);
  for (TDataSet *ds : order) {
    if (ds == except || !holdsEdit(*ds))
      continue;
    try {
      ds->CheckBrowseMode();
    } catch (const EAbort &) {
      throw;
    } catch (const std::exception &e) {
      // Named by the caption the form gave it; a dataset's own name means
      // nothing to the user.
      throw ESaveStepFailed(ownCaption(ds), ErrorText(e));
    }
  }
  return true;
}

void TEditSession::CancelAll() {
  m_cancelling = true;
  try {
    for (auto d = m_dependents.rbegin(); d != m_dependents.rend(); ++d)
      if (holdsEdit(*(*d)->DataSet))
        (*d)->DataSet->Cancel();
    for (TDataSet *ds : OwnedLists())
      if (holdsEdit(*ds))
        ds->Cancel();
    for (const QPointer<TPivotTable> &pivot : m_pivots)
      if (pivot && holdsEdit(*pivot->Table()))
        pivot->Table()->Cancel();
  } catch (...) {
    m_cancelling = false;
    throw;
  }
  m_cancelling = false;
}

bool TEditSession::HasPendingRows() const {
  for (TDataSet *ds : OwnedLists())
    if (holdsEdit(*ds))
      return true;
  for (const QPointer<TPivotTable> &pivot : m_pivots)
    if (pivot && holdsEdit(*pivot->Table()))
      return true;
  return false;
}

TPivotTable *TEditSession::DeclarePivot(TPivotDecl decl, const QString &caption) {
  TDataSet *cells = decl.Cells;
  auto *pivot = new TPivotTable(std::move(decl), this);
  Own(cells, caption);
  m_pivots.emplace_back(pivot);
  return pivot;
}

TColumnTotals *TEditSession::DeclareTotals(QAbstractItemModel *grid, std::vector<TColumnTotal> totals) {
  return new TColumnTotals(grid, std::move(totals), this);
}

TKeyTreeModel *TEditSession::DeclareTree(TKeyTreeDecl decl) { return new TKeyTreeModel(std::move(decl), this); }

TStateRightsTable *TEditSession::Rights(std::function<bool(const QString &)> hasRight) {
  if (!m_rights) {
    m_rights = new TStateRightsTable(std::move(hasRight), this);
    m_rights->setObjectName(QStringLiteral("StateRights"));
  }
  return m_rights;
}

// --- ownership ---------------------------------------------------------------------

TEditSession *SessionOf(const TDataSet *list) {
  const auto *ads = qobject_cast<const TCustomADODataSet *>(list);
  if (!ads || !ads->Connection())
    return nullptr;
  const auto it = registry().constFind(ads->Connection());
  if (it == registry().cend())
    return nullptr;
  for (const QPointer<TEditSession> &s : *it)
    if (s && s->Owns(list))
      return s;
  return nullptr;
}

void TEditSession::editGuard(TDataSet &ds) {
  auto *ads = qobject_cast<TCustomADODataSet *>(&ds);
  if (!ads || !ads->Connection())
    return;
  const auto it = registry().constFind(ads->Connection());
  if (it == registry().cend() || it->isEmpty()) {
    // No session edits on this connection: a list of a window that is in
    // the middle of an edit on another one would be neither saved nor
    // cancelled with it.
    if (!g_ownershipChecked)
      return;
    for (QObject *o = ds.parent(); o; o = o->parent())
      if (auto *own = o->findChild<TEditSession *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (own->Editing())
          throw EDatabaseError(QStringLiteral("%1 is edited outside the edit session of its window.").arg(listName(&ds)));
        return;
      }
    return;
  }
  for (const QPointer<TEditSession> &s : *it)
    if (s && s->Owns(&ds))
      return;
  // A list of the window a session serves is that session's: the nearest
  // window with a session on this connection takes it.
  for (QObject *o = ds.parent(); o; o = o->parent())
    for (const QPointer<TEditSession> &s : *it)
      if (s && s->parent() == o) {
        s->Own(&ds);
        return;
      }
  if (g_ownershipChecked)
    throw EDatabaseError(QStringLiteral("%1 is edited on the connection of an edit session that does not own it.")
                             .arg(listName(&ds)));
}
