#include "FrmRoomType.h"

#include "ADODataSet.h"
#include "AttributeInspector.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "MessageService.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {

const QString kFormName = QStringLiteral("TRoomTypeFrm");

QString S(const char *text) { return QString::fromUtf8(text); }

bool isEditing(TDataSet &ds) {
  return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
}

} // namespace

TRoomTypeFrm::TRoomTypeFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = S("Room Type");
  LookupOpenRefusal = tr("Local lookup table can not Open.");
  WindowCaption = S("Room Type");
  FormPrimaryField = S("RoomTypeID");
  TableName = S("LU_RoomType");
  ConnectionName = S("Room Type");
  SwitchImageIndex = -1;
  DeclareActionNoun(S("RoomType"));
  RoomTypeConnection = FormConnection;

  declareData();
  const auto command = [this](const char *name, const char *text, void (TRoomTypeFrm::*run)()) {
    return DeclareAction({.Name = S(name), .Text = S(text), .Run = [this, run] { (this->*run)(); },
                          .EnabledIn = InEditing});
  };
  AddFieldAction = command("AddFieldAction", "Add", &TRoomTypeFrm::AddFieldActionExecute);
  RemoveFieldAction = command("RemoveFieldAction", "Remove", &TRoomTypeFrm::RemoveFieldActionExecute);
  AddFieldValueAction = command("AddFieldValueAction", "Add", &TRoomTypeFrm::AddFieldValueActionExecute);
  RemoveFieldValueAction = command("RemoveFieldValueAction", "Remove", &TRoomTypeFrm::RemoveFieldValueActionExecute);

  buildPages();
  StateRules->Follow([this](int) { UpdateLookupControls(); });
  FormCreate();
  if (CreationFailed())
    return;
  resize(1350, 750);
  SetDetailsPanelHeight(360);
}

void TRoomTypeFrm::declareData() {
  RoomTypeSP = DeclareMainDataSet("RoomTypeSP", "RoomType_Detail_ByRoomTypeID");
  RoomTypeFieldSP = DeclareRecordDataSet("RoomTypeFieldSP", "RoomType_GetFieldDetail_ByRoomTypeID");
  RoomTypeFieldValueSP = NewStoredProc(this, "RoomTypeFieldValueSP", "RoomType_GetFieldValueDetail_ByRoomTypeFieldID",
                                       FormConnection);
  sa_Lookup_ListSP = DeclareLookup("sa_Lookup_ListSP", "sa_Lookup_List");

  FieldTypes = new TMemTable(this);
  FieldTypes->setObjectName(S("FieldTypes"));
  FieldTypes->AddField(S("FieldTypeID"), TFieldType::ftSmallint);
  FieldTypes->AddField(S("FieldType"), TFieldType::ftString, 20);
  FieldTypes->Open();
  int type = 0;
  for (const char *caption : {"Integer", "String", "Boolean", "Datetime", "Currency", "Float", "Lookup Value"}) {
    FieldTypes->Append();
    FieldTypes->FieldByName(u"FieldTypeID").SetValue(type++);
    FieldTypes->FieldByName(u"FieldType").SetValue(S(caption));
    FieldTypes->Post();
  }

  // --- definitions
  RoomTypeFieldSP->AfterInsert = [this](TDataSet &ds) {
    MainDM->ApplyDefaultFields(ds, S("LU_RoomTypeField"));
    if (ds.FieldByName(u"RoomTypeFieldID").IsNull())
      ds.FieldByName(u"RoomTypeFieldID").SetValue(MainDM->GetNextID(S("LU_RoomTypeField")));
    ds.FieldByName(u"RoomTypeID").SetValue(PrimaryID);
    if (ds.FieldByName(u"Inactive").IsNull())
      ds.FieldByName(u"Inactive").SetValue(false);
    if (ds.FieldByName(u"FieldTypeID").IsNull())
      ds.FieldByName(u"FieldTypeID").SetValue(aftString);
    // The new row is counted already.
    if (ds.FieldByName(u"OrderNo").IsNull())
      ds.FieldByName(u"OrderNo").SetValue(ds.RecordCount());
    openFieldValues();
  };
  RoomTypeFieldSP->BeforePost = [this](TDataSet &ds) {
    ClearValidationMessages();
    if (!ValidateDataSet(ds, S("LU_RoomTypeField")))
      Abort();
    ShowTabSheet(SearchResultsTS);
  };
  const auto backToResults = [this](TDataSet &) {
    ClearValidationMessages();
    ShowTabSheet(SearchResultsTS);
  };
  RoomTypeFieldSP->AfterCancel = backToResults;
  RoomTypeFieldSP->AfterDelete = backToResults;
  RoomTypeFieldSP->BeforeScroll = [this](TDataSet &) {
    if (RoomTypeFieldValueSP->Active())
      RoomTypeFieldValueSP->CheckBrowseMode();
  };
  RoomTypeFieldSP->AfterScroll = [this](TDataSet &ds) {
    if (!ds.ControlsDisabled())
      openFieldValues();
  };
  RoomTypeFieldSP->AfterOpen = [this](TDataSet &) { openFieldValues(); };

  // --- possible values
  RoomTypeFieldValueSP->BeforeInsert = [this](TDataSet &) {
    RoomTypeFieldSP->CheckBrowseMode();
    if (!RoomTypeFieldSP->Active() || RoomTypeFieldSP->IsEmpty())
      Abort();
  };
  RoomTypeFieldValueSP->AfterInsert = [this](TDataSet &ds) {
    MainDM->ApplyDefaultFields(ds, S("LU_RoomTypeFieldValue"));
    ds.FieldByName(u"RoomTypeFieldID").SetValue(RoomTypeFieldSP->FieldByName(u"RoomTypeFieldID").Value());
    if (ds.FieldByName(u"RoomTypeFieldValueID").IsNull())
      ds.FieldByName(u"RoomTypeFieldValueID").SetValue(MainDM->GetNextID(S("LU_RoomTypeFieldValue")));
  };
}

