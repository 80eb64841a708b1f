/*
 * Builds the grids of a lookup at run time from definitions kept in the database, and runs adding,
 * editing, saving, cancelling and deleting on them. BuildLookup makes a dataset, box and grid per
 * usable level; the definition lists linked levels before those that refer to them, and the last
 * one goes into the host. Level rows use the session's connection, while definitions and drop-down
 * lists use the main one. Add and Edit begin the session's transaction, which Save or Cancel ends;
 * Delete begins and ends its own. The list of datasets built along the way drives posting,
 * requerying and freeing.
 */
#include "RuntimeLookup.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "Field.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

void TellRuntime(QWidget *owner, const QString &text, TMsgDlgType kind) { MessageDlg(text, kind, TMsgDlgBtn::mbOK, owner); }

// True while a row is inserted or edited but not yet posted; Save, Cancel and ExpandLevel use it
// to find rows that still need a Post or Cancel.
bool RuntimeRowPending(const TDataSet &rows) {
  return rows.State() == TDataSetState::dsInsert || rows.State() == TDataSetState::dsEdit;
}

// The rows of a definition procedure on the main connection.
std::unique_ptr<TADOStoredProc> ReadDefinition(const char *procedure, const char *input, int value) {
  // The result comes back open and belongs to the caller, so it goes away at the end of the
  // caller's scope. Each definition procedure read here takes a single integer input.
  auto rows = std::make_unique<TADOStoredProc>();
  rows->SetConnection(MainDM->ADOConnection);
  rows->SetProcedureName(S(procedure));
  rows->Parameters().ParamByName(S(input)).SetValue(value);
  rows->Open();
  return rows;
}

// Field types that give a field; others (9 included) are left out.
bool KnownLookupFieldType(int type) { return (type >= 1 && type <= 8) || type == 10; }

} // namespace

TRuntimeLookup::TRuntimeLookup(QWidget *owner, QWidget *host, TEditSession *session)
    : QObject(owner), m_owner(owner), m_host(host), m_session(session) {}

TRuntimeLookup::~TRuntimeLookup() = default;

// Finds a level by its id among those built so far. Null is an ordinary answer: the level was
// skipped, failed to build, or belongs to another lookup.
TRuntimeLookup::TLevel *TRuntimeLookup::levelOf(int lookupLevelId) {
  for (TLevel &l : m_levels)
    if (l.LookupLevelID == lookupLevelId)
      return &l;
  return nullptr;
}

// Table names are compared without regard to case, so "Color" and "COLOR" are one level.
// BuildLookup keeps a table from appearing twice, which makes the first match the only one.
TRuntimeLookup::TLevel *TRuntimeLookup::levelOfTable(const QString &table) {
  for (TLevel &l : m_levels)
    if (l.Table.compare(table, Qt::CaseInsensitive) == 0)
      return &l;
  return nullptr;
}

// Climbs from the widget through its parents, because the focus may sit on a child of the grid,
// such as a cell editor, and not on the grid itself. A null widget gives null.
TRuntimeLookup::TLevel *TRuntimeLookup::levelOfGrid(const QObject *widget) {
  for (const QObject *o = widget; o; o = o->parent())
    for (TLevel &l : m_levels)
      if (l.Grid && l.Grid == o)
        return &l;
  return nullptr;
}

TADOStoredProc *TRuntimeLookup::LevelDataSet(const QString &table) const {
  // The search methods are not const as they return a level that can be changed; the cast only
  // lets this const method use them, and nothing is altered.
  auto *self = const_cast<TRuntimeLookup *>(this);
  TLevel *l = self->levelOfTable(table);
  return l ? l->DataSet : nullptr;
}

QTableView *TRuntimeLookup::LevelGrid(const QString &table) const {
  auto *self = const_cast<TRuntimeLookup *>(this);
  TLevel *l = self->levelOfTable(table);
  return l ? l->Grid : nullptr;
}

QToolButton *TRuntimeLookup::ExpandButton(const QString &table) const { return m_expandButtons.value(table); }

QStringList TRuntimeLookup::GridNames() const {
  QStringList names;
  for (const TLevel &l : m_levels)
    if (l.Grid)
      names << l.Grid->objectName();
  return names;
}

// --- building ------------------------------------------------------------------------------

void TRuntimeLookup::FreeLookup() {
  // Lists first: their grids must not read a dataset that is going.
  for (TProcList &p : m_procList)
    delete p.DataSet;
  m_procList.clear();
  // Boxes go in build order, children first. A child's box sits inside its parent's box, so
  // deleting the parent first would destroy the child's box too and leave a dangling pointer for
  // this loop.
  for (TLevel &l : m_levels)
    delete l.Box;
  m_levels.clear();
  m_expandButtons.clear();
  m_parentOf.clear();
}

