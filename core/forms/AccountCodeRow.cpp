/*
 * Lays out the account drop-down, its picker and a read-only code panel side by side and lets a
 * program option decide which of them shows. Build makes the widgets, ShowAsOptionSays sets their
 * visibility, and ShowCode fills the panel. Call them in that order, since ShowCode goes by the
 * visibility set before it.
 */
#include "AccountCodeRow.h"

#include "DMMain.h"
#include "DataSet.h"
#include "FormBuilder.h"
#include "TemplateFrmMaintenance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TAccountCodeRow TAccountCodeRow::Build(QWidget *owner, const FormBuilder::TBoundField &account) {
  TAccountCodeRow row;
  row.Editor = account.Editor;
  row.Picker = account.Picker;
  row.Caption = new QLabel(QObject::tr("Account"), owner);
  row.Caption->setObjectName(QStringLiteral("AccountCaption"));
  row.CodePanel = new QLabel(owner);
  row.CodePanel->setObjectName(QStringLiteral("AccountPnl"));
  row.CodePanel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row.CodePanel->setFrameShape(QFrame::StyledPanel);
  // One line high, as the drop-down it stands in for, however much room the
  // page has to spare; empty (no code yet) it stays as high as a line edit
  // instead of shrinking to its frame.
  row.CodePanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The temporary line edit lives only for this statement and lends its height in the current
  // style and font.
  row.CodePanel->setMinimumHeight(QLineEdit(owner).sizeHint().height());
  row.Row = new QWidget(owner);
  row.Row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto *box = new QHBoxLayout(row.Row);
  box->setContentsMargins(0, 0, 0, 0);
  // The editor and the panel have the same stretch; as ShowAsOptionSays hides one of them, the
  // other gets the full width. Adding them to the layout also makes them children of Row.
  box->addWidget(account.Editor, 1);
  box->addWidget(account.Picker);
  box->addWidget(row.CodePanel, 1);
  return row;
}

void TAccountCodeRow::ShowAsOptionSays() const {
  // The setting is read at each call, so calling this again after the option has changed swaps the
  // widgets.
  const bool editAccount = ProgramOptionIsOn(MainDM->GetProgramSetting(QStringLiteral("EditAccount")));
  for (QWidget *w : {Editor, Picker})
    if (w)
      w->setVisible(editAccount);
  CodePanel->setVisible(!editAccount);
}

void TAccountCodeRow::ShowCode(const TDataSet &record, bool hasRecord, const QString &companyField) const {
  // isHidden tells whether the panel itself was hidden, not whether it is on screen, so a panel on
  // a page not yet shown still gets its text.
  if (!CodePanel || CodePanel->isHidden())
    return;
  const auto key = [&record](const QString &field) { return record.FieldByName(field).AsInteger(); };
  // The record's fields are read only when hasRecord is true; otherwise the conditional goes
  // straight to the empty text.
  CodePanel->setText(hasRecord ? MainDM->CalculateAccountCode(key(QStringLiteral("ServiceTypeID")), key(QStringLiteral("SiteID")),
                                                              key(companyField), key(QStringLiteral("CompanyTenantID")))
                               : QString());
}
