// The purchase invoice form on a real server: New, Edit, Save and Cancel on
// the edit session, the save refused in the server's words with the form
// kept in edit, approval asked on the form and recorded by the server for
// the user (offered only within the user's limit and right), a failed
// commit that keeps the edit and hands nothing to the package, Reject and
// Delete in browse, the orders it pays for finalised with it, its items in
// their own line dialogs with their job's summary, and the assets bought on
// them.

#include "RecordFormFixture.h"
#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DataSetModel.h"
#include "CostItemSelectDlg.h"
#include "DlgCreateAsset.h"
#include "DMMain.h"
#include "DateEdit.h"
#include "DlgTransmission.h"
#include "FrmPurchaseInvoice.h"
#include "JobAdditionalCostDlg.h"
#include "JobDetailsDlg.h"
#include "JobLabourDlg.h"
#include "JobLineDialogs.h"
#include "LookupComboBox.h"
#include "NumberText.h"
#include "NotificationsView.h"
#include "PurchaseInvoiceCreateJobDlg.h"
#include "RecordPicker.h"
#include "DMSetting.h"
#include "SQLini.h"
#include "PurchaseInvoiceItemCells.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace purchase_invoice_frm_test {

const char kItemsDiffer[] =
    "The total of items paid must equal the Invoice Amount before you can save this Invoice";

// Invoice 90 of supplier 7 (160.00 with tax) pays for lines 301 and 302 of
// job 12, whose line 303 (50.00) is open; alice's contact 70 may approve up to 1,000.00.
class PurchaseInvoiceFrmTest : public RecordFormTest {
protected:
  // The base fixture is set up first because the rows below go into the database it prepares.
  // Every test then starts with an invoice that saves as it stands, since its 160.00 equals its
  // two lines, and with alice logged in and linked to a contact with an approval limit.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate") VALUES (1, 'GST', 10);
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (12, 1, 'Caller');
INSERT INTO "Company" ("CompanyID", "CompanyName", "TaxCodeID") VALUES (7, 'Harbour Supplies', 1);
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (1, 7, 3);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "ApprovalAmount") VALUES (70, 7, 'Alice', 1000);
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES
  (1, 'Unpaid'), (2, 'Part Paid'), (3, 'Paid'), (4, 'Rejected'), (5, 'Deleted') ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID",
                               "InvoiceDate", "Amount", "TaxRate") VALUES (90, 'S-90', 1, 7, '2025-09-01', 160, 10);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "Qty", "NetCost", "CostGST", "GrossCost",
                                 "SupplierCompanyID", "PurchaseInvoiceID") VALUES
  (301, 12, 1, 100, 10, 110, 7, 90), (302, 12, 1, 50, 0, 50, 7, 90), (303, 12, 1, 50, 0, 50, 7, NULL);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff') ON CONFLICT DO NOTHING;
)SQL"));
    RegisterPurchaseInvoiceForms();
    // The login comes before the update because the user's id is needed to find the row. The link
    // to contact 70 gives alice her approval limit, and level 2 is the level for which Deny()
    // writes its rows.
    userId = LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 2);
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 70 WHERE \"UserID\" = $1"), {Int(userId)});
  }
  // The form class is taken out of the registry before the base fixture is torn down, so the next
  // test can register it afresh.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TPurchaseInvoiceFrm"));
    RecordFormTest::TearDown();
  }
  // Opens the form by its registered class name with invoice 90 as its record. It can give null,
  // so the tests assert on the result before they use it.
  TPurchaseInvoiceFrm *Invoice() { return Open<TPurchaseInvoiceFrm>(QStringLiteral("TPurchaseInvoiceFrm"), 90); }
  // Joins the text of every message box so far with a bar. It mostly explains a failed check,
  // since an unexpected refusal then shows up in the test's output; some tests also compare it
  // with the empty string to prove that nothing was said.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Denies one of the invoice form's actions to level 2, alice's level. The action's id is looked
  // up by form and action name, so a name the server does not list inserts no row and denies
  // nothing, without an error. The tests call it before the form is opened.
  void Deny(const QString &action) {
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = 'TPurchaseInvoiceFrm' AND a.\"ActionName\" = $1"),
        {Text(action)});
  }
  // amount:status:approved:approved by alice:recommended
  QString Stored() const {
    // IS NOT DISTINCT FROM turns an empty ApprovedBy into f instead of NULL. That matters because
    // concat_ws leaves NULLs out, which would shift the later parts. Untouched, invoice 90 reads
    // 160.0000:1:f:f:f; approved by alice it reads 160.0000:1:t:t:t.
    return Scalar(QStringLiteral("SELECT concat_ws(':', \"Amount\", \"PurchaseInvoiceStatusID\", \"Approved\", "
                                 "\"ApprovedBy\" IS NOT DISTINCT FROM $1::bigint, \"Recommended\") "
                                 "FROM \"PurchaseInvoice\" WHERE \"PurchaseInvoiceID\" = 90"),
                  {Int(userId)});
  }
  // Sets the field straight on the form's dataset, so no editor and no key press is involved.
  // Tests about what the user types send keys to the editor and commit it instead.
  static void Type(TPurchaseInvoiceFrm &form, const char16_t *field, const QVariant &value) {
    form.PurchaseInvoiceSP->Edit();
    form.PurchaseInvoiceSP->FieldByName(field).SetValue(value);
  }

  // Set by SetUp() after the login and compared with ApprovedBy, to prove that an approval was
  // recorded for this user and not merely recorded.
  qint64 userId = 0;
};

// One save: the amount typed and whether approval is ticked, then what must follow. The state is
// read straight after Save; the stored text is read later, once a refused edit has been cancelled.
struct PurchaseInvoiceFrmSaveCase {
  const char *label;
  const char *amount;
  bool approve;
  const char *refusal; // empty: it saves
  int state;
  const char *stored;
};

// The items stay at 160.00 throughout, so 160 saves and 150 is refused. The last row is the
// important one: the approval is part of the same save, so a refused amount must leave Approved,
// ApprovedBy and Recommended at f as well.
const PurchaseInvoiceFrmSaveCase kPurchaseInvoiceFrmSaveCases[] = {
    {"ItemsEqualTheAmount", "160", false, "", fsBrowse, "160.0000:1:f:f:f"},
    {"ItemsShortOfTheAmountKeepTheEdit", "150", false, kItemsDiffer, fsEdit, "160.0000:1:f:f:f"},
    {"ApprovedForTheUserAndRecommended", "160", true, "", fsBrowse, "160.0000:1:t:t:t"},
    {"ARefusedApprovalSavesNothing", "150", true, kItemsDiffer, fsEdit, "160.0000:1:f:f:f"},
};

class PurchaseInvoiceFrmSaveTest : public PurchaseInvoiceFrmTest,
                                   public ::testing::WithParamInterface<PurchaseInvoiceFrmSaveCase> {};

// Walks one edit from Edit to Save, and to Cancel where the server refuses. Both the stored row
// and the box on the form are checked at the end, because the form could show an approval that the
// server did not keep.
TEST_P(PurchaseInvoiceFrmSaveTest, TheServerChecksTheSaveAndRecordsTheApproval) {
  const PurchaseInvoiceFrmSaveCase &c = GetParam();
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The amount goes in before the approval box is looked at, since whether approval is offered
  // depends on the amount. Both 150 and 160 lie under the limit of 1,000.00, so the box must be
  // enabled in every case.
  Type(*form, u"Amount", QString::fromLatin1(c.amount));
  ASSERT_TRUE(form->ApprovedCB->isEnabled());
  form->ApprovedCB->setChecked(c.approve);
  // The expectation has to be in place before Save, because the message box opens while Save is
  // still running.
  if (*c.refusal)
    messages.Expect(TMsgDlgType::mtError, QString::fromLatin1(c.refusal));
  Save(*form);
  EXPECT_EQ(form->FormState, c.state) << Said();
  // A refused save leaves the form in edit. Cancel ends that edit, so the checks below see the
  // invoice as stored and not the values still waiting on the form.
  if (*c.refusal) {
    EXPECT_EQ(messages.Texts(), QStringList{QString::fromLatin1(c.refusal)});
    Cancel(*form);
  }
  EXPECT_EQ(Stored(), QString::fromLatin1(c.stored));
  // The expected tick is read from the stored text: status 1 followed by t, as in
  // 160.0000:1:t:t:t, means approved. After a refused approval the text holds :1:f, so the box
  // must be clear again even though the test ticked it.
  EXPECT_EQ(form->ApprovedCB->isChecked(), QString::fromLatin1(c.stored).contains(QStringLiteral(":1:t")));
}

// The label becomes the end of the test's name. GoogleTest wants such names unique and made of
// letters, digits and underscores, so labels hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Saves, PurchaseInvoiceFrmSaveTest, ::testing::ValuesIn(kPurchaseInvoiceFrmSaveCases),
                         [](const auto &info) { return std::string(info.param.label); });

// One reason for offering or withholding approval. A case that withholds it also gives the
// sentence the box must show, with %1 standing for the approval limit.
struct PurchaseInvoiceFrmApprovalBoxCase {
  const char *label;
  const char *amount;
  const char *denied;
  bool approved;
  const char *limit; // alice's contact's approval limit; nullptr: none
  bool offered;
  const char *why; // what the greyed box says pointed at or clicked
};

// Each withheld case changes one thing from the first row, so its reason can come from that thing
// alone: 1160 is over the limit of 1000, the limit is missing, the right is denied, or the invoice
// is approved already.
const PurchaseInvoiceFrmApprovalBoxCase kPurchaseInvoiceFrmApprovalBoxCases[] = {
    {"WithinTheLimit", "160", nullptr, false, "1000", true, ""},
    {"AboveTheLimit", "1160", nullptr, false, "1000", false,
     "The invoice amount is over your approval limit of %1."},
    {"WithoutALimit", "160", nullptr, false, nullptr, false,
     "You can not approve invoices: your contact has no approval limit. Ask your administrator to give it one."},
    {"WithoutTheRight", "160", "ApprovePurchaseInvoiceAction", false, "1000", false,
     "You do not have the right to approve purchase invoices."},
    {"AlreadyApproved", "160", nullptr, true, "1000", false, "This invoice is approved already."},
};

