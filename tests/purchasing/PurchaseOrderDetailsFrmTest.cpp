// The purchase order form on a real server: a new order's defaults, the
// save's checks of its lines, Edit refused for a locked order or a job
// being edited, the order handed to the accounting package only after its
// commit (and kept as sent by the next Edit), Cancel Purchase Order, its
// authors' comments, and the labour footer's time.

#include "RecordFormFixture.h"
#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "DataSetModel.h"
#include "Connection.h"
#include "DMMain.h"
#include "DlgInventory.h"
#include "DlgPurchaseOrderItem.h"
#include "DlgTransmission.h"
#include "FieldMoney.h"
#include "FrmPurchaseOrderDetails.h"
#include "GridStrip.h"
#include "JobAdditionalCostDlg.h"
#include "JobLineDialogs.h"
#include "JobLabourDlg.h"
#include "NotificationsView.h"
#include "Purchasing.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every suite below builds on this fixture, directly or through another one. It seeds order 40 of
// supplier 7 for job 12 with two service lines, and the tests then drive the form's own actions.
// Results are judged on two sides: the form's datasets, which already hold unsaved changes, and
// Scalar, which sees only what has been committed.
class PurchaseOrderDetailsFrmTest : public RecordFormTest {
protected:
  // The base fixture comes first, then the rows, the form classes and the login, so that a test
  // can open the form at once. The keys are fixed because the tests name them. Companies 7 and 9
  // share CompTypeID 3, which makes 9 usable as another supplier; 8 is the only one with
  // CompTypeID 6, and a new order is expected to take it as its entity.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate") VALUES (1, 'GST', 10);
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (12, 1, 'Caller');
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (7, 'Harbour Supplies'), (8, 'Tavimor Holdings'),
  (9, 'Other Supplies');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (1, 7, 3), (2, 8, 6), (3, 9, 3);
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'Raised'), (3, 'Cancelled');
INSERT INTO "PurchaseOrder" ("PurchaseOrderID", "PurchaseOrderNo", "PurchaseOrderStatusID", "SupplierCompanyID", "JobID")
VALUES (40, '40', 1, 7, 12);
INSERT INTO "JobAdditionalCost" ("JobAdditionalCostID", "JobID", "Qty", "NetCost", "GrossCost", "SupplierCompanyID",
                                 "PurchaseOrderID")
VALUES (401, 12, 1, 50, 55, 7, 40), (402, 12, 2, 20, 22, 7, 40);
)SQL"));
    RegisterPurchasingForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  // The registration is taken back before the base fixture is torn down, the reverse of SetUp.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TPurchaseOrderDetailsFrm"));
    RecordFormTest::TearDown();
  }
  // Opens the form on a seeded order, 40 unless a test names another. Callers assert that the
  // result is not null before they use it, so a form that failed to open ends the test there.
  TPurchaseOrderDetailsFrm *Order(qint64 key = 40) {
    return Open<TPurchaseOrderDetailsFrm>(QStringLiteral("TPurchaseOrderDetailsFrm"), key);
  }
  // The messages so far as one line, streamed into the assertions: when a save or an edit is
  // refused, the failure then prints the reason the form gave.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Reads the form's current record, not the table, so a default or a typed value is seen before
  // any save.
  QString Field(TPurchaseOrderDetailsFrm &form, const char16_t *field) const {
    return form.PurchaseOrderDetailsSP->FieldByName(field).AsString();
  }
  // The order's status and the keys of the service lines that still name it, such as "1 services
  // 401,402". The coalesce matters: string_agg over no rows is NULL, and concatenating NULL would
  // blank the status too; with it an order without lines reads "3 services -".
  QString OrderState() const {
    return Scalar(QStringLiteral(
        "SELECT o.\"PurchaseOrderStatusID\" || ' services ' || coalesce((SELECT string_agg(c.\"JobAdditionalCostID\"::text, "
        "',' ORDER BY c.\"JobAdditionalCostID\") FROM \"JobAdditionalCost\" c WHERE c.\"PurchaseOrderID\" = 40), '-') "
        "FROM \"PurchaseOrder\" o WHERE o.\"PurchaseOrderID\" = 40"));
  }
};

// New is started from the open order 40. The defaults are read while the form is still inserting,
// then an empty order is refused and finally cancelled, which must leave no row behind.
TEST_F(PurchaseOrderDetailsFrmTest, ANewOrderIsNumberedByItsKeyRaisedAndForTheOnlyEntity) {
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // The key exists before the first save, and the order's number is built from it. It is kept in a
  // local because the last query still needs it after the Cancel.
  const qint64 key = form->PrimaryID;
  // Order 40 was inserted with an explicit key, so a generated one has to lie beyond it.
  EXPECT_GT(key, 40);
  EXPECT_EQ(Field(*form, u"PurchaseOrderNo"), QString::number(key));
  EXPECT_EQ(Field(*form, u"PurchaseOrderStatusID"), QStringLiteral("1"));
  EXPECT_FALSE(form->PurchaseOrderDetailsSP->FieldByName(u"Paid").AsBoolean());
  EXPECT_EQ(Field(*form, u"EntityCompanyID"), QStringLiteral("8"));

  // Nothing on it: it is not saved, and says why.
  messages.Expect(TMsgDlgType::mtError,
                  QStringLiteral("Please fix the following error and try again;\r\n\r\n- Please enter at least one "
                                 "Service and Materials, Inventory or Labour\r\n"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsInsert);
  // One refused save gives one message, with the form left inserting so that the user can go on.
  EXPECT_EQ(messages.Texts().size(), 1) << Said();
  EXPECT_EQ(messages.Last(),
            QStringLiteral("Please fix the following error and try again;\r\n\r\n- Please enter at least one Service "
                           "and Materials, Inventory or Labour\r\n"));
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"PurchaseOrder\" WHERE \"PurchaseOrderID\" = $1"),
                   {Int(key)}),
            QStringLiteral("0"));
}

// One grid column to check. The label becomes part of the test's name, so it may hold only
// letters, digits and underscores; grid is the view's object name, caption the expected header and
// shown the expected text in the first row.
struct PurchaseOrderColumnCase {
  const char *label;
  const char *grid;
  const char *field;
  const char *caption;
  const char *shown;
};

// TEST_P needs both bases: the first brings the server, the seeded order and the login, the second
// hands over the case.
class PurchaseOrderColumnTest : public PurchaseOrderDetailsFrmTest,
                                public ::testing::WithParamInterface<PurchaseOrderColumnCase> {};

// Each line of order 40 names what it refers to by name, in a column of
// its own: the stock item ordered (not the line's notes, which have theirs),
// the service and cost types, the tax code, the account and the contact.
TEST_P(PurchaseOrderColumnTest, EachGridNamesWhatItsLinesReferTo) {
  const PurchaseOrderColumnCase &c = GetParam();
  Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc") VALUES (21, 'Air conditioning');
INSERT INTO "LU_CostType" ("CostTypeID", "CostTypeDesc") VALUES (31, 'Materials');
INSERT INTO "Account" ("AccountID", "AccountCode", "AccountDescription") VALUES (51, '6100', 'Repairs');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES (61, 7, 'Dana', 'Ward');
INSERT INTO "Inventory" ("InventoryID", "InventoryNo", "InventoryDesc", "CostPerItem") VALUES (71, 'FLT-1', 'Pleated filter', 18.50);
UPDATE "JobAdditionalCost" SET "ServiceTypeID" = 21, "CostTypeID" = 31 WHERE "JobAdditionalCostID" = 401;
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "PurchaseOrderID", "QtyOrdered",
                                      "QtyOnHand", "Notes", "TaxCodeID", "AccountID", "ServiceTypeID", "DateCreated")
