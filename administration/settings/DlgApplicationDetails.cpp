/*
 * Builds the application settings dialog and carries its edits to the server in one transaction.
 * The constructor makes the pages, binding controls to the options row, to the e-mail row or to a
 * list of registry entries, then opens the connection, begins the session and lets openData fill
 * the controls. Some controls have no binding, such as the check lists and password boxes; these
 * are unpacked on opening and packed again on OK. OkClicked posts the datasets, writes the
 * document categories and registry entries, then saves the session. A transaction still open on
 * destruction is rolled back.
 */
#include "DlgApplicationDetails.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DMSetting.h"
#include "DataSet.h"
#include "DlgFinancialYear.h"
#include "DlgSelectFields.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "PictureFile.h"
#include "ProcCall.h"
#include "SQLini.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QFormLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "FileIconProvider.h"

namespace {

// Literals are read as Latin-1, so captions and names passed through here must keep to that
// character set.
QString S(const char *text) { return QString::fromLatin1(text); }

// The job-creation form's sixteen fields: the packing procedures' names
// and the check lists' items, in the order the server packs them.
const std::pair<const char *, const char *> kJobFields[] = {
    {"JobType", "Job Type"},         {"Site", "Site"},
    {"Building", "Building"},        {"JobPriority", "Job Priority"},
    {"Client", "Client"},            {"Account", "Account"},
    {"ServiceType", "Service Type"}, {"Department", "Department"},
    {"Contract", "Contract"},        {"ControlledBy", "Controlled By"},
    {"CallerName", "Caller Name"},   {"Cost", "Cost"},
    {"TaxCode", "Tax Code"},         {"Description", "Description"},
    {"ReceivedDate", "Received Date"}, {"CompletedDate", "Completed Date"}};

// The first name of a pair is the flag's name in the alert procedures, the second its caption. The
// position matters too: it is the row in AlertStateList, and SaveAlertState passes the ten entries
// one by one by index. A kind added here needs a further flag there, and both procedures must know
// its name.
const std::pair<const char *, const char *> kAlertKinds[] = {
    {"Schedule", "Schedules"},   {"Insurance", "Insurance"},         {"Lease", "Lease"},
    {"Contract", "Contract"},    {"Asset", "Asset"},                 {"Training", "Training"},
    {"Booking", "Booking"},      {"Authorisation", "Authorisation"}, {"Survey", "Survey"},
    {"SafetyDataSheet", "Safety Data Sheet"}};

// The job-date captions other forms show (caption on the page, entry).
const std::pair<const char *, const char *> kJobDateLabels[] = {
    {"Request Received", "LabelDateRequestRec"},
    {"Response Required", "LabelDateResponseReq"},
    {"Required", "LabelDateRequired"},
    {"Priced Up", "LabelDatePricedUp"},
    {"Internal Accepted", "LabelDateInternalAccept"},
    {"Approval Required", "LabelDateApprovalReq"},
    {"Approved", "LabelDateApproved"},
    {"Issued To", "LabelDateIssuedTo"},
    {"Start Date", "LabelDateStartDate"},
    {"Response Received", "LabelDateResponseRec"},
    {"Completed", "LabelDateCompleted"},
    {"Invoiced", "LabelDateInvoiced"},
    {"Supplier Report Received", "LabelDateSupReportRec"},
    {"Supplier Invoice Received", "LabelDateSupInvRec"},
    {"Supplier Invoice Paid", "LabelDateSupInvPaid"},
    {"Quote Received", "LabelDateQuoteRec"},
    {"Quote Requested", "LabelDateQuoteRequest"},
    {"Quote Required", "LabelDateQuoteRequired"},
    {"Quote Approved", "LabelDateQuoteApproved"},
    {"Quote Accepted", "LabelDateQuoteAccepted"},
    {"Attended", "LabelDateAttended"},
    {"Approval Requested", "LabelDateApprovalRequested"},
    {"Report Requested", "LabelDateReportRequested"},
    {"Invoice Requested", "LabelDateInvoiceRequested"},
    {"QA Requested", "LabelDateQARequested"},
    {"QA Approved", "LabelDateQAApproved"},
    {"Request Rejected", "LabelDateRequestRejected"},
    {"Job Deleted", "LabelDateJobDeleted"},
    {"Payment Due", "LabelDatePaymentDue"},
    {"Agreed Completed", "LabelJobAgreedCompleteDate"},
    {"Approval Rejected", "LabelJobApprovalRejectedDate"},
    {"Approval Onhold", "LabelDateApprovalOnhold"},
    {"Quote Rejected", "LabelDateQuoteRejected"},
    {"Recommend Request", "LabelDateRecommendRequest"},
    {"Invoice Recommended", "LabelDateInvoiceRecommended"},
    {"Invoice Approved", "LabelDateInvoiceApproved"},
    {"Plan Attendance", "LabelJobDatePlanAttendance"},
    {"Move to Backlog", "LabelJobDateMoveToBacklog"},
    {"Quote Onhold", "LabelJobDateQuoteOnhold"},
    {"Sales Invoice Sent", "LabelJobDateSaleInvoiceSent"},
    {"Sales Invoice Paid", "LabelJobDateSaleInvoicePaid"}};

// Puts a row into edit only from browse. A row already being edited or inserted keeps its pending
// values, so callers can use this before each field they set.
void EditRow(TDataSet &row) {
  if (row.State() == TDataSetState::dsBrowse)
    row.Edit();
}

// The design value of the job-status interval, shown when the server has
// no such job.
constexpr int kDefaultJobStatusInterval = 15;

// A stored picture shown in its label; one that cannot be read shows
// nothing rather than stop the dialog opening.
void ShowPicture(const TField &blob, QLabel *picture) {
  QImage image;
  // A null field and unreadable bytes both end in the clear below, which also removes a picture
  // shown earlier. The ratio is kept on scaling: an image of 800 by 400 becomes 160 by 80 in a
  // preview of 160 by 120.
  if (!blob.IsNull() && image.loadFromData(blob.AsBytes()))
    picture->setPixmap(QPixmap::fromImage(image).scaled(picture->size(), Qt::KeepAspectRatio));
  else
    picture->clear();
}

// The fixed size is what ShowPicture scales to. It holds before the dialog has been laid out,
// which matters because openData shows the pictures while the constructor is still running.
QLabel *PicturePreview(QWidget *parent, const char *name) {
  auto *picture = new QLabel(parent);
  picture->setObjectName(S(name));
  picture->setFixedSize(160, 120);
  picture->setFrameShape(QFrame::StyledPanel);
  picture->setAlignment(Qt::AlignCenter);
  return picture;
}

// The bytes of a chosen bitmap, stored as they are: checked to be a picture
// within the server's limit and a bitmap, which is what is shown again.
QByteArray BitmapFile(const QString &path) {
  // Called for its checks alone; the picture it returns is not used. The format test below goes by
  // what the file holds, so a PNG renamed to .bmp is refused. The bytes are then read from the
  // file itself, without a decode and a new encode in between.
  LoadPictureFile(path);
  if (QImageReader(path).format() != "bmp")
    throw Exception(S("The file is not a bitmap: ") + path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(S("Cannot read file %1. %2").arg(path, file.errorString()));
  return file.readAll();
}

// A grid of the dialog's own tables, typed into cell by cell as a user
// does: a dialog has no record states to make its grids editable.
void TypedInto(TGridLink *grid) {
  grid->Model()->SetEditable(true);
  // Single cells are selected in place of whole rows, and all edit triggers are on, so an editor
  // opens as soon as a cell becomes current, whether by mouse or keyboard.
  grid->View()->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid->View()->setEditTriggers(QAbstractItemView::AllEditTriggers);
}

// The array's length is deduced, so a list gets exactly one caption per pair, in the same order.
// unpackFlags and the packing methods rely on this: row 3 of a job field list is kJobFields[3],
// Job Priority.
template <size_t N> QStringList Captions(const std::pair<const char *, const char *> (&items)[N]) {
  QStringList captions;
  for (const auto &item : items)
    captions << S(item.second);
  return captions;
}

} // namespace

// The order here matters. The datasets and their bindings come first because buildPages attaches
// controls to them, the pages come before the connection is opened, and the data is read last. Any
// failure to open or read leaves m_opened false, which exec and OkClicked test.
TApplicationDetailsDlg::TApplicationDetailsDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TApplicationDetailsDlg"));
  setWindowTitle(S("Application Details"));
  setSizeGripEnabled(true);
  resize(680, 600);

  // The dialog has a connection of its own, so its transaction covers just the work done here.
  // Plain lookup lists are read over the program's main connection instead; see list().
  PlendrikConnection = new TsaADOConnection(this);
  PlendrikConnection->setObjectName(S("PlendrikConnection"));
  PlendrikSP = NewStoredProc(this, "PlendrikSP", "Plendrik_Details", PlendrikConnection);
  Session->Own(PlendrikSP, S("Application Details"));
  PlendrikFields = Session->BindingsFor(PlendrikSP);
  PlendrikFields->SetAutoEdit(true);
  EmailSettingSP = NewStoredProc(this, "EmailSettingSP", "sa_EmailSetting", PlendrikConnection);
  Session->Own(EmailSettingSP, S("Email Setting"));
  EmailSettingFields = Session->BindingsFor(EmailSettingSP);
  EmailSettingFields->SetAutoEdit(true);

  SectionTree = new QTreeWidget(Body());
  SectionTree->setObjectName(S("SectionTree"));
  SectionTree->setHeaderHidden(true);
  SectionTree->setRootIsDecorated(false);
  SectionTree->setFixedWidth(180);
  PageControl = new QStackedWidget(Body());
  PageControl->setObjectName(S("PageControl"));
  auto *layout = new QHBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(SectionTree);
  layout->addWidget(PageControl, 1);

  // Has to exist before buildPages, which adds the rules for the invoice day and the directory
  // panel to it.
  Enabling = DeclareEnabling(this, {});
  buildPages();
  // Connected after buildPages, since that is where the buttons are made. The three job handlers
  // catch their own exceptions and show their own messages, so they are not wrapped in RunGuarded
  // like the others.
  connect(SectionTree, &QTreeWidget::currentItemChanged, this, [this] { SectionTreeChange(); });
  connect(CreateJobBtn, &QPushButton::clicked, this, [this] { CreateJobBtnClick(); });
  connect(CreateAlertJobBtn, &QPushButton::clicked, this, [this] { CreateAlertJobBtnClick(); });
  connect(RunAlertBtn, &QPushButton::clicked, this, [this] { RunAlertBtnClick(); });

  try {
    PlendrikConnection->SetSessionLender(MainDM->FormSessionLender());
    PlendrikConnection->Open();
    // The transaction takes a server session of its own at the first write.
    PlendrikConnection->BeginTransOnWrite();
    // Reached only if both the open and the start of the transaction went through. Otherwise the
    // user is told and the flag stays false, so no data is read below.
    m_opened = true;
  } catch (const Exception &) {
    MessageDlg(S("Failed to open Application Details connection object."), TMsgDlgType::mtInformation,
               TMsgDlgBtn::mbOK, this);
  }
  FormCreate();
  // The session needs its connection before it begins, and has to have begun before openData opens
  // the datasets it owns. The outcome goes back into m_opened, so an error while reading also
  // keeps the dialog from being shown.
  if (m_opened)
    m_opened = RunGuarded(this, [this] {
      Session->SetConnection(PlendrikConnection);
      Session->Begin();
      openData();
    });
  // Selecting the first node comes last, because the change runs SectionTreeChange, which needs
  // the finished pages.
  SectionTree->setCurrentItem(SectionTree->topLevelItem(0));
}

