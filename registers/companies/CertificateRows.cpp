/*
 * Adds certificate handling to a list of rows on a maintenance form: picking a document for the
 * current row, opening it, and marking it verified or not. The constructor declares the four
 * actions and ties them to the form's rights table, and changes in the rows then re-apply that
 * table. Each operation works on the current row and checks for itself that there is one.
 */
#include "CertificateRows.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DlgSelectDocument.h"
#include "Exceptions.h"
#include "MessageService.h"
#include "StateRightsTable.h"
#include "TemplateFrmMaintenance.h"

#include <QAction>

void HideExpiredRows(TADOStoredProc *rows, const QString &statusField) {
  rows->SetFiltered(true);
  // The filter names fields, which exist once the list has opened.
  ChainEvent(rows->AfterOpen, [statusField](TDataSet &ds) {
    // A filter that is already set is kept, also when the list is reopened. For a field named
    // Status the text reads Status <> 'Expired' or Status = null, the second half being there to
    // keep rows without a status.
    if (ds.Filter().isEmpty())
      ds.SetFilter(QStringLiteral("%1 <> 'Expired' or %1 = null").arg(statusField));
  });
}

TCertificateRows::TCertificateRows(TProjectTemplateMaintenanceFrm *form, TADOStoredProc *rows,
                                   TCertificateRowsDecl decl)
    : QObject(form), m_form(form), m_rows(rows), m_decl(std::move(decl)) {
  setObjectName(m_decl.Noun + QStringLiteral("Certificates"));
  AddCertificateAction = form->DeclareAction({.Name = QStringLiteral("Add%1CertificateAction").arg(m_decl.Noun),
                                              .Text = QStringLiteral("Add Certificate"),
                                              .Run = [this] { AddCertificate(); },
                                              .EnabledIn = InEditing});
  ViewCertificateAction = form->DeclareAction({.Name = QStringLiteral("View%1CertificateAction").arg(m_decl.Noun),
                                               .Text = QStringLiteral("View Certificate"),
                                               .Run = [this] { ViewCertificate(); }});
  VerifyAction = form->DeclareAction({.Name = QStringLiteral("Verify%1Action").arg(m_decl.Noun),
                                      .Text = QStringLiteral("Verify"),
                                      .Run = [this] { SetVerified(true); },
                                      .Category = m_decl.GridCategory});
  UnverifyAction = form->DeclareAction({.Name = QStringLiteral("Unverify%1Action").arg(m_decl.Noun),
                                        .Text = QStringLiteral("Unverify"),
                                        .Run = [this] { SetVerified(false); },
                                        .Category = m_decl.GridCategory});
  // The form's table is shared if it has one and declared otherwise; UpdateActions uses it without
  // a null test.
  TStateRightsTable *rights = form->Session->RightsTable() ? form->Session->RightsTable() : form->DeclareStateRights();
  // Reads the field without looking for a row, so hasRow() must stand before it in each condition
  // below.
  const auto verified = [this] { return m_rows->FieldByName(u"Verified").AsBoolean(); };
  rights->Add({{.Target = ViewCertificateAction,
                .Also = [this] { return hasRow() && !m_rows->FieldByName(u"DocumentID").IsNull(); }},
               {.Target = VerifyAction, .Also = [this, verified] { return hasRow() && !verified(); }},
               {.Target = UnverifyAction, .Also = [this, verified] { return hasRow() && verified(); }}});
  const auto update = [this](TDataSet &ds) {
    // While controls are disabled the cursor may pass over many rows, and the actions need not
    // follow each of them.
    if (!ds.ControlsDisabled())
      UpdateActions();
  };
  ChainEvent(m_rows->AfterOpen, update);
  ChainEvent(m_rows->AfterScroll, update);
  ChainEvent(m_rows->AfterPost, update);
  ChainEvent(m_rows->AfterClose, update);
}

bool TCertificateRows::hasRow() const {
  return m_rows->Active() && !m_rows->IsEmpty() && (!m_decl.Available || m_decl.Available());
}

void TCertificateRows::UpdateActions() { m_form->Session->RightsTable()->Apply(m_form->FormState); }

void TCertificateRows::AddCertificate() {
  // EnabledIn already limits the action to editing; the test here also covers a direct call.
  if (!hasRow() || m_form->FormState == fsBrowse)
    return;
  try {
    const std::optional<TPickedRecord> certificate =
        PickRecord(m_form, QStringLiteral("TSelectDocumentDlg"), {{QStringLiteral("FormName"), m_form->objectName()}});
    if (!certificate)
      return;
    // A row already being edited is left so, and its other pending changes are posted along with
    // the document.
    if (m_rows->State() == TDataSetState::dsBrowse)
      m_rows->Edit();
    m_rows->FieldByName(u"DocumentID").SetValue(certificate->Key);
    m_rows->Post();
  } catch (const EAbort &) {
    // Caught ahead of the general handler, so an abort goes on to the caller without a message
    // box.
    throw;
  } catch (const std::exception &e) {
    MessageDlg(tr("Can not add/Change certificate. ") + ErrorText(e), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK,
               m_form);
  }
}

void TCertificateRows::ViewCertificate() {
  if (hasRow() && !m_rows->FieldByName(u"DocumentID").IsNull())
    MainDM->OpenDocument(m_rows->FieldByName(u"DocumentID").AsLargeInt(), true);
}

void TCertificateRows::SetVerified(bool verified) {
  if (!hasRow())
    return;
  m_rows->CheckBrowseMode();
  // Asked only when verifying, and before Edit, so a refusal leaves the row untouched.
  if (verified && m_decl.ConfirmVerify && !m_decl.ConfirmVerify(*m_rows))
    return;
  m_rows->Edit();
  m_rows->FieldByName(u"Verified").SetValue(verified);
  // Taking the verification back also clears who gave it.
  m_rows->FieldByName(u"VerifiedBy").SetValue(verified ? MainDM->GetCompanyContactID() : QVariant());
  m_rows->Post();
  if (verified && m_decl.AfterVerify)
    m_decl.AfterVerify(*m_rows);
  // Status and names as the server shows them, on the same row.
  m_rows->Refresh();
}
