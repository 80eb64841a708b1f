/*
 * Builds the company form and runs its record: it declares the data sets, lays out the details,
 * departments, addresses and contacts pages, and makes helper objects for the rest. The contact
 * list drives much of the form, since showing another contact runs contactChanged, which reloads
 * that contact's roles and login, reapplies the rights and updates the picture's name. Most row
 * changes go through data sets and child lists, while main marks, role clearing and logins are
 * server procedures called through Session, after which the lists concerned are read again. After
 * a commit the tenants page sends changed debtors on.
 */
#include "FrmCompanyDetails.h"

#include "ADODataSet.h"
#include "CheckList.h"
#include "ChildList.h"
#include "CompanyContactRegisters.h"
#include "CompanyPerformancePage.h"
#include "CompanyInsurancePage.h"
#include "CompanyRatesPage.h"
#include "CompanyServicesPage.h"
#include "AddressFields.h"
#include "CompanyTenantsPage.h"
#include "CopyButton.h"
#include "DesktopOpen.h"
#include "DMMain.h"
#include "DMSetting.h"
#include "DlgCreateUser.h"
#include "DlgMerge.h"
#include "DlgPostCodeSelect.h"
#include "DlgSelectDocument.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FileIconProvider.h"
#include "FlowLayout.h"
#include "FormBuilder.h"
#include "FrmDocument.h"
#include "FrmRoomType.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "NotificationsView.h"
#include "PictureFile.h"
#include "ProcCall.h"
#include "RowColours.h"
#include "StateRightsTable.h"
#include "Utf8.h"
#include "ValidityRules.h"

#include <QAction>
#include <QBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QGridLayout>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>

using namespace FormBuilder;

namespace {

// One name serves three uses that must agree: the form's object name, the name its action rights
// are asked under, and the name it is registered and opened by.
const QString kFormName = QStringLiteral("TCompanyDetailsFrm");

// A label the program options may rename.
QString optionLabel(const char *option, const char *fallback) {
  // An option that is not filled in comes back as empty text and gives the fallback.
  const QString text = MainDM->GetProgramSetting(S(option));
  return text.isEmpty() ? S(fallback) : text;
}

// Warns of each part of an e-mail text (several split by ";" and blanks)
// that is no address; the text stays as typed.
void CheckEmailAddresses(const QString &text, QWidget *owner) {
  if (text.trimmed().isEmpty())
    return;
  // Without a ";" the text is checked whole, so two addresses parted only by a blank are tested as
  // one.
  if (!text.contains(QLatin1Char(';'))) {
    if (!TMainDM::IsValidEmailAddress(text))
      MessageDlg(QObject::tr("The email address appear to be invalid. Please check and verify the email address."),
                 TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, owner);
    return;
  }
  // Built once and kept for later calls. "one; two;" splits at each ";" and each blank into "one",
  // an empty part, "two" and another empty part; the empty ones are dropped, so two addresses are
  // checked, with a warning for each bad one.
  static const QRegularExpression separators(QStringLiteral("[; ]"));
  for (const QString &part : text.split(separators, Qt::SkipEmptyParts))
    if (!TMainDM::IsValidEmailAddress(part))
      MessageDlg(QObject::tr("The email address ") + part +
                     QObject::tr(" appear to be invalid. Please check and verify the email address."),
                 TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, owner);
}

// Typed settings that hold picture masks.
enum MaskSetting { PhoneMaskSetting = 40, MobileMaskSetting = 41, ABNMaskSetting = 46, ACNMaskSetting = 47 };

// Gives an empty mask when there is no SettingDM, so the pages can be built without it.
QString maskSetting(MaskSetting index) { return SettingDM ? SettingDM->GetStringSetting(index) : QString(); }

// The bound text field, typed to a mask and, when asked, in upper case.
TBoundField masked(TBoundField field, const QString &mask, bool upperCase = false) {
  // The field is passed by value, but its Binding is a pointer, so the mask reaches the real
  // binding. A field with another kind of binding, or none, comes back unchanged.
  if (auto *text = qobject_cast<TTextBinding *>(field.Binding))
    text->SetPictureMask(mask, upperCase);
  return field;
}

// A field an option has to allow before anyone changes it.
TBoundField lockedUnless(TBoundField field, const char *option) {
  // This only ever locks: with the option on, the field is left as the builder made it.
  if (field.Binding && !ProgramOptionIsOn(MainDM->GetProgramSetting(S(option))))
    field.Binding->SetReadOnly(true);
  return field;
}

// Reads the row by number, counted from 0, so the row filter and the colours can ask about any
// contact without moving the cursor that drives the details. A data set without the status field
// has no available contacts.
bool ContactAvailable(const TDataSet &contacts, int row) {
  const TField *status = contacts.FindField(u"ContactStatusID");
  return status && contacts.ValueAt(row, status->Index()).toInt() == TCompanyDetailsFrm::AvailableContactStatus;
}

} // namespace

