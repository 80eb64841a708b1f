// The job form's costs tab on a real server: its six pages and their
// counts, the cost summary, the job's stock lines added, deleted and viewed
// in the stock line dialog inside the job's edit (Cancel undoes them, Save
// keeps them and only then changes the store's level), the charges hidden
// without "EditChargeAction", and the charge panel of the details page.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DMMain.h"
#include "DlgInventory.h"
#include "FormRegistry.h"
#include "FrmJobDetails.h"
#include "JobAdditionalCostPage.h"
#include "JobChargePanel.h"
#include "JobAdditionalCostDlg.h"
#include "JobCostsTab.h"
#include "JobLabourDlg.h"
#include "JobLabourPage.h"
#include "ListCache.h"
#include "MenuStyle.h"
#include "RowColours.h"
#include "DataSet.h"
#include "StateRightsTable.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <functional>

namespace {

// Seeds one database for the tests here: job 501 with one labour line, one stock line, one
// purchase order and no sales invoice, and job 502 with none of these. Tests add what else they
// need with Sql, before opening the form or while it is open, and then look at the form's own
// widgets and datasets or read the tables back.
class JobCostsTabTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (13, 'Coolair Services');
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "EstimatedPrice", "EstimatedCharge") VALUES
  (501, 1, 'Caller', 150, 200), (502, 1, 'Other', NULL, NULL);
INSERT INTO "Store" ("StoreID", "StoreDesc") VALUES (1, 'Main Store');
INSERT INTO "StorePosition" ("StorePositionID", "StoreID", "PositionName") VALUES (11, 1, 'A1');
INSERT INTO "Inventory" ("InventoryID", "InventoryNo", "InventoryDesc", "CostPerItem", "ChargePerItem") VALUES
  (31, 'FLT-1', 'Pleated filter', 18.50, 27.75);
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "StorePositionID", "QtyOnHand")
VALUES (1, 31, 11, 10);
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "StorePositionID", "JobID",
  "QtyRequested", "QtyOnHand", "CostPerItem", "CostExTax", "CostIncTax", "ChargeExTax", "ChargeIncTax", "DateCreated")
VALUES (801, 31, 11, 501, 2, -2, 18.50, 37, 40.70, 55.50, 61.05, '2026-12-01');
INSERT INTO "JobLabour" ("JobID", "Hours", "CostExTax", "CostIncTax", "ChargeExTax", "ChargeIncTax") VALUES
  (501, 2, 100, 110, 125, 137.50);
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'New')
ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID",
                             "JobID") VALUES (601, 'PO601', 1, 13, 501);
)SQL"));
    RegisterJobForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    // The form class is taken out of the registry before the base fixture is torn down, so the
    // next test registers it afresh in SetUp.
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  TJobDetailsFrm *OpenOn(qint64 key) { return Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), key); }
  // Gives the visible pages, in tab order, as "objectName=caption" joined by "|", so that one
  // string comparison checks order, captions, counts and visibility together. A hidden page is
  // simply left out.
  static QString Tabs(const QTabWidget &pages) {
    QStringList tabs;
    for (int i = 0; i < pages.count(); ++i)
      if (pages.isTabVisible(i))
        tabs << pages.widget(i)->objectName() + QLatin1Char('=') + pages.tabText(i);
    return tabs.join(QLatin1Char('|'));
  }
  // The stock lines of job 501 as "id:quantity" pairs in id order, for example "801:-2.0000". The
  // ORDER BY keeps the text stable whatever order the rows are stored in. Stock used by a job is
  // held as a negative QtyOnHand.
  QString Lines() const {
    return Scalar(QStringLiteral("SELECT string_agg(\"StorePositionInventoryID\"::text || ':' || \"QtyOnHand\"::text, "
                                 "',' ORDER BY \"StorePositionInventoryID\") FROM \"StorePositionInventory\" "
                                 "WHERE \"JobID\" = 501"));
  }
  // The quantity left of item 31 at position 11, which is the sum the seeded rows build up: 10
  // received less 2 used reads "8.0000".
  QString Level() const {
    return Scalar(QStringLiteral("SELECT \"QtyOnHand\" FROM \"StorePositionInventoryLevel\" "
                                 "WHERE \"InventoryID\" = 31 AND \"StorePositionID\" = 11"));
  }
  // Formats an expected amount with the program's own currency formatter, so the tests do not
  // depend on how the currency is written. The result of Parse is dereferenced unchecked, so the
  // text passed in must be a valid amount.
  static QString Money(const char *amount) {
    return MainDM->FormatCurrency(*TMoney::Parse(QString::fromLatin1(amount)));
  }
  // Adds a line of item 31 using used of it through the dialog, with OK.
  void AddLine(TJobDetailsFrm &form, const char *used) {
    // The driver has to be in place before the action is triggered, because trigger() does not
    // return until the modal dialog has been closed from inside this callback.
    auto driver = OnNextModal<TInventoryDlg>([used](TInventoryDlg &dialog) {
      dialog.InventorySP->FieldByName(u"InventoryID").SetValue(31);
      dialog.UsedEdit->setText(QString::fromLatin1(used));
      // QLineEdit::setText does not emit editingFinished, so the signal is raised by hand to make
      // the dialog take the quantity as if the user had left the field.
      Q_EMIT dialog.UsedEdit->editingFinished();
      dialog.TemplateOkBtn->click();
    });
    form.NewMaterialAction->trigger();
  }
  // The message texts joined into one string, streamed into assertions so that a failure shows
  // what the form told the user.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

