/*
 * Keeps a lease's rent reviews and the charges of each review, and shows them as an editable list
 * and as a read-only summary table. Much of the arithmetic is left to stored procedures: the code
 * posts pending rows, calls the procedure, then requeries the charges to show what it wrote, and
 * that order matters throughout. Reviews are added singly by the user or yearly from the lease's
 * term, both through AddReview. The constructor creates the datasets and the review list first,
 * then the controls bound to them, then the field rules.
 */
#include "LeaseReviewPage.h"

#include "FrmLease.h"
#include "LeaseTerms.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DlgServiceTypeSelect.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "DocumentTypes.h"
#include "FormBuilder.h"
#include "FrmDocument.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "RowColours.h"
#include "StateRightsTable.h"
#include "Savepoint.h"
#include "Utf8.h"

#include <QAction>
#include <algorithm>
#include <QHeaderView>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <map>

using namespace FormBuilder;

namespace {

// The ReviewTypeID whose charges carry a percentage. With any other type the percentage editor is
// disabled and reviewTypeChosen resets the value to zero.
constexpr int kPercentageReview = 2;
// Written to each new review by InitRow. ReviewStatusColour has no case for it, so new reviews
// take the default blue.
constexpr int kNewReviewStatus = 3;
// The rent of a lease's first review is reviewed by this type.
constexpr int kFirstRentReviewType = 3;

// Where a summary field's part starts: the last "Type", "Value" or
// "Percent" of its name (a charge may have one of the words in its own
// name); -1 when none.
struct TFieldPart {
  // Starts at -1 so that a word found at position 0 still counts as later than nothing.
  qsizetype At = -1;
  TReviewSummaryColumn::Kind Kind = TReviewSummaryColumn::Kind::Text;
  int Width = 0;
};

// The rightmost word decides, whatever the order of the table. In "RentTypeValue", "Type" is at 4
// and "Value" at 8, so the field is a currency whose group is "RentType". The search is case
// sensitive.
TFieldPart SummaryFieldPart(const QString &name) {
  TFieldPart best;
  const struct {
    const char *word;
    TReviewSummaryColumn::Kind kind;
    int width;
  } parts[] = {{"Type", TReviewSummaryColumn::Kind::Text, 10},
               {"Value", TReviewSummaryColumn::Kind::Currency, 6},
               {"Percent", TReviewSummaryColumn::Kind::Percent, 6}};
  for (const auto &part : parts) {
    const qsizetype at = name.lastIndexOf(QLatin1String(part.word));
    if (at >= 0 && at > best.At)
      best = {at, part.kind, part.width};
  }
  return best;
}

// An empty value stays empty rather than turning into a zero amount. Text that can't be parsed
// counts as zero, which shows as a zero amount for a currency and as a blank cell for a
// percentage.
QString SummaryText(const QString &value, TReviewSummaryColumn::Kind kind) {
  if (value.isEmpty())
    return value;
  switch (kind) {
  case TReviewSummaryColumn::Kind::Currency:
    return TMoney::Parse(value).value_or(TMoney()).ToString();
  case TReviewSummaryColumn::Kind::Percent: {
    // "0.0000;": four places, zero shown empty.
    const TMoney percent = TMoney::Parse(value).value_or(TMoney());
    return percent == TMoney() ? QString() : percent.ToString();
  }
  case TReviewSummaryColumn::Kind::Text:
    break;
  }
  return value;
}

} // namespace

// Everything but 1 and 2 is blue, including the 0 that a null status converts to. Callers lighten
// the colour before using it as a background.
QColor ReviewStatusColour(int reviewStatusID) {
  switch (reviewStatusID) {
  case 1:
    return Qt::white;
  case 2:
    return Qt::green;
  default:
    return Qt::blue;
  }
}

// The service type comes from the given row, the site and tenant from the lease. The result is
// empty without MainDM or a lease record, so labels can ask for it at any time.
QString LeaseAccountCode(TLeaseFrm &form, const TDataSet &row) {
  if (!MainDM)
    return {};
  const TDataSet &lease = *form.LeaseDetailSP;
  if (!lease.Active() || lease.IsEmpty())
    return {};
  return MainDM->CalculateAccountCode(row.FieldByName(u"ServiceTypeID").AsInteger(),
                                      lease.FieldByName(u"SiteID").AsInteger(), 0,
                                      lease.FieldByName(u"CompanyTenantID").AsInteger());
}

// Accepts "True" in any case, with surrounding blanks, or "1". Everything else, such as "yes" or a
// setting with no text, is off.
bool LeaseProgramFlag(const QString &option) {
  if (!MainDM)
    return false;
  const QString value = MainDM->GetProgramSetting(option).trimmed();
  return value.compare(S("True"), Qt::CaseInsensitive) == 0 || value == S("1");
}

