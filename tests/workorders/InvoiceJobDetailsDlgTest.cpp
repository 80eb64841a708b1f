// The job summary an invoice is checked against, on a real server: the
// job's details, its assets and comments counted on their tabs; Clear Fixed
// Price clears the price at once for a user who may change the job's
// prices, and the server refuses anyone else.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "JobDetailsDlg.h"
#include "ScriptedMessages.h"

#include <QAction>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Job 12 ties the rows together: company 9 is its client and owns the site, while company 7 is the
// one it is issued to. Chiller 2 has no room, so an empty place is covered. The comment finds its
// TypeID through the form caption, so no form ID is fixed here; if the caption did not match, no
// comment would be added and the tab count would be wrong.
const char *const kJobSummaryData = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES (1, 1, 'New', 1);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (7, 'Harbour Supplies'), (9, 'City Council');
INSERT INTO "Site" ("SiteID", "SiteName", "CompanyID") VALUES (60, 'Civic Centre', 9);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "SiteID", "IssuedToCompanyID",
                   "EstimatedPrice", "FixedPrice", "JobDesc") VALUES
  (12, 1, 'Dana', 9, 60, 7, 150, 120, 'Replace the filters');
INSERT INTO "SiteBuilding" ("SiteBuildingID", "SiteID", "BuildingName") VALUES (61, 60, 'Annex');
INSERT INTO "SiteBuildingLevel" ("SiteBuildingLevelID", "SiteBuildingID", "LevelDesc") VALUES (62, 61, 'Roof');
INSERT INTO "SiteBuildingLevelRoom" ("SiteBuildingLevelRoomID", "SiteBuildingLevelID", "RoomDesc") VALUES
  (63, 62, 'Plant Room');
INSERT INTO "Asset" ("AssetID", "AssetName", "SiteID", "SiteBuildingID", "SiteBuildingLevelID",
                     "SiteBuildingLevelRoomID") VALUES (81, 'Chiller 1', 60, 61, 62, 63), (82, 'Chiller 2', 60, 61, 62, NULL);
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID") VALUES (1, 12, 81), (2, 12, 82);
INSERT INTO "JobAttendance" ("JobID", "SignInDate", "SignOutDate") VALUES (12, '2026-11-02 08:00', '2026-11-02 10:30');
INSERT INTO "Comment" ("CommentID", "TypeID", "PrimaryID", "CommentDate", "Comment")
SELECT 1, f."FormID", 12, '2026-11-02', 'Parts ordered' FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Job Details';
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff') ON CONFLICT DO NOTHING;
)SQL";

class InvoiceJobDetailsDlgTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kJobSummaryData));
    LogIn(QStringLiteral("checker"));
  }
  // Reads the stored price, not the one on the dialog, so a test can tell a real change from a
  // change of display. A null comes back as "-", and an untouched price as "120.0000" with the
  // column's four decimals, where the dialog shows "120.00".
  QString FixedPrice() const {
    return Scalar(QStringLiteral("SELECT coalesce(\"FixedPrice\"::text, '-') FROM \"Job\" WHERE \"JobID\" = 12"));
  }
};