TEST_F(JobCostsTabTest, TheTabShowsItsSixPagesInOrderWithTheJobsCounts) {
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobCostsTab &costs = *form->CostsTab;
  // Job 501 has one labour line, one stock line and one purchase order in the seed, so those pages
  // show (1) and the other two counted pages (0). Cost Details carries no count.
  EXPECT_EQ(Tabs(*costs.CostPageCtrl),
            QStringLiteral("CostDetailTS=Cost Details|LabourCostsTS=Labour (1)|MaterialsTS=Inventory (1)|"
                           "AdditionalCostsTS=Additional Costs (0)|PurchaseOrderTS=Purchase Order (1)|"
                           "SalesInvoiceTS=Sales Invoice (0)"));
  EXPECT_EQ(costs.Page(QStringLiteral("LabourCostsTS")), costs.LabourCostsTS);
  EXPECT_EQ(costs.Page(QStringLiteral("AdditionalCostsTS")), costs.AdditionalCostsTS);
  // A name that belongs to no page gives a null pointer, so callers of Page can test for it.
  EXPECT_EQ(costs.Page(QStringLiteral("NoSuchTS")), nullptr);
  EXPECT_EQ(costs.PurchaseOrderDetailSP->FieldByName(u"PurchaseOrderNo").AsString(), QStringLiteral("PO601"));
  // Another job: its own counts.
  form->SetPrimaryID(502);
  // Tab indexes count from 0 across all pages, so 2 is Inventory and 4 is Purchase Order. Job 502
  // has neither, and the same open form must replace the counts of job 501.
  EXPECT_EQ(costs.CostPageCtrl->tabText(2), QStringLiteral("Inventory (0)"));
  EXPECT_EQ(costs.CostPageCtrl->tabText(4), QStringLiteral("Purchase Order (0)"));
}

// An invoice billing the job and another job shows on the Sales Invoice
// page with the job's part of it, and with all its items below.
TEST_F(JobCostsTabTest, TheSalesInvoicePageShowsTheInvoicesThatBillTheJobWithTheirItems) {
  // Invoice 701 bills both jobs, 100 for job 501 and 40 for job 502, while 702 bills job 502
  // alone. With job 501 open, only 701 may be listed, yet both of its items appear below it.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (2, 'Approved')
ON CONFLICT DO NOTHING;
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "InvoiceDate", "TotalExcGST",
                           "GSTAmount", "TotalIncGST") VALUES
  (701, 'SI-701', 2, '2026-12-10', 140, 14, 154), (702, 'SI-702', 2, '2026-12-11', 9, 0.9, 9.9);
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceID", "JobID", "StartDate", "Description", "TotalExcGST", "GSTAmount",
                               "TotalIncGST") VALUES
  (701, 501, '2026-12-01', 'Labour', 100, 10, 110), (701, 502, '2026-12-02', 'Other job', 40, 4, 44),
  (702, 502, '2026-12-03', 'Other job only', 9, 0.9, 9.9);
)SQL"));
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobCostsTab &costs = *form->CostsTab;
  form->JobPageControl->setCurrentWidget(form->CostTS);
  costs.CostPageCtrl->setCurrentWidget(costs.SalesInvoiceTS);
  EXPECT_EQ(costs.CostPageCtrl->tabText(5), QStringLiteral("Sales Invoice (1)"));
  ASSERT_EQ(costs.SaleInvoiceGrid->model()->rowCount(), 1);
  EXPECT_EQ(costs.SaleInvoiceGrid->model()->index(0, 0).data().toString(), QStringLiteral("SI-701"));
  // The footer adds the job's part apart from the invoices' totals.
  EXPECT_EQ(costs.SaleInvoiceTotals->Text(4), Money("100"));
  // The whole invoice comes to 100 + 40 = 140, although only 100 of it belongs to the open job.
  EXPECT_EQ(costs.SaleInvoiceTotals->Text(5), Money("140"));
  EXPECT_EQ(costs.SaleInvoiceItemGrid->model()->rowCount(), 2);
  EXPECT_EQ(costs.SaleInvoiceItemGrid->model()->index(1, 2).data().toString(), QStringLiteral("Other job"));
}

