/*
 * Builds the dialog for one labour line of a job and keeps the line's lists, rates and amounts in
 * step as its fields change. The constructor prepares the lookup lists, the line's dataset, its
 * change rules, the controls and the enabling conditions; NewLabour or OpenLabour then reads the
 * job and the line on the caller's connection. Job values are reached through job(), so the job
 * has to be read before a line is appended or its lists are opened. A change of supplier,
 * technician, date or work type reads the rate list again, and the rate type found there supplies
 * the rates from which the price rule works out the amounts. m_defaulting tells the change
 * handlers that a new line is being filled, and the rights flags decide which panels can be
 * edited.
 */
#include "JobLabourDlg.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "FieldMoney.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "ResultOutput.h"
#include "TemplateFrmMaintenance.h"
#include "Utf8.h"

#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

using namespace FormBuilder;

namespace {

// An equal amount is not written, so it sets off no recalculation. An empty field does not compare
// equal to zero, so a zero is still written into it.
void SetMoney(TField &field, TMoney value) {
  if (MoneyOf(field) == value)
    return;
  field.SetValue(QVariant::fromValue(value));
}

// The control and the caption that names it.
void ShowWithCaption(QWidget *control, bool shown) {
  // The caption is found by its buddy link among the labels under the control's parent, so a label
  // placed elsewhere, or made without a buddy, keeps its visibility.
  control->setVisible(shown);
  if (QWidget *host = control->parentWidget())
    for (QLabel *label : host->findChildren<QLabel *>())
      if (label->buddy() == control)
        label->setVisible(shown);
}

// A whole number of a field stepped by the arrow keys or the wheel within
// 0 and a maximum, as a spin box steps it; what is typed is taken first. A
// capped control also brings a larger typed number down to its maximum as
// it is left.
class TFieldStepper : public QObject {
public:
  // The edit is the stepper's parent and deletes it, which is why the callers keep no pointer. The
  // session and the dataset are merely pointed to and must live as long as the edit.
  TFieldStepper(QLineEdit *edit, TEditSession *session, TDataSet *line, QString field, int step, int maximum,
                bool capped)
      : QObject(edit), m_edit(edit), m_session(session), m_line(line), m_field(std::move(field)), m_step(step),
        m_maximum(maximum), m_capped(capped) {
    edit->installEventFilter(this);
  }

protected:
  // Returning false passes the event on to the edit; true swallows it. Enter and leaving the
  // control run cap() and are still passed on, while an arrow key or wheel turn that steps the
  // field ends here, so the edit does not handle it as well.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched != m_edit)
      return false;
    int direction = 0;
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent *>(event)->key();
      direction = key == Qt::Key_Up ? 1 : key == Qt::Key_Down ? -1 : 0;
      if (key == Qt::Key_Return || key == Qt::Key_Enter)
        cap();
    } else if (event->type() == QEvent::Wheel) {
      // The sign of the vertical turn alone counts: one wheel event is one step, however far the
      // wheel moved. A purely sideways turn gives 0 and goes on to the edit.
      const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
      direction = delta > 0 ? 1 : delta < 0 ? -1 : 0;
    } else if (event->type() == QEvent::FocusOut) {
      cap();
    }
    // With nothing to step, or a control or line that can't take a change, the event keeps its
    // normal effect. The dataset is tested here because the field is read further down.
    if (direction == 0 || !m_edit->isEnabled() || m_edit->isReadOnly() || !m_line->Active() || m_line->IsEmpty())
      return false;
    RunGuarded(m_edit, [&] {
      // The step starts from the field's value, so text still in the editor has to reach the field
      // first; otherwise a typed 3 would be lost and the old value stepped. When the text is
      // refused nothing is stepped, but the key or wheel turn still counts as handled.
      if (!m_session->CommitEditors())
        return;
      TField &field = m_line->FieldByName(m_field);
      // The result is held within 0 and the maximum, not snapped to a multiple of the step.
      // Minutes at 45 go up to 59 (60 is too many), and from 59 down to 44. Hours of 30 with a
      // maximum of 24 become 24 on a step either way, since both 31 and 29 are above it.
      const int value = std::clamp(field.AsInteger() + direction * m_step, 0, m_maximum);
      // At a limit nothing changes, so the line is not put into edit for nothing. An empty field
      // is let through, so a step down from empty still records a number.
      if (!field.IsNull() && field.AsInteger() == value)
        return;
      if (m_line->State() == TDataSetState::dsBrowse)
        m_line->Edit();
      field.SetValue(value);
    });
    return true;
  }

