// The booking form and the server's booking functions on a real server:
// New is never offered, the week days of a weekly booking, resources added
// through the availability search and taken back by Cancel, resources that
// cannot be removed, approvals only by the group's approvers, and the
// availability search's and the additions' refusals.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"
#include "ADODataSet.h"
#include "BookingForms.h"
#include "Connection.h"
#include "FrmBookingDetails.h"
#include "MessageService.h"
#include "RecordPicker.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// Rooms 601 (a setup for 20, group 81 approved by contact 71), 602
// (depends on 603; its own times, weekdays 8 am to 6 pm; group 81 without
// approvers) and 603. Monday 7 January 2030: booking 901 holds 601 from 9
// to 10, 902 and 907 ask for the same hour and hold nothing, 906 holds 603
// from 11 to 12. 903 is weekly on Monday, Wednesday and Friday, 904 daily,
// 905 monthly.
const char *const kBookingData = R"SQL(
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (61, 'Venue Owner');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (71, 61, 'Ann', 'Approver'), (72, 61, 'Bea', 'Booker');
INSERT INTO "LU_ResourceSetup" ("LUResourceSetupID", "LUResourceSetupDesc") VALUES (1, 'Theatre');
INSERT INTO "LU_ApprovalGroup" ("ApprovalGroupID", "ApprovalGroupDesc") VALUES (81, 'Facilities');
INSERT INTO "Resource" ("ResourceID", "ResourceName") VALUES (601, 'Room A'), (602, 'Room B'), (603, 'Room C');
INSERT INTO "ResourceSetup" ("ResourceSetupID", "ResourceID", "LUResourceSetupID", "NumberOfUser", "Cost",
                             "Description", "Default") VALUES (6011, 601, 1, 20, 100, 'Rows facing the front', true);
INSERT INTO "ResourceDepend" ("ResourceID", "DependID") VALUES (602, 603);
INSERT INTO "ResourceApprovalGroup" ("ResourceApprovalGroupID", "ResourceID", "ApprovalGroupID") VALUES
  (6101, 601, 81), (6201, 602, 81);
INSERT INTO "ResourceApproval" ("ResourceApprovalID", "ResourceApprovalGroupID", "ApproverID") VALUES (61011, 6101, 71);
SELECT "Resource_PopulateBookingTime_ByResourceID"(602);
INSERT INTO "Booking" ("BookingID", "StartDate", "EndDate", "NumberOfUser", "Recurring", "RecurringDay") VALUES
  (901, '2030-01-07 09:00', '2030-01-07 10:00', 10, 0, 0),
  (902, '2030-01-07 09:00', '2030-01-07 10:00', 10, 0, 0),
  (907, '2030-01-07 09:30', '2030-01-07 10:30', 5, 0, 0),
  (906, '2030-01-07 11:00', '2030-01-07 12:00', 5, 0, 0),
  (908, '2030-01-07 13:00', '2030-01-07 14:00', 25, 0, 0),
  (903, '2030-01-07 09:00', '2030-01-07 10:00', 0, 2, 21),
  (904, '2030-01-08 09:00', '2030-01-08 10:00', 0, 1, 0),
  (905, '2030-01-09 09:00', '2030-01-09 10:00', 0, 3, 0);
INSERT INTO "BookingResource" ("BookingResourceID", "BookingID", "ResourceID", "ResourceSetupID") VALUES
  (9011, 901, 601, 6011), (9061, 906, 603, NULL);
INSERT INTO "BookingResourceApproval" ("BookingResourceApprovalID", "BookingResourceID", "ApprovalGroupID", "StatusID")
VALUES (90111, 9011, 81, 1);
)SQL";

