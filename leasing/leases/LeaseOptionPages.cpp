/*
 * Builds and runs four tabs of the lease form: securities, options, tasks and sub-leases. The
 * constructor declares the lookups and record lists on the form, then builds each tab from them: a
 * child list for adding and deleting, a grid, and a detail panel bound to the list's current row,
 * with a documents tab beside it except for tasks. The lease record is shared through the form: it
 * supplies defaults for a new option and takes over an exercised option's dates. Option dates can
 * also go to the review page as yearly reviews, so that page must exist before these are built.
 */
#include "LeaseOptionPages.h"

#include "FrmLease.h"
#include "LeaseReviewPage.h"
#include "LeaseTerms.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DlgServiceTypeSelect.h"
#include "DocumentTypes.h"
#include "FieldLinks.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "LookupComboBox.h"
#include "Money.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "RowColours.h"
#include "Utf8.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

// The highest value of an integer field over a list's rows; 0 for none.
int HighestOf(const TDataSet &list, const char16_t *field) {
  // The column is looked up once and the rows are read by index, so the list's current row does
  // not move. An unset number reads as 0 and a negative one loses to the starting 0: rows holding
  // 1, 4 and nothing give 4.
  const int column = list.FieldByName(field).Index();
  int highest = 0;
  for (int row = 0; row < list.RecordCount(); ++row)
    highest = std::max(highest, list.ValueAt(row, column).toInt());
  return highest;
}

} // namespace

// The object is a child of the form and is destroyed with it. The form's ReviewPage,
// ListControllerSP, ListClientSP and LU_LeaseTypeSP must be set before this runs, because the
// builders take those pointers while they lay out the editors; a later assignment would not reach
// them.
TLeaseOptionPages::TLeaseOptionPages(TLeaseFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("LeaseOptionPages"));
  LU_SecurityTypeSP = form->DeclareLookup("LU_SecurityTypeSP", "LU_SecurityType_All");
  LU_SecurityStatusSP = form->DeclareLookup("LU_SecurityStatusSP", "LU_SecurityStatus_All");
  LU_JobPrioritySP = form->DeclareLookup("LU_JobPrioritySP", "LU_JobPriority_All");
  LU_JobStatusSP = form->DeclareLookup("LU_JobStatusSP", "LU_JobStatus_All");
  ListCompanySP = form->DeclareLookup("ListCompanySP", "Company_List_All");
  ListCompanyTenantSP = form->DeclareLookup("ListCompanyTenantSP", "Company_List_CompanyTenant");
  LU_JobTypeSP = form->DeclareLookup("LU_JobTypeSP", "LU_JobType_All");
  ListAllContactSP = form->DeclareLookup("ListAllContactSP", "Job_ListContact_All");
  LeaseSecuritySP = form->DeclareRecordDataSet("LeaseSecuritySP", "Lease_Security_ByLeaseID");
  LeaseOptionSP = form->DeclareRecordDataSet("LeaseOptionSP", "Lease_Option_ByLeaseID");
  LeaseTaskSP = form->DeclareRecordDataSet("LeaseTaskSP", "Lease_Task_ByLeaseID");
  SubLeaseSP = form->DeclareRecordDataSet("SubLeaseSP", "Lease_SubLease_ByLeaseID");
  // SubLeaseSP has to be declared first, since the comments hang from its SubLeaseID and not from
  // the lease.
  SubLeaseCommentSP =
      form->DeclareDetailDataSet("SubLeaseCommentSP", "Lease_SubLeaseComment_BySubLeaseID", SubLeaseSP, "SubLeaseID");
  // The builders come last because they hand the data set pointers above to grids, editors and
  // child lists, which would otherwise be given nulls. Their order is also the order in which the
  // tabs are added to the form.
  buildSecurities();
  buildOptions();
  buildTasks();
  buildSubLeases();
}

// --- securities ------------------------------------------------------------------------

