// The description-template dialogs: the field dialog writes what the
// grammar reads, the fill dialog lays out and fills a stored template, and
// the template editor keeps its edits in its own transaction.

#include "JobsFixture.h"

#include "ADODataSet.h"
#include "DateEdit.h"
#include "DialogRoads.h"
#include "DlgJobTemplate.h"
#include "DlgJobTypeField.h"
#include "DlgJobTypeTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLocale>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

namespace {

// --- the field dialog ----------------------------------------------------------------------

struct FieldCase {
  // Becomes the test name's suffix through the lambda at the instantiation, so it must be unique
  // within the suite and hold only letters, digits and underscores.
  const char *label;
  const char *caption;
  // Text equal to an entry of the type list is chosen from it. Anything else, such as "c", goes
  // into the combo's edit line.
  const char *type; // as chosen or typed
  int order;
  bool mandatory;
  // Set on the dialog in every case, but only the range cases expect them in the text: "Floor <<2
  // Floor:s1>>" shows no trace of its 0, 0.
  int min, max;
  QStringList items;
  const char *page; // the parameter page shown
  // The whole text the dialog must hand back: the caption, a space, then the placeholder.
  const char *text;
};

class JobTypeFieldDlgTest : public ::testing::TestWithParam<FieldCase> {
protected:
  // A fixture member, so it exists before the dialog that each test body creates and is destroyed
  // after it.
  ScriptedMessages messages;
};

TEST_P(JobTypeFieldDlgTest, WritesThePlaceholderTheGrammarReads) {
  const FieldCase &c = GetParam();
  TJobTypeFieldDlg dlg;
  const int listed = dlg.FieldTypeCmb->findText(QString::fromLatin1(c.type));
  // Qt emits activated only when a user picks an entry. setCurrentIndex alone would leave out
  // whatever the dialog hangs on that signal, so the test emits it by hand.
  if (listed >= 0) {
    dlg.FieldTypeCmb->setCurrentIndex(listed);
    Q_EMIT dlg.FieldTypeCmb->activated(listed);
  } else {
    dlg.FieldTypeCmb->setEditText(QString::fromLatin1(c.type));
  }
  // Checked before the other inputs are set, so the page shown can depend on the type alone.
  EXPECT_EQ(dlg.ParameterPC->currentWidget()->objectName(), QString::fromLatin1(c.page));
  dlg.FieldNameEdit->setText(QString::fromLatin1(c.caption));
  dlg.OrderEdit->setValue(c.order);
  dlg.MandatoryCB->setChecked(c.mandatory);
  dlg.MinValueEdit->setValue(c.min);
  dlg.MaxValueEdit->setValue(c.max);
  // Relies on New making the added item the current one. The text is then written straight into
  // that item, without opening an editor.
  for (const QString &item : c.items) {
    dlg.NewItemBtn->click();
    dlg.LookupItemList->currentItem()->setText(item);
  }
  // click() runs the connected slots before it returns, so result() and FieldText can be read at
  // once and the dialog never needs exec().
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.FieldText, QString::fromLatin1(c.text));
  // Reads the text back through the parser. The exact comparison above pins the spelling, and this
  // one fails if the grammar stops accepting that spelling.
  EXPECT_EQ(ParseJobTemplate(dlg.FieldText).Error, QString());
}

