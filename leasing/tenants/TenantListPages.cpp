/*
 * Builds five tabs of lists that belong to a tenant and the behaviour that goes beyond plain
 * grids. The constructor declares the datasets first, then the child lists with their new and
 * delete actions, then the move actions, and lastly the pages that use them. Addresses and
 * contacts also get a panel for the current row. The ticks for powers of attorney live in a list
 * widget between load and store: they are loaded when a contact becomes current and stored before
 * it is left or the form is saved. The annual income is recomputed from the rows when the datasets
 * signal a change.
 */
#include "TenantListPages.h"

#include "FrmALTenant.h"
#include "TenantIncome.h"

#include "ADODataSet.h"
#include "AddressFields.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DlgPostCodeSelect.h"
#include "FormBuilder.h"
#include "GridPage.h"
#include "ProcCall.h"
#include "TemplateFrmMaintenance.h"
#include "Utf8.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>

using namespace FormBuilder;

namespace {

// A null flag counts as active too, so rows that were never marked stay available for choice.
const QString kActiveListRows = QStringLiteral("InActive = 0 or InActive = null");

// Derives a list's names from its table and noun, so that they stay uniform. "TenantAddress" with
// "Address" gives the key TenantAddressID and the actions NewAddressAction and
// DeleteAddressAction. InitRow is left unset; lists that need defaults fill it in before the
// TChildList is built.
TChildListDecl TenantListDecl(const char *table, const char *noun, const char *question, const char *refusal) {
  return {.TableName = S(table),
          .KeyField = S(table) + S("ID"),
          .ParentField = S("TenantID"),
          .NewActionName = S("New") + S(noun) + S("Action"),
          .DeleteActionName = S("Delete") + S(noun) + S("Action"),
          .DeleteQuestion = S(question),
          .DeleteRefusal = S(refusal)};
}

// The next place in an order: after the rows there are.
void NextTenantPlace(TDataSet &row, const char16_t *field) {
  // A place that is already set is kept; only a null one is filled.
  if (row.FieldByName(field).IsNull())
    row.FieldByName(field).SetValue(row.RecordCount());
}

// Describes a column that stores a key and shows the matching text of a lookup list, with the
// choice narrowed to active rows.
TGridColumn TenantLookupColumn(const char *field, int width, const char *caption, TDataSet *list, const char *key,
                   const char *text) {
  return {.FieldName = S(field),
          .Width = width,
          .Caption = S(caption),
          .LookupList = list,
          .LookupKey = S(key),
          .LookupText = S(text),
          .LookupFilter = kActiveListRows};
}

} // namespace

