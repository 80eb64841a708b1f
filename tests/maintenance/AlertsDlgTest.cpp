// The alerts on a real server: which kinds the option shows, a schedule
// alert making its month's job, Refresh (the list generated again, the
// ticks gone, whether the server's run succeeds or not), "Show at startup"
// kept however the dialog closes, every failing job call told once at the
// end while the others are made, and the list the server generates.

#include "ScheduleJobsFixture.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DlgAutoSchedulePrompt.h"
#include "Exceptions.h"
#include "ProcCall.h"
#include "SQLini.h"
#include "TestDatabase.h"
#include "Utf8.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QAbstractItemModel>
#include <QSet>
#include <QTabWidget>
#include <QTableView>

namespace {

using TAlertsDlg = TAutoSchedulePromptDlg;

class AlertsDlgTest : public ScheduleJobsFixture {
protected:
  void SetUp() override {
    ScheduleJobsFixture::SetUp();
    SetOption(S("AlertState"), S("0"));
    // A policy of the provider expiring in ten days.
    Sql(S("INSERT INTO \"CompanyInsurance\" (\"CompanyInsuranceID\", \"CompanyID\", \"EndDate\", \"PolicyNo\") "
          "VALUES (9701, 9102, current_date + 10, 'PL-77')"));
  }
  void AddAlert(int type, qint64 link, const QString &date) {
    Sql(S("INSERT INTO \"Alert\" (\"AlertTypeID\", \"AlertLinkID\", \"AlertDate\") VALUES ($1, $2, $3::date)"),
        {Int(type), Int(link), Text(date)});
  }
  static void Tick(TAlertsDlg &dialog, int list, int row = 0) {
    TDataSet &t = *dialog.MemTbls[list];
    t.SetRecNo(row + 1);
    t.Edit();
    t.FieldByName(u"L_Create").SetValue(true);
    t.Post();
  }
  static int Ticked(TAlertsDlg &dialog) {
    int ticked = 0;
    for (TMemTable *t : dialog.MemTbls)
      for (int row = 0; row < t->RecordCount(); ++row)
        ticked += t->ValueAt(row, t->FieldByName(u"L_Create").Index()).toBool();
    return ticked;
  }
};

// The tabs shown follow the kinds the server reads from the option: a set
// bit hides a kind, so that an option nobody has set shows them all.
struct AlertStateCase {
  const char *label;
  const char *state; // null: the option is empty
  QList<int> shown;
};

class AlertStates : public AlertsDlgTest, public ::testing::WithParamInterface<AlertStateCase> {};

TEST_P(AlertStates, ShowTheTabsOfTheActiveKinds) {
  const AlertStateCase &c = GetParam();
  SetOption(S("AlertState"), c.state ? S(c.state) : QString());
  TAlertsDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), S("Alerts"));
  QList<int> shown;
  for (int tab = 0; tab < TAlertsDlg::ListCount; ++tab)
    if (dialog.AlertPageControl->isTabVisible(tab))
      shown << tab;
  EXPECT_EQ(shown, c.shown);
  if (!c.shown.isEmpty())
    EXPECT_EQ(dialog.AlertPageControl->currentIndex(), c.shown.first());
}

