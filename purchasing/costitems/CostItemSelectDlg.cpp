#include "CostItemSelectDlg.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "EditSession.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "DataSetModel.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RowColours.h"
#include "Utf8.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPalette>
#include <QScopeGuard>
#include <QTableView>
#include <memory>

using namespace FormBuilder;

namespace {

// The list as the server gives it, with the names the grid knows its
// columns by: the job and service type keep the names of the original's
// table.
class TCostItemTable : public TMemTable {
public:
  using TMemTable::TMemTable;
  void Load(TDataSet &source) {
    Close();
    FieldDefs.clear();
    for (int f = 0; f < source.FieldCount(); ++f) {
      TFieldDef def = source.Fields(f).Def();
      if (def.Name == u"JobID")
        def.Name = S("JobNo");
      else if (def.Name == u"ServiceTypeDesc")
        def.Name = S("ServiceType");
      // The server's list declares its amounts and quantities as plain
      // numerics; they show with two decimals, as on the invoice's items.
      if (def.DataType == TFieldType::ftFMTBcd &&
          (def.Name == u"Qty" || def.Name == u"CostExTax" || def.Name == u"CostIncTax"))
        def.DataType = TFieldType::ftCurrency;
      FieldDefs.push_back(def);
    }
    DisableControls();
    auto enable = qScopeGuard([this] { EnableControls(); });
    Open();
    CopyRows(source);
    First();
  }
};

// The attach procedure of each kind of line, with its line parameter.
struct TCostItemAttach {
  int Type;
  const char *Procedure;
  const char *LineParam;
};
constexpr TCostItemAttach kCostItemAttach[] = {
    {TCostItemSelectDlg::ctAdditionalCost, "PurchaseInvoice_AddAdditionalCost", "JobAdditionalCostID"},
    {TCostItemSelectDlg::ctLabour, "PurchaseInvoice_AddLabour", "JobLabourID"},
    {TCostItemSelectDlg::ctInventory, "PurchaseInvoice_AddStorePositionInventory", "StorePositionInventoryID"},
};

// The owner key of a line without one.
constexpr qint64 kNoOwner = -1;

} // namespace

TCostItemSelectDlg::TCostItemSelectDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TCostItemSelectDlg"));
  setWindowTitle(tr("Cost Items"));
  // Read as committed, outside the invoice's edit.
  GetCostItemSP = NewStoredProc(this, "GetCostItemSP", "PurchaseInvoice_ListCostLine_BySupplier", MainDM->ADOConnection);
  CostItemTbl = new TCostItemTable(this);
  CostItemTbl->setObjectName(S("CostItemTbl"));

  JobDetailAction = DeclareAction({.Name = S("JobDetailAction"), .Text = S("..."), .Run = [this] { showJob(); }});
  NewJobAction = DeclareAction({.Name = S("NewJobAction"), .Text = tr("New Job"), .Run = [this] { newJob(); }});

  TGridLink *link = nullptr;
  TPageParts parts = Parts();
  CostItemGrid = parts.Grid({.Name = S("CostItemGrid"),
                             .DataSet = CostItemTbl,
                             .Columns = {{S("Selected"), 30, S(" ")},
                                         {S("JobNo"), 70, tr("Job No.")},
                                         {S("PurchaseOrderNo"), 80, tr("PO No.")},
                                         {S("ServiceType"), 120, tr("Service Type")},
                                         {S("Description"), 220, tr("Description")},
                                         {S("Location"), 120, tr("Location")},
                                         {S("CostDate"), 90, tr("Cost Date")},
                                         {S("Qty"), 70, tr("Qty/Hours")},
                                         {S("CostExTax"), 90, tr("Cost (Ex Tax)")},
                                         {S("CostIncTax"), 90, tr("Cost (Inc Tax)")},
                                         {S("CompletedDate"), 110, tr("Completed Date")}}},
                            &link);
  CostItemModel = link->Model();
  CostItemModel->SetEditable(true);
  // Read again, sorted by a column title, the rows are in another order.
  connect(CostItemTbl, &TDataSet::dataSetReset, this, [this] { m_ownersRead = false; });
  // Ticked lines on green lightened, as the other pickers show a choice.
  const QColor ticked = LightenColor(QColor(Qt::darkGreen));
  new TRowColours(
      CostItemGrid,
      [this, ticked](int row, int) {
        TCellColours colours;
        colours.Text = QGuiApplication::palette().color(QPalette::WindowText);
        const TField *selected = CostItemTbl->FindField(u"Selected");
        if (selected && CostItemTbl->ValueAt(row, selected->Index()).toBool())
          colours.Background = ticked;
        return colours;
      },
      TSelectedCell::BoldOnLightenedHighlight);

  Column{CostItemGrid, Row{parts.Button(JobDetailAction, S("JobDetailBtn")), parts.Button(NewJobAction, S("NewJobBtn")), st}}
      .AttachTo(Body());
  resize(1000, 520);

  Enabling = DeclareEnabling(this, {{.Target = JobDetailAction, .RowOf = CostItemTbl},
                                    {.Target = NewJobAction, .Also = [this] { return m_mayCreateJob; }}});
}

