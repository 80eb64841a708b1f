// The invoice's cost-item picker on a real server: a supplier's open lines
// by kind, the owner filter that ticking sets, OK attaching inside the
// invoice's edit (its Cancel undoes it), the missing supplier, and the
// attach and remove functions refusing what the session's user may not do,
// and the job summary of a line.

#include "RecordFormFixture.h"
#include "../core/ModalDriver.h"

#include "CostItemSelectDlg.h"
#include "DataSetModel.h"
#include "ADODataSet.h"
#include "Connection.h"
#include "EditSession.h"
#include "Exceptions.h"
#include "FormRegistry.h"
#include "JobDetailsDlg.h"
#include "PurchaseInvoiceCreateJobDlg.h"
#include "ScriptedMessages.h"
#include "TestDatabase.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const char *const kCostItemData = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES
  (7, 'Harbour Supplies'), (8, 'Other Supplies'), (20, 'North Owner'), (21, 'South Owner');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID", "OwnerCompanyID") VALUES
  (60, 'North Depot', 20, 20), (61, 'South Depot', 21, 21);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "SiteID") VALUES
  (12, 1, 'North', 60), (14, 1, 'South', 61), (16, 1, 'Nowhere', NULL);
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'Raised');
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID", "JobID")
VALUES (40, 'PO40', 1, 7, 14);
INSERT INTO "LU_PurchaseInvoiceStatus" ("PurchaseInvoiceStatusID", "PurchaseInvoiceStatusDesc") VALUES (1, 'Unpaid');
INSERT INTO "PurchaseInvoice" ("PurchaseInvoiceID", "InvoiceNo", "PurchaseInvoiceStatusID", "SupplierCompanyID")
VALUES (900, 'INV-900', 1, 7), (901, 'INV-901', 1, 7), (902, 'INV-902', 1, 8), (903, 'INV-903', 1, NULL);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "Qty", "NetCost", "GrossCost", "SupplierCompanyID",
                                 "Description", "PurchaseInvoiceID")
VALUES (501, 12, 1, 50, 55, 7, 'Filters', NULL), (504, 14, 1, 20, 22, 7, 'Belts', NULL),
       (505, 12, 1, 30, 33, 8, 'Other supplier''s', NULL), (506, 12, 1, 40, 44, 7, 'Invoiced', 901),
       (507, 16, 1, 10, 11, 7, 'No site', NULL);
INSERT INTO "JobLabour" ("JobLabourID", "JobID", "Hours", "LabourHours", "CostExTax", "CostIncTax", "SupplierCompanyID")
VALUES (502, 12, 2, 2, 80, 88, 7);
INSERT INTO "Inventory" ("InventoryID", "InventoryNo", "InventoryDesc") VALUES (70, 'F-1', 'Filter');
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "JobID", "PurchaseOrderID",
                                      "QtyOrdered", "CostExTax", "CostIncTax")
VALUES (503, 70, 14, 40, 3, 30, 33);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff') ON CONFLICT DO NOTHING;
)SQL";

