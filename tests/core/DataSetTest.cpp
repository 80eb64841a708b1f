/*
 * Checks the data set itself through TMemTable, without any model or view: moving the cursor,
 * reading and writing fields, editing states, events, filters, searching, sorting and copying.
 * Most tests start from a fixture of four posted rows with the cursor on the first. A record is
 * changed by Edit, Insert or Append, then field writes, then Post or Cancel. Many checks turn on
 * the cursor's place after an operation, and on null being kept apart from zero, false and empty.
 */
#include "DataSet.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

namespace {

// A small table of companies in memory: ID, Name, InActive, Balance, Since.
class MemDataSetTest : public ::testing::Test {
protected:
  // The rows are chosen for their edge cases. Row 2 has a null InActive where others have false,
  // and row 3 a balance of zero where row 4 has null. "city plumbing" is in lower case to test
  // comparisons without case, and O'Brien has a quote for the filter parser. Balances are passed
  // as text, which the field converts.
  void SetUp() override {
    table.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
    table.AddField(QStringLiteral("Name"), TFieldType::ftString, 30);
    table.AddField(QStringLiteral("InActive"), TFieldType::ftBoolean);
    table.AddField(QStringLiteral("Balance"), TFieldType::ftCurrency);
    table.AddField(QStringLiteral("Since"), TFieldType::ftDate);
    table.Open();
    add(1, "Acme Cleaning", false, "10.50", QDate(2020, 1, 5));
    add(2, "Bolt Electrical", QVariant(), "-3.25", QDate(2021, 6, 1));
    add(3, "city plumbing", true, "0", QVariant());
    add(4, "O'Brien & Sons", false, QVariant(), QDate(2019, 12, 31));
    table.First();
  }

  void add(int id, const char *name, const QVariant &inactive, const QVariant &balance, const QVariant &since) {
    table.Append();
    table.FieldByName(u"ID").SetValue(id);
    table.FieldByName(u"Name").SetValue(QString::fromUtf8(name));
    table.FieldByName(u"InActive").SetValue(inactive);
    table.FieldByName(u"Balance").SetValue(balance);
    table.FieldByName(u"Since").SetValue(since);
    table.Post();
  }

  // The IDs of the visible rows, walked the way forms walk them.
  std::vector<int> ids() {
    // Moves the cursor and leaves it on the last visible row, so a test that cares about the
    // current row must check it before calling this. The name "id" also relies on fields being
    // found without regard to case.
    std::vector<int> result;
    table.First();
    while (!table.Eof()) {
      result.push_back(table.FieldByName(u"id").AsInteger());
      table.Next();
    }
    return result;
  }

