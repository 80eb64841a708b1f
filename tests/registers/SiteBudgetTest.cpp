// The site form's Budget and Lease tabs on a real server: totals, rights,
// stored cells, the year-to-date summary, the year selectors, a new site's
// budget rows and the lease budget, all in the site's edit.

#include "FrmSiteDetails.h"
#include "RecordFormFixture.h"
#include "SiteBudgetPage.h"
#include "SiteLeasePage.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSet.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

// The financial year under way starting in July, and the one before it.
QDate yearStart(int back = 0) {
  // A day in March belongs to the year that began in July of the calendar year before, a day in
  // August to the one that began that same July. With back at 1 the result is a year earlier, with
  // -1 a year later, which years() uses to find the end of the current year.
  const QDate today = QDate::currentDate();
  return QDate(today.month() >= 7 ? today.year() : today.year() - 1, 7, 1).addYears(-back);
}

// Year 71 ends the day before 72 starts and 72 the day before the next one, so the two meet
// without a gap. Without the current year no row covers today, whatever day the test runs.
QString years(bool current) {
  QString sql = QStringLiteral(
                    "INSERT INTO \"LU_FinancialYear\" (\"FinancialYearID\", \"Caption\", \"StartDate\", \"EndDate\") "
                    "VALUES (71, 'Last', '%1', '%2');")
                    .arg(yearStart(1).toString(Qt::ISODate), yearStart().addDays(-1).toString(Qt::ISODate));
  if (current)
    sql += QStringLiteral("INSERT INTO \"LU_FinancialYear\" (\"FinancialYearID\", \"Caption\", \"StartDate\", "
                          "\"EndDate\") VALUES (72, 'Current', '%1', '%2');")
               .arg(yearStart().toString(Qt::ISODate), yearStart(-1).addDays(-1).toString(Qt::ISODate));
  return sql;
}

// Service types 1 and 2 carry budgets, 3 is an outgoing only and 4 neither;
// two categories; site 801 has its one-off budget and two allocations in
// the current year, site 802 nothing.
const char *const kBudgets = R"SQL(
INSERT INTO "LU_ServiceType" ("ServiceTypeID", "ServiceTypeDesc", "IncludeInBudget", "IncludeInOutgoing") VALUES
  (1, 'Cleaning', true, true), (2, 'Electrical', true, false), (3, 'Security', false, true), (4, 'Pest Control', false, false);
INSERT INTO "LU_BudgetCategory" ("BudgetCategoryID", "BudgetCategoryDesc") VALUES (4, 'Maintenance'), (5, 'Capital');
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (801, 'North Depot'), (802, 'Empty Yard');
)SQL";

// Year 72 of site 801 adds up to 1000 + 250 + 750 = 2000. Row 13 exists but has no amount, and
// there is no row at all for Cleaning under Capital, so both kinds of empty cell occur. The
// SiteBudget rows belong to the lease: two for year 72, and for year 71 only Cleaning.
const char *const kAllocations = R"SQL(
INSERT INTO "SiteBudgetYear" ("SiteBudgetYearID", "SiteID", "FinancialYearID", "Budget") VALUES (1, 801, 72, 1000);
INSERT INTO "SiteBudgetServiceType" ("SiteBudgetServiceTypeID", "SiteID", "FinancialYearID", "BudgetCategoryID",
                                     "ServiceTypeID", "Budget") VALUES
  (11, 801, 72, 4, 1, 250), (12, 801, 72, 5, 2, 750), (13, 801, 72, 4, 2, NULL);
INSERT INTO "SiteBudget" ("SiteBudgetID", "SiteID", "FinancialYearID", "ServiceTypeID", "Budget") VALUES
  (21, 801, 72, 1, 1200), (22, 801, 72, 3, 2400), (23, 801, 71, 1, 600);
)SQL";

