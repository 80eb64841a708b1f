/*
 * Builds three tabs of the site form, for contacts, costs and comments, on the same pattern:
 * declare the lookups and the record dataset on the form, wrap the dataset in a child list that
 * brings the new and delete actions, then lay out a grid in the tab's host widget. After that the
 * pages work from events. A changed company on a contact row refills the fields that depend on it,
 * and changes to the cost rows recompute their total. Contacts and costs can both open the company
 * form, through one shared helper.
 */
#include "SiteContactsPage.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FrmSiteDetails.h"
#include "Money.h"
#include "Utf8.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {
// Looks the tab's host up by object name, so the form has to create its tabs before it constructs
// these pages. The result is null when no child has that name.
QWidget *hostOf(TSiteDetailsFrm *form, const char *name) { return form->findChild<QWidget *>(S(name)); }

// The key of the one row of list whose CompanyID is company; null unless
// there is exactly one.
QVariant onlyOfCompany(TDataSet *list, const QString &keyField, const QVariant &company) {
  // A list that is missing or not open counts as having no match, and so does a null company; the
  // field lookups below need an open list.
  if (!list || !list->Active() || company.isNull())
    return {};
  // Column positions are resolved once, and the loop then reads by row number with no navigation
  // call on the shared list.
  const int companyColumn = list->FieldByName(u"CompanyID").Index();
  const int keyColumn = list->FieldByName(keyField).Index();
  QVariant found;
  int count = 0;
  for (int row = 0; row < list->RecordCount(); ++row)
    if (list->ValueAt(row, companyColumn) == company) {
      // Holds the latest match while count tells whether it was the sole one. With contacts 11 and
      // 12 for a company, found ends as 12 but count is 2, so the result is null; with contact 11
      // alone the result is 11.
      found = list->ValueAt(row, keyColumn);
      ++count;
    }
  return count == 1 ? found : QVariant();
}

// Opens the company form on a company (browse), and on one of its
// contacts when given.
void openCompany(const QVariant &company, const QVariant &contact = {}) {
  // A null key would convert to 0 and ask the form for record 0, so nothing is opened.
  if (company.isNull())
    return;
  // The company form is opened first and then steered, because Goto works on the form this call
  // returns.
  TOpenedForm form = OpenRecordFormOnRecord(QStringLiteral("TCompanyDetailsFrm"), company.toLongLong());
  if (!contact.isNull())
    form.Goto(QStringLiteral("Contact"), contact.toLongLong());
}
} // namespace

// --- contacts --------------------------------------------------------------------------

