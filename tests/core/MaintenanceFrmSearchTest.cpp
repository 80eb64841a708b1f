// The search panel of the record forms: parameter values per field type,
// texts that must be found literally, limits and bad input.
#include "MaintenanceFrmFixture.h"

#include "DateEdit.h"
#include "DMMain.h"
#include "LookupComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QImage>
#include <QLayout>
#include <QTableView>
#include <libpq-fe.h>

namespace {

// The parameters the search procedure last received.
struct MaintLoggedSearch {
  // Keeps two cases apart: <null> is a parameter that arrived as SQL null, <absent> is a name with
  // no row in the log at all.
  QHash<QString, QString> values;
  QString operator[](const char *name) const { return values.value(QString::fromUtf8(name), QStringLiteral("<absent>")); }
};

} // namespace

// The parameterised classes further down derive from this one, so they can also read the log and
// the result names.
class MaintenanceFrmSearchTest : public MaintenanceFrmTest {
protected:
  // Reads the log over a connection of its own, so it sees what has been committed and leaves the
  // form's connection alone. An empty result means that no search was logged.
  MaintLoggedSearch Logged() const {
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    const PgResult r = c.Exec(QStringLiteral("SELECT \"Param\", \"Value\" FROM \"WidgetSearchLog\""));
    MaintLoggedSearch log;
    for (int i = 0; i < r.Rows(); ++i)
      log.values.insert(QString::fromUtf8(r.Value(i, 0)),
                        r.IsNull(i, 1) ? QStringLiteral("<null>") : QString::fromUtf8(r.Value(i, 1)));
    return log;
  }
  // Sorts the names, so that a comparison does not depend on the order of the rows. A test about
  // the order itself must read the dataset directly, as the starts-with test does.
  static QStringList ResultNames(TWidgetDetailsFrm &form) {
    QStringList names;
    TDataSet &ds = *form.sa_SearchResults_DS;
    // The column is looked up once and the rows are read by index, so the current record does not
    // move and no scrolling starts.
    const int name = ds.FieldByName(u"Name").Index();
    for (int row = 0; row < ds.RecordCount(); ++row)
      names << ds.ValueAt(row, name).toString();
    names.sort();
    return names;
  }
};

// One filter row as the user fills it, and what the procedure must get.
struct MaintValueCase {
  const char *label;
  const char *field;
  // Called after the field has been chosen, because choosing the field decides which condition the
  // row starts with. An empty function leaves the defaults to be tested.
  std::function<void(TSearchClause &)> fill;
  const char *condition;
  const char *value1;
  const char *value2;
};

class MaintenanceFrmSearchValueTest : public MaintenanceFrmSearchTest,
                                      public ::testing::WithParamInterface<MaintValueCase> {};

// Chooses a field in the first row, fills it, presses Go and compares what the procedure logged.
// The second row is never touched, so its field must arrive as null, and InActive must be false
// while its box is unticked.
TEST_P(MaintenanceFrmSearchValueTest, RowValuesReachTheProcedureInTheirTextForms) {
  const MaintValueCase &c = GetParam();
  TWidgetDetailsFrm *form = OpenForm();
  form->ChooseSearchField(1, QString::fromUtf8(c.field));
  c.fill(form->Clauses[0]);
  form->GoBtn->click();
  EXPECT_EQ(messages.Texts(), QStringList());
  const MaintLoggedSearch log = Logged();
  EXPECT_EQ(log["Field1"], QString::fromUtf8(c.field));
  EXPECT_EQ(log["Field1Condition"], QString::fromUtf8(c.condition));
  EXPECT_EQ(log["Field1Value1"], QString::fromUtf8(c.value1));
  EXPECT_EQ(log["Field1Value2"], QString::fromUtf8(c.value2));
  EXPECT_EQ(log["Field2"], QStringLiteral("<null>"));
  EXPECT_EQ(log["InActive"], QStringLiteral("false"));
}

