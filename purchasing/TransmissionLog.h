#pragma once

#include <QString>

// The send log's action names: what a transmission records its outcome
// under, and what the forms that send ask the log about. One spelling for
// both, or a form asks about an entry that was never written.
namespace TransmissionLog {
inline const QString kCreatingSite = QStringLiteral("Creating site");
inline const QString kCreateSalesInvoice = QStringLiteral("Create Sales Invoice");
inline const QString kReturnSalesInvoice = QStringLiteral("Return Sales Invoice");
inline const QString kCreateSalesCredit = QStringLiteral("Create Sales Credit");
inline const QString kApprovePurchaseInvoice = QStringLiteral("Approve Purchase Invoice");
inline const QString kRejectPurchaseInvoice = QStringLiteral("Reject Purchase Invoice");
inline const QString kCreateTenant = QStringLiteral("Create Tenant");
inline const QString kCreatePurchaseOrder = QStringLiteral("Create Purchase Order");
inline const QString kCancelPurchaseOrder = QStringLiteral("Cancel Purchase Order");
inline const QString kCreateJob = QStringLiteral("Create Job");
inline const QString kCreateUpdateUser = QStringLiteral("Create Update User");
} // namespace TransmissionLog
