/*
 * Works out a sale invoice's number, monthly run date and line amounts in free functions that keep
 * no state between calls. Typed text becomes money in SaleInvoiceTypedAmount,
 * SaleInvoiceLineAmounts splits one amount into net, tax and total, and SaleInvoiceShownAmount
 * turns money back into text. A credit note's typed amount is made negative on the way in and
 * shown without its sign on the way out, so those two functions must change together.
 */
#include "SaleInvoiceLine.h"

#include "NumberText.h"

#include <QLocale>
#include <algorithm>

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
  // The width covers the key alone, not the prefix: "INV", "6" and 42 give INV000042, while a
  // setting of 30 shrinks to 17 so that the whole stays at 20.
  width = std::min({width, 255, int(SaleInvoiceNumberLength - prefix.size())});
  return prefix + bare.rightJustified(width, QLatin1Char('0'));
}

QDate SaleInvoiceMonthlyRunDate(const QString &month, const QString &day, const QDate &today) {
  bool number = false;
  const int setting = month.trimmed().toInt(&number);
  if (!number)
    return today;
  const QDate first(today.year(), today.month(), 1);
  const QDate lastMonth = first.addMonths(-1);
  switch (setting) {
  case 1: {
    const int dayOfMonth = day.trimmed().toInt(&number);
    if (!number || dayOfMonth < 1)
      return today;
    // Day 31 on 10 February 2025 gives min(31, 28) - 1 = 27 days after the 1st, which is 28
    // February.
    return first.addDays(std::min(dayOfMonth, today.daysInMonth()) - 1);
  }
  case 2:
    return first;
  case 3:
    return lastMonth;
  case 4:
    return first.addDays(today.daysInMonth() - 1);
  case 5:
    return first.addDays(-1);
  default:
    return today;
  }
}

TSaleInvoiceLineAmounts SaleInvoiceLineAmounts(TMoney amount, TMoney taxRate, bool fromIncTax, TRounding rounding) {
  if (!fromIncTax) {
    const TMoney tax = TaxOn(amount, taxRate, rounding);
    return {amount, tax, amount + tax};
  }
  // The divisor below would be zero at this rate.
  if (taxRate == -kHundred)
    throw EMoneyRange(QStringLiteral("The amount is too large."));
  // 110 at 10 % holds 110 - 110 * 100 / 110 = 10 of tax. Only the tax is rounded; the net is what
  // remains.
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
