/*
 * Shows the levels of a chosen lookup, with the fields and parameters of the current level, and
 * edits one level at a time. Rows are read through stored procedures into m_levels, m_fields and
 * m_params; m_level, m_field and m_param index the current ones. The show methods copy rows to the
 * widgets, the take methods copy widgets back, and m_showing tells the handlers that a change
 * comes from the code. An edit opens its own connection, whose transaction holds the record lock
 * while the rows change in memory. Save sends the level and its lists as JSON and commits; Cancel
 * rolls back and reads the rows again.
 */
#include "LookupDefinitionPage.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "MessageService.h"
#include "ProcCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString LS(const char *text) { return QString::fromLatin1(text); }

// Heads the error list when PostField or PostParam refuses a row.
const QString kHeading = LS("Can not save. The following error(s) need to be fixed.");

QToolButton *Tool(QWidget *parent, const char *name, const char *hint, const char *text) {
  auto *button = new QToolButton(parent);
  button->setObjectName(LS(name));
  button->setToolTip(LS(hint));
  button->setText(LS(text));
  return button;
}

// The combos are not editable, so the current text is either the text of an item or empty. The
// take methods rely on this when they copy it to a row.
QComboBox *Combo(QWidget *parent, const char *name) {
  auto *combo = new QComboBox(parent);
  combo->setObjectName(LS(name));
  // Table and procedure names are long; they are shown whole.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(18);
  return combo;
}

// Reads run on the main connection, also during an edit. The list passed in is returned, so that a
// call can stand as an argument of Fill; the caller keeps the object alive.
TADOStoredProc &Open(TADOStoredProc &list, const char *procedure, TProcCall::Inputs inputs = {}) {
  list.SetConnection(MainDM->ADOConnection);
  list.SetProcedureName(LS(procedure));
  OpenWith(list, inputs);
  return list;
}

// A combo's items from a list: texts, with a key as the item's data.
void Fill(QComboBox *combo, TADOStoredProc &rows, const char16_t *text, const char16_t *key = nullptr) {
  // Without the blocker, clear() and the first added item would fire currentIndexChanged, and the
  // take methods would write a passing choice into the current row.
  const QSignalBlocker quiet(combo);
  const QString current = combo->currentText();
  combo->clear();
  // Starting from First() lets several combos be filled from one result, as reopenColumns does.
  for (rows.First(); !rows.Eof(); rows.Next())
    combo->addItem(rows.FieldByName(text).AsString(), key ? rows.FieldByName(key).Value() : QVariant());
  // The earlier choice is found again by its text. If the new list lacks it, findText gives -1 and
  // the combo shows nothing.
  combo->setCurrentIndex(combo->findText(current));
}

// A text that is not listed clears the choice. No signal goes out, so the row behind the combo is
// not touched.
void ChooseText(QComboBox *combo, const QString &text) {
  const QSignalBlocker quiet(combo);
  combo->setCurrentIndex(combo->findText(text));
}

void ChooseData(QComboBox *combo, const QVariant &key) {
  const QSignalBlocker quiet(combo);
  int index = -1;
  // A null key skips the loop and leaves the index at -1, which clears the choice. With item keys
  // 3, 7 and 9, the key 7 gives index 1. If a key is listed twice, the last item wins.
  for (int i = 0; i < combo->count() && !key.isNull(); ++i)
    if (combo->itemData(i).toLongLong() == key.toLongLong())
      index = i;
  combo->setCurrentIndex(index);
}

// No choice gives a null variant and not 0, because the error checks test for null and Json passes
// it on as such.
QVariant Chosen(const QComboBox *combo) {
  return combo->currentIndex() < 0 ? QVariant() : QVariant(combo->currentData().toInt());
}

// A default QJsonValue is JSON null, so an unset ID reaches the save procedure as null and not as
// 0.
QJsonValue Json(const QVariant &v) { return v.isNull() || !v.isValid() ? QJsonValue() : QJsonValue(v.toInt()); }

void SetRows(QTableWidget *grid, const std::vector<QStringList> &rows) {
  // The row count is set first, as setItem needs an existing cell; it also drops surplus rows of a
  // longer list shown before. The grid owns the new items and deletes those they replace.
  grid->setRowCount(int(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c)
      grid->setItem(int(r), c, new QTableWidgetItem(rows[r][c]));
}

} // namespace

// An empty result means that the field can be posted. All errors are collected, so that the user
// sees them in one message.
QStringList LookupFieldErrors(const TLookupFieldRow &field) {
  QStringList errors;
  if (field.FieldName.isEmpty())
    errors << LS("- Field Name can not be blank.");
  if (field.FieldTypeID.isNull())
    errors << LS("- Field Type can not be blank.");
  if (field.ControlTypeID.isNull())
    errors << LS("- Control Type can not be blank.");
  if (field.AutoActionID.isNull())
    errors << LS("- Auto Action can not be blank.");
  // Null becomes 0, which matches none of the values tested below, so a missing type does not also
  // report a missing link.
  const int control = field.ControlTypeID.isNull() ? 0 : field.ControlTypeID.toInt();
  const int action = field.AutoActionID.isNull() ? 0 : field.AutoActionID.toInt();
  // Control types 4 and 5 and auto action 2 need a link, and a LinkID below 1 counts as none.
  // Control type 4 with LinkID 0 gives the error; control type 3 with auto action 1 and LinkID 0
  // does not.
  if ((control == 4 || control == 5 || action == 2) && field.LinkID < 1)
    errors << LS("- Link can not be blank.");
  return errors;
}

// The same contract as LookupFieldErrors: an empty list lets PostParam accept the row.
QStringList LookupParamErrors(const TLookupParamRow &param) {
  QStringList errors;
  if (param.ParamName.isEmpty())
    errors << LS("- Parameter can not be blank.");
  if (param.LookupFieldID.isNull())
    errors << LS("- Link Field can not be blank.");
  return errors;
}

// The order matters. The enabling rules point at widgets that build() creates, and
// SetLookupBrowseState needs the Enabling object that declareEnabling() creates. No data is read
// here; that waits for OpenPage.
TLookupDefinitionPage::TLookupDefinitionPage(QWidget *parent) : QWidget(parent) {
  setObjectName(LS("LookupTab"));
  build();
  declareEnabling();
  SetLookupBrowseState(true);
}

