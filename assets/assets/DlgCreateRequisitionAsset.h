#pragma once

#include "TemplateFrmMenuBase.h"

#include <QList>
#include <QVariant>

class QPushButton;
class QTableView;
class TDataSet;

// "Select asset(s) to create": the caller's purchase-invoice lines of a
// capital requisition, several of which the user selects; after OK the
// caller creates one asset for the JobAdditionalCostID of each selected row.
class TCreateRequisitionAssetDlg : public TProjectTemplateMenuBaseDlg {
  Q_OBJECT
public:
  explicit TCreateRequisitionAssetDlg(QWidget *parent = nullptr);

  QTableView *AssetGrid = nullptr;
  QPushButton *SelectAllBtn = nullptr;

  // Shows the caller's open dataset (JobAdditionalCostID, ModelNumber,
  // Description, Qty, Total).
  void SetAssetList(TDataSet *DataSet);
  // The JobAdditionalCostID of every selected row, in the list's order.
  QList<QVariant> SelectedCostIDs() const;
  void SelectAllBtnClick();

private:
  TDataSet *m_list = nullptr;
};
