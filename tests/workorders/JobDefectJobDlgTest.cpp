// "Create Defect Job" on a real server: the defects of a job's assets that
// wait for a repair, unticked; Check All ticks them all; OK makes one job
// of the ticked ones with the place they share and says so, or with none
// ticked closes and makes nothing; a refusal by the server is shown, the
// dialog stays open and nothing is made.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DataSet.h"
#include "DlgCreateDefectJob.h"
#include "JobDefectsSeed.h"
#include "TestDatabase.h"
#include "Utf8.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>

namespace {

// Fixture for the tests of the dialog. The helpers read and tick rows through its DefectMemTbl
// instead of through the grid, and Repairs and Jobs read the outcome back from the database, so a
// test compares what the dialog shows with what the server holds.
class JobDefectJobDlgTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // The refusal test writes a right for level 2, so that level has to exist. ON CONFLICT DO
    // NOTHING lets this run when the row is already there.
    Sql(S("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") VALUES (2, 'Staff') "
          "ON CONFLICT DO NOTHING"));
    Sql(JobDefectsSeedSql());
  }
  // The defects listed, "asset:defect:new" in the grid's order.
  static QString Listed(TCreateDefectJobDlg &dialog) {
    QStringList rows;
    TDataSet &t = *dialog.DefectMemTbl;
    for (int row = 0; row < t.RecordCount(); ++row)
      rows << t.ValueAt(row, t.FieldByName(u"AssetName").Index()).toString() + QLatin1Char(':') +
                  t.ValueAt(row, t.FieldByName(u"DefectDesc").Index()).toString() + QLatin1Char(':') +
                  (t.ValueAt(row, t.FieldByName(u"NewDefect").Index()).toBool() ? S("new") : S("old"));
    return rows.join(QLatin1Char(','));
  }
  // Rows are found by defect text, so the texts listed must differ from each other. A text that is
  // not listed is passed over silently; the case test notices that when it counts the defects of
  // the new job.
  static void Tick(TCreateDefectJobDlg &dialog, const QStringList &defects) {
    TDataSet &t = *dialog.DefectMemTbl;
    for (t.First(); !t.Eof(); t.Next())
      if (defects.contains(t.FieldByName(u"DefectDesc").AsString())) {
        t.Edit();
        t.FieldByName(u"L_Selected").SetValue(true);
        t.Post();
      }
  }
  // Without the coalesce an unrepaired defect would make its whole piece null, and string_agg
  // would drop it from the list instead of showing "701:-".
  QString Repairs() const {
    return Scalar(QStringLiteral("SELECT string_agg(\"JobAssetDefectID\" || ':' || coalesce(\"JobID\"::text, '-'), ',' "
                                 "ORDER BY \"JobAssetDefectID\") FROM \"JobAssetDefect\""));
  }
  QString Jobs() const { return Scalar(QStringLiteral("SELECT count(*) FROM \"Job\"")); }
};

// One run of the case test: the defects to tick by their text, and the place and description the
// new job must then have.
struct DefectJobDlgCase {
  const char *label;
  QStringList ticked;
  const char *place; // site/building of the new job
  // One "asset - defect" line for each ticked defect, each ended by CR LF, in the order of the
  // dialog's list and not in the order of ticked.
  const char *text;
};

class JobDefectJobDlgCaseTest : public JobDefectJobDlgTest, public ::testing::WithParamInterface<DefectJobDlgCase> {};

TEST_P(JobDefectJobDlgCaseTest, OkMakesOneJobOfTheTickedDefectsWithThePlaceTheyShare) {
  const DefectJobDlgCase &c = GetParam();
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TCreateDefectJobDlg dialog;
  dialog.LoadJob(501);
  Tick(dialog, c.ticked);
  // The message has to be expected before the click, because it comes up while the click is still
  // being handled.
  messages.Expect(TMsgDlgType::mtInformation, S("Defect job created successfully."));
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The queries below look the job up by this key, so the test stops here when there is none.
  ASSERT_GT(dialog.CreatedJobID(), 0);
  const SqlParams job{SqlParam::Text(QByteArray::number(dialog.CreatedJobID()))};
  EXPECT_EQ(Scalar(S("SELECT concat_ws('/', coalesce(\"SiteID\"::text, '-'), coalesce(\"BuildingSiteID\"::text, '-')) "
                     "FROM \"Job\" WHERE \"JobID\" = $1::bigint"),
                   job),
            S(c.place));
  EXPECT_EQ(Scalar(S("SELECT \"JobDesc\" FROM \"Job\" WHERE \"JobID\" = $1::bigint"), job), S(c.text));
  // Equal counts show that each text in ticked matched a row, and that no unticked defect went
  // along.
  EXPECT_EQ(Scalar(S("SELECT count(*) FROM \"JobAssetDefect\" WHERE \"JobID\" = $1::bigint"), job),
            QString::number(c.ticked.size()));
}

