// Tenants' leases on a real server: Assign/End Lease offers the assign
// dialog to a tenant without a current lease and the end dialog to one with
// it, never both; the dialogs' refusals of what is missing; a lease assigned
// from browse is written in the tenant's edit, kept by Save and undone by
// Cancel; a second Assign in the same edit ends the lease the first made; a
// property leased meanwhile by another is refused with the server's word,
// as is a start before the property is free; a lease assigned raises its
// inspection job, whose charges are the lease's cost; and who may assign.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "DateEdit.h"
#include "DlgALAssignLease.h"
#include "FrmALTenant.h"
#include "PgResult.h"
#include "ScriptedMessages.h"
#include "TenantLeasePage.h"
#include "Utf8.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tenant 701 without a lease, preferring property type 2; tenant 702 with a
// current lease (721) of property 712. Property 711 (type 2) is vacant,
// 713 (type 1) was leased until 2025-06-30, 714 is inactive. New jobs
// start as "Issued".
const char *const kLeaseData = R"SQL(
INSERT INTO "LU_JobStatus" ("JobStatusID", "JobStatusDescription") VALUES (51, 'Issued');
INSERT INTO "Tenant" ("TenantID", "FirstName", "LastName") VALUES (701, 'Eve', 'East'), (702, 'Fay', 'Fox');
INSERT INTO "SiteProperty" ("SitePropertyID", "SitePropertyName", "SitePropertyTypeID", "InActive") VALUES
  (711, 'Unit 1', 2, false), (712, 'Unit 2', 2, false), (713, 'Unit 3', 1, false), (714, 'Unit 4', 2, true);
INSERT INTO "TenantLease" ("TenantLeaseID", "TenantID", "SitePropertyID", "LeaseStartDate") VALUES
  (721, 702, 712, '2024-01-01');
INSERT INTO "TenantLease" ("TenantLeaseID", "TenantID", "SitePropertyID", "LeaseStartDate", "LeaseEndDate") VALUES
  (722, 702, 713, '2023-01-01', '2025-06-30');
INSERT INTO "TenantPreference" ("TenantPreferenceID", "TenantID", "OrderIndex", "SitePropertyTypeID") VALUES
  (731, 701, 1, 2);
INSERT INTO "LU_TenantRentReview" ("TenantRentReviewID", "RentReviewCode") VALUES (1, 'CPI');
)SQL";

class TenantLeaseTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kLeaseData));
    RegisterTenantForms();
    LogIn(S("carer"), S("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(S("TALTenantFrm"));
    RecordFormTest::TearDown();
  }
  TALTenantFrm *Tenant(qint64 key) { return Open<TALTenantFrm>(S("TALTenantFrm"), key); }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // The jobs raised for a tenant: description|property|status, and
  // whether the tenant's lease names the job.
  QString Jobs(qint64 tenant) const {
    return Scalar(S("SELECT coalesce(string_agg(concat(j.\"JobDesc\", '|', j.\"SitePropertyID\", '|', "
                    "j.\"JobStatusID\", '|', l.\"TenantLeaseID\" IS NOT NULL), ',' ORDER BY j.\"JobID\"), '') "
                    "FROM \"Job\" j LEFT JOIN \"TenantLease\" l ON l.\"JobID\" = j.\"JobID\" "
                    "WHERE j.\"TenantID\" = $1"),
                  {Int(tenant)});
  }
  QString Leases(qint64 tenant) const {
    return Scalar(S("SELECT coalesce(string_agg(concat(\"SitePropertyID\", '@', \"LeaseStartDate\", '-', "
                    "\"LeaseEndDate\"), ',' ORDER BY \"TenantLeaseID\"), '') FROM \"TenantLease\" WHERE \"TenantID\" = $1"),
                  {Int(tenant)});
  }
  // Fills the assign dialog as a user does and presses OK.
  static void Fill(TALAssignLeaseDlg &dlg, const QString &date, const QString &property, const QString &rent) {
    if (!date.isEmpty()) {
      dlg.StartDatePicker->setFocus();
      dlg.StartDatePicker->SetDate(QDate::fromString(date, Qt::ISODate));
      Q_EMIT dlg.StartDatePicker->editingFinished();
    }
    if (!property.isEmpty())
      dlg.PropertyCmb->setCurrentIndex(dlg.PropertyCmb->findText(property));
    QTest::keyClicks(dlg.RentEdit, rent);
    QTest::keyClicks(dlg.BondAmountEdit, S("500"));
    dlg.RentReviewCmb->setCurrentIndex(dlg.RentReviewCmb->findText(S("CPI")));
  }
};

