/*
 * Shows a dataset as a Qt table model, with columns from a declared layout or from the visible
 * fields, and optionally only the rows a filter lets through. The dataset's signals arrive at
 * reset, rowInserted, rowRemoved, rowsAppended and rowChanged, which pass them on to the views; a
 * change that does not fit the known row count becomes a full reset. Views number rows by what is
 * shown, so reads go through datasetRow. Edits, sorting and fetching are handed to the dataset,
 * and the views hear of the outcome through its signals.
 */
#include "DataSetModel.h"

#include <utility>

#include "DataSet.h"
#include "DateEdit.h"
#include "ConstraintText.h"
#include "Exceptions.h"
#include "MessageService.h"

#include <algorithm>

namespace {

bool isNumeric(TFieldType type) {
  switch (type) {
  case TFieldType::ftSmallint:
  case TFieldType::ftInteger:
  case TFieldType::ftLargeint:
  case TFieldType::ftFloat:
  case TFieldType::ftCurrency:
  case TFieldType::ftFMTBcd: return true;
  default: return false;
  }
}

// The field name and direction of the first key of "Name;Code DESC".
std::pair<QString, bool> firstSortKey(const QString &sort) {
  const QString first = sort.section(QLatin1Char(';'), 0, 0).trimmed();
  QStringList words = first.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  bool descending = false;
  // A last word counts as a direction only after a name: "Unit Price DESC" gives "Unit Price" and
  // true, while "DESC" alone is a field name. Without a direction the key is ascending.
  if (words.size() > 1) {
    descending = words.last().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    if (descending || words.last().compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)
      words.removeLast();
  }
  return {words.join(QLatin1Char(' ')), descending};
}

} // namespace

TDataSetModel::TDataSetModel(TDataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet) {
  if (!dataSet)
    return;
  // An inactive dataset counts as having no rows, whatever it reports.
  m_rows = dataSet->Active() ? dataSet->RecordCount() : 0;
  m_columns = resolveColumns();
  m_lookupCaches.assign(m_columns.size(), LookupCache{});
  connect(dataSet, &TDataSet::dataSetReset, this, &TDataSetModel::reset);
  connect(dataSet, &TDataSet::rowInserted, this, &TDataSetModel::rowInserted);
  connect(dataSet, &TDataSet::rowRemoved, this, &TDataSetModel::rowRemoved);
  connect(dataSet, &TDataSet::rowChanged, this, &TDataSetModel::rowChanged);
  connect(dataSet, &TDataSet::rowsAppended, this, &TDataSetModel::rowsAppended);
  connect(dataSet, &QObject::destroyed, this, &TDataSetModel::reset);
}

// --- columns -------------------------------------------------------------------

void TDataSetModel::SetColumns(std::vector<TGridColumn> columns) {
  // An empty list goes back to one column for each visible field.
  m_layout = std::move(columns);
  reset();
}

std::vector<TDataSetModel::Column> TDataSetModel::resolveColumns() const {
  std::vector<Column> columns;
  if (!m_dataSet)
    return columns;
  // Without a layout the columns follow the dataset's own field order.
  if (m_layout.empty()) {
    for (int f = 0; f < m_dataSet->FieldCount(); ++f)
      if (m_dataSet->Fields(f).Visible)
        columns.push_back({f, m_dataSet->Fields(f).FieldName(), {}});
    return columns;
  }
  // A saved layout may name fields a procedure no longer returns.
  for (const TGridColumn &c : m_layout)
    if (c.Visible)
      if (const TField *field = m_dataSet->FindField(c.FieldName))
        columns.push_back({field->Index(), field->FieldName(), c.Caption, c});
  return columns;
}

void TDataSetModel::UpdateColumns() {
  const std::vector<Column> now = resolveColumns();
  // Only field numbers are compared, in order; lists of different length differ too, so a field
  // shown or hidden since the last reset is noticed.
  const bool same = std::equal(now.begin(), now.end(), m_columns.begin(), m_columns.end(),
                               [](const Column &a, const Column &b) { return a.field == b.field; });
  if (!same)
    reset();
}