// A column of one sale-invoice grid resized: the other grid's three amounts
// take the widths of its three, and its columns before them are as wide
// together as the resized grid's (its narrowest widened or its widest
// narrowed). The invoices follow the items only while their page shows.
struct SaleInvoiceColumnCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores, as GoogleTest requires.
  const char *label;
  // True resizes a column of the item grid, false one of the invoice grid; the column number below
  // counts within that grid.
  bool resizeItems;
  int column, width;
  bool pageShown;
  // True when both grids must end up with matching widths, false when the item grid must keep the
  // widths it had.
  bool aligned;
};

class SaleInvoiceColumnTest : public JobCostsTabTest, public ::testing::WithParamInterface<SaleInvoiceColumnCase> {};

TEST_P(SaleInvoiceColumnTest, TheAmountsOfBothGridsStandUnderEachOther) {
  const SaleInvoiceColumnCase &c = GetParam();
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (2, 'Approved')
ON CONFLICT DO NOTHING;
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "InvoiceDate", "TotalExcGST",
                           "GSTAmount", "TotalIncGST") VALUES (701, 'SI-701', 2, '2026-12-10', 100, 10, 110);
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceID", "JobID", "StartDate", "Description", "TotalExcGST", "GSTAmount",
                               "TotalIncGST") VALUES (701, 501, '2026-12-01', 'Labour', 100, 10, 110);
)SQL"));
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobCostsTab &costs = *form->CostsTab;
  form->JobPageControl->setCurrentWidget(form->CostTS);
  // When the case wants the page hidden, another page of the same tab control is made current, so
  // the grids exist and hold data but are not on screen.
  costs.CostPageCtrl->setCurrentWidget(c.pageShown ? costs.SalesInvoiceTS : costs.CostDetailTS);
  // The items must be loaded even with their page hidden, otherwise the cases on a hidden page
  // would compare grids without their data.
  ASSERT_TRUE(costs.SaleInvoiceItemSP->Active());
  QHeaderView *invoices = costs.SaleInvoiceGrid->horizontalHeader();
  QHeaderView *items = costs.SaleInvoiceItemGrid->horizontalHeader();
  // Sums the widths of all columns before the last three and lists the last three one by one,
  // giving for example "520 90 80 90". The leading columns are compared only as a sum because the
  // two grids hold different columns there; equal sums and equal amounts mean the amounts line up.
  const auto widths = [](QHeaderView *header) {
    int lead = 0;
    for (int column = 0; column < header->count() - 3; ++column)
      lead += header->sectionSize(column);
    QStringList shown{QString::number(lead)};
    for (int column = header->count() - 3; column < header->count(); ++column)
      shown << QString::number(header->sectionSize(column));
    return shown.join(QLatin1Char(' '));
  };
  // Taken before the resize, so that a case without alignment can show the item grid did not move
  // at all.
  const QString itemsBefore = widths(items);
  (c.resizeItems ? items : invoices)->resizeSection(c.column, c.width);
  if (c.aligned)
    EXPECT_EQ(widths(items), widths(invoices));
  else
    EXPECT_EQ(widths(items), itemsBefore);
}

// Each case resizes one column. The first four do so with the page shown, in either grid, on a
// leading or an amount column. The last two have the page hidden: resizing an item amount still
// carries over to the invoices, whereas resizing an invoice column leaves the items alone.
INSTANTIATE_TEST_SUITE_P(
    Resized, SaleInvoiceColumnTest,
    ::testing::Values(SaleInvoiceColumnCase{"InvoiceStatusWidened", false, 2, 400, true, true},
                      SaleInvoiceColumnCase{"InvoiceNumberNarrowed", false, 0, 30, true, true},
                      SaleInvoiceColumnCase{"InvoiceAmountWidened", false, 6, 170, true, true},
                      SaleInvoiceColumnCase{"ItemDescriptionWidened", true, 2, 500, true, true},
                      SaleInvoiceColumnCase{"ItemAmountNarrowed", true, 5, 60, false, true},
                      SaleInvoiceColumnCase{"InvoicesWhileTheirPageIsHidden", false, 2, 400, false, false}),
    [](const auto &info) { return std::string(info.param.label); });

