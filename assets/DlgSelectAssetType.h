#pragma once

#include "RecordPicker.h"

class QLineEdit;
class QTableView;
class TADOStoredProc;

// Picks one asset type ("asset policy") out of those that apply to an
// asset's site and system, filtered by its description as the user types.
class TSelectAssetTypeDlg : public TPickerDlg {
  Q_OBJECT
public:
  explicit TSelectAssetTypeDlg(QWidget *parent = nullptr);
  static TPickerDecl Declaration();

  QLineEdit *AssetTypeEdit = nullptr;
  QTableView *AssetTypeGrid = nullptr;
  TADOStoredProc *AssetTypeSP = nullptr;

  // The types for a site and a system (0: any).
  void OpenList(int SiteID, int AssetSystemID);
  // Moves the list to that type when it is listed.
  void SetAssetTypeID(int AssetTypeID);
  // The chosen type; 0 when none is chosen.
  int GetAssetTypeID() const;
};
