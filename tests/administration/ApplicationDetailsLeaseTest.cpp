// The application settings' "Lease" page on a real server: the lease
// defaults typed and ticked, and the CPI settings added, given a figure,
// deleted and recalculated, all kept by OK and taken back by Cancel; an
// offset beyond its bounds refused with nothing written.

#include "RecordFormFixture.h"
#include "ScriptedMessages.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DlgApplicationDetails.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// CPI type 5 was 100 from 2020; lease 601's review of July 2021 is
// reviewed by CPI from 1000 a year and holds a stale 999.
const char *const kLeaseData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Cafe Co');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES (72, 11, 'Cafe debtor');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (41, 'One Shop');
INSERT INTO "LU_ReviewType" ("ReviewTypeID", "ReviewTypeDesc", "CPI", "ConversionFactor") VALUES
  (1, 'Fixed', false, NULL), (5, 'CPI', true, 1);
INSERT INTO "sa_CPISetting" ("CPISettingID", "ChangeDate") VALUES (1, '2020-01-01');
INSERT INTO "sa_CPISettingIndex" ("CPISettingID", "ReviewTypeID", "CPIIndex", "CPIDisplay") VALUES (1, 5, 100, 100);
INSERT INTO "Lease" ("LeaseID", "SiteID", "CompanyID", "CompanyTenantID", "StartDate", "ExpiryDate")
VALUES (601, 41, 11, 72, '2020-07-01', '2025-06-30');
INSERT INTO "LeaseReview" ("LeaseReviewID", "LeaseID", "ReviewDate") VALUES (701, 601, '2020-07-01'),
  (702, 601, '2021-07-01');
INSERT INTO "LeaseReviewCharge" ("LeaseReviewChargeID", "LeaseReviewID", "ChargeTypeID", "ReviewTypeID",
                                 "ReviewValue") VALUES (801, 701, 1, 1, 1000), (802, 702, 1, 5, 999);
)SQL";

