// The contract's Schedules and Financial tabs as the contract form hosts
// them, in the form's edit of a contract: the month
// columns' captions and locks, copying one schedule's costs to the others
// (refused whole over an invoiced month, leaving a month the contract starts
// in the middle of), and the matrix in its bands.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "BandedGrid.h"
#include "Connection.h"
#include "DataSet.h"
#include "DMMain.h"
#include "GridLink.h"
#include "GridStrip.h"
#include "ColumnTotals.h"
#include "Money.h"
#include "ScriptedMessages.h"
#include "Utf8.h"
#include "contracts/figures/ContractFinancialPage.h"
#include "contracts/figures/ContractSchedulesPage.h"
#include "ContractYearSelector.h"
#include "FormRegistry.h"
#include "FrmContractDetail.h"
#include "FrmScheduleDetails.h"
#include "Schedules.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTableView>

namespace {

// Year 9101 runs from 1 July 2024. Purchase contract 710 holds schedule
// 311 at 100 a month and 312 at nothing.
const char *const kContractPageSeed = R"SQL(
INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate") VALUES
  (9101, 'FY 2024-25', '2024-07-01', '2025-06-30');
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc") VALUES (81, 'Electrical');
INSERT INTO "Schedule" ("ScheduleID", "ScheduleDesc", "ServiceTypeID") VALUES
  (311, 'Switchboards', 81), (312, 'Lighting', 81);
INSERT INTO "Contract" ("ContractID", "ContractDescription", "StartDate", "FinishDate") VALUES
  (710, 'Electrical maintenance', '2024-07-01', '2025-06-30');
INSERT INTO "ContractSchedule" ("ContractScheduleID", "ContractID", "ScheduleID", "FinancialYearID",
  "M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9", "M10", "M11", "M12") VALUES
  (900001, 710, 311, 9101, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100),
  (900002, 710, 312, 9101, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc") VALUES (1, 'Open')
  ON CONFLICT DO NOTHING;
)SQL";

// Gives one string for the whole contract, such as "311=100.00,100.00,100.00 312=0.00,0.00,0.00".
// M1, M2 and M12 stand for the year: the two months the lock cases touch and the last one. The
// cast to numeric(19,2) fixes two decimals, and ORDER BY fixes the order of the schedules, so a
// test can compare plain text.
const QString kContractPageFigures = S(
    "SELECT string_agg(\"ScheduleID\" || '=' || array_to_string(ARRAY[\"M1\", \"M2\", \"M12\"]::numeric(19,2)[], ','), "
    "' ' ORDER BY \"ScheduleID\") FROM \"ContractSchedule\" WHERE \"ContractID\" = 710");

// Shared ground for the tests below. SetUp seeds the rows, but the form is opened by each test
// through Open, so a test can still add invoices or rights that the form must find when it loads.
class ContractFiguresPageTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(S(kContractPageSeed));
    RegisterScheduleForms();
  }
  void TearDown() override {
    // A test may end in the middle of an edit, or without a form if Open stopped early. The edit
    // is cancelled before the base class tears down.
    if (form && form->FormState != fsBrowse)
      Cancel(*form);
    RecordFormTest::TearDown();
    UnregisterFormClass(S("TContractDetailFrm"));
  }
  // The clerk's edit of the contract, starting on start, with year 9101
  // chosen on the Schedules tab.
  void Open(const QDate &start) {
    // The start date is written before the form exists, so the form loads the contract with it.
    // The date travels as ISO text and the server casts it.
    Sql(S("UPDATE \"Contract\" SET \"StartDate\" = $1::date WHERE \"ContractID\" = 710"),
        {SqlParam::Text(start.toString(Qt::ISODate).toUtf8())});
    LogIn(S("contract_clerk"));
    form = RecordFormTest::Open<TContractDetailFrm>(S("TContractDetailFrm"), 710);
    // The ASSERT macros compile only in a function that returns void, so Open hands the form and
    // its pages over through the members instead of returning them.
    ASSERT_NE(form, nullptr);
    QComboBox *years = form->ScheduleYear->YearCmb;
    // The year is looked up by its key, held as text in the item data, so its position in the list
    // does not matter.
    const int at = years->findData(S("9101"));
    ASSERT_GE(at, 0);
    years->setCurrentIndex(at);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. It is
    // emitted by hand so that whatever listens for the clerk's choice runs too.
    Q_EMIT years->activated(at);
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit);
    schedules = form->SchedulesPage;
    financial = form->FinancialPage;
  }
  // Reads over the form's own connection, so what the edit has written there counts even before a
  // commit. Needs a successful Open first.
  QString Figures() const {
    return QString::fromUtf8(form->ContractConnection->Exec(kContractPageFigures).Value(0, 0));
  }
  QString SchedulesCaption() const {
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->SchedulesTS));
  }
  // Null until Open succeeds; TearDown relies on that to tell whether there is an edit to cancel.
  TContractDetailFrm *form = nullptr;
  TContractSchedulesPage *schedules = nullptr;
  TContractFinancialPage *financial = nullptr;
};

