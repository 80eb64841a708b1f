/*
 * Builds the lease form's tabs for sales invoices, lease history, jobs and comments, and runs the
 * debtor filter and note dialog of the invoices. The constructor does the wiring once: for a grid
 * tab it declares the list on the form, then the command that opens a row, then the grid page that
 * joins the two. The history, job, debtor and invoice lists take LeaseID from the form's
 * LeaseDetailSP, so that data set drives them; the invoices also depend on the year and debtor
 * combos, and the invoice items on the invoice list. Pointers are handed on by value throughout,
 * so a data set or combo has to be created before the code that uses it.
 */
#include "LeaseHistoryPages.h"

#include "FrmLease.h"
#include "LeaseOutgoingPage.h"
#include "LeaseTotals.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "DMMain.h"
#include "DlgMemo.h"
#include "DocumentTypes.h"
#include "EditSession.h"
#include "Field.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "DataSetModel.h"
#include "GridPage.h"
#include "RowColours.h"
#include "Utf8.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {

// A command of a grid that opens another form on its row's key, enabled
// with the main window's right to open that form.
QAction *OpenCommand(TLeaseFrm *form, const char *name, const char *text, const char *category,
                     const QString &formClass, TADOStoredProc *list, const char16_t *keyField) {
  // The lambda copies the list and field name pointers as they are at this call. The list must
  // therefore already be declared, and keyField must be a string literal or something else that
  // lives as long as the action.
  return form->DeclareAction({.Name = S(name),
                              .Text = S(text),
                              .Run =
                                  [formClass, list, keyField] {
                                    // A closed or empty list has no row to take a key from, so the
                                    // command then does nothing, even if it is triggered while
                                    // enabled.
                                    if (list->Active() && !list->IsEmpty())
                                      OpenRecordFormOnRecord(formClass, list->FieldByName(keyField).AsLargeInt());
                                  },
                              .Category = S(category)});
}

// The condition is a callback, so the right is looked up whenever the rule is evaluated and not
// once when the page is built. The tests run left to right: an unregistered form class ends it at
// once, and a null MainDM is caught before HasMainFrmRight is called on it. The right's name is
// kept as a bare pointer, so callers pass literals.
TStateRightRule OpenRule(QAction *action, const QString &formClass, const char *right) {
  return {.Target = action, .Also = [formClass, right] {
            return IsFormClassRegistered(formClass) && MainDM && MainDM->HasMainFrmRight(S(right));
          }};
}

// The leases of the tenancy in black, the one the form shows in bold; the
// highlighted cell on the lightened highlight.
class TLeaseHistoryRows : public TRowColours {
public:
  // The colour callback ignores row and column and gives black text for every cell; the bold of
  // the shown lease is added later, in initStyleOption.
  TLeaseHistoryRows(QTableView *grid, TLeaseFrm *form, TDataSet *history)
      : TRowColours(
            grid, [](int, int) { return TCellColours{.Text = QColor(Qt::black)}; },
            TSelectedCell::BoldOnLightenedHighlight),
        m_form(form), m_history(history) {}

protected:
  // The base class fills in the option first, so the bold is set on the font it has prepared and
  // is not overwritten by it.
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    TRowColours::initStyleOption(option, index);
    // The row in the view need not be the row in the data set, so the model translates it. With a
    // model of another type the cast gives null, the row becomes -1 and the cell is drawn without
    // bold.
    const auto *model = qobject_cast<const TDataSetModel *>(index.model());
    const int row = model ? model->DataSetRowOf(index.row()) : -1;
    // PrimaryID must be above 0 because an empty LeaseID also converts to 0: without that test, a
    // form with no lease number yet would match such a row. With PrimaryID 310, only rows whose
    // LeaseID is 310 turn bold.
    if (row >= 0 && m_history->Active() && m_form->PrimaryID > 0 &&
        m_history->ValueAt(row, m_history->FieldByName(u"LeaseID").Index()).toLongLong() == m_form->PrimaryID)
      option->font.setBold(true);
  }

private:
  // Both pointers are borrowed and read during painting, so the form and the data set must outlive
  // this object.
  TLeaseFrm *m_form;
  TDataSet *m_history;
};

// These names serve twice per command, once to open the form and once in OpenRule to check that
// its class is registered, so both uses stay in step. A name that matches no registered class
// leaves its command's rule false.
const QString kSaleInvoiceForm = QStringLiteral("TSaleInvoiceFrm");
const QString kLeaseForm = QStringLiteral("TLeaseFrm");
const QString kJobForm = QStringLiteral("TJobDetailsFrm");

} // namespace

