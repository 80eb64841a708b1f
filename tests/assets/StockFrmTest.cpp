// The stock item and store forms and the stock dialogs on a real server:
// pages counted, moves refused and made (kept whatever the edit does),
// the adjustment's list of problems, a position in use, and the stock line
// dialog working inside its caller's transaction.

#include "StockFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DlgAccountSelect.h"
#include "DlgInventory.h"
#include "DlgMoveInventory.h"
#include "DlgServiceTypeSelect.h"
#include "Exceptions.h"
#include "FrmInventoryDetails.h"
#include "FrmStoreDetails.h"
#include "FormRegistry.h"
#include "LookupComboBox.h"
#include "PgResult.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Registers the two forms by class name before a test opens one, because Item and Store ask for
// them by that name. TearDown takes the names out again, so that a later test starts without them,
// and does so before the base fixture is torn down.
class StockFrmTest : public StockTest {
protected:
  void SetUp() override {
    StockTest::SetUp();
    RegisterInventoryForms();
    RegisterStoreForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TInventoryDetailsFrm"));
    UnregisterFormClass(QStringLiteral("TStoreDetailsFrm"));
    StockTest::TearDown();
  }
  TInventoryDetailsFrm *Item(int key) {
    return Open<TInventoryDetailsFrm>(QStringLiteral("TInventoryDetailsFrm"), key);
  }
  TStoreDetailsFrm *Store(int key) { return Open<TStoreDetailsFrm>(QStringLiteral("TStoreDetailsFrm"), key); }
  // Goes from the page to its index, so a test checks the count in a caption without depending on
  // the order of the tabs.
  static QString TabText(TProjectTemplateMaintenanceFrm &form, QWidget *page) {
    return form.DetailsPageControl->tabText(form.DetailsPageControl->indexOf(page));
  }
  // Joins the messages shown so far; the assertions print it, so that an unexpected message box
  // explains the failure.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // A move answered in its dialog: to a position, an amount.
  static std::unique_ptr<QTimer> MoveTo(int position, const char *amount) {
    // The dialog blocks the code that opens it, so the answer has to be arranged beforehand. The
    // caller must keep the returned timer in a variable until the dialog has run, since a
    // destroyed QTimer does not fire. A position of 0 leaves the combo as it is.
    return OnNextModal<TMoveInventoryDlg>([position, amount](TMoveInventoryDlg &d) {
      if (position)
        d.StorePositionLuCmb->SetKeyValue(position);
      d.AmountEdit->setText(QString::fromLatin1(amount));
      d.TemplateOkBtn->click();
    });
  }
  // A caller's connection with its transaction open (the job or order form).
  TADOConnection &Caller() {
    // The connection belongs to MainDM and is lent out with a transaction begun, so the test that
    // takes it has to commit or roll back before it ends.
    TADOConnection &c = *MainDM->ADOConnection;
    c.BeginTrans();
    return c;
  }
};

// Item 31 has movement rows 1, 3 and 4, hence 3 in the history. They lie at positions 11 and 13,
// hence 2 levels: a position whose quantity has come down to zero still counts.
TEST_F(StockFrmTest, TheItemOpensWithItsPagesCounted) {
  TInventoryDetailsFrm *form = Item(31);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Inventory - Pleated filter"));
  EXPECT_EQ(TabText(*form, form->InventoryHistoryTS), QStringLiteral("Inventory History (3)"));
  EXPECT_EQ(TabText(*form, form->StoreLevelTS), QStringLiteral("Store Level (2)"));
  EXPECT_TRUE(form->AdjustInventoryAction->isEnabled());
  EXPECT_TRUE(form->CopyInventoryAction->isEnabled());
  // Adjusting and copying are offered while browsing and withdrawn during an edit; moving is not,
  // as a later test moves stock in the middle of one.
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_FALSE(form->AdjustInventoryAction->isEnabled());
  EXPECT_FALSE(form->CopyInventoryAction->isEnabled());
  Cancel(*form);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Position 13 got 3 and lost 3, so its level row is there with nothing to move. The warning comes
// in place of the dialog, and the count of four movements shows that nothing was written.
TEST_F(StockFrmTest, NothingOnHandIsNotMoved) {
  TInventoryDetailsFrm *form = Item(31);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->StoreLevelSP->Locate(QStringLiteral("StorePositionID"), 13));
  // The expectation is set before the trigger because the message box comes up inside it, before
  // trigger() returns.
  messages.Expect(TMsgDlgType::mtWarning,
                  QStringLiteral("No inventory to move. Please select store position with at lease one quantity on "
                                 "hand."));
  form->MoveInventoryAction->trigger();
  EXPECT_EQ(messages.Texts().size(), 1);
  EXPECT_EQ(Count("StorePositionInventory", QStringLiteral("true")), QStringLiteral("4"));
}

// The move has to be stored apart from the edit that is open around it. Cancel then drops the
// edit, while 25 - 5.5 = 19.5 stays at position 11 and 5.5 at position 21. The move writes two
// rows, one for each end, so the history grows from 3 to 5.
TEST_F(StockFrmTest, AMoveMadeInEditSurvivesTheEditsCancel) {
  TInventoryDetailsFrm *form = Item(31);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  ASSERT_TRUE(form->StoreLevelSP->Locate(QStringLiteral("StorePositionID"), 11));
  QString offered;
  // The amount found in the dialog is noted before it is overwritten, and checked after the dialog
  // has closed.
  auto answer = OnNextModal<TMoveInventoryDlg>([&offered](TMoveInventoryDlg &d) {
    offered = d.AmountEdit->text();
    d.StorePositionLuCmb->SetKeyValue(21);
    d.AmountEdit->setText(QStringLiteral("5.5"));
    d.TemplateOkBtn->click();
  });
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Inventory moved successfully."));
  form->MoveInventoryAction->trigger();
  // The dialog offered all there was.
  EXPECT_EQ(offered, QStringLiteral("25.00"));
  // The caption is counted again while the form is still in edit: position 21 joins 11 and 13.
  EXPECT_EQ(TabText(*form, form->StoreLevelTS), QStringLiteral("Store Level (3)"));
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Level(31, 11), QStringLiteral("19.5000"));
  EXPECT_EQ(Level(31, 21), QStringLiteral("5.5000"));
  EXPECT_EQ(form->StorePositionInventorySP->RecordCount(), 5);
}

