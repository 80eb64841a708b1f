// "Transaction Details" for a customer with more documents than a page: the
// first page shows, the footers and the balance are those of every document,
// the grid reads on as it scrolls, a title click and a search reach documents
// not read yet, and the order the server is sent is checked by it.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DataSetModel.h"
#include "DlgSaleTransaction.h"
#include "GridStrip.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace sale_transaction_dlg_test {

// 450 documents of tenant 701: odd numbers are invoices of 110.00, even ones
// payments of 50.00, one hour apart (DOC450 the newest); one document of a
// type the list does not know; tenant 702 has none.
const char *const kManyDocuments = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (70, 'Quay Traders');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant") VALUES
  (701, 70, 'Quay Traders - Shop 1'), (702, 70, 'Quay Traders - Shop 2');
INSERT INTO "LU_TransactionType" ("LinkID", "TransactionTypeDesc", "Payment") VALUES (1, 'Invoice', false),
  (9, 'Payment', true);
INSERT INTO "SaleTransaction" ("CompanyTenantID", "DOCNUMBR", "DOCTYPE", "DOCDATE", "ORTRXAMT")
SELECT 701, 'DOC' || lpad(n::text, 3, '0'), CASE WHEN n % 2 = 0 THEN 9 ELSE 1 END,
       '2026-01-01'::timestamp + n * interval '1 hour', CASE WHEN n % 2 = 0 THEN 50 ELSE 110 END
FROM generate_series(1, 450) n;
INSERT INTO "SaleTransaction" ("CompanyTenantID", "DOCNUMBR", "DOCTYPE", "DOCDATE", "ORTRXAMT")
VALUES (701, 'ADJ-1', 4, '2025-06-01', 999);
)SQL";

class SaleTransactionDlgTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromLatin1(kManyDocuments));
    LogIn(QStringLiteral("receivables"), QStringLiteral("Secret-1"), 2);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
  }
  void TearDown() override {
    RecordFormTest::TearDown();
    QLocale::setDefault(QLocale::c());
  }
  static QString DocAt(TSaleTransactionDlg &dialog, int row) {
    TDataSet &list = *dialog.SalesTransactionSP;
    return list.ValueAt(row, list.FieldByName(u"DOCNUMBR").Index()).toString().trimmed();
  }
  // The text the grid paints in a cell, its column's delegate included.
  static QString ShownText(QTableView *grid, int row, const QString &field) {
    struct Peek : QStyledItemDelegate {
      using QStyledItemDelegate::initStyleOption;
    };
    const int column = qobject_cast<TDataSetModel *>(grid->model())->ColumnOf(field);
    const QModelIndex index = grid->model()->index(row, column);
    auto *delegate = qobject_cast<QStyledItemDelegate *>(grid->itemDelegateForIndex(index));
    if (!delegate)
      return index.data().toString();
    QStyleOptionViewItem option;
    (delegate->*(&Peek::initStyleOption))(&option, index);
    return option.text;
  }
  static TMoney TotalOf(TSaleTransactionDlg &dialog, const char16_t *field) {
    return dialog.TransactionTotals->Total(QString::fromUtf16(field)).value<TMoney>();
  }
};

TEST_F(SaleTransactionDlgTest, TheFirstPageShowsWithTheTotalsAndBalanceOfEveryDocument) {
  TSaleTransactionDlg dialog;
  dialog.LoadTenant(701);
  EXPECT_EQ(dialog.SalesTransactionSP->RecordCount(), TSaleTransactionDlg::TransactionPageSize);
  EXPECT_EQ(DocAt(dialog, 0), QStringLiteral("DOC450"));
  // 225 charges of 110.00 and 225 payments of 50.00; the unknown type is neither.
  EXPECT_EQ(TotalOf(dialog, u"cCharge"), TMoney::FromInt(24750));
  EXPECT_EQ(TotalOf(dialog, u"cPayment"), TMoney::FromInt(11250));
  EXPECT_EQ(dialog.BalanceLbl->text(), QStringLiteral("$13,500.00"));
  // The footers write money as the balance does.
  const auto *model = qobject_cast<TDataSetModel *>(dialog.TransactionGrid->model());
  EXPECT_EQ(dialog.TransactionTotals->Text(model->ColumnOf(QStringLiteral("cCharge"))), QStringLiteral("$24,750.00"));
  EXPECT_EQ(dialog.TransactionTotals->Text(model->ColumnOf(QStringLiteral("cPayment"))), QStringLiteral("$11,250.00"));
  // Dates show as dd/mm/yyyy, without the document's time: DOC450 is of
  // 19 January 2026 at 18:00, DOC431 of 18 January at 23:00.
  EXPECT_EQ(ShownText(dialog.TransactionGrid, 0, QStringLiteral("DOCDATE")), QStringLiteral("19/01/2026"));
  EXPECT_EQ(ShownText(dialog.TransactionGrid, 19, QStringLiteral("DOCDATE")), QStringLiteral("18/01/2026"));

  // A customer without documents leaves the balance as it was.
  TSaleTransactionDlg empty;
  empty.LoadTenant(702);
  EXPECT_EQ(empty.SalesTransactionSP->RecordCount(), 0);
  EXPECT_EQ(empty.BalanceLbl->text(), QStringLiteral("$0.00"));
}

