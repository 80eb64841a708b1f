/*
 * Builds the lease tab and carries out its writes. The constructor declares the leases, the rents
 * of the current lease, the actions, both grids and the cost total, in an order that lets later
 * pieces use earlier ones. The assign/end action asks the server for the tenant's current lease
 * and goes on to assign or to end; both take their input from a dialog, call a procedure on the
 * form's session and requery the leases. Signals of the lease dataset refresh the total, so the
 * writing methods leave the label alone.
 */
#include "TenantLeasePage.h"

#include "DlgALAssignLease.h"
#include "FrmALTenant.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DateEdit.h"
#include "FieldLinks.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "GridPage.h"
#include "MessageService.h"
#include "Money.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>

using namespace FormBuilder;

// The form is the QObject parent and so deletes this page with itself, which keeps m_form valid
// for as long as the page lives.
TTenantLeasePage::TTenantLeasePage(TALTenantFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("TenantLeasePage"));
  TenantLeaseSP = form->DeclareRecordDataSet("TenantLeaseSP", "ALTenant_Lease_ByTenantID");
  // The rents hang from the lease dataset by TenantLeaseID, so they belong to the lease that is
  // current in the upper grid and not to the tenant as a whole.
  TenantLeaseRentSP = form->DeclareDetailDataSet("TenantLeaseRentSP", "ALTenant_LeaseRent_ByTenantLeaseID",
                                                 TenantLeaseSP, "TenantLeaseID");
  LU_TenantRentReviewSP = form->DeclareLookup("LU_TenantRentReviewSP", "LU_TenantRentReview_All");
  // Only the bond, review and note of a lease are the user's to change; the
  // rest is the server's assignment.
  ChainEvent(TenantLeaseSP->AfterOpen, [](TDataSet &leases) {
    // The flags are set after the open, when the fields of the result can be found by name. The
    // lease grid as a whole is editable during an edit, so these flags are what keeps columns such
    // as Cost and the dates from being typed over.
    for (const char16_t *field : {u"TenantLeaseID", u"TenantID", u"SitePropertyID", u"SitePropertyName",
                                  u"LeaseStartDate", u"LeaseEndDate", u"Cost", u"JobID"})
      leases.FieldByName(field).ReadOnly = true;
  });
  // This list names a master because its parent is a row of another list: a rent's TenantLeaseID
  // refers to the lease that is current in TenantLeaseSP.
  Rents = new TChildList(form->Session, TenantLeaseRentSP,
                         {.TableName = S("TenantLeaseRent"),
                          .KeyField = S("TenantLeaseRentID"),
                          .ParentField = S("TenantLeaseID"),
                          .NewActionName = S("NewLeaseRentAction"),
                          .DeleteActionName = S("DeleteLeaseRentAction"),
                          .DeleteQuestion = S("Are you sure you want to delete this rent?"),
                          .DeleteRefusal = S("Can not delete this rent.\r\n\r\nBecause the record is associated with "
                                             "other data that cannot be deleted."),
                          .Master = TenantLeaseSP,
                          .MasterKey = S("TenantLeaseID")});
  // There is no EnabledIn here, unlike the delete action below: this one also has to work in
  // browse, where it begins the edit itself.
  AssignLeaseAction = form->DeclareAction({.Name = S("AssignLeaseAction"),
                                           .Text = S("Assign/End Lease"),
                                           .Run = [this] { AssignLeaseActionExecute(); },
                                           .ShownIn = ShownAsButton,
                                           .NeedsRecord = true});
  DeleteLeaseAction = form->DeclareAction({.Name = S("DeleteLeaseAction"),
                                           .Text = S("Delete"),
                                           .Run = [this] { DeleteLeaseActionExecute(); },
                                           .EnabledIn = InEditing,
                                           .NeedsRecord = true});

  OpenPropertyAction = form->DeclareAction(
      {.Name = S("OpenPropertyAction"),
       .Text = S("Open Property"),
       .Run =
           [this] {
             // A closed or empty list, or a lease without a property, makes the action do nothing,
             // since there would be no key to open the form on.
             if (TenantLeaseSP->Active() && !TenantLeaseSP->IsEmpty() &&
                 !TenantLeaseSP->FieldByName(u"SitePropertyID").IsNull())
               OpenRecordFormOnRecord(S("TALSitePropertyFrm"),
                                      TenantLeaseSP->FieldByName(u"SitePropertyID").AsLargeInt());
           },
       .Category = S("LeaseGrid")});

  OpenInspectionJobAction = form->DeclareLinkAction(
      {.Name = S("OpenInspectionJobAction"), .Text = S("Open Inspection Job"), .Category = S("LeaseGrid")},
      {.Form = S("TJobDetailsFrm"), .KeyField = S("JobID"), .Right = S("OpenJobDetailsAction"),
       .Source = TenantLeaseSP});

  TPageParts parts = form->Parts();
  // The review column stores TenantRentReviewID but shows RentReviewCode from the lookup. Its
  // filter also admits rows whose InActive flag is null, so a review that was never flagged can
  // still be chosen.
  LeaseGrid = parts.Grid(
      {.Name = S("LeaseGrid"),
       .DataSet = TenantLeaseSP,
       .Columns = {{S("SitePropertyName"), 200, S("Property Name")},
                   {S("LeaseStartDate"), 90, S("Start Date")},
                   {S("LeaseEndDate"), 90, S("End Date")},
                   {S("BondAmount"), 90, S("Bond Amount")},
                   {S("Cost"), 90, S("Cost (Ex Tax)")},
                   {S("JobID"), 70, S("Job ID")},
                   {S("Note"), 200, S("Comment")},
                   {.FieldName = S("TenantRentReviewID"),
                    .Width = 90,
                    .Caption = S("Review"),
                    .LookupList = LU_TenantRentReviewSP,
                    .LookupKey = S("TenantRentReviewID"),
                    .LookupText = S("RentReviewCode"),
                    .LookupFilter = S("InActive = 0 or InActive = null")}},
       .EditableIn = InEditing,
       .Menu = {OpenPropertyAction, OpenInspectionJobAction}});
  LeaseRentGrid = parts.Grid({.Name = S("LeaseRentGrid"),
                              .DataSet = TenantLeaseRentSP,
                              .Columns = {{S("ChangeDate"), 90, S("Change Date")}, {S("Rent"), 100, S("Rent (Monthly)")}},
                              .EditableIn = InEditing,
                              .FocusesNewRow = true});
  // The label is created before the signals are connected, because sumCosts writes to it without a
  // null check.
  CostTotalLbl = new QLabel(form);
  CostTotalLbl->setObjectName(S("CostTotalLbl"));
  // The first group of signals covers changes to the dataset as a whole, the second changes to
  // single rows. They are two loops because the pointers in one braced list must have the same
  // type, so signals are grouped by signature.
  for (auto signal : {&TDataSet::dataSetReset, &TDataSet::stateChanged})
    connect(TenantLeaseSP, signal, this, [this] { sumCosts(); });
  for (auto signal : {&TDataSet::rowChanged, &TDataSet::rowInserted, &TDataSet::rowRemoved})
    connect(TenantLeaseSP, signal, this, [this] { sumCosts(); });
  QWidget *tab = new QWidget(form);
  tab->setObjectName(S("LeaseTS"));
  Row{Column{parts.ListButtons(AssignLeaseAction, DeleteLeaseAction, S("AssignLeaseBtn"), S("DeleteLeaseBtn")),
             LeaseGrid, Row{st, CostTotalLbl}},
      Group{S("Rent"), {Column{parts.ListButtons(*Rents), LeaseRentGrid}}}}
      .AttachTo(tab);
  form->AddDetailsPage(tab, S("Lease"), TenantLeaseSP);
}

