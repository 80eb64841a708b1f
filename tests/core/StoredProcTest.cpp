/*
 * Checks TADOStoredProc against a real PostgreSQL database, through the open connection that the
 * DataAccessTest fixture provides. A test names a function, assigns parameters by name and calls
 * ExecProc for outputs or Open for rows; outputs come back through the same parameter list. What a
 * call wrote is read back by a separate query. Several tests create functions of their own, to
 * control the shape of the result or to change a function between calls. The parameterised tests
 * cover result shapes, refused calls and the two forms in which rows travel.
 */
#include "Catalog.h"
#include "DataAccessFixture.h"
#include "Exceptions.h"
#include "RowForm.h"

namespace {

class StoredProcTest : public DataAccessTest {};

TEST_F(StoredProcTest, NamedCallReturnsItsInOutOutputs) {
  TADOStoredProc sp;
  sp.SetConnection(&conn);
  // The ";1" at the end is accepted and names the same function as plain Job_Close in the tests
  // below.
  sp.SetProcedureName(QStringLiteral("Job_Close;1"));
  // Set out of order and by name, with and without "@": order never matters.
  sp.Parameters().ParamByName(u"@Note").SetValue(QStringLiteral("done"));
  sp.Parameters().ParamByName(u"jobid").SetValue(2);
  sp.ExecProc();
  EXPECT_EQ(sp.Parameters().ParamByName(u"@Result").Value().toInt(), 1);
  EXPECT_EQ(sp.Parameters().ParamByName(u"@Message").Value().toString(), QStringLiteral("Job 2 closed: done"));
  // Reads the table itself, so the outputs alone cannot make the test pass without a write.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Notes\" FROM \"Job\" WHERE \"JobID\" = 2")), QStringLiteral("done"));

  // A second call on the same component: new inputs, fresh outputs.
  sp.Parameters().ParamByName(u"@JobID").SetValue(42);
  sp.ExecProc();
  // An unknown job is no error here: the call succeeds and tells it through Result 0 and the
  // message. Both outputs had values from the first call and have to be replaced.
  EXPECT_EQ(sp.Parameters().ParamByName(u"@Result").Value().toInt(), 0);
  EXPECT_EQ(sp.Parameters().ParamByName(u"@Message").Value().toString(), QStringLiteral("No such job"));
}

TEST_F(StoredProcTest, InputsNotGivenAreNullOrTheirDefault) {
  TADOStoredProc sp;
  sp.SetConnection(&conn);
  sp.SetProcedureName(QStringLiteral("Job_Close"));
  sp.Parameters().ParamByName(u"@JobID").SetValue(1);
  sp.ExecProc(); // "@Note" has no default: it goes as null
  EXPECT_EQ(sp.Parameters().ParamByName(u"@Message").Value().toString(), QStringLiteral("Job 1 closed: (null)"));
  // JobID keeps its value between the calls. Urgent was left out of the first call, where its
  // default gave a message without "(urgent)".
  sp.Parameters().ParamByName(u"@Urgent").SetValue(true);
  sp.ExecProc();
  EXPECT_EQ(sp.Parameters().ParamByName(u"@Message").Value().toString(), QStringLiteral("Job 1 closed: (null) (urgent)"));
}

// A component keeps the calls it made; each call still follows the
// parameters assigned now, the procedure it names now and the procedure as
// the connection knows it now.
TEST_F(StoredProcTest, EachCallFollowsTheParametersAndTheProcedureAsTheyAreNow) {
  // The function joins its two inputs, so the result shows both which value reached which
  // parameter and whether the default '-' was used.
  conn.Execute(QStringLiteral("CREATE FUNCTION \"Echo_Pair\"(\"A\" text, \"B\" text DEFAULT '-') RETURNS text "
                              "LANGUAGE sql IMMUTABLE AS $$ SELECT \"Echo_Pair\".\"A\" || \"Echo_Pair\".\"B\" $$"));
  TADOStoredProc sp;
  sp.SetConnection(&conn);
  sp.SetProcedureName(QStringLiteral("Echo_Pair"));
  TParameters &p = sp.Parameters();
  // Each use makes a new call and then reads its return value, so the checks below never look at
  // the result of an earlier call.
  const auto result = [&] {
    sp.ExecProc();
    return p.ParamByName(u"@RETURN_VALUE").Value().toString();
  };
  p.ParamByName(u"@A").SetValue(QStringLiteral("a"));
  p.ParamByName(u"@B").SetValue(QStringLiteral("b"));
  EXPECT_EQ(result(), QStringLiteral("ab"));
  // Unassigned is not the same as null: the parameter is left out of the call and the server puts
  // in its default '-', giving "a-". A null would make the whole joined text null.
  p.ParamByName(u"@B").Unassign();
  EXPECT_EQ(result(), QStringLiteral("a-"));
  p.ParamByName(u"@B").SetValue(QStringLiteral("c"));
  EXPECT_EQ(result(), QStringLiteral("ac"));
  // As many parameters, in another order.
  p.Clear();
  p.ParamByName(u"@B").SetValue(QStringLiteral("x"));
  p.ParamByName(u"@A").SetValue(QStringLiteral("y"));
  // Values are matched by name: A is "y" and B is "x", so the result is "yx" although B was
  // assigned first. A call kept from before and filled by position would give "xy".
  EXPECT_EQ(result(), QStringLiteral("yx"));

  sp.SetProcedureName(QStringLiteral("Job_Count"));
  // Job_Count takes no inputs, and an assigned parameter that the procedure lacks makes the call
  // fail, so A and B have to go first.
  p.Clear();
  EXPECT_EQ(result(), QStringLiteral("3"));
  sp.SetProcedureName(QStringLiteral("Echo_Pair"));
  p.ParamByName(u"@A").SetValue(QStringLiteral("a"));
  p.ParamByName(u"@B").SetValue(QStringLiteral("b"));
  EXPECT_EQ(result(), QStringLiteral("ab"));

  // A procedure made anew is read again by a connection opened anew.
  conn.Execute(QStringLiteral("DROP FUNCTION \"Echo_Pair\"(text, text);"
                              "CREATE FUNCTION \"Echo_Pair\"(\"A\" text, \"C\" text DEFAULT '+') RETURNS text "
                              "LANGUAGE sql IMMUTABLE AS $$ SELECT \"Echo_Pair\".\"A\" || \"Echo_Pair\".\"C\" $$"));
  // The connection keeps what it has read about a procedure, so it has to be opened anew before it
  // can see that B is now C.
  conn.Close();
  conn.Open();
  try {
    // B still holds "b" from the calls above, while the new function has only A and C.
    sp.ExecProc();
    ADD_FAILURE() << "a parameter the procedure no longer has was sent";
  } catch (const EDatabaseError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Stored procedure \"Echo_Pair\" has no parameter \"@B\"."));
  }
  p.ParamByName(u"@B").Unassign();
  // With B unassigned, A is still "a" and C falls back to its default '+'.
  EXPECT_EQ(result(), QStringLiteral("a+"));
}

