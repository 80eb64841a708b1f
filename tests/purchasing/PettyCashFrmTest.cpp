// The petty cash form on a real server: a claim saves only when its
// included lines add up to its amount; a new line is included at once and
// unticking Include detaches it; approval is the server's, for the
// session's user, and withdrawn when the amount changes; receipt photos
// captured are stored as JPEG documents named after their line, stored
// documents are taken as photos from the document picker, and a stored
// name that climbs out of its folder is opened under its base name.

#include "RecordFormFixture.h"
#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "DlgSelectDocument.h"
#include "DlgViewDocument.h"
#include "FrmPettyCash.h"
#include "ScriptedMessages.h"
#include "SubsystemHooks.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const char *const kPettyCashData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (5, 'Head Office');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (51, 5, 'Pat', 'Claimant'), (52, 5, 'Max', 'Manager');
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff') ON CONFLICT DO NOTHING;
INSERT INTO "PettyCashClaim" ("PettyCashClaimID", "CompanyContactID", "ClaimDate", "ClaimAmount") VALUES
  (70, 51, '2026-11-02', 50);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "CompanyContactID", "CostItemTypeID", "Qty", "GrossCost",
                                 "NetCharge", "Description", "PettyCashClaimID", "Paid") VALUES
  (701, 51, 2, 1, 20, 18, 'Taxi', 70, true), (702, 51, 2, 1, 30, 27, 'Parking', NULL, false),
  (703, 51, 2, 1, 29.99, 27, 'Lunch', NULL, false);
)SQL";

// Tests start with the form class registered and pat logged in as contact 51, the claimant of
// claim 70. A test that needs an approver moves pat to contact 52 by updating sa_User, then opens
// the claim or writes to the server.
class PettyCashFrmTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kPettyCashData));
    RegisterPettyCashForms();
    LogIn(QStringLiteral("pat"));
    // This comes after LogIn because the UPDATE finds pat by name: with no such row it would
    // change nothing and raise no error, and the tests would run with the wrong contact.
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 51 WHERE \"UserName\" = 'pat'"));
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TPettyCashFrm"));
    RecordFormTest::TearDown();
  }
  TPettyCashFrm *Claim(qint64 key = 70) { return Open<TPettyCashFrm>(QStringLiteral("TPettyCashFrm"), key); }
  // The form must already be in edit. The change goes through the dataset field rather than the
  // grid, and nothing is posted here, so callers see how the form reacts to the field alone. A
  // failed Locate ends this helper but not the calling test, because ASSERT_TRUE returns just from
  // the function it stands in.
  static void Include(TPettyCashFrm &form, qint64 line, bool included) {
    ASSERT_TRUE(form.CostDetailSP->Locate(QStringLiteral("JobAdditionalCostID"), line));
    form.CostDetailSP->Edit();
    form.CostDetailSP->FieldByName(u"Paid").SetValue(included);
  }
  QString Stored(const QString &sql) const { return Scalar(sql); }
};

// An empty said stands for the claim that may be saved. The test derives three things from it: the
// colour of the amount box, the form state after Save, and whether the stored lines are read or
// the edit is cancelled.
struct PettyCashTotalCase {
  const char *label;
  qint64 second; // the line included with the 20.00 taxi
  const char *said;
  const char *claimed;
};

class PettyCashTotalTest : public PettyCashFrmTest, public ::testing::WithParamInterface<PettyCashTotalCase> {};

