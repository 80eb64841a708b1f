/*
 * Lists depreciation schedules for an asset and shows the conditions and rates of the current one
 * beside them. The radio buttons drive ShowSchedules, which sets the list's parameters; a move in
 * the list runs scheduleMoved, which reads the two detail lists for the current key. The
 * constructor connects all this before it checks the first button, and that check starts the first
 * read. After the dialog is accepted, the asset form takes the chosen schedule's percent and rates
 * straight from these lists.
 */
#include "DlgDepreciationScheduleSelect.h"

#include "ADODataSet.h"
#include "FormBuilder.h"
#include "ProcCall.h"
#include "RowColours.h"

#include <QRadioButton>
#include <QTableView>

using namespace FormBuilder;

// Has to be static: the constructor passes the result to the base class before any member of this
// class exists.
TPickerDecl TDepreciationScheduleSelectDlg::Declaration() {
  return {.ClassName = QStringLiteral("TDepreciationScheduleSelectDlg"),
          .ObjectName = QStringLiteral("DepreciationScheduleSelectDlg"),
          .Title = QStringLiteral("Select Depreciation Schedule"),
          .Procedure = QStringLiteral("AssetTypeDeprSchedule_List_ByAssetTypeID"),
          .ListName = QStringLiteral("AssetTypeDeprScheduleSP"),
          .GridName = QStringLiteral("DepreciationScheduleGrid"),
          .KeyField = QStringLiteral("AssetTypeDeprScheduleID"),
          .Columns = {{QStringLiteral("AssetTypeDesc"), 160, QStringLiteral("Asset Type")},
                      {QStringLiteral("ScheduleDescription"), 200, QStringLiteral("Schedule Description")},
                      {QStringLiteral("InitialValuePercent"), 90, QStringLiteral("Initial Value")}},
          // Read for the asset's type or for all, as the buttons say.
          .OpenWhenShown = true,
          .OwnLayout = true,
          .NothingChosen = QStringLiteral("Please select a depreciation schedule."),
          .NothingChosenKind = TMsgDlgType::mtInformation,
          .Size = QSize(900, 480)};
}

