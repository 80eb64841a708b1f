// The asset form's pages of what hangs off an asset: attributes, components,
// child assets, depreciation, certificates, documents and comments.

#include "FrmAssetDetails.h"

#include "ADODataSet.h"
#include "AttributeInspector.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DeprRates.h"
#include "DlgDepreciationScheduleSelect.h"
#include "EditSession.h"
#include "FormBuilder.h"
#include "KeyTreeModel.h"
#include "DocumentTypes.h"
#include "FrmDocument.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

using namespace FormBuilder;

namespace {


// Columns of the child-asset tree.
const char *const kChildColumns[] = {"AssetName",      "AssetNo",         "AssetSystemDesc",   "AssetTypeDesc",
                                     "ModelNumber",    "AssetStatusDesc", "AssetConditionDesc"};

} // namespace

// --- attributes ---------------------------------------------------------------------------

void TAssetDetailsFrm::LoadAttributes() {
  if (!AdditionalFieldInsp)
    return;
  // Cancel reads the asset again once its edit is rolled back: what was
  // still being typed went with it, and must not be stored outside it.
  if (FormState == fsBrowse)
    AdditionalFieldInsp->Discard();
  const bool any = HasRecord();
  const QVariant type = any ? AssetSP->FieldByName(u"AssetTypeID").Value() : QVariant();
  // Without a record the asset goes in as null. A missing type goes in as -1, so the inspector is
  // never handed a null type.
  AdditionalFieldInsp->Load(any ? QVariant(PrimaryID) : QVariant(), type.isNull() ? QVariant(-1) : type);
  // A type without attributes has no page for them.
  const int index = DetailsPageControl->indexOf(AdditionalDetailsTS);
  const bool shown = AdditionalFieldInsp->RowCount() > 0;
  // Moves to AssetTS first; hiding the page that is showing would leave the choice of the next one
  // to QTabWidget.
  if (!shown && DetailsPageControl->currentIndex() == index)
    DetailsPageControl->setCurrentWidget(AssetTS);
  DetailsPageControl->setTabVisible(index, shown);
}

// --- components and certificates ----------------------------------------------------------

void TAssetDetailsFrm::buildComponentPage() {
  TPageParts parts = Parts();
  // Only the text 1 turns this on; an empty or any other setting leaves it off.
  const bool refresh = MainDM->GetProgramSetting(S("RefreshDropDownList")) == QLatin1String("1");
  // The component type column stores ComponentTypeID and shows ComponentTypeDesc, found through
  // ListComponentTypeSP. The datasets and both actions used on this page must be created before it
  // is built.
  QTableView *grid = parts.Grid({.Name = S("ComponentGrid"),
                                 .DataSet = AssetComponentSP,
                                 .Columns = {{.FieldName = S("ComponentTypeID"),
                                              .Width = 150,
                                              .Caption = S("Component Type"),
                                              .LookupList = ListComponentTypeSP,
                                              .LookupKey = S("ComponentTypeID"),
                                              .LookupText = S("ComponentTypeDesc"),
                                              .LookupRefresh = refresh},
                                             {S("AssetComponentDesc"), 260, S("Description")},
                                             {S("SerialNumber"), 130, S("Serial Number")},
                                             {S("ModelNumber"), 130, S("Model Number")},
                                             {S("Rating"), 100, S("Rating")}},
                                 .EditableIn = InEditing,
                                 .FocusesNewRow = true});
  ComponentTS = Column{parts.ListButtons(AddComponentAction, DeleteComponentAction, S("AddComponentBtn"),
                                         S("DeleteComponentBtn")),
                       grid}
                    .Page(S("ComponentTS"));
  AddDetailsPage(ComponentTS, S("Components"), AssetComponentSP);
}

// --- child assets ---------------------------------------------------------------------------

