#include "FlowLayout.h"

#include <QChildEvent>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

struct TFlowEntry {
  QLayoutItem *Item;
  bool Spacer;
  int Min;
  int Hint;
  int Max;
  int Stretch;
  bool Expanding;
};

// Widths of one line's entries in room: from their hints, shrunk towards
// their minimums when the room is short, spare room to the stretches (or,
// without any, to what expands), as a horizontal box shares it.
std::vector<int> flowLineWidths(const std::vector<TFlowEntry> &line, int room, int gaps) {
  std::vector<int> widths;
  int hints = gaps;
  int shrinkable = 0;
  for (const TFlowEntry &e : line) {
    widths.push_back(e.Hint);
    hints += e.Hint;
    shrinkable += e.Hint - e.Min;
  }
  if (hints > room) {
    int deficit = std::min(hints - room, shrinkable);
    for (size_t i = 0; i < line.size() && deficit > 0 && shrinkable > 0; ++i) {
      const int give = line[i].Hint - line[i].Min;
      const int cut = int(qint64(give) * deficit / shrinkable);
      widths[i] -= cut;
      deficit -= cut;
      shrinkable -= give;
    }
    return widths;
  }
  int spare = room - hints;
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
    if (!spacer && item->isEmpty())
      continue;
    const TFlowEntry e{item,
                       spacer,
                       item->minimumSize().width(),
                       std::max(item->sizeHint().width(), item->minimumSize().width()),
                       item->maximumSize().width(),
                       stretch(i),
                       bool(item->expandingDirections() & Qt::Horizontal)};
    const int need = used + (widgets && !spacer ? gap : 0) + e.Min;
    if (!spacer && widgets && need > area.width()) {
      // The stretches that ended the line begin the next one, so what
      // followed them stays at the right.
      std::vector<TFlowEntry> carried;
      while (!lines.back().empty() && lines.back().back().Spacer) {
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
      gaps += seen && !e.Spacer ? gap : 0;
      seen = seen || !e.Spacer;
    }
    const std::vector<int> widths = flowLineWidths(line, area.width(), gaps);
    int lineHeight = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      const QLayoutItem *item = line[i].Item;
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
  if (height)
    *height = y - gap - area.top() + margins.top() + margins.bottom();
  return int(lines.size());
}

int TFlowLayout::LineCount(int width) const { return arrange(QRect(0, 0, width, 0), nullptr, nullptr); }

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
  arrange(QRect(0, 0, width, 0), nullptr, &height);
  return height;
}

void TFlowLayout::setGeometry(const QRect &rect) {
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
  button->setMinimumWidth(std::min(button->sizeHint().width(), compact));
}

void CompactPushButtons(QWidget *row) {
  for (QPushButton *button : row->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
    CompactPushButton(button);
  row->installEventFilter(new TCompactButtonFilter(row));
}