bool TCostItemSelectDlg::AttachItems(QWidget *parent, TEditSession &Invoice, qint64 PurchaseInvoiceID,
                                     qint64 SupplierCompanyID) {
  if (SupplierCompanyID <= 0) {
    MessageDlg(tr("Please select a supplier and try again."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, parent);
    return false;
  }
  TCostItemSelectDlg dialog(parent);
  dialog.LoadCostItems(Invoice, PurchaseInvoiceID, SupplierCompanyID);
  return dialog.exec() == QDialog::Accepted;
}

void TCostItemSelectDlg::LoadCostItems(TEditSession &Invoice, qint64 PurchaseInvoiceID, qint64 SupplierCompanyID) {
  m_invoiceId = PurchaseInvoiceID;
  m_supplierId = SupplierCompanyID;
  // Every attach runs in the invoice's edit, under a savepoint of ours.
  Session->Borrow(Invoice);
  Session->Begin();
  readList();
  m_mayCreateJob =
      MainDM->CommittedCall(S("PurchaseInvoice_CheckSupplierCreatePOStatus"), {{S("CompanyID"), SupplierCompanyID}})
          .Out<bool>(S("CreatePO")) &&
      MainDM->HasActionRight(S("NewJobAction"), S("TPurchaseInvoiceFrm"), MainDM->UserID);
  Enabling->Apply();
}

void TCostItemSelectDlg::readList() {
  OpenWith(*GetCostItemSP, {{S("SupplierCompanyID"), m_supplierId}});
  // An owner filter in force stays until the next tick.
  static_cast<TCostItemTable *>(CostItemTbl)->Load(*GetCostItemSP);
  GetCostItemSP->Close();
  m_selected = 0;
  for (int f = 0; f < CostItemTbl->FieldCount(); ++f)
    CostItemTbl->Fields(f).ReadOnly = true;
  TField &selected = CostItemTbl->FieldByName(u"Selected");
  selected.ReadOnly = false;
  selected.OnChange = [this](TField &field) {
    // The box posts at once, then the owner filter follows.
    const bool wasTicked = field.OldValue().toBool();
    const bool ticked = field.AsBoolean();
    CostItemTbl->Post();
    if (wasTicked != ticked)
      selectedChanged(ticked);
  };
}

void TCostItemSelectDlg::SetSelected(bool selected) {
  if (CostItemTbl->IsEmpty())
    return;
  CostItemTbl->Edit();
  CostItemTbl->FieldByName(u"Selected").SetValue(selected);
}

TCostItemSelectDlg::TCreateAssetForLine TCostItemSelectDlg::CreateAssetForLine;

void TCostItemSelectDlg::assetForCapitalLine() {
  const TDataSet &line = *CostItemTbl;
  if (!CreateAssetForLine || line.FieldByName(u"ItemTypeID").AsInteger() != ctAdditionalCost ||
      !line.FieldByName(u"AssetID").IsNull())
    return;
  const QVariant key = line.FieldByName(u"PrimaryID").Value();
  if (!MainDM->CommittedCall(S("PurchaseInvoice_CheckForCapitalExpense"), {{S("JobAdditionalCostID"), key}})
           .Out<bool>(S("Capital")))
    return;
  // Cancelled or refused, the line stays ticked.
  CreateAssetForLine(this, *Session, m_invoiceId, key.toLongLong(), line.FieldByName(u"SiteID").AsLargeInt());
}

void TCostItemSelectDlg::selectedChanged(bool ticked) {
  m_selected += ticked ? 1 : -1;
  if (m_changing || CostItemTbl->IsEmpty())
    return;
  if (ticked)
    assetForCapitalLine();
  m_changing = true;
  auto done = qScopeGuard([this] { m_changing = false; });
  // The grid shows the focused line's owner's lines while any is ticked.
  // Filtered in the grid, not the list: a hundred thousand lines are
  // compared by their owner's key alone, not through a filter text.
  const TField &owner = CostItemTbl->FieldByName(u"OwnerCompanyID");
  if (m_selected <= 0) {
    CostItemModel->SetRowFilter({});
    return;
  }
  const qint64 key = owner.IsNull() ? kNoOwner : owner.AsLargeInt();
  CostItemModel->SetRowFilter([this, key](int row) {
    if (!m_ownersRead) {
      const int field = CostItemTbl->FieldByName(u"OwnerCompanyID").Index();
      m_owners.resize(size_t(CostItemTbl->RecordCount()));
      for (int r = 0; r < int(m_owners.size()); ++r)
        m_owners[size_t(r)] =
            CostItemTbl->IsNullAt(r, field) ? kNoOwner : CostItemTbl->ValueAt(r, field).toLongLong();
      m_ownersRead = true;
    }
    return row < int(m_owners.size()) && m_owners[size_t(row)] == key;
  });
}

void TCostItemSelectDlg::OkClicked() {
  CostItemTbl->CheckBrowseMode();
  // Only lines of one owner can be ticked, so every ticked line is one the
  // grid shows.
  CostItemTbl->DisableControls();
  auto enable = qScopeGuard([this] { CostItemTbl->EnableControls(); });
  for (CostItemTbl->First(); !CostItemTbl->Eof(); CostItemTbl->Next()) {
    if (!CostItemTbl->FieldByName(u"Selected").AsBoolean())
      continue;
    const int type = CostItemTbl->FieldByName(u"ItemTypeID").AsInteger();
    for (const TCostItemAttach &attach : kCostItemAttach)
      if (attach.Type == type)
        Session->Call(QString::fromLatin1(attach.Procedure),
                      {{S("PurchaseInvoiceID"), m_invoiceId},
                       {QString::fromLatin1(attach.LineParam), CostItemTbl->FieldByName(u"PrimaryID").Value()}});
  }
  if (SaveSession())
    accept();
}

void TCostItemSelectDlg::showJob() {
  if (CostItemTbl->IsEmpty()) {
    MessageDlg(tr("No record selected. Please select a record and try again."), TMsgDlgType::mtWarning,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  ExecRegisteredDialog(this, S("TJobDetailsDlg"), {{S("JobID"), CostItemTbl->FieldByName(u"JobNo").Value()}});
}

void TCostItemSelectDlg::newJob() {
  QVariantMap inputs{{S("IssuedToCompanyID"), m_supplierId}};
  // The job is for the focused line: the server gives it the job, or
  // refuses when another user gave it one meanwhile.
  if (!CostItemTbl->IsEmpty()) {
    inputs.insert(S("ItemTypeID"), CostItemTbl->FieldByName(u"ItemTypeID").Value());
    inputs.insert(S("PrimaryID"), CostItemTbl->FieldByName(u"PrimaryID").Value());
  }
  if (ExecRegisteredDialog(this, S("TPurchaseInvoiceCreateJobDlg"), inputs))
    readList();
}