// The steps depend on one another: child lists need their datasets, and the pages take the new
// action from the child lists. Being a QObject child of the form, this object lives exactly within
// the form's lifetime, so the lambdas below may hold this and form.
TTenantListPages::TTenantListPages(TALTenantFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("TenantListPages"));
  TenantAddressSP = form->DeclareRecordDataSet("TenantAddressSP", "ALTenant_Address_ByTenantID");
  TenantContactSP = form->DeclareRecordDataSet("TenantContactSP", "ALTenant_Contact_ByTenantID");
  TenantIncomeSP = form->DeclareRecordDataSet("TenantIncomeSP", "ALTenant_Income_ByTenantID");
  TenantPreferenceSP = form->DeclareRecordDataSet("TenantPreferenceSP", "ALTenant_Preference_ByTenantID");
  TenantAgencySP = form->DeclareRecordDataSet("TenantAgencySP", "ALTenant_Agency_ByTenantID");
  LU_StateSP = form->DeclareLookup("LU_StateSP", "LU_State_All");
  LU_RelationshipTypeSP = form->DeclareLookup("LU_RelationshipTypeSP", "LU_RelationshipType_All");
  LU_IncomeTypeSP = form->DeclareLookup("LU_IncomeTypeSP", "LU_IncomeType_All");
  LU_IncomeFrequencySP = form->DeclareLookup("LU_IncomeFrequencySP", "LU_IncomeFrequency_All");
  LU_TenantAgencyTypeSP = form->DeclareLookup("LU_TenantAgencyTypeSP", "LU_TenantAgencyType_All");
  LU_SitePropertyTypeSP = form->DeclareLookup("LU_SitePropertyTypeSP", "LU_SitePropertyType_All");
  Site_List_AllSP = form->DeclareLookup("Site_List_AllSP", "Site_List_All");

  TChildListDecl address = TenantListDecl("TenantAddress", "Address", "Are you sure you want to delete this tenant address?",
                                    "Can not delete this address.\r\n\r\nBecause the record is associated with other "
                                    "data that cannot be deleted.");
  // Both flags are filled when null, so a new address starts as neither postal nor inactive
  // instead of with undecided check boxes.
  address.InitRow = [](TDataSet &row) {
    for (const char16_t *flag : {u"Postal", u"InActive"})
      if (row.FieldByName(flag).IsNull())
        row.FieldByName(flag).SetValue(false);
  };
  Addresses = new TChildList(form->Session, TenantAddressSP, address);
  TChildListDecl contact = TenantListDecl("TenantContact", "Contact", "Are you sure you want to delete this next of kin?",
                                    "Can not delete this next of kin.\r\n\r\nBecause the record is associated with "
                                    "other data that cannot be deleted.");
  contact.InitRow = [](TDataSet &row) { NextTenantPlace(row, u"PreferenceIndex"); };
  Contacts = new TChildList(form->Session, TenantContactSP, contact);
  Incomes = new TChildList(form->Session, TenantIncomeSP,
                           TenantListDecl("TenantIncome", "Income", "Are you sure you want to delete this income?",
                                    "Can not delete this income.\r\n\r\nBecause the record is associated with other "
                                    "data that cannot be deleted."));
  TChildListDecl preference =
      TenantListDecl("TenantPreference", "Preference", "Are you sure you want to delete this preference?",
               "Can not delete this preference.\r\n\r\nBecause the record is associated with other data that cannot "
               "be deleted.");
  preference.InitRow = [](TDataSet &row) { NextTenantPlace(row, u"OrderIndex"); };
  Preferences = new TChildList(form->Session, TenantPreferenceSP, preference);
  Agencies = new TChildList(form->Session, TenantAgencySP,
                            TenantListDecl("TenantAgency", "Agency", "Are you sure you want to delete this agency?",
                                     "Can not delete this agency.\r\n\r\nBecause the record is associated with other "
                                     "data that cannot be deleted."));

  // Makes one action that moves the current row of a list by one place. The inner lambda copies
  // list, field and up because it runs long after the constructor has returned; field points at a
  // string literal, which lasts as long as the program.
  const auto mover = [this, form](const char *name, const char *text, TADOStoredProc *list, const char16_t *field,
                                  bool up) {
    return form->DeclareAction({.Name = S(name),
                                .Text = S(text),
                                .Run = [this, list, field, up] { Move(*list, field, up); },
                                .EnabledIn = InEditing,
                                .NeedsRecord = true});
  };
  MoveContactPreferenceUpAction =
      mover("MoveContactPreferenceUpAction", "Up", TenantContactSP, u"PreferenceIndex", true);
  MoveContactPreferenceDownAction =
      mover("MoveContactPreferenceDownAction", "Down", TenantContactSP, u"PreferenceIndex", false);
  MovePreferenceUpAction = mover("MovePreferenceUpAction", "Up", TenantPreferenceSP, u"OrderIndex", true);
  MovePreferenceDownAction = mover("MovePreferenceDownAction", "Down", TenantPreferenceSP, u"OrderIndex", false);

  // Makes one tab: a button row over a grid, with the settings that the five pages share. The grid
  // declaration is taken by value, so the changes made to it here stay local. AppendRow uses the
  // child list's own new action, so a row appended from the grid gets the same defaults as one
  // made with the button.
  const auto page = [form](const char *name, const char *caption, TChildList *rows, TGridDecl grid,
                           QList<QAction *> more = {}) {
    QWidget *tab = new QWidget(form);
    // The suffix matters later: "Address" becomes AddressTS, and the panels are placed by looking
    // for a child named AddressTSContent.
    tab->setObjectName(S(name) + S("TS"));
    grid.EditableIn = InEditing;
    grid.FocusesNewRow = true;
    grid.AppendRow = rows->NewAction;
    TPageParts parts = form->Parts();
    QTableView *view = parts.Grid(grid);
    Column{parts.ListButtons(*rows, more), view}.AttachTo(tab);
    form->AddDetailsPage(tab, S(caption), rows->DataSet());
    return tab;
  };
  QWidget *addresses = page("Address", "Addresses ", Addresses,
                            {.Name = S("AddressGrid"),
                             .DataSet = TenantAddressSP,
                             .Columns = {{S("Address"), 260, S("Address")}}});
  QWidget *contacts = page("Contact", "Contacts", Contacts,
       {.Name = S("ContactGrid"),
        .DataSet = TenantContactSP,
        .Columns = {{S("FirstName"), 120, S("First Name")},
                    {S("LastName"), 120, S("Last Name")},
                    {S("PreferenceIndex"), 70, S("Preference")}}},
       {MoveContactPreferenceUpAction, MoveContactPreferenceDownAction});
  // The current address's and contact's details beside their grids.
  const auto details = [form](QWidget *tab, QWidget *panel) {
    // The panel follows the form's state in the same way as the grid: its fields can be used
    // during an edit and are disabled in browse.
    form->StateRules->Enable(panel, InEditing);
    // The panel goes into the tab's content widget if there is one, so that it shares the grid's
    // layout, and otherwise into the tab itself. A host without a layout gets no panel.
    QWidget *host = tab->findChild<QWidget *>(tab->objectName() + S("Content"));
    if ((host ? host : tab)->layout())
      (host ? host : tab)->layout()->addWidget(panel);
  };
  // Makes the suburb and post code fields for one list. The prefix keeps the names apart on a form
  // that holds two such pairs: "Contact" gives ContactSuburbCmb and ContactPostCodeCmb.
  const auto placeFields = [this, form](TADOStoredProc *list, const char *prefix) {
    return new TAddressFields(form, *form->BindingsFor(list), MainDM ? MainDM->ADOConnection : nullptr,
                              {.StateField = QString(),
                               .SuburbName = S(prefix) + S("SuburbCmb"),
                               .PostcodeName = S(prefix) + S("PostCodeCmb"),
                               .StateCode = [this, list] {
                                 // The row holds a state's ID while the address fields want its
                                 // code, so the code is looked up when asked for and follows the
                                 // row current at that moment. A row without a state, or a lookup
                                 // that is not open, gives an empty code.
                                 const TField *state = list->FindField(u"StateID");
                                 if (!state || state->IsNull() || !LU_StateSP->Active())
                                   return QString();
                                 return LU_StateSP->Lookup(S("StateID"), {state->Value()}, S("StateCode")).toString();
                               }});
  };
  {
    TFormFields f(*form->BindingsFor(TenantAddressSP), form);
    TAddressFields *where = placeFields(TenantAddressSP, "Address");
    details(addresses, FormBuilder::Form{f.Text(S("Address"), S("Address"), S("AddressEdit")), br, where->Suburb,
             f.Lookup(S("StateID"), S("State"), LU_StateSP, S("StateID"), {S("StateDesc")}, S("AddressStateCmb"))
                 .NarrowedTo(kActiveListRows),
             where->Postcode.WithPicker(S("PickAddressPostcodeBtn"), [this] { PickPostcode(*TenantAddressSP); }),
             br, f.Check(S("Postal"), S("Postal"), S("PostalCB")),
             f.Check(S("InActive"), S("Inactive"), S("AddressInActiveCB"))}
                           .Page(S("AddressDetailPnl")));
  }
  {
    TFormFields f(*form->BindingsFor(TenantContactSP), form);
    TAddressFields *where = placeFields(TenantContactSP, "Contact");
    details(contacts, FormBuilder::Form{f.Text(S("FirstName"), S("First Name"), S("ContactFirstNameEdit")),
             f.Text(S("LastName"), S("Last Name"), S("ContactLastNameEdit")), br,
             f.Lookup(S("RelationshipTypeID"), S("Relationship"), LU_RelationshipTypeSP, S("RelationshipTypeID"),
                      {S("RelationshipTypeDesc")}, S("RelationshipTypeCmb"))
                 .NarrowedTo(kActiveListRows),
             br, f.Text(S("Address"), S("Address"), S("ContactAddressEdit")), br, where->Suburb,
             f.Lookup(S("StateID"), S("State"), LU_StateSP, S("StateID"), {S("StateDesc")}, S("ContactStateCmb"))
                 .NarrowedTo(kActiveListRows),
             where->Postcode.WithPicker(S("PickContactPostcodeBtn"), [this] { PickPostcode(*TenantContactSP); }),
             br, f.Text(S("PhoneNo"), S("Phone Nº"), S("ContactPhoneNoEdit")),
             f.Text(S("MobileNo"), S("Mobile Nº"), S("ContactMobileNoEdit")), br,
             f.Text(S("Email"), S("Email"), S("ContactEmailEdit"))}
                          .Page(S("ContactDetailPnl")));
  }
  // This dataset is created directly and not declared with the form, because it is opened by hand
  // for one contact at a time. It uses the form's connection and so reads within the tenant's
  // edit.
  PowerOfAttorneySP = NewStoredProc(this, "PowerOfAttorneySP", "ALTenant_PowerOfAttorney_ByTenantContactID",
                                    form->FormConnection);
  PowerOfAttorneyLB = new QListWidget(contacts);
  PowerOfAttorneyLB->setObjectName(S("PowerOfAttorneyLB"));
  form->StateRules->Enable(PowerOfAttorneyLB, InEditing);
  if (QWidget *host = contacts->findChild<QWidget *>(S("ContactTSContent")); (host ? host : contacts)->layout())
    (host ? host : contacts)
        ->layout()
        ->addWidget(Group{S("Power Of Attorney"), {PowerOfAttorneyLB}}.Page(S("PowerOfAttorneyPnl")));
  // These three handlers keep the ticks with their contact. Opening the list or arriving at a row
  // loads them, and leaving a row stores them. The store has to happen before the scroll, because
  // afterwards the current row is another contact and the ticks would be written to the wrong one.
  ChainEvent(TenantContactSP->AfterOpen, [this](TDataSet &) { LoadPowerOfAttorney(); });
  ChainEvent(TenantContactSP->AfterScroll, [this](TDataSet &ds) {
    // With controls disabled the rows are being walked by code and not by the user, so the ticks
    // are left alone and no server calls are made for each row passed.
    if (!ds.ControlsDisabled())
      LoadPowerOfAttorney();
  });
  ChainEvent(TenantContactSP->BeforeScroll, [this](TDataSet &ds) {
    if (!ds.ControlsDisabled())
      StorePowerOfAttorney();
  });
  // The contact that is current at the save has not been scrolled away from, so its ticks would be
  // lost without this step. It runs before validation so that the value is in the row by then.
  form->DeclareSaveStep({.Name = S("Powers of attorney"), .Phase = TSavePhase::BeforeValidation, .Order = 0,
                         .Run = [this] {
                           StorePowerOfAttorney();
                           return true;
                         }});
  QWidget *income = page("Income", "Income", Incomes,
                         {.Name = S("IncomeGrid"),
                          .DataSet = TenantIncomeSP,
                          .Columns = {TenantLookupColumn("IncomeTypeID", 140, "Income Type", LU_IncomeTypeSP, "IncomeTypeID",
                                             "IncomeTypeDesc"),
                                      {S("IncomeAmount"), 100, S("Income Amount")},
                                      TenantLookupColumn("IncomeFrequencyID", 110, "Frequency", LU_IncomeFrequencySP,
                                             "IncomeFrequencyID", "IncomeFrequencyDesc"),
                                      {S("StartDate"), 90, S("Start Date")},
                                      {S("ReferenceNo"), 110, S("Reference No")},
                                      {S("Comment"), 240, S("Comment")}}});
  // The label has to exist before the signals at the end of the constructor are connected, since
  // ShowAnnualIncome writes to it unchecked.
  AnnualIncomeLbl = new QLabel(income);
  AnnualIncomeLbl->setObjectName(S("AnnualIncomeLbl"));
  // Under the grid, inside what scrolls with it.
  auto *content = income->findChild<QWidget *>(S("IncomeTSContent"));
  if (QWidget *host = content ? content : income; host->layout())
    host->layout()->addWidget(Row{st, S("Annual Income"), AnnualIncomeLbl}.Emerge(host));
  // The tab returned for preferences, as for agencies below, is not kept: these pages have no
  // panel to add beside the grid.
  page("Preference", "Preference", Preferences,
       {.Name = S("PreferenceGrid"),
        .DataSet = TenantPreferenceSP,
        .Columns = {{S("OrderIndex"), 80, S("Preference")},
                    TenantLookupColumn("SiteID", 200, "Site", Site_List_AllSP, "SiteID", "SiteName"),
                    TenantLookupColumn("SitePropertyTypeID", 160, "Property Type", LU_SitePropertyTypeSP, "SitePropertyTypeID",
                           "SitePropertyTypeDesc")}},
       {MovePreferenceUpAction, MovePreferenceDownAction});
  page("Agency", "Agencies", Agencies,
       {.Name = S("AgencyGrid"),
        .DataSet = TenantAgencySP,
        .Columns = {{S("AgencyName"), 180, S("Company Name")},
                    {S("ContactName"), 140, S("Contact Name")},
                    {S("AgencyPhoneNo"), 100, S("Phone Nº")},
                    {S("MobileNo"), 100, S("Mobile Nº")},
                    {S("EmailAddress"), 160, S("Email")},
                    TenantLookupColumn("TenantAgencyTypeID", 140, "Agency Type", LU_TenantAgencyTypeSP, "TenantAgencyTypeID",
                           "TenantAgencyTypeDesc")}});

  // The total depends on both datasets. The incomes may be read before the frequencies, and until
  // the rates are there an income adds nothing, so a change in the lookup has to recompute it as
  // well.
  for (TDataSet *list : {static_cast<TDataSet *>(TenantIncomeSP), static_cast<TDataSet *>(LU_IncomeFrequencySP)}) {
    connect(list, &TDataSet::dataSetReset, this, [this] { ShowAnnualIncome(); });
    connect(list, &TDataSet::rowChanged, this, [this] { ShowAnnualIncome(); });
    connect(list, &TDataSet::rowInserted, this, [this] { ShowAnnualIncome(); });
  }
  // This makes the total follow a field as it changes, before the row is posted.
  connect(TenantIncomeSP, &TDataSet::fieldChanged, this, [this] { ShowAnnualIncome(); });
}

