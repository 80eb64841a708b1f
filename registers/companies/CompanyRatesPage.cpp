/*
 * Builds the form's Work Type and Cost Type pages and keeps a rate's cost, markup and charge in
 * step. The constructor declares the data sets, wraps each in a TChildList and then lays out grids
 * and buttons over them. Work types lead to dated rate sets and those to rates, while cost types
 * lead to their markups; each detail set is tied to its master by the master's key. Rows with
 * amounts are checked by WithinLimits, and edits to a rate run through rateChanged. Data sets must
 * exist before their lists, and the lists before the pages.
 */
#include "CompanyRatesPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FormBuilder.h"
#include "FrmCompanyDetails.h"
#include "MessageService.h"
#include "RateCascade.h"
#include "Utf8.h"

#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {

// Used by the work type, cost type and cost type rate lists; the lists of dates and work type
// rates set no refusal text.
const QString kReferenced = S("Can not delete this record.\r\n\r\nIt may be referenced by other records.");

// The limits of a rate the form accepts (the table refuses the rest too).
bool WithinLimits(const TDataSet &ds, std::initializer_list<const char16_t *> amounts, QWidget *owner) {
  // Both ends of each range are allowed: exactly 1,000,000 passes as an amount and exactly -100 as
  // a markup.
  static const TMoney kMaxAmount = TMoney::FromInt(1000000);
  static const TMoney kMinMarkup = TMoney::FromInt(-100), kMaxMarkup = TMoney::FromInt(10000);
  for (const char16_t *name : amounts) {
    const TField *field = ds.FindField(name);
    // A field that is missing or empty passes, so this check never forces an amount to be entered.
    if (!field || field->IsNull())
      continue;
    const TMoney value = field->AsCurrency();
    // The range follows the field's own name. A value of -20 is accepted in MarkupPercent but
    // refused in CostRate, which may not go below zero.
    const bool markup = field->FieldName() == QLatin1String("MarkupPercent");
    if (markup ? (value < kMinMarkup || value > kMaxMarkup) : (value < TMoney() || value > kMaxAmount)) {
      // The first value out of range shows its message and ends the check, so the user sees one
      // message at a time even if several fields are wrong.
      MessageDlg(markup ? QObject::tr("A markup must lie between -100 % and 10,000 %.")
                        : QObject::tr("An amount must lie between 0 and 1,000,000."),
                 TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, owner);
      return false;
    }
  }
  return true;
}

} // namespace