TEST_P(PettyCashTotalTest, SavesOnlyWhenTheIncludedLinesMakeTheAmount) {
  const PettyCashTotalCase &c = GetParam();
  TPettyCashFrm *form = Claim();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // 20.00 of 50.00: red from the start of the edit.
  EXPECT_EQ(form->ClaimAmountEdit->palette().color(QPalette::Base), QColor(Qt::red));
  Include(*form, c.second, true);
  // The total is compared as text with four decimals, so a single cent shows: 20 + 29.99 gives
  // 49.9900, not 50.0000. It is read before Save, which means the form has to recompute it from
  // the unsaved edit.
  EXPECT_EQ(form->ClaimedTotal().ToString(), QString::fromLatin1(c.claimed));
  // The amount shows beforehand whether the lines make it.
  EXPECT_EQ(form->ClaimAmountEdit->palette().color(QPalette::Base),
            QString::fromUtf8(c.said).isEmpty() ? QColor(Qt::green) : QColor(Qt::red));
  // The answer is queued before Save because a refusal puts up a message that has to be answered
  // during the call. When the lines add up no message comes, and the comparison of the texts with
  // an empty string proves it.
  messages.Answer({mrOk});
  Save(*form);
  EXPECT_EQ(messages.Texts().join(QLatin1Char('|')), QString::fromUtf8(c.said));
  const bool saved = QString::fromUtf8(c.said).isEmpty();
  EXPECT_EQ(form->FormState, saved ? fsBrowse : fsEdit);
  // The lines are read from the database, not from the form: 702 belonged to no claim before, so
  // finding it here proves that including it and saving attached it. A refused save leaves the
  // form in edit, hence the Cancel in the other branch.
  if (saved)
    EXPECT_EQ(Stored(QStringLiteral("SELECT string_agg(\"JobAdditionalCostID\"::text, ',' ORDER BY 1) FROM "
                                    "\"JobAdditionalCost\" WHERE \"PettyCashClaimID\" = 70")),
              QStringLiteral("701,702"));
  else
    Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(
    Claims, PettyCashTotalTest,
    ::testing::Values(PettyCashTotalCase{"equal", 702, "", "50.0000"},
                      PettyCashTotalCase{"a_cent_short", 703,
                                         "The total of items claimed must equal the claim amount before you can save",
                                         "49.9900"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(PettyCashFrmTest, UntickingIncludeDetachesTheLine) {
  TPettyCashFrm *form = Claim();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->ClaimedTotal().ToString(), QStringLiteral("20.0000"));
  Edit(*form);
  Include(*form, 701, false);
  EXPECT_EQ(form->ClaimedTotal().ToString(), QStringLiteral("0.0000"));
  // The line is located again by its key, which shows that detaching keeps it in the list: just
  // its PettyCashClaimID is cleared, and the total falls from 20 to 0. The closing Cancel means
  // that none of this is meant to reach the database.
  ASSERT_TRUE(form->CostDetailSP->Locate(QStringLiteral("JobAdditionalCostID"), 701));
  EXPECT_TRUE(form->CostDetailSP->FieldByName(u"PettyCashClaimID").IsNull());
  Cancel(*form);
}

TEST_F(PettyCashFrmTest, ANewClaimIsTheUsersTodaysAndNotApproved) {
  TPettyCashFrm *form = Open<TPettyCashFrm>(QStringLiteral("TPettyCashFrm"));
  ASSERT_NE(form, nullptr);
  // The form was opened without a key, so the values checked below come from New itself: the
  // contact is the 51 that SetUp gave pat's user row, not one taken from an existing claim.
  New(*form);
  TDataSet &claim = *form->ClaimDetailSP;
  EXPECT_EQ(claim.FieldByName(u"CompanyContactID").AsInteger(), 51);
  EXPECT_EQ(claim.FieldByName(u"ClaimDate").AsDateTime().date(), QDate::currentDate());
  EXPECT_FALSE(claim.FieldByName(u"Approved").AsBoolean());
  EXPECT_FALSE(claim.FieldByName(u"Recommended").AsBoolean());
  // The claimant's open lines are offered; none is included yet.
  EXPECT_EQ(form->CostDetailSP->RecordCount(), 2);
  Cancel(*form);
}

// --- approval, decided by the server --------------------------------------

TEST_F(PettyCashFrmTest, TheApproverIsTheSessionsUserAndAChangedAmountWithdrawsIt) {
  // Claim 70 belongs to contact 51, and a claimant may not approve their own claim, so pat has to
  // become contact 52 before the approval below can succeed.
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 52 WHERE \"UserName\" = 'pat'"));
  // Claimed what its included line (701) comes to.
  Sql(QStringLiteral("UPDATE \"PettyCashClaim\" SET \"ClaimAmount\" = 20 WHERE \"PettyCashClaimID\" = 70"));
  // The updates go through ServerWriter without opening the form, so whatever the row holds beyond
  // the column sent was decided by the server.
  TADOConnection &c = *MainDM->ADOConnection;
  // The approver is whoever approves.
  ServerWriter::Update(c, QStringLiteral("PettyCashClaim"), QStringLiteral("PettyCashClaimID"), QStringLiteral("70"),
                       {QStringLiteral("Approved")}, {true});
  // Approved was the one column sent, yet four are filled: the server signed the approval with
  // contact 52 and recorded the recommendation with it.
  EXPECT_EQ(Stored(QStringLiteral("SELECT concat_ws(' ', \"Approved\", \"ApprovedBy\", \"Recommended\", "
                                  "\"RecommendedBy\") FROM \"PettyCashClaim\" WHERE \"PettyCashClaimID\" = 70")),
            QStringLiteral("t 52 t 52"));
  // Any other amount is no longer what was approved.
  ServerWriter::Update(c, QStringLiteral("PettyCashClaim"), QStringLiteral("PettyCashClaimID"), QStringLiteral("70"),
                       {QStringLiteral("ClaimAmount")}, {19});
  // Since concat_ws leaves out nulls, a lone f says two things: the approval is withdrawn and
  // ApprovedBy is cleared. An approver left behind would read "f 52". Changing the amount from 20
  // to 19 was enough to cause it.
  EXPECT_EQ(Stored(QStringLiteral("SELECT concat_ws(' ', \"Approved\", \"ApprovedBy\") FROM \"PettyCashClaim\" "
                                  "WHERE \"PettyCashClaimID\" = 70")),
            QStringLiteral("f"));
}

TEST_F(PettyCashFrmTest, TheApprovedBoxFollowsTheServersCheck) {
  TPettyCashFrm *form = Claim();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Nobody approves their own claim.
  EXPECT_FALSE(form->CanApprove());
  EXPECT_FALSE(form->ApprovePettyCashClaimCB->isEnabled());
  Cancel(*form);
  // The contact changes once the first form has left its edit, and the claim is then opened again,
  // so that the second answer is worked out for contact 52. The claim itself is the same in both
  // halves; the user's contact is what turns the answer from no to yes.
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 52 WHERE \"UserName\" = 'pat'"));
  TPettyCashFrm *other = Claim();
  Edit(*other);
  EXPECT_TRUE(other->CanApprove());
  EXPECT_TRUE(other->ApprovePettyCashClaimCB->isEnabled());
  Cancel(*other);
}