INSTANTIATE_TEST_SUITE_P(Options, AlertStates,
                         ::testing::Values(AlertStateCase{"Empty", nullptr, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                           AlertStateCase{"Zero", "0", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                           AlertStateCase{"SchedulesHidden", "1", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                           AlertStateCase{"OnlySchedules", "1022", {0}},
                                           AlertStateCase{"OnlyInsuranceAndAssets", "1005", {1, 4}},
                                           AlertStateCase{"OnlySafetyDataSheets", "511", {9}},
                                           AlertStateCase{"Demonstration", "588", {0, 1, 4, 5, 7, 8}},
                                           AlertStateCase{"AllHidden", "1023", {}}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(AlertsDlgTest, TheAlertStateIsPackedAndReadBackKindByKind) {
  static const char *const kinds[] = {"Schedule", "Insurance", "Lease",   "Contract", "Asset",
                                      "Training", "Booking",   "Authorisation", "Survey", "SafetyDataSheet"};
  for (int bit = 0; bit < 10; ++bit) {
    const int packed = Call(*dm->ADOConnection, S("sa_AppSetting_CalAlertState"), {{S(kinds[bit]), true}})
                           .Value(S("AlertState"))
                           .toInt();
    EXPECT_EQ(packed, 1023 & ~(1 << bit)) << kinds[bit];
    const TProcCall read = Call(*dm->ADOConnection, S("sa_AppSetting_GetAlertState"), {{S("AlertState"), packed}});
    for (int other = 0; other < 10; ++other)
      EXPECT_EQ(read.Value(S(kinds[other])).toBool(), other == bit) << kinds[bit] << " read as " << kinds[other];
  }
}

TEST_F(AlertsDlgTest, AScheduleAlertMakesTheJobOfItsMonth) {
  AddAlert(1, kSchedule, S("2025-08-17"));
  TAlertsDlg dialog;
  EXPECT_EQ(dialog.AlertPageControl->tabText(TAlertsDlg::alSchedule), S("Schedules (1)"));
  Tick(dialog, TAlertsDlg::alSchedule);
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(MonthJobAssets(8, 2025), S("9202"));
  EXPECT_EQ(JobCount(), 1);
}

// Schedule months ticked together are made by the server in a few calls,
// also months more than two years apart; a month in which the schedule
// plans no work makes no job and is not counted a failure.
TEST_F(AlertsDlgTest, TickedScheduleMonthsAreMadeTogether) {
  AddAlert(1, kSchedule, S("2025-08-17"));
  AddAlert(1, kSchedule, S("2025-04-01"));
  AddAlert(1, kSchedule, S("2027-11-01"));
  TAlertsDlg dialog;
  EXPECT_EQ(dialog.AlertPageControl->tabText(TAlertsDlg::alSchedule), S("Schedules (3)"));
  dialog.CheckAllCBs[TAlertsDlg::alSchedule]->setChecked(true);
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(MonthJobAssets(8, 2025), S("9202"));
  EXPECT_EQ(MonthJobAssets(11, 2027), S("9202"));
  EXPECT_EQ(MonthJob(4, 2025), S("<none>"));
  EXPECT_EQ(JobCount(), 2);
  EXPECT_EQ(Scalar(S("SELECT string_agg(to_char(\"AlertDate\", 'YYYY-MM'), ',') FROM \"Alert\" "
                     "WHERE \"JobID\" IS NULL")),
            S("2025-04"));
}

// More schedules than the server makes in one batch, each with two months
// ticked: every month gets its job, and each schedule's months stay in one
// batch.
TEST_F(AlertsDlgTest, ManySchedulesTickedAreMadeInBatches) {
  const int schedules = 260;
  for (const char *insert :
       {"INSERT INTO \"Schedule\" (\"ScheduleID\", \"ScheduleDesc\", \"SiteID\", \"ClientID\", \"ScheduleStartDate\") "
        "SELECT 20000 + n, 'Many ' || n, s.\"SiteID\", s.\"ClientID\", s.\"ScheduleStartDate\" "
        "FROM generate_series(1, $1::integer) n CROSS JOIN \"Schedule\" s WHERE s.\"ScheduleID\" = 9301",
        "INSERT INTO \"ScheduleAsset\" (\"ScheduleAssetID\", \"ScheduleID\", \"AssetID\", \"OrderIndex\", "
        "\"YearlyScheduleMonth\") SELECT 20000 + n, 20000 + n, 9202, 1, 5 FROM generate_series(1, $1::integer) n",
        "INSERT INTO \"ScheduleAssetTypeFrequency\" (\"ScheduleAssetTypeFrequencyID\", \"ScheduleID\", "
        "\"AssetTypeFrequencyID\") SELECT 20000 + n, 20000 + n, 9001 FROM generate_series(1, $1::integer) n",
        "INSERT INTO \"Alert\" (\"AlertTypeID\", \"AlertLinkID\", \"AlertDate\") "
        "SELECT 1, 20000 + n, m FROM generate_series(1, $1::integer) n, "
        "(VALUES (date '2025-08-01'), (date '2025-11-01')) v(m)"})
    Sql(QString::fromLatin1(insert), {Int(schedules)});
  TAlertsDlg dialog;
  QAbstractItemModel *model = dialog.Grids[TAlertsDlg::alSchedule]->model();
  for (int page = 0; page < 10 && model->canFetchMore({}); ++page)
    model->fetchMore({});
  ASSERT_EQ(dialog.MemTbls[TAlertsDlg::alSchedule]->RecordCount(), 2 * schedules);
  dialog.CheckAllCBs[TAlertsDlg::alSchedule]->setChecked(true);
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(JobCount(), 2 * schedules);
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"JobAsset\" ja JOIN \"Job\" j USING (\"JobID\") "
                     "WHERE ja.\"AssetID\" = 9202 AND j.\"ScheduleMonth\" IN (8, 11)")),
            QString::number(2 * schedules));
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Alert\" WHERE \"JobID\" IS NULL")), S("0"));
}

