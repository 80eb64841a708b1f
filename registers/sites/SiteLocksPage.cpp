/*
 * Runs the page on which a site's buildings lead to their locks and a lock to its keys. The three
 * data sets form a chain: the building row in focus selects the locks by SiteBuildingID, and the
 * lock row selects the keys by LockID. The constructor declares the data sets first, then the
 * rules for lock rows, the actions and the key list, and builds the widgets last, because they are
 * handed the pointers set before. The rules hang on the events of SiteLockSP, so they hold
 * whichever control starts an insert, post, cancel or delete.
 */
#include "SiteLocksPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "FlowLayout.h"
#include "FormBuilder.h"
#include "FormRegistry.h"
#include "FrmSiteDetails.h"
#include "MessageService.h"
#include "StateRightsTable.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {

// True for a changed row and for a new one not yet posted; any other state, browsing included,
// gives false.
bool isEditing(const TDataSet &ds) {
  return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
}

} // namespace

TSiteLocksPage::TSiteLocksPage(TSiteDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("SiteLocksPage"));
  ListKeySP = form->DeclareLookup("ListKeySP", "Site_ListKey_All");
  ListManufactureSP = form->DeclareLookup("ListManufactureSP", "Company_List_Manufacturer");
  BuildingLockSP = form->DeclareRecordDataSet("BuildingLockSP", "Site_SiteBuilding_BySiteID");
  // Moving between buildings and locks posts the row being edited first
  // and reads the rows of the new one.
  SiteLockSP =
      form->DeclareDetailDataSet("SiteLockSP", "Site_Lock_BySiteeBuildingID", BuildingLockSP, "SiteBuildingID");
  // Takes SiteLockSP as its master, so the lock set has to be declared before it.
  KeyLockSP = form->DeclareDetailDataSet("KeyLockSP", "Site_KeyLock_ByLockID", SiteLockSP, "LockID");
  // Another building reads its locks again, which closes the keys with them.
  ChainEvent(BuildingLockSP->BeforeScroll, [this](TDataSet &) {
    // Posts a key row in progress while its lock is still the current one. A closed key set has
    // nothing to post and is passed over.
    if (KeyLockSP->Active())
      KeyLockSP->CheckBrowseMode();
  });
  declareLocks();

  NewLockAction = form->DeclareAction({.Name = S("NewLockAction"),
                                       .Text = S("New"),
                                       .Run = [this] { NewLockActionExecute(); },
                                       .EnabledIn = InEditing});
  // Enabled by the lock row's state, not the form's.
  CancelLockAction = form->DeclareAction(
      {.Name = S("CancelLockAction"), .Text = S("Cancel"), .Run = [this] { CancelLockActionExecute(); }});
  // The condition is asked when the rights are applied, not continuously, so it needs the
  // stateChanged connection below to stay current.
  form->StateRights->Add({.Target = CancelLockAction, .Also = [this] { return isEditing(*SiteLockSP); }});
  // A lock row can start or stop being edited without the form changing its own state. Without
  // this connection the Cancel button would keep its old state until something else applied the
  // rights.
  connect(SiteLockSP, &TDataSet::stateChanged, this, &TSiteLocksPage::lockStateChanged);
  OpenKeyAction = form->DeclareAction({.Name = S("OpenKeyAction"),
                                       .Text = S("Open Key"),
                                       .Run = [this] { OpenKeyActionExecute(); },
                                       .Category = S("KeyLockGrid"),
                                       .Right = S("OpenKeyDetailAction")});
  // A key line hangs on the lock in focus through LockID, which is read from SiteLockSP. That is
  // why a lock must exist before a key can be added.
  Keys = new TChildList(form->Session, KeyLockSP,
                        {.TableName = S("KeyLock"),
                         .KeyField = S("KeyLockID"),
                         .ParentField = S("LockID"),
                         .Noun = S("Key"),
                         .DeleteQuestion = S("Are you sure you want to remove this Key?"),
                         .Master = SiteLockSP,
                         .MasterKey = S("LockID"),
                         .MasterMissing = S("Please enter a lock before entering a key.")});
  buildPage();
  // Buildings added or renamed on the Buildings tab show when the page does.
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this, [this] {
    if (m_form->DetailsPageControl->currentWidget() == LocksTS && BuildingLockSP->Active())
      RunGuarded(m_form, [this] {
        // Rows in progress are posted from the inner list outwards, keys before locks, and only
        // then are the buildings read again. If validation refuses the lock, Abort leaves this
        // block by exception and Requery is not reached.
        for (TADOStoredProc *pending : {KeyLockSP, SiteLockSP})
          if (pending->Active())
            pending->CheckBrowseMode();
        BuildingLockSP->Requery();
      });
  });
}