VALUES (81, 71, 40, 4, 0, 'Back order', 1, 51, 21, '2026-11-02');
INSERT INTO "JobLabour" ("JobLabourID", "JobID", "CompanyContactID", "PurchaseOrderID", "LabourDate")
VALUES (91, 12, 61, 40, '2026-11-02');
INSERT INTO "PurchaseOrderItem" ("PurchaseOrderItemID", "PurchaseOrderID", "CostDate", "Description", "Qty",
                                 "ServiceTypeID", "CostTypeID") VALUES (95, 40, '2026-11-02', 'Filters', 1, 21, 31);
)SQL"));
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  auto *grid = form->findChild<QTableView *>(QString::fromLatin1(c.grid));
  ASSERT_NE(grid, nullptr);
  auto *model = qobject_cast<TDataSetModel *>(grid->model());
  ASSERT_NE(model, nullptr);
  // Asked before any cell is read: with no rows the index would be invalid and its text empty,
  // which would look like a wrong name rather than a missing line.
  ASSERT_EQ(model->rowCount() > 0, true);
  // The column is found by its field and not by its position, so moving columns about does not
  // break the test. A negative result means that the grid has no such column.
  const int column = model->ColumnOf(QString::fromLatin1(c.field));
  ASSERT_GE(column, 0);
  EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), QString::fromLatin1(c.caption));
  EXPECT_EQ(model->index(0, column).data().toString(), QString::fromLatin1(c.shown));
}

// Most names are one field of the row referred to, but two are put together: account 51 shows its
// code and description as "6100 - Repairs", and contact 61 both names as "Dana Ward".
INSTANTIATE_TEST_SUITE_P(
    Lines, PurchaseOrderColumnTest,
    ::testing::Values(
        PurchaseOrderColumnCase{"ServiceType", "ServiceGrid", "ServiceTypeID", "Service Type", "Air conditioning"},
        PurchaseOrderColumnCase{"CostType", "ServiceGrid", "CostTypeID", "Type", "Materials"},
        PurchaseOrderColumnCase{"StockItem", "InventoryGrid", "InventoryID", "Item Description", "Pleated filter"},
        PurchaseOrderColumnCase{"StockNotes", "InventoryGrid", "Notes", "Notes", "Back order"},
        PurchaseOrderColumnCase{"StockTaxCode", "InventoryGrid", "TaxCodeID", "Tax Code", "GST"},
        PurchaseOrderColumnCase{"StockAccount", "InventoryGrid", "AccountID", "Account", "6100 - Repairs"},
        PurchaseOrderColumnCase{"StockServiceType", "InventoryGrid", "ServiceTypeID", "Service Type",
                                "Air conditioning"},
        PurchaseOrderColumnCase{"LabourContact", "LabourGrid", "CompanyContactID", "Contact", "Dana Ward"},
        PurchaseOrderColumnCase{"ItemServiceType", "ItemGrid", "ServiceTypeID", "Service Type", "Air conditioning"},
        PurchaseOrderColumnCase{"ItemCostType", "ItemGrid", "CostTypeID", "Type", "Materials"}),
    [](const auto &info) { return std::string(info.param.label); });

// Four faulty lines but only two kinds of fault: 403 and 405 name no supplier, 404 and 406 name 9
// where the order has 7. Each kind must be reported once, not once for each line.
TEST_F(PurchaseOrderDetailsFrmTest, ServiceSuppliersAreNamedOnceEach) {
  Sql(QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"JobID\", \"Qty\", "
                     "\"SupplierCompanyID\", \"PurchaseOrderID\") VALUES (403, 12, 1, NULL, 40), (404, 12, 1, 9, 40), "
                     "(405, 12, 1, NULL, 40), (406, 12, 1, 9, 40)"));
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  Save(*form);
  // The refused save leaves the order in edit with its faults, so the test has to end with a
  // Cancel.
  EXPECT_EQ(form->FormState, fsEdit);
  // Comparing the whole list also proves that both faults came in a single message.
  EXPECT_EQ(messages.Texts(),
            QStringList{QStringLiteral("Please fix the following error and try again;\r\n\r\n- All service supplier "
                                       "must be specified\r\n- One or more service supplier is invalid. Service "
                                       "supplier must be the same as this purchase order supplier\r\n")});
  Cancel(*form);
}

// A supplier picked for the order becomes its service lines' supplier, so
// the lines that named none or another one no longer stop the save.
TEST_F(PurchaseOrderDetailsFrmTest, APickedSupplierBecomesTheSupplierOfEveryServiceLine) {
  // Together with the seeded 401 and 402 the order now has two lines of its own supplier, one
  // without a supplier and one of another.
  Sql(QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"JobID\", \"Qty\", "
                     "\"SupplierCompanyID\", \"PurchaseOrderID\") VALUES (403, 12, 1, NULL, 40), (404, 12, 1, 9, 40)"));
  const QString lines = QStringLiteral("SELECT string_agg(coalesce(\"SupplierCompanyID\"::text, '-'), ',' ORDER BY "
                                       "\"JobAdditionalCostID\") FROM \"JobAdditionalCost\" WHERE \"PurchaseOrderID\" = 40");
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Opening the order with Edit(*form) is followed by the dataset's own Edit before a field is
  // set; the other tests that type into the order's fields do the same.
  form->PurchaseOrderDetailsSP->Edit();
  form->PurchaseOrderDetailsSP->FieldByName(u"SupplierCompanyID").SetValue(9);
  // Picking the supplier has stored nothing yet: the committed lines are still the old ones until
  // the order is saved.
  EXPECT_EQ(Scalar(lines), QStringLiteral("7,7,-,9"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The change reaches all four lines, those that already had supplier 7 as well as the empty and
  // the foreign one.
  EXPECT_EQ(Scalar(lines), QStringLiteral("9,9,9,9"));
  EXPECT_EQ(Field(*form, u"SupplierCompanyID"), QStringLiteral("9"));
}

// One setting of the option on a paid or unpaid order. newEnabled is what New shows in browse,
// supplierInEdit what the supplier combo shows once the order is being edited.
struct PurchaseOrderFromJobCase {
  const char *label;
  const char *option; // POFromJobOnly; nullptr: empty
  bool paid;          // the order finalised
  bool newEnabled;
  bool supplierInEdit;
};

class PurchaseOrderFromJobTest : public PurchaseOrderDetailsFrmTest,
                                 public ::testing::WithParamInterface<PurchaseOrderFromJobCase> {};

// Two rules meet here. New in browse depends on the option alone; the supplier in edit is closed
// only when the order is paid and the option also keeps orders to jobs.
TEST_P(PurchaseOrderFromJobTest, OrdersAreRaisedFromJobsOnlyUnlessTheOptionIsFalse) {
  const PurchaseOrderFromJobCase &c = GetParam();
  // The option and the paid flag are both written before the form opens, since its state is read
  // straight after opening.
  SetOption(QStringLiteral("POFromJobOnly"), c.option ? QString::fromLatin1(c.option) : QString());
  if (c.paid)
    Sql(QStringLiteral("UPDATE \"PurchaseOrder\" SET \"Paid\" = true WHERE \"PurchaseOrderID\" = 40"));
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->NewAction->isEnabled(), c.newEnabled);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // While an order is being edited New is off whatever the option says, so the case's value
  // applies to browse only.
  EXPECT_FALSE(form->NewAction->isEnabled());
  EXPECT_EQ(form->SupplierLuCmb->isEnabled(), c.supplierInEdit);
  Cancel(*form);
}

// Only a spelling of false opens New, in capitals or not; no value at all counts like true. In the
// last two cases the order is paid: with "true" the supplier is closed in edit, with "false" it
// stays open.
INSTANTIATE_TEST_SUITE_P(
    Options, PurchaseOrderFromJobTest,
    ::testing::Values(PurchaseOrderFromJobCase{"empty", nullptr, false, false, true},
                      PurchaseOrderFromJobCase{"true", "True", false, false, true},
                      PurchaseOrderFromJobCase{"false_in_capitals", "FALSE", false, true, true},
                      PurchaseOrderFromJobCase{"finalised_order_from_jobs_only", "true", true, false, false},
                      PurchaseOrderFromJobCase{"finalised_order_any_supplier", "false", true, true, true}),
    [](const auto &info) { return std::string(info.param.label); });

