#pragma once

// What a sale invoice works out on the client: its number, and a line's tax
// and totals from the one amount typed. The server's
// "SaleInvoiceItem_Calculate" works a line out the same way.

#include "PriceLine.h"

#include <QDate>
#include <QString>
#include <optional>

class QLocale;

// The types of TSaleInvoiceType.
enum TSaleInvoiceType : int { sitInvoice = 1, sitCreditNote = 2, sitDebitNote = 3 };
// The statuses of TSaleInvoiceStatus the program writes or tests.
enum TSaleInvoiceStatus : int { sisNew = 1, sisApproved = 2, sisReturned = 7, sisDeleted = 8 };

// The longest invoice number the invoice keeps.
constexpr int SaleInvoiceNumberLength = 20;

// prefix + the key padded on the left with "0" to digits characters (a
// setting read as text: empty or not a number counts as 0, at most 255).
// A longer key is never cut; the padding shrinks so that the number fits
// the invoice, and a prefix and key that do not fit at all are refused
// (Exception with the user's message).
QString SaleInvoiceNumber(const QString &prefix, const QString &digits, qint64 key);

// The invoice date the monthly run proposes on today, by the settings
// SalesInvoiceCreateMonth and SalesInvoiceCreateDay read as text: 0 today,
// 1 that day of this month (past the month's end its last day; not set,
// today), 2 the first of this month, 3 the first of last month, 4 the last
// of this month, 5 the last of last month. Empty, not a number or any other
// number: today.
QDate SaleInvoiceMonthlyRunDate(const QString &month, const QString &day, const QDate &today);

// A line's three amounts.
struct TSaleInvoiceLineAmounts {
  TMoney TotalExcGST;
  TMoney GSTAmount;
  TMoney TotalIncGST;
};

// From the amount without tax (the tax on it to the cent, then the total),
// or fromIncTax from the total with tax (the tax within it to the cent, then
// the amount without): the three always add up. Throws EMoneyRange beyond
// the money range, and for a rate of -100 % from a total.
TSaleInvoiceLineAmounts SaleInvoiceLineAmounts(TMoney amount, TMoney taxRate, bool fromIncTax, TRounding rounding);

// An amount typed into a line or the amount paid: every "$", currency sign
// and group separator of the locale dropped; on a credit note (type 2) the
// amount is stored as minus its size. Empty text: no change (nullopt); text
// that is no amount: nullopt too, with valid false.
std::optional<TMoney> SaleInvoiceTypedAmount(QString text, int invoiceType, const QLocale &locale,
                                             bool *valid = nullptr);
// An amount as the form shows it: currency text, a credit note's without
// its sign.
QString SaleInvoiceShownAmount(TMoney amount, int invoiceType, const QLocale &locale);
