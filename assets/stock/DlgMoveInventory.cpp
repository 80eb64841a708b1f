/*
 * Runs two modal dialogs that change stock, one moving a quantity to another store position and
 * one adjusting the stock of a position. RunInventoryMove and RunInventoryAdjustment build the
 * dialog and give it an Apply callback; OkClicked checks the input, calls Apply and closes the
 * dialog on true alone. A refused call thus leaves the dialog open with its entries. After
 * acceptance the caller's refresh runs, and its failure is told apart from a failure of the change
 * itself.
 */
#include "DlgMoveInventory.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "LookupComboBox.h"
#include "MessageService.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

using namespace FormBuilder;

namespace {


// The positions with their stores, on the main connection.
TADOStoredProc *PositionList(QObject *owner) {
  TADOStoredProc *list = NewStoredProc(owner, "ListStoreSP", "LU_StorePositions_All", MainDM->ADOConnection);
  // A failed opening is caught here, so the dialog is still built, and the list is returned all
  // the same.
  RunGuarded(qobject_cast<QWidget *>(owner), [list] {
    list->Close();
    list->Open();
  });
  return list;
}

TLookupComboBox *PositionCombo(QWidget *parent, TADOStoredProc *list) {
  auto *combo = new TLookupComboBox(parent);
  combo->setObjectName(S("StorePositionLuCmb"));
  combo->SetListSource(list, S("StorePositionID"), {S("PositionName"), S("StoreDesc")});
  combo->setMinimumWidth(320);
  return combo;
}

// A quantity with up to four decimals; nothing else can be typed.
QLineEdit *AmountField(QWidget *parent) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(S("AmountEdit"));
  edit->setAlignment(Qt::AlignRight);
  // Every part of the pattern is optional, so an empty text, a lone minus or a lone point can also
  // be entered; TypedAmount therefore still has to deal with text that is no number.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(S("-?[0-9]{0,12}([.][0-9]{0,4})?")), edit));
  edit->setText(S("0.00"));
  return edit;
}

std::optional<TMoney> TypedAmount(const QLineEdit *edit) {
  // An empty text counts as zero, while no value at all means that the text could not be parsed.
  // Callers treat the two differently.
  const QString text = edit->text().trimmed();
  if (text.isEmpty())
    return TMoney();
  return TMoney::Parse(text);
}

int Position(const TLookupComboBox *combo) {
  // 0 stands for no position chosen, and OkClicked refuses it in both dialogs.
  const QVariant key = combo->KeyValue();
  return key.isNull() ? 0 : key.toInt();
}

// The form whose command opens a stock dialog: its parent.
QString OpenerForm(const QWidget *parent) {
  return parent ? QString::fromLatin1(parent->metaObject()->className()) : QString();
}

QString Shown(TMoney amount) {
  // Two places at least, the four kept when there are more.
  QString text = amount.ToString();
  // Stops when two digits follow the point: 5.0000 becomes 5.00, while 2.1250 becomes 2.125
  // because the loop ends at the first digit that is not zero.
  while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
    text.chop(1);
  return text;
}

} // namespace

// --- move --------------------------------------------------------------------------------

TMoveInventoryDlg::TMoveInventoryDlg(QWidget *parent) : TTemplateMenuBaseDlg(parent) {
  setObjectName(S("TMoveInventoryDlg"));
  setWindowTitle(tr("Move Inventory"));
  ListStoreSP = PositionList(this);
  StorePositionLuCmb = PositionCombo(Body(), ListStoreSP);
  AmountEdit = AmountField(Body());
  FormBuilder::Form{S("Move To Store Position"), StorePositionLuCmb, br, S("Amount To Move"), AmountEdit, br, st}
      .AttachTo(Body());
  // Opened by the stock item's or the store's command, on that form.
  DeclareEnabling(this, OpenerForm(parent), {{.Target = TemplateOkBtn, .Rights = {S("MoveInventoryAction")}}});
  resize(460, 160);
}

void TMoveInventoryDlg::SetAmount(TMoney Amount) { AmountEdit->setText(Shown(Amount)); }

std::optional<TMoney> TMoveInventoryDlg::GetAmount() const { return TypedAmount(AmountEdit); }

int TMoveInventoryDlg::GetStorePositionID() const { return Position(StorePositionLuCmb); }