// The order of the steps is a chain of needs. Data sets come before the child lists, actions
// before the pages that put them on buttons and in menus, and pages before declareStateRights,
// which names their edit boxes. FormCreate comes last because it uses the role tree and the
// private details that buildContactsPage makes.
TCompanyDetailsFrm::TCompanyDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = S("Company Details");
  WindowCaption = S("Company");
  FormPrimaryField = S("CompanyID");
  TableName = S("Company");
  CaptionField = S("CompanyName");
  ConnectionName = S("company");
  RemembersLastID = true;
  SwitchImageIndex = -1;
  DeletedRecordRefusal = tr("Can not edit record. Record has being deleted.");
  DeclareActionNoun(S("Company"));
  CompanyConnection = FormConnection;

  declareData();
  // Made before the pages, which declare their rules on it too.
  StateRights = DeclareStateRights();
  // Turns a member function into an action. Only MergeAction asks for a place in the menu; the
  // rest default to being shown nowhere and need a button or a grid menu to be reached.
  const auto command = [this](const char *name, const char *text, void (TCompanyDetailsFrm::*run)(),
                              TStateSet enabledIn, quint8 shownIn = ShownNowhere, const char *category = "") {
    return DeclareAction({.Name = S(name),
                          .Text = S(text),
                          .Run = [this, run] { (this->*run)(); },
                          .ShownIn = shownIn,
                          .EnabledIn = enabledIn,
                          .Category = S(category)});
  };
  MergeAction = command("MergeAction", "Merge", &TCompanyDetailsFrm::MergeActionExecute, InBrowse, ShownInMenu);
  SetMainContactAction = command("SetMainContactAction", "Set Main Contact",
                                 &TCompanyDetailsFrm::SetMainContactActionExecute, InAnyState, ShownNowhere,
                                 "ContactGrid");
  MergeContactAction = command("MergeContactAction", "Merge Contact", &TCompanyDetailsFrm::MergeContactActionExecute,
                               InBrowse, ShownNowhere, "ContactGrid");
  SetMainAddressAction = command("SetMainAddressAction", "Set Main Address",
                                 &TCompanyDetailsFrm::SetMainAddressActionExecute, InAnyState, ShownNowhere,
                                 "CompanyAddressGrid");
  // The two login actions are declared for any state; declareStateRights then narrows them by
  // whether the current contact has a login.
  IssueLoginAction = command("IssueLoginAction", "Create and Send Login", &TCompanyDetailsFrm::IssueLoginActionExecute,
                             InAnyState);
  ResetPasswordAction = command("ResetPasswordAction", "Reset Password and Send",
                                &TCompanyDetailsFrm::ResetPasswordActionExecute, InAnyState);
  ChangeCompanyLogoAction = command("ChangeCompanyLogoAction", "Change",
                                    &TCompanyDetailsFrm::ChangeCompanyLogoActionExecute, InEditing);
  ClearCompanyLogoAction = command("ClearCompanyLogoAction", "Clear", &TCompanyDetailsFrm::ClearCompanyLogoActionExecute,
                                   InEditing);
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document, {});

  Departments = new TChildList(Session, DepartmentsSP,
                               {.TableName = S("CompanyDepartment"),
                                .KeyField = S("CompanyDepartmentID"),
                                .ParentField = S("CompanyID"),
                                .Noun = S("Department"),
                                .DeleteQuestion = S("Are you sure you want to delete this Department?"),
                                .DeleteRefusal = S("Can not delete this record.\r\n\r\nIt may be reference by other records")});
  Addresses = new TChildList(Session, CompanyAddressSP,
                             {.TableName = S("CompanyAddress"),
                              .KeyField = S("CompanyAddressID"),
                              .ParentField = S("CompanyID"),
                              .Noun = S("Address"),
                              .DeleteQuestion = S("Are you sure you want to delete this company address?"),
                              .DeleteRefusal = S("Can not delete this address.\r\n\r\nBecause the record is associated "
                                                 "with other data that cannot be deleted.")});
  // No delete question is given, unlike for departments and addresses, because NeverDeletes is set
  // for contacts.
  Contacts = new TChildList(Session, CompanyContactSP,
                            {.TableName = S("CompanyContact"),
                             .KeyField = S("CompanyContactID"),
                             .ParentField = S("CompanyID"),
                             .Noun = S("Contact"),
                             .DeleteRefusal = S("Can not delete this contact.\r\n\r\nBecause the record is associated "
                                                "with other data that cannot be deleted."),
                             .NeverDeletes = true});
  // A contact made in this edit may be named by anyone who made it.
  const TDataSet::Event initContact = CompanyContactSP->AfterInsert;
  // Assigning AfterInsert replaces the handler already there, so that one is kept and run first.
  // It has to come first because its defaults decide whether the status is still null below, and
  // the new contact's key must be set by the time it is remembered.
  CompanyContactSP->AfterInsert = [this, initContact](TDataSet &ds) {
    initContact(ds);
    // Available unless the defaults say otherwise: the list shows available
    // contacts only.
    if (TField &status = ds.FieldByName(u"ContactStatusID"); status.IsNull())
      status.SetValue(AvailableContactStatus);
    // The remembered key is what lets the name boxes open without the right. The rights are
    // applied again at once, because without this the boxes would stay locked until something else
    // applied them.
    m_newContactIDs.insert(ds.FieldByName(u"CompanyContactID").AsInteger());
    StateRights->Apply(FormState);
  };
  // Its lists are read once per contact shown: a load moves the cursor
  // back onto the row it has just shown.
  CompanyContactSP->AfterScroll = [this](TDataSet &ds) {
    // Moves made while the controls are off are passed over; AfterOpen catches up by comparing the
    // current key with m_contactShown.
    if (!ds.ControlsDisabled() && currentContactKey() != m_contactShown)
      contactChanged();
  };
  // The list shows only available contacts: one that opens on a hidden
  // contact goes on to the first it shows, so that the details are of a
  // contact in sight.
  CompanyContactSP->AfterOpen = [this](TDataSet &ds) {
    // RecNo counts from 1 and rows from 0, hence the minus and plus 1: if rows 0 and 1 are hidden
    // and row 2 is available, RecNo is set to 3. When no contact is available the cursor stays
    // where it is.
    bool moved = false;
    if (!ds.IsEmpty() && !ContactAvailable(ds, ds.RecNo() - 1))
      for (int row = 0; row < ds.RecordCount() && !moved; ++row)
        if (ContactAvailable(ds, row)) {
          ds.SetRecNo(row + 1);
          moved = true;
        }
    // A move has shown its contact already, unless the controls were off.
    if (!moved || currentContactKey() != m_contactShown)
      contactChanged();
  };
  // Ticks, and the logo below, are drawn from the rows just read, so each open has to draw them
  // again or the previous record's would stay in view.
  CompanyCompTypeSP->AfterOpen = [this](TDataSet &) { CompanyTypes->ShowTicks(); };
  CompanyContactRoleSP->AfterOpen = [this](TDataSet &) { ContactRoles->ShowTicks(); };
  CompanyDetailsSP->AfterOpen = [this](TDataSet &) { showLogo(); };

  // The pages receive the actions and child lists as plain pointers. Built any earlier, their
  // buttons and menus would be given null.
  buildDetailsPage();
  buildDepartmentsPage();
  buildAddressesPage();
  buildContactsPage();
  ContactRegisters = new TCompanyContactRegisters(this);
  RatesPage = new TCompanyRatesPage(this);
  InsurancePage = new TCompanyInsurancePage(this);
  ServicesPage = new TCompanyServicesPage(this);
  TenantsPage = new TCompanyTenantsPage(this);
  PerformancePage = new TCompanyPerformancePage(this);
  NotificationsPage = DeclareNotificationsPage(
      this, {.Name = S("NotificationTS"),
             .ListProcedure = S("JobNotification_List_ByCompanyID"),
             .CountProcedure = S("JobNotification_Count_ByCompanyID"),
             .KeyParam = S("CompanyID"),
             .RecipientsName = S("RecipientPopup"),
             .AttachmentsName = S("AttachmentPopup"),
             .Send = [](const QVariant &notification) {
               Call(*MainDM->ADOConnection, S("JobNotification_Resend"), {{S("JobNotificationID"), notification}});
             }});
  Document = new TDocument(this, {.Kind = CompanyDocumentKind});
  DocumentTS = Document->Page();
  CommentsPage = new TCompanyCommentsPage(this);
  // This needs FirstNameEdit and LastNameEdit, so it follows the contacts page. If FormCreate then
  // fails, the constructor stops and leaves the page control alone; whoever makes the form can ask
  // CreationFailed.
  declareStateRights();
  FormCreate();
  if (CreationFailed())
    return;
  DetailsPageControl->setCurrentWidget(CompanyDetailsTS);
}

TCompanyDetailsFrm::~TCompanyDetailsFrm() = default;

