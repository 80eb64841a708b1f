/*
 * Edits the definition of one data table: the fields validated on its records, the rules of each
 * such field, and the defaults for new records. The constructor declares datasets, child lists and
 * change handlers first, then builds pages that bind to them, so that order has to stay. Choosing
 * a table or field name fills in a readable caption, and naming a new validated field also stores
 * it and starts its first rule. On the defaults page the current tab and the row's FieldTypeID
 * mirror each other: dataset events move the tab, a tab click writes the field, and
 * SyncingFieldTypePage keeps the one from triggering the other.
 */
#include "FrmDataTableMaintenance.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DlgMemo.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "MessageService.h"

#include <QAction>
#include <QScopeGuard>
#include <QBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

namespace {

QString DT(const char *text) { return QString::fromUtf8(text); }

// One constant serves as the form's object name and as its key in the form registry, so the two
// cannot drift apart.
const QString kFormName = QStringLiteral("TDataTableMaintenanceFrm");

// The value pages, by the default's type.
enum TFieldDefaultType : int {
  // Each value is both the FieldTypeID stored in the row and the index of a tab, so the order here
  // must match the pages array in buildValuePages. Inserting a type in the middle would change the
  // meaning of rows already stored; a new one belongs at the end.
  fdtInteger = 0,
  fdtString,
  fdtBoolean,
  fdtDatetime,
  fdtCurrency,
  fdtFloat,
  fdtLookupValue,
  fdtParentID
};

// Plain ASCII test: digits, punctuation and accented letters all count as not lower case, which
// decides where SpacedName puts its spaces.
bool isLower(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }

} // namespace

QString TDataTableMaintenanceFrm::SpacedName(const QString &name) {
  if (name.isEmpty())
    return {};
  // The first character is copied as it is, so the loop can start at 1 and look back at i - 1
  // without a bounds check. The empty name has already returned.
  QString spaced(name.at(0));
  for (qsizetype i = 1; i < name.size(); ++i) {
    const QChar c = name.at(i);
    // A separator is replaced by one space, and two in a row give two spaces, since nothing is
    // collapsed.
    if (c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char('_')) {
      spaced += QLatin1Char(' ');
      continue;
    }
    if (!isLower(c) && isLower(name.at(i - 1)))
      spaced += QLatin1Char(' ');
    spaced += c;
  }
  return spaced;
}

TDataTableMaintenanceFrm::TDataTableMaintenanceFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = DT("System - Data Tables");
  WindowCaption = DT("Data Table");
  CaptionField = DT("DisplayName");
  FormPrimaryField = DT("DataTableID");
  TableName = DT("sa_DataTable");
  ConnectionName = DT("Data Table");
  SwitchImageIndex = 42;
  DefaultSize = QSize(940, 600);
  DefaultDetailsPanelHeight = 291;
  LockedRecordRefusal = DT("Can not edit record, record is being edited by ");
  DeclareActionNoun(DT("DataTable"));
  DataTableConnection = FormConnection;

  // The pages take the datasets, lists and actions as arguments while they are built, so these
  // must exist before buildPages runs.
  declareData();
  buildPages();
  FormCreate();
  if (CreationFailed())
    return;
  // Brings the value tab and the date choice in line with the current default, or to the Integer
  // page when there is none. It is skipped after a failed creation.
  SyncFieldTypePage();
}