TSiteContactsPage::TSiteContactsPage(TSiteDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("SiteContactsPage"));
  ListCompanyContactAllSP = form->DeclareLookup("ListCompanyContactAllSP", "Site_ListCompanyContact_All");
  ListDepartmentSP = form->DeclareLookup("ListDepartmentSP", "Site_ListCompanyDepartment_All");
  // This list can be null, in which case its grid column is hidden. The lease page looks for a
  // dataset of this name on the form and declares its own if there is none, so the two share one
  // list when this page is built first.
  LU_ServiceTypeSP = form->DeclareLookupIfInstalled("LU_ServiceTypeSP", "LU_ServiceType_All");
  LU_RoleSP = form->DeclareLookup("LU_RoleSP", "LU_Role_All");
  SiteContactsSP = form->DeclareRecordDataSet("SiteContactsSP", "Site_Contact_BySiteID");
  Contacts = new TChildList(form->Session, SiteContactsSP,
                            {.TableName = S("SiteContact"),
                             .KeyField = S("SiteContactID"),
                             .ParentField = S("SiteID"),
                             .Noun = S("CompanyContact"),
                             .DeleteQuestion = S("Are you sure you want to delete this company contact?")});
  OpenCompanyAction = form->DeclareAction({.Name = S("OpenCompanyAction"),
                                           .Text = S("Open Company"),
                                           .Run = [this] { OpenCompanyActionExecute(); },
                                           .Category = S("ContactGrid")});
  OpenCompanyContactAction = form->DeclareAction({.Name = S("OpenCompanyContactAction"),
                                                  .Text = S("Open Contact"),
                                                  .Run = [this] { OpenCompanyContactActionExecute(); },
                                                  .Category = S("ContactGrid")});
  // Makes a column that shows a text from a list in place of the stored key. With a null list the
  // column is still declared but invisible, so the set of columns stays the same.
  const auto lookup = [](const char *field, int width, const char *caption, TDataSet *list, const char *key,
                         const char *text) {
    return TGridColumn{.FieldName = S(field),
                       .Width = width,
                       .Caption = S(caption),
                       .Visible = list != nullptr,
                       .LookupList = list,
                       .LookupKey = S(key),
                       .LookupText = S(text)};
  };
  TPageParts parts = form->Parts();
  ContactGrid = parts.Grid(
      {.Name = S("ContactGrid"),
       .DataSet = SiteContactsSP,
       .Columns = {lookup("SiteBuildingID", 150, "Building", form->ListBuildingSP, "SiteBuildingID", "BuildingName"),
                   lookup("SiteCompanyID", 180, "Company", form->ListCompanySP, "CompanyID", "CompanyName"),
                   lookup("SiteCompanyContactID", 160, "Contact", ListCompanyContactAllSP, "CompanyContactID",
                          "FullName"),
                   lookup("CompanyDepartmentID", 150, "Department", ListDepartmentSP, "CompanyDepartmentID",
                          "DepartmentDesc"),
                   lookup("ServiceTypeID", 140, "Service Type", LU_ServiceTypeSP, "ServiceTypeID", "ServiceTypeDesc"),
                   lookup("RoleID", 120, "Role", LU_RoleSP, "RoleID", "RoleDesc")},
       .EditableIn = InEditing,
       .Menu = {OpenCompanyAction, OpenCompanyContactAction}});
  ContactTS = hostOf(form, "ContactTS");
  Column{parts.ListButtons(*Contacts), ContactGrid}.AttachTo(ContactTS);
  ShowCountOnTab(ContactTS, S("Contacts"), SiteContactsSP);
  // The signal carries a field position, which is turned into a name here. CompanyChosen itself
  // writes to the contact and department fields; those changes fail this test, so it does not set
  // itself off again.
  connect(SiteContactsSP, &TDataSet::fieldChanged, this, [this](int field) {
    if (SiteContactsSP->Fields(field).FieldName() == u"SiteCompanyID")
      RunGuarded(m_form, [this] { CompanyChosen(); });
  });
}

void TSiteContactsPage::CompanyChosen() {
  const QVariant company = SiteContactsSP->FieldByName(u"SiteCompanyID").Value();
  // Written even when the result is null: a contact left over from the former company would not
  // belong to the new one. With none or several to choose from, the user has to pick.
  SiteContactsSP->FieldByName(u"SiteCompanyContactID").SetValue(onlyOfCompany(ListCompanyContactAllSP,
                                                                               S("CompanyContactID"), company));
  // Unlike the contact, the department is overwritten just when the company has exactly one;
  // otherwise the value already in the row stays.
  const QVariant department = onlyOfCompany(ListDepartmentSP, S("CompanyDepartmentID"), company);
  if (!department.isNull())
    SiteContactsSP->FieldByName(u"CompanyDepartmentID").SetValue(department);
}

// Without an open dataset and a current row there is no company to read, so the action does
// nothing.
void TSiteContactsPage::OpenCompanyActionExecute() {
  if (SiteContactsSP->Active() && !SiteContactsSP->IsEmpty())
    openCompany(SiteContactsSP->FieldByName(u"SiteCompanyID").Value());
}

// A row with a company but no contact still opens the company; the null contact merely skips the
// step to the contact.
void TSiteContactsPage::OpenCompanyContactActionExecute() {
  if (SiteContactsSP->Active() && !SiteContactsSP->IsEmpty())
    openCompany(SiteContactsSP->FieldByName(u"SiteCompanyID").Value(),
                SiteContactsSP->FieldByName(u"SiteCompanyContactID").Value());
}

// --- costs -----------------------------------------------------------------------------

