#include "DlgCreateRequisitionAsset.h"

#include "DataSet.h"
#include "FormBuilder.h"
#include "Utf8.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

using namespace FormBuilder;

TCreateRequisitionAssetDlg::TCreateRequisitionAssetDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TCreateRequisitionAssetDlg"));
  setWindowTitle(S("Select asset(s) to create"));
  setSizeGripEnabled(true);
  resize(640, 400);
  SelectAllBtn = new QPushButton(S("Select &All"), ButtonsPnl);
  SelectAllBtn->setObjectName(S("SelectAllBtn"));
  if (auto *buttons = qobject_cast<QHBoxLayout *>(ButtonsPnl->layout()))
    buttons->insertWidget(0, SelectAllBtn);
  connect(SelectAllBtn, &QPushButton::clicked, this, [this] { SelectAllBtnClick(); });
}

void TCreateRequisitionAssetDlg::SetAssetList(TDataSet *DataSet) {
  m_list = DataSet;
  delete AssetGrid;
  AssetGrid = Parts().Grid({.Name = S("AssetGrid"),
                            .DataSet = DataSet,
                            .Columns = {{S("ModelNumber"), 120, S("Item No")},
                                        {S("Description"), 300, S("Description")},
                                        {S("Qty"), 60, S("Qty")},
                                        {S("Total"), 100, S("Total")}}});
  AssetGrid->setParent(Body());
  AssetGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  AssetGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The user picks: nothing is selected to begin with.
  AssetGrid->clearSelection();
  if (!Body()->layout())
    Column{AssetGrid}.AttachTo(Body());
  else
    Body()->layout()->addWidget(AssetGrid);
}

QList<QVariant> TCreateRequisitionAssetDlg::SelectedCostIDs() const {
  QList<QVariant> keys;
  if (!AssetGrid || !m_list || !m_list->Active())
    return keys;
  QModelIndexList rows = AssetGrid->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
  const int column = m_list->FieldByName(u"JobAdditionalCostID").Index();
  for (const QModelIndex &row : rows)
    keys << m_list->ValueAt(row.row(), column);
  return keys;
}

void TCreateRequisitionAssetDlg::SelectAllBtnClick() {
  if (!AssetGrid)
    return;
  AssetGrid->selectAll();
  AssetGrid->setFocus();
}