void TAssetDetailsFrm::buildChildAssetPage() {
  // The page is built from the data up: the actions, the memory table that holds the nodes, the
  // tree over that table, then the view on the tree. No asset is read here; that is left to
  // LoadChildAssets.
  OpenChildAssetAction = DeclareAction({.Name = S("OpenChildAssetAction"), .Text = S("Open Child Asset"),
                                        .Run = [this] { OpenChildAsset(); }});
  ExpandAllChildAction = DeclareAction({.Name = S("ExpandAllChildAction"), .Text = S("Expand All"),
                                        .Run = [this] { ExpandAllChildren(); }});
  CollapseAllAsetChildAction = DeclareAction({.Name = S("CollapseAllAsetChildAction"), .Text = S("Collapse All"),
                                              .Run = [this] { ChildAssetTV->collapseAll(); }});
  // Holds one row for each node read so far, not one for each asset: the same asset below two
  // parents has two rows with different keys.
  ChildAssetNodesMT = new TMemTable(this);
  ChildAssetNodesMT->setObjectName(S("ChildAssetNodesMT"));
  // The key is the whole path down to the node, such as 43/44/57, so it is text and grows with the
  // depth.
  ChildAssetNodesMT->AddField(S("NodeKey"), TFieldType::ftString, 1024);
  ChildAssetNodesMT->AddField(S("ParentKey"), TFieldType::ftString, 1024);
  ChildAssetNodesMT->AddField(S("AssetID"), TFieldType::ftLargeint);
  ChildAssetNodesMT->AddField(S("HasChildren"), TFieldType::ftBoolean);
  QStringList shown;
  // The column names go into the table and, in the same order, into the tree's texts. The captions
  // below pair with them by place, so a column added to kChildColumns needs its caption at the
  // same position.
  for (const char *column : kChildColumns) {
    ChildAssetNodesMT->AddField(S(column), TFieldType::ftString, 1024);
    shown << S(column);
  }
  ChildAssetNodesMT->Open();
  // Children are read on demand: the tree calls readChildAssets with the key of the node it needs
  // them for, and HasChildren tells it beforehand whether the node can be opened.
  ChildAssetTree = Session->DeclareTree({.List = ChildAssetNodesMT,
                                         .KeyField = S("NodeKey"),
                                         .ParentField = S("ParentKey"),
                                         .TextFields = shown,
                                         .Captions = {S("Asset Name"), S("Asset No"), S("Asset System"),
                                                      S("Asset Policy"), S("Model Number"), S("Status"),
                                                      S("Condition")},
                                         .ReadChildren = [this](const QVariant &path) { readChildAssets(path); },
                                         .HasChildrenField = S("HasChildren")});
  ChildAssetTV = new QTreeView(this);
  ChildAssetTV->setObjectName(S("ChildAssetTV"));
  ChildAssetTV->setSelectionBehavior(QAbstractItemView::SelectRows);
  ChildAssetTV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ChildAssetTV->setContextMenuPolicy(Qt::ActionsContextMenu);
  ChildAssetTV->addAction(OpenChildAssetAction);
  ChildAssetTree->ShowIn(ChildAssetTV);
  ChildAssetTV->header()->resizeSection(0, 240);
  connect(ChildAssetTV, &QTreeView::doubleClicked, this, [this] { OpenChildAssetAction->trigger(); });
  TPageParts parts = Parts();
  ChildAssetTS = Column{Row{parts.Button(ExpandAllChildAction, S("ExpandAllChildBtn")),
                            parts.Button(CollapseAllAsetChildAction, S("CollapseAllAsetChildBtn")), st},
                        ChildAssetTV}
                     .Page(S("ChildAssetTS"));
  // Added without a dataset, unlike the components page; LoadChildAssets writes the count into the
  // caption itself.
  AddDetailsPage(ChildAssetTS, S("Child Assets (0)"));
}

// Starts the tree over for the current record. Only the first level is asked for here, with a null
// path, and a PrimaryID of 0 leaves the tree empty. Emptying the table also drops the deeper
// levels opened before.
void TAssetDetailsFrm::LoadChildAssets() {
  if (!ChildAssetTree)
    return;
  {
    // The tree follows the assets once, when they are all in.
    ChildAssetNodesMT->DisableControls();
    // The guard switches the table back on even when the read throws. Its block ends before the
    // caption is set, so the tree has caught up when rowCount is asked for the number of direct
    // children.
    const auto resume = qScopeGuard([this] { ChildAssetNodesMT->EnableControls(); });
    ChildAssetNodesMT->EmptyTable();
    if (PrimaryID > 0)
      readChildAssets(QVariant());
  }
  DetailsPageControl->setTabText(DetailsPageControl->indexOf(ChildAssetTS),
                                 S("Child Assets (") + QString::number(ChildAssetTree->rowCount()) + S(")"));
}