struct AssignCase {
  const char *label;
  bool save;
  const char *leases; // of tenant 701 afterwards
  const char *jobs;   // of tenant 701 afterwards (see Jobs)
};

class TenantAssignTest : public TenantLeaseTest, public ::testing::WithParamInterface<AssignCase> {};

TEST_P(TenantAssignTest, ALeaseAssignedInBrowseGoesWithTheTenantsEdit) {
  const AssignCase &c = GetParam();
  TALTenantFrm *form = Tenant(701);
  ASSERT_NE(form, nullptr);
  QStringList offered;
  auto driver = OnNextModal<TALAssignLeaseDlg>([&](TALAssignLeaseDlg &dlg) {
    Fill(dlg, S("2026-01-05"), S("Unit 1"), S("1,200.50"));
    for (int i = 0; i < dlg.PropertyCmb->count(); ++i)
      offered << dlg.PropertyCmb->itemText(i);
    dlg.TemplateOkBtn->click();
  });
  driver->start();
  messages.Expect(TMsgDlgType::mtInformation, S("Lease assigned successfully."));
  form->LeasePage->AssignLeaseAction->trigger();
  EXPECT_EQ(offered.join(S(",")), S("Unit 1,Unit 3")) << "vacant and active on the day";
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_EQ(form->LeasePage->TenantLeaseSP->RecordCount(), 1);
  EXPECT_FALSE(form->LeasePage->TenantLeaseSP->FieldByName(u"JobID").IsNull()) << "the inspection job is listed";
  EXPECT_EQ(form->LeasePage->TenantLeaseSP->FieldByName(u"Cost").AsFloat(), 0.0);
  for (const char16_t *amount : {u"BondAmount", u"Cost"})
    EXPECT_EQ(form->LeasePage->TenantLeaseSP->FieldByName(amount).DataType(), TFieldType::ftCurrency)
        << "shown as money, not with four decimals";
  EXPECT_EQ(Leases(701), QString()) << "not before the save";
  (c.save ? Save : Cancel)(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Leases(701), QString::fromLatin1(c.leases));
  EXPECT_EQ(Jobs(701), QString::fromLatin1(c.jobs));
  if (c.save)
    EXPECT_EQ(Scalar(S("SELECT concat(l.\"BondAmount\"::numeric(9,2), '|', l.\"TenantRentReviewID\", '|', "
                       "r.\"Rent\"::numeric(9,2), '|', r.\"ChangeDate\") FROM \"TenantLease\" l "
                       "JOIN \"TenantLeaseRent\" r ON r.\"TenantLeaseID\" = l.\"TenantLeaseID\" WHERE l.\"TenantID\" = 701")),
              S("500.00|1|1200.50|2026-01-05"));
}

INSTANTIATE_TEST_SUITE_P(Roads, TenantAssignTest,
                         ::testing::Values(AssignCase{"Saved", true, "711@2026-01-05-",
                                                                      "Inspection of Unit 1 for the lease to Eve East "
                                                                      "from 05/01/2026|711|51|t"},
                                           AssignCase{"Cancelled", false, "", ""}),
                         [](const auto &info) { return std::string(info.param.label); });

