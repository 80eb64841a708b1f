/*
 * Runs one accounting operation for one record through stored procedures, inside a database
 * transaction, and shows the answer. Prepare stores the request, the first showEvent queues run(),
 * and run() calls runOperation(), which wraps runSteps() in the transaction. There each operation
 * sends through send(), applies its local follow-up and, for most operations, logs the result
 * under the form caption and record key. A Result of 0 is success; other answers are failures that
 * are still committed, while an exception rolls back. The message and the failed log action travel
 * between these steps in members.
 */
#include "DlgTransmission.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "StatementTimeout.h"
#include "TransmissionLog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {
using namespace TransmissionLog;

// Logged for a call that brought no answer at all (an error, a time-out).
constexpr int kNoAnswer = -1;
// Logged for an invoice action that a later, opposite action has overtaken. It differs from 0,
// which marks success, and from kNoAnswer.
constexpr int kSendAgain = 1;

// Status keys passed as StatusID to the local update procedures, so they must match the database's
// own keys.
constexpr int kSaleInvoiceApproved = 2;
constexpr int kSaleInvoiceReturned = 7;
constexpr int kPurchaseOrderCancelled = 3;
} // namespace

TTransmissionDlg::TTransmissionDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("TransmissionDlg"));
  // With CustomizeWindowHint only the listed parts of the frame are asked for: a title, but no
  // close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  TitleLbl = new QLabel(QStringLiteral("Transmitting data ...."), Body());
  TitleLbl->setObjectName(QStringLiteral("TitleLbl"));
  QFont bold = TitleLbl->font();
  bold.setBold(true);
  TitleLbl->setFont(bold);
  MessageMemo = new QPlainTextEdit(Body());
  MessageMemo->setObjectName(QStringLiteral("MessageMemo"));
  MessageMemo->setReadOnly(true);
  MessageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FormBuilder::Column{TitleLbl, MessageMemo}.AttachTo(Body());
  TemplateOkBtn->setText(QStringLiteral("&Ok"));
  TemplateOkBtn->setDefault(true);
  TemplateCancelBtn->hide();

  CloseTimer = new QTimer(this);
  CloseTimer->setObjectName(QStringLiteral("CloseTimer"));
  CloseTimer->setInterval(2000);
  connect(CloseTimer, &QTimer::timeout, this, [this] {
    // A QTimer repeats by default; stopping it first makes the dialog accept once.
    CloseTimer->stop();
    accept();
  });

  const auto make = [this](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, MainDM->ADOConnection);
  };
  CreateSiteSP = make("CreateSiteSP", "WebServiceOut_CreateSite;1");
  UpdateSiteSP = make("UpdateSiteSP", "WebServiceOut_UpdateSite;1");
  CreateSaleInvoiceSP = make("CreateSaleInvoiceSP", "WebServiceOut_CreateSalesInvoice;1");
  ReturnSalesInvoiceSP = make("ReturnSalesInvoiceSP", "WebServiceOut_ReturnSalesInvoice;1");
  CreateSaleCreditSP = make("CreateSaleCreditSP", "WebServiceOut_CreateSalesCredit;1");
  SetInvoiceStatusSP = make("SetInvoiceStatusSP", "WebServiceOut_SetInvoiceStatus;1");
  CreateDebtorSP = make("CreateDebtorSP", "WebServiceOut_CreateDebtor;1");
  UpdateDebtorSP = make("UpdateDebtorSP", "WebServiceOut_UpdateDebtor;1");
  CreatePurchaseOrderSP = make("CreatePurchaseOrderSP", "WebServiceOut_CreatePurchaseOrder;1");
  CancelPurchaseOrderSP = make("CancelPurchaseOrderSP", "WebServiceOut_CancelPurchaseOrder;1");
  CreateJobSP = make("CreateJobSP", "WebServiceOut_CreateJob;1");
  CreateUpdateUserSP = make("CreateUpdateUserSP", "WebServiceOut_CreateUpdateUser;1");
  UpdateSalesInvoiceSP = make("UpdateSalesInvoiceSP", "SaleInvoice_UpdateStatus;1");
  RemoveSalesItemSP = make("RemoveSalesItemSP", "SaleInvoice_RemoveAllItems_BySaleInvoiceID;1");
  UpdatePurchaseInvoiceApprovalStatusSP =
      make("UpdatePurchaseInvoiceApprovalStatusSP", "PurchaseInvoice_SetApproved;1");
  UpdatePurchaseOrderStatusPS = make("UpdatePurchaseOrderStatusPS", "PurchaseOrder_UpdateStatus;1");

  setWindowTitle(QStringLiteral("Transmitting data to ") + PackageName(MainDM->GetAccountingPackage()) +
                 QStringLiteral("..."));
  resize(420, 175);
  FormCreate();
}

