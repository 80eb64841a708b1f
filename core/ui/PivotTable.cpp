/*
 * Shows a data set of single cells as a table with a row per row key and a value field per column
 * key, and writes edits of that table back to the cells. build() fills an in-memory table from the
 * cells and the optional row and column lists; Rebuild() does that and then refreshes the attached
 * grid and bands. Posting a grid row runs writeBack(), which updates or adds the cell rows behind
 * it. Two maps tie the sides together, from row key to record number and from row and column to
 * cell key, and both are made anew by each build. The flag m_writing keeps the posts of build()
 * from being taken for edits.
 */
#include "PivotTable.h"

#include "DataSet.h"
#include "GridLink.h"
#include "Money.h"

#include <map>

namespace {

// A null equals only another null, so clearing a value counts as a change, as does typing a zero
// into an empty cell. Two money values are compared as money, other pairs by their text.
bool samePivotValue(const QVariant &a, const QVariant &b) {
  if (a.isNull() || b.isNull())
    return a.isNull() == b.isNull();
  if (a.metaType() == QMetaType::fromType<TMoney>() && b.metaType() == QMetaType::fromType<TMoney>())
    return a.value<TMoney>() == b.value<TMoney>();
  return a.toString() == b.toString();
}

// Keys of any type compared by their text, as the lists give them.
QString pivotKeyText(const QVariant &key) { return key.toString(); }

// Turns the controls back on however the scope is left, an exception included.
struct TPivotUnfreeze {
  TDataSet &set;
  ~TPivotUnfreeze() { set.EnableControls(); }
};

} // namespace

TPivotTable::TPivotTable(TPivotDecl decl, QObject *parent)
    : QObject(parent), m_decl(std::move(decl)), m_table(new TMemTable(this)) {
  m_table->AfterPost = [this](TDataSet &) { writeBack(); };
  if (!m_decl.Cells)
    return;
  // The handlers below stay on the cells and may run after this object is gone; the guarded
  // pointer then turns them into plain calls of the earlier handler.
  QPointer<TPivotTable> self(this);
  // After what the cells already do when they open or close.
  TDataSet::Event &opened = m_decl.Cells->AfterOpen;
  opened = [self, before = std::move(opened)](TDataSet &ds) {
    if (before)
      before(ds);
    if (self && self->m_decl.FollowsCells)
      self->Rebuild();
  };
  // A row still being typed goes to the cells before they are read again.
  TDataSet::Event &closing = m_decl.Cells->BeforeClose;
  // This has to happen before the close, since writeBack does nothing once the cells are inactive.
  closing = [self, before = std::move(closing)](TDataSet &ds) {
    if (before)
      before(ds);
    if (self)
      self->Flush();
  };
}

// The separator keeps pairs apart that would otherwise run together: keys 1 and 23 against 12 and
// 3.
QString TPivotTable::cellOf(const QVariant &rowKey, const QVariant &columnKey) {
  return pivotKeyText(rowKey) + QChar(0x1f) + pivotKeyText(columnKey);
}

// The name comes from the key and not from the position: with a value field "Hours" and key 7 it
// is "Hours_7". It must agree with ValueFieldOf, by which build() and Value() find the same field.
QString TPivotTable::valueFieldOf(size_t column) const {
  return m_decl.ValueField + QLatin1Char('_') + pivotKeyText(m_columns[column].Key);
}

QString TPivotTable::ValueFieldOf(const QVariant &columnKey) const {
  return m_decl.ValueField + QLatin1Char('_') + pivotKeyText(columnKey);
}

bool TPivotTable::hasColumn(const QVariant &columnKey) const {
  for (const TColumn &column : m_columns)
    if (pivotKeyText(column.Key) == pivotKeyText(columnKey))
      return true;
  return false;
}

// The layout and bands are made from m_columns, so build() has to come first; listeners hear of it
// when all three agree.
void TPivotTable::Rebuild() {
  build();
  if (m_grid)
    m_grid->SetColumnLayout(GridColumns());
  if (m_bands)
    m_bands->SetSpans(Bands());
  Q_EMIT rebuilt();
}

