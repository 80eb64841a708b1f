/*
 * Builds the training, leave and authorisation pages of a contact and keeps them on the contact
 * that is current. The constructor declares the data sets, wraps the editable ones in child lists
 * on the form's session, lays out the grids and then chains itself to the contact list's open and
 * scroll events. From there contactChanged resets the start of the leave filter and reruns the
 * queries that are opened by hand: the leave list and, with a VQN client, that system's licences.
 * RefreshLeave reads the filter controls and fills the list, its total and the tab's count.
 */
#include "CompanyContactRegisters.h"

#include "ADODataSet.h"
#include "CertificateRows.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DateEdit.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "FrmCompanyDetails.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "RowColours.h"
#include "Utf8.h"
#include "VQNSheets.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <utility>

using namespace FormBuilder;

namespace {
// Turns an empty date box into a null parameter instead of an invalid date. A valid date is sent
// as midnight of that day, so 5 March 2024 becomes 5 March 2024 00:00.
QVariant OrNull(QDate date) { return date.isValid() ? QVariant(QDateTime(date, QTime())) : QVariant(); }
} // namespace

// The form's CompanyContactSP must exist by now, and its ContactPageCtrl too if the pages are to
// be added. The form is the QObject parent, so this object is deleted with it.
TCompanyContactRegisters::TCompanyContactRegisters(TCompanyDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("CompanyContactRegisters"));
  // The three lookups feed the grid columns. The leave types also fill the filter's combo box, so
  // both offer the same list.
  ListTrainingSP = form->DeclareLookup("ListTrainingSP", "Training_List_All");
  LU_LeaveTypeSP = form->DeclareLookup("LU_LeaveTypeSP", "LU_LeaveType_All");
  LU_AuthTypeSP = form->DeclareLookup("LU_AuthTypeSP", "LU_AuthorisationType_All");
  TADOStoredProc *contacts = form->CompanyContactSP;
  const QString contactKey = S("CompanyContactID");
  // The three detail sets are keyed on the contact list's CompanyContactID, which is how they
  // change rows with the contact without any code in contactChanged.
  CompanyContactTrainingSP =
      form->DeclareDetailDataSet(QStringLiteral("CompanyContactTraining_Details_ByCompanyContactID"), contacts, contactKey);
  CompanyContactTrainingSP->setObjectName(S("CompanyContactTrainingSP"));
  CompanyContactLeaveSP = form->DeclareDetailDataSet(QStringLiteral("CompanyContact_Leave_ByCompanyContactID"), contacts, contactKey);
  CompanyContactLeaveSP->setObjectName(S("CompanyContactLeaveSP"));
  ContactAuthSP =
      form->DeclareDetailDataSet(QStringLiteral("CompanyContactAuthorisation_Details_ByCompanyContactID"), contacts, contactKey);
  ContactAuthSP->setObjectName(S("ContactAuthSP"));
  // Expired rows stay counted but are not listed.
  HideExpiredRows(ContactAuthSP, S("AuthStatus"));
  // Not declared as a detail of the contacts, because it also depends on the type and the two
  // dates of the filter. RefreshLeave opens it with all four parameters.
  LeaveSP = NewStoredProc(this, "LeaveSP", "Company_ListLeave", MainDM->ADOConnection);
  // Read once and kept: it decides further down which authorisations are counted, which buttons
  // stay disabled and whether rows can be verified.
  m_vqn = HasVQNClient();
  VQN_AuthorisationSP = NewStoredProc(this, "VQN_AuthorisationSP", "VQN_GetContactLicense", MainDM->ADOConnection);

  // The part the three lists share: a row's CompanyContactID comes from the current contact. Each
  // list below starts from a copy, so what is set for one does not reach the next.
  const TChildListDecl contactRows{.ParentField = contactKey, .Master = contacts, .MasterKey = contactKey};
  TChildListDecl training = contactRows;
  training.TableName = S("CompanyContactTraining");
  training.KeyField = S("CompanyContactTrainingID");
  training.Noun = S("Training");
  training.DeleteQuestion = S("Are you sure you want to delete this training record?");
  training.DeleteQuestionKind = TMsgDlgType::mtWarning;
  Trainings = new TChildList(form->Session, CompanyContactTrainingSP, training);
  TChildListDecl leave = contactRows;
  leave.TableName = S("CompanyContactLeave");
  leave.KeyField = S("CompanyContactLeaveID");
  leave.Noun = S("Leave");
  leave.DeleteQuestion = S("Are you sure you want to delete this Leave?");
  leave.DeleteRefusal =
      S("Can not delete this record.\r\n\r\nBecause the record is associated with other data that cannot be deleted.");
  Leaves = new TChildList(form->Session, CompanyContactLeaveSP, leave);
  TChildListDecl auth = contactRows;
  auth.TableName = S("CompanyContactAuthorisation");
  auth.KeyField = S("CompanyContactAuthorisationID");
  auth.Noun = S("Auth");
  auth.DeleteQuestion = S("Are you sure you want to delete this authorisation record?");
  auth.DeleteQuestionKind = TMsgDlgType::mtWarning;
  auth.Validated = false;
  // Gives a row without a mark a definite false; a value that is already there is kept.
  auth.InitRow = [](TDataSet &ds) {
    if (ds.FieldByName(u"Verified").IsNull())
      ds.FieldByName(u"Verified").SetValue(false);
  };
  Authorisations = new TChildList(form->Session, ContactAuthSP, auth);
  // Has to be built before the grid and the button row, because they take its four actions. With a
  // VQN client Available answers false, as the authorisations then belong to that system.
  Certificates = new TCertificateRows(
      form, ContactAuthSP,
      {.Noun = S("Authorisation"),
       .GridCategory = S("AuthGrid"),
       .Available = [this] { return !m_vqn; },
       .ConfirmVerify =
           [this](TDataSet &ds) {
             // Only a medical row asks. For other rows the first test is already true and the
             // message is not shown. Any answer but Yes returns false and leaves the row
             // unverified.
             return !ds.FieldByName(u"L_Medical").AsBoolean() ||
                    MessageDlg(S(MedicalQuestion), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbCancel,
                               m_form) == mrYes;
           },
       // The certificate of a medical clearance goes, in the same
       // transaction as the mark.
       .AfterVerify = [this](TDataSet &ds) {
         // The same flag that made ConfirmVerify ask, so the procedure below runs just for rows
         // whose user was told that the document goes. Change the two tests together.
         if (!ds.FieldByName(u"L_Medical").AsBoolean())
           return;
         m_form->Session->Call(
             S("CompanyContactAuthorisation_Verified"),
             {{S("CompanyContactAuthorisationID"), ds.FieldByName(u"CompanyContactAuthorisationID").Value()}});
       }});

  TPageParts parts = form->Parts();
  // The training column stores TrainingID and shows TrainingDesc from the lookup list, so the row
  // keeps the key and not the text.
  TrainingGrid = parts.Grid({.Name = S("TrainingGrid"),
                             .DataSet = CompanyContactTrainingSP,
                             .Columns = {{.FieldName = S("TrainingID"),
                                          .Width = 200,
                                          .Caption = S("Training"),
                                          .LookupList = ListTrainingSP,
                                          .LookupKey = S("TrainingID"),
                                          .LookupText = S("TrainingDesc")},
                                         {S("TrainingDate"), 100, S("Date")},
                                         {S("LicenceNo"), 120, S("Licence No")}},
                             .EditableIn = InEditing});
  TrainingTS = Column{parts.ListButtons(*Trainings), TrainingGrid}.Page(S("TrainingTS"));

  LeaveSetupGrid = parts.Grid({.Name = S("LeaveSetupGrid"),
                               .DataSet = CompanyContactLeaveSP,
                               .Columns = {{S("StartDate"), 100, S("Change Date")},
                                           {.FieldName = S("LeaveTypeID"),
                                            .Width = 150,
                                            .Caption = S("Leave Type"),
                                            .LookupList = LU_LeaveTypeSP,
                                            .LookupKey = S("LeaveTypeID"),
                                            .LookupText = S("LeaveTypeDesc")},
                                           {S("Hours"), 70, S("Hours")}},
                               .EditableIn = InEditing});
  // No EditableIn here: these rows are the result of a filtered query, and entitlements are
  // changed in the setup grid above it.
  LeaveGrid = parts.Grid({.Name = S("LeaveGrid"),
                          .DataSet = LeaveSP,
                          .Columns = {{S("LeaveDate"), 100, S("Date")},
                                      {S("LeaveTypeDesc"), 150, S("Leave Type")},
                                      {S("Comment"), 200, S("Comment")},
                                      {S("Hours"), 70, S("Hours")}}});
  // Entitlements green, leave taken (negative hours, whole ones) red.
  new TRowColours(LeaveGrid, [this](int row, int) {
    // Reads by row number because painting covers rows other than the current one. The cast drops
    // the fraction: -7.5 becomes -7 and is red, while -0.5 becomes 0 and is green.
    const int hours = int(LeaveSP->ValueAt(row, LeaveSP->FieldByName(u"Hours").Index()).toDouble());
    return TCellColours{.Text = QColor(Qt::black),
                        .Background = m_form->LightenColor(hours < 0 ? QColor(Qt::red) : QColor(Qt::green))};
  });
  LeaveLeaveTypeLuCmb = new TLookupComboBox(form);
  LeaveLeaveTypeLuCmb->setObjectName(S("LeaveLeaveTypeLuCmb"));
  LeaveLeaveTypeLuCmb->SetListSource(LU_LeaveTypeSP, S("LeaveTypeID"), {S("LeaveTypeDesc")});
  LeaveStartDatePicker = new TDateEdit(form);
  LeaveStartDatePicker->setObjectName(S("LeaveStartDatePicker"));
  LeaveEndDatePicker = new TDateEdit(form);
  LeaveEndDatePicker->setObjectName(S("LeaveEndDatePicker"));
  LeaveTotalLbl = new QLabel(form);
  LeaveTotalLbl->setObjectName(S("LeaveTotalLbl"));
  // One handler shared by the type, both dates and the Refresh button, so each of them rereads the
  // list with the whole filter and not only with its own value.
  const auto refresh = [this] { RunGuarded(m_form, [this] { RefreshLeave(); }); };
  connect(LeaveLeaveTypeLuCmb, &TLookupComboBox::keyValueChosen, this, refresh);
  // The end date has to move before the list is read. The other way round the query would run with
  // the new start and the old end.
  connect(LeaveStartDatePicker, &TDateEdit::datePicked, this, [this, refresh](QDate start) {
    LeaveStartChosen(start);
    refresh();
  });
  connect(LeaveEndDatePicker, &TDateEdit::datePicked, this, refresh);
  // A start date typed sets the end date too, once the typing is done; one
  // only passed through leaves an end date the user chose alone.
  connect(LeaveStartDatePicker, &QLineEdit::textEdited, this, [this] { m_leaveStartTyped = true; });
  // The flag is read and cleared in one step, because editingFinished comes on Return and again
  // when the focus leaves; the second time finds it false. A half-typed or emptied date is not
  // valid and leaves the end date as it is.
  connect(LeaveStartDatePicker, &QLineEdit::editingFinished, this, [this] {
    if (std::exchange(m_leaveStartTyped, false) && LeaveStartDatePicker->Date().isValid())
      LeaveStartChosen(LeaveStartDatePicker->Date());
  });
  // The upper half edits the entitlements through their child list; the lower half filters and
  // shows the resulting leave with its total.
  LeaveTS = Column{S("Entitlement Setup"),
                   parts.ListButtons(*Leaves),
                   LeaveSetupGrid,
                   Flow{Row{S("Type"), LeaveLeaveTypeLuCmb}, Row{S("Start Date"), LeaveStartDatePicker},
                        Row{S("End Date"), LeaveEndDatePicker},
                        parts.Button(S("LeaveRefreshBtn"), S("Refresh"), refresh), st},
                   LeaveGrid,
                   Row{st, LeaveTotalLbl}}
                .Page(S("LeaveTS"));

  // Verify and Unverify are offered on this grid's menu, while adding and viewing a certificate
  // sit with the list's buttons.
  AuthGrid = parts.Grid({.Name = S("AuthGrid"),
                         .DataSet = ContactAuthSP,
                         .Columns = {{.FieldName = S("AuthorisationTypeID"),
                                      .Width = 180,
                                      .Caption = S("Type"),
                                      .LookupList = LU_AuthTypeSP,
                                      .LookupKey = S("AuthorisationTypeID"),
                                      .LookupText = S("AuthorisationTypeDesc")},
                                     {S("DateIssued"), 90, S("Issued")},
                                     {S("DateExpired"), 90, S("Expires")},
                                     {S("CertificateReceived"), 120, S("Certificate Received")},
                                     {S("RefNo"), 100, S("Ref No")},
                                     {S("Verified"), 60, S("Verified")},
                                     {S("xVerifiedBy"), 140, S("Verified By")},
                                     {S("AuthStatus"), 80, S("Status")}},
                         .EditableIn = InEditing,
                         .Menu = {Certificates->VerifyAction, Certificates->UnverifyAction}});
  // The note is a field of the authorisation row, so the memo under the grid shows and edits the
  // note of whichever row is current.
  TFieldBindings *authFields = form->BindingsFor(ContactAuthSP);
  TFormFields f(*authFields, form);
  const TBoundField notes = f.Memo(S("Notes"), S("Notes"), S("AuthNoteMemo"));
  AuthNoteMemo = qobject_cast<QPlainTextEdit *>(notes.Editor);
  // The grid and its note form one sheet, the VQN licences the other. The licence grid is declared
  // without EditableIn because that data is only shown.
  const TVQNSheets sheets = MakeVQNSheets(form, S("Authorisation"), Column{AuthGrid, FormBuilder::Form{notes}}.Emerge(),
                                         {.Name = S("VQNAuthorisationGrid"),
                                          .DataSet = VQN_AuthorisationSP,
                                          .Columns = {{S("LicenseType"), 180, S("License Type")},
                                                      {S("IssueDate"), 100, S("Issue Date")},
                                                      {S("ExpiryDate"), 100, S("Expiry Date")},
                                                      {S("LicenseNumber"), 140, S("License Number")}}},
                                         m_vqn);
  VQNAuthorisationGrid = sheets.VQNGrid;
  // The buttons stay on the page but disabled. Verify and Unverify are not listed because
  // Available already answers for them.
  if (m_vqn)
    KeepDisabled(form, {Authorisations->NewAction, Authorisations->DeleteAction, Certificates->AddCertificateAction,
                        Certificates->ViewCertificateAction});
  AuthorisationTS = Column{parts.ListButtons(*Authorisations,
                                             {Certificates->AddCertificateAction, Certificates->ViewCertificateAction}),
                           sheets.Sheets}
                        .Page(S("AuthorisationTS"));

  // The tab control is found by its object name, here as in caption and RefreshLeave, so renaming
  // it would leave the pages unattached and their counts unwritten.
  if (auto *pages = form->findChild<QTabWidget *>(S("ContactPageCtrl"))) {
    pages->addTab(TrainingTS, S("Training"));
    pages->addTab(LeaveTS, S("Leave"));
    pages->addTab(AuthorisationTS, S("Authorisation"));
  }
  // A list that opens on a row scrolls to it next.
  ChainEvent(contacts->AfterOpen, [this](TDataSet &ds) {
    // Only an empty list is handled here. Reacting to a filled one as well would run the leave
    // query twice for a single open.
    if (ds.IsEmpty())
      contactChanged();
  });
  ChainEvent(contacts->AfterScroll, [this](TDataSet &ds) {
    // Code that walks the contacts with controls disabled would otherwise start a query at every
    // row it passes.
    if (!ds.ControlsDisabled())
      contactChanged();
  });
  // Leave is missing from these pairs because RefreshLeave writes its caption. Authorisation
  // counts the data set that is really shown, the licences with a VQN client.
  for (auto [page, text, rows] : {std::tuple{TrainingTS, "Training", CompanyContactTrainingSP},
                                  std::tuple{AuthorisationTS, "Authorisation", m_vqn ? VQN_AuthorisationSP : ContactAuthSP}})
    caption(page, S(text), rows);
}

