// The transmission dialog against the transmission functions of the
// database; a test replaces one of them in its own database to script what
// the accounting package answers.

#include "AccountsFixture.h"
#include "../core/ModalDriver.h"

#include "DlgTransmission.h"
#include "Purchasing.h"
#include "SubsystemHooks.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Runs the transmission dialog modally against a seeded database and checks what it reports, what
// it logs and which requests it queues. A test seeds or replaces database functions first,
// announces any error box it expects, then calls Run, which prepares the dialog, drives it to its
// end and hands back its final state. Logged and Requests then read the two tables the database
// side leaves behind, WebServiceLog and WebServiceOutgoing. The parameterized fixtures below add
// only their cases to this one, so each case gets a fresh SetUp and TearDown. Functions named
// WebServiceOut_ are put back after each test.
class TransmissionTest : public AccountsTest {
protected:
  // Seeds the records the operations refer to: site 3, sale invoice 6 and purchase order 8, both
  // documents in status 1. The lookup rows for the statuses they move to are there as well.
  void SetUp() override {
    AccountsTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (3, 'Harbour Tower');
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'New'), (2, 'Approved');
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID") VALUES (6, 'INV6', 1);
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'New'), (3, 'Cancelled');
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID") VALUES (8, 'PO8', 1);
)SQL"));
    // A test replaces the package's functions to script its answers; the
    // suite's next test meets them as installed again.
    installed = Scalar(QStringLiteral("SELECT string_agg(pg_get_functiondef(p.oid), E';\n') FROM pg_proc p "
                                      "WHERE p.proname LIKE 'WebServiceOut\\_%' "
                                      "AND p.pronamespace = 'public'::regnamespace"));
  }
  void TearDown() override {
    // Still empty when SetUp stopped before the snapshot; there is then nothing to put back. The
    // definitions are CREATE OR REPLACE statements, so running them overwrites a scripted function
    // of the same signature.
    if (!installed.isEmpty())
      Sql(installed);
    AccountsTest::TearDown();
  }
  // The installed definitions joined into one script, kept from SetUp to TearDown.
  QString installed;

  // Shows the dialog until it closes itself or, after a failure, the user
  // presses "&Ok". Answers its title and memo as they were at the end.
  struct Outcome {
    bool succeeded;
    QString title;
    QString memo;
  };
  // The default timeout of 180000 ms is three minutes, long enough not to matter; the timeout test
  // passes 200. A null approvedBy stands for an approver who is not known.
  Outcome Run(const QString &caption, int operation, int recordId, int siteTimeoutMs = 180000,
              const QVariant &approvedBy = {}) {
    TTransmissionDlg dialog;
    dialog.CreateSiteTimeoutMs = siteTimeoutMs;
    dialog.ApprovedBy = approvedBy;
    dialog.Prepare(caption, operation, recordId);
    // Registered before exec, which blocks until the dialog closes. Only a finished, failed run
    // gets the click; a successful one gets none and has to close by itself for exec to return.
    const auto driver = OnNextModal<TTransmissionDlg>([](TTransmissionDlg &d) {
      if (d.Finished() && !d.Succeeded())
        d.TemplateOkBtn->click();
    });
    dialog.exec();
    return {dialog.Succeeded(), dialog.TitleLbl->text(), dialog.MessageMemo->toPlainText()};
  }
  QString Logged(const QString &caption, const QString &action, int recordId) const {
    return Scalar(QStringLiteral("SELECT \"Result\" FROM \"WebServiceLog\" WHERE \"FormCaption\" = $1 "
                                 "AND \"ActionName\" = $2 AND \"RecordID\" = $3"),
                  {Text(caption), Text(action), Int(recordId)});
  }
  QString Requests() const {
    return Scalar(QStringLiteral("SELECT string_agg(\"Operation\" || ' ' || \"RecordID\" || ' by ' || \"UserID\", "
                                 "', ' ORDER BY \"WebServiceOutgoingID\") FROM \"WebServiceOutgoing\""));
  }
  // The package's answer to sending a user, replaced by body (PL/pgSQL).
  void ScriptUserAnswer(const QString &body) const {
    // The signature has to match the installed function: other argument types would create an
    // overload beside it, and PostgreSQL refuses to replace a function under renamed parameters.
    // The body must end its statements with semicolons and assign to the quoted names "Result" and
    // "Message".
    Sql(QStringLiteral("CREATE OR REPLACE FUNCTION \"WebServiceOut_CreateUpdateUser\"(\"UserID\" bigint, "
                       "\"Result\" INOUT integer DEFAULT NULL, \"Message\" INOUT varchar(4000) DEFAULT NULL) "
                       "LANGUAGE plpgsql AS $$ BEGIN PERFORM \"sa_RequireLogin\"(); %1 END $$")
            .arg(body));
  }
};

