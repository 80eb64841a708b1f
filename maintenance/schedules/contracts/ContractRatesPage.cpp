/*
 * Builds the two rate tabs and the chain of data sets behind them. One chain runs from rate period
 * to work type to rate, the other from cost type to markup tier, and each detail set follows the
 * current row of the set above it. A child list over each set supplies its add and delete actions,
 * and the grids and buttons are then laid over the sets and lists. The constructor therefore
 * declares the data first and builds the pages second. The contract form calls ShowRateColumns
 * again whenever the kind of contract shown may have changed.
 */
#include "ContractRatesPage.h"

#include "FrmContractDetail.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {

// Shared by the cost types and their markup tiers, the two lists here that give a refusal text of
// their own.
const QString kContractRateReferenced = S("Can not delete this record.\r\n\r\nIt may be referenced by other records.");

// The row stores RateTypeID, while the cell shows the RateDesc found for it in the list. Both the
// first build of the rate grid and each later change of its columns take the column from here, so
// the lookup stays the same in both.
TGridColumn ContractRateTypeColumn(TDataSet *list) {
  return {.FieldName = S("RateTypeID"),
          .Width = 160,
          .Caption = S("Rate Type"),
          .LookupList = list,
          .LookupKey = S("RateTypeID"),
          .LookupText = S("RateDesc")};
}

} // namespace

// The form is the QObject parent and so owns the page. The order of the calls matters: both build
// methods hand the data sets and child lists to grids and buttons by pointer, and these are null
// until declareLists has run.
TContractRatesPage::TContractRatesPage(TContractDetailFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("ContractRatesPage"));
  declareLists();
  buildWorkTypePage();
  buildCostTypePage();
}