// The form is the QObject parent, so Qt deletes this object together with it. The tabs are added
// to the form in the order of the calls below: invoices first, then history, jobs and comments.
TLeaseHistoryPages::TLeaseHistoryPages(TLeaseFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("LeaseHistoryPages"));
  buildInvoices();

  // This one input is shared by the history and job lists, which both follow the LeaseID of the
  // form's lease record.
  const TListInput lease{.Param = S("LeaseID"), .Source = form->LeaseDetailSP, .SourceField = S("LeaseID")};
  LeaseHistorySP = form->DeclareList("LeaseHistorySP", "Lease_ListHistory_ByLeaseID", {lease});
  // The key comes from the selected history row, not from the lease on the form: with lease 310
  // shown and the row of lease 295 selected, the command opens 295.
  OpenLeaseAction = OpenCommand(form, "OpenLeaseAction", "Open Lease", "LeaseHistoryGrid", kLeaseForm,
                                LeaseHistorySP, u"LeaseID");
  QWidget *history = new QWidget(form);
  history->setObjectName(S("LeaseHistoryTS"));
  LeaseHistoryPage = DeclareGridPage(form, {.Name = S("LeaseHistoryPage"),
                                            .Caption = S("Lease History"),
                                            .Tab = history,
                                            .Grid = {.Name = S("LeaseHistoryGrid"),
                                                     .DataSet = LeaseHistorySP,
                                                     .Columns = {{S("LeaseID"), 70, S("Lease ID")},
                                                                 {S("StartDate"), 90, S("Start Date")},
                                                                 {S("ExpiryDate"), 90, S("Expiry Date")},
                                                                 {S("CompanyName"), 180, S("Company")},
                                                                 {S("CompanyTenant"), 180, S("Tenant")},
                                                                 {S("ContactName"), 150, S("Contact Name")}}},
                                            .Open = OpenLeaseAction,
                                            .Enabling = {OpenRule(OpenLeaseAction, kLeaseForm, "OpenLeaseAction")}});
  // This needs the finished page, because it works on the grid that DeclareGridPage has created.
  new TLeaseHistoryRows(LeaseHistoryPage->Grid, form, LeaseHistorySP);
  Column{LeaseHistoryPage}.AttachTo(history);
  form->AddDetailsPage(history, S("Lease History"));

  LeaseJobSP = form->DeclareList("LeaseJobSP", "Lease_JobList_ByLeaseID", {lease});
  OpenJobAction = OpenCommand(form, "OpenJobAction", "Open Job", "LeaseJobGrid", kJobForm, LeaseJobSP, u"JobID");
  QWidget *jobs = new QWidget(form);
  jobs->setObjectName(S("JobHistoryTS"));
  // The row colours come from two fields of the job list itself. The right checked is named
  // OpenJobDetailsAction, after the main window's command, and differs from this form's own
  // OpenJobAction; renaming one does not rename the other.
  LeaseJobPage = DeclareGridPage(form, {.Name = S("LeaseJobPage"),
                                        .Caption = S("Job History"),
                                        .Tab = jobs,
                                        .Grid = {.Name = S("LeaseJobGrid"),
                                                 .DataSet = LeaseJobSP,
                                                 .Columns = {{S("JobID"), 70, S("Job No")},
                                                             {S("JobDesc"), 220, S("Description")},
                                                             {S("CallerName"), 110, S("Caller")},
                                                             {S("ReceivedDate"), 90, S("Received")},
                                                             {S("CompletedDate"), 90, S("Completed")},
                                                             {S("JobTypeDesc"), 110, S("Job Type")},
                                                             {S("JobStatusDescription"), 110, S("Job Status")},
                                                             {S("Cost"), 90, S("Cost")},
                                                             {S("Charge"), 90, S("Charge")}},
                                                 .BackgroundField = S("BackgroundColor"),
                                                 .TextColourField = S("FontColor")},
                                        .Open = OpenJobAction,
                                        .Enabling = {OpenRule(OpenJobAction, kJobForm, "OpenJobDetailsAction")}});
  Column{LeaseJobPage}.AttachTo(jobs);
  form->AddDetailsPage(jobs, S("Job History"));

  // The lease's own documents, before its comments.
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*form, Document);
  Document = new TDocument(form, {.Kind = dtLease});

  // The comments, filtered by author and type and read again by "Search".
  Comments = new TCommentLink(form, {.Filtered = true});
  ListCompanyContactSP = form->DeclareLookup("ListCompanyContactSP", "Job_ListContact_All");
  LU_CommentTypeSP = form->DeclareLookup("LU_CommentTypeSP", "LU_CommentType_All");
  // Both lookups are set before AddPage is called, so they are already in place when the page is
  // made.
  Comments->Contacts = ListCompanyContactSP;
  Comments->Types = LU_CommentTypeSP;
  Comments->AddPage();
}