// Holds one open edit of an invoice for the length of a test, as the invoice form would, so that
// what the picker writes stays uncommitted until the test ends the edit.
class CostItemSelectDlgTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kCostItemData));
    LogIn(QStringLiteral("buyer"));
    // The session uses the main module's connection and begins after the login, so the picker's
    // statements run as the logged-in buyer and inside this edit.
    invoice = std::make_unique<TEditSession>();
    invoice->SetConnection(MainDM->ADOConnection);
    invoice->Begin();
  }
  void TearDown() override {
    // A test may already have rolled back, and a set-up that failed early leaves no session; both
    // cases skip the rollback.
    if (invoice && invoice->Editing())
      invoice->Rollback();
    // The session works on the main module's connection, so it goes before the base class tears
    // down.
    invoice.reset();
    RecordFormTest::TearDown();
  }
  // The picker of invoice 900 (supplier 7), loaded.
  std::unique_ptr<TCostItemSelectDlg> Picker(qint64 invoiceId = 900, qint64 supplierId = 7) {
    // The dialog is loaded but not run modally, so a test can tick lines and click its buttons
    // directly. The caller owns it, and it must not outlive the invoice session it was loaded
    // with.
    auto picker = std::make_unique<TCostItemSelectDlg>();
    picker->LoadCostItems(*invoice, invoiceId, supplierId);
    return picker;
  }
  // The lines the grid shows as "type:key" in key order.
  static QString Shown(TCostItemSelectDlg &picker) {
    // Reads through the grid's model rather than the data set alone, so lines hidden by the owner
    // filter are left out. DataSetRowOf maps a visible row back to the row that holds the values.
    QStringList lines;
    TDataSet &t = *picker.CostItemTbl;
    for (int shown = 0; shown < picker.CostItemModel->rowCount(); ++shown) {
      const int row = picker.CostItemModel->DataSetRowOf(shown);
      lines << t.ValueAt(row, t.FieldByName(u"ItemTypeID").Index()).toString() + QLatin1Char(':') +
                   t.ValueAt(row, t.FieldByName(u"PrimaryID").Index()).toString();
    }
    // Skipping two characters drops the kind and its colon, so "3:503" sorts before "1:504". This
    // relies on one-digit kinds, and the text comparison on keys of equal length.
    std::sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) { return a.mid(2) < b.mid(2); });
    return lines.join(QLatin1Char(' '));
  }
  // SetSelected acts on the current line, so the cursor has to be moved there first. A failed
  // ASSERT leaves only this helper; the calling test goes on, marked as failed.
  static void Tick(TCostItemSelectDlg &picker, qint64 key, bool ticked = true) {
    ASSERT_TRUE(picker.CostItemTbl->Locate(QStringLiteral("PrimaryID"), key));
    picker.SetSelected(ticked);
  }
  // The invoice key of each line, as the invoice's own connection sees it.
  QString InvoiceOf(TADOConnection &c) const {
    // Gives three places in the fixed order 501, 502, 503. The coalesce matters because concat_ws
    // skips nulls: without the dash an unattached line would vanish and shift the others. With
    // only the stock line attached the result is "- - 900".
    return Row(c, QStringLiteral(
                      "SELECT concat_ws(' ', (SELECT coalesce(\"PurchaseInvoiceID\"::text, '-') FROM \"JobAdditionalCost\" "
                      "WHERE \"JobAdditionalCostID\" = 501), (SELECT coalesce(\"PurchaseInvoiceID\"::text, '-') FROM "
                      "\"JobLabour\" WHERE \"JobLabourID\" = 502), (SELECT coalesce(\"PurchaseInvoiceID\"::text, '-') "
                      "FROM \"StorePositionInventory\" WHERE \"StorePositionInventoryID\" = 503)) AS v"))
        .value(QStringLiteral("v"));
  }
  std::unique_ptr<TEditSession> invoice;
};

TEST_F(CostItemSelectDlgTest, ListsTheSuppliersOpenLinesOfEveryKind) {
  auto picker = Picker();
  // Another supplier's line and a line on another invoice are not offered.
  EXPECT_EQ(Shown(*picker), QStringLiteral("1:501 2:502 3:503 1:504 1:507"));
  ASSERT_TRUE(picker->CostItemTbl->Locate(QStringLiteral("PrimaryID"), 503));
  EXPECT_EQ(picker->CostItemTbl->FieldByName(u"PurchaseOrderNo").AsString(), QStringLiteral("PO40"));
  EXPECT_EQ(picker->CostItemTbl->FieldByName(u"JobNo").AsLargeInt(), 14);
  EXPECT_EQ(picker->CostItemTbl->FieldByName(u"Description").AsString(), QStringLiteral("Filter"));
  EXPECT_FALSE(picker->CostItemTbl->FieldByName(u"Selected").AsBoolean());
  // Amounts and quantities read as on the invoice's items, whatever scale
  // each kind of line stores them in.
  const TDataSetModel &model = *picker->CostItemModel;
  // RecNo counts from one and the model's rows from zero, hence the subtraction. RowOf then turns
  // the data set's row into the visible one, the reverse of what Shown does.
  const int shown = model.RowOf(picker->CostItemTbl->RecNo() - 1);
  EXPECT_EQ(model.index(shown, model.ColumnOf(QStringLiteral("CostExTax"))).data().toString(), QStringLiteral("30.00"));
  EXPECT_EQ(model.index(shown, model.ColumnOf(QStringLiteral("Qty"))).data().toString(), QStringLiteral("3.00"));
}

TEST_F(CostItemSelectDlgTest, TickingHidesOtherOwnersUntilTheLastTickGoes) {
  auto picker = Picker();
  Tick(*picker, 501);
  EXPECT_EQ(Shown(*picker), QStringLiteral("1:501 2:502"));
  Tick(*picker, 502);
  Tick(*picker, 501, false);
  EXPECT_EQ(Shown(*picker), QStringLiteral("1:501 2:502"));
  // With no tick left there is no owner to filter by, and all five lines return.
  Tick(*picker, 502, false);
  EXPECT_EQ(Shown(*picker), QStringLiteral("1:501 2:502 3:503 1:504 1:507"));
  // A line without an owner goes only with lines without one.
  Tick(*picker, 507);
  EXPECT_EQ(Shown(*picker), QStringLiteral("1:507"));
}

