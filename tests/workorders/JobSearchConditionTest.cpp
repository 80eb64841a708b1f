// The job form's search conditions find what they say, now that they
// compare the columns themselves: a whole-number key against a value with a
// fraction, a date against the whole of its day on a date-and-time column,
// texts anywhere in them without regard to case. The same rows for the
// owner and for a logged-in client, whose contains search finds its keys
// with the owner's statistics and reads them again under its own policies.
// A starts-with search on the client's or the site's name lists by that
// name, the jobs of one client or site together by number, up to the
// result limit.

#include "JobsFixture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct SearchCase {
  const char *label;
  const char *field;
  const char *condition; // 0 equals / begins with, 1 greater / ends with, 2 less / contains, 3 between
  const char *value1;
  const char *value2;
  const char *found; // job keys in order, comma-separated
};

class JobSearchTest : public JobsTest {
protected:
  // The keys of the jobs the job form's search finds on one field, in
  // order, comma-separated.
  static QString Found(TADOConnection &c, const char *field, const char *condition, const char *value1,
                       const char *value2 = nullptr) {
    const auto rows = Rows(c,
                           QStringLiteral("SELECT \"JobID\" FROM \"Job_Search\"(1, 1, 0, 1000, 0, false, $1, $2, $3, $4, "
                                          "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"),
                           {Text(QString::fromLatin1(field)), Text(QString::fromLatin1(value1)),
                            value2 ? Text(QString::fromLatin1(value2)) : SqlParam::Null(),
                            Text(QString::fromLatin1(condition))});
    QStringList ids;
    for (const auto &row : rows)
      ids << row.value(QStringLiteral("JobID"));
    return ids.join(QLatin1Char(','));
  }
};

class JobSearchConditionTest : public JobSearchTest, public ::testing::WithParamInterface<SearchCase> {
protected:
  void SetUp() override {
    JobsTest::SetUp();
    // Received at the first and last moment of 4 March, the start of the
    // next day and the middle of the day before.
    const struct {
      int id;
      const char *received;
      const char *caller;
    } jobs[] = {{10, "2024-03-04 00:00:00", "Hall Bell"},
                {11, "2024-03-04 23:59:59.5", "Ada Small"},
                {20, "2024-03-05 00:00:00", "Bea 50% Off"},
                {21, "2024-03-03 12:00:00", "Cy Wellbeing"}};
    for (const auto &j : jobs) {
      AddJob(j.id, 1);
      Sql(QStringLiteral("UPDATE \"Job\" SET \"ReceivedDate\" = $2::timestamp, \"CallerName\" = $3 "
                         "WHERE \"JobID\" = $1"),
          {Int(j.id), Text(QString::fromLatin1(j.received)), Text(QString::fromLatin1(j.caller))});
    }
  }
};

TEST_P(JobSearchConditionTest, FindsTheJobsTheConditionNames) {
  const SearchCase &s = GetParam();
  const auto owner = Connect();
  EXPECT_EQ(Found(*owner, s.field, s.condition, s.value1, s.value2), QString::fromLatin1(s.found)) << "as the owner";
  EXPECT_EQ(Found(Client(), s.field, s.condition, s.value1, s.value2), QString::fromLatin1(s.found))
      << "as a logged-in client";
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, JobSearchConditionTest,
    ::testing::Values(
        SearchCase{"KeyEquals", "JobID", "0", "11", nullptr, "11"},
        SearchCase{"KeyEqualsAFraction", "JobID", "0", "11.5", nullptr, ""},
        SearchCase{"KeyAboveAFraction", "JobID", "1", "10.5", nullptr, "11,20,21"},
        SearchCase{"KeyBelowAFraction", "JobID", "2", "11.5", nullptr, "10,11"},
        SearchCase{"KeyBetweenFractions", "JobID", "3", "10.5", "20.5", "11,20"},
        SearchCase{"KeyFromOnly", "JobID", "3", "20", nullptr, "20,21"},
        SearchCase{"DayIsItsWholeDay", "ReceivedDate", "0", "2024-03-04", nullptr, "10,11"},
        SearchCase{"AfterADayIsFromTheNext", "ReceivedDate", "1", "2024-03-04", nullptr, "20"},
        SearchCase{"BeforeADayIsBeforeItsStart", "ReceivedDate", "2", "2024-03-04", nullptr, "21"},
        SearchCase{"BetweenDaysTakesTheLastWhole", "ReceivedDate", "3", "2024-03-04", "2024-03-05", "10,11,20"},
        SearchCase{"ContainsAnyCase", "CallerName", "2", "ELL", nullptr, "10,21"},
        SearchCase{"EndsWith", "CallerName", "1", "ell", nullptr, "10"},
        SearchCase{"ContainsAWildcardLiterally", "CallerName", "2", "0%", nullptr, "20"},
        SearchCase{"BeginsWithTheKeyAsText", "JobNo", "0", "2", nullptr, "20,21"},
        SearchCase{"ContainsInTheKeyAsText", "JobNo", "2", "1", nullptr, "10,11,21"}),
    [](const auto &info) { return std::string(info.param.label); });