TField *TDataSetModel::liveField(int column) const {
  if (!m_dataSet || column < 0 || column >= int(m_columns.size()))
    return nullptr;
  const Column &c = m_columns[size_t(column)];
  // The columns were resolved earlier, and the dataset may have fewer fields by now.
  if (c.field >= m_dataSet->FieldCount())
    return nullptr;
  TField &field = m_dataSet->Fields(c.field);
  // Only a dataset with silent controls can have changed its fields unseen.
  if (m_dataSet->ControlsDisabled() && field.FieldName().compare(c.fieldName, Qt::CaseInsensitive) != 0)
    return nullptr;
  return &field;
}

TField *TDataSetModel::FieldOf(int column) const { return liveField(column); }

int TDataSetModel::ColumnOf(const QString &fieldName) const {
  for (size_t c = 0; c < m_columns.size(); ++c)
    if (m_columns[c].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
      return int(c);
  return -1;
}

void TDataSetModel::SetRowEnabled(std::function<bool(int)> rowEnabled) {
  // The function is given dataset rows, not rows of the view. Views learn of the new enabled state
  // through dataChanged over the whole table.
  m_rowEnabled = std::move(rowEnabled);
  if (m_rows > 0 && !m_columns.empty())
    Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

int TDataSetModel::SortColumn() const {
  if (!m_dataSet)
    return -1;
  const QString name = firstSortKey(m_dataSet->Sort()).first;
  // Gives -1 also when the dataset is sorted by a field that has no column here.
  return name.isEmpty() ? -1 : ColumnOf(name);
}

Qt::SortOrder TDataSetModel::SortOrder() const {
  return m_dataSet && firstSortKey(m_dataSet->Sort()).second ? Qt::DescendingOrder : Qt::AscendingOrder;
}

// --- following the dataset ---------------------------------------------------------

void TDataSetModel::SetRowFilter(std::function<bool(int)> rowShown) {
  // An empty function shows all rows again.
  m_rowShown = std::move(rowShown);
  reset();
}

std::vector<int> TDataSetModel::shownRows() const {
  std::vector<int> shown;
  if (!m_rowShown || !m_dataSet || !m_dataSet->Active())
    return shown;
  // The rows come out in ascending order, which the binary search in RowOf relies on.
  for (int row = 0; row < m_dataSet->RecordCount(); ++row)
    if (m_rowShown(row))
      shown.push_back(row);
  return shown;
}

int TDataSetModel::RowOf(int dataSetRow) const {
  if (!m_rowShown)
    return dataSetRow;
  // With rows 2, 5 and 9 shown, dataset row 5 is view row 1. For 6 the search stops at 9, which is
  // not equal, so the answer is -1.
  const auto at = std::lower_bound(m_shown.begin(), m_shown.end(), dataSetRow);
  return at != m_shown.end() && *at == dataSetRow ? int(at - m_shown.begin()) : -1;
}

void TDataSetModel::reset() {
  // While this is set, setData refuses edits: a view closing its editor during the change must not
  // write by row numbers that are moving.
  m_notifying = true;
  beginResetModel();
  // Worked out before m_rows, which takes its size when a filter is set.
  m_shown = shownRows();
  m_rows = m_rowShown ? int(m_shown.size()) : m_dataSet && m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
  m_columns = resolveColumns();
  // One cache for each column; the old ones belonged to the former columns.
  m_lookupCaches.assign(m_columns.size(), LookupCache{});
  m_shiftFrom = -1;
  endResetModel();
  m_notifying = false;
  // Forms set fields' visibility in AfterOpen, which runs after the reset.
  if (!m_columnCheckQueued && m_layout.empty()) {
    // Several resets in a row queue a single check.
    m_columnCheckQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared first, because UpdateColumns may reset the model and that reset must be able
          // to queue its own check. The chain ends once the columns are unchanged.
          m_columnCheckQueued = false;
          UpdateColumns();
        },
        Qt::QueuedConnection);
  }
}

