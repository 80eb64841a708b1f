#include "DlgChangeSecurityLevel.h"

#include "ADODataSet.h"
#include "Exceptions.h"
#include "MessageService.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

void TSecurityLevelComboBox::showPopup() {
  if (BeforeDropDown)
    BeforeDropDown();
  QComboBox::showPopup();
}

TChangeSecurityLevelDlg::TChangeSecurityLevelDlg(TADOConnection *connection, QWidget *parent)
    : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("ChangeSecurityLevelDlg"));
  setWindowTitle(tr("Change Security Group"));
  setProperty("HelpContext", HelpContext);

  BasedOnSP = new TADOStoredProc(this);
  BasedOnSP->setObjectName(QStringLiteral("BasedOnSP"));
  BasedOnSP->SetProcedureName(QStringLiteral("Security_SecurityLevels_NoUserID"));
  BasedOnSP->SetConnection(connection);

  GroupName = new QLineEdit(Body());
  GroupName->setObjectName(QStringLiteral("GroupName"));
  GroupName->setMaxLength(30);

  BasedOnPanel = new QWidget(Body());
  BasedOnPanel->setObjectName(QStringLiteral("BasedOnPanel"));
  BasedOn = new TSecurityLevelComboBox(BasedOnPanel);
  BasedOn->setObjectName(QStringLiteral("BasedOn"));
  BasedOn->BeforeDropDown = [this] {
    try {
      LoadBasedOnList();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
      MessageDlg(e.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    }
  };

  auto *nameRow = new QFormLayout;
  nameRow->setContentsMargins(0, 0, 0, 0);
  nameRow->addRow(new QLabel(tr("Group Name"), Body()), GroupName);
  auto *basedOnRow = new QFormLayout(BasedOnPanel);
  basedOnRow->setContentsMargins(0, 0, 0, 0);
  basedOnRow->addRow(new QLabel(tr("Based On"), BasedOnPanel), BasedOn);
  auto *body = new QVBoxLayout(Body());
  body->setContentsMargins(8, 8, 8, 0);
  body->setSpacing(4);
  body->addLayout(nameRow);
  body->addWidget(BasedOnPanel);
  body->addStretch();

  setFixedWidth(300);
  SetInserting(false);
}

void TChangeSecurityLevelDlg::SetInserting(bool inserting) {
  BasedOnPanel->setVisible(inserting);
  setFixedHeight(inserting ? InsertingHeight : EditingHeight);
  if (inserting)
    LoadBasedOnList();
}

void TChangeSecurityLevelDlg::LoadBasedOnList() {
  const QVariant chosen = BasedOnSecurityLevel();
  BasedOn->clear();
  // The empty entry: no level, the new group starts without rights.
  BasedOn->addItem(QString(), QVariant());
  BasedOnSP->Close();
  BasedOnSP->Open();
  for (BasedOnSP->First(); !BasedOnSP->Eof(); BasedOnSP->Next())
    BasedOn->addItem(BasedOnSP->FieldByName(u"SecurityLevelDescription").AsString(),
                     BasedOnSP->FieldByName(u"SecurityLevel").Value());
  const int index = chosen.isNull() ? 0 : BasedOn->findData(chosen);
  BasedOn->setCurrentIndex(index < 0 ? 0 : index);
}

QVariant TChangeSecurityLevelDlg::BasedOnSecurityLevel() const {
  if (!BasedOnPanel->isVisibleTo(const_cast<TChangeSecurityLevelDlg *>(this)) || BasedOn->currentIndex() < 0)
    return QVariant();
  return BasedOn->currentData();
}
