#pragma once

#include <QObject>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class TADOStoredProc;
class TCommentLink;
class TDocument;
class TGridPage;
class TLeaseFrm;

// The lease form's read-only tabs of what other parts of the system hold
// about the lease: the sale invoices billing it by financial year and
// debtor with their lines, the leases of its tenancy, its jobs, and its
// comments (written in the lease's edit). Each list is read again whenever
// the lease is loaded.
class TLeaseHistoryPages : public QObject {
  Q_OBJECT
public:
  explicit TLeaseHistoryPages(TLeaseFrm *form);

  TADOStoredProc *SaleInvoiceSP = nullptr;
  TADOStoredProc *SaleInvoiceItemSP = nullptr;
  TADOStoredProc *ListDebtorSP = nullptr;
  TADOStoredProc *LeaseHistorySP = nullptr;
  TADOStoredProc *LeaseJobSP = nullptr;
  QComboBox *InvoiceYearCmb = nullptr;
  QWidget *RzSpinButtons1 = nullptr;
  QComboBox *SaleInvoiceDebtorLuCmb = nullptr;
  TGridPage *SaleInvoicePage = nullptr;
  TGridPage *SaleInvoiceItemPage = nullptr;
  TGridPage *LeaseHistoryPage = nullptr;
  TGridPage *LeaseJobPage = nullptr;
  QLabel *TotalExcGSTLbl = nullptr;
  QLabel *GSTAmountLbl = nullptr;
  QLabel *TotalIncGSTLbl = nullptr;
  // Opens the current invoice's note ("Sales Invoice Note").
  QPushButton *SaleInvoiceNoteBtn = nullptr;
  void InvoiceNote();
  QAction *OpenInvoiceAction = nullptr;
  QAction *OpenLeaseAction = nullptr;
  QAction *OpenJobAction = nullptr;
  // The "Documents" tab of the lease (record kind 2) and its "Open
  // Document".
  TDocument *Document = nullptr;
  QAction *OpenDocumentDetailAction = nullptr;
  TCommentLink *Comments = nullptr;
  // Every contact (the comments' authors) and the comment types.
  TADOStoredProc *ListCompanyContactSP = nullptr;
  TADOStoredProc *LU_CommentTypeSP = nullptr;

private:
  void buildInvoices();
  void fillDebtors();
  TLeaseFrm *m_form;
};