TEST_F(CostItemSelectDlgTest, OkAttachesTheTickedLinesInsideTheInvoicesEdit) {
  auto picker = Picker();
  Tick(*picker, 503);
  // The click runs the OK handler without a modal loop; the outcome is then read from the dialog's
  // result.
  picker->TemplateOkBtn->click();
  EXPECT_EQ(picker->result(), int(QDialog::Accepted));
  // The main connection carries the edit, so it sees its own uncommitted change. The two dashes
  // are 501 and 502, which were offered but not ticked.
  EXPECT_EQ(InvoiceOf(*MainDM->ADOConnection), QStringLiteral("- - 900"));
  // Not committed: nobody else sees it, and the invoice's Cancel undoes it.
  auto other = Connect();
  EXPECT_EQ(InvoiceOf(*other), QStringLiteral("- - -"));
  // Ends the edit here, so TearDown finds nothing left to roll back.
  invoice->Rollback();
  EXPECT_EQ(InvoiceOf(*MainDM->ADOConnection), QStringLiteral("- - -"));
}

TEST_F(CostItemSelectDlgTest, CancelAttachesNothing) {
  auto picker = Picker();
  Tick(*picker, 501);
  Tick(*picker, 502);
  picker->TemplateCancelBtn->click();
  // Checked on the connection that carries the edit, where even an uncommitted attach would show.
  EXPECT_EQ(InvoiceOf(*MainDM->ADOConnection), QStringLiteral("- - -"));
}

TEST_F(CostItemSelectDlgTest, AnInvoiceWithoutSupplierAsksForOne) {
  // The message is announced before the call, because the answer has to be ready when the dialog
  // code asks for it.
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Please select a supplier and try again."));
  // Supplier key 0 stands for an invoice without one, as 903 is in the data. False tells the
  // caller that no line was attached.
  EXPECT_FALSE(TCostItemSelectDlg::AttachItems(nullptr, *invoice, 903, 0));
  // Comparing the whole list also proves that the message came once and nothing else was said.
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Please select a supplier and try again.")});
}

TEST_F(CostItemSelectDlgTest, NewJobOnlyForASupplierThatRaisesJobs) {
  // The seed does not set the company's CreatePO, so the action starts disabled. Each Picker()
  // call builds and loads a new dialog, which lives only to the end of its statement.
  EXPECT_FALSE(Picker()->NewJobAction->isEnabled());
  Sql(QStringLiteral("UPDATE \"Company\" SET \"CreatePO\" = true WHERE \"CompanyID\" = 7"));
  // A second picker is needed: it loads after the update, so it sees the changed flag.
  EXPECT_TRUE(Picker()->NewJobAction->isEnabled());
}

// --- the server's checks --------------------------------------------------

struct CostItemRefusalCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char *label;
  const char *denied; // an action of the invoice form the user lacks; nullptr: none
  // Run as one statement by the ordinary client, not through the picker.
  const char *sql;
  const char *state;  // the SQLSTATE expected; "" succeeds
};

// Uses the same data as the picker's tests but opens no invoice edit: each case goes straight to
// the server's functions, so a refusal cannot come from the dialog.
class CostItemRefusalTest : public RecordFormTest, public ::testing::WithParamInterface<CostItemRefusalCase> {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kCostItemData));
  }
};

