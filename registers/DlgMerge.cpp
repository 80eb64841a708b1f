/*
 * Merges one company, contact or site into another, chosen from two combo boxes that share a
 * single list. SetMergeType picks the kind, which decides the list's procedure, the key and text
 * columns, and the rights that govern OK. For contacts the list also depends on the company set by
 * SetCompanyID. OK checks the pair, asks for confirmation, runs the server's merge and records the
 * two keys.
 */
#include "DlgMerge.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QApplication>
#include <QPushButton>

using namespace FormBuilder;

TMergeDlg::TMergeDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("TMergeDlg"));
  ListSP = NewStoredProc(this, "ListSP", "Company_List_All", MainDM->ADOConnection);
  MergeSP = NewStoredProc(this, "MergeSP", "Action_MergeRecord", MainDM->ADOConnection);
  Master = new TLookupComboBox(Body());
  Master->setObjectName(QStringLiteral("Master"));
  Merging = new TLookupComboBox(Body());
  Merging->setObjectName(QStringLiteral("Merging"));
  for (TLookupComboBox *combo : {Master, Merging})
    combo->setMinimumWidth(75 * 6);
  TemplateOkBtn->setText(tr("&OK"));
  Column{tr("Select the Master Record"), Master, tr("Select the Record to be Merged"), Merging}.AttachTo(Body());
  // A merge is the right of the form's command that opens the dialog for
  // the kind merged (SetMergeType names the form).
  const auto merging = [this](bool contacts) { return [this, contacts] { return (m_type == mtContact) == contacts; }; };
  // Both entries govern the same button, and their conditions are opposites, so exactly one
  // applies. For a site, merging(false) compares false with false and holds, while merging(true)
  // does not.
  Enabling = DeclareEnabling(this, {{.Target = TemplateOkBtn, .Rights = {S("MergeAction")}, .Also = merging(false)},
                                    {.Target = TemplateOkBtn, .Rights = {S("MergeContactAction")}, .Also = merging(true)}});
}

void TMergeDlg::openList() {
  struct Source {
    const char *procedure, *key, *text;
  };
  // Anything other than a contact or a site falls through to the company list.
  const Source source = m_type == mtContact ? Source{"CompanyContact_List_ByCompanyID", "CompanyContactID", "C_ContactName"}
                        : m_type == mtSite  ? Source{"Site_List_All", "SiteID", "C_SiteName"}
                                            : Source{"Company_List_All", "CompanyID", "C_CompanyName"};
  // The list is closed before its procedure changes, since the three kinds return different
  // columns.
  ListSP->Close();
  ListSP->SetProcedureName(QString::fromLatin1(source.procedure));
  if (m_type == mtContact)
    SetInputs(*ListSP, {{S("CompanyID"), m_companyId}});
  ListSP->Open();
  // The key and text columns differ by kind, so both boxes are bound again after each open.
  for (TLookupComboBox *combo : {Master, Merging})
    combo->SetListSource(ListSP, QString::fromLatin1(source.key), {QString::fromLatin1(source.text)});
}

void TMergeDlg::SetMergeType(int MergeType) {
  if (MergeType == mtCompany) {
    setWindowTitle(tr("Merge Company"));
  } else if (MergeType == mtContact) {
    setWindowTitle(tr("Merge Contact"));
  } else if (MergeType == mtSite) {
    setWindowTitle(tr("Merge Site"));
  } else {
    // An unknown kind leaves the title, rights and list as they were.
    return;
  }
  // Set before the two calls below: the OK button's conditions and openList both read m_type.
  m_type = MergeType;
  // Companies and contacts share one form's rights, which is why the conditions in the constructor
  // must tell them apart.
  Enabling->SetRightsOf(MergeType == mtSite ? S("TSiteDetailsFrm") : S("TCompanyDetailsFrm"));
  RunGuarded(this, [this] { openList(); });
}

// May come before or after SetMergeType: the company is kept for a later contact list, and a
// contact list already chosen is read again.
void TMergeDlg::SetCompanyID(int CompanyID) {
  m_companyId = CompanyID;
  if (m_type == mtContact)
    RunGuarded(this, [this] { openList(); });
}

void TMergeDlg::SetKeys(const QVariant &master, const QVariant &merged) {
  Master->SetKeyValue(master);
  Merging->SetKeyValue(merged);
}

void TMergeDlg::OkClicked() {
  // The dialog closes after OK whatever the merge did.
  RunGuarded(this, [this] { merge(); });
  accept();
}

void TMergeDlg::merge() {
  // A pair that cannot be merged is refused before the user is asked to
  // confirm an irreversible merge.
  if (Master->KeyValue().toString() == Merging->KeyValue().toString()) {
    MessageDlg(tr("Cannot Merge the same Record"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    return;
  }
  // Two empty boxes compare equal and have already ended above, so this catches the case where
  // just one is empty.
  if (Master->KeyValue().isNull() || Merging->KeyValue().isNull())
    throw Exception(tr("Select both the master record and the record to be merged."));
  if (MessageDlg(tr("You are about to permanently Merge these records. This is an irreversible action.\r\n"
                    "Do you wish to continue?"),
                 TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, this) != mrOk)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // The direction matters: the record in Merging goes into the one in Master.
    SetInputs(*MergeSP, {{S("Type"), m_type}, {S("From"), Merging->KeyValue()}, {S("To"), Master->KeyValue()}});
    MergeSP->ExecProc();
    // Recorded only once the procedure has returned without an exception. The keys are taken
    // before Merging is cleared below, or m_from would be lost.
    m_merged = true;
    m_from = Merging->KeyValue().toInt();
    m_to = Master->KeyValue().toInt();
    Merging->SetKeyValue(QVariant());
    // Both boxes draw on ListSP, so one requery refreshes the choices of each.
    ListSP->Requery();
  } catch (...) {
    // The override cursor is a stack, so each way out must pop it once. The exception is passed on
    // to the guard in OkClicked.
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}