// OK with nothing entered: one box naming both, in order, and the dialog
// stays; the end dialog's likewise.
TEST_F(TenantLeaseTest, TheDialogsSayWhatIsMissingAndStayOpen) {
  TALTenantFrm *form = Tenant(701);
  ASSERT_NE(form, nullptr);
  bool stayed = false;
  auto driver = OnNextModal<TALAssignLeaseDlg>([&](TALAssignLeaseDlg &dlg) {
    dlg.TemplateOkBtn->click();
    stayed = dlg.isVisible();
    dlg.reject();
  });
  driver->start();
  messages.Expect(TMsgDlgType::mtError, S("- Start Date must be entered\n\r- Property must be selected\n\r"));
  form->LeasePage->AssignLeaseAction->trigger();
  EXPECT_TRUE(stayed);
  EXPECT_EQ(messages.Texts().size(), 1) << Said();

  TALEndLeaseDlg end;
  messages.Expect(TMsgDlgType::mtError, S("- End Date must be entered\n\r"));
  end.TemplateOkBtn->click();
  EXPECT_NE(end.result(), int(QDialog::Accepted));
  Cancel(*form);
}

// The current lease is ended on the day given, with the reason kept; a
// second Assign/End in the same edit sees the first's work.
TEST_F(TenantLeaseTest, EndingTheCurrentLeaseThenAssigningInOneEdit) {
  TALTenantFrm *form = Tenant(702);
  ASSERT_NE(form, nullptr);
  bool ended = false;
  auto endDriver = OnNextModal<TALEndLeaseDlg>([&](TALEndLeaseDlg &dlg) {
    ended = true;
    dlg.EndDatePicker->SetDate(QDate(2026, 3, 31));
    dlg.ReasonMemo->setPlainText(S("Moved to family"));
    dlg.TemplateOkBtn->click();
  });
  endDriver->start();
  messages.Expect(TMsgDlgType::mtInformation, S("Lease ended."));
  form->LeasePage->AssignLeaseAction->trigger();
  ASSERT_TRUE(ended) << Said();
  ASSERT_EQ(form->FormState, fsEdit) << Said();

  bool assigned = false;
  auto assignDriver = OnNextModal<TALAssignLeaseDlg>([&](TALAssignLeaseDlg &dlg) {
    assigned = true;
    Fill(dlg, S("2026-04-01"), S("Unit 2"), S("900"));
    dlg.TemplateOkBtn->click();
  });
  assignDriver->start();
  messages.Expect(TMsgDlgType::mtInformation, S("Lease assigned successfully."));
  form->LeasePage->AssignLeaseAction->trigger();
  EXPECT_TRUE(assigned) << "the lease ended in this edit is no longer current";
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Leases(702), S("712@2024-01-01-2026-03-31,713@2023-01-01-2025-06-30,712@2026-04-01-"));
  EXPECT_EQ(Scalar(S("SELECT \"Note\" FROM \"TenantLease\" WHERE \"TenantLeaseID\" = 721")), S("Moved to family"));
}

// A property another user leases between the list and OK is refused with
// the server's reason, and nothing is said to succeed.
TEST_F(TenantLeaseTest, APropertyLeasedMeanwhileIsRefused) {
  TALTenantFrm *form = Tenant(701);
  ASSERT_NE(form, nullptr);
  auto driver = OnNextModal<TALAssignLeaseDlg>([&](TALAssignLeaseDlg &dlg) {
    Fill(dlg, S("2026-01-05"), S("Unit 3"), S("100"));
    Sql(S("INSERT INTO \"TenantLease\" (\"TenantLeaseID\", \"TenantID\", \"SitePropertyID\", \"LeaseStartDate\", "
          "\"LeaseEndDate\") VALUES (790, 702, 713, '2025-12-01', '2026-12-31')"));
    dlg.TemplateOkBtn->click();
  });
  driver->start();
  messages.Expect(TMsgDlgType::mtError, S("Failed to assign lease. "));
  form->LeasePage->AssignLeaseAction->trigger();
  EXPECT_EQ(messages.Texts().size(), 1) << Said();
  EXPECT_TRUE(messages.Last().contains(S("The property is not vacant from the start date."))) << Said();
  Cancel(*form);
  EXPECT_EQ(Leases(701), QString());
}