// The first look-up on a connection reads the procedures other components
// name in the same statement; one the server lacks still fails, by name,
// only when it is called.
TEST_F(StoredProcTest, AProceduresLookUpReadsThoseOtherComponentsNameWithIt) {
  conn.Execute(QStringLiteral("CREATE FUNCTION \"Batch_One\"() RETURNS integer LANGUAGE sql AS $$ SELECT 1 $$;"
                              "CREATE FUNCTION \"Batch_Two\"(\"X\" integer) RETURNS integer "
                              "LANGUAGE sql AS $$ SELECT \"Batch_Two\".\"X\" $$"));
  TADOStoredProc one, two, missing;
  // All three components get their connection and name before the first call, because that call's
  // look-up gathers the names. A component named later would not be part of it.
  for (auto [sp, name] : {std::pair{&one, "Batch_One"}, {&two, "Batch_Two"}, {&missing, "Batch_Missing"}}) {
    sp->SetConnection(&conn);
    sp->SetProcedureName(QLatin1String(name));
  }
  one.ExecProc();
  EXPECT_EQ(one.Parameters().ParamByName(u"@RETURN_VALUE").Value().toInt(), 1);

  // Dropped after that statement: the connection knows it already, and the
  // server is the one to refuse the call.
  conn.Execute(QStringLiteral("DROP FUNCTION \"Batch_Two\"(integer)"));
  two.Parameters().ParamByName(u"@X").SetValue(5);
  try {
    two.ExecProc();
    ADD_FAILURE() << "a dropped function was called";
  } catch (const EDatabaseError &e) {
    // Refusals made on this side begin with "Stored procedure", as the one below does. Another
    // beginning shows that the call went out and the server refused it.
    EXPECT_FALSE(e.Message().startsWith(QStringLiteral("Stored procedure"))) << e.Message().toStdString();
  }
  try {
    missing.ExecProc();
    ADD_FAILURE() << "a missing function was called";
  } catch (const EDatabaseError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Stored procedure \"Batch_Missing\" does not exist."));
  }
}

