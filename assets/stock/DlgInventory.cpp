/*
 * Shows and edits one stock line in a modal dialog, with its costs, quantities, tax and, for job
 * material, charges. The constructor opens the lists, declares the line's dataset and binds the
 * controls to it; change rules then recompute the amounts or copy values from the chosen stock
 * item. Cost per item and used quantity sit outside the bindings because their shown sign can
 * differ from the stored one: showTexts writes them and two handlers read them back. The line kind
 * must be set before the line is loaded, which openLine takes care of.
 */
#include "DlgInventory.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "EditSession.h"
#include "FieldBindings.h"
#include "FieldMoney.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "InventoryLineCascade.h"
#include "LineDialogRegistry.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "PgResult.h"
#include "ResultOutput.h"
#include "TemplateFrmMaintenance.h"
#include "Utf8.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

using namespace FormBuilder;

namespace {

// The control and the caption that names it.
void ShowWithCaption(QWidget *control, bool shown) {
  if (!control)
    return;
  control->setVisible(shown);
  // Captions are found by their buddy link among the labels at any depth below the control's
  // parent; a caption with no buddy set stays as it was.
  if (QWidget *host = control->parentWidget())
    for (QLabel *label : host->findChildren<QLabel *>())
      if (label->buddy() == control)
        label->setVisible(shown);
}

QLineEdit *PlainEdit(QWidget *parent, const char *name) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(S(name));
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

} // namespace