// A master is declared before its details, because each detail is given the master's pointer at
// once. The child lists come last, as they need the data sets they work on.
void TContractRatesPage::declareLists() {
  TContractDetailFrm *form = m_form;
  LU_RateTypeSP = form->DeclareLookup("LU_RateTypeSP", "LU_RateType_List_All");
  LU_CostTypeSP = form->DeclareLookup("LU_CostTypeSP", "LU_CostType_All");
  // The work types the contract's other party may be rated for, by kind.
  ListWorkTypeSP = form->DeclareList(
      "ListWorkTypeSP", "Contract_ListWorkType_ByCompanyID",
      {{.Param = S("CompanyID"), .Source = form->ContractDetailSP, .SourceField = S("ClientCompanyID")},
       {.Param = S("SalesContract"), .Source = form->ContractDetailSP, .SourceField = S("SalesContract")},
       {.Param = S("Filter"), .Value = [] { return QVariant(false); }}});

  // The periods hang on the contract itself, so they are declared as a record set of the form,
  // without a master row.
  ContractDateSP = form->DeclareRecordDataSet("ContractDateSP", "ContractDate_ByContractID");
  ContractDateWorkTypeSP = form->DeclareDetailDataSet(
      "ContractDateWorkTypeSP", "ContractDateWorkType_Details_ByContractDateID", ContractDateSP, "ContractDateID");
  // The key field and the procedure's parameter have different names here, so the parameter is
  // named as well: the value of ContractWorkTypeID goes in as @ContractDateWorkTypeID.
  ContractWorkTypeRateSP = form->DeclareDetailDataSet(
      "ContractWorkTypeRateSP", "ContractDateWorkTypeRate_Details_ByContractDateWorkTypeID", ContractDateWorkTypeSP,
      "ContractWorkTypeID", "@ContractDateWorkTypeID");
  MarkupCostTypeSP = form->DeclareRecordDataSet("MarkupCostTypeSP", "Contract_MarkupCostType_ByContractID");
  MarkupCostTypeRateSP = form->DeclareDetailDataSet("MarkupCostTypeRateSP",
                                                    "Contract_MarkupCostTypeRate_ByContractMarkupCostTypeID",
                                                    MarkupCostTypeSP, "ContractMarkupCostTypeID");

  // The periods have the contract as parent and so name no master. This is also the one list of
  // the five marked NeverDeletes, and it has no delete question.
  Dates = new TChildList(form->Session, ContractDateSP,
                         {.TableName = S("ContractDate"),
                          .KeyField = S("ContractDateID"),
                          .ParentField = S("ContractID"),
                          .NewActionName = S("NewContractDateAction"),
                          .DeleteActionName = S("DeleteContractDateAction"),
                          .NeverDeletes = true});
  // A work type needs a period to belong to, and MasterMissing is the text for when there is none.
  // CheckRow asks the server about duplicates, and DeleteWith replaces the plain delete so that
  // the rates go along with their work type.
  WorkTypes = new TChildList(form->Session, ContractDateWorkTypeSP,
                             {.TableName = S("ContractDateWorkType"),
                              .KeyField = S("ContractWorkTypeID"),
                              .ParentField = S("ContractDateID"),
                              .NewActionName = S("NewContractDateWorkTypeAction"),
                              .DeleteActionName = S("DeleteContractDateWorkTypeAction"),
                              .DeleteQuestion = S("Are you sure you want to Delete this Record?"),
                              .Master = ContractDateSP,
                              .MasterKey = S("ContractDateID"),
                              .MasterMissing = S("Please enter a date before entering a work type."),
                              .CheckRow = [this](TDataSet &) { return workTypeAllowed(*ContractDateWorkTypeSP); },
                              .DeleteWith = [this](TDataSet &) { deleteWorkType(*ContractDateWorkTypeSP); }});
  // Rates hang on the current work type. A work type is posted as soon as it is chosen, which
  // gives a new rate a parent key to refer to.
  Rates = new TChildList(form->Session, ContractWorkTypeRateSP,
                         {.TableName = S("ContractWorkTypeRate"),
                          .KeyField = S("ContractWorkTypeRateID"),
                          .ParentField = S("ContractWorkTypeID"),
                          .NewActionName = S("NewWorkTypeRateAction"),
                          .DeleteActionName = S("DeleteWorkTypeRateAction"),
                          .DeleteQuestion = S("Are you sure you want to delete this Rate?"),
                          .Master = ContractDateWorkTypeSP,
                          .MasterKey = S("ContractWorkTypeID")});
  // Like the periods, the cost types belong directly to the contract, so no master is named.
  // Unlike the work types they have no DeleteWith, and the refusal text speaks of other records
  // that may refer to the row.
  CostTypes = new TChildList(form->Session, MarkupCostTypeSP,
                             {.TableName = S("ContractMarkupCostType"),
                              .KeyField = S("ContractMarkupCostTypeID"),
                              .ParentField = S("ContractID"),
                              .NewActionName = S("NewMarkupCostTypeAction"),
                              .DeleteActionName = S("DeleteMarkupCostTypeAction"),
                              .DeleteQuestion = S("Are you sure you want to delete this makrup cost type?"),
                              .DeleteRefusal = kContractRateReferenced});
  // The markup tiers follow the current cost type, both through the detail data set and through
  // the master named here.
  CostTypeRates = new TChildList(form->Session, MarkupCostTypeRateSP,
                                 {.TableName = S("ContractMarkupCostTypeRate"),
                                  .KeyField = S("ContractMarkupCostTypeRateID"),
                                  .ParentField = S("ContractMarkupCostTypeID"),
                                  .NewActionName = S("NewMarkupCostTypeRateAction"),
                                  .DeleteActionName = S("DeleteMarkupCostTypeRateAction"),
                                  .DeleteQuestion = S("Are you sure you want to delete this makrup cost type rate?"),
                                  .DeleteRefusal = kContractRateReferenced,
                                  .Master = MarkupCostTypeSP,
                                  .MasterKey = S("ContractMarkupCostTypeID")});

  // A work type chosen is written at once, so its rates can follow.
  form->DeclareFieldChange(ContractDateWorkTypeSP, {S("WorkTypeID")}, [this] {
    // Post is for a row being added or edited. In the browse state there is nothing pending, so a
    // change of the field seen then is passed over.
    if (ContractDateWorkTypeSP->State() != TDataSetState::dsBrowse)
      ContractDateWorkTypeSP->Post();
  }, InEditing);
}