// Schedule months are read a page at a time: the dialog shows the first
// page with the rows read so far, the count of them all once it arrives
// (counting reads every one), and reads on as the grid asks for more, by
// month and schedule, keeping the ticks made.
TEST_F(AlertsDlgTest, ScheduleMonthsAreShownAPageAtATimeWithTheCountOfAll) {
  const int schedules = 2 * TAlertsDlg::SchedulePageSize + 50;
  Sql(S("INSERT INTO \"Schedule\" (\"ScheduleID\", \"ScheduleDesc\", \"SiteID\", \"ClientID\", \"ScheduleStartDate\") "
        "SELECT 20000 + n, 'Paged ' || n, s.\"SiteID\", s.\"ClientID\", s.\"ScheduleStartDate\" "
        "FROM generate_series(1, $1::integer) n CROSS JOIN \"Schedule\" s WHERE s.\"ScheduleID\" = 9301"),
      {Int(schedules)});
  Sql(S("INSERT INTO \"Alert\" (\"AlertTypeID\", \"AlertLinkID\", \"AlertDate\") "
        "SELECT 1, 20000 + n, CASE WHEN n % 2 = 0 THEN date '2025-09-01' ELSE date '2025-08-01' END "
        "FROM generate_series(1, $1::integer) n"),
      {Int(schedules)});
  TAlertsDlg dialog;
  TMemTable &table = *dialog.MemTbls[TAlertsDlg::alSchedule];
  EXPECT_EQ(dialog.AlertPageControl->tabText(TAlertsDlg::alSchedule),
            S("Schedules (%1+)").arg(TAlertsDlg::SchedulePageSize));
  EXPECT_EQ(table.RecordCount(), TAlertsDlg::SchedulePageSize);
  for (int pass = 0; pass < 100 && dialog.AlertPageControl->tabText(TAlertsDlg::alSchedule).contains(u'+'); ++pass)
    QApplication::processEvents();
  EXPECT_EQ(dialog.AlertPageControl->tabText(TAlertsDlg::alSchedule), S("Schedules (%1)").arg(schedules));
  const auto id = [&table](int row) { return table.ValueAt(row, table.FieldByName(u"ScheduleID").Index()).toInt(); };
  // August's schedules first, each month by schedule.
  EXPECT_EQ(id(0), 20001);
  EXPECT_EQ(id(1), 20003);
  Tick(dialog, TAlertsDlg::alSchedule, 1);
  QAbstractItemModel *model = dialog.Grids[TAlertsDlg::alSchedule]->model();
  ASSERT_TRUE(model->canFetchMore({}));
  model->fetchMore({});
  EXPECT_EQ(table.RecordCount(), 2 * TAlertsDlg::SchedulePageSize);
  EXPECT_EQ(model->rowCount(), 2 * TAlertsDlg::SchedulePageSize);
  model->fetchMore({});
  EXPECT_EQ(table.RecordCount(), schedules);
  EXPECT_FALSE(model->canFetchMore({}));
  // Every schedule once: the pages neither overlap nor leave a gap.
  QSet<int> seen;
  for (int row = 0; row < table.RecordCount(); ++row)
    seen.insert(id(row));
  EXPECT_EQ(seen.size(), schedules);
  EXPECT_EQ(id(schedules / 2 - 1), 20000 + schedules - 1);
  EXPECT_EQ(id(schedules / 2), 20002);
  EXPECT_EQ(Ticked(dialog), 1);
  EXPECT_EQ(dialog.AlertPageControl->tabText(TAlertsDlg::alSchedule), S("Schedules (%1)").arg(schedules));
}