  TMemTable table;
};

TEST_F(MemDataSetTest, WalkingFromFirstToEofVisitsEveryRowOnce) {
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(table.Eof());
  // The Next that finds no further row sets Eof but leaves the cursor on the last record, so RecNo
  // is 4 and not 5. Prior and Bof work the same way at the top, which is what ends the backward
  // walk.
  EXPECT_EQ(table.RecNo(), 4);
  table.Last();
  std::vector<int> backwards;
  while (!table.Bof()) {
    backwards.push_back(table.FieldByName(u"ID").AsInteger());
    table.Prior();
  }
  EXPECT_EQ(backwards, (std::vector<int>{4, 3, 2, 1}));
}

TEST_F(MemDataSetTest, FieldsReadTypedValuesAndKeepNullApart) {
  table.Locate(QStringLiteral("ID"), 2);
  EXPECT_TRUE(table.FieldByName(u"InActive").IsNull());
  // A null boolean reads as false, so AsBoolean alone cannot tell it from a stored false. Only
  // IsNull can. The same goes for money, where row 3 holds a real zero.
  EXPECT_FALSE(table.FieldByName(u"InActive").AsBoolean());
  // Money counts in ten-thousandths, so -3.25 is -32500 units.
  EXPECT_EQ(table.FieldByName(u"Balance").AsCurrency(), TMoney::FromUnits(-32500));
  EXPECT_EQ(table.FieldByName(u"Since").AsDate(), QDate(2021, 6, 1));
  table.Locate(QStringLiteral("ID"), 3);
  EXPECT_TRUE(table.FieldByName(u"Since").IsNull());
  EXPECT_EQ(table.FieldByName(u"Balance").AsCurrency(), TMoney());
  EXPECT_FALSE(table.FieldByName(u"Balance").IsNull());
  EXPECT_THROW(table.FieldByName(u"NoSuchField"), EDatabaseError);
}

// Callers hand a field's Value() straight to a procedure's key inputs: a null
// field must read as no value at all, never as a typed empty one, whatever
// the dataset's state.
TEST_F(MemDataSetTest, ANullFieldReadsAsNoValueInEveryState) {
  const auto readsAsNoValue = [](const TField &field) { return field.IsNull() && !field.Value().isValid(); };
  table.Locate(QStringLiteral("ID"), 3);
  EXPECT_TRUE(readsAsNoValue(table.FieldByName(u"Since"))) << "stored null";
  table.Edit();
  table.FieldByName(u"Balance").Clear();
  EXPECT_TRUE(readsAsNoValue(table.FieldByName(u"Balance"))) << "cleared in edit";
  // This QVariant is valid, as it has a type, but holds no value. The field must turn it into an
  // invalid one, because a caller testing isValid() would otherwise take it for a value.
  table.FieldByName(u"ID").SetValue(QVariant(QMetaType::fromType<qint64>()));
  EXPECT_TRUE(readsAsNoValue(table.FieldByName(u"ID"))) << "typed null written";
  table.Cancel();
  table.Append();
  EXPECT_TRUE(readsAsNoValue(table.FieldByName(u"Since"))) << "untouched in insert";
  table.Cancel();
  TMemTable empty;
  empty.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
  // Open but without rows, so there is no current record to read from. The field must answer with
  // no value and not fail.
  empty.Open();
  EXPECT_TRUE(readsAsNoValue(empty.FieldByName(u"ID"))) << "no record";
}

TEST_F(MemDataSetTest, WritingNeedsEditStateAndAConvertibleValue) {
  // The table is in browse state here, so even a good value is refused until Edit is called.
  EXPECT_THROW(table.FieldByName(u"Name").SetValue(QStringLiteral("x")), EDatabaseError);
  table.Edit();
  // Each write breaks a different rule: text that is no number, a date that does not exist, a
  // fifth decimal where money holds four, and 31 characters in a field of 30. None of them may
  // mark the record as modified.
  EXPECT_THROW(table.FieldByName(u"ID").SetValue(QStringLiteral("twelve")), EDatabaseError);
  EXPECT_THROW(table.FieldByName(u"Since").SetValue(QStringLiteral("31/02/2020")), EDatabaseError);
  EXPECT_THROW(table.FieldByName(u"Balance").SetValue(QStringLiteral("1.23456")), EDatabaseError);
  EXPECT_THROW(table.FieldByName(u"Name").SetValue(QString(31, QLatin1Char('x'))), EDatabaseError);
  EXPECT_FALSE(table.Modified());
  table.FieldByName(u"Name").SetValue(QStringLiteral("Acme"));
  EXPECT_TRUE(table.Modified());
  table.Cancel();
  EXPECT_EQ(table.FieldByName(u"Name").AsString(), QStringLiteral("Acme Cleaning"));
}

TEST_F(MemDataSetTest, InsertGoesBeforeTheCurrentRowAndCancelTakesItAway) {
  table.Locate(QStringLiteral("ID"), 3);
  // The new row takes the place of ID 3 and is counted before it is posted, hence record 3 of 5.
  // Cancel removes it and the cursor stands on ID 3 again, so the second Insert goes to the same
  // place.
  table.Insert();
  EXPECT_EQ(table.State(), TDataSetState::dsInsert);
  EXPECT_EQ(table.RecNo(), 3);
  EXPECT_EQ(table.RecordCount(), 5);
  table.Cancel();
  EXPECT_EQ(table.RecordCount(), 4);
  EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 3);

  table.Insert();
  table.FieldByName(u"ID").SetValue(9);
  table.Post();
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 9, 3, 4}));
}

TEST_F(MemDataSetTest, MovingAwayPostsAChangedRecordAndCancelsAnUntouchedOne) {
  table.Edit();
  table.FieldByName(u"Name").SetValue(QStringLiteral("Acme Pty"));
  // Leaving a changed record posts it without an explicit Post. The name is read again after
  // coming back to make sure that it was stored.
  table.Next();
  EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
  table.First();
  EXPECT_EQ(table.FieldByName(u"Name").AsString(), QStringLiteral("Acme Pty"));

  table.Append();
  table.Last(); // an untouched new row is dropped
  EXPECT_EQ(table.RecordCount(), 4);
}