class PurchaseInvoiceFrmApprovalBoxTest : public PurchaseInvoiceFrmTest,
                                          public ::testing::WithParamInterface<PurchaseInvoiceFrmApprovalBoxCase> {};

// Checks the box twice: in browse it is disabled in every case, and in edit it is enabled only
// where approval is offered. A withheld box must then explain itself both on hover and on a click.
TEST_P(PurchaseInvoiceFrmApprovalBoxTest, ApprovalIsOfferedWithinTheLimitAndRightOnlyAndOtherwiseSaysWhy) {
  const PurchaseInvoiceFrmApprovalBoxCase &c = GetParam();
  // Invoice 90 is the only invoice at this point, so the update needs no WHERE. The items still
  // total 160.00 when the amount is 1160; that does no harm because this test ends in Cancel.
  Sql(QStringLiteral("UPDATE \"PurchaseInvoice\" SET \"Amount\" = $1, \"Approved\" = $2"),
      {Text(QString::fromLatin1(c.amount)), Text(c.approved ? QStringLiteral("true") : QStringLiteral("false"))});
  // A null limit in the case is stored as NULL, which is not the same as a limit of zero. The cast
  // gives the parameter its type, as it is sent either as text or as NULL.
  Sql(QStringLiteral("UPDATE \"CompanyContact\" SET \"ApprovalAmount\" = $1::numeric WHERE \"CompanyContactID\" = 70"),
      {c.limit ? Text(QString::fromLatin1(c.limit)) : SqlParam::Null()});
  if (c.denied)
    Deny(QString::fromLatin1(c.denied));
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->ApprovedCB->isEnabled());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_EQ(form->ApprovedCB->isEnabled(), c.offered);
  EXPECT_EQ(form->ApprovedCB->isChecked(), c.approved);
  if (!c.offered) {
    // Amounts in the locale's own figures.
    QString why = QString::fromLatin1(c.why);
    // The form writes the limit in the current locale's figures, so the expected text is built
    // with the same formatter and not with fixed digits. The fixed 1000 matches the limit of the
    // one case whose sentence holds %1.
    if (why.contains(QStringLiteral("%1")))
      why = why.arg(NumberText::MoneyDisplay(*TMoney::Parse(QStringLiteral("1000")), QLocale()));
    // The tooltip event is sent by hand, which spares the test the wait for Qt's hover delay. The
    // text is read after the event, so it may also be filled in by the box's answer to it.
    const QPoint centre = form->ApprovedCB->rect().center();
    QHelpEvent hover(QEvent::ToolTip, centre, form->ApprovedCB->mapToGlobal(centre));
    QApplication::sendEvent(form->ApprovedCB, &hover);
    EXPECT_EQ(form->ApprovedCB->toolTip(), why);
    // A click on the box must open an information message with the same words as the tooltip and
    // leave the tick as it was. Comparing the whole message list also proves that nothing else was
    // said.
    messages.Expect(TMsgDlgType::mtInformation, why);
    QTest::mouseClick(form->ApprovedCB, Qt::LeftButton, {}, centre);
    EXPECT_EQ(messages.Texts(), QStringList{why});
    EXPECT_EQ(form->ApprovedCB->isChecked(), c.approved);
  }
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Boxes, PurchaseInvoiceFrmApprovalBoxTest,
                         ::testing::ValuesIn(kPurchaseInvoiceFrmApprovalBoxCases),
                         [](const auto &info) { return std::string(info.param.label); });

// Makes the save fail at its very last step. The form must stay in edit with the tick still set,
// the invoice must be unchanged, and nothing may have gone out to the accounting package.
TEST_F(PurchaseInvoiceFrmTest, AFailedCommitKeepsTheEditAndHandsNothingOver) {
  // With a package set, an approved invoice could be handed over. Without one, the checks below
  // that nothing was transmitted would prove nothing.
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("2"));
  // A constraint trigger that is initially deferred runs at COMMIT and not at the UPDATE. The
  // statements of the save therefore all succeed and the error comes only when the transaction is
  // committed, which is the moment this test is about.
  Sql(QStringLiteral(R"SQL(
CREATE FUNCTION test_invoice_no_commit() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'The ledger is closing.'; END $$;
CREATE CONSTRAINT TRIGGER test_invoice_no_commit AFTER UPDATE ON "PurchaseInvoice" DEFERRABLE INITIALLY DEFERRED
FOR EACH ROW EXECUTE FUNCTION test_invoice_no_commit();
)SQL"));
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->ApprovedCB->setChecked(true);
  // The driver is a trap: the transmission dialog should not open at all. If it does, the flag
  // records it and the dialog is closed, so the test fails on the check below instead of hanging
  // on an open modal window.
  bool transmitted = false;
  const auto driver = OnNextModal<TTransmissionDlg>([&transmitted](TTransmissionDlg &d) {
    transmitted = true;
    d.reject();
  });
  messages.Expect(TMsgDlgType::mtError);
  Save(*form);
  EXPECT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_TRUE(form->ApprovedCB->isChecked());
  EXPECT_FALSE(transmitted);
  // The dialog staying shut is not enough, since a handover could still have been queued. The
  // outgoing table must be empty too.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"WebServiceOutgoing\"")), QStringLiteral("0"));
  // The trigger has done its work and is dropped before Cancel, so that from here on nothing makes
  // a commit fail. The last check then shows that the edit left no trace in the row.
  Sql(QStringLiteral("DROP TRIGGER test_invoice_no_commit ON \"PurchaseInvoice\""));
  Cancel(*form);
  EXPECT_EQ(Stored(), QStringLiteral("160.0000:1:f:f:f"));
}

// One command run from browse, with the approval it needs and the status it must leave: 4 is
// Rejected and 5 is Deleted among the rows SetUp() inserts.
struct PurchaseInvoiceFrmCommandCase {
  const char *label;
  bool approved;
  const char *action;
  int status;
};

const PurchaseInvoiceFrmCommandCase kPurchaseInvoiceFrmCommandCases[] = {
    {"RejectWithoutAPackage", true, "RejectInvoiceAction", 4},
    {"Delete", false, "DeleteInvoiceAction", 5},
};

class PurchaseInvoiceFrmCommandTest : public PurchaseInvoiceFrmTest,
                                      public ::testing::WithParamInterface<PurchaseInvoiceFrmCommandCase> {};

// Neither command goes through Edit and Save: the confirmation is answered Yes and the new status
// is in the database straight after the trigger. No accounting package is set here; rejecting
// under one is tested further down.
TEST_P(PurchaseInvoiceFrmCommandTest, RunsInBrowseAtOnceAndClosesTheInvoice) {
  const PurchaseInvoiceFrmCommandCase &c = GetParam();
  Sql(QStringLiteral("UPDATE \"PurchaseInvoice\" SET \"Approved\" = $1"),
      {Text(c.approved ? QStringLiteral("true") : QStringLiteral("false"))});
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  // Reject needs an approved invoice, Delete one that is not.
  EXPECT_EQ(form->RejectInvoiceAction->isEnabled(), c.approved);
  // The two commands exclude each other by the approval, so for each case one is enabled and the
  // other is not.
  EXPECT_EQ(form->DeleteInvoiceAction->isEnabled(), !c.approved);
  // The action is found by its object name, so the name in the case table must be the one set on
  // the form. A misspelt name stops the test at the assertion.
  auto *action = form->findChild<QAction *>(QString::fromLatin1(c.action));
  ASSERT_NE(action, nullptr);
  messages.Expect(TMsgDlgType::mtConfirmation, QString(), mrYes);
  action->trigger();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PurchaseInvoiceStatusID\" FROM \"PurchaseInvoice\"")),
            QString::number(c.status))
      << Said();
  // Both commands must be off once the invoice is closed, whichever of them closed it. Otherwise a
  // deleted invoice could still be rejected, or the reverse.
  EXPECT_FALSE(form->RejectInvoiceAction->isEnabled());
  EXPECT_FALSE(form->DeleteInvoiceAction->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Commands, PurchaseInvoiceFrmCommandTest, ::testing::ValuesIn(kPurchaseInvoiceFrmCommandCases),
                         [](const auto &info) { return std::string(info.param.label); });

// New gives the form a key of its own above 90 before anything is saved. After Cancel no row may
// exist under that key, which is why it is kept in a variable before the form leaves the insert.
TEST_F(PurchaseInvoiceFrmTest, ANewInvoiceIsCancelledWithoutARow) {
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  const qint64 key = form->PrimaryID;
  EXPECT_GT(key, 90);
  // A new invoice starts with status 1, Unpaid, and type 1, the ordinary invoice; the note tests
  // further down use types 2 and 3.
  EXPECT_EQ(form->InvoiceStatus(), 1);
  EXPECT_EQ(form->InvoiceType(), 1);
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"PurchaseInvoice\" WHERE \"PurchaseInvoiceID\" = $1"),
                   {Int(key)}),
            QStringLiteral("0"));
}


// --- rejection under a package that takes a reversing note -----------------------

// Invoice 90 (or, as a credit note, -160.00) approved by someone else is
// rejected under the second package: the server makes and approves its
// reversing note for alice inside a new edit, which the save road keeps.
struct PurchaseInvoiceFrmReversalCase {
  // One rejection: the invoice's type, the user's limit and the log before it, then the refusal,
  // the note and the log after it. A dash stands for no row in the last two.
  const char *label;
  int type;
  const char *limit;
  const char *logged;  // the rejection already in the log as: "" none, else its result
  const char *refusal; // empty: none
  const char *note;    // the note as stored, "-" none
  const char *rejectionLogged;
};

