/*
 * Exports a database view to a CSV file and opens the dashboard form on a configured address,
 * checking for both what is accepted and what is refused. The export cases create a small view
 * once per suite, then compare the file byte by byte or make sure that none was written. The
 * dashboard cases store an option before the form is built, because its constructor already acts
 * on it, and then look at the recorded URLs and messages.
 */
#include "ReportingFixture.h"

#include "DMMain.h"
#include "DlgExportData.h"
#include "FrmDashboard.h"
#include "TemplateFrmMain.h"

#include <QFile>
#include <QUrl>

namespace {

class ExportDataTest : public ReportingTest {
public:
  // ExportRefusalTest inherits this, so it runs once for that suite too. CREATE VIEW fails when
  // the name is taken, so the base set-up has to come first and leave a database without the view.
  static void SetUpTestSuite() {
    ReportingTest::SetUpTestSuite();
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QStringLiteral("CREATE VIEW \"Test_ExportView\" AS "
                             "SELECT 1 AS \"No\", 'say \"hi\"'::text AS \"Text\", NULL::text AS \"Empty\""));
  }
};

TEST_F(ExportDataTest, AListedViewIsWrittenWithQuotesDoubledAndEmptyValuesEmpty) {
  TExportDataDlg dialog;
  const QString file = scratch.filePath(QStringLiteral("view.csv"));
  ASSERT_TRUE(dialog.ExportView(QStringLiteral("public"), QStringLiteral("Test_ExportView"), file));
  QFile csv(file);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // Headings are bare and values quoted, so say "hi" becomes "say ""hi""". The NULL leaves nothing
  // at all after the last comma, not a pair of quotes, and the line ends in CR LF.
  EXPECT_EQ(csv.readAll(), QByteArray("No,Text,Empty\r\n\"1\",\"say \"\"hi\"\"\",\r\n"));
}

struct RefusedView {
  const char *label;
  QString owner;
  QString name;
};

class ExportRefusalTest : public ExportDataTest, public ::testing::WithParamInterface<RefusedView> {};

TEST_P(ExportRefusalTest, ANameTheListDoesNotGiveIsNotRead) {
  TExportDataDlg dialog;
  const QString file = scratch.filePath(QStringLiteral("refused.csv"));
  messages.Expect(TMsgDlgType::mtWarning, QStringLiteral("Error exporting data."));
  EXPECT_FALSE(dialog.ExportView(GetParam().owner, GetParam().name, file));
  // The name has to be turned down before the file is opened, or an empty file would be left
  // behind.
  EXPECT_FALSE(QFile::exists(file));
}

// Each name fails for its own reason: a table instead of a view, a view outside the public schema,
// and a name that would end the quoted identifier and add a statement.
INSTANTIATE_TEST_SUITE_P(
    Names, ExportRefusalTest,
    ::testing::Values(RefusedView{"ATable", QStringLiteral("public"), QStringLiteral("sa_User")},
                      RefusedView{"AnotherSchema", QStringLiteral("pg_catalog"), QStringLiteral("pg_roles")},
                      RefusedView{"SqlInTheName", QStringLiteral("public"),
                                  QStringLiteral("Test_ExportView\"; DROP VIEW \"Test_ExportView")}),
    [](const auto &info) { return std::string(info.param.label); });

struct DashboardCase {
  const char *label;
  QString configured;
  QString opened; // empty: nothing opened
  bool refused;
};

class DashboardTest : public ReportingWindowTest, public ::testing::WithParamInterface<DashboardCase> {};

TEST_P(DashboardTest, OpensOnlyWebAddressesInTheBrowser) {
  const DashboardCase &c = GetParam();
  SetOption(QStringLiteral("DashboardURL"), c.configured);
  if (c.refused)
    messages.Expect(TMsgDlgType::mtWarning);
  auto *form = Keep(new TDashboardFrm);
  EXPECT_EQ(openedUrls, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
  EXPECT_EQ(messages.Shown().size(), c.refused ? 1 : 0);
  form->close();
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DashboardTest,
    ::testing::Values(
        DashboardCase{"Empty", QString(), QString(), false},
        DashboardCase{"Https", QStringLiteral("https://dash.example/home"),
                      QStringLiteral("https://dash.example/home?Owner=Win32&UserID=1"), false},
        DashboardCase{"HttpWithQuery", QStringLiteral("http://dash.example/?site=2"),
                      QStringLiteral("http://dash.example/?site=2&Owner=Win32&UserID=1"), false},
        DashboardCase{"File", QStringLiteral("file:///etc/passwd"), QString(), true},
        DashboardCase{"Script", QStringLiteral("javascript:alert(1)"), QString(), true},
        DashboardCase{"NoHost", QStringLiteral("http://"), QString(), true},
        DashboardCase{"Program", QStringLiteral("/usr/bin/xterm"), QString(), true}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