// Gives the tests below the bookings above, the registered forms and short ways to log in, open a
// booking and ask the server what it holds or offers. The form tests compare what the form shows
// with the tables, while the server tests leave the form out.
class BookingFrmTest : public RecordFormTest {
protected:
  // The base comes first because the data is written to the database it sets up. The data is in
  // place before a form can be opened on it.
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kBookingData));
    RegisterBookingForms();
  }
  // Goes the other way round: the form classes are taken out before the base clears up.
  void TearDown() override {
    for (const char *name : {"TBookingDetailsFrm", "TResourceDetailsFrm", "TBookingServiceDetailsFrm"})
      UnregisterFormClass(QString::fromLatin1(name));
    RecordFormTest::TearDown();
  }
  // Logs in an administrator who is the company contact given.
  void LogInAsContact(int contact) {
    // The login comes first because it yields the user's key. The contact is then written on that
    // user's row, before a test opens a form or calls the server.
    const qint64 user = LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = $1 WHERE \"UserID\" = $2"),
        {Int(contact), Int(user)});
  }
  // The callers test the result for null with ASSERT_NE, which ends the test before the pointer is
  // used.
  TBookingDetailsFrm *OpenOn(qint64 key) { return Open<TBookingDetailsFrm>(QStringLiteral("TBookingDetailsFrm"), key); }
  // The messages shown so far in one line, used mostly to explain a failed check.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // Finds the page by its widget and not by a fixed index, so the order of the tabs does not
  // matter. The caption carries the number of rows, as in "Resource (2)".
  static QString TabText(TBookingDetailsFrm &form, QWidget *page) {
    return form.DetailsPageControl->tabText(form.DetailsPageControl->indexOf(page));
  }
  // The resources a booking holds, by key.
  QString Held(int booking) const {
    // string_agg gives null over no rows, and coalesce turns that into an empty string, so a
    // booking without resources compares equal to "". Sorting by key keeps "602,603" stable.
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(\"ResourceID\"::text, ',' ORDER BY \"ResourceID\"), '') "
                                 "FROM \"BookingResource\" WHERE \"BookingID\" = $1"),
                  {Int(booking)});
  }
  // The names the availability search offers, in order.
  QString Offered(const char *start, const char *end, int people) const {
    // The times are sent as text and cast on the server. As in Held, no rows come back as an empty
    // string, so "nothing offered" can be written as "".
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(\"ResourceName\", ',' ORDER BY \"ResourceName\"), '') "
                                 "FROM \"Web_Booking_GetAvailableResource\"($1::timestamp, $2::timestamp, $3, 0)"),
                  {Text(QString::fromLatin1(start)), Text(QString::fromLatin1(end)), Int(people)});
  }
};

// ---------------------------------------------------------------- the form

// New is never offered, and the recurrence only shows, in every state.
TEST_F(BookingFrmTest, NewIsNeverOffered) {
  LogInAsContact(71);
  TBookingDetailsFrm *form = OpenOn(901);
  ASSERT_NE(form, nullptr);
  auto *recurring = form->findChild<QWidget *>(QStringLiteral("RecurringRG"));
  ASSERT_NE(recurring, nullptr);
  // The checks do not stop at the first failure, so one run names each control that was open and
  // the state it was open in.
  const auto neverOpen = [&](const char *when) {
    for (QObject *target : std::initializer_list<QObject *>{form->NewAction, form->TemplateNewBtn, recurring,
                                                            form->DayPnl}) {
      // The list holds an action and widgets, which share just QObject as a base. The cast gives
      // null for a widget, and the widget is then asked instead.
      const auto *action = qobject_cast<QAction *>(target);
      EXPECT_FALSE(action ? action->isEnabled() : qobject_cast<QWidget *>(target)->isEnabled())
          << target->objectName().toStdString() << " " << when;
    }
  };
  neverOpen("browse");
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  neverOpen("edit");
  // Cancel brings the form back to browse by another way than opening it, and the controls are set
  // again on that way, so the state is checked a third time.
  Cancel(*form);
  neverOpen("after Cancel");
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Booking - 901"));
  // Opening, editing and cancelling must pass without a message.
  EXPECT_EQ(Said(), "");
}

struct RecurrenceCase {
  const char *label;
  int booking;
  // The days ticked; null: the panel hidden and the days never read.
  const char *days;
};

class BookingRecurrenceTest : public BookingFrmTest, public ::testing::WithParamInterface<RecurrenceCase> {};

TEST_P(BookingRecurrenceTest, OnlyAWeeklyBookingShowsItsDays) {
  const RecurrenceCase &c = GetParam();
  LogInAsContact(71);
  TBookingDetailsFrm *form = OpenOn(c.booking);
  ASSERT_NE(form, nullptr);
  // isHidden tells whether the panel itself was hidden. isVisible would also be false when a
  // parent or the tab page is not on screen, and would say nothing about the recurrence.
  EXPECT_EQ(!form->DayPnl->isHidden(), c.days != nullptr);
  // The form counts its reads of the days. For a booking that is not weekly the count must stay at
  // zero, so a panel that is hidden after a needless read fails too.
  EXPECT_EQ(form->RecurringDayReads > 0, c.days != nullptr);
  if (c.days) {
    QStringList ticked;
    // The captions are collected in the order of the check boxes, so the expected text also fixes
    // that order.
    for (QCheckBox *day : form->DayCB)
      if (day->isChecked())
        ticked << day->text();
    // Booking 903 stores its days as 21, which is 1 + 4 + 16: the first, third and fifth bit,
    // counted from Monday.
    EXPECT_EQ(ticked.join(QLatin1Char(',')), QString::fromLatin1(c.days));
  }
}