// Writes the row count into the tab's text after every open, post and delete of the data set:
// three trainings give "Training (3)", a closed set gives 0. The handler outlives this call, so it
// holds page, text and rows by value.
void TCompanyContactRegisters::caption(QWidget *page, const QString &text, TADOStoredProc *rows) {
  const auto write = [this, page, text, rows](TDataSet &) {
    if (auto *pages = m_form->findChild<QTabWidget *>(S("ContactPageCtrl")))
      pages->setTabText(pages->indexOf(page), S("%1 (%2)").arg(text).arg(rows->Active() ? rows->RecordCount() : 0));
  };
  ChainEvent(rows->AfterOpen, write);
  ChainEvent(rows->AfterPost, write);
  ChainEvent(rows->AfterDelete, write);
}

// Runs on each change of contact. The start date must be set first, since RefreshLeave at the end
// takes its filter from the picker.
void TCompanyContactRegisters::contactChanged() {
  TADOStoredProc *contacts = m_form->CompanyContactSP;
  const bool any = contacts->Active() && !contacts->IsEmpty();
  const TField *start = any ? contacts->FindField(u"EmploymentStartDate") : nullptr;
  // A contact without an employment start, or no contact at all, clears the box, and the leave
  // list is then read with a null start.
  LeaveStartDatePicker->SetDate(start && !start->IsNull() ? start->AsDate() : QDate());
  if (m_vqn)
    RunGuarded(m_form, [this, any, contacts] {
      // With no contact the ID sent is -1, so the query still runs and the previous contact's
      // licences do not stay on screen.
      OpenWith(*VQN_AuthorisationSP,
               {{S("CompanyContactID"), any ? contacts->FieldByName(u"CompanyContactID").Value() : QVariant(-1)}});
    });
  RunGuarded(m_form, [this] { RefreshLeave(); });
}