TEST_F(MemDataSetTest, DeleteMovesToTheNextRow) {
  table.Locate(QStringLiteral("ID"), 2);
  table.Delete();
  // The row after the deleted one moves up and becomes current. When the last row is deleted there
  // is none after it, so the cursor falls back to the one before, again ID 3.
  EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 3);
  table.Last();
  table.Delete();
  EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 3);
  EXPECT_EQ(ids(), (std::vector<int>{1, 3}));
}

TEST_F(MemDataSetTest, EventsRunInOrderAndAHandlerCanRefuse) {
  QStringList log;
  // Handlers are set after the fixture has added its rows, so the log holds only this test's
  // events. OnNewRecord runs before AfterInsert and may write default values while the row is new.
  table.OnNewRecord = [&](TDataSet &ds) {
    log << QStringLiteral("new");
    ds.FieldByName(u"InActive").SetValue(false);
  };
  table.AfterInsert = [&](TDataSet &) { log << QStringLiteral("afterInsert"); };
  table.BeforePost = [&](TDataSet &ds) {
    log << QStringLiteral("beforePost");
    if (ds.FieldByName(u"Name").IsNull())
      throw EDatabaseError(QStringLiteral("A name is needed"));
  };
  table.AfterPost = [&](TDataSet &) { log << QStringLiteral("afterPost"); };
  table.FieldByName(u"Name").OnChange = [&](TField &) { log << QStringLiteral("nameChanged"); };

  table.Append();
  EXPECT_FALSE(table.FieldByName(u"InActive").AsBoolean());
  EXPECT_FALSE(table.FieldByName(u"InActive").IsNull());
  // The handler refuses because Name is still null. "beforePost" is logged but "afterPost" is not,
  // and the row stays in insert state. That is why "beforePost" appears twice in the expected log,
  // with the name change between.
  EXPECT_THROW(table.Post(), EDatabaseError);
  EXPECT_EQ(table.State(), TDataSetState::dsInsert); // still editing, nothing lost
  table.FieldByName(u"Name").SetValue(QStringLiteral("Delta"));
  table.Post();
  EXPECT_EQ(log, (QStringList{"new", "afterInsert", "beforePost", "nameChanged", "beforePost", "afterPost"}));
}

TEST_F(MemDataSetTest, OnValidateRefusalKeepsThePreviousValue) {
  // The handler reads the new value through the field itself, so the value is already in place
  // when it runs. If it throws, the field must return to what it held just before, "Fine", and not
  // to the stored "Acme Cleaning".
  table.FieldByName(u"Name").OnValidate = [](TField &f) {
    if (f.AsString().contains(QLatin1Char('!')))
      throw EDatabaseError(QStringLiteral("No exclamations"));
  };
  table.Edit();
  table.FieldByName(u"Name").SetValue(QStringLiteral("Fine"));
  EXPECT_THROW(table.FieldByName(u"Name").SetValue(QStringLiteral("Bad!")), EDatabaseError);
  EXPECT_EQ(table.FieldByName(u"Name").AsString(), QStringLiteral("Fine"));
}

struct FilterCase {
  const char *filter;
  std::vector<int> ids;
};

class MemDataSetFilterTest : public MemDataSetTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(MemDataSetFilterTest, ShowsExactlyTheMatchingRows) {
  // The text is set before filtering is switched on. RecordCount then counts the visible rows
  // only, and switching the filter off brings back all four.
  table.SetFilter(QString::fromLatin1(GetParam().filter));
  table.SetFiltered(true);
  EXPECT_EQ(ids(), GetParam().ids) << GetParam().filter;
  EXPECT_EQ(table.RecordCount(), int(GetParam().ids.size()));
  table.SetFiltered(false);
  EXPECT_EQ(ids().size(), 4u);
}