QString TTransmissionDlg::PackageName(int accountingPackage) {
  switch (accountingPackage) {
  case 1:
    return QStringLiteral("Great Plains");
  case 2:
    return QStringLiteral("Accpac");
  case 3:
    return QStringLiteral("Synergetic");
  default:
    return {};
  }
}

void TTransmissionDlg::Prepare(const QString &FormCaption, int Operation, qint64 RecordID) {
  m_formCaption = FormCaption;
  m_operation = Operation;
  m_recordId = RecordID;
}

void TTransmissionDlg::showEvent(QShowEvent *event) {
  TProjectTemplateMenuBaseDlg::showEvent(event);
  // A dialog can be shown more than once, for instance after being hidden. The flag keeps the
  // record from being sent again.
  if (m_started)
    return;
  m_started = true;
  // Once the dialog is on the screen, so the user sees what is being sent.
  QTimer::singleShot(0, this, [this] { run(); });
}

void TTransmissionDlg::run() {
  bool succeeded = false;
  // When runOperation throws, the assignment never happens and succeeded stays false. The text
  // send() stored before rethrowing is still shown below.
  RunGuarded(this, [&] { succeeded = runOperation(); });
  MessageMemo->setPlainText(m_message);
  m_succeeded = succeeded;
  m_finished = true;
  if (succeeded) {
    // With nothing to read the dialog closes after 1 ms; with a message it stays for 2000 ms.
    // After a failure the timer is not started.
    CloseTimer->setInterval(m_message.isEmpty() ? 1 : 2000);
    CloseTimer->start();
  }
}

bool TTransmissionDlg::needToSend(const QString &action) const {
  // The log is kept per caption, action and record, so a check finds an earlier entry only under
  // the same caption and action text that log() used.
  return MainDM->CheckWebServiceStatus(m_formCaption, action, m_recordId);
}

void TTransmissionDlg::log(const QString &action, int result) const {
  MainDM->UpdateWebServiceStatus(m_formCaption, action, m_recordId, result);
}

int TTransmissionDlg::send(TADOStoredProc &sp, const QString &logAction, int timeoutMs) {
  // Outputs of an earlier send are neither sent again nor taken for this one's.
  TParameters &params = sp.Parameters();
  for (const char16_t *output : {u"@Result", u"@Message"})
    if (TParameter *earlier = params.FindParam(output))
      earlier->Unassign();
  try {
    // A timeout of 0 means no limit is set here and the call runs under whatever the connection
    // already has.
    if (timeoutMs > 0)
      WithStatementTimeout(*sp.Connection(), timeoutMs, [&] { sp.ExecProc(); });
    else
      sp.ExecProc();
  } catch (const std::exception &e) {
    m_message = ErrorText(e);
    // Only noted here: a log entry written now would be undone by the rollback that the rethrown
    // error leads to in runOperation.
    m_failedLog = logAction;
    throw;
  }
  const TParameter *result = params.FindParam(u"@Result");
  const TParameter *message = params.FindParam(u"@Message");
  m_message = message ? message->Value().toString() : QString();
  // A procedure that answers nothing has not taken the record.
  return !result || result->Value().isNull() ? kNoAnswer : result->Value().toInt();
}

void TTransmissionDlg::setSaleInvoiceStatus(int status) {
  // An error here is not caught, so it reaches runOperation and takes the request just sent back
  // with it.
  SetInputs(*UpdateSalesInvoiceSP, {{"SaleInvoiceID", m_recordId}, {"StatusID", status}});
  UpdateSalesInvoiceSP->ExecProc();
}

void TTransmissionDlg::setPurchaseInvoiceApproved(bool approved, const QVariant &userId) {
  SetInputs(*UpdatePurchaseInvoiceApprovalStatusSP,
            {{"PurchaseInvoiceID", m_recordId}, {"Approved", approved}, {"UserID", userId}});
  UpdatePurchaseInvoiceApprovalStatusSP->ExecProc();
}