// A move the server refuses is said in the form's words with the server's
// reason; the dialog stays open on what was typed, and nothing moves.
struct MoveRefusalCase {
  const char *label;
  int position;
  const char *amount;
  const char *reason;
};

// StockFrmTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class StockMoveRefusalTest : public StockFrmTest, public ::testing::WithParamInterface<MoveRefusalCase> {};

TEST_P(StockMoveRefusalTest, TheReasonIsSaidAndTheDialogKeepsWhatWasTyped) {
  const MoveRefusalCase &c = GetParam();
  TStoreDetailsFrm *form = Store(1);
  ASSERT_NE(form, nullptr);
  // Looks for two fields at once, with the values in the order of the names: position 11, item 31.
  // The store form lists several items, so the position alone would not name the row by itself.
  ASSERT_TRUE(form->InventoryLevelSP->Locate(QStringLiteral("StorePositionID;InventoryID"), {11, 31}));
  int tries = 0;
  QString keptAmount;
  QVariant keptPosition;
  auto answer = OnNextModal<TMoveInventoryDlg>([&](TMoveInventoryDlg &d) {
    // This handler answers the same dialog twice. The first time it types the values and presses
    // OK; after the refusal it notes what is still in the fields and presses Cancel. Without that
    // Cancel the dialog would stay open and trigger() would not return.
    if (tries++ == 0) {
      d.StorePositionLuCmb->SetKeyValue(c.position);
      d.AmountEdit->setText(QString::fromLatin1(c.amount));
      d.TemplateOkBtn->click();
      return;
    }
    keptAmount = d.AmountEdit->text();
    keptPosition = d.StorePositionLuCmb->KeyValue();
    d.TemplateCancelBtn->click();
  });
  messages.Expect(TMsgDlgType::mtError,
                  QStringLiteral("Move inventory failed.\r\n\r\n") + QString::fromUtf8(c.reason));
  form->MoveInventoryAction->trigger();
  // One message means that the refusal was not followed by a success message as well.
  EXPECT_EQ(messages.Shown().size(), 1) << Said();
  EXPECT_EQ(tries, 2) << "the dialog stayed open after the refusal";
  EXPECT_EQ(keptAmount, QString::fromLatin1(c.amount));
  EXPECT_EQ(keptPosition.toInt(), c.position);
  // Both the level and the number of movements are checked, so a half-made move, with a row for
  // just one end, would be noticed.
  EXPECT_EQ(Level(31, 11), QStringLiteral("25.0000"));
  EXPECT_EQ(Count("StorePositionInventory", QStringLiteral("true")), QStringLiteral("4"));
}

// Item 31 has 25 at position 11. Asking for 30 is more than that, 1 would be there but is sent to
// where it already lies, and the lone minus is put in with setText, which no validator stops. The
// server writes quantities with four decimals, so a typed 30 comes back as 30.0000.
INSTANTIATE_TEST_SUITE_P(
    Refusals, StockMoveRefusalTest,
    ::testing::Values(
        MoveRefusalCase{"MoreThanThereIs", 12, "30", "Only 25.0000 on hand at the position: 30.0000 can not be moved."},
        MoveRefusalCase{"ToTheSamePosition", 11, "1", "Stock can not be moved to the position it is at."},
        MoveRefusalCase{"NoNumber", 12, "-", "The amount to move is not a number."}),
    [](const auto &info) { return std::string(info.param.label); });

// The first try takes 30 from 25 and is refused, with the amount named without its sign. The
// second try changes the amount alone: the position is not chosen again, so 25 - 5 = 20 at
// position 11 also proves that the choice was kept.
TEST_F(StockFrmTest, ARefusedAdjustmentIsSaidAndCanBeCorrectedInTheSameDialog) {
  TInventoryDetailsFrm *form = Item(31);
  ASSERT_NE(form, nullptr);
  int tries = 0;
  QString keptNotes;
  auto answer = OnNextModal<TInventoryAdjustmentDlg>([&](TInventoryAdjustmentDlg &d) {
    if (tries++ == 0) {
      d.StorePositionLuCmb->SetKeyValue(11);
      d.AmountEdit->setText(QStringLiteral("-30"));
      d.NoteEdit->setPlainText(QStringLiteral("Stocktake"));
      d.TemplateOkBtn->click();
      return;
    }
    // Read before anything else is typed, so it shows what the refusal left in the dialog.
    keptNotes = d.NoteEdit->toPlainText();
    d.AmountEdit->setText(QStringLiteral("-5"));
    d.TemplateOkBtn->click();
  });
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Inventory adjustment failed.\r\n\r\nOnly 25.0000 on hand at "
                                                       "the position: 30.0000 can not be taken away."));
  messages.Expect(QStringLiteral("Inventory adjustment completed successfully."));
  form->AdjustInventoryAction->trigger();
  EXPECT_EQ(messages.Shown().size(), 2) << Said();
  EXPECT_EQ(keptNotes, QStringLiteral("Stocktake"));
  EXPECT_EQ(Level(31, 11), QStringLiteral("20.0000"));
}

// A value that is no number is not taken for nothing; an empty one is.
struct AdjustmentCheckCase {
  const char *label;
  int position;
  const char *amount;
  const char *notes;
  const char *lines;
};