void TRoomTypeFrm::buildPages() {
  TFormFields top(*Fields, this);
  RoomTypePnl = FormBuilder::Header{top.Text(S("RoomTypeDesc"), S("Room Type"), S("RoomTypeDescEdit")), st}
                    .Page(S("RoomTypePnl"), TemplateDetailsPanel);
  StateRules->Enable(RoomTypePnl, InEditing);
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, RoomTypePnl);

  TPageParts parts = Parts();
  TFormFields f(*BindingsFor(RoomTypeFieldSP), this);
  FieldGrid = parts.Grid({.Name = S("FieldGrid"),
                          .DataSet = RoomTypeFieldSP,
                          .Columns = {{S("FieldName"), 220, S("Attribute Name")}}});

  // The category is typed or taken from those already used.
  const TBoundField category = f.Suggested(S("CategoryName"), S("Category"), S("CategoryCmb"));
  CategoryCmb = category.As<QComboBox>();
  CategoryCmb->lineEdit()->setClearButtonEnabled(true);

  const TBoundField name = f.Text(S("FieldName"), S("Attribute Name"), S("FieldNameEdit"));
  const TBoundField type = f.Lookup(S("FieldTypeID"), S("Attribute Type"), FieldTypes, S("FieldTypeID"),
                                    {S("FieldType")}, S("FieldTypeLuCmb"));
  const TBoundField lookup = f.Lookup(S("LookupTableName"), S("Lookup Table"), sa_Lookup_ListSP,
                                      S("ActualTableName"), {S("DisplayName")}, S("LookupTableLuCmb"));
  FieldNameEdit = static_cast<QLineEdit *>(name.Editor);
  FieldTypeLuCmb = static_cast<TLookupComboBox *>(type.Editor);
  LookupTableLuCmb = static_cast<TLookupComboBox *>(lookup.Editor);
  connect(FieldTypeLuCmb, &TLookupComboBox::keyValueChosen, this, [this] { UpdateLookupControls(); });

  DefinitionPnl = FormBuilder::Form{category, br, name, br, type, br, lookup, br,
                                    f.Number(S("OrderNo"), S("Order Index"), S("OrderNoEdit")), br,
                                    f.Check(S("Inactive"), S("Inactive"), S("InactiveCB")), br, st}
                      .Page(S("DefinitionPnl"));
  StateRules->Enable(DefinitionPnl, InEditing);

  FieldValueGrid = parts.Grid({.Name = S("FieldValueGrid"),
                               .DataSet = RoomTypeFieldValueSP,
                               .Columns = {{S("Value"), 120, S("Value")},
                                           {S("ValueDescription"), 220, S("Value Description")}}},
                              &FieldValueLink);

  AttributesTS = Row{Column{parts.ListButtons(AddFieldAction, RemoveFieldAction, S("AddFieldBtn"), S("RemoveFieldBtn")),
                            FieldGrid},
                     DefinitionPnl,
                     Column{S("Possible Values"),
                            parts.ListButtons(AddFieldValueAction, RemoveFieldValueAction, S("AddFieldValueBtn"),
                                              S("RemoveFieldValueBtn")),
                            FieldValueGrid}}
                     .Page(S("AttributesTS"));
  AddDetailsPage(AttributesTS, S("Attributes"), RoomTypeFieldSP);
}

// --- the record ----------------------------------------------------------------------

void TRoomTypeFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  // The row is written before its description is typed; Save asks for one.
  if (DataSet.FieldByName(u"RoomTypeDesc").IsNull())
    DataSet.FieldByName(u"RoomTypeDesc").SetValue(QString());
}

