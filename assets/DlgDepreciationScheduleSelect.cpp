#include "DlgDepreciationScheduleSelect.h"

#include "ADODataSet.h"
#include "Exceptions.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"
#include "RowColours.h"
#include "Utf8.h"

#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>

using namespace FormBuilder;

TDepreciationScheduleSelectDlg::TDepreciationScheduleSelectDlg(QWidget *parent, TADOConnection *connection,
                                                               qint64 assetId, const QVariant &assetTypeId)
    : TProjectTemplateMenuBaseDlg(parent), AssetID(assetId), AssetTypeID(assetTypeId) {
  setObjectName(S("DepreciationScheduleSelectDlg"));
  setWindowTitle(S("Select Depreciation Schedule"));
  setSizeGripEnabled(true);
  resize(900, 480);
  AssetTypeDeprScheduleSP = NewStoredProc(this, "AssetTypeDeprScheduleSP", "AssetTypeDeprSchedule_List_ByAssetTypeID",
                                          connection);
  AssetTypeDeprScheduleConditionSP =
      NewStoredProc(this, "AssetTypeDeprScheduleConditionSP", "AssetTypeDeprScheduleCondition_List_ByAssetTypeID",
                    connection);
  AssetTypeDeprScheduleRateSP =
      NewStoredProc(this, "AssetTypeDeprScheduleRateSP", "AssetTypeDeprScheduleRate_Details_ByAssetTypeDeprScheduleID",
                    connection);
  CurrentAssetTypeRadBtn = new QRadioButton(S("Display depreciation schedules for current asset type"), Body());
  CurrentAssetTypeRadBtn->setObjectName(S("CurrentAssetTypeRadBtn"));
  AllRadBtn = new QRadioButton(S("Display all depreciation schedules"), Body());
  AllRadBtn->setObjectName(S("AllRadBtn"));
  DepreciationScheduleGrid = Parts().Grid({.Name = S("DepreciationScheduleGrid"),
                                           .DataSet = AssetTypeDeprScheduleSP,
                                           .Columns = {{S("AssetTypeDesc"), 160, S("Asset Type")},
                                                       {S("ScheduleDescription"), 200, S("Schedule Description")},
                                                       {S("InitialValuePercent"), 90, S("Initial Value")}}});
  ConditionGrid = Parts().Grid({.Name = S("ConditionGrid"),
                                .DataSet = AssetTypeDeprScheduleConditionSP,
                                .Columns = {{S("LogicalOperator"), 50, S("")},
                                            {S("ConditionSource"), 120, S("Condition")},
                                            {S("ValueExpr"), 60, S("")},
                                            {S("Value"), 100, S("Value")}}});
  RateGrid = Parts().Grid({.Name = S("DepreciationRateGrid"),
                           .DataSet = AssetTypeDeprScheduleRateSP,
                           .Columns = {{S("YearNo"), 60, S("Year")},
                                       {S("DepreciationPercent"), 110, S("Depreciation %")},
                                       {S("Cumulative"), 90, S("Cumulative")}}});
  for (QTableView *grid : {DepreciationScheduleGrid, ConditionGrid, RateGrid})
    grid->setParent(Body());
  // What the asset does not meet shows red.
  new TRowColours(DepreciationScheduleGrid, [this](int row, int) {
    const int column = AssetTypeDeprScheduleSP->FieldByName(u"MeetsConditions").Index();
    return TCellColours{AssetTypeDeprScheduleSP->ValueAt(row, column).toBool() ? QColor() : QColor(Qt::red), {}};
  });
  new TRowColours(ConditionGrid, [this](int row, int) {
    const int column = AssetTypeDeprScheduleConditionSP->FieldByName(u"MeetsCondition").Index();
    return TCellColours{AssetTypeDeprScheduleConditionSP->ValueAt(row, column).toBool() ? QColor() : QColor(Qt::red), {}};
  });
  Row{Column{CurrentAssetTypeRadBtn, AllRadBtn, DepreciationScheduleGrid},
      Column{S("Conditions"), ConditionGrid, S("Depreciation Rates"), RateGrid}}
      .AttachTo(Body());
  connect(CurrentAssetTypeRadBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on)
      RunGuarded(this, [this] { ShowSchedules(false); });
  });
  connect(AllRadBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on)
      RunGuarded(this, [this] { ShowSchedules(true); });
  });
  connect(AssetTypeDeprScheduleSP, &TDataSet::currentChanged, this,
          [this](int) { RunGuarded(this, [this] { scheduleMoved(); }); });
  connect(DepreciationScheduleGrid, &QTableView::doubleClicked, this, [this] { OkClicked(); });
  CurrentAssetTypeRadBtn->setChecked(true);
}

void TDepreciationScheduleSelectDlg::ShowSchedules(bool allTypes) {
  DepreciationScheduleGrid->setColumnHidden(0, !allTypes);
  AssetTypeDeprScheduleSP->Close();
  AssetTypeDeprScheduleSP->Parameters().ParamByName(u"@AssetID").SetValue(AssetID);
  AssetTypeDeprScheduleSP->Parameters().ParamByName(u"@AssetTypeID").SetValue(allTypes ? QVariant() : AssetTypeID);
  AssetTypeDeprScheduleSP->Open();
  scheduleMoved();
}

void TDepreciationScheduleSelectDlg::scheduleMoved() {
  const int schedule = GetScheduleID();
  AssetTypeDeprScheduleConditionSP->Close();
  AssetTypeDeprScheduleConditionSP->Parameters().ParamByName(u"@AssetID").SetValue(AssetID);
  AssetTypeDeprScheduleConditionSP->Parameters().ParamByName(u"@AssetTypeDeprScheduleID").SetValue(schedule);
  AssetTypeDeprScheduleConditionSP->Open();
  AssetTypeDeprScheduleRateSP->Close();
  AssetTypeDeprScheduleRateSP->Parameters().ParamByName(u"@AssetTypeDeprScheduleID").SetValue(schedule);
  AssetTypeDeprScheduleRateSP->Open();
}

int TDepreciationScheduleSelectDlg::GetScheduleID() const {
  if (!AssetTypeDeprScheduleSP->Active() || AssetTypeDeprScheduleSP->IsEmpty())
    return 0;
  return AssetTypeDeprScheduleSP->FieldByName(u"AssetTypeDeprScheduleID").AsInteger();
}

void TDepreciationScheduleSelectDlg::OkClicked() {
  if (GetScheduleID() <= 0) {
    MessageDlg(tr("Please select a depreciation schedule."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    return;
  }
  accept();
}