TSiteCostsPage::TSiteCostsPage(TSiteDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("SiteCostsPage"));
  LU_SiteCostSP = form->DeclareLookup("LU_SiteCostSP", "LU_SiteCostType_All");
  // This list and the financial years may be null, which the lookup helper further down allows
  // for.
  ListTaxCodeSP = form->DeclareLookupIfInstalled("ListTaxCodeSP", "LU_TaxCode_All");
  ListFinancialYearSP = form->DeclareLookupIfInstalled("ListFinancialYearSP", "LU_FinancialYear_All");
  SiteCostSP = form->DeclareRecordDataSet("SiteCostSP", "Site_SiteCosts_BySiteID");
  Costs = new TChildList(form->Session, SiteCostSP,
                         {.TableName = S("SiteCosts"),
                          .KeyField = S("SiteCostID"),
                          .ParentField = S("SiteID"),
                          .Noun = S("SiteCost"),
                          .DeleteQuestion = S("Are you sure you want to delete this site cost?")});
  Costs->NewAction->setToolTip(S("Insert Site Cost"));
  TPageParts parts = form->Parts();
  SiteCostGrid = parts.Grid({.Name = S("SiteCostGrid"),
                             .DataSet = SiteCostSP,
                             .Columns = {{.FieldName = S("FinancialYearID"),
                                          .Width = 100,
                                          .Caption = S("Financial Year"),
                                          .LookupList = ListFinancialYearSP,
                                          .LookupKey = S("FinancialYearID"),
                                          .LookupText = S("Caption")},
                                         {S("ReferenceNo"), 120, S("Reference No")},
                                         {S("AmountDue"), 110, S("Total")}}});
  SiteCostTotalLbl = new QLabel(form);
  SiteCostTotalLbl->setObjectName(S("SiteCostTotalLbl"));
  // The label stands in for the caption of the company editor, which is declared with an empty one
  // below. Its link target is just a marker: the click handler ignores it and reads the company
  // from the current row.
  SiteCostCompanyLbl = new QLabel(S("<a href=\"company\">Company</a>"), form);
  SiteCostCompanyLbl->setObjectName(S("SiteCostCompanyLbl"));
  connect(SiteCostCompanyLbl, &QLabel::linkActivated, this,
          [this] { RunGuarded(m_form, [this] { SiteCostCompanyLblClick(); }); });

  TFormFields f(*form->BindingsFor(SiteCostSP), form);
  // Gives a lookup editor when the list exists and a plain text editor on the same field when it
  // does not. Both get the same object name, so the layout and any search by name work either way.
  const auto lookup = [&f](const char *field, const char *label, TDataSet *list, const char *key, const char *text,
                           const char *name) {
    return list ? f.Lookup(S(field), S(label), list, S(key), {S(text)}, S(name)) : f.Text(S(field), S(label), S(name));
  };
  const TBoundField reference = f.Text(S("ReferenceNo"), S("Reference Nº"), S("ReferenceNoEdit"));
  const TBoundField date = f.Date(S("SiteCostDate"), S("Cost Date"), S("SiteCostDatePicker"));
  const TBoundField type =
      lookup("SiteCostTypeID", "Cost Type", LU_SiteCostSP, "SiteCostTypeID", "SiteCostTypeDesc", "SiteCostTypeLuCmb");
  const TBoundField amount = f.Money(S("AmountDue"), S("Amount Due (Inc Tax)"), S("AmountDueEdit"));
  const TBoundField building = lookup("SiteBuildingID", "Building", form->ListBuildingSP, "SiteBuildingID",
                                      "BuildingName", "SiteCostBuildingLuCmb");
  const TBoundField tax = lookup("TaxCodeID", "Tax Code", ListTaxCodeSP, "TaxCodeID", "Description", "TaxCodeLuCmb");
  const TBoundField year = lookup("FinancialYearID", "Financial Year", ListFinancialYearSP, "FinancialYearID",
                                  "Caption", "FinancialYearLuCmb");
  const TBoundField company = f.Lookup(S("CompanyID"), QString(), form->ListCompanySP, S("CompanyID"),
                                       {S("CompanyName")}, S("SiteCostCompanyLuCmb"));
  const TBoundField comments = f.Memo(S("Comments"), S("Comments"), S("SiteCostCommentsMemo"));
  // The editors follow the state; the company link works in browse too.
  for (const TBoundField &field : {reference, date, type, amount, building, tax, year, company, comments})
    parts.EnabledIn(field.Editor, InEditing);
  QWidget *detail = FormBuilder::Form{reference, br, date, br, type, br, amount, br, building, br, tax, br, year, br,
                                      SiteCostCompanyLbl, company, br, comments, st}
                        .Page(S("SiteCostDetailPnl"));
  SiteCostsTS = hostOf(form, "SiteCostsTS");
  Row{Column{parts.ListButtons(*Costs), SiteCostGrid, Row{st, S("Total"), SiteCostTotalLbl}}, detail}.AttachTo(
      SiteCostsTS);
  ShowCountOnTab(SiteCostsTS, S("Costs"), SiteCostSP);

  // Opening, posting, cancelling and deleting each change which amounts count, so all four
  // recompute the total. Typing an amount does not: the label follows when the row is posted or
  // cancelled.
  const auto recalc = [this](TDataSet &) { RecalcCostTotal(); };
  // The loop goes over pointers because ChainEvent has to extend the dataset's own event members,
  // not copies of them.
  for (auto *event : {&SiteCostSP->AfterOpen, &SiteCostSP->AfterPost, &SiteCostSP->AfterCancel, &SiteCostSP->AfterDelete})
    ChainEvent(*event, recalc);
  // A new cost starts at its reference.
  ChainEvent(SiteCostSP->AfterInsert, [form](TDataSet &) {
    if (QWidget *edit = form->findChild<QWidget *>(S("ReferenceNoEdit")))
      edit->setFocus();
  });
  // The total is also computed again whenever this tab comes to the front.
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this, [this](int) {
    if (m_form->DetailsPageControl->currentWidget() == SiteCostsTS)
      RecalcCostTotal();
  });
  // The right is looked up again at each state change. Without it the label keeps its text but its
  // link stops reacting to the mouse.
  form->StateRules->Follow([this](int) {
    const bool allowed = MainDM->HasMainFrmRight(S("OpenCompanyDetailsAction"));
    SiteCostCompanyLbl->setTextInteractionFlags(allowed ? Qt::LinksAccessibleByMouse : Qt::NoTextInteraction);
  });
}

