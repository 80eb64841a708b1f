// The site form's authorisations, service dates, attendance and job
// notifications: recurrences turned into a site's service dates on the
// server, and the pages' rows kept in the site's edit.

#include "../core/ModalDriver.h"
#include "ChildList.h"
#include "DateEdit.h"
#include "DlgEditBuildingLevelRoom.h"
#include "DlgPostCodeSelect.h"
#include "DlgSchedule.h"
#include "DlgSelectSpace.h"
#include "FrmCompanyDetails.h"
#include "LookupComboBox.h"
#include "FrmSiteDetails.h"
#include "RecordFormFixture.h"
#include "SiteAuthorisationPage.h"
#include "NotificationsView.h"
#include "SiteSchedulePage.h"

#include "ADODataSet.h"
#include "DMMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

namespace {

// Site 801 starts without schedule dates, so whatever a test finds there was made during that
// test. The one date of site 802 is a control that the recurrences of 801 must leave alone.
const char *const kOperationSites = R"SQL(
INSERT INTO "Site" ("SiteID", "SiteName") VALUES (801, 'North Depot'), (802, 'Empty Yard');
INSERT INTO "LU_AuthorisationType" ("AuthorisationTypeID", "AuthorisationTypeDesc") VALUES
  (71, 'Working at Heights'), (72, 'Confined Spaces');
INSERT INTO "SiteScheduleDate" ("SiteScheduleDateID", "SiteID", "ScheduleDate") VALUES (901, 802, '2024-05-01');
)SQL";

class SiteOperationsTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kOperationSites));
    RegisterSiteForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TSiteDetailsFrm"));
    RecordFormTest::TearDown();
  }
  TSiteDetailsFrm *OpenOn(int siteId) { return Open<TSiteDetailsFrm>(QStringLiteral("TSiteDetailsFrm"), siteId); }
  QStringList ScheduleDates(int siteId) const {
    // string_agg over no rows gives null, which coalesce turns into an empty string; the ORDER BY
    // lets tests compare lists in date order.
    const QString dates = Scalar(QStringLiteral("SELECT coalesce(string_agg(\"ScheduleDate\"::text, ',' ORDER BY "
                                                "\"ScheduleDate\"), '') FROM \"SiteScheduleDate\" WHERE \"SiteID\" = %1")
                                     .arg(siteId));
    // Splitting an empty string would give a list of one empty string, which is not equal to an
    // empty QStringList.
    return dates.isEmpty() ? QStringList() : dates.split(QLatin1Char(','));
  }
  static QString TabText(TSiteDetailsFrm *form, const char *page) {
    QWidget *widget = form->findChild<QWidget *>(QString::fromLatin1(page));
    return form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(widget));
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// --- recurrences through the site's function ---------------------------------------

struct Recurrence {
  // One of the frequencies below; it decides how recurSub is read.
  int freq;
  // Every how many days, weeks or months; the server refuses less than 1.
  int recur;
  // Weekly: the chosen days as bits, so Monday and Wednesday are 1 | 4 = 5. Monthly: the day of
  // the month, or with option set a position such as Last. The daily cases pass 0.
  int recurSub;
  // Matters for the monthly cases here: true picks a day by position and kind, false by its
  // number.
  bool option;
  // The kind of day that the position counts, used together with option; 0 elsewhere.
  int subFreq;
  const char *start;
  const char *end; // null: no end date
};

struct ScheduleCase {
  const char *label;
  Recurrence r;
  QStringList dates;
};

// These numbers go to the server as they are, so they must stay equal to what its function takes.
enum { Daily = 0, Weekly = 1, Monthly = 2 };
enum { Mon = 1, Wed = 4 };
enum { Last = 4 };
// Monday to Friday: the last one of March 2024 is Friday the 29th, since the 30th and 31st are a
// weekend.
enum { KindWeekday = 8 };