// Creates the widgets, then the layouts, then the connections. The object names and the column
// counts of the grids are set here once; SetRows relies on the columns being there.
void TLookupDefinitionPage::build() {
  LookupListGrid = new QListWidget(this);
  LookupListGrid->setObjectName(LS("LookupListGrid"));
  // Narrower on a small screen, for the definition's sake.
  LookupListGrid->setMinimumWidth(130);
  LookupListGrid->setMaximumWidth(200);

  LevelGrid = new QTableWidget(0, 2, this);
  LevelGrid->setObjectName(LS("LevelGrid"));
  LevelGrid->setHorizontalHeaderLabels({LS("Table Name"), LS("Primary ID Field")});
  LevelMoveUpBtn = Tool(this, "LevelMoveUpBtn", "Move Up", "Up");
  LevelMoveDownBtn = Tool(this, "LevelMoveDownBtn", "Move Down", "Down");

  LevelDetailPnl = new QGroupBox(this);
  LevelDetailPnl->setObjectName(LS("LevelDetailPnl"));
  ListActiveProcLUCmb = Combo(LevelDetailPnl, "ListActiveProcLUCmb");
  ShowAllListActiveProc = new QCheckBox(LS("Show All Procs"), LevelDetailPnl);
  ShowAllListActiveProc->setObjectName(LS("ShowAllListActiveProc"));
  ListAllProcLUCmb = Combo(LevelDetailPnl, "ListAllProcLUCmb");
  ShowAllListAllProc = new QCheckBox(LS("Show All Procs"), LevelDetailPnl);
  ShowAllListAllProc->setObjectName(LS("ShowAllListAllProc"));
  LookupTableNameLUCmb = Combo(LevelDetailPnl, "LookupTableNameLUCmb");
  LookupShowAllTable = new QCheckBox(LS("Show All Table"), LevelDetailPnl);
  LookupShowAllTable->setObjectName(LS("LookupShowAllTable"));
  LookupDescriptionFieldNameLUCmb = Combo(LevelDetailPnl, "LookupDescriptionFieldNameLUCmb");
  LookupPrimaryFieldLUCmb = Combo(LevelDetailPnl, "LookupPrimaryFieldLUCmb");
  auto *detail = new QGridLayout(LevelDetailPnl);
  detail->setColumnStretch(1, 1);
  // Each entry is a label, its combo and the check box that widens the combo's list. A null check
  // box leaves the third column of that row empty.
  const std::pair<const char *, std::pair<QComboBox *, QCheckBox *>> detailRows[] = {
      {"Proc Name (List Active)", {ListActiveProcLUCmb, ShowAllListActiveProc}},
      {"Proc Name (List All)", {ListAllProcLUCmb, ShowAllListAllProc}},
      {"Table Name", {LookupTableNameLUCmb, LookupShowAllTable}},
      {"Description Field Name", {LookupDescriptionFieldNameLUCmb, nullptr}},
      {"Primary Field", {LookupPrimaryFieldLUCmb, nullptr}}};
  int r = 0;
  for (const auto &row : detailRows) {
    detail->addWidget(new QLabel(LS(row.first), LevelDetailPnl), r, 0);
    detail->addWidget(row.second.first, r, 1);
    if (row.second.second)
      detail->addWidget(row.second.second, r, 2);
    ++r;
  }

  FieldGrid = new QTableWidget(0, 1, this);
  FieldGrid->setObjectName(LS("FieldGrid"));
  FieldGrid->setHorizontalHeaderLabels({LS("Field Name")});
  LookupInsertFieldBtn = Tool(this, "LookupInsertFieldBtn", "Add Field", "+");
  LookupCancelFieldBtn = Tool(this, "LookupCancelFieldBtn", "Cancel Changes", "x");
  PopulateFieldBtn = new QPushButton(LS("Populate Field"), this);
  PopulateFieldBtn->setObjectName(LS("PopulateFieldBtn"));
  LookupRemoveFieldBtn = Tool(this, "LookupRemoveFieldBtn", "Delete Field", "-");
  FieldMoveUpBtn = Tool(this, "FieldMoveUpBtn", "Move Up", "Up");
  FieldMoveDownBtn = Tool(this, "FieldMoveDownBtn", "Move Down", "Down");
  FieldPnl = new QGroupBox(this);
  FieldPnl->setObjectName(LS("FieldPnl"));
  LookupFieldNameLUCmb = Combo(FieldPnl, "LookupFieldNameLUCmb");
  FieldDisplayNameEdit = new QLineEdit(FieldPnl);
  FieldDisplayNameEdit->setObjectName(LS("FieldDisplayNameEdit"));
  FieldDisplayNameEdit->setMaxLength(100);
  FieldWidthEdit = new QSpinBox(FieldPnl);
  FieldWidthEdit->setObjectName(LS("FieldWidthEdit"));
  // The spin box clamps what setValue gives it: a stored width of 2500 would be shown as 2000, and
  // takeField would then write 2000 to the row.
  FieldWidthEdit->setRange(0, 2000);
  FieldTypeLUCmb = Combo(FieldPnl, "FieldTypeLUCmb");
  ControlTypeLUCmb = Combo(FieldPnl, "ControlTypeLUCmb");
  AutoActionLUCmb = Combo(FieldPnl, "AutoActionLUCmb");
  LookupLinkLUCmb = Combo(FieldPnl, "LookupLinkLUCmb");
  auto *fieldForm = new QFormLayout(FieldPnl);
  fieldForm->addRow(LS("Field Name"), LookupFieldNameLUCmb);
  fieldForm->addRow(LS("Display Name"), FieldDisplayNameEdit);
  fieldForm->addRow(LS("Size"), FieldWidthEdit);
  fieldForm->addRow(LS("Field Type"), FieldTypeLUCmb);
  fieldForm->addRow(LS("Control Type"), ControlTypeLUCmb);
  fieldForm->addRow(LS("Auto Action"), AutoActionLUCmb);
  fieldForm->addRow(LS("Link"), LookupLinkLUCmb);

  ParamGrid = new QTableWidget(0, 2, this);
  ParamGrid->setObjectName(LS("ParamGrid"));
  ParamGrid->setHorizontalHeaderLabels({LS("Parameter"), LS("Link Field")});
  ParamNameLUCmb = Combo(this, "ParamNameLUCmb");
  ParamLinkFieldLUCmb = Combo(this, "ParamLinkFieldLUCmb");
  LookupInsertParamBtn = Tool(this, "LookupInsertParamBtn", "Add Parameter", "+");
  LookupRemoveParamBtn = Tool(this, "LookupRemoveParamBtn", "Delete Parameter", "-");
  LookupCancelParamBtn = Tool(this, "LookupCancelParamBtn", "Cancel Changes", "x");

  AddLookupBtn = new QPushButton(LS("New Lookup"), this);
  AddLookupBtn->setObjectName(LS("AddLookupBtn"));
  NewLookupBtn = new QPushButton(LS("Insert Lookup Level"), this);
  NewLookupBtn->setObjectName(LS("NewLookupBtn"));
  EditLookupBtn = new QPushButton(LS("Edit Lookup Level"), this);
  EditLookupBtn->setObjectName(LS("EditLookupBtn"));
  SaveLookupBtn = new QPushButton(LS("Save Changes"), this);
  SaveLookupBtn->setObjectName(LS("SaveLookupBtn"));
  CancelLookupBtn = new QPushButton(LS("Cancel Changes"), this);
  CancelLookupBtn->setObjectName(LS("CancelLookupBtn"));

  // The grids serve for choosing a row. Their cells can not be typed in; values change through the
  // panels and combos and are copied to the grid by the take methods.
  for (QTableWidget *grid : {LevelGrid, FieldGrid, ParamGrid}) {
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
  }

  // Lays widgets side by side; the stretch at the end keeps them together on the left.
  auto row = [](std::initializer_list<QWidget *> widgets) {
    auto *l = new QHBoxLayout;
    for (QWidget *w : widgets)
      l->addWidget(w);
    l->addStretch();
    return l;
  };
  auto *levels = new QVBoxLayout;
  levels->addWidget(LevelGrid);
  levels->addLayout(row({LevelMoveUpBtn, LevelMoveDownBtn}));
  auto *top = new QHBoxLayout;
  top->addLayout(levels, 1);
  top->addWidget(LevelDetailPnl, 1);
  auto *fields = new QVBoxLayout;
  fields->addWidget(new QLabel(LS("Fields"), this));
  fields->addWidget(FieldGrid);
  fields->addLayout(row({LookupInsertFieldBtn, LookupCancelFieldBtn, PopulateFieldBtn, LookupRemoveFieldBtn,
                         FieldMoveUpBtn, FieldMoveDownBtn}));
  auto *middle = new QHBoxLayout;
  middle->addLayout(fields, 1);
  middle->addWidget(FieldPnl, 1);
  auto *params = new QVBoxLayout;
  params->addWidget(new QLabel(LS("Parameters"), this));
  params->addWidget(ParamGrid);
  params->addLayout(row({ParamNameLUCmb, ParamLinkFieldLUCmb, LookupInsertParamBtn, LookupRemoveParamBtn,
                         LookupCancelParamBtn}));
  auto *right = new QVBoxLayout;
  right->addLayout(top, 2);
  right->addLayout(middle, 3);
  right->addLayout(params, 2);
  right->addLayout(row({NewLookupBtn, EditLookupBtn, SaveLookupBtn, CancelLookupBtn}));
  auto *page = new QHBoxLayout(this);
  auto *lookupList = new QVBoxLayout;
  lookupList->addWidget(LookupListGrid, 1);
  lookupList->addWidget(AddLookupBtn);
  page->addLayout(lookupList);
  page->addLayout(right, 1);

  // Turns a member function into a slot that runs under RunGuarded. Qt does not support exceptions
  // leaving a slot, and these handlers reach the database, where calls can throw.
  auto guarded = [this](auto handler) { return [this, handler] { RunGuarded(this, [this, handler] { (this->*handler)(); }); }; };
  connect(LookupListGrid, &QListWidget::currentRowChanged, this, [this] {
    // While OpenPage refills the list, m_showing is set and the passing selections are ignored.
    // The 0 given to loadLevels asks for no particular level, so the first one becomes current.
    if (const QListWidgetItem *item = LookupListGrid->currentItem(); item && !m_showing) {
      CurrentLookupID = item->data(Qt::UserRole).toInt();
      RunGuarded(this, [this] { loadLevels(0); });
    }
  });
  // The signal also fires when just the column changes, and when the code moves the current cell.
  // Comparing the row with m_level and testing m_showing filter out both. The grids below follow
  // the same pattern.
  connect(LevelGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (!m_showing && row != m_level)
      SelectLevel(row);
  });
  connect(FieldGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (!m_showing && row != m_field)
      SelectField(row);
  });
  connect(ParamGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (!m_showing && row != m_param)
      SelectParam(row);
  });
  // This button and Save are connected without the guarded wrapper, as AddLookup and
  // SaveLookupBtnClick handle failures of their database calls themselves.
  connect(AddLookupBtn, &QPushButton::clicked, this, [this] { AddLookupBtnClick(); });
  connect(NewLookupBtn, &QPushButton::clicked, this, guarded(&TLookupDefinitionPage::NewLookupBtnClick));
  connect(EditLookupBtn, &QPushButton::clicked, this, guarded(&TLookupDefinitionPage::EditLookupBtnClick));
  connect(SaveLookupBtn, &QPushButton::clicked, this, [this] { SaveLookupBtnClick(); });
  connect(CancelLookupBtn, &QPushButton::clicked, this, guarded(&TLookupDefinitionPage::CancelLookupBtnClick));
  connect(LevelMoveUpBtn, &QToolButton::clicked, this, guarded(&TLookupDefinitionPage::LookupLevelMoveUpBtnClick));
  connect(LevelMoveDownBtn, &QToolButton::clicked, this,
          guarded(&TLookupDefinitionPage::LookupLevelMoveDownBtnClick));
  connect(LookupInsertFieldBtn, &QToolButton::clicked, this,
          guarded(&TLookupDefinitionPage::LookupInsertFieldBtnClick));
  connect(LookupCancelFieldBtn, &QToolButton::clicked, this,
          guarded(&TLookupDefinitionPage::LookupCancelFieldBtnClick));
  connect(LookupRemoveFieldBtn, &QToolButton::clicked, this,
          guarded(&TLookupDefinitionPage::LookupRemoveFieldBtnClick));
  connect(PopulateFieldBtn, &QPushButton::clicked, this, guarded(&TLookupDefinitionPage::PopulateFieldBtnClick));
  connect(FieldMoveUpBtn, &QToolButton::clicked, this, guarded(&TLookupDefinitionPage::LookupFieldMoveUpBtnClick));
  connect(FieldMoveDownBtn, &QToolButton::clicked, this,
          guarded(&TLookupDefinitionPage::LookupFieldMoveDownBtnClick));
  connect(LookupInsertParamBtn, &QToolButton::clicked, this,
          guarded(&TLookupDefinitionPage::LookupInsertParamBtnClick));
  connect(LookupRemoveParamBtn, &QToolButton::clicked, this,
          guarded(&TLookupDefinitionPage::LookupRemoveParamBtnClick));
  connect(LookupCancelParamBtn, &QToolButton::clicked, this,
          guarded(&TLookupDefinitionPage::LookupCancelParamBtnClick));
  for (QCheckBox *box : {ShowAllListActiveProc, ShowAllListAllProc})
    connect(box, &QCheckBox::toggled, this, [this] { RunGuarded(this, [this] { reopenProcLists(); }); });
  connect(LookupShowAllTable, &QCheckBox::toggled, this, [this] { RunGuarded(this, [this] { reopenTableList(); }); });
  // Typed and chosen values reach the rows at once, so that Save sends
  // what is shown.
  for (QComboBox *combo : {ListActiveProcLUCmb, ListAllProcLUCmb, LookupTableNameLUCmb,
                           LookupDescriptionFieldNameLUCmb, LookupPrimaryFieldLUCmb})
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] {
      // The row takes the new value first, because reopenColumns and reopenParamLists read the
      // table and procedure names from the row and not from the combos. takeLevel tests m_showing
      // and m_editing itself.
      takeLevel();
      if (combo == LookupTableNameLUCmb && !m_showing)
        RunGuarded(this, [this] { reopenColumns(); });
      if (combo == ListAllProcLUCmb && !m_showing)
        RunGuarded(this, [this] { reopenParamLists(); });
    });
  for (QComboBox *combo : {LookupFieldNameLUCmb, FieldTypeLUCmb, ControlTypeLUCmb, AutoActionLUCmb, LookupLinkLUCmb})
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] {
      // The test must come before the caption is replaced below; otherwise merely showing a field
      // would overwrite its display name with its column name.
      if (m_showing || !m_editing || !field())
        return;
      // A chosen column is also the field's caption.
      if (combo == LookupFieldNameLUCmb) {
        const QSignalBlocker quiet(FieldDisplayNameEdit);
        FieldDisplayNameEdit->setText(LookupFieldNameLUCmb->currentText());
      }
      // Runs after the caption was set, so that the name and the caption reach the row together,
      // and before reopenLinks, which reads the control type and auto action from the row.
      takeField();
      if (combo == ControlTypeLUCmb || combo == AutoActionLUCmb)
        RunGuarded(this, [this] { reopenLinks(); });
    });
  // textEdited fires for the user's typing and not for setText, so showing a field does not come
  // back here.
  connect(FieldDisplayNameEdit, &QLineEdit::textEdited, this, [this] { takeField(); });
  // Unlike textEdited, valueChanged also fires on setValue; showField therefore blocks the spin
  // box's signals while it sets the width.
  connect(FieldWidthEdit, &QSpinBox::valueChanged, this, [this] { takeField(); });
  for (QComboBox *combo : {ParamNameLUCmb, ParamLinkFieldLUCmb})
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { takeParam(); });
}

