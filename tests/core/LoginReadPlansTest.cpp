// The reads the program makes between login and its main window are planned
// as the small reads they are. A statement the planner costs above
// jit_above_cost is first compiled to machine code by the server, which
// takes a fresh session far longer than the read itself; a function whose
// rows the planner guesses (1000 by default) inside a join is how a small
// read comes to look that costly.

#include "LoginFixture.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace {

// Every plan the server reports while the receiver is installed, nested
// statements included, as auto_explain's notices.
class PlanNotices {
public:
  explicit PlanNotices(PGconn *conn) : m_conn(conn) {
    m_previous = PQsetNoticeReceiver(conn, &PlanNotices::Receive, this);
  }
  ~PlanNotices() { PQsetNoticeReceiver(m_conn, m_previous, m_previousArg); }
  PlanNotices(const PlanNotices &) = delete;
  PlanNotices &operator=(const PlanNotices &) = delete;

  // The highest total cost of any plan node reported so far.
  double HighestCost() const {
    static const QRegularExpression cost(QStringLiteral("\"Total Cost\": ([0-9.]+)"));
    double highest = 0;
    for (const QString &text : m_texts)
      for (auto it = cost.globalMatch(text); it.hasNext();)
        highest = std::max(highest, it.next().captured(1).toDouble());
    return highest;
  }
  int Plans() const { return int(m_texts.size()); }

private:
  static void Receive(void *self, const PGresult *result) {
    auto *me = static_cast<PlanNotices *>(self);
    me->m_texts << QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
  }

  PGconn *m_conn;
  PQnoticeReceiver m_previous = nullptr;
  void *m_previousArg = nullptr;
  QStringList m_texts;
};

struct ReadCase {
  const char *label;
  const char *sql;
};

class LoginReadPlans : public LoginFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(LoginReadPlans, StayBelowTheCostThatIsCompiled) {
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"AutoLogin\" = true WHERE \"UserID\" = 1"));
  auto c = Connect();
  ASSERT_EQ(Row(*c, QStringLiteral("SELECT * FROM \"Security_CheckAutoLogin_ByUserName\"(\"UserName\" => $1)"),
                {SqlParam::Text(SessionRole().toUtf8())})
                .value(QStringLiteral("Login")),
            QStringLiteral("t"));
  const double threshold = Row(*c, QStringLiteral("SELECT current_setting('jit_above_cost') AS c"))
                               .value(QStringLiteral("c"))
                               .toDouble();
  c->Execute(QStringLiteral("LOAD 'auto_explain'; SET auto_explain.log_min_duration = 0; "
                            "SET auto_explain.log_nested_statements = on; SET auto_explain.log_format = json; "
                            "SET auto_explain.log_level = notice; SET client_min_messages = notice"));

  PlanNotices plans(c->Handle());
  c->Exec(QString::fromUtf8(GetParam().sql));
  ASSERT_GT(plans.Plans(), 0) << "no plan was reported";
  EXPECT_LT(plans.HighestCost(), threshold);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, LoginReadPlans,
    ::testing::Values(ReadCase{"Rights", "SELECT * FROM \"Security_AccessRights_ForSession\"()"},
                      ReadCase{"Settings", "SELECT * FROM \"sa_ProgramSettings_ForSession\"()"},
                      ReadCase{"ProgramOptions", "SELECT * FROM \"Plendrik_Details\"()"},
                      ReadCase{"ToolbarActions", "SELECT * FROM \"sa_ToolbarAction_Visible\"()"},
                      ReadCase{"MainWindowRight",
                               "SELECT \"sa_SessionHasMainFrmRight\"('OpenSecurityAdminAction')"}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
