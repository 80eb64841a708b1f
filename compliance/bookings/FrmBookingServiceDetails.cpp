/*
 * Edits one bookable service: its name and font colour, the items under it, and the attributes and
 * picture of the current item. The constructor declares datasets, child lists and actions first,
 * then builds the pages from them. Opening a record runs the base class's load and then repaints
 * the font colour and the picture, and the picture is also repainted when the item dataset opens
 * or scrolls. The colour and picture setters do nothing while the form is browsing, and they put a
 * browsing dataset into edit before writing a field.
 */
#include "FrmBookingServiceDetails.h"

#include "ADODataSet.h"
#include "BookingForms.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "MessageService.h"
#include "PictureFile.h"
#include "StateRightsTable.h"
#include "StoredColour.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QColorDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {
const QString kServiceFormName = QStringLiteral("TBookingServiceDetailsFrm");
// Width units for one character in the item grid. The chars helper multiplies by this, so
// chars(18) gives 144. The attribute grid passes its width of 200 directly and is not affected by
// a change here.
constexpr int kServiceGridChar = 8;
} // namespace

// The order matters. FormConnection is copied once the booking form is declared, declareData makes
// the datasets and actions, and buildPages passes those pointers to grids and buttons, so swapping
// the last two would hand over pointers not yet set. FormCreate runs when both are done.
TBookingServiceDetailsFrm::TBookingServiceDetailsFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  DeclareBookingForm(*this, {kServiceFormName, "Booking Service Details", "Service",
                             "LUBookingServiceID", "LU_BookingService", "BookingServiceDesc", "Service"});
  ServiceConnection = FormConnection;
  declareData();
  buildPages();
  FormCreate();
  // A failed creation leaves the object constructed and only skips choosing the first page, so
  // whoever made the form still holds it.
  if (CreationFailed())
    return;
  DetailsPageControl->setCurrentWidget(DetailsTS);
}

TBookingServiceDetailsFrm::~TBookingServiceDetailsFrm() = default;

// Declares the data from the top down: the service, its items, then the attributes of an item.
// ServiceItemSP has to be set before the attribute dataset and both child lists, because each of
// them receives that pointer by value.
void TBookingServiceDetailsFrm::declareData() {
  ServiceDetailsSP = DeclareMainDataSet("ServiceDetailsSP", "BookingService_Details_ByLUBookingServiceID");
  ServiceItemSP = DeclareRecordDataSet("ServiceItemSP", "BookingService_ItemDetails_ByLUBookingServiceID");
  ServiceAttribSP = DeclareDetailDataSet("ServiceAttribSP", "BookingService_ItemAttributes_ByLUBookingServiceItemID",
                                         ServiceItemSP, "LUBookingServiceItemID");
  ListControllerSP = DeclareLookup("ListControllerSP", "CompanyContact_List");
  ListSupplierSP = DeclareLookup("ListSupplierSP", "Company_List_SupplierServiceProvider");
  ListAccountSP = DeclareLookup("ListAccountSP", "Account_GetAccountDesc_All");
  ListServiceTypeSP = DeclareLookup("ListServiceTypeSP", "LU_ServiceType_All");

  Items = new TChildList(Session, ServiceItemSP,
                         {.TableName = S("LU_BookingServiceItem"),
                          .KeyField = S("LUBookingServiceItemID"),
                          .ParentField = S("LUBookingServiceID"),
                          .Noun = S("Item"),
                          .DeleteQuestion = S("Are you sure you want to delete selected service item?"),
                          .DeleteRefusal = S("Can not delete selected service item, service item is in use."),
                          .InitRow = [](TDataSet &row) {
                            // A new item starts with zero notice days, but only where the field is
                            // still null, so a value already in the row is kept.
                            if (row.FieldByName(u"NoticeDays").IsNull())
                              row.FieldByName(u"NoticeDays").SetValue(0);
                          }});
  // The child list makes its own New and Delete actions. They are copied to the form's fields here
  // because buildPages gives NewItemAction to the grid as its way of appending a row.
  NewItemAction = Items->NewAction;
  DeleteItemAction = Items->DeleteAction;
  // The parent of an attribute is the item, not the service, so this list also names ServiceItemSP
  // as its master and the item key as the master key. The same key links the detail dataset
  // declared above.
  Attributes = new TChildList(Session, ServiceAttribSP,
                              {.TableName = S("LU_BookingServiceItemField"),
                               .KeyField = S("LUBookingServiceItemFieldID"),
                               .ParentField = S("LUBookingServiceItemID"),
                               .Noun = S("Attribute"),
                               .NewActionName = S("AddAttributeAction"),
                               .DeleteActionName = S("RemoveAttributeAction"),
                               .NewText = S("Add"),
                               .DeleteText = S("Remove"),
                               .DeleteQuestion = S("Are you sure you would like to remove this item attribute?"),
                               .Master = ServiceItemSP,
                               .MasterKey = S("LUBookingServiceItemID")});
  AddAttributeAction = Attributes->NewAction;
  RemoveAttributeAction = Attributes->DeleteAction;
  // Scrolling covers a move between items and opening covers a freshly loaded set, so both are
  // needed to keep the picture on the current row. Either event may come before the label is
  // built, which showItemPicture allows for.
  ChainEvent(ServiceItemSP->AfterScroll, [this](TDataSet &) { showItemPicture(); });
  ChainEvent(ServiceItemSP->AfterOpen, [this](TDataSet &) { showItemPicture(); });

  ChangeFontColorAction = DeclareAction({.Name = S("ChangeFontColorAction"),
                                         .Text = S("Font Colour"),
                                         .Run =
                                             [this] {
                                               // The dialog starts from the stored colour.
                                               // Cancelling it returns an invalid QColor, and then
                                               // nothing is written.
                                               const QColor chosen = QColorDialog::getColor(
                                                   StoredColour(ServiceDetailsSP->FieldByName(u"FontColor").Value()),
                                                   this);
                                               if (chosen.isValid())
                                                 SetFontColour(chosen);
                                             },
                                         .EnabledIn = InEditing,
                                         .NeedsRecord = true});
  OpenItemPictureAction = DeclareAction(
      {.Name = S("OpenItemPictureAction"), .Text = S("Load..."), .Run = [this] {
         const QString file = QFileDialog::getOpenFileName(
             this, {}, {},
             S("Bitmap Files (*.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;All (*.bmp *.jpg *.jpeg)"));
         if (!file.isEmpty())
           LoadItemPicture(file);
       },
       .EnabledIn = InEditing, .NeedsRecord = true});
  ClearItemPictureAction = DeclareAction(
      {.Name = S("ClearItemPictureAction"), .Text = S("Clear"), .Run = [this] {
         // The tests run left to right, so the question is asked only when there is a current
         // item, and any answer but Yes leaves the picture alone.
         if (!ServiceItemSP->Active() || ServiceItemSP->IsEmpty() ||
             MessageDlg(S("Are you sure you would like to remove the picture from this service item?"),
                        TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) != mrYes)
           return;
         // Edit is called only from the browse state, so a row already being edited or inserted
         // carries on as it is.
         if (ServiceItemSP->State() == TDataSetState::dsBrowse)
           ServiceItemSP->Edit();
         // The cleared field stays in the row's pending edit, as nothing is posted here, while
         // LoadItemPicture posts at once. The label is cleared by hand because writing a field
         // raises neither the scroll nor the open event.
         ServiceItemSP->FieldByName(u"ItemImage").Clear();
         ItemPicture->clear();
       },
       .EnabledIn = InEditing, .NeedsRecord = true});
  // Each right is named after its action's object name, so renaming one of these actions also
  // changes the right it depends on.
  for (QAction *action : {ChangeFontColorAction, OpenItemPictureAction, ClearItemPictureAction})
    DeclareStateRights()->Add({.Target = action, .In = InEditing, .Rights = {action->objectName()}});
}

