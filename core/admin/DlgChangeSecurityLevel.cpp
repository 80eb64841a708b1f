/*
 * Asks for the name of a security group and, for a new one, the group whose rights it copies at
 * the start. SetInserting switches between the two uses by showing or hiding the list and changing
 * the height. The list is read when inserting starts and again at each drop-down, on the
 * connection the caller passed in.
 */
#include "DlgChangeSecurityLevel.h"

#include "ADODataSet.h"
#include "FormBuilder.h"

#include <QLayout>
#include <QLineEdit>

void TSecurityLevelComboBox::showPopup() {
  // The hook runs before the base class opens the list, so the popup is already filled with the
  // fresh items.
  if (BeforeDropDown)
    BeforeDropDown();
  QComboBox::showPopup();
}

TChangeSecurityLevelDlg::TChangeSecurityLevelDlg(TADOConnection *connection, QWidget *parent)
    : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("ChangeSecurityLevelDlg"));
  setWindowTitle(tr("Change Security Group"));
  setProperty("HelpContext", HelpContext);

  BasedOnSP = NewStoredProc(this, "BasedOnSP", "Security_SecurityLevels_NoUserID", connection);

  GroupName = new QLineEdit(Body());
  GroupName->setObjectName(QStringLiteral("GroupName"));
  GroupName->setMaxLength(30);
  BasedOn = new TSecurityLevelComboBox(Body());
  BasedOn->setObjectName(QStringLiteral("BasedOn"));
  BasedOn->BeforeDropDown = [this] { RunGuarded(this, [this] { LoadBasedOnList(); }); };
  BasedOnPanel = FormBuilder::Form{tr("Based On"), BasedOn}.Page(QStringLiteral("BasedOnPanel"), Body());
  BasedOnPanel->layout()->setContentsMargins(0, 0, 0, 0);
  FormBuilder::Column{FormBuilder::Form{tr("Group Name"), GroupName}, BasedOnPanel, FormBuilder::st}.AttachTo(Body());
  Body()->layout()->setContentsMargins(8, 8, 8, 0);
  Body()->layout()->setSpacing(4);

  setFixedWidth(300);
  // Starts in the renaming state; a caller that adds a group calls SetInserting(true) before
  // showing the dialog.
  SetInserting(false);
}

void TChangeSecurityLevelDlg::SetInserting(bool inserting) {
  BasedOnPanel->setVisible(inserting);
  setFixedHeight(inserting ? InsertingHeight : EditingHeight);
  if (inserting)
    LoadBasedOnList();
}

void TChangeSecurityLevelDlg::LoadBasedOnList() {
  // The choice is taken before clear(), which would lose it.
  const QVariant chosen = BasedOnSecurityLevel();
  BasedOn->clear();
  // The empty entry: no level, the new group starts without rights.
  BasedOn->addItem(QString(), QVariant());
  BasedOnSP->Close();
  BasedOnSP->Open();
  for (BasedOnSP->First(); !BasedOnSP->Eof(); BasedOnSP->Next())
    BasedOn->addItem(BasedOnSP->FieldByName(u"SecurityLevelDescription").AsString(),
                     BasedOnSP->FieldByName(u"SecurityLevel").Value());
  // findData gives -1 when the chosen group no longer exists; the empty entry at index 0 is then
  // selected.
  const int index = chosen.isNull() ? 0 : BasedOn->findData(chosen);
  BasedOn->setCurrentIndex(index < 0 ? 0 : index);
}

QVariant TChangeSecurityLevelDlg::BasedOnSecurityLevel() const {
  // isVisibleTo asks whether the panel would show with the dialog, not whether it is on screen.
  // Callers read the choice after exec has closed the dialog, when plain isVisible would be false
  // and the choice lost.
  if (!BasedOnPanel->isVisibleTo(const_cast<TChangeSecurityLevelDlg *>(this)) || BasedOn->currentIndex() < 0)
    return QVariant();
  return BasedOn->currentData();
}