// Condition codes depend on the field type: 3 is Between for the number and date cases here, but
// an exact match for text in the literal searches below. With no choice made, text starts at 2,
// numbers at 0 and dates at 3. An empty text or lookup is sent as null, not as an empty string or
// 0.
INSTANTIATE_TEST_SUITE_P(
    Types, MaintenanceFrmSearchValueTest,
    ::testing::Values(
        MaintValueCase{"string_contains_by_default", "Name", [](TSearchClause &r) { r.StringSearch->setText(QStringLiteral("O'Brien")); },
                  "2", "O'Brien", "<null>"},
        MaintValueCase{"empty_string_is_null", "Name", [](TSearchClause &) {}, "2", "<null>", "<null>"},
        MaintValueCase{"number_equals_by_default", "Qty", [](TSearchClause &r) { r.IntegerSearchStart->setText(QStringLiteral("12.5")); },
                  "0", "12.5", "<null>"},
        MaintValueCase{"number_between", "Qty",
                  [](TSearchClause &r) {
                    // Found by its data value 3, not by its place in the list. A number row starts
                    // at 0, so without this step the case would not be a range.
                    r.TextMatchTypeCombo->setCurrentIndex(r.TextMatchTypeCombo->findData(3));
                    r.IntegerSearchStart->setText(QStringLiteral("-3"));
                    r.IntegerSearchEnd->setText(QStringLiteral("1000"));
                  },
                  "3", "-3", "1000"},
        MaintValueCase{"date_between_by_default", "Delivered",
                  [](TSearchClause &r) {
                    r.DateSearchStart->SetDate(QDate(2024, 3, 5));
                    r.DateSearchEnd->SetDate(QDate(2024, 4, 1));
                  },
                  "3", "2024-03-05", "2024-04-01"},
        MaintValueCase{"datetime_hours_and_minutes_without_zeros", "Seen",
                  [](TSearchClause &r) {
                    // Hours and minutes are sent without leading zeros: 09:05 becomes 9:5, while
                    // 17:30 stays as it is. The date part keeps its zeros, as in 2024-03-05.
                    r.DateSearchStart->SetDate(QDate(2024, 3, 5));
                    r.TimeSearchStart->SetTime(QTime(9, 5));
                    r.DateSearchEnd->SetDate(QDate(2024, 3, 6));
                    r.TimeSearchEnd->SetTime(QTime(17, 30));
                  },
                  "3", "2024-03-05 9:5", "2024-03-06 17:30"},
        MaintValueCase{"bit_false_is_zero", "Active", [](TSearchClause &r) { r.BitSearch->setCurrentIndex(0); }, "0", "0", "<null>"},
        MaintValueCase{"bit_true_by_default", "Active", [](TSearchClause &) {}, "0", "1", "<null>"},
        MaintValueCase{"lookup_empty_is_null", "CategoryID", [](TSearchClause &) {}, "0", "<null>", "<null>"},
        MaintValueCase{"lookup_sends_the_key", "CategoryID", [](TSearchClause &r) { r.LookupSearch->SetKeyValue(2); }, "0", "2",
                  "<null>"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(MaintenanceFrmSearchTest, HiddenRowsAreBuiltWhenFirstUsedInTheirPlaceAndFilled) {
  TWidgetDetailsFrm *form = OpenForm();
  // Rows two and three do not exist until they are used, so a search by widget name finds nothing
  // here.
  EXPECT_EQ(form->findChild<QWidget *>(QStringLiteral("SearchClausePanel2")), nullptr);
  EXPECT_EQ(form->findChild<QWidget *>(QStringLiteral("SearchClausePanel3")), nullptr);
  // The third row first, as a tool-bar search may fill it.
  form->ChooseSearchField(3, QStringLiteral("Active"));
  // The third row was built first. After two presses of Add all three rows must be visible, with
  // the third still at layout index 2 and not at the place where it was created.
  form->AddSearchFilterBtnClick();
  form->AddSearchFilterBtnClick();
  // The rows are expected in a nested layout that is the first item of the layout of the panels'
  // parent. A change to that nesting has to be followed here.
  auto *rows = form->Clauses[0].Panel->parentWidget()->layout()->itemAt(0)->layout();
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->count(), 3);
  for (int row = 1; row <= 3; ++row) {
    const TSearchClause &c = form->Clauses[row - 1];
    EXPECT_EQ(rows->itemAt(row - 1)->widget(), c.Panel) << row;
    EXPECT_FALSE(c.Panel->isHidden()) << row;
    EXPECT_EQ(c.SearchFieldsDBCombo->count(), form->Clauses[0].SearchFieldsDBCombo->count()) << row;
    // The yes/no box is checked on every row, whatever its field, because its entries and its
    // default are filled in when the row is built.
    EXPECT_EQ(c.BitSearch->currentText(), QStringLiteral("True")) << row;
  }
  // Nothing is entered after the field is chosen, so the value 1 in the log comes from the default
  // True of a row that was built late.
  form->ChooseSearchField(2, QStringLiteral("Active"));
  form->GoBtn->click();
  const MaintLoggedSearch log = Logged();
  EXPECT_EQ(log["Field2"], QStringLiteral("Active"));
  EXPECT_EQ(log["Field2Value1"], QStringLiteral("1"));
}

TEST_F(MaintenanceFrmSearchTest, ChangingTheConditionEnablesTheEndValueOnlyForBetween) {
  TWidgetDetailsFrm *form = OpenForm();
  form->ChooseSearchField(1, QStringLiteral("Seen"));
  TSearchClause &row = form->Clauses[0];
  EXPECT_EQ(row.TextMatchTypeCombo->currentText(), QStringLiteral("Between"));
  EXPECT_TRUE(row.DateSearchEnd->isEnabled());
  EXPECT_FALSE(row.TimeSearchStart->isHidden());
  // Row numbers passed to the form's methods start at 1, while Clauses starts at 0: row 1 here is
  // Clauses[0]. Condition 0 is Equals for a date field, which needs no end value.
  form->SetSearchCondition(1, 0);
  EXPECT_EQ(row.TextMatchTypeCombo->currentText(), QStringLiteral("Equals"));
  EXPECT_FALSE(row.DateSearchEnd->isEnabled());
}

TEST_F(MaintenanceFrmSearchTest, RemovedRowSendsNullsAndTheAddButtonHidesWithThreeRows) {
  TWidgetDetailsFrm *form = OpenForm();
  form->AddSearchFilterBtnClick();
  form->AddSearchFilterBtnClick();
  // The form opens with one row, so two presses reach the maximum of three and the button has
  // nothing left to add.
  EXPECT_TRUE(form->AddSearchFilterBtn->isHidden());
  form->ChooseSearchField(2, QStringLiteral("Code"));
  form->Clauses[1].StringSearch->setText(QStringLiteral("X1"));
  // Removes Clauses[1]. Its text must be cleared along with it, or X1 would come back when the row
  // is next shown or would still be sent with the search.
  form->RemoveSearchFilterBtnClick(2);
  EXPECT_FALSE(form->AddSearchFilterBtn->isHidden());
  EXPECT_EQ(form->Clauses[1].StringSearch->text(), QString());
  form->GoBtn->click();
  const MaintLoggedSearch log = Logged();
  // The expected text is <null>, not <absent>: a removed row still passes its parameters, with
  // nothing in them.
  for (const char *name : {"Field2", "Field2Value1", "Field2Value2", "Field2Condition"})
    EXPECT_EQ(log[name], QStringLiteral("<null>")) << name;
}

// Texts with quotes, wildcards, backslashes and SQL find exactly what they say.
struct MaintLiteralCase {
  const char *label;
  // For text fields 0 is starts with, 1 is ends with, 2 is contains and 3 is the whole text.
  int condition;
  const char *text;
  // Names in sorted order, because ResultNames sorts what it returns.
  QStringList found;
};

class MaintenanceFrmLiteralSearchTest : public MaintenanceFrmSearchTest,
                                        public ::testing::WithParamInterface<MaintLiteralCase> {};

TEST_P(MaintenanceFrmLiteralSearchTest, SearchFindsExactlyTheTextTyped) {
  // The names come in near pairs, so that a character taken as a pattern shows up as an extra hit.
  // An unescaped underscore would match axb as well as a_b, an unescaped percent sign would match
  // every row, and a lost backslash would confuse the two slash names.
  for (const char *name : {"O'Brien pump", "100% pure", "100 percent", "back\\slash", "backslash", "a_b", "axb",
                           "x'); DROP TABLE \"Widget\"; --", "ABC start", "zabc"})
    AddWidget(QString::fromUtf8(name));
  TWidgetDetailsFrm *form = OpenForm();
  form->ChooseSearchField(1, QStringLiteral("Name"));
  form->SetSearchCondition(1, GetParam().condition);
  form->Clauses[0].StringSearch->setText(QString::fromUtf8(GetParam().text));
  form->GoBtn->click();
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(ResultNames(*form), GetParam().found);
  // All ten widgets must still be there, which shows that the text containing DROP TABLE was
  // handled as data.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Widget\"")), QStringLiteral("10"));
}

// Case is ignored in each kind of match: abc finds "ABC start" by its beginning, but not zabc,
// which merely contains it, and AXB finds axb as a whole text. The a_b row stays out of that last
// result.
INSTANTIATE_TEST_SUITE_P(
    Texts, MaintenanceFrmLiteralSearchTest,
    ::testing::Values(MaintLiteralCase{"quote", 2, "O'Brien", {QStringLiteral("O'Brien pump")}},
                      MaintLiteralCase{"percent", 2, "%", {QStringLiteral("100% pure")}},
                      MaintLiteralCase{"underscore", 2, "_", {QStringLiteral("a_b")}},
                      MaintLiteralCase{"backslash", 2, "\\", {QStringLiteral("back\\slash")}},
                      MaintLiteralCase{"sql", 2, "'); DROP TABLE", {QStringLiteral("x'); DROP TABLE \"Widget\"; --")}},
                      MaintLiteralCase{"starts_with_any_case", 0, "abc", {QStringLiteral("ABC start")}},
                      MaintLiteralCase{"ends_with", 1, "pure", {QStringLiteral("100% pure")}},
                      MaintLiteralCase{"exact_any_case", 3, "AXB", {QStringLiteral("axb")}}),
    [](const auto &info) { return std::string(info.param.label); });

struct MaintBadValueCase {
  const char *label;
  const char *field;
  std::function<void(TSearchClause &)> fill;
  const char *message;
};

class MaintenanceFrmBadValueTest : public MaintenanceFrmSearchTest,
                                   public ::testing::WithParamInterface<MaintBadValueCase> {};

// Three things are checked: the user gets exactly one message, the log stays empty because the
// procedure was not called, and the result dataset has not been opened.
TEST_P(MaintenanceFrmBadValueTest, ValueThatDoesNotParseIsReportedAndNotSearched) {
  TWidgetDetailsFrm *form = OpenForm();
  form->ChooseSearchField(1, QString::fromUtf8(GetParam().field));
  GetParam().fill(form->Clauses[0]);
  form->GoBtn->click();
  EXPECT_EQ(messages.Texts(), QStringList{QString::fromUtf8(GetParam().message)});
  EXPECT_EQ(Logged().values.size(), 0) << "the procedure must not run";
  EXPECT_FALSE(form->sa_SearchResults_DS->Active());
}

// "1x" starts like a number but has a letter left over. 31/02/2024 has the form of a date but
// names a day that does not exist, so checking the pattern alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Values, MaintenanceFrmBadValueTest,
    ::testing::Values(
        MaintBadValueCase{"number", "Qty", [](TSearchClause &r) { r.IntegerSearchStart->setText(QStringLiteral("1x")); },
                     "'1x' is not a valid number."},
        MaintBadValueCase{"date", "Delivered", [](TSearchClause &r) { r.DateSearchStart->setText(QStringLiteral("31/02/2024")); },
                     "'31/02/2024' is not a valid date."}),
    [](const auto &info) { return std::string(info.param.label); });

struct MaintLimitCase {
  const char *label;
  int rows;
  bool warns;
};

class MaintenanceFrmLimitTest : public MaintenanceFrmSearchTest, public ::testing::WithParamInterface<MaintLimitCase> {};

// The warning depends on the count reaching the limit, not on rows having been left out. With a
// limit of 3, two rows give no message, while three rows give it although nothing is missing,
// which is why the text says "may".
TEST_P(MaintenanceFrmLimitTest, ResultAtTheLimitWarns) {
  SetOption(QStringLiteral("MaxSearchResults"), QStringLiteral("3"));
  for (int i = 0; i < GetParam().rows; ++i)
    AddWidget(QStringLiteral("W%1").arg(i));
  TWidgetDetailsFrm *form = OpenForm();
  form->GoBtn->click();
  // Five widgets give min(5, 3) = 3 rows. The count label further down shows the same number, that
  // is, the rows listed and not the rows that match.
  EXPECT_EQ(form->sa_SearchResults_DS->RecordCount(), std::min(GetParam().rows, 3));
  const QStringList expected =
      GetParam().warns ? QStringList{QStringLiteral("A maximum of 3 records has been returned. Some results may have "
                                                    "been omitted. \nPlease refine your search criteria.")}
                       : QStringList();
  EXPECT_EQ(messages.Texts(), expected);
  EXPECT_EQ(form->CountLabel->text(), QStringLiteral("%1\nrecords").arg(std::min(GetParam().rows, 3)));
}

INSTANTIATE_TEST_SUITE_P(Rows, MaintenanceFrmLimitTest,
                         ::testing::Values(MaintLimitCase{"below", 2, false}, MaintLimitCase{"at", 3, true},
                                           MaintLimitCase{"above", 5, true}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(MaintenanceFrmSearchTest, MovingThroughResultsLoadsOnlyWhereItStops) {
  std::vector<int> ids;
  // Padding to two digits gives "Item 00" to "Item 19", so the order by name and the order by key
  // agree. The first and last ids then belong to the first and last rows either way.
  for (int i = 0; i < 20; ++i)
    ids.push_back(AddWidget(QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0'))));
  TWidgetDetailsFrm *form = OpenForm();
  form->GoBtn->click();
  WaitForScroll(*form);
  EXPECT_EQ(form->PrimaryID, ids.front());
  int loads = 0;
  // Connected after the first record has loaded, so the counter sees only loads caused by the
  // moves below.
  QObject::connect(form->MainDataSet, &TDataSet::dataSetReset, form, [&] { ++loads; });
  // Nineteen steps lead from the first of twenty rows to the last. The test does not wait between
  // them, so a load that is put off until the scrolling stops can skip the rows passed on the way.
  for (int i = 0; i < 19; ++i)
    form->sa_SearchResults_DS->Next();
  WaitForScroll(*form);
  EXPECT_EQ(form->PrimaryID, ids.back());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Widget - Item 19"));
  EXPECT_LE(loads, 2) << "one load (a reopen may signal twice), not one per row";
}

// No widget is added, so the search succeeds with no rows. The form must then fall back to key 0
// and switch off editing and printing, which have nothing to work on.
TEST_F(MaintenanceFrmSearchTest, EmptyResultLoadsKeyZero) {
  TWidgetDetailsFrm *form = OpenForm();
  form->GoBtn->click();
  WaitForScroll(*form);
  EXPECT_EQ(form->PrimaryID, 0);
  EXPECT_FALSE(form->EditAction->isEnabled());
  EXPECT_FALSE(form->PrintResultsBtn->isEnabled());
}

TEST_F(MaintenanceFrmSearchTest, UnknownSearchProcedureIsNamed) {
  // The form takes the name of its search procedure from this table. The row is changed before the
  // form opens, so the wrong name is in place whenever the form reads it.
  Sql(QStringLiteral("UPDATE \"sa_SearchForm\" SET \"ProcName\" = 'No_Such_Search'"));
  TWidgetDetailsFrm *form = OpenForm();
  form->GoBtn->click();
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Last().contains(QStringLiteral("No_Such_Search"))) << messages.Last().toStdString();
}

// A server gone while the user searches is told in the words every other
// action uses, not in the connection library's.
TEST_F(MaintenanceFrmSearchTest, ASearchThatLosesTheServerSaysSoPlainly) {
  TWidgetDetailsFrm *form = OpenForm();
  // The server stays out of reach: the ended session does not open again.
  MainDM->ADOConnection->SetReopensWhenLost(false);
  // The second argument makes the server wait up to 5000 milliseconds for the session to end.
  // Without it the click could come while the session is still alive, and the search might
  // succeed.
  Sql(QStringLiteral("SELECT pg_terminate_backend($1, 5000)"), {Int(PQbackendPID(MainDM->ADOConnection->Handle()))});
  form->GoBtn->click();
  // Switched back before the checks, because a failing ASSERT leaves the test at once and would
  // skip it.
  MainDM->ADOConnection->SetReopensWhenLost(true);
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Last().startsWith(QStringLiteral("The connection to the server "))) << messages.Last().toStdString();
  ASSERT_TRUE(MainDM->ADOConnection->EnsureConnected());
}

struct MaintFilterRefusal {
  const char *label;
  const char *field;
  const char *fragment;
};

class MaintenanceFrmFilterTest : public MaintenanceFrmSearchTest, public ::testing::WithParamInterface<MaintFilterRefusal> {};

// The server checks field names itself: a client cannot send SQL as a field.
TEST_P(MaintenanceFrmFilterTest, FieldsOutsideTheDefinitionAreRefusedByTheServer) {
  // Calls the filter function directly, with no form in between, so that nothing on the client can
  // reject the field first.
  TADOConnection c;
  c.SetConnectionString(ConnStr());
  c.Open();
  try {
    c.Exec(QStringLiteral("SELECT * FROM \"sa_Search_Filter\"('Widget Details', '\"Widget\"'::regclass, "
                          "$1, '0', 'x', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, false)"),
           {Text(QString::fromUtf8(GetParam().field))});
    // Reached only if the call did not throw, so an accepted field fails the test.
    ADD_FAILURE() << "the field was accepted";
  } catch (const EDatabaseError &e) {
    EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().fragment))) << e.Message().toStdString();
  }
  // to_regclass gives null for a missing table instead of raising an error, so a dropped table
  // would show as f.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT to_regclass('\"Widget\"') IS NOT NULL")), QStringLiteral("t"));
}

