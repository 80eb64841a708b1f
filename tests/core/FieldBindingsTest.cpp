/*
 * Checks that editors bound to the fields of a memory table show the current record and write back
 * what a user types, through simulated keys, clicks and focus changes in a real window. Most flows
 * are the same: bind an editor, put the table into edit state, type, then leave the box, press
 * Return or post, and compare field, text and messages. Derived fixtures run that flow over tables
 * of rows for written, pasted, invalid and refused values. The tests at the end use the date and
 * time boxes alone, without a table.
 */
#include "DataSet.h"
#include "DateEdit.h"
#include "Exceptions.h"
#include "FieldBindings.h"
#include "ScriptedMessages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Picks the binding call that a table row exercises. The check box has no kind, because nothing
// can be typed into it.
enum class Kind { Text, Number, Money, Date, Time, Memo };

// A work order form over a memory table, on an active offscreen window:
// Name(20), Qty, Price, Rate, Start, Due (date and time), At, Done, Notes,
// Remark(10).
class FieldBindingsTest : public ::testing::Test {
protected:
  // Runs before each test body, so a test starts on the Pump record in browse state with nothing
  // bound yet. Each test binds what it needs.
  void SetUp() override {
    // The expected texts depend on this locale: day before month, a comma between thousands and a
    // point before decimals. It has to be set before an editor is bound, since binding already
    // fills in the text.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    table.setObjectName(QStringLiteral("WorkOrderSP"));
    table.AddField(QStringLiteral("Name"), TFieldType::ftString, 20);
    table.AddField(QStringLiteral("Qty"), TFieldType::ftInteger);
    table.AddField(QStringLiteral("Price"), TFieldType::ftCurrency);
    table.AddField(QStringLiteral("Rate"), TFieldType::ftFloat);
    table.AddField(QStringLiteral("Start"), TFieldType::ftDate);
    table.AddField(QStringLiteral("Due"), TFieldType::ftDateTime);
    table.AddField(QStringLiteral("At"), TFieldType::ftTime);
    table.AddField(QStringLiteral("Done"), TFieldType::ftBoolean);
    table.AddField(QStringLiteral("Notes"), TFieldType::ftString);
    table.AddField(QStringLiteral("Remark"), TFieldType::ftString, 10);
    table.Open();
    table.Append();
    set(u"Name", QStringLiteral("Pump"));
    set(u"Qty", 3);
    set(u"Price", QStringLiteral("12.5"));
    set(u"Rate", 0.25);
    set(u"Start", QDate(2024, 3, 1));
    set(u"Due", QDateTime(QDate(2024, 3, 5), QTime(14, 0)));
    set(u"At", QTime(9, 30));
    set(u"Done", true);
    set(u"Notes", QStringLiteral("First line\nSecond line"));
    table.Post();
    // Only Name is set here, which leaves the other fields null. Moving to this record is how a
    // test sees what an editor shows for null.
    table.Append();
    set(u"Name", QStringLiteral("Boiler"));
    table.Post();
    table.First();

    auto *layout = new QVBoxLayout(&form);
    // The extra box, other, is bound to no field. It is there to take the focus away from a bound
    // editor.
    for (QWidget *editor : std::initializer_list<QWidget *>{&nameEdit, &qtyEdit, &priceEdit, &rateEdit, &startEdit,
                                                            &dueEdit, &atEdit, &doneCheck, &notesMemo, &other})
      layout->addWidget(editor);
    doneCheck.setText(QStringLiteral("Done"));
    form.show();
    QApplication::setActiveWindow(&form);
    // Writing on leave depends on focus events, which reach a box only in an active window. If the
    // window never becomes active, this ends SetUp and the test body is not run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  // The default locale belongs to the whole process, so it is put back for the tests that follow,
  // including those that set a different one in their body.
  void TearDown() override { QLocale::setDefault(m_locale); }

  // Writes straight to the field, as a form's own code would, past any editor. Callers first bring
  // the table into insert or edit state.
  void set(QStringView field, const QVariant &value) { table.FieldByName(field).SetValue(value); }
  QVariant value(QStringView field) const { return table.FieldByName(field).Value(); }

  // Binds one editor to each field except Remark. Number serves both the integer Qty and the
  // floating Rate, and Date serves both the plain date Start and the date with time Due, so the
  // field's type has to decide how a text is read.
  void bindAll() {
    bindings.Text(&nameEdit, QStringLiteral("Name"));
    bindings.Number(&qtyEdit, QStringLiteral("Qty"));
    bindings.Money(&priceEdit, QStringLiteral("Price"));
    bindings.Number(&rateEdit, QStringLiteral("Rate"));
    bindings.Date(&startEdit, QStringLiteral("Start"));
    bindings.Date(&dueEdit, QStringLiteral("Due"));
    bindings.Time(&atEdit, QStringLiteral("At"));
    bindings.Check(&doneCheck, QStringLiteral("Done"));
    bindings.Memo(&notesMemo, QStringLiteral("Notes"));
  }

  // The editor of a kind, bound to a field.
  QWidget *bind(Kind kind, const QString &field) {
    // The kind alone picks the widget, whatever field is named. A row for Due therefore types into
    // startEdit, one for Rate into qtyEdit and one for Remark into nameEdit or notesMemo. Callers
    // must use the returned pointer rather than assume the widget whose name matches the field.
    switch (kind) {
    case Kind::Text: bindings.Text(&nameEdit, field); return &nameEdit;
    case Kind::Number: bindings.Number(&qtyEdit, field); return &qtyEdit;
    case Kind::Money: bindings.Money(&priceEdit, field); return &priceEdit;
    case Kind::Date: bindings.Date(&startEdit, field); return &startEdit;
    case Kind::Time: bindings.Time(&atEdit, field); return &atEdit;
    case Kind::Memo: bindings.Memo(&notesMemo, field); return &notesMemo;
    }
    // No enumerator gets here, as each case returns.
    return nullptr;
  }

  // Types over whatever the editor holds, as a user does, and stays there.
  static void type(QWidget *editor, const QString &text) {
    // Taking the focus also makes the previously focused editor lose it, so typing into one editor
    // after another writes the earlier one.
    editor->setFocus();
    // Selects the whole text, so that the first key typed replaces it. With an empty text no key
    // would follow, and the Backspace below does the clearing instead.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
      QTest::keyClick(editor, Qt::Key_Backspace);
    // Keys can't carry a line break, so "One\nTwo" is typed as "One", Return, "Two". An empty text
    // splits into one empty line, which types nothing.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0)
        QTest::keyClick(editor, Qt::Key_Return);
      QTest::keyClicks(editor, lines[i]);
    }
  }
  // Moves the focus to the unbound box, which is the event that makes a bound editor write its
  // text.
  void leave() { other.setFocus(); }
  // Aims near the left edge, at the check mark. The layout can stretch the box far beyond its
  // label, and a click at the default point, the centre, could then fall where a check box does
  // not react.
  void clickDone() { QTest::mouseClick(&doneCheck, Qt::LeftButton, {}, QPoint(8, doneCheck.height() / 2)); }