// Adds up the amounts of the loaded rows and shows the sum as currency. Null amounts are skipped,
// so 100.00, null and 50.00 give 150.00. While the dataset is closed the label keeps its last
// text.
void TSiteCostsPage::RecalcCostTotal() {
  if (!SiteCostSP->Active())
    return;
  const int amount = SiteCostSP->FieldByName(u"AmountDue").Index();
  TMoney total;
  for (int row = 0; row < SiteCostSP->RecordCount(); ++row) {
    const QVariant value = SiteCostSP->ValueAt(row, amount);
    if (!value.isNull())
      total = total + value.value<TMoney>();
  }
  SiteCostTotalLbl->setText(MainDM->FormatCurrency(total));
}

// The right is tested here as well, so the handler does not rely on the label having been switched
// off.
void TSiteCostsPage::SiteCostCompanyLblClick() {
  if (SiteCostSP->Active() && !SiteCostSP->IsEmpty() && MainDM->HasMainFrmRight(S("OpenCompanyDetailsAction")))
    openCompany(SiteCostSP->FieldByName(u"CompanyID").Value());
}

// --- comments --------------------------------------------------------------------------

TSiteCommentsPage::TSiteCommentsPage(TSiteDetailsFrm *form) : QObject(form) {
  setObjectName(S("SiteCommentsPage"));
  SiteCommentsSP = form->DeclareRecordDataSet("SiteCommentsSP", "Site_Comments_BySiteID");
  // The shared comments helper supplies the list, grid and editor. The last argument names the
  // date and time field of a comment.
  Authors = new TAuthoredComments(form, SiteCommentsSP,
                                  {.TableName = S("SiteComments"),
                                   .KeyField = S("SiteCommentID"),
                                   .ParentField = S("SiteID"),
                                   .Noun = S("Comment"),
                                   .DeleteQuestion = S("Are you sure you want to delete this comment?")},
                                  S("CommentDatetime"));
  // The list is ready once the helper is constructed, so its action can be given a tooltip before
  // the layout.
  Comments = Authors->List;
  Comments->NewAction->setToolTip(S("Insert Comment"));
  CommentTS = hostOf(form, "CommentTS");
  Authors->LayOut(CommentTS, S("Date Time"));
  // Grid and editor are taken over after LayOut has run; keep that order, as the insert handler
  // below sets the focus through CommentEdit.
  CommentGrid = Authors->Grid;
  CommentEdit = Authors->Editor;
  ShowCountOnTab(CommentTS, S("Comments"), SiteCommentsSP);
  // A new comment starts at its text.
  ChainEvent(SiteCommentsSP->AfterInsert, [this](TDataSet &) { CommentEdit->setFocus(); });
}