// --- opening -------------------------------------------------------------------------

void TLookupDefinitionPage::OpenPage() {
  // The page opens in browse state. The lists of tables, procedures and types are filled before
  // the levels are loaded, because choosing a row's value in a combo needs the item to be there.
  SetLookupBrowseState(true);
  reopenTableList();
  reopenProcLists();
  TADOStoredProc types, controls, actions, lookups;
  Fill(FieldTypeLUCmb, Open(types, "LU_FieldType_All"), u"FieldType", u"FieldTypeID");
  Fill(ControlTypeLUCmb, Open(controls, "LU_ControlType_All"), u"ControlType", u"ControlTypeID");
  Fill(AutoActionLUCmb, Open(actions, "LU_AutoAction_All"), u"AutoAction", u"AutoActionID");
  Open(lookups, "SysAdmin_ListLookup");
  {
    // Held until the list is complete, so that the levels are not loaded for a selection made on
    // the way. They are loaded once, after this block.
    const QScopedValueRollback<bool> showing(m_showing, true);
    LookupListGrid->clear();
    for (lookups.First(); !lookups.Eof(); lookups.Next()) {
      auto *item = new QListWidgetItem(lookups.FieldByName(u"DisplayName").AsString(), LookupListGrid);
      item->setData(Qt::UserRole, lookups.FieldByName(u"LookupID").AsInteger());
      // The lookup that was current before is selected again. AddLookup uses this: it sets
      // CurrentLookupID to the new ID and then opens the page.
      if (item->data(Qt::UserRole).toInt() == CurrentLookupID)
        LookupListGrid->setCurrentItem(item);
    }
    if (!LookupListGrid->currentItem() && LookupListGrid->count() > 0)
      LookupListGrid->setCurrentRow(0);
  }
  if (const QListWidgetItem *item = LookupListGrid->currentItem()) {
    CurrentLookupID = item->data(Qt::UserRole).toInt();
    loadLevels(0);
  }
}

void TLookupDefinitionPage::ClosePage() {
  // With the rows gone and the indexes at -1, level(), field() and param() give null.
  // CurrentLookupID is kept, so that the next OpenPage returns to the same lookup.
  m_levels.clear();
  m_fields.clear();
  m_params.clear();
  m_level = m_field = m_param = -1;
}