class SiteScheduleDates : public SiteOperationsTest, public ::testing::WithParamInterface<ScheduleCase> {
protected:
  void Populate(int siteId, const Recurrence &r) {
    // A missing date becomes SQL NULL rather than an empty string, which the cast to date would
    // reject.
    const auto date = [](const char *text) { return text ? SqlParam::Text(QByteArray(text)) : SqlParam::Null(); };
    // Values travel as text, so each placeholder is cast to its type. Named arguments tie each
    // value to its parameter whatever their order in the function.
    dm->ADOConnection->Exec(
        QStringLiteral("SELECT \"Site_PopulateScheduleDate_BySchedule\"(\"SiteID\" => $1::integer, "
                       "\"Freq\" => $2::integer, \"Recur\" => $3::integer, \"RecurSub\" => $4::integer, "
                       "\"RecurSubOption\" => $5::boolean, \"RecurSubFreq\" => $6::integer, "
                       "\"StartDate\" => $7::date, \"EndDate\" => $8::date)"),
        {SqlParam::Text(QByteArray::number(siteId)), SqlParam::Text(QByteArray::number(r.freq)),
         SqlParam::Text(QByteArray::number(r.recur)), SqlParam::Text(QByteArray::number(r.recurSub)),
         SqlParam::Text(r.option ? "true" : "false"), SqlParam::Text(QByteArray::number(r.subFreq)), date(r.start),
         date(r.end)});
  }
};

TEST_P(SiteScheduleDates, AreTheDaysOfTheRecurrenceOnceEach) {
  Populate(801, GetParam().r);
  EXPECT_EQ(ScheduleDates(801), GetParam().dates);
  // The same recurrence again adds nothing; other sites keep theirs.
  Populate(801, GetParam().r);
  EXPECT_EQ(ScheduleDates(801), GetParam().dates);
  EXPECT_EQ(ScheduleDates(802), QStringList{"2024-05-01"});
}

// Weekly, from Monday 4 to Sunday 17 March: two weeks with two days each, 4 dates. Day 31 falls
// back to the month's last day, so February 2023 gives the 28th and April the 30th. Every second
// day from 1 March ends on the 7th, so the end date itself counts. Three-monthly from 15 January
// 2024 stops at 15 October, because the next date, 15 January 2025, lies beyond the first year.
INSTANTIATE_TEST_SUITE_P(
    Recurrences, SiteScheduleDates,
    ::testing::Values(
        // 2024-03-04 is a Monday.
        ScheduleCase{"WeeklyMondayWednesdayOverTwoWeeks",
                     {Weekly, 1, Mon | Wed, false, 0, "2024-03-04", "2024-03-17"},
                     {"2024-03-04", "2024-03-06", "2024-03-11", "2024-03-13"}},
        ScheduleCase{"MonthlyOnTheLastWeekday",
                     {Monthly, 1, Last, true, KindWeekday, "2024-01-01", "2024-03-31"},
                     {"2024-01-31", "2024-02-29", "2024-03-29"}},
        ScheduleCase{"Day31InShortMonths",
                     {Monthly, 1, 31, false, 0, "2023-01-01", "2023-04-30"},
                     {"2023-01-31", "2023-02-28", "2023-03-31", "2023-04-30"}},
        ScheduleCase{"EveryOtherDayToTheEndDate",
                     {Daily, 2, 0, false, 0, "2024-03-01", "2024-03-07"},
                     {"2024-03-01", "2024-03-03", "2024-03-05", "2024-03-07"}},
        // Without an end date the first year is made.
        ScheduleCase{"QuarterlyWithoutAnEndDate",
                     {Monthly, 3, 15, false, 0, "2024-01-15", nullptr},
                     {"2024-01-15", "2024-04-15", "2024-07-15", "2024-10-15"}}),
    [](const auto &info) { return std::string(info.param.label); });

struct RefusedCase {
  const char *label;
  Recurrence r;
  const char *message;
};