void TRuntimeLookup::BuildLookup(int lookupId) {
  FreeLookup();
  const std::unique_ptr<TADOStoredProc> levels = ReadDefinition("Lookup_GetLevel_ByLookupID", "LookupID", lookupId);
  const int count = levels->RecordCount();
  for (levels->First(); !levels->Eof(); levels->Next()) {
    // The last row of the definition is the top level: with three rows, the third goes into the
    // host, and the others appear only when a row of their parent is unfolded.
    const bool top = levels->RecNo() == count;
    TLevel level{.LookupLevelID = levels->FieldByName(u"LookupLevelID").AsInteger(),
                 .Table = levels->FieldByName(u"ActualTableName").AsString(),
                 .ListAll = levels->FieldByName(u"ListAll_ProcedureName").AsString().trimmed(),
                 .PrimaryID = levels->FieldByName(u"PrimaryIDFieldName").AsString(),
                 .Description = levels->FieldByName(u"DescriptionFieldName").AsString()};
    // A level with no list procedure has nothing to show and is passed over without a message; one
    // whose procedure is missing on the server is reported and passed over.
    if (level.ListAll.isEmpty())
      continue;
    if (!Call(*MainDM->ADOConnection, S("Lookup_CheckProcExist"), {{S("ProcName"), level.ListAll}})
             .Out<bool>(S("ProcExist"))) {
      TellRuntime(m_owner, S("Procedure does not exist. Aborting."), TMsgDlgType::mtError);
      continue;
    }
    // One table is one level only: its objects are found again by it.
    if (levelOfTable(level.Table))
      continue;
    m_levels.push_back(std::move(level));
    TLevel &built = m_levels.back();
    // The level is already in the list while it is built, so a failure has to take it out again.
    // The remaining levels are still tried.
    try {
      buildLevel(built);
    } catch (const std::exception &e) {
      TellRuntime(m_owner, S("Error creating stored procedure") + S("\r\n") + QString::fromUtf8(e.what()),
          TMsgDlgType::mtError);
      if (built.DataSet) {
        // The entry leaves the dataset list before the dataset is deleted, as Save, Cancel and
        // FreeLookup follow these pointers.
        std::erase_if(m_procList, [&built](const TProcList &p) { return p.DataSet == built.DataSet; });
        delete built.DataSet;
      }
      delete built.Box;
      m_levels.pop_back();
      continue;
    }
    if (top) {
      m_host->layout()->addWidget(built.Box);
      built.Box->show();
    }
  }
  // New grids start in the browsing state: whole rows selected, no editing.
  SetEditState(0);
}

void TRuntimeLookup::buildLevel(TLevel &level) {
  auto *rows = new TADOStoredProc(m_owner);
  rows->setObjectName(level.Table + S("SP"));
  rows->SetConnection(m_session->Connection());
  rows->SetProcedureName(level.ListAll);
  // Stored before the definition reads below, which can throw, so that the handler in BuildLookup
  // finds the dataset and deletes it.
  level.DataSet = rows;
  // Lists tied to another level's row start with nothing to tie to.
  {
    const std::unique_ptr<TADOStoredProc> params =
        ReadDefinition("Lookup_GetLookupParam_ByLookupLevelID", "LookupLevelID", level.LookupLevelID);
    for (params->First(); !params->Eof(); params->Next()) {
      const QString name = params->FieldByName(u"ParamName").AsString();
      level.Params << name;
      rows->Parameters().ParamByName(name).SetValue(QVariant());
    }
  }
  {
    const std::unique_ptr<TADOStoredProc> fields =
        ReadDefinition("Lookup_GetField_ByLookupLevelID", "LookupLevelID", level.LookupLevelID);
    for (fields->First(); !fields->Eof(); fields->Next())
      level.Fields.push_back({fields->FieldByName(u"FieldName").AsString(),
                              fields->FieldByName(u"DisplayName").AsString(),
                              fields->FieldByName(u"Width").AsInteger(),
                              fields->FieldByName(u"FieldTypeID").AsInteger(),
                              fields->FieldByName(u"ControlTypeID").AsInteger(),
                              fields->FieldByName(u"AutoActionID").AsInteger(),
                              fields->FieldByName(u"LinkID").AsInteger()});
  }
  m_session->Own(rows, level.Table);
  const int id = level.LookupLevelID;
  // The handlers keep the level's id and look the level up at each call, so they hold no reference
  // to an entry that may have moved or gone; an unknown id does nothing.
  ChainEvent(rows->AfterInsert, [this, id](TDataSet &ds) {
    if (TLevel *l = levelOf(id))
      levelAfterInsert(*l, ds);
  });
  ChainEvent(rows->AfterScroll, [this, id](TDataSet &) {
    if (TLevel *l = levelOf(id))
      collapseChildren(*l);
  });
  // A level without parameters can be read at once. One with parameters stays closed until
  // ExpandLevel fills them from the current rows of other levels.
  if (level.Params.isEmpty())
    rows->Open();
  // Kind 0 marks a level's own rows, which Save posts and targetLevel may choose; kind 1, used in
  // buildColumns, marks a drop-down list.
  m_procList.push_back({rows->objectName(), 0, level.LookupLevelID, rows});

  level.Box = new QWidget;
  level.Box->setObjectName(level.Table + S("Box"));
  level.Layout = new QVBoxLayout(level.Box);
  level.Layout->setContentsMargins(0, 0, 0, 0);
  level.Grid = new QTableView(level.Box);
  level.Grid->setObjectName(level.Table + S("Grid"));
  level.Grid->verticalHeader()->hide();
  level.Grid->horizontalHeader()->setSectionsClickable(false);
  level.Link = new TGridLink(level.Grid, rows);
  level.Layout->addWidget(level.Grid, 1);
  buildColumns(level);
}