// The state is the SQLSTATE the update must fail with, empty when it must succeed; 42501 is
// PostgreSQL's insufficient_privilege. Each refused case differs from "manager" in one respect,
// either the contact or the denied action, so a wrong result points at the rule that broke.
struct PettyCashApprovalCase {
  const char *label;
  const char *denied; // an action of the form level 2 lacks; nullptr: none
  int contact;        // the user's contact
  const char *state;
};

// This derives from RecordFormTest directly because it needs neither the registered form nor pat:
// the cases talk to the server as another user, over that user's own connection.
class PettyCashApprovalTest : public RecordFormTest, public ::testing::WithParamInterface<PettyCashApprovalCase> {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kPettyCashData));
  }
};

TEST_P(PettyCashApprovalTest, OnlyAnotherUserHoldingApproveMayApprove) {
  const PettyCashApprovalCase &c = GetParam();
  // The client comes first, since the contact is then set on the row named clerk and an UPDATE
  // that found no such row would pass silently.
  auto client = OrdinaryClient(QStringLiteral("clerk"), QStringLiteral("Clerk#2026"));
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = $1 WHERE \"UserName\" = 'clerk'"), {Int(c.contact)});
  // A denial is a row with Allow 2 for level 2, so it bears on the clerk through the level, not
  // the name. With nullptr no row is added and the level keeps the rights it had.
  if (c.denied)
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = 'TPettyCashFrm' AND a.\"ActionName\" = $1"),
        {Text(QString::fromLatin1(c.denied))});
  // Claimed what its included line (701) comes to.
  Sql(QStringLiteral("UPDATE \"PettyCashClaim\" SET \"ClaimAmount\" = 20 WHERE \"PettyCashClaimID\" = 70"));
  // The row update is called as plain SQL, with the key and the changed column passed as arrays.
  // No form stands in between, so a refusal has to come from the server and not from a disabled
  // check box.
  EXPECT_EQ(FailureState(*client, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('PettyCashClaim', '{PettyCashClaimID}', '{70}', '{Approved}', "
                                    "ARRAY['true']::text[], '{}', '{}', '{}')")),
            QString::fromLatin1(c.state));
}

INSTANTIATE_TEST_SUITE_P(Cases, PettyCashApprovalTest,
                         ::testing::Values(PettyCashApprovalCase{"manager", nullptr, 52, ""},
                                           PettyCashApprovalCase{"own_claim", nullptr, 51, "42501"},
                                           PettyCashApprovalCase{"without_approve", "ApprovePettyCashClaimAction", 52,
                                                                 "42501"}),
                         [](const auto &info) { return std::string(info.param.label); });

