/*
 * Runs a petty cash claim: a header with the claimant, amount and approval, and a grid of job cost
 * lines that are ticked in or out of it. Changes to the lines or to the claim amount lead to one
 * totalling routine, which adds up the included lines, fills the footer and colours the amount
 * green or red. The same total decides whether the claim may be saved. A change of contact or
 * amount also asks the database whether the claim can be approved, and the state rights are
 * applied again with the answer. Photos are attached by stored procedures, so the pending line is
 * settled first and the list is refreshed afterwards. The datasets must be declared before the
 * pages that bind to them.
 */
#include "FrmPettyCash.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "ColumnDelegates.h"
#include "DlgWebCam.h"
#include "DMMain.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "GridStrip.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScopeGuard>
#include <QTableView>

using namespace FormBuilder;

namespace {

// One name serves as the object name, the registered form class and, through objectName(), the
// FormName given to the document picker.
const QString kPettyCashFormName = QStringLiteral("TPettyCashFrm");

// Reads a cell by row and field index without moving the dataset's cursor. A null gives zero, a
// TMoney is returned as it is, and anything else is parsed from its text, with text that does not
// parse also counting as zero.
TMoney MoneyAt(const TDataSet &list, int row, int field) {
  const QVariant value = list.ValueAt(row, field);
  if (value.isNull())
    return {};
  if (value.userType() == qMetaTypeId<TMoney>())
    return value.value<TMoney>();
  return TMoney::Parse(value.toString()).value_or(TMoney{});
}

} // namespace

// With no editor returned, the view cannot open the cell for typing, even while the rest of the
// grid is editable.
QWidget *TPettyCashShownDelegate::createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const {
  return nullptr;
}

// The photo column holds a document key, shown as a tick: 42 gives a checked box, while null or 0
// gives an unchecked one.
Qt::CheckState TPettyCashPhotoDelegate::Shown(const QModelIndex &index) {
  const QVariant document = index.data(Qt::EditRole);
  return !document.isNull() && document.toLongLong() > 0 ? Qt::Checked : Qt::Unchecked;
}

// The base call fills the option from the model first, so the check box and the cleared text have
// to be set after it. Without the clear, the document key would be drawn beside the box.
void TPettyCashPhotoDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const {
  TPettyCashShownDelegate::initStyleOption(option, index);
  option->features |= QStyleOptionViewItem::HasCheckIndicator;
  option->checkState = Shown(index);
  option->text.clear();
}

// The order of the calls matters: the grids and fields built by buildPages take the datasets and
// actions from declareData, and buildPages also adds the page of the Comments link, which must
// exist by then.
TPettyCashFrm::TPettyCashFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kPettyCashFormName);
  FormCaption = S("Petty Cash");
  WindowCaption = S("Petty Cash Claim");
  FormPrimaryField = S("PettyCashClaimID");
  TableName = S("PettyCashClaim");
  CaptionField = S("PettyCashClaimID");
  ConnectionName = S("Petty Cash");
  RemembersLastID = true;
  SwitchImageIndex = -1;
  DeclareActionNoun(S("PettyCashClaim"));
  PettyCashConnection = FormConnection;

  declareData();
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  Comments = new TCommentLink(this);
  buildPages();
  FormCreate();
  // A form whose creation failed is left as it is, without sizing it or choosing its first page.
  if (CreationFailed())
    return;
  resize(1350, 750);
  DetailsPageControl->setCurrentWidget(DetailsPageControl->widget(0));
}

TPettyCashFrm::~TPettyCashFrm() = default;

