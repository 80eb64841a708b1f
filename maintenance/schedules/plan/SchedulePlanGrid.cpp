/*
 * Shows a table of texts as a grid whose leading columns stay in view while the others scroll
 * sideways. Two table views share one model and one selection, a column shown in one being hidden
 * in the other, and their vertical bars drive each other. SetCells replaces the texts and lays out
 * the columns again. Callers count rows with the caption row as 0, while the views count from the
 * row below it, so row numbers are shifted by one wherever the two meet.
 */
#include "SchedulePlanGrid.h"

#include "StoredColour.h"

#include <QAbstractTableModel>
#include <algorithm>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolTip>

namespace {

// A hint of a plan cell stays up long enough to be read.
constexpr int kHintShownMs = 20000;
// Room beside a column's widest text.
constexpr int kColumnMargin = 6;

QString firstLine(const QString &text) {
  const qsizetype cut = text.indexOf(QLatin1Char('\n'));
  return cut < 0 ? text : text.left(cut);
}

} // namespace

// The grid's rows below the caption row; the caption row is the header.
class TSchedulePlanModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;

  // Rows may differ in length: the longest gives the column count, and Cell returns an empty text
  // where a shorter one ends. Hints are stored by position, so they are dropped here; kept, they
  // would turn up on unrelated texts.
  void Reset(std::vector<QStringList> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    m_cols = 0;
    for (const QStringList &row : m_rows)
      m_cols = std::max(m_cols, int(row.size()));
    m_hints.clear();
    endResetModel();
  }
  int Rows() const { return int(m_rows.size()); }
  int Cols() const { return m_cols; }
  QString Cell(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0)
      return {};
    const QStringList &cells = m_rows[size_t(row)];
    return col < cells.size() ? cells[col] : QString();
  }
  // Every cell of a period, the first period's included: white, or the
  // colour its triple holds.
  QColor Colour(int row, int col) const {
    // Leaves out the caption row, the first three columns and the last three. With 12 columns the
    // periods are columns 3 to 8, two triples of three.
    if (row < 1 || row >= Rows() || col < 3 || col > Cols() - 4)
      return {};
    // The first column of a triple takes its colour from the text two columns on: column 6 reads
    // column 8. If that text gives no valid colour, the cell stays white.
    if (col % 3 == 0) {
      const QColor stored = StoredColour(QVariant(Cell(row, col + 2)));
      if (stored.isValid())
        return stored;
    }
    return QColor(Qt::white);
  }
  QString Hint(int row, int col) const { return m_hints.value(key(row, col)); }
  void SetHint(int row, int col, const QString &hint) { m_hints.insert(key(row, col), hint); }

  int rowCount(const QModelIndex &parent = {}) const override {
    // One less than the rows held, because the caption row is served by headerData. The lower
    // bound keeps an empty table from reporting -1.
    return parent.isValid() ? 0 : std::max(0, Rows() - 1);
  }
  int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_cols; }
  QVariant data(const QModelIndex &index, int role) const override {
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
      return Cell(row, index.column());
    case Qt::BackgroundRole: {
      const QColor c = Colour(row, index.column());
      return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole: {
      const QColor c = Colour(row, index.column());
      // Lightness runs from 0 to 255, so the darker half of the colours gets white text. A cell
      // without a colour, or with a light one, keeps the view's own text colour.
      return c.isValid() && c.lightness() < 128 ? QVariant(QColor(Qt::white)) : QVariant();
    }
    default:
      return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
      return Cell(0, section);
    return {};
  }

private:
  // Puts the row in the upper 32 bits and the column in the lower: row 2, column 5 gives 2 *
  // 4294967296 + 5 = 8589934597. The inner casts keep the sign of a negative column from spilling
  // into the row's half.
  static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
  std::vector<QStringList> m_rows;
  int m_cols = 0;
  QHash<quint64, QString> m_hints;
};

namespace {

QTableView *planView(QWidget *parent, const QString &name, QAbstractItemModel *model) {
  auto *view = new QTableView(parent);
  view->setObjectName(name);
  view->setModel(model);
  view->verticalHeader()->hide();
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectItems);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Scrolling by whole rows makes the bar's value a row number, which SetTopRow and the coupling
  // of the two bars depend on.
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view->setWordWrap(false);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // Both views keep a horizontal bar so that their rows stay level.
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  view->horizontalHeader()->setHighlightSections(false);
  view->viewport()->setMouseTracking(true);
  // Rows as close as their text allows: a plan holds many assets.
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  return view;
}

} // namespace