class RefusedRecurrences : public SiteOperationsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRecurrences, AddNothing) {
  const Recurrence &r = GetParam().r;
  try {
    // Arguments go by position here, with false and 0 fixed for the option and its kind. The end
    // date is passed as text without a null check, so each case needs one.
    dm->ADOConnection->Exec(
        QStringLiteral("SELECT \"Site_PopulateScheduleDate_BySchedule\"(801, $1::integer, $2::integer, $3::integer, "
                       "false, 0, $4::date, $5::date)"),
        {SqlParam::Text(QByteArray::number(r.freq)), SqlParam::Text(QByteArray::number(r.recur)),
         SqlParam::Text(QByteArray::number(r.recurSub)), SqlParam::Text(r.start), SqlParam::Text(r.end)});
    // Reached only if Exec did not throw; without it, a recurrence that was accepted but made no
    // dates would pass unnoticed.
    ADD_FAILURE() << "the recurrence was taken";
  } catch (const std::exception &e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(GetParam().message))) << e.what();
  }
  EXPECT_EQ(ScheduleDates(801), QStringList());
}

// Each case breaks one rule only, so it is clear which check answers: the negative interval, for
// instance, has a valid day 5 and a start before its end. The unit in the message follows the
// frequency, day(s) for Daily and month(s) for Monthly.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedRecurrences,
    ::testing::Values(RefusedCase{"EndBeforeStart",
                                  {Daily, 1, 0, false, 0, "2024-03-10", "2024-03-01"},
                                  "The end date of the schedule is before its start date."},
                      RefusedCase{"ZeroInterval",
                                  {Daily, 0, 0, false, 0, "2024-03-01", "2024-03-10"},
                                  "The schedule must recur every 1 day(s) or more."},
                      RefusedCase{"NegativeInterval",
                                  {Monthly, -2, 5, false, 0, "2024-03-01", "2024-09-10"},
                                  "The schedule must recur every 1 month(s) or more."},
                      RefusedCase{"WeeklyWithoutADay",
                                  {Weekly, 1, 0, false, 0, "2024-03-01", "2024-03-10"},
                                  "Please tick at least one day of the week."}),
    [](const auto &info) { return std::string(info.param.label); });

// --- the pages on the form --------------------------------------------------------

TEST_F(SiteOperationsTest, ARecurrenceEnteredInTheEditorFillsTheListInTheSitesEdit) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteSchedulePage *page = form->SchedulePage;
  EXPECT_EQ(page->ScheduleEndDatePicker->Date(), QDate::currentDate().addDays(364));
  EXPECT_FALSE(page->NewScheduleDateAction->isEnabled());
  page->ScheduleStartDatePicker->SetDate(QDate(2024, 3, 1));
  page->ScheduleEndDatePicker->SetDate(QDate(2024, 3, 31));
  page->LoadScheduleDates();
  EXPECT_EQ(TabText(form, "ScheduleDateTS"), QStringLiteral("Schedule Date (0)"));

  const auto enterMondaysAndWednesdays = [&] {
    // The answer is prepared first because trigger() does not return until the editor closes. The
    // driver is held in a local so that it lasts until then.
    const auto driver = OnNextModal<TScheduleDlg>([](TScheduleDlg &editor) {
      // Index 1 is weekly; checks 0 and 2 are Monday and Wednesday, giving 4, 6, 11 and 13 March.
      editor.FrequencyCmb->setCurrentIndex(1);
      editor.WeeklyChecks[0]->setChecked(true);
      editor.WeeklyChecks[2]->setChecked(true);
      editor.DurationStartDTP->SetDate(QDate(2024, 3, 4));
      editor.DurEndCheck->setChecked(true);
      editor.DurationEndDTP->SetDate(QDate(2024, 3, 17));
      editor.TemplateOkBtn->click();
    });
    page->NewScheduleDateAction->trigger();
  };
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  enterMondaysAndWednesdays();
  EXPECT_EQ(TabText(form, "ScheduleDateTS"), QStringLiteral("Schedule Date (4)"));
  Cancel(*form);
  EXPECT_EQ(ScheduleDates(801), QStringList());
  EXPECT_EQ(TabText(form, "ScheduleDateTS"), QStringLiteral("Schedule Date (0)"));

  Edit(*form);
  enterMondaysAndWednesdays();
  // One date goes again, after the question.
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you would like to delete the selected "
                                                              "schedule date?"),
                  mrYes);
  // Takes out the selected date, which is 4 March: the other three are found after Save.
  page->RemoveScheduleDateAction->trigger();
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(ScheduleDates(801), QStringList({"2024-03-06", "2024-03-11", "2024-03-13"}));
  EXPECT_EQ(TabText(form, "ScheduleDateTS"), QStringLiteral("Schedule Date (3)"));
}