// In the first case, "Floor", "Text", order 2 and mandatory give "<<2 Floor:s1>>": the order
// leads, the type becomes the letter s, and the 1 marks it mandatory. An order of 0 is left out,
// as in "<<Rooms:r (1, 10)>>", and an optional field has no digit after its letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobTypeFieldDlgTest,
    ::testing::Values(
        FieldCase{"OrderedMandatoryText", "Floor", "Text", 2, true, 0, 0, {}, "DefaultTS", "Floor <<2 Floor:s1>>"},
        FieldCase{"RangeWithoutOrder", "Rooms", "Range", 0, false, 1, 10, {}, "RangeTS", "Rooms <<Rooms:r (1, 10)>>"},
        // Bounds are written plainly: never "1,000" or "(5)".
        FieldCase{"RangePlainBounds", "Span", "Range", 0, false, -5, 1000, {}, "RangeTS",
                  "Span <<Span:r (-5, 1000)>>"},
        FieldCase{"LookupWithoutItems", "Kind", "Lookup", 0, false, 0, 0, {}, "LookupTS", "Kind <<Kind:l ()>>"},
        FieldCase{"LookupItems", "Fault", "Lookup", 1, true, 0, 0, {QStringLiteral("Lights"), QStringLiteral("Power")},
                  "LookupTS", "Fault <<1 Fault:l1 (\"Lights\", \"Power\")>>"},
        FieldCase{"TypedLetter", "Leak", "c", 0, false, 0, 0, {}, "DefaultTS", "Leak <<Leak:c>>"},
        FieldCase{"Label", "Note", "Label", 0, true, 0, 0, {}, "DefaultTS", "Note <<Note:t1>>"},
        FieldCase{"NoType", "Misc", "", 0, false, 0, 0, {}, "DefaultTS", "Misc <<Misc:>>"}),
    [](const auto &info) { return std::string(info.param.label); });

// What would break the template is refused and the dialog stays open: no
// caption (nothing chosen writes " <<:>>"), and "<<" or ">>" inside the
// field, which would end it or start another.
struct RefusedFieldCase {
  const char *label;
  QString caption;
  // A list that is not empty also makes the test switch the field to the Lookup type. An empty one
  // leaves the type as the dialog opened with it.
  QStringList items;
  // The full text of the message box, compared exactly, including the offending text it quotes.
  QString refusal;
};

class JobTypeFieldDlgRefusalTest : public ::testing::TestWithParam<RefusedFieldCase> {
protected:
  ScriptedMessages messages;
};

TEST_P(JobTypeFieldDlgRefusalTest, KeepsTheDialogOpenAndWritesNothing) {
  const RefusedFieldCase &c = GetParam();
  TJobTypeFieldDlg dlg;
  if (!c.items.isEmpty()) {
    const int lookup = dlg.FieldTypeCmb->findText(QStringLiteral("Lookup"));
    dlg.FieldTypeCmb->setCurrentIndex(lookup);
    Q_EMIT dlg.FieldTypeCmb->activated(lookup);
  }
  dlg.FieldNameEdit->setText(c.caption);
  for (const QString &item : c.items) {
    dlg.NewItemBtn->click();
    dlg.LookupItemList->currentItem()->setText(item);
  }
  // Announced before the click, because the box comes up while click() is still running.
  messages.Expect(TMsgDlgType::mtError, c.refusal);
  dlg.TemplateOkBtn->click();
  // QDialog's result starts out as Rejected, so a dialog that is still open passes here. Only an
  // accepted one fails.
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.FieldText, QString());
  // The list must hold this one text, so a second box for the same click would fail the test.
  EXPECT_EQ(messages.Texts(), QStringList{c.refusal});
}

// Two spaces count as no caption. In "ItemClosesTheField" the first item, "Small", is acceptable
// and the message quotes the second, so each item has to be looked at and not just the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobTypeFieldDlgRefusalTest,
    ::testing::Values(RefusedFieldCase{"NothingChosen", QString(), {}, QStringLiteral("Please enter the field's caption.")},
                      RefusedFieldCase{"BlankCaption", QStringLiteral("  "), {},
                                       QStringLiteral("Please enter the field's caption.")},
                      RefusedFieldCase{"ItemClosesTheField", QStringLiteral("Size"),
                                       {QStringLiteral("Small"), QStringLiteral("x >> y")},
                                       QStringLiteral("\"x >> y\" can not hold \"<<\" or \">>\".")},
                      RefusedFieldCase{"CaptionOpensAField", QStringLiteral("a<<b"), {},
                                       QStringLiteral("\"a<<b\" can not hold \"<<\" or \">>\".")}),
    [](const auto &info) { return std::string(info.param.label); });

// After the two additions B is the current item, so Delete removes B and leaves A.
TEST(JobTypeFieldDlgItemsTest, ItemsAreAddedAndDeleted) {
  ScriptedMessages messages;
  TJobTypeFieldDlg dlg;
  dlg.DeleteItemBtn->click(); // none: nothing happens
  dlg.NewItemBtn->click();
  dlg.LookupItemList->currentItem()->setText(QStringLiteral("A"));
  dlg.NewItemBtn->click();
  dlg.LookupItemList->currentItem()->setText(QStringLiteral("B"));
  dlg.DeleteItemBtn->click();
  ASSERT_EQ(dlg.LookupItemList->count(), 1);
  EXPECT_EQ(dlg.LookupItemList->item(0)->text(), QStringLiteral("A"));
}

