// A lost server met by several parts of the program at once, or by several
// steps of one action, is told in one box, in plain words.
#include "CrashReport.h"
#include "Connection.h"
#include "Exceptions.h"
#include "FormActions.h"
#include "MessageService.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

const EDatabaseError kLost(QStringLiteral("no connection to the server"), QStringLiteral("08006"));
const EDatabaseError kUnreachable(QStringLiteral("connection to server on socket \"/run/x/.s.PGSQL.5432\" failed"),
                                  QStringLiteral("08001"));

// Records the boxes; the first one runs during of its showing what a timer
// and the program's own checks would run meanwhile.
class ConnectionTroubleTest : public ::testing::Test {
protected:
  void SetUp() override {
    MessageService::SetPresenter([this](const TMessageRequest &request) {
      shown << request.text;
      if (whileShown) {
        const auto work = std::exchange(whileShown, {});
        work();
      }
      return int(mrOk);
    });
  }
  void TearDown() override { MessageService::SetPresenter({}); }

  QStringList shown;
  std::function<void()> whileShown;
};

TEST_F(ConnectionTroubleTest, NoBoxStacksOnAnotherWhileTheServerIsAway) {
  whileShown = [] {
    RunGuarded(nullptr, [] { throw kLost; });
    TsaADOConnection::ReportFailure(QStringLiteral("The connection to the server x has been lost and could not be "
                                                   "re-established.\r\n\r\nPlease check your connection."));
    EurekaLogExceptionNotify(kUnreachable, QString());
  };
  RunGuarded(nullptr, [] { throw kUnreachable; });
  ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(shown.first().endsWith(QStringLiteral(" has been lost and could not be re-established.\r\n\r\n"
                                                    "Please check your connection.")))
      << shown.first().toStdString();

  // Closed, the next failure is told again, in the user's words.
  RunGuarded(nullptr, [] { throw kLost; });
  ASSERT_EQ(shown.size(), 2);
  EXPECT_FALSE(shown.last().contains(QStringLiteral("no connection to the server"))) << shown.last().toStdString();
  EXPECT_TRUE(shown.last().startsWith(QStringLiteral("The connection to the server "))) << shown.last().toStdString();

  // Another kind of failure is not held back by a connection box.
  whileShown = [] { RunGuarded(nullptr, [] { throw EDatabaseError(QStringLiteral("Only 3 on hand."), QStringLiteral("P0001")); }); };
  RunGuarded(nullptr, [] { throw kLost; });
  EXPECT_EQ(shown.size(), 4) << shown.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(shown.last(), QStringLiteral("Only 3 on hand."));
}

TEST_F(ConnectionTroubleTest, OneActionTellsItOnceAndTheNextActionAgain) {
  for (int action = 1; action <= 2; ++action) {
    const TConnectionTroubleScope scope;
    RunGuarded(nullptr, [] { throw kUnreachable; });
    RunGuarded(nullptr, [] { throw kLost; });
    EurekaLogExceptionNotify(kLost, QString());
    EXPECT_EQ(shown.size(), action) << shown.join(QLatin1Char('|')).toStdString();
  }
}

} // namespace