private:
  // Text that is not a whole number is left for the field's own checks. With a maximum of 24, a
  // typed 30 becomes 24, while "7.5" stays as it is. Just the editor's text changes here; the
  // field is not written.
  void cap() {
    bool whole = false;
    const int typed = m_edit->text().trimmed().toInt(&whole);
    if (m_capped && whole && typed > m_maximum && !m_edit->isReadOnly())
      m_edit->setText(QString::number(m_maximum));
  }

  QLineEdit *m_edit;
  TEditSession *m_session;
  TDataSet *m_line;
  QString m_field;
  int m_step;
  int m_maximum;
  bool m_capped;
};

} // namespace

TJobLabourDlg::TJobLabourDlg(QWidget *parent) : TLineDialog(parent) {
  setObjectName(S("TJobLabourDlg"));
  setWindowTitle(tr("Labour"));
  // The lists come before everything else: declareRules hands ListTaxCodeSP to the price rule, and
  // the lookup controls below take the list pointers, which are null for a list that is not
  // installed.
  openLookups();
  JobLabourSP = DeclareLine({.Procedure = S("JobLabour_Detail_ByJobLabourID"),
                             .KeyParam = S("@JobLabourID"),
                             .Table = S("JobLabour"),
                             .Caption = tr("Labour"),
                             .Name = S("JobLabourSP")});
  ChainEvent(JobLabourSP->AfterInsert, [this](TDataSet &line) { afterInsert(line); });
  ChainEvent(JobLabourSP->AfterOpen, [](TDataSet &line) {
    // Set each time the line's dataset opens. Empty, 0 and 59 pass; -1 and 60 throw. The arrow
    // keys and the wheel stay inside the same range, so this check is for minutes that arrive
    // another way, such as typed ones.
    line.FieldByName(u"Minutes").OnValidate = [](TField &minutes) {
      if (!minutes.IsNull() && (minutes.AsInteger() < 0 || minutes.AsInteger() > 59))
        throw Exception(QObject::tr("'%1' is not a valid value for field 'Minutes'. The allowed range is 0 to 59.")
                            .arg(minutes.AsInteger()));
    };
  });
  declareRules();

  TFieldBindings &bindings = *Session->BindingsFor(JobLabourSP);
  bindings.SetAutoEdit(true);
  TFormFields f(bindings, this);
  // A list of a subsystem that is not installed: nothing to choose.
  QList<QWidget *> absent;
  // Without a list, an empty label takes the control's place under the same object name. The
  // member pointers are therefore set either way, and the layout and the enabling conditions can
  // use them without a test for null. The placeholder is bound to no field.
  const auto lookup = [&](const char *field, const char *label, TDataSet *list, const char *key, QStringList texts,
                          const char *name) -> TBoundField {
    if (list)
      return f.Lookup(S(field), S(label), list, S(key), texts, S(name));
    auto *none = new QLabel(this);
    none->setObjectName(S(name));
    absent << none;
    TBoundField empty;
    empty.Editor = none;
    return empty;
  };
  const TBoundField date = f.Date(S("LabourDate"), S("Date"), S("DateDtp"));
  DateDtp = date.Editor;
  const TBoundField contact = f.Lookup(S("CompanyContactID"), S("Technician"), ListContactByCompanySP,
                                       S("CompanyContactID"), {S("FullName")}, S("ContactLuCmb"))
                                  .NarrowedTo(S("InActive=0 or InActive = null"));
  ContactLuCmb = contact.Editor;
  // Chosen in the list, whether another technician or the same again (the
  // line has taken the choice by then).
  if (auto *technicians = qobject_cast<QComboBox *>(ContactLuCmb))
    connect(technicians, &QComboBox::activated, this, [this] { RunGuarded(this, [this] { technicianChosen(); }); });
  const TBoundField hours = f.Number(S("Hours"), S("Hours"), S("HoursSpinEdit"));
  HoursSpinEdit = hours.As<QLineEdit>();
  const TBoundField minutes = f.Number(S("Minutes"), S("Minutes"), S("MinutesSpinEdit"));
  MinutesSpinEdit = minutes.As<QLineEdit>();
  // The hours a user enters stop at a day's 24 (a visit's time given to a
  // new line may be longer); minutes step by the quarter hour.
  new TFieldStepper(HoursSpinEdit, Session, JobLabourSP, S("Hours"), 1, 24, true);
  // Not capped, so a typed 75 is not quietly cut to 59; the range check on the field refuses it
  // instead.
  new TFieldStepper(MinutesSpinEdit, Session, JobLabourSP, S("Minutes"), 15, 59, false);
  const TBoundField workType = f.Lookup(S("WorkTypeID"), S("Work Type"), CompanyWorkTypes_ByCompanyContactIDSP,
                                        S("WorkTypeID"), {S("WorkTypeDescription")}, S("WorkTypeLuCmb"));
  WorkTypeLuCmb = workType.Editor;
  const TBoundField rateType =
      f.Lookup(S("RateTypeID"), S("Rate Type"), RateTypeCostListSP, S("RateTypeId"),
               {S("RateDesc"), S("CostRate"), S("MarkupPercent"), S("ChargeRate"), S("Contracted")}, S("RateTypeLuCmb"));
  RateTypeLuCmb = rateType.Editor;
  const TBoundField supplier = f.Lookup(S("SupplierCompanyID"), S("Supplier"), ListSupplierSP, S("CompanyID"),
                                        {S("CompanyName")}, S("SupplierLuCmb"));
  SupplierLuCmb = supplier.Editor;
  const TBoundField status =
      lookup("CostStatusID", "Status", LU_CostStatusSP, "CostStatusID", {S("CostStatusDesc")}, "StatusLuCmb");
  StatusLuCmb = status.Editor;
  const TBoundField serviceType = lookup("ServiceTypeID", "Service Type", LU_ServiceTypeSP, "ServiceTypeID",
                                         {S("ServiceTypeDesc")}, "ServiceTypeLuCmb");
  ServiceTypeLuCmb = serviceType.Editor;
  const TBoundField account =
      lookup("AccountID", "Account", LU_AccountSP, "AccountID", {S("AccCombined")}, "AccountLuCmb");
  AccountLuCmb = account.Editor;
  AccountCodeLbl = new QLabel(this);
  AccountCodeLbl->setObjectName(S("AccountCodeLbl"));
  const TBoundField invoiceNo = f.Text(S("InvoiceNo"), S("P Invoice #"), S("InvoiceNoEdit"));
  InvoiceNoEdit = invoiceNo.As<QLineEdit>();
  const TBoundField invoiceDate = f.Date(S("InvoiceNoDate"), S("PI Date"), S("InvoiceDatePicker"));
  InvoiceDatePicker = invoiceDate.Editor;

  const TBoundField costRate = f.Money(S("CostRate"), S("Rate/Hr (Ex Tax)"), S("CostRateEdit"));
  CostRateEdit = costRate.As<QLineEdit>();
  const TBoundField costEx = f.Money(S("CostExTax"), S("Total (Ex Tax)"), S("CostExTaxEdit"));
  CostExTaxEdit = costEx.As<QLineEdit>();
  // One tax-code list serves both: costs offer the codes for what is
  // bought, charges those for what is sold, while the list drops down.
  const TBoundField costCode = lookup("CostTaxCodeID", "Tax Code", ListTaxCodeSP, "TaxCodeID", {S("Description")},
                                      "LabourCostTaxCodeLuCmb")
                                   .NarrowedTo(S("InActive = 0 and Expense = 1"));
  LabourCostTaxCodeLuCmb = costCode.Editor;
  const TBoundField costInc = f.Money(S("CostIncTax"), S("Total (Inc Tax)"), S("CostIncTaxEdit"));
  CostIncTaxEdit = costInc.As<QLineEdit>();
  const TBoundField chargeRate = f.Money(S("ChargeRate"), S("Rate/Hr (Ex Tax)"), S("ChargeRateEdit"));
  ChargeRateEdit = chargeRate.As<QLineEdit>();
  const TBoundField chargeEx = f.Money(S("ChargeExTax"), S("Total (Ex Tax)"), S("ChargeExTaxEdit"));
  ChargeExTaxEdit = chargeEx.As<QLineEdit>();
  const TBoundField chargeCode =
      lookup("TaxCodeID", "Tax Code", ListTaxCodeSP, "TaxCodeID", {S("Description")}, "LabourTaxCodeLuCmb")
          .NarrowedTo(S("InActive = 0 and Revenue = 1"));
  LabourTaxCodeLuCmb = chargeCode.Editor;
  const TBoundField chargeInc = f.Money(S("ChargeIncTax"), S("Total (Inc Tax)"), S("ChargeIncTaxEdit"));
  ChargeIncTaxEdit = chargeInc.As<QLineEdit>();
  const TBoundField markup = f.Number(S("MarkupPercent"), S("Markup %"), S("MarkupPercentEdit"));
  MarkupPercentEdit = markup.As<QLineEdit>();
  const TBoundField order = lookup("PurchaseOrderID", "P Order #", PurchaseOrderListSP, "PurchaseOrderID",
                                   {S("PurchaseOrderNo")}, "PurchaseOrderLuCmb");
  PurchaseOrderLuCmb = order.Editor;
  const TBoundField comment = f.Memo(S("Comment"), S("Comment"), S("CommentMemo"));
  CommentMemo = comment.As<QPlainTextEdit>();

  CostPnl = new QGroupBox(tr("Cost"), this);
  CostPnl->setObjectName(S("CostPnl"));
  // Controls made through the local lookup helper are laid out as bare editors with their caption
  // written here, because the placeholder for a list that is not installed brings no caption of
  // its own.
  FormBuilder::Form{costRate, br, costEx, br, S("Tax Code"), LabourCostTaxCodeLuCmb, br, costInc, br, st}.AttachTo(CostPnl);
  ChargePnl = new QGroupBox(tr("Charge"), this);
  ChargePnl->setObjectName(S("ChargePnl"));
  FormBuilder::Form{chargeRate, br, chargeEx, br, S("Tax Code"), LabourTaxCodeLuCmb, br, chargeInc, br, st}.AttachTo(ChargePnl);
  LabourPanel = FormBuilder::Form{date,     contact,     br, hours,       minutes, br, workType,  rateType,
                     br,       supplier,    br, S("Status"), StatusLuCmb,         S("Service Type"),
                     ServiceTypeLuCmb,      br, S("Account"), AccountLuCmb,       AccountCodeLbl,
                     br,       invoiceNo,   invoiceDate}
                    .Page(S("LabourPanel"));
  LabourPnl = Column{LabourPanel, Row{CostPnl, ChargePnl, st},
                     FormBuilder::Form{markup, S("P Order #"), PurchaseOrderLuCmb, st}}
                  .Page(S("LabourPnl"));
  Column{LabourPnl, CommentMemo}.AttachTo(Body());

  // The invoice number is entered by those who may change it.
  m_invoiceRight = MainDM->HasActionRight(S("ChangeInvoiceNo"), S("TJobDetailsFrm"), MainDM->UserID);
  InvoiceNoEdit->setReadOnly(!m_invoiceRight);
  // One of the two shows: the list to choose an account from when the setting is on, otherwise the
  // label that showAccountCode fills with the code worked out for the line.
  const bool editAccount = ProgramOptionIsOn(MainDM->GetProgramSetting(S("EditAccount")));
  AccountLuCmb->setVisible(editAccount);
  AccountCodeLbl->setVisible(!editAccount);
  ResultOutput::ApplyLookupComboRefresh(this, MainDM->GetProgramSetting(S("RefreshDropDownList")));
  resize(900, 560);

  // The line's rights come from the server when it is opened; a new line's
  // are whole. The hours of a line already there need a right of their own.
  const auto onInvoice = [this] {
    // The conditions are already evaluated at the end of this constructor, before a line is open,
    // so the dataset has to be tested before its field is read.
    return JobLabourSP->Active() && !JobLabourSP->IsEmpty() && !JobLabourSP->FieldByName(u"PurchaseInvoiceID").IsNull();
  };
  const auto hoursMayChange = [this] { return LineID() == 0 || m_hoursRight; };
  // The targets are nested, and a control inside a disabled panel is disabled too. With the cost
  // right but not the charge right, LabourPanel and ChargePnl are off while CostPnl and the markup
  // stay on. Hours and minutes sit in LabourPanel, so the hours right alone does not open them.
  // The lambdas read the rights flags when they are evaluated, as OpenLabour sets those later.
  DeclareEnabling({{.Target = LabourPnl, .In = InEditing},
                   {.Target = InvoiceDatePicker, .Also = [this] { return m_invoiceRight; }},
                   {.Target = LabourPanel, .Also = [this] { return m_canEditCost && m_canEditCharge; }},
                   {.Target = MarkupPercentEdit, .Also = [this] { return m_canEditCost || m_canEditCharge; }},
                   {.Target = CostPnl, .Also = [this] { return m_canEditCost; }},
                   {.Target = ChargePnl, .Also = [this] { return m_canEditCharge; }},
                   {.Target = PurchaseOrderLuCmb, .Also = [onInvoice] { return !onInvoice(); }},
                   {.Target = HoursSpinEdit, .Also = hoursMayChange},
                   {.Target = MinutesSpinEdit, .Also = hoursMayChange}});
  // A placeholder has nothing behind it to edit, so it is disabled whatever state the line is in.
  for (QWidget *none : absent)
    Enabling->Add({.Target = none, .In = InNoState});
  Enabling->Apply();
}