TInventoryDlg::TInventoryDlg(QWidget *parent) : TLineDialog(parent) {
  setObjectName(S("TInventoryDlg"));
  setWindowTitle(tr("Inventory"));
  // Has to run before the controls are built: the lookups below take these list pointers, and a
  // null one decides that a label is built instead of a combo.
  openLookups();
  InventorySP = DeclareLine({.Procedure = S("StorePositionInventory_Detail_ByStorePositionInventoryID"),
                             .KeyParam = S("@StorePositionInventoryID"),
                             .Table = S("StorePositionInventory"),
                             .Caption = tr("Inventory"),
                             .Name = S("InventorySP")});
  ChainEvent(InventorySP->AfterInsert, [this](TDataSet &line) { afterInsert(line); });
  declareRules();
  connect(InventorySP, &TDataSet::currentChanged, this, [this](int) { showTexts(); });
  connect(InventorySP, &TDataSet::dataSetReset, this, [this] { showTexts(); });

  TFormFields f(*Session->BindingsFor(InventorySP), this);
  const auto lookup = [&](const char *field, const char *label, TDataSet *list, const char *key, const char *text,
                          const char *name) -> QWidget * {
    // A list that was not declared leaves a plain label under the same object name. The member
    // pointer is then still valid, so the layouts and the setVisible calls further down need no
    // null test, but code that wants a combo must cast and check.
    if (!list) {
      auto *none = new QLabel(this);
      none->setObjectName(S(name));
      return none;
    }
    return f.Lookup(S(field), S(label), list, S(key), {S(text)}, S(name)).Editor;
  };
  const TBoundField inventory = f.Lookup(S("InventoryID"), S("Inventory"), ListInventorySP, S("InventoryID"),
                                         {S("InventoryDesc"), S("InventoryNo"), S("QtyOnHand"), S("CostPerItem")},
                                         S("InventoryLuCmb"));
  InventoryLuCmb = static_cast<TLookupComboBox *>(inventory.Editor);
  InventoryLuCmb->setMinimumWidth(360);
  ServiceTypeLuCmb =
      lookup("ServiceTypeID", "Service Type", LU_ServiceTypeSP, "ServiceTypeID", "ServiceTypeDesc", "ServiceTypeLuCmb");
  AccountLuCmb = lookup("AccountID", "Account", LU_AccountSP, "AccountID", "AccCombined", "AccountLuCmb");
  AccountCodeLbl = new QLabel(this);
  AccountCodeLbl->setObjectName(S("AccountCodeLbl"));
  const TBoundField date = f.Date(S("DateCreated"), S("Date"), S("DatePicker"));
  DatePicker = date.Editor;
  const TBoundField invoiceNo = f.Text(S("InvoiceNo"), S("P Invoice #"), S("InvoiceNoEdit"));
  InvoiceNoEdit = invoiceNo.As<QLineEdit>();
  InvoiceNoEdit->setReadOnly(true);
  const TBoundField invoiceDate = f.Date(S("InvoiceDate"), S("PI Date"), S("InvoiceDate")).Disabled();
  InvoiceDate = invoiceDate.Editor;
  StatusLuCmb = lookup("CostStatusID", "Status", LU_CostStatusSP, "CostStatusID", "CostStatusDesc", "StatusLuCmb");
  const TBoundField qty = f.Number(S("QtyOrdered"), S("Qty"), S("QtyEdit"));
  QtyEdit = qty.As<QLineEdit>();
  const TBoundField requested = f.Number(S("QtyRequested"), S("Requested"), S("RequestedEdit"));
  RequestedEdit = requested.As<QLineEdit>();
  UsedEdit = PlainEdit(this, "UsedEdit");
  const TBoundField markup = f.Number(S("MarkupPercent"), S("Markup %"), S("MarkupEdit"));
  MarkupEdit = markup.As<QLineEdit>();
  CostPerItemEdit = PlainEdit(this, "CostPerItemEdit");
  const TBoundField costEx = f.Money(S("CostExTax"), S("Total (Ex Tax)"), S("CostExTaxEdit"));
  CostExTaxEdit = costEx.As<QLineEdit>();
  const TBoundField costInc = f.Money(S("CostIncTax"), S("Total (Inc Tax)"), S("CostIncTaxEdit"));
  CostIncTaxEdit = costInc.As<QLineEdit>();
  CostTaxCodeLuCmb = lookup("TaxCodeID", "Tax Code", ListTaxCodeSP, "TaxCodeID", "Description", "CostTaxCodeLuCmb");
  const TBoundField chargePer = f.Money(S("ChargePerItem"), S("Charge/Item (Ex Tax)"), S("ChargePerItemEdit"));
  ChargePerItemEdit = chargePer.As<QLineEdit>();
  const TBoundField chargeEx = f.Money(S("ChargeExTax"), S("Total (Ex Tax)"), S("ChargeExTaxEdit"));
  ChargeExTaxEdit = chargeEx.As<QLineEdit>();
  const TBoundField chargeInc = f.Money(S("ChargeIncTax"), S("Total (Inc Tax)"), S("ChargeIncTaxEdit"));
  ChargeIncTaxEdit = chargeInc.As<QLineEdit>();
  ChargeTaxCodeLuCmb =
      lookup("ChargeTaxCodeID", "Tax Code", ListTaxCodeSP, "TaxCodeID", "Description", "ChargeTaxCodeLuCmb");
  // One tax-code list serves both: costs offer the codes for what is
  // bought, charges those for what is sold, while the list drops down.
  if (auto *costCodes = qobject_cast<TLookupComboBox *>(CostTaxCodeLuCmb))
    costCodes->SetDropDownFilter(S("InActive = 0 and Expense = 1 and Visible = 1"));
  if (auto *chargeCodes = qobject_cast<TLookupComboBox *>(ChargeTaxCodeLuCmb))
    chargeCodes->SetDropDownFilter(S("InActive = 0 and Revenue = 1 and Visible = 1"));
  const TBoundField note = f.Memo(S("Notes"), S("Notes"), S("NoteMemo"));
  NoteMemo = note.As<QPlainTextEdit>();

  CostPnl = new QGroupBox(tr("Cost"), this);
  CostPnl->setObjectName(S("CostPnl"));
  FormBuilder::Form{S("Cost/Item (Ex Tax)"), CostPerItemEdit, br, costEx, br, S("Tax Code"), CostTaxCodeLuCmb, br,
                    costInc, br, st}
      .AttachTo(CostPnl);
  ChargePnl = new QGroupBox(tr("Charge"), this);
  ChargePnl->setObjectName(S("ChargePnl"));
  FormBuilder::Form{chargePer, br, chargeEx, br, S("Tax Code"), ChargeTaxCodeLuCmb, br, chargeInc, br, st}
      .AttachTo(ChargePnl);
  InventoryPnl = FormBuilder::Form{inventory,
                                   br,
                                   S("Service Type"),
                                   ServiceTypeLuCmb,
                                   br,
                                   S("Account"),
                                   AccountLuCmb,
                                   AccountCodeLbl,
                                   br,
                                   date,
                                   invoiceNo,
                                   invoiceDate,
                                   br,
                                   S("Status"),
                                   StatusLuCmb,
                                   qty,
                                   requested,
                                   S("Used"),
                                   UsedEdit,
                                   markup,
                                   br,
                                   Row{CostPnl, ChargePnl}}
                     .Page(S("InventoryPnl"));
  Column{InventoryPnl, NoteMemo}.AttachTo(Body());
  const bool editAccount = ProgramOptionIsOn(MainDM->GetProgramSetting(S("EditAccount")));
  AccountLuCmb->setVisible(editAccount);
  AccountCodeLbl->setVisible(!editAccount);
  // Lists read once at opening can be stale on a busy site: the option has
  // them read again at every drop-down ("1") or on F5 ("2").
  ResultOutput::ApplyLookupComboRefresh(this, MainDM->GetProgramSetting(S("RefreshDropDownList")));

  // Both handlers throw on text that is not a number, and an exception must not escape a Qt slot,
  // hence RunGuarded. editingFinished comes on Enter or when the focus leaves, not on each key.
  connect(CostPerItemEdit, &QLineEdit::editingFinished, this, [this] { RunGuarded(this, [this] { costPerItemTyped(); }); });
  connect(UsedEdit, &QLineEdit::editingFinished, this, [this] { RunGuarded(this, [this] { usedTyped(); }); });
  resize(900, 520);

  // CanEditLine is read through this whenever the rule is evaluated, so a later change of the
  // member counts the next time the rule is applied.
  DeclareEnabling({{.Target = InventoryPnl, .In = InEditing, .Also = [this] { return CanEditLine; }}});
}

