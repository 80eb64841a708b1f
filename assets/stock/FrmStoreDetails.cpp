/*
 * Shows and edits one store: its address, its positions, the stock at them, its documents and its
 * comments. The constructor declares the datasets, then the position list and the actions, then
 * the pages, and calls FormCreate last. Suburb, post code and state are combos that write through
 * text bindings and, on dropping down, commit the pending text and query for values that fit the
 * other two parts. The stock levels come from the main connection, apart from the form's own edit,
 * and are read again when the store changes and after a move.
 */
#include "FrmStoreDetails.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DlgMoveInventory.h"
#include "FieldBindings.h"
#include "TextBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmDocument.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RecordPicker.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

// Used for the object name and for the registration at the end, which must agree.
const QString kFormName = QStringLiteral("TStoreDetailsFrm");


// An address part typed or chosen from the values that fit the other two
// parts, read again each time its list drops down.
class TAddressCombo : public QComboBox {
public:
  explicit TAddressCombo(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    // By default Qt adds the text of an editable combo to its list when Enter is pressed; typed
    // text would then look like one of the values offered.
    setInsertPolicy(QComboBox::NoInsert);
  }
  // Where the list comes from. While it is not set, the combo drops down with the items it already
  // has.
  std::function<QStringList()> Values;

  void showPopup() override {
    if (Values) {
      QStringList values;
      // When reading the values fails, RunGuarded returns false, the old items stay and the list
      // still drops down.
      if (RunGuarded(this, [&] { values = Values(); })) {
        // Clearing an editable combo also empties its text, and filling it again selects the first
        // item. With "Rich" typed, the text would turn into the first suburb of the list, so it is
        // saved here and put back at the end.
        const QString typed = currentText();
        // Clearing and filling change the current item, and the combo would signal each change as
        // if it mattered to listeners.
        const QSignalBlocker quiet(this);
        clear();
        addItems(values);
        setEditText(typed);
      }
    }
    QComboBox::showPopup();
  }
};

} // namespace

TStoreDetailsFrm::TStoreDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = S("Store Details");
  WindowCaption = S("Store");
  FormPrimaryField = S("StoreID");
  TableName = S("Store");
  CaptionField = S("StoreDesc");
  ConnectionName = S("Store");
  RemembersLastID = true;
  SwitchImageIndex = -1;
  DeclareActionNoun(S("Store"));
  StoreConnection = FormConnection;

  declareData();
  // The child list is given StorePositionSP, so it comes after declareData. Positions are edited
  // as rows of the store's record and are tied to it by StoreID.
  Positions = new TChildList(Session, StorePositionSP,
                             {.TableName = S("StorePosition"),
                              .KeyField = S("StorePositionID"),
                              .ParentField = S("StoreID"),
                              .Noun = S("StorePosition"),
                              .NewActionName = S("AddStorePositionAction"),
                              .DeleteActionName = S("RemoveStorePositionAction"),
                              .NewText = S("Add"),
                              .DeleteText = S("Remove"),
                              .DeleteQuestion = S("Are you sure you would like to remove the current position?"),
                              // A position stock was ever at stays: its lines name it.
                              .DeleteRefusal = S("Failed to remove the position."),
                              // A new position is in use, whatever the table's default.
                              .InitRow = [](TDataSet &ds) { ds.FieldByName(u"InActive").SetValue(false); }});
  // The list makes both actions itself. They are copied into members here because buildPages puts
  // them on the buttons above the grid.
  AddStorePositionAction = Positions->NewAction;
  RemoveStorePositionAction = Positions->DeleteAction;
  // The grid does not exist yet when this handler is set, hence the null test inside it. Focus
  // moves to the grid so that the new position can be typed straight away.
  ChainEvent(StorePositionSP->AfterInsert, [this](TDataSet &) {
    if (StorePositionGrid)
      StorePositionGrid->setFocus();
  });
  // Moves are kept at once, whatever the form's state.
  MoveInventoryAction = DeclareAction({.Name = S("MoveInventoryAction"),
                                       .Text = S("Move Inventory"),
                                       .Run = [this] { MoveInventoryActionExecute(); },
                                       .Category = S("InventoryGrid")});
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  Comments = new TCommentLink(this);
  CommentSP = Comments->CommentSP;
  buildPages();
  // Called from a constructor, this runs the FormCreate of this class; an override in a derived
  // class would not be reached.
  FormCreate();
  if (CreationFailed())
    return;
  DetailsPageControl->setCurrentWidget(StoreDetailsTS);
}

