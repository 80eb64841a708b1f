/*
 * Edits a contract's rows that each hold one value picked from a list of choices, with one class
 * serving two tabs through a TKind of names and texts. Reload opens the choices and then the
 * contract's rows. NewRow and DeleteRow change the row list, while PostPending and CancelPending
 * settle a row still being edited. The enabling rules decide when New and Delete may run, and both
 * handlers check them again.
 */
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

// The rows store SubContractorID and the choices are keyed by CompanyID, so a row with
// SubContractorID 7 shows the CompanyName of the choice whose CompanyID is 7. The initialisers are
// positional and must keep the order of TKind's fields.
const TContractListPage::TKind TContractListPage::SubContractors = {
    "ContractSubContractorPage", "Sub Contractor",
    "ContractSubContractorSP", "Contract_SubContractor_ByContractID", "ContractSubContractorID",
    "ContractSubContractor", "SubContractorID", "Sub Contractor", false,
    "ListSubContractorSP", "Company_List_SupplierServiceProvider", "CompanyID", "CompanyName",
    "SubContractorGrid", "NewSubContractorAction", "DeleteSubContractorAction",
    "Are you sure you want to delete this sub contractor?"};

const TContractListPage::TKind TContractListPage::Sites = {
    "ContractSitePage", "Sites",
    "ContractSiteSP", "Contract_Site_ByContractID", "ContractSiteID", "ContractSite", "SiteID", "Site", true,
    "ListSiteSP", "Site_List_All", "SiteID", "SiteName",
    "SiteGrid", "NewSiteAction", "DeleteSiteAction", "Are you sure you want to delete this Site?"};

// m_kind keeps a reference, not a copy, so the kind passed in must outlive the page, as the two
// static ones do.
TContractListPage::TContractListPage(const TKind &kind, QWidget *parent) : TContractSidePage(parent), m_kind(kind) {
  setObjectName(S(kind.Name));
  ContractRowsSP = NewList(kind.ListName, kind.Procedure);
  // The choices are a lookup of the program session, read on the main
  // connection.
  ContractChoiceSP = NewStoredProc(this, kind.ChoiceName, kind.ListProcedure, MainDM ? MainDM->ADOConnection : nullptr);
  ContractChoiceSP->SetShared(true);

  NewAction = new QAction(QStringLiteral("New"), this);
  NewAction->setObjectName(S(kind.NewAction));
  connect(NewAction, &QAction::triggered, this, &TContractListPage::NewRow);
  DeleteAction = new QAction(QStringLiteral("Delete"), this);
  DeleteAction->setObjectName(S(kind.DeleteAction));
  connect(DeleteAction, &QAction::triggered, this, &TContractListPage::DeleteRow);

  TPageParts parts(this, nullptr);
  TGridColumn column{S(kind.ValueField), 250, S(kind.ColumnCaption)};
  column.LookupList = ContractChoiceSP;
  column.LookupKey = S(kind.ListKey);
  column.LookupText = S(kind.ListText);
  Grid = parts.Grid({.Name = S(kind.GridName),
                     .DataSet = ContractRowsSP,
                     .Columns = {column},
                     .FocusesNewRow = true},
                    &GridLink);
  Grid->horizontalHeader()->setVisible(kind.ColumnHeader);
  Column{parts.ListButtons(NewAction, DeleteAction), Grid}.AttachTo(this);
  // New on the open list of a saved contract; Delete on a row, or on the
  // row being added.
  const auto open = [this] { return ContractRowsSP->Active(); };
  // New also needs a contract number above 0, since NewRow writes it into the row. Delete stays
  // available on an empty list while a row is being added, so a first row can be dropped before it
  // is posted.
  DeclareEnabling({{.Target = NewAction,
                    .In = InEditing,
                    .Follows = ContractRowsSP,
                    .Also = [this, open] { return open() && ContractID() > 0; }},
                   {.Target = DeleteAction, .In = InEditing, .Follows = ContractRowsSP, .Also = [this, open] {
                      return open() && (!ContractRowsSP->IsEmpty() || ContractRowsSP->State() == TDataSetState::dsInsert);
                    }}});
  UpdateActions();
}

void TContractListPage::Reload() {
  if (!Connection())
    return;
  // The choices are opened only if they are not open yet, so later reloads reuse them and read
  // just the contract's rows.
  if (!ContractChoiceSP->Active() && ContractChoiceSP->Connection())
    ContractChoiceSP->Open();
  OpenWith(*ContractRowsSP, {{S("ContractID"), ContractKey()}});
  SetCaption(S(m_kind.Caption), ContractRowsSP->RecordCount());
}

void TContractListPage::UpdateActions() {
  if (GridLink)
    GridLink->SetEditable(Editable());
}

void TContractListPage::NewRow() {
  if (!NewAction->isEnabled())
    return;
  ContractRowsSP->Append();
  // The key is assigned when the row is appended, from the next key of the kind's table, so the
  // row already has its identity when it is posted.
  ContractRowsSP->FieldByName(S(m_kind.KeyField)).SetValue(MainDM->GetNextID(S(m_kind.Table)));
  ContractRowsSP->FieldByName(u"ContractID").SetValue(ContractID());
  Grid->setFocus();
}

void TContractListPage::DeleteRow() {
  if (!DeleteAction->isEnabled())
    return;
  // A row being added is cancelled without a question, as it has not been posted. The question
  // below is for existing rows.
  if (ContractRowsSP->State() == TDataSetState::dsInsert) {
    ContractRowsSP->Cancel();
    return;
  }
  if (ContractRowsSP->IsEmpty())
    return;
  if (MessageDlg(S(m_kind.Question), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) ==
      mrYes)
    ContractRowsSP->Delete();
}

void TContractListPage::PostPending() {
  // A closed list or one in browse state has nothing pending, so the call does nothing and can be
  // made at any time.
  if (ContractRowsSP->Active() && ContractRowsSP->State() != TDataSetState::dsBrowse)
    ContractRowsSP->Post();
}

void TContractListPage::CancelPending() {
  if (ContractRowsSP->Active() && ContractRowsSP->State() != TDataSetState::dsBrowse)
    ContractRowsSP->Cancel();
}