TEST_F(StoredProcTest, TextThatLooksLikeSqlIsStoredAsItIs) {
  // Holds a closing quote and bracket, a second statement, a comment mark, a placeholder, a
  // backslash and a percent sign. Each would change the statement or the value if the text were
  // pasted into SQL or formatted again.
  const QString hostile = QStringLiteral("'); DROP TABLE \"Job\"; -- $1 \\ %");
  TADOStoredProc sp;
  sp.SetConnection(&conn);
  sp.SetProcedureName(QStringLiteral("Job_Close"));
  sp.Parameters().ParamByName(u"@JobID").SetValue(3);
  sp.Parameters().ParamByName(u"@Note").SetValue(hostile);
  sp.ExecProc();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Notes\" FROM \"Job\" WHERE \"JobID\" = 3")), hostile);
  // The table still exists and has its three rows, so the DROP inside the text was not carried
  // out.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")), QStringLiteral("3"));

  TADOQuery q;
  q.SetConnection(&conn);
  // The same text goes through a named query parameter. One row is found only if it arrives here
  // exactly as it was stored.
  q.SetSQL(QStringLiteral("SELECT \"JobID\" FROM \"Job\" WHERE \"Notes\" = :Note"));
  q.Parameters().ParamByName(u"Note").SetValue(hostile);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
}

// A function without output parameters has no name for its result, so the value is put under
// @RETURN_VALUE.
TEST_F(StoredProcTest, AScalarResultIsTheReturnValue) {
  TADOStoredProc sp;
  sp.SetConnection(&conn);
  sp.SetProcedureName(QStringLiteral("Job_Count"));
  sp.ExecProc();
  EXPECT_EQ(sp.Parameters().ParamByName(u"@RETURN_VALUE").Value().toInt(), 3);
}

// Whatever shape a function's result has, its call gives the outputs its
// row gives, each volatile call running once: a value of its own (an output
// parameter, a return value, null), a row spread into its columns, several
// outputs, a set.
struct ResultShape {
  const char *label;
  const char *function; // "Shape"(), counting its calls in "ShapeCalls"
  const char *output;   // the parameter read after ExecProc
  const char *value;    // its value as text; nullptr: null
};

// 5000000000 does not fit in 32 bits, so a bigint cut to an int would show. A Job row is spread
// into its columns even when it is the one output J, which is why Description is read in both row
// cases. Each body needs " BEGIN " with a space on both sides, as the test puts its counter in
// there.
const ResultShape kResultShapes[] = {
    {"OutputParameter", "\"Shape\"(\"Key\" INOUT bigint DEFAULT NULL) AS $$ BEGIN \"Key\" := 5000000000; END $$",
     "@Key", "5000000000"},
    {"ReturnValue", "\"Shape\"() RETURNS text AS $$ BEGIN RETURN 'back'; END $$", "@RETURN_VALUE", "back"},
    {"NullReturnValue", "\"Shape\"() RETURNS integer AS $$ BEGIN RETURN NULL; END $$", "@RETURN_VALUE", nullptr},
    {"Row", "\"Shape\"() RETURNS \"Job\" AS $$ BEGIN RETURN (SELECT j FROM \"Job\" j WHERE j.\"JobID\" = 2); END $$",
     "@Description", "Fix leak"},
    {"RowAsTheOnlyOutput",
     "\"Shape\"(\"J\" OUT \"Job\") AS $$ BEGIN \"J\" := (SELECT j FROM \"Job\" j WHERE j.\"JobID\" = 2); END $$",
     "@Description", "Fix leak"},
    {"TwoOutputs", "\"Shape\"(\"A\" OUT integer, \"B\" OUT text) AS $$ BEGIN \"A\" := 1; \"B\" := 'two'; END $$",
     "@B", "two"},
};

