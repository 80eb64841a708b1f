// The purchase order form on a real server: a new order's defaults, the
// save's checks of its lines, Edit refused for a locked order or a job
// being edited, the order handed to the accounting package only after its
// commit (and kept as sent by the next Edit), Cancel Purchase Order, its
// authors' comments, and the labour footer's time.

#include "RecordFormFixture.h"
#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "AuthoredComments.h"
#include "Connection.h"
#include "DMMain.h"
#include "DlgPurchaseOrderItem.h"
#include "DlgTransmission.h"
#include "FrmPurchaseOrderDetails.h"
#include "GridStrip.h"
#include "Purchasing.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class PurchaseOrderDetailsFrmTest : public RecordFormTest {
protected:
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
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TPurchaseOrderDetailsFrm"));
    RecordFormTest::TearDown();
  }
  TPurchaseOrderDetailsFrm *Order(qint64 key = 40) {
    return Open<TPurchaseOrderDetailsFrm>(QStringLiteral("TPurchaseOrderDetailsFrm"), key);
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  QString Field(TPurchaseOrderDetailsFrm &form, const char16_t *field) const {
    return form.PurchaseOrderDetailsSP->FieldByName(field).AsString();
  }
  QString OrderState() const {
    return Scalar(QStringLiteral(
        "SELECT o.\"PurchaseOrderStatusID\" || ' services ' || coalesce((SELECT string_agg(c.\"JobAdditionalCostID\"::text, "
        "',' ORDER BY c.\"JobAdditionalCostID\") FROM \"JobAdditionalCost\" c WHERE c.\"PurchaseOrderID\" = 40), '-') "
        "FROM \"PurchaseOrder\" o WHERE o.\"PurchaseOrderID\" = 40"));
  }
};

TEST_F(PurchaseOrderDetailsFrmTest, ANewOrderIsNumberedByItsKeyRaisedAndForTheOnlyEntity) {
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  const qint64 key = form->PrimaryID;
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

TEST_F(PurchaseOrderDetailsFrmTest, ServiceSuppliersAreNamedOnceEach) {
  Sql(QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"JobID\", \"Qty\", "
                     "\"SupplierCompanyID\", \"PurchaseOrderID\") VALUES (403, 12, 1, NULL, 40), (404, 12, 1, 9, 40), "
                     "(405, 12, 1, NULL, 40), (406, 12, 1, 9, 40)"));
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  Save(*form);
  EXPECT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(messages.Texts(),
            QStringList{QStringLiteral("Please fix the following error and try again;\r\n\r\n- All service supplier "
                                       "must be specified\r\n- One or more service supplier is invalid. Service "
                                       "supplier must be the same as this purchase order supplier\r\n")});
  Cancel(*form);
}

TEST_F(PurchaseOrderDetailsFrmTest, EditIsRefusedForAnOrderSomeoneHolds) {
  Sql(QStringLiteral("UPDATE \"PurchaseOrder\" SET \"RecordLockedBy\" = 'alice' WHERE \"PurchaseOrderID\" = 40"));
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Can not edit record, record is edited by alice."));
  Edit(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(messages.Last(), QStringLiteral("Can not edit record, record is edited by alice."));
}

TEST_F(PurchaseOrderDetailsFrmTest, EditIsRefusedWhileAJobOfTheOrderIsEdited) {
  TMainDM *bob = LoginAs(QStringLiteral("bob"));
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
  Edit(*form);
  EXPECT_EQ(form->FormState, fsEdit) << Said();
  Cancel(*form);
}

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
    if (d.Finished() && !d.Succeeded())
      d.TemplateOkBtn->click();
  });
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Result\" FROM \"WebServiceLog\" WHERE \"FormCaption\" = "
                                  "'Purchase Order Details' AND \"ActionName\" = 'Create Purchase Order' "
                                  "AND \"RecordID\" = 40")),
            QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"WebServiceOutgoing\" WHERE \"Operation\" = "
                                  "'CreatePurchaseOrder' AND \"RecordID\" = 40")),
            QStringLiteral("1"));

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_TRUE(form->Transmitted());
  EXPECT_FALSE(form->DetailPnl->isEnabled());
  EXPECT_TRUE(form->NotesMemo->isReadOnly());
  Cancel(*form);
}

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

TEST_F(PurchaseOrderDetailsFrmTest, CancelPurchaseOrderWithoutAPackageCancelsAndRemovesTheServiceLines) {
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  messages.Expect(QStringLiteral("Are you sure you want to cancel this purchase order, this will remove all service "
                                 "and materials aswell?"),
                  mrNo);
  form->CancelPOAction->trigger();
  EXPECT_EQ(OrderState(), QStringLiteral("1 services 401,402"));
  messages.Expect(QStringLiteral("Are you sure you want to cancel this purchase order"), mrYes);
  form->CancelPOAction->trigger();
  EXPECT_EQ(OrderState(), QStringLiteral("3 services -"));
  EXPECT_FALSE(form->CancelPOAction->isEnabled());
  EXPECT_EQ(form->FormState, fsBrowse);
}

