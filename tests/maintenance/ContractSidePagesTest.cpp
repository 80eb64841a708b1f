// The contract form's side tabs in a plain window on a real connection:
// sub-contractors and sites edited inside the contract's transaction with
// their questions, the job history in its colours, the assets of a contract
// not saved yet, the invoices by financial year with their totals, the
// sales invoice note, and the forms their actions open.

#include "ContractSideFixture.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "Connection.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "DlgMemo.h"
#include "FormRegistry.h"
#include "GridStrip.h"
#include "Money.h"
#include "RowColours.h"
#include "Utf8.h"
#include "contracts/side/ContractAssetsPage.h"
#include "contracts/side/ContractJobHistoryPage.h"
#include "contracts/side/ContractListPage.h"
#include "contracts/side/ContractPurchaseInvoicesPage.h"
#include "contracts/side/ContractSalesInvoicesPage.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class ContractSidePagesTest : public ContractSideFixture {
protected:
  void SetUp() override {
    ContractSideFixture::SetUp();
    LogIn(S("contract_keeper"));
    layout = new QVBoxLayout(&window);
  }
  void TearDown() override {
    for (const QString &form : registered)
      UnregisterFormClass(form);
    if (dm->ADOConnection->InTransaction())
      dm->ADOConnection->RollbackTrans();
    ContractSideFixture::TearDown();
  }
  // The page shown on a contract, its rows read.
  template <class Page> Page *Show(Page *page, qint64 contract, bool editable = false, QVariant year = {}) {
    layout->addWidget(page);
    page->SetConnection(dm->ADOConnection);
    page->SetContractID(contract);
    page->SetEditable(editable);
    page->SetFinancialYearID(year);
    page->Reload();
    return page;
  }
  // Forms of the class are opened as keyed stand-ins from now on.
  void Stand(const QString &formClass) {
    registered << formClass;
    RegisterFormClass(formClass, [this, formClass] {
      auto *form = new TKeyedRecordForm;
      made[formClass] << form;
      forms.emplace_back(form);
      return form;
    });
  }
  // The keys the stand-ins of the class were opened on.
  QList<qint64> Opened(const QString &formClass) const {
    QList<qint64> keys;
    for (const TKeyedRecordForm *form : made.value(formClass))
      keys << form->key;
    return keys;
  }
  QString Count(const QString &sql) const {
    const PgResult r = dm->ADOConnection->Exec(sql);
    return QString::fromUtf8(r.Value(0, 0));
  }
  static QString Money(int whole) { return MainDM->FormatCurrency(TMoney::FromInt(whole)); }

  QWidget window;
  QVBoxLayout *layout = nullptr;
  QStringList registered;
  QHash<QString, QList<TKeyedRecordForm *>> made;
};

// --- sub-contractors and sites -------------------------------------------------------------

struct ContractListCase {
  const char *label;
  const TContractListPage::TKind *kind;
  const char *caption;
  int chosen;          // the value typed into the new row
  const char *count;   // the contract's rows, as SQL
};

class ContractListPages : public ContractSidePagesTest, public ::testing::WithParamInterface<ContractListCase> {};