// Declares the claim, its cost lines and the lookups, then wires the field changes and dataset
// events that keep totals, approval and inclusion in step.
void TPettyCashFrm::declareData() {
  ClaimDetailSP = DeclareMainDataSet("ClaimDetailSP", "PettyCashClaim_Detail_ByClaimID");
  // The claimant's lines, read again when the claim or its contact changes.
  CostDetailSP = DeclareList("CostDetailSP", "PettyCashClaim_Cost_ByContactID",
                             {{.Param = S("PettyCashClaimID"), .Source = ClaimDetailSP, .SourceField = S("PettyCashClaimID")},
                              {.Param = S("CompanyContactID"), .Source = ClaimDetailSP, .SourceField = S("CompanyContactID")}});
  ListContactSP = DeclareLookup("ListContactSP", "Job_ListContact_All");
  LU_ServiceTypeSP = DeclareLookupIfInstalled("LU_ServiceTypeSP", "LU_ServiceType_All");
  LU_TaxCodeSP = DeclareLookupIfInstalled("LU_TaxCodeSP", "LU_TaxCode_All");
  LU_PaymentTypeSP = DeclareLookup("LU_PaymentTypeSP", "LU_PaymentType_All");
  // Takes the same two parameters as the cost lines, so the invoice numbers looked up in the grid
  // belong to the same claim and contact.
  SaleInvoiceNoSP =
      DeclareList("SaleInvoiceNoSP", "PettyCashClaim_SaleInvoice_ByContactID",
                  {{.Param = S("PettyCashClaimID"), .Source = ClaimDetailSP, .SourceField = S("PettyCashClaimID")},
                   {.Param = S("CompanyContactID"), .Source = ClaimDetailSP, .SourceField = S("CompanyContactID")}});

  // Supplies the add and delete actions for the cost lines, tied to the claim through
  // PettyCashClaimID, and has initLine fill each new row.
  Costs = new TChildList(Session, CostDetailSP,
                         {.TableName = S("JobAdditionalCost"),
                          .KeyField = S("JobAdditionalCostID"),
                          .ParentField = S("PettyCashClaimID"),
                          .NewActionName = S("AddCostAction"),
                          .DeleteActionName = S("DeleteCostAction"),
                          .NewText = S("Add Cost"),
                          .DeleteText = S("Delete Cost"),
                          .DeleteQuestion = S("Are you sure you want to delete this cost?"),
                          .DeleteRefusal = S("Records could not be deleted"),
                          .InitRow = [this](TDataSet &line) { initLine(line); }});
  AddCostAction = Costs->NewAction;
  DeleteCostAction = Costs->DeleteAction;
  DeclareFieldChange(CostDetailSP, {S("Paid")}, [this] { includeChanged(); }, InEditing);
  // The charge side takes over the tax code picked for the cost, including a cleared one.
  DeclareFieldChange(CostDetailSP, {S("CostTaxCodeID")}, [this] {
    CostDetailSP->FieldByName(u"ChargeTaxCodeID").SetValue(CostDetailSP->FieldByName(u"CostTaxCodeID").Value());
  }, InEditing);
  // Posting, deleting and reopening each change which lines count, so each ends in a new total.
  ChainEvent(CostDetailSP->AfterPost, [this](TDataSet &) { recomputeTotals(); });
  ChainEvent(CostDetailSP->AfterDelete, [this](TDataSet &) { recomputeTotals(); });
  ChainEvent(CostDetailSP->AfterOpen, [this](TDataSet &) { recomputeTotals(); });
  // The amount matters twice: it is compared with the lines' total, and it is passed to the
  // approval check.
  DeclareFieldChange({S("ClaimAmount")}, [this] {
    recomputeTotals();
    checkApproval();
  });
  DeclareFieldChange({S("CompanyContactID")}, [this] { checkApproval(); });

  ViewPhotoAction = DeclareAction({.Name = S("ViewPhotoAction"), .Text = S("View Photo"), .Run = [this] {
    if (!CostDetailSP->IsEmpty() && !CostDetailSP->FieldByName(u"DocumentID").IsNull())
      MainDM->OpenDocument(CostDetailSP->FieldByName(u"DocumentID").AsLargeInt(), true);
  }});
  AddPhotoAction = DeclareAction(
      {.Name = S("AddPhotoAction"), .Text = S("Add/Change Photo"), .Run = [this] { addPhoto(); }, .EnabledIn = InEditing});
  CapturePictureAction = DeclareAction({.Name = S("CapturePictureAction"), .Text = S("Capture Picture"),
                                        .Run = [this] { capturePicture(); }, .EnabledIn = InEditing});
}

