// The lease form's read-only tabs on a real server: the sale invoices of
// the chosen financial year and debtor with their lines' totals, the leases
// of its tenancy, the jobs of its tenant at its site and of its fee, and a
// comment signed by the user in the lease's edit; the tenant history
// dialog's jobs and schedules of a debtor; and the lists refused to a
// session that has not logged in.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "Field.h"
#include "DlgMemo.h"
#include "DlgTenantHistory.h"
#include "FrmLease.h"
#include "GridPage.h"
#include "LeaseHistoryPages.h"
#include "LeaseOutgoingPage.h"
#include "../core/ModalDriver.h"
#include "RowColours.h"
#include "Utf8.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Lease 501 lets tenancy 51 to debtor 72 now; lease 503 let it to debtor 73
// before. Invoices 701 (debtor 72) and 702 (debtor 73) bill lease 501 this
// financial year (92), 703 the year before (91), 704 was deleted and 705
// bills another lease. Jobs 31 (debtor 72 at the site) and 32 (the fee's)
// are the lease's; 33 is at another site.
const char *const kLeaseHistoryData = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Cafe Co'), (14, 'Bakery Co'), (15, 'Landlord');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (21, 11, 'Ann', 'Cafe'), (23, 14, 'Bob', 'Baker');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES
  (72, 11, 'Cafe debtor'), (73, 14, 'Bakery debtor');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (41, 'One Shop', 15), (42, 'Other Shop', 15);
INSERT INTO "SiteTenancy" ("SiteTenancyID", "SiteID", "TenancyName", "NettAreaSqm", "InActive") VALUES
  (51, 41, 'Shop 1', 400, false), (52, 42, 'Shop 2', 100, false);
INSERT INTO "LU_LeaseType" ("LeaseTypeID", "LeaseTypeDesc") VALUES (1, 'Retail');
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate") VALUES
  (91, 'Last', current_date - 400, current_date - 31), (92, 'This', current_date - 30, current_date + 300);
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc") VALUES (61, 'Cleaning'), (62, 'Security');
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "CompanyTenantID", "SiteID",
                   "ReceivedDate") VALUES
  (31, 1, 'Ann', 11, 72, 41, now() - interval '2 days'), (32, 1, 'Agent', 15, NULL, NULL, now() - interval '9 days'),
  (33, 1, 'Ann', 11, 72, 42, now() - interval '1 day');
INSERT INTO "JobLabour" ("JobLabourID", "JobID", "LabourDate", "CostExTax", "ChargeExTax", "ChargeTax",
                         "ChargeIncTax") VALUES (311, 31, current_date - 2, 40, 100, 10, 110);
INSERT INTO "Lease" ("LeaseID", "LeaseTypeID", "SiteID", "SiteTenancyID", "CompanyID", "CompanyTenantID",
                     "CompanyTenantContactID", "StartDate", "ExpiryDate", "FeeID") VALUES
  (501, 1, 41, 51, 11, 72, 21, '2024-07-01', '2029-06-30', 32),
  (503, 1, 41, 51, 14, 73, 23, '2019-07-01', '2024-06-30', NULL),
  (504, 1, 42, 52, 11, 72, 21, '2024-07-01', '2029-06-30', NULL);
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'New'), (8, 'Deleted')
ON CONFLICT DO NOTHING;
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "CompanyTenantID", "InvoiceDate") VALUES
  (701, 'S-701', 1, 72, current_date - 5), (702, 'S-702', 1, 73, current_date - 6),
  (703, 'S-703', 1, 72, current_date - 60), (704, 'S-704', 8, 72, current_date - 5),
  (705, 'S-705', 1, 72, current_date - 5);
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceID", "CompanyTenantID", "LeaseID", "ServiceTypeID", "StartDate",
                               "Description", "TotalExcGST", "GSTAmount", "TotalIncGST") VALUES
  (701, 72, 501, NULL, current_date - 5, 'Rent', 1000, 100, 1100),
  (701, 72, 501, 61, current_date - 5, 'Cleaning', 200.5, 20.05, 220.55),
  (702, 73, 501, NULL, current_date - 6, 'Rent', 300, 30, 330),
  (703, 72, 501, NULL, current_date - 60, 'Rent', 900, 90, 990),
  (704, 72, 501, NULL, current_date - 5, 'Rent', 5, 0, 5),
  (705, 72, 504, NULL, current_date - 5, 'Rent', 7, 0, 7);
INSERT INTO "LeaseOutgoing" ("LeaseOutgoingID", "LeaseID", "FinancialYearID", "ServiceTypeID", "Budget") VALUES
  (801, 501, 92, 61, 1234.5), (802, 501, 92, 62, 0);