  // Anything that is not a memo is cast to a line edit without a check. The date and time boxes
  // are line edits too, but the check box is not and must not be passed here or to readOnly.
  static QString textOf(QWidget *editor) {
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
      return memo->toPlainText();
    return static_cast<QLineEdit *>(editor)->text();
  }
  static bool readOnly(QWidget *editor) {
    if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
      return memo->isReadOnly();
    return static_cast<QLineEdit *>(editor)->isReadOnly();
  }
  // Formats with the default locale at the moment of the call, so the result fits the editors only
  // once SetUp has set that locale.
  static QString timeText(QTime time) { return QLocale().toString(time, TTimeEdit::DisplayFormat()); }

  // Default construction copies the default locale in force when the fixture is built, before
  // SetUp changes it. That is the value TearDown restores.
  QLocale m_locale;
  // The order of these members matters. They are destroyed from the last to the first: the
  // bindings go while their editors and table still exist, and the editors go before the form. The
  // layout makes the editors children of the form, and a form destroyed first would try to delete
  // members it did not allocate.
  TMemTable table;
  QWidget form;
  QLineEdit nameEdit, qtyEdit, priceEdit, rateEdit, other;
  TDateEdit startEdit, dueEdit;
  TTimeEdit atEdit;
  QCheckBox doneCheck;
  QPlainTextEdit notesMemo;
  TFieldBindings bindings{&table};
};

TEST_F(FieldBindingsTest, EditorsShowTheCurrentRecordWheneverItChanges) {
  bindAll();
  EXPECT_EQ(nameEdit.text(), QStringLiteral("Pump"));
  EXPECT_EQ(qtyEdit.text(), QStringLiteral("3"));
  // Money is padded to two decimals, so the stored 12.5 reads 12.50, while the plain number below
  // keeps the decimals it has.
  EXPECT_EQ(priceEdit.text(), QStringLiteral("12.50"));
  EXPECT_EQ(rateEdit.text(), QStringLiteral("0.25"));
  EXPECT_EQ(startEdit.text(), QStringLiteral("1/3/2024"));
  EXPECT_EQ(dueEdit.text(), QStringLiteral("5/3/2024"));
  EXPECT_EQ(atEdit.text(), timeText(QTime(9, 30)));
  EXPECT_TRUE(doneCheck.isChecked());
  EXPECT_EQ(notesMemo.toPlainText(), QStringLiteral("First line\nSecond line"));

  table.Next(); // a record of nulls
  EXPECT_EQ(nameEdit.text(), QStringLiteral("Boiler"));
  for (QWidget *editor : std::initializer_list<QWidget *>{&qtyEdit, &priceEdit, &rateEdit, &startEdit, &dueEdit,
                                                          &atEdit, &notesMemo})
    EXPECT_EQ(textOf(editor), QString()) << editor->metaObject()->className();
  // A check box has no third state here: null shows the same as false.
  EXPECT_FALSE(doneCheck.isChecked());

  table.Prior();
  // A write by code must reach the editor without a move to another record, and Cancel must bring
  // the old 3 back into it.
  table.Edit();
  set(u"Qty", 8); // the form's code writes a field
  EXPECT_EQ(qtyEdit.text(), QStringLiteral("8"));
  table.Cancel();
  EXPECT_EQ(qtyEdit.text(), QStringLiteral("3"));

  table.Append();
  EXPECT_EQ(nameEdit.text(), QString());
  table.Cancel();
  // Compared with the table's own current record instead of a fixed name, so the test does not
  // depend on which record Cancel returns to.
  EXPECT_EQ(nameEdit.text(), table.FieldByName(u"Name").AsString());

  // A closed table has no record to show, so the editor must be blank and locked rather than keep
  // the last text.
  table.Close();
  EXPECT_EQ(nameEdit.text(), QString());
  EXPECT_TRUE(nameEdit.isReadOnly());
}

TEST_F(FieldBindingsTest, FieldsAreFoundWithoutRegardToCase) {
  bindings.Text(&nameEdit, QStringLiteral("NAME"));
  bindings.Number(&qtyEdit, QStringLiteral("qty"));
  EXPECT_EQ(nameEdit.text(), QStringLiteral("Pump"));
  EXPECT_EQ(qtyEdit.text(), QStringLiteral("3"));
  // The binding was made as "NAME" and is looked up as "Name", so the lookup ignores case as well.
  EXPECT_EQ(bindings.Find(QStringLiteral("Name"))->Editor(), &nameEdit);
  // The limit comes from the field's declared size of 20. Nothing here sets it on the editor.
  EXPECT_EQ(nameEdit.maxLength(), 20);
}

// A dataset read again with its columns in another order: the editors
// find their fields anew and show the same record's values.
TEST_F(FieldBindingsTest, EditorsFollowTheirFieldsWhenTheColumnsChange) {
  bindings.Text(&nameEdit, QStringLiteral("Name"));
  bindings.Number(&qtyEdit, QStringLiteral("Qty"));
  ASSERT_EQ(nameEdit.text(), QStringLiteral("Pump"));
  // The column list is rebuilt while the table is closed, and the bindings are neither removed nor
  // made again.
  table.Close();
  table.FieldDefs.clear();
  table.AddField(QStringLiteral("Qty"), TFieldType::ftInteger);
  table.AddField(QStringLiteral("Name"), TFieldType::ftString, 20);
  table.Open();
  table.Append();
  set(u"Qty", 7);
  set(u"Name", QStringLiteral("Valve"));
  table.Post();
  EXPECT_EQ(nameEdit.text(), QStringLiteral("Valve"));
  EXPECT_EQ(qtyEdit.text(), QStringLiteral("7"));
  // The binding must hold the field the table has now. A pointer kept from before the columns were
  // rebuilt would fail this comparison.
  EXPECT_EQ(bindings.Find(QStringLiteral("Name"))->Field(), table.FindField(u"Name"));
  // Without the field the editor shows nothing.
  table.Close();
  table.FieldDefs.clear();
  table.AddField(QStringLiteral("Qty"), TFieldType::ftInteger);
  table.Open();
  // A binding outlives its column. It stays in the list with a null field, so code that uses
  // Field() has to allow for null.
  EXPECT_EQ(bindings.Find(QStringLiteral("Name"))->Field(), nullptr);
}

struct WriteCase {
  const char *name;
  Kind kind;
  const char *field;
  // Sent as keys through type(), so a line break here is a press of Return.
  QString typed;
  QVariant written; // null: the field is null
  QString shown;    // after leaving the editor
};

// GoogleTest finds this by its signature and prints the row by name. Without it a failure would
// show the struct as raw bytes. The other row types have the same helper for the same reason.
void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }

