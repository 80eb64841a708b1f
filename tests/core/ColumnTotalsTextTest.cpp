// The footer under a grid writes its totals as the grid's cells write their
// values, in the program's locale whatever the system's is.
#include "ColumnTotals.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "GridStrip.h"

#include <QLocale>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Checks the totals of a grid twice: as text in a footer strip and as values after the rows
// change. Both fixtures work on the same in-memory dataset, which SetUp fills with two posted rows
// before a test puts a TDataSetModel over it and a TColumnTotals over the model. The text test
// shows the totals through ShowIn and reads the strip; the value test calls Recalculate and
// compares two ways of reading the same cells. The default locale is process-wide state, so each
// test replaces it and puts it back.
struct TFooterTextCase {
  const char *label;
  const char *field;
  const char *total; // in the program's locale
};

// Sums of the two rows SetUp adds, written the German way: 1234.5 - 0.25 = 1234.25, -1000.5 + 0 =
// -1000.5 and 1.5 + 2.25 = 3.75.
const TFooterTextCase kFooterTextCases[] = {
    {"money grouped with two decimals and no symbol", "Amount", "1.234,25"},
    {"a negative sum of money", "Refund", "-1.000,50"},
    {"other numbers", "Hours", "3,75"},
};

class ColumnTotalsTextTest : public ::testing::Test {
protected:
  // The locale is chosen by the system's decimal sign: a comma gives Australian English, anything
  // else German. Text formatted with the system's locale by mistake then differs from the expected
  // text on either kind of machine.
  void SetUp() override {
    // A program locale that writes numbers unlike the system's.
    program = QLocale::system().decimalPoint() == QStringLiteral(",") ? QLocale(QLocale::English, QLocale::Australia)
                                                                      : QLocale(QLocale::German, QLocale::Germany);
    QLocale::setDefault(program);
    lines.AddField(QStringLiteral("Amount"), TFieldType::ftCurrency);
    lines.AddField(QStringLiteral("Refund"), TFieldType::ftCurrency);
    lines.AddField(QStringLiteral("Hours"), TFieldType::ftFloat);
    lines.Open();
    add(QStringLiteral("1234.5"), QStringLiteral("-1000.5"), 1.5);
    add(QStringLiteral("-0.25"), QStringLiteral("0"), 2.25);
  }
  void TearDown() override { QLocale::setDefault(previous); }

  void add(const QString &amount, const QString &refund, double hours) {
    lines.Append();
    lines.FieldByName(u"Amount").SetValue(amount);
    lines.FieldByName(u"Refund").SetValue(refund);
    lines.FieldByName(u"Hours").SetValue(hours);
    lines.Post();
  }

  // Constructed with the fixture, before SetUp calls setDefault, so it holds the earlier default
  // that TearDown restores.
  QLocale previous;
  QLocale program;
  TMemTable lines;
};

} // namespace

TEST_F(ColumnTotalsTextTest, FooterWritesItsTotalsAsTheCellsInTheProgramsLocale) {
  QTableView grid;
  TDataSetModel model(&lines);
  grid.setModel(&model);
  TGridStrip footer(&grid);
  TColumnTotals totals(&model, {{QStringLiteral("Amount")}, {QStringLiteral("Refund")}, {QStringLiteral("Hours")}});
  totals.ShowIn(&footer);
  for (const TFooterTextCase &c : kFooterTextCases) {
    const int column = model.ColumnOf(QString::fromLatin1(c.field));
    ASSERT_GE(column, 0) << c.label;
    // Under the English locale the two signs trade places by way of '#': 1.234,25 becomes
    // 1#234,25, then 1#234.25, then 1,234.25. Without the placeholder the second replacement would
    // merge both signs into one.
    const QString expected = program.language() == QLocale::German
                                 ? QString::fromUtf8(c.total)
                                 : QString::fromUtf8(c.total).replace(u'.', u'#').replace(u',', u'.').replace(u'#', u',');
    EXPECT_EQ(footer.Text(column), expected) << c.label;
    // The cells write the same value the same way.
    EXPECT_EQ(DisplayTextOf(totals.Total(column), lines.FieldByName(QString::fromLatin1(c.field)).DataType()), expected)
        << c.label;
  }
}