// Parameters are added through the interface class because DataAccessTest is already a test
// fixture.
class StoredProcResultShapeTest : public DataAccessTest, public ::testing::WithParamInterface<ResultShape> {};

TEST_P(StoredProcResultShapeTest, OutputsAreTheRowsValuesAndTheCallRunsOnce) {
  const ResultShape &c = GetParam();
  // Drops what an earlier case may have left, then creates the case's function. The replace comes
  // after arg, when the body is in the text, and adds a nextval at the start of it. A sequence
  // does not go back on rollback, so each run of the body counts.
  conn.Execute(QStringLiteral("DROP FUNCTION IF EXISTS \"Shape\"; DROP SEQUENCE IF EXISTS \"ShapeCalls\"; "
                              "CREATE SEQUENCE \"ShapeCalls\"; "
                              "CREATE FUNCTION %1 LANGUAGE plpgsql VOLATILE")
                   .arg(QString::fromUtf8(c.function))
                   .replace(QStringLiteral(" BEGIN "), QStringLiteral(" BEGIN PERFORM nextval('\"ShapeCalls\"'); ")));
  TADOStoredProc sp;
  sp.SetConnection(&conn);
  sp.SetProcedureName(QStringLiteral("Shape"));
  sp.ExecProc();
  const QVariant value = sp.Parameters().ParamByName(QString::fromUtf8(c.output)).Value();
  // A null expected value asks for a null output, which toString alone could not tell from an
  // empty text.
  if (c.value)
    EXPECT_EQ(value.toString(), QString::fromUtf8(c.value));
  else
    EXPECT_TRUE(value.isNull()) << value.toString().toStdString();
  // The sequence starts at 1, so a second run of the body, for example one per column when a row
  // is spread, would leave 2 or more here.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT last_value FROM \"ShapeCalls\"")), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Shapes, StoredProcResultShapeTest, ::testing::ValuesIn(kResultShapes),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(StoredProcTest, EveryTypeTravelsBothWaysAndNullStaysNull) {
  TADOStoredProc sp;
  sp.SetConnection(&conn);
  sp.SetProcedureName(QStringLiteral("Echo_Types"));
  // The length is given because the data begins with a zero byte, where a plain C string would
  // end. 20 is the 19 characters written plus the closing zero of the literal, so the value also
  // ends with a zero byte.
  QByteArray blob("\x00\x01\xff binary \\x00 'q'", 20);
  const QDateTime moment(QDate(2024, 2, 29), QTime(23, 59, 58, 125));
  sp.Parameters().ParamByName(u"@AnInt").SetValue(-2147483647);
  // This is 2^53 + 1, the first whole number a double cannot hold. If the value passed through a
  // double on its way it would come back as 9007199254740992.
  sp.Parameters().ParamByName(u"@ABig").SetValue(qint64(9007199254740993));
  // Uses all four decimals of the amount, and the check compares text, so rounding would show.
  sp.Parameters().ParamByName(u"@AnAmount").SetValue(QVariant::fromValue(*TMoney::Parse(u"-123456789.1234")));
  sp.Parameters().ParamByName(u"@AFlag").SetValue(true);
  sp.Parameters().ParamByName(u"@AText").SetValue(QStringLiteral("Ünïcödé ✓ 'quoted'"));
  sp.Parameters().ParamByName(u"@ADay").SetValue(QDate(1999, 12, 31));
  sp.Parameters().ParamByName(u"@AMoment").SetValue(moment);
  sp.Parameters().ParamByName(u"@ABlob").SetValue(blob);
  sp.ExecProc();
  auto out = [&](const char16_t *name) { return sp.Parameters().ParamByName(QStringView(name)).Value(); };
  EXPECT_EQ(out(u"@IntOut").toInt(), -2147483647);
  EXPECT_EQ(out(u"@BigOut").toLongLong(), 9007199254740993);
  EXPECT_EQ(out(u"@AmountOut").value<TMoney>().ToString(), QStringLiteral("-123456789.1234"));
  EXPECT_EQ(out(u"@FlagOut").toBool(), true);
  EXPECT_EQ(out(u"@TextOut").toString(), QStringLiteral("Ünïcödé ✓ 'quoted'"));
  EXPECT_EQ(out(u"@DayOut").toDate(), QDate(1999, 12, 31));
  EXPECT_EQ(out(u"@MomentOut").toDateTime(), moment);
  EXPECT_EQ(out(u"@BlobOut").toByteArray(), blob);

  // Clear on one parameter makes its value null, whereas Clear on the whole list, used in an
  // earlier test, removes the parameters.
  for (const char16_t *name : {u"@AnInt", u"@ABig", u"@AnAmount", u"@AFlag", u"@AText", u"@ADay", u"@AMoment", u"@ABlob"})
    sp.Parameters().ParamByName(QStringView(name)).Clear();
  sp.ExecProc();
  // Each output held a value after the first call, so null here also shows that no old output is
  // left behind.
  for (const char16_t *name : {u"@IntOut", u"@BigOut", u"@AmountOut", u"@FlagOut", u"@TextOut", u"@DayOut", u"@MomentOut", u"@BlobOut"})
    EXPECT_TRUE(out(name).isNull()) << QString::fromUtf16(name).toStdString();
}