// The ids passed exist in the seeded data and the photo starts with the bytes a JPEG needs, so
// neither a missing row nor a bad image explains the failures. Any SQLSTATE is accepted: what
// matters is that a connection without a login gets an error from all three calls.
TEST_F(PettyCashFrmTest, NothingBeforeLogin) {
  auto client = ClientNotLoggedIn();
  for (const char *sql : {R"(SELECT * FROM "PettyCashClaim_Cost_ByContactID"(70, 51))",
                          R"(SELECT * FROM "PettyCashClaim_CheckApproval"(51, 10))",
                          R"(SELECT * FROM "PettyCashClaim_SetPhoto"(701, '\xffd8ff00'::bytea))"})
    EXPECT_FALSE(FailureState(*client, QString::fromUtf8(sql)).isEmpty()) << sql;
}

// --- receipt photos ---------------------------------------------------------

TEST_F(PettyCashFrmTest, ACapturedPhotoIsStoredAsAJpegNamedAfterItsLine) {
  QImage receipt(40, 30, QImage::Format_RGB32);
  receipt.fill(Qt::white);
  // The taxi alone makes the claim.
  Sql(QStringLiteral("UPDATE \"PettyCashClaim\" SET \"ClaimAmount\" = 20 WHERE \"PettyCashClaimID\" = 70"));
  TPettyCashFrm *form = Claim();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // StorePhoto is given an image but no line, so the dataset must stand on 701 beforehand; the 701
  // in the expected file name confirms which line was used.
  ASSERT_TRUE(form->CostDetailSP->Locate(QStringLiteral("JobAdditionalCostID"), 701));
  form->StorePhoto(receipt);
  Save(*form);
  // The join runs through the line's DocumentID, so a result appears only if the photo was both
  // stored and linked to the line. The first three bytes show that the plain QImage was encoded as
  // JPEG. A boolean appended with || reads "true", unlike the "t" that concat_ws gives in the
  // approval test.
  EXPECT_EQ(Stored(QStringLiteral("SELECT d.\"DocumentName\" || ' ' || (substring(d.\"Document\" FROM 1 FOR 3) = "
                                  "'\\xffd8ff'::bytea) FROM \"JobAdditionalCost\" c JOIN \"Document\" d USING "
                                  "(\"DocumentID\") WHERE c.\"JobAdditionalCostID\" = 701")),
            QStringLiteral("PettyCashClaim_701.jpg true"));
  EXPECT_TRUE(form->ViewPhotoAction->isEnabled());
}

struct PettyCashStoredPhotoCase {
  const char *label;
  bool saved;         // Save, else Cancel
  const char *stored; // the line's document afterwards
};

class PettyCashStoredPhotoTest : public PettyCashFrmTest,
                                 public ::testing::WithParamInterface<PettyCashStoredPhotoCase> {};

// Add/Change Photo takes a receipt already in the document store, the first
// chosen in the document picker: the line carries it in the claim's edit,
// kept by Save and dropped by Cancel.
TEST_P(PettyCashStoredPhotoTest, AStoredDocumentBecomesTheLinesPhotoWithTheClaim) {
  const PettyCashStoredPhotoCase &c = GetParam();
  Sql(QStringLiteral("UPDATE \"PettyCashClaim\" SET \"ClaimAmount\" = 20 WHERE \"PettyCashClaimID\" = 70; "
                     "INSERT INTO \"Document\" (\"DocumentID\", \"DocumentName\", \"Document\") VALUES "
                     "(881, 'taxi.jpg', '\\xffd8ff00'::bytea), (882, 'other.jpg', '\\xffd8ff00'::bytea)"));
  TPettyCashFrm *form = Claim();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_TRUE(form->CostDetailSP->Locate(QStringLiteral("JobAdditionalCostID"), 701));
  {
    // The handler has to be in place before the action is triggered, because the picker is modal
    // and the trigger does not return until it closes. The block limits the handler to this one
    // dialog. Two documents are handed back so that taking the last instead of the first would
    // show up as 882.
    const auto picker = OnNextModal<TSelectDocumentDlg>([](TSelectDocumentDlg &d) {
      d.SelectedDocumentIDs = {881, 882};
      d.accept();
    });
    form->AddPhotoAction->trigger();
  }
  EXPECT_EQ(messages.Texts(), QStringList{});
  EXPECT_EQ(form->CostDetailSP->FieldByName(u"DocumentID").AsLargeInt(), 881);
  EXPECT_TRUE(form->ViewPhotoAction->isEnabled());
  if (c.saved)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Stored(QStringLiteral("SELECT coalesce(\"DocumentID\"::text, '-') FROM \"JobAdditionalCost\" "
                                  "WHERE \"JobAdditionalCostID\" = 701")),
            QString::fromLatin1(c.stored));
}

