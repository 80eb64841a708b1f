/*
 * Builds a dialog that edits a list of e-mail templates beside the documents attached to the
 * current one. Both lists are read over a connection that belongs to the dialog, and the edits and
 * attachment calls go through Session on that same connection, so one transaction holds them until
 * OK or Cancel. Scrolling the template list reloads the attachments, and they are read again after
 * an attachment change. The connection has to open first: without it nothing is read and exec()
 * returns Rejected.
 */
#include "DlgEmailTemplate.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "DlgSelectDocument.h"
#include "DlgSelectFields.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "FormActions.h"
#include "GridLink.h"
#include "MessageService.h"
#include "ReportWidgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

TEmailTemplateDlg::TEmailTemplateDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("EmailTemplateDlg"));
  setWindowTitle(QStringLiteral("Email Template"));
  resize(820, 520);

  EmailConnection = new TsaADOConnection(this);
  EmailConnection->setObjectName(QStringLiteral("EmailConnection"));
  EmailListSP = NewStoredProc(this, "EmailListSP", "EmailTemplate_List_All", EmailConnection);
  AttachmentSP = NewStoredProc(this, "AttachmentSP", "EmailTemplate_GetAttachment_ByEmailTemplateID", EmailConnection);

  TemplateGrid = new QTableView(Body());
  TemplateGrid->setObjectName(QStringLiteral("TemplateGrid"));
  TemplateGrid->verticalHeader()->hide();
  TemplateGrid->horizontalHeader()->setStretchLastSection(true);
  (new TGridLink(TemplateGrid, EmailListSP))
      ->Model()
      ->SetColumns({{.FieldName = QStringLiteral("Name"), .Caption = QStringLiteral("Template")}});

  SubjectEdit = new QLineEdit(Body());
  SubjectEdit->setObjectName(QStringLiteral("SubjectEdit"));
  MessageMemo = new QPlainTextEdit(Body());
  MessageMemo->setObjectName(QStringLiteral("MessageMemo"));
  MessageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  InsertFieldBtn = NewNamedButton(Body(), "InsertFieldBtn", QStringLiteral("Insert Field"));
  // The templates are the session's list: OK posts a pending edit with the
  // text still in its editor, and a template read again keeps it.
  Session->Own(EmailListSP, QStringLiteral("Email Template"));
  Fields = Session->BindingsFor(EmailListSP);
  Fields->Text(SubjectEdit, QStringLiteral("Subject"));
  Fields->Memo(MessageMemo, QStringLiteral("Message"));
  Fields->SetAutoEdit(true);

  AttachmentGrid = new QTableView(Body());
  AttachmentGrid->setObjectName(QStringLiteral("AttachmentGrid"));
  AttachmentGrid->verticalHeader()->hide();
  AttachmentGrid->horizontalHeader()->setStretchLastSection(true);
  auto *attachments = new TGridLink(AttachmentGrid, AttachmentSP);
  attachments->SetColumnLayout(
      {{.FieldName = QStringLiteral("DocumentName"), .Width = 260, .Caption = QStringLiteral("Document Name")},
       {.FieldName = QStringLiteral("DocumentCategoryDesc"), .Caption = QStringLiteral("Category")}});
  AddAttachmentBtn = NewNamedButton(Body(), "AddAttachmentBtn", QStringLiteral("Add"));
  RemoveAttachmentBtn = NewNamedButton(Body(), "RemoveAttachmentBtn", QStringLiteral("Remove"));
  ReplaceAttachmentBtn = NewNamedButton(Body(), "ReplaceAttachmentBtn", QStringLiteral("..."));
  ReplaceAttachmentBtn->setToolTip(QStringLiteral("Another document in place of this one"));

  auto *subjectRow = new QHBoxLayout;
  subjectRow->addWidget(new QLabel(QStringLiteral("Subject"), Body()));
  subjectRow->addWidget(SubjectEdit, 1);
  subjectRow->addWidget(InsertFieldBtn);
  auto *attachmentButtons = new QHBoxLayout;
  attachmentButtons->addWidget(new QLabel(QStringLiteral("Attachments"), Body()), 1);
  attachmentButtons->addWidget(AddAttachmentBtn);
  attachmentButtons->addWidget(RemoveAttachmentBtn);
  attachmentButtons->addWidget(ReplaceAttachmentBtn);
  auto *right = new QWidget(Body());
  auto *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addLayout(subjectRow);
  rightLayout->addWidget(MessageMemo, 2);
  rightLayout->addLayout(attachmentButtons);
  rightLayout->addWidget(AttachmentGrid, 1);
  auto *splitter = new QSplitter(Body());
  splitter->addWidget(TemplateGrid);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  auto *layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);

  connect(InsertFieldBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { InsertField(); }); });
  connect(AddAttachmentBtn, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { AddAttachment(); }); });
  connect(RemoveAttachmentBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { RemoveAttachment(); }); });
  connect(ReplaceAttachmentBtn, &QPushButton::clicked, this,
          [this] { RunGuarded(this, [this] { ReplaceAttachment(); }); });
  connect(attachments, &TGridLink::doubleClicked, this, [this] { RunGuarded(this, [this] { ReplaceAttachment(); }); });
  // Keeps the attachments in step with the template the list stands on. It is set before the list
  // is opened below, so no move of the cursor is missed.
  EmailListSP->AfterScroll = [this](TDataSet &) { openAttachments(); };

  // The templates are changed by the holders of the main window's command.
  const QStringList edits{QStringLiteral("OpenEmailTemplate")};
  DeclareEnabling(this, QStringLiteral("TMainFrm"),
                  {{.Target = TemplateOkBtn, .Rights = edits},
                   {.Target = InsertFieldBtn, .Rights = edits},
                   {.Target = AddAttachmentBtn, .Rights = edits},
                   {.Target = RemoveAttachmentBtn, .Rights = edits},
                   {.Target = ReplaceAttachmentBtn, .Rights = edits}});

  // A constructor has no result to return, so the outcome is kept in m_opened; the block below,
  // exec() and OkClicked() all depend on it.
  m_opened =
      OpenOwnTransaction(*EmailConnection, QStringLiteral("Failed to open email template connection object."), this);
  FormCreate();
  if (m_opened)
    RunGuarded(this, [this] {
      // Session gets its connection and is started before the list is opened, so the templates are
      // read with the session already running.
      Session->SetConnection(EmailConnection);
      Session->Begin();
      EmailListSP->Open();
      // Loads the attachments of the first template directly, without relying on Open() to call
      // AfterScroll.
      openAttachments();
    });
}