struct BadCall {
  const char *procedure;
  const char *parameter;
  QVariant value;
  const char *mustMention;
};

class StoredProcBadCallTest : public DataAccessTest, public ::testing::WithParamInterface<BadCall> {};

// Each case assigns a note and one further parameter, then expects EDatabaseError with a certain
// piece of text. ADD_FAILURE does not leave the test, so the table is still checked when a call
// wrongly succeeds.
TEST_P(StoredProcBadCallTest, FailsWithAMessageNamingWhatWasWrongAndWritesNothing) {
  const BadCall &c = GetParam();
  TADOStoredProc sp;
  sp.SetConnection(&conn);
  sp.SetProcedureName(QString::fromLatin1(c.procedure));
  // Serves as a marker: a Job row with this note would show that a write got through in spite of
  // the error.
  sp.Parameters().ParamByName(u"@Note").SetValue(QStringLiteral("changed"));
  sp.Parameters().ParamByName(QString::fromLatin1(c.parameter)).SetValue(c.value);
  try {
    sp.ExecProc();
    ADD_FAILURE() << "the call succeeded";
  } catch (const EDatabaseError &e) {
    EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.mustMention))) << e.Message().toStdString();
  }
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Job\" WHERE \"Notes\" = 'changed'")), QStringLiteral("0"));
}

// 9999999999 is above the 32-bit limit of 2147483647, and its message has to mention the type, not
// the parameter. In the last case the name itself holds a quote and a statement; it has to be
// taken as one odd name, which does not exist. Without a name function the cases are numbered from
// 0.
INSTANTIATE_TEST_SUITE_P(
    Calls, StoredProcBadCallTest,
    ::testing::Values(BadCall{"Job_Close_Missing", "@JobID", 1, "Job_Close_Missing"},
                      BadCall{"Job_Close", "@JobID", QStringLiteral("two"), "@JobID"},
                      BadCall{"Job_Close", "@JobID", QStringLiteral("1; DELETE FROM \"Job\""), "@JobID"},
                      BadCall{"Job_Close", "@JobID", 9999999999LL, "integer"},
                      BadCall{"Job_Close", "@Urgent", QStringLiteral("perhaps"), "@Urgent"},
                      BadCall{"Job_Close", "@NoSuchParameter", 1, "@NoSuchParameter"},
                      BadCall{"Job_Close\"; DROP TABLE \"Job", "@JobID", 1, "does not exist"}));