struct ContractPageLockCase {
  const char *label;
  QDate start;
  // Null for a case without an invoice; the contract then also keeps its seeded kind and is not
  // turned into a sales contract.
  const char *invoice; // the date of a sale invoice of the contract's first row
  const char *locked;  // "x" a read-only month, M1 first
};

class ContractPageLockTest : public ContractFiguresPageTest,
                             public ::testing::WithParamInterface<ContractPageLockCase> {};

// Opens the contract in each state of the case, then reads the lock of M1 to M12 from the
// dataset's fields and the captions and bands from the grid.
TEST_P(ContractPageLockTest, MonthColumnsAreCaptionedAndLocked) {
  const ContractPageLockCase &c = GetParam();
  // The invoice has to be in place before Open. Its single item belongs to row 900001 (schedule
  // 311), yet the lock is expected on the month's field, which both schedules share.
  if (c.invoice) {
    Sql(S("UPDATE \"Contract\" SET \"SalesContract\" = true WHERE \"ContractID\" = 710"));
    Sql(S("INSERT INTO \"SaleInvoice\" (\"SaleInvoiceID\", \"InvoiceNo\", \"SaleInvoiceStatusID\", \"InvoiceDate\") "
          "VALUES (8901, 'S-9', 1, $1::date)"),
        {SqlParam::Text(c.invoice)});
    Sql(S("INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceID\", \"ContractScheduleID\", \"TotalExcGST\", "
          "\"TotalIncGST\") VALUES (8901, 900001, 1, 1)"));
  }
  Open(c.start);
  EXPECT_EQ(SchedulesCaption(), S("Schedules (2)"));
  QString marks;
  // Builds one character a month, so a failure shows the whole year at once: "xx.........." means
  // M1 and M2 are read-only.
  for (int k = 1; k <= 12; ++k)
    marks += schedules->ContractSchedulesSP->FieldByName(S("M%1").arg(k)).ReadOnly ? QLatin1Char('x')
                                                                                      : QLatin1Char('.');
  EXPECT_EQ(marks, QString::fromLatin1(c.locked));
  QAbstractItemModel *model = schedules->ScheduleGrid->View()->model();
  const int m1 = schedules->ScheduleGrid->Link()->Model()->ColumnOf(S("M1"));
  const int m12 = schedules->ScheduleGrid->Link()->Model()->ColumnOf(S("M12"));
  // The captions follow the chosen year: it starts on 1 July 2024, so M1 is July 2024 and M12,
  // eleven months on, is June 2025.
  EXPECT_EQ(model->headerData(m1, Qt::Horizontal).toString(), S("Jul 2024"));
  EXPECT_EQ(model->headerData(m12, Qt::Horizontal).toString(), S("Jun 2025"));
  EXPECT_EQ(schedules->ScheduleGrid->Bands()->Text(m1), S("Financial"));
  EXPECT_EQ(schedules->ScheduleGrid->Bands()->Text(0), S("Schedule Details"));
}

// A start on 15 July locks July alone, while a start on the 1st locks nothing. An invoice dated 1
// September locks the months before it, July and August, and leaves September open.
INSTANTIATE_TEST_SUITE_P(
    Locks, ContractPageLockTest,
    ::testing::Values(ContractPageLockCase{"whole_year", QDate(2024, 7, 1), nullptr, "............"},
                      ContractPageLockCase{"started_on_the_fifteenth", QDate(2024, 7, 15), nullptr, "x..........."},
                      ContractPageLockCase{"invoiced_on_the_first_of_september", QDate(2024, 7, 1), "2024-09-01",
                                           "xx.........."}),
    [](const auto &info) { return std::string(info.param.label); });

// A month invoiced already refuses the whole copy; a month the contract
// starts in the middle of is each schedule's own and is left as it is.
struct ContractPageCopyCase {
  const char *label;
  QDate start;
  bool invoiced; // August billed on 1 September
  // Also the result expected of CopyCostsToSchedules, and what decides whether an error message
  // must follow the confirmation.
  bool copied;
  const char *figures;
};

class ContractPageCopyTest : public ContractFiguresPageTest,
                             public ::testing::WithParamInterface<ContractPageCopyCase> {};