// One work type once in the rate periods of the contract that meet.
bool TContractRatesPage::workTypeAllowed(TADOStoredProc &row) {
  // The row's own key goes along with the period and the work type. Valid is sent as true and read
  // back from the same parameter, so it holds the server's answer after the call.
  const TProcCall check =
      m_form->Session->Call(S("ContractDateWorkType_Check"),
                            {{S("ContractDateID"), row.FieldByName(u"ContractDateID").Value()},
                             {S("ContractWorkTypeID"), row.FieldByName(u"ContractWorkTypeID").Value()},
                             {S("WorkTypeID"), row.FieldByName(u"WorkTypeID").Value()},
                             {S("Valid"), true}});
  if (check.Out<bool>(S("Valid")))
    return true;
  // The user is told here, before the refusal is returned, so the caller gets only the yes or no.
  MessageDlg(S("The work type that you selected has already been added to the contract for the given date range."),
             TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, m_form);
  return false;
}

// The rates go first, one by one, then the work type: all in the edit.
void TContractRatesPage::deleteWorkType(TADOStoredProc &row) {
  TADOStoredProc &rates = *ContractWorkTypeRateSP;
  // A rates set that is not open has no rows to walk, so only the work type is deleted then.
  if (rates.Active())
    while (!rates.IsEmpty()) {
      // The cursor goes back to the first row before each delete, so the loop does not depend on
      // where the previous delete left it. With three rates it runs three times and stops when the
      // set is empty.
      rates.First();
      rates.Delete();
    }
  row.Delete();
}

// Lays out three columns from left to right, period, work type and rate, so that each grid shows
// the details of the row chosen to its left.
void TContractRatesPage::buildWorkTypePage() {
  TPageParts parts = m_form->Parts();
  ContractDateGrid = parts.Grid({.Name = S("ContractDateGrid"),
                                 .DataSet = ContractDateSP,
                                 .Columns = {{S("StartDate"), 100, S("Start")}, {S("FinishDate"), 100, S("Finish")}},
                                 .EditableIn = InEditing,
                                 .FocusesNewRow = true});
  // LookupRefresh is set on this column alone: its list depends on the contract's other party and
  // kind, while the rate type and cost type lists take no input.
  WorkTypeGrid = parts.Grid({.Name = S("WorkTypeGrid"),
                             .DataSet = ContractDateWorkTypeSP,
                             .Columns = {{.FieldName = S("WorkTypeID"),
                                          .Width = 200,
                                          .Caption = S("Work Type"),
                                          .LookupList = ListWorkTypeSP,
                                          .LookupKey = S("WorkTypeID"),
                                          .LookupText = S("WorkTypeDescription"),
                                          .LookupRefresh = true}},
                             .EditableIn = InEditing,
                             .FocusesNewRow = true});
  // The last argument receives the grid's link, which ShowRateColumns needs to change the columns
  // later. The single column given here is replaced just below.
  WorkTypeRateGrid = parts.Grid({.Name = S("WorkTypeRateGrid"),
                                 .DataSet = ContractWorkTypeRateSP,
                                 .Columns = {ContractRateTypeColumn(LU_RateTypeSP)},
                                 .EditableIn = InEditing,
                                 .FocusesNewRow = true},
                                &m_rateLink);
  // Starts with the purchase columns, matching the form, which also treats having no record as a
  // purchase contract.
  ShowRateColumns(false);

  // These editors are bound to the current work type row and not to the contract, so they change
  // as the user moves through the work type grid.
  TFormFields f(*m_form->BindingsFor(ContractDateWorkTypeSP), m_form);
  CallOutPnl = FormBuilder::Form{f.Money(S("NormalHourCallout"), S("Call Out (During Hours)"), S("NormalHourCalloutEdit")),
                                 f.Money(S("AfterHourCallout"), S("Call Out (After Hours)"), S("AfterHourCalloutEdit")),
                                 f.Number(S("MarkupPercent"), S("MU %"), S("WorkTypeMarkupPercentEdit"))}
                   .Page(S("CallOutPnl"));
  parts.EnabledIn(CallOutPnl, InEditing);

  // The rate periods' delete only drops a period being added; no button
  // offers it.
  QPushButton *deleteDate = parts.Button(Dates->DeleteAction);
  // The button is still made and placed in the row beside New, but hidden, so it takes no room in
  // the layout.
  deleteDate->hide();
  WorkTypeRatesTS = Row{Column{S("Dates"), Row{parts.Button(Dates->NewAction), deleteDate}, ContractDateGrid},
                        Column{S("Work Type"), parts.ListButtons(*WorkTypes), WorkTypeGrid},
                        Column{S("Work Type Rate"), parts.ListButtons(*Rates), CallOutPnl, WorkTypeRateGrid}}
                        .Page(S("WorkTypeRatesTS"));
}