// The order's notifications, the supplier's mail among them, counted on
// their tab and sent again from it; its supplier, entity and job open from
// their captions when the order names them.
TEST_F(PurchaseOrderDetailsFrmTest, TheOrdersNotificationsAreListedAndSentAgain) {
  // Three notifications: 71 of this order failed with an error, 72 of this order went out, and 73
  // belongs to order 41. The tab must count 2, leaving 73 out.
  Sql(QStringLiteral("INSERT INTO \"JobNotification\" (\"JobNotificationID\", \"PurchaseOrderID\", \"DateSent\", "
                     "\"NotificationSubject\", \"Error\") VALUES (71, 40, '2026-03-01', 'Purchase Order 40', "
                     "'mailbox full'), (72, 40, '2026-03-02', 'Purchase Order 40', NULL), "
                     "(73, 41, '2026-03-02', 'Purchase Order 41', NULL)"));
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  TNotificationsView &page = *form->NotificationsPage;
  QTabWidget *pages = form->DetailsPageControl;
  // The caption is read before the test brings the page forward, so the count must not depend on
  // the user opening the tab.
  EXPECT_EQ(pages->tabText(pages->indexOf(page.TabPage())), QStringLiteral("Notifications (2)"));
  pages->setCurrentWidget(page.TabPage());
  ASSERT_EQ(page.JobNotificationSP->RecordCount(), 2);
  // Sending again works on the current record, so the failed notification has to be located first.
  ASSERT_TRUE(page.JobNotificationSP->Locate(QStringLiteral("JobNotificationID"), 71));
  page.SendNotificationAction->trigger();
  // Sending again clears DateSent and the error, which puts 71 back to unsent: its line turns from
  // "f mailbox full" to "t -". The query covers the whole table to show that 72 and 73 keep their
  // dates.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat_ws(' ', \"JobNotificationID\", \"DateSent\" IS NULL, "
                                  "coalesce(\"Error\", '-')), ',' ORDER BY \"JobNotificationID\") FROM \"JobNotification\"")),
            QStringLiteral("71 t -,72 f -,73 f -"));

  // The forms the captions open, as the program registers them.
  for (const char *opened : {"TCompanyDetailsFrm", "TJobDetailsFrm"})
    RegisterFormClass(QString::fromLatin1(opened), [] { return nullptr; });
  // The links are only asked whether they are enabled, so factories that return no form are
  // enough. Supplier 7 and job 12 are set on order 40; its entity was never filled in, and that
  // caption therefore stays dead although its form class is registered.
  EXPECT_TRUE(form->LinkEnabled(QStringLiteral("SupplierLbl")));
  EXPECT_TRUE(form->LinkEnabled(QStringLiteral("JobLbl")));
  EXPECT_FALSE(form->LinkEnabled(QStringLiteral("EntityLbl")));
  // The fixture's TearDown takes back the order form only, so classes a test registers itself are
  // its own to remove.
  for (const char *opened : {"TCompanyDetailsFrm", "TJobDetailsFrm"})
    UnregisterFormClass(QString::fromLatin1(opened));
}

// A service line's pop-up opens its job, and its purchase invoice once it
// has one.
TEST_F(PurchaseOrderDetailsFrmTest, AServiceLinesMenuOpensItsJobAndItsInvoice) {
  Sql(QStringLiteral("UPDATE \"JobAdditionalCost\" SET \"PurchaseInvoiceID\" = 5 WHERE \"JobAdditionalCostID\" = 402"));
  QStringList opened;
  // Each factory just notes its class name and returns no form, so the test sees what was asked
  // for without building the real forms. The lambdas hold a reference to the local list, which is
  // why both classes must be unregistered before the test returns.
  for (const char *name : {"TJobDetailsFrm", "TPurchaseInvoiceFrm"})
    RegisterFormClass(QString::fromLatin1(name), [&opened, name] {
      opened << QString::fromLatin1(name);
      return nullptr;
    });
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  // The menu's actions follow the current line: moving from 401 to 402 is all it takes to enable
  // the invoice.
  ASSERT_TRUE(form->PurchaseOrderServiceSP->Locate(QStringLiteral("JobAdditionalCostID"), 401));
  EXPECT_TRUE(form->OpenServiceJobAction->isEnabled());
  EXPECT_FALSE(form->OpenServiceInvoiceAction->isEnabled());
  form->OpenServiceJobAction->trigger();
  ASSERT_TRUE(form->PurchaseOrderServiceSP->Locate(QStringLiteral("JobAdditionalCostID"), 402));
  EXPECT_TRUE(form->OpenServiceInvoiceAction->isEnabled());
  form->OpenServiceInvoiceAction->trigger();
  // Comparing the full list checks the order of the two and that each trigger opened exactly one
  // form.
  EXPECT_EQ(opened, (QStringList{QStringLiteral("TJobDetailsFrm"), QStringLiteral("TPurchaseInvoiceFrm")}));
  for (const char *name : {"TJobDetailsFrm", "TPurchaseInvoiceFrm"})
    UnregisterFormClass(QString::fromLatin1(name));
}

// The lock carries the name of the logged-in user herself, and Edit is refused all the same: any
// holder blocks, one's own name included.
TEST_F(PurchaseOrderDetailsFrmTest, EditIsRefusedForAnOrderSomeoneHolds) {
  Sql(QStringLiteral("UPDATE \"PurchaseOrder\" SET \"RecordLockedBy\" = 'alice' WHERE \"PurchaseOrderID\" = 40"));
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  // Announced before Edit, because the message comes up while Edit is still running.
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not edit record, record is edited by alice."));
  Edit(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(messages.Last(), QStringLiteral("Can not edit record, record is edited by alice."));
}

// Here the order itself is free, but its job 12 is held by a second user on a connection of his
// own. The refusal has to name both the job and the user.
TEST_F(PurchaseOrderDetailsFrmTest, EditIsRefusedWhileAJobOfTheOrderIsEdited) {
  TMainDM *bob = LoginAs(QStringLiteral("bob"));
  // The lock lasts as long as this transaction, so it must stay open while the first Edit is
  // tried; the rollback further down is what frees the job.
  bob->ADOConnection->BeginTrans();
  bob->ADOConnection->Exec(QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Job', 12)"));
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  const QString refusal = QStringLiteral("Can not edit record, record is being edited by:\r\nJob No : 12     User : bob");
  messages.Expect(TMsgDlgType::mtInformation, refusal);
  Edit(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(messages.Last(), refusal);
  bob->ADOConnection->RollbackTrans();
  // The same form is asked again without being reopened, so the locks must be checked anew at each
  // Edit.
  Edit(*form);
  EXPECT_EQ(form->FormState, fsEdit) << Said();
  Cancel(*form);
}

// Two rounds on one form: the first edit is open and its save sends the order, the second edit
// finds it sent and closes its fields. DetailPnl is checked in both rounds, so the second result
// can not come from a panel that was disabled all along.
TEST_F(PurchaseOrderDetailsFrmTest, TheOrderGoesToThePackageAfterItsCommitAndIsThenKeptAsSent) {
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("2"));
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_TRUE(form->DetailPnl->isEnabled());
  form->PurchaseOrderDetailsSP->Edit();
  form->PurchaseOrderDetailsSP->FieldByName(u"Notes").SetValue(QStringLiteral("Deliver by noon"));
  // The package is asked on the main connection: it finds the order only
  // once the save has committed it.
  const auto closeOnFailure = OnNextModal<TTransmissionDlg>([](TTransmissionDlg &d) {
    // Only a transmission that has ended in failure is dismissed here. That lets Save return, so
    // the queries below report the failure instead of the test waiting on an open dialog.
    if (d.Finished() && !d.Succeeded())
      d.TemplateOkBtn->click();
  });
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Result\" FROM \"WebServiceLog\" WHERE \"FormCaption\" = "
                                  "'Purchase Order Details' AND \"ActionName\" = 'Create Purchase Order' "
                                  "AND \"RecordID\" = 40")),
            QStringLiteral("0"));
  // Exactly one outgoing message: a single save must not send the order twice.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"WebServiceOutgoing\" WHERE \"Operation\" = "
                                  "'CreatePurchaseOrder' AND \"RecordID\" = 40")),
            QStringLiteral("1"));

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Edit itself is still allowed for a sent order; what changes is that its fields, its notes and
  // its stock grid no longer take input, while the grid still selects whole rows.
  EXPECT_TRUE(form->Transmitted());
  EXPECT_FALSE(form->DetailPnl->isEnabled());
  EXPECT_TRUE(form->NotesMemo->isReadOnly());
  EXPECT_EQ(form->InventoryGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(form->InventoryGrid->selectionBehavior(), QAbstractItemView::SelectRows);
  Cancel(*form);
}

