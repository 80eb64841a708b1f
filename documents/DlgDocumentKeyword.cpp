/*
 * Lists keywords with a check box each, read once from a stored procedure while the dialog is
 * built. The check states in the list are the only record of the choice: SetKeywords, CheckAll and
 * the user change them, and GetKeywords turns them back into text.
 */
#include "DlgDocumentKeyword.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DocumentKeywords.h"
#include "FormBuilder.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

TDocumentKeywordDlg::TDocumentKeywordDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(QStringLiteral("DocumentKeywordDlg"));
  setWindowTitle(QStringLiteral("Keyword"));
  KeywordLB = new QListWidget(Body());
  KeywordLB->setObjectName(QStringLiteral("KeywordLB"));
  KeywordMenu = new QMenu(KeywordLB);
  CheckAllAction = DeclareAction(
      {.Name = QStringLiteral("CheckAllAction"), .Text = QStringLiteral("Check All"), .Run = [this] { CheckAll(true); }});
  UncheckAllAction = DeclareAction({.Name = QStringLiteral("UncheckAllAction"),
                                    .Text = QStringLiteral("Uncheck All"),
                                    .Run = [this] { CheckAll(false); }});
  KeywordMenu->addActions({CheckAllAction, UncheckAllAction});
  KeywordLB->setContextMenuPolicy(Qt::CustomContextMenu);
  // A list widget reports this position in the coordinates of its viewport, so the viewport does
  // the mapping to the screen.
  connect(KeywordLB, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { KeywordMenu->popup(KeywordLB->viewport()->mapToGlobal(at)); });
  FormBuilder::Column{KeywordLB}.AttachTo(Body());
  resize(300, 340);

  KeywordListSP = NewStoredProc(this, "KeywordListSP", "Document_ListKeyword;1", MainDM->ADOConnection);
  KeywordListSP->Open();
  for (KeywordListSP->First(); !KeywordListSP->Eof(); KeywordListSP->Next()) {
    auto *item = new QListWidgetItem(KeywordListSP->FieldByName(u"Keyword").AsString(), KeywordLB);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Qt draws no check box for an item without a check state; the flag alone is not enough.
    item->setCheckState(Qt::Unchecked);
  }
  KeywordListSP->Close();
  FormCreate();
}

// Only adds ticks: those already set stay, and a word missing from the list is passed over. Case
// is ignored, so "tax" ticks "Tax".
void TDocumentKeywordDlg::SetKeywords(const QString &Text) {
  const QStringList wanted = SplitKeywords(Text);
  for (int i = 0; i < KeywordLB->count(); ++i)
    if (wanted.contains(KeywordLB->item(i)->text(), Qt::CaseInsensitive))
      KeywordLB->item(i)->setCheckState(Qt::Checked);
}

// Returns the list's own spelling, whatever was given to SetKeywords; with nothing ticked the text
// is empty.
QString TDocumentKeywordDlg::GetKeywords() const {
  QStringList ticked;
  for (int i = 0; i < KeywordLB->count(); ++i)
    if (KeywordLB->item(i)->checkState() == Qt::Checked)
      ticked << KeywordLB->item(i)->text();
  return ticked.join(QStringLiteral(", "));
}

void TDocumentKeywordDlg::CheckAll(bool checked) {
  for (int i = 0; i < KeywordLB->count(); ++i)
    KeywordLB->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