void TCompanyDetailsFrm::declareData() {
  CompanyDetailsSP = DeclareMainDataSet(S("Company_Detail_ByCompanyID"));
  GetMainContactSP = DeclareRecordDataSet(S("Company_GetMainContactDetail_ByCompanyID"));
  CompanyCompTypeSP = DeclareRecordDataSet(S("Company_CompType_ByCompanyID"));
  DepartmentsSP = DeclareRecordDataSet(S("Company_Department_ByCompanyID"));
  CompanyAddressSP = DeclareRecordDataSet(S("Company_Address_ByCompanyID"));
  ListBillingContactSP = DeclareRecordDataSet(S("Company_GetContact_ByCompanyID"));
  // Two data sets over one procedure: the lookup for heads of department has its own copy, apart
  // from CompanyContactSP, whose cursor decides which contact's details are shown.
  CompanyDepartmentContactsSP = DeclareRecordDataSet("CompanyDepartmentContactsSP", "Company_Contact_ByCompanyID");
  CompanyContactSP = DeclareRecordDataSet("CompanyContactSP", "Company_Contact_ByCompanyID");
  // These data sets were declared by procedure alone, so their object names are set by hand.
  DepartmentsSP->setObjectName(S("DepartmentsSP"));
  CompanyAddressSP->setObjectName(S("CompanyAddressSP"));
  CompanyCompTypeSP->setObjectName(S("CompanyCompTypeSP"));
  CompanyDetailsSP->setObjectName(S("CompanyDetailsSP"));
  // Most of a company's lists sit on pages few look at for a given company.
  ReadListsWhenShown();
  // The save checks the company's types whatever page shows.
  ReadAtOnce(CompanyCompTypeSP);
  // What a contact's default work type is chosen from: the company's own.
  CompanyWorkTypeListSP = DeclareRecordDataSet("CompanyWorkTypeListSP", "Company_WorkType_List_ByCompanyID");
  ReadAtOnce(CompanyWorkTypeListSP);
  // This and UserDetailSP are keyed by contact and not by company, so they are not declared as
  // record data sets; contactChanged opens them for the contact shown.
  CompanyContactRoleSP = NewStoredProc(this, "CompanyContactRoleSP", "Company_ContactRole_ByCompanyContactID",
                                       FormConnection);
  UserDetailSP = NewStoredProc(this, "UserDetailSP", "CompanyContact_GetUserDetails_ByCompanyContactID",
                               FormConnection);

  LU_BusinessTypeSP = DeclareLookup("LU_BusinessTypeSP", "LU_BusinessType_All");
  LU_CompanyStatusSP = DeclareLookup("LU_CompanyStatusSP", "LU_CompanyStatus_All");
  LU_ContactStatusSP = DeclareLookup("LU_ContactStatusSP", "LU_ContactStatus_All");
  LU_WorkTypeSP = DeclareLookup("LU_WorkTypeSP", "LU_WorkType_All");
  LU_CompTypeSP = DeclareLookup("LU_CompTypeSP", "LU_CompType_All");
  // May be null, so each user tests it: the details page falls back to a plain number field, and
  // the tenants page leaves out its tax code column.
  ListTaxCodeSP = DeclareLookupIfInstalled("ListTaxCodeSP", "LU_TaxCode_All");
  LU_EmploymentTypeSP = DeclareLookup("LU_EmploymentTypeSP", "LU_EmploymentType_All");
  LU_FinancialYearSP = DeclareLookupIfInstalled("LU_FinancialYearSP", "LU_FinancialYear_All");
  LU_DatabaseSP = DeclareLookup("LU_DatabaseSP", "LU_Database_All");
  LU_PaymentTermSP = DeclareLookup("LU_PaymentTermSP", "LU_PaymentTerm_All");
  LU_RegionSP = DeclareLookup("LU_RegionSP", "LU_Region_All");
  LU_RoleSP = DeclareLookup("LU_RoleSP", "LU_Role_Active");
}

// --- pages ---------------------------------------------------------------------------

void TCompanyDetailsFrm::buildDetailsPage() {
  TFormFields f(*Fields, this);
  TPageParts parts = Parts();
  const auto lookup = [&](const char *field, const char *label, TDataSet *list, const char *key, const char *text,
                          const char *name) {
    return f.Lookup(S(field), S(label), list, S(key), {S(text)}, S(name));
  };
  const TBoundField name = f.Text(S("CompanyName"), S("Company Name"), S("CompanyNameEdit"));
  Fields->setObjectName(S("CompanyDetailsSP"));
  // textEdited comes only from typing, not when a record fills the box, so the title follows the
  // name while it is being typed and before it is posted: typing "Abc" gives "Company - Abc".
  connect(static_cast<QLineEdit *>(name.Editor), &QLineEdit::textEdited, this,
          [this](const QString &text) { setWindowTitle(WindowCaption + S(" - ") + text); });
  // Without the tax code list, the bare TaxCodeID is edited as a number under the same editor
  // name. The cast below then gives null and the filter is skipped.
  const TBoundField taxCode =
      ListTaxCodeSP ? lookup("TaxCodeID", "Tax Code", ListTaxCodeSP, "TaxCodeID", "Description", "CompanyTaxCodeLuCmb")
                    : f.Number(S("TaxCodeID"), S("Tax Code"), S("CompanyTaxCodeLuCmb"));
  // What a company charges the owner is an expense: only expense codes are
  // offered; a code chosen before still shows.
  if (auto *combo = qobject_cast<TLookupComboBox *>(taxCode.Editor))
    combo->SetDropDownFilter(S("InActive = 0 and Expense=1 and Visible=1"));

  // Parent, Editing and MayChange are functions asked at the time of use, not values fixed here,
  // because PrimaryID and FormState change over the life of the form.
  CompanyTypes = new TCheckList(this, {.Name = S("CompanyTypeTV"),
                                       .Entries = LU_CompTypeSP,
                                       .EntryKey = S("CompTypeID"),
                                       .EntryText = S("CompTypeDescription"),
                                       .Links = CompanyCompTypeSP,
                                       .LinkTable = S("CompanyCompType"),
                                       .LinkKey = S("CompanyCompTypeID"),
                                       .LinkParent = S("CompanyID"),
                                       .Parent = [this] { return QVariant(PrimaryID); },
                                       .Editing = [this] { return FormState != fsBrowse; },
                                       .MayChange = [this](bool ticking) {
                                         // Ticking adds a link row and unticking deletes one, so
                                         // each needs a right of its own; a user may hold one and
                                         // lack the other.
                                         if (hasRight(ticking ? "NewCompTypeAction" : "DeleteCompTypeAction"))
                                           return true;
                                         MessageDlg(ticking ? tr("You do not have permissions to add new Company "
                                                                 "Types to Companies")
                                                            : tr("You do not have permissions to delete Company "
                                                                 "Types from Companies"),
                                                    TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
                                         return false;
                                       }});
  CompanyTypeTV = CompanyTypes->Tree;

  CompanyLogo = new QLabel(this);
  CompanyLogo->setObjectName(S("CompanyLogo"));
  CompanyLogo->setFixedSize(160, 120);
  CompanyLogo->setFrameShape(QFrame::StyledPanel);
  // The picture is scaled to fill the fixed 160 by 120 label, whatever its own size, so a large
  // logo is not cut off.
  CompanyLogo->setScaledContents(true);
  // QLabel has no signal for a double click, so the form watches the label's events and
  // eventFilter opens the stored picture.
  CompanyLogo->installEventFilter(this);

  QWidget *companyFields =
      FormBuilder::Form{
          name,
          f.Text(S("WebAddress"), S("Web Address")),
          br,
          lookup("CompanyStatusID", "Company Status", LU_CompanyStatusSP, "CompanyStatusID", "CompanyStatusDesc",
                 "CompanyStatusLuCmb"),
          lookup("BusinessTypeID", "Business Type", LU_BusinessTypeSP, "BusinessTypeID", "BusinessTypeDesc",
                 "BusinessTypeLuCmb"),
          br,
          masked(f.Text(S("ABN"), S("ABN"), S("ABNEdit")).RenamedBy(S("ABNLabel")), maskSetting(ABNMaskSetting)),
          masked(f.Text(S("ACN"), S("ACN"), S("ACNEdit")).RenamedBy(S("ACNLabel")), maskSetting(ACNMaskSetting)),
          br,
          lockedUnless(masked(f.Text(S("VendorID"), S("Creditor Code"), S("CreditorCodeEdit")),
                              MainDM->GetProgramSetting(S("CreditorMask")), true),
                       "EditCreditorID"),
          lockedUnless(masked(f.Text(S("EntityID"), S("Entity Code"), S("EntityCodeEdit")), QString(), true),
                       "EditEntityID"),
          br,
          lookup("PaymentTermID", "Payment", LU_PaymentTermSP, "PaymentTermID", "PaymentTermDesc", "PaymentTermLuCmb"),
          taxCode,
          br,
          lockedUnless(lookup("DatabaseID", "Database", LU_DatabaseSP, "DatabaseID", "DatabaseDesc", "DatabaseLuCmb"),
                       "EditDatabase"),
          f.Number(S("ResponseTimeMins"), S("Response Time (minutes)")),
          br,
          f.Text(S("OtherCompanyName"), S("Official Name"), S("OtherCompanyNameEdit"))
              .RenamedBy(S("OtherCompanyNameLabel")),
          masked(f.Text(S("OtherCompanyNumber"), S("Company Number"), S("OtherCompanyNumberEdit"))
                     .RenamedBy(S("OtherCompanyNumberLabel")),
                 maskSetting(ACNMaskSetting)),
          br,
          f.Time(S("NormalHourStartTime"), S("Normal Hours Start")),
          f.Time(S("NormalHourEndTime"), S("Normal Hours End")),
          br,
          f.Check(S("CreatePO"), S("Create PO")),
          f.Check(S("SingleInvoice"), S("Individual Invoice")),
          br,
          f.Check(S("MultipleJobPerInvoice"), S("Multiple Jobs Per Invoice")),
          f.Check(S("ServiceAllRegion"), S("Service All Region")),
          br,
          f.Check(S("InActive"), S("Inactive"))}
          .Emerge(this);
  companyFields->layout()->setContentsMargins(0, 0, 0, 0);
  QWidget *account = Group{S("Account Information"),
                           {f.Text(S("AccountName"), S("Account Name")), br, f.Text(S("BSBNumber"), S("BSB No.")),
                            f.Text(S("AccountNumber"), S("Account No."))}}
                         .Emerge(this);
  // On a narrow window the fields' two columns stack, and the company
  // types and logo go under them. The account's group sits under the
  // fields rather than in their label column, which it would widen.
  TReflowGridLayout::Replace(companyFields);
  TReflowGridLayout::Replace(account);
  CompanyDetailsTS = Flow{Column{companyFields, account},
                          Column{S("Company Type"), CompanyTypeTV, S("Company Logo"), CompanyLogo,
                                 Row{parts.Button(ChangeCompanyLogoAction), parts.Button(ClearCompanyLogoAction), st}}}
                         .Page(S("CompanyDetailsTS"));
  AddDetailsPage(CompanyDetailsTS, S("Details"));

  // The main contact, read only, above the pages.
  TFormFields main(*BindingsFor(GetMainContactSP), this);
  QWidget *mainContact = FormBuilder::Header{main.Text(S("FullName"), S("Contact Name"), S("MainContactNameEdit")),
                              main.Text(S("PhoneNo"), S("Phone Nº"), S("MainContactPhoneEdit")),
                              main.Text(S("EmailAddress"), S("Email Address"), S("MainContactEmailEdit"))}
                             .Page(S("MainContactPnl"), TemplateDetailsPanel);
  // The panel is enabled in no state, because it only mirrors GetMainContactSP. The main contact
  // is changed with Set Main Contact, after which refreshContacts reads the panel again.
  StateRights->Add({.Target = mainContact, .In = InNoState});
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, mainContact);
}