class SiteBudgetTest : public RecordFormTest {
protected:
  // No financial years are loaded here. Each test calls WithYears before it opens the form, since
  // the year selectors are filled from them.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kBudgets));
    RegisterSiteForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TSiteDetailsFrm"));
    RecordFormTest::TearDown();
  }
  void WithYears(bool current = true) { Sql(years(current)); }

  TSiteDetailsFrm *OpenOn(int siteId) { return Open<TSiteDetailsFrm>(QStringLiteral("TSiteDetailsFrm"), siteId); }
  // The form on the Budget tab.
  TSiteBudgetPage *BudgetOf(TSiteDetailsFrm *form) {
    form->DetailsPageControl->setCurrentWidget(form->BudgetPage->BudgetTS);
    return form->BudgetPage;
  }
  // Without a condition the whole table is counted.
  QString Count(const QString &table, const QString &where = QStringLiteral("true")) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where));
  }
  // A cell of the allocation grid by service type row and category caption.
  static QModelIndex Cell(const QTableView *grid, int row, const QString &caption) {
    // Found by caption because the category columns do not stand in key order: Capital, key 5,
    // comes before Maintenance, key 4.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
        return grid->model()->index(row, c);
    // An invalid index has no flags, so a caption that does not exist reads as a cell that can not
    // be edited.
    return {};
  }
  // Empty cells keep their place, so "250.00," means two rows of which the second is empty.
  static QString Column(const QTableView *grid, int column) {
    QStringList texts;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      texts << grid->model()->index(r, column).data().toString();
    return texts.join(QLatin1Char(','));
  }
  static QStringList Headers(const QTableView *grid) {
    QStringList texts;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      texts << grid->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
  }
  void DenyBudgetsToLevel2() {
    // The level may be there already, which is why a conflict is ignored.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                       "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
    // The right is built from the action's own row, found by form and action name; if there is no
    // such action, no right is inserted and nothing is denied.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = 'TSiteDetailsFrm' AND a.\"ActionName\" = 'EditBudgetAction'"));
  }
  // An amount as the user's locale shows money: "$2,000.00" in Australia.
  static QString Currency(const char *amount) {
    // Uses the application's own formatter, so the expected text follows the locale of the machine
    // the test runs on.
    return MainDM->FormatCurrency(TMoney::Parse(QString::fromLatin1(amount)).value());
  }
  // The messages shown so far, printed with a failed check to tell why the form did not do as
  // expected.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// --- totals ------------------------------------------------------------------------------

struct TotalCase {
  // The total is a plain amount that goes through Currency; the two columns are compared as the
  // grid shows them.
  const char *label;
  int site;
  const char *total;
  const char *maintenance; // the Maintenance column, service types in order
  const char *capital;
};

class SiteBudgetTotalTest : public SiteBudgetTest, public ::testing::WithParamInterface<TotalCase> {};