// Adds up the incomes, each converted to a year by its frequency's AnnualConvertRate. An amount of
// 500 with a rate of 26 adds 13000. Rows are read by index in both datasets, so neither current
// row moves and an income being edited is not disturbed.
void TTenantListPages::ShowAnnualIncome() {
  TMoney total;
  TDataSet &incomes = *TenantIncomeSP;
  TDataSet &frequencies = *LU_IncomeFrequencySP;
  if (incomes.Active()) {
    const int amount = incomes.FieldByName(u"IncomeAmount").Index();
    const int frequency = incomes.FieldByName(u"IncomeFrequencyID").Index();
    for (int row = 0; row < incomes.RecordCount(); ++row) {
      const QVariant key = incomes.ValueAt(row, frequency);
      // The rate stays empty when the income has no frequency, when the lookup is closed or when
      // the key is not found; AnnualIncome then returns zero, and the row adds nothing to the
      // total.
      std::optional<TMoney> rate;
      if (!key.isNull() && frequencies.Active()) {
        const int keyField = frequencies.FieldByName(u"IncomeFrequencyID").Index();
        const int rateField = frequencies.FieldByName(u"AnnualConvertRate").Index();
        for (int f = 0; f < frequencies.RecordCount(); ++f)
          if (frequencies.ValueAt(f, keyField).toLongLong() == key.toLongLong()) {
            // A rate that does not parse counts as zero, which also leaves the income out of the
            // sum.
            rate = TMoney::Parse(frequencies.ValueAt(f, rateField).toString()).value_or(TMoney());
            break;
          }
      }
      const TMoney value = TMoney::Parse(incomes.ValueAt(row, amount).toString()).value_or(TMoney());
      total += AnnualIncome(value, rate);
    }
  }
  AnnualIncomeLbl->setText(MainDM ? MainDM->FormatCurrency(total) : total.ToString());
}