// Two fixed columns come first, then one for each field whose name holds a known word, in the
// order given. "RentValue" becomes the group "Rent" with the title "Annual", and "RentPercent" the
// same group with the title "Percent". Fields without such a word get no column.
std::vector<TReviewSummaryColumn> ReviewSummaryColumns(const QStringList &fieldNames) {
  std::vector<TReviewSummaryColumn> columns{{S("ReviewDate"), 15, S("Review Date"), {}},
                                            {S("ReviewStatusDesc"), 15, S("Status"), {}}};
  for (const QString &name : fieldNames) {
    // The date and status description already have the fixed columns, and the two IDs are not for
    // display. Without this test "ReviewStatusID" and its like would depend on the word search to
    // be left out.
    if (name == u"LeaseReviewID" || name == u"ReviewDate" || name == u"ReviewStatusID" || name == u"ReviewStatusDesc")
      continue;
    const TFieldPart part = SummaryFieldPart(name);
    if (part.At < 0)
      continue;
    const QString group = name.left(part.At);
    const QString title = part.Kind == TReviewSummaryColumn::Kind::Currency ? S("Annual") : name.mid(part.At);
    columns.push_back({name, part.Width, title, group, part.Kind});
  }
  return columns;
}

// Writes one tab-separated line per column, so "RentValue" gives RentValue, 6, Annual, F, Rent.
// Title and group are filled in by a single arg call, so a percent sign followed by a digit in the
// title is not taken for the group's placeholder.
QString BuildReviewSummaryColumns(const QStringList &fieldNames) {
  QString text;
  for (const TReviewSummaryColumn &column : ReviewSummaryColumns(fieldNames))
    text += QStringLiteral("%1\t%2\t%3\tF\t%4\r\n").arg(column.Field).arg(column.Width).arg(column.Title, column.Group);
  return text;
}

TLeaseReviewPage::TLeaseReviewPage(TLeaseFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("LeaseReviewPage"));
  LU_ReviewStatusSP = form->DeclareLookup("LU_ReviewStatusSP", "LU_ReviewStatus_All");
  LU_ReviewTypeSP = form->DeclareLookup("LU_ReviewTypeSP", "LU_ReviewType_All");
  LU_ServiceTypeSP = form->DeclareLookup("LU_ServiceTypeSP", "LU_ServiceType_All");
  LU_AccountSP = form->DeclareLookup("LU_AccountSP", "LU_Account_All");
  LeaseReviewSP = form->DeclareRecordDataSet("LeaseReviewSP", "Lease_Review_ByLeaseID");
  // The charges are a detail of the current review, so moving in the review list changes which
  // charges the rest of this class reads and edits.
  LeaseReviewChargeSP = form->DeclareDetailDataSet("LeaseReviewChargeSP", "Lease_ReviewCharge_ByLeaseReviewID",
                                                   LeaseReviewSP, "LeaseReviewID");
  Reviews = new TChildList(form->Session, LeaseReviewSP,
                           {.TableName = S("LeaseReview"),
                            .KeyField = S("LeaseReviewID"),
                            .ParentField = S("LeaseID"),
                            .Noun = S("Review"),
                            .NewActionName = S("AddReviewAction"),
                            .DeleteActionName = S("DeleteReviewAction"),
                            .NewText = S("Add Lease Review"),
                            .DeleteText = S("Delete Lease Review"),
                            .DeleteQuestion = S("Are you sure you would like to delete the selected lease review?"),
                            .DeleteRefusal = S("Failed to delete the selected lease review."),
                            .InitRow =
                                [this](TDataSet &row) {
                                  // These are defaults only: AddReview writes its own date and
                                  // ChargeFee into the row after appending it. The controller is
                                  // copied from the lease only when the lease has one.
                                  row.FieldByName(u"ReviewDate").SetValue(QDate::currentDate());
                                  row.FieldByName(u"ReviewStatusID").SetValue(kNewReviewStatus);
                                  const TField &controller = m_form->LeaseDetailSP->FieldByName(u"ControlledBy");
                                  if (!controller.IsNull())
                                    row.FieldByName(u"ControlledBy").SetValue(controller.Value());
                                  row.FieldByName(u"IgnoreFee").SetValue(false);
                                  row.FieldByName(u"ChargeFee").SetValue(false);
                                },
                            .AddRows = [this] { AddReviewActionExecute(); },
                            .DeleteWith = [this](TDataSet &row) { deleteReview(row); }});
  AddReviewAction = Reviews->NewAction;
  DeleteReviewAction = Reviews->DeleteAction;
  AddReviewAction->setToolTip(S("Add Lease Review"));
  DeleteReviewAction->setToolTip(S("Delete Lease Review"));

  // Review charges are made by the server; the user edits them.
  ChainEvent(LeaseReviewChargeSP->BeforePost, [this](TDataSet &row) {
    // A charge that fails validation is stopped by Abort, so RowChecked is reached only for a row
    // that passed. This also applies to charges the code posts itself, as in AddReview.
    if (!m_form->Session->Host()->ValidateRow(row, S("LeaseReviewCharge")))
      Abort();
    m_form->Session->Host()->RowChecked();
  });
  ChainEvent(LeaseReviewChargeSP->AfterPost, [this](TDataSet &) { chargePosted(); });
  build();
  declareRules();
}

