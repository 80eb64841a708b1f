/*
 * Checks what picture masks make of typed text, first on the mask alone and then in a form's edit
 * and in grid cells over a memory table. On the form, keys are typed into a bound edit and moving
 * the focus away writes the field. In the grid the tests drive the delegate by hand: they create
 * the editor, give it a text and have it written back with setModelData. A refusal shows as a
 * message and as a field that keeps its value; the grid tests announce the message before the step
 * that brings it up. The last cases put amounts, whole numbers, dates and times into cells without
 * a mask, in an Australian locale.
 */
#include "DataSet.h"
#include "DateEdit.h"
#include "Money.h"
#include "DataSetModel.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "GridLink.h"
#include "PictureMask.h"
#include "ScriptedMessages.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// One mask and one typed text. The resulting text is compared only when the mask does not refuse
// the input, so the empty text in the refused cases states no expectation.
struct MaskCase {
  const char *name;
  const char *mask;
  const char *typed;
  QValidator::State state;
  const char *text; // what the mask makes of it
};

// GoogleTest finds this by the argument's type and prints the name in a failure instead of the
// struct's bytes.
void PrintTo(const MaskCase &c, std::ostream *os) { *os << c.name; }

class PictureMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(PictureMaskTest, TellsWhetherTheTextFitsAndGivesItsForm) {
  const MaskCase &c = GetParam();
  const TPictureMask mask(QString::fromLatin1(c.mask));
  const TPictureMask::Match match = mask.Apply(QString::fromLatin1(c.typed));
  EXPECT_EQ(match.State, c.state);
  if (c.state != QValidator::Invalid) {
    EXPECT_EQ(match.Text, QString::fromLatin1(c.text));
  }
}

constexpr auto Accepted = QValidator::Acceptable;
// The text fits as far as it goes but is not complete, as "12" is for three digits.
constexpr auto More = QValidator::Intermediate;
constexpr auto No = QValidator::Invalid;

// The cases show the mask's signs: # takes a digit, ? a letter, & a letter made upper case, @ any
// character and ! any character made upper case. A star repeats what follows, a given number of
// times or freely, and a semicolon makes the next sign a literal. Square brackets hold an optional
// part, braces a choice. For the phone, "0298765432" gets "(" before the 0, ") " after the 2 and
// "-" after 9876, which gives "(02) 9876-5432".
INSTANTIATE_TEST_SUITE_P(
    Masks, PictureMaskTest,
    ::testing::Values(
        // Digits, repeated: "#*#" is one digit or more.
        MaskCase{"DigitsOne", "#*#", "7", Accepted, "7"}, MaskCase{"DigitsMany", "#*#", "12345", Accepted, "12345"},
        MaskCase{"DigitsRefuseALetter", "#*#", "12a", No, ""},
        MaskCase{"CountedRepeat", "*3#", "123", Accepted, "123"}, MaskCase{"CountedRepeatShort", "*3#", "12", More, "12"},
        MaskCase{"CountedRepeatLong", "*3#", "1234", No, ""},
        // A debtor code: three letters made upper case, three digits.
        MaskCase{"DebtorCode", "&&&###", "har001", Accepted, "HAR001"},
        MaskCase{"DebtorCodeHalfTyped", "&&&###", "ha", More, "HA"},
        MaskCase{"DebtorCodeDigitFirst", "&&&###", "1", No, ""},
        MaskCase{"LetterKeepsItsCase", "???", "aBc", Accepted, "aBc"},
        MaskCase{"AnyMadeUpper", "!!!", "a1-", Accepted, "A1-"},
        MaskCase{"AnyCharacter", "@@", "#?", Accepted, "#?"},
        // Literals are typed for the user and take the mask's case.
        MaskCase{"PhoneLiteralsTyped", "(##) ####-####", "0298765432", Accepted, "(02) 9876-5432"},
        MaskCase{"PhoneAsShown", "(##) ####-####", "(02) 9876-5432", Accepted, "(02) 9876-5432"},
        MaskCase{"PhoneHalfTyped", "(##) ####-####", "029", More, "(02) 9"},
        MaskCase{"PhoneTooLong", "(##) ####-####", "02987654321", No, ""},
        MaskCase{"LiteralLetterTakesTheMasksCase", "AB-##", "ab-12", Accepted, "AB-12"},
        MaskCase{"EscapedMaskCharacter", ";#;*##", "#*12", Accepted, "#*12"},
        // Optional parts and alternatives; an optional sign is never typed for the user.
        MaskCase{"OptionalSignLeftOut", "[+,-]#*#", "42", Accepted, "42"},
        MaskCase{"OptionalSignGiven", "[+,-]#*#", "-42", Accepted, "-42"},
        MaskCase{"Alternatives", "{AM,PM}", "pm", Accepted, "PM"},
        MaskCase{"AlternativesNone", "{AM,PM}", "xm", No, ""},
        MaskCase{"Currency", "$#*#[.][#][#]", "12.5", Accepted, "$12.5"},
        MaskCase{"CurrencyTooManyCents", "$#*#[.][#][#]", "$12.555", No, ""},
        // An ABN: eleven digits in groups of 2, 3, 3, 3.
        MaskCase{"Abn", "## ### ### ###", "51824753556", Accepted, "51 824 753 556"},
        MaskCase{"AbnHalfTyped", "## ### ### ###", "5182", More, "51 82"},
        MaskCase{"NoMaskTakesAnything", "", "anything 1", Accepted, "anything 1"}),
    [](const ::testing::TestParamInfo<MaskCase> &info) { return std::string(info.param.name); });