// The second case holds no SQL at all: a plain name is refused as well when the form's definition
// does not list it.
INSTANTIATE_TEST_SUITE_P(Fields, MaintenanceFrmFilterTest,
                         ::testing::Values(MaintFilterRefusal{"injection", "Name\" IS NOT NULL; DROP TABLE \"Widget\"; --",
                                                         "is not defined for the form"},
                                           MaintFilterRefusal{"column_not_defined", "RecordLockedBy",
                                                         "is not defined for the form"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(MaintenanceFrmSearchTest, ResultLayoutIsStoredPerUserAndAppliedAgain) {
  AddWidget(QStringLiteral("Bolt"));
  // The layout is one line per column, with tabs between field, width and caption and a last part,
  // True in both lines. Two lines mean two columns in the stored order, with the stored captions
  // instead of the usual ones.
  Sql(QStringLiteral("INSERT INTO \"sa_SearchSelectedString\" VALUES ($1, 1, $2)"),
      {Int(aliceID), Text(QStringLiteral("Name\t120\tWidget name\tTrue\nWidgetID\t60\tKey\tTrue"))});
  TWidgetDetailsFrm *form = OpenForm();
  form->GoBtn->click();
  const TDataSetModel *model = form->SearchResultsLink->Model();
  ASSERT_EQ(model->columnCount(), 2);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Widget name"));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Key"));
  form->close();
  // No event loop runs in the test, so a deletion put off by close() has to be delivered by hand.
  // The form is then finished before the table is read.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const QString stored = Scalar(QStringLiteral("SELECT \"SelectedString\" FROM \"sa_SearchSelectedString\" "
                                               "WHERE \"UserID\" = $1"), {Int(aliceID)});
  EXPECT_TRUE(stored.contains(QStringLiteral("Name\t120\t"))) << stored.toStdString();
  EXPECT_TRUE(stored.contains(QStringLiteral("\tWidget name\tTrue"))) << stored.toStdString();
}