// The dataset has already changed when it tells: until the views have been
// told too, rows are read as they were before.
int TDataSetModel::datasetRow(int row) const {
  // With a filter, m_shown alone maps the rows; the shift below serves only unfiltered single-row
  // changes.
  if (m_rowShown)
    return row >= 0 && row < int(m_shown.size()) ? m_shown[size_t(row)] : -1;
  // After an insertion at 3, old row 3 is found at 4 while the views are being told. After a
  // removal at 3, old row 3 no longer exists and gives -1, and old row 4 is found at 3.
  if (m_shiftFrom < 0 || row < m_shiftFrom)
    return row;
  if (m_shiftBy < 0 && row == m_shiftFrom)
    return -1;
  return row + m_shiftBy;
}

void TDataSetModel::rowInserted(int row) {
  // Filtered rows are few; the shown ones are simply worked out again.
  if (!m_dataSet || m_rowShown || row < 0 || row > m_rows || m_dataSet->RecordCount() != m_rows + 1) {
    reset();
    return;
  }
  m_notifying = true;
  // The shift must be in place before beginInsertRows, during which views may still read the old
  // rows, and gone before endInsertRows, when they read the new ones. m_rows changes between the
  // two for the same reason.
  m_shiftFrom = row;
  m_shiftBy = 1;
  beginInsertRows({}, row, row);
  m_shiftFrom = -1;
  ++m_rows;
  endInsertRows();
  m_notifying = false;
}

void TDataSetModel::rowRemoved(int row) {
  // The step by step path needs the dataset to be exactly one record shorter than the views
  // believe; otherwise the row numbers cannot be matched and everything is read again.
  if (!m_dataSet || m_rowShown || row < 0 || row >= m_rows || m_dataSet->RecordCount() != m_rows - 1) {
    reset();
    return;
  }
  m_notifying = true;
  // Same order as in rowInserted, with the rows below the removed one read one place higher.
  m_shiftFrom = row;
  m_shiftBy = -1;
  beginRemoveRows({}, row, row);
  m_shiftFrom = -1;
  --m_rows;
  endRemoveRows();
  m_notifying = false;
}

// A page appended: the rows above stay where the view shows them.
void TDataSetModel::rowsAppended(int first, int last) {
  // With 50 rows known, a page of 50 must come as 50 to 99 and leave 100 records. No shift is
  // needed, since the earlier rows keep their numbers.
  if (!m_dataSet || m_rowShown || first != m_rows || last < first || m_dataSet->RecordCount() != last + 1) {
    reset();
    return;
  }
  m_notifying = true;
  beginInsertRows({}, first, last);
  m_rows = last + 1;
  endInsertRows();
  m_notifying = false;
}