// This is where leaving without OK undoes the work: a transaction still open is rolled back. The
// connection is a child object and so is still alive here. The exception is caught because one
// that escaped a destructor would end the program.
TApplicationDetailsDlg::~TApplicationDetailsDlg() {
  if (PlendrikConnection && PlendrikConnection->InTransaction())
    try {
      PlendrikConnection->RollbackTrans();
    } catch (const Exception &) {
      // The connection is gone, and the transaction with it.
    }
}

// A dialog whose data could not be read is not shown at all; the caller gets Rejected, as if the
// user had cancelled.
int TApplicationDetailsDlg::exec() { return m_opened ? TProjectTemplateMenuBaseDlg::exec() : int(Rejected); }

// --- building the pages --------------------------------------------------------------

QFormLayout *TApplicationDetailsDlg::addPage(const QString &node, const char *name) {
  // Every page sits in a scroll area that resizes its content, so a page longer than the window
  // scrolls up and down by itself while the section tree stays in place.
  auto *scroll = new QScrollArea(PageControl);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto *page = new QWidget(scroll);
  page->setObjectName(S(name));
  scroll->setWidget(page);
  auto *item = new QTreeWidgetItem(SectionTree, QStringList{node});
  // addWidget returns the page's index in the stack, and the node carries it: 0 for the first page
  // added, 1 for the second. SectionTreeChange reads it back, so tree and stack are tied by this
  // number and not by their captions.
  item->setData(0, Qt::UserRole, PageControl->addWidget(scroll));
  // Making the layout on the page sets its parentWidget(), which the helpers below use as the
  // parent of the controls they make.
  auto *form = new QFormLayout(page);
  // A caption too long to leave its field room puts the field below it,
  // rather than squeeze the field or scroll the page sideways.
  form->setRowWrapPolicy(QFormLayout::WrapLongRows);
  return form;
}

// The bound helpers share one pattern: the control is a child of the form's page, is named after
// its column and is bound to that column of the options row. The row has no separate label here
// because a check box carries its own caption. Some callers rename the control afterwards, which
// leaves the binding as it is.
QCheckBox *TApplicationDetailsDlg::check(QFormLayout *page, const QString &caption, const char *column) {
  auto *box = new QCheckBox(caption, page->parentWidget());
  box->setObjectName(S(column));
  PlendrikFields->Check(box, S(column));
  page->addRow(box);
  return box;
}

// The edit is returned so that a caller can attach more to it, as the invoice day does with its
// enabling rule.
QLineEdit *TApplicationDetailsDlg::number(QFormLayout *page, const QString &caption, const char *column) {
  auto *edit = new QLineEdit(page->parentWidget());
  edit->setObjectName(S(column));
  PlendrikFields->Number(edit, S(column));
  page->addRow(caption, edit);
  return edit;
}

// No length limit is set here. Callers that need one chain setMaxLength on the returned edit.
QLineEdit *TApplicationDetailsDlg::text(QFormLayout *page, const QString &caption, const char *column) {
  auto *edit = new QLineEdit(page->parentWidget());
  edit->setObjectName(S(column));
  PlendrikFields->Text(edit, S(column));
  page->addRow(caption, edit);
  return edit;
}

// The list may still be closed at this point, since openData opens it later. The column stores the
// key while the combo shows the text column, so the key column named here has to hold the same
// kind of value as the bound column.
TLookupComboBox *TApplicationDetailsDlg::lookup(QFormLayout *page, const QString &caption, const char *column,
                                                TADOStoredProc *list, const char *key, const char *shown) {
  auto *combo = new TLookupComboBox(page->parentWidget());
  combo->setObjectName(S(column));
  PlendrikFields->Lookup(combo, S(column), list, S(key), {S(shown)});
  page->addRow(caption, combo);
  return combo;
}

// Fixed choices go into a small in-memory table so that they can use the same lookup binding as a
// server list. It is opened and filled at once and takes no part in openData. The rows keep the
// order given, not the order of the keys: Rounding lists 1, 0, 2, so Round Up comes first while
// Round is stored as 0.
TLookupComboBox *TApplicationDetailsDlg::choice(QFormLayout *page, const QString &caption, const char *column,
                                                const std::vector<std::pair<int, QString>> &items) {
  auto *values = new TMemTable(this);
  values->AddField(S("ID"), TFieldType::ftInteger);
  values->AddField(S("Caption"), TFieldType::ftString, 100);
  values->Open();
  for (const auto &[id, itemCaption] : items) {
    values->Append();
    values->FieldByName(u"ID").SetAsInteger(id);
    values->FieldByName(u"Caption").SetAsString(itemCaption);
    values->Post();
  }
  m_choices.push_back(values);
  auto *combo = new TLookupComboBox(page->parentWidget());
  combo->setObjectName(S(column));
  PlendrikFields->Lookup(combo, S(column), values, S("ID"), {S("Caption")});
  page->addRow(caption, combo);
  return combo;
}

// Registry controls are not bound to any dataset: loadRegistry fills them and writeRegistry stores
// them. The section is left empty here and is filled in when loadRegistry finds the setting by
// name. An entry whose section stays empty is not written.
QCheckBox *TApplicationDetailsDlg::registryBool(QFormLayout *page, const QString &caption, const char *name) {
  auto *box = new QCheckBox(caption, page->parentWidget());
  box->setObjectName(S(name));
  page->addRow(box);
  m_registry.push_back({TRegistryEntry::Bool, {}, S(name), box});
  return box;
}

// The range also applies to the stored value, since a spin box clamps what it is given. With a
// range of 0 to 180, a stored 365 is shown as 180, and OK then writes 180.
QSpinBox *TApplicationDetailsDlg::registryInt(QFormLayout *page, const QString &caption, const char *name, int min,
                                              int max) {
  auto *spin = new QSpinBox(page->parentWidget());
  spin->setObjectName(S(name));
  spin->setRange(min, max);
  page->addRow(caption, spin);
  m_registry.push_back({TRegistryEntry::Int, {}, S(name), spin});
  return spin;
}

// The setting's name is kept in the entry, apart from the control's object name. A caller can
// therefore rename the edit, as the Map page does, without changing which setting is read and
// written.
QLineEdit *TApplicationDetailsDlg::registryString(QFormLayout *page, const QString &caption, const char *name) {
  auto *edit = new QLineEdit(page->parentWidget());
  edit->setObjectName(S(name));
  edit->setMaxLength(1000);
  page->addRow(caption, edit);
  m_registry.push_back({TRegistryEntry::String, {}, S(name), edit});
  return edit;
}

// The combo gets a list but no bound column. Its key travels as an integer setting, where 0 stands
// for no choice in both loadRegistry and writeRegistry.
TLookupComboBox *TApplicationDetailsDlg::registryLookup(QFormLayout *page, const QString &caption, const char *name,
                                                        TADOStoredProc *list, const char *key, const char *shown) {
  auto *combo = new TLookupComboBox(page->parentWidget());
  combo->setObjectName(S(name));
  combo->SetListSource(list, S(key), {S(shown)});
  page->addRow(caption, combo);
  m_registry.push_back({TRegistryEntry::Lookup, {}, S(name), combo});
  return combo;
}

// A secret gets its section from the caller, because loadRegistry does not look secrets up in the
// settings lists. The edit starts empty even when a value is stored, and leaving it empty keeps
// that value.
QLineEdit *TApplicationDetailsDlg::registrySecret(QFormLayout *page, const QString &caption, const char *section,
                                                  const char *name) {
  auto *edit = new QLineEdit(page->parentWidget());
  edit->setObjectName(S(name));
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(1000);
  page->addRow(caption, edit);
  m_registry.push_back({TRegistryEntry::Secret, S(section), S(name), edit});
  return edit;
}

void TApplicationDetailsDlg::heading(QFormLayout *page, const QString &text) {
  auto *label = new QLabel(text, page->parentWidget());
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  page->addRow(label);
}

// Makes a list on the program's main connection and only remembers it; openData opens all of them
// together. A list that has to be read on the dialog's own connection is made with NewStoredProc
// and PlendrikConnection instead.
TADOStoredProc *TApplicationDetailsDlg::list(const char *name, const char *procedure) {
  TADOStoredProc *proc = NewStoredProc(this, name, procedure, MainDM->ADOConnection);
  m_lists.push_back(proc);
  return proc;
}