TEST_P(SiteBudgetTotalTest, ShowsTheOneOffBudgetPlusTheAllocationsOfTheYear) {
  // Years and allocations are loaded before the form opens and reads them.
  WithYears();
  Sql(QString::fromUtf8(kAllocations));
  TSiteDetailsFrm *form = OpenOn(GetParam().site);
  ASSERT_NE(form, nullptr);
  TSiteBudgetPage *page = BudgetOf(form);
  EXPECT_EQ(page->SiteTotalBudget->text(), Currency(GetParam().total));
  const QTableView *grid = page->BudgetServiceTypeGridDBTableView1;
  // Captions set the order of the categories, so column 1 is Capital and column 2 Maintenance in
  // the checks below.
  EXPECT_EQ(Headers(grid), QStringList({"Service Type", "Capital", "Maintenance"}));
  // Every budget service type is listed, with or without its rows.
  EXPECT_EQ(Column(grid, 0), QStringLiteral("Cleaning,Electrical"));
  EXPECT_EQ(Column(grid, 2), QString::fromLatin1(GetParam().maintenance));
  EXPECT_EQ(Column(grid, 1), QString::fromLatin1(GetParam().capital));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// For site 801, Electrical's Maintenance cell is empty because row 13 has no amount, and
// Cleaning's Capital cell because it has no row. Site 802 has no rows, so both columns hold two
// empty cells.
INSTANTIATE_TEST_SUITE_P(Sites, SiteBudgetTotalTest,
                         ::testing::Values(TotalCase{"OneOffAndTwoAllocations", 801, "2000.00", "250.00,", ",750.00"},
                                           TotalCase{"NoRowsInTheYear", 802, "0", ",", ","}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- rights ------------------------------------------------------------------------------

struct RightCase {
  // With denied set, the test logs in as a level 2 user without the right; editable is what the
  // budget must then allow in an edit.
  const char *label;
  bool denied;
  bool editable;
};

class SiteBudgetRightTest : public SiteBudgetTest, public ::testing::WithParamInterface<RightCase> {};

TEST_P(SiteBudgetRightTest, CellsAndTheOneOffBudgetEditOnlyWithTheRight) {
  WithYears();
  Sql(QString::fromUtf8(kAllocations));
  if (GetParam().denied) {
    // The right is withdrawn before bob logs in, and his login takes the place of alice's from
    // SetUp.
    DenyBudgetsToLevel2();
    LogIn(QStringLiteral("bob"), QStringLiteral("Secret-1"), 2);
  }
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteBudgetPage *page = BudgetOf(form);
  // The index is taken in browse and asked again after Edit, so the same cell is seen in both
  // states.
  const QModelIndex cell = Cell(page->BudgetServiceTypeGridDBTableView1, 0, QStringLiteral("Maintenance"));
  EXPECT_FALSE(cell.flags() & Qt::ItemIsEditable);
  // Outside an edit the budget is closed to every user, with or without the right.
  EXPECT_FALSE(page->SiteBudgetPnl->isEnabled());
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The site itself edits either way.
  EXPECT_TRUE(form->findChild<QLineEdit *>(QStringLiteral("SiteNameEdit"))->isEnabled());
  EXPECT_EQ(bool(cell.flags() & Qt::ItemIsEditable), GetParam().editable);
  EXPECT_EQ(page->SiteBudgetPnl->isEnabled(), GetParam().editable);
  // The service type column only names the rows and stays closed even with the right.
  EXPECT_FALSE(Cell(page->BudgetServiceTypeGridDBTableView1, 0, QStringLiteral("Service Type")).flags() &
               Qt::ItemIsEditable);
}

INSTANTIATE_TEST_SUITE_P(Users, SiteBudgetRightTest,
                         ::testing::Values(RightCase{"WithEditBudgetAction", false, true},
                                           RightCase{"WithoutEditBudgetAction", true, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- storing -----------------------------------------------------------------------------

TEST_F(SiteBudgetTest, TypedCellsAreStoredWithTheSiteEvenWithoutTheirRowAndGoWithCancel) {
  WithYears();
  Sql(QString::fromUtf8(kAllocations));
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteBudgetPage *page = BudgetOf(form);
  QAbstractItemModel *grid = page->BudgetServiceTypeGridDBTableView1->model();
  // Writes through the model as the grid's editor would. A refused value fails here, though the
  // ASSERT leaves only the lambda.
  const auto type = [&](int row, const char *caption, const char *value) {
    ASSERT_TRUE(grid->setData(Cell(page->BudgetServiceTypeGridDBTableView1, row, QString::fromLatin1(caption)),
                              QString::fromLatin1(value)));
  };

  // The first round types everything and cancels; the second types the same and saves, so the two
  // differ only in how they end.
  Edit(*form);
  type(0, "Maintenance", "300");  // a row that is there
  type(0, "Capital", "125.50");   // no row: made on Save
  page->OneoffBudgetEdit->setFocus();
  page->OneoffBudgetEdit->selectAll();
  page->OneoffBudgetEdit->insert(QStringLiteral("900"));
  Cancel(*form);
  // Still 250 + 750, as sum passes over the null of row 13.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT sum(\"Budget\") FROM \"SiteBudgetServiceType\" WHERE \"SiteID\" = 801")),
            QStringLiteral("1000.00"));
  // Still three rows: the one needed for Cleaning under Capital must not remain after Cancel.
  EXPECT_EQ(Count(QStringLiteral("SiteBudgetServiceType")), QStringLiteral("3"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Budget\" FROM \"SiteBudgetYear\" WHERE \"SiteID\" = 801")),
            QStringLiteral("1000.00"));

  Edit(*form);
  type(0, "Maintenance", "300");
  type(0, "Capital", "125.50");
  page->OneoffBudgetEdit->setFocus();
  page->OneoffBudgetEdit->selectAll();
  page->OneoffBudgetEdit->insert(QStringLiteral("900"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Each part is category, service type and amount. 5:1 is the row made on Save, and 4:2 is row
  // 13, which nobody typed into and which stays null. Without coalesce its part would be null and
  // string_agg would leave it out.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"BudgetCategoryID\" || ':' || \"ServiceTypeID\" || '=' || "
                                  "coalesce(\"Budget\"::text, '-'), ' ' ORDER BY \"BudgetCategoryID\", \"ServiceTypeID\") "
                                  "FROM \"SiteBudgetServiceType\" WHERE \"SiteID\" = 801")),
            QStringLiteral("4:1=300.00 4:2=- 5:1=125.50 5:2=750.00"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Budget\" FROM \"SiteBudgetYear\" WHERE \"SiteID\" = 801")),
            QStringLiteral("900.00"));
  // Read again: 900 + 300 + 125.50 + 750.
  EXPECT_EQ(page->SiteTotalBudget->text(), Currency("2075.50"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Row 13 of year 72 gets an amount, then the selector moves to year 71 before Save. The typed
// amount has to be kept although its grid is no longer shown.
TEST_F(SiteBudgetTest, ChangingTheYearInTheEditStoresTheGridOfTheYearShownBefore) {
  WithYears();
  Sql(QString::fromUtf8(kAllocations));
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteBudgetPage *page = BudgetOf(form);
  Edit(*form);
  ASSERT_TRUE(page->BudgetServiceTypeGridDBTableView1->model()->setData(
      Cell(page->BudgetServiceTypeGridDBTableView1, 1, QStringLiteral("Maintenance")), QStringLiteral("40")));
  // Years are found by key, not by position in the list.
  page->BudgetServiceTypeYearCmb->setCurrentIndex(page->BudgetServiceTypeYearCmb->findData(71));
  // Called directly, so the grid is loaded for the chosen year at this point.
  page->LoadBudgetAllocation();
  // Year 71 has neither a one-off budget nor allocations for the site, so the total is nil and
  // both Maintenance cells are empty.
  EXPECT_EQ(page->SiteTotalBudget->text(), Currency("0.00"));
  EXPECT_EQ(Column(page->BudgetServiceTypeGridDBTableView1, 2), QStringLiteral(","));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Checked by the row's key, which ties the 40 to year 72 and not to the year on screen when Save
  // ran.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Budget\" FROM \"SiteBudgetServiceType\" WHERE \"SiteBudgetServiceTypeID\" = 13")),
            QStringLiteral("40.00"));
}

// --- a new site --------------------------------------------------------------------------

TEST_F(SiteBudgetTest, ANewSitesSaveCommitsTheSiteAndItsBudgetRowsCancelLeavesNone) {
  WithYears();
  TSiteDetailsFrm *form = OpenOn(802);
  ASSERT_NE(form, nullptr);
  // Counts the site's rows of year 72 in the one-off, allocation and lease tables, in that order,
  // such as "1,4,2".
  const auto rowsOf = [this](int site) {
    QStringList counts;
    for (const char *table : {"SiteBudgetYear", "SiteBudgetServiceType", "SiteBudget"})
      counts << Count(QString::fromLatin1(table), QStringLiteral("\"SiteID\" = %1 AND \"FinancialYearID\" = 72").arg(site));
    return counts.join(QLatin1Char(','));
  };
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // Kept because the second New below gives the form another key.
  const int cancelled = form->PrimaryID;
  // One one-off budget, two categories by two budget service types, two
  // outgoing service types; made in the edit, not yet committed.
  EXPECT_EQ(BudgetOf(form)->BudgetServiceTypeSP->RecordCount(), 4);
  // The query does not see the form's open edit, so rows the form already shows still count as
  // none.
  EXPECT_EQ(rowsOf(cancelled), QStringLiteral("0,0,0"));
  Cancel(*form);
  EXPECT_EQ(rowsOf(cancelled), QStringLiteral("0,0,0"));
  // The site's own row must go with its budget rows.
  EXPECT_EQ(Count(QStringLiteral("Site"), QStringLiteral("\"SiteID\" = %1").arg(cancelled)), QStringLiteral("0"));

  New(*form);
  const int saved = form->PrimaryID;
  auto *name = form->findChild<QLineEdit *>(QStringLiteral("SiteNameEdit"));
  name->setFocus();
  name->insert(QStringLiteral("South Depot"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // One one-off budget, 2 categories by 2 budget service types makes 4 allocations, and Cleaning
  // and Security make 2 lease rows. They are committed although no amount was typed.
  EXPECT_EQ(rowsOf(saved), QStringLiteral("1,4,2"));
}

// --- the year selectors ------------------------------------------------------------------

struct YearCase {
  // With current unset, only last year's row is loaded, and chosen tells which year key the
  // selectors must then show.
  const char *label;
  bool current;
  int chosen; // -1: none
};

class SiteBudgetYearTest : public SiteBudgetTest, public ::testing::WithParamInterface<YearCase> {};

TEST_P(SiteBudgetYearTest, EverySelectorChoosesTheLastYearUnderWayOrNone) {
  WithYears(GetParam().current);
  // These rows belong to site 801 and name year 72 even when that year is not loaded; the form is
  // opened on 802, which has none.
  Sql(QString::fromUtf8(kAllocations));
  TSiteDetailsFrm *form = OpenOn(802);
  ASSERT_NE(form, nullptr);
  TSiteBudgetPage *page = BudgetOf(form);
  const int chosen = GetParam().chosen;
  // Both budget selectors and the three of the lease page have to agree.
  for (QComboBox *box : {page->BudgetServiceTypeYearCmb, page->BudgetSummaryYearCmb, form->LeasePage->BudgetYearCmb,
                         form->LeasePage->BudgetOutgoingYearCmb, form->LeasePage->YearCmb}) {
    const QVariant year = SiteYears::YearOf(box);
    // No choice comes back as a null variant and is turned into -1 to match the case.
    EXPECT_EQ(year.isNull() ? -1 : year.toInt(), chosen) << box->objectName().toStdString();
  }
  // Without a year nothing is offered to type into, and a new site starts
  // without budget rows.
  Edit(*form);
  const QModelIndex cell = Cell(page->BudgetServiceTypeGridDBTableView1, 0, QStringLiteral("Maintenance"));
  // A site without a single allocation row still offers its cells as long as a year is chosen.
  EXPECT_EQ(bool(cell.flags() & Qt::ItemIsEditable), chosen > 0);
  EXPECT_EQ(page->SiteBudgetPnl->isEnabled(), chosen > 0);
  Cancel(*form);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // With a year, the new site gets 2 categories by 2 service types; without one there is no year
  // to make rows for.
  EXPECT_EQ(page->BudgetServiceTypeSP->RecordCount(), chosen > 0 ? 4 : 0);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(Years, SiteBudgetYearTest,
                         ::testing::Values(YearCase{"OneYearUnderWay", true, 72},
                                           YearCase{"NoYearHoldsToday", false, -1}),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the summary -------------------------------------------------------------------------

struct SummaryCase {
  // The month is a calendar number, while columnsPerBand counts from July: July gives 1, September
  // 3 and June 12.
  const char *label;
  int month;
  const char *lastColumn; // its caption, then Cleaning's and Electrical's values and the footer
  int columnsPerBand;
  const char *lastBudget;
};

class SiteBudgetSummaryTest : public SiteBudgetTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(SiteBudgetSummaryTest, BandsHoldAColumnPerMonthToDate) {
  WithYears();
  Sql(QString::fromUtf8(kAllocations));
  // Cleaning: 250 of Maintenance and 950 of Capital, 1,200 a year.
  Sql(QStringLiteral("INSERT INTO \"SiteBudgetServiceType\" VALUES (14, 801, 72, 5, 1, 950)"));
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteBudgetPage *page = BudgetOf(form);
  page->BudgetSummaryMonthCmb->setCurrentIndex(page->BudgetSummaryMonthCmb->findData(GetParam().month));
  // Called directly, so the summary is built for the month just chosen.
  page->LoadBudgetSummary();
  const QTableView *grid = page->BudgetSummaryGridDBBandedTableView1;
  const int per = GetParam().columnsPerBand;
  // The service type column, then one column per month in each of the three bands: 10 columns for
  // September, 37 for June.
  ASSERT_EQ(grid->model()->columnCount(), 1 + 3 * per);
  EXPECT_EQ(Column(grid, 0), QStringLiteral("Cleaning,Electrical"));
  // One band per band name over its columns, the service type alone first.
  std::vector<std::tuple<int, int, QString>> bands;
  for (const TGridStrip::TSpan &span : page->BudgetSummaryBands->Spans())
    bands.emplace_back(span.First, span.Last, span.Text);
  // With three months the bands cover column 0, then 1 to 3, 4 to 6 and 7 to 9.
  EXPECT_EQ(bands, (std::vector<std::tuple<int, int, QString>>{{0, 0, QString()},
                                                               {1, per, QStringLiteral("Budget")},
                                                               {per + 1, 2 * per, QStringLiteral("Actual")},
                                                               {2 * per + 1, 3 * per, QStringLiteral("Variance")}}));
  // The columns begin with July whatever month is chosen; the chosen month is the last of its
  // band, at index per.
  EXPECT_EQ(Headers(grid)[1], QStringLiteral("Jul YTD"));
  EXPECT_EQ(Headers(grid)[per], QString::fromLatin1(GetParam().lastColumn));
  // The last budget column holds the year's amount times the months passed, over twelve.
  EXPECT_EQ(Column(grid, per), QString::fromLatin1(GetParam().lastBudget));
  // Nothing is invoiced yet: the actuals are nil and the variance the budget.
  EXPECT_EQ(page->BudgetSummaryFooter->Text(2 * per), Currency("0.00"));
  // The last variance column lies at 3 * per and the last budget column at per.
  EXPECT_EQ(page->BudgetSummaryFooter->Text(3 * per), page->BudgetSummaryFooter->Text(per));
  // Active and empty together show that the invoices were queried and none found, not that the
  // query was left out.
  EXPECT_TRUE(page->BudgetSummaryInvoiceSP->Active());
  EXPECT_TRUE(page->BudgetSummaryInvoiceSP->IsEmpty());
}

// Cleaning has 1,200 and Electrical 750 a year. For September that is 1,200 * 3 / 12 = 300 and 750
// * 3 / 12 = 187.50; for June, twelve twelfths give the full amounts.
INSTANTIATE_TEST_SUITE_P(Months, SiteBudgetSummaryTest,
                         ::testing::Values(SummaryCase{"July", 7, "Jul YTD", 1, "100.00,62.50"},
                                           SummaryCase{"September", 9, "Sep YTD", 3, "300.00,187.50"},
                                           SummaryCase{"June", 6, "Jun YTD", 12, "1,200.00,750.00"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(SiteBudgetTest, TheSummaryShowsWhatTheEditedGridHoldsWhenItsPageIsChosen) {
  WithYears();
  Sql(QString::fromUtf8(kAllocations));
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteBudgetPage *page = BudgetOf(form);
  // June makes the twelfth budget column the last one, so it holds the whole year's amounts.
  page->BudgetSummaryMonthCmb->setCurrentIndex(page->BudgetSummaryMonthCmb->findData(6));
  Edit(*form);
  // Typed into row 13, which had no amount, and not saved before the summary is looked at.
  ASSERT_TRUE(page->BudgetServiceTypeGridDBTableView1->model()->setData(
      Cell(page->BudgetServiceTypeGridDBTableView1, 1, QStringLiteral("Maintenance")), QStringLiteral("450")));
  // Choosing the page has to bring the summary up to date, as nothing else here asks for it.
  page->BudgetPageCtrl->setCurrentWidget(page->SummaryTS);
  // Electrical: 750 + 450 in the year.
  EXPECT_EQ(page->BudgetSummaryFooter->Text(12), Currency("1450.00"));
  Cancel(*form);
  // PostgreSQL gives a true boolean as "t": the amount is null again, so the summary did not store
  // what it showed.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Budget\" IS NULL FROM \"SiteBudgetServiceType\" "
                                  "WHERE \"SiteBudgetServiceTypeID\" = 13")),
            QStringLiteral("t"));
}

// --- the lease budget --------------------------------------------------------------------

TEST_F(SiteBudgetTest, LeaseBudgetShowsLastYearBesideItAndStoresTheBudgetColumnWithTheSite) {
  WithYears();
  Sql(QString::fromUtf8(kAllocations));
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteLeasePage *lease = form->LeasePage;
  lease->BudgetOutgoingYearCmb->setCurrentIndex(lease->BudgetOutgoingYearCmb->findData(71));
  form->DetailsPageControl->setCurrentWidget(lease->LeaseTS);
  const QTableView *grid = lease->BudgetGrid;
  // The lease lists the service types marked as outgoings, so Security is here and Electrical is
  // not.
  EXPECT_EQ(Column(grid, 0), QStringLiteral("Cleaning,Security"));
  // The budget column is year 72, from rows 21 and 22.
  EXPECT_EQ(Column(grid, 1), QStringLiteral("1,200.00,2,400.00"));
  // Last year Cleaning had 600 for the year, Security no row at all.
  EXPECT_EQ(Column(grid, 2), QStringLiteral("600.00,0.00"));
  // 1200 + 2400 for the year shown, and 600 + 0 for the year before.
  EXPECT_EQ(lease->BudgetGridFooter->Text(1), Currency("3600.00"));
  EXPECT_EQ(lease->BudgetGridFooter->Text(2), Currency("600.00"));
  EXPECT_EQ(lease->BudgetGridBands->Text(3), QStringLiteral("Last Financial Year"));
  // The bands and totals paint beside the grid's columns.
  EXPECT_FALSE(form->grab().isNull());
  // Outside an edit not even the budget column can be typed into.
  EXPECT_FALSE(grid->model()->index(0, 1).flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(lease->OpenPurchaseInvoiceAction->isEnabled());

  Edit(*form);
  // Last year's column stays closed during an edit; it is there for comparison only.
  EXPECT_FALSE(grid->model()->index(0, 2).flags() & Qt::ItemIsEditable);
  // Row 1 is Security, whose budget goes from 2400 to 3000.
  ASSERT_TRUE(grid->model()->setData(grid->model()->index(1, 1), QStringLiteral("3000")));
  // The footer follows the typed value before anything is saved: 1200 + 3000.
  EXPECT_EQ(lease->BudgetGridFooter->Text(1), Currency("4200.00"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Budget\" FROM \"SiteBudget\" WHERE \"SiteBudgetID\" = 22")),
            QStringLiteral("3000.00"));

  // The outgoings to the year's last month: the whole budget, nothing paid.
  lease->MonthCmb->setCurrentIndex(lease->MonthCmb->findData(6));
  // June ends the financial year, so all twelve months of the budget count. The load comes after
  // Save and must find the new 3000.
  lease->LoadOutgoings();
  EXPECT_EQ(Column(lease->OutgoingGrid, 0), QStringLiteral("Cleaning,Security"));
  EXPECT_EQ(lease->OutgoingGridFooter->Text(1), Currency("4200.00"));
  EXPECT_EQ(lease->OutgoingGridFooter->Text(2), Currency("0.00"));
  // The last column is what remains: the budget of 4200 less the nil paid.
  EXPECT_EQ(lease->OutgoingGridFooter->Text(3), Currency("4200.00"));
  EXPECT_EQ(Column(lease->OutgoingGrid, 1), QStringLiteral("1,200.00,3,000.00"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// Up goes back a year and Down goes forward, along a list that holds just the two years; a step
// past either end must leave the choice alone.
TEST_F(SiteBudgetTest, SpinButtonsStepThroughTheYearsAndStopAtEitherEnd) {
  WithYears();
  Sql(QString::fromUtf8(kAllocations));
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteLeasePage *lease = form->LeasePage;
  form->DetailsPageControl->setCurrentWidget(lease->LeaseTS);
  // The two buttons are children of the spin control and are found by object name.
  auto *up = lease->RzSpinButtons3->findChild<QToolButton *>(QStringLiteral("RzSpinButtons3Up"));
  auto *down = lease->RzSpinButtons3->findChild<QToolButton *>(QStringLiteral("RzSpinButtons3Down"));
  // A button that is missing ends the test here, before the clicks below would use a null pointer.
  ASSERT_TRUE(up && down);
  // The list runs by start date: last year, then this one.
  EXPECT_EQ(SiteYears::YearOf(lease->BudgetYearCmb).toInt(), 72);
  // The current year is the last in the list, so Down has nowhere to go.
  down->click();
  EXPECT_EQ(SiteYears::YearOf(lease->BudgetYearCmb).toInt(), 72);
  up->click();
  EXPECT_EQ(SiteYears::YearOf(lease->BudgetYearCmb).toInt(), 71);
  // The grid follows the step. In year 71 only Cleaning has a row, and Security is not listed with
  // a nil amount as it is in the comparison column.
  EXPECT_EQ(Column(lease->BudgetGrid, 1), QStringLiteral("600.00"));
  // Year 71 is the first in the list, so a second Up changes nothing.
  up->click();
  EXPECT_EQ(SiteYears::YearOf(lease->BudgetYearCmb).toInt(), 71);
}

} // namespace