// Reads the rows by index, which leaves the current lease where it is; walking the dataset instead
// would move the selection and with it the rents shown. A closed dataset gives a total of zero.
// Costs of 100 and 250 with a null between them give 350, and text that does not parse as money
// counts as zero.
void TTenantLeasePage::sumCosts() {
  TMoney total;
  TDataSet &leases = *TenantLeaseSP;
  if (leases.Active()) {
    const int cost = leases.FieldByName(u"Cost").Index();
    for (int row = 0; row < leases.RecordCount(); ++row)
      if (!leases.IsNullAt(row, cost))
        total += TMoney::Parse(leases.ValueAt(row, cost).toString()).value_or(TMoney());
  }
  // Without the main data module the plain text of the amount is shown in place of the formatted
  // currency.
  CostTotalLbl->setText(MainDM ? MainDM->FormatCurrency(total) : total.ToString());
}

// With no current lease the tenant is given one, otherwise the current one
// is ended. Both are writes of the tenant's edit: in browse the edit is
// begun first, and a tenant another user holds is left alone.
void TTenantLeasePage::AssignLeaseActionExecute() {
  TALTenantFrm &form = *m_form;
  if (!form.HasRecord())
    return;
  // EditActionExecute returns no result, so the form's state afterwards tells whether the edit
  // began. Anything but fsEdit means it did not, and no lease is touched.
  if (form.FormState == fsBrowse) {
    form.EditActionExecute();
    if (form.FormState != fsEdit)
      return;
  }
  // The server is asked after the edit has begun, so the answer is taken under the tenant's lock.
  // The empty TenantLeaseID is the slot the procedure fills: left null it leads to assign, while a
  // value of 57 leads to end(57).
  const QVariant current = form.Session
                               ->Call(S("ALTenant_GetCurrentLease_ByTenantID"),
                                      {{S("TenantID"), form.PrimaryID}, {S("TenantLeaseID"), QVariant()}})
                               .Value(S("TenantLeaseID"));
  if (current.isNull() || !current.isValid())
    assign();
  else
    end(current.toLongLong());
}