// The request, its local follow-up, the send log and the record's status
// are one unit on the main connection: when a follow-up fails, the queued
// request goes with it, so a retry never hands the package the same request
// twice. Inside a caller's transaction the caller's commit is the unit.
bool TTransmissionDlg::runOperation() {
  m_message.clear();
  m_failedLog.clear();
  TADOConnection &main = *MainDM->ADOConnection;
  // Read before BeginTrans, since afterwards the answer would be true in both cases. Only the
  // transaction begun here may be committed or rolled back here.
  const bool own = !main.InTransaction();
  if (own)
    main.BeginTrans();
  try {
    // A refusal returns false without throwing, so it is committed too: its log entry and any
    // follow-up for a refusal must persist.
    const bool succeeded = runSteps();
    if (own)
      main.CommitTrans();
    return succeeded;
  } catch (...) {
    // Asked again because the error may already have ended the transaction, and then there is
    // nothing left to roll back.
    if (own && main.InTransaction())
      main.RollbackTrans();
    // Comes after the rollback so that the entry survives it. Only send() fills m_failedLog, so an
    // error in a follow-up writes no entry here.
    if (!m_failedLog.isEmpty())
      log(m_failedLog, kNoAnswer);
    throw;
  }
}

bool TTransmissionDlg::runSteps() {
  const auto title = [this](const QString &text) { TitleLbl->setText(text); };
  // Sets the record key and returns the procedure, so it can be passed straight to send() or
  // executed. Callers that set a further input separately count on SetInputs leaving the other
  // inputs as they were.
  const auto withRecord = [this](TADOStoredProc *sp, const char16_t *parameter) -> TADOStoredProc & {
    SetInputs(*sp, {{QString::fromUtf16(parameter), m_recordId}});
    return *sp;
  };
  // Sends, logs the answer under action and reports success.
  const auto sendAndLog = [&](TADOStoredProc &sp, const QString &action) {
    const int result = send(sp, action);
    log(action, result);
    return result == 0;
  };
  switch (m_operation) {
  case toSite:
    // The log decides between the two requests: a site still due for creation is created,
    // otherwise it is updated.
    if (needToSend(kCreatingSite)) {
      title(kCreatingSite);
      const int result = send(withRecord(CreateSiteSP, u"@SiteID"), kCreatingSite, CreateSiteTimeoutMs);
      log(kCreatingSite, result);
      return result == 0;
    }
    title(QStringLiteral("Updating site"));
    // The empty action means an update leaves no log entry, not even when the call throws.
    return send(withRecord(UpdateSiteSP, u"@SiteID"), {}) == 0;
  case toCreateSalesInvoice:
  case toCreateSalesCredit: {
    const bool credit = m_operation == toCreateSalesCredit;
    const QString &action = credit ? kCreateSalesCredit : kCreateSalesInvoice;
    title(action);
    const int result =
        send(withRecord(credit ? CreateSaleCreditSP : CreateSaleInvoiceSP, u"@SaleInvoiceID"), action);
    // The status moves only when the package has taken the document; a refusal is just logged and
    // the invoice keeps its status.
    if (result == 0)
      setSaleInvoiceStatus(kSaleInvoiceApproved);
    log(action, result);
    return result == 0;
  }
  case toReturnSalesInvoice: {
    title(kReturnSalesInvoice);
    const int result = send(withRecord(ReturnSalesInvoiceSP, u"@SaleInvoiceID"), kReturnSalesInvoice);
    // The local items go only after the package has accepted the return. Removal, status and log
    // share the transaction, so an error in one undoes them all.
    if (result == 0) {
      withRecord(RemoveSalesItemSP, u"@SaleInvoiceID").ExecProc();
      setSaleInvoiceStatus(kSaleInvoiceReturned);
    }
    log(kReturnSalesInvoice, result);
    return result == 0;
  }
  case toApprovePurchaseInvoice:
  case toUnapprovePurchaseInvoice:
  case toRejectPurchaseInvoice: {
    static const int kStatus[] = {3, 1, 2};
    // Operations 4, 5 and 6 become 0, 1 and 2, giving status 3, 1 and 2. Both tables depend on the
    // three enum values staying consecutive and in this order.
    const int index = m_operation - toApprovePurchaseInvoice;
    static const QString kTitles[] = {kApprovePurchaseInvoice, QStringLiteral("Unapprove Purchase Invoice"),
                                      kRejectPurchaseInvoice};
    title(kTitles[index]);
    SetInputs(*SetInvoiceStatusSP, {{"Status", kStatus[index]}});
    // An unapproval has no log action of its own; the empty string makes send() and the final log
    // skip it.
    const QString ownLog = m_operation == toApprovePurchaseInvoice ? kApprovePurchaseInvoice
                           : m_operation == toRejectPurchaseInvoice ? kRejectPurchaseInvoice
                                                                    : QString();
    const int result = send(withRecord(SetInvoiceStatusSP, u"@PurchaseInvoiceID"), ownLog);
    // The follow-up keeps the local approval in step with the package's answer. A successful
    // action also marks the opposite one kSendAgain, so an earlier entry for it no longer stands
    // as the latest outcome.
    if (m_operation == toApprovePurchaseInvoice) {
      if (result == 0)
        log(kRejectPurchaseInvoice, kSendAgain);
      else
        setPurchaseInvoiceApproved(false, QVariant(MainDM->UserID));
    } else if (m_operation == toUnapprovePurchaseInvoice) {
      if (result == 0) {
        // An unapproved invoice may next be either approved or rejected, so both entries are
        // reset.
        log(kRejectPurchaseInvoice, kSendAgain);
        log(kApprovePurchaseInvoice, kSendAgain);
      } else {
        // The package still holds the invoice approved: so is it here, by
        // the one who approved it, not by nobody.
        setPurchaseInvoiceApproved(true, ApprovedBy);
      }
    } else if (result == 0) {
      // The null user goes with the cleared approval: a rejected invoice has no approver.
      setPurchaseInvoiceApproved(false, QVariant());
      log(kApprovePurchaseInvoice, kSendAgain);
    }
    if (!ownLog.isEmpty())
      log(ownLog, result);
    return result == 0;
  }
  case toCreateDebtor:
    title(QStringLiteral("Create Debtor"));
    // Nothing due counts as success. The message is still empty then, so the dialog closes almost
    // at once.
    if (!needToSend(kCreateTenant))
      return true;
    return sendAndLog(withRecord(CreateDebtorSP, u"@CompanyTenantID"), kCreateTenant);
  case toUpdateDebtor:
    title(QStringLiteral("Update Debtor"));
    // A debtor the package does not know yet is sent whole when created.
    if (needToSend(kCreateTenant))
      return true;
    return send(withRecord(UpdateDebtorSP, u"@CompanyTenantID"), {}) == 0;
  case toCreatePurchaseOrder:
    title(kCreatePurchaseOrder);
    if (!needToSend(kCreatePurchaseOrder))
      return true;
    return sendAndLog(withRecord(CreatePurchaseOrderSP, u"@PurchaseOrderID"), kCreatePurchaseOrder);
  case toCancelPurchaseOrder: {
    title(kCancelPurchaseOrder);
    if (!needToSend(kCancelPurchaseOrder))
      return true;
    const int result = send(withRecord(CancelPurchaseOrderSP, u"@PurchaseOrderID"), kCancelPurchaseOrder);
    if (result == 0) {
      // Two inputs set in two steps, the order's key and then the new status, before the one call.
      // It runs only when the package has accepted the cancellation.
      withRecord(UpdatePurchaseOrderStatusPS, u"@PurchaseOrderID");
      SetInputs(*UpdatePurchaseOrderStatusPS, {{"StatusID", kPurchaseOrderCancelled}});
      UpdatePurchaseOrderStatusPS->ExecProc();
    }
    log(kCancelPurchaseOrder, result);
    return result == 0;
  }
  case toCreateJob:
    title(kCreateJob);
    if (!needToSend(kCreateJob))
      return true;
    return sendAndLog(withRecord(CreateJobSP, u"@JobID"), kCreateJob);
  case toCreateUpdateUser:
    title(kCreateUpdateUser);
    // Sent on each run without asking the log, because the same procedure serves for creating and
    // for updating a user.
    return sendAndLog(withRecord(CreateUpdateUserSP, u"@UserID"), kCreateUpdateUser);
  default:
    // An operation outside the enum, such as the initial -1, sends nothing and is reported as
    // succeeded.
    return true;
  }
}