// --- totals over a dataset's grid, read straight from the dataset -------------------------

#include <QIdentityProxyModel>
#include <functional>

namespace {

struct TTotalsReadCase {
  const char *label;
  // Runs after the totals are built and before they are recalculated; left empty, the rows stay as
  // SetUp made them.
  std::function<void(TMemTable &lines, TDataSetModel &model)> change;
  const char *amount; // the sum of the shown rows' amounts
  qint64 counted;     // the shown rows with hours
};

const TTotalsReadCase kTotalsReadCases[] = {
    {"every row", {}, "1234.25", 2},
    {"a row being typed counts as typed",
     [](TMemTable &lines, TDataSetModel &) {
       // The edit is left unposted on purpose: 10 - 0.25 = 9.75 comes out only if the pending
       // values are read, and the cleared hours leave one row to count.
       lines.First();
       lines.Edit();
       lines.FieldByName(u"Amount").SetValue(QStringLiteral("10"));
       lines.FieldByName(u"Hours").SetValue(QVariant());
     },
     "9.75", 1},
    {"rows the grid does not show stay out",
     [](TMemTable &, TDataSetModel &model) { model.SetRowFilter([](int row) { return row == 1; }); }, "-0.25", 1},
    {"an empty cell adds nothing",
     [](TMemTable &lines, TDataSetModel &) {
       // Posted with no value set, so the sum stays the same and the count stays at 2 although
       // there are now three rows.
       lines.Append();
       lines.Post();
     },
     "1234.25", 2},
};

class ColumnTotalsReadTest : public ColumnTotalsTextTest, public ::testing::WithParamInterface<TTotalsReadCase> {};

} // namespace

TEST_P(ColumnTotalsReadTest, TotalsAreThoseTheGridsCellsAddUpTo) {
  const TTotalsReadCase &c = GetParam();
  TDataSetModel model(&lines);
  // The same cells through a model of another kind, read index by index.
  QIdentityProxyModel cells;
  // The identity proxy keeps rows and columns in place, so column numbers taken from the model
  // below hold for it too.
  cells.setSourceModel(&model);
  const std::vector<TColumnTotal> declared{{QStringLiteral("Amount")},
                                           {QStringLiteral("Hours"), TTotalKind::Count}};
  TColumnTotals direct(&model, declared);
  // Columns are given by number here and by field name above, so both ways of declaring a total
  // are covered.
  TColumnTotals indexed(&cells, {{QString(), TTotalKind::Sum, model.ColumnOf(QStringLiteral("Amount"))},
                                 {QString(), TTotalKind::Count, model.ColumnOf(QStringLiteral("Hours"))}});
  if (c.change)
    c.change(lines, model);
  direct.Recalculate();
  indexed.Recalculate();
  const int amount = model.ColumnOf(QStringLiteral("Amount"));
  const int hours = model.ColumnOf(QStringLiteral("Hours"));
  // The expected text is parsed to TMoney so that the sum is compared as an amount, whatever the
  // locale.
  EXPECT_EQ(direct.Total(amount), QVariant::fromValue(*TMoney::Parse(QString::fromLatin1(c.amount)))) << c.label;
  EXPECT_EQ(direct.Total(hours), QVariant(c.counted)) << c.label;
  EXPECT_EQ(direct.Total(amount), indexed.Total(amount)) << c.label;
  EXPECT_EQ(direct.Total(hours), indexed.Total(hours)) << c.label;
}

// Tests are named by index because the labels contain spaces, which GoogleTest does not accept in
// a test name; the label appears in the failure message instead.
INSTANTIATE_TEST_SUITE_P(Rows, ColumnTotalsReadTest, ::testing::ValuesIn(kTotalsReadCases),
                         [](const auto &info) { return std::to_string(info.index); });
