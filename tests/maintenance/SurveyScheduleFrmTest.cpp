// The survey schedule form on a real server: the summary of each kind of
// recurrence, the weekday boxes packed by the server at once and ticked
// again on reload, the panels each recurrence shows, a new schedule's
// defaults and its Cancel, an interval out of bounds, a failed commit, the
// client's single tenant, a location's place, and the job history.

#include "SurveyScheduleFixture.h"

#include "ADODataSet.h"
#include "DataSetModel.h"
#include "FormRegistry.h"
#include "FrmSurveySchedule.h"
#include "LookupComboBox.h"
#include "RecordPicker.h"
#include "ValidityRules.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Stands for the location picker: takes what it is shown on and hands back
// the second floor of the North Wing at once.
class StandInLocationPicker : public QDialog, public TRecordPicker {
public:
  // Static because the form makes the picker itself through the registry and the test never holds
  // the object. The counter outlives a test, so a test sets it to 0 before it starts.
  static inline int opened = 0;
  static inline QVariantMap shownOn;
  void SetPickFilter(const QVariantMap &) override {}
  void SetPickCurrent(const QVariantMap &current) override { shownOn = current; }
  std::optional<TPickedRecord> PickedRecord() const override {
    return TPickedRecord{71,
                         {{QStringLiteral("SiteBuildingID"), 72},
                          {QStringLiteral("SiteBuildingLevelID"), 73},
                          {QStringLiteral("SiteBuildingLevelRoomID"), QVariant()}}};
  }

protected:
  void showEvent(QShowEvent *event) override {
    QDialog::showEvent(event);
    ++opened;
    // Closes the dialog from the event loop, once showing has finished, rather than from inside
    // the show event. With this as the timer's context, nothing fires if the dialog is gone first.
    QTimer::singleShot(0, this, &QDialog::accept);
  }
};

