/*
 * Builds the additional costs page of the job form and runs its commands. The constructor binds a
 * grid of the job's cost lines to its menu, totals, buttons and state rules. Adding or opening a
 * line goes through one dialog on the job's own connection, and deleting calls a procedure on that
 * same connection, so the changes belong to the job's open edit. After an accepted dialog or a
 * deletion the lines are read again and a nearby row is made current. The commands work on the
 * current row of the shared line data set, so they check first that it is open and not empty.
 */
#include "JobAdditionalCostPage.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "DeclaredEnabling.h"
#include "EditSession.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmJobDetails.h"
#include "GridLink.h"
#include "GridStrip.h"
#include "JobAdditionalCostDlg.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QCheckBox>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

// The data set and the actions are made first because the grid takes them as it is built; the
// bands and totals follow because they need the grid's model.
TJobAdditionalCostPage::TJobAdditionalCostPage(TJobDetailsFrm &form, QWidget *page)
    : QObject(&form), AdditionalCostsTS(page), m_form(form) {
  setObjectName(S("JobAdditionalCostPage"));
  // On the job's connection: the lines the job's edit added show, before
  // the job's Save commits them.
  JobAdditionalCostSP = form.DeclareRecordDataSet("JobAdditionalCostSP", "JobAdditionalCost_Details_ByJobID");
  // Given its connection later, each time the grid's menu asks for the documents of a line.
  CostDocumentSP = NewStoredProc(this, "CostDocumentSP", "JobAdditionalCost_ListDocument_ByJobAdditionalCostID");

  OpenPurchaseOrderAction = openAction("OpenPurchaseOrderAction", "Open Purchase Order", "TPurchaseOrderDetailsFrm",
                                       "PurchaseOrderID", "OpenPurchaseOrderDetailsAction");
  OpenPurchaseInvoiceAction = openAction("OpenPurchaseInvoiceAction", "Open Purchase Invoice", "TPurchaseInvoiceFrm",
                                         "LinkPurchaseInvoiceID", "OpenPurchaseInvoiceAction");
  OpenSupplierCompanyAction = openAction("OpenSupplierCompanyAction", "Open Supplier", "TCompanyDetailsFrm",
                                         "SupplierCompanyID", "OpenCompanyDetailsAction");
  OpenAddCostAssetAction =
      openAction("OpenAddCostAssetAction", "Open Asset", "TAssetDetailsFrm", "AssetID", "OpenAssetDetailsAction");
  AdditionalCostDetailsAction = new QAction(S("..."), this);
  AdditionalCostDetailsAction->setObjectName(S("AdditionalCostDetailsAction"));
  connect(AdditionalCostDetailsAction, &QAction::triggered, this,
          [this] { RunGuarded(&m_form, [this] { OpenAdditionalCost(); }); });
  connect(form.NewAdditionalCostAction, &QAction::triggered, this,
          [this] { RunGuarded(&m_form, [this] { NewAdditionalCost(); }); });
  connect(form.DeleteAdditionalCostAction, &QAction::triggered, this,
          [this] { RunGuarded(&m_form, [this] { DeleteAdditionalCost(); }); });

  // Asked once while the page is built, so the charge columns keep this answer as long as the form
  // lives; the dialog asks again each time it is run.
  const bool charge = chargeShown();
  const auto column = [](const char *field, int width, const char *caption, bool shown = true) {
    return TGridColumn{.FieldName = S(field), .Width = width, .Caption = S(caption), .Visible = shown};
  };
  TPageParts parts = form.Parts();
  // Filled in by the grid's creation below; the bands and the totals take their model from it.
  TGridLink *link = nullptr;
  AdditionalCostGrid = parts.Grid({.Name = S("AdditionalCostGrid"),
                                   .DataSet = JobAdditionalCostSP,
                                   .Columns = {column("CostDate", 80, "Date"),
                                               column("CostTypeDesc", 100, "Cost Type"),
                                               column("SupplierName", 130, "Supplier"),
                                               column("Description", 160, "Description"),
                                               column("ServiceTypeDesc", 110, "Service Type"),
                                               column("PurchaseOrderNo", 70, "PO No."),
                                               column("PurchaseOrderStatus", 80, "PO Status"),
                                               column("Qty", 45, "Qty"),
                                               column("CostPerItem", 90, "$ Per Item (Ex Tax)"),
                                               column("NetCost", 90, "Total Cost (Ex Tax)"),
                                               column("CostGST", 70, "Cost Tax"),
                                               column("MarkupPercent", 50, "MU %", charge),
                                               column("NetCharge", 90, "Total Charge (Ex Tax)", charge),
                                               column("ChargeGST", 70, "Charge Tax", charge),
                                               column("PIInvoiceNo", 70, "Inv. No."),
                                               column("PIInvoiceDate", 75, "Date"),
                                               column("PurchaseInvoiceStatusDesc", 75, "Status"),
                                               column("SaleInvoiceNo", 70, "S Inv. No.", charge)},
                                   .DoubleClick = AdditionalCostDetailsAction,
                                   .BackgroundField = S("BackgroundColor"),
                                   .TextColourField = S("FontColor"),
                                   .MenuMore = [this](QMenu &menu) { addCostDocuments(menu); }},
                                  &link);
  AdditionalCostGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A few lines stay in view; a page too small for them scrolls.
  AdditionalCostGrid->setMinimumHeight(120);
  AdditionalCostBands = new TGridStrip(AdditionalCostGrid);
  AdditionalCostBands->setObjectName(S("AdditionalCostBands"));
  // Puts a common heading over the three purchase invoice columns, whose own captions are as short
  // as "Date", which the cost's date column uses too. A column without a field, or with another
  // one, gets an empty heading.
  AdditionalCostBands->FollowBands([model = link->Model()](int c) {
    const TField *field = model->FieldOf(c);
    const QString name = field ? field->FieldName() : QString();
    return name == u"PIInvoiceNo" || name == u"PIInvoiceDate" || name == u"PurchaseInvoiceStatusDesc"
               ? S("Purchase Invoice")
               : QString();
  });
  AdditionalCostFooter = new TGridStrip(AdditionalCostGrid);
  AdditionalCostFooter->setObjectName(S("AdditionalCostFooter"));
  // Sums the cost and the charge without tax; the totals are shown in the strip under the grid.
  AdditionalCostTotals = form.Session->DeclareTotals(link->Model(), {{S("NetCost")}, {S("NetCharge")}});
  AdditionalCostTotals->ShowIn(AdditionalCostFooter);

  // Follows its command: enabled on a line of a saved job.
  AdditionalCostDetailsBtn = parts.Button(AdditionalCostDetailsAction);
  // The job's own mark, changed in its edit only by those who may change
  // priced-up jobs.
  const TBoundField pricedUp =
      TFormFields(*form.Fields, page).Check(S("PricedUp"), S("Priced Up"), S("PricedUpAdditionalCostCB"));
  PricedUpAdditionalCostCB = pricedUp.As<QCheckBox>();
  form.DeclareStateRights()->Add(
      {.Target = PricedUpAdditionalCostCB, .In = InEditing, .Rights = {S("EditPricedUpAction")}});
  // The strips are placed directly above and below the grid so that the headings and totals sit
  // against its columns.
  const Column content{Row{parts.ListButtons(form.NewAdditionalCostAction, form.DeleteAdditionalCostAction,
                                             S("NewAdditionalCostBtn"), S("DeleteAdditionalCostBtn")),
                           AdditionalCostDetailsBtn, st},
                       AdditionalCostBands, AdditionalCostGrid, AdditionalCostFooter, Row{pricedUp, st}};
  // A page handed with a layout of its own takes the content into it.
  if (QLayout *layout = page->layout())
    layout->addWidget(content.Emerge(page));
  else
    content.AttachTo(page);
  ShowCountOnTab(page, S("Additional Costs"), JobAdditionalCostSP);

  // The line's details open on a line of a saved job; its asset's command
  // shows on a line with an asset.
  form.DeclareStateRights()->Add(
      {{.Target = AdditionalCostDetailsAction,
        .RowOf = JobAdditionalCostSP,
        .Also = [this] { return m_form.PrimaryID >= 1; }},
       {.Target = OpenAddCostAssetAction,
        .RowOf = JobAdditionalCostSP,
        .Also = [this] { return JobAdditionalCostSP->FieldByName(u"AssetID").AsLargeInt() > 0; },
        .Shows = true}});
  connect(form.JobPageControl, &QTabWidget::currentChanged, this,
          [this](int) { RunGuarded(&m_form, [this] { warnOfOtherServiceTypes(); }); });
}