// The note's parts are type, number, reference, parent, dated today, amount, approved, approved by
// alice and recommended, then the items' gross costs after the bar. So the first row reads: credit
// note S-90R for S-90, parent 90, -160.00, with items -110.00 and -50.00. A logged result of 0
// stops a second note, while 1 does not; a limit of 100 is too low for 160.00 and leaves neither
// note nor log.
const PurchaseInvoiceFrmReversalCase kPurchaseInvoiceFrmReversalCases[] = {
    {"AnInvoiceIsReversedByACreditNote", 1, "1000", "", "", "2:S-90R:S-90:90:t:-160.0000:t:t:t|-110.0000,-50.0000", "0"},
    {"ACreditNoteIsReversedByADebitNote", 2, "1000", "1", "", "3:S-90R:S-90:90:t:160.0000:t:t:t|110.0000,50.0000", "0"},
    {"ADebitNoteAboveTheLimitIsNotMade", 2, "100", "", "Can not approve Invoice. Your Approval Limit is too low", "-",
     "-"},
    {"ARejectionHandedOverAlreadyMakesNothing", 1, "1000", "0", "", "-", "0"},
};

class PurchaseInvoiceFrmReversalTest : public PurchaseInvoiceFrmTest,
                                       public ::testing::WithParamInterface<PurchaseInvoiceFrmReversalCase> {};

// Runs the rejection under package 2 and then looks at four things: the note with its items, the
// log of the rejection, the rejected invoice, and the number of cost lines.
TEST_P(PurchaseInvoiceFrmReversalTest, TheServerMakesTheApprovedReversingNoteForTheUser) {
  const PurchaseInvoiceFrmReversalCase &c = GetParam();
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("2"));
  Sql(QStringLiteral("UPDATE \"CompanyContact\" SET \"ApprovalAmount\" = $1"), {Text(QString::fromLatin1(c.limit))});
  Sql(QStringLiteral("UPDATE \"PurchaseInvoice\" SET \"Approved\" = true, \"PurchaseInvoiceTypeID\" = $1"),
      {Int(c.type)});
  // A row for the same action and record is put in the log to stand for an earlier attempt. The
  // three texts are what ties it to this invoice's rejection, so they have to be spelled as the
  // form's own entries are.
  if (*c.logged)
    Sql(QStringLiteral("INSERT INTO \"WebServiceLog\" (\"FormCaption\", \"ActionName\", \"RecordID\", \"Result\") "
                       "VALUES ('Purchase Invoice Details', 'Reject Purchase Invoice', 90, $1)"),
        {Text(QString::fromLatin1(c.logged))});
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->RejectInvoiceAction->isEnabled());
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you want to reject this purchase invoice?"),
                  mrYes);
  if (*c.refusal)
    messages.Expect(TMsgDlgType::mtError, QString::fromLatin1(c.refusal));
  // The note's approval goes to the package after the commit.
  const auto closeOnFailure = OnNextModal<TTransmissionDlg>([](TTransmissionDlg &d) {
    // The dialog's OK is clicked only once the transmission has ended without success. While it is
    // still running, or if it succeeds, the driver leaves the dialog alone.
    if (d.Finished() && !d.Succeeded())
      d.TemplateOkBtn->click();
  });
  // After the trigger the form must be back in browse in every case. The edit in which the note is
  // made is therefore finished, or given up, before the command returns.
  form->RejectInvoiceAction->trigger();
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // Looks for any invoice other than 90. In SQL, joining text to NULL gives NULL, so a note
  // without items would also read as a dash; the line count at the end tells the two apart. The
  // items are sorted by size without the sign, which gives credit and debit notes the same order.
  const QString note = Scalar(QStringLiteral(
      "SELECT coalesce((SELECT concat_ws(':', i.\"PurchaseInvoiceTypeID\", i.\"InvoiceNo\", i.\"Reference\", "
      "i.\"ParentID\", i.\"InvoiceDate\" = current_date, i.\"Amount\", i.\"Approved\", "
      "i.\"ApprovedBy\" = $1::bigint, i.\"Recommended\") || '|' || (SELECT string_agg(l.\"GrossCost\"::text, ',' "
      "ORDER BY abs(l.\"GrossCost\") DESC) FROM \"JobAdditionalCost\" l WHERE l.\"PurchaseInvoiceID\" = i.\"PurchaseInvoiceID\") "
      "FROM \"PurchaseInvoice\" i WHERE i.\"PurchaseInvoiceID\" <> 90), '-')"),
                              {Int(userId)});
  EXPECT_EQ(note, QString::fromLatin1(c.note)) << Said();
  // A subquery used as a value may give one row at most, or PostgreSQL reports an error. So this
  // also shows that the rejection replaced an earlier entry, as 1 becomes 0 in the second case,
  // and did not add another beside it.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce((SELECT \"Result\"::text FROM \"WebServiceLog\" WHERE \"ActionName\" = "
                                  "'Reject Purchase Invoice' AND \"RecordID\" = 90), '-')")),
            QString::fromLatin1(c.rejectionLogged));
  // The rejected invoice is left as it was.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(':', \"PurchaseInvoiceStatusID\", \"Approved\") FROM "
                                  "\"PurchaseInvoice\" WHERE \"PurchaseInvoiceID\" = 90")),
            QStringLiteral("1:t"));
  // The note gets copies of the two lines and the originals stay: 3 lines become 5. Where no note
  // is made there are still 3.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobAdditionalCost\"")),
            QString::number(QString::fromLatin1(c.note) == QStringLiteral("-") ? 3 : 5));
}

INSTANTIATE_TEST_SUITE_P(Reversals, PurchaseInvoiceFrmReversalTest,
                         ::testing::ValuesIn(kPurchaseInvoiceFrmReversalCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(PurchaseInvoiceFrmTest, OnlyAUserWhoMayRejectMakesAReversingNote) {
  // Invoice 91 is an empty invoice for the reversal to fill. Its type and approval are not given,
  // so the last check compares against the table's defaults, type 1 and not approved.
  Sql(QStringLiteral("UPDATE \"PurchaseInvoice\" SET \"Approved\" = true; "
                     "INSERT INTO \"PurchaseInvoice\" (\"PurchaseInvoiceID\", \"InvoiceNo\", \"PurchaseInvoiceStatusID\") "
                     "VALUES (91, '', 1)"));
  auto clerk = OrdinaryClient(QStringLiteral("clerk"), QStringLiteral("Clerk#2026"), {QStringLiteral("TPurchaseInvoiceFrm")});
  // The server function is called directly, past the form, so only the server's own check can stop
  // it. 42501 is PostgreSQL's state for insufficient privilege, and it is expected both from a
  // logged-in clerk and before any login.
  const QString reverse = QStringLiteral("SELECT \"PurchaseInvoice_Reverse\"(90, 91)");
  EXPECT_EQ(FailureState(*clerk, reverse), QStringLiteral("42501"));
  EXPECT_EQ(FailureState(*ClientNotLoggedIn(), reverse), QStringLiteral("42501"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(':', \"PurchaseInvoiceTypeID\", \"Approved\") FROM \"PurchaseInvoice\" "
                                  "WHERE \"PurchaseInvoiceID\" = 91")),
            QStringLiteral("1:f"));
}

// --- the orders the invoice pays for ---------------------------------------------

// Line 301 is order 40's only line; order 41 carries line 302 and line 303,
// which no invoice pays for yet.
struct PurchaseInvoiceFrmOrderCase {
  // One way of ending work on the invoice and the Paid flag it must leave on each order. The flags
  // are written as Paid() reads them, for example 40:t 41:f.
  const char *label;
  const char *package; // empty: none
  bool approved;
  const char *action; // null: Edit and Save
  const char *paid;   // orders 40 and 41 afterwards
};

const PurchaseInvoiceFrmOrderCase kPurchaseInvoiceFrmOrderCases[] = {
    {"SaveFinalisesAnOrderWhollyInvoiced", "", false, nullptr, "40:t 41:f"},
    {"DeleteOpensTheOrdersAgain", "", false, "DeleteInvoiceAction", "40:f 41:f"},
    {"RejectUnderTheFirstPackageOpensThemAgain", "1", true, "RejectInvoiceAction", "40:f 41:f"},
    {"RejectWithoutAPackageLeavesThem", "", true, "RejectInvoiceAction", "40:t 41:f"},
};

class PurchaseInvoiceFrmOrderTest : public PurchaseInvoiceFrmTest,
                                    public ::testing::WithParamInterface<PurchaseInvoiceFrmOrderCase> {
protected:
  // Gives both orders in one text, sorted by id, so a change to the wrong order fails the same
  // comparison.
  QString Paid() const {
    return Scalar(QStringLiteral("SELECT string_agg(concat(\"PurchaseOrderID\", ':', \"Paid\"), ' ' "
                                 "ORDER BY \"PurchaseOrderID\") FROM \"PurchaseOrder\""));
  }
};

// Puts the three lines on two orders, runs either the command or a plain Edit and Save, and
// compares the orders' Paid flags afterwards.
TEST_P(PurchaseInvoiceFrmOrderTest, TheOrdersAreFinalisedWithTheInvoice) {
  const PurchaseInvoiceFrmOrderCase &c = GetParam();
  if (*c.package)
    SetOption(QStringLiteral("AccountingPackage"), QString::fromLatin1(c.package));
  const auto boolean = [](bool on) { return Text(on ? QStringLiteral("true") : QStringLiteral("false")); };
  Sql(QStringLiteral("INSERT INTO \"LU_PurchaseOrderStatus\" (\"PurchaseOrderStatusID\", \"PurchaseOrderStatus\") "
                     "VALUES (1, 'New') ON CONFLICT DO NOTHING"));
  // Finalised already where the invoice's command should open it again.
  Sql(QStringLiteral("INSERT INTO \"PurchaseOrder\" (\"PurchaseOrderID\", \"PurchaseOrderNo\", "
                     "\"PurchaseOrderStatusID\", \"SupplierCompanyID\", \"Paid\") "
                     "VALUES (40, 'PO-40', 1, 7, $1), (41, 'PO-41', 1, 7, false)"),
      {boolean(c.action != nullptr)});
  Sql(QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"PurchaseOrderID\" = "
                     "CASE WHEN \"JobAdditionalCostID\" = 301 THEN 40 ELSE 41 END"));
  Sql(QStringLiteral("UPDATE \"PurchaseInvoice\" SET \"Approved\" = $1"), {boolean(c.approved)});
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  // A command is confirmed and runs from browse. Without one, the invoice is saved with nothing
  // changed, which shows that Save itself settles the orders and needs no edited field to do so.
  if (c.action) {
    auto *action = form->findChild<QAction *>(QString::fromLatin1(c.action));
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    messages.Expect(TMsgDlgType::mtConfirmation, QString(), mrYes);
    action->trigger();
  } else {
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
    Save(*form);
  }
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Paid(), QString::fromLatin1(c.paid)) << Said();
}