class SurveyScheduleFrmTest : public SurveyScheduleTest {
protected:
  void SetUp() override {
    SurveyScheduleTest::SetUp();
    RegisterSurveyScheduleForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TSurveyScheduleFrm"));
    SurveyScheduleTest::TearDown();
  }
  TSurveyScheduleFrm *Schedule(int key) {
    return Open<TSurveyScheduleFrm>(QStringLiteral("TSurveyScheduleFrm"), key);
  }
  // A field of a row set as a user's typing would, putting the row into edit.
  static void Put(TDataSet &row, const char16_t *field, const QVariant &value) {
    // Only a browsing row is moved to edit: a row already in edit, or one just inserted by the add
    // action, keeps its state and what was put into it.
    if (row.State() == TDataSetState::dsBrowse)
      row.Edit();
    row.FieldByName(field).SetValue(value);
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
  // One digit for each box in the order of WeekdayCBs, Monday first: Monday and Friday give
  // 1000100.
  static QString Ticked(const TSurveyScheduleFrm &form) {
    QString ticks;
    for (const QCheckBox *box : form.WeekdayCBs)
      ticks += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return ticks;
  }
  // Clicks the boxes whose ticks differ from those asked for.
  static void Tick(TSurveyScheduleFrm &form, const char *ticks) {
    // The boxes are clicked rather than set, so the form's own handling of a click runs. From
    // 1000100 to 1010100 only the third box is clicked. A disabled box ignores click, so callers
    // enter edit first, and ticks needs a digit for every box.
    for (size_t day = 0; day < form.WeekdayCBs.size(); ++day)
      if (form.WeekdayCBs[day]->isChecked() != (ticks[day] == '1'))
        form.WeekdayCBs[day]->click();
  }
  // Reads the server's row of schedule 91, not the form's copy. The column goes into the statement
  // as it stands, so the caller passes it with its double quotes.
  QString Stored(const char *column) const {
    return Scalar(QStringLiteral("SELECT coalesce(%1::text, '<null>') FROM \"SurveySchedule\" "
                                 "WHERE \"SurveyScheduleID\" = 91")
                      .arg(QString::fromLatin1(column)));
  }
};

// --- the summary -------------------------------------------------------------------------------

struct SurveySummaryCase {
  const char *label;
  // 0 none, 1 daily, 2 weekly, 3 monthly.
  int recurring;
  int interval;
  const char *ticks;
  const char *end; // null: none
  const char *summary;
  const char *caption;
  bool intervalShown;
  bool weekdaysShown;
};

// An interval of 1 drops the number (every week), while 2 gives every 2 week(s). Weekly without a
// tick names no day, and the end is written day first: 2025-02-01 reads 01/02/2025. Without
// recurrence the text gives the schedule's start, 6 January 2025, and the end date is passed over.
const SurveySummaryCase kSurveySummaries[] = {
    {"WeeklyEveryTwoMondayFridayUntilTheEnd", 2, 2, "1000100", "2025-06-30",
     "Occurs every 2 week(s) on Monday, Friday until 30/06/2025", "week(s) on", true, true},
    {"WeeklyEveryWeekWithoutDays", 2, 1, "0000000", nullptr, "Occurs every week", "week(s) on", true, true},
    {"DailyEveryDay", 1, 1, "0000000", nullptr, "Occurs every day", "day(s)", true, false},
    {"DailyEveryThreeDaysUntilTheEnd", 1, 3, "0000000", "2025-02-01", "Occurs every 3 day(s) until 01/02/2025",
     "day(s)", true, false},
    {"MonthlyEveryMonth", 3, 1, "0000000", nullptr, "Occurs every month", "month(s)", true, false},
    {"MonthlyEverySixMonths", 3, 6, "0000000", nullptr, "Occurs every 6 month(s)", "month(s)", true, false},
    {"NoneOnTheStartWithoutTheEnd", 0, 1, "0000000", "2025-06-30", "Occurs on 06/01/2025", "", false, false},
};

class SurveySummaryTest : public SurveyScheduleFrmTest, public ::testing::WithParamInterface<SurveySummaryCase> {};

TEST_P(SurveySummaryTest, SaysTheRecurrenceInWords) {
  const SurveySummaryCase &c = GetParam();
  TSurveyScheduleFrm *form = Schedule(91);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  TDataSet &row = *form->ScheduleDetailSP;
  Put(row, u"Recurring", c.recurring);
  Put(row, u"RecurringInterval", c.interval);
  Put(row, u"EndDate", c.end ? QVariant(QDate::fromString(QString::fromLatin1(c.end), Qt::ISODate))
                                             : QVariant());
  Tick(*form, c.ticks);
  EXPECT_EQ(form->SummaryLbl->text(), QString::fromLatin1(c.summary));
  EXPECT_EQ(form->RecurCaptionLbl->text(), QString::fromLatin1(c.caption));
  // Asks whether the panel would show if the form did, since the form itself need not be on screen
  // and isVisible would then be false for every panel.
  EXPECT_EQ(form->RecurPnl->isVisibleTo(form), c.intervalShown);
  EXPECT_EQ(form->WeekdayPnl->isVisibleTo(form), c.weekdaysShown);
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Recurrences, SurveySummaryTest, ::testing::ValuesIn(kSurveySummaries),
                         [](const ::testing::TestParamInfo<SurveySummaryCase> &info) {
                           return std::string(info.param.label);
                         });

// --- the weekdays ------------------------------------------------------------------------------

TEST_F(SurveyScheduleFrmTest, ATickedWeekdayIsPackedAtOnceAndTickedAgainOnReload) {
  TSurveyScheduleFrm *form = Schedule(91);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Ticked(*form), QStringLiteral("1000100"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  Tick(*form, "1010100");
  // The packed value of Monday, Wednesday and Friday, as the server packs it.
  const QString packed = Scalar(QStringLiteral(
      "SELECT \"RecurringDay\" FROM \"Survey_CalRecurringDayField\"(true, false, true, false, true, false, false)"));
  // Compared before the save, which shows that the click itself packs the days into the row and
  // not the save. The expected number comes from the server's own function, so the test holds no
  // second copy of the packing.
  EXPECT_EQ(form->ScheduleDetailSP->FieldByName(u"RecurringDay").AsString(), packed);
  EXPECT_EQ(form->SummaryLbl->text(), QStringLiteral("Occurs every 2 week(s) on Monday, Wednesday, Friday"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Stored("\"RecurringDay\""), packed);
  // Loads the schedule afresh, so the ticks below come from the stored number and not from the
  // clicks.
  form->SetPrimaryID(91);
  EXPECT_EQ(Ticked(*form), QStringLiteral("1010100"));
}

TEST_F(SurveyScheduleFrmTest, EditOfADeletedScheduleIsRefusedInTheFormsWords) {
  TSurveyScheduleFrm *form = Schedule(91);
  ASSERT_NE(form, nullptr);
  // Deleted behind the open form, which still shows the row it loaded. Edit has to find out from
  // the server that the row is gone.
  Sql(QStringLiteral("DELETE FROM \"SurveySchedule\" WHERE \"SurveyScheduleID\" = 91"));
  Edit(*form);
  EXPECT_EQ(form->FormState, fsBrowse);
  EXPECT_EQ(messages.Last(), QStringLiteral("Can not edit record. Record has being deleted."));
}

// --- new, cancel, bounds, a failed commit ----------------------------------------------------------

TEST_F(SurveyScheduleFrmTest, ANewScheduleHasTheDefaultsAndCancelLeavesNoRow) {
  Sql(QStringLiteral("INSERT INTO \"CompanyContact\" (\"CompanyContactID\", \"CompanyID\", \"FirstName\", "
                     "\"LastName\") VALUES (65, 52, 'Alice', 'Surveyor'); "
                     "UPDATE \"sa_User\" SET \"CompanyContactID\" = 65 WHERE \"UserName\" = 'alice'"));
  TSurveyScheduleFrm *form = Schedule(91);
  ASSERT_NE(form, nullptr);
  // Taken before New, so the count after Cancel shows a leftover row whether it was written at New
  // or later.
  const QString before = Scalar(QStringLiteral("SELECT count(*) FROM \"SurveySchedule\""));
  New(*form);
  ASSERT_EQ(form->FormState, fsInsert) << Said();
  TDataSet &row = *form->ScheduleDetailSP;
  const auto value = [&row](const char16_t *field) {
    return row.FieldByName(field).IsNull() ? QStringLiteral("<null>") : row.FieldByName(field).AsString();
  };
  EXPECT_EQ(QStringList({value(u"Recurring"), value(u"RecurringInterval"), value(u"JobCreationDay"),
                         value(u"AutoCreate"), value(u"InActive")})
                .join(QLatin1Char('|')),
            QStringLiteral("0|1|0|False|False"));
  EXPECT_FALSE(form->RecurPnl->isVisibleTo(form));
  Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"SurveySchedule\"")), before);
}

