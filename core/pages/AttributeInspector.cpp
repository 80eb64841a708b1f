/*
 * Shows the attributes of one record as a two-column tree grouped by category and writes each edit
 * to the values dataset as it is committed. Load keeps the keys and runs Rebuild, which makes the
 * rows from the definitions and then fills in the values. Edits come back through the delegate,
 * the check boxes or the Delete key and meet in StoreValue, which posts first and then updates the
 * row through showValue. A value cell holds the raw stored text beside the text it displays, and
 * m_showing marks changes made by the code itself, so that they are not stored again.
 */
#include "AttributeInspector.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DateEdit.h"
#include "FormActions.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {

// Both cells of an attribute carry DefinitionRole, the value cell also StoredRole, and a category
// caption only CategoryTagRole. The missing DefinitionRole is how RowInfo tells a category from an
// attribute.
constexpr int DefinitionRole = Qt::UserRole + 1;
constexpr int StoredRole = Qt::UserRole + 2;
constexpr int CategoryTagRole = Qt::UserRole + 3;

// What the typed editors let through, as the definitions' masks describe
// the values: digits; an amount with up to two decimals; a number with
// thousands separators, decimals, an exponent, a sign or parentheses.
const char *const kIntegerText = "[0-9]*";
// The sign is optional here because storedAmount adds it: "12.5" and "$12.50" pass, "12.345" does
// not.
const char *const kCurrencyText = "\\$?[0-9]*(\\.[0-9]{0,2})?";
// "1,234.5e-3" passes with its separators, and "1234" through the plain run of digits.
const char *const kFloatText = "(-?|\\()([0-9]{1,3}(,[0-9]{3})*|[0-9]*)(\\.[0-9]*)?([Ee][+-]?[0-9]{0,3})?\\)?";

// An amount is stored as its mask shows it, with the currency sign.
QString storedAmount(const QString &typed) {
  // "12.5" becomes "$12.5" and "$12.5" stays as it is. Blank input stays empty instead of becoming
  // a lone sign, so that StoreValue can write it as null.
  const QString text = typed.trimmed();
  if (text.isEmpty() || text.startsWith(QLatin1Char('$')))
    return text;
  return QLatin1Char('$') + text;
}

// The editors of the value column, one per type; an editor exists only while
// a cell is being edited, and its value is stored when it is committed.
class TAttributeDelegate : public QStyledItemDelegate {
public:
  explicit TAttributeDelegate(TAttributeInspector *inspector)
      : QStyledItemDelegate(inspector), m_inspector(inspector) {}

