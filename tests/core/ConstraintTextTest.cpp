// A rule of the database that a change breaks reaches the user in plain
// words, not as the server's text naming constraints and columns; texts a
// function raised for the user stay as they are.

#include "ConstraintText.h"
#include "DataAccessFixture.h"
#include "Exceptions.h"
#include "FormActions.h"

#include <gtest/gtest.h>

namespace {

// The label becomes the end of the test's name, so it has to be unique and made of letters, digits
// or underscores. The told text is compared whole, so any change of wording has to be made here
// too.
struct ConstraintCase {
  const char *label;
  const char *statement;
  const char *state;
  const char *told;
};

class ConstraintTextTest : public DataAccessTest, public ::testing::WithParamInterface<ConstraintCase> {
public:
  // Every statement of the suite fails, so the rows made once stay as made.
  static void SetUpTestSuite() {
    DataAccessTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    // The seed rows let each case break just one rule. Parent 1 holds code 'A' and the whole of
    // 2024, and child 1 points at it. The insert of (2, 'A', 1, NULL) has a free ID, a valid
    // amount and no span to overlap, so only the unique code can refuse it.
    c.Execute(QStringLiteral(
        "CREATE TABLE \"RuleParent\" (\"ID\" integer PRIMARY KEY, \"Code\" text UNIQUE, "
        "\"Amount\" integer NOT NULL CHECK (\"Amount\" >= 0), \"Span\" daterange, "
        "EXCLUDE USING gist (\"Span\" WITH &&));"
        "CREATE TABLE \"RuleChild\" (\"ID\" integer PRIMARY KEY, \"ParentID\" integer REFERENCES \"RuleParent\");"
        "INSERT INTO \"RuleParent\" VALUES (1, 'A', 5, '[2024-01-01,2024-12-31]');"
        "INSERT INTO \"RuleChild\" VALUES (1, 1);"));
  }
};

TEST_P(ConstraintTextTest, IsToldInPlainWords) {
  const ConstraintCase &c = GetParam();
  try {
    // A statement that went through would change rows the other cases share, so a new case must be
    // one the server refuses.
    conn.Execute(QString::fromUtf8(c.statement));
    FAIL() << "the statement went through";
  } catch (const EDatabaseError &e) {
    // The state proves that the intended rule was broken, before the wording is judged.
    EXPECT_EQ(e.SqlState(), QString::fromLatin1(c.state));
    EXPECT_EQ(ErrorText(e), QString::fromUtf8(c.told)) << e.Message().toStdString();
    // Both ways of getting the text must agree, so a form sees the same words whichever it uses.
    EXPECT_EQ(UserMessage(e), QString::fromUtf8(c.told));
  }
}

// The state alone does not settle the words. 23503 stands for both a parent still in use and a
// child pointing at a missing parent 99, and 23502 for both a real NULL and a text raised by a
// function, which has to come through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rules, ConstraintTextTest,
    ::testing::Values(
        ConstraintCase{"Duplicate", "INSERT INTO \"RuleParent\" VALUES (2, 'A', 1, NULL)", "23505",
                       "This value is already used by another record. Please enter a different one."},
        ConstraintCase{"Overlap", "INSERT INTO \"RuleParent\" VALUES (2, 'B', 1, '[2024-06-01,2025-05-31]')",
                       "23P01", "This overlaps another record. Please enter values that do not overlap it."},
        ConstraintCase{"StillUsed", "DELETE FROM \"RuleParent\" WHERE \"ID\" = 1", "23503",
                       "This record is still used by other records, so it can not be deleted or changed."},
        ConstraintCase{"RefersToNothing", "INSERT INTO \"RuleChild\" VALUES (2, 99)", "23503",
                       "A record this one refers to no longer exists. Please choose another."},
        ConstraintCase{"CheckBroken", "UPDATE \"RuleParent\" SET \"Amount\" = -1", "23514",
                       "A value entered is not allowed here. Please check the values and try again."},
        ConstraintCase{"Missing", "UPDATE \"RuleParent\" SET \"Amount\" = NULL", "23502",
                       "A required value is missing. Please fill in every required field."},
        ConstraintCase{"RaisedForTheUser",
                       "DO $$ BEGIN RAISE EXCEPTION 'Site Name can not be blank.' USING ERRCODE = '23502'; END $$",
                       "23502", "Site Name can not be blank."}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