INSTANTIATE_TEST_SUITE_P(Recurrences, BookingRecurrenceTest,
                         ::testing::Values(RecurrenceCase{"weekly", 903, "Monday,Wednesday,Friday"},
                                           RecurrenceCase{"daily", 904, nullptr},
                                           RecurrenceCase{"monthly", 905, nullptr},
                                           RecurrenceCase{"single", 901, nullptr}),
                         [](const auto &info) { return std::string(info.param.label); });

struct AddCase {
  const char *label;
  // Chooses how the edit ends: Save when true, Cancel when false.
  bool save;
  // The keys of the resources that booking 902 holds in the database afterwards.
  const char *held;
};

class BookingAddResourceTest : public BookingFrmTest, public ::testing::WithParamInterface<AddCase> {};

// "Add Resource" offers what is free for the booking as it stands; the two
// chosen are held in the edit, kept by Save and taken back by Cancel.
TEST_P(BookingAddResourceTest, ResourcesAddedInTheEditFollowSaveOrCancel) {
  const AddCase &c = GetParam();
  LogInAsContact(71);
  // Booking 902 asks for the hour in which 901 holds Room A, and holds nothing itself, so the tab
  // starts at 0.
  TBookingDetailsFrm *form = OpenOn(902);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(TabText(*form, form->ResourceTS), QStringLiteral("Resource (0)"));
  EXPECT_FALSE(form->AddResourceAction->isEnabled()) << "browse";
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  QStringList offered;
  // Set up before the action is triggered, because a modal dialog does not return until it is
  // closed. The handler notes the rows offered, selects all of them and presses OK while trigger
  // is still waiting.
  auto pick = OnNextModal<TPickerDlg>([&offered](TPickerDlg &d) {
    TDataSet &rows = *d.Rows();
    const int name = rows.FieldByName(u"ResourceName").Index();
    for (int row = 0; row < rows.RecordCount(); ++row)
      offered << rows.ValueAt(row, name).toString();
    d.SelectAllBtn->click();
    d.TemplateOkBtn->click();
  });
  form->AddResourceAction->trigger();
  // Room B depends on Room C, and both are free from 9 to 10. Being chosen together does not stop
  // them: one booking may hold a resource and the one it depends on.
  EXPECT_EQ(offered, QStringList({QStringLiteral("Room B"), QStringLiteral("Room C")})) << "Room A is held by 901";
  // The tab counts the two before anything is saved, so the form shows the additions within the
  // edit.
  EXPECT_EQ(TabText(*form, form->ResourceTS), QStringLiteral("Resource (2)")) << Said();
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // Held reads the table and the tab shows the form's own rows. Checking both catches a Cancel
  // that clears the form but leaves the rows on the server, or the reverse.
  EXPECT_EQ(Held(902), QString::fromLatin1(c.held));
  EXPECT_EQ(TabText(*form, form->ResourceTS), QStringLiteral("Resource (%1)").arg(c.save ? 2 : 0));
}

INSTANTIATE_TEST_SUITE_P(Ends, BookingAddResourceTest,
                         ::testing::Values(AddCase{"kept_by_save", true, "602,603"},
                                           AddCase{"taken_back_by_cancel", false, ""}),
                         [](const auto &info) { return std::string(info.param.label); });

struct RemoveCase {
  const char *label;
  bool approved;
  // The button pressed on the confirmation. The approved case gets an error instead of a question,
  // so its mrNone is not used.
  int answer;
  const char *held;
};

class BookingRemoveResourceTest : public BookingFrmTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(BookingRemoveResourceTest, AnApprovedResourceStaysAndOthersGoWhenConfirmed) {
  const RemoveCase &c = GetParam();
  // The approval is set before the form opens, so the form loads the resource as approved already.
  // Row 90111 belongs to Room A in booking 901 and starts with status 1, pending.
  if (c.approved)
    Sql(QStringLiteral("UPDATE \"BookingResourceApproval\" SET \"StatusID\" = 2 WHERE \"BookingResourceApprovalID\" = 90111"));
  LogInAsContact(71);
  TBookingDetailsFrm *form = OpenOn(901);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The expected message has to be announced before the action runs, because the answer is needed
  // while the action is still waiting for it.
  if (c.approved)
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("This Resource has already been Approved"));
  else
    messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you wish to remove this Resource?"),
                    c.answer);
  form->RemoveResourceAction->trigger();
  // All three cases save, so a resource that stays does so because it was not removed and not
  // because the edit was dropped.
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Held(901), QString::fromLatin1(c.held));
}