TCompanyRatesPage::TCompanyRatesPage(TCompanyDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("CompanyRatesPage"));
  LU_RateTypeSP = form->DeclareLookup("LU_RateTypeSP", "LU_RateType_List_All");
  LU_CostTypeSP = form->DeclareLookup("LU_CostTypeSP", "LU_CostType_All");
  // Masters are declared before their details, because each detail declaration takes the master
  // data set and the key that links them: work type, then date, then rate.
  CompanyWorkTypeSP = form->DeclareRecordDataSet("CompanyWorkTypeSP", "Company_WorkType_ByCompanyID");
  CompanyWorkTypeDateSP = form->DeclareDetailDataSet("CompanyWorkTypeDateSP", "CompanyWorkTypeDate_ByCompanyWorkTypeID",
                                                     CompanyWorkTypeSP, "CompanyWorkTypeID");
  CompanyWorkTypeDateRateSP =
      form->DeclareDetailDataSet("CompanyWorkTypeDateRateSP", "CompanyWorkTypeDateRate_Details_ByCompanyWorkTypeDateID",
                                 CompanyWorkTypeDateSP, "CompanyWorkTypeDateID");
  CompanyCostTypeSP = form->DeclareRecordDataSet("CompanyCostTypeSP", "Company_CostType_ByCompanyID");
  CompanyCostTypeRateSP = form->DeclareDetailDataSet(
      "CompanyCostTypeRateSP", "Company_CostTypeRate_ByCompanyCostTypeID", CompanyCostTypeSP, "CompanyCostTypeID");

  WorkTypes = new TChildList(form->Session, CompanyWorkTypeSP,
                             {.TableName = S("CompanyWorkType"),
                              .KeyField = S("CompanyWorkTypeID"),
                              .ParentField = S("CompanyID"),
                              .Noun = S("WorkType"),
                              .DeleteQuestion = S("Are you sure you want to delete this Company work type?"),
                              .DeleteRefusal = kReferenced});
  // A date hangs on a work type, not directly on the company, so the list names its master and the
  // text to show when there is none.
  WorkTypeDates = new TChildList(form->Session, CompanyWorkTypeDateSP,
      {.TableName = S("CompanyWorkTypeDate"),
       .KeyField = S("CompanyWorkTypeDateID"),
       .ParentField = S("CompanyWorkTypeID"),
       .Noun = S("WorkTypeDate"),
       .DeleteQuestion = S("Are you sure you want to delete this date?"),
       .DeleteQuestionKind = TMsgDlgType::mtWarning,
       .Master = CompanyWorkTypeSP,
       .MasterKey = S("CompanyWorkTypeID"),
       .MasterMissing = S("Please enter a work type before entering a date."),
       .Validated = false,
       .CheckRow = [this](TDataSet &ds) {
         // The date is asked for first, so a row that lacks one gets this message before its
         // amounts are looked at.
         if (ds.FieldByName(u"StartDate").IsNull()) {
           MessageDlg(tr("Please enter a date."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, m_form);
           return false;
         }
         return WithinLimits(ds, {u"NormalHourCallout", u"AfterHourCallout", u"MarkupPercent"}, m_form);
       }});
  Rates = new TChildList(form->Session, CompanyWorkTypeDateRateSP,
                         {.TableName = S("CompanyWorkTypeDateRate"),
                          .KeyField = S("CompanyWorkTypeDateRateID"),
                          .ParentField = S("CompanyWorkTypeDateID"),
                          .Noun = S("WorkTypeRate"),
                          .DeleteQuestion = S("Are you sure you want to delete this rate?"),
                          .DeleteQuestionKind = TMsgDlgType::mtWarning,
                          .Master = CompanyWorkTypeDateSP,
                          .MasterKey = S("CompanyWorkTypeDateID"),
                          .CheckRow = [this](TDataSet &ds) {
                            // MinimumHour is a number of hours but is held to the same range as
                            // the amounts, 0 to 1,000,000.
                            return WithinLimits(ds, {u"CostRate", u"MinimumHour", u"MarkupPercent", u"ChargeRate"},
                                                m_form);
                          }});
  CostTypes = new TChildList(form->Session, CompanyCostTypeSP,
                             {.TableName = S("CompanyCostType"),
                              .KeyField = S("CompanyCostTypeID"),
                              .ParentField = S("CompanyID"),
                              .Noun = S("CompanyCostType"),
                              .DeleteQuestion = S("Are you sure you want to delete this Company cost type?"),
                              .DeleteRefusal = kReferenced});
  // Of a cost type rate's fields, only the markup is checked against the limits here.
  CostTypeRates = new TChildList(form->Session, CompanyCostTypeRateSP,
                                 {.TableName = S("CompanyCostTypeRate"),
                                  .KeyField = S("CompanyCostTypeRateID"),
                                  .ParentField = S("CompanyCostTypeID"),
                                  .Noun = S("CompanyCostTypeRate"),
                                  .DeleteQuestion = S("Are you sure you want to delete this Company cost type rate?"),
                                  .DeleteRefusal = kReferenced,
                                  .Master = CompanyCostTypeSP,
                                  .MasterKey = S("CompanyCostTypeID"),
                                  .CheckRow = [this](TDataSet &ds) {
                                    return WithinLimits(ds, {u"MarkupPercent"}, m_form);
                                  }});

  // The fields exist once the list has opened; their handlers then stay.
  ChainEvent(CompanyWorkTypeDateRateSP->AfterOpen, [this](TDataSet &ds) {
    // These four are the inputs of rateChanged. Minimum hours and rate type have no part in the
    // charge and get no handler. The handler is assigned, not chained, so opening the list again
    // does not make it run twice for one edit.
    for (const char16_t *name : {u"CostRate", u"MarkupPercent", u"ChargeRate", u"TaxCodeID"})
      ds.FieldByName(name).OnChange = [this](TField &f) { rateChanged(f); };
  });
  // The pages come last: they read the data sets for their grids and dereference the lists for
  // their buttons.
  buildWorkTypePage();
  buildCostTypePage();
}