// The layout is written when the grid differs from what the server holds,
// not on every search, so that searching does not wait for a commit.
TEST_F(MaintenanceFrmSearchTest, ResultLayoutIsStoredAgainOnlyWhenTheGridChanged) {
  AddWidget(QStringLiteral("Bolt"));
  TWidgetDetailsFrm *form = OpenForm();
  form->GoBtn->click();
  // The second search gives the layout time to settle, so the baseline below already includes
  // whatever the opening searches stored.
  form->GoBtn->click();
  const auto stored = [&] {
    // xmin is the transaction that wrote the row version. It changes even when an update stores
    // the same text, so an equal result proves that no write took place, which comparing the text
    // alone could not.
    return Scalar(QStringLiteral("SELECT xmin::text || ' ' || \"SelectedString\" FROM \"sa_SearchSelectedString\" "
                                 "WHERE \"UserID\" = $1"),
                  {Int(aliceID)});
  };
  const QString first = stored();
  ASSERT_FALSE(first.isEmpty());
  form->GoBtn->click();
  EXPECT_EQ(stored(), first) << "an unchanged layout is not written again";
  const int name = form->SearchResultsLink->Model()->ColumnOf(QStringLiteral("Name"));
  // A width the user might drag to. ColumnOf is asked for the position, so the test does not
  // depend on where Name stands in the grid.
  form->SearchResultsDBGrid->horizontalHeader()->resizeSection(name, 177);
  form->GoBtn->click();
  EXPECT_NE(stored(), first);
  EXPECT_TRUE(stored().contains(QStringLiteral("Name\t177\t"))) << stored().toStdString();
}