void TDataTableMaintenanceFrm::declareData() {
  DataTableDetailsSP = DeclareMainDataSet("DataTableDetailsSP", "sa_DataTable_Details_ByDataTableID");
  DataTableMandatoryFieldSP =
      DeclareRecordDataSet("DataTableMandatoryFieldSP", "sa_DataTable_MandatoryField_Detail_ByDataTableID");
  // Detail of the validated field through FieldID: the rules on show are those of the current
  // field row, which the delete of a field below relies on.
  DataTableMandatoryFieldRuleSP =
      DeclareDetailDataSet("DataTableMandatoryFieldRuleSP", "sa_DataTable_MandatoryField_Rule_Details_ByFieldID",
                           DataTableMandatoryFieldSP, "FieldID");
  DataTableDefaultFieldSP =
      DeclareRecordDataSet("DataTableDefaultFieldSP", "sa_DataTable_NewRecordFieldDefaults_ForDataTableID");
  // The field names offered belong to the table named in the main row, so the list follows both a
  // move to another row and a change of TableName. Both grids use it for their Field Name column.
  FieldNameListSP = DeclareDependentList(
      "FieldNameListSP", "sa_DataTable_Fields_ByTableName",
      {.Source = DataTableDetailsSP, .SourceField = DT("TableName"), .FollowsRow = true, .FollowsField = true});
  // The choices for a lookup default depend on the lookup table chosen in the same row.
  // IntegerValue holds the picked LookupID, which means nothing in another lookup table, hence its
  // place in ClearOnChange.
  LookupValueSP = DeclareDependentList("LookupValueSP", "sa_DataTable_LookupValues_ByLookupTableName",
                                       {.Source = DataTableDefaultFieldSP,
                                        .SourceField = DT("LookupTableName"),
                                        .FollowsRow = true,
                                        .FollowsField = true,
                                        .ClearOnChange = {DT("IntegerValue")}});
  LU_ValidityRuleType_AllSP = DeclareLookup("LU_ValidityRuleType_AllSP", "LU_ValidityRuleType_All");
  LU_ValidityRuleApplyState_AllSP = DeclareLookup("LU_ValidityRuleApplyState_AllSP", "LU_ValidityRuleApplyState_All");
  sa_Lookup_ListSP = DeclareLookup("sa_Lookup_ListSP", "sa_Lookup_List");

  ValidatedFields =
      new TChildList(Session, DataTableMandatoryFieldSP,
                     {.TableName = DT("sa_DataTable_MandatoryField"),
                      .KeyField = DT("FieldID"),
                      .ParentField = DT("DataTableID"),
                      .NewActionName = DT("NewFieldValidationAction"),
                      .DeleteActionName = DT("RemoveFieldValidationAction"),
                      .NewText = DT("New"),
                      .DeleteText = DT("Remove"),
                      .DeleteQuestion = DT("Are you sure you would like to remove the current validation?"),
                      .Validated = false,
                      .InitRow =
                          [](TDataSet &row) {
                            // A new validation starts out required both to save and to validate;
                            // its name is still empty, and choosing it triggers addFirstRule.
                            row.FieldByName(u"IsMissing").SetValue(false);
                            row.FieldByName(u"RecordValidated").SetValue(false);
                            row.FieldByName(u"RequiredToSave").SetValue(true);
                            row.FieldByName(u"RequiredToValidate").SetValue(true);
                          },
                      // The field's rules go one by one, then the field.
                      .DeleteWith =
                          [this](TDataSet &row) {
                            // The rules dataset follows the current field, so these are the rules
                            // of the row about to go.
                            TDataSet &rules = *DataTableMandatoryFieldRuleSP;
                            // A rule still being inserted is dropped first, so that the loop below
                            // deals with stored rows.
                            if (rules.State() == TDataSetState::dsInsert)
                              rules.Cancel();
                            // Each Delete removes the current rule, and the loop ends when the set
                            // is empty. Should a Delete throw, the field row below is not reached
                            // and stays with its remaining rules.
                            while (rules.Active() && !rules.IsEmpty())
                              rules.Delete();
                            row.Delete();
                          }});
  NewFieldValidationAction = ValidatedFields->NewAction;
  RemoveFieldValidationAction = ValidatedFields->DeleteAction;

  // Rules hang on the validated field and not on the data table, so Master and MasterKey point to
  // the field dataset. A field must therefore have been stored before a rule can refer to it.
  FieldRules = new TChildList(Session, DataTableMandatoryFieldRuleSP,
                              {.TableName = DT("sa_DataTable_MandatoryField_Rule"),
                               .KeyField = DT("RuleID"),
                               .ParentField = DT("FieldID"),
                               .NewActionName = DT("AddFieldValidationRuleAction"),
                               .DeleteActionName = DT("RemoveFieldValidationRuleAction"),
                               .NewText = DT("Add"),
                               .DeleteText = DT("Remove"),
                               .DeleteQuestion = DT("Are you sure you would like to remove the current validation rule?"),
                               .Master = DataTableMandatoryFieldSP,
                               .MasterKey = DT("FieldID"),
                               .Validated = false,
                               .InitRow =
                                   [this](TDataSet &row) {
                                     // ParentField here is FieldID, so the ID of the data table
                                     // has to be filled in separately.
                                     row.FieldByName(u"DataTableID").SetValue(PrimaryID);
                                     row.FieldByName(u"RequiredToSave").SetValue(true);
                                     row.FieldByName(u"RequiredToValidate").SetValue(true);
                                     row.FieldByName(u"ApplyStateID").SetValue(1);
                                     row.FieldByName(u"RuleTypeID").SetValue(1);
                                   }});
  AddFieldValidationRuleAction = FieldRules->NewAction;
  RemoveFieldValidationRuleAction = FieldRules->DeleteAction;

  // A new default starts with FieldTypeID 0, which is fdtInteger, so the Integer page comes up for
  // it.
  FieldDefaults = new TChildList(Session, DataTableDefaultFieldSP,
                                 {.TableName = DT("sa_DataTable_NewRecordFieldDefault"),
                                  .KeyField = DT("NewRecordFieldDefaultID"),
                                  .ParentField = DT("DataTableID"),
                                  .NewActionName = DT("NewFieldDefaultAction"),
                                  .DeleteActionName = DT("RemoveFieldDefaultAction"),
                                  .NewText = DT("New"),
                                  .DeleteText = DT("Remove"),
                                  .DeleteQuestion = DT("Are you sure you would like to remove the current default?"),
                                  .Validated = false,
                                  .InitRow = [](TDataSet &row) { row.FieldByName(u"FieldTypeID").SetValue(0); }});
  NewFieldDefaultAction = FieldDefaults->NewAction;
  RemoveFieldDefaultAction = FieldDefaults->DeleteAction;

  // Display names follow the names chosen.
  DeclareFieldChange(
      {DT("TableName")},
      [this] {
        // Runs at every change of TableName while editing and replaces DisplayName, including one
        // typed by hand. A caption of one's own has to be entered after the name.
        DataTableDetailsSP->FieldByName(u"DisplayName")
            .SetValue(SpacedName(DataTableDetailsSP->FieldByName(u"TableName").AsString()));
      },
      InEditing);
  DeclareFieldChange(
      DataTableMandatoryFieldSP, {DT("FieldName")},
      [this] {
        DataTableMandatoryFieldSP->FieldByName(u"DisplayName")
            .SetValue(SpacedName(DataTableMandatoryFieldSP->FieldByName(u"FieldName").AsString()));
        // Comes after the caption is set, because addFirstRule posts the row and the caption
        // should be stored with it.
        addFirstRule();
      },
      InEditing);
  DeclareFieldChange(
      DataTableDefaultFieldSP, {DT("FieldName")},
      [this] {
        DataTableDefaultFieldSP->FieldByName(u"Description")
            .SetValue(SpacedName(DataTableDefaultFieldSP->FieldByName(u"FieldName").AsString()));
      },
      InEditing);
  // BitValue doubles as the date choice: true means the current date, false the date in DateValue.
  // A change from any side is shown on the radio buttons.
  DeclareFieldChange(DataTableDefaultFieldSP, {DT("BitValue")}, [this] { showDateChoice(); });
  // These three hooks cover the ways the type on show can change: the field is written, another
  // row becomes current, or the dataset is opened. They have no state condition, so the tab also
  // follows the row in browse.
  DeclareFieldChange(DataTableDefaultFieldSP, {DT("FieldTypeID")}, [this] { SyncFieldTypePage(); });
  ChainEvent(DataTableDefaultFieldSP->AfterScroll, [this](TDataSet &) { SyncFieldTypePage(); });
  ChainEvent(DataTableDefaultFieldSP->AfterOpen, [this](TDataSet &) { SyncFieldTypePage(); });
}