// Takes the parameter through WithParamInterface for the same reason as StockMoveRefusalTest.
class StockAdjustmentCheckTest : public StockFrmTest, public ::testing::WithParamInterface<AdjustmentCheckCase> {};

TEST_P(StockAdjustmentCheckTest, NoNumberIsToldApartFromNothing) {
  const AdjustmentCheckCase &c = GetParam();
  // The dialog is not run modally here. A click on OK calls its handler directly, so the checks
  // can be tested without a timer to answer it.
  TInventoryAdjustmentDlg dialog;
  if (c.position)
    dialog.StorePositionLuCmb->SetKeyValue(c.position);
  dialog.AmountEdit->setText(QString::fromLatin1(c.amount));
  dialog.NoteEdit->setPlainText(QString::fromLatin1(c.notes));
  messages.Expect(TMsgDlgType::mtError,
                  QStringLiteral("Please fix the following and try again;\r\n\r\n") + QString::fromLatin1(c.lines));
  dialog.TemplateOkBtn->click();
  // A dialog that was not run has the result 0, which is also Rejected, so the test can ask no
  // more than that OK was not accepted.
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(messages.Last(), QStringLiteral("Please fix the following and try again;\r\n\r\n") +
                                 QString::fromLatin1(c.lines));
}

// The notes and position are filled in, so the amount is the one thing wrong. A minus or a point
// alone is called no number, while an empty amount is read as zero and gets the message for zero.
INSTANTIATE_TEST_SUITE_P(
    Checks, StockAdjustmentCheckTest,
    ::testing::Values(AdjustmentCheckCase{"ALoneMinus", 11, "-", "Stocktake", "- Adjustment value is not a number\r\n"},
                      AdjustmentCheckCase{"ALonePoint", 11, ".", "Stocktake", "- Adjustment value is not a number\r\n"},
                      AdjustmentCheckCase{"Nothing", 11, "", "Stocktake", "- Adjustment value must not be zero\r\n"}),
    [](const auto &info) { return std::string(info.param.label); });

// SetAmount shows two decimals, so 4 reads "4.00". With an amount but no position, OK is refused
// and the dialog is not accepted.
TEST_F(StockFrmTest, TheMoveDialogWantsAPosition) {
  TMoveInventoryDlg dialog;
  dialog.SetAmount(*TMoney::Parse(u"4"));
  EXPECT_EQ(dialog.AmountEdit->text(), QStringLiteral("4.00"));
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Please select store position to move inventory to and try again."));
  dialog.TemplateOkBtn->click();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // Text is no amount: the edit does not take it.
  dialog.AmountEdit->clear();
  // Key strokes go through the edit's own input check, which setText would pass by; that is why
  // the letters are typed and not set.
  QTest::keyClicks(dialog.AmountEdit, QStringLiteral("abc"));
  EXPECT_EQ(dialog.AmountEdit->text(), QString());
}

// The first OK has no position, an amount of zero and no notes, and the three problems come in one
// message in that order. The second OK is complete and takes 2.25 from 25, leaving 22.75 and
// adding one row to the three of the history.
TEST_F(StockFrmTest, AnAdjustmentListsEveryProblemThenIsMade) {
  TInventoryDetailsFrm *form = Item(31);
  ASSERT_NE(form, nullptr);
  auto answer = OnNextModal<TInventoryAdjustmentDlg>([this](TInventoryAdjustmentDlg &d) {
    // Whether a message has been shown yet tells the first visit from the second, so no counter is
    // needed.
    if (messages.Shown().isEmpty()) {
      d.AmountEdit->setText(QStringLiteral("0"));
      d.TemplateOkBtn->click();
      return;
    }
    d.StorePositionLuCmb->SetKeyValue(11);
    d.AmountEdit->setText(QStringLiteral("-2.25"));
    d.NoteEdit->setPlainText(QStringLiteral("Stocktake"));
    d.TemplateOkBtn->click();
  });
  messages.Expect(TMsgDlgType::mtError,
                  QStringLiteral("Please fix the following and try again;\r\n\r\n- Please select store position\r\n- "
                                 "Adjustment value must not be zero\r\n- Notes can not be blank\r\n"));
  messages.Expect(QStringLiteral("Inventory adjustment completed successfully."));
  form->AdjustInventoryAction->trigger();
  EXPECT_EQ(messages.Shown().size(), 2) << Said();
  EXPECT_EQ(Level(31, 11), QStringLiteral("22.7500"));
  EXPECT_EQ(form->StorePositionInventorySP->RecordCount(), 4);
}

// Stock lies at position 11, so removing it fails and the three positions remain. The failure must
// not spoil the edit: a position added afterwards and a new store name are still saved together,
// which makes four.
TEST_F(StockFrmTest, APositionInUseStaysAndTheStoreStillSaves) {
  TStoreDetailsFrm *form = Store(1);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  ASSERT_TRUE(form->StorePositionSP->Locate(QStringLiteral("StorePositionID"), 11));
  // The second argument is the button the test presses, so the removal is really attempted.
  messages.Expect(QStringLiteral("Are you sure you would like to remove the current position?"), mrYes);
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Failed to remove the position."));
  form->RemoveStorePositionAction->trigger();
  EXPECT_EQ(form->StorePositionSP->RecordCount(), 3);
  // A new position is in use; an unused one goes.
  form->AddStorePositionAction->trigger();
  EXPECT_FALSE(form->StorePositionSP->FieldByName(u"InActive").AsBoolean());
  form->StorePositionSP->FieldByName(u"PositionName").SetValue(QStringLiteral("C1"));
  // The store's dataset has to be put into edit before a field is set. The new position is not
  // posted by the test, so Save has to post it along with the store.
  form->StoreDetailsSP->Edit();
  form->StoreDetailsSP->FieldByName(u"StoreDesc").SetValue(QStringLiteral("Main Store North"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"StoreDesc\" FROM \"Store\" WHERE \"StoreID\" = 1")),
            QStringLiteral("Main Store North"));
  EXPECT_EQ(Count("StorePosition", QStringLiteral("\"StoreID\" = 1")), QStringLiteral("4"));
  EXPECT_EQ(TabText(*form, form->PositionsTS), QStringLiteral("Positions (4)"));
}

