/*
 * Builds the form for one key: its main row, locks, approval contacts, issues, documents and
 * comments. The constructor declares the data sets, wraps approval contacts and issues in child
 * lists, and lets the pages draw on both before it runs FormCreate. When an issue is about to be
 * posted, its list calls CheckIssue, which first writes the pending edits of the key and then
 * compares the server's count of used copies with the key's number of duplicates. The key's main
 * row is therefore shared between the header fields and the rule for issues.
 */
#include "FrmKeyDetail.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FrmDocument.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QAction>
#include <QBoxLayout>
#include <QDate>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace FormBuilder;

namespace {

// One constant serves as the object name and as the registered class name, so the two cannot drift
// apart.
const QString kFormName = QStringLiteral("TKeyDetailFrm");

// The cell stores a CompanyContactID and shows the ContactName of the row in list with the same
// key. Both contact grids use this column, each with its own list to choose from.
TGridColumn contactColumn(TDataSet *list, int width, const char *caption) {
  return {.FieldName = S("CompanyContactID"),
          .Width = width,
          .Caption = S(caption),
          .LookupList = list,
          .LookupKey = S("CompanyContactID"),
          .LookupText = S("ContactName")};
}

} // namespace

TKeyDetailFrm::TKeyDetailFrm(QWidget *parent) : TProjectTemplateMaintenanceFrm(parent) {
  setObjectName(kFormName);
  FormCaption = S("Key Details");
  LookupOpenRefusal = tr("Local lookup table can not Open.");
  WindowCaption = S("Key");
  FormPrimaryField = S("KeyID");
  TableName = S("Key");
  CaptionField = S("KeyNo");
  ConnectionName = S("Key");
  RemembersLastID = true;
  SwitchImageIndex = -1;
  DeclareActionNoun(S("Key"));
  // Another name for the form's own connection, not a second one.
  KeyConnection = FormConnection;

  // The order matters from here on: the child lists take the data sets' pointers, so those must be
  // declared first, and buildPages puts the lists' actions on buttons, so the lists must exist
  // before it.
  declareData();
  OpenDocumentDetailAction = DeclareOpenDocumentAction(*this, Document);
  ApprovalContacts = new TChildList(Session, KeyApprovalContactSP,
                                    {.TableName = S("KeyApprovalContact"),
                                     .KeyField = S("KeyApprovalContactID"),
                                     .ParentField = S("KeyID"),
                                     .Noun = S("KeyApprovalContact"),
                                     .DeleteQuestion = S("Are you sure you want to delete this Approval Contact?")});
  Issues = new TChildList(Session, KeyContactSP,
                          {.TableName = S("KeyContact"),
                           .KeyField = S("KeyContactID"),
                           .ParentField = S("KeyID"),
                           .Noun = S("KeyContact"),
                           .DeleteQuestion = S("Are you sure you want to delete this Key Contact?"),
                           // The copies are counted before the row's rules are checked.
                           .Validated = false,
                           .CheckRow = [this](TDataSet &ds) { return CheckIssue(ds); },
                           .InitRow = [](TDataSet &ds) {
                             // A new issue starts with today's date at midnight, because an
                             // invalid QTime gives the start of the day. A date that is already
                             // there is kept.
                             TField &issued = ds.FieldByName(u"DateIssued");
                             if (issued.IsNull())
                               issued.SetValue(QDateTime(QDate::currentDate(), QTime()));
                           }});
  Authors = new TCommentLink(this, {.NewActionName = S("NewCommentAction")});
  CommentSP = Authors->CommentSP;
  Comments = Authors->List;
  buildPages();
  // Called from a constructor, this reaches the FormCreate of this class even if a further class
  // overrides it.
  FormCreate();
  if (CreationFailed())
    return;
  // Reached only when creation succeeded; the form then opens on the locks page.
  DetailsPageControl->setCurrentWidget(KeyLocksTS);
}

TKeyDetailFrm::~TKeyDetailFrm() = default;