// Finds a lookup by its exact display name; of several with that name, the first is taken. The
// list is disabled during an edit, and then the answer is false and nothing changes. Loading the
// levels is left to the list's currentRowChanged signal.
bool TLookupDefinitionPage::SelectLookup(const QString &name) {
  const QList<QListWidgetItem *> found = LookupListGrid->findItems(name, Qt::MatchExactly);
  if (found.isEmpty() || !LookupListGrid->isEnabled())
    return false;
  LookupListGrid->setCurrentItem(found.first());
  return true;
}

// When the level's table is in the list, the choice stays with the text that Fill kept; in
// loadLevelDetail, showLevel then sets the level's own.
void TLookupDefinitionPage::reopenTableList() {
  TADOStoredProc tables;
  Fill(LookupTableNameLUCmb, Open(tables, "SysAdmin_ListLookupTableName", {{"ShowAll", LookupShowAllTable->isChecked()}}),
       u"Table_Name");
  if (const TLookupLevelRow *v = level(); v && LookupTableNameLUCmb->findText(v->ActualTableName) < 0 &&
                                          !v->ActualTableName.isEmpty()) {
    // The level's own table is listed even when "Show All Table" is off.
    const QSignalBlocker quiet(LookupTableNameLUCmb);
    LookupTableNameLUCmb->addItem(v->ActualTableName);
    LookupTableNameLUCmb->setCurrentIndex(LookupTableNameLUCmb->count() - 1);
  }
}

// Both procedure lists are read again, whichever check box was toggled. A name used by the level
// but missing from its list is added, since ChooseText would otherwise leave the combo empty and
// takeLevel would then blank the name in the row.
void TLookupDefinitionPage::reopenProcLists() {
  TADOStoredProc active, all;
  Fill(ListActiveProcLUCmb,
       Open(active, "SysAdmin_ListActiveLookupProc", {{"ShowAll", ShowAllListActiveProc->isChecked()}}), u"Name");
  Fill(ListAllProcLUCmb, Open(all, "SysAdmin_ListAllLookupProc", {{"ShowAll", ShowAllListAllProc->isChecked()}}),
       u"Name");
  if (const TLookupLevelRow *v = level()) {
    for (auto [combo, name] : {std::pair{ListActiveProcLUCmb, v->ListActive_ProcedureName},
                               std::pair{ListAllProcLUCmb, v->ListAll_ProcedureName}})
      if (!name.isEmpty() && combo->findText(name) < 0) {
        const QSignalBlocker quiet(combo);
        combo->addItem(name);
      }
    // The row decides, not the text that Fill restored: after a change of level, that text may
    // still belong to the level shown before.
    ChooseText(ListActiveProcLUCmb, v->ListActive_ProcedureName);
    ChooseText(ListAllProcLUCmb, v->ListAll_ProcedureName);
  }
}

// One result fills the three column combos: the description field, the primary field and the field
// name. Without a level the procedure gets an empty table name. A column stored in a row but
// absent from the table leaves its combo empty.
void TLookupDefinitionPage::reopenColumns() {
  const TLookupLevelRow *v = level();
  TADOStoredProc columns;
  Open(columns, "SysAdmin_GetFieldName_ByTableName", {{"TableName", v ? v->ActualTableName : QString()}});
  for (QComboBox *combo : {LookupDescriptionFieldNameLUCmb, LookupPrimaryFieldLUCmb, LookupFieldNameLUCmb})
    Fill(combo, columns, u"Column_Name");
  if (v) {
    ChooseText(LookupDescriptionFieldNameLUCmb, v->DescriptionFieldName);
    ChooseText(LookupPrimaryFieldLUCmb, v->PrimaryIDFieldName);
  }
  if (const TLookupFieldRow *f = field())
    ChooseText(LookupFieldNameLUCmb, f->FieldName);
}

void TLookupDefinitionPage::reopenLinks() {
  const TLookupLevelRow *v = level();
  const TLookupFieldRow *f = field();
  // Control type 4 or auto action 2 asks for the links with ShowAll off. Other values, and having
  // no field at all, ask with it on: control type 5 with auto action 1 gives ShowAll true.
  const bool sameLookup = f && ((!f->ControlTypeID.isNull() && f->ControlTypeID.toInt() == 4) ||
                                (!f->AutoActionID.isNull() && f->AutoActionID.toInt() == 2));
  TADOStoredProc links;
  Open(links, "SysAdmin_ListLevelLink",
       {{"LookupLevelID", v ? v->LookupLevelID : 0}, {"LookupID", CurrentLookupID}, {"ShowAll", !sameLookup}});
  Fill(LookupLinkLUCmb, links, u"ActualTableName", u"LinkID");
  // Chosen by LinkID, because the text Fill went back to may belong to the field shown before. A
  // LinkID of 0 or less means no link and clears the combo.
  ChooseData(LookupLinkLUCmb, f && f->LinkID > 0 ? QVariant(f->LinkID) : QVariant());
}

void TLookupDefinitionPage::reopenParamLists() {
  const TLookupLevelRow *v = level();
  TADOStoredProc names, links;
  // The parameter names come from the level's List All procedure, so this must run again when that
  // procedure changes.
  Fill(ParamNameLUCmb,
       Open(names, "SysAdmin_GetParameter_ByProcName", {{"ProcName", v ? v->ListAll_ProcedureName : QString()}}),
       u"Parameter_Name");
  Open(links, "SysAdmin_ListFieldLink", {{"LookupID", CurrentLookupID}, {"LookupLevelID", v ? v->LookupLevelID : 0}});
  {
    // Not done with Fill, because the text is made of two columns: table Job with field JobID
    // reads "Job.JobID". The key behind it is the LookupFieldID that the parameter stores.
    const QSignalBlocker quiet(ParamLinkFieldLUCmb);
    ParamLinkFieldLUCmb->clear();
    for (links.First(); !links.Eof(); links.Next())
      ParamLinkFieldLUCmb->addItem(links.FieldByName(u"ActualTableName").AsString() + QLatin1Char('.') +
                                       links.FieldByName(u"FieldName").AsString(),
                                   links.FieldByName(u"LookupFieldID").Value());
  }
  // Clearing the list lost the choice, so the current parameter is shown again from its row.
  showParam();
}

// --- levels --------------------------------------------------------------------------

TLookupLevelRow *TLookupDefinitionPage::level() {
  // Null when nothing is current. The pointer leads into the vector, as those of field() and
  // param() do, so it must not be used after rows were added, erased or reloaded.
  return m_level >= 0 && m_level < int(m_levels.size()) ? &m_levels[size_t(m_level)] : nullptr;
}
TLookupFieldRow *TLookupDefinitionPage::field() {
  return m_field >= 0 && m_field < int(m_fields.size()) ? &m_fields[size_t(m_field)] : nullptr;
}
TLookupParamRow *TLookupDefinitionPage::param() {
  return m_param >= 0 && m_param < int(m_params.size()) ? &m_params[size_t(m_param)] : nullptr;
}

// Replaces the levels with those stored for CurrentLookupID. The level with keepLevelId becomes
// current; if there is none, the first does, and with no levels m_level is -1. The ID comes by
// value, so a caller may pass it from a row that is cleared here.
void TLookupDefinitionPage::loadLevels(int keepLevelId) {
  TADOStoredProc rows;
  Open(rows, "SysAdmin_GetLookupLevel_ByLookupID", {{"LookupID", CurrentLookupID}});
  m_levels.clear();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    TLookupLevelRow v;
    v.LookupLevelID = rows.FieldByName(u"LookupLevelID").AsInteger();
    v.LookupID = CurrentLookupID;
    v.LevelOrderID = rows.FieldByName(u"LevelOrderID").AsInteger();
    v.ActualTableName = rows.FieldByName(u"ActualTableName").AsString();
    v.PrimaryIDFieldName = rows.FieldByName(u"PrimaryIDFieldName").AsString();
    v.DescriptionFieldName = rows.FieldByName(u"DescriptionFieldName").AsString();
    v.ListActive_ProcedureName = rows.FieldByName(u"ListActive_ProcedureName").AsString();
    v.ListAll_ProcedureName = rows.FieldByName(u"ListAll_ProcedureName").AsString();
    m_levels.push_back(v);
  }
  m_level = m_levels.empty() ? -1 : 0;
  for (size_t i = 0; i < m_levels.size(); ++i)
    if (m_levels[i].LookupLevelID == keepLevelId)
      m_level = int(i);
  showLevels();
  loadLevelDetail();
  // In an edit the state stays as it is; EditLookupBtnClick reloads the rows while editing.
  if (!m_editing)
    SetLookupBrowseState(true);
}