TEST_P(CostItemRefusalTest, TheServerDecidesForTheSessionsUser) {
  const CostItemRefusalCase &c = GetParam();
  // Only the invoice form's rights count: the job and stock forms' are
  // refused.
  auto client = OrdinaryClient(QStringLiteral("clerk"), QStringLiteral("Clerk#2026"),
                               {QStringLiteral("TJobDetailsFrm"), QStringLiteral("TInventoryDetailsFrm"),
                                QStringLiteral("TPurchaseOrderDetailsFrm")});
  // The refusal is added after the client has logged in, so these cases hold only if the server
  // looks up the right when the function is called. A null action leaves the invoice form's rights
  // as they are.
  if (c.denied)
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = 'TPurchaseInvoiceFrm' AND a.\"ActionName\" = $1"),
        {Text(QString::fromLatin1(c.denied))});
  // FailureState gives an empty text on success, so cases that should succeed and cases that
  // should fail share this one comparison.
  EXPECT_EQ(FailureState(*client, QString::fromUtf8(c.sql)), QString::fromLatin1(c.state));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CostItemRefusalTest,
    ::testing::Values(
        CostItemRefusalCase{"attach_cost", nullptr, R"(SELECT "PurchaseInvoice_AddAdditionalCost"(900, 501))", ""},
        CostItemRefusalCase{"attach_labour", nullptr, R"(SELECT "PurchaseInvoice_AddLabour"(900, 502))", ""},
        CostItemRefusalCase{"attach_stock", nullptr, R"(SELECT "PurchaseInvoice_AddStorePositionInventory"(900, 503))", ""},
        CostItemRefusalCase{"attach_without_right", "AttachInvoiceItemAction",
                            R"(SELECT "PurchaseInvoice_AddAdditionalCost"(900, 501))", "42501"},
        CostItemRefusalCase{"list_without_right", "AttachInvoiceItemAction",
                            R"(SELECT * FROM "PurchaseInvoice_ListCostLine_BySupplier"(7))", "42501"},
        CostItemRefusalCase{"another_suppliers_line", nullptr, R"(SELECT "PurchaseInvoice_AddAdditionalCost"(900, 505))",
                            "23514"},
        CostItemRefusalCase{"line_on_another_invoice", nullptr,
                            R"(SELECT "PurchaseInvoice_AddAdditionalCost"(900, 506))", "23514"},
        CostItemRefusalCase{"stock_of_another_suppliers_invoice", nullptr,
                            R"(SELECT "PurchaseInvoice_AddStorePositionInventory"(902, 503))", "23514"},
        CostItemRefusalCase{"invoice_without_supplier", nullptr,
                            R"(SELECT "PurchaseInvoice_AddAdditionalCost"(903, 501))", "23514"},
        CostItemRefusalCase{"remove", nullptr, R"(SELECT "PurchaseInvoice_RemoveCost"(506))", ""},
        CostItemRefusalCase{"remove_without_right", "DeleteCostAction", R"(SELECT "PurchaseInvoice_RemoveCost"(506))",
                            "42501"},
        // Editing an attached line is the job's to allow, as anywhere else.
        CostItemRefusalCase{"edit_without_the_jobs_rights", "EditCostAction",
                            R"(UPDATE "JobLabour" SET "Comment" = 'x' WHERE "JobLabourID" = 502)", "42501"}),
    [](const auto &info) { return std::string(info.param.label); });

// The job summary of the focused line comes and goes as often as asked.
TEST_F(CostItemSelectDlgTest, TheJobSummaryOfALineShowsItsJob) {
  // The summary dialog is opened through its registered class, so it has to be registered before
  // the action runs.
  RegisterInvoiceJobDialogs();
  auto picker = Picker();
  ASSERT_TRUE(picker->CostItemTbl->Locate(QStringLiteral("PrimaryID"), 504));
  // The second round shows that closing the first dialog leaves the picker able to open another.
  // The caller's name starts empty in each round, so a dialog that did not open fails the
  // comparison.
  for (int time = 0; time < 2; ++time) {
    QString caller;
    // Set before the trigger, because the modal dialog blocks until something closes it. The
    // driver is kept in a variable so that it is still alive when the dialog opens.
    const auto driver = OnNextModal<TJobDetailsDlg>([&caller](TJobDetailsDlg &d) {
      caller = d.Shown(QStringLiteral("CallerName"));
      d.TemplateOkBtn->click();
    });
    picker->JobDetailAction->trigger();
    EXPECT_EQ(caller, QStringLiteral("South"));
  }
  // Takes both classes out again, so they do not stay registered for later tests.
  for (const char *dialog : {"TJobDetailsDlg", "TPurchaseInvoiceCreateJobDlg"})
    UnregisterFormClass(QString::fromLatin1(dialog));
}

TEST_F(CostItemSelectDlgTest, NothingBeforeLogin) {
  // The connection is open but no user has logged in on it, so the server has no user whose rights
  // it could check.
  auto client = ClientNotLoggedIn();
  // Any failure counts here, whatever its state; the statement is printed so that the failing one
  // can be told apart.
  for (const char *sql : {R"(SELECT * FROM "PurchaseInvoice_ListCostLine_BySupplier"(7))",
                          R"(SELECT "PurchaseInvoice_AddLabour"(900, 502))", R"(SELECT "PurchaseInvoice_RemoveLabour"(502))",
                          R"(SELECT "PurchaseInvoice_CheckSupplierCreatePOStatus"(7))"})
    EXPECT_FALSE(FailureState(*client, QString::fromUtf8(sql)).isEmpty()) << sql;
}

} // namespace
