/*
 * Builds a form of plain edits for a company, its address and one contact, and registers them with
 * a single stored procedure call when OK is pressed. The constructor makes the edits, groups them
 * into two boxes and ties OK to a right of the job details form. The edits are bound to no data
 * set, so nothing is stored before OK and Cancel has nothing to undo. The caller learns of success
 * only through the dialog's result, since no new key is handed back.
 */
#include "CreateSupplierDlg.h"

#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QGroupBox>
#include <QLineEdit>

using namespace FormBuilder;

TCreateSupplierDlg::TCreateSupplierDlg(QWidget *parent) : TTemplateMenuBaseDlg(parent) {
  setObjectName(S("TCreateSupplierDlg"));
  setWindowTitle(tr("New Supplier"));
  // Each edit is limited to its length, so a longer text cannot be typed or pasted in full: a post
  // code stops at 10 characters, an address at 500.
  const auto edit = [this](const char *name, int length) {
    auto *e = new QLineEdit(this);
    e->setObjectName(S(name));
    e->setMaxLength(length);
    return e;
  };
  CompanyNameEdit = edit("CompanyNameEdit", 100);
  AddressEdit = edit("AddressEdit", 500);
  SuburbEdit = edit("SuburbEdit", 100);
  StateEdit = edit("StateEdit", 30);
  PostCodeEdit = edit("PostCodeEdit", 10);
  CompanyPhoneEdit = edit("CompanyPhoneEdit", 20);
  CompanyFaxEdit = edit("CompanyFaxEdit", 20);
  TitleEdit = edit("TitleEdit", 10);
  FirstNameEdit = edit("FirstNameEdit", 50);
  LastNameEdit = edit("LastNameEdit", 50);
  PhoneEdit = edit("PhoneEdit", 20);
  FaxEdit = edit("FaxEdit", 20);
  MobileEdit = edit("MobileEdit", 20);
  EmailEdit = edit("EmailEdit", 200);

  auto *company = new QGroupBox(tr("Company Details"), this);
  company->setObjectName(S("CompanyGrp"));
  FormBuilder::Form{S("Company Name"), CompanyNameEdit, br, S("Address"), AddressEdit, br, S("Suburb"), SuburbEdit, br,
       S("State"), StateEdit, br, S("Post code"), PostCodeEdit, br, S("Phone No."), CompanyPhoneEdit, br,
       S("Fax No."), CompanyFaxEdit}
      .AttachTo(company);
  auto *contact = new QGroupBox(tr("Contact Details"), this);
  contact->setObjectName(S("ContactGrp"));
  FormBuilder::Form{S("Title"), TitleEdit, br, S("First Name"), FirstNameEdit, br, S("Last Name"), LastNameEdit, br,
       S("Phone No."), PhoneEdit, br, S("Fax No."), FaxEdit, br, S("Mobile No."), MobileEdit, br, S("Email"),
       EmailEdit}
      .AttachTo(contact);
  Row{company, contact}.AttachTo(Body());
  // A supplier is added by those who may change the job's quote suppliers.
  DeclareEnabling(this, S("TJobDetailsFrm"),
                  {{.Target = TemplateOkBtn, .Rights = {S("EditQuoteSuppliersAction")}}});
  resize(720, 320);
}

// The server checks the texts; what it refuses is shown and the dialog
// stays open. The keys are taken as the company form takes them.
void TCreateSupplierDlg::OkClicked() {
  RunGuarded(this, [this] {
    // The texts go as typed, with blank edits sent as empty strings rather than left out. The four
    // keys are asked for while the argument list is built, so pressing OK again after a refusal
    // asks for them again.
    Call(*MainDM->ADOConnection, S("Company_CreateSupplier"),
         {{S("CompanyName"), CompanyNameEdit->text()},
          {S("Address"), AddressEdit->text()},
          {S("Suburb"), SuburbEdit->text()},
          {S("State"), StateEdit->text()},
          {S("PostCode"), PostCodeEdit->text()},
          {S("CompanyPhone"), CompanyPhoneEdit->text()},
          {S("CompanyFax"), CompanyFaxEdit->text()},
          {S("Title"), TitleEdit->text()},
          {S("FirstName"), FirstNameEdit->text()},
          {S("LastName"), LastNameEdit->text()},
          {S("Phone"), PhoneEdit->text()},
          {S("Fax"), FaxEdit->text()},
          {S("Mobile"), MobileEdit->text()},
          {S("Email"), EmailEdit->text()},
          {S("CompanyID"), MainDM->GetNextID(S("Company"))},
          {S("CompanyAddressID"), MainDM->GetNextID(S("CompanyAddress"))},
          {S("CompanyCompTypeID"), MainDM->GetNextID(S("CompanyCompType"))},
          {S("CompanyContactID"), MainDM->GetNextID(S("CompanyContact"))}});
    // Reached only when the call has not thrown, so an accepted result means that the supplier was
    // registered.
    accept();
  });
}
