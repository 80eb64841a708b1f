/*
 * Drives three small dialogs with simulated keys and clicks and checks what their caller can read
 * afterwards: the typed text, the progress caption and Cancelled flag, and the chosen date. Most
 * tests show the window and wait until it is exposed before they send events to it. The date tests
 * share a fixture that switches the default locale before the dialog is built and puts it back
 * afterwards. That fixture also holds the messages shown, so a test can require either none or one
 * exact text.
 */
#include "DateEdit.h"
#include "DlgInput.h"
#include "DlgProgress.h"
#include "DlgSelectDate.h"
#include "ScriptedMessages.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// --- input ---------------------------------------------------------------------------

struct Typed {
  const char *name;
  const char *typed;
  const char *text;
};

// GoogleTest finds this overload through the namespace of Typed and prints the case name in place
// of the raw bytes of the struct, so it has to stay in the same namespace.
void PrintTo(const Typed &t, std::ostream *os) { *os << t.name; }

class InputDlgTextTest : public ::testing::TestWithParam<Typed> {};

// Splitting gives one piece more than there are breaks, and Return goes before each piece but the
// first. "Pump\n" splits into "Pump" and "", which is typed as Pump, Return and nothing more.
TEST_P(InputDlgTextTest, EveryLineEndsWithABreak) {
  TInputDlg dialog;
  dialog.InputEdit->setFocus();
  // Lines as typed, Return between them.
  const QStringList lines = QString::fromUtf8(GetParam().typed).split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0)
      QTest::keyClick(dialog.InputEdit, Qt::Key_Return);
    QTest::keyClicks(dialog.InputEdit, lines[i]);
  }
  EXPECT_EQ(dialog.GetText(), QString::fromUtf8(GetParam().text));
}

// "Pump" with or without a final Return reads back as "Pump\n", so a caller cannot tell the two
// apart. A second Return makes an empty line, which is kept. The names become part of the test
// names and have to be unique, without spaces.
INSTANTIATE_TEST_SUITE_P(Texts, InputDlgTextTest,
                         ::testing::Values(Typed{"Nothing", "", ""}, Typed{"OneLine", "Pump", "Pump\n"},
                                           Typed{"TwoLines", "Pump\nFan", "Pump\nFan\n"},
                                           Typed{"BreakAfterTheLast", "Pump\n", "Pump\n"},
                                           Typed{"EmptyLineInside", "Pump\n\nFan", "Pump\n\nFan\n"},
                                           Typed{"TwoBreaksAtTheEnd", "Pump\n\n", "Pump\n\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(InputDlgTest, PromptCaptionAndOnlyOk) {
  TInputDlg dialog;
  EXPECT_TRUE(dialog.windowTitle().isEmpty());
  dialog.SetPrompt(QStringLiteral("Reason for the change"), QStringLiteral("Please enter a reason"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Reason for the change"));
  EXPECT_EQ(dialog.PromptLbl->text(), QStringLiteral("Please enter a reason"));
  // A child of a hidden window reports itself as not visible, so the buttons can be told apart
  // only once the dialog is shown.
  EXPECT_TRUE(dialog.TemplateOkBtn->isVisible());
  EXPECT_FALSE(dialog.TemplateCancelBtn->isVisible());
  EXPECT_EQ(dialog.InputEdit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // Return is a new line in the text, not OK.
  QTest::keyClicks(dialog.InputEdit, QStringLiteral("Leak"));
  QTest::keyClick(dialog.InputEdit, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible());
  QTest::mouseClick(dialog.TemplateOkBtn, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetText(), QStringLiteral("Leak\n"));
}

// --- progress ---------------------------------------------------------------------------

TEST(ProgressDlgTest, StepsShowTheDialogAndThePercentage) {
  TProgressDlg dialog;
  EXPECT_FALSE(dialog.Cancelled);
  EXPECT_TRUE(dialog.windowTitle().isEmpty());
  // The dialog is not shown yet, so isVisible would be false for any button; isHidden tells that
  // this one was hidden on purpose.
  EXPECT_TRUE(dialog.TemplateOkBtn->isHidden());
  dialog.SetTotalParts(4);
  EXPECT_FALSE(dialog.isVisible());
  // There are five captions for four parts: each step adds 100 / 4 = 25 percent, and the fifth
  // step, one beyond the total, stays at 100.
  const std::vector<const char *> captions{"25% completed", "50% completed", "75% completed", "100% completed",
                                           "100% completed"};
  for (const char *caption : captions) {
    dialog.StepIt();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(caption));
  }
  EXPECT_EQ(dialog.ProgressBar->value(), 4);
  // A new total starts the count again: the next step is 1 of 3, and 33.3 is shown as 33.
  dialog.SetTotalParts(3);
  dialog.StepIt();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("33% completed"));
}

// Cancel only raises a flag that the caller has to look at. The window stays open, the button is
// disabled after the click, and SetCancelled(false) takes the flag back.
TEST(ProgressDlgTest, CancelTellsTheCallerAndStaysOpen) {
  TProgressDlg dialog;
  dialog.SetTotalParts(2);
  dialog.StepIt();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::mouseClick(dialog.TemplateCancelBtn, Qt::LeftButton);
  EXPECT_TRUE(dialog.Cancelled);
  EXPECT_FALSE(dialog.TemplateCancelBtn->isEnabled());
  EXPECT_TRUE(dialog.isVisible());
  dialog.SetCancelled(false);
  EXPECT_FALSE(dialog.Cancelled);
}

// QDialog by itself closes on Escape. Here the key has to do what the Cancel button does: set
// Cancelled and leave the window open.
TEST(ProgressDlgTest, EscapeIsCancel) {
  TProgressDlg dialog;
  dialog.SetTotalParts(2);
  dialog.StepIt();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog.Cancelled);
  EXPECT_TRUE(dialog.isVisible());
}

TEST(ProgressDlgTest, ACancelClickWaitingIsSeenByTheNextStep) {
  TProgressDlg dialog;
  dialog.SetTotalParts(10);
  dialog.StepIt();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The click arrives while the caller works; StepIt hands it over.
  QMetaObject::invokeMethod(dialog.TemplateCancelBtn, &QPushButton::click, Qt::QueuedConnection);
  // A queued call runs when events are next processed. Nothing has done so since it was posted, so
  // the flag is still clear here and is set during the StepIt below.
  EXPECT_FALSE(dialog.Cancelled);
  dialog.StepIt();
  EXPECT_TRUE(dialog.Cancelled);
}

// --- date -----------------------------------------------------------------------------------

// Dates typed as in Australia (d/MM/yyyy).
class SelectDateTest : public ::testing::Test {
protected:
  // A QLocale made without arguments copies the default at that moment, so the switch has to come
  // before a test builds its dialog.
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia)); }
  void TearDown() override { QLocale::setDefault(previous); }
  // Built with the fixture, before SetUp runs, and so holds the default that was in force before
  // the switch.
  QLocale previous;
  ScriptedMessages messages;
};

