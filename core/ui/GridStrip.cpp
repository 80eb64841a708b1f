/*
 * Paints a strip of text cells lined up with the columns of a table view. The spans to draw come
 * from SetSpans or SetText, or are worked out from the model's columns once FollowBands is given a
 * naming function. No geometry is stored: paintEvent reads positions and sizes from the grid's
 * header each time, so a resize or a scroll only has to ask for a repaint.
 */
#include "GridStrip.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <functional>

TGridStrip::TGridStrip(QTableView *grid, QWidget *parent) : QWidget(parent), m_grid(grid) {
  setFixedHeight(sizeHint().height());
  QHeaderView *header = grid->horizontalHeader();
  const auto follow = [this] { update(); };
  connect(header, &QHeaderView::sectionResized, this, follow);
  connect(header, &QHeaderView::geometriesChanged, this, follow);
  connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
}

void TGridStrip::SetSpans(std::vector<TSpan> spans) {
  m_spans = std::move(spans);
  update();
}

// Replaces the text only of a span that covers exactly this column; a wider band over it is left
// alone and a new span goes to the end.
void TGridStrip::SetText(int column, const QString &text) {
  for (TSpan &span : m_spans)
    if (span.First == column && span.Last == column) {
      span.Text = text;
      update();
      return;
    }
  m_spans.push_back({column, column, text});
  update();
}

QString TGridStrip::Text(int column) const {
  for (const TSpan &span : m_spans)
    if (span.First <= column && column <= span.Last)
      return span.Text;
  return QString();
}

QSize TGridStrip::sizeHint() const { return {100, fontMetrics().height() + 6}; }

void TGridStrip::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const QHeaderView *header = m_grid->horizontalHeader();
  // Columns start where the grid's cells do: after its frame and row header.
  const int offset = m_grid->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
  for (const TSpan &span : m_spans) {
    int left = header->sectionViewportPosition(span.First);
    int width = 0;
    for (int c = span.First; c <= span.Last; ++c)
      width += header->isSectionHidden(c) ? 0 : header->sectionSize(c);
    if (left < 0 && header->sectionViewportPosition(span.Last) < 0)
      continue;
    // drawRect draws one pixel beyond the width and height it is given, so both are cut by one to
    // keep the right and bottom lines inside the cell.
    const QRect cell(offset + left, 0, width, height() - 1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(cell.adjusted(0, 0, -1, 0));
    painter.setPen(palette().color(QPalette::WindowText));
    const bool band = span.First != span.Last;
    painter.drawText(cell.adjusted(4, 0, -4, 0), (band ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter,
                     span.Text);
  }
}

// The signals connected are those of the model the grid has now, so the model must be set on the
// view first.
void TGridStrip::FollowBands(std::function<QString(int column)> bandOf) {
  m_bandOf = std::move(bandOf);
  if (QAbstractItemModel *model = m_grid->model()) {
    const auto again = [this] { rebuildBands(); };
    connect(model, &QAbstractItemModel::modelReset, this, again);
    connect(model, &QAbstractItemModel::columnsInserted, this, again);
    connect(model, &QAbstractItemModel::columnsRemoved, this, again);
    connect(model, &QAbstractItemModel::headerDataChanged, this, again);
    connect(model, &QAbstractItemModel::layoutChanged, this, again);
  }
  rebuildBands();
}

void TGridStrip::rebuildBands() {
  if (m_bandOf && m_grid->model())
    SetSpans(BandSpans(m_grid->model()->columnCount(), m_bandOf));
}

std::vector<TGridStrip::TSpan> BandSpans(int columns, const std::function<QString(int column)> &bandOf) {
  std::vector<TGridStrip::TSpan> spans;
  for (int c = 0; c < columns; ++c) {
    const QString band = bandOf(c);
    // Names A, A, empty, empty, B give the spans 0-1, 2-2, 3-3 and 4-4: an empty name never joins
    // its neighbour.
    if (!band.isEmpty() && !spans.empty() && spans.back().Text == band && spans.back().Last == c - 1)
      spans.back().Last = c;
    else
      spans.push_back({c, c, band});
  }
  return spans;
}
