#pragma once

#include "TemplateFrmMenuBase.h"

#include <QList>
#include <QVariant>

class QPushButton;
class QTableView;
class TDataSet;

// "Select assets to add": the caller's list of assets, several of which the
// user selects; the caller reads the selected rows' AssetID after OK.
class TAssetSelectDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TAssetSelectDlg(QWidget *parent = nullptr);

  QTableView *AssetGrid = nullptr;
  QPushButton *SelectAllBtn = nullptr;

  // Shows the caller's open dataset (with AssetID and the grid's columns).
  void SetAssetList(TDataSet *DataSet);
  // The AssetID of every selected row, in the list's order.
  QList<QVariant> SelectedAssetIDs() const;
  void SelectAllBtnClick();

private:
  TDataSet *m_list = nullptr;
};