struct TypedDate {
  const char *name;
  const char *typed;
  QDate date;
};

void PrintTo(const TypedDate &t, std::ostream *os) { *os << t.name; }

// The parameter comes in through WithParamInterface because the fixture already derives from Test,
// which TestWithParam would bring in a second time.
class SelectDateYearsTest : public SelectDateTest, public ::testing::WithParamInterface<TypedDate> {};

TEST_P(SelectDateYearsTest, TwoDigitYearsAreReadAs1950To2049) {
  TSelectDateDlg dialog;
  dialog.SelectLabel->setText(QStringLiteral("Date of the inspection"));
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The dialog opens with today's date in the field; without clearing it the typed keys would mix
  // with that text.
  dialog.SelectDateDTP->clear();
  dialog.SelectDateDTP->setFocus();
  QTest::keyClicks(dialog.SelectDateDTP, QString::fromLatin1(GetParam().typed));
  QTest::mouseClick(dialog.TemplateOkBtn, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.SelectDateDTP->Date(), GetParam().date);
  EXPECT_TRUE(messages.Shown().isEmpty());
}

// 49 and 50 are the two sides of the border: 2049 and 1950. 29/02/00 is a date only if 00 means
// 2000, as 1900 had no leap day. Years typed with four digits are taken as they are, even outside
// 1950 to 2049.
INSTANTIATE_TEST_SUITE_P(Years, SelectDateYearsTest,
                         ::testing::Values(TypedDate{"Year49", "5/03/49", QDate(2049, 3, 5)},
                                           TypedDate{"Year50", "5/03/50", QDate(1950, 3, 5)},
                                           TypedDate{"Year75", "5/3/75", QDate(1975, 3, 5)},
                                           TypedDate{"Year99", "31/12/99", QDate(1999, 12, 31)},
                                           TypedDate{"Year00", "1/01/00", QDate(2000, 1, 1)},
                                           TypedDate{"LeapDayOf2000", "29/02/00", QDate(2000, 2, 29)},
                                           TypedDate{"FourDigits1949", "5/03/1949", QDate(1949, 3, 5)},
                                           TypedDate{"FourDigits2075", "5/03/2075", QDate(2075, 3, 5)},
                                           TypedDate{"Iso", "1949-03-05", QDate(1949, 3, 5)}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SelectDateTest, ShowsTheTypedDateWithItsFullYearWhenLeft) {
  TSelectDateDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Date"));
  EXPECT_EQ(dialog.SelectDateDTP->Date(), QDate::currentDate());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.SelectDateDTP->clear();
  dialog.SelectDateDTP->setFocus();
  QTest::keyClicks(dialog.SelectDateDTP, QStringLiteral("7/8/62"));
  // Tab takes the focus away, and on leaving the field rewrites its text: 7/8/62 is read day first
  // as 7 August 1962 and shown in the display format.
  QTest::keyClick(dialog.SelectDateDTP, Qt::Key_Tab);
  EXPECT_EQ(dialog.SelectDateDTP->text(), QLocale().toString(QDate(1962, 8, 7), TDateEdit::DisplayFormat()));
}

// February has no 31st day, so OK gives one message quoting the text and does not close the
// dialog. The text stays as typed, ready to be corrected.
TEST_F(SelectDateTest, NoDateNoOk) {
  TSelectDateDlg dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.SelectDateDTP->setText(QStringLiteral("31/02/21"));
  QTest::mouseClick(dialog.TemplateOkBtn, Qt::LeftButton);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("'31/02/21' is not a valid date")});
  EXPECT_EQ(dialog.SelectDateDTP->text(), QStringLiteral("31/02/21"));
}

} // namespace