// A new field is stored once its name is chosen (the name is what makes it
// a field of the table), and it starts with one rule: required, always.
void TDataTableMaintenanceFrm::addFirstRule() {
  // Called from the FieldName handler. Once the row has been posted it is no longer in dsInsert,
  // so a later change of the name does not add a second rule.
  TDataSet &fields = *DataTableMandatoryFieldSP;
  if (fields.State() != TDataSetState::dsInsert || fields.FieldByName(u"FieldName").IsNull())
    return;
  // The field must be posted before NewRow, since the rule takes its FieldID from the stored
  // master row.
  fields.Post();
  FieldRules->NewRow();
  // NewRow may have started no insert, so the state is checked before the rule is posted.
  if (DataTableMandatoryFieldRuleSP->State() == TDataSetState::dsInsert)
    DataTableMandatoryFieldRuleSP->Post();
}

void TDataTableMaintenanceFrm::buildPages() {
  using namespace FormBuilder;
  TFormFields top(*Fields, this);
  TPageParts parts = Parts();
  DataTablePnl = FormBuilder::Form{top.Text(DT("TableName"), DT("Table"), DT("TableNameEdit")),
                      top.Text(DT("DisplayName"), DT("Display Name"), DT("DisplayNameEdit")), st}
                     .Page(DT("DataTablePnl"), TemplateDetailsPanel);
  StateRules->Enable(DataTablePnl, InEditing);
  // Position 0 puts the table's own fields above the detail pages. If the panel has another kind
  // of layout the cast gives null and nothing is inserted.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, DataTablePnl);

  // Both grids pick the field name from the same list, so the column is described once. The key
  // and the text are the same column, which means the name itself is stored in the row.
  const auto fieldNameColumn = [this](const QString &caption, int width) {
    return TGridColumn{.FieldName = DT("FieldName"),
                       .Width = width,
                       .Caption = caption,
                       .LookupList = FieldNameListSP,
                       .LookupKey = DT("name"),
                       .LookupText = DT("name")};
  };
  FieldValidationGrid = parts.Grid({.Name = DT("FieldValidationGrid"),
                                    .DataSet = DataTableMandatoryFieldSP,
                                    .Columns = {fieldNameColumn(DT("Field Name"), 160),
                                                {DT("DisplayName"), 160, DT("Display Name")}},
                                    .EditableIn = InEditing,
                                    .FocusesNewRow = true});
  FieldValidationRuleGrid =
      parts.Grid({.Name = DT("FieldValidationRuleGrid"),
                  .DataSet = DataTableMandatoryFieldRuleSP,
                  .Columns = {{.FieldName = DT("RuleTypeID"),
                               .Width = 150,
                               .Caption = DT("Rule Type"),
                               .LookupList = LU_ValidityRuleType_AllSP,
                               .LookupKey = DT("RuleTypeID"),
                               .LookupText = DT("RuleType"),
                               .LookupRefresh = true},
                              {DT("RuleValue"), 90, DT("Value")},
                              {.FieldName = DT("ApplyStateID"),
                               .Width = 80,
                               .Caption = DT("Apply State"),
                               .LookupList = LU_ValidityRuleApplyState_AllSP,
                               .LookupKey = DT("ApplyStateID"),
                               .LookupText = DT("ApplyState")},
                              {DT("RequiredToSave"), 70, DT("Required\nTo Save")},
                              {DT("RequiredToValidate"), 70, DT("Required\nTo Validate")},
                              {DT("Message"), 200, DT("Message")}},
                  .EditableIn = InEditing,
                  .FocusesNewRow = true});
  RuleMessageBtn = parts.Button(DT("RuleMessageBtn"), DT("Message..."), [this] { EditRuleMessage(); });
  // Fields on the left, the rules of the current field on the right, each list with its own New or
  // Add and Remove buttons above its grid.
  FieldValidationTS = FormBuilder::Row{FormBuilder::Column{parts.ListButtons(*ValidatedFields), FieldValidationGrid},
                          FormBuilder::Column{parts.ListButtons(*FieldRules), FieldValidationRuleGrid,
                                              FormBuilder::Row{RuleMessageBtn, st}}}
                          .Page(DT("FieldValidationTS"));
  AddDetailsPage(FieldValidationTS, DT("Field Validation"));

  FieldDefaultGrid = parts.Grid({.Name = DT("FieldDefaultGrid"),
                                 .DataSet = DataTableDefaultFieldSP,
                                 .Columns = {fieldNameColumn(DT("Field Name"), 160),
                                             {DT("Description"), 180, DT("Display Name")}},
                                 .EditableIn = InEditing,
                                 .FocusesNewRow = true});
  FieldDefaultsTS = FormBuilder::Row{FormBuilder::Column{parts.ListButtons(*FieldDefaults), FieldDefaultGrid}, buildValuePages()}
                        .Page(DT("FieldDefaultsTS"));
  AddDetailsPage(FieldDefaultsTS, DT("Field Defaults"));
}