INSTANTIATE_TEST_SUITE_P(Ends, PettyCashStoredPhotoTest,
                         ::testing::Values(PettyCashStoredPhotoCase{"Saved", true, "881"},
                                           PettyCashStoredPhotoCase{"Cancelled", false, "-"}),
                         [](const auto &info) { return std::string(info.param.label); });

// Only a user who may add photos gives a line a stored document, only a
// document that is there, and only to a petty cash line.
TEST_F(PettyCashFrmTest, AStoredPhotoIsTakenOnlyByRightForAPettyCashLine) {
  Sql(QStringLiteral("INSERT INTO \"Document\" (\"DocumentID\", \"DocumentName\") VALUES (881, 'taxi.jpg'); "
                     "INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"Qty\") VALUES (709, 1)"));
  TADOConnection &c = *MainDM->ADOConnection;
  EXPECT_EQ(FailureState(c, QStringLiteral("SELECT \"PettyCashClaim_SetPhotoDocument\"(701, 999)")),
            QStringLiteral("P0002"));
  EXPECT_EQ(FailureState(c, QStringLiteral("SELECT \"PettyCashClaim_SetPhotoDocument\"(709, 881)")),
            QStringLiteral("P0002"));
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT u.\"SecurityLevel\", a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a, \"sa_User\" u "
                     "WHERE a.\"FormName\" = 'TPettyCashFrm' AND a.\"ActionName\" = 'AddPhotoAction' "
                     "AND u.\"UserName\" = 'pat' ON CONFLICT DO NOTHING"));
  EXPECT_EQ(FailureState(c, QStringLiteral("SELECT \"PettyCashClaim_SetPhotoDocument\"(701, 881)")),
            QStringLiteral("42501"));
  const std::unique_ptr<TADOConnection> anonymous = ClientNotLoggedIn();
  EXPECT_FALSE(FailureState(*anonymous, QStringLiteral("SELECT \"PettyCashClaim_SetPhotoDocument\"(701, 881)")).isEmpty());
  // After four refused calls the line still has no document, which shows that none of them wrote
  // before failing.
  EXPECT_EQ(Stored(QStringLiteral("SELECT coalesce(\"DocumentID\"::text, '-') FROM \"JobAdditionalCost\" "
                                  "WHERE \"JobAdditionalCostID\" = 701")),
            QStringLiteral("-"));
}

TEST_F(PettyCashFrmTest, OnlyAJpegOfAPettyCashLineIsTaken) {
  TADOConnection &c = *MainDM->ADOConnection;
  EXPECT_EQ(FailureState(c, QStringLiteral("SELECT * FROM \"PettyCashClaim_SetPhoto\"(701, '\\x89504e47'::bytea)")),
            QStringLiteral("23514"));
  Sql(QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"Qty\") VALUES (709, 1)"));
  EXPECT_EQ(FailureState(c, QStringLiteral("SELECT * FROM \"PettyCashClaim_SetPhoto\"(709, '\\xffd8ff00'::bytea)")),
            QStringLiteral("P0002"));
}

TEST_F(PettyCashFrmTest, AStoredNameIsOpenedUnderItsBaseNameOnly) {
  Sql(QStringLiteral("INSERT INTO \"Document\" (\"DocumentID\", \"DocumentName\", \"Document\") "
                     "VALUES (880, '../../x', '\\xffd8ff00'::bytea); "
                     "UPDATE \"JobAdditionalCost\" SET \"DocumentID\" = 880 WHERE \"JobAdditionalCostID\" = 701"));
  QUrl opened;
  // The replacement records the URL and reports success, so no outside program is started. It
  // holds a reference to a local variable, so it has to be removed before the test returns.
  MainDM->OpenUrl = [&opened](const QUrl &url) {
    opened = url;
    return true;
  };
  TPettyCashFrm *form = Claim();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->CostDetailSP->Locate(QStringLiteral("JobAdditionalCostID"), 701));
  // The asker answers the question of what to do with the document by choosing open, so the
  // trigger runs through without a dialog waiting for a user.
  SubsystemHooks::SetDocumentActionAsker([](const QString &) { return int(vdaOpen); });
  form->ViewPhotoAction->trigger();
  SubsystemHooks::SetDocumentActionAsker(nullptr);
  MainDM->OpenUrl = nullptr;
  const QFileInfo file(opened.toLocalFile());
  // Used as stored, "../../x" would lead two levels above the temporary folder. Both halves are
  // needed: the name must shrink to "x" and the file must lie directly in that folder. Cleaning
  // both paths keeps differences in spelling, such as a trailing slash, from failing the
  // comparison.
  EXPECT_EQ(file.fileName(), QStringLiteral("x"));
  EXPECT_EQ(QDir::cleanPath(file.absolutePath()), QDir::cleanPath(MainDM->GetTempFolder()));
}