// --- layout ---------------------------------------------------------------------------

void TLeaseReviewPage::build() {
  TPageParts parts = m_form->Parts();
  // The job forms open with the main window's right, and only on a job.
  OpenReviewJobAction = m_form->DeclareLinkAction(
      {.Name = S("OpenReviewJobAction"), .Text = S("Open Job"), .Category = S("ReviewGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"), .Source = LeaseReviewSP});
  // The same form and the same right as the action above, but opened on the FeeID of the review
  // instead of its JobID.
  OpenReviewFeeJobAction = m_form->DeclareLinkAction(
      {.Name = S("OpenReviewFeeJobAction"), .Text = S("Open Fee Job"), .Category = S("ReviewGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("FeeID"), .Right = S("OpenJobDetailsAction"), .Source = LeaseReviewSP});
  ReviewGrid = parts.Grid({.Name = S("ReviewGrid"),
                           .DataSet = LeaseReviewSP,
                           .Columns = {{S("ReviewDate"), 100, S("Review Date")},
                                       {.FieldName = S("ReviewStatusID"),
                                        .Width = 120,
                                        .Caption = S("Status"),
                                        .LookupList = LU_ReviewStatusSP,
                                        .LookupKey = S("ReviewStatusID"),
                                        .LookupText = S("ReviewStatusDesc")},
                                       {S("JobID"), 70, S("Job ID")},
                                       {S("FeeID"), 70, S("Fee Job ID")},
                                       {S("C_FeeAmount"), 90, S("Fee Amount")}},
                           .Menu = {OpenReviewJobAction, OpenReviewFeeJobAction}});
  // Black on the status's colour, lightened; the selected row bold.
  new TRowColours(ReviewGrid, [this](int row, int) {
    // A row outside the loaded records keeps black text and no background, which avoids reading a
    // status that isn't there.
    TCellColours colours;
    colours.Text = Qt::black;
    if (LeaseReviewSP->Active() && row >= 0 && row < LeaseReviewSP->RecordCount())
      colours.Background = m_form->LightenColor(ReviewStatusColour(
          LeaseReviewSP->ValueAt(row, LeaseReviewSP->FieldByName(u"ReviewStatusID").Index()).toInt()));
    return colours;
  });

  TFormFields r(*m_form->BindingsFor(LeaseReviewSP), m_form);
  const TBoundField comment = r.Memo(S("Comment"), S("Comment"), S("ReviewCommentMemo"));
  ReviewDetailTS = FormBuilder::Form{r.Date(S("ReviewDate"), S("Review Date"), S("ReviewDatePicker")),
                                     br,
                                     r.Date(S("NoticeDate"), S("Notice Required Date"), S("NoticeDatePicker")),
                                     br,
                                     r.Date(S("NoticeSentDate"), S("Notice Sent Date"), S("NoticeSentDatePicker")),
                                     br,
                                     r.Lookup(S("ReviewStatusID"), S("Review Status"), LU_ReviewStatusSP,
                                              S("ReviewStatusID"), {S("ReviewStatusDesc")}, S("ReviewStatusLuCmb")),
                                     br,
                                     r.Lookup(S("ControlledBy"), S("Controlled By"), m_form->ListControllerSP,
                                              S("CompanyContactID"), {S("FullName")}, S("ReviewControlledByLuCmb")),
                                     br,
                                     r.Date(S("ResponseReceived"), S("Response Received"), S("ResponseReceivedPicker")),
                                     br,
                                     r.Date(S("ResponseRequired"), S("Response Required"), S("ResponseRequiredPicker")),
                                     br,
                                     r.Check(S("ChargeFee"), S("Charge Review Fee"), S("ChargeFeeCB")),
                                     br,
                                     r.Check(S("IgnoreFee"), S("Ignore Fee"), S("ReviewIgnoreFeeCB")),
                                     br,
                                     comment}
                       .Page(S("ReviewDetailTS"));
  m_form->StateRules->Enable(ReviewDetailTS, InEditing);

  ReviewChargeGrid = parts.Grid({.Name = S("ReviewChargeGrid"),
                                 .DataSet = LeaseReviewChargeSP,
                                 .Columns = {{.FieldName = S("ChargeTypeID"),
                                              .Width = 180,
                                              .Caption = S("Charge Type"),
                                              .LookupList = m_form->LU_ChargeTypeSP,
                                              .LookupKey = S("ChargeTypeID"),
                                              .LookupText = S("cChargeType")}}});
  // A second set of bindings, for the charge in view. Fields of the review go through r and those
  // of the charge through c; the two datasets share names such as Comment, so a mix-up would still
  // find a field but edit the wrong row.
  TFormFields c(*m_form->BindingsFor(LeaseReviewChargeSP), m_form);
  const TBoundField percentage = c.Number(S("ReviewPercentage"), S("%"), S("ReviewPercentageEdit"));
  ReviewPercentageEdit = percentage.Editor;
  auto *cpi = c.Computed(S("ReviewCPIPercentLbl"),
                         [](const TDataSet &row) { return row.FieldByName(u"C_CPIPercent").AsCurrency().ToString(); });
  auto *monthly = c.Computed(S("ReviewMonthlyLbl"), [](const TDataSet &row) {
    return row.FieldByName(u"C_MonthlyValue").AsCurrency().ToString();
  });
  const TBoundField serviceType =
      c.Lookup(S("ServiceTypeID"), S("Service Type"), LU_ServiceTypeSP, S("ServiceTypeID"), {S("ServiceTypeDesc")},
               S("ReviewServiceTypeLuCmb"))
          .PickWith(S("PickReviewServiceTypeBtn"), {.ClassName = S("TServiceTypeSelectDlg")});
  ReviewServiceTypeLuCmb = serviceType.Editor;
  PickReviewServiceTypeBtn = serviceType.Picker;
  const TBoundField account = c.Lookup(S("AccountID"), S("Account"), LU_AccountSP, S("AccountID"),
                                       {S("AccCombined")}, S("ReviewAccountLuCmb"));
  ReviewAccountLuCmb = account.Editor;
  // Worked out from the charge's service type and the lease's site and tenant, so it is displayed
  // and can't be edited.
  ReviewAccountCodeLbl = c.Computed(S("ReviewAccountCodeLbl"),
                                    [this](const TDataSet &row) { return LeaseAccountCode(*m_form, row); });
  // The account is chosen, or shown as the code its service type books to.
  const bool editAccount = MainDM && ProgramOptionIsOn(MainDM->GetProgramSetting(S("EditAccount")));
  // Exactly one of the two is visible. Without MainDM it is the label, and LeaseAccountCode then
  // gives it no text.
  ReviewAccountLuCmb->setVisible(editAccount);
  ReviewAccountCodeLbl->setVisible(!editAccount);
  // The charge type is locked, since the charges are created by the server. Choosing a review type
  // runs reviewTypeChosen, and only while editing.
  QWidget *chargeDetail =
      FormBuilder::Form{c.Lookup(S("ChargeTypeID"), S("Charge Type"), m_form->LU_ChargeTypeSP, S("ChargeTypeID"),
                                 {S("cChargeType")}, S("ReviewChargeTypeLuCmb"))
                            .Disabled(),
                        br,
                        c.Lookup(S("ReviewTypeID"), S("Review Type"), LU_ReviewTypeSP, S("ReviewTypeID"),
                                 {S("ReviewTypeDesc")}, S("ReviewTypeLuCmb"))
                            .WhenChosen([this](const QVariant &) { reviewTypeChosen(); }, InEditing),
                        br,
                        percentage,
                        br,
                        c.Money(S("ReviewValue"), S("Annual"), S("ReviewValueEdit")),
                        S("(Ex Tax)"),
                        br,
                        S("CPI %"),
                        cpi,
                        br,
                        S("Monthly"),
                        monthly,
                        S("(Ex Tax)"),
                        br,
                        account,
                        ReviewAccountCodeLbl,
                        br,
                        serviceType,
                        br,
                        c.Check(S("YearCharge"), S("Charge yearly in advance"), S("YearChargeCB")),
                        br,
                        c.Memo(S("Comment"), S("Comment"), S("ReviewChargeCommentMemo"))}
          .Page(S("ReviewChargeDetailPnl"));
  m_form->StateRules->Enable(chargeDetail, InEditing);
  ReviewChargeTS = Column{ReviewChargeGrid, chargeDetail}.Page(S("ReviewChargeTS"));

  ReviewDetailPages = new QTabWidget(m_form);
  ReviewDetailPages->setObjectName(S("ReviewDetailPages"));
  ReviewDetailPages->addTab(ReviewDetailTS, S("Review Detail"));
  // The count is a placeholder until showChargeCaption sets it from the loaded charges.
  ReviewDetailPages->addTab(ReviewChargeTS, S("Review Charge (0)"));
  ReviewDocumentTS = new QWidget;
  ReviewDocumentTS->setObjectName(S("ReviewDocumentTS"));
  ReviewDetailPages->addTab(ReviewDocumentTS, S("Documents (0)"));
  ReviewDocument = new TDocument(m_form, {.Kind = dtLeaseReview,
                                          .Name = S("ReviewDocument"),
                                          .IsPrimary = false,
                                          .Page = ReviewDocumentTS,
                                          .Master = LeaseReviewSP,
                                          .MasterKey = S("LeaseReviewID")});
  OpenReviewDocumentAction = DeclareOpenDocumentAction(*m_form, ReviewDocument, S("ReviewDocumentGrid"),
                                                       S("OpenReviewDocumentAction"));
  QWidget *details = Column{parts.ListButtons(*Reviews), ReviewGrid, ReviewDetailPages}.Page(S("ReviewDetailsTS"));

  // The summary has a column set that depends on the data, so it uses a plain item model that
  // ShowSummary rebuilds, not a dataset. Editing is switched off, which leaves the double click
  // free to open the review.
  ReviewSummary = new QStandardItemModel(this);
  ReviewSummaryGrid = new QTableView(m_form);
  ReviewSummaryGrid->setObjectName(S("ReviewSummaryGrid"));
  ReviewSummaryGrid->setModel(ReviewSummary);
  ReviewSummaryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ReviewSummaryGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  connect(ReviewSummaryGrid, &QTableView::doubleClicked, this,
          [this](const QModelIndex &index) { summaryDoubleClicked(index.row()); });
  ReviewSummaryTS = Column{ReviewSummaryGrid}.Page(S("ReviewSummaryTS"));

  ReviewTS = new QTabWidget(m_form);
  ReviewTS->setObjectName(S("ReviewTS"));
  ReviewTS->addTab(details, S("Details"));
  ReviewTS->addTab(ReviewSummaryTS, S("Summary"));
  // The summary is built each time its tab is entered. Changes made on the Details tab therefore
  // appear on the next visit.
  connect(ReviewTS, &QTabWidget::currentChanged, this, [this](int index) {
    if (ReviewTS->widget(index) == ReviewSummaryTS)
      RunGuarded(m_form, [this] { ShowSummary(); });
  });
  connect(ReviewDetailPages, &QTabWidget::currentChanged, this, [this](int) {
    RunGuarded(m_form, [this] {
      // Pending edits are settled before anything else, parents before children, so that the
      // procedure below works on the charge types and reviews as the user left them.
      for (TDataSet *list : {static_cast<TDataSet *>(m_form->LeaseChargeTypeSP), static_cast<TDataSet *>(LeaseReviewSP),
                             static_cast<TDataSet *>(LeaseReviewChargeSP)})
        if (list->Active())
          list->CheckBrowseMode();
      // The charges are populated only for a lease that has a key and is being edited. Looking
      // through the tabs in browse mode calls no procedure.
      if (ReviewDetailPages->currentWidget() == ReviewChargeTS && m_form->FormState != fsBrowse &&
          m_form->PrimaryID > 0) {
        m_form->Session->Call(S("Lease_PopulateReviewCharge_ByLease"), {{S("LeaseID"), m_form->PrimaryID}});
        // The procedure works on the server, so the open dataset shows its rows only after a
        // requery.
        if (LeaseReviewChargeSP->Active())
          LeaseReviewChargeSP->Requery();
      }
    });
  });
  // On a page of its own, which scrolls when small: the pages' height
  // follows their width, and the form's own scrolling would not settle on
  // one.
  m_form->AddDetailsPage(Column{ReviewTS}.Page(S("ReviewPageTS")), S("Review"), LeaseReviewSP);

  // Reading, inserting and removing are the events that change the number of charges, so all three
  // refresh the caption.
  connect(LeaseReviewChargeSP, &TDataSet::dataSetReset, this, [this] { showChargeCaption(); });
  connect(LeaseReviewChargeSP, &TDataSet::rowInserted, this, [this] { showChargeCaption(); });
  connect(LeaseReviewChargeSP, &TDataSet::rowRemoved, this, [this] { showChargeCaption(); });
  // A review's percentage belongs to a charge reviewed by a percentage; the
  // charges' panel has something to show only with a review.
  m_form->DeclareStateRights()->Add(
      {{.Target = ReviewPercentageEdit,
        .In = InEditing,
        .RowOf = LeaseReviewChargeSP,
        .Also = [this] { return LeaseReviewChargeSP->FieldByName(u"ReviewTypeID").AsInteger() == kPercentageReview; }},
       {.Target = ReviewChargeTS, .RowOf = LeaseReviewSP}});
}

// A closed dataset counts as 0. The tab is found through its widget, so the caption stays right if
// the tabs are reordered.
void TLeaseReviewPage::showChargeCaption() {
  const int count = LeaseReviewChargeSP->Active() ? LeaseReviewChargeSP->RecordCount() : 0;
  ReviewDetailPages->setTabText(ReviewDetailPages->indexOf(ReviewChargeTS),
                                S("Review Charge (") + QString::number(count) + S(")"));
}

// --- rules -----------------------------------------------------------------------------

void TLeaseReviewPage::declareRules() {
  // The response is due 30 days after the notice was sent: a notice of 1 March gives 31 March.
  // Clearing the notice date leaves the response date as it was.
  m_form->DeclareFieldChange(
      LeaseReviewSP, {S("NoticeSentDate")},
      [this] {
        const QDate sent = LeaseReviewSP->FieldByName(u"NoticeSentDate").AsDate();
        if (sent.isValid())
          LeaseReviewSP->FieldByName(u"ResponseRequired").SetValue(sent.addDays(30));
      },
      InEditing);
  // The yearly reviews depend on several values that the user may enter in any order, so each of
  // them tries again. PopulateYearlyReviews returns at once when a review exists, which keeps
  // repeated triggers from adding more.
  m_form->DeclareFieldChange(
      {S("StartDate"), S("ExpiryDate"), S("RentPA")}, [this] { PopulateYearlyReviews(); }, InEditing);
  m_form->DeclareFieldChange(
      m_form->LeaseChargeTypeSP, {S("ChargeTypeID")}, [this] { PopulateYearlyReviews(); }, InEditing);
}

// A percentage left over from an earlier choice must not stay on a charge of another type.
// Changing from type 2 with 5 percent to type 3 sets the percentage to 0, while choosing type 2
// keeps it. The row is left unposted, for the user to go on editing.
void TLeaseReviewPage::reviewTypeChosen() {
  TDataSet &charges = *LeaseReviewChargeSP;
  if (!charges.Active() || charges.IsEmpty())
    return;
  const int type = charges.FieldByName(u"ReviewTypeID").AsInteger();
  if (type == kPercentageReview)
    return;
  // A row already in edit or insert stays as it is; only a browsed row has to be opened before its
  // field can be set.
  if (charges.State() == TDataSetState::dsBrowse)
    charges.Edit();
  charges.FieldByName(u"ReviewPercentage").SetValue(0);
}

// A posted charge changes the amounts of the reviews after it.
void TLeaseReviewPage::chargePosted() {
  // The flag stops a charge posted during the recalculation from starting another one. A lease
  // without a key has nothing on the server to calculate.
  if (m_calculating || m_form->PrimaryID < 1)
    return;
  m_calculating = true;
  // Clears the flag on every way out, including an exception. Otherwise one failed call would
  // switch off recalculation for the rest of the form's life.
  const auto done = qScopeGuard([this] { m_calculating = false; });
  m_form->Session->Call(S("Lease_CalculateReviewCharge_ByLeaseID"), {{S("LeaseID"), m_form->PrimaryID}});
  // The key is taken before the requery, which loses the position, so that the user returns to the
  // same charge afterwards.
  const QVariant key = LeaseReviewChargeSP->FieldByName(u"LeaseReviewChargeID").Value();
  LeaseReviewChargeSP->Requery();
  LeaseReviewChargeSP->Locate(S("LeaseReviewChargeID"), key);
}

// The charges go with their review or not at all.
void TLeaseReviewPage::deleteReview(TDataSet &row) {
  static const QByteArray kSavepoint("lease_review_delete");
  TADOConnection &connection = *m_form->LeaseConnection;
  // Read first, because the row and its key are gone once it is deleted.
  const QVariant key = row.FieldByName(u"LeaseReviewID").Value();
  // The savepoint limits the undo to this deletion; the other changes of the lease's edit survive
  // a failure.
  SetSavepoint(connection, kSavepoint);
  try {
    // The charges are removed by the server before the review row they belong to. If either step
    // throws, both are undone.
    m_form->Session->Call(S("Lease_Review_RemoveCharge"), {{S("LeaseReviewID"), key}});
    row.Delete();
  } catch (...) {
    // The requery brings back the charges that the rollback restored. The exception is then
    // rethrown, so the caller still learns that the deletion failed.
    RollbackToSavepoint(connection, kSavepoint);
    if (LeaseReviewChargeSP->Active())
      LeaseReviewChargeSP->Requery();
    throw;
  }
  ReleaseSavepoint(connection, kSavepoint);
}

// --- adding reviews ---------------------------------------------------------------------

bool TLeaseReviewPage::AddReview(bool chargeFee, QDate date) {
  // Returns false only when posting the review is aborted; other exceptions pass to the caller. A
  // review with others beside it copies the previous charges, while the first one takes its
  // charges from the lease.
  TDataSet &reviews = *LeaseReviewSP;
  reviews.CheckBrowseMode();
  reviews.Append();
  reviews.FieldByName(u"ReviewDate").SetValue(date);
  reviews.FieldByName(u"ChargeFee").SetValue(chargeFee);
  try {
    reviews.Post();
  } catch (const EAbort &) {
    return false;
  }
  // The key is read after the post, when the review exists for the procedures below.
  const QVariant review = reviews.FieldByName(u"LeaseReviewID").Value();
  // The count includes the review just posted, so more than one means there is an earlier one to
  // copy from. Copying comes before calculating, because the calculation needs the charges in
  // place.
  if (reviews.RecordCount() > 1) {
    m_form->Session->Call(S("Lease_CopyPreviousCharge_ByLeaseReviewID"), {{S("LeaseReviewID"), review}});
    m_form->Session->Call(S("Lease_CalculateReviewCharge_ByLeaseID"), {{S("LeaseID"), m_form->PrimaryID}});
    if (LeaseReviewChargeSP->Active())
      LeaseReviewChargeSP->Requery();
    return true;
  }
  // A charge type still being edited has to be posted first, or the procedure would populate the
  // review without it.
  m_form->LeaseChargeTypeSP->CheckBrowseMode();
  m_form->Session->Call(S("Lease_PopulateReviewCharge_ByLease"), {{S("LeaseID"), m_form->PrimaryID}});
  TDataSet &charges = *LeaseReviewChargeSP;
  if (!charges.Active())
    return true;
  charges.Requery();
  // Only the charge of type 1 is given the lease's rent, with review type 3 and a percentage of 0.
  // A lease with RentPA of 24,000 starts with a ReviewValue of 24,000. If no such charge was
  // populated, the others stay as the server made them.
  if (charges.Locate(S("ChargeTypeID"), 1)) {
    charges.Edit();
    charges.FieldByName(u"ReviewTypeID").SetValue(kFirstRentReviewType);
    charges.FieldByName(u"ReviewPercentage").SetValue(0);
    charges.FieldByName(u"ReviewValue").SetValue(m_form->LeaseDetailSP->FieldByName(u"RentPA").Value());
    // Posting goes through the handlers set in the constructor: the charge is validated, then
    // chargePosted recalculates and requeries. An abort here is outside the try block and leaves
    // this method as an exception.
    charges.Post();
  }
  return true;
}

// Proposes a date and adds one review. With existing reviews it is 12 months after the latest, so
// 1 July 2024 leads to 1 July 2025; the first review falls on the lease's start. Today is used
// when there is no valid date to go by.
void TLeaseReviewPage::AddReviewActionExecute() {
  TDataSet &reviews = *LeaseReviewSP;
  const bool had = reviews.Active() && !reviews.IsEmpty();
  QDate date;
  if (had) {
    QDate last;
    const int field = reviews.FieldByName(u"ReviewDate").Index();
    // Every row is compared because the latest date need not be on the last row. Rows without a
    // date are passed over.
    for (int row = 0; row < reviews.RecordCount(); ++row) {
      const QDate d = reviews.ValueAt(row, field).toDate();
      if (d.isValid() && (!last.isValid() || d > last))
        last = d;
    }
    date = last.isValid() ? last.addMonths(12) : QDate::currentDate();
  } else {
    date = m_form->LeaseDetailSP->FieldByName(u"StartDate").AsDate();
    if (!date.isValid())
      date = QDate::currentDate();
  }
  // The first review is added without a fee and later ones with it. When the post was aborted, the
  // tabs and focus stay where they are.
  if (!AddReview(had, date))
    return;
  // Index 0 is the Details tab, added first in build. Both tab levels are set before the focus,
  // since the date picker has to be on a visible page to receive it.
  ReviewTS->setCurrentIndex(0);
  ReviewDetailPages->setCurrentWidget(ReviewDetailTS);
  if (QWidget *picker = ReviewDetailTS->findChild<QWidget *>(S("ReviewDatePicker")))
    picker->setFocus();
}

// Compares whole dates, so a review one day away doesn't count. It reads the rows without moving
// the current record.
bool TLeaseReviewPage::hasReviewOn(QDate date) {
  TDataSet &reviews = *LeaseReviewSP;
  const int field = reviews.FieldByName(u"ReviewDate").Index();
  for (int row = 0; row < reviews.RecordCount(); ++row)
    if (reviews.ValueAt(row, field).toDate() == date)
      return true;
  return false;
}

// The expiry day belongs to the term, hence the added day. From 1 January 2024 to 31 December 2026
// the difference runs to 1 January 2027, which is three years, and reviews fall on 1 January 2024,
// 2025 and 2026.
void TLeaseReviewPage::AddYearlyReviews(QDate from, QDate to) {
  if (!from.isValid() || !to.isValid())
    return;
  const int years = CalendarDifference(from, to.addDays(1)).Years;
  for (int i = 0; i < years; ++i) {
    // Each date is counted from the start, not from the previous review. A start of 29 February
    // 2024 gives 28 February 2025 but 29 February again in 2028; adding year by year would stay on
    // the 28th.
    const QDate date = from.addMonths(12 * i);
    // A date that already has a review is skipped. The year of the start carries no fee, and the
    // first aborted post ends the loop.
    if (!hasReviewOn(date) && !AddReview(i > 0, date))
      return;
  }
}

// Fills an empty review list from the lease's term, if the PopulateLeaseReview setting is on. It
// is called after each change of a relevant field, so it returns quietly until the values it needs
// are there.
void TLeaseReviewPage::PopulateYearlyReviews() {
  TDataSet &reviews = *LeaseReviewSP;
  if (!reviews.Active() || !reviews.IsEmpty() || !LeaseProgramFlag(S("PopulateLeaseReview")))
    return;
  TDataSet &chargeRows = *m_form->LeaseChargeTypeSP;
  // Posts a charge type still being entered before the test below asks whether the lease has any.
  if (chargeRows.Active())
    chargeRows.CheckBrowseMode();
  const TDataSet &lease = *m_form->LeaseDetailSP;
  const QDate start = lease.FieldByName(u"StartDate").AsDate();
  // Needs a start date, at least one charge type and a rent of 1 or more; a rent of 0.50 adds
  // nothing.
  if (!start.isValid() || lease.FieldByName(u"RentPA").AsCurrency() < TMoney::FromInt(1) || !chargeRows.Active() ||
      chargeRows.IsEmpty())
    return;
  const QDate expiry = lease.FieldByName(u"ExpiryDate").AsDate();
  // Without an expiry there is no term to divide into years, so a single review without a fee is
  // added on the start date.
  if (!expiry.isValid()) {
    if (!hasReviewOn(start))
      AddReview(false, start);
    return;
  }
  AddYearlyReviews(start, expiry);
}

// --- summary ----------------------------------------------------------------------------

void TLeaseReviewPage::ShowSummary() {
  // Settles a charge being edited, because the summary is read from the server and not from the
  // open dataset.
  if (LeaseReviewChargeSP->Active())
    LeaseReviewChargeSP->CheckBrowseMode();
  // Model and keys are emptied together, since row n of the table is opened through key n. For a
  // lease without a key both stay empty.
  ReviewSummary->clear();
  m_summaryKeys.clear();
  if (m_form->PrimaryID < 1)
    return;
  TADOStoredProc rows;
  rows.SetConnection(m_form->LeaseConnection);
  rows.SetProcedureName(S("Lease_ReviewSummary_ByLeaseID"));
  OpenWith(rows, {{S("LeaseID"), m_form->PrimaryID}});
  // Pivot: a row per review, a field per column, in the server's order.
  QStringList fields;
  std::vector<std::map<QString, QString>> values;
  // Runs parallel to values and m_summaryKeys: the same index means the same review in all three.
  std::vector<int> statuses;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const qint64 key = rows.FieldByName(u"LeaseReviewID").AsLargeInt();
    // A new table row starts when the key differs from the one before, so the result must arrive
    // grouped by review. Keys 7, 7, 9 give two rows.
    if (m_summaryKeys.empty() || m_summaryKeys.back() != key) {
      m_summaryKeys.push_back(key);
      statuses.push_back(rows.FieldByName(u"ReviewStatusID").AsInteger());
      values.emplace_back();
      values.back()[S("ReviewDate")] = rows.FieldByName(u"ReviewDate").AsDate().toString(S("dd/MM/yyyy"));
      values.back()[S("ReviewStatusDesc")] = rows.FieldByName(u"ReviewStatusDesc").AsString();
    }
    // A record without a field name adds no column, but its review has already been given a row
    // with date and status.
    const QString field = rows.FieldByName(u"FieldName").AsString();
    if (field.isEmpty())
      continue;
    // Columns appear in the order their fields are first met. A field that comes twice for one
    // review keeps its last value.
    if (!fields.contains(field))
      fields << field;
    values.back()[field] = rows.FieldByName(u"Value").AsString();
  }
  const std::vector<TReviewSummaryColumn> columns = ReviewSummaryColumns(fields);
  ReviewSummary->setColumnCount(int(columns.size()));
  for (int col = 0; col < int(columns.size()); ++col) {
    const TReviewSummaryColumn &column = columns[size_t(col)];
    // Grouped columns get a header of two lines, such as "Rent" above "Annual".
    ReviewSummary->setHeaderData(col, Qt::Horizontal,
                                 column.Group.isEmpty() ? column.Title : column.Group + S("\n") + column.Title);
  }
  for (size_t at = 0; at < values.size(); ++at) {
    const auto &row = values[at];
    // Black on the review status's colour, lightened, as in the review list.
    const QColor background = m_form->LightenColor(ReviewStatusColour(statuses[at]));
    QList<QStandardItem *> items;
    for (const TReviewSummaryColumn &column : columns) {
      // Reviews need not share the same fields; one that lacks a column's field gets an empty
      // cell, which keeps the later cells in line.
      const auto found = row.find(column.Field);
      auto *item = new QStandardItem(found == row.end() ? QString() : SummaryText(found->second, column.Shows));
      item->setBackground(background);
      item->setForeground(QColor(Qt::black));
      if (column.Shows != TReviewSummaryColumn::Kind::Text)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      items << item;
    }
    // The model takes ownership of the items here, and clear frees them when the summary is next
    // built.
    ReviewSummary->appendRow(items);
  }
  // The widths are in characters, widened to what the cells hold.
  ReviewSummaryGrid->resizeColumnsToContents();
  // The declared width acts as a minimum. At 7 pixels a character, a width of 15 gives 105, so a
  // column whose contents need 120 stays at 120. The rows must be in place first, or there would
  // be nothing to measure.
  const int character = ReviewSummaryGrid->fontMetrics().averageCharWidth();
  for (int col = 0; col < int(columns.size()); ++col)
    ReviewSummaryGrid->setColumnWidth(
        col, std::max(ReviewSummaryGrid->columnWidth(col), columns[size_t(col)].Width * character));
}

// Translates the table row into a review key and moves the review list to it. If that review is no
// longer in the list, the Summary tab stays in view.
void TLeaseReviewPage::summaryDoubleClicked(int row) {
  if (row < 0 || row >= int(m_summaryKeys.size()))
    return;
  if (LeaseReviewSP->Locate(S("LeaseReviewID"), QVariant::fromValue(m_summaryKeys[size_t(row)])))
    ReviewTS->setCurrentIndex(0);
}
