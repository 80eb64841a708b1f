/*
 * Draws the invoice's item cells so that the fields named as amounts read as money. Whether the
 * sign is dropped is asked anew each time a cell's text is made, so the cells follow the invoice's
 * type; only the text changes, not the stored value.
 */
#include "PurchaseInvoiceItemCells.h"

#include "DataSetModel.h"
#include "Field.h"
#include "Money.h"

#include <QTableView>

TPurchaseInvoiceItemCells::TPurchaseInvoiceItemCells(QTableView *view, TRule rule, std::function<bool()> signless,
                                                     QStringList amountFields)
    : TRowColours(view, std::move(rule), TSelectedCell::BoldOnLightenedHighlight), m_signless(std::move(signless)),
      m_amountFields(std::move(amountFields)) {}

QString SignlessAmountText(const QVariant &amount, bool signless) {
  // Null gives an empty text and a value that is not TMoney its plain text. With signless set,
  // -120 is shown as 120, and 120 stays as it is.
  if (amount.isNull() || amount.metaType() != QMetaType::fromType<TMoney>())
    return amount.isNull() ? QString() : amount.toString();
  TMoney value = amount.value<TMoney>();
  if (signless && value < TMoney())
    value = -value;
  return DisplayTextOf(QVariant::fromValue(value), TFieldType::ftCurrency);
}

bool TPurchaseInvoiceItemCells::isAmount(const QModelIndex &index) const {
  const auto *model = qobject_cast<const TDataSetModel *>(index.model());
  const TField *field = model ? model->FieldOf(index.column()) : nullptr;
  return field && m_amountFields.contains(field->FieldName(), Qt::CaseInsensitive);
}

QString TPurchaseInvoiceItemCells::ShownText(const QModelIndex &index) const {
  if (!isAmount(index))
    return index.data(Qt::DisplayRole).toString();
  return SignlessAmountText(index.data(Qt::EditRole), m_signless());
}

// The base fills the option first; set before it, the text could be overwritten.
void TPurchaseInvoiceItemCells::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const {
  TRowColours::initStyleOption(option, index);
  if (isAmount(index))
    option->text = ShownText(index);
}