TEST_F(SurveyScheduleFrmTest, AnIntervalOrCreateDayOutOfBoundsIsRefusedWithTheEditKept) {
  TSurveyScheduleFrm *form = Schedule(91);
  ASSERT_NE(form, nullptr);
  // Each value lies one step outside its range: 0 and 101 around 1 to 100, and 26 above 25. Every
  // round begins its own edit, because the one before ended in Cancel.
  for (const auto &[field, value, message] :
       {std::tuple{u"RecurringInterval", 0, "Recurs every must be from 1 to 100"},
        std::tuple{u"RecurringInterval", 101, "Recurs every must be from 1 to 100"},
        std::tuple{u"JobCreationDay", 26, "Create Day must be from -25 to 25"}}) {
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
    Put(*form->ScheduleDetailSP, field, value);
    Save(*form);
    EXPECT_EQ(form->FormState, fsEdit) << message;
    // The whole list is compared, so a second message or the same one twice fails as well.
    QStringList listed;
    for (const TNodeData2 &line : form->Validation->ValidationMessages())
      listed << line.Message;
    EXPECT_EQ(listed, QStringList{QString::fromLatin1(message)});
    Cancel(*form);
  }
  EXPECT_EQ(Stored("\"RecurringInterval\""), QStringLiteral("2"));
  EXPECT_EQ(Stored("\"JobCreationDay\""), QStringLiteral("0"));
}

