/*
 * Holds what invoice tabs have in common: a slot for a year selector, the change of year, exact
 * money totals and the reading of the lines under an invoice. A derived page supplies the lists
 * and its own Reload, which ChooseFinancialYear calls once the new year is stored.
 */
#include "ContractInvoicePage.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DMMain.h"
#include "Money.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QHBoxLayout>
#include <QLocale>

TContractInvoicePage::TContractInvoicePage(QWidget *parent) : TContractSidePage(parent) {
  YearSelectorSlot = new QWidget(this);
  YearSelectorSlot->setObjectName(S("YearSelectorSlot"));
  m_slot = new QHBoxLayout(YearSelectorSlot);
  m_slot->setContentsMargins(0, 0, 0, 0);
  m_slot->addStretch();
}

// Index 0 puts the selector before the stretch added in the constructor, which keeps it at the
// leading edge.
void TContractInvoicePage::PlaceYearSelector(QWidget *selector) { m_slot->insertWidget(0, selector); }

void TContractInvoicePage::ChooseFinancialYear(const QVariant &financialYearID) {
  if (financialYearID == FinancialYearID())
    return;
  // Stored before Reload, because a derived Reload reads the year back through FinancialYearID().
  SetFinancialYearID(financialYearID);
  Reload();
}

void TContractInvoicePage::SumAsMoney(TColumnTotals &totals, TDataSet *list) {
  // The lists' amounts come as the server writes numbers: each is read as
  // an amount, so that the sum is exact.
  totals.SetTotalsFrom([list](const QString &fieldName) -> QVariant {
    if (!list->Active())
      return {};
    // The field's index is looked up once, not for each row.
    const int field = list->FieldByName(fieldName).Index();
    TMoney sum;
    for (int row = 0; row < list->RecordCount(); ++row) {
      const QVariant value = list->ValueAt(row, field);
      if (value.metaType() == QMetaType::fromType<TMoney>()) {
        sum += value.value<TMoney>();
        continue;
      }
      // A value that is not already TMoney is parsed from its text, and text that gives no amount
      // adds nothing to the sum.
      const QByteArray text = value.toString().toLatin1();
      if (const std::optional<TMoney> amount = TMoney::FromServerText(text.cbegin(), text.cend()))
        sum += *amount;
    }
    return QVariant::fromValue(sum);
  });
  totals.SetFormat([](const QVariant &total) {
    const TMoney amount = total.value<TMoney>();
    return MainDM ? MainDM->FormatCurrency(amount) : FormatCurrencyAmount(amount, QLocale::system());
  });
}

void TContractInvoicePage::ReadItems(TADOStoredProc &items, TDataSet &invoices, const char *keyField) {
  // With no current invoice there is no key to pass, so the lines are closed and those of an
  // earlier invoice do not linger.
  if (!invoices.Active() || invoices.IsEmpty()) {
    items.Close();
    return;
  }
  OpenWith(items, {{S(keyField), invoices.FieldByName(S(keyField)).Value()}});
}