// Refresh lists what the server has now and drops every tick, whether the
// server's run succeeded or not.
struct RefreshCase {
  const char *label;
  bool allowed;
  const char *said;
};

class AlertsRefresh : public AlertsDlgTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(AlertsRefresh, ReadsTheListsAgainAndDropsTheTicks) {
  const RefreshCase &c = GetParam();
  AddAlert(2, 9701, S("2030-01-01"));
  // A user of the client group, whose level may or may not work the alerts.
  Sql(S("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") VALUES (3, 'Clerks') "
        "ON CONFLICT DO NOTHING"));
  if (!c.allowed)
    Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
          "SELECT 3, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
          "WHERE a.\"FormName\" = 'TMainFrm' AND a.\"ActionName\" = 'OpenOutstandingSchedulesAction'"));
  auto clerk = std::make_unique<TMainDM>();
  OpenOnKeptSession(*clerk, TestServer::ClientConnectionString(DatabaseName()));
  const qint64 clerkId = AddUser({S("clerk"), S("Clerk#2026"), 3});
  ASSERT_EQ(CheckLogin(*clerk->ADOConnection, S("clerk"), S("Clerk#2026")).value(S("Success")), S("1"));
  clerk->SetUserID(clerkId);
  clerk->UserName = S("clerk");
  As(clerk.get(), [&] {
    TAlertsDlg dialog;
    Tick(dialog, TAlertsDlg::alInsurance);
    messages.Expect(c.allowed ? TMsgDlgType::mtInformation : TMsgDlgType::mtError, S(c.said));
    dialog.RefreshBtn->click();
    EXPECT_EQ(dialog.MemTbls[TAlertsDlg::alInsurance]->RecordCount(), 1);
    EXPECT_EQ(Ticked(dialog), 0);
    EXPECT_EQ(dialog.AlertPageControl->tabText(TAlertsDlg::alInsurance), S("Insurance (1)"));
  });
  others.push_back(std::move(clerk));
  // The server's own run keeps the policy's alert, dated as the policy ends.
  EXPECT_EQ(Scalar(S("SELECT \"AlertDate\" = current_date + 10 FROM \"Alert\" WHERE \"AlertTypeID\" = 2")),
            c.allowed ? S("t") : S("f"));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AlertsRefresh,
    ::testing::Values(RefreshCase{"Succeeding", true, "Alerts executed successfully."},
                      RefreshCase{"Refused", false,
                                  "Execute alerts failed. You do not have the right to work the alerts."}),
    [](const auto &info) { return std::string(info.param.label); });

// "Show at startup" is stored however the dialog closes.
struct StartupCase {
  const char *label;
  bool before;
  bool ticked;
  bool ok;
};

class AlertsStartup : public AlertsDlgTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(AlertsStartup, IsStoredWhenTheDialogCloses) {
  const StartupCase &c = GetParam();
  dm->IniFile->WriteBool(S("AutoSchedule"), S("ShowOnStartup"), false, c.before);
  {
    TAlertsDlg dialog;
    EXPECT_EQ(dialog.ShowAtStartupCB->isChecked(), c.before);
    dialog.ShowAtStartupCB->setChecked(c.ticked);
    (c.ok ? dialog.TemplateOkBtn : dialog.TemplateCancelBtn)->click();
  }
  EXPECT_EQ(dm->IniFile->ReadBool(S("AutoSchedule"), S("ShowOnStartup"), false, !c.ticked), c.ticked);
}

