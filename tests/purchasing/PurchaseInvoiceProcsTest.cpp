// The server side of purchase invoices: the save's checks (items against
// the amount, the exact tax rate, the accounting period), the sign of a
// credit note, the payment status from the amount paid, approval decided
// and recorded for the session's user and withdrawn when the invoice
// changes, the transmission's follow-up, and rejection and deletion, each
// refused to a user without its right and to a session before login.

#include "AccountsFixture.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

namespace purchase_invoice_procs_test {

// The same password goes to AddUser and to CheckLogin in SetUp, so the clerk's session logs in as
// the user that was just created.
const QString kInvoicePassword = QStringLiteral("Invoices#2026");
// The first parameter asks for approval and the second for a recommendation. The invoice number is
// fixed at 90, so a test must call Invoice() before it runs this.
const QString kSave = QStringLiteral("SELECT \"PurchaseInvoice_Save\"(90, $1::boolean, $2::boolean)");

// Supplier 7, job 12; the clerk's contact 70 may approve up to 1,000.00.
// Invoice 90 is saved by the clerk; its items are additional costs of job
// 12: 301 (100.00 + 10.00 tax) and 302 (50.00 without tax).
class PurchaseInvoiceProcsTest : public AccountsTest {
protected:
  // The base SetUp runs first because everything here needs its database. Rows are then inserted
  // with parents before the rows that name them: job view, job status, job, then company and
  // contact. Most inserts have no conflict clause, so they count on the ids not being there yet.
  // Item 303 (200.00 + 20.00 tax) is left off invoice 90 for the tests that attach a further item.
  void SetUp() override {
    AccountsTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (12, 1, 'Caller');
INSERT INTO "Company" ("CompanyID", "CompanyName", "TaxCodeID") VALUES (7, 'Harbour Supplies', 1);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "ApprovalAmount") VALUES (70, 7, 'Clerk', 1000);
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES
  (1, 'Unpaid'), (2, 'Part Paid'), (3, 'Paid'), (4, 'Rejected'), (5, 'Deleted') ON CONFLICT DO NOTHING;
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "Qty", "NetCost", "CostGST", "GrossCost",
                                 "SupplierCompanyID", "AccountID") VALUES
  (301, 12, 1, 100, 10, 110, 7, 1), (302, 12, 1, 50, 0, 50, 7, 1), (303, 12, 1, 200, 20, 220, 7, 1);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff') ON CONFLICT DO NOTHING;
)SQL"));
    // The user is tied to contact 70 after it is created, and that link is how the 1,000.00 limit
    // on the contact comes to apply to the user. The connection starts without a login and becomes
    // the clerk's only through CheckLogin.
    clerkId = AddUser({QStringLiteral("invoice_clerk"), kInvoicePassword});
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 70 WHERE \"UserID\" = $1"), {Int(clerkId)});
    clerk = NotLoggedIn();
    EXPECT_EQ(CheckLogin(*clerk, QStringLiteral("invoice_clerk"), kInvoicePassword).value(QStringLiteral("Success")),
              QStringLiteral("1"));
  }

  // Invoice 90 of the type, written by the clerk, with items 301 and 302.
  void Invoice(int type, const QString &amount, bool incTax = true, const QString &rate = QStringLiteral("10")) {
    // The row is inserted on the clerk's own session, so whatever the server does when a client
    // writes an invoice happens here too. An ASSERT in a helper leaves only the helper: after a
    // failed insert the test body still runs on, without an invoice 90.
    ASSERT_EQ(Refusal(*clerk,
                      QStringLiteral("INSERT INTO \"PurchaseInvoice\" (\"PurchaseInvoiceID\", \"InvoiceNo\", "
                                     "\"PurchaseInvoiceStatusID\", \"PurchaseInvoiceTypeID\", \"SupplierCompanyID\", "
                                     "\"InvoiceDate\", \"Amount\", \"InvoiceCalIncGST\", \"TaxRate\") "
                                     "VALUES (90, 'S-90', 1, $1, 7, '2025-09-01', $2, $3, $4)"),
                      {Int(type), Text(amount), Text(incTax ? QStringLiteral("true") : QStringLiteral("false")),
                       Text(rate)}),
              QString());
    // The items are attached after the invoice exists, through the fixture's Sql and not the
    // clerk's session. They come to 110.00 + 50.00 = 160.00 with tax, which is why most tests type
    // 160 as the amount.
    Sql(QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"PurchaseInvoiceID\" = 90 "
                       "WHERE \"JobAdditionalCostID\" IN (301, 302)"));
  }
  // Takes one right of the purchase invoice form away from security level 2. It works on a clerk
  // who has already logged in, as the cases call it after SetUp, so the server has to look rights
  // up at the call and not only at login. The row comes from a SELECT on the action table: a name
  // that matches no action inserts nothing and raises no error, and the case then fails because
  // the call was allowed.
  void Deny(const QString &action) {
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = 'TPurchaseInvoiceFrm' AND a.\"ActionName\" = $1"),
        {Text(action)});
  }
  // Runs a statement and gives the database's message, or an empty string when it succeeded, so
  // comparing with an empty QString means "this must work". Only EDatabaseError is caught; any
  // other exception goes on to the test.
  static QString Refusal(TADOConnection &c, const QString &sql, const SqlParams &params = {}) {
    try {
      c.Exec(sql, params);
      return {};
    } catch (const EDatabaseError &e) {
      return e.Message();
    }
  }
  // Runs on the clerk's connection, so it can't be called once a test has moved that connection
  // out of the fixture.
  QString Save(bool approve, bool recommend = false) {
    return Refusal(*clerk, kSave, {Text(approve ? QStringLiteral("true") : QStringLiteral("false")),
                                   Text(recommend ? QStringLiteral("true") : QStringLiteral("false"))});
  }
  // amount:status:approved:approver is the clerk:recommended:recommender is the clerk
  QString State() const {
    // concat_ws leaves out NULL arguments, which would shift the later fields. IS NOT DISTINCT
    // FROM avoids this for the two user columns: it gives false, not NULL, when nobody has
    // approved or recommended. So "160.0000:1:f:f:t:t" reads as unpaid, not approved, no approval
    // by the clerk, but still recommended by the clerk.
    return Scalar(QStringLiteral("SELECT concat_ws(':', i.\"Amount\", i.\"PurchaseInvoiceStatusID\", i.\"Approved\", "
                                 "i.\"ApprovedBy\" IS NOT DISTINCT FROM $1::bigint, i.\"Recommended\", "
                                 "i.\"RecommendedBy\" IS NOT DISTINCT FROM $1::bigint) "
                                 "FROM \"PurchaseInvoice\" i WHERE i.\"PurchaseInvoiceID\" = 90"),
                  {Int(clerkId)});
  }

  // State() compares the approver and the recommender with this id, so a "t" in those places means
  // this very user and not just somebody.
  qint64 clerkId = 0;
  // Owned by the fixture until a test moves it out, as the status and note tests do; after that it
  // is null.
  std::unique_ptr<TADOConnection> clerk;
};