void TLookupDefinitionPage::loadLevelDetail() {
  m_fields.clear();
  m_params.clear();
  // The rows that a pending change belonged to have just been dropped, so there is nothing left to
  // post or cancel.
  m_fieldPending = m_paramPending = false;
  // A level added in this edit is not stored yet, so there is nothing to read and it starts with
  // empty lists.
  if (const TLookupLevelRow *v = level(); v && !m_levelAdded) {
    TADOStoredProc fields, params;
    Open(fields, "SysAdmin_GetFieldDetail_ByLookupLevelID", {{"LookupLevelID", v->LookupLevelID}});
    for (fields.First(); !fields.Eof(); fields.Next()) {
      TLookupFieldRow f;
      f.LookupFieldID = fields.FieldByName(u"LookupFieldID").AsInteger();
      f.FieldOrderID = fields.FieldByName(u"FieldOrderID").AsInteger();
      f.FieldName = fields.FieldByName(u"FieldName").AsString();
      f.DisplayName = fields.FieldByName(u"DisplayName").AsString();
      f.Width = fields.FieldByName(u"Width").AsInteger();
      f.FieldTypeID = fields.FieldByName(u"FieldTypeID").Value();
      f.ControlTypeID = fields.FieldByName(u"ControlTypeID").Value();
      f.AutoActionID = fields.FieldByName(u"AutoActionID").Value();
      f.LinkID = fields.FieldByName(u"LinkID").AsInteger();
      m_fields.push_back(f);
    }
    Open(params, "SysAdmin_GetLookupLevelParam_ByLookupLevelID", {{"LookupLevelID", v->LookupLevelID}});
    for (params.First(); !params.Eof(); params.Next())
      m_params.push_back({params.FieldByName(u"LookupLevelParamID").AsInteger(),
                          params.FieldByName(u"ParamName").AsString(), params.FieldByName(u"LookupFieldID").Value(),
                          params.FieldByName(u"LinkField").AsString()});
  }
  m_field = m_fields.empty() ? -1 : 0;
  m_param = m_params.empty() ? -1 : 0;
  // The order counts. The lists are filled before values are chosen from them, the columns are
  // read for the level's table before showFields picks a field name among them, and the parameter
  // lists are ready before showParams.
  reopenTableList();
  reopenProcLists();
  showLevel();
  reopenColumns();
  showFields();
  reopenParamLists();
  showParams();
}

void TLookupDefinitionPage::showLevels() {
  // The rollback puts back the earlier value and not plain false, so a show method called inside
  // another does not end the outer one's protection.
  const QScopedValueRollback<bool> showing(m_showing, true);
  std::vector<QStringList> rows;
  for (const TLookupLevelRow &v : m_levels)
    rows.push_back({v.ActualTableName, v.PrimaryIDFieldName});
  SetRows(LevelGrid, rows);
  if (m_level >= 0)
    LevelGrid->setCurrentCell(m_level, 0);
  // The rules for the move buttons read m_level and the number of levels, so they are evaluated
  // again after either may have changed.
  Enabling->Apply();
}

void TLookupDefinitionPage::showLevel() {
  const QScopedValueRollback<bool> showing(m_showing, true);
  // Without a current level, a default row is shown, which clears the combos.
  const TLookupLevelRow empty;
  const TLookupLevelRow &v = level() ? *level() : empty;
  ChooseText(ListActiveProcLUCmb, v.ListActive_ProcedureName);
  ChooseText(ListAllProcLUCmb, v.ListAll_ProcedureName);
  ChooseText(LookupTableNameLUCmb, v.ActualTableName);
  ChooseText(LookupDescriptionFieldNameLUCmb, v.DescriptionFieldName);
  ChooseText(LookupPrimaryFieldLUCmb, v.PrimaryIDFieldName);
}

void TLookupDefinitionPage::SelectLevel(int row) {
  // Another level can not be chosen during an edit: loadLevelDetail would replace the unsaved
  // fields and parameters, while the lock still belongs to the first level.
  if (m_editing || row < 0 || row >= int(m_levels.size()))
    return;
  m_level = row;
  showLevels();
  RunGuarded(this, [this] { loadLevelDetail(); });
}

// Copies the level's combos to its row and refreshes its two grid cells. It does nothing while
// values are being shown or outside an edit, so browsing can not alter the rows.
void TLookupDefinitionPage::takeLevel() {
  TLookupLevelRow *v = level();
  if (m_showing || !m_editing || !v)
    return;
  v->ListActive_ProcedureName = ListActiveProcLUCmb->currentText();
  v->ListAll_ProcedureName = ListAllProcLUCmb->currentText();
  v->ActualTableName = LookupTableNameLUCmb->currentText();
  v->DescriptionFieldName = LookupDescriptionFieldNameLUCmb->currentText();
  v->PrimaryIDFieldName = LookupPrimaryFieldLUCmb->currentText();
  const QScopedValueRollback<bool> showing(m_showing, true);
  if (QTableWidgetItem *item = LevelGrid->item(m_level, 0))
    item->setText(v->ActualTableName);
  if (QTableWidgetItem *item = LevelGrid->item(m_level, 1))
    item->setText(v->PrimaryIDFieldName);
}

void TLookupDefinitionPage::declareEnabling() {
  // The conversion to int comes before the subtraction. An empty list gives -1, where the unsigned
  // size would wrap to a huge number.
  const auto lastIndex = [](const auto &rows) { return int(rows.size()) - 1; };
  // Levels move in browse state, because moveLevel writes to the database at once; fields move in
  // an edit, because their order is saved with the level. With three levels, index 1 can move down
  // and index 2 can not. The conditions are read when the rules are applied, so code that changes
  // an index or a pending flag must call Apply().
  std::vector<TStateRightRule> rows{
      {.Target = LevelMoveUpBtn, .In = InBrowse, .Also = [this] { return m_level > 0; }},
      {.Target = LevelMoveDownBtn,
       .In = InBrowse,
       .Also = [this, lastIndex] { return m_level >= 0 && m_level < lastIndex(m_levels); }},
      {.Target = FieldMoveUpBtn, .In = InEditing, .Also = [this] { return m_field > 0; }},
      {.Target = FieldMoveDownBtn,
       .In = InEditing,
       .Also = [this, lastIndex] { return m_field >= 0 && m_field < lastIndex(m_fields); }},
      {.Target = LookupListGrid, .In = InBrowse},
      {.Target = LevelGrid, .In = InBrowse},
      {.Target = NewLookupBtn, .In = InBrowse, .Also = [this] { return CurrentLookupID != 0; }},
      {.Target = AddLookupBtn, .In = InBrowse},
      {.Target = EditLookupBtn, .In = InBrowse, .Also = [this] { return !m_levels.empty(); }},
      {.Target = LookupCancelFieldBtn, .In = InEditing, .Also = [this] { return m_fieldPending; }},
      {.Target = LookupCancelParamBtn, .In = InEditing, .Also = [this] { return m_paramPending; }}};
  // These depend on the edit state alone. The list type is spelled out because the widgets are of
  // different classes.
  for (QWidget *w : std::initializer_list<QWidget *>{SaveLookupBtn, CancelLookupBtn, LevelDetailPnl, FieldPnl,
                                                     LookupInsertFieldBtn, LookupRemoveFieldBtn, PopulateFieldBtn,
                                                     LookupInsertParamBtn, LookupRemoveParamBtn, ParamNameLUCmb,
                                                     ParamLinkFieldLUCmb})
    rows.push_back({.Target = w, .In = InEditing});
  Enabling = DeclareEnabling(this, {});
  for (TStateRightRule &row : rows)
    Enabling->Add(std::move(row));
}