TEST(PictureMaskValidatorTest, UpperCaseWithoutAMaskTakesAnyTextInCapitals) {
  // An empty mask with upper case asked for: nothing is refused, only the case changes.
  TPictureMaskValidator validator(QString(), true);
  QString text = QStringLiteral("abc1");
  int pos = 4;
  // The validator changes the text through the reference it is given, which is how an edit comes
  // to show capitals while small letters are typed.
  EXPECT_EQ(validator.validate(text, pos), QValidator::Acceptable);
  EXPECT_EQ(text, QStringLiteral("ABC1"));
}

// A form's phone field and a grid's debtor column over a memory table, on
// an active offscreen window.
class MaskedEditorsTest : public ::testing::Test {
protected:
  void SetUp() override {
    table.setObjectName(QStringLiteral("ContactSP"));
    table.AddField(QStringLiteral("PhoneNo"), TFieldType::ftString, 20);
    table.AddField(QStringLiteral("DebtorID"), TFieldType::ftString, 50);
    table.Open();
    table.Append();
    // A value the mask would refuse, stored before the mask is set, as old data may be.
    table.FieldByName(u"PhoneNo").SetValue(QStringLiteral("not a phone number"));
    table.Post();
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(&phoneEdit);
    layout->addWidget(&grid);
    layout->addWidget(&other);
    form.show();
    // Only a widget in the active window can hold the focus, and the tests rely on an edit losing
    // it to have its text written.
    QApplication::setActiveWindow(&form);
    bindings.Text(&phoneEdit, QStringLiteral("PhoneNo")).SetPictureMask(QStringLiteral("(##) ####-####"));
  }

  // With everything selected, the first key replaces the old text. The edit takes the focus so
  // that moving to another widget later really leaves it.
  void type(QLineEdit *editor, const QString &text) {
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, text);
  }

  // Declared first and so destroyed last. The layout makes the edits and the grid children of the
  // form, and a form destroyed before them would try to delete members of this class.
  QWidget form;
  QLineEdit phoneEdit, other;
  QTableView grid;
  TMemTable table;
  // Holds the table's address, so it stands after the table and is destroyed before it.
  TFieldBindings bindings{&table};
  ScriptedMessages messages;
};

TEST_F(MaskedEditorsTest, AStoredTextIsShownAsItIsAndATypedOneFollowsTheMask) {
  EXPECT_EQ(phoneEdit.text(), QStringLiteral("not a phone number"));
  // The stored text does not fit the mask, yet it counts as valid as long as nobody has typed in
  // the edit.
  EXPECT_TRUE(bindings.CheckValid());
  table.Edit();
  type(&phoneEdit, QStringLiteral("0298765432"));
  EXPECT_EQ(phoneEdit.text(), QStringLiteral("(02) 9876-5432"));
  // A key the mask has no room for is not taken.
  QTest::keyClicks(&phoneEdit, QStringLiteral("x"));
  EXPECT_EQ(phoneEdit.text(), QStringLiteral("(02) 9876-5432"));
  // Leaving the edit writes its text to the field, with the literals the mask put in.
  other.setFocus();
  EXPECT_EQ(table.FieldByName(u"PhoneNo").AsString(), QStringLiteral("(02) 9876-5432"));
}