// Swaps the current row with its neighbour by exchanging their places. The current row goes one
// place up or down and the neighbour takes its old place, so the method relies on rows being in
// the order of the field, with places one apart.
void TTenantListPages::Move(TDataSet &list, const char16_t *field, bool up) {
  if (!list.Active() || list.IsEmpty())
    return;
  // RecNo counts from 1 and row from 0. On the first row, up gives other = -1, and on the last of
  // four rows, down gives 4; both are outside the list and end the move.
  const int row = list.RecNo() - 1;
  const int other = up ? row - 1 : row + 1;
  if (other < 0 || other >= list.RecordCount())
    return;
  // The old place is kept before it is overwritten, because the neighbour needs it. Moving place 3
  // up writes 2 to this row and then 3 to the one above.
  const int place = list.FieldByName(field).AsInteger();
  list.Edit();
  list.FieldByName(field).SetValue(up ? place - 1 : place + 1);
  list.Post();
  // The first row is posted before the cursor moves, so that its edit is complete when the
  // neighbour's begins.
  list.SetRecNo(other + 1);
  list.Edit();
  list.FieldByName(field).SetValue(place);
  list.Post();
}

// Fills the list with the powers of attorney of the current contact, ticked as the server reports
// them. Clearing comes first, so that every early return leaves an empty list, which
// StorePowerOfAttorney takes as nothing to write. A new contact without a key therefore shows no
// ticks yet.
void TTenantListPages::LoadPowerOfAttorney() {
  PowerOfAttorneyLB->clear();
  PowerOfAttorneySP->Close();
  TDataSet &contacts = *TenantContactSP;
  if (!contacts.Active() || contacts.IsEmpty() || contacts.FieldByName(u"TenantContactID").IsNull())
    return;
  OpenWith(*PowerOfAttorneySP, {{S("TenantContactID"), contacts.FieldByName(u"TenantContactID").Value()}});
  for (PowerOfAttorneySP->First(); !PowerOfAttorneySP->Eof(); PowerOfAttorneySP->Next()) {
    // Passing the list widget as parent appends the item and gives the widget ownership, so
    // clear() deletes it. The order of the rows is kept because the store sends the ticks by
    // position.
    auto *item = new QListWidgetItem(PowerOfAttorneySP->FieldByName(u"PowerOfAttorneyDesc").AsString(),
                                     PowerOfAttorneyLB);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(PowerOfAttorneySP->FieldByName(u"ValueState").AsBoolean() ? Qt::Checked : Qt::Unchecked);
  }
}