// Open keeps the rows as a dataset, where ExecProc would put results into parameters. The checks
// read the first row, then Next moves to the second, whose Logged is null.
TEST_F(StoredProcTest, ProceduresReturnRowsToOpen) {
  TADOStoredProc sp;
  sp.SetConnection(&conn);
  sp.SetProcedureName(QStringLiteral("Job_List"));
  sp.Open();
  ASSERT_EQ(sp.RecordCount(), 3);
  // Field names are found without regard to case: the column is JobID.
  EXPECT_EQ(sp.FieldByName(u"jobid").DataType(), TFieldType::ftInteger);
  // The size is the length declared for the column, not that of the text in this row.
  EXPECT_EQ(sp.FieldByName(u"Description").Size(), 100);
  EXPECT_EQ(sp.FieldByName(u"Cost").DataType(), TFieldType::ftCurrency);
  // The 123 milliseconds have to survive; a time read to whole seconds would fail here.
  EXPECT_EQ(sp.FieldByName(u"Logged").AsDateTime(), QDateTime(QDate(2024, 3, 1), QTime(8, 15, 30, 123)));
  EXPECT_EQ(sp.FieldByName(u"Big").AsLargeInt(), 5000000000LL);
  sp.Next();
  // Amounts are written with four decimals, so 99.99 reads as 99.9900.
  EXPECT_EQ(sp.FieldByName(u"Cost").AsCurrency().ToString(), QStringLiteral("99.9900"));
  EXPECT_TRUE(sp.FieldByName(u"Logged").IsNull());
}

// Rows holding bytea come in the server's binary form when every column's
// type is read so; each value reads as the text form of the same row gives
// it, and a row with another type is read as text.
struct RowFormCase {
  const char *label;
  const char *type;
  const char *value; // the server's text of the value; null for null
  bool binary;       // whether the row is read in binary
};

class RowFormTest : public DataAccessTest, public ::testing::WithParamInterface<RowFormCase> {};

// Runs one function twice, once as a stored procedure and once as SQL text, and compares the two
// fields. The text query serves as the yardstick, so the expected form of a value need not be
// written down for each type.
TEST_P(RowFormTest, ReadsEachValueAsItsTextFormDoes) {
  const RowFormCase &c = GetParam();
  // The label becomes part of the function's name, so each case has a function of its own and
  // labels have to be unique.
  const QString function = QStringLiteral("Echo_Row_") + QString::fromLatin1(c.label);
  // The type is filled in twice, as the column type and in the cast. The value goes in as text and
  // the server converts it, so one statement serves all types, including values a QVariant could
  // not carry, such as infinity.
  conn.Execute(QStringLiteral("CREATE FUNCTION \"%1\"(\"V\" text, \"B\" bytea) RETURNS TABLE (\"Value\" %2, "
                              "\"Bytes\" bytea) LANGUAGE sql STABLE AS $$ SELECT $1::%2, $2 $$")
                   .arg(function, QString::fromLatin1(c.type)));
  // Holds each byte value from 0 to 255 once, so zero bytes, quotes and backslashes are all tried
  // in both forms.
  QByteArray bytes(256, '\0');
  for (int i = 0; i < bytes.size(); ++i)
    bytes[i] = char(i);
  const QVariant value = c.value ? QVariant(QString::fromUtf8(c.value)) : QVariant();

  // Checks the choice of form by itself. The comparisons below would also pass if every row were
  // simply read as text.
  EXPECT_EQ(BinaryPays(conn.Cat().Proc(function).ResultTypes()), c.binary);
  TADOStoredProc sp;
  sp.SetConnection(&conn);
  sp.SetProcedureName(function);
  sp.Parameters().ParamByName(u"@V").SetValue(value);
  sp.Parameters().ParamByName(u"@B").SetValue(bytes);
  // The same call as SQL text, whose rows always come as text.
  TADOQuery text;
  text.SetConnection(&conn);
  text.SetSQL(QStringLiteral("SELECT * FROM \"%1\"(:V, :B)").arg(function));
  text.Parameters().ParamByName(u"V").SetValue(value);
  text.Parameters().ParamByName(u"B").SetValue(bytes);
  // Read in and out of a transaction: statements of one run under a savepoint.
  for (const bool inTransaction : {false, true}) {
    if (inTransaction)
      conn.BeginTrans();
    // Both datasets are closed and opened again, so the second pass fetches its rows inside the
    // transaction instead of keeping those of the first.
    sp.Close();
    sp.Open();
    text.Close();
    text.Open();
    ASSERT_EQ(sp.RecordCount(), 1);
    const TField &read = sp.FieldByName(u"Value");
    const TField &expected = text.FieldByName(u"Value");
    // Type and null state are compared as well as the value, since a null and an empty value could
    // give the same text.
    EXPECT_EQ(read.DataType(), expected.DataType());
    EXPECT_EQ(read.IsNull(), expected.IsNull());
    EXPECT_EQ(read.Value(), expected.Value()) << read.AsString().toStdString();
    EXPECT_EQ(read.AsString(), expected.AsString());
    EXPECT_EQ(sp.FieldByName(u"Bytes").AsBytes(), bytes);
    EXPECT_EQ(text.FieldByName(u"Bytes").AsBytes(), bytes);
    if (inTransaction)
      conn.RollbackTrans();
  }
  // Called for its outputs, a row read in binary gives them as the rows
  // read above (outputs read as text keep their own rules for amounts).
  if (!c.binary)
    return;
  // A third component makes the call, so no field or output from the reading above can stand in
  // for a missing one.
  TADOStoredProc outputs;
  outputs.SetConnection(&conn);
  outputs.SetProcedureName(function);
  outputs.Parameters().ParamByName(u"@V").SetValue(value);
  outputs.Parameters().ParamByName(u"@B").SetValue(bytes);
  outputs.ExecProc();
  // The outputs carry the names of the result columns. The text query is still open from the
  // second pass and gives the value to compare with.
  EXPECT_EQ(outputs.Parameters().ParamByName(u"Value").Value(), text.FieldByName(u"Value").Value());
  EXPECT_EQ(outputs.Parameters().ParamByName(u"Bytes").Value().toByteArray(), bytes);
}