// --- the save's checks ------------------------------------------------------

struct PurchaseInvoiceSaveCase {
  // Becomes the last part of the test's name, so it must be unique within its table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char *label;
  int type;
  const char *amount; // as typed
  // Says whether the typed amount already includes tax. When it does not, the tax is worked out
  // from the rate and added to the net cost of the taxed items.
  bool incTax;
  const char *rate;
  bool closedYear;
  const char *refusal; // empty: it saves
  const char *state;   // after the save
};

// The messages are compared whole, so a change to the server's wording has to be made here as
// well.
const char kItemsDiffer[] =
    "The total of items paid must equal the Invoice Amount before you can save this Invoice";
const char kPeriodClosed[] = "Can not save. Financial period for current invoice date is closed.";

// Items 301 and 302: 160.00 with tax; 150.00 without, 100.00 of it taxed.
const PurchaseInvoiceSaveCase kPurchaseInvoiceSaveCases[] = {
    {"ItemsWithTaxEqualTheAmount", 1, "160", true, "10", false, "", "160.0000:1:f:f:f:f"},
    {"ItemsShortOfTheAmount", 1, "160.01", true, "10", false, kItemsDiffer, "160.0100:1:f:f:f:f"},
    {"CreditNoteTypedPositiveIsNegative", 2, "160", true, "10", false, "", "-160.0000:1:f:f:f:f"},
    {"CreditNoteTypedNegativeStaysNegative", 2, "-160", true, "10", false, "", "-160.0000:1:f:f:f:f"},
    {"TaxOnTheTaxedItemsAtTheExactRate", 1, "162.5", false, "12.5", false, "", "162.5000:1:f:f:f:f"},
    {"ARateRoundedToAWholeNumberIsRefused", 1, "162", false, "12.5", false, kItemsDiffer, "162.0000:1:f:f:f:f"},
    {"AClosedPeriodIsRefused", 1, "160", true, "10", true, kPeriodClosed, "160.0000:1:f:f:f:f"},
};

class PurchaseInvoiceSaveTest : public PurchaseInvoiceProcsTest,
                                public ::testing::WithParamInterface<PurchaseInvoiceSaveCase> {};