// Covers a dialog destroyed without either button having been used: what still waits in the
// transaction is taken back.
TEmailTemplateDlg::~TEmailTemplateDlg() { RollbackOwnTransaction(EmailConnection); }

// Without a connection the dialog is never shown, and the caller sees the same result as after
// Cancel.
int TEmailTemplateDlg::exec() { return m_opened ? TProjectTemplateMenuBaseDlg::exec() : int(Rejected); }

// Gives 0 when the list is closed or has no rows, so the field is read only when there is a
// record. InsertField() and AddAttachment() take 0 as "no template" and do nothing.
int TEmailTemplateDlg::currentTemplateId() const {
  return EmailListSP->Active() && !EmailListSP->IsEmpty() ? EmailListSP->FieldByName(u"EmailTemplateID").AsInteger()
                                                          : 0;
}

// With no current template this asks for ID 0, so the procedure still runs and the grid does not
// keep the rows of the template shown before.
void TEmailTemplateDlg::openAttachments() { OpenWith(*AttachmentSP, {{"EmailTemplateID", currentTemplateId()}}); }

void TEmailTemplateDlg::RefreshAttachments() {
  // The row number has to be taken before the list is read again, because reopening loses the
  // position.
  const int row = AttachmentSP->RecNo();
  try {
    openAttachments();
    // The old row number is limited to the new count. With 5 rows and the last one removed, min(5,
    // 4) selects row 4; with row 2 removed, row 2 stays current and now shows the former third
    // document. A list with no current row or no rows is left alone.
    if (row > 0 && !AttachmentSP->IsEmpty())
      AttachmentSP->SetRecNo(std::min(row, AttachmentSP->RecordCount()));
  } catch (const Exception &) {
    // The list stays as it was; the change itself stands.
  }
}

