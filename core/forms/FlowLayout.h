#pragma once

#include <QBoxLayout>

#include <vector>

class QPushButton;

// A row of widgets that wraps onto more lines when its width is too small
// for one, as a tool row must on a small screen. It is a box layout, so
// widgets, stretches and sub-layouts are added and inserted as in any row:
//   - while the row fits, it is laid out as a plain horizontal box (items
//     from their size hints, spare room to stretches and stretch factors);
//   - a line breaks before the first item whose minimum width no longer
//     fits; items of a line share its room between their minimum and
//     hinted widths;
//   - a stretch keeps pushing what follows it on its line to the right, so
//     a Close button after a stretch stays at the right end.
class TFlowLayout : public QBoxLayout {
public:
  explicit TFlowLayout(QWidget *parent = nullptr);

  // The lines the items take at a width of the whole layout.
  int LineCount(int width) const;

  QSize minimumSize() const override;
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // Wrapped lines make it taller than any of its items.
  QSize maximumSize() const override { return QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX); }
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  void setGeometry(const QRect &rect) override;

private:
  struct TPlaced {
    QLayoutItem *Item;
    QRect Geometry;
  };
  // Places the items in rect; returns the lines and, in placed when given,
  // where each item goes. The height of rect is the room of a single line.
  int arrange(const QRect &rect, std::vector<TPlaced> *placed, int *height) const;
};

// Lets the push buttons of a tool row shrink to their text (the style's
// usual minimum of about 80 pixels each put the last of a row past the
// edge of a small screen) while they keep their usual width where there is
// room. Buttons added to the row later are caught when they are polished.
void CompactPushButtons(QWidget *row);
void CompactPushButton(QPushButton *button);