INSTANTIATE_TEST_SUITE_P(Removals, BookingRemoveResourceTest,
                         ::testing::Values(RemoveCase{"approved", true, mrNone, "601"},
                                           RemoveCase{"pending_confirmed", false, mrOk, ""},
                                           RemoveCase{"pending_not_confirmed", false, mrCancel, "601"}),
                         [](const auto &info) { return std::string(info.param.label); });

struct ApprovalCase {
  const char *label;
  // Contact 71 is the approver of group 81 for Room A. Contact 72 belongs to the same company but
  // approves nothing.
  int contact;
  bool taken;
};

class BookingApprovalTest : public BookingFrmTest, public ::testing::WithParamInterface<ApprovalCase> {};

// Only an approver of the row's group sets its status; the server writes
// who and when, and whether the booking is approved.
TEST_P(BookingApprovalTest, OnlyTheGroupsApproverApproves) {
  const ApprovalCase &c = GetParam();
  LogInAsContact(c.contact);
  TBookingDetailsFrm *form = OpenOn(901);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  TDataSet &approvals = *form->ResourceApprovalSP;
  // Booking 901 has one approval, so the row that is current after opening is 90111 and no search
  // is needed.
  ASSERT_EQ(approvals.RecordCount(), 1);
  // The approver is the server's to write, and the form must not let it be typed in.
  EXPECT_TRUE(approvals.FieldByName(u"ApprovedBy").ReadOnly);
  // The test writes to the form's own data set, so the change takes the same way through Save as
  // one made on the form.
  approvals.Edit();
  approvals.FieldByName(u"StatusID").SetValue(2);
  approvals.FieldByName(u"Comment").SetValue(QStringLiteral("Fine by me"));
  // A refusal by the server reaches the user as an error message during Save, so it is announced
  // before that.
  if (!c.taken)
    messages.Expect(TMsgDlgType::mtError);
  Save(*form);
  // concat_ws leaves nulls out, so a missing approver is written as '-' to keep its place.
  // "2:71:t:t" reads as approved, by contact 71, with a date, and the booking approved as well.
  // "1:-:f:f" is the row as it was loaded.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(':', a.\"StatusID\", coalesce(a.\"ApprovedBy\"::text, '-'), "
                                  "a.\"ChangeDate\" IS NOT NULL, b.\"Approved\") "
                                  "FROM \"BookingResourceApproval\" a JOIN \"BookingResource\" r USING (\"BookingResourceID\") "
                                  "JOIN \"Booking\" b ON b.\"BookingID\" = r.\"BookingID\" "
                                  "WHERE a.\"BookingResourceApprovalID\" = 90111")),
            c.taken ? QStringLiteral("2:71:t:t") : QStringLiteral("1:-:f:f"))
      << Said();
}

INSTANTIATE_TEST_SUITE_P(Approvers, BookingApprovalTest,
                         ::testing::Values(ApprovalCase{"the_groups_approver", 71, true},
                                           ApprovalCase{"another_contact", 72, false}),
                         [](const auto &info) { return std::string(info.param.label); });

// -------------------------------------------------------------- the server

struct AvailabilityCase {
  const char *label;
  const char *start;
  const char *end;
  // 0 asks for no places, so no setup is too small.
  int people;
  // Room names in alphabetical order, joined by commas.
  const char *offered;
};

class BookingAvailabilityTest : public BookingFrmTest, public ::testing::WithParamInterface<AvailabilityCase> {};

TEST_P(BookingAvailabilityTest, TheSearchOffersWhatIsFreeOpenAndLargeEnough) {
  const AvailabilityCase &c = GetParam();
  // Contact 72 approves nothing, so these results do not rest on an approver's standing.
  LogInAsContact(72);
  EXPECT_EQ(Offered(c.start, c.end, c.people), QString::fromLatin1(c.offered));
}

