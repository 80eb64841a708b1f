/*
 * Edits one additional cost line, with its cost, charge, markup and purchase order, in a dialog
 * that works on the caller's connection. After construction the caller runs NewCost or OpenCost;
 * both go through openLine, which loads the job and the line, then the lists that depend on the
 * job. Field changes run the rules of declareRules, which look up markups, reprice the line and
 * refresh the texts. The four cost amounts have no bound editor: showTexts writes them and
 * amountTyped reads them back. CanEditCost and CanEditCharge steer the enabling, the read-only
 * marks and the pricing alike.
 */
#include "JobAdditionalCostDlg.h"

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
#include "NumberText.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "TemplateFrmMaintenance.h"
#include "Utf8.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

using namespace FormBuilder;

namespace {

// An amount as the user types it, with or without the currency sign, the
// locale's grouping, or parentheses for a negative amount: the editors'
// own number reading once the sign is gone. Empty text: no amount.
std::optional<std::optional<TMoney>> TypedAmount(QString text) {
  // The outer optional is empty for a text that cannot be read, the inner one for a text with no
  // amount in it. amountTyped needs the difference: the first is an error, the second leaves the
  // field as it is.
  const QLocale locale;
  text = text.trimmed();
  bool negative = false;
  // Parentheses count only at both ends of the trimmed text, and are looked for before the
  // currency sign is removed. In a locale that groups with commas, "($1,250.00)" becomes
  // "$1,250.00", then "1,250.00", and is returned as -1250.
  if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
    negative = true;
    text = text.mid(1, text.size() - 2).trimmed();
  }
  // The dollar sign is taken off whatever the locale, next to the locale's own symbol. A text of
  // nothing but a sign is then empty and counts as no amount.
  text.remove(locale.currencySymbol()).remove(QLatin1Char('$'));
  text = text.trimmed();
  if (text.isEmpty())
    return std::optional<TMoney>();
  const std::optional<QString> plain = NumberText::ToPlain(text, locale, 4);
  const std::optional<TMoney> amount = plain ? TMoney::Parse(*plain) : std::nullopt;
  if (!amount)
    return std::nullopt;
  return std::optional<TMoney>(negative ? -*amount : *amount);
}

QLineEdit *AmountEdit(QWidget *parent, const char *name) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(S(name));
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

// The dialog keeps such captions itself, so that arrangeAllowance and applyRights can show or hide
// them together with their editors.
QLabel *CaptionOf(const TBoundField &field, QWidget *parent, const char *name) {
  auto *label = new QLabel(field.Label, parent);
  label->setObjectName(S(name));
  label->setBuddy(field.Editor);
  return label;
}

} // namespace