INSTANTIATE_TEST_SUITE_P(Closes, AlertsStartup,
                         ::testing::Values(StartupCase{"CancelAfterUnticking", true, false, false},
                                           StartupCase{"OkAfterTicking", false, true, true}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(AlertsDlgTest, EveryFailingJobCallIsToldAtTheEndAndTheOthersAreMade) {
  AddAlert(1, kSchedule, S("2025-08-17"));
  AddAlert(2, 9701, S("2030-01-01"));
  TAlertsDlg dialog;
  Tick(dialog, TAlertsDlg::alSchedule);
  Tick(dialog, TAlertsDlg::alInsurance);
  // Two lease alerts: one of a type that makes no job, one whose call fails.
  TMemTable &leases = *dialog.MemTbls[TAlertsDlg::alLease];
  for (const char16_t *field : {u"AlertTypeID", u"AlertLinkID"})
    leases.FieldByName(field).ReadOnly = false;
  for (const int type : {12, 4}) {
    leases.Append();
    leases.FieldByName(u"AlertTypeID").SetValue(type);
    leases.FieldByName(u"AlertLinkID").SetValue(600 + type);
    leases.FieldByName(u"L_Create").SetValue(true);
    leases.Post();
  }
  messages.Expect(TMsgDlgType::mtError,
                  S("These jobs could not be created:\r\n\r\nLease alert 604: The record of lease alert 604 does "
                    "not exist."));
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(MonthJob(8, 2025) == S("<none>"), false);
  EXPECT_EQ(Scalar(S("SELECT \"JobID\" IS NOT NULL FROM \"CompanyInsurance\" WHERE \"CompanyInsuranceID\" = 9701")),
            S("t"));
  EXPECT_EQ(JobCount(), 2);
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Alert\" WHERE \"JobID\" IS NULL")), S("0"));
}

// ---------------------------------------------------------------------------
// The list the server generates
// ---------------------------------------------------------------------------

TEST_F(AlertsDlgTest, TheServerListsAScheduleMonthUntilItsJobIsMade) {
  // Every month is planned from three months ago; the job of a month is due
  // on its first day.
  Sql(S("UPDATE \"LU_Frequency\" SET \"FrequencyDays\" = 30 WHERE \"FrequencyID\" = 9001;"
        "UPDATE \"Schedule\" SET \"ScheduleStartDate\" = date_trunc('month', current_date) - interval '3 months' "
        "WHERE \"ScheduleID\" = 9301"));
  const QDate today = QDate::currentDate();
  const auto listed = [this] {
    Call(*dm->ADOConnection, S("Alert_GenerateList_All"));
    return Scalar(S("SELECT string_agg(to_char(\"ScheduleDate\", 'MM/YYYY'), ',' ORDER BY \"ScheduleDate\") "
                    "FROM \"Alert_Schedules\"() WHERE \"ScheduleID\" = 9301"));
  };
  const QString thisMonth = today.toString(S("MM/yyyy"));
  EXPECT_TRUE(listed().endsWith(thisMonth)) << "the current month is due";
  EXPECT_GT(Call(*dm->ADOConnection, S("Alert_Count")).Value(S("AlertCount")).toInt(), 0);
  Call(*dm->ADOConnection, S("Schedule_CreateJob"),
       {{S("ScheduleID"), kSchedule}, {S("Month"), today.month()}, {S("Year"), today.year()}});
  EXPECT_FALSE(listed().contains(thisMonth)) << "its job is made";
  Sql(S("UPDATE \"Job\" SET \"JobDeletedDate\" = localtimestamp WHERE \"ScheduleID\" = 9301"));
  EXPECT_TRUE(listed().endsWith(thisMonth)) << "its job is deleted";
  Sql(S("UPDATE \"Schedule\" SET \"InActive\" = true WHERE \"ScheduleID\" = 9301"));
  EXPECT_EQ(listed(), S("<null>")) << "an inactive schedule is due for nothing";
}

// A second job call for a training or a warranty already answered is
// refused, as one for a policy is; once its job is deleted a new one may be
// made.
struct AlertOnceCase {
  const char *label;
  const char *call;
  const char *what;
};