// Builds one tab for each default type, bound to the current row of the defaults dataset. Called
// from buildPages while the Field Defaults page is put together.
QWidget *TDataTableMaintenanceFrm::buildValuePages() {
  using namespace FormBuilder;
  TFormFields value(*BindingsFor(DataTableDefaultFieldSP), this);
  FieldTypePageCtrl = new QTabWidget(this);
  FieldTypePageCtrl->setObjectName(DT("FieldTypePageCtrl"));
  // Every type's page in sight: the page picked is the default's type.
  FieldTypePageCtrl->setUsesScrollButtons(false);
  UseCurrentDateRB = new QRadioButton(DT("Use current date"), this);
  UseCurrentDateRB->setObjectName(DT("UseCurrentDateRB"));
  UseSelectedDateRB = new QRadioButton(DT("Use selected date"), this);
  UseSelectedDateRB->setObjectName(DT("UseSelectedDateRB"));
  // Connected to clicked and not to toggled: setChecked, as used by showDateChoice, does not emit
  // clicked, so showing a row never writes BitValue back to it.
  connect(UseCurrentDateRB, &QRadioButton::clicked, this, [this] { chooseDate(true); });
  connect(UseSelectedDateRB, &QRadioButton::clicked, this, [this] { chooseDate(false); });

  // The position in this array is the FieldTypeID, so "Datetime" must stay at index 3 to match
  // fdtDatetime. Several pages share a column: String, Currency, Float and Parent ID all edit
  // StringValue, so text typed on one of them appears on the others. Integer and Lookup Value
  // share IntegerValue, and Boolean and Datetime share BitValue.
  const std::pair<const char *, QWidget *> pages[] = {
      {"Integer", FormBuilder::Form{value.Number(DT("IntegerValue"), DT("Value"), DT("IntegerValueEdit")), br, st}.Page(DT("IntegerTS"))},
      {"String", FormBuilder::Form{value.Text(DT("StringValue"), DT("Value"), DT("StringValueEdit")), br, st}.Page(DT("StringTS"))},
      {"Boolean", FormBuilder::Form{value.Check(DT("BitValue"), DT("True"), DT("BitValueCB")), br, st}.Page(DT("BooleanTS"))},
      {"Datetime", FormBuilder::Form{UseCurrentDateRB, br, UseSelectedDateRB, br,
                        value.Date(DT("DateValue"), DT("Date"), DT("DateValueEdit")), br, st}
                       .Page(DT("DatetimeTS"))},
      {"Currency", FormBuilder::Form{value.Text(DT("StringValue"), DT("Value"), DT("CurrencyValueEdit")), br, st}.Page(DT("CurrencyTS"))},
      {"Float", FormBuilder::Form{value.Text(DT("StringValue"), DT("Value"), DT("FloatValueEdit")), br, st}.Page(DT("FloatTS"))},
      {"Lookup Value", FormBuilder::Form{value.Lookup(DT("LookupTableName"), DT("Lookup Table"), sa_Lookup_ListSP,
                                         DT("ActualTableName"), {DT("DisplayName")}, DT("LookupTableCmb")),
                            br,
                            value.Lookup(DT("IntegerValue"), DT("Value"), LookupValueSP, DT("LookupID"),
                                         {DT("LookupDescription")}, DT("LookupValueCmb")),
                            br, st}
                           .Page(DT("LookupValueTS"))},
      {"Parent ID", FormBuilder::Form{value.Text(DT("StringValue"), DT("Value"), DT("ParentIDValueEdit")), br, st}.Page(DT("ParentIDTS"))},
  };
  for (const auto &[caption, page] : pages) {
    FieldTypePageCtrl->addTab(page, DT(caption));
    StateRules->Enable(page, InEditing);
  }
  // The tab is hidden, not left out, so it keeps index 7 while the user gets no tab to click for
  // this type.
  FieldTypePageCtrl->setTabVisible(fdtParentID, false);
  // Connected after the tabs are added, because adding the first tab already makes it current and
  // would emit currentChanged during the build.
  connect(FieldTypePageCtrl, &QTabWidget::currentChanged, this,
          [this](int index) { RunGuarded(this, [&] { fieldTypePageChanged(index); }); });
  return FieldTypePageCtrl;
}