TStoreDetailsFrm::~TStoreDetailsFrm() = default;

// The store and its positions are declared as the form's record. The levels and the three address
// lists use the main connection instead, so reading them takes no part in the form's edit.
void TStoreDetailsFrm::declareData() {
  StoreDetailsSP = DeclareMainDataSet("StoreDetailsSP", "Store_Details_ByStoreID");
  StorePositionSP = DeclareRecordDataSet("StorePositionSP", "StorePosition_Details_ByStoreID");
  // The stock of the store as committed, moves included the moment they
  // are made.
  InventoryLevelSP =
      NewStoredProc(this, "InventoryLevelSP", "StorePosition_GetInventoryLevel_ByStore", MainDM->ADOConnection);
  // These three lists stay closed until a combo drops down; it opens its list, copies the values
  // and closes it again.
  ListSuburbSP = NewStoredProc(this, "ListSuburbSP", "LU_Postcode_SearchSuburb", MainDM->ADOConnection);
  ListPostcodeSP = NewStoredProc(this, "ListPostcodeSP", "LU_Postcode_SearchPostcode", MainDM->ADOConnection);
  ListStateSP = NewStoredProc(this, "ListStateSP", "LU_Postcode_SearchState", MainDM->ADOConnection);
}

void TStoreDetailsFrm::buildPages() {
  TPageParts parts = Parts();
  TFormFields f(*Fields, this);
  // When the setting is empty, the layout below uses the caption State.
  const QString stateLabel = MainDM->GetProgramSetting(S("StateLabel"));
  // Each address part offers the values that fit the other two.
  const auto address = [this](const char *name, const char *field, TADOStoredProc *list, const char *first,
                              const char *firstField, const char *second, const char *secondField) {
    auto *combo = new TAddressCombo(this);
    combo->setObjectName(S(name));
    QLineEdit *text = combo->lineEdit();
    text->setObjectName(S(name) + S("Edit"));
    // The binding is on the combo's inner line edit, so typed and chosen text reach the field by
    // the same way. The handler below keeps a reference to the binding, which therefore has to
    // live as long as the combo.
    TTextBinding &binding = Fields->Text(text, S(field));
    // Qt sends textEdited only for typing, not when a choice from the list sets the text. The
    // signal is sent by hand so that the binding sees an edit, and the commit then writes the
    // value to the record at once.
    connect(combo, &QComboBox::textActivated, this, [text, &binding](const QString &value) {
      Q_EMIT text->textEdited(value);
      binding.Commit();
    });
    // The lambda keeps the bare character pointers and runs long after this method has returned,
    // so the names passed in must be string literals.
    combo->Values = [this, list, first, firstField, second, secondField] {
      // The query reads the record, not the editors. Without this commit, a post code just typed
      // would be missing when the suburb list drops down.
      Fields->Commit();
      OpenWith(*list, {{S(first), StoreDetailsSP->FieldByName(S(firstField)).AsString()},
                       {S(second), StoreDetailsSP->FieldByName(S(secondField)).AsString()}});
      QStringList values;
      // The first column of each row is taken, so the procedures have to return the wanted value
      // there.
      for (int row = 0; row < list->RecordCount(); ++row)
        values << list->DisplayTextAt(row, 0);
      list->Close();
      return values;
    };
    StateRules->Enable(combo, InEditing);
    return combo;
  };
  // Each call names its own field and then the other two parts as pairs of parameter and field.
  // With post code 3000 and state VIC in the record, the suburb list is opened with @Postcode 3000
  // and @State VIC. A crossed pair would search by the wrong part.
  SuburbLuCmb = address("SuburbLuCmb", "Suburb", ListSuburbSP, "@Postcode", "PostCode", "@State", "State");
  PostCodeLuCmb = address("PostCodeLuCmb", "PostCode", ListPostcodeSP, "@Suburb", "Suburb", "@State", "State");
  StateLuCmb = address("StateLuCmb", "State", ListStateSP, "@Postcode", "PostCode", "@Suburb", "Suburb");
  QWidget *details =
      FormBuilder::Form{f.Text(S("StoreDesc"), S("Description"), S("StoreDescEdit")),
                        br,
                        f.Memo(S("Address"), S("Address"), S("AddressMemo")),
                        br,
                        S("Suburb"),
                        SuburbLuCmb,
                        S("Post Code"),
                        PostCodeLuCmb,
                        parts.Button(S("PickAddressBtn"), S("..."), [this] { PickAddress(); }, InEditing),
                        br,
                        stateLabel.isEmpty() ? S("State") : stateLabel,
                        StateLuCmb,
                        f.Text(S("Country"), S("Country"), S("CountryEdit")),
                        br,
                        f.Text(S("PhoneNo"), S("Phone Nº"), S("PhoneNoEdit")),
                        f.Text(S("FaxNo"), S("Fax Nº"), S("FaxNoEdit")),
                        br,
                        f.Text(S("EmailAddress"), S("Email Address"), S("EmailAddressEdit")),
                        br,
                        st}
          .Page(S("StoreDetailsPnl"));
  StoreDetailsTS = Column{details}.Page(S("StoreDetailsTS"));
  // The rule is on the whole tab, so the address button and all editors follow the editing state
  // together.
  StateRules->Enable(StoreDetailsTS, InEditing);
  AddDetailsPage(StoreDetailsTS, S("Store Details"));

  // Positions are named and made inactive in the grid cells themselves, but only while the form is
  // being edited.
  StorePositionGrid = parts.Grid({.Name = S("StorePositionGrid"),
                                  .DataSet = StorePositionSP,
                                  .Columns = {{S("PositionName"), 260, S("Position")},
                                              {S("InActive"), 70, S("InActive")}},
                                  .EditableIn = InEditing});
  PositionsTS = Column{parts.ListButtons(AddStorePositionAction, RemoveStorePositionAction, S("AddStorePositionBtn"),
                                         S("RemoveStorePositionBtn")),
                       StorePositionGrid}
                    .Page(S("PositionsTS"));
  AddDetailsPage(PositionsTS, S("Positions"), StorePositionSP);

  // A move also reads InventoryID and StorePositionID from the current row, though neither is
  // shown, so the procedure has to return both.
  InventoryGrid = parts.Grid({.Name = S("InventoryGrid"),
                              .DataSet = InventoryLevelSP,
                              .Columns = {{S("PositionName"), 200, S("Position")},
                                          {S("InventoryNo"), 120, S("Inventory No")},
                                          {S("InventoryDesc"), 320, S("Inventory")},
                                          {S("QtyOnHand"), 100, S("Qty On Hand")}},
                              .DoubleClick = MoveInventoryAction,
                              .Menu = {MoveInventoryAction}});
  InventoryLevelTS = Column{Row{parts.Button(MoveInventoryAction, S("MoveInventoryBtn")), st}, InventoryGrid}
                         .Page(S("InventoryLevelTS"));
  AddDetailsPage(InventoryLevelTS, S("Inventory Level"), InventoryLevelSP);

  Document = new TDocument(this, {.Kind = StoreDocumentKind});
  DocumentTS = Document->Page();
  CommentTS = Comments->AddPage();
}

