/*
 * Lays out rows and form grids that adapt to the width they get. The flow layout breaks its items
 * into lines by their minimum widths, then shares each line's room; one arrange pass serves
 * measuring, counting lines and placing, so these agree. The reflowing grid keeps each cell's
 * declared row and column and works out from them where the cell stands when fewer column pairs
 * fit side by side. The button helpers lower minimum widths, which lets more buttons share a line.
 */
#include "FlowLayout.h"

#include <QChildEvent>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// One item measured once per arrange pass, widths in pixels. Hint is raised to Min where it is
// smaller, so shrinking from Hint towards Min never works with a negative amount.
struct TFlowEntry {
  QLayoutItem *Item;
  bool Spacer;
  int Min;
  int Hint;
  int Max;
  int Stretch;
  bool Expanding;
  // Narrower, it grows taller rather than squeezing what it holds (a
  // panel of buttons that wraps them).
  bool Wraps;
};

// Takes deficit from the widths of the entries that pass, each in
// proportion to what it can give above its minimum; returns what is left.
template <class Pass>
int shrinkFlowLine(const std::vector<TFlowEntry> &line, std::vector<int> &widths, int deficit, Pass passes) {
  int shrinkable = 0;
  for (size_t i = 0; i < line.size(); ++i)
    if (passes(line[i]))
      shrinkable += widths[i] - line[i].Min;
  // What lies beyond the minimums cannot be taken, so the caller may get back less than it asked
  // for.
  deficit = std::min(deficit, shrinkable);
  int left = deficit;
  for (size_t i = 0; i < line.size() && left > 0 && shrinkable > 0; ++i) {
    if (!passes(line[i]))
      continue;
    const int give = widths[i] - line[i].Min;
    // Dividing by what is still shrinkable lets the last entry absorb the rounding. Three entries
    // that can give 10 each, with 10 to take, lose 3, 3 and 4. The product is formed in 64 bits so
    // that it cannot overflow an int.
    const int cut = int(qint64(give) * left / shrinkable);
    widths[i] -= cut;
    left -= cut;
    shrinkable -= give;
  }
  return deficit - left;
}

// Widths of one line's entries in room: from their hints, shrunk towards
// their minimums when the room is short (what wraps first, so the buttons
// beside it keep their usual width), spare room to the stretches (or,
// without any, to what expands), as a horizontal box shares it.
std::vector<int> flowLineWidths(const std::vector<TFlowEntry> &line, int room, int gaps) {
  std::vector<int> widths;
  int hints = gaps;
  for (const TFlowEntry &e : line) {
    widths.push_back(e.Hint);
    hints += e.Hint;
  }
  if (hints > room) {
    const int deficit = hints - room;
    const int taken = shrinkFlowLine(line, widths, deficit, [](const TFlowEntry &e) { return e.Wraps; });
    // The second pass starts from the widths the first one left, so wrapping entries already at
    // their minimum give nothing more. If the minimums alone exceed the room, the line stays wider
    // than it.
    shrinkFlowLine(line, widths, deficit - taken, [](const TFlowEntry &) { return true; });
    return widths;
  }
  int spare = room - hints;
  // Returns false when no entry has any weight, which sends the spare room to the expanding
  // entries instead.
  const auto share = [&](auto weightOf) {
    int weights = 0;
    for (const TFlowEntry &e : line)
      weights += weightOf(e);
    if (weights <= 0)
      return false;
    for (size_t i = 0; i < line.size() && spare > 0; ++i) {
      const int weight = weightOf(line[i]);
      if (weight <= 0)
        continue;
      // An entry stops at its maximum and what it could not take goes to those after it. With 100
      // to spare and weights 1 and 3, the shares are 25 and 75; if the first can grow by 10 only,
      // the second gets 90.
      const int add = std::min(int(qint64(spare) * weight / weights), line[i].Max - widths[i]);
      widths[i] += std::max(add, 0);
      spare -= std::max(add, 0);
      weights -= weight;
    }
    return true;
  };
  if (!share([](const TFlowEntry &e) { return e.Stretch; }))
    share([](const TFlowEntry &e) { return e.Expanding ? 1 : 0; });
  return widths;
}

} // namespace

TFlowLayout::TFlowLayout(QWidget *parent) : QBoxLayout(QBoxLayout::LeftToRight, parent) {}