// --- opening ---------------------------------------------------------------------------

void TJobLabourDlg::openLookups() {
  // The lists read on the main connection. The job detail is moved to the caller's connection in
  // openLine, and the query for a new line's order to the session's connection in afterInsert.
  TADOConnection *main = MainDM->ADOConnection;
  const auto list = [&](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, main);
  };
  // Lists of subsystems that may not be installed: none then.
  const auto DeclareLookupIfInstalled = [&](const char *name, const char *procedure) -> TADOStoredProc * {
    // A check that fails counts as not installed, so the dialog still opens. The result may be
    // null, and code that uses one of these lists must test for it.
    try {
      if (!MainDM->ProcedureInstalled(QString::fromLatin1(procedure)))
        return nullptr;
    } catch (const std::exception &) {
      return nullptr;
    }
    return list(name, procedure);
  };
  RateTypeCostListSP = list("RateTypeCostListSP", "LU_RateType_CostList");
  CompanyWorkTypes_ByCompanyContactIDSP =
      list("CompanyWorkTypes_ByCompanyContactIDSP", "Company_WorkType_ByCompanyContactID");
  ListContactByCompanySP = list("ListContactByCompanySP", "Job_ListContact_ByCompanyID");
  ListSupplierSP = list("ListSupplierSP", "Company_List_SupplierServiceProvider");
  ListTaxCodeSP = DeclareLookupIfInstalled("ListTaxCodeSP", "LU_TaxCode_All");
  LU_CostStatusSP = DeclareLookupIfInstalled("LU_CostStatusSP", "LU_CostStatus_All");
  LU_ServiceTypeSP = DeclareLookupIfInstalled("LU_ServiceTypeSP", "LU_ServiceType_All");
  LU_AccountSP = DeclareLookupIfInstalled("LU_AccountSP", "LU_Account_All");
  PurchaseOrderListSP = DeclareLookupIfInstalled("PurchaseOrderListSP", "JobAdditionalCost_ListPO_BySupplierID");
  // The order a new line of the supplier goes on, when orders are kept.
  GetPurchaseOrderSP = DeclareLookupIfInstalled("GetPurchaseOrderSP", "Job_GetPurchaseOrder_BySupplier");
  // The job as its edit has it, on the caller's connection (given later).
  GetJobDetailSP = NewStoredProc(this, "GetJobDetailSP", "Job_Detail_ByJobID");
  // Lists of tables whose changes every program hears of are read once for
  // the program session, not on each opening.
  for (TADOStoredProc *kept : {ListSupplierSP, ListContactByCompanySP, ListTaxCodeSP, LU_CostStatusSP, LU_ServiceTypeSP})
    if (kept)
      kept->SetShared(true);
  // Opened here are the lists that depend on neither job nor line. Technicians, work types, rate
  // types and purchase orders take parameters from those and are opened once the values are known.
  OpenWith(*ListSupplierSP, {{S("Filter"), false}});
  for (TADOStoredProc *lookup : {ListTaxCodeSP, LU_CostStatusSP, LU_ServiceTypeSP, LU_AccountSP})
    if (lookup)
      lookup->Open();
}

