// The contract form's side tabs on a real server, by kind: which tabs show,
// their captions after a contract loads, a new site and sub-contractor
// kept by Save and dropped by Cancel, the invoices following the year
// chosen on another tab, their amounts shown as money, and a new contract
// showing none of the last one's rows.

#include "ContractSideFixture.h"

#include "ADODataSet.h"
#include "ContractYearSelector.h"
#include "DMMain.h"
#include "FrmContractDetail.h"
#include "Schedules.h"
#include "ScriptedMessages.h"
#include "Utf8.h"
#include "Money.h"
#include "contracts/side/ContractJobHistoryPage.h"
#include "contracts/side/ContractListPage.h"
#include "contracts/side/ContractPurchaseInvoicesPage.h"
#include "contracts/side/ContractSalesInvoicesPage.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Tabs are looked up by widget, list contents by column caption and committed rows by SQL, so the
// tests depend on neither the order of the tabs nor that of the columns.
class ContractFormSideTabsTest : public ContractSideFixture {
protected:
  void SetUp() override {
    ContractSideFixture::SetUp();
    // Still running: the save asks nothing about expired schedules.
    Sql(S("UPDATE \"Contract\" SET \"FinishDate\" = '2030-06-30'"));
    RegisterScheduleForms();
    LogIn(S("planner"), S("Secret-1"), 1);
  }
  void TearDown() override {
    // Undoes the registration made in SetUp while the base fixture is still up.
    UnregisterFormClass(S("TContractDetailFrm"));
    ContractSideFixture::TearDown();
  }
  TContractDetailFrm *Contract(qint64 key) { return Open<TContractDetailFrm>(S("TContractDetailFrm"), key); }
  // The index is looked up at each call. A widget that is not in the tab control gives index -1,
  // and Qt answers that with an empty caption here and with false in Shown, so a missing tab fails
  // a comparison instead of crashing.
  static QString Caption(TContractDetailFrm &form, QWidget *tab) {
    return form.DetailsPageControl->tabText(form.DetailsPageControl->indexOf(tab));
  }
  static bool Shown(TContractDetailFrm &form, QWidget *tab) {
    return form.DetailsPageControl->isTabVisible(form.DetailsPageControl->indexOf(tab));
  }
  // The text of a grid's cell under the column captioned caption.
  static QString Cell(QTableView *grid, int row, const QString &caption) {
    // Takes the first column whose header matches exactly. When none does, the result is a text
    // such as "no column Cost", so the failed comparison names the caption that was missing.
    QAbstractItemModel *model = grid->model();
    for (int column = 0; column < model->columnCount(); ++column)
      if (model->headerData(column, Qt::Horizontal).toString() == caption)
        return model->index(row, column).data().toString();
    return S("no column ") + caption;
  }
  // The expected text goes through the application's own formatter, so the tests state whole
  // amounts and do not fix the currency symbol or the separators.
  static QString Money(int whole) { return MainDM->FormatCurrency(TMoney::FromInt(whole)); }
  // Adds a row to a list page and chooses value in it.
  static void AddRow(TContractListPage &page, const char16_t *field, int value) {
    // A failed assertion leaves only this helper, which has to return void for that; the calling
    // test goes on. The row is not posted here, so keeping it is up to the page and to Save.
    ASSERT_TRUE(page.NewAction->isEnabled());
    page.NewAction->trigger();
    page.ContractRowsSP->FieldByName(field).SetValue(value);
  }
  // Lists the contract's keys in ascending order, as in "41,42", and gives an empty text when it
  // has no rows. Sorting is on the key itself, not on its text. Only "ContractSite" selects
  // SiteID; another table name is read by SubContractorID.
  QString Rows(const char *table, qint64 contract) {
    return Scalar(S("SELECT coalesce(string_agg(x::text, ',' ORDER BY x), '') "
                    "FROM (SELECT \"%1\" AS x FROM \"%2\" WHERE \"ContractID\" = $1) r")
                      .arg(S(std::string_view(table) == "ContractSite" ? "SiteID" : "SubContractorID"), S(table)),
                  {Int(contract)});
  }
};