TEST_F(SurveyScheduleFrmTest, AFailedCommitStaysInEditWithWhatWasTypedAndWritesNoHistory) {
  // With change tracking off there might be no history in any case, and the count of 0 below would
  // prove nothing.
  SetOption(QStringLiteral("TrackChange"), QStringLiteral("true"));
  // A check the server makes only at the commit.
  Sql(QStringLiteral(R"SQL(
CREATE FUNCTION public.test_survey_no_commit() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW."ScheduleName" = 'refused at commit' THEN
    RAISE EXCEPTION 'The schedule cannot be committed.';
  END IF;
  RETURN NULL;
END $$;
CREATE CONSTRAINT TRIGGER test_survey_no_commit AFTER UPDATE ON "SurveySchedule" DEFERRABLE INITIALLY DEFERRED
FOR EACH ROW EXECUTE FUNCTION public.test_survey_no_commit();
)SQL"));
  // The trigger is deferred, so the update itself succeeds and the error comes at COMMIT, after
  // everything else in the transaction has been done. Only the one name sets it off, so the
  // corrected save below passes with the trigger in place.
  TSurveyScheduleFrm *form = Schedule(91);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  Put(*form->ScheduleDetailSP, u"ScheduleName", QStringLiteral("refused at commit"));
  Put(*form->ScheduleDetailSP, u"RecurringInterval", 4);
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Record can not be saved. "));
  Save(*form);
  EXPECT_EQ(form->FormState, fsEdit);
  EXPECT_EQ(form->ScheduleDetailSP->FieldByName(u"ScheduleName").AsString(), QStringLiteral("refused at commit"));
  EXPECT_EQ(Stored("\"ScheduleName\""), QStringLiteral("Ridge audits"));
  // History is to stand or fall with the change itself: a row here would record a change that was
  // never stored.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_History\"")), QStringLiteral("0"));
  // Corrected, it saves with everything else typed, and says so once.
  Put(*form->ScheduleDetailSP, u"ScheduleName", QStringLiteral("Ridge audits 2026"));
  // Only the name was typed again. The interval of 4 must still count as a change after the failed
  // commit, or the seed's 2 would remain.
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Stored("\"ScheduleName\""), QStringLiteral("Ridge audits 2026"));
  EXPECT_EQ(Stored("\"RecurringInterval\""), QStringLiteral("4"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_History\"")), QStringLiteral("1"));
  // The trigger goes first, as it depends on the function.
  Sql(QStringLiteral("DROP TRIGGER test_survey_no_commit ON \"SurveySchedule\"; "
                     "DROP FUNCTION public.test_survey_no_commit()"));
}

// --- client, locations, job history -------------------------------------------------------------

TEST_F(SurveyScheduleFrmTest, AClientsSingleTenantIsTakenAndAnotherClientClearsIt) {
  // Starts on the client without a tenant, so that putting 51 below is a real change of client.
  Sql(QStringLiteral("UPDATE \"SurveySchedule\" SET \"ClientID\" = 53 WHERE \"SurveyScheduleID\" = 91"));
  TSurveyScheduleFrm *form = Schedule(91);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  TDataSet &row = *form->ScheduleDetailSP;
  Put(row, u"ClientID", 51);
  EXPECT_EQ(row.FieldByName(u"CompanyTenantID").AsString(), QStringLiteral("61"));
  Put(row, u"ClientID", 53);
  // Client 53 has no tenant; keeping 61 would tie the schedule to another client's tenant.
  EXPECT_TRUE(row.FieldByName(u"CompanyTenantID").IsNull());
  Cancel(*form);
}

