// "Create PO" of the additional-cost dialog: an order raised for the line
// inside the job's edit, kept by the job's Save and taken back by its
// Cancel. (Who may raise one is the server's to refuse: the purchase order
// procedures' tests.)

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "FrmJobDetails.h"
#include "JobAdditionalCostDlg.h"

#include <QAction>
#include <QPushButton>

namespace {

// The seeded ids come back in the expected texts: job 501 is issued to company 13, the supplier,
// and status 1 is the new order's. Change them together.
class PurchaseOrderFromCostTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'Civic Client'), (13, 'Coolair Services');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (11, 11, 1), (13, 13, 2);
INSERT INTO "LU_CostType" ("CostTypeID", "CostTypeDesc") VALUES (1, 'Materials') ON CONFLICT DO NOTHING;
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "JobDesc", "IssuedToCompanyID")
VALUES (501, 1, 'Caller', 11, 'Leaking tap', 13);
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'New');
)SQL"));
    RegisterJobForms();
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // A new line of the job whose order "Create PO" raises; answered yes.
  void RaiseOrder(TJobDetailsFrm &form, QVariant *lineOrder) {
    // The driver is set up before the action is triggered, because the modal dialog would
    // otherwise wait with nothing to fill it in and close it.
    const auto driver = OnNextModal<TJobAdditionalCostDlg>([lineOrder](TJobAdditionalCostDlg &d) {
      TDataSet &line = *d.JobAdditionalCostSP;
      line.FieldByName(u"CostTypeID").SetValue(1);
      line.FieldByName(u"SupplierCompanyID").SetValue(13);
      EXPECT_TRUE(d.CreatePurchaseOrderBtn->isEnabled());
      // The order key is read between this click and OK, while the dialog and its line are still
      // there.
      d.CreatePurchaseOrderBtn->click();
      *lineOrder = line.FieldByName(u"PurchaseOrderID").Value();
      d.TemplateOkBtn->click();
    });
    form.NewAdditionalCostAction->trigger();
  }
  // Gives one text per order, joined by semicolons: id, number, status, supplier, job and the
  // count of cost lines that point to it. With no orders string_agg is null and the result is "-".
  // A null in any joined column makes that order's whole text null, and string_agg leaves it out.
  QString Orders() const {
    return Scalar(QStringLiteral(
        "SELECT coalesce(string_agg(o.\"PurchaseOrderID\" || ' ' || o.\"PurchaseOrderNo\" || ' ' || "
        "o.\"PurchaseOrderStatusID\" || ' ' || o.\"SupplierCompanyID\" || ' ' || o.\"JobID\" || ' lines ' || "
        "(SELECT count(*) FROM \"JobAdditionalCost\" c WHERE c.\"PurchaseOrderID\" = o.\"PurchaseOrderID\"), ';'), "
        "'-') FROM \"PurchaseOrder\" o"));
  }
};

TEST_F(PurchaseOrderFromCostTest, AnOrderRaisedForALineIsKeptByTheJobsSaveOnly) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TJobDetailsFrm *form = Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), 501);
  ASSERT_NE(form, nullptr);
  // Cancel goes first, so the saving round starts with no orders and also shows that the same form
  // can be edited again after a cancel.
  for (const bool save : {false, true}) {
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
    QVariant lineOrder;
    // The answer is queued before the click that asks the question.
    messages.Expect(TMsgDlgType::mtConfirmation,
                    QStringLiteral("Are you sure you would like to create a purchase order for the current additional "
                                   "cost?"),
                    mrYes);
    RaiseOrder(*form, &lineOrder);
    ASSERT_FALSE(lineOrder.isNull()) << Said();
    // The line holds an order key by now, yet a query from outside the form finds no order until
    // the job is saved.
    EXPECT_EQ(Orders(), QStringLiteral("-"));
    if (save) {
      Save(*form);
      EXPECT_EQ(form->FormState, fsBrowse) << Said();
      const QString key = lineOrder.toString();
      EXPECT_EQ(Orders(), key + QLatin1Char(' ') + key + QStringLiteral(" 1 13 501 lines 1"));
    } else {
      Cancel(*form);
      EXPECT_EQ(Orders(), QStringLiteral("-"));
    }
  }
}

} // namespace
