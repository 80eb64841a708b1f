#pragma once

// What the invoice pages share: a list of the contract's invoices of the
// chosen financial year over the lines of the current one, with a place
// for the form's financial-year selector above them. Choosing another year
// reads the invoices of that year.

#include "ContractSidePage.h"

class QHBoxLayout;
class TColumnTotals;

class TContractInvoicePage : public TContractSidePage {
  Q_OBJECT
public:
  explicit TContractInvoicePage(QWidget *parent = nullptr);

  // Puts the form's financial-year selector of this tab above the lists.
  void PlaceYearSelector(QWidget *selector);
  // Another year chosen (null: none): the invoices of that year are read
  // when it differs from the year shown.
  void ChooseFinancialYear(const QVariant &financialYearID);

  QWidget *YearSelectorSlot = nullptr;

protected:
  // The totals of the list's amounts, added as money to the ten-thousandth
  // and written as the program writes currency; none while the list is
  // closed.
  static void SumAsMoney(TColumnTotals &totals, TDataSet *list);
  // The lines of the current invoice (none without an invoice).
  void ReadItems(TADOStoredProc &items, TDataSet &invoices, const char *keyField);

private:
  QHBoxLayout *m_slot = nullptr;
};