// One state of order 40, made by setUp before the form opens, and whether Cancel Purchase Order is
// then on offer.
struct PurchaseOrderCancelPOCase {
  const char *label;
  const char *setUp; // SQL run as the owner; nullptr: none
  bool enabled;
};

class PurchaseOrderCancelPOTest : public PurchaseOrderDetailsFrmTest,
                                  public ::testing::WithParamInterface<PurchaseOrderCancelPOCase> {};

TEST_P(PurchaseOrderCancelPOTest, IsOfferedForAStandingOrderWithoutInvoicedLines) {
  const PurchaseOrderCancelPOCase &c = GetParam();
  if (c.setUp)
    Sql(QString::fromLatin1(c.setUp));
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->CancelPOAction->isEnabled(), c.enabled);
}

// One invoiced line of the two is enough to withdraw the action. The last statement has no WHERE
// because order 40 is the only one in this suite.
INSTANTIATE_TEST_SUITE_P(
    Orders, PurchaseOrderCancelPOTest,
    ::testing::Values(
        PurchaseOrderCancelPOCase{"standing_order", nullptr, true},
        PurchaseOrderCancelPOCase{"invoiced_line",
                                  "UPDATE \"JobAdditionalCost\" SET \"PurchaseInvoiceID\" = 5 "
                                  "WHERE \"JobAdditionalCostID\" = 402",
                                  false},
        PurchaseOrderCancelPOCase{"cancelled_order", "UPDATE \"PurchaseOrder\" SET \"PurchaseOrderStatusID\" = 3",
                                  false}),
    [](const auto &info) { return std::string(info.param.label); });

// The question is answered twice, No and then Yes, on the same form. The No must leave both the
// status and the lines as they were, which also gives the starting point for the Yes.
TEST_F(PurchaseOrderDetailsFrmTest, CancelPurchaseOrderWithoutAPackageCancelsAndRemovesTheServiceLines) {
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  messages.Expect(QStringLiteral("Are you sure you want to cancel this purchase order, this will remove all service "
                                 "and materials aswell?"),
                  mrNo);
  form->CancelPOAction->trigger();
  EXPECT_EQ(OrderState(), QStringLiteral("1 services 401,402"));
  // The start of the question is enough to match it; the full wording was already checked in the
  // first round.
  messages.Expect(QStringLiteral("Are you sure you want to cancel this purchase order"), mrYes);
  form->CancelPOAction->trigger();
  // Status 3 and no line that still names the order. The action then goes off by itself, without
  // the form being reopened.
  EXPECT_EQ(OrderState(), QStringLiteral("3 services -"));
  EXPECT_FALSE(form->CancelPOAction->isEnabled());
  EXPECT_EQ(form->FormState, fsBrowse);
}

TEST_F(PurchaseOrderDetailsFrmTest, EmailToSupplierMailsTheSavedOrderOnceAndNamesASupplierWithoutAnAddress) {
  // Counts the order's notifications with their recipient and attachment: "0 -" for none, or "1
  // address document". The inner joins mean that a notification lacking either a recipient or a
  // document is not counted.
  const QString queued = QStringLiteral(
      "SELECT count(*) || ' ' || coalesce(string_agg(r.\"EmailAddress\" || ' ' || d.\"DocumentName\", ','), '-') "
      "FROM \"JobNotification\" n "
      "JOIN \"JobNotificationRecipient\" r ON r.\"JobNotificationID\" = n.\"JobNotificationID\" "
      "JOIN \"JobNotificationAttachment\" a ON a.\"JobNotificationID\" = n.\"JobNotificationID\" "
      "JOIN \"Document\" d ON d.\"DocumentID\" = a.\"DocumentID\" WHERE n.\"PurchaseOrderID\" = 40");
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->SendToSupplierAction->isEnabled());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // An order being edited is not mailed as it stands.
  EXPECT_FALSE(form->SendToSupplierAction->isEnabled());
  form->PurchaseOrderDetailsSP->Edit();
  form->PurchaseOrderDetailsSP->FieldByName(u"Notes").SetValue(QStringLiteral("Deliver by noon"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Saving alone must not mail anything; that is left to the action.
  EXPECT_EQ(Scalar(queued), QStringLiteral("0 -"));

  // Supplier 7 has no address row yet. The refusal names the supplier, and the query after it
  // shows that no half-made notification stays behind.
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Harbour Supplies email address is not specified."));
  form->SendToSupplierAction->trigger();
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Harbour Supplies email address is not specified.")});
  EXPECT_EQ(Scalar(queued), QStringLiteral("0 -"));

  // The address is added while the form stays open, and the next send finds it, so it has to be
  // looked up when the mail is sent and not when the order is opened.
  Sql(QStringLiteral("INSERT INTO \"CompanyAddress\" (\"CompanyAddressID\", \"CompanyID\", \"EmailAddress\", "
                     "\"MainAddress\") VALUES (70, 7, 'office@harbour.test', true)"));
  messages.Expect(TMsgDlgType::mtInformation,
                  QStringLiteral("Purchase order notification to supplier sent successfully."));
  form->SendToSupplierAction->trigger();
  EXPECT_EQ(messages.Last(), QStringLiteral("Purchase order notification to supplier sent successfully."));
  EXPECT_EQ(Scalar(queued), QStringLiteral("1 office@harbour.test Purchase Order 40.txt"));
  // The document is stored as bytes, hence convert_from before the LIKE. It must hold the note
  // typed in the edit above, which proves that the mail carries the saved order. Without a WHERE
  // the query relies on this being the only attachment.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT convert_from(d.\"Document\", 'UTF8') LIKE '%Deliver by noon%' FROM "
                                  "\"JobNotificationAttachment\" a JOIN \"Document\" d ON d.\"DocumentID\" = "
                                  "a.\"DocumentID\"")),
            QStringLiteral("t"));
}

TEST_F(PurchaseOrderDetailsFrmTest, EmailToSupplierIsOnlyForUsersWithItsRight) {
  // Without this row the same user has the action, as the previous test shows, so the row alone
  // takes it away.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT 1, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a WHERE a.\"FormName\" = "
                     "'TPurchaseOrderDetailsFrm' AND a.\"ActionName\" = 'SendToSupplierAction'"));
  // Comes after the row is written and before the form opens, so that the form's actions are
  // judged by the new rights.
  MainDM->ForgetRights();
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->SendToSupplierAction->isEnabled());
}