TEST_F(SaleTransactionDlgTest, ScrollingToTheEndReadsTheNextPageKeepingTheRowsShown) {
  TSaleTransactionDlg dialog;
  dialog.resize(760, 460);
  dialog.show();
  dialog.LoadTenant(701);
  QTableView *grid = dialog.TransactionGrid;
  grid->setCurrentIndex(grid->model()->index(5, 0));
  QApplication::processEvents();
  grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_EQ(dialog.SalesTransactionSP->RecordCount(), 2 * TSaleTransactionDlg::TransactionPageSize);
  EXPECT_EQ(DocAt(dialog, TSaleTransactionDlg::TransactionPageSize), QStringLiteral("DOC250"));
  EXPECT_EQ(grid->currentIndex().row(), 5);
  EXPECT_EQ(dialog.SalesTransactionSP->FieldByName(u"DOCNUMBR").AsString().trimmed(), QStringLiteral("DOC445"));
  // The footers stay those of every document.
  EXPECT_EQ(TotalOf(dialog, u"cCharge"), TMoney::FromInt(24750));
  EXPECT_EQ(dialog.BalanceLbl->text(), QStringLiteral("$13,500.00"));
}

TEST_F(SaleTransactionDlgTest, ATitleClickAndASearchReachDocumentsNotReadYet) {
  TSaleTransactionDlg dialog;
  dialog.show();
  dialog.LoadTenant(701);
  QHeaderView *header = dialog.TransactionGrid->horizontalHeader();
  const int numberColumn = qobject_cast<TDataSetModel *>(dialog.TransactionGrid->model())->ColumnOf(QStringLiteral("DOCNUMBR"));
  // The oldest documents sort first, from all 451, not from the page read.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(numberColumn) + 5, header->height() / 2));
  EXPECT_EQ(DocAt(dialog, 0), QStringLiteral("ADJ-1"));
  EXPECT_EQ(DocAt(dialog, 1), QStringLiteral("DOC001"));
  EXPECT_EQ(dialog.SalesTransactionSP->RecordCount(), TSaleTransactionDlg::TransactionPageSize);
  EXPECT_EQ(dialog.BalanceLbl->text(), QStringLiteral("$13,500.00"));

  ASSERT_TRUE(dialog.SalesTransactionSP->Locate(QStringLiteral("DOCNUMBR"), QStringLiteral("DOC450"), loPartialKey));
  EXPECT_EQ(dialog.SalesTransactionSP->RecNo(), 451);
}

TEST_F(SaleTransactionDlgTest, TheServerRefusesAnOrderOfNoColumnAndAPageBeforeTheFirst) {
  const auto client = OrdinaryClient(QStringLiteral("clerk"), QStringLiteral("Secret-1"));
  const auto call = [&](const char *order, int start) {
    return FailureState(*client,
                        QStringLiteral("SELECT * FROM \"SaleInvoice_GetSalesTransactions_ByCompanyTenantID\""
                                       "(701, $1::integer, 10, $2)"),
                        {SqlParam::Text(QByteArray::number(start)), SqlParam::Text(order)});
  };
  EXPECT_EQ(call("DOCNUMBR DESC", 0), QString());
  EXPECT_EQ(call("\"DOCNUMBR\"; DELETE FROM \"SaleTransaction\"", 0), QStringLiteral("22023"));
  EXPECT_EQ(call("DOCNUMBR DESC, (SELECT 1)", 0), QStringLiteral("22023"));
  EXPECT_EQ(call("SaleTransactionID", 0), QStringLiteral("22023"));
  EXPECT_EQ(call("DOCNUMBR", -1), QStringLiteral("22023"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SaleTransaction\"")), QStringLiteral("451"));
  const auto stranger = ClientNotLoggedIn();
  EXPECT_EQ(FailureState(*stranger, QStringLiteral("SELECT * FROM "
                                                   "\"SaleInvoice_GetSalesTransactionTotals_ByCompanyTenantID\"(701)")),
            QStringLiteral("42501"));
}

} // namespace sale_transaction_dlg_test