TDepreciationScheduleSelectDlg::TDepreciationScheduleSelectDlg(QWidget *parent, TADOConnection *connection,
                                                               qint64 assetId, const QVariant &assetTypeId)
    : TPickerDlg(Declaration(), parent, connection), AssetID(assetId), AssetTypeID(assetTypeId) {
  setSizeGripEnabled(true);
  AssetTypeDeprScheduleSP = List();
  DepreciationScheduleGrid = Grid();
  // Despite the procedure's name, scheduleMoved gives it the asset and the schedule, not an asset
  // type.
  AssetTypeDeprScheduleConditionSP =
      NewStoredProc(this, "AssetTypeDeprScheduleConditionSP", "AssetTypeDeprScheduleCondition_List_ByAssetTypeID",
                    connection);
  AssetTypeDeprScheduleRateSP =
      NewStoredProc(this, "AssetTypeDeprScheduleRateSP", "AssetTypeDeprScheduleRate_Details_ByAssetTypeDeprScheduleID",
                    connection);
  CurrentAssetTypeRadBtn =
      new QRadioButton(QStringLiteral("Display depreciation schedules for current asset type"), Body());
  CurrentAssetTypeRadBtn->setObjectName(QStringLiteral("CurrentAssetTypeRadBtn"));
  AllRadBtn = new QRadioButton(QStringLiteral("Display all depreciation schedules"), Body());
  AllRadBtn->setObjectName(QStringLiteral("AllRadBtn"));
  ConditionGrid = Parts().Grid({.Name = QStringLiteral("ConditionGrid"),
                                .DataSet = AssetTypeDeprScheduleConditionSP,
                                .Columns = {{QStringLiteral("LogicalOperator"), 50, QStringLiteral("")},
                                            {QStringLiteral("ConditionSource"), 120, QStringLiteral("Condition")},
                                            {QStringLiteral("ValueExpr"), 60, QStringLiteral("")},
                                            {QStringLiteral("Value"), 100, QStringLiteral("Value")}}});
  RateGrid = Parts().Grid({.Name = QStringLiteral("DepreciationRateGrid"),
                           .DataSet = AssetTypeDeprScheduleRateSP,
                           .Columns = {{QStringLiteral("YearNo"), 60, QStringLiteral("Year")},
                                       {QStringLiteral("DepreciationPercent"), 110, QStringLiteral("Depreciation %")},
                                       {QStringLiteral("Cumulative"), 90, QStringLiteral("Cumulative")}}});
  // What the asset does not meet shows red.
  new TRowColours(DepreciationScheduleGrid, [this](int row, int) {
    const int column = AssetTypeDeprScheduleSP->FieldByName(u"MeetsConditions").Index();
    // A null flag reads as false, so a row without an answer shows red as well.
    return TCellColours{AssetTypeDeprScheduleSP->ValueAt(row, column).toBool() ? QColor() : QColor(Qt::red), {}};
  });
  new TRowColours(ConditionGrid, [this](int row, int) {
    const int column = AssetTypeDeprScheduleConditionSP->FieldByName(u"MeetsCondition").Index();
    return TCellColours{AssetTypeDeprScheduleConditionSP->ValueAt(row, column).toBool() ? QColor() : QColor(Qt::red), {}};
  });
  Row{Column{CurrentAssetTypeRadBtn, AllRadBtn, DepreciationScheduleGrid},
      Column{QStringLiteral("Conditions"), ConditionGrid, QStringLiteral("Depreciation Rates"), RateGrid}}
      .AttachTo(Body());
  connect(CurrentAssetTypeRadBtn, &QRadioButton::toggled, this, [this](bool on) {
    // Switching toggles both buttons; answering only the one turned on keeps the list from being
    // read twice.
    if (on)
      RunGuarded(this, [this] { ShowSchedules(false); });
  });
  connect(AllRadBtn, &QRadioButton::toggled, this, [this](bool on) {
    if (on)
      RunGuarded(this, [this] { ShowSchedules(true); });
  });
  connect(AssetTypeDeprScheduleSP, &TDataSet::currentChanged, this,
          [this](int) { RunGuarded(this, [this] { scheduleMoved(); }); });
  // Comes last: it fires toggled, and the handler needs the lists, grids and connections set up
  // above.
  CurrentAssetTypeRadBtn->setChecked(true);
}

void TDepreciationScheduleSelectDlg::ShowSchedules(bool allTypes) {
  // Column 0 is the asset type, which tells rows apart only when several types are listed.
  DepreciationScheduleGrid->setColumnHidden(0, !allTypes);
  // A null type asks for the schedules of every type. If AssetTypeID is itself null, both buttons
  // send the same parameters.
  SetPickFilter(
      {{QStringLiteral("AssetID"), AssetID}, {QStringLiteral("AssetTypeID"), allTypes ? QVariant() : AssetTypeID}});
  // Run here as well as from currentChanged, so the detail lists follow even when the new list is
  // empty and has no row to move to.
  scheduleMoved();
}

void TDepreciationScheduleSelectDlg::scheduleMoved() {
  const int schedule = GetScheduleID();
  // The asset goes along because whether a condition is met depends on it; the rates below belong
  // to the schedule alone.
  OpenWith(*AssetTypeDeprScheduleConditionSP,
           {{QStringLiteral("AssetID"), AssetID}, {QStringLiteral("AssetTypeDeprScheduleID"), schedule}});
  OpenWith(*AssetTypeDeprScheduleRateSP, {{QStringLiteral("AssetTypeDeprScheduleID"), schedule}});
}

// A missing key converts to 0, so scheduleMoved then asks for the details of schedule 0.
int TDepreciationScheduleSelectDlg::GetScheduleID() const { return CurrentKey().toInt(); }