// Gives the tenant the property, start date, rent, bond and review chosen in the dialog. The
// dialog works on the form's connection, so it reads within the same transaction as the edit.
// Cancelling it writes nothing, but an edit begun by the caller stays open.
void TTenantLeasePage::assign() {
  TALTenantFrm &form = *m_form;
  TALAssignLeaseDlg dialog(form.FormConnection, &form);
  dialog.SetTenantID(form.PrimaryID);
  dialog.RefreshProperties();
  if (dialog.exec() != QDialog::Accepted)
    return;
  try {
    form.Session->Call(S("ALTenant_AssignLease"), {{S("TenantID"), form.PrimaryID},
                                                   {S("SitePropertyID"), dialog.SitePropertyID()},
                                                   {S("StartDate"), dialog.StartDate()},
                                                   {S("Rent"), dialog.Rent()},
                                                   {S("BondAmount"), dialog.BondAmount()},
                                                   {S("TenantRentReviewID"), dialog.TenantRentReviewID()},
                                                   {S("TenantLeaseID"), QVariant()}});
    // The procedure inserted the lease on the server, past this dataset, so the grid shows it
    // after a requery.
    TenantLeaseSP->Requery();
    MessageDlg(S("Lease assigned successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, &form);
  } catch (const std::exception &error) {
    MessageDlg(S("Failed to assign lease. ") + ErrorText(error), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, &form);
  }
}

// Ends the lease whose key the server reported, which need not be the row selected in the grid.
// The date and the reason come from the dialog; cancelling writes nothing and, as in assign,
// leaves the edit open.
void TTenantLeasePage::end(qint64 lease) {
  TALTenantFrm &form = *m_form;
  TALEndLeaseDlg dialog(&form);
  if (dialog.exec() != QDialog::Accepted)
    return;
  try {
    form.Session->Call(S("ALTenant_EndLease"), {{S("TenantID"), form.PrimaryID},
                                                {S("TenantLeaseID"), lease},
                                                {S("EndDate"), dialog.EndDatePicker->Date()},
                                                {S("Note"), dialog.ReasonMemo->toPlainText()}});
    MessageDlg(S("Lease ended."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, &form);
    TenantLeaseSP->Requery();
  } catch (const std::exception &error) {
    MessageDlg(S("Failed to end lease. ") + ErrorText(error), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, &form);
  }
}

void TTenantLeasePage::DeleteLeaseActionExecute() {
  TALTenantFrm &form = *m_form;
  // The state is tested here as well as in the action's declaration, since the method is public
  // and can be called without the action.
  if (form.FormState == fsBrowse || !TenantLeaseSP->Active() || TenantLeaseSP->IsEmpty())
    return;
  if (MessageDlg(S("Are you sure you want to delete this lease?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, &form) != mrYes)
    return;
  try {
    // Cancelling comes before the delete so that no half-entered detail is still pending when the
    // lease row goes.
    form.CancelDetails(TenantLeaseSP);
    TenantLeaseSP->Delete();
  } catch (const std::exception &) {
    MessageDlg(S("Can not delete this lease.\r\n\r\nBecause the record is associated with other data that cannot be "
                 "deleted."),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, &form);
    // After a failed delete the rows are read again, so that the grid shows what the server still
    // holds.
    TenantLeaseSP->Requery();
  }
}