QListWidget *TApplicationDetailsDlg::checkList(const char *name, const QStringList &items) {
  auto *list = new QListWidget(this);
  list->setObjectName(S(name));
  for (const QString &caption : items) {
    auto *item = new QListWidgetItem(caption, list);
    // Without the selectable flag a row can be ticked but not highlighted. Making the item with
    // the list as parent appends it, so rows follow the order of the captions, which the packing
    // code depends on.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  list->setMinimumHeight(150);
  return list;
}

// Pages appear in the tree in the order of the addPage calls. The lists are made first because
// several pages share them, such as job types and priorities. PlendrikFields, EmailSettingFields,
// Session and Enabling must all be in place before this runs.
void TApplicationDetailsDlg::buildPages() {
  TADOStoredProc *companies = list("ListCompanySP", "Company_List_All");
  TADOStoredProc *statuses = list("ListJobStatusSP", "LU_JobStatus_All");
  TADOStoredProc *types = list("ListJobTypeSP", "LU_JobType_All");
  TADOStoredProc *priorities = list("ListJobPrioritySP", "LU_JobPriority_All");
  TADOStoredProc *rateTypes = list("ListRateTypeSP", "LU_RateType_List_All");
  // The one list in this group that needs inputs. openData recognises it by the start of its
  // procedure name and sets the form name and user before opening it.
  TADOStoredProc *reports = list("LU_SalesInvoiceReportSP", "sa_Report_ReportList_ByUserIDFormName");
  TADOStoredProc *categories = list("ListDocumentCategorySP", "LU_DocumentCategory_All");
  TADOStoredProc *segments = list("ListSegmentSP", "LU_Segment_All");
  // The server's databases, listed for administrators only; read when Great
  // Plains is chosen.
  DatabaseListQry = NewStoredProc(this, "DatabaseListQry", "sa_AppSetting_DatabaseList", PlendrikConnection);
  TADOStoredProc *costTypes = list("CostTypeSP", "LU_CostType_All");
  TADOStoredProc *assetStatuses = list("LU_AssetStatusSP", "LU_AssetStatus_All");
  TADOStoredProc *securityLevels = list("ListSecurityLevelSP", "Security_SecurityLevels_NoUserID");

  QFormLayout *page = addPage(S("Company Details"), "CompanyDetailTS");
  lookup(page, S("Company"), "CompanyID", companies, "CompanyID", "CompanyName")->setObjectName(S("CompanyLuCmb"));
  heading(page, S("Company Logo"));
  ComanyLogoImg = PicturePreview(page->parentWidget(), "ComanyLogoImg");
  NewCertificateBtn = new QPushButton(S("Load..."), page->parentWidget());
  NewCertificateBtn->setObjectName(S("NewCertificateBtn"));
  page->addRow(ComanyLogoImg, NewCertificateBtn);
  connect(NewCertificateBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { NewCertificateBtnClick(); }); });

  page = addPage(S("Application Details"), "ApplicationDetailsTS");
  lookup(page, S("Default Job Status"), "DefaultJobStatusID", statuses, "JobStatusID", "JobStatusDescription");
  lookup(page, S("Repair Job Type"), "RepairJobTypeID", types, "JobTypeID", "JobTypeDesc");
  lookup(page, S("Repair Job Priority"), "RepairJobPriorityID", priorities, "JobPriorityID", "JobPriorityDesc");
  lookup(page, S("Quote Job Status"), "QuoteJobStatusID", statuses, "JobStatusID", "JobStatusDescription");
  lookup(page, S("Default Rate Type"), "DefaultRateTypeID", rateTypes, "RateTypeID", "RateDesc");
  lookup(page, S("Schedule Job Type"), "ScheduleJobTypeID", types, "JobTypeID", "JobTypeDesc");
  lookup(page, S("Schedule Job Priority"), "ScheduleJobPriorityID", priorities, "JobPriorityID", "JobPriorityDesc");
  check(page, S("Confirm on save"), "ConfirmSave");
  check(page, S("Confirm on cancel"), "ConfirmCancel");
  choice(page, S("Refresh Drop Down List"), "RefreshDropDownList",
         {{0, S("Never")}, {1, S("Automatic")}, {2, S("Manual (F5)")}});
  check(page, S("Auto Update Exe"), "AutoUpdate");
  check(page, S("Filter Issued To by Service Type"), "ServiceWorkTypeFilter");
  check(page, S("Edit Scheduled Job"), "EditScheduleJob");
  check(page, S("Filter Site by Client Debtor"), "LimitSiteByClientDebtor");
  check(page, S("Edit Account"), "EditAccount");
  number(page, S("Hint Visible Time (sec)"), "HintVisibleTime");
  check(page, S("Limit Re-charge To Invoice Amount"), "LimitRecharge");
  number(page, S("Image Width"), "ImageWidth");
  number(page, S("Height"), "ImageHeight");
  check(page, S("Filter Issued To by Region"), "LimitRegion");
  check(page, S("Track Change"), "TrackChange");
  check(page, S("Filter Issued To by Client"), "FilterSupplierByClient");
  number(page, S("Max Search Results"), "MaxSearchResults");
  registryBool(page, S("Auto Set Contract"), "AutoSetContract");
  registryBool(page, S("Filter Controller By Site"), "FilterControllerBySite");
  registryBool(page, S("Reset Start Date when Issuing Job"), "ResetStartDateWhenIssuingJob");
  registryBool(page, S("Enable Sales Contract"), "EnableSaleContract");
  registryBool(page, S("Show Row Number"), "ShowRowNumberInResultGrid");
  registryBool(page, S("Create Inspection Job when Tenant End Lease"), "ALCreateInspectionJob");

  page = addPage(S("Accounting Package"), "AccountingPackageTS");
  page->addRow(new QLabel(S("Please select which accounting package Tavimor is to link to"), page->parentWidget()));
  // The keys 0 to 6 do double duty: they are the stored values and also the page numbers in the
  // stack below.
  AccountingPackageCmb = choice(page, QString(), "AccountingPackage",
                                {{0, S("None")},
                                 {1, S("Great Plains")},
                                 {2, S("Accpac")},
                                 {3, S("Synergetic")},
                                 {4, S("MYOB")},
                                 {5, S("QuickBooks")},
                                 {6, S("Xero")}});
  AccountingPackageCmb->setObjectName(S("AccountingPackageCmb"));
  AccountingPackagePageCtrl = new QStackedWidget(page->parentWidget());
  AccountingPackagePageCtrl->setObjectName(S("AccountingPackagePageCtrl"));
  page->addRow(AccountingPackagePageCtrl);
  // Pages must be added in the order of the combo's keys, because showPackagePage uses the key as
  // the index: Great Plains is 1, MYOB 4, Xero 6. The packages with nothing to set still get an
  // empty page, or the numbers after them would shift.
  const auto packagePage = [this](const char *name) {
    auto *widget = new QWidget(AccountingPackagePageCtrl);
    widget->setObjectName(S(name));
    AccountingPackagePageCtrl->addWidget(widget);
    auto *form = new QFormLayout(widget);
    form->setContentsMargins(0, 0, 0, 0);
    return form;
  };
  packagePage("NoneTS");
  QFormLayout *package = packagePage("GreatPlainsTS");
  lookup(package, S("Database Name"), "Location", DatabaseListQry, "QuoteName", "Name");
  text(package, S("Web Service URL"), "GPWebServiceURL")->setMaxLength(200);
  // Both packages use the same columns and differ only in their captions. The password makes two
  // registry entries for one setting. As an empty secret is not written, the edit left blank does
  // not overwrite the one typed; if both are filled, the later entry, Synergetic's, is written
  // last.
  for (const auto &[name, user, password] :
       {std::tuple{"AccpacTS", "Username", "Password"}, {"SynergeticTS", "Vendor Token GUID", "Vendor Password"}}) {
    package = packagePage(name);
    text(package, S("Web Service URL"), "GPWebServiceURL")->setMaxLength(200);
    text(package, S(user), "WebServiceUsername")->setMaxLength(50);
    registrySecret(package, S(password), "Application", "WebServicePassword")->setMaxLength(50);
  }
  package = packagePage("MYOBTS");
  text(package, S("Web Service URL"), "GPWebServiceURL")->setMaxLength(200);
  packagePage("QuickBookTS");
  packagePage("Xero");
  connect(AccountingPackageCmb, &TLookupComboBox::keyValueChosen, this, [this] {
    RunGuarded(this, [this] { AccountingPackageCmbChange(); });
  });
  lookup(page, S("Department Segment"), "AccountDepartmentSegmentID", segments, "SegmentID", "SegmentDescription");
  registryLookup(page, S("Debtor Segment"), "AccountDebtorSegmentID", segments, "SegmentID", "SegmentDescription");
  text(page, S("Debtor Mask"), "DebtorMask")->setMaxLength(50);
  text(page, S("Creditor Mask"), "CreditorMask")->setMaxLength(50);
  registryString(page, S("ABN Mask"), "ABNMask");
  registryString(page, S("ACN Mask"), "ACNMask");
  check(page, S("Edit Creditor Code"), "EditCreditorID");
  check(page, S("Edit Debtor Code"), "EditDebtorID");
  check(page, S("Edit Entity Code"), "EditEntityID");
  check(page, S("Edit Database"), "EditDatabase");
  check(page, S("Amount Entered Include Tax"), "InvoiceCalIncGST");
  choice(page, S("Rounding"), "RoundingType", {{1, S("Round Up")}, {0, S("Round")}, {2, S("Round Down")}});
  check(page, S("Multiple Entity"), "MultiEntity");

  page = addPage(S("Invoice"), "InvoiceTS");
  text(page, S("Sales Invoice Prefix"), "InvoiceNumberPrefix")->setMaxLength(10);
  number(page, S("Sales Invoice Number Length"), "InvoiceNumberLength");
  number(page, S("Minimum Line Item Warning"), "MinSaleInvoiceAmount");
  choice(page, S("Default Invoice Date"), "SalesInvoiceCreateMonth",
             {{0, S("Today")},
              {1, S("Specific Day of Current Month")},
              {2, S("First Day of Current Month")},
              {3, S("First Day of Previous Month")},
              {4, S("Last Day of Current Month")},
              {5, S("Last Day of Previous Month")}});
  QLineEdit *invoiceDay = number(page, S("Invoice Day"), "SalesInvoiceCreateDay");
  // The day counts only for a specific day of the month.
  Enabling->Add({.Target = invoiceDay, .RowOf = PlendrikSP, .Also = [this] {
                   return PlendrikSP->FieldByName(u"SalesInvoiceCreateMonth").AsInteger() == 1;
                 }});
  lookup(page, S("Sales Invoice Report"), "SalesInvoiceReportID", reports, "ReportID", "ReportName");
  registryBool(page, S("Show Fixed Price in Purchase Invoice Item"), "PurchaseInvoiceItemShowFixedCost");
  registryBool(page, S("Contract From Jobs"), "ContractFromJobs");

  page = addPage(S("Web Interface"), "WebInterfaceTS");
  // This list is read on the dialog's connection, so it is kept apart from the main connection's
  // lists and opened after them.
  TADOStoredProc *webPages = NewStoredProc(this, "ListWebPageSP", "LU_WebStartPage_All", PlendrikConnection);
  m_dialogLists.push_back(webPages);
  WebStartPageCmb = lookup(page, S("Start Page"), "WebStartPage", webPages, "StartPageID", "PageName");
  WebStartPageCmb->setObjectName(S("WebStartPageCmb"));
  lookup(page, S("Photo Document Category"), "PhotoDocumentCategoryID", categories, "DocumentCategoryID",
         "DocumentCategoryDesc");
  number(page, S("Logo Width"), "BranoLogoWidth");
  number(page, S("Logo Height"), "BranoLogoHeight");
  check(page, S("Show Login Link"), "BranoShowLoginPanel");
  check(page, S("Enable Company and Department in Brano"), "EnableBranoCompanyDepartment");
  check(page, S("Filter Site By Owner"), "FilterSiteByOwner");
  check(page, S("Validate Company Name"), "ValidateCompanyName");
  check(page, S("Save Caller Details in Cookie"), "SaveBranoCallerDetail");
  heading(page, S("Site Search Size"));
  number(page, S("Site"), "SiteSearchSiteSize");
  number(page, S("Building"), "SiteSearchBuildingSize");
  number(page, S("Level"), "SiteSearchLevelSize");
  text(page, S("Brano Comment"), "BranoComment")->setMaxLength(255);
  heading(page, S("Web Logo"));
  WebLogoPic = PicturePreview(page->parentWidget(), "WebLogoPic");
  UnloadWebLogoBtn = new QPushButton(S("Load..."), page->parentWidget());
  UnloadWebLogoBtn->setObjectName(S("UnloadWebLogoBtn"));
  page->addRow(WebLogoPic, UnloadWebLogoBtn);
  connect(UnloadWebLogoBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { UnloadWebLogoBtnClick(); }); });
  registryBool(page, S("Validate Building in Brano"), "BranoValidateBuilding");
  // This edit must keep its object name WebBaseURL: SectionTreeChange finds it by that name to
  // fill in the address on the Tablet page.
  registryString(page, S("Web Base URL"), "WebBaseURL");
  registryBool(page, S("Allow Guest Access in Brano"), "BranoAllowGuestAccess");

  page = addPage(S("QR Code"), "QRCodeTS");
  registryBool(page, S("Capture Schedule Comment"), "QRCodeCaptureScheduleComment");
  registryInt(page, S("Minimum attendance to create labour record (minutes)"), "QRCodeMinLabourMinutes", 0, 1440);
  registryBool(page, S("Filter jobs based on attendance date"), "QRCodeFilterJobBaseOnDate");
  registryLookup(page, S("Start Photo Document Category"), "QRCodeStartPhotoDocumentCategory", categories,
                 "DocumentCategoryID", "DocumentCategoryDesc");
  registryLookup(page, S("Completed Photo Document Category"), "QRCodeCompletedPhotoDocumentCategory", categories,
                 "DocumentCategoryID", "DocumentCategoryDesc");

  page = addPage(S("Timesheet"), "TimesheetTS");
  // The value behind each item is a number of hours: 0.25 for 15 minutes, 0.5 for 30, and 0.0 for
  // no restriction. There is no helper for this kind of entry, so it is added by hand, and its
  // control has to be a QComboBox because loadRegistry and writeRegistry cast it to one.
  TimesheetIntervalCmb = new QComboBox(page->parentWidget());
  TimesheetIntervalCmb->setObjectName(S("TimesheetInterval"));
  TimesheetIntervalCmb->addItem(S("No Restriction"), 0.0);
  TimesheetIntervalCmb->addItem(S("15 Minutes"), 0.25);
  TimesheetIntervalCmb->addItem(S("30 Minutes"), 0.5);
  page->addRow(S("Timesheet Interval"), TimesheetIntervalCmb);
  m_registry.push_back({TRegistryEntry::Numeric, {}, S("TimesheetInterval"), TimesheetIntervalCmb});
  check(page, S("Show client name in description"), "TimesheetShowClient");
  check(page, S("Show site name in description"), "TimesheetShowSite");
  registryBool(page, S("Require comment to save"), "TimesheetRequireCommentToSave");

  page = addPage(S("Map"), "TreskaloTab");
  registrySecret(page, S("Google Map Key"), "Application", "MapKey");
  heading(page, S("Map UI"));
  registryString(page, S("tvQ Map Page"), "MAPURL")->setObjectName(S("tvQMapPageEdit"));
  registryString(page, S("QJ Web Service"), "QJWebServiceURL")->setObjectName(S("QJWebServiceEdit"));
  heading(page, S("QJ Sync API"));
  registryString(page, S("API URL"), "QJAPIURL")->setObjectName(S("QJAPIURLEdit"));
  registrySecret(page, S("Bearer Token"), "Application", "QJAPIToken")->setObjectName(S("QJAPITokenEdit"));

  page = addPage(S("Purchase Orders"), "POTS");
  check(page, S("Purchase Order Numbers tied to Job ID"), "POFromJobOnly");
  registryBool(page, S("Create Additional Cost With PO"), "CreateAdditionalCostWithPO");
  registryBool(page, S("Auto Attach Purchase Order to Job Cost"), "AutoAttachPurchaseOrderToJobCost");
  heading(page, S("Requisition"));
  registryLookup(page, S("Cost Type"), "RequisitionCostType", costTypes, "CostTypeID", "CostTypeDesc");
  registryLookup(page, S("Asset Status"), "RequisitionAssetStatus", assetStatuses, "AssetStatusID",
                 "AssetStatusDesc");

  buildLeasePage(types, priorities);

  page = addPage(S("Jobs & Alerts"), "JobAndAlertTS");
  registryInt(page, S("Alerts Expire After (Days)"), "AlertExpiry", 0, 180);
  // Neither bound to a column nor entered in m_registry. openData reads the interval from the
  // server's own schedule, and CreateJobBtnClick sends it back, so pressing OK alone does not
  // change the schedule.
  JobStatusIntervalEdit = new QSpinBox(page->parentWidget());
  JobStatusIntervalEdit->setObjectName(S("JobStatusIntervalEdit"));
  JobStatusIntervalEdit->setRange(1, 1000);
  JobStatusIntervalEdit->setValue(kDefaultJobStatusInterval);
  JobStatusIntervalEdit->setSuffix(S(" minutes"));
  page->addRow(S("Update Job Status every"), JobStatusIntervalEdit);
  CreateJobBtn = new QPushButton(S("Create/Update Job Schedule"), page->parentWidget());
  CreateJobBtn->setObjectName(S("CreateJobBtn"));
  page->addRow(CreateJobBtn);
  // Built from the same table that unpackFlags and SaveAlertState use, so the rows and the flag
  // names stay in step.
  AlertStateList = checkList("AlertStateList", Captions(kAlertKinds));
  page->addRow(S("Active Alerts"), AlertStateList);
  CreateAlertJobBtn = new QPushButton(S("Create/Update Alerts Schedule"), page->parentWidget());
  CreateAlertJobBtn->setObjectName(S("CreateAlertJobBtn"));
  RunAlertBtn = new QPushButton(S("Execute"), page->parentWidget());
  RunAlertBtn->setObjectName(S("RunAlertBtn"));
  auto *alertButtons = new QHBoxLayout;
  alertButtons->addWidget(CreateAlertJobBtn);
  alertButtons->addWidget(RunAlertBtn);
  page->addRow(alertButtons);
  auto *applies = new QLabel(S("Schedule changes take effect when you press Ok."), page->parentWidget());
  applies->setObjectName(S("ScheduleNoteLbl"));
  page->addRow(applies);
  registryInt(page, S("Training warning (days)"), "AlertTrainingWarning", 0, 180);
  registryInt(page, S("Booking warning (days)"), "AlertBookingWarning", 0, 180);
  registryInt(page, S("Asset warning (days)"), "AlertAssetWarning", 0, 180);
  registryInt(page, S("Insurance warning (days)"), "AlertInsuranceWarning", 0, 180);

  page = addPage(S("Project"), "ProjectTS");
  lookup(page, S("Job Type"), "ProjectJobTypeID", types, "JobTypeID", "JobTypeDesc");
  lookup(page, S("Job Priority"), "ProjectJobPriorityID", priorities, "JobPriorityID", "JobPriorityDesc");
  heading(page, S("Project Summary Label"));
  for (const auto &[caption, name] : {std::pair{"Budget", "LabelBudget"}, {"Estimated", "LabelEstimated"},
                                      {"Fixed", "LabelFixed"}, {"Projected Total", "LabelProjectedTotal"},
                                      {"Cost To Date", "LabelCostToDate"}, {"Budget Balance", "LabelBudgetBalance"},
                                      {"Cost Paid", "LabelCostPaid"}})
    registryString(page, S(caption), name);

  page = addPage(S("Insurance"), "InsuranceTS");
  registryInt(page, S("Expiry Grace Period (Days)"), "InsuranceGracePeriod", 0, 180);

  buildBookingPage(types, priorities);

  page = addPage(S("Single Sign-On (SSO)"), "SingleSignOnTS");
  lookup(page, S("Default Security Level"), "DefaultSecurityLevel", securityLevels, "SecurityLevel",
         "SecurityLevelDescription");
  // The box is kept as a member because the panel's enabling rule and its click handler both refer
  // to it.
  ADAuthenticationCB = check(page, S("Enable AD Authentication"), "ADAuthentication");
  ADAuthenticationCB->setObjectName(S("ADAuthenticationCB"));
  DirectoryPanel = new QWidget(page->parentWidget());
  DirectoryPanel->setObjectName(S("DirectoryPanel"));
  page->addRow(DirectoryPanel);
  {
    auto *directory = new QFormLayout(DirectoryPanel);
    directory->setContentsMargins(0, 0, 0, 0);
    // The stored keys are 1 and 3, so unlike the accounting packages they cannot serve as page
    // numbers. ADTypeLuCmbCloseUp translates them to pages 0 and 1, which ties it to the order in
    // which the two pages are added below.
    ADTypeLuCmb = choice(directory, S("Directory Type"), "ADType", {{1, S("Active Directory")}, {3, S("Azure AD")}});
    ADTypeLuCmb->setObjectName(S("ADTypeLuCmb"));
    DirectoryTypePageCtrl = new QStackedWidget(DirectoryPanel);
    DirectoryTypePageCtrl->setObjectName(S("DirectoryTypePageCtrl"));
    directory->addRow(DirectoryTypePageCtrl);
    const auto directoryPage = [this](const char *name) {
      auto *widget = new QWidget(DirectoryTypePageCtrl);
      widget->setObjectName(S(name));
      DirectoryTypePageCtrl->addWidget(widget);
      auto *form = new QFormLayout(widget);
      form->setContentsMargins(0, 0, 0, 0);
      return form;
    };
    QFormLayout *active = directoryPage("ActiveDirectoryTS");
    text(active, S("Domain"), "ADDomain")->setMaxLength(200);
    text(active, S("Username"), "ADUsername")->setMaxLength(100);
    registrySecret(active, S("Password"), "Application", "ADPassword")->setMaxLength(50);
    QFormLayout *azure = directoryPage("AzureADTS");
    registryString(azure, S("Client ID"), "AzureADClientID");
    registrySecret(azure, S("Client Secret"), "Application", "AzureADClientSecret");
    registryString(azure, S("Tenant ID"), "AzureADTenantID");
    azure->addRow(new QLabel(S("(Tenant ID is only needed for tablet app)"), DirectoryTypePageCtrl));
  }
  // The directory's settings count only with its sign-in.
  Enabling->Add({.Target = DirectoryPanel, .Also = [this] { return ADAuthenticationCB->isChecked(); }});
  // The clicked signal comes from the user's own click and not from setChecked, so filling the box
  // from the row does not run the handler. openData calls it once itself for that reason.
  connect(ADAuthenticationCB, &QCheckBox::clicked, this, [this] { ADAuthenticationCBClick(); });
  connect(ADTypeLuCmb, &TLookupComboBox::keyValueChosen, this, [this] { ADTypeLuCmbCloseUp(); });
  registryBool(page, S("Disable Tavimor Standard Login"), "DisableStandardLogin");

  page = addPage(S("Email (SMTP)"), "SMTPTS");
  text(page, S("SMTP Server"), "SMTPServer")->setMaxLength(255);
  text(page, S("SMTP Username"), "SMTPUsername")->setMaxLength(255);
  SMTPPasswordEdit = registrySecret(page, S("SMTP Password"), "Email", "SMTPPassword");
  SMTPPasswordEdit->setMaxLength(255);
  text(page, S("SMTP Domain"), "SMTPDomain")->setMaxLength(255);
  number(page, S("SMTP Port"), "SMTPPort");
  text(page, S("SMTP Email Address"), "SMTPEmailAddress")->setMaxLength(255);
  check(page, S("This server requires a secure connection (SSL)"), "SMTPSSL");
  TADOStoredProc *timeZones = list("ListTimeZoneSP", "LU_TimeZone_All");
  TimeZoneLuCmb = new TLookupComboBox(page->parentWidget());
  TimeZoneLuCmb->setObjectName(S("TimeZoneLuCmb"));
  // The time zone and the signature belong to the e-mail settings row and are bound to it
  // directly. The SMTP edits above belong to the options row, and OkClicked copies their values
  // across.
  EmailSettingFields->Lookup(TimeZoneLuCmb, S("TimeZoneID"), timeZones, S("TimeZoneID"), {S("TimeZoneCaption")});
  page->addRow(S("Time Zone"), TimeZoneLuCmb);
  EmailSignature = new QPlainTextEdit(page->parentWidget());
  EmailSignature->setObjectName(S("EmailSignature"));
  EmailSettingFields->Memo(EmailSignature, S("Signature"));
  page->addRow(S("Email Signature"), EmailSignature);
  EmailResourceSP = NewStoredProc(this, "EmailResourceSP", "Email_GetResource", PlendrikConnection);
  Session->Own(EmailResourceSP, S("Email Image"));
  ResourceGrid = Parts().Grid({.Name = S("ResourceGrid"),
                               .DataSet = EmailResourceSP,
                               .Columns = {{S("ResourceName"), 250, S("Resource ID")}}});
  page->addRow(S("Email Image"), ResourceGrid);
  AddEmailResourceBtn = new QPushButton(S("Add"), page->parentWidget());
  AddEmailResourceBtn->setObjectName(S("AddEmailResourceBtn"));
  AddEmailResourceBtn->setToolTip(S("Insert Image"));
  RemoveEmailResourceBtn = new QPushButton(S("Remove"), page->parentWidget());
  RemoveEmailResourceBtn->setObjectName(S("RemoveEmailResourceBtn"));
  RemoveEmailResourceBtn->setToolTip(S("Remove Image"));
  auto *resourceButtons = new QHBoxLayout;
  resourceButtons->addWidget(AddEmailResourceBtn);
  resourceButtons->addWidget(RemoveEmailResourceBtn);
  InsertEmailResourceFieldBtn = new QPushButton(S("Insert Image"), page->parentWidget());
  InsertEmailResourceFieldBtn->setObjectName(S("InsertEmailResourceFieldBtn"));
  resourceButtons->addWidget(InsertEmailResourceFieldBtn);
  resourceButtons->addStretch();
  page->addRow(resourceButtons);
  connect(AddEmailResourceBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { AddEmailResourceBtnClick(); }); });
  connect(RemoveEmailResourceBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { RemoveEmailResourceBtnClick(); }); });
  connect(InsertEmailResourceFieldBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { InsertEmailResourceFieldBtnClick(); }); });

  page = addPage(S("Financial Year Setup"), "FinYearTS");
  ListFinancialYearSP = NewStoredProc(this, "ListFinancialYearSP", "LU_FinancialYear_All", PlendrikConnection);
  Session->Own(ListFinancialYearSP, S("Financial Year"));
  // Only the close sets a year closed.
  ListFinancialYearSP->AfterOpen = [](TDataSet &rows) { rows.FieldByName(u"Closed").ReadOnly = true; };
  TGridLink *years = nullptr;
  FinancialYearGrid = Parts().Grid({.Name = S("FinancialYearGrid"),
                                    .DataSet = ListFinancialYearSP,
                                    .Columns = {{S("Caption"), 90, S("Caption")},
                                                {S("StartDate"), 100, S("StartDate")},
                                                {S("EndDate"), 100, S("EndDate")},
                                                {S("Closed"), 60, S("Closed")}}},
                                   &years);
  // Typing is allowed in the whole grid, but the Closed column stays locked through the field's
  // ReadOnly flag set above.
  TypedInto(years);
  page->addRow(FinancialYearGrid);
  PopulateFinancialYearBtn = new QPushButton(S("Populate Financial Year"), page->parentWidget());
  PopulateFinancialYearBtn->setObjectName(S("PopulateFinancialYearBtn"));
  AddFinYearBtn = new QPushButton(S("Add"), page->parentWidget());
  AddFinYearBtn->setObjectName(S("AddFinYearBtn"));
  CloseFinancialYearBtn = new QPushButton(S("Close Financial Year"), page->parentWidget());
  CloseFinancialYearBtn->setObjectName(S("Button1"));
  auto *yearButtons = new QHBoxLayout;
  yearButtons->addWidget(PopulateFinancialYearBtn);
  yearButtons->addWidget(AddFinYearBtn);
  yearButtons->addWidget(CloseFinancialYearBtn);
  yearButtons->addStretch();
  page->addRow(yearButtons);
  connect(PopulateFinancialYearBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { PopulateFinancialYearBtnClick(); }); });
  connect(AddFinYearBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { AddFinYearBtnClick(); }); });
  connect(CloseFinancialYearBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { Button1Click(); }); });

  page = addPage(S("Scanner"), "ScannerTS");
  page->addRow(new QLabel(S("Configure Barcode Scanner"), page->parentWidget()));
  auto *scanHint = new QLabel(
      S("To capture scanner end character, click on text field below and scan any barcode."), page->parentWidget());
  scanHint->setWordWrap(true);
  page->addRow(scanHint);
  // A multi-line edit keeps a line break or a tab as text. Many scanners end a code with one of
  // these, and a single-line edit could not capture it. CaptureScanCharacter later takes the last
  // character from here.
  BarcodeCaptureEdit = new QPlainTextEdit(page->parentWidget());
  BarcodeCaptureEdit->setObjectName(S("BarcodeCaptureEdit"));
  page->addRow(BarcodeCaptureEdit);

  page = addPage(S("Create Job Form"), "JobFormTS");
  // Both lists are built from kJobFields, so the same row means the same field in each, and one
  // packing function serves both.
  JobVisibleFieldList = checkList("JobVisibleFieldList", Captions(kJobFields));
  JobMandatoryFieldList = checkList("JobMandatoryFieldList", Captions(kJobFields));
  auto *fieldLists = new QHBoxLayout;
  for (QListWidget *fields : {JobVisibleFieldList, JobMandatoryFieldList}) {
    auto *column = new QVBoxLayout;
    column->addWidget(new QLabel(fields == JobVisibleFieldList ? S("Visible Field") : S("Mandatory Field"),
                                 page->parentWidget()));
    column->addWidget(fields);
    fieldLists->addLayout(column);
  }
  page->addRow(fieldLists);
  number(page, S("Job Description Dialog Width"), "JobDescDialogWidth");
  number(page, S("Job Description Dialog Height"), "JobDescDialogHeight");
  check(page, S("Show Root Cause"), "ShowRootCause");
  registryBool(page, S("Restore Splitter on Edit"), "RestoreSplitter");
  heading(page, S("Job Priority Image"));
  JobPriorityImagePreview = PicturePreview(page->parentWidget(), "JobPriorityImagePreview");
  UploadJobPriorityImageBtn = new QPushButton(S("Load..."), page->parentWidget());
  UploadJobPriorityImageBtn->setObjectName(S("UploadJobPriorityImageBtn"));
  page->addRow(JobPriorityImagePreview, UploadJobPriorityImageBtn);
  connect(UploadJobPriorityImageBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { UploadJobPriorityImageBtnClick(); }); });

  page = addPage(S("Label & Caption"), "LabelTS");
  heading(page, S("General"));
  for (const auto &[caption, column] :
       {std::pair{"Tenant Label", "TenantLabel"}, {"ABN Label", "ABNLabel"}, {"ACN Label", "ACNLabel"},
        {"State Label", "StateLabel"}, {"Technician Label", "TechnicianLabel"}, {"Supplier Label", "SupplierLabel"},
        {"Company Name Label", "OtherCompanyNameLabel"}, {"Company Number Label", "OtherCompanyNumberLabel"}})
    text(page, S(caption), column)->setMaxLength(50);
  heading(page, S("Task Pane Title"));
  for (const auto &[caption, column] :
       {std::pair{"Job", "TaskPaneJobLabel"}, {"Controller", "TaskPaneControllerLabel"},
        {"Client", "TaskPaneClientLabel"}, {"Service Provider", "TaskPaneServiceProviderLabel"},
        {"Purchase Order", "TaskPanePurchaseOrderLabel"}, {"Purchase Invoice", "TaskPanePurchaseInvoiceLabel"},
        {"Sales Invoice", "TaskPaneSalesInvoiceLabel"}})
    text(page, S(caption), column)->setMaxLength(50);
  registryString(page, S("Job Ref No Label"), "LabelJobRefNo");
  registryString(page, S("No Item"), "LabelRequisitionNoItem");
  registryString(page, S("Root Cause Label"), "LabelRootCause");
  heading(page, S("Job Dates"));
  for (const auto &[caption, name] : kJobDateLabels)
    registryString(page, S(caption), name);
  heading(page, S("Site"));
  for (const auto &[caption, column] : {std::pair{"Zoning Label", "ZoningLabel"}, {"Folio Number Label", "FolioLabel"},
                                        {"Volume Label", "VolumeLabel"}, {"Site Size Label", "SiteSizeLabel"}})
    text(page, S(caption), column)->setMaxLength(50);
  registryString(page, S("Site Budget"), "LabelSiteBudget");
  heading(page, S("Contract"));
  registryString(page, S("Non Routine"), "LabelContractFinancialNonRoutine");

  page = addPage(S("Document"), "DocumentTS");
  {
    auto *documentPages = new QTabWidget(page->parentWidget());
    documentPages->setObjectName(S("DocumentPageCtrl"));
    page->addRow(documentPages);
    auto *forms = new QWidget(documentPages);
    forms->setObjectName(S("FormDocumentTS"));
    documentPages->addTab(forms, S("Form Document"));
    DocumentFormQry =
        NewStoredProc(this, "DocumentFormQry", "sa_SearchForm_GetFormWithDocument", PlendrikConnection);
    // The grid works on an in-memory copy and not on the query. Changes stay on the client until
    // saveDocumentForms compares them with the values read and sends those that differ.
    DocumentFormSP = new TMemTable(this);
    DocumentFormSP->setObjectName(S("DocumentFormSP"));
    TGridLink *formGrid = nullptr;
    DocumentFormGrid = Parts().Grid({.Name = S("DocumentFormGrid"),
                                     .DataSet = DocumentFormSP,
                                     .Columns = {{S("FormCaption"), 170, S("Form")},
                                                 {.FieldName = S("DocumentCategoryID"),
                                                  .Width = 200,
                                                  .Caption = S("Default Document Category"),
                                                  .LookupList = categories,
                                                  .LookupKey = S("DocumentCategoryID"),
                                                  .LookupText = S("DocumentCategoryDesc")}}},
                                    &formGrid);
    TypedInto(formGrid);
    DocumentFormGrid->horizontalHeader()->setStretchLastSection(true);
    auto *formsLayout = new QVBoxLayout(forms);
    formsLayout->addWidget(DocumentFormGrid);
    auto *general = new QWidget(documentPages);
    general->setObjectName(S("DocumentGeneralTS"));
    documentPages->addTab(general, S("General"));
    // From here page points to the General tab inside the Document page, so the three controls
    // below land there. The next addPage call moves it on.
    page = new QFormLayout(general);
  }
  registryLookup(page, S("Service Report Category"), "ServiceReportDocumentCategory", categories,
                 "DocumentCategoryID", "DocumentCategoryDesc");
  registryLookup(page, S("Maintenance Report Category"), "MaintenanceSheetDocumentCategory", categories,
                 "DocumentCategoryID", "DocumentCategoryDesc");
  registryInt(page, S("Max Document Size (MB)"), "MaxDocumentSize", 1, 1024);

  page = addPage(S("Tablet"), "TabletTS");
  // Only a display. It has no binding and is filled by SectionTreeChange when the page is shown.
  TabletWebBaseURLLbl = new QLabel(page->parentWidget());
  TabletWebBaseURLLbl->setObjectName(S("TabletWebBaseURLLbl"));
  page->addRow(S("Base URL"), TabletWebBaseURLLbl);
  registryBool(page, S("Include all sites on the same region when syncing"), "SyncTabletByRegion");

  page = addPage(S("Security"), "SecurityTS");
  // The three rule boxes have no column of their own. They are bits of PasswordRule: 1 for the
  // length, 2 for the letter case, 4 for the numbers. The length itself is a separate bound
  // column, PasswordLen.
  PasswordLengthCB = new QCheckBox(S("Minimum length required"), page->parentWidget());
  PasswordLengthCB->setObjectName(S("PasswordLengthCB"));
  PasswordCaseCB = new QCheckBox(S("Must have Uppercase and Lowercase"), page->parentWidget());
  PasswordCaseCB->setObjectName(S("PasswordCaseCB"));
  PasswordNumberCB = new QCheckBox(S("Must have 1 or more Numbers"), page->parentWidget());
  PasswordNumberCB->setObjectName(S("PasswordNumberCB"));
  page->addRow(new QLabel(S("Password Rules"), page->parentWidget()));
  page->addRow(PasswordLengthCB);
  number(page, S("Length"), "PasswordLen");
  page->addRow(PasswordCaseCB);
  page->addRow(PasswordNumberCB);

  page = addPage(S("Survey"), "SurveyTS");
  lookup(page, S("Default Job Type"), "SurveyJobTypeID", types, "JobTypeID", "JobTypeDesc");

  page = addPage(S("Report"), "ReportTS");
  registryString(page, S("Web Service URL"), "WebServiceURL");
  registryInt(page, S("Report Maximum Page"), "MaxRenderPage", 1, 100000);

  page = addPage(S("Schedule"), "ScheduleTS");
  heading(page, S("Schedule Plan"));
  registryInt(page, S("Months Before Current"), "SchedulePlanMonthBefore", 0, 24);
  registryInt(page, S("Months After Current"), "SchedulePlanMonthAfter", 0, 24);

  page = addPage(S("Public Holiday"), "PublicHolidayTS");
  // Read on the dialog's connection and owned by the session, so added and removed holidays are
  // part of the same transaction as the options.
  PublicHolidaySP = NewStoredProc(this, "PublicHolidaySP", "PublicHoliday_All", PlendrikConnection);
  Session->Own(PublicHolidaySP, S("Public Holiday"));
  TADOStoredProc *months = list("LU_MonthSP", "LU_Month_All");
  TGridLink *holidays = nullptr;
  PublicHolidayGrid = Parts().Grid({.Name = S("PublicHolidayGrid"),
                                    .DataSet = PublicHolidaySP,
                                    .Columns = {{S("PublicHolidayDesc"), 200, S("Public Holiday")},
                                                {S("Day"), 60, S("Day")},
                                                {.FieldName = S("Month"),
                                                 .Width = 120,
                                                 .Caption = S("Month"),
                                                 .LookupList = months,
                                                 .LookupKey = S("MonthID"),
                                                 .LookupText = S("MonthName")}},
                                    .FocusesNewRow = true},
                                   &holidays);
  TypedInto(holidays);
  page->addRow(PublicHolidayGrid);
  AddPublicHolidayBtn = new QPushButton(S("Add"), page->parentWidget());
  AddPublicHolidayBtn->setObjectName(S("AddPublicHolidayBtn"));
  RemovePublicHolidayBtn = new QPushButton(S("Remove"), page->parentWidget());
  RemovePublicHolidayBtn->setObjectName(S("RemovePublicHoliday"));
  auto *holidayButtons = new QHBoxLayout;
  holidayButtons->addWidget(AddPublicHolidayBtn);
  holidayButtons->addWidget(RemovePublicHolidayBtn);
  holidayButtons->addStretch();
  page->addRow(holidayButtons);
  connect(AddPublicHolidayBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { AddPublicHolidayBtnClick(); }); });
  connect(RemovePublicHolidayBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { RemovePublicHolidayClick(); }); });
}

