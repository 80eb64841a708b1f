/*
 * Lists the uninvoiced charges of one customer's company for one month and lets the user tick
 * those to attach. The customer picked is looked up to its company, the server's list for that
 * company and month is read through the invoice's connection, and the rows are copied into an
 * in-memory table behind the grid. The ticks exist only in that copy, so each reload drops them.
 * The caller sets the customer first and reads the ticked keys afterwards.
 */
#include "DlgCreateInvoice.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QComboBox>
#include <QDate>
#include <QLocale>
#include <QTableView>

using namespace FormBuilder;

TCreateInvoiceDlg::TCreateInvoiceDlg(TADOConnection *invoiceConnection, QWidget *parent)
    : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("CreateInvoiceDlg"));
  setWindowTitle(S("Attach Invoices"));
  resize(820, 460);
  CustomerSP = NewStoredProc(this, "CustomerSP", "Company_CompanyTenants_All", MainDM->ADOConnection);
  UnInvoicedItemSP =
      NewStoredProc(this, "UnInvoicedItemSP", "SaleInvoice_ListUnInvoiceItem_ByCompanyID", invoiceConnection);
  ItemMT = new TMemTable(this);
  ItemMT->setObjectName(S("ItemMT"));
  // Whole: the drop-down leaves out inactive customers in its own view,
  // and the invoice's customer, made inactive since, is still found.
  CustomerSP->Open();

  MonthCmb = new QComboBox(Body());
  MonthCmb->setObjectName(S("MonthCmb"));
  for (int month = 1; month <= 12; ++month)
    MonthCmb->addItem(QLocale(QLocale::English).monthName(month), month);
  // Item 0 is January, so the index is the month less one: in July, index 6 is chosen, whose data
  // is 7. Setting it here reads nothing, because activated answers only to the user's own choice.
  MonthCmb->setCurrentIndex(QDate::currentDate().month() - 1);
  TenantLuCmb = new TLookupComboBox(Body());
  TenantLuCmb->setObjectName(S("TenantLuCmb"));
  TenantLuCmb->SetListSource(CustomerSP, S("CompanyTenantID"), {S("CompanyTenant"), S("DebtorID"), S("CustomerNumber")});
  connect(MonthCmb, &QComboBox::activated, this, [this] { RunGuarded(this, [this] { LoadItems(); }); });
  connect(TenantLuCmb, &TLookupComboBox::keyValueChosen, this, [this] { RunGuarded(this, [this] { LoadItems(); }); });

  TGridLink *link = nullptr;
  ItemGrid = Parts().Grid({.Name = S("ItemGrid"),
                           .DataSet = ItemMT,
                           .Columns = {{S("Description"), 280, S("Description")},
                                       {S("StartDate"), 90, S("Start Date")},
                                       {S("EndDate"), 90, S("End Date")},
                                       {S("TotalExcGST"), 100, S("Total (Exc. GST)")},
                                       {S("GSTAmount"), 80, S("GST")},
                                       {S("TotalIncGST"), 100, S("Total (Inc. GST)")},
                                       {S("Issue"), 50, S("Issue")}}},
                          &link);
  // Only the tick is the user's.
  link->Model()->SetEditable(true);
  // With all the triggers on, a cell opens as soon as it becomes current, without a double click
  // first.
  ItemGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  Column{Row{S("Month"), MonthCmb, S("Tenant"), TenantLuCmb, st}, ItemGrid}.AttachTo(Body());
}

void TCreateInvoiceDlg::SetCustomer(const QVariant &CompanyTenantID) {
  TenantLuCmb->SetKeyValue(CompanyTenantID);
  LoadItems();
}

// The list is closed before the company is tested, so with no customer chosen, or one without a
// company, the old charges do not stay on show.
void TCreateInvoiceDlg::LoadItems() {
  const QVariant company = CustomerSP->Lookup(S("CompanyTenantID"), {TenantLuCmb->KeyValue()}, S("CompanyID"));
  ItemMT->Close();
  if (company.isNull())
    return;
  // The charges go by company, not by customer: two customers of the same company see the same
  // list.
  OpenWith(*UnInvoicedItemSP, {{S("Month"), MonthCmb->currentData()}, {S("CompanyID"), company}});
  ItemMT->LoadFromDataSet(*UnInvoicedItemSP);
  UnInvoicedItemSP->Close();
  // Set after each load, since the fields come with the rows. The comparison is case-sensitive, so
  // the server's column must be spelled exactly "Issue" to take a tick.
  for (int field = 0; field < ItemMT->FieldCount(); ++field)
    ItemMT->Fields(field).ReadOnly = ItemMT->Fields(field).FieldName() != QLatin1String("Issue");
}

// Returns the SaleInvoiceItemID of each ticked row, and an empty list while no charges are loaded.
QList<qint64> TCreateInvoiceDlg::TickedItems() const {
  QList<qint64> ticked;
  if (!ItemMT->Active())
    return ticked;
  // Settles an edit still open on the current row, so that the last tick made counts.
  ItemMT->CheckBrowseMode();
  const int issue = ItemMT->FieldByName(u"Issue").Index();
  const int key = ItemMT->FieldByName(u"SaleInvoiceItemID").Index();
  for (int row = 0; row < ItemMT->RecordCount(); ++row)
    if (ItemMT->ValueAt(row, issue).toBool())
      ticked << ItemMT->ValueAt(row, key).toLongLong();
  return ticked;
}
