#include "ContractListPage.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

const TContractListPage::TKind TContractListPage::SubContractors = {
    "ContractSubContractorPage", "Sub Contractor", "Contract_SubContractor_ByContractID", "ContractSubContractorID",
    "ContractSubContractor", "SubContractorID", "Sub Contractor", "Company_List_SupplierServiceProvider", "CompanyID",
    "CompanyName", "NewSubContractorAction", "DeleteSubContractorAction",
    "Are you sure you want to delete this sub contractor?", "ContractSubContractorSP", "ListSubContractorSP",
    "SubContractorGrid", false};

const TContractListPage::TKind TContractListPage::Sites = {
    "ContractSitePage", "Sites", "Contract_Site_ByContractID", "ContractSiteID", "ContractSite", "SiteID", "Site",
    "Site_List_All", "SiteID", "SiteName", "NewSiteAction", "DeleteSiteAction",
    "Are you sure you want to delete this Site?", "ContractSiteSP", "ListSiteSP", "SiteGrid", true};

TContractListPage::TContractListPage(const TKind &kind, QWidget *parent) : TContractSidePage(parent), m_kind(kind) {
  setObjectName(S(kind.Name));
  ListSP = NewList(kind.ListName, kind.Procedure);
  // The choices are a lookup of the program session, read on the main
  // connection.
  ChoiceSP = NewStoredProc(this, kind.ChoiceName, kind.ListProcedure, MainDM ? MainDM->ADOConnection : nullptr);
  ChoiceSP->SetShared(true);

  NewAction = new QAction(QStringLiteral("New"), this);
  NewAction->setObjectName(S(kind.NewAction));
  connect(NewAction, &QAction::triggered, this, &TContractListPage::NewRow);
  DeleteAction = new QAction(QStringLiteral("Delete"), this);
  DeleteAction->setObjectName(S(kind.DeleteAction));
  connect(DeleteAction, &QAction::triggered, this, &TContractListPage::DeleteRow);

  TPageParts parts(this, nullptr);
  TGridColumn column{S(kind.ValueField), 250, S(kind.ColumnCaption)};
  column.LookupList = ChoiceSP;
  column.LookupKey = S(kind.ListKey);
  column.LookupText = S(kind.ListText);
  Grid = parts.Grid({.Name = S(kind.GridName),
                     .DataSet = ListSP,
                     .Columns = {column},
                     .FocusesNewRow = true});
  Grid->horizontalHeader()->setVisible(kind.ColumnHeader);
  Column{parts.ListButtons(NewAction, DeleteAction), Grid}.AttachTo(this);
  connect(ListSP, &TDataSet::dataSetReset, this, &TContractListPage::UpdateActions);
  connect(ListSP, &TDataSet::rowInserted, this, &TContractListPage::UpdateActions);
  connect(ListSP, &TDataSet::rowRemoved, this, &TContractListPage::UpdateActions);
  connect(ListSP, &TDataSet::stateChanged, this, &TContractListPage::UpdateActions);
  UpdateActions();
}

void TContractListPage::Reload() {
  if (!Connection())
    return;
  if (!ChoiceSP->Active() && ChoiceSP->Connection())
    ChoiceSP->Open();
  OpenWith(*ListSP, {{S("ContractID"), ContractKey()}});
  SetCaption(S(m_kind.Caption), ListSP->RecordCount());
  UpdateActions();
}

void TContractListPage::UpdateActions() {
  if (auto *model = qobject_cast<TDataSetModel *>(Grid ? Grid->model() : nullptr))
    model->SetEditable(Editable());
  if (Grid)
    Grid->setSelectionBehavior(Editable() ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
  const bool open = ListSP->Active();
  NewAction->setEnabled(Editable() && open && ContractID() > 0);
  DeleteAction->setEnabled(Editable() && open && (!ListSP->IsEmpty() || ListSP->State() == TDataSetState::dsInsert));
}

void TContractListPage::NewRow() {
  if (!NewAction->isEnabled())
    return;
  ListSP->Append();
  ListSP->FieldByName(S(m_kind.KeyField)).SetValue(MainDM->GetNextID(S(m_kind.Table)));
  ListSP->FieldByName(u"ContractID").SetValue(ContractID());
  Grid->setFocus();
}

void TContractListPage::DeleteRow() {
  if (!DeleteAction->isEnabled())
    return;
  if (ListSP->State() == TDataSetState::dsInsert) {
    ListSP->Cancel();
    return;
  }
  if (ListSP->IsEmpty())
    return;
  if (MessageDlg(S(m_kind.Question), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) ==
      mrYes)
    ListSP->Delete();
}

void TContractListPage::PostPending() {
  if (ListSP->Active() && ListSP->State() != TDataSetState::dsBrowse)
    ListSP->Post();
}

void TContractListPage::CancelPending() {
  if (ListSP->Active() && ListSP->State() != TDataSetState::dsBrowse)
    ListSP->Cancel();
}