// An invoice's row is coloured by its status; the items it bills for other
// jobs are grey.
TEST_F(JobCostsTabTest, SaleInvoicesAreColouredByStatusAndOtherJobsItemsGrey) {
  // Three invoices with three statuses, all billing job 501 so that all are listed. Invoice 701
  // also bills job 502, which gives its item list one row of the open job and one of another.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES
  (2, 'Approved'), (5, 'Part Paid'), (6, 'Paid') ON CONFLICT DO NOTHING;
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceStatusID", "InvoiceDate", "TotalExcGST",
                           "GSTAmount", "TotalIncGST") VALUES
  (701, 'SI-701', 6, '2026-12-10', 140, 14, 154), (702, 'SI-702', 5, '2026-12-11', 9, 0.9, 9.9),
  (703, 'SI-703', 2, '2026-12-12', 9, 0.9, 9.9);
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceID", "JobID", "StartDate", "Description", "TotalExcGST", "GSTAmount",
                               "TotalIncGST") VALUES
  (701, 501, '2026-12-01', 'Labour', 100, 10, 110), (701, 502, '2026-12-02', 'Other job', 40, 4, 44),
  (702, 501, '2026-12-03', 'Part', 9, 0.9, 9.9), (703, 501, '2026-12-04', 'Open', 9, 0.9, 9.9);
)SQL"));
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobCostsTab &costs = *form->CostsTab;
  form->JobPageControl->setCurrentWidget(form->CostTS);
  costs.CostPageCtrl->setCurrentWidget(costs.SalesInvoiceTS);
  QTableView &invoices = *costs.SaleInvoiceGrid;
  ASSERT_EQ(invoices.model()->rowCount(), 3);
  auto *painter = qobject_cast<TRowColours *>(invoices.itemDelegate());
  ASSERT_NE(painter, nullptr);
  // In row order: 701 is Paid and green, 702 Part Paid and orange, 703 Approved and red. The
  // painter uses the lightened form of each, so the comparison lightens them the same way.
  const QColor expected[] = {QColor(0, 128, 0), QColor(255, 128, 0), QColor(255, 0, 0)};
  // Selection and current cell are cleared first, since a selected row is painted in highlight
  // colours that would hide the status colour.
  invoices.clearSelection();
  invoices.setCurrentIndex(QModelIndex());
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(invoices.model()->index(row, 0).data().toString().toStdString());
    EXPECT_EQ(painter->Style(invoices.model()->index(row, 2)).backgroundBrush.color(), form->LightenColor(expected[row]));
  }
  // Moves the invoice cursor back to 701, because the item grid shows the items of the current
  // invoice and only 701 has an item of another job.
  costs.SaleInvoiceSP->First();
  QTableView &items = *costs.SaleInvoiceItemGrid;
  ASSERT_EQ(items.model()->rowCount(), 2);
  auto *itemPainter = qobject_cast<TRowColours *>(items.itemDelegate());
  ASSERT_NE(itemPainter, nullptr);
  items.clearSelection();
  items.setCurrentIndex(QModelIndex());
  // The first item is billed to job 501 and keeps the normal text colour; the second belongs to
  // job 502 and takes the palette's disabled text colour. Reading both from the palette keeps the
  // test independent of the theme.
  EXPECT_EQ(itemPainter->Style(items.model()->index(0, 2)).palette.color(QPalette::Text),
            QApplication::palette().color(QPalette::Active, QPalette::Text));
  EXPECT_EQ(itemPainter->Style(items.model()->index(1, 2)).palette.color(QPalette::Text),
            QApplication::palette().color(QPalette::Disabled, QPalette::Text));
}

TEST_F(JobCostsTabTest, TheSummaryShowsTheJobsEstimatesAndWhatItsLinesCostAndCharge) {
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobCostsTab &costs = *form->CostsTab;
  form->JobPageControl->setCurrentWidget(form->CostTS);
  costs.CostPageCtrl->setCurrentWidget(costs.CostDetailTS);
  // Looks a figure up by its field name and returns the text the user sees, so formatting is
  // checked along with the sum.
  const auto figure = [&costs](const char *field) { return costs.Figure(QString::fromLatin1(field))->text(); };
  EXPECT_EQ(figure("EstimatedPrice"), Money("150"));
  EXPECT_EQ(figure("EstimatedCharge"), Money("200"));
  // Labour 100 plus stock 37 gives 137, and with tax 110 + 40.70 = 150.70. The charges add up the
  // same way: 125 + 55.50 = 180.50, and 137.50 + 61.05 = 198.55 with tax.
  EXPECT_EQ(figure("TotalCost"), Money("137"));
  EXPECT_EQ(figure("TotalCostIncTax"), Money("150.7"));
  EXPECT_EQ(figure("TotalCharge"), Money("180.5"));
  EXPECT_EQ(figure("TotalChargeIncTax"), Money("198.55"));
  // Margin is charge less cost before tax, 180.50 - 137 = 43.50. Markup is that margin over cost,
  // 43.50 / 137 = 31.75 percent. A positive margin is shown in green.
  EXPECT_EQ(figure("GrossMargin"), Money("43.5"));
  EXPECT_EQ(figure("C_MarkupPercent"), QStringLiteral("31.75"));
  EXPECT_TRUE(costs.Figure(QStringLiteral("GrossMargin"))->styleSheet().contains(QStringLiteral("#008000")));
  // A line added by another window shows when the page comes back.
  Sql(QStringLiteral("INSERT INTO \"JobLabour\" (\"JobID\", \"CostExTax\", \"ChargeExTax\") VALUES (501, 100, 0)"));
  // The page has to be left and entered again, because making the current page current once more
  // emits no change signal and so would not refresh the figures.
  costs.CostPageCtrl->setCurrentWidget(costs.MaterialsTS);
  costs.CostPageCtrl->setCurrentWidget(costs.CostDetailTS);
  EXPECT_EQ(figure("TotalCost"), Money("237"));
  // The new line adds 100 of cost and no charge, so the margin becomes 180.50 - 237 = -56.50 and
  // turns red.
  EXPECT_TRUE(costs.Figure(QStringLiteral("GrossMargin"))->styleSheet().contains(QStringLiteral("#ff0000")));
}