TEST_P(ContractPageCopyTest, CopyCostsOverALockedMonth) {
  const ContractPageCopyCase &c = GetParam();
  if (c.invoiced) {
    Sql(S("UPDATE \"Contract\" SET \"SalesContract\" = true WHERE \"ContractID\" = 710"));
    Sql(S("INSERT INTO \"SaleInvoice\" (\"SaleInvoiceID\", \"InvoiceNo\", \"SaleInvoiceStatusID\", \"InvoiceDate\") "
          "VALUES (8901, 'S-9', 1, '2024-09-01')"));
    Sql(S("INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceID\", \"ContractScheduleID\", \"TotalExcGST\", "
          "\"TotalIncGST\") VALUES (8901, 900001, 1, 1)"));
  }
  Open(c.start);
  // The copy takes its figures from the current row, so 311, the schedule with costs, has to be
  // selected first.
  ASSERT_TRUE(schedules->ContractSchedulesSP->Locate(S("ScheduleID"), 311));
  // The answers are scripted before the call, since the copy asks its question while it runs.
  ScriptedMessages messages;
  messages.Expect(TMsgDlgType::mtConfirmation, S("This will copy the values of the currently selected schedule"),
                  mrYes);
  // Both July and August are locked in this case, but the message names the first locked month
  // only.
  if (!c.copied)
    messages.Expect(TMsgDlgType::mtError, S("The costs were not copied: Jul 2024 is locked."));
  EXPECT_EQ(schedules->CopyCostsToSchedules(), c.copied);
  EXPECT_EQ(messages.Shown().size(), c.copied ? 1 : 2);
  EXPECT_EQ(Figures(), S(c.figures));
}

// Invoiced: 312 stays at nothing even in M12, which is not locked, so nothing was copied in part.
// Started on 15 July: 312 keeps 0.00 in M1 and takes 100.00 in M2 and M12.
INSTANTIATE_TEST_SUITE_P(
    Locks, ContractPageCopyTest,
    ::testing::Values(ContractPageCopyCase{"invoiced_month", QDate(2024, 7, 1), true, false,
                                           "311=100.00,100.00,100.00 312=0.00,0.00,0.00"},
                      ContractPageCopyCase{"started_mid_month", QDate(2024, 7, 15), false, true,
                                           "311=100.00,100.00,100.00 312=0.00,100.00,100.00"}),
    [](const auto &info) { return std::string(info.param.label); });

// "Open Schedule" of the grid's menu opens the current row's schedule in
// its own form, for users holding the main window's right to open schedules.
struct ContractOpenScheduleCase {
  const char *label;
  bool denied;
  qint64 opened; // 0: none
};

class ContractOpenScheduleTest : public ContractFiguresPageTest,
                                 public ::testing::WithParamInterface<ContractOpenScheduleCase> {};

TEST_P(ContractOpenScheduleTest, TheCurrentRowsScheduleOpens) {
  const ContractOpenScheduleCase &c = GetParam();
  RegisterScheduleDetailsForms();
  Sql(S("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") VALUES (2, 'Staff') "
        "ON CONFLICT DO NOTHING"));
  // The action is looked up by form and name. This comes before Open because Open logs the clerk
  // in.
  if (c.denied)
    Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
          "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
          "WHERE a.\"FormName\" = 'TMainFrm' AND a.\"ActionName\" = 'OpenScheduleDetailsAction'"));
  Open(QDate(2024, 7, 1));
  ASSERT_TRUE(schedules->ContractSchedulesSP->Locate(S("ScheduleID"), 312));
  // Collects the schedule forms now on screen from the application's top-level windows; hidden
  // ones do not count as opened.
  const auto openSchedules = [] {
    QList<TScheduleDetailsFrm *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *form = qobject_cast<TScheduleDetailsFrm *>(w); form && !form->isHidden())
        found << form;
    return found;
  };
  schedules->OpenScheduleAction->trigger();
  const QList<TScheduleDetailsFrm *> opened = openSchedules();
  EXPECT_EQ(opened.size(), c.opened ? 1 : 0);
  // first() must not be called on an empty list, which is what the denied case expects.
  if (!opened.isEmpty())
    EXPECT_EQ(opened.first()->PrimaryID, c.opened);
  // The forms are deleted here, before their class is unregistered. The loop runs over the
  // collected list, so deleting a window does not disturb it.
  for (TScheduleDetailsFrm *form : opened)
    delete form;
  UnregisterFormClass(S("TScheduleDetailsFrm"));
}