// The inspection job's charges are what the lease cost, summed under the
// grid; where no job status is set up the lease is made without a job.
TEST_F(TenantLeaseTest, TheInspectionJobsChargesAreTheLeasesCost) {
  const auto carer = OrdinaryClient(S("tess"), S("Secret-1"), {});
  const auto run = [&](const char *sql) { EXPECT_EQ(FailureState(*carer, QString::fromLatin1(sql)), QString()) << sql; };
  run("SELECT * FROM \"ALTenant_AssignLease\"(701, 711, '2026-01-05', 100, 0, NULL, NULL)");
  Sql(S("INSERT INTO \"JobAdditionalCost\" (\"JobID\", \"Qty\", \"NetCost\", \"NetCharge\") "
        "SELECT l.\"JobID\", 1, 80, 95.25 FROM \"TenantLease\" l WHERE l.\"TenantID\" = 701"));
  TALTenantFrm *form = Tenant(701);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->LeasePage->TenantLeaseSP->FieldByName(u"Cost").AsFloat(), 95.25);
  EXPECT_EQ(Scalar(S("SELECT \"Cost\"::numeric(9,2) FROM \"ALProperty_Tenants_BySitePropertyID\"(711)")), S("95.25"));

  Sql(S("UPDATE \"LU_JobStatus\" SET \"InActive\" = true"));
  run("SELECT \"ALTenant_EndLease\"(702, 721, '2026-01-01', NULL)");
  run("SELECT * FROM \"ALTenant_AssignLease\"(702, 712, '2026-02-01', 100, 0, NULL, NULL)");
  EXPECT_EQ(Scalar(S("SELECT concat(\"JobID\", '|', \"Cost\") FROM \"TenantLease\" WHERE \"TenantID\" = 702 "
                     "AND \"LeaseEndDate\" IS NULL")),
            S("|"));
}

// A start before the property is free: the dialog drops the property the
// day no longer allows, and the server refuses it outright; nothing of the
// lease, its rent or its job is left.
TEST_F(TenantLeaseTest, AStartBeforeThePropertyIsFreeIsRefused) {
  TALTenantFrm *form = Tenant(701);
  ASSERT_NE(form, nullptr);
  bool stayed = false;
  auto driver = OnNextModal<TALAssignLeaseDlg>([&](TALAssignLeaseDlg &dlg) {
    Fill(dlg, S("2026-01-05"), S("Unit 3"), S("100"));
    ASSERT_EQ(dlg.PropertyCmb->currentText(), S("Unit 3"));
    dlg.StartDatePicker->setFocus();
    dlg.StartDatePicker->SetDate(QDate(2025, 6, 1));
    Q_EMIT dlg.StartDatePicker->editingFinished();
    dlg.TemplateOkBtn->click();
    stayed = dlg.isVisible();
    dlg.reject();
  });
  driver->start();
  messages.Expect(TMsgDlgType::mtError, S("- Property must be selected\n\r"));
  form->LeasePage->AssignLeaseAction->trigger();
  EXPECT_TRUE(stayed);
  EXPECT_EQ(messages.Texts().size(), 1) << Said();
  if (form->FormState != fsBrowse)
    Cancel(*form);

  const auto carer = OrdinaryClient(S("tess"), S("Secret-1"), {});
  EXPECT_EQ(FailureState(*carer, S("SELECT * FROM \"ALTenant_AssignLease\"(701, 713, '2025-06-01', 100, 0, NULL, NULL)")),
            S("P0001"));
  EXPECT_EQ(Leases(701) + S("/") + Jobs(701) + S("/") +
                Scalar(S("SELECT count(*) FROM \"TenantLeaseRent\" r JOIN \"TenantLease\" l USING (\"TenantLeaseID\") "
                         "WHERE l.\"TenantID\" = 701")),
            S("//0"));
}

