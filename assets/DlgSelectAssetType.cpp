#include "DlgSelectAssetType.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

using namespace FormBuilder;

TSelectAssetTypeDlg::TSelectAssetTypeDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("SelectAssetTypeDlg"));
  setWindowTitle(S("Please select an asset policy..."));
  resize(760, 480);
  AssetTypeSP = NewStoredProc(this, "AssetTypeSP", "LU_AssetType_DetailList_All", MainDM->ADOConnection);
  AssetTypeEdit = new QLineEdit(Body());
  AssetTypeEdit->setObjectName(S("AssetTypeEdit"));
  AssetTypeEdit->setClearButtonEnabled(true);
  AssetTypeGrid = Parts().Grid({.Name = S("AssetTypeGrid"),
                                .DataSet = AssetTypeSP,
                                .Columns = {{S("AssetTypeDesc"), 240, S("Asset Policy")},
                                            {S("StateDesc"), 120, S("State")},
                                            {S("ApplicableStandardDesc"), 200, S("Applicable Standard")},
                                            {S("FrequencyDesc"), 160, S("Frequency")}}});
  AssetTypeGrid->setParent(Body());
  AssetTypeGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  Column{FormBuilder::Form{S("Filter"), AssetTypeEdit}, AssetTypeGrid}.AttachTo(Body());
  connect(AssetTypeEdit, &QLineEdit::textChanged, this, [this](const QString &text) { applyFilter(text); });
  connect(AssetTypeGrid, &QTableView::doubleClicked, this, [this] { OkClicked(); });
}

void TSelectAssetTypeDlg::OpenList(int SiteID, int AssetSystemID) {
  AssetTypeSP->Close();
  AssetTypeSP->Parameters().ParamByName(u"@SiteID").SetValue(SiteID == 0 ? QVariant() : QVariant(SiteID));
  AssetTypeSP->Parameters().ParamByName(u"@AssetSystemID")
      .SetValue(AssetSystemID == 0 ? QVariant() : QVariant(AssetSystemID));
  AssetTypeSP->Open();
}

void TSelectAssetTypeDlg::SetAssetTypeID(int AssetTypeID) {
  if (AssetTypeSP->Active() && AssetTypeSP->Locate(S("AssetTypeID"), AssetTypeID))
    AssetTypeGrid->selectRow(AssetTypeSP->RecNo() - 1);
}

int TSelectAssetTypeDlg::GetAssetTypeID() const {
  if (!AssetTypeSP->Active() || AssetTypeSP->IsEmpty())
    return 0;
  const QModelIndexList rows = AssetTypeGrid->selectionModel()->selectedRows();
  if (rows.isEmpty())
    return 0;
  const int column = AssetTypeSP->FieldByName(u"AssetTypeID").Index();
  return AssetTypeSP->ValueAt(rows.first().row(), column).toInt();
}

void TSelectAssetTypeDlg::applyFilter(const QString &text) {
  AssetTypeSP->SetFiltered(false);
  const QString wanted = text.trimmed();
  if (wanted.isEmpty())
    return;
  // The text is one string literal of the filter, quotes doubled.
  QString literal = wanted;
  literal.replace(QLatin1Char('\''), S("''"));
  try {
    AssetTypeSP->SetFilter(S("AssetTypeDesc like '%") + literal + S("%'"));
    AssetTypeSP->SetFiltered(true);
  } catch (const std::exception &) {
    // A text the filter cannot take leaves the list whole.
    const QSignalBlocker quiet(AssetTypeEdit);
    AssetTypeEdit->clear();
    AssetTypeSP->SetFiltered(false);
  }
}

void TSelectAssetTypeDlg::showEvent(QShowEvent *event) {
  if (!AssetTypeSP->Active())
    RunGuarded(this, [this] { OpenList(0, 0); });
  TProjectTemplateMenuBaseDlg::showEvent(event);
}

void TSelectAssetTypeDlg::OkClicked() {
  if (GetAssetTypeID() <= 0) {
    MessageDlg(tr("Please choose an asset policy"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  accept();
}
