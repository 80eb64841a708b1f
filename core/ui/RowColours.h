#pragma once

#include "StoredColour.h"

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

class QTableView;
class TDataSet;

// The colours a grid's rule gives one cell; an invalid colour keeps the
// grid's own.
struct TCellColours {
  QColor Text{};
  QColor Background{};
};

// How a selected cell stands out: bold in the row's own colours, or bold in
// the window's text colour on the highlight lightened (the row's colours
// give way to the selection).
enum class TSelectedCell { BoldInRowColours, BoldOnLightenedHighlight };

// Paints the cells of a grid over a dataset (TDataSetModel) in the colours
// its rule gives for a dataset row and a grid column, the selected cells
// bold. The rule is asked while painting, so it reads the row's values as
// they are now. (A grid without a rule gets the forms' own colours.)
class TRowColours : public QStyledItemDelegate {
  Q_OBJECT
public:
  using TRule = std::function<TCellColours(int dataSetRow, int column)>;

  // Installs itself as the grid's delegate.
  TRowColours(QTableView *view, TRule rule, TSelectedCell selected = TSelectedCell::BoldInRowColours);

  // How a cell is painted now.
  QStyleOptionViewItem Style(const QModelIndex &index) const;

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
  QTableView *m_view;
  TRule m_rule;
  TSelectedCell m_selected;
};

// The rule of rows that carry their colours as stored colours
// (StoredColour) in fields of the list: the background's and the text's
// (either name may be empty); a null value keeps the grid's colour.
TRowColours::TRule StoredColourRule(TDataSet *list, const QString &backgroundField, const QString &textField);