// --- what the answer does ---------------------------------------------------

struct AnswerCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char *label;
  const char *body;  // null: the function as installed
  const char *error; // the error box, null when none
  bool succeeded;
  const char *memo;
  // The result as text: the package's own number, or "-1" when it gave none or raised an error.
  const char *logged;
};

class TransmissionAnswerTest : public TransmissionTest, public ::testing::WithParamInterface<AnswerCase> {};

// Sends user 1 once per case and compares the dialog's state with the log entry, which is filed
// under the dialog's title as its action name.
TEST_P(TransmissionAnswerTest, LogsWhatThePackageAnswered) {
  const AnswerCase &c = GetParam();
  if (c.body)
    ScriptUserAnswer(QString::fromLatin1(c.body));
  // Announced before Run, because the box appears while the dialog is still executing.
  if (c.error)
    messages.Expect(TMsgDlgType::mtError, QString::fromLatin1(c.error));
  const Outcome outcome = Run(QStringLiteral("User Details"), toCreateUpdateUser, 1);
  EXPECT_EQ(outcome.succeeded, c.succeeded);
  EXPECT_EQ(outcome.title, QStringLiteral("Create Update User"));
  EXPECT_EQ(outcome.memo, QString::fromLatin1(c.memo));
  EXPECT_EQ(Logged(QStringLiteral("User Details"), QStringLiteral("Create Update User"), 1),
            QString::fromLatin1(c.logged));
}