// A recurrence the server refuses leaves the editor open on its message,
// with what was entered; corrected there, it fills the list.
TEST_F(SiteOperationsTest, ARefusedRecurrenceKeepsTheEditorOpenWithWhatWasEntered) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteSchedulePage *page = form->SchedulePage;
  page->ScheduleStartDatePicker->SetDate(QDate(2024, 3, 1));
  page->ScheduleEndDatePicker->SetDate(QDate(2024, 3, 31));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // Noted inside the driver and checked after trigger(), since the editor is closed by then.
  bool stayedOpen = false;
  QDate startKept;
  const auto driver = OnNextModal<TScheduleDlg>([&](TScheduleDlg &editor) {
    editor.FrequencyCmb->setCurrentIndex(1);
    editor.DurationStartDTP->SetDate(QDate(2024, 3, 4));
    editor.DurEndCheck->setChecked(true);
    editor.DurationEndDTP->SetDate(QDate(2024, 3, 17));
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("Please tick at least one day of the week."));
    // No day is ticked, so the recurrence is refused and this click returns with the editor still
    // open; the lines after it work on the same dialog.
    editor.TemplateOkBtn->click();
    stayedOpen = editor.isVisible();
    startKept = editor.DurationStartDTP->Date();
    editor.WeeklyChecks[0]->setChecked(true);
    // With Monday alone ticked the dates are 4 and 11 March, as the 18th is past the end.
    editor.TemplateOkBtn->click();
  });
  page->NewScheduleDateAction->trigger();
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(startKept, QDate(2024, 3, 4));
  EXPECT_EQ(TabText(form, "ScheduleDateTS"), QStringLiteral("Schedule Date (2)"));
  // The refusal was a server error in the middle of the site's edit. PostgreSQL rejects later
  // statements of a transaction after an error unless it is rolled back to a savepoint, so a Save
  // that keeps both dates shows that the edit came through it.
  Save(*form);
  EXPECT_EQ(ScheduleDates(801), QStringList({"2024-03-04", "2024-03-11"})) << Said();
}

// Three edits in a row on one open form: an addition cancelled, an addition saved, then a removal.
// The count is over the whole table, which the seed leaves empty.
TEST_F(SiteOperationsTest, AuthorisationsAreKeptWithTheSiteAndGoAfterTheQuestion) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  TSiteAuthorisationPage *page = form->AuthorisationPage;
  EXPECT_EQ(page->Authorisations->NewAction->objectName(), QStringLiteral("AddAuthorisationAction"));
  EXPECT_EQ(page->Authorisations->DeleteAction->objectName(), QStringLiteral("RemoveAuthorisationAction"));
  EXPECT_EQ(TabText(form, "AuthorisationTS"), QStringLiteral("Authorisation (0)"));
  const auto count = [this] { return Scalar(QStringLiteral("SELECT count(*) FROM \"SiteAuthorisation\"")); };

  Edit(*form);
  page->Authorisations->NewAction->trigger();
  page->SiteAuthorisationSP->FieldByName(u"AuthorisationTypeID").SetValue(71);
  Cancel(*form);
  EXPECT_EQ(count(), QStringLiteral("0"));

  Edit(*form);
  page->Authorisations->NewAction->trigger();
  page->SiteAuthorisationSP->FieldByName(u"AuthorisationTypeID").SetValue(72);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // The test never sets SiteID, so 801 here shows that the new row took it from the form's site.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SiteID\" || ':' || \"AuthorisationTypeID\" FROM \"SiteAuthorisation\"")),
            QStringLiteral("801:72"));
  EXPECT_EQ(TabText(form, "AuthorisationTS"), QStringLiteral("Authorisation (1)"));

  Edit(*form);
  // No must leave the row in place, or the second trigger below would have nothing to ask about.
  messages.Expect(QStringLiteral("Are you sure you want to delete this site authorisation?"), mrNo);
  page->Authorisations->DeleteAction->trigger();
  messages.Expect(QStringLiteral("Are you sure you want to delete this site authorisation?"), mrYes);
  page->Authorisations->DeleteAction->trigger();
  Save(*form);
  EXPECT_EQ(count(), QStringLiteral("0")) << Said();
}