// The year is closed before the invoice is inserted, and the insert must still succeed: the period
// is checked by the save, not when the row is written. The case depends on financial year 1
// covering the invoice date, 2025-09-01.
TEST_P(PurchaseInvoiceSaveTest, ChecksTheItemsAndThePeriod) {
  const PurchaseInvoiceSaveCase &c = GetParam();
  if (c.closedYear)
    Sql(QStringLiteral("UPDATE \"LU_FinancialYear\" SET \"InActive\" = true WHERE \"FinancialYearID\" = 1"));
  Invoice(c.type, QString::fromLatin1(c.amount), c.incTax, QString::fromLatin1(c.rate));
  EXPECT_EQ(Save(false), QString::fromLatin1(c.refusal));
  EXPECT_EQ(State(), QString::fromLatin1(c.state));
  // The rate is read back with four decimals to show that it was stored unrounded: "10" gains
  // ".0000" and "12.5" gains "000". This padding suits only rates typed whole or with exactly one
  // decimal; "12.25" would be expected as "12.25000" and fail.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"TaxRate\"::text FROM \"PurchaseInvoice\"")),
            QString::fromLatin1(c.rate) + (QString::fromLatin1(c.rate).contains(u'.') ? QStringLiteral("000")
                                                                                      : QStringLiteral(".0000")));
}

INSTANTIATE_TEST_SUITE_P(Invoices, PurchaseInvoiceSaveTest, ::testing::ValuesIn(kPurchaseInvoiceSaveCases),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the amount paid ----------------------------------------------------------

struct PurchaseInvoicePaidCase {
  const char *label;
  int type;
  // Passed as text and cast to numeric by the statement, so no floating point value comes between
  // the case and the server.
  const char *paid;
  const char *refusal;
  int status;
};

// The invoice amount is 160.00 throughout, so 40 is part of it, 160 all of it, and 160.01 one cent
// too much, which leaves the status at 1. The credit note is stored as -160.00 and settled by 160,
// so the comparison can't depend on the two having the same sign.
const PurchaseInvoicePaidCase kPurchaseInvoicePaidCases[] = {
    {"NothingPaidIsUnpaid", 1, "0", "", 1},
    {"TheAmountPaidIsPaid", 1, "160", "", 3},
    {"LessIsPartPaid", 1, "40", "", 2},
    {"MoreIsRefused", 1, "160.01", "The amount paid can not be more than the invoice amount.", 1},
    {"ACreditNotePaidWithTheOppositeSignIsPaid", 2, "160", "", 3},
};

class PurchaseInvoicePaidTest : public PurchaseInvoiceProcsTest,
                                public ::testing::WithParamInterface<PurchaseInvoicePaidCase> {};

// No save comes before the payment: the status follows from the stored amount and the amount paid
// alone. The status is read without a WHERE clause, which works because invoice 90 is the only one
// in the table.
TEST_P(PurchaseInvoicePaidTest, TheAmountPaidSetsTheStatus) {
  const PurchaseInvoicePaidCase &c = GetParam();
  Invoice(c.type, QStringLiteral("160"));
  EXPECT_EQ(Refusal(*clerk, QStringLiteral("SELECT \"PurchaseInvoice_SetAmountPaid\"(90, $1::numeric)"),
                    {Text(QString::fromLatin1(c.paid))}),
            QString::fromLatin1(c.refusal));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PurchaseInvoiceStatusID\" FROM \"PurchaseInvoice\"")),
            QString::number(c.status));
}

INSTANTIATE_TEST_SUITE_P(Payments, PurchaseInvoicePaidTest, ::testing::ValuesIn(kPurchaseInvoicePaidCases),
                         [](const auto &info) { return std::string(info.param.label); });

// --- approval ---------------------------------------------------------------

struct PurchaseInvoiceApprovalCase {
  const char *label;
  int type;
  const char *amount;
  bool large;       // item 302 raised to 1,050.00
  bool capitalItem; // item 303 (220.00) is a capital expense without an asset
  // The name of the action to take away from the clerk's level, or null to leave the rights alone.
  const char *denied;
  const char *refusal;
  const char *state;
};