struct JoinedNameCase {
  const char *label;
  const char *field;
  const char *condition;
  const char *value;
  int limit; // MaxSearchResults
  const char *found;
};

// Two clients and two sites of the same name, one whose name begins with
// theirs, one of another name, and between them in the names' order one
// without jobs; the jobs' numbers alternate between the two of the same
// name.
class JobSearchJoinedNameTest : public JobSearchTest {
protected:
  void SetUp() override {
    JobsTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (1, 'Acme'), (2, 'ACME'), (3, 'Acme Two'), (4, 'Beta'),
  (5, 'Acme Ltd');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (1, 'North', 1), (2, 'NORTH', 2), (3, 'Northgate', 3),
  (4, 'South', 4), (5, 'North End', 5);
)SQL"));
    const struct {
      int id;
      int client; // and site
    } jobs[] = {{10, 2}, {11, 1}, {12, 3}, {13, 1}, {14, 4}, {15, 2}};
    for (const auto &j : jobs) {
      AddJob(j.id, 1);
      Sql(QStringLiteral("UPDATE \"Job\" SET \"ClientCompanyID\" = $2, \"SiteID\" = $2 WHERE \"JobID\" = $1"),
          {Int(j.id), Int(j.client)});
    }
  }
};

class JobSearchJoinedNameCases : public JobSearchJoinedNameTest,
                                 public ::testing::WithParamInterface<JoinedNameCase> {};

TEST_P(JobSearchJoinedNameCases, ListsByTheNameThenEachClientsOrSitesJobsTogether) {
  const JoinedNameCase &s = GetParam();
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"MaxSearchResults\" = $1"), {Int(s.limit)});
  const auto owner = Connect();
  EXPECT_EQ(Found(*owner, s.field, s.condition, s.value), QString::fromLatin1(s.found)) << "as the owner";
  EXPECT_EQ(Found(Client(), s.field, s.condition, s.value), QString::fromLatin1(s.found)) << "as a logged-in client";
}

// The search runs without sequential scans (see "sa_Search_RunGrouped"):
// the caller's own setting is as it was afterwards, in its transaction too.
TEST_F(JobSearchJoinedNameTest, LeavesTheScanSettingAsItWas) {
  TADOConnection &c = Client();
  c.BeginTrans();
  c.Execute(QStringLiteral("SET LOCAL enable_seqscan = on"));
  EXPECT_EQ(Found(c, "ClientName", "0", "acme"), QStringLiteral("11,13,10,15,12"));
  EXPECT_EQ(QString::fromUtf8(c.Exec(QStringLiteral("SELECT current_setting('enable_seqscan')")).Value(0, 0)),
            QStringLiteral("on"));
  c.RollbackTrans();
}

// With a contains row beside it, which a client's search finds by key as
// the owner: the order is the same, of the jobs both rows find.
TEST_F(JobSearchJoinedNameTest, KeepsItsOrderBesideAContainsRow) {
  Sql(QStringLiteral("UPDATE \"Job\" SET \"CallerName\" = 'Zed' WHERE \"JobID\" = 13"));
  const QString search = QStringLiteral(
      "SELECT string_agg(\"JobID\"::text, ',') FROM \"Job_Search\"(1, 1, 0, 1000, 0, false, "
      "'ClientName', 'acme', NULL, '0', 'CallerName', 'ALLER', NULL, '2', NULL, NULL, NULL, NULL)");
  const auto owner = Connect();
  EXPECT_EQ(QString::fromUtf8(owner->Exec(search).Value(0, 0)), QStringLiteral("11,10,15,12")) << "as the owner";
  EXPECT_EQ(QString::fromUtf8(Client().Exec(search).Value(0, 0)), QStringLiteral("11,10,15,12"))
      << "as a logged-in client";
}

// Equal names without regard to case come in the order of their clients'
// (sites') keys, each one's jobs by number: 1 'Acme' (11, 13), 2 'ACME'
// (10, 15), then, past 5 'Acme Ltd' without jobs, 3 'Acme Two' (12).
INSTANTIATE_TEST_SUITE_P(
    Names, JobSearchJoinedNameCases,
    ::testing::Values(JoinedNameCase{"ClientBeginsWith", "ClientName", "0", "acme", 1000, "11,13,10,15,12"},
                      JoinedNameCase{"ClientBeginsWithUpToTheLimit", "ClientName", "0", "Acme", 3, "11,13,10"},
                      JoinedNameCase{"ClientBeginsWithTheLimitInAClient", "ClientName", "0", "ACME", 1, "11"},
                      JoinedNameCase{"ClientBeginsWithTheLongerName", "ClientName", "0", "acme t", 1000, "12"},
                      JoinedNameCase{"SiteBeginsWith", "SiteName", "0", "north", 1000, "11,13,10,15,12"},
                      JoinedNameCase{"SiteBeginsWithUpToTheLimit", "SiteName", "0", "North", 4, "11,13,10,15"},
                      // Only a starts-with search orders by the name.
                      JoinedNameCase{"ClientContainsListsByNumber", "ClientName", "2", "cme", 1000, "10,11,12,13,15"},
                      JoinedNameCase{"ClientEqualsListsByNumber", "ClientName", "4", "acme", 1000, "10,11,13,15"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
