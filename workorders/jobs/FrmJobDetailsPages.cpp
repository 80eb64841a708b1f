// The job form's header and pages: who asked for the work, for whom it is
// done, who does it and where, and the pages that the job's other parts
// fill.
#include "FrmJobDetails.h"

#include "DlgJobDescription.h"
#include "DropDownKeys.h"
#include "DlgJobTemplate.h"
#include "DlgPriorityImagePreview.h"
#include "PickComboBox.h"
#include "QuoteSuppliersDlg.h"
#include "JobAttendancePage.h"
#include "JobDatesPage.h"
#include "JobTabs.h"
#include "NotificationsView.h"

#include "ADODataSet.h"
#include "CopyButton.h"
#include "DMMain.h"
#include "DateEdit.h"
#include "FieldBinding.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "RecordPicker.h"
#include "DocumentTypes.h"
#include "FrmDocument.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>

using namespace FormBuilder;

namespace {

// A page whose content comes with a later part of the job form.
QWidget *EmptyPage(const char *name) { return Column{}.Page(S(name)); }

// A caption of the job that opens the record its field holds, as a child
// window, while a job is shown.
TLinkDecl JobLink(const char *form, const char *right, const char *keyField, const char *part = nullptr,
                  const char *partField = nullptr) {
  // The link names its record by the job field given in keyField. Part and PartKeyField stay empty
  // strings unless both names are passed, so a link to a whole record and a link to one part of it
  // come from the same declaration. A caller that passes part without partField would declare a
  // part with no key to find it by.
  return {.Form = S(form),
          .KeyField = S(keyField),
          .Right = S(right),
          .Part = part ? S(part) : QString(),
          .PartKeyField = partField ? S(partField) : QString(),
          .EnabledWhen = TLinkEnabling::WithRecord,
          .AsChild = true};
}

// Each company link on this form asks for the same right, so a change of right is made here alone.
// The part arguments point inside the company: the department link passes ClientCompanyID with
// "Department" and CompanyDepartmentID, so it opens the client and not a record of the
// department's own.
TLinkDecl JobCompanyLink(const char *keyField, const char *part = nullptr, const char *partField = nullptr) {
  return JobLink("TCompanyDetailsFrm", "OpenCompanyDetailsAction", keyField, part, partField);
}

} // namespace

// --- layout -------------------------------------------------------------------------------

void TJobDetailsFrm::buildHeader() {
  // The fields are declared first as values holding caption, editor and binding, then placed in
  // the header page, and only then copied to the form's members. Code that runs before the
  // assignments further down must not use members such as ClientCompanyIDcmb.
  TFormFields f(*Fields, this);
  // The arguments run in the same order in every lookup here: the job's field, the caption, the
  // list read from, the list's key column, the columns shown and the editor's object name. The
  // job's field and the list's key often differ, as here, where ClientCompanyID takes a CompanyID.
  const TBoundField client = f.Lookup(S("ClientCompanyID"), S("Client"), ListCompanyClientSP, S("CompanyID"),
                                      {S("CompanyName")}, S("ClientCompanyIDcmb"))
                                 .LinksTo(S("ClientLbl"), JobCompanyLink("ClientCompanyID"));
  const TBoundField department =
      f.Lookup(S("CompanyDepartmentID"), S("Department"), CompanyDepartmentSP, S("CompanyDepartmentID"),
               {S("DepartmentDesc")}, S("DepartmentLuCmb"))
          .LinksTo(S("DepartmentLbl"), JobCompanyLink("ClientCompanyID", "Department", "CompanyDepartmentID"));
  // The tenant's list shows three columns, so that tenants of the same name can be told apart by
  // debtor or customer number; the value stored is still the CompanyTenantID.
  const TBoundField tenant =
      f.Lookup(S("CompanyTenantID"), S("Tenant"), ListTenantSP, S("CompanyTenantID"),
               {S("CompanyTenant"), S("DebtorID"), S("CustomerNumber")}, S("TenantLucmb"))
          .RenamedBy(S("TenantLabel"))
          .LinksTo(S("TenantLbl"), JobCompanyLink("ClientCompanyID", "Tenant", "CompanyTenantID"));
  const TBoundField contract =
      f.Lookup(S("ContractID"), S("Contract"), ListContractSP, S("ContractID"), {S("ContractDescription")},
               S("ContractLuCMB"))
          .LinksTo(S("ContractLbl"), JobLink("TContractDetailFrm", "OpenContractDetailAction", "ContractID"));
  // ControlledBy holds a contact's key, not a user's: the list is keyed by CompanyContactID, and
  // the company's name is shown beside the person's.
  const TBoundField controller = f.Lookup(S("ControlledBy"), S("Controlled By"), ListControllerSP,
                                          S("CompanyContactID"), {S("FullName"), S("CompanyName")},
                                          S("ControlledByLuCmb"));
  // The caller is free text with suggestions, not a key. Only this one of the three caller fields
  // passes its own chosen handler, because picking a person also fills the phone and e-mail; the
  // other two fall back on pickText's default and store just the text picked.
  const TBoundField caller = pickText("CallerName", "Caller Name", "CallerLuCmb", 50, [this] { FillCallerList(); },
                                      [this](int row) { CallerChosen(row); });
  const TBoundField phone =
      pickText("CallerPhoneNo", "Caller Phone", "CallerPhoneNoLuCmb", 20, [this] { FillCallerPhoneList(); });
  const TBoundField email = pickText("CallerEmailAddress", "Caller Email", "CallerEmailAddressLuCmb", 200,
                                     [this] { FillCallerEmailList(); });
  const TBoundField function =
      f.Lookup(S("FunctionID"), S("Function"), LU_FunctionSP, S("FunctionID"), {S("FunctionDesc")}, S("FunctionCombo"));
  // The function's service types to choose from, or the whole list
  // searched by code or description in the picker.
  const TBoundField serviceType =
      f.Lookup(S("ServiceTypeID"), S("Service Type"), LU_ServiceTypeSP, S("ServiceTypeID"), {S("ServiceTypeDesc")},
               S("ServiceTypeLuCmb"))
          .PickWith(S("PickServiceTypeBtn"), {.ClassName = S("TServiceTypeSelectDlg")});
  // A job type picked by the user fills the description from its template.
  const TBoundField jobType =
      f.Lookup(S("JobTypeID"), S("Job Type"), LU_JobTypeSP, S("JobTypeID"), {S("JobTypeDesc")}, S("JobTypeIDcmb"))
          .WhenChosen([this](const QVariant &key) { fillFromTemplate(key); }, InEditing);
  // What each priority means, as a picture the installation keeps.
  const TBoundField priority = f.Lookup(S("JobPriorityID"), S("Priority"), LU_JobPrioritySP, S("JobPriorityID"),
                                        {S("JobPriorityDesc")}, S("JobPiprityIDcmb"))
                                   .WithPicker(S("PriorityImageBtn"), [this] { PriorityImageBtnClick(); });
  // The account: chosen (the department's and customer's accounts, or the
  // chart in its picker) when the option EditAccount is on, otherwise the
  // code the job books to.
  const TBoundField account =
      f.Lookup(S("AccountID"), S("Account"), ListAccountSP, S("AccountID"), {S("C_AccountDisplay")}, S("AccountLuCmb"))
          .PickWith(S("PickAccountBtn"),
                    {.ClassName = S("TAccountSelectDlg"), .Filter = [this] {
                       // The filter is a function and not a value, so it reads the customer from
                       // the job when it is called. A map built here once would keep whatever
                       // customer the job had while the header was being built.
                       return QVariantMap{{S("CompanyTenantID"), JobsSP->FieldByName(u"CompanyTenantID").AsInteger()}};
                     }});
  // The row is built around the account's editor and picker and adds the panel with the code.
  // showAccountCode and AccountCodeText work through AccountRow and AccountPnl, so both are set
  // here before the page is put together.
  AccountRow = TAccountCodeRow::Build(this, account);
  AccountCaption = AccountRow.Caption;
  AccountPnl = AccountRow.CodePanel;

  // Three columns of parties and classification; the account under them.
  JobHeaderPanel = FormBuilder::Header{client, caller, jobType, br,
                                     department, phone, priority, br,
                                     tenant, email, function, br,
                                     contract, controller, serviceType, br,
                                     AccountCaption, AccountRow.Row}
                       .Page(S("JobHeaderPanel"), TemplateDetailsPanel);
  // Index 0 puts the header above whatever the template's panel already holds. The cast yields
  // null if the panel has no box layout, and then the header keeps the panel as its parent but is
  // given no place in a layout.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, JobHeaderPanel);

  // From here the members take over from the local declarations. As<> gives the editor as the type
  // it was made with: the lookups are TLookupComboBox, while the three caller fields are plain
  // QComboBox here and are cast to TPickComboBox where their lists are filled.
  ClientCompanyIDcmb = client.As<TLookupComboBox>();
  DepartmentLuCmb = department.As<TLookupComboBox>();
  TenantLucmb = tenant.As<TLookupComboBox>();
  ContractLuCMB = contract.As<TLookupComboBox>();
  ControlledByLuCmb = controller.As<TLookupComboBox>();
  CallerLuCmb = caller.As<QComboBox>();
  CallerPhoneNoLuCmb = phone.As<QComboBox>();
  CallerEmailAddressLuCmb = email.As<QComboBox>();
  FunctionCombo = function.As<TLookupComboBox>();
  ServiceTypeLuCmb = serviceType.As<TLookupComboBox>();
  PickServiceTypeBtn = serviceType.Picker;
  AccountLuCmb = account.As<TLookupComboBox>();
  PickAccountBtn = account.Picker;
  JobTypeIDcmb = jobType.As<TLookupComboBox>();
  JobPiprityIDcmb = priority.As<TLookupComboBox>();
  PriorityImageBtn = priority.Picker;
  PriorityImageBtn->setToolTip(tr("Priority Image"));
  // The caller's phone and e-mail go to the clipboard with one click.
  AddCopyButton(CallerPhoneNoLuCmb->lineEdit(), S("CopyCallerPhoneBtn"));
  AddCopyButton(CallerEmailAddressLuCmb->lineEdit(), S("CopyCallerEmailBtn"));
  // Long names must not widen the header beyond the window: the combos
  // show what fits and their lists show it whole.
  for (QComboBox *combo : JobHeaderPanel->findChildren<QComboBox *>()) {
    // The loop finds the combos through the header's children, so it has to run after the page is
    // built; a combo added later would keep Qt's default and could grow with its contents. With
    // this policy the width hint comes from the minimum length of 14 characters and not from the
    // longest item.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(14);
  }
}

