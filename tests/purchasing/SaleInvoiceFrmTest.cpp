// The sale invoice form on a real server: a new invoice numbered and
// undone by Cancel, the lines' amounts worked out as they are typed, a
// credit note's amounts typed positive and kept negative, Save's checks,
// the status commands under their rights, the lines deleted, kept as
// nothing or detached, notes made by Return and Create Credit Note, and the
// customer's transactions.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DataSetModel.h"
#include "DlgMemo.h"
#include "DMMain.h"
#include "DlgCreateInvoice.h"
#include "DlgCreateInvoiceItem.h"
#include "DlgCreateSaleInvoiceItem.h"
#include "DlgSaleTransaction.h"
#include "FrmSaleInvoice.h"
#include "GridStrip.h"
#include "LookupComboBox.h"
#include "NotificationsView.h"
#include "ProcCall.h"
#include "RowColours.h"
#include "SaleInvoiceAmountDelegate.h"
#include "SaleInvoiceLine.h"
#include "SubsystemHooks.h"

#include <QAction>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace sale_invoice_frm_test {

// Drives the sale invoice form and its dialogs over a real database: a test seeds rows, opens an
// invoice, triggers the form's actions, then compares the fields on the form with the rows read
// back by SQL. Message boxes and modal dialogs block inside the action that raises them, so their
// answers are queued beforehand. The seed gives approved invoice 123 one line of 110, new invoice
// 124 lines of 220, 55 and 33 (308 in all), and new invoice 125 none. The number counter stands at
// 200, so rows with a higher key were made by the test.
const char *const kSaleInvoiceData = R"SQL(
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
  ON CONFLICT DO NOTHING;
INSERT INTO "LU_SaleInvoiceStatus" ("SaleInvoiceStatusID", "SaleInvoiceStatusDesc", "OrderNo") VALUES
  (1, 'New', 1), (2, 'Approved', 2), (7, 'Returned', 7), (8, 'Deleted', 8) ON CONFLICT DO NOTHING;
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate") VALUES (61, 'GST', 10) ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (60, 'Harbour Holdings'), (66, 'Other Co');
INSERT INTO "CompanyTenant" ("CompanyTenantID", "CompanyID", "CompanyTenant", "TaxCodeID") VALUES
  (601, 60, 'Harbour Holdings - Level 3', 61), (602, 60, 'Harbour Holdings - Retail', 61),
  (660, 66, 'Other Co', 61);
INSERT INTO "SaleInvoice" ("SaleInvoiceID", "InvoiceNo", "SaleInvoiceTypeID", "SaleInvoiceStatusID", "CompanyID",
                           "CompanyTenantID", "InvoiceDate") VALUES
  (123, 'INV000123', 1, 2, 60, 601, current_date),
  (124, 'INV000124', 1, 1, 60, 601, current_date),
  (125, 'INV000125', 1, 1, 60, 601, current_date);
INSERT INTO "SaleInvoiceItem" ("SaleInvoiceItemID", "SaleInvoiceID", "CompanyTenantID", "Description",
                               "TotalExcGST", "GSTAmount", "TotalIncGST") VALUES
  (1231, 123, 601, 'Boiler service', 100, 10, 110),
  (1241, 124, 601, 'Lift repair', 200, 20, 220),
  (1242, 124, 601, 'Lamp change', 50, 5, 55),
  (1243, 124, 601, 'Gutter clean', 30, 3, 33);
UPDATE "SaleInvoice" SET "TotalExcGST" = 100, "GSTAmount" = 10, "TotalIncGST" = 110 WHERE "SaleInvoiceID" = 123;
INSERT INTO "LU_TransactionType" ("LinkID", "TransactionTypeDesc", "Payment") VALUES (1, 'Invoice', false),
  (9, 'Payment', true);
INSERT INTO "SaleTransaction" ("CompanyTenantID", "DOCNUMBR", "DOCTYPE", "DOCDATE", "ORTRXAMT") VALUES
  (601, 'INV000123', 1, '2026-03-01', 110), (601, 'PAY-1', 9, '2026-03-20', 50);
UPDATE "sa_NextID" SET "IDValue" = 200 WHERE "IDName" = 'SaleInvoice';
INSERT INTO "sa_NextID" ("IDName", "IDValue") SELECT 'SaleInvoice', 200
WHERE NOT EXISTS (SELECT 1 FROM "sa_NextID" WHERE "IDName" = 'SaleInvoice');
)SQL";

// Shared base of the suites here. Its helpers act on the current record of the form's line
// dataset, so a test locates a line first and then types into it or reads its amounts.
class SaleInvoiceFrmTest : public RecordFormTest {
protected:
  // The order matters: the seed creates security level 2, which the login then uses, and the form
  // class must be registered before Invoice can open it by name. The Australian locale makes
  // amounts read as $1,234.50 and fixes the short date format expected in the monthly run's
  // message.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromLatin1(kSaleInvoiceData));
    RegisterSaleInvoiceForms();
    LogIn(QStringLiteral("billing"), QStringLiteral("Secret-1"), 2);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
  }
  // The default locale and the form registry belong to the whole process, so both are put back for
  // the suites that run after this one. The base tears down first, while the form class is still
  // registered.
  void TearDown() override {
    RecordFormTest::TearDown();
    QLocale::setDefault(QLocale::c());
    UnregisterFormClass(QStringLiteral("TSaleInvoiceFrm"));
  }
  // Tests check the result against null before using it, because a form that did not open would
  // otherwise crash the whole run instead of failing one test.
  TSaleInvoiceFrm *Invoice(qint64 key) { return Open<TSaleInvoiceFrm>(QStringLiteral("TSaleInvoiceFrm"), key); }
  QString Value(const QString &sql) const { return Scalar(sql); }
  // Joins the texts of the message boxes with a bar, so an empty string means that no message was
  // shown. It is streamed into many checks so that a failure names the message that stopped the
  // form.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Save stopped by the error it shows; the invoice stays in its edit.
  void SaveRefused(TSaleInvoiceFrm &form, const char *error) {
    // The expected error is queued before Save, since the box appears while Save is still running.
    // Staying in fsEdit afterwards shows that the user's work is neither saved nor dropped.
    messages.Expect(TMsgDlgType::mtError, QString::fromUtf8(error));
    Save(form);
    EXPECT_EQ(form.FormState, fsEdit);
  }
  // A job of each client's company with labour charged 40 days ago, due by
  // the end of last month: Harbour Holdings' 110.00 and Other Co's 55.00.
  void SeedJobCharges() {
    // Forty days is enough on any date: the last day of the previous month lies at most 31 days
    // back, as on the 31st, so the labour falls before it. The view and status rows go in ahead of
    // the jobs that refer to them.
    Sql(QStringLiteral(
        "INSERT INTO \"LU_JobView\" (\"JobViewID\", \"JobViewDescription\", \"OrderNo\") VALUES (1, 'All', 1); "
        "INSERT INTO \"LU_JobStatus\" (\"JobStatusID\", \"OrderNo\", \"JobStatusDescription\", \"JobViewID\") "
        "VALUES (1, 1, 'New', 1); "
        "INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"CallerName\", \"ClientCompanyID\") "
        "VALUES (31, 1, 'Caller', 60), (32, 1, 'Caller', 66); "
        "INSERT INTO \"JobLabour\" (\"JobLabourID\", \"JobID\", \"LabourDate\", \"ChargeExTax\", "
        "\"ChargeTax\", \"ChargeIncTax\") VALUES (311, 31, current_date - 40, 100, 10, 110), "
        "(321, 32, current_date - 40, 50, 5, 55)"));
  }
  // Denies the level a right of the form.
  void Deny(const char *action) {
    // The action is looked up by its name on this form, so a misspelt name inserts no row and
    // denies nothing. Allow is 2 for a denial. The tests call this before they open the form,
    // whose actions are then enabled or disabled by it.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = 'TSaleInvoiceFrm' AND a.\"ActionName\" = $1"),
        {Text(QString::fromLatin1(action))});
  }
  // Types text into a cell of the line grid, as the user does.
  static void TypeInto(TSaleInvoiceFrm &form, const char *field, const QString &text) {
    // The row comes from the dataset's current record: RecNo counts from 1 and grid rows from 0,
    // so record 2 is row 1. This holds while the grid shows the lines in dataset order.
    QTableView *grid = form.InvoiceItemGrid;
    const QModelIndex index = grid->model()->index(form.InvoiceItemSP->RecNo() - 1, AmountColumn(form, field));
    grid->setCurrentIndex(index);
    grid->edit(index);
    // The open editor is fetched back from the grid. It is null when the cell takes no typing or
    // uses another kind of editor, and the assertion then leaves only this helper, not the calling
    // test.
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(index));
    ASSERT_NE(editor, nullptr);
    // Setting the text changes only the editor; the dataset receives it when the grid commits.
    // That slot is protected in Qt, so it is invoked by name, and directly, so that the other
    // amounts are already worked out when this helper returns.
    editor->setText(text);
    // As leaving the cell does.
    QMetaObject::invokeMethod(grid, "commitData", Qt::DirectConnection, Q_ARG(QWidget *, editor));
  }
  // Columns are found by field name, so the tests survive a change of column order. Without a
  // dataset model behind the grid the result is -1, which makes an invalid index and no editor.
  static int AmountColumn(TSaleInvoiceFrm &form, const char *field) {
    const auto *model = qobject_cast<const TDataSetModel *>(form.InvoiceItemGrid->model());
    return model ? model->ColumnOf(QString::fromLatin1(field)) : -1;
  }
  // Attaches a waiting charge ticked in the attach dialog; the charges the
  // dialog offered.
  static int Attach(TSaleInvoiceFrm &form, qint64 item) {
    // Stays at -1 if the dialog never opens, which tells that apart from a dialog that offered no
    // charge. The tick must be posted to the dialog's table before OK is clicked. OK is clicked
    // even when the item is not among the charges, so a caller sees that by the line count.
    int offered = -1;
    auto tick = OnNextModal<TCreateInvoiceDlg>([&offered, item](TCreateInvoiceDlg &d) {
      offered = d.ItemMT->RecordCount();
      if (d.ItemMT->Locate(QStringLiteral("SaleInvoiceItemID"), item)) {
        d.ItemMT->Edit();
        d.ItemMT->FieldByName(u"Issue").SetValue(true);
        d.ItemMT->Post();
      }
      d.TemplateOkBtn->click();
    });
    // The trigger returns only after the driver has closed the dialog, so the count captured by
    // reference is filled in by the next line.
    form.AttachInvoiceItemAction->trigger();
    return offered;
  }
  // The text the user sees, taken from the amount column's own delegate. It can differ from the
  // stored value: a credit note's -110.0000 is shown as $110.00. An empty string means that the
  // column has no such delegate.
  static QString Shown(TSaleInvoiceFrm &form, const char *field) {
    const int column = AmountColumn(form, field);
    auto *delegate = qobject_cast<TSaleInvoiceAmountDelegate *>(form.InvoiceItemGrid->itemDelegateForColumn(column));
    return delegate ? delegate->ShownText(form.InvoiceItemGrid->model()->index(form.InvoiceItemSP->RecNo() - 1, column))
                    : QString();
  }
  // The stored value of the current line with its sign and four decimals, such as -110.0000;
  // compare Shown for what the grid paints.
  static QString Amount(TSaleInvoiceFrm &form, const char *field) {
    return form.InvoiceItemSP->FieldByName(QString::fromLatin1(field)).AsCurrency().ToString();
  }
};

// --- a new invoice ---------------------------------------------------------------------

