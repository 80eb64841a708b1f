/*
 * Ties a job's quote suppliers to the job form and shows them in a grid dialog where one can be
 * chosen for the job. DeclareJobQuoteSuppliers sets up the list once for the form: defaults for
 * new rows, the address filled in after a supplier is picked, and the action that opens the
 * dialog. The dialog works directly on that list and on the form's job row, so it holds no copy of
 * the data. Its OK posts the current list row, while the job row is left in edit for the form to
 * save.
 */
#include "QuoteSuppliersDlg.h"

#include "CreateSupplierDlg.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DataSetModel.h"
#include "EditSession.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FrmJobDetails.h"
#include "GridLink.h"
#include "ProcCall.h"
#include "RowColours.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {

const QColor kChosenSupplier(0, 128, 0);

// Every state but browse counts, so a row still being inserted is posted in the same way as one
// being changed.
bool Editing(const TDataSet &list) { return list.State() != TDataSetState::dsBrowse; }

} // namespace

// Compares the status key with the program setting as text, so a setting of " 7 " is trimmed and
// matches status 7. An unset setting answers false at once; otherwise it could match a job whose
// status is blank. A closed or empty job data set also answers false.
bool JobInQuoteStatus(const TJobDetailsFrm &form) {
  if (!form.JobsSP->Active() || form.JobsSP->IsEmpty())
    return false;
  const QString quoteStatus = MainDM->GetProgramSetting(S("QuoteJobStatusID")).trimmed();
  return !quoteStatus.isEmpty() && form.JobsSP->FieldByName(u"JobStatusID").AsString() == quoteStatus;
}

TADOStoredProc *DeclareJobQuoteSuppliers(TJobDetailsFrm &form) {
  TADOStoredProc *list = form.DeclareRecordDataSet("JobQuoteSupplierSP", "JobQuoteSupplier_Details_ByJobID");
  form.Session->Own(list, QObject::tr("Quote Suppliers"));
  // The defaults are applied first and the job's key last, so no default can replace the key that
  // ties the row to its job. PrimaryID is read at each insert, so it is the key of the job then on
  // the form.
  ChainEvent(list->AfterInsert, [&form](TDataSet &row) {
    MainDM->ApplyDefaultFields(row, S("JobQuoteSupplier"));
    row.FieldByName(u"JobID").SetValue(form.PrimaryID);
  });
  // A supplier chosen brings where its requests go, when it is one the
  // list offers.
  QObject::connect(list, &TDataSet::fieldChanged, &form, [&form, list](int field) {
    // The signal comes for other fields too. Going on only for the supplier also keeps the writes
    // to EmailAddress and FaxNo below from starting this handler's work again.
    if (list->Fields(field).FieldName().compare(S("SupplierCompanyID"), Qt::CaseInsensitive) != 0)
      return;
    RunGuarded(&form, [&] {
      // Cleared before anything can return or fail, so the address of the supplier chosen before
      // never stays beside the new one.
      list->FieldByName(u"EmailAddress").Clear();
      list->FieldByName(u"FaxNo").Clear();
      const QVariant supplier = list->FieldByName(u"SupplierCompanyID").Value();
      TADOStoredProc *suppliers = form.ListSupplierSP;
      // A supplier missing from the offered list, or a list not yet open, leaves both address
      // fields blank for the user to fill in.
      if (supplier.isNull() || !suppliers || !suppliers->Active() ||
          suppliers->Lookup(S("CompanyID"), {supplier}, S("CompanyID")).isNull())
        return;
      const TProcCall address =
          Call(*MainDM->ADOConnection, S("JobQuoteSupplier_SupplierAddress"), {{S("CompanyID"), supplier}});
      list->FieldByName(u"EmailAddress").SetValue(address.Value(S("EmailAddress")));
      list->FieldByName(u"FaxNo").SetValue(address.Value(S("FaxNo")));
    });
  });
  QObject::connect(form.EditQuoteSuppliersAction, &QAction::triggered, &form, [&form] {
    TQuoteSuppliersDlg dlg(form);
    dlg.exec();
  });
  // Offered for a job that has quote suppliers, or is out for quotes.
  form.DeclareStateRights()->Add({{.Target = form.EditQuoteSuppliersAction, .RowOf = list},
                                  {.Target = form.EditQuoteSuppliersAction,
                                   .RowOf = form.JobsSP,
                                   .Also = [&form] { return JobInQuoteStatus(form); }}});
  return list;
}