// Replaces the whole column layout instead of hiding single columns. It must not run before
// buildWorkTypePage has filled m_rateLink.
void TContractRatesPage::ShowRateColumns(bool sales) {
  std::vector<TGridColumn> columns{ContractRateTypeColumn(LU_RateTypeSP)};
  // Widens the shared column for this layout, from 160 to 48 * 4 = 192.
  columns[0].Width = 48 * 4;
  if (sales) {
    // Both kinds edit the same field, ChargeRate, and only the caption tells a charge from a cost.
    // A sales contract thus gets two columns and a purchase contract three, the third being
    // MinimumHour.
    columns.push_back({S("ChargeRate"), 42 * 4, S("Charge (Ex Tax)")});
  } else {
    columns.push_back({S("ChargeRate"), 42 * 4, S("Cost (Ex Tax)")});
    columns.push_back({S("MinimumHour"), 16 * 6, S("Minimum Hour")});
  }
  m_rateLink->SetColumnLayout(std::move(columns));
}

// Two columns side by side: the cost types, and to their right the tiers of the current one, each
// tier a start amount with its markup percentage.
void TContractRatesPage::buildCostTypePage() {
  TPageParts parts = m_form->Parts();
  MarkupCostTypeGrid = parts.Grid({.Name = S("MarkupCostTypeGrid"),
                                   .DataSet = MarkupCostTypeSP,
                                   .Columns = {{.FieldName = S("CostTypeID"),
                                                .Width = 220,
                                                .Caption = S("Cost Type"),
                                                .LookupList = LU_CostTypeSP,
                                                .LookupKey = S("CostTypeID"),
                                                .LookupText = S("CostTypeDesc")}},
                                   .EditableIn = InEditing,
                                   .FocusesNewRow = true});
  MarkupCostTypeRateGrid = parts.Grid({.Name = S("MarkupCostTypeRateGrid"),
                                       .DataSet = MarkupCostTypeRateSP,
                                       .Columns = {{S("StartAmount"), 120, S("Start Amount")},
                                                   {S("MarkupPercent"), 90, S("Markup %")}},
                                       .EditableIn = InEditing,
                                       .FocusesNewRow = true});
  CostTypeRatesTS = Row{Column{parts.ListButtons(*CostTypes), MarkupCostTypeGrid},
                        Column{parts.ListButtons(*CostTypeRates), MarkupCostTypeRateGrid}}
                        .Page(S("CostTypeRatesTS"));
}