// Room A is held from 9 to 10: 9:30 to 10:30 overlaps it, while 10:00 to 11:00 touches its end and
// is free. Room C is held from 11 to 12, which also takes out Room B, as B depends on it. Room A's
// setup holds 20, too few for 25, while rooms without a setup have no such limit. Bookings 902,
// 907 and 908 hold no resource and so block nothing.
INSTANTIATE_TEST_SUITE_P(
    Periods, BookingAvailabilityTest,
    ::testing::Values(
        AvailabilityCase{"same_hour_as_a_booking", "2030-01-07 09:00", "2030-01-07 10:00", 0, "Room B,Room C"},
        AvailabilityCase{"overlapping_part", "2030-01-07 09:30", "2030-01-07 10:30", 0, "Room B,Room C"},
        AvailabilityCase{"touching_its_end", "2030-01-07 10:00", "2030-01-07 11:00", 0, "Room A,Room B,Room C"},
        AvailabilityCase{"what_it_depends_on_is_held", "2030-01-07 11:00", "2030-01-07 12:00", 0, "Room A"},
        AvailabilityCase{"more_people_than_the_setup_holds", "2030-01-07 13:00", "2030-01-07 14:00", 25,
                         "Room B,Room C"},
        AvailabilityCase{"outside_its_own_and_the_default_times", "2030-01-07 19:00", "2030-01-07 20:00", 0, ""},
        AvailabilityCase{"a_saturday", "2030-01-12 09:00", "2030-01-12 10:00", 0, ""}),
    [](const auto &info) { return std::string(info.param.label); });

// The week days' default times hold for the resources without times of
// their own (Room A and Room C; Room B keeps its own, weekdays 8 am to
// 6 pm) over a period within a day, and a closed time holds for every
// resource and period.
struct CalendarCase {
  const char *label;
  const char *setting; // made before the search
  const char *start;
  const char *end;
  const char *offered;
};

class BookingCalendarTest : public BookingFrmTest, public ::testing::WithParamInterface<CalendarCase> {};

TEST_P(BookingCalendarTest, TheDefaultAndClosedTimesShapeTheSearch) {
  const CalendarCase &c = GetParam();
  LogInAsContact(72);
  // Looks at the first character, so an empty text skips the change. The pointer itself must not
  // be null.
  if (*c.setting)
    Sql(QString::fromUtf8(c.setting));
  EXPECT_EQ(Offered(c.start, c.end, 0), QString::fromLatin1(c.offered));
}

// The arguments are string literals pasted into the statement, so a time brings its own SQL
// quotes, as in "'14:00'". That lets NULL be passed as well, and a day with both times null is
// closed.
#define DAY_SET(day, start, end)                                                                                       \
  "UPDATE \"LU_BookingDay\" SET \"StartTime\" = " start ", \"EndTime\" = " end " WHERE \"BookingDayID\" = " day
// The date is quoted by the macro, but the times are not, for the same reason as above. The key is
// always 1, so a test can add one closed time this way.
#define CLOSED(date, allDay, start, end)                                                                               \
  "INSERT INTO \"BookingClosedTime\" (\"BookingClosedTimeID\", \"Description\", \"CloseDate\", \"AllDay\", "        \
  "\"StartTime\", \"EndTime\") VALUES (1, 'Closed', '" date "', " allDay ", " start ", " end ")"

// With Monday opening at 14:00 by default, a search from 13:00 finds just Room B, which keeps its
// own times. 17:00 to midnight runs past the 18:00 closing, until Room B's own end is set to
// midnight. From the 7th to the 9th the default times no longer apply, so A and C are offered, but
// a closed 8th in between rules them out. Closed from 13:30 overlaps 13:00 to 14:00; closed from
// 14:00 just touches it.
INSTANTIATE_TEST_SUITE_P(
    Settings, BookingCalendarTest,
    ::testing::Values(
        CalendarCase{"within_the_default_times", "", "2030-01-07 13:00", "2030-01-07 14:00", "Room A,Room B,Room C"},
        CalendarCase{"before_a_later_default_opening", DAY_SET("1", "'14:00'", "'18:00'"), "2030-01-07 13:00",
                     "2030-01-07 14:00", "Room B"},
        CalendarCase{"a_saturday_opened_by_default", DAY_SET("6", "'09:00'", "'17:00'"), "2030-01-12 10:00",
                     "2030-01-12 11:00", "Room A,Room C"},
        CalendarCase{"a_weekday_closed_by_default", DAY_SET("1", "NULL", "NULL"), "2030-01-07 13:00",
                     "2030-01-07 14:00", "Room B"},
        CalendarCase{"until_midnight", "", "2030-01-07 17:00", "2030-01-08 00:00", ""},
        CalendarCase{"several_days", "", "2030-01-07 13:00", "2030-01-09 13:00", "Room A,Room C"},
        CalendarCase{"several_days_with_one_closed", CLOSED("2030-01-08", "true", "NULL", "NULL"), "2030-01-07 13:00",
                     "2030-01-09 13:00", ""},
        CalendarCase{"until_midnight_when_its_own_times_are",
                     "UPDATE \"ResourceBookingTime\" SET \"EndTime\" = '1899-12-31 00:00' "
                     "WHERE \"ResourceID\" = 602 AND \"BookingDayID\" = 1",
                     "2030-01-07 17:00", "2030-01-08 00:00", "Room B"},
        CalendarCase{"a_closed_day", CLOSED("2030-01-07", "true", "NULL", "NULL"), "2030-01-07 13:00",
                     "2030-01-07 14:00", ""},
        CalendarCase{"a_closed_part_of_the_day", CLOSED("2030-01-07", "false", "'13:30'", "'15:00'"),
                     "2030-01-07 13:00", "2030-01-07 14:00", ""},
        CalendarCase{"touching_a_closed_part", CLOSED("2030-01-07", "false", "'14:00'", "'15:00'"),
                     "2030-01-07 13:00", "2030-01-07 14:00", "Room A,Room B,Room C"},
        CalendarCase{"another_day_closed", CLOSED("2030-01-08", "true", "NULL", "NULL"), "2030-01-07 13:00",
                     "2030-01-07 14:00", "Room A,Room B,Room C"}),
    [](const auto &info) { return std::string(info.param.label); });