void TLeaseOptionPages::buildSecurities() {
  // No InitRow or AddRows is given, so nothing here fills in a new security; options and tasks
  // both set starting values.
  Securities =
      new TChildList(m_form->Session, LeaseSecuritySP,
                     {.TableName = S("LeaseSecurity"),
                      .KeyField = S("LeaseSecurityID"),
                      .ParentField = S("LeaseID"),
                      .Noun = S("Security"),
                      .NewActionName = S("AddSecurityAction"),
                      .DeleteActionName = S("DeleteSecurityAction"),
                      .NewText = S("Add Lease Security"),
                      .DeleteText = S("Delete Lease Security"),
                      .DeleteQuestion = S("Are you sure you would like to delete the selected lease security?"),
                      .DeleteRefusal = S("Failed to delete the selected lease security."),
                      .Validated = false});
  TPageParts parts = m_form->Parts();
  // The row holds just SecurityStatusID. The column shows the description found through the same
  // lookup list as the status editor below, so grid and editor agree on the wording.
  SecurityGrid = parts.Grid({.Name = S("SecurityGrid"),
                             .DataSet = LeaseSecuritySP,
                             .Columns = {{S("ExpiryDate"), 100, S("Expiry Date")},
                                         {.FieldName = S("SecurityStatusID"),
                                          .Width = 120,
                                          .Caption = S("Status"),
                                          .LookupList = LU_SecurityStatusSP,
                                          .LookupKey = S("SecurityStatusID"),
                                          .LookupText = S("SecurityStatusDesc")},
                                         {S("Amount"), 100, S("Amount")}}});
  SecurityTotalLbl = parts.Label(S("SecurityTotalLbl"));
  TFormFields f(*m_form->BindingsFor(LeaseSecuritySP), m_form);
  // PaidBy holds a CompanyID, which is why the lookup's key field differs from the bound field.
  // Its label also acts as a link that opens the company details form on the company in the
  // current row's PaidBy.
  QWidget *detail =
      FormBuilder::Form{
          f.Lookup(S("SecurityTypeID"), S("Security Type"), LU_SecurityTypeSP, S("SecurityTypeID"),
                   {S("SecurityTypeDesc")}, S("SecurityTypeLuCmb")),
          br,
          f.Date(S("ExpiryDate"), S("Expiry Date"), S("SecurityExpiryDatePicker")),
          br,
          f.Date(S("RefundDate"), S("Refund Date"), S("RefundDatePicker")),
          br,
          f.Money(S("Amount"), S("Amount"), S("SecurityAmountEdit")),
          br,
          f.Text(S("Account"), S("Holding Details"), S("HoldingDetailsEdit")),
          br,
          f.Date(S("PaidDate"), S("Paid Date"), S("PaidDatePicker")),
          br,
          f.Lookup(S("SecurityStatusID"), S("Status"), LU_SecurityStatusSP, S("SecurityStatusID"),
                   {S("SecurityStatusDesc")}, S("SecurityStatusLuCmb")),
          br,
          f.Lookup(S("PaidBy"), S("Paid By"), ListCompanySP, S("CompanyID"), {S("CompanyName")}, S("PaidByLuCmb"))
              .LinksTo(S("PaidByLbl"), {.Form = S("TCompanyDetailsFrm"),
                                        .KeyField = S("PaidBy"),
                                        .Right = S("OpenCompanyDetailsAction"),
                                        .Source = LeaseSecuritySP,
                                        .EnabledWhen = TLinkEnabling::WithKey}),
          br,
          f.Memo(S("Comment"), S("Comment"), S("SecurityCommentMemo"))}
          .Page(S("SecurityDetailPnl"));
  // The rule covers the detail panel alone. The documents tab is added beside the panel, not
  // inside it, so it does not follow this rule.
  m_form->StateRules->Enable(detail, InEditing);
  QWidget *pages = detailAndDocuments("SecurityPageCtrl", detail, S("Security Detail"), SecurityDocumentTS,
                                      "SecurityDocumentTS", S("Security Documents (0)"), SecurityDocument,
                                      dtLeaseSecurity, "SecurityDocument", LeaseSecuritySP, "LeaseSecurityID");
  // This must come after detailAndDocuments, which creates SecurityDocument and sets the member
  // through a reference parameter. The same order holds for the option and sub-lease documents.
  OpenSecurityDocumentAction = DeclareOpenDocumentAction(*m_form, SecurityDocument, S("SecurityDocumentGrid"),
                                                         S("OpenSecurityDocumentAction"));
  SecurityTS =
      Column{parts.ListButtons(*Securities), Column{SecurityGrid, Row{S("Total"), SecurityTotalLbl, st}, pages}}.Page(
          S("SecurityTS"));
  m_form->AddDetailsPage(SecurityTS, S("Security"), LeaseSecuritySP);
  // The total is summed afresh on a reload, an added row, a deleted row and a changed row, instead
  // of being adjusted by the difference, so it cannot drift from the list. Passing this object as
  // the context ends the connections when it is destroyed.
  connect(LeaseSecuritySP, &TDataSet::dataSetReset, this, [this] { showSecurityTotal(); });
  connect(LeaseSecuritySP, &TDataSet::rowInserted, this, [this] { showSecurityTotal(); });
  connect(LeaseSecuritySP, &TDataSet::rowRemoved, this, [this] { showSecurityTotal(); });
  connect(LeaseSecuritySP, &TDataSet::rowChanged, this, [this] { showSecurityTotal(); });
}

// Adds up Amount over the whole list and writes the result to the label under the grid. Rows are
// read by index, so the current security, which the detail panel is bound to, stays where it is. A
// closed or empty list shows the zero total.
void TLeaseOptionPages::showSecurityTotal() {
  TMoney total;
  TDataSet &list = *LeaseSecuritySP;
  if (list.Active()) {
    const int amount = list.FieldByName(u"Amount").Index();
    for (int row = 0; row < list.RecordCount(); ++row) {
      const QVariant value = list.ValueAt(row, amount);
      // A value already held as money is added as it is; anything else is read from its text, and
      // text that does not parse counts as zero instead of stopping the sum. Nulls add nothing.
      // Amounts of 500, null and 250 come to 750.
      if (value.userType() == qMetaTypeId<TMoney>())
        total += value.value<TMoney>();
      else if (!value.isNull())
        total += TMoney::Parse(value.toString()).value_or(TMoney());
    }
  }
  SecurityTotalLbl->setText(total.ToString());
}

