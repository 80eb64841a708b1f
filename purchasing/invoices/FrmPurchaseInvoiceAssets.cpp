// The purchase invoice form's assets: an additional cost made an asset of,
// and the requisition lines that become assets, inside the invoice's edit.

#include "FrmPurchaseInvoice.h"

#include "ADODataSet.h"
#include "InvoiceLineAsset.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

// The items show their new assets, and the Assets tab lists them.
void TPurchaseInvoiceFrm::assetsMade() {
  requeryItems(PurchaseInvoiceItemSP->Active() && !PurchaseInvoiceItemSP->IsEmpty()
                   ? PurchaseInvoiceItemSP->FieldByName(u"ID").Value()
                   : QVariant());
  PurchaseInvoiceAssetSP->Requery();
}

void TPurchaseInvoiceFrm::CreateRequisitionAssets() {
  if (::CreateRequisitionAssets(this, *Session, PrimaryID) > 0)
    assetsMade();
}

void TPurchaseInvoiceFrm::CreateAssetActionExecute() {
  if (FormState == fsBrowse || !PurchaseInvoiceItemSP->Active() || PurchaseInvoiceItemSP->IsEmpty())
    return;
  if (Session->Call(S("PurchaseInvoice_CheckAssetRequisitionExists"), {{S("PurchaseInvoiceID"), QVariant(PrimaryID)}})
          .Value(S("Exists"))
          .toBool()) {
    CreateRequisitionAssets();
    return;
  }
  if (!PurchaseInvoiceItemSP->FieldByName(u"AssetID").IsNull()) {
    MessageDlg(S("Can not create asset. Asset already exists for this item."), TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  const QVariant site = Session->Call(S("Job_Detail_ByJobID"), {{S("JobID"), PurchaseInvoiceItemSP->FieldByName(u"JobID").Value()}})
                            .Value(S("SiteID"));
  if (CreateInvoiceLineAsset(this, *Session, PrimaryID, PurchaseInvoiceItemSP->FieldByName(u"ID").AsLargeInt(),
                             site.toLongLong()))
    assetsMade();
}