// The user, signed as Olga, adds a comment of her own with the order's
// save; Ivan's comment stays his: neither deleted nor changed by her.
TEST_F(PurchaseOrderDetailsFrmTest, CommentsAreSignedAndKeptByTheirAuthors) {
  // The login alice is tied to contact 601, Olga, while comment 941 is signed by 602, Ivan. The
  // comment's TypeID is looked up by the form's caption, so the test does not depend on the number
  // that form has.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (601, 8, 'Olga', 'Ray'), (602, 8, 'Ivan', 'Moss');
UPDATE "sa_User" SET "CompanyContactID" = 601 WHERE "UserName" = 'alice';
INSERT INTO "Comment" ("CommentID", "TypeID", "PrimaryID", "CommentDate", "Comment", "CompanyContactID")
SELECT 941, f."FormID", 40, '2026-03-01', 'Quote attached', 602 FROM "sa_SearchForm" f
WHERE f."FormCaption" = 'Purchase Order Details';
)SQL"));
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  QTabWidget *pages = form->DetailsPageControl;
  EXPECT_EQ(pages->tabText(pages->indexOf(form->CommentTS)), QStringLiteral("Comments (1)"));
  EXPECT_EQ(pages->tabText(pages->indexOf(form->DocumentTS)), QStringLiteral("Documents (0)"));
  Edit(*form);
  // The order is in edit, yet Ivan's comment can be neither deleted nor typed into. The new
  // comment made next becomes the current one and both open up, so the right follows the author of
  // the current comment and not the form's state.
  ASSERT_TRUE(form->CommentSP->Locate(QStringLiteral("CommentID"), 941));
  EXPECT_FALSE(form->Comments->List->DeleteAction->isEnabled());
  EXPECT_TRUE(form->Comments->Editor->isReadOnly());
  form->Comments->List->NewAction->trigger();
  EXPECT_TRUE(form->Comments->List->DeleteAction->isEnabled());
  EXPECT_FALSE(form->Comments->Editor->isReadOnly());
  form->Comments->Editor->setFocus();
  // The text goes in through the editor and not through the dataset, so the way from the box to
  // the stored row is tested too.
  form->Comments->Editor->insertPlainText(QStringLiteral("Supplier rang"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Each comment with its author in key order: Ivan's keeps 602, and the new one gets 601 without
  // anyone having typed a name.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat_ws(',', c.\"Comment\", c.\"CompanyContactID\"), '|' "
                                  "ORDER BY c.\"CommentID\") FROM \"Comment\" c JOIN \"sa_SearchForm\" f "
                                  "ON f.\"FormID\" = c.\"TypeID\" WHERE f.\"FormCaption\" = 'Purchase Order Details' "
                                  "AND c.\"PrimaryID\" = 40")),
            QStringLiteral("Quote attached,602|Supplier rang,601"));
  EXPECT_EQ(pages->tabText(pages->indexOf(form->CommentTS)), QStringLiteral("Comments (2)"));
}

// Six labour lines of 0 hours and 10 minutes make 60 minutes, which the footer has to carry over
// as 1 hour and 0 minutes. Adding up each column by itself would give 0 and 60, and adding rounded
// parts of an hour could miss the full hour.
TEST_F(PurchaseOrderDetailsFrmTest, TheLabourFooterAddsUpWholeMinutes) {
  Sql(QStringLiteral("INSERT INTO \"JobLabour\" (\"JobID\", \"Hours\", \"Minutes\", \"PurchaseOrderID\") "
                     "SELECT 12, 0, 10, 40 FROM generate_series(1, 6)"));
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->LabourTS);
  EXPECT_EQ(form->LabourFooter->Text(2), QStringLiteral("1"));
  EXPECT_EQ(form->LabourFooter->Text(3), QStringLiteral("0"));
}

} // namespace

namespace {

// The item dialog inside the order's edit.
class PurchaseOrderItemDlgTest : public PurchaseOrderDetailsFrmTest {
protected:
  // Order 41 has no lines and no job. The item tests need it because an order shows either lines
  // or items, and order 40 already has service lines.
  void SetUp() override {
    PurchaseOrderDetailsFrmTest::SetUp();
    Sql(QStringLiteral("INSERT INTO \"PurchaseOrder\" (\"PurchaseOrderID\", \"PurchaseOrderNo\", "
                       "\"PurchaseOrderStatusID\", \"SupplierCompanyID\") VALUES (41, '41', 1, 7)"));
  }
  // The committed items of order 41, five amounts each with ";" between items, or "-" when there
  // are none. During an edit it therefore still gives the state before the edit.
  QString Items() const {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(concat_ws(' ', \"Qty\", \"CostPerItem\", \"CostExTax\", "
                                 "\"CostGST\", \"CostIncTax\"), ';'), '-') FROM \"PurchaseOrderItem\" "
                                 "WHERE \"PurchaseOrderID\" = 41"));
  }
  // Adds an item typed as its total inc tax at tax code 1, quantity left
  // empty; ok: the dialog's OK, else its Cancel. Returns the item's amounts
  // as the dialog showed them.
  QString AddItem(TPurchaseOrderDetailsFrm &form, bool ok) {
    // The driver is set up before the action is triggered, because the trigger returns only once
    // the dialog has closed. By then the lambda has filled the text returned here.
    QString shown;
    const auto driver = OnNextModal<TPurchaseOrderItemDlg>([&shown, ok](TPurchaseOrderItemDlg &d) {
      TDataSet &item = *d.ItemDetailSP;
      item.FieldByName(u"Description").SetValue(QStringLiteral("Filters"));
      item.FieldByName(u"Qty").Clear();
      item.FieldByName(u"CostTaxCodeID").SetValue(1);
      // The tax code is already in place when the total arrives, so the total can be split at 10
      // %: 110.00 / 1.1 gives 100 before tax and 10 of GST. The cleared quantity comes out as 1.
      item.FieldByName(u"CostIncTax").SetValue(QStringLiteral("110.00"));
      // Read before the button is clicked, while the dialog still holds the item.
      shown = QStringList{item.FieldByName(u"Qty").AsString(), item.FieldByName(u"CostExTax").AsString(),
                          item.FieldByName(u"CostGST").AsString(), item.FieldByName(u"CostIncTax").AsString()}
                  .join(QLatin1Char(' '));
      (ok ? d.TemplateOkBtn : d.TemplateCancelBtn)->click();
    });
    form.AddPurchaseOrderItemAction->trigger();
    return shown;
  }
};

// Follows one item from the dialog to the table: in the form's list after OK, but in the table
// only after the order's Save.
TEST_F(PurchaseOrderItemDlgTest, AnItemTypedAsItsTotalIsKeptWithTheOrdersSave) {
  TPurchaseOrderDetailsFrm *form = Order(41);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->DetailsPageControl->isTabVisible(form->DetailsPageControl->indexOf(form->ItemTS)));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_EQ(AddItem(*form, true), QStringLiteral("1.0000 100.0000 10.0000 110.0000"));
  EXPECT_EQ(form->PurchaseOrderItemSP->RecordCount(), 1);
  // Items and lines never show together.
  EXPECT_TRUE(form->DetailsPageControl->isTabVisible(form->DetailsPageControl->indexOf(form->ItemTS)));
  EXPECT_FALSE(form->DetailsPageControl->isTabVisible(form->DetailsPageControl->indexOf(form->ServiceTS)));
  // Not committed until the order is saved.
  EXPECT_EQ(Items(), QStringLiteral("-"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // Five amounts here against the four from the dialog: the second is the cost per item, worked
  // back from the total as 100 / 1.
  EXPECT_EQ(Items(), QStringLiteral("1.0000 100.0000 100.0000 10.0000 110.0000"));
}

// An order of items opens on its items, not on the change history that Qt
// brings forward when the lines' page in front is hidden.
TEST_F(PurchaseOrderItemDlgTest, AnOrderOfItemsOpensOnItsItems) {
  Sql(QStringLiteral("INSERT INTO \"PurchaseOrderItem\" (\"PurchaseOrderID\", \"Description\", \"Qty\", "
                     "\"CostPerItem\") VALUES (41, 'Filters', 2, 5)"));
  TPurchaseOrderDetailsFrm *form = Order(41);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->DetailsPageControl->currentWidget(), form->ItemTS);
}

// The refusal is looked for as a part of the message, so the rest of its wording may vary.
struct PurchaseOrderItemQtyCase {
  const char *label;
  const char *box;     // the box typed into
  const char *typed;
  const char *refusal; // what the dialog says; empty: it takes it
  const char *stored;  // the item's quantity once the order is saved; "-": none
};

class PurchaseOrderItemQtyTest : public PurchaseOrderItemDlgTest,
                                 public ::testing::WithParamInterface<PurchaseOrderItemQtyCase> {};

// The quantity box keeps what it shows: a part of a unit stays, and what
// the item cannot hold is refused in words, the dialog left open; so is a
// cost that is no amount.
TEST_P(PurchaseOrderItemQtyTest, TheQuantityIsKeptAsTypedOrRefused) {
  const PurchaseOrderItemQtyCase &c = GetParam();
  TPurchaseOrderDetailsFrm *form = Order(41);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  bool accepted = false;
  const auto driver = OnNextModal<TPurchaseOrderItemDlg>([&](TPurchaseOrderItemDlg &d) {
    // Description and cost are filled with good values first, so that a refusal can only come from
    // the box typed into afterwards.
    d.ItemDetailSP->FieldByName(u"Description").SetValue(QStringLiteral("Filters"));
    d.ItemDetailSP->FieldByName(u"CostPerItem").SetValue(QStringLiteral("10"));
    auto *box = d.findChild<QLineEdit *>(QString::fromLatin1(c.box));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();
    // Typed key by key over the selected old text, since it is the box's own reading of the input
    // that is under test; setting the field directly would pass it by.
    QTest::keyClicks(box, QString::fromLatin1(c.typed));
    d.TemplateOkBtn->click();
    // A refused OK leaves the dialog open and its result is not Accepted. It must then be
    // cancelled, or the trigger that opened it would never return.
    accepted = d.result() == QDialog::Accepted;
    if (!accepted)
      d.TemplateCancelBtn->click();
  });
  form->AddPurchaseOrderItemAction->trigger();
  EXPECT_EQ(accepted, !*c.refusal);
  const QStringList said = messages.Texts();
  if (*c.refusal) {
    ASSERT_FALSE(said.isEmpty());
    // Every message given has to carry the expected words, so an unrelated second error fails the
    // case as well.
    for (const QString &text : said)
      EXPECT_TRUE(text.contains(QString::fromLatin1(c.refusal))) << text.toStdString();
    // An order without lines is not saved: nothing of the item was kept.
    Cancel(*form);
  } else {
    EXPECT_EQ(said, QStringList{});
    Save(*form);
  }
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(string_agg(\"Qty\"::text, ';'), '-') FROM \"PurchaseOrderItem\" "
                                  "WHERE \"PurchaseOrderID\" = 41")),
            QString::fromLatin1(c.stored));
}

