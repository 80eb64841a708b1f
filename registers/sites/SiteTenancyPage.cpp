#include "SiteTenancyPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DlgSelectSiteBuildingLevelRoom.h"
#include "FieldBindings.h"
#include "FlowLayout.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmSiteDetails.h"
#include "Money.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {
const QString kLeaseForm = QStringLiteral("TLeaseFrm");

double number(const QVariant &value) {
  return value.userType() == qMetaTypeId<TMoney>() ? value.value<TMoney>().ToDouble() : value.toDouble();
}

// The summed fields of the footer and their decimals.
struct Summed {
  const char *field;
  int decimals;
};
constexpr Summed kSummed[] = {{"GrossAreaSqm", 2}, {"NettAreaSqm", 2}, {"Storage", 2},
                              {"OtherSpace", 2},   {"NoOfCarPark", 0}, {"xOccupiedCarPark", 0}};
} // namespace

TSiteTenancyPage::TSiteTenancyPage(TSiteDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("SiteTenancyPage"));
  SiteTenancySP = form->DeclareRecordDataSet("SiteTenancySP", "Site_Tenancy_BySiteID");
  SiteTenancyServiceSP = form->DeclareDetailDataSet("SiteTenancyServiceSP", "SiteTenancy_ListServices_BySiteTenancyID",
                                                    SiteTenancySP, "SiteTenancyID");
  Tenancies = new TChildList(form->Session, SiteTenancySP,
                             {.TableName = S("SiteTenancy"),
                              .KeyField = S("SiteTenancyID"),
                              .ParentField = S("SiteID"),
                              .Noun = S("Tenancy"),
                              .DeleteQuestion = S("Are you sure you would like to delete the selected site tenancy?"),
                              .DeleteRefusal = S("Failed to delete the selected site tenancy."),
                              .InitRow = [](TDataSet &ds) { ds.FieldByName(u"InActive").SetValue(false); }});
  NewServiceAction = form->DeclareAction({.Name = S("NewServiceAction"),
                                          .Text = S("Add"),
                                          .Run = [this] { NewServiceActionExecute(); },
                                          .EnabledIn = InEditing,
                                          .ToolTip = S("Add a location to the tenancy's services")});
  DeleteServiceAction = form->DeclareAction({.Name = S("DeleteServiceAction"),
                                             .Text = S("Remove"),
                                             .Run = [this] { DeleteServiceActionExecute(); },
                                             .EnabledIn = InEditing,
                                             .ToolTip = S("Remove the location from the tenancy's services")});
  OpenLeaseAction = form->DeclareAction({.Name = S("OpenLeaseAction"),
                                         .Text = S("Open Lease"),
                                         .Run = [this] { OpenLeaseActionExecute(); },
                                         .Category = S("TenancyGrid")});

  TPageParts parts = form->Parts();
  const auto column = [](const char *field, int width, const char *caption) {
    return TGridColumn{.FieldName = S(field), .Width = width, .Caption = S(caption)};
  };
  TenancyGrid = parts.Grid({.Name = S("TenancyGrid"),
                            .DataSet = SiteTenancySP,
                            .Columns = {{.FieldName = S("SiteBuildingID"),
                                         .Width = 150,
                                         .Caption = S("Building"),
                                         .LookupList = form->ListBuildingSP,
                                         .LookupKey = S("SiteBuildingID"),
                                         .LookupText = S("BuildingName")},
                                        column("TenancyName", 170, "Tenancy Name"),
                                        column("GrossAreaSqm", 80, "GLA (sqm)"),
                                        column("NettAreaSqm", 80, "NLA (sqm)"),
                                        column("Storage", 80, "Storage (sqm)"),
                                        column("OtherSpace", 80, "Other (sqm)"),
                                        column("NoOfCarPark", 70, "Car Parks\nAllocated"),
                                        column("xOccupiedCarPark", 70, "Car Parks\nOccupied"),
                                        column("PercentOfTotalNettArea", 70, "% of\nTotal NLA"),
                                        column("VacantSpace", 55, "Vacant"),
                                        column("xLeaseID", 60, "Lease ID"),
                                        column("InActive", 55, "Inactive")},
                            .EditableIn = InEditing,
                            .Menu = {OpenLeaseAction}});
  ServiceGrid = parts.Grid({.Name = S("wwDBGrid3"),
                            .DataSet = SiteTenancyServiceSP,
                            .Columns = {column("BuildingName", 150, "Building"), column("LevelDesc", 150, "Level"),
                                        column("RoomDesc", 150, "Room")}});
  TFormFields f(*form->BindingsFor(SiteTenancySP), form);
  const TBoundField description = f.Memo(S("Description"), S("Description"), S("TenancyDescriptionMemo"));
  TenancyDescriptionMemo = qobject_cast<QPlainTextEdit *>(description.Editor);
  auto *footer = new QWidget(form);
  footer->setObjectName(S("TenancyFooterPnl"));
  for (const Summed &summed : kSummed) {
    auto *label = new QLabel(form);
    label->setObjectName(S(summed.field) + S("TotalLbl"));
    Totals[S(summed.field)] = label;
  }
  // The totals, each with its caption, wrap onto more lines on a narrow
  // window.
  auto *totals = new TFlowLayout(footer);
  totals->setContentsMargins(0, 0, 0, 0);
  totals->addWidget(new QLabel(S("Totals of the active tenancies:"), footer));
  for (const auto &[text, field] : {std::pair{"GLA", "GrossAreaSqm"}, std::pair{"NLA", "NettAreaSqm"},
                                    std::pair{"Storage", "Storage"}, std::pair{"Other", "OtherSpace"},
                                    std::pair{"Car parks allocated", "NoOfCarPark"},
                                    std::pair{"occupied", "xOccupiedCarPark"}}) {
    QWidget *total = Row{S(text), Totals[S(field)]}.Emerge(footer);
    total->layout()->setContentsMargins(0, 0, 0, 0);
    totals->addWidget(total);
  }
  totals->addStretch(1);

  TenancyTS = form->TenancyTS;
  Column{parts.ListButtons(Tenancies->NewAction, Tenancies->DeleteAction, S("NewTenancyBtn"), S("DeleteTenancyTBtn")),
         TenancyGrid, footer,
         Row{parts.EnabledIn(description.Editor, InEditing),
             Column{Row{S("Services"), parts.Button(NewServiceAction, S("AddTenancyBtn")),
                        parts.Button(DeleteServiceAction, S("DeleteTenancyBtn")), st},
                    ServiceGrid}}}
      .AttachTo(TenancyTS);
  ShowCountOnTab(TenancyTS, S("Tenancy"), SiteTenancySP);

  const auto recalc = [this](TDataSet &) { RecalcTenancyTotals(); };
  ChainEvent(SiteTenancySP->AfterOpen, [this](TDataSet &ds) {
    for (const char16_t *looked : {u"xOccupiedCarPark", u"xLeaseID"})
      ds.FieldByName(looked).ReadOnly = true;
    RecalcTenancyTotals();
    updateOpenLease();
  });
  ChainEvent(SiteTenancySP->AfterPost, recalc);
  ChainEvent(SiteTenancySP->AfterCancel, recalc);
  ChainEvent(SiteTenancySP->AfterDelete, recalc);
  ChainEvent(SiteTenancySP->AfterScroll, [this](TDataSet &ds) {
    if (!ds.ControlsDisabled())
      updateOpenLease();
  });
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this, [this](int) {
    if (m_form->DetailsPageControl->currentWidget() == TenancyTS)
      RecalcTenancyTotals();
  });
  form->StateRules->Follow([this](int) { updateOpenLease(); });
}