// Switches m_editing, the look of the panels and the enabling rules together. It neither begins
// nor ends the edit's transaction; the callers do that with beginLevelEdit and endLevelEdit.
void TLookupDefinitionPage::SetLookupBrowseState(bool browse) {
  m_editing = !browse;
  for (QWidget *w : std::initializer_list<QWidget *>{FieldGrid, ParamGrid, LevelDetailPnl, FieldPnl}) {
    w->setBackgroundRole(browse ? QPalette::Button : QPalette::Base);
    w->setAutoFillBackground(browse);
  }
  // State 0 is browsing and 2 is editing.
  Enabling->SetState(browse ? 0 : 2);
}

// A page destroyed in the middle of an edit rolls it back, so that the lock and the connection are
// not kept.
TLookupDefinitionPage::~TLookupDefinitionPage() { endLevelEdit(); }

// Asks for the name and leaves the work to AddLookup, which can be called without a dialog.
void TLookupDefinitionPage::AddLookupBtnClick() {
  if (m_editing)
    return;
  bool ok = false;
  const QString name = QInputDialog::getText(this, LS("New Lookup"), LS("Lookup Name"), QLineEdit::Normal, QString(), &ok);
  if (ok)
    AddLookup(name);
}

// The result tells whether the lookup was inserted. It stays true if reading the page again fails
// afterwards, because the new lookup is stored by then.
bool TLookupDefinitionPage::AddLookup(const QString &name) {
  int lookupId = 0;
  if (!RunGuarded(this, [&] {
        lookupId = CommittedCall(LS("SysAdmin_Lookup_Insert"), {{"DisplayName", name}}).Out<int>(LS("LookupID"));
      }))
    return false;
  // Set before OpenPage, which selects the lookup with this ID in the refilled list.
  CurrentLookupID = lookupId;
  RunGuarded(this, [this] { OpenPage(); });
  return true;
}