// Puts a record's detail panel and its documents side by side as two tabs, and returns the tab
// widget for the caller to place. The page and the document object go back through documentPage
// and document, so callers pass the members that are to hold them, and must not use those members
// before this returns.
QWidget *TLeaseOptionPages::detailAndDocuments(const char *name, QWidget *detail, const QString &detailCaption,
                                               QWidget *&documentPage, const char *documentPageName,
                                               const QString &documentCaption, TDocument *&document, int kind,
                                               const char *documentName, TDataSet *master, const char *masterKey) {
  auto *pages = new QTabWidget(m_form);
  pages->setObjectName(S(name));
  pages->addTab(detail, detailCaption);
  // The page is created before the TDocument, which is given it as the place for its contents.
  // Adding it as a tab makes the tab widget its owner, so it needs no parent here.
  documentPage = new QWidget;
  documentPage->setObjectName(S(documentPageName));
  pages->addTab(documentPage, documentCaption);
  // The kind and the master's key together tell whose documents these are: those of the master's
  // current row, such as one security, and not those of the lease as a whole.
  document = new TDocument(m_form, {.Kind = kind,
                                    .Name = S(documentName),
                                    .IsPrimary = false,
                                    .Page = documentPage,
                                    .Master = master,
                                    .MasterKey = S(masterKey)});
  return pages;
}

// --- options ---------------------------------------------------------------------------