// The rule's message in a memo of its own; read only in browse.
void TDataTableMaintenanceFrm::EditRuleMessage() {
  TDataSet &rules = *DataTableMandatoryFieldRuleSP;
  // A rule being inserted into an empty set still counts as a row, so its message can be edited
  // before the rule is stored.
  if (!rules.Active() || (rules.IsEmpty() && rules.State() != TDataSetState::dsInsert))
    return;
  TField &message = rules.FieldByName(u"Message");
  const bool readOnly = !StateIn(InEditing, FormState);
  TMemoDlg dialog(DT("Message"), message.AsString(), readOnly, this);
  dialog.setObjectName(DT("RuleMessageDlg"));
  dialog.resize(561, 396);
  // Unchanged text returns here too, so opening the memo and pressing OK does not put the rule
  // into edit.
  if (dialog.exec() != QDialog::Accepted || readOnly || dialog.Text() == message.AsString())
    return;
  // Edit is called from browse only; a rule already being inserted or edited keeps its state and
  // its other changes.
  if (rules.State() == TDataSetState::dsBrowse)
    rules.Edit();
  message.SetValue(dialog.Text());
}

// --- the value pages -----------------------------------------------------------------

void TDataTableMaintenanceFrm::SyncFieldTypePage() {
  // The dataset events are hooked up in declareData, before the tabs exist, so a call during
  // construction may find no control yet.
  if (!FieldTypePageCtrl)
    return;
  TDataSet &defaults = *DataTableDefaultFieldSP;
  // The Integer page is the fallback for a closed or empty dataset and for a row without a type.
  int page = fdtInteger;
  if (defaults.Active() && !defaults.IsEmpty() && !defaults.FieldByName(u"FieldTypeID").IsNull())
    page = defaults.FieldByName(u"FieldTypeID").AsInteger();
  // setCurrentIndex emits currentChanged, which would come back through fieldTypePageChanged and
  // write to the row. The flag marks the move as ours, and the guard resets it however this method
  // is left.
  SyncingFieldTypePage = true;
  const auto done = qScopeGuard([this] { SyncingFieldTypePage = false; });
  FieldTypePageCtrl->setCurrentIndex(page);
  // Needed even when the tab does not change: two Datetime rows can differ in BitValue.
  showDateChoice();
}

