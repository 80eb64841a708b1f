/*
 * Builds the attributes page of a type form: the list of definitions, a panel that edits the
 * current one and a grid of its possible values. The constructor makes the two child lists and
 * hooks the dataset and form-state events; AddPage, called later, creates the widgets. Those
 * events meet in UpdateControls, which does nothing until the page exists and then switches
 * between lookup table and possible values by the type of the current definition.
 */
#include "AttributeDefinitions.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "Utf8.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

using namespace FormBuilder;

TAttributeDefinitions::TAttributeDefinitions(TProjectTemplateMaintenanceFrm *form, TAttributeDefinitionsDecl decl)
    : QObject(form), m_form(form), m_decl(std::move(decl)) {
  FieldTypes = new TMemTable(form);
  FieldTypes->setObjectName(S("FieldTypes"));
  FieldTypes->AddField(S("FieldTypeID"), TFieldType::ftSmallint);
  FieldTypes->AddField(S("FieldType"), TFieldType::ftString, 20);
  FieldTypes->Open();
  int type = 0;
  // The position in this list is the id that definitions store: Integer is 0, String 1, Lookup
  // Value 6. Lookup Value must stay equal to kLookupValueAttribute and String to the 1 that new
  // rows get below, so a further type can only go at the end.
  for (const char *caption : {"Integer", "String", "Boolean", "Datetime", "Currency", "Float", "Lookup Value"}) {
    FieldTypes->Append();
    FieldTypes->FieldByName(u"FieldTypeID").SetValue(type++);
    FieldTypes->FieldByName(u"FieldType").SetValue(S(caption));
    FieldTypes->Post();
  }

  const TAttributeListDecl &d = m_decl.Definitions;
  TADOStoredProc *definitions = d.List;
  Attributes = new TChildList(form->Session, definitions,
                              {.TableName = d.TableName,
                               .KeyField = d.KeyField,
                               .ParentField = m_decl.OwnerKey,
                               .Noun = d.Noun,
                               .NewActionName = d.NewName,
                               .DeleteActionName = d.DeleteName,
                               .NewText = d.NewText,
                               .DeleteText = d.DeleteText,
                               .DeleteQuestion = S("Are you sure you would like to remove the current attribute?"),
                               .InitRow = [](TDataSet &ds) {
                                 // Each default fills only a field that is still null, so a value
                                 // already set on the row is kept. With two definitions in the
                                 // list, the third gets OrderNo 3.
                                 if (ds.FieldByName(u"Inactive").IsNull())
                                   ds.FieldByName(u"Inactive").SetValue(false);
                                 // A String until another type is chosen.
                                 if (ds.FieldByName(u"FieldTypeID").IsNull())
                                   ds.FieldByName(u"FieldTypeID").SetValue(1);
                                 // The new row is counted already.
                                 if (ds.FieldByName(u"OrderNo").IsNull())
                                   ds.FieldByName(u"OrderNo").SetValue(ds.RecordCount());
                               }});
  if (m_decl.DefinitionsIn != InEditing) {
    form->StateRules->Enable(Attributes->NewAction, m_decl.DefinitionsIn);
    form->StateRules->Enable(Attributes->DeleteAction, m_decl.DefinitionsIn);
  }
  // The events are hooked before the page exists, so NameEdit is null until AddPage has run.
  ChainEvent(definitions->AfterInsert, [this](TDataSet &) {
    if (NameEdit)
      NameEdit->setFocus();
  });
  ChainEvent(definitions->AfterOpen, [this](TDataSet &) { UpdateControls(); });
  ChainEvent(definitions->AfterScroll, [this](TDataSet &) { UpdateControls(); });
  // The signal passes a field's index. Only the type decides between lookup table and possible
  // values, so other fields are ignored.
  connect(definitions, &TDataSet::fieldChanged, this, [this, definitions](int field) {
    if (definitions->Fields(field).FieldName() == QLatin1String("FieldTypeID"))
      UpdateControls();
  });

  // The definitions' key is named twice below: as the field of a value row that holds its
  // definition, and as the key read from the master. Both tables must therefore use the same name
  // for it.
  const TAttributeListDecl &v = m_decl.Values;
  PossibleValues = new TChildList(
      form->Session, v.List,
      {.TableName = v.TableName,
       .KeyField = v.KeyField,
       .ParentField = d.KeyField,
       .Noun = v.Noun,
       .NewActionName = v.NewName,
       .DeleteActionName = v.DeleteName,
       .NewText = v.NewText,
       .DeleteText = v.DeleteText,
       .DeleteQuestion = S("Are you sure you would like to remove the current possible value?"),
       .Master = definitions,
       .MasterKey = d.KeyField});
  // Entering or leaving browse changes what may be edited, so a change of state runs the update
  // too.
  form->StateRules->Follow([this](int) { UpdateControls(); });
}