INSERT INTO "LeaseOutgoingCharge" ("LeaseOutgoingChargeID", "LeaseOutgoingID", "ChangeDate", "PercentCharged")
VALUES (901, 801, current_date - 10, 25);
)SQL";

class LeaseHistoryTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kLeaseHistoryData));
    RegisterLeaseForms();
    LogIn(S("leaser"), S("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(S("TLeaseFrm"));
    RecordFormTest::TearDown();
  }
  TLeaseFrm *Lease(qint64 key) { return Open<TLeaseFrm>(S("TLeaseFrm"), key); }
  static QString Money(const char *amount) { return MainDM->FormatCurrency(*TMoney::Parse(QString::fromLatin1(amount))); }
  static QStringList Column(TDataSet &list, const char16_t *field) {
    QStringList values;
    if (!list.Active())
      return values;
    const int f = list.FieldByName(field).Index();
    for (int row = 0; row < list.RecordCount(); ++row) {
      const QVariant value = list.ValueAt(row, f);
      values << (value.userType() == qMetaTypeId<TMoney>() ? value.value<TMoney>().ToString() : value.toString());
    }
    return values;
  }
  static QString TabText(TLeaseFrm &form, const char *page) {
    QWidget *tab = form.findChild<QWidget *>(QString::fromLatin1(page));
    return form.DetailsPageControl->tabText(form.DetailsPageControl->indexOf(tab));
  }
};

// The invoices of the year under way, all debtors; a debtor chosen keeps to
// its invoices through another year; the lines of the current invoice are
// totalled as money, an invoice without lines totals 0; another lease
// starts again with no debtor.
TEST_F(LeaseHistoryTest, TheInvoicesFollowTheYearAndTheDebtor) {
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  TLeaseHistoryPages &pages = *form->HistoryPages;
  form->DetailsPageControl->setCurrentWidget(form->findChild<QWidget *>(S("SaleInvoiceTS")));
  EXPECT_EQ(LeaseYearOf(pages.InvoiceYearCmb).toInt(), 92);
  TDataSet &invoices = *pages.SaleInvoiceSP;
  EXPECT_EQ(Column(invoices, u"InvoiceNo"), (QStringList{S("S-702"), S("S-701")}));
  EXPECT_EQ(TabText(*form, "SaleInvoiceTS"), S("Sales Invoice (2)"));
  EXPECT_EQ(pages.SaleInvoiceDebtorLuCmb->count(), 2);
  EXPECT_EQ(pages.SaleInvoiceDebtorLuCmb->currentIndex(), -1);

  ASSERT_TRUE(invoices.Locate(S("SaleInvoiceID"), 701));
  EXPECT_EQ(Column(*pages.SaleInvoiceItemSP, u"Description"), (QStringList{S("Rent"), S("Cleaning")}));
  EXPECT_EQ((QStringList{pages.TotalExcGSTLbl->text(), pages.GSTAmountLbl->text(), pages.TotalIncGSTLbl->text()}),
            (QStringList{Money("1200.5"), Money("120.05"), Money("1320.55")}));

  pages.SaleInvoiceDebtorLuCmb->setCurrentIndex(pages.SaleInvoiceDebtorLuCmb->findData(72));
  EXPECT_EQ(Column(invoices, u"InvoiceNo"), QStringList{S("S-701")});
  form->findChild<QToolButton *>(S("RzSpinButtons1Up"))->click();
  EXPECT_EQ(LeaseYearOf(pages.InvoiceYearCmb).toInt(), 91);
  EXPECT_EQ(Column(invoices, u"InvoiceNo"), QStringList{S("S-703")});
  EXPECT_EQ(pages.SaleInvoiceDebtorLuCmb->currentData().toInt(), 72);

  pages.InvoiceYearCmb->setCurrentIndex(pages.InvoiceYearCmb->findData(92));
  pages.SaleInvoiceDebtorLuCmb->setCurrentIndex(pages.SaleInvoiceDebtorLuCmb->findData(73));
  ASSERT_EQ(Column(invoices, u"InvoiceNo"), QStringList{S("S-702")});
  EXPECT_EQ(pages.TotalExcGSTLbl->text(), Money("300"));

  form->SetPrimaryID(503);
  EXPECT_EQ(pages.SaleInvoiceDebtorLuCmb->currentIndex(), -1);
  EXPECT_TRUE(Column(invoices, u"InvoiceNo").isEmpty());
  EXPECT_EQ((QStringList{pages.TotalExcGSTLbl->text(), pages.GSTAmountLbl->text(), pages.TotalIncGSTLbl->text()}),
            (QStringList{Money("0"), Money("0"), Money("0")}));
}