INSTANTIATE_TEST_SUITE_P(Orders, PurchaseInvoiceFrmOrderTest, ::testing::ValuesIn(kPurchaseInvoiceFrmOrderCases),
                         [](const auto &info) { return std::string(info.param.label); });

// Orders are the server's to finalise or open again: not for a user without
// the invoice form's rights, nor before login.
TEST_F(PurchaseInvoiceFrmTest, OnlyTheInvoicesUsersFinaliseOrOpenItsOrders) {
  // The order starts paid and carries all three lines, so a call that got through to open it again
  // would change the flag read at the end.
  Sql(QStringLiteral("INSERT INTO \"LU_PurchaseOrderStatus\" (\"PurchaseOrderStatusID\", \"PurchaseOrderStatus\") "
                     "VALUES (1, 'New') ON CONFLICT DO NOTHING; "
                     "INSERT INTO \"PurchaseOrder\" (\"PurchaseOrderID\", \"PurchaseOrderNo\", "
                     "\"PurchaseOrderStatusID\", \"Paid\") VALUES (40, 'PO-40', 1, true); "
                     "UPDATE \"JobAdditionalCost\" SET \"PurchaseOrderID\" = 40"));
  auto clerk = OrdinaryClient(QStringLiteral("clerk"), QStringLiteral("Clerk#2026"), {QStringLiteral("TPurchaseInvoiceFrm")});
  auto anonymous = ClientNotLoggedIn();
  // Both functions are called directly on the server, by the clerk and by a client that has not
  // logged in. Each must fail for lack of privilege; the flag is then read once more to show that
  // no refused call had an effect.
  for (const char *sql : {R"(SELECT "PurchaseInvoice_ChangePOStatusToUnpaid"(90))",
                          R"(SELECT "PurchaseInvoice_PurchaseOrders_CheckPaid"(90))"}) {
    EXPECT_EQ(FailureState(*clerk, QString::fromUtf8(sql)), QStringLiteral("42501")) << sql;
    EXPECT_EQ(FailureState(*anonymous, QString::fromUtf8(sql)), QStringLiteral("42501")) << sql;
  }
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Paid\" FROM \"PurchaseOrder\"")), QStringLiteral("t"));
}

// --- the job summary of an item ------------------------------------------------------

// The item's job in the work orders' summary; without items the form says
// so instead.
TEST_F(PurchaseInvoiceFrmTest, TheJobSummaryShowsTheCurrentItemsJob) {
  // The job dialogs are registered by this test alone, as SetUp() does not do it. They are
  // unregistered again at its end.
  RegisterInvoiceJobDialogs();
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  // Moves to the second item before asking, so the summary has a current item to take its job
  // from. Both items belong to job 12, whose caller is the name expected below.
  ASSERT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), 302));
  ASSERT_TRUE(form->JobDetailAction->isEnabled());
  QString caller;
  {
    // The driver must exist before the trigger, since the dialog is modal and the trigger returns
    // only after it has closed. The inner block ends the driver's life there, so it cannot answer
    // a later dialog.
    const auto driver = OnNextModal<TJobDetailsDlg>([&caller](TJobDetailsDlg &d) {
      caller = d.Shown(QStringLiteral("CallerName"));
      d.TemplateOkBtn->click();
    });
    form->JobDetailAction->trigger();
  }
  EXPECT_EQ(caller, QStringLiteral("Caller")) << Said();
  // Taking every line off the invoice and setting the same key again makes the form read its items
  // afresh. The command must then warn instead of opening a summary, and must do so once.
  Sql(QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"PurchaseInvoiceID\" = NULL"));
  form->SetPrimaryID(90);
  ASSERT_TRUE(form->PurchaseInvoiceItemSP->IsEmpty());
  messages.Expect(TMsgDlgType::mtWarning, QStringLiteral("No cost selected. Please select a cost and try again."));
  form->JobDetailAction->trigger();
  EXPECT_EQ(messages.Texts().size(), 1);
  for (const char *dialog : {"TJobDetailsDlg", "TPurchaseInvoiceCreateJobDlg"})
    UnregisterFormClass(QString::fromLatin1(dialog));
}

// --- the header as the user types -------------------------------------------------

// A new invoice date gives the due date of the supplier's terms (14 days),
// except a due date set by one who may change it.
struct PurchaseInvoiceDueDateCase {
  // One date change: whether the user may change the payment, the due date before it and the due
  // date after it.
  const char *label;
  bool mayChangePayment;
  const char *due; // before the date is typed; null: none
  const char *after;
};

// The terms are 14 days, so an invoice date on the 10th gives a due date on the 24th. The second
// and third rows start from the same due date and differ in the right alone: with it the date
// stays, without it the terms replace it.
const PurchaseInvoiceDueDateCase kPurchaseInvoiceDueDateCases[] = {
    {"NoneIsGivenTheSuppliersTerms", true, nullptr, "2025-09-24"},
    {"OneSetByWhoMayChangeItStays", true, "2025-12-31", "2025-12-31"},
    {"OneSetWithoutTheRightFollowsTheTerms", false, "2025-12-31", "2025-09-24"},
};

class PurchaseInvoiceDueDateTest : public PurchaseInvoiceFrmTest,
                                   public ::testing::WithParamInterface<PurchaseInvoiceDueDateCase> {};

// The date is typed into the editor itself, because the due date has to follow what the user
// enters and not a value set on the dataset.
TEST_P(PurchaseInvoiceDueDateTest, TypingTheInvoiceDateGivesTheDueDate) {
  const PurchaseInvoiceDueDateCase &c = GetParam();
  // The supplier gets its terms before the form is opened, as the form shows them beside the due
  // date as soon as it has the invoice.
  Sql(QStringLiteral("INSERT INTO \"LU_PaymentTerm\" (\"PaymentTermID\", \"PaymentTermDesc\", \"Days\") "
                     "VALUES (1, '14 days', 14); "
                     "UPDATE \"Company\" SET \"PaymentTermID\" = 1 WHERE \"CompanyID\" = 7"));
  Sql(QStringLiteral("UPDATE \"PurchaseInvoice\" SET \"PaymentDueDate\" = $1::date WHERE \"PurchaseInvoiceID\" = 90"),
      {c.due ? Text(QString::fromLatin1(c.due)) : SqlParam::Null()});
  if (!c.mayChangePayment)
    Deny(QStringLiteral("AllowChangeOfPayment"));
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  // The terms that give the due date are shown beside it.
  EXPECT_EQ(form->TermsEdit->text(), QStringLiteral("14 days"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  auto *date = form->findChild<TDateEdit *>(QStringLiteral("InvoiceDateEdit"));
  ASSERT_NE(date, nullptr);
  // Selecting everything first makes the typed text replace the old date; otherwise the keys would
  // go in among the characters already there.
  date->setFocus();
  date->selectAll();
  QTest::keyClicks(date, QStringLiteral("2025-09-10"));
  // Committing the editors moves the typed text into the fields without saving the invoice. The
  // due date is then read from the dataset while the form is still in edit.
  ASSERT_TRUE(form->Session->CommitEditors()) << Said();
  EXPECT_EQ(form->PurchaseInvoiceSP->FieldByName(u"PaymentDueDate").Value().toDate(),
            QDate::fromString(QString::fromLatin1(c.after), Qt::ISODate));
  // The same right decides whether the due date can be typed at all, so the box must be enabled
  // exactly where a date already set is respected.
  EXPECT_EQ(form->DueDateEdit->isEnabled(), c.mayChangePayment);
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Terms, PurchaseInvoiceDueDateTest, ::testing::ValuesIn(kPurchaseInvoiceDueDateCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The type is the server's (a note is made as one): shown, never edited;
// the status line names the client of the item in view.
TEST_F(PurchaseInvoiceFrmTest, TheTypeIsNeverEditedAndTheItemsClientIsNamed) {
  // The client hangs on the job and not on the invoice, so the name shown has to be found through
  // the current item.
  Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (8, 'Quay Tenants'); "
                     "UPDATE \"Job\" SET \"ClientCompanyID\" = 8 WHERE \"JobID\" = 12"));
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), 302));
  EXPECT_EQ(form->xClient->text(), QStringLiteral("Client: Quay Tenants"));
  auto *type = form->findChild<QWidget *>(QStringLiteral("TypeLuCmb"));
  ASSERT_NE(type, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The header as a whole is enabled in edit while the type box is not. Checking both shows that
  // the box is held back by itself and not by a disabled panel.
  EXPECT_TRUE(form->HeaderPnl->isEnabled());
  EXPECT_FALSE(type->isEnabled());
  Cancel(*form);
  // With no item left there is no client to name, so the line must be cleared. The old name must
  // not stay behind when the items are read again.
  Sql(QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"PurchaseInvoiceID\" = NULL"));
  form->SetPrimaryID(90);
  ASSERT_TRUE(form->PurchaseInvoiceItemSP->IsEmpty());
  EXPECT_EQ(form->xClient->text(), QString());
}