// "= null" and "<> null" test for null, while a null fails other comparisons: "Balance <= 0" finds
// 2 and 3 but not row 4. Text is compared without case, % stands for any characters, and a doubled
// quote is one quote inside a string. In the last case everything after the equals sign is
// therefore a single string that no name matches.
INSTANTIATE_TEST_SUITE_P(
    Expressions, MemDataSetFilterTest,
    ::testing::Values(FilterCase{"InActive = 0 or InActive = null", {1, 2, 4}},
                      FilterCase{"inactive = false OR inactive IS NULL", {1, 2, 4}},
                      FilterCase{"InActive <> null", {1, 3, 4}},
                      FilterCase{"Balance > 0", {1}}, FilterCase{"Balance <= 0", {2, 3}},
                      FilterCase{"Name = 'O''Brien & Sons'", {4}},
                      FilterCase{"Name = 'CITY PLUMBING'", {3}},
                      FilterCase{"Name like 'b%'", {2}}, FilterCase{"Name like '%ing'", {1, 3}},
                      FilterCase{"not (ID = 1 or ID = 2) and Since <> null", {4}},
                      FilterCase{"[Name] = 'x''; drop table y; --'", {}}));

TEST_F(MemDataSetTest, AMalformedFilterIsRefusedWithItsText) {
  // In order: a missing value, a missing operator, an unclosed bracket, an unknown field and an
  // unclosed string. SetFilter parses the text at once, so each is refused although filtering is
  // still off.
  for (const char *bad : {"Name = ", "Name 'x'", "(ID = 1", "NoSuchField = 1", "Name = 'open"}) {
    try {
      table.SetFilter(QString::fromLatin1(bad));
      ADD_FAILURE() << "accepted " << bad;
    } catch (const EDatabaseError &e) {
      EXPECT_FALSE(e.Message().isEmpty());
    }
  }
  table.SetFiltered(true);
  EXPECT_EQ(table.RecordCount(), 4); // the last good filter (none) still holds
}

TEST_F(MemDataSetTest, LocateFindsByOneOrSeveralFieldsWithOptions) {
  // "bolt" finds "Bolt Electrical" only with both options, one for the case and one for the
  // missing rest of the name. Without them the same search fails.
  EXPECT_TRUE(table.Locate(QStringLiteral("Name"), QStringLiteral("bolt"), loCaseInsensitive | loPartialKey));
  EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 2);
  EXPECT_FALSE(table.Locate(QStringLiteral("Name"), QStringLiteral("bolt")));
  EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 2); // not found: the cursor stays
  // Several field names are separated by semicolons, and the values follow in the same order. All
  // of them must match in the same row.
  EXPECT_TRUE(table.Locate(QStringLiteral("ID;InActive"), QVariantList{3, true}));
  EXPECT_EQ(table.RecNo(), 3);
  // A null key finds the row whose field is null. The text "4" below is converted to the field's
  // type before comparing.
  EXPECT_TRUE(table.Locate(QStringLiteral("Since"), QVariant()));
  EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 3);
  EXPECT_TRUE(table.Locate(QStringLiteral("ID"), QStringLiteral("4")));
  table.First();
  // Lookup returns a field of the row it finds but leaves the cursor where First put it.
  EXPECT_EQ(table.Lookup(QStringLiteral("ID"), {4}, QStringLiteral("Name")).toString(), QStringLiteral("O'Brien & Sons"));
  EXPECT_EQ(table.RecNo(), 1);
}

TEST_F(MemDataSetTest, SortOrdersStablyWithNullsFirstAndKeepsTheCurrentRow) {
  table.Locate(QStringLiteral("ID"), 2);
  // The cursor follows its record to the new position, so ID 2 is still current. Nulls come first
  // in ascending order and so last in descending: 10.50, 0, -3.25, then null.
  table.SetSort(QStringLiteral("Balance DESC"));
  EXPECT_EQ(table.FieldByName(u"ID").AsInteger(), 2);
  EXPECT_EQ(ids(), (std::vector<int>{1, 3, 2, 4}));
  table.SetSort(QStringLiteral("Name"));
  EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4})); // without case
  // DESC belongs to ID alone, so Since is still ascending: the null of row 3 comes first, then
  // 2019, 2020 and 2021.
  table.SetSort(QStringLiteral("Since;ID DESC"));
  EXPECT_EQ(ids(), (std::vector<int>{3, 4, 1, 2}));
}