// A node's path is the keys of the assets from below this one down to it
// ("43/44"). An asset that already stands above a node is shown there but
// not opened, so parents that loop (written before the database refused
// them) cannot make the tree endless.
void TAssetDetailsFrm::readChildAssets(const QVariant &path) {
  // A null path becomes empty text, so above is empty and the children of PrimaryID are asked for.
  // With 43/44 the list is 43 and 44, and the children of 44 are read.
  const QString up = path.toString();
  const QStringList above = up.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  TADOStoredProc &rows = *GetChildAssetSP;
  OpenWith(rows, {{S("AssetID"), above.isEmpty() ? PrimaryID : above.last().toLongLong()}});
  const auto closer = qScopeGuard([&rows] { rows.Close(); });
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const QString asset = rows.FieldByName(u"AssetID").AsString();
    ChildAssetNodesMT->Append();
    // Asset 57 below 43/44 gets the key 43/44/57; directly below the form's own asset it is just
    // 57, with a null parent.
    ChildAssetNodesMT->FieldByName(u"NodeKey").SetValue(up.isEmpty() ? asset : up + QLatin1Char('/') + asset);
    ChildAssetNodesMT->FieldByName(u"ParentKey").SetValue(up.isEmpty() ? QVariant() : QVariant(up));
    ChildAssetNodesMT->FieldByName(u"AssetID").SetValue(rows.FieldByName(u"AssetID").Value());
    // Marks a node as one that may be opened, without looking whether it has children. The path
    // leaves out the form's own asset, so that one is compared separately. On asset 42, a child 43
    // below 43/44 is listed as 43/44/43 but marked false, and so is a child 42.
    ChildAssetNodesMT->FieldByName(u"HasChildren")
        .SetValue(asset != QString::number(PrimaryID) && !above.contains(asset));
    for (const char *column : kChildColumns)
      ChildAssetNodesMT->FieldByName(S(column)).SetValue(rows.FieldByName(S(column)).AsString());
    ChildAssetNodesMT->Post();
  }
}

// Opens the tree breadth first: level holds the nodes of one depth and next gathers their
// children, until a depth has none. A node not read yet costs a procedure call, so a large tree
// takes many.
void TAssetDetailsFrm::ExpandAllChildren() {
  // Level by level, each opening reading the node's children; a node whose
  // asset stands above it has none to open.
  std::vector<QModelIndex> level;
  for (int i = 0; i < ChildAssetTree->rowCount(); ++i)
    level.push_back(ChildAssetTree->index(i, 0));
  while (!level.empty()) {
    std::vector<QModelIndex> next;
    for (const QModelIndex &node : level) {
      if (!ChildAssetTree->hasChildren(node))
        continue;
      // Opened before its rows are counted, since the opening is what reads them.
      ChildAssetTV->expand(node);
      for (int i = 0; i < ChildAssetTree->rowCount(node); ++i)
        next.push_back(ChildAssetTree->index(i, 0, node));
    }
    level = std::move(next);
  }
}

// Opens the record form on the asset of the current node. The tree index is turned into a row of
// ChildAssetNodesMT, which keeps the AssetID beside the path key; a negative row means there is no
// node to open.
void TAssetDetailsFrm::OpenChildAsset() {
  const int row = ChildAssetTree->ListRowOf(ChildAssetTV->currentIndex());
  if (row < 0)
    return;
  OpenRecordFormOnRecord(objectName(), ChildAssetNodesMT->ValueAt(row, ChildAssetNodesMT->FieldByName(u"AssetID").Index())
                                           .toLongLong());
}

// --- depreciation ---------------------------------------------------------------------------