// --- opening ----------------------------------------------------------------------------

void TApplicationDetailsDlg::openData() {
  // The lists are opened before the rows that refer to them, so that the combos can turn keys into
  // texts when the options row arrives.
  for (TADOStoredProc *lookupList : m_lists) {
    if (lookupList->ProcedureName().startsWith(S("sa_Report_ReportList")))
      SetInputs(*lookupList, {{S("FormName"), S("TSaleInvoiceFrm")}, {S("UserID"), MainDM->UserID}});
    lookupList->Open();
  }
  for (TADOStoredProc *dialogList : m_dialogLists)
    dialogList->Open();
  // The options row must be open before the steps further down, which read the package, the flags,
  // the password rule and the pictures from it.
  PlendrikSP->Open();
  CPISettingSP->Open();
  EmailSettingSP->Open();
  openDocumentForms();
  ListFinancialYearSP->Open();
  BookingDaySP->Open();
  BookingClosedTimeSP->Open();
  PublicHolidaySP->Open();
  EmailResourceSP->Open();
  // The list of databases is needed for Great Plains alone. For any other package it stays closed
  // until AccountingPackageCmbChange opens it.
  if (PlendrikSP->FieldByName(u"AccountingPackage").AsInteger() == 1)
    DatabaseListQry->Open();
  unpackFlags();
  showPackagePage();
  // The rule is a sum of bits, so each box tests its own. A stored 5 is 4 + 1: length and numbers
  // are ticked, letter case is not. OkClicked builds the same sum.
  const int rule = PlendrikSP->FieldByName(u"PasswordRule").AsInteger();
  PasswordLengthCB->setChecked(rule & 1);
  PasswordCaseCB->setChecked(rule & 2);
  PasswordNumberCB->setChecked(rule & 4);
  showPictures();
  // The user's signals have not fired yet, so both handlers are called by hand to bring the
  // directory panel and its page in line with the loaded row.
  ADAuthenticationCBClick();
  ADTypeLuCmbCloseUp();
  // A server without the job keeps the design value; so does any failure.
  try {
    // A null or zero interval is ignored, which leaves the 15 minutes set when the page was built.
    // The catch lets the rest of the dialog open even when the schedule cannot be read.
    const QVariant interval =
        Call(*MainDM->ADOConnection, S("sa_UpdateJobStatus_Schedule")).Value(S("freq_subday_interval"));
    if (!interval.isNull() && interval.toInt() > 0)
      JobStatusIntervalEdit->setValue(interval.toInt());
  } catch (const std::exception &) {
  }
  // Comes last because it fills the controls that hang on no dataset and needs nothing but the
  // entries collected by buildPages.
  loadRegistry();
}