// Either output may be null: setGeometry asks for the places, heightForWidth for the height, and
// LineCount uses just the returned number of lines.
int TFlowLayout::arrange(const QRect &rect, std::vector<TPlaced> *placed, int *height) const {
  const QMargins margins = contentsMargins();
  const QRect area = rect.marginsRemoved(margins);
  const int gap = std::max(spacing(), 0);

  std::vector<std::vector<TFlowEntry>> lines(1);
  int used = 0;
  bool widgets = false;
  for (int i = 0; i < count(); ++i) {
    QLayoutItem *item = itemAt(i);
    const bool spacer = item->spacerItem() != nullptr;
    // Hidden widgets report themselves empty and take neither room nor a gap. Spacers are empty
    // too, so they have to be told apart first.
    if (!spacer && item->isEmpty())
      continue;
    const TFlowEntry e{item,
                       spacer,
                       item->minimumSize().width(),
                       std::max(item->sizeHint().width(), item->minimumSize().width()),
                       item->maximumSize().width(),
                       stretch(i),
                       bool(item->expandingDirections() & Qt::Horizontal),
                       !spacer && item->hasHeightForWidth()};
    // Lines break on minimum widths, not hints, so items shrink before they wrap. In 200 pixels
    // with a gap of 6, three items of minimum 90 need 90, 186 and 282, and the third starts a new
    // line.
    const int need = used + (widgets && !spacer ? gap : 0) + e.Min;
    // A line must hold a widget before it can break, so an item wider than the area gets a line of
    // its own instead of leaving an empty one behind.
    if (!spacer && widgets && need > area.width()) {
      // The stretches that ended the line begin the next one, so what
      // followed them stays at the right.
      std::vector<TFlowEntry> carried;
      while (!lines.back().empty() && lines.back().back().Spacer) {
        // Taken from the back and put in at the front, the spacers keep their order.
        carried.insert(carried.begin(), lines.back().back());
        lines.back().pop_back();
      }
      lines.push_back(carried);
      used = 0;
      widgets = false;
      for (const TFlowEntry &c : carried)
        used += c.Min;
    }
    used += (widgets && !spacer ? gap : 0) + e.Min;
    widgets = widgets || !spacer;
    lines.back().push_back(e);
  }

  int y = area.top();
  for (const std::vector<TFlowEntry> &line : lines) {
    int gaps = 0;
    bool seen = false;
    for (const TFlowEntry &e : line) {
      // A gap stands before each widget that follows another on the line; spacers add none. The
      // placing loop below uses the same rule, or the widths would not add up to the area.
      gaps += seen && !e.Spacer ? gap : 0;
      seen = seen || !e.Spacer;
    }
    const std::vector<int> widths = flowLineWidths(line, area.width(), gaps);
    int lineHeight = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      const QLayoutItem *item = line[i].Item;
      // The height is asked for only now because an item that wraps its content depends on the
      // width it was just given.
      const int h = item->hasHeightForWidth() ? item->heightForWidth(widths[i]) : item->sizeHint().height();
      lineHeight = std::max({lineHeight, h, item->minimumSize().height()});
    }
    // A single line fills the layout's height, as a plain row does.
    if (lines.size() == 1)
      lineHeight = std::max(lineHeight, area.height());
    if (placed) {
      int x = area.left();
      seen = false;
      for (size_t i = 0; i < line.size(); ++i) {
        if (seen && !line[i].Spacer)
          x += gap;
        seen = seen || !line[i].Spacer;
        placed->push_back({line[i].Item, QRect(x, y, widths[i], lineHeight)});
        x += widths[i];
      }
    }
    y += lineHeight + gap;
  }
  // The loop leaves one gap too many after the last line. Lines of 20 and 24 with a gap of 6 and
  // margins of 9 advance y by 56, which gives 50 without that gap and 68 with the margins.
  if (height)
    *height = y - gap - area.top() + margins.top() + margins.bottom();
  return int(lines.size());
}

int TFlowLayout::LineCount(int width) const { return arrange(QRect(0, 0, width, 0), nullptr, nullptr); }

