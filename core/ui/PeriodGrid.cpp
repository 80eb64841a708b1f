/*
 * Shows a plan as a grid of lead columns, one column per week or month, and tail columns. TPeriods
 * does the date arithmetic, the model holds the plan and answers for each cell, and the widget
 * puts two table views on that one model: the left shows the lead columns, the right all others.
 * They share a selection model and follow each other's vertical scrolling, so they behave as one
 * grid. Show swaps the plan first and lays out afterwards, because the columns and their widths
 * come from the new plan.
 */
#include "PeriodGrid.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLocale>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <algorithm>

// --- periods -------------------------------------------------------------------------------

TPeriods::TPeriods(TPeriodKind kind, QDate first, QDate last) : m_kind(kind) {
  // An invalid or reversed range leaves the start and the count at their initial values.
  if (!first.isValid() || !last.isValid() || last < first)
    return;
  if (kind == TPeriodKind::Months) {
    m_start = QDate(first.year(), first.month(), 1);
    // Both end months count: November 2023 to February 2024 is 12 + 2 - 11 + 1 = 4.
    m_count = (last.year() - first.year()) * 12 + last.month() - first.month() + 1;
  } else {
    // Weeks start on Monday, which is day 1 in Qt: a Wednesday, day 3, goes back two days.
    m_start = first.addDays(1 - first.dayOfWeek());
    // A last day on the first week's Sunday is 6 days on and gives 1 week; the Monday after it is
    // 7 days on and gives 2.
    m_count = int(m_start.daysTo(last) / 7) + 1;
  }
}

int TPeriods::PeriodOf(QDate date) const {
  // Dates before the start need this test, as integer division rounds towards zero: 3 days early
  // would give -3 / 7 = 0, the first week.
  if (!date.isValid() || m_count == 0 || date < m_start)
    return -1;
  const int p = m_kind == TPeriodKind::Months
                    ? (date.year() - m_start.year()) * 12 + date.month() - m_start.month()
                    : int(m_start.daysTo(date) / 7);
  return p < m_count ? p : -1;
}

QDate TPeriods::Start(int period) const {
  if (period < 0 || period >= m_count)
    return {};
  // The start of a month plan is the first of a month, so addMonths never has to shorten the day.
  return m_kind == TPeriodKind::Months ? m_start.addMonths(period) : m_start.addDays(7 * qint64(period));
}

QDate TPeriods::End(int period) const {
  const QDate start = Start(period);
  if (!start.isValid())
    return {};
  // The day before the next month's first is the last day, whatever the month's length.
  return m_kind == TPeriodKind::Months ? start.addMonths(1).addDays(-1) : start.addDays(6);
}

QString TPeriods::Caption(int period) const {
  const QDate start = Start(period);
  if (!start.isValid())
    return {};
  // The C locale keeps the captions in English for every user: "Jan 2024" for a month, "8 Jan
  // 2024" for a week.
  const QString month = QLocale::c().monthName(start.month(), QLocale::ShortFormat);
  if (m_kind == TPeriodKind::Months)
    return QStringLiteral("%1 %2").arg(month).arg(start.year());
  return QStringLiteral("%1 %2 %3").arg(start.day()).arg(month).arg(start.year());
}

// --- the model -------------------------------------------------------------------------------

namespace {

// A hint stays up long enough to be read.
constexpr int kHintShownMs = 20000;
// Room beside a column's widest text.
constexpr int kColumnMargin = 6;

QString firstLine(const QString &text) {
  const qsizetype cut = text.indexOf(QLatin1Char('\n'));
  return cut < 0 ? text : text.left(cut);
}

// Going through quint32 keeps a negative column from spreading its sign bits into the row's half.
quint64 cellKey(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

} // namespace

// Serves a plan read-only, its columns in the order lead, periods, tail. Column numbers throughout
// the grid count in this order, and PeriodAt turns them into period numbers. The accessors check
// their ranges themselves, so the widget can pass on whatever row and column it is asked for.
class TPeriodGridModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;

