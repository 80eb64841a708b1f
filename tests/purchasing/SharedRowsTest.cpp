// Tables that several forms change: a job's costs and labour are a job's,
// an order's or a petty cash claim's lines, and comments belong to the
// records of many forms. A user whose rights reach such a table only
// through one of these forms changes its own rows there and no others; a
// right through a form that changes any row (the job form's) keeps every
// row.

#include "MoneyDocumentsFixture.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

namespace shared_rows_test {

// Job 12 has its own cost 302 and labour 401, order 8000's cost 301 and
// labour 402, and claim 60's cost 303. Comment 901 is order 8000's, 902
// key 5's. Level 2 reaches the costs, labour and comments only through the
// order form, level 3 the costs only through the petty cash form, level 5
// the comments only through the schedule form; level 4 holds every right.
class SharedRowsTest : public MoneyDocumentsTest {
protected:
  // Runs the base set-up first, since the rows below name company 7 and job 12, which are not
  // inserted here. Then come the rows, the rights of levels 2, 3 and 5, and last the users who
  // hold those levels. Level 4 is denied nothing here.
  void SetUp() override {
    MoneyDocumentsTest::SetUp();
    // Each cost has a different owner: 301 names order 8000, 303 names claim 60, and 302 names
    // neither, so it is the job's own. Contact, order and claim go in before the lines that name
    // them. No text here is 'Typed' and no cost lacks a description, so the count in kChanged
    // starts at 0. A comment's TypeID is looked up by form caption, which spares the test from
    // fixing form numbers.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName") VALUES (70, 7, 'Tech');
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID", "JobID")
VALUES (8000, 'PO8000', 1, 7, 12);
INSERT INTO "PettyCashClaim" ("PettyCashClaimID", "CompanyContactID", "ClaimDate", "ClaimAmount")
VALUES (60, 70, '2025-09-01', 11);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "Qty", "NetCost", "PurchaseOrderID",
                                 "PettyCashClaimID", "Description") VALUES
  (301, 12, 1, 100, 8000, NULL, 'Ordered'), (302, 12, 1, 50, NULL, NULL, 'Own'), (303, 12, 1, 10, NULL, 60, 'Claimed');
INSERT INTO "JobLabour" ("JobLabourID", "JobID", "CompanyContactID", "LabourDate", "Hours", "PurchaseOrderID", "Comment")
VALUES (401, 12, 70, '2025-09-03', 2, NULL, 'Own'), (402, 12, 70, '2025-09-03', 1, 8000, 'Ordered');
INSERT INTO "Comment" ("CommentID", "TypeID", "PrimaryID", "Comment") VALUES
  (901, (SELECT "FormID" FROM "sa_SearchForm" WHERE "FormCaption" = 'Purchase Order Details'), 8000, 'Order'),
  (902, (SELECT "FormID" FROM "sa_SearchForm" WHERE "FormCaption" = 'Key Details'), 5, 'Key');
)SQL"));
    // Level 2 loses the job and petty cash forms here and the other comment forms in the statement
    // after, which leaves it the purchase order form. That statement writes Allow 2, a refusal,
    // and its ON CONFLICT turns a right already stored for the same action into a refusal instead
    // of failing on the duplicate.
    for (const char *form : {"TJobDetailsFrm", "TPettyCashFrm"})
      Deny(2, QString::fromLatin1(form), QString());
    // Every other form that keeps comments, whatever they are.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" IN (SELECT r.\"FormName\" FROM \"sa_TableGuardRight\" r "
                       "                        WHERE r.\"TableName\" = 'Comment' "
                       "                          AND r.\"FormName\" <> 'TPurchaseOrderDetailsFrm') "
                       "ON CONFLICT (\"SecurityLevel\", \"ActionID\") DO UPDATE SET \"Allow\" = 2"));
    // With the job and order forms gone, level 3 reaches costs through the petty cash form. Its
    // labour and comment rights are not narrowed here, so the claimant's cases below touch costs
    // only.
    for (const char *form : {"TJobDetailsFrm", "TPurchaseOrderDetailsFrm"})
      Deny(3, QString::fromLatin1(form), QString());
    // Level 5 keeps comments only through the schedule form.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                       "VALUES (5, 'Planner') ON CONFLICT DO NOTHING; "
                       "INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 5, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" IN (SELECT r.\"FormName\" FROM \"sa_TableGuardRight\" r "
                       "                        WHERE r.\"TableName\" = 'Comment' "
                       "                          AND r.\"FormName\" <> 'TScheduleDetailsFrm') "
                       "ON CONFLICT (\"SecurityLevel\", \"ActionID\") DO UPDATE SET \"Allow\" = 2"));
    // Level 5 is inserted above, before the rights and the user that name it. The user names must
    // match those in kRowCases, where each case logs in by name.
    AddMoneyUser(QStringLiteral("rows_planner"), 5);
    AddMoneyUser(QStringLiteral("rows_buyer"), 2);
    AddMoneyUser(QStringLiteral("rows_claimant"), 3);
    AddMoneyUser(QStringLiteral("rows_office"), 4);
  }
};