// Since each item can have a line to itself, the widest one sets the minimum width. The height
// covers one line; what wrapping adds comes from heightForWidth.
QSize TFlowLayout::minimumSize() const {
  int width = 0;
  int height = 0;
  for (int i = 0; i < count(); ++i) {
    QLayoutItem *item = itemAt(i);
    if (item->isEmpty() && !item->spacerItem())
      continue;
    width = std::max(width, item->minimumSize().width());
    height = std::max(height, item->minimumSize().height());
  }
  const QMargins m = contentsMargins();
  return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

// The preferred size is that of the unwrapped row, with everything on one line.
QSize TFlowLayout::sizeHint() const {
  int width = 0;
  int height = 0;
  bool seen = false;
  const int gap = std::max(spacing(), 0);
  for (int i = 0; i < count(); ++i) {
    QLayoutItem *item = itemAt(i);
    const bool spacer = item->spacerItem() != nullptr;
    if (item->isEmpty() && !spacer)
      continue;
    width += (seen && !spacer ? gap : 0) + item->sizeHint().width();
    seen = seen || !spacer;
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

int TFlowLayout::heightForWidth(int width) const {
  int height = 0;
  // The rectangle has no height, so the rule that a single line fills the area cannot inflate the
  // answer.
  arrange(QRect(0, 0, width, 0), nullptr, &height);
  return height;
}

void TFlowLayout::setGeometry(const QRect &rect) {
  // The QBoxLayout version is passed over on purpose: it would place the items in one row itself.
  QLayout::setGeometry(rect);
  std::vector<TPlaced> placed;
  arrange(rect, &placed, nullptr);
  for (const TPlaced &p : placed)
    p.Item->setGeometry(p.Geometry);
}

namespace {

class TCompactButtonFilter : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // ChildPolished arrives once the child is fully constructed; at ChildAdded the cast to
    // QPushButton could still fail.
    if (event->type() == QEvent::ChildPolished)
      if (auto *button = qobject_cast<QPushButton *>(static_cast<QChildEvent *>(event)->child()))
        CompactPushButton(button);
    return QObject::eventFilter(watched, event);
  }
};

} // namespace

void CompactPushButton(QPushButton *button) {
  QString text = button->text();
  text.remove(QLatin1Char('&'));
  const int menu = button->menu() ? button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button) : 0;
  const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
  const int compact = button->fontMetrics().horizontalAdvance(text) + menu + icon + 20;
  // The minimum never exceeds the size hint. A text 40 wide without menu or icon gives 60, used
  // when the hint is 80. It is worked out once, so a text or icon set later does not change it.
  button->setMinimumWidth(std::min(button->sizeHint().width(), compact));
}