// The ticks are combined by the server in list order from nothing held.
// Only an edit writes them: the contact row is the tenant's, under the
// form's lock.
void TTenantListPages::StorePowerOfAttorney() {
  TDataSet &contacts = *TenantContactSP;
  // An empty list has to be refused: the loop would leave the state at 0, and that would overwrite
  // the value the contact holds.
  if (PowerOfAttorneyLB->count() == 0 || m_form->FormState == fsBrowse || !contacts.Active() || contacts.IsEmpty())
    return;
  // Each call takes the state so far and returns the next one, one server call per item. With the
  // first and third of three ticked, the calls carry 1 and true, 2 and false, 3 and true, each
  // with the state returned before it. The index counts from 1, the widget's rows from 0.
  QVariant state = 0;
  for (int i = 0; i < PowerOfAttorneyLB->count(); ++i)
    state = m_form->Session
                ->Call(S("ALTenant_CalPowerOfAttorneyState"),
                       {{S("Index"), i + 1},
                        {S("Value"), PowerOfAttorneyLB->item(i)->checkState() == Qt::Checked},
                        {S("State"), state}})
                .Value(S("State"));
  // An unchanged value is not written, so merely scrolling through contacts in an edit does not
  // modify them. A null field counts as different, even when the new state is 0.
  const TField &held = contacts.FieldByName(u"PowerOfAttorneyID");
  if (!held.IsNull() && held.AsLargeInt() == state.toLongLong())
    return;
  // A row that is already being edited or inserted is not put into edit again; the Post below then
  // also completes what the user had entered in it.
  if (contacts.State() == TDataSetState::dsBrowse)
    contacts.Edit();
  contacts.FieldByName(u"PowerOfAttorneyID").SetValue(state);
  contacts.Post();
}