void TMoveInventoryDlg::OkClicked() {
  if (GetStorePositionID() == 0) {
    MessageDlg(tr("Please select store position to move inventory to and try again."), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  // Without an Apply the dialog simply accepts. With one, false keeps it open so that the entry
  // can be corrected and OK pressed again.
  if (!Apply || Apply())
    accept();
}

// --- adjustment --------------------------------------------------------------------------

TInventoryAdjustmentDlg::TInventoryAdjustmentDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TInventoryAdjustmentDlg"));
  setWindowTitle(tr("Inventory Adjustment"));
  ListStoreSP = PositionList(this);
  StorePositionLuCmb = PositionCombo(Body(), ListStoreSP);
  AmountEdit = AmountField(Body());
  NoteEdit = new QPlainTextEdit(Body());
  NoteEdit->setObjectName(S("NoteEdit"));
  FormBuilder::Form{S("Store Position"), StorePositionLuCmb, br, S("Adjustment Value"), AmountEdit, br, S("Notes"),
                    NoteEdit}
      .AttachTo(Body());
  DeclareEnabling(this, OpenerForm(parent), {{.Target = TemplateOkBtn, .Rights = {S("AdjustInventoryAction")}}});
  resize(480, 300);
}

std::optional<TMoney> TInventoryAdjustmentDlg::GetAmount() const { return TypedAmount(AmountEdit); }

int TInventoryAdjustmentDlg::GetStorePositionID() const { return Position(StorePositionLuCmb); }

QString TInventoryAdjustmentDlg::GetNotes() const { return NoteEdit->toPlainText(); }

void TInventoryAdjustmentDlg::OkClicked() {
  // Collects every problem before showing one message, so all can be mended in one go.
  QString problems;
  if (GetStorePositionID() == 0)
    problems += tr("- Please select store position") + S("\r\n");
  // Text that cannot be parsed and a zero are reported differently; an emptied field falls under
  // zero. A negative value passes, so an adjustment can go either way.
  const std::optional<TMoney> amount = GetAmount();
  if (!amount)
    problems += tr("- Adjustment value is not a number") + S("\r\n");
  else if (*amount == TMoney())
    problems += tr("- Adjustment value must not be zero") + S("\r\n");
  // Blanks alone do not count as notes, but the text is passed on untrimmed.
  if (GetNotes().trimmed().isEmpty())
    problems += tr("- Notes can not be blank") + S("\r\n");
  if (!problems.isEmpty()) {
    MessageDlg(tr("Please fix the following and try again;\r\n\r\n") + problems, TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK, this);
    return;
  }
  if (!Apply || Apply())
    accept();
}

// --- running them ------------------------------------------------------------------------

namespace {

// After a change that is committed: the lists read again, a failure told as
// such (the change stands).
void RefreshAfterCommit(QWidget *owner, const std::function<void()> &refresh) {
  // EAbort is caught apart from other exceptions and shows nothing. Either way control returns to
  // the caller, whose success message still follows because the change stands.
  try {
    refresh();
  } catch (const EAbort &) {
  } catch (const std::exception &error) {
    MessageDlg(QObject::tr("The change was saved, but the lists could not be read again: ") + ErrorText(error) +
                   QObject::tr("\r\nRefresh the form before changing this stock again."),
               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, owner);
  }
}

// Runs a stock procedure on the main connection; a refusal is said in
// failure's words with the server's reason after them, and is false.
bool RunStockCall(QWidget *dialog, const QString &procedure, TProcCall::Inputs inputs, const QString &failure) {
  try {
    // The result tells Apply whether the dialog may close, so exceptions of these kinds end here
    // as false. EAbort gives false without a message.
    Call(*MainDM->ADOConnection, procedure, inputs);
    return true;
  } catch (const EAbort &) {
    return false;
  } catch (const std::exception &error) {
    MessageDlg(failure + S("\r\n\r\n") + ErrorText(error), TMsgDlgType::mtError, TMsgDlgBtn::mbOK, dialog);
    return false;
  }
}

} // namespace

void RunInventoryMove(QWidget *owner, int InventoryID, int FromStorePositionID, const QVariant &QtyOnHand,
                      const std::function<void()> &refresh) {
  // Stays zero for a null or unreadable quantity, which the check below refuses. A TMoney is taken
  // as it is and other types go through their text.
  TMoney onHand;
  if (QtyOnHand.canConvert<TMoney>() && QtyOnHand.userType() == qMetaTypeId<TMoney>())
    onHand = QtyOnHand.value<TMoney>();
  else if (!QtyOnHand.isNull())
    onHand = TMoney::Parse(QtyOnHand.toString()).value_or(TMoney());
  if (onHand <= TMoney()) {
    MessageDlg(QObject::tr("No inventory to move. Please select store position with at lease one quantity on hand."),
               TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, owner);
    return;
  }
  TMoveInventoryDlg dialog(owner);
  dialog.SetAmount(onHand);
  // The dialog is captured by reference, which holds because it lives on this stack frame until
  // exec has returned. The amount is read when OK is pressed, so an edited value counts and not
  // the preset one.
  dialog.Apply = [&dialog, InventoryID, FromStorePositionID] {
    const QString failure = QObject::tr("Move inventory failed.");
    const std::optional<TMoney> amount = dialog.GetAmount();
    if (!amount) {
      MessageDlg(failure + S("\r\n\r\n") + QObject::tr("The amount to move is not a number."), TMsgDlgType::mtError,
                 TMsgDlgBtn::mbOK, &dialog);
      return false;
    }
    return RunStockCall(&dialog, S("Inventory_MoveBetweenStore"),
                        {{S("InventoryID"), InventoryID},
                         {S("FromStorePositionID"), FromStorePositionID},
                         {S("ToStorePositionID"), dialog.GetStorePositionID()},
                         {S("Total"), QVariant::fromValue(*amount)}},
                        failure);
  };
  if (dialog.exec() != QDialog::Accepted)
    return;
  RefreshAfterCommit(owner, refresh);
  MessageDlg(QObject::tr("Inventory moved successfully."), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, owner);
}

void RunInventoryAdjustment(QWidget *owner, int InventoryID, const std::function<void()> &refresh) {
  TInventoryAdjustmentDlg dialog(owner);
  dialog.Apply = [&dialog, InventoryID] {
    // The fallback to zero is not reached from OkClicked, which refuses an unreadable amount
    // before it calls Apply.
    return RunStockCall(&dialog, S("Inventory_StockAdjustment"),
                        {{S("InventoryID"), InventoryID},
                         {S("StorePositionID"), dialog.GetStorePositionID()},
                         {S("Total"), QVariant::fromValue(dialog.GetAmount().value_or(TMoney()))},
                         {S("Note"), dialog.GetNotes()}},
                        QObject::tr("Inventory adjustment failed."));
  };
  if (dialog.exec() != QDialog::Accepted)
    return;
  RefreshAfterCommit(owner, refresh);
  ShowMessage(QObject::tr("Inventory adjustment completed successfully."), owner);
}