// A stock line added in the job's edit belongs to it: Cancel undoes it,
// Save keeps it; the store's level changes at Save only.
TEST_F(JobCostsTabTest, AStockLineAddedInTheEditIsUndoneByCancelAndKeptBySave) {
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobCostsTab &costs = *form->CostsTab;
  EXPECT_EQ(Level(), QStringLiteral("8.0000"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  ASSERT_TRUE(form->NewMaterialAction->isEnabled());
  AddLine(*form, "3");
  EXPECT_EQ(costs.JobMaterialSP->RecordCount(), 2) << Said();
  EXPECT_EQ(costs.CostPageCtrl->tabText(2), QStringLiteral("Inventory (2)"));
  EXPECT_EQ(costs.MaterialTotals->Text(2), QStringLiteral("5"));
  // The line is already in the grid and in the page's count, but the store's level must stay at 8
  // until Save.
  EXPECT_EQ(Level(), QStringLiteral("8.0000"));
  Cancel(*form);
  EXPECT_EQ(Lines(), QStringLiteral("801:-2.0000"));
  EXPECT_EQ(costs.JobMaterialSP->RecordCount(), 1);

  // The same line is added again after the Cancel, so this half also shows that an undone edit
  // leaves nothing behind that disturbs the next one.
  Edit(*form);
  AddLine(*form, "3");
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"StorePositionInventory\" WHERE \"JobID\" = 501")),
            QStringLiteral("2"));
  // 8 on hand less the 3 used by the saved line.
  EXPECT_EQ(Level(), QStringLiteral("5.0000"));
}

TEST_F(JobCostsTabTest, SaveRefusesStockThePositionNoLongerHoldsAndStaysInEdit) {
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // Using 6 is possible when the line is added, since the position still holds 8. The check that
  // matters here is the one made at Save.
  AddLine(*form, "6");
  // Meanwhile the store used most of what was there.
  Sql(QStringLiteral("INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", "
                     "\"StorePositionID\", \"QtyOnHand\") VALUES (2, 31, 11, -5)"));
  // The expected message is announced before Save raises it. By now the position holds 8 - 5 = 3,
  // fewer than the 6 wanted.
  messages.Expect(TMsgDlgType::mtError,
                  QStringLiteral("There is not enough stock on hand for the inventory of this job."));
  Save(*form);
  EXPECT_EQ(form->FormState, fsEdit) << Said();
  // The refused save leaves the user's line in place, so the quantity can be corrected without
  // entering it again.
  EXPECT_EQ(form->CostsTab->JobMaterialSP->RecordCount(), 2);
  Cancel(*form);
  // 10 - 2 - 5 = 3: Cancel drops the job's line of 6, while the store's own use of 5, written
  // outside the edit, stays.
  EXPECT_EQ(Level(), QStringLiteral("3.0000"));
}

TEST_F(JobCostsTabTest, ALineIsDeletedOnlyWhenTheUserSaysYes) {
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobCostsTab &costs = *form->CostsTab;
  Edit(*form);
  // Answering No must leave the line alone, so the count is still 1 and the second try starts from
  // the same state.
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you want to delete this material?"), mrNo);
  form->DeleteMaterialAction->trigger();
  EXPECT_EQ(costs.JobMaterialSP->RecordCount(), 1);
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you want to delete this material?"), mrYes);
  form->DeleteMaterialAction->trigger();
  EXPECT_EQ(costs.JobMaterialSP->RecordCount(), 0);
  EXPECT_EQ(costs.CostPageCtrl->tabText(2), QStringLiteral("Inventory (0)"));
  Cancel(*form);
  EXPECT_EQ(Lines(), QStringLiteral("801:-2.0000"));
}

