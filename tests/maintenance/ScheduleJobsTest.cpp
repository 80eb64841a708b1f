// Jobs from a schedule on a real server: the month table of "Create Jobs
// from Schedule" (which months, planned or not, with a job or not), its
// ticks across years, the overwrite question and the lock of another
// user's edit; and "Schedule_CreateJob" itself: the job's fields and
// assets, a month made again, all or nothing, and who may call it.

#include "ScheduleJobsFixture.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "DlgCreateScheduleJobs.h"
#include "ProcCall.h"
#include "Utf8.h"

#include "Connection.h"
#include "Exceptions.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <thread>

namespace {

class ScheduleJobsTest : public ScheduleJobsFixture {
protected:
  std::unique_ptr<TCreateScheduleJobsDlg> Dialog() {
    auto dialog = std::make_unique<TCreateScheduleJobsDlg>();
    dialog->LoadSchedule(kSchedule);
    return dialog;
  }
  // The rows shown for a year, "month:E:P" with E for a job that exists
  // and P for planned work ("-" for neither).
  static QString Shown(TCreateScheduleJobsDlg &dialog, int year) {
    dialog.YearSpin->setValue(year);
    TDataSet &t = *dialog.MonthMemTbl;
    QStringList rows;
    for (int row = 0; row < t.RecordCount(); ++row)
      rows << S("%1:%2:%3")
                  .arg(t.ValueAt(row, t.FieldByName(u"Month").Index()).toInt())
                  .arg(t.ValueAt(row, t.FieldByName(u"Exists").Index()).toBool() ? S("E") : S("-"))
                  .arg(t.ValueAt(row, t.FieldByName(u"HasSchedule").Index()).toBool() ? S("P") : S("-"));
    return rows.join(QLatin1Char(' '));
  }
  static void Tick(TCreateScheduleJobsDlg &dialog, int month, int year) {
    dialog.YearSpin->setValue(year);
    TDataSet &t = *dialog.MonthMemTbl;
    ASSERT_TRUE(t.Locate(S("Month;Year"), {month, year})) << month << "/" << year;
    t.Edit();
    t.FieldByName(u"Create").SetValue(true);
    t.Post();
  }
  void Make(int month, int year) {
    Call(*dm->ADOConnection, S("Schedule_CreateJob"),
         {{S("ScheduleID"), kSchedule}, {S("Month"), month}, {S("Year"), year}});
  }
};

TEST_F(ScheduleJobsTest, TheYearsListTheMonthsFromTheStartAndThoseWithJobs) {
  // A job of November 2024, before the schedule started, made by hand.
  Sql(S("INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"ScheduleID\", \"ScheduleYear\", \"ScheduleMonth\") "
        "VALUES (9601, 1, 9301, 2024, 11)"));
  Make(6, 2025);
  const auto dialog = Dialog();
  EXPECT_EQ(dialog->windowTitle(), S("Create Jobs from Schedule"));
  EXPECT_EQ(dialog->YearSpin->value(), QDate::currentDate().year());
  EXPECT_EQ(Shown(*dialog, 2025), S("3:-:P 4:-:- 5:-:P 6:E:P 7:-:- 8:-:P 9:-:P 10:-:- 11:-:P 12:-:P"));
  EXPECT_EQ(Shown(*dialog, 2024), S("11:E:-"));
  EXPECT_EQ(Shown(*dialog, 2023), QString());
  EXPECT_EQ(Shown(*dialog, 2026), S("1:-:- 2:-:P 3:-:P 4:-:- 5:-:P 6:-:P 7:-:- 8:-:P 9:-:P 10:-:- 11:-:P 12:-:P"));
  // A month without planned work cannot be ticked.
  dialog->YearSpin->setValue(2025);
  const QAbstractItemModel &model = *dialog->MonthGrid->model();
  EXPECT_FALSE(model.flags(model.index(1, 2)) & Qt::ItemIsEnabled) << "April";
  EXPECT_EQ(model.flags(model.index(2, 2)) & (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable),
            Qt::ItemIsEnabled | Qt::ItemIsUserCheckable)
      << "May";
}

TEST_F(ScheduleJobsTest, TicksAreKeptAcrossYearsAndEachTickedMonthGetsItsJob) {
  const auto dialog = Dialog();
  Tick(*dialog, 5, 2025);
  Tick(*dialog, 2, 2026);
  dialog->YearSpin->setValue(2025);
  EXPECT_TRUE(dialog->MonthMemTbl->Locate(S("Month;Year"), {5, 2025}));
  EXPECT_TRUE(dialog->MonthMemTbl->FieldByName(u"Create").AsBoolean());
  dialog->TemplateOkBtn->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(MonthJobAssets(5, 2025), S("9202"));
  EXPECT_EQ(MonthJobAssets(2, 2026), S("9202"));
  EXPECT_EQ(JobCount(), 2);
}

// A ticked month whose job exists asks first; No leaves it and goes on.
struct OverwriteCase {
  const char *label;
  int answer;
  const char *marchText; // the March job's text after OK
};

class ScheduleJobsOverwrite : public ScheduleJobsTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(ScheduleJobsOverwrite, AsksBeforeReplacingAMonthsJob) {
  const OverwriteCase &c = GetParam();
  Make(3, 2025);
  const QString march = MonthJob(3, 2025);
  Sql(S("UPDATE \"Job\" SET \"JobDesc\" = 'changed by hand' WHERE \"JobID\" = $1::bigint"), {Text(march)});
  const auto dialog = Dialog();
  Tick(*dialog, 3, 2025);
  Tick(*dialog, 6, 2025);
  messages.Expect(TMsgDlgType::mtConfirmation,
                  S("There is already a job for 3/2025.\r\n\r\nAre you sure you would like to overwrite the current job?"),
                  c.answer);
  dialog->TemplateOkBtn->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(MonthJob(3, 2025), march) << "the month keeps its job";
  EXPECT_EQ(MonthJobField(3, 2025, S("JobDesc")), S(c.marchText));
  EXPECT_EQ(MonthJobAssets(6, 2025), S("9201"));
  EXPECT_EQ(JobCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ScheduleJobsOverwrite,
    ::testing::Values(OverwriteCase{"No", mrNo, "changed by hand"},
                      OverwriteCase{"Yes", mrYes, "Service Chiller care for March 2025 at Harbour Depot <<Unknown>>"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(ScheduleJobsTest, AMonthWhoseJobAnotherUserEditsIsLeftAlone) {
  Make(5, 2025);
  const QString may = MonthJob(5, 2025);
  Sql(S("UPDATE \"Job\" SET \"JobDesc\" = 'being edited' WHERE \"JobID\" = $1::bigint"), {Text(may)});
  TMainDM *editor = LoginAs(S("editor"));
  editor->ADOConnection->BeginTrans();
  EXPECT_TRUE(Call(*editor->ADOConnection, S("sa_RecordLock_Acquire"), {{S("TableName"), S("Job")}, {S("RecordID"), may}})
                  .Value(S("Acquired"))
                  .toBool());
  const auto dialog = Dialog();
  Tick(*dialog, 5, 2025);
  Tick(*dialog, 8, 2025);
  messages.Expect(TMsgDlgType::mtConfirmation, S("There is already a job for 5/2025."), mrYes);
  messages.Expect(TMsgDlgType::mtInformation, S("Can not edit job for 5/2025, job is edited by editor."));
  dialog->TemplateOkBtn->click();
  EXPECT_EQ(MonthJobField(5, 2025, S("JobDesc")), S("being edited"));
  EXPECT_EQ(MonthJobAssets(8, 2025), S("9202")) << "the next month is made";
  // The server refuses it too, in the same words, should the check be passed by.
  EXPECT_EQ(FailureState(*dm->ADOConnection, S("SELECT * FROM \"Schedule_CreateJob\"(9301, 5, 2025)")), S("55P03"));
  editor->ADOConnection->RollbackTrans();
}

// The connection lost while a month's job is made (the server restarted,
// the network gone): the failure is told, and putting the statement's time
// limit back on the dead connection does not end the program.
TEST_F(ScheduleJobsTest, AConnectionLostWhileAMonthsJobIsMadeIsToldAsItsFailure) {
  std::unique_ptr<TADOConnection> planner = OrdinaryClient(S("planner"), S("Planner#2026"), {});
  planner->Exec(S("SET lock_timeout = 0"));
  const QString pid = QString::fromUtf8(planner->Exec(S("SELECT pg_backend_pid()")).Value(0, 0));
  // The schedule is held, so that the call waits until its session is ended.
  TADOConnection holder;
  holder.SetConnectionString(ConnStr());
  holder.Open();
  holder.BeginTrans();
  holder.Exec(S("LOCK TABLE \"Schedule\" IN ACCESS EXCLUSIVE MODE"));
  QString failure;
  std::thread call([&] {
    try {
      CreateScheduleMonthJob(*planner, kSchedule, 3, 2025);
      failure = S("made");
    } catch (const EDatabaseError &e) {
      failure = e.IsConnectionFailure() ? S("lost") : e.SqlState();
    }
  });
  const bool waiting = QTest::qWaitFor(
      [&] {
        return Scalar(S("SELECT count(*) FROM pg_locks WHERE pid = $1::integer AND NOT granted"), {Text(pid)}) == S("1");
      },
      600000);
  Scalar(S("SELECT pg_terminate_backend($1::integer)"), {Text(pid)});
  call.join();
  holder.RollbackTrans();
  EXPECT_TRUE(waiting);
  EXPECT_EQ(failure, S("lost"));
}

// ---------------------------------------------------------------------------
// The server's side
// ---------------------------------------------------------------------------

TEST_F(ScheduleJobsTest, AMonthsJobTakesTheSchedulesHeaderAndTheAssetsDueThatMonth) {
  Make(3, 2025);
  const QString job = MonthJob(3, 2025);
  const QHash<QString, QString> row = Row(
      *dm->ADOConnection,
      S("SELECT * FROM \"Job\" WHERE \"JobID\" = $1::bigint"), {Text(job)});
  EXPECT_EQ(row.value(S("ClientCompanyID")), S("9101"));
  EXPECT_EQ(row.value(S("SiteID")), S("9101"));
  EXPECT_EQ(row.value(S("IssuedToCompanyID")), S("9102"));
  EXPECT_EQ(row.value(S("IssuedToContactID")), S("9103"));
  EXPECT_EQ(row.value(S("JobStatusID")), S("1"));
  EXPECT_EQ(row.value(S("EnteredBy")), QString::number(userId));
  EXPECT_EQ(row.value(S("SingleInvoice")), S("t"));
  EXPECT_EQ(row.value(S("JobDesc")), S("Service Chiller care for March 2025 at Harbour Depot <<Unknown>>"));
  EXPECT_EQ(row.value(S("InvoiceDescription")), S("Invoice 2025"));
  EXPECT_EQ(MonthJobAssets(3, 2025), S("9201"));
}

TEST_F(ScheduleJobsTest, MakingAMonthAgainKeepsItsJobAndTheWorkDoneOnIt) {
  Make(3, 2025);
  const QString job = MonthJob(3, 2025);
  // The first chiller was serviced; the second now falls due in March too,
  // and the schedule was renamed.
  Sql(S("UPDATE \"JobAsset\" SET \"Maintained\" = true WHERE \"JobID\" = $1::bigint;"), {Text(job)});
  Sql(S("UPDATE \"ScheduleAsset\" SET \"YearlyScheduleMonth\" = 3 WHERE \"ScheduleAssetID\" = 9402;"
        "UPDATE \"Schedule\" SET \"ScheduleDesc\" = 'Chillers' WHERE \"ScheduleID\" = 9301"));
  Make(3, 2025);
  EXPECT_EQ(MonthJob(3, 2025), job);
  EXPECT_EQ(MonthJobAssets(3, 2025), S("9201,9202"));
  EXPECT_EQ(MonthJobField(3, 2025, S("JobDesc")), S("Service Chillers for March 2025 at Harbour Depot <<Unknown>>"));
  // An asset due no more leaves the job unless work was recorded on it:
  // the second chiller goes back to May, the first to June, and a third
  // one falls due in March.
  Sql(S("UPDATE \"ScheduleAsset\" SET \"YearlyScheduleMonth\" = 5 WHERE \"ScheduleAssetID\" = 9402;"
        "UPDATE \"ScheduleAsset\" SET \"YearlyScheduleMonth\" = 6 WHERE \"ScheduleAssetID\" = 9401;"
        "INSERT INTO \"Asset\" (\"AssetID\", \"AssetNo\", \"AssetTypeID\", \"SiteID\") VALUES (9203, 'CH-3', 9001, 9101);"
        "INSERT INTO \"ScheduleAsset\" (\"ScheduleAssetID\", \"ScheduleID\", \"AssetID\", \"YearlyScheduleMonth\") "
        "VALUES (9403, 9301, 9203, 3)"));
  Make(3, 2025);
  EXPECT_EQ(MonthJobAssets(3, 2025), S("9201,9203"));
  EXPECT_EQ(JobCount(), 1);
}

TEST_F(ScheduleJobsTest, AMonthIsMadeWhollyOrNotAtAll) {
  // Every asset the month brings is refused: nothing of the job stays.
  Sql(S("CREATE FUNCTION schedule_jobs_refuse() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN RAISE EXCEPTION 'no assets today'; END $$;"
        "CREATE TRIGGER schedule_jobs_refuse BEFORE INSERT ON \"JobAsset\" "
        "FOR EACH ROW EXECUTE FUNCTION schedule_jobs_refuse()"));
  EXPECT_NE(FailureState(*dm->ADOConnection, S("SELECT * FROM \"Schedule_CreateJob\"(9301, 3, 2025)")), QString());
  Sql(S("DROP TRIGGER schedule_jobs_refuse ON \"JobAsset\"; DROP FUNCTION schedule_jobs_refuse()"));
  EXPECT_EQ(JobCount(), 0);
}

// The jobs of many schedules: a batch makes the months its schedules lack,
// with the header and assets a month's own job gets, and tells where the
// next batch starts; a run cut short and made again (resumed) makes only
// what is still missing, and answers the months' alerts.
TEST_F(ScheduleJobsTest, BatchesMakeTheMonthsTheirSchedulesLackAndAResumedRunOnlyTheRest) {
  Sql(S("INSERT INTO \"Schedule\" (\"ScheduleID\", \"ScheduleDesc\", \"SiteID\", \"ClientID\", "
        "\"ServiceProviderCompanyID\", \"ServiceProviderContactID\", \"ScheduleStartDate\", \"JobDesc\", "
        "\"InvoiceDesc\", \"SingleInvoice\", \"InActive\") "
        "SELECT v.id, v.name, s.\"SiteID\", s.\"ClientID\", s.\"ServiceProviderCompanyID\", "
        "s.\"ServiceProviderContactID\", s.\"ScheduleStartDate\", s.\"JobDesc\", s.\"InvoiceDesc\", "
        "s.\"SingleInvoice\", v.inactive "
        "FROM \"Schedule\" s CROSS JOIN (VALUES (9302, 'Pumps', false), (9303, 'Retired', true)) v(id, name, inactive) "
        "WHERE s.\"ScheduleID\" = 9301;"
        "INSERT INTO \"ScheduleAsset\" (\"ScheduleAssetID\", \"ScheduleID\", \"AssetID\", \"OrderIndex\", "
        "\"YearlyScheduleMonth\") VALUES (9411, 9302, 9201, 1, 3), (9412, 9303, 9201, 1, 3);"
        "INSERT INTO \"ScheduleAssetTypeFrequency\" (\"ScheduleAssetTypeFrequencyID\", \"ScheduleID\", "
        "\"AssetTypeFrequencyID\") VALUES (9511, 9302, 9001), (9512, 9303, 9001);"
        "INSERT INTO \"Alert\" (\"AlertTypeID\", \"AlertLinkID\", \"AlertDate\") VALUES (1, 9302, '2025-06-01')"));
  Make(3, 2025);
  const QString march = MonthJob(3, 2025);
  const auto batch = [this](qint64 after) {
    const TProcCall made = Call(*dm->ADOConnection, S("Schedule_CreateJobs"),
                                {{S("FromDate"), S("2025-01-01")}, {S("ToDate"), S("2025-12-31")},
                                 {S("AfterScheduleID"), after}, {S("BatchSize"), 1}});
    const QVariant last = made.Value(S("LastScheduleID"));
    return S("%1:%2").arg(last.isNull() ? S("end") : last.toString(), made.Value(S("JobsMade")).toString());
  };
  // The first schedule lacks every month planned but March.
  EXPECT_EQ(batch(0), S("9301:6"));
  // Cut short there and run again from the start: nothing made twice.
  EXPECT_EQ(batch(0), S("9301:0"));
  EXPECT_EQ(batch(9301), S("9302:4"));
  // The inactive schedule is passed over, and the run ends.
  EXPECT_EQ(batch(9302), S("end:0"));
  EXPECT_EQ(JobCount(), 11);
  EXPECT_EQ(MonthJob(3, 2025), march);
  EXPECT_EQ(MonthJobAssets(5, 2025), S("9202"));
  EXPECT_EQ(MonthJobAssets(6, 2025), S("9201"));
  EXPECT_EQ(MonthJobAssets(12, 2025), S("9201"));
  EXPECT_EQ(MonthJobField(8, 2025, S("JobDesc")), S("Service Chiller care for August 2025 at Harbour Depot <<Unknown>>"));
  EXPECT_EQ(MonthJobField(8, 2025, S("InvoiceDescription")), S("Invoice 2025"));
  EXPECT_EQ(MonthJobField(8, 2025, S("IssuedToContactID")), S("9103"));
  EXPECT_EQ(MonthJobField(8, 2025, S("EnteredBy")), QString::number(userId));
  EXPECT_EQ(Scalar(S("SELECT a.\"JobID\" = j.\"JobID\" FROM \"Alert\" a JOIN \"Job\" j ON j.\"ScheduleID\" = 9302 "
                     "AND j.\"ScheduleYear\" = 2025 AND j.\"ScheduleMonth\" = 6 WHERE a.\"AlertLinkID\" = 9302")),
            S("t"));
  // A month whose job was deleted is made again.
  Sql(S("UPDATE \"Job\" SET \"JobDeletedDate\" = localtimestamp WHERE \"ScheduleID\" = 9301 "
        "AND \"ScheduleMonth\" = 6"));
  EXPECT_EQ(batch(0), S("9301:1"));

  // Only the months named, of the schedules named, inactive ones included:
  // a month with its job already and one without planned work make nothing.
  Sql(S("DELETE FROM \"JobAsset\"; DELETE FROM \"Alert\"; DELETE FROM \"Job\""));
  const auto named = [this](qint64 after, const QString &ids, const QString &months) {
    const TProcCall made = Call(*dm->ADOConnection, S("Schedule_CreateJobs"),
                                {{S("FromDate"), S("2025-01-01")}, {S("ToDate"), S("2025-12-31")},
                                 {S("AfterScheduleID"), after}, {S("BatchSize"), 2}, {S("ScheduleIDs"), ids},
                                 {S("ScheduleMonths"), months}});
    const QVariant last = made.Value(S("LastScheduleID"));
    return S("%1:%2").arg(last.isNull() ? S("end") : last.toString(), made.Value(S("JobsMade")).toString());
  };
  Make(3, 2025);
  const QString made = MonthJob(3, 2025);
  const QString ids = S("{9303,9301,9302,9301,9301,9302}");
  const QString months = S("{2025-06-01,2025-05-17,2025-06-01,2025-03-01,2025-04-01,2025-09-01}");
  EXPECT_EQ(named(0, ids, months), S("9302:3"));
  EXPECT_EQ(named(9302, ids, months), S("9303:1"));
  EXPECT_EQ(named(9303, ids, months), S("end:0"));
  EXPECT_EQ(named(0, ids, months), S("9302:0"));
  EXPECT_EQ(Scalar(S("SELECT string_agg(\"ScheduleID\" || '/' || \"ScheduleMonth\", ',' "
                     "ORDER BY \"ScheduleID\", \"ScheduleMonth\") FROM \"Job\"")),
            S("9301/3,9301/5,9302/6,9302/9,9303/6"));
  EXPECT_EQ(MonthJob(3, 2025), made);
  // Lists that do not pair up are refused.
  for (const auto &[badIds, badMonths] : {std::pair{S("{9301,9302}"), S("{2025-06-01}")},
                                          std::pair{S("{9301,NULL}"), S("{2025-06-01,2025-06-01}")},
                                          std::pair{S("{9301}"), QString()}})
    EXPECT_EQ(FailureState(*dm->ADOConnection,
                           S("SELECT * FROM \"Schedule_CreateJobs\"('2025-01-01', '2025-12-31', "
                             "\"ScheduleIDs\" => %1, \"ScheduleMonths\" => %2)")
                               .arg(S("'%1'").arg(badIds), badMonths.isNull() ? S("NULL") : S("'%1'").arg(badMonths))),
              S("22023"))
        << badIds.toStdString() << " " << badMonths.toStdString();
}

// Who may make a month's job, and with what.
struct ScheduleJobCallCase {
  const char *label;
  QStringList deniedForms; // null: a session that has not logged in
  bool loggedIn;
  const char *sql;
  const char *state; // "" when it is allowed
};

class ScheduleJobCalls : public ScheduleJobsTest, public ::testing::WithParamInterface<ScheduleJobCallCase> {};

TEST_P(ScheduleJobCalls, AreRefusedWithoutTheRightOrALogin) {
  const ScheduleJobCallCase &c = GetParam();
  const std::unique_ptr<TADOConnection> client =
      c.loggedIn ? OrdinaryClient(S("worker"), S("Worker#2026"), c.deniedForms) : ClientNotLoggedIn();
  EXPECT_EQ(FailureState(*client, S(c.sql)), S(c.state));
  if (QByteArray(c.state).isEmpty())
    EXPECT_EQ(JobCount(), QByteArray(c.sql).contains("CreateJob") ? 1 : 0);
  else
    EXPECT_EQ(JobCount(), 0);
}

const QStringList kNoScheduleRights{S("TScheduleDetailsFrm"), S("TMainFrm")};

INSTANTIATE_TEST_SUITE_P(
    Callers, ScheduleJobCalls,
    ::testing::Values(
        ScheduleJobCallCase{"WithoutEitherRight", kNoScheduleRights, true,
                            "SELECT * FROM \"Schedule_CreateJob\"(9301, 3, 2025)", "42501"},
        ScheduleJobCallCase{"WithTheAlertsRightOnly", {S("TScheduleDetailsFrm")}, true,
                            "SELECT * FROM \"Schedule_CreateJob\"(9301, 3, 2025)", ""},
        ScheduleJobCallCase{"WithTheSchedulesRightOnly", {S("TMainFrm")}, true,
                            "SELECT * FROM \"Schedule_CreateJob\"(9301, 3, 2025)", ""},
        ScheduleJobCallCase{"AMonthOutOfRange", {}, true, "SELECT * FROM \"Schedule_CreateJob\"(9301, 13, 2025)",
                            "22023"},
        ScheduleJobCallCase{"AMonthWithoutWork", {}, true, "SELECT * FROM \"Schedule_CreateJob\"(9301, 4, 2025)",
                            "22023"},
        ScheduleJobCallCase{"AnUnknownSchedule", {}, true, "SELECT * FROM \"Schedule_CreateJob\"(1, 3, 2025)",
                            "P0002"},
        ScheduleJobCallCase{"NotLoggedInCreate", {}, false, "SELECT * FROM \"Schedule_CreateJob\"(9301, 3, 2025)",
                            "42501"},
        ScheduleJobCallCase{"NotLoggedInMonths", {}, false,
                            "SELECT * FROM \"Schedule_PlanMonths_ByScheduleID\"(9301, 2025)", "42501"},
        ScheduleJobCallCase{"NotLoggedInJobs", {}, false, "SELECT * FROM \"Schedule_Job_ByYear\"(2025, 9301)", "42501"},
        ScheduleJobCallCase{"NotLoggedInLock", {}, false, "SELECT * FROM \"Schedule_CheckJobInUse\"(9301, 3, 2025)",
                            "42501"},
        ScheduleJobCallCase{"NotLoggedInStart", {}, false, "SELECT * FROM \"Schedule_StartDate_ByScheduleID\"(9301)",
                            "42501"},
        ScheduleJobCallCase{"ABatchWithoutEitherRight", kNoScheduleRights, true,
                            "SELECT * FROM \"Schedule_CreateJobs\"('2025-03-01', '2025-03-01')", "42501"},
        ScheduleJobCallCase{"ABatchWithTheAlertsRightOnly", {S("TScheduleDetailsFrm")}, true,
                            "SELECT * FROM \"Schedule_CreateJobs\"('2025-03-01', '2025-03-01')", ""},
        ScheduleJobCallCase{"ABatchOfMoreThanTwoYears", {}, true,
                            "SELECT * FROM \"Schedule_CreateJobs\"('2025-01-01', '2027-01-01')", "22023"},
        ScheduleJobCallCase{"ABatchOfNoSchedules", {}, true,
                            "SELECT * FROM \"Schedule_CreateJobs\"('2025-03-01', '2025-03-01', 0, 0)", "22023"},
        ScheduleJobCallCase{"NotLoggedInBatch", {}, false,
                            "SELECT * FROM \"Schedule_CreateJobs\"('2025-03-01', '2025-03-01')", "42501"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