// --- opening ---------------------------------------------------------------------------

void TInventoryDlg::openLookups() {
  const auto list = [this](const char *name, const char *procedure) {
    return NewStoredProc(this, name, procedure, MainDM->ADOConnection);
  };
  // Named as the record forms' own kind, which the procedure catalogue knows.
  const auto DeclareLookupIfInstalled = [&](const char *name, const char *procedure) -> TADOStoredProc * {
    // Lists of purchasing: none when it is not installed.
    try {
      // If the check itself throws, the list counts as not installed, and the dialog opens without
      // it instead of failing.
      if (!MainDM->ProcedureInstalled(QString::fromLatin1(procedure)))
        return nullptr;
    } catch (const std::exception &) {
      return nullptr;
    }
    return list(name, procedure);
  };
  ListInventorySP = list("ListInventorySP", "Inventory_List_InventoryOnly");
  ListJobInventorySP = list("ListJobInventorySP", "Inventory_List_All");
  LU_ServiceTypeSP = DeclareLookupIfInstalled("LU_ServiceTypeSP", "LU_ServiceType_All");
  LU_AccountSP = DeclareLookupIfInstalled("LU_AccountSP", "LU_Account_All");
  ListTaxCodeSP = DeclareLookupIfInstalled("ListTaxCodeSP", "LU_TaxCode_All");
  // Cost statuses come with the purchase invoices.
  LU_CostStatusSP = DeclareLookupIfInstalled("LU_CostStatusSP", "LU_CostStatus_All");
  // Lists of tables whose changes every program hears of are read once for
  // the program session; the stock lists follow levels, which are not told.
  for (TADOStoredProc *kept : {LU_ServiceTypeSP, ListTaxCodeSP, LU_CostStatusSP})
    if (kept)
      kept->SetShared(true);
  for (TADOStoredProc *lookup :
       {ListInventorySP, ListJobInventorySP, LU_ServiceTypeSP, LU_AccountSP, ListTaxCodeSP, LU_CostStatusSP}) {
    if (!lookup)
      continue;
    // One bad list does not stop the others. If closing fails the list is not opened again; if
    // opening fails the loop goes on, which is why later code asks Active() before reading a list.
    try {
      lookup->Close();
    } catch (const std::exception &) {
      MessageDlg(tr("Local lookup table can not close."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
      continue;
    }
    try {
      lookup->Open();
    } catch (const std::exception &) {
      MessageDlg(tr("Local lookup table can not open."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    }
  }
}

void TInventoryDlg::OpenLine(TADOConnection *Connection, int StorePositionInventoryID, bool IsCreditNote_,
                             bool IsJobMaterial_) {
  openLine(Connection, StorePositionInventoryID, IsCreditNote_, IsJobMaterial_);
}

void TInventoryDlg::NewLine(TADOConnection *Connection, qint64 PurchaseOrderID, qint64 JobID, bool IsCreditNote_,
                            bool IsJobMaterial_) {
  openLine(Connection, -1, IsCreditNote_, IsJobMaterial_);
  // The row is made here and not by openLine, which was given -1 for no existing line. The keys
  // can be written only once this insert has begun, after afterInsert has put in the defaults.
  InventorySP->Append();
  if (PurchaseOrderID > 0)
    InventorySP->FieldByName(u"PurchaseOrderID").SetValue(PurchaseOrderID);
  if (JobID > 0)
    InventorySP->FieldByName(u"JobID").SetValue(JobID);
}

void TInventoryDlg::openLine(TADOConnection *connection, int lineId, bool creditNote, bool jobMaterial) {
  // The flags come first: arrangeForLineKind picks the controls and the stock list by them, and
  // the loading of the line can call showTexts, which reads IsCreditNote for the sign of the cost.
  IsCreditNote = creditNote;
  IsJobMaterial = jobMaterial;
  arrangeForLineKind();
  TLineDialog::OpenLine(connection, lineId);
  showTexts();
}

void TInventoryDlg::arrangeForLineKind() {
  const bool job = IsJobMaterial;
  // Job material shows charges, requested, used and markup; another line shows invoice number,
  // invoice date, status and ordered quantity. Each control is set in both cases, so the same
  // dialog can be opened again for the other kind.
  ChargePnl->setVisible(job);
  for (QWidget *control : {static_cast<QWidget *>(RequestedEdit), static_cast<QWidget *>(UsedEdit),
                           static_cast<QWidget *>(MarkupEdit)})
    ShowWithCaption(control, job);
  for (QWidget *control : {static_cast<QWidget *>(InvoiceNoEdit), InvoiceDate, StatusLuCmb,
                           static_cast<QWidget *>(QtyEdit)})
    ShowWithCaption(control, !job);
  if (job)
    InventoryLuCmb->SetListSource(ListJobInventorySP, S("InventoryID"),
                                  {S("InventoryDesc"), S("InventoryNo"), S("QtyOnHand"), S("CostPerItem"),
                                   S("PositionName")});
  else
    InventoryLuCmb->SetListSource(ListInventorySP, S("InventoryID"),
                                  {S("InventoryDesc"), S("InventoryNo"), S("QtyOnHand"), S("CostPerItem")});
}

void TInventoryDlg::SetChargeVisible(bool Value) {
  // arrangeForLineKind sets this visibility too, on every open, so a call made before OpenLine or
  // NewLine is overridden. Showing the group again leaves the width as it is.
  ChargePnl->setVisible(Value);
  if (!Value)
    resize(662, height());
}

void TInventoryDlg::afterInsert(TDataSet &line) {
  // Default fields go in first and the steps below fill what is still null, so a default for the
  // date or tax code wins over the choice made here.
  MainDM->ApplyDefaultFields(line, S("StorePositionInventory"));
  if (line.FieldByName(u"StorePositionInventoryID").IsNull())
    line.FieldByName(u"StorePositionInventoryID").SetValue(MainDM->GetNextID(S("StorePositionInventory")));
  if (line.FieldByName(u"DateCreated").IsNull())
    line.FieldByName(u"DateCreated").SetValue(QDateTime::currentDateTime());
  if (line.FieldByName(u"CreatedBy").IsNull())
    line.FieldByName(u"CreatedBy").SetValue(MainDM->UserID);
  // Takes the first tax code marked Default: with marks no, yes, yes the second row's TaxCodeID is
  // set and the loop ends. With no mark, no list or a list that failed to open, the field stays
  // null.
  if (line.FieldByName(u"TaxCodeID").IsNull() && ListTaxCodeSP && ListTaxCodeSP->Active())
    for (int row = 0; row < ListTaxCodeSP->RecordCount(); ++row)
      if (ListTaxCodeSP->ValueAt(row, ListTaxCodeSP->FieldByName(u"Default").Index()).toBool()) {
        line.FieldByName(u"TaxCodeID")
            .SetValue(ListTaxCodeSP->ValueAt(row, ListTaxCodeSP->FieldByName(u"TaxCodeID").Index()));
        break;
      }
}

// --- the cascade -----------------------------------------------------------------------

void TInventoryDlg::RecalculateLine(const QString &ChangedField) {
  if (!InventorySP->Active() || InventorySP->IsEmpty())
    return;
  // Its writes set off nothing, whichever way it is run.
  Rules()->Quietly([&] {
    RecalculateInventoryRow(*InventorySP, ChangedField, IsJobMaterial, ListTaxCodeSP,
                            MainDM->GetProgramSetting(S("RoundingType")));
  });
  showTexts();
}

// What follows a field's change, by the fields each rule reads.
void TInventoryDlg::declareRules() {
  // A new stock item brings in values from its list row, a price field recomputes the amounts, and
  // a service type only changes the account code shown. The changed field's name is passed on so
  // that the calculation can tell the value that was typed from those that follow it.
  const QStringList priceFields = InventoryLinePriceFields();
  Rules()->Add({{.Reads = {S("InventoryID")}, .Run = [this](const QString &) { inventoryChanged(); }},
                {.Reads = priceFields,
                 .Writes = InventoryLineAmountFields(),
                 .Run = [this](const QString &changed) { RecalculateLine(changed); }},
                {.Reads = {S("ServiceTypeID")}, .Run = [this](const QString &) { showTexts(); }}});
}

void TInventoryDlg::inventoryChanged() {
  TADOStoredProc *list = IsJobMaterial ? ListJobInventorySP : ListInventorySP;
  const TField &item = InventorySP->FieldByName(u"InventoryID");
  // Locate places the list on the chosen item, and TakeStockItem then works from that row. An
  // empty key, a closed list or an item not in the list leaves the line as it is.
  if (!item.IsNull() && list->Active() && list->Locate(S("InventoryID"), item.Value()))
    TakeStockItem(*InventorySP, *list, IsJobMaterial, IsCreditNote);
}

// --- texts -----------------------------------------------------------------------------

void TInventoryDlg::showTexts() {
  if (!InventorySP->Active() || InventorySP->IsEmpty()) {
    CostPerItemEdit->clear();
    UsedEdit->clear();
    AccountCodeLbl->clear();
    return;
  }
  // A credit note's costs are stored negative and shown as they were typed.
  const std::optional<TMoney> cost = MoneyOf(InventorySP->FieldByName(u"CostPerItem"));
  // On a credit note a stored -12.50 is shown as 12.50. On another line the minus is not removed,
  // and a null cost shows as empty text rather than zero.
  CostPerItemEdit->setText(cost ? MainDM->FormatCurrency(IsCreditNote && *cost < TMoney() ? -*cost : *cost)
                                : QString());
  const std::optional<TMoney> used = MoneyOf(InventorySP->FieldByName(u"QtyOnHand"));
  QString usedText;
  if (used) {
    usedText = (*used < TMoney() ? -*used : *used).ToString();
    // Drops trailing zeros, then a bare point: 10.5000 shows as 10.5 and 10.0000 as 10. The test
    // for a point ends the loop there, so the zero of 10 is kept.
    while (usedText.contains(QLatin1Char('.')) && (usedText.endsWith(QLatin1Char('0')) || usedText.endsWith(QLatin1Char('.'))))
      usedText.chop(1);
  }
  UsedEdit->setText(usedText);
  const TField &serviceType = InventorySP->FieldByName(u"ServiceTypeID");
  QString code;
  if (!serviceType.IsNull() && LU_ServiceTypeSP) {
    try {
      code = MainDM->CalculateAccountCode(serviceType.AsInteger(), 0, 0, 0);
    } catch (const std::exception &) {
      // No account for the service type: the label stays empty.
    }
  }
  AccountCodeLbl->setText(code);
}

void TInventoryDlg::costPerItemTyped() {
  QString text = CostPerItemEdit->text();
  // Removes separators and the currency sign before parsing. ($1,234.50) becomes (1234.50) here,
  // loses its parentheses below and ends as -1234.50.
  text.remove(QLatin1Char(',')).remove(QLatin1Char('$')).remove(QLatin1Char(' '));
  bool negative = false;
  if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
    negative = true;
    text = text.mid(1, text.size() - 2);
  }
  // An emptied field is not stored as null or zero: the value in the line is put back on screen.
  // The text () ends here as well.
  if (text.isEmpty()) {
    showTexts();
    return;
  }
  std::optional<TMoney> value = TMoney::Parse(text);
  if (!value) {
    // The typed text is kept for the message before showTexts overwrites the editor with the
    // stored value.
    const QString typed = CostPerItemEdit->text();
    showTexts();
    throw Exception(tr("'%1' is not a valid number.").arg(typed));
  }
  if (negative)
    value = -*value;
  // On a credit note 12.50 and -12.50 both end up stored as -12.50, the form showTexts expects.
  if (IsCreditNote && *value > TMoney())
    value = -*value;
  // Fields can be written only in edit or insert state. A new line is already in insert state and
  // is left there.
  if (InventorySP->State() == TDataSetState::dsBrowse)
    InventorySP->Edit();
  SetMoney(InventorySP->FieldByName(u"CostPerItem"), value);
  showTexts();
}

void TInventoryDlg::usedTyped() {
  const QString text = UsedEdit->text().trimmed();
  if (text.isEmpty()) {
    showTexts();
    return;
  }
  const std::optional<TMoney> value = TMoney::Parse(text);
  if (!value) {
    showTexts();
    throw Exception(tr("'%1' is not a valid number.").arg(text));
  }
  // Material used is taken from the position: stored negative.
  if (InventorySP->State() == TDataSetState::dsBrowse)
    InventorySP->Edit();
  // The sign typed does not matter: 3 and -3 are both stored as -3, and 0 stays 0.
  SetMoney(InventorySP->FieldByName(u"QtyOnHand"), *value > TMoney() ? -*value : *value);
  showTexts();
}

// --- OK --------------------------------------------------------------------------------

void TInventoryDlg::OkClicked() {
  // What is typed but not yet in the line counts.
  if (CostPerItemEdit->hasFocus() && !RunGuarded(this, [this] { costPerItemTyped(); }))
    return;
  // Enter or a shortcut can start OK while an editor still has the focus, so its text is taken
  // over here. If it is refused, the return keeps the dialog open before the base class handles
  // OK.
  if (UsedEdit->hasFocus() && !RunGuarded(this, [this] { usedTyped(); }))
    return;
  TLineDialog::OkClicked();
}

void RegisterInventoryLineDialog() {
  RegisterLineDialog(S("TInventoryDlg"), [](QWidget *owner, const TLineDialogCall &call) {
    TInventoryDlg dialog(owner);
    // A LineID above 0 opens that line; otherwise a new one is appended under the order or job
    // given. Both are opened as not being job material, so the charge group is hidden.
    if (call.LineID > 0) {
      dialog.OpenLine(call.Connection, int(call.LineID), call.CreditNote, false);
      dialog.Enabling->SetState(call.CallerState);
      // State 0 locks the notes separately, because the enabling rule targets InventoryPnl and the
      // memo is outside it. Read-only text can still be scrolled and copied.
      dialog.NoteMemo->setReadOnly(call.CallerState == 0);
    } else {
      dialog.NewLine(call.Connection, call.PurchaseOrderID, call.JobID, call.CreditNote, false);
    }
    return dialog.exec() == QDialog::Accepted;
  });
}