TEST_F(SurveyScheduleFrmTest, ALocationShowsItsPlacesNamesAndIsSavedWithTheSchedule) {
  TSurveyScheduleFrm *form = Schedule(91);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->LocationTS);
  // The caption counts the rows: location 92 alone before the edit, two after the save.
  EXPECT_EQ(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->LocationTS)),
            QStringLiteral("Survey and Location (1)"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  form->AddLocationAction->trigger();
  TDataSet &location = *form->ScheduleSurveySP;
  Put(location, u"SurveyID", 82);
  Put(location, u"SiteID", 71);
  Put(location, u"SiteBuildingID", 72);
  Put(location, u"SiteBuildingLevelID", 73);
  // The names follow the typed keys before the save. The level's name is made of its number and
  // description: L2 and Second Floor.
  EXPECT_EQ(QStringList({location.FieldByName(u"SiteName").AsString(), location.FieldByName(u"BuildingName").AsString(),
                         location.FieldByName(u"LevelName").AsString()})
                .join(QLatin1Char('|')),
            QStringLiteral("Ridge Tower|North Wing|L2 - Second Floor"));
  Save(*form);
  ASSERT_EQ(form->FormState, fsBrowse) << Said();
  // concat_ws leaves nulls out, so the seeded location without a level reads 81:71:72 and the new
  // one 82:71:72:73. Ordering by key puts the new one last.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat_ws(':', \"SurveyID\", \"SiteID\", \"SiteBuildingID\", "
                                  "\"SiteBuildingLevelID\"), ',' ORDER BY \"SurveyScheduleLocationID\") "
                                  "FROM \"SurveyScheduleLocation\" WHERE \"SurveyScheduleID\" = 91")),
            QStringLiteral("81:71:72,82:71:72:73"));
  EXPECT_EQ(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->LocationTS)),
            QStringLiteral("Survey and Location (2)"));
}