#undef DAY_SET
#undef CLOSED

// A resource is not added to a booking on a closed day, and "Customise
// Available Time" starts a resource's own times from the default times.
TEST_F(BookingFrmTest, AClosedDayRefusesAResourceAndOwnTimesStartFromTheDefaults) {
  LogInAsContact(72);
  // Closes the whole Monday on which booking 902 lies.
  Sql(QStringLiteral("INSERT INTO \"BookingClosedTime\" (\"BookingClosedTimeID\", \"CloseDate\", \"AllDay\") "
                     "VALUES (1, '2030-01-07', true)"));
  // Room C is free from 9 to 10 that day, as 906 holds it from 11 to 12, so the closed day is what
  // refuses it. 23P01 is PostgreSQL's state for an exclusion violation.
  EXPECT_EQ(FailureState(*MainDM->ADOConnection, QStringLiteral("SELECT \"Web_Booking_AddResouceToBooking\"(902, 603)")),
            QStringLiteral("23P01"));
  // Held gives an empty string for no resources, and Qt compares a null QString as equal to that.
  EXPECT_EQ(Held(902), QString());
  // Tuesday is closed and Saturday gets shorter hours, so the copied times differ from plain
  // weekdays from 8 to 18 and show that the current defaults are used.
  Sql(QStringLiteral("UPDATE \"LU_BookingDay\" SET \"StartTime\" = NULL, \"EndTime\" = NULL WHERE \"BookingDayID\" = 2"));
  Sql(QStringLiteral("UPDATE \"LU_BookingDay\" SET \"StartTime\" = '09:00', \"EndTime\" = '13:00' "
                     "WHERE \"BookingDayID\" = 6"));
  // Room A is used because it has no times of its own yet; Room B got its times when the data was
  // loaded.
  EXPECT_EQ(FailureState(*MainDM->ADOConnection,
                         QStringLiteral("SELECT \"Resource_PopulateBookingTime_ByResourceID\"(601)")),
            QString());
  // Tuesday must have no row at all: concat passes over nulls, so a row with empty times would
  // still show up as "2 -". Saturday, day 6, carries the hours set above.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat(\"BookingDayID\", ' ', to_char(\"StartTime\", 'HH24:MI'), '-', "
                                  "to_char(\"EndTime\", 'HH24:MI')), ',' ORDER BY \"BookingDayID\") "
                                  "FROM \"ResourceBookingTime\" WHERE \"ResourceID\" = 601")),
            QStringLiteral("1 08:00-18:00,3 08:00-18:00,4 08:00-18:00,5 08:00-18:00,6 09:00-13:00"));
}

struct HeldCase {
  const char *label;
  const char *change; // by the logged-in user, through the server's writer
  const char *start;
  const char *end;
  const char *offered;
};

class BookingHeldPeriodTest : public BookingFrmTest, public ::testing::WithParamInterface<HeldCase> {};

// The search finds a resource's bookings by the period each booked
// resource holds: it follows its booking when the booking moves, is
// cancelled or made inactive, and a client cannot write it.
TEST_P(BookingHeldPeriodTest, TheSearchFollowsTheBookingsPeriod) {
  const HeldCase &c = GetParam();
  LogInAsContact(72);
  // The change has to go through in all five cases, also where a client writes the held period
  // itself. That write is not refused; the check is that it has no effect on the search.
  EXPECT_EQ(FailureState(*MainDM->ADOConnection, QString::fromUtf8(c.change)), QString());
  EXPECT_EQ(Offered(c.start, c.end, 0), QString::fromLatin1(c.offered));
}

