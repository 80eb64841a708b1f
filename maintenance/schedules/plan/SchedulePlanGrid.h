#pragma once

// The plan's string grid: rows of texts laid out as the plan wants them.
// Row 0 holds the captions and stays in view above the others; the last
// three rows and columns are summaries. Column 0 holds the row's asset and
// is hidden; columns 0 to 2 stay in view while the others scroll. From
// column 3 the columns come in triples, one per period: the text shown,
// the period's job (empty: none made) and the cell's stored colour, the
// last two hidden. Rows and columns are counted as the whole grid's,
// caption row included.

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QTableView;
class TSchedulePlanModel;

class TSchedulePlanGrid : public QWidget {
  Q_OBJECT
public:
  explicit TSchedulePlanGrid(QWidget *parent = nullptr);

  // Puts rows in the grid and lays it out again; every stored hint goes.
  void SetCells(std::vector<QStringList> rows);
  int RowCount() const;
  int ColCount() const;
  QString Cell(int row, int col) const;
  // The background a cell is painted in (white for a plan cell without a
  // colour, invalid outside the plan's cells).
  QColor CellColour(int row, int col) const;
  int FixedRows() const;
  int FixedCols() const;
  bool ColumnShown(int col) const;

  // The current cell; row 0 when there is none.
  int Row() const;
  int Col() const;
  void SetCurrent(int row, int col);
  // The first row below the caption row in view.
  int TopRow() const;
  void SetTopRow(int row);

  // A cell's hint as worked out once; empty when it has none yet.
  QString StoredHint(int row, int col) const;
  void StoreHint(int row, int col, const QString &hint);
  // The hint of a cell the mouse rests on: given row and column, it returns
  // the text to show (empty: none).
  void SetHintSource(std::function<QString(int row, int col)> source) { m_hintSource = std::move(source); }

  QTableView *FrozenView() const { return m_frozen; }
  QTableView *ScrollView() const { return m_scroll; }

Q_SIGNALS:
  void CellDoubleClicked(int row, int col);
  // The right mouse button was pressed at globalPos, after the clicked cell
  // was made current.
  void MenuWanted(const QPoint &globalPos);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void layOut();
  void menuAt(QTableView *view, const QPoint &pos);
  int logicalRow(int viewRow) const { return viewRow + 1; }

  TSchedulePlanModel *m_model;
  QTableView *m_frozen;
  QTableView *m_scroll;
  std::function<QString(int, int)> m_hintSource;
};