// --- credit and debit notes -------------------------------------------------------

struct PurchaseInvoiceFrmNoteCase {
  // One note made from invoice 90: the command, whether it is saved, the captions the form must
  // show while it is open, and the note as stored.
  const char *label;
  const char *action;
  bool save;
  int type;
  const char *numberCaption;
  const char *dateCaption;
  const char *stored; // type:parent:reference:amount:items of the note, after Save or Cancel
};

const PurchaseInvoiceFrmNoteCase kPurchaseInvoiceFrmNoteCases[] = {
    {"ACreditNoteIsSavedNegative", "CreateCreditNoteAction", true, 2, "Credit Note No", "Credit Note Date",
     "2:90:S-90:-160.0000:-110.0000,-50.0000"},
    {"ADebitNoteIsSavedAsTheInvoice", "CreateDebitNoteAction", true, 3, "Invoice No", "Invoice Date",
     "3:90:S-90:160.0000:110.0000,50.0000"},
    {"CancelDropsTheNoteAndItsItems", "CreateCreditNoteAction", false, 2, "Credit Note No", "Credit Note Date", "<none>"},
};

class PurchaseInvoiceFrmNoteTest : public PurchaseInvoiceFrmTest,
                                   public ::testing::WithParamInterface<PurchaseInvoiceFrmNoteCase> {};

// The command leaves the form in insert on a new key, with the items copied already. Until Save or
// Cancel the user can still change the note, as the test does with its number.
TEST_P(PurchaseInvoiceFrmNoteTest, TheNoteWaitsInInsertForSaveOrCancel) {
  const PurchaseInvoiceFrmNoteCase &c = GetParam();
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  auto *action = form->findChild<QAction *>(QString::fromLatin1(c.action));
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());
  action->trigger();
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  const qint64 key = form->PrimaryID;
  EXPECT_GT(key, 90);
  EXPECT_EQ(form->InvoiceType(), c.type);
  EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("InvoiceNoLbl"))->text(), QString::fromLatin1(c.numberCaption));
  EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("InvoiceDateLbl"))->text(), QString::fromLatin1(c.dateCaption));
  // The form must show the link to invoice 90 and the two copied items before anything is saved.
  // Both note commands act from an invoice in browse, so the one just used has to be off during
  // the insert.
  EXPECT_EQ(form->PurchaseInvoiceSP->FieldByName(u"ParentID").AsInteger(), 90);
  EXPECT_EQ(form->PurchaseInvoiceItemSP->RecordCount(), 2);
  EXPECT_FALSE(action->isEnabled());
  Type(*form, u"InvoiceNo", QStringLiteral("N-1"));
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // The note is looked up by the key read during the insert, so a saved note must have kept that
  // key and a cancelled one must have left nothing under it.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(':', i.\"PurchaseInvoiceTypeID\", i.\"ParentID\", i.\"Reference\", "
                                  "i.\"Amount\", (SELECT string_agg(l.\"GrossCost\"::text, ',' ORDER BY abs(l.\"GrossCost\") DESC) "
                                  "FROM \"JobAdditionalCost\" l WHERE l.\"PurchaseInvoiceID\" = i.\"PurchaseInvoiceID\")) "
                                  "FROM \"PurchaseInvoice\" i WHERE i.\"PurchaseInvoiceID\" = $1"),
                   {Int(key)}),
            QString::fromLatin1(c.stored));
  // Saving adds two copies to the three lines there were. Cancel has to take the copies away along
  // with the note, or lines without an invoice would be left behind.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobAdditionalCost\"")),
            c.save ? QStringLiteral("5") : QStringLiteral("3"));
  // The invoice the note was made from must come through unchanged, whether the note is saved or
  // dropped.
  EXPECT_EQ(Stored(), QStringLiteral("160.0000:1:f:f:f"));
}

INSTANTIATE_TEST_SUITE_P(Notes, PurchaseInvoiceFrmNoteTest, ::testing::ValuesIn(kPurchaseInvoiceFrmNoteCases),
                         [](const auto &info) { return std::string(info.param.label); });

// Denies the credit note alone; the debit note must stay on offer, which shows that the two rights
// are read separately.
TEST_F(PurchaseInvoiceFrmTest, EachNoteIsOfferedByItsOwnRight) {
  Deny(QStringLiteral("CreateCreditNoteAction"));
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->CreateCreditNoteAction->isEnabled());
  EXPECT_TRUE(form->CreateDebitNoteAction->isEnabled());
  // The server refuses it too, and the new invoice is dropped.
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("You are not allowed to create credit notes."));
  // The handler is called directly because triggering a disabled QAction does nothing. This gets
  // past the form's own check and reaches the server's, after which the form must be back in
  // browse on invoice 90 with no second invoice stored.
  form->CreateCreditNoteActionExecute();
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"PurchaseInvoice\"")), QStringLiteral("1"));
  EXPECT_EQ(form->PrimaryID, 90);
}

// --- notifications ------------------------------------------------------------------

// Line 301 was ordered on order 40: its notifications are the invoice's,
// and are sent again by those who may send an order's.
TEST_F(PurchaseInvoiceFrmTest, TheNotificationsAreThoseOfTheOrdersItPaysFor) {
  Sql(QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"PurchaseOrderID\" = 40 WHERE \"JobAdditionalCostID\" = 301; "
                     "UPDATE \"JobAdditionalCost\" SET \"PurchaseOrderID\" = 41 WHERE \"JobAdditionalCostID\" = 303; "
                     "INSERT INTO \"JobNotification\" (\"JobNotificationID\", \"PurchaseOrderID\", \"DateSent\", "
                     "\"NotificationSubject\", \"Error\") VALUES (71, 40, '2026-03-01', 'Purchase Order 40', "
                     "'mailbox full'), (72, 40, '2026-03-02', 'Purchase Order 40', NULL), "
                     "(73, 41, '2026-03-02', 'Purchase Order 41', NULL)"));
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  TNotificationsView &page = *form->NotificationsPage;
  QTabWidget *pages = form->DetailsPageControl;
  EXPECT_EQ(pages->tabText(pages->indexOf(page.TabPage())), QStringLiteral("Notifications (2)"));
  // The count in the caption is checked before the page is opened and the records after it, so the
  // caption must be right without the user having visited the page.
  pages->setCurrentWidget(page.TabPage());
  ASSERT_EQ(page.JobNotificationSP->RecordCount(), 2);
  ASSERT_TRUE(page.JobNotificationSP->Locate(QStringLiteral("JobNotificationID"), 71));
  ASSERT_NE(page.SendNotificationAction, nullptr);
  ASSERT_TRUE(page.SendNotificationAction->isEnabled());
  page.SendNotificationAction->trigger();
  // Sending again clears the sent date and the old error of the chosen notification, giving 71 t
  // -. The other two keep their dates and read f, so the command must touch the current record
  // alone.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat_ws(' ', \"JobNotificationID\", \"DateSent\" IS NULL, "
                                  "coalesce(\"Error\", '-')), ',' ORDER BY \"JobNotificationID\") FROM \"JobNotification\"")),
            QStringLiteral("71 t -,72 f -,73 f -"));
  EXPECT_EQ(Said(), "");
}

TEST_F(PurchaseInvoiceFrmTest, SendingANotificationAgainNeedsTheOrderFormsRight) {
  // The right denied here belongs to the purchase order form, so Deny(), which is bound to the
  // invoice form, cannot be used. The notification is still listed; only sending it again is
  // withheld.
  Sql(QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"PurchaseOrderID\" = 40 WHERE \"JobAdditionalCostID\" = 301; "
                     "INSERT INTO \"JobNotification\" (\"JobNotificationID\", \"PurchaseOrderID\", \"DateSent\") "
                     "VALUES (71, 40, '2026-03-01'); "
                     "INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                     "WHERE a.\"FormName\" = 'TPurchaseOrderDetailsFrm' AND a.\"ActionName\" = 'SendNotificationAction'"));
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->NotificationsPage->TabPage());
  ASSERT_EQ(form->NotificationsPage->JobNotificationSP->RecordCount(), 1);
  EXPECT_FALSE(form->NotificationsPage->SendNotificationAction->isEnabled());
}