void CompactPushButtons(QWidget *row) {
  for (QPushButton *button : row->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
    CompactPushButton(button);
  // The filter catches buttons added to the row later, and goes away with the row, its parent.
  row->installEventFilter(new TCompactButtonFilter(row));
}

// --- the reflowing form grid ----------------------------------------------------------

TReflowGridLayout::TReflowGridLayout(QWidget *parent) : QGridLayout(parent) {}

TReflowGridLayout::~TReflowGridLayout() = default;

void TReflowGridLayout::AddCell(QLayoutItem *item, int row, int column) {
  m_cells.push_back({item, row, column});
  // The grid's addItem does not make a nested layout its child, so that is done here.
  if (QLayout *inner = item->layout())
    addChildLayout(inner);
  // With the full number of pairs placeOf returns the declared row and column unchanged, so cells
  // added before a wider row came in still stand in the right place.
  m_pairs = DeclaredPairs();
  const QPoint at = placeOf(m_cells.back(), m_pairs);
  addItem(item, at.y(), at.x());
}

int TReflowGridLayout::DeclaredPairs() const {
  int pairs = 1;
  // Columns 0 and 1 form the first pair, so a cell in column 5 means three pairs.
  for (const TCell &cell : m_cells)
    pairs = std::max(pairs, cell.Column / 2 + 1);
  return pairs;
}

QPoint TReflowGridLayout::placeOf(const TCell &cell, int pairs) const {
  // Each declared row takes as many lines as its pairs need.
  int line = 0;
  for (int row = 0; row < cell.Row; ++row) {
    int rowPairs = 1;
    for (const TCell &other : m_cells)
      if (other.Row == row)
        rowPairs = std::max(rowPairs, other.Column / 2 + 1);
    line += (rowPairs + pairs - 1) / pairs;
  }
  const int pair = cell.Column / 2;
  return QPoint((pair % pairs) * 2 + cell.Column % 2, line + pair / pairs);
}

int TReflowGridLayout::widthFor(int pairs) const {
  // Columns left at -1 show nothing and get no spacing.
  std::vector<int> columns(size_t(pairs) * 2, -1);
  for (const TCell &cell : m_cells) {
    if (cell.Item->isEmpty())
      continue;
    int &column = columns[size_t(placeOf(cell, pairs).x())];
    column = std::max(column, cell.Item->minimumSize().width());
  }
  int width = 0;
  int shown = 0;
  for (int column : columns)
    if (column >= 0) {
      width += column;
      ++shown;
    }
  const QMargins m = contentsMargins();
  return width + std::max(horizontalSpacing(), 0) * std::max(shown - 1, 0) + m.left() + m.right();
}

int TReflowGridLayout::heightFor(int pairs) const {
  std::vector<int> lines;
  for (const TCell &cell : m_cells) {
    const int line = placeOf(cell, pairs).y();
    if (size_t(line) >= lines.size())
      lines.resize(size_t(line) + 1, -1);
    if (cell.Item->isEmpty())
      continue;
    const QSize hint = cell.Item->sizeHint().expandedTo(cell.Item->minimumSize());
    lines[size_t(line)] = std::max(lines[size_t(line)], hint.height());
  }
  int height = 0;
  int shown = 0;
  for (int line : lines)
    if (line >= 0) {
      height += line;
      ++shown;
    }
  const QMargins m = contentsMargins();
  return height + std::max(verticalSpacing(), 0) * std::max(shown - 1, 0) + m.top() + m.bottom();
}

int TReflowGridLayout::PairsPerLine(int width) const {
  // Tries the widest arrangement first; a single pair is accepted even when it does not fit.
  for (int pairs = DeclaredPairs(); pairs > 1; --pairs)
    if (widthFor(pairs) <= width)
      return pairs;
  return 1;
}

void TReflowGridLayout::arrange(int pairs) {
  // takeAt hands the items back without deleting them, and m_cells still points to them for adding
  // again.
  while (count() > 0)
    takeAt(0);
  // The grid does not drop rows it once had, so stretches from the former arrangement must be
  // cleared.
  for (int row = 0; row < rowCount(); ++row)
    setRowStretch(row, 0);
  for (const TCell &cell : m_cells) {
    // Taking a nested layout out removed its parent, which has to be set again.
    if (QLayout *inner = cell.Item->layout())
      addChildLayout(inner);
    const QPoint at = placeOf(cell, pairs);
    addItem(cell.Item, at.y(), at.x());
  }
  // A declared row that folds into several lines passes its stretch to the first of them.
  for (size_t row = 0; row < m_rowStretch.size(); ++row)
    if (m_rowStretch[row] > 0)
      setRowStretch(placeOf({nullptr, int(row), 0}, pairs).y(), m_rowStretch[row]);
  m_pairs = pairs;
}

QSize TReflowGridLayout::minimumSize() const {
  // The width is that of one pair per line, so the widget can be made narrow enough to fold.
  return QSize(widthFor(1), QGridLayout::minimumSize().height());
}

int TReflowGridLayout::HeightAt(int width) const {
  const int pairs = PairsPerLine(width);
  // The grid as it stands knows its own height best.
  return pairs == m_pairs ? QGridLayout::sizeHint().height() : heightFor(pairs);
}

void TReflowGridLayout::setGeometry(const QRect &rect) {
  const int pairs = PairsPerLine(rect.width());
  // Cells move before the base class lays them out, and only when the number of pairs changes.
  if (pairs != m_pairs)
    arrange(pairs);
  QGridLayout::setGeometry(rect);
}

// Returns null when the widget has no grid, and an existing reflowing grid as it is. Otherwise the
// old grid is deleted, so pointers to it must not be kept.
TReflowGridLayout *TReflowGridLayout::Replace(QWidget *widget) {
  auto *grid = qobject_cast<QGridLayout *>(widget->layout());
  if (!grid)
    return nullptr;
  if (auto *reflow = dynamic_cast<TReflowGridLayout *>(grid))
    return reflow;
  std::vector<TCell> cells;
  while (grid->count() > 0) {
    int row = 0, column = 0, rows = 0, columns = 0;
    // The position is read first, because takeAt removes it together with the item.
    grid->getItemPosition(0, &row, &column, &rows, &columns);
    cells.push_back({grid->takeAt(0), row, column});
  }
  std::vector<int> rowStretch;
  for (int row = 0; row < grid->rowCount(); ++row)
    rowStretch.push_back(grid->rowStretch(row));
  std::vector<int> columnStretch;
  for (int column = 0; column < grid->columnCount(); ++column)
    columnStretch.push_back(grid->columnStretch(column));
  const QMargins margins = grid->contentsMargins();
  const int horizontal = grid->horizontalSpacing();
  const int vertical = grid->verticalSpacing();
  // The items are out by now and survive. The old layout has to go before the new one is made,
  // since a widget accepts no second layout.
  delete grid;
  auto *reflow = new TReflowGridLayout(widget);
  reflow->setContentsMargins(margins);
  reflow->setHorizontalSpacing(horizontal);
  reflow->setVerticalSpacing(vertical);
  for (const TCell &cell : cells)
    reflow->AddCell(cell.Item, cell.Row, cell.Column);
  reflow->m_rowStretch = rowStretch;
  // Run again with the same number of pairs to apply the row stretches, which were stored after
  // the cells went in.
  reflow->arrange(reflow->m_pairs);
  for (size_t column = 0; column < columnStretch.size(); ++column)
    reflow->setColumnStretch(int(column), columnStretch[column]);
  return reflow;
}