void TDataTableMaintenanceFrm::fieldTypePageChanged(int index) {
  // The tab was moved to follow the row, so there is nothing to store.
  if (SyncingFieldTypePage)
    return;
  TDataSet &defaults = *DataTableDefaultFieldSP;
  const bool editing = FormState == fsInsert || FormState == fsEdit;
  const bool hasRow =
      defaults.Active() && (!defaults.IsEmpty() || defaults.State() == TDataSetState::dsInsert);
  // Qt has already switched the tab when this runs. Outside insert and edit, or without a row, the
  // tab is put back to the type of the row instead of being stored.
  if (!editing || !hasRow) {
    SyncFieldTypePage();
    return;
  }
  if (defaults.State() == TDataSetState::dsBrowse)
    defaults.Edit();
  // Tab index and type are the same number: a click on "Boolean" stores 2. The field change then
  // calls SyncFieldTypePage, which finds the tab already on that page.
  defaults.FieldByName(u"FieldTypeID").SetValue(index);
  // The Integer page uses the same column. Without the clear, a typed value of 25 would be taken
  // for the lookup row with LookupID 25.
  if (index == fdtLookupValue)
    defaults.FieldByName(u"IntegerValue").Clear();
}

void TDataTableMaintenanceFrm::showDateChoice() {
  if (!UseCurrentDateRB)
    return;
  TDataSet &defaults = *DataTableDefaultFieldSP;
  const bool hasRow = defaults.Active() && (!defaults.IsEmpty() || defaults.State() == TDataSetState::dsInsert);
  // A null or false BitValue on an existing row means the selected date.
  const bool current = hasRow && defaults.FieldByName(u"BitValue").AsBoolean();
  UseCurrentDateRB->setChecked(current);
  UseSelectedDateRB->setChecked(hasRow && !current);
}