// Attendance and notifications come from the jobs; before those exist the
// pages are empty, and say so in their captions.
TEST_F(SiteOperationsTest, AttendanceAndNotificationsAreEmptyBeforeTheJobsExist) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(TabText(form, "AttendanceTS"), QStringLiteral("Attendance (0)"));
  EXPECT_EQ(TabText(form, "NotificationTS"), QStringLiteral("Notifications (0)"));
  TNotificationsView *notifications = form->NotificationPage;
  // The list stays closed until its page comes to the front, which the tab change below brings
  // about.
  EXPECT_FALSE(notifications->JobNotificationSP->Active());
  form->DetailsPageControl->setCurrentWidget(notifications->TabPage());
  ASSERT_TRUE(notifications->JobNotificationSP->Active());
  EXPECT_TRUE(notifications->JobNotificationSP->IsEmpty());
  // There is no row 0, so the call must do nothing: no popup and no message.
  notifications->OpenCell(0, QStringLiteral("NoOfRecipients"));
  EXPECT_FALSE(notifications->RecipientsPopup->isVisible());
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// --- links of the site's details ------------------------------------------------------

const char *const kLinks = R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (501, 'Harbour Owners');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (601, 501, 'Olga', 'Ray'), (602, 501, 'Piet', 'Sand');
UPDATE "Site" SET "OwnerCompanyID" = 501, "OwnerContactID" = 602, "PMCompanyID" = 501 WHERE "SiteID" = 801;
INSERT INTO "LU_State" ("StateID", "StateCode", "StateDesc") VALUES (1, 'NSW', 'New South Wales'), (2, 'VIC', 'Victoria');
INSERT INTO "Postcode" ("Postcode", "Suburb", "State") VALUES ('3000', 'Melbourne', 'VIC'), ('2000', 'Sydney', 'NSW');
INSERT INTO "VQN_Space" ("SpaceID", "SpaceName") VALUES (5001, 'Atrium'), (5002, 'Boardroom');
)SQL";

// Adds what the site's links lead to. Company 501 is both owner and PM company of site 801 and has
// two contacts; the owner's contact is 602, the second, so that opening at the first one would be
// noticed.
class SiteLinksTest : public SiteOperationsTest {
protected:
  void SetUp() override {
    // The base goes first because the script updates site 801, which the base's seed creates; the
    // other way round the UPDATE would change no row.
    SiteOperationsTest::SetUp();
    Sql(QString::fromUtf8(kLinks));
    // The site form opens the company form by its registered name.
    RegisterCompanyForms();
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TCompanyDetailsFrm"));
    SiteOperationsTest::TearDown();
  }
};