// The names expected are those behind the job's IDs, so each one shows that its lookup reached the
// right row: company 7 for the supplier, 9 for the client and 60 for the site.
TEST_F(InvoiceJobDetailsDlgTest, ShowsTheJobWithItsAssetsVisitsAndCommentsCounted) {
  TJobDetailsDlg d;
  d.LoadJob(12);
  EXPECT_EQ(d.Shown(QStringLiteral("IssuedToCompany")), QStringLiteral("Harbour Supplies"));
  EXPECT_EQ(d.Shown(QStringLiteral("Client")), QStringLiteral("City Council"));
  EXPECT_EQ(d.Shown(QStringLiteral("SiteName")), QStringLiteral("Civic Centre"));
  EXPECT_EQ(d.Shown(QStringLiteral("FixedPrice")), QStringLiteral("120.00"));
  QTabWidget *tabs = d.JobPageControl;
  EXPECT_EQ(tabs->tabText(tabs->indexOf(d.AssetTS)), QStringLiteral("Assets (2)"));
  EXPECT_EQ(tabs->tabText(tabs->indexOf(d.CommentTS)), QStringLiteral("Comments (1)"));
  EXPECT_EQ(d.Shown(QStringLiteral("JobID")), QStringLiteral("12"));
  EXPECT_EQ(tabs->tabText(tabs->indexOf(d.AttendanceTS)), QStringLiteral("Attendance (1)"));
  // The visit runs from 08:00 to 10:30, two and a half hours, shown as a decimal and not as 2:30.
  // The column is addressed by position, so this index must follow any change in the grid's column
  // order.
  EXPECT_EQ(d.AttendanceGrid->model()->index(0, 6).data().toString(), QStringLiteral("2.50"));
  EXPECT_FALSE(d.TemplateCancelBtn->isVisibleTo(&d));
  // Where each asset stands: its building, level and room.
  QStringList places;
  // Cells are found by column caption, with the captions in the outer loop, so each string keeps
  // the order name, building, level, room however the grid arranges its columns. A caption that
  // matches no column adds no cell and shortens the string.
  const QAbstractItemModel *assets = d.AssetGrid->model();
  for (int row = 0; row < assets->rowCount(); ++row) {
    QStringList cells;
    for (const QString &caption : {QStringLiteral("Asset Name"), QStringLiteral("Building Name"),
                                   QStringLiteral("Level"), QStringLiteral("Room")})
      for (int column = 0; column < assets->columnCount(); ++column)
        if (assets->headerData(column, Qt::Horizontal).toString() == caption)
          cells << assets->index(row, column).data().toString();
    places << cells.join(QLatin1Char('/'));
  }
  // Chiller 2 ends in a slash because its missing room still gives an empty cell, which join()
  // keeps. The rows are also expected in this order.
  EXPECT_EQ(places.join(QLatin1Char('|')), QStringLiteral("Chiller 1/Annex/Roof/Plant Room|Chiller 2/Annex/Roof/"));
}

// Both the table and the dialog are checked after the trigger: the stored price must be null, and
// the dialog must show it as empty without LoadJob being called again.
TEST_F(InvoiceJobDetailsDlgTest, ClearFixedPriceClearsItAtOnce) {
  TJobDetailsDlg d;
  d.LoadJob(12);
  d.ClearFixedPriceMn->trigger();
  EXPECT_EQ(FixedPrice(), QStringLiteral("-"));
  EXPECT_EQ(d.Shown(QStringLiteral("FixedPrice")), QString());
}

// Another user's edit of the job holds its price: the clear is refused at
// once with the holder's name, and the price stays.
TEST_F(InvoiceJobDetailsDlgTest, ClearFixedPriceIsRefusedWhileAnotherUserEditsTheJob) {
  auto editor = OrdinaryClient(QStringLiteral("estimator"), QStringLiteral("Estimator#2026"), {});
  // The transaction stays open across the attempt to clear the price, so the editor's lock on job
  // 12 is still held when the dialog tries.
  editor->BeginTrans();
  // Without the lock the clear would go through and the test would prove nothing, so it stops here
  // unless the server answers "t", the text form of true.
  ASSERT_EQ(QString::fromUtf8(
                editor->Exec(QStringLiteral("SELECT \"Acquired\" FROM \"sa_RecordLock_Acquire\"('Job', 12)")).Value(0, 0)),
            QStringLiteral("t"));
  TJobDetailsDlg d;
  d.LoadJob(12);
  // The message is announced before the trigger, as it is raised while trigger() runs. It must
  // name estimator, the user holding the lock, not checker, who is logged in to the dialog.
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Job 12 is being edited by estimator."));
  d.ClearFixedPriceMn->trigger();
  EXPECT_EQ(messages.Last(), QStringLiteral("Job 12 is being edited by estimator."));
  editor->RollbackTrans();
  // Read after the editor has rolled back, so the price is seen to have survived both the refused
  // clear and the end of the other user's transaction.
  EXPECT_EQ(FixedPrice(), QStringLiteral("120.0000"));
}