void TBookingServiceDetailsFrm::buildPages() {
  TFormFields f(*Fields, this);
  TPageParts parts = Parts();
  ChangeFontColorBtn = parts.Button(ChangeFontColorAction, S("ChangeFontColorBtn"));
  HeaderPnl = FormBuilder::Form{f.Text(S("BookingServiceDesc"), S("Name"), S("BookingServiceDescEdit")), br, S(""),
                                ChangeFontColorBtn}
                  .Page(S("HeaderPnl"), TemplateDetailsPanel);
  StateRules->Enable(HeaderPnl, InEditing);
  // Index 0 puts the header above whatever the panel already holds. If the panel's layout is not a
  // box layout the cast gives null and the header is left where Page put it.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, HeaderPnl);

  const auto chars = [](int n) { return n * kServiceGridChar; };
  // The lookup columns store a key and show text from a lookup list: SupplierID, for example, is
  // matched to CompanyID in ListSupplierSP and shown as CompanyName. The lists must therefore be
  // declared before this runs.
  ResourceGrid = parts.Grid({.Name = S("ResourceGrid"),
                             .DataSet = ServiceItemSP,
                             .Columns = {{S("ItemName"), chars(18), S("Name")},
                                         {S("Cost"), chars(6), S("Cost (Ex Tax)")},
                                         {.FieldName = S("ControlledBy"),
                                          .Width = chars(14),
                                          .Caption = S("Controlled By"),
                                          .LookupList = ListControllerSP,
                                          .LookupKey = S("CompanyContactID"),
                                          .LookupText = S("ContactName"),
                                          .LookupMore = {S("CompanyName")}},
                                         {.FieldName = S("AccountID"),
                                          .Width = chars(14),
                                          .Caption = S("Account"),
                                          .LookupList = ListAccountSP,
                                          .LookupKey = S("AccountID"),
                                          .LookupText = S("AccountCode"),
                                          .LookupMore = {S("AccountDescription")}},
                                         {.FieldName = S("ServiceTypeID"),
                                          .Width = chars(15),
                                          .Caption = S("Service Type"),
                                          .LookupList = ListServiceTypeSP,
                                          .LookupKey = S("ServiceTypeID"),
                                          .LookupText = S("ServiceTypeDesc")},
                                         {.FieldName = S("SupplierID"),
                                          .Width = chars(16),
                                          .Caption = S("Supplier"),
                                          .LookupList = ListSupplierSP,
                                          .LookupKey = S("CompanyID"),
                                          .LookupText = S("CompanyName")},
                                         {S("NoticeDays"), chars(10), S("Notice Days")}},
                             .EditableIn = InEditing,
                             .AppendRow = NewItemAction,
                             .FocusesNewRow = true});
  wwDBGrid1 = parts.Grid({.Name = S("wwDBGrid1"),
                          .DataSet = ServiceAttribSP,
                          .Columns = {{S("FieldName"), 200, S("Name")}},
                          .EditableIn = InEditing,
                          .AppendRow = AddAttributeAction,
                          .FocusesNewRow = true});
  ItemPicture = new QLabel(this);
  ItemPicture->setObjectName(S("ItemPicture"));
  // The fixed size keeps the page layout the same whatever the dimensions of the loaded picture.
  ItemPicture->setFixedSize(160, 120);
  ItemPicture->setFrameShape(QFrame::Box);
  ItemPicture->setAlignment(Qt::AlignCenter);
  DetailsTS = Row{Column{Header{S("Items"), parts.ListButtons(*Items)}, ResourceGrid},
                  Column{Header{S("Attributes"), parts.ListButtons(*Attributes)}, wwDBGrid1, ItemPicture,
                         Row{parts.Button(OpenItemPictureAction, S("OpenPictureBtn")),
                             parts.Button(ClearItemPictureAction, S("ClearPictureBtn"))}}}
                  .Page(S("DetailsTS"));
  AddDetailsPage(DetailsTS, S("Details"));
}

