#include "MessageService.h"
#include "Sharding.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

std::set<std::string> &suitesKeptWhole() {
  static std::set<std::string> suites;
  return suites;
}

bool keptWhole(const std::string &suite) {
  const std::size_t slash = suite.rfind('/');
  return suitesKeptWhole().count(slash == std::string::npos ? suite : suite.substr(slash + 1)) > 0;
}

} // namespace

bool Sharding::KeepSuiteWhole(const char *suite) { return suitesKeptWhole().insert(suite).second; }

namespace {

// GoogleTest shards test by test, so a suite's set-up (its database copy
// made ready, a private server started) runs in every shard that got one of
// its tests: most suites hold two or three tests, and their set-up cost
// more than the tests. Here a suite goes whole to one shard, the shards
// balanced by their number of tests; only a large suite (a dozen tests, or
// a quarter of a shard's part) is dealt out test by test, so that its slow
// tests do not all wait for one process, unless its tests share a set-up
// that costs more than they do (Sharding::KeepSuiteWhole). A filter given on the command line
// keeps GoogleTest's own sharding.
void ShardBySuite() {
  const char *total = std::getenv("GTEST_TOTAL_SHARDS");
  const char *index = std::getenv("GTEST_SHARD_INDEX");
  if (!total || !index || GTEST_FLAG_GET(filter) != "*")
    return;
  const int shards = std::atoi(total);
  const int shard = std::atoi(index);
  if (shards < 2 || shard < 0 || shard >= shards)
    return;
  const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
  struct Suite {
    const ::testing::TestSuite *suite;
    int tests;
  };
  std::vector<Suite> suites;
  int all = 0;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const ::testing::TestSuite *suite = unit.GetTestSuite(i);
    suites.push_back({suite, suite->total_test_count()});
    all += suite->total_test_count();
  }
  // The largest first, each to the shard with the fewest tests so far; the
  // order of equal suites is the program's, the same in every shard.
  std::stable_sort(suites.begin(), suites.end(), [](const Suite &a, const Suite &b) { return a.tests > b.tests; });
  const int fairPart = (all + shards - 1) / shards;
  const int large = std::min(12, fairPart / 4 + 1);
  std::vector<int> load(shards, 0);
  const auto lightest = [&load] { return int(std::min_element(load.begin(), load.end()) - load.begin()); };
  std::string filter;
  const auto take = [&filter](const std::string &pattern) {
    if (!filter.empty())
      filter += ':';
    filter += pattern;
  };
  for (const Suite &s : suites) {
    if (s.tests >= large && !keptWhole(s.suite->name())) {
      for (int t = 0; t < s.tests; ++t) {
        const int to = lightest();
        ++load[to];
        if (to == shard)
          take(std::string(s.suite->name()) + '.' + s.suite->GetTestInfo(t)->name());
      }
      continue;
    }
    const int to = lightest();
    load[to] += s.tests;
    if (to == shard)
      take(std::string(s.suite->name()) + ".*");
  }
  // A shard with nothing to run runs nothing, rather than everything.
  GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
  unsetenv("GTEST_TOTAL_SHARDS");
  unsetenv("GTEST_SHARD_INDEX");
}

} // namespace

// Every test program runs with a real application object on the offscreen
// platform, so widgets work without a display.
int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavimor"));
  // As the program does at start-up.
  MessageService::ReportConnectionFailures();
  ::testing::InitGoogleTest(&argc, argv);
  ShardBySuite();
  return RUN_ALL_TESTS();
}