// Viewed from a job in browse, the line's panel is read-only; in edit it
// is open to a user who may change it.
TEST_F(JobCostsTabTest, ViewingALineOpensItsPanelOnlyInTheEdit) {
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  for (const bool edit : {false, true}) {
    if (edit)
      Edit(*form);
    // Both flags start at the opposite of what is expected, so the checks after the loop's dialog
    // fail if the dialog never opens and the callback never runs.
    bool enabled = !edit;
    bool noteReadOnly = edit;
    auto driver = OnNextModal<TInventoryDlg>([&](TInventoryDlg &dialog) {
      enabled = dialog.InventoryPnl->isEnabled();
      noteReadOnly = dialog.NoteMemo->isReadOnly();
      EXPECT_EQ(dialog.InventorySP->FieldByName(u"StorePositionInventoryID").AsInteger(), 801);
      dialog.TemplateCancelBtn->click();
    });
    form->CostsTab->ViewInventoryAction->trigger();
    EXPECT_EQ(enabled, edit);
    EXPECT_EQ(noteReadOnly, !edit);
  }
  Cancel(*form);
}

// The labour and additional-cost rows carry their colours; a selected
// cell stands out bold on the lightened highlight whatever its row's.
struct CostGridColourCase {
  // The object name the grid must have; it also labels failures, as both grids share one test
  // body.
  const char *grid;
  // Fetches the grid from a given tab. A plain function pointer is enough because the lambdas in
  // the table capture nothing, and it lets the table exist before any form does.
  QTableView *(*of)(TJobCostsTab &);
};
const CostGridColourCase kCostGridColours[] = {
    {"LabourGrid", [](TJobCostsTab &tab) { return tab.LabourPage->LabourGrid; }},
    {"AdditionalCostGrid", [](TJobCostsTab &tab) { return tab.AdditionalCostPage->AdditionalCostGrid; }},
};

TEST_F(JobCostsTabTest, TheLabourAndCostGridsPaintTheirRowsAndTheSelectedCellBold) {
  // The seed holds a labour line but no additional cost, so one is added to give each grid exactly
  // one row.
  Sql(QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobID\", \"Description\", \"Qty\", \"NetCost\") "
                     "VALUES (501, 'Crane hire', 1, 300)"));
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  for (const CostGridColourCase &c : kCostGridColours) {
    QTableView *grid = c.of(*form->CostsTab);
    ASSERT_EQ(grid->objectName(), QString::fromLatin1(c.grid));
    ASSERT_EQ(grid->model()->rowCount(), 1) << c.grid;
    auto *colours = qobject_cast<TRowColours *>(grid->itemDelegate());
    ASSERT_NE(colours, nullptr) << c.grid;
    const QModelIndex cell = grid->model()->index(0, 1);
    // Clears the current cell as well as the selection, so the first check sees the row's ordinary
    // style.
    grid->selectionModel()->clear();
    EXPECT_FALSE(colours->Style(cell).font.bold()) << c.grid;
    grid->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QStyleOptionViewItem selected = colours->Style(cell);
    EXPECT_TRUE(selected.font.bold()) << c.grid;
    // The expected colour is worked out from the grid's own palette and its screen's colour depth,
    // the inputs that decide how far the highlight is lightened.
    EXPECT_EQ(selected.backgroundBrush.color(),
              LightenColor(grid->palette().color(QPalette::Active, QPalette::Highlight),
                           ColorDepthClass(ScreenDepth(grid))))
        << c.grid;
    EXPECT_EQ(selected.palette.color(QPalette::Text), grid->palette().color(QPalette::WindowText)) << c.grid;
  }
}

// A form standing for the purchase invoice form: what it was opened on.
struct TCostsOpenedInvoiceFrm : QWidget, TRecordFormLink {
  explicit TCostsOpenedInvoiceFrm(QList<qint64> *opened) : m_opened(opened) {}
  void RunSearchOnOpen() override {}
  void SetPrimaryID(qint64 key) override { *m_opened << key; }
  void SetFormState(int) override {}
  void RunToolbarActionSearch(int, bool, bool) override {}
  QList<qint64> *m_opened;
};