// Two users may have the same store open; it is the second edit that is refused. The message names
// the holder, and the refused form stays in browse state.
TEST_F(StockFrmTest, EditRefusesAStoreAnotherUserHolds) {
  TMainDM *bob = LoginAs(QStringLiteral("bob"), 1);
  TStoreDetailsFrm *theirs = nullptr;
  // Runs the call as bob, so the form opened inside belongs to his session and not to the one the
  // fixture logged in.
  As(bob, [&] { theirs = Store(1); });
  ASSERT_NE(theirs, nullptr);
  As(bob, [&] { Edit(*theirs); });
  ASSERT_EQ(theirs->FormState, fsEdit);
  TStoreDetailsFrm *mine = Store(1);
  ASSERT_NE(mine, nullptr);
  messages.Expect(QStringLiteral("Can not edit record, record is edited by bob"));
  Edit(*mine);
  EXPECT_EQ(mine->FormState, fsBrowse);
  // Bob's edit is ended as bob, so the record is not still held when the test finishes.
  As(bob, [&] { Cancel(*theirs); });
}

// --- the stock line dialog ---------------------------------------------------------------

TEST_F(StockFrmTest, JobMaterialIsPostedInTheCallersTransaction) {
  // The order key is 0 and the job key 77, so the line belongs to a job. The inner block destroys
  // the dialog before the caller's transaction is looked at, which shows that the line does not
  // depend on the dialog living on.
  TADOConnection &caller = Caller();
  {
    TInventoryDlg dialog;
    dialog.NewLine(&caller, 0, 77, false, true);
    // The dialog is not shown, so isVisible() would be false for its children; isVisibleTo asks
    // whether they would appear with it.
    EXPECT_TRUE(dialog.ChargePnl->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.QtyEdit->isVisibleTo(&dialog));
    TDataSet &line = *dialog.InventorySP;
    // Setting the item fills the other fields through the dataset. Position 11 is chosen because
    // it has 25 of the item and position 13 has none, and the quantity starts at -1, one used.
    line.FieldByName(u"InventoryID").SetValue(31);
    // The item's prices and the position holding most of it.
    EXPECT_EQ(line.FieldByName(u"CostPerItem").AsCurrency(), *TMoney::Parse(u"18.5"));
    EXPECT_EQ(line.FieldByName(u"ChargePerItem").AsCurrency(), *TMoney::Parse(u"27.75"));
    EXPECT_EQ(line.FieldByName(u"StorePositionID").AsInteger(), 11);
    EXPECT_EQ(line.FieldByName(u"QtyOnHand").AsCurrency(), *TMoney::Parse(u"-1"));
    dialog.UsedEdit->setText(QStringLiteral("2"));
    // setText does not send editingFinished, so the signal is sent by hand to make the dialog take
    // the text. The 2 typed is stored as -2, and the totals use it without its sign: 2 x 18.50 =
    // 37 and 2 x 27.75 = 55.50.
    Q_EMIT dialog.UsedEdit->editingFinished();
    EXPECT_EQ(line.FieldByName(u"QtyOnHand").AsCurrency(), *TMoney::Parse(u"-2"));
    EXPECT_EQ(line.FieldByName(u"CostExTax").AsCurrency(), *TMoney::Parse(u"37"));
    EXPECT_EQ(line.FieldByName(u"ChargeExTax").AsCurrency(), *TMoney::Parse(u"55.5"));
    dialog.TemplateOkBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << Said();
  }
  // In the caller's edit, not yet anyone else's.
  EXPECT_EQ(caller.Exec(QStringLiteral("SELECT count(*) FROM \"StorePositionInventory\" WHERE \"JobID\" = 77"))
                .Value(0, 0),
            QByteArray("1"));
  EXPECT_EQ(Count("StorePositionInventory", QStringLiteral("\"JobID\" = 77")), QStringLiteral("0"));
  caller.CommitTrans();
  EXPECT_EQ(Count("StorePositionInventory", QStringLiteral("\"JobID\" = 77 AND \"QtyOnHand\" = -2")),
            QStringLiteral("1"));
  // The level follows the committed line: 25 - 2 = 23.
  EXPECT_EQ(Level(31, 11), QStringLiteral("23.0000"));
}