// Adds the row to the ordinary fixture, so these tests get the same table, form and typing helpers
// as the plain ones.
class FieldBindingsWriteTest : public FieldBindingsTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(FieldBindingsWriteTest, WhatIsTypedIsWrittenOnLeaving) {
  const WriteCase &c = GetParam();
  QWidget *editor = bind(c.kind, QString::fromLatin1(c.field));
  table.Edit();
  type(editor, c.typed);
  // Has to come before leave(): it proves that keys alone do not touch the record.
  EXPECT_FALSE(table.Modified()) << "written while still typing";
  leave();
  EXPECT_TRUE(table.Modified());
  const QVariant written = value(QString::fromLatin1(c.field));
  // Nulls are compared by state and not by value, because the expected null carries no type while
  // a field's null may carry one. The value is compared only when one is expected.
  EXPECT_EQ(written.isNull(), c.written.isNull());
  if (!c.written.isNull()) {
    EXPECT_EQ(written, c.written);
  }
  EXPECT_EQ(textOf(editor), c.shown);
  // A dynamic property on the widget marks a text that can't be read. If it was never set it reads
  // as false, which also passes.
  EXPECT_FALSE(editor->property("invalid").toBool());
}

// An empty variant, used in the rows below to mean that the field must end up null.
const QVariant kNull;
// Spelled out here instead of taken from the code under test, so that a change of wording shows up
// as a failure. Day before month follows the fixture's locale.
const QString kDateForm = QStringLiteral("Type a date as dd/mm/yyyy or yyyy-mm-dd.");
const QString kAmountForm = QStringLiteral("Type a number such as 1,234.56, in figures only.");
// Used for the integer field, where decimals are refused. The amount form above shows decimals.
const QString kWholeForm = QStringLiteral("Type a whole number such as 1,234.");