// The captions are those right after loading; the two kept lists are what the tables hold once the
// edit has ended. Each contract appears twice, once for Save and once for Cancel, with the same
// captions.
struct SideTabCase {
  const char *label;
  qint64 contract;
  bool sales;
  const char *subContractors, *sites, *salesInvoices, *purchaseInvoices, *jobs, *assets;
  bool save;              // Save, or Cancel
  const char *keptSites;  // the contract's sites and sub-contractors after it
  const char *keptSubContractors;
};

class ContractSideTabs : public ContractFormSideTabsTest, public ::testing::WithParamInterface<SideTabCase> {};

// Checks the loaded form first, then adds rows in an edit, ends it one way or the other and
// compares the tables and the Sites caption with the case.
TEST_P(ContractSideTabs, TabsByKindCountedAndEditedWithTheContract) {
  const SideTabCase &c = GetParam();
  TContractDetailFrm *form = Contract(c.contract);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Shown(*form, form->SalesInvoicesTS), c.sales);
  EXPECT_EQ(Shown(*form, form->PurchaseInvoicesTS), !c.sales);
  EXPECT_EQ(Shown(*form, form->SubContractorTS), !c.sales);
  EXPECT_TRUE(Shown(*form, form->SitesTS));
  // Captions are compared for hidden tabs too: sales contract 901 must still read "Purchase
  // Invoices (0)" although that tab is not shown.
  EXPECT_EQ(Caption(*form, form->SubContractorTS), S(c.subContractors));
  EXPECT_EQ(Caption(*form, form->SitesTS), S(c.sites));
  EXPECT_EQ(Caption(*form, form->SalesInvoicesTS), S(c.salesInvoices));
  EXPECT_EQ(Caption(*form, form->PurchaseInvoicesTS), S(c.purchaseInvoices));
  EXPECT_EQ(Caption(*form, form->JobHistoryTS), S(c.jobs));
  EXPECT_EQ(Caption(*form, form->AssetsTS), S(c.assets));
  // In browse the lists take no rows.
  EXPECT_FALSE(form->SitePage->NewAction->isEnabled());
  EXPECT_FALSE(form->SubContractorPage->NewAction->isEnabled());

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit);
  // Contract 902 starts with site 41, so a save leaves "41,42" and a cancel "41"; 901 starts with
  // none, so a save leaves "42".
  AddRow(*form->SitePage, u"SiteID", 42);
  // A sales contract has no sub-contractors to add; its page is hidden.
  if (!c.sales)
    AddRow(*form->SubContractorPage, u"SubContractorID", 12);
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(Rows("ContractSite", c.contract), S(c.keptSites));
  EXPECT_EQ(Rows("ContractSubContractor", c.contract), S(c.keptSubContractors));
  // The count comes from splitting the kept list: "41,42" gives 2. An empty list is handled apart
  // because splitting an empty text still yields one part and would count as 1.
  EXPECT_EQ(Caption(*form, form->SitesTS),
            S("Sites (%1)").arg(c.keptSites[0] ? S(c.keptSites).split(u',').size() : 0));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ContractSideTabs,
    ::testing::Values(SideTabCase{"purchase_saved", 902, false, "Sub Contractor (1)", "Sites (1)", "Sales Invoices (0)",
                                  "Purchase Invoices (2)", "Job History (1)", "Assets (1)", true, "41,42", "12,13"},
                      SideTabCase{"purchase_cancelled", 902, false, "Sub Contractor (1)", "Sites (1)",
                                  "Sales Invoices (0)", "Purchase Invoices (2)", "Job History (1)", "Assets (1)", false,
                                  "41", "13"},
                      SideTabCase{"sales_saved", 901, true, "Sub Contractor (0)", "Sites (0)", "Sales Invoices (2)",
                                  "Purchase Invoices (0)", "Job History (1)", "Assets (1)", true, "42", ""},
                      SideTabCase{"sales_cancelled", 901, true, "Sub Contractor (0)", "Sites (0)",
                                  "Sales Invoices (2)", "Purchase Invoices (0)", "Job History (1)", "Assets (1)", false,
                                  "", ""}),
    [](const auto &info) { return std::string(info.param.label); });