// Gives true with m_editConnection set and the level locked, or false after telling who holds the
// lock. Other failures are thrown on to the caller. In the last two cases the connection has been
// given back and m_editConnection is empty.
bool TLookupDefinitionPage::beginLevelEdit(int levelId) {
  endLevelEdit();
  auto connection = std::make_unique<TADOConnection>();
  try {
    MainDM->OpenUserConnection(*connection);
    // The transaction must begin before the lock is asked for, since the lock lives as long as the
    // transaction does.
    connection->BeginTrans();
    const TProcCall lock =
        Call(*connection, LS("sa_RecordLock_Acquire"), {{"TableName", LS("sa_LookupLevel")}, {"RecordID", levelId}});
    if (!lock.Out<bool>(LS("Acquired"))) {
      const QString lockedBy = lock.Out<QString>(LS("LockedBy"));
      // The connection is given back before the message opens, so that it is not held while the
      // user reads.
      connection->RollbackTrans();
      MainDM->GiveBackUserConnection(*connection);
      MessageDlg(LS("Can not edit record, record is being edited by ") + lockedBy + LS("."),
                 TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
      return false;
    }
  } catch (...) {
    // A failing rollback is swallowed here, so that the exception thrown on below is the first
    // one, which tells the real cause.
    if (connection->InTransaction())
      try {
        connection->RollbackTrans();
      } catch (...) {
      }
    MainDM->GiveBackUserConnection(*connection);
    throw;
  }
  // Stored after the lock was gained, so a connection in this member means that an edit holds its
  // lock.
  m_editConnection = std::move(connection);
  return true;
}

// The lock goes with the edit's transaction: committed with the save, or
// rolled back with a cancel.
void TLookupDefinitionPage::endLevelEdit() {
  if (!m_editConnection)
    return;
  // The member is emptied first, so a second call finds nothing to do. After a commit no
  // transaction is open, and the connection is just given back.
  std::unique_ptr<TADOConnection> connection = std::move(m_editConnection);
  try {
    if (connection->InTransaction())
      connection->RollbackTrans();
  } catch (...) {
  }
  // The destructor comes here too, possibly when MainDM no longer exists; the connection is then
  // simply destroyed.
  if (MainDM)
    MainDM->GiveBackUserConnection(*connection);
}

void TLookupDefinitionPage::NewLookupBtnClick() {
  if (CurrentLookupID == 0)
    return;
  TLookupLevelRow v;
  // The ID is drawn before the lock, because the lock is taken on the record's ID. If the lock is
  // refused, no row has been added.
  v.LookupLevelID = int(MainDM->GetNextID(LS("sa_LookupLevel")));
  if (!beginLevelEdit(v.LookupLevelID))
    return;
  v.LookupID = CurrentLookupID;
  // The new level goes to the end: with three levels it gets order 4.
  v.LevelOrderID = int(m_levels.size()) + 1;
  m_levels.push_back(v);
  m_level = int(m_levels.size()) - 1;
  // Must be set before loadLevelDetail, which then skips reading stored fields and parameters.
  m_levelAdded = true;
  SetLookupBrowseState(false);
  showLevels();
  loadLevelDetail();
}

void TLookupDefinitionPage::EditLookupBtnClick() {
  // The lock comes first and the rows are read after it, so that the edit starts from what was
  // stored when the lock was gained.
  if (!level() || !beginLevelEdit(level()->LookupLevelID))
    return;
  m_levelAdded = false;
  // Needed before loadLevels, which returns the page to browse state when m_editing is false.
  SetLookupBrowseState(false);
  // Fresh rows of the level, as another administrator may have saved them.
  loadLevels(level()->LookupLevelID);
  SetLookupBrowseState(false);
}

// Posts the pending field and parameter, sends the level with its lists in one call, commits and
// reloads. An invalid row stops it before anything is sent.
void TLookupDefinitionPage::SaveLookupBtnClick() {
  TLookupLevelRow *v = level();
  if (!m_editing || !v || !PostField() || !PostParam())
    return;
  // Changing the table refills the column combos without signals, and a column the new table lacks
  // is then shown empty while the row still has the old name. Taking the combos once more makes
  // the saved values match the screen.
  takeLevel();
  const QJsonObject levelJson{{LS("LookupLevelID"), v->LookupLevelID},
                              {LS("LookupID"), v->LookupID},
                              {LS("LevelOrderID"), v->LevelOrderID},
                              {LS("ActualTableName"), v->ActualTableName},
                              {LS("PrimaryIDFieldName"), v->PrimaryIDFieldName},
                              {LS("DescriptionFieldName"), v->DescriptionFieldName},
                              {LS("ListActive_ProcedureName"), v->ListActive_ProcedureName},
                              {LS("ListAll_ProcedureName"), v->ListAll_ProcedureName}};
  QJsonArray fields, params;
  // The whole list is sent, not the changes. A field removed in this edit is simply missing from
  // it; the same holds for the parameters.
  for (const TLookupFieldRow &f : m_fields)
    fields.append(QJsonObject{{LS("LookupFieldID"), f.LookupFieldID},
                              {LS("FieldOrderID"), f.FieldOrderID},
                              {LS("FieldName"), f.FieldName},
                              {LS("DisplayName"), f.DisplayName},
                              {LS("Width"), f.Width},
                              {LS("FieldTypeID"), Json(f.FieldTypeID)},
                              {LS("ControlTypeID"), Json(f.ControlTypeID)},
                              {LS("AutoActionID"), Json(f.AutoActionID)},
                              {LS("LinkID"), f.LinkID}});
  // LinkField is left out, as it is display text; LookupFieldID carries the link.
  for (const TLookupParamRow &p : m_params)
    params.append(QJsonObject{{LS("LookupLevelParamID"), p.LookupLevelParamID},
                              {LS("ParamName"), p.ParamName},
                              {LS("LookupFieldID"), Json(p.LookupFieldID)}});
  auto text = [](const auto &json) { return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)); };
  try {
    // Saved in the edit's transaction, under its lock; a refused save
    // leaves the transaction and the lock as they were.
    if (!m_editConnection)
      throw Exception(LS("The edit has no connection."));
    Call(*m_editConnection, LS("SysAdmin_LookupLevel_Save"),
         {{"Level", text(levelJson)}, {"Fields", text(fields)}, {"Params", text(params)}});
    // Stores the level and releases its lock in one step.
    m_editConnection->CommitTrans();
  } catch (const std::exception &e) {
    // The edit stays, with everything typed, for a correction or a Cancel.
    MessageDlg(LS("Unable to save changes. Abort Save.") + LS("\r\n") + ErrorText(e), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  endLevelEdit();
  // Copied now, because loadLevels clears m_levels and v would then point to a row that is gone.
  const int saved = v->LookupLevelID;
  m_levelAdded = false;
  // Leaves the edit before reloading, so that loadLevels applies the browse rules to the new rows.
  SetLookupBrowseState(true);
  RunGuarded(this, [this, saved] { loadLevels(saved); });
  SetLookupBrowseState(true);
}

void TLookupDefinitionPage::CancelLookupBtnClick() {
  endLevelEdit();
  // An added level is not in the database after the rollback, so there is none to return to and 0
  // lets loadLevels pick the first. An edited level stays current.
  const int keep = level() && !m_levelAdded ? level()->LookupLevelID : 0;
  m_levelAdded = false;
  // Cleared before the reload, so that loadLevels ends in browse state. The reload also replaces
  // the values typed and resets the pending flags.
  m_editing = false;
  loadLevels(keep);
  SetLookupBrowseState(true);
}

void TLookupDefinitionPage::moveLevel(int step) {
  // From index 2 a step of -1 gives 1. From index 0 it gives -1, which is refused below, as is a
  // step past the last level.
  const int other = m_level + step;
  if (m_editing || m_level < 0 || other < 0 || other >= int(m_levels.size()))
    return;
  // The level is remembered by ID, since after the swap and reload it has another index;
  // loadLevels finds it again, and it stays current.
  const int moved = m_levels[size_t(m_level)].LookupLevelID;
  Call(*MainDM->ADOConnection, LS("SysAdmin_LookupLevel_Swap"),
       {{"LookupLevelID", moved}, {"OtherLookupLevelID", m_levels[size_t(other)].LookupLevelID}});
  loadLevels(moved);
}

void TLookupDefinitionPage::LookupLevelMoveUpBtnClick() { moveLevel(-1); }
void TLookupDefinitionPage::LookupLevelMoveDownBtnClick() { moveLevel(1); }

// --- fields --------------------------------------------------------------------------

void TLookupDefinitionPage::showFields() {
  {
    // Setting the current cell here must not reach SelectField, which would post and show the
    // field a second time.
    const QScopedValueRollback<bool> showing(m_showing, true);
    std::vector<QStringList> rows;
    for (const TLookupFieldRow &f : m_fields)
      rows.push_back({f.FieldName});
    SetRows(FieldGrid, rows);
    if (m_field >= 0)
      FieldGrid->setCurrentCell(m_field, 0);
  }
  showField();
  Enabling->Apply();
}

// Puts the current field into its panel, or clears the panel when there is none.
void TLookupDefinitionPage::showField() {
  const QScopedValueRollback<bool> showing(m_showing, true);
  const TLookupFieldRow empty;
  const TLookupFieldRow &f = field() ? *field() : empty;
  ChooseText(LookupFieldNameLUCmb, f.FieldName);
  FieldDisplayNameEdit->setText(f.DisplayName);
  {
    const QSignalBlocker quiet(FieldWidthEdit);
    FieldWidthEdit->setValue(f.Width);
  }
  ChooseData(FieldTypeLUCmb, f.FieldTypeID);
  ChooseData(ControlTypeLUCmb, f.ControlTypeID);
  ChooseData(AutoActionLUCmb, f.AutoActionID);
  // Comes last, as the list of links depends on the row's control type and auto action; it also
  // chooses the row's link.
  RunGuarded(this, [this] { reopenLinks(); });
}

void TLookupDefinitionPage::takeField() {
  TLookupFieldRow *f = field();
  if (m_showing || !m_editing || !f)
    return;
  // The first change to a field keeps a copy for Cancel Changes. A field just inserted is already
  // pending, so this is skipped and m_fieldAdded stays true, which makes Cancel remove it.
  if (!m_fieldPending) {
    m_fieldPending = true;
    m_fieldAdded = false;
    m_fieldBefore = *f;
  }
  f->FieldName = LookupFieldNameLUCmb->currentText();
  f->DisplayName = FieldDisplayNameEdit->text();
  f->Width = FieldWidthEdit->value();
  f->FieldTypeID = Chosen(FieldTypeLUCmb);
  f->ControlTypeID = Chosen(ControlTypeLUCmb);
  f->AutoActionID = Chosen(AutoActionLUCmb);
  // 0 stands for no link, the value LookupFieldErrors and reopenLinks test for.
  f->LinkID = LookupLinkLUCmb->currentIndex() < 0 ? 0 : LookupLinkLUCmb->currentData().toInt();
  const QScopedValueRollback<bool> showing(m_showing, true);
  if (QTableWidgetItem *item = FieldGrid->item(m_field, 0))
    item->setText(f->FieldName);
  Enabling->Apply();
}

// Accepts the pending change into m_fields, or lists its errors and gives false. Nothing is
// written to the database. It runs before the current field is left or the level saved, so that at
// most one field is pending at a time.
bool TLookupDefinitionPage::PostField() {
  const TLookupFieldRow *f = field();
  if (!m_fieldPending || !f)
    return true;
  const QStringList errors = LookupFieldErrors(*f);
  if (!errors.isEmpty()) {
    MessageDlg(kHeading + LS("\r\n\r\n") + errors.join(LS("\r\n")) + LS("\r\n"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               this);
    return false;
  }
  m_fieldPending = m_fieldAdded = false;
  Enabling->Apply();
  return true;
}

void TLookupDefinitionPage::SelectField(int row) {
  if (row < 0 || row >= int(m_fields.size()) || row == m_field)
    return;
  // The grid has already moved to the new row, so a refusal moves it back. m_showing keeps that
  // from calling this method again.
  if (!PostField()) {
    const QScopedValueRollback<bool> showing(m_showing, true);
    FieldGrid->setCurrentCell(m_field, 0);
    return;
  }
  m_field = row;
  showFields();
}

void TLookupDefinitionPage::LookupInsertFieldBtnClick() {
  const TLookupLevelRow *v = level();
  if (!m_editing || !v || !PostField())
    return;
  TLookupFieldRow f;
  f.LookupFieldID = int(MainDM->GetNextID(LS("sa_LookupField")));
  f.FieldOrderID = int(m_fields.size()) + 1;
  f.LinkID = 0;
  m_fields.push_back(f);
  m_field = int(m_fields.size()) - 1;
  // Pending from the start, so an empty new field must pass LookupFieldErrors, or be cancelled or
  // removed, before another is chosen.
  m_fieldPending = m_fieldAdded = true;
  m_fieldBefore = f;
  showFields();
  LookupFieldNameLUCmb->setFocus();
}

void TLookupDefinitionPage::LookupCancelFieldBtnClick() {
  if (!m_fieldPending || !field())
    return;
  // An inserted field sits at the end of the list. Cancelling the fourth of four leaves three, and
  // the index becomes min(3, 2) = 2, the field before it. A changed field gets its kept copy back.
  if (m_fieldAdded) {
    m_fields.erase(m_fields.begin() + m_field);
    m_field = m_fields.empty() ? -1 : qMin(m_field, int(m_fields.size()) - 1);
  } else {
    *field() = m_fieldBefore;
  }
  m_fieldPending = m_fieldAdded = false;
  showFields();
}

void TLookupDefinitionPage::LookupRemoveFieldBtnClick() {
  const TLookupFieldRow *f = field();
  if (!m_editing || !f)
    return;
  const bool referenced =
      Call(*MainDM->ADOConnection, LS("SysAdmin_CheckLookupFieldIsReferenced"),
           {{"LookupID", CurrentLookupID}, {"LookupFieldID", f->LookupFieldID}})
          .Out<bool>(LS("Referenced"));
  // The database does not know a parameter added or relinked in this edit, so the rows in memory
  // are searched too.
  bool usedHere = false;
  for (const TLookupParamRow &p : m_params)
    usedHere = usedHere || (!p.LookupFieldID.isNull() && p.LookupFieldID.toInt() == f->LookupFieldID);
  if (referenced || usedHere) {
    MessageDlg(LS("Unable to delete, selected field has being referenced."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               this);
    return;
  }
  if (MessageDlg(LS("Deleting selected field?"), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel,
                 this) != mrOk)
    return;
  // The field leaves the list in memory; the stored one is affected when the level is saved. The
  // index stays, so the next field becomes current, or the last one if the end was removed.
  m_fields.erase(m_fields.begin() + m_field);
  m_field = m_fields.empty() ? -1 : qMin(m_field, int(m_fields.size()) - 1);
  // The flags go with the row, without a check, since an invalid field must be removable.
  m_fieldPending = m_fieldAdded = false;
  showFields();
  reopenParamLists();
}

// Adds the fields proposed for the level's table. They are not marked pending, so Cancel Changes
// for a field does not take them back; cancelling the level does.
void TLookupDefinitionPage::PopulateFieldBtnClick() {
  const TLookupLevelRow *v = level();
  if (!m_editing || !v || !PostField())
    return;
  TADOStoredProc proposed;
  Open(proposed, "SysAdmin_PopulateFeild_ByTableName", {{"TableName", v->ActualTableName}});
  for (proposed.First(); !proposed.Eof(); proposed.Next()) {
    const QString name = proposed.FieldByName(u"FieldName").AsString();
    // Names already in the list are skipped, so a second click adds nothing twice and fields set
    // up by hand are kept. The comparison is case-sensitive.
    if (std::any_of(m_fields.begin(), m_fields.end(), [&](const TLookupFieldRow &f) { return f.FieldName == name; }))
      continue;
    TLookupFieldRow f;
    f.LookupFieldID = int(MainDM->GetNextID(LS("sa_LookupField")));
    // The list grows with each pass: starting with two fields, the first one added gets order 3
    // and the next 4.
    f.FieldOrderID = int(m_fields.size()) + 1;
    f.FieldName = name;
    f.DisplayName = proposed.FieldByName(u"DisplayName").AsString();
    f.Width = proposed.FieldByName(u"Width").AsInteger();
    f.FieldTypeID = proposed.FieldByName(u"FieldTypeID").Value();
    f.ControlTypeID = proposed.FieldByName(u"ControlTypeID").Value();
    f.AutoActionID = proposed.FieldByName(u"AutoActionID").Value();
    m_fields.push_back(f);
  }
  if (m_field < 0 && !m_fields.empty())
    m_field = 0;
  showFields();
}

void TLookupDefinitionPage::moveField(int step) {
  const int other = m_field + step;
  // PostField is tested last, so its error message appears only when the move itself is possible.
  if (!m_editing || m_field < 0 || other < 0 || other >= int(m_fields.size()) || !PostField())
    return;
  // The numbers are swapped before the rows, so they stay with the positions. With A at 1 and B at
  // 2, moving B up first gives A 2 and B 1, and then the order B 1, A 2.
  std::swap(m_fields[size_t(m_field)].FieldOrderID, m_fields[size_t(other)].FieldOrderID);
  std::swap(m_fields[size_t(m_field)], m_fields[size_t(other)]);
  // The index follows the moved field, so repeated clicks carry the same field on.
  m_field = other;
  showFields();
}

void TLookupDefinitionPage::LookupFieldMoveUpBtnClick() { moveField(-1); }
void TLookupDefinitionPage::LookupFieldMoveDownBtnClick() { moveField(1); }

// --- parameters ----------------------------------------------------------------------

void TLookupDefinitionPage::showParams() {
  {
    // Keeps SelectParam out while the grid is filled, as showFields does for the fields.
    const QScopedValueRollback<bool> showing(m_showing, true);
    std::vector<QStringList> rows;
    for (const TLookupParamRow &p : m_params)
      rows.push_back({p.ParamName, p.LinkField});
    SetRows(ParamGrid, rows);
    if (m_param >= 0)
      ParamGrid->setCurrentCell(m_param, 0);
  }
  showParam();
  Enabling->Apply();
}

void TLookupDefinitionPage::showParam() {
  const QScopedValueRollback<bool> showing(m_showing, true);
  const TLookupParamRow empty;
  // No current parameter shows a default row, which clears the two combos.
  const TLookupParamRow &p = param() ? *param() : empty;
  ChooseText(ParamNameLUCmb, p.ParamName);
  ChooseData(ParamLinkFieldLUCmb, p.LookupFieldID);
}

void TLookupDefinitionPage::takeParam() {
  TLookupParamRow *p = param();
  if (m_showing || !m_editing || !p)
    return;
  // Works as in takeField: a copy is kept at the first change, and a parameter just inserted skips
  // this and remains marked as added.
  if (!m_paramPending) {
    m_paramPending = true;
    m_paramAdded = false;
    m_paramBefore = *p;
  }
  p->ParamName = ParamNameLUCmb->currentText();
  p->LookupFieldID = Chosen(ParamLinkFieldLUCmb);
  // The text is kept beside the ID for the grid's second column.
  p->LinkField = ParamLinkFieldLUCmb->currentText();
  const QScopedValueRollback<bool> showing(m_showing, true);
  if (QTableWidgetItem *item = ParamGrid->item(m_param, 0))
    item->setText(p->ParamName);
  if (QTableWidgetItem *item = ParamGrid->item(m_param, 1))
    item->setText(p->LinkField);
  Enabling->Apply();
}

// The counterpart of PostField. True means that nothing is pending any more and the caller may go
// on; false means that the errors were shown and the row must stay current.
bool TLookupDefinitionPage::PostParam() {
  const TLookupParamRow *p = param();
  if (!m_paramPending || !p)
    return true;
  const QStringList errors = LookupParamErrors(*p);
  if (!errors.isEmpty()) {
    MessageDlg(kHeading + LS("\r\n\r\n") + errors.join(LS("\r\n")) + LS("\r\n"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               this);
    return false;
  }
  m_paramPending = m_paramAdded = false;
  Enabling->Apply();
  return true;
}

void TLookupDefinitionPage::SelectParam(int row) {
  if (row < 0 || row >= int(m_params.size()) || row == m_param)
    return;
  // The grid returns to the refused row, as in SelectField.
  if (!PostParam()) {
    const QScopedValueRollback<bool> showing(m_showing, true);
    ParamGrid->setCurrentCell(m_param, 0);
    return;
  }
  m_param = row;
  showParams();
}

void TLookupDefinitionPage::LookupInsertParamBtnClick() {
  if (!m_editing || !level() || !PostParam())
    return;
  TLookupParamRow p;
  p.LookupLevelParamID = int(MainDM->GetNextID(LS("sa_LookupLevelParam")));
  m_params.push_back(p);
  m_param = int(m_params.size()) - 1;
  // As with a new field, the empty row must be completed, cancelled or removed before another one
  // is chosen or the level is saved.
  m_paramPending = m_paramAdded = true;
  m_paramBefore = p;
  showParams();
}

// Asks for confirmation but makes no reference check, unlike the removal of a field. The stored
// parameter is affected when the level is saved.
void TLookupDefinitionPage::LookupRemoveParamBtnClick() {
  if (!m_editing || !param())
    return;
  if (MessageDlg(LS("Deleting selected parameter."), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, this) != mrOk)
    return;
  m_params.erase(m_params.begin() + m_param);
  // An index past the new end moves back to the last row: removing index 2 of three rows gives
  // min(2, 1) = 1. An empty list gives -1.
  m_param = m_params.empty() ? -1 : qMin(m_param, int(m_params.size()) - 1);
  m_paramPending = m_paramAdded = false;
  showParams();
}

void TLookupDefinitionPage::LookupCancelParamBtnClick() {
  if (!m_paramPending || !param())
    return;
  // A parameter inserted since the last post is taken out again; one that was stored or posted
  // before goes back to the copy takeParam kept.
  if (m_paramAdded) {
    m_params.erase(m_params.begin() + m_param);
    m_param = m_params.empty() ? -1 : qMin(m_param, int(m_params.size()) - 1);
  } else {
    *param() = m_paramBefore;
  }
  m_paramPending = m_paramAdded = false;
  showParams();
}