  void Reset(TPeriodPlan plan) {
    // The reset makes the views drop their selection and current cell, which belonged to the old
    // plan.
    beginResetModel();
    m_plan = std::move(plan);
    endResetModel();
  }
  const TPeriodPlan &Plan() const { return m_plan; }
  int Lead() const { return int(m_plan.LeadCaptions.size()); }
  int Periods() const { return m_plan.Periods.Count(); }
  int Cols() const { return Lead() + Periods() + int(m_plan.TailCaptions.size()); }
  int Rows() const { return int(m_plan.Rows.size()); }
  // With 2 lead columns and 12 periods, columns 2 to 13 give 0 to 11 and all others -1.
  int PeriodAt(int col) const { return col >= Lead() && col < Lead() + Periods() ? col - Lead() : -1; }

  const TPeriodCell *CellAt(int row, int col) const {
    const int p = PeriodAt(col);
    if (row < 0 || row >= Rows() || p < 0)
      return nullptr;
    const std::vector<TPeriodCell> &cells = m_plan.Rows[size_t(row)].Cells;
    // A row may hold fewer cells than there are periods; the rest count as having none. The
    // pointer leads into the plan and is good only until the next Reset.
    return size_t(p) < cells.size() ? &cells[size_t(p)] : nullptr;
  }
  QString Caption(int col) const {
    if (col < 0 || col >= Cols())
      return {};
    if (col < Lead())
      return m_plan.LeadCaptions[col];
    if (PeriodAt(col) >= 0)
      return m_plan.Periods.Caption(PeriodAt(col));
    return m_plan.TailCaptions[col - Lead() - Periods()];
  }
  QString Text(int row, int col) const {
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
      return {};
    const TPeriodRow &r = m_plan.Rows[size_t(row)];
    // value() gives an empty text where a row has fewer entries than there are captions.
    if (col < Lead())
      return r.Lead.value(col);
    if (PeriodAt(col) >= 0) {
      const TPeriodCell *cell = CellAt(row, col);
      return cell ? cell->Text : QString();
    }
    return r.Tail.value(col - Lead() - Periods());
  }
  QColor Colour(int row, int col) const {
    // An invalid colour means that the view paints its usual ground, as it does for lead and tail
    // columns. Period columns without a colour of their own get Blank.
    if (row < 0 || row >= Rows() || PeriodAt(col) < 0)
      return {};
    const TPeriodCell *cell = CellAt(row, col);
    return cell && cell->Colour.isValid() ? cell->Colour : Blank;
  }

  // A table's cells have no children, so a valid parent has no rows.
  int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : Rows(); }
  int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : Cols(); }
  QVariant data(const QModelIndex &index, int role) const override {
    switch (role) {
    case Qt::DisplayRole:
      return Text(index.row(), index.column());
    case Qt::BackgroundRole: {
      const QColor c = Colour(index.row(), index.column());
      return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::ForegroundRole: {
      // Dark cells carry their text in white.
      const QColor c = Colour(index.row(), index.column());
      // Lightness runs from 0 to 255, so the switch to white lies at the middle.
      return c.isValid() && c.lightness() < 128 ? QVariant(QColor(Qt::white)) : QVariant();
    }
    default:
      return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
      return Caption(section);
    return {};
  }

  // Changing it sends no signal to the views; SetBlankColour repaints them itself.
  QColor Blank = QColor(Qt::white);

private:
  TPeriodPlan m_plan;
};

// --- the grid -----------------------------------------------------------------------------------

namespace {

// Gives both views the same set-up. Row height and scroll mode in particular have to match, or the
// two halves of a row would drift apart.
QTableView *periodView(QWidget *parent, const QString &name, QAbstractItemModel *model) {
  auto *view = new QTableView(parent);
  view->setObjectName(name);
  view->setModel(model);
  view->verticalHeader()->hide();
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectItems);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Makes the scroll bar's value a row number, which SetTopRow and the link between the two bars
  // build on.
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  view->setWordWrap(false);
  // With this policy the view only emits a signal for a menu request, and the grid answers it in
  // menuAt.
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // Both views keep a horizontal bar so that their rows stay level.
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  view->horizontalHeader()->setHighlightSections(false);
  view->viewport()->setMouseTracking(true);
  // Rows as close as their text allows: a plan holds many rows.
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  return view;
}

} // namespace