// Works in one of two directions. An edited charge is kept and the markup is worked back from it;
// an edited cost, markup or tax code gives a new charge. The cost itself is never written here.
void TCompanyRatesPage::rateChanged(const TField &changed) {
  // Setting a field below fires its OnChange, which leads back here. Without this flag a typed
  // charge would set the markup, and the markup would then overwrite the charge just typed.
  if (m_recalculating)
    return;
  m_recalculating = true;
  // The destructor clears the flag on every way out, including the early return for a charge and
  // an exception. A flag left set would stop all later recalculation on this page.
  struct Reset {
    bool &flag;
    ~Reset() { flag = false; }
  } reset{m_recalculating};
  // The values are read from the data set that owns the changed field, which already holds the new
  // value beside the row's other fields.
  TDataSet &ds = changed.DataSet();
  const TMoney cost = ds.FieldByName(u"CostRate").AsCurrency();
  const TMoney markup = ds.FieldByName(u"MarkupPercent").AsCurrency();
  const QString rounding = MainDM->GetProgramSetting(S("RoundingType"));
  const QString &name = changed.FieldName();
  // The charge stays exactly as typed. Rounding and tax are not passed to this calculation, and
  // the return keeps the code below from replacing the charge.
  if (name == QLatin1String("ChargeRate")) {
    ds.FieldByName(u"MarkupPercent").SetAsCurrency(RateMarkupFromCharge(cost, changed.AsCurrency()));
    return;
  }
  // Keeps its default unless a tax code was just chosen. Choosing a code thus gives a charge that
  // takes in its rate, while a later change of the cost on the same row works the charge out again
  // without it.
  TMoney tax;
  // Tax counts only when the code is chosen; cost and markup leave it out.
  if (name == QLatin1String("TaxCodeID") && !changed.IsNull() && m_form->ListTaxCodeSP &&
      m_form->ListTaxCodeSP->Active()) {
    // The rate may arrive as TMoney or as another numeric type, and the two cases are converted
    // separately. A code that is not found, or one with an empty rate, leaves the tax at its
    // default.
    const QVariant rate = m_form->ListTaxCodeSP->Lookup(S("TaxCodeID"), {changed.Value()}, S("Rate"));
    if (rate.userType() == qMetaTypeId<TMoney>())
      tax = rate.value<TMoney>();
    else if (rate.isValid() && !rate.isNull())
      tax = TMoney::FromDouble(rate.toDouble());
  }
  // Reached for a change of cost, markup or tax code. The markup is passed on as it stands, and
  // the rounding setting takes effect only here.
  ds.FieldByName(u"ChargeRate").SetAsCurrency(RateChargeFromCost(cost, markup, tax, rounding));
}