TEST_F(SiteLinksTest, TheContactLabelOpensTheOwnersCompanyAtThatContact) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  auto *label = form->findChild<QLabel *>(QStringLiteral("OwnerContactLbl"));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->font().underline());
  QTest::mouseClick(label, Qt::LeftButton);
  TCompanyDetailsFrm *company = nullptr;
  // The company form opens as a window of its own, so it is looked for among the top-level widgets
  // instead of the site form's children.
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (auto *opened = qobject_cast<TCompanyDetailsFrm *>(widget))
      company = opened;
  ASSERT_NE(company, nullptr) << Said();
  EXPECT_EQ(company->PrimaryID, 501);
  EXPECT_EQ(company->CompanyContactSP->FieldByName(u"CompanyContactID").AsInteger(), 602);
  company->close();
}

TEST_F(SiteLinksTest, ThePostcodePickerFillsSuburbPostcodeAndTheStateFromItsCode) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  {
    auto answer = OnNextModal<TPostCodeSelectDlg>([](TPostCodeSelectDlg &d) {
      d.PostcodeSP->Locate(QStringLiteral("Suburb"), QStringLiteral("Melbourne"));
      d.accept();
    });
    form->findChild<QPushButton *>(QStringLiteral("PickSitePostcodeBtn"))->click();
  }
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // The postcode row names its state as 'VIC' while the site stores a StateID: VIC is state 2,
  // hence the last part of the expected text. concat_ws leaves out nulls, so a field not filled
  // would shorten it.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('|', \"Suburb\", \"PostCode\", \"StateID\") FROM \"Site\" "
                                  "WHERE \"SiteID\" = 801")),
            QStringLiteral("Melbourne|3000|2"));
}

TEST_F(SiteLinksTest, ChoosingThePMContactGivesTheLeasesToItOnSave) {
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  auto *contact = form->findChild<TLookupComboBox *>(QStringLiteral("PMContactLookup"));
  form->SiteDetailsSP->Edit();
  form->SiteDetailsSP->FieldByName(u"PMContactID").SetValue(601);
  // The field is set and the signal sent by hand instead of picking from the lookup's list; the
  // form's changed mark is checked right after both.
  Q_EMIT contact->keyValueChosen(601);
  EXPECT_TRUE(form->PMContactChanged());
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_FALSE(form->PMContactChanged());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PMContactID\" FROM \"Site\" WHERE \"SiteID\" = 801")),
            QStringLiteral("601"));
}

TEST_F(SiteLinksTest, SpacesAreLinkedOnlyWhereTheProductIsUsed) {
  {
    TSiteDetailsFrm *form = OpenOn(801);
    ASSERT_NE(form, nullptr);
    for (const char *name : {"VQNSiteLbl", "VQNSiteSpaceDlgPnl", "VQNRoomSpaceDlgPnl"})
      EXPECT_FALSE(form->findChild<QWidget *>(QString::fromLatin1(name))->isVisibleTo(form)) << name;
    form->close();
  }
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"VQNClientID\" = 'C1'"));
  // Must come between the UPDATE and the next opening, so that the new form goes by the changed
  // option and not by a remembered one.
  dm->ForgetProgramOptions();
  TSiteDetailsFrm *form = OpenOn(801);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->findChild<QWidget *>(QStringLiteral("VQNSiteLbl"))->isVisibleTo(form));
  Edit(*form);
  {
    auto answer = OnNextModal<TSelectSpaceDlg>([](TSelectSpaceDlg &d) {
      // Boardroom is space 5002, the second row, so the stored VQNID cannot come from merely
      // accepting the first.
      d.SpaceSP->Locate(QStringLiteral("SpaceName"), QStringLiteral("Boardroom"));
      d.accept();
    });
    form->findChild<QPushButton *>(QStringLiteral("VQNSiteSpaceDlgBtn"))->click();
  }
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"VQNID\" FROM \"Site\" WHERE \"SiteID\" = 801")), QStringLiteral("5002"));
  Sql(QStringLiteral("DELETE FROM \"VQN_Space\""));
  // No driver is waiting here, so with no spaces left the dialog must return by itself, with 0 for
  // none.
  EXPECT_EQ(TSelectSpaceDlg().GetSpaceID(), 0);
}

