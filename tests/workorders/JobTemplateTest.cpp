/*
 * Pins the placeholder grammar of job templates from several sides: a text is split into fields,
 * filled with answers, checked for blank mandatory answers, and written back from a field
 * description. Parsed fields are flattened to strings joined by "|", so the client's structs and
 * the server's rows can be held against the same expected list. The grammar cases run on the
 * JobsTest fixture because they store each template, while the fill, parameter and field-text
 * tests call the client functions directly. The last test feeds written text to the parser again.
 */
#include "JobTemplate.h"
#include "JobsFixture.h"

// One table of template cases for both parsers: the server's
// (JobType_GetTemplateField_ByJobTypeID over a stored job type, and the
// splitting function itself) and the fill dialog's.

namespace {

// Table rows print as their labels.
using ::PrintTo;

// A refused template has a refusal and no fields. A good one has fields and no refusal, except
// "NoFields", which has neither: text without placeholders is accepted and yields an empty list.
struct TemplateCase {
  const char *label;
  QString text;
  // "FieldID|type|caption|inner text|params|mandatory" per field, in layout order.
  QStringList fields;
  QString refusal; // the whole refusal text; empty when the template is good
};

const QString kLong = QStringLiteral("Notes <<Notes:s1");

// FieldID is the placeholder's place in the text, while the list order is the layout order. In
// "<<A:s>> <<3 B:n>> <<1 C:c>> <<D:t>>" the IDs are A=1, B=2, C=3, D=4; the numbered fields lead
// by number, so the rows come as C, B, then A and D in text order. A "1" after the type makes a
// field mandatory. The type keeps its case, and the caption runs to the last colon before the
// type, as "Time: start" shows.
const TemplateCase kTemplateCases[] = {
    {"TextFieldWithOrderAndMandatory", QStringLiteral("Floor <<2 Floor:s1>>"),
     {QStringLiteral("1|s|Floor|2 Floor:s1||t")}, {}},
    {"RangeField", QStringLiteral("Rooms <<Rooms:r (1, 10)>>"),
     {QStringLiteral("1|r|Rooms|Rooms:r (1, 10)|1, 10|f")}, {}},
    {"NegativeRangeBound", QStringLiteral("Temp <<Temp:r (-5, 40)>>"),
     {QStringLiteral("1|r|Temp|Temp:r (-5, 40)|-5, 40|f")}, {}},
    {"LookupItemsKeepTheirColons", QStringLiteral("Fault <<Fault:l1 (\"Lights: main\", \"Power\")>>"),
     {QStringLiteral("1|l|Fault|Fault:l1 (\"Lights: main\", \"Power\")|\"Lights: main\", \"Power\"|t")}, {}},
    {"LookupWithoutItems", QStringLiteral("Kind <<Kind:l ()>>"), {QStringLiteral("1|l|Kind|Kind:l ()||f")}, {}},
    {"CaptionWithColon", QStringLiteral("<<Time: start:d>>"), {QStringLiteral("1|d|Time: start|Time: start:d||f")},
     {}},
    {"UpperCaseTypeAndNoType", QStringLiteral("<<Unit:S>> and <<Note:>>"),
     {QStringLiteral("1|S|Unit|Unit:S||f"), QStringLiteral("2||Note|Note:||f")}, {}},
    {"OrderedFieldsLeadInOrder", QStringLiteral("<<A:s>> <<3 B:n>> <<1 C:c>> <<D:t>>"),
     {QStringLiteral("3|c|C|1 C:c||f"), QStringLiteral("2|n|B|3 B:n||f"), QStringLiteral("1|s|A|A:s||f"),
      QStringLiteral("4|t|D|D:t||f")},
     {}},
    {"SameFieldTwice", QStringLiteral("<<Floor:s>> again <<Floor:s>>"),
     {QStringLiteral("1|s|Floor|Floor:s||f"), QStringLiteral("2|s|Floor|Floor:s||f")}, {}},
    {"NoFields", QStringLiteral("Plain text < and > only"), {}, {}},
    {"UnclosedPlaceholder", QStringLiteral("Rooms <<Rooms:r (1, 10)"), {},
     QStringLiteral("The template field \"<<Rooms:r (1, 10)\" is not closed with \">>\".")},
    {"PlaceholderOpenedInsideAnother", QStringLiteral("<<A:s <<B:s>>"), {},
     QStringLiteral("The template field \"<<A:s \" is not closed with \">>\".")},
    {"BoundWithThousandsSeparator", QStringLiteral("Area <<Area:r (1, 1,000)>>"), {},
     QStringLiteral("The range of \"Area\" must be two whole numbers, as in (1, 10).")},
    {"BoundInParentheses", QStringLiteral("Temp <<Temp:r ((5), 10)>>"), {},
     QStringLiteral("The range of \"Temp\" must be two whole numbers, as in (1, 10).")},
    {"RangeWithoutBounds", QStringLiteral("<<Rooms:r>>"), {},
     QStringLiteral("The range of \"Rooms\" must be two whole numbers, as in (1, 10).")},
    {"NoColon", QStringLiteral("<<Floor>>"), {},
     QStringLiteral("\"<<Floor>>\" is not a template field: it needs a caption, \":\" and a type.")},
    {"UnknownType", QStringLiteral("<<Floor:x>>"), {},
     QStringLiteral("The template field \"<<Floor:x>>\" has an unknown type \"x\".")},
};

// Mandatory becomes "t" or "f" because the server's rows carry it that way. The texts go into one
// arg call, which replaces its markers in a single pass, so a caption holding "%3" would not be
// taken for a marker.
QStringList clientFields(const TJobTemplateFields &parsed) {
  QStringList rows;
  for (const TJobTemplateField &f : parsed.Fields)
    rows.append(QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(f.FieldID)
                    .arg(f.FieldType, f.Caption, f.FieldName, f.FieldParam,
                         f.Mandatory ? QStringLiteral("t") : QStringLiteral("f")));
  return rows;
}

// Joins the database fixture to the case table. The refusal branch expects no job type at all, so
// each case relies on starting with an empty LU_JobType.
class JobTemplateGrammarTest : public JobsTest, public ::testing::WithParamInterface<TemplateCase> {};

// The same text goes through the client parser and then through the database. A grammar change
// made on one side only fails here.
TEST_P(JobTemplateGrammarTest, ServerAndFillDialogSplitTheTemplateAlike) {
  const TemplateCase &c = GetParam();

  const TJobTemplateFields client = ParseJobTemplate(c.text);
  EXPECT_EQ(client.Error, c.refusal);
  EXPECT_EQ(clientFields(client), c.fields);

  // Stored on a job type as the job type form stores it, read back as the
  // fill dialog reads it.
  const QString stored = Refusal(Client(),
                                 QStringLiteral("INSERT INTO \"LU_JobType\" (\"JobTypeID\", \"JobTypeDesc\", "
                                                "\"Template\") VALUES (77, 'Case', $1)"),
                                 {Text(c.text)});
  // The empty refusal decides which outcome is demanded of the server: an insert that succeeds and
  // can be read back, or one that fails and leaves nothing.
  if (c.refusal.isEmpty()) {
    EXPECT_EQ(stored, QString());
    QStringList server;
    // There is no ORDER BY on purpose of the comparison: the order in which the function returns
    // its rows is itself checked against the layout order in c.fields.
    for (const auto &row : Rows(Client(), QStringLiteral("SELECT * FROM \"JobType_GetTemplateField_ByJobTypeID\"($1)"),
                                {Int(77)}))
      server.append(QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(row[QStringLiteral("FieldID")], row[QStringLiteral("FieldType")],
                             row[QStringLiteral("Caption")], row[QStringLiteral("FieldName")],
                             row[QStringLiteral("FieldParam")], row[QStringLiteral("Mandatory")]));
    EXPECT_EQ(server, c.fields);
  } else {
    // The server's message only has to contain the refusal, whereas the client's Error above must
    // equal it.
    EXPECT_TRUE(stored.contains(c.refusal)) << stored.toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_JobType\"")), QStringLiteral("0"));
  }
}