TEST_F(SaleInvoiceFrmTest, NewNumbersTheInvoiceAndCancelLeavesNoRow) {
  // Prefix and length together make the number: the key is padded with zeros to six digits, so key
  // 201 gives INV000201.
  SetOption(QStringLiteral("InvoiceNumberPrefix"), QStringLiteral("INV"));
  SetOption(QStringLiteral("InvoiceNumberLength"), QStringLiteral("6"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  // The key is kept before Cancel, since afterwards the form no longer stands on the new invoice
  // and the query below needs to know which row must be gone.
  const qint64 key = form->PrimaryID;
  EXPECT_EQ(form->InvoiceDetailSP->FieldByName(u"InvoiceNo").AsString(),
            QStringLiteral("INV%1").arg(key, 6, 10, QLatin1Char('0')));
  EXPECT_EQ(form->InvoiceType(), sitInvoice);
  EXPECT_EQ(form->InvoiceStatus(), sisNew);
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  // Cancel has to remove the row from the database and not just from the form, or cancelled
  // invoices would stay behind as empty ones.
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" = %1").arg(key)),
            QStringLiteral("0"));
  EXPECT_EQ(messages.Texts(), QStringList()) << Said();
}

// A length of NULL must read as no padding and must not stop the numbering: key 201 gives INV201.
TEST_F(SaleInvoiceFrmTest, AnEmptyNumberLengthCountsAsNothing) {
  SetOption(QStringLiteral("InvoiceNumberPrefix"), QStringLiteral("INV"));
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"InvoiceNumberLength\" = NULL"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  EXPECT_EQ(form->InvoiceDetailSP->FieldByName(u"InvoiceNo").AsString(), QStringLiteral("INV%1").arg(form->PrimaryID));
  Cancel(*form);
}

// --- the lines' amounts ----------------------------------------------------------------

struct SaleInvoiceTypingCase {
  // The label becomes part of the test's name, so within one suite it must be unique and made of
  // letters, digits and underscores.
  const char *label;
  // Written to the invoice before it is opened; it decides whether typed amounts keep their sign
  // or are stored negative.
  int type;
  const char *field;
  // Exactly as a user would enter it in the Australian locale, so a thousands comma is allowed.
  const char *typed;
  // ex, tax, inc as stored, and the field as shown.
  const char *ex, *tax, *inc, *shown;
};

// The customer's tax rate is 10 percent, so tax is a tenth of the amount before tax or an eleventh
// of the total. From 99.99 the tax is 9.09 and 90.90 remains. From 1,234.50 it is 112.227...,
// rounded to 112.23, which leaves 1,122.27, and a credit note stores all three as negatives.
const SaleInvoiceTypingCase kSaleInvoiceTypingCases[] = {
    {"ExGivesTaxAndInc", sitInvoice, "TotalExcGST", "100", "100.0000", "10.0000", "110.0000", "$100.00"},
    {"IncGivesTaxAndEx", sitInvoice, "TotalIncGST", "99.99", "90.9000", "9.0900", "99.9900", "$99.99"},
    {"ACreditNoteKeepsTypedAmountsNegative", sitCreditNote, "TotalIncGST", "1,234.50", "-1122.2700", "-112.2300",
     "-1234.5000", "$1,234.50"},
};

class SaleInvoiceTypingTest : public SaleInvoiceFrmTest,
                              public ::testing::WithParamInterface<SaleInvoiceTypingCase> {};

TEST_P(SaleInvoiceTypingTest, TypingOneAmountWorksOutTheOthersOnce) {
  const SaleInvoiceTypingCase &c = GetParam();
  // The type is changed behind the form's back, so this has to happen before the invoice is
  // opened.
  Sql(QStringLiteral("UPDATE \"SaleInvoice\" SET \"SaleInvoiceTypeID\" = $1 WHERE \"SaleInvoiceID\" = 124"),
      {Int(c.type)});
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // TypeInto, Amount and Shown all work on the current record, so the line is chosen once here for
  // the three of them.
  ASSERT_TRUE(form->InvoiceItemSP->Locate(QStringLiteral("SaleInvoiceItemID"), 1242));
  TypeInto(*form, c.field, QString::fromLatin1(c.typed));
  EXPECT_EQ((QStringList{Amount(*form, "TotalExcGST"), Amount(*form, "GSTAmount"), Amount(*form, "TotalIncGST")}),
            (QStringList{QString::fromLatin1(c.ex), QString::fromLatin1(c.tax), QString::fromLatin1(c.inc)}));
  EXPECT_EQ(Shown(*form, c.field), QString::fromLatin1(c.shown));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // Reads the row itself after Save, so that an amount worked out on the form but rounded
  // otherwise on its way to the server would be noticed.
  EXPECT_EQ(Value(QStringLiteral("SELECT \"TotalIncGST\" FROM \"SaleInvoiceItem\" WHERE \"SaleInvoiceItemID\" = 1242")),
            QString::fromLatin1(c.inc));
  EXPECT_EQ(messages.Texts(), QStringList()) << Said();
}