// Builds a call of the server's row writer for booking 901. Columns and values are lists of quoted
// literals that must match in number and order. The empty arrays carry a type because PostgreSQL
// cannot tell the type of a bare ARRAY[].
#define BOOKING_901_SET(columns, values)                                                                               \
  "SELECT * FROM \"sa_Row_Update\"('Booking', ARRAY['BookingID'], ARRAY['901'], ARRAY[" columns "], ARRAY[" values   \
  "], ARRAY[]::varchar[], ARRAY[]::text[], ARRAY[]::varchar[])"

// Booking 901 holds Room A from 9 to 10. Cancelled, inactive or moved to 15:00, it frees the room
// at 9, and the move takes the room at 15:00 instead. In the last case the client asks for a
// period in 2031; had that been stored, Room A would be offered at 9, so its absence shows that
// the booking's own hour still counts.
INSTANTIATE_TEST_SUITE_P(
    Holds, BookingHeldPeriodTest,
    ::testing::Values(
        HeldCase{"cancelled", BOOKING_901_SET("'CancelledDate'", "'2030-01-01 12:00'"), "2030-01-07 09:00",
                 "2030-01-07 10:00", "Room A,Room B,Room C"},
        HeldCase{"made_inactive", BOOKING_901_SET("'InActive'", "'true'"), "2030-01-07 09:00", "2030-01-07 10:00",
                 "Room A,Room B,Room C"},
        HeldCase{"moved_away_from_the_hour", BOOKING_901_SET("'StartDate', 'EndDate'", "'2030-01-07 15:00', '2030-01-07 16:00'"),
                 "2030-01-07 09:00", "2030-01-07 10:00", "Room A,Room B,Room C"},
        HeldCase{"moved_onto_the_hour", BOOKING_901_SET("'StartDate', 'EndDate'", "'2030-01-07 15:00', '2030-01-07 16:00'"),
                 "2030-01-07 15:00", "2030-01-07 16:00", "Room B,Room C"},
        HeldCase{"period_written_by_a_client",
                 "SELECT * FROM \"sa_Row_Update\"('BookingResource', ARRAY['BookingResourceID'], ARRAY['9011'], "
                 "ARRAY['HeldFrom', 'HeldUntil'], ARRAY['2031-01-01 09:00', '2031-01-01 10:00'], "
                 "ARRAY[]::varchar[], ARRAY[]::text[], ARRAY[]::varchar[])",
                 "2030-01-07 09:00", "2030-01-07 10:00", "Room B,Room C"}),
    [](const auto &info) { return std::string(info.param.label); });

#undef BOOKING_901_SET

struct AddRefusalCase {
  const char *label;
  const char *sql;
  // Whether the statement goes through. The kind of refusal is not checked, but its state is
  // printed when the result differs.
  bool taken;
};

class BookingAddRefusalTest : public BookingFrmTest, public ::testing::WithParamInterface<AddRefusalCase> {};

// A resource is never held by two bookings at once, a booking ends after it
// starts, and a resource takes no more people than its setups hold.
TEST_P(BookingAddRefusalTest, TheServerRefusesWhatCannotBeBooked) {
  const AddRefusalCase &c = GetParam();
  LogInAsContact(72);
  // Counted over the whole table, so a row left behind under another booking would be noticed too.
  const QString before = Scalar(QStringLiteral("SELECT count(*) FROM \"BookingResource\""));
  const QString failure = FailureState(*MainDM->ADOConnection, QString::fromUtf8(c.sql));
  EXPECT_EQ(failure.isEmpty(), c.taken) << failure.toStdString();
  if (!c.taken)
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"BookingResource\"")), before) << "nothing half-saved";
}

// Booking 902 asks for the same hour as 901, and 907 overlaps half of it. The direct insert does
// not go through the function, so the table itself has to refuse it. Booking 908 brings 25 people
// to a room set up for 20. Room B is free at 9 because Room C, which it depends on, is held from
// 11.
INSTANTIATE_TEST_SUITE_P(
    Additions, BookingAddRefusalTest,
    ::testing::Values(
        AddRefusalCase{"second_booking_of_a_held_resource", "SELECT \"Web_Booking_AddResouceToBooking\"(902, 601)", false},
        AddRefusalCase{"third_booking_of_a_held_resource", "SELECT \"Web_Booking_AddResouceToBooking\"(907, 601)", false},
        AddRefusalCase{"held_resource_written_directly",
                       "INSERT INTO \"BookingResource\" (\"BookingResourceID\", \"BookingID\", \"ResourceID\") "
                       "VALUES (9021, 902, 601)",
                       false},
        AddRefusalCase{"more_people_than_it_holds", "SELECT \"Web_Booking_AddResouceToBooking\"(908, 601)", false},
        AddRefusalCase{"held_twice_by_one_booking", "SELECT \"Web_Booking_AddResouceToBooking\"(901, 601)", false},
        AddRefusalCase{"a_free_resource", "SELECT \"Web_Booking_AddResouceToBooking\"(902, 602)", true},
        AddRefusalCase{"end_before_start",
                       "SELECT \"Web_Booking_GetAvailableResource\"('2030-01-07 10:00', '2030-01-07 09:00', 0, 0)",
                       false}),
    [](const auto &info) { return std::string(info.param.label); });