// Contract 902 loads with two purchase invoices; once year 1 is chosen on the Schedules tab, one
// must be left.
TEST_F(ContractFormSideTabsTest, AnInvoiceTabShownFollowsTheYearChosenOnAnother) {
  TContractDetailFrm *form = Contract(902);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->SchedulesTS);
  // Setting the year and announcing it are separate calls; together they play the user's choice in
  // the selector.
  ASSERT_TRUE(form->ScheduleYear->SetYear(S("1")));
  form->ScheduleYear->Chosen(S("1"));
  // Brought to the front only after the year has changed, so both the count and the current
  // invoice must belong to the new year.
  form->DetailsPageControl->setCurrentWidget(form->PurchaseInvoicesTS);
  EXPECT_EQ(Caption(*form, form->PurchaseInvoicesTS), S("Purchase Invoices (1)"));
  EXPECT_EQ(form->PurchaseInvoicesPage->PurchaseInvoiceSP->FieldByName(u"InvoiceNo").AsString(), S("PI-1"));
}

// Job 602 cost 100 of labour, paid, and 50 of filters, charged 150 and 70;
// purchase invoice 701 came to 110, all paid.
TEST_F(ContractFormSideTabsTest, AmountsOfTheListsShowAsMoney) {
  TContractDetailFrm *form = Contract(902);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->JobHistoryTS);
  QTableView *jobs = form->JobHistoryPage->JobHistoryGrid;
  // The row adds labour and filters together: cost 100 + 50 = 150 and charge 150 + 70 = 220. Paid
  // stays at 100 because only the labour was paid.
  EXPECT_EQ(Cell(jobs, 0, S("Cost")), Money(150));
  EXPECT_EQ(Cell(jobs, 0, S("Paid")), Money(100));
  EXPECT_EQ(Cell(jobs, 0, S("Charge")), Money(220));
  form->DetailsPageControl->setCurrentWidget(form->PurchaseInvoicesTS);
  QTableView *invoices = form->PurchaseInvoicesPage->PurchaseInvoiceGrid;
  EXPECT_EQ(Cell(invoices, 0, S("Invoice #")), S("PI-1"));
  EXPECT_EQ(Cell(invoices, 0, S("Total (Inc Tax)")), Money(110));
  // The item is shown before tax, so it reads 100 where the invoice above it reads 110.
  EXPECT_EQ(Cell(form->PurchaseInvoicesPage->PurchaseInvoiceItemGrid, 0, S("Total (Ex Tax)")), Money(100));
}

TEST_F(ContractFormSideTabsTest, ANewContractListsNothingOfTheContractShownBefore) {
  TContractDetailFrm *form = Contract(902);
  ASSERT_NE(form, nullptr);
  // Started from the loaded contract 902, whose captions counted 1 sub-contractor, 1 site and 2
  // purchase invoices; each of these must fall to 0.
  form->NewPurchaseContractAction->trigger();
  ASSERT_EQ(form->FormState, fsInsert);
  EXPECT_EQ(Caption(*form, form->SubContractorTS), S("Sub Contractor (0)"));
  EXPECT_EQ(Caption(*form, form->SitesTS), S("Sites (0)"));
  EXPECT_EQ(Caption(*form, form->PurchaseInvoicesTS), S("Purchase Invoices (0)"));
  // Its own rows can be added at once.
  EXPECT_TRUE(form->SitePage->NewAction->isEnabled());
  Cancel(*form);
}

} // namespace