// Raising item 302 to 1,050.00 gives 110.00 + 1,050.00 = 1,160.00, above the limit of 1,000.00.
// Compared with its sign, the credit note of -1,160.00 would slip under that limit. Its amount is
// negative even though its save was refused, and a failed statement undoes its own changes, so the
// sign was set when the row was written. An approval also records the recommendation, although the
// save was not asked for one; a refusal records neither.
const PurchaseInvoiceApprovalCase kPurchaseInvoiceApprovalCases[] = {
    {"WithinTheLimitApprovesAndRecommends", 1, "160", false, false, nullptr, "", "160.0000:1:t:t:t:t"},
    {"AboveTheLimitIsRefused", 1, "1160", true, false, nullptr, "Can not approve Invoice. Your Approval Limit is too low",
     "1160.0000:1:f:f:f:f"},
    {"ACreditNoteWithinTheLimitApproves", 2, "160", false, false, nullptr, "", "-160.0000:1:t:t:t:t"},
    // The limit bounds the size of what is approved, whatever its sign.
    {"ACreditNoteAboveTheLimitIsRefused", 2, "1160", true, false, nullptr,
     "Can not approve Invoice. Your Approval Limit is too low", "-1160.0000:1:f:f:f:f"},
    {"ACapitalExpenseWithoutAnAssetIsRefused", 1, "380", false, true, nullptr,
     "Item contain capital expense, you must create an asset for all capital expense before you can approve this "
     "Invoice.",
     "380.0000:1:f:f:f:f"},
    {"WithoutTheRightIsRefused", 1, "160", false, false, "ApprovePurchaseInvoiceAction",
     "You are not allowed to approve purchase invoices.", "160.0000:1:f:f:f:f"},
};

class PurchaseInvoiceApprovalTest : public PurchaseInvoiceProcsTest,
                                    public ::testing::WithParamInterface<PurchaseInvoiceApprovalCase> {};

TEST_P(PurchaseInvoiceApprovalTest, TheServerDecidesForTheSessionsUser) {
  const PurchaseInvoiceApprovalCase &c = GetParam();
  if (c.denied)
    Deny(QString::fromLatin1(c.denied));
  Invoice(c.type, QString::fromLatin1(c.amount));
  // The item is raised together with the typed amount so that the two still agree. Otherwise the
  // save would be refused for the difference, and the approval limit would never be tested.
  if (c.large)
    Sql(QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"NetCost\" = 1050, \"GrossCost\" = 1050 "
                       "WHERE \"JobAdditionalCostID\" = 302"));
  // Only item 303 is moved to the capital account; 301 and 302 stay on account 1. The amount typed
  // for this case counts all three: 110.00 + 50.00 + 220.00 = 380.00.
  if (c.capitalItem) {
    Sql(QStringLiteral("UPDATE \"Account\" SET \"CapitalExpense\" = true WHERE \"AccountID\" = 2"));
    Sql(QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"PurchaseInvoiceID\" = 90, \"AccountID\" = 2 "
                       "WHERE \"JobAdditionalCostID\" = 303"));
  }
  EXPECT_EQ(Save(true), QString::fromLatin1(c.refusal));
  EXPECT_EQ(State(), QString::fromLatin1(c.state));
}

