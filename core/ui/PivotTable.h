#pragma once

// A grid of (row, column, value) rows turned round: a row per row key, a
// value field per column key, held in a memory table that any grid shows.
// Columns come from the data at run time (a category list, the months of a
// summary), each with its caption and band. Cells written in the grid go
// back to the rows behind them by key: a changed value updates its row, a
// value typed into a cell without a row adds one. The rows are written on
// their own dataset's connection when the grid's row is posted, so inside
// a session's edit Save keeps them and Cancel undoes them.

#include "DataSetModel.h"
#include "Field.h"
#include "GridStrip.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <vector>

class TDataSet;
class TGridLink;
class TMemTable;

struct TPivotDecl {
  // The (row, column, value) rows and their fields; CellKey is their key.
  TDataSet *Cells = nullptr;
  QString RowField{};
  QString ColumnField{};
  QString ValueField{};
  QString CellKey{};
  // The type of the grid's value fields; unknown: the cells' value field's.
  TFieldType ValueType = TFieldType::ftUnknown;
  // The rows: every row of a list (key RowField, text RowText) in its
  // order, or without one those of the cells in the order they come.
  TDataSet *Rows = nullptr;
  QString RowText{};
  QString RowCaption{};
  int RowWidth = 0;
  // The columns: every row of a list (key ColumnField, caption ColumnText),
  // or without one those of the cells in the order of their key. A column's
  // band is ColumnBand of the list or cell row (none: no bands).
  TDataSet *Columns = nullptr;
  QString ColumnText{};
  QString ColumnBand{};
  // Turns a column's text into its caption ("Jul" into "Jul YTD").
  std::function<QString(const QString &text)> Caption{};
  int ColumnWidth = 0;
  // Fills what else a new cell row needs (its key, the record's key) after
  // its row, column and value are set. None: cells without a row stay
  // empty, and the pivot only reads.
  std::function<void(TDataSet &cell)> NewCell{};
  // Built again each time the cells are read; off: the owner calls
  // Rebuild (when the lists must be read first).
  bool FollowsCells = true;
};

class TPivotTable : public QObject {
  Q_OBJECT
public:
  explicit TPivotTable(TPivotDecl decl, QObject *parent = nullptr);

  // The grid's rows: RowField, RowText, then a value field per column.
  TMemTable *Table() const { return m_table; }
  TDataSet *Cells() const { return m_decl.Cells; }
  // Builds the grid again from the lists and the cells as they are now.
  void Rebuild();
  // Writes the grid's pending row back to the cells (done by itself when
  // the row is posted).
  void Flush();

  int ColumnCount() const { return int(m_columns.size()); }
  QVariant ColumnKey(int column) const { return m_columns.at(size_t(column)).Key; }
  // The name of a column key's value field (whether the grid has the
  // column now or not).
  QString ValueFieldOf(const QVariant &columnKey) const;
  // The value of a cell; null when it has none.
  QVariant Value(const QVariant &rowKey, const QVariant &columnKey) const;
  // The grid's columns for a grid link: the row text, then a column per key.
  std::vector<TGridColumn> GridColumns() const;
  // The bands over GridColumns, the row text alone first.
  std::vector<TGridStrip::TSpan> Bands() const;
  // Lays out a grid over Table() (and the bands over it) now and after
  // every rebuild.
  void ShowIn(TGridLink *grid, TGridStrip *bands = nullptr);

Q_SIGNALS:
  // The grid was built again: its columns may be others.
  void rebuilt();

private:
  struct TColumn {
    QVariant Key;
    QString Caption;
    QString Band;
  };
  bool hasColumn(const QVariant &columnKey) const;
  static QString cellOf(const QVariant &rowKey, const QVariant &columnKey);
  QString valueFieldOf(size_t column) const;
  void build();
  void writeBack();

  TPivotDecl m_decl;
  TMemTable *m_table;
  std::vector<TColumn> m_columns;
  QHash<QString, int> m_rowOfKey;
  // The key of the row behind each cell that has one.
  QHash<QString, QVariant> m_cellKeys;
  bool m_writing = false;
  QPointer<TGridLink> m_grid;
  QPointer<TGridStrip> m_bands;
};