// A credit note keeps its amount negative and shows it, as its items,
// without the sign; what is typed is kept negative however it is typed.
TEST_F(PurchaseInvoiceFrmTest, ACreditNoteShowsAndTakesItsAmountWithoutTheSign) {
  // Header and lines change sign together, so the items still add up to the amount: -110 - 50 =
  // -160.
  Sql(QStringLiteral("UPDATE \"PurchaseInvoice\" SET \"PurchaseInvoiceTypeID\" = 2, \"Amount\" = -160 "
                     "WHERE \"PurchaseInvoiceID\" = 90; "
                     "UPDATE \"JobAdditionalCost\" SET \"NetCost\" = -\"NetCost\", \"CostGST\" = -\"CostGST\", "
                     "\"GrossCost\" = -\"GrossCost\" WHERE \"PurchaseInvoiceID\" = 90"));
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  // Its items and their totals, stored negative, show as its amount does.
  auto *items = qobject_cast<TDataSetModel *>(form->CostGrid->model());
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->rowCount(), 2);
  // Formats the expected figures with the same display function the program has, so the comparison
  // holds in any locale.
  const auto money = [](int amount) {
    return DisplayTextOf(QVariant::fromValue(TMoney::FromInt(amount)), TFieldType::ftCurrency);
  };
  // Collects each column's two rows and then its total: net 100, 50 and 150, then gross 110, 50
  // and 160. The rows are read from the cell delegate and not from the model, since the stored
  // values are negative and the sign is dropped for display.
  QStringList shown;
  for (const char *field : {"NetCost", "GrossCost"}) {
    const int column = items->ColumnOf(QString::fromLatin1(field));
    ASSERT_GE(column, 0) << field;
    auto *cells = qobject_cast<TPurchaseInvoiceItemCells *>(form->CostGrid->itemDelegate());
    ASSERT_NE(cells, nullptr) << field;
    for (int row = 0; row < items->rowCount(); ++row)
      shown << cells->ShownText(items->index(row, column));
    shown << form->CostTotals->Text(column);
  }
  EXPECT_EQ(shown, (QStringList{money(100), money(50), money(150), money(110), money(50), money(160)}))
      << shown.join(QLatin1Char('|')).toStdString();
  auto *amount = qobject_cast<QLineEdit *>(form->InvAmountEdit);
  ASSERT_NE(amount, nullptr);
  EXPECT_FALSE(amount->text().contains(QLatin1Char('-'))) << amount->text().toStdString();
  EXPECT_TRUE(amount->text().startsWith(QStringLiteral("160"))) << amount->text().toStdString();
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Both entries must end as -150 in the field: the first gets its sign from the form, and the
  // second must not have its sign turned back to positive.
  for (const char *typed : {"150", "-150"}) {
    SCOPED_TRACE(typed);
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, QString::fromLatin1(typed));
    ASSERT_TRUE(form->Session->CommitEditors()) << Said();
    EXPECT_EQ(form->PurchaseInvoiceSP->FieldByName(u"Amount").AsCurrency(), *TMoney::Parse(QStringLiteral("-150")));
  }
  Cancel(*form);
}

struct PurchaseInvoiceFixedPriceCase {
  // The setting is the only difference between the two cases; the invoice, the job and its fixed
  // price are the same.
  const char *label;
  bool shown;
};

class PurchaseInvoiceFixedPriceTest : public PurchaseInvoiceFrmTest,
                                      public ::testing::WithParamInterface<PurchaseInvoiceFixedPriceCase> {
protected:
  // As an administrator sets it for everyone (user 1 holds the program's
  // settings); the program reads it again.
  void ShowFixedPrices(bool shown) {
    // The section and name come from the form's own setting definition, so the row written is the
    // one the program will read. The upsert lets the helper work whether or not the setting has a
    // row already.
    const TBoolSetting &setting = settings->BoolSettings.at(TPurchaseInvoiceFrm::ShowFixedCostSetting);
    Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" (\"SectionName\", \"SettingName\", \"UserID\", "
                       "\"SettingValue\") VALUES ($1, $2, 1, $3) ON CONFLICT (\"SectionName\", \"SettingName\", "
                       "\"UserID\") DO UPDATE SET \"SettingValue\" = EXCLUDED.\"SettingValue\""),
        {Text(setting.Section), Text(setting.Name), Text(shown ? QStringLiteral("True") : QStringLiteral("False"))});
    // Settings read earlier may be held in the cache, so it is emptied after the direct write;
    // without that the program could go on using the old value. There may be no cache, hence the
    // check.
    if (settings->IniFile->Cache)
      settings->IniFile->Cache->Clear();
  }
};

// Where the setting shows fixed prices, each item shows its job's fixed
// price, totalled, and an item that costs otherwise stands out in red;
// elsewhere neither the column nor the red is there.
TEST_P(PurchaseInvoiceFixedPriceTest, AnItemOffItsJobsFixedPriceStandsOutWhereFixedPricesAreShown) {
  const PurchaseInvoiceFixedPriceCase &c = GetParam();
  ShowFixedPrices(c.shown);
  // Confirms that the program sees the new value before the form is opened. A failure here points
  // to the setting and not to the form.
  ASSERT_EQ(settings->GetBoolSetting(TPurchaseInvoiceFrm::ShowFixedCostSetting), c.shown);
  // Both items belong to this job, so each shows 100 and the column's total is 200.
  Sql(QStringLiteral("UPDATE \"Job\" SET \"FixedPrice\" = 100 WHERE \"JobID\" = 12"));
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  auto *items = qobject_cast<TDataSetModel *>(form->CostGrid->model());
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->rowCount(), 2);
  // A negative index means that the model has no such column. In the hidden case the column must
  // be absent, not just empty.
  const int fixed = items->ColumnOf(QStringLiteral("FixedPrice"));
  EXPECT_EQ(fixed >= 0, c.shown);
  if (c.shown)
    EXPECT_EQ(form->CostTotals->Text(fixed),
              DisplayTextOf(QVariant::fromValue(TMoney::FromInt(200)), TFieldType::ftCurrency));
  auto *cells = qobject_cast<TPurchaseInvoiceItemCells *>(form->CostGrid->itemDelegate());
  ASSERT_NE(cells, nullptr);
  // Line 301 costs 100.00, its job's fixed price; line 302 costs 50.00.
  const int description = items->ColumnOf(QStringLiteral("Description"));
  form->CostGrid->clearSelection();
  EXPECT_EQ(cells->Style(items->index(0, description)).backgroundBrush.style(), Qt::NoBrush);
  const QBrush off = cells->Style(items->index(1, description)).backgroundBrush;
  EXPECT_EQ(off.style() != Qt::NoBrush, c.shown);
  if (c.shown)
    EXPECT_EQ(off.color(), form->LightenColor(QColor(Qt::red)));
}

INSTANTIATE_TEST_SUITE_P(Setting, PurchaseInvoiceFixedPriceTest,
                         ::testing::Values(PurchaseInvoiceFixedPriceCase{"Shown", true},
                                           PurchaseInvoiceFixedPriceCase{"Hidden", false}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- items attached and removed inside the edit -----------------------------

// Ticks line 303 in the picker that the form's Attach opens, and OKs it.
void AttachLine303(TPurchaseInvoiceFrm &form) {
  auto picker = OnNextModal<TCostItemSelectDlg>([](TCostItemSelectDlg &dlg) {
    if (dlg.CostItemTbl->Locate(QStringLiteral("PrimaryID"), 303))
      dlg.SetSelected(true);
    dlg.TemplateOkBtn->click();
  });
  ASSERT_TRUE(form.AttachInvoiceItemAction->isEnabled());
  form.AttachInvoiceItemAction->trigger();
}

const char kLinesInvoiced[] = "SELECT string_agg(coalesce(\"PurchaseInvoiceID\"::text, '-'), ' ' "
                              "ORDER BY \"JobAdditionalCostID\") FROM \"JobAdditionalCost\"";

// One change of items in an edit: a line attached, a line removed or neither, the amount typed,
// and the line's invoices after Save or Cancel.
struct PurchaseInvoiceItemsFrmCase {
  const char *label;
  bool attach;
  int removeAnswer; // mrNone: line 302 is not removed
  const char *amount;
  bool save;
  const char *refusal; // empty: no refusal
  const char *stored;
};

const PurchaseInvoiceItemsFrmCase kPurchaseInvoiceItemsFrmCases[] = {
    {"AnAttachedLineIsSavedAndCounted", true, mrNone, "210", true, "", "90 90 90"},
    {"TheAmountCheckSeesTheAttachedLine", true, mrNone, "160", true, kItemsDiffer, "90 90 -"},
    {"CancelDropsTheAttachedLine", true, mrNone, "210", false, "", "90 90 -"},
    {"ARemovedLineIsSaved", false, mrOk, "110", true, "", "90 - -"},
    {"ARemovalAnsweredCancelRemovesNothing", false, mrCancel, "160", true, "", "90 90 -"},
    {"CancelPutsTheRemovedLineBack", false, mrOk, "110", false, "", "90 90 -"},
};

class PurchaseInvoiceItemsFrmCaseTest : public PurchaseInvoiceFrmTest,
                                        public ::testing::WithParamInterface<PurchaseInvoiceItemsFrmCase> {};

// Attaching and removing both happen inside the edit, so the database is read only after Save or
// Cancel has ended it. The rows then show what was kept and what was undone.
TEST_P(PurchaseInvoiceItemsFrmCaseTest, ItemsChangeInsideTheInvoicesEdit) {
  const PurchaseInvoiceItemsFrmCase &c = GetParam();
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  if (c.attach) {
    AttachLine303(*form);
    EXPECT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), 303));
  }
  // mrNone means that no removal is tried, while mrCancel means that it is tried and called off.
  // This question is answered with OK or Cancel, not with Yes or No.
  if (c.removeAnswer != mrNone) {
    ASSERT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), 302));
    ASSERT_TRUE(form->DeleteCostAction->isEnabled());
    messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Remove selected cost from invoice?"), c.removeAnswer);
    form->DeleteCostAction->trigger();
  }
  // The amount is set after the items have changed, so what is typed last is what the save has to
  // compare with them.
  form->PurchaseInvoiceSP->Edit();
  form->PurchaseInvoiceSP->FieldByName(u"Amount").SetValue(QString::fromLatin1(c.amount));
  if (*c.refusal)
    messages.Expect(TMsgDlgType::mtError, QString::fromLatin1(c.refusal));
  if (c.save)
    Save(*form);
  // A case can end in three ways: saved, cancelled by choice, or cancelled after a refusal. The
  // last two both need Cancel to bring the form back to browse.
  if (!c.save || *c.refusal)
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Scalar(QString::fromLatin1(kLinesInvoiced)), QString::fromLatin1(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Items, PurchaseInvoiceItemsFrmCaseTest, ::testing::ValuesIn(kPurchaseInvoiceItemsFrmCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The supplier chosen on the form, not yet saved, is the one whose lines
// are attached.
TEST_F(PurchaseInvoiceFrmTest, ANewInvoiceTakesLinesOfTheSupplierChosenOnTheForm) {
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  const qint64 id = form->PrimaryID;
  // The supplier must be set before the picker opens, since the picker offers the lines of the
  // supplier on the form. Nothing has been saved yet, so it cannot come from a stored invoice.
  Type(*form, u"SupplierCompanyID", 7);
  Type(*form, u"InvoiceNo", QStringLiteral("S-91"));
  AttachLine303(*form);
  EXPECT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), 303)) << Said();
  Type(*form, u"Amount", QStringLiteral("50"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PurchaseInvoiceID\"::text FROM \"JobAdditionalCost\" "
                                  "WHERE \"JobAdditionalCostID\" = 303")),
            QString::number(id));
}