// The base class goes first because both repaints read the datasets of the record being opened. No
// dataset event repaints the font colour, so without this call the button would keep the colour of
// the previous service.
void TBookingServiceDetailsFrm::OpenRecord(qint64 key) {
  TProjectTemplateMaintenanceFrm::OpenRecord(key);
  showFontColour();
  showItemPicture();
}

void TBookingServiceDetailsFrm::showFontColour() {
  // A service of no colour, and the empty page of a new key, show black.
  QColor colour = HasRecord() ? StoredColour(ServiceDetailsSP->FieldByName(u"FontColor").Value()) : QColor();
  // A default QColor is invalid, so a missing record and an unusable stored value both end up
  // here.
  if (!colour.isValid())
    colour = StoredColour(0);
  // The name has the form #rrggbb, so pure red gives "QPushButton { color: #ff0000; }". The
  // property beside it keeps the QColor itself, readable without parsing the style sheet.
  ChangeFontColorBtn->setStyleSheet(S("QPushButton { color: %1; }").arg(colour.name()));
  ChangeFontColorBtn->setProperty("fontColour", colour);
}

// Writes the colour to the service row without posting it. The button is then repainted from the
// field, not from the argument, so it shows what was actually stored. Callers pass a valid colour,
// as the font colour action checks first.
void TBookingServiceDetailsFrm::SetFontColour(const QColor &colour) {
  if (FormState == fsBrowse || !HasRecord())
    return;
  TDataSet &service = *ServiceDetailsSP;
  if (service.State() == TDataSetState::dsBrowse)
    service.Edit();
  service.FieldByName(u"FontColor").SetValue(StoredColourValue(colour));
  showFontColour();
}

void TBookingServiceDetailsFrm::showItemPicture() {
  if (!ItemPicture)
    return;
  if (ServiceItemSP->Active() && !ServiceItemSP->IsEmpty())
    MainDM->LoadImageFromBlob(ServiceItemSP->FieldByName(u"ItemImage"), ItemPicture);
  else
    ItemPicture->clear();
}

void TBookingServiceDetailsFrm::LoadItemPicture(const QString &fileName) {
  if (FormState == fsBrowse || !ServiceItemSP->Active() || ServiceItemSP->IsEmpty())
    return;
  // The file is read and converted to JPEG before the row is touched, so an exception in either
  // step leaves the item's state and image as they were.
  const QByteArray jpeg = MainDM->ImageToJpegStream(LoadPictureFile(fileName));
  if (ServiceItemSP->State() == TDataSetState::dsBrowse)
    ServiceItemSP->Edit();
  ServiceItemSP->FieldByName(u"ItemImage").SetValue(jpeg);
  // Posting completes the edit of the whole item row, including other changes pending in it. The
  // repaint that follows then reads the image back from the field.
  ServiceItemSP->Post();
  showItemPicture();
}

// Ties the class name to a factory, under the same constant the constructor declares itself with.
// The factory makes the form without a parent, so its lifetime is up to the code that asks for it.
void RegisterBookingServiceForms() {
  RegisterFormClass(kServiceFormName, [] { return new TBookingServiceDetailsFrm; });
}
