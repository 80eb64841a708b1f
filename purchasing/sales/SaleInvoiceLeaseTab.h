#pragma once

#include <QObject>

class QAction;
class QLabel;
class QTableView;
class TADOStoredProc;
class TColumnTotals;
class TSaleInvoiceFrm;

// The sale invoice's "Lease Details" tab, shown for an invoice that bills a
// lease: the lease's charges at the invoice's date beside what the invoice
// bills, and the command that attaches an invoice typed by hand to its
// customer's lease.
class TSaleInvoiceLeaseTab : public QObject {
  Q_OBJECT
public:
  explicit TSaleInvoiceLeaseTab(TSaleInvoiceFrm *form);

  TADOStoredProc *LeaseReviewDetailSP = nullptr;
  QWidget *LeaseTS = nullptr;
  QTableView *LeaseReviewGrid = nullptr;
  TColumnTotals *LeaseTotals = nullptr;
  QLabel *InvoiceVariationLbl = nullptr;
  QAction *AttachToLeaseAction = nullptr;

  // The tab shown exactly when the invoice loaded bills a lease.
  void Load();
  // "Attach To Lease": asked, then done at once.
  void AttachToLeaseActionExecute();

private:
  void showVariation();
  TSaleInvoiceFrm *m_form;
};