// --- the fill dialog --------------------------------------------------------------------------

struct FillCase {
  const char *label;
  QString templateText;
  // Numbers follow the placeholders from left to right, starting at 1, and labels and repeats are
  // counted too. In the first case Floor is 1, Rooms 2, Kind 3, Leak 4, Hint 5 and the second
  // FLOOR 6.
  QHash<int, QString> typed; // by FieldID
  QString filled;            // when OK fills
  // Also picks the branch of the test: text here means OK must refuse, and an empty string means
  // OK must fill.
  QString blank;             // the error box when OK refuses
};

// Serves both the parameterised test and the plain TEST_F ones below. The plain ones have no
// parameter, so they must not call GetParam().
class JobTemplateDlgTest : public JobsTest, public ::testing::WithParamInterface<FillCase> {
protected:
  // Stores the template under job type 41, the ID the tests then load. The text is bound as $1, so
  // quotes inside a template need no escaping.
  void StoreTemplate(const QString &text) {
    Sql(QStringLiteral("INSERT INTO \"LU_JobType\" (\"JobTypeID\", \"JobTypeDesc\", \"Template\") VALUES (41, "
                       "'Repair', $1)"),
        {Text(text)});
  }
  // Finds a control by its object name, which ends in the field's number. The result is null when
  // there is no such control, so callers check it or count the fields first.
  static QWidget *Control(TJobTemplateDlg &dlg, int fieldId) {
    return dlg.findChild<QWidget *>(QStringLiteral("TemplateFieldControl%1").arg(fieldId));
  }
  // Sets a value by the kind of control found. A spin box clamps the number to its range, a check
  // box is ticked only by exactly "True", and a control of another kind, such as a label, is left
  // alone. The ASSERT ends only this helper, not the test that called it.
  static void Type(TJobTemplateDlg &dlg, int fieldId, const QString &value) {
    QWidget *control = Control(dlg, fieldId);
    ASSERT_NE(control, nullptr) << fieldId;
    if (auto *spin = qobject_cast<QSpinBox *>(control))
      spin->setValue(value.toInt());
    else if (auto *combo = qobject_cast<QComboBox *>(control))
      combo->setEditText(value);
    else if (auto *check = qobject_cast<QCheckBox *>(control))
      check->setChecked(value == QLatin1String("True"));
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
      edit->setText(value);
  }
};

TEST_P(JobTemplateDlgTest, FillsOrRefusesBlankMandatoryFields) {
  const FillCase &c = GetParam();
  StoreTemplate(c.templateText);
  TJobTemplateDlg dlg;
  dlg.LoadTemplateFields(41);
  ASSERT_TRUE(dlg.HasTemplateFields);
  // QHash gives no fixed order, so the expected text must not depend on which field is set first.
  for (auto it = c.typed.cbegin(); it != c.typed.cend(); ++it)
    Type(dlg, it.key(), it.value());
  if (!c.blank.isEmpty())
    messages.Expect(TMsgDlgType::mtError, c.blank);
  dlg.TemplateOkBtn->click();
  if (!c.blank.isEmpty()) {
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // A refusal must leave no half-filled text behind for a caller to pick up.
    EXPECT_EQ(dlg.TemplateText, QString());
    return;
  }
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.TemplateText, c.filled);
}