// The picker starts at the row's suburb, post code and state; the state
// picked is found by its code, and an unknown one leaves the row without.
void TTenantListPages::PickPostcode(TDataSet &list) {
  // Serves both the address and the contact button, so the list passed in must have the fields
  // Suburb, PostCode and StateID. In browse, or without a row, the picker is not opened.
  if (m_form->FormState == fsBrowse || !list.Active() || list.IsEmpty())
    return;
  QString stateCode;
  if (!list.FieldByName(u"StateID").IsNull() && LU_StateSP->Active())
    stateCode = LU_StateSP->Lookup(S("StateID"), {list.FieldByName(u"StateID").Value()}, S("StateCode")).toString();
  const std::optional<TPickedAddress> picked = PickAddress(
      m_form, {list.FieldByName(u"Suburb").AsString(), list.FieldByName(u"PostCode").AsString(), stateCode});
  // Without a picked address the row is left exactly as it was and is not put into edit.
  if (!picked)
    return;
  if (list.State() == TDataSetState::dsBrowse)
    list.Edit();
  list.FieldByName(u"Suburb").SetValue(picked->Suburb);
  list.FieldByName(u"PostCode").SetValue(picked->Postcode);
  // The code is matched without regard to case. Locate makes the state found the current row of
  // the lookup, which is why its StateID can be read straight afterwards. The row is not posted
  // here, so it stays in edit with the picked values.
  if (!picked->State.isEmpty() && LU_StateSP->Active() &&
      LU_StateSP->Locate(S("StateCode"), picked->State, loCaseInsensitive))
    list.FieldByName(u"StateID").SetValue(LU_StateSP->FieldByName(u"StateID").Value());
  else
    list.FieldByName(u"StateID").Clear();
}