// One statement run by one user, with the outcome expected. The label becomes part of the test's
// name, so it must be unique and hold only letters, digits or underscores.
struct RowCase {
  const char *label;
  const char *user; // null: a session that has not logged in
  const char *statement;
  bool allowed;
};

// What an allowed change leaves: one row typed or added.
const QString kChanged = QStringLiteral(
    "SELECT (SELECT count(*) FROM \"JobAdditionalCost\" WHERE \"Description\" = 'Typed' OR \"Description\" IS NULL) "
    "     + (SELECT count(*) FROM \"JobLabour\" WHERE \"Comment\" = 'Typed') "
    "     + (SELECT count(*) FROM \"Comment\" WHERE \"Comment\" = 'Typed')");

// An allowed case must leave exactly one row that kChanged counts: an update types 'Typed', and an
// added cost leaves its description out. BuyerAddsACostToTheOrder, for example, gives 1 + 0 + 0 =
// 1. Two refused cases start from a row the buyer may change and would end with one he may not:
// cost 301 losing its order, and comment 901 moving to a key. They show that the row is judged as
// it would become, not only as it was.
const RowCase kRowCases[] = {
    {"BuyerChangesTheOrdersCost", "rows_buyer",
     R"(SELECT * FROM "sa_Row_Update"('JobAdditionalCost', '{JobAdditionalCostID}', '{301}', '{Description}', '{Typed}', '{}', '{}', '{}'))",
     true},
    {"BuyerChangesNoJobsOwnCost", "rows_buyer",
     R"(SELECT * FROM "sa_Row_Update"('JobAdditionalCost', '{JobAdditionalCostID}', '{302}', '{Description}', '{Typed}', '{}', '{}', '{}'))",
     false},
    {"BuyerDeletesNoJobsOwnCost", "rows_buyer",
     R"(SELECT "sa_Row_Delete"('JobAdditionalCost', '{JobAdditionalCostID}', '{302}'))", false},
    {"BuyerTakesNoCostOutOfItsOrder", "rows_buyer",
     R"(SELECT * FROM "sa_Row_Update"('JobAdditionalCost', '{JobAdditionalCostID}', '{301}', '{PurchaseOrderID}', ARRAY[NULL]::text[], '{}', '{}', '{}'))",
     false},
    {"BuyerChangesNoClaimsCost", "rows_buyer",
     R"(SELECT * FROM "sa_Row_Update"('JobAdditionalCost', '{JobAdditionalCostID}', '{303}', '{Description}', '{Typed}', '{}', '{}', '{}'))",
     false},
    {"BuyerAddsACostToTheOrder", "rows_buyer",
     R"(INSERT INTO "JobAdditionalCost" ("JobID", "Qty", "PurchaseOrderID") VALUES (12, 1, 8000))", true},
    {"BuyerAddsNoCostToTheJob", "rows_buyer",
     R"(INSERT INTO "JobAdditionalCost" ("JobID", "Qty") VALUES (12, 1))", false},
    {"BuyerChangesTheOrdersLabour", "rows_buyer",
     R"(SELECT * FROM "sa_Row_Update"('JobLabour', '{JobLabourID}', '{402}', '{Comment}', '{Typed}', '{}', '{}', '{}'))",
     true},
    {"BuyerChangesNoJobsOwnLabour", "rows_buyer",
     R"(SELECT * FROM "sa_Row_Update"('JobLabour', '{JobLabourID}', '{401}', '{Comment}', '{Typed}', '{}', '{}', '{}'))",
     false},
    {"BuyerChangesTheOrdersComment", "rows_buyer",
     R"(SELECT * FROM "sa_Row_Update"('Comment', '{CommentID}', '{901}', '{Comment}', '{Typed}', '{}', '{}', '{}'))",
     true},
    {"BuyerChangesNoKeysComment", "rows_buyer",
     R"(SELECT * FROM "sa_Row_Update"('Comment', '{CommentID}', '{902}', '{Comment}', '{Typed}', '{}', '{}', '{}'))",
     false},
    {"BuyerDeletesNoKeysComment", "rows_buyer", R"(SELECT "sa_Row_Delete"('Comment', '{CommentID}', '{902}'))", false},
    {"BuyerMovesNoCommentToAKey", "rows_buyer",
     R"(SELECT * FROM "sa_Row_Update"('Comment', '{CommentID}', '{901}', '{TypeID}', ARRAY[(SELECT "FormID" FROM "sa_SearchForm" WHERE "FormCaption" = 'Key Details')::text], '{}', '{}', '{}'))",
     false},
    {"PlannerAddsAScheduleComment", "rows_planner",
     R"(INSERT INTO "Comment" ("CommentID", "TypeID", "PrimaryID", "Comment") SELECT 903, "FormID", 1, 'Typed' FROM "sa_SearchForm" WHERE "FormCaption" = 'Schedule Details')",
     true},
    {"PlannerAddsNoKeyComment", "rows_planner",
     R"(INSERT INTO "Comment" ("CommentID", "TypeID", "PrimaryID", "Comment") SELECT 903, "FormID", 5, 'Typed' FROM "sa_SearchForm" WHERE "FormCaption" = 'Key Details')",
     false},
    {"ClaimantChangesTheClaimsCost", "rows_claimant",
     R"(SELECT * FROM "sa_Row_Update"('JobAdditionalCost', '{JobAdditionalCostID}', '{303}', '{Description}', '{Typed}', '{}', '{}', '{}'))",
     true},
    {"ClaimantChangesNoOrdersCost", "rows_claimant",
     R"(SELECT * FROM "sa_Row_Update"('JobAdditionalCost', '{JobAdditionalCostID}', '{301}', '{Description}', '{Typed}', '{}', '{}', '{}'))",
     false},
    {"OfficeChangesTheJobsOwnCost", "rows_office",
     R"(SELECT * FROM "sa_Row_Update"('JobAdditionalCost', '{JobAdditionalCostID}', '{302}', '{Description}', '{Typed}', '{}', '{}', '{}'))",
     true},
    {"OfficeChangesTheKeysComment", "rows_office",
     R"(SELECT * FROM "sa_Row_Update"('Comment', '{CommentID}', '{902}', '{Comment}', '{Typed}', '{}', '{}', '{}'))",
     true},
    {"NobodyBeforeLogin", nullptr,
     R"(SELECT * FROM "sa_Row_Update"('JobAdditionalCost', '{JobAdditionalCostID}', '{301}', '{Description}', '{Typed}', '{}', '{}', '{}'))",
     false},
};