// Money units are ten-thousandths: 12.3456 is 123456 units and is shown rounded as 12.35, and
// -0.01 is -100 units. An integer typed as 1,234 loses its comma when shown, while money keeps it.
// A new date typed for Due leaves its 14:00 in place. Twelve letters typed into the ten of Remark
// keep the first ten. The rows are built before any SetUp runs, so the time row names its locale
// instead of relying on the default.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FieldBindingsWriteTest,
    ::testing::Values(
        WriteCase{"Text", Kind::Text, "Name", "Valve", QStringLiteral("Valve"), "Valve"},
        WriteCase{"TextEmptiedIsNull", Kind::Text, "Name", "", kNull, ""},
        WriteCase{"Integer", Kind::Number, "Qty", "42", 42, "42"},
        WriteCase{"IntegerNegative", Kind::Number, "Qty", "-7", -7, "-7"},
        WriteCase{"IntegerGrouped", Kind::Number, "Qty", "1,234", 1234, "1234"},
        WriteCase{"IntegerEmptiedIsNull", Kind::Number, "Qty", "", kNull, ""},
        WriteCase{"Decimal", Kind::Number, "Rate", "1234.5", 1234.5, "1234.5"},
        WriteCase{"MoneyFourDecimals", Kind::Money, "Price", "12.3456", QVariant::fromValue(TMoney::FromUnits(123456)),
                  "12.35"},
        WriteCase{"MoneyGrouped", Kind::Money, "Price", "1,234.5", QVariant::fromValue(TMoney::FromUnits(12345000)),
                  "1,234.50"},
        WriteCase{"MoneyNegativeCent", Kind::Money, "Price", "-0.01", QVariant::fromValue(TMoney::FromUnits(-100)),
                  "-0.01"},
        WriteCase{"MoneyEmptiedIsNull", Kind::Money, "Price", "", kNull, ""},
        WriteCase{"Date", Kind::Date, "Start", "2/3/2024", QDate(2024, 3, 2), "2/3/2024"},
        WriteCase{"DateLeadingZeros", Kind::Date, "Start", "02/03/2024", QDate(2024, 3, 2), "2/3/2024"},
        WriteCase{"DateTwoDigitYear", Kind::Date, "Start", "2/3/24", QDate(2024, 3, 2), "2/3/2024"},
        WriteCase{"DateIso", Kind::Date, "Start", "2024-03-02", QDate(2024, 3, 2), "2/3/2024"},
        WriteCase{"DateEmptiedIsNull", Kind::Date, "Start", "", kNull, ""},
        WriteCase{"DateOfADateAndTimeKeepsTheTime", Kind::Date, "Due", "6/3/2024",
                  QDateTime(QDate(2024, 3, 6), QTime(14, 0)), "6/3/2024"},
        WriteCase{"Time24Hour", Kind::Time, "At", "14:45", QTime(14, 45), QLocale(QLocale::English, QLocale::Australia).toString(QTime(14, 45), QStringLiteral("h:mm AP"))},
        WriteCase{"TimeEmptiedIsNull", Kind::Time, "At", "", kNull, ""},
        WriteCase{"Memo", Kind::Memo, "Notes", "One\nTwo", QStringLiteral("One\nTwo"), "One\nTwo"},
        WriteCase{"MemoWithinItsSize", Kind::Memo, "Remark", "abcdefghijkl", QStringLiteral("abcdefghij"),
                  "abcdefghij"}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

struct PasteCase {
  const char *name;
  const char *field; // a one-line text field: Name(20) or Remark(10)
  QString held;      // in the editor before, the cursor at its end
  QString pasted;
  // Compared with the whole field value and with the editor's text, so the two must agree after a
  // cut as well.
  QString written;
  // The message that says the paste was cut; empty: none.
  QString told{};
};

void PrintTo(const PasteCase &c, std::ostream *os) { *os << c.name; }

class FieldBindingsPasteTest : public FieldBindingsTest, public ::testing::WithParamInterface<PasteCase> {};

// A one-line field takes one line, whatever the clipboard holds, and says
// when it had to leave the end of a pasted text out.
TEST_P(FieldBindingsPasteTest, AOneLineFieldTakesOneLineAndSaysWhatItCuts) {
  // Collects the messages told during the test so that they can be compared. It is created before
  // the first key, so nothing told later is missed.
  ScriptedMessages messages;
  const PasteCase &c = GetParam();
  QWidget *editor = bind(Kind::Text, QString::fromLatin1(c.field));
  table.Edit();
  // Ends with the cursor behind the held text, so the paste is added to it. With nothing held, the
  // box is emptied of Pump's value first.
  type(editor, c.held);
  QGuiApplication::clipboard()->setText(c.pasted);
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  // Lets queued events run before the focus moves, so that a message told after the paste has
  // returned is counted too.
  QCoreApplication::processEvents();
  leave();
  EXPECT_EQ(value(QString::fromLatin1(c.field)), QVariant(c.written));
  EXPECT_EQ(textOf(editor), c.written);
  // Compares the whole list, so a second message, or one told when nothing was cut, fails the
  // test.
  EXPECT_EQ(messages.Texts(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
}

// A carriage return with its line feed counts as one break and gives one space. "Boiler room two"
// has 15 characters and is cut to 10, with a message. "Boiler" and " two" make exactly 10, so
// nothing is lost and nothing is said. That row keeps the limit from being tested one character
// too early.
INSTANTIATE_TEST_SUITE_P(
    Clipboard, FieldBindingsPasteTest,
    ::testing::Values(
        PasteCase{"TabsAndLineBreaksBecomeSpaces", "Name", "", "Pump\tshed\nnorth\r\nend", "Pump shed north end"},
        PasteCase{"IntoTypedText", "Name", "Hot ", "water\npump", "Hot water pump"},
        PasteCase{"LongerThanTheFieldIsCutAndSaid", "Remark", "", "Boiler room two",
                  "Boiler roo", "Remark takes at most 10 characters: the pasted text was cut to fit."},
        PasteCase{"FillingTheFieldExactlyIsNotACut", "Remark", "Boiler", " two", "Boiler two"}),
    [](const ::testing::TestParamInfo<PasteCase> &info) { return std::string(info.param.name); });

TEST_F(FieldBindingsTest, AKeyTypedIntoAFullFieldIsLeftOutWithoutAWord) {
  ScriptedMessages messages;
  bind(Kind::Text, QStringLiteral("Remark"));
  table.Edit();
  // bind() returned this same box for Remark. The text has exactly ten characters, so the box is
  // full before the next two keys arrive.
  type(&nameEdit, QStringLiteral("Boiler two"));
  QTest::keyClicks(&nameEdit, QStringLiteral("xy"));
  // Without this turn of the event loop a late message could slip past the check for none.
  QCoreApplication::processEvents();
  leave();
  EXPECT_EQ(value(u"Remark"), QVariant(QStringLiteral("Boiler two")));
  // This is the difference from a paste: the user sees that a key has no effect, but might not
  // notice the missing end of a pasted text.
  EXPECT_TRUE(messages.Texts().isEmpty());
}

struct InvalidCase {
  const char *name;
  Kind kind;
  const char *field;
  QString typed;
  // What the refusal says a value looks like; empty: nothing.
  QString expected{};
};

void PrintTo(const InvalidCase &c, std::ostream *os) { *os << c.name; }

class FieldBindingsInvalidTest : public FieldBindingsTest, public ::testing::WithParamInterface<InvalidCase> {};

// Invalid is neither null nor a value: nothing is written, the editor keeps
// the text and shows it is wrong, and a Post is refused with the reason.
TEST_P(FieldBindingsInvalidTest, AHalfTypedValueIsNotWritten) {
  ScriptedMessages messages;
  const InvalidCase &c = GetParam();
  const QString field = QString::fromLatin1(c.field);
  QWidget *editor = bind(c.kind, field);
  // Taken before editing, because the field must still hold exactly this after the bad text has
  // been left behind.
  const QVariant before = value(field);
  table.Edit();
  type(editor, c.typed);
  leave();
  EXPECT_EQ(value(field), before);
  EXPECT_FALSE(table.Modified());
  EXPECT_EQ(textOf(editor), c.typed);
  EXPECT_TRUE(editor->property("invalid").toBool());
  EXPECT_FALSE(bindings.Find(field)->IsValid());
  // Leaving the box only marks it. The message waits until something needs the value, so a user
  // can move around the form with a half-typed field.
  EXPECT_TRUE(messages.Shown().isEmpty());

  // The message has already been told when EAbort is thrown, so callers have nothing more to
  // report. The table stays in edit state and the typed text is kept, ready to be corrected.
  EXPECT_THROW(table.Post(), EAbort);
  const QString refusal = QStringLiteral("'%1' is not a valid value for %2").arg(c.typed, field);
  // The reason and the expected form are parted by a blank line. For a time there is no form, and
  // the first sentence stands alone.
  EXPECT_EQ(messages.Last(), c.expected.isEmpty() ? refusal : refusal + QStringLiteral("\n\n") + c.expected);
  EXPECT_EQ(table.State(), TDataSetState::dsEdit);
  EXPECT_EQ(textOf(editor), c.typed);
  // The focus had moved to the other box, so this proves that the refused Post brings the user
  // back to the field at fault.
  EXPECT_EQ(QApplication::focusWidget(), editor);

  EXPECT_FALSE(bindings.CheckValid());
  // One message from the refused Post and one from CheckValid. CheckValid tells the user by
  // itself, so a caller that gets false should not tell it again.
  EXPECT_EQ(messages.Shown().size(), 2);
  // Cancelling drops the bad text along with the edit, which clears the mark and lets the check
  // pass.
  table.Cancel();
  EXPECT_FALSE(editor->property("invalid").toBool());
  EXPECT_TRUE(bindings.CheckValid());
}

// A refused value is told with the field as the form names it, never by its
// column name.
struct InvalidNameCase {
  const char *label;
  const char *field;
  const char *caption; // as the form shows it; empty: none given
  const char *told;
};

class FieldBindingsInvalidNameTest : public FieldBindingsTest,
                                     public ::testing::WithParamInterface<InvalidNameCase> {};

TEST_P(FieldBindingsInvalidNameTest, NamesTheFieldInWords) {
  ScriptedMessages messages;
  const InvalidNameCase &c = GetParam();
  // A label as a column name, as fields carry one until a form names them.
  table.FieldByName(u"Price").DisplayLabel = QStringLiteral("PurchasePrice");
  // The binding call returns the binding itself, and the form's wording is attached to it as a
  // property. The property may be set after binding, because it is needed only when a message is
  // told.
  TFieldBinding &binding = bindings.Money(&priceEdit, QString::fromLatin1(c.field));
  binding.setProperty("Caption", QString::fromLatin1(c.caption));
  table.Edit();
  // A sign without figures is the shortest text that is kept but is no amount.
  type(&priceEdit, QStringLiteral("-"));
  leave();
  EXPECT_THROW(table.Post(), EAbort);
  EXPECT_EQ(messages.Last(),
            QStringLiteral("'-' is not a valid value for %1\n\n%2").arg(QString::fromLatin1(c.told), kAmountForm));
  table.Cancel();
}

// "Purchase &Price:" loses its shortcut mark and its colon. With no caption given, the label
// "PurchasePrice" is parted at the inner capital. Both end as "Purchase Price", so the user never
// reads a raw column name.
INSTANTIATE_TEST_SUITE_P(
    Names, FieldBindingsInvalidNameTest,
    ::testing::Values(InvalidNameCase{"FormCaption", "Price", "Purchase &Price:", "Purchase Price"},
                      InvalidNameCase{"ColumnNameInWords", "Price", "", "Purchase Price"}),
    [](const auto &info) { return std::string(info.param.label); });

// Some rows look almost right on purpose. 31/2/2024 has the right form but names no day, 1,23 has
// a comma in the wrong place, and 1.5 is a number but not a whole one. None of them may be
// rounded, regrouped or moved to a nearby value.
INSTANTIATE_TEST_SUITE_P(
    Texts, FieldBindingsInvalidTest,
    ::testing::Values(InvalidCase{"DateWithoutYear", Kind::Date, "Start", "2/3/", kDateForm},
                      InvalidCase{"DateThatDoesNotExist", Kind::Date, "Start", "31/2/2024", kDateForm},
                      InvalidCase{"DateInWords", Kind::Date, "Start", "soon", kDateForm},
                      InvalidCase{"TimePastMidnight", Kind::Time, "At", "25:00"},
                      InvalidCase{"TimeHalfTyped", Kind::Time, "At", "9:"},
                      InvalidCase{"MoneySignOnly", Kind::Money, "Price", "-", kAmountForm},
                      // Keys that make no amount are kept and refused, never dropped.
                      InvalidCase{"MoneyWithAnExponent", Kind::Money, "Price", "1e5", kAmountForm},
                      InvalidCase{"MoneySpacedWhereTheLocaleGroupsWithCommas", Kind::Money, "Price", "1 200",
                                  kAmountForm},
                      InvalidCase{"MoneyInWords", Kind::Money, "Price", "ten", kAmountForm},
                      InvalidCase{"NumberBadlyGrouped", Kind::Number, "Qty", "1,23", kWholeForm},
                      InvalidCase{"NumberWithDecimals", Kind::Number, "Qty", "1.5", kWholeForm}),
    [](const ::testing::TestParamInfo<InvalidCase> &info) { return std::string(info.param.name); });

TEST_F(FieldBindingsTest, EditorsAreReadOnlyInBrowseState) {
  bindAll();
  const std::initializer_list<QWidget *> editors{&nameEdit, &qtyEdit, &priceEdit, &rateEdit, &startEdit,
                                                 &dueEdit,  &atEdit,  &notesMemo};
  for (QWidget *editor : editors)
    EXPECT_TRUE(readOnly(editor)) << editor->metaObject()->className();
  type(&nameEdit, QStringLiteral("Valve"));
  EXPECT_EQ(nameEdit.text(), QStringLiteral("Pump"));
  // A check box has no read-only state of its own, unlike the text editors, so the binding has to
  // hold back the click as well as the Space key.
  clickDone();
  QTest::keyClick(&doneCheck, Qt::Key_Space);
  EXPECT_TRUE(doneCheck.isChecked());
  startEdit.ShowCalendar();
  // No calendar is even created, so a date can't be picked while the table is being browsed.
  EXPECT_EQ(startEdit.Calendar(), nullptr);
  EXPECT_EQ(table.State(), TDataSetState::dsBrowse);

  table.Edit();
  for (QWidget *editor : editors)
    EXPECT_FALSE(readOnly(editor)) << editor->metaObject()->className();
  clickDone();
  // There is no half-typed state in a check box, so the write does not wait for the focus to
  // leave.
  EXPECT_EQ(value(u"Done"), QVariant(false)); // a click writes at once
  table.Post();
  EXPECT_TRUE(nameEdit.isReadOnly());

  // Three things can lock an editor: the table's state, the field's own ReadOnly and the switch on
  // the bindings. Here the table is editing and the switch is off, so Qty is locked by its field
  // alone and Name stays open.
  table.FieldByName(u"Qty").ReadOnly = true;
  bindings.SetReadOnly(false);
  table.Edit();
  EXPECT_TRUE(qtyEdit.isReadOnly());
  EXPECT_FALSE(nameEdit.isReadOnly());
  // The switch wins over the edit state: the table is still editing, yet the editors are locked.
  bindings.SetReadOnly(true);
  for (QWidget *editor : editors)
    EXPECT_TRUE(readOnly(editor)) << editor->metaObject()->className();
}

TEST_F(FieldBindingsTest, AutoEditStartsEditingAtTheFirstChange) {
  bindAll();
  // Opens the editors while the table is still in browse state. The first key then has to start
  // the edit itself.
  bindings.SetAutoEdit(true);
  EXPECT_FALSE(nameEdit.isReadOnly());
  type(&nameEdit, QStringLiteral("Valve"));
  EXPECT_EQ(table.State(), TDataSetState::dsEdit);
  // Return writes the value while the focus stays in the box.
  QTest::keyClick(&nameEdit, Qt::Key_Return);
  EXPECT_EQ(value(u"Name"), QVariant(QStringLiteral("Valve")));
  table.Post();

  clickDone();
  // A click must start the edit first and then write, all within the one click.
  EXPECT_EQ(table.State(), TDataSetState::dsEdit);
  EXPECT_EQ(value(u"Done"), QVariant(false));
  table.Cancel();

  // On an empty dataset the first change appends, and keeps what was typed.
  table.Close();
  // The memory table comes back without its records, as the count of 1 below shows.
  table.Open();
  type(&nameEdit, QStringLiteral("Fan"));
  EXPECT_EQ(table.State(), TDataSetState::dsInsert);
  // Appending shows a new, blank record, which would wipe the letter that caused it. The full
  // "Fan" proves that the first key survives.
  EXPECT_EQ(nameEdit.text(), QStringLiteral("Fan"));
  table.Post();
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(value(u"Name"), QVariant(QStringLiteral("Fan")));
}

TEST_F(FieldBindingsTest, PostAndMovingOnWriteWhatIsStillBeingTyped) {
  bindAll();
  table.Edit();
  type(&nameEdit, QStringLiteral("Valve"));
  // The focus is still in the box, so nothing has been written yet. Post itself must collect the
  // pending text before it stores the record.
  table.Post();
  EXPECT_EQ(value(u"Name"), QVariant(QStringLiteral("Valve")));

  table.Edit();
  type(&priceEdit, QStringLiteral("7.125"));
  // Moving away from a record being edited has to write the pending text and post it. Going back
  // to the first record reads the stored value: 7.125 is 71250 units.
  table.Next();
  table.First();
  EXPECT_EQ(table.FieldByName(u"Price").AsCurrency(), TMoney::FromUnits(71250));
}

TEST_F(FieldBindingsTest, EscapeTakesBackWhatWasTyped) {
  bindAll();
  table.Edit();
  type(&nameEdit, QStringLiteral("Valve"));
  QTest::keyClick(&nameEdit, Qt::Key_Escape);
  EXPECT_EQ(nameEdit.text(), QStringLiteral("Pump"));
  // Leaving after Escape must find nothing to write, so the record stays unmodified.
  leave();
  EXPECT_FALSE(table.Modified());
}

// A refused value differs from an invalid one. The text can be read, but the field or a rule of
// the form turns it down when it is written. The editor then goes back to the old value instead of
// keeping the text.
struct RefusalCase {
  const char *name;
  Kind kind;
  const char *field;
  QString typed;
  QString message;
  QString restored;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class FieldBindingsRefusalTest : public FieldBindingsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FieldBindingsRefusalTest, ARefusedValueIsToldAndTheEditorRestored) {
  ScriptedMessages messages;
  const RefusalCase &c = GetParam();
  // Stands in for a form's own rule. The text of the exception is what the user is told. The rule
  // is set for each row, though only the row for Name sets it off.
  table.FieldByName(u"Name").OnValidate = [](TField &f) {
    if (f.AsString().contains(QLatin1Char(' ')))
      throw EDatabaseError(QStringLiteral("A name is one word"));
  };
  QWidget *editor = bind(c.kind, QString::fromLatin1(c.field));
  table.Edit();
  type(editor, c.typed);
  // Tries the write while the editor keeps the focus, so the text checked below is the one shown
  // during editing.
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(messages.Last(), c.message);
  EXPECT_EQ(textOf(editor), c.restored);
  EXPECT_FALSE(table.Modified());
  EXPECT_EQ(table.State(), TDataSetState::dsEdit);

  // Still typed when the form posts: told, restored, and the post refused.
  messages.Clear();
  type(editor, c.typed);
  EXPECT_THROW(table.Post(), EAbort);
  EXPECT_EQ(messages.Texts(), QStringList{c.message});
  EXPECT_EQ(textOf(editor), c.restored);
  // The second Post goes through, because the refused text is gone and the restored value is
  // valid. A refusal must not leave the record stuck.
  table.Post();
  EXPECT_EQ(table.State(), TDataSetState::dsBrowse);
}

// 99999999999 is a well-formed whole number, so it is not marked as invalid text, but it is beyond
// the 2147483647 of a 32-bit integer. The field turns it down in its own wording, and the 3 comes
// back.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldBindingsRefusalTest,
    ::testing::Values(RefusalCase{"ByTheFormsRule", Kind::Text, "Name", "Hot pump", "A name is one word", "Pump"},
                      RefusalCase{"OutOfRange", Kind::Number, "Qty", "99999999999",
                                  "'99999999999' is not a valid value for field 'Qty'", "3"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST_F(FieldBindingsTest, AmountsStayExactFromKeysToField) {
  bindings.Money(&priceEdit, QStringLiteral("Price"));
  table.Edit();
  type(&priceEdit, QStringLiteral("12.3456"));
  QTest::keyClick(&priceEdit, Qt::Key_Return);
  // Compared in units, as whole numbers, so no rounding of a floating value can hide a lost
  // decimal.
  EXPECT_EQ(table.FieldByName(u"Price").AsCurrency().Units(), 123456);
  EXPECT_EQ(priceEdit.text(), QStringLiteral("12.3456")); // all of it while edited
  leave();
  EXPECT_EQ(priceEdit.text(), QStringLiteral("12.35"));
  priceEdit.setFocus();
  // Coming back into the box shows the four stored decimals again. If it offered the rounded 12.35
  // for editing, leaving again could overwrite 12.3456.
  EXPECT_EQ(priceEdit.text(), QStringLiteral("12.3456"));
  // A fifth decimal is not dropped unseen: the text stays, shown as no amount.
  type(&priceEdit, QStringLiteral("1.23456"));
  EXPECT_EQ(priceEdit.text(), QStringLiteral("1.23456"));
  EXPECT_FALSE(bindings.Find(QStringLiteral("Price"))->IsValid());
  EXPECT_TRUE(priceEdit.property("invalid").toBool());
  // Beyond what a double holds exactly.
  type(&priceEdit, QStringLiteral("92233720368.5477"));
  leave();
  EXPECT_EQ(table.FieldByName(u"Price").AsCurrency().Units(), 922337203685477LL);
  // Rounding is for display alone: .5477 shows as .55 while the units checked above keep all four
  // decimals.
  EXPECT_EQ(priceEdit.text(), QStringLiteral("92,233,720,368.55"));
}

TEST_F(FieldBindingsTest, NumbersFollowTheLocale) {
  // Has to come before the binding calls, which format the first texts. TearDown puts the earlier
  // locale back.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  bindings.Number(&rateEdit, QStringLiteral("Rate"));
  bindings.Money(&priceEdit, QStringLiteral("Price"));
  bindings.Number(&qtyEdit, QStringLiteral("Qty"));
  EXPECT_EQ(rateEdit.text(), QStringLiteral("0,25"));
  EXPECT_EQ(priceEdit.text(), QStringLiteral("12,50"));
  table.Edit();
  // Point and comma change places: 1.234,5 is read as 1234.5. Typing into the next box takes the
  // focus from this one and so writes it, and the final leave() writes the last.
  type(&rateEdit, QStringLiteral("1.234,5"));
  type(&priceEdit, QStringLiteral("1.234,5678"));
  type(&qtyEdit, QStringLiteral("12a"));
  leave();
  EXPECT_EQ(table.FieldByName(u"Rate").AsFloat(), 1234.5);
  EXPECT_EQ(rateEdit.text(), QStringLiteral("1234,5"));
  EXPECT_EQ(table.FieldByName(u"Price").AsCurrency().Units(), 12345678);
  // Money is shown with its thousands parted, 1.234,57, while the plain number above is shown
  // without, 1234,5.
  EXPECT_EQ(priceEdit.text(), QStringLiteral("1.234,57"));
  // A letter is kept where it was typed and the text is no number: nothing
  // is written, rather than a number the user did not type.
  EXPECT_EQ(qtyEdit.text(), QStringLiteral("12a"));
  EXPECT_EQ(table.FieldByName(u"Qty").AsInteger(), 3);
  EXPECT_TRUE(qtyEdit.property("invalid").toBool());
  // Drops the unreadable text, so the table is not left in an edit that can't be posted.
  table.Cancel();
}

TEST_F(FieldBindingsTest, APickedDateIsWrittenAtOnce) {
  bindings.Date(&startEdit, QStringLiteral("Start"));
  table.Edit();
  startEdit.ShowCalendar();
  // Stops the test here if there is no calendar, since the next lines use the pointer.
  ASSERT_NE(startEdit.Calendar(), nullptr);
  EXPECT_EQ(startEdit.Calendar()->selectedDate(), QDate(2024, 3, 1));
  // Raises the calendar's own signal, which is what a click on a day does, without having to find
  // that day's cell on the screen.
  Q_EMIT startEdit.Calendar()->clicked(QDate(2024, 4, 9));
  // No leave() comes before this check: picking a day is a finished choice, so it is written at
  // once.
  EXPECT_EQ(value(u"Start"), QVariant(QDate(2024, 4, 9)));
  EXPECT_EQ(startEdit.text(), QStringLiteral("9/4/2024"));
  // The calendar is hidden after the pick, but the object still exists.
  EXPECT_FALSE(startEdit.Calendar()->isVisible());
}

TEST_F(FieldBindingsTest, EditorsAreColouredByState) {
  bindAll();
  bindings.SetColored(true);
  const QColor window = QApplication::palette().color(QPalette::Base);
  const QColor buttonFace = QApplication::palette().color(QPalette::Button);
  // If the style used one colour for both, the comparisons below could not tell the states apart,
  // so the test stops.
  ASSERT_NE(window, buttonFace);
  // Goes through the bindings instead of a list of widgets, so the check box and the memo are
  // covered too.
  for (const auto &binding : bindings.Bindings())
    EXPECT_EQ(binding->Editor()->palette().color(QPalette::Base), buttonFace);
  table.Edit();
  for (const auto &binding : bindings.Bindings())
    EXPECT_EQ(binding->Editor()->palette().color(QPalette::Base), window);
  table.Cancel();
  EXPECT_EQ(nameEdit.palette().color(QPalette::Base), buttonFace);
}

TEST(DateEditTest, ReadsTheLocalesDatesAndTimes) {
  const QLocale us(QLocale::English, QLocale::UnitedStates);
  EXPECT_EQ(TDateEdit::DisplayFormat(us), QStringLiteral("M/d/yyyy"));
  // The same figures are read by the order of the locale: 3/2/2024 is 2 March here, while the
  // German text for that day is 2.3.2024.
  EXPECT_EQ(TDateEdit::Parse(u"3/2/2024", us), QDate(2024, 3, 2));
  EXPECT_EQ(TDateEdit::Parse(u"03/02/24", us), QDate(2024, 3, 2));
  const QLocale german(QLocale::German, QLocale::Germany);
  EXPECT_EQ(TDateEdit::Parse(u"2.3.2024", german), QDate(2024, 3, 2));
  EXPECT_EQ(TDateEdit::Parse(u"02.03.2024", german), QDate(2024, 3, 2));
  // A missing year is refused and not filled in with the current one.
  EXPECT_FALSE(TDateEdit::Parse(u"2.3.", german).isValid());
  EXPECT_EQ(TTimeEdit::Parse(u"2:45 pm", us), QTime(14, 45));
  // A time on the 24-hour clock is accepted even where the locale writes am and pm.
  EXPECT_EQ(TTimeEdit::Parse(u"14:45", us), QTime(14, 45));
  EXPECT_EQ(TTimeEdit::Parse(u"14:45", german), QTime(14, 45));
  EXPECT_FALSE(TTimeEdit::Parse(u"14:60", german).isValid());
}

// Each row carries its own locale, which is handed to Parse, so these tests do not depend on the
// default locale.
struct DateCase {
  const char *name;
  QLocale locale;
  const char *typed;
  QDate date; // null: refused
};

void PrintTo(const DateCase &c, std::ostream *os) { *os << c.name; }

class DateEditParseTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateEditParseTest, ReadsTheLocalesShortFormIsoAndTwoDigitYears) {
  const DateCase &c = GetParam();
  // A refusal is a null date, and two null dates compare equal, so refused rows need no separate
  // check.
  EXPECT_EQ(TDateEdit::Parse(QString::fromLatin1(c.typed), c.locale), c.date);
}

// Defined ahead of the tables that copy them, since the objects of one file are initialised from
// top to bottom.
const QLocale kAustralia(QLocale::English, QLocale::Australia);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Two-digit years turn at 50: 49 is 2049 and 50 is 1950, while 1949 typed in full is left alone.
// 29/02/00 exists because it means 2000, a leap year. The separator may differ from the locale's
// own, so 1/2/26 works in German. The order of day and month is not guessed, though: 1.13.26 is
// refused and not taken for 13 January.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateEditParseTest,
    ::testing::Values(
        // The C locale (C.UTF-8) spells its short format; figures are typed day first.
        DateCase{"CLocaleInFigures", QLocale::c(), "28/02/2027", QDate(2027, 2, 28)},
        DateCase{"CLocaleWithoutLeadingZeros", QLocale::c(), "5/3/2027", QDate(2027, 3, 5)},
        DateCase{"CLocaleSpelt", QLocale::c(), "28 Feb 2027", QDate(2027, 2, 28)},
        DateCase{"CLocaleIso", QLocale::c(), "2027-02-28", QDate(2027, 2, 28)},
        DateCase{"CLocaleTwoDigitYear", QLocale::c(), "28/02/27", QDate(2027, 2, 28)},
        DateCase{"CLocaleNoSuchDay", QLocale::c(), "30/02/2027", QDate()},
        DateCase{"Year00", kAustralia, "1/1/00", QDate(2000, 1, 1)},
        DateCase{"Year49", kAustralia, "1/1/49", QDate(2049, 1, 1)},
        DateCase{"Year50", kAustralia, "1/1/50", QDate(1950, 1, 1)},
        DateCase{"Year99", kAustralia, "31/12/99", QDate(1999, 12, 31)},
        DateCase{"LeapDayOf2000", kAustralia, "29/02/00", QDate(2000, 2, 29)},
        DateCase{"GermanYear49", kGerman, "1.1.49", QDate(2049, 1, 1)},
        DateCase{"GermanYear50", kGerman, "1.1.50", QDate(1950, 1, 1)},
        DateCase{"FourDigitsStay", kAustralia, "1/1/1949", QDate(1949, 1, 1)},
        DateCase{"Iso", kAustralia, "2027-02-28", QDate(2027, 2, 28)},
        DateCase{"Words", kAustralia, "tomorrow", QDate()},
        DateCase{"ShortAsTyped", kAustralia, "1/2/26", QDate(2026, 2, 1)},
        DateCase{"WholeAsTyped", kAustralia, "01/02/2026", QDate(2026, 2, 1)},
        DateCase{"CLocaleShortAsTyped", QLocale::c(), "1/2/26", QDate(2026, 2, 1)},
        DateCase{"CLocaleWholeAsTyped", QLocale::c(), "01/02/2026", QDate(2026, 2, 1)},
        DateCase{"PartedByPoints", kAustralia, "1.2.26", QDate(2026, 2, 1)},
        DateCase{"PartedByDashes", QLocale::c(), "01-02-2026", QDate(2026, 2, 1)},
        DateCase{"GermanPartedBySlashes", kGerman, "1/2/26", QDate(2026, 2, 1)},
        DateCase{"PartedButNoSuchMonth", kAustralia, "1.13.26", QDate()}),
    [](const ::testing::TestParamInfo<DateCase> &info) { return std::string(info.param.name); });

struct TimeCase {
  const char *name;
  QLocale locale;
  const char *typed;
  QTime time; // null: refused
};

void PrintTo(const TimeCase &c, std::ostream *os) { *os << c.name; }

class TimeEditParseTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeEditParseTest, ReadsTimesAsPeopleTypeThem) {
  const TimeCase &c = GetParam();
  // As with dates, a refused text gives a null time. That is different from midnight, which is a
  // valid QTime(0, 0).
  EXPECT_EQ(TTimeEdit::Parse(QString::fromLatin1(c.typed), c.locale), c.time);
}

// Figures run together end in two for the minutes: 1000 is 10:00 and 930 is 9:30, but five figures
// are refused. 12pm is midday and 12 am is midnight, while 13pm contradicts itself and is refused.
// 2500 and 10:60 are out of range and are not carried over into the next day or hour.
INSTANTIATE_TEST_SUITE_P(
    Times, TimeEditParseTest,
    ::testing::Values(TimeCase{"Colon", QLocale::c(), "10:00", QTime(10, 0)},
                      TimeCase{"RunTogether", QLocale::c(), "1000", QTime(10, 0)},
                      TimeCase{"Point", QLocale::c(), "10.00", QTime(10, 0)},
                      TimeCase{"HoursAlone", QLocale::c(), "10", QTime(10, 0)},
                      TimeCase{"OneFigureHour", kAustralia, "930", QTime(9, 30)},
                      TimeCase{"WithSeconds", QLocale::c(), "10:00:30", QTime(10, 0, 30)},
                      TimeCase{"PointsWithSeconds", kGerman, "10.00.30", QTime(10, 0, 30)},
                      TimeCase{"AustralianColon", kAustralia, "10:00", QTime(10, 0)},
                      TimeCase{"AustralianRunTogether", kAustralia, "1000", QTime(10, 0)},
                      TimeCase{"AustralianPoint", kAustralia, "10.00", QTime(10, 0)},
                      TimeCase{"GermanPoint", kGerman, "10.00", QTime(10, 0)},
                      TimeCase{"Afternoon", kAustralia, "2.30pm", QTime(14, 30)},
                      TimeCase{"MiddayPm", kAustralia, "12pm", QTime(12, 0)},
                      TimeCase{"MidnightAm", kAustralia, "12 am", QTime(0, 0)},
                      TimeCase{"NoSuchHour", QLocale::c(), "2500", QTime()},
                      TimeCase{"NoSuchMinute", QLocale::c(), "10:60", QTime()},
                      TimeCase{"ThirteenPm", kAustralia, "13pm", QTime()},
                      TimeCase{"FiveFigures", QLocale::c(), "10000", QTime()},
                      TimeCase{"Garbled", QLocale::c(), "00:00:010:000", QTime()},
                      TimeCase{"Words", kAustralia, "noon", QTime()}),
    [](const ::testing::TestParamInfo<TimeCase> &info) { return std::string(info.param.name); });

// A click into a date or time box that shows a value chooses it all, so that
// what is typed then replaces it instead of landing inside it: a click from
// another box, and a click into a box entered by Tab.
TEST(DateEditTest, TypingAfterAClickIntoTheBoxReplacesWhatItShows) {
  // Kept so that the last line can put it back, as this test has no fixture to do so.
  const QLocale was;
  // Under this locale 1/2/26 means 1 February, which is what the second row expects.
  QLocale::setDefault(QLocale::c());
  QWidget window;
  auto *layout = new QHBoxLayout(&window);
  auto *other = new QLineEdit(&window);
  auto *date = new TDateEdit(&window);
  auto *time = new TTimeEdit(&window);
  // A braced list needs one common type, so the three different pointers are cast to the base
  // class.
  for (QWidget *w : {static_cast<QWidget *>(other), static_cast<QWidget *>(date), static_cast<QWidget *>(time)})
    layout->addWidget(w);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The expected value is a variant, so that a time and a date can share one field.
  struct {
    QLineEdit *box;
    const char *typed;
    QVariant value;
  } const cases[] = {{time, "10:00", QTime(10, 0)}, {date, "1/2/26", QDate(2026, 2, 1)}};
  for (const bool tabbedIn : {false, true})
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (tabbedIn ? " tabbed into first" : " clicked from another box"));
    // Both boxes are filled anew on each of the four passes. Without this the second round would
    // begin with the values typed in the first, and a click that changed nothing could go
    // unnoticed.
    time->SetTime(QTime(0, 0));
    date->SetDate(QDate(2025, 7, 9));
    // Takes the focus out of the box under test, so the next step really enters it.
    other->setFocus();
    if (tabbedIn) {
      c.box->setFocus(Qt::TabFocusReason);
      // Confirms the starting point of the tabbed round: Tab has selected the whole text, which an
      // ordinary click would normally undo.
      ASSERT_EQ(c.box->selectedText(), c.box->text());
    }
    // A third of the way in lies within the shown text for a box of usual width, where a plain
    // line edit would put the cursor and insert the keys.
    QTest::mouseClick(c.box, Qt::LeftButton, {}, QPoint(c.box->width() / 3, c.box->height() / 2));
    ASSERT_TRUE(c.box->hasFocus());
    QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
    // The focus is still in the box, so the text must stand as typed. It is not reformatted to
    // 01/02/2026 under the user's hands.
    EXPECT_EQ(c.box->text(), QString::fromLatin1(c.typed));
    if (c.box == time)
      EXPECT_EQ(QVariant(time->Time()), c.value);
    else
      EXPECT_EQ(QVariant(date->Date()), c.value);
  }
  QLocale::setDefault(was);
}