// The combos are created first because the invoice list takes them as inputs, and the three total
// labels before FollowLeaseTotals receives them. The layout comes last, when all its widgets
// exist.
void TLeaseHistoryPages::buildInvoices() {
  TLeaseFrm *form = m_form;
  InvoiceYearCmb = new QComboBox(form);
  InvoiceYearCmb->setObjectName(S("InvoiceYearCmb"));
  InvoiceYearCmb->setMinimumWidth(110);
  SaleInvoiceDebtorLuCmb = new QComboBox(form);
  SaleInvoiceDebtorLuCmb->setObjectName(S("SaleInvoiceDebtorLuCmb"));
  SaleInvoiceDebtorLuCmb->setMinimumWidth(180);
  RzSpinButtons1 = LeaseYearSpinButtons(S("RzSpinButtons1"), InvoiceYearCmb, form, {});

  const TListInput lease{.Param = S("LeaseID"), .Source = form->LeaseDetailSP, .SourceField = S("LeaseID")};
  ListDebtorSP = form->DeclareList("ListDebtorSP", "Lease_ListCompanyTenant_ByLeaseID", {lease});
  // Another lease starts with no debtor chosen, before its invoices are read.
  ChainEvent(form->LeaseDetailSP->BeforeOpen, [this](TDataSet &) {
    // Clearing the combo would emit a change of the current entry. Blocking its signals keeps
    // listeners from acting on that while the lease record is still about to open.
    const QSignalBlocker quiet(SaleInvoiceDebtorLuCmb);
    SaleInvoiceDebtorLuCmb->clear();
  });
  // The combo is refilled on every reset of the debtor list, so it needs no separate call when the
  // lease changes.
  connect(ListDebtorSP, &TDataSet::dataSetReset, this, [this] { fillDebtors(); });
  // The list has three inputs: the lease, the financial year and the debtor. The year and debtor
  // are read from the combos, so what a combo entry carries as its data matters as well as its
  // text.
  SaleInvoiceSP = form->DeclareList("SaleInvoiceSP", "Lease_GetSalesInvoice_ByLeaseID",
                                    {lease,
                                     {.Param = S("FinancialYearID"), .Control = InvoiceYearCmb},
                                     {.Param = S("CompanyTenantID"), .Control = SaleInvoiceDebtorLuCmb}});
  // The items are a detail of the invoice list, linked by SaleInvoiceID, so they belong to the
  // current invoice and not to the whole lease.
  SaleInvoiceItemSP = form->DeclareDetailDataSet("SaleInvoiceItemSP", "Lease_SaleInvoiceItem_BySaleInvoiceID",
                                                 SaleInvoiceSP, "SaleInvoiceID");
  OpenInvoiceAction = OpenCommand(form, "OpenInvoiceAction", "Open Invoice", "SaleInvoiceGrid", kSaleInvoiceForm,
                                  SaleInvoiceSP, u"SaleInvoiceID");
  QWidget *invoices = new QWidget(form);
  invoices->setObjectName(S("SaleInvoiceTS"));
  // As with the jobs, the right is the main window's OpenSaleInvoiceAction, while the command on
  // this form is OpenInvoiceAction.
  SaleInvoicePage =
      DeclareGridPage(form, {.Name = S("SaleInvoicePage"),
                             .Caption = S("Sales Invoice"),
                             .Tab = invoices,
                             .Grid = {.Name = S("SaleInvoiceGrid"),
                                      .DataSet = SaleInvoiceSP,
                                      .Columns = {{S("InvoiceNo"), 90, S("Invoice #")},
                                                  {S("InvoiceDate"), 90, S("Invoice Date")},
                                                  {S("CompanyTenant"), 180, S("Debtor")},
                                                  {S("SaleInvoiceStatusDesc"), 100, S("Status")},
                                                  {S("Note"), 220, S("Note")}}},
                             .Open = OpenInvoiceAction,
                             .Enabling = {OpenRule(OpenInvoiceAction, kSaleInvoiceForm, "OpenSaleInvoiceAction")}});
  SaleInvoiceItemPage = DeclareGridPage(form, {.Name = S("SaleInvoiceItemPage"),
                                               .Grid = {.Name = S("SaleInvoiceItemGrid"),
                                                        .DataSet = SaleInvoiceItemSP,
                                                        .Columns = {{S("StartDate"), 90, S("Start Date")},
                                                                    {S("EndDate"), 90, S("End Date")},
                                                                    {S("Description"), 220, S("Description")},
                                                                    {S("ServiceTypeDesc"), 130, S("Service Type")},
                                                                    {S("TotalExcGST"), 100, S("Total (Ex Tax)")},
                                                                    {S("GSTAmount"), 90, S("Tax Amount")},
                                                                    {S("TotalIncGST"), 100, S("Total (Inc Tax)")}}}});
  TotalExcGSTLbl = new QLabel(form);
  TotalExcGSTLbl->setObjectName(S("TotalExcGSTLbl"));
  GSTAmountLbl = new QLabel(form);
  GSTAmountLbl->setObjectName(S("GSTAmountLbl"));
  TotalIncGSTLbl = new QLabel(form);
  TotalIncGSTLbl->setObjectName(S("TotalIncGSTLbl"));
  // Each label is paired with the item field it totals. The source is the item list, so the
  // figures cover the chosen invoice and not all the invoices in the grid above.
  FollowLeaseTotals(this, SaleInvoiceItemSP,
                    {{S("TotalExcGST"), TotalExcGSTLbl}, {S("GSTAmount"), GSTAmountLbl}, {S("TotalIncGST"), TotalIncGSTLbl}});
  // The invoice's note in a memo of its own: written in the lease's edit
  // and kept by its Save, only shown in browse.
  SaleInvoiceNoteBtn = new QPushButton(S("Note..."), form);
  SaleInvoiceNoteBtn->setObjectName(S("SaleInvoiceNoteBtn"));
  // The button has no enabling rule here; InvoiceNote itself copes with an empty list and with
  // browse.
  connect(SaleInvoiceNoteBtn, &QPushButton::clicked, this, [this] { RunGuarded(m_form, [this] { InvoiceNote(); }); });
  Column{Row{S("Financial Year"), InvoiceYearCmb, RzSpinButtons1, S("Debtor"), SaleInvoiceDebtorLuCmb,
             SaleInvoiceNoteBtn, st},
         SaleInvoicePage, SaleInvoiceItemPage,
         Row{st, S("Total (Ex Tax)"), TotalExcGSTLbl, S("Tax Amount"), GSTAmountLbl, S("Total (Inc Tax)"),
             TotalIncGSTLbl}}
      .AttachTo(invoices);
  form->AddDetailsPage(invoices, S("Sales Invoice"));
}