void TRuntimeLookup::buildColumns(TLevel &level) {
  std::vector<TGridColumn> columns;
  int n = 0;
  for (const TLevelField &f : level.Fields) {
    // Counts every field, shown or not, so that two columns of a level using the same table get
    // different list names: a second and a fifth field on Color give LU_ColorSP2 and LU_ColorSP5.
    ++n;
    // Such a field gets no column but stays in level.Fields, so levelAfterInsert can still fill
    // it, a hidden key for instance.
    if (f.ControlTypeID == int(TLookupControlType::Hidden) || !KnownLookupFieldType(f.FieldTypeID))
      continue;
    // A Width of 12 gives a column 96 wide; zero or a negative Width gives 100.
    TGridColumn column{f.FieldName, f.Width > 0 ? f.Width * 8 : 100, f.DisplayName};
    if (f.ControlTypeID == int(TLookupControlType::Expand)) {
      // Only levels already built are found, so the child has to come before its parent in the
      // definition.
      TLevel *child = levelOf(f.LinkID);
      if (!child) {
        TellRuntime(m_owner, S("Error creating expand button"), TMsgDlgType::mtError);
      } else {
        // The child's grid unfolds under this level's grid for its current row.
        auto *button = new QToolButton(level.Box);
        button->setObjectName(child->Table + S("ExpandBtn"));
        button->setCheckable(true);
        button->setArrowType(Qt::RightArrow);
        button->setToolTip(f.DisplayName);
        const QString childTable = child->Table;
        // Checking the button reads the child again for the current row; unchecking only hides the
        // box and leaves the dataset as it is.
        connect(button, &QToolButton::toggled, this, [this, childTable](bool on) {
          if (on)
            RunGuarded(m_owner, [&] { ExpandLevel(childTable); });
          else if (TLevel *c = levelOfTable(childTable))
            c->Box->hide();
        });
        m_expandButtons.insert(child->Table, button);
        m_parentOf.insert(child->Table, level.Table);
        auto *row = new QHBoxLayout;
        row->addWidget(button);
        row->addWidget(new QLabel(f.DisplayName.isEmpty() ? child->Table : f.DisplayName));
        row->addStretch();
        level.Layout->addLayout(row);
        level.Layout->addWidget(child->Box, 1);
        child->Box->hide();
      }
      // The button is the column: it unfolds the child under the row.
      continue;
    } else if (f.ControlTypeID == int(TLookupControlType::DropDown)) {
      // A list may point at a level of this lookup or at one outside it; for the latter the table,
      // procedure, key and text names are read from that level's definition.
      TLevel *linked = levelOf(f.LinkID);
      std::unique_ptr<TADOStoredProc> linkedDef;
      QString table, listAll, key, text;
      if (linked) {
        table = linked->Table, listAll = linked->ListAll, key = linked->PrimaryID, text = linked->Description;
      } else {
        linkedDef = ReadDefinition("Lookup_GetLevel_ByLookupLevelID", "LookupLevelID", f.LinkID);
        table = linkedDef->FieldByName(u"ActualTableName").AsString();
        listAll = linkedDef->FieldByName(u"ListAll_ProcedureName").AsString();
        key = linkedDef->FieldByName(u"PrimaryIDFieldName").AsString();
        text = linkedDef->FieldByName(u"DescriptionFieldName").AsString();
      }
      // A list that can't be opened is reported but doesn't stop the level: the column is still
      // added, without a list.
      try {
        if (!Call(*MainDM->ADOConnection, S("Lookup_CheckProcExist"), {{S("ProcName"), listAll}})
                 .Out<bool>(S("ProcExist")))
          throw EDatabaseError(S("Procedure does not exist."));
        auto *list = new TADOStoredProc(m_owner);
        list->setObjectName(S("LU_") + table + S("SP") + QString::number(n));
        list->SetConnection(MainDM->ADOConnection);
        list->SetProcedureName(listAll);
        list->Open();
        m_procList.push_back({list->objectName(), 1, f.LinkID, list});
        column.LookupList = list;
        column.LookupKey = key;
        column.LookupText = text;
      } catch (const std::exception &) {
        TellRuntime(m_owner, S("Error creating lookup stored procedure"), TMsgDlgType::mtError);
      }
    }
    columns.push_back(std::move(column));
  }
  level.Link->SetColumnLayout(std::move(columns));
}