TSchedulePlanGrid::TSchedulePlanGrid(QWidget *parent) : QWidget(parent) {
  m_model = new TSchedulePlanModel(this);
  m_frozen = planView(this, QStringLiteral("PlanFrozenGrid"), m_model);
  m_scroll = planView(this, QStringLiteral("PlanScrollGrid"), m_model);
  // With a common selection the current cell is the same in both views, so Row and Col need to ask
  // only one. This requires both views to have the same model, set before this line.
  m_frozen->setSelectionModel(m_scroll->selectionModel());
  m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_frozen->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_frozen);
  layout->addWidget(m_scroll, 1);

  // Each bar sets the other. This does not go round in circles, because a bar given the value it
  // already has sends no signal.
  connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_scroll->verticalScrollBar(),
          &QScrollBar::setValue);
  for (QTableView *view : {m_frozen, m_scroll}) {
    // Tool tip events for cells arrive at the viewport and not at the view itself, so the filter
    // is installed there.
    view->viewport()->installEventFilter(this);
    connect(view, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { Q_EMIT CellDoubleClicked(logicalRow(index.row()), index.column()); });
    connect(view, &QTableView::customContextMenuRequested, this, [this, view](const QPoint &pos) { menuAt(view, pos); });
  }
  layOut();
}

void TSchedulePlanGrid::SetCells(std::vector<QStringList> rows) {
  m_model->Reset(std::move(rows));
  layOut();
}

int TSchedulePlanGrid::RowCount() const { return m_model->Rows(); }
int TSchedulePlanGrid::ColCount() const { return m_model->Cols(); }
QString TSchedulePlanGrid::Cell(int row, int col) const { return m_model->Cell(row, col); }
QColor TSchedulePlanGrid::CellColour(int row, int col) const { return m_model->Colour(row, col); }
int TSchedulePlanGrid::FixedRows() const { return RowCount() >= 2 ? 1 : 0; }
// With three columns or fewer nothing is frozen, and the scrolling view shows them all.
int TSchedulePlanGrid::FixedCols() const { return ColCount() > 3 ? 3 : 0; }

bool TSchedulePlanGrid::ColumnShown(int col) const {
  const QTableView *view = col < FixedCols() ? m_frozen : m_scroll;
  return !view->isColumnHidden(col) && view->columnWidth(col) > 0;
}

// Steps of the layout: widths from the texts, column 0 and the job and
// colour columns hidden, the first three columns kept in view.
void TSchedulePlanGrid::layOut() {
  const int cols = ColCount();
  const int fixed = FixedCols();
  const QFontMetrics body(m_scroll->font());
  const QFontMetrics caption(m_scroll->horizontalHeader()->font());
  // Beside the text, the room the style keeps around a cell's text.
  const int margin =
      kColumnMargin + 2 * (m_scroll->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_scroll) + 1);
  // With 12 columns this hides 0, 4, 5, 7 and 8. Left are 1 and 2, the first column of each triple
  // (3 and 6) and the last three, 9 to 11.
  const auto hidden = [cols](int col) { return col == 0 || (col >= 4 && col <= cols - 4 && col % 3 != 0); };
  // The texts of a plan repeat (the checks, the counts): each is measured once.
  QHash<QString, int> measured;
  // The store is keyed by the text alone, so it can serve only one font. The captions use the
  // header's font and are therefore measured below without it.
  const auto widthOf = [&](const QFontMetrics &metrics, const QString &text) {
    auto found = measured.constFind(text);
    if (found == measured.cend())
      found = measured.insert(text, metrics.horizontalAdvance(firstLine(text)));
    return *found;
  };
  std::vector<int> widths(size_t(cols), 0);
  for (int row = 1; row < RowCount(); ++row)
    for (int col = 1; col < cols; ++col)
      if (!hidden(col))
        widths[size_t(col)] = std::max(widths[size_t(col)], widthOf(body, Cell(row, col)));
  for (int col = 1; col < cols && RowCount() > 0; ++col)
    widths[size_t(col)] = std::max(widths[size_t(col)], caption.horizontalAdvance(firstLine(Cell(0, col))));
  int frozenWidth = 0;
  // Both views get the same width for a column, and visibility alone decides where it appears. A
  // column hidden by the rule above is hidden in both and adds nothing to the frozen width.
  for (int col = 0; col < cols; ++col) {
    const bool inFrozen = col < fixed;
    m_frozen->setColumnHidden(col, !inFrozen || hidden(col));
    m_scroll->setColumnHidden(col, inFrozen || hidden(col));
    const int width = hidden(col) ? 0 : widths[size_t(col)] + margin;
    m_frozen->setColumnWidth(col, width);
    m_scroll->setColumnWidth(col, width);
    if (inFrozen && !hidden(col))
      frozenWidth += width;
  }
  m_frozen->setVisible(fixed > 0);
  // The view's width has to include its frame on both sides, or the last frozen column would be
  // cut off.
  m_frozen->setFixedWidth(frozenWidth + 2 * m_frozen->frameWidth());
}