void TDataSetModel::rowChanged(int row) {
  if (m_rowShown) {
    // A change may bring the row in or take it out.
    if (shownRows() != m_shown) {
      reset();
      return;
    }
    // A row the filter hides becomes -1 here, and nothing is told.
    row = RowOf(row);
  }
  if (row >= 0 && row < m_rows && !m_columns.empty())
    Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

// --- the model -------------------------------------------------------------------

int TDataSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int TDataSetModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= m_rows)
    return {};
  const TField *field = liveField(index.column());
  const int row = datasetRow(index.row());
  // A row being removed has no dataset row any more, so its cells are empty.
  if (!field || row < 0 || row >= m_dataSet->RecordCount())
    return {};
  const int f = field->Index();
  const bool boolean = field->DataType() == TFieldType::ftBoolean;
  switch (role) {
  case Qt::DisplayRole:
    // The cell holds a key; what is shown is the text of the matching row in the lookup list.
    if (const TGridColumn &lookup = m_columns[size_t(index.column())].lookup; lookup.LookupList)
      return lookupText(index.column(), lookup, m_dataSet->ValueAt(row, f));
    if (field->DataType() == TFieldType::ftDate || field->DataType() == TFieldType::ftDateTime ||
        field->DataType() == TFieldType::ftTime)
      if (QString date = DateCellText(m_dataSet->ValueAt(row, f), field->DataType(), field->DatesOnly); !date.isNull())
        return date;
    // A boolean has no text, as its check box says it all.
    return boolean ? QVariant() : QVariant(m_dataSet->DisplayTextAt(row, f));
  case Qt::EditRole:
    return m_dataSet->ValueAt(row, f);
  case Qt::CheckStateRole:
    // A null boolean shows as unchecked.
    if (boolean)
      return m_dataSet->ValueAt(row, f).toBool() ? Qt::Checked : Qt::Unchecked;
    return {};
  case Qt::TextAlignmentRole:
    // A lookup column shows its list's text, not its numeric key.
    if (isNumeric(field->DataType()) && !m_columns[size_t(index.column())].lookup.LookupList)
      return int(Qt::AlignRight | Qt::AlignVCenter);
    return boolean ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
  default:
    return {};
  }
}

const TGridColumn *TDataSetModel::LookupOf(int column) const {
  if (column < 0 || column >= int(m_columns.size()) || !m_columns[size_t(column)].lookup.LookupList)
    return nullptr;
  return &m_columns[size_t(column)].lookup;
}

const TGridColumn *TDataSetModel::DeclOf(int column) const {
  // Columns made without a layout carry no declaration, so there is none to hand out.
  if (m_layout.empty() || column < 0 || column >= int(m_columns.size()))
    return nullptr;
  return &m_columns[size_t(column)].lookup;
}

QString TDataSetModel::lookupText(int column, const TGridColumn &lookup, const QVariant &key) const {
  const TDataSet &list = *lookup.LookupList;
  bool whole = false;
  switch (key.typeId()) {
  case QMetaType::Int:
  case QMetaType::LongLong:
  case QMetaType::Short:
  case QMetaType::UInt:
  case QMetaType::UShort:
    whole = true;
    break;
  default:
    break;
  }
  // Only whole-number keys are cached, as the cache is keyed by qint64. Any other key is looked up
  // each time.
  if (!whole || !list.Active() || column < 0 || size_t(column) >= m_lookupCaches.size())
    return LookupCaption(lookup, list, key);
  LookupCache &cache = m_lookupCaches[size_t(column)];
  // The list is another one, or its fields or rows have changed, so no stored caption can be
  // relied on.
  if (cache.list != &list || cache.fieldsVersion != list.FieldsVersion() || cache.rowsVersion != list.RowsVersion()) {
    cache.captions.clear();
    cache.list = &list;
    cache.fieldsVersion = list.FieldsVersion();
    cache.rowsVersion = list.RowsVersion();
  }
  const qint64 k = key.toLongLong();
  if (const auto known = cache.captions.constFind(k); known != cache.captions.constEnd())
    return *known;
  const QString text = LookupCaption(lookup, list, key);
  // An empty caption is stored too, so a key missing from the list is not searched for again until
  // the list changes.
  cache.captions.insert(k, text);
  return text;
}

QString LookupCaption(const TGridColumn &lookup, const TDataSet &list, const QVariant &key) {
  // Read by position: painting must not move the list's cursor.
  if (key.isNull() || !list.Active())
    return QString();
  const TField *keyField = list.FindField(lookup.LookupKey);
  // An unknown key field or a key without a row leaves the caption empty.
  const TBookmark row = keyField ? list.FindBookmark(keyField->Index(), key) : -1;
  QStringList parts;
  if (row >= 0)
    for (const QString &name : QStringList{lookup.LookupText} + lookup.LookupMore)
      if (const TField *field = list.FindField(name))
        parts << list.DisplayTextAtBookmark(row, field->Index());
  // The main text comes first: "North" with a further field "12" reads "North - 12". Names the
  // list does not have are left out.
  return parts.join(QStringLiteral(" - "));
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  if (section < 0 || section >= int(m_columns.size()))
    return {};
  switch (role) {
  case Qt::DisplayRole: {
    const Column &c = m_columns[size_t(section)];
    // The layout's caption comes first, then the field's label, and the bare field name when the
    // field cannot be reached.
    if (!c.caption.isEmpty())
      return c.caption;
    const TField *field = liveField(section);
    return field ? field->DisplayLabel : c.fieldName;
  }
  case Qt::InitialSortOrderRole:
    return int(Qt::AscendingOrder);
  default:
    return {};
  }
}