// Needs the Cells data set to be there, though it may be closed: the lists then still give rows
// and columns, with empty values.
void TPivotTable::build() {
  TDataSet &cells = *m_decl.Cells;
  TMemTable &grid = *m_table;
  grid.DisableControls();
  TPivotUnfreeze unfreeze{grid};
  // An empty or unknown field name gives an invalid value, so a declaration may leave out fields
  // such as the band.
  const auto at = [](TDataSet &set, int row, const QString &field) {
    const TField *f = field.isEmpty() ? nullptr : set.FindField(field);
    return f ? set.ValueAt(row, f->Index()) : QVariant();
  };
  const bool cellsOpen = cells.Active();

  // The columns, from their list or from the cells in key order.
  m_columns.clear();
  const auto caption = [this](const QVariant &text) {
    return m_decl.Caption ? m_decl.Caption(text.toString()) : text.toString();
  };
  // A given column list decides alone, in its own order; while it is closed there are no columns,
  // even if the cells have some.
  if (m_decl.Columns) {
    TDataSet &list = *m_decl.Columns;
    for (int row = 0; list.Active() && row < list.RecordCount(); ++row)
      m_columns.push_back({at(list, row, m_decl.ColumnField), caption(at(list, row, m_decl.ColumnText)),
                           at(list, row, m_decl.ColumnBand).toString()});
  } else if (cellsOpen) {
    // Numeric keys are sorted as numbers, so 2 comes before 10, and keys that are not numbers
    // follow in text order. emplace keeps the first entry, so a column's caption and band come
    // from the first cell row with its key.
    std::map<qint64, TColumn> byNumber;
    std::map<QString, TColumn> byText;
    for (int row = 0; row < cells.RecordCount(); ++row) {
      const QVariant key = at(cells, row, m_decl.ColumnField);
      TColumn column{key, caption(at(cells, row, m_decl.ColumnText)), at(cells, row, m_decl.ColumnBand).toString()};
      bool number = false;
      const qint64 n = key.toLongLong(&number);
      if (number)
        byNumber.emplace(n, column);
      else
        byText.emplace(pivotKeyText(key), column);
    }
    for (auto &[n, column] : byNumber)
      m_columns.push_back(column);
    for (auto &[text, column] : byText)
      m_columns.push_back(column);
  }

  // The declared type goes first, then that of the cells' value field, then currency.
  const TField *valueField = cells.FindField(m_decl.ValueField);
  const TFieldType valueType = m_decl.ValueType != TFieldType::ftUnknown ? m_decl.ValueType
                               : valueField                              ? valueField->DataType()
                                                                         : TFieldType::ftCurrency;
  // The fields depend on the column keys, so the table is closed and its definitions are made
  // afresh each time.
  grid.Close();
  grid.FieldDefs.clear();
  const TField *rowField = cellsOpen ? cells.FindField(m_decl.RowField) : nullptr;
  grid.AddField(m_decl.RowField, rowField ? rowField->DataType() : TFieldType::ftInteger);
  grid.AddField(m_decl.RowText, TFieldType::ftString, 200);
  for (size_t c = 0; c < m_columns.size(); ++c)
    grid.AddField(valueFieldOf(c), valueType);
  grid.Open();
  // Fields kept from the last build keep their read-only mark.
  grid.FieldByName(m_decl.RowField).ReadOnly = false;
  grid.FieldByName(m_decl.RowText).ReadOnly = false;

  // The rows, from their list or from the cells in the order they come.
  m_writing = true;
  // Each Post below runs AfterPost and so writeBack; with the flag set that returns at once, and
  // the values being read are not written back to the cells.
  struct TDone {
    bool &writing;
    ~TDone() { writing = false; }
  } done{m_writing};
  m_rowOfKey.clear();
  m_cellKeys.clear();
  // The first row with a key wins and later ones are skipped. The record number kept counts from
  // 1, and it holds only while the table's rows stay in the order they were added.
  const auto addRow = [&](const QVariant &key, const QVariant &text) {
    if (m_rowOfKey.contains(pivotKeyText(key)))
      return;
    grid.Append();
    grid.FieldByName(m_decl.RowField).SetValue(key);
    grid.FieldByName(m_decl.RowText).SetValue(text);
    grid.Post();
    m_rowOfKey.insert(pivotKeyText(key), grid.RecNo());
  };
  if (m_decl.Rows) {
    TDataSet &list = *m_decl.Rows;
    for (int row = 0; list.Active() && row < list.RecordCount(); ++row)
      addRow(at(list, row, m_decl.RowField), at(list, row, m_decl.RowText));
  } else if (cellsOpen) {
    for (int row = 0; row < cells.RecordCount(); ++row)
      addRow(at(cells, row, m_decl.RowField), at(cells, row, m_decl.RowText));
  }

  // Each cell row fills its cell; rows or columns the grid does not list
  // are left out.
  for (int row = 0; cellsOpen && row < cells.RecordCount(); ++row) {
    const auto gridRow = m_rowOfKey.constFind(pivotKeyText(at(cells, row, m_decl.RowField)));
    const QVariant column = at(cells, row, m_decl.ColumnField);
    if (gridRow == m_rowOfKey.constEnd() || !hasColumn(column))
      continue;
    const QString field = ValueFieldOf(column);
    // If several cell rows share a row and column, the last one gives both the value and the key,
    // so an edit goes to the row whose value is shown.
    if (!m_decl.CellKey.isEmpty())
      m_cellKeys.insert(cellOf(at(cells, row, m_decl.RowField), at(cells, row, m_decl.ColumnField)),
                        at(cells, row, m_decl.CellKey));
    grid.SetRecNo(*gridRow);
    grid.Edit();
    grid.FieldByName(field).SetValue(at(cells, row, m_decl.ValueField));
    grid.Post();
  }
  // Marked after the filling, which has to set both fields itself.
  grid.FieldByName(m_decl.RowText).ReadOnly = true;
  grid.FieldByName(m_decl.RowField).ReadOnly = true;
  if (grid.RecordCount() > 0)
    grid.First();
}