TEST_F(SurveyScheduleFrmTest, TheSiteCellsButtonPicksTheLocationInEditOnly) {
  RegisterFormClass(QStringLiteral("TSelectSiteBuildingLevelRoomDlg"), [] { return new StandInLocationPicker; });
  StandInLocationPicker::opened = 0;
  TSurveyScheduleFrm *form = Schedule(91);
  ASSERT_NE(form, nullptr);
  form->resize(1280, 800);
  // The click goes to a real position in the grid, which has one only when the form is shown, its
  // tab is in front and the pending layout has run.
  form->show();
  form->DetailsPageControl->setCurrentWidget(form->LocationTS);
  QApplication::processEvents();
  QTableView *grid = form->LocationGrid;
  const auto clickSiteButton = [grid] {
    const int column = qobject_cast<TDataSetModel *>(grid->model())->ColumnOf(QStringLiteral("SiteName"));
    const QRect cell = grid->visualRect(grid->model()->index(0, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    QApplication::processEvents();
  };
  // In browse the cell is plain.
  clickSiteButton();
  EXPECT_EQ(StandInLocationPicker::opened, 0);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  clickSiteButton();
  EXPECT_EQ(StandInLocationPicker::opened, 1);
  EXPECT_EQ(StandInLocationPicker::shownOn.value(QStringLiteral("SiteID")).toInt(), 71);
  EXPECT_EQ(StandInLocationPicker::shownOn.value(QStringLiteral("SiteBuildingID")).toInt(), 72);
  TDataSet &location = *form->ScheduleSurveySP;
  // The seeded location has no level, so 73 can only have come from the picker.
  EXPECT_EQ(location.FieldByName(u"SiteBuildingLevelID").AsInteger(), 73);
  EXPECT_EQ(location.FieldByName(u"LevelName").AsString(), QStringLiteral("L2 - Second Floor"));
  Cancel(*form);
  UnregisterFormClass(QStringLiteral("TSelectSiteBuildingLevelRoomDlg"));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// The controllers offered are those the server gives when asked filtered;
// the list itself holds them all throughout, so that a stored one keeps its
// name and other code finds every controller.
TEST_F(SurveyScheduleFrmTest, TheControllerDropDownOffersTheFilteredControllersOfAWholeList) {
  TSurveyScheduleFrm *form = Schedule(91);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  TADOStoredProc &list = *form->ListControllerSP;
  const auto filtered = [&list] { return list.Parameters().ParamByName(u"@Filter").Value().toBool(); };
  auto *combo = form->findChild<TLookupComboBox *>(QStringLiteral("ControllerLuCmb"));
  ASSERT_NE(combo, nullptr);
  ASSERT_TRUE(list.Active());
  const int whole = list.RecordCount();
  combo->showPopup();
  // While the popup is open the filtered choice must come from somewhere other than this list,
  // which stays open and complete.
  EXPECT_TRUE(list.Active());
  EXPECT_FALSE(filtered());
  EXPECT_EQ(list.RecordCount(), whole);
  combo->hidePopup();
  // Lets work queued by the closing popup run, so that the checks see the list's final state.
  QApplication::processEvents();
  EXPECT_TRUE(list.Active());
  EXPECT_FALSE(filtered());
  EXPECT_EQ(list.RecordCount(), whole);
  Cancel(*form);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// With no active controller the drop-down has nothing to show: the list is
// read whole again at once, and the schedule's retired controller keeps its
// name.
TEST_F(SurveyScheduleFrmTest, AnEmptyControllerDropDownHoldsEveryControllerAgain) {
  // Contact 95 is a controller but inactive, so the filtered answer leaves it out while the whole
  // list holds it. The schedule points to it before the form opens.
  Sql(QStringLiteral(
      "INSERT INTO \"CompanyContact\" (\"CompanyContactID\", \"CompanyID\", \"FirstName\", \"LastName\", "
      "\"Controller\", \"InActive\") VALUES (95, 51, 'Rita', 'Retired', true, true);"
      "UPDATE \"SurveySchedule\" SET \"ControlledByID\" = 95 WHERE \"SurveyScheduleID\" = 91"));
  TSurveyScheduleFrm *form = Schedule(91);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  TADOStoredProc &list = *form->ListControllerSP;
  auto *combo = form->findChild<TLookupComboBox *>(QStringLiteral("ControllerLuCmb"));
  ASSERT_NE(combo, nullptr);
  combo->showPopup();
  QApplication::processEvents();
  EXPECT_FALSE(combo->IsDroppedDown());
  EXPECT_FALSE(list.Parameters().ParamByName(u"@Filter").Value().toBool());
  // The schedule's controller is not among the active ones, so its name would be lost here if the
  // list were left filtered.
  EXPECT_EQ(combo->FaceText(), QStringLiteral("Rita Retired"));
  Cancel(*form);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(SurveyScheduleFrmTest, TheJobHistoryListsTheJobsMadeForTheLocations) {
  // Job 7001 comes from location 92 of the schedule; 7002 has the same site but no location, and
  // would make the count 2 if jobs were matched by site.
  Sql(QStringLiteral(
      "INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"SiteID\", \"JobDesc\", \"SurveyScheduleLocationID\") "
      "VALUES (7001, 1, 71, 'Fire audit - Ridge audits', 92), (7002, 1, 71, 'Another job', NULL)"));
  TSurveyScheduleFrm *form = Schedule(91);
  ASSERT_NE(form, nullptr);
  form->DetailsPageControl->setCurrentWidget(form->JobHistoryTS);
  EXPECT_EQ(form->DetailsPageControl->tabText(form->DetailsPageControl->indexOf(form->JobHistoryTS)),
            QStringLiteral("Job History (1)"));
  ASSERT_TRUE(form->JobHistorySP->Active());
  EXPECT_EQ(form->JobHistorySP->FieldByName(u"JobID").AsString(), QStringLiteral("7001"));
}

} // namespace