QWidget *TAttributeDefinitions::AddPage() {
  TPageParts parts = m_form->Parts();
  TFormFields f(*m_form->BindingsFor(m_decl.Definitions.List), m_form);
  Grid = parts.Grid({.Name = m_decl.GridName,
                     .DataSet = m_decl.Definitions.List,
                     .Columns = {{S("FieldName"), 220, S("Attribute Name")}}});
  // The category is typed or taken from those already used.
  const TBoundField category = f.Suggested(S("CategoryName"), S("Category"), S("CategoryCmb"));
  CategoryCmb = category.As<QComboBox>();
  // QComboBox::lineEdit() is null for a combo that is not editable, so this option relies on the
  // suggested editor taking typed text.
  if (m_decl.ClearableCategory)
    CategoryCmb->lineEdit()->setClearButtonEnabled(true);
  const TBoundField name = f.Text(S("FieldName"), S("Attribute Name"), S("FieldNameEdit"));
  const TBoundField type = f.Lookup(S("FieldTypeID"), S("Attribute Type"), FieldTypes, S("FieldTypeID"),
                                    {S("FieldType")}, m_decl.TypeName);
  // The field keeps the registry's ActualTableName while the combo shows its DisplayName.
  const TBoundField lookup = f.Lookup(S("LookupTableName"), S("Lookup Table"), m_decl.LookupTables,
                                      S("ActualTableName"), {S("DisplayName")}, S("LookupTableLuCmb"));
  NameEdit = name.As<QLineEdit>();
  TypeCmb = type.As<TLookupComboBox>();
  LookupTableCmb = lookup.As<TLookupComboBox>();
  LookupTableCmb->SetRefreshMode(m_decl.LookupRefresh);
  connect(TypeCmb, &TLookupComboBox::keyValueChosen, this, [this] { UpdateControls(); });
  const TBoundField order = f.Number(S("OrderNo"), m_decl.OrderCaption, m_decl.OrderName);
  const TBoundField inactive = f.Check(S("Inactive"), S("Inactive"), m_decl.InactiveName);
  Panel = (m_decl.CategoryLast ? Form{name, br, type, br, lookup, br, order, br, category, br, inactive, br, st}
                               : Form{category, br, name, br, type, br, lookup, br, order, br, inactive, br, st})
              .Page(m_decl.PanelName);
  // The panel follows InEditing and not DefinitionsIn: limiting where definitions are added or
  // removed leaves the fields of existing ones editable.
  m_form->StateRules->Enable(Panel, InEditing);

  ValuesGrid = parts.Grid({.Name = m_decl.ValuesGridName,
                           .DataSet = m_decl.Values.List,
                           .Columns = {{S("Value"), 120, S("Value")},
                                       {S("ValueDescription"), 220, S("Value Description")}}},
                          &ValuesLink);
  // The possible values go under the list and the attribute's fields where
  // the window is too narrow for the three side by side.
  Page = Flow{Column{Row{parts.Button(Attributes->NewAction), parts.Button(Attributes->DeleteAction), st}, Grid},
              Panel,
              Column{S("Possible Values"),
                     Row{parts.Button(PossibleValues->NewAction), parts.Button(PossibleValues->DeleteAction), st},
                     ValuesGrid}}
             .Page(S("AttributesTS"));
  m_form->AddDetailsPage(Page, S("Attributes"), m_decl.Definitions.List);
  // Events before this point found no widgets to set, so the first real update is made here.
  UpdateControls();
  return Page;
}

// A closed or empty list and a definition without a type count as no lookup, so UpdateControls
// treats them like an ordinary attribute.
bool TAttributeDefinitions::IsLookup() const {
  TADOStoredProc *definitions = m_decl.Definitions.List;
  return definitions->Active() && !definitions->IsEmpty() && !definitions->FieldByName(u"FieldTypeID").IsNull() &&
         definitions->FieldByName(u"FieldTypeID").AsInteger() == kLookupValueAttribute;
}

// The right is looked up by action name, the form's objectName and the current user, so renaming
// an action or the form changes which right applies.
bool TAttributeDefinitions::right(const QString &action) const {
  return MainDM->HasActionRight(action, m_form->objectName(), MainDM->UserID);
}

// There are three cases: in browse both sides are off; editing a Lookup Value definition (type 6)
// opens the table combo and shuts the values; editing another type does the reverse.
void TAttributeDefinitions::UpdateControls() {
  if (!LookupTableCmb || !ValuesLink)
    return;
  const bool editing = m_form->FormState != fsBrowse;
  const bool lookup = IsLookup();
  // Colours come from the form's palette and not from the widgets' own, whose Base may still be
  // the Button colour set by the last call.
  const QPalette window = m_form->palette();
  LookupTableCmb->setEnabled(editing && lookup);
  QPalette colours = LookupTableCmb->palette();
  colours.setColor(QPalette::Base, window.color(editing && lookup ? QPalette::Base : QPalette::Button));
  LookupTableCmb->setPalette(colours);
  const bool values = editing && !lookup;
  PossibleValues->NewAction->setEnabled(values && right(PossibleValues->NewAction->objectName()));
  PossibleValues->DeleteAction->setEnabled(values && right(PossibleValues->DeleteAction->objectName()));
  // A lookup attribute has no possible values to show.
  ValuesGrid->setEnabled(!(editing && lookup));
  ValuesLink->Model()->SetEditable(values);
  ValuesGrid->setSelectionBehavior(values ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
  // A cell edits when asked, not whenever it becomes current: a new row
  // made by Add would otherwise meet an editor left open on the row before.
  ValuesGrid->setEditTriggers(values ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
  QPalette grid = ValuesGrid->palette();
  grid.setColor(QPalette::Base, window.color(values ? QPalette::Base : QPalette::Button));
  ValuesGrid->setPalette(grid);
}