// The leases of the tenancy, the latest first; the tenant's jobs at the
// site and the fee's job, with what they cost and charge.
TEST_F(LeaseHistoryTest, TheHistoryAndJobsOfTheLease) {
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  TLeaseHistoryPages &pages = *form->HistoryPages;
  form->DetailsPageControl->setCurrentWidget(form->findChild<QWidget *>(S("LeaseHistoryTS")));
  EXPECT_EQ(Column(*pages.LeaseHistorySP, u"LeaseID"), (QStringList{S("501"), S("503")}));
  EXPECT_EQ(Column(*pages.LeaseHistorySP, u"CompanyTenant"), (QStringList{S("Cafe debtor"), S("Bakery debtor")}));
  EXPECT_EQ(Column(*pages.LeaseHistorySP, u"ContactName"), (QStringList{S("Ann Cafe"), S("Bob Baker")}));
  EXPECT_EQ(TabText(*form, "LeaseHistoryTS"), S("Lease History (2)"));
  form->DetailsPageControl->setCurrentWidget(form->findChild<QWidget *>(S("JobHistoryTS")));
  EXPECT_EQ(Column(*pages.LeaseJobSP, u"JobID"), (QStringList{S("31"), S("32")}));
  EXPECT_EQ(Column(*pages.LeaseJobSP, u"Charge"), (QStringList{S("100.0000"), S("0.0000")}));
  EXPECT_EQ(Column(*pages.LeaseJobSP, u"Cost"), (QStringList{S("40.0000"), S("0.0000")}));
  EXPECT_EQ(TabText(*form, "JobHistoryTS"), S("Job History (2)"));
}

// Every amount the lease's grids show reads as money: two decimals, as the
// charges do, not the four the server keeps.
TEST_F(LeaseHistoryTest, TheGridsShowAmountsAsMoney) {
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->HistoryPages->SaleInvoiceSP->Locate(S("SaleInvoiceID"), 701));
  struct Cell {
    const char *grid;
    const char *field;
    int row;
    const char *amount;
  };
  const Cell cells[] = {{"OutgoingGrid", "Budget", 0, "1234.5"},          {"OutgoingGrid", "Contribution", 0, "308.625"},
                        {"SaleInvoiceItemGrid", "TotalExcGST", 1, "200.5"}, {"SaleInvoiceItemGrid", "GSTAmount", 1, "20.05"},
                        {"SaleInvoiceItemGrid", "TotalIncGST", 1, "220.55"}, {"LeaseJobGrid", "Cost", 0, "40"},
                        {"LeaseJobGrid", "Charge", 0, "100"}};
  for (const Cell &cell : cells) {
    SCOPED_TRACE(std::string(cell.grid) + "." + cell.field);
    auto *grid = form->findChild<QTableView *>(QString::fromLatin1(cell.grid));
    ASSERT_NE(grid, nullptr);
    const auto *model = qobject_cast<const TDataSetModel *>(grid->model());
    ASSERT_NE(model, nullptr);
    const int column = model->ColumnOf(QString::fromLatin1(cell.field));
    ASSERT_GE(column, 0);
    EXPECT_EQ(model->index(cell.row, column).data().toString(),
              DisplayTextOf(QVariant::fromValue(*TMoney::Parse(QString::fromLatin1(cell.amount))), TFieldType::ftCurrency));
  }
}

// The outgoing charged at another percentage than the lease's stands out
// red, the current one blue; the lease shown is the bold row of its
// tenancy's history.
TEST_F(LeaseHistoryTest, TheOutgoingRowsAndTheShownLeaseStandOut) {
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  auto *outgoingGrid = form->findChild<QTableView *>(S("OutgoingGrid"));
  auto *colours = qobject_cast<TRowColours *>(outgoingGrid->itemDelegate());
  ASSERT_NE(colours, nullptr);
  TDataSet &outgoings = *form->OutgoingPage->LeaseOutgoingSP;
  ASSERT_EQ(outgoings.RecordCount(), 2);
  const auto background = [&](int row) {
    return colours->Style(outgoingGrid->model()->index(row, 0)).backgroundBrush.color();
  };
  // 801 at 25 % (the lease charges none), 802 at the lease's own.
  outgoings.SetRecNo(2);
  EXPECT_EQ(background(0), form->LightenColor(QColor(Qt::red)));
  EXPECT_EQ(background(1), form->LightenColor(QColor(Qt::blue)));
  outgoings.SetRecNo(1);
  EXPECT_EQ(background(0), form->LightenColor(QColor(Qt::blue)));
  EXPECT_EQ(background(1), form->palette().color(QPalette::Button));

  auto *historyGrid = form->findChild<QTableView *>(S("LeaseHistoryGrid"));
  auto *history = qobject_cast<TRowColours *>(historyGrid->itemDelegate());
  ASSERT_NE(history, nullptr);
  ASSERT_EQ(Column(*form->HistoryPages->LeaseHistorySP, u"LeaseID"), (QStringList{S("501"), S("503")}));
  // Bold by its key, not by the selection.
  historyGrid->selectionModel()->clear();
  EXPECT_TRUE(history->Style(historyGrid->model()->index(0, 1)).font.bold());
  EXPECT_FALSE(history->Style(historyGrid->model()->index(1, 1)).font.bold());
  EXPECT_EQ(history->Style(historyGrid->model()->index(1, 1)).palette.color(QPalette::Text), QColor(Qt::black));
}