// The labels become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, JobTemplateGrammarTest, ::testing::ValuesIn(kTemplateCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The five placeholders get FieldIDs 1 to 5 in text order. The label field "Note" leaves nothing
// behind, so "again 3" is followed directly by " leak False".
TEST(JobTemplateFillTest, FillsEveryPlaceholderIgnoringCaseAndDropsLabels) {
  const QString text = QStringLiteral("Floor <<2 Floor:s1>>, rooms <<ROOMS:R (1, 10)>>, again <<2 floor:S1>>"
                                      "<<Note:t>> leak <<Leak:c>>");
  const TJobTemplateFields parsed = ParseJobTemplate(text);
  ASSERT_EQ(parsed.Error, QString());
  // Answers are keyed by FieldID, not by position in parsed.Fields, where numbered fields come
  // first. Values are given for 3 and 4 as well, to show that neither reaches the text.
  QHash<int, QString> values{{1, QStringLiteral("3")}, {2, QStringLiteral("7")}, {3, QStringLiteral("ignored")},
                             {4, QStringLiteral("shown?")}, {5, QStringLiteral("False")}};
  // Field 3's inner text differs only in case from field 1's: field 1 fills both.
  EXPECT_EQ(FillJobTemplate(text, parsed.Fields, values),
            QStringLiteral("Floor 3, rooms 7, again 3 leak False"));
}