void TLeaseOptionPages::buildOptions() {
  // A new option's number is one above the highest in the list: with 1, 2 and 4 present it gets 5,
  // and the gap at 3 stays. An empty list starts at 1. Adding is handed to AddOption, which
  // appends the row itself because it must look at the earlier options first.
  Options = new TChildList(m_form->Session, LeaseOptionSP,
                           {.TableName = S("LeaseOption"),
                            .KeyField = S("LeaseOptionID"),
                            .ParentField = S("LeaseID"),
                            .Noun = S("Option"),
                            .NewActionName = S("AddOptionAction"),
                            .DeleteActionName = S("DeleteOptionAction"),
                            .NewText = S("Add Lease Option"),
                            .DeleteText = S("Delete Lease Option"),
                            .DeleteQuestion = S("Are you sure you would like to delete the selected lease option?"),
                            .DeleteRefusal = S("Failed to delete the selected lease option."),
                            .InitRow =
                                [this](TDataSet &row) {
                                  // After the highest number kept, so a deleted option's number
                                  // is never given twice.
                                  row.FieldByName(u"OptionNumber").SetValue(HighestOf(row, u"OptionNumber") + 1);
                                  // Both flags are written as false so that a new option holds a
                                  // definite no, not a null, behind its two check boxes.
                                  row.FieldByName(u"Exercised").SetValue(false);
                                  row.FieldByName(u"IgnoreFee").SetValue(false);
                                  // The lease's controller is the starting value for the option's.
                                  // If the lease has none, the option's field is left untouched,
                                  // and the user can choose another in the detail panel.
                                  const TField &controller = m_form->LeaseDetailSP->FieldByName(u"ControlledBy");
                                  if (!controller.IsNull())
                                    row.FieldByName(u"ControlledBy").SetValue(controller.Value());
                                },
                            .AddRows = [this] { AddOption(); }});
  // Declared ahead of the layout because the button on the detail panel is made from this pointer.
  // The method behind it is also called when the expiry date changes, so it makes its own checks
  // and does not rely on the action's enabling alone.
  PopulateReviewAction = m_form->DeclareAction({.Name = S("PopulateReviewAction"),
                                                .Text = S("Create Review"),
                                                .Run = [this] { PopulateReviewActionExecute(); },
                                                .EnabledIn = InEditing,
                                                .NeedsRecord = true});
  // An option can lead to several jobs, so this runs a method that gathers them. The fee job below
  // has a single key, FeeID, and can be a plain link to the job form.
  OpenOptionJobAction = m_form->DeclareAction({.Name = S("OpenOptionJobAction"),
                                               .Text = S("Open Job"),
                                               .Run = [this] { OpenOptionJobs(); },
                                               .Category = S("OptionGrid"),
                                               .Right = S("OpenJobDetailsAction")});
  OpenOptionFeeJobAction = m_form->DeclareLinkAction(
      {.Name = S("OpenOptionFeeJobAction"), .Text = S("Open Fee Job"), .Category = S("OptionGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("FeeID"), .Right = S("OpenJobDetailsAction"), .Source = LeaseOptionSP});
  TPageParts parts = m_form->Parts();
  // The terms column shows the row's cTerms field, while the detail panel works out its own text
  // from the dates. The date handler further down writes cTerms so that the two stay alike during
  // typing.
  OptionGrid = parts.Grid({.Name = S("OptionGrid"),
                           .DataSet = LeaseOptionSP,
                           .Columns = {{S("OptionDate"), 100, S("Option Date")},
                                       {S("cTerms"), 140, S("Terms")},
                                       {S("Exercised"), 70, S("Exercised")},
                                       {S("cJobLink"), 120, S("Job")},
                                       {S("FeeID"), 70, S("Fee Job ID")},
                                       {S("C_FeeAmount"), 90, S("Fee Amount")}},
                           .Menu = {OpenOptionJobAction, OpenOptionFeeJobAction}});
  // Black on green once exercised, otherwise on blue, lightened; the
  // selected row bold.
  new TRowColours(OptionGrid, [this](int row, int) {
    // The row number is checked against the list before it is used, since it need not match a row
    // when the list is closed or shorter than expected; then just the text colour is set. An unset
    // Exercised reads as false and gives the blue background.
    TCellColours colours;
    colours.Text = Qt::black;
    if (LeaseOptionSP->Active() && row >= 0 && row < LeaseOptionSP->RecordCount())
      colours.Background = m_form->LightenColor(
          LeaseOptionSP->ValueAt(row, LeaseOptionSP->FieldByName(u"Exercised").Index()).toBool() ? QColor(Qt::green)
                                                                                               : QColor(Qt::blue));
    return colours;
  });
  TFormFields f(*m_form->BindingsFor(LeaseOptionSP), m_form);
  // Uses the same LeaseTermsText call as the handler that fills cTerms. A change to how terms are
  // worded belongs in that function, or the label and the grid will differ.
  auto *terms = f.Computed(S("OptionTermsLbl"), [](const TDataSet &row) {
    return LeaseTermsText(row.FieldByName(u"OptionDate").AsDate(), row.FieldByName(u"ExpiryDate").AsDate());
  });
  QWidget *detail =
      FormBuilder::Form{f.Date(S("OptionDate"), S("Commencement Date"), S("OptionDatePicker")),
                        br,
                        S("Terms"),
                        terms,
                        br,
                        f.Lookup(S("ControlledBy"), S("Controlled By"), m_form->ListControllerSP, S("CompanyContactID"),
                                 {S("FullName")}, S("OptionControlledByLuCmb")),
                        br,
                        f.Date(S("RequiredDate"), S("Required Date"), S("OptionRequiredDatePicker")),
                        br,
                        f.Date(S("EarliestExerciseDate"), S("Earliest Exercise Date"), S("EarliestExerciseDatePicker")),
                        br,
                        f.Number(S("OptionNumber"), S("Option Number"), S("OptionNumberEdit")),
                        br,
                        f.Date(S("LatestExerciseDate"), S("Latest Exercise Date"), S("LatestExerciseDatePicker")),
                        br,
                        f.Date(S("ExpiryDate"), S("Expiry Date"), S("OptionExpiryDatePicker")),
                        br,
                        f.Date(S("NoticeSentDate"), S("Notice Sent Date"), S("OptionNoticeSentDatePicker")),
                        br,
                        f.Check(S("Exercised"), S("Exercised"), S("ExercisedCB")),
                        br,
                        f.Check(S("IgnoreFee"), S("Ignore Fee"), S("OptionIgnoreFeeCB")),
                        br,
                        f.Memo(S("Description"), S("Description"), S("OptionDescriptionMemo")),
                        br,
                        parts.Button(PopulateReviewAction, S("CreateReviewBtn"))}
          .Page(S("OptionDetailPnl"));
  m_form->StateRules->Enable(detail, InEditing);
  QWidget *pages = detailAndDocuments("OptionPageCtrl", detail, S("Option Detail"), OptionDocumentTS,
                                      "OptionDocumentTS", S("Option Documents (0)"), OptionDocument, dtLeaseOption,
                                      "OptionDocument", LeaseOptionSP, "LeaseOptionID");
  OpenOptionDocumentAction = DeclareOpenDocumentAction(*m_form, OptionDocument, S("OptionDocumentGrid"),
                                                       S("OpenOptionDocumentAction"));
  OptionTS = Column{parts.ListButtons(*Options), OptionGrid, pages}.Page(S("OptionTS"));
  m_form->AddDetailsPage(OptionTS, S("Options"), LeaseOptionSP);

  // Limited to the editing states, because the handler writes to the lease: looking at an option
  // that is already exercised must not change the lease's dates.
  m_form->DeclareFieldChange(
      LeaseOptionSP, {S("Exercised")}, [this] { optionExercised(); }, InEditing);
  // The list's terms follow the dates as they are typed.
  m_form->DeclareFieldChange(LeaseOptionSP, {S("OptionDate"), S("ExpiryDate")}, [this] {
    // cTerms is not one of the watched fields, so writing it does not set off this handler again.
    // It runs after either date changes, so the other may still be empty at that point.
    TDataSet &option = *LeaseOptionSP;
    option.FieldByName(u"cTerms").SetValue(
        LeaseTermsText(option.FieldByName(u"OptionDate").AsDate(), option.FieldByName(u"ExpiryDate").AsDate()));
  });
  m_form->DeclareFieldChange(
      LeaseOptionSP, {S("ExpiryDate")},
      [this] {
        // The setting is read at each change, not once while building. Since both dates are
        // needed, entering the expiry date before the commencement date adds no reviews, and
        // entering the commencement date afterwards does not trigger them; the Create Review
        // button then does it.
        if (LeaseProgramFlag(S("PopulateLeaseReview")))
          PopulateReviewActionExecute();
      },
      InEditing);
}

// Adds an option that follows on from the last one, or from the lease itself when there are none.
// It works in three steps: find the expiry date to follow, append the row, then set the
// commencement date to the next day. The user can still change that date in the detail panel.
void TLeaseOptionPages::AddOption() {
  TDataSet &options = *LeaseOptionSP;
  // Any edit still open on the current option is settled first, so the scan below reads finished
  // rows and the append starts from a list at rest.
  options.CheckBrowseMode();
  // The last option by number, before the new one joins the list.
  QDate lastExpiry;
  // Kept apart from lastExpiry, because an invalid date alone could mean either that there are no
  // options or that the last one has no expiry date, and the two are treated differently below.
  bool hadOptions = false;
  {
    // The last option is the one with the highest number, not the one in the bottom row, so the
    // order of the list does not matter. The scan has to finish before Append, or the new row,
    // with no expiry date yet, could be taken for the last option.
    const int number = options.FieldByName(u"OptionNumber").Index();
    const int expiry = options.FieldByName(u"ExpiryDate").Index();
    int highest = 0;
    for (int row = 0; row < options.RecordCount(); ++row) {
      hadOptions = true;
      // Equal numbers count as higher, so among duplicates the later row wins. It also lets an
      // option without a number, read as 0, supply the date when there is nothing better. With
      // numbers 1, 3 and 2, the expiry date of option 3 is kept.
      if (options.ValueAt(row, number).toInt() >= highest) {
        highest = options.ValueAt(row, number).toInt();
        lastExpiry = options.ValueAt(row, expiry).toDate();
      }
    }
  }
  options.Append();
  // The lease's expiry date is used just when there are no options at all. If the last option has
  // no expiry date, the new one's commencement date is left empty, as falling back to the lease
  // would make it overlap the options in between.
  const QDate from = hadOptions ? lastExpiry : m_form->LeaseDetailSP->FieldByName(u"ExpiryDate").AsDate();
  // A term ending on 30 June is followed by an option that begins on 1 July.
  if (from.isValid())
    options.FieldByName(u"OptionDate").SetValue(from.addDays(1));
}

// The option's term becomes the lease's; the lease's date rules follow.
void TLeaseOptionPages::optionExercised() {
  // Runs on both ticking and clearing the box. Clearing returns at once and leaves the lease as it
  // is: the dates it had before are not kept anywhere here, so they cannot be put back.
  TDataSet &option = *LeaseOptionSP;
  if (!option.FieldByName(u"Exercised").AsBoolean())
    return;
  TDataSet &lease = *m_form->LeaseDetailSP;
  // The lease has to be in an editing state before its fields are set. If it is already being
  // edited or inserted it is left in that state, so changes the user has begun carry on together
  // with the new dates.
  if (lease.State() == TDataSetState::dsBrowse)
    lease.Edit();
  // The values are copied as they stand, without a check, so an empty option date empties the
  // lease's date too. Nothing is saved here; the changes stay part of the lease's open edit.
  lease.FieldByName(u"StartDate").SetValue(option.FieldByName(u"OptionDate").Value());
  lease.FieldByName(u"ExpiryDate").SetValue(option.FieldByName(u"ExpiryDate").Value());
}

// Opens a job form for the option's own JobID and for each job the procedure lists for the option.
// It does nothing without a current option, and opens nothing when neither source has a job.
void TLeaseOptionPages::OpenOptionJobs() {
  TDataSet &option = *LeaseOptionSP;
  if (!option.Active() || option.IsEmpty())
    return;
  // The keys are gathered first and the forms opened afterwards, so the option's fields and the
  // procedure's rows have all been read before any form appears.
  std::vector<qint64> jobs;
  if (!option.FieldByName(u"JobID").IsNull())
    jobs.push_back(option.FieldByName(u"JobID").AsLargeInt());
  // A data set local to this call, not one declared on the form: its rows are needed just for this
  // one reading, and it goes away when the method returns.
  TADOStoredProc listed;
  listed.SetConnection(m_form->LeaseConnection);
  listed.SetProcedureName(S("Lease_Option_ListJob_ByLeaseOptionID"));
  OpenWith(listed, {{S("LeaseOptionID"), option.FieldByName(u"LeaseOptionID").Value()}});
  for (listed.First(); !listed.Eof(); listed.Next())
    if (!listed.FieldByName(u"JobID").IsNull())
      jobs.push_back(listed.FieldByName(u"JobID").AsLargeInt());
  for (const qint64 job : jobs)
    OpenRecordFormOnRecord(S("TJobDetailsFrm"), job);
}

// Turns the current option's term into yearly reviews on the review page. It is reached from the
// Create Review button and from a change of the option's expiry date, and returns quietly when
// there is no option.
void TLeaseOptionPages::PopulateReviewActionExecute() {
  TDataSet &option = *LeaseOptionSP;
  if (!option.Active() || option.IsEmpty())
    return;
  const QDate from = option.FieldByName(u"OptionDate").AsDate();
  const QDate to = option.FieldByName(u"ExpiryDate").AsDate();
  // Both ends of the term are needed, so a half-entered option adds nothing. How the years are
  // divided is left to AddYearlyReviews.
  if (from.isValid() && to.isValid())
    m_form->ReviewPage->AddYearlyReviews(from, to);
}

// --- tasks -----------------------------------------------------------------------------

void TLeaseOptionPages::buildTasks() {
  // A new task is dated today by the computer's own clock. The function needs nothing from this
  // object, so it captures nothing.
  Tasks =
      new TChildList(m_form->Session, LeaseTaskSP,
                     {.TableName = S("LeaseTask"),
                      .KeyField = S("LeaseTaskID"),
                      .ParentField = S("LeaseID"),
                      .Noun = S("Task"),
                      .NewActionName = S("AddTaskAction"),
                      .DeleteActionName = S("DeleteTaskAction"),
                      .NewText = S("Add Lease Task"),
                      .DeleteText = S("Delete Lease Task"),
                      .DeleteQuestion = S("Are you sure you would like to delete the selected lease task?"),
                      .DeleteRefusal = S("Failed to delete the selected lease task."),
                      .InitRow = [](TDataSet &row) { row.FieldByName(u"TaskDate").SetValue(QDate::currentDate()); }});
  // Each task has at most one job, in JobID, so a plain link on that field is enough here.
  OpenTaskJobAction = m_form->DeclareLinkAction(
      {.Name = S("OpenTaskJobAction"), .Text = S("Open Job"), .Category = S("TaskGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"), .Source = LeaseTaskSP});
  TPageParts parts = m_form->Parts();
  TaskGrid = parts.Grid({.Name = S("TaskGrid"),
                         .DataSet = LeaseTaskSP,
                         .Columns = {{S("TaskDate"), 100, S("Task Date")},
                                     {S("RequiredDate"), 100, S("Required Date")},
                                     {S("JobID"), 70, S("JobID")},
                                     {.FieldName = S("JobStatusID"),
                                      .Width = 120,
                                      .Caption = S("Status"),
                                      .LookupList = LU_JobStatusSP,
                                      .LookupKey = S("JobStatusID"),
                                      .LookupText = S("JobStatusDescription")},
                                     {S("CompletedDate"), 100, S("Completed Date")}},
                         .Menu = {OpenTaskJobAction}});
  TFormFields f(*m_form->BindingsFor(LeaseTaskSP), m_form);
  // The service types and accounts come from the review page's lookups, not from lists declared
  // here, so ReviewPage must already have them. The service type can be chosen from the drop-down
  // or through a picker button that opens a selection dialog.
  const TBoundField serviceType =
      f.Lookup(S("ServiceTypeID"), S("Service Type"), m_form->ReviewPage->LU_ServiceTypeSP, S("ServiceTypeID"),
               {S("ServiceTypeDesc")}, S("TaskServiceTypeLuCmb"))
          .PickWith(S("PickTaskServiceTypeBtn"), {.ClassName = S("TServiceTypeSelectDlg")});
  TaskServiceTypeLuCmb = serviceType.Editor;
  PickTaskServiceTypeBtn = serviceType.Picker;
  const TBoundField account = f.Lookup(S("AccountID"), S("Account"), m_form->ReviewPage->LU_AccountSP, S("AccountID"),
                                       {S("AccCombined")}, S("TaskAccountLuCmb"));
  TaskAccountLuCmb = account.Editor;
  // The text is worked out from the task's row and not stored by this page. It stands in the same
  // place on the panel as the account drop-down.
  TaskAccountCodeLbl = f.Computed(S("TaskAccountCodeLbl"),
                                  [this](const TDataSet &row) { return LeaseAccountCode(*m_form, row); });
  // The account is chosen, or shown as the code its service type books to.
  const bool editAccount = MainDM && ProgramOptionIsOn(MainDM->GetProgramSetting(S("EditAccount")));
  // Exactly one of the two is shown. The setting is read once, while the form is built, so a
  // change to it shows the next time the form is created. Without a MainDM the setting counts as
  // off and the code label is shown.
  TaskAccountLuCmb->setVisible(editAccount);
  TaskAccountCodeLbl->setVisible(!editAccount);
  // PriorityID is matched to the lookup's JobPriorityID, and ControlledBy to CompanyContactID, so
  // the bound name and the key name differ on purpose. The completed date is disabled on its own,
  // so it stays read-only even while the rest of the panel can be edited.
  QWidget *detail =
      FormBuilder::Form{f.Date(S("TaskDate"), S("Task Date"), S("TaskDatePicker")),
                        br,
                        f.Lookup(S("PriorityID"), S("Priority"), LU_JobPrioritySP, S("JobPriorityID"),
                                 {S("JobPriorityDesc")}, S("TaskPriorityLuCmb")),
                        br,
                        serviceType,
                        br,
                        account,
                        TaskAccountCodeLbl,
                        br,
                        f.Lookup(S("ControlledBy"), S("Controlled By"), m_form->ListControllerSP, S("CompanyContactID"),
                                 {S("FullName")}, S("TaskControlledByLuCmb")),
                        br,
                        f.Date(S("RequiredDate"), S("Required Date"), S("TaskRequiredDatePicker")),
                        br,
                        f.Lookup(S("JobTypeID"), S("Job Type"), LU_JobTypeSP, S("JobTypeID"), {S("JobTypeDesc")},
                                 S("TaskJobTypeLuCmb")),
                        br,
                        f.Lookup(S("JobStatusID"), S("Job Status"), LU_JobStatusSP, S("JobStatusID"),
                                 {S("JobStatusDescription")}, S("TaskJobStatusLuCmb")),
                        br,
                        f.Date(S("CompletedDate"), S("Completed Date"), S("TaskCompletedDatePicker")).Disabled(),
                        br,
                        f.Memo(S("Description"), S("Description"), S("TaskDescriptionMemo"))}
          .Page(S("TaskDetailPnl"));
  m_form->StateRules->Enable(detail, InEditing);
  TaskTS = Column{parts.ListButtons(*Tasks), TaskGrid, detail}.Page(S("TaskTS"));
  m_form->AddDetailsPage(TaskTS, S("Task"), LeaseTaskSP);
}

// --- sub-leases ------------------------------------------------------------------------

void TLeaseOptionPages::buildSubLeases() {
  // No starting values are given for a new sub-lease. Its key, SubLeaseID, is also what its
  // comments and documents hang from.
  SubLeases = new TChildList(m_form->Session, SubLeaseSP,
                             {.TableName = S("SubLease"),
                              .KeyField = S("SubLeaseID"),
                              .ParentField = S("LeaseID"),
                              .Noun = S("SubLease"),
                              .NewActionName = S("AddSubLeaseAction"),
                              .DeleteActionName = S("DeleteSubLeaseAction"),
                              .DeleteQuestion = S("Are you sure you would like to delete the selected sub lease?"),
                              .DeleteRefusal = S("Failed to delete the selected sub lease.")});
  // Signed with the user's contact and dated now; changed or deleted by
  // its author alone.
  SubLeaseCommentAuthors =
      new TAuthoredComments(m_form, SubLeaseCommentSP,
                            {.TableName = S("SubLeaseComment"),
                             .KeyField = S("SubLeaseCommentID"),
                             .ParentField = S("SubLeaseID"),
                             .Noun = S("SubLeaseComment"),
                             .NewActionName = S("AddSubLeaseCommentAction"),
                             .DeleteActionName = S("DeleteSubLeaseCommentAction"),
                             .DeleteQuestion = S("Are you sure you want to delete this comment?"),
                             .Master = SubLeaseSP,
                             .MasterKey = S("SubLeaseID"),
                             .MasterMissing = S("Please insert a sub lease then try again."),
                             .Validated = false},
                            S("CommentDate"));
  // The comment list is made by the authoring object; this member is a second pointer to that same
  // list, kept for the buttons below.
  SubLeaseComments = SubLeaseCommentAuthors->List;
  TPageParts parts = m_form->Parts();
  // Tenant and lease type are stored as keys and shown through the same lookup lists that their
  // editors use.
  SubLeaseGrid = parts.Grid({.Name = S("SubLeaseGrid"),
                             .DataSet = SubLeaseSP,
                             .Columns = {{S("StartDate"), 100, S("Start Date")},
                                         {S("ExpiryDate"), 100, S("Expiry Date")},
                                         {.FieldName = S("CompanyTenantID"),
                                          .Width = 160,
                                          .Caption = S("Tenant"),
                                          .LookupList = ListCompanyTenantSP,
                                          .LookupKey = S("CompanyTenantID"),
                                          .LookupText = S("CompanyTenant")},
                                         {.FieldName = S("LeaseTypeID"),
                                          .Width = 120,
                                          .Caption = S("Lease Type"),
                                          .LookupList = m_form->LU_LeaseTypeSP,
                                          .LookupKey = S("LeaseTypeID"),
                                          .LookupText = S("LeaseTypeDesc")}}});
  TFormFields f(*m_form->BindingsFor(SubLeaseSP), m_form);
  const TBoundField tenant = f.Lookup(S("CompanyTenantID"), S("Company Tenant"), ListCompanyTenantSP,
                                      S("CompanyTenantID"), {S("CompanyTenant")}, S("SubLeaseTenantLuCmb"));
  // The drop-down offers the sub-lease's company's debtors (every one
  // without a company) while it is down.
  SubLeaseTenantLuCmb = tenant.As<TLookupComboBox>();
  // The filter is worked out each time the list drops down, so it follows the current sub-lease
  // and a company chosen a moment ago. A company with the key 12 gives the filter CompanyID = 12.
  // With no sub-lease or no company the filter is empty and every debtor is offered.
  SubLeaseTenantLuCmb->BeforeDropDown = [this] {
    const TField &company = SubLeaseSP->FieldByName(u"CompanyID");
    SubLeaseTenantLuCmb->SetDropDownFilter(
        !SubLeaseSP->Active() || SubLeaseSP->IsEmpty() || company.IsNull()
            ? QString()
            : S("CompanyID = ") + QString::number(company.AsInteger()));
  };
  // The filter is lifted as soon as the list closes, so it applies to choosing and not to showing
  // a tenant already stored.
  SubLeaseTenantLuCmb->AfterCloseUp = [this] { SubLeaseTenantLuCmb->SetDropDownFilter({}); };
  QWidget *detail =
      FormBuilder::Form{f.Lookup(S("CompanyID"), S("Company"), m_form->ListClientSP, S("CompanyID"), {S("CompanyName")},
                                 S("SubLeaseCompanyLuCmb")),
                        br,
                        tenant,
                        br,
                        f.Date(S("StartDate"), S("Start Date"), S("SubLeaseStartDatePicker")),
                        br,
                        f.Date(S("ExpiryDate"), S("Expiry Date"), S("SubLeaseExpiryDatePicker")),
                        br,
                        f.Money(S("RentalAmount"), S("Rental Amount (PA)"), S("RentalAmountEdit")),
                        br,
                        f.Lookup(S("LeaseTypeID"), S("Lease Type"), m_form->LU_LeaseTypeSP, S("LeaseTypeID"),
                                 {S("LeaseTypeDesc")}, S("SubLeaseTypeLuCmb")),
                        br,
                        f.Number(S("PercentageGross"), S("Percentage Gross"), S("PercentageGrossEdit")),
                        br,
                        f.Number(S("PercentageNet"), S("Percentage Net"), S("PercentageNetEdit")),
                        br,
                        f.Memo(S("Description"), S("Description"), S("SubLeaseDescriptionMemo"))}
          .Page(S("SubLeaseDetailPnl"));
  // The handler below clears the tenant whenever the company changes, since a tenant of the former
  // company would otherwise remain although the filtered drop-down no longer offers it. It is held
  // to the editing states so that merely moving between sub-leases clears nothing.
  m_form->StateRules->Enable(detail, InEditing);
  // A new company's debtors are others.
  m_form->DeclareFieldChange(
      SubLeaseSP, {S("CompanyID")}, [this] { SubLeaseSP->FieldByName(u"CompanyTenantID").Clear(); }, InEditing);

  SubLeaseCommentGrid = parts.Grid({.Name = S("SubLeaseCommentGrid"),
                                    .DataSet = SubLeaseCommentSP,
                                    .Columns = {{S("CommentDate"), 130, S("Date")},
                                                {.FieldName = S("CompanyContactID"),
                                                 .Width = 160,
                                                 .Caption = S("Entered By"),
                                                 .LookupList = ListAllContactSP,
                                                 .LookupKey = S("CompanyContactID"),
                                                 .LookupText = S("FullName")}}});
  // Comments need their own bindings: they are rows of a second data set, with a current row apart
  // from that of the sub-lease.
  TFormFields c(*m_form->BindingsFor(SubLeaseCommentSP), m_form);
  const TBoundField memo = c.Memo(S("Comment"), QString(), S("SubLeaseCommentMemo"));
  // The authoring object is created before the memo exists, because the bindings and the layout
  // come later, so its editor is handed over here.
  SubLeaseCommentAuthors->Editor = memo.As<QPlainTextEdit>();
  QWidget *comments =
      Column{parts.ListButtons(*SubLeaseComments), SubLeaseCommentGrid, memo}.Page(S("SubLeaseCommentTS"));
  // Here the whole page follows the editing state, including the buttons and the grid, and not
  // just the memo.
  m_form->StateRules->Enable(comments, InEditing);
  QWidget *pages = detailAndDocuments("SubLeasePageCtrl", detail, S("Sub Lease Detail"), SubLeaseDocumentTS,
                                      "SubLeaseDocumentTS", S("Sub Lease Documents"), SubLeaseDocument, dtSubLease,
                                      "SubLeaseDocument", SubLeaseSP, "SubLeaseID");
  OpenSubLeaseDocumentDetailAction = DeclareOpenDocumentAction(*m_form, SubLeaseDocument, S("SubLeaseDocumentGrid"),
                                                               S("OpenSubLeaseDocumentDetailAction"));
  // The comments are laid out below the detail and document tabs, not as a third tab, so they stay
  // in view whichever tab is open.
  SubLeaseTS = Column{parts.ListButtons(*SubLeases), SubLeaseGrid, pages, S("Sub Lease Comments"), comments}.Page(
      S("SubLeaseTS"));
  m_form->AddDetailsPage(SubLeaseTS, S("Sub Lease"), SubLeaseSP);
}
