// The schedule months the server's alert list holds: those of the last
// sixty days' creation days whose job is not made and whose plan has work,
// for every creation day a schedule may have, its start, being inactive and
// its month's job made, deleted or made for another month.

#include "ScheduleJobsFixture.h"

#include "ProcCall.h"
#include "Utf8.h"

#include <QDate>
#include <functional>

namespace {

constexpr int kNoAlertMonthsJob = 999;

// A schedule of one monthly check on one asset.
struct AlertMonthsSchedule {
  const char *label;
  int creationDay;
  int startMonthsAgo; // its start month, counted back from this one
  int startDay;
  bool inactive;
  int liveJobMonthsAgo;    // a live job for that month, if not kNoAlertMonthsJob
  int deletedJobMonthsAgo; // a deleted job for that month, if not kNoAlertMonthsJob
};

const AlertMonthsSchedule kAlertMonthsEdges[] = {
    {"StartsMidwayThisMonth", 0, 0, 20, false, kNoAlertMonthsJob, kNoAlertMonthsJob},
    {"StartsNextMonth", 0, -1, 1, false, kNoAlertMonthsJob, kNoAlertMonthsJob},
    {"StartsOnTheLastDayOfLastMonth", 0, 1, 31, false, kNoAlertMonthsJob, kNoAlertMonthsJob},
    {"Inactive", 0, 24, 1, true, kNoAlertMonthsJob, kNoAlertMonthsJob},
    {"ThisMonthsJobMade", 0, 24, 1, false, 0, kNoAlertMonthsJob},
    {"LastMonthsJobMade", 0, 24, 1, false, 1, kNoAlertMonthsJob},
    {"ThisMonthsJobDeleted", 0, 24, 1, false, kNoAlertMonthsJob, 0},
    {"CreatedLateInTheMonthWithItsJobMade", 25, 24, 1, false, 1, kNoAlertMonthsJob},
    {"CreatedBeforeNextMonthWithItsJobMade", -20, 24, 1, false, -1, kNoAlertMonthsJob},
};

class AlertScheduleMonthsTest : public ScheduleJobsFixture {
protected:
  void SetUp() override {
    ScheduleJobsFixture::SetUp();
    today = QDate::fromString(Scalar(S("SELECT current_date::text")), Qt::ISODate);
    Sql(S("INSERT INTO \"LU_Frequency\" (\"FrequencyID\", \"FrequencyName\", \"FrequencyDays\") "
          "VALUES (9002, 'Monthly', 30);"
          "INSERT INTO \"AssetTypeFrequency\" (\"AssetTypeFrequencyID\", \"AssetTypeID\", \"FrequencyID\") "
          "VALUES (9002, 9001, 9002)"));
  }

  void AddSchedule(int id, const AlertMonthsSchedule &c) {
    QDate start = ThisMonth().addMonths(-c.startMonthsAgo);
    start = start.addDays(std::min(c.startDay, start.daysInMonth()) - 1);
    Sql(S("INSERT INTO \"Schedule\" (\"ScheduleID\", \"ScheduleDesc\", \"SiteID\", \"ClientID\", "
          "\"ScheduleStartDate\", \"JobCreationDay\", \"InActive\") VALUES ($1, $2, 9101, 9101, $3::date, $4, $5)"),
        {Int(id), Text(S(c.label)), Text(start.toString(Qt::ISODate)), Int(c.creationDay),
         Text(c.inactive ? S("true") : S("false"))});
    Sql(S("INSERT INTO \"ScheduleAsset\" (\"ScheduleAssetID\", \"ScheduleID\", \"AssetID\") VALUES ($1, $1, 9201)"),
        {Int(id)});
    Sql(S("INSERT INTO \"ScheduleAssetTypeFrequency\" (\"ScheduleAssetTypeFrequencyID\", \"ScheduleID\", "
          "\"AssetTypeFrequencyID\") VALUES ($1, $1, 9002)"),
        {Int(id)});
    for (const auto &[monthsAgo, deleted] : {std::pair{c.liveJobMonthsAgo, false}, {c.deletedJobMonthsAgo, true}})
      if (monthsAgo != kNoAlertMonthsJob) {
        const QDate month = ThisMonth().addMonths(-monthsAgo);
        Sql(S("INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\", \"ClientCompanyID\", \"SiteID\", \"ScheduleID\", "
              "\"ScheduleYear\", \"ScheduleMonth\", \"JobDeletedDate\") "
              "VALUES ($1 * 10 + $2, 1, 9101, 9101, $1, $3, $4, CASE WHEN $5 THEN localtimestamp END)"),
            {Int(id), Int(monthsAgo), Int(month.year()), Int(month.month()), Text(deleted ? S("true") : S("false"))});
      }
  }

