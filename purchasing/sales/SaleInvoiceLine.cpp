#include "SaleInvoiceLine.h"

#include "NumberText.h"

#include <QLocale>

namespace {

const TMoney kHundred = TMoney::FromInt(100);

} // namespace

QString SaleInvoiceNumber(const QString &prefix, const QString &digits, qint64 key) {
  bool number = false;
  int width = digits.trimmed().toInt(&number);
  if (!number || width < 0)
    width = 0;
  const QString bare = QString::number(key);
  if (prefix.size() + bare.size() > SaleInvoiceNumberLength)
    throw Exception(QStringLiteral("The invoice number %1%2 is longer than %3 characters.")
                        .arg(prefix, bare)
                        .arg(SaleInvoiceNumberLength));
  width = std::min({width, 255, int(SaleInvoiceNumberLength - prefix.size())});
  return prefix + bare.rightJustified(width, QLatin1Char('0'));
}

TSaleInvoiceLineAmounts SaleInvoiceLineAmounts(TMoney amount, TMoney taxRate, bool fromIncTax, TRounding rounding) {
  if (!fromIncTax) {
    const TMoney tax = TaxOn(amount, taxRate, rounding);
    return {amount, tax, amount + tax};
  }
  if (taxRate == -kHundred)
    throw EMoneyRange(QStringLiteral("The amount is too large."));
  const TMoney tax = RoundCents(amount - amount * kHundred / (kHundred + taxRate), rounding);
  return {amount - tax, tax, amount};
}

std::optional<TMoney> SaleInvoiceTypedAmount(QString text, int invoiceType, const QLocale &locale, bool *valid) {
  if (valid)
    *valid = true;
  text.remove(locale.currencySymbol()).remove(QLatin1Char('$')).remove(locale.groupSeparator());
  text = text.trimmed();
  if (text.isEmpty())
    return std::nullopt;
  const std::optional<QString> plain = NumberText::ToPlain(text, locale, 4);
  std::optional<TMoney> amount = plain ? TMoney::Parse(*plain) : std::nullopt;
  if (!amount) {
    if (valid)
      *valid = false;
    return std::nullopt;
  }
  if (invoiceType == sitCreditNote && *amount > TMoney())
    amount = -*amount;
  return amount;
}

QString SaleInvoiceShownAmount(TMoney amount, int invoiceType, const QLocale &locale) {
  if (invoiceType == sitCreditNote && amount < TMoney())
    amount = -amount;
  return FormatCurrencyAmount(amount, locale);
}