// Builds the header, status and cost parts of the details page, then the state rights and the
// document and comment pages.
void TPettyCashFrm::buildPages() {
  TPageParts parts = Parts();
  TFormFields f(*Fields, this);
  // Kept in a variable because the same bound field is needed twice, for the ClaimAmountEdit
  // pointer that recomputeTotals colours and for its place in the header.
  const TBoundField amount = f.Money(S("ClaimAmount"), S("Amount (Inc Tax)"), S("ClaimAmountEdit"));
  ClaimAmountEdit = amount.As<QLineEdit>();
  const TBoundField paid = f.Money(S("PaidAmount"), S("Amount Paid"), S("PaidAmountEdit")).Disabled();
  const TBoundField approved = f.Check(S("Approved"), S("Approved"), S("ApprovePettyCashClaimCB"));
  ApprovePettyCashClaimCB = approved.As<QCheckBox>();
  ClaimHeaderPnl = FormBuilder::Form{f.Lookup(S("CompanyContactID"), S("Contact"), ListContactSP, S("CompanyContactID"),
                                              {S("FullName")}, S("ContactLuCmb")),
                                     br, f.Date(S("ClaimDate"), S("Claim Date"), S("ClaimDateEdit")),
                                     br, f.Text(S("Description"), S("Description"), S("DescriptionEdit")),
                                     br, amount, br, paid}
                       .Page(S("ClaimHeaderPnl"));
  StatusPnl = FormBuilder::Form{f.Check(S("Recommended"), S("Recommended"), S("RecommendedCB")), br, approved}
                  .Page(S("StatusPnl"));

  // The "S Inv. No" column is bound to the line's own key, JobAdditionalCostID, and shows the
  // InvoiceNo found for it in SaleInvoiceNoSP. The "Include" column is the Paid field, which ties
  // a line to the claim.
  CostGrid = parts.Grid({.Name = S("CostGridDBTableView1"),
                         .DataSet = CostDetailSP,
                         .Columns = {{S("JobID"), 70, S("Job ID")},
                                     {S("Description"), 240, S("Description")},
                                     {S("CostDate"), 100, S("Cost Date")},
                                     {.FieldName = S("PaymentTypeID"), .Width = 110, .Caption = S("Payment Type"),
                                      .LookupList = LU_PaymentTypeSP, .LookupKey = S("PaymentTypeID"),
                                      .LookupText = S("PaymentTypeDesc")},
                                     {.FieldName = S("ServiceTypeID"), .Width = 140, .Caption = S("Service Type"),
                                      .LookupList = LU_ServiceTypeSP, .LookupKey = S("ServiceTypeID"),
                                      .LookupText = S("ServiceTypeDesc")},
                                     {.FieldName = S("CostTaxCodeID"), .Width = 100, .Caption = S("Tax Code"),
                                      .LookupList = LU_TaxCodeSP, .LookupKey = S("TaxCodeID"),
                                      .LookupText = S("Description"), .LookupFilter = S("Expense = 1")},
                                     {S("GrossCost"), 110, S("Claim Total (Inc Tax)")},
                                     {S("MarkupPercent"), 80, S("Markup %")},
                                     {S("NetCharge"), 110, S("Job Charge (Ex Tax)")},
                                     {.FieldName = S("JobAdditionalCostID"), .Width = 90, .Caption = S("S Inv. No"),
                                      .LookupList = SaleInvoiceNoSP, .LookupKey = S("JobAdditionalCostID"),
                                      .LookupText = S("InvoiceNo")},
                                     {S("DocumentID"), 50, S("Photo")},
                                     {S("Claimable"), 70, S("Claimable")},
                                     {S("Paid"), 60, S("Include")}},
                         .EditableIn = InEditing,
                         .AppendRow = AddCostAction,
                         .FocusesNewRow = true});
  PlaceColumnDelegate(CostGrid, new TPettyCashPhotoDelegate(CostGrid), {S("DocumentID")});
  // The invoice column sits on the line's key, so it gets the delegate without an editor and the
  // key cannot be changed through the grid.
  PlaceColumnDelegate(CostGrid, new TPettyCashShownDelegate(CostGrid), {S("JobAdditionalCostID")});
  // The footer adds up the included lines only.
  ClaimTotalLbl = parts.Label(S("ClaimTotalLbl"));
  ChargeTotalLbl = parts.Label(S("ChargeTotalLbl"));
  QWidget *details =
      Column{Row{ClaimHeaderPnl, StatusPnl, st},
             parts.ListButtons(AddCostAction, DeleteCostAction, S("AddCostBtn"), S("DeleteCostBtn"),
                               {ViewPhotoAction, AddPhotoAction, CapturePictureAction}),
             CostGrid, Row{st, S("Claim Total (Inc Tax)"), ClaimTotalLbl, S("Job Charge (Ex Tax)"), ChargeTotalLbl}}
          .Page(S("DetailsTS"));
  AddDetailsPage(details, S("Details"));
  StateRules->Enable(ClaimHeaderPnl, InEditing);
  TStateRightsTable *rights = DeclareStateRights();
  // The approval box needs both an editing state and m_canApprove. The flag is read when the
  // rights are applied, which is why checkApproval applies them again after changing it. Viewing a
  // photo needs a current line with a document, in any state.
  rights->Add({{.Target = StatusPnl, .In = InEditing},
               {.Target = ApprovePettyCashClaimCB, .In = InEditing, .Also = [this] { return m_canApprove; }},
               {.Target = ViewPhotoAction, .RowOf = CostDetailSP,
                .Also = [this] { return !CostDetailSP->FieldByName(u"DocumentID").IsNull(); }}});

  Document = new TDocument(this, {.Kind = PettyCashDocumentKind});
  Comments->AddPage();
}