// Quantities hold four decimals: 0.5 is stored as 0.5000, while 0.00001 does not fit and is
// refused rather than rounded to 0. A plain 0 is a valid number and so gets a message of its own.
// The two cost cases overwrite the 10 set beforehand.
INSTANTIATE_TEST_SUITE_P(
    Typed, PurchaseOrderItemQtyTest,
    ::testing::Values(PurchaseOrderItemQtyCase{"Half", "QtyEdit", "0.5", "", "0.5000"},
                      PurchaseOrderItemQtyCase{"TwoDecimals", "QtyEdit", "2.25", "", "2.2500"},
                      PurchaseOrderItemQtyCase{"Zero", "QtyEdit", "0", "The quantity can not be 0.", "-"},
                      PurchaseOrderItemQtyCase{"FiveDecimals", "QtyEdit", "0.00001", "is not a valid value", "-"},
                      PurchaseOrderItemQtyCase{"CostNoAmount", "CostPerItemEdit", "12a", "is not a valid value", "-"},
                      PurchaseOrderItemQtyCase{"CostTooLarge", "CostPerItemEdit", "99999999999999999999",
                                               "is not a valid value", "-"}),
    [](const auto &info) { return std::string(info.param.label); });

// The option's text, and whether the user then chooses the account himself or only sees the code.
struct PurchaseOrderItemAccountCase {
  const char *label;
  const char *option;
  bool chosen;
};

class PurchaseOrderItemAccountTest : public PurchaseOrderItemDlgTest,
                                     public ::testing::WithParamInterface<PurchaseOrderItemAccountCase> {};

// The item's account: chosen in its combo or picker where the option
// EditAccount says so; otherwise the code the item books to, that of its
// service type, following a service type chosen in the dialog. The service
// type has its picker either way.
TEST_P(PurchaseOrderItemAccountTest, TheAccountIsChosenOnlyWhereTheOptionSays) {
  const PurchaseOrderItemAccountCase &c = GetParam();
  // Two service types, each with its own account: 611 leads to 6100-MAINT and 612 to 6200-LIFTS.
  // Item 701 starts with 611 and names no account itself, so any code shown must come through the
  // service type.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Account" ("AccountID", "AccountCode", "AccountDescription") VALUES
  (601, '6100-MAINT', 'Maintenance'), (602, '6200-LIFTS', 'Lifts');
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc", "ExpenseID") VALUES
  (611, 'Plant maintenance', 601), (612, 'Lift maintenance', 602);
INSERT INTO "PurchaseOrderItem" ("PurchaseOrderItemID", "PurchaseOrderID", "Description", "Qty", "ServiceTypeID")
VALUES (701, 41, 'Filters', 1, 611);
)SQL"));
  SetOption(QStringLiteral("EditAccount"), QString::fromLatin1(c.option));
  TPurchaseOrderDetailsFrm *form = Order(41);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  QStringList codes;
  bool combo = false, picker = false, panel = false, servicePicker = false;
  const auto driver = OnNextModal<TPurchaseOrderItemDlg>([&](TPurchaseOrderItemDlg &d) {
    // isHidden asks for the widget's own flag, so the answer does not depend on whether the dialog
    // around it is on the screen yet.
    combo = !d.AccountRow.Editor->isHidden();
    picker = !d.AccountRow.Picker->isHidden();
    panel = !d.AccountRow.CodePanel->isHidden();
    servicePicker = d.PickServiceTypeBtn && !d.PickServiceTypeBtn->isHidden();
    codes << d.AccountRow.CodePanel->text();
    d.ItemDetailSP->Edit();
    // The service type changes between the two readings of the code: the panel has to follow at
    // once, before the item is saved.
    d.ItemDetailSP->FieldByName(u"ServiceTypeID").SetValue(612);
    codes << d.AccountRow.CodePanel->text();
    d.TemplateCancelBtn->click();
  });
  // The View action opens the current item, so the list is placed on 701 first.
  ASSERT_TRUE(form->PurchaseOrderItemSP->Locate(QStringLiteral("PurchaseOrderItemID"), 701));
  form->ViewPurchaseOrderItemAction->trigger();
  EXPECT_EQ(combo, c.chosen);
  EXPECT_EQ(picker, c.chosen);
  EXPECT_EQ(panel, !c.chosen);
  EXPECT_TRUE(servicePicker);
  // Where the account is chosen the code panel is not only hidden but also empty, before and after
  // the change of service type.
  const QStringList expected =
      c.chosen ? QStringList{QString(), QString()}
               : QStringList{QStringLiteral("6100-MAINT"), QStringLiteral("6200-LIFTS")};
  EXPECT_EQ(codes, expected);
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Options, PurchaseOrderItemAccountTest,
                         ::testing::Values(PurchaseOrderItemAccountCase{"EditAccount", "True", true},
                                           PurchaseOrderItemAccountCase{"CalculatedCode", "false", false}),
                         [](const auto &info) { return std::string(info.param.label); });

// Two ways to give an item up: the dialog's Cancel for the first, the order's Cancel for the
// second after the dialog had accepted it.
TEST_F(PurchaseOrderItemDlgTest, TheDialogsCancelAndTheOrdersCancelLeaveNoItem) {
  TPurchaseOrderDetailsFrm *form = Order(41);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  AddItem(*form, false);
  // The list may not have been opened yet when nothing was added, so it is asked for records only
  // if it is active; closed or empty both count as no item.
  EXPECT_FALSE(form->PurchaseOrderItemSP->Active() && !form->PurchaseOrderItemSP->IsEmpty());
  AddItem(*form, true);
  EXPECT_EQ(form->PurchaseOrderItemSP->RecordCount(), 1);
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Items(), QStringLiteral("-"));
  // The order's Cancel must clear the form's own list as well as leave the table untouched.
  EXPECT_TRUE(form->PurchaseOrderItemSP->IsEmpty());
}

} // namespace

