#pragma once

// A grid of rows across periods (months or weeks): a few lead columns that
// stay in view (a row's number and name), a column per period whose cells
// carry a text, a colour, a value of the caller's and a hint, and summary
// columns after them. The caller supplies every row and cell; the grid lays
// them out, paints them, shows a cell's hint when the mouse rests on it and
// tells of double clicks and of the menu wanted over a cell.
//
//   TPeriodPlan plan{.LeadCaptions = {"Asset No", "Asset Name"},
//                    .Periods = TPeriods(TPeriodKind::Months, from, to),
//                    .TailCaptions = {"Checks Due"}};
//   plan.Rows.push_back({.Key = assetID, .Lead = {no, name}, .Cells = ...});
//   grid->Show(std::move(plan));

#include <QColor>
#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

class QTableView;
class TPeriodGridModel;

enum class TPeriodKind { Months, Weeks };

// The months (from the first of a month) or weeks (from a Monday) from the
// one holding a first date to the one holding a last date.
class TPeriods {
public:
  TPeriods() = default;
  // None when last is before first.
  TPeriods(TPeriodKind kind, QDate first, QDate last);

  TPeriodKind Kind() const { return m_kind; }
  int Count() const { return m_count; }
  // The period holding date; -1 before the first or after the last.
  int PeriodOf(QDate date) const;
  // The first and the last day of a period.
  QDate Start(int period) const;
  QDate End(int period) const;
  // "Mar 2023" for a month; the Monday's "6 Mar 2023" for a week.
  QString Caption(int period) const;

private:
  TPeriodKind m_kind = TPeriodKind::Months;
  QDate m_start;
  int m_count = 0;
};

struct TPeriodCell {
  QString Text{};
  // Invalid: the grid's blank period colour.
  QColor Colour{};
  // The caller's value of the cell (the job a plan cell shows).
  QVariant Data{};
  // A hint of its own; empty: the grid's hint source is asked.
  QString Hint{};
};

struct TPeriodRow {
  // The caller's key of the row; null for a row of totals.
  QVariant Key{};
  QStringList Lead{};
  // Cell p is period p's; missing cells are blank.
  std::vector<TPeriodCell> Cells{};
  QStringList Tail{};
};

struct TPeriodPlan {
  QStringList LeadCaptions{};
  TPeriods Periods{};
  QStringList TailCaptions{};
  std::vector<TPeriodRow> Rows{};
};

class TPeriodGrid : public QWidget {
  Q_OBJECT
public:
  explicit TPeriodGrid(QWidget *parent = nullptr);

  // Shows the plan and lays the grid out again; every hint kept goes.
  void Show(TPeriodPlan plan);
  const TPeriodPlan &Plan() const;
  const TPeriods &Periods() const { return Plan().Periods; }

  // Rows are the plan's, from 0; columns run across the lead columns, the
  // periods and the summaries.
  int RowCount() const;
  int ColCount() const;
  int LeadCount() const;
  int PeriodColumn(int period) const { return LeadCount() + period; }
  // The period of a column; -1 for a lead or summary column.
  int PeriodAt(int col) const;
  QVariant RowKey(int row) const;
  QString Caption(int col) const;
  QString Cell(int row, int col) const;
  QVariant CellData(int row, int col) const;
  // The background a cell is painted in: the blank colour for a period
  // cell without one, invalid for the others.
  QColor CellColour(int row, int col) const;
  void SetBlankColour(const QColor &colour);
  bool ColumnShown(int col) const;

  // The current cell; -1 when there is none.
  int Row() const;
  int Col() const;
  void SetCurrent(int row, int col);
  // The first row in view.
  int TopRow() const;
  void SetTopRow(int row);

  // The hint of a period cell: its own, else asked of the source and, when
  // it gives one, kept until the next Show. Empty for other cells.
  QString Hint(int row, int col);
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

  TPeriodGridModel *m_model;
  QTableView *m_frozen;
  QTableView *m_scroll;
  std::function<QString(int, int)> m_hintSource;
  QHash<quint64, QString> m_hints;
};