INSTANTIATE_TEST_SUITE_P(Rights, ContractOpenScheduleTest,
                         ::testing::Values(ContractOpenScheduleCase{"with_the_right", false, 312},
                                           ContractOpenScheduleCase{"without_it", true, 0}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ContractFiguresPageTest, CopyCostsWritesEveryScheduleOfTheYear) {
  Open(QDate(2024, 7, 1));
  ASSERT_TRUE(schedules->ContractSchedulesSP->Locate(S("ScheduleID"), 311));
  ScriptedMessages messages;
  messages.Expect(TMsgDlgType::mtConfirmation, S("Do you wish to continue?"), mrYes);
  EXPECT_TRUE(schedules->CopyCostsToSchedules());
  EXPECT_EQ(Figures(), S("311=100.00,100.00,100.00 312=100.00,100.00,100.00"));
  // The list read again keeps its columns in the order their bands stand.
  const QHeaderView *header = schedules->ScheduleGrid->View()->horizontalHeader();
  // A column's visual index differs from its logical one once it has been moved, so equality
  // across the header shows that none is out of place.
  for (int column = 0; column < header->count(); ++column)
    EXPECT_EQ(header->visualIndex(column), column) << column;
}

TEST_F(ContractFiguresPageTest, ThePurchaseMatrixIsLaidOutInTheBandsTheServerNames) {
  Open(QDate(2024, 7, 1));
  financial->SetFinancialYear(9101);
  financial->Rebuild();
  EXPECT_EQ(financial->FinancialMatrix->RecordCount(), 12);
  QStringList bands;
  for (const TGridStrip::TSpan &span : financial->FinancialGrid->Bands()->Spans())
    bands << span.Text;
  EXPECT_EQ(bands, (QStringList{QString(), S("Budget"), S("Actual"), S("Var")}));
  // Both schedules are of the service type Electrical, so they share one column: 12 months at 100
  // from 311 and nothing from 312 make 1200.
  EXPECT_EQ(financial->FinancialGrid->Totals()->Total(S("Budget|Electrical")).value<TMoney>(),
            TMoney::FromInt(1200));
  // isHidden looks at whether the panel itself was hidden, so the check holds even when its tab is
  // not in front.
  EXPECT_FALSE(financial->OneOffPanel->isHidden());
  EXPECT_EQ(financial->BudgetLbl->text(), MainDM->FormatCurrency(TMoney::FromInt(1200)));
}

// A year whose one-off costs pass its budget shows the variance as the
// program writes money everywhere: negative in parentheses, to the cent.
TEST_F(ContractFiguresPageTest, TheOneOffPanelWritesItsAmountsAsMoney) {
  // The cost reaches the contract through a chain: labour of 1500.25 on job 7101, which names
  // purchase contract 710, billed on invoice 7201. Both dates, 1 August 2024, fall in year 9101.
  Sql(S("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (8, 'Coolair'); "
        "INSERT INTO \"LU_JobView\" (\"JobViewID\", \"JobViewDescription\", \"OrderNo\") VALUES (1, 'All', 1) "
        "  ON CONFLICT DO NOTHING; "
        "INSERT INTO \"LU_JobStatus\" (\"JobStatusID\", \"OrderNo\", \"JobStatusDescription\", \"JobViewID\") "
        "  VALUES (1, 1, 'New', 1) ON CONFLICT DO NOTHING; "
        "INSERT INTO \"LU_PurchaseInvoiceStatus\" (\"PurchaseInvoiceStatusID\", \"PurchaseInvoiceStatusDesc\") "
        "  VALUES (1, 'Unpaid') ON CONFLICT DO NOTHING; "
        "INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"CallerName\", \"PurchaseContractID\") "
        "  VALUES (7101, 1, 'Clerk', 710); "
        "INSERT INTO \"PurchaseInvoice\" (\"PurchaseInvoiceID\", \"InvoiceNo\", \"PurchaseInvoiceStatusID\", "
        "  \"SupplierCompanyID\", \"InvoiceDate\", \"Amount\") VALUES (7201, 'PI-1', 1, 8, '2024-08-01', 1500.25); "
        "INSERT INTO \"JobLabour\" (\"JobID\", \"LabourDate\", \"LabourHours\", \"CostExTax\", "
        "  \"PurchaseInvoiceID\") VALUES (7101, '2024-08-01', 1, 1500.25, 7201)"));
  Open(QDate(2024, 7, 1));
  financial->SetFinancialYear(9101);
  financial->Rebuild();
  EXPECT_EQ(financial->BudgetLbl->text(), MainDM->FormatCurrency(TMoney::FromInt(1200)));
  EXPECT_EQ(financial->AllocatedLbl->text(), MainDM->FormatCurrency(*TMoney::Parse(u"1500.25")));
  // The budget of 1200 less the 1500.25 allocated leaves -300.25.
  EXPECT_EQ(financial->VarianceLbl->text(), MainDM->FormatCurrency(*TMoney::Parse(u"-300.25")));
  // The line above compares with FormatCurrency's own output and would pass with any style of
  // negative; this one pins the parentheses.
  EXPECT_TRUE(financial->VarianceLbl->text().startsWith(QLatin1Char('(')))
      << financial->VarianceLbl->text().toStdString();
}

} // namespace