void TStoreDetailsFrm::FormCreate() {
  TProjectTemplateMaintenanceFrm::FormCreate();
  if (CreationFailed())
    return;
}

void TStoreDetailsFrm::SetPrimaryID(qint64 Value) {
  // PrimaryID has to hold the new store before the levels are read for it.
  TProjectTemplateMaintenanceFrm::SetPrimaryID(Value);
  RefreshInventoryLevels();
}

void TStoreDetailsFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  // A value already set by the base method is left alone; only a null becomes false.
  if (DataSet.FieldByName(u"InActive").IsNull())
    DataSet.FieldByName(u"InActive").SetValue(false);
}

void TStoreDetailsFrm::RefreshInventoryLevels() {
  // Closed before anything else, so a form without a store does not go on showing the stock of the
  // last one.
  InventoryLevelSP->Close();
  if (PrimaryID <= 0)
    return;
  OpenWith(*InventoryLevelSP, {{S("StoreID"), PrimaryID}});
  // The page is looked up by its widget because its place among the tabs is not fixed. The result
  // is -1 while there is no page control or the page is not on it, and the caption is then left
  // alone.
  const int index = DetailsPageControl ? DetailsPageControl->indexOf(InventoryLevelTS) : -1;
  // Twelve rows give "Inventory Level (12)". Rows are counted, not quantities.
  if (index >= 0)
    DetailsPageControl->setTabText(index, S("Inventory Level (%1)").arg(InventoryLevelSP->RecordCount()));
}