struct PurchaseInvoiceItemsRightCase {
  // One right denied or an approval given, and which of the three item commands must remain in
  // edit.
  const char *label;
  const char *denied;
  bool approved;
  bool attach, add, remove;
};

// Each denied right switches off its own command and leaves the other two. An approved invoice is
// different: its items can no longer be added or removed, but attaching is still offered.
const PurchaseInvoiceItemsRightCase kPurchaseInvoiceItemsRightCases[] = {
    {"AllRights", nullptr, false, true, true, true},
    {"WithoutAttach", "AttachInvoiceItemAction", false, false, true, true},
    {"WithoutAdd", "NewCostAction", false, true, false, true},
    {"WithoutRemove", "DeleteCostAction", false, true, true, false},
    {"Approved", nullptr, true, true, false, false},
};

class PurchaseInvoiceItemsRightTest : public PurchaseInvoiceFrmTest,
                                      public ::testing::WithParamInterface<PurchaseInvoiceItemsRightCase> {};

// The commands are looked at twice, first in browse, where none is offered whatever the rights,
// and then in edit, where the case decides.
TEST_P(PurchaseInvoiceItemsRightTest, ItemCommandsFollowTheStateAndRights) {
  const PurchaseInvoiceItemsRightCase &c = GetParam();
  if (c.denied)
    Deny(QString::fromLatin1(c.denied));
  if (c.approved)
    Sql(QStringLiteral("UPDATE \"PurchaseInvoice\" SET \"Approved\" = true WHERE \"PurchaseInvoiceID\" = 90"));
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  for (QAction *browseOnly : {form->AttachInvoiceItemAction, form->NewCostAction, form->DeleteCostAction})
    EXPECT_FALSE(browseOnly->isEnabled()) << browseOnly->objectName().toStdString();
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(form->AttachInvoiceItemAction->isEnabled(), c.attach);
  EXPECT_EQ(form->NewCostAction->isEnabled(), c.add);
  EXPECT_EQ(form->DeleteCostAction->isEnabled(), c.remove);
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Rights, PurchaseInvoiceItemsRightTest, ::testing::ValuesIn(kPurchaseInvoiceItemsRightCases),
                         [](const auto &info) { return std::string(info.param.label); });

// --- an item in its own line dialog -----------------------------------------------

class PurchaseInvoiceEditCostTest : public PurchaseInvoiceFrmTest {
protected:
  void SetUp() override {
    PurchaseInvoiceFrmTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_CostType" ("CostTypeID", "CostTypeDesc") VALUES (1, 'Materials');
UPDATE "JobAdditionalCost" SET "CostTypeID" = 1;
INSERT INTO "JobLabour" ("JobLabourID", "JobID", "Hours", "Minutes", "SupplierCompanyID", "PurchaseInvoiceID")
VALUES (411, 12, 2, 0, 7, 90);
)SQL"));
    lineDialogs = std::make_unique<TJobLineDialogs>();
  }
  // The line dialogs are let go before the base fixture is torn down, the reverse of the order in
  // which SetUp() made them.
  void TearDown() override {
    lineDialogs.reset();
    PurchaseInvoiceFrmTest::TearDown();
  }
  std::unique_ptr<TJobLineDialogs> lineDialogs;
  QString Charge() const {
    return Scalar(QStringLiteral("SELECT coalesce(\"ChargePerItem\"::text, '-') FROM \"JobAdditionalCost\" "
                                 "WHERE \"JobAdditionalCostID\" = 301"));
  }
};

// The line's charge changed in its dialog inside the edit is kept by the
// invoice's Save and undone by its Cancel.
TEST_F(PurchaseInvoiceEditCostTest, AnAdditionalCostChangedInItsDialogWaitsForTheInvoicesSave) {
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  // Cancel comes first on purpose: the line has no charge yet, so a dash proves that the change
  // was undone. After a Save the charge would already be 75.00 and a cancelled 75 could not be
  // told from a kept one.
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "Save" : "Cancel");
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
    ASSERT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), 301));
    ASSERT_TRUE(form->EditCostAction->isEnabled());
    // The dialog's state can be read only while it is open, so the driver stores it here and the
    // checks follow once it has closed. The starting values all fail the checks, which means that
    // a dialog that did not open is noticed as well.
    qint64 shown = 0;
    bool chargeEnabled = false;
    bool supplierFixed = false;
    {
      const auto driver = OnNextModal<TJobAdditionalCostDlg>([&](TJobAdditionalCostDlg &d) {
        shown = d.JobAdditionalCostSP->FieldByName(u"JobAdditionalCostID").AsLargeInt();
        chargeEnabled = d.ChargePnl->isEnabled();
        // The invoice's supplier is the line's.
        supplierFixed = d.SupplierLuCmb->IsReadOnly() || !d.SupplierLuCmb->isEnabled();
        // The dialog's OK keeps the charge within the invoice's edit only. Whether it reaches the
        // database is decided below by the invoice's Save or Cancel.
        d.JobAdditionalCostSP->Edit();
        d.JobAdditionalCostSP->FieldByName(u"ChargePerItem").SetValue(75);
        d.TemplateOkBtn->click();
      });
      form->EditCostAction->trigger();
    }
    EXPECT_EQ(shown, 301);
    EXPECT_TRUE(chargeEnabled);
    EXPECT_TRUE(supplierFixed);
    // The items may be read again after the dialog, so the current item is checked: the user must
    // still be on the line just edited.
    EXPECT_EQ(form->PurchaseInvoiceItemSP->FieldByName(u"ID").AsInteger(), 301) << Said();
    if (save)
      Save(*form);
    else
      Cancel(*form);
    EXPECT_EQ(form->FormState, fsBrowse) << Said();
    EXPECT_EQ(Charge(), save ? QStringLiteral("75.0000") : QStringLiteral("-"));
  }
}

// Each kind opens its own dialog; in browse it only shows the line.
TEST_F(PurchaseInvoiceEditCostTest, EachKindOpensItsOwnDialogReadOnlyInBrowse) {
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), 301));
  ASSERT_TRUE(form->EditCostAction->isEnabled());
  // Starts as true so that the check for false can pass only if the dialog opened and reported its
  // panel as disabled.
  bool enabled = true;
  QString visibleParts;
  {
    const auto driver = OnNextModal<TJobAdditionalCostDlg>([&](TJobAdditionalCostDlg &d) {
      enabled = d.ChargePnl->isEnabled();
      // The invoice's line: no allowance, no order raised here, its job shown.
      QStringList visible;
      // Asks of each control whether it would be visible with the dialog shown, and collects the
      // names of those that are. Comparing the joined names checks the hidden and the shown parts
      // at once.
      for (QWidget *w : std::initializer_list<QWidget *>{d.AllowanceCB, d.CreatePurchaseOrderBtn, d.JobLbl,
                                                         d.JobIDEdit})
        if (w->isVisibleTo(&d))
          visible << w->objectName();
      visibleParts = visible.join(QLatin1Char(','));
      d.TemplateCancelBtn->click();
    });
    form->EditCostAction->trigger();
  }
  EXPECT_FALSE(enabled);
  EXPECT_EQ(visibleParts, QStringLiteral("JobLbl,JobIDEdit"));
  // The labour line goes through the same command, yet a different dialog class must open. The
  // variable starts at 0, so finding 411 proves that the labour dialog opened, and on the right
  // line.
  ASSERT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), 411));
  qint64 shown = 0;
  {
    const auto driver = OnNextModal<TJobLabourDlg>([&](TJobLabourDlg &d) {
      shown = d.JobLabourSP->FieldByName(u"JobLabourID").AsLargeInt();
      enabled = d.LabourPnl->isEnabled();
      d.TemplateCancelBtn->click();
    });
    form->EditCostAction->trigger();
  }
  EXPECT_EQ(shown, 411);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(Said(), "");
}

TEST_F(PurchaseInvoiceEditCostTest, EditingItemsNeedsItsRight) {
  // Browse is enough for this check: without a denied right the command is enabled there, as the
  // test above shows, so its being off comes from the right.
  Deny(QStringLiteral("EditCostAction"));
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), 301));
  EXPECT_FALSE(form->EditCostAction->isEnabled());
}

// --- assets bought on the invoice ---------------------------------------------------

