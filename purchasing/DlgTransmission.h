#pragma once

#include "TemplateFrmMenuBase.h"

#include <QVariant>

class QLabel;
class QPlainTextEdit;
class QTimer;
class TADOStoredProc;

// What a transmission hands to the accounting package.
enum TTransmissionOperation : int {
  toSite = 0,
  toCreateSalesInvoice = 1,
  toReturnSalesInvoice = 2,
  toCreateSalesCredit = 3,
  toApprovePurchaseInvoice = 4,
  toUnapprovePurchaseInvoice = 5,
  toRejectPurchaseInvoice = 6,
  toCreateDebtor = 7,
  toUpdateDebtor = 8,
  toCreatePurchaseOrder = 9,
  toCancelPurchaseOrder = 10,
  toCreateJob = 11,
  toCreateUpdateUser = 12,
};

// Sends one record to the accounting package when shown, shows the
// package's answer, records the outcome in the send log and applies the
// local follow-up the outcome calls for. After a success it closes itself;
// after a failure it waits for "&Ok". The procedures run on the main
// connection unless a caller points one elsewhere before showing it.
class TTransmissionDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TTransmissionDlg(QWidget *parent = nullptr);

  // The calling form's caption (the send log's key), the operation and the
  // record's key; nothing runs before the dialog is shown.
  void Prepare(const QString &FormCaption, int Operation, qint64 RecordID);
  // Whether the operation has run, and whether it succeeded.
  bool Finished() const { return m_finished; }
  bool Succeeded() const { return m_succeeded; }

  // Milliseconds creating a site may take before it is given up.
  int CreateSiteTimeoutMs = 180000;
  // Who had approved the purchase invoice an unapproval sends: when the
  // package refuses the unapproval, the invoice is theirs again.
  QVariant ApprovedBy{};

  QLabel *TitleLbl = nullptr;
  QPlainTextEdit *MessageMemo = nullptr;
  QTimer *CloseTimer = nullptr;

  TADOStoredProc *CreateSiteSP = nullptr;
  TADOStoredProc *UpdateSiteSP = nullptr;
  TADOStoredProc *CreateSaleInvoiceSP = nullptr;
  TADOStoredProc *ReturnSalesInvoiceSP = nullptr;
  TADOStoredProc *CreateSaleCreditSP = nullptr;
  TADOStoredProc *SetInvoiceStatusSP = nullptr;
  TADOStoredProc *CreateDebtorSP = nullptr;
  TADOStoredProc *UpdateDebtorSP = nullptr;
  TADOStoredProc *CreatePurchaseOrderSP = nullptr;
  TADOStoredProc *CancelPurchaseOrderSP = nullptr;
  TADOStoredProc *CreateJobSP = nullptr;
  TADOStoredProc *CreateUpdateUserSP = nullptr;
  TADOStoredProc *UpdateSalesInvoiceSP = nullptr;
  TADOStoredProc *RemoveSalesItemSP = nullptr;
  TADOStoredProc *UpdatePurchaseInvoiceApprovalStatusSP = nullptr;
  TADOStoredProc *UpdatePurchaseOrderStatusPS = nullptr;

  // The package's name in the caption: empty for none and for packages
  // without one.
  static QString PackageName(int accountingPackage);

protected:
  void showEvent(QShowEvent *event) override;

private:
  void run();
  // True on success.
  bool runOperation();
  bool runSteps();
  // Sends the record with sp; answers its Result. A call that fails logs
  // logAction (when given) as failed before the error goes on.
  int send(TADOStoredProc &sp, const QString &logAction, int timeoutMs = 0);
  bool needToSend(const QString &action) const;
  void log(const QString &action, int result) const;
  void setSaleInvoiceStatus(int status);
  void setPurchaseInvoiceApproved(bool approved, const QVariant &userId);

  QString m_formCaption;
  int m_operation = -1;
  qint64 m_recordId = 0;
  QString m_message;
  // The log entry of a send that failed with an error, written after the
  // unit is rolled back so the failure is still on record.
  QString m_failedLog;
  bool m_started = false;
  bool m_finished = false;
  bool m_succeeded = false;
};
