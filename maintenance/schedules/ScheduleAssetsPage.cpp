/*
 * Builds the schedule form's asset list, its grid, actions and enabling rules, and carries out
 * adding, removing, transferring and reordering assets. The methods check for themselves that the
 * schedule is being edited, then change the data: adding, removing and transferring through
 * procedure calls on the form's session, reordering by posting OrderIndex on the list's own
 * dataset. After the procedure calls the list and the checks' frequencies are read again, because
 * the rows in memory don't follow what a procedure changed. The form, its session and its current
 * schedule ID are shared state, and the checks page must exist before the first change.
 */
#include "ScheduleAssetsPage.h"

#include "DlgSelectSchedule.h"
#include "FrmScheduleDetails.h"
#include "ScheduleChecksPage.h"

#include "ADODataSet.h"
#include "DlgAssetSelect.h"
#include "EditSession.h"
#include "FormBuilder.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QScopeGuard>
#include <QTableView>
#include <algorithm>

using namespace FormBuilder;

// The form is the page's QObject parent and destroys it, so the reference to the form stays valid.
// The order matters: dataset first, then the actions that link to it, then the rights, grid and
// buttons, which take these pointers by value.
TScheduleAssetsPage::TScheduleAssetsPage(TScheduleDetailsFrm &form) : QObject(&form), m_form(form) {
  setObjectName(S("ScheduleAssetsPage"));
  ScheduleAssetSP = form.DeclareRecordDataSet("ScheduleAssetSP", "ScheduleAsset_Details_ByScheduleID");
  AddScheduleAssetAction = form.DeclareAction({.Name = S("AddScheduleAssetAction"),
                                               .Text = S("Add Asset to Schedule"),
                                               .Run = [this] { AddAssets(); },
                                               .EnabledIn = InEditing,
                                               .NeedsRecord = true});
  RemoveScheduleAssetAction = form.DeclareAction({.Name = S("RemoveScheduleAssetAction"),
                                                  .Text = S("Remove Asset"),
                                                  .Run = [this] { RemoveAssets(); },
                                                  .EnabledIn = InEditing,
                                                  .ToolTip = S("Remove Scheduled Asset"),
                                                  .NeedsRecord = true});
  DetachScheduleAssetAction = form.DeclareAction({.Name = S("DetachScheduleAssetAction"),
                                                  .Text = S("Transfer Asset"),
                                                  .Run = [this] { TransferAssets(); },
                                                  .EnabledIn = InEditing,
                                                  .ToolTip = S("Transfer Scheduled Asset"),
                                                  .NeedsRecord = true});
  // Moves are part of the edit too: in browse they would write past the
  // schedule's lock and outside any transaction.
  AssetMoveUpAction = form.DeclareAction({.Name = S("AssetMoveUpAction"),
                                          .Text = S("Move Up"),
                                          .Run = [this] { MoveAsset(-1); },
                                          .EnabledIn = InEditing,
                                          .NeedsRecord = true});
  AssetMoveDownAction = form.DeclareAction({.Name = S("AssetMoveDownAction"),
                                            .Text = S("Move Down"),
                                            .Run = [this] { MoveAsset(1); },
                                            .EnabledIn = InEditing,
                                            .NeedsRecord = true});
  // Describes a link from the current asset row to another form. Part and its key are optional and
  // stay empty strings when left out: the asset link passes just AssetID, while the building link
  // opens the site by SiteID and names the part "Building" with SiteBuildingID.
  const auto link = [this](const char *form, const char *right, const char *key, const char *part = nullptr,
                           const char *partKey = nullptr) {
    return TLinkDecl{.Form = S(form),
                     .KeyField = S(key),
                     .Right = S(right),
                     .Part = part ? S(part) : QString(),
                     .PartKeyField = partKey ? S(partKey) : QString(),
                     .Source = ScheduleAssetSP,
                     .EnabledWhen = TLinkEnabling::WithKey};
  };
  OpenAssetAction = form.DeclareLinkAction({.Name = S("OpenAssetAction"), .Text = S("Open Asset"), .Category = S("AssetGrid")},
                                           link("TAssetDetailsFrm", "OpenAssetDetailsAction", "AssetID"));
  OpenAssetTypeAction =
      form.DeclareLinkAction({.Name = S("OpenAssetTypeAction"), .Text = S("Open Asset Type"), .Category = S("AssetGrid")},
                             link("TAssetTypeDetailsFrm", "OpenAssetTypeDetailAction", "AssetTypeID"));
  OpenBuildingAction =
      form.DeclareLinkAction({.Name = S("OpenBuildingAction"), .Text = S("Open Building"), .Category = S("AssetGrid")},
                             link("TSiteDetailsFrm", "OpenSiteDetailsAction", "SiteID", "Building", "SiteBuildingID"));

  // True while the current row has a neighbour to change places with, in spite of the name. RecNo
  // counts from 1: of three rows, row 1 gives false for up and true for down, row 3 the reverse. A
  // RecNo below 1 gives false for both.
  const auto atEnd = [this](bool last) {
    const int row = ScheduleAssetSP->RecNo();
    return row >= 1 && (last ? row < ScheduleAssetSP->RecordCount() : row > 1);
  };
  // Adding has no RowOf, since it must work on an empty list; the other four actions are tied to a
  // row of the asset list. The move actions also ask for a neighbour in their direction.
  form.DeclareStateRights()->Add(
      {{.Target = AssetMoveUpAction, .In = InEditing, .Rights = {S("AssetMoveUpAction")}, .RowOf = ScheduleAssetSP,
        .Also = [atEnd] { return atEnd(false); }},
       {.Target = AssetMoveDownAction, .In = InEditing, .Rights = {S("AssetMoveDownAction")}, .RowOf = ScheduleAssetSP,
        .Also = [atEnd] { return atEnd(true); }},
       {.Target = AddScheduleAssetAction, .In = InEditing, .Rights = {S("AddScheduleAssetAction")}},
       {.Target = RemoveScheduleAssetAction, .In = InEditing, .Rights = {S("RemoveScheduleAssetAction")},
        .RowOf = ScheduleAssetSP},
       {.Target = DetachScheduleAssetAction, .In = InEditing, .Rights = {S("DetachScheduleAssetAction")},
        .RowOf = ScheduleAssetSP}});

  TPageParts parts = form.Parts();
  AssetGrid = parts.Grid({.Name = S("AssetGrid"),
                          .DataSet = ScheduleAssetSP,
                          .Columns = {{S("AssetNo"), 80, S("Asset No")},
                                      {S("AssetName"), 200, S("Asset Name")},
                                      {S("Barcode"), 80, S("Barcode")},
                                      {S("GroupDesc"), 110, S("System Group")},
                                      {S("AssetSystemDesc"), 110, S("Asset System")},
                                      {S("AssetTypeDesc"), 130, S("Asset Policy")},
                                      {S("Quantity"), 50, S("Qty")},
                                      {S("InstallationDate"), 100, S("Installation Date")},
                                      {S("BuildingName"), 110, S("Building")},
                                      {S("LevelName"), 80, S("Level")},
                                      {S("RoomName"), 80, S("Room")}},
                          .DoubleClick = OpenAssetAction,
                          .Menu = {OpenAssetAction, OpenAssetTypeAction, OpenBuildingAction}});
  // Whole-row selection is needed by SelectedKeys: Qt's selectedRows() returns just the rows in
  // which all columns are selected, so selecting single cells would yield nothing there.
  AssetGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  AssetGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  AssetsTS = Column{parts.ListButtons(AddScheduleAssetAction, RemoveScheduleAssetAction, S("AddScheduleAssetBtn"),
                                      S("RemoveScheduleAssetBtn"),
                                      {DetachScheduleAssetAction, AssetMoveUpAction, AssetMoveDownAction}),
                    AssetGrid}
                 .Page(S("AssetsTS"));
}