// Sets the rules of a lock row's life: it needs a building, gets its keys on insert, and is
// validated before it is posted.
void TSiteLocksPage::declareLocks() {
  SiteLockSP->BeforeInsert = [this](TDataSet &) {
    // AfterInsert copies SiteBuildingID from the current building row, so an insert without such a
    // row is stopped here, before the lock row exists.
    if (!BuildingLockSP->Active() || BuildingLockSP->IsEmpty()) {
      MessageDlg(tr("Please enter a building before entering a lock."), TMsgDlgType::mtInformation,
                 TMsgDlgBtn::mbOK, m_form);
      Abort();
    }
  };
  SiteLockSP->AfterInsert = [this](TDataSet &ds) {
    // Defaults go in first, so the building in focus overrides a default SiteBuildingID.
    MainDM->ApplyDefaultFields(ds, S("Lock"));
    ds.FieldByName(u"SiteBuildingID").SetValue(BuildingLockSP->FieldByName(u"SiteBuildingID").Value());
    // A LockID supplied by the defaults is kept and no new number is drawn. Otherwise the lock
    // gets its number at insert rather than at post, so the key list can already read it.
    TField &key = ds.FieldByName(u"LockID");
    if (key.IsNull())
      key.SetValue(MainDM->GetNextID(S("Lock")));
  };
  SiteLockSP->BeforePost = [this](TDataSet &ds) {
    m_form->ClearValidationMessages();
    // Messages of an earlier attempt are cleared before this check, so those left afterwards
    // concern this row. Abort stops the post, and the results sheet below is brought up only for a
    // row that passed.
    if (!m_form->ValidateDataSet(ds, S("Lock")))
      Abort();
    m_form->ShowTabSheet(m_form->SearchResultsTS);
  };
  // Shared by cancel and delete: in both cases the messages about the row no longer apply.
  const auto done = [this](TDataSet &) {
    m_form->ClearValidationMessages();
    m_form->ShowTabSheet(m_form->SearchResultsTS);
  };
  SiteLockSP->AfterCancel = done;
  SiteLockSP->AfterDelete = done;
}

