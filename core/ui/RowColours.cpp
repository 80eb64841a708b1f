/*
 * Colours the cells of a dataset's grid while they are painted. Filling the style option turns the
 * view's row into the dataset's row, puts it to the rule, then settles how a selected cell looks.
 * StoredColourRule supplies a rule that reads both colours from the row itself. No cell's colours
 * are kept, so a changed value shows at the next repaint.
 */
#include "RowColours.h"

#include "DataSet.h"
#include "DataSetModel.h"
#include "MenuStyle.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

TRowColours::TRowColours(QTableView *view, TRule rule, TSelectedCell selected)
    : QStyledItemDelegate(view), m_view(view), m_rule(std::move(rule)), m_selected(selected) {
  // The view does not take ownership of a delegate; having the view as parent is what deletes this
  // one with the grid.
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
  // Bold is left to mark the selection alone, so a bold font from the model or the view is taken
  // off first.
  option->font.setBold(false);
  const TCellColours colours = m_rule ? m_rule(row, index.column()) : TCellColours{};
  if (colours.Text.isValid()) {
    option->palette.setColor(QPalette::Text, colours.Text);
    // A style draws selected text in HighlightedText, so the rule's colour goes there too and
    // survives the selection.
    option->palette.setColor(QPalette::HighlightedText, colours.Text);
  }
  if (colours.Background.isValid())
    option->backgroundBrush = colours.Background;
  const bool selected = m_view->selectionModel() && (m_selected == TSelectedCell::BoldOnLightenedHighlight
                                                         ? m_view->selectionModel()->isSelected(index)
                                                         : m_view->selectionModel()->isRowSelected(index.row(),
                                                                                                   index.parent()));
  if (!selected)
    return;
  option->font.setBold(true);
  if (m_selected == TSelectedCell::BoldOnLightenedHighlight) {
    const QColor highlight = option->palette.color(QPalette::Active, QPalette::Highlight);
    option->backgroundBrush = LightenColor(highlight, ColorDepthClass(ScreenDepth(m_view)));
    option->palette.setColor(QPalette::Text, option->palette.color(QPalette::WindowText));
    // Without the flag the style fills the cell with backgroundBrush instead of its own highlight.
    option->state &= ~QStyle::State_Selected;
  } else if (colours.Background.isValid()) {
    // The row's own colours stay visible under the selection.
    option->state &= ~QStyle::State_Selected;
  }
}

TRowColours::TRule StoredColourRule(TDataSet *list, const QString &backgroundField, const QString &textField) {
  // Asked for every cell painted: each field is found by name once, and
  // again only when the list's fields are no longer those it was found in.
  struct TFound {
    QString name;
    int index = -1;
  };
  // The guarded pointer lets the rule outlive the list: it then gives no colours. The lambda is
  // mutable because the field indexes it finds are kept inside it, so each copy of the rule has
  // its own.
  return [list = QPointer<TDataSet>(list), background = TFound{backgroundField},
          text = TFound{textField}](int row, int) mutable {
    TCellColours colours;
    if (!list || !list->Active())
      return colours;
    const auto stored = [&](TFound &found) {
      if (found.name.isEmpty())
        return QColor();
      if (found.index < 0 || found.index >= list->FieldCount() ||
          list->Fields(found.index).FieldName().compare(found.name, Qt::CaseInsensitive) != 0)
        found.index = list->FieldByName(found.name).Index();
      return list->IsNullAt(row, found.index) ? QColor() : StoredColour(list->ValueAt(row, found.index));
    };
    colours.Background = stored(background);
    colours.Text = stored(text);
    return colours;
  };
}