QVariant TSiteTenancyPage::current(const char16_t *field) const {
  if (!SiteTenancySP->Active() || SiteTenancySP->IsEmpty())
    return {};
  return SiteTenancySP->FieldByName(field).Value();
}

void TSiteTenancyPage::RecalcTenancyTotals() {
  if (!SiteTenancySP->Active())
    return;
  const int inactive = SiteTenancySP->FieldByName(u"InActive").Index();
  for (const Summed &summed : kSummed) {
    const int column = SiteTenancySP->FieldByName(S(summed.field)).Index();
    double total = 0;
    for (int row = 0; row < SiteTenancySP->RecordCount(); ++row)
      if (!SiteTenancySP->ValueAt(row, inactive).toBool())
        total += number(SiteTenancySP->ValueAt(row, column));
    Totals[S(summed.field)]->setText(QString::number(total, 'f', summed.decimals));
  }
}

void TSiteTenancyPage::Locate(qint64 SiteTenancyID) {
  if (SiteTenancySP->Active())
    SiteTenancySP->Locate(S("SiteTenancyID"), SiteTenancyID);
}

void TSiteTenancyPage::NewServiceActionExecute() {
  if (!SiteTenancySP->Active() || SiteTenancySP->IsEmpty())
    return;
  const std::optional<TPickedRecord> place =
      PickRecord(m_form, S("TSelectSiteBuildingLevelRoomDlg"), {},
                 {{S("SiteID"), m_form->PrimaryID}, {S("SiteBuildingID"), current(u"SiteBuildingID")}});
  if (!place)
    return;
  AddService(place->Value(S("SiteID")), place->Value(S("SiteBuildingID")), place->Value(S("SiteBuildingLevelID")),
             place->Value(S("SiteBuildingLevelRoomID")));
}

void TSiteTenancyPage::AddService(const QVariant &siteId, const QVariant &buildingId, const QVariant &levelId,
                                  const QVariant &roomId) {
  if (siteId.isNull() || siteId.toInt() != m_form->PrimaryID) {
    MessageDlg(tr("Please choose a building, level or room of this site."), TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK, m_form);
    return;
  }
  SiteTenancySP->CheckBrowseMode();
  m_form->Session->Call(S("SiteTenancy_Service_Insert"), {{S("SiteTenancyID"), current(u"SiteTenancyID")},
                                                          {S("SiteID"), siteId},
                                                          {S("SiteBuildingID"), buildingId},
                                                          {S("SiteBuildingLevelID"), levelId},
                                                          {S("SiteBuildingLevelRoomID"), roomId}});
  SiteTenancyServiceSP->Requery();
}

void TSiteTenancyPage::DeleteServiceActionExecute() {
  if (!SiteTenancyServiceSP->Active() || SiteTenancyServiceSP->IsEmpty())
    return;
  if (MessageDlg(tr("Are you sure you want to remove this Service?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, m_form) != mrYes)
    return;
  m_form->Session->Call(
      S("SiteTenancy_Service_Delete"),
      {{S("SiteTenancyServiceID"), SiteTenancyServiceSP->FieldByName(u"SiteTenancyServiceID").Value()}});
  SiteTenancyServiceSP->Requery();
}

void TSiteTenancyPage::updateOpenLease() {
  // Leases come with a later part of the program: until its form is there
  // the command stays off.
  OpenLeaseAction->setEnabled(IsFormClassRegistered(kLeaseForm) && !current(u"xLeaseID").isNull() &&
                              MainDM->HasMainFrmRight(S("OpenLeaseAction")));
}

void TSiteTenancyPage::OpenLeaseActionExecute() {
  const QVariant lease = current(u"xLeaseID");
  if (lease.isNull() || !IsFormClassRegistered(kLeaseForm))
    return;
  OpenRecordFormOnRecord(kLeaseForm, lease.toLongLong());
}