void TCompanyDetailsFrm::buildDepartmentsPage() {
  TPageParts parts = Parts();
  // Departments are edited in the grid itself, so it carries EditableIn. The address and contact
  // grids do not, since their rows are edited in the panel beside them.
  DepartmentGrid = parts.Grid({.Name = S("DepartmentGrid"),
                               .DataSet = DepartmentsSP,
                               .Columns = {{S("DepartmentCode"), 120, S("Department Code")},
                                           {S("DepartmentDesc"), 260, S("Department")},
                                           {.FieldName = S("DepartmentContactID"),
                                            .Width = 200,
                                            .Caption = S("Head of Department"),
                                            .LookupList = CompanyDepartmentContactsSP,
                                            .LookupKey = S("CompanyContactID"),
                                            .LookupText = S("C_ContactName")}},
                               .EditableIn = InEditing});
  DepartmentsTS = Column{parts.ListButtons(Departments->NewAction, Departments->DeleteAction, S("NewDepartmentBtn"),
                                           S("DeleteDepartmentBtn")),
                         DepartmentGrid}
                      .Page(S("DepartmentsTS"));
  AddDetailsPage(DepartmentsTS, S("Departments"), DepartmentsSP);
}

void TCompanyDetailsFrm::buildAddressesPage() {
  TPageParts parts = Parts();
  // The panel's fields are bound to the same data set as the grid, so they show and change the
  // address on which the grid's cursor stands.
  TFormFields f(*BindingsFor(CompanyAddressSP), this);
  CompanyAddressGrid = parts.Grid({.Name = S("CompanyAddressGrid"),
                                   .DataSet = CompanyAddressSP,
                                   .Columns = {{S("AddressDesc"), 200, S("Address")}, {S("MainAddress"), 50, S("Main")}},
                                   .Menu = {SetMainAddressAction}});
  auto *addressFields = new TAddressFields(this, *BindingsFor(CompanyAddressSP), MainDM->ADOConnection,
                                           {.SuburbName = S("SuburbLuCmb"),
                                            .PostcodeName = S("PostcodeLuCmb"),
                                            .StateName = S("StateLuCmb"),
                                            .StateLabel = optionLabel("StateLabel", "State")});
  QWidget *panel = FormBuilder::Form{f.Text(S("AddressDesc"), S("Description"), S("AddressDescEdit")), br,
                        f.Memo(S("Address"), S("Address"), S("AddressMemo")), br,
                        addressFields->Suburb, addressFields->State, br, addressFields->Postcode,
                        f.Text(S("Country"), S("Country")), br,
                        masked(f.Text(S("PhoneNo"), S("Phone Nº"), S("AddressPhoneNoEdit")),
                               maskSetting(PhoneMaskSetting)),
                        f.Text(S("FaxNo"), S("Fax Nº")), br,
                        f.Text(S("EmailAddress"), S("Email Address"), S("AddressEmailEdit")),
                        f.Lookup(S("MainContactID"), S("Main Contact"), ListBillingContactSP, S("CompanyContactID"),
                                 {S("ContactName")}, S("MainContactLuCmb"))}
                       .Page(S("AddressDetailPnl"));
  QPushButton *pick = parts.Button(S("PickAddressPostcodeBtn"), S("..."), [this] { PickAddressPostcode(); }, InEditing);
  pick->setToolTip(tr("Please select address"));
  // The button goes on the line of the suburb and state: description is row 0, the address memo
  // row 1, suburb and state row 2. columnCount is the first free column after the existing ones. A
  // line added above the suburb means changing the 2.
  if (auto *form = qobject_cast<QGridLayout *>(panel->layout()))
    form->addWidget(pick, 2, form->columnCount());
  auto *addressEmail = panel->findChild<QLineEdit *>(S("AddressEmailEdit"));
  AddCopyButton(panel->findChild<QLineEdit *>(S("AddressPhoneNoEdit")), S("CopyAddressPhoneAction"));
  AddCopyButton(addressEmail, S("CopyAddressEmailAction"));
  // editingFinished is raised by leaving the box as well as by Enter, so the check is limited to
  // editing. It warns and does not stop the save.
  connect(addressEmail, &QLineEdit::editingFinished, this, [this, addressEmail] {
    if (FormState != fsBrowse)
      CheckEmailAddresses(addressEmail->text(), this);
  });
  AddressesTS = Column{parts.ListButtons(Addresses->NewAction, Addresses->DeleteAction, S("NewAddressBtn"),
                                         S("DeleteAddressBtn")),
                       Flow{CompanyAddressGrid, parts.EnabledIn(panel, InEditing)}}
                    .Page(S("AddressesTS"));
  AddDetailsPage(AddressesTS, S("Addresses "), CompanyAddressSP);
}