// In the first case field 1 holds "3" and field 6 "other". Their inner texts, "2 Floor:s1" and "2
// FLOOR:S1", differ only in case, so "3" fills both places and "other" appears nowhere. Leak is
// never touched, and its unticked box is written as "False", which is why a mandatory yes/no field
// can not be blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobTemplateDlgTest,
    ::testing::Values(
        // The first field whose inner text matches, ignoring case, fills
        // every placeholder of it; labels vanish; captions stay.
        FillCase{"FillsIgnoringCase",
                 QStringLiteral("Floor <<2 Floor:s1>>, rooms <<Rooms:r (1, 10)>>, kind <<Kind:l (\"Office\", \"Lab\")>>, "
                                "leak <<Leak:c1>><<Hint:t1>>, again <<2 FLOOR:S1>>"),
                 {{1, QStringLiteral("3")}, {6, QStringLiteral("other")}, {2, QStringLiteral("7")},
                  {3, QStringLiteral("Lab")}},
                 QStringLiteral("Floor 3, rooms 7, kind Lab, leak False, again 3"), {}},
        FillCase{"BlankMandatoryText", QStringLiteral("Floor <<2 Floor:s1>> leak <<Leak:c1>> <<Hint:t1>>"), {}, {},
                 QStringLiteral("- Floor can not be blank\r\n")},
        FillCase{"EveryBlankNamed", QStringLiteral("<<Floor:s1>> <<Kind:l1 (\"A\")>> <<On:d1>> <<Cost:n1>>"), {}, {},
                 QStringLiteral("- Floor can not be blank\r\n- Kind can not be blank\r\n- On can not be blank\r\n"
                                "- Cost can not be blank\r\n")},
        FillCase{"MandatoryBooleanAndLabelNeedNothing", QStringLiteral("<<Leak:c1>><<Hint:t1>> done"), {},
                 QStringLiteral("False done"), {}},
        FillCase{"OptionalFieldsMayStayBlank", QStringLiteral("Unit <<Unit:s>>."), {}, QStringLiteral("Unit ."), {}}),
    [](const auto &info) { return std::string(info.param.label); });

// A lookup item holding a double quote comes back whole from the field
// dialog through the stored template to the fill dialog's list.
TEST_F(JobTemplateDlgTest, ALookupItemWithAQuoteComesBackWhole) {
  QString field;
  {
    TJobTypeFieldDlg dlg;
    const int lookup = dlg.FieldTypeCmb->findText(QStringLiteral("Lookup"));
    dlg.FieldTypeCmb->setCurrentIndex(lookup);
    Q_EMIT dlg.FieldTypeCmb->activated(lookup);
    dlg.FieldNameEdit->setText(QStringLiteral("Pipe"));
    // The second item holds a quote followed by a comma, the very characters that end one item and
    // start the next in the stored list.
    for (const QString &item : {QStringLiteral("5\" pipe"), QStringLiteral("Say \"hi\", then"), QStringLiteral("Tap")}) {
      dlg.NewItemBtn->click();
      dlg.LookupItemList->currentItem()->setText(item);
    }
    dlg.TemplateOkBtn->click();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // Copied out because the field dialog is destroyed at the end of this block, before the fill
    // dialog is created.
    field = dlg.FieldText;
  }
  StoreTemplate(QStringLiteral("Fit ") + field);
  TJobTemplateDlg dlg;
  dlg.LoadTemplateFields(41);
  ASSERT_TRUE(dlg.HasTemplateFields);
  auto *combo = qobject_cast<QComboBox *>(Control(dlg, 1));
  ASSERT_NE(combo, nullptr);
  QStringList items;
  for (int i = 0; i < combo->count(); ++i)
    items << combo->itemText(i);
  // Compares the order as well as the texts.
  EXPECT_EQ(items, (QStringList{QStringLiteral("5\" pipe"), QStringLiteral("Say \"hi\", then"), QStringLiteral("Tap")}));
  combo->setEditText(QStringLiteral("5\" pipe"));
  dlg.TemplateOkBtn->click();
  // The field text brought its own caption, "Pipe ", so this stands between "Fit " and the chosen
  // item.
  EXPECT_EQ(dlg.TemplateText, QStringLiteral("Fit Pipe 5\" pipe"));
}