TEST_F(MaintenanceFrmSearchTest, UnreadableLayoutIsDroppedAndEveryColumnShown) {
  AddWidget(QStringLiteral("Nut"));
  // The width is the word "wide" where a number belongs, so the line cannot be read as a layout.
  Sql(QStringLiteral("INSERT INTO \"sa_SearchSelectedString\" VALUES ($1, 1, $2)"),
      {Int(aliceID), Text(QStringLiteral("Name\twide\tName\tTrue"))});
  TWidgetDetailsFrm *form = OpenForm();
  form->GoBtn->click();
  // Looks for the unreadable text and not for an empty table, because the search may already have
  // stored a fresh layout in its place.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_SearchSelectedString\" WHERE \"SelectedString\" LIKE "
                                  "'%wide%'")),
            QStringLiteral("0"));
  EXPECT_EQ(form->SearchResultsLink->Model()->columnCount(), 4) << "all but the hidden colour column";
}

// A broad starts-with search lists the first matches by the searched text
// (case aside), however many rows match beyond the limit; inactive rows
// stay out unless asked for.
TEST_F(MaintenanceFrmSearchTest, StartsWithListsTheFirstMatchesInOrderUpToTheLimit) {
  // The search text ends in a space, so Boltless does not match, and Washer Bolt does not start
  // with it. That leaves five active matches, and with a limit of 4 "bolt Zinc" drops off the end.
  SetOption(QStringLiteral("MaxSearchResults"), QStringLiteral("4"));
  for (const char *name : {"bolt Kestrel", "Nut Alder", "BOLT delta", "Bolt apple", "bolt Zinc", "Bolt charlie",
                           "Boltless", "bolt Echo", "Washer Bolt"})
    AddWidget(QString::fromUtf8(name));
  Sql(QStringLiteral("UPDATE \"Widget\" SET \"InActive\" = true WHERE \"Name\" = 'Bolt charlie'"));
  TWidgetDetailsFrm *form = OpenForm();
  form->ChooseSearchField(1, QStringLiteral("Name"));
  form->SetSearchCondition(1, 0);
  form->Clauses[0].StringSearch->setText(QStringLiteral("bolt "));
  // Both searches below reach the limit, so the warning is expected twice.
  messages.Expect(QStringLiteral("A maximum of 4 records")).Expect(QStringLiteral("A maximum of 4 records"));
  form->GoBtn->click();
  // Keeps the rows in the dataset's order, unlike ResultNames, because the order is what this test
  // is about.
  const auto listed = [&] {
    QStringList names;
    TDataSet &ds = *form->sa_SearchResults_DS;
    for (int row = 0; row < ds.RecordCount(); ++row)
      names << ds.ValueAt(row, ds.FieldByName(u"Name").Index()).toString();
    return names;
  };
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("Bolt apple"), QStringLiteral("BOLT delta"),
                                   QStringLiteral("bolt Echo"), QStringLiteral("bolt Kestrel")}));
  // With inactive rows included, "Bolt charlie" takes its place in third position and pushes "bolt
  // Kestrel" out. The limit must therefore be applied after sorting and filtering, not before.
  form->InactiveSearchCB->setChecked(true);
  form->GoBtn->click();
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("Bolt apple"), QStringLiteral("Bolt charlie"),
                                   QStringLiteral("BOLT delta"), QStringLiteral("bolt Echo")}));
}