// The inspection job and the cost are the server's: a user who may assign
// leases neither sets them nor raises a job for a lease that is not new.
struct OwnedCase {
  const char *label;
  const char *sql;
};

class TenantLeaseOwnedTest : public TenantLeaseTest, public ::testing::WithParamInterface<OwnedCase> {};

TEST_P(TenantLeaseOwnedTest, TheJobAndCostAreTheServers) {
  const OwnedCase &c = GetParam();
  const auto carer = OrdinaryClient(S("tess"), S("Secret-1"), {});
  EXPECT_NE(FailureState(*carer, QString::fromLatin1(c.sql)), QString());
  EXPECT_EQ(Scalar(S("SELECT concat(count(*), '|', count(\"JobID\"), '|', count(\"Cost\")) FROM \"TenantLease\"")),
            S("2|0|0"));
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Job\" WHERE \"TenantID\" IS NOT NULL OR \"SitePropertyID\" IS NOT NULL")),
            S("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, TenantLeaseOwnedTest,
    ::testing::Values(
        OwnedCase{"CostSet", "SELECT * FROM \"sa_Row_Update\"('TenantLease', '{TenantLeaseID}', '{721}', '{Cost}', "
                             "'{5}', '{}', '{}', '{}')"},
        OwnedCase{"JobNamed", "SELECT * FROM \"sa_Row_Update\"('TenantLease', '{TenantLeaseID}', '{721}', '{JobID}', "
                              "'{1}', '{}', '{}', '{}')"},
        OwnedCase{"JobForAnEndedLease", "SELECT * FROM \"ALTenant_RaiseInspectionJob\"(722)"}),
    [](const auto &info) { return std::string(info.param.label); });

struct LeaseAttackCase {
  const char *label;
  const char *sql;
};

class TenantLeaseAttackTest : public TenantLeaseTest, public ::testing::WithParamInterface<LeaseAttackCase> {};

TEST_P(TenantLeaseAttackTest, OnlyTheFormsUsersAssignAndEndLeases) {
  const LeaseAttackCase &c = GetParam();
  const auto denied = OrdinaryClient(S("dora"), S("Secret-1"), {S("TALTenantFrm")});
  EXPECT_NE(FailureState(*denied, QString::fromLatin1(c.sql)), QString());
  const auto notLoggedIn = ClientNotLoggedIn();
  EXPECT_NE(FailureState(*notLoggedIn, QString::fromLatin1(c.sql)), QString());
  EXPECT_EQ(Leases(701) + S("/") + Leases(702), S("/712@2024-01-01-,713@2023-01-01-2025-06-30"));
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Job\" WHERE \"TenantID\" IS NOT NULL OR \"SitePropertyID\" IS NOT NULL")),
            S("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, TenantLeaseAttackTest,
    ::testing::Values(
        LeaseAttackCase{"Assign", "SELECT * FROM \"ALTenant_AssignLease\"(701, 711, '2026-01-01', 100, 0, NULL, NULL)"},
        LeaseAttackCase{"End", "SELECT \"ALTenant_EndLease\"(702, 721, '2026-01-01', NULL)"},
        LeaseAttackCase{"RaiseAJob", "SELECT * FROM \"ALTenant_RaiseInspectionJob\"(721)"},
        LeaseAttackCase{"WriteALease", "INSERT INTO \"TenantLease\" (\"TenantLeaseID\", \"TenantID\", "
                                       "\"SitePropertyID\", \"LeaseStartDate\") VALUES (799, 701, 711, '2026-01-01')"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