void TRoomTypeFrm::SetFormState(int State) {
  const int before = FormState;
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  // A type edited now takes the defaults set since it was made.
  if (State == fsEdit && before != fsEdit && FormState == fsEdit)
    RunGuarded(this, [this] { MainDM->ApplyDefaultFields(*RoomTypeSP, TableName); });
}

bool TRoomTypeFrm::CheckRecord() {
  if (RoomTypeFieldValueSP->Active())
    RoomTypeFieldValueSP->CheckBrowseMode();
  if (!RoomTypeSP->FieldByName(u"RoomTypeDesc").AsString().trimmed().isEmpty())
    return true;
  MessageDlg(tr("Room Type can not be blank."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  return false;
}

// --- definitions ---------------------------------------------------------------------

void TRoomTypeFrm::openFieldValues() {
  RunGuarded(this, [this] {
    const bool any = RoomTypeFieldSP->Active() && !RoomTypeFieldSP->IsEmpty() &&
                     !RoomTypeFieldSP->FieldByName(u"RoomTypeFieldID").IsNull();
    const QVariant key = any ? RoomTypeFieldSP->FieldByName(u"RoomTypeFieldID").Value() : QVariant(-1);
    TParameter &param = RoomTypeFieldValueSP->Parameters().ParamByName(u"@RoomTypeFieldID");
    // Posting the definition a value is being added to stays on it: its
    // values are not read again under the new value's feet.
    if (RoomTypeFieldValueSP->Active() && param.Value().toInt() == key.toInt())
      return;
    RoomTypeFieldValueSP->Close();
    param.SetValue(key);
    RoomTypeFieldValueSP->Open();
  });
  UpdateLookupControls();
}

bool TRoomTypeFrm::isLookupField() const {
  return RoomTypeFieldSP->Active() && !RoomTypeFieldSP->IsEmpty() &&
         !RoomTypeFieldSP->FieldByName(u"FieldTypeID").IsNull() &&
         RoomTypeFieldSP->FieldByName(u"FieldTypeID").AsInteger() == aftLookupValue;
}

void TRoomTypeFrm::UpdateLookupControls() {
  if (!LookupTableLuCmb)
    return;
  const bool editing = FormState != fsBrowse;
  const bool lookup = isLookupField();
  LookupTableLuCmb->setEnabled(editing && lookup);
  QPalette colours = LookupTableLuCmb->palette();
  colours.setColor(QPalette::Base, palette().color(editing && lookup ? QPalette::Base : QPalette::Button));
  LookupTableLuCmb->setPalette(colours);
  const bool values = editing && !lookup;
  AddFieldValueAction->setEnabled(values);
  RemoveFieldValueAction->setEnabled(values);
  FieldValueLink->Model()->SetEditable(values);
  FieldValueGrid->setSelectionBehavior(values ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
  // A cell edits when asked, not whenever it becomes current: a new row
  // made by Add would otherwise meet an editor left open on the row before.
  FieldValueGrid->setEditTriggers(values ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                               QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                         : QAbstractItemView::NoEditTriggers);
}

void TRoomTypeFrm::AddFieldActionExecute() {
  if (!RoomTypeFieldSP->Active())
    return;
  RoomTypeFieldSP->CheckBrowseMode();
  RoomTypeFieldSP->Append();
  FieldNameEdit->setFocus();
}

void TRoomTypeFrm::RemoveFieldActionExecute() {
  if (!RoomTypeFieldSP->Active())
    return;
  if (RoomTypeFieldSP->State() == TDataSetState::dsInsert) {
    RoomTypeFieldSP->Cancel();
    return;
  }
  if (RoomTypeFieldSP->IsEmpty())
    return;
  RoomTypeFieldValueSP->CheckBrowseMode();
  if (MessageDlg(tr("Are you sure you would like to remove the current attribute?"), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) == mrYes)
    RoomTypeFieldSP->Delete();
}

void TRoomTypeFrm::AddFieldValueActionExecute() {
  if (!RoomTypeFieldValueSP->Active())
    return;
  if (isEditing(*RoomTypeFieldValueSP))
    RoomTypeFieldValueSP->Post();
  RoomTypeFieldValueSP->Append();
  FieldValueGrid->setFocus();
}

void TRoomTypeFrm::RemoveFieldValueActionExecute() {
  if (!RoomTypeFieldValueSP->Active())
    return;
  if (RoomTypeFieldValueSP->State() == TDataSetState::dsInsert) {
    RoomTypeFieldValueSP->Cancel();
    return;
  }
  if (RoomTypeFieldValueSP->IsEmpty())
    return;
  if (MessageDlg(tr("Are you sure you would like to remove the current possible value?"),
                 TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) == mrYes)
    RoomTypeFieldValueSP->Delete();
}

void RegisterRoomTypeForms() {
  RegisterFormClass(kFormName, [] { return new TRoomTypeFrm; });
}
