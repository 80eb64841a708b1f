// How the labour and additional-cost line dialogs answer what a user does
// in them: the hours and minutes stepped as spin boxes step them, a
// technician chosen in the list, the service types a project's job offers
// and when an order can be raised for a cost line.

#include "RecordFormFixture.h"

#include "JobAdditionalCostDlg.h"
#include "JobLabourDlg.h"
#include "LookupComboBox.h"
#include "PriceLine.h"
#include "TestDatabase.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class JobCostLineRulesTest : public RecordFormTest {
protected:
  // The base fixture comes first, the login after the data, and the transaction last, so the
  // dialogs of each test work inside a transaction that is already open.
  void SetUp() override {
    RecordFormTest::SetUp();
    // The rows differ in what the cases ask for: job 502 has a project and 501 has none, contact
    // 31 has a default work type and 32 has none, and service type 81 is meant for projects while
    // 82 is not. Both jobs are issued to contact 31 of company 13.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (11, 'One Dept Client'), (13, 'Coolair Services');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (11, 11, 1), (13, 13, 2);
INSERT INTO "LU_WorkType" ("WorkTypeID", "WorkTypeDesc") VALUES (1, 'Electrical'), (2, 'Data cabling');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "DefaultWorkTypeID") VALUES
  (31, 13, 'Sam', 'Service', 2), (32, 13, 'Sid', 'Second', NULL);
INSERT INTO "CompanyWorkType" ("CompanyWorkTypeID", "CompanyID", "WorkTypeID") VALUES (1, 13, 1), (2, 13, 2);
INSERT INTO "LU_RateType" ("RateTypeID", "RateDesc") VALUES (1, 'Normal'), (2, 'After hours');
INSERT INTO "LU_CostType" ("CostTypeID", "CostTypeDesc") VALUES (2, 'Hire') ON CONFLICT DO NOTHING;
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc", "IncludeInProject") VALUES
  (81, 'Fit-out works', true), (82, 'Reactive repairs', false);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "IssuedToCompanyID", "IssuedToContactID",
                   "ProjectID")
VALUES (501, 1, 'Caller', 11, 13, 31, NULL), (502, 1, 'Project caller', 11, 13, 31, 7);
INSERT INTO "LU_PurchaseOrderStatus" ("PurchaseOrderStatusID", "PurchaseOrderStatus") VALUES (1, 'New');
)SQL"));
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
    MainDM->ADOConnection->BeginTrans();
  }
  void TearDown() override {
    // A set-up that failed early can leave MainDM null or no transaction open, so both are
    // checked. The rollback comes before the base fixture's teardown and takes back what the
    // dialogs wrote on this connection.
    if (MainDM && MainDM->ADOConnection->InTransaction())
      MainDM->ADOConnection->RollbackTrans();
    RecordFormTest::TearDown();
  }
  // Put into the failure texts, so that a failed expectation also shows what the dialog told the
  // user.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// The texts a drop-down offers.
QStringList Offered(TLookupComboBox &combo) {
  // The texts are read while the list is open, so they are the ones a user would see at that
  // moment.
  combo.showPopup();
  QStringList texts;
  for (int i = 0; i < combo.count(); ++i)
    texts << combo.itemText(i);
  combo.hidePopup();
  return texts;
}

// Drops the list down, moves to the row showing text and presses Enter, as
// a user does.
void ChooseInDropDown(TLookupComboBox &combo, const QString &text) {
  combo.showPopup();
  // Stays -1 when no entry has the text; with duplicates the last one wins.
  int row = -1;
  for (int i = 0; i < combo.count(); ++i)
    if (combo.itemText(i) == text)
      row = i;
  // ASSERT leaves this helper only. The calling test goes on, and its own expectations then fail
  // as well.
  ASSERT_GE(row, 0) << text.toStdString() << " is not offered";
  QAbstractItemView *view = combo.view();
  // The index has to be in the column the combo shows, which need not be column 0 of its model.
  view->setCurrentIndex(view->model()->index(row, combo.modelColumn()));
  // The key goes to the list and not to the combo, because the open list is what takes Enter as
  // the choice.
  QTest::keyClick(view, Qt::Key_Return);
  QCoreApplication::processEvents();
}

// The field is left, as by a tab to the next one.
void LeaveField(QWidget &edit) {
  // The event is sent directly, so the test does not depend on its window being active. sendEvent
  // delivers it before returning and does not take it over, which is why it can live on the stack.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(&edit, &out);
}

