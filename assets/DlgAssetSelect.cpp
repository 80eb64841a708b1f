#include "DlgAssetSelect.h"

#include "DataSet.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "Utf8.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

using namespace FormBuilder;

TAssetSelectDlg::TAssetSelectDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("AssetSelectDlg"));
  setWindowTitle(S("Select assets to add"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(true);
  resize(1000, 520);
  SelectAllBtn = new QPushButton(S("Select &All"), ButtonsPnl);
  SelectAllBtn->setObjectName(S("SelectAllBtn"));
  if (auto *buttons = qobject_cast<QHBoxLayout *>(ButtonsPnl->layout()))
    buttons->insertWidget(0, SelectAllBtn);
  connect(SelectAllBtn, &QPushButton::clicked, this, [this] { SelectAllBtnClick(); });
}

void TAssetSelectDlg::SetAssetList(TDataSet *DataSet) {
  m_list = DataSet;
  delete AssetGrid;
  AssetGrid = Parts().Grid({.Name = S("AssetGrid"),
                            .DataSet = DataSet,
                            .Columns = {{S("AssetNo"), 80, S("Asset No")},
                                        {S("AssetName"), 180, S("Asset Name")},
                                        {S("Barcode"), 80, S("Barcode")},
                                        {S("GroupDesc"), 110, S("System Group")},
                                        {S("AssetSystemDesc"), 110, S("Asset System")},
                                        {S("AssetTypeDesc"), 130, S("Asset Type")},
                                        {S("InstallationDate"), 100, S("Installation Date")},
                                        {S("BuildingName"), 110, S("Building")},
                                        {S("LevelName"), 80, S("Level")},
                                        {S("RoomName"), 80, S("Room")},
                                        {S("ManufacturerCompany"), 130, S("Manufacturer")}}});
  AssetGrid->setParent(Body());
  AssetGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The user picks: nothing is selected to begin with.
  AssetGrid->clearSelection();
  if (!Body()->layout())
    Column{AssetGrid}.AttachTo(Body());
  else
    Body()->layout()->addWidget(AssetGrid);
}

QList<QVariant> TAssetSelectDlg::SelectedAssetIDs() const {
  QList<QVariant> keys;
  if (!AssetGrid || !m_list || !m_list->Active())
    return keys;
  QModelIndexList rows = AssetGrid->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
  const int column = m_list->FieldByName(u"AssetID").Index();
  for (const QModelIndex &row : rows)
    keys << m_list->ValueAt(row.row(), column);
  return keys;
}

void TAssetSelectDlg::SelectAllBtnClick() {
  if (!AssetGrid)
    return;
  AssetGrid->selectAll();
  AssetGrid->setFocus();
}