TEST_P(ContractListPages, AddARowInTheContractsTransactionAndPostItForTheSave) {
  const ContractListCase &c = GetParam();
  dm->ADOConnection->BeginTrans();
  auto *page = Show(new TContractListPage(*c.kind), 902, true);
  EXPECT_EQ(page->Caption(), S(c.caption));
  ASSERT_TRUE(page->NewAction->isEnabled());
  page->NewAction->trigger();
  // The new row's cell opens its editor to the user's keys and clicks.
  EXPECT_NE(page->Grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(page->ContractRowsSP->FieldByName(u"ContractID").AsLargeInt(), 902);
  EXPECT_GT(page->ContractRowsSP->FieldByName(S(c.kind->KeyField)).AsLargeInt(), 0);
  page->ContractRowsSP->FieldByName(S(c.kind->ValueField)).SetValue(c.chosen);
  page->PostPending();
  EXPECT_EQ(Count(S(c.count)), S("2"));
  dm->ADOConnection->RollbackTrans();
  EXPECT_EQ(Count(S(c.count)), S("1"));
}

TEST_P(ContractListPages, DeleteAsksBeforeASavedRowAndDropsARowBeingAddedAtOnce) {
  const ContractListCase &c = GetParam();
  dm->ADOConnection->BeginTrans();
  auto *page = Show(new TContractListPage(*c.kind), 902, true);
  page->NewAction->trigger();
  page->DeleteAction->trigger();
  EXPECT_TRUE(messages.Texts().isEmpty());
  EXPECT_EQ(page->ContractRowsSP->RecordCount(), 1);

  messages.Expect(S(c.kind->Question), mrNo);
  page->DeleteAction->trigger();
  EXPECT_EQ(Count(S(c.count)), S("1"));
  messages.Expect(S(c.kind->Question), mrYes);
  page->DeleteAction->trigger();
  EXPECT_EQ(Count(S(c.count)), S("0"));
}

TEST_P(ContractListPages, InBrowseNothingIsAddedDeletedOrTyped) {
  const ContractListCase &c = GetParam();
  auto *page = Show(new TContractListPage(*c.kind), 902, false);
  EXPECT_FALSE(page->NewAction->isEnabled());
  EXPECT_FALSE(page->DeleteAction->isEnabled());
  EXPECT_FALSE(qobject_cast<TDataSetModel *>(page->Grid->model())->Editable());
  page->NewAction->trigger();
  EXPECT_EQ(page->ContractRowsSP->RecordCount(), 1);
  page->SetEditable(true);
  EXPECT_TRUE(page->NewAction->isEnabled());
  EXPECT_TRUE(qobject_cast<TDataSetModel *>(page->Grid->model())->Editable());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ContractListPages,
    ::testing::Values(ContractListCase{"SubContractors", &TContractListPage::SubContractors, "Sub Contractor (1)", 11,
                                       "SELECT count(*) FROM \"ContractSubContractor\" WHERE \"ContractID\" = 902"},
                      ContractListCase{"Sites", &TContractListPage::Sites, "Sites (1)", 42,
                                       "SELECT count(*) FROM \"ContractSite\" WHERE \"ContractID\" = 902"}),
    [](const auto &info) { return std::string(info.param.label); });

// --- job history and assets ----------------------------------------------------------------

TEST_F(ContractSidePagesTest, TheJobHistoryShowsItsStatusColoursAndOpensTheJob) {
  Stand(S("TJobDetailsFrm"));
  auto *page = Show(new TContractJobHistoryPage, 902);
  EXPECT_EQ(page->Caption(), S("Job History (1)"));
  auto *colours = qobject_cast<TRowColours *>(page->JobHistoryGrid->itemDelegate());
  ASSERT_NE(colours, nullptr);
  // The row's own colours, as it shows when it is not the one selected.
  page->JobHistoryGrid->selectionModel()->clear();
  const QStyleOptionViewItem style = colours->Style(page->JobHistoryGrid->model()->index(0, 1));
  EXPECT_EQ(style.backgroundBrush.color(), StoredColour(255));
  EXPECT_EQ(style.palette.color(QPalette::Text), StoredColour(65280));
  page->OpenJobAction->trigger();
  EXPECT_EQ(Opened(S("TJobDetailsFrm")), QList<qint64>{602});
}

struct ContractAssetsCase {
  const char *label;
  qint64 contract;
  const char *caption;
  int rows;
};

class ContractAssetsPages : public ContractSidePagesTest, public ::testing::WithParamInterface<ContractAssetsCase> {};

TEST_P(ContractAssetsPages, ListTheSchedulesAssetsAndAnUnsavedContractNone) {
  const ContractAssetsCase &c = GetParam();
  auto *page = Show(new TContractAssetsPage, c.contract);
  EXPECT_EQ(page->Caption(), S(c.caption));
  EXPECT_EQ(page->ContractAssetSP->RecordCount(), c.rows);
  EXPECT_EQ(page->ContractAssetSP->Parameters().ParamByName(S("ContractID")).Value().toLongLong(),
            c.contract > 0 ? c.contract : -1);
  EXPECT_EQ(page->OpenAssetAction->isEnabled(), c.rows > 0);
}

INSTANTIATE_TEST_SUITE_P(Contracts, ContractAssetsPages,
                         ::testing::Values(ContractAssetsCase{"Saved", 901, "Assets (1)", 1},
                                           ContractAssetsCase{"KeyZero", 0, "Assets (0)", 0},
                                           ContractAssetsCase{"KeyBelowZero", -5, "Assets (0)", 0}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(ContractSidePagesTest, AnAssetRowOpensItsScheduleAndItsAsset) {
  Stand(S("TScheduleDetailsFrm"));
  Stand(S("TAssetDetailsFrm"));
  auto *page = Show(new TContractAssetsPage, 901);
  page->OpenAssetScheduleAction->trigger();
  page->OpenAssetAction->trigger();
  EXPECT_EQ(Opened(S("TScheduleDetailsFrm")), QList<qint64>{301});
  EXPECT_EQ(Opened(S("TAssetDetailsFrm")), QList<qint64>{81});
}

// --- invoices by year ----------------------------------------------------------------------

struct ContractSalesCase {
  const char *label;
  qint64 contract;
  QVariant year;
  const char *caption;
  int exc, tax, inc; // the first invoice's lines; -1: empty footers
};

class ContractSalesPages : public ContractSidePagesTest, public ::testing::WithParamInterface<ContractSalesCase> {};

TEST_P(ContractSalesPages, ListTheYearsInvoicesWithTheTotalsOfTheFirstOnesLines) {
  const ContractSalesCase &c = GetParam();
  auto *page = Show(new TContractSalesInvoicesPage, c.contract, false, c.year);
  EXPECT_EQ(page->Caption(), S(c.caption));
  const auto footer = [page](const char *field) {
    return page->ItemTotals->Text(
        qobject_cast<TDataSetModel *>(page->SalesInvoiceItemGrid->model())->ColumnOf(S(field)));
  };
  EXPECT_EQ(footer("TotalExcGST"), c.exc < 0 ? QString() : Money(c.exc));
  EXPECT_EQ(footer("GSTAmount"), c.tax < 0 ? QString() : Money(c.tax));
  EXPECT_EQ(footer("TotalIncGST"), c.inc < 0 ? QString() : Money(c.inc));
  EXPECT_EQ(page->SalesInvoiceNoteBtn->isEnabled(), c.exc >= 0);
}

INSTANTIATE_TEST_SUITE_P(
    Years, ContractSalesPages,
    ::testing::Values(ContractSalesCase{"FirstYear", 901, 1, "Sales Invoices (1)", 150, 15, 165},
                      ContractSalesCase{"SecondYear", 901, 2, "Sales Invoices (1)", 100, 10, 110},
                      ContractSalesCase{"EveryYear", 901, QVariant(), "Sales Invoices (2)", 150, 15, 165},
                      ContractSalesCase{"NoInvoices", 902, QVariant(), "Sales Invoices (0)", -1, -1, -1},
                      ContractSalesCase{"UnsavedContract", 0, 1, "Sales Invoices (0)", -1, -1, -1}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(ContractSidePagesTest, MovingToAnotherInvoiceReadsItsLines) {
  auto *page = Show(new TContractSalesInvoicesPage, 901);
  ASSERT_EQ(page->SalesInvoiceSP->RecordCount(), 2);
  page->SalesInvoiceSP->Last();
  EXPECT_EQ(page->SalesInvoiceItemSP->RecordCount(), 1);
  EXPECT_EQ(page->ItemTotals->Text(
                qobject_cast<TDataSetModel *>(page->SalesInvoiceItemGrid->model())->ColumnOf(S("TotalIncGST"))),
            Money(110));
}

// The note's dialog: typed into and kept in the edit, where the contract's
// save posts it; read only in browse.
TEST_F(ContractSidePagesTest, TheSalesInvoiceNoteIsEditedOnlyInTheContractsEdit) {
  dm->ADOConnection->BeginTrans();
  auto *page = Show(new TContractSalesInvoicesPage, 901, false, 1);
  bool readOnly = false;
  QTimer::singleShot(0, [&readOnly] {
    auto *dialog = qobject_cast<TMemoDlg *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), S("Sales Invoice Note"));
    readOnly = dialog->Memo->isReadOnly();
    dialog->reject();
  });
  page->SalesInvoiceNoteBtn->click();
  EXPECT_TRUE(readOnly);

  page->SetEditable(true);
  QTimer::singleShot(0, [] {
    auto *dialog = qobject_cast<TMemoDlg *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->Memo->isReadOnly());
    dialog->Memo->setPlainText(S("Paid by the council"));
    dialog->accept();
  });
  page->SalesInvoiceNoteBtn->click();
  page->PostPending();
  EXPECT_EQ(Count(S("SELECT \"Note\" FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" = 801")), S("Paid by the council"));
}

TEST_F(ContractSidePagesTest, PurchaseInvoicesFollowTheChosenYearWithTheirTotals) {
  auto *page = Show(new TContractPurchaseInvoicesPage, 902, false, 1);
  const auto footer = [page](const char *field) {
    return page->InvoiceTotals->Text(
        qobject_cast<TDataSetModel *>(page->PurchaseInvoiceGrid->model())->ColumnOf(S(field)));
  };
  EXPECT_EQ(page->Caption(), S("Purchase Invoices (1)"));
  EXPECT_EQ(footer("Amount"), Money(110));
  EXPECT_EQ(footer("AmountPaid"), Money(110));
  EXPECT_EQ(page->PurchaseInvoiceItemSP->RecordCount(), 1);

  page->ChooseFinancialYear(2);
  EXPECT_EQ(page->Caption(), S("Purchase Invoices (1)"));
  EXPECT_EQ(page->PurchaseInvoiceSP->FieldByName(u"InvoiceNo").AsString(), S("PI-2"));
  EXPECT_EQ(footer("Amount"), Money(55));
  EXPECT_EQ(footer("AmountPaid"), Money(0));
  EXPECT_EQ(page->PurchaseInvoiceItemSP->FieldByName(u"Description").AsString(), S("Filters"));

  page->ChooseFinancialYear(QVariant());
  EXPECT_EQ(page->Caption(), S("Purchase Invoices (2)"));
  EXPECT_EQ(footer("Amount"), Money(165));
}

} // namespace
