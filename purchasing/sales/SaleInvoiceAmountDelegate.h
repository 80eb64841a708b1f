#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <functional>

// The amount cells of a sale invoice's lines: shown as currency, a credit
// note's without its sign, and typed with or without "$" and grouping, a
// credit note's stored negative whatever sign is typed. An empty cell
// typed changes nothing.
class TSaleInvoiceAmountDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  // invoiceType answers the type of the invoice the lines belong to.
  TSaleInvoiceAmountDelegate(std::function<int()> invoiceType, QObject *parent);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
  // The text a cell shows.
  QString ShownText(const QModelIndex &index) const;
  // The background of a cell's row (an invalid colour: the grid's), painted
  // as the grid's other cells are.
  void SetRowBackground(std::function<QColor(const QModelIndex &)> background);
  QColor RowBackground(const QModelIndex &index) const;

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
  std::function<int()> m_invoiceType;
  std::function<QColor(const QModelIndex &)> m_background;
};
