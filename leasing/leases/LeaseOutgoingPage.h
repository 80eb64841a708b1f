#pragma once

#include <QDate>
#include <QObject>
#include <QVariant>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QWidget;
class TADOStoredProc;
class TChildList;
class TDataSet;
class TGridPage;
class TLeaseFrm;

// The financial years of the lease form's year combos: one item per year
// in list order, "2024 - 2025", holding its key; the year of today chosen
// (the last one that holds it), none when no year does.
void FillLeaseYears(TDataSet &years, const std::vector<QComboBox *> &combos, QDate today = QDate::currentDate());
// The key of the chosen year; null when none is chosen.
QVariant LeaseYearOf(const QComboBox *combo);
// Up (-1) or down (+1) one year; false at either end or with none chosen.
bool StepLeaseYear(QComboBox *combo, int by);
// Up and down buttons over a year combo; run after a move.
QWidget *LeaseYearSpinButtons(const QString &name, QComboBox *combo, QWidget *owner, std::function<void()> run);

// The lease form's "Outgoing" tab: the lease's share of its site's
// outgoings of a financial year, their budgets edited in the lease's edit,
// with the dated history of the percentage charged of the current one and
// what the lease was invoiced for outgoings that year.
class TLeaseOutgoingPage : public QObject {
  Q_OBJECT
public:
  explicit TLeaseOutgoingPage(TLeaseFrm *form);

  TADOStoredProc *LU_FinancialYearSP = nullptr;
  TADOStoredProc *LeaseOutgoingSP = nullptr;
  TADOStoredProc *LeaseOutgoingChargeSP = nullptr;
  TADOStoredProc *OutgoingInvoicedSP = nullptr;
  TChildList *OutgoingCharges = nullptr;
  QWidget *OutgoingTS = nullptr;
  QComboBox *OutgoingYearCmb = nullptr;
  QWidget *RzSpinButtons3 = nullptr;
  QLabel *OutgoingInvoicedLbl = nullptr;
  TGridPage *OutgoingPage = nullptr;
  TGridPage *OutgoingChargePage = nullptr;
  // Every year combo of the form, filled as the years are read.
  std::vector<QComboBox *> YearCombos;

  // The outgoings and their charges read again (a percentage applied to
  // them on the server).
  void Reload();
  // Whether an outgoing row is charged at another percentage than the
  // lease's own.
  bool ChargedOtherThanLease(int row) const;

private:
  TLeaseFrm *m_form;
};
