/*
 * Turns what was bought on an invoice into assets through server procedures called on the edit
 * session it is given; nothing here commits. One function makes a single asset from what the user
 * enters in a dialog, the other makes one call for each requisition line picked from a list. Both
 * ask first and call after, so a cancelled dialog changes nothing, and the result tells the caller
 * whether its items need reading again.
 */
#include "InvoiceLineAsset.h"

#include "ADODataSet.h"
#include "DlgCreateAsset.h"
#include "DlgCreateRequisitionAsset.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "Utf8.h"

#include <QDialog>
#include <memory>

bool CreateInvoiceLineAsset(QWidget *owner, TEditSession &invoice, qint64 purchaseInvoiceId, qint64 lineId,
                            qint64 siteId) {
  TCreateAssetDlg dialog(owner);
  dialog.SetSiteID(int(siteId));
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // A date left empty is none.
  const auto date = [](const QDate &day) { return day.isValid() ? QVariant(day) : QVariant(); };
  // A database error ends here as a message and false; an exception of another kind passes on to
  // the caller.
  try {
    invoice.Call(S("PurcahseInvoice_CreateAssetCost"),
                 {{S("AssetName"), dialog.AssetName()},
                  {S("AssetSystemID"), dialog.AssetSystemID()},
                  {S("AssetTypeID"), dialog.AssetTypeID()},
                  {S("InstallationDate"), date(dialog.InstallationDate())},
                  {S("PurchasePrice"), QVariant::fromValue(dialog.PurchasePrice())},
                  {S("Quantity"), dialog.Quantity()},
                  {S("ExpectedLifeYears"), dialog.ExpectedLifeYears()},
                  {S("DisposeAsset"), dialog.DisposeAsset()},
                  {S("DisposedAssetID"), dialog.DisposedAssetID()},
                  {S("DisposalDate"), date(dialog.DisposalDate())},
                  {S("DisposalPrice"), QVariant::fromValue(dialog.DisposalPrice())},
                  {S("ModelNumber"), dialog.ModelNumber()},
                  {S("SerialNumber"), dialog.SerialNumber()},
                  {S("Location"), dialog.Location()},
                  {S("Barcode"), dialog.Barcode()},
                  {S("JobAdditionalCostID"), lineId},
                  {S("PurchaseInvoiceID"), purchaseInvoiceId}});
  } catch (const EDatabaseError &e) {
    MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, owner);
    return false;
  }
  MessageDlg(S("Asset created successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, owner);
  return true;
}

int CreateRequisitionAssets(QWidget *owner, TEditSession &invoice, qint64 purchaseInvoiceId) {
  // This pointer alone owns the list, and it is declared before the picker that reads it, so the
  // list outlives the dialog.
  const std::unique_ptr<TADOStoredProc> lines(
      NewStoredProc(nullptr, "RequisitionAssetSP", "PurchaseInvoice_ListRequisitionAsset", invoice.Connection()));
  OpenWith(*lines, {{S("PurchaseInvoiceID"), purchaseInvoiceId}});
  TPickerDlg dialog(CreateRequisitionAssetPicker(), *lines, owner);
  if (dialog.exec() != QDialog::Accepted)
    return 0;
  int made = 0;
  // With three lines picked there are three calls and made ends at 3; with none picked there is no
  // call and no message, and 0 comes back.
  for (const TPickedRecord &picked : dialog.PickedRecords()) {
    invoice.Call(S("PurchaseInvoice_CreateRequisitionAssetForCostItem"), {{S("JobAdditionalCostID"), picked.Key}});
    ++made;
  }
  if (made > 0)
    MessageDlg(QString::number(made) + S(" asset(s) created."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, owner);
  return made;
}