  // The order of the tests matters: a lookup comes first, then a pick list, and only then the
  // plain type. An Integer attribute with possible values therefore gets a combo and not a digit
  // field. A Boolean without a pick list gets no editor, as its check box does the work.
  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override {
    const TAttributeInspector::TRowInfo *info = m_inspector->RowInfo(index);
    // The caption cell has a row info too, so the column must be tested as well; category rows
    // have none.
    if (!info || index.column() != 1 || m_inspector->IsReadOnly())
      return nullptr;
    const QString name = m_inspector->Owner().EditNamePrefix + QString::number(info->DefinitionId);
    QWidget *editor = nullptr;
    if (info->FieldType == aftLookupValue) {
      auto *combo = new TLookupComboBox(parent);
      if (TADOStoredProc *list = m_inspector->LookupList(info->DefinitionId))
        combo->SetListSource(list, info->LookupKeyField, {info->LookupTextField});
      connect(combo, &TLookupComboBox::keyValueChosen, this, [this, combo] { commitNow(combo); });
      editor = combo;
    } else if (!info->PickList.isEmpty()) {
      auto *combo = new QComboBox(parent);
      for (const auto &[shown, stored] : info->PickList)
        combo->addItem(shown, stored);
      // activated is sent only for a choice by the user, so the setCurrentIndex call in
      // setEditorData does not commit anything.
      connect(combo, &QComboBox::activated, this, [this, combo] { commitNow(combo); });
      editor = combo;
    } else if (info->FieldType == aftDatetime) {
      auto *date = new TDateEdit(parent);
      connect(date, &TDateEdit::datePicked, this, [this, date] { commitNow(date); });
      editor = date;
    } else if (info->FieldType != aftBoolean) {
      auto *line = new QLineEdit(parent);
      const char *pattern = info->FieldType == aftInteger    ? kIntegerText
                            : info->FieldType == aftCurrency ? kCurrencyText
                            : info->FieldType == aftFloat    ? kFloatText
                                                             : nullptr;
      // String attributes have no pattern and take any text.
      if (pattern)
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(S(pattern)), line));
      editor = line;
    }
    if (editor)
      editor->setObjectName(name);
    // The view deletes the editor on its own, and the QPointer then turns null. It is mutable
    // because createEditor is const.
    m_open = editor;
    return editor;
  }

  // The editor open now, if any.
  QWidget *OpenEditor() const { return m_open; }

  // Editors are loaded from the stored text and not from the cell's text, which may be the
  // description of a lookup or pick-list value.
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    const TAttributeInspector::TRowInfo *info = m_inspector->RowInfo(index);
    if (!info)
      return;
    const QString stored = m_inspector->StoredText(info->DefinitionId);
    // An empty text means no key. It is passed as null, since toInt would turn it into key 0.
    if (auto *lookup = qobject_cast<TLookupComboBox *>(editor))
      lookup->SetKeyValue(stored.isEmpty() ? QVariant() : QVariant(stored.toInt()));
    else if (auto *combo = qobject_cast<QComboBox *>(editor))
      combo->setCurrentIndex(combo->findData(stored));
    else if (auto *date = qobject_cast<TDateEdit *>(editor))
      date->SetDate(ReadAttributeDate(stored));
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
      line->setText(stored);
  }

  // The model argument is left unused: StoreValue writes to the dataset, and the cell changes only
  // after a successful post.
  void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override {
    const TAttributeInspector::TRowInfo *info = m_inspector->RowInfo(index);
    if (!info)
      return;
    QString text;
    if (auto *lookup = qobject_cast<TLookupComboBox *>(editor)) {
      text = lookup->KeyValue().isNull() ? QString() : lookup->KeyValue().toString();
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
      // A stored value that is not in the pick list leaves the combo without a selection.
      // Returning here keeps that value when the editor closes.
      if (combo->currentIndex() < 0)
        return;
      text = combo->currentData().toString();
    } else if (auto *date = qobject_cast<TDateEdit *>(editor)) {
      // A half-typed date is no value yet: the stored one stays.
      if (!date->IsValid())
        return;
      text = StoredAttributeDate(date->Date());
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
      text = info->FieldType == aftCurrency ? storedAmount(line->text()) : line->text();
    }
    // Unchanged text is not written, so opening and leaving a cell posts nothing, and neither does
    // the second commit when an editor that used commitNow closes.
    if (text != m_inspector->StoredText(info->DefinitionId))
      m_inspector->StoreValue(info->DefinitionId, text);
  }

private:
  // commitData makes the view call setModelData while the editor stays open. The signal is not
  // const but createEditor is, hence the cast.
  void commitNow(QWidget *editor) const {
    auto *self = const_cast<TAttributeDelegate *>(this);
    Q_EMIT self->commitData(editor);
  }

  TAttributeInspector *m_inspector;
  mutable QPointer<QWidget> m_open;
};

} // namespace

// --- dates ---------------------------------------------------------------------------

QDate ReadAttributeDate(const QString &text) {
  // Only the first ten characters are tried as an ISO date, so "2024-03-05 00:00:00" reads as 5
  // March 2024. Other spellings go to the date editor's own parser.
  const QString trimmed = text.trimmed();
  const QDate iso = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
  if (iso.isValid())
    return iso;
  return TDateEdit::Parse(trimmed);
}

