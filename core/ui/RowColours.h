#pragma once

#include "StoredColour.h"

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

class QTableView;

// The colours a grid's rule gives one cell; an invalid colour keeps the
// grid's own.
struct TCellColours {
  QColor Text{};
  QColor Background{};
};

// Paints the cells of a grid over a dataset (TDataSetModel) in the colours
// its rule gives for a dataset row and a grid column, the current row bold.
// The rule is asked while painting, so it reads the row's values as they
// are now. (A grid without a rule gets the forms' own colours.)
class TRowColours : public QStyledItemDelegate {
  Q_OBJECT
public:
  using TRule = std::function<TCellColours(int dataSetRow, int column)>;

  // Installs itself as the grid's delegate.
  TRowColours(QTableView *view, TRule rule);

  // How a cell is painted now.
  QStyleOptionViewItem Style(const QModelIndex &index) const;

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
  QTableView *m_view;
  TRule m_rule;
};