// Either may be null. Both are remembered, so later rebuilds refresh them without another call.
void TPivotTable::ShowIn(TGridLink *grid, TGridStrip *bands) {
  m_grid = grid;
  m_bands = bands;
  if (m_grid)
    m_grid->SetColumnLayout(GridColumns());
  if (m_bands)
    m_bands->SetSpans(Bands());
}

// Invalid for a key the table does not list or while it is closed. The column is checked before
// the field is looked up, and the record number is lowered by one because ValueAt counts rows from
// 0.
QVariant TPivotTable::Value(const QVariant &rowKey, const QVariant &columnKey) const {
  const auto row = m_rowOfKey.constFind(pivotKeyText(rowKey));
  const QString field = ValueFieldOf(columnKey);
  if (row == m_rowOfKey.constEnd() || !hasColumn(columnKey) || !m_table->Active())
    return {};
  return m_table->ValueAt(*row - 1, m_table->FieldByName(field).Index());
}

// Ends an edit under way in the table; if that posts the row, AfterPost carries it on to the
// cells.
void TPivotTable::Flush() {
  if (m_table->Active())
    m_table->CheckBrowseMode();
}

// The grid's current row, just posted: each cell that differs from its row
// behind updates it, and a typed cell without one adds it.
void TPivotTable::writeBack() {
  // Without a cell key field no cell row could be found again, so nothing is written back.
  if (m_writing || !m_decl.Cells || !m_decl.Cells->Active() || m_decl.CellKey.isEmpty())
    return;
  // Posting to the cells runs their own handlers; should one of them post the grid, the flag stops
  // a second write inside this one.
  m_writing = true;
  struct TDone {
    bool &writing;
    ~TDone() { writing = false; }
  } done{m_writing};
  TMemTable &grid = *m_table;
  TDataSet &cells = *m_decl.Cells;
  // Any edit open in the cells is finished first, as Locate below moves their current record.
  cells.CheckBrowseMode();
  const QVariant rowKey = grid.FieldByName(m_decl.RowField).Value();
  for (size_t c = 0; c < m_columns.size(); ++c) {
    const QString cell = cellOf(rowKey, m_columns[c].Key);
    const QVariant key = m_cellKeys.value(cell);
    const QVariant value = grid.FieldByName(valueFieldOf(c)).Value();
    // A cell with a known key is changed in place, and a cleared value is stored as null with its
    // row kept. If the key can no longer be located, neither branch applies and the cell is passed
    // over.
    if (!key.isNull() && cells.Locate(m_decl.CellKey, key)) {
      TField &stored = cells.FieldByName(m_decl.ValueField);
      if (samePivotValue(stored.Value(), value))
        continue;
      cells.Edit();
      stored.SetValue(value);
      cells.Post();
    } else if (key.isNull() && !value.isNull() && m_decl.NewCell) {
      cells.Append();
      cells.FieldByName(m_decl.RowField).SetValue(rowKey);
      cells.FieldByName(m_decl.ColumnField).SetValue(m_columns[c].Key);
      cells.FieldByName(m_decl.ValueField).SetValue(value);
      // Called between setting the known fields and the post, so the caller can fill in whatever
      // else a new row needs.
      m_decl.NewCell(cells);
      cells.Post();
      // Read after the post, when the row has its key. Without this entry, the next edit of the
      // same cell would add a second row.
      m_cellKeys.insert(cell, cells.FieldByName(m_decl.CellKey).Value());
    }
  }
}

// The row's text comes first, so value column c stands at position c + 1.
std::vector<TGridColumn> TPivotTable::GridColumns() const {
  std::vector<TGridColumn> columns{{m_decl.RowText, m_decl.RowWidth, m_decl.RowCaption}};
  for (size_t c = 0; c < m_columns.size(); ++c)
    columns.push_back({valueFieldOf(c), m_decl.ColumnWidth, m_columns[c].Caption});
  return columns;
}

// The extra column is the row's text, which has no band; grid column 3 therefore takes the band of
// m_columns[2].
std::vector<TGridStrip::TSpan> TPivotTable::Bands() const {
  return BandSpans(int(m_columns.size()) + 1,
                   [this](int column) { return column == 0 ? QString() : m_columns[size_t(column - 1)].Band; });
}