INSTANTIATE_TEST_SUITE_P(Approvals, PurchaseInvoiceApprovalTest, ::testing::ValuesIn(kPurchaseInvoiceApprovalCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The row writer can change ordinary columns of an invoice, as the change cases below show, but it
// must refuse the approval columns. Otherwise a client could get round the limit and the right
// that the save checks. The whole statement fails, so Recommended, listed after Approved, is not
// written either.
TEST_F(PurchaseInvoiceProcsTest, AClientCannotApproveByWritingTheRow) {
  Invoice(1, QStringLiteral("160"));
  EXPECT_EQ(Refusal(*clerk, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('PurchaseInvoice', '{PurchaseInvoiceID}', "
                                           "'{90}', '{Approved,ApprovedBy,Recommended}', '{true,1,true}', "
                                           "'{}', '{}', '{}')")),
            QStringLiteral("\"Approved\" of \"PurchaseInvoice\" is changed only by the program's own functions."));
  EXPECT_EQ(State(), QStringLiteral("160.0000:1:f:f:f:f"));
}

struct PurchaseInvoiceChangeCase {
  const char *label;
  // Goes through sa_Row_Update because that is how a client changes rows. Its arguments are the
  // table, the key columns with their values, then the changed columns with their values.
  const char *change; // run by the clerk on the approved invoice, through the server's writer
  const char *state;
};

// A change to the amount, to the set of items or to an item's cost withdraws the approval and its
// approver but keeps the recommendation, hence "f:f:t:t". The invoice's amount is not recalculated
// from the items: raising item 302 from 50 to 60 leaves it at 160. The note has no bearing on what
// was approved, so the last case guards against withdrawing too much.
const PurchaseInvoiceChangeCase kPurchaseInvoiceChangeCases[] = {
    {"ItsAmountRaised",
     "SELECT * FROM \"sa_Row_Update\"('PurchaseInvoice', '{PurchaseInvoiceID}', '{90}', '{Amount}', '{170}', "
     "'{}', '{}', '{}')",
     "170.0000:1:f:f:t:t"},
    {"AnItemAttached", "SELECT * FROM \"sa_Row_Update\"('JobAdditionalCost', '{JobAdditionalCostID}', '{303}', '{PurchaseInvoiceID}', "
                                    "ARRAY['90']::text[], '{}', '{}', '{}')",
     "160.0000:1:f:f:t:t"},
    {"AnItemDetached", "SELECT * FROM \"sa_Row_Update\"('JobAdditionalCost', '{JobAdditionalCostID}', '{302}', '{PurchaseInvoiceID}', "
                                    "ARRAY[NULL]::text[], '{}', '{}', '{}')",
     "160.0000:1:f:f:t:t"},
    {"AnItemsCostChanged",
     "SELECT * FROM \"sa_Row_Update\"('JobAdditionalCost', '{JobAdditionalCostID}', '{302}', '{NetCost,GrossCost}', "
                                    "ARRAY['60', '60']::text[], '{}', '{}', '{}')",
     "160.0000:1:f:f:t:t"},
    {"OnlyItsNoteChanged",
     "SELECT * FROM \"sa_Row_Update\"('PurchaseInvoice', '{PurchaseInvoiceID}', '{90}', '{Note}', '{Checked}', "
     "'{}', '{}', '{}')",
     "160.0000:1:t:t:t:t"},
};

class PurchaseInvoiceChangeTest : public PurchaseInvoiceProcsTest,
                                  public ::testing::WithParamInterface<PurchaseInvoiceChangeCase> {};

TEST_P(PurchaseInvoiceChangeTest, AnApprovedInvoiceThatChangesIsNoLongerApproved) {
  const PurchaseInvoiceChangeCase &c = GetParam();
  Invoice(1, QStringLiteral("160"));
  // These are ASSERTs because a refused approval or a refused change would also leave the invoice
  // unapproved, and the state would then prove nothing.
  ASSERT_EQ(Save(true), QString());
  ASSERT_EQ(Refusal(*clerk, QString::fromLatin1(c.change)), QString());
  EXPECT_EQ(State(), QString::fromLatin1(c.state));
}

INSTANTIATE_TEST_SUITE_P(Changes, PurchaseInvoiceChangeTest, ::testing::ValuesIn(kPurchaseInvoiceChangeCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The invoice is first approved and then saved again with only the recommendation, which takes the
// approval off. From there each call to PurchaseInvoice_SetApproved is followed by a look at the
// state. The call with another user's id raises no error, so only the state shows that it had no
// effect.
TEST_F(PurchaseInvoiceProcsTest, ARefusedUnapprovalGivesTheInvoiceBackToItsApproverOnly) {
  Invoice(1, QStringLiteral("160"));
  ASSERT_EQ(Save(true), QString());
  ASSERT_EQ(Save(false, true), QString());
  ASSERT_EQ(State(), QStringLiteral("160.0000:1:f:f:t:t"));
  const QString setApproved = QStringLiteral("SELECT \"PurchaseInvoice_SetApproved\"(90, true, $1::bigint)");
  // Someone else is not the one it goes back to.
  ASSERT_EQ(Refusal(*clerk, setApproved, {Int(clerkId + 100)}), QString());
  EXPECT_EQ(State(), QStringLiteral("160.0000:1:f:f:t:t"));
  ASSERT_EQ(Refusal(*clerk, setApproved, {Int(clerkId)}), QString());
  EXPECT_EQ(State(), QStringLiteral("160.0000:1:t:t:t:t"));
  // A refused approval withdraws it.
  ASSERT_EQ(Refusal(*clerk, QStringLiteral("SELECT \"PurchaseInvoice_SetApproved\"(90, false, NULL)")), QString());
  EXPECT_EQ(State(), QStringLiteral("160.0000:1:f:f:t:t"));
}

// --- rejection and deletion ---------------------------------------------------

struct PurchaseInvoiceStatusCase {
  const char *label;
  // Whether the invoice is approved by the save before the status is changed.
  bool approved;
  int status;
  const char *denied;
  bool loggedIn;
  const char *failure; // SQLSTATE
  int after;
};

// Rejecting needs an approved invoice and deleting one that is not approved, so each command is
// tried on both kinds. PostgreSQL's 23514 (check violation) marks an invoice in the wrong state,
// and 42501 (insufficient privilege) a caller who may not do it. Status 3, Paid, is refused with
// 42501 even to a clerk with all rights: it comes from the amount paid, not from this command.
// After a refusal the status is still 1.
const PurchaseInvoiceStatusCase kPurchaseInvoiceStatusCases[] = {
    {"RejectAnApprovedInvoice", true, 4, nullptr, true, "", 4},
    {"RejectOneNotApprovedIsRefused", false, 4, nullptr, true, "23514", 1},
    {"DeleteOneNotApproved", false, 5, nullptr, true, "", 5},
    {"DeleteAnApprovedOneIsRefused", true, 5, nullptr, true, "23514", 1},
    {"RejectWithoutTheRight", true, 4, "RejectInvoiceAction", true, "42501", 1},
    {"DeleteWithoutTheRight", false, 5, "DeleteInvoiceAction", true, "42501", 1},
    {"DeleteBeforeLogin", false, 5, nullptr, false, "42501", 1},
    {"AnyOtherStatusIsRefused", false, 3, nullptr, true, "42501", 1},
};

class PurchaseInvoiceStatusTest : public PurchaseInvoiceProcsTest,
                                  public ::testing::WithParamInterface<PurchaseInvoiceStatusCase> {};

TEST_P(PurchaseInvoiceStatusTest, RejectAndDeleteKeepTheRow) {
  const PurchaseInvoiceStatusCase &c = GetParam();
  Invoice(1, QStringLiteral("160"));
  // The save comes before the right is taken away and before the connection is chosen, since it
  // needs the clerk's session.
  ASSERT_EQ(Save(c.approved), QString());
  if (c.denied)
    Deny(QString::fromLatin1(c.denied));
  // Moving leaves the fixture's clerk null in the logged-in cases, so nothing after this may call
  // Save(). The final check uses Scalar, which does not need the clerk.
  auto caller = c.loggedIn ? std::move(clerk) : NotLoggedIn();
  EXPECT_EQ(FailureState(*caller, QStringLiteral("SELECT \"PurchaseInvoice_SetStatus\"(90, $1::integer)"),
                         {Int(c.status)}),
            QString::fromLatin1(c.failure));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PurchaseInvoiceStatusID\" FROM \"PurchaseInvoice\"")),
            QString::number(c.after));
}

INSTANTIATE_TEST_SUITE_P(Commands, PurchaseInvoiceStatusTest, ::testing::ValuesIn(kPurchaseInvoiceStatusCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The stranger is tried before the right is taken away, so its refusal can come only from the
// missing login. Both calls ask for approval too, and the state shows that neither left one
// behind.
TEST_F(PurchaseInvoiceProcsTest, SavingIsRefusedBeforeLoginAndWithoutTheRight) {
  Invoice(1, QStringLiteral("160"));
  auto stranger = NotLoggedIn();
  EXPECT_EQ(FailureState(*stranger, kSave, {Text(QStringLiteral("true")), Text(QStringLiteral("false"))}),
            QStringLiteral("42501"));
  Deny(QStringLiteral("SavePurchaseInvoiceAction"));
  EXPECT_EQ(Save(true), QStringLiteral("You are not allowed to save purchase invoices."));
  EXPECT_EQ(State(), QStringLiteral("160.0000:1:f:f:f:f"));
}

TEST_F(PurchaseInvoiceProcsTest, TheApprovalLimitIsToldOnlyToItsOwnUser) {
  const QString limit = QStringLiteral(
      "SELECT coalesce(\"ApprovalAmount\"::numeric(18,2)::text, '-') FROM \"PurcahseInvoice_GetApprovalAmount_ByCompanyContactID\"($1)");
  // PostgreSQL names an unaliased coalesce column "coalesce", hence the key used to read it.
  EXPECT_EQ(Row(*clerk, limit, {Int(70)}).value(QStringLiteral("coalesce")), QStringLiteral("1000.00"));
  // Contact 71 is given a real limit of 90,000.00, so the "-" below means that the limit was
  // withheld, not that there is none.
  Sql(QStringLiteral("INSERT INTO \"CompanyContact\" (\"CompanyContactID\", \"CompanyID\", \"ApprovalAmount\") "
                     "VALUES (71, 7, 90000)"));
  EXPECT_EQ(Row(*clerk, limit, {Int(71)}).value(QStringLiteral("coalesce")), QStringLiteral("-"));
}

// --- splitting an item ----------------------------------------------------------

struct PurchaseInvoiceSplitCase {
  const char *label;
  // The net amount to split off item 301, whose net cost is 100.00.
  const char *amount;
  bool approved;
  const char *denied;
  const char *failure; // SQLSTATE
  const char *lines;   // net:tax:gross of the invoice's lines, largest first
};

// Splitting off 30 of 100 takes 30% of the 10.00 tax with it: 30 + 3 = 33 goes to the new line,
// and 70 + 7 = 77 stays. With the untouched 50 the lines still come to 160, so the invoice's
// amount still matches them. An amount of 100 would leave nothing on the old line and is refused.
// Every refusal leaves the two lines as they were.
const PurchaseInvoiceSplitCase kPurchaseInvoiceSplitCases[] = {
    {"OffTheItemWithItsShareOfTax", "30", false, nullptr, "",
     "70.0000:7.0000:77.0000,50.0000:0.0000:50.0000,30.0000:3.0000:33.0000"},
    {"NotAllOfIt", "100", false, nullptr, "23514", "100.0000:10.0000:110.0000,50.0000:0.0000:50.0000"},
    {"NotOfAnApprovedInvoice", "30", true, nullptr, "23514", "100.0000:10.0000:110.0000,50.0000:0.0000:50.0000"},
    {"NotWithoutTheRight", "30", false, "SplitItemAction", "42501",
     "100.0000:10.0000:110.0000,50.0000:0.0000:50.0000"},
};

class PurchaseInvoiceSplitTest : public PurchaseInvoiceProcsTest,
                                 public ::testing::WithParamInterface<PurchaseInvoiceSplitCase> {};

// The lines are sorted by gross cost because the id of a new line isn't known beforehand. The
// gross costs in each case differ, so the order is fixed.
TEST_P(PurchaseInvoiceSplitTest, TheItemsComeToWhatTheyDid) {
  const PurchaseInvoiceSplitCase &c = GetParam();
  Invoice(1, QStringLiteral("160"));
  ASSERT_EQ(Save(c.approved), QString());
  if (c.denied)
    Deny(QString::fromLatin1(c.denied));
  EXPECT_EQ(FailureState(*clerk, QStringLiteral("SELECT * FROM \"PurchaseInvoice_SplitItem\"(301, $1, 90)"),
                         {Text(QString::fromLatin1(c.amount))}),
            QString::fromLatin1(c.failure));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat_ws(':', \"NetCost\", \"CostGST\", \"GrossCost\"), ',' "
                                  "ORDER BY \"GrossCost\" DESC) FROM \"JobAdditionalCost\" "
                                  "WHERE \"PurchaseInvoiceID\" = 90")),
            QString::fromLatin1(c.lines));
}

INSTANTIATE_TEST_SUITE_P(Splits, PurchaseInvoiceSplitTest, ::testing::ValuesIn(kPurchaseInvoiceSplitCases),
                         [](const auto &info) { return std::string(info.param.label); });

// A stock line that carries its cost without tax alone is taxed at its tax
// code's rate, so the invoice it is on can be saved for what it costs.
TEST_F(PurchaseInvoiceProcsTest, AStockLineWithoutItsTaxIsTaxedAtItsCodesRate) {
  Invoice(1, QStringLiteral("241.4"));
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Inventory" ("InventoryID", "InventoryNo") VALUES (600, 'FILTER');
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "JobID", "QtyOnHand", "CostPerItem",
                                      "TaxCodeID", "CostExTax", "PurchaseInvoiceID") VALUES (801, 600, 12, -4, 18.5, 1, 74, 90);
)SQL"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(':', \"ItemTypeID\", \"NetCost\", \"CostGST\", \"GrossCost\") "
                                  "FROM \"PurchaseInvoice_GetItemDetails_ByPurchaseInvoiceID\"(90) WHERE \"ID\" = 801")),
            QStringLiteral("3:74.0000:7.4000:81.4000"));
  EXPECT_EQ(Save(false), QString());
}