// Cancel has to take back a line that was already posted, but not row 500, which the caller wrote
// earlier in the same transaction. Rolling back the whole transaction would lose that row, and
// leaving it alone would keep the posted line.
TEST_F(StockFrmTest, TheDialogsCancelUndoesOnlyItsOwnLine) {
  TADOConnection &caller = Caller();
  // Written through the caller's connection, so that the row is part of the open transaction.
  caller.Exec(QStringLiteral("INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", "
                             "\"PurchaseOrderID\", \"QtyOrdered\") VALUES (500, 32, 88, 3)"));
  {
    TInventoryDlg dialog;
    dialog.NewLine(&caller, 88, 0, false, false);
    EXPECT_FALSE(dialog.ChargePnl->isVisibleTo(&dialog));
    dialog.InventorySP->FieldByName(u"InventoryID").SetValue(31);
    // Posted before Cancel, so the line has reached the server and closing the dialog is not
    // enough to be rid of it.
    dialog.InventorySP->Post();
    dialog.TemplateCancelBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  // Listing the keys checks both sides at once: a leftover line would add a second key, and a lost
  // row 500 would leave no text.
  EXPECT_EQ(caller.Exec(QStringLiteral("SELECT string_agg(\"StorePositionInventoryID\"::text, ',') FROM "
                                       "\"StorePositionInventory\" WHERE \"PurchaseOrderID\" = 88"))
                .Value(0, 0),
            QByteArray("500"));
  // The transaction is still the caller's to end after the dialog has gone, and its rollback takes
  // row 500 as well.
  caller.RollbackTrans();
  EXPECT_EQ(Count("StorePositionInventory", QStringLiteral("\"PurchaseOrderID\" = 88")), QStringLiteral("0"));
}

// A line typed into the dialog, new or stored, then OK or Cancel, the
// line perhaps posted first (as a step of the dialog does): inside the
// caller's edit the typed line is there exactly when the user said OK, and
// after the caller's commit too.
struct LineCase {
  const char *label;
  bool stored;
  bool postFirst;
  bool ok;
};

// Combines the stock fixture with the three switches of LineCase; the test body is the same for a
// new line and a stored one.
class StockLineNoLossTest : public StockFrmTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(StockLineNoLossTest, TheTypedLineIsKeptByOkAndDroppedByCancel) {
  const LineCase &c = GetParam();
  // Sql stores row 502 outside the caller's transaction, so it is there before the dialog opens
  // and must be there at the end, whether its edit is kept or dropped.
  Sql(QStringLiteral("INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", "
                     "\"PurchaseOrderID\", \"QtyOrdered\") VALUES (502, 32, 89, 1)"));
  TADOConnection &caller = Caller();
  const QString typed = QStringLiteral("\"Notes\" = 'Typed'");
  // Counts on the caller's connection, because the uncommitted line can be seen from there and not
  // from the connection Count uses.
  const auto inCallersEdit = [&caller] {
    return caller.Exec(QStringLiteral("SELECT count(*) FROM \"StorePositionInventory\" WHERE \"Notes\" = 'Typed'"))
        .Value(0, 0);
  };
  {
    TInventoryDlg dialog;
    if (c.stored)
      dialog.OpenLine(&caller, 502, false, false);
    else
      dialog.NewLine(&caller, 89, 0, false, false);
    // A new line needs an item before it can be accepted, while row 502 already has item 32.
    if (!c.stored)
      dialog.InventorySP->FieldByName(u"InventoryID").SetValue(31);
    // The text is left in the focused memo and not written to the dataset, as when a user types
    // and goes straight to a button. Unless it is posted first, OK has to fetch it from the editor
    // itself.
    dialog.NoteMemo->setFocus();
    dialog.NoteMemo->setPlainText(QStringLiteral("Typed"));
    if (c.postFirst) {
      // CommitEditors brings the memo's text into the dataset; posting without it could store the
      // line without the note.
      ASSERT_TRUE(dialog.Session->CommitEditors());
      dialog.InventorySP->Post();
    }
    (c.ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
    EXPECT_EQ(dialog.result(), int(c.ok ? QDialog::Accepted : QDialog::Rejected)) << Said();
  }
  // This is the state before the commit: OK leaves one typed line in the transaction and Cancel
  // none, whether or not it was posted.
  EXPECT_EQ(inCallersEdit(), c.ok ? QByteArray("1") : QByteArray("0"));
  EXPECT_EQ(Count("StorePositionInventory", typed), QStringLiteral("0")) << "not before the caller's commit";
  caller.CommitTrans();
  EXPECT_EQ(Count("StorePositionInventory", typed), c.ok ? QStringLiteral("1") : QStringLiteral("0"));
  EXPECT_EQ(Count("StorePositionInventory", QStringLiteral("\"StorePositionInventoryID\" = 502")),
            QStringLiteral("1"))
      << "the stored line stays";
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// The eight cases are the full set of combinations of new or stored, posted first or not, and OK
// or Cancel.
INSTANTIATE_TEST_SUITE_P(Lines, StockLineNoLossTest,
                         ::testing::Values(LineCase{"NewOk", false, false, true},
                                           LineCase{"NewPostedOk", false, true, true},
                                           LineCase{"NewCancel", false, false, false},
                                           LineCase{"NewPostedCancel", false, true, false},
                                           LineCase{"StoredOk", true, false, true},
                                           LineCase{"StoredPostedOk", true, true, true},
                                           LineCase{"StoredCancel", true, false, false},
                                           LineCase{"StoredPostedCancel", true, true, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// Without an item OK is refused and the dialog is not accepted, so the test can still leave it by
// Cancel. The caller's transaction remains usable and is rolled back as usual.
TEST_F(StockFrmTest, TheLineNeedsItsItem) {
  TADOConnection &caller = Caller();
  {
    TInventoryDlg dialog;
    dialog.NewLine(&caller, 88, 0, false, false);
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("Field highlighted is required. Please fix and try again."));
    dialog.TemplateOkBtn->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.TemplateCancelBtn->click();
  }
  caller.RollbackTrans();
}

// The user types a credit as a plain positive price and the line stores it as a negative one: 1050
// becomes -1050, and two of them make -2100. The database is read after the commit to see that the
// sign was stored too.
TEST_F(StockFrmTest, ACreditNotesCostIsStoredNegative) {
  Sql(QStringLiteral("INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", "
                     "\"QtyOrdered\", \"CreditNote\") VALUES (501, 32, 2, true)"));
  TADOConnection &caller = Caller();
  {
    TInventoryDlg dialog;
    dialog.OpenLine(&caller, 501, true, false);
    // The currency sign and the thousands comma are part of the typed text and have to be accepted
    // as a number.
    dialog.CostPerItemEdit->setText(QStringLiteral("$1,050.00"));
    Q_EMIT dialog.CostPerItemEdit->editingFinished();
    EXPECT_EQ(dialog.InventorySP->FieldByName(u"CostPerItem").AsCurrency(), *TMoney::Parse(u"-1050"));
    EXPECT_EQ(dialog.InventorySP->FieldByName(u"CostExTax").AsCurrency(), *TMoney::Parse(u"-2100"));
    // The field is negative, but the edit must not show that as an amount in brackets.
    EXPECT_FALSE(dialog.CostPerItemEdit->text().contains(QLatin1Char('(')));
    // Hiding the charge part also changes the dialog's width, and OK must still work afterwards.
    dialog.SetChargeVisible(false);
    EXPECT_EQ(dialog.width(), 662);
    dialog.TemplateOkBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << Said();
  }
  caller.CommitTrans();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"CostPerItem\" FROM \"StorePositionInventory\" WHERE "
                                  "\"StorePositionInventoryID\" = 501")),
            QStringLiteral("-1050.0000"));
}

} // namespace

namespace {

// Adds nothing to its base; it gives the tests below a suite name of their own.
class StockFrmMoreTest : public StockFrmTest {};

// What a history row's Open command opened, and on which key.
struct TOpenedFrom : QWidget, TRecordFormLink {
  explicit TOpenedFrom(QList<qint64> *opened) : m_opened(opened) {}
  void RunSearchOnOpen() override {}
  void SetPrimaryID(qint64 key) override { *m_opened << key; }
  void SetFormState(int) override {}
  void RunToolbarActionSearch(int, bool, bool) override {}
  QList<qint64> *m_opened;
};

struct HistoryOpenCase {
  const char *label;
  const char *formClass;
  const char *keyField;
  // A pointer to member, because the action does not exist until the test has opened a form to
  // look it up on.
  QAction *TInventoryDetailsFrm::*action;
};

class StockHistoryOpenTest : public StockFrmMoreTest, public ::testing::WithParamInterface<HistoryOpenCase> {};

// The job, order or docket of the history row in view opens on its key; a
// row without one opens nothing.
TEST_P(StockHistoryOpenTest, TheRowsRecordOpensOnItsKey) {
  const HistoryOpenCase &c = GetParam();
  // Row 3 gets the key and row 4 stays without one. Both are movements of item 31, so the two can
  // be compared in one history list.
  Sql(QStringLiteral("UPDATE \"StorePositionInventory\" SET \"%1\" = 7001 WHERE \"StorePositionInventoryID\" = 3")
          .arg(QLatin1String(c.keyField)));
  QList<qint64> opened;
  // The factory takes the list by reference, so its registration is removed before the list goes
  // out of scope.
  RegisterFormClass(QLatin1String(c.formClass), [&opened] {
    auto *form = new TOpenedFrom(&opened);
    form->setAttribute(Qt::WA_DeleteOnClose);
    return form;
  });
  TInventoryDetailsFrm *form = Item(31);
  // The row without a key is tried first, while the list is empty; an opening with key 0 would
  // show up as an entry.
  ASSERT_TRUE(form->StorePositionInventorySP->Locate(QStringLiteral("StorePositionInventoryID"), 4));
  (form->*c.action)->trigger();
  EXPECT_EQ(opened, QList<qint64>()) << "a row without the key";
  ASSERT_TRUE(form->StorePositionInventorySP->Locate(QStringLiteral("StorePositionInventoryID"), 3));
  (form->*c.action)->trigger();
  EXPECT_EQ(opened, QList<qint64>{7001});
  UnregisterFormClass(QLatin1String(c.formClass));
  for (QWidget *w : QApplication::topLevelWidgets())
    if (dynamic_cast<TOpenedFrom *>(w))
      w->close();
  EXPECT_EQ(Said(), "");
}

// Three commands go through the same steps; a case differs in the form class, the key column and
// the action.
INSTANTIATE_TEST_SUITE_P(
    Rows, StockHistoryOpenTest,
    ::testing::Values(HistoryOpenCase{"Job", "TJobDetailsFrm", "JobID", &TInventoryDetailsFrm::OpenJobAction},
                      HistoryOpenCase{"PurchaseOrder", "TPurchaseOrderDetailsFrm", "PurchaseOrderID",
                                      &TInventoryDetailsFrm::OpenPurchaseOrderAction},
                      HistoryOpenCase{"DeliveryDocket", "TDeliveryDocketDetailsFrm", "DeliveryDocketID",
                                      &TInventoryDetailsFrm::OpenDeliveryDocketAction}),
    [](const auto &info) { return std::string(info.param.label); });

// Copying opens an insert with a key of its own and the fields of item 31. Until Save the database
// has one item numbered FLT-1, and afterwards two, so the number may occur twice. Stock does not
// come along with the copy.
TEST_F(StockFrmMoreTest, ACopyIsANewItemSavedOnlyBySave) {
  TInventoryDetailsFrm *form = Item(31);
  ASSERT_NE(form, nullptr);
  form->CopyInventoryAction->trigger();
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  const int copy = form->PrimaryID;
  EXPECT_NE(copy, 31);
  EXPECT_EQ(form->InventoryDetailsSP->FieldByName(u"InventoryNo").AsString(), QStringLiteral("FLT-1"));
  EXPECT_EQ(form->InventoryDetailsSP->FieldByName(u"CostPerItem").AsCurrency(), *TMoney::Parse(u"18.5"));
  // The copy starts as an active item.
  EXPECT_FALSE(form->InventoryDetailsSP->FieldByName(u"InActive").AsBoolean());
  EXPECT_EQ(Count("Inventory", QStringLiteral("\"InventoryNo\" = 'FLT-1'")), QStringLiteral("1"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("Inventory", QStringLiteral("\"InventoryNo\" = 'FLT-1'")), QStringLiteral("2"));
  // The copy has no stock of its own.
  EXPECT_EQ(form->StoreLevelSP->RecordCount(), 0);
}

// Item 2 has the single sub-item 3, so choosing it fills that in. Item 1 has two, so going back to
// it leaves the sub-item empty, even though item 31 had sub-item 2 at the start; the old 3 must
// not stay either, as it belongs to item 2.
TEST_F(StockFrmMoreTest, TheOnlySubItemOfAnItemIsFilledIn) {
  Sql(QStringLiteral("INSERT INTO \"LU_InventoryItem\" VALUES (1, 'Filters', false), (2, 'Lamps', false);"
                     "INSERT INTO \"LU_InventorySubItem\" VALUES (1, 1, 'Panel', false), (2, 1, 'Bag', false),"
                     "(3, 2, 'Tube', false);"
                     "UPDATE \"Inventory\" SET \"InventoryItemID\" = 1, \"InventorySubItemID\" = 2 WHERE "
                     "\"InventoryID\" = 31"));
  TInventoryDetailsFrm *form = Item(31);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  TDataSet &item = *form->InventoryDetailsSP;
  item.Edit();
  // Setting the field on the dataset is enough to start the filling in; no combo is touched.
  item.FieldByName(u"InventoryItemID").SetValue(2);
  EXPECT_EQ(item.FieldByName(u"InventorySubItemID").AsInteger(), 3);
  item.FieldByName(u"InventoryItemID").SetValue(1);
  EXPECT_TRUE(item.FieldByName(u"InventorySubItemID").IsNull()) << "two to choose from: none is chosen";
  Cancel(*form);
}

// Reading the lists again is a separate step after the move. When it fails the user is warned, but
// the move is still reported as made, or they might make it a second time. The levels prove it: 25
// - 5 = 20 at position 11 and 5 at position 12.
TEST_F(StockFrmMoreTest, AMoveWhoseListsCannotBeReadIsToldAsMade) {
  QWidget owner;
  auto answer = MoveTo(12, "5");
  messages.Expect(TMsgDlgType::mtWarning, QStringLiteral("The change was saved, but the lists could not be read again"));
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Inventory moved successfully."));
  // The last argument is what the form passes to read its lists again; here it throws in place of
  // a lost connection.
  RunInventoryMove(&owner, 31, 11, QVariant::fromValue(*TMoney::Parse(u"25")),
                   [] { throw Exception(QStringLiteral("connection lost")); });
  EXPECT_EQ(messages.Shown().size(), 2) << Said();
  EXPECT_EQ(Level(31, 11), QStringLiteral("20.0000"));
  EXPECT_EQ(Level(31, 12), QStringLiteral("5.0000"));
}

// Text that is no number is refused with a message, and the field keeps its value: the cost stays
// 18.50 and the quantity -1. Taking the text for zero would wipe a price without the user
// noticing.
TEST_F(StockFrmMoreTest, TextInAPriceCellChangesNothing) {
  TADOConnection &caller = Caller();
  {
    TInventoryDlg dialog;
    dialog.NewLine(&caller, 0, 77, false, true);
    dialog.InventorySP->FieldByName(u"InventoryID").SetValue(31);
    dialog.CostPerItemEdit->setText(QStringLiteral("cheap"));
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("'cheap' is not a valid number."));
    Q_EMIT dialog.CostPerItemEdit->editingFinished();
    EXPECT_EQ(dialog.InventorySP->FieldByName(u"CostPerItem").AsCurrency(), *TMoney::Parse(u"18.5"));
    dialog.UsedEdit->setText(QStringLiteral("a few"));
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("'a few' is not a valid number."));
    // The used quantity is a separate edit with its own conversion to a negative, so it is tested
    // apart from the price.
    Q_EMIT dialog.UsedEdit->editingFinished();
    EXPECT_EQ(dialog.InventorySP->FieldByName(u"QtyOnHand").AsCurrency(), *TMoney::Parse(u"-1"));
    dialog.TemplateCancelBtn->click();
  }
  caller.RollbackTrans();
  EXPECT_EQ(Count("StorePositionInventory", QStringLiteral("\"JobID\" = 77")), QStringLiteral("0"));
}

} // namespace