void TJobLabourDlg::NewLabour(TADOConnection *Connection, qint64 JobID, qint64 SupplierCompanyID, int, bool) {
  // The job must be read before Append, because afterInsert takes the new line's values from it.
  // The supplier passed in narrows the list of purchase orders; the line's own supplier comes from
  // the default fields or from the job.
  openLine(Connection, JobID, SupplierCompanyID, 0);
  JobLabourSP->Append();
  if (JobID > 0)
    JobLabourSP->FieldByName(u"JobID").SetValue(JobID);
  // Opened whatever the defaults filled in, so both lists match the line as it now stands, even
  // when its supplier or technician is empty.
  openContacts();
  openWorkTypes();
}

void TJobLabourDlg::OpenLabour(TADOConnection *Connection, qint64 JobID, qint64 SupplierCompanyID,
                               qint64 JobLabourID, bool) {
  openLine(Connection, JobID, SupplierCompanyID, JobLabourID);
  if (JobLabourSP->IsEmpty())
    throw Exception(tr("The labour line %1 does not exist.").arg(JobLabourID));
  // Asked on the caller's connection: a line added in its open edit is
  // not yet seen elsewhere.
  TProcCall rights = Call(*Connection, S("Job_CheckEditRightForLabour"), {{S("JobLabourID"), JobLabourID}});
  m_canEditCost = rights.Out<bool>(S("CanEditCost"));
  m_canEditCharge = rights.Out<bool>(S("CanEditCharge"));
  m_hoursRight = MainDM->HasActionRight(S("EditLabourHours"), S("TJobLabourDlg"), MainDM->UserID);
  // The rights have just changed, so the conditions are evaluated again. This has to come before
  // the comment's read-only state is taken from LabourPnl below.
  Enabling->Apply();
  const bool onInvoice = !JobLabourSP->FieldByName(u"PurchaseInvoiceID").IsNull();
  ShowWithCaption(InvoiceNoEdit, !onInvoice);
  ShowWithCaption(InvoiceDatePicker, !onInvoice);
  // The comment lies outside LabourPnl, so disabling that panel does not reach it. Read-only
  // rather than disabled, its text can still be scrolled and copied.
  CommentMemo->setReadOnly(!LabourPnl->isEnabled());
  openContacts();
  openWorkTypes();
  // The list is opened without applying the rate type, unlike in rateLookup. An existing line thus
  // keeps the rates stored with it, even if the listed ones have changed since.
  OpenWith(*RateTypeCostListSP,
           {{S("SiteID"), job(u"SiteID")},
            {S("ClientCompanyID"), job(u"ClientCompanyID")},
            {S("CostCompanyID"), JobLabourSP->FieldByName(u"SupplierCompanyID").Value()},
            {S("IssuedToCompanyID"), job(u"IssuedToCompanyID")},
            {S("WorkTypeID"), JobLabourSP->FieldByName(u"WorkTypeID").Value()},
            {S("Date"), JobLabourSP->FieldByName(u"LabourDate").Value()},
            {S("ContractID"), job(u"ContractID")},
            {S("PurchaseContractID"), job(u"PurchaseContractID")}});
  showAccountCode();
}