// A cost of another kind of work than the job's goes under the wrong item
// of a project the job joins: said when the project's page ("Details 2")
// is entered in an edit. The page still shows.
void TJobAdditionalCostPage::warnOfOtherServiceTypes() {
  // Nothing is compared while the job is only browsed, on another page, or before both data sets
  // are open.
  if (m_form.JobPageControl->currentWidget() != m_form.ApprovalTS || m_form.FormState == fsBrowse ||
      !m_form.JobsSP->Active() || !JobAdditionalCostSP->Active())
    return;
  const qint64 jobs = m_form.JobsSP->FieldByName(u"ServiceTypeID").AsLargeInt();
  const int field = JobAdditionalCostSP->FieldByName(u"ServiceTypeID").Index();
  // Reads by row number instead of moving the current record, so the user's selected line stays
  // selected. The first differing line ends the search, so several of them still give one message.
  // A line without a service type reads as 0 and therefore differs from a job that has one.
  for (int row = 0; row < JobAdditionalCostSP->RecordCount(); ++row)
    if (JobAdditionalCostSP->ValueAt(row, field).toLongLong() != jobs) {
      MessageDlg(tr("Service type used in cost is different to job service type.\r\nIf you continue and attach "
                    "this job to a project, cost will not appear under the correct project items service type."),
                 TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, &m_form);
      return;
    }
}