// Shows the current invoice's note in a modal dialog and writes it back only when the form is
// being edited, the dialog was accepted and the text differs. The write goes to the invoice row
// alone and leaves the form's own state as it was.
void TLeaseHistoryPages::InvoiceNote() {
  TDataSet &invoices = *SaleInvoiceSP;
  if (!invoices.Active() || invoices.IsEmpty())
    return;
  TField &note = invoices.FieldByName(u"Note");
  // Whether the note can be changed depends on the form's state, not on the invoice list's: that
  // list may be in browse while the lease is being edited.
  const bool readOnly = !StateIn(InEditing, m_form->FormState);
  TMemoDlg dialog(S("Sales Invoice Note"), note.AsString(), readOnly, m_form);
  dialog.setObjectName(S("SaleInvoiceNoteDlg"));
  // An unchanged text leaves here too, so pressing OK without typing does not put the row into
  // edit or post it.
  if (dialog.exec() != QDialog::Accepted || readOnly || dialog.Text() == note.AsString())
    return;
  // Edit is called only from browse; a row already being edited or inserted goes straight on to
  // the new value.
  if (invoices.State() == TDataSetState::dsBrowse)
    invoices.Edit();
  note.SetValue(dialog.Text());
  invoices.Post();
}

// The debtors of the lease, none chosen: every debtor's invoices.
void TLeaseHistoryPages::fillDebtors() {
  // Clearing and refilling change the current entry several times. The blocker lasts to the end of
  // the method, so listeners see none of these steps, nor the final selection.
  const QSignalBlocker quiet(SaleInvoiceDebtorLuCmb);
  // The choice is read before clear(), which would lose it. After a change of lease it is already
  // invalid, since the combo was emptied before the lease record opened.
  const QVariant chosen = SaleInvoiceDebtorLuCmb->currentData();
  SaleInvoiceDebtorLuCmb->clear();
  TDataSet &debtors = *ListDebtorSP;
  // A reset of a closed list ends here, with the combo left empty. The field lookups below need an
  // open list.
  if (!debtors.Active())
    return;
  // The field positions are looked up once, and the loop then reads by row number, so the list's
  // current record does not have to move.
  const int key = debtors.FieldByName(u"CompanyTenantID").Index();
  const int name = debtors.FieldByName(u"CompanyTenant").Index();
  for (int row = 0; row < debtors.RecordCount(); ++row)
    SaleInvoiceDebtorLuCmb->addItem(debtors.ValueAt(row, name).toString(), debtors.ValueAt(row, key));
  // Qt selects the first entry by itself when items are added to an empty combo, so -1 must be set
  // explicitly to show no debtor. If 42 was chosen and the new list holds 17 and 42, index 1 is
  // selected; if it holds 17 and 30, findData gives -1 and the filter falls back to none.
  SaleInvoiceDebtorLuCmb->setCurrentIndex(chosen.isValid() ? SaleInvoiceDebtorLuCmb->findData(chosen) : -1);
}