// --- hours and minutes -------------------------------------------------------------------

struct StepCase {
  const char *label;
  // True steps the minutes field, false the hours field; start and expected are values of that
  // same field.
  bool minutes;
  int start;
  Qt::Key key;
  int presses;
  int expected;
};

// Hours step by 1 between 0 and 24, minutes by 15 up to 59. Pressing past an end stays there: 23
// goes 24, 24, 24, and 30 minutes go 45, 59, 59, since a full 60 is not reached.
const StepCase kSteps[] = {
    {"HoursUpByOne", false, 2, Qt::Key_Up, 1, 3},
    {"HoursStopAtADay", false, 23, Qt::Key_Up, 3, 24},
    {"HoursStopAtNothing", false, 1, Qt::Key_Down, 2, 0},
    {"MinutesUpByAQuarter", true, 0, Qt::Key_Up, 1, 15},
    {"MinutesStopAtFiftyNine", true, 30, Qt::Key_Up, 3, 59},
    {"MinutesDownByAQuarter", true, 45, Qt::Key_Down, 2, 15},
};

class JobLabourStepTest : public JobCostLineRulesTest, public ::testing::WithParamInterface<StepCase> {};

// The time stepped from the keyboard, and the line priced for it: 40.00 an
// hour.
TEST_P(JobLabourStepTest, TheArrowKeysStepTheTime) {
  const StepCase &c = GetParam();
  TJobLabourDlg dialog;
  dialog.NewLabour(MainDM->ADOConnection, 501, 13, 0, false);
  // The dataset belongs to the dialog, so this reference is good for as long as the dialog is.
  TDataSet &line = *dialog.JobLabourSP;
  // A minutes case also has one full hour on the line, so its price covers 60 minutes more than
  // the field shows.
  line.FieldByName(u"Hours").SetValue(c.minutes ? 1 : c.start);
  line.FieldByName(u"Minutes").SetValue(c.minutes ? c.start : 0);
  line.FieldByName(u"CostRate").SetValue(QVariant::fromValue(TMoney::FromInt(40)));
  dialog.show();
  QLineEdit *edit = c.minutes ? dialog.MinutesSpinEdit : dialog.HoursSpinEdit;
  edit->setFocus();
  for (int i = 0; i < c.presses; ++i)
    QTest::keyClick(edit, c.key);
  // Checked on the line and on the screen, because the step has to reach both.
  EXPECT_EQ(line.FieldByName(c.minutes ? u"Minutes" : u"Hours").AsInteger(), c.expected);
  EXPECT_EQ(edit->text(), QString::number(c.expected));
  // The whole time in minutes, for instance 60 + 59 = 119 when the minutes stop at 59.
  const qint64 minutes = c.minutes ? 60 + c.expected : c.expected * 60;
  // Multiplied first and divided last, so nothing is rounded before the end: 40 * 119 = 4760, and
  // 4760 / 60 = 79.333 becomes 79.33. For three hours it is 7200 / 60 = 120.00.
  EXPECT_EQ(line.FieldByName(u"CostExTax").AsCurrency(), RoundCents(TMoney::FromInt(40 * minutes) / 60, TRounding::Nearest))
      << Said();
  // Cancel has to close the changed line without a message of its own, which the next expectation
  // checks.
  dialog.TemplateCancelBtn->click();
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(Steps, JobLabourStepTest, ::testing::ValuesIn(kSteps),
                         [](const auto &info) { return std::string(info.param.label); });

struct TypedTimeCase {
  const char *label;
  bool minutes;
  const char *typed;
  int kept;
  // Null when the text is taken, or capped, without a word to the user.
  const char *said;
};

// The two fields answer differently: 25 hours become 24 silently, while 60 minutes bring a message
// and leave the line's minutes at 0.
const TypedTimeCase kTypedTimes[] = {
    {"ADaysHours", false, "24", 24, nullptr},
    {"MoreThanADaysHours", false, "25", 24, nullptr},
    {"AnHoursMinutes", true, "60", 0, "'60' is not a valid value for field 'Minutes'. The allowed range is 0 to 59."},
};

class JobLabourTypedTimeTest : public JobCostLineRulesTest, public ::testing::WithParamInterface<TypedTimeCase> {};

// Hours typed stop at 24; minutes beyond 59 are refused.
TEST_P(JobLabourTypedTimeTest, ATimeBeyondItsRangeIsCappedOrRefused) {
  const TypedTimeCase &c = GetParam();
  // The message is announced before the dialog is made, so that it is expected when it comes up.
  if (c.said)
    messages.Expect(QString::fromLatin1(c.said));
  TJobLabourDlg dialog;
  dialog.NewLabour(MainDM->ADOConnection, 501, 13, 0, false);
  TDataSet &line = *dialog.JobLabourSP;
  // A start other than 24, so that a line showing 24 afterwards got it from the typing.
  line.FieldByName(u"Hours").SetValue(2);
  dialog.show();
  QLineEdit *edit = c.minutes ? dialog.MinutesSpinEdit : dialog.HoursSpinEdit;
  edit->setFocus();
  // Selected first, so the keys replace the text instead of adding to it.
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromLatin1(c.typed));
  // Leaving the field marks the typing as finished; what the line holds is compared after that.
  LeaveField(*edit);
  EXPECT_EQ(line.FieldByName(c.minutes ? u"Minutes" : u"Hours").AsInteger(), c.kept) << Said();
  if (c.said)
    EXPECT_EQ(messages.Texts(), QStringList{QString::fromLatin1(c.said)});
  else
    EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
  dialog.TemplateCancelBtn->click();
}