// Job 12 works at site 60; line 303 (open, supplier 7's) is charged to the
// capital account 9.
class PurchaseInvoiceAssetTest : public PurchaseInvoiceFrmTest {
protected:
  void SetUp() override {
    PurchaseInvoiceFrmTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (60, 'Civic Centre');
UPDATE "Job" SET "SiteID" = 60;
INSERT INTO "LU_AssetSystem" ("AssetSystemID", "AssetSystemDesc") VALUES (1, 'Mechanical');
INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetSystemID", "AssetTypeDesc") VALUES (61, 1, 'Pump');
INSERT INTO "LU_CostType" ("CostTypeID", "CostTypeDesc") VALUES (1, 'Materials'), (5, 'Requisition');
INSERT INTO "Account" ("AccountID", "AccountCode", "AccountDescription", "CapitalExpense") VALUES (9, 'CAP-1', 'Plant', true);
UPDATE "JobAdditionalCost" SET "CostTypeID" = 1, "Description" = 'Item ' || "JobAdditionalCostID";
UPDATE "JobAdditionalCost" SET "AccountID" = 9 WHERE "JobAdditionalCostID" = 303;
)SQL"));
  }
  // Asks for a pump in the create-asset dialog and OKs it.
  static std::unique_ptr<QTimer> AnswerWithAPump() {
    // Fills in the dialog with the system and type that SetUp() inserted, keys 1 and 61, and
    // clicks OK. The timer it returns does the work, so the caller must keep it until the dialog
    // has been answered.
    return OnNextModal<TCreateAssetDlg>([](TCreateAssetDlg &d) {
      d.NameEdit->setText(QStringLiteral("Sprinkler pump"));
      d.AssetSystemLuCmb->SetKeyValue(1);
      d.AssetPolicyLuCmb->SetKeyValue(61);
      d.InstallationDatePicker->setText(QStringLiteral("2026-01-05"));
      d.TemplateOkBtn->click();
    });
  }
  // Each line and the name and site of its asset ("-" none).
  QString LineAssets() const {
    // Lists all three lines, so an asset on the wrong line shows up too. An asset without a site
    // would also read as a dash, since joining text to NULL gives NULL; a proper one reads as
    // 301:Sprinkler pump@60.
    return Scalar(QStringLiteral(
        "SELECT string_agg(concat(l.\"JobAdditionalCostID\", ':', coalesce(a.\"AssetName\" || '@' || a.\"SiteID\", '-')), "
        "' ' ORDER BY l.\"JobAdditionalCostID\") FROM \"JobAdditionalCost\" l "
        "LEFT JOIN \"Asset\" a ON a.\"AssetID\" = l.\"AssetID\""));
  }
  // The count in the caption is what the user sees of the assets without opening the page, so the
  // tests compare the whole caption.
  QString AssetTab(TPurchaseInvoiceFrm &form) const {
    return form.DetailsPageControl->tabText(form.DetailsPageControl->indexOf(form.AssetTS));
  }
};

// The asset is made inside the edit: Save keeps it, Cancel drops it.
TEST_F(PurchaseInvoiceAssetTest, CreateAssetMakesTheItemsAssetInsideTheEdit) {
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(AssetTab(*form), QStringLiteral("Assets (0)"));
  ASSERT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), 301));
  // Creating an asset changes the line, so the command is off in browse even with an item
  // selected.
  EXPECT_FALSE(form->CreateAssetAction->isEnabled());
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "Save" : "Cancel");
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
    ASSERT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), 301));
    ASSERT_TRUE(form->CreateAssetAction->isEnabled());
    messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Asset created successfully."));
    {
      const auto driver = AnswerWithAPump();
      form->CreateAssetAction->trigger();
    }
    EXPECT_EQ(form->PurchaseInvoiceItemSP->FieldByName(u"ID").AsInteger(), 301);
    EXPECT_FALSE(form->PurchaseInvoiceItemSP->FieldByName(u"AssetID").IsNull()) << Said();
    EXPECT_EQ(AssetTab(*form), QStringLiteral("Assets (1)"));
    // A second asset for the same item is refused.
    messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not create asset. Asset already exists for this item."));
    // The command stays available for an item that has an asset and answers with a message
    // instead. No driver is set this time, because the create dialog should not open.
    form->CreateAssetAction->trigger();
    if (save)
      Save(*form);
    else
      Cancel(*form);
    EXPECT_EQ(form->FormState, fsBrowse) << Said();
    EXPECT_EQ(LineAssets(), save ? QStringLiteral("301:Sprinkler pump@60 302:- 303:-") : QStringLiteral("301:- 302:- 303:-"));
    EXPECT_EQ(AssetTab(*form), save ? QStringLiteral("Assets (1)") : QStringLiteral("Assets (0)"));
  }
}

// Lines of the requisition cost type get their assets first, picked from a
// list, whether Create Asset or an approval asks.
TEST_F(PurchaseInvoiceAssetTest, RequisitionLinesBecomeAssetsBeforeAnything) {
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" (\"SectionName\", \"SettingName\", \"UserID\", \"SettingValue\") "
                     "VALUES ('Application', 'RequisitionCostType', 1, '5'); "
                     "UPDATE \"JobAdditionalCost\" SET \"CostTypeID\" = 5 WHERE \"JobAdditionalCostID\" IN (301, 302)"));
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  ASSERT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), 302));
  {
    // The first line only.
    const auto driver = OnNextModal<TPickerDlg>([](TPickerDlg &d) {
      d.Grid()->selectRow(0);
      d.TemplateOkBtn->click();
    });
    messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("1 asset(s) created."));
    form->CreateAssetAction->trigger();
  }
  // Inside the edit: the first line has its asset, the second not yet.
  for (const auto &[line, made] : {std::pair{301, true}, std::pair{302, false}}) {
    ASSERT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), line));
    EXPECT_EQ(form->PurchaseInvoiceItemSP->FieldByName(u"AssetID").IsNull(), !made) << line;
  }
  // The approval asks for the rest, and goes on whatever is picked.
  form->ApprovedCB->setChecked(true);
  {
    const auto driver = OnNextModal<TPickerDlg>([](TPickerDlg &d) {
      d.SelectAllBtn->click();
      d.TemplateOkBtn->click();
    });
    messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("1 asset(s) created."));
    Save(*form);
  }
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // These assets take their names from the lines' descriptions and their site from the job, as no
  // create dialog asked for them. The approval went through in the same save.
  EXPECT_EQ(LineAssets(), QStringLiteral("301:Item 301@60 302:Item 302@60 303:-"));
  EXPECT_EQ(Stored(), QStringLiteral("160.0000:1:t:t:t"));
}

// Ticking a capital line in the picker asks for its asset at once; a
// cancelled dialog leaves the line ticked and makes nothing. The asset is
// made inside the picker's own part of the edit: kept with its OK and the
// invoice's Save.
TEST_F(PurchaseInvoiceAssetTest, ACapitalLineTickedInThePickerAsksForItsAsset) {
  TPurchaseInvoiceFrm *form = Invoice();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  for (const bool make : {false, true}) {
    SCOPED_TRACE(make ? "OK" : "Cancel");
    bool stillTicked = false;
    auto picker = OnNextModal<TCostItemSelectDlg>([&](TCostItemSelectDlg &dlg) {
      if (!dlg.CostItemTbl->Locate(QStringLiteral("PrimaryID"), 303))
        return;
      // The asset dialog opens from inside the tick, on top of the picker. Its driver therefore
      // has to be ready before SetSelected() is called, and stays alive until the picker is
      // closed.
      auto asset = make ? AnswerWithAPump() : OnNextModal<TCreateAssetDlg>([](TCreateAssetDlg &d) { d.reject(); });
      if (make)
        messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Asset created successfully."));
      dlg.SetSelected(true);
      // Read before the picker closes. It must be true in both rounds, as calling off the asset
      // does not take back the choice of the line.
      stillTicked = dlg.CostItemTbl->FieldByName(u"Selected").AsBoolean();
      (make ? dlg.TemplateOkBtn : dlg.TemplateCancelBtn)->click();
    });
    form->AttachInvoiceItemAction->trigger();
    EXPECT_TRUE(stillTicked);
  }
  ASSERT_TRUE(form->PurchaseInvoiceItemSP->Locate(QStringLiteral("ID"), 303)) << Said();
  EXPECT_FALSE(form->PurchaseInvoiceItemSP->FieldByName(u"AssetID").IsNull());
  Type(*form, u"Amount", QStringLiteral("210"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(LineAssets(), QStringLiteral("301:- 302:- 303:Sprinkler pump@60"));
}

TEST_F(PurchaseInvoiceAssetTest, OnlyTheInvoicesUsersMakeItsAssets) {
  auto clerk = OrdinaryClient(QStringLiteral("clerk"), QStringLiteral("Clerk#2026"), {QStringLiteral("TPurchaseInvoiceFrm")});
  auto anonymous = ClientNotLoggedIn();
  // These two functions change data, so they are tried by the clerk as well as without a login.
  // The names must be spelled exactly as the server has them: an unknown function fails with
  // another state, and the comparison with 42501 would show it.
  for (const char *sql :
       {R"(SELECT "PurchaseInvoice_CreateRequisitionAssetForCostItem"(301))",
        R"(SELECT "PurcahseInvoice_CreateAssetCost"('Pump', 1, 61, '2026-01-05', 10, 1, 5, false, NULL, NULL, 0, NULL, NULL, NULL, NULL, 301, 90))"}) {
    EXPECT_EQ(FailureState(*clerk, QString::fromUtf8(sql)), QStringLiteral("42501")) << sql;
    EXPECT_EQ(FailureState(*anonymous, QString::fromUtf8(sql)), QStringLiteral("42501")) << sql;
  }
  // These functions read, and they are tried here only by the client that has not logged in. The
  // last check then confirms that none of the refused calls left an asset on a line.
  for (const char *sql : {R"(SELECT * FROM "PurchaseInvoice_Asset_ByPurchaseInvoiceID"(90))",
                          R"(SELECT * FROM "PurchaseInvoice_ListRequisitionAsset"(90))",
                          R"(SELECT * FROM "PurchaseInvoice_CheckForCapitalExpense"(303))"})
    EXPECT_EQ(FailureState(*anonymous, QString::fromUtf8(sql)), QStringLiteral("42501")) << sql;
  EXPECT_EQ(LineAssets(), QStringLiteral("301:- 302:- 303:-"));
}

} // namespace purchase_invoice_frm_test