// KeyDetailsSP is the main row, from which CheckIssue reads the number of duplicates. The record
// data sets hold the rows that belong to the key, and the two lookups only supply the names for
// the contact columns.
void TKeyDetailFrm::declareData() {
  KeyDetailsSP = DeclareMainDataSet("KeyDetailsSP", "Key_Details_ByKeyID");
  KeyLockSP = DeclareRecordDataSet("KeyLockSP", "Key_KeyLock_ByKeyID");
  KeyApprovalContactSP = DeclareRecordDataSet("KeyApprovalContactSP", "Key_ApprovalContact_ByKeyID");
  KeyContactSP = DeclareRecordDataSet("KeyContactSP", "Key_Contact_ByKeyID");
  ListKeyContactSP = DeclareLookup("ListKeyContactSP", "CompanyContact_ListKeyContact");
  ListKeyApprovalContactSP = DeclareLookup("ListKeyApprovalContactSP", "CompanyContact_ListKeyApprovalContact");
}

void TKeyDetailFrm::buildPages() {
  TFormFields top(*Fields, this);
  KeyTopPnl = FormBuilder::Header{top.Text(S("KeyNo"), S("Key Nº"), S("KeyNoEdit")),
                                top.Text(S("KeyDescription"), S("Description"), S("KeyDescriptionEdit")),
                                top.Number(S("NoOfDuplicates"), S("Nº of Duplicates"), S("NoOfDuplicatesEdit")),
                                top.Text(S("MasterKeyNo"), S("Master Key Nº"), S("MasterKeyNoEdit")), st}
                  .Page(S("KeyTopPnl"), TemplateDetailsPanel);
  // The header sits outside the tabs, so it gets its own rule to be enabled in the editing states
  // only.
  StateRules->Enable(KeyTopPnl, InEditing);
  // Position 0 puts the header before whatever the details panel's box layout already holds.
  if (auto *box = qobject_cast<QBoxLayout *>(TemplateDetailsPanel->layout()))
    box->insertWidget(0, KeyTopPnl);

  TPageParts parts = Parts();
  TFormFields f(*Fields, this);
  QWidget *keyPanel = FormBuilder::Form{f.Text(S("KeyStamp"), S("Key Stamp"), S("KeyStampEdit")),
                                        f.Text(S("LockBrand"), S("Lock Brand"), S("LockBrandEdit")), br,
                                        f.Text(S("KeyCombination"), S("Key Combination"), S("KeyCombinationEdit")),
                                        f.Text(S("LockModel"), S("Lock Model"), S("LockModelEdit")), br,
                                        f.Memo(S("Location"), S("Key Location"), S("LocationMemo")), br, st}
                          .Page(S("KeyPnl"));
  QWidget *statusPanel = Row{f.Check(S("InActive"), S("Inactive"), S("InActiveCB")).Editor,
                              f.Check(S("MasterKey"), S("Master Key"), S("MasterKeyCB")).Editor,
                              f.Check(S("Restricted"), S("Restricted"), S("RestrictedCB")).Editor, st}
                             .Page(S("StatusPnl"));
  // Unlike the contact grids, this one is given no EditableIn, and no child list wraps KeyLockSP,
  // so the page has no buttons to add or remove a lock.
  LocksGrid = parts.Grid({.Name = S("LocksGrid"),
                          .DataSet = KeyLockSP,
                          .Columns = {{S("BuildingName"), 200, S("Building")},
                                      {S("Location"), 240, S("Location")},
                                      {S("LockDescription"), 260, S("Lock")}}});
  KeyLocksTS = Row{Column{parts.EnabledIn(keyPanel, InEditing), parts.EnabledIn(statusPanel, InEditing)},
                   Column{S("Locks"), LocksGrid}}
                   .Page(S("KeyLocksTS"));
  AddDetailsPage(KeyLocksTS, S("Keys / Locks"));

  ApprovalContactGrid = parts.Grid({.Name = S("ApprovalContactGrid"),
                                    .DataSet = KeyApprovalContactSP,
                                    .Columns = {contactColumn(ListKeyApprovalContactSP, 220, "Approval Contact")},
                                    .EditableIn = InEditing});
  KeyContactGrid = parts.Grid({.Name = S("KeyContactGrid"),
                               .DataSet = KeyContactSP,
                               .Columns = {contactColumn(ListKeyContactSP, 300, "Key Contact"),
                                           {S("DateIssued"), 120, S("Date Issued")},
                                           {S("DateReturned"), 120, S("Date Returned")}},
                               .EditableIn = InEditing});
  // The remove button is tied to the list's delete action; its caption is set afterwards so that
  // it reads the same for both lists.
  const auto buttons = [&parts](TChildList *list, const char *newName, const char *removeName) {
    QPushButton *remove = parts.Button(list->DeleteAction, S(removeName));
    remove->setText(S("Remove"));
    return Row{parts.Button(list->NewAction, S(newName)), remove, st};
  };
  KeyContactsTS = Row{Column{S("Approval Contact"), buttons(ApprovalContacts, "NewApprovalContactBtn",
                                                            "RemoveApprovalContactBtn"),
                             ApprovalContactGrid},
                      Column{S("Key Contact"), buttons(Issues, "NewKeyContactBtn", "RemoveKeyContactBtn"),
                             KeyContactGrid}}
                      .Page(S("KeyContactsTS"));
  // The tab counts the approval contacts, not the issues.
  AddDetailsPage(KeyContactsTS, S("Key Contacts"), KeyApprovalContactSP);

  Document = new TDocument(this, {.Kind = KeyDocumentKind});
  DocumentTS = Document->Page();
  buildCommentPage();
}