// Having the job form is not enough: clerk is given TJobDetailsFrm and still gets 42501. The calls
// go straight to the server function, so the refusal does not depend on the dialog hiding its menu
// item. The functions that only read the job must also fail for a session without a login.
TEST_F(InvoiceJobDetailsDlgTest, OnlyAUserWhoMayChangeTheJobClearsItsPrice) {
  auto client = OrdinaryClient(QStringLiteral("clerk"), QStringLiteral("Clerk#2026"), {QStringLiteral("TJobDetailsFrm")});
  EXPECT_EQ(FailureState(*client, QStringLiteral("SELECT \"Job_ClearFixedPrice\"(12)")), QStringLiteral("42501"));
  EXPECT_EQ(FixedPrice(), QStringLiteral("120.0000"));
  auto anonymous = ClientNotLoggedIn();
  for (const char *sql : {R"(SELECT "Job_ClearFixedPrice"(12))", R"(SELECT * FROM "PurchaseInvoice_JobDetail_ByJobID"(12))",
                          R"(SELECT * FROM "PurchaseInvoice_JobAsset_ByJobID"(12))",
                          R"(SELECT * FROM "PurchaseOrder_JobComment_ByJobID"(12))"})
    EXPECT_FALSE(FailureState(*anonymous, QString::fromUtf8(sql)).isEmpty()) << sql;
  EXPECT_EQ(FixedPrice(), QStringLiteral("120.0000"));
}

// Chiller 1 is inspected and passed by Pass Remaining; Chiller 2 has a
// defect outstanding, so it is inspected and fails; the spare needs more
// work and is left for it.
TEST_F(InvoiceJobDetailsDlgTest, PassRemainingInspectsTheAssetsNotInspectedYetAtOnce) {
  // Sets up one asset for each outcome. The defect points at JobAsset 2, which is Chiller 2 on
  // this job, and the spare joins as JobAsset 3 with RequiresMoreWork set. This must run before
  // LoadJob so that the grid includes the spare.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "Asset" ("AssetID", "AssetName", "SiteID") VALUES (83, 'Spare', 60);
INSERT INTO "JobAsset" ("JobAssetID", "JobID", "AssetID", "RequiresMoreWork") VALUES (3, 12, 83, true);
INSERT INTO "JobAssetDefect" ("JobAssetDefectID", "JobAssetID", "AssetID", "DefectDesc") VALUES (1, 2, 82, 'Leak');
)SQL"));
  TJobDetailsDlg d;
  d.LoadJob(12);
  // The action has to belong to the grid itself, since a grid's own actions are what its context
  // menu can offer.
  ASSERT_TRUE(d.AssetGrid->actions().contains(d.MaintainedCheckAllMn));
  EXPECT_EQ(d.MaintainedCheckAllMn->text(), QStringLiteral("Pass Remaining"));
  d.MaintainedCheckAllMn->trigger();
  // Ordered by AssetID so the string is stable, with "-" for an asset that has no result yet.
  const QString results = QStringLiteral(
      "SELECT string_agg(concat(\"AssetID\", ':', coalesce(\"InspectionResult\", '-')), ' ' ORDER BY \"AssetID\") "
      "FROM \"JobAsset\"");
  // 81 has no defect and passes, 82 has the leak recorded and fails, and 83 keeps a null result
  // because it was passed over.
  EXPECT_EQ(Scalar(results), QStringLiteral("81:Pass 82:Fail 83:-"));
  // The grid shows it without another reading.
  ASSERT_TRUE(d.JobAssetSP->Locate(QStringLiteral("AssetName"), QStringLiteral("Chiller 1")));
  // FieldByName reads the current row, so the Locate before it must succeed for this to be Chiller
  // 1's result.
  EXPECT_EQ(d.JobAssetSP->FieldByName(u"Result").AsString(), QStringLiteral("Pass"));
}

// Clerk holds both the job form and the main form and is still refused, so neither grants the
// right to pass assets. The anonymous session needs only to fail, with no particular state asked
// for.
TEST_F(InvoiceJobDetailsDlgTest, OnlyAUserWhoMayChangeTheJobsAssetsPassesThem) {
  auto client = OrdinaryClient(QStringLiteral("clerk"), QStringLiteral("Clerk#2026"),
                               {QStringLiteral("TJobDetailsFrm"), QStringLiteral("TMainFrm")});
  const QString pass = QStringLiteral("SELECT \"PurchaseInvoice_JobAsset_PassRemaining\"(12)");
  EXPECT_EQ(FailureState(*client, pass), QStringLiteral("42501"));
  EXPECT_FALSE(FailureState(*ClientNotLoggedIn(), pass).isEmpty());
  // No row was given Maintained in the test data, so a count of 0 means that neither refused call
  // marked an asset. Rows where it is null or false are both left out of the count.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobAsset\" WHERE \"Maintained\"")), QStringLiteral("0"));
}

} // namespace
