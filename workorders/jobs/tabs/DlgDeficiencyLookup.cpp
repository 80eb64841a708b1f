/*
 * Lists the deficiencies for one asset, finds them by code and hands the texts of the current one
 * to a callback. The caller runs LoadAsset and sets Chosen before showing the dialog. The grid and
 * the two memos share one data set, so moving its current row, by click or by search, changes the
 * texts beside it, and OK takes that same row.
 */
#include "DlgDeficiencyLookup.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "FieldBindings.h"
#include "FormBuilder.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

TDeficiencyLookupDlg::TDeficiencyLookupDlg(TADOConnection *connection, QWidget *parent)
    : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TDeficiencyLookupDlg"));
  setWindowTitle(tr("Deficiency lookup"));
  DeficiencySP = NewStoredProc(this, "DeficiencySP", "JobAsset_ListDeficiency_ByAssetID", connection);
  DeficiencyGrid = Parts().Grid({.Name = S("DeficiencyGrid"),
                                 .DataSet = DeficiencySP,
                                 .Columns = {{S("DeficiencyCode"), 100, S("Code")}, {S("Item"), 220, S("Item")}}});
  DeficiencyGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  DeficiencyGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

  CodeSearchEdit = new QLineEdit(Body());
  CodeSearchEdit->setObjectName(S("CodeSearchEdit"));
  // textEdited reports only what the user types, so setting the text from code starts no search.
  connect(CodeSearchEdit, &QLineEdit::textEdited, this, [this](const QString &text) { SearchCode(text); });
  auto *codeCaption = new QLabel(tr("Code"), Body());
  codeCaption->setBuddy(CodeSearchEdit);

  // The comment and the action of the current deficiency, read only.
  auto *bindings = new TFieldBindings(DeficiencySP, this);
  bindings->SetReadOnly(true);
  TFormFields f(*bindings, Body());
  const TBoundField comment = f.Memo(S("Comment"), QString(), S("CommentMemo"));
  const TBoundField action = f.Memo(S("Action"), QString(), S("ActionMemo"));
  CommentMemo = comment.As<QPlainTextEdit>();
  ActionMemo = action.As<QPlainTextEdit>();
  DeficiencyPageControl = new QTabWidget(Body());
  DeficiencyPageControl->setObjectName(S("DeficiencyPageControl"));
  DeficiencyPageControl->addTab(Column{comment}.Page(S("CommentTS")), tr("Comment"));
  DeficiencyPageControl->addTab(Column{action}.Page(S("ActionTS")), tr("Action"));

  Row{Column{Row{codeCaption, CodeSearchEdit, st}, DeficiencyGrid}, DeficiencyPageControl}.AttachTo(Body());
  resize(760, 420);
}

void TDeficiencyLookupDlg::LoadAsset(const QVariant &AssetID) {
  // Null is passed on as null, because converting it to a number would ask for asset 0 instead.
  OpenWith(*DeficiencySP, {{S("AssetID"), AssetID.isNull() ? QVariant() : QVariant(AssetID.toLongLong())}});
}

void TDeficiencyLookupDlg::SearchCode(const QString &text) {
  if (text.isEmpty() || !DeficiencySP->Active())
    return;
  // Typing "ab" moves to the first code such as "AB10". Emptying the edit leaves the current row
  // where the last search put it.
  DeficiencySP->Locate(S("DeficiencyCode"), text, loCaseInsensitive | loPartialKey);
}

void TDeficiencyLookupDlg::OkClicked() {
  // The tests run from left to right, so the fields are read only when there is a current row and
  // a callback is set. With no callback, OK simply closes the dialog.
  if (DeficiencySP->Active() && !DeficiencySP->IsEmpty() && Chosen &&
      !Chosen(DeficiencySP->FieldByName(u"Comment").AsString(), DeficiencySP->FieldByName(u"Action").AsString()))
    return;
  accept();
}

void TDeficiencyLookupDlg::showEvent(QShowEvent *event) {
  TProjectTemplateMenuBaseDlg::showEvent(event);
  CodeSearchEdit->setFocus();
}