// "Seal leaks" is Pump A's and "Blade cracked" is Fan C's: the two share site 21 but no building,
// hence "21/-". Pump A and Pump B are both in building 1, hence "21/1".
INSTANTIATE_TEST_SUITE_P(
    Defects, JobDefectJobDlgCaseTest,
    ::testing::Values(DefectJobDlgCase{"TwoBuildings", {S("Seal leaks"), S("Blade cracked")}, "21/-",
                                       "Fan C - Blade cracked\r\nPump A - Seal leaks\r\n"},
                      DefectJobDlgCase{"OneBuilding", {S("Seal leaks"), S("Noisy bearing")}, "21/1",
                                       "Pump A - Seal leaks\r\nPump B - Noisy bearing\r\n"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(JobDefectJobDlgTest, ListsTheDefectsWaitingForRepairUnticked) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TCreateDefectJobDlg dialog;
  dialog.LoadJob(501);
  EXPECT_EQ(dialog.windowTitle(), S("Create Defect Job"));
  // The rows come by asset and then by defect text. "Paint flaking" is the one old defect, found
  // by an earlier job.
  EXPECT_EQ(Listed(dialog), S("Fan C:Blade cracked:new,Pump A:Paint flaking:old,Pump A:Seal leaks:new,"
                              "Pump B:Noisy bearing:new"));
  TDataSet &t = *dialog.DefectMemTbl;
  for (int row = 0; row < t.RecordCount(); ++row)
    EXPECT_FALSE(t.ValueAt(row, t.FieldByName(u"L_Selected").Index()).toBool());
  // Check All ticks every row and keeps the one the user is on.
  t.SetRecNo(3);
  dialog.CheckAllCB->setChecked(true);
  EXPECT_EQ(t.RecNo(), 3);
  for (int row = 0; row < t.RecordCount(); ++row)
    EXPECT_TRUE(t.ValueAt(row, t.FieldByName(u"L_Selected").Index()).toBool()) << row;
  // Clearing the box must untick the rows again, not just leave them as they are.
  dialog.CheckAllCB->setChecked(false);
  for (int row = 0; row < t.RecordCount(); ++row)
    EXPECT_FALSE(t.ValueAt(row, t.FieldByName(u"L_Selected").Index()).toBool()) << row;
}

TEST_F(JobDefectJobDlgTest, WithNothingTickedOkMakesNothingAndSaysNothing) {
  LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  TCreateDefectJobDlg dialog;
  dialog.LoadJob(501);
  dialog.TemplateOkBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The dialog is accepted here as well, so it is the key 0 that tells a caller no job was made.
  EXPECT_EQ(dialog.CreatedJobID(), 0);
  EXPECT_EQ(Jobs(), S("4"));
  EXPECT_EQ(messages.Texts(), QStringList());
}

TEST_F(JobDefectJobDlgTest, ARefusalIsShownAndNothingIsMade) {
  // The right is copied from the action's own row, found by form and action name. If either name
  // changed, the SELECT would give no row, nothing would be inserted and this refusal would no
  // longer be set up.
  Sql(S("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
        "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
        "WHERE a.\"FormName\" = 'TJobDetailsFrm' AND a.\"ActionName\" = 'CreateDefectJobAction'"));
  LogIn(QStringLiteral("clerk"));
  TCreateDefectJobDlg dialog;
  dialog.LoadJob(501);
  // Something must be ticked for the server to be asked at all: with nothing ticked, OK closes the
  // dialog without a message.
  dialog.CheckAllCB->setChecked(true);
  messages.Expect(TMsgDlgType::mtError, S("You do not have the right to create defect jobs."));
  dialog.TemplateOkBtn->click();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.CreatedJobID(), 0);
  EXPECT_EQ(Jobs(), S("4"));
  // All four listed defects were ticked, yet each is still without a repair job; 704 keeps the job
  // 502 it was seeded with.
  EXPECT_EQ(Repairs(), S("701:-,702:-,703:-,704:502,705:-,706:-"));
}

} // namespace