void TApplicationDetailsDlg::openDocumentForms() {
  // The query serves only to load the in-memory copy and is closed again afterwards. Closing it
  // first makes the method usable on a query that is already open.
  DocumentFormQry->Close();
  DocumentFormQry->Open();
  DocumentFormSP->LoadFromDataSet(*DocumentFormQry);
  DocumentFormQry->Close();
  // Only the category is chosen here.
  for (const char16_t *fixed : {u"FormID", u"FormCaption", u"FormName", u"HasDocument"})
    DocumentFormSP->FieldByName(fixed).ReadOnly = true;
  // A snapshot of the categories as read, by form name. saveDocumentForms compares against it, so
  // it has to be taken before the user can change anything.
  m_formCategories.clear();
  for (DocumentFormSP->First(); !DocumentFormSP->Eof(); DocumentFormSP->Next())
    m_formCategories.insert(DocumentFormSP->FieldByName(u"FormName").AsString(),
                            DocumentFormSP->FieldByName(u"DocumentCategoryID").Value());
  // The loop leaves the table past its last row, so it is put back on the first one for the grid.
  DocumentFormSP->First();
}

void TApplicationDetailsDlg::saveDocumentForms() {
  // The last category chosen may still be in an open edit. It is posted first so that the loop
  // below reads it with the other rows.
  if (DocumentFormSP->State() == TDataSetState::dsEdit || DocumentFormSP->State() == TDataSetState::dsInsert)
    DocumentFormSP->Post();
  // Rows are read by number with ValueAt, which leaves the current row of the grid where it is.
  for (int row = 0; row < DocumentFormSP->RecordCount(); ++row) {
    const QString form = DocumentFormSP->ValueAt(row, DocumentFormSP->FieldByName(u"FormName").Index()).toString();
    const QVariant category = DocumentFormSP->ValueAt(row, DocumentFormSP->FieldByName(u"DocumentCategoryID").Index());
    const QVariant before = m_formCategories.value(form);
    // A row is unchanged when both values are null, or when neither is and the numbers agree. Null
    // to 7 and 7 to null both count as changes, and the second sends a null to clear the category.
    // Without the separate null test, null and 0 would compare as equal.
    if (category.isNull() == before.isNull() && (category.isNull() || category.toLongLong() == before.toLongLong()))
      continue;
    Session->Call(S("sa_SearchForm_SetDocumentCategory"),
                  {{S("FormName"), form}, {S("DocumentCategoryID"), category.isNull() ? QVariant() : category}});
  }
}