// Creates the three grids first and then places them with their buttons: work types on the left,
// and on the right the rate sets above the rates of the chosen set.
void TCompanyRatesPage::buildWorkTypePage() {
  TPageParts parts = m_form->Parts();
  WorkTypeGrid = parts.Grid({.Name = S("WorkTypeGrid"),
                             .DataSet = CompanyWorkTypeSP,
                             .Columns = {{.FieldName = S("WorkTypeID"),
                                          .Width = 220,
                                          .Caption = S("Work Type"),
                                          .LookupList = m_form->LU_WorkTypeSP,
                                          .LookupKey = S("WorkTypeID"),
                                          .LookupText = S("WorkTypeDesc")}},
                             .EditableIn = InEditing});
  WorkTypeDateGrid = parts.Grid({.Name = S("WorkTypeDateGrid"),
                                 .DataSet = CompanyWorkTypeDateSP,
                                 .Columns = {{S("StartDate"), 100, S("Start Date")},
                                             {S("NormalHourCallout"), 140, S("Call Out (During Hours)")},
                                             {S("AfterHourCallout"), 140, S("Call Out (After Hours)")},
                                             {S("MarkupPercent"), 70, S("MU %")}},
                                 .EditableIn = InEditing});
  // Kept in a vector, unlike the other grids' columns, because the last column depends on the
  // form.
  std::vector<TGridColumn> rateColumns{{.FieldName = S("RateTypeID"),
                                        .Width = 160,
                                        .Caption = S("Rate Type"),
                                        .LookupList = LU_RateTypeSP,
                                        .LookupKey = S("RateTypeID"),
                                        .LookupText = S("RateDesc")},
                                       {S("CostRate"), 100, S("Cost (Ex Tax)")},
                                       {S("MinimumHour"), 100, S("Minimum Hours")},
                                       {S("MarkupPercent"), 70, S("MU %")},
                                       {S("ChargeRate"), 100, S("Charge (Ex Tax)")}};
  // Forms without a tax code list get no Tax Code column; rateChanged tests the same pointer
  // before it looks up a rate.
  if (m_form->ListTaxCodeSP)
    rateColumns.push_back({.FieldName = S("TaxCodeID"),
                           .Width = 100,
                           .Caption = S("Tax Code"),
                           .LookupList = m_form->ListTaxCodeSP,
                           .LookupKey = S("TaxCodeID"),
                           .LookupText = S("Description")});
  WorkRateGrid = parts.Grid(
      {.Name = S("WorkRateGrid"), .DataSet = CompanyWorkTypeDateRateSP, .Columns = rateColumns, .EditableIn = InEditing});
  WorkTypeTS = Row{Column{parts.ListButtons(*WorkTypes), WorkTypeGrid},
                   Column{S("Rate Sets"), parts.ListButtons(*WorkTypeDates), WorkTypeDateGrid, S("Rates"),
                          parts.ListButtons(*Rates), WorkRateGrid}}
                   .Page(S("WorkTypeTS"));
  m_form->AddDetailsPage(WorkTypeTS, S("Work Type"), CompanyWorkTypeSP);
}

// Follows the layout of the work type page with two levels instead of three: cost types on the
// left, the chosen type's markups by start amount on the right.
void TCompanyRatesPage::buildCostTypePage() {
  TPageParts parts = m_form->Parts();
  CostTypeGrid = parts.Grid({.Name = S("CostTypeGrid"),
                             .DataSet = CompanyCostTypeSP,
                             .Columns = {{.FieldName = S("CostTypeID"),
                                          .Width = 220,
                                          .Caption = S("Cost Type"),
                                          .LookupList = LU_CostTypeSP,
                                          .LookupKey = S("CostTypeID"),
                                          .LookupText = S("CostTypeDesc")}},
                             .EditableIn = InEditing});
  CostTypeRateGrid = parts.Grid({.Name = S("CostTypeRateGrid"),
                                 .DataSet = CompanyCostTypeRateSP,
                                 .Columns = {{S("StartAmount"), 120, S("Start Amount")},
                                             {S("MarkupPercent"), 90, S("Markup %")}},
                                 .EditableIn = InEditing});
  // The buttons are built from the lists' actions with names given here, where the work type page
  // passes the whole list.
  CostTypeTS = Row{Column{parts.ListButtons(CostTypes->NewAction, CostTypes->DeleteAction, S("NewCostTypeBtn"),
                                            S("DeleteCostTypeBtn")),
                          CostTypeGrid},
                   Column{parts.ListButtons(CostTypeRates->NewAction, CostTypeRates->DeleteAction,
                                            S("NewCostTypeRateBtn"), S("DeleteCostTypeRateBtn")),
                          CostTypeRateGrid}}
                   .Page(S("CostTypeTS"));
  m_form->AddDetailsPage(CostTypeTS, S("Cost Type"), CompanyCostTypeSP);
}