TPeriodGrid::TPeriodGrid(QWidget *parent) : QWidget(parent) {
  m_model = new TPeriodGridModel(this);
  m_frozen = periodView(this, QStringLiteral("PeriodFrozenGrid"), m_model);
  m_scroll = periodView(this, QStringLiteral("PeriodScrollGrid"), m_model);
  // Gives the two views one current cell. It works only because both are on the same model.
  m_frozen->setSelectionModel(m_scroll->selectionModel());
  // The bar is hidden, not gone: its value still moves the frozen view.
  m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_frozen->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_frozen);
  layout->addWidget(m_scroll, 1);

  // The two connections do not chase each other, as a scroll bar set to the value it already has
  // emits nothing.
  connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_scroll->verticalScrollBar(),
          &QScrollBar::setValue);
  for (QTableView *view : {m_frozen, m_scroll}) {
    // Tool tip events reach the viewport and not the view, so the filter has to sit there.
    view->viewport()->installEventFilter(this);
    connect(view, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { Q_EMIT CellDoubleClicked(index.row(), index.column()); });
    connect(view, &QTableView::customContextMenuRequested, this, [this, view](const QPoint &pos) { menuAt(view, pos); });
  }
  layOut();
}

void TPeriodGrid::Show(TPeriodPlan plan) {
  // Kept hints are filed by row and column and would turn up on the wrong cells of the new plan.
  m_hints.clear();
  m_model->Reset(std::move(plan));
  layOut();
}

const TPeriodPlan &TPeriodGrid::Plan() const { return m_model->Plan(); }
int TPeriodGrid::RowCount() const { return m_model->Rows(); }
int TPeriodGrid::ColCount() const { return m_model->Cols(); }
int TPeriodGrid::LeadCount() const { return m_model->Lead(); }
int TPeriodGrid::PeriodAt(int col) const { return m_model->PeriodAt(col); }
QString TPeriodGrid::Caption(int col) const { return m_model->Caption(col); }
QString TPeriodGrid::Cell(int row, int col) const { return m_model->Text(row, col); }
QColor TPeriodGrid::CellColour(int row, int col) const { return m_model->Colour(row, col); }

QVariant TPeriodGrid::RowKey(int row) const {
  return row >= 0 && row < RowCount() ? Plan().Rows[size_t(row)].Key : QVariant();
}

QVariant TPeriodGrid::CellData(int row, int col) const {
  const TPeriodCell *cell = m_model->CellAt(row, col);
  return cell ? cell->Data : QVariant();
}

void TPeriodGrid::SetBlankColour(const QColor &colour) {
  m_model->Blank = colour;
  // Only period columns use the blank colour, and those are all in the scrolling view.
  m_scroll->viewport()->update();
}

bool TPeriodGrid::ColumnShown(int col) const {
  const QTableView *view = col < LeadCount() ? m_frozen : m_scroll;
  // A column dragged to zero width counts as not shown, as does a hidden one.
  return col >= 0 && col < ColCount() && !view->isColumnHidden(col) && view->columnWidth(col) > 0;
}

// Widths from the texts; the lead columns kept in view in a view of their own.
void TPeriodGrid::layOut() {
  const int cols = ColCount();
  const int fixed = LeadCount();
  const QFontMetrics body(m_scroll->font());
  const QFontMetrics caption(m_scroll->horizontalHeader()->font());
  // Beside the text, the room the style keeps around a cell's text.
  const int margin =
      kColumnMargin + 2 * (m_scroll->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_scroll) + 1);
  // The texts of a plan repeat: each is measured once.
  QHash<QString, int> measured;
  // The store is keyed by the text alone, so it may serve one font only. That is why the captions,
  // drawn in the header's font, are measured directly below.
  const auto widthOf = [&](const QFontMetrics &metrics, const QString &text) {
    auto found = measured.constFind(text);
    if (found == measured.cend())
      found = measured.insert(text, metrics.horizontalAdvance(firstLine(text)));
    return *found;
  };
  std::vector<int> widths(size_t(cols), 0);
  for (int row = 0; row < RowCount(); ++row)
    for (int col = 0; col < cols; ++col)
      widths[size_t(col)] = std::max(widths[size_t(col)], widthOf(body, Cell(row, col)));
  for (int col = 0; col < cols; ++col)
    widths[size_t(col)] = std::max(widths[size_t(col)], caption.horizontalAdvance(firstLine(Caption(col))));
  int frozenWidth = 0;
  // Every column exists in both views and is hidden in one of them, so column numbers mean the
  // same in each.
  for (int col = 0; col < cols; ++col) {
    const bool inFrozen = col < fixed;
    m_frozen->setColumnHidden(col, !inFrozen);
    m_scroll->setColumnHidden(col, inFrozen);
    const int width = widths[size_t(col)] + margin;
    m_frozen->setColumnWidth(col, width);
    m_scroll->setColumnWidth(col, width);
    if (inFrozen)
      frozenWidth += width;
  }
  m_frozen->setVisible(fixed > 0);
  // The frozen view has neither a row header nor a vertical bar, so its columns and the frame on
  // either side make up its whole width.
  m_frozen->setFixedWidth(frozenWidth + 2 * m_frozen->frameWidth());
}