// --- credit and debit notes ---------------------------------------------------

struct PurchaseInvoiceNoteCase {
  const char *label;
  bool credit;
  bool loggedIn;
  const char *denied;
  int sourceStatus; // written on invoice 90 first
  bool usedTarget;  // the note is an invoice already numbered
  const char *failure; // SQLSTATE
  const char *note;    // type:parent:reference:supplier:amount:rate of invoice 91
  const char *lines;   // net:tax:gross:credit of its items, largest first
};

// The target as inserted, with nothing copied into it: still type 1, with no parent, reference or
// supplier. A refused copy must leave exactly this.
const char kBlankNote[] = "1::::0.0000:0.0000";
// A credit note becomes type 2 and a debit note type 3. Both take the source's id as parent and
// its number, S-90, as reference. The credit note's copies are negated and flagged, and add up to
// -50.00 - 110.00 = -160.00, the amount of the note. Sorted by falling gross cost, -50.00 comes
// before -110.00, the reverse of the debit note's order.
const PurchaseInvoiceNoteCase kPurchaseInvoiceNoteCases[] = {
    {"ACreditNoteIsNegativeWithNegativeCopies", true, true, nullptr, 1, false, "",
     "2:90:S-90:7:-160.0000:10.0000", "-50.0000:0.0000:-50.0000:t,-100.0000:-10.0000:-110.0000:t"},
    {"ADebitNoteKeepsTheSignsOfTheSource", false, true, nullptr, 1, false, "",
     "3:90:S-90:7:160.0000:10.0000", "100.0000:10.0000:110.0000:f,50.0000:0.0000:50.0000:f"},
    {"NotWithoutTheCreditNotesRight", true, true, "CreateCreditNoteAction", 1, false, "42501", kBlankNote, ""},
    {"NotWithoutTheDebitNotesRight", false, true, "CreateDebitNoteAction", 1, false, "42501", kBlankNote, ""},
    {"NotBeforeLogin", true, false, nullptr, 1, false, "42501", kBlankNote, ""},
    {"NotOfADeletedInvoice", true, true, nullptr, 5, false, "23514", kBlankNote, ""},
    {"NotOntoAnInvoiceInUse", true, true, nullptr, 1, true, "23514", kBlankNote, ""},
};

