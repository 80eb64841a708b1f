/*
 * Takes the details of one invoice line and lets OK through only when every required entry is
 * there. The constructor opens five lists on the main connection, filters them to what may be
 * offered, ties each drop-down to its list and then fills in the user's usual values. The caller
 * may offer a site before showing the dialog and reads the controls once it is accepted. Nothing
 * is written to the invoice here.
 */
#include "DlgCreateInvoiceItem.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormBuilder.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "SaleInvoiceLine.h"
#include "Utf8.h"

#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

using namespace FormBuilder;

namespace {

// The drop-down shows the text column and yields the key column. The owner is its Qt parent and
// deletes it.
TLookupComboBox *lookup(QWidget *owner, const char *name, TDataSet *list, const char *key, const char *text) {
  auto *combo = new TLookupComboBox(owner);
  combo->setObjectName(S(name));
  combo->SetListSource(list, S(key), {S(text)});
  return combo;
}

} // namespace

TCreateInvoiceItemDlg::TCreateInvoiceItemDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("CreateInvoiceItemDlg"));
  setWindowTitle(S("New Invoice Item"));
  resize(520, 460);
  TADOConnection *main = MainDM->ADOConnection;
  ListSiteSP = NewStoredProc(this, "ListSiteSP", "Site_List_All_Active", main);
  LU_ServiceTypeSP = NewStoredProc(this, "LU_ServiceTypeSP", "LU_ServiceType_All", main);
  LU_TaxCodeSP = NewStoredProc(this, "LU_TaxCodeSP", "LU_TaxCode_All", main);
  ListControllerSP = NewStoredProc(this, "ListControllerSP", "CompanyContact_ListController", main);
  ListIssuedToSP = NewStoredProc(this, "ListIssuedToSP", "Company_List_SupplierServiceProvider", main);
  for (TADOStoredProc *list : {ListSiteSP, LU_ServiceTypeSP, LU_TaxCodeSP, ListControllerSP, ListIssuedToSP})
    list->Open();
  // What the drop-downs offer: active rows, revenue tax codes shown to users.
  for (TADOStoredProc *list : {ListSiteSP, LU_ServiceTypeSP, ListControllerSP, ListIssuedToSP}) {
    // A row whose InActive was never filled in counts as active, hence the test for null beside
    // the one for 0.
    list->SetFilter(S("InActive = 0 or InActive = null"));
    list->SetFiltered(true);
  }
  LU_TaxCodeSP->SetFilter(S("InActive = 0 and Revenue = 1 and Visible = 1"));
  LU_TaxCodeSP->SetFiltered(true);

  SiteLuCmb = lookup(Body(), "SiteLuCmb", ListSiteSP, "SiteID", "SiteName");
  ServiceTypeLuCmb = lookup(Body(), "ServiceTypeLuCmb", LU_ServiceTypeSP, "ServiceTypeID", "ServiceTypeDesc");
  TaxCodeLuCmb = lookup(Body(), "TaxCodeLuCmb", LU_TaxCodeSP, "TaxCodeID", "Description");
  ControlledByLuCmb = lookup(Body(), "ControlledByLuCmb", ListControllerSP, "CompanyContactID", "FullName");
  IssuedToLuCmb = lookup(Body(), "IssuedToLuCmb", ListIssuedToSP, "CompanyID", "CompanyName");
  ChargeEdit = new QLineEdit(Body());
  ChargeEdit->setObjectName(S("ChargeEdit"));
  ChargeEdit->setAlignment(Qt::AlignRight);
  CallerNameEdit = new QLineEdit(Body());
  CallerNameEdit->setObjectName(S("CallerNameEdit"));
  // The limit holds for text set by code too: a contact name longer than 50 characters is cut when
  // setDefaults puts it in.
  CallerNameEdit->setMaxLength(50);
  DescriptionMemo = new QPlainTextEdit(Body());
  DescriptionMemo->setObjectName(S("DescriptionMemo"));
  FormBuilder::Form{S("Site"), SiteLuCmb, br, S("Service Type"), ServiceTypeLuCmb, br, S("Tax Code"), TaxCodeLuCmb, br,
                    S("Charge (Inc Tax)"), ChargeEdit, br, S("Caller Name"), CallerNameEdit, br, S("Controlled By"),
                    ControlledByLuCmb, br, S("Issued To"), IssuedToLuCmb, br, S("Description"), DescriptionMemo}
      .AttachTo(Body());
  // Runs last because it needs the drop-downs made and the tax code list open.
  setDefaults();
}

void TCreateInvoiceItemDlg::setDefaults() {
  // A default that cannot be had leaves the ones after it empty.
  try {
    if (MainDM->GetIsController())
      ControlledByLuCmb->SetKeyValue(MainDM->GetCompanyContactID());
    const QString company = MainDM->GetProgramSetting(S("CompanyID"));
    if (!company.isEmpty())
      IssuedToLuCmb->SetKeyValue(company.toInt());
    // The first tax code flagged as default wins; with none flagged the drop-down stays empty and
    // OK asks for a tax code.
    for (int row = 0; row < LU_TaxCodeSP->RecordCount(); ++row)
      if (LU_TaxCodeSP->ValueAt(row, LU_TaxCodeSP->FieldByName(u"Default").Index()).toBool()) {
        TaxCodeLuCmb->SetKeyValue(LU_TaxCodeSP->ValueAt(row, LU_TaxCodeSP->FieldByName(u"TaxCodeID").Index()));
        break;
      }
    CallerNameEdit->setText(MainDM->GetContactName());
  } catch (const std::exception &) {
  }
}

// A null site leaves the drop-down as it was, so the user has to choose one before OK accepts.
void TCreateInvoiceItemDlg::LoadInvoice(const QVariant &SiteID) {
  if (!SiteID.isNull())
    SiteLuCmb->SetKeyValue(SiteID);
}

// The text is read in the user's locale and as an ordinary invoice's amount, whatever type of
// invoice the line is for.
std::optional<TMoney> TCreateInvoiceItemDlg::Charge() const {
  return SaleInvoiceTypedAmount(ChargeEdit->text(), sitInvoice, QLocale());
}

// Gathers every problem before showing a message, so the user can put them all right in one go.
// Each failed check adds a line to the text; an empty text means that the entries pass.
void TCreateInvoiceItemDlg::OkClicked() {
  QString problems;
  const auto check = [&problems](bool missing, const char *line) {
    if (missing)
      problems += S(line) + S("\r\n");
  };
  check(SiteLuCmb->KeyValue().isNull(), "- Please select a site");
  check(ServiceTypeLuCmb->KeyValue().isNull(), "- Please select a service type");
  check(CallerNameEdit->text().trimmed().isEmpty(), "- Caller name can not be blank");
  // Nothing to charge, or a negative charge, is no line.
  const std::optional<TMoney> charge = Charge();
  // The test for an empty charge comes first, so the amount is compared only when there is one.
  // 0.00 and -5.00 are refused, 0.01 passes.
  check(!charge || *charge <= TMoney(), "- Charge must be greater then zero");
  check(TaxCodeLuCmb->KeyValue().isNull(), "- Please select a tax code");
  check(ControlledByLuCmb->KeyValue().isNull(), "- Please select a controller");
  check(IssuedToLuCmb->KeyValue().isNull(), "- Please select the issued to company");
  check(DescriptionMemo->toPlainText().trimmed().isEmpty(), "- Description can not be blank");
  if (!problems.isEmpty()) {
    MessageDlg(S("Please fix the following and try again;\r\n\r\n") + problems, TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK, this);
    // Returning without accept keeps the dialog open with everything typed still in it.
    return;
  }
  accept();
}