TEST_F(MaintenanceFrmSearchTest, ResultColumnsTakeTheNamesOfTheirSearchFields) {
  AddWidget(QStringLiteral("Bolt"));
  TWidgetDetailsFrm *form = OpenForm();
  form->GoBtn->click();
  const TDataSetModel *model = form->SearchResultsLink->Model();
  // The column is called Qty but its search field is displayed as Quantity, so this heading shows
  // that the display name wins. For Name the two are the same.
  EXPECT_EQ(model->headerData(model->ColumnOf(QStringLiteral("Qty")), Qt::Horizontal).toString(),
            QStringLiteral("Quantity"));
  EXPECT_EQ(model->headerData(model->ColumnOf(QStringLiteral("Name")), Qt::Horizontal).toString(),
            QStringLiteral("Name"));
  EXPECT_EQ(model->headerData(model->ColumnOf(QStringLiteral("WidgetID")), Qt::Horizontal).toString(),
            QStringLiteral("Widget ID"))
      << "a column no search field names is its name in words";
}

// A column that is no search field takes the caption the form gives its
// field, not the field's name.
TEST_F(MaintenanceFrmSearchTest, ResultColumnsNoSearchFieldNamesTakeTheFormsCaptions) {
  // Removes the search field for Qty, so the heading Quantity can no longer come from there. What
  // remains is the caption on the form and, failing that, the column name split into words, as for
  // WidgetID.
  Sql(QStringLiteral("DELETE FROM \"sa_SearchField\" WHERE \"ProcName\" = 'Qty'"));
  AddWidget(QStringLiteral("Bolt"));
  TWidgetDetailsFrm *form = OpenForm();
  form->GoBtn->click();
  const TDataSetModel *model = form->SearchResultsLink->Model();
  EXPECT_EQ(model->headerData(model->ColumnOf(QStringLiteral("Qty")), Qt::Horizontal).toString(),
            QStringLiteral("Quantity"));
  EXPECT_EQ(model->headerData(model->ColumnOf(QStringLiteral("Code")), Qt::Horizontal).toString(),
            QStringLiteral("Code"));
  EXPECT_EQ(model->headerData(model->ColumnOf(QStringLiteral("WidgetID")), Qt::Horizontal).toString(),
            QStringLiteral("Widget ID"))
      << "a column the form shows no editor for is its name in words";
}