// Builds an editable combo whose text is the field's value, so a caller or number that is in no
// list can be typed and kept. The fill function runs at each drop-down to supply the suggestions.
// The chosen function gets the row picked; when none is given, one is made that writes the row's
// text to the field.
FormBuilder::TBoundField TJobDetailsFrm::pickText(const char *field, const char *label, const char *name,
                                                   int maxLength, std::function<void()> fill,
                                                   std::function<void(int row)> chosen) {
  // The callers' fill functions cast their combos back to TPickComboBox without a check. That
  // holds because those three combos are created here, so another kind of combo here would break
  // the casts.
  auto *combo = new TPickComboBox(this);
  combo->setObjectName(S(name));
  combo->lineEdit()->setMaxLength(maxLength);
  // The fill function is moved into the combo and runs under RunGuarded at the time of the
  // drop-down. It therefore sees the job and the caller's name as they are then, not as they were
  // when the form was built.
  combo->BeforeDropDown = [this, fill = std::move(fill)] { RunGuarded(this, fill); };
  // The binding is on the combo's line edit and not on the combo, so what is typed and what is
  // picked reach the field by the same text. It is made on Fields directly, and the caption is set
  // by hand on the next line.
  TFieldBinding &binding = Fields->Text(combo->lineEdit(), S(field));
  binding.setProperty("Caption", S(label));
  // By default the item picked becomes the field's value.
  if (!chosen)
    chosen = [this, combo, column = S(field)](int row) {
      // The record goes into edit before the field is written. The lambda holds the field's name
      // as its own QString, made from the field argument when the lambda was created.
      putInEdit();
      JobsSP->FieldByName(column).SetValue(combo->itemText(row));
    };
  return TBoundField{S(label), combo, &binding}.WhenChosen(
      [chosen = std::move(chosen)](const QVariant &row) {
        // A combo reports -1 when no item is current. Without this test the default handler would
        // ask for the text of row -1 and overwrite the field with an empty string.
        if (row.toInt() >= 0)
          chosen(row.toInt());
      },
      InEditing);
}