// A date that does not exist is refused, painted, whether the field is
// mandatory or not; a date is written as the picker shows it.
TEST_F(JobTemplateDlgTest, ADateThatDoesNotExistIsRefused) {
  StoreTemplate(QStringLiteral("Due <<Due:d>> by <<By:d1>>"));
  TJobTemplateDlg dlg;
  dlg.LoadTemplateFields(41);
  ASSERT_TRUE(dlg.HasTemplateFields);
  Type(dlg, 1, QStringLiteral("31/02/2026"));
  // A valid date in the second field, so the message must name Due alone.
  Type(dlg, 2, QStringLiteral("2026-02-03"));
  // One line for each bad date, then the expected form.
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("- '31/02/2026' is not a valid date for Due\r\n") +
                                            TDateEdit::ExpectedForm());
  dlg.TemplateOkBtn->click();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.TemplateText, QString());
  // White is the colour of an unmarked field here, so any other base colour counts as painted.
  EXPECT_NE(Control(dlg, 1)->palette().color(QPalette::Base), QColor(Qt::white));

  // The same dialog goes on after the refusal: correcting the one bad date is enough, and the date
  // already typed in field 2 is kept.
  Type(dlg, 1, QStringLiteral("2026-03-04"));
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Builds the expected text with the picker's own format and the current locale, so the test does
  // not depend on the machine's language settings.
  const auto shown = [](int year, int month, int day) {
    return QLocale().toString(QDate(year, month, day), TDateEdit::DisplayFormat());
  };
  EXPECT_EQ(dlg.TemplateText, QStringLiteral("Due %1 by %2").arg(shown(2026, 3, 4), shown(2026, 2, 3)));
}

TEST_F(JobTemplateDlgTest, LaysOutOneRowOfControlsPerField) {
  StoreTemplate(QStringLiteral("Rooms <<Rooms:r (1, 10)>> kind <<Kind:l ()>> <<Hint:t>> on <<On:d>>"));
  TJobTemplateDlg dlg;
  dlg.LoadTemplateFields(41);
  // The label counts as a field and takes number 3, which is why the date after it is number 4.
  ASSERT_EQ(dlg.Fields.size(), 4);
  auto *rooms = qobject_cast<QSpinBox *>(Control(dlg, 1));
  ASSERT_NE(rooms, nullptr);
  EXPECT_EQ(rooms->minimum(), 1);
  EXPECT_EQ(rooms->maximum(), 10);
  EXPECT_EQ(rooms->property("Tag").toInt(), 1);
  auto *kind = qobject_cast<QComboBox *>(Control(dlg, 2));
  ASSERT_NE(kind, nullptr);
  // An empty pair of parentheses is a valid list and gives a combo box without entries.
  EXPECT_EQ(kind->count(), 0);
  EXPECT_NE(qobject_cast<QLabel *>(Control(dlg, 3)), nullptr);
  // A label takes no input and carries no Tag, unlike the spin box above. property() returns an
  // invalid value for a name that was never set.
  EXPECT_FALSE(Control(dlg, 3)->property("Tag").isValid());
  EXPECT_EQ(Control(dlg, 4)->width(), 180);
}

// Single angle brackets do not open a field. TemplateText stays empty here and does not take over
// the plain text, so HasTemplateFields has to be asked first.
TEST_F(JobTemplateDlgTest, ATemplateWithoutFieldsAsksNothing) {
  StoreTemplate(QStringLiteral("Plain text < and > only"));
  TJobTemplateDlg dlg;
  dlg.LoadTemplateFields(41);
  EXPECT_FALSE(dlg.HasTemplateFields);
  EXPECT_EQ(dlg.TemplateText, QString());
}

// --- the template editor ------------------------------------------------------------------

struct EditorCase {
  const char *label;
  bool ok;
  // What row 41 must hold in the database once the button has been clicked.
  const char *after;
};

class JobTypeTemplateDlgTest : public JobsTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(JobTypeTemplateDlgTest, KeepsItsEditsForOk) {
  const EditorCase &c = GetParam();
  Sql(QStringLiteral("INSERT INTO \"LU_JobType\" (\"JobTypeID\", \"JobTypeDesc\", \"Template\") VALUES "
                     "(41, 'Repair', 'Floor <<Floor:s>> '), (42, 'Service', NULL)"));
  TJobTypeTemplateDlg dlg;
  ASSERT_TRUE(dlg.JobTypeSP->Locate(QStringLiteral("JobTypeID"), 41));
  // The field goes in at the cursor. The stored text ends in a space, so appending gives "Floor
  // <<Floor:s>> Rooms <<Rooms:r (1, 10)>>".
  dlg.TemplateMemo->moveCursor(QTextCursor::End);
  dlg.InsertFieldText(QStringLiteral("Rooms <<Rooms:r (1, 10)>>"));
  // Leaving the row makes the list let go of the edited template while the dialog is still open.
  ASSERT_TRUE(dlg.JobTypeSP->Locate(QStringLiteral("JobTypeID"), 42));
  // Still the old text: the edit lives in the dialog's own transaction, and this query does not
  // see it until OK commits.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Template\" FROM \"LU_JobType\" WHERE \"JobTypeID\" = 41")),
            QStringLiteral("Floor <<Floor:s>> "));
  (c.ok ? dlg.TemplateOkBtn : dlg.TemplateCancelBtn)->click();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Template\" FROM \"LU_JobType\" WHERE \"JobTypeID\" = 41")),
            QString::fromLatin1(c.after));
}

