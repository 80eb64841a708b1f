/*
 * Asks for the date of a monthly invoice run and, if wanted, a single customer or site to limit it
 * to. The constructor does all the work: it opens the two lists, proposes a date and lays out the
 * controls, which the caller then reads. No entry is checked here.
 */
#include "DlgCreateSaleInvoiceItem.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormBuilder.h"
#include "LookupComboBox.h"
#include "SaleInvoiceLine.h"
#include "Utf8.h"

#include <QDate>
#include <QDateEdit>

using namespace FormBuilder;

TCreateSaleInvoiceItemDlg::TCreateSaleInvoiceItemDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("CreateSaleInvoiceItemDlg"));
  setWindowTitle(S("Create Sale Invoice"));
  resize(420, 200);
  TADOConnection *main = MainDM->ADOConnection;
  CustomerSP = NewStoredProc(this, "CustomerSP", "Company_CompanyTenants_All", main);
  ListSiteSP = NewStoredProc(this, "ListSiteSP", "Site_List_All_Active", main);
  // Without a list the run still bills every customer and site.
  for (TADOStoredProc *list : {CustomerSP, ListSiteSP}) {
    // The try sits inside the loop, so that one list failing to open does not keep the other from
    // being tried.
    try {
      list->Open();
    } catch (const std::exception &) {
    }
  }

  InvoiceDateEdit = new QDateEdit(Body());
  InvoiceDateEdit->setObjectName(S("InvoiceDateEdit"));
  InvoiceDateEdit->setCalendarPopup(true);
  // The proposed date is worked out from the month and day settings, passed on as text, and
  // today's date.
  InvoiceDateEdit->setDate(SaleInvoiceMonthlyRunDate(MainDM->GetProgramSetting(S("SalesInvoiceCreateMonth")),
                                                     MainDM->GetProgramSetting(S("SalesInvoiceCreateDay")),
                                                     QDate::currentDate()));
  TenantLuCmb = new TLookupComboBox(Body());
  TenantLuCmb->setObjectName(S("TenantLuCmb"));
  TenantLuCmb->SetListSource(CustomerSP, S("CompanyTenantID"), {S("CompanyTenant")});
  SiteLuCmb = new TLookupComboBox(Body());
  SiteLuCmb->setObjectName(S("SiteLuCmb"));
  SiteLuCmb->SetListSource(ListSiteSP, S("SiteID"), {S("SiteName")});
  FormBuilder::Form{S("Invoice Date"), InvoiceDateEdit, br, S("Tenant"), TenantLuCmb, br, S("Site"), SiteLuCmb}.AttachTo(Body());
}