TJobAdditionalCostDlg::TJobAdditionalCostDlg(QWidget *parent) : TLineDialog(parent) {
  setObjectName(S("TJobAdditionalCostDlg"));
  setWindowTitle(tr("Additional Cost"));
  // The lists come first: the combos below and the price line in declareRules take the list
  // pointers as they are at that moment.
  openLookups();
  JobAdditionalCostSP = DeclareLine({.Procedure = S("JobAdditionalCost_Details_ByJobAdditionalCostID"),
                                     .KeyParam = S("@JobAdditionalCostID"),
                                     .Table = S("JobAdditionalCost"),
                                     .Caption = tr("Additional Cost"),
                                     .Name = S("JobAdditionalCostSP")});
  // The job as its edit has it now, on the caller's connection.
  GetJobDetailSP =
      Session->DeclareDependentList(S("Job_Detail_ByJobID"), {.Param = S("@JobID"), .Key = [this] { return QVariant(m_jobId); }});
  GetJobDetailSP->setObjectName(S("GetJobDetailSP"));
  // The supplier's orders follow the line's supplier.
  PurchaseOrderListSP = Session->DeclareList(
      S("JobAdditionalCost_ListPO_BySupplierID"),
      {{.Param = S("SupplierCompanyID"), .Source = JobAdditionalCostSP, .SourceField = S("SupplierCompanyID")},
       {.Param = S("JobID"), .Source = JobAdditionalCostSP, .SourceField = S("JobID")}});
  PurchaseOrderListSP->setObjectName(S("PurchaseOrderListSP"));
  ChainEvent(JobAdditionalCostSP->AfterInsert, [this](TDataSet &line) { afterInsert(line); });
  declareRules();
  // The four cost amounts and the account code are not bound to the line, so both a move to
  // another row and a reload have to write them anew.
  connect(JobAdditionalCostSP, &TDataSet::currentChanged, this, [this](int) { showTexts(); });
  connect(JobAdditionalCostSP, &TDataSet::dataSetReset, this, [this] { showTexts(); });

  TFormFields f(*Session->BindingsFor(JobAdditionalCostSP), this);
  const auto combo = [&](const char *field, const char *label, TDataSet *list, const char *key, const char *text,
                         const char *name) {
    // The list of a subsystem that is not installed offers nothing.
    return f.Lookup(S(field), S(label), list ? list : new TADOStoredProc(this), S(key), {S(text)}, S(name));
  };
  // A cost type chosen names the line and looks up both markups.
  const TBoundField costType =
      combo("CostTypeID", "Cost Type", ListCostTypeSP, "CostTypeID", "CostTypeDesc", "CostTypeLuCmb")
          .WhenChosen([this](const QVariant &) { costTypeChosen(); })
          .NarrowedTo(S("InActive = 0 or InActive = null"));
  CostTypeLuCmb = costType.As<TLookupComboBox>();
  const TBoundField description = f.Text(S("Description"), S("Description"), S("DescriptionEdit"));
  // The supplier rule in declareRules only refreshes texts; the markup lookup hangs on the choice
  // made in this combo.
  const TBoundField supplier =
      combo("SupplierCompanyID", "Supplier", ListSupplierSP, "CompanyID", "CompanyName", "SupplierLuCmb")
          .WhenChosen([this](const QVariant &) { LookupSupplierMarkup(); })
          .NarrowedTo(S("InActive = 0 or InActive = null"));
  SupplierLuCmb = supplier.As<TLookupComboBox>();
  SupplierLbl = CaptionOf(supplier, this, "SupplierLbl");
  const TBoundField technician = combo("CompanyContactID", "Technician", ListContactByCompanySP, "CompanyContactID",
                                       "FullName", "ContactLuCmb")
                                     .NarrowedTo(S("InActive = 0 or InActive = null"));
  ContactLuCmb = technician.As<TLookupComboBox>();
  TechnicianLbl = CaptionOf(technician, this, "TechnicianLbl");
  const TBoundField invoiceNo = f.Text(S("InvoiceNo"), S("P Invoice #"), S("InvoiceNoEdit"));
  InvoiceNoEdit = invoiceNo.As<QLineEdit>();
  PInvoiceNoLbl = CaptionOf(invoiceNo, this, "PInvoiceNoLbl");
  const TBoundField invoiceDate = f.Date(S("InvoiceNoDate"), S("PI Date"), S("InvoiceDate"));
  InvoiceDate = invoiceDate.Editor;
  PIDateLbl = CaptionOf(invoiceDate, this, "PIDateLbl");
  // Service types are searched by code or description in their picker.
  const TBoundField serviceType = combo("ServiceTypeID", "Service Type", LU_ServiceTypeSP, "ServiceTypeID",
                                        "ServiceTypeDesc", "ServiceTypeLucmb")
                                      .PickWith(S("PickServiceTypeBtn"), {.ClassName = S("TServiceTypeSelectDlg")})
                                      .NarrowedTo(S("InActive = 0 or InActive = null"));
  ServiceTypeLucmb = serviceType.As<TLookupComboBox>();
  PickServiceTypeBtn = serviceType.Picker;
  const TBoundField account =
      combo("AccountID", "Account", LU_AccountSP, "AccountID", "C_AccountDisplay", "AccountLuCmb")
          .NarrowedTo(S("InActive = 0 or InActive = null"));
  AccountLuCmb = account.As<TLookupComboBox>();
  AccountCodeLbl = new QLabel(this);
  AccountCodeLbl->setObjectName(S("AccountCodeLbl"));
  const TBoundField date = f.Date(S("CostDate"), S("Date"), S("CostDateEdit"));
  const TBoundField qty = f.Number(S("Qty"), S("Qty"), S("QtyEdit"));
  QtyEdit = qty.As<QLineEdit>();
  const TBoundField uom = f.Text(S("UnitOfMeasure"), S("U.O.M"), S("UnitOfMeasureEdit"));
  JobLbl = new QLabel(tr("Job"), this);
  JobLbl->setObjectName(S("JobLbl"));
  // Shown for an order's or invoice's line; an order's line may be moved
  // to another job.
  const TBoundField jobField = f.Number(S("JobID"), S("Job"), S("JobIDEdit"));
  JobIDEdit = jobField.As<QLineEdit>();
  const TBoundField status =
      combo("CostStatusID", "Status", LU_CostStatusSP, "CostStatusID", "CostStatusDesc", "StatusLuCmb")
          .NarrowedTo(S("InActive = 0 or InActive = null"));
  StatusLuCmb = status.As<TLookupComboBox>();
  StatusLbl = CaptionOf(status, this, "StatusLbl");
  const TBoundField allowance = f.Check(S("Allowance"), S("Allowance"), S("AllowanceCB"));
  AllowanceCB = allowance.As<QCheckBox>();
  const TBoundField deposit = f.Check(S("Deposit"), S("Deposit"), S("DepositCB"));
  DepositCB = deposit.As<QCheckBox>();

  // The supplier's price keeps its cents; its markup is looked up.
  const TBoundField supplierCost =
      f.Money(S("SupplierCostPerItem"), S("Supplier Cost/Item"), S("SupplierCostPerItemEdit"));
  SupplierCostPerItemEdit = supplierCost.As<QLineEdit>();
  // Looked up, never typed.
  const TBoundField supplierMarkup =
      f.Number(S("SupplierMarkupPercent"), S("Supplier Markup %"), S("SupplierMarkupPercentEdit")).Disabled();
  SupplierMarkupPercentEdit = supplierMarkup.As<QLineEdit>();
  // A credit note's costs are typed and shown as positive amounts and kept
  // negative: these four are read and written by the dialog itself.
  CostPerItemEdit = AmountEdit(this, "CostPerItemEdit");
  NetCostEdit = AmountEdit(this, "NetCostEdit");
  CostGSTEdit = AmountEdit(this, "CostGSTEdit");
  GrossCostEdit = AmountEdit(this, "GrossCostEdit");
  const TBoundField costTax =
      combo("CostTaxCodeID", "Tax Code", ListTaxCodeSP, "TaxCodeID", "Description", "CostTaxCodeLuCmb")
          .NarrowedTo(S("InActive = 0 and Expense = 1 and Visible = 1"));
  CostTaxCodeLuCmb = costTax.As<TLookupComboBox>();
  const TBoundField chargePer = f.Money(S("ChargePerItem"), S("Charge/Item (Ex Tax)"), S("ChargePerItemEdit"));
  ChargePerItemEdit = chargePer.As<QLineEdit>();
  const TBoundField netCharge = f.Money(S("NetCharge"), S("Total (Ex Tax)"), S("NetChargeEdit"));
  NetChargeEdit = netCharge.As<QLineEdit>();
  const TBoundField chargeGST = f.Money(S("ChargeGST"), S("Tax"), S("ChargeGSTEdit"));
  ChargeGSTEdit = chargeGST.As<QLineEdit>();
  const TBoundField chargeTotal = f.Money(S("ChargeTotal"), S("Total (Inc Tax)"), S("ChargeTotalEdit"));
  ChargeTotalEdit = chargeTotal.As<QLineEdit>();
  // Both tax combos read the same list, each through its own filter: expense codes for the cost,
  // revenue codes for the charge.
  const TBoundField chargeTax =
      combo("ChargeTaxCodeID", "Tax Code", ListTaxCodeSP, "TaxCodeID", "Description", "TaxCodeLuCmb")
          .NarrowedTo(S("InActive = 0 and Revenue = 1 and Visible = 1"));
  TaxCodeLuCmb = chargeTax.As<TLookupComboBox>();
  const TBoundField markup = f.Number(S("MarkupPercent"), S("Markup %"), S("MarkupPercentEdit"));
  MarkupPercentEdit = markup.As<QLineEdit>();
  const TBoundField order =
      combo("PurchaseOrderID", "P Order #", PurchaseOrderListSP, "PurchaseOrderID", "PurchaseOrderNo",
            "PurchaseOrderLuCmb");
  PurchaseOrderLuCmb = order.As<TLookupComboBox>();
  POLabel = CaptionOf(order, this, "POLabel");
  RecalculateBtn = new QPushButton(tr("Recalculate"), this);
  RecalculateBtn->setObjectName(S("RecalculateBtn"));
  // Raises an order for the line, inside the caller's edit.
  CreatePurchaseOrderBtn = new QPushButton(tr("Create PO"), this);
  CreatePurchaseOrderBtn->setObjectName(S("CreatePurchaseOrderBtn"));
  connect(CreatePurchaseOrderBtn, &QPushButton::clicked, this, [this] {
    RunGuarded(this, [this] {
      TDataSet &line = *JobAdditionalCostSP;
      // Pending changes are posted first, so that the procedure, which gets only the line's key,
      // finds the line's current values.
      if (line.State() != TDataSetState::dsBrowse)
        line.Post();
      // The question stands last in the condition, so it is not asked for an empty set or for a
      // line that already has an order.
      if (line.IsEmpty() || !line.FieldByName(u"PurchaseOrderID").IsNull() ||
          MessageDlg(tr("Are you sure you would like to create a purchase order for the current additional cost?"),
                     TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
        return;
      const QVariant order = Session->Call(S("JobAdditionalCost_CreatePurchaseOrder"),
                                           {{S("JobAdditionalCostID"), line.FieldByName(u"JobAdditionalCostID").Value()}})
                                 .Value(S("PurchaseOrderID"));
      // The list is reread before the line takes the new order's key, so that the combo can show
      // its number. Setting the field then runs the PurchaseOrderID rule, which applies the
      // enabling again and switches this button off.
      Session->Reread(PurchaseOrderListSP);
      line.Edit();
      line.FieldByName(u"PurchaseOrderID").SetValue(order);
      line.Post();
    });
  });

  CostPnl = new QGroupBox(tr("Cost"), this);
  CostPnl->setObjectName(S("CostPnl"));
  FormBuilder::Form{supplierCost, br, supplierMarkup, br, S("Cost/Item (Ex Tax)"), CostPerItemEdit, br, S("Total (Ex Tax)"),
       NetCostEdit, br, S("Tax Code"), CostTaxCodeLuCmb, br, S("Tax"), CostGSTEdit, br, S("Total (Inc Tax)"),
       GrossCostEdit, br, st}
      .AttachTo(CostPnl);
  ChargePnl = new QGroupBox(tr("Charge"), this);
  ChargePnl->setObjectName(S("ChargePnl"));
  FormBuilder::Form{chargePer, br, netCharge, br, S("Tax Code"), TaxCodeLuCmb, br, chargeGST, br, chargeTotal, br, RecalculateBtn,
       br, st}
      .AttachTo(ChargePnl);
  DetailPnl = FormBuilder::Form{costType,      br, description, br, SupplierLbl, SupplierLuCmb, TechnicianLbl, ContactLuCmb, br,
                   PInvoiceNoLbl, InvoiceNoEdit, PIDateLbl, InvoiceDate, br, serviceType, br, S("Account"),
                   AccountLuCmb,  AccountCodeLbl, br, date, qty, uom, br, JobLbl, JobIDEdit, StatusLbl, StatusLuCmb,
                   br,            AllowanceCB, DepositCB, st}
                  .Page(S("DetailPnl"));
  AddCostPanel = Column{DetailPnl, Row{CostPnl, ChargePnl},
                        Row{markup, POLabel, PurchaseOrderLuCmb, CreatePurchaseOrderBtn, st}}
                     .Page(S("AddCostPanel"));
  Column{AddCostPanel}.AttachTo(Body());
  // The layout holds both the supplier and the technician; arrangeAllowance later shows whichever
  // the line needs. The job number stays hidden unless an order or invoice form is the owner.
  TechnicianLbl->hide();
  ContactLuCmb->hide();
  JobLbl->hide();
  JobIDEdit->hide();
  // The owner is recognised by its class name as text, so renaming either form class has to be
  // followed here. Without a parent both flags are false and the dialog is laid out as for a job's
  // line.
  m_ownerIsOrder = parent && parent->inherits("TPurchaseOrderDetailsFrm");
  m_ownerIsInvoice = parent && parent->inherits("TPurchaseInvoiceFrm");
  // With the setting on, the account is picked from the combo; otherwise the label shows the code
  // that showTexts works out.
  const bool editAccount = ProgramOptionIsOn(MainDM->GetProgramSetting(S("EditAccount")));
  AccountLuCmb->setVisible(editAccount);
  AccountCodeLbl->setVisible(!editAccount);
  // The invoice number is recorded by those who may change it (the server
  // signs it with their name).
  m_changeInvoiceNo = MainDM->HasActionRight(S("ChangeInvoiceNo"), S("TJobDetailsFrm"), MainDM->UserID);
  m_poFromJobOnly = ProgramOptionIsOn(MainDM->GetProgramSetting(S("POFromJobOnly")));
  InvoiceNoEdit->setReadOnly(!m_changeInvoiceNo);
  // The job number can be typed only for a line opened from an order, and only while the setting
  // is not "true" in any letter case. From an invoice it is shown but fixed.
  jobField.Binding->SetReadOnly(
      !m_ownerIsOrder ||
      MainDM->GetProgramSetting(S("POFromJobOnly")).trimmed().compare(S("true"), Qt::CaseInsensitive) == 0);

  // editingFinished comes with Enter or when the focus leaves, so an amount is read once it is
  // complete, not at each key. The pair is captured by value, since the loop's list is gone when
  // the signal arrives.
  for (const auto &typed : {std::pair{CostPerItemEdit, u"CostPerItem"}, std::pair{NetCostEdit, u"NetCost"},
                            std::pair{CostGSTEdit, u"CostGST"}, std::pair{GrossCostEdit, u"GrossCost"}})
    connect(typed.first, &QLineEdit::editingFinished, this, [this, typed] {
      RunGuarded(this, [this, &typed] { amountTyped(typed.first, typed.second); });
    });
  connect(RecalculateBtn, &QPushButton::clicked, this, [this] {
    RunGuarded(this, [this] {
      // The markups are looked up before PriceNow, so that the pricing finds them in the line. The
      // client's is asked for only while the line's markup is zero or null, so the lookup does not
      // replace one already set.
      LookupSupplierMarkup();
      LookupClientMarkup();
      PriceNow(S("SupplierCostPerItem"));
    });
  });
  resize(980, 560);

  // The line's cost and charge are changed as the server allows (a new
  // line: both); the markup of a contract's job is the contract's.
  const auto onInvoice = [this] { return onAnInvoice(); };
  // Only the whole panel and the order button name the editing state: the other targets lie inside
  // AddCostPanel, and Qt disables children with their parent. DetailPnl needs both rights, so a
  // user who may change only the charge still gets ChargePnl and, for a job without a contract,
  // the markup.
  DeclareEnabling({{.Target = AddCostPanel, .In = InEditing},
                   {.Target = InvoiceDate, .Also = [this] { return m_changeInvoiceNo; }},
                   {.Target = SupplierLuCmb, .Also = [this] { return !m_supplierFixed && !m_ownerIsInvoice; }},
                   {.Target = DetailPnl, .Also = [this] { return CanEditCost && CanEditCharge; }},
                   {.Target = MarkupPercentEdit,
                    .Also = [this] { return (CanEditCost || CanEditCharge) && job(u"ContractID").isNull(); }},
                   {.Target = CostPnl, .Also = [this] { return CanEditCost; }},
                   {.Target = ChargePnl, .Also = [this] { return CanEditCharge; }},
                   {.Target = PurchaseOrderLuCmb, .Also = [onInvoice] { return !onInvoice(); }},
                   // An order is raised for a line without one, and, where
                   // orders come from the job only, while the job has none
                   // of the supplier.
                   {.Target = CreatePurchaseOrderBtn,
                    .In = InEditing,
                    .Also = [this] {
                      const TDataSet &line = *JobAdditionalCostSP;
                      const bool hasOrder =
                          line.Active() && !line.IsEmpty() && !line.FieldByName(u"PurchaseOrderID").IsNull();
                      return !hasOrder && (!m_poFromJobOnly || !PurchaseOrderListSP->Active() ||
                                           PurchaseOrderListSP->IsEmpty());
                    }}});
  // The order button can depend on whether this list is empty, so a reload has to apply the
  // enabling again.
  connect(PurchaseOrderListSP, &TDataSet::dataSetReset, this, [this] { Enabling->Apply(); });
}

// --- opening ---------------------------------------------------------------------------

TADOStoredProc *TJobAdditionalCostDlg::lookup(const char *name, const char *procedure) {
  // Lists of subsystems that are not installed are left out.
  try {
    // A check that fails counts as not installed, so the dialog still opens. The result may then
    // be null: openLookups, openJobLists and costTypeChosen test for it, and the combos put an
    // empty set in its place.
    if (!MainDM->ProcedureInstalled(QString::fromLatin1(procedure)))
      return nullptr;
  } catch (const std::exception &) {
    return nullptr;
  }
  return NewStoredProc(this, name, procedure, MainDM->ADOConnection);
}

void TJobAdditionalCostDlg::openLookups() {
  ListCostTypeSP = lookup("ListCostTypeSP", "Job_ListCostType");
  ListSupplierSP = lookup("ListSupplierSP", "Company_List_SupplierServiceProvider");
  LU_ServiceTypeSP = lookup("LU_ServiceTypeSP", "LU_ServiceType_ByFunction");
  LU_AccountSP = lookup("LU_AccountSP", "Account_ListAccount_ByDepartment");
  ListTaxCodeSP = lookup("ListTaxCodeSP", "LU_TaxCode_All");
  LU_CostStatusSP = lookup("LU_CostStatusSP", "LU_CostStatus_All");
  ListContactByCompanySP = lookup("ListContactByCompanySP", "Job_ListContact_ByCompanyID");
  // Lists of tables whose changes every program hears of are read once for
  // the program session, not on each opening.
  for (TADOStoredProc *kept :
       {ListCostTypeSP, ListSupplierSP, LU_ServiceTypeSP, ListTaxCodeSP, LU_CostStatusSP, ListContactByCompanySP})
    if (kept)
      kept->SetShared(true);
  if (ListContactByCompanySP) {
    // A missing company setting is sent as null, not as 0. The inputs are set before the loop
    // below opens the list.
    const QString company = MainDM->GetProgramSetting(S("CompanyID")).trimmed();
    SetInputs(*ListContactByCompanySP, {{S("CompanyID"), company.isEmpty() ? QVariant() : QVariant(company.toInt())},
                                        {S("ServiceTypeID"), QVariant()}});
  }
  // The supplier, service type and account lists are left out, because their inputs come from the
  // job; openJobLists opens them. A list that fails gets a message and the loop goes on, so one
  // failure does not stop the others.
  for (TADOStoredProc *list : {ListCostTypeSP, ListTaxCodeSP, LU_CostStatusSP, ListContactByCompanySP}) {
    if (!list)
      continue;
    try {
      list->Close();
    } catch (const std::exception &) {
      MessageDlg(tr("Local lookup table can not close."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
      continue;
    }
    try {
      list->Open();
    } catch (const std::exception &) {
      MessageDlg(tr("Local lookup table can not open."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    }
  }
}

void TJobAdditionalCostDlg::NewCost(TADOConnection *Connection, qint64 JobID, int SupplierCompanyID,
                                    qint64 PurchaseOrderID, bool IsCreditNote_) {
  // The line is opened under -1, since it has no key yet; afterInsert gives it one.
  openLine(Connection, JobID, -1, IsCreditNote_);
  TDataSet &line = *JobAdditionalCostSP;
  // Append runs afterInsert before it returns, so the tests for null below fill only what the
  // defaults there left open. The job number is set without such a test.
  line.Append();
  if (hasJob()) {
    line.FieldByName(u"JobID").SetValue(m_jobId);
    if (line.FieldByName(u"RefID").IsNull())
      // Counted in the caller's edit, so that two new lines of one edit
      // get two references.
      line.FieldByName(u"RefID").SetValue(
          Session->Call(S("JobAdditionalCost_GetNextRef_ByJobID"), {{S("JobID"), m_jobId}}).Value(S("RefCount")));
    if (line.FieldByName(u"CostDate").IsNull() && !job(u"CompletedDate").isNull())
      line.FieldByName(u"CostDate").SetValue(job(u"CompletedDate"));
    for (const char16_t *field : {u"ServiceTypeID", u"AccountID"})
      if (line.FieldByName(field).IsNull() && !job(field).isNull())
        line.FieldByName(field).SetValue(job(field));
  } else if (line.FieldByName(u"RefID").IsNull()) {
    line.FieldByName(u"RefID").SetValue(1);
  }
  if (line.FieldByName(u"SupplierCompanyID").IsNull() && SupplierCompanyID > 0)
    line.FieldByName(u"SupplierCompanyID").SetValue(SupplierCompanyID);
  // An order named by the caller replaces the one afterInsert may have found for the job.
  if (PurchaseOrderID > 0)
    line.FieldByName(u"PurchaseOrderID").SetValue(PurchaseOrderID);
  // The tenant's and the supplier's tax codes; none when they have none.
  const auto taxCode = [](const std::function<int()> &read) {
    // A failed lookup gives 0, and only codes above 0 are written, so the tax code then stays as
    // it was and the new line still opens.
    try {
      return read();
    } catch (const std::exception &) {
      return 0;
    }
  };
  if (line.FieldByName(u"ChargeTaxCodeID").IsNull())
    if (const int code = taxCode([this] { return MainDM->GetCompanyTenantTaxCodeID(job(u"CompanyTenantID").toInt()); });
        code > 0)
      line.FieldByName(u"ChargeTaxCodeID").SetValue(code);
  if (line.FieldByName(u"CostTaxCodeID").IsNull())
    if (const int code = taxCode([SupplierCompanyID] { return MainDM->GetCompanyTaxCodeID(SupplierCompanyID); });
        code > 0)
      line.FieldByName(u"CostTaxCodeID").SetValue(code);
  if (IsCreditNote)
    line.FieldByName(u"CreditNote").SetValue(true);
  // Applied last, because the enabling reads fields, such as the order, that were filled above.
  applyRights();
}

void TJobAdditionalCostDlg::OpenCost(TADOConnection *Connection, qint64 JobID, int SupplierCompanyID,
                                     qint64 JobAdditionalCostID, bool IsCreditNote_) {
  openLine(Connection, JobID, JobAdditionalCostID, IsCreditNote_);
  const TDataSet &line = *JobAdditionalCostSP;
  // Any text but "false" counts as on here, an empty setting included.
  const bool poFromJobOnly =
      MainDM->GetProgramSetting(S("POFromJobOnly")).trimmed().compare(S("false"), Qt::CaseInsensitive) != 0;
  m_supplierFixed = SupplierCompanyID != 0 && !line.IsEmpty() &&
                    line.FieldByName(u"SupplierCompanyID").AsInteger() == SupplierCompanyID && poFromJobOnly;
  // What the user may change is the server's to say.
  const TProcCall rights =
      Session->Call(S("Job_CheckEditRightForCostCharge"), {{S("JobAdditionalCostID"), JobAdditionalCostID}});
  // Both answers have to be in place before applyRights, which reads them. A null answer becomes
  // false, so that part stays closed.
  CanEditCost = rights.Value(S("CanEditCost")).toBool();
  CanEditCharge = rights.Value(S("CanEditCharge")).toBool();
  applyRights();
}

void TJobAdditionalCostDlg::openLine(TADOConnection *connection, qint64 jobId, qint64 lineId, bool creditNote) {
  // The flag and the job number come before OpenLine: the job's data set takes its key from
  // m_jobId, and showTexts, which also runs on the line's own signals, reads IsCreditNote to
  // choose the sign.
  IsCreditNote = creditNote;
  m_jobId = jobId > 0 ? jobId : 0;
  // The job as the caller's edit has it, then the line.
  OpenLine(connection, lineId, {GetJobDetailSP});
  // Only now can the job and the line be read: openJobLists passes the job's fields as inputs, and
  // arrangeAllowance looks at the line's flag.
  openJobLists();
  arrangeAllowance();
  showTexts();
}

// Closed and empty are the same to the callers: a job number that finds no row is treated like no
// job at all.
bool TJobAdditionalCostDlg::hasJob() const { return GetJobDetailSP->Active() && !GetJobDetailSP->IsEmpty(); }

QVariant TJobAdditionalCostDlg::job(const char16_t *field) const {
  // A null value lets callers pass the result straight on as a procedure input, or test it with
  // isNull, without asking for the job first.
  return hasJob() ? GetJobDetailSP->FieldByName(field).Value() : QVariant();
}

// The suppliers, service types and accounts of the job's kind of work,
// place and department (all of them for a line without a job).
void TJobAdditionalCostDlg::openJobLists() {
  if (ListSupplierSP)
    OpenWith(*ListSupplierSP, {{S("ServiceTypeID"), job(u"ServiceTypeID")},
                               {S("Filter"), false},
                               {S("SiteID"), job(u"SiteID")}});
  if (LU_ServiceTypeSP)
    OpenWith(*LU_ServiceTypeSP, {{S("FunctionID"), job(u"FunctionID")}});
  // A project's job is of the service types kept for projects.
  ServiceTypeLucmb->SetDropDownFilter(job(u"ProjectID").isNull()
                                          ? S("InActive = 0 or InActive = null")
                                          : S("(InActive = 0 and IncludeInProject = 1) or "
                                              "(InActive = null and IncludeInProject = 1)"));
  if (LU_AccountSP)
    OpenWith(*LU_AccountSP, {{S("CompanyDepartmentID"), job(u"CompanyDepartmentID")},
                             {S("CompanyTenantID"), job(u"CompanyTenantID")}});
}

void TJobAdditionalCostDlg::afterInsert(TDataSet &line) {
  // ApplyDefaultFields goes first, and the steps down to CreatedBy fill only a field it left null.
  // The order at the end is different: it is set whenever one is found, over a default too.
  MainDM->ApplyDefaultFields(line, S("JobAdditionalCost"));
  if (line.FieldByName(u"JobAdditionalCostID").IsNull())
    line.FieldByName(u"JobAdditionalCostID").SetValue(MainDM->GetNextID(S("JobAdditionalCost")));
  // QTime() is not a valid time, and QDateTime then takes midnight, so the date carries no time of
  // day.
  if (line.FieldByName(u"CostDate").IsNull())
    line.FieldByName(u"CostDate").SetValue(QDateTime(QDate::currentDate(), QTime()));
  // Zero also means "not set" to LookupClientMarkup, so a new line can still take the client's
  // markup once a cost is entered.
  if (line.FieldByName(u"MarkupPercent").IsNull())
    line.FieldByName(u"MarkupPercent").SetValue(0);
  if (line.FieldByName(u"Qty").IsNull())
    line.FieldByName(u"Qty").SetValue(1);
  for (const char16_t *flag : {u"Allowance", u"Deposit"})
    if (line.FieldByName(flag).IsNull())
      line.FieldByName(flag).SetValue(false);
  if (line.FieldByName(u"CreatedBy").IsNull())
    line.FieldByName(u"CreatedBy").SetValue(MainDM->UserID);
  if (hasJob() && !job(u"IssuedToCompanyID").isNull()) {
    // The job number comes from m_jobId, as NewCost sets the line's JobID only after Append has
    // returned. The order sought is that of the company the job is issued to, not of the supplier
    // NewCost was given.
    const QVariant order = Session
                               ->Call(S("Job_GetPurchaseOrder_BySupplier"),
                                      {{S("JobID"), m_jobId}, {S("SupplierCompanyID"), job(u"IssuedToCompanyID")}})
                               .Value(S("PurchaseOrderID"));
    if (!order.isNull())
      line.FieldByName(u"PurchaseOrderID").SetValue(order);
  }
}

// --- rights and layout ---------------------------------------------------------------------

void TJobAdditionalCostDlg::applyRights() {
  Enabling->Apply();
  const bool onInvoice = onAnInvoice();
  // An invoice's line shows no invoice number of its own.
  for (QWidget *w : {static_cast<QWidget *>(PInvoiceNoLbl), static_cast<QWidget *>(InvoiceNoEdit),
                     static_cast<QWidget *>(PIDateLbl), InvoiceDate})
    w->setVisible(!onInvoice);
  // The mark does more than stop typing: amountTyped checks isReadOnly and ignores the text of a
  // field closed here.
  for (QLineEdit *edit : {CostPerItemEdit, NetCostEdit, CostGSTEdit, GrossCostEdit})
    edit->setReadOnly(!CanEditCost);
  for (QLineEdit *edit : {ChargePerItemEdit, NetChargeEdit, ChargeGSTEdit, ChargeTotalEdit})
    edit->setReadOnly(!CanEditCharge);
}

bool TJobAdditionalCostDlg::onAnInvoice() const {
  const TDataSet &line = *JobAdditionalCostSP;
  // The enabling may ask this before a line is open, so the field is read only after Active and
  // IsEmpty have been tested.
  return line.Active() && !line.IsEmpty() && !line.FieldByName(u"PurchaseInvoiceID").IsNull();
}

void TJobAdditionalCostDlg::ShowCharge(bool Value) {
  // Hiding the charge narrows the dialog to 675 and keeps its height; showing it again leaves the
  // width as it is.
  ChargePnl->setVisible(Value);
  if (!Value)
    resize(675, height());
}

// An allowance is paid to a technician of the organisation's own company:
// the company is the supplier, the technician is named instead, and it
// goes on no order.
void TJobAdditionalCostDlg::arrangeAllowance() {
  // For an order's or invoice's line the layout does not depend on the allowance flag, so the
  // method returns before reading it. An order's own line hides the order combo, while an
  // invoice's line still shows it.
  if (m_ownerIsOrder || m_ownerIsInvoice) {
    AllowanceCB->hide();
    CreatePurchaseOrderBtn->hide();
    JobLbl->show();
    JobIDEdit->show();
    POLabel->setVisible(!m_ownerIsOrder);
    PurchaseOrderLuCmb->setVisible(!m_ownerIsOrder);
    return;
  }
  // Each widget is set for both answers, because the Allowance rule calls this again whether the
  // flag is set or cleared.
  const bool allowance = JobAdditionalCostSP->Active() && !JobAdditionalCostSP->IsEmpty() &&
                         JobAdditionalCostSP->FieldByName(u"Allowance").AsBoolean();
  for (QWidget *w : {static_cast<QWidget *>(POLabel), static_cast<QWidget *>(PurchaseOrderLuCmb),
                     static_cast<QWidget *>(CreatePurchaseOrderBtn), static_cast<QWidget *>(StatusLbl),
                     static_cast<QWidget *>(StatusLuCmb), static_cast<QWidget *>(SupplierLbl),
                     static_cast<QWidget *>(SupplierLuCmb)})
    w->setVisible(!allowance);
  TechnicianLbl->setVisible(allowance);
  ContactLuCmb->setVisible(allowance);
}

// --- the cascade -----------------------------------------------------------------------

void TJobAdditionalCostDlg::LookupSupplierMarkup() {
  TDataSet &ds = *JobAdditionalCostSP;
  if (!ds.Active() || ds.IsEmpty())
    return;
  // A missing quantity counts as 1 and a missing cost as 0: quantity 3 at 20.00 sends 60.00, no
  // quantity at 20.00 sends 20.00.
  const TMoney amount = MoneyOf(ds.FieldByName(u"Qty")).value_or(TMoney::FromInt(1)) *
                        MoneyOf(ds.FieldByName(u"SupplierCostPerItem")).value_or(TMoney());
  // The inputs go as values, so the call on the main connection does not need to find the unposted
  // line. MarkupPercent is passed as null and read back from the finished call.
  const QVariant markup = Call(*MainDM->ADOConnection, S("JobAdditionalCost_GetMarkupPercent"),
                               {{S("CompanyID"), ds.FieldByName(u"SupplierCompanyID").Value()},
                                {S("ContractID"), job(u"PurchaseContractID")},
                                {S("CostTypeID"), ds.FieldByName(u"CostTypeID").Value()},
                                {S("Amount"), QVariant::fromValue(amount)},
                                {S("MarkupPercent"), QVariant()}})
                              .Value(S("MarkupPercent"));
  if (ds.State() == TDataSetState::dsBrowse)
    ds.Edit();
  // Written quietly, so that the looked-up percentage does not itself set off the rules.
  Rules()->Quietly([&] { SetMoney(ds.FieldByName(u"SupplierMarkupPercent"), TMoney::Parse(markup.toString())); });
}

void TJobAdditionalCostDlg::LookupClientMarkup() {
  TDataSet &ds = *JobAdditionalCostSP;
  // A markup other than zero is kept, wherever it came from: 15 ends the method here, 0 or null
  // goes on to ask the server.
  if (!ds.Active() || ds.IsEmpty() || MoneyOf(ds.FieldByName(u"MarkupPercent")).value_or(TMoney()) != TMoney())
    return;
  // Here the amount is the line's net cost and the contract is the job's ContractID, where
  // LookupSupplierMarkup sends quantity times supplier cost and PurchaseContractID.
  const QVariant markup = Call(*MainDM->ADOConnection, S("JobAdditionalCost_GetMarkupPercent"),
                               {{S("CompanyID"), job(u"ClientCompanyID")},
                                {S("ContractID"), job(u"ContractID")},
                                {S("CostTypeID"), ds.FieldByName(u"CostTypeID").Value()},
                                {S("Amount"), QVariant::fromValue(MoneyOf(ds.FieldByName(u"NetCost")).value_or(TMoney()))},
                                {S("MarkupPercent"), QVariant()}})
                              .Value(S("MarkupPercent"));
  if (ds.State() == TDataSetState::dsBrowse)
    ds.Edit();
  // This also runs from inside the pricing, through .Priced; writing the field quietly keeps it
  // from starting another pricing there.
  Rules()->Quietly([&] { SetMoney(ds.FieldByName(u"MarkupPercent"), TMoney::Parse(markup.toString())); });
}

// What follows a field's change, by the fields each rule reads.
void TJobAdditionalCostDlg::declareRules() {
  // The amount sent with the lookup is the product of these two fields, so a change of either asks
  // for the markup again.
  Rules()->Add(
      TFieldRule{.Reads = {S("Qty"), S("SupplierCostPerItem")}, .Run = [this](const QString &) { LookupSupplierMarkup(); }});
  // A new cost of a line without a markup takes the client's; the charge
  // follows at the next change or on "Recalculate".
  DeclarePriceLine({.Quantity = S("Qty"),
                    .Cost = S("CostPerItem"),
                    .Markup = S("MarkupPercent"),
                    .Charge = S("ChargePerItem"),
                    .TaxCode = S("ChargeTaxCodeID"),
                    .TaxCodes = ListTaxCodeSP,
                    .CostExTax = S("NetCost"),
                    .ExTax = S("NetCharge"),
                    .Tax = S("ChargeGST"),
                    .IncTax = S("ChargeTotal"),
                    .CostTaxCode = S("CostTaxCodeID"),
                    .CostTax = S("CostGST"),
                    .CostIncTax = S("GrossCost"),
                    .QuantityAtLeastOne = true,
                    .SupplierCost = S("SupplierCostPerItem"),
                    .SupplierMarkup = S("SupplierMarkupPercent"),
                    .CostFixed = [this] { return !CanEditCost; },
                    .ChargeFixed = [this] { return !CanEditCharge; },
                    .CreditNote = [this] { return IsCreditNote || JobAdditionalCostSP->FieldByName(u"CreditNote").AsBoolean(); },
                    .Priced =
                        [this](bool costMoved) {
                          // Only a moved cost asks for the client's markup; other repricing leaves
                          // the line's markup alone.
                          if (costMoved)
                            LookupClientMarkup();
                          // The pricing writes cost fields that have no bound editor, so their new
                          // values are shown from here.
                          showTexts();
                        }});
  Rules()->Add({{.Reads = {S("Allowance")},
                 .Run =
                     [this](const QString &) {
                       // Clearing the flag does not bring an earlier supplier back, and without a
                       // company setting the supplier stays as it was.
                       const QString company = MainDM->GetProgramSetting(S("CompanyID")).trimmed();
                       if (JobAdditionalCostSP->FieldByName(u"Allowance").AsBoolean() && !company.isEmpty())
                         JobAdditionalCostSP->FieldByName(u"SupplierCompanyID").SetValue(company.toInt());
                       arrangeAllowance();
                     }},
                {.Reads = {S("ServiceTypeID"), S("SupplierCompanyID")},
                 .Run = [this](const QString &) { showTexts(); }},
                {.Reads = {S("PurchaseOrderID")}, .Run = [this](const QString &) { Enabling->Apply(); }}});
}

void TJobAdditionalCostDlg::costTypeChosen() {
  TDataSet &ds = *JobAdditionalCostSP;
  if (!ds.Active() || ds.IsEmpty())
    return;
  if (ds.State() == TDataSetState::dsBrowse)
    ds.Edit();
  // Only an empty description takes the cost type's text, so words already entered stay.
  if (ds.FieldByName(u"Description").AsString().isEmpty() && ListCostTypeSP && ListCostTypeSP->Active()) {
    const QVariant text =
        ListCostTypeSP->Lookup(S("CostTypeID"), {ds.FieldByName(u"CostTypeID").Value()}, S("CostTypeDesc"));
    if (!text.isNull())
      ds.FieldByName(u"Description").SetValue(text);
  }
  // Both lookups read the cost type just chosen and write quietly, so the charge itself is not
  // repriced here.
  LookupSupplierMarkup();
  LookupClientMarkup();
}

// --- texts -----------------------------------------------------------------------------

void TJobAdditionalCostDlg::showTexts() {
  // Reads the line and writes only to widgets, so the line's signals, the rules and the pricing
  // can call it without causing further changes to the line. With no line the texts are cleared.
  const bool shown = JobAdditionalCostSP->Active() && !JobAdditionalCostSP->IsEmpty();
  for (const auto &[edit, field] : {std::pair{CostPerItemEdit, u"CostPerItem"}, std::pair{NetCostEdit, u"NetCost"},
                                    std::pair{CostGSTEdit, u"CostGST"}, std::pair{GrossCostEdit, u"GrossCost"}}) {
    // A credit note's -50 is shown as 50, while -50 on an ordinary line keeps its sign. setText
    // does not raise editingFinished, so amountTyped is not called back.
    const std::optional<TMoney> amount = shown ? MoneyOf(JobAdditionalCostSP->FieldByName(field)) : std::nullopt;
    // A credit note's costs are kept negative and shown as typed.
    edit->setText(amount ? MainDM->FormatCurrency(IsCreditNote && *amount < TMoney() ? -*amount : *amount)
                         : QString());
  }
  QString code;
  // Without a service type there is no code to work out. Without a job, the site and the tenant go
  // in as 0.
  if (shown && !JobAdditionalCostSP->FieldByName(u"ServiceTypeID").IsNull()) {
    try {
      code = MainDM->CalculateAccountCode(JobAdditionalCostSP->FieldByName(u"ServiceTypeID").AsInteger(),
                                          job(u"SiteID").toInt(),
                                          JobAdditionalCostSP->FieldByName(u"SupplierCompanyID").AsInteger(),
                                          job(u"CompanyTenantID").toInt());
    } catch (const std::exception &) {
      // No account for the service type: the label stays empty.
    }
  }
  AccountCodeLbl->setText(code);
}

void TJobAdditionalCostDlg::amountTyped(QLineEdit *edit, const char16_t *field) {
  if (!JobAdditionalCostSP->Active() || JobAdditionalCostSP->IsEmpty() || edit->isReadOnly())
    return;
  // Copied before showTexts puts the stored amount back, so that the message can quote what was
  // typed.
  const QString typed = edit->text();
  const std::optional<std::optional<TMoney>> amount = TypedAmount(typed);
  if (!amount) {
    showTexts();
    throw Exception(tr("'%1' is not a valid number.").arg(typed));
  }
  // An empty text leaves the amount as it is.
  if (!*amount) {
    showTexts();
    return;
  }
  // A credit note keeps its costs negative however they are typed: 50 and (50) both give -50. Zero
  // and negative values pass unchanged.
  TMoney value = **amount;
  if (IsCreditNote && value > TMoney())
    value = -value;
  if (JobAdditionalCostSP->State() == TDataSetState::dsBrowse)
    JobAdditionalCostSP->Edit();
  SetMoney(JobAdditionalCostSP->FieldByName(field), value);
  // The texts are rewritten even when the amount is the same as before, so that a typed 1250 ends
  // up in currency format.
  showTexts();
}

// False means that a focused amount could not be taken; OkClicked then goes no further, and the
// user can correct the entry.
bool TJobAdditionalCostDlg::takeTypedAmounts() {
  // OK can be reached without the focus leaving the field, and editingFinished has then not come.
  // Only the focused field is read, as the others were taken when they lost the focus.
  for (const auto &typed : {std::pair{CostPerItemEdit, u"CostPerItem"}, std::pair{NetCostEdit, u"NetCost"},
                            std::pair{CostGSTEdit, u"CostGST"}, std::pair{GrossCostEdit, u"GrossCost"}})
    if (typed.first->hasFocus() && !RunGuarded(this, [this, &typed] { amountTyped(typed.first, typed.second); }))
      return false;
  return true;
}

// --- OK --------------------------------------------------------------------------------

void TJobAdditionalCostDlg::OkClicked() {
  // What is typed but not yet in the line counts.
  if (takeTypedAmounts())
    TLineDialog::OkClicked();
}