// --- the lines' columns -------------------------------------------------------

// Each line shows how it was paid, the number of the sale invoice that
// billed it (not one whose line was made inactive) and whether it has a
// photo; the payment type is typed, the invoice number and the photo are
// only shown.
TEST_F(PettyCashFrmTest, TheLinesShowTheirPaymentTypeSaleInvoiceAndPhoto) {
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_PaymentType" ("PaymentTypeID", "PaymentTypeDesc") VALUES (1, 'Cash'), (2, 'Company Card');
UPDATE "JobAdditionalCost" SET "PaymentTypeID" = 2, "DocumentID" = 9 WHERE "JobAdditionalCostID" = 701;
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'New')
ON CONFLICT DO NOTHING;
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceTypeID", "SaleInvoiceStatusID", "InvoiceDate")
VALUES (81, 'INV-81', 1, 1, '2026-11-20'), (82, 'INV-82', 1, 1, '2026-11-21');
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceID", "JobAdditionalCostID", "TotalExcGST", "TotalIncGST", "InActive")
VALUES (81, 701, 18, 18, false), (82, 702, 27, 27, true);
)SQL"));
  TPettyCashFrm *form = Claim();
  ASSERT_NE(form, nullptr);
  QTableView *grid = form->CostGrid;
  const QAbstractItemModel *model = grid->model();
  // Columns are found by caption, so the test survives a change in their order. A missing caption
  // gives -1, and checking the smallest of the three results covers them all in one assertion.
  const auto column = [model](const char *caption) {
    for (int c = 0; c < model->columnCount(); ++c)
      if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String(caption))
        return c;
    return -1;
  };
  const int payment = column("Payment Type"), invoice = column("S Inv. No"), photo = column("Photo");
  ASSERT_GE(std::min({payment, invoice, photo}), 0);
  const auto cells = [&](int row) {
    // The photo column is asked through its delegate, which decides the tick that is drawn. If the
    // column has another delegate the cast gives null and the cell counts as unticked, so the Taxi
    // row would fail rather than crash.
    auto *photos = dynamic_cast<TPettyCashPhotoDelegate *>(grid->itemDelegateForColumn(photo));
    const bool ticked = photos && photos->Shown(model->index(row, photo)) == Qt::Checked;
    return QStringList{model->index(row, 1).data().toString(), model->index(row, payment).data().toString(),
                       model->index(row, invoice).data().toString(), ticked ? QStringLiteral("photo") : QString()}
        .join(QLatin1Char('/'));
  };
  QStringList rows;
  for (int row = 0; row < model->rowCount(); ++row)
    rows << cells(row);
  EXPECT_EQ(rows.join(QLatin1Char('|')), QStringLiteral("Taxi/Company Card/INV-81/photo|Parking///|Lunch///"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Typed: the payment type. Shown only: the invoice's number and the photo.
  for (const int c : {payment, invoice, photo}) {
    // Row 0 is the Taxi line, which has a value in all three columns, so an editor that fails to
    // open cannot be blamed on an empty cell.
    const QModelIndex cell = model->index(0, c);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // A cell that can be typed in gets an editor widget from edit(), one that is only shown gets
    // none, so the presence of a widget is the test. The editor is then closed with its value
    // discarded, before the next cell is tried. The slot is invoked by name because closeEditor is
    // protected in the view.
    EXPECT_EQ(grid->indexWidget(cell) != nullptr, c == payment) << model->headerData(c, Qt::Horizontal).toString().toStdString();
    if (QWidget *editor = grid->indexWidget(cell))
      QMetaObject::invokeMethod(grid, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
                                Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
  }
  Cancel(*form);
}

} // namespace