// Moving a booking onto another's hour with a resource both hold is
// refused; the server writes a free resource's approvals.
TEST_F(BookingFrmTest, AddedResourcesGetPendingApprovalsAndBookingsCannotBeMovedOntoAClash) {
  LogInAsContact(72);
  // Room A is free from 11 to 12, so 906 can take it. From here on 901 and 906 both hold Room A,
  // at different hours, which the move below needs for its clash.
  Sql(QStringLiteral("SELECT \"Web_Booking_AddResouceToBooking\"(906, 601)"));
  // Nobody wrote this approval by hand: group 81 comes from Room A's approval group, and status 1
  // is pending.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(a.\"ApprovalGroupID\" || ':' || a.\"StatusID\", ',') "
                                  "FROM \"BookingResourceApproval\" a JOIN \"BookingResource\" r USING (\"BookingResourceID\") "
                                  "WHERE r.\"BookingID\" = 906 AND r.\"ResourceID\" = 601")),
            QStringLiteral("81:1"));
  // The new hour is 901's, and both bookings hold Room A. The change goes through the row writer
  // as the logged-in user, the way a client would send it.
  EXPECT_FALSE(FailureState(*MainDM->ADOConnection,
                            QStringLiteral("SELECT * FROM \"sa_Row_Update\"('Booking', ARRAY['BookingID'], ARRAY['906'], "
                                           "ARRAY['StartDate', 'EndDate'], ARRAY['2030-01-07 09:00', '2030-01-07 10:00'], "
                                           "ARRAY[]::varchar[], ARRAY[]::text[], ARRAY[]::varchar[])"))
                   .isEmpty());
  // The booking must keep its old start, so the refusal undoes the change of the booking row and
  // not just that of its resources.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"StartDate\"::text FROM \"Booking\" WHERE \"BookingID\" = 906")),
            QStringLiteral("2030-01-07 11:00:00"));
}

// Users without the booking form's rights change no booking; sessions that
// have not logged in read none.
TEST_F(BookingFrmTest, TheServerRefusesUsersWithoutTheRightAndSessionsNotLoggedIn) {
  // The list names the form whose rights this user lacks. The user is logged in, unlike the
  // session further down.
  const std::unique_ptr<TADOConnection> denied =
      OrdinaryClient(QStringLiteral("dora"), QStringLiteral("Secret-1"), {QStringLiteral("TBookingDetailsFrm")});
  // Adding by function, deleting by function and a plain insert are tried in turn. Room B is free
  // for 902 at that hour, so the first call would succeed for a user with the right, and its
  // refusal comes from the missing one.
  for (const char *sql : {"SELECT \"Web_Booking_AddResouceToBooking\"(902, 602)",
                          "SELECT \"BookingResource_Delete_ByBookingResourceID\"(9011)",
                          "INSERT INTO \"BookingItinerary\" (\"BookingItineraryID\", \"BookingID\") VALUES (1, 901)"})
    EXPECT_FALSE(FailureState(*denied, QString::fromUtf8(sql)).isEmpty()) << sql;
  // These calls only read, and a session without a login must get an error from them and not an
  // empty result.
  const std::unique_ptr<TADOConnection> stranger = ClientNotLoggedIn();
  for (const char *sql : {"SELECT * FROM \"Booking_Details_ByBookingID\"(901)",
                          "SELECT * FROM \"Web_Booking_GetAvailableResource\"('2030-01-07 09:00', '2030-01-07 10:00', 0, 0)",
                          "SELECT * FROM \"Booking_GetRecurringDayField\"(21::smallint)"})
    EXPECT_FALSE(FailureState(*stranger, QString::fromUtf8(sql)).isEmpty()) << sql;
  // Neither the addition nor the deletion tried above has left a trace: 902 still holds nothing
  // and 901 still has Room A.
  EXPECT_EQ(Held(902), QString());
  EXPECT_EQ(Held(901), QStringLiteral("601"));
}

} // namespace