// The cases sit at the edges of each type. PostgreSQL's binary dates and timestamps count from
// 2000-01-01, so 1999-12-31 is day -1 and earlier values are negative, while infinity is a
// reserved number and not a day. 24:00:00 is a valid time there, one step past the last time of
// the day. The last two types are not read in binary, so their whole row, bytes included, comes as
// text.
INSTANTIATE_TEST_SUITE_P(
    Types, RowFormTest,
    ::testing::Values(RowFormCase{"smallint_lowest", "smallint", "-32768", true},
                      RowFormCase{"integer_lowest", "integer", "-2147483648", true},
                      RowFormCase{"bigint_highest", "bigint", "9223372036854775807", true},
                      RowFormCase{"integer_null", "integer", nullptr, true},
                      RowFormCase{"boolean_true", "boolean", "true", true},
                      RowFormCase{"boolean_false", "boolean", "false", true},
                      RowFormCase{"double_tenth", "double precision", "0.1", true},
                      RowFormCase{"double_huge_negative", "double precision", "-1e308", true},
                      RowFormCase{"double_negative_infinity", "double precision", "-Infinity", true},
                      RowFormCase{"text_unicode", "text", "Zoë's ✓ «q» \\x00", true},
                      RowFormCase{"varchar", "varchar(10)", "abc", true},
                      RowFormCase{"char_padded", "char(5)", "ab", true},
                      RowFormCase{"name", "name", "a_name", true},
                      RowFormCase{"date_leap_day", "date", "2024-02-29", true},
                      RowFormCase{"date_before_2000", "date", "1999-12-31", true},
                      RowFormCase{"date_first_year", "date", "0001-01-01", true},
                      RowFormCase{"date_before_christ", "date", "0044-03-15 BC", true},
                      RowFormCase{"date_infinity", "date", "infinity", true},
                      RowFormCase{"time_end_of_day", "time", "24:00:00", true},
                      RowFormCase{"time_microseconds", "time", "13:45:10.123456", true},
                      RowFormCase{"timestamp_millisecond", "timestamp", "1970-01-01 00:00:00.001", true},
                      RowFormCase{"timestamp_before_1900", "timestamp", "1899-12-31 23:59:59.999", true},
                      RowFormCase{"timestamp_last_year", "timestamp", "9999-12-31 23:59:59", true},
                      RowFormCase{"timestamp_infinity", "timestamp", "-infinity", true},
                      RowFormCase{"amount_as_text", "numeric(19,4)", "-12.3400", false},
                      RowFormCase{"zoned_time_as_text", "timestamptz", "2024-03-01 08:00+00", false}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