void TDataSetModel::SetEditable(bool editable) {
  // The signal is sent only when the state really changes.
  if (std::exchange(m_editable, editable) != editable)
    Q_EMIT editableChanged(editable);
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  const int row = datasetRow(index.row());
  // A row without a dataset row counts as disabled once a rule is set.
  if (!m_rowEnabled || (row >= 0 && m_rowEnabled(row)))
    flags |= Qt::ItemIsEnabled;
  const TField *field = liveField(index.column());
  // A boolean is made checkable and not editable, so no text editor opens over its check box.
  if (m_editable && field && !field->ReadOnly)
    flags |= field->DataType() == TFieldType::ftBoolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  return flags;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!m_editable || !index.isValid() || !m_dataSet || m_notifying)
    return false;
  TField *field = liveField(index.column());
  if (!field || field->ReadOnly)
    return false;
  const bool boolean = field->DataType() == TFieldType::ftBoolean;
  // A boolean takes only its check state and other fields only an edited value; other roles are
  // refused.
  if (boolean ? role != Qt::CheckStateRole : role != Qt::EditRole)
    return false;
  const QVariant wanted = boolean ? QVariant(value.toInt() == Qt::Checked) : value;
  // An editor closing on the value the cell holds (the grid moving on) leaves
  // the row as it was, not in edit.
  const QVariant now = m_dataSet->ValueAt(index.row(), field->Index());
  if (now.isNull() ? wanted.isNull() || wanted.toString().isEmpty()
                   : !wanted.isNull() && now.toString() == wanted.toString())
    return true;
  try {
    const int row = datasetRow(index.row());
    if (row < 0)
      return false;
    // RecNo counts from 1 and rows from 0, so row 4 is record 5. The cursor must stand on that
    // record before Edit, since SetValue writes to the current one.
    if (m_dataSet->RecNo() != row + 1)
      m_dataSet->SetRecNo(row + 1);
    m_dataSet->Edit();
    field->SetValue(wanted);
    return true;
  } catch (const EAbort &) {
    // EAbort is the silent exception: the edit is refused without a message.
    return false;
  } catch (const Exception &e) {
    MessageDlg(UserMessage(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return false;
  }
}

bool TDataSetModel::canFetchMore(const QModelIndex &parent) const {
  // Only the table itself can grow; cells have no children.
  return !parent.isValid() && m_dataSet && m_dataSet->CanFetchMore();
}

void TDataSetModel::fetchMore(const QModelIndex &parent) {
  if (!canFetchMore(parent))
    return;
  try {
    // No rows are inserted here: rowsAppended does that when the dataset reports them.
    m_dataSet->FetchMore();
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    MessageDlg(UserMessage(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
  }
}

void TDataSetModel::sort(int column, Qt::SortOrder order) {
  if (!m_dataSet)
    return;
  QString sort;
  // Gives "Code" or "Code DESC", the form firstSortKey reads back. A column without a field, such
  // as -1, leaves the text empty and so clears the sort.
  if (const TField *field = liveField(column))
    sort = field->FieldName() + (order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString());
  try {
    m_dataSet->SetSort(sort);
  } catch (const EAbort &) {
  } catch (const Exception &e) {
    MessageDlg(UserMessage(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
  }
}