// Only a result of 0 counts as success, with or without a message: 5 fails and is logged as 5,
// while null fails and is logged as -1. A raised exception is also logged as -1, but it brings an
// error box and puts its text in the memo.
INSTANTIATE_TEST_SUITE_P(
    Answers, TransmissionAnswerTest,
    ::testing::Values(
        AnswerCase{"taken_closes_and_logs_0", nullptr, nullptr, true, "", "0"},
        AnswerCase{"taken_with_a_message", "\"Result\" := 0; \"Message\" := 'Queued as U-1';", nullptr, true,
                   "Queued as U-1", "0"},
        AnswerCase{"refused_stays_and_logs_5", "\"Result\" := 5; \"Message\" := 'Unknown cost centre';", nullptr,
                   false, "Unknown cost centre", "5"},
        AnswerCase{"no_answer_is_a_failure", "\"Result\" := NULL;", nullptr, false, "", "-1"},
        AnswerCase{"error_is_shown_and_logged_failed", "RAISE EXCEPTION 'The package is down';",
                   "The package is down", false, "The package is down", "-1"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(TransmissionTest, SendingRecordsTheRequestForThePackage) {
  ASSERT_TRUE(Run(QStringLiteral("User Details"), toCreateUpdateUser, 1).succeeded);
  // The first 1 is the user record that was sent, the last the user who sent it.
  EXPECT_EQ(Requests(), QStringLiteral("CreateUpdateUser 1 by 1"));
}

// The refusal is an ordinary answer, not an exception: no error box is expected, the reason
// arrives in the memo, and the log holds 1 instead of the -1 of a raised error.
TEST_F(TransmissionTest, UnknownRecordIsRefused) {
  const Outcome outcome = Run(QStringLiteral("User Details"), toCreateUpdateUser, 999);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.memo, QStringLiteral("sa_User 999 does not exist."));
  EXPECT_EQ(Logged(QStringLiteral("User Details"), QStringLiteral("Create Update User"), 999), QStringLiteral("1"));
  EXPECT_EQ(Requests(), QStringLiteral("<null>"));
}

// A package that never answers: the call is cut off, the error shown, the
// failure logged, and nothing of the call stays behind.
TEST_F(TransmissionTest, CreatingASiteThatTimesOutIsLoggedAsFailed) {
  // The function writes a Probe entry to the log before it sleeps, so the test can tell whether
  // work done by the interrupted call was rolled back. The sleep of 30 seconds far outlasts the
  // 200 ms the dialog is given.
  Sql(QStringLiteral("CREATE OR REPLACE FUNCTION \"WebServiceOut_CreateSite\"(\"SiteID\" integer, "
                     "\"Result\" INOUT integer DEFAULT NULL, \"Message\" INOUT varchar(4000) DEFAULT NULL) "
                     "LANGUAGE plpgsql AS $$ BEGIN PERFORM \"sa_RequireLogin\"(); "
                     "INSERT INTO \"WebServiceLog\" VALUES ('Site Details', 'Probe', 3, 0); "
                     "PERFORM pg_sleep(30); \"Result\" := 0; END $$"));
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Query timeout expired"));
  const Outcome outcome = Run(QStringLiteral("Site Details"), toSite, 3, 200);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.title, QStringLiteral("Creating site"));
  // This entry survives while the Probe entry does not, so the failure has to be logged outside
  // the work that is rolled back.
  EXPECT_EQ(Logged(QStringLiteral("Site Details"), QStringLiteral("Creating site"), 3), QStringLiteral("-1"));
  EXPECT_EQ(Logged(QStringLiteral("Site Details"), QStringLiteral("Probe"), 3), QStringLiteral("<none>"));
  EXPECT_FALSE(dm->ADOConnection->InTransaction());
  // Zero means no limit: the short timeout must not stay in force for later statements.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT current_setting('statement_timeout')")), QStringLiteral("0"));
}

// --- operations and their follow-ups ----------------------------------------

TEST_F(TransmissionTest, SiteIsCreatedOnceThenUpdated) {
  // The same operation code is passed both times; the dialog picks creation or update from what
  // has already happened to the site, and the title shows which one it took.
  const QString caption = QStringLiteral("Site Details");
  EXPECT_EQ(Run(caption, toSite, 3).title, QStringLiteral("Creating site"));
  EXPECT_EQ(Logged(caption, QStringLiteral("Creating site"), 3), QStringLiteral("0"));
  EXPECT_EQ(Run(caption, toSite, 3).title, QStringLiteral("Updating site"));
  EXPECT_EQ(Requests(), QStringLiteral("CreateSite 3 by 1, UpdateSite 3 by 1"));
}

// The invoice starts in status 1, so the 2 read here can only come from the follow-up to the
// successful answer.
TEST_F(TransmissionTest, ApprovedSaleInvoiceBecomesStatus2) {
  ASSERT_TRUE(Run(QStringLiteral("Sale Invoice"), toCreateSalesInvoice, 6).succeeded);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SaleInvoiceStatusID\" FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" = 6")),
            QStringLiteral("2"));
  EXPECT_EQ(Logged(QStringLiteral("Sale Invoice"), QStringLiteral("Create Sales Invoice"), 6), QStringLiteral("0"));
}

// The second run for the already cancelled order still reports success, yet Requests shows a
// single entry: repeating the cancellation is harmless and queues nothing.
TEST_F(TransmissionTest, CancelledOrderIsSentOnceAndBecomesStatus3) {
  const QString caption = QStringLiteral("Purchase Order");
  ASSERT_TRUE(Run(caption, toCancelPurchaseOrder, 8).succeeded);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PurchaseOrderStatusID\" FROM \"PurchaseOrder\"")), QStringLiteral("3"));
  ASSERT_TRUE(Run(caption, toCancelPurchaseOrder, 8).succeeded);
  EXPECT_EQ(Requests(), QStringLiteral("CancelPurchaseOrder 8 by 1"));
}

// A follow-up that fails takes its queued request with it: the retry sends
// the request once, and once the follow-up works, request, follow-up and log
// are all there.
struct FollowUpCase {
  const char *label;
  int operation;
  int recordId;
  // A complete CREATE FUNCTION statement; the test has dropped the function beforehand, so plain
  // CREATE is enough.
  const char *followUp;  // the follow-up function made to work before the last run
  const char *action;    // its log entry
  // Names the package's operation, which can differ from the action: rejecting a purchase invoice
  // is queued as SetInvoiceStatus.
  const char *requested; // the requests after the last run
};

class TransmissionFollowUpTest : public TransmissionTest, public ::testing::WithParamInterface<FollowUpCase> {};