// An invalid date gives an empty text, which StoreValue writes as null.
QString StoredAttributeDate(QDate date) {
  return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// --- the inspector -------------------------------------------------------------------

TAttributeInspector::TAttributeInspector(TAttributeOwner owner, QWidget *parent)
    : QTreeView(parent), m_owner(std::move(owner)), m_model(new QStandardItemModel(0, 2, this)) {
  setObjectName(m_owner.InspectorName);
  setModel(m_model);
  setItemDelegate(new TAttributeDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAlternatingRowColors(false);
  setUniformRowHeights(false);
  header()->hide();
  header()->setStretchLastSection(true);
  setColumnWidth(0, m_owner.CaptionWidth);

  m_definitions = NewStoredProc(this, "DefinitionsSP", "", MainDM->ADOConnection);
  m_definitions->SetProcedureName(m_owner.DefinitionsProc);
  m_listValues = NewStoredProc(this, "ListValuesSP", "", MainDM->ADOConnection);
  m_listValues->SetProcedureName(m_owner.ListValuesProc);
  m_lookupSource = NewStoredProc(this, "LookupDetailsSP", "sa_Lookup_Retrieve_ListProcedureNames_For_ActualTableName",
                                 MainDM->ADOConnection);
  // The values get their connection from SetConnection, while the three procedures above use the
  // main one. Without it Rebuild still shows the attributes, but with empty values.
  m_values = new TADOStoredProc(this);
  m_values->setObjectName(m_owner.ValuesName);
  m_values->SetProcedureName(m_owner.ValuesProc);

  // A check box is the Boolean row's editor: its click stores at once.
  connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
    // setCheckState and setFlags raise itemChanged just as a click does. Without the m_showing
    // test, loading a record would write its values back.
    const TRowInfo *info = m_showing ? nullptr : RowInfo(item->index());
    if (!info || !info->IsCheckBox() || item->column() != 1)
      return;
    const int id = info->DefinitionId;
    const QString text = item->checkState() == Qt::Checked ? S("True") : S("False");
    // The box has already changed when this runs, so a refused or failed store puts the old state
    // back.
    if (text != StoredText(id) && !StoreValue(id, text))
      showValue(id, StoredText(id));
  });
  SetReadOnly(true);
}

TAttributeInspector::~TAttributeInspector() = default;

// This does not reload. Rows already shown stay, but StoreValue refuses them because the values
// are closed, until the next Rebuild opens them again.
void TAttributeInspector::SetConnection(TADOConnection *connection) {
  m_connection = connection;
  m_values->Close();
  m_values->SetConnection(connection);
}

void TAttributeInspector::Load(const QVariant &recordKey, const QVariant &ownerTypeKey) {
  // What is being typed belongs to the record shown until now.
  Flush();
  // StoreValue puts m_recordKey into the rows it appends, so the keys may change only after the
  // flush.
  m_recordKey = recordKey;
  m_ownerTypeKey = ownerTypeKey;
  Rebuild();
}

QWidget *TAttributeInspector::openEditor() const {
  // An editor closed a moment ago lives on until its deletion: not open.
  if (state() != QAbstractItemView::EditingState)
    return nullptr;
  return static_cast<TAttributeDelegate *>(itemDelegate())->OpenEditor();
}