class PurchaseInvoiceNoteTest : public PurchaseInvoiceProcsTest,
                                public ::testing::WithParamInterface<PurchaseInvoiceNoteCase> {};

TEST_P(PurchaseInvoiceNoteTest, TheNoteIsMadeWholeOrNotAtAll) {
  const PurchaseInvoiceNoteCase &c = GetParam();
  Invoice(1, QStringLiteral("160"));
  ASSERT_EQ(Save(false), QString());
  // Deleting the source goes through the clerk's own command, so it has to happen before the
  // connection may be moved away below.
  if (c.sourceStatus != 1)
    ASSERT_EQ(Refusal(*clerk, QStringLiteral("SELECT \"PurchaseInvoice_SetStatus\"(90, $1::integer)"),
                      {Int(c.sourceStatus)}),
              QString());
  ASSERT_EQ(Refusal(*clerk, QStringLiteral("INSERT INTO \"PurchaseInvoice\" (\"PurchaseInvoiceID\", \"InvoiceNo\", "
                                           "\"PurchaseInvoiceStatusID\", \"PurchaseInvoiceTypeID\", \"Amount\") "
                                           "VALUES (91, $1, 1, 1, 0)"),
                    {Text(c.usedTarget ? QStringLiteral("S-91") : QString())}),
            QString());
  // The right is taken away only after the source and the target are in place, so a refusal can
  // come only from the copy itself.
  if (c.denied)
    Deny(QString::fromLatin1(c.denied));
  auto caller = c.loggedIn ? std::move(clerk) : NotLoggedIn();
  EXPECT_EQ(FailureState(*caller, QStringLiteral("SELECT \"PurchaseInvoice_CopyLineItem\"(90, 91, $1::boolean)"),
                         {Text(c.credit ? QStringLiteral("true") : QStringLiteral("false"))}),
            QString::fromLatin1(c.failure));
  // Each column that may be NULL is turned into an empty text, since concat_ws would otherwise
  // drop it and move the fields behind it.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(':', \"PurchaseInvoiceTypeID\", coalesce(\"ParentID\"::text, ''), "
                                  "coalesce(\"Reference\", ''), coalesce(\"SupplierCompanyID\"::text, ''), \"Amount\", "
                                  "coalesce(\"TaxRate\"::text, '')) FROM \"PurchaseInvoice\" "
                                  "WHERE \"PurchaseInvoiceID\" = 91")),
            QString::fromLatin1(c.note));
  // string_agg over no rows gives NULL, so coalesce turns a note without items into the empty text
  // that the refused cases expect.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(string_agg(concat_ws(':', \"NetCost\", \"CostGST\", \"GrossCost\", "
                                  "\"CreditNote\"), ',' ORDER BY \"GrossCost\" DESC), '') FROM \"JobAdditionalCost\" "
                                  "WHERE \"PurchaseInvoiceID\" = 91")),
            QString::fromLatin1(c.lines));
  // The source keeps its own items.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"JobAdditionalCostID\"::text, ',' ORDER BY \"JobAdditionalCostID\") "
                                  "FROM \"JobAdditionalCost\" WHERE \"PurchaseInvoiceID\" = 90")),
            QStringLiteral("301,302"));
}

INSTANTIATE_TEST_SUITE_P(Notes, PurchaseInvoiceNoteTest, ::testing::ValuesIn(kPurchaseInvoiceNoteCases),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace purchase_invoice_procs_test