void TJobLabourDlg::openLine(TADOConnection *connection, qint64 jobId, qint64 supplierId, qint64 lineId) {
  GetJobDetailSP->SetConnection(connection);
  OpenWith(*GetJobDetailSP, {{S("JobID"), jobId}});
  // A supplier of 0 or less means none is known and is passed as null, not as a company number.
  if (PurchaseOrderListSP)
    OpenWith(*PurchaseOrderListSP, {{S("SupplierCompanyID"), supplierId > 0 ? QVariant(supplierId) : QVariant()},
                                    {S("JobID"), jobId}});
  OpenLine(connection, lineId);
}

// Gives an empty value when no job is read. Callers rely on that: isNull() is then true and
// toInt() gives 0, so their tests for a value above 0 fail as they should.
QVariant TJobLabourDlg::job(const char16_t *field) const {
  if (!GetJobDetailSP->Active() || GetJobDetailSP->IsEmpty())
    return {};
  return GetJobDetailSP->FieldByName(field).Value();
}

void TJobLabourDlg::ShowCharge(bool Value) {
  // Hiding the charge side also narrows the dialog to fit; showing it leaves the width as it is.
  ChargePnl->setVisible(Value);
  if (!Value)
    resize(610, height());
}

// --- a new line ------------------------------------------------------------------------