TEST_F(MaintenanceFrmSearchTest, TheFieldListIsReadAgainWhenItDropsDown) {
  TWidgetDetailsFrm *form = OpenForm();
  form->ChooseSearchField(1, QStringLiteral("Qty"));
  QComboBox *combo = form->Clauses[0].SearchFieldsDBCombo;
  ASSERT_EQ(combo->count(), 7);
  // Added while the form is open, so only a fresh read can find it. Sort order 8 puts it after the
  // seven fields already there, at index 7.
  Sql(QStringLiteral("INSERT INTO \"sa_SearchField\" (\"SearchID\", \"FormID\", \"DisplayName\", \"ProcName\", "
                     "\"FieldType\", \"SortOrder\") VALUES (8, 1, 'Locked By', 'RecordLockedBy', 'string', 8)"));
  // Opening the list is what triggers the read. It is closed again straight away, because only the
  // entries matter.
  combo->showPopup();
  combo->hidePopup();
  EXPECT_EQ(combo->count(), 8);
  EXPECT_EQ(combo->itemText(7), QStringLiteral("Locked By"));
  EXPECT_EQ(combo->currentText(), QStringLiteral("Quantity")) << "the row keeps its field";
  // The chosen field must still be found after the list was refilled, both as the combo's text and
  // as the definition behind it.
  ASSERT_NE(form->CurrentSearchField(1), nullptr);
  EXPECT_EQ(form->CurrentSearchField(1)->ProcName, QStringLiteral("Qty"));
}

TEST_F(MaintenanceFrmSearchTest, TheSelectedRowIsDrawnInTheLightenedHighlight) {
  AddWidget(QStringLiteral("Bolt"));
  AddWidget(QStringLiteral("Nut"));
  TWidgetDetailsFrm *form = OpenForm();
  // A fixed size makes the grid wide enough for its stretched last column to have empty space near
  // the right edge.
  form->resize(900, 700);
  form->GoBtn->click();
  QTableView *grid = form->SearchResultsDBGrid;
  grid->selectRow(0);
  const QColor lightened = form->LightenColor(form->palette().color(QPalette::Highlight));
  // If lightening left the colour unchanged, the pixel check below would pass without proving
  // anything.
  ASSERT_NE(lightened, form->palette().color(QPalette::Highlight));
  const QImage image = grid->viewport()->grab().toImage();
  // The stretched last column is empty here: only its background shows.
  const QPoint inSelected(image.width() - 12, grid->rowViewportPosition(0) + grid->rowHeight(0) / 2);
  EXPECT_EQ(image.pixelColor(inSelected), lightened);
}

