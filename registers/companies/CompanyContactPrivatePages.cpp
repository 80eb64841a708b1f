// The contact's private pages of the company form: more details, the
// program login, employment with the private address, and documents. They
// are shown to users with the right to see private details, and to anybody
// on the contact that is their own.
#include "FrmCompanyDetails.h"

#include "AddressFields.h"
#include "Utf8.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FieldBinding.h"
#include "FieldBindings.h"
#include "FlowLayout.h"
#include "FormBuilder.h"
#include "FrmDocument.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

using namespace FormBuilder;

namespace {

// The field is taken by value but its binding is held by pointer, so the flag lands on the binding
// the form uses. Returning the field lets the call wrap an entry inside a form expression.
TBoundField ReadOnly(TBoundField field) {
  field.Binding->SetReadOnly(true);
  return field;
}

} // namespace

// Builds the four pages into a tab control with its tabs on the left and returns it for the caller
// to place. The details, employment and address fields are bound to the contact row, the login
// fields to UserDetailSP.
QTabWidget *TCompanyDetailsFrm::buildPrivateDetailPages() {
  TPageParts parts = Parts();
  TFormFields f(*BindingsFor(CompanyContactSP), this);

  // The names appear here only to show whose details these are, so both are read only. The date of
  // birth and the approval amount can be edited once EnabledIn below opens the page.
  ContactMoreDetailTS =
      FormBuilder::Form{ReadOnly(f.Text(S("FirstName"), S("First Name"), S("PrivateFirstNameEdit"))), br,
                        ReadOnly(f.Text(S("LastName"), S("Last Name"), S("PrivateLastNameEdit"))), br,
                        f.Date(S("DateOfBirth"), S("Date of Birth"), S("DateOfBirthEdit")), br,
                        f.Money(S("ApprovalAmount"), S("Approval Amount"), S("PrivateApprovalAmountEdit")), br, st}
          .Page(S("ContactMoreDetailTS"));

  // The login as the server reports it, never edited here.
  TFieldBindings *login = BindingsFor(UserDetailSP);
  // Set on the whole binding set, so the login fields need no ReadOnly wrapper of their own.
  login->SetReadOnly(true);
  TFormFields u(*login, this);
  // A plain label with no binding behind it: its text has to be set by code whenever another login
  // is shown.
  UserNameLbl = new QLabel(this);
  UserNameLbl->setObjectName(S("UserNameLbl"));
  UserDetailTS = FormBuilder::Form{S("User Name"), UserNameLbl, br,
                                   u.Text(S("SecurityLevel"), S("Security Level"), S("UserSecurityLevelEdit")), br,
                                   u.Text(S("Function"), S("Function"), S("UserFunctionEdit")), br,
                                   u.Text(S("SearchStatus"), S("Search Restriction"), S("UserSearchStatusEdit")), br,
                                   u.Check(S("LockedOut"), S("Locked Out"), S("UserLockedOutCB")),
                                   u.Check(S("Disabled"), S("Disabled"), S("UserDisabledCB")),
                                   u.Check(S("AutoLogin"), S("Auto login"), S("UserAutoLoginCB")), br,
                                   Row{parts.Button(IssueLoginAction, S("IssueLoginBtn")),
                                       parts.Button(ResetPasswordAction, S("ResetPasswordBtn")), st},
                                   br, st}
                     .Page(S("UserDetailTS"));
  TReflowGridLayout::Replace(UserDetailTS);

  // The three names keep the contact's address controls apart from other address fields on the
  // form. The state's label comes from the StateLabel setting, and an empty setting gives "State".
  auto *privateAddress =
      new TAddressFields(this, *BindingsFor(CompanyContactSP), MainDM->ADOConnection,
                         {.SuburbName = S("ContactSuburbLuCmb"),
                          .PostcodeName = S("ContactPostcodeLuCmb"),
                          .StateName = S("ContactStateLuCmb"),
                          .StateLabel = MainDM->GetProgramSetting(S("StateLabel")).isEmpty()
                                            ? S("State")
                                            : MainDM->GetProgramSetting(S("StateLabel"))});
  // The post code's picker searches the postcode table for the whole
  // address.
  TBoundField postcode =
      privateAddress->Postcode.WithPicker(S("PickContactPostcodeBtn"), [this] { PickContactPostcode(); });
  // The button belongs to the field that WithPicker returned. That field, not
  // privateAddress->Postcode, must go into the address group below, or the picker would be left
  // out.
  postcode.Picker->setToolTip(tr("Please select address"));
  // The employment pairs, and the address's, stack on a small screen.
  QWidget *employment =
      FormBuilder::Form{f.Date(S("EmploymentStartDate"), S("Start Date"), S("EmploymentStartDateEdit")),
                        f.Date(S("ProbationEndDate"), S("Probation End Date"), S("ProbationEndDateEdit")), br,
                        f.Lookup(S("EmploymentTypeID"), S("Employment Type"), LU_EmploymentTypeSP,
                                 S("EmploymentTypeID"), {S("EmploymentTypeDesc")}, S("EmploymentTypeLookupCmb")),
                        f.Number(S("WorkDailyHours"), S("Work Daily Hours"), S("WorkDailyHoursEdit"))}
          .Emerge();
  // This block is nested in the Employment page, so margins of its own would indent it against the
  // page.
  employment->layout()->setContentsMargins(0, 0, 0, 0);
  TReflowGridLayout::Replace(employment);
  QWidget *address = FormBuilder::Group{S("Private Address"),
                                        {f.Memo(S("Address"), S("Address"), S("ContactAddressMemo")), br,
                                         privateAddress->Suburb, privateAddress->State, br, postcode,
                                         f.Text(S("Country"), S("Country"), S("ContactCountryEdit"))}}
                         .Emerge();
  TReflowGridLayout::Replace(address);
  EmploymentTS = Column{employment, address, st}.Page(S("EmploymentTS"));

  // Created empty and without a parent. It must exist before TDocument, which receives it as its
  // page, and addTab below takes ownership of it.
  ContactDocumentTS = new QWidget;
  ContactDocumentTS->setObjectName(S("ContactDocumentTS"));
  auto *pages = new QTabWidget(this);
  pages->setObjectName(S("ContactPrivateDetailPageCtrl"));
  pages->setTabPosition(QTabWidget::West);
  // This page and Employment are tied to the form's edit state. The login and document pages are
  // added as they are, since the login fields are read only anyway.
  pages->addTab(parts.EnabledIn(ContactMoreDetailTS, InEditing), S("Details"));
  pages->addTab(UserDetailTS, S("User Details"));
  pages->addTab(parts.EnabledIn(EmploymentTS, InEditing), S("Employment"));
  pages->addTab(ContactDocumentTS, S("Documents"));
  ContactDocument = new TDocument(this, {.Kind = ContactDocumentKind, .Name = S("ContactDocument"), .IsPrimary = false,
                                         .Page = ContactDocumentTS, .Master = CompanyContactSP,
                                         .MasterKey = S("CompanyContactID")});
  return pages;
}

// Decides for the current contact row, so it has to run again whenever that row or the user's
// right changes. For a user without the right whose own contact is 12, the tab shows on contact 12
// and disappears on 13.
void TCompanyDetailsFrm::showPrivateDetails() {
  const bool any = CompanyContactSP->Active() && !CompanyContactSP->IsEmpty();
  // The null test comes first because a user without a contact of their own could otherwise match
  // a new row whose key is still null.
  const bool own = any && !m_ownContactID.isNull() &&
                   CompanyContactSP->FieldByName(u"CompanyContactID").Value() == m_ownContactID;
  // The right is enough by itself, even when the contact list is empty.
  const bool shown = m_mayViewPrivateDetails || own;
  const int index = ContactPageCtrl->indexOf(ContactPrivateDetailTS);
  // Move to the contact's details before the tab is hidden; otherwise Qt would choose the next
  // page itself.
  if (!shown && ContactPageCtrl->currentIndex() == index)
    ContactPageCtrl->setCurrentWidget(ContactDetailsTS);
  ContactPageCtrl->setTabVisible(index, shown);
}