INSTANTIATE_TEST_SUITE_P(Times, JobLabourTypedTimeTest, ::testing::ValuesIn(kTypedTimes),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the technician ----------------------------------------------------------------------

struct TechnicianCase {
  const char *label;
  const char *picked;
  const char *workType;
  const char *rateType;
};

const TechnicianCase kTechnicians[] = {
    // Chosen again: back to the work type they do by default and the
    // program's default rate type.
    {"TheSameTechnicianAgain", "Sam Service", "2", "1"},
    // One without a default work type leaves the line without one.
    {"ATechnicianWithoutADefaultWorkType", "Sid Second", "<none>", "1"},
};

class JobLabourTechnicianTest : public JobCostLineRulesTest, public ::testing::WithParamInterface<TechnicianCase> {};

TEST_P(JobLabourTechnicianTest, ChoosingATechnicianBringsTheirDefaults) {
  const TechnicianCase &c = GetParam();
  // Set before the dialog is made, so the option is in place whenever the dialog reads it.
  SetOption(QStringLiteral("DefaultRateTypeID"), QStringLiteral("1"));
  TJobLabourDlg dialog;
  dialog.NewLabour(MainDM->ADOConnection, 501, 13, 0, false);
  TDataSet &line = *dialog.JobLabourSP;
  // The new line starts with the contact the job is issued to. The case that picks the same
  // technician again rests on this, so the test stops if it is not so.
  ASSERT_EQ(line.FieldByName(u"CompanyContactID").AsInteger(), 31);
  // The user moves the line to another work type and rate type.
  line.FieldByName(u"WorkTypeID").SetValue(1);
  // Neither value is the expected one, so choosing has to write both: work type 1 becomes 2 or
  // none, and rate type 2 becomes 1. A choice ignored because the technician stays the same would
  // leave 1 and 2 behind.
  line.FieldByName(u"RateTypeID").SetValue(2);
  dialog.show();
  auto *technician = qobject_cast<TLookupComboBox *>(dialog.ContactLuCmb);
  ASSERT_NE(technician, nullptr);
  ChooseInDropDown(*technician, QString::fromLatin1(c.picked));
  // Null is told apart from a value, since a line without a work type is one of the expected
  // results.
  const auto shown = [&line](const char16_t *field) {
    return line.FieldByName(field).IsNull() ? QStringLiteral("<none>") : line.FieldByName(field).AsString();
  };
  EXPECT_EQ(shown(u"WorkTypeID"), QString::fromLatin1(c.workType)) << Said();
  EXPECT_EQ(shown(u"RateTypeID"), QString::fromLatin1(c.rateType));
  dialog.TemplateCancelBtn->click();
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(Technicians, JobLabourTechnicianTest, ::testing::ValuesIn(kTechnicians),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the additional cost's service types -------------------------------------------------

struct ServiceTypeCase {
  const char *label;
  qint64 job;
  const char *offered;
};

// Job 502 carries a project, so type 82, which is not included in projects, is missing from its
// list. Job 501 offers both.
const ServiceTypeCase kServiceTypes[] = {
    {"OfAJob", 501, "Fit-out works|Reactive repairs"},
    {"OfAProjectsJob", 502, "Fit-out works"},
};

class JobCostServiceTypeTest : public JobCostLineRulesTest, public ::testing::WithParamInterface<ServiceTypeCase> {};

TEST_P(JobCostServiceTypeTest, TheDropDownOffersTheJobsServiceTypes) {
  const ServiceTypeCase &c = GetParam();
  TJobAdditionalCostDlg dialog;
  dialog.NewCost(MainDM->ADOConnection, c.job, 13, 0, false);
  dialog.show();
  QStringList offered = Offered(*dialog.ServiceTypeLucmb);
  // An empty entry stands for no choice; it is left out of the comparison, wherever in the list it
  // is.
  offered.removeAll(QString());
  EXPECT_EQ(offered.join(QLatin1Char('|')), QString::fromLatin1(c.offered)) << Said();
  dialog.TemplateCancelBtn->click();
}

INSTANTIATE_TEST_SUITE_P(Jobs, JobCostServiceTypeTest, ::testing::ValuesIn(kServiceTypes),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the additional cost's quantity ----------------------------------------------------

struct QuantityCase {
  const char *label;
  const char *typed;
  // The quantity on the line, with four decimals, against the net cost as the dialog shows it,
  // with two.
  const char *qty;
  const char *netCost;
  const char *said;
};

// At 10 a piece 2.5 gives 25.00, and 0.0001 gives 0.001, shown as 0.00 although the quantity
// itself is kept. The refused text leaves the new line at its quantity of 1, so the cost stays
// 10.00.
const QuantityCase kQuantities[] = {
    {"AFraction", "2.5", "2.5000", "25.00", nullptr},
    {"FourDecimals", "0.0001", "0.0001", "0.00", nullptr},
    // More decimals than the quantity holds: refused, not rounded.
    {"FiveDecimals", "2.12345", "1.0000", "10.00", "'2.12345' is not a valid value"},
};

class JobCostQuantityTest : public JobCostLineRulesTest, public ::testing::WithParamInterface<QuantityCase> {};

// Ten a piece, the quantity typed as a user types it.
TEST_P(JobCostQuantityTest, TheQuantityIsKeptAsTyped) {
  const QuantityCase &c = GetParam();
  if (c.said)
    messages.Expect(TMsgDlgType::mtError, QString::fromLatin1(c.said));
  TJobAdditionalCostDlg dialog;
  dialog.NewCost(MainDM->ADOConnection, 501, 13, 0, false);
  TDataSet &line = *dialog.JobAdditionalCostSP;
  line.FieldByName(u"CostTypeID").SetValue(2);
  dialog.show();
  dialog.CostPerItemEdit->setText(QStringLiteral("10"));
  // setText alone does not emit editingFinished, so the signal is sent by hand to let the dialog
  // take the price as if it had been typed.
  Q_EMIT dialog.CostPerItemEdit->editingFinished();
  dialog.QtyEdit->setFocus();
  dialog.QtyEdit->selectAll();
  QTest::keyClicks(dialog.QtyEdit, QString::fromLatin1(c.typed));
  LeaveField(*dialog.QtyEdit);
  // A quantity the line cannot hold keeps the dialog open when OK is
  // clicked.
  if (c.said) {
    dialog.TemplateOkBtn->click();
    EXPECT_TRUE(dialog.isVisible());
  }
  EXPECT_EQ(line.FieldByName(u"Qty").AsCurrency().ToString(), QString::fromLatin1(c.qty)) << Said();
  EXPECT_EQ(dialog.NetCostEdit->text(), QString::fromLatin1(c.netCost));
  if (c.said) {
    // The refused text is given up.
    dialog.QtyEdit->setFocus();
    QTest::keyClick(dialog.QtyEdit, Qt::Key_Escape);
  } else {
    EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
  }
  // An Escape that reaches a dialog can close it, so Cancel is clicked just when the dialog is
  // still open.
  if (dialog.isVisible())
    dialog.TemplateCancelBtn->click();
}

INSTANTIATE_TEST_SUITE_P(Typed, JobCostQuantityTest, ::testing::ValuesIn(kQuantities),
                         [](const auto &info) { return std::string(info.param.label); });

// --- Create PO ---------------------------------------------------------------------------

struct CreateOrderCase {
  const char *label;
  // The option POFromJobOnly. Without it the line's own order decides about the button; with it,
  // an order anywhere on the job is enough to disable it.
  bool fromJobOnly;
  bool jobHasOrder;
  // Needs jobHasOrder as well, because order 601, which the line then points to, is inserted for
  // that flag.
  bool lineHasOrder;
  bool enabled;
};

// The third and fifth cases have the same data, a job with an order and a line without one, and
// differ in the option alone: the button is enabled in the one and disabled in the other.
const CreateOrderCase kCreateOrders[] = {
    {"ALineWithoutAnOrder", false, false, false, true},
    {"ALineWithAnOrder", false, true, true, false},
    {"ALineWithoutAnOrderOfAJobWithOrders", false, true, false, true},
    {"OrdersFromTheJobOnlyWhileItHasNone", true, false, false, true},
    {"OrdersFromTheJobOnlyWhenItHasOne", true, true, false, false},
};

class JobCostCreateOrderTest : public JobCostLineRulesTest, public ::testing::WithParamInterface<CreateOrderCase> {};

TEST_P(JobCostCreateOrderTest, AnOrderIsRaisedForALineWithoutOne) {
  const CreateOrderCase &c = GetParam();
  SetOption(QStringLiteral("POFromJobOnly"), c.fromJobOnly ? QStringLiteral("True") : QStringLiteral("False"));
  // The order goes in before the cost line that may refer to it.
  if (c.jobHasOrder)
    Sql(QStringLiteral("INSERT INTO \"PurchaseOrder\" (\"PurchaseOrderID\", \"PurchaseOrderNo\", "
                       "\"PurchaseOrderStatusID\", \"JobID\", \"SupplierCompanyID\") VALUES (601, 'PO601', 1, 501, 13)"));
  Sql(QStringLiteral("INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"JobID\", \"RefID\", \"CostTypeID\", "
                     "\"Qty\", \"SupplierCompanyID\", \"PurchaseOrderID\") VALUES (71, 501, 1, 2, 1, 13, $1)"),
      {c.lineHasOrder ? Int(601) : SqlParam::Null()});
  TJobAdditionalCostDlg dialog;
  dialog.OpenCost(MainDM->ADOConnection, 501, 0, 71, false);
  dialog.show();
  EXPECT_EQ(dialog.CreatePurchaseOrderBtn->isEnabled(), c.enabled) << Said();
  dialog.TemplateCancelBtn->click();
}

INSTANTIATE_TEST_SUITE_P(Lines, JobCostCreateOrderTest, ::testing::ValuesIn(kCreateOrders),
                         [](const auto &info) { return std::string(info.param.label); });

// An order raised for a new line takes the button with it; choosing no
// order brings it back.
TEST_F(JobCostLineRulesTest, RaisingAnOrderTakesCreatePOAway) {
  // With the option on, the order raised below would count for the whole job and the button would
  // stay disabled after the line's order is cleared.
  SetOption(QStringLiteral("POFromJobOnly"), QStringLiteral("False"));
  TJobAdditionalCostDlg dialog;
  dialog.NewCost(MainDM->ADOConnection, 501, 13, 0, false);
  TDataSet &line = *dialog.JobAdditionalCostSP;
  line.FieldByName(u"CostTypeID").SetValue(2);
  dialog.show();
  ASSERT_TRUE(dialog.CreatePurchaseOrderBtn->isEnabled());
  // The question is announced together with its answer, before the click that brings it up.
  messages.Expect(TMsgDlgType::mtConfirmation,
                  QStringLiteral("Are you sure you would like to create a purchase order for the current additional cost?"),
                  mrYes);
  dialog.CreatePurchaseOrderBtn->click();
  // The test stops here if no order was put on the line, since clearing it below would then prove
  // nothing.
  ASSERT_FALSE(line.FieldByName(u"PurchaseOrderID").IsNull()) << Said();
  EXPECT_FALSE(dialog.CreatePurchaseOrderBtn->isEnabled());
  // The dataset is put into edit state before its field is changed. The button has to follow the
  // field at once, without the dialog being opened again.
  line.Edit();
  line.FieldByName(u"PurchaseOrderID").Clear();
  EXPECT_TRUE(dialog.CreatePurchaseOrderBtn->isEnabled());
  dialog.TemplateCancelBtn->click();
}

} // namespace
