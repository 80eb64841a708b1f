#include "RowColours.h"

#include "DataSet.h"
#include "DataSetModel.h"

#include <QItemSelectionModel>
#include <QTableView>

TRowColours::TRowColours(QTableView *view, TRule rule) : QStyledItemDelegate(view), m_view(view), m_rule(std::move(rule)) {
  view->setItemDelegate(this);
}

QStyleOptionViewItem TRowColours::Style(const QModelIndex &index) const {
  QStyleOptionViewItem option;
  option.initFrom(m_view);
  if (m_view->selectionModel() && m_view->selectionModel()->isSelected(index))
    option.state |= QStyle::State_Selected;
  initStyleOption(&option, index);
  return option;
}

void TRowColours::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const auto *model = qobject_cast<const TDataSetModel *>(index.model());
  if (!model)
    return;
  const int row = model->DataSetRowOf(index.row());
  if (row < 0)
    return;
  const TCellColours colours = m_rule ? m_rule(row, index.column()) : TCellColours{};
  if (colours.Text.isValid()) {
    option->palette.setColor(QPalette::Text, colours.Text);
    option->palette.setColor(QPalette::HighlightedText, colours.Text);
  }
  if (colours.Background.isValid())
    option->backgroundBrush = colours.Background;
  if (m_view->selectionModel() && m_view->selectionModel()->isRowSelected(index.row(), index.parent())) {
    option->font.setBold(true);
    // The row's own colours stay visible under the selection.
    if (colours.Background.isValid())
      option->state &= ~QStyle::State_Selected;
  }
}