TEST(DateEditTest, TheCLocaleShowsDatesInFiguresAndSaysTheForm) {
  // The display pattern and the wording for the user are separate. In the US locale the date is
  // shown as M/d/yyyy, yet the message asks for mm/dd/yyyy.
  EXPECT_EQ(TDateEdit::DisplayFormat(QLocale::c()), QStringLiteral("dd/MM/yyyy"));
  EXPECT_EQ(TDateEdit::ExpectedForm(QLocale::c()), QStringLiteral("Type a date as dd/mm/yyyy or yyyy-mm-dd."));
  EXPECT_EQ(TDateEdit::ExpectedForm(QLocale(QLocale::English, QLocale::UnitedStates)),
            QStringLiteral("Type a date as mm/dd/yyyy or yyyy-mm-dd."));
}

// A date editor in a row too narrow for everything keeps the width of its
// date: the whole text shows without scrolling, beside the button.
TEST(DateEditTest, ASqueezedRowLeavesTheDateWhole) {
  QWidget row;
  auto *box = new QHBoxLayout(&row);
  auto *date = new TDateEdit(&row);
  auto *other = new QLineEdit(&row);
  // This neighbour asks for all the width it can get, which puts pressure on the date box in the
  // narrow row.
  other->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  box->addWidget(new QLabel(QStringLiteral("Start Date"), &row));
  box->addWidget(date);
  box->addWidget(other);
  row.resize(120, 40);
  row.show();
  // Being painted is enough here, as no keys are sent, so the window need not be active.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
  // Day and month both have two figures, which makes this as long as a date in figures gets.
  date->SetDate(QDate(2028, 12, 28));
  date->setCursorPosition(0);
  date->repaint(); // a line edit scrolls its text as it paints
  // The cursor rectangle tells where a character really is drawn in the box. Measured before the
  // first and after the last character, it gives the visible width of the text.
  const int start = date->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  date->setCursorPosition(int(date->text().size()));
  date->repaint();
  const int end = date->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  // Scrolled text puts the end nearer the start than the text is wide.
  EXPECT_GE(end - start, date->fontMetrics().horizontalAdvance(date->text()) - 1) << date->width();
}

} // namespace