int TPeriodGrid::Row() const {
  // The selection model is shared, so this is the current cell whichever view was clicked.
  const QModelIndex current = m_scroll->selectionModel()->currentIndex();
  return current.isValid() ? current.row() : -1;
}

int TPeriodGrid::Col() const {
  const QModelIndex current = m_scroll->selectionModel()->currentIndex();
  return current.isValid() ? current.column() : -1;
}

void TPeriodGrid::SetCurrent(int row, int col) {
  const QModelIndex index = m_model->index(row, col);
  // An index outside the plan is invalid, and the current cell then stays where it is.
  if (!index.isValid())
    return;
  m_scroll->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  (col < LeadCount() ? m_frozen : m_scroll)->scrollTo(index);
}

// Gives -1 when there is no row at the top edge, as in an empty plan.
int TPeriodGrid::TopRow() const { return m_scroll->rowAt(0); }

void TPeriodGrid::SetTopRow(int row) {
  if (row < 0 || row >= RowCount())
    return;
  // The bar stops at its maximum, so one of the last rows may end up below the top.
  m_scroll->verticalScrollBar()->setValue(row);
}

QString TPeriodGrid::Hint(int row, int col) {
  if (row < 0 || row >= RowCount() || PeriodAt(col) < 0)
    return {};
  // The plan's own hint comes first, then an answer kept from earlier, and only then is the source
  // asked, so that moving over the same cell again does not ask twice.
  const TPeriodCell *cell = m_model->CellAt(row, col);
  if (cell && !cell->Hint.isEmpty())
    return cell->Hint;
  const quint64 key = cellKey(row, col);
  const auto kept = m_hints.constFind(key);
  if (kept != m_hints.cend())
    return *kept;
  if (!m_hintSource)
    return {};
  // An empty answer (none yet, or the source failed) is asked again.
  const QString hint = m_hintSource(row, col);
  if (!hint.isEmpty())
    m_hints.insert(key, hint);
  return hint;
}

// The right button makes the clicked cell current first: its row, and its
// column only where the columns scroll.
void TPeriodGrid::menuAt(QTableView *view, const QPoint &pos) {
  const QModelIndex index = view->indexAt(pos);
  if (index.isValid()) {
    // A click among the lead columns changes the row and keeps the column. With 2 lead columns and
    // column 7 current, a click there on row 4 leads to row 4, column 7; without a current cell,
    // Col() is -1 and column 2 is taken, if there is one.
    int col = view == m_scroll ? index.column() : Col();
    if (col < LeadCount() && ColCount() > LeadCount())
      col = LeadCount();
    SetCurrent(index.row(), col);
  }
  // Sent for a click beside the cells too; the current cell is then unchanged.
  Q_EMIT MenuWanted(view->viewport()->mapToGlobal(pos));
}

bool TPeriodGrid::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::ToolTip) {
    QTableView *view = watched == m_frozen->viewport() ? m_frozen : m_scroll;
    const auto *help = static_cast<QHelpEvent *>(event);
    // The event's position is relative to the viewport, which is what indexAt expects.
    const QModelIndex index = view->indexAt(help->pos());
    const QString hint = index.isValid() ? Hint(index.row(), index.column()) : QString();
    if (hint.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      // The cell's rectangle ties the tip to the cell: it goes away once the mouse leaves it.
      QToolTip::showText(help->globalPos(), hint, view->viewport(), view->visualRect(index), kHintShownMs);
    }
    // Keeps the view from handling the event a second time in its own way.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