// The form's state alone is not enough: the procedures take the schedule's ID, so a record without
// a positive one counts as not editable here.
bool TScheduleAssetsPage::editing() const {
  return (m_form.FormState == fsInsert || m_form.FormState == fsEdit) && m_form.PrimaryID > 0;
}

// Brings the page back in line with the server after assets have changed. The checks' frequencies
// are read again with them. siteRule tells whether the form should also decide anew if site and
// building are fixed, which depends on the schedule having assets.
void TScheduleAssetsPage::reread(bool siteRule) {
  ScheduleAssetSP->Requery();
  m_form.ChecksPage->ScheduleFrequencySP->Requery();
  // The selection goes by row position, and after the requery the same position may hold another
  // asset. The model is null for a view that has no model yet.
  if (AssetGrid->selectionModel())
    AssetGrid->selectionModel()->clearSelection();
  if (siteRule)
    m_form.ApplySiteRule();
}

// Returns the ScheduleAssetID of the selected rows, or of the current row when nothing is
// selected, so an action works without an explicit selection. The result is empty just when the
// list is closed or has no rows.
QVariantList TScheduleAssetsPage::SelectedKeys() const {
  QVariantList keys;
  if (!ScheduleAssetSP->Active() || ScheduleAssetSP->IsEmpty())
    return keys;
  const int key = ScheduleAssetSP->FieldByName(u"ScheduleAssetID").Index();
  QList<int> rows;
  if (AssetGrid->selectionModel())
    for (const QModelIndex &index : AssetGrid->selectionModel()->selectedRows())
      rows << index.row();
  // Qt gives no row order for a selection; sorting makes the calls follow the grid. Rows 4 and 1
  // picked in that order are handled as 1, then 4.
  std::sort(rows.begin(), rows.end());
  for (int row : rows)
    keys << ScheduleAssetSP->ValueAt(row, key);
  if (keys.isEmpty())
    keys << ScheduleAssetSP->FieldByName(u"ScheduleAssetID").Value();
  return keys;
}