// Returns 0, the number of the caption row, when no cell is current; Col likewise returns 0, a
// column that is not shown.
int TSchedulePlanGrid::Row() const {
  const QModelIndex current = m_scroll->selectionModel()->currentIndex();
  return current.isValid() ? logicalRow(current.row()) : 0;
}

int TSchedulePlanGrid::Col() const {
  const QModelIndex current = m_scroll->selectionModel()->currentIndex();
  return current.isValid() ? current.column() : 0;
}

void TSchedulePlanGrid::SetCurrent(int row, int col) {
  // Row 0 becomes -1 here and gives an invalid index, as does a row or column past the end. The
  // current cell then stays as it was.
  const QModelIndex index = m_model->index(row - 1, col);
  if (!index.isValid())
    return;
  m_scroll->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  (col < FixedCols() ? m_frozen : m_scroll)->scrollTo(index);
}

int TSchedulePlanGrid::TopRow() const {
  // Gives a negative number when no row lies at the top edge, as in an empty grid, which is
  // reported as 0.
  const int top = m_scroll->rowAt(0);
  return top < 0 ? 0 : logicalRow(top);
}

void TSchedulePlanGrid::SetTopRow(int row) {
  if (row < 1 || row >= RowCount())
    return;
  // The bar counts from zero below the caption, so row 5 is set as 4. The frozen view follows
  // through the coupled bars.
  m_scroll->verticalScrollBar()->setValue(row - 1);
}

// These hints are only kept here until the next SetCells; the text of a tool tip is asked of
// m_hintSource.
QString TSchedulePlanGrid::StoredHint(int row, int col) const { return m_model->Hint(row, col); }
void TSchedulePlanGrid::StoreHint(int row, int col, const QString &hint) { m_model->SetHint(row, col, hint); }

// The right button makes the clicked cell current first: its row, and its
// column only where the columns scroll.
void TSchedulePlanGrid::menuAt(QTableView *view, const QPoint &pos) {
  const QModelIndex index = view->indexAt(pos);
  if (index.isValid()) {
    // A click in the frozen view moves the row and keeps the current column. If that column is
    // itself a frozen one, the first scrolling column is taken: with three frozen columns, 0
    // becomes 3.
    int col = view == m_scroll ? index.column() : Col();
    if (col < FixedCols() && ColCount() > FixedCols())
      col = FixedCols();
    SetCurrent(logicalRow(index.row()), col);
  }
  // Sent for a click beside the cells too, in which case the current cell has not moved.
  Q_EMIT MenuWanted(view->viewport()->mapToGlobal(pos));
}

bool TSchedulePlanGrid::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::ToolTip && m_hintSource) {
    QTableView *view = watched == m_frozen->viewport() ? m_frozen : m_scroll;
    const auto *help = static_cast<QHelpEvent *>(event);
    // The event comes from the viewport, so its position is already in the coordinates that
    // indexAt expects.
    const QModelIndex index = view->indexAt(help->pos());
    const QString hint = index.isValid() ? m_hintSource(logicalRow(index.row()), index.column()) : QString();
    if (hint.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), hint, view->viewport(), view->visualRect(index), kHintShownMs);
    }
    // The event ends here with or without a hint, so the view does not go on to show a tip of its
    // own. Without a hint source it is passed on below.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
