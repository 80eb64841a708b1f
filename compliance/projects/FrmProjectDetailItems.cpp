// The project form's items and variations: the budget rows by service
// type, the items listed under the current one with their footer, the item
// dialog, and the variations with budget rows and items of their own.

#include "FrmProjectDetail.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "ColumnTotals.h"
#include "DMMain.h"
#include "DlgProjectItem.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "GridStrip.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

// One wording for both ways of deleting here: the child lists ask it through their declarations,
// and DeleteItem asks it itself.
const char *const kDeleteRecordQuestion = "Are you sure you want to delete this record?";

// The key of the list's current row, or 0 when the list is closed or has no rows, so a caller can
// pass the result on without testing the list first.
qint64 keyOf(const TDataSet &list, const char16_t *field) {
  return list.Active() && !list.IsEmpty() ? list.FieldByName(field).AsLargeInt() : 0;
}

} // namespace

// The order matters. The variations come first, because the variation's budgets are a detail of
// them and its child list takes them as master. Each side's Budgets must be set before
// declareItemSide, which hangs the child list, the items and the tab's count on it. The form's own
// named members are filled last, as second pointers to what the sides hold.
void TProjectDetailFrm::declareItems() {
  ProjectVariationSP = DeclareRecordDataSet("ProjectVariationSP", "Project_Variation_ByProjectID");
  VariationList = new TChildList(Session, ProjectVariationSP,
                                 {.TableName = S("ProjectVariation"),
                                  .KeyField = S("ProjectVariationID"),
                                  .ParentField = S("ProjectID"),
                                  .NewActionName = S("NewProjectVariationAction"),
                                  .DeleteActionName = S("DeleteProjectVariationAction"),
                                  .DeleteQuestion = S(kDeleteRecordQuestion)});
  NewProjectVariationAction = VariationList->NewAction;
  DeleteProjectVariationAction = VariationList->DeleteAction;

  // The project's budget rows are read by the project itself, while a variation's are a detail of
  // the current variation row and so change with it.
  ProjectItems.Budgets = ProjectItemBudgetSP =
      DeclareRecordDataSet("ProjectItemBudgetSP", "ProjectBudget_Details_ByProjectID");
  // Set before declareItemSide, which picks the names, the parent key and the master by it.
  // ProjectItems keeps the default of false.
  VariationItems.Variation = true;
  VariationItems.Budgets = ProjectVariationBudgetSP =
      DeclareDetailDataSet("ProjectVariationBudgetSP", "ProjectBudget_VariationDetails_ByProjectVariationID",
                           ProjectVariationSP, "ProjectVariationID");
  declareItemSide(ProjectItems);
  declareItemSide(VariationItems);
  // Copied only now, since declareItemSide is what creates these; taken any earlier they would
  // still be null.
  ProjectItemSP = ProjectItems.Items;
  ProjectVariationItemSP = VariationItems.Items;
  NewProjectItemBudgetAction = ProjectItems.BudgetList->NewAction;
  DeleteProjectItemBudgetAction = ProjectItems.BudgetList->DeleteAction;
  NewProjectVariationBudgetAction = VariationItems.BudgetList->NewAction;
  DeleteProjectVariationBudgetAction = VariationItems.BudgetList->DeleteAction;
  NewProjectItemAction = ProjectItems.NewItemAction;
  ViewProjectItemAction = ProjectItems.ViewItemAction;
  DeleteProjectItemAction = ProjectItems.DeleteItemAction;
  NewProjectVariationItemAction = VariationItems.NewItemAction;
  CreateJobForProjectItemAction = ProjectItems.CreateJobAction;
  CreateJobForProjectVariationItemAction = VariationItems.CreateJobAction;
  OpenJobAction = ProjectItems.OpenJobAction;
  OpenVariationJobAction = VariationItems.OpenJobAction;
  OpenIssuedToCompanyAction = ProjectItems.OpenIssuedToCompanyAction;
  OpenVariationIssuedToCompanyAction = VariationItems.OpenIssuedToCompanyAction;
  ViewProjectVariationItemAction = VariationItems.ViewItemAction;
  DeleteProjectVariationItemAction = VariationItems.DeleteItemAction;
}