// A stock line shows the purchase invoice that carries it; its command
// opens that invoice's form by class name, disabled while no such form is
// installed.
TEST_F(JobCostsTabTest, AStockLinesPurchaseInvoiceShowsAndOpensOnceItsFormIsThere) {
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES (1, 'Entered')
ON CONFLICT DO NOTHING;
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID")
VALUES (950, 'INV-950', 1, 13);
UPDATE "StorePositionInventory" SET "PurchaseInvoiceID" = 950 WHERE "StorePositionInventoryID" = 801;
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "StorePositionID", "JobID",
  "QtyOnHand", "DateCreated") VALUES (802, 31, 11, 501, -1, '2026-12-02');
)SQL"));
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->CostsTab->OpenInventoryPurchaseInvoiceAction->isEnabled()) << "no purchase invoice form yet";
  // The form is closed and opened again after the class is registered, so the command's state is
  // checked on a form that was opened with the class in place.
  form->close();

  QList<qint64> opened;
  // The factory captures the list by reference, so the class must be unregistered before this test
  // returns. Each form it makes deletes itself when closed.
  RegisterFormClass(QStringLiteral("TPurchaseInvoiceFrm"), [&opened] {
    auto *invoice = new TCostsOpenedInvoiceFrm(&opened);
    invoice->setAttribute(Qt::WA_DeleteOnClose);
    return invoice;
  });
  form = OpenOn(501);
  TJobCostsTab &costs = *form->CostsTab;
  ASSERT_TRUE(costs.OpenInventoryPurchaseInvoiceAction->isEnabled());
  ASSERT_TRUE(costs.JobMaterialSP->Locate(QStringLiteral("StorePositionInventoryID"), 801));
  // RecNo counts from 1 and model rows from 0.
  const int row = costs.JobMaterialSP->RecNo() - 1;
  EXPECT_EQ(costs.JobMaterialsGrid->model()->index(row, 9).data().toString(), QStringLiteral("INV-950"));
  EXPECT_EQ(costs.JobMaterialsGrid->model()->index(row, 11).data().toString(), QStringLiteral("Entered"));
  costs.OpenInventoryPurchaseInvoiceAction->trigger();
  EXPECT_EQ(opened, QList<qint64>{950});

  ASSERT_TRUE(costs.JobMaterialSP->Locate(QStringLiteral("StorePositionInventoryID"), 802));
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Purchase invoice does not exists."));
  costs.OpenInventoryPurchaseInvoiceAction->trigger();
  EXPECT_EQ(opened, QList<qint64>{950}) << "nothing opens for a line on no invoice";
  UnregisterFormClass(QStringLiteral("TPurchaseInvoiceFrm"));
  for (QWidget *w : QApplication::topLevelWidgets())
    if (dynamic_cast<TCostsOpenedInvoiceFrm *>(w))
      w->close();
}

TEST_F(JobCostsTabTest, WithoutTheChargeRightTheChargesAreHidden) {
  // The pass with charges comes first, because the row that withdraws the right stays in the
  // database for the rest of the test.
  for (const bool charges : {true, false}) {
    if (!charges) {
      // The row is built from the action's entry in sa_SecurityAction. If no such entry existed
      // the insert would add nothing, and the second pass would fail by still showing the charges.
      // It goes in before the clerk logs in.
      Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                         "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                         "WHERE a.\"FormName\" = 'TJobDetailsFrm' AND a.\"ActionName\" = 'EditChargeAction'"));
    }
    LogIn(charges ? QStringLiteral("manager") : QStringLiteral("clerk"));
    TJobDetailsFrm *form = OpenOn(501);
    ASSERT_NE(form, nullptr);
    TJobCostsTab &costs = *form->CostsTab;
    EXPECT_EQ(costs.CostPageCtrl->isTabVisible(costs.CostPageCtrl->indexOf(costs.SalesInvoiceTS)), charges);
    // isHidden is asked rather than isVisible, since a widget on a page that is not current is
    // never visible, whatever the user's rights.
    EXPECT_EQ(!costs.ChargePanel->isHidden(), charges);
    EXPECT_EQ(costs.JobMaterialsGrid->isColumnHidden(7), !charges);
    // Column 4 must stay in both passes, which shows that only the charge side of the grid depends
    // on the right.
    EXPECT_FALSE(costs.JobMaterialsGrid->isColumnHidden(4));
    form->close();
  }
}