// --- rows -----------------------------------------------------------------------------

void TRuntimeLookup::levelAfterInsert(TLevel &level, TDataSet &rows) {
  for (const TLevelField &f : level.Fields) {
    TField *field = rows.FindField(f.FieldName);
    if (!field)
      continue;
    if (f.ControlTypeID == int(TLookupControlType::CheckBox))
      field->SetValue(false);
    if (f.AutoActionID == int(TLookupAutoAction::NextKey)) {
      field->SetValue(MainDM->GetNextID(level.Table));
    } else if (f.AutoActionID == int(TLookupAutoAction::ParentValue)) {
      if (TLevel *parent = levelOf(f.LinkID); parent && parent->DataSet && !parent->DataSet->IsEmpty())
        if (TField *source = parent->DataSet->FindField(f.FieldName))
          field->SetValue(source->AsInteger());
    }
  }
}

// Runs whenever the parent moves to another row, since an unfolded child would still show the rows
// of the previous one. Unchecking the button fires its toggled handler, which hides the child's
// box.
void TRuntimeLookup::collapseChildren(TLevel &parent) {
  for (auto it = m_parentOf.cbegin(); it != m_parentOf.cend(); ++it)
    if (it.value() == parent.Table)
      if (QToolButton *button = m_expandButtons.value(it.key()); button && button->isChecked())
        button->setChecked(false);
}

void TRuntimeLookup::ExpandLevel(const QString &table) {
  TLevel *child = levelOfTable(table);
  if (!child)
    return;
  // Closed first, so that the new parameter values take effect when it is opened again below.
  child->DataSet->Close();
  const std::unique_ptr<TADOStoredProc> params =
      ReadDefinition("Lookup_GetLookupParam_ByLookupLevelID", "LookupLevelID", child->LookupLevelID);
  for (params->First(); !params->Eof(); params->Next()) {
    TLevel *source = levelOfTable(params->FieldByName(u"ActualTableName").AsString());
    if (!source || !source->DataSet)
      continue;
    // The parent row is written first, so that its children hang on a row
    // the server knows.
    if (RuntimeRowPending(*source->DataSet))
      source->DataSet->Post();
    const QString field = params->FieldByName(u"FieldName").AsString();
    // Stays null when the source level has no rows or lacks the field, so no value of an earlier
    // row is left in the parameter.
    QVariant value;
    if (!source->DataSet->IsEmpty())
      if (TField *f = source->DataSet->FindField(field))
        value = f->AsInteger();
    child->DataSet->Parameters().ParamByName(params->FieldByName(u"ParamName").AsString()).SetValue(value);
  }
  child->DataSet->Open();
  child->Box->show();
  if (QToolButton *button = m_expandButtons.value(table); button && !button->isChecked()) {
    // Called directly, this method has to check the button itself; without the blocker the toggled
    // handler would call it a second time.
    const QSignalBlocker quiet(button);
    button->setChecked(true);
  }
}

// Picks the level Add and Delete work on: the one whose grid has the focus, if its dataset is
// open, otherwise the level built last. Searching backwards and skipping drop-down lists finds
// that one.
TRuntimeLookup::TLevel *TRuntimeLookup::targetLevel() {
  if (TLevel *l = levelOfGrid(QApplication::focusWidget()); l && l->DataSet && l->DataSet->Active())
    return l;
  for (auto it = m_procList.rbegin(); it != m_procList.rend(); ++it)
    if (it->ListKind == 0)
      return levelOf(it->LookupLevelID);
  return nullptr;
}