void TJobLabourDlg::afterInsert(TDataSet &line) {
  // Filling the fields sets off the change rules. While this flag is set, supplierChanged keeps
  // the purchase order and contactChanged leaves work type and rate type to this method. The scope
  // guard resets it even when a default throws, so later changes by the user are handled in full.
  m_defaulting = true;
  const auto done = qScopeGuard([this] { m_defaulting = false; });
  MainDM->ApplyDefaultFields(line, S("JobLabour"));
  // Fills a field only while it is empty, so a value from the default fields applied above wins
  // over the job's, and an empty job value writes nothing.
  const auto fill = [&line](const char16_t *field, const QVariant &value) {
    if (line.FieldByName(field).IsNull() && !value.isNull())
      line.FieldByName(field).SetValue(value);
  };
  const QVariant completed = job(u"CompletedDate");
  fill(u"LabourDate", completed.isNull() ? QVariant(QDateTime(QDate::currentDate(), QTime(0, 0))) : completed);
  fill(u"SupplierCompanyID", job(u"IssuedToCompanyID"));
  fill(u"CompanyContactID", job(u"IssuedToContactID"));
  // Comes after the technician is filled in, since openWorkTypes reads the technician from the
  // line. A work type already set by the default fields is kept, and the default rate type is then
  // not applied either.
  if (line.FieldByName(u"WorkTypeID").IsNull() && !job(u"IssuedToContactID").isNull()) {
    openWorkTypes();
    if (CompanyWorkTypes_ByCompanyContactIDSP->Locate(S("DefaultWorkType"), true))
      line.FieldByName(u"WorkTypeID").SetValue(CompanyWorkTypes_ByCompanyContactIDSP->FieldByName(u"WorkTypeID").Value());
    applyDefaultRateType();
  }
  fill(u"Hours", 0);
  fill(u"Minutes", 0);
  // A company or tenant without a tax code leaves the line's empty.
  const auto taxCode = [](const std::function<int()> &read) {
    try {
      // A code of 0 or less stands for none and becomes an empty value, which fill() skips; a
      // failed read ends the same way.
      const int code = read();
      return code > 0 ? QVariant(code) : QVariant();
    } catch (const std::exception &) {
      return QVariant();
    }
  };
  if (const int supplier = job(u"IssuedToCompanyID").toInt(); supplier > 0)
    fill(u"CostTaxCodeID", taxCode([supplier] { return MainDM->GetCompanyTaxCodeID(supplier); }));
  if (const int tenant = job(u"CompanyTenantID").toInt(); tenant > 0)
    fill(u"TaxCodeID", taxCode([tenant] { return MainDM->GetCompanyTenantTaxCodeID(tenant); }));
  fill(u"ServiceTypeID", job(u"ServiceTypeID"));
  fill(u"AccountID", job(u"AccountID"));
  if (!job(u"IssuedToCompanyID").isNull() && GetPurchaseOrderSP) {
    // Asked in the job's edit, where an order raised in it is seen.
    GetPurchaseOrderSP->SetConnection(Session->Connection());
    // The job number is taken from the job's record, since NewLabour sets the line's own JobID
    // after Append returns.
    OpenWith(*GetPurchaseOrderSP,
             {{S("JobID"), job(u"JobID")}, {S("SupplierCompanyID"), job(u"IssuedToCompanyID")}});
    if (!GetPurchaseOrderSP->IsEmpty())
      fill(u"PurchaseOrderID", GetPurchaseOrderSP->FieldByName(u"PurchaseOrderID").Value());
    GetPurchaseOrderSP->Close();
  }
  fill(u"CreatedBy", MainDM->UserID);
}