namespace {

// The job lines of an order in the job's and the stock's own dialogs,
// inside the order's edit.
class PurchaseOrderLinesTest : public PurchaseOrderDetailsFrmTest {
protected:
  void SetUp() override {
    PurchaseOrderDetailsFrmTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "Store" ("StoreID", "StoreDesc") VALUES (1, 'Main Store');
INSERT INTO "StorePosition" ("StorePositionID", "StoreID", "PositionName") VALUES (11, 1, 'A1');
INSERT INTO "Inventory" ("InventoryID", "InventoryNo", "InventoryDesc", "CostPerItem", "ChargePerItem") VALUES
  (31, 'FLT-1', 'Pleated filter', 18.50, 27.75);
INSERT INTO "JobLabour" ("JobLabourID", "JobID", "Hours", "Minutes", "PurchaseOrderID") VALUES (411, 12, 2, 0, 40);
INSERT INTO "LU_CostType" ("CostTypeID", "CostTypeDesc") VALUES (1, 'Materials');
)SQL"));
    lineDialogs = std::make_unique<TJobLineDialogs>();
  }
  // The dialogs' object goes first, while everything the base fixture set up is still there.
  void TearDown() override {
    lineDialogs.reset();
    PurchaseOrderDetailsFrmTest::TearDown();
  }
  std::unique_ptr<TJobLineDialogs> lineDialogs;
};

// Describes one kind of line through pointers to the form's members, so that a single test body
// can drive the services and the stock lines alike. fillNewLine hands back the timer that answers
// the dialog; the caller has to keep it until the action returns.
struct PurchaseOrderLineKind {
  const char *label;
  QAction *TPurchaseOrderDetailsFrm::*add;
  QAction *TPurchaseOrderDetailsFrm::*remove;
  TADOStoredProc *TPurchaseOrderDetailsFrm::*list;
  const char16_t *key;
  // Answers the dialog of a new line with OK.
  std::function<std::unique_ptr<QTimer>()> fillNewLine;
  // The order's lines of this kind as stored: key-less "job supplier qty".
  const char *stored;
};

class PurchaseOrderLineKindTest : public PurchaseOrderLinesTest,
                                  public ::testing::WithParamInterface<PurchaseOrderLineKind> {};

// Three rounds on one form: a line added and cancelled, added and saved, then removed and saved.
// After each step the form's list and the stored lines are compared separately, as they may differ
// until the order's Save.
TEST_P(PurchaseOrderLineKindTest, ALineAddedOrRemovedIsKeptByTheOrdersSaveOnly) {
  const PurchaseOrderLineKind &kind = GetParam();
  const QString stored = QString::fromLatin1(kind.stored);
  const QString before = Scalar(stored);
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE((form->*kind.add)->isEnabled());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  ASSERT_TRUE((form->*kind.add)->isEnabled());
  TADOStoredProc *list = form->*kind.list;
  // A list that has not been opened counts as no lines.
  const int lines = list->Active() ? list->RecordCount() : 0;
  {
    // The block ends the driver's life right after the dialog it answers, so it can not act on a
    // later one.
    const auto driver = kind.fillNewLine();
    (form->*kind.add)->trigger();
  }
  EXPECT_EQ(list->RecordCount(), lines + 1) << Said();
  // The list already has the new line, the table does not.
  EXPECT_EQ(Scalar(stored), before);
  // The order's Cancel takes the new line back.
  Cancel(*form);
  EXPECT_EQ(Scalar(stored), before);

  Edit(*form);
  {
    const auto driver = kind.fillNewLine();
    (form->*kind.add)->trigger();
  }
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  const QString added = Scalar(stored);
  EXPECT_NE(added, before);
  EXPECT_EQ(list->RecordCount(), lines + 1);

  Edit(*form);
  // The newest line: the one added.
  qint64 newest = 0;
  // The new line has the greatest key, so the whole list is walked for it and the order in which
  // the grid sorts its lines does not matter.
  for (list->First(); !list->Eof(); list->Next())
    newest = std::max(newest, list->FieldByName(kind.key).AsLargeInt());
  ASSERT_TRUE(list->Locate(QString::fromUtf16(kind.key), newest));
  messages.Expect(QStringLiteral("Are you sure you would like to remove the current item?"), mrYes);
  (form->*kind.remove)->trigger();
  EXPECT_EQ(list->RecordCount(), lines);
  // A removal waits for the Save just like an addition: the list is one shorter, the table still
  // has the line.
  EXPECT_EQ(Scalar(stored), added);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Back to the very text read at the start, so adding and removing a line has left the other
  // lines as they were.
  EXPECT_EQ(Scalar(stored), before);
}

// The dialogs are filled with the least a line needs. The service query also reads the job and the
// supplier, which the driver does not enter itself.
INSTANTIATE_TEST_SUITE_P(
    Lines, PurchaseOrderLineKindTest,
    ::testing::Values(
        PurchaseOrderLineKind{
            "service", &TPurchaseOrderDetailsFrm::AddPurchaseOrderService,
            &TPurchaseOrderDetailsFrm::RemovePurchaseOrderService, &TPurchaseOrderDetailsFrm::PurchaseOrderServiceSP,
            u"JobAdditionalCostID", [] {
              return OnNextModal<TJobAdditionalCostDlg>([](TJobAdditionalCostDlg &d) {
                d.JobAdditionalCostSP->FieldByName(u"CostTypeID").SetValue(1);
                d.JobAdditionalCostSP->FieldByName(u"Description").SetValue(QStringLiteral("Valve"));
                d.JobAdditionalCostSP->FieldByName(u"Qty").SetValue(3);
                d.TemplateOkBtn->click();
              });
            },
            "SELECT string_agg(concat_ws(' ', \"JobID\", \"SupplierCompanyID\", \"Qty\"), ',' ORDER BY "
            "\"JobAdditionalCostID\") FROM \"JobAdditionalCost\" WHERE \"PurchaseOrderID\" = 40"},
        PurchaseOrderLineKind{
            "inventory", &TPurchaseOrderDetailsFrm::AddPurchaseOrderLineAction,
            &TPurchaseOrderDetailsFrm::RemovePurchaseOrderLineAction, &TPurchaseOrderDetailsFrm::PurchaseOrderLineSP,
            u"StorePositionInventoryID", [] {
              return OnNextModal<TInventoryDlg>([](TInventoryDlg &d) {
                d.InventorySP->FieldByName(u"InventoryID").SetValue(31);
                d.InventorySP->FieldByName(u"QtyOrdered").SetValue(4);
                d.TemplateOkBtn->click();
              });
            },
            "SELECT coalesce(string_agg(concat_ws(' ', \"InventoryID\", \"QtyOrdered\"), ','), '-') FROM "
            "\"StorePositionInventory\" WHERE \"PurchaseOrderID\" = 40"}),
    [](const auto &info) { return std::string(info.param.label); });

// A cost line of an order is the order's: it is no allowance, raises no
// order of its own and shows the job it is for, which the user may change
// unless orders are raised from jobs only.
struct OrderServiceJobCase {
  // jobTyped says whether the dialog lets the user change the job, stored is the job the saved
  // line must then have.
  const char *label;
  const char *option; // POFromJobOnly
  bool jobTyped;
  const char *stored; // the new line's job
};

class OrderServiceJobTest : public PurchaseOrderLinesTest, public ::testing::WithParamInterface<OrderServiceJobCase> {};

TEST_P(OrderServiceJobTest, AServiceLineOfTheOrderShowsItsJobAndNoOrderOfItsOwn) {
  const OrderServiceJobCase &c = GetParam();
  SetOption(QStringLiteral("POFromJobOnly"), QString::fromLatin1(c.option));
  // A second job, so that there is something other than the order's job 12 to type.
  Sql(QStringLiteral(R"SQL(INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (13, 1, 'Other'))SQL"));
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // If the dialog never came up, this word would still be here and fail the comparison below.
  QString shown = QStringLiteral("unread");
  bool typed = false;
  {
    const auto driver = OnNextModal<TJobAdditionalCostDlg>([&](TJobAdditionalCostDlg &d) {
      QStringList visible;
      // isVisibleTo asks whether a widget would show together with the dialog. Of these six only
      // the job's label and box may do so; the allowance and everything about a purchase order
      // must be hidden.
      for (QWidget *w : std::initializer_list<QWidget *>{d.AllowanceCB, d.CreatePurchaseOrderBtn, d.POLabel,
                                                         d.PurchaseOrderLuCmb, d.JobLbl, d.JobIDEdit})
        if (w->isVisibleTo(&d))
          visible << w->objectName();
      shown = visible.join(QLatin1Char(','));
      d.JobAdditionalCostSP->FieldByName(u"CostTypeID").SetValue(1);
      d.JobAdditionalCostSP->FieldByName(u"Description").SetValue(QStringLiteral("Valve"));
      typed = d.JobIDEdit->isEnabled() && !d.JobIDEdit->isReadOnly();
      if (typed) {
        d.JobIDEdit->setFocus();
        d.JobIDEdit->selectAll();
        QTest::keyClicks(d.JobIDEdit, QStringLiteral("13"));
        // Tab leaves the box as a user would, so the typed job is taken over; click() on OK does
        // not move the focus by itself.
        QTest::keyClick(d.JobIDEdit, Qt::Key_Tab);
      }
      d.TemplateOkBtn->click();
    });
    form->AddPurchaseOrderService->trigger();
  }
  EXPECT_EQ(shown, QStringLiteral("JobLbl,JobIDEdit"));
  EXPECT_EQ(typed, c.jobTyped);
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The greatest key is the line just added, as both seeded lines have lower ones.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"JobID\" FROM \"JobAdditionalCost\" WHERE \"PurchaseOrderID\" = 40 "
                                  "ORDER BY \"JobAdditionalCostID\" DESC LIMIT 1")),
            QString::fromLatin1(c.stored));
}