TEST_F(MemDataSetTest, ControlsStaySilentWhileDisabled) {
  int resets = 0, inserted = 0;
  QObject::connect(&table, &TDataSet::dataSetReset, [&] { ++resets; });
  QObject::connect(&table, &TDataSet::rowInserted, [&](int) { ++inserted; });
  table.DisableControls();
  add(5, "Echo", false, "1", QVariant());
  add(6, "Foxtrot", false, "1", QVariant());
  EXPECT_EQ(inserted, 0);
  // Two rows were added in silence, and a single reset stands for both. Afterwards each new row is
  // announced by itself again.
  table.EnableControls();
  EXPECT_EQ(resets, 1);
  add(7, "Golf", false, "1", QVariant());
  EXPECT_EQ(inserted, 1);
}

TEST(MemTableTest, CopiesEveryTypeExactlyWithNullsAndTheRowBeingEdited) {
  TMemTable source;
  source.AddField(QStringLiteral("ID"), TFieldType::ftInteger);
  source.AddField(QStringLiteral("Name"), TFieldType::ftString);
  source.AddField(QStringLiteral("Amount"), TFieldType::ftCurrency);
  source.AddField(QStringLiteral("Ratio"), TFieldType::ftFloat);
  source.AddField(QStringLiteral("Seen"), TFieldType::ftDateTime);
  source.AddField(QStringLiteral("Day"), TFieldType::ftDate);
  source.AddField(QStringLiteral("Flag"), TFieldType::ftBoolean);
  source.AddField(QStringLiteral("Picture"), TFieldType::ftBlob);
  source.Open();
  // Values that a careless copy would damage: non-ASCII letters, a large negative amount, a
  // fraction with no exact binary form, milliseconds on a leap day, a date before 1900, and a zero
  // byte inside a blob. The length of 2 is given because the zero would otherwise end the data.
  const QVariantList full{7,
                          QStringLiteral("Grüße"),
                          QVariant::fromValue(TMoney::FromUnits(-922337203685477)),
                          0.1,
                          QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)),
                          QDate(1899, 12, 30),
                          true,
                          QByteArray("\0\xff", 2)};
  for (int row = 0; row < 2; ++row) {
    // The first row gets all the values, and the second only an ID, so every other type is copied
    // as null as well.
    source.Append();
    for (int f = 0; f < source.FieldCount(); ++f)
      source.Fields(f).SetValue(row == 0 ? full[f] : (f == 0 ? QVariant(8) : QVariant()));
    source.Post();
  }
  source.First();
  // The edit is left open on purpose: the copy must contain "edited" although the source has not
  // posted it.
  source.Edit();
  source.FieldByName(u"Name").SetValue(QStringLiteral("edited"));

  TMemTable copy;
  copy.LoadFromDataSet(source);
  ASSERT_EQ(copy.RecordCount(), 2);
  for (int row = 0; row < 2; ++row)
    for (int f = 0; f < source.FieldCount(); ++f) {
      // Nulls are compared separately from values, so that a null copied as an empty value of the
      // same type is noticed.
      EXPECT_EQ(copy.IsNullAt(row, f), source.IsNullAt(row, f)) << row << ' ' << f;
      EXPECT_EQ(copy.ValueAt(row, f), source.ValueAt(row, f)) << row << ' ' << f;
    }
  EXPECT_EQ(copy.ValueAt(0, 1).toString(), QStringLiteral("edited"));
  EXPECT_EQ(copy.RecNo(), 1);
}

TEST(MemTableTest, CopiesAnotherDataSetsVisibleRows) {
  TMemTable source;
  source.AddField(QStringLiteral("Code"), TFieldType::ftString);
  source.AddField(QStringLiteral("InActive"), TFieldType::ftBoolean);
  source.Open();
  for (int i = 0; i < 3; ++i) {
    source.Append();
    source.FieldByName(u"Code").SetValue(QStringLiteral("C%1").arg(i));
    source.FieldByName(u"InActive").SetValue(i == 1);
    source.Post();
  }
  // C1 is the inactive one, so the copy gets C0 and C2 and starts on C0. Rows hidden by the
  // source's filter are not copied.
  source.SetFilter(QStringLiteral("InActive = 0"));
  source.SetFiltered(true);
  TMemTable copy;
  copy.LoadFromDataSet(source);
  EXPECT_EQ(copy.RecordCount(), 2);
  EXPECT_EQ(copy.FieldByName(u"Code").AsString(), QStringLiteral("C0"));
  // Takes away the rows but keeps the fields, so the table can be filled again without defining
  // them anew.
  copy.EmptyTable();
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_EQ(copy.FieldCount(), 2);
}

} // namespace