void TCompanyDetailsFrm::buildContactsPage() {
  TPageParts parts = Parts();
  TFormFields f(*BindingsFor(CompanyContactSP), this);
  // The filter hides rows in the grid only; the data set still holds every contact. Code that
  // walks CompanyContactSP or relies on its cursor can therefore meet an unavailable contact,
  // which is what AfterOpen guards against.
  ContactGrid = parts.Grid({.Name = S("ContactGrid"),
                            .DataSet = CompanyContactSP,
                            .Columns = {{S("CompanyContactID"), 50, S("ID")},
                                        {S("C_ContactName"), 200, S("Contact")},
                                        {S("ApprovalAmount"), 100, S("Approval Amount")},
                                        {.FieldName = S("ContactStatusID"),
                                         .Width = 90,
                                         .Caption = S("Status"),
                                         .LookupList = LU_ContactStatusSP,
                                         .LookupKey = S("ContactStatusID"),
                                         .LookupText = S("ContactStatusDesc")},
                                        {S("MainContact"), 50, S("Main")}},
                            .Menu = {SetMainContactAction, MergeContactAction},
                            // Contacts who left stay in the list, unseen.
                            .RowFilter = [this](int row) { return ContactAvailable(*CompanyContactSP, row); }});
  // Black on green for an available contact, on red for any other.
  new TRowColours(ContactGrid, [this](int row, int) {
    return TCellColours{.Text = QColor(Qt::black),
                        .Background = LightenColor(ContactAvailable(*CompanyContactSP, row) ? QColor(Qt::green)
                                                                                           : QColor(Qt::red))};
  });
  ContactGrid->setMinimumWidth(320);
  const TBoundField first = f.Text(S("FirstName"), S("First Name"), S("FirstNameEdit"));
  const TBoundField last = f.Text(S("LastName"), S("Last Name"), S("LastNameEdit"));
  // Kept as members because declareStateRights sets rules on these two boxes, apart from the panel
  // around them.
  FirstNameEdit = static_cast<QLineEdit *>(first.Editor);
  LastNameEdit = static_cast<QLineEdit *>(last.Editor);

  // The picture is a stored document, chosen with the document picker; the
  // field shows its name and is changed only through the picker.
  ContactPictureBtnEdit = new QLineEdit(this);
  ContactPictureBtnEdit->setObjectName(S("ContactPictureBtnEdit"));
  ContactPictureBtnEdit->setReadOnly(true);
  QAction *pickPicture = ContactPictureBtnEdit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                          QLineEdit::TrailingPosition);
  pickPicture->setObjectName(S("ContactPictureAction"));
  pickPicture->setToolTip(tr("Choose the contact's picture from the documents"));
  // An exception must not travel through a Qt signal, so the picker runs inside RunGuarded, as
  // does the status handler further down.
  connect(pickPicture, &QAction::triggered, this,
          [this] { RunGuarded(this, [this] { ContactPictureBtnEditButtonClick(); }); });

  ContactRoles = new TCheckList(this, {.Name = S("ContactRoleTV"),
                                       .Entries = LU_RoleSP,
                                       .EntryKey = S("RoleID"),
                                       .EntryText = S("RoleDesc"),
                                       .Links = CompanyContactRoleSP,
                                       .LinkTable = S("CompanyContactRole"),
                                       .LinkKey = S("CompanyContactRoleID"),
                                       .LinkParent = S("CompanyContactID"),
                                       .Parent = [this] {
                                         // A contact still being typed is settled first, so that
                                         // the role row links to a contact that has been written
                                         // and not to one that may yet be cancelled.
                                         CompanyContactSP->CheckBrowseMode();
                                         return CompanyContactSP->FieldByName(u"CompanyContactID").Value();
                                       },
                                       .Editing = [this] {
                                         // Besides the form being edited there must be a current
                                         // contact, or a ticked role would have no row to belong
                                         // to.
                                         return FormState != fsBrowse && !CompanyContactSP->IsEmpty();
                                       }});
  ContactRoleTV = ContactRoles->Tree;

  QWidget *details =
      FormBuilder::Form{f.Text(S("Title"), S("Title")), br, first, last, br,
           masked(f.Text(S("PhoneNo"), S("Phone Nº"), S("ContactPhoneNoEdit")), maskSetting(PhoneMaskSetting)),
           masked(f.Text(S("MobileNo"), S("Mobile Nº"), S("ContactMobileNoEdit")), maskSetting(MobileMaskSetting)),
           br,
           f.Text(S("FaxNo"), S("Fax Nº")), f.Text(S("EmailAddress"), S("Email Address"), S("ContactEmailEdit")), br,
           f.Lookup(S("ContactStatusID"), S("Status"), LU_ContactStatusSP, S("ContactStatusID"),
                    {S("ContactStatusDesc")}, S("ContactStatusLuCmb")),
           f.Lookup(S("CompanyDepartmentID"), S("Department"), DepartmentsSP, S("CompanyDepartmentID"),
                    {S("DepartmentDesc")}, S("ContactDepartmentLuCmb")),
           br,
           f.Lookup(S("CompanyAddressID"), S("Address"), CompanyAddressSP, S("CompanyAddressID"), {S("AddressDesc")},
                    S("ContactAddressLuCmb")),
           f.Lookup(S("BillingContactID"), S("Billing Contact"), ListBillingContactSP, S("CompanyContactID"),
                    {S("ContactName")}, S("BillContactLuCmb")),
           br,
           f.Lookup(S("ManagerID"), S("Manager"), ListBillingContactSP, S("CompanyContactID"), {S("ContactName")},
                    S("ManagerLuCmb")),
           f.Lookup(S("DefaultWorkTypeID"), S("Work Type"), CompanyWorkTypeListSP, S("WorkTypeID"),
                    {S("WorkTypeDesc")}, S("wwDBLookupCombo1")),
           br, f.Money(S("ApprovalAmount"), S("Approval Amount")), f.Text(S("Position"), S("Position")), br,
           f.Text(S("RefNo"), S("Ref No.")), f.Check(S("Controller"), S("Controller")), br,
           f.Check(S("Invoice"), S("Invoice")), S("Picture"), ContactPictureBtnEdit}
          .Page(S("ContactDetailPnl"));
  // Its two pairs a line stack on a small screen.
  TReflowGridLayout::Replace(details);

  // The edit boxes are found again by object name, so the names used here must match those in the
  // form above: findChild gives null for a name that is not there.
  auto *contactEmail = details->findChild<QLineEdit *>(S("ContactEmailEdit"));
  AddCopyButton(details->findChild<QLineEdit *>(S("ContactPhoneNoEdit")), S("CopyContactPhoneAction"));
  AddCopyButton(details->findChild<QLineEdit *>(S("ContactMobileNoEdit")), S("CopyContactMobileAction"));
  AddCopyButton(contactEmail, S("CopyContactEmailAction"));
  connect(contactEmail, &QLineEdit::editingFinished, this, [this, contactEmail] {
    if (FormState != fsBrowse)
      CheckEmailAddresses(contactEmail->text(), this);
  });
  connect(details->findChild<TLookupComboBox *>(S("ContactStatusLuCmb")), &TLookupComboBox::keyValueChosen, this,
          [this](const QVariant &status) { RunGuarded(this, [this, status] { ContactStatusChosen(status); }); });

  ContactPrivateDetailPageCtrl = buildPrivateDetailPages();
  ContactPrivateDetailTS = Column{ContactPrivateDetailPageCtrl}.Page(S("ContactPrivateDetailTS"));
  ContactDetailsTS =
      Flow{parts.EnabledIn(details, InEditing), Column{S("Roles"), ContactRoleTV}}.Page(S("ContactDetailsTS"));
  ContactPageCtrl = new QTabWidget(this);
  ContactPageCtrl->setObjectName(S("ContactPageCtrl"));
  ContactPageCtrl->addTab(ContactDetailsTS, S("Contact Details"));
  ContactPageCtrl->addTab(ContactPrivateDetailTS, S("Private Details"));

  ContactsTS =
      Column{parts.ListButtons(Contacts->NewAction, Contacts->DeleteAction, S("NewContactBtn"), S("DeleteContactBtn")),
             Flow{ContactGrid, ContactPageCtrl}}
          .Page(S("ContactsTS"));
  // The tab counts the contacts the list shows.
  CountOnlyRowsWhere(CompanyContactSP, S("ContactStatusID"), AvailableContactStatus);
  AddDetailsPage(ContactsTS, S("Contacts"), CompanyContactSP);
}