// Closing an editor does not commit it, so commitData has to come first. NoHint keeps the view
// from opening an editor in another cell.
void TAttributeInspector::Flush() {
  QWidget *editor = openEditor();
  if (!editor)
    return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TAttributeInspector::Discard() {
  if (QWidget *editor = openEditor())
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

// The open editor is dropped without a commit, because its row is about to go. Code that wants to
// keep the typed text calls Flush first, as Load does.
void TAttributeInspector::clearRows() {
  if (QWidget *editor = openEditor())
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
  for (TADOStoredProc *list : std::as_const(m_lookups)) {
    list->Close();
    delete list;
  }
  m_lookups.clear();
  m_rows.clear();
  // The map holds plain pointers to items owned by the model, so it is emptied before the rows are
  // deleted.
  m_valueItems.clear();
  m_model->removeRows(0, m_model->rowCount());
}

// Reads definitions and values anew for the current keys. A call that arrives while one is running
// returns at once.
void TAttributeInspector::Rebuild() {
  if (m_rebuilding)
    return;
  m_rebuilding = true;
  m_showing = true;
  setUpdatesEnabled(false);
  // The guard also runs on the early returns and when a procedure throws, so the flags and screen
  // updates are restored in those cases too.
  const auto done = qScopeGuard([this] {
    m_showing = false;
    m_rebuilding = false;
    expandAll();
    applyEditability();
    setUpdatesEnabled(true);
    // An inspector with nothing to show hides itself. Without a parent it would be a window of its
    // own, which setVisible would pop up, so it is then left alone.
    if (parentWidget())
      setVisible(RowCount() > 0);
  });
  clearRows();
  m_values->Close();
  m_definitions->Close();
  // With no OwnerTypeParam the definitions do not depend on a type, and the record key alone is
  // enough.
  const bool perType = !m_owner.OwnerTypeParam.isEmpty();
  if (m_recordKey.isNull() || (perType && m_ownerTypeKey.isNull()))
    return;
  if (perType)
    SetInputs(*m_definitions, {{m_owner.OwnerTypeParam, m_ownerTypeKey}});
  m_definitions->Open();
  for (m_definitions->First(); !m_definitions->Eof(); m_definitions->Next())
    // A withdrawn definition is kept for the values it has, but not offered.
    if (!m_definitions->FieldByName(u"Inactive").AsBoolean())
      addDefinition(*m_definitions);
  if (m_rows.isEmpty() || !m_connection)
    return;
  fillValues();
}

QStandardItem *TAttributeInspector::CategoryItem(const QString &category) const {
  // Case is ignored, so "Safety" and "safety" share one group, captioned as the first definition
  // spelled it.
  const QString tag = m_owner.CategoryTagPrefix + category;
  for (int row = 0; row < m_model->rowCount(); ++row) {
    QStandardItem *item = m_model->item(row, 0);
    if (item->data(CategoryTagRole).toString().compare(tag, Qt::CaseInsensitive) == 0)
      return item;
  }
  return nullptr;
}

// Attributes without a category go directly under the root. Groups appear in the order in which
// the definitions first name them.
QStandardItem *TAttributeInspector::categoryFor(const QString &category) {
  if (category.isEmpty())
    return m_model->invisibleRootItem();
  if (QStandardItem *found = CategoryItem(category))
    return found;
  auto *caption = new QStandardItem(category);
  caption->setData(m_owner.CategoryTagPrefix + category, CategoryTagRole);
  caption->setFlags(Qt::ItemIsEnabled);
  QFont bold = caption->font();
  bold.setBold(true);
  caption->setFont(bold);
  auto *blank = new QStandardItem;
  blank->setFlags(Qt::ItemIsEnabled);
  m_model->appendRow({caption, blank});
  return caption;
}

// Collects the row info, then builds the two cells. Both maps must be filled before showValue at
// the end, which finds the item in one and the info in the other.
void TAttributeInspector::addDefinition(TADOStoredProc &definitions) {
  TRowInfo info;
  info.DefinitionId = definitions.FieldByName(m_owner.DefinitionKey).AsInteger();
  info.FieldType = definitions.FieldByName(u"FieldTypeID").AsInteger();
  if (info.FieldType == aftLookupValue) {
    openLookup(info.DefinitionId, definitions.FieldByName(u"LookupTableName").AsString().trimmed(), info);
  } else {
    // One dataset serves each definition in turn, so its rows are copied into the pick list as
    // pairs of shown and stored text. No rows leave the list empty, and the type then picks the
    // editor.
    OpenWith(*m_listValues, {{m_owner.DefinitionKey, info.DefinitionId}});
    for (m_listValues->First(); !m_listValues->Eof(); m_listValues->Next())
      info.PickList.append({m_listValues->FieldByName(u"ValueDescription").AsString(),
                            m_listValues->FieldByName(u"Value").AsString()});
  }

  auto *caption = new QStandardItem(definitions.FieldByName(u"FieldName").AsString());
  caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  auto *value = new QStandardItem;
  for (QStandardItem *item : {caption, value})
    item->setData(info.DefinitionId, DefinitionRole);
  value->setData(QString(), StoredRole);
  // The map takes a copy, so info must be complete by now, including the lookup fields set by
  // openLookup.
  m_rows.insert(info.DefinitionId, info);
  m_valueItems.insert(info.DefinitionId, value);
  categoryFor(definitions.FieldByName(u"CategoryName").AsString().trimmed())->appendRow({caption, value});
  showValue(info.DefinitionId, QString());
}

TADOStoredProc *TAttributeInspector::openLookup(int definitionId, const QString &tableName, TRowInfo &info) {
  // The table named by the definition is only a key into the registry; the
  // server answers with a registered list procedure or refuses.
  // Its outputs go in as well: cleared, so that the last table's answer is
  // not handed back.
  SetInputs(*m_lookupSource, {{S("ActualTableName"), tableName},
                              {S("ListActive_ProcedureName"), QVariant()},
                              {S("ListAll_ProcedureName"), QVariant()},
                              {S("PrimaryIDFieldName"), QVariant()},
                              {S("DescriptionFieldName"), QVariant()}});
  m_lookupSource->ExecProc();
  // Outputs are read back with the leading "@" that the names passed to SetInputs lack.
  const auto answer = [this](const char16_t *output) {
    return m_lookupSource->Parameters().ParamByName(output).Value().toString().trimmed();
  };
  info.LookupKeyField = answer(u"@PrimaryIDFieldName");
  info.LookupTextField = answer(u"@DescriptionFieldName");
  auto *list = new TADOStoredProc(this);
  list->setObjectName(m_owner.LookupProcPrefix + QString::number(definitionId));
  list->SetConnection(MainDM->ADOConnection);
  list->SetProcedureName(answer(u"@ListActive_ProcedureName"));
  // The list is registered before it is opened, so that clearRows deletes it even if Open throws.
  // It stays open for the combo and for displayFor.
  m_lookups.insert(definitionId, list);
  list->Open();
  return list;
}

void TAttributeInspector::fillValues() {
  SetInputs(*m_values, {{m_owner.RecordKey, m_recordKey}});
  m_values->Open();
  // Values of definitions not shown (withdrawn, or of another room type)
  // are left alone.
  for (m_values->First(); !m_values->Eof(); m_values->Next()) {
    const int id = m_values->FieldByName(m_owner.DefinitionKey).AsInteger();
    if (m_rows.contains(id))
      showValue(id, m_values->FieldByName(u"Value").AsString());
  }
}

QStandardItem *TAttributeInspector::AttributeItem(int definitionId) const {
  return m_valueItems.value(definitionId);
}

// The pointer leads into m_rows and is good only until the rows are next rebuilt.
const TAttributeInspector::TRowInfo *TAttributeInspector::RowInfo(const QModelIndex &index) const {
  const QVariant id = index.data(DefinitionRole);
  if (!id.isValid())
    return nullptr;
  const auto it = m_rows.constFind(id.toInt());
  return it == m_rows.constEnd() ? nullptr : &*it;
}

// A value without a match is shown as stored. With the pair "Red" and "R", a stored "R" shows
// "Red" and a stored "X" shows "X"; a lookup key missing from the active list shows as its number.
QString TAttributeInspector::displayFor(const TRowInfo &info, const QString &stored) const {
  if (stored.isEmpty())
    return stored;
  if (info.FieldType == aftLookupValue) {
    TADOStoredProc *list = m_lookups.value(info.DefinitionId);
    bool isNumber = false;
    const int key = stored.toInt(&isNumber);
    if (list && list->Active() && isNumber) {
      const QVariant text = list->Lookup(info.LookupKeyField, {key}, info.LookupTextField);
      if (!text.isNull())
        return text.toString();
    }
    return stored;
  }
  for (const auto &[shown, value] : info.PickList)
    if (value == stored)
      return shown;
  return stored;
}

void TAttributeInspector::showValue(int definitionId, const QString &stored) {
  QStandardItem *item = AttributeItem(definitionId);
  if (!item)
    return;
  // The old flag is restored instead of cleared, because Rebuild calls this while its own
  // m_showing must stay set.
  const bool wasShowing = m_showing;
  m_showing = true;
  const TRowInfo &info = m_rows[definitionId];
  item->setData(stored, StoredRole);
  if (info.IsCheckBox()) {
    // Only "True", in any case, ticks the box. A null value and "False" look the same.
    item->setCheckState(stored.compare(S("True"), Qt::CaseInsensitive) == 0 ? Qt::Checked : Qt::Unchecked);
    item->setText(QString());
  } else {
    item->setText(displayFor(info, stored));
  }
  m_showing = wasShowing;
}

// Check box rows have no text, so this is empty for them; StoredText gives their value.
QString TAttributeInspector::DisplayText(int definitionId) const {
  const QStandardItem *item = AttributeItem(definitionId);
  return item ? item->text() : QString();
}

QString TAttributeInspector::StoredText(int definitionId) const {
  const QStandardItem *item = AttributeItem(definitionId);
  return item ? item->data(StoredRole).toString() : QString();
}

// Categories count as rows too: one category with three attributes and one attribute outside make
// 1 + 3 + 1 = 5.
int TAttributeInspector::RowCount() const {
  int rows = 0;
  for (int row = 0; row < m_model->rowCount(); ++row)
    rows += 1 + m_model->item(row, 0)->rowCount();
  return rows;
}

// Returns false when nothing was stored: read-only, an unknown definition, closed values or a
// failed post. The tree then still holds the old text.
bool TAttributeInspector::StoreValue(int definitionId, const QString &text) {
  if (m_readOnly || !m_rows.contains(definitionId) || !m_values->Active())
    return false;
  const QString key = m_owner.DefinitionKey;
  try {
    // A definition without a value row gets one on its first edit; later edits reuse that row.
    if (m_values->Locate(key, definitionId)) {
      m_values->Edit();
    } else {
      m_values->Append();
      m_values->FieldByName(m_owner.RecordKey).SetValue(m_recordKey);
      m_values->FieldByName(key).SetValue(definitionId);
    }
    // Clearing a value writes null and keeps the row.
    m_values->FieldByName(u"Value").SetValue(text.isEmpty() ? QVariant() : QVariant(text));
    m_values->Post();
  } catch (const std::exception &error) {
    // A failed post can leave the dataset in edit or insert state. Cancelling drops the half-made
    // row before the next store moves the cursor.
    if (m_values->State() == TDataSetState::dsEdit || m_values->State() == TDataSetState::dsInsert)
      m_values->Cancel();
    // EAbort ends the operation without a message; other errors are shown.
    if (!dynamic_cast<const EAbort *>(&error))
      MessageDlg(ErrorText(error), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
  showValue(definitionId, text);
  Q_EMIT valueStored(definitionId, text);
  return true;
}

// The flush must come before the flag is set, since StoreValue refuses to write once m_readOnly is
// true.
void TAttributeInspector::SetReadOnly(bool readOnly) {
  if (readOnly && !m_readOnly)
    Flush();
  m_readOnly = readOnly;
  setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                           : QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
  QPalette colours = palette();
  // The colour is taken from the application's palette, because the inspector's own Base may
  // already have been replaced by an earlier call.
  colours.setColor(QPalette::Base, QApplication::palette(this).color(readOnly ? QPalette::Button : QPalette::Base));
  setPalette(colours);
  applyEditability();
}

// Changing flags raises itemChanged, hence m_showing. A check box row is made checkable instead of
// editable, so no editor opens on it.
void TAttributeInspector::applyEditability() {
  const bool wasShowing = m_showing;
  m_showing = true;
  for (auto it = m_valueItems.cbegin(); it != m_valueItems.cend(); ++it) {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_readOnly)
      flags |= m_rows[it.key()].IsCheckBox() ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    it.value()->setFlags(flags);
  }
  m_showing = wasShowing;
}

void TAttributeInspector::keyPressEvent(QKeyEvent *event) {
  // While an editor is open these keys belong to it.
  if (state() != QAbstractItemView::EditingState) {
    const TRowInfo *info = RowInfo(currentIndex());
    if (info && !m_readOnly && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
      StoreValue(info->DefinitionId, QString());
      return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // Return moves to the value cell of the next visible row, where the CurrentChanged trigger
      // opens an editor if the cell is editable. On the last row the key does nothing.
      const QModelIndex next = indexBelow(currentIndex());
      if (next.isValid())
        setCurrentIndex(next.siblingAtColumn(1));
      return;
    }
  }
  QTreeView::keyPressEvent(event);
}