void TKeyDetailFrm::buildCommentPage() {
  CommentTS = Authors->AddPage();
  CommentGrid = Authors->Grid;
  CommentMemo = Authors->Editor;
}

void TKeyDetailFrm::FormCreate() {
  TProjectTemplateMaintenanceFrm::FormCreate();
  if (CreationFailed())
    return;
}

// The base class sets its defaults first, and only flags that are still null become false, so a
// value it has filled in survives. The check boxes then start unticked instead of without a value.
void TKeyDetailFrm::InitNewRecord(TDataSet &DataSet) {
  TProjectTemplateMaintenanceFrm::InitNewRecord(DataSet);
  for (const char16_t *flag : {u"InActive", u"MasterKey", u"Restricted"}) {
    TField &field = DataSet.FieldByName(flag);
    if (field.IsNull())
      field.SetValue(false);
  }
}

// Returns whether the issue may be posted. The count of copies comes first and is skipped for a
// copy that is already back; the row's own rules follow in both cases. A refusal leaves the row
// open for correction, unless the user chose to cancel it.
bool TKeyDetailFrm::CheckIssue(TDataSet &Issue) {
  // A copy that is back takes none; one whose return date is still to come
  // is out, as the server counts it.
  const TField &returned = Issue.FieldByName(u"DateReturned");
  // A missing return date, or one later than now, means the row takes a copy. At noon on 10 May, a
  // return date of 9 May skips the count, while one of 11 May goes through it.
  if (returned.IsNull() || returned.AsDateTime() > QDateTime::currentDateTime()) {
    // The server counts against the key's row: a number of duplicates just
    // typed is written first.
    if (!Fields->Commit())
      return false;
    // The order is fixed: Commit brings what was typed into the row, and this call then posts a
    // row still being edited. The other way round, the number just typed would miss the post.
    KeyDetailsSP->CheckBrowseMode();
    // DateReturned is passed as null even when the row holds a date still to come. KeyUsed goes in
    // empty and comes back as the count.
    const int used = Session
                         ->Call(S("Key_GetUsedKey"), {{S("KeyID"), PrimaryID},
                                                      {S("DateIssued"), Issue.FieldByName(u"DateIssued").Value()},
                                                      {S("DateReturned"), QVariant()},
                                                      {S("KeyUsed"), QVariant()},
                                                      {S("KeyContactID"), Issue.FieldByName(u"KeyContactID").Value()}})
                         .Out<int>(S("KeyUsed"));
    const int duplicates = KeyDetailsSP->FieldByName(u"NoOfDuplicates").AsInteger();
    // With 3 duplicates, a count of 2 lets the issue through and a count of 3 refuses it; with 0
    // duplicates even the first issue is refused.
    if (used >= duplicates) {
      // Yes drops the row, No keeps it so that it can be changed, for instance by entering a
      // return date. The post is refused either way.
      if (MessageDlg(tr("You have no more keys available. Do you want to cancel this insert?"),
                     TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, this) == mrYes)
        Issue.Cancel();
      return false;
    }
  }
  // Messages left from an earlier attempt are removed first, so that what is shown afterwards
  // belongs to this row as it is now.
  ClearValidationMessages();
  // The list was declared with Validated off, so this is where the row's rules are run.
  if (!ValidateDataSet(Issue, S("KeyContact")))
    return false;
  ShowTabSheet(SearchResultsTS);
  return true;
}

// The factory makes a new form without a parent on each call.
void RegisterKeyForms() {
  RegisterFormClass(kFormName, [] { return new TKeyDetailFrm; });
}