// Moves only the end date and does not reread the list; a caller that wants the rows calls refresh
// afterwards.
void TCompanyContactRegisters::LeaveStartChosen(QDate start) {
  // From 5 March 2024 this is 5 March 2025. From 29 February 2024 Qt gives 28 February 2025, the
  // days differ and the end date is left alone. An invalid start is also passed over, so it cannot
  // clear the end.
  const QDate end = start.addYears(1);
  // The same day a year on; from 29 February there is none.
  if (start.isValid() && end.day() == start.day())
    LeaveEndDatePicker->SetDate(end);
}

// Can be called at any time: with the contacts closed or empty it sends -1 as the contact, which
// replaces the rows of the contact before.
void TCompanyContactRegisters::RefreshLeave() {
  TADOStoredProc *contacts = m_form->CompanyContactSP;
  const bool any = contacts->Active() && !contacts->IsEmpty();
  OpenWith(*LeaveSP, {{S("CompanyContactID"), any ? contacts->FieldByName(u"CompanyContactID").Value() : QVariant(-1)},
                      {S("LeaveTypeID"), LeaveLeaveTypeLuCmb->KeyValue()},
                      {S("StartDate"), OrNull(LeaveStartDatePicker->Date())},
                      {S("EndDate"), OrNull(LeaveEndDatePicker->Date())}});
  // Leave taken is negative, so the sum is a balance of the rows listed: 152 hours granted and two
  // absences of 7.5 give 137. Rows outside the filter do not count.
  LeaveTotal = ColumnTotal(*LeaveSP, S("Hours"));
  LeaveTotalLbl->setText(QString::number(LeaveTotal));
  // The total says something only for one kind of leave.
  LeaveTotalLbl->setVisible(!LeaveLeaveTypeLuCmb->KeyValue().isNull());
  // The tab counts the entitlement rows of the setup grid, not the leave listed below it, so
  // changing the filter does not change the number.
  if (auto *pages = m_form->findChild<QTabWidget *>(S("ContactPageCtrl")))
    pages->setTabText(pages->indexOf(LeaveTS), S("Leave (%1)").arg(CompanyContactLeaveSP->Active()
                                                                        ? CompanyContactLeaveSP->RecordCount()
                                                                        : 0));
}