void TSiteLocksPage::buildPage() {
  TPageParts parts = m_form->Parts();
  BuildingGrid = parts.Grid({.Name = S("wwDBGrid2"),
                             .DataSet = BuildingLockSP,
                             .Columns = {{S("BuildingName"), 200, S("Building")}}});
  LockGrid = parts.Grid({.Name = S("LockGrid"), .DataSet = SiteLockSP, .Columns = {{S("LockDescription"), 220, S("Lock")}}});
  // The column stores KeyID but shows the KeyDesc of the matching row in ListKeySP.
  KeyLockGrid = parts.Grid({.Name = S("KeyLockGrid"),
                            .DataSet = KeyLockSP,
                            .Columns = {{.FieldName = S("KeyID"),
                                         .Width = 230,
                                         .Caption = S("Key"),
                                         .LookupList = ListKeySP,
                                         .LookupKey = S("KeyID"),
                                         .LookupText = S("KeyDesc")}},
                            .EditableIn = InEditing,
                            .Menu = {OpenKeyAction}});

  // These editors are bound to SiteLockSP, so they show and change the lock in focus in LockGrid.
  TFormFields f(*m_form->BindingsFor(SiteLockSP), m_form);
  const TBoundField description = f.Text(S("LockDescription"), S("Lock"), S("LockDescriptionEdit"));
  LockDescriptionEdit = description.Editor;
  // Stores the chosen CompanyID in ManufacturerCompanyID while showing CompanyName. The caption
  // doubles as a link that opens that company's form.
  const TBoundField maker = f.Lookup(S("ManufacturerCompanyID"), S("Manufacturer"), ListManufactureSP, S("CompanyID"),
                                     {S("CompanyName")}, S("ManufactureLuCmb"))
                                .LinksTo(S("LockManufacturerLbl"), {.Form = S("TCompanyDetailsFrm"),
                                                                    .KeyField = S("ManufacturerCompanyID"),
                                                                    .Right = S("OpenCompanyDetailsAction"),
                                                                    .Source = SiteLockSP});
  QWidget *lockPanel = FormBuilder::Form{description, br, maker, br,
                                         f.Memo(S("Location"), S("Location"), S("LockLocationMemo")), st}
                           .Page(S("LockDetailPnl"));
  LockManufacturerLbl = maker.Caption();

  // The form must have created this page before the constructor runs, since it is looked up by
  // object name and the layout is installed on it.
  LocksTS = m_form->findChild<QWidget *>(S("TabSheet1"));
  // Four panes side by side; on a narrow window two a line.
  auto *layout = new TReflowGridLayout(LocksTS);
  layout->AddCell(new QWidgetItem(Column{S("Buildings"), BuildingGrid}.Emerge(LocksTS)), 0, 0);
  layout->AddCell(new QWidgetItem(Column{Row{parts.Button(NewLockAction, S("AddLockBtn")),
                                             parts.Button(CancelLockAction, S("CancelLockBtn")), st},
                                         LockGrid}
                                      .Emerge(LocksTS)),
                  0, 1);
  lockPanel->setParent(LocksTS);
  // Wrapped so that the lock's editors follow the form's editing states, as the New button does.
  layout->AddCell(new QWidgetItem(parts.EnabledIn(lockPanel, InEditing)), 0, 2);
  layout->AddCell(
      new QWidgetItem(Column{S("Keys"),
                             parts.ListButtons(Keys->NewAction, Keys->DeleteAction, S("NewKeyBtn"), S("DeleteKeyBtn")),
                             KeyLockGrid}
                          .Emerge(LocksTS)),
      0, 3);
}

// The form's state is passed unchanged; the point is to have the Cancel action's extra condition
// evaluated again.
void TSiteLocksPage::lockStateChanged() { m_form->StateRights->Apply(m_form->FormState); }

// Append runs the BeforeInsert rule. With no building that rule aborts by exception, so the focus
// moves to the description only when there is a new row to fill in.
void TSiteLocksPage::NewLockActionExecute() {
  if (!SiteLockSP->Active())
    return;
  SiteLockSP->Append();
  LockDescriptionEdit->setFocus();
}

// The lock's details are dealt with first, while the lock is still the current row. Cancelling the
// lock then runs AfterCancel, which clears the messages.
void TSiteLocksPage::CancelLockActionExecute() {
  if (isEditing(*SiteLockSP)) {
    m_form->CancelDetails(SiteLockSP);
    SiteLockSP->Cancel();
  }
}

// The tests run left to right, so KeyID is read only from an open set with a row. A new key line
// with no key chosen yet has nothing to open.
void TSiteLocksPage::OpenKeyActionExecute() {
  if (!KeyLockSP->Active() || KeyLockSP->IsEmpty() || KeyLockSP->FieldByName(u"KeyID").IsNull())
    return;
  OpenRecordFormOnRecord(S("TKeyDetailFrm"), KeyLockSP->FieldByName(u"KeyID").AsLargeInt());
}

