/*
 * Converts between a line's stored amount and the text seen or typed in its cell. Painting goes
 * through initStyleOption, which takes its text from ShownText and its colour from RowBackground.
 * Editing runs from createEditor through setEditorData to setModelData, where the typed text is
 * parsed and written back. The invoice type is asked through a callback each time, so a change of
 * type applies without a new delegate.
 */
#include "SaleInvoiceAmountDelegate.h"

#include "MessageService.h"
#include "NumberText.h"
#include "SaleInvoiceLine.h"

#include <QLineEdit>
#include <QLocale>

TSaleInvoiceAmountDelegate::TSaleInvoiceAmountDelegate(std::function<int()> invoiceType, QObject *parent)
    : QStyledItemDelegate(parent), m_invoiceType(std::move(invoiceType)) {}

QWidget *TSaleInvoiceAmountDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                  const QModelIndex &) const {
  auto *line = new QLineEdit(parent);
  line->setFrame(false);
  line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return line;
}

void TSaleInvoiceAmountDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  auto *line = static_cast<QLineEdit *>(editor);
  const QVariant value = index.data(Qt::EditRole);
  if (value.isNull() || !value.canConvert<TMoney>()) {
    line->clear();
    return;
  }
  TMoney amount = value.value<TMoney>();
  // On a credit note a stored -110 is offered for editing as 110; setModelData hands the type to
  // the parser along with the text.
  if (m_invoiceType() == sitCreditNote && amount < TMoney())
    amount = -amount;
  line->setText(NumberText::MoneyEdit(amount, QLocale()));
}

void TSaleInvoiceAmountDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                              const QModelIndex &index) const {
  const QString text = static_cast<QLineEdit *>(editor)->text();
  bool valid = true;
  const std::optional<TMoney> amount = SaleInvoiceTypedAmount(text, m_invoiceType(), QLocale(), &valid);
  // Invalid text is reported and the model left alone. Valid text may still yield no amount, and
  // then nothing is written either.
  if (!valid) {
    MessageDlg(QStringLiteral("'%1' is not a valid amount.").arg(text), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return;
  }
  if (amount)
    model->setData(index, amount->ToString(), Qt::EditRole);
}

QString TSaleInvoiceAmountDelegate::ShownText(const QModelIndex &index) const {
  const QVariant value = index.data(Qt::EditRole);
  if (value.isNull() || !value.canConvert<TMoney>())
    return {};
  return SaleInvoiceShownAmount(value.value<TMoney>(), m_invoiceType(), QLocale());
}

void TSaleInvoiceAmountDelegate::SetRowBackground(std::function<QColor(const QModelIndex &)> background) {
  m_background = std::move(background);
}

QColor TSaleInvoiceAmountDelegate::RowBackground(const QModelIndex &index) const {
  return m_background ? m_background(index) : QColor();
}

void TSaleInvoiceAmountDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const {
  // The base call fills the option from the model, so it must come first or it would overwrite the
  // text and colours set below.
  QStyledItemDelegate::initStyleOption(option, index);
  option->text = ShownText(index);
  if (const QColor background = RowBackground(index); background.isValid()) {
    // As the row's other cells: its own colour, bold where selected.
    option->backgroundBrush = background;
    option->palette.setColor(QPalette::Text, QColor(Qt::black));
    option->palette.setColor(QPalette::HighlightedText, QColor(Qt::black));
    if (option->state & QStyle::State_Selected) {
      option->font.setBold(true);
      // The selected state is cleared so that the style does not paint its highlight over the
      // row's colour; the bold font marks the selection instead.
      option->state &= ~QStyle::State_Selected;
    }
  }
}
