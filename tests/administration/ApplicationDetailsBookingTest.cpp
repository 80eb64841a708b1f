// The application settings' "Booking" page on a real server: the calendar's
// options typed and chosen, a week day's default times and a closed day
// typed in their grids, all kept by OK and taken back by Cancel; values out
// of their bounds refused by the server with nothing written; and neither a
// user without rights nor a session before login changes any of it.

#include "RecordFormFixture.h"
#include "ScriptedMessages.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DateEdit.h"
#include "DlgApplicationDetails.h"
#include "LookupComboBox.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace application_booking {

// Decodes as Latin-1, so literals passed here must stay within that character set.
QString S(const char *text) { return QString::fromLatin1(text); }

// Logs in an administrator with one job type on hand. Calendar, Monday and Closed query the stored
// rows directly, so a test compares the database, not the dialog's own view, with what it expects.
class ApplicationDetailsBookingTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // Job type 71 gives the combo a caption to find; the saved calendar string then shows the 71,
    // not the caption.
    Sql(S("INSERT INTO \"LU_JobType\" (\"JobTypeID\", \"JobTypeDesc\") VALUES (71, 'Room set-up')"));
    LogIn(S("booking_admin"), S("Secret-1"), 1);
  }
  // Picks the section by its visible caption. If no top-level item matches, the selection silently
  // stays as it was, which is why the page test asserts the shown page afterwards.
  static void ShowBookingPage(TApplicationDetailsDlg &dialog) {
    for (int i = 0; i < dialog.SectionTree->topLevelItemCount(); ++i)
      if (dialog.SectionTree->topLevelItem(i)->text(0) == S("Booking"))
        dialog.SectionTree->setCurrentItem(dialog.SectionTree->topLevelItem(i));
  }
  // A missing widget is recorded as a failure under its name, but null is still returned: gtest's
  // fatal ASSERT macros cannot be used in a function that returns a value.
  template <class Widget> static Widget *Named(TApplicationDetailsDlg &dialog, const char *name) {
    auto *widget = dialog.findChild<Widget *>(S(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Typed over what the edit shows, as the user types.
  static void Type(QLineEdit *edit, const QString &text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  static void TypeIn(TLookupComboBox *combo, const QString &text) {
    combo->setFocus();
    QTest::keyClicks(combo, text);
  }
  // The calendar's options as others see them.
  QString Calendar() const {
    // Yields one field per option in this order, so "30|08:00|18:00|10||Week|30|f|f" has an
    // interval of 30, a day from 8 to 18, at most 10 entries and no job type. concat_ws skips
    // nulls, so without the coalesce an unset job type would drop its field and shift the rest.
    return Scalar(S("SELECT concat_ws('|', \"CalendarInterval\", to_char(\"CalendarStartTime\", 'HH24:MI'), "
                    "to_char(\"CalendarEndTime\", 'HH24:MI'), \"BookingMaxEntry\", coalesce(\"BookingJobTypeID\"::text, ''), "
                    "\"CalendarDefaultView\", \"BookingInterval\", \"CalendarOverlapBooking\", \"BookingDayBlock\") "
                    "FROM \"Plendrik\""));
  }
  QString Monday() const {
    // Row 1 is Monday. concat treats null as empty, so a day without times would read "-" instead
    // of making the whole result null.
    return Scalar(S("SELECT concat(to_char(\"StartTime\", 'HH24:MI'), '-', to_char(\"EndTime\", 'HH24:MI')) "
                    "FROM \"LU_BookingDay\" WHERE \"BookingDayID\" = 1"));
  }
  QString Closed() const {
    // string_agg over no rows is null, which the coalesce turns into an empty string; ordering by
    // date keeps the result stable when there are several rows.
    return Scalar(S("SELECT coalesce(string_agg(concat_ws('|', \"Description\", \"CloseDate\", \"AllDay\"), ',' "
                    "ORDER BY \"CloseDate\"), '') FROM \"BookingClosedTime\""));
  }
  // Joins the texts of the messages into one line, added to failed expectations so that a dialog
  // that refused to close tells why.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// One way of closing the dialog, with the strings that Calendar, Monday and Closed must return
// afterwards.
struct BookingPageCase {
  const char *label;
  bool ok;
  const char *calendar;
  const char *monday;
  const char *closed;
};

class ApplicationDetailsBookingPageTest : public ApplicationDetailsBookingTest,
                                          public ::testing::WithParamInterface<BookingPageCase> {};

// The user types the intervals and hours, chooses the job type and the
// first view, ticks two switches, moves Monday's opening to 9 am and adds a
// closed day.
TEST_P(ApplicationDetailsBookingPageTest, TheCalendarOptionsAndTimesGoWithOkOrCancel) {
  const BookingPageCase &c = GetParam();
  const QString before = Calendar();
  // Pins the starting values: the cancel case expects this same string at the end, and the ok case
  // differs from it in every field.
  EXPECT_EQ(before, S("30|08:00|18:00|10||Week|30|f|f"));
  {
    TApplicationDetailsDlg dialog;
    ShowBookingPage(dialog);
    ASSERT_TRUE(dialog.PageControl->currentWidget()->isAncestorOf(dialog.BookingPageCtrl));
    Type(Named<QLineEdit>(dialog, "CalendarInterval"), S("15"));
    Type(Named<TTimeEdit>(dialog, "CalendarStartTime"), S("7:30"));
    Type(Named<TTimeEdit>(dialog, "CalendarEndTime"), S("21:00"));
    Type(Named<QLineEdit>(dialog, "BookingMaxEntry"), S("25"));
    // The caption is typed, but the key is stored: "Room set-up" comes back as 71.
    TypeIn(Named<TLookupComboBox>(dialog, "BookingJobTypeID"), S("Room set-up"));
    TypeIn(Named<TLookupComboBox>(dialog, "CalendarDefaultView"), S("Month"));
    Type(Named<QLineEdit>(dialog, "BookingInterval"), S("60"));
    Named<QCheckBox>(dialog, "CalendarOverlapBooking")->click();
    Named<QCheckBox>(dialog, "BookingDayBlock")->click();

    // The second tab holds the week days and closed times. The row count is asserted first because
    // the steps below address rows by index.
    dialog.BookingPageCtrl->setCurrentIndex(1);
    ASSERT_EQ(dialog.BookingDaySP->RecordCount(), 7);
    QAbstractItemModel *days = dialog.BookingDayGrid->model();
    EXPECT_EQ(days->index(0, 0).data().toString(), S("Monday"));
    EXPECT_FALSE(days->flags(days->index(0, 0)) & Qt::ItemIsEditable) << "the week day stays";
    // Only the opening time in column 1 changes; the stored end of 18:00 stays, giving
    // "09:00-18:00" after OK.
    ASSERT_TRUE(days->setData(days->index(0, 1), S("09:00"), Qt::EditRole));
    dialog.AddBookingClosedTimeBtn->click();
    QAbstractItemModel *closed = dialog.BookingClosedTimeGrid->model();
    ASSERT_EQ(closed->rowCount(), 1);
    ASSERT_TRUE(closed->setData(closed->index(0, 0), S("Christmas Day"), Qt::EditRole));
    ASSERT_TRUE(closed->setData(closed->index(0, 1), QDate(2030, 12, 25), Qt::EditRole));
    // The all-day column is a check box, so it is set through the check-state role. It matters
    // here because the row has no times, which the server refuses for a closed part of a day.
    ASSERT_TRUE(closed->setData(closed->index(0, 2), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(Calendar(), before) << "seen by others before OK";
    (c.ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
    EXPECT_EQ(dialog.result(), c.ok ? QDialog::Accepted : QDialog::Rejected) << Said();
  }
  EXPECT_EQ(Calendar(), S(c.calendar));
  EXPECT_EQ(Monday(), S(c.monday));
  EXPECT_EQ(Closed(), S(c.closed));
  // After Cancel there is nothing new to show, so only the ok case opens the dialog again.
  if (!c.ok)
    return;
  // Shown again as stored.
  TApplicationDetailsDlg reopened;
  EXPECT_EQ(Named<TLookupComboBox>(reopened, "CalendarDefaultView")->currentText(), S("Month"));
  EXPECT_EQ(Named<TTimeEdit>(reopened, "CalendarStartTime")->Time(), QTime(7, 30));
  EXPECT_EQ(reopened.BookingClosedTimeSP->RecordCount(), 1);
}

// The ok row is the typed input as the server formats it: "7:30" becomes 07:30 and both ticked
// switches become t. The cancel row repeats the starting state, with Monday at 08:00 and no closed
// day. The labels become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Close, ApplicationDetailsBookingPageTest,
    ::testing::Values(BookingPageCase{"ok", true, "15|07:30|21:00|25|71|Month|60|t|t", "09:00-18:00",
                                      "Christmas Day|2030-12-25|t"},
                      BookingPageCase{"cancel", false, "30|08:00|18:00|10||Week|30|f|f", "08:00-18:00", ""}),
    [](const auto &info) { return std::string(info.param.label); });

// The first click asks, is answered yes and empties the list. The second finds nothing selected to
// delete, so the count of shown messages must still be one.
TEST_F(ApplicationDetailsBookingTest, ARemovedClosedTimeGoesWithOkAndAnEmptyListAsksNothing) {
  Sql(S("INSERT INTO \"BookingClosedTime\" (\"BookingClosedTimeID\", \"Description\", \"CloseDate\", \"AllDay\") "
        "VALUES (1, 'Stocktake', '2030-03-01', true)"));
  {
    TApplicationDetailsDlg dialog;
    ShowBookingPage(dialog);
    // The answer has to be queued before the click, since the question comes up while the click is
    // being handled.
    messages.Expect(TMsgDlgType::mtConfirmation, S("Are you sure you would like to delete the selected time?"), mrYes);
    dialog.RemoveBookingClosedTimeBtn->click();
    EXPECT_EQ(dialog.BookingClosedTimeSP->RecordCount(), 0);
    dialog.RemoveBookingClosedTimeBtn->click();
    EXPECT_EQ(messages.Shown().size(), 1);
    dialog.TemplateOkBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << Said();
  }
  EXPECT_EQ(Closed(), QString());
}

// What the dialog writes is bounded by the server: a typed value out of
// bounds keeps the dialog open on an error with nothing written, and the
// same holds for whoever writes the rows.
struct BoundCase {
  // Either edit and typed are set, or sql is; a null edit selects the SQL route.
  const char *label;
  const char *edit; // typed on the General page; none: written by SQL
  const char *typed;
  const char *sql;
};

class ApplicationDetailsBookingBoundTest : public ApplicationDetailsBookingTest,
                                          public ::testing::WithParamInterface<BoundCase> {};

TEST_P(ApplicationDetailsBookingBoundTest, TheServerRefusesValuesOutOfBounds) {
  const BoundCase &c = GetParam();
  const QString calendar = Calendar();
  const QString monday = Monday();
  if (c.edit) {
    TApplicationDetailsDlg dialog;
    ShowBookingPage(dialog);
    Type(Named<QLineEdit>(dialog, c.edit), S(c.typed));
    // Only the kind of message is given, so the wording of the server's refusal is left open.
    messages.Expect(TMsgDlgType::mtError);
    dialog.TemplateOkBtn->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
  } else {
    // 23514 is PostgreSQL's check_violation: a constraint must refuse the row, not a missing right
    // or a syntax error.
    EXPECT_EQ(FailureState(*MainDM->ADOConnection, S(c.sql)), S("23514"));
  }
  // All three are compared in each case, because the cases between them aim at three different
  // tables.
  EXPECT_EQ(Calendar(), calendar);
  EXPECT_EQ(Monday(), monday);
  EXPECT_EQ(Closed(), QString());
}

// Builds a sa_Row_Update call for the row whose key is 1. The pieces are joined as adjacent
// literals, so each argument must be a string literal, and columns and values must list their
// entries in the same order.
#define ROW_UPDATE(table, key, columns, values)                                                                        \
  "SELECT * FROM \"sa_Row_Update\"('" table "', ARRAY['" key "'], ARRAY['1'], ARRAY[" columns "], ARRAY[" values      \
  "], ARRAY[]::varchar[], ARRAY[]::text[], ARRAY[]::varchar[])"

// Typed values sit just outside a limit, such as 61 for an hour. The day cases lean on Monday's
// stored 08:00 to 18:00: a start of 19:00 falls after the end, and a null end leaves a start
// alone.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ApplicationDetailsBookingBoundTest,
    ::testing::Values(
        BoundCase{"calendar_interval_of_none", "CalendarInterval", "0", nullptr},
        BoundCase{"calendar_interval_over_an_hour", "CalendarInterval", "61", nullptr},
        BoundCase{"booking_interval_over_an_hour", "BookingInterval", "61", nullptr},
        BoundCase{"more_entries_than_a_hundred", "BookingMaxEntry", "101", nullptr},
        BoundCase{"day_view_ending_before_it_starts", nullptr, nullptr,
                  ROW_UPDATE("Plendrik", "PlendrikID", "'CalendarStartTime', 'CalendarEndTime'", "'18:00', '08:00'")},
        BoundCase{"default_day_ending_before_it_starts", nullptr, nullptr,
                  ROW_UPDATE("LU_BookingDay", "BookingDayID", "'StartTime'", "'19:00'")},
        BoundCase{"default_day_with_a_start_only", nullptr, nullptr,
                  ROW_UPDATE("LU_BookingDay", "BookingDayID", "'EndTime'", "NULL")},
        BoundCase{"closed_part_of_a_day_without_times", nullptr, nullptr,
                  "INSERT INTO \"BookingClosedTime\" (\"BookingClosedTimeID\", \"CloseDate\", \"AllDay\") "
                  "VALUES (1, '2030-01-07', false)"}),
    [](const auto &info) { return std::string(info.param.label); });

#undef ROW_UPDATE

// Only administrators change the calendar's options and times, and nothing
// of them is read before login.
TEST_F(ApplicationDetailsBookingTest, OnlyAdministratorsChangeTheCalendar) {
  // This user is logged in without administrator rights. 42501 is PostgreSQL's
  // insufficient_privilege, so the statements must fail for lack of rights and not for their
  // values.
  auto clerk = OrdinaryClient(S("booking_clerk"), S("Clerk#2026"), {S("TMainFrm")});
  for (const char *sql :
       {"UPDATE \"Plendrik\" SET \"CalendarInterval\" = 15", "UPDATE \"LU_BookingDay\" SET \"StartTime\" = '06:00'",
        "INSERT INTO \"BookingClosedTime\" (\"BookingClosedTimeID\", \"CloseDate\", \"AllDay\") "
        "VALUES (2, '2030-01-07', true)",
        "INSERT INTO \"LU_CalendarView\" (\"ID\", \"Caption\") VALUES ('Year', 'Year')"})
    EXPECT_EQ(FailureState(*clerk, S(sql)), S("42501")) << sql;
  EXPECT_EQ(Calendar(), S("30|08:00|18:00|10||Week|30|f|f"));
  // A connection without a login must be refused even the functions that only read.
  auto stranger = ClientNotLoggedIn();
  for (const char *sql : {"SELECT * FROM \"Booking_ClosedTimeDetails\"()", "SELECT * FROM \"LU_BookingDay_All\"()",
                          "SELECT * FROM \"LU_CalendarTheme_All\"()", "SELECT * FROM \"LU_CalendarView_All\"()"})
    EXPECT_EQ(FailureState(*stranger, S(sql)), S("42501")) << sql;
}

} // namespace application_booking
