#include "MessageService.h"
#include "ModalGuard.h"
#include "Sharding.h"

#include <QApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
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

// The seconds each suite of this program took in a full run, from the
// kept measurements (tests/suite-times.txt: "program suite seconds" a
// line); suites not measured yet are absent.
std::map<std::string, double> measuredSuites(const std::string &program) {
  std::map<std::string, double> seconds;
#ifdef TAVIMOR_SUITE_TIMES
  std::ifstream file(TAVIMOR_SUITE_TIMES);
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    std::istringstream fields(line);
    std::string name, suite;
    double time = 0;
    if (fields >> name >> suite >> time && name == program && time >= 0)
      seconds[suite] = time;
  }
#else
  (void)program;
#endif
  return seconds;
}

// GoogleTest shards test by test, so a suite's set-up (its database copy
// made ready, a private server started) runs in every shard that got one of
// its tests: most suites hold two or three tests, and their set-up cost
// more than the tests. Here a suite goes whole to one shard, the shards
// balanced by the time their suites took when last measured (a suite not
// measured yet counts as many of the program's average test as it has);
// only a large suite (a quarter of a shard's part) is dealt out test by
// test, so that its slow tests do not all wait for one process, unless its
// tests share a set-up that costs more than they do
// (Sharding::KeepSuiteWhole). A filter given on the command line keeps
// GoogleTest's own sharding.
void ShardBySuite(const std::string &program) {
  const char *total = std::getenv("GTEST_TOTAL_SHARDS");
  const char *index = std::getenv("GTEST_SHARD_INDEX");
  if (!total || !index || GTEST_FLAG_GET(filter) != "*")
    return;
  const int shards = std::atoi(total);
  const int shard = std::atoi(index);
  if (shards < 2 || shard < 0 || shard >= shards)
    return;
  const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
  const std::map<std::string, double> measured = measuredSuites(program);
  struct Suite {
    const ::testing::TestSuite *suite;
    int tests;
    double cost;
  };
  std::vector<Suite> suites;
  double measuredCost = 0;
  int measuredTests = 0;
  for (int i = 0; i < unit.total_test_suite_count(); ++i) {
    const ::testing::TestSuite *suite = unit.GetTestSuite(i);
    const auto found = measured.find(suite->name());
    suites.push_back({suite, suite->total_test_count(), found == measured.end() ? -1.0 : found->second});
    if (found != measured.end()) {
      measuredCost += found->second;
      measuredTests += suite->total_test_count();
    }
  }
  const double perTest = measuredTests > 0 && measuredCost > 0 ? measuredCost / measuredTests : 1.0;
  double all = 0;
  for (Suite &s : suites) {
    if (s.cost < 0)
      s.cost = s.tests * perTest;
    all += s.cost;
  }
  // The costliest first, each to the shard with the least so far; the order
  // of equal suites is the program's, the same in every shard.
  std::stable_sort(suites.begin(), suites.end(), [](const Suite &a, const Suite &b) { return a.cost > b.cost; });
  const double large = all / shards / 4;
  std::vector<double> load(shards, 0);
  const auto lightest = [&load] { return int(std::min_element(load.begin(), load.end()) - load.begin()); };
  std::string filter;
  const auto take = [&filter](const std::string &pattern) {
    if (!filter.empty())
      filter += ':';
    filter += pattern;
  };
  for (const Suite &s : suites) {
    if (s.cost > large && s.tests > 1 && !keptWhole(s.suite->name())) {
      for (int t = 0; t < s.tests; ++t) {
        const int to = lightest();
        load[to] += s.cost / s.tests;
        if (to == shard)
          take(std::string(s.suite->name()) + '.' + s.suite->GetTestInfo(t)->name());
      }
      continue;
    }
    const int to = lightest();
    load[to] += s.cost;
    if (to == shard)
      take(std::string(s.suite->name()) + ".*");
  }
  // A shard with nothing to run runs nothing, rather than everything.
  GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
  unsetenv("GTEST_TOTAL_SHARDS");
  unsetenv("GTEST_SHARD_INDEX");
}

// With TAVIMOR_SUITE_TIMES_OUT set, each suite's time is added to that file
// as it ends, in the form tests/suite-times.txt keeps (a suite dealt out
// over shards gets a line from each; tools/measure-suites.sh adds them up).
class SuiteTimesWriter : public ::testing::EmptyTestEventListener {
public:
  SuiteTimesWriter(std::string program, std::string path) : m_program(std::move(program)), m_path(std::move(path)) {}
  void OnTestSuiteEnd(const ::testing::TestSuite &suite) override {
    if (suite.test_to_run_count() == 0)
      return;
    std::ofstream out(m_path, std::ios::app);
    out << m_program << ' ' << suite.name() << ' ' << suite.elapsed_time() / 1000.0 << '\n';
  }

private:
  std::string m_program, m_path;
};

} // namespace

// Every test program runs with a real application object on the offscreen
// platform, so widgets work without a display.
int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavimor"));
  // As the program does at start-up.
  MessageService::ReportConnectionFailures();
  ModalGuard::Install();
  ::testing::InitGoogleTest(&argc, argv);
  const std::string program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName().toStdString();
  ShardBySuite(program);
  if (const char *out = std::getenv("TAVIMOR_SUITE_TIMES_OUT"); out && *out)
    ::testing::UnitTest::GetInstance()->listeners().Append(new SuiteTimesWriter(program, out));
  return RUN_ALL_TESTS();
}