void TCompanyDetailsFrm::FormCreate() {
  TProjectTemplateMaintenanceFrm::FormCreate();
  if (CreationFailed())
    return;
  ContactRoleTV->setVisible(hasRight("EditContactRole"));
  // The right is asked once and kept for the life of the form. The user's own contact ID is
  // fetched only when the right is missing, and both are in place before showPrivateDetails runs.
  m_mayViewPrivateDetails = hasRight("ViewContactPrivateDetailAction");
  if (!m_mayViewPrivateDetails)
    m_ownContactID = MainDM->GetCompanyContactID();
  showPrivateDetails();
}

// --- the record ----------------------------------------------------------------------

void TCompanyDetailsFrm::SetFormState(int State) {
  // The state is compared as it stands after the base class has run, not with the argument. Only a
  // real return from editing to browse forgets the contacts made in the edit; from then on their
  // names need the right like those of any other contact.
  const int before = FormState;
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  if (FormState == fsBrowse && before != fsBrowse)
    m_newContactIDs.clear();
}

void TCompanyDetailsFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  // The default is the status on which the lookup's cursor stands. It is used only when the base
  // class left the status null and the lookup is open with at least one row.
  TField &status = DataSet.FieldByName(u"CompanyStatusID");
  if (status.IsNull() && LU_CompanyStatusSP->Active() && !LU_CompanyStatusSP->IsEmpty())
    status.SetValue(LU_CompanyStatusSP->FieldByName(u"CompanyStatusID").Value());
}