class AlertOnce : public AlertsDlgTest, public ::testing::WithParamInterface<AlertOnceCase> {};

TEST_P(AlertOnce, MakesOneJobForAnItemUntilThatJobIsDeleted) {
  Sql(S("INSERT INTO \"Training\" (\"TrainingID\", \"TrainingDesc\") VALUES (9801, 'First aid');"
        "INSERT INTO \"CompanyContactTraining\" (\"CompanyContactTrainingID\", \"CompanyContactID\", "
        "\"TrainingID\", \"TrainingDate\") VALUES (9811, 9103, 9801, current_date + 5);"
        "UPDATE \"Asset\" SET \"WarrantyEndDate\" = current_date + 5 WHERE \"AssetID\" = 9201"));
  const QString call = QString::fromLatin1(GetParam().call);
  dm->ADOConnection->Exec(call);
  EXPECT_EQ(JobCount(), 1);
  try {
    dm->ADOConnection->Exec(call);
    ADD_FAILURE() << "a second job was made";
  } catch (const EDatabaseError &e) {
    EXPECT_EQ(e.SqlState(), S("23505"));
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
        S("was already created for this %1.").arg(QString::fromLatin1(GetParam().what))))
        << e.what();
  }
  EXPECT_EQ(JobCount(), 1);
  Sql(S("UPDATE \"Job\" SET \"JobDeletedDate\" = localtimestamp"));
  dm->ADOConnection->Exec(call);
  EXPECT_EQ(JobCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AlertOnce,
    ::testing::Values(AlertOnceCase{"Training", "SELECT * FROM \"Alert_CreateJob_Training\"(9811)", "training"},
                      AlertOnceCase{"Warranty", "SELECT * FROM \"Alert_CreateJob_Asset\"(9201, 30)", "warranty"}),
    [](const auto &info) { return std::string(info.param.label); });

// Who may run the alerts.
struct AlertCallCase {
  const char *label;
  bool loggedIn;
  const char *sql;
};

class AlertCalls : public AlertsDlgTest, public ::testing::WithParamInterface<AlertCallCase> {};

TEST_P(AlertCalls, AreRefusedWithoutTheAlertsRightOrALogin) {
  const AlertCallCase &c = GetParam();
  AddAlert(2, 9701, S("2030-01-01"));
  const std::unique_ptr<TADOConnection> client =
      c.loggedIn ? OrdinaryClient(S("worker"), S("Worker#2026"), {S("TMainFrm")}) : ClientNotLoggedIn();
  EXPECT_EQ(FailureState(*client, S(c.sql)), S("42501"));
  EXPECT_EQ(JobCount(), 0);
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"Alert\"")), S("1"));
}

INSTANTIATE_TEST_SUITE_P(
    Callers, AlertCalls,
    ::testing::Values(AlertCallCase{"GenerateWithoutRight", true, "SELECT \"Alert_GenerateList_All\"()"},
                      AlertCallCase{"InsuranceJobWithoutRight", true,
                                    "SELECT * FROM \"Alert_CreateJob_Insurance\"(9701)"},
                      AlertCallCase{"AssetJobWithoutRight", true, "SELECT * FROM \"Alert_CreateJob_Asset\"(9201, 30)"},
                      AlertCallCase{"WritingTheListWithoutRight", true, "DELETE FROM \"Alert\""},
                      AlertCallCase{"GenerateNotLoggedIn", false, "SELECT \"Alert_GenerateList_All\"()"},
                      AlertCallCase{"CountNotLoggedIn", false, "SELECT * FROM \"Alert_Count\"()"},
                      AlertCallCase{"ListNotLoggedIn", false, "SELECT * FROM \"Alert_Schedules\"()"},
                      AlertCallCase{"StateNotLoggedIn", false, "SELECT * FROM \"sa_AppSetting_GetAlertState\"(1)"},
                      AlertCallCase{"InsuranceJobNotLoggedIn", false,
                                    "SELECT * FROM \"Alert_CreateJob_Insurance\"(9701)"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
