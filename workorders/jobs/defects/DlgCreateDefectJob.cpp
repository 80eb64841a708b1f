#include "DlgCreateDefectJob.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSet.h"
#include "DeclaredEnabling.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RowColours.h"
#include "Utf8.h"

#include <QApplication>
#include <QCheckBox>
#include <QScopeGuard>
#include <QTableView>

using namespace FormBuilder;

namespace {

// The listed fields and the columns of the memory table they fill.
struct TCreateDefectJobField {
  const char16_t *Table;
  const char16_t *Listed;
  TFieldType Type;
  int Size;
};

const TCreateDefectJobField kCreateDefectJobFields[] = {
    {u"JobAssetDefectID", u"JobAssetDefectID", TFieldType::ftInteger, 0},
    {u"AssetID", u"AssetID", TFieldType::ftInteger, 0},
    {u"DefectDate", u"DefectDate", TFieldType::ftDateTime, 0},
    {u"DefectDesc", u"DefectDesc", TFieldType::ftString, 8000},
    {u"Location", u"Location", TFieldType::ftString, 200},
    {u"DefectRisk", u"DefectRiskDesc", TFieldType::ftString, 50},
    {u"Comment", u"Comment", TFieldType::ftString, 8000},
    {u"CompletedDate", u"CompletedDate", TFieldType::ftDateTime, 0},
    {u"EstimatedHours", u"EstimatedHours", TFieldType::ftFloat, 0},
    {u"ChargeRequired", u"ChargeRequired", TFieldType::ftBoolean, 0},
    {u"AssetName", u"AssetName", TFieldType::ftString, 200},
    {u"SiteID", u"SiteID", TFieldType::ftInteger, 0},
    {u"BuildingID", u"SiteBuildingID", TFieldType::ftInteger, 0},
    {u"LevelID", u"SiteBuildingLevelID", TFieldType::ftInteger, 0},
    {u"RoomID", u"SiteBuildingLevelRoomID", TFieldType::ftInteger, 0},
    {u"NewDefect", u"NewDefect", TFieldType::ftBoolean, 0},
};

} // namespace

TCreateDefectJobDlg::TCreateDefectJobDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TCreateDefectJobDlg"));
  setWindowTitle(tr("Create Defect Job"));
  resize(900, 460);
  ListDefectSP = NewStoredProc(this, "ListDefectSP", "JobAsset_ListDefect_ByJobID", MainDM->ADOConnection);
  DefectMemTbl = new TMemTable(this);
  DefectMemTbl->setObjectName(S("DefectMemTbl"));
  for (const TCreateDefectJobField &field : kCreateDefectJobFields)
    DefectMemTbl->AddField(QString::fromUtf16(field.Table), field.Type, field.Size);
  DefectMemTbl->AddField(S("L_Selected"), TFieldType::ftBoolean);
  DefectMemTbl->Open();

  TGridLink *link = nullptr;
  DefectGrid = Parts().Grid({.Name = S("DefectGrid"),
                             .DataSet = DefectMemTbl,
                             .Columns = {{S("AssetName"), 150, S("Asset")},
                                         {S("DefectDate"), 90, S("Defect Date")},
                                         {S("DefectDesc"), 220, S("Defect")},
                                         {S("Location"), 110, S("Location")},
                                         {S("ChargeRequired"), 60, S("Charge Required")},
                                         {S("Comment"), 140, S("Comment")},
                                         {S("DefectRisk"), 70, S(" Risk")},
                                         {S("L_Selected"), 50, S("Create")}}},
                            &link);
  // Only the tick is the user's to change.
  link->Model()->SetEditable(true);
  DefectGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  // Defects found by earlier jobs are grey; the selected cell stands on the
  // lightened highlight.
  new TRowColours(
      DefectGrid,
      [this](int row, int) {
        TCellColours colours;
        if (!DefectMemTbl->ValueAt(row, DefectMemTbl->FieldByName(u"NewDefect").Index()).toBool())
          colours.Text = QColor(Qt::gray);
        return colours;
      },
      TSelectedCell::BoldOnLightenedHighlight);
  CheckAllCB = new QCheckBox(tr("Check All"), Body());
  CheckAllCB->setObjectName(S("CheckAllCB"));
  connect(CheckAllCB, &QCheckBox::toggled, this, [this](bool checked) { checkAll(checked); });
  DefectGrid->setParent(Body());
  Column{DefectGrid, Row{CheckAllCB, st}}.AttachTo(Body());
  // The ticks are the user's until OK makes the job from them; the list
  // stays put while the server works.
  m_enabling = DeclareEnabling(this, {{.Target = DefectGrid, .Also = [this] { return !m_creating; }}});
}

