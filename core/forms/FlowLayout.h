#pragma once

#include <QBoxLayout>
#include <QGridLayout>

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

// The label and editor pairs of a form's grid (label in an even column, its
// editor right of it), with as many pairs to a line as its width takes.
// Where the declared grid fits it is laid out as declared; narrower, the
// pairs of each declared line wrap under one another (three pairs become
// two and one, then three lines of one), in the same columns for every
// line, so that a header pane is never wider than a small screen's window.
// A grid fits when each of its columns has at least its widest item's
// minimum width. Heights are those of a plain grid (the pane may be
// squeezed as before), so a pane that stacks its pairs tells its parent
// that it wants more height.
class TReflowGridLayout : public QGridLayout {
public:
  explicit TReflowGridLayout(QWidget *parent = nullptr);
  ~TReflowGridLayout() override;

  // An item at its declared place (row, column) of the widest grid.
  void AddCell(QLayoutItem *item, int row, int column);
  // The pairs a line takes at a width of the whole layout.
  int PairsPerLine(int width) const;
  int DeclaredPairs() const;
  // The pairs a line has now.
  int CurrentPairs() const { return m_pairs; }

  // As narrow as one pair a line; as high as the lines are now (a pane
  // that stacks its pairs asks its parent for the height again).
  QSize minimumSize() const override;
  // The height the grid takes at a width of the whole layout.
  int HeightAt(int width) const;
  void setGeometry(const QRect &rect) override;

  // Replaces the plain grid layout of widget by a reflowing one holding
  // its items in their places; a widget without a grid is left alone.
  static TReflowGridLayout *Replace(QWidget *widget);

private:
  struct TCell {
    QLayoutItem *Item;
    int Row;
    int Column;
  };
  // Where a cell goes with pairs to a line.
  QPoint placeOf(const TCell &cell, int pairs) const;
  // The least width of the layout with pairs to a line.
  int widthFor(int pairs) const;
  int heightFor(int pairs) const;
  void arrange(int pairs);

  std::vector<TCell> m_cells;
  std::vector<int> m_rowStretch;
  int m_pairs = 0;
};