namespace {

// A suite name of its own for the address test; the fixture is unchanged.
class StoreAddressTest : public StockFrmTest {};

// An address part is filtered by the other parts and not by its own value. Postcode 3121 therefore
// offers Burnley beside Richmond, although Richmond is already chosen, and the two together leave
// VIC as the one state.
TEST_F(StoreAddressTest, EachAddressPartOffersWhatFitsTheOthers) {
  Sql(QStringLiteral("INSERT INTO \"Postcode\" (\"Postcode\", \"Suburb\", \"State\") VALUES "
                     "('3121', 'Richmond', 'VIC'), ('3121', 'Burnley', 'VIC'), ('2753', 'Richmond', 'NSW'), "
                     "('3056', 'Brunswick', 'VIC')"));
  TStoreDetailsFrm *form = Store(1);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The items are read while the list is dropped down, because it is on opening that a combo fits
  // its list to the other parts.
  const auto offered = [](QComboBox *combo) {
    combo->showPopup();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
      items << combo->itemText(i);
    combo->hidePopup();
    return items.join(QLatin1Char(','));
  };
  // The store's postcode is 3121.
  EXPECT_EQ(offered(form->SuburbLuCmb), QStringLiteral("Burnley,Richmond"));
  EXPECT_EQ(form->SuburbLuCmb->currentText(), QStringLiteral("Richmond")) << "what was there stays";
  EXPECT_EQ(offered(form->StateLuCmb), QStringLiteral("VIC"));
  // What is typed counts before it is committed: without a state, both
  // postcodes of Richmond.
  form->StateLuCmb->setEditText(QString());
  // setEditText does not send textEdited, so the signal a typing user would cause is sent by hand.
  // With the state empty, the suburb alone decides, and Richmond has 2753 and 3121.
  Q_EMIT form->StateLuCmb->lineEdit()->textEdited(QString());
  EXPECT_EQ(offered(form->PostCodeLuCmb), QStringLiteral("2753,3121"));
  Cancel(*form);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// The account picker beside the account combo: what is picked becomes the
// item's account and is saved with it; a cancelled pick leaves the account;
// in browse state the picker is not offered.
struct AccountPickCase {
  const char *name;
  bool accept;
  int saved;
};

// Runs one test for a pick that is accepted and one that is cancelled.
class StockAccountPickTest : public StockFrmTest, public ::testing::WithParamInterface<AccountPickCase> {};

TEST_P(StockAccountPickTest, ThePickedAccountIsTheItemsOnSave) {
  const AccountPickCase c = GetParam();
  // The option is set before the form opens; the test then requires the picker to be visible.
  SetOption(QStringLiteral("EditAccount"), QStringLiteral("True"));
  // The item starts with account 71, so a cancelled pick has a value to keep and an accepted one
  // has something to replace.
  Sql(QStringLiteral("INSERT INTO \"Account\" (\"AccountID\", \"AccountCode\", \"AccountDescription\") VALUES "
                     "(71, '6100', 'Filters'), (72, '6200', 'Spares');"
                     "UPDATE \"Inventory\" SET \"AccountID\" = 71 WHERE \"InventoryID\" = 31"));
  TInventoryDetailsFrm *form = Item(31);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->PickAccountBtn->isVisibleTo(form));
  // While browsing, the button can be seen but not pressed; Edit enables it.
  EXPECT_FALSE(form->PickAccountBtn->isEnabled());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  ASSERT_TRUE(form->PickAccountBtn->isEnabled());
  {
    // The timer lives in this block together with the click it answers, so it is gone before Save
    // and can not answer a later dialog.
    auto answer = OnNextModal<TAccountSelectDlg>([&c](TAccountSelectDlg &d) {
      if (!c.accept) {
        d.reject();
        return;
      }
      d.AccountListSP->Locate(QStringLiteral("AccountID"), 72);
      d.accept();
    });
    form->PickAccountBtn->click();
  }
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Read from the database after Save, since the form could show the picked account without having
  // stored it.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"AccountID\" FROM \"Inventory\" WHERE \"InventoryID\" = 31")),
            QString::number(c.saved));
}