TEST_F(MaskedEditorsTest, AHalfTypedTextIsNotWrittenAndTheRefusalSaysTheMask) {
  table.Edit();
  // The mask turns this into "(02) 9", which may be the start of a number but is not a whole one.
  type(&phoneEdit, QStringLiteral("029"));
  other.setFocus();
  EXPECT_EQ(table.FieldByName(u"PhoneNo").AsString(), QStringLiteral("not a phone number"));
  EXPECT_TRUE(phoneEdit.property("invalid").toBool());
  // The refusal is told in a message first; the exception then only stops the post. The message
  // quotes the text in the mask's form and not the three keys typed.
  EXPECT_THROW(table.Post(), EAbort);
  EXPECT_EQ(messages.Last(), QStringLiteral("'(02) 9' is not a valid value for Phone No\n\nType it as (##) ####-####."));
  // Ends the edit that the refused post did not.
  table.Cancel();
}

TEST_F(MaskedEditorsTest, AGridColumnWithAMaskEditsToIt) {
  TGridLink link(&grid, &table);
  link.Model()->SetEditable(true);
  TGridColumn debtor;
  debtor.FieldName = QStringLiteral("DebtorID");
  debtor.PictureMask = QStringLiteral("&&&###");
  // The layout holds this one column, so column 0 below is DebtorID although the table's first
  // field is PhoneNo.
  link.SetColumnLayout({debtor});
  const QModelIndex cell = link.Model()->index(0, 0);
  QAbstractItemDelegate *delegate = grid.itemDelegateForIndex(cell);
  ASSERT_NE(delegate, nullptr);
  // createEditor leaves the editor to its caller. The pointer deletes it at the end of the test,
  // before the grid whose viewport is its parent.
  std::unique_ptr<QWidget> editor(delegate->createEditor(grid.viewport(), QStyleOptionViewItem(), cell));
  auto *line = qobject_cast<QLineEdit *>(editor.get());
  ASSERT_NE(line, nullptr);
  line->setFocus();
  QTest::keyClicks(line, QStringLiteral("har001"));
  EXPECT_EQ(line->text(), QStringLiteral("HAR001"));
  // Does what the view does when the user finishes editing a cell.
  delegate->setModelData(line, link.Model(), cell);
  EXPECT_EQ(table.FieldByName(u"DebtorID").AsString(), QStringLiteral("HAR001"));

  // Half a code is refused with the mask, and nothing is written.
  line->setText(QStringLiteral("HA"));
  // Announced before setModelData, which brings the message up; mrOk is the answer given to it.
  // The text "HA" was set directly because setText does not go through a validator, so the check
  // on writing is what refuses it.
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("'HA' is not a valid value for DebtorID\n\nType it as &&&###."),
                  mrOk);
  delegate->setModelData(line, link.Model(), cell);
  EXPECT_EQ(table.FieldByName(u"DebtorID").AsString(), QStringLiteral("HAR001"));
}

struct MaskCellCase {
  const char *label;
  // Names the column to edit and appears in the message of a refusal, so it has to be one of the
  // four fields the test adds.
  const char *field;
  QString typed;
  QVariant written; // null: refused, the cell keeps its value
};

void PrintTo(const MaskCellCase &c, std::ostream *os) { *os << c.label; }

class GridCellTest : public ::testing::TestWithParam<MaskCellCase> {};