// Builds the first page: who does the job, where, when, and for what price. The choices of company
// and technician get two kinds of reaction: WhenChosen, given here, answers a pick in the combo
// with warnings, while declareFieldChanges answers a change of the field itself, including one
// made by code.
void TJobDetailsFrm::buildDetailsPage() {
  TFormFields f(*Fields, this);
  // The phones of the company and of its technician, for the clipboard,
  // beside each.
  const TBoundField issuedTo = f.Lookup(S("IssuedToCompanyID"), S("Issued To"), ListSupplierSP, S("CompanyID"),
                                        {S("CompanyName")}, S("IssuedtoCompanyIDcmb"))
                                   .RenamedBy(S("SupplierLabel"))
                                   .LinksTo(S("IssuedToCompanyLbl"), JobCompanyLink("IssuedToCompanyID"))
                                   .WithPicker(S("CopyIssuedToPhoneBtn"), [this] { CopyIssuedToPhone(); })
                                   .WhenChosen([this](const QVariant &) { issuedToCompanyChosen(); }, InEditing);
  // The technician's list is keyed by contact and shows the company beside the name. The link
  // opens the issued-to company at the "Contact" part, so it needs both keys: IssuedToCompanyID
  // for the company and IssuedToContactID for the person.
  const TBoundField technician =
      f.Lookup(S("IssuedToContactID"), S("Technician"), ListContactByCompanySP, S("CompanyContactID"),
               {S("FullName"), S("CompanyName")}, S("IssuedtoContactIDcmb"))
          .RenamedBy(S("TechnicianLabel"))
          .LinksTo(S("TechicianLbl"), JobCompanyLink("IssuedToCompanyID", "Contact", "IssuedToContactID"))
          .WithPicker(S("CopyTechnicianPhoneBtn"), [this] { CopyTechnicianPhone(); })
          .WhenChosen([this](const QVariant &) { issuedToContactChosen(); }, InEditing);
  // WithPicker makes a button for choosing, and these two copy instead, so they get a text and a
  // tooltip of their own. Raising the maximum width to QWIDGETSIZE_MAX lifts any limit set on the
  // button, and the fixed size policy then holds it at the size its text needs.
  for (QPushButton *copy : {issuedTo.Picker, technician.Picker}) {
    copy->setText(tr("Copy"));
    copy->setToolTip(tr("Copy"));
    copy->setMaximumWidth(QWIDGETSIZE_MAX);
    copy->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  CopyIssuedToPhoneBtn = issuedTo.Picker;
  CopyTechnicianPhoneBtn = technician.Picker;
  const TBoundField subContractor = f.Lookup(S("SubContractorID"), S("Sub Contractor"), ListSubContractorSP,
                                             S("CompanyID"), {S("CompanyName")}, S("SubContractorLuCmb"))
                                        .LinksTo(S("SubContractorLbl"), JobCompanyLink("SubContractorID"));
  const TBoundField purchaseContract =
      f.Lookup(S("PurchaseContractID"), S("Contract"), ListPurchaseContractSP, S("ContractID"),
               {S("ContractDescription")}, S("PurchaseContractLuCmb"))
          .LinksTo(S("PurchaseContractLbl"),
                   JobLink("TContractDetailFrm", "OpenContractDetailAction", "PurchaseContractID"));
  // The location is stored as four separate keys and this box only shows their names, which
  // showLocation writes. It is read-only because text typed here would have no field to go to; the
  // keys are changed through the button beside it.
  SiteBuildingLevelRoomEdit = new QPlainTextEdit(this);
  SiteBuildingLevelRoomEdit->setObjectName(S("SiteBuildingLevelRoomEdit"));
  SiteBuildingLevelRoomEdit->setReadOnly(true);
  SiteBuildingLevelRoomEdit->setMaximumHeight(70);
  SiteBtn = new QPushButton(S("..."), this);
  SiteBtn->setObjectName(S("SiteBtn"));
  connect(SiteBtn, &QPushButton::clicked, SetSiteBuildingLevelRoomAction, &QAction::trigger);
  SiteBtn->setToolTip(tr("Choose the site, building, level and room"));
  // One label carries two links, told apart by their href, "site" and "building". The handler
  // connected below turns the href into the name of a declared link, so both texts must match.
  auto *siteLink = new QLabel(S("<a href=\"site\">Site /</a> <a href=\"building\">Building</a>"), this);
  siteLink->setObjectName(S("SiteLbl"));
  // This label is never shown. It gives the building's link a widget of its own, so that
  // "BuildingLbl" can be declared and opened by name while the user clicks the word in the site's
  // label.
  auto *buildingLink = new QLabel(this);
  buildingLink->setObjectName(S("BuildingLbl"));
  buildingLink->hide();
  Links->Declare(S("SiteLbl"), JobLink("TSiteDetailsFrm", "OpenSiteDetailsAction", "SiteID"), siteLink);
  Links->Declare(S("BuildingLbl"),
                 JobLink("TSiteDetailsFrm", "OpenSiteDetailsAction", "SiteID", "Building", "BuildingSiteID"),
                 buildingLink);
  // Any href other than "building" opens the site. OpenLink takes the name of a link declared just
  // above, so a further part, such as a level, needs its own Declare and its own branch here.
  connect(siteLink, &QLabel::linkActivated, this, [this](const QString &which) {
    OpenLink(which == QLatin1String("building") ? S("BuildingLbl") : S("SiteLbl"));
  });
  const TBoundField received = f.Date(S("ReceivedDate"), S("Received"), S("Received"));
  const TBoundField required = f.Date(S("RequiredDate"), S("Required"), S("RequiredDate"));
  // A double click on either memo opens its larger dialog.
  const TBoundField description =
      f.Memo(S("JobDesc"), S("Description"), S("JobDescEdit")).OnDoubleClick([this] { JobDescEditDblClick(); });
  // Captions an installation may rename (String settings 63 and 39).
  const TBoundField rootCause = f.Memo(S("RootCause"), S("Root Cause"), S("RootCauseMemo"))
                                    .OnDoubleClick([this] { RootCauseMemoDblClick(); })
                                    .CaptionNamed(S("RootCauseLbl"))
                                    .RenamedBySetting(63)
                                    .ShownWithOption(S("ShowRootCause"));
  const TBoundField estimated = f.Money(S("EstimatedPrice"), S("Estimated Price"), S("EstimatedPriceEdit"));
  const TBoundField fixed = f.Money(S("FixedPrice"), S("Fixed Price"), S("FixedPriceEdit"));
  const TBoundField reference =
      f.Text(S("ClientPurchaseOrderNo"), S("Ref. No"), S("ClientPurchaseOrderNoEdit"))
          .CaptionNamed(S("LabelJobRefNo"))
          .RenamedBySetting(39);
  const TBoundField location = f.Text(S("CallerLocation"), S("Caller Location"), S("CallerLocation"));
  // The parent's description is text made by the server, so the pane is a label that can be
  // selected for copying and wraps long text. showParentDetail fills it whenever ParentID changes.
  ParentDetailPane = new QLabel(this);
  ParentDetailPane->setObjectName(S("ParentDetailPane"));
  ParentDetailPane->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ParentDetailPane->setWordWrap(true);
  QLabel *parent = ParentDetailPane;
  // The third member is null because no field is bound to the pane: its text is not a value of the
  // job. Only the caption works with a field, opening the job that ParentID names.
  const TBoundField parentJob = TBoundField{S("Parent Job"), parent, nullptr}.LinksTo(
      S("OriginatingJobLbl"), JobLink("TJobDetailsFrm", "OpenJobDetailsAction", "ParentID"));

  // The order in this list is the order on the page, and br ends a row. Fields declared above but
  // left out of it would have an editor and a binding and yet no place on the page.
  JobDetailPnl = FormBuilder::Form{issuedTo, technician, br,
                                   subContractor, purchaseContract, br,
                                   reference, br,
                                   siteLink, Row{SiteBuildingLevelRoomEdit, SiteBtn}, location, br,
                                   received, required, br,
                                   description, br,
                                   rootCause, br,
                                   estimated, fixed, br,
                                   parentJob, br, st}
                     .Page(S("JobDetailPnl"));
  JobDetailsTS = Column{JobDetailPnl}.Page(S("JobDetailsTS"));
  AddDetailsPage(JobDetailsTS, S("Details"));

  IssuedtoCompanyIDcmb = issuedTo.As<TLookupComboBox>();
  IssuedtoContactIDcmb = technician.As<TLookupComboBox>();
  SubContractorLuCmb = subContractor.As<TLookupComboBox>();
  PurchaseContractLuCmb = purchaseContract.As<TLookupComboBox>();
  // The contracts register fills the issued-to company's contracts; until
  // it comes there is nothing to choose.
  DeclareStateRights()->Add({.Target = PurchaseContractLuCmb, .In = InNoState});
  Received = received.As<TDateEdit>();
  RequiredDate = required.As<TDateEdit>();
  JobDescEdit = description.As<QPlainTextEdit>();
  RootCauseMemo = rootCause.As<QPlainTextEdit>();
  EstimatedPriceEdit = estimated.As<QLineEdit>();
  FixedPriceEdit = fixed.As<QLineEdit>();
}

// Builds "Details 2" with the project on the left and the approval on the right. Four of the
// project's lists and the approval types may be null; lookupOr then puts a disabled combo in their
// place, so the layout and the object names stay the same either way.
void TJobDetailsFrm::buildDetails2Page() {
  TFormFields f(*Fields, this);
  // A list of a subsystem not installed yet leaves its combo disabled.
  const auto lookupOr = [&](TDataSet *list, const char *field, const char *label, const char *key,
                            QStringList columns, const char *name) -> TBoundField {
    if (list)
      return f.Lookup(S(field), S(label), list, S(key), columns, S(name));
    auto *none = new QComboBox(this);
    none->setObjectName(S(name));
    DeclareStateRights()->Add({.Target = none, .In = InNoState});
    none->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    none->setMinimumContentsLength(20);
    // The binding is null: the placeholder neither shows nor writes the field. A value the job
    // already holds in that field is left as it is.
    return {S(label), none, nullptr};
  };
  // Projects and their variations and groups come with the projects
  // subsystem, bookings with the bookings register.
  const TBoundField project =
      lookupOr(ListProjectSP, "ProjectID", "Project", "ProjectID", {S("ProjectName"), S("ProjectID")}, "ProjectNameCmb")
          .LinksTo(S("ProjectLbl"), JobLink("TProjectDetailFrm", "OpenProjectDetailAction", "ProjectID"));
  const TBoundField variation = lookupOr(ListProjectVariationSP, "ProjectVariationID", "Project Variation",
                                         "ProjectVariationID", {S("VariationDesc")}, "ProjectVariationIDcmb");
  const TBoundField group = lookupOr(ListProjectGroupSP, "ProjectGroupID", "Item Group", "ProjectGroupID",
                                     {S("ProjectGroupDesc")}, "ProjectItemLuCmb");
  const TBoundField booking = lookupOr(LU_BookingListSP, "BookingID", "Booking", "BookingID",
                                       {S("BookingID"), S("StartDate"), S("BookedBy"), S("Resource")}, "BookingLuCmb");
  ProjectDetailPnl = FormBuilder::Group{S("Project"), {project, br, variation, br, group, br, booking, br, st}}.Page(
      S("ProjectDetailPnl"));

  // Whom the approval is asked of, and who gave it, are the client's
  // people; approval types come with the approval set-up.
  const TBoundField requested = f.Lookup(S("ApprovalRequestContactID"), S("Requested From"), ListClientContactSP,
                                         S("CompanyContactID"), {S("FullName")}, S("ApprovalRequestedByLUCmb"));
  const TBoundField approvalType = lookupOr(ListApprovalTypeSP, "ApprovalTypeID", "Approval Type", "ApprovalTypeID",
                                            {S("ApprovalTypeDesc")}, "ApprovalTypeLuCmb");
  // The user who records an approval is kept with it.
  const TBoundField approvedBy =
      f.Lookup(S("ApprovedByContactID"), S("Approved By"), ListApprovalSP, S("CompanyContactID"), {S("Contact")},
               S("ApprovedByLuCmb"))
          .WhenChosen(
              [this](const QVariant &) {
                // The first user to record an approver stays on record. If user 5 picks an
                // approver and user 8 later picks another, ApprovedByEnteredBy remains 5, because
                // the field is no longer null.
                if (!JobsSP->FieldByName(u"ApprovedByEnteredBy").IsNull())
                  return;
                putInEdit();
                JobsSP->FieldByName(u"ApprovedByEnteredBy").SetValue(MainDM->UserID);
              },
              InEditing);
  ApprovalPnl = FormBuilder::Group{S("Approval"),
                                   {requested, br, approvalType, br, approvedBy, br,
                                    f.Money(S("ApprovalAmount"), S("Amount Approved"), S("AmountApprovedEdit")),
                                    br, st}}
                    .Page(S("ApprovalPnl"));
  // The approval's dates join it from the dates page.
  QWidget *approval = Column{ApprovalPnl, st}.Page(S("ApprovalColumn"));
  // The approval's column is named so that buildOtherPages can find it and add the approval dates
  // to it. Renaming "ApprovalColumn" here alone would leave those dates off this page without any
  // message.
  ApprovalTS = Row{Column{ProjectDetailPnl, st}, approval, st}.Page(S("ApprovalTS"));
  AddDetailsPage(ApprovalTS, S("Details 2"));

  // These members take the plain Editor and not As<TLookupComboBox>, since each may be either a
  // lookup or the disabled QComboBox from lookupOr. Code that needs the lookup has to test the
  // type first. ApprovedByLuCmb always comes from f.Lookup, so it can be taken as one.
  ProjectNameCmb = project.Editor;
  ProjectVariationIDcmb = variation.Editor;
  ProjectItemLuCmb = group.Editor;
  BookingLuCmb = booking.Editor;
  ApprovalTypeLuCmb = approvalType.Editor;
  ApprovedByLuCmb = approvedBy.As<TLookupComboBox>();
}

// Builds the remaining pages. It must run after buildDetails2Page, because it looks inside
// ApprovalTS, and before buildAttributes, which adds its group to InformationPage. Pages made by
// EmptyPage start out blank, and their content is added by the object made for them or by a later
// part of the form.
void TJobDetailsFrm::buildOtherPages() {
  AttendanceTS = EmptyPage("AttendanceTS");
  AttendancePage = new TJobAttendancePage(*this, AttendanceTS);
  AddDetailsPage(AttendanceTS, S("Attendance (0)"));
  JobQuoteSupplierSP = DeclareJobQuoteSuppliers(*this);
  DatesTS = EmptyPage("DatesTS");
  DatesPage = new TJobDatesPage(*Session, *JobsSP, DatesTS);
  // DatesTS comes from EmptyPage, which builds it from a Column, so it already has a layout to add
  // to. The dates page works on the job's own session and dataset, so its edits belong to the same
  // record as the other pages.
  DatesTS->layout()->addWidget(DatesPage);
  AddDetailsPage(DatesTS, S("Dates"));
  // The approval dates belong on "Details 2", under the approval.
  auto *approval = ApprovalTS->findChild<QWidget *>(S("ApprovalColumn"));
  if (auto *details2 = approval ? qobject_cast<QBoxLayout *>(approval->layout()) : nullptr) {
    // The panel goes in front of the column's last item, the stretch that keeps the content at the
    // top. With the approval panel and the stretch the count is 2, so the index is 1. The max
    // keeps the index at 0 for an empty column, where 0 - 1 would give -1.
    details2->insertWidget(std::max(0, details2->count() - 1), DatesPage->ApprovalDatesPnl);
    // Moving the panel to another layout gives it a new parent, and Qt hides a widget when its
    // parent changes, so it is shown again explicitly.
    DatesPage->ApprovalDatesPnl->show();
  }
  CostTS = EmptyPage("CostTS");
  AddDetailsPage(CostTS, S("Costs"));
  SubJobsPage = new TJobSubJobsPage(*this);
  SubJobTS = SubJobsPage->SubJobTS;
  AddDetailsPage(SubJobTS, S("Sub Jobs"), SubJobsPage->SubJobListSP);
  // buildAttributes adds the attributes group to this page's Content and BuildAttributeInspector
  // shows or hides it there, so the page has to exist before either of them runs.
  InformationPage = new TJobInformationPage(*this);
  InformationTS = InformationPage->InformationTS;
  AddDetailsPage(InformationTS, S("Information"));
  TFormFields f(*Fields, this);
  // The memo is declared without a caption: it is alone on its page, and the tab already says what
  // it is.
  const TBoundField specification = f.Memo(S("Specification"), QString(), S("SpecificationMemo"));
  SpecificationTS = FormBuilder::Column{specification}.Page(S("SpecificationTS"));
  SpecificationMemo = specification.As<QPlainTextEdit>();
  AddDetailsPage(SpecificationTS, S("Specification"));
  AssetsTS = EmptyPage("AssetsTS");
  AddDetailsPage(AssetsTS, S("Assets (0)"));
  SurveyPage = new TJobSurveyPage(*this);
  SurveyTS = SurveyPage->SurveyTS;
  AddDetailsPage(SurveyTS, S("Survey"), SurveyPage->JobSurveySP);
  SafetyCheckPage = new TJobSafetyCheckPage(*this);
  SafetyCheckTS = SafetyCheckPage->SafetyCheckTS;
  AddDetailsPage(SafetyCheckTS, S("Safety Check"), SafetyCheckPage->SafetyCheckSP);
  NotificationsTS = EmptyPage("NotificationsTS");
  AddDetailsPage(NotificationsTS, S("Notifications (0)"));
  // Read for the job shown when the page comes to the front (a load while
  // it is in front reads it with the job's key, SetPrimaryID).
  NotificationsPage = DeclareNotificationsPage(this, NotificationsDecl(),
                                               {.Into = S("NotificationsTS"), .Reads = TListPagePlace::KeyFromForm});
  // The job's documents are kept under the type dtJob, which is what ties this shared document
  // page to jobs and not to another kind of record.
  Document = new TDocument(this, {.Kind = dtJob});
  DocumentTS = Document->Page();
  CommentsPage = new TJobCommentsPage(*this);
  JobCommentsTS = CommentsPage->JobCommentsTS;
  AddDetailsPage(JobCommentsTS, S("Comments"), CommentsPage->JobCommentSP);
  DeficiencyPage = new TJobDeficiencyPage(*this);
  DeficiencyTS = DeficiencyPage->DeficiencyTS;
  AddDetailsPage(DeficiencyTS, S("Deficiency"));
  // The tab is hidden and not left out, so the page and its controls exist and the tab can be
  // shown later by the same call. It must come after AddDetailsPage, as indexOf finds only a page
  // already in the tab control.
  JobPageControl->setTabVisible(JobPageControl->indexOf(DeficiencyTS), false);

  // Every status the job has had, in its status's colours, read from the
  // main connection when the page shows, for the job shown.
  StatusHistoryPage = DeclareListPage(this, StatusHistoryDecl(), {.Reads = TListPagePlace::OncePerRecord});
  JobStatusHistoryTS = StatusHistoryPage;
  JobStatusHistorySP = StatusHistoryPage->List();
  JobStatusHistoryGrid = StatusHistoryPage->Grid;
}

// Builds the panel with the job's flags, the way it is billed and its status. The editors come
// from the same field declarations as on the pages, but they are placed by hand in a grid, since
// the panel mixes bound fields with widgets that are bound to nothing here.
void TJobDetailsFrm::buildStatusPanel() {
  TFormFields f(*Fields, this);
  const TBoundField newAsset = f.Check(S("NewAsset"), S("New Asset"), S("NewAssetCB"));
  const TBoundField onCharge = f.Check(S("OnCharge"), S("On Charge Client"), S("OnChargeCB"));
  const TBoundField single = f.Check(S("SingleInvoice"), S("Individual Sales Invoice"), S("IndividualSalesInvoiceCB"));
  const TBoundField autoClose = f.Check(S("AutoCloseJob"), S("Auto Close"), S("AutoCloseJobCB"));
  const TBoundField brano = f.Check(S("Brano"), S("Brano"), S("BranoCB"));
  NewAssetCB = newAsset.As<QCheckBox>();
  OnChargeCB = onCharge.As<QCheckBox>();
  IndividualSalesInvoiceCB = single.As<QCheckBox>();
  // Brano is shown but not for the user to set: mouse clicks pass through the box and it takes no
  // keyboard focus. Unlike a disabled box it is not greyed out. It is a local, so no member points
  // to it.
  if (auto *box = brano.As<QCheckBox>()) {
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
  }

  SalePaymentTypeGroup = new QWidget(this);
  SalePaymentTypeGroup->setObjectName(S("SalePaymentTypeGroup"));
  SalePaymentTypeButtons = new QButtonGroup(SalePaymentTypeGroup);
  auto *payment = new QHBoxLayout(SalePaymentTypeGroup);
  payment->setContentsMargins(0, 0, 0, 0);
  // The ids follow the order of the captions: Normal is 0, Progressive Billing 1 and Sales Invoice
  // In Advance 2. Code that asks the group for its checked id depends on this, so a new caption
  // belongs at the end of the list.
  int id = 0;
  for (const char *caption : {"Normal", "Progressive Billing", "Sales Invoice In Advance"}) {
    auto *button = new QRadioButton(S(caption), SalePaymentTypeGroup);
    SalePaymentTypeButtons->addButton(button, id++);
    payment->addWidget(button);
  }
  // One button is checked from the start, so the group's checked id is 0 and not the -1 that Qt
  // gives for none. No field is bound to the group here.
  SalePaymentTypeButtons->button(0)->setChecked(true);

  const TBoundField status = f.Lookup(S("JobStatusID"), S("Status"), LU_JobStatusSP, S("JobStatusID"),
                                      {S("JobStatusDescription")}, S("JobStatus"));
  JobStatus = status.As<TLookupComboBox>();
  // The status row is laid out by hand, so it gets a caption label of its own, which can be shown
  // or hidden apart from the combo and the coloured panel.
  StatusCaption = new QLabel(tr("Status"), this);
  StatusCaption->setObjectName(S("StatusCaption"));
  JobStatusPnl = new QWidget(this);
  JobStatusPnl->setObjectName(S("JobStatusPnl"));
  JobStatusLbl = new QLabel(JobStatusPnl);
  JobStatusLbl->setObjectName(S("JobStatusLbl"));
  auto *statusBox = new QHBoxLayout(JobStatusPnl);
  statusBox->setContentsMargins(0, 0, 0, 0);
  statusBox->addWidget(JobStatusLbl);

  // Two rows, the flags over the billing and the status, so that the
  // panel fits a window beside the task pane.
  auto *flags = new QWidget(TemplateStatusPanel);
  flags->setObjectName(S("JobStatusFlagsPnl"));
  auto *grid = new QGridLayout(flags);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(0);
  int column = 0;
  for (QWidget *w : std::initializer_list<QWidget *>{newAsset.Editor, onCharge.Editor, single.Editor,
                                                     autoClose.Editor, brano.Editor})
    grid->addWidget(w, 0, column++);
  auto *statusRow = new QHBoxLayout;
  statusRow->addWidget(SalePaymentTypeGroup);
  statusRow->addStretch();
  statusRow->addWidget(StatusCaption);
  statusRow->addWidget(JobStatus);
  statusRow->addWidget(JobStatusPnl);
  // After the loop column stands at 5, one for each flag in row 0, so the billing and status row
  // spans all five columns. Using the counter keeps the span right when a flag is added to the
  // list.
  grid->addLayout(statusRow, 1, 0, 1, column);
  if (auto *panel = qobject_cast<QBoxLayout *>(TemplateStatusPanel->layout()))
    panel->addWidget(flags);
  JobStatus->setMinimumWidth(140);
}

// --- what a field changes ----------------------------------------------------------------------

void TJobDetailsFrm::declareFieldChanges() {
  // What is shown of the contracts and the account follows their fields
  // in any state.
  DeclareFieldChange({S("ContractID")}, [this] { ShowContractExpiry(); });
  DeclareFieldChange({S("PurchaseContractID")}, [this] { ShowPurchaseContractExpiry(); });
  // The code booked to can depend on any of these four fields, so each of them shows it afresh. A
  // field that comes to influence the account has to be added to this list, or the panel would
  // keep the old code.
  DeclareFieldChange({S("ServiceTypeID"), S("SiteID"), S("IssuedToCompanyID"), S("CompanyTenantID")},
                     [this] { showAccountCode(); });
  // The accounts follow the customer as well as the department, the
  // approvers the department as well as the client.
  const auto reread = [this](TADOStoredProc *list) {
    // The returned function keeps the pointer to its list, since the list parameter is gone by the
    // time a field changes. A list that is not open is left alone: this reads open lists again and
    // opens none.
    return [this, list] {
      if (list->Active())
        Session->Reread(list);
    };
  };
  DeclareFieldChange({S("CompanyTenantID")}, reread(ListAccountSP));
  DeclareFieldChange({S("CompanyDepartmentID")}, reread(ListApprovalSP));
  // The attributes are defined by the job's type, so another type loads other rows into the
  // inspector, or hides the whole group when the type defines none.
  DeclareFieldChange({S("JobTypeID")}, [this] { BuildAttributeInspector(); });
  DeclareFieldChange({S("SiteID"), S("BuildingSiteID"), S("SiteBuildingLevelID"), S("SiteBuildingLevelRoomID")},
                     [this] { showLocation(); });
  DeclareFieldChange({S("SiteID")}, reread(ListContractSP));
  DeclareFieldChange({S("JobStatusID")}, [this] { showStatus(); });
  DeclareFieldChange({S("ParentID")}, [this] { showParentDetail(); });

  // The user's edit. The client's lists were read again before this (they
  // follow the field): a department or tenant is taken only when it is the
  // one active candidate.
  DeclareFieldChange(
      {S("ClientCompanyID")},
      [this] {
        fillOnlyCandidate(CompanyDepartmentSP, S("CompanyDepartmentID"), S("CompanyDepartmentID"));
        fillOnlyCandidate(ListTenantSP, S("CompanyTenantID"), S("CompanyTenantID"));
      },
      InEditing);
  // The client's (or tenant's) default site, where the server knows one.
  DeclareFieldChange(
      {S("ClientCompanyID"), S("CompanyTenantID")},
      [this] {
        // The procedure is optional on the server. Without it the handler leaves the site as it
        // is, where a plain call would fail at each change of client or tenant.
        if (!MainDM->ProcedureInstalled(S("Job_CalculateDefaultSite")))
          return;
        // Client and tenant are read from the record being edited and passed as inputs, because
        // the call goes over the main connection and not the one the job is edited on.
        const TProcCall site = Call(*MainDM->ADOConnection, S("Job_CalculateDefaultSite"),
                                    {{S("CompanyID"), JobsSP->FieldByName(u"ClientCompanyID").Value()},
                                     {S("CompanyTenantID"), JobsSP->FieldByName(u"CompanyTenantID").Value()}});
        // A null answer means no default, and then the site already on the job stays. The building
        // is tested on its own, so a default site without a building changes only the site. The
        // procedure's SiteBuildingID goes to the job's field BuildingSiteID.
        if (const QVariant key = site.Value(S("SiteID")); !key.isNull())
          JobsSP->FieldByName(u"SiteID").SetValue(key);
        if (const QVariant key = site.Value(S("SiteBuildingID")); !key.isNull())
          JobsSP->FieldByName(u"BuildingSiteID").SetValue(key);
      },
      InEditing);
  // A contact belongs to a company, so a new company clears the contact. IssuedToUpdating is
  // shared with the contact's handler below: while it is on, a write made by one handler to the
  // other's field is not answered by the other, which would otherwise undo it.
  DeclareFieldChange(
      {S("IssuedToCompanyID")},
      [this] {
        DatesPage->IssuedToCompanyChanged();
        if (!IssuedToUpdating) {
          IssuedToUpdating = true;
          JobsSP->FieldByName(u"IssuedToContactID").Clear();
          IssuedToUpdating = false;
        }
      },
      InEditing);
  // A technician picked before any company brings his company with him. Say the company is empty
  // and contact 42 of company 7 is picked: the flag goes on, 7 is looked up and written, and the
  // company's handler sees the flag and does not clear contact 42. With a company already on the
  // job nothing is changed.
  DeclareFieldChange(
      {S("IssuedToContactID")},
      [this] {
        if (IssuedToUpdating)
          return;
        // The flag goes back to its earlier value when the function is left by any way, an
        // exception included. If it stayed on, a later change of company would no longer clear the
        // contact.
        const QScopedValueRollback<bool> release(IssuedToUpdating, true);
        const QVariant contact = JobsSP->FieldByName(u"IssuedToContactID").Value();
        if (JobsSP->FieldByName(u"IssuedToCompanyID").IsNull() && !contact.isNull()) {
          const QVariant company = ListCompanyContactSP->Lookup(S("CompanyContactID"), {contact}, S("CompanyID"));
          if (!company.isNull())
            JobsSP->FieldByName(u"IssuedToCompanyID").SetValue(company);
          // The key is set on the combo again because the change of company may have altered what
          // the combo shows; the contact chosen must still stand there.
          IssuedtoContactIDcmb->SetKeyValue(contact);
        }
      },
      InEditing);
  DeclareFieldChange(
      {S("CallerName")},
      [this] {
        // Both fields are cleared before anything is asked, so the last caller's number never
        // stays beside a new name. An emptied name, or one the server knows nothing of, therefore
        // leaves both blank.
        JobsSP->FieldByName(u"CallerPhoneNo").Clear();
        JobsSP->FieldByName(u"CallerEmailAddress").Clear();
        const QString caller = JobsSP->FieldByName(u"CallerName").AsString().trimmed();
        if (caller.isEmpty())
          return;
        const TProcCall latest = CommittedCall(S("Caller_GetLatest"), {{S("CallerName"), caller}});
        if (const QVariant phone = latest.Value(S("CallerPhoneNo")); !phone.isNull())
          JobsSP->FieldByName(u"CallerPhoneNo").SetValue(phone);
        if (const QVariant email = latest.Value(S("CallerEmailAddress")); !email.isNull())
          JobsSP->FieldByName(u"CallerEmailAddress").SetValue(email);
      },
      InEditing);
  // A service type the new function does not offer is cleared.
  DeclareFieldChange(
      {S("FunctionID")},
      [this] {
        const QVariant service = JobsSP->FieldByName(u"ServiceTypeID").Value();
        // The lookup asks the list for the service type by its own key, so a null result means the
        // list has no such row. While the list is closed nothing can be told from it, and the
        // value is kept.
        if (!service.isNull() && LU_ServiceTypeSP->Active() &&
            LU_ServiceTypeSP->Lookup(S("ServiceTypeID"), {service}, S("ServiceTypeID")).isNull())
          JobsSP->FieldByName(u"ServiceTypeID").Clear();
      },
      InEditing);
}

// Writes the key of the list's one active row to the job's field, and does nothing when there are
// none or several. It reads rows by index with ValueAt. The list must already have been read for
// the new client, or the old client's only department would be taken.
void TJobDetailsFrm::fillOnlyCandidate(TDataSet *list, const QString &field, const QString &key) {
  if (!list->Active())
    return;
  // InActive may be missing from a list; every row then counts as active.
  const TField *inactive = list->FindField(S("InActive"));
  const int keyColumn = list->FieldByName(key).Index();
  QVariant only;
  int candidates = 0;
  for (int row = 0; row < list->RecordCount(); ++row) {
    if (inactive && list->ValueAt(row, inactive->Index()).toBool())
      continue;
    ++candidates;
    only = list->ValueAt(row, keyColumn);
  }
  // The variable only holds the last active row's key, so it means something just when the count
  // is 1. Three rows of which two are inactive give a candidate; two active rows give none. An
  // equal value is not written again, which spares the handlers of that field a needless run.
  if (candidates == 1 && JobsSP->FieldByName(field).Value() != only)
    JobsSP->FieldByName(field).SetValue(only);
}

// Runs when the user picks a company in the combo. The warnings from the checks are gathered into
// one message, which has only an OK button and so informs without undoing the choice. After that
// the job is put in edit and brought in line with the new company.
void TJobDetailsFrm::issuedToCompanyChosen() {
  const TField &company = JobsSP->FieldByName(u"IssuedToCompanyID");
  if (!company.IsNull()) {
    // The record already holds the company picked, so the checks read the key from the field and
    // take the name from the combo's face.
    QString text = issuedToWarnings(company.Value(), IssuedtoCompanyIDcmb->FaceText());
    // The job's own connection: assets added in this edit count too.
    if (Session->Call(S("Job_CheckAssetServiceProvider"), {{S("JobID"), PrimaryID}, {S("CompanyID"), company.Value()}})
            .Out<bool>(S("IsDifferent")))
      text += S("\r\nJob has been issued to a different contractor than the asset \"Service Provider\"");
    if (!text.isEmpty())
      MessageDlg(text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
  }
  putInEdit();
  // The issue date is stamped just once: a job that already has one keeps it when it goes to
  // another company.
  if (JobsSP->FieldByName(u"IssuedToDate").IsNull())
    JobsSP->FieldByName(u"IssuedToDate").SetValue(QDateTime::currentDateTime());
  // Another company: its purchase contract and people are not the job's.
  for (const char16_t *field : {u"PurchaseContractID", u"SubContractorID", u"IssuedToContactID"})
    if (!JobsSP->FieldByName(field).IsNull())
      JobsSP->FieldByName(field).Clear();
}

// Checks the technician picked and warns without changing the job. The e-mail check passes company
// and contact together, and its line is added to the authorisation warnings so that the user sees
// one message.
void TJobDetailsFrm::issuedToContactChosen() {
  const TField &contact = JobsSP->FieldByName(u"IssuedToContactID");
  if (contact.IsNull())
    return;
  const QString name = IssuedtoContactIDcmb->FaceText();
  QString text = authorisationWarnings(contact.Value(), name);
  if (!Call(*MainDM->ADOConnection, S("Job_CheckIssuedToEmail"),
            {{S("IssuedToCompanyID"), JobsSP->FieldByName(u"IssuedToCompanyID").Value()},
             {S("IssuedToContactID"), contact.Value()}})
           .Out<bool>(S("Success")))
    text += S("\r\n") + name + S(" email address is not specified.");
  if (!text.isEmpty())
    MessageDlg(text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
}

// --- location ---------------------------------------------------------------------------

void TJobDetailsFrm::showLocation() {
  // The text is built anew on each call, so a job without any of the four keys, or no job at all,
  // ends with an empty box in the normal colour.
  m_locationText.clear();
  bool inactive = false;
  if (HasRecord()) {
    const TField &site = JobsSP->FieldByName(u"SiteID");
    const TField &building = JobsSP->FieldByName(u"BuildingSiteID");
    const TField &level = JobsSP->FieldByName(u"SiteBuildingLevelID");
    const TField &room = JobsSP->FieldByName(u"SiteBuildingLevelRoomID");
    if (!site.IsNull() || !building.IsNull() || !level.IsNull() || !room.IsNull()) {
      // One call brings the names for all four keys, with nulls passed for those not set. Site and
      // building each end their line, while level and room share the last one: "Head Office",
      // "Block A", "Level 2 - Room 14". With no level the room stands there without the dash.
      const TProcCall names = Call(*MainDM->ADOConnection, S("Job_Location_Names"),
                                   {{S("SiteID"), site.Value()},
                                    {S("SiteBuildingID"), building.Value()},
                                    {S("SiteBuildingLevelID"), level.Value()},
                                    {S("SiteBuildingLevelRoomID"), room.Value()}});
      if (!site.IsNull())
        m_locationText += names.Value(S("L_Site")).toString() + S("\r\n");
      if (!building.IsNull())
        m_locationText += names.Value(S("L_SiteBuilding")).toString() + S("\r\n");
      if (!level.IsNull())
        m_locationText += names.Value(S("L_SiteBuildingLevel")).toString();
      if (!room.IsNull())
        m_locationText += (level.IsNull() ? QString() : S(" - ")) + names.Value(S("L_SiteBuildingLevelRoom")).toString();
      inactive = names.Value(S("SiteInActive")).toBool();
    }
  }
  SiteBuildingLevelRoomEdit->setPlainText(m_locationText);
  // An inactive site is written in red.
  SiteBuildingLevelRoomEdit->setStyleSheet(inactive ? S("QPlainTextEdit { color: red; }") : QString());
}

// Offers the description template of the job type just picked. Nothing happens for an empty type
// or a type without template fields, and a cancelled dialog leaves the description as it was.
void TJobDetailsFrm::fillFromTemplate(const QVariant &jobTypeId) {
  if (jobTypeId.isNull())
    return;
  TJobTemplateDlg fill(this);
  // The fields must be loaded before HasTemplateFields is read, since that decides whether the
  // dialog is shown at all.
  fill.LoadTemplateFields(jobTypeId.toInt());
  if (!fill.HasTemplateFields || fill.exec() != QDialog::Accepted)
    return;
  putInEdit();
  // The template's text replaces the whole description; it is not added to what was there.
  JobsSP->FieldByName(u"JobDesc").SetValue(fill.TemplateText);
  JobsSP->Post();
}

// --- the caller ------------------------------------------------------------------------

void TJobDetailsFrm::FillCallerList() {
  // Adds one item for each row, in the list's order and with blank names kept. CallerChosen uses
  // the combo's index as the row number in ListCallerSP, so leaving out or sorting items here
  // would fill in another person's details.
  QStringList names;
  if (ListCallerSP->Active()) {
    const int name = ListCallerSP->FieldByName(u"CallerName").Index();
    for (int row = 0; row < ListCallerSP->RecordCount(); ++row)
      names << ListCallerSP->ValueAt(row, name).toString();
  }
  static_cast<TPickComboBox *>(CallerLuCmb)->SetItems(names);
}

namespace {
// The one column of a caller's list for the name typed.
QStringList CallerValues(TADOStoredProc &list, const QString &caller, const char16_t *column) {
  // The list is closed first, so that a blank name gives no suggestions and the rows of the caller
  // asked for before are not left open. The name is trimmed both for the test and for the
  // procedure.
  list.Close();
  if (caller.trimmed().isEmpty())
    return {};
  OpenWith(list, {{S("CallerName"), caller.trimmed()}});
  QStringList values;
  const int index = list.FieldByName(column).Index();
  for (int row = 0; row < list.RecordCount(); ++row)
    values << list.ValueAt(row, index).toString();
  return values;
}
} // namespace

// The name comes from the combo's text and not from the field, so a name still being typed and not
// yet stored already narrows the phone numbers offered.
void TJobDetailsFrm::FillCallerPhoneList() {
  static_cast<TPickComboBox *>(CallerPhoneNoLuCmb)
      ->SetItems(CallerValues(*ListCallerPhoneNoSP, CallerLuCmb->currentText(), u"CallerPhoneNo"));
}

// Works as the phone list does, with its own dataset, so that filling one of the two lists does
// not close the other.
void TJobDetailsFrm::FillCallerEmailList() {
  static_cast<TPickComboBox *>(CallerEmailAddressLuCmb)
      ->SetItems(CallerValues(*ListCallerEmailSP, CallerLuCmb->currentText(), u"CallerEmailAddress"));
}

void TJobDetailsFrm::CallerChosen(int row) {
  // The row is an index taken from the combo, so it is checked against the list as it stands now,
  // which may have been closed or read again with fewer rows since the drop-down was filled.
  if (row < 0 || !ListCallerSP->Active() || row >= ListCallerSP->RecordCount())
    return;
  const auto value = [this, row](const char16_t *column) {
    return ListCallerSP->ValueAt(row, ListCallerSP->FieldByName(column).Index());
  };
  putInEdit();
  // The name brings what the caller gave last; the register's phone and
  // e-mail of the person picked come before that.
  JobsSP->FieldByName(u"CallerName").SetValue(value(u"CallerName"));
  // Only values the register has are written. If the register holds a phone but no e-mail, the
  // phone replaces the one found for the name, and the e-mail stays as the name's own handler left
  // it. Written before the name, both would be cleared by that handler.
  for (const char16_t *field : {u"CallerPhoneNo", u"CallerEmailAddress"})
    if (const QVariant known = value(field); !known.isNull() && !known.toString().isEmpty())
      JobsSP->FieldByName(field).SetValue(known);
}

// --- copy buttons ----------------------------------------------------------------------

void TJobDetailsFrm::CopyIssuedToPhone() {
  // The company is the one on the record shown, and its number is asked of the server at each
  // click, so it does not depend on which rows the supplier list holds at the time.
  const TField &company = JobsSP->FieldByName(u"IssuedToCompanyID");
  if (!HasRecord() || company.IsNull())
    return;
  const QString phone =
      Call(*MainDM->ADOConnection, S("Company_GetPhoneNo"), {{S("CompanyID"), company.Value()}}).Value(S("PhoneNo")).toString();
  QApplication::clipboard()->setText(phone);
}

// Takes the number from the contact list already loaded and makes no call to the server, so it
// needs that list to be open. A contact the list does not hold gives a null, which becomes an
// empty text.
void TJobDetailsFrm::CopyTechnicianPhone() {
  const TField &contact = JobsSP->FieldByName(u"IssuedToContactID");
  if (!HasRecord() || contact.IsNull() || !ListContactByCompanySP->Active())
    return;
  const QVariant phone = ListContactByCompanySP->Lookup(S("CompanyContactID"), {contact.Value()}, S("PhoneNo"));
  QApplication::clipboard()->setText(phone.toString());
}

// --- description and root cause ---------------------------------------------------------

void TJobDetailsFrm::JobDescEditDblClick() {
  // What is typed goes to the job first, so the dialog shows it.
  if (editing() && !Session->CommitEditors())
    return;
  // The last argument opens the dialog read-only when the job is not being edited, so the texts
  // can still be read in full while browsing.
  TJobDescriptionDlg dialog(this);
  dialog.LoadTexts(JobsSP->FieldByName(u"JobDesc").AsString(), JobsSP->FieldByName(u"InvoiceDescription").AsString(),
                   !editing());
  const int result = dialog.exec();
  // While browsing, the method ends here whatever the dialog returned. This keeps the writes below
  // from putting a job in edit that the user only wanted to read.
  if (!editing())
    return;
  if (result == QDialog::Accepted) {
    putInEdit();
    JobsSP->FieldByName(u"JobDesc").SetValue(dialog.GetJobDescription());
    JobsSP->FieldByName(u"InvoiceDescription").SetValue(dialog.GetInvoiceDescription());
  } else if (result == TJobDescriptionDlg::ClearInvoiceResult) {
    // This third result, besides accepted and cancelled, empties the invoice description alone.
    // The job description is left as it was, so changes typed to it in the dialog are not taken.
    putInEdit();
    JobsSP->FieldByName(u"InvoiceDescription").Clear();
  }
}

// Follows the same steps as the description's dialog for a single text: store what is typed, show
// it, and write it back only if the dialog was accepted and the job is being edited.
void TJobDetailsFrm::RootCauseMemoDblClick() {
  if (editing() && !Session->CommitEditors())
    return;
  TJobMemoDlg dialog(S("Root Cause"), JobsSP->FieldByName(u"RootCause").AsString(), !editing(), this);
  dialog.setObjectName(S("RootCauseMemoDlg"));
  if (dialog.exec() != QDialog::Accepted || !editing())
    return;
  putInEdit();
  JobsSP->FieldByName(u"RootCause").SetValue(dialog.Text());
}

// --- contracts and account ---------------------------------------------------------------

void TJobDetailsFrm::paintContract(TLookupComboBox *combo, const char16_t *field) {
  // The field handlers may call this before the combo has been built or while no job dataset is
  // open, and then there is nothing to colour.
  if (!combo || !JobsSP->Active())
    return;
  // An empty dataset counts as key 0 and so takes the path without a contract, which also removes
  // the red that the job shown before may have left.
  const int key = JobsSP->IsEmpty() ? 0 : JobsSP->FieldByName(field).AsInteger();
  // No contract has not expired: no need to ask.
  if (key <= 0) {
    combo->setStyleSheet(QString());
    return;
  }
  // Expired is passed in as null and read back from the same call, as it is a parameter the
  // procedure fills. The question is asked each time the contract's field changes, so the colour
  // follows the server's answer and no date is compared here.
  const QVariant expired = Call(*MainDM->ADOConnection, S("Job_CheckContractExpired_ByContractID"),
                                {{S("ContractID"), key}, {S("Expired"), QVariant()}})
                               .Value(S("Expired"));
  // 0: the state's own colour; 1: red; anything else leaves it.
  if (expired.isNull())
    return;
  if (expired.toInt() == 0)
    combo->setStyleSheet(QString());
  else if (expired.toInt() == 1)
    combo->setStyleSheet(S("QComboBox { background: red; }"));
}

void TJobDetailsFrm::ShowContractExpiry() { paintContract(ContractLuCMB, u"ContractID"); }

void TJobDetailsFrm::ShowPurchaseContractExpiry() { paintContract(PurchaseContractLuCmb, u"PurchaseContractID"); }

// The panel exists only after buildHeader; before that the code reads as empty text.
QString TJobDetailsFrm::AccountCodeText() const { return AccountPnl ? AccountPnl->text() : QString(); }

void TJobDetailsFrm::showAccountCode() { AccountRow.ShowCode(*JobsSP, HasRecord(), S("IssuedToCompanyID")); }

// --- the priority picture and the parent job ---------------------------------------------

void TJobDetailsFrm::PriorityImageBtnClick() {
  TPriorityImagePreviewDlg viewer(this);
  viewer.exec();
}

void TJobDetailsFrm::showParentDetail() {
  QString text;
  // A job without a parent, or no job at all, leaves the text empty, so the pane never keeps the
  // parent of the job shown before.
  if (HasRecord() && !JobsSP->FieldByName(u"ParentID").IsNull())
    text = Call(*MainDM->ADOConnection, S("Job_GetParentDetail_ByParentID"),
                {{S("ParentID"), JobsSP->FieldByName(u"ParentID").Value()}})
               .Value(S("ParentDetail"))
               .toString();
  ParentDetailPane->setText(text);
}

// --- lists narrowed as they drop down ------------------------------------------------------

void TJobDetailsFrm::narrowDropDowns() {
  // Reads a field of the job when a list drops down, not when these handlers are declared. Without
  // a record it gives null, so a list can still be opened and is then asked for without that
  // restriction.
  const auto job = [this](const char16_t *field) {
    return HasRecord() ? JobsSP->FieldByName(field).Value() : QVariant();
  };
  const auto reopen = [](TADOStoredProc *list, TProcCall::Inputs inputs) { OpenWith(*list, inputs); };
  // Ties two steps to a combo: one before its list drops down and an optional one after it closes.
  // Both run under RunGuarded. The clients' combo passes no second step, so its list stays as last
  // read.
  const auto narrow = [this](TLookupComboBox *combo, std::function<void()> before, std::function<void()> after) {
    combo->BeforeDropDown = [this, before = std::move(before)] { RunGuarded(this, before); };
    if (after)
      combo->AfterCloseUp = [this, after = std::move(after)] { RunGuarded(this, after); };
  };
  // Clients: the owner of the job's site first (the list's BeforeOpen).
  narrow(ClientCompanyIDcmb, [this, reopen] { reopen(ListCompanyClientSP, {}); }, {});
  OfferKeysFrom(ControlledByLuCmb, {.KeyField = S("CompanyContactID"), .Inputs = [job] {
                  return TKeyInputs{{S("Filter"), true}, {S("SiteID"), job(u"SiteID")}};
                }});
  OfferKeysFrom(JobTypeIDcmb, {.KeyField = S("JobTypeID"),
                               .Inputs = [job] { return TKeyInputs{{S("FunctionID"), job(u"FunctionID")}}; }});
  // The suppliers of the service type at the site where the options ask
  // for lists read at every drop-down; read again unnarrowed once closed.
  narrow(
      IssuedtoCompanyIDcmb,
      [this, reopen, job] {
        // The narrowed list is read only when the setting is "1". The list is read again on
        // closing in either case, with Filter false, so the combo is not left with only the
        // narrowed rows to find the job's company in.
        if (MainDM->GetProgramSetting(S("RefreshDropDownList")) == QLatin1String("1"))
          reopen(ListSupplierSP,
                 {{S("ServiceTypeID"), job(u"ServiceTypeID")}, {S("Filter"), true}, {S("SiteID"), job(u"SiteID")}});
      },
      [this, reopen, job] {
        reopen(ListSupplierSP,
               {{S("ServiceTypeID"), job(u"ServiceTypeID")}, {S("Filter"), false}, {S("SiteID"), job(u"SiteID")}});
      });
  narrow(
      SubContractorLuCmb,
      [this, reopen, job] {
        // The purchase contract narrows the list only while it is dropped down. The read on
        // closing passes no contract at all, so a sub contractor outside the contract can still be
        // shown by name.
        reopen(ListSubContractorSP, {{S("ContractID"), job(u"PurchaseContractID")}, {S("Filter"), true}});
      },
      [this, reopen] { reopen(ListSubContractorSP, {{S("Filter"), false}}); });
  // Approvers whose limit covers the amount.
  narrow(
      ApprovedByLuCmb,
      [this] {
        if (!JobsSP->Active())
          return;
        // Reread is given only the list, so the flag is what tells a narrowed read from a full one
        // and must be set before it.
        m_approversNarrowed = true;
        Session->Reread(ListApprovalSP);
      },
      [this] {
        // The flag is cleared before the dataset is tested, so the narrowing ends with the
        // drop-down even if the job was closed meanwhile; only the read depends on an open job.
        m_approversNarrowed = false;
        if (JobsSP->Active())
          Session->Reread(ListApprovalSP);
      });
}

// Declares the notifications page: the procedure for its rows, the one for its count, both given
// the job by JobID, and the action that sends a row.
TNotificationsDecl TJobDetailsFrm::NotificationsDecl() {
  return {.Name = S("NotificationsTS"),
          .ListProcedure = S("JobNotification_List_ByJobID"),
          .CountProcedure = S("JobNotification_Count_ByJobID"),
          .KeyParam = S("JobID"),
          .Columns = {{S("DateSent"), 130, S("Date Sent")},
                      {S("JobStatusDescription"), 120, S("Job Status")},
                      {S("NotificationSubject"), 200, S("Subject")},
                      {S("NotificationMessage"), 240, S("Message")},
                      {S("EmailSource"), 140, S("Source")},
                      {S("NoOfRecipients"), 80, S("Recipients")},
                      {S("NoOfAttachments"), 80, S("Attachments")},
                      {S("Error"), 160, S("Error")}},
          .Send =
              [](const QVariant &notification) {
                // Sends the one notification whose key the page hands over; the other two
                // parameters are passed as null, so the notification's own key is all that picks
                // it out. The call uses the main connection, so it is not part of the job's edit,
                // and Cancel does not take it back.
                Call(*MainDM->ADOConnection, S("JobNotification_Send"),
                     {{S("JobNotificationID"), notification},
                      {S("JobStatusNotificationID"), QVariant()},
                      {S("JobID"), QVariant()}});
              },
          .SendRightOf = S("TJobDetailsFrm")};
}

// Only the date and the status are shown as columns. The two colour fields are read from the same
// rows by name, so the procedure has to return them although no column displays them.
TListPageDecl TJobDetailsFrm::StatusHistoryDecl() {
  // Each row in its status's colours; a colour the status lacks keeps the
  // grid's own.
  return {.Name = S("JobStatusHistoryTS"),
          .List = {.Name = S("JobStatusHistorySP"),
                   .Procedure = S("Job_JobStatusHistroy_ByJobID"),
                   .KeyParam = S("JobID"),
                   .Caption = S("Status History")},
          .GridName = S("JobStatusHistoryGrid"),
          .Columns = {{S("ChangeDate"), 140, S("Change Date")}, {S("JobStatusDescription"), 200, S("Job Status")}},
          .BackgroundField = S("BackgroundColor"),
          .TextColourField = S("FontColor")};
}