TEST_F(JobCostsTabTest, TheChargePanelShowsTheJobsPricingWithTaxAndItsActualHours) {
  Sql(QStringLiteral("UPDATE \"Job\" SET \"FixedPrice\" = 99.99 WHERE \"JobID\" = 501"));
  TJobDetailsFrm *form = OpenOn(501);
  ASSERT_NE(form, nullptr);
  TJobChargePanel &panel = *form->CostsTab->ChargePanel;
  EXPECT_EQ(panel.objectName(), QStringLiteral("ChargeDetailPnl"));
  EXPECT_EQ(panel.EstimatedChargeEdit->text(), Money("200"));
  // No issued-to company and no tenant: no tax.
  EXPECT_EQ(panel.FixedPriceIncTaxLbl->text(), Money("99.99"));
  // The job's one labour line of 2 hours, on the panel and the labour page.
  auto *labourHours = form->CostsTab->LabourCostsTS->findChild<QLabel *>(QStringLiteral("LabourActualHourLbl"));
  ASSERT_NE(labourHours, nullptr);
  // The seeded line has 2 hours and no minutes, which must count as zero minutes.
  EXPECT_EQ(panel.ActualHourLbl->text(), QStringLiteral("2.00"));
  EXPECT_EQ(labourHours->text(), QStringLiteral("2.00"));
  // The hook the labour lines fill: both "Actual Hrs" labels.
  TMemTable labour;
  labour.AddField(QStringLiteral("Hours"), TFieldType::ftFloat);
  labour.AddField(QStringLiteral("Minutes"), TFieldType::ftInteger);
  labour.Open();
  for (const auto &[hours, minutes] : {std::pair{1, 30}, {0, 45}}) {
    labour.Append();
    labour.FieldByName(u"Hours").SetValue(hours);
    labour.FieldByName(u"Minutes").SetValue(minutes);
    labour.Post();
  }
  // 1 h 30 min and 0 h 45 min are 1.5 + 0.75 = 2.25 hours. Both labels are replaced, not added to:
  // the earlier 2.00 is gone.
  form->CostsTab->CalculateActualHours(labour);
  EXPECT_EQ(panel.ActualHourLbl->text(), QStringLiteral("2.25"));
  EXPECT_EQ(labourHours->text(), QStringLiteral("2.25"));
  EXPECT_FALSE(panel.isEnabled());
  Edit(*form);
  EXPECT_TRUE(panel.isEnabled());
  // Setting the field in the job's dataset must update the label at once, without a save. With no
  // tax the amount including tax equals the price entered.
  form->JobsSP->FieldByName(u"EstimatedPrice").SetValue(123.45);
  EXPECT_EQ(panel.EstimatedPriceIncTaxLbl->text(), Money("123.45"));
  Cancel(*form);
}

// The line dialogs' lookup lists (tax codes among them) are read once for
// the program session, not on every opening, and read again once another
// session commits a change to them.
struct JobCostsDialogListCase {
  const char *label;
  // A std::function, so each case can hold its own instantiation of TaxCodesOf behind one
  // signature.
  std::function<int()> taxCodes; // opens the dialog and counts its tax codes
};

class JobCostsDialogListTest : public JobCostsTabTest,
                               public ::testing::WithParamInterface<JobCostsDialogListCase> {};

TEST_P(JobCostsDialogListTest, ListsAreReadOnceAndFollowACommittedChange) {
  Sql(QStringLiteral("INSERT INTO \"LU_TaxCode\" (\"TaxCodeID\", \"Description\", \"Rate\") VALUES (1, 'GST', 10)"));
  TListCache &lists = TListCache::Of(*MainDM->ADOConnection);
  // Counted before the first dialog opens, so that opening's reads can be told from earlier ones.
  const int before = lists.Reads();
  EXPECT_EQ(GetParam().taxCodes(), 1);
  const int first = lists.Reads();
  // Greater rather than exactly one more, since a dialog may load several lists when it opens.
  EXPECT_GT(first, before);
  EXPECT_EQ(GetParam().taxCodes(), 1);
  // The second opening must find its lists in the cache, so the counter stands still.
  EXPECT_EQ(lists.Reads(), first);
  Sql(QStringLiteral("INSERT INTO \"LU_TaxCode\" (\"TaxCodeID\", \"Description\", \"Rate\") VALUES (2, 'Free', 0)"));
  // Until the change's notice has come (the cap only keeps a notice that
  // never comes from holding the test).
  int codes = 0;
  // Opens the dialog again on each poll until it counts two tax codes, as the notice arrives at no
  // fixed moment. The last count is kept outside the lambda, so a timeout reports what was
  // actually seen.
  QTest::qWaitFor([&codes] { return (codes = GetParam().taxCodes()) == 2; }, 60000);
  EXPECT_EQ(codes, 2);
}

// Builds the dialog without showing it and destroys it on return. The count is taken straight
// after construction, so it works only for dialogs whose constructor has already filled
// ListTaxCodeSP.
template <typename Dialog> int TaxCodesOf() {
  Dialog dialog;
  return dialog.ListTaxCodeSP->RecordCount();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, JobCostsDialogListTest,
                         ::testing::Values(JobCostsDialogListCase{"Labour", TaxCodesOf<TJobLabourDlg>},
                                           JobCostsDialogListCase{"AdditionalCost", TaxCodesOf<TJobAdditionalCostDlg>},
                                           JobCostsDialogListCase{"Stock", TaxCodesOf<TInventoryDlg>}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