TQuoteSuppliersDlg::TQuoteSuppliersDlg(TJobDetailsFrm &form)
    : TTemplateMenuBaseDlg(&form), m_form(form), m_list(form.JobQuoteSupplierSP) {
  setObjectName(S("TQuoteSuppliersDlg"));
  setWindowTitle(tr("Quote Suppliers"));
  // Both flags are taken once, when the dialog is built, and govern it until it closes. Being in
  // the quote status is not enough: with the form in browse, quoting is false as well.
  const bool editing = form.FormState == fsInsert || form.FormState == fsEdit;
  const bool quoting = editing && JobInQuoteStatus(form);
  AppendQuoteSupplierAction = DeclareAction(
      {.Name = S("AppendQuoteSupplierAction"), .Text = tr("Add Quote Supplier"), .Run = [this] { m_list->Append(); }});
  QuoteSupplierGrid = Parts().Grid({.Name = S("QuoteSupplierGrid"),
                                    .DataSet = m_list,
                                    .Columns = {{.FieldName = S("SupplierCompanyID"),
                                                 .Width = 180,
                                                 .Caption = S("Supplier"),
                                                 .LookupList = form.ListSupplierSP,
                                                 .LookupKey = S("CompanyID"),
                                                 .LookupText = S("CompanyName")},
                                                {S("EmailAddress"), 170, S("Email Address")},
                                                {S("FaxNo"), 100, S("Fax No")},
                                                {S("Comments"), 200, S("Comments")},
                                                {S("QuotedAmount"), 90, S("Amount")}},
                                    .AppendRow = quoting ? AppendQuoteSupplierAction : nullptr},
                                   &m_link);
  // The link is filled in by the Grid call above, so this cannot be moved before it.
  m_link->SetEditable(editing);
  // Outside the quote status the suppliers asked stay as they are.
  m_list->FieldByName(u"SupplierCompanyID").ReadOnly = !quoting;
  // The supplier chosen for the job is written in green.
  new TRowColours(
      QuoteSupplierGrid,
      [this](int row, int) {
        // The job's supplier is read each time a cell is coloured, so a new choice shows at the
        // next repaint. The null test keeps a job without a supplier from marking a new row whose
        // supplier is still blank.
        TCellColours colours;
        const int supplier = m_list->FieldByName(u"SupplierCompanyID").Index();
        const QVariant issuedTo = m_form.JobsSP->FieldByName(u"IssuedToCompanyID").Value();
        if (!issuedTo.isNull() && m_list->ValueAt(row, supplier) == issuedTo)
          colours.Text = kChosenSupplier;
        return colours;
      },
      TSelectedCell::BoldOnLightenedHighlight);

  SelectSupplierBtn = Parts().Button(S("SelectSupplierBtn"), tr("Use Selected Supplier"), [this] { UseSelectedSupplier(); });
  AddSupplierBtn = Parts().Button(S("AddSupplierBtn"), tr("New Supplier"), [this] { NewSupplier(); });
  // A supplier is chosen while the job is edited, and asked while it is
  // quoted too.
  DeclareEnabling(this, {{.Target = SelectSupplierBtn, .In = InEditing},
                         {.Target = AddSupplierBtn, .In = InEditing, .Also = [quoting] { return quoting; }}})
      ->SetState(form.FormState);
  // The rows belong to the job's edit, so taking them back is left to the form's own Cancel.
  TemplateCancelBtn->hide();
  Column{QuoteSupplierGrid, Row{SelectSupplierBtn, AddSupplierBtn, st}}.AttachTo(Body());
  resize(780, 320);
}

// The read-only flag sits on a field of the form's list, which outlives the dialog. Left set, it
// would lock the supplier column after a dialog shown outside the quote status.
TQuoteSuppliersDlg::~TQuoteSuppliersDlg() {
  if (m_list->Active())
    m_list->FieldByName(u"SupplierCompanyID").ReadOnly = false;
}

// Posts the list row first, so that what was just typed is kept before it is copied, and puts the
// job into edit only if it is not there yet. A row with supplier 42 and a quote of 1500 sets
// IssuedToCompanyID to 42 and FixedPrice to 1500; a row without a quote clears the price. The job
// is not posted here.
void TQuoteSuppliersDlg::UseSelectedSupplier() {
  if (!m_list->Active() || m_list->IsEmpty())
    return;
  if (Editing(*m_list))
    m_list->Post();
  TDataSet &job = *m_form.JobsSP;
  if (!Editing(job))
    job.Edit();
  job.FieldByName(u"IssuedToCompanyID").SetValue(m_list->FieldByName(u"SupplierCompanyID").Value());
  job.FieldByName(u"FixedPrice").SetValue(m_list->FieldByName(u"QuotedAmount").Value());
  // The choice changed the job row and not the list, so the grid is told to repaint to move the
  // green text.
  QuoteSupplierGrid->viewport()->update();
}

// The requery makes the new company available in the supplier column. It is not put into a row;
// the user still has to pick it there.
void TQuoteSuppliersDlg::NewSupplier() {
  TCreateSupplierDlg supplier(this);
  if (supplier.exec() == QDialog::Accepted && m_form.ListSupplierSP)
    m_form.ListSupplierSP->Requery();
}

// A row the server refuses (a supplier asked twice) is shown and the dialog
// stays open on it.
void TQuoteSuppliersDlg::OkClicked() {
  // The post comes before accept, so a row that fails to post keeps the dialog open.
  RunGuarded(this, [this] {
    if (m_list->Active() && Editing(*m_list))
      m_list->Post();
    accept();
  });
}