TEST_F(PurchaseOrderDetailsFrmTest, EmailToSupplierMailsTheSavedOrderOnceAndNamesASupplierWithoutAnAddress) {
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
  EXPECT_EQ(Scalar(queued), QStringLiteral("0 -"));

  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Harbour Supplies email address is not specified."));
  form->SendToSupplierAction->trigger();
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Harbour Supplies email address is not specified.")});
  EXPECT_EQ(Scalar(queued), QStringLiteral("0 -"));

  Sql(QStringLiteral("INSERT INTO \"CompanyAddress\" (\"CompanyAddressID\", \"CompanyID\", \"EmailAddress\", "
                     "\"MainAddress\") VALUES (70, 7, 'office@harbour.test', true)"));
  messages.Expect(TMsgDlgType::mtInformation,
                  QStringLiteral("Purchase order notification to supplier sent successfully."));
  form->SendToSupplierAction->trigger();
  EXPECT_EQ(messages.Last(), QStringLiteral("Purchase order notification to supplier sent successfully."));
  EXPECT_EQ(Scalar(queued), QStringLiteral("1 office@harbour.test Purchase Order 40.txt"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT convert_from(d.\"Document\", 'UTF8') LIKE '%Deliver by noon%' FROM "
                                  "\"JobNotificationAttachment\" a JOIN \"Document\" d ON d.\"DocumentID\" = "
                                  "a.\"DocumentID\"")),
            QStringLiteral("t"));
}

TEST_F(PurchaseOrderDetailsFrmTest, EmailToSupplierIsOnlyForUsersWithItsRight) {
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT 1, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a WHERE a.\"FormName\" = "
                     "'TPurchaseOrderDetailsFrm' AND a.\"ActionName\" = 'SendToSupplierAction'"));
  MainDM->ForgetRights();
  TPurchaseOrderDetailsFrm *form = Order();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->SendToSupplierAction->isEnabled());
}

// The user, signed as Olga, adds a comment of her own with the order's
// save; Ivan's comment stays his: neither deleted nor changed by her.
TEST_F(PurchaseOrderDetailsFrmTest, CommentsAreSignedAndKeptByTheirAuthors) {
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
  ASSERT_TRUE(form->CommentSP->Locate(QStringLiteral("CommentID"), 941));
  EXPECT_FALSE(form->Comments->List->DeleteAction->isEnabled());
  EXPECT_TRUE(form->Comments->Editor->isReadOnly());
  form->Comments->List->NewAction->trigger();
  EXPECT_TRUE(form->Comments->List->DeleteAction->isEnabled());
  EXPECT_FALSE(form->Comments->Editor->isReadOnly());
  form->Comments->Editor->setFocus();
  form->Comments->Editor->insertPlainText(QStringLiteral("Supplier rang"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat_ws(',', c.\"Comment\", c.\"CompanyContactID\"), '|' "
                                  "ORDER BY c.\"CommentID\") FROM \"Comment\" c JOIN \"sa_SearchForm\" f "
                                  "ON f.\"FormID\" = c.\"TypeID\" WHERE f.\"FormCaption\" = 'Purchase Order Details' "
                                  "AND c.\"PrimaryID\" = 40")),
            QStringLiteral("Quote attached,602|Supplier rang,601"));
  EXPECT_EQ(pages->tabText(pages->indexOf(form->CommentTS)), QStringLiteral("Comments (2)"));
}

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
  void SetUp() override {
    PurchaseOrderDetailsFrmTest::SetUp();
    Sql(QStringLiteral("INSERT INTO \"PurchaseOrder\" (\"PurchaseOrderID\", \"PurchaseOrderNo\", "
                       "\"PurchaseOrderStatusID\", \"SupplierCompanyID\") VALUES (41, '41', 1, 7)"));
  }
  QString Items() const {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(concat_ws(' ', \"Qty\", \"CostPerItem\", \"CostExTax\", "
                                 "\"CostGST\", \"CostIncTax\"), ';'), '-') FROM \"PurchaseOrderItem\" "
                                 "WHERE \"PurchaseOrderID\" = 41"));
  }
  // Adds an item typed as its total inc tax at tax code 1, quantity left
  // empty; ok: the dialog's OK, else its Cancel. Returns the item's amounts
  // as the dialog showed them.
  QString AddItem(TPurchaseOrderDetailsFrm &form, bool ok) {
    QString shown;
    const auto driver = OnNextModal<TPurchaseOrderItemDlg>([&shown, ok](TPurchaseOrderItemDlg &d) {
      TDataSet &item = *d.ItemDetailSP;
      item.FieldByName(u"Description").SetValue(QStringLiteral("Filters"));
      item.FieldByName(u"Qty").Clear();
      item.FieldByName(u"CostTaxCodeID").SetValue(1);
      item.FieldByName(u"CostIncTax").SetValue(QStringLiteral("110.00"));
      shown = QStringList{item.FieldByName(u"Qty").AsString(), item.FieldByName(u"CostExTax").AsString(),
                          item.FieldByName(u"CostGST").AsString(), item.FieldByName(u"CostIncTax").AsString()}
                  .join(QLatin1Char(' '));
      (ok ? d.TemplateOkBtn : d.TemplateCancelBtn)->click();
    });
    form.AddPurchaseOrderItemAction->trigger();
    return shown;
  }
};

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
  EXPECT_EQ(Items(), QStringLiteral("1 100.0000 100.0000 10.0000 110.0000"));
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

TEST_F(PurchaseOrderItemDlgTest, TheDialogsCancelAndTheOrdersCancelLeaveNoItem) {
  TPurchaseOrderDetailsFrm *form = Order(41);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  AddItem(*form, false);
  EXPECT_FALSE(form->PurchaseOrderItemSP->Active() && !form->PurchaseOrderItemSP->IsEmpty());
  AddItem(*form, true);
  EXPECT_EQ(form->PurchaseOrderItemSP->RecordCount(), 1);
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Items(), QStringLiteral("-"));
  EXPECT_TRUE(form->PurchaseOrderItemSP->IsEmpty());
}

} // namespace