void TStoreDetailsFrm::MoveInventoryActionExecute() {
  // PrimaryID needs no test of its own, since the levels are closed when there is no store.
  if (!InventoryLevelSP->Active() || InventoryLevelSP->IsEmpty())
    return;
  // The item comes from the row as well, because the rows of one store can hold different items.
  // Afterwards only the levels are read again; this form has no history list.
  RunInventoryMove(this, InventoryLevelSP->FieldByName(u"InventoryID").AsInteger(),
                   InventoryLevelSP->FieldByName(u"StorePositionID").AsInteger(),
                   InventoryLevelSP->FieldByName(u"QtyOnHand").Value(), [this] { RefreshInventoryLevels(); });
}

void TStoreDetailsFrm::PickAddress() {
  // The picked address is written into the record, so nothing is offered while the form is in
  // browse or has no store.
  if (FormState == fsBrowse || !StoreDetailsSP->Active() || StoreDetailsSP->IsEmpty())
    return;
  const std::optional<TPickedRecord> picked =
      PickRecord(this, S("TPostCodeSelectDlg"), {},
                 {{S("Suburb"), StoreDetailsSP->FieldByName(u"Suburb").AsString()},
                  {S("Postcode"), StoreDetailsSP->FieldByName(u"PostCode").AsString()},
                  {S("State"), StoreDetailsSP->FieldByName(u"State").AsString()}});
  // Leaving the dialog without a choice gives an empty result, and the record has not been touched
  // by then.
  if (!picked)
    return;
  // The form can be in editing while the dataset itself is still in browse, and fields can be set
  // only after Edit. A dataset already being edited or inserted is left as it is.
  if (StoreDetailsSP->State() == TDataSetState::dsBrowse)
    StoreDetailsSP->Edit();
  // All three are replaced, whatever was typed.
  StoreDetailsSP->FieldByName(u"Suburb").SetValue(picked->Key.toString());
  // The picker returns the suburb as its key and the other two as named values. It calls the field
  // Postcode, while the record's column is PostCode.
  StoreDetailsSP->FieldByName(u"PostCode").SetValue(picked->Value(S("Postcode")).toString());
  StoreDetailsSP->FieldByName(u"State").SetValue(picked->Value(S("State")).toString());
}

// Registers a function that makes a new form, without a parent, each time it is called.
void RegisterStoreForms() {
  RegisterFormClass(kFormName, [] { return new TStoreDetailsFrm; });
}
