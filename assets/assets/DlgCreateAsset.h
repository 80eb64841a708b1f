#pragma once

#include "Money.h"
#include "TemplateFrmMenuBase.h"

#include <QDate>
#include <QVariant>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class TADOStoredProc;
class TDeclaredEnabling;
class TDateEdit;
class TLookupComboBox;

// "Create new asset": the asset to make for one purchase-invoice or cost
// line, and optionally the asset of the same site it replaces. Writes
// nothing: after OK the caller reads the values and runs its creation
// (with the line's keys), see "Asset_CreateFromPurchase".
class TCreateAssetDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TCreateAssetDlg(QWidget *parent = nullptr);

  QLineEdit *NameEdit = nullptr;
  QLineEdit *ModelEdit = nullptr;
  QLineEdit *LocationEdit = nullptr;
  TLookupComboBox *AssetSystemLuCmb = nullptr;
  TLookupComboBox *AssetPolicyLuCmb = nullptr;
  TDateEdit *InstallationDatePicker = nullptr;
  QLineEdit *SerialEdit = nullptr;
  QLineEdit *BarcodeEdit = nullptr;
  QLineEdit *PurchasePriceEdit = nullptr;
  QLineEdit *QuantityEdit = nullptr;
  QLineEdit *ExpectedLifeEdit = nullptr;
  QCheckBox *DisposeAssetCB = nullptr;
  QGroupBox *DisposeAssetGroup = nullptr;
  TLookupComboBox *AssetLuCmb = nullptr;
  TDateEdit *DisposalDatePicker = nullptr;
  QLineEdit *DisposalPriceEdit = nullptr;

  // On the main connection.
  TADOStoredProc *LU_AssetSystemSP = nullptr;
  TADOStoredProc *LU_AssetTypeSP = nullptr;
  TADOStoredProc *LU_AssetSP = nullptr;

  // The site of the line's job: its active assets are those the new one
  // may replace.
  void SetSiteID(int SiteID);
  int SiteID() const { return m_siteId; }

  // What the caller reads after OK. Keys are null when nothing is chosen,
  // amounts 0 when empty.
  QString AssetName() const;
  QVariant AssetSystemID() const;
  QVariant AssetTypeID() const;
  QDate InstallationDate() const;
  TMoney PurchasePrice() const;
  QVariant Quantity() const;
  QVariant ExpectedLifeYears() const;
  bool DisposeAsset() const;
  QVariant DisposedAssetID() const;
  QDate DisposalDate() const;
  TMoney DisposalPrice() const;
  QString ModelNumber() const;
  QString SerialNumber() const;
  QString Location() const;
  QString Barcode() const;

  // The problems OK reports, each line ended by CR LF; empty when none.
  QString Problems() const;

protected:
  void OkClicked() override;

private:
  void disposeAssetChanged();

  int m_siteId = 0;
  TDeclaredEnabling *m_enabling = nullptr;
};