void TApplicationDetailsDlg::showPackagePage() {
  // The stored key is the page number. A key without a page, such as 9 or -1, falls back to page
  // 0, the empty one for None, since a stack given an invalid index would simply stay on its old
  // page.
  const int package = PlendrikSP->FieldByName(u"AccountingPackage").AsInteger();
  AccountingPackagePageCtrl->setCurrentIndex(package >= 0 && package < AccountingPackagePageCtrl->count() ? package
                                                                                                       : 0);
}

// Great Plains keeps its database's name: one no longer on the server is
// cleared when the package is chosen.
void TApplicationDetailsDlg::AccountingPackageCmbChange() {
  if (AccountingPackageCmb->KeyValue().toInt() == 1) {
    // Reopened on each choice of Great Plains, so the check below runs against the databases that
    // are there now and not those read when the dialog opened.
    DatabaseListQry->Close();
    DatabaseListQry->Open();
    const QString location = PlendrikSP->FieldByName(u"Location").AsString();
    bool found = false;
    // The search ends at the first match. It compares QuoteName, the same column the Database Name
    // combo uses as its key.
    for (int row = 0; row < DatabaseListQry->RecordCount() && !found; ++row)
      found = DatabaseListQry->ValueAt(row, DatabaseListQry->FieldByName(u"QuoteName").Index()).toString() == location;
    // An empty Location has nothing to clear, so the row is not put into edit for it.
    if (!found && !PlendrikSP->FieldByName(u"Location").IsNull()) {
      EditRow(*PlendrikSP);
      PlendrikSP->FieldByName(u"Location").Clear();
    }
  }
  // showPackagePage reads the column and not the combo, so it counts on the chosen key having
  // reached the options row by now.
  showPackagePage();
}

void TApplicationDetailsDlg::unpackFlags() {
  // The server splits the packed number into named flags, so the client holds no knowledge of
  // which bit means what. Rows are filled in the order of the table, each from the flag named by
  // the pair's first part; a flag that is missing or null leaves its row unticked.
  const auto unpack = [](QListWidget *list, const TProcCall &flags, const auto &names) {
    int row = 0;
    for (const auto &name : names)
      list->item(row++)->setCheckState(flags.Value(S(name.first)).toBool() ? Qt::Checked : Qt::Unchecked);
  };
  TADOConnection &main = *MainDM->ADOConnection;
  const QVariant visible = PlendrikSP->FieldByName(u"JobVisibleField").Value();
  unpack(JobVisibleFieldList, Call(main, S("sa_AppSetting_GetJobVisibleField"), {{S("JobVisibleField"), visible}}),
         kJobFields);
  const QVariant mandatory = PlendrikSP->FieldByName(u"JobMandatoryField").Value();
  unpack(JobMandatoryFieldList,
         Call(main, S("sa_AppSetting_GetJobMandatoryField"), {{S("JobMandatoryField"), mandatory}}), kJobFields);
  const QVariant alerts = PlendrikSP->FieldByName(u"AlertState").Value();
  unpack(AlertStateList, Call(main, S("sa_AppSetting_GetAlertState"), {{S("AlertState"), alerts}}), kAlertKinds);
}