INSTANTIATE_TEST_SUITE_P(Picks, StockAccountPickTest,
                         ::testing::Values(AccountPickCase{"Picked", true, 72}, AccountPickCase{"Cancelled", false, 71}),
                         [](const ::testing::TestParamInfo<AccountPickCase> &info) { return std::string(info.param.name); });

// An item added by someone else while the line dialog is open is offered
// at the next drop-down when the option says lists are read again then
// ("1"), and not otherwise.
struct LineRefreshCase {
  const char *name;
  const char *option;
  bool offered;
};

// Carries the option's value and whether the new item should then be offered.
class StockLineRefreshTest : public StockFrmTest, public ::testing::WithParamInterface<LineRefreshCase> {};

TEST_P(StockLineRefreshTest, AnItemAddedMeanwhileIsOfferedWhenTheOptionSays) {
  const LineRefreshCase c = GetParam();
  // Set before the dialog is created, so the dialog finds the option whenever it reads it.
  SetOption(QStringLiteral("RefreshDropDownList"), QString::fromLatin1(c.option));
  TADOConnection &caller = Caller();
  {
    TInventoryDlg dialog;
    dialog.NewLine(&caller, 88, 0, false, false);
    // Added and committed on another connection after the dialog has opened. The caller's
    // transaction is already running, but at PostgreSQL's usual read committed level its next
    // query sees the new row, so it is the option that decides.
    Sql(QStringLiteral("INSERT INTO \"Inventory\" (\"InventoryID\", \"InventoryNo\", \"InventoryDesc\") "
                       "VALUES (77, 'NEW-77', 'Belt added meanwhile')"));
    dialog.InventoryLuCmb->showPopup();
    QStringList offered;
    for (int i = 0; i < dialog.InventoryLuCmb->count(); ++i)
      offered << dialog.InventoryLuCmb->itemText(i);
    dialog.InventoryLuCmb->hidePopup();
    // Both cases check the same text, so the one with "0" fails if the list is read again after
    // all. The whole list is printed on failure.
    EXPECT_EQ(offered.contains(QStringLiteral("Belt added meanwhile")), c.offered)
        << offered.join(QLatin1Char('|')).toStdString();
    dialog.TemplateCancelBtn->click();
  }
  caller.RollbackTrans();
}