// The base class moves to the claim first; the totals and the approval are then worked out from
// that claim's data.
void TPettyCashFrm::SetPrimaryID(qint64 Value) {
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  recomputeTotals();
  checkApproval();
}

void TPettyCashFrm::SetFormState(int State) {
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  // The state paints the editors; the amount keeps the colour of its match.
  recomputeTotals();
}

// Only fields still null are filled, so a value the base class has already set stands.
void TPettyCashFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  if (DataSet.FieldByName(u"Approved").IsNull())
    DataSet.FieldByName(u"Approved").SetValue(false);
  if (DataSet.FieldByName(u"Recommended").IsNull())
    DataSet.FieldByName(u"Recommended").SetValue(false);
  if (DataSet.FieldByName(u"ClaimDate").IsNull())
    DataSet.FieldByName(u"ClaimDate").SetValue(QDateTime::currentDateTime());
  if (DataSet.FieldByName(u"CompanyContactID").IsNull())
    DataSet.FieldByName(u"CompanyContactID").SetValue(MainDM->GetCompanyContactID());
}

// Gives a new cost line the claim's contact, a quantity of 1, the current date and time, and the
// included tick.
void TPettyCashFrm::initLine(TDataSet &line) {
  const QVariant contact = ClaimDetailSP->FieldByName(u"CompanyContactID").Value();
  line.FieldByName(u"CompanyContactID").SetValue(contact);
  line.FieldByName(u"CostItemTypeID").SetValue(2);
  line.FieldByName(u"Qty").SetValue(1);
  line.FieldByName(u"CostDate").SetValue(QDateTime::currentDateTime());
  // The supplier is the company of the claimant, found in the contact lookup. Without a contact
  // there is nothing to look up and the field is left unset.
  if (!contact.isNull())
    line.FieldByName(u"SupplierCompanyID").SetValue(ListContactSP->Lookup(S("CompanyContactID"), {contact}, S("CompanyID")));
  line.FieldByName(u"Paid").SetValue(true);
}

// Ticking a line writes this claim's key into it and unticking writes null. On claim 12, a ticked
// line gets PettyCashClaimID 12, and clearing the tick detaches the line without deleting it.
void TPettyCashFrm::includeChanged() {
  TDataSet &line = *CostDetailSP;
  line.FieldByName(u"PettyCashClaimID").SetValue(line.FieldByName(u"Paid").AsBoolean() ? QVariant(PrimaryID)
                                                                                       : QVariant());
  // An existing line is posted at once, which also brings the totals up to date through AfterPost.
  // A line still being inserted stays open so the rest of its fields can be entered.
  if (line.State() == TDataSetState::dsEdit)
    line.Post();
}

// Sums GrossCost and NetCharge over the lines with Paid set. Included lines of 20.00 and 15.50 and
// an unticked one of 9.00 give 35.50, and the amount field turns green only if it holds exactly
// 35.50.
void TPettyCashFrm::recomputeTotals() {
  // Dataset events can arrive before the footer exists. ClaimTotalLbl is created after
  // ClaimAmountEdit, so once it is set the amount field can be used as well. The flag stops the
  // routine from entering itself again.
  if (m_totalling || !ClaimTotalLbl)
    return;
  m_totalling = true;
  // The guard clears the flag on every way out, exceptions included; a flag left set would stop
  // all later totalling.
  auto done = qScopeGuard([this] { m_totalling = false; });
  m_claimed = {};
  m_charge = {};
  if (CostDetailSP->Active()) {
    const int paid = CostDetailSP->FieldByName(u"Paid").Index();
    const int gross = CostDetailSP->FieldByName(u"GrossCost").Index();
    const int charge = CostDetailSP->FieldByName(u"NetCharge").Index();
    // Rows are read by index so the user's current line, and any edit open on it, are not
    // disturbed.
    for (int row = 0; row < CostDetailSP->RecordCount(); ++row)
      if (CostDetailSP->ValueAt(row, paid).toBool()) {
        m_claimed += MoneyAt(*CostDetailSP, row, gross);
        m_charge += MoneyAt(*CostDetailSP, row, charge);
      }
  }
  ClaimTotalLbl->setText(FormatCurrencyAmount(m_claimed, locale()));
  ChargeTotalLbl->setText(FormatCurrencyAmount(m_charge, locale()));
  // With no claim open the amount stays at its default and is compared with the total like any
  // other.
  TMoney amount;
  if (ClaimDetailSP->Active() && !ClaimDetailSP->IsEmpty())
    amount = ClaimDetailSP->FieldByName(u"ClaimAmount").AsCurrency();
  QPalette palette = ClaimAmountEdit->palette();
  palette.setColor(QPalette::Base, amount == m_claimed ? QColor(Qt::green) : QColor(Qt::red));
  ClaimAmountEdit->setPalette(palette);
}