// Finds each entry in the settings list of its kind by name, notes the section and fills the
// control. A name that is not found leaves the control as built and the section empty, so
// writeRegistry passes it over and does not store a value that was never loaded.
void TApplicationDetailsDlg::loadRegistry() {
  // The registry's own list gives each entry its section and default.
  TSettingDM registry;
  for (TRegistryEntry &entry : m_registry) {
    switch (entry.kind) {
    case TRegistryEntry::Bool:
      for (const TBoolSetting &s : registry.BoolSettings)
        if (s.Name == entry.name) {
          entry.section = s.Section;
          static_cast<QCheckBox *>(entry.control)->setChecked(registry.GetBoolSetting(s.Index));
        }
      break;
    case TRegistryEntry::Int:
      for (const TIntSetting &s : registry.IntSettings)
        if (s.Name == entry.name) {
          entry.section = s.Section;
          static_cast<QSpinBox *>(entry.control)->setValue(registry.GetIntSetting(s.Index));
        }
      break;
    case TRegistryEntry::String:
      for (const TStringSetting &s : registry.StringSettings)
        if (s.Name == entry.name) {
          entry.section = s.Section;
          static_cast<QLineEdit *>(entry.control)->setText(registry.GetStringSetting(s.Index));
        }
      break;
    case TRegistryEntry::Lookup:
      for (const TIntSetting &s : registry.IntSettings)
        if (s.Name == entry.name) {
          entry.section = s.Section;
          // An integer setting cannot be null, so 0 is taken as no choice and shown as an empty
          // combo. writeRegistry turns an empty combo back into 0.
          const int key = registry.GetIntSetting(s.Index);
          static_cast<TLookupComboBox *>(entry.control)->SetKeyValue(key ? QVariant(key) : QVariant());
        }
      break;
    case TRegistryEntry::Numeric:
      for (const TNumericSetting &s : registry.NumericSettings)
        if (s.Name == entry.name) {
          entry.section = s.Section;
          auto *combo = static_cast<QComboBox *>(entry.control);
          // qFuzzyCompare is a relative test and unreliable against 0.0, the value for no
          // restriction. Adding 1.0 to both sides avoids that: a stored 0.25 is compared as 1.25
          // with 1.25 and picks 15 Minutes. A value that matches no item leaves the combo as it
          // is.
          const double value = registry.GetNumericSetting(s.Index);
          for (int i = 0; i < combo->count(); ++i)
            if (qFuzzyCompare(1.0 + combo->itemData(i).toDouble(), 1.0 + value))
              combo->setCurrentIndex(i);
        }
      break;
    case TRegistryEntry::Secret:
      // Only whether one is stored, shown as a mark; a failure shows none.
      try {
        // The mark is a placeholder and not text, so text() stays empty and writeRegistry leaves
        // the stored secret alone unless something is typed. The value itself is never brought to
        // the client.
        if (Call(*MainDM->ADOConnection, S("sa_AppSetting_SecretIsSet"),
                 {{S("SectionName"), entry.section}, {S("SettingName"), entry.name}})
                .Value(S("IsSet"))
                .toBool())
          static_cast<QLineEdit *>(entry.control)->setPlaceholderText(S("(unchanged)"));
      } catch (const std::exception &) {
      }
      break;
    }
  }
}

// --- navigation -----------------------------------------------------------------------

void TApplicationDetailsDlg::SectionTreeChange() {
  // The page number is the one addPage stored on the node. When the tree has no current item, the
  // page on show stays.
  if (QTreeWidgetItem *node = SectionTree->currentItem())
    PageControl->setCurrentIndex(node->data(0, Qt::UserRole).toInt());
  // The tablet syncs with the web interface's address as it now stands.
  if (PageControl->currentWidget()->isAncestorOf(TabletWebBaseURLLbl))
    if (const auto *base = findChild<QLineEdit *>(S("WebBaseURL")))
      TabletWebBaseURLLbl->setText(base->text());
}

// --- the server's jobs ----------------------------------------------------------------