bool TJobAdditionalCostPage::chargeShown() const {
  // The right is looked up for the job form's class and the user logged in.
  return MainDM->HasActionRight(S("EditChargeAction"), S("TJobDetailsFrm"), MainDM->UserID);
}

// An open command of the grid's menu: the form of the current line's
// record, through the registry, so that forms not built yet are merely
// unavailable.
QAction *TJobAdditionalCostPage::openAction(const char *name, const char *text, const char *formClass,
                                            const char *keyField, const char *right) {
  auto *action = new QAction(S(text), this);
  action->setObjectName(S(name));
  // In the form's menu of the grid.
  action->setProperty("Category", S("AdditionalCostGrid"));
  // Compared as text, since comparing two char pointers would compare addresses. The result
  // decides below whether a missing record is reported.
  const bool purchaseInvoice = QByteArray(keyField) == "LinkPurchaseInvoiceID";
  // The form class and key field are captured as bare pointers and read when the command is
  // triggered, long after this method returned. Callers must therefore pass string literals or
  // other text that outlives the action.
  connect(action, &QAction::triggered, this, [this, formClass, keyField, purchaseInvoice] {
    RunGuarded(&m_form, [&] {
      if (!JobAdditionalCostSP->Active() || JobAdditionalCostSP->IsEmpty())
        return;
      const TField &key = JobAdditionalCostSP->FieldByName(S(keyField));
      // An empty key or one of 0 or less means that the line has no such record. For a purchase
      // invoice the user is told so; the other commands simply do nothing.
      if (key.IsNull() || key.AsLargeInt() <= 0) {
        if (purchaseInvoice)
          MessageDlg(tr("Purchase invoice does not exists."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, &m_form);
        return;
      }
      OpenRecordFormOnRecord(S(formClass), key.AsLargeInt());
    });
  });
  // Worked out once, here: the form's class has to be registered before this page is built, or the
  // command stays disabled for the life of the form.
  const bool opens = IsFormClassRegistered(S(formClass)) && MainDM->HasMainFrmRight(S(right));
  m_form.StateRules->Enable(action, InAnyState, [opens] { return opens; });
  return action;
}

// The documents of the current line, each opened as the user chooses
// (print, open or save). Read on the main connection: committed documents.
void TJobAdditionalCostPage::addCostDocuments(QMenu &menu) {
  menu.addSeparator();
  if (!JobAdditionalCostSP->Active() || JobAdditionalCostSP->IsEmpty())
    return;
  CostDocumentSP->SetConnection(MainDM->ADOConnection);
  // Opened afresh for the current line whenever the menu is filled, replacing the documents of the
  // line before.
  OpenWith(*CostDocumentSP,
           {{S("JobAdditionalCostID"), JobAdditionalCostSP->FieldByName(u"JobAdditionalCostID").Value()}});
  const int key = CostDocumentSP->FieldByName(u"DocumentID").Index();
  const int name = CostDocumentSP->FieldByName(u"DocumentName").Index();
  for (int row = 0; row < CostDocumentSP->RecordCount(); ++row) {
    // The number is copied into the handler, so an item still opens its own document after the
    // data set has been reopened for another line.
    const qint64 document = CostDocumentSP->ValueAt(row, key).toLongLong();
    QAction *item = menu.addAction(S("Open ") + CostDocumentSP->ValueAt(row, name).toString());
    item->setData(document);
    connect(item, &QAction::triggered, this,
            [this, document] { RunGuarded(&m_form, [document] { MainDM->OpenDocument(document, true); }); });
  }
}

// Reads the lines again and goes to the given row, counted from 1, or to the nearest one that
// exists. After the last of 5 lines is deleted, row 5 becomes row 4.
void TJobAdditionalCostPage::requery(int row) {
  JobAdditionalCostSP->Requery();
  // With no lines the range would run from 1 to 0, which std::clamp does not allow.
  if (!JobAdditionalCostSP->IsEmpty())
    JobAdditionalCostSP->SetRecNo(std::clamp(row, 1, JobAdditionalCostSP->RecordCount()));
}

// Shared by the new and open commands, which check beforehand that the job and, for opening, a
// current line exist.
void TJobAdditionalCostPage::runDialog(bool newLine) {
  // The dialog reads the job as it is typed.
  if (m_form.JobsSP->State() == TDataSetState::dsEdit || m_form.JobsSP->State() == TDataSetState::dsInsert)
    m_form.JobsSP->Post();
  // Remembered before the dialog runs, so that the same place can be found again once the lines
  // have been read anew.
  const int row = JobAdditionalCostSP->Active() ? JobAdditionalCostSP->RecNo() : 0;
  TJobAdditionalCostDlg dialog(&m_form);
  // The company the job is issued to is handed over as the line's supplier; a value of 0 leaves
  // the line without a given one.
  const int issuedTo = m_form.JobsSP->FieldByName(u"IssuedToCompanyID").AsInteger();
  if (newLine) {
    dialog.NewCost(m_form.JobConnection, m_form.PrimaryID, issuedTo, 0, false);
  } else {
    // A stored line can be opened while the job is only browsed, so the dialog takes over the
    // form's state. A new line needs no such step here because its command refuses to run in
    // browse state.
    dialog.Enabling->SetState(m_form.FormState);
    dialog.OpenCost(m_form.JobConnection, m_form.PrimaryID, issuedTo,
                    JobAdditionalCostSP->FieldByName(u"JobAdditionalCostID").AsLargeInt(), false);
  }
  dialog.ShowCharge(chargeShown());
  if (dialog.exec() != QDialog::Accepted) {
    // A line given up leaves no reasons of its own on the Validation page.
    m_form.RowDone();
    return;
  }
  // One past the old count aims at the added line: with 4 lines before, row 5 is asked for and is
  // the last one after the requery. If the count has not grown, the row is brought back to the
  // last line. An edited line keeps its old row number.
  requery(newLine ? JobAdditionalCostSP->RecordCount() + 1 : row);
}

// Needs a job that is in an edit and already has a key, since the dialog attaches the line to that
// key.
void TJobAdditionalCostPage::NewAdditionalCost() {
  if (m_form.FormState == fsBrowse || m_form.PrimaryID <= 0)
    return;
  runDialog(true);
}

// Unlike adding and deleting, this does not ask for an edit, so lines can be looked at in a
// browsed job.
void TJobAdditionalCostPage::OpenAdditionalCost() {
  if (m_form.PrimaryID < 1 || !JobAdditionalCostSP->Active() || JobAdditionalCostSP->IsEmpty())
    return;
  runDialog(false);
}

void TJobAdditionalCostPage::DeleteAdditionalCost() {
  if (m_form.FormState == fsBrowse || !JobAdditionalCostSP->Active() || JobAdditionalCostSP->IsEmpty())
    return;
  // An answer other than Yes, such as closing the box, leaves the line alone.
  if (MessageDlg(tr("Are you sure you want to delete this additional cost?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, &m_form) != mrYes)
    return;
  // Taken before the deletion so that the line moving up into this place becomes current.
  const int row = JobAdditionalCostSP->RecNo();
  // Inside the job's edit: its Cancel brings the line back.
  Call(*m_form.JobConnection, S("JobAdditionalCost_Delete"),
       {{S("JobAdditionalCostID"), JobAdditionalCostSP->FieldByName(u"JobAdditionalCostID").Value()}});
  // The procedure deletes in the database and not in the data set, so the grid would go on showing
  // the line without this.
  requery(row);
  m_form.RowDone();
}