void TJobLabourDlg::applyDefaultRateType() {
  bool ok = false;
  // A setting that is empty or not a whole number leaves the rate type alone. Otherwise it
  // replaces whatever rate type the line has.
  const int rateType = MainDM->GetProgramSetting(S("DefaultRateTypeID")).trimmed().toInt(&ok);
  if (ok)
    JobLabourSP->FieldByName(u"RateTypeID").SetValue(rateType);
}

// --- what follows a change -------------------------------------------------------------

// What follows a field's change, by the fields each rule reads; the line's
// amounts are written by the price rule alone.
void TJobLabourDlg::declareRules() {
  const auto run = [](auto work) { return [work](const QString &) { work(); }; };
  Rules()->Add({{.Reads = {S("SupplierCompanyID")}, .Run = run([this] { supplierChanged(); })},
                {.Reads = {S("CompanyContactID")}, .Run = run([this] { contactChanged(); })},
                {.Reads = {S("LabourDate"), S("WorkTypeID")}, .Run = run([this] { rateLookup(); })},
                {.Reads = {S("RateTypeID")}, .Run = run([this] { applyRateType(); })}});
  // The two Fixed conditions are functions because the rights are not known yet when the rules are
  // declared; they are read from the server when an existing line is opened.
  DeclarePriceLine({.Cost = S("CostRate"),
                    .Markup = S("MarkupPercent"),
                    .Charge = S("ChargeRate"),
                    .TaxCode = S("TaxCodeID"),
                    .TaxCodes = ListTaxCodeSP,
                    .CostExTax = S("CostExTax"),
                    .ExTax = S("ChargeExTax"),
                    .Tax = S("ChargeTax"),
                    .IncTax = S("ChargeIncTax"),
                    .CostTaxCode = S("CostTaxCodeID"),
                    .CostTax = S("CostTax"),
                    .CostIncTax = S("CostIncTax"),
                    .Hours = S("Hours"),
                    .Minutes = S("Minutes"),
                    .Time = S("LabourHours"),
                    .EmptyIsNothing = true,
                    .CostFixed = [this] { return !m_canEditCost; },
                    .ChargeFixed = [this] { return !m_canEditCharge; }});
  Rules()->Add(TFieldRule{.Reads = {S("ServiceTypeID"), S("SupplierCompanyID")}, .Run = run([this] { showAccountCode(); })});
}

void TJobLabourDlg::openContacts() {
  // The supplier comes from the line but the service type from the job, so changing the line's
  // service type does not alter which technicians are offered.
  OpenWith(*ListContactByCompanySP,
           {{S("CompanyID"), JobLabourSP->FieldByName(u"SupplierCompanyID").Value()},
            {S("ServiceTypeID"), job(u"ServiceTypeID")}});
}

void TJobLabourDlg::openWorkTypes() {
  OpenWith(*CompanyWorkTypes_ByCompanyContactIDSP,
           {{S("CompanyContactID"), JobLabourSP->FieldByName(u"CompanyContactID").Value()}});
}

void TJobLabourDlg::supplierChanged() {
  openContacts();
  // An order chosen for the former supplier does not carry over to the new one. While a new line
  // is being filled, the order may come from the default fields and must stay.
  if (!m_defaulting)
    JobLabourSP->FieldByName(u"PurchaseOrderID").Clear();
  rateLookup();
}

