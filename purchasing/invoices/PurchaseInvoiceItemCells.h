#pragma once

#include "RowColours.h"

#include <QStringList>
#include <functional>

// The cells of a purchase invoice's items: painted by the rows' rule, and
// the amounts as money, without their sign while the invoice is a credit
// note (its items are stored negative and shown as its amount is).
class TPurchaseInvoiceItemCells : public TRowColours {
  Q_OBJECT
public:
  // signless answers whether the amounts are shown without their sign now.
  TPurchaseInvoiceItemCells(QTableView *view, TRule rule, std::function<bool()> signless, QStringList amountFields);

  // The text a cell shows.
  QString ShownText(const QModelIndex &index) const;

protected:
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
  bool isAmount(const QModelIndex &index) const;

  std::function<bool()> m_signless;
  QStringList m_amountFields;
};

// An amount as the item cells and their totals show it.
QString SignlessAmountText(const QVariant &amount, bool signless);