// The handlers and actions made here capture the side by reference and run long after this
// returns. The side must therefore be a member of the form, as ProjectItems and VariationItems
// are; a local or a temporary copy would leave them pointing at nothing.
void TProjectDetailFrm::declareItemSide(TProjectItemSide &side) {
  const bool variation = side.Variation;
  // The two sides share one table and differ in the parent: a project's row hangs on ProjectID, a
  // variation's on ProjectVariationID, with the variations as its master list.
  TChildListDecl budgets{.TableName = S("ProjectBudget"),
                         .KeyField = S("ProjectBudgetID"),
                         .ParentField = S(variation ? "ProjectVariationID" : "ProjectID"),
                         .NewActionName = S(variation ? "NewProjectVariationBudgetAction" : "NewProjectItemBudgetAction"),
                         .DeleteActionName =
                             S(variation ? "DeleteProjectVariationBudgetAction" : "DeleteProjectItemBudgetAction"),
                         .DeleteQuestion = S(kDeleteRecordQuestion),
                         .DeleteRefusal = S("Can not delete record. Record is in use or referenced."),
                         .Master = variation ? ProjectVariationSP : nullptr,
                         .MasterKey = variation ? S("ProjectVariationID") : QString(),
                         .InitRow = [this](TDataSet &row) {
                           // The project's key is set on a variation's row too, where the parent
                           // field is ProjectVariationID, so such a row carries both. Both budgets
                           // start at 0. The service type is not set here, which is why NewItem
                           // has to test it for null.
                           row.FieldByName(u"ProjectID").SetValue(PrimaryID);
                           row.FieldByName(u"Budget").SetValue(0);
                           row.FieldByName(u"ChargeBudget").SetValue(0);
                         }};
  side.BudgetList = new TChildList(Session, side.Budgets, budgets);

  // The items of the current budget row's service type.
  const char *name = variation ? "ProjectVariationItemSP" : "ProjectItemSP";
  // The list hangs on the budget row in two ways: it follows a move to another row, and also a
  // change of ServiceTypeID within the same row, as when the user picks another type in the grid.
  side.Items = DeclareDependentList(name, "ProjectItem_Details",
                                    {.Source = side.Budgets,
                                     .SourceField = S("ServiceTypeID"),
                                     .Param = S("@ServiceTypeID"),
                                     .FollowsRow = true,
                                     .FollowsField = true});
  // The keys are set at each opening and not once at declaration, because the project and the
  // current variation change during the form's life. The project's own items are asked for with a
  // null variation; the variation side sends its current key, or 0 when there is no variation row.
  side.Items->BeforeOpen = [this, &side](TDataSet &) {
    SetInputs(*side.Items, {{S("ProjectID"), PrimaryID},
                            {S("ProjectVariationID"), side.Variation ? QVariant(keyOf(*ProjectVariationSP,
                                                                                     u"ProjectVariationID"))
                                                                     : QVariant()}});
    // An empty budget list has no row to take a service type from, so 0 is given explicitly. This
    // follows the inputs above and applies only when the budgets are open; while they are closed
    // the parameter is left alone.
    if (side.Budgets->Active() && side.Budgets->IsEmpty())
      SetInputs(*side.Items, {{S("ServiceTypeID"), 0}});
  };
  // The tab's count of jobs raised for the items, from the server.
  ChainEvent(side.Budgets->AfterOpen, [this, &side](TDataSet &) {
    // ItemsPage is null until buildItemPages has made the page, and the budgets may be opened
    // before that. A project without a key of 1 or more has nothing to count, so its caption stays
    // as it was.
    if (!side.ItemsPage || PrimaryID < 1)
      return;
    const QVariant variationKey =
        side.Variation ? QVariant(keyOf(*ProjectVariationSP, u"ProjectVariationID")) : QVariant();
    // The count covers the whole project or variation, not just the service type whose items are
    // listed, so it is taken when the budgets open and not when the items do.
    const QVariant count = Session
                               ->Call(S("Project_ProjectItem_GetTotalJob"),
                                      {{S("ProjectID"), PrimaryID}, {S("ProjectVariationID"), variationKey}})
                               .Value(S("Count"));
    // A count of 3 gives "Variation Items (3)" or "Project Items (3)". A null count converts to 0.
    const QString caption = S(side.Variation ? "Variation Items (" : "Project Items (") +
                            QString::number(count.toInt()) + S(")");
    // The variation's items page sits in the inner tab control, the project's in the form's own.
    // The tab is found by its page, so adding or moving other pages does not disturb this.
    QTabWidget *tabs = side.Variation ? VariationPageControl : DetailsPageControl;
    tabs->setTabText(tabs->indexOf(side.ItemsPage), caption);
  });

  // The middle part of the three action names: "New", "ProjectVariationItem" and "Action" make
  // NewProjectVariationItemAction.
  const QString noun = S(variation ? "ProjectVariationItem" : "ProjectItem");
  side.NewItemAction = DeclareAction(
      {.Name = S("New") + noun + S("Action"), .Text = S("New"), .Run = [this, &side] { NewItem(side); },
       .EnabledIn = InEditing});
  // Unlike New and Delete this is not limited to editing: an item can be looked at in browse, and
  // ViewItem decides whether the dialog may change it.
  side.ViewItemAction = DeclareAction(
      {.Name = S("View") + noun + S("Action"), .Text = S("..."), .Run = [this, &side] { ViewItem(side); }});
  side.DeleteItemAction = DeclareAction({.Name = S("Delete") + noun + S("Action"),
                                         .Text = S("Delete"),
                                         .Run = [this, &side] { DeleteItem(side); },
                                         .EnabledIn = InEditing});
  // The same text as the item grid's name in buildItemSide; the job and company actions take it as
  // their category. Change both together.
  const QString grid = S(variation ? "ProjectVariationItemGrid" : "ProjectItemGrid");
  side.CreateJobAction = DeclareAction(
      {.Name = S(variation ? "CreateJobForProjectVariationItemAction" : "CreateJobForProjectItemAction"),
       .Text = S("Create Job"),
       .Run = [this, &side] { CreateJob(side); },
       .EnabledIn = InBrowse,
       .Category = grid});
  // The link actions need no handler of their own: each names the form to open, and the field of
  // the item list that holds its key.
  side.OpenJobAction = DeclareLinkAction(
      {.Name = S(variation ? "OpenVariationJobAction" : "OpenJobAction"), .Text = S("Open Job"), .Category = grid},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"), .Source = side.Items});
  side.OpenIssuedToCompanyAction = DeclareLinkAction(
      {.Name = S(variation ? "OpenVariationIssuedToCompanyAction" : "OpenIssuedToCompanyAction"),
       .Text = S("Open Issued To Company"),
       .Category = grid},
      {.Form = S("TCompanyDetailsFrm"),
       .KeyField = S("IssuedToCompanyID"),
       .Right = S("OpenCompanyDetailsAction"),
       .Source = side.Items});

  // An item is viewed on a row; an item with a job stays; jobs are raised
  // from a project as it is stored, never from an edit.
  const auto noJob = [&side] { return side.Items->FieldByName(u"JobID").AsLargeInt() == 0; };
  // A JobID that reads as 0 means the item has no job yet. Such an item can be deleted while the
  // form is editing, or given a job while it is in browse. The test reads the current row without
  // checking that there is one, so each rule that uses it also names the list in RowOf.
  DeclareStateRights()->Add(
      {{.Target = side.ViewItemAction, .RowOf = side.Items},
       {.Target = side.DeleteItemAction, .In = InEditing, .RowOf = side.Items, .Also = noJob},
       {.Target = side.CreateJobAction,
        .In = InBrowse,
        .RowOf = side.Items,
        .Also = [this, noJob] { return HasRecord() && noJob(); }}});
}

// The dialog works on the project's connection, so what it writes belongs to the same transaction
// as the rest of the project. The caller owns it; the form is also its Qt parent, which is
// harmless to the pointer as long as the dialog goes before the form does, as it does in the
// methods here.
std::unique_ptr<TProjectItemDlg> TProjectDetailFrm::MakeItemDialog() {
  auto dialog = std::make_unique<TProjectItemDlg>(ProjectConnection, ListAllContactSP, this);
  // Taken from the project row as it stands now, so a department or tenant changed in the current
  // edit already counts for the dialog.
  dialog->SetCompanyDepartmentID(ProjectDetailSP->FieldByName(u"CompanyDepartmentID").AsInteger());
  dialog->SetCompanyTenantID(ProjectDetailSP->FieldByName(u"CompanyTenantID").AsInteger());
  return dialog;
}

// NewItem, ViewItem and DeleteItem all end here. A list with rows is queried again; a closed or
// empty one goes through the session's Reread instead, which is the case for the first item under
// a service type and after the last one is deleted.
void TProjectDetailFrm::readItems(TProjectItemSide &side) {
  if (side.Items->Active() && !side.Items->IsEmpty())
    side.Items->Requery();
  else
    Session->Reread(side.Items);
}

// An item is always added under the current budget row, whose service type it takes. The row is
// posted, the dialog is given the keys, and the list is read again only if the dialog was
// accepted.
void TProjectDetailFrm::NewItem(TProjectItemSide &side) {
  TDataSet &budget = *side.Budgets;
  // A budget row just added has no service type until the user picks one, so a row alone is not
  // enough. The tests run from left to right, and the field is read only once the list is known to
  // be open and to have a row.
  if (!HasRecord() || !budget.Active() || budget.IsEmpty() || budget.FieldByName(u"ServiceTypeID").IsNull()) {
    MessageDlg(side.Variation ? tr("Please select a variation service type and try again.")
                              : tr("Please select a service type and try again."),
               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
    return;
  }
  // The budget row the item goes under is kept first.
  if (budget.State() != TDataSetState::dsBrowse)
    budget.Post();
  const std::unique_ptr<TProjectItemDlg> dialog = MakeItemDialog();
  // Here 0 stands for an item of the project itself, whereas the item list is opened with a null
  // variation for the same case. The account is the project's, read from the form's row.
  dialog->NewItem(PrimaryID, side.Variation ? keyOf(*ProjectVariationSP, u"ProjectVariationID") : 0,
                  budget.FieldByName(u"ServiceTypeID").AsInteger(),
                  ProjectDetailSP->FieldByName(u"AccountID").AsLargeInt());
  // Cancelling leaves the item list as it is, but a budget row posted above stays posted.
  if (dialog->exec() != QDialog::Accepted)
    return;
  readItems(side);
}

// The item is loaded first, then the dialog is told whether it may be changed and whether the
// project has an account, and only then is it shown.
void TProjectDetailFrm::ViewItem(TProjectItemSide &side) {
  TDataSet &items = *side.Items;
  if (!items.Active() || items.IsEmpty()) {
    MessageDlg(side.Variation ? tr("Please select a project variation item and try again.")
                              : tr("Please select a project item and try again."),
               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, this);
    return;
  }
  const qint64 item = items.FieldByName(u"ProjectItemID").AsLargeInt();
  const std::unique_ptr<TProjectItemDlg> dialog = MakeItemDialog();
  dialog->OpenItem(item);
  // Shown only in browse, and once the item's purchase orders are paid.
  bool readOnly = true;
  // In browse the server is not asked and the dialog stays read-only. While inserting or editing,
  // the answer decides: Paid true keeps it read-only, Paid false opens it for changes.
  if (FormState == fsInsert || FormState == fsEdit)
    readOnly = Session->Call(S("ProjectItem_CheckPurchaseOrderPaid"), {{S("ProjectItemID"), item}})
                   .Value(S("Paid"))
                   .toBool();
  dialog->SetReadOnly(readOnly);
  // The dialog is told only that the project has an account, not which one; without an account
  // nothing is set.
  if (!ProjectDetailSP->FieldByName(u"AccountID").IsNull())
    dialog->SetAccountOfProject(true);
  if (dialog->exec() != QDialog::Accepted)
    return;
  readItems(side);
}

// The state is tested here as well as in the action's rule, so a call that does not come through
// the action cannot delete in browse either. Every way out before the Delete leaves the list
// untouched.
void TProjectDetailFrm::DeleteItem(TProjectItemSide &side) {
  TDataSet &items = *side.Items;
  if (!items.Active() || items.IsEmpty() || !(FormState == fsInsert || FormState == fsEdit))
    return;
  const qint64 item = items.FieldByName(u"ProjectItemID").AsLargeInt();
  // The procedure is created as a child of the form, so the pointer below is what frees it at the
  // end of each call, on the early returns too. Without it one more would stay on the form after
  // every attempt until the form is closed.
  TADOStoredProc *jobs = NewStoredProc(this, "ProjectItemJobsSP", "ProjectItem_List_Jobs", ProjectConnection);
  const std::unique_ptr<TADOStoredProc> owned(jobs);
  // The variation comes from the item's own row and not from the current variation, with a null
  // passed on as it is.
  OpenWith(*jobs, {{S("ProjectID"), PrimaryID},
                   {S("ProjectItemID"), item},
                   {S("ProjectVariationID"), items.FieldByName(u"ProjectVariationID").Value()}});
  // Counted before the procedure is closed, as the rows are gone afterwards.
  const int used = jobs->RecordCount();
  jobs->Close();
  if (used > 0) {
    // The action's rule looks only at the JobID in the listed row. This asks the database, so a
    // job raised since the list was read still stops the deletion. With two jobs the text ends in
    // "used by 2 job(s)."
    MessageDlg(tr("Unable to delete project item.\r\n\r\nThis project item is currently being used by ") +
                   QString::number(used) + tr(" job(s)."),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, this);
    return;
  }
  // Asked after the check for jobs, so the user is never asked to confirm a deletion that would
  // then be refused.
  if (MessageDlg(S(kDeleteRecordQuestion), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
                 this) != mrYes)
    return;
  items.Delete();
  readItems(side);
}

// --- pages -------------------------------------------------------------------------------

QWidget *TProjectDetailFrm::buildItemSide(TProjectItemSide &side) {
  // The grids and buttons are built on the side's lists and actions, so declareItemSide must have
  // run for this side: BudgetList is dereferenced here, and the menu and the buttons take the
  // actions as they are now.
  TPageParts parts = Parts();
  const bool variation = side.Variation;
  const QString estCharge = S(variation ? "Est. Charge\n(Ex Tax)" : "Est. Charge \n(Ex Tax)");
  side.BudgetGrid = parts.Grid(
      {.Name = S(variation ? "ProjectVariationBudgetGrid" : "ProjectItemBudgetGrid"),
       .DataSet = side.Budgets,
       .Columns = {{.FieldName = S("ServiceTypeID"),
                    .Width = 180,
                    .Caption = S("Service Type"),
                    .LookupList = ListServiceTypeSP,
                    .LookupKey = S("ServiceTypeID"),
                    .LookupText = S("ServiceTypeDesc"),
                    // A service type once per project or variation.
                    .LookupOffers =
                        [&side](const QVariant &key, int row) {
                          // With types 4 and 7 in rows 0 and 1, a third row is offered neither of
                          // them. Row 1 is still offered 7, because its own row is skipped;
                          // without that its present value would drop out of its list.
                          TDataSet &budgets = *side.Budgets;
                          const int field = budgets.FieldByName(u"ServiceTypeID").Index();
                          // Rows are read by number, with no call that moves the current row,
                          // which the item list follows.
                          for (int other = 0; other < budgets.RecordCount(); ++other)
                            if (other != row && budgets.ValueAt(other, field) == key)
                              return false;
                          return true;
                        }},
                   {.FieldName = S("Budget"), .Width = 100, .Caption = S("Cost Budget\n(Ex Tax)")},
                   {.FieldName = S("JobCount"), .Width = 60, .Caption = S("Total Job")},
                   {.FieldName = S("EstimatedPrice"), .Width = 90, .Caption = S("Est. Price\n(Ex Tax)")},
                   {.FieldName = S("FixedPrice"), .Width = 90, .Caption = S("Fixed Price\n(Ex Tax)")},
                   {.FieldName = S("RequiredHours"), .Width = 60, .Caption = S("Req. Hours")},
                   {.FieldName = S("ActualHours"), .Width = 60, .Caption = S("Actual Hours")},
                   {.FieldName = S("Cost"), .Width = 90, .Caption = S("Cost\n(Ex Tax)")},
                   {.FieldName = S("ChargeBudget"), .Width = 100, .Caption = S("Charge Budget\n(Ex Tax)")},
                   {.FieldName = S("EstimatedCharge"), .Width = 90, .Caption = estCharge},
                   {.FieldName = S("FixedCharge"), .Width = 90, .Caption = S("Fixed Charge\n(Ex Tax)")},
                   {.FieldName = S("Charge"), .Width = 90, .Caption = S("Charge\n(Ex Tax)")}},
       .EditableIn = InEditing,
       .AppendRow = side.BudgetList->NewAction,
       .FocusesNewRow = true});
  // No editing state is given for this grid: items are changed in the dialog, which a double click
  // opens through the same action as the button. The field is EstimatePrice here but
  // EstimatedPrice in the budget grid.
  side.ItemGrid = parts.Grid(
      {.Name = S(variation ? "ProjectVariationItemGrid" : "ProjectItemGrid"),
       .DataSet = side.Items,
       .Columns = {{.FieldName = S("JobID"), .Width = 60, .Caption = S("Job\nNo")},
                   {.FieldName = S("JobStatusDescription"), .Width = 90, .Caption = S("Job\nStatus")},
                   {.FieldName = S("ProjectGroupDesc"), .Width = 90, .Caption = S("Group")},
                   {.FieldName = S("ItemDescription"), .Width = 200, .Caption = S("Job\nDescription")},
                   {.FieldName = S("FunctionDesc"), .Width = 90, .Caption = S("Function")},
                   {.FieldName = S("IssuedToCompany"), .Width = 120, .Caption = S("Issued to\nCompany")},
                   {.FieldName = S("Technician"), .Width = 110, .Caption = S("Technician")},
                   {.FieldName = S("EstimatePrice"), .Width = 90, .Caption = S("Est. Price\n(Ex Tax)")},
                   {.FieldName = S("FixedPrice"), .Width = 90, .Caption = S("Fixed Price\n(Ex Tax)")},
                   {.FieldName = S("RequiredHours"), .Width = 60, .Caption = S("Req.\nHours")},
                   {.FieldName = S("ActualHours"), .Width = 60, .Caption = S("Actual\nHours")},
                   {.FieldName = S("RequiredDate"), .Width = 90, .Caption = S("Req.\nDate")},
                   {.FieldName = S("Cost"), .Width = 90, .Caption = S("Cost\n(Ex Tax)")},
                   {.FieldName = S("EstimatedCharge"), .Width = 90, .Caption = S("Est. Charge\n(Ex Tax)")},
                   {.FieldName = S("FixedCharge"), .Width = 90, .Caption = S("Fixed Charge\n(Ex Tax)")},
                   {.FieldName = S("Charge"), .Width = 90, .Caption = S("Charge\n(Ex Tax)")}},
       .DoubleClick = side.ViewItemAction,
       .Menu = {side.CreateJobAction, side.OpenJobAction, side.OpenIssuedToCompanyAction},
       // An item with a job shows in the job's status colours.
       .BackgroundField = S("BackgroundColor"),
       .TextColourField = S("FontColor")});
  side.ItemFooter = new TGridStrip(side.ItemGrid, this);
  side.ItemFooter->setObjectName(S(variation ? "ProjectVariationItemFooter" : "ProjectItemFooter"));
  // The totals are declared on the grid's model, so they cover the items listed under the current
  // service type and not the whole project. Each field named here is also a column of the grid
  // above; keep the two in step when a column is renamed or removed.
  side.ItemTotals = Session->DeclareTotals(side.ItemGrid->model(),
                                          {{S("EstimatePrice")}, {S("FixedPrice")}, {S("RequiredHours")},
                                           {S("ActualHours")}, {S("Cost")}, {S("EstimatedCharge")},
                                           {S("FixedCharge")}, {S("Charge")}});
  side.ItemTotals->ShowIn(side.ItemFooter);
  const auto budgetButtons = parts.ListButtons(
      side.BudgetList->NewAction, side.BudgetList->DeleteAction,
      S(variation ? "NewProjectVariationBudgetBtn" : "NewProjectItemBudgetBtn"),
      S(variation ? "DeleteProjectVariationBudgetBtn" : "DeleteProjectItemBudgetBtn"));
  const auto itemButtons = Row{parts.Button(side.NewItemAction), parts.Button(side.ViewItemAction),
                               parts.Button(side.DeleteItemAction)};
  return Column{budgetButtons, side.BudgetGrid, itemButtons, side.ItemGrid, side.ItemFooter}.Page(
      S(variation ? "VariationItemsPnl" : "ProjectItemsPnl"));
}

// Runs after declareItems, whose lists and actions it shows. Each ItemsPage is set once its page
// is built, and from then on the next opening of the budgets writes the count into the tab.
void TProjectDetailFrm::buildItemPages() {
  ProjectItemsTS = Column{buildItemSide(ProjectItems)}.Page(S("ProjectItemsTS"));
  ProjectItems.ItemsPage = ProjectItemsTS;
  // The 0 holds only until the budgets open for a stored project, when the caption is replaced by
  // the count from the server.
  AddDetailsPage(ProjectItemsTS, S("Project Items (0)"));

  TPageParts parts = Parts();
  ProjectVariationGrid = parts.Grid({.Name = S("ProjectVariationGrid"),
                                     .DataSet = ProjectVariationSP,
                                     .Columns = {{.FieldName = S("VariationDesc"),
                                                  .Width = 240,
                                                  .Caption = S("Variation Description")}},
                                     .EditableIn = InEditing});
  TFormFields v(*BindingsFor(ProjectVariationSP), this);
  // Both contacts are picked from the one list of the client's contacts and matched by
  // CompanyContactID, but each is stored in a field of its own.
  VariationDetailsTS =
      FormBuilder::Form{v.Text(S("VariationDesc"), S("Variation Description"), S("VariationDescEdit")), br,
                        v.Money(S("VariationEstimateCost"), S("Estimate Cost"), S("VariationEstimateCostEdit")), br,
                        v.Lookup(S("RequestedContactID"), S("Requested Contact"), ListClientContactSP,
                                 S("CompanyContactID"), {S("FullName")}, S("RequestedContactLuCmb")),
                        br,
                        v.Lookup(S("ApprovedContactID"), S("Approval Contact"), ListClientContactSP,
                                 S("CompanyContactID"), {S("FullName")}, S("ApprovedContactLuCmb"))}
          .Page(S("VariationDetailsTS"));
  // Only the details page is tied to editing as a whole. The items page is left out, so that its
  // items can still be viewed, and its jobs raised, in browse.
  StateRules->Enable(VariationDetailsTS, InEditing);
  VariationItemsTS = Column{buildItemSide(VariationItems)}.Page(S("VariationItemsTS"));
  VariationItems.ItemsPage = VariationItemsTS;
  // Must exist before the variation's budgets next open: with ItemsPage now set, their handler
  // goes on to use this control without testing it.
  VariationPageControl = new QTabWidget(this);
  VariationPageControl->setObjectName(S("VariationPageControl"));
  VariationPageControl->addTab(VariationDetailsTS, tr("Variation Details"));
  VariationPageControl->addTab(VariationItemsTS, tr("Variation Items (0)"));
  // Posts only on the way to the items page, and only when the variation is being inserted or
  // edited; going back to the details does nothing. The signal comes after the page has changed,
  // so the items page is already in front while the row is posted. Post goes through RunGuarded
  // because an exception must not leave a Qt slot.
  connect(VariationPageControl, &QTabWidget::currentChanged, this, [this](int index) {
    // The variation typed is kept before its items are worked on.
    if (VariationPageControl->widget(index) == VariationItemsTS && ProjectVariationSP->Active() &&
        ProjectVariationSP->State() != TDataSetState::dsBrowse)
      RunGuarded(this, [this] { ProjectVariationSP->Post(); });
  });
  ProjectVariationsTS =
      Row{Column{parts.ListButtons(*VariationList), ProjectVariationGrid}, VariationPageControl}.Page(
          S("ProjectVariationsTS"));
  AddDetailsPage(ProjectVariationsTS, S("Project Variations"), ProjectVariationSP);
}
