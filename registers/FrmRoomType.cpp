/*
 * Builds the room type form: a description at the top and a page of attributes with their possible
 * values. The constructor sets the form's names, declares the data sets, creates the attribute
 * definitions over them, builds the pages and only then calls FormCreate. The maintenance base
 * drives the record from there and calls back through InitNewRecord, SetFormState and CheckRecord.
 * Most widget and action members are pointers into Definitions, which does the work on attributes
 * and values.
 */
#include "FrmRoomType.h"

#include "ADODataSet.h"
#include "AttributeDefinitions.h"
#include "ChildList.h"
#include "DMMain.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "GridLink.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {

// Serves both as the object name and as the name the form class is registered under, so the two
// can't drift apart.
const QString kFormName = QStringLiteral("TRoomTypeFrm");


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

  // Has to come before Definitions is created, since that takes the data set pointers by value and
  // they are null until declared.
  declareData();
  Definitions = new TAttributeDefinitions(this, {.Definitions = {.List = RoomTypeFieldSP,
                                                                 .TableName = S("LU_RoomTypeField"),
                                                                 .KeyField = S("RoomTypeFieldID"),
                                                                 .Noun = S("RoomTypeField"),
                                                                 .NewName = S("AddFieldAction"),
                                                                 .DeleteName = S("RemoveFieldAction")},
                                                 .Values = {.List = RoomTypeFieldValueSP,
                                                            .TableName = S("LU_RoomTypeFieldValue"),
                                                            .KeyField = S("RoomTypeFieldValueID"),
                                                            .Noun = S("RoomTypeFieldValue"),
                                                            .NewName = S("AddFieldValueAction"),
                                                            .DeleteName = S("RemoveFieldValueAction")},
                                                 .OwnerKey = S("RoomTypeID"),
                                                 .LookupTables = sa_Lookup_ListSP,
                                                 .PanelName = S("DefinitionPnl"),
                                                 .TypeName = S("FieldTypeLuCmb"),
                                                 .OrderCaption = S("Order Index"),
                                                 .ValuesGridName = S("FieldValueGrid"),
                                                 .ClearableCategory = true});
  // The form's action members are the same objects as those in Definitions, not second actions
  // beside them.
  AddFieldAction = Definitions->Attributes->NewAction;
  RemoveFieldAction = Definitions->Attributes->DeleteAction;
  AddFieldValueAction = Definitions->PossibleValues->NewAction;
  RemoveFieldValueAction = Definitions->PossibleValues->DeleteAction;

  // Needs Definitions, whose page it adds, and comes before FormCreate so that the form is created
  // with its data sets and widgets in place.
  buildPages();
  FormCreate();
  if (CreationFailed())
    return;
}

void TRoomTypeFrm::declareData() {
  RoomTypeSP = DeclareMainDataSet("RoomTypeSP", "RoomType_Detail_ByRoomTypeID");
  RoomTypeFieldSP = DeclareRecordDataSet("RoomTypeFieldSP", "RoomType_GetFieldDetail_ByRoomTypeID");
  // The values are a detail of the attributes, linked by RoomTypeFieldID. RoomTypeFieldSP must
  // therefore be declared first, as its pointer is passed here.
  RoomTypeFieldValueSP = DeclareDetailDataSet("RoomTypeFieldValueSP", "RoomType_GetFieldValueDetail_ByRoomTypeFieldID",
                                              RoomTypeFieldSP, "RoomTypeFieldID");
  sa_Lookup_ListSP = DeclareLookup("sa_Lookup_ListSP", "sa_Lookup_List");
}

void TRoomTypeFrm::buildPages() {
  TFormFields top(*Fields, this);
  RoomTypePnl = FormBuilder::Header{top.Text(S("RoomTypeDesc"), S("Room Type"), S("RoomTypeDescEdit")), st}
                    .Page(S("RoomTypePnl"), TemplateDetailsPanel);
  // The description can be typed only while the form is in an editing state.
  StateRules->Enable(RoomTypePnl, InEditing);
  // Index 0 puts the description above whatever the details panel already holds. With a layout
  // that is not a box layout this step is skipped.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, RoomTypePnl);

  // AddPage comes first because the lines below copy pointers, and a copy would not follow a
  // widget created later.
  AttributesTS = Definitions->AddPage();
  FieldGrid = Definitions->Grid;
  DefinitionPnl = Definitions->Panel;
  FieldValueGrid = Definitions->ValuesGrid;
  FieldNameEdit = Definitions->NameEdit;
  CategoryCmb = Definitions->CategoryCmb;
  FieldTypeLuCmb = Definitions->TypeCmb;
  LookupTableLuCmb = Definitions->LookupTableCmb;
}

// --- the record ----------------------------------------------------------------------

void TRoomTypeFrm::InitNewRecord(TDataSet &DataSet) {
  // The base goes first, so a description it has already filled in is kept and only a null one
  // becomes an empty text.
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  // The row is written before its description is typed; Save asks for one.
  if (DataSet.FieldByName(u"RoomTypeDesc").IsNull())
    DataSet.FieldByName(u"RoomTypeDesc").SetValue(QString());
}

void TRoomTypeFrm::SetFormState(int State) {
  // The old state has to be read before the base call, which can change FormState.
  const int before = FormState;
  // The base may leave the form in another state than the one asked for, so the test below looks
  // at FormState as well as State. Going from browsing to editing applies the defaults once; a
  // call with fsEdit while already editing applies nothing.
  TProjectTemplateMaintenanceFrm::SetFormState(State);
  // A type edited now takes the defaults set since it was made.
  if (State == fsEdit && before != fsEdit && FormState == fsEdit)
    RunGuarded(this, [this] { MainDM->ApplyDefaultFields(*RoomTypeSP, TableName); });
}

bool TRoomTypeFrm::CheckRecord() {
  // Settles an edit still pending in the possible values before the record is judged. The list can
  // be closed, hence the test.
  if (RoomTypeFieldValueSP->Active())
    RoomTypeFieldValueSP->CheckBrowseMode();
  // Trimming makes a description of spaces only count as blank. This is also what stops the empty
  // text set by InitNewRecord from being saved.
  if (!RoomTypeSP->FieldByName(u"RoomTypeDesc").AsString().trimmed().isEmpty())
    return true;
  MessageDlg(tr("Room Type can not be blank."), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
  // False tells the base that the record did not pass, after the user has seen why.
  return false;
}

// The form can be created by name only after this has run.
void RegisterRoomTypeForms() {
  RegisterFormClass(kFormName, [] { return new TRoomTypeFrm; });
}