// State 1 is adding, 2 editing; any other value is browsing. All levels switch together, so rows
// of several levels can be changed within one edit.
void TRuntimeLookup::SetEditState(int state) {
  m_state = state;
  const bool edit = state == 1 || state == 2;
  for (TLevel &l : m_levels) {
    if (!l.Link)
      continue;
    l.Link->Model()->SetEditable(edit);
    l.Grid->setSelectionBehavior(edit ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    l.Grid->setEditTriggers(edit ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                       QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
    l.Grid->setBackgroundRole(edit ? QPalette::Base : QPalette::Button);
  }
}

void TRuntimeLookup::Add(const std::function<void(int)> &setState) {
  TLevel *level = targetLevel();
  if (!level) {
    TellRuntime(m_owner, S("Can not add new record."), TMsgDlgType::mtInformation);
    return;
  }
  m_session->Begin();
  // The state is announced before the row is appended; Append then runs levelAfterInsert, which
  // fills the starting values.
  setState(1);
  level->DataSet->Append();
}

void TRuntimeLookup::Edit(const std::function<void(int)> &setState) {
  if (m_procList.empty()) {
    TellRuntime(m_owner, S("Can not edit record."), TMsgDlgType::mtInformation);
    return;
  }
  m_session->Begin();
  setState(2);
}

void TRuntimeLookup::Save(const std::function<void(int)> &setState) {
  // A level that refuses its row is named and the edit goes on: nothing of
  // the other levels is committed without it.
  for (const TProcList &p : m_procList) {
    if (p.ListKind != 0 || !RuntimeRowPending(*p.DataSet))
      continue;
    try {
      p.DataSet->Post();
    } catch (const EAbort &) {
      // An EAbort ends the save without a message. Here and after a refused post, the return skips
      // setState, so the transaction stays open and the user can correct the row.
      return;
    } catch (const std::exception &e) {
      TellRuntime(m_owner, S("Unable to save changes for ") + p.ProcName + S("\r\n") + QString::fromUtf8(e.what()),
          TMsgDlgType::mtError);
      return;
    }
  }
  // Reached only when each pending row has been posted. If the commit itself fails, the work is
  // rolled back and the edit still ends in state 0.
  try {
    m_session->Commit();
  } catch (const std::exception &) {
    m_session->RollbackQuietly();
    TellRuntime(m_owner, S("Unable to save changes for ") + (m_procList.empty() ? QString() : m_procList.back().ProcName),
        TMsgDlgType::mtError);
    // What the grids show is read again: nothing of the edit was kept.
    RunGuarded(m_owner, [this] { requeryAll(); });
  }
  if (QWidget *focus = m_owner->focusWidget(); focus && levelOfGrid(focus))
    m_owner->setFocus();
  setState(0);
}

void TRuntimeLookup::requeryAll() {
  for (const TProcList &p : m_procList)
    if (p.DataSet->Active())
      p.DataSet->Requery();
}

// Pending rows are dropped first, then the transaction is rolled back, and only then are the open
// datasets read again, so that the grids show what the database holds. The name in the message is
// that of the dataset being reread when it failed.
void TRuntimeLookup::Cancel(const std::function<void(int)> &setState) {
  QString inHand;
  try {
    for (const TProcList &p : m_procList)
      if (RuntimeRowPending(*p.DataSet))
        p.DataSet->Cancel();
    m_session->Rollback();
    for (const TProcList &p : m_procList) {
      inHand = p.ProcName;
      if (p.DataSet->Active())
        p.DataSet->Requery();
    }
  } catch (const std::exception &) {
    TellRuntime(m_owner, S("Unable to cancel changes for ") + inHand, TMsgDlgType::mtError);
  }
  setState(0);
}

void TRuntimeLookup::Delete() {
  TLevel *level = targetLevel();
  if (!level || level->DataSet->IsEmpty())
    return;
  if (MessageDlg(S("Delete selected record?"), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
                 m_owner) != mrYes)
    return;
  // Deleting has a transaction of its own, committed at once, and no state change. After a failure
  // the level is read again, so the grid matches the server.
  m_session->Begin();
  try {
    level->DataSet->Delete();
    m_session->Commit();
  } catch (const std::exception &) {
    m_session->RollbackQuietly();
    TellRuntime(m_owner, S("Can not delete selected record. Record is in use."), TMsgDlgType::mtInformation);
    RunGuarded(m_owner, [level] { level->DataSet->Requery(); });
  }
}