// Grid cells take amounts, dates and times as the form's editors do: in the
// locale, and never by dropping what is not part of a value.
TEST_P(GridCellTest, ACellTakesAValueOrSaysWhyNot) {
  const MaskCellCase &c = GetParam();
  // Set before the grid and its editor are made, as it decides the order of day and month, the
  // comma in "1,234" and the form of a time.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
  ScriptedMessages messages;
  TMemTable table;
  table.AddField(QStringLiteral("Price"), TFieldType::ftCurrency);
  table.AddField(QStringLiteral("Qty"), TFieldType::ftInteger);
  table.AddField(QStringLiteral("Start"), TFieldType::ftDate);
  table.AddField(QStringLiteral("Opens"), TFieldType::ftTime);
  table.Open();
  table.Append();
  table.FieldByName(u"Price").SetValue(QStringLiteral("5"));
  table.FieldByName(u"Qty").SetValue(2);
  table.FieldByName(u"Start").SetValue(QDate(2024, 1, 1));
  table.FieldByName(u"Opens").SetValue(QTime(8, 0));
  table.Post();
  // Kept to show that a refused text leaves the field as it was, and not empty or zero.
  const QVariant before = table.FieldByName(QString::fromLatin1(c.field)).Value();
  QTableView grid;
  TGridLink link(&grid, &table);
  link.Model()->SetEditable(true);
  const QModelIndex cell = link.Model()->index(0, link.Model()->ColumnOf(QString::fromLatin1(c.field)));
  QAbstractItemDelegate *delegate = grid.itemDelegateForIndex(cell);
  ASSERT_NE(delegate, nullptr);
  std::unique_ptr<QWidget> editor(delegate->createEditor(grid.viewport(), QStyleOptionViewItem(), cell));
  auto *line = qobject_cast<QLineEdit *>(editor.get());
  ASSERT_NE(line, nullptr);
  delegate->setEditorData(line, cell);
  // Compared as a string_view because == on two plain char pointers would compare addresses and
  // not the letters.
  if (c.field == std::string_view("Opens"))
    EXPECT_EQ(line->text(), QStringLiteral("8:00 AM")) << "the editor starts from the time as the cell shows it";
  // Set in one go, past anything that would stop single keys, so that writing the cell has to
  // judge the whole text.
  line->setText(c.typed);
  // Only the middle of the message is given, without the typed text before it and the advice after
  // it, which differ from case to case.
  if (c.written.isNull())
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("is not a valid value for %1\n\n").arg(QString::fromLatin1(c.field)),
                    mrOk);
  delegate->setModelData(line, link.Model(), cell);
  const QVariant after = table.FieldByName(QString::fromLatin1(c.field)).Value();
  if (c.written.isNull()) {
    EXPECT_EQ(after, before);
  } else {
    // The variants are compared with their values, so each case gives the type its field holds:
    // money, a whole number, a date or a time.
    EXPECT_EQ(after, c.written);
  }
  // The default locale belongs to the whole process and would otherwise reach the tests that
  // follow.
  QLocale::setDefault(QLocale::system());
}

// Money is counted in ten-thousandths, so 1,200.50 is 12005000 units. "1 200" and "1.5" must be
// refused and not cut down to a number that fits. Of the two-digit years, 27 is read as 2027 and
// 50 as 1950. An ISO date and a 24-hour time are taken beside the locale's own forms, but 25:00 is
// no time of day.
INSTANTIATE_TEST_SUITE_P(
    Cells, GridCellTest,
    ::testing::Values(MaskCellCase{"AmountGrouped", "Price", QStringLiteral("1,200.50"),
                               QVariant::fromValue(TMoney::FromUnits(12005000))},
                      MaskCellCase{"AmountWithASpace", "Price", QStringLiteral("1 200"), QVariant()},
                      MaskCellCase{"AmountWithAnExponent", "Price", QStringLiteral("1e5"), QVariant()},
                      MaskCellCase{"WholeNumber", "Qty", QStringLiteral("1,234"), 1234},
                      MaskCellCase{"WholeNumberWithDecimals", "Qty", QStringLiteral("1.5"), QVariant()},
                      MaskCellCase{"DateTwoDigitYear", "Start", QStringLiteral("28/02/27"), QDate(2027, 2, 28)},
                      MaskCellCase{"DateYear50", "Start", QStringLiteral("1/1/50"), QDate(1950, 1, 1)},
                      MaskCellCase{"DateIso", "Start", QStringLiteral("2027-02-28"), QDate(2027, 2, 28)},
                      MaskCellCase{"DateInWords", "Start", QStringLiteral("soon"), QVariant()},
                      MaskCellCase{"TimeAsShown", "Opens", QStringLiteral("9:30 AM"), QTime(9, 30)},
                      MaskCellCase{"TimeIn24Hours", "Opens", QStringLiteral("17:45"), QTime(17, 45)},
                      MaskCellCase{"TimePastMidnight", "Opens", QStringLiteral("25:00"), QVariant()}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