// Adds the parameter to the shared fixture, so SetUp runs again for each case, while the plain
// TEST_F below can use SharedRowsTest without one.
class SharedRowCaseTest : public SharedRowsTest, public ::testing::WithParamInterface<RowCase> {};

// Runs the statement in the user's own session, keeps any database error as text, and then counts
// the changed rows with a separate query.
TEST_P(SharedRowCaseTest, AFormsRightsAloneReachOnlyItsOwnRows) {
  const RowCase &c = GetParam();
  const auto session = c.user ? LogIn(QString::fromLatin1(c.user)) : NotLoggedIn();
  // Stays empty when nothing is thrown, which is how an allowed statement is recognised below.
  QString refusal;
  try {
    session->Exec(QString::fromLatin1(c.statement));
  } catch (const EDatabaseError &e) {
    // The SQLSTATE goes first so that the prefix check below can find it, and the message follows
    // to explain a failed case.
    refusal = e.SqlState() + QLatin1Char(' ') + e.Message();
  }
  if (c.allowed) {
    EXPECT_EQ(refusal, QString());
    // The absence of an error does not prove a change; the count of 1 shows that the row was
    // really written, and only once.
    EXPECT_EQ(Scalar(kChanged), QStringLiteral("1"));
  } else {
    // 42501 is PostgreSQL's code for insufficient privilege. Asking for it by code means that a
    // mistyped statement, which fails with another code, cannot pass as a refusal.
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("42501"))) << "refusal: " << refusal.toStdString();
    EXPECT_EQ(Scalar(kChanged), QStringLiteral("0"));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SharedRowCaseTest, ::testing::ValuesIn(kRowCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The refusal tells the user which rows the rights reach.
TEST_F(SharedRowsTest, TheRefusalSaysWhichRowsTheRightsReach) {
  // The added cost names no order, so the buyer's rights do not cover it.
  const auto buyer = LogIn(QStringLiteral("rows_buyer"));
  QString message;
  try {
    buyer->Exec(QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobID\", \"Qty\") VALUES (12, 1)"));
  } catch (const EDatabaseError &e) {
    message = e.Message();
  }
  // Looks for the sentence within the message, so other text may surround it. If the insert were
  // accepted, the message would be empty and this would fail.
  EXPECT_TRUE(message.contains(
      QStringLiteral("Only the lines of a purchase order can be changed with the purchase order's rights.")))
      << message.toStdString();
  // Costs 301, 302 and 303 all belong to job 12; an insert that got through would make it 4.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobAdditionalCost\" WHERE \"JobID\" = 12")),
            QStringLiteral("3"));
}

} // namespace shared_rows_test