void TDataTableMaintenanceFrm::chooseDate(bool current) {
  TDataSet &defaults = *DataTableDefaultFieldSP;
  // The click has already moved the radio button, so a refusal has to restore it from the row.
  if ((FormState != fsInsert && FormState != fsEdit) || !defaults.Active() ||
      (defaults.IsEmpty() && defaults.State() != TDataSetState::dsInsert)) {
    showDateChoice();
    return;
  }
  if (defaults.State() == TDataSetState::dsBrowse)
    defaults.Edit();
  // The field change brings showDateChoice back to set both buttons. DateValue is left alone, so a
  // date entered earlier is still there when the user returns to the selected date.
  defaults.FieldByName(u"BitValue").SetValue(current);
}

// --- the record ----------------------------------------------------------------------

void TDataTableMaintenanceFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  // Child rows get their values from the InitRow of their own lists; what follows applies to the
  // main row alone.
  if (&DataSet != DataTableDetailsSP)
    return;
  DataSet.FieldByName(u"IsMissing").SetValue(false);
  // The row is written before its table is typed; the server refuses to
  // keep it without one.
  if (DataSet.FieldByName(u"TableName").IsNull())
    DataSet.FieldByName(u"TableName").SetValue(QString());
  // Set only when null, so a value given by the base class is kept.
  if (DataSet.FieldByName(u"RecordValidated").IsNull())
    DataSet.FieldByName(u"RecordValidated").SetValue(false);
}

void RegisterDataTableForms() {
  // The registry receives a factory and not a form, so the datasets and pages are created when a
  // form is asked for, and each call gives a new one.
  RegisterFormClass(kFormName, [] { return new TDataTableMaintenanceFrm; });
}