// The two values of the option: "1" reads the list again at the drop-down, and "0" keeps the one
// from the opening.
INSTANTIATE_TEST_SUITE_P(Options, StockLineRefreshTest,
                         ::testing::Values(LineRefreshCase{"EveryDropDown", "1", true},
                                           LineRefreshCase{"Never", "0", false}),
                         [](const ::testing::TestParamInfo<LineRefreshCase> &info) { return std::string(info.param.name); });

// The item starts without a service type, so finding 82 after Save can come from nothing but the
// pick. The button is off while browsing, as the account picker's is.
TEST_F(StockFrmTest, ThePickedServiceTypeIsTheItemsOnSave) {
  Sql(QStringLiteral("INSERT INTO \"LU_ServiceType\" (\"ServiceTypeID\", \"ServiceTypeDesc\") VALUES "
                     "(81, 'Filters'), (82, 'Lamps')"));
  TInventoryDetailsFrm *form = Item(31);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->PickServiceTypeBtn->isEnabled());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  {
    auto answer = OnNextModal<TServiceTypeSelectDlg>([](TServiceTypeSelectDlg &d) {
      d.ServiceTypeSP->Locate(QStringLiteral("ServiceTypeID"), 82);
      // Leaves by the dialog's own OK button and not by accept(), so that the button's handler is
      // tested too.
      d.TemplateOkBtn->click();
    });
    form->PickServiceTypeBtn->click();
  }
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ServiceTypeID\" FROM \"Inventory\" WHERE \"InventoryID\" = 31")),
            QStringLiteral("82"));
}

} // namespace