INSTANTIATE_TEST_SUITE_P(Lines, SaleInvoiceTypingTest, ::testing::ValuesIn(kSaleInvoiceTypingCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(SaleInvoiceFrmTest, AnInactiveLineChargesNothing) {
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_TRUE(form->InvoiceItemSP->Locate(QStringLiteral("SaleInvoiceItemID"), 1241));
  // The dataset has to be put into edit before a field takes a value.
  form->InvoiceItemSP->Edit();
  form->InvoiceItemSP->FieldByName(u"InActive").SetValue(true);
  EXPECT_EQ((QStringList{Amount(*form, "TotalExcGST"), Amount(*form, "GSTAmount"), Amount(*form, "TotalIncGST")}),
            (QStringList{QStringLiteral("0.0000"), QStringLiteral("0.0000"), QStringLiteral("0.0000")}));
  Cancel(*form);
}

// An inactive line is painted grey across the grid, its amounts too; an
// active one white.
TEST_F(SaleInvoiceFrmTest, AnInactiveLineIsPaintedGrey) {
  // Sets the flag on all three lines, true for 1242 and false for the others, so the white rows
  // are tested with a plain false.
  Sql(QStringLiteral("UPDATE \"SaleInvoiceItem\" SET \"InActive\" = (\"SaleInvoiceItemID\" = 1242) "
                     "WHERE \"SaleInvoiceID\" = 124"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  auto *lines = qobject_cast<TDataSetModel *>(form->InvoiceItemGrid->model());
  ASSERT_NE(lines, nullptr);
  // The grid's general delegate paints the ordinary cells while the amount columns have a delegate
  // of their own. Both are asked for their background, since a row would otherwise be grey with
  // white gaps at its amounts.
  auto *cells = qobject_cast<TRowColours *>(form->InvoiceItemGrid->itemDelegate());
  ASSERT_NE(cells, nullptr);
  const int description = lines->ColumnOf(QStringLiteral("Description"));
  const int amount = lines->ColumnOf(QStringLiteral("TotalExcGST"));
  auto *amounts = qobject_cast<TSaleInvoiceAmountDelegate *>(form->InvoiceItemGrid->itemDelegateForColumn(amount));
  ASSERT_NE(amounts, nullptr);
  // No row is left selected, so that the colours compared are those of the line's state.
  form->InvoiceItemGrid->clearSelection();
  const int key = form->InvoiceItemSP->FieldByName(u"SaleInvoiceItemID").Index();
  int seen = 0;
  for (int row = 0; row < lines->rowCount(); ++row) {
    // The grid's row is first mapped to the dataset's row, because ValueAt counts in the dataset's
    // order. Reading by row leaves the current record where it is.
    const bool inactive = form->InvoiceItemSP->ValueAt(lines->DataSetRowOf(row), key).toLongLong() == 1242;
    const QColor expected = inactive ? QColor(Qt::gray) : QColor(Qt::white);
    EXPECT_EQ(cells->Style(lines->index(row, description)).backgroundBrush.color(), expected) << row;
    EXPECT_EQ(amounts->RowBackground(lines->index(row, amount)), expected) << row;
    seen += inactive;
  }
  EXPECT_EQ(seen, 1);
}

// A line's description in its memo dialog: written into the line in the
// invoice's edit and kept by Save; in browse only shown.
TEST_F(SaleInvoiceFrmTest, ALinesDescriptionIsWrittenInItsMemo) {
  // Walks the same button twice, first in an edit, where the text must reach the line, then in
  // browse, where the dialog may only show it.
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_TRUE(form->InvoiceItemSP->Locate(QStringLiteral("SaleInvoiceItemID"), 1241));
  QString caption;
  {
    // The driver lives in its own block, so it is finished before the second one for the same kind
    // of dialog is set up below.
    const auto driver = OnNextModal<TMemoDlg>([&caption](TMemoDlg &d) {
      caption = d.windowTitle();
      d.Memo->setPlainText(QStringLiteral("Monthly service\nincluding filters"));
      d.TemplateOkBtn->click();
    });
    form->ItemDescriptionBtn->click();
  }
  EXPECT_EQ(caption, QStringLiteral("Invoice Item Description"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Value(QStringLiteral("SELECT \"Description\" FROM \"SaleInvoiceItem\" WHERE \"SaleInvoiceItemID\" = 1241")),
            QStringLiteral("Monthly service\nincluding filters"));
  // The line is located again because the current record need not be the same one after Save.
  ASSERT_TRUE(form->InvoiceItemSP->Locate(QStringLiteral("SaleInvoiceItemID"), 1241));
  // Starts as false, so the check at the end also fails if the dialog never opens.
  bool readOnly = false;
  {
    const auto driver = OnNextModal<TMemoDlg>([&readOnly](TMemoDlg &d) {
      readOnly = d.Memo->isReadOnly();
      d.TemplateCancelBtn->click();
    });
    form->ItemDescriptionBtn->click();
  }
  EXPECT_TRUE(readOnly);
}

// --- Save's checks -----------------------------------------------------------------------

TEST_F(SaleInvoiceFrmTest, ALineThatDoesNotAddUpStopsSaveAndOneThatDoesSaves) {
  // 100 plus 10 is 110, one cent less than the total stored here. The row is written directly,
  // because typing on the form would work the other amounts out and never leave such a difference.
  Sql(QStringLiteral("UPDATE \"SaleInvoiceItem\" SET \"TotalExcGST\" = 100, \"GSTAmount\" = 10, "
                     "\"TotalIncGST\" = 110.01 WHERE \"SaleInvoiceItemID\" = 1243"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  SaveRefused(*form, "This Invoice contains items where the Amount + GST is not equal to the Total.\r\nPlease correct "
                     "this before saving");
  ASSERT_TRUE(form->InvoiceItemSP->Locate(QStringLiteral("SaleInvoiceItemID"), 1243));
  // Setting the amount before tax works the rest out again even though it is 100 already: tax 10
  // and total 110 replace the 110.01. The invoice then adds up to 220 + 55 + 110 = 385.
  form->InvoiceItemSP->Edit();
  form->InvoiceItemSP->FieldByName(u"TotalExcGST").SetAsCurrency(TMoney::FromInt(100));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // The totals are the server's, from the lines.
  EXPECT_EQ(Value(QStringLiteral("SELECT \"TotalIncGST\" FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" = 124")),
            QStringLiteral("385.0000"));
  // The one message is the refusal of the first Save; the second Save has to pass without any.
  EXPECT_EQ(messages.Texts().size(), 1) << Said();
}

TEST_F(SaleInvoiceFrmTest, AClosedPeriodStopsSave) {
  // The period covers five days either side of today and is marked inactive. Invoice 124 is dated
  // today, so it falls inside, also when the test runs across midnight.
  Sql(QStringLiteral("INSERT INTO \"LU_FinancialYear\" (\"FinancialYearID\", \"Caption\", \"StartDate\", \"EndDate\", "
                     "\"InActive\") VALUES (90, 'Closed', current_date - 5, current_date + 5, true)"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  SaveRefused(*form, "Can not save. Financial period for current invoice date is closed.");
  // The refused invoice is still in its edit, which must be ended before the form is torn down.
  Cancel(*form);
  EXPECT_EQ(messages.Texts().size(), 1) << Said();
}

// Invoice given with a line billing the labour of job 31 (charged 100.00,
// 10.00 and 110.00), whose amounts are set on the form and saved: the job's
// charge afterwards.
struct SaleInvoiceJobChargeCase {
  const char *label;
  qint64 invoice;
  // Null means that nothing is typed and the line keeps the 80 it was seeded with.
  const char *ex; // typed into the line's Total (Ex GST)
  bool inactive;
  const char *charge; // ex|tax|inc of the job's labour
};

// The line starts at 80, 8 and 88 while the job's labour is charged 100, 10 and 110, so a charge
// wrongly passed on would show. Typing 90 gives the job 90, 9 and 99. An inactive line bills zero,
// yet the job keeps its 100, and so does the job when an approved invoice is saved.
const SaleInvoiceJobChargeCase kSaleInvoiceJobChargeCases[] = {
    {"ANewInvoiceGivesTheJobWhatItBills", 124, "90", false, "90.0000|9.0000|99.0000"},
    {"AnInactiveLineBillsNothingAndLeavesTheJobAlone", 124, nullptr, true, "100.0000|10.0000|110.0000"},
    {"AnApprovedInvoiceLeavesTheJobAlone", 123, nullptr, false, "100.0000|10.0000|110.0000"},
};

class SaleInvoiceJobChargeTest : public SaleInvoiceFrmTest,
                                 public ::testing::WithParamInterface<SaleInvoiceJobChargeCase> {};

// Saves an invoice with a line that bills labour 311 and then reads that labour's charge. The
// job's figures must follow the line only when the invoice is new and the line is active.
TEST_P(SaleInvoiceJobChargeTest, SaveGivesTheJobChargeWhatTheLineBills) {
  const SaleInvoiceJobChargeCase &c = GetParam();
  SeedJobCharges();
  // The line names both the job and its labour row, which is what ties the amounts billed to a
  // charge. Its amounts differ from the labour's on purpose, so that the cases in which the job is
  // left alone prove something.
  Sql(QStringLiteral("INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceItemID\", \"SaleInvoiceID\", \"CompanyTenantID\", "
                     "\"Description\", \"JobID\", \"JobLabourID\", \"TotalExcGST\", \"GSTAmount\", \"TotalIncGST\") "
                     "VALUES (1300, $1::bigint, 601, 'Labour', 31, 311, 80, 8, 88)"),
      {Text(QString::number(c.invoice))});
  TSaleInvoiceFrm *form = Invoice(c.invoice);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_TRUE(form->InvoiceItemSP->Locate(QStringLiteral("SaleInvoiceItemID"), 1300));
  if (c.ex)
    TypeInto(*form, "TotalExcGST", QString::fromLatin1(c.ex));
  // The tick is posted before Save, so the line goes to the server with its zero amounts.
  if (c.inactive) {
    form->InvoiceItemSP->Edit();
    form->InvoiceItemSP->FieldByName(u"InActive").SetValue(true);
    form->InvoiceItemSP->Post();
  }
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Value(QStringLiteral("SELECT concat_ws('|', \"ChargeExTax\", \"ChargeTax\", \"ChargeIncTax\") "
                                 "FROM \"JobLabour\" WHERE \"JobLabourID\" = 311")),
            QString::fromLatin1(c.charge));
}

INSTANTIATE_TEST_SUITE_P(Lines, SaleInvoiceJobChargeTest, ::testing::ValuesIn(kSaleInvoiceJobChargeCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The right is checked on the server too: a user denied Save gets an error when calling the
// function that carries a line's amounts to the job, whatever the form's buttons allow.
TEST_F(SaleInvoiceFrmTest, OnlyAUserWhoMaySaveInvoicesChangesTheJobsCharges) {
  SeedJobCharges();
  // The line bills 1 against the labour's 100, so a call that went through would be seen in the
  // charge read at the end.
  Sql(QStringLiteral("INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceID\", \"CompanyTenantID\", \"JobID\", "
                     "\"JobLabourID\", \"TotalExcGST\", \"GSTAmount\", \"TotalIncGST\") "
                     "VALUES (124, 601, 31, 311, 1, 0, 1)"));
  Deny("SaveAction");
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  // Runs over the form's own connection, which carries the login of the denied user; the form's
  // actions are bypassed.
  EXPECT_THROW(Call(*form->InvoiceConnection, QStringLiteral("SaleInvoice_SyncJobCharge"),
                    {{QStringLiteral("SaleInvoiceID"), 124}}),
               EDatabaseError);
  EXPECT_EQ(Value(QStringLiteral("SELECT \"ChargeExTax\" FROM \"JobLabour\" WHERE \"JobLabourID\" = 311")),
            QStringLiteral("100.0000"));
}

// --- the status ----------------------------------------------------------------------------

TEST_F(SaleInvoiceFrmTest, ApproveWithoutATransmittingPackageApprovesAtOnce) {
  // With this package nothing has to be sent, so the approval is complete as soon as the action
  // returns.
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("5"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  // Approve and Return exclude each other: a new invoice can be approved and not returned, and
  // after the approval the two change places without the form being opened again.
  ASSERT_TRUE(form->ApproveInvoiceAction->isEnabled());
  EXPECT_FALSE(form->ReturnInvoiceAction->isEnabled());
  form->ApproveInvoiceAction->trigger();
  EXPECT_EQ(form->InvoiceStatus(), sisApproved);
  EXPECT_EQ(Value(QStringLiteral("SELECT \"SaleInvoiceStatusID\" FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" = 124")),
            QStringLiteral("2"));
  EXPECT_FALSE(form->ApproveInvoiceAction->isEnabled());
  EXPECT_TRUE(form->ReturnInvoiceAction->isEnabled());
  EXPECT_EQ(messages.Texts(), QStringList()) << Said();
}

// Approving has to leave exactly one outgoing request for the invoice. The operations are joined
// by commas, so a request sent twice would read CreateSalesInvoice,CreateSalesInvoice and fail.
TEST_F(SaleInvoiceFrmTest, ApproveWithPackageTwoTransmitsTheInvoice) {
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("2"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  form->ApproveInvoiceAction->trigger();
  EXPECT_EQ(Value(QStringLiteral("SELECT string_agg(\"Operation\", ',') FROM \"WebServiceOutgoing\" "
                                 "WHERE \"RecordID\" = 124")),
            QStringLiteral("CreateSalesInvoice"));
  EXPECT_EQ(form->InvoiceStatus(), sisApproved);
}

// Denying the right must both disable the action and make the server refuse the status. The second
// half calls the server's function directly, as a client that ignores its own buttons could.
TEST_F(SaleInvoiceFrmTest, TheServerRefusesAStatusWithoutItsRight) {
  Deny("ApproveInvoiceAction");
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->ApproveInvoiceAction->isEnabled());
  EXPECT_THROW(Call(*form->InvoiceConnection, QStringLiteral("SaleInvoice_SetStatus"),
                    {{QStringLiteral("SaleInvoiceID"), 124}, {QStringLiteral("StatusID"), 2}}),
               EDatabaseError);
  EXPECT_EQ(Value(QStringLiteral("SELECT \"SaleInvoiceStatusID\" FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" = 124")),
            QStringLiteral("1"));
}

// The status line names the status the invoice has now.
TEST_F(SaleInvoiceFrmTest, DeleteAndUndelete) {
  // Follows one invoice from New to Deleted and back. The status text and the actions are compared
  // after each step, because they have to be refreshed by the command itself, without reopening
  // the form.
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->xInvoiceStatus->text(), QStringLiteral("New"));
  // Only the deletion asks for confirmation; Undelete acts at once, so no answer is queued for it.
  messages.Expect(QStringLiteral("Are you sure you want to delete this invoice?"), mrYes);
  form->DeleteInvoiceAction->trigger();
  EXPECT_EQ(form->InvoiceStatus(), sisDeleted);
  EXPECT_EQ(form->xInvoiceStatus->text(), QStringLiteral("Deleted"));
  EXPECT_TRUE(form->UndeleteInvoiceAction->isEnabled());
  EXPECT_FALSE(form->ApproveInvoiceAction->isEnabled());
  form->UndeleteInvoiceAction->trigger();
  EXPECT_EQ(form->InvoiceStatus(), sisNew);
  EXPECT_EQ(form->xInvoiceStatus->text(), QStringLiteral("New"));
}

// The type is made with the invoice or its note: shown, never edited.
// The lines are typed only while the invoice is new; its note in any edit.
struct SaleInvoiceTypingOpenCase {
  const char *label;
  int status;
  // False leaves the form in browse, where neither the lines nor the note take typing.
  bool edit;
  bool linesOpen;
  bool noteOpen;
};

class SaleInvoiceTypingOpenTest : public SaleInvoiceFrmTest,
                                  public ::testing::WithParamInterface<SaleInvoiceTypingOpenCase> {};

// Opens invoice 124 in the status given, with or without an edit. An approved invoice in an edit
// shows that the two rules are separate: its lines stay closed while its note is open.
TEST_P(SaleInvoiceTypingOpenTest, LinesAndNoteTakeTypingByStateAndStatus) {
  const SaleInvoiceTypingOpenCase &c = GetParam();
  // The status is written before the form opens, since the form decides from it which fields to
  // open.
  Sql(QStringLiteral("UPDATE \"SaleInvoice\" SET \"SaleInvoiceStatusID\" = $1 WHERE \"SaleInvoiceID\" = 124"),
      {Int(c.status)});
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  if (c.edit) {
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
  }
  ASSERT_TRUE(form->InvoiceItemSP->Active());
  // Four unlike fields stand for the line: a text, an amount, a tick and a lookup. The rule is
  // kept on the dataset's fields and not on the grid's cells.
  for (const char16_t *field : {u"Description", u"TotalExcGST", u"InActive", u"ServiceTypeID"})
    EXPECT_EQ(!form->InvoiceItemSP->FieldByName(field).ReadOnly, c.linesOpen) << QString::fromUtf16(field).toStdString();
  auto *note = qobject_cast<QPlainTextEdit *>(form->NoteMemo);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(!note->isReadOnly(), c.noteOpen);
  if (c.edit)
    Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(States, SaleInvoiceTypingOpenTest,
                         ::testing::Values(SaleInvoiceTypingOpenCase{"Browse", 1, false, false, false},
                                           SaleInvoiceTypingOpenCase{"EditOfANewInvoice", 1, true, true, true},
                                           SaleInvoiceTypingOpenCase{"EditOfAnApprovedInvoice", 2, true, false, true}),
                         [](const auto &info) { return std::string(info.param.label); });

// The type stays disabled both in an edit and in an insert, the two states in which other fields
// open.
TEST_F(SaleInvoiceFrmTest, TheTypeIsShownAndNeverEdited) {
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  // Found by its object name; if it were renamed, the assertion below would stop the test before
  // the pointer is used.
  auto *type = form->findChild<TLookupComboBox *>(QStringLiteral("InvoiceTypeLuCmb"));
  ASSERT_NE(type, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The panel around the type is enabled in the edit, so the combo box must be disabled on its own
  // account.
  EXPECT_TRUE(form->InvoiceKeyPnl->isEnabled());
  EXPECT_FALSE(type->isEnabled());
  Cancel(*form);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  EXPECT_FALSE(type->isEnabled());
  Cancel(*form);
}

// Approve on invoice 124, whose 50.00 line is of a service type with the
// minimum given, without a transmitting package: the minimum's question and
// the print question answered (mrNone: not asked), then the status and what
// was printed.
struct SaleInvoiceApproveCase {
  const char *label;
  // Null inserts no minimum row at all, which is a different case from a minimum of zero.
  const char *minimum; // none: the service type has no minimum
  // The answer to the question about the minimum; mrNone means that the question must not come up,
  // so none is queued.
  TModalResult belowMinimum;
  const char *reportId; // SalesInvoiceReportID; none: empty
  TModalResult print;
  const char *status;
  // Written by the printer hook as report number, colon and parameters; empty when nothing was
  // printed.
  const char *printed;
};

// The line is 50 before tax and 55 with it, so a minimum of 60 is above both and asks, while 50 is
// met and does not. Answering no leaves the invoice new and never reaches the print question.
// Without a report number set there is nothing to print, so that question is left out as well.
const SaleInvoiceApproveCase kSaleInvoiceApproveCases[] = {
    {"BelowTheMinimumAnsweredNoLeavesItNew", "60", mrNo, "7", mrNone, "1", ""},
    {"BelowTheMinimumAnsweredYesApprovesAndOffersToPrint", "60", mrYes, "7", mrYes, "2", "7:PrimaryID=124"},
    {"AtTheMinimumAsksNothingAboutIt", "50", mrNone, "7", mrNo, "2", ""},
    {"NoMinimumAndNoReportAskNothing", nullptr, mrNone, nullptr, mrNone, "2", ""},
};

class SaleInvoiceApproveTest : public SaleInvoiceFrmTest,
                               public ::testing::WithParamInterface<SaleInvoiceApproveCase> {};

// Approves invoice 124 once and follows the questions in order: first the minimum, then, after an
// approval, the printing. Status and printout are both checked, since an invoice could be approved
// without being printed.
TEST_P(SaleInvoiceApproveTest, WarnsBelowTheMinimumAndOffersToPrint) {
  const SaleInvoiceApproveCase &c = GetParam();
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("5"));
  Sql(QStringLiteral("INSERT INTO \"LU_ServiceType\" (\"ServiceTypeID\", \"ServiceTypeDesc\") VALUES (71, 'Cleaning'); "
                     "UPDATE \"SaleInvoiceItem\" SET \"ServiceTypeID\" = 71 WHERE \"SaleInvoiceItemID\" = 1242"));
  if (c.minimum)
    Sql(QStringLiteral("INSERT INTO \"SaleInvoiceMinimumCharge\" (\"ServiceTypeID\", \"MinWarningAmount\") "
                       "VALUES (71, $1::numeric)"),
        {Text(QString::fromLatin1(c.minimum))});
  if (c.reportId)
    SetOption(QStringLiteral("SalesInvoiceReportID"), QString::fromLatin1(c.reportId));
  // Filled by the hook below in place of a real printout, so the test can tell which report was
  // asked for and for which invoice.
  QString printed;
  SubsystemHooks::SetReportPrinter([&printed](qint64 report, const QString &params) {
    printed = QStringLiteral("%1:%2").arg(report).arg(params);
    return true;
  });
  // The hook holds a reference to a local variable and would outlive the test, so it is removed on
  // each way out, including a failed assertion.
  const auto unset = qScopeGuard([] { SubsystemHooks::SetReportPrinter({}); });
  // Queued only where the case expects the question, and ahead of the print question, which is the
  // order in which they come up.
  if (c.belowMinimum != mrNone)
    messages.Expect(QStringLiteral("One or more items on this invoice are below the minimum warning amount\r\nDo you "
                                   "still want to approve this Invoice?"),
                    c.belowMinimum);
  if (c.print != mrNone)
    messages.Expect(QStringLiteral("Do you want to print this invoice?"), c.print);
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  form->ApproveInvoiceAction->trigger();
  EXPECT_EQ(Value(QStringLiteral("SELECT \"SaleInvoiceStatusID\" FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" = 124")),
            QString::fromLatin1(c.status));
  EXPECT_EQ(printed, QString::fromLatin1(c.printed));
}

INSTANTIATE_TEST_SUITE_P(Approve, SaleInvoiceApproveTest, ::testing::ValuesIn(kSaleInvoiceApproveCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The report number is set, so an ordinary invoice would be offered for printing here; being of
// type 2 is what must keep the question away. No answer is queued, and no message may appear.
TEST_F(SaleInvoiceFrmTest, ANoteIsNotOfferedForPrinting) {
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("5"));
  SetOption(QStringLiteral("SalesInvoiceReportID"), QStringLiteral("7"));
  Sql(QStringLiteral("UPDATE \"SaleInvoice\" SET \"SaleInvoiceTypeID\" = 2 WHERE \"SaleInvoiceID\" = 124"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  form->ApproveInvoiceAction->trigger();
  EXPECT_EQ(form->InvoiceStatus(), sisApproved);
  EXPECT_EQ(Said(), "");
}

// Editing new invoice 124, whose customer's company carries the entity
// code given: whether a line may be typed on it.
struct SaleInvoiceEntityCase {
  const char *label;
  // Null is stored as a database NULL and a single space as itself; both have to count as no code.
  const char *entity;
  bool typedLines;
};

// A company that carries an entity code takes no typed line. A blank code must behave like a
// missing one, or companies whose code was cleared to spaces could no longer be billed by hand.
const SaleInvoiceEntityCase kSaleInvoiceEntityCases[] = {
    {"AnInvoiceToAnOwnEntityTakesNoTypedLine", "E1", false},
    {"AnInvoiceToAnyOtherCompanyDoes", nullptr, true},
    {"ABlankEntityCodeIsNone", " ", true},
};

class SaleInvoiceEntityTest : public SaleInvoiceFrmTest,
                              public ::testing::WithParamInterface<SaleInvoiceEntityCase> {};

// Only the typing of a new line depends on the customer's entity code. Attaching charges that are
// already waiting stays possible in all three cases.
TEST_P(SaleInvoiceEntityTest, OffersAddInvoiceItemOnlyBetweenOtherCompanies) {
  const SaleInvoiceEntityCase &c = GetParam();
  Sql(QStringLiteral("UPDATE \"Company\" SET \"EntityID\" = $1 WHERE \"CompanyID\" = 60"),
      {c.entity ? Text(QString::fromLatin1(c.entity)) : SqlParam::Null()});
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_EQ(form->NewInvoiceItemAction->isEnabled(), c.typedLines);
  // Its charges can still be attached.
  EXPECT_TRUE(form->AttachInvoiceItemAction->isEnabled());
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Customers, SaleInvoiceEntityTest, ::testing::ValuesIn(kSaleInvoiceEntityCases),
                         [](const auto &info) { return std::string(info.param.label); });

// --- notes made from an invoice ------------------------------------------------------------

TEST_F(SaleInvoiceFrmTest, ReturnMakesASavedCreditNoteAndReturningThatADebitNote) {
  // Starts from approved invoice 123, since only an approved one can be returned. The same command
  // is used twice: on the invoice it makes a credit note, and on that credit note a debit note.
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("2"));
  TSaleInvoiceFrm *form = Invoice(123);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->ReturnInvoiceAction->isEnabled());
  messages.Expect(QStringLiteral("Are you sure you want to return this invoice?"), mrYes);
  form->ReturnInvoiceAction->trigger();
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // After the return the form stands on the note it made, so its key is taken here and no longer
  // that of invoice 123.
  const qint64 credit = form->PrimaryID;
  // The note takes the original's number with an R added, refers to it by number and by key, is
  // approved already and carries the total with its sign turned, -110.
  EXPECT_EQ(Value(QStringLiteral("SELECT concat_ws('|', \"InvoiceNo\", \"SaleInvoiceTypeID\", \"Reference\", "
                                 "\"ParentID\", \"SaleInvoiceStatusID\", \"TotalIncGST\") FROM \"SaleInvoice\" "
                                 "WHERE \"SaleInvoiceID\" = %1")
                      .arg(credit)),
            QStringLiteral("INV000123R|2|INV000123|123|2|-110.0000"));
  // The original moves to status 7, Returned, in the same command that saves the note.
  EXPECT_EQ(Value(QStringLiteral("SELECT \"SaleInvoiceStatusID\" FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" = 123")),
            QStringLiteral("7"));

  // The credit note, approved, is returned by a debit note.
  messages.Expect(QStringLiteral("Are you sure you want to return this invoice?"), mrYes);
  // The note is approved by the return itself, which is why it can be returned at once. A second R
  // is added to the number, the type becomes 3 and the sign turns again, from -110 to 110.
  ASSERT_TRUE(form->ReturnInvoiceAction->isEnabled());
  form->ReturnInvoiceAction->trigger();
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Value(QStringLiteral("SELECT concat_ws('|', \"InvoiceNo\", \"SaleInvoiceTypeID\", \"Reference\", "
                                 "\"TotalIncGST\") FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" = %1")
                      .arg(form->PrimaryID)),
            QStringLiteral("INV000123RR|3|INV000123R|110.0000"));
  // The two messages are the two confirmations; anything more would be an error shown on the way.
  EXPECT_EQ(messages.Texts().size(), 2) << Said();
}

// The return and the saving of its note have to succeed or fail together: if the note cannot be
// saved, the invoice must not be left marked as returned with no note to show for it.
TEST_F(SaleInvoiceFrmTest, AReturnWhoseSaveFailsLeavesTheInvoiceUnreturned) {
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("2"));
  Sql(QStringLiteral("INSERT INTO \"LU_FinancialYear\" (\"FinancialYearID\", \"Caption\", \"StartDate\", \"EndDate\", "
                     "\"InActive\") VALUES (90, 'Closed', current_date - 5, current_date + 5, true)"));
  // Counted before the return, so that a note left behind by the failed save would be noticed even
  // though its key is unknown.
  const QString before = Value(QStringLiteral("SELECT count(*) FROM \"SaleInvoice\""));
  TSaleInvoiceFrm *form = Invoice(123);
  ASSERT_NE(form, nullptr);
  messages.Expect(QStringLiteral("Are you sure you want to return this invoice?"), mrYes);
  // The confirmation comes first and the error after it, both within the one trigger, so both are
  // queued before it.
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Can not save. Financial period for current invoice date is "
                                                       "closed."));
  form->ReturnInvoiceAction->trigger();
  // The unsaved note stays open in insert, where the user could still correct its date. Only
  // Cancel gives it up, and the status of invoice 123 is read after that.
  EXPECT_EQ(form->FormState, fsInsert);
  Cancel(*form);
  EXPECT_EQ(Value(QStringLiteral("SELECT \"SaleInvoiceStatusID\" FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" = 123")),
            QStringLiteral("2"));
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM \"SaleInvoice\"")), before);
}

// Unlike Return, this command leaves the note unsaved in insert and numbers it from its own key,
// with a C in front and not with an R after the invoice's number.
TEST_F(SaleInvoiceFrmTest, ACreditNoteIsNumberedByItsKeyAndStaysInInsert) {
  // The counter holds the last key given out, so 41 makes the note's key 42 and its number
  // C000042.
  Sql(QStringLiteral("UPDATE \"sa_NextID\" SET \"IDValue\" = 41 WHERE \"IDName\" = 'SaleInvoice'"));
  TSaleInvoiceFrm *form = Invoice(123);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->CreateCreditNoteAction->isEnabled());
  form->CreateCreditNoteAction->trigger();
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  EXPECT_EQ(form->PrimaryID, 42);
  EXPECT_EQ(form->InvoiceDetailSP->FieldByName(u"InvoiceNo").AsString(), QStringLiteral("C000042"));
  EXPECT_EQ(form->InvoiceDetailSP->FieldByName(u"Reference").AsString(), QStringLiteral("INV000123"));
  EXPECT_EQ(form->InvoiceDetailSP->FieldByName(u"ParentID").AsLargeInt(), 123);
  // The invoice's only line is copied with its sign turned: 110 is stored as -110.0000 and shown
  // as $110.00.
  ASSERT_EQ(form->InvoiceItemSP->RecordCount(), 1);
  EXPECT_EQ(Amount(*form, "TotalIncGST"), QStringLiteral("-110.0000"));
  EXPECT_EQ(Shown(*form, "TotalIncGST"), QStringLiteral("$110.00"));
  Cancel(*form);
}

// Opens three invoices in turn: a note that names a parent, whose reference is a link; a plain
// invoice, whose reference is not; and one under package 2, where the paid amount is closed even
// in an edit.
TEST_F(SaleInvoiceFrmTest, ANoteLinksToTheInvoiceItCorrectsAndThePackageKeepsWhatIsPaid) {
  Sql(QStringLiteral("INSERT INTO \"SaleInvoice\" (\"SaleInvoiceID\", \"InvoiceNo\", \"SaleInvoiceTypeID\", "
                     "\"SaleInvoiceStatusID\", \"CompanyTenantID\", \"ParentID\", \"Reference\") "
                     "VALUES (126, 'C000126', 2, 1, 601, 123, 'INV000123')"));
  TSaleInvoiceFrm *note = Invoice(126);
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->LinkEnabled(QStringLiteral("ReferenceLbl")));
  Edit(*note);
  EXPECT_TRUE(note->PaidAmountEdit->isEnabled());
  Cancel(*note);
  TSaleInvoiceFrm *invoice = Invoice(124);
  ASSERT_NE(invoice, nullptr);
  EXPECT_FALSE(invoice->LinkEnabled(QStringLiteral("ReferenceLbl")));
  // The option is changed before invoice 125 is opened, so that this form starts out under the new
  // setting.
  SetOption(QStringLiteral("AccountingPackage"), QStringLiteral("2"));
  TSaleInvoiceFrm *packaged = Invoice(125);
  ASSERT_NE(packaged, nullptr);
  Edit(*packaged);
  EXPECT_FALSE(packaged->PaidAmountEdit->isEnabled());
  Cancel(*packaged);
}

// --- the lines' commands --------------------------------------------------------------------

// A line command on invoice 124 whose result Save keeps: the lines it
// works on chosen and its questions answered by choose, then an item row
// and an invoice's total read after Save.
struct SavedLineCommandCase {
  const char *label;
  // Makes the selection and queues the answers before the command runs. A plain function pointer
  // is enough, because the lambdas below capture nothing.
  void (*choose)(TSaleInvoiceFrm &form, ScriptedMessages &messages);
  // A pointer to member, since the table is built before any form exists; it is applied to the
  // form the test opens.
  QAction *TSaleInvoiceFrm::*action;
  // Looked at before Save, so it counts what the form shows while the edit is still open.
  int linesLeft; // -1: not looked at
  const char *itemsSql;
  const char *items;
  // Need not be the invoice on the form: a detached line counts towards the invoice it moved to.
  int totalOf;
  const char *total;
};

class SaleInvoiceLineCommandTest : public SaleInvoiceFrmTest,
                                   public ::testing::WithParamInterface<SavedLineCommandCase> {};

// Runs one line command inside an edit of invoice 124, saves, and then reads an item and an
// invoice total from the database. The totals show that the server summed the lines again after
// the command.
TEST_P(SaleInvoiceLineCommandTest, SaveKeepsWhatTheCommandDid) {
  const SavedLineCommandCase &c = GetParam();
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // An assertion that fails inside the case's function leaves only that function; the command
  // below still runs, and the later checks report the outcome.
  c.choose(*form, messages);
  (form->*c.action)->trigger();
  if (c.linesLeft >= 0)
    EXPECT_EQ(form->InvoiceItemSP->RecordCount(), c.linesLeft) << Said();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Value(QString::fromLatin1(c.itemsSql)), QString::fromLatin1(c.items));
  EXPECT_EQ(Value(QStringLiteral("SELECT \"TotalIncGST\" FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" = %1")
                      .arg(c.totalOf)),
            QString::fromLatin1(c.total));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaleInvoiceLineCommandTest,
    ::testing::Values(
        SavedLineCommandCase{
            "DeletePermanentlyKeepsTheLineAsNothing",
            [](TSaleInvoiceFrm &form, ScriptedMessages &messages) {
              // With the selection cleared the command falls back on the current line, 1241. Its
              // row is kept, inactive and with zero amounts, so the invoice comes to 0 + 55 + 33 =
              // 88.
              ASSERT_TRUE(form.InvoiceItemSP->Locate(QStringLiteral("SaleInvoiceItemID"), 1241));
              form.InvoiceItemGrid->selectionModel()->clearSelection();
              messages.Expect(
                  QStringLiteral("Are you sure you would like to delete the selected invoice line item(s) permanently?"),
                  mrYes);
              messages.Expect(
                  QStringLiteral("Would you like to change the status of the job for this invoice line to deleted?"),
                  mrNo);
            },
            &TSaleInvoiceFrm::DeleteInvoiceItemPermanentlyAction, -1,
            "SELECT concat_ws('|', \"TotalExcGST\", \"GSTAmount\", \"TotalIncGST\", \"InActive\") "
            "FROM \"SaleInvoiceItem\" WHERE \"SaleInvoiceItemID\" = 1241",
            "0.0000|0.0000|0.0000|t", 124, "88.0000"},
        // With one other invoice of the customer open, the lines go to it.
        SavedLineCommandCase{
            "DetachWithOneOtherInvoiceMovesTheLinesWithoutAsking",
            [](TSaleInvoiceFrm &form, ScriptedMessages &messages) {
              QItemSelectionModel *selection = form.InvoiceItemGrid->selectionModel();
              const QAbstractItemModel *model = form.InvoiceItemGrid->model();
              selection->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
              selection->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
              // Only this question is asked. Invoice 123 is approved, so 125 is the single open
              // invoice of the customer, and there is nothing to choose between.
              messages.Expect(
                  QStringLiteral("Would you like to attach these line item(s) to a different existing invoice?"), mrYes);
            },
            &TSaleInvoiceFrm::DetachInvoiceItemAction, 1,
            "SELECT string_agg(\"SaleInvoiceItemID\"::text, ',' ORDER BY 1) FROM "
            "\"SaleInvoiceItem\" WHERE \"SaleInvoiceID\" = 125",
            "1241,1242", 125, "275.0000"}),
    [](const auto &info) { return std::string(info.param.label); });

// Answering no takes the line off the invoice without giving it another, which lowers the count
// from 3 to 2 at once. The change belongs to the edit, so Cancel has to put the line back on
// invoice 124.
TEST_F(SaleInvoiceFrmTest, DetachAnsweredNoLeavesTheLineWithoutInvoiceAndCancelUndoesIt) {
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_TRUE(form->InvoiceItemSP->Locate(QStringLiteral("SaleInvoiceItemID"), 1243));
  messages.Expect(QStringLiteral("Would you like to attach these line item(s) to a different existing invoice?"), mrNo);
  form->DetachInvoiceItemAction->trigger();
  EXPECT_EQ(form->InvoiceItemSP->RecordCount(), 2) << Said();
  Cancel(*form);
  EXPECT_EQ(Value(QStringLiteral("SELECT \"SaleInvoiceID\" FROM \"SaleInvoiceItem\" WHERE \"SaleInvoiceItemID\" = 1243")),
            QStringLiteral("124"));
}

// Detaching needs an invoice that is both new and not a credit note. The two refusals are tested
// on separate invoices, and deleting a line of the credit note stays possible.
TEST_F(SaleInvoiceFrmTest, DetachIsNotOfferedOnACreditNoteNorOnAnApprovedInvoice) {
  Sql(QStringLiteral("UPDATE \"SaleInvoice\" SET \"SaleInvoiceTypeID\" = 2 WHERE \"SaleInvoiceID\" = 124"));
  TSaleInvoiceFrm *credit = Invoice(124);
  ASSERT_NE(credit, nullptr);
  Edit(*credit);
  EXPECT_FALSE(credit->DetachInvoiceItemAction->isEnabled());
  EXPECT_TRUE(credit->DeleteInvoiceItemAction->isEnabled());
  Cancel(*credit);
  TSaleInvoiceFrm *approved = Invoice(123);
  ASSERT_NE(approved, nullptr);
  Edit(*approved);
  ASSERT_EQ(approved->FormState, fsEdit) << Said();
  EXPECT_FALSE(approved->DetachInvoiceItemAction->isEnabled());
  EXPECT_FALSE(approved->InvoiceKeyPnl->isEnabled());
  Cancel(*approved);
}

TEST_F(SaleInvoiceFrmTest, ADetachedLineIsAttachedAgainByItsTickWithoutTouchingPaid) {
  // The line is marked as paid in advance, so that an attach dialog that used that flag for its
  // tick would change it or lose it.
  Sql(QStringLiteral("UPDATE \"SaleInvoiceItem\" SET \"Paid\" = true, \"StartDate\" = NULL "
                     "WHERE \"SaleInvoiceItemID\" = 1243"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_TRUE(form->InvoiceItemSP->Locate(QStringLiteral("SaleInvoiceItemID"), 1243));
  messages.Expect(QStringLiteral("Would you like to attach these line item(s) to a different existing invoice?"), mrNo);
  form->DetachInvoiceItemAction->trigger();
  ASSERT_EQ(form->InvoiceItemSP->RecordCount(), 2) << Said();
  // The line just detached is the only charge waiting for this customer, so the dialog must offer
  // one. It has to appear there before the invoice is saved.
  EXPECT_EQ(Attach(*form, 1243), 1);
  EXPECT_EQ(form->InvoiceItemSP->RecordCount(), 3) << Said();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Both halves matter: the line is back on invoice 124, and its paid mark is still true, printed
  // as t by concat_ws.
  EXPECT_EQ(Value(QStringLiteral("SELECT concat_ws('|', \"SaleInvoiceID\", \"Paid\") FROM \"SaleInvoiceItem\" "
                                 "WHERE \"SaleInvoiceItemID\" = 1243")),
            QStringLiteral("124|t"));
}

TEST_F(SaleInvoiceFrmTest, ANewInvoiceTakesTheChargesOfTheCustomerChosen) {
  // A line without an invoice is a charge waiting to be billed. It belongs to customer 602, not to
  // the 601 of the invoice first opened, so it can only be offered after the new customer has been
  // chosen.
  Sql(QStringLiteral("INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceItemID\", \"CompanyTenantID\", \"Description\", "
                     "\"TotalExcGST\", \"GSTAmount\", \"TotalIncGST\") VALUES (1601, 602, 'Door closer', 80, 8, 88)"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  form->InvoiceDetailSP->Edit();
  // Setting the field and emitting the signal together stand for a user's choice in the combo box;
  // the form takes the customer's tax rate and company from it.
  form->InvoiceDetailSP->FieldByName(u"CompanyTenantID").SetValue(602);
  Q_EMIT form->CustomerLuCmb->keyValueChosen(602);
  // The rate comes from tax code 61 of the customer just chosen and is ready before any line is
  // added.
  EXPECT_EQ(form->TaxRate().ToString(), QStringLiteral("10.0000"));
  EXPECT_EQ(Attach(*form, 1601), 1);
  EXPECT_EQ(form->InvoiceItemSP->RecordCount(), 1) << Said();
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Company 60 was never entered: it follows from customer 602. The total is the attached line's
  // 88.
  EXPECT_EQ(Value(QStringLiteral("SELECT concat_ws('|', \"CompanyID\", \"TotalIncGST\") FROM \"SaleInvoice\" "
                                 "WHERE \"SaleInvoiceID\" = %1")
                      .arg(form->PrimaryID)),
            QStringLiteral("60|88.0000"));
}

// A customer made inactive since the invoice was made still has its
// company's waiting charges offered to the invoice.
TEST_F(SaleInvoiceFrmTest, TheChargesOfACustomerMadeInactiveSinceAreOffered) {
  // The charge waits for customer 602 and the invoice is made out to 601, now inactive. Both
  // belong to company 60, and it is the company that decides what is offered.
  Sql(QStringLiteral("INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceItemID\", \"CompanyTenantID\", \"Description\", "
                     "\"TotalExcGST\", \"GSTAmount\", \"TotalIncGST\") VALUES (1601, 602, 'Door closer', 80, 8, 88); "
                     "UPDATE \"CompanyTenant\" SET \"InActive\" = true WHERE \"CompanyTenantID\" = 601"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EXPECT_EQ(Attach(*form, 1601), 1);
  // The three seeded lines and the attached one.
  EXPECT_EQ(form->InvoiceItemSP->RecordCount(), 4) << Said();
  Cancel(*form);
}

TEST_F(SaleInvoiceFrmTest, TheContactIsOneOfTheCustomersAndFollowsTheCustomerChosen) {
  // Two contacts belong to company 60 and one to company 66. Customer 660 has 6601 as its own
  // contact, while the invoice starts with 6011, so the change of customer has to replace both the
  // list and the choice.
  Sql(QStringLiteral(
      "INSERT INTO \"CompanyContact\" (\"CompanyContactID\", \"CompanyID\", \"FirstName\", \"LastName\") VALUES "
      "(6011, 60, 'Ann', 'Lee'), (6012, 60, 'Bob', 'Ray'), (6601, 66, 'Cal', 'Dow'); "
      "UPDATE \"CompanyTenant\" SET \"CompanyTenantContactID\" = 6012 WHERE \"CompanyTenantID\" = 602; "
      "UPDATE \"CompanyTenant\" SET \"CompanyTenantContactID\" = 6601 WHERE \"CompanyTenantID\" = 660; "
      "UPDATE \"SaleInvoice\" SET \"CompanyTenantContactID\" = 6011 WHERE \"SaleInvoiceID\" = 124"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->ContactLuCmb, nullptr);
  // Even before an edit, the contact is shown by full name and the list holds the two contacts of
  // the invoice's company.
  EXPECT_EQ(form->ContactLuCmb->FaceText(), QStringLiteral("Ann Lee"));
  EXPECT_EQ(form->CompanyTenantContactSP->RecordCount(), 2);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Another company's customer: its contacts, and its own contact chosen.
  form->InvoiceDetailSP->Edit();
  form->InvoiceDetailSP->FieldByName(u"CompanyTenantID").SetValue(660);
  Q_EMIT form->CustomerLuCmb->keyValueChosen(660);
  // Only the one contact of company 66 may remain on offer; keeping the old list would let an
  // invoice name a contact of another company.
  EXPECT_EQ(form->CompanyTenantContactSP->RecordCount(), 1);
  EXPECT_EQ(form->ContactLuCmb->FaceText(), QStringLiteral("Cal Dow"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Read back from the row, since the new contact was set by the form in answer to the customer's
  // change and not by the test.
  EXPECT_EQ(Value(QStringLiteral("SELECT \"CompanyTenantContactID\" FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" = 124")),
            QStringLiteral("6601"));
}

// A new invoice has no customer yet, so the command must stop with a warning before it opens its
// dialog; no dialog driver is set up for it.
TEST_F(SaleInvoiceFrmTest, AddingALineNeedsACustomer) {
  SetOption(QStringLiteral("InvoiceNumberPrefix"), QStringLiteral("INV"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  messages.Expect(TMsgDlgType::mtWarning, QStringLiteral("Please select a customer then try again."));
  form->NewInvoiceItemAction->trigger();
  EXPECT_EQ(messages.Texts().size(), 1) << Said();
  Cancel(*form);
}

// A charge of nothing or less is no line; a small one is.
TEST_F(SaleInvoiceFrmTest, TheNewLineRefusesAChargeOfNothingOrLess) {
  // The message lists the faults in the order of the checks, and the one about the charge stands
  // in the middle. The text is therefore kept in two parts, with that line put between them when
  // it is expected.
  const QString missing = QStringLiteral(
      "- Please select a site\r\n- Please select a service type\r\n- Caller name can not be blank\r\n");
  const QString rest = QStringLiteral("- Please select a tax code\r\n- Please select a controller\r\n"
                                      "- Please select the issued to company\r\n- Description can not be blank\r\n");
  const QString intro = QStringLiteral("Please fix the following and try again;\r\n\r\n");
  // Both charges are refused because the other fields are empty, so the only difference is the
  // line about the charge: -5 adds it and 0.40 must not. A check that rounded to whole dollars
  // would wrongly turn 0.40 into nothing.
  for (const char *charge : {"-5", "0.40"}) {
    TCreateInvoiceItemDlg dialog;
    // The caller and the tax code are emptied so that the list of faults is the same whatever the
    // dialog fills in when it opens.
    dialog.CallerNameEdit->clear();
    dialog.TaxCodeLuCmb->SetKeyValue(QVariant());
    dialog.ChargeEdit->setText(QString::fromLatin1(charge));
    const bool refused = QString::fromLatin1(charge) == QLatin1String("-5");
    messages.Expect(TMsgDlgType::mtInformation,
                    intro + missing + (refused ? QStringLiteral("- Charge must be greater then zero\r\n") : QString()) +
                        rest);
    dialog.TemplateOkBtn->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(messages.Texts().size(), 2) << Said();
  // The server splits the charge by the line's tax code.
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // The amount includes tax: 0.40 divided by 11 is 0.036, rounded to 0.04, which leaves 0.36
  // before tax.
  form->Session->Call(QStringLiteral("SaleInvoice_CreateNewItem"),
                      {{QStringLiteral("SaleInvoiceID"), 124},
                       {QStringLiteral("TaxCodeID"), 61},
                       {QStringLiteral("Amount"), QStringLiteral("0.40")},
                       {QStringLiteral("CompanyTenantID"), 601},
                       {QStringLiteral("Description"), QStringLiteral("Key cut")}});
  // The server refuses a charge below zero by itself, without the dialog's check. The refused call
  // must not spoil the edit either: the line made just before is still saved below.
  EXPECT_THROW(form->Session->Call(QStringLiteral("SaleInvoice_CreateNewItem"),
                                   {{QStringLiteral("SaleInvoiceID"), 124},
                                    {QStringLiteral("TaxCodeID"), 61},
                                    {QStringLiteral("Amount"), QStringLiteral("-5")}}),
               EDatabaseError);
  Save(*form);
  EXPECT_EQ(Value(QStringLiteral("SELECT concat_ws('|', \"TotalExcGST\", \"GSTAmount\", \"TotalIncGST\") FROM "
                                 "\"SaleInvoiceItem\" WHERE \"Description\" = 'Key cut'")),
            QStringLiteral("0.3600|0.0400|0.4000"));
}

// --- what the invoice shows of others --------------------------------------------------------

TEST_F(SaleInvoiceFrmTest, TheNotificationsAreThoseOfTheJobsTheInvoiceBillsAndAreSentAgain) {
  SeedJobCharges();
  // Notifications 901 and 902 belong to job 31, which the new line bills, and 903 to job 32, which
  // this invoice does not bill. The count must therefore be 2.
  Sql(QStringLiteral(
      "INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceID\", \"CompanyTenantID\", \"JobID\", \"Description\") "
      "VALUES (124, 601, 31, 'Labour'); "
      "INSERT INTO \"JobNotification\" (\"JobNotificationID\", \"JobID\", \"NotificationSubject\", \"DateSent\", "
      "\"Error\") VALUES (901, 31, 'Tap fixed', '2026-12-01 10:00', 'Mailbox full'), "
      "(902, 31, 'Invoice sent', '2026-12-02 10:00', NULL), (903, 32, 'Other job', '2026-12-03 10:00', NULL)"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  TNotificationsView &page = *form->NotificationsPage;
  QTabWidget *tabs = form->DetailsPageControl;
  // The count stands in the tab's text before the page is opened, so a user need not open it to
  // see that something is there.
  EXPECT_EQ(tabs->tabText(tabs->indexOf(page.TabPage())), QStringLiteral("Notifications (2)"));
  EXPECT_LT(tabs->indexOf(page.TabPage()), tabs->indexOf(form->DocumentTS));
  tabs->setCurrentWidget(page.TabPage());
  ASSERT_EQ(page.JobNotificationSP->RecordCount(), 2);
  ASSERT_NE(page.SendNotificationAction, nullptr);
  // The command works on the current notification, so the one that failed to send is located
  // first.
  ASSERT_TRUE(page.JobNotificationSP->Locate(QStringLiteral("JobNotificationID"), 901));
  ASSERT_TRUE(page.SendNotificationAction->isEnabled());
  page.SendNotificationAction->trigger();
  // Sending again clears both the error and the date sent, which puts the notification back in the
  // queue. Joined with bars a boolean is written out as true, unlike the t that concat_ws gives.
  EXPECT_EQ(Value(QStringLiteral("SELECT coalesce(\"Error\", 'queued') || ':' || (\"DateSent\" IS NULL) FROM "
                                 "\"JobNotification\" WHERE \"JobNotificationID\" = 901")),
            QStringLiteral("queued:true"));
  EXPECT_EQ(Said(), "");
}

// The action sits on the invoice form, yet the right that rules it is the job form's, so denying
// it there has to disable it here.
TEST_F(SaleInvoiceFrmTest, SendingANotificationAgainNeedsTheJobFormsRight) {
  SeedJobCharges();
  Sql(QStringLiteral(
      "INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceID\", \"CompanyTenantID\", \"JobID\") VALUES (124, 601, 31); "
      "INSERT INTO \"JobNotification\" (\"JobNotificationID\", \"JobID\", \"DateSent\") "
      "VALUES (901, 31, '2026-12-01 10:00')"));
  // Written out in full because Deny names actions of the invoice form only.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                     "WHERE a.\"FormName\" = 'TJobDetailsFrm' AND a.\"ActionName\" = 'SendNotificationAction'"));
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  // The page is brought to the front first, so the action is judged with a notification listed and
  // not merely because the page was empty.
  form->DetailsPageControl->setCurrentWidget(form->NotificationsPage->TabPage());
  EXPECT_FALSE(form->NotificationsPage->SendNotificationAction->isEnabled());
}

TEST_F(SaleInvoiceFrmTest, TheCreditNotesLinesAreListedUnderTheInvoicesWithTheirTotals) {
  // All three documents name invoice 123 as parent, but only 130 counts: 131 is a credit note with
  // status 8, Deleted, and 132 is an ordinary invoice of type 1. Their amounts differ, so a wrong
  // one would show in the total.
  Sql(QStringLiteral(
      "INSERT INTO \"SaleInvoice\" (\"SaleInvoiceID\", \"InvoiceNo\", \"SaleInvoiceTypeID\", \"SaleInvoiceStatusID\", "
      "\"CompanyTenantID\", \"ParentID\", \"InvoiceDate\") VALUES (130, 'C000130', 2, 2, 601, 123, '2026-03-05'), "
      "(131, 'C000131', 2, 8, 601, 123, '2026-03-06'), (132, 'INV000132', 1, 1, 601, 123, '2026-03-07'); "
      "INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceID\", \"CompanyTenantID\", \"Description\", \"TotalExcGST\", "
      "\"GSTAmount\", \"TotalIncGST\") VALUES (130, 601, 'Boiler service refund', -40, -4, -44), "
      "(131, 601, 'Deleted refund', -1, 0, -1), (132, 601, 'Not a credit', 5, 0, 5)"));
  TSaleInvoiceFrm *form = Invoice(123);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->CreditNoteItemSP->RecordCount(), 1);
  EXPECT_EQ(form->CreditNoteItemSP->FieldByName(u"Description").AsString(), QStringLiteral("Boiler service refund"));
  // The footer adds up the credit notes' lines alone and keeps their sign, -44.
  EXPECT_EQ(form->CreditNoteItemTotals->Total(QStringLiteral("TotalIncGST")).value<TMoney>().ToString(),
            QStringLiteral("-44.0000"));
  EXPECT_EQ(form->CreditNoteItemGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
  // An invoice without credit notes lists none.
  form->SetPrimaryID(124);
  // Moving the same form to another invoice must empty the list, not leave the previous invoice's
  // credit lines standing.
  EXPECT_EQ(form->CreditNoteItemSP->RecordCount(), 0);
}

// A stock, labour or additional-cost line of job 31 billed on invoice 124
// of the status given: the sale invoice number the job's page of that kind
// shows for it ("S Inv. No.").
struct SaleInvoiceJobLineCase {
  const char *label;
  // The server function behind the job's page for that kind of line; it is run directly, without
  // opening the job form.
  const char *procedure;
  const char *key;
  int line;
  int status;
  const char *shown;
};

// Each kind of line comes twice, billed by a new invoice and by a deleted one. Deleting an invoice
// does not take its lines away, so the functions have to look at the invoice's status before they
// show its number.
const SaleInvoiceJobLineCase kSaleInvoiceJobLineCases[] = {
    {"ABilledStockLineShowsItsInvoice", "Job_StorePositionInventory_ByJobID", "StorePositionInventoryID", 52, sisNew,
     "INV000124"},
    {"ADeletedInvoiceBillsNoStockLine", "Job_StorePositionInventory_ByJobID", "StorePositionInventoryID", 52,
     sisDeleted, ""},
    {"ABilledLabourLineShowsItsInvoice", "Job_Labour_ByJobID", "JobLabourID", 311, sisNew, "INV000124"},
    {"ADeletedInvoiceBillsNoLabourLine", "Job_Labour_ByJobID", "JobLabourID", 311, sisDeleted, ""},
    {"ABilledCostLineShowsItsInvoice", "JobAdditionalCost_Details_ByJobID", "JobAdditionalCostID", 312, sisNew,
     "INV000124"},
    {"ADeletedInvoiceBillsNoCostLine", "JobAdditionalCost_Details_ByJobID", "JobAdditionalCostID", 312, sisDeleted,
     ""},
};

class SaleInvoiceJobLineTest : public SaleInvoiceFrmTest,
                               public ::testing::WithParamInterface<SaleInvoiceJobLineCase> {};

TEST_P(SaleInvoiceJobLineTest, TheJobsPageShowsTheInvoiceThatBillsALine) {
  const SaleInvoiceJobLineCase &c = GetParam();
  SeedJobCharges();
  Sql(QStringLiteral(
      "INSERT INTO \"Store\" (\"StoreID\", \"StoreDesc\") VALUES (1, 'Main Store'); "
      "INSERT INTO \"StorePosition\" (\"StorePositionID\", \"StoreID\", \"PositionName\") VALUES (11, 1, 'A1'); "
      "INSERT INTO \"Inventory\" (\"InventoryID\", \"InventoryNo\", \"InventoryDesc\") VALUES (31, 'FLT-1', 'Filter'); "
      "INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", \"StorePositionID\", "
      "\"QtyOnHand\", \"JobID\") VALUES (51, 31, 11, 10, NULL), (52, 31, 11, -2, 31); "
      "INSERT INTO \"JobAdditionalCost\" (\"JobAdditionalCostID\", \"JobID\", \"Qty\") VALUES (312, 31, 1), (313, 31, 1); "
      "INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceID\", \"CompanyTenantID\", \"JobID\", "
      "\"StorePositionInventoryID\", \"JobLabourID\", \"JobAdditionalCostID\", \"Description\") VALUES "
      "(124, 601, 31, 52, NULL, NULL, 'Filter'), (124, 601, 31, NULL, 311, NULL, 'Labour'), "
      "(124, 601, 31, NULL, NULL, 312, 'Crane hire')"));
  Sql(QStringLiteral("UPDATE \"SaleInvoice\" SET \"SaleInvoiceStatusID\" = $1::integer WHERE \"SaleInvoiceID\" = 124"),
      {Text(QString::number(c.status))});
  TADOStoredProc lines;
  lines.SetConnection(MainDM->ADOConnection);
  lines.SetProcedureName(QString::fromLatin1(c.procedure));
  OpenWith(lines, {{QStringLiteral("JobID"), 31}});
  // The line must still be listed when its invoice is deleted; only the number disappears.
  ASSERT_TRUE(lines.Locate(QString::fromLatin1(c.key), c.line));
  EXPECT_EQ(lines.FieldByName(u"SaleInvoiceNo").AsString(), QString::fromLatin1(c.shown));
  // A line of the job that no invoice bills shows none.
  for (const int unbilled : {51, 313})
    if (lines.Locate(QString::fromLatin1(c.key), unbilled))
      EXPECT_EQ(lines.FieldByName(u"SaleInvoiceNo").AsString(), QString()) << unbilled;
}

INSTANTIATE_TEST_SUITE_P(Lines, SaleInvoiceJobLineTest, ::testing::ValuesIn(kSaleInvoiceJobLineCases),
                         [](const auto &info) { return std::string(info.param.label); });

// --- the customer's transactions -------------------------------------------------------------

TEST_F(SaleInvoiceFrmTest, TheTransactionsShowTheBalance) {
  // The dialog is used by itself, without the form, and is given its customer directly.
  TSaleTransactionDlg dialog;
  dialog.LoadTenant(601);
  EXPECT_EQ(dialog.TenantLbl->text(), QStringLiteral("Harbour Holdings - Level 3"));
  // After loading, the current record is the payment, the later of the two by date. The number is
  // trimmed before it is compared, so padding in the column does not matter.
  EXPECT_EQ(dialog.SalesTransactionSP->FieldByName(u"DOCNUMBR").AsString().trimmed(), QStringLiteral("PAY-1"));
  // Charges and payments are kept apart: the charge column adds up to 110, and the payment of 50
  // enters only the balance, 110 - 50 = 60.
  EXPECT_EQ(dialog.TransactionTotals->Total(QStringLiteral("cCharge")).value<TMoney>().ToString(),
            QStringLiteral("110.0000"));
  EXPECT_EQ(dialog.BalanceLbl->text(), QStringLiteral("$60.00"));
}

TEST_F(SaleInvoiceFrmTest, TheTransactionsReportsAreTheDialogsAndRunForTheCustomerShown) {
  // One report is assigned to this dialog and one to the invoice form, so a menu that ignored the
  // assignment would show two entries.
  Sql(QStringLiteral("INSERT INTO \"sa_Report\" (\"ReportID\", \"ReportName\") VALUES (71, 'Customer Statement'), "
                     "(72, 'Invoice Copy'); "
                     "INSERT INTO \"sa_ReportForm\" (\"ReportID\", \"FormName\") VALUES (71, 'TSaleTransactionDlg'), "
                     "(72, 'TSaleInvoiceFrm')"));
  // The starting values differ from those expected at the end, 99 against 0 and a word against an
  // empty name, so a hook that was never called cannot pass for a correct call.
  struct {
    qint64 report = 0;
    qint64 primaryId = 0;
    size_t selected = 99;
    QString formName = QStringLiteral("unset");
  } run;
  SubsystemHooks::SetReportRunner([&run](QAction *item, qint64 primaryId, const std::vector<qint64> &ids,
                                         const std::vector<int> &, const QString &formName) {
    run = {item->property("Tag").toLongLong(), primaryId, ids.size(), formName};
  });
  // The hook writes to a local variable, so it is taken away before that variable goes out of
  // scope.
  const auto unset = qScopeGuard([] { SubsystemHooks::SetReportRunner({}); });
  TSaleTransactionDlg dialog;
  dialog.LoadTenant(601);
  ASSERT_EQ(dialog.ReportMenu->actions().size(), 1);
  EXPECT_EQ(dialog.ReportMenu->actions().at(0)->text(), QStringLiteral("Customer Statement"));
  EXPECT_TRUE(dialog.ReportBtn->isEnabled());
  dialog.ReportMenu->actions().at(0)->trigger();
  EXPECT_EQ(run.report, 71);
  // The report runs for the customer shown. No selected keys and no form name are passed, which
  // leaves the primary key as the only thing that limits it.
  EXPECT_EQ(run.primaryId, 601);
  EXPECT_EQ(run.selected, 0u);
  EXPECT_EQ(run.formName, QString());
}

// --- the monthly run -----------------------------------------------------------------

TEST_F(SaleInvoiceFrmTest, CreateInvoiceBillsTheWaitingChargesOfTheCustomerChosenOnTheDateProposed) {
  SetOption(QStringLiteral("SalesInvoiceCreateMonth"), QStringLiteral("5"));
  SeedJobCharges();
  TSaleInvoiceFrm *form = Invoice(123);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->CreateInvoiceAction->isEnabled());
  QDate proposed;
  // Reads the proposed date before changing anything, picks the customer and accepts the dialog
  // without touching the date.
  auto run = OnNextModal<TCreateSaleInvoiceItemDlg>([&proposed](TCreateSaleInvoiceItemDlg &d) {
    proposed = d.InvoiceDateEdit->date();
    d.TenantLuCmb->SetKeyValue(601);
    d.TemplateOkBtn->click();
  });
  form->CreateInvoiceAction->trigger();
  // The first of this month less one day, which is right for months of any length and across the
  // turn of the year.
  const QDate lastOfLastMonth = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addDays(-1);
  EXPECT_EQ(proposed, lastOfLastMonth);
  // Only the chosen customer is billed, labour dated 40 days ago being due
  // by the end of last month.
  EXPECT_EQ(Value(QStringLiteral("SELECT string_agg(i.\"CompanyTenantID\" || ':' || i.\"InvoiceDate\" || ':' || "
                                 "i.\"TotalIncGST\", ',') FROM \"SaleInvoice\" i WHERE i.\"SaleInvoiceID\" > 200")),
            QStringLiteral("601:%1:110.0000").arg(lastOfLastMonth.toString(Qt::ISODate)));
  // The run says what it made.
  EXPECT_EQ(Said(), QStringLiteral("1 invoice was created: %1.")
                        .arg(Value(QStringLiteral("SELECT \"InvoiceNo\" FROM \"SaleInvoice\" WHERE \"SaleInvoiceID\" > 200")))
                        .toStdString());
  // Run again, nothing is waiting: it says so.
  auto again = OnNextModal<TCreateSaleInvoiceItemDlg>([](TCreateSaleInvoiceItemDlg &d) {
    d.TenantLuCmb->SetKeyValue(601);
    d.TemplateOkBtn->click();
  });
  // The message of the first run is dropped, so that the text compared next is that of the second
  // run alone.
  messages.Clear();
  form->CreateInvoiceAction->trigger();
  // The date is written with the default locale's short format, the same one the form uses since
  // the fixture set it.
  EXPECT_EQ(Said(), QStringLiteral("No invoices were created: no charges were waiting to be billed for %1.")
                        .arg(QLocale().toString(lastOfLastMonth, QLocale::ShortFormat))
                        .toStdString());
}

// The run gets four minutes on the server, from Create Invoice and from
// Regenerate alike: an invoice refused by a trigger says what time-out the
// run was given.
struct MonthlyRunTimeOutCase {
  const char *label;
  // Chooses the command: Regenerate for invoice 124, or Create Invoice with its dialog.
  bool regenerate;
};

const MonthlyRunTimeOutCase kMonthlyRunTimeOutCases[] = {{"CreateInvoice", false}, {"Regenerate", true}};

class SaleInvoiceMonthlyRunTimeOutTest : public SaleInvoiceFrmTest,
                                         public ::testing::WithParamInterface<MonthlyRunTimeOutCase> {};

// The time-out in force on the server cannot be seen from the client, so a trigger makes the run
// fail and puts the value into the error text. The form then shows that text, and the test
// compares it.
TEST_P(SaleInvoiceMonthlyRunTimeOutTest, TheServerGivesTheRunFourMinutes) {
  SeedJobCharges();
  // Fires before an invoice is inserted, so the run stops at the first one. The setting is
  // reported in the server's own spelling, 4min, which is what the expected messages contain.
  Sql(QStringLiteral(R"SQL(
CREATE FUNCTION public."TestRefuseInvoice"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'The run was given %.', current_setting('statement_timeout');
END $$;
CREATE TRIGGER "TestRefuseInvoice" BEFORE INSERT ON "SaleInvoice" FOR EACH ROW
  EXECUTE FUNCTION public."TestRefuseInvoice"();
)SQL"));
  // The trigger would refuse the invoices of later tests too, so it is dropped however this test
  // ends. The trigger goes first, since the function cannot be dropped while it is in use.
  const auto drop = qScopeGuard([this] {
    Sql(QStringLiteral("DROP TRIGGER \"TestRefuseInvoice\" ON \"SaleInvoice\"; "
                       "DROP FUNCTION public.\"TestRefuseInvoice\"()"));
  });
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  if (GetParam().regenerate) {
    // Regenerate asks before it runs, so its question is queued ahead of the error.
    messages.Expect(QStringLiteral("Are you sure you want to delete this invoice and regenerate a new one?"), mrYes);
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("The run was given 4min."));
    form->RegenerateSaleInvoiceAction->trigger();
  } else {
    auto run = OnNextModal<TCreateSaleInvoiceItemDlg>([](TCreateSaleInvoiceItemDlg &d) {
      d.TenantLuCmb->SetKeyValue(601);
      d.TemplateOkBtn->click();
    });
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("The run was given 4min."));
    form->CreateInvoiceAction->trigger();
  }
  // The failed run must be undone as a whole: no line may be left over that was made or taken off
  // an invoice without getting a new one.
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM \"SaleInvoiceItem\" WHERE \"SaleInvoiceID\" IS NULL")),
            QStringLiteral("0"));
  // The time-out ends with the run: the connection's next work has none.
  EXPECT_EQ(QString::fromUtf8(form->InvoiceConnection->Exec(QStringLiteral("SHOW statement_timeout")).Value(0, 0)),
            QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Commands, SaleInvoiceMonthlyRunTimeOutTest, ::testing::ValuesIn(kMonthlyRunTimeOutCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The same approved invoice 123 offers the action in the monthly run test, so only the denied
// right can be what disables it here.
TEST_F(SaleInvoiceFrmTest, CreateInvoiceIsOfferedOnlyWithItsRight) {
  Deny("CreateInvoiceAction");
  TSaleInvoiceFrm *form = Invoice(123);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->CreateInvoiceAction->isEnabled());
}

// --- regenerating ----------------------------------------------------------------------

struct RegenerateFormCase {
  const char *label;
  TModalResult answer;
  const char *invoice124; // status:lines of invoice 124 afterwards
  const char *newInvoices; // customer:total of the invoices made
};

// After a yes, invoice 124 is deleted with no lines left. The new invoice bills only the job's
// labour, 110; the three typed lines, worth 308, are not carried over. After a no, it is still new
// with its three lines and nothing was made.
const RegenerateFormCase kRegenerateFormCases[] = {
    {"YesDeletesItAndBillsTheCustomerAgain", mrYes, "8:0", "601:110.0000"},
    {"NoLeavesItAsItWas", mrNo, "1:3", ""},
};

class SaleInvoiceRegenerateTest : public SaleInvoiceFrmTest,
                                  public ::testing::WithParamInterface<RegenerateFormCase> {};

// Regenerating deletes the invoice and runs the monthly billing for its customer only: Other Co's
// 55 is waiting too and must not be billed.
TEST_P(SaleInvoiceRegenerateTest, RegenerateAsksThenRunsTheMonthForTheCustomer) {
  const RegenerateFormCase &c = GetParam();
  SeedJobCharges();
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->RegenerateSaleInvoiceAction->isEnabled());
  messages.Expect(QStringLiteral("Are you sure you want to delete this invoice and regenerate a new one?"), c.answer);
  form->RegenerateSaleInvoiceAction->trigger();
  EXPECT_EQ(Value(QStringLiteral("SELECT i.\"SaleInvoiceStatusID\" || ':' || (SELECT count(*) FROM "
                                 "\"SaleInvoiceItem\" l WHERE l.\"SaleInvoiceID\" = 124) FROM \"SaleInvoice\" i "
                                 "WHERE i.\"SaleInvoiceID\" = 124")),
            QString::fromLatin1(c.invoice124));
  EXPECT_EQ(Value(QStringLiteral("SELECT coalesce(string_agg(i.\"CompanyTenantID\" || ':' || i.\"TotalIncGST\", ','), "
                                 "'') FROM \"SaleInvoice\" i WHERE i.\"SaleInvoiceID\" > 200")),
            QString::fromLatin1(c.newInvoices));
  // The commands follow the status the invoice now has.
  const bool regenerated = c.answer == mrYes;
  // The commands have to follow the new status without the form being reopened: Undelete opens
  // only after a yes, while Approve and Regenerate stay open only after a no.
  EXPECT_EQ(form->InvoiceStatus(), regenerated ? sisDeleted : sisNew);
  EXPECT_EQ(form->UndeleteInvoiceAction->isEnabled(), regenerated);
  EXPECT_EQ(form->ApproveInvoiceAction->isEnabled(), !regenerated);
  EXPECT_EQ(form->RegenerateSaleInvoiceAction->isEnabled(), !regenerated);
  // The question is the only message in both cases; unlike Create Invoice, a regeneration does not
  // announce what it made.
  EXPECT_EQ(messages.Texts().size(), 1) << Said();
}

INSTANTIATE_TEST_SUITE_P(Answers, SaleInvoiceRegenerateTest, ::testing::ValuesIn(kRegenerateFormCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(SaleInvoiceFrmTest, RegenerateIsOfferedOnlyWithItsRight) {
  // The right is named RegenerateInvoiceAction while the form's member is
  // RegenerateSaleInvoiceAction; denying it under the member's name would deny nothing.
  Deny("RegenerateInvoiceAction");
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->RegenerateSaleInvoiceAction->isEnabled());
}

// Each line shows where it was worked and which company did it, its own or
// else its job's; a line of an invoice billing a job whose charge is fixed
// bills that charge, so its amounts take no typing in the edit, and moving
// to a typed line opens them again. A credit note's amounts are typed
// whatever its lines bill.
struct SaleInvoiceLineDetailCase {
  const char *label;
  int type;
  // Null and "0" are different cases: a job fixed at zero is still fixed and closes the amounts.
  const char *fixedCharge; // the job's; none: not fixed
  bool amountsOpen;
};

class SaleInvoiceLineDetailTest : public SaleInvoiceFrmTest,
                                  public ::testing::WithParamInterface<SaleInvoiceLineDetailCase> {
protected:
  // Looks a cell up by the line's key and the column's caption, as a user reads the grid. A
  // missing row or column gives (none), which cannot be mistaken for a cell that is there but
  // empty.
  static QString Cell(TSaleInvoiceFrm &form, qint64 line, const QString &caption) {
    const QAbstractItemModel *model = form.InvoiceItemGrid->model();
    const auto *rows = qobject_cast<const TDataSetModel *>(model);
    const int keyField = form.InvoiceItemSP->FieldByName(u"SaleInvoiceItemID").Index();
    for (int row = 0; row < model->rowCount(); ++row)
      if (form.InvoiceItemSP->ValueAt(rows->DataSetRowOf(row), keyField).toLongLong() == line)
        for (int column = 0; column < model->columnCount(); ++column)
          if (model->headerData(column, Qt::Horizontal).toString() == caption)
            return model->index(row, column).data().toString();
    return QStringLiteral("(none)");
  }
};

TEST_P(SaleInvoiceLineDetailTest, ShowsWhereALineWasWorkedAndTypesOnlyWhatIsNotFixed) {
  const SaleInvoiceLineDetailCase &c = GetParam();
  SeedJobCharges();
  // The lines cover three cases: 1242 has a site and a company of its own, 1300 has none and must
  // show its job's, and 1241 has neither, nor a job, and shows an empty site.
  Sql(QStringLiteral(
      "INSERT INTO \"Site\" (\"SiteID\", \"SiteName\", \"CompanyID\") VALUES (70, 'Wharf Store', 60), "
      "(71, 'Head Office', 60);"
      "UPDATE \"SaleInvoiceItem\" SET \"SiteID\" = 71, \"IssuedToCompanyID\" = 60 WHERE \"SaleInvoiceItemID\" = 1242;"
      "INSERT INTO \"SaleInvoiceItem\" (\"SaleInvoiceItemID\", \"SaleInvoiceID\", \"CompanyTenantID\", "
      "\"Description\", \"JobID\", \"JobLabourID\", \"TotalExcGST\", \"GSTAmount\", \"TotalIncGST\") "
      "VALUES (1300, 124, 601, 'Labour', 31, 311, 80, 8, 88)"));
  Sql(QStringLiteral("UPDATE \"Job\" SET \"SiteID\" = 70, \"IssuedToCompanyID\" = 66, \"FixedCharge\" = $1::numeric "
                     "WHERE \"JobID\" = 31"),
      {c.fixedCharge ? Text(QString::fromLatin1(c.fixedCharge)) : SqlParam::Null()});
  Sql(QStringLiteral("UPDATE \"SaleInvoice\" SET \"SaleInvoiceTypeID\" = $1::integer WHERE \"SaleInvoiceID\" = 124"),
      {Int(c.type)});
  TSaleInvoiceFrm *form = Invoice(124);
  ASSERT_NE(form, nullptr);
  // Read in browse, before the edit, since these columns are there for display and do not depend
  // on it.
  const QStringList shown{Cell(*form, 1300, QStringLiteral("Site")), Cell(*form, 1300, QStringLiteral("Issued To Company")),
                          Cell(*form, 1242, QStringLiteral("Site")), Cell(*form, 1242, QStringLiteral("Issued To Company")),
                          Cell(*form, 1241, QStringLiteral("Site"))};
  EXPECT_EQ(shown.join(QLatin1Char('|')), QStringLiteral("Wharf Store|Other Co|Head Office|Harbour Holdings|"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Gives one word for each field of the current line. The description is included because it must
  // stay open even where the charge is fixed.
  const auto amountsOpen = [form] {
    QStringList open;
    for (const char16_t *field : {u"TotalExcGST", u"GSTAmount", u"TotalIncGST", u"Description"})
      open << (form->InvoiceItemSP->FieldByName(field).ReadOnly ? QStringLiteral("-") : QStringLiteral("open"));
    return open.join(QLatin1Char(' '));
  };
  ASSERT_TRUE(form->InvoiceItemSP->Locate(QStringLiteral("SaleInvoiceItemID"), 1300));
  EXPECT_EQ(amountsOpen(), c.amountsOpen ? QStringLiteral("open open open open") : QStringLiteral("- - - open"));
  // Made inactive, it charges nothing, fixed or not.
  form->InvoiceItemSP->Edit();
  // The tick is open although the amounts are closed, and it has to bring them to zero itself,
  // since the user could not type the zeros.
  form->InvoiceItemSP->FieldByName(u"InActive").SetValue(true);
  form->InvoiceItemSP->Post();
  EXPECT_EQ(Amount(*form, "TotalExcGST") + QLatin1Char('|') + Amount(*form, "TotalIncGST"),
            TMoney().ToString() + QLatin1Char('|') + TMoney().ToString());
  // Moving to a line without a job must open the amounts again; were the state kept from the line
  // before, typed lines would stay closed.
  ASSERT_TRUE(form->InvoiceItemSP->Locate(QStringLiteral("SaleInvoiceItemID"), 1241));
  EXPECT_EQ(amountsOpen(), QStringLiteral("open open open open"));
  // The key the two columns show by is never typed.
  EXPECT_TRUE(form->InvoiceItemSP->FieldByName(u"SaleInvoiceItemID").ReadOnly);
  Cancel(*form);
}

// Four cases separate the two conditions: a fixed charge closes the amounts only on an invoice,
// even when it is zero, while a credit note of type 2 keeps them open for the same job.
INSTANTIATE_TEST_SUITE_P(Lines, SaleInvoiceLineDetailTest,
                         ::testing::Values(SaleInvoiceLineDetailCase{"FixedChargeOfAnInvoice", 1, "80", false},
                                           SaleInvoiceLineDetailCase{"FixedChargeOfNothing", 1, "0", false},
                                           SaleInvoiceLineDetailCase{"ChargeNotFixed", 1, nullptr, true},
                                           SaleInvoiceLineDetailCase{"FixedChargeOfACreditNote", 2, "80", true}),
                         [](const auto &info) { return std::string(info.param.label); });

// The details name sites and companies, so a session that has not logged in must be refused
// outright, not answered with an empty list. Whichever error state comes back counts as a refusal.
TEST_F(SaleInvoiceFrmTest, TheLinesDetailsAreReadOnlyAfterLogin) {
  auto anonymous = ClientNotLoggedIn();
  EXPECT_FALSE(
      FailureState(*anonymous, QStringLiteral("SELECT * FROM \"SaleInvoice_LineDetails_BySaleInvoiceID\"(124)")).isEmpty());
}

} // namespace sale_invoice_frm_test