// With "false" the typed 13 is stored; with "true" the box is closed and the line keeps 12, the
// job of the order.
INSTANTIATE_TEST_SUITE_P(Options, OrderServiceJobTest,
                         ::testing::Values(OrderServiceJobCase{"AnyJob", "false", true, "13"},
                                           OrderServiceJobCase{"FromJobsOnly", "true", false, "12"}),
                         [](const auto &info) { return std::string(info.param.label); });

// The order's stock lines are typed in their grid while the order is open,
// priced as their dialog prices them, by a user who holds the order's
// rights and none of the stock's or the job's; what an invoice wrote is not
// typed over, and in browse the grid is only read.
TEST_F(PurchaseOrderLinesTest, StockLinesAreTypedInTheirGridAndPricedAsTheDialogPricesThem) {
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Inventory" ("InventoryID", "InventoryNo", "InventoryDesc", "CostPerItem", "TaxCodeID") VALUES
  (32, 'BLT-2', 'Fan belt', 9.00, 1);
INSERT INTO "StorePositionInventory" ("StorePositionInventoryID", "InventoryID", "PurchaseOrderID", "QtyOrdered",
  "QtyOnHand", "CostPerItem", "TaxCodeID", "CostExTax", "CostTax", "CostIncTax", "InvoiceNo")
VALUES (901, 31, 40, 2, 0, 18.50, 1, 37.00, 3.70, 40.70, 'INV-7');
INSERT INTO "sa_SecurityRight" ("SecurityLevel", "ActionID", "Allow")
SELECT 1, a."ActionID", 2 FROM "sa_SecurityAction" a
WHERE (a."FormName" = 'TInventoryDetailsFrm' AND a."ActionName" IN ('EditInventoryAction', 'SaveInventoryAction'))
   OR (a."FormName" = 'TJobDetailsFrm' AND a."ActionName" IN ('NewJobAction', 'EditJobAction', 'SaveJobAction'));
)SQL"));
  MainDM->ForgetRights();
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  // The form is really shown here, since the clicks, the cell's position and the focus used below
  // need an exposed window.
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  // A page's parent is the stack inside the tab widget, and only the stack's parent is the tab
  // widget itself.
  auto *tabs = qobject_cast<QTabWidget *>(form->InventoryTS->parentWidget()->parentWidget());
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentWidget(form->InventoryTS);
  auto *model = qobject_cast<TDataSetModel *>(form->InventoryGrid->model());
  ASSERT_NE(model, nullptr);
  const auto editable = [&](const char *field) {
    return (model->flags(model->index(0, model->ColumnOf(QLatin1String(field)))) & Qt::ItemIsEditable) != 0;
  };
  EXPECT_FALSE(editable("QtyOrdered"));

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_TRUE(editable("QtyOrdered"));
  EXPECT_TRUE(editable("CostIncTax"));
  EXPECT_FALSE(editable("InvoiceNo"));
  const QModelIndex cell = model->index(0, model->ColumnOf(QStringLiteral("QtyOrdered")));
  // The cell is scrolled into view first; the click needs a position that lies inside the
  // viewport.
  form->InventoryGrid->scrollTo(cell);
  const QPoint at = form->InventoryGrid->visualRect(cell).center();
  // A double click opens the line's dialog; typing on a cell edits it.
  QTest::mouseClick(form->InventoryGrid->viewport(), Qt::LeftButton, {}, at);
  // The click has made the cell current and F2 opens its editor, which then holds the focus and is
  // found that way.
  QTest::keyClick(form->InventoryGrid, Qt::Key_F2);
  auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr) << "no cell editor";
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("5"));
  QTest::keyClick(editor, Qt::Key_Return);
  // Lets what the editor posted run its course before the amounts are read.
  QCoreApplication::processEvents();
  // 5 x 18.50 at 10 %.
  EXPECT_EQ(MoneyOf(form->PurchaseOrderLineSP->FieldByName(u"CostExTax")), TMoney::Parse(QStringLiteral("92.50")));
  EXPECT_EQ(MoneyOf(form->PurchaseOrderLineSP->FieldByName(u"CostIncTax")), TMoney::Parse(QStringLiteral("101.75")));
  // Another stock item brings its own price.
  form->PurchaseOrderLineSP->FieldByName(u"InventoryID").SetValue(32);
  // The typed quantity of 5 stays and only the price changes: 5 x 9.00 is 45.00, and with 10 % tax
  // 49.50, as the stored line shows after the save.
  EXPECT_EQ(MoneyOf(form->PurchaseOrderLineSP->FieldByName(u"CostExTax")), TMoney::Parse(QStringLiteral("45.00")));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The casts to two decimals make the text independent of the columns' own scale. The invoice
  // number has come through the changes of quantity and item untouched.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(' ', \"InventoryID\", \"QtyOrdered\"::numeric(9,2), "
                                  "\"CostExTax\"::numeric(9,2), \"CostIncTax\"::numeric(9,2), \"InvoiceNo\") "
                                  "FROM \"StorePositionInventory\" WHERE \"StorePositionInventoryID\" = 901")),
            QStringLiteral("32 5.00 45.00 49.50 INV-7"));
  EXPECT_FALSE(editable("QtyOrdered"));
}

// A labour line is shown in browse and changed in the order's edit only,
// its change kept with the order's Save.
TEST_F(PurchaseOrderLinesTest, ALabourLineIsShownInBrowseAndChangedInTheOrdersEdit) {
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->ViewLabourAction->isEnabled());
  // Both start with the value that would fail the checks below, so a dialog that never appeared
  // can not pass for a right answer.
  qint64 shown = 0;
  bool enabled = true;
  {
    const auto driver = OnNextModal<TJobLabourDlg>([&](TJobLabourDlg &d) {
      shown = d.JobLabourSP->FieldByName(u"JobLabourID").AsLargeInt();
      enabled = d.LabourPnl->isEnabled();
      d.TemplateCancelBtn->click();
    });
    // The same action serves both states: in browse it opens the line with its panel disabled, in
    // the order's edit with the panel open for typing.
    form->ViewLabourAction->trigger();
  }
  EXPECT_EQ(shown, 411);
  EXPECT_FALSE(enabled);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  {
    const auto driver = OnNextModal<TJobLabourDlg>([&enabled](TJobLabourDlg &d) {
      enabled = d.LabourPnl->isEnabled();
      d.JobLabourSP->Edit();
      d.JobLabourSP->FieldByName(u"Hours").SetValue(3);
      d.TemplateOkBtn->click();
    });
    form->ViewLabourAction->trigger();
  }
  EXPECT_TRUE(enabled);
  // The footer follows the changed line as soon as the dialog closes, going from 2 hours to 3
  // before the order is saved.
  EXPECT_EQ(form->LabourFooter->Text(2), QStringLiteral("3"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Hours\" FROM \"JobLabour\" WHERE \"JobLabourID\" = 411")),
            QStringLiteral("3"));
}

} // namespace