// A technician given brings the work type they do by default, and with it
// the default rate type.
void TJobLabourDlg::contactChanged() {
  openWorkTypes();
  if (m_defaulting) {
    rateLookup();
    return;
  }
  TField &workType = JobLabourSP->FieldByName(u"WorkTypeID");
  // A technician without a default work type clears the line's, so the former technician's does
  // not stay behind. The rates are looked up last, when work type and rate type are both settled.
  if (CompanyWorkTypes_ByCompanyContactIDSP->Locate(S("DefaultWorkType"), true))
    workType.SetValue(CompanyWorkTypes_ByCompanyContactIDSP->FieldByName(u"WorkTypeID").Value());
  else
    workType.Clear();
  applyDefaultRateType();
  rateLookup();
}

// A technician chosen in the list, again or anew, brings the work type they
// do by default, and with it the default rate type; one the list does not
// hold leaves the line without a work type.
void TJobLabourDlg::technicianChosen() {
  TDataSet &line = *JobLabourSP;
  if (!line.Active() || line.IsEmpty())
    return;
  if (line.State() == TDataSetState::dsBrowse)
    line.Edit();
  // Cleared first for two reasons: the early return below then leaves the line without a work
  // type, and choosing the same technician again turns the work type from empty to its default,
  // which counts as a change and brings the rates back.
  line.FieldByName(u"WorkTypeID").Clear();
  const QVariant contact = line.FieldByName(u"CompanyContactID").Value();
  if (contact.isNull() || !ListContactByCompanySP->Active() ||
      !ListContactByCompanySP->Locate(S("CompanyContactID"), contact))
    return;
  openWorkTypes();
  if (CompanyWorkTypes_ByCompanyContactIDSP->Locate(S("DefaultWorkType"), true))
    line.FieldByName(u"WorkTypeID").SetValue(CompanyWorkTypes_ByCompanyContactIDSP->FieldByName(u"WorkTypeID").Value());
  applyDefaultRateType();
}

void TJobLabourDlg::rateLookup() {
  // The list depends on the line's supplier, work type and date, so it is read afresh before the
  // rate type is looked for. If the line's rate type is not in the new list, the rates stay as
  // they were.
  OpenWith(*RateTypeCostListSP,
           {{S("SiteID"), job(u"SiteID")},
            {S("ClientCompanyID"), job(u"ClientCompanyID")},
            {S("CostCompanyID"), JobLabourSP->FieldByName(u"SupplierCompanyID").Value()},
            {S("IssuedToCompanyID"), job(u"IssuedToCompanyID")},
            {S("WorkTypeID"), JobLabourSP->FieldByName(u"WorkTypeID").Value()},
            {S("Date"), JobLabourSP->FieldByName(u"LabourDate").Value()},
            {S("ContractID"), job(u"ContractID")},
            {S("PurchaseContractID"), job(u"PurchaseContractID")}});
  applyRateType();
}

// The listed cost rate, markup and charge rate, in that order, each running
// the recalculation: a listed markup gives way to the one the two rates
// imply.
void TJobLabourDlg::applyRateType() {
  const TField &rateType = JobLabourSP->FieldByName(u"RateTypeID");
  if (rateType.IsNull() || !RateTypeCostListSP->Active() ||
      !RateTypeCostListSP->Locate(S("RateTypeId"), rateType.Value()))
    return;
  // The order matters. Listed cost 40, markup 50 and charge 70: the markup first makes the charge
  // 60, then 70 is written and the markup becomes 75. With the markup last, the charge would end
  // at 60 instead of the listed 70. If the list says 60, the charge already matches, nothing is
  // written and the markup stays 50. An empty listed value counts as 0.
  for (const char16_t *field : {u"CostRate", u"MarkupPercent", u"ChargeRate"})
    SetMoney(JobLabourSP->FieldByName(field), MoneyOf(RateTypeCostListSP->FieldByName(field)).value_or(TMoney()));
}

void TJobLabourDlg::showAccountCode() {
  const TField &serviceType = JobLabourSP->FieldByName(u"ServiceTypeID");
  // Starts empty and is written to the label on every path, so a code from an earlier service type
  // or supplier does not linger.
  QString code;
  if (!serviceType.IsNull()) {
    try {
      code = MainDM->CalculateAccountCode(serviceType.AsInteger(), job(u"SiteID").toInt(),
                                          JobLabourSP->FieldByName(u"SupplierCompanyID").AsInteger(),
                                          job(u"CompanyTenantID").toInt());
    } catch (const std::exception &) {
      // No account for the service type: the label stays empty.
    }
  }
  AccountCodeLbl->setText(code);
}