INSTANTIATE_TEST_SUITE_P(Cases, JobTypeTemplateDlgTest,
                         ::testing::Values(EditorCase{"Ok", true, "Floor <<Floor:s>> Rooms <<Rooms:r (1, 10)>>"},
                                           EditorCase{"Cancel", false, "Floor <<Floor:s>> "}),
                         [](const auto &info) { return std::string(info.param.label); });

// Text typed into a job type's template, then the list lets go of the row
// (another type chosen, the list read again) or not, then OK or Cancel: the
// text is stored exactly when the user said OK. The dialog has no pages.
class JobTypeTemplateNoLossTest : public JobsTest, public ::testing::WithParamInterface<TDialogRoad> {};

TEST_P(JobTypeTemplateNoLossTest, TextTypedIsKeptByOkAndDroppedByCancel) {
  const TDialogRoad &road = GetParam();
  Sql(QStringLiteral("INSERT INTO \"LU_JobType\" (\"JobTypeID\", \"JobTypeDesc\", \"Template\") VALUES "
                     "(41, 'Repair', 'Floor '), (42, 'Service', NULL)"));
  // Counts rows holding exactly the stored "Floor " plus the typed "Typed", so it gives 1 once the
  // edit is committed and 0 otherwise.
  const QString typed = QStringLiteral("SELECT count(*) FROM \"LU_JobType\" WHERE \"Template\" = 'Floor Typed'");
  TJobTypeTemplateDlg dlg;
  ASSERT_TRUE(dlg.JobTypeSP->Locate(QStringLiteral("JobTypeID"), 41));
  dlg.TemplateMemo->moveCursor(QTextCursor::End);
  // Sends real key events to the memo, so the text takes the same path as a user's typing and not
  // that of a setter.
  QTest::keyClicks(dlg.TemplateMemo, QStringLiteral("Typed"));
  switch (road.Step) {
  // With no step in between, the row is still being edited when the button is clicked, so OK
  // itself has to store the pending text.
  case TDialogRoad::None:
  case TDialogRoad::ChangePage: break;
  case TDialogRoad::ChangeRow: ASSERT_TRUE(dlg.JobTypeSP->Locate(QStringLiteral("JobTypeID"), 42)); break;
  // Closing and opening reads the rows again. The typed text must survive this for OK to store it,
  // and must still be dropped by Cancel.
  case TDialogRoad::Reread:
    dlg.JobTypeSP->Close();
    dlg.JobTypeSP->Open();
    break;
  }
  EXPECT_EQ(Scalar(typed), QStringLiteral("0")) << "nothing is committed before OK";
  (road.Ok ? dlg.TemplateOkBtn : dlg.TemplateCancelBtn)->click();
  EXPECT_EQ(dlg.result(), int(road.Ok ? QDialog::Accepted : QDialog::Rejected));
  EXPECT_EQ(Scalar(typed), road.Ok ? QStringLiteral("1") : QStringLiteral("0"));
  // No road may raise a message box, neither a question on Cancel nor an error on OK.
  EXPECT_EQ(messages.Texts(), QStringList());
}

// ChangePage is taken out of the shared roads because this dialog has no pages. The switch above
// still names it, and treats it like None.
INSTANTIATE_TEST_SUITE_P(Roads, JobTypeTemplateNoLossTest,
                         ::testing::ValuesIn(DialogRoadsWithout({TDialogRoad::ChangePage})),
                         [](const auto &info) { return DialogRoadName("Template", info.param); });

} // namespace