  QDate ThisMonth() const { return QDate(today.year(), today.month(), 1); }

  // The months the list holds: those whose job is created (on the month's
  // creation day, or that many days before it starts when not positive) in
  // the last sixty days, from the month holding the start, without a live
  // job, that plan work.
  QString Expected(const AlertMonthsSchedule &c, const std::function<bool(QDate)> &plansWork) const {
    QStringList months;
    const QDate first = QDate(today.addDays(-60).year(), today.addDays(-60).month(), 1);
    const QDate start = ThisMonth().addMonths(-c.startMonthsAgo);
    for (int k = 0; k < 4; ++k) {
      const QDate month = first.addMonths(k);
      const QDate created = month.addDays(c.creationDay > 0 ? c.creationDay - 1 : c.creationDay);
      const int monthsAgo = (ThisMonth().year() - month.year()) * 12 + ThisMonth().month() - month.month();
      if (created >= today.addDays(-60) && created <= today && month >= start && !c.inactive &&
          monthsAgo != c.liveJobMonthsAgo && plansWork(month))
        months << month.toString(S("yyyy-MM"));
    }
    return months.join(u',');
  }

  QString Listed(int id) const {
    return Scalar(S("SELECT coalesce(string_agg(to_char(\"AlertDate\", 'YYYY-MM'), ',' ORDER BY \"AlertDate\"), '') "
                    "FROM \"Alert\" WHERE \"AlertTypeID\" = 1 AND \"AlertLinkID\" = $1"),
                  {Int(id)});
  }

  QDate today;
};

TEST_F(AlertScheduleMonthsTest, ListsTheMonthsWhoseJobIsDueAndNotMade) {
  // Every creation day a schedule may have, from the 25th day before the
  // month to the 25th of it.
  std::vector<AlertMonthsSchedule> cases;
  std::vector<std::string> labels;
  for (int day = -25; day <= 25; ++day)
    labels.push_back("CreationDay" + std::to_string(day));
  for (int day = -25; day <= 25; ++day)
    cases.push_back({labels[day + 25].c_str(), day, 24, 1, false, kNoAlertMonthsJob, kNoAlertMonthsJob});
  cases.insert(cases.end(), std::begin(kAlertMonthsEdges), std::end(kAlertMonthsEdges));
  for (size_t n = 0; n < cases.size(); ++n)
    AddSchedule(9601 + int(n), cases[n]);

  Call(*dm->ADOConnection, S("Alert_GenerateList_All"));

  const auto monthly = [](QDate) { return true; };
  for (size_t n = 0; n < cases.size(); ++n)
    EXPECT_EQ(Listed(9601 + int(n)), Expected(cases[n], monthly)) << cases[n].label;
  // The chillers' quarterly checks plan no work in January, April, July and
  // October.
  const AlertMonthsSchedule chillers = {"Chillers", 0, 24, 1, false, kNoAlertMonthsJob, kNoAlertMonthsJob};
  EXPECT_EQ(Listed(kSchedule), Expected(chillers, [](QDate month) { return month.month() % 3 != 1; }));
}

} // namespace