TEST_P(TransmissionFollowUpTest, FailedFollowUpQueuesNothingAndTheRetrySendsOnce) {
  const FollowUpCase &c = GetParam();
  // Both follow-up functions are dropped whichever case runs, so the sending itself can work while
  // the step after it fails.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (7, 'Returned');
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES (1, 'New');
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID") VALUES (9, 'PI9', 1);
DROP FUNCTION IF EXISTS "SaleInvoice_RemoveAllItems_BySaleInvoiceID"(integer);
DROP FUNCTION IF EXISTS "PurchaseInvoice_SetApproved"(bigint, boolean, bigint);
)SQL"));
  const QString caption = QStringLiteral("Invoice");
  // Two failures in a row show that the first leaves nothing behind that would change the second.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // No text is given, so the wording of the database's error is left open.
    messages.Expect(TMsgDlgType::mtError);
    EXPECT_FALSE(Run(caption, c.operation, c.recordId).succeeded);
    EXPECT_EQ(Requests(), QStringLiteral("<null>"));
    // No entry at all, unlike a refusal by the package, which is logged with its number.
    EXPECT_EQ(Logged(caption, QString::fromLatin1(c.action), c.recordId), QStringLiteral("<none>"));
  }
  Sql(QString::fromLatin1(c.followUp));
  EXPECT_TRUE(Run(caption, c.operation, c.recordId).succeeded);
  // After three runs there is exactly one request, the one from the run whose follow-up worked.
  EXPECT_EQ(Requests(), QString::fromLatin1(c.requested));
  EXPECT_EQ(Logged(caption, QString::fromLatin1(c.action), c.recordId), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    FollowUps, TransmissionFollowUpTest,
    ::testing::Values(
        FollowUpCase{"ReturnSalesInvoice", toReturnSalesInvoice, 6,
                     "CREATE FUNCTION \"SaleInvoice_RemoveAllItems_BySaleInvoiceID\"(\"SaleInvoiceID\" integer) "
                     "RETURNS void LANGUAGE sql AS 'SELECT NULL'",
                     "Return Sales Invoice", "ReturnSalesInvoice 6 by 1"},
        FollowUpCase{"RejectPurchaseInvoice", toRejectPurchaseInvoice, 9,
                     "CREATE FUNCTION \"PurchaseInvoice_SetApproved\"(\"PurchaseInvoiceID\" bigint, "
                     "\"Approved\" boolean, \"UserID\" bigint) RETURNS void LANGUAGE sql AS 'SELECT NULL'",
                     "Reject Purchase Invoice", "SetInvoiceStatus 9 by 1"}),
    [](const auto &info) { return std::string(info.param.label); });

// The package answers the invoice status with 5; the approval follow-up
// leaves in the log what it was called with ("Approved" or "Unapproved",
// and the user, -1 for none).
struct ApprovalCase {
  const char *label;
  int operation;
  // Null when the approver is not known; passed to the dialog as its ApprovedBy.
  QVariant approvedBy;
  const char *approval;
  // The user ID as text, read from the Result column, where the replaced follow-up stores it.
  const char *user;
};

class TransmissionApprovalTest : public TransmissionTest, public ::testing::WithParamInterface<ApprovalCase> {};

TEST_P(TransmissionApprovalTest, ARefusedApprovalChangeIsUndoneForTheRightUser) {
  const ApprovalCase &c = GetParam();
  // The first function refuses every status change with 5. The second only records its arguments,
  // turning a null user into -1 so that it can be told from a real one. It is dropped before being
  // created because CREATE OR REPLACE can not change a return type or parameter names.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES (1, 'New');
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID") VALUES (9, 'PI9', 1);
CREATE OR REPLACE FUNCTION "WebServiceOut_SetInvoiceStatus"("PurchaseInvoiceID" bigint, "Status" smallint,
  "Result" INOUT integer DEFAULT NULL, "Message" INOUT varchar(4000) DEFAULT NULL)
LANGUAGE plpgsql AS $$ BEGIN "Result" := 5; "Message" := 'Period closed'; END $$;
DROP FUNCTION IF EXISTS "PurchaseInvoice_SetApproved"(bigint, boolean, bigint);
CREATE FUNCTION "PurchaseInvoice_SetApproved"("PurchaseInvoiceID" bigint, "Approved" boolean, "UserID" bigint)
RETURNS void LANGUAGE sql SECURITY DEFINER SET search_path = public, pg_temp AS $$
  INSERT INTO "WebServiceLog" ("FormCaption", "ActionName", "RecordID", "Result")
  VALUES ('Approval', CASE WHEN $2 THEN 'Approved' ELSE 'Unapproved' END, $1, coalesce($3, -1))
$$;
)SQL"));
  // Differs from user 1, whom the other tests see as sender, and from approver 7, so the logged
  // number shows which source was used.
  dm->UserID = 3; // who is working now
  const Outcome outcome = Run(QStringLiteral("Purchase Invoice"), c.operation, 9, 180000, c.approvedBy);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.memo, QStringLiteral("Period closed"));
  EXPECT_EQ(Logged(QStringLiteral("Approval"), QString::fromLatin1(c.approval), 9), QString::fromLatin1(c.user));
}