// A search procedure names the columns it lists; the search reads only
// those, so that an index holding them answers a starts-with search alone,
// without visiting the table, and stops at the limit. The others come back
// null, and a name the source lacks is refused.
// A starts-with search reads its index in order and stops at the limit, so
// it runs without parallel workers; the statement says so, and the caller's
// own setting is as it was afterwards, in its transaction too.
TEST_F(MaintenanceFrmSearchTest, AStartsWithSearchIsMarkedIndexOrderedAndLeavesTheWorkerSettingAlone) {
  AddWidget(QStringLiteral("Bolt"));
  AddWidget(QStringLiteral("Nut"));
  TADOConnection c;
  c.SetConnectionString(ConnStr());
  c.Open();
  // Asks sa_Search_Query how it would search, without running the statement it builds. Only the
  // condition changes between calls, so a different answer can come only from that.
  const auto ordered = [&](const char *condition) {
    return QString::fromUtf8(
        c.Exec(QStringLiteral("SELECT q.\"IndexOrdered\" FROM \"sa_Search_Query\"('\"Widget\"'::regclass, "
                              "'Widget Details', ARRAY['WidgetID'], 'Name', 'bo', NULL, $1, NULL, NULL, NULL, "
                              "NULL, NULL, NULL, NULL, NULL, false) q"),
               {SqlParam::Text(condition)})
            .Value(0, 0));
  };
  EXPECT_EQ(ordered("0"), QStringLiteral("t"));  // starts with
  EXPECT_EQ(ordered("2"), QStringLiteral("f"));  // contains

  // SET LOCAL lasts until the transaction ends, so the setting, the search and the check must
  // share one transaction.
  c.BeginTrans();
  // The value 3 differs from PostgreSQL's default of 2, so a search that put back the default
  // instead of the caller's value would be noticed.
  c.Execute(QStringLiteral("SET LOCAL max_parallel_workers_per_gather = 3"));
  const PgResult found = c.Exec(QStringLiteral(
      "SELECT \"Name\" FROM \"Widget_Search\"(1, 1, 0, 100, 1, false, 'Name', 'bo', NULL, '0', "
      "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
  ASSERT_EQ(found.Rows(), 1);
  EXPECT_EQ(QString::fromUtf8(found.Value(0, 0)), QStringLiteral("Bolt"));
  EXPECT_EQ(QString::fromUtf8(c.Exec(QStringLiteral("SELECT current_setting('max_parallel_workers_per_gather')"))
                                  .Value(0, 0)),
            QStringLiteral("3"));
  c.RollbackTrans();
}

TEST_F(MaintenanceFrmSearchTest, NamedColumnsOfAStartsWithSearchAreReadFromAnIndexHoldingThem) {
  TADOConnection c;
  c.SetConnectionString(ConnStr());
  c.Open();
  // A temporary table is visible only to the session that made it, so everything below must go
  // through c. LIKE copies no indexes here, so the one created below is the only one the planner
  // can choose.
  c.Execute(QStringLiteral("CREATE TEMP TABLE \"ListedWidget\" (LIKE \"Widget\" INCLUDING DEFAULTS)"));
  // Twenty thousand rows make an index worth using. Every tenth row is inactive and must be left
  // out of the result.
  c.Execute(QStringLiteral("INSERT INTO \"ListedWidget\" (\"WidgetID\", \"Name\", \"Code\", \"Qty\", \"InActive\") "
                           "SELECT i, 'Bolt ' || i, 'C' || i, i, i % 10 = 0 FROM generate_series(1, 20000) i"));
  // The pattern operator class lets a starts-with match use the index. Name is included as well,
  // because the key holds only its lower-case form, from which the original cannot be recovered.
  c.Execute(QStringLiteral("CREATE INDEX ON \"ListedWidget\" (lower(\"Name\") text_pattern_ops) "
                           "INCLUDE (\"Name\", \"WidgetID\", \"Qty\", \"InActive\")"));
  // An index-only scan still visits the table for pages not marked all-visible, and VACUUM sets
  // those marks. Autovacuum does not handle temporary tables, so without this line the count of
  // heap fetches would not be 0.
  c.Execute(QStringLiteral("VACUUM ANALYZE \"ListedWidget\""));
  SetOption(QStringLiteral("MaxSearchResults"), QStringLiteral("3"));
  // Returns the statement with its first six arguments as separate columns, so no array has to be
  // parsed here. An argument beyond the end of the array comes back as null.
  const auto query = [&](const char *columns) {
    return c.Exec(QStringLiteral("SELECT q.\"Statement\", q.\"Args\"[1], q.\"Args\"[2], q.\"Args\"[3], q.\"Args\"[4], "
                                 "q.\"Args\"[5], q.\"Args\"[6] FROM \"sa_Search_Query\"('\"ListedWidget\"'::regclass, "
                                 "'Widget Details', ARRAY['WidgetID'], 'Name', 'bolt 1', NULL, '0', NULL, NULL, NULL, "
                                 "NULL, NULL, NULL, NULL, NULL, false, $1::text[]) q"),
                  {SqlParam::Text(columns)});
  };
  const PgResult q = query("{WidgetID,Name,Qty}");
  SqlParams args;
  for (int i = 1; i <= 6; ++i)
    args.push_back(q.IsNull(0, i) ? SqlParam::Null(25) : SqlParam::Text(q.Value(0, i), 25));
  const QString statement = QString::fromUtf8(q.Value(0, 0));

  // ANALYZE really runs the query, which is what produces the line with the heap fetches. Costs
  // and times are switched off because they vary and are not checked.
  const PgResult plan = c.Exec(QStringLiteral("EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF) ") + statement, args);
  QString lines;
  for (int i = 0; i < plan.Rows(); ++i)
    lines += QString::fromUtf8(plan.Value(i, 0)) + QLatin1Char('\n');
  EXPECT_TRUE(lines.contains(QStringLiteral("Index Only Scan"))) << lines.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Heap Fetches: 0"))) << lines.toStdString();

  // Every stored row has a Code, but that column was not asked for, so it must come back null.
  const PgResult rows = c.Exec(QStringLiteral("SELECT r.\"Name\", r.\"Qty\", r.\"Code\" IS NULL FROM (%1) r").arg(statement),
                               args);
  QStringList listed;
  for (int i = 0; i < rows.Rows(); ++i)
    listed << QStringLiteral("%1|%2|%3").arg(QString::fromUtf8(rows.Value(i, 0)), QString::fromUtf8(rows.Value(i, 1)),
                                             QString::fromUtf8(rows.Value(i, 2)));
  // Names sort as text, so after "Bolt 1" come 10, 100, 1000 and 10000. All four are multiples of
  // ten and therefore inactive, so the next rows listed are 10001 and 10002, and the limit of 3 is
  // reached.
  EXPECT_EQ(listed.join(QLatin1Char(';')).toStdString(), "Bolt 1|1.00|t;Bolt 10001|10001.00|t;Bolt 10002|10002.00|t");

  try {
    // The first column is valid, so the refusal has to come from checking each name, and the
    // message must say which one was wrong.
    query("{WidgetID,NoSuchColumn}");
    ADD_FAILURE() << "an unknown column was accepted";
  } catch (const EDatabaseError &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("NoSuchColumn"))) << e.Message().toStdString();
  }
}
