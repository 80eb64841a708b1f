#pragma once

#include <QtGlobal>

class QWidget;
class TEditSession;

// Assets bought on a purchase invoice's additional-cost lines, made inside
// the invoice's edit (the session given: the invoice form's, or a dialog's
// that borrows it), so that the invoice's Save keeps them and its Cancel
// undoes them; the asset register's and the job's rights decide.

// The create-asset dialog for one line, over the assets of the site of the
// line's job that it may replace; on OK the asset is made and the line
// carries it. An error is shown in its own words. True when it was made.
bool CreateInvoiceLineAsset(QWidget *owner, TEditSession &invoice, qint64 purchaseInvoiceId, qint64 lineId,
                            qint64 siteId);

// The invoice's requisition lines without an asset, of which the user picks
// those to make assets for; tells how many were made and returns it.
int CreateRequisitionAssets(QWidget *owner, TEditSession &invoice, qint64 purchaseInvoiceId);
