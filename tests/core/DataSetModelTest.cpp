/*
 * Checks that a TDataSetModel shows a TMemTable to Qt views correctly: which columns appear, what
 * each cell role returns, and which signals follow a change in the table. The tests drive one side
 * and read the other, changing the table and looking at the model, or sorting and editing through
 * the model and looking at the table. ModelChecker runs Qt's own consistency tests alongside,
 * while ModelLog records the signals as short strings. Both must be created after the model and
 * before the change under test. Model rows count from 0 and the table's RecNo from 1, so row 2 of
 * an unfiltered model is record 3.
 */
#include "DataSet.h"
#include "DataSetModel.h"
#include "Exceptions.h"
#include "ScriptedMessages.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Collects what QAbstractItemModelTester finds wrong with a model.
class ModelChecker {
public:
  // The list is static and may hold text from an earlier checker, so it is emptied first. The
  // handler goes in before the tester is built, because the tester already examines the model in
  // its constructor and those findings must be caught too.
  explicit ModelChecker(QAbstractItemModel *model) {
    s_failures.clear();
    m_previous = qInstallMessageHandler(&ModelChecker::handle);
    // Warning mode makes the tester write its findings to the message log, where handle() picks
    // them up. Fatal mode would end the whole test program at the first finding.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::Warning);
  }
  ~ModelChecker() {
    // The tester goes first, while the handler is still installed, so that nothing it reports ends
    // up with the previous handler.
    m_tester.reset();
    qInstallMessageHandler(m_previous);
  }
  const QStringList &Failures() const { return s_failures; }

private:
  // Qt takes a plain function pointer as message handler, hence a static method and a static list.
  // A message without a category is compared as an empty string. Text that matches neither test is
  // dropped, not passed on, so ordinary Qt warnings are not printed while a checker exists.
  static void handle(QtMsgType, const QMessageLogContext &context, const QString &text) {
    if (QLatin1String(context.category ? context.category : "") == QLatin1String("qt.modeltest") ||
        text.contains(QLatin1String("FAIL!")))
      s_failures << text;
  }
  // Shared by all checkers: a second one created while the first is in use would empty its
  // findings. Keep one per test.
  static inline QStringList s_failures;
  QtMessageHandler m_previous;
  std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// What a model told its views, in order: "insert 2", "remove 0",
// "change 1", "reset".
class ModelLog {
public:
  // Only the first row of a signal's range is written down, so an insert of rows 2 to 4 would also
  // read "insert 2". m_context is the receiver of every connection, which ends them when the log
  // is destroyed and keeps the lambdas from using a dead object.
  explicit ModelLog(const QAbstractItemModel &model) {
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context,
                     [this](const QModelIndex &, int first) { m_log << QStringLiteral("insert %1").arg(first); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context,
                     [this](const QModelIndex &, int first) { m_log << QStringLiteral("remove %1").arg(first); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &m_context,
                     [this](const QModelIndex &from) { m_log << QStringLiteral("change %1").arg(from.row()); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &m_context,
                     [this] { m_log << QStringLiteral("reset"); });
  }
  // Hands over the lines and leaves the log empty, so a second call in the same test shows only
  // what was sent since the first.
  QStringList Take() { return std::exchange(m_log, {}); }

private:
  QObject m_context;
  QStringList m_log;
};

// Companies: ID, Name, Balance, Since, Active and a hidden Code.
class DataSetModelTest : public ::testing::Test {
protected:
  // The expected texts depend on the locale, such as 5/1/2020 for the fifth of January, so it is
  // fixed here, whatever the machine uses. The locale must be set before a test reads any cell.
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    table.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    table.AddField(QStringLiteral("Name"), TFieldType::ftString, 30);
    table.AddField(QStringLiteral("Balance"), TFieldType::ftCurrency);
    table.AddField(QStringLiteral("Since"), TFieldType::ftDate);
    table.AddField(QStringLiteral("Active"), TFieldType::ftBoolean);
    table.AddField(QStringLiteral("Code"), TFieldType::ftString);
    table.Open();
    table.FieldByName(u"Name").DisplayLabel = QStringLiteral("Company");
    // Code is the sixth field but not visible, which is why the default model has five columns.
    table.FieldByName(u"Code").Visible = false;
    add(1, "Acme", QStringLiteral("10.5"), QDate(2020, 1, 5), true);
    add(2, "Bolt", QStringLiteral("-3.25"), QDate(2021, 6, 1), false);
    // The nulls are deliberate: City has no date and no Active value, Delta has no balance. The
    // four decimals of City's balance tell the rounded display apart from the exact stored value.
    add(3, "City", QStringLiteral("1234.5678"), QVariant(), QVariant());
    add(4, "Delta", QVariant(), QDate(2019, 12, 31), true);
    // Each add() leaves the cursor on its new row, so it goes back to the first. Tests that edit
    // or check RecNo without moving first rely on this.
    table.First();
  }
  void TearDown() override { QLocale::setDefault(m_locale); }

  // Adds one posted row at the end of the table. An invalid QVariant stores a null. The fields can
  // be written only between Append and Post, while the table is in insert state.
  void add(int id, const char *name, const QVariant &balance, const QVariant &since, const QVariant &active) {
    table.Append();
    table.FieldByName(u"ID").SetValue(id);
    table.FieldByName(u"Name").SetValue(QString::fromLatin1(name));
    table.FieldByName(u"Balance").SetValue(balance);
    table.FieldByName(u"Since").SetValue(since);
    table.FieldByName(u"Active").SetValue(active);
    table.Post();
  }

  // The first column of every row as the model shows it.
  static QStringList firstColumn(const QAbstractItemModel &model) {
    // Reads through the model alone, never the table, so a stale row mapping or a missed signal
    // shows up as a wrong list. In the default layout the first column is ID.
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
      ids << model.index(row, 0).data().toString();
    return ids;
  }

  // Takes the default locale when the fixture is constructed, before SetUp replaces it, so
  // TearDown can put the same one back.
  QLocale m_locale;
  TMemTable table;
};

TEST_F(DataSetModelTest, ColumnsAreTheVisibleFieldsUnderTheirLabels) {
  TDataSetModel model(&table);
  ModelChecker checker(&model);
  ASSERT_EQ(model.columnCount(), 5);
  QStringList headers;
  for (int c = 0; c < model.columnCount(); ++c)
    headers << model.headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(headers, (QStringList{"ID", "Company", "Balance", "Since", "Active"}));
  EXPECT_EQ(model.rowCount(), 4);
  // Field names are matched without regard to case, so "since" finds column 3. A field that exists
  // but is hidden has no column and gives -1, just like an unknown one would need to.
  EXPECT_EQ(model.ColumnOf(QStringLiteral("since")), 3);
  EXPECT_EQ(model.ColumnOf(QStringLiteral("Code")), -1);
  EXPECT_EQ(model.FieldOf(1), table.FindField(u"Name"));
  EXPECT_TRUE(checker.Failures().isEmpty()) << checker.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DataSetModelTest, CellsShowDisplayTextValuesChecksAndAlignment) {
  TDataSetModel model(&table);
  const auto cell = [&](int row, int column, int role) { return model.index(row, column).data(role); };
  EXPECT_EQ(cell(0, 2, Qt::DisplayRole).toString(), QStringLiteral("10.50"));
  EXPECT_EQ(cell(2, 2, Qt::DisplayRole).toString(), QStringLiteral("1,234.57"));
  // Display and edit values differ on purpose. 1234.5678 shows as 1,234.57, while the edit role
  // keeps all four decimals as 12345678 units of a ten-thousandth. An editor fed with the
  // displayed text would lose the last two.
  EXPECT_EQ(cell(2, 2, Qt::EditRole).value<TMoney>(), TMoney::FromUnits(12345678));
  EXPECT_EQ(cell(3, 2, Qt::DisplayRole).toString(), QString());
  EXPECT_TRUE(cell(3, 2, Qt::EditRole).isNull());
  // A date as the date editors write it, the year whole.
  EXPECT_EQ(cell(0, 3, Qt::DisplayRole).toString(), QStringLiteral("5/1/2020"));
  EXPECT_EQ(cell(0, 3, Qt::EditRole).toDate(), QDate(2020, 1, 5));
  // Booleans are a check mark only; null is unchecked.
  EXPECT_FALSE(cell(0, 4, Qt::DisplayRole).isValid());
  // Active is true for row 0, false for row 1 and null for row 2. The last two look the same here,
  // so a caller that must tell them apart cannot use the check state.
  EXPECT_EQ(cell(0, 4, Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(cell(1, 4, Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(cell(2, 4, Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_FALSE(cell(0, 1, Qt::CheckStateRole).isValid());
  EXPECT_EQ(cell(0, 0, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(cell(0, 2, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(cell(0, 1, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
  // Reading cells leaves the cursor alone.
  EXPECT_EQ(table.RecNo(), 1);
}

// One change to the table and what must follow from it: the lines ModelLog should hold, in order,
// and the first column as the model shows it afterwards.
struct FollowCase {
  const char *name;
  std::function<void(TMemTable &)> change;
  QStringList signalsSent;
  QStringList ids;
};

// GoogleTest finds this function by the argument's type and uses it in failure messages. Without
// it the case would be printed as raw bytes.
void PrintTo(const FollowCase &c, std::ostream *os) { *os << c.name; }

class DataSetModelFollowTest : public DataSetModelTest, public ::testing::WithParamInterface<FollowCase> {};

// GoogleTest builds a new fixture for each case, so every change starts from the same four rows
// with the cursor on the first. The signals are compared exactly: a superfluous one fails the test
// as surely as a missing one, even when the rows come out right.
TEST_P(DataSetModelFollowTest, TellsViewsExactlyWhatChanged) {
  TDataSetModel model(&table);
  ModelChecker checker(&model);
  ModelLog log(model);
  GetParam().change(table);
  EXPECT_EQ(log.Take(), GetParam().signalsSent);
  EXPECT_EQ(firstColumn(model), GetParam().ids);
  EXPECT_EQ(model.rowCount(), table.RecordCount());
  EXPECT_TRUE(checker.Failures().isEmpty()) << checker.Failures().join(QLatin1Char('\n')).toStdString();
}

// The table must be in edit or insert state, otherwise SetValue throws.
void setId(TMemTable &t, int id) { t.FieldByName(u"ID").SetValue(id); }

INSTANTIATE_TEST_SUITE_P(
    Changes, DataSetModelFollowTest,
    ::testing::Values(
        FollowCase{"Append",
                   [](TMemTable &t) {
                     // Append opens an empty row at once, which views hear of as "insert 4".
                     // Writing the ID gives the first "change 4" and Post the second, so each step
                     // of the entry is visible.
                     t.Append();
                     setId(t, 5);
                     t.Post();
                   },
                   {"insert 4", "change 4", "change 4"},
                   {"1", "2", "3", "4", "5"}},
        FollowCase{"InsertBeforeTheCurrentRow",
                   [](TMemTable &t) {
                     // Locate only moves the cursor and sends no line. ID 3 stands at index 2, so
                     // the new row takes index 2 and pushes ID 3 down to 3.
                     t.Locate(QStringLiteral("ID"), 3);
                     t.Insert();
                     setId(t, 9);
                     t.Post();
                   },
                   {"insert 2", "change 2", "change 2"},
                   {"1", "2", "9", "3", "4"}},
        FollowCase{"CancelledInsert",
                   [](TMemTable &t) {
                     // Nothing is written into the new row, so no change line appears between its
                     // arrival at index 1 and its removal by Cancel.
                     t.Locate(QStringLiteral("ID"), 2);
                     t.Insert();
                     t.Cancel();
                   },
                   {"insert 1", "remove 1"},
                   {"1", "2", "3", "4"}},
        FollowCase{"DeleteInTheMiddle",
                   [](TMemTable &t) {
                     t.Locate(QStringLiteral("ID"), 2);
                     t.Delete();
                   },
                   {"remove 1"},
                   {"1", "3", "4"}},
        FollowCase{"DeleteTheLast",
                   [](TMemTable &t) {
                     // After the last row is gone the cursor falls back to the new last one. The
                     // second Delete therefore takes index 2, giving "remove 3" and then "remove
                     // 2".
                     t.Last();
                     t.Delete();
                     t.Delete();
                   },
                   {"remove 3", "remove 2"},
                   {"1", "2"}},
        FollowCase{"EditAndPost",
                   [](TMemTable &t) {
                     // Edit by itself tells views nothing. The two lines come from the written
                     // value and from Post.
                     t.Locate(QStringLiteral("ID"), 3);
                     t.Edit();
                     setId(t, 30);
                     t.Post();
                   },
                   {"change 2", "change 2"},
                   {"1", "2", "30", "4"}},
        FollowCase{"EditAndCancel",
                   [](TMemTable &t) {
                     // Cancel must send a change too: the views have already drawn 10 and need to
                     // be told that the ID is 1 again.
                     t.Edit();
                     setId(t, 10);
                     t.Cancel();
                   },
                   {"change 0", "change 0"},
                   {"1", "2", "3", "4"}},
        FollowCase{"Filter",
                   [](TMemTable &t) {
                     // Two calls but one reset, since a filter text changes no visible row while
                     // filtering is off. City's Active is null and does not equal True, so only 1
                     // and 4 remain.
                     t.SetFilter(QStringLiteral("Active = True"));
                     t.SetFiltered(true);
                   },
                   {"reset"},
                   {"1", "4"}},
        FollowCase{"FilterChangedWhileFiltered",
                   [](TMemTable &t) {
                     // Filtering is switched on before there is a text, which hides nothing yet
                     // still resets. Once it is on, a new text takes effect immediately and resets
                     // again. Only Bolt's -3.25 is below 0, and Delta's null balance does not
                     // match.
                     t.SetFiltered(true);
                     t.SetFilter(QStringLiteral("Balance < 0"));
                   },
                   {"reset", "reset"},
                   {"2"}},
        FollowCase{"Sort",
                   [](TMemTable &t) { t.SetSort(QStringLiteral("Balance DESC")); },
                   {"reset"},
                   {"3", "1", "2", "4"}},
        FollowCase{"CloseAndOpen",
                   [](TMemTable &t) {
                     // Each call sends its own reset. A memory table does not keep its rows across
                     // Close and Open, so the list ends up empty.
                     t.Close();
                     t.Open();
                   },
                   {"reset", "reset"},
                   {}},
        FollowCase{"WhileControlsAreDisabled",
                   [](TMemTable &t) {
                     // Between these two calls the model passes nothing on. The appended row and
                     // the deleted first one arrive together as a single reset, after which the
                     // IDs run from 2 to 5.
                     t.DisableControls();
                     t.Append();
                     setId(t, 5);
                     t.Post();
                     t.First();
                     t.Delete();
                     t.EnableControls();
                   },
                   {"reset"},
                   {"2", "3", "4", "5"}}),
    [](const ::testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });

// While controls are disabled the table may shrink or change its fields, but views still ask for
// cells of the old shape. The model has to answer from its last announced shape without reading
// past the table's end, and adopt the new shape only at EnableControls.
TEST_F(DataSetModelTest, StaysSafeWhileControlsAreDisabled) {
  TDataSetModel model(&table);
  ModelChecker checker(&model);
  ModelLog log(model);
  table.DisableControls();
  // The two deletes take IDs 4 and 3, as the cursor falls back after the first. Rows 0 and 1 are
  // still there, so row 1 must go on reading Bolt while row 3 reads as invalid.
  table.Last();
  table.Delete();
  table.Delete();
  // Views still believe in four rows; the rows that went read as empty.
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("Bolt"));
  EXPECT_FALSE(model.index(3, 1).data().isValid());
  // Reopened with other fields behind the model's back.
  table.Close();
  table.FieldDefs = {{QStringLiteral("Other"), TFieldType::ftString, 0, 0}};
  table.Open();
  table.Append();
  table.FieldByName(u"Other").SetValue(QStringLiteral("x"));
  table.Post();
  // The table now has one field and one row. Column 1 has no field behind it any more. Column 0
  // does, with the value "x", but the model's first column still stands for the old ID field and
  // must not show another field's value.
  EXPECT_FALSE(model.index(0, 1).data().isValid());
  EXPECT_FALSE(model.index(0, 0).data().isValid());
  EXPECT_TRUE(log.Take().isEmpty());
  // Until here the log is empty. The one reset makes the model rebuild its columns as well as its
  // rows, from five columns to the single field Other.
  table.EnableControls();
  EXPECT_EQ(log.Take(), QStringList{"reset"});
  EXPECT_EQ(model.columnCount(), 1);
  EXPECT_EQ(firstColumn(model), QStringList{"x"});
  EXPECT_TRUE(checker.Failures().isEmpty()) << checker.Failures().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DataSetModelTest, AColumnLayoutChoosesOrdersAndNamesTheColumns) {
  TDataSetModel model(&table);
  // Five entries give three columns. "name" finds its field despite the case and carries its own
  // heading. NoLongerReturned has no field and is skipped, and ID is switched off by its last
  // value. Code appears although the field itself is hidden, because the layout decides. Entries
  // with an empty heading fall back to the field's label. Since and Active are not listed, so they
  // get no column.
  model.SetColumns({{QStringLiteral("name"), 120, QStringLiteral("Supplier"), true},
                    {QStringLiteral("NoLongerReturned"), 80, {}, true},
                    {QStringLiteral("ID"), 40, {}, false},
                    {QStringLiteral("Code"), 0, {}, true},
                    {QStringLiteral("Balance"), 0, {}, true}});
  ASSERT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Supplier"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Code"));
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Balance"));
  EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Bolt"));
  EXPECT_EQ(model.Columns().size(), 5u); // kept whole, to be saved again
  // An empty layout does not mean no columns: the model goes back to the visible fields of the
  // table.
  model.SetColumns({});
  EXPECT_EQ(model.columnCount(), 5);
}

TEST_F(DataSetModelTest, FieldsHiddenAfterOpeningLeaveTheGridSoonAfter) {
  TDataSetModel model(&table);
  // The handler hides the field while the table is being opened. Events are processed before the
  // count, since the model is allowed to catch up through the event loop and not within Open
  // itself. Of the five columns, four are left.
  table.AfterOpen = [](TDataSet &ds) { ds.FieldByName(u"Since").Visible = false; };
  table.Close();
  table.Open();
  QCoreApplication::processEvents();
  EXPECT_EQ(model.columnCount(), 4);
  EXPECT_EQ(model.ColumnOf(QStringLiteral("Since")), -1);
}

TEST_F(DataSetModelTest, SortingAColumnSortsTheDataSet) {
  TDataSetModel model(&table);
  // Column 1 is headed Company, but the sort is written with the field's name. Descending adds
  // DESC and ascending adds nothing. Column -1 is Qt's way of asking for no sort, and it clears
  // the table's sort text.
  model.sort(1, Qt::DescendingOrder);
  EXPECT_EQ(table.Sort(), QStringLiteral("Name DESC"));
  EXPECT_EQ(firstColumn(model), (QStringList{"4", "3", "2", "1"}));
  EXPECT_EQ(model.SortColumn(), 1);
  EXPECT_EQ(model.SortOrder(), Qt::DescendingOrder);
  model.sort(0, Qt::AscendingOrder);
  EXPECT_EQ(table.Sort(), QStringLiteral("ID"));
  EXPECT_EQ(model.SortOrder(), Qt::AscendingOrder);
  model.sort(-1);
  EXPECT_EQ(table.Sort(), QString());
  EXPECT_EQ(model.SortColumn(), -1);
}

TEST_F(DataSetModelTest, SortingThatCannotPostTellsTheUser) {
  ScriptedMessages messages;
  TDataSetModel model(&table);
  // Sorting has to post the pending edit first, and this handler refuses. The exception must not
  // leave sort(), which views call directly, so its text goes to the user instead. The table stays
  // in edit state with 7 still in the field, and the user can correct the record.
  table.BeforePost = [](TDataSet &) { throw EDatabaseError(QStringLiteral("Balance must be set")); };
  table.Edit();
  setId(table, 7);
  model.sort(1);
  EXPECT_EQ(messages.Last(), QStringLiteral("Balance must be set"));
  EXPECT_EQ(table.State(), TDataSetState::dsEdit);
  EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 7);
}

TEST_F(DataSetModelTest, CellsAreReadOnlyUnlessTheModelIsEditable) {
  TDataSetModel model(&table);
  EXPECT_FALSE(model.flags(model.index(1, 1)) & Qt::ItemIsEditable);
  // A refused write must leave no trace: the table stays in browse state, so no edit is begun and
  // then abandoned.
  EXPECT_FALSE(model.setData(model.index(1, 1), QStringLiteral("Bolts")));
  EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
  model.SetEditable(true);
  // A model set to editable still respects each field. With ID read-only, column 0 refuses both
  // the flag and setData, while column 1 of the same row accepts edits.
  table.FieldByName(u"ID").ReadOnly = true;
  EXPECT_TRUE(model.flags(model.index(1, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.flags(model.index(1, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.flags(model.index(1, 4)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(model.setData(model.index(1, 0), 22));
}

TEST_F(DataSetModelTest, EditingACellEditsThatRowOfTheDataSet) {
  ScriptedMessages messages;
  TDataSetModel model(&table);
  ModelChecker checker(&model);
  model.SetEditable(true);
  ModelLog log(model);
  // setData moves the table's cursor to the row, puts it in edit state and writes the value, but
  // does not post. Row 2 becomes record 3.
  EXPECT_TRUE(model.setData(model.index(2, 1), QStringLiteral("City Plumbing")));
  EXPECT_EQ(table.RecNo(), 3);
  EXPECT_EQ(table.State(), TDataSetState::dsEdit);
  EXPECT_EQ(table.FieldByName(u"Name").AsString(), QStringLiteral("City Plumbing"));
  EXPECT_TRUE(model.setData(model.index(2, 4), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(table.FieldByName(u"Active").AsBoolean());
  // One change for each value written. The second write found the row already being edited, so
  // nothing was posted in between, which would have added another line.
  EXPECT_EQ(log.Take(), (QStringList{"change 2", "change 2"}));
  // Another row: the edited one is posted first.
  EXPECT_TRUE(model.setData(model.index(0, 2), QStringLiteral("99.1234")));
  EXPECT_EQ(table.RecNo(), 1);
  EXPECT_EQ(model.index(2, 1).data().toString(), QStringLiteral("City Plumbing"));
  EXPECT_EQ(model.index(0, 2).data(Qt::EditRole).value<TMoney>(), TMoney::FromUnits(991234));
  // A refused value is told, not thrown.
  EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("twelve")));
  // The field's own error text reaches the user and setData returns false. The ID keeps its value
  // of 1.
  EXPECT_EQ(messages.Last(), QStringLiteral("'twelve' is not a valid value for field 'ID'"));
  EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 1);
  EXPECT_TRUE(checker.Failures().isEmpty()) << checker.Failures().join(QLatin1Char('\n')).toStdString();
}

// Uses no fixture, because the table has to be destroyed while the model still exists. The model
// must notice this and report no rows and no columns, not use the dead table.
TEST(DataSetModelLifetimeTest, ADataSetThatGoesAwayLeavesAnEmptyModel) {
  auto table = std::make_unique<TMemTable>();
  table->AddField(QStringLiteral("ID"), TFieldType::ftInteger);
  table->Open();
  table->Append();
  table->FieldByName(u"ID").SetValue(1);
  table->Post();
  TDataSetModel model(table.get());
  ASSERT_EQ(model.rowCount(), 1);
  table.reset();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
}

} // namespace

TEST_F(DataSetModelTest, ARowFilterShowsSomeRowsAndTranslatesBetweenThem) {
  ScriptedMessages messages;
  TDataSetModel model(&table);
  ModelChecker checker(&model);
  // ValueAt takes the field's position in the table, not the model's column. The two differ as
  // soon as a field is hidden or a layout is set.
  const int active = table.FieldByName(u"Active").Index();
  // The filter is given the table's row, counted from 0. Rows 0 and 3 are active, so model row 1
  // stands for table row 3 and the reverse, and table row 1 has no model row and gives -1.
  model.SetRowFilter([this, active](int row) { return table.ValueAt(row, active).toBool(); });
  EXPECT_EQ(firstColumn(model), (QStringList{"1", "4"}));
  EXPECT_EQ(model.DataSetRowOf(1), 3);
  EXPECT_EQ(model.RowOf(3), 1);
  EXPECT_EQ(model.RowOf(1), -1);

  // A row that comes to pass the filter is shown in its place; one that
  // no longer does leaves; appended rows are filtered too.
  model.SetEditable(true);
  // SetRecNo counts from 1, so this is ID 2 at table row 1. It was hidden and, once active, must
  // appear between 1 and 4, not at the end.
  table.SetRecNo(2);
  table.Edit();
  table.FieldByName(u"Active").SetValue(true);
  table.Post();
  EXPECT_EQ(firstColumn(model), (QStringList{"1", "2", "4"}));
  EXPECT_TRUE(model.setData(model.index(2, 1), QStringLiteral("Delta Group")));
  // Model row 2 is now table row 3, so the edit must have landed on ID 4. The next lines go on
  // with this same open edit: Active becomes false and Post makes the row leave.
  EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 4);
  table.FieldByName(u"Active").SetValue(false);
  table.Post();
  EXPECT_EQ(firstColumn(model), (QStringList{"1", "2"}));
  add(5, "Echo", QVariant(), QVariant(), false);
  add(6, "Fox", QVariant(), QVariant(), true);
  EXPECT_EQ(firstColumn(model), (QStringList{"1", "2", "6"}));
  EXPECT_EQ(checker.Failures(), QStringList());
}

// Every date column of a grid reads in the program's one date format, and
// every time in its one time format, whatever the field's type or the
// locale's own short forms: a plain date-time column shows its times, even
// a midnight; a column of dates drops a midnight.
struct DateColumnsCase {
  const char *label;
  QLocale locale;
  QStringList row; // Day, Starts (dates at midnight), Starts, Logged, Logged at midnight
};

// Stands apart from the companies fixture because the locale changes with each case and the tests
// build their own tables. The default locale is kept at construction and restored after each test.
class DateColumnsTest : public ::testing::TestWithParam<DateColumnsCase> {
protected:
  void TearDown() override { QLocale::setDefault(m_locale); }
  QLocale m_locale;
};

TEST_P(DateColumnsTest, EveryDateColumnOfAGridReadsAlike) {
  const DateColumnsCase &c = GetParam();
  QLocale::setDefault(c.locale);
  TMemTable table;
  table.AddField(QStringLiteral("Day"), TFieldType::ftDate);
  table.AddField(QStringLiteral("Starts"), TFieldType::ftDateTime);
  table.AddField(QStringLiteral("Logged"), TFieldType::ftDateTime);
  table.Open();
  // This flag is the only difference between the two date-time columns. With it a midnight is left
  // out, but a real time such as 14:05 is still shown.
  table.FieldByName(u"Starts").DatesOnly = true;
  const QDate day(2026, 3, 7);
  // Two rows give each date-time column one midnight and one afternoon time. Starts has midnight
  // in row 0 and 14:05 in row 1, and Logged has them the other way round.
  for (const QTime at : {QTime(0, 0), QTime(14, 5)}) {
    table.Append();
    table.FieldByName(u"Day").SetValue(day);
    table.FieldByName(u"Starts").SetValue(QDateTime(day, at));
    table.FieldByName(u"Logged").SetValue(QDateTime(day, at == QTime(0, 0) ? QTime(14, 5) : QTime(0, 0)));
    table.Post();
  }
  TDataSetModel model(&table);
  const QStringList shown{model.index(0, 0).data().toString(), model.index(0, 1).data().toString(),
                          model.index(1, 1).data().toString(), model.index(0, 2).data().toString(),
                          model.index(1, 2).data().toString()};
  EXPECT_EQ(shown, c.row);
}

// The label becomes part of the test's name, so it must be unique and consist of letters, digits
// or underscores. Midnight in Logged reads 12:00 AM or 00:00, while Starts shows the bare date for
// the same moment.
INSTANTIATE_TEST_SUITE_P(
    Locales, DateColumnsTest,
    ::testing::Values(DateColumnsCase{"Australia",
                                      QLocale(QLocale::English, QLocale::Australia),
                                      {"7/3/2026", "7/3/2026", "7/3/2026 2:05 PM", "7/3/2026 2:05 PM",
                                       "7/3/2026 12:00 AM"}},
                      DateColumnsCase{"UnitedStates",
                                      QLocale(QLocale::English, QLocale::UnitedStates),
                                      {"3/7/2026", "3/7/2026", "3/7/2026 2:05 PM", "3/7/2026 2:05 PM",
                                       "3/7/2026 12:00 AM"}},
                      DateColumnsCase{"Germany",
                                      QLocale(QLocale::German, QLocale::Germany),
                                      {"07.03.2026", "07.03.2026", "07.03.2026 14:05", "07.03.2026 14:05",
                                       "07.03.2026 00:00"}}),
    [](const auto &info) { return std::string(info.param.label); });

// A column of times reads as the times of a grid's date-times do: hours
// and minutes in the program's time format, never the stored seconds.
// The row: Opens, Closes, Logged.
class TimeColumnsTest : public DateColumnsTest {};

TEST_P(TimeColumnsTest, TimesShowHoursAndMinutesAsDateTimesDo) {
  const DateColumnsCase &c = GetParam();
  QLocale::setDefault(c.locale);
  TMemTable table;
  table.AddField(QStringLiteral("Opens"), TFieldType::ftTime);
  table.AddField(QStringLiteral("Closes"), TFieldType::ftTime);
  table.AddField(QStringLiteral("Logged"), TFieldType::ftDateTime);
  table.Open();
  table.Append();
  table.FieldByName(u"Opens").SetValue(QTime(8, 0));
  // The 15 seconds are stored but must not be shown: 17:30:15 reads 5:30 PM, or 17:30 in Germany.
  table.FieldByName(u"Closes").SetValue(QTime(17, 30, 15));
  table.FieldByName(u"Logged").SetValue(QDateTime(QDate(2026, 3, 7), QTime(14, 5)));
  table.Post();
  TDataSetModel model(&table);
  const QStringList shown{model.index(0, 0).data().toString(), model.index(0, 1).data().toString(),
                          model.index(0, 2).data().toString()};
  EXPECT_EQ(shown, c.row);
}

// The C locale is expected to write the day first and pad with zeros, so 7 March reads 07/03/2026
// and eight o'clock 08:00 AM.
INSTANTIATE_TEST_SUITE_P(
    Locales, TimeColumnsTest,
    ::testing::Values(DateColumnsCase{"TheCLocale", QLocale::c(), {"08:00 AM", "05:30 PM", "07/03/2026 02:05 PM"}},
                      DateColumnsCase{"Australia",
                                      QLocale(QLocale::English, QLocale::Australia),
                                      {"8:00 AM", "5:30 PM", "7/3/2026 2:05 PM"}},
                      DateColumnsCase{"Germany",
                                      QLocale(QLocale::German, QLocale::Germany),
                                      {"08:00", "17:30", "07.03.2026 14:05"}}),
    [](const auto &info) { return std::string(info.param.label); });