// Four of the five fields carry the mandatory "1", but only the "s" and "r" ones are reported. The
// "c" and "t" fields are passed over even when marked.
TEST(JobTemplateFillTest, MandatoryFieldsOfTestedTypesMustNotBeBlank) {
  const TJobTemplateFields parsed =
      ParseJobTemplate(QStringLiteral("Floor <<2 Floor:s1>> <<Rooms:r1 (1, 10)>> <<Leak:c1>> <<Hint:t1>> <<Opt:s>>"));
  ASSERT_EQ(parsed.Error, QString());
  // With no answers at all, a missing key counts as blank. Each reported field gives a line ending
  // in CR LF, the last one included.
  EXPECT_EQ(JobTemplateBlankFields(parsed.Fields, {}),
            QStringLiteral("- Floor can not be blank\r\n- Rooms can not be blank\r\n"));
  // Answers for FieldIDs 1 and 2 are enough; Leak and Hint still have none.
  EXPECT_EQ(JobTemplateBlankFields(parsed.Fields, {{1, QStringLiteral("2")}, {2, QStringLiteral("4")}}), QString());
}

// One parameter text with the two readings made of it: the list of items, and the range when the
// text is a pair of plain whole numbers.
struct ParamCase {
  const char *label;
  QString params;
  QStringList items;
  // Empty when the text is not a range, which must stay distinct from a range such as 0 to 0.
  std::optional<std::pair<int, int>> range;
};

class JobTemplateParamTest : public ::testing::TestWithParam<ParamCase> {};

// Both readings are checked for each text. "1, 1,000" splits at its commas into 1, 1 and 000,
// three items, so it has no bounds; "-5,5" gives two items and the range -5 to 5.
TEST_P(JobTemplateParamTest, SplitsItemsAndReadsPlainBounds) {
  EXPECT_EQ(SplitJobTemplateParams(GetParam().params), GetParam().items);
  EXPECT_EQ(JobTemplateRangeBounds(GetParam().params), GetParam().range);
}

// "(5)" stays as typed and is not read as a negative number. Inside quotes a doubled quote stands
// for one, so the first item of the pipe case is 5" pipe. An empty text gives no items rather than
// one empty item.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobTemplateParamTest,
    ::testing::Values(
        ParamCase{"Range", QStringLiteral("1, 10"), {QStringLiteral("1"), QStringLiteral("10")}, std::pair{1, 10}},
        ParamCase{"NegativeBound", QStringLiteral("-5,5"), {QStringLiteral("-5"), QStringLiteral("5")},
                  std::pair{-5, 5}},
        ParamCase{"ThousandsSeparator", QStringLiteral("1, 1,000"),
                  {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("000")}, std::nullopt},
        ParamCase{"ParenthesisedNegative", QStringLiteral("(5), 10"), {QStringLiteral("(5)"), QStringLiteral("10")},
                  std::nullopt},
        ParamCase{"QuotedItems", QStringLiteral("\"Lights on\", \"Power\""),
                  {QStringLiteral("Lights on"), QStringLiteral("Power")}, std::nullopt},
        ParamCase{"DoubledQuoteInsideAnItem", QStringLiteral("\"5\"\" pipe\", \"Tap\""),
                  {QStringLiteral("5\" pipe"), QStringLiteral("Tap")}, std::nullopt},
        ParamCase{"Empty", QString(), {}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.label); });

// The initialisers run caption, type, order number, mandatory, low bound, high bound, items.
TEST(JobTemplateFieldTextTest, WritesThePlaceholdersTheGrammarReads) {
  EXPECT_EQ(JobTemplateFieldText({QStringLiteral("Floor"), QStringLiteral("s"), 2, true, {}, {}, {}}),
            QStringLiteral("Floor <<2 Floor:s1>>"));
  // Order number 0 means unnumbered, so nothing is written before the caption inside the
  // placeholder.
  EXPECT_EQ(JobTemplateFieldText({QStringLiteral("Rooms"), QStringLiteral("r"), 0, false, QStringLiteral("1"),
                                  QStringLiteral("10"), {}}),
            QStringLiteral("Rooms <<Rooms:r (1, 10)>>"));
  // A lookup without items still gets its empty parentheses, the form the grammar table accepts as
  // "LookupWithoutItems".
  EXPECT_EQ(JobTemplateFieldText({QStringLiteral("Kind"), QStringLiteral("l"), 0, false, {}, {}, {}}),
            QStringLiteral("Kind <<Kind:l ()>>"));
  const QString lookup = JobTemplateFieldText(
      {QStringLiteral("Fault"), QStringLiteral("l"), 0, true, {}, {}, {QStringLiteral("A"), QStringLiteral("B")}});
  // The items are written in quotes, and the parser and splitter below must give them back without
  // the quotes.
  EXPECT_EQ(lookup, QStringLiteral("Fault <<Fault:l1 (\"A\", \"B\")>>"));
  const TJobTemplateFields parsed = ParseJobTemplate(lookup);
  // Stops the test here if the text did not parse, since Fields[0] is read next.
  ASSERT_EQ(parsed.Fields.size(), 1);
  EXPECT_EQ(SplitJobTemplateParams(parsed.Fields[0].FieldParam), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

} // namespace
