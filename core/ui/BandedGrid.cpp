/*
 * Lays out a grid under a strip of bands and over a strip of sums, from one list of columns.
 * SetColumns turns that list into the model's columns, the spans of the band strip and the totals
 * of the footer, so the three agree on column numbers. It can be called again at run time, and the
 * totals object is then replaced.
 */
#include "BandedGrid.h"

#include "ColumnTotals.h"
#include "GridLink.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

std::vector<TBandedColumn> BandedFields(const QStringList &fieldNames) {
  std::vector<TBandedColumn> columns;
  for (const QString &name : fieldNames) {
    const qsizetype bar = name.indexOf(QLatin1Char('|'));
    // "Budget|Jul" gives band "Budget" and caption "Jul"; "A|B|C" gives "A" and "B|C". The field
    // keeps the whole name.
    if (bar < 0)
      continue;
    columns.push_back({name.left(bar), name.mid(bar + 1), name, true});
  }
  return columns;
}

std::vector<TGridStrip::TSpan> BandedSpans(const std::vector<TBandedColumn> &columns) {
  std::vector<TGridStrip::TSpan> spans;
  for (int c = 0; c < int(columns.size()); ++c) {
    const QString &band = columns[size_t(c)].Band;
    // Bands A, A, B, A give the spans 0-1, 2-2 and 3-3.
    if (!spans.empty() && spans.back().Text == band)
      spans.back().Last = c;
    else
      spans.push_back({c, c, band});
  }
  return spans;
}

TBandedGrid::TBandedGrid(TDataSet *dataSet, QWidget *parent) : QWidget(parent) {
  m_view = new QTableView(this);
  m_view->setObjectName(QStringLiteral("Grid"));
  m_link = new TGridLink(m_view, dataSet);
  m_bands = new TGridStrip(m_view, this);
  m_bands->setObjectName(QStringLiteral("Bands"));
  m_footer = new TGridStrip(m_view, this);
  m_footer->setObjectName(QStringLiteral("Footer"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_bands);
  layout->addWidget(m_view, 1);
  layout->addWidget(m_footer);
}

void TBandedGrid::SetColumns(std::vector<TBandedColumn> columns) {
  m_columns = std::move(columns);
  std::vector<TGridColumn> layout;
  std::vector<TColumnTotal> totals;
  for (const TBandedColumn &column : m_columns) {
    TGridColumn grid;
    grid.FieldName = column.Field;
    grid.Caption = column.Caption;
    layout.push_back(std::move(grid));
    if (column.Total)
      totals.push_back({column.Field});
  }
  m_link->Model()->SetColumns(std::move(layout));
  // The list orders the columns: an order kept from an earlier layout
  // would put bands over columns that are not theirs.
  QHeaderView *header = m_view->horizontalHeader();
  // Each turn fixes one more place from the left. Shown as 2, 0, 1, the first move gives 0, 2, 1
  // and the second 0, 1, 2.
  for (int column = 0; column < header->count(); ++column)
    if (header->visualIndex(column) != column)
      header->moveSection(header->visualIndex(column), column);
  m_bands->SetSpans(BandedSpans(m_columns));
  // The old totals still listen to the model and would go on writing to the same footer.
  delete m_totals;
  m_totals = new TColumnTotals(m_link->Model(), std::move(totals), this);
  m_totals->ShowIn(m_footer);
}