void TCreateDefectJobDlg::LoadJob(qint64 JobID) {
  m_jobId = JobID;
  OpenWith(*ListDefectSP, {{S("JobID"), JobID}});
  for (const TCreateDefectJobField &field : kCreateDefectJobFields)
    DefectMemTbl->FieldByName(field.Table).ReadOnly = false;
  DefectMemTbl->DisableControls();
  DefectMemTbl->EmptyTable();
  for (ListDefectSP->First(); !ListDefectSP->Eof(); ListDefectSP->Next()) {
    DefectMemTbl->Append();
    for (const TCreateDefectJobField &field : kCreateDefectJobFields)
      DefectMemTbl->FieldByName(field.Table).SetValue(ListDefectSP->FieldByName(field.Listed).Value());
    DefectMemTbl->FieldByName(u"L_Selected").SetValue(false);
    DefectMemTbl->Post();
  }
  DefectMemTbl->First();
  DefectMemTbl->EnableControls();
  for (const TCreateDefectJobField &field : kCreateDefectJobFields)
    DefectMemTbl->FieldByName(field.Table).ReadOnly = true;
}

void TCreateDefectJobDlg::checkAll(bool checked) {
  const int selected = DefectMemTbl->FieldByName(u"L_Selected").Index();
  const int at = DefectMemTbl->RecNo();
  DefectMemTbl->DisableControls();
  for (DefectMemTbl->First(); !DefectMemTbl->Eof(); DefectMemTbl->Next()) {
    if (DefectMemTbl->ValueAt(DefectMemTbl->RecNo() - 1, selected).toBool() == checked)
      continue;
    DefectMemTbl->Edit();
    DefectMemTbl->FieldByName(u"L_Selected").SetValue(checked);
    DefectMemTbl->Post();
  }
  if (at > 0)
    DefectMemTbl->SetRecNo(at);
  DefectMemTbl->EnableControls();
}

void TCreateDefectJobDlg::OkClicked() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_creating = true;
  m_enabling->Apply();
  const auto restore = qScopeGuard([this] {
    m_creating = false;
    m_enabling->Apply();
    QApplication::restoreOverrideCursor();
  });
  if (DefectMemTbl->State() != TDataSetState::dsBrowse)
    DefectMemTbl->Post();
  const int selected = DefectMemTbl->FieldByName(u"L_Selected").Index();
  const int key = DefectMemTbl->FieldByName(u"JobAssetDefectID").Index();
  QStringList ticked;
  for (int row = 0; row < DefectMemTbl->RecordCount(); ++row)
    if (DefectMemTbl->ValueAt(row, selected).toBool())
      ticked << DefectMemTbl->ValueAt(row, key).toString();
  if (!ticked.isEmpty()) {
    // The server builds the job from the defects, in the order listed. A
    // refusal is shown and the dialog stays open, nothing made.
    const bool made = RunGuarded(this, [&] {
      m_created = Call(*MainDM->ADOConnection, S("JobAsset_CreateDefect"),
                       {{S("JobID"), m_jobId}, {S("JobAssetDefectIDs"), S("{%1}").arg(ticked.join(QLatin1Char(',')))}})
                      .Value(S("DefectID"))
                      .toLongLong();
    });
    if (!made)
      return;
    MessageDlg(tr("Defect job created successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  }
  accept();
}