void TEmailTemplateDlg::InsertField() {
  if (currentTemplateId() == 0)
    return;
  // The ID goes along with the memo, so the picker knows which template the fields are for.
  InsertFields(this, sfEmailTemplate, MessageMemo, currentTemplateId());
}

// Shared by adding and replacing. A database error ends the work and is shown here; other
// exceptions pass through to the caller, and then the list is not read again.
void TEmailTemplateDlg::changeAttachments(const std::function<void()> &work) {
  try {
    work();
  } catch (const EDatabaseError &e) {
    MessageDlg(QStringLiteral("Can not add document. ") + e.Message(), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK,
               this);
  }
  // Runs after a refusal as well: when the third of four documents is refused, the calls for the
  // first two have already been made, and the grid has to show what came of them.
  RefreshAttachments();
}

void TEmailTemplateDlg::AddAttachment() {
  // The ID is taken before the picker opens, so the documents go to the template that was current
  // when the button was pressed.
  const int templateId = currentTemplateId();
  if (templateId == 0)
    return;
  const std::vector<TPickedRecord> documents = PickRecords(this, QStringLiteral("TSelectDocumentDlg"));
  if (documents.empty())
    return;
  // One call for each document, in the order picked. The first call that throws leaves the loop,
  // so the documents after it are not tried.
  changeAttachments([&] {
    for (const TPickedRecord &document : documents)
      Session->Call("EmailTemplate_AddAttachment", {{"EmailTemplateID", templateId}, {"DocumentID", document.Key}});
  });
}

void TEmailTemplateDlg::RemoveAttachment() {
  if (AttachmentSP->IsEmpty())
    return;
  // Called without changeAttachments(), whose message speaks of adding a document. An error here
  // goes to the RunGuarded() around the click, and the refresh below is skipped.
  Session->Call("EmailTemplate_RemoveAttachment",
                {{"EmailTemplateAttachmentID", AttachmentSP->FieldByName(u"EmailTemplateAttachmentID").AsInteger()}});
  RefreshAttachments();
}

void TEmailTemplateDlg::ReplaceAttachment() {
  if (AttachmentSP->IsEmpty())
    return;
  // Remembered before the picker is shown, so the call changes this attachment wherever the list
  // stands afterwards.
  const int attachmentId = AttachmentSP->FieldByName(u"EmailTemplateAttachmentID").AsInteger();
  const std::optional<TPickedRecord> document =
      PickRecord(this, QStringLiteral("TSelectDocumentDlg"), {{QStringLiteral("SingleSelect"), true}});
  if (!document)
    return;
  changeAttachments([&] {
    Session->Call("EmailTemplate_UpdateAttachment",
                  {{"EmailTemplateAttachmentID", attachmentId}, {"DocumentID", document->Key}});
  });
}

// A failed SaveSession() leaves the dialog open with the edits still in it. Without a connection
// there is nothing to save, so OK then closes like Cancel.
void TEmailTemplateDlg::OkClicked() {
  if (!m_opened)
    return reject();
  if (SaveSession())
    accept();
}

void TEmailTemplateDlg::CancelClicked() {
  // The dialog is closed first, but the connection still exists after reject(), so the transaction
  // can be rolled back here without waiting for the destructor.
  reject();
  RollbackOwnTransaction(EmailConnection);
}