// Starts from "not allowed", so an empty claim or a call that throws leaves approval off. The
// contact and amount are passed as they stand in the dataset, null included.
void TPettyCashFrm::checkApproval() {
  m_canApprove = false;
  if (ClaimDetailSP->Active() && !ClaimDetailSP->IsEmpty())
    // Asked on the form's connection, where the edit's contact and amount are.
    m_canApprove = Call(*PettyCashConnection, S("PettyCashClaim_CheckApproval"),
                        {{S("CompanyContactID"), ClaimDetailSP->FieldByName(u"CompanyContactID").Value()},
                         {S("Amount"), ClaimDetailSP->FieldByName(u"ClaimAmount").Value()}})
                       .Out<bool>(S("CanApprove"));
  // The flag alone changes nothing on screen; applying the rights again enables or disables the
  // approval box. The step is skipped while the session has no rights table.
  if (TStateRightsTable *rights = Session->RightsTable())
    rights->Apply(FormState);
}

// Totals again first, so the comparison uses the lines as they are now. The match has to be exact:
// a claim of 50.00 with lines of 49.99 is refused with a message.
bool TPettyCashFrm::CheckRecord() {
  recomputeTotals();
  if (ClaimDetailSP->FieldByName(u"ClaimAmount").AsCurrency() != m_claimed) {
    MessageDlg(S("The total of items claimed must equal the claim amount before you can save"), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
    return false;
  }
  return true;
}

// Does nothing without a current line or with a null image.
void TPettyCashFrm::StorePhoto(const QImage &picture) {
  if (CostDetailSP->IsEmpty() || picture.isNull())
    return;
  // Settles a pending edit or insert before the procedure runs, since the procedure finds the line
  // by its key. The key is read only after this, when the line is no longer being edited.
  CostDetailSP->CheckBrowseMode();
  const qint64 line = CostDetailSP->FieldByName(u"JobAdditionalCostID").AsLargeInt();
  Session->Call(S("PettyCashClaim_SetPhoto"),
                {{S("JobAdditionalCostID"), line}, {S("Photo"), MainDM->ImageToJpegStream(picture)}});
  // The procedure changes the line behind the dataset's back, so the list is read again and the
  // cursor returned to the same key. The rights follow, because viewing a photo depends on the
  // line's DocumentID.
  CostDetailSP->Refresh();
  CostDetailSP->Locate(S("JobAdditionalCostID"), line);
  if (TStateRightsTable *rights = Session->RightsTable())
    rights->Apply(FormState);
}

void TPettyCashFrm::addPhoto() {
  if (CostDetailSP->IsEmpty())
    return;
  // A receipt already in the document store, chosen in its picker at the
  // form's category.
  try {
    // The picker comes before anything is posted, so closing it without a choice leaves the line's
    // edit untouched. Only the first picked record is used.
    const std::vector<TPickedRecord> chosen = PickRecords(this, S("TSelectDocumentDlg"), {{S("FormName"), objectName()}});
    if (chosen.empty())
      return;
    CostDetailSP->CheckBrowseMode();
    const qint64 line = CostDetailSP->FieldByName(u"JobAdditionalCostID").AsLargeInt();
    Session->Call(S("PettyCashClaim_SetPhotoDocument"),
                  {{S("JobAdditionalCostID"), line}, {S("DocumentID"), chosen.front().Key}});
    CostDetailSP->Refresh();
    CostDetailSP->Locate(S("JobAdditionalCostID"), line);
    if (TStateRightsTable *rights = Session->RightsTable())
      rights->Apply(FormState);
  } catch (const EAbort &) {
    // An abort is passed on, so it is not reported as a failed photo.
    throw;
  } catch (const std::exception &e) {
    // Other errors end here with a message, and the form stays open.
    MessageDlg(S("Can not add/Change photo. ") + ErrorText(e), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
  }
}

// The image is read from the dialog while it still exists and only when it was accepted;
// StorePhoto then drops an empty one.
void TPettyCashFrm::capturePicture() {
  if (CostDetailSP->IsEmpty())
    return;
  TWebCamDlg camera(this);
  if (camera.exec() == QDialog::Accepted)
    StorePhoto(camera.CaptureBitmap());
}

// Registers a factory, so no form is built until one is asked for by its class name.
void RegisterPettyCashForms() {
  RegisterFormClass(kPettyCashFormName, [] { return new TPettyCashFrm; });
}