// A comment typed in the lease's edit is the user's, saved with the lease;
// so is an invoice's note written in its memo, which browse only shows.
TEST_F(LeaseHistoryTest, ACommentIsSignedAndSavedWithTheLease) {
  Sql(S("UPDATE \"sa_User\" SET \"CompanyContactID\" = 21 WHERE \"UserName\" = 'leaser'"));
  TLeaseFrm *form = Lease(501);
  ASSERT_NE(form, nullptr);
  TCommentLink &comments = *form->HistoryPages->Comments;
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  comments.List->NewAction->trigger();
  ASSERT_FALSE(comments.Editor->isReadOnly());
  comments.Editor->setFocus();
  comments.Editor->insertPlainText(S("Keys handed over"));
  TLeaseHistoryPages &pages = *form->HistoryPages;
  ASSERT_TRUE(pages.SaleInvoiceSP->Locate(S("SaleInvoiceID"), 701));
  QString caption;
  {
    const auto driver = OnNextModal<TMemoDlg>([&caption](TMemoDlg &d) {
      caption = d.windowTitle();
      d.Memo->setPlainText(S("Paid by transfer"));
      d.TemplateOkBtn->click();
    });
    pages.SaleInvoiceNoteBtn->click();
  }
  EXPECT_EQ(caption, S("Sales Invoice Note"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Scalar(S("SELECT \"Note\" FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" = 701")), S("Paid by transfer"));
  ASSERT_TRUE(pages.SaleInvoiceSP->Locate(S("SaleInvoiceID"), 701));
  bool readOnly = false;
  {
    const auto driver = OnNextModal<TMemoDlg>([&readOnly](TMemoDlg &d) {
      readOnly = d.Memo->isReadOnly();
      d.TemplateCancelBtn->click();
    });
    pages.SaleInvoiceNoteBtn->click();
  }
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(Scalar(S("SELECT concat_ws(',', c.\"Comment\", c.\"CompanyContactID\") FROM \"Comment\" c "
                     "JOIN \"sa_SearchForm\" f ON f.\"FormID\" = c.\"TypeID\" "
                     "WHERE f.\"FormCaption\" = 'Lease Details' AND c.\"PrimaryID\" = 501")),
            S("Keys handed over,21"));
  EXPECT_EQ(TabText(*form, "CommentTS"), S("Comments (1)"));
}

// The debtor's jobs and their cost and charge in the tenant history.
TEST_F(LeaseHistoryTest, TheTenantHistoryListsTheDebtorsJobs) {
  TTenantHistoryDlg dialog;
  dialog.LoadTenant(72);
  EXPECT_EQ(Column(*dialog.JobSP, u"JobID"), (QStringList{S("33"), S("31")}));
  EXPECT_EQ(Column(*dialog.JobSP, u"SiteName"), (QStringList{S("Other Shop"), S("One Shop")}));
  EXPECT_EQ(Column(*dialog.JobSP, u"JobCharge").last().toDouble(), 100);
  EXPECT_EQ(dialog.JobGrid->model()->rowCount(), 2);
}

TEST_F(LeaseHistoryTest, BeforeLoginTheListsAreRefused) {
  auto client = ClientNotLoggedIn();
  for (const char *read : {"SELECT * FROM \"Lease_GetSalesInvoice_ByLeaseID\"(501, NULL, NULL)",
                           "SELECT * FROM \"Lease_SaleInvoiceItem_BySaleInvoiceID\"(701)",
                           "SELECT * FROM \"Lease_ListCompanyTenant_ByLeaseID\"(501)",
                           "SELECT * FROM \"Lease_ListHistory_ByLeaseID\"(501)",
                           "SELECT * FROM \"Lease_JobList_ByLeaseID\"(501)",
                           "SELECT * FROM \"CompanyTenant_History_Job\"(72)",
                           "SELECT * FROM \"CompanyTenant_History_Schedule\"(72)"})
    EXPECT_FALSE(FailureState(*client, QString::fromLatin1(read)).isEmpty()) << read;
}

} // namespace