// A refused approval is withdrawn in the name of user 3, who is working. A refused unapproval
// restores the approval under the original approver, 7, not under 3; when that approver is unknown
// the user stays null and is logged as -1.
INSTANTIATE_TEST_SUITE_P(
    Refusals, TransmissionApprovalTest,
    ::testing::Values(ApprovalCase{"approve_is_withdrawn_by_the_user", toApprovePurchaseInvoice, QVariant(), "Unapproved",
                                   "3"},
                      ApprovalCase{"unapprove_gives_back_the_approver", toUnapprovePurchaseInvoice, QVariant(7),
                                   "Approved", "7"},
                      ApprovalCase{"unapprove_of_an_unknown_approver_names_nobody", toUnapprovePurchaseInvoice,
                                   QVariant(), "Approved", "-1"}),
    [](const auto &info) { return std::string(info.param.label); });

// An update for a company without an earlier creation request is no failure: the dialog closes as
// successful, and the queue stays empty.
TEST_F(TransmissionTest, DebtorUpdateWaitsForItsCreation) {
  const Outcome outcome = Run(QStringLiteral("Company Details"), toUpdateDebtor, 4);
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(outcome.title, QStringLiteral("Update Debtor"));
  EXPECT_EQ(Requests(), QStringLiteral("<null>"));
}

// Code 13 selects no operation, so the title keeps its initial text and the run ends as a success
// without a request.
TEST_F(TransmissionTest, UnknownOperationRunsNothing) {
  const Outcome outcome = Run(QStringLiteral("User Details"), 13, 1);
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(outcome.title, QStringLiteral("Transmitting data ...."));
  EXPECT_EQ(Requests(), QStringLiteral("<null>"));
}

struct CaptionCase {
  const char *label;
  const char *package; // null: none
  const char *caption;
};

class TransmissionCaptionTest : public TransmissionTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(TransmissionCaptionTest, NamesThePackage) {
  const CaptionCase &c = GetParam();
  // Set before the dialog is constructed, since the caption is checked straight after
  // construction, without Prepare or exec.
  SetOption(QStringLiteral("AccountingPackage"), c.package ? QString::fromLatin1(c.package) : QString());
  TTransmissionDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(c.caption));
  // isHidden tells whether the button itself was hidden; isVisible would be false for every button
  // here, as the dialog is never shown.
  EXPECT_TRUE(dialog.TemplateCancelBtn->isHidden());
  EXPECT_EQ(dialog.TemplateOkBtn->text(), QStringLiteral("&Ok"));
}

// A package number without a name of its own, such as 4, gets the same caption as no package.
INSTANTIATE_TEST_SUITE_P(Packages, TransmissionCaptionTest,
                         ::testing::Values(CaptionCase{"none", nullptr, "Transmitting data to ..."},
                                           CaptionCase{"great_plains", "1", "Transmitting data to Great Plains..."},
                                           CaptionCase{"accpac", "2", "Transmitting data to Accpac..."},
                                           CaptionCase{"package_4", "4", "Transmitting data to ..."}),
                         [](const auto &info) { return std::string(info.param.label); });

// The Users form's hook reaches the real dialog once the subsystem is
// registered.
TEST_F(TransmissionTest, RegisteredAsTheTransmissionRunner) {
  RegisterPurchasingForms();
  EXPECT_TRUE(SubsystemHooks::HasTransmissionRunner());
  // No modal driver is set up here, so the dialog has to succeed and close by itself.
  EXPECT_TRUE(SubsystemHooks::RunTransmission(nullptr, QStringLiteral("User Details"), toCreateUpdateUser, 1));
  EXPECT_EQ(Logged(QStringLiteral("User Details"), QStringLiteral("Create Update User"), 1), QStringLiteral("0"));
  // The runner is shared by the whole process; clearing it keeps later tests from reaching this
  // dialog.
  SubsystemHooks::SetTransmissionRunner({});
}

} // namespace