TEST_F(SiteOperationsTest, TheBuildingEditorShowsItsColumnsAtTheirWidths) {
  // Alpha has a level and Beta has none, so stepping to Beta and back empties and refills the
  // level grid before the widths are read.
  Sql(QStringLiteral("INSERT INTO \"SiteBuilding\" (\"SiteBuildingID\", \"SiteID\", \"BuildingName\") "
                     "VALUES (811, 801, 'Alpha'), (812, 801, 'Beta');"
                     "INSERT INTO \"SiteBuildingLevel\" (\"SiteBuildingLevelID\", \"SiteBuildingID\", \"LevelNo\") "
                     "VALUES (821, 811, 'G')"));
  TEditBuildingLevelRoomDlg dialog;
  dialog.OpenSite(dm->ADOConnection, 801);
  dialog.show();
  QApplication::processEvents();
  // Moving between buildings and levels reads their children again.
  dialog.BuildingSP->Next();
  dialog.BuildingSP->First();
  QApplication::processEvents();
  EXPECT_EQ(dialog.BuildingGrid->columnWidth(0), 220);
  EXPECT_EQ(dialog.LevelGrid->columnWidth(0), 70);
  EXPECT_EQ(dialog.LevelGrid->columnWidth(1), 180);
  EXPECT_EQ(dialog.RoomGrid->columnWidth(0), 70);
  EXPECT_EQ(dialog.RoomGrid->columnWidth(1), 180);
}

// Down past the last level adds the building's next level and opens its
// first cell; a room likewise on a level without rooms.
TEST_F(SiteOperationsTest, DownPastTheLastLevelOrRoomAddsOne) {
  // One level and no rooms: Down on the level grid starts from the last row, and the room grid
  // starts empty.
  Sql(QStringLiteral("INSERT INTO \"SiteBuilding\" (\"SiteBuildingID\", \"SiteID\", \"BuildingName\") "
                     "VALUES (811, 801, 'Alpha');"
                     "INSERT INTO \"SiteBuildingLevel\" (\"SiteBuildingLevelID\", \"SiteBuildingID\", \"LevelNo\") "
                     "VALUES (821, 811, 'G')"));
  TEditBuildingLevelRoomDlg dialog;
  dialog.OpenSite(dm->ADOConnection, 801);
  dialog.show();
  dialog.activateWindow();
  QApplication::processEvents();
  QTableView *grid = dialog.LevelGrid;
  grid->setFocus();
  // Starts in the second column, so that ending at column 0 below shows a move to the first cell
  // and not just one row down.
  grid->setCurrentIndex(grid->model()->index(0, 1));
  QTest::keyClick(grid, Qt::Key_Down);
  ASSERT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(dialog.LevelSP->State(), TDataSetState::dsInsert);
  EXPECT_EQ(dialog.LevelSP->FieldByName(u"SiteBuildingID").AsInteger(), 811);
  // The key is there before the row is posted, so a room can refer to its level.
  EXPECT_FALSE(dialog.LevelSP->FieldByName(u"SiteBuildingLevelID").IsNull());
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(1, 0));
  // indexWidget returns the cell's open editor, or null if none is open, so this checks that
  // editing has begun.
  auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("1"));

  // The room grid of the new level is empty: Down there adds its first room.
  grid = dialog.RoomGrid;
  // Taking the focus away ends the typing in the level's cell. The room needs its level stored
  // first, so the typed 1 must have been posted by the time the room appears.
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Down);
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(dialog.LevelSP->FieldByName(u"LevelNo").AsString(), QStringLiteral("1")) << "the level was posted first";
  EXPECT_EQ(dialog.RoomSP->FieldByName(u"SiteBuildingLevelID").Value(),
            dialog.LevelSP->FieldByName(u"SiteBuildingLevelID").Value());
  EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, 0));
  dialog.TemplateCancelBtn->click();
}

} // namespace