// Loads the lease data, then logs in an administrator. Lease, Settings and Charge query the stored
// rows, so tests can tell what was saved from what the dialog merely shows.
class ApplicationDetailsLeaseTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kLeaseData));
    LogIn(QString::fromUtf8("settings_admin"), QString::fromUtf8("Secret-1"), 1);
  }
  // Selects the section by its caption and changes nothing if there is none, so the page test
  // asserts that the Lease page really came up.
  static void ShowLeasePage(TApplicationDetailsDlg &dialog) {
    for (int i = 0; i < dialog.SectionTree->topLevelItemCount(); ++i)
      if (dialog.SectionTree->topLevelItem(i)->text(0) == QString::fromUtf8("Lease"))
        dialog.SectionTree->setCurrentItem(dialog.SectionTree->topLevelItem(i));
  }
  QString Lease() const {
    // Reads as offset and switch, for example "-3|t".
    return Scalar(QString::fromUtf8("SELECT concat_ws('|', \"OpenReviewOffset\", \"PopulateLeaseReview\") FROM \"Plendrik\""));
  }
  QString Settings() const {
    // The left join keeps a setting that has no figure, which would show as its date followed by a
    // bare colon. No settings at all give an empty string.
    return Scalar(QString::fromUtf8("SELECT coalesce(string_agg(concat(s.\"ChangeDate\", ':', i.\"CPIIndex\"), ',' "
                    "ORDER BY s.\"ChangeDate\"), '') FROM \"sa_CPISetting\" s "
                    "LEFT JOIN \"sa_CPISettingIndex\" i USING (\"CPISettingID\")"));
  }
  QString Charge() const {
    // Charge 802 belongs to the July 2021 review and starts with the stale 999, so any
    // recalculation that reaches the database shows here.
    return Scalar(QString::fromUtf8("SELECT \"ReviewValue\" FROM \"LeaseReviewCharge\" WHERE \"LeaseReviewChargeID\" = 802"));
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// The way of closing and the strings expected afterwards; "<today>" in settings stands for the
// date of the run.
struct LeasePageCase {
  const char *label;
  bool ok;
  const char *lease;
  const char *settings;
  const char *charge;
};

class ApplicationDetailsLeasePageTest : public ApplicationDetailsLeaseTest,
                                        public ::testing::WithParamInterface<LeasePageCase> {};

// The user types the offset, ticks the yearly reviews, adds a setting of
// today, types its figure and recalculates the charges.
TEST_P(ApplicationDetailsLeasePageTest, TheLeaseDefaultsAndCpiSettingsGoWithOkOrCancel) {
  const LeasePageCase &c = GetParam();
  // Sets a known start that differs from what is typed below, so "1|f" after Cancel and "-3|t"
  // after OK cannot be confused.
  SetOption(QString::fromUtf8("OpenReviewOffset"), QString::fromUtf8("1"));
  SetOption(QString::fromUtf8("PopulateLeaseReview"), QString::fromUtf8("false"));
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  {
    TApplicationDetailsDlg dialog;
    ShowLeasePage(dialog);
    ASSERT_TRUE(dialog.PageControl->currentWidget()->isAncestorOf(dialog.LeasePageCtrl));
    auto *offset = dialog.findChild<QLineEdit *>(QString::fromUtf8("OpenReviewOffset"));
    ASSERT_NE(offset, nullptr);
    // Selecting first makes the keys replace the shown value; otherwise they would be added to it.
    offset->selectAll();
    QTest::keyClicks(offset, QString::fromUtf8("-3"));
    dialog.findChild<QCheckBox *>(QString::fromUtf8("PopulateLeaseReview"))->click();
    // The CPI settings are on the second tab; the list starts with the single setting of the test
    // data.
    dialog.LeasePageCtrl->setCurrentIndex(1);
    ASSERT_EQ(dialog.CPISettingSP->RecordCount(), 1);
    dialog.AddCPIBtn->click();
    ASSERT_EQ(dialog.CPISettingSP->RecordCount(), 2) << Said();
    // Type 5 is the only review type marked as CPI in the data, and the new setting shows one
    // figure row, which the edit below fills.
    ASSERT_EQ(dialog.CPIIndexSP->RecordCount(), 1);
    QAbstractItemModel *figures = dialog.CPIIndexGrid->model();
    ASSERT_TRUE(figures->setData(figures->index(0, 1), QString::fromUtf8("120"), Qt::EditRole));
    // Queued before the click, because the question is asked while the click is handled.
    messages.Expect(TMsgDlgType::mtConfirmation, QString::fromUtf8("Are you sure you would like to calculate all lease review charge?"),
                    mrYes);
    dialog.CalculateReviewChargeBtn->click();
    // The recalculation has run, but inside the dialog's unsaved changes, so the stored charge
    // must still be the stale one.
    EXPECT_EQ(Charge(), QString::fromUtf8("999.0000")) << "seen by others before OK";
    (c.ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
    EXPECT_EQ(dialog.result(), c.ok ? QDialog::Accepted : QDialog::Rejected) << Said();
  }
  EXPECT_EQ(Lease(), QString::fromLatin1(c.lease));
  EXPECT_EQ(Settings(), QString::fromLatin1(c.settings).replace(QString::fromUtf8("<today>"), today));
  EXPECT_EQ(Charge(), QString::fromLatin1(c.charge));
}

// After OK the charge is 1000: the index of 100 from January 2020 applies at both July 2020 and
// July 2021, so the 1000 a year is unchanged, and the 120 dated today comes too late to count.
// Cancel leaves 999 and the one original setting.
INSTANTIATE_TEST_SUITE_P(
    Close, ApplicationDetailsLeasePageTest,
    ::testing::Values(LeasePageCase{"ok", true, "-3|t", "2020-01-01:100.0000,<today>:120.0000", "1000.0000"},
                      LeasePageCase{"cancel", false, "1|f", "2020-01-01:100.0000", "999.0000"}),
    [](const auto &info) { return std::string(info.param.label); });

// Deleting the only setting must empty the figures grid too. The second click meets an empty list,
// so no further question may appear and the message count stays at one.
TEST_F(ApplicationDetailsLeaseTest, ADeletedSettingGoesWithOkAndAnEmptyListAsksNothing) {
  {
    TApplicationDetailsDlg dialog;
    ShowLeasePage(dialog);
    messages.Expect(TMsgDlgType::mtConfirmation, QString::fromUtf8("Are you sure you would like to delete the selected CPI Setting?"),
                    mrYes);
    dialog.DeleteCPIBtn->click();
    EXPECT_EQ(dialog.CPISettingSP->RecordCount(), 0);
    EXPECT_EQ(dialog.CPIIndexSP->RecordCount(), 0);
    dialog.DeleteCPIBtn->click();
    EXPECT_EQ(messages.Shown().size(), 1);
    dialog.TemplateOkBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << Said();
  }
  EXPECT_EQ(Settings(), QString());
}

// A CPI setting is added beside the bad offset of -101, so the test also shows that a refused save
// writes none of the dialog's other changes.
TEST_F(ApplicationDetailsLeaseTest, AnOffsetBeyondItsBoundsIsRefusedWithNothingWritten) {
  SetOption(QString::fromUtf8("OpenReviewOffset"), QString::fromUtf8("1"));
  TApplicationDetailsDlg dialog;
  ShowLeasePage(dialog);
  auto *offset = dialog.findChild<QLineEdit *>(QString::fromUtf8("OpenReviewOffset"));
  ASSERT_NE(offset, nullptr);
  offset->selectAll();
  QTest::keyClicks(offset, QString::fromUtf8("-101"));
  dialog.AddCPIBtn->click();
  // Any error message will do; its text is not checked.
  messages.Expect(TMsgDlgType::mtError);
  dialog.TemplateOkBtn->click();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // The dialog is still open here, so these queries see only what has been committed: the offset
  // of 1 and the original setting.
  EXPECT_EQ(Lease(), QString::fromUtf8("1|f"));
  EXPECT_EQ(Settings(), QString::fromUtf8("2020-01-01:100.0000"));
}

} // namespace