void TApplicationDetailsDlg::CreateJobBtnClick() {
  try {
    // Sent through the session, so the schedule changes together with the rest when OK is pressed,
    // as the note on the page tells the user.
    Session->Call(S("sa_UpdateJobStatus_CreateJob"), {{S("Interval"), std::abs(JobStatusIntervalEdit->value())}});
    MessageDlg(S("Job schedule updated successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  } catch (const std::exception &e) {
    MessageDlg(S("Update job schedule failed.") + ErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
}

void TApplicationDetailsDlg::CreateAlertJobBtnClick() {
  try {
    Session->Call(S("sa_CreateAlert_CreateJob"));
    MessageDlg(S("Alerts schedule updated successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  } catch (const std::exception &e) {
    MessageDlg(S("Update alerts schedule failed.") + ErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
}

// The alert list is generated on the dialog's connection, so that it sees
// the alert kinds just chosen and goes with them on Cancel.
void TApplicationDetailsDlg::RunAlertBtnClick() {
  try {
    // The ticks are packed and posted before the list is generated; in the other order the
    // procedure would work from the alert kinds stored earlier.
    SaveAlertState();
    Session->Call(S("Alert_GenerateList_All"));
    MessageDlg(S("Alerts executed successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  } catch (const std::exception &e) {
    MessageDlg(S("Execute alerts failed. ") + ErrorText(e), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  }
}

// --- financial years and public holidays ------------------------------------------

// New years continue the pattern of those there: their month is fixed to
// the current year's.
void TApplicationDetailsDlg::PopulateFinancialYearBtnClick() {
  TFinancialYearDlg generator(this);
  if (!ListFinancialYearSP->IsEmpty()) {
    // The month comes from the row selected in the grid. With no years yet, the user is free to
    // choose one.
    const int month = ListFinancialYearSP->FieldByName(u"StartDate").AsDate().month();
    generator.KeepMonth(month);
  }
  if (generator.exec() != QDialog::Accepted)
    return;
  // Years typed in the grid have to be posted before the procedure runs, both so that it can see
  // them and because the reopen below would drop them. If posting fails, nothing is generated.
  if (!Session->PostAll())
    return;
  Session->Call(S("FinancialYear_Popluate"), {{S("StartMonth"), generator.GetStartMonth()},
                                              {S("PrevYears"), generator.GetYearsBack()},
                                              {S("NewYears"), generator.GetYearsForward()}});
  // The procedure writes its rows on the server, past this dataset, so the list is read again to
  // show them.
  ListFinancialYearSP->Close();
  ListFinancialYearSP->Open();
}

void TApplicationDetailsDlg::AddFinYearBtnClick() {
  // The new row is left open and unposted, so its caption and dates can be typed in the grid. The
  // key is set here because the grid has no column for it.
  ListFinancialYearSP->Append();
  ListFinancialYearSP->FieldByName(u"FinancialYearID").SetAsLargeInt(MainDM->GetNextID(S("LU_FinancialYear")));
}

// Closes the selected year. The refusals come before the question, so the user is asked only about
// a year that can be closed.
void TApplicationDetailsDlg::Button1Click() {
  if (ListFinancialYearSP->IsEmpty())
    return;
  if (ListFinancialYearSP->FieldByName(u"Closed").AsBoolean()) {
    MessageDlg(S("This Financial Year is already closed"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  // The end date itself still counts as part of the year. A year ending on 30 June can be closed
  // from 1 July on.
  if (QDate::currentDate() <= ListFinancialYearSP->FieldByName(u"EndDate").AsDate()) {
    MessageDlg(S("You cant close a Financial Year that has not ended yet"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK,
               this);
    return;
  }
  if (MessageDlg(S("Are you sure you wish to close this Financial Year?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
    return;
  // The key is read before posting and reopening, because either may change the current row. It
  // names the year to the procedure and brings the selection back to it afterwards.
  const qint64 year = ListFinancialYearSP->FieldByName(u"FinancialYearID").AsLargeInt();
  if (!Session->PostAll())
    return;
  Session->Call(S("FinancialYear_Close_ByFinancialYearID"), {{S("FinancialYearID"), year}});
  ListFinancialYearSP->Close();
  ListFinancialYearSP->Open();
  ListFinancialYearSP->Locate(S("FinancialYearID"), year);
}

void TApplicationDetailsDlg::AddPublicHolidayBtnClick() {
  // Leaves the new row unposted. The focus moves to the grid so that the description, day and
  // month can be typed straight away.
  PublicHolidaySP->Append();
  PublicHolidaySP->FieldByName(u"PublicHolidayID").SetAsLargeInt(MainDM->GetNextID(S("PublicHoliday")));
  PublicHolidayGrid->setFocus();
}

// Shared by the closed booking times, the public holidays and the e-mail images. An empty list
// returns before the question, as there would be no row to delete.
void TApplicationDetailsDlg::deleteAfterAsking(TDataSet &rows, const QString &question) {
  if (rows.IsEmpty())
    return;
  if (MessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) == mrYes)
    rows.Delete();
}

void TApplicationDetailsDlg::RemovePublicHolidayClick() {
  deleteAfterAsking(*PublicHolidaySP, S("Are you sure you would like to delete the selected public holiday?"));
}

// --- pictures ---------------------------------------------------------------------------

QString TApplicationDetailsDlg::choosePicture(const char *name, const QStringList &filters) {
  // Returns an empty path when the user cancels, and the callers take that as a reason to stop
  // before touching any row.
  QFileDialog picture(this);
  // Types named by the file name: a dialog that read each file listed would
  // hang on a pipe or a device in the folder.
  TNameOnlyIconProvider icons;
  picture.setIconProvider(&icons);
  picture.setObjectName(S(name));
  picture.setAcceptMode(QFileDialog::AcceptOpen);
  picture.setFileMode(QFileDialog::ExistingFile);
  picture.setNameFilters(filters);
  if (picture.exec() != QDialog::Accepted || picture.selectedFiles().isEmpty())
    return {};
  return picture.selectedFiles().constFirst();
}

// All three previews are drawn again from the fields and not from the chosen file, so what is
// shown is what the row holds, unsaved pictures included.
void TApplicationDetailsDlg::showPictures() {
  ShowPicture(PlendrikSP->FieldByName(u"CompanyLogo"), ComanyLogoImg);
  ShowPicture(PlendrikSP->FieldByName(u"PriorityImage"), JobPriorityImagePreview);
  ShowPicture(PlendrikSP->FieldByName(u"WebCompanyLogo"), WebLogoPic);
}

// Loads the company logo, whatever the button's name suggests. The file is read and checked before
// the row goes into edit, so a refused file throws with the row untouched. The bytes wait in the
// row until it is posted.
void TApplicationDetailsDlg::NewCertificateBtnClick() {
  const QString path = choosePicture("CompanyLogoDlg", {S("Bitmap (*.bmp)")});
  if (path.isEmpty())
    return;
  const QByteArray bytes = BitmapFile(path);
  EditRow(*PlendrikSP);
  PlendrikSP->FieldByName(u"CompanyLogo").SetValue(bytes);
  showPictures();
}

// Follows the steps of the company logo, with the bytes going to PriorityImage.
void TApplicationDetailsDlg::UploadJobPriorityImageBtnClick() {
  const QString path = choosePicture("JobPriorityImageDlg", {S("Bitmap (*.bmp)")});
  if (path.isEmpty())
    return;
  const QByteArray bytes = BitmapFile(path);
  EditRow(*PlendrikSP);
  PlendrikSP->FieldByName(u"PriorityImage").SetValue(bytes);
  showPictures();
}

// The portal's logo is kept small: a JPEG within the options' image size,
// posted at once inside the dialog's transaction.
void TApplicationDetailsDlg::UnloadWebLogoBtnClick() {
  const QString path = choosePicture("WebLogoDlg", {S("Bitmap (*.bmp)")});
  if (path.isEmpty())
    return;
  // The decoded image is kept here, unlike for the other two pictures, because it is encoded again
  // as a JPEG before it is stored.
  const QImage image = LoadPictureFile(path);
  EditRow(*PlendrikSP);
  PlendrikSP->FieldByName(u"WebCompanyLogo").SetValue(MainDM->ImageToJpegStream(image));
  // If the row cannot be posted, the abort ends the click in RunGuarded and the preview keeps the
  // picture it had.
  if (!Session->PostAll())
    throw EAbort();
  showPictures();
}

// An image's name becomes its content id inside the e-mail's HTML, so it
// keeps only letters, digits, dots, underscores and hyphens.
void TApplicationDetailsDlg::AddEmailResourceBtnClick() {
  const QString path = choosePicture(
      "EmailResourceDlg", {S("Bitmap (*.bmp)"), S("JPEG (*.jpg *.jpeg *.jpe *.jfif)"), S("GIF (*.gif)"),
                           S("TIFF (*.tif *.tiff)"), S("PNG (*.png)")});
  if (path.isEmpty())
    return;
  // Used as a check that the file is a picture; it throws if not. The file's own bytes are stored
  // below, so a GIF or PNG keeps its format.
  LoadPictureFile(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(S("Cannot read file %1. %2").arg(path, file.errorString()));
  const QByteArray bytes = file.readAll();
  QString name = QFileInfo(path).fileName();
  // Each character outside the set becomes one underscore: "my logo (1).png" turns into
  // "my_logo__1_.png". The name is then cut to its first 100 characters when it is stored.
  name.replace(QRegularExpression(S("[^A-Za-z0-9._-]")), S("_"));
  EmailResourceSP->Append();
  EmailResourceSP->FieldByName(u"EmailResourceID").SetAsLargeInt(MainDM->GetNextID(S("EmailResource")));
  EmailResourceSP->FieldByName(u"ResourceName").SetAsString(name.left(100));
  EmailResourceSP->FieldByName(u"Resource").SetValue(bytes);
}

void TApplicationDetailsDlg::RemoveEmailResourceBtnClick() {
  deleteAfterAsking(*EmailResourceSP, S("Are you sure you would like to delete the selected resource?"));
}

void TApplicationDetailsDlg::InsertEmailResourceFieldBtnClick() {
  // An image added a moment ago may still be unposted. It has to be in the table before the picker
  // reads the list, so a failed post ends the action here.
  if (!Session->PostAll())
    return;
  TSelectFieldsDlg picker(this);
  // The picker reads over the dialog's connection, since images added in this transaction are not
  // yet committed.
  picker.FieldListSP->SetConnection(PlendrikConnection);
  picker.SetFieldListKind(sfEmailResource);
  if (picker.exec() != QDialog::Accepted)
    return;
  const QString text = picker.Placeholders();
  // The placeholders go in at the cursor and replace any selected text. An empty choice is left
  // out, as inserting it would still delete the selection.
  if (!text.isEmpty())
    EmailSignature->insertPlainText(text);
}

// --- sign-on ------------------------------------------------------------------------------

void TApplicationDetailsDlg::ADAuthenticationCBClick() { Enabling->Apply(); }

void TApplicationDetailsDlg::ADTypeLuCmbCloseUp() {
  // Azure AD, key 3, has page 1. Everything else, an empty combo included, shows the Active
  // Directory page.
  DirectoryTypePageCtrl->setCurrentIndex(ADTypeLuCmb->KeyValue().toInt() == 3 ? 1 : 0);
}

// --- OK and Cancel ---------------------------------------------------------------------

std::vector<bool> TApplicationDetailsDlg::checks(const QListWidget *list) {
  // One state per row, from the top down. The callers index the result by position, so a list must
  // have as many rows as the table it was built from.
  std::vector<bool> states;
  for (int row = 0; row < list->count(); ++row)
    states.push_back(list->item(row)->checkState() == Qt::Checked);
  return states;
}

namespace {

// The sixteen job-field flags as the packing procedures take them.
int PackJobFields(const QString &procedure, const QString &output, const std::vector<bool> &f) {
  // Expects one flag for each of the sixteen pairs in kJobFields, in that order; a shorter vector
  // would be read past its end. Each flag is turned into a real bool because an element of
  // vector<bool> is a proxy object, which a QVariant does not take as a boolean. The packed number
  // comes back in the value named by output.
  const auto n = [](int i) { return S(kJobFields[i].first); };
  return Call(*MainDM->ADOConnection, procedure,
              {{n(0), bool(f[0])},   {n(1), bool(f[1])},   {n(2), bool(f[2])},   {n(3), bool(f[3])},
               {n(4), bool(f[4])},   {n(5), bool(f[5])},   {n(6), bool(f[6])},   {n(7), bool(f[7])},
               {n(8), bool(f[8])},   {n(9), bool(f[9])},   {n(10), bool(f[10])}, {n(11), bool(f[11])},
               {n(12), bool(f[12])}, {n(13), bool(f[13])}, {n(14), bool(f[14])}, {n(15), bool(f[15])}})
      .Value(output)
      .toInt();
}

} // namespace

void TApplicationDetailsDlg::SaveJobVisibleField() {
  // The server call is made before the row goes into edit, so a failure there leaves the field as
  // it was. The row is not posted here; OkClicked does that once all its fields are set.
  const int packed =
      PackJobFields(S("sa_AppSetting_CalJobVisibleField"), S("JobVisibleField"), checks(JobVisibleFieldList));
  EditRow(*PlendrikSP);
  PlendrikSP->FieldByName(u"JobVisibleField").SetAsInteger(packed);
}

void TApplicationDetailsDlg::SaveJobMandatoryField() {
  // Works as for the visible fields, with its own procedure and column.
  const int packed =
      PackJobFields(S("sa_AppSetting_CalJobMandatoryField"), S("JobMandatoryField"), checks(JobMandatoryFieldList));
  EditRow(*PlendrikSP);
  PlendrikSP->FieldByName(u"JobMandatoryField").SetAsInteger(packed);
}

void TApplicationDetailsDlg::SaveAlertState() {
  // The ten flags are passed by position, matching the rows of kAlertKinds. Unlike the two job
  // field methods this one also posts, because RunAlertBtnClick needs the new value in the table
  // before it generates the list.
  const std::vector<bool> f = checks(AlertStateList);
  const auto n = [](int i) { return S(kAlertKinds[i].first); };
  const int packed = Call(*MainDM->ADOConnection, S("sa_AppSetting_CalAlertState"),
                          {{n(0), bool(f[0])}, {n(1), bool(f[1])}, {n(2), bool(f[2])}, {n(3), bool(f[3])},
                           {n(4), bool(f[4])}, {n(5), bool(f[5])}, {n(6), bool(f[6])}, {n(7), bool(f[7])},
                           {n(8), bool(f[8])}, {n(9), bool(f[9])}})
                         .Value(S("AlertState"))
                         .toInt();
  EditRow(*PlendrikSP);
  PlendrikSP->FieldByName(u"AlertState").SetAsInteger(packed);
  Session->PostAll();
}

void TApplicationDetailsDlg::CaptureScanCharacter() {
  // A scan of "12345" that ends in a line break is stored as just that line break. An empty box
  // means nothing was scanned, and the stored character stays.
  const QString scanned = BarcodeCaptureEdit->toPlainText();
  if (scanned.isEmpty())
    return;
  EditRow(*PlendrikSP);
  PlendrikSP->FieldByName(u"ScanEndChar").SetAsString(scanned.right(1));
}

void TApplicationDetailsDlg::writeRegistry() {
  // All values are sent as text, whatever their kind. The call goes through the session and thus
  // on the dialog's transaction, so the settings are undone with it if a later step fails.
  const auto write = [this](const QString &section, const QString &name, const QString &value) {
    Session->Call(S("sa_ProgramSettings"), {{S("SectionName"), section},
                                             {S("SettingName"), name},
                                             {S("SettingValue"), value},
                                             {S("UserID"), 1},
                                             {S("Reading"), false}});
  };
  for (const TRegistryEntry &entry : m_registry) {
    // An empty section means loadRegistry found no setting of that name, so there is no place to
    // write it to.
    if (entry.section.isEmpty())
      continue;
    switch (entry.kind) {
    case TRegistryEntry::Bool:
      write(entry.section, entry.name,
            static_cast<QCheckBox *>(entry.control)->isChecked() ? S("True") : S("False"));
      break;
    case TRegistryEntry::Int:
      write(entry.section, entry.name, QString::number(static_cast<QSpinBox *>(entry.control)->value()));
      break;
    case TRegistryEntry::String:
      write(entry.section, entry.name, static_cast<QLineEdit *>(entry.control)->text());
      break;
    case TRegistryEntry::Lookup:
      // An empty combo has a null key, which becomes 0, the value loadRegistry shows as no choice.
      write(entry.section, entry.name,
            QString::number(static_cast<TLookupComboBox *>(entry.control)->KeyValue().toInt()));
      break;
    case TRegistryEntry::Numeric: {
      // As the settings store writes numbers.
      QLocale locale;
      locale.setNumberOptions(QLocale::OmitGroupSeparator);
      write(entry.section, entry.name,
            locale.toString(static_cast<QComboBox *>(entry.control)->currentData().toDouble(), 'g', 15));
      break;
    }
    case TRegistryEntry::Secret:
      // Written only when one was typed.
      if (!static_cast<QLineEdit *>(entry.control)->text().isEmpty())
        write(entry.section, entry.name, static_cast<QLineEdit *>(entry.control)->text());
      break;
    }
  }
}

// Values are first gathered into the rows, then the rows are posted, and only then are the
// document categories and registry entries written. All of it runs in one guarded step, so the
// first failure skips the rest and nothing is saved.
void TApplicationDetailsDlg::OkClicked() {
  if (!m_opened)
    return reject();
  const bool stepsDone = RunGuarded(this, [this] {
    // Comes first because it posts the options row. The steps after it put the row back into edit,
    // each through EditRow, and the last post takes them together.
    SaveAlertState();
    CaptureScanCharacter();
    SaveJobVisibleField();
    SaveJobMandatoryField();
    EditRow(*PlendrikSP);
    // Adds up the bits that openData tests: length and numbers ticked, letter case not, gives 1 +
    // 4 = 5.
    PlendrikSP->FieldByName(u"PasswordRule")
        .SetAsInteger((PasswordLengthCB->isChecked() ? 1 : 0) + (PasswordCaseCB->isChecked() ? 2 : 0) +
                      (PasswordNumberCB->isChecked() ? 4 : 0));
    // The sending service's row takes the SMTP values of the options.
    if (EmailSettingSP->IsEmpty()) {
      // On a server with no e-mail row yet, one is inserted with the fixed key 1. Otherwise the
      // existing row is edited, so OK does not add a second one.
      EmailSettingSP->Append();
      EmailSettingSP->FieldByName(u"EmailSettingID").SetAsInteger(1);
    } else {
      EditRow(*EmailSettingSP);
    }
    // The left name is a column of the options row, the right one its counterpart in the e-mail
    // row, so SMTPPort goes to Port. The copy has to come before PostAll, which sends both rows.
    for (const auto &[from, to] : {std::pair{u"SMTPServer", u"SMTPServer"}, {u"SMTPUsername", u"Username"},
                                   {u"SMTPDomain", u"Domain"}, {u"SMTPPort", u"Port"},
                                   {u"SMTPEmailAddress", u"From"}, {u"SMTPSSL", u"SSL"}})
      EmailSettingSP->FieldByName(to).SetValue(PlendrikSP->FieldByName(from).Value());
    // PostAll reports a refused row by returning false. The throw turns that into a failed step,
    // so the categories and settings below are not written.
    if (!Session->PostAll())
      throw EAbort();
    saveDocumentForms();
    // The program-wide settings go with the options, in the same
    // transaction: OK stores all of it or none.
    writeRegistry();
  });
  // When a step or the save fails, the dialog stays open with the entries in place, and the user
  // can correct them and press OK again. The settings cache is cleared only after the save,
  // because clearing it sooner could let the old values be read back into it.
  if (!stepsDone || !SaveSession())
    return;
  // Settings read from now on are read afresh.
  if (MainDM->SettingsCache)
    MainDM->SettingsCache->Clear();
  accept();
}

// Nothing is undone here. The rollback happens in the destructor, which covers every other way of
// closing the dialog as well.
void TApplicationDetailsDlg::CancelClicked() { reject(); }

// Makes the dialog available by its class name. The factory builds a new one on each call, and
// since the constructor connects and reads all the data, each opening starts from what the server
// holds then.
void RegisterApplicationSettingsForms() {
  RegisterFormClass(QStringLiteral("TApplicationDetailsDlg"), [] { return new TApplicationDetailsDlg; });
}