bool TCompanyDetailsFrm::CheckRecord() {
  if (CompanyDetailsSP->FieldByName(u"CompanyName").IsNull()) {
    MessageDlg(tr("Company Name can not be blank."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return false;
  }
  // A closed type list fails the check just as an empty one does, which is why declareData has it
  // read at once. The name is tested before it, so a company lacking both is told about the name
  // first.
  if (CompanyCompTypeSP->Active() && !CompanyCompTypeSP->IsEmpty())
    return true;
  Validation->AddValidationMessage(S("CompanyTypeID"), tr("You must select at least 1 Company Type"),
                                   S("Company Type"), QString(), S("CompanyCompTypesSP"),
                                   Validation->GetDataTableID(S("CompanyCompType")));
  Validation->ShowValidationPage();
  return false;
}

void TCompanyDetailsFrm::showLogo() {
  // The label is made in buildDetailsPage, later than the AfterOpen handler that calls this is
  // set, hence the null test. Clearing first keeps a company without a logo from showing the last
  // company's.
  if (!CompanyLogo)
    return;
  CompanyLogo->clear();
  if (CompanyDetailsSP->Active() && !CompanyDetailsSP->IsEmpty())
    MainDM->LoadImageFromBlob(CompanyDetailsSP->FieldByName(u"CompanyLogo"), CompanyLogo);
}

void TCompanyDetailsFrm::ChangeCompanyLogoActionExecute() {
  QFileDialog picture(this);
  // Types named by the file name: a dialog that read each file listed would
  // hang on a pipe or a device in the folder.
  TNameOnlyIconProvider icons;
  picture.setIconProvider(&icons);
  picture.setObjectName(S("CompanyLogoDlg"));
  picture.setAcceptMode(QFileDialog::AcceptOpen);
  picture.setFileMode(QFileDialog::ExistingFile);
  picture.setNameFilters({S("Bitmap Files (*.bmp)"), S("JPEG Image File (*.jpg)"), S("JPEG Image File (*.jpeg)"),
                          S("All (*.bmp *.jpg *.jpeg)")});
  picture.setDefaultSuffix(S("bmp"));
  if (picture.exec() != QDialog::Accepted || picture.selectedFiles().isEmpty())
    return;
  const QString file = picture.selectedFiles().constFirst();
  const QImage image = LoadPictureFile(file);
  // Edit is called only from browse: a company being added is already in insert state and stays
  // there.
  if (CompanyDetailsSP->State() == TDataSetState::dsBrowse)
    CompanyDetailsSP->Edit();
  // The picture is stored as JPEG whatever file was chosen, so a .bmp is converted here.
  // OpenCompanyLogo relies on this when it names its file .jpg.
  CompanyDetailsSP->FieldByName(u"CompanyLogo").SetValue(MainDM->ImageToJpegStream(image));
  CompanyDetailsSP->Post();
  // The label is filled from the field and not from the chosen file, so it shows what was stored.
  showLogo();
}

void TCompanyDetailsFrm::ClearCompanyLogoActionExecute() {
  if (MessageDlg(tr("Are you sure you would like to remove the logo from this company?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  if (CompanyDetailsSP->State() == TDataSetState::dsBrowse)
    CompanyDetailsSP->Edit();
  // The field becomes null, not an empty picture, and OpenCompanyLogo takes null as having nothing
  // to open.
  CompanyDetailsSP->FieldByName(u"CompanyLogo").Clear();
  CompanyDetailsSP->Post();
  showLogo();
}

void TCompanyDetailsFrm::OpenCompanyLogo() {
  if (!CompanyDetailsSP->Active() || CompanyDetailsSP->IsEmpty())
    return;
  const TField &logo = CompanyDetailsSP->FieldByName(u"CompanyLogo");
  // A null logo and a logo of no bytes are treated alike: nothing is written and nothing opens.
  const QByteArray bytes = logo.IsNull() ? QByteArray() : logo.AsBytes();
  if (bytes.isEmpty())
    return;
  // The name is made from the company's key, so company 42 gives Company_42.jpg, and opening its
  // logo again replaces that file instead of adding another.
  const QString path = MainDM->GetTempFolder() + S("Company_%1.jpg").arg(PrimaryID);
  // QSaveFile writes to a temporary file and puts it in place only on commit, so a write that
  // fails half way leaves no cut-off picture for the viewer to open.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw Exception(tr("Cannot write file %1. %2").arg(path, file.errorString()));
  const QUrl url = QUrl::fromLocalFile(path);
  // A function set in MainDM->OpenUrl takes the place of the desktop's opener. Either way, false
  // means that nothing opened the file, and the caller's RunGuarded receives the exception.
  if (!(MainDM->OpenUrl ? MainDM->OpenUrl(url) : OpenOnDesktop(url)))
    throw Exception(tr("No program was found to open \"%1\".").arg(path));
}

bool TCompanyDetailsFrm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == CompanyLogo && event->type() == QEvent::MouseButtonDblClick) {
    // OpenCompanyLogo throws when it cannot write or open the file, and an exception must not
    // leave a Qt event handler. Returning true then ends the event here; all others go on to the
    // base class.
    RunGuarded(this, [this] { OpenCompanyLogo(); });
    return true;
  }
  return TProjectTemplateMaintenanceFrm::eventFilter(watched, event);
}

// --- contacts ------------------------------------------------------------------------

bool TCompanyDetailsFrm::hasRight(const char *action) const {
  // Rights are asked for this form and the current user under the action's name, so a right such
  // as EditContactRole needs no QAction of that name.
  return MainDM->HasActionRight(S(action), kFormName, MainDM->UserID);
}

void TCompanyDetailsFrm::declareStateRights() {
  const auto contact = [this] { return CompanyContactSP->Active() && !CompanyContactSP->IsEmpty(); };
  // A contact made in this edit may be named by whoever made it; any other
  // only with the right.
  const auto newContact = [this, contact] {
    return contact() && IsNewContact(CompanyContactSP->FieldByName(u"CompanyContactID").AsInteger());
  };
  const QStringList editNames{S("EditContactName")};
  // Makes the test for one login action: true asks for a contact with a login, false for one
  // without. The list is tested first, so with no contact both actions are off; otherwise exactly
  // one of the two tests holds.
  const auto login = [this, contact](bool has) {
    return [this, contact, has] { return contact() && contactHasLogin() == has; };
  };
  // Two entries for one box are alternatives. The name opens with the EditContactName right, or
  // without it when the contact was added in this edit. Joined into one entry, they would ask for
  // both at once.
  StateRights->Add({
      {.Target = FirstNameEdit, .Rights = editNames},
      {.Target = FirstNameEdit, .In = InEditing, .Also = newContact},
      {.Target = LastNameEdit, .Rights = editNames},
      {.Target = LastNameEdit, .In = InEditing, .Also = newContact},
      {.Target = IssueLoginAction, .Also = login(false)},
      {.Target = ResetPasswordAction, .Also = login(true)},
  });
}

bool TCompanyDetailsFrm::contactHasLogin() const {
  // A row without a user name counts as no login, and so does a UserDetailSP that is closed
  // because its read failed.
  return UserDetailSP->Active() && !UserDetailSP->IsEmpty() && !UserDetailSP->FieldByName(u"UserName").IsNull();
}

QVariant TCompanyDetailsFrm::currentContactKey() const {
  const bool any = CompanyContactSP->Active() && !CompanyContactSP->IsEmpty();
  // The key -1 stands for no contact. It compares unequal to real keys in m_contactShown, and
  // contactChanged can pass it on to the procedures like any other key.
  return any ? CompanyContactSP->FieldByName(u"CompanyContactID").Value() : QVariant(-1);
}

void TCompanyDetailsFrm::contactChanged() {
  const QVariant key = currentContactKey();
  // Noted before the lists are read, so that the scroll and open handlers can tell this contact
  // has been dealt with and do not read its lists a second time.
  m_contactShown = key;
  // Both reads share one guard, so an exception from the roles also skips the login. The steps
  // after it still run, and the tests for open data sets make them show blanks where nothing was
  // read.
  RunGuarded(this, [&] {
    for (TADOStoredProc *list : {CompanyContactRoleSP, UserDetailSP})
      OpenWith(*list, {{S("CompanyContactID"), key}});
  });
  // When the roles did open, their AfterOpen has drawn the ticks already. This covers the failed
  // read, after which the previous contact's ticks would otherwise stay.
  if (!CompanyContactRoleSP->Active())
    ContactRoles->ShowTicks();
  // ResetPasswordActionExecute quotes this label in its question, so it must be emptied when the
  // contact has no login.
  UserNameLbl->setText(contactHasLogin() ? UserDetailSP->FieldByName(u"UserName").AsString() : QString());
  StateRights->Apply(FormState);
  showContactPicture();
  showPrivateDetails();
}

void TCompanyDetailsFrm::showContactPicture() {
  if (!ContactPictureBtnEdit)
    return;
  const bool any = CompanyContactSP->Active() && !CompanyContactSP->IsEmpty();
  const QVariant document = any ? CompanyContactSP->FieldByName(u"PictureDocumentID").Value() : QVariant();
  // The name starts empty, so a contact without a picture, or one whose document cannot be read,
  // empties the box instead of keeping the last contact's picture name.
  QString name;
  if (!document.isNull())
    RunGuarded(this, [&] {
      name = Session->Call(S("Document_Info_ByDocumentID"), {{S("DocumentID"), document.toLongLong()}})
                 .Value(S("DocumentName"))
                 .toString();
    });
  ContactPictureBtnEdit->setText(name);
}

void TCompanyDetailsFrm::ContactPictureBtnEditButtonClick() {
  if (FormState == fsBrowse || !CompanyContactSP->Active() || CompanyContactSP->IsEmpty())
    return;
  const std::optional<TPickedRecord> picture =
      PickRecord(this, S("TSelectDocumentDlg"), {{S("SingleSelect"), true}});
  // Leaving the picker without a choice returns no record, and the picture stays as it was; there
  // is no way here to set it back to none.
  if (!picture)
    return;
  if (CompanyContactSP->State() == TDataSetState::dsBrowse)
    CompanyContactSP->Edit();
  // The row is left in edit state and not posted here, unlike the logo, so the choice is written
  // together with the contact's other changes.
  CompanyContactSP->FieldByName(u"PictureDocumentID").SetValue(picture->Key);
  showContactPicture();
}

void TCompanyDetailsFrm::runOnRecord(const char *procedure, const char *param, int key) {
  // Uses the form's Session, the same one the child lists are built on, and not the main
  // connection directly, so that the change belongs with the rest of the edit.
  Session->Call(S(procedure), {{S(param), key}});
}

void TCompanyDetailsFrm::refreshContacts() {
  // All four data sets hold contact data: the list, the main contact above the pages, and two
  // lookups. Leaving one out would let it show a name or a main mark that no longer holds. Closed
  // ones are skipped, since opening them later reads the new rows anyway.
  for (TADOStoredProc *list : {CompanyContactSP, GetMainContactSP, ListBillingContactSP, CompanyDepartmentContactsSP})
    if (list->Active())
      list->Refresh();
}

void TCompanyDetailsFrm::SetMainContactActionExecute() {
  if (!CompanyContactSP->Active() || CompanyContactSP->IsEmpty())
    return;
  // A contact being typed is settled before the server acts on it and before refreshContacts reads
  // the rows again, so that the procedure finds the row as it was typed.
  CompanyContactSP->CheckBrowseMode();
  runOnRecord("CompanyContact_SetMain", "CompanyContactID",
              CompanyContactSP->FieldByName(u"CompanyContactID").AsInteger());
  // Marking one contact as main may take the mark from another, so the rows are read again instead
  // of changing only the current one.
  refreshContacts();
}

void TCompanyDetailsFrm::SetMainAddressActionExecute() {
  if (!CompanyAddressSP->Active() || CompanyAddressSP->IsEmpty())
    return;
  // The same order as for the main contact: settle the row, call the server, read again. Only the
  // address list needs reading, because the grid's Main column comes from it.
  CompanyAddressSP->CheckBrowseMode();
  runOnRecord("CompanyAddress_SetMain", "CompanyAddressID",
              CompanyAddressSP->FieldByName(u"CompanyAddressID").AsInteger());
  CompanyAddressSP->Refresh();
}

void TCompanyDetailsFrm::ContactStatusChosen(const QVariant &status) {
  // Choosing the available status does nothing more, so a contact made available again does not
  // get back the roles, flags and approval amount it lost.
  if (status.toInt() == AvailableContactStatus || CompanyContactSP->IsEmpty())
    return;
  // A contact that is no longer available controls, invoices, approves and
  // holds roles no more.
  if (CompanyContactSP->State() == TDataSetState::dsBrowse)
    CompanyContactSP->Edit();
  CompanyContactSP->FieldByName(u"Controller").SetValue(false);
  CompanyContactSP->FieldByName(u"Invoice").SetValue(false);
  CompanyContactSP->FieldByName(u"ApprovalAmount").SetValue(0);
  // The roles are removed by the server at once, through Session, while the three fields above
  // wait in the row until it is posted.
  runOnRecord("Company_ContactRole_ClearAll_ByCompanyContactID", "CompanyContactID",
              CompanyContactSP->FieldByName(u"CompanyContactID").AsInteger());
  // The role rows went on the server without the data set knowing, so it is read again and the
  // ticks are drawn from what is left.
  CompanyContactRoleSP->Requery();
  ContactRoles->ShowTicks();
}

void TCompanyDetailsFrm::PickAddressPostcode() { pickPostcode(*CompanyAddressSP); }

void TCompanyDetailsFrm::PickContactPostcode() { pickPostcode(*CompanyContactSP); }

void TCompanyDetailsFrm::pickPostcode(TDataSet &rows) {
  // Serves addresses and contacts alike, because both data sets call these fields Suburb, PostCode
  // and State; any other data set passed in needs the same three names.
  if (!rows.Active() || rows.IsEmpty())
    return;
  const std::optional<TPickedAddress> picked =
      PickAddress(this, {rows.FieldByName(u"Suburb").AsString(), rows.FieldByName(u"PostCode").AsString(),
                         rows.FieldByName(u"State").AsString()});
  if (!picked)
    return;
  // The three values are written together so that they agree with one another, and the row is left
  // unposted for the user to go on with.
  if (rows.State() == TDataSetState::dsBrowse)
    rows.Edit();
  rows.FieldByName(u"Suburb").SetValue(picked->Suburb);
  rows.FieldByName(u"PostCode").SetValue(picked->Postcode);
  rows.FieldByName(u"State").SetValue(picked->State);
}

void TCompanyDetailsFrm::GotoContact(qint64 CompanyContactID) {
  // The page is shown before the search because lists are read when their page is shown. Done the
  // other way round, a list not yet read would fail the Active test and the contact would not be
  // found. GotoDepartment keeps the same order.
  DetailsPageControl->setCurrentWidget(ContactsTS);
  if (CompanyContactSP->Active())
    CompanyContactSP->Locate(S("CompanyContactID"), CompanyContactID);
}

void TCompanyDetailsFrm::GotoDepartment(qint64 CompanyDepartmentID) {
  DetailsPageControl->setCurrentWidget(DepartmentsTS);
  if (DepartmentsSP->Active())
    DepartmentsSP->Locate(S("CompanyDepartmentID"), CompanyDepartmentID);
}

void TCompanyDetailsFrm::GotoTenant(qint64 CompanyTenantID) { TenantsPage->GotoTenant(CompanyTenantID); }

void TCompanyDetailsFrm::GotoInsurance(qint64 CompanyInsuranceID) { InsurancePage->GotoInsurance(CompanyInsuranceID); }

void TCompanyDetailsFrm::AfterCommit(qint64 key) {
  TProjectTemplateMaintenanceFrm::AfterCommit(key);
  // Debtors are sent only once the company is committed, because a rollback could not take back
  // what the accounting package has received.
  TenantsPage->SendUpdatedDebtors();
}

void TCompanyDetailsFrm::MergeActionExecute() {
  TMergeDlg dialog(this);
  dialog.SetMergeType(TMergeDlg::mtCompany);
  // A form without a saved company opens the dialog with no keys filled in.
  if (PrimaryID > 0)
    dialog.SetKeys(PrimaryID, PrimaryID);
  // The result of exec is not looked at: Merged tells whether a merge took place, however the
  // dialog was closed.
  dialog.exec();
  // This company may have gained another's rows, or gone into another:
  // then the form shows the company it went into.
  if (dialog.Merged())
    SetPrimaryID(dialog.Follow(PrimaryID));
}

void TCompanyDetailsFrm::MergeContactActionExecute() {
  if (!CompanyContactSP->Active() || CompanyContactSP->IsEmpty())
    return;
  TMergeDlg dialog(this);
  dialog.SetMergeType(TMergeDlg::mtContact);
  dialog.SetCompanyID(PrimaryID);
  // The current contact is given for both keys, as the company is in MergeActionExecute, and the
  // user changes them in the dialog.
  const int contact = CompanyContactSP->FieldByName(u"CompanyContactID").AsInteger();
  dialog.SetKeys(contact, contact);
  // Here the dialog must also have been accepted. All the contact lists are read again, since the
  // merged contact may also have been the main contact, a billing contact or a head of department.
  if (dialog.exec() == QDialog::Accepted && dialog.Merged())
    refreshContacts();
}

void TCompanyDetailsFrm::IssueLoginActionExecute() {
  if (!CompanyContactSP->Active() || CompanyContactSP->IsEmpty())
    return;
  // The server's reply carries the one-time password.
  FormConnection->RequirePrivateChannel();
  TCreateUserDlg dialog(this);
  // The contact's mobile number is offered as the user name; what the dialog holds when it is
  // accepted is what is sent.
  dialog.SetUserName(CompanyContactSP->FieldByName(u"MobileNo").AsString());
  if (dialog.exec() != QDialog::Accepted)
    return;
  // A function ID of 0 means that none was chosen and is sent as null, while 7 is sent as 7. The
  // server's answer comes back in the output parameter Message, and empty text shows no box.
  const QString message =
      Session
          ->Call(S("ActionButton_CompanyContact_IssueLogin"),
                 {{S("CompanyContactID"), CompanyContactSP->FieldByName(u"CompanyContactID").Value()},
                  {S("Username"), dialog.GetUserName()},
                  {S("SecurityLevel"), dialog.GetSecurityLevel()},
                  {S("FunctionID"), dialog.GetFunctionID() == 0 ? QVariant() : QVariant(dialog.GetFunctionID())},
                  {S("SearchStatus"), dialog.GetSearchRestriction()}})
          .Out<QString>(S("Message"));
  if (!message.isEmpty())
    MessageDlg(message, TMsgDlgType::mtCustom, TMsgDlgBtn::mbOK, this);
  // Called directly because the contact is still the same one, which AfterScroll would pass over.
  // It reads the login again, so the user name appears and Reset Password takes over from Create
  // Login.
  contactChanged();
}

void TCompanyDetailsFrm::ResetPasswordActionExecute() {
  if (!CompanyContactSP->Active() || CompanyContactSP->IsEmpty())
    return;
  FormConnection->RequirePrivateChannel();
  // The question names the login from the label that contactChanged filled for this contact. Any
  // answer but Yes leaves the password alone.
  if (MessageDlg(tr("Are you sure you wish to reset the password for ") + UserNameLbl->text() + QLatin1Char('?'),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  const QString message =
      Session
          ->Call(S("ActionButton_CompanyContact_ResetPassword"),
                 {{S("CompanyContactID"), CompanyContactSP->FieldByName(u"CompanyContactID").Value()}})
          .Out<QString>(S("Message"));
  if (!message.isEmpty())
    MessageDlg(message, TMsgDlgType::mtCustom, TMsgDlgBtn::mbOK, this);
}

// Has to run before anything opens the company form by name. The registered function makes a new
// form, without a parent, on each call. The room type forms are registered along with it, so one
// call covers both.
void RegisterCompanyForms() {
  RegisterFormClass(kFormName, [] { return new TCompanyDetailsFrm; });
  RegisterRoomTypeForms();
}