void TAssetDetailsFrm::buildDepreciationPages() {
  // Two pages are built here but only TabSheet1 is added. DepreciationTS is added by
  // buildOtherPages, so this must run before it, and DeprRates must already exist because its two
  // actions get buttons here.
  TPageParts parts = Parts();
  TFormFields f(*Fields, this);
  GenerateDepreciationAction = DeclareAction({.Name = S("GenerateDepreciationAction"), .Text = S("Generate Schedule"),
                                              .Run = [this] { DeprBtnClick(); }, .EnabledIn = InEditing,
                                              .NeedsRecord = true});
  DeprPanel = FormBuilder::Form{f.Money(S("PurchasePrice"), S("Purchase Price"), S("DeprPurchasePriceEdit")),
                                f.Date(S("DeprStartDate"), S("Depreciation Start"), S("DeprStartDateEdit")),
                                f.Money(S("DeprAdjustment"), S("Opening Book Value"), S("DeprAdjustmentEdit")),
                                f.Number(S("DeprPercent"), S("%"), S("DeprPercentEdit")),
                                f.Check(S("DeprDV"), S("Diminishing Value"), S("DeprDVCB")),
                                parts.Button(GenerateDepreciationAction, S("DeprBtn")), st}
                  .Page(S("DeprPanel"));
  Parts().EnabledIn(DeprPanel, InEditing);
  QTableView *grid = parts.Grid({.Name = S("DeprGrid"),
                                 .DataSet = DeprSP,
                                 .Columns = {{S("FinancialYear"), 160, S("Financial Year")},
                                             {S("StartBookValue"), 140, S("Opening Book Value")},
                                             {S("AmountDepr"), 140, S("Amount Depreciated")},
                                             {S("EndBookValue"), 140, S("Closing Book Value")},
                                             {S("PercentDepr"), 130, S("Percent Depreciated")},
                                             {S("DV"), 50, S("DV")},
                                             {S("Claimed"), 70, S("Claimed")}}});
  AccumDeprLbl = parts.Label(S("AccumDeprLbl"));
  // Never typed (see declareStateRights).
  const auto computed = [&](const char *field, const char *label) {
    return f.Money(S(field), S(label), S(field) + S("Edit"));
  };
  DeprFPanel = FormBuilder::Form{S("Accum Deprec"), AccumDeprLbl,
                                 f.Date(S("DisposalDate"), S("Disposal Date"), S("DeprDisposalDateEdit")),
                                 f.Money(S("SalePrice"), S("Sale Price"), S("SalePriceEdit")), br,
                                 computed("DeprClaim", "Loss on Disposal"),
                                 computed("DeprRefund", "Depreciation Recovered"),
                                 computed("DeprCapital", "Capital Gain"), st}
                   .Page(S("DeprFPanel"));
  Parts().EnabledIn(DeprFPanel, InEditing);
  TabSheet1 = Column{DeprPanel, grid, DeprFPanel}.Page(S("TabSheet1"));
  AddDetailsPage(TabSheet1, S("Depreciation"));

  // The asset's own rates, copied from a schedule of its type.
  ApplyDepreciationScheduleAction =
      DeclareAction({.Name = S("ApplyDepreciationScheduleAction"), .Text = S("Apply Depreciation Schedule"),
                     .Run = [this] { ApplyDepreciationScheduleActionExecute(); }, .EnabledIn = InEditing,
                     .NeedsRecord = true});
  // DepreciationAmount is worked out by RecalculateDeprRates from the other rate columns, the
  // purchase price and the initial percent.
  QTableView *rates = parts.Grid({.Name = S("DepreciationGrid"),
                                  .DataSet = AssetDeprRateSP,
                                  .Columns = {{S("YearNo"), 70, S("Year No")},
                                              {S("DepreciationPercent"), 110, S("Depreciation %")},
                                              {S("Cumulative"), 80, S("Cumulative")},
                                              {S("DepreciationAmount"), 140, S("Depreciation Amount")}},
                                  .EditableIn = InEditing});
  QWidget *ratePanel = FormBuilder::Form{parts.Button(ApplyDepreciationScheduleAction),
                                         f.Number(S("DeprInitialPercent"), S("Initial Value"), S("DeprInitialPercentEdit")),
                                         st}
                           .Page(S("DepreciationPnl"));
  Parts().EnabledIn(ratePanel, InEditing);
  DepreciationTS = Column{ratePanel,
                          parts.ListButtons(DeprRates->NewAction, DeprRates->DeleteAction, S("AddDeprRateBtn"),
                                            S("DeleteDeprRateBtn")),
                          rates}
                       .Page(S("DepreciationTS"));
}