void TScheduleAssetsPage::AddAssets() {
  if (!editing())
    return;
  TDataSet &schedule = *m_form.ScheduleDetailsSP;
  // The server checks the asset against the site as typed.
  if (schedule.State() != TDataSetState::dsBrowse)
    schedule.Post();
  // Read inside the edit, so that assets just added are not offered again.
  TADOStoredProc *place = NewStoredProc(this, "ListAssetBySiteSP", "Asset_List_BySiteIDAssetSystemID",
                                        m_form.ScheduleConnection);
  // The list has the page as its owner and would otherwise pile up with every call; the guard
  // frees it on each way out.
  const auto freePlace = qScopeGuard([place] { delete place; });
  SetInputs(*place, {{S("SiteID"), schedule.FieldByName(u"SiteID").Value()},
                     {S("SiteBuildingID"), schedule.FieldByName(u"SiteBuildingID").Value()},
                     {S("ScheduleID"), m_form.PrimaryID}});
  place->Open();
  QVariantList assets;
  // A picked record is taken only if its key is found in the list that was just read for this
  // site, building and schedule.
  for (const TPickedRecord &asset : PickRecordsAmong(&m_form, S("TAssetSelectDlg"), *place))
    if (place->Locate(S("AssetID"), asset.Key))
      assets << asset.Key;
  AddAssetIDs(assets);
}

// Adds the given assets without asking, each with the service provider the schedule's dataset
// holds at this moment, saved or not. An empty list makes no calls but still rereads the page.
void TScheduleAssetsPage::AddAssetIDs(const QVariantList &assets) {
  if (!editing())
    return;
  const QVariant provider = m_form.ScheduleDetailsSP->FieldByName(u"ServiceProviderCompanyID").Value();
  for (const QVariant &asset : assets)
    m_form.Session->Call(S("ScheduleAsset_Add_ByScheduleIDAssetID"),
                         {{S("ScheduleID"), m_form.PrimaryID}, {S("AssetID"), asset}, {S("ServiceProviderID"), provider}});
  reread(true);
}

void TScheduleAssetsPage::RemoveAssets() {
  if (!editing() || !ScheduleAssetSP->Active() || ScheduleAssetSP->IsEmpty())
    return;
  if (MessageDlg(S("Are you sure you would like to remove the current asset from the schedule?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, &m_form) != mrYes)
    return;
  // The keys are gathered before anything is posted or removed, so the loop doesn't depend on the
  // cursor or the selection staying put.
  const QVariantList keys = SelectedKeys();
  m_form.Session->PostAll();
  for (const QVariant &key : keys)
    m_form.Session->Call(S("ScheduleAsset_Remove_ByScheduleIDAssetID"), {{S("ScheduleAssetID"), key}});
  reread(true);
}

void TScheduleAssetsPage::TransferAssets() {
  if (!editing() || !ScheduleAssetSP->Active() || ScheduleAssetSP->IsEmpty())
    return;
  // Taken before the dialog opens, so the assets transferred are those selected when the action
  // was started.
  const QVariantList keys = SelectedKeys();
  TSelectScheduleDlg dialog(&m_form);
  dialog.SetScheduleID(m_form.PrimaryID);
  dialog.SetSiteID(m_form.ScheduleDetailsSP->FieldByName(u"SiteID").AsLargeInt());
  if (dialog.exec() != QDialog::Accepted)
    return;
  if (dialog.IsEmpty()) {
    MessageDlg(S("There are no available schedule to attach this asset to"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               &m_form);
    return;
  }
  const qint64 target = dialog.ScheduleID();
  for (const QVariant &key : keys)
    m_form.Session->Call(S("ScheduleAsset_AttachToNewSchedule"),
                         {{S("ScheduleAssetID"), key}, {S("FromScheduleID"), m_form.PrimaryID}, {S("ToScheduleID"), target}});
  // The site stays as it was: a transfer leaves its enabling alone.
  reread(false);
}

// Moves the current asset by one place, -1 up or 1 down, by exchanging OrderIndex with the
// neighbour. With 10 and 20 in rows 1 and 2, moving row 2 up writes 20 to row 1 and 10 to row 2.
// If both hold 5, moving down leaves the neighbour at 5 and gives the moved asset 6.
void TScheduleAssetsPage::MoveAsset(int step) {
  TDataSet &assets = *ScheduleAssetSP;
  if (!editing() || !assets.Active() || assets.IsEmpty())
    return;
  const int at = assets.RecNo();
  const int other = at + step;
  // The first row can't go up nor the last one down; this holds even if the action's enabling is
  // out of date.
  if (other < 1 || other > assets.RecordCount())
    return;
  const int order = assets.FieldByName(u"OrderIndex").AsInteger();
  // Fields are read from the current row, so the asset's own order has to be read before the
  // cursor goes to the neighbour.
  assets.SetRecNo(other);
  const int otherOrder = assets.FieldByName(u"OrderIndex").AsInteger();
  const qint64 passed = assets.FieldByName(u"ScheduleAssetID").AsLargeInt();
  // Swapped; rows of one place get places of their own.
  const int moved = otherOrder != order ? otherOrder : order + step;
  assets.Edit();
  assets.FieldByName(u"OrderIndex").SetValue(order);
  assets.Post();
  assets.SetRecNo(at);
  assets.Edit();
  assets.FieldByName(u"OrderIndex").SetValue(moved);
  assets.Post();
  assets.Requery();
  assets.Locate(S("ScheduleAssetID"), passed);
}
