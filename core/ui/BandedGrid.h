#pragma once

// A grid whose columns are laid out at run time from a list of (band,
// column caption, field): a header of bands over the columns' captions and
// a footer of sums. Results whose columns the database names ("Budget|Jul")
// are turned into that list by BandedFields.

#include "GridStrip.h"

#include <QStringList>
#include <QWidget>
#include <vector>

class QTableView;
class TColumnTotals;
class TDataSet;
class TGridLink;

struct TBandedColumn {
  QString Band{};
  QString Caption{};
  QString Field{};
  // Summed in the footer.
  bool Total = false;
};

// The columns of fields named band + "|" + caption (split at the first
// "|"), in the fields' order, each with a footer sum; a name without "|"
// has no column.
std::vector<TBandedColumn> BandedFields(const QStringList &fieldNames);

// The bands over the columns: a new band wherever a column's band differs
// from the one before it, so a band name may come back further on as a
// band of its own.
std::vector<TGridStrip::TSpan> BandedSpans(const std::vector<TBandedColumn> &columns);

class TBandedGrid : public QWidget {
  Q_OBJECT
public:
  TBandedGrid(TDataSet *dataSet, QWidget *parent = nullptr);

  // Lays the grid out again with these columns (the dataset's other fields
  // are not shown).
  void SetColumns(std::vector<TBandedColumn> columns);
  const std::vector<TBandedColumn> &Columns() const { return m_columns; }

  QTableView *View() const { return m_view; }
  TGridLink *Link() const { return m_link; }
  TGridStrip *Bands() const { return m_bands; }
  TGridStrip *Footer() const { return m_footer; }
  TColumnTotals *Totals() const { return m_totals; }

private:
  QTableView *m_view;
  TGridLink *m_link;
  TGridStrip *m_bands;
  TGridStrip *m_footer;
  TColumnTotals *m_totals = nullptr;
  std::vector<TBandedColumn> m_columns;
};