// Has the database generate the schedule, then reads the result. The order counts: what is still
// in an editor is committed before the check, and the asset is posted before the procedure runs,
// because the call passes only the AssetID and none of the values typed.
void TAssetDetailsFrm::DeprBtnClick() {
  Session->CommitEditors();
  // Either date will do, but the price is required: a price with only an InstallationDate passes,
  // a price with neither date is refused.
  if (AssetSP->FieldByName(u"PurchasePrice").IsNull() ||
      (AssetSP->FieldByName(u"InstallationDate").IsNull() && AssetSP->FieldByName(u"DeprStartDate").IsNull())) {
    MessageDlg(tr("To generate a Depreciation Schedule you must enter at least a Purchase Price and an Installation "
                  "Date or Depreciation Start Date"),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  if (AssetSP->State() != TDataSetState::dsBrowse)
    AssetSP->Post();
  Session->Call(S("Asset_GenerateDepr_ByAssetID"), {{S("AssetID"), PrimaryID}});
  ReadNow(DeprSP);
  DeprSP->Requery();
  AssetSP->Requery();
}

// Adds up AmountDepr over the claimed years only: 1000 and 800 claimed with 640 unclaimed show as
// 1800. The rows are read by number instead of by moving through DeprSP, and an empty amount
// counts as zero.
void TAssetDetailsFrm::showAccumulatedDepreciation() {
  TMoney sum;
  const int amount = DeprSP->FieldByName(u"AmountDepr").Index();
  const int claimed = DeprSP->FieldByName(u"Claimed").Index();
  for (int row = 0; row < DeprSP->RecordCount(); ++row)
    if (DeprSP->ValueAt(row, claimed).toBool())
      sum += DeprSP->ValueAt(row, amount).value<TMoney>();
  AccumDeprLbl->setText(MainDM->FormatCurrency(sum));
}

void TAssetDetailsFrm::checkDeprStartDate(TField &field) {
  if (!InInsertOrEditState())
    return;
  // An emptied date is asked about as the zero date, which no year holds.
  const QDate date = field.IsNull() ? QDate(1899, 12, 30) : field.AsDate();
  // Passed goes in as true and is read back under the same name as the procedure's answer. The
  // question depends on the date alone, so it is asked on the main connection.
  const bool passed = Call(*MainDM->ADOConnection, S("Asset_DeprCheckFYOpen_ByDate"),
                           {{S("StartDate"), date}, {S("Passed"), true}})
                          .Value(S("Passed"))
                          .toBool();
  if (!passed) {
    MessageDlg(tr("The Depreciation Start Date must be during an active Financial Year"), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
    Abort();
  }
}

// Works out DepreciationAmount for all rate rows together. The first walk collects the percents
// and Cumulative flags, DepreciationRateAmounts turns them into amounts, and the second walk
// writes these by position, so both walks must meet the rows in the same order. It does nothing
// outside insert and edit, or when the asset or the rate list is closed or empty.
void TAssetDetailsFrm::RecalculateDeprRates() {
  if (m_recalculating || !AssetSP->Active() || AssetSP->IsEmpty() || !AssetDeprRateSP->Active() ||
      AssetDeprRateSP->IsEmpty() || !InInsertOrEditState())
    return;
  // Editing and posting the rows below can lead back here; the flag makes such a nested call
  // return at once, and it is released even on an exception.
  const QScopedValueRollback<bool> release(m_recalculating, true);
  TDataSet &rates = *AssetDeprRateSP;
  const bool wasEditing = rates.State() != TDataSetState::dsBrowse;
  // A row still being edited is settled before the walk moves off it. wasEditing has to be taken
  // first, so that the last step can put the row back into edit.
  rates.CheckBrowseMode();
  const int current = rates.RecNo();
  std::vector<TDeprRate> rows;
  for (rates.First(); !rates.Eof(); rates.Next())
    rows.push_back({rates.FieldByName(u"DepreciationPercent").AsCurrency(), rates.FieldByName(u"Cumulative").AsBoolean()});
  const std::vector<TMoney> amounts =
      DepreciationRateAmounts(AssetSP->FieldByName(u"PurchasePrice").AsCurrency(),
                              AssetSP->FieldByName(u"DeprInitialPercent").AsCurrency(), rows,
                              MainDM->GetProgramSetting(S("RoundingType")));
  size_t i = 0;
  for (rates.First(); !rates.Eof() && i < amounts.size(); rates.Next(), ++i) {
    // An amount that has not changed is not posted again. The null test is needed because an empty
    // amount reads as zero and would pass for a computed zero.
    if (!rates.FieldByName(u"DepreciationAmount").IsNull() &&
        rates.FieldByName(u"DepreciationAmount").AsCurrency() == amounts[i])
      continue;
    rates.Edit();
    rates.FieldByName(u"DepreciationAmount").SetAsCurrency(amounts[i]);
    rates.Post();
  }
  if (current > 0)
    rates.SetRecNo(current);
  if (wasEditing)
    rates.Edit();
}

// Replaces the asset's own rates with a copy of a chosen schedule's. The rates are not touched
// until the dialog is accepted and the question answered with yes; then the old rows go, the
// initial percent and the new rows are copied, and the amounts come last.
void TAssetDetailsFrm::ApplyDepreciationScheduleActionExecute() {
  // The dialog's procedures judge the asset as stored on the form's connection, so typed values
  // count only once they are posted.
  if (AssetSP->State() != TDataSetState::dsBrowse)
    AssetSP->Post();
  TDepreciationScheduleSelectDlg dialog(this, FormConnection, PrimaryID, AssetSP->FieldByName(u"AssetTypeID").Value());
  if (dialog.exec() != QDialog::Accepted)
    return;
  if (MessageDlg(tr("Are you sure you would like to replace the existing depreciation schedule for this asset?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  ReadNow(AssetDeprRateSP);
  TDataSet &rates = *AssetDeprRateSP;
  // A row half typed is dropped, not posted, since every row is deleted next.
  if (rates.State() != TDataSetState::dsBrowse)
    rates.Cancel();
  rates.First();
  // Each Delete makes a remaining row current, so the loop runs until the list is empty and needs
  // no Next.
  while (!rates.IsEmpty())
    rates.Delete();
  AssetSP->Edit();
  // The dialog object lives until this method ends, with its lists still on the chosen schedule,
  // so percent and rates are taken from there without another read.
  AssetSP->FieldByName(u"DeprInitialPercent").SetValue(dialog.AssetTypeDeprScheduleSP->FieldByName(u"InitialValuePercent").Value());
  TDataSet &source = *dialog.AssetTypeDeprScheduleRateSP;
  for (source.First(); !source.Eof(); source.Next()) {
    DeprRates->NewRow();
    rates.FieldByName(u"YearNo").SetValue(source.FieldByName(u"YearNo").Value());
    rates.FieldByName(u"DepreciationPercent").SetValue(source.FieldByName(u"DepreciationPercent").Value());
    rates.FieldByName(u"Cumulative").SetValue(source.FieldByName(u"Cumulative").Value());
    rates.Post();
  }
  // Runs once the initial percent and all the rates are in place; the copy brings no
  // DepreciationAmount, so the amounts are worked out here.
  RecalculateDeprRates();
}

// --- certificates, documents, comments ------------------------------------------------------

void TAssetDetailsFrm::buildOtherPages() {
  // Adds the remaining pages, ending with DepreciationTS, which buildDepreciationPages must have
  // built by now. Only the certificates are laid out here; Document and Comments supply pages of
  // their own.
  TPageParts parts = Parts();
  const bool refresh = MainDM->GetProgramSetting(S("RefreshDropDownList")) == QLatin1String("1");
  QTableView *certificates = parts.Grid({.Name = S("CertificateGrid"),
                                         .DataSet = AssetCertificateSP,
                                         .Columns = {{.FieldName = S("CertificateID"),
                                                      .Width = 320,
                                                      .Caption = S("Certificate"),
                                                      .LookupList = LU_CertificateSP,
                                                      .LookupKey = S("CertificateID"),
                                                      .LookupText = S("CertificateDesc"),
                                                      .LookupRefresh = refresh}},
                                         .EditableIn = InEditing});
  CertificateTS = Column{parts.ListButtons(AddCertificationAction, DeleteCertificateAction, S("AddCertificationBtn"),
                                           S("DeleteCertificateBtn")),
                         certificates}
                      .Page(S("CertificateTS"));
  AddDetailsPage(CertificateTS, S("Certificates"), AssetCertificateSP);
  Document = new TDocument(this, {.Kind = dtAsset});
  DocumentTS = Document->Page();
  CommentTS = Comments->AddPage();
  // The rates are shown, on their own page, so that a schedule applied can
  // be seen and adjusted.
  AddDetailsPage(DepreciationTS, S("Depreciation Rates"));
  // The rates and the lists the links need are read with the record
  // whatever page shows.
  for (TDataSet *list : {static_cast<TDataSet *>(AssetDeprRateSP), static_cast<TDataSet *>(ContractScheduleSP)})
    ReadAtOnce(list);
}
